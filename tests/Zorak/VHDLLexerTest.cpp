// The scanner's rules: token codes, values, line counting, messages, and the raw access the
// classifier uses.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "TestSupport.h"
#include "Zorak/CSParserEngine.h"
#include "Zorak/VhdlGrammar.h"
#include "ZorakTestKit.h"

using zorakkit::DumpScannerTokens;
using zorakkit::Source;

namespace {

// One row of the scanner table. The scanned text is a std::string, so cases can hold NUL and other
// raw bytes. The dump and the report lines are compared whole, and an empty reports string means
// the case must scan without any message.
struct ScanCase {
    const char *name;
    std::string text;
    const char *tokens;  // the dump: "<line> <token> <value>" per token
    const char *reports; // the report lines
};

const ScanCase kScanCases[] = {
    {"reserved words in any case and identifiers lower-cased",
     "ENTITY Entity entity My_Sig reverse_range",
     "1 ENTITY\n1 ENTITY\n1 ENTITY\n1 IDENTIFIER my_sig\n1 REVERSE_RANGE\n1 $end\n", ""},
    {"reserved words that the grammar spells apart", "begin Assert FILE in null out reject type",
     "1 VHDL_BEGIN\n1 VHDL_ASSERT\n1 VHDL_FILE\n1 VHDL_IN\n1 VHDL_NULL\n1 VHDL_OUT\n"
     "1 VHDL_REJECT\n1 VHDL_TYPE\n1 $end\n",
     ""},
    {"underscores in identifiers", "a__b ab_ _ab",
     "1 IDENTIFIER a_b\n1 IDENTIFIER ab_\n1 IDENTIFIER ab\n1 $end\n",
     "Error: CSVHDL0000: t.vhd: (line 1): Double underscores not allowed: a__b\n"
     "Error: CSVHDL0279: t.vhd: (line 1): Trailing underscores not allowed: ab_\n"
     "Error: CSVHDL0001: t.vhd: (line 1): Illegal char '_'\n"},
    {"a run of underscores, reported as written", "A___B_", "1 IDENTIFIER a_b_\n1 $end\n",
     "Error: CSVHDL0000: t.vhd: (line 1): Double underscores not allowed: A___B_\n"
     "Error: CSVHDL0279: t.vhd: (line 1): Trailing underscores not allowed: A_B_\n"},
    {"strings", "\"a\"\"b\" %x%%y% \"\" \"It's\"",
     "1 STRING_LITERAL a\"b\n1 STRING_LITERAL x%y\n1 STRING_LITERAL\n1 STRING_LITERAL It's\n"
     "1 $end\n",
     ""},
    {"a string cut by the line end", "\"abc\nx", "2 STRING_LITERAL abc\n2 IDENTIFIER x\n2 $end\n",
     "Error: CSVHDL0003: t.vhd: (line 2): Unterminated string. Missing '\"'\n"},
    {"a quotation mark that opens nothing before the end", "x \"ab",
     "1 IDENTIFIER x\n1 IDENTIFIER ab\n1 $end\n",
     "Error: CSVHDL0001: t.vhd: (line 1): Illegal char '\"'\n"},
    {"bit strings", "x\"F_F\" X\"0F_a0\" o%7_7% B\"1010\"",
     "1 BIT_STRING_LITERAL xff\n1 BIT_STRING_LITERAL x0fa0\n1 BIT_STRING_LITERAL o77\n"
     "1 BIT_STRING_LITERAL b1010\n1 $end\n",
     ""},
    {"an empty bit string is a name and a string", "x\"\"",
     "1 IDENTIFIER x\n1 STRING_LITERAL\n1 $end\n", ""},
    {"words next to delimiters, strings and bit strings",
     "ab\"c\" Bo%1% b%1_0% O\"7\" x%f%.f_1(x2)Q'\"\"",
     "1 IDENTIFIER ab\n1 STRING_LITERAL c\n1 IDENTIFIER bo\n1 STRING_LITERAL 1\n"
     "1 BIT_STRING_LITERAL b10\n1 BIT_STRING_LITERAL o7\n1 BIT_STRING_LITERAL xf\n1 '.'\n"
     "1 IDENTIFIER f_1\n1 '('\n1 IDENTIFIER x2\n1 ')'\n1 IDENTIFIER q\n1 '\\''\n"
     "1 STRING_LITERAL\n1 $end\n",
     ""},
    {"a bit string with double underscores, cut at the line end", "X\"1__2\r\n",
     "1 BIT_STRING_LITERAL x12\n2 $end\n",
     "Error: CSVHDL0003: t.vhd: (line 1): Unterminated string. Missing '\"'\n"
     "Error: CSVHDL0000: t.vhd: (line 1): Double underscores not allowed: x\"1__2\"\n"},
    {"based and decimal literals", "16#FF# 16:FF: 2#1.1#E-3 1_000 1.5E3 1E3 2:1_0.1:e+2",
     "1 BASED_INTEGER 16#ff#\n1 BASED_INTEGER 16:ff:\n1 BASED_REAL 2#1.1#e-3\n"
     "1 DECIMAL_INTEGER 1000\n1 DECIMAL_REAL 1.5E3\n1 DECIMAL_INTEGER 1e3\n"
     "1 BASED_REAL 2:10.1:e+2\n1 $end\n",
     ""},
    {"an integer with a negative exponent", "12E-3", "1 DECIMAL_INTEGER 0\n1 $end\n",
     "Error: CSVHDL0002: t.vhd: (line 1): 12E must be followed by a postive exponent. Invalid "
     "integer\n"},
    {"double underscores in a number", "1__0", "1 DECIMAL_INTEGER 10\n1 $end\n",
     "Error: CSVHDL0000: t.vhd: (line 1): Double underscores not allowed: 1__0\n"},
    {"compound delimiters", "=> ** := /= >= <= <>",
     "1 EQUAL_GREATER\n1 STAR_STAR\n1 COLON_EQUAL\n1 SLASH_EQUAL\n1 GREATER_EQUAL\n"
     "1 LESSER_EQUAL\n1 BOX\n1 $end\n",
     ""},
    {"single delimiters", "& ( ) * + , - . / : ; < = > [ ] | !",
     "1 '&'\n1 '('\n1 ')'\n1 '*'\n1 '+'\n1 ','\n1 '-'\n1 '.'\n1 '/'\n1 ':'\n1 ';'\n1 '<'\n"
     "1 '='\n1 '>'\n1 '['\n1 ']'\n1 '|'\n1 '|'\n1 $end\n",
     ""},
    {"illegal characters are skipped", "a$?@b", "1 IDENTIFIER a\n1 IDENTIFIER b\n1 $end\n",
     "Error: CSVHDL0001: t.vhd: (line 1): Illegal char '$'\n"
     "Error: CSVHDL0001: t.vhd: (line 1): Illegal char '?'\n"
     "Error: CSVHDL0001: t.vhd: (line 1): Illegal char '@'\n"},
    {"character literals and the tick", "'a' ''' x'length",
     "1 CHARACTER_LITERAL 'a'\n1 CHARACTER_LITERAL '''\n1 IDENTIFIER x\n1 '\\''\n"
     "1 IDENTIFIER length\n1 $end\n",
     ""},
    {"extended identifiers keep their text", "\\Bus\\ \\a\\\\b\\ \\two\nlines\\ z",
     "1 IDENTIFIER \\Bus\\\n1 IDENTIFIER \\a\\\\b\\\n2 IDENTIFIER \\two\nlines\\\n"
     "2 IDENTIFIER z\n2 $end\n",
     "Error: CSVHDL0322: t.vhd: (line 2): Only graphic characters may stand in an extended "
     "identifier: character code 10 is a format effector or control character\n"},
    {"format effectors and control characters in literals",
     "\"a\tb\" '\t' \"\x85\" '\x7f' \"\xe9 ~\" '\xa0'",
     "1 STRING_LITERAL a\tb\n1 CHARACTER_LITERAL ' '\n1 STRING_LITERAL \x85\n"
     "1 CHARACTER_LITERAL ' '\n1 STRING_LITERAL \xe9 ~\n1 CHARACTER_LITERAL '\xa0'\n1 $end\n",
     "Error: CSVHDL0322: t.vhd: (line 1): Only graphic characters may stand in a string "
     "literal: character code 9 is a format effector or control character\n"
     "Error: CSVHDL0322: t.vhd: (line 1): Only graphic characters may stand in a character "
     "literal: character code 9 is a format effector or control character\n"
     "Error: CSVHDL0322: t.vhd: (line 1): Only graphic characters may stand in a string "
     "literal: character code 133 is a format effector or control character\n"
     "Error: CSVHDL0322: t.vhd: (line 1): Only graphic characters may stand in a character "
     "literal: character code 127 is a format effector or control character\n"},
    {"comments and line ends", "-- one\r\n-- two\nx -- three\r\n\r\ny\f\tz",
     "3 IDENTIFIER x\n5 IDENTIFIER y\n5 IDENTIFIER z\n5 $end\n", ""},
    {"the byte 0x1A ends the input", std::string("a \x1a b"), "1 IDENTIFIER a\n1 $end\n", ""},
    {"a NUL byte is an illegal character", std::string("a\0b", 3),
     "1 IDENTIFIER a\n1 IDENTIFIER b\n1 $end\n",
     "Error: CSVHDL0001: t.vhd: (line 1): Illegal char ''\n"},
};

// Every row gets a fresh Source, so neither line counts nor messages carry over from the row
// before. SCOPED_TRACE labels any failure with the row's name, because both checks run in one
// loop.
TEST(VHDLLexer, RulesGiveTheirTokensValuesAndMessages)
{
    for (const ScanCase &scan : kScanCases) {
        SCOPED_TRACE(scan.name);
        Source source(scan.text);
        EXPECT_EQ(DumpScannerTokens(source), scan.tokens);
        EXPECT_EQ(source.Reports(), scan.reports);
    }
}

// The numbers are the token codes the parser's tables use, with 0 for the end of input. Eight
// words give eight codes and then the terminating 0. Every word here, reverse_range included, is
// reserved, so no call hands back identifier text that would need freeing.
TEST(VHDLLexer, TokenCodesAreTheParserNumbers)
{
    Source source("ABS all body package range reverse_range use xor");
    const int expected[] = {258, 262, 270, 316, 322, 323, 348, 355, 0};
    for (int code : expected) {
        // A fresh value slot is set before each call, so every token writes into its own zeroed
        // CSParseValue.
        CSParseValue value{};
        source.Lexer().SetValueSlot(&value);
        EXPECT_EQ(source.Lexer().yylex(), code);
    }
}

// Every reserved word reaches the parser as its token in either case, and as a name with a
// digit in it: the scanner asks the reserved words only for words without digits.
TEST(VHDLLexer, EveryReservedWordGivesItsTokenInEitherCase)
{
    // This walks every token code from ABS to XOR and relies on the reserved words having
    // consecutive codes. upper keeps the spelling GetTokenName returns, and lower is the
    // lower-cased copy.
    for (int code = ABS; code <= XOR; ++code) {
        std::string lower = GetTokenName(code);
        std::string upper = lower;
        for (char &c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        SCOPED_TRACE(lower);
        // For ABS the input is "abs ABS abs1 qABS". It must give ABS twice, then IDENTIFIER twice
        // (a trailing digit or a leading letter makes a plain name), then 0.
        Source source(lower + " " + upper + " " + lower + "1 q" + upper);
        const int expected[] = {code, code, IDENTIFIER, IDENTIFIER, 0};
        for (int token : expected) {
            CSParseValue value{};
            source.Lexer().SetValueSlot(&value);
            EXPECT_EQ(source.Lexer().yylex(), token);
            // Only the identifier tokens leave text in value.text that the test releases with
            // FreeTokenText. Reserved-word tokens are not freed.
            if (token == IDENTIFIER)
                FreeTokenText(value.text);
        }
        // A reserved word with a digit or a prefix is an ordinary name, not an error, so no
        // message may appear.
        EXPECT_EQ(source.Reports(), "");
    }
}

// No token length limit: one token of any length is scanned whole.
TEST(VHDLLexer, TokensLongerThanTheBufferAreScannedWhole)
{
    const std::string body(100 * 1024, 'x');
    Source source("-- " + body + "\n\"" + body + "\" \\" + body + "\\ " + body + " end");
    const std::string dump = DumpScannerTokens(source);
    EXPECT_EQ(dump, "2 STRING_LITERAL " + body + "\n2 IDENTIFIER \\" + body + "\\\n2 IDENTIFIER " +
                        body + "\n2 END\n2 $end\n");
    EXPECT_EQ(source.Reports(), "");
}

// White space before a token is stepped over up to the end of what the scanner has read; a
// run that goes on past it is taken up after the refill. Runs of every length, at the start of
// the input and between words, across one or many buffer ends, count each line feed once.
TEST(VHDLLexer, WhiteSpaceRunsAcrossBufferEndsCountEveryLineFeed)
{
    // The lengths sit at and around multiples of 8192, plus much larger ones. This lets a
    // white-space run end just before, on, or just after those sizes, or span several of them.
    for (const std::size_t length :
         {1u, 5u, 8191u, 8192u, 8193u, 16383u, 16385u, 65505u, 200003u}) {
        std::string run;
        for (std::size_t i = 0; i < length; ++i)
            run += " \t\r\n\f"[i % 5];
        // This counts the indices below length that satisfy i % 5 == 3. For length 5 that is index
        // 3, so (5+1)/5 = 1. For 8191 the indices are 3, 8, …, 8188, so 8192/5 = 1638.
        const int feeds = static_cast<int>(length + 1) / 5;
        const std::string second = std::to_string(1 + feeds);
        const std::string third = std::to_string(2 + feeds);
        for (const bool leading : {false, true}) {
            SCOPED_TRACE(std::to_string(length) + (leading ? " leading" : " between words"));
            Source source((leading ? "" : "a") + run + "b\n\tc");
            const std::string first = leading ? "" : "1 IDENTIFIER a\n";
            EXPECT_EQ(DumpScannerTokens(source), first + second + " IDENTIFIER b\n" + third +
                                                     " IDENTIFIER c\n" + third + " $end\n");
            EXPECT_EQ(source.Reports(), "");
        }
    }
}

// ReadRaw takes characters outside the token rules, and PushBack returns them. The line counter
// must follow both: reading the line feed moves it to 2, and pushing that feed back moves it to 1.
TEST(VHDLLexer, RawReadsAndPushBacksKeepTheLineCounter)
{
    Source source("a\nb");
    VHDLLexer &lexer = source.Lexer();
    CSParseValue value{};
    lexer.SetValueSlot(&value);
    // yylex stops after "a" and leaves the line feed unread, so the first ReadRaw gets it.
    ASSERT_EQ(lexer.yylex(), IDENTIFIER);
    FreeTokenText(value.text);
    EXPECT_EQ(lexer.ReadRaw(), '\n');
    EXPECT_EQ(lexer.lineno(), 2);
    lexer.PushBack('\n');
    EXPECT_EQ(lexer.lineno(), 1);
    EXPECT_EQ(lexer.ReadRaw(), '\n');
    EXPECT_EQ(lexer.ReadRaw(), 'b');
    // ReadRaw returns 0 at the end of input, the same code yylex uses for the end.
    EXPECT_EQ(lexer.ReadRaw(), 0);
    // The end read raw stays the end for the rule automaton.
    EXPECT_EQ(lexer.yylex(), 0);
    // A second call after the end must again give 0, not read past the input.
    EXPECT_EQ(lexer.yylex(), 0);
}

// While a Source lives, it publishes its file name and a pointer to its line counter through
// CSSymTable's statics. Once it is destroyed, both are null again.
TEST(VHDLLexer, PublishesItsFileAndLineWhileItLives)
{
    {
        Source source("\n\nx", "design.vhd");
        EXPECT_STREQ(CSSymTable::CSLexerFileName, "design.vhd");
        DumpScannerTokens(source);
        // ASSERT stops the test here, so the dereference on the next line never happens when the
        // pointer is null.
        ASSERT_NE(CSSymTable::CSLexerLineNum, nullptr);
        EXPECT_EQ(*CSSymTable::CSLexerLineNum, 3);
    }
    EXPECT_EQ(CSSymTable::CSLexerFileName, nullptr);
    EXPECT_EQ(CSSymTable::CSLexerLineNum, nullptr);
}

// Open returns nullptr both for a path that does not exist and for a directory. For a readable
// file it returns a lexer that the caller owns; here a unique_ptr holds it.
TEST(VHDLLexer, OpenRefusesMissingFilesAndDirectories)
{
    korvantest::TempDir dir;
    // missing.vhd is never written, so this path does not exist.
    EXPECT_EQ(VHDLLexer::Open(dir.File("missing.vhd").c_str()), nullptr);
    EXPECT_EQ(VHDLLexer::Open(dir.Path().c_str()), nullptr);
    const std::string path = dir.File("a.vhd");
    ASSERT_TRUE(korvantest::WriteFile(path, "Entity"));
    // The analyser is set up after both refusals and before the file that opens is scanned.
    zorakkit::SetUpAnalyser();
    std::unique_ptr<VHDLLexer> lexer(VHDLLexer::Open(path.c_str()));
    ASSERT_NE(lexer, nullptr);
    CSParseValue value{};
    lexer->SetValueSlot(&value);
    // The file holds "Entity", so reading from a file folds case just as the in-memory Source
    // does.
    EXPECT_EQ(lexer->yylex(), ENTITY);
}

} // namespace
