// The VHDL word table of the source editor and the unit scanner, and its two commands.
#include "Gui/CSVhdlKeywordTable.h"

#include <atomic>
#include <cctype>
#include <iterator>
#include <mutex>
#include <string>

#include "Gui/GuiInternal.h"

namespace {

// LRM 93 13.9: the reserved words, and deallocate, the implicit procedure of every access
// type that the editor shows as a keyword too.
constexpr const char *kReservedWords[] = {
    "abs",          "access",     "after",      "alias",     "all",       "and",
    "architecture", "array",      "assert",     "attribute", "begin",     "block",
    "body",         "buffer",     "bus",        "case",      "component", "configuration",
    "constant",     "disconnect", "downto",     "else",      "elsif",     "end",
    "entity",       "exit",       "file",       "for",       "function",  "generate",
    "generic",      "group",      "guarded",    "if",        "impure",    "in",
    "inertial",     "inout",      "is",         "label",     "library",   "linkage",
    "literal",      "loop",       "map",        "mod",       "nand",      "new",
    "next",         "nor",        "not",        "null",      "of",        "on",
    "open",         "or",         "others",     "out",       "package",   "port",
    "postponed",    "procedure",  "process",    "pure",      "range",     "record",
    "register",     "reject",     "rem",        "report",    "return",    "rol",
    "ror",          "select",     "severity",   "signal",    "shared",    "sla",
    "sll",          "sra",        "srl",        "subtype",   "then",      "to",
    "transport",    "type",       "unaffected", "units",     "until",     "use",
    "variable",     "wait",       "when",       "while",     "with",      "xnor",
    "xor",          "deallocate",
};
// 97 reserved words plus deallocate. This assertion, like the two below, fails the build when an
// edit adds or loses an entry.
static_assert(std::size(kReservedWords) == 97 + 1);

// LRM 93 14.1: the predefined attributes, written as they follow a prefix.
constexpr const char *kAttributes[] = {
    "'active",     "'ascending",   "'base",   "'delayed",       "'driving",       "'driving_value",
    "'event",      "'high",        "'image",  "'instance_name", "'last_active",   "'last_event",
    "'last_value", "'left",        "'leftof", "'length",        "'low",           "'path_name",
    "'pos",        "'pred",        "'quiet",  "'range",         "'reverse_range", "'right",
    "'rightof",    "'simple_name", "'stable", "'succ",          "'transaction",   "'val",
    "'value",
};
static_assert(std::size(kAttributes) == 31);

// The names of packages STANDARD and TEXTIO, of the time units and of the IEEE packages.
constexpr const char *kPredefinedNames[] = {
    "append_mode",
    "bit",
    "bit_vector",
    "boolean",
    "character",
    "delay_length",
    "endfile",
    "error",
    "failure",
    "file_open_kind",
    "file_open_status",
    "integer",
    "line",
    "mode_error",
    "name_error",
    "natural",
    "note",
    "now",
    "open_ok",
    "positive",
    "read",
    "read_mode",
    "readline",
    "real",
    "severity_level",
    "side",
    "standard",
    "status_error",
    "std",
    "string",
    "text",
    "textio",
    "time",
    "warning",
    "write",
    "write_mode",
    "writeline",
    "fs",
    "ps",
    "ns",
    "us",
    "ms",
    "sec",
    "min",
    "hr",
    "ieee",
    "numeric_bit",
    "numeric_std",
    "signed",
    "std_logic",
    "std_logic_1164",
    "std_logic_vector",
    "std_ulogic",
    "std_ulogic_vector",
    "unsigned",
    "x01",
    "x01z",
    "ux01",
    "ux01z",
};
static_assert(std::size(kPredefinedNames) == 59);

// Get builds the table once, on demand, and Free deletes it. Readers load the pointer without the
// lock, so Current sees null before the first Get and after Free.
std::atomic<CSVhdlKeywordTable *> g_table{nullptr};
std::mutex g_tableLock; // serialises building and freeing; readers take no lock

bool IsNumberChar(unsigned char c)
{
    // '.' and '#' join the word characters so that a real or based literal stays one token.
    return CSIsWordChar(c) || c == '.' || c == '#';
}

// The characters of a UTF-8 range: every byte that does not continue a character.
int CountCharacters(const char *begin, const char *end)
{
    int count = 0;
    // Counts characters rather than bytes, because Tcl text indexes count characters. For example,
    // "é" is the bytes C3 A9; only C3 is counted, giving 1.
    for (const char *p = begin; p < end; ++p)
        count += (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
    return count;
}

// The end of a run of characters that pass the test, from p on.
template <class Test> const char *SkipWhile(const char *p, const char *end, Test test)
{
    while (p < end && test(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

// The end of a token closed by quote (a doubled quote continues it), which opens at begin;
// the end of the text when it is not closed. LRM 93 13.6, 13.3.2.
const char *SkipQuoted(const char *begin, const char *end, char quote)
{
    // For example, with "a""b" the doubled quote is stepped over, and the end lies after the last
    // quote, 6 bytes in. An unclosed string runs to the end of the text.
    for (const char *p = begin + 1; p < end; ++p) {
        if (*p != quote)
            continue;
        if (p + 1 < end && p[1] == quote)
            ++p;
        else
            return p + 1;
    }
    return end;
}

} // namespace

CSVhdlKeywordTable::CSVhdlKeywordTable()
{
    m_words.reserve(std::size(kReservedWords) + std::size(kAttributes) +
                    std::size(kPredefinedNames));
    // emplace keeps a word's first entry, so a word in two lists keeps the kind from the earlier
    // one. Attributes get kReserved, so IsKeyword answers true for "'event".
    for (const char *word : kReservedWords)
        m_words.emplace(word, kReserved);
    for (const char *word : kAttributes)
        m_words.emplace(word, kReserved);
    for (const char *word : kPredefinedNames)
        m_words.emplace(word, kPredefinedName);
}

CSVhdlKeywordTable *CSVhdlKeywordTable::Get()
{
    // This acquire load pairs with the release store below, so any table seen here is fully built.
    if (CSVhdlKeywordTable *table = g_table.load(std::memory_order_acquire))
        return table;
    std::lock_guard<std::mutex> lock(g_tableLock);
    // The pointer is checked again under the lock, because another thread may have built the table
    // between the first load and the lock. The mutex orders this relaxed load.
    if (!g_table.load(std::memory_order_relaxed))
        g_table.store(new CSVhdlKeywordTable, std::memory_order_release);
    return g_table.load(std::memory_order_relaxed);
}

CSVhdlKeywordTable *CSVhdlKeywordTable::Current()
{
    return g_table.load(std::memory_order_acquire);
}

void CSVhdlKeywordTable::Free()
{
    std::lock_guard<std::mutex> lock(g_tableLock);
    // exchange takes the pointer out and leaves null, so Current answers null afterwards and a
    // later Get builds a fresh table.
    delete g_table.exchange(nullptr, std::memory_order_acq_rel);
}

void CSVhdlKeywordTable::ExitHandler(ClientData)
{
    Free();
}

bool CSVhdlKeywordTable::IsKeyword(std::string_view word) const
{
    // The match is exact and case-sensitive. The table holds lowercase words, so callers lowercase
    // first. Predefined names are found but answer false.
    auto found = m_words.find(word);
    return found != m_words.end() && found->second == kReserved;
}

void CSVhdlKeywordTable::TagToken(const char *text, size_t length, int &characters,
                                  const char *&tag) const
{
    const char *end = text + length;
    // The default is one untagged character, and it is also what empty text returns.
    tag = nullptr;
    characters = 1;
    if (length == 0)
        return;
    const auto c = static_cast<unsigned char>(text[0]);
    // next reads past the end as 0, so the look-ahead tests below need no length checks.
    const auto next = [&](size_t i) {
        return i < length ? static_cast<unsigned char>(text[i]) : 0;
    };
    if (CSIsAsciiSpace(c)) {
        // A run of blanks is measured but gets no tag.
        characters = CountCharacters(text, SkipWhile(text + 1, end, CSIsAsciiSpace));
    } else if (CSIsAsciiDigit(c)) {
        characters = CountCharacters(text, SkipWhile(text + 1, end, IsNumberChar));
        tag = kConstantTag;
    } else if (c == '-' && next(1) == '-') {
        characters = CountCharacters(text, end);
        tag = kCommentTag;
    } else if (c == '"') {
        characters = CountCharacters(text, SkipQuoted(text, end, '"'));
        tag = kConstantTag;
    } else if (c == '\'' && next(1) != 0 && next(2) == '\'') {
        characters = 3;
        tag = kConstantTag;
    } else if (CSIsAsciiLetter(c) || (c == '\'' && CSIsAsciiLetter(next(1)))) {
        // The word runs over word characters after the first one. It is lowercased because VHDL
        // ignores case and the table holds lowercase words. For example, "'Event" is looked up as
        // "'event".
        const char *wordEnd = SkipWhile(text + 1, end, CSIsWordChar);
        std::string word(text, wordEnd);
        for (char &letter : word)
            letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
        characters = CountCharacters(text, wordEnd);
        if (Contains(word))
            tag = kKeywordTag;
    } else if (c == '\\') {
        characters = CountCharacters(text, SkipQuoted(text, end, '\\'));
    }
}

bool IsVhdlKeyword(std::string_view word)
{
    return CSVhdlKeywordTable::Get()->IsKeyword(word);
}

// ---------------------------------------------------------------- the commands

int CSGetVhdlTagCmd(ClientData table, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 2)
        return CSWrongArgs(interp, objv, "string");
    // The table comes as client data. Without one, every call answers 1, one untagged character.
    auto *keywords = static_cast<const CSVhdlKeywordTable *>(table);
    int length = 0;
    const char *text = Tcl_GetStringFromObj(objv[1], &length);
    int characters = 1;
    const char *tag = nullptr;
    if (keywords)
        keywords->TagToken(text, static_cast<size_t>(length), characters, tag);
    // An untagged token answers with the count alone; a tagged one answers with {count tag}.
    if (!tag) {
        Tcl_SetObjResult(interp, Tcl_NewIntObj(characters));
        return TCL_OK;
    }
    // New tag objects each time: a Tcl object may not be shared between the interpreters'
    // threads.
    Tcl_Obj *pair[] = {Tcl_NewIntObj(characters), Tcl_NewStringObj(tag, -1)};
    Tcl_SetObjResult(interp, Tcl_NewListObj(2, pair));
    return TCL_OK;
}

int CSIsVhdlKeywordCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 2)
        return CSWrongArgs(interp, objv, "arg");
    // Current does not build the table, so before the first Get and after Free every word answers
    // false.
    const CSVhdlKeywordTable *table = CSVhdlKeywordTable::Current();
    int length = 0;
    const char *word = Tcl_GetStringFromObj(objv[1], &length);
    bool keyword = table && table->IsKeyword(std::string_view(word, static_cast<size_t>(length)));
    Tcl_SetObjResult(interp, Tcl_NewBooleanObj(keyword));
    return TCL_OK;
}
