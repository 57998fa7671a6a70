// The library's reliability with real writer processes (korvan_librarywriter): writers
// killed with SIGKILL at random moments of their saves, and eight writers saving into one
// library at once. KORVAN_STRESS_KILLS, KORVAN_STRESS_ROUNDS and KORVAN_STRESS_SEED change
// the number of kills, the number of rounds and the seed of the kill moments.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LibraryCheck.h"
#include "TestSupport.h"
#include "VhdlBase/CSLibrary.h"

namespace {

namespace fs = std::filesystem;
using korvantest::LibraryState;
using korvantest::ReadLibraryState;
using korvantest::StartedProgram;

constexpr int kUnits = 4;                // packages in a writer's chain
constexpr int kPauseMicroseconds = 2000; // at most, at each step of a save

// The windows of a save in which a writer can be killed: the step reached last.
const char *const kWindows[] = {
    "before the first save", "locked",
    "archive created",       "archive staged",
    "list staged",           "catalogue written",
    "catalogue committed",   "list installed",
    "archive installed",     "unlocked",
};
static_assert(std::size(kWindows) == static_cast<size_t>(CSSaveStep::kUnlocked) + 1,
              "one window after each step");

std::vector<std::string> WriterCommand(const std::string &prefix, int round)
{
    return {KORVAN_LIBRARYWRITER, prefix, std::to_string(round), std::to_string(kUnits)};
}

// The units that the writer's output reports saved.
std::vector<std::string> SavedUnits(const std::string &output)
{
    std::vector<std::string> units;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("saved ", 0) == 0)
            units.push_back(line.substr(6));
    }
    return units;
}

TEST(LibraryStressTest, WritersKilledAtRandomMomentsLeaveEveryUnitOldOrNew)
{
    const int kills = korvantest::StressSetting("KORVAN_STRESS_KILLS", 120);
    const unsigned seed = static_cast<unsigned>(korvantest::StressSetting(
        "KORVAN_STRESS_SEED", static_cast<int>(std::random_device()() & 0x7fffffff)));
    std::mt19937 random(seed);
    korvantest::TempDir dir;
    const std::string stepFile = dir.File("step");
    // Runs a writer and kills it killAfterMs after it is ready (not when negative); window:
    // where it was then; savingMs: how long it took from ready to its end.
    auto runWriter = [&](int round, double killAfterMs, int &window, double &savingMs) {
        korvantest::WriteFile(stepFile, std::string(1, '\0'));
        std::vector<std::string> command = WriterCommand("p", round);
        command.insert(command.end(), {stepFile, std::to_string(kPauseMicroseconds)});
        StartedProgram writer(command, dir.Path());
        EXPECT_TRUE(writer.WaitForLine("ready", 30000)) << writer.Output();
        auto ready = std::chrono::steady_clock::now();
        if (killAfterMs >= 0 && !writer.WaitForEnd(killAfterMs))
            writer.Kill();
        int status = writer.Wait(30);
        savingMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - ready)
                .count();
        window = static_cast<unsigned char>(korvantest::ReadFile(stepFile)[0]);
        return status;
    };

    // Rounds 1 to 3 run whole: they give the library its first units and the time the saves
    // take, which the runs that complete later keep up to date.
    int window = 0;
    korvantest::RunLengths runs;
    for (int round = 1; round <= 3; ++round) {
        double savingMs = 0;
        ASSERT_EQ(runWriter(round, -1, window, savingMs), 0);
        runs.Add(savingMs);
    }
    const double firstRunMs = runs.Middle();
    LibraryState before = ReadLibraryState(dir.Path(), "work", false);
    ASSERT_EQ(before.rounds.size(), static_cast<size_t>(kUnits)) << before.failure;

    // Up to a little past the end of a run, so that the last window, to the end of the run,
    // is hit too.
    auto moment = [&] {
        return std::uniform_real_distribution<double>(0, 1.2 * runs.Middle())(random);
    };
    int windows[std::size(kWindows)] = {};
    int killed = 0, completed = 0, outOfDate = 0;
    for (int round = 4; killed < kills && round < 3 * kills; ++round) {
        double savingMs = 0;
        const int status = runWriter(round, moment(), window, savingMs);
        if (status == -SIGKILL) {
            ++killed;
            ASSERT_LT(window, static_cast<int>(std::size(kWindows)));
            ++windows[window];
        } else {
            ASSERT_EQ(status, 0) << "round " << round;
            ++completed;
            runs.Add(savingMs);
        }
        LibraryState after = ReadLibraryState(dir.Path(), "work", false);
        int newUnits = 0;
        ASSERT_EQ(korvantest::OldOrNewProblems(before, after, round) +
                      korvantest::ChainProblems(after, "p", kUnits, round, newUnits),
                  "")
            << "round " << round << " killed in window " << kWindows[window] << ", seed " << seed;
        LibraryState timed = ReadLibraryState(dir.Path(), "work", true);
        ASSERT_EQ(korvantest::CorruptionProblems(timed), "") << "round " << round;
        outOfDate += timed.refused.empty() ? 0 : 1;
        before = after;
    }

    std::ostringstream figures;
    figures << killed << " writers killed, " << completed << " completed (saves of "
            << static_cast<int>(firstRunMs) << " ms at first, " << static_cast<int>(runs.Middle())
            << " ms at last), " << outOfDate
            << " states with units out of date (seed " << seed << "); kills by window:";
    for (size_t w = 0; w < std::size(kWindows); ++w)
        figures << " " << kWindows[w] << " " << windows[w] << ";";
    std::cout << figures.str() << std::endl;
    RecordProperty("figures", figures.str());
    EXPECT_GE(killed, kills);
    for (size_t w = 0; w < std::size(kWindows); ++w)
        EXPECT_GT(windows[w], 0) << "no writer was killed in the window " << kWindows[w];

    // A last round that completes settles whatever the killed ones left.
    double lastMs = 0;
    ASSERT_EQ(runWriter(3 * kills, -1, window, lastMs), 0);
    EXPECT_EQ(korvantest::Leftovers(dir.File("work.kvl")), "");
}

TEST(LibraryStressTest, EightWritersAtOnceLoseNoUnitReportedSaved)
{
    constexpr int kWriters = 8;
    const int rounds = korvantest::StressSetting("KORVAN_STRESS_ROUNDS", 50);
    korvantest::TempDir dir;
    std::map<std::string, int> lastSaved;
    int saves = 0, failedRuns = 0;
    for (int round = 1; round <= rounds; ++round) {
        std::vector<std::unique_ptr<StartedProgram>> writers;
        for (int w = 0; w < kWriters; ++w)
            writers.push_back(std::make_unique<StartedProgram>(
                WriterCommand("w" + std::to_string(w) + "p", round), dir.Path()));
        for (const std::unique_ptr<StartedProgram> &writer : writers) {
            int status = writer->Wait(60);
            // A writer that waited too long for the lock ends with CSLIB0009, status 1.
            ASSERT_TRUE(status == 0 || status == 1) << status << ": " << writer->Output();
            failedRuns += status == 0 ? 0 : 1;
            for (const std::string &unit : SavedUnits(writer->Output())) {
                lastSaved[unit] = round;
                ++saves;
            }
        }
    }
    LibraryState state = ReadLibraryState(dir.Path(), "work", false);
    EXPECT_EQ(state.failure, "");
    EXPECT_TRUE(state.refused.empty());
    EXPECT_EQ(korvantest::LostUnits(state, lastSaved), "");
    EXPECT_EQ(korvantest::CorruptionProblems(ReadLibraryState(dir.Path(), "work", true)), "");
    EXPECT_EQ(korvantest::Leftovers(dir.File("work.kvl")), "");
    std::ostringstream figures;
    figures << kWriters << " writers x " << rounds << " rounds: " << saves << " of "
            << kWriters * rounds * kUnits << " saves reported, " << failedRuns
            << " runs ended by the lock's wait, " << lastSaved.size() << " units all read back";
    std::cout << figures.str() << std::endl;
    RecordProperty("figures", figures.str());
}

} // namespace
