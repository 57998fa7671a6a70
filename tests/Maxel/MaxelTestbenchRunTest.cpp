// The flat std_logic testbench of fixtures/VhdlVM/top_testbench.vhd as a designer runs it:
// analysed by zorak, simulated by maxel to 1 us with the generic width set to 16 and the
// top's signals listed. Its list files equal goldens checked by hand against the VHDL,
// whatever the switches that change how the run is computed but not what it computes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MaxelTestKit.h"
#include "TestSupport.h"

namespace {

using maxeltest::MaxelPath;
using maxeltest::RunIn;

const char *const kSignals =
    "add list clk rst en sel count gated cond muxed bus_s stable late since parity edges\n";

// A simulated run of the testbench: the switches, the script's list style and the golden.
struct TestbenchCase {
    std::vector<std::string> switches;
    const char *listStyle; // a SetListStyle line, or ""
    const char *golden;    // below fixtures/Maxel
};

// The list of every delta. The golden was checked line by line against the VHDL: clk
// toggles every 50 ns at delta 0; rst falls at 120 ns +1, en and sel change at 320, 520
// and 720 ns +1; count increments at the rising edges of 350 to 650 ns (+1) and parity
// follows one delta later; gated, muxed and the guarded bus_s follow their inputs one
// delta later (GUARD changes in the cycle of en, so bus_s drives 0 at 320 ns +2 and is
// disconnected to 'Z' at 720 ns +2); stable falls one delta after each clock edge and
// rises 20 ns later, late copies clk 10 ns later; since holds en'last_event at the enabled
// rising edges (30, 130, 230, 330 ns); the postponed process counts rising edges 5 ns
// after each. Wire collapsing merges late into clk'delayed, taking away its delta, so
// this list is compared with wire collapsing off.
const char *const kDeltasGolden = "top_testbench_deltas.lst";

// The values at the end of each time step, without delta numbers: the same in every run.
const char *const kStepsGolden = "top_testbench_steps.lst";

TEST(MaxelTestbenchRun, ListFilesEqualTheirGoldensWhateverTheOptimisations)
{
    const std::vector<TestbenchCase> cases = {
        {{}, "SetListStyle nodelta collapse\n", kStepsGolden},
        {{"-nocycleopt"}, "SetListStyle nodelta collapse\n", kStepsGolden},
        {{"-noifopt"}, "SetListStyle nodelta collapse\n", kStepsGolden},
        {{"-noaccel", "1164"}, "SetListStyle nodelta collapse\n", kStepsGolden},
        {{"-nocycleopt"}, "", kDeltasGolden},
        {{"-nocycleopt", "-noifopt", "-noaccel", "1164"}, "", kDeltasGolden},
    };
    korvantest::TempDir dir;
    ASSERT_TRUE(korvantest::WriteFile(
        dir.File("tb.vhd"), korvantest::ReadFile(KORVAN_FIXTURES "/VhdlVM/top_testbench.vhd")));
    ASSERT_TRUE(maxeltest::AnalysedIn(dir.Path(), {"tb.vhd"}));
    for (const TestbenchCase &c : cases) {
        std::string title = c.golden;
        for (const std::string &option : c.switches)
            title += " " + option;
        SCOPED_TRACE(title);
        ASSERT_TRUE(korvantest::WriteFile(dir.File("tb.do"), std::string(c.listStyle) + kSignals));
        std::vector<std::string> args{"-s", "-gwidth=16", "-t", "1us", "-do", "tb.do", "-list",
                                      "out.lst"};
        args.insert(args.end(), c.switches.begin(), c.switches.end());
        args.push_back("tb");
        const maxeltest::Run run = RunIn(dir.Path(), MaxelPath(), args);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output, "Maximum Simulation Time: 1 us\nSimulation stopped at: 1 us\n");
        korvantest::ExpectGolden(korvantest::ReadFile(dir.File("out.lst")),
                                 std::string(KORVAN_FIXTURES "/Maxel/") + c.golden);
    }
}

} // namespace
