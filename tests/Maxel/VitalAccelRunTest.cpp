// VITAL designs run by maxel with the built-in VITAL objects and with the packages' VHDL
// bodies (-noaccel vital), each analysed for the 1995 packages and with -vital2000: the
// primitives report the same, the delay functions, wires and the resolution list the same
// (a wire of 0 ns absorbed into the net or not), and two instances of a cell with their own
// delays show both, shared and never shared. Hand-checked rows guard against both ways
// going wrong alike.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "MaxelTestKit.h"
#include "TestSupport.h"

namespace {

using maxeltest::CountOf;
using maxeltest::MaxelPath;
using maxeltest::Reported;
using maxeltest::RunIn;
using maxeltest::ZorakPath;

const std::string kFixtures = KORVAN_FIXTURES "/Maxel/";

// The messages of a run: its REPORT and ASSERT lines, in order. (Their locations differ:
// a body reports from the package, a built-in object from its caller.)
std::string Messages(const std::string &output)
{
    std::istringstream lines(output);
    std::string messages;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("REPORT: ", 0) == 0 || line.rfind("ASSERT: ", 0) == 0)
            messages += line + "\n";
    }
    return messages;
}

struct Edition {
    const char *name;
    std::vector<std::string> analysis; // zorak's options
};
const Edition kEditions[] = {{"1995", {"-s"}}, {"2000", {"-s", "-vital2000"}}};

class VitalAccelRun : public ::testing::Test {
protected:
    // The fixture files copied into the scratch directory and analysed.
    void Analyse(const Edition &edition, const std::vector<std::string> &files)
    {
        std::vector<std::string> args = edition.analysis;
        for (const std::string &file : files) {
            if (file.size() > 4 && file.compare(file.size() - 4, 4, ".vhd") == 0)
                args.push_back(file);
            ASSERT_TRUE(
                korvantest::WriteFile(m_dir.File(file), korvantest::ReadFile(kFixtures + file)));
        }
        const maxeltest::Run analysed = RunIn(m_dir.Path(), ZorakPath(), args);
        ASSERT_EQ(analysed.status, 0) << analysed.output;
    }
    maxeltest::Run Maxel(std::vector<std::string> args)
    {
        return RunIn(m_dir.Path(), MaxelPath(), args);
    }
    // A run to the time with the do script's list; the list file's text.
    std::string Listed(std::vector<std::string> options, const std::string &top,
                       const std::string &until, const std::string &script)
    {
        static int next = 0;
        const std::string list = "run" + std::to_string(next++) + ".lst";
        options.insert(options.end(), {"-s", "-t", until, "-do", script, "-list", list, top});
        const maxeltest::Run run = Maxel(options);
        EXPECT_EQ(run.status, 0) << run.output;
        return korvantest::ReadFile(m_dir.File(list));
    }

    std::string File(const std::string &name) { return m_dir.File(name); }

private:
    korvantest::TempDir m_dir;
};

// Every primitive function on its operands: the same reports and table messages both ways.
TEST_F(VitalAccelRun, EveryPrimitiveReportsTheSameBothWays)
{
    for (const Edition &edition : kEditions) {
        SCOPED_TRACE(edition.name);
        Analyse(edition, {"vital_primitives.vhd"});
        const maxeltest::Run accelerated = Maxel({"vital_prims"});
        const maxeltest::Run bodies = Maxel({"-noaccel", "vital", "vital_prims"});
        ASSERT_EQ(accelerated.status, 0) << accelerated.output;
        ASSERT_EQ(bodies.status, 0) << bodies.output;
        const std::string &out = accelerated.output;
        EXPECT_EQ(Messages(out), Messages(bodies.output));
        // The built-in objects ran (the bodies' run has none).
        EXPECT_NE(out.find("#Vital objects    = 84\n"), std::string::npos) << out;
        EXPECT_EQ(bodies.output.find("#Vital objects"), std::string::npos) << bodies.output;
        // The and table of IEEE 1164, and the worked cases of each primitive.
        EXPECT_EQ(Reported(out, "and2"), "UU0UUU0UU" "UX0XXX0XX" "000000000" "UX01XX01X"
                                         "UX0XXX0XX" "UX0XXX0XX" "000000000" "UX01XX01X"
                                         "UX0XXX0XX");
        EXPECT_EQ(Reported(out, "empty"), "100101") << "and nand or nor xor xnor of \"\"";
        EXPECT_EQ(Reported(out, "buffers"), "UX01XX01X" "UX10XX10X" "UX01ZX01X" "UXLHWXLHX");
        EXPECT_EQ(Reported(out, "bufif0 L W U"), "1XU");
        EXPECT_EQ(Reported(out, "mux2 X"), "11X01");
        EXPECT_EQ(Reported(out, "mux"), "0X11X") << "three data read as X & Data";
        EXPECT_EQ(Reported(out, "decoder8"), "00100000 X0X00000 00000000");
        EXPECT_EQ(Reported(out, "decoder of 4"), "0000010000000000 00000000X0X00000");
        EXPECT_EQ(Reported(out, "decoder of 5"), "00000000010000000000000000000000 X X0");
        EXPECT_EQ(Reported(out, "truth B- H"), "1X") << "H reads as 1";
        EXPECT_EQ(Reported(out, "flip-flop"), "XXX001XXXXX0");
        // Each table message, with its severity and extra text.
        for (const char *message : {
                 "ERROR at 0 ps+0: VitalTruthTable: Illegal symbol in the input portion of a "
                 "Truth/State table.Z\n",
                 "ERROR at 0 ps+0: VitalTruthTable: Illegal symbol in the output portion of a "
                 "Truth/State table.B\n",
                 "ERROR at 0 ps+0: VitalStateTable: Illegal symbol in the state portion of a "
                 "State table./\n",
                 "ERROR at 0 ps+0: VitalStateTable: Vector (array) lengths not equal. "
                 "PreviousDataIn<DataIn\n",
                 "ERROR at 0 ps+0: VitalTruthTable: Width of the Truth/State table is too small.\n",
                 "WARNING at 0 ps+0: VitalStateTable: Result of Truth/State table has too many "
                 "elements.\n",
                 "WARNING at 0 ps+0: VitalTruthTable: Result of Truth/State table has too few "
                 "elements.\n"})
            EXPECT_NE(out.find(std::string("ASSERT: ") + message), std::string::npos) << message;
    }
}

// The delay functions' values, the wires of each kind, the signal delay that gets two
// changes within its delay, and the resolved bus: the same lists and messages both ways,
// and with wire collapsing off.
TEST_F(VitalAccelRun, DelaysWiresAndTheResolutionListTheSameBothWays)
{
    for (const Edition &edition : kEditions) {
        SCOPED_TRACE(edition.name);
        Analyse(edition, {"vital_delays.vhd", "vital_delays.do"});
        const std::string list = Listed({}, "vital_delays", "100ns", "vital_delays.do");
        EXPECT_EQ(list, Listed({"-noaccel", "vital"}, "vital_delays", "100ns", "vital_delays.do"));
        EXPECT_EQ(list, Listed({"-nocycleopt"}, "vital_delays", "100ns", "vital_delays.do"));
        const maxeltest::Run accelerated = Maxel({"-s", "-t", "100ns", "vital_delays"});
        const maxeltest::Run bodies =
            Maxel({"-s", "-noaccel", "vital", "-t", "100ns", "vital_delays"});
        EXPECT_EQ(Messages(accelerated.output), Messages(bodies.output));
        const std::string &out = accelerated.output;
        EXPECT_EQ(Reported(out, "fill 01"), "1000 ps2000 ps1000 ps1000 ps2000 ps2000 ps");
        EXPECT_EQ(Reported(out, "calc"), "7000 ps2000 ps1000 ps") << "Z from X the larger";
        // The rows: d rises at 10 ns (wires of 0, 1.5, 1 (rise), 3, 1 ns, signal delay of
        // 4 ns), falls at 20 ns (fall 2 ns); a change to 1 at 50 ns and back at 51 ns
        // arrives twice on the signal delay; the bus resolves "HL0" to 0.
        for (const char *row : {
                 "       10000 1 1 0 0 0 0 0 ZZZ Z\n",
                 "       11500 1 1 1 1 0 1 0 ZZZ Z\n",
                 "       22000 0 0 0 0 1 0 1 ZZZ Z\n",
                 "       54000 0 0 0 0 0 0 1 ZZZ Z\n",
                 "       55000 0 0 0 0 0 0 0 ZZZ Z\n",
                 "       63000 0 0 0 0 0 0 0 10Z X\n",
                 "       64000 0 0 0 0 0 0 0 HL0 0\n",
             })
            EXPECT_NE(list.find(row), std::string::npos) << row << list;
    }
}

// A cell with its own input wire delay and propagation delay in three instances (100 ps
// and 1 ns, 300/500 ps and 2 ns, the defaults 0 and 1 ns): each output follows with its own
// delays whether the instances share one specialised copy or not, and both ways.
TEST_F(VitalAccelRun, InstancesOfACellKeepTheirOwnDelays)
{
    for (const Edition &edition : kEditions) {
        SCOPED_TRACE(edition.name);
        Analyse(edition, {"vital_cells.vhd", "vital_cells.do"});
        const std::string shared = Listed({"-.d2"}, "vital_cells", "40ns", "vital_cells.do");
        // The elaboration's trace: the second and third instance duplicate the first.
        EXPECT_EQ(CountOf(korvantest::ReadFile(File("elab.log")),
                          "Duplicating previous elaboration..."),
                  2u);
        EXPECT_EQ(shared, Listed({"-.ns"}, "vital_cells", "40ns", "vital_cells.do"));
        EXPECT_EQ(shared, Listed({"-noaccel", "vital"}, "vital_cells", "40ns", "vital_cells.do"));
        for (const char *row : {"       10000 1 0 0 0\n", "       11000 1 0 0 1\n",
                                "       11100 1 1 0 1\n", "       12300 1 1 1 1\n",
                                "       21000 0 1 1 0\n", "       21100 0 0 1 0\n",
                                "       22500 0 0 0 0\n"})
            EXPECT_NE(shared.find(row), std::string::npos) << row << shared;
    }
}

} // namespace
