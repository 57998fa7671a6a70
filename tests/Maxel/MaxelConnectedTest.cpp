// maxel in connected mode, driven through its pipes as the IDE drives it: a whole session,
// which command is accepted in which state, the pipes command, the ways a session ends,
// pause and continue against a running simulation, and random command lines. Every read
// has a deadline, so that a hang fails the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "MaxelPeer.h"
#include "MaxelTestKit.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using maxeltest::Describe;
using maxeltest::MaxelPeer;
using maxeltest::TagOf;

const std::string kFixtures = KORVAN_FIXTURES "/Maxel/connected/";

// The fixtures analysed once into a library that every test of the suite reads.
class MaxelConnected : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<korvantest::TempDir>();
        s_analysed = maxeltest::AnalysedIn(
            s_dir->Path(), {kFixtures + "session.vhd", kFixtures + "ticker.vhd",
                            kFixtures + "idle.vhd", kFixtures + "elabfail.vhd"});
    }
    static void TearDownTestSuite() { s_dir.reset(); }
    void SetUp() override { ASSERT_TRUE(s_analysed); }

    static const std::string &Dir() { return s_dir->Path(); }

    // Elaborates the design and waits for its "S".
    static void Elaborate(MaxelPeer &maxel)
    {
        EXPECT_EQ(Describe(maxel.Command({"elab"})), "e\n");
        maxel.WaveUntil(CSPipeRecordId::kStopped);
    }

    static std::unique_ptr<korvantest::TempDir> s_dir;
    static ::testing::AssertionResult s_analysed;
};

std::unique_ptr<korvantest::TempDir> MaxelConnected::s_dir;
::testing::AssertionResult MaxelConnected::s_analysed = ::testing::AssertionFailure();

// The records without the time marks, text and binary, which the progress display adds
// when a run lasts.
std::vector<CSPipeRecord> WithoutTimeMarks(const std::vector<CSPipeRecord> &records)
{
    std::vector<CSPipeRecord> kept;
    for (const CSPipeRecord &record : records) {
        const bool mark = record.binary ? record.binary->tag == kCSPipeTimeStep
                                        : record.spec->id == CSPipeRecordId::kTimeNoted ||
                                              record.spec->id == CSPipeRecordId::kTimeSilent;
        if (!mark)
            kept.push_back(record);
    }
    return kept;
}

// The time of the last "T" mark of the records, in femtoseconds; -1 without one.
int64_t LastNotedTime(const std::vector<CSPipeRecord> &records)
{
    int64_t time = -1;
    for (const CSPipeRecord &record : records) {
        if (record.spec && record.spec->id == CSPipeRecordId::kTimeNoted)
            time = record.Long(0);
    }
    return time;
}

size_t Count(const std::string &text, const std::string &part)
{
    size_t count = 0;
    for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size())
        ++count;
    return count;
}

bool ProcessGone(pid_t pid)
{
    return kill(pid, 0) != 0 && errno == ESRCH;
}

// A region handle of a stack level: registered (not 0), an instance's tag, below 2^31.
void ExpectRegionHandle(const CSPipeRecord &level)
{
    const uint32_t handle = level.Handle(2);
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(handle & CSPipeHandle::kTagMask, CSPipeHandle::kInstanceRegion);
    EXPECT_LT(handle, CSPipeHandle::kRegionLimit);
}

TEST_F(MaxelConnected, ASessionFromPipesToQuit)
{
    MaxelPeer maxel(Dir(), {"session"});
    Elaborate(maxel);

    const std::vector<CSPipeRecord> sources = maxel.Command({"sources"});
    ASSERT_EQ(sources.size(), 2u) << Describe(sources);
    EXPECT_EQ(sources[0].spec->id, CSPipeRecordId::kSource);
    EXPECT_EQ(fs::path(sources[0].fields[1]).filename(), "session.vhd");

    // Two runs of 10 ns stop at 10 ns, then a bare run 100 ns further.
    EXPECT_EQ(Describe(maxel.Command({"run", "10", "ns"})), "e\n");
    std::vector<CSPipeRecord> wave = maxel.WaveUntil(CSPipeRecordId::kStopped);
    EXPECT_EQ(Describe(WithoutTimeMarks(wave)), "R\nS\n");
    EXPECT_EQ(LastNotedTime(wave), 10000000);
    EXPECT_EQ(Describe(maxel.Command({"run"})), "e\n");
    wave = maxel.WaveUntil(CSPipeRecordId::kStopped);
    EXPECT_EQ(Describe(WithoutTimeMarks(wave)), "R\nS\n");
    EXPECT_EQ(LastNotedTime(wave), 110000000);

    // The check fails at 250 ns: the run pauses with a stack report of two levels.
    EXPECT_EQ(Describe(maxel.Command({"run", "-all"})), "e\n");
    wave = maxel.WaveUntil(CSPipeRecordId::kStackEnd);
    EXPECT_EQ(LastNotedTime(wave), 250000000);
    std::vector<CSPipeRecord> stack = WithoutTimeMarks(wave);
    ASSERT_EQ(stack.size(), 5u) << Describe(stack);
    EXPECT_EQ(stack[0].spec->id, CSPipeRecordId::kRunning);
    EXPECT_EQ(Describe({stack[1]}), "B 0\n");
    EXPECT_EQ(stack[2].fields.size(), 5u); // with file and line
    EXPECT_EQ(stack[2].Int(4), 13);        // in the procedure
    EXPECT_EQ(stack[3].Int(4), 37);        // its call
    ExpectRegionHandle(stack[2]);
    ExpectRegionHandle(stack[3]);
    EXPECT_EQ(Describe({stack[4]}), "B 2 count reached 25\n"); // the line feed a blank
    EXPECT_TRUE(maxel.WaitForOutput("Note: Pausing simulation due to an assertion or report "
                                    "statement\n"));
    const std::string tbNote =
        "Note: You can use the command 'tb' to print the traceback (stacktrace)";
    EXPECT_TRUE(maxel.WaitForOutput(tbNote));

    EXPECT_EQ(Describe(maxel.Command({"tb"})), "e\n");
    EXPECT_TRUE(maxel.WaitForOutput("==> " + maxeltest::ShownSourceName(kFixtures + "session.vhd", Dir()) +
                                    ": (line 37)"));

    // Continued, it pauses again at 300 ns; the levels keep their handles, and the note
    // is not repeated.
    EXPECT_EQ(Describe(maxel.Command({"run"})), "e\n");
    wave = maxel.WaveUntil(CSPipeRecordId::kStackEnd);
    EXPECT_EQ(LastNotedTime(wave), 300000000);
    const std::vector<CSPipeRecord> again = WithoutTimeMarks(wave);
    ASSERT_EQ(again.size(), 5u) << Describe(again);
    EXPECT_EQ(again[2].Handle(2), stack[2].Handle(2));
    EXPECT_EQ(again[3].Handle(2), stack[3].Handle(2));
    EXPECT_EQ(Describe({again[4]}), "B 2 count reached 30\n");
    EXPECT_TRUE(maxel.WaitForOutput("Note: Continuing previous run command\n"));

    // To the end of events: "D"; the next run is refused and answered with "S".
    EXPECT_EQ(Describe(maxel.Command({"run", "-all"})), "e\n");
    wave = maxel.WaveUntil(CSPipeRecordId::kDone);
    EXPECT_EQ(LastNotedTime(wave), 400000000);
    EXPECT_EQ(Describe(maxel.Command({"run"})), "e\n");
    EXPECT_EQ(Describe(WithoutTimeMarks(maxel.WaveUntil(CSPipeRecordId::kStopped))), "S\n");
    EXPECT_TRUE(maxel.WaitForOutput(
        "Error: Maxel: Last simulation session already ended. Cannot continue\n"));

    EXPECT_EQ(maxel.End(), 0);
    EXPECT_TRUE(maxel.CommandPipeEnded());
    EXPECT_TRUE(maxel.WavePipeEnded());
    EXPECT_TRUE(ProcessGone(maxel.Pid()));
    EXPECT_EQ(Count(maxel.Output(), tbNote), 1u);
    EXPECT_TRUE(maxel.RecordErrors().empty()) << maxel.RecordErrors()[0];
}

// A bare run goes 100 times the larger of the resolution unit and the nanosecond.
TEST_F(MaxelConnected, ABareRunGoesOneHundredUnitsOfAtLeastANanosecond)
{
    const struct {
        std::vector<std::string> args;
        int64_t femtoseconds;
    } cases[] = {{{"idle"}, 100000000}, {{"-r", "1us", "idle"}, 100000000000}};
    for (const auto &c : cases) {
        MaxelPeer maxel(Dir(), c.args);
        Elaborate(maxel);
        EXPECT_EQ(Describe(maxel.Command({"run"})), "e\n");
        EXPECT_EQ(LastNotedTime(maxel.WaveUntil(CSPipeRecordId::kStopped)), c.femtoseconds)
            << c.args[0];
        EXPECT_EQ(maxel.End(), 0);
    }
}

// One line of the gating table: the command, what it prints, whether "e" follows and the
// status letter it sends.
struct Gate {
    std::vector<std::string> command;
    std::string output; // a part of what it prints; empty: nothing to look for
    bool reply;
    char letter; // 0: none
};

// The ticker runs until it is paused: each state in turn (before elaboration, elaborated,
// running, paused, elaborated again after an abort is refused) with its commands.
TEST_F(MaxelConnected, EachStateAcceptsItsCommands)
{
    MaxelPeer maxel(Dir(), {"ticker"});
    const auto check = [&](const std::vector<Gate> &gates, const char *state) {
        for (const Gate &gate : gates) {
            const std::string what = std::string(state) + ": " + gate.command[0] +
                                     (gate.command.size() > 1 ? " " + gate.command[1] : "");
            maxel.Send(gate.command);
            if (gate.reply) {
                const std::vector<CSPipeRecord> reply = maxel.Reply();
                EXPECT_TRUE(!reply.empty() && TagOf(reply.back()) == "e") << what;
            } else {
                EXPECT_TRUE(maxel.NoReplyWithin(300)) << what;
            }
            if (!gate.output.empty()) {
                EXPECT_TRUE(maxel.WaitForOutput(gate.output)) << what << "\n" << maxel.Output();
            }
            if (gate.letter) {
                const CSPipeRecordId id =
                    gate.letter == 'S' ? CSPipeRecordId::kStopped : CSPipeRecordId::kRunning;
                EXPECT_EQ(maxel.WaveUntil(id).empty(), false) << what;
            }
        }
    };
    check({{{"wave"}, "Error: CSCMD0004: <pipe>: (line 2): Not expecting command 'wave' before "
                      "elaboration",
            false, 0},
           {{"sources"}, "CSCMD0004: <pipe>: (line 3): Not expecting command 'sources'", false, 0},
           {{"pipes", "5"}, "Error: CSCMD0001: <pipe>: (line 4): Wrong number of arguments (2), "
                            "Usage: pipes cmd-fd wave-fd",
            true, 0}},
          "before elab");
    Elaborate(maxel);
    check({{{"pause"}, "CSCMD0000: <pipe>: (line 6): Unknown command 'pause'", true, 0},
           {{"elab"}, "Error: Maxel: Unexpected elab command. Elaboration already started", true,
            0},
           {{"tb"}, "Note: No traceback to print as the simulator is not paused/stopped", true, 0},
           {{"run", "-step"}, "Error: Cannot use run -step unless the simulation is at breakpoint "
                              "or stopped at an assertion",
            true, 'S'},
           {{"run", "0"}, "", true, 'S'},
           {{"run", "1", "ns", "x"}, "CSCMD0001: <pipe>: (line 11): Wrong number of arguments (4), "
                                     "Usage: run [-all | time]",
            true, 'S'},
           {{"run", "-all"}, "", true, 'R'}},
          "elaborated");
    check({{{"sources"}, "CSCMD0003: <pipe>: (line 13): Command 'sources' not allowed while "
                         "simulation is running. Please stop the simulator first",
            true, 0},
           {{"run"}, "Command 'run' not allowed while simulation is running", true, 0},
           {{"bogus"}, "Command 'bogus' not allowed while simulation is running", true, 0},
           {{"region", "get_children", "0"}, "Command 'region' not allowed while simulation is "
                                             "running", true, 0},
           {{"pause"}, "Simulator paused at ", true, 'S'}},
          "running");
    check({{{"tb"}, "==> " + maxeltest::ShownSourceName(kFixtures + "ticker.vhd", Dir()) + ": (line ", true, 0},
           {{"tb", "-maxstack", "x"}, "CSCMD0005: <pipe>: (line 19): Malformed command. Usage: "
                                      "tb [-maxstack number]",
            true, 0},
           {{"tb", "x"}, "CSCMD0001: <pipe>: (line 20): Wrong number of arguments (2)", true, 0},
           {{"pause"}, "", true, 0},         // paused already: nothing
           {{"run", "0"}, "", true, 'S'},    // refused: it stays paused
           {{"sources"}, "", true, 0},
           {{"run", "-continue"}, "", true, 'R'}},
          "paused");
    check({{{"pause"}, "Simulator paused at ", true, 'S'},
           {{"run", "-step"}, "", true, 'R'}},
          "paused again");
    // A step pauses at the next statement, with its stack report.
    maxel.WaveUntil(CSPipeRecordId::kStackEnd);
    check({{{"run", "-stepover"}, "", true, 'R'}}, "stepped");
    maxel.WaveUntil(CSPipeRecordId::kStackEnd);
    EXPECT_EQ(maxel.End(), 0);
    EXPECT_TRUE(maxel.RecordErrors().empty()) << maxel.RecordErrors()[0];
}

// The descriptors that "pipes" refuses, each with CSCMD0002 and nothing attached; records of
// the commands before a good "pipes" (elab, .sep, the refused ones) are dropped without
// ending anything, and a good "pipes" then works with descriptors closed on exec.
TEST_F(MaxelConnected, PipesTakesOnlyWritableFifosAboveTheStandardStreams)
{
    korvantest::TempDir scratch;
    const int regular = open(scratch.File("plain.txt").c_str(), O_WRONLY | O_CREAT, 0600);
    int readEnd[2];
    ASSERT_EQ(pipe2(readEnd, O_CLOEXEC), 0);
    MaxelPeer maxel(Dir(), {"idle"}, false,
                    {{regular, 5}, {readEnd[0], 6}, {-1, 7}});
    close(readEnd[1]);
    const std::vector<std::vector<std::string>> refused = {
        {"1", "2"}, {"3", "7"}, {"5", "4"}, {"3", "6"}, {"3x", "4"},
        {"3", "3"}, {"-3", "4"}, {"+3", "4"}, {"4294967299", "4"}, {"", "4"}};
    // Their records go nowhere, and end nothing.
    maxel.Send({"elab"});
    EXPECT_TRUE(maxel.WaitForOutput("Design Load/Elaboration Elapsed Time:")) << maxel.Output();
    maxel.Send({"\x01.sep"});
    int line = 2;
    for (const std::vector<std::string> &fds : refused) {
        maxel.SendRaw("pipes " + fds[0] + " " + fds[1] + "\n");
        ++line;
        const std::string message = "Error: CSCMD0002: <pipe>: (line " + std::to_string(line) +
                                    "): Could not convert to C file handles (" + fds[0] + ", " +
                                    fds[1] + ")";
        if (fds[0].empty()) { // two words: the count is wrong
            EXPECT_TRUE(maxel.WaitForOutput("Wrong number of arguments (2)")) << maxel.Output();
        } else {
            EXPECT_TRUE(maxel.WaitForOutput(message)) << message << "\n" << maxel.Output();
        }
    }
    EXPECT_TRUE(maxel.NoReplyWithin(200));
    maxel.SendRaw("pipes 3 4\n");
    EXPECT_EQ(Describe(maxel.Reply()), "e\n");
    for (int fd : {3, 4}) {
        const std::string info = korvantest::ReadFile("/proc/" + std::to_string(maxel.Pid()) +
                                                      "/fdinfo/" + std::to_string(fd));
        const size_t flags = info.find("flags:");
        ASSERT_NE(flags, std::string::npos) << info;
        const long value = std::strtol(info.c_str() + flags + 6, nullptr, 8);
        EXPECT_NE(value & O_CLOEXEC, 0) << fd;
    }
    // Attached again to the same pipes, both still work.
    maxel.SendRaw("pipes 3 4\n");
    EXPECT_EQ(Describe(maxel.Reply()), "e\n");
    maxel.SendRaw("run 5 ns\n");
    EXPECT_EQ(Describe(maxel.Reply()), "e\n");
    // The "S" of the elaboration went nowhere: the run's letters come first.
    const std::vector<CSPipeRecord> wave = maxel.WaveUntil(CSPipeRecordId::kStopped);
    EXPECT_EQ(Describe(WithoutTimeMarks(wave)), "R\nS\n");
    EXPECT_EQ(LastNotedTime(wave), 5000000);
    EXPECT_EQ(maxel.End(), 0);
}

// The options are read as in batch (-s silences the banner; -r and -t print their lines),
// then quit before elaboration ends the process with status 1.
TEST_F(MaxelConnected, QuitBeforeElaborationEndsWithStatusOne)
{
    const struct {
        std::vector<std::string> args;
        std::string output;
    } cases[] = {
        {{"-s", "idle"}, "Note: Maxel Exiting\n"},
        {{"-S", "-r", "10ns", "-t", "100", "-p", "idle"},
         "Simulation Resolution: 10 ns\nMaximum Simulation Time: 100 ns\nNote: Maxel Exiting\n"},
        {{"-s", "-t", "ms", "idle"}, "Maximum Simulation Time: 1 ms\nNote: Maxel Exiting\n"},
    };
    for (const auto &c : cases) {
        MaxelPeer maxel(Dir(), c.args);
        maxel.Send({"quit"});
        EXPECT_EQ(maxel.WaitForExit(), 1);
        EXPECT_EQ(maxel.Output(), c.output);
        EXPECT_TRUE(maxel.CommandPipeEnded());
        EXPECT_TRUE(maxel.WavePipeEnded());
    }
}

// Quit during a run ends the session at once, without "e", and merges the coverage
// database even with -s.
TEST_F(MaxelConnected, QuitInARunMergesCoverageWithoutAReply)
{
    korvantest::TempDir scratch;
    const std::string database = scratch.File("run.cov");
    MaxelPeer maxel(Dir(), {"-s", "-coverage", database, "ticker"});
    Elaborate(maxel);
    EXPECT_EQ(Describe(maxel.Command({"run", "-all"})), "e\n");
    maxel.WaveUntil(CSPipeRecordId::kRunning);
    maxel.Send({"quit"});
    EXPECT_TRUE(maxel.NoReplyWithin(300));
    EXPECT_EQ(maxel.WaitForExit(), 0) << maxel.Output();
    EXPECT_TRUE(fs::exists(database));
    EXPECT_EQ(maxel.Output().find("Note: Maxel Exiting"), std::string::npos); // silent
    EXPECT_EQ(maxel.Output().find("Fatal"), std::string::npos) << maxel.Output();
}

// A failed elaboration ends the process: "D", both pipes closed, status 1, and what the
// design wrote to its -stdout file is there.
TEST_F(MaxelConnected, AFailedElaborationEndsWithDoneAndKeepsTheTextioFile)
{
    korvantest::TempDir scratch;
    const std::string output = scratch.File("out.txt");
    MaxelPeer maxel(Dir(), {"-stdout", output, "elabfail"});
    EXPECT_EQ(Describe(maxel.Command({"elab"})), "e\n");
    EXPECT_EQ(Describe(WithoutTimeMarks(maxel.WaveUntil(CSPipeRecordId::kDone))), "D\n");
    EXPECT_EQ(maxel.WaitForExit(), 1);
    EXPECT_TRUE(maxel.CommandPipeEnded());
    EXPECT_TRUE(maxel.WavePipeEnded());
    EXPECT_EQ(korvantest::ReadFile(output), "written during elaboration\n");
    EXPECT_NE(maxel.Output().find("Error: maxel: Elaboration failed with exception: "),
              std::string::npos)
        << maxel.Output();
}

// The IDE closed its end of the command pipe: the next reply fails and the session ends
// normally.
TEST_F(MaxelConnected, AClosedCommandPipeEndsTheSessionCleanly)
{
    MaxelPeer maxel(Dir(), {"idle"});
    Elaborate(maxel);
    maxel.CloseCommandPipe();
    maxel.Send({"sources"});
    EXPECT_EQ(maxel.WaitForExit(), 0) << maxel.Output();
    EXPECT_EQ(maxel.Output().find("Fatal"), std::string::npos) << maxel.Output();
}

// A processor fault is reported, "D" goes on the wave pipe, and the status is 1.
TEST_F(MaxelConnected, AFaultIsReportedWithDoneAndStatusOne)
{
    MaxelPeer maxel(Dir(), {"idle"});
    Elaborate(maxel);
    EXPECT_EQ(maxel.Command({"sources"}).size(), 2u);
    ASSERT_EQ(kill(maxel.Pid(), SIGSEGV), 0);
    EXPECT_EQ(Describe(maxel.WaveUntil(CSPipeRecordId::kDone)), "D\n");
    EXPECT_EQ(maxel.WaitForExit(), 1);
    EXPECT_NE(maxel.Output().find("Fatal Error: Simulator terminated abnormally. Unknown "
                                  "reason.\nPlease report this problem to "),
              std::string::npos)
        << maxel.Output();
}

// Without statement markers the run never pauses: pause gives up after its wait, and quit
// still ends the process in time, without being killed.
TEST_F(MaxelConnected, ARunThatCannotPauseStillQuits)
{
    MaxelPeer maxel(Dir(), {"-.o", "ticker"});
    Elaborate(maxel);
    EXPECT_EQ(Describe(maxel.Command({"run", "-all"})), "e\n");
    maxel.WaveUntil(CSPipeRecordId::kRunning);
    EXPECT_EQ(Describe(maxel.Command({"pause"}, 30000)), "e\n");
    EXPECT_NE(maxel.Output().find("Error: Unable to stop simulator\n"), std::string::npos)
        << maxel.Output();
    EXPECT_TRUE(WithoutTimeMarks(maxel.TakeWave()).empty());
    EXPECT_EQ(maxel.End(), 0) << maxel.Output();
    EXPECT_NE(maxel.Output().find("Note: Maxel Exiting"), std::string::npos);
}

// The command thread pauses and continues the run thread a hundred times; two runs sent
// at once start one run.
TEST_F(MaxelConnected, PauseAndContinueAHundredTimesInOneRun)
{
    MaxelPeer maxel(Dir(), {"ticker"});
    Elaborate(maxel);
    maxel.SendRaw("run\x01" "1\x01sec\nrun\x01" "1\x01sec\n");
    EXPECT_EQ(Describe(maxel.Reply()), "e\n");
    EXPECT_EQ(Describe(maxel.Reply()), "e\n");
    EXPECT_TRUE(maxel.WaitForOutput("CSCMD0003: <pipe>: (line 4): Command 'run' not allowed"));
    maxel.WaveUntil(CSPipeRecordId::kRunning);
    int64_t last = -1;
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(Describe(maxel.Command({"pause"})), "e\n");
        const std::vector<CSPipeRecord> paused = maxel.WaveUntil(CSPipeRecordId::kStopped);
        ASSERT_FALSE(paused.empty()) << "cycle " << i;
        // A pause at the time of the last mark adds none.
        if (const int64_t time = LastNotedTime(paused); time >= 0) {
            EXPECT_GE(time, last) << "cycle " << i;
            last = time;
        }
        EXPECT_EQ(Describe(maxel.Command({"run"})), "e\n");
        ASSERT_FALSE(maxel.WaveUntil(CSPipeRecordId::kRunning).empty()) << "cycle " << i;
    }
    EXPECT_EQ(Count(maxel.Output(), "Simulator paused at "), 100u);
    EXPECT_EQ(maxel.End(), 0);
    EXPECT_TRUE(maxel.RecordErrors().empty()) << maxel.RecordErrors()[0];
}

// Random and cut lines under a fixed seed in each state: every line gets exactly the
// message and the "e" that the gating gives for its first word, and the simulator keeps
// answering.
TEST_F(MaxelConnected, RandomLinesInEachState)
{
    std::mt19937 random(5150);
    const std::vector<std::string> words = {"sources", "tb", "bogus", "region", "update",
                                            "wave", "elab", "pipes", "-all", "12", "\\"};
    // A line of random words and bytes (never 0x03, which ends the session, nor a line
    // feed), cut at a random place; its first field decides the gating.
    const auto makeLine = [&](std::string &first) {
        std::string line;
        const int count = static_cast<int>(random() % 5);
        for (int i = 0; i < count; ++i) {
            if (random() % 3 == 0) {
                for (int n = static_cast<int>(random() % 6); n > 0; --n) {
                    char c = static_cast<char>(random());
                    line += c == '\x03' || c == '\n' ? 'x' : c;
                }
            } else {
                line += words[random() % words.size()];
            }
            line += random() % 4 ? "\x01" : "\x01\x01";
        }
        line.resize(random() % (line.size() + 1));
        // The first field as the reader splits it: NUL ends the text; a backslash keeps the
        // byte after it (a NUL so kept still splits).
        std::string text;
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\0')
                break;
            text += line[i];
            if (line[i] == '\\' && i + 1 < line.size())
                text += line[++i];
        }
        const size_t start = text.find_first_not_of(std::string("\x01\r\0", 3));
        first = start == std::string::npos
                    ? ""
                    : text.substr(start, text.find_first_of(std::string("\x01\r\0", 3), start) -
                                             start);
        return line + "\n";
    };
    struct State {
        const char *name;
        const char *message; // what a refused command prints
        bool reply;          // whether a refused command is answered with "e"
        bool runsKnown;      // whether the known commands (sources, tb, region...) run
    };
    MaxelPeer maxel(Dir(), {"-s", "ticker"});
    const auto feed = [&](const State &state) {
        int replies = 0;
        size_t messages = Count(maxel.Output(), state.message);
        std::string batch;
        for (int i = 0; i < 60; ++i) {
            std::string first;
            const std::string line = makeLine(first);
            // Commands that change the state are left to the test.
            if (first == "elab" || first == "pipes" || first == "run" || first == "quit" ||
                first == "pause" || first == ".sep")
                continue;
            batch += line;
            if (first.empty())
                continue;
            const bool known = first == "sources" || first == "tb" || first == "region" ||
                               first == "update" || first == "waveobj" || first == "wave";
            const bool refused = !state.runsKnown || !known;
            replies += refused ? state.reply : 1;
            messages += refused ? 1 : 0;
        }
        // Lines are handled in order: once the reply to "pipes" is read, all were.
        batch += "pipes\x01" "3\x01" "4\n";
        replies += 1;
        messages += std::string(state.name) == "running" ? 1 : 0;
        maxel.SendRaw(batch);
        for (int i = 0; i < replies; ++i) {
            const std::vector<CSPipeRecord> reply = maxel.Reply();
            ASSERT_FALSE(reply.empty()) << state.name << " reply " << i;
            for (size_t r = 0; r + 1 < reply.size(); ++r)
                EXPECT_EQ(reply[r].spec->id, CSPipeRecordId::kSource) << state.name;
        }
        EXPECT_TRUE(maxel.NoReplyWithin(100)) << state.name;
        EXPECT_TRUE(maxel.WaitForOutputCount(state.message, messages))
            << state.name << ": " << Count(maxel.Output(), state.message) << " messages, not "
            << messages;
    };
    feed({"before elab", "CSCMD0004", false, false});
    Elaborate(maxel);
    feed({"elaborated", "CSCMD0000", true, true});
    EXPECT_EQ(Describe(maxel.Command({"run", "-all"})), "e\n");
    maxel.WaveUntil(CSPipeRecordId::kRunning);
    feed({"running", "CSCMD0003", true, false});
    EXPECT_EQ(Describe(maxel.Command({"pause"})), "e\n");
    maxel.WaveUntil(CSPipeRecordId::kStopped);
    feed({"paused", "CSCMD0000", true, true});
    EXPECT_EQ(maxel.End(), 0);
    EXPECT_TRUE(maxel.RecordErrors().empty()) << maxel.RecordErrors()[0];
}

} // namespace
