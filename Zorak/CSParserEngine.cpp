// The token-name table, syntax-error texts and the reports located at the scanner.
#include "Zorak/CSParserEngine.h"

#include <cstdio>
#include <vector>

#include "VhdlBase/CSRwords.h"
#include "Zorak/VhdlGrammar.h"
#include "Zorak/ZorakInternal.h"

namespace {

const CSError MsgSyntaxError(CSErr_Error, "CSVHDL0002", "%s");

struct PrintedName {
    int code;
    const char *name;
};

// The grammar spells these tokens apart from what a designer writes; messages print this.
constexpr PrintedName kPrintedNames[] = {
    {VHDL_ASSERT, "ASSERT"},
    {VHDL_BEGIN, "BEGIN"},
    {VHDL_FILE, "FILE"},
    {VHDL_IN, "IN"},
    {VHDL_NULL, "NULL"},
    {VHDL_OUT, "OUT"},
    {VHDL_REJECT, "REJECT"},
    {VHDL_TYPE, "TYPE"},
    {KNOWN_IDENTIFIER, "IDENTIFIER"},
    {NON_PACKAGE_NAME, "ENTITY_NAME', or 'CONFIGURATION_NAME"},
    {EQUAL_GREATER, "=>"},
    {STAR_STAR, "**"},
    {COLON_EQUAL, ":="},
    {SLASH_EQUAL, "/="},
    {GREATER_EQUAL, ">="},
    {LESSER_EQUAL, "<="},
    {BOX, "<>"},
};

std::vector<const char *> MakeNameTable()
{
    const int count = GrammarSymbolCount();
    std::vector<const char *> names(count + 1, nullptr);
    for (int symbol = 0; symbol < count; ++symbol)
        names[symbol] = GrammarSymbolName(symbol);
    for (const PrintedName &printed : kPrintedNames)
        names[GrammarSymbolOfToken(printed.code)] = printed.name;
    return names;
}

const std::vector<const char *> &NameTable()
{
    static const std::vector<const char *> names = MakeNameTable();
    return names;
}

} // namespace

void InitTokenNames()
{
    // After the fix-ups the entries from ABS on are the reserved words of VHDL, with
    // reverse_range, the scanner's keyword test finds.
    InitRwords(GetTokenNameTable());
}

const char *const *GetTokenNameTable()
{
    return NameTable().data();
}

const char *GetTokenName(int code)
{
    return NameTable()[GrammarSymbolOfToken(code)];
}

std::string SyntaxErrorText(bool defaultOnly, int unexpected, const int *expected, int count)
{
    if (defaultOnly)
        return "syntax error";
    const std::vector<const char *> &names = NameTable();
    std::string text = "syntax error, unexpected ";
    text += names[unexpected];
    for (int i = 0; i < count; ++i) {
        text += i == 0 ? ", expecting " : " or ";
        text += names[expected[i]];
    }
    return text;
}

void ReportSyntaxError(const char *text)
{
    std::fflush(stderr);
    ReportAtScanner(MsgSyntaxError, text);
}
