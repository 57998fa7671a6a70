// The framing of the IDE's command lines: separators, line ends, NUL, 0x03 and its escape, the
// blank separator after .sep, and lines longer than the first buffers.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Maxel/CSCommandReader.h"

namespace {

using namespace std::string_literals;

// Every line of the input as "[field|field]" ("<end>" for the 0x03 line), until the reader
// stops; the separator becomes a blank from the line after one starting ".sep".
std::string Lines(const std::string &input)
{
    std::istringstream in(input);
    std::atomic<int> stop{0};
    CommandLineReader reader;
    std::string text;
    while (ReadCommandLine(reader, in, stop)) {
        if (reader.IsEndOfSession()) {
            text += "<end>";
            break;
        }
        text += "[";
        for (int i = 0; i < reader.count; ++i)
            text += (i ? "|" : "") + std::string(reader.fields[i]);
        text += "]";
        EXPECT_EQ(reader.fields[reader.count], nullptr);
        if (reader.count > 0 && std::string(reader.fields[0]) == ".sep")
            reader.separator = ' ';
    }
    return text;
}

struct Framing {
    std::string input;
    std::string lines;
};

TEST(CSCommandReader, FramingBytes)
{
    const std::vector<Framing> cases = {
        {"region\x01get_children\x01" "0\n", "[region|get_children|0]"},
        {"region\x01\x01get_children\x01\x01" "0\n", "[region|get_children|0]"},
        {"\x01\x01region\x01\n", "[region]"},
        {"\x01\x01\n\n", "[][]"}, // lines without fields
        {"tb\x01-maxstack\x01" "5\r\n", "[tb|-maxstack|5]"},
        {"a\rb\n", "[a|b]"},
        {"run\x01" "10\x00ns\x01x\nquit\n"s, "[run|10][quit]"}, // NUL drops the rest
        {"\x00run\nquit\n"s, "[][quit]"},
        {"run\x03\nquit\n", "<end>"},                 // 0x03 drops the line and ends
        {"run\x01\\\x03\n", "[run|\\\x03]"},          // escaped, it is data
        {"a\\\x01" "b\n", "[a\\|b]"},                 // an escaped separator still separates
        {"a\\\x00" "b\n"s, "[a\\|b]"},             // an escaped NUL is kept, and splits
        {"a\\\\\x03\n", "<end>"},                     // an escaped backslash escapes nothing
        {"a\\\nb\n", "[a\\][b]"},                     // a line feed still ends the line
        {"last", "[last]"},                           // no line feed at the end of input
        {"last\\", "[last\\]"},
        {".sep\ntb -maxstack  5\ntb\x01x\n", "[.sep][tb|-maxstack|5][tb\x01x]"},
    };
    for (const Framing &c : cases)
        EXPECT_EQ(Lines(c.input), c.lines) << c.input;
}

TEST(CSCommandReader, LinesAndFieldsBeyondTheFirstBuffersGrowThem)
{
    std::string line;
    for (int i = 0; i < 3000; ++i)
        line += "w" + std::to_string(i) + "\x01";
    std::istringstream in(line + "\nnext\n");
    std::atomic<int> stop{0};
    CommandLineReader reader;
    ASSERT_EQ(ReadCommandLine(reader, in, stop), 1);
    ASSERT_EQ(reader.count, 3000);
    EXPECT_STREQ(reader.fields[2999], "w2999");
    EXPECT_EQ(reader.line, 1);
    ASSERT_EQ(ReadCommandLine(reader, in, stop), 1);
    EXPECT_EQ(reader.count, 1);
    EXPECT_STREQ(reader.fields[0], "next");
    EXPECT_EQ(reader.line, 2);
    EXPECT_EQ(ReadCommandLine(reader, in, stop), 0);
}

TEST(CSCommandReader, QuitStopsTheReading)
{
    std::istringstream in("run\nrun\n");
    std::atomic<int> stop{0};
    CommandLineReader reader;
    ASSERT_EQ(ReadCommandLine(reader, in, stop), 1);
    stop = 1;
    EXPECT_EQ(ReadCommandLine(reader, in, stop), 0);
}

} // namespace
