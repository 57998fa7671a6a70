// The SDF scanner: the tokens and values its rules give, its line count, the hierarchy
// divider, its messages, and tokens of any length.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "Common/CSError.h"
#include "Sdf/CSSdfLexer.h"
#include "TestSupport.h"

namespace {

// The tokens of a text, one word each: keywords by name, a single character in quotes, and
// value tokens as KIND:value; then the messages.
std::string Scan(const std::string &text)
{
    korvantest::TempDir dir;
    const std::string file = dir.File("t.sdf");
    korvantest::WriteFile(file, text);
    std::ostringstream messages;
    CSError::InstallStream(&messages);
    // Open gives null when the file cannot be opened; the lexer check in the loop then leaves the
    // token list empty, and only the messages are returned.
    std::unique_ptr<SdfLexer> lexer(SdfLexer::Open(file.c_str()));
    std::string tokens;
    // A token of 0 marks the end of input and stops the loop.
    for (int token; lexer && (token = lexer->Scan()) != 0;) {
        const SdfTokenValue &value = lexer->GetValue();
        if (!tokens.empty())
            tokens += ' ';
        // Tokens below 256 are single characters. Keyword tokens lie below SdfTok_KeywordEnd and
        // are named from SdfKeywords by their offset from SdfTok_FirstKeyword. Every other kind is
        // printed with its value.
        if (token < 256)
            tokens += std::string("'") + static_cast<char>(token) + "'";
        else if (token < SdfTok_KeywordEnd)
            tokens += SdfKeywords[token - SdfTok_FirstKeyword];
        else if (token == SdfTok_EdgeIdentifier)
            tokens += "EDGE:" + std::to_string(value.integer);
        else if (token == SdfTok_BitValue)
            tokens += "BIT:" + std::to_string(value.integer);
        else if (token == SdfTok_HChar)
            tokens += "HCHAR";
        else if (token == SdfTok_Integer)
            tokens += "INTEGER:" + std::to_string(value.integer);
        else if (token == SdfTok_QString)
            tokens += "QSTRING:" + value.text;
        else if (token == SdfTok_Real)
            tokens += "REAL:" + std::to_string(value.real);
        else if (token == SdfTok_Identifier)
            tokens += "ID:" + value.text;
        else
            tokens += "OP:" + std::to_string(token);
        // The line recorded is the scanner's line after the token has been read, so a string that
        // runs over a newline reports the later line.
        tokens += "@" + std::to_string(lexer->GetLine());
    }
    CSError::UnInstallStream();
    std::string reports = messages.str();
    const std::string prefix = file + ": ";
    for (size_t at; (at = reports.find(prefix)) != std::string::npos;)
        reports.replace(at, prefix.size(), "");
    return tokens + "\n" + reports;
}

TEST(SdfLexer, RulesGiveTheirTokensValuesLinesAndMessages)
{
    // Each case pairs an input with its token words and messages. For example, "10ns" scans as
    // EDGE:4 and ID:ns, while "010" and "100" stay integers. A sign makes "-7" a real, but "+7"
    // stays an integer. A lone "=" or "+" is reported as an illegal character, and a divider other
    // than the current one is reported but still scanned as HCHAR.
    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {"(TIMESCALE 10ns)", "'('@1 TIMESCALE@1 EDGE:4@1 ID:ns@1 ')'@1\n"},
        {"1'b1 'B0 2'b1", "BIT:1@1 BIT:0@1 INTEGER:2@1 BIT:1@1\n"},
        {"1'h1", "INTEGER:1@1 ID:h1@1\nError: CSSDF0002: (line 1): Illegal char '''\n"},
        {"a\\.b \\DELAYFILE DELAYFILE cell", "ID:a.b@1 ID:DELAYFILE@1 DELAYFILE@1 ID:cell@1\n"},
        {"-7 +7 -1.5e-3 +2.0 7e2",
         "REAL:-7.000000@1 INTEGER:7@1 REAL:-0.001500@1 REAL:2.000000@1 REAL:700.000000@1\n"},
        {"010 100 01 10 0z z1 1z z0 posedge negedge",
         "INTEGER:10@1 INTEGER:100@1 EDGE:3@1 EDGE:4@1 EDGE:5@1 EDGE:6@1 EDGE:7@1 EDGE:8@1 "
         "EDGE:1@1 EDGE:2@1\n"},
        {"z Z0 0Z posedgex", "ID:z@1 ID:Z0@1 INTEGER:0@1 ID:Z@1 ID:posedgex@1\n"},
        {"a//b\nc /* x\n*/ d", "ID:a@1 ID:c@2 ID:d@3\n"},
        {"\"ab c\"\"d\"", "QSTRING:ab c@1 QSTRING:d@1\n"},
        {"\"open\nx", "QSTRING:open@2 ID:x@2\nError: CSSDF0001: (line 2): Unterminated "
                      "string. Missing '\"'\n"},
        {"a /* never closed\n\n", "ID:a@1\n"},
        {"a \x1A b", "ID:a@1\n"},
        {"=== !== == != << >> <= >= && || ~& ~| ~^ ^~ = +",
         "OP:310@1 OP:311@1 OP:312@1 OP:313@1 OP:314@1 OP:315@1 OP:318@1 OP:319@1 OP:316@1 "
         "OP:317@1 OP:320@1 OP:321@1 OP:322@1 OP:322@1\nError: CSSDF0002: (line 1): Illegal "
         "char '='\nError: CSSDF0002: (line 1): Illegal char '+'\n"},
        {"a.b/c.d", "ID:a@1 HCHAR@1 ID:b@1 HCHAR@1 ID:c@1 HCHAR@1 ID:d@1\n"
                    "Error: CSSDF0003: (line 1): Bad hierarchical separator '/'. Expecting '.'\n"},
        {"(DIVIDER /)\na.b.c", "'('@1 DIVIDER@1 '/'@1 ')'@1 ID:a@2 HCHAR@2 ID:b@2 HCHAR@2 "
                               "ID:c@2\nError: CSSDF0003: (line 2): Bad hierarchical "
                               "separator '.'. Expecting '/'\n"},
        {"_a #", "ID:a@1\nError: CSSDF0002: (line 1): Illegal char '_'\nError: CSSDF0002: "
                 "(line 1): Illegal char '#'\n"},
    };
    // The input is printed with a failure to show which case broke.
    for (const auto &c : cases)
        EXPECT_EQ(Scan(c.text), c.expected) << c.text;
}

TEST(SdfLexer, LongCommentsNamesAndStringsScan)
{
    // A run of 100 KiB goes into a comment, an identifier and a quoted string, and each must scan
    // whole and come back unchanged.
    const std::string longText(100 * 1024, 'x');
    EXPECT_EQ(Scan("/*" + longText + "*/ a"), "ID:a@1\n");
    EXPECT_EQ(Scan("a" + longText + " b"), "ID:a" + longText + "@1 ID:b@1\n");
    EXPECT_EQ(Scan("\"" + longText + "\""), "QSTRING:" + longText + "@1\n");
}

TEST(SdfLexer, AFileThatCannotBeOpenedOrReadIsReported)
{
    std::ostringstream messages;
    CSError::InstallStream(&messages);
    // A missing file makes Open return null and report CSSDF0004 at once.
    EXPECT_EQ(SdfLexer::Open("/nonexistent/x.sdf"), nullptr);
    korvantest::TempDir dir;
    // A directory opens but fails on the first read: Scan returns 0 and GetReadError is nonzero.
    // The message appears only when ReportReadError is called, with the system's text for the
    // error.
    std::unique_ptr<SdfLexer> lexer(SdfLexer::Open(dir.Path().c_str()));
    ASSERT_NE(lexer, nullptr);
    EXPECT_EQ(lexer->Scan(), 0);
    EXPECT_NE(lexer->GetReadError(), 0);
    lexer->ReportReadError();
    CSError::UnInstallStream();
    EXPECT_EQ(messages.str(), "Error: CSSDF0004: '/nonexistent/x.sdf': Could not open file for "
                              "reading\nError: CSSDF0004: '" +
                                  dir.Path() + "': Is a directory\n");
}

} // namespace
