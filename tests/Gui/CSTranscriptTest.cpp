// The transcript file: where it is made, which old files are deleted, and its end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Gui/CSTranscript.h"
#include "GuiTestKit.h"

namespace {

using korvantest::ApplyEnvironment;
using korvantest::ReadFile;
using korvantest::RunInChildForText;
using korvantest::TempDir;
using korvantest::WriteFile;

// lstat does not follow links, so a planted or dangling symlink still counts as existing.
bool Exists(const std::string &path)
{
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

// The order is TMP, then TEMP, then ".". An empty or missing directory is skipped, and repeated
// trailing slashes collapse into one separator. Each case runs in a child so that its environment,
// working directory and open transcript never touch the test process.
TEST(CSTranscript, TriesTmpThenTempThenTheCurrentDirectory)
{
    TempDir tmp, temp, current;
    std::string missing = tmp.File("missing");
    struct Case {
        std::string tmpValue, tempValue, expected;
    } cases[] = {
        {tmp.Path(), temp.Path(), tmp.File("pelorin-0000.log")},
        {tmp.Path() + "//", temp.Path(), tmp.File("pelorin-0000.log")},
        {"", temp.Path(), temp.File("pelorin-0000.log")},
        {missing, temp.Path(), temp.File("pelorin-0000.log")},
        {missing, "", "./pelorin-0000.log"},
    };
    for (const Case &c : cases) {
        std::string opened = RunInChildForText([&] {
            ApplyEnvironment({{"TMP", c.tmpValue}, {"TEMP", c.tempValue}});
            if (chdir(current.Path().c_str()) != 0)
                return std::string("chdir failed");
            return std::string(CSOpenTranscript(""));
        });
        EXPECT_EQ(c.expected, opened) << c.tmpValue << " " << c.tempValue;
    }
}

// A file left by a dead process is taken over and emptied, so the holder reports its path with no
// contents. While the holder lives, a second process moves on to 0001 and leaves 0000 in place.
// When the holder closes, its automatic file is deleted.
TEST(CSTranscript, ReplacesAbandonedFilesButNotOneALiveIdeHolds)
{
    TempDir tmp;
    WriteFile(tmp.File("pelorin-0000.log"), "left by a dead IDE");
    std::string ready = tmp.File("ready"), done = tmp.File("done");
    // A live IDE: takes pelorin-0000.log over, then holds it until told to end.
    pid_t holder = fork();
    if (holder == 0) {
        // Ends the child if the parent never writes "done".
        alarm(30);
        ApplyEnvironment({{"TMP", tmp.Path()}});
        std::string path = std::string(CSOpenTranscript(nullptr));
        WriteFile(ready, path + "|" + ReadFile(path));
        korvantest::WaitForFile(done, 20);
        CSCloseTranscript();
        // _exit skips atexit handlers and stdio flushing, so the forked child does not run the
        // parent's test-framework teardown.
        _exit(0);
    }
    ASSERT_TRUE(korvantest::WaitForFile(ready, 20));
    std::string second = RunInChildForText([&] {
        ApplyEnvironment({{"TMP", tmp.Path()}});
        return std::string(CSOpenTranscript(nullptr));
    });
    bool kept = Exists(tmp.File("pelorin-0000.log"));
    WriteFile(done, "");
    int status = 0;
    waitpid(holder, &status, 0);
    EXPECT_EQ(tmp.File("pelorin-0000.log") + "|", ReadFile(ready));
    EXPECT_EQ(tmp.File("pelorin-0001.log"), second);
    EXPECT_TRUE(kept);
    EXPECT_FALSE(Exists(tmp.File("pelorin-0000.log")));
    EXPECT_EQ(0, status);
}

// A symlink planted at 0000 is not followed: the target keeps its text and the transcript moves to
// 0001. Its mode is 0600, printed in decimal as 384.
TEST(CSTranscript, IsPrivateAndFollowsNoPlantedLink)
{
    TempDir tmp, elsewhere;
    std::string target = elsewhere.File("victim");
    WriteFile(target, "precious");
    ASSERT_EQ(0, symlink(target.c_str(), tmp.File("pelorin-0000.log").c_str()));
    std::string text = RunInChildForText([&] {
        ApplyEnvironment({{"TMP", tmp.Path()}});
        std::string path = std::string(CSOpenTranscript(nullptr));
        struct stat status;
        stat(path.c_str(), &status);
        return path + " " + std::to_string(status.st_mode & 0777);
    });
    EXPECT_EQ(tmp.File("pelorin-0001.log") + " 384", text); // 0600
    EXPECT_EQ("precious", ReadFile(target));
}

// Opening a named transcript ends the automatic one and deletes its file. A named file is kept at
// the end, and its old text is replaced, so only "new" remains.
TEST(CSTranscript, AnAutomaticNameIsDeletedAtTheEndAndAGivenOneKept)
{
    TempDir tmp;
    std::string named = tmp.File("named.log");
    WriteFile(named, "old text");
    std::string text = RunInChildForText([&] {
        ApplyEnvironment({{"TMP", tmp.Path()}});
        std::string automatic = std::string(CSOpenTranscript(nullptr));
        CSWriteTranscript("abc", 3);
        char buffer[16];
        ssize_t count = CSReadTranscript(buffer, sizeof buffer);
        // Opening another transcript ends the first.
        std::string given = std::string(CSOpenTranscript(named.c_str()));
        bool automaticGone = !Exists(automatic);
        CSWriteTranscript("new", 3);
        CSCloseTranscript();
        // Clamped at 0 so a failed read returning -1 gives empty text rather than a huge size_t
        // length.
        return std::string(buffer, static_cast<size_t>(std::max<ssize_t>(count, 0))) + "|" +
               (automaticGone ? "gone" : "left") + "|" + given;
    });
    EXPECT_EQ("abc|gone|" + named, text);
    EXPECT_EQ("new", ReadFile(named));
}

} // namespace
