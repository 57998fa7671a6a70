// numeric_std, numeric_bit and std_logic_arith designs run by maxel with the built-in
// routines and with their VHDL bodies (-noaccel for the three): the seeded fixture reports the
// same both ways, worked results and texts hold both ways, runs that must end end both ways
// with the same status and message code, and -nowarn drops warnings but not errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "MaxelTestKit.h"
#include "NumericFixture.h"
#include "StdLogicFixture.h"
#include "TestSupport.h"
#include "VhdlVM/CSAccelIds.h"

namespace {

using maxeltest::MaxelPath;
using maxeltest::RunIn;
using maxeltest::ZorakPath;

// Each -noaccel takes the package name after it, so the six strings switch all three packages to
// their VHDL bodies at once. RunBothWays and ArithEndingCasesEndBothWays append them after "-s".
const std::vector<std::string> kBodies = {"-noaccel",    "numeric_std", "-noaccel",
                                          "numeric_bit", "-noaccel",    "std_logic_arith"};

// Each test object owns one temporary directory. Analyse writes and analyses design.vhd there, and
// every Run starts maxel in that same directory, so Analyse has to succeed before any Run can find
// the design's tops.
class NumericAccelRun : public ::testing::Test {
protected:
    ::testing::AssertionResult Analyse(const std::string &design)
    {
        // Failures come back as an AssertionResult rather than being asserted here. Callers wrap
        // Analyse in ASSERT_TRUE, so a design that cannot be written or analysed stops the test
        // before any simulation.
        if (!korvantest::WriteFile(m_dir.File("design.vhd"), design))
            return ::testing::AssertionFailure() << "cannot write the design";
        return maxeltest::AnalysedIn(m_dir.Path(), {"design.vhd"});
    }
    // args is taken by value, so pushing the top onto it never changes the caller's vector. The
    // top always goes last, after every switch.
    maxeltest::Run Run(std::vector<std::string> args, const std::string &top)
    {
        args.push_back(top);
        return RunIn(m_dir.Path(), MaxelPath(), args);
    }
    // The run with the built-in routines and the run of the VHDL bodies.
    std::pair<maxeltest::Run, maxeltest::Run> RunBothWays(const std::string &top)
    {
        // Both runs start with "-s"; only the second adds the -noaccel switches. The pair is
        // ordered (built-in routines, VHDL bodies), which is the order the tests unpack as
        // [accelerated, bodies].
        std::vector<std::string> bodies = {"-s"};
        bodies.insert(bodies.end(), kBodies.begin(), kBodies.end());
        return {Run({"-s"}, top), Run(bodies, top)};
    }

private:
    // The directory shared by Analyse and every Run of one test, so the tops analysed by Analyse
    // are the ones Run simulates.
    korvantest::TempDir m_dir;
};

// Counts occurrences of part in text, overlapping ones included, because each search resumes one
// character past the last match's start: "aa" occurs 3 times in "aaaa". With an empty part every
// position matches, giving text.size() + 1.
size_t CountOf(const std::string &text, const std::string &part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The fixture's options; a sweep (bench/NumericSweep.sh) sets others through the
// environment: KORVAN_NUMERIC_SEED, KORVAN_NUMERIC_CALLS (calls of each subprogram),
// KORVAN_NUMERIC_OPERANDS (vector operands of each pool), KORVAN_NUMERIC_WIDTHS=all
// (every width from 1 to 70).
korvantest::NumericFixtureOptions FixtureOptions()
{
    // The defaults of NumericFixtureOptions stay in force for every setting the environment leaves
    // unset.
    korvantest::NumericFixtureOptions options;
    // Overwrites field only when the variable is set. The text is parsed as a base-10 long, and a
    // value that is not a number parses as 0. It is then cast to the field's own type through
    // decltype, so one lambda serves fields of different integer types.
    const auto number = [](const char *name, auto &field) {
        if (const char *value = std::getenv(name))
            field = static_cast<std::remove_reference_t<decltype(field)>>(
                std::strtol(value, nullptr, 10));
    };
    number("KORVAN_NUMERIC_SEED", options.seed);
    number("KORVAN_NUMERIC_CALLS", options.callsPerSubprogram);
    number("KORVAN_NUMERIC_OPERANDS", options.operands);
    // Only the exact value "all" is recognised; any other value keeps the default widths.
    if (const char *widths = std::getenv("KORVAN_NUMERIC_WIDTHS");
        widths && std::string(widths) == "all") {
        // The default widths are cleared first, so the list holds exactly the 70 widths 1, 2, ...,
        // 70, with no duplicates.
        options.widths.clear();
        for (int width = 1; width <= 70; ++width)
            options.widths.push_back(width);
    }
    return options;
}

// UncalledNumericRoutines gives an empty string when every routine of the three tables has at
// least one call. Any other text fails the expectation, and EXPECT_EQ prints that text.
TEST(NumericFixture, EveryRoutineOfTheThreeTablesHasACall)
{
    const auto routines = korvantest::NumericFixtureRoutines(FixtureOptions());
    EXPECT_EQ(korvantest::UncalledNumericRoutines(routines), "");
}

// The seeded fixture: every report and warning
// the same both ways, in the same order; the edge functions of numeric_bit on a signal
// worked by hand: no event, a rise, the delta after it, a fall, the same value again.
TEST_F(NumericAccelRun, TheSeededFixtureReportsTheSameBothWays)
{
    // The same options build the design and supply the seed printed on a mismatch, so a failing
    // sweep can be rerun with that seed.
    const korvantest::NumericFixtureOptions options = FixtureOptions();
    ASSERT_TRUE(Analyse(korvantest::NumericFixtureDesign(options)));
    // Both runs simulate the same analysed numeric_fixture entity; they differ only in the
    // -noaccel switches.
    const auto [accelerated, bodies] = RunBothWays("numeric_fixture");
    EXPECT_EQ(accelerated.status, 0) << accelerated.output;
    EXPECT_EQ(bodies.status, 0) << bodies.output;
    const std::string reported = korvantest::ReportedLines(accelerated.output);
    // The whole extracted text is compared at once, so an extra, missing or reordered line in
    // either run fails, not only a different value.
    EXPECT_EQ(reported, korvantest::ReportedLines(bodies.output)) << "seed " << options.seed;
    // These four finds check that the fixture reached each package's rounds and the hand-worked
    // edge sequence. Without them, two runs that both stopped early could still match each other.
    EXPECT_NE(reported.find(": std rounds 1\n"), std::string::npos) << reported;
    EXPECT_NE(reported.find(": bit rounds 1\n"), std::string::npos) << reported;
    EXPECT_NE(reported.find(": sla rounds 1\n"), std::string::npos) << reported;
    EXPECT_NE(reported.find(": edges FFTFFFFTFF\n"), std::string::npos) << reported;
    // Requiring more than 20 warnings keeps the comparison meaningful for warning texts, not only
    // for reports.
    EXPECT_GT(CountOf(reported, "ASSERT: WARNING"), 20u) << "the fixture reaches few warnings";
}

// One worked result: the VHDL expression whose image is reported, the image, and the
// assertion lines ("SEVERITY: text") that its evaluation reports first.
struct Golden {
    // VHDL text placed after the label in a report statement; it must evaluate to a string.
    const char *expression;
    // Expected report text after the label, with WithoutNullBounds applied and trailing spaces
    // removed, as ReportedRows leaves it.
    const char *image;
    // In the order the run prints them, each as severity, colon, space and message.
    std::vector<std::string> assertions;
};

const char *const kNumericStdWarning = "WARNING: NUMERIC_STD.";

// Row i becomes the report labelled "s<i>", and ReportedRows matches rows by position, so
// reordering rows reorders reports. Worked example, first row: "11" is resized to 0011, and 1011 +
// 0011 = 11 + 3 = 14, which is 1110. Second row, as signed: -5 + -1 = -6, which is 1010.
const Golden kStdGolden[] = {
    {"img(std_ulogic_vector(unsigned'(\"1011\") + unsigned'(\"11\")))", "3 downto 0 1110", {}},
    {"img(std_ulogic_vector(signed'(\"1011\") + signed'(\"11\")))", "3 downto 0 1010", {}},
    // The metavalue is tested before 300 is converted: no truncation warning.
    {"img(std_ulogic_vector(unsigned'(\"0U10\") + 300))", "3 downto 0 XXXX", {}},
    {"img(std_ulogic_vector(to_unsigned(300, 8)))",
     "7 downto 0 00101100",
     {"WARNING: NUMERIC_STD.TO_UNSIGNED: vector truncated"}},
    // abs gives a result over 3 downto 0 of '0' and '1' only.
    {"img(std_ulogic_vector(abs signed'(\"0HL1\")))", "3 downto 0 0101", {}},
    {"img(std_ulogic_vector(abs sp4))", "3 downto 0 0101", {}},
    {"img(std_ulogic_vector(abs signed'(\"1101\")))", "3 downto 0 0011", {}},
    {"img(std_ulogic_vector(rotate_left(unsigned'(\"1000\"), 5)))", "3 downto 0 0001", {}},
    {"img(std_ulogic_vector(s40 * (-3)))",
     "79 downto 0 11111111111111111111111111111111111111111111111111111111111111111111111111110001",
     {}},
    // 100 converted to 4 elements is 4 (with its warning); 3 x 4 = 12.
    {"img(std_ulogic_vector(signed'(\"0011\") * 100))",
     "7 downto 0 00001100",
     {"WARNING: NUMERIC_STD.TO_SIGNED: vector truncated"}},
    // IEEE TO_01: one metavalue makes every element XMAP.
    {"img(std_ulogic_vector(to_01(unsigned'(\"1X0\"), '0')))", "2 downto 0 000", {}},
    {"img(std_ulogic_vector(unsigned'(\"1000\") / unsigned'(\"0000\")))",
     "3 downto 0 XXXX",
     {"ERROR: DIV, MOD, or REM by zero"}},
    {"img(std_ulogic_vector(signed'(\"0111\") mod 0))",
     "3 downto 0 XXXX",
     {"ERROR: DIV, MOD, or REM by zero"}},
    {"img(un0 = unsigned'(\"01\"))",
     "F",
     {"WARNING: NUMERIC_STD.\"=\": null argument detected, returning FALSE"}},
    {"img(un0 /= unsigned'(\"01\"))",
     "T",
     {"WARNING: NUMERIC_STD.\"/=\": null argument detected, returning TRUE"}},
    {"img(unsigned'(\"0X\") < 3)",
     "F",
     {"WARNING: NUMERIC_STD.\"<\": metavalue detected, returning FALSE"}},
    // 100 takes 8 elements; the quotient 100 keeps its sign and low 3 bits.
    {"img(std_ulogic_vector(100 / signed'(\"0001\")))",
     "3 downto 0 0100",
     {"WARNING: NUMERIC_STD.\"/\": Quotient Truncated"}},
    {"img(std_ulogic_vector(signed'(\"1111\") mod 1000))",
     "3 downto 0 0111",
     {"WARNING: NUMERIC_STD.\"mod\": Modulus Truncated"}},
    // A divisor wider than the dividend gives 0 before the dividend's metavalue is seen.
    {"img(std_ulogic_vector(signed'(\"0X\") / 1000))", "1 downto 0 00", {}},
    // Results over n-1 downto 0, the logical operators and moves by 0 included, but for
    // SHIFT_RIGHT of a SIGNED with nothing to shift: ARG itself, over its own bounds.
    {"img(std_ulogic_vector(up4 and up4))", "3 downto 0 0101", {}},
    {"img(std_ulogic_vector(not up4))", "3 downto 0 1010", {}},
    {"img(std_ulogic_vector(shift_left(up4, 0)))", "3 downto 0 0101", {}},
    {"img(std_ulogic_vector(shift_left(sp4, 0)))", "3 downto 0 0101", {}},
    {"img(std_ulogic_vector(shift_right(sp4, 0)))", "1 to 4 0101", {}},
    {"img(std_ulogic_vector(shift_right(sp4, 1)))", "3 downto 0 0010", {}},
    {"img(std_ulogic_vector(shift_right(s1, 3)))", "5 to 5 1", {}},
    {"img(std_ulogic_vector(resize(up4, 4)))", "3 downto 0 0101", {}},
    {"img(std_ulogic_vector(resize(signed'(\"1H0\"), 2)))", "1 downto 0 10", {}},
    {"img(std_ulogic_vector(resize(un0, 3)))", "2 downto 0 000", {}},
    // INTEGER'LOW moves by 2**31: everything out, or 2**31 mod 5 = 3 places.
    {"img(std_ulogic_vector(unsigned'(\"1011\") sll integer'low))", "3 downto 0 0000", {}},
    {"img(std_ulogic_vector(unsigned'(\"10000\") rol integer'low))", "4 downto 0 00010", {}},
    {"integer'image(to_integer(unsigned'(\"1111111111111111111111111111111\")))", "2147483647", {}},
    {"integer'image(to_integer(signed'(\"10000000000000000000000000000000\")))", "-2147483648", {}},
    {"integer'image(to_integer(un0))",
     "0",
     {"WARNING: NUMERIC_STD.TO_INTEGER: null detected, returning 0"}},
    {"integer'image(to_integer(signed'(\"1W\")))",
     "0",
     {"WARNING: NUMERIC_STD.TO_INTEGER: metavalue detected, returning 0"}},
    {"img(std_match(std_logic_vector'(\"1-\"), std_logic_vector'(\"1\")))",
     "F",
     {"WARNING: NUMERIC_STD.STD_MATCH: L'LENGTH /= R'LENGTH, returning FALSE"}},
    {"img(std_match(unsigned'(\"1-0\"), unsigned'(\"HLL\")))", "T", {}},
    {"img(std_ulogic_vector(to_01(sn0)))",
     "null",
     {"WARNING: NUMERIC_STD.TO_01: null detected, returning NAS"}},
};

// The numeric_bit rows, labelled "b<i>". Worked example, second row: 111 + 001 = 7 + 1 = 8, which
// wraps to 000 in three bits.
const Golden kBitGolden[] = {
    {"img(bit_vector(unsigned'(\"101\") and unsigned'(\"110\")))", "2 downto 0 100", {}},
    // 9 converted to 3 bits is 001.
    {"img(bit_vector(unsigned'(\"111\") + 9))",
     "2 downto 0 000",
     {"WARNING: NUMERIC_BIT.TO_UNSIGNED: vector truncated"}},
    {"integer'image(to_integer(bn0))",
     "0",
     {"WARNING: NUMERIC_BIT.TO_INTEGER: null detected, returning 0"}},
    {"img(bit_vector(unsigned'(\"1000\") rem 0))",
     "3 downto 0 0000",
     {"ERROR: DIV, MOD, or REM by zero"}},
    {"img(bit_vector(abs signed'(\"1000\")))", "3 downto 0 1000", {}},
    {"img(bit_vector(shift_right(signed'(\"1001\"), 9)))", "3 downto 0 1111", {}},
    {"img(bit_vector(shift_right(signed'(\"1001\"), 0)))", "0 to 3 1001", {}},
};

// std_logic_arith's text for a metavalue operand; one row can expect it more than once.
const char *const kXWarning = "WARNING: There is an 'U'|'X'|'W'|'Z'|'-' in an arithmetic operand, "
                              "the result will be 'X'(es).";
// ExpectGolden keeps this warning expected even under -nowarn.
const char *const kMsbWarning =
    "WARNING: CONV_INTEGER(UNSIGNED) input array has 32 bits and MSB is not zero";

// std_logic_arith: results of its own, not the IEEE packages'.
const Golden kArithGolden[] = {
    // UNSIGNED beside SIGNED takes one more element: 01111 + 00001.
    {"img(std_ulogic_vector(signed'(unsigned'(\"1111\") + signed'(\"01\"))))",
     "4 downto 0 10000",
     {}},
    {"img(std_ulogic_vector(unsigned'(unsigned'(\"0101\") + 'H')))", "3 downto 0 0110", {}},
    // Once for the conversion of 'Z', once for the addition.
    {"img(std_ulogic_vector(unsigned'(unsigned'(\"0101\") + 'Z')))",
     "3 downto 0 XXXX",
     {kXWarning, kXWarning}},
    {"img(std_ulogic_vector(signed'(signed'(\"11\") * unsigned'(\"11\"))))",
     "4 downto 0 11101",
     {}},
    // Past 63 elements: a left operand of zeros meets no metavalue of the right one.
    {"img(std_ulogic_vector(unsigned'(u64z * unsigned'(\"X1\"))))",
     "65 downto 0 000000000000000000000000000000000000000000000000000000000000000000",
     {}},
    {"img(std_ulogic_vector(unsigned'(unsigned'(\"X1\") * u64z)))",
     "65 downto 0 XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX",
     {kXWarning}},
    {"img(std_ulogic_vector(signed'(- signed'(\"0X\"))))", "1 downto 0 XX", {kXWarning}},
    // The integer takes part with its low bits: 1111.
    {"img(unsigned'(\"0011\") < (-1))", "T", {}},
    {"img(signed'(\"0011\") < (-1))", "F", {}},
    {"img(unsigned'(\"0L1\") = unsigned'(\"001\"))", "T", {}},
    {"img(unsigned'(\"0X1\") = unsigned'(\"0U1\"))", "T", {kXWarning}},
    {"img(std_ulogic_vector(signed'(shr(signed'(\"1H00\"), unsigned'(\"10\")))))",
     "3 downto 0 111H",
     {}},
    {"img(std_ulogic_vector(unsigned'(shl(unsigned'(\"1001\"), unsigned'(\"0X\")))))",
     "3 downto 0 XXXX",
     {kXWarning}},
    // The operand itself, with its own range.
    {"img(std_ulogic_vector(signed'(abs sp4)))", "1 to 4 0101", {}},
    {"img(std_ulogic_vector(unsigned'(conv_unsigned(up4, 4))))", "1 to 4 0101", {}},
    {"img(std_ulogic_vector(sxt(std_logic_vector'(\"1010\"), 6)))", "5 downto 0 111010", {}},
    {"img(std_ulogic_vector(ext(std_logic_vector'(\"1010\"), 2)))", "1 downto 0 10", {}},
    {"img(std_ulogic_vector(conv_std_logic_vector(unsigned'(\"1W\"), 3)))",
     "2 downto 0 XXX",
     {kXWarning}},
    {"img(std_ulogic_vector(unsigned'(conv_unsigned(integer'low, 40))))",
     "39 downto 0 1111111110000000000000000000000000000000",
     {}},
    {"img(std_ulogic_vector(signed'(conv_signed('H', 3))))", "2 downto 0 001", {}},
    {"integer'image(conv_integer(unsigned'(\"10000000000000000000000000000001\")))",
     "-2147483647",
     {kMsbWarning}},
    {"integer'image(conv_integer(unsigned'(\"1X1\")))",
     "5",
     {"WARNING: CONV_INTEGER: There is an 'U'|'X'|'W'|'Z'|'-' in an arithmetic operand, and it "
      "has been converted to 0."}},
    {"integer'image(conv_integer(signed'(\"X01\")))", "1", {kXWarning}},
    {"integer'image(conv_integer(signed'(\"1110\")))", "-2", {}},
};

// Builds one report statement per row. For example, row 3 with prefix "s" gives the line: report
// "s3 " & <expression>; indented four spaces. The one-letter prefixes are the ones ReportedRows'
// pattern [sba][0-9]+ accepts.
std::string GoldenReports(const Golden *rows, size_t count, const char *prefix)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += "    report \"" + std::string(prefix) + std::to_string(i) + " \" & " +
                rows[i].expression + ";\n";
    return text;
}

// The show package comes first, then three entities, one per package, all in one file, so one
// analysis serves all three tops. The constants declared in each architecture are the names the
// row expressions use; un0, sn0 and bn0 have null ranges (1 to 0, 4 downto 5, 0 downto 1) to feed
// null arguments.
std::string GoldenDesign()
{
    return korvantest::StdLogicShowPackage() + R"(library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use work.show.all;
entity golden_std is
end entity golden_std;
architecture a of golden_std is
  constant up4 : unsigned(1 to 4) := "0101";
  constant sp4 : signed(1 to 4) := "0101";
  constant s1 : signed(5 to 5) := "1";
  constant s40 : signed(39 downto 0) := to_signed(5, 40);
  constant un0 : unsigned(1 to 0) := "";
  constant sn0 : signed(4 downto 5) := "";
begin
  process
  begin
)" + GoldenReports(kStdGolden, std::size(kStdGolden), "s") +
           R"(    wait;
  end process;
end architecture a;
library ieee;
use ieee.std_logic_1164.all;
use ieee.std_logic_arith.all;
use work.show.all;
entity golden_sla is
end entity golden_sla;
architecture a of golden_sla is
  constant up4 : unsigned(1 to 4) := "0101";
  constant sp4 : signed(1 to 4) := "0101";
  constant u64z : unsigned(63 downto 0) := (others => '0');
begin
  process
  begin
)" + GoldenReports(kArithGolden, std::size(kArithGolden), "a") +
           R"(    wait;
  end process;
end architecture a;
library ieee;
use ieee.numeric_bit.all;
use work.show.all;
entity golden_bit is
end entity golden_bit;
architecture a of golden_bit is
  constant bn0 : unsigned(0 downto 1) := "";
begin
  process
  begin
)" + GoldenReports(kBitGolden, std::size(kBitGolden), "b") +
           "    wait;\n  end process;\nend architecture a;\n";
}

// The report of row prefix+i and the assertions before it, as "SEVERITY: text" lines.
struct Reported {
    // The text after the label, with WithoutNullBounds applied and trailing spaces removed.
    std::string image;
    // The ASSERT lines printed since the previous report, each as severity, colon, space and
    // message.
    std::vector<std::string> assertions;
};
// Each assertion line joins the row being built, and each report line closes that row and opens a
// new one. Assertions therefore belong to the next report. The last, still-open row is dropped,
// along with any assertions after the final report. Output with no reports gives an empty vector.
// Lines matching neither pattern are skipped.
std::vector<Reported> ReportedRows(const std::string &output)
{
    // The time between "at" and the next colon is dropped. For example, "ASSERT: WARNING at 0
    // ps+0: NUMERIC_STD.TO_UNSIGNED: vector truncated" becomes "WARNING: NUMERIC_STD.TO_UNSIGNED:
    // vector truncated", the form of Golden::assertions.
    static const std::regex assertion(R"(^ASSERT: (\w+) at [^:]*: (.*)$)");
    // Only reports labelled by GoldenReports count; the label and its space are stripped, leaving
    // the image.
    static const std::regex report(R"(^REPORT: NOTE at [^:]*: [sba][0-9]+ (.*)$)");
    std::vector<Reported> rows(1);
    std::istringstream lines(output);
    std::smatch match;
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_match(line, match, assertion)) {
            rows.back().assertions.push_back(match[1].str() + ": " + match[2].str());
        } else if (std::regex_match(line, match, report)) {
            std::string image = korvantest::WithoutNullBounds(match[1].str());
            // For a text of spaces only, find_last_not_of gives npos, and npos + 1 wraps to 0, so
            // the whole text is erased.
            image.erase(image.find_last_not_of(' ') + 1);
            rows.back().image = image;
            // Opens the row that collects the assertions before the next report.
            rows.emplace_back();
        }
    }
    // Drops the row opened after the last report; the vector starts with one row, so this never
    // pops an empty vector.
    rows.pop_back();
    return rows;
}

// -nowarn leaves out a package's warnings, but for std_logic_arith's MSB warning.
void ExpectGolden(const maxeltest::Run &run, const Golden *rows, size_t count, bool quiet)
{
    EXPECT_EQ(run.status, 0) << run.output;
    const std::vector<Reported> seen = ReportedRows(run.output);
    // ASSERT, not EXPECT: the loop below indexes seen by row, and that needs the counts to match
    // first.
    ASSERT_EQ(seen.size(), count) << run.output;
    for (size_t i = 0; i < count; ++i) {
        std::vector<std::string> expected;
        for (const std::string &assertion : rows[i].assertions) {
            // rfind(..., 0) == 0 is a prefix test. With quiet set, expected lines starting
            // "WARNING: " are dropped unless they are the MSB warning; ERROR lines are always
            // kept.
            if (!quiet || assertion.rfind("WARNING: ", 0) != 0 || assertion == kMsbWarning)
                expected.push_back(assertion);
        }
        EXPECT_EQ(seen[i].image, rows[i].image) << rows[i].expression;
        EXPECT_EQ(seen[i].assertions, expected) << rows[i].expression;
    }
}

// One analysis covers the three tops; both runs of each top must match every row, with all
// warnings expected.
TEST_F(NumericAccelRun, WorkedResultsAndTextsHoldBothWays)
{
    ASSERT_TRUE(Analyse(GoldenDesign()));
    // Each tuple gives the top, its rows and their count; the arrays decay to pointers, so count
    // travels with them.
    for (const auto &[top, rows, count] :
         {std::tuple{"golden_std", kStdGolden, std::size(kStdGolden)},
          std::tuple{"golden_bit", kBitGolden, std::size(kBitGolden)},
          std::tuple{"golden_sla", kArithGolden, std::size(kArithGolden)}}) {
        const auto [accelerated, bodies] = RunBothWays(top);
        ExpectGolden(accelerated, rows, count, false);
        ExpectGolden(bodies, rows, count, false);
    }
}

// -nowarn leaves out the built-in routines' WARNING reports, never their ERROR reports.
TEST_F(NumericAccelRun, NoWarnDropsWarningsButNotErrors)
{
    // -nowarn takes a package name; each of the first three runs quiets the package its top uses,
    // so quiet is true.
    ASSERT_TRUE(Analyse(GoldenDesign()));
    ExpectGolden(Run({"-s", "-nowarn", "numeric_std"}, "golden_std"), kStdGolden,
                 std::size(kStdGolden), true);
    ExpectGolden(Run({"-s", "-nowarn", "numeric_bit"}, "golden_bit"), kBitGolden,
                 std::size(kBitGolden), true);
    ExpectGolden(Run({"-s", "-nowarn", "std_logic_arith"}, "golden_sla"), kArithGolden,
                 std::size(kArithGolden), true);
    // Each package's switch is its own.
    ExpectGolden(Run({"-s", "-nowarn", "numeric_bit"}, "golden_std"), kStdGolden,
                 std::size(kStdGolden), false);
}

// A run that must end: the top entity's name, its statement, and the message code (or
// assertion) that ends it, after the texts listed.
struct Ending {
    // Entity name, also used in every failure message.
    const char *top;
    // The ieee package named in the entity's use clause.
    const char *package;
    // Placed alone between the process's begin and its "went on" report.
    const char *statement;
    // Must occur exactly once in each run's output.
    const char *code;
    // Text the output must also contain.
    const char *before;
};

// In each process u is unsigned(7 downto 0) and n is -1. So to_unsigned(1, n) asks for a negative
// size, and shift_left(u, n) a negative count. The "went on" report that follows each statement
// must never appear, which shows the run stopped at the statement.
const Ending kEndings[] = {
    {"and_lengths", "numeric_std", "u := unsigned'(\"01\") and unsigned'(\"011\");",
     "ASSERT: FAILURE", "arguments of overloaded 'and' operator are not of the same length"},
    {"bit_and_lengths", "numeric_bit", "u := unsigned'(\"01\") xor unsigned'(\"011\");",
     "CSSIM0005", ""},
    {"to_integer_32", "numeric_std",
     "i := to_integer(unsigned'(\"10000000000000000000000000000000\"));", "CSSIM0023",
     "ERROR at 0 ps+0: NUMERIC_STD.TO_INTEGER: subtype check failed"},
    {"to_integer_signed", "numeric_std",
     "i := to_integer(signed'(\"0100000000000000000000000000000000000000\"));", "CSSIM0023",
     "ERROR at 0 ps+0: NUMERIC_STD.TO_INTEGER: subtype check failed"},
    {"bit_to_integer", "numeric_bit",
     "i := to_integer(unsigned'(\"1000000000000000000000000000000011\"));", "CSSIM0023",
     "ERROR at 0 ps+0: NUMERIC_BIT.TO_INTEGER: subtype check failed"},
    {"negative_size", "numeric_std", "u := to_unsigned(1, n);", "CSSIM0023", ""},
    {"negative_natural", "numeric_std", "u := to_unsigned(n, 8);", "CSSIM0023", ""},
    {"negative_count", "numeric_std", "u := shift_left(u, n);", "CSSIM0023", ""},
    {"bit_negative_natural", "numeric_bit", "u := u + n;", "CSSIM0023", ""},
};

// All entities go in one file, each with the same process shape: the variables u, i and n := -1,
// the row's statement, then report "went on" and wait.
std::string EndingDesign()
{
    std::string text;
    for (const Ending &e : kEndings) {
        text += std::string("library ieee;\nuse ieee.") + e.package + ".all;\nentity " + e.top +
                " is\nend entity;\narchitecture a of " + e.top +
                " is\nbegin\n  process\n    variable u : unsigned(7 downto 0);\n"
                "    variable i : integer;\n    variable n : integer := -1;\n  begin\n    " +
                e.statement +
                "\n    report \"went on\";\n    wait;\n  end process;\nend architecture;\n";
    }
    return text;
}

// Both runs of every top must exit with status 1, print the code once and the expected text, and
// never reach "went on".
TEST_F(NumericAccelRun, EndingCasesEndBothWaysWithTheSameCode)
{
    ASSERT_TRUE(Analyse(EndingDesign()));
    for (const Ending &e : kEndings) {
        const auto [accelerated, bodies] = RunBothWays(e.top);
        for (const maxeltest::Run *run : {&accelerated, &bodies}) {
            EXPECT_EQ(run->status, 1) << e.top << "\n" << run->output;
            EXPECT_EQ(CountOf(run->output, e.code), 1u) << e.top << "\n" << run->output;
            EXPECT_NE(run->output.find(e.before), std::string::npos) << e.top << "\n"
                                                                     << run->output;
            EXPECT_EQ(run->output.find("went on"), std::string::npos) << e.top << "\n"
                                                                      << run->output;
        }
    }
}

// std_logic_arith's runs that must end: the built-in routines raise the message code (with
// the statement and the call stack), the VHDL bodies fail an assertion; both print the text.
struct ArithEnding {
    // Entity name, used in failure messages.
    const char *top;
    // Placed between the process's begin and its "went on" report.
    const char *statement;
    // The bodies' run is expected to print "ASSERT: FAILURE" instead.
    const char *code; // of the built-in routines
    // Must be found in every run of the row.
    const char *text; // in both ways' message
    // Selects a single run with -strict in place of the two runs.
    bool strict;      // run with -strict: built-in routines only (a body cannot see it)
};

// The process gives u x"00", i and n 0, and the null-range un0, sn0 and ln0. So null_* rows pass a
// null argument, and zero_size asks conv_unsigned for 0 elements. The strict row's 32-bit argument
// is expected to fail only under -strict.
const ArithEnding kArithEndings[] = {
    {"null_add", "u := un0 + u;", "CSSIM0037", "operator \"+\"", false},
    {"null_sub", "u := u - un0;", "CSSIM0037", "operator \"-\"", false},
    {"null_mul", "u := un0 * un0;", "CSSIM0037", "operator \"*\"", false},
    {"null_abs", "s := abs sn0;", "CSSIM0037", "operator \"ABS\"", false},
    {"null_lt", "b := un0 < u;", "CSSIM0037", "operator \"<\"", false},
    {"null_eq", "b := sn0 = 2;", "CSSIM0037", "operator \"=\"", false},
    {"null_shl", "u := shl(u, un0);", "CSSIM0037", "operator \"SHL\"", false},
    {"null_shr", "s := shr(sn0, u);", "CSSIM0037", "operator \"SHR\"", false},
    {"null_conv_integer", "i := conv_integer(sn0);", "CSSIM0037", "operator \"CONV_INTEGER\"",
     false},
    {"null_conv_unsigned", "u := conv_unsigned(un0, 8);", "CSSIM0037", "operator \"CONV_UNSIGNED\"",
     false},
    {"null_ext", "l := ext(ln0, 8);", "CSSIM0037", "operator \"EXT\"", false},
    {"null_sxt", "l := sxt(ln0, 8);", "CSSIM0037", "operator \"SXT\"", false},
    {"zero_size", "u := conv_unsigned('1', n);", "CSSIM0038",
     "Zero sized conversion result requested", false},
    {"conv_integer_36", "i := conv_integer(unsigned'(x\"123456789\"));", "ASSERT: FAILURE",
     "ARG is too large in CONV_INTEGER", false},
    {"conv_integer_strict", "i := conv_integer(unsigned'(x\"00000001\"));", "ASSERT: FAILURE",
     "ARG is too large in CONV_INTEGER", true},
};

// All entities share one file and one process shape: the variables the statements name, the row's
// statement, then report "went on" and wait.
std::string ArithEndingDesign()
{
    std::string text;
    for (const ArithEnding &e : kArithEndings) {
        text +=
            std::string("library ieee;\nuse ieee.std_logic_1164.all;\n"
                        "use ieee.std_logic_arith.all;\nentity ") +
            e.top + " is\nend entity;\narchitecture a of " + e.top +
            " is\nbegin\n  process\n    variable u : unsigned(7 downto 0) := x\"00\";\n"
            "    variable s : signed(7 downto 0);\n    variable l : std_logic_vector(7 downto 0);\n"
            "    variable un0 : unsigned(1 to 0);\n    variable sn0 : signed(1 to 0);\n"
            "    variable ln0 : std_logic_vector(1 to 0);\n    variable i, n : integer := 0;\n"
            "    variable b : boolean;\n  begin\n    " +
            e.statement +
            "\n    report \"went on\";\n    wait;\n  end process;\nend architecture;\n";
    }
    return text;
}

// Non-strict rows run twice: the built-in routines must print the row's code, and the VHDL bodies
// must print "ASSERT: FAILURE". The strict row runs once with -strict. In every run the code
// appears exactly once, the text appears, status is 1 and "went on" is absent.
TEST_F(NumericAccelRun, ArithEndingCasesEndBothWays)
{
    ASSERT_TRUE(Analyse(ArithEndingDesign()));
    for (const ArithEnding &e : kArithEndings) {
        // Each run paired with the code it must print exactly once.
        std::vector<std::pair<maxeltest::Run, const char *>> runs;
        if (e.strict) {
            runs.emplace_back(Run({"-s", "-strict"}, e.top), e.code);
        } else {
            // The same switch list as in RunBothWays, built here because each run needs its own
            // expected code.
            std::vector<std::string> bodies = {"-s"};
            bodies.insert(bodies.end(), kBodies.begin(), kBodies.end());
            runs.emplace_back(Run({"-s"}, e.top), e.code);
            runs.emplace_back(Run(bodies, e.top), "ASSERT: FAILURE");
        }
        for (const auto &[run, code] : runs) {
            EXPECT_EQ(run.status, 1) << e.top << "\n" << run.output;
            EXPECT_EQ(CountOf(run.output, code), 1u) << e.top << "\n" << run.output;
            EXPECT_NE(run.output.find(e.text), std::string::npos) << e.top << "\n" << run.output;
            EXPECT_EQ(run.output.find("went on"), std::string::npos) << e.top << "\n" << run.output;
        }
    }
}

} // namespace
