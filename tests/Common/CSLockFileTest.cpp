// Lock files between processes: live holders block, dead holders are taken over, and
// the lock excludes concurrent writers.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Common/CSLockFile.h"
#include "TestSupport.h"

namespace {

using korvantest::ReadFile;
using korvantest::RunInChild;
using korvantest::WriteFile;

// Uses lstat so that a symbolic link at the path counts as present without being followed.
bool Exists(const std::string &path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// A lock file is expected to hold the holder's process id in decimal, followed by a newline.
std::string PidLine(long pid)
{
    return std::to_string(pid) + "\n";
}

TEST(CSLockFileTest, LockRecordsTheHolderAndUnlockRemovesTheFile)
{
    korvantest::TempDir dir;
    std::string path = dir.File("catalog.lck");
    CSLockFile lock;
    ASSERT_EQ(lock.TryLock(path.c_str()), CSLockFile::kLocked);
    EXPECT_TRUE(lock.IsLocked());
    EXPECT_EQ(ReadFile(path), PidLine(getpid()));
    EXPECT_EQ(CSLockFile::ReadHolder(path.c_str()), getpid());
    lock.Unlock();
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_FALSE(Exists(path));
    lock.Unlock(); // harmless when not held
}

TEST(CSLockFileTest, AHeldLockIsBusyForEveryOtherLocker)
{
    korvantest::TempDir dir;
    std::string path = dir.File("catalog.lck");
    CSLockFile holder;
    ASSERT_EQ(holder.TryLock(path.c_str()), CSLockFile::kLocked);

    CSLockFile sameProcess;
    // The lock belongs to the file, not to the process: a second CSLockFile in the holding process
    // is also refused with kBusy.
    EXPECT_EQ(sameProcess.TryLock(path.c_str()), CSLockFile::kBusy);
    int childStatus = RunInChild([&] {
        CSLockFile other;
        // The child reports through its exit status: 0 only when it saw kBusy.
        _exit(other.TryLock(path.c_str()) == CSLockFile::kBusy ? 0 : 1);
    });
    EXPECT_EQ(childStatus, 0);
    EXPECT_EQ(ReadFile(path), PidLine(getpid())) << "a busy attempt must not touch the file";

    holder.Unlock();
    // Once the holder unlocks, the object that was refused before can take the lock.
    EXPECT_EQ(sameProcess.TryLock(path.c_str()), CSLockFile::kLocked);
}

// Each case ends a child process while it still holds the lock, once by _exit and once by SIGKILL.
// The file stays behind, and a new locker must see that the recorded holder is gone and take the
// lock over.
TEST(CSLockFileTest, ALockLeftByADeadProcessIsTakenOver)
{
    struct Case {
        const char *what;
        void (*end)();
    } cases[] = {
        {"exited without unlocking", [] { _exit(0); }},
        {"killed", [] { raise(SIGKILL); }},
    };
    for (const Case &c : cases) {
        korvantest::TempDir dir;
        std::string path = dir.File("catalog.lck");
        RunInChild([&] {
            static CSLockFile leaked; // never unlocked: the process ends holding it
            if (leaked.TryLock(path.c_str()) == CSLockFile::kLocked)
                c.end();
            // Reached only when the child's TryLock did not lock. Exit status 3 then keeps the
            // child from running on in the test.
            _exit(3);
        });
        ASSERT_TRUE(Exists(path)) << c.what;
        CSLockFile lock;
        EXPECT_EQ(lock.TryLock(path.c_str()), CSLockFile::kLocked) << c.what;
        // Taking over rewrites the file with the new holder's id.
        EXPECT_EQ(ReadFile(path), PidLine(getpid())) << c.what;
    }
}

TEST(CSLockFileTest, StrayFilesWithoutALiveHolderAreTakenOver)
{
    // An empty file, a file that is not a number, and a number naming no live process all count as
    // having no holder.
    for (const char *content : {"", "garbage", "2147483646\n"}) {
        korvantest::TempDir dir;
        std::string path = dir.File("catalog.lck");
        ASSERT_TRUE(WriteFile(path, content));
        CSLockFile lock;
        EXPECT_EQ(lock.TryLock(path.c_str()), CSLockFile::kLocked) << '"' << content << '"';
    }
}

TEST(CSLockFileTest, APlantedLinkIsNeitherFollowedNorRemoved)
{
    korvantest::TempDir dir;
    std::string target = dir.File("precious");
    std::string path = dir.File("catalog.lck");
    ASSERT_TRUE(WriteFile(target, "keep"));
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    CSLockFile lock;
    // A symbolic link at the lock path makes TryLock give kFailed. The link's target keeps its
    // contents and the link stays in place.
    EXPECT_EQ(lock.TryLock(path.c_str()), CSLockFile::kFailed);
    EXPECT_EQ(ReadFile(target), "keep");
    EXPECT_TRUE(Exists(path));
}

TEST(CSLockFileTest, UnlockLeavesAFileThatIsNotOurs)
{
    korvantest::TempDir dir;
    std::string path = dir.File("catalog.lck");
    CSLockFile lock;
    ASSERT_EQ(lock.TryLock(path.c_str()), CSLockFile::kLocked);
    // Replaces the locked file with another file of other content, so Unlock must tell that the
    // file at the path is no longer the one it locked.
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_TRUE(WriteFile(path, "someone else\n"));
    lock.Unlock();
    EXPECT_EQ(ReadFile(path), "someone else\n");
}

TEST(CSLockFileTest, AForkedChildDoesNotReleaseItsParentsLock)
{
    korvantest::TempDir dir;
    std::string path = dir.File("catalog.lck");
    CSLockFile lock;
    ASSERT_EQ(lock.TryLock(path.c_str()), CSLockFile::kLocked);
    // The child inherits a copy of the locked object and calls Unlock on it. The parent's file
    // must keep the parent's id and still refuse another locker.
    EXPECT_EQ(RunInChild([&] { lock.Unlock(); }), 0);
    EXPECT_EQ(ReadFile(path), PidLine(getpid()));
    CSLockFile other;
    EXPECT_EQ(other.TryLock(path.c_str()), CSLockFile::kBusy);
}

// Each worker adds to a counter file under the lock many times; a lost update shows
// that two processes were inside at once.
TEST(CSLockFileTest, ConcurrentProcessesNeverHoldTheLockTogether)
{
    constexpr int kWorkers = 4;
    constexpr int kRounds = 40;
    korvantest::TempDir dir;
    std::string path = dir.File("catalog.lck");
    std::string counter = dir.File("counter");
    ASSERT_TRUE(WriteFile(counter, "0"));
    // The outer child forks the workers and waits for them, so the test process itself never runs
    // a worker.
    int status = RunInChild(
        [&] {
            for (int w = 0; w < kWorkers; ++w) {
                // Only the forked worker gets 0 and goes on into the loop. The outer child moves
                // on to fork the next worker.
                if (fork() != 0)
                    continue;
                // A worker that hangs is killed by SIGALRM after 50 seconds, and the wait loop
                // counts that as a failure.
                alarm(50);
                CSLockFile lock;
                for (int r = 0; r < kRounds; ++r) {
                    // Polls until the lock is won, because TryLock returns at once when the lock
                    // is busy.
                    while (lock.TryLock(path.c_str()) != CSLockFile::kLocked)
                        usleep(200);
                    int value = std::atoi(ReadFile(counter).c_str());
                    // Widens the gap between reading and writing the counter. Two workers inside
                    // the lock at once would then almost surely lose an increment.
                    usleep(100);
                    WriteFile(counter, std::to_string(value + 1));
                    lock.Unlock();
                }
                _exit(0);
            }
            int failures = 0;
            for (int w = 0; w < kWorkers; ++w) {
                int workerStatus = 0;
                if (wait(&workerStatus) < 0 || !WIFEXITED(workerStatus) ||
                    WEXITSTATUS(workerStatus) != 0)
                    ++failures;
            }
            // The outer child's exit status is the number of workers that did not exit with 0.
            _exit(failures);
        },
        60);
    EXPECT_EQ(status, 0);
    // With 4 workers of 40 rounds each, a counter of 160 means no increment was lost.
    EXPECT_EQ(ReadFile(counter), std::to_string(kWorkers * kRounds));
    // The last Unlock removes the lock file.
    EXPECT_FALSE(Exists(path));
}

} // namespace
