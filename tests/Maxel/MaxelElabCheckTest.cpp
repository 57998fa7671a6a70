// Values that elaboration or the run must refuse, through maxel as a user runs it: a negative
// delay, a value outside its subtype chosen by an IF the code generator optimises (and the
// same IF left alone), constants whose subtype's range is known only at elaboration, and the
// top-level and block-configuration checks of designs elaborated from a configuration. Each
// case gives the exact messages and status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MaxelTestKit.h"
#include "TestSupport.h"

namespace {

using maxeltest::MaxelPath;
using maxeltest::RunIn;

// A delay computed at run time below zero.
const char *const kNegativeDelay = R"(entity neg is
end neg;
architecture a of neg is
  signal s : bit;
begin
  process
    variable d : time := 2 ns;
  begin
    wait for 1 ns;
    d := d - 3 ns;
    s <= '1' after d;
    wait;
  end process;
end a;
)";

// An IF whose branches only return becomes one select-move when optimised (its check then
// belongs to the IF, line 6); left alone, the RETURN of line 7 checks the value.
const char *const kOptimisedIf = R"(entity ifopt is
end ifopt;
architecture a of ifopt is
  function pick_natural(c : boolean; v : integer) return natural is
  begin
    if c then
      return v;
    else
      return 0;
    end if;
  end function pick_natural;
  signal n : integer := 0;
begin
  process
  begin
    wait for 1 ns;
    n <= pick_natural(true, -1);
    wait;
  end process;
end a;
)";

// Literal constants whose subtype's range the analyser cannot know: a generic bound, a
// generate parameter, a deferred constant, an enumeration bound given by a generic.
const char *const kConstants = R"(package p is
  constant limit : integer;
end p;
package body p is
  constant limit : integer := 5;
end p;
use work.p.all;
entity cdef is
end cdef;
architecture a of cdef is
  subtype small is integer range 0 to limit;
  constant c : small := 9;
begin
end a;
entity cgen is
  generic (width : integer := 15);
end cgen;
architecture a of cgen is
  constant c : integer range 0 to width := 20;
begin
end a;
entity cgenr is
end cgenr;
architecture a of cgenr is
begin
  g : for i in 1 to 2 generate
    constant c : integer range 0 to i := 2;
  begin
  end generate g;
end a;
entity cenum is
  generic (last : character := 'f');
end cenum;
architecture a of cenum is
  constant k : character range 'a' to last := 'z';
begin
end a;
)";

// A top-level port without default, and block configurations of a generate whose range
// follows a generic: one outside the range, two covering g(2).
const char *const kConfigurations = R"(entity cu is
  port (data : in bit_vector);
end entity cu;
architecture a of cu is
begin
end architecture a;
configuration unconstrained of cu is
  for a
  end for;
end configuration unconstrained;
entity cg is
  generic (n : integer := 4);
  port (data : in bit_vector := "01");
end entity cg;
architecture a of cg is
begin
  g : for i in 1 to n generate
  begin
  end generate g;
end architecture a;
configuration outside of cg is
  for a
    for g(5)
    end for;
  end for;
end configuration outside;
configuration twice of cg is
  for a
    for g(1 to 2)
    end for;
    for g(2 to 3)
    end for;
  end for;
end configuration twice;
)";

struct CheckCase {
    const char *what;
    const char *design;
    std::vector<std::string> options; // the unit to run last
    int status;
    std::string output; // after the line of the stop time
};

std::string RunTimeError(const std::string &message, int line, const char *instance)
{
    return "Error: " + message + "\n    At design.vhd: (line " + std::to_string(line) +
           ")\n        Instance = :" + instance + ":\n";
}

const std::string kException = "Exception occurred. Cannot continue simulation\n";
const std::string kAborting = "1 error(s) occurred, Aborting simulation...\n";
// A run-time error stops the run where it was: the time is told before the count.
const std::string kStoppedAt1ns = kException + "Simulation stopped at: 1 ns\n" + kAborting;
// An error of elaboration stops before the run.
const std::string kStopped = kException + kAborting;

std::vector<CheckCase> CheckCases()
{
    const std::string optimisedIf =
        "Error: CSSIM0023: design.vhd: (line %d): Value -1 out of range (0, 2147483647)\n";
    auto ifAt = [&](int line) {
        std::string text = optimisedIf;
        text.replace(text.find("%d"), 2, std::to_string(line));
        return text + "    At design.vhd: (line " + std::to_string(line) +
               ")\n        Instance = :ifopt(a):\n"
               "    At design.vhd: (line 17)\n        Instance = :ifopt(a):\n" +
               kStoppedAt1ns;
    };
    return {
        {"a negative delay",
         kNegativeDelay,
         {"neg"},
         1,
         RunTimeError("CSSIM0008: design.vhd: (line 11): Delay expression produced a negative "
                      "time delay",
                      11, "neg(a)") +
             kStoppedAt1ns},
        {"a value out of range chosen by an optimised IF", kOptimisedIf, {"ifopt"}, 1, ifAt(6)},
        {"the same IF left alone", kOptimisedIf, {"-noifopt", "ifopt"}, 1, ifAt(7)},
        {"a constant outside a range bounded by a deferred constant",
         kConstants,
         {"cdef"},
         1,
         RunTimeError("CSSIM0023: design.vhd: (line 12): Value 9 out of range (0, 5)", 12,
                      "cdef(a)") +
             kStopped},
        {"a constant outside a range bounded by a generic's default",
         kConstants,
         {"cgen"},
         1,
         RunTimeError("CSSIM0023: design.vhd: (line 19): Value 20 out of range (0, 15)", 19,
                      "cgen(a)") +
             kStopped},
        {"the same generic given a smaller value",
         kConstants,
         {"-gwidth=10", "cgen"},
         1,
         RunTimeError("CSSIM0023: design.vhd: (line 19): Value 20 out of range (0, 10)", 19,
                      "cgen(a)") +
             kStopped},
        {"the same generic given a value that takes the constant",
         kConstants,
         {"-gwidth=20", "cgen"},
         0,
         "Simulation stopped at: 5 ns\n"},
        {"a constant outside a range bounded by a generate parameter",
         kConstants,
         {"cgenr"},
         1,
         RunTimeError("CSSIM0023: design.vhd: (line 27): Value 2 out of range (0, 1)", 27,
                      "cgenr(a)") +
             kStopped},
        {"an enumeration constant outside a range bounded by a generic (positions)",
         kConstants,
         {"cenum"},
         1,
         RunTimeError("CSSIM0023: design.vhd: (line 35): Value 122 out of range (97, 102)", 35,
                      "cenum(a)") +
             kStopped},
        {"a configured top's port without default",
         kConfigurations,
         {"unconstrained"},
         1,
         "Error: CSVHE0018: design.vhd: (line 2): Top level Generic/Port 'data' of an "
         "unconstrained type must have a default value\n" +
             kAborting},
        {"a block configuration outside the generate's range",
         kConfigurations,
         {"outside"},
         0,
         "Warning: CSVHE0019: design.vhd: (line 23): Bad index/range '5' in block configuration "
         "for label 'g'. Block configuration ignored\n"
         "Simulation stopped at: 5 ns\n"},
        {"the same inside the range a generic override gives",
         kConfigurations,
         {"-gn=5", "outside"},
         0,
         "Simulation stopped at: 5 ns\n"},
        {"two block configurations of one iteration",
         kConfigurations,
         {"twice"},
         0,
         "Warning: CSVHE0020: design.vhd: (line 31): Multiple configurations for generate label "
         "'g(2)'\n"
         "Simulation stopped at: 5 ns\n"},
    };
}

TEST(MaxelElabCheck, RefusedValuesAndConfigurationsReportExactly)
{
    for (const CheckCase &c : CheckCases()) {
        SCOPED_TRACE(c.what);
        korvantest::TempDir dir;
        ASSERT_TRUE(korvantest::WriteFile(dir.File("design.vhd"), c.design));
        ASSERT_TRUE(maxeltest::AnalysedIn(dir.Path(), {"design.vhd"}));
        std::vector<std::string> args{"-s", "-t", "5ns"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const maxeltest::Run run = RunIn(dir.Path(), MaxelPath(), args);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_EQ(run.output, "Maximum Simulation Time: 5 ns\n" + c.output);
    }
}

} // namespace
