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
constexpr unsigned kKeywordBuckets = 127;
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

CMapStringToInt g_keywords;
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
    Reset(g_keywords, kKeywordBuckets);
    int first = 0;
    while (tokenNames[first] && std::strcmp(tokenNames[first], "ABS") != 0)
        ++first;
    for (int i = 0; i < kKeywordCount && tokenNames[first + i]; ++i) {
        CString word(tokenNames[first + i]);
        word.MakeLower();
        g_keywords[word] = kFirstKeywordToken + i;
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
    int token;
    return word && g_keywords.Lookup(word, token) ? token : -1;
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
