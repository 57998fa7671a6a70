// SDF annotation onto an elaborated design: the instances that requests and cells find,
// how values map onto each VITAL delay type, every annotation message, instances of one
// specialisation sharing values, and the negative-constraint pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SdfAnnotateKit.h"
#include "Sdf/CSSdfGenericSlot.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSRTArray.h"

namespace {

using sdftest::Annotate;
using sdftest::Request;

// A testbench of count mapcell instances m0, m1, ...
std::string MapBench(int count)
{
    // Declares z8 and z3 as VitalDelayArrayType01 and z2 as VitalDelayArrayType01ZX. Each instance
    // maps these constants onto its array generics, so those generics get these ranges: tpd_va_vy
    // prints indices [7] down to [0].
    std::string vhdl = sdftest::VitalFixture("mapcell.vhd") +
                       "use work.sdf_vital_types.all;\nentity tb is\nend entity tb;\n"
                       "architecture bench of tb is\n"
                       "    signal s : bit;\n    signal v : bit_vector(3 downto 0);\n"
                       "    constant z8 : VitalDelayArrayType01(7 downto 0) := (others => (0 ns, 0 ns));\n"
                       "    constant z3 : VitalDelayArrayType01(2 downto 0) := (others => (0 ns, 0 ns));\n"
                       "    constant z2 : VitalDelayArrayType01ZX(1 downto 0) := "
                       "(others => (others => 0 ns));\nbegin\n";
    // Every instance is mapped the same way, so m0, m1 and so on differ only in their label. A
    // row's cell therefore changes its own instance alone.
    for (int i = 0; i < count; ++i)
        vhdl += "    m" + std::to_string(i) +
                " : entity work.mapcell generic map (tpd_va_vy => z8, tipd_vd => z3, tpd_d_vy => z2)"
                " port map (s, s, s, s, s, s, s, open, v, v, v, open);\n";
    return vhdl + "end architecture bench;\n";
}

std::string SdfFile(const std::string &cells)
{
    // TIMESCALE 1ns makes a bare value such as (3) mean 3 ns.
    return "(DELAYFILE (SDFVERSION \"4.0\") (TIMESCALE 1ns)\n" + cells + ")\n";
}

// One row: the entries of a cell (inside DELAY or TIMINGCHECK as written), the generic
// shown, the value expected (after the messages expected for the row).
struct MapRow {
    // Written as it would appear inside the CELL, after the INSTANCE.
    std::string entries;
    std::string generic;
    // Message lines, each ending in '\n', come before the value. The split below takes the text
    // after the last newline as the value.
    std::string expected;
};

TEST(SdfMapping, ValuesMapOntoEveryDelayType)
{
    const std::string ns = "000000"; // values in femtoseconds: 1 ns is 1000000
    // Builds n ns written out in femtoseconds; for example, t(3) is "3000000".
    const auto t = [&](int n) { return std::to_string(n) + ns; };
    // The INCREMENT and partial rows add to or keep the values declared in mapcell.vhd. The
    // expected (8 9) from (1) (2) means tpd_b_y starts at 7 ns on both transitions. In the (1:2:3)
    // (::4) row, the typical value 2 is taken for the first transition and the empty typical keeps
    // 7 for the second.
    const std::vector<MapRow> rows = {
        {"(DELAY (ABSOLUTE (IOPATH a y (1))))", "tpd_a_y", t(1)},
        {"(DELAY (ABSOLUTE (IOPATH A Y (3))))", "tpd_a_y", t(3)},
        {"(DELAY (ABSOLUTE (IOPATH b y (1))))", "tpd_b_y", "(" + t(1) + " " + t(1) + ")"},
        {"(DELAY (ABSOLUTE (IOPATH b y (1) (2))))", "tpd_b_y", "(" + t(1) + " " + t(2) + ")"},
        {"(DELAY (INCREMENT (IOPATH b y (1) (2))))", "tpd_b_y", "(" + t(8) + " " + t(9) + ")"},
        {"(DELAY (ABSOLUTE (IOPATH b y (1:2:3) (::4))))", "tpd_b_y", "(" + t(2) + " " + t(7) + ")"},
        {"(DELAY (ABSOLUTE (IOPATH c y (1))))", "tpd_c_y",
         "(" + t(1) + " " + t(1) + " " + t(1) + " " + t(1) + " " + t(1) + " " + t(1) + ")"},
        {"(DELAY (ABSOLUTE (IOPATH c y (1) (2))))", "tpd_c_y",
         "(" + t(1) + " " + t(2) + " " + t(1) + " " + t(1) + " " + t(2) + " " + t(2) + ")"},
        {"(DELAY (ABSOLUTE (IOPATH c y (1) (2) (3))))", "tpd_c_y",
         "(" + t(1) + " " + t(2) + " " + t(3) + " " + t(1) + " " + t(3) + " " + t(2) + ")"},
        {"(DELAY (ABSOLUTE (IOPATH c y (1) (2) (3) (4) (5) (6))))", "tpd_c_y",
         "(" + t(1) + " " + t(2) + " " + t(3) + " " + t(4) + " " + t(5) + " " + t(6) + ")"},
        {"(DELAY (ABSOLUTE (IOPATH d y (1))))", "tpd_d_y",
         "(" + t(1) + " " + t(1) + " " + t(1) + " " + t(1) + " " + t(1) + " " + t(1) + " " +
             t(9) + " " + t(9) + " " + t(9) + " " + t(9) + " " + t(9) + " " + t(9) + ")"},
        {"(DELAY (ABSOLUTE (IOPATH d y (1) (2) (3) (4) (5) (6))))", "tpd_d_y",
         "(" + t(1) + " " + t(2) + " " + t(3) + " " + t(4) + " " + t(5) + " " + t(6) + " " +
             t(9) + " " + t(9) + " " + t(9) + " " + t(9) + " " + t(9) + " " + t(9) + ")"},
        {"(DELAY (ABSOLUTE (IOPATH d y (1) (2) (3) (4) (5) (6) (7) (8) (9) (10) (11) (12))))",
         "tpd_d_y",
         "(" + t(1) + " " + t(2) + " " + t(3) + " " + t(4) + " " + t(5) + " " + t(6) + " " +
             t(7) + " " + t(8) + " " + t(9) + " " + t(10) + " " + t(11) + " " + t(12) + ")"},
        // RETAIN values by the number of path values and of RETAIN values.
        {"(DELAY (ABSOLUTE (IOPATH d y (RETAIN (5)) (1))))", "tpd_d_y",
         "(" + t(1) + " " + t(1) + " " + t(1) + " " + t(1) + " " + t(5) + " " + t(1) + " " +
             t(9) + " " + t(9) + " " + t(9) + " " + t(9) + " " + t(9) + " " + t(9) + ")"},
        {"(DELAY (ABSOLUTE (IOPATH d y (RETAIN (5) (6)) (1) (2))))", "tpd_d_y",
         "(" + t(1) + " " + t(2) + " " + t(5) + " " + t(1) + " " + t(6) + " " + t(2) + " " +
             t(9) + " " + t(9) + " " + t(9) + " " + t(9) + " " + t(9) + " " + t(9) + ")"},
        {"(DELAY (ABSOLUTE (IOPATH d y (RETAIN (4) (5) (6)) (1) (2) (3))))", "tpd_d_y",
         "(" + t(1) + " " + t(2) + " " + t(3) + " " + t(1) + " " + t(3) + " " + t(2) + " " +
             t(4) + " " + t(9) + " " + t(5) + " " + t(9) + " " + t(9) + " " + t(6) + ")"},
        {"(DELAY (ABSOLUTE (IOPATH d y (RETAIN (6) (5)) (1) (2) (3))))", "tpd_d_y",
         "(" + t(1) + " " + t(2) + " " + t(3) + " " + t(1) + " " + t(3) + " " + t(2) + " " +
             t(6) + " " + t(9) + " " + t(5) + " " + t(9) + " " + t(9) + " " + t(5) + ")"},
        {"(DELAY (ABSOLUTE (IOPATH c y (RETAIN (5)) (1) (2) (3))))", "tpd_c_y",
         "(" + t(1) + " " + t(2) + " " + t(3) + " " + t(1) + " " + t(3) + " " + t(2) + ")"},
        // Indexed ports: the bit's distance from the port's right end, counted from the
        // generic's right end.
        {"(DELAY (ABSOLUTE (IOPATH va[2] y (1))))", "tpd_va_y",
         "[3]0 [2]" + t(1) + " [1]0 [0]0"},
        {"(DELAY (ABSOLUTE (IOPATH vc[2] y (1))))", "tpd_vc_y",
         "[0]0 [1]" + t(1) + " [2]0 [3]0"},
        {"(DELAY (ABSOLUTE (IOPATH va[1] vy[0] (1) (2))))", "tpd_va_vy",
         "[7](0 0) [6](0 0) [5](0 0) [4](0 0) [3](0 0) [2](" + t(1) + " " + t(2) +
             ") [1](0 0) [0](0 0)"},
        {"(DELAY (ABSOLUTE (IOPATH va[2:1] vy[1:0] (1))))", "tpd_va_vy",
         "[7](0 0) [6](0 0) [5](" + t(1) + " " + t(1) + ") [4](" + t(1) + " " + t(1) +
             ") [3](" + t(1) + " " + t(1) + ") [2](" + t(1) + " " + t(1) + ") [1](0 0) [0](0 0)"},
        // The bits of a range in ascending order: 0 to 2 are written before 3 is refused.
        {"(DELAY (ABSOLUTE (PORT vd[3:0] (1))))", "tipd_vd",
         "Error: CSSDF0016: design.vhd: (line 99): Bad index '3' for Vital generic 'tipd_vd' "
         "on cell 'mapcell'\n[2](" + t(1) + " " + t(1) + ") [1](" + t(1) + " " + t(1) +
             ") [0](" + t(1) + " " + t(1) + ")"},
        {"(TIMINGCHECK (BIDIRECTSKEW a b (1) (2)))", "tskew_a_b_noedge_noedge", t(1)},
        {"(TIMINGCHECK (BIDIRECTSKEW a b (1) (2)))", "tskew_b_a_noedge_noedge", t(2)},
    };
    std::string cells;
    std::vector<std::string> show;
    std::string expected;
    // Row i annotates instance m<i> only, so one SDF file and one elaboration check every row at
    // once.
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string instance = "m" + std::to_string(i);
        cells += "(CELL (CELLTYPE \"mapcell\") (INSTANCE " + instance + ") " + rows[i].entries +
                 ")\n";
        // The show entries follow row order, and the output lists values in show order, which the
        // expected text relies on.
        show.push_back(instance + "." + rows[i].generic);
    }
    // The messages come first, then the values.
    std::string messages;
    std::string values;
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string &row = rows[i].expected;
        // For a row with no newline, split is npos: nothing is added to the messages and the whole
        // row is the value.
        const size_t split = row.rfind('\n');
        if (split != std::string::npos)
            messages += row.substr(0, split + 1);
        values += show[i] + "=" + row.substr(split == std::string::npos ? 0 : split + 1) + "\n";
    }
    // One request with an empty path, so the cells are matched against instances below the top.
    EXPECT_EQ(Annotate(MapBench(static_cast<int>(rows.size())), "tb(bench)", {{"", SdfFile(cells)}},
                       show),
              messages + values);
}


// The cell library and testbench of tests/fixtures/Sdf/vital.
std::string Cells()
{
    // Concatenated into one design text so that tb can instantiate the cells and the wrapper.
    return sdftest::VitalFixture("cells.vhd") + sdftest::VitalFixture("wrap.vhd") +
           sdftest::VitalFixture("tb.vhd");
}

std::string Inverter(const std::string &instance, const std::string &entries)
{
    // With an empty instance the text is "(INSTANCE)". The cases below show such a cell annotating
    // the instance the request path names.
    return "(CELL (CELLTYPE \"inv\") (INSTANCE" + (instance.empty() ? "" : " " + instance) +
           ") (DELAY " + entries + "))\n";
}

TEST(SdfFinding, RequestsAndCellsFindTheirInstances)
{
    const std::string note = " for SDF annotation (Note: SDF Instance names are case-sensitive "
                             "and the VHDL compiler converts ordinary VHDL instance names to "
                             "lower case)\n";
    // A found instance shows 3000000 on both transitions of tpd_a_y, and a missed one keeps
    // 1000000.
    const std::string one = "(ABSOLUTE (IOPATH a y (3)))"; // the default is 1 ns
    struct Case {
        std::vector<Request> requests;
        std::vector<std::string> show;
        std::string expected;
    };
    // Each case elaborates afresh, so every generic starts from its declared value and cases
    // cannot see each other's annotation.
    const std::vector<Case> cases = {
        // Request paths are labels as written, below the top; a miss joins the next word,
        // so blk/u3 names the instance labelled blk:u3 and gen(1)/u4 the one in the second
        // iteration.
        {{{"/U1", SdfFile(Inverter("", one))},
          {"blk/u3", SdfFile(Inverter("", one))},
          {"gen(1)/u4", SdfFile(Inverter("", one))},
          {"/tb/u1", SdfFile(Inverter("", one))}},
         {"u1.tpd_a_y", "blk:u3.tpd_a_y", "gen(0):u4.tpd_a_y", "gen(1):u4.tpd_a_y"},
         "Error: CSSDF0009: Could not find instance '/U1'" + note +
             "Error: CSSDF0009: Could not find instance '/tb/u1'" + note +
             "u1.tpd_a_y=(1000000 1000000)\nblk:u3.tpd_a_y=(3000000 3000000)\n"
             "gen(0):u4.tpd_a_y=(1000000 1000000)\ngen(1):u4.tpd_a_y=(3000000 3000000)\n"},
        // Cell paths find labels in any case, one level each: not inside a block.
        {{{"", SdfFile(Inverter("U1", one) + Inverter("blk.u3", one))}},
         {"u1.tpd_a_y", "blk:u3.tpd_a_y"},
         "Error: CSSDF0010: r0.sdf: Could not find instance 'blk.u3' of cell 'inv'\n"
         "u1.tpd_a_y=(3000000 3000000)\nblk:u3.tpd_a_y=(1000000 1000000)\n"},
        // The wildcard: every inv instance once (an increment shows it), wherever it is, but
        // nothing below a match: w is an inv instance (bound to wrap), its inner one is not
        // reached.
        {{{"/", SdfFile(Inverter("*", "(INCREMENT (IOPATH a y (1)))"))}},
         {"u1.tpd_a_y", "u2.tpd_a_y", "blk:u3.tpd_a_y", "gen(0):u4.tpd_a_y", "w.tpd_a_y",
          "w.inner.tpd_a_y"},
         "u1.tpd_a_y=(2000000 2000000)\nu2.tpd_a_y=(2000000 2000000)\n"
         "blk:u3.tpd_a_y=(2000000 2000000)\ngen(0):u4.tpd_a_y=(2000000 2000000)\n"
         "w.tpd_a_y=(2000000 2000000)\nw.inner.tpd_a_y=(1000000 1000000)\n"},
        // A cell type other than the instance's entity.
        {{{"", SdfFile("(CELL (CELLTYPE \"DFF\") (INSTANCE u1) (DELAY " + one + "))")}},
         {"u1.tpd_a_y"},
         "Error: CSSDF0022: CELLTYPE mismatch for instance 'u1'. SDF indicates dff, expected "
         "inv\nError: CSSDF0010: r0.sdf: Could not find instance 'u1' of cell 'DFF'\n"
         "u1.tpd_a_y=(1000000 1000000)\n"},
    };
    // The first shown item labels a failing case in the test output.
    for (const Case &c : cases)
        EXPECT_EQ(Annotate(Cells(), "tb(cells)", c.requests, c.show), c.expected) << c.show[0];
}

TEST(SdfMessages, EveryAnnotationErrorIsReportedAtItsDeclaration)
{
    // Two runs of six cells each, so that the error limit cuts none of them off.
    const std::vector<std::vector<std::string>> runs = {
        {"(DELAY (ABSOLUTE (IOPATH a q (1))))", "(DELAY (ABSOLUTE (IOPATH va y (1))))",
         "(DELAY (ABSOLUTE (IOPATH a[0] y (1))))", "(DELAY (ABSOLUTE (IOPATH zz y (1))))",
         "(DELAY (ABSOLUTE (IOPATH e[0] y (1))))", "(DELAY (ABSOLUTE (IOPATH f y (1))))"},
        {"(DELAY (ABSOLUTE (IOPATH a y (1) (2)) (IOPATH b y (1) (2) (3))))",
         "(DELAY (ABSOLUTE (IOPATH g y (1))))", "(DELAY (ABSOLUTE (CONDELSE (IOPATH a y (1)))))",
         "(DELAY (ABSOLUTE (IOPATH d vy[0] (RETAIN (1) (2) (3)) (1))))",
         "(DELAY (ABSOLUTE (IOPATH d vy[0] (RETAIN (1)) (1) (2) (3) (4) (5) (6) (7) (8) (9) "
         "(10) (11) (12))))",
         "(DELAY (ABSOLUTE (DEVICE (1))))"},
    };
    // Each expected line appends its two-digit code; for example, at + "11" reads "Error:
    // CSSDF0011".
    const std::string at = "Error: CSSDF00";
    const std::string cell = " on cell 'mapcell'";
    const std::vector<std::string> expected = {
        at + "11: Vital generic 'tpd_a_q' missing" + cell + "\n" +
            at + "12: design.vhd: (line 96): Vital generic 'tpd_va_y' is of wrong type" + cell +
            ". A non array type (VitalDelayType, VitalDelayType01, etc.) expected\n" +
            at + "13: design.vhd: (line 92): Vital generic 'tpd_a_y' is of wrong type" + cell +
            ". An array type (VitalDelayArrayType, VitalDelayArrayType01, etc.) expected\n" +
            at + "14: design.vhd: (line 103): Vital port 'zz' referenced in Vital generic "
                 "'tpd_zz_y'" + cell + " is missing.\n" +
            at + "15: design.vhd: (line 107): Vital port 'e' referenced in Vital generic "
                 "'tpd_e_y'" + cell + " is expected to be a vector type.\n" +
            at + "17: design.vhd: (line 105): Unexpected type 'vitaldelaytype01z' for Vital "
                 "generic 'tpd_f_y'" + cell + "\n",
        // A scalar takes its first value after the message; an array keeps its values.
        at + "18: design.vhd: (line 92): Too many values '2' for Vital generic 'tpd_a_y'" + cell +
            ". Expected a maximum of '1' value(s)\n" +
            at + "18: design.vhd: (line 93): Too many values '3' for Vital generic 'tpd_b_y'" +
            cell + ". Expected a maximum of '2' value(s)\n" +
            at + "19: design.vhd: (line 106): Generic 'tpd_g_y' of cell 'mapcell' is not a vital "
                 "generic\n" +
            at + "23: CONDELSE not allowed for VHDL annotation\n" +
            at + "24: design.vhd: (line 100): Expecting type 'VitalDelayType01ZX' for generic "
                 "'tpd_d_vy'" + cell + " when 3 RETAIN values exist in SDF\n" +
            at + "25: design.vhd: (line 100): Cannot have more than 6 delays specified in SDF for "
                 "generic 'tpd_d_vy'" + cell + " when one or more RETAIN values exist\n" +
            at + "26: VHDL/Vital annotation of DEVICE entries not supported\n"
            "m0.tpd_a_y=1000000\nm0.tpd_b_y=(7000000 7000000)\n",
    };
    // Instance m<i> gets cell i of the run, so each message comes from its own instance.
    for (size_t run = 0; run < runs.size(); ++run) {
        std::string cells;
        for (size_t i = 0; i < runs[run].size(); ++i)
            cells += "(CELL (CELLTYPE \"mapcell\") (INSTANCE m" + std::to_string(i) + ") " +
                     runs[run][i] + ")\n";
        // Only the second run shows values. The first expects messages alone, so its show list is
        // empty.
        const std::vector<std::string> show =
            run == 1 ? std::vector<std::string>{"m0.tpd_a_y", "m0.tpd_b_y"}
                     : std::vector<std::string>{};
        // Each run builds a bench with exactly as many instances as it has cells.
        EXPECT_EQ(Annotate(MapBench(static_cast<int>(runs[run].size())), "tb(bench)",
                           {{"", SdfFile(cells)}}, show),
                  expected[run]);
    }
}

// Whether two instances hold the very same array in a generic.
std::string SameArray(const std::string &first, const std::string &second,
                      const std::string &generic)
{
    // Both instances must be of one entity, because the generic name found in the first is used
    // for the second.
    CSElabInfo *a = sdftest::InstanceAt(first);
    CSElabInfo *b = sdftest::InstanceAt(second);
    const CSName *name = a->GetArch()->GetGenerics()->GetNameIgnoreCase(generic.c_str());
    const CSRTArray *inA = CSSdfGenericSlot(a, name).GetArray();
    const CSRTArray *inB = CSSdfGenericSlot(b, name).GetArray();
    // Compares the array pointers, so equal values held in separate storage still count as
    // different.
    return inA == inB ? "the same array\n" : "different arrays\n";
}

TEST(SdfSharing, InstancesOfOneSpecialisationShareUntilOneIsNamedAlone)
{
    // The instance text carries its own leading space, so "" gives "(INSTANCE)" for a cell aimed
    // at the request's own instance.
    const auto cell = [](const std::string &instance, const std::string &values) {
        return "(CELL (CELLTYPE \"mapcell\") (INSTANCE" + instance +
               ") (DELAY (ABSOLUTE (IOPATH b y " + values + "))))\n";
    };
    // Equal cells for m0 and m1 are one cell: m1 takes m0's values.
    const std::string both = cell(" m0", "(1) (2)") + cell(" m1", "(1) (2)");
    const std::vector<std::string> show = {"m0.tpd_b_y", "m1.tpd_b_y"};
    // Runs after the values are shown, so its line comes last in the output.
    const auto same = [] { return SameArray("m0", "m1", "tpd_b_y"); };
    // Two identical cells leave m0 and m1 holding one array with the values 1 and 2 ns.
    EXPECT_EQ(Annotate(MapBench(2), "tb(bench)", {{"", SdfFile(both)}}, show, same),
              "m0.tpd_b_y=(1000000 2000000)\nm1.tpd_b_y=(1000000 2000000)\nthe same array\n");
    // A later cell, or a second file, that names one of them changes that one only.
    EXPECT_EQ(Annotate(MapBench(2), "tb(bench)", {{"", SdfFile(both + cell(" m1", "(5)"))}}, show, same),
              "m0.tpd_b_y=(1000000 2000000)\nm1.tpd_b_y=(5000000 5000000)\ndifferent arrays\n");
    // The second request's path m0, with an instance-less cell, targets m0 alone. m0 takes 6 ns on
    // both transitions and m1 keeps (1 2).
    EXPECT_EQ(Annotate(MapBench(2), "tb(bench)", {{"", SdfFile(both)}, {"m0", SdfFile(cell("", "(6)"))}},
                       show, same),
              "m0.tpd_b_y=(6000000 6000000)\nm1.tpd_b_y=(1000000 2000000)\ndifferent arrays\n");
    // A value m0 received alone before is not copied into m1 with the shared cell.
    EXPECT_EQ(Annotate(MapBench(2), "tb(bench)",
                       {{"", SdfFile(cell(" m0", "(9)") + cell(" m0", "(1) (2)") +
                                     cell(" m1", "(1) (2)"))}},
                       {"m0.tpd_b_y", "m1.tpd_b_y"}),
              "m0.tpd_b_y=(1000000 2000000)\nm1.tpd_b_y=(1000000 2000000)\n");
}

TEST(SdfNegativeConstraints, ClockAndSignalDelaysShiftEveryInstance)
{
    // The NCC fixture provides nccbench, the dff instances ff0 and ff1, and the nccbad instance
    // bad.
    const std::string design = sdftest::VitalFixture("cells.vhd") + sdftest::VitalFixture("ncc.vhd");
    // A setup of -3 ns and a hold of -1 ns. In ff0 and ff1 the expected results are setup 0 with
    // ticd_clk 3 ns, and hold 4 ns with tisd_d_clk 4 ns.
    const std::string checks = "(TIMINGCHECK (SETUP d (posedge clk) (-3)) (HOLD d (posedge clk) (-1)))";
    // The wildcard instance applies the dff cell to both ff0 and ff1, so their expected values are
    // identical. The second cell gives bad only a setup of -2 ns.
    const std::string sdf = SdfFile(
        "(CELL (CELLTYPE \"dff\") (INSTANCE *) (DELAY (ABSOLUTE "
        "(COND rst == 1'b0 (IOPATH (posedge clk) q (5))) (COND clk (IOPATH d q (5))))) " +
        checks + ")\n(CELL (CELLTYPE \"nccbad\") (INSTANCE bad) (TIMINGCHECK (SETUP d (posedge "
        "clk) (-2))))\n");
    // Seven generics for each flip-flop in a fixed order; values below must follow the same order.
    std::vector<std::string> show;
    for (const char *instance : {"ff0", "ff1"}) {
        for (const char *generic :
             {"ticd_clk", "tisd_d_clk", "tsetup_d_clk_noedge_posedge", "thold_d_clk_noedge_posedge",
              "tpd_clk_q_rst_EQ_0_posedge", "tpd_d_q_clk", "tbpd_d_q_clk"})
            show.push_back(std::string(instance) + "." + generic);
    }
    show.push_back("bad.ticd_clk");
    show.push_back("bad.tbpd_d_q_clk");
    show.push_back("bad.tbpd_e_q_clk");
    // The clock path of 5 ns is expected as 2 ns, that is 3 ns less, matching ticd_clk.
    // tbpd_d_q_clk at 1 ns is tpd_d_q_clk's 5 ns less tisd_d_clk's 4 ns.
    std::string values;
    for (const char *instance : {"ff0", "ff1"})
        values += std::string(instance) + ".ticd_clk=3000000\n" + instance +
                  ".tisd_d_clk=4000000\n" + instance + ".tsetup_d_clk_noedge_posedge=0\n" +
                  instance + ".thold_d_clk_noedge_posedge=4000000\n" + instance +
                  ".tpd_clk_q_rst_EQ_0_posedge=(2000000 2000000 2000000 2000000 2000000 2000000)\n" +
                  instance + ".tpd_d_q_clk=(5000000 5000000)\n" + instance +
                  ".tbpd_d_q_clk=(1000000 1000000)\n";
    // Both CSSDF0020 and CSSDF0021 come from the negative-constraint pass on nccbad. Its ticd_clk
    // is still expected to be shifted to 2 ns from the -2 ns setup.
    EXPECT_EQ(Annotate(design, "nccbench(both)", {{"", sdf}}, show),
              "Error: CSSDF0020: design.vhd: (line 167): Missing generic 'tpd_d_q_clk' for to "
              "satisfy biased prop. delay in entity 'nccbad'\n"
              "Error: CSSDF0021: design.vhd: (line 169): Array lengths for generics 'tpd_e_q_clk' "
              "and 'tbpd_e_q_clk' do not match in entity 'nccbad'\n" +
                  values +
                  "bad.ticd_clk=2000000\nbad.tbpd_d_q_clk=(1000000 1000000)\n"
                  "bad.tbpd_e_q_clk=[0]3000000 [1]3000000 [2]3000000\n");
    // After an annotation error nothing is shifted.
    EXPECT_EQ(Annotate(design, "nccbench(both)",
                       {{"", SdfFile("(CELL (CELLTYPE \"dff\") (INSTANCE ff0) " + checks +
                                     " (DELAY (ABSOLUTE (IOPATH d nowhere (1)))))")}},
                       {"ff0.ticd_clk", "ff0.tsetup_d_clk_noedge_posedge"}),
              "Error: CSSDF0011: Vital generic 'tpd_d_nowhere' missing on cell 'dff'\n"
              "ff0.ticd_clk=0\nff0.tsetup_d_clk_noedge_posedge=-3000000\n");
}

} // namespace
