// The token numbers of the SDF reader, its keyword map, the names its syntax messages give
// tokens, and the operator mnemonics that generic names are built from.
#pragma once

// Token numbers of the SDF grammar (the parser's token codes); a single-character token is
// its character code and the end of input 0. The grammar declares the same numbers.
enum SdfToken : int {
    SdfTok_FirstKeyword = 257, // DELAYFILE; the 45 keywords follow in their table's order
    SdfTok_Divider = 264,      // DIVIDER
    SdfTok_KeywordEnd = 302,   // never returned
    SdfTok_EdgeIdentifier = 303,
    SdfTok_BitValue = 304,
    SdfTok_HChar = 305,
    SdfTok_Integer = 306,
    SdfTok_QString = 307,
    SdfTok_Real = 308,
    SdfTok_Identifier = 309,
    SdfTok_CaseEqual = 310,  // ===
    SdfTok_CaseNEqual = 311, // !==
    SdfTok_Equal = 312,      // ==
    SdfTok_NEqual = 313,     // !=
    SdfTok_LShift = 314,     // <<
    SdfTok_RShift = 315,     // >>
    SdfTok_And = 316,        // &&
    SdfTok_Or = 317,         // ||
    SdfTok_LEq = 318,        // <=
    SdfTok_GEq = 319,        // >=
    SdfTok_BitNand = 320,    // ~&
    SdfTok_BitNor = 321,     // ~|
    SdfTok_BitXnor = 322,    // ~^ and ^~
};

constexpr int SdfKeywordCount = SdfTok_KeywordEnd - SdfTok_FirstKeyword;
constexpr int SdfMnemonicCount = SdfTok_BitXnor + 1;

// The keywords in token order, as written in SDF files (upper case).
extern const char *const SdfKeywords[SdfKeywordCount];

// Fills the keyword map and the mnemonic table once per process; every reader calls it
// before its first token, and any thread may.
void SdfInitKeywords();
// The token of a keyword written exactly so (case-sensitive), else -1.
int SdfLookupKeyword(const char *text);
// The mnemonic of an operator by character code or token number ("OP", "EQ", "AN" ...);
// "??" for any other code.
const char *SdfTokenMnemonic(int code);
