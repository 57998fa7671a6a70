// Compressed file streams: round trips, plain files, refused modes, closing and write
// failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "Common/zipstream.h"
#include "TestSupport.h"

namespace {

// Every byte value, and enough text to span several buffers.
std::string SampleData()
{
    // Bytes 0..255 come first, including NUL and the high bytes, so every byte value passes
    // through the stream.
    std::string data;
    for (int i = 0; i < 256; ++i)
        data += static_cast<char>(i);
    for (int i = 0; i < 5000; ++i)
        data += "line " + std::to_string(i) + " of the sample\n";
    return data;
}

std::string ReadAll(izipstream& in)
{
    // Reads through the stream buffer to end of file. Unlike operator>>, it skips no whitespace
    // and stops at no particular byte.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(ZipStream, RoundTripAtLevels9And0)
{
    korvantest::TempDir dir;
    const std::string data = SampleData();
    for (int level : {9, 0}) {
        const std::string file = dir.File("level" + std::to_string(level) + ".gz");
        ozipstream out(file.c_str(), std::ios::out, level);
        ASSERT_TRUE(out) << level;
        out << data;
        out.close();
        // Closing flushes the compressor, and the stream must stay good through it.
        EXPECT_TRUE(out) << level;

        const std::string stored = korvantest::ReadFile(file);
        EXPECT_EQ(stored.substr(0, 2), "\x1f\x8b"); // gzip magic
        // The repeated text must shrink below a quarter of its size at level 9. At level 0, the
        // gzip header and block framing make the file longer than the data.
        if (level == 9)
            EXPECT_LT(stored.size(), data.size() / 4);
        else
            EXPECT_GT(stored.size(), data.size()); // stored blocks only

        izipstream in(file.c_str());
        ASSERT_TRUE(in) << level;
        EXPECT_EQ(ReadAll(in), data) << level;
    }
}

TEST(ZipStream, PlainFileReadsThrough)
{
    korvantest::TempDir dir;
    const std::string data = SampleData();
    // An uncompressed file opened for reading must come back byte for byte.
    ASSERT_TRUE(korvantest::WriteFile(dir.File("plain"), data));
    izipstream in;
    in.open(dir.File("plain").c_str());
    ASSERT_TRUE(in);
    EXPECT_EQ(ReadAll(in), data);
}

TEST(ZipStream, RefusedModesLeaveTheFileAlone)
{
    korvantest::TempDir dir;
    const std::string file = dir.File("keep");
    ASSERT_TRUE(korvantest::WriteFile(file, "old content"));
    const std::ios_base::openmode refused[] = {
        std::ios::in | std::ios::out, std::ios::out | std::ios::app, std::ios::out | std::ios::ate,
        std::ios::in | std::ios::ate, std::ios::binary};
    // Each of these modes must leave the stream bad and the buffer closed, without truncating or
    // otherwise touching the existing file.
    for (std::ios_base::openmode mode : refused) {
        ozipstream out(file.c_str(), mode, 9);
        EXPECT_TRUE(out.bad());
        EXPECT_FALSE(out.rdbuf()->is_open());
    }
    EXPECT_EQ(korvantest::ReadFile(file), "old content");

    izipstream missing(dir.File("missing").c_str());
    // Opening a missing file for reading sets badbit.
    EXPECT_TRUE(missing.bad());
    zipstreambuf buffer;
    // A buffer opened for reading refuses a second open while it is still open.
    ASSERT_NE(buffer.open(file.c_str(), std::ios::in, -1), nullptr);
    EXPECT_EQ(buffer.open(file.c_str(), std::ios::in, -1), nullptr); // already open
}

TEST(ZipStream, ClosingTwiceIsHarmless)
{
    korvantest::TempDir dir;
    ozipstream out;
    out.open(dir.File("twice.gz").c_str(), 9);
    out << "abc";
    out.close();
    // A second close must not set any failure. The buffer's own close then returns null, since
    // nothing is left open.
    out.close();
    EXPECT_TRUE(out);
    EXPECT_EQ(out.rdbuf()->close(), nullptr);

    izipstream in(dir.File("twice.gz").c_str());
    EXPECT_EQ(ReadAll(in), "abc");
    in.close();
    in.close();
    // The same holds for a reading stream closed twice.
    EXPECT_FALSE(in.bad());
}

TEST(ZipStream, WriteFailureShowsInTheStream)
{
    // /dev/full accepts the open, but every write to it fails for lack of space.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // Small output fails when the file is closed, large output while writing.
    ozipstream small("/dev/full", std::ios::out, 9);
    ASSERT_TRUE(small);
    small << "abc";
    small.close();
    EXPECT_TRUE(small.bad());

    ozipstream large("/dev/full", std::ios::out, 0);
    const std::string data = SampleData();
    // The loop stops as soon as the stream goes bad. Forty copies of the sample at level 0 far
    // exceed what output buffering can hold.
    for (int i = 0; i < 40 && large; ++i)
        large << data;
    EXPECT_TRUE(large.bad());
}
