// The annotated analyser fixtures of tests/fixtures/Zorak/analysis/<group>/*.vhd, each run
// through the zorak program: the reported diagnostics (code and line) must be exactly those
// the file announces, the exit status must say whether an error was reported, and a file
// analysed without errors must leave units that read back and print as its golden dump
// (<file>.dump beside it; UPDATE_GOLDEN=1 writes it). A new group is a new directory.
#include <gtest/gtest.h>

#include <filesystem>

#include "AnalyserFixtureKit.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using zorakkit::Diagnostic;

class AnalyserFixture : public ::testing::TestWithParam<std::string> {};

TEST_P(AnalyserFixture, ReportsExactlyTheAnnotatedDiagnostics)
{
    const std::string source = zorakkit::AnalyserFixtureRoot() + "/" + GetParam();
    const std::string text = korvantest::ReadFile(source);
    ASSERT_FALSE(text.empty()) << source;
    korvantest::TempDir dir;
    const std::string name = fs::path(source).filename().string();
    ASSERT_TRUE(korvantest::WriteFile(dir.File(name), text));

    const zorakkit::ZorakResult run = zorakkit::RunZorak(dir.Path(), {name}, zorakkit::FixtureOptions(text));
    bool errors = false;
    const std::vector<Diagnostic> reported = zorakkit::ReportedDiagnostics(run.output, errors);
    EXPECT_EQ(zorakkit::DiagnosticText(zorakkit::ExpectedDiagnostics(text)),
              zorakkit::DiagnosticText(reported))
        << run.output;
    EXPECT_EQ(errors ? 1 : 0, run.status) << run.output;
    if (!errors && run.status == 0)
        korvantest::ExpectGolden(zorakkit::DumpLibraryUnits(dir.Path()), source + ".dump");
}

// "group/file.vhd" as a test name: group_file.
std::string FixtureName(const ::testing::TestParamInfo<std::string> &info)
{
    std::string name = fs::path(info.param).replace_extension().string();
    for (char &c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Files, AnalyserFixture,
                         ::testing::ValuesIn(zorakkit::AnalyserFixtureFiles()), FixtureName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(AnalyserFixture);

// A CASE over a qualified aggregate of an unconstrained array type takes the subtype the
// aggregate's elements give it; -strict keeps the unconstrained type, which is refused.
TEST(CaseSelector, AQualifiedAggregateIsConstrainedUnlessStrict)
{
    const std::string text = "entity q is\n"
                             "end entity q;\n"
                             "architecture a of q is\n"
                             "    signal s : bit;\n"
                             "begin\n"
                             "    process (s)\n"
                             "    begin\n"
                             "        case bit_vector'(s, '1') is\n"
                             "            when \"01\" | \"11\" => null;\n"
                             "            when \"00\" => null;\n"
                             "        end case;\n"
                             "    end process;\n"
                             "end architecture a;\n";
    struct Mode {
        std::vector<std::string> options;
        const char *expected;
    };
    const Mode modes[] = {
        {{}, "8 CSVHDL0139\n"}, // "10" is missing of the 4 values
        {{"-strict"}, "8 CSVHDL0135\n"},
    };
    for (const Mode &mode : modes) {
        SCOPED_TRACE(mode.expected);
        korvantest::TempDir dir;
        ASSERT_TRUE(korvantest::WriteFile(dir.File("q.vhd"), text));
        std::vector<std::string> arguments = mode.options;
        arguments.push_back("q.vhd");
        const zorakkit::ZorakResult run = zorakkit::RunZorak(dir.Path(), arguments);
        bool errors = false;
        EXPECT_EQ(mode.expected,
                  zorakkit::DiagnosticText(zorakkit::ReportedDiagnostics(run.output, errors)))
            << run.output;
    }
}

// The runner's own parts: what it reads from annotations and from zorak's output.
TEST(AnalyserFixtureKit, ReadsAnnotationsAndReports)
{
    const std::string text = "package p is\n"
                             "  constant c : t := x; -- expect CSVHDL0018 CSVHDL0018\n"
                             "  -- expect  CSMATH0000\n"
                             "  -- a comment that expects nothing: expect CSVHDL0001\n"
                             "end;\n";
    EXPECT_EQ("2 CSVHDL0018\n2 CSVHDL0018\n3 CSMATH0000\n",
              zorakkit::DiagnosticText(zorakkit::ExpectedDiagnostics(text)));

    bool errors = true;
    const std::string warnings =
        "Parsing Package:p @ line a.vhd:1\n"
        "Warning: CSVHDL0124: a.vhd: (line 7): Design unit 'p' is defined twice\n";
    EXPECT_EQ("7 CSVHDL0124\n",
              zorakkit::DiagnosticText(zorakkit::ReportedDiagnostics(warnings, errors)));
    EXPECT_FALSE(errors);

    const std::string failed =
        "Error: CSVHDL0018: a.vhd: (line 12): Undeclared identifier 'x'\n"
        "Error: CSVHDL0002: a.vhd: (line 3): syntax error\n"
        "Error: CSVHDL0265: a.vhd: Skipping compilation of 0 file(s) due to errors\n"
        "Abort: CSLIB0000: work.kvl: Corrupt or out-of-date file?\n";
    EXPECT_EQ("0 CSLIB0000\n3 CSVHDL0002\n12 CSVHDL0018\n",
              zorakkit::DiagnosticText(zorakkit::ReportedDiagnostics(failed, errors)));
    EXPECT_TRUE(errors);
}

} // namespace
