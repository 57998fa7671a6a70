// The library's reliability under the real analyser: zorak runs killed with SIGKILL at random
// moments of their saves, and eight zorak runs saving into one library at once.
// KORVAN_STRESS_KILLS, KORVAN_STRESS_ROUNDS and KORVAN_STRESS_SEED change the number of kills,
// the number of rounds and the seed of the kill moments.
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
#include <vector>

#include "LibraryCheck.h"
#include "TestSupport.h"
#include "ZorakProgramPath.h"

namespace {

namespace fs = std::filesystem;
using korvantest::LibraryState;
using korvantest::ReadLibraryState;
using korvantest::StartedProgram;

constexpr int kUnits = 4; // packages in a run's chain

std::string UnitName(const std::string &prefix, int index)
{
    return prefix + std::to_string(index);
}

// Writes round_<round>/<prefix>.vhd, the source of the round's versions of the chain:
// packages <prefix>0 to <prefix>3, each but the first using the one before. Returns its path
// relative to the directory.
std::string WriteChain(const korvantest::TempDir &dir, const std::string &prefix, int round)
{
    const std::string folder = "round_" + std::to_string(round);
    fs::create_directories(dir.File(folder));
    std::string text;
    for (int i = 0; i < kUnits; ++i) {
        if (i > 0)
            text += "use work." + UnitName(prefix, i - 1) + ".all;\n";
        text += "package " + UnitName(prefix, i) + " is\nend;\n";
    }
    const std::string path = folder + "/" + prefix + ".vhd";
    EXPECT_TRUE(korvantest::WriteFile(dir.File(path), text));
    return path;
}

std::vector<std::string> ZorakCommand(const std::string &source, bool silent)
{
    std::vector<std::string> command{zorakkit::ZorakProgramPath()};
    if (silent)
        command.push_back("-s");
    command.push_back(source);
    return command;
}

// The units of the chain that a run reports saved: all when it ended well, else each unit
// whose next unit began before the first error (a failed save is reported at once).
std::vector<std::string> SavedUnits(const std::string &prefix, const std::string &output,
                                    int status)
{
    std::vector<std::string> units;
    const std::string::size_type firstError = output.find("Error:");
    for (int i = 0; i < kUnits; ++i) {
        const bool saved =
            status == 0 ||
            (i + 1 < kUnits &&
             output.find("Parsing Package:" + UnitName(prefix, i + 1) + " ") < firstError);
        if (saved)
            units.push_back(UnitName(prefix, i));
    }
    return units;
}

TEST(ZorakReliability, RunsKilledAtRandomMomentsLeaveEveryUnitOldOrNew)
{
    const int kills = korvantest::StressSetting("KORVAN_STRESS_KILLS", 100);
    const unsigned seed = static_cast<unsigned>(korvantest::StressSetting(
        "KORVAN_STRESS_SEED", static_cast<int>(std::random_device()() & 0x7fffffff)));
    std::mt19937 random(seed);
    korvantest::TempDir dir;
    // Runs zorak over the round's chain and kills it killAfterMs after its start (not when
    // negative); runMs: how long it ran.
    auto runZorak = [&](int round, double killAfterMs, double &runMs) {
        StartedProgram zorak(ZorakCommand(WriteChain(dir, "p", round), true), dir.Path());
        const auto start = std::chrono::steady_clock::now();
        if (killAfterMs >= 0 && !zorak.WaitForEnd(killAfterMs))
            zorak.Kill();
        const int status = zorak.Wait(30);
        runMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
        EXPECT_TRUE(status == 0 || status == -SIGKILL) << status << ": " << zorak.Output();
        return status;
    };

    // Rounds 1 to 3 run whole: they give the library its first units and the time a run
    // takes, which the runs that complete later keep up to date.
    korvantest::RunLengths runs;
    for (int round = 1; round <= 3; ++round) {
        double ranMs = 0;
        ASSERT_EQ(runZorak(round, -1, ranMs), 0);
        runs.Add(ranMs);
    }
    const double firstRunMs = runs.Middle();
    LibraryState before = ReadLibraryState(dir.Path(), "work", false);
    ASSERT_EQ(before.rounds.size(), static_cast<size_t>(kUnits)) << before.failure;

    // Every other kill is at a moment of the whole run, up to a little past its end so that
    // the end of the last save is hit too. The chain's saves take a few milliseconds at the
    // end of a run that mostly starts up, so the kills between are aimed at the saves: between
    // the latest kill that found no unit new and the earliest that found all new (whichever
    // comes first, as runs jitter), a few milliseconds wider.
    double latestNoneNew = -1, earliestAllNew = -1;
    auto nextMoment = [&](int kill) {
        if (kill % 2 == 0 || latestNoneNew < 0 || earliestAllNew < 0)
            return std::uniform_real_distribution<double>(0, 1.2 * runs.Middle())(random);
        constexpr double kMarginMs = 3;
        const double from = std::min(latestNoneNew, earliestAllNew) - kMarginMs;
        const double to = std::max(latestNoneNew, earliestAllNew) + kMarginMs;
        return std::uniform_real_distribution<double>(std::max(from, 0.0), to)(random);
    };
    int killed = 0, completed = 0, outOfDate = 0;
    int byNewUnits[kUnits + 1] = {};
    for (int round = 4; killed < kills && round < 3 * kills; ++round) {
        double ranMs = 0;
        const double killAfterMs = nextMoment(killed);
        const int status = runZorak(round, killAfterMs, ranMs);
        LibraryState after = ReadLibraryState(dir.Path(), "work", false);
        int newUnits = 0;
        ASSERT_EQ(korvantest::OldOrNewProblems(before, after, round) +
                      korvantest::ChainProblems(after, "p", kUnits, round, newUnits),
                  "")
            << "round " << round << ", seed " << seed;
        if (status == -SIGKILL) {
            ++killed;
            ++byNewUnits[newUnits];
            if (newUnits == 0)
                latestNoneNew = std::max(latestNoneNew, killAfterMs);
            if (newUnits == kUnits && (earliestAllNew < 0 || killAfterMs < earliestAllNew))
                earliestAllNew = killAfterMs;
        } else {
            ++completed;
            runs.Add(ranMs);
            EXPECT_EQ(newUnits, kUnits) << "round " << round;
        }
        const LibraryState timed = ReadLibraryState(dir.Path(), "work", true);
        ASSERT_EQ(korvantest::CorruptionProblems(timed), "") << "round " << round;
        outOfDate += timed.refused.empty() ? 0 : 1;
        before = after;
    }

    std::ostringstream figures;
    figures << killed << " zorak runs killed, " << completed << " completed (runs of "
            << static_cast<int>(firstRunMs) << " ms at first, " << static_cast<int>(runs.Middle())
            << " ms at last), " << outOfDate
            << " states with units out of date (seed " << seed
            << "); kills by units of the chain new:";
    for (int n = 0; n <= kUnits; ++n)
        figures << " " << n << ": " << byNewUnits[n] << ";";
    std::cout << figures.str() << std::endl;
    RecordProperty("figures", figures.str());
    EXPECT_GE(killed, kills);
    // Kills landed before the first save and in the middle of the chain's saves.
    EXPECT_GT(byNewUnits[0], 0);
    EXPECT_GT(byNewUnits[1] + byNewUnits[2] + byNewUnits[3], 0);

    // A last round that completes settles whatever the killed ones left.
    double lastMs = 0;
    ASSERT_EQ(runZorak(3 * kills, -1, lastMs), 0);
    EXPECT_EQ(korvantest::Leftovers(dir.File("work.kvl")), "");
}

TEST(ZorakReliability, EightRunsAtOnceLoseNoUnitReportedSaved)
{
    constexpr int kRuns = 8;
    const int rounds = korvantest::StressSetting("KORVAN_STRESS_ROUNDS", 50);
    korvantest::TempDir dir;
    std::map<std::string, int> lastSaved;
    int saves = 0, failedRuns = 0;
    for (int round = 1; round <= rounds; ++round) {
        std::vector<std::unique_ptr<StartedProgram>> runs;
        for (int r = 0; r < kRuns; ++r) {
            const std::string prefix = "w" + std::to_string(r) + "p";
            runs.push_back(std::make_unique<StartedProgram>(
                ZorakCommand(WriteChain(dir, prefix, round), false), dir.Path()));
        }
        for (int r = 0; r < kRuns; ++r) {
            const int status = runs[r]->Wait(60);
            // A run that waited too long for the lock ends with CSLIB0009, status 1.
            ASSERT_TRUE(status == 0 || status == 1) << status << ": " << runs[r]->Output();
            failedRuns += status == 0 ? 0 : 1;
            const std::string prefix = "w" + std::to_string(r) + "p";
            for (const std::string &unit : SavedUnits(prefix, runs[r]->Output(), status)) {
                lastSaved[unit] = round;
                ++saves;
            }
        }
    }
    const LibraryState state = ReadLibraryState(dir.Path(), "work", false);
    EXPECT_EQ(state.failure, "");
    EXPECT_TRUE(state.refused.empty());
    EXPECT_EQ(korvantest::LostUnits(state, lastSaved), "");
    EXPECT_EQ(lastSaved.size(), static_cast<size_t>(kRuns * kUnits));
    EXPECT_EQ(korvantest::CorruptionProblems(ReadLibraryState(dir.Path(), "work", true)), "");
    EXPECT_EQ(korvantest::Leftovers(dir.File("work.kvl")), "");
    std::ostringstream figures;
    figures << kRuns << " zorak runs x " << rounds << " rounds: " << saves << " of "
            << kRuns * rounds * kUnits << " saves reported, " << failedRuns
            << " runs ended by the lock's wait, " << lastSaved.size() << " units all read back";
    std::cout << figures.str() << std::endl;
    RecordProperty("figures", figures.str());
}

} // namespace
