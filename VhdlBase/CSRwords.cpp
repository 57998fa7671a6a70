// Reserved words and operator names: the two process-wide maps and the operator texts.
#include "VhdlBase/CSRwords.h"

#include <cstring>
#include <iterator>

#include "Platform/CArray.h"
#include "Platform/CMap.h"

namespace {

using CMapStringToInt = CMap<CString, const char *, int, int>;

constexpr int kFirstKeywordToken = 258;
constexpr int kKeywordCount = 98; // "abs" ... "xor" in the parser's token order
constexpr unsigned kOperatorBuckets = 47;

struct OperatorText {
    const char *text;
    int id;
};

// The order of entry: "**" first, then the ids 0 to 24.
constexpr OperatorText kBinaryOperators[] = {
    {"**", CSOpPow},  {"and", CSOpAnd},   {"or", CSOpOr},   {"xor", CSOpXor}, {"nand", CSOpNand},
    {"nor", CSOpNor}, {"xnor", CSOpXnor}, {"=", CSOpEq},    {"/=", CSOpNe},   {"<", CSOpLt},
    {"<=", CSOpLe},   {">", CSOpGt},      {">=", CSOpGe},   {"sll", CSOpSll}, {"srl", CSOpSrl},
    {"sla", CSOpSla}, {"sra", CSOpSra},   {"rol", CSOpRol}, {"ror", CSOpRor}, {"+", CSOpPlus},
    {"-", CSOpMinus}, {"&", CSOpConcat},  {"*", CSOpMult},  {"/", CSOpDiv},   {"mod", CSOpMod},
    {"rem", CSOpRem},
};
static_assert(std::size(kBinaryOperators) == CSOpPow + 1, "one text per binary operator");

// "not" and "abs" also go into the operator map; "+" and "-" only name unary texts.
constexpr OperatorText kUnaryOperators[] = {
    {"not", CSUOpNot},
    {"abs", CSUOpAbs},
    {"+", CSUOpPlus},
    {"-", CSUOpMinus},
};
constexpr int kUnaryInOperatorMap = 2;

// The scanner asks for every identifier whether it is reserved: an open-addressing table
// placed by length and the first and last letters answers with a hash of three bytes and
// one comparison, where a map would hash the whole text and compare strings.
class KeywordTable {
public:
    void Clear()
    {
        for (Slot &slot : m_slots)
            slot = Slot{};
    }
    void Enter(const char *word, int token)
    {
        const std::size_t length = std::strlen(word);
        if (length == 0 || length > kLongest)
            return;
        unsigned at = SlotOf(word, length);
        while (m_slots[at].token >= 0 && !Holds(m_slots[at], word, length))
            at = (at + 1) % kSlots;
        Slot &slot = m_slots[at];
        std::memcpy(slot.text, word, length);
        slot.length = static_cast<unsigned char>(length);
        slot.token = token;
    }
    int Find(const char *word, std::size_t length) const
    {
        if (length == 0 || length > kLongest)
            return -1;
        for (unsigned at = SlotOf(word, length);; at = (at + 1) % kSlots) {
            const Slot &slot = m_slots[at];
            if (slot.token < 0 || Holds(slot, word, length))
                return slot.token;
        }
    }

private:
    static constexpr std::size_t kLongest = 15;
    // More than twice the reserved words: a search ends at a free slot within a few steps.
    static constexpr unsigned kSlots = 256;
    struct Slot {
        char text[kLongest] = {};
        unsigned char length = 0;
        int token = -1; // -1: free
    };
    static unsigned SlotOf(const char *word, std::size_t length)
    {
        const auto first = static_cast<unsigned char>(word[0]);
        const auto last = static_cast<unsigned char>(word[length - 1]);
        return (static_cast<unsigned>(length) * 48u + first * 13u + last) % kSlots;
    }
    // Byte by byte: a reserved word is a few bytes long, and a library call would make the
    // search save and restore registers for every word the scanner asks about.
    static bool Holds(const Slot &slot, const char *word, std::size_t length)
    {
        if (slot.length != length)
            return false;
        for (std::size_t i = 0; i < length; ++i) {
            if (slot.text[i] != word[i])
                return false;
        }
        return true;
    }

    Slot m_slots[kSlots];
};

KeywordTable g_keywords;
CMapStringToInt g_operators;
CStringArray g_binaryTexts;
CStringArray g_unaryTexts;

void Reset(CMapStringToInt &map, unsigned buckets)
{
    map.RemoveAll();
    map.InitHashTable(buckets);
}

void EnterKeywords(const char *const *tokenNames)
{
    g_keywords.Clear();
    int first = 0;
    while (tokenNames[first] && std::strcmp(tokenNames[first], "ABS") != 0)
        ++first;
    for (int i = 0; i < kKeywordCount && tokenNames[first + i]; ++i) {
        CString word(tokenNames[first + i]);
        word.MakeLower();
        g_keywords.Enter(word, kFirstKeywordToken + i);
    }
}

} // namespace

void InitRwords(const char *const *tokenNames)
{
    Reset(g_operators, kOperatorBuckets);
    if (tokenNames)
        EnterKeywords(tokenNames);
    for (const OperatorText &op : kBinaryOperators) {
        g_operators[op.text] = op.id;
        g_binaryTexts.SetAtGrow(op.id, op.text);
    }
    for (int i = 0; i < static_cast<int>(std::size(kUnaryOperators)); ++i) {
        const OperatorText &op = kUnaryOperators[i];
        if (i < kUnaryInOperatorMap)
            g_operators[op.text] = op.id;
        g_unaryTexts.SetAtGrow(op.id, op.text);
    }
}

int IsVhdlKeyWord(const char *word)
{
    return word ? IsVhdlKeyWord(word, std::strlen(word)) : -1;
}

int IsVhdlKeyWord(const char *word, std::size_t length)
{
    return g_keywords.Find(word, length);
}

int IsOperatorString(const char *text)
{
    if (!text)
        return -1;
    CString lower(text);
    lower.MakeLower();
    int id;
    return g_operators.Lookup(lower, id) ? id : -1;
}

const char *GetBinaryOpString(CSBinaryOp op)
{
    return g_binaryTexts.GetAt(op);
}

const char *GetUnaryOpString(CSUnaryOp op)
{
    return g_unaryTexts.GetAt(op);
}
