// The self-checking designs of the regression corpus that runlist.txt names: each is
// analysed by zorak and run by maxel with its options; it must end with status 0 after its
// own "<name> passed" report and no other report, or, when marked "error:<code>", stop with
// that run-time error (located at a line of the design by it or the report after it) and
// status 1 before any report. An entry marked "waits:<construct>"
// is skipped, naming the construct, until elaboration builds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "MaxelTestKit.h"
#include "TestSupport.h"

namespace {

std::string RegressRoot()
{
    return std::string(KORVAN_FIXTURES) + "/../regress";
}

struct RunEntry {
    std::string name;
    std::vector<std::string> options;
    std::string waitsFor; // empty when the design runs now
    std::string error;    // the code of the run-time error the run must stop with, or empty
    std::string testName; // the name, and the options' letters and digits for a repeat
};

void PrintTo(const RunEntry &entry, std::ostream *out)
{
    *out << entry.testName;
}

// A design listed again is told apart by its options: "-noaccel 1164" adds "_noaccel1164"
// (and "error:CSSIM0023" "_CSSIM0023").
std::string RepeatName(const RunEntry &entry)
{
    std::string name = entry.name;
    for (const std::string &option : entry.options) {
        if (option[0] == '-')
            name += '_';
        for (const char c : option) {
            if (std::isalnum(static_cast<unsigned char>(c)))
                name += c;
        }
    }
    return name;
}

std::vector<RunEntry> RunEntries()
{
    std::vector<RunEntry> entries;
    std::istringstream lines(korvantest::ReadFile(RegressRoot() + "/runlist.txt"));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        RunEntry entry;
        words >> entry.name;
        for (std::string option; words >> option;) {
            if (option.rfind("waits:", 0) == 0)
                entry.waitsFor = option.substr(6);
            else if (option.rfind("error:", 0) == 0)
                entry.error = option.substr(6);
            else
                entry.options.push_back(option);
        }
        const bool repeated = std::any_of(entries.begin(), entries.end(),
                                          [&](const RunEntry &e) { return e.name == entry.name; });
        entry.testName = repeated ? RepeatName(entry) : entry.name;
        if (repeated && !entry.error.empty())
            entry.testName += "_" + entry.error;
        entries.push_back(entry);
    }
    return entries;
}

class RegressRun : public ::testing::TestWithParam<RunEntry> {};

TEST_P(RegressRun, EndsWithItsOwnPassReportOnly)
{
    const RunEntry &entry = GetParam();
    if (!entry.waitsFor.empty())
        GTEST_SKIP() << entry.name << " waits for the elaboration of " << entry.waitsFor;
    korvantest::TempDir dir;
    const std::string design = entry.name + ".vhd";
    ASSERT_TRUE(korvantest::WriteFile(dir.File(design),
                                      korvantest::ReadFile(RegressRoot() + "/" + design)));
    ASSERT_TRUE(maxeltest::AnalysedIn(dir.Path(), {design}));
    std::vector<std::string> args{"-s"};
    args.insert(args.end(), entry.options.begin(), entry.options.end());
    args.push_back(entry.name);
    const maxeltest::Run run = maxeltest::RunIn(dir.Path(), maxeltest::MaxelPath(), args);
    EXPECT_EQ(run.output.find("Internal Error"), std::string::npos) << run.output;
    if (!entry.error.empty()) {
        EXPECT_EQ(run.status, 1) << run.output;
        // The first error is the one expected; it or the next names a line of the design.
        const std::string expected = "Error: " + entry.error + ": ";
        const size_t first = run.output.find("Error: ");
        ASSERT_NE(first, std::string::npos) << run.output;
        EXPECT_EQ(run.output.compare(first, expected.size(), expected), 0) << run.output;
        EXPECT_NE(run.output.find(": " + entry.name + ".vhd: (line ", first), std::string::npos)
            << run.output;
        EXPECT_EQ(run.output.find("REPORT: "), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("ASSERT: "), std::string::npos) << run.output;
        return;
    }
    EXPECT_EQ(run.status, 0) << run.output;
    std::istringstream lines(run.output);
    std::vector<std::string> reports;
    // A report's first line; the lines of its place are indented. The simulator's own
    // lines (its stop time, and its resolution when -r sets one) are no reports.
    const auto ownLine = [](const std::string &line) {
        for (const char *start :
             {"Maximum Simulation Time:", "Simulation stopped at:", "Simulation Resolution:"}) {
            if (line.rfind(start, 0) == 0)
                return true;
        }
        return false;
    };
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] != ' ' && !ownLine(line))
            reports.push_back(line);
    }
    ASSERT_EQ(reports.size(), 1u) << run.output;
    EXPECT_EQ(reports[0].rfind("REPORT: NOTE at ", 0), 0u) << run.output;
    EXPECT_NE(reports[0].find(": " + entry.name + " passed"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Corpus, RegressRun, ::testing::ValuesIn(RunEntries()),
                         [](const ::testing::TestParamInfo<RunEntry> &info) {
                             return info.param.testName;
                         });

} // namespace
