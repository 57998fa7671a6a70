// std_logic_1164 designs run by maxel with the built-in functions and with their VHDL bodies
// (-noaccel 1164): the exhaustive fixture reports the same both ways, a clocked std_logic
// design lists the same both ways, and the built-in "and" of unequal lengths stops the run.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "MaxelTestKit.h"
#include "StdLogicFixture.h"
#include "TestSupport.h"
#include "VhdlVM/CSAccelIds.h"

namespace {

using maxeltest::CountOf;
using maxeltest::MaxelPath;
using maxeltest::Reported;
using maxeltest::RunIn;
using maxeltest::ZorakPath;

// The design analysed into work of a scratch directory, then run by maxel with the options
// and top, once with the built-in functions and once with -noaccel 1164.
struct BothRuns {
    maxeltest::Run accelerated, bodies;
};

class StdLogicAccelRun : public ::testing::Test {
protected:
    void Analyse(const std::string &design)
    {
        ASSERT_TRUE(korvantest::WriteFile(m_dir.File("design.vhd"), design));
        const maxeltest::Run analysed = RunMaxelTool(ZorakPath(), {"-s", "design.vhd"});
        ASSERT_EQ(analysed.status, 0) << analysed.output;
    }
    maxeltest::Run RunMaxel(const std::vector<std::string> &args)
    {
        return RunIn(m_dir.Path(), MaxelPath(), args);
    }
    maxeltest::Run RunMaxelTool(const std::string &program, const std::vector<std::string> &args)
    {
        return RunIn(m_dir.Path(), program, args);
    }
    BothRuns RunBothWays(const std::vector<std::string> &args)
    {
        std::vector<std::string> bodies = {"-noaccel", "1164"};
        bodies.insert(bodies.end(), args.begin(), args.end());
        return {RunMaxel(args), RunMaxel(bodies)};
    }
    std::string File(const std::string &name) { return m_dir.File(name); }

private:
    korvantest::TempDir m_dir;
};

TEST(StdLogicFixture, EveryStdLogic1164FunctionHasACase)
{
    const std::set<int> numbers = korvantest::StdLogicFixtureNumbers();
    for (const CSAccelRoutine &routine : CSAccelRoutines) {
        if (routine.package == CSAccelStdLogic1164) {
            EXPECT_EQ(numbers.count(routine.number), 1u) << "no case calls " << routine.ident;
        }
    }
}

// Every std_logic_1164 function on exhaustive operands, and WAIT UNTIL conditions folded and
// not; the hand-checked rows guard against both runs going wrong the same way.
TEST_F(StdLogicAccelRun, TheExhaustiveFixtureReportsTheSameBothWays)
{
    Analyse(korvantest::StdLogicFixtureDesign());
    const BothRuns runs = RunBothWays({"-s", "stdlogic_fixture"});
    EXPECT_EQ(runs.accelerated.status, 0) << runs.accelerated.output;
    EXPECT_EQ(runs.bodies.status, 0) << runs.bodies.output;
    EXPECT_EQ(runs.accelerated.output, runs.bodies.output);
    const std::string &out = runs.accelerated.output;
    EXPECT_EQ(CountOf(out, "REPORT: NOTE"), CountOf(runs.bodies.output, "REPORT: NOTE"));
    // The and table of IEEE 1164 row by row, and both edge functions: an edge from '0' or
    // 'L' to '1' or 'H' rises, the reverse falls; a transition to the same value is none.
    const std::string andTable = "UU0UUU0UU" "UX0XXX0XX" "000000000" "UX01XX01X" "UX0XXX0XX"
                                 "UX0XXX0XX" "000000000" "UX01XX01X" "UX0XXX0XX";
    EXPECT_EQ(Reported(out, "and a op b"), andTable);
    std::string rising(81, 'F'), falling(81, 'F');
    for (const int from : {2, 6}) {
        for (const int to : {3, 7}) {
            rising[static_cast<size_t>(from * 9 + to)] = 'T';
            falling[static_cast<size_t>(to * 9 + from)] = 'T';
        }
    }
    for (const std::string place : {"", " alias", " element"}) {
        EXPECT_EQ(Reported(out, "rising_edge" + place), rising) << place;
        EXPECT_EQ(Reported(out, "falling_edge" + place), falling) << place;
    }
    // The resolution of ('0', x) over x, and resolution over three drivers agrees with two
    // when the third is 'Z'.
    EXPECT_EQ(Reported(out, "two drivers").substr(18, 9), "UX0X0000X");
    const std::string three = Reported(out, "three drivers");
    const std::string two = Reported(out, "two drivers");
    ASSERT_EQ(three.size(), 729u);
    ASSERT_EQ(two.size(), 81u);
    for (size_t pair = 0; pair < 81; ++pair)
        EXPECT_EQ(three[pair * 9 + 4], two[pair]) << pair;
    // Each WAIT UNTIL process woke up only at values of clk at which its condition holds,
    // and at some when there are any.
    for (const korvantest::StdLogicWaitForm &form : korvantest::StdLogicFixtureWaitForms()) {
        const std::string seen = Reported(out, "wait " + form.condition);
        ASSERT_EQ(seen.size(), 81u) << form.condition << ": " << seen;
        EXPECT_EQ(seen.find_first_not_of(form.holdsAt + "."), std::string::npos)
            << form.condition << ": " << seen;
        EXPECT_EQ(seen.find_first_not_of('.') == std::string::npos, form.holdsAt.empty())
            << form.condition << ": " << seen;
    }
    EXPECT_EQ(Reported(out, "not_l0"), "null(1 to 0) ");
    EXPECT_EQ(Reported(out, "and_ld_ru").substr(0, 8), "1 to 81 ");
    EXPECT_EQ(Reported(out, "to_bitvector_1_clean"), "3 downto 0 0101");
}

// The datapath of fixtures/Maxel/stdlogic_datapath.vhd for 200 ns: the list files of both
// runs are the same. The rows below were worked by hand: the and with "1HL01ZW-" of an
// unset register, the first shift and accumulate after the reset, the bus resolved with
// its pull ("HHLL") while nobody drives it, under the shift register's low half and under
// the accumulator's high half.
TEST_F(StdLogicAccelRun, TheDatapathListsTheSameBothWays)
{
    const std::string fixtures = KORVAN_FIXTURES "/Maxel/";
    for (const char *file : {"stdlogic_datapath.vhd", "stdlogic_datapath.do"})
        ASSERT_TRUE(korvantest::WriteFile(File(file), korvantest::ReadFile(fixtures + file)));
    const maxeltest::Run analysed = RunMaxelTool(ZorakPath(), {"-s", "stdlogic_datapath.vhd"});
    ASSERT_EQ(analysed.status, 0) << analysed.output;
    const std::vector<std::string> run = {"-t", "200ns", "-do", "stdlogic_datapath.do"};
    const auto listed = [&](std::vector<std::string> args, const std::string &list) {
        args.insert(args.end(), run.begin(), run.end());
        args.insert(args.end(), {"-list", list, "datapath_tb"});
        const maxeltest::Run result = RunMaxel(args);
        EXPECT_EQ(result.status, 0) << result.output;
        return korvantest::ReadFile(File(list));
    };
    const std::string list = listed({}, "accelerated.lst");
    EXPECT_EQ(list, listed({"-noaccel", "1164"}, "bodies.lst"));
    for (const char *row : {
             "           0    +1 0 0 1 UUUUUUUU UUUUUUUU UU00UUUU X HHLL 00 U\n",
             "        5000    +2 1 0 1 00000001 00000000 0000000X X HHLL 00 U\n",
             "       14000    +2 0 0 0 00000001 00000000 0000000X 0 0001 01 0\n",
             "       15000    +1 1 0 0 00000010 11111111 0000000X 0 0001 01 0\n",
             "       28000    +2 1 0 0 00000100 11111101 00000X00 0 1111 11 0\n",
             "       56000    +2 1 0 0 00100011 11100110 000000XX 0 HHLL 00 0\n",
             "       65000    +3 1 1 0 01000111 11001101 01000XXX 1 HHLL 00 0\n",
         })
        EXPECT_NE(list.find(row), std::string::npos) << row << list;
}

// "and" of vectors of lengths 2 and 3 in a process: the built-in function's FAILURE stops the
// run with status 1 before the next statement.
TEST_F(StdLogicAccelRun, AndOfLengthsTwoAndThreeStopsTheRun)
{
    Analyse(R"(library ieee;
use ieee.std_logic_1164.all;
entity unequal is
end entity unequal;
architecture a of unequal is
  signal l : std_logic_vector(1 downto 0) := "01";
  signal r : std_logic_vector(2 downto 0) := "011";
begin
  process
    variable x : std_logic_vector(1 downto 0);
  begin
    wait for 1 ns;
    x := l and r;
    report "after the and";
    wait;
  end process;
end architecture a;
)");
    const maxeltest::Run run = RunMaxel({"-s", "unequal"});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(run.output.rfind("ASSERT: FAILURE at 1 ns+0: arguments of overloaded 'and' "
                               "operator are not of the same length\n"
                               "    At design.vhd: (line 13)\n",
                               0),
              0u)
        << run.output;
    EXPECT_NE(run.output.find("Aborting simulation"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("after the and"), std::string::npos) << run.output;
}

// Ports read through conversions: std_logic_1164's conversion functions on scalar and vector
// signals, a function of the design and a type conversion. Each port starts with the
// converted initial value (its last value the same) and follows its actual, and the
// conversions of the ports give the same, both ways.
TEST_F(StdLogicAccelRun, PortsReadThroughConversionsStartConvertedAndFollow)
{
    Analyse(R"(library ieee;
use ieee.std_logic_1164.all;
package conversions is
  function to_logic(b : bit) return std_ulogic;
  function img(v : std_ulogic_vector) return string;
end package conversions;
package body conversions is
  function to_logic(b : bit) return std_ulogic is
  begin
    if b = '1' then
      return '1';
    end if;
    return '0';
  end function;
  function img(v : std_ulogic_vector) return string is
    constant codes : string(1 to 9) := "UX01ZWLH-";
    variable text : string(1 to v'length);
    variable k : positive := 1;
  begin
    for i in v'range loop
      text(k) := codes(std_ulogic'pos(v(i)) + 1);
      k := k + 1;
    end loop;
    return text;
  end function;
end package body conversions;
library ieee;
use ieee.std_logic_1164.all;
use work.conversions.all;
entity reader is
  port (b, x, u, c : in std_ulogic;
        i : in integer;
        v : in std_logic_vector(0 to 2);
        w : in std_ulogic_vector(0 to 2);
        x3 : in std_logic_vector(0 to 2));
end entity reader;
architecture a of reader is
  impure function seen return string is
  begin
    return img((b, x, u, c)) & " " & integer'image(i) & " " & img(std_ulogic_vector(v)) & " " &
           img(w) & " " & img(std_ulogic_vector(x3));
  end function;
  -- std_logic_1164's conversions of the ports.
  impure function converted return string is
  begin
    return img(std_ulogic_vector(To_X01(v))) & " " & img(To_X01(w)) & " " &
           img(To_StdULogicVector(To_bitvector(w))) & " " & bit'image(To_bit(x)) & " " &
           boolean'image(Is_X(w)) & " " & img((1 => To_UX01(c)));
  end function;
begin
  process
  begin
    report "start " & seen & " last " & img((b'last_value, c'last_value)) & " " &
           integer'image(i'last_value) & " " & img(std_ulogic_vector(v'last_value));
    report "converted " & converted;
    wait for 2 ns;
    report "then " & seen;
    report "converted later " & converted;
    wait;
  end process;
end architecture a;
library ieee;
use ieee.std_logic_1164.all;
use work.conversions.all;
entity ports is
end entity ports;
architecture a of ports is
  signal s : bit := '1';
  signal h : std_logic := 'H';
  signal r : real := 2.0;
  signal bv : bit_vector(0 to 2) := "101";
  signal lv : std_logic_vector(0 to 2) := "1HZ";
begin
  converted : entity work.reader
    port map (b => To_StdULogic(s), x => To_X01(h), u => To_UX01(h), c => to_logic(s),
              i => integer(r), v => To_StdLogicVector(bv), w => To_StdULogicVector(lv),
              x3 => To_X01(lv));
  process
  begin
    wait for 1 ns;
    s <= '0';
    h <= 'L';
    r <= 3.0;
    bv <= "010";
    lv <= "0LW";
    wait;
  end process;
end architecture a;
)");
    const BothRuns runs = RunBothWays({"-s", "ports"});
    for (const maxeltest::Run *run : {&runs.accelerated, &runs.bodies}) {
        EXPECT_EQ(run->status, 0) << run->output;
        EXPECT_EQ(Reported(run->output, "start"), "1111 2 101 1HZ 11X last 11 2 101")
            << run->output;
        EXPECT_EQ(Reported(run->output, "then"), "0000 3 010 0LW 00X") << run->output;
        EXPECT_EQ(Reported(run->output, "converted"), "101 11X 110 '1' true 1") << run->output;
        EXPECT_EQ(Reported(run->output, "converted later"), "010 00X 000 '0' true 0")
            << run->output;
    }
}

} // namespace
