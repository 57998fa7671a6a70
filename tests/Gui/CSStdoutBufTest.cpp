// The transcript stream buffer: when bytes reach the file, and the marks of standard-error
// lines.
#include <gtest/gtest.h>

#include <ostream>
#include <thread>

#include "Gui/CSStdoutBuf.h"
#include "Gui/CSTranscript.h"
#include "GuiTestKit.h"

namespace {

using korvantest::ReadFile;
using korvantest::TempDir;

// A named transcript in a fresh directory for the life of the object.
class ScopedTranscript {
public:
    // Opens the transcript under the given name; the check expects CSOpenTranscript to hand back
    // that same path when a name is given.
    ScopedTranscript() : m_path(m_dir.File("transcript.log"))
    {
        EXPECT_EQ(m_path, std::string(CSOpenTranscript(m_path.c_str())));
    }
    // CSCloseTranscript takes no path, so it ends whichever transcript is open, and only one
    // ScopedTranscript should be alive at a time.
    ~ScopedTranscript() { CSCloseTranscript(); }
    std::string Text() const { return ReadFile(m_path); }

private:
    // Declared before m_path because members are initialized in declaration order and m_path's
    // initializer calls m_dir.File.
    TempDir m_dir;
    std::string m_path;
};

// The mark \x7f: is written before each line that has at least one byte, and it is written only
// when that first byte arrives. So in {"a","b\n","\n","\nc\n"} the split "a"/"b" forms one marked
// line, the two bare newlines stay unmarked, and "c" gets its own mark.
TEST(CSStdoutBuf, MarksEveryLineOfStandardErrorThatIsNotEmpty)
{
    struct Case {
        std::vector<std::string> writes;
        std::string transcript;
    } cases[] = {
        {{"oops\n"}, "\x7f:oops\n"},
        {{"a\nb\n"}, "\x7f:a\n\x7f:b\n"},
        // The mark of a line that ends a write is written with the next line's first byte.
        {{"a\n", "b"}, "\x7f:a\n\x7f:b"},
        {{"a", "b\n", "\n", "\nc\n"}, "\x7f:ab\n\n\n\x7f:c\n"},
        {{"\n"}, "\n"},
    };
    for (const Case &c : cases) {
        // Each case gets a fresh transcript, so one case's bytes cannot leak into the next one's
        // expected text.
        ScopedTranscript transcript;
        {
            // The inner block destroys the stream and buffer before Text() reads the file, so
            // anything still held is written by then.
            CSStdoutBuf buffer(true, 0);
            std::ostream stream(&buffer);
            for (const std::string &text : c.writes)
                stream << text << std::flush;
        }
        EXPECT_EQ(korvantest::ToHex(c.transcript), korvantest::ToHex(transcript.Text()));
    }
}

// With a capacity of 8, "12345" stays in memory. "6789" brings the total to 9, so the first 8
// bytes go out and "9" waits for the explicit flush.
TEST(CSStdoutBuf, WritesWhenTheBufferFillsAndWhenFlushed)
{
    ScopedTranscript transcript;
    CSStdoutBuf buffer(false, 8);
    std::ostream stream(&buffer);
    stream << "12345";
    EXPECT_EQ("", transcript.Text());
    stream << "6789";
    EXPECT_EQ("12345678", transcript.Text());
    stream << std::flush;
    EXPECT_EQ("123456789", transcript.Text());
}

// Text flushed while no transcript is open is dropped rather than held, so "lost" never shows up
// after the transcript opens.
TEST(CSStdoutBuf, LosesTextWhileNoTranscriptIsOpen)
{
    CSStdoutBuf buffer(false, 64);
    std::ostream stream(&buffer);
    stream << "lost" << std::flush;
    ScopedTranscript transcript;
    stream << "kept" << std::flush;
    EXPECT_EQ("kept", transcript.Text());
}

TEST(CSStdoutBuf, LinesOfTwoThreadsStayWhole)
{
    ScopedTranscript transcript;
    constexpr int kLines = 2000;
    {
        CSStdoutBuf buffer(true, 4032);
        std::ostream stream(&buffer);
        auto writer = [&stream](char name) {
            for (int i = 0; i < kLines; ++i)
                stream.write((std::string(1, name) + " line " + std::to_string(i) + "\n").c_str(),
                             static_cast<std::streamsize>(8 + std::to_string(i).size()));
        };
        std::thread first(writer, 'A');
        std::thread second(writer, 'B');
        first.join();
        second.join();
    }
    std::vector<std::string> lines = korvantest::SplitLines(transcript.Text());
    ASSERT_EQ(2u * kLines, lines.size());
    // The next number expected from each writer; a torn or lost line breaks this sequence.
    std::map<char, int> next{{'A', 0}, {'B', 0}};
    for (const std::string &line : lines) {
        ASSERT_EQ("\x7f:", line.substr(0, 2)) << line;
        char name = line[2];
        ASSERT_EQ(std::string(1, name) + " line " + std::to_string(next[name]), line.substr(2));
        ++next[name];
    }
}

} // namespace
