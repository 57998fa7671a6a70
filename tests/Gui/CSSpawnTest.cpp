// Child processes of the IDE: output to the receiver and the transcript, the exit report, the
// input pipe, termination with and without a waiting caller and behind lorrin, launch
// failures, and that no process or zombie is left. Each case runs in a child of the test with
// a watchdog (RunInChildForText); threads wait for files and reports with timeouts.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "Gui/CSSpawn.h"
#include "Gui/CSTranscript.h"
#include "TestSupport.h"

namespace {

using korvantest::RunInChildForText;
using korvantest::SleepingTree;
using korvantest::TempDir;

constexpr int kWatchdogSeconds = 20;

// Records what a child sends; reports may come from the output reader thread.
class RecordingReader : public CSSpawnReader {
public:
    void Write(const char *data, size_t length) override
    {
        std::lock_guard<std::mutex> locked(m_lock);
        m_output.append(data, length);
        m_blocksWellFormed = m_blocksWellFormed && length <= 16383 && data[length] == 0;
    }
    void OnExit(const char *program, int32_t exitCode) override
    {
        std::lock_guard<std::mutex> locked(m_lock);
        m_exits += std::string(program) + ":" + std::to_string(exitCode) + ";";
        m_exited.notify_all();
    }
    void OnStart() override
    {
        std::lock_guard<std::mutex> locked(m_lock);
        m_exits += "start;";
    }
    // The reports so far, once there is an exit or after the timeout.
    std::string WaitForExit(int timeoutSeconds = 5)
    {
        std::unique_lock<std::mutex> locked(m_lock);
        m_exited.wait_for(locked, std::chrono::seconds(timeoutSeconds),
                          [&] { return m_exits.find(':') != std::string::npos; });
        return m_exits;
    }
    std::string Output()
    {
        std::lock_guard<std::mutex> locked(m_lock);
        return m_output;
    }
    bool BlocksWellFormed()
    {
        std::lock_guard<std::mutex> locked(m_lock);
        return m_blocksWellFormed;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_exited;
    std::string m_output;
    std::string m_exits;
    bool m_blocksWellFormed = true;
};

// Runs body in a child of the test with a watchdog, on a record with a recording reader.
std::string RunWithRecord(const std::function<std::string(CSSpawn &, RecordingReader &)> &body)
{
    return RunInChildForText(
        [&] {
            RecordingReader reader;
            CSSpawn spawn;
            spawn.Init(&reader);
            return body(spawn, reader);
        },
        kWatchdogSeconds);
}

int Start(CSSpawn &spawn, std::vector<const char *> argv, bool wait, bool noStdin = true,
          bool noStopPipe = true)
{
    return spawn.StartChild(static_cast<int>(argv.size()), argv.data(), wait, noStdin, noStopPipe);
}

std::string ChildCount()
{
    return "children " + std::to_string(korvantest::ChildrenOf(getpid()).size());
}

size_t OpenDescriptorCount()
{
    auto entries = std::filesystem::directory_iterator("/proc/self/fd");
    return static_cast<size_t>(std::distance(begin(entries), end(entries)));
}

TEST(CSSpawn, TheBaseReaderWritesTheTranscriptAndReportsAFailedExitOnce)
{
    TempDir dir;
    std::string text = RunInChildForText(
        [&] {
            CSOpenTranscript(dir.File("transcript").c_str());
            std::ostringstream out;
            std::streambuf *previous = std::cout.rdbuf(out.rdbuf());
            CSSpawnReader reader;
            CSSpawn spawn;
            spawn.Init(&reader);
            int first = Start(spawn, {"sh", "-c", "echo out; exit 3"}, true);
            std::string firstRun = std::to_string(first) + " " +
                                   std::to_string(spawn.GetExitCode()) + " " +
                                   std::to_string(spawn.GetProcess());
            // The record starts again; an exit code of 0 is not reported.
            int second = Start(spawn, {"sh", "-c", "echo again"}, true);
            std::string secondRun =
                std::to_string(second) + " " + std::to_string(spawn.GetExitCode());
            std::cout.rdbuf(previous);
            CSCloseTranscript();
            return firstRun + "|" + secondRun + "|" + out.str() + "|" +
                   korvantest::ReadFile(dir.File("transcript")) + "|" + ChildCount();
        },
        kWatchdogSeconds);
    EXPECT_EQ("1 3 -1|1 0|sh : failed (exit code 3)\n|out\nagain\n|children 0", text);
}

TEST(CSSpawn, OutputReachesTheReaderInBoundedBlocksBeforeTheExit)
{
    std::string text = RunWithRecord([](CSSpawn &spawn, RecordingReader &reader) {
        // More than any pipe holds, so the child blocks until the reader drains it.
        Start(spawn, {"sh", "-c", "head -c 200000 /dev/zero | tr '\\0' a; exit 5"}, true);
        std::string output = reader.Output();
        return std::to_string(output.size()) + " " + std::to_string(output.find_first_not_of('a')) +
               " " + std::to_string(reader.BlocksWellFormed()) + " " + reader.WaitForExit(0);
    });
    EXPECT_EQ("200000 " + std::to_string(std::string::npos) + " 1 start;sh:5;", text);
}

TEST(CSSpawn, TheOwnerWritesTheStandardInputAndTheReaderThreadReportsTheExit)
{
    std::string text = RunWithRecord([](CSSpawn &spawn, RecordingReader &reader) {
        Start(spawn, {"head", "-n", "1"}, false, false);
        bool written = write(spawn.GetInputWrite(), "abc\ndef\n", 8) == 8;
        std::string exits = reader.WaitForExit();
        return std::to_string(written) + " " + exits + " " + reader.Output() + "|" +
               std::to_string(spawn.GetProcess());
    });
    EXPECT_EQ("1 start;head:0; abc\n|-1", text);
}

TEST(CSSpawn, TerminateOnAnIdleRecordDoesNothing)
{
    std::string text = RunWithRecord([](CSSpawn &spawn, RecordingReader &reader) {
        spawn.Terminate();
        std::string idle = std::to_string(spawn.GetProcess()) + " " +
                           std::to_string(spawn.GetExitCode()) + " " + reader.WaitForExit(0);
        Start(spawn, {"sh", "-c", "exit 2"}, true);
        spawn.Terminate();
        return idle + "|" + std::to_string(spawn.GetExitCode()) + " " + reader.WaitForExit(0);
    });
    EXPECT_EQ("-1 -1 |2 start;sh:2;", text);
}

// Terminate of a running tree: called by the owner while the output reader thread reports, or
// by another thread while the owner waits; the child directly or behind lorrin.
struct TerminateCase {
    bool ownerWaits;
    bool behindLorrin;
};

class CSSpawnTerminate : public testing::TestWithParam<TerminateCase> {};

TEST_P(CSSpawnTerminate, EndsTheWholeTreeAndReportsTheExitOnceWithCodeOne)
{
    const TerminateCase terms = GetParam();
    TempDir dir;
    std::string text = RunInChildForText(
        [&] {
            SleepingTree tree(dir);
            std::string script = tree.Script();
            RecordingReader reader;
            auto start = std::chrono::steady_clock::now();
            std::string group;
            {
                CSSpawn spawn;
                spawn.Init(&reader);
                auto terminate = [&] {
                    if (!tree.Read())
                        return;
                    // Behind lorrin the child shares lorrin's group: the one signal to it
                    // also ends the tree when lorrin has no time to pass the stop on.
                    group = getpgid(tree.shell) == (terms.behindLorrin ? tree.parent : tree.shell)
                                ? "group ok"
                                : "wrong group";
                    spawn.Terminate();
                };
                if (terms.ownerWaits) {
                    std::thread killer(terminate);
                    Start(spawn, {"sh", "-c", script.c_str()}, true, true, !terms.behindLorrin);
                    killer.join();
                } else {
                    Start(spawn, {"sh", "-c", script.c_str()}, false, true, !terms.behindLorrin);
                    terminate();
                    reader.WaitForExit();
                }
            }
            double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            return group + " " + reader.WaitForExit(0) + " " + std::to_string(seconds < 5) + " " +
                   std::to_string(tree.Ended()) + " " + ChildCount();
        },
        kWatchdogSeconds);
    EXPECT_EQ("group ok start;sh:1; 1 1 children 0", text);
}

INSTANTIATE_TEST_SUITE_P(Cases, CSSpawnTerminate,
                         testing::Values(TerminateCase{false, false}, TerminateCase{true, false},
                                         TerminateCase{false, true}),
                         [](const testing::TestParamInfo<TerminateCase> &info) {
                             return std::string(info.param.ownerWaits ? "OwnerWaits" : "NoWaiter") +
                                    (info.param.behindLorrin ? "BehindLorrin" : "");
                         });

TEST(CSSpawn, BehindLorrinTheOutputEndsWithItsMark)
{
    std::string text = RunWithRecord([](CSSpawn &spawn, RecordingReader &reader) {
        int started = Start(spawn, {"sh", "-c", "echo hi; exit 3"}, true, true, false);
        return std::to_string(started) + " " + reader.Output() + " " + reader.WaitForExit(0) + " " +
               ChildCount();
    });
    EXPECT_EQ("1 hi\n\x1a start;sh:3; children 0", text);
}

TEST(CSSpawn, AProgramThatCannotBeStartedFailsWithTheLauncherMessage)
{
    std::string text = RunWithRecord([](CSSpawn &spawn, RecordingReader &reader) {
        std::ostringstream errors;
        std::streambuf *previous = std::cerr.rdbuf(errors.rdbuf());
        size_t descriptors = OpenDescriptorCount();
        int started = Start(spawn, {"no-such-program-k41", "a"}, true, false);
        std::string state = std::to_string(started) + " " + std::to_string(spawn.GetProcess()) +
                            " " + std::to_string(spawn.GetInputWrite()) + " " +
                            std::to_string(OpenDescriptorCount() == descriptors);
        std::cerr.rdbuf(previous);
        return state + "|" + errors.str() + "|" + reader.WaitForExit(0) + "|" + ChildCount();
    });
    EXPECT_EQ("0 -1 -1 1|Error: lorrin: Could not run: no-such-program-k41\n||children 0", text);
}

} // namespace
