// The SDF reader's keyword map and operator mnemonics.
#include "Sdf/CSSdfTokens.h"

#include <array>
#include <mutex>
#include <string_view>
#include <unordered_map>

// The table order fixes the token numbers. Entry i is token SdfTok_FirstKeyword + i, so DIVIDER at
// index 7 becomes 257 + 7 = 264, which is SdfTok_Divider. Inserting or reordering an entry shifts
// every later keyword's token.
const char *const SdfKeywords[SdfKeywordCount] = {
    "DELAYFILE",   "SDFVERSION",     "DESIGN",           "DATE",
    "VENDOR",      "PROGRAM",        "VERSION",          "DIVIDER",
    "VOLTAGE",     "TEMPERATURE",    "PROCESS",          "TIMESCALE",
    "CELL",        "CELLTYPE",       "INSTANCE",         "CORRELATION",
    "DELAY",       "TIMINGCHECK",    "PATHPULSE",        "GLOBALPATHPULSE",
    "PATHPULSEPERCENT", "ABSOLUTE",  "INCREMENT",        "IOPATH",
    "RETAIN",      "COND",           "CONDELSE",         "PORT",
    "INTERCONNECT", "DEVICE",        "SETUP",            "HOLD",
    "SETUPHOLD",   "RECOVERY",       "REMOVAL",          "RECREM",
    "SKEW",        "BIDIRECTSKEW",   "WIDTH",            "PERIOD",
    "NOCHANGE",    "PATHCONSTRAINT", "SUM",              "DIFF",
    "SKEWCONSTRAINT",
};

namespace {

std::once_flag TablesMade;
std::unordered_map<std::string_view, int> *KeywordMap = nullptr; // never freed: read to the end
// Indexed by character code or token number up to SdfTok_BitXnor; a null entry means the code has
// no mnemonic.
std::array<const char *, SdfMnemonicCount> Mnemonics{};

void MakeTables()
{
    // The map's keys are string_views over the static keyword strings, so they stay valid for the
    // whole process.
    KeywordMap = new std::unordered_map<std::string_view, int>(127);
    for (int i = 0; i < SdfKeywordCount; ++i)
        KeywordMap->emplace(SdfKeywords[i], SdfTok_FirstKeyword + i);
    const struct {
        int code;
        const char *mnemonic;
    } entries[] = {
        {'(', "OP"},  {')', "CP"},  {'{', "OB"},  {'}', "CB"},   {'[', "OSB"},
        {']', "CSB"}, {',', "CM"},  {'?', "QM"},  {':', "CLN"},  {'+', "PL"},
        {'-', "MI"},  {'*', "MU"},  {'/', "DI"},  {'%', "MOD"},  {SdfTok_Equal, "EQ"},
        {SdfTok_NEqual, "NE"},      {SdfTok_CaseEqual, "EQ3"},   {SdfTok_CaseNEqual, "NE3"},
        {SdfTok_And, "AN"},         {SdfTok_Or, "OR"},           {'<', "LT"},
        {SdfTok_LEq, "LE"},         {'>', "GT"},                 {SdfTok_GEq, "GE"},
        {'&', "ANB"}, {'|', "ORB"}, {'^', "XOB"}, {SdfTok_BitXnor, "XNB"},
        {SdfTok_RShift, "RS"},      {SdfTok_LShift, "LS"},       {'!', "NT"},
        {'~', "NTB"}, {SdfTok_BitNand, "NA"},     {SdfTok_BitNor, "NO"},
    };
    // Every code is a character below 128 or a token number up to SdfTok_BitXnor, so each index is
    // below SdfMnemonicCount.
    for (const auto &entry : entries)
        Mnemonics[static_cast<size_t>(entry.code)] = entry.mnemonic;
}

} // namespace

void SdfInitKeywords()
{
    // A concurrent first caller waits here until both tables are filled.
    std::call_once(TablesMade, MakeTables);
}

int SdfLookupKeyword(const char *text)
{
    // The lookup takes text up to its terminating NUL and matches it exactly, case included.
    SdfInitKeywords();
    const auto found = KeywordMap->find(text);
    return found == KeywordMap->end() ? -1 : found->second;
}

const char *SdfTokenMnemonic(int code)
{
    SdfInitKeywords();
    if (code < 0 || code >= SdfMnemonicCount || !Mnemonics[static_cast<size_t>(code)])
        return "??";
    return Mnemonics[static_cast<size_t>(code)];
}
