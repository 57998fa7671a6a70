// The regression table of the fuzz targets (fixtures/fuzz/table.txt): every input in it,
// one for each fault class the readers once had and every input the fuzzing found, gives
// the archive exception or a CSLIB report and nothing else (or is read, where the table
// says so). After each, the same process still reads a valid library, as the IDE, whose
// exit function unwinds, must.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "FuzzSeeds.h"
#include "FuzzTargets.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

const fs::path kTableDirectory = fs::path(KORVAN_FIXTURES) / "fuzz";

struct Row {
    std::string target;
    std::string file;
    std::string expectation; // "refused" or "read"
};

// Lines "<target> <file> <refused|read> <what the input shows>"; '#' starts a comment.
std::vector<Row> ReadTable()
{
    std::vector<Row> rows;
    std::ifstream in(kTableDirectory / "table.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Row row;
        if (!(fields >> row.target) || row.target[0] == '#')
            continue;
        fields >> row.file >> row.expectation;
        rows.push_back(row);
    }
    return rows;
}

std::string Outcome(const korvanfuzz::Verdict &verdict)
{
    if (!verdict.fault.empty())
        return "fault:\n" + verdict.fault;
    return verdict.refused ? "refused" : "read";
}

korvanfuzz::Verdict RunTarget(const std::string &target, const std::string &bytes)
{
    return korvanfuzz::FindTarget(target)(reinterpret_cast<const uint8_t *>(bytes.data()),
                                          bytes.size());
}

// Runs body in a child process with the fuzz targets set up; the text ends with "leaks"
// when the leak checker finds any.
std::string InFuzzChild(const std::function<std::string()> &body)
{
    return korvantest::RunInChildForText(
        [&] {
            korvanfuzz::SetUp();
            std::string text = body();
            korvanfuzz::TearDown();
#if defined(__SANITIZE_ADDRESS__)
            if (__lsan_do_recoverable_leak_check())
                text += "leaks\n";
#endif
            return text;
        },
        240);
}

TEST(FuzzRegressions, TheTableListsEveryInputOnce)
{
    std::multiset<std::string> listed;
    for (const Row &row : ReadTable()) {
        listed.insert(row.target + "/" + row.file);
        EXPECT_TRUE(korvanfuzz::FindTarget(row.target)) << row.target;
        EXPECT_TRUE(row.expectation == "refused" || row.expectation == "read") << row.file;
    }
    // The folders of these targets; others (the workspace reader's) have tests of their own.
    std::multiset<std::string> present;
    for (const korvanfuzz::NamedTarget &target : korvanfuzz::Targets()) {
        const fs::path folder = kTableDirectory / target.name;
        if (!fs::is_directory(folder))
            continue;
        for (const fs::directory_entry &file : fs::directory_iterator(folder))
            present.insert(std::string(target.name) + "/" + file.path().filename().string());
    }
    EXPECT_EQ(listed, present);
}

TEST(FuzzRegressions, TheValidLibraryReadsWhole)
{
    EXPECT_EQ(InFuzzChild([] {
                  korvanfuzz::Verdict verdict = RunTarget("unit", korvanfuzz::ValidLibrary());
                  return Outcome(verdict) + "\n" + verdict.summary;
              }),
              "read\n"
              "p read\np(body) read\nq read\na read\nb read\na(body) read\nb(body) read\n");
}

// The seeds of the library target are valid libraries: the unit over STANDARD with a type
// of every kind, and a design with every statement kind and a configuration, too.
TEST(FuzzRegressions, EverySeedOfTheLibraryTargetReadsWhole)
{
    EXPECT_EQ(InFuzzChild([] {
                  std::string text;
                  for (const auto &[name, bytes] : korvanfuzz::Seeds("unit")) {
                      korvanfuzz::Verdict verdict = RunTarget("unit", bytes);
                      text += name + ": " + Outcome(verdict) + "\n" + verdict.summary;
                  }
                  return text;
              }),
              "library: read\n"
              "p read\np(body) read\nq read\na read\nb read\na(body) read\nb(body) read\n"
              "names: read\nn read\n"
              "types: read\ntypes read\n"
              "design: read\nleaf read\nleaf(rtl) read\ntop read\ntop(struct) read\ncfg read\n");
}

// A valid library whose units a dead writer left staged: the next holder of the lock
// installs the catalogued versions, drops the one of another time, and every unit reads.
TEST(FuzzRegressions, TheStagedSeedSettlesIntoALibraryThatReadsWhole)
{
    EXPECT_EQ(InFuzzChild([] {
                  korvanfuzz::Verdict verdict =
                      RunTarget("staged", korvanfuzz::Seeds("staged").at(0).second);
                  return Outcome(verdict) + "\n" + verdict.summary;
              }),
              "read\n"
              "p read\np(body) read\nq read\na read\nb read\na(body) read\nb(body) read\n");
}

// The seeds of the object target read whole: a region, names, arrays, expression wrappers,
// aggregates and statements over the names of a region.
TEST(FuzzRegressions, EverySeedOfTheObjectTargetReadsWhole)
{
    EXPECT_EQ(InFuzzChild([] {
                  std::string text;
                  for (const auto &[name, bytes] : korvanfuzz::Seeds("archive"))
                      text += name + ": " + Outcome(RunTarget("archive", bytes)) + "\n";
                  return text;
              }),
              "region: read\nnames: read\narrays: read\nwrappers: read\naggregates: read\n"
              "statements: read\n");
}

TEST(FuzzRegressions, EachInputGivesOnlyTheArchiveExceptionOrALibraryReport)
{
    const std::vector<Row> rows = ReadTable();
    std::string expected;
    for (const Row &row : rows)
        expected += row.target + "/" + row.file + ": " + row.expectation + "\n";
    EXPECT_EQ(InFuzzChild([&] {
                  const std::string valid = korvanfuzz::ValidLibrary();
                  const korvanfuzz::Verdict reference = RunTarget("unit", valid);
                  std::string text;
                  for (const Row &row : rows) {
                      std::string bytes =
                          korvantest::ReadFile((kTableDirectory / row.target / row.file).string());
                      text += row.target + "/" + row.file + ": " +
                              Outcome(RunTarget(row.target, bytes)) + "\n";
                      korvanfuzz::Verdict again = RunTarget("unit", valid);
                      if (Outcome(again) != "read" || again.summary != reference.summary)
                          text +=
                              "  then the valid library: " + Outcome(again) + "\n" + again.summary;
                  }
                  return text;
              }),
              expected);
}

} // namespace
