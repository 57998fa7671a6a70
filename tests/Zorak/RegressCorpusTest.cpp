// The regression corpus of tests/regress: every design file named in testlist.txt runs
// through the zorak program with the options its line gives and must report exactly the
// diagnostics it announces ("-- expect CODE"), with exit status 1 exactly after an error. A
// file marked "waits:<construct>" is skipped with that construct named until the analyser
// builds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

#include "AnalyserFixtureKit.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::string CorpusRoot()
{
    return std::string(KORVAN_FIXTURES) + "/../regress";
}

// One line of the test list: "name  flags", flags being zorak options and waits:<construct>.
struct CorpusEntry {
    std::string name;
    std::vector<std::string> options;
    std::string waitsFor; // empty when the file runs now
};

void PrintTo(const CorpusEntry &entry, std::ostream *out)
{
    *out << entry.name;
}

std::vector<CorpusEntry> ReadTestList(const std::string &text)
{
    std::vector<CorpusEntry> entries;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        CorpusEntry entry;
        words >> entry.name;
        for (std::string flag; words >> flag;) {
            if (flag.rfind("waits:", 0) == 0)
                entry.waitsFor = flag.substr(6);
            else
                entry.options.push_back(flag);
        }
        entries.push_back(entry);
    }
    return entries;
}

std::vector<CorpusEntry> CorpusEntries()
{
    return ReadTestList(korvantest::ReadFile(CorpusRoot() + "/testlist.txt"));
}

#ifndef KORVAN_IEEE_LIBRARY_DIR
// Whether a design file names the IEEE library, which only a build with KORVAN_IEEE_LIBRARY
// analyses into its installation tree.
bool UsesIeeeLibrary(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text.find("library ieee") != std::string::npos;
}
#endif

class RegressCorpus : public ::testing::TestWithParam<CorpusEntry> {};

TEST_P(RegressCorpus, ReportsTheAnnotatedDiagnostics)
{
    const CorpusEntry &entry = GetParam();
    if (!entry.waitsFor.empty())
        GTEST_SKIP() << entry.name << " waits for the analyser's " << entry.waitsFor;
    const std::string file = entry.name + ".vhd";
    const std::string text = korvantest::ReadFile(CorpusRoot() + "/" + file);
    ASSERT_FALSE(text.empty()) << file;
#ifndef KORVAN_IEEE_LIBRARY_DIR
    if (UsesIeeeLibrary(text))
        GTEST_SKIP() << entry.name << " uses the IEEE library, which this build does not analyse";
#endif
    korvantest::TempDir dir;
    ASSERT_TRUE(korvantest::WriteFile(dir.File(file), text));

    const zorakkit::ZorakResult run = zorakkit::RunZorak(dir.Path(), {file}, entry.options);
    bool errors = false;
    const auto reported = zorakkit::ReportedDiagnostics(run.output, errors);
    EXPECT_EQ(zorakkit::DiagnosticText(zorakkit::ExpectedDiagnostics(text)),
              zorakkit::DiagnosticText(reported))
        << run.output;
    EXPECT_EQ(errors ? 1 : 0, run.status) << run.output;
}

std::string EntryName(const ::testing::TestParamInfo<CorpusEntry> &info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Files, RegressCorpus, ::testing::ValuesIn(CorpusEntries()), EntryName);

TEST(RegressCorpusList, NamesEveryFileOnceAndOnlyFilesThatExist)
{
    std::vector<std::string> listed;
    for (const CorpusEntry &entry : CorpusEntries())
        listed.push_back(entry.name);
    std::vector<std::string> files;
    for (const fs::directory_entry &file : fs::directory_iterator(CorpusRoot())) {
        if (file.path().extension() == ".vhd")
            files.push_back(file.path().stem().string());
    }
    std::sort(listed.begin(), listed.end());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(std::adjacent_find(listed.begin(), listed.end()), listed.end()) << "listed twice";
    EXPECT_EQ(listed, files);
    EXPECT_GE(files.size(), 60u);
}

TEST(RegressCorpusList, ReadsOptionsAndWaitingMarks)
{
    const std::vector<CorpusEntry> entries = ReadTestList("# comment\n"
                                                          "\n"
                                                          "plain\n"
                                                          "old_style   -87\n"
                                                          "later  -87 waits:statements\n");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "plain");
    EXPECT_TRUE(entries[0].options.empty());
    EXPECT_TRUE(entries[0].waitsFor.empty());
    EXPECT_EQ(entries[1].options, std::vector<std::string>{"-87"});
    EXPECT_TRUE(entries[1].waitsFor.empty());
    EXPECT_EQ(entries[2].options, std::vector<std::string>{"-87"});
    EXPECT_EQ(entries[2].waitsFor, "statements");
}

} // namespace
