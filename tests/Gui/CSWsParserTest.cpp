// The line reader of workspace files: significant lines, key and value splitting with
// unquoting, sections, line numbers and the integer of a text.
#include <gtest/gtest.h>

#include <sstream>

#include "Common/CSError.h"
#include "Gui/CSWsOption.h"
#include "Gui/CSWsParser.h"

namespace {

// Every significant line of the text with the number it was read at.
std::string Lines(const std::string &text)
{
    std::istringstream in(text);
    CSWsParser parser(in, "x.zws", nullptr);
    std::string result;
    CString line;
    // ReadLine yields false once the input is used up, and GetLineNo gives the number of the line
    // it last returned, counting the blank and comment lines it skipped.
    while (parser.ReadLine(line))
        result += std::to_string(parser.GetLineNo()) + ":" + line.str() + "|";
    return result;
}

TEST(CSWsParser, ReadLineSkipsBlankAndCommentLinesButCountsThem)
{
    EXPECT_EQ("2:[version]|4:a = b # not a comment|6:x|",
              Lines("# header\n  [version]  \r\n\n a = b # not a comment\t\n   # indented\nx"));
    EXPECT_EQ("", Lines("# only a comment without line feed"));
    EXPECT_EQ("1:a = b|3:c|", Lines(std::string("a = b\0 = c\n\0d\nc", 15)));
    EXPECT_EQ("", Lines(""));
}

TEST(CSWsParser, AnOverlongLineIsCutAndTheNextLineStillRead)
{
    std::string longValue(CSWsParser::kMaxLineLength + 100, 'v');
    std::istringstream in("k = " + longValue + "\nnext\n");
    CSWsParser parser(in, "x.zws", nullptr);
    CString line;
    ASSERT_TRUE(parser.ReadLine(line));
    EXPECT_EQ(CSWsParser::kMaxLineLength, static_cast<size_t>(line.GetLength()));
    ASSERT_TRUE(parser.ReadLine(line));
    EXPECT_EQ("next", line.str());
    EXPECT_EQ(2, parser.GetLineNo());
}

TEST(CSWsParser, SplitNameValueTrimsAndUnquotes)
{
    // unquote is the flag passed to SplitNameValue. split is its expected result: 1 when the line
    // holds an '=', 0 otherwise.
    struct Case {
        const char *line;
        int unquote;
        int split;
        const char *key;
        const char *value;
    } cases[] = {
        {"no equals sign", 1, 0, "", ""},
        {" name\t=  a b  ", 1, 1, "name", "a b"},
        {"k = x = y", 1, 1, "k", "x = y"},
        {"k =", 1, 1, "k", ""},
        {R"(v = "say \"hi\" to C:\\dir")", 1, 1, "v", R"(say "hi" to C:\dir)"},
        {R"(v = "two words)", 1, 1, "v", "two words"},
        {R"(v = "lone\)", 1, 1, "v", "lone"},
        {R"(v = ")", 1, 1, "v", ""},
        {R"(v = "a b")", 0, 1, "v", R"("a b")"},
        {R"(v = a\"b)", 1, 1, "v", R"(a\"b)"},
    };
    // Only the first '=' splits. An unclosed quote runs to the end of the line, and a lone
    // trailing backslash inside quotes is dropped. With unquote 0 the quotes stay, and outside
    // quotes a backslash escapes nothing.
    for (const Case &c : cases) {
        CString key, value;
        EXPECT_EQ(c.split, CSWsParser::SplitNameValue(c.line, key, value, c.unquote)) << c.line;
        // Key and value are checked only for lines that split.
        if (c.split) {
            EXPECT_EQ(c.key, key.str()) << c.line;
            EXPECT_EQ(c.value, value.str()) << c.line;
        }
    }
}

TEST(CSWsParser, QuotedValuesReadBackAsWritten)
{
    // Each text goes through GetQuotedStr and back through SplitNameValue with unquoting. The
    // texts cover empty text, whitespace, a quote, backslashes, a trailing backslash and a leading
    // '#'.
    for (const char *text : {"", "plain", "two words", "tab\there", R"(q"uote)", R"(back\slash)",
                             R"(end\)", R"(")", "#hash"}) {
        CString quoted = CSWsOption::GetQuotedStr(text);
        CString key, value;
        ASSERT_TRUE(CSWsParser::SplitNameValue("value\t= " + quoted, key, value, 1));
        EXPECT_EQ(text, value.str()) << quoted.str();
    }
    EXPECT_EQ("plain", CSWsOption::GetQuotedStr("plain").str());
    EXPECT_EQ(R"("a \"b\" \\c")", CSWsOption::GetQuotedStr(R"(a "b" \c)").str());
    EXPECT_EQ(R"("")", CSWsOption::GetQuotedStr("").str());
    // Names stay unquoted unless the reader would change them.
    EXPECT_EQ(R"(src/my\file.vhd)", CSWsOption::GetNameStr(R"(src/my\file.vhd)").str());
    // The reader would trim a leading space, and a leading quote would start unquoting, so such
    // names are quoted. A backslash alone leaves a name as it is.
    EXPECT_EQ(R"(" lead.vhd")", CSWsOption::GetNameStr(" lead.vhd").str());
    EXPECT_EQ(R"("\"q.vhd")", CSWsOption::GetNameStr(R"("q.vhd)").str());
}

TEST(CSWsParser, SkipSectionCountsNestedSections)
{
    std::istringstream in("[a]\n [b]\n  x = 1\n [c]\n  [d]\n  []\n []\n [] trailing\n[]\n"
                          "after\n");
    CSWsParser parser(in, "x.zws", nullptr);
    CString line;
    ASSERT_TRUE(parser.ReadLine(line));
    parser.SkipSection();
    ASSERT_TRUE(parser.ReadLine(line));
    EXPECT_EQ("after", line.str());
    EXPECT_EQ(10, parser.GetLineNo());
}

TEST(CSWsParser, ReportExpectedSkipsTheSectionTheLineOpens)
{
    std::ostringstream messages;
    CSError::InstallStream(&messages);
    std::istringstream in("[odd]\n [inner]\n []\n[]\n[]\nnext\n");
    CSWsParser parser(in, "w.zws", nullptr);
    CString line;
    ASSERT_TRUE(parser.ReadLine(line));
    parser.ReportExpected("something", line);
    ASSERT_TRUE(parser.ReadLine(line));
    parser.ReportExpected("more", line); // "[]" opens nothing
    ASSERT_TRUE(parser.ReadLine(line));
    CSError::UnInstallStream();
    EXPECT_EQ("next", line.str());
    EXPECT_EQ("Error: CSWS0005: w.zws: (line 1): Expecting something. Found '[odd]' instead\n"
              "Error: CSWS0005: w.zws: (line 5): Expecting more. Found '[]' instead\n",
              messages.str());
}

TEST(CSWsParser, IntegerOfAText)
{
    // A leading sign is read and digits stop at the first other character. No digits give 0, and a
    // value outside the int range gives 0 rather than wrapping or clamping.
    struct Case {
        const char *text;
        int value;
    } cases[] = {{"12", 12},
                 {"-7", -7},
                 {"+3", 3},
                 {"12abc", 12},
                 {"abc", 0},
                 {"", 0},
                 {"-", 0},
                 {"2147483647", 2147483647},
                 {"-2147483648", -2147483647 - 1},
                 {"2147483648", 0},
                 {"99999999999999999999", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(c.value, CSWsParseInt(c.text)) << c.text;
}

} // namespace
