// Reserved words and operator ids.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "VhdlBase/CSRwords.h"

namespace {

// A parser's token-name table: some leading tokens, then "ABS" and the 97 other reserved
// words in upper case, then further tokens.
const std::vector<const char *> &TokenTable()
{
    // The 98 reserved words run from "ABS" at index 4 to "XOR" at index 101, so a word's expected
    // token is 258 plus its index minus 4; for example "ENTITY" at index 28 gives 282. The entries
    // before "ABS" and the two after "XOR" must not count as reserved words.
    static const std::vector<std::string> words = {"$end",         "error",
                                                   "$undefined",   "IDENTIFIER",
                                                   "ABS",          "ACCESS",
                                                   "AFTER",        "ALIAS",
                                                   "ALL",          "AND",
                                                   "ARCHITECTURE", "ARRAY",
                                                   "ASSERT",       "ATTRIBUTE",
                                                   "BEGIN",        "BLOCK",
                                                   "BODY",         "BUFFER",
                                                   "BUS",          "CASE",
                                                   "COMPONENT",    "CONFIGURATION",
                                                   "CONSTANT",     "DISCONNECT",
                                                   "DOWNTO",       "ELSE",
                                                   "ELSIF",        "END",
                                                   "ENTITY",       "EXIT",
                                                   "FILE",         "FOR",
                                                   "FUNCTION",     "GENERATE",
                                                   "GENERIC",      "GROUP",
                                                   "GUARDED",      "IF",
                                                   "IMPURE",       "IN",
                                                   "INERTIAL",     "INOUT",
                                                   "IS",           "LABEL",
                                                   "LIBRARY",      "LINKAGE",
                                                   "LITERAL",      "LOOP",
                                                   "MAP",          "MOD",
                                                   "NAND",         "NEW",
                                                   "NEXT",         "NOR",
                                                   "NOT",          "NULL",
                                                   "OF",           "ON",
                                                   "OPEN",         "OR",
                                                   "OTHERS",       "OUT",
                                                   "PACKAGE",      "PORT",
                                                   "POSTPONED",    "PROCEDURE",
                                                   "PROCESS",      "PURE",
                                                   "RANGE",        "REVERSE_RANGE",
                                                   "RECORD",       "REGISTER",
                                                   "REJECT",       "REM",
                                                   "REPORT",       "RETURN",
                                                   "ROL",          "ROR",
                                                   "SELECT",       "SEVERITY",
                                                   "SHARED",       "SIGNAL",
                                                   "SLA",          "SLL",
                                                   "SRA",          "SRL",
                                                   "SUBTYPE",      "THEN",
                                                   "TO",           "TRANSPORT",
                                                   "TYPE",         "UNAFFECTED",
                                                   "UNITS",        "UNTIL",
                                                   "USE",          "VARIABLE",
                                                   "WAIT",         "WHEN",
                                                   "WHILE",        "WITH",
                                                   "XNOR",         "XOR",
                                                   "ARROW",        "BOX"};
    // Holds pointers into the static strings above, which live until the program ends, so the
    // table handed to InitRwords stays valid for every test.
    static std::vector<const char *> table;
    // Fills the table only on the first call; without this guard, each later call would append a
    // second copy after the null entry.
    if (table.empty()) {
        for (const std::string &word : words)
            table.push_back(word.c_str());
        // Ends the array with a null entry, because InitRwords gets only a pointer and no count.
        table.push_back(nullptr);
    }
    return table;
}

// Operator lookup and operator spelling do not depend on the token table, but keyword lookup does.
TEST(CSRwords, WithoutTableOnlyOperatorsAreKnown)
{
    // Runs before any table is given in this program (tests of one suite run in order).
    InitRwords(nullptr);
    EXPECT_EQ(IsVhdlKeyWord("entity"), -1);
    EXPECT_EQ(IsOperatorString("and"), CSOpAnd);
    EXPECT_STREQ(GetBinaryOpString(CSOpPow), "**");
}

TEST(CSRwords, ReservedWordsGetTheParserTokenNumbers)
{
    // Passes the null-terminated array of names; the words are upper case here, while the lookups
    // below use lower case.
    InitRwords(TokenTable().data());
    // The negative cases cover upper-case input, a table entry before "ABS", an entry after "XOR"
    // and a word absent from the table.
    struct Case {
        const char *word;
        int token;
    } cases[] = {
        {"abs", 258},   {"entity", 282},    {"reverse_range", 323}, {"xor", 355},
        {"ENTITY", -1}, {"identifier", -1}, {"arrow", -1},          {"foo", -1},
    };
    // Streaming the word into each failure message shows which case failed.
    for (const Case &c : cases)
        EXPECT_EQ(IsVhdlKeyWord(c.word), c.token) << c.word;
}

// Checks every reserved word, both as a whole string and through the length-limited form the
// scanner uses on text that goes on past the match.
TEST(CSRwords, EveryReservedWordIsFoundByTheScannersMatchedLength)
{
    InitRwords(TokenTable().data());
    const std::vector<const char *> &table = TokenTable();
    // 98 is the count of words from "ABS" through "XOR".
    for (int i = 0; i < 98; ++i) {
        std::string word = table[4 + i];
        for (char &c : word)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // For example, i = 24 is "ENTITY" and gives token 282.
        const int token = 258 + i;
        EXPECT_EQ(IsVhdlKeyWord(word.c_str()), token) << word;
        // The scanner's text goes on after the match.
        const std::string followed = word + "_x rest";
        // Only the first word.size() characters count: "abs_x rest" with length 3 still gives 258.
        EXPECT_EQ(IsVhdlKeyWord(followed.c_str(), word.size()), token) << word;
        // One character short must fail: "ab" with length 2 must not give the token of "abs".
        EXPECT_NE(IsVhdlKeyWord(word.c_str(), word.size() - 1), token) << word;
        // Two characters too many take in "_x": "abs_x" with length 5 must give -1.
        EXPECT_EQ(IsVhdlKeyWord(followed.c_str(), word.size() + 2), -1) << word;
    }
    // Words that share length and first and last letters with reserved ones, too long
    // ones, and nothing at all.
    const char *others[] = {"enxity", "pxocess", "rexerse_range", "zor", "i", "",
                            "reverse_range_x", "abcdefghijklmnop", "Abs"};
    // Each word shares its length and first and last letters with a reserved word, is longer than
    // any reserved word, is empty or has upper case, so a hit on any of these means the lookup
    // matched only part of the word.
    for (const char *word : others)
        EXPECT_EQ(IsVhdlKeyWord(word, std::string(word).size()), -1) << word;
}

// Binary and unary operator ids are separate numberings, and the spelling tables are indexed by
// those ids.
TEST(CSRwords, OperatorIdsByArity)
{
    // The table is given here too, so operator lookup is also checked with reserved words present.
    InitRwords(TokenTable().data());
    struct Case {
        const char *text;
        int id;
    } cases[] = {
        {"NAND", CSOpNand}, {"**", CSOpPow},  {"and", 0},        {"rem", 24},
        {"&", CSOpConcat},  {"/=", 7},        {"not", CSUOpNot}, {"abs", CSUOpAbs},
        {"+", CSOpPlus},    {"-", CSOpMinus}, {"foo", -1},       {"", -1},
    };
    // "NAND" gives CSOpNand, so operator lookup accepts upper case, unlike IsVhdlKeyWord. "+" and
    // "-" give the binary ids, and "abs" and "not" give unary ids.
    for (const Case &c : cases)
        EXPECT_EQ(IsOperatorString(c.text), c.id) << c.text;

    // The position of each spelling is the binary id: "and" is 0, "/=" is 7, "rem" is 24 and "**"
    // is 25, as the cases above expect.
    const char *binary[] = {"and", "or", "xor", "nand", "nor", "xnor", "=",   "/=",  "<",
                            "<=",  ">",  ">=",  "sll",  "srl", "sla",  "sra", "rol", "ror",
                            "+",   "-",  "&",   "*",    "/",   "mod",  "rem", "**"};
    // The loop uses the id directly as an index, so it expects CSOpAnd to be 0 and the ids up to
    // CSOpPow to be contiguous.
    for (int op = CSOpAnd; op <= CSOpPow; ++op)
        EXPECT_STREQ(GetBinaryOpString(static_cast<CSBinaryOp>(op)), binary[op]);
    const char *unary[] = {"+", "-", "abs", "not"};
    // The same indexing is used for the unary ids, from CSUOpPlus through CSUOpNot.
    for (int op = CSUOpPlus; op <= CSUOpNot; ++op)
        EXPECT_STREQ(GetUnaryOpString(static_cast<CSUnaryOp>(op)), unary[op]);
}

} // namespace
