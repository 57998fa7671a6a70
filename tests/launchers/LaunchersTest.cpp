// lorrin and wexel run from the build's tree: command lines, output and exit codes, the stop
// pipe, the flag file and signals, and that no process of the child's tree is left running.
// Every program runs with a watchdog (RunProgram's timeout); threads that act on a running
// program wait for its files with a timeout.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <thread>
#include <unistd.h>

#include "TestSupport.h"

namespace {

using korvantest::ProgramResult;
using korvantest::RunProgram;
using korvantest::SleepingTree;
using korvantest::TempDir;

constexpr int kWatchdogSeconds = 20;

struct UsageCase {
    std::vector<std::string> words; // after the launcher
    std::string output;
    int status;
};

void ExpectRuns(const char *launcher, const std::vector<UsageCase> &cases)
{
    for (const UsageCase &usage : cases) {
        std::vector<std::string> command = {launcher};
        command.insert(command.end(), usage.words.begin(), usage.words.end());
        ProgramResult result = RunProgram(command, {}, kWatchdogSeconds);
        EXPECT_EQ(usage.output, result.output) << command.back();
        EXPECT_EQ(usage.status, result.status) << command.back();
    }
}

// Runs the command while act runs on a thread of its own; the result and the seconds taken.
ProgramResult RunWhile(const std::vector<std::string> &command, const std::function<void()> &act,
                       double &seconds, const std::function<void()> &prepare = {})
{
    auto start = std::chrono::steady_clock::now();
    std::thread actor(act);
    ProgramResult result = RunProgram(command, prepare, kWatchdogSeconds);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    actor.join();
    return result;
}

TEST(Lorrin, CommandLines)
{
    ExpectRuns(
        KORVAN_LORRIN,
        {
            {{}, "Usage: lorrin progname [arguments]\n", 0},
            {{"-m12"}, "Usage: lorrin progname [arguments]\n", 0},
            {{"sh", "-c", "echo hi; exit 3"}, "hi\n\x1a", 3},
            {{"-mX"}, "Error: lorrin: Could not run: -mX\n", 1},
            {{"-m", "true"}, "Error: lorrin: Could not run: -m\n", 1},
            {{"no-such-program-k41"}, "Error: lorrin: Could not run: no-such-program-k41\n", 1},
            {{"./no-such-program-k41"}, "Error: lorrin: Could not run: ./no-such-program-k41\n", 1},
            // Not open, a standard descriptor, or not a number that fits.
            {{"-m9", "true"}, "Error: lorrin: -m9 names no inherited pipe\n", 1},
            {{"-m1", "true"}, "Error: lorrin: -m1 names no inherited pipe\n", 1},
            {{"-m99999999999", "true"},
             "Error: lorrin: -m99999999999 names no inherited pipe\n",
             1},
            {{"-m4x", "true"}, "Error: lorrin: -m4x names no inherited pipe\n", 1},
        });
}

TEST(Lorrin, StandardErrorJoinsStandardOutput)
{
    ProgramResult result = RunProgram({KORVAN_LORRIN, "sh", "-c", "echo out; echo err >&2"},
                                      [] { dup2(open("/dev/null", O_WRONLY), 2); });
    EXPECT_EQ("out\nerr\n\x1a", result.output);
    EXPECT_EQ(0, result.status);
}

// lorrin led by the IDE (the leader of its own group) and lorrin started without a group of
// its own; a byte on the stop pipe and its close.
struct StopCase {
    bool leader;
    bool closeThePipe;
};

class LorrinStop : public testing::TestWithParam<StopCase> {};

TEST_P(LorrinStop, EndsTheWholeTreeOfTheChild)
{
    TempDir dir;
    SleepingTree tree(dir);
    int stop[2];
    ASSERT_EQ(0, pipe2(stop, O_CLOEXEC));
    pid_t group = 0;
    auto act = [&] {
        if (!tree.Read())
            return;
        group = getpgid(tree.shell);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (!GetParam().closeThePipe && write(stop[1], "x", 1) != 1)
            return;
        close(stop[1]);
    };
    auto prepare = [&] {
        fcntl(stop[0], F_SETFD, 0);
        if (GetParam().leader)
            setpgid(0, 0);
    };
    double seconds = 0;
    ProgramResult result =
        RunWhile({KORVAN_LORRIN, "-m" + std::to_string(stop[0]), "sh", "-c", tree.Script()}, act,
                 seconds, prepare);
    close(stop[0]);
    EXPECT_EQ("\x1a", result.output);
    EXPECT_EQ(128 + SIGTERM, result.status);
    EXPECT_LT(seconds, 5);
    // Led by lorrin, the child joins lorrin's group; else it leads one of its own.
    EXPECT_EQ(GetParam().leader ? tree.parent : tree.shell, group);
    EXPECT_TRUE(tree.Ended());
}

INSTANTIATE_TEST_SUITE_P(Cases, LorrinStop,
                         testing::Values(StopCase{true, false}, StopCase{false, true}),
                         [](const testing::TestParamInfo<StopCase> &info) {
                             return std::string(info.param.leader ? "Leader" : "NoGroup") +
                                    (info.param.closeThePipe ? "ClosesThePipe" : "WritesAByte");
                         });

TEST(Wexel, CommandLines)
{
    ExpectRuns(
        KORVAN_WEXEL,
        {
            {{}, "Usage: wexel progname [arguments]\n", 0},
            {{"-bflag"}, "Usage: wexel progname [arguments]\n", 0},
            {{"-b"}, "Error: wexel: no file name follows -b option", 1},
            {{"-b", "true"}, "Error: wexel: no file name follows -b option", 1},
            {{"sh", "-c", "echo hi; exit 3"}, "hi\n\x1a", 3},
            {{"no-such-program-k41"}, "Error: wexel: Could not run: no-such-program-k41\n", 1},
        });
}

TEST(Wexel, AFlagFileCreatedLaterKillsTheChildAndIsDeleted)
{
    TempDir dir;
    const std::string flag = dir.File("flag");
    double seconds = 0;
    ProgramResult result = RunWhile(
        {KORVAN_WEXEL, "-b" + flag, "sleep", "30"},
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            korvantest::WriteFile(flag, "");
        },
        seconds);
    EXPECT_EQ("Killed....sleep\n\x1a", result.output);
    EXPECT_EQ(128 + SIGTERM, result.status);
    EXPECT_LT(seconds, 2);
    EXPECT_FALSE(std::filesystem::exists(flag));
}

TEST(Wexel, AFlagFilePresentAtTheStartStopsTheChildAfterTheFirstStep)
{
    TempDir dir;
    SleepingTree tree(dir);
    const std::string flag = dir.File("flag");
    korvantest::WriteFile(flag, "");
    double seconds = 0;
    ProgramResult result = RunWhile(
        {KORVAN_WEXEL, "-b" + flag, "sh", "-c", tree.Script()}, [&] { tree.Read(); }, seconds);
    EXPECT_EQ("Killed....sh\n\x1a", result.output);
    EXPECT_EQ(128 + SIGTERM, result.status);
    EXPECT_GE(seconds, 0.5);
    EXPECT_LT(seconds, 2);
    EXPECT_FALSE(std::filesystem::exists(flag));
    EXPECT_TRUE(tree.Ended());
}

TEST(Wexel, AChildThatEndsByItselfLeavesTheFlagFile)
{
    TempDir dir;
    const std::string flag = dir.File("flag");
    korvantest::WriteFile(flag, "kept");
    ProgramResult result = RunProgram({KORVAN_WEXEL, "-b" + flag, "sh", "-c", "echo done; exit 4"},
                                      {}, kWatchdogSeconds);
    EXPECT_EQ("done\n\x1a", result.output);
    EXPECT_EQ(4, result.status);
    EXPECT_EQ("kept", korvantest::ReadFile(flag));
}

// A signal that reaches a launcher from elsewhere ends the child's tree (sent to the child's
// group, which is not the launcher's here); then lorrin exits as after any run, wexel with 1.
struct SignalCase {
    const char *launcher;
    int signal;
    std::string output;
    int status;
};

TEST(Launchers, ASignalToTheLauncherIsPassedOnToTheChildsGroup)
{
    for (const SignalCase &sent : {SignalCase{KORVAN_LORRIN, SIGTERM, "\x1a", 128 + SIGTERM},
                                   SignalCase{KORVAN_WEXEL, SIGHUP, "", 1}}) {
        TempDir dir;
        SleepingTree tree(dir);
        double seconds = 0;
        ProgramResult result = RunWhile(
            {sent.launcher, "sh", "-c", tree.Script()},
            [&] {
                if (tree.Read())
                    kill(tree.parent, sent.signal);
            },
            seconds);
        EXPECT_EQ(sent.output, result.output) << sent.launcher;
        EXPECT_EQ(sent.status, result.status) << sent.launcher;
        EXPECT_LT(seconds, 5) << sent.launcher;
        EXPECT_TRUE(tree.Ended()) << sent.launcher;
    }
}

// A child that ignores the break (SIGTERM) is killed after a short grace: the launcher
// neither waits for it to end by itself nor leaves it running.
TEST(Launchers, AChildThatIgnoresTheBreakIsKilled)
{
    TempDir dir;
    const std::string ready = dir.File("ready");
    const std::string flag = dir.File("flag");
    const std::string script = "trap '' TERM; echo $$ > " + ready + "; sleep 30";
    auto waitUntilReady = [&] {
        for (int i = 0; i < 1000 && !std::filesystem::exists(ready); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    };
    int stop[2];
    ASSERT_EQ(0, pipe2(stop, O_CLOEXEC));
    struct BreakCase {
        std::vector<std::string> command;
        std::function<void()> act;
        std::function<void()> prepare;
        std::string output;
    };
    const BreakCase cases[] = {
        {{KORVAN_WEXEL, "-b" + flag, "sh", "-c", script},
         [&] {
             waitUntilReady();
             korvantest::WriteFile(flag, "");
         },
         {},
         "Killed....sh\nKilled...sh\n\x1a"},
        {{KORVAN_LORRIN, "-m" + std::to_string(stop[0]), "sh", "-c", script},
         [&] {
             waitUntilReady();
             EXPECT_EQ(1, write(stop[1], "x", 1));
         },
         [&] { fcntl(stop[0], F_SETFD, 0); },
         "Killed...sh\n\x1a"},
    };
    for (const BreakCase &run : cases) {
        std::filesystem::remove(ready);
        double seconds = 0;
        ProgramResult result = RunWhile(run.command, run.act, seconds, run.prepare);
        EXPECT_EQ(run.output, result.output) << run.command[0];
        EXPECT_EQ(128 + SIGKILL, result.status) << run.command[0];
        EXPECT_LT(seconds, 10) << run.command[0];
        const pid_t shell = std::stoi(korvantest::ReadFile(ready));
        EXPECT_TRUE(korvantest::ProcessesEnd({shell}, 5)) << run.command[0];
    }
    close(stop[0]);
    close(stop[1]);
}

} // namespace
