// Designs whose top level or whose signals maxel elaborates past the plain cases:
// unconstrained top-level ports, which take the bounds of their defaults or are refused
// without one, a resolution function whose constrained parameter cannot take the signal's
// sources, and an assigned or resolved value outside the signal's subtype.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MaxelTestKit.h"
#include "TestSupport.h"

namespace {

using maxeltest::MaxelPath;
using maxeltest::RunIn;

// An entity with unconstrained ports whose defaults give their bounds: an input, one sized
// by a generic and an inout port that a process drives and another one waits on.
const char *const kDefaultedPorts = R"(entity top is
  generic (width : positive := 3);
  port (data : in bit_vector := "1011";
        ones : in bit_vector := (1 to width => '1');
        word : in string := "abc";
        io : inout bit_vector := "0000");
end top;
architecture a of top is
  signal seen : natural := 0;
begin
  watch : process (io)
  begin
    seen <= seen + 1;
  end process watch;
  check : process
  begin
    assert data'left = 0 and data'right = 3 and data = "1011" report "data" severity error;
    assert ones'left = 1 and ones'right = width and ones = (1 to width => '1')
      report "ones" severity error;
    assert word'left = 1 and word = "abc" report "word" severity error;
    assert io = "0000" and io'length = 4 report "io at first" severity error;
    io <= "1100";
    wait for 1 ns;
    assert io = "1100" and io'event = false report "io driven" severity error;
    assert seen = 2 report "io's event" severity error;
    report "width " & integer'image(ones'length);
    wait;
  end process check;
end a;
)";

const char *const kUndefaultedPort = R"(entity top is
  port (data : in bit_vector := "01";
        bus_in : in bit_vector);
end top;
architecture a of top is
begin
end a;
)";

// Two values resolved by a function of exactly two, from three drivers.
const char *const kShortResolution = R"(package p is
  type int_pair is array (1 to 2) of integer;
  function pair_sum (drivers : int_pair) return integer;
  subtype paired is pair_sum integer;
end p;
package body p is
  function pair_sum (drivers : int_pair) return integer is
  begin
    return drivers(1) + drivers(2);
  end pair_sum;
end p;
use work.p.all;
entity top is
end top;
architecture a of top is
  signal triple : paired;
begin
  triple <= 1;
  triple <= 2;
  triple <= 4;
end a;
)";

// Two drivers in a subtype whose sum is not: the resolved value is checked.
const char *const kResolvedOutOfRange = R"(package p is
  type integer_vector is array (natural range <>) of integer;
  function sum (drivers : integer_vector) return integer;
  subtype small is sum integer range 0 to 10;
end p;
package body p is
  function sum (drivers : integer_vector) return integer is
    variable total : integer := 0;
  begin
    for i in drivers'range loop
      total := total + drivers(i);
    end loop;
    return total;
  end sum;
end p;
use work.p.all;
entity top is
end top;
architecture a of top is
  signal s : small;
begin
  s <= 6;
  s <= 4, 7 after 1 ns;
end a;
)";

// A process drives a natural signal below 0.
const char *const kAssignedOutOfRange = R"(entity top is
end top;
architecture a of top is
  signal n : natural := 2;
begin
  process
  begin
    wait for 1 ns;
    n <= n - 5;
    wait;
  end process;
end a;
)";

struct DesignCase {
    const char *what;
    const char *design;
    std::vector<std::string> options;
    int status;
    std::string output; // after the line of the stop time
};

TEST(MaxelTopDesign, UnconstrainedPortsResolutionAndSubtypeChecksEndAsExpected)
{
    const std::string passed = "    At design.vhd: (line 26)\n"
                               "        Instance = :top(a):\n"
                               "Simulation stopped at: 5 ns\n";
    const std::vector<DesignCase> cases = {
        {"ports sized by their defaults",
         kDefaultedPorts,
         {},
         0,
         "REPORT: NOTE at 1 ns+0: width 3\n" + passed},
        {"a default sized by a generic override",
         kDefaultedPorts,
         {"-g", "width=6"},
         0,
         "REPORT: NOTE at 1 ns+0: width 6\n" + passed},
        {"the same without sharing or wire collapsing",
         kDefaultedPorts,
         {"-.ns", "-nocycleopt"},
         0,
         "REPORT: NOTE at 1 ns+0: width 3\n" + passed},
        {"an unconstrained port without default",
         kUndefaultedPort,
         {},
         1,
         "Error: CSVHE0018: design.vhd: (line 3): Top level Generic/Port 'bus_in' of an "
         "unconstrained type must have a default value\n"
         "1 error(s) occurred, Aborting simulation...\n"},
        {"a constrained resolution parameter of another length",
         kShortResolution,
         {},
         1,
         "Error: CSSIM0029: design.vhd: (line 16): Number of sources for resolution function "
         "'pair_sum' must be 2. Found 3. Error resolving signal 'triple'\n"
         "1 error(s) occurred, Aborting simulation...\n"},
        {"a resolved value outside the signal's subtype",
         kResolvedOutOfRange,
         {},
         1,
         "Error: CSSIM0044: design.vhd: (line 20): Value 13 is out of range (0 TO 10) for "
         "identifier 's'\n"},
        {"an assigned value outside the signal's subtype",
         kAssignedOutOfRange,
         {},
         1,
         // Reported by the assignment that computes it (LRM 93 8.4.1).
         "Error: CSSIM0023: design.vhd: (line 9): Value -3 out of range (0, 2147483647)\n"
         "    At design.vhd: (line 9)\n"
         "        Instance = :top(a):\n"
         "Exception occurred. Cannot continue simulation\n"
         "Simulation stopped at: 1 ns\n"
         "1 error(s) occurred, Aborting simulation...\n"},
    };
    for (const DesignCase &c : cases) {
        korvantest::TempDir dir;
        ASSERT_TRUE(korvantest::WriteFile(dir.File("design.vhd"), c.design));
        ASSERT_TRUE(maxeltest::AnalysedIn(dir.Path(), {"design.vhd"})) << c.what;
        std::vector<std::string> args{"-s", "-t", "5ns"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("top");
        const maxeltest::Run run = RunIn(dir.Path(), MaxelPath(), args);
        EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.output;
        EXPECT_EQ(run.output, "Maximum Simulation Time: 5 ns\n" + c.output) << c.what;
    }
}

} // namespace
