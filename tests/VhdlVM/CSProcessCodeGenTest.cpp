// Processes and concurrent statements of architectures that zorak analysed: which become
// wires and which run code, the prologs that make their drivers and sensitivity, guard
// processes, postponed marking, markers of concurrent statements, runs on the kernel, and
// S'DELAYED following its prefix.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "AnalysedElabKit.h"
#include "ArchElabKit.h"
#include "TestSupport.h"
#include "VhdlVM/CSRTProcess.h"

namespace {

using namespace elabtest;

// Elaborates entity top of vhdl, runs it to stopNs when given, and answers the reports,
// then "== prologs", the prologs, "== processes", the process kinds, "== objects" and the
// objects' values, then each "== code <i>" asked for.
std::string Elaborate(const std::string &vhdl, int64_t stopNs, std::vector<int> codes = {})
{
    const AnalysedRun run = ElaborateAnalysed(vhdl, {}, [&] {
        ElaboratedArch arch = ElaborateArchitecture();
        if (!arch.record)
            return std::string("no architecture of top\n");
        std::string text = "== prologs\n" + arch.prologs;
        text += "== processes\n" + ProcessKinds(arch.record);
        for (int i : codes)
            text += "== code " + std::to_string(i) + "\n" + ProcessCode(arch.record, i);
        if (stopNs > 0)
            RunDesign(stopNs);
        return text + "== objects\n" + RecordObjects(arch.record);
    });
    EXPECT_EQ(run.analysis, "");
    return run.text;
}

// The text between "== title\n" and the next "== " line.
std::string Section(const std::string &text, const std::string &title)
{
    const std::string head = "== " + title + "\n";
    const size_t start = text.find(head);
    if (start == std::string::npos)
        return "missing " + title;
    const size_t from = start + head.size();
    const size_t end = text.find("\n== ", from - 1);
    return text.substr(from, end == std::string::npos ? std::string::npos : end + 1 - from);
}

// The prolog listed under "-- title", up to the next title; "missing" when there is none.
std::string PrologOf(const std::string &prologs, const std::string &title)
{
    const std::string head = "-- " + title + "\n";
    const size_t start = prologs.find(head);
    if (start == std::string::npos)
        return "missing";
    const size_t from = start + head.size();
    const size_t end = prologs.find("\n-- ", from - 1);
    return prologs.substr(from, end == std::string::npos ? std::string::npos : end + 1 - from);
}

// The prologs of statements only, without those of declarations.
std::string StatementPrologs(const std::string &prologs)
{
    std::string kept;
    bool keep = false;
    std::istringstream lines(prologs);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("-- ", 0) == 0)
            keep = line.size() < 13 || line.compare(line.size() - 13, 13, " declarations") != 0;
        if (keep && line != "-- declarations")
            kept += line + "\n";
    }
    return kept;
}

int CountOf(const std::string &text, const std::string &pattern)
{
    const std::regex re(pattern);
    return static_cast<int>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

// A process with WAIT statements toggling a clock, a sensitivity-list process counting its
// rising edges, a WAIT process without assignments counting them in a variable, a
// postponed process, and S'DELAYED(5 ns) sampled every nanosecond.
const char kClockedDesign[] = R"(
entity top is
end entity;
architecture a of top is
    signal clk : bit := '0';
    signal count : integer := 0;
    signal late : integer := 0;
    signal s : bit := '0';
    signal trace : bit_vector(0 to 19);
    signal mirror : bit;
    signal slow : integer;
begin
    mirror <= clk;
    slow <= transport count after 3 ns;
    clock : process
    begin
        wait for 5 ns;
        clk <= not clk;
    end process;
    counter : process (clk)
    begin
        if clk = '1' then
            count <= count + 1;
        end if;
    end process;
    watch : process
        variable ticks : integer := 0;
    begin
        wait until clk = '1';
        ticks := ticks + 1;
    end process;
    after_all : postponed process (count)
    begin
        late <= count * 10 after 1 ns;
    end process;
    stimulus : process
    begin
        wait for 3500 ps;
        s <= '1';
        wait for 4 ns;
        s <= '0';
        wait;
    end process;
    sample : process
        variable v : bit_vector(0 to 19);
    begin
        for i in 0 to 19 loop
            wait for 1 ns;
            v(i) := s'delayed(5 ns);
        end loop;
        trace <= v;
        wait;
    end process;
end architecture;
)";

TEST(CSProcessCodeGen, ProcessesRunOnTheKernel)
{
    const std::string text = Elaborate(kClockedDesign, 52);
    const std::string objects = Section(text, "objects");
    // Rising edges at 5, 15, 25, 35 and 45 ns.
    EXPECT_EQ(DumpedValue(objects, "count"), "5") << text;
    EXPECT_EQ(DumpedValue(objects, "clk"), "0") << text;
    EXPECT_EQ(DumpedValue(objects, "ticks"), "5") << text;
    // Wires: a copy of clk, and count 3 ns later (the fifth edge's count came at 45 ns).
    EXPECT_EQ(DumpedValue(objects, "mirror"), "0") << text;
    EXPECT_EQ(DumpedValue(objects, "slow"), "5") << text;
    EXPECT_EQ(DumpedValue(objects, "late"), "50") << text;
    // s is '1' from 3.5 to 7.5 ns, so s'DELAYED(5 ns) from 8.5 to 12.5 ns: the samples at
    // 9, 10, 11 and 12 ns.
    EXPECT_EQ(DumpedValue(objects, "trace"), "00000000111100000000") << text;
}

// Flip-flops whose code tests their clock and ends at once (a branch, or a conditional
// drive of a name), and the processes that only look like them: another statement after
// the IF, an ELSE, a second signal, a comparison with another signal, a variable's test.
const char kIdleWakeDesign[] = R"(
library ieee;
use ieee.std_logic_1164.all;
entity top is
end entity;
architecture a of top is
    signal clk : bit := '0';
    signal sclk : std_logic := '0';
    signal other : std_logic := '1';
    signal n_bit, n_sl, n_rise, n_fall, n_after, n_else, n_two, n_other : integer := 0;
    signal n_copy, n_var : integer := 0;
begin
    clock : process
    begin
        wait for 5 ns;
        clk <= not clk;
        sclk <= not sclk;
        if sclk = '0' then
            other <= 'H';
        else
            other <= '0';
        end if;
    end process;
    ff_bit : process (clk) begin if clk = '1' then n_bit <= n_bit + 1; end if; end process;
    ff_sl : process (sclk) begin if sclk = '1' then n_sl <= n_sl + 1; end if; end process;
    ff_rise : process (other) begin if rising_edge(other) then n_rise <= n_rise + 1; end if; end process;
    ff_fall : process (sclk) begin if falling_edge(sclk) then n_fall <= n_fall + 1; end if; end process;
    after_if : process (clk)
    begin
        if clk = '1' then n_after <= n_after + 100; end if;
        n_after <= n_after + 1;
    end process;
    with_else : process (clk)
    begin
        if clk = '1' then n_else <= n_else + 1; else n_else <= n_else + 10; end if;
    end process;
    two : process (clk, sclk) begin if clk = '1' then n_two <= n_two + 1; end if; end process;
    other_signal : process (sclk) begin if clk = '1' then n_other <= n_other + 1; end if; end process;
    ff_copy : process (clk) begin if clk = '1' then n_copy <= n_bit; end if; end process;
    var_test : process (clk)
        variable v : boolean := true;
    begin
        if v then n_var <= n_bit; end if;
    end process;
end architecture;
)";

// The idle wakes of the top record's plain processes in id order: "-" for none, else
// the values for which the process sleeps.
std::string IdleWakesOfTop()
{
    std::string text;
    for (int id = 0; id < CSRTProcessBase::GetNumProcesses(); ++id) {
        const CSRTProcessBase *process = CSRTProcessBase::GetProcess(id);
        if (!process || process->GetElabInfo() != TopRecord() ||
            CSRTProcessBase::IsDynamicProcess(id))
            continue;
        const CSRTProcessBase::IdleWake wake =
            static_cast<size_t>(id) < CSRTProcessBase::IdleWakes.size()
                ? CSRTProcessBase::IdleWakes[static_cast<size_t>(id)]
                : CSRTProcessBase::IdleWake{};
        switch (wake.test) {
        case CSRTProcessBase::kIdleWhenEqual:
            text += "= " + std::to_string(wake.value) + "\n";
            break;
        case CSRTProcessBase::kIdleWhenOther:
            text += "/= " + std::to_string(wake.value) + "\n";
            break;
        case CSRTProcessBase::kIdleWhenInSet:
            text += "in";
            for (int value = 0; value < 32; ++value) {
                if ((static_cast<uint32_t>(wake.value) >> value) & 1)
                    text += " " + std::to_string(value);
            }
            text += "\n";
            break;
        default:
            text += "-\n";
            break;
        }
    }
    return text;
}

TEST(CSProcessCodeGen, FlipFlopsSleepThroughTheEdgeTheyIgnore)
{
    // The optimised run finds the idle wakes and gives the values of the run without
    // (-nocycleopt): rising clk edges at 5 .. 45 ns, falling ones at 10 .. 50 ns; other
    // goes 'H' with the rising edges of sclk and '0' with the falling ones, so it rises
    // (X01 '1' from '0') at 15 .. 45 ns: at 5 ns it came from '1'.
    const auto run = [](bool noWireOpt) {
        TopUnit top{"top(a)", {}, {}, "52 ns", noWireOpt};
        return ElaborateAnalysedTop(kIdleWakeDesign, top,
                                    [] { return TopObjects() + "== idle\n" + IdleWakesOfTop(); });
    };
    const AnalysedRun optimised = run(false);
    const AnalysedRun plain = run(true);
    ASSERT_EQ(optimised.analysis, "");
    const std::string values = optimised.text.substr(0, optimised.text.find("== idle"));
    EXPECT_EQ(values, plain.text.substr(0, plain.text.find("== idle")));
    for (const char *value : {"n_bit = 5", "n_sl = 5", "n_rise = 4", "n_fall = 5",
                              "n_after = 11", "n_else = 65", "n_two = 5", "n_other = 5",
                              "n_copy = 4", "n_var = 5"})
        EXPECT_NE(values.find(value), std::string::npos) << value << " missing in\n" << values;
    // In process order: ff_bit, ff_sl, ff_rise (asleep but for '1' and 'H'), ff_fall (but
    // for '0' and 'L'), the four that are woken by every event, ff_copy (a conditional
    // drive), var_test (a variable's test).
    EXPECT_EQ(Section(optimised.text + "== end\n", "idle"),
              "= 0\n/= 3\nin 0 1 2 4 5 6 8\nin 0 1 3 4 5 7 8\n-\n-\n-\n-\n= 0\n-\n")
        << optimised.text;
    EXPECT_EQ(Section(plain.text + "== end\n", "idle"), "-\n-\n-\n-\n-\n-\n-\n-\n-\n-\n");
}

TEST(CSProcessCodeGen, ProcessKindsAndMarks)
{
    const std::string kinds = Section(Elaborate(kClockedDesign, 0), "processes");
    // The process driving S'DELAYED comes first: a transport wire.
    EXPECT_EQ(kinds, "CSRTSimpleWireWithDelay<CSRTDriver4, 0, 1>\n"
                     "CSRTSimpleWireProcess<CSRTDriver4, 0>\n"
                     "CSRTSimpleWireWithDelay<CSRTDriver4, 1, 1>\n"
                     "CSRTDynProcess dyn\n"
                     "CSRTProcess\n"
                     "CSRTDynProcess dyn\n"
                     "CSRTProcess postponed\n"
                     "CSRTDynProcess dyn\n"
                     "CSRTDynProcess dyn\n");
}

// Prologs: a sensitivity-list process without drivers still gets 952 and its sensitivity;
// a WAIT process without assignments gets none; drivers by longest static prefix (v(3)
// and v give one entry v, r.a and r.b two) and by the class of their values.
TEST(CSProcessCodeGen, PrologsGolden)
{
    const std::string text = Elaborate(R"(
entity top is
end entity;
architecture a of top is
    type pair is record
        a : integer;
        b : real;
    end record;
    signal s : bit;
    signal v : bit_vector(0 to 3);
    signal r : pair;
    signal t : time;
begin
    listen : process (s, v)
        variable n : integer;
    begin
        n := n + 1;
    end process;
    waiter : process
        variable n : integer;
    begin
        wait on s;
        n := n + 1;
    end process;
    drive : process (s)
    begin
        v(3) <= s;
        v <= "0101";
        r.a <= 1;
        r.b <= 2.0;
        t <= 5 ns;
    end process;
end architecture;
)",
                                       0);
    korvantest::ExpectGolden(StatementPrologs(Section(text, "prologs")),
                             std::string(KORVAN_FIXTURES) + "/elab/process_prologs.txt");
}

// Which concurrent assignments become which wire, and which stay processes.
TEST(CSProcessCodeGen, WireTable)
{
    const std::string text = Elaborate(R"(
entity top is
end entity;
architecture a of top is
    type pair is record
        a : integer;
        b : real;
    end record;
    signal b0, b1, b2, b3, b4, b5, b6 : bit;
    signal i0, i1, i2 : integer;
    signal t0, t1 : time;
    signal r0, r1 : real;
    signal v0, v1, v2, v3 : bit_vector(0 to 3);
    signal big : bit_vector(0 to 7);
    signal p0, p1 : pair;
    alias low : bit_vector(0 to 3) is big(0 to 3);
begin
    b1 <= b0;
    i1 <= i0 after 2 ns;
    t1 <= transport t0 after 2 ns;
    r1 <= r0;
    v1 <= v0;
    p1 <= transport p0 after 1 ns;
    b3 <= v0(2);
    i2 <= p0.a after 1 ns;
    b2 <= reject 1 ns inertial b0 after 2 ns;
    b4 <= b0 and b1;
    v2 <= big(0 to 3);
    b6 <= b0 after t0;
    v3 <= low;
    postponed b5 <= b0;
end architecture;
)",
                                       0);
    EXPECT_EQ(Section(text, "processes"), "CSRTSimpleWireProcess<CSRTDriver4, 0>\n"
                                          "CSRTSimpleWireWithDelay<CSRTDriver4, 1, 0>\n"
                                          "CSRTSimpleWireWithDelay<CSRTDriver8, 2, 1>\n"
                                          "CSRTSimpleWireProcess<CSRTDriver8, 3>\n"
                                          "CSRTArrayWire\n"
                                          "CSRTRecordWireWDelayT\n"
                                          "CSRTSimpleWireProcess<CSRTDriver4, 0>\n"
                                          "CSRTSimpleWireWithDelay<CSRTDriver4, 1, 0>\n"
                                          // REJECT, an expression, a slice, a delay that
                                          // is no literal, a part of a larger array
                                          "CSRTProcess\n"
                                          "CSRTProcess\n"
                                          "CSRTProcess\n"
                                          "CSRTProcess\n"
                                          "CSRTProcess\n"
                                          // postponed: runs last in its time step
                                          "CSRTProcess postponed\n")
        << text;
}

// A copy onto a signal of a narrower subtype is no wire: its statement checks each value it
// drives (LRM 93 8.4.1), as without the wire optimisation.
TEST(CSProcessCodeGen, NarrowingCopyChecksTheTargetSubtypeAtItsStatement)
{
    const char *design = R"(
entity top is
end entity;
architecture a of top is
    signal i : integer := 3;
    signal n : natural;
begin
    n <= i;
    i <= -1 after 2 ns;
end architecture;
)";
    const std::string text = Elaborate(design, 5);
    EXPECT_NE(text.find("Error: CSSIM0023: design.vhd: (line 8): Value -1 out of range (0, "
                        "2147483647)\n    At design.vhd: (line 8)"),
              std::string::npos)
        << text;
    const std::string processes = Section(Elaborate(design, 0), "processes");
    EXPECT_EQ(processes.find("Wire"), std::string::npos) << processes;
}

// A guard reading s and t is sensitive to both; a constant guard to nothing.
TEST(CSProcessCodeGen, GuardProcesses)
{
    const std::string text = Elaborate(R"(
entity top is
end entity;
architecture a of top is
    signal s, t : bit := '0';
    signal q : bit;
    signal k : integer;
begin
    s <= '1' after 2 ns;
    watched : block (s = '1' and t = '0')
    begin
        q <= guarded '1';
    end block;
    fixed : block (true)
    begin
        k <= guarded 7;
    end block;
end architecture;
)",
                                       10);
    const std::string prologs = Section(text, "prologs");
    const std::string watched = PrologOf(prologs, "watched guard");
    EXPECT_EQ(CountOf(watched, "(^|\n)NewProcess"), 1) << prologs;
    EXPECT_EQ(CountOf(watched, "(^|\n)AddSens "), 2) << prologs;
    EXPECT_EQ(PrologOf(prologs, "fixed guard"), "missing") << prologs;
    EXPECT_EQ(CountOf(Section(text, "processes"), "CSRTGuardProcess guard"), 2) << text;
    // The guarded assignments follow their guards.
    const std::string objects = Section(text, "objects");
    EXPECT_EQ(DumpedValue(objects, "q"), "1") << text;
    EXPECT_EQ(DumpedValue(objects, "k"), "7") << text;
}

// A conditional assignment is one statement: one marker, and with literal values one
// conditional drive; a selected assignment carries one marker too.
TEST(CSProcessCodeGen, ConcurrentAssignmentsCarryOneMarker)
{
    const std::string text = Elaborate(R"(
entity top is
end entity;
architecture a of top is
    signal c, x, y : bit;
    signal n : integer;
begin
    x <= '1' when c = '1' else '0';
    with n select
        y <= '1' when 1 | 2,
             c when 3,
             '0' when others;
end architecture;
)",
                                       0, {0, 1});
    const std::string conditional = Section(text, "code 0");
    EXPECT_EQ(CountOf(conditional, "(^|\n)Marker"), 1) << conditional;
    EXPECT_EQ(CountOf(conditional, "(^|\n)SelectDriveInt"), 1) << conditional;
    const std::string selected = Section(text, "code 1");
    EXPECT_EQ(CountOf(selected, "(^|\n)Marker"), 1) << selected;
}

} // namespace
