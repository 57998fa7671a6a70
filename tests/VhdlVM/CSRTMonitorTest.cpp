// The monitors on the real kernel: list files in the three header styles, with and without
// the delta column and with collapsed deltas, a freeze at 20 ns cancelled at 40 ns, the
// time window, a column name longer than the header, and the wave monitor's hand-over.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "Common/CSGlobals.h"
#include "ForceTestKit.h"
#include "KernelTestKit.h"
#include "TreeKit.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlVM/CSCancelForceProcess.h"
#include "VhdlVM/CSRTForceDriverHelper.h"
#include "VhdlVM/CSRTMonitor.h"

namespace {

using namespace kerneltest;

std::string Golden(const char *name)
{
    return std::string(KORVAN_FIXTURES) + "/VhdlVM/" + name;
}

// signal clk : bit := '0';             -- toggles every 5 ns up to 50 ns
// signal count : integer := 0;         -- counts rising edges, one delta later
// signal state : fsm := idle;          -- count mod 3, one more delta later
// count is frozen at 99 from 20 ns; the freeze is cancelled at 40 ns.
struct CounterDesign {
    explicit CounterDesign(DeclKit &kit, const char *countColumn = "count")
    {
        TestType *bit = kit.Enum("bit", {"'0'", "'1'"});
        TestType *integer = kit.Type("integer");
        integer->printWidth = 4;
        TestType *fsm = kit.Enum("fsm", {"idle", "busy", "done"});
        clk = new VhdlSignal(kit.Signal("clk"), bit, CSRTData_Int, 0);
        count = new VhdlSignal(kit.Signal("count"), integer, CSRTData_Int, 0);
        state = new VhdlSignal(kit.Signal("state"), fsm, CSRTData_Int, 0);
        forcing = new ForcingDriver(count, 99);

        auto *clock = new Process("clock", [this](Process &p, int label) {
            if (label != 0)
                p.AssignZero(clk, 1 - static_cast<int>(clk->Value()));
            if (label < 10)
                p.WaitFor(ns(5), label + 1);
            else
                p.WaitForever();
        });
        clk->NewDriver(clock);
        auto *counter = new SensitiveProcess("counter", {clk}, [this](SensitiveProcess &p) {
            if (clk->Value() == 1)
                p.AssignZero(count, static_cast<int>(count->Value()) + 1);
        });
        count->NewDriver(counter);
        auto *fsmProcess = new SensitiveProcess("fsm", {count}, [this](SensitiveProcess &p) {
            p.AssignZero(state, static_cast<int>(count->Value() % 3));
        });
        state->NewDriver(fsmProcess);
        new Process("forcer", [this](Process &p, int label) {
            if (label == 0)
                return p.WaitFor(ns(20), 1);
            auto *descr = new CSForceWaveDescr(-1, ns(40), CSForce_Freeze);
            forcing->Apply(CSForce_Freeze, 99);
            CSRTKernel::GetCancelForceProcess()->AddCancelForce(forcing, descr);
            descr->Deref();
            p.WaitForever();
        });

        CSRTMonitor *monitor = CSRTKernel::Monitor;
        monitor->Add(new CSRTListMonitorItem(clk, "clk"));
        monitor->Add(new CSRTListMonitorItem(count, countColumn));
        monitor->Add(new CSRTListMonitorItem(state, "state"));
    }
    ~CounterDesign() { delete forcing; }

    VhdlSignal *clk;
    VhdlSignal *count;
    VhdlSignal *state;
    ForcingDriver *forcing; // the front end's
};

struct ListSettings {
    CSRTListMonitor::HeaderStyle style = CSRTListMonitor::HeaderStacked;
    int deltas = 1;
    int collapse = 0;
    int64_t start = 0;
    int64_t end = INT64_MAX;
    const char *countColumn = "count";
};

class CSRTMonitorTest : public KernelTest {
protected:
    void TearDown() override
    {
        CSRTListMonitor::SetStyle(CSRTListMonitor::HeaderStacked);
        CSRTListMonitor::SetPrintDeltas(1);
        CSRTListMonitor::SetCollapseDeltas(0);
        CSRTListMonitor::SetFileName("velmar.lst");
        KernelTest::TearDown();
    }

    // Runs the counter design to 60 ns with a list monitor; the list file's text.
    std::string ListOf(const ListSettings &settings)
    {
        const std::string path = m_dir.File("velmar.lst");
        CSRTListMonitor::SetFileName(path.c_str());
        CSRTListMonitor::SetStyle(settings.style);
        CSRTListMonitor::SetPrintDeltas(settings.deltas);
        CSRTListMonitor::SetCollapseDeltas(settings.collapse);
        {
            Design design(false);
            auto *monitor = static_cast<CSRTListMonitor *>(CSRTKernel::CreateMonitorProcess());
            monitor->SetStartTime(settings.start);
            monitor->SetEndTime(settings.end);
            CounterDesign counter(m_kit, settings.countColumn);
            design.Start(ns(60));
        } // the monitor goes with the design, writing its pending row
        return korvantest::ReadFile(path);
    }

    DeclKit m_kit;
    korvantest::TempDir m_dir;
};

TEST_F(CSRTMonitorTest, StackedHeaderWithDeltasShowsTheFreezeFrom20To40ns)
{
    korvantest::ExpectGolden(ListOf({}), Golden("list_stacked.lst"));
    EXPECT_EQ(Output(), "");
}

TEST_F(CSRTMonitorTest, WithoutTheDeltaColumn)
{
    ListSettings settings;
    settings.deltas = 0;
    korvantest::ExpectGolden(ListOf(settings), Golden("list_nodeltas.lst"));
}

TEST_F(CSRTMonitorTest, CollapsedDeltasKeepTheLastRowOfEachTime)
{
    ListSettings settings;
    settings.collapse = 1;
    korvantest::ExpectGolden(ListOf(settings), Golden("list_collapsed.lst"));
}

TEST_F(CSRTMonitorTest, VerticalHeader)
{
    ListSettings settings;
    settings.style = CSRTListMonitor::HeaderVertical;
    korvantest::ExpectGolden(ListOf(settings), Golden("list_vertical.lst"));
}

TEST_F(CSRTMonitorTest, WrappedHeader)
{
    ListSettings settings;
    settings.style = CSRTListMonitor::HeaderWrapped;
    settings.countColumn = "count_of_edges";
    korvantest::ExpectGolden(ListOf(settings), Golden("list_wrapped.lst"));
}

// A stacked name longer than the header so far shifts the header and every row right.
TEST_F(CSRTMonitorTest, ALongNameShiftsHeaderAndRows)
{
    ListSettings settings;
    settings.deltas = 0;
    settings.countColumn = "the_number_of_rising_clock_edges";
    korvantest::ExpectGolden(ListOf(settings), Golden("list_longname.lst"));
}

// Rows before the window are not written; the file closes once time passes its end.
TEST_F(CSRTMonitorTest, OnlyRowsInsideTheTimeWindow)
{
    ListSettings settings;
    settings.start = ns(15);
    settings.end = ns(25);
    korvantest::ExpectGolden(ListOf(settings), Golden("list_window.lst"));
}

TEST_F(CSRTMonitorTest, NoFileWithoutColumnsOrBeforeTheWindow)
{
    const std::string path = m_dir.File("velmar.lst");
    CSRTListMonitor::SetFileName(path.c_str());
    {
        Design design(false);
        CSRTKernel::CreateMonitorProcess();
        new Process("idle", [](Process &p, int) { p.WaitFor(ns(5), 1); });
        design.Start(ns(20));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    ListSettings late;
    late.start = ns(100);
    EXPECT_EQ(ListOf(late), "");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(CSRTMonitorTest, AListFileThatCannotBeOpenedEndsTheProgram)
{
    CSRTListMonitor::SetFileName(m_dir.File("no/such/dir/velmar.lst").c_str());
    Design design(false);
    CSRTKernel::CreateMonitorProcess();
    CounterDesign counter(m_kit);
    EXPECT_THROW(design.Start(ns(10)), korvantest::ExitCalled);
    EXPECT_TRUE(rttest::Contains(Output(), "Abort: CSSIM0042: "));
    EXPECT_TRUE(rttest::Contains(Output(), "Could not open file for writing"));
}

class Recorder : public CSRTMonitorRunHelper {
public:
    void WriteValues(CSRTWaveMonitor *monitor) override
    {
        Log("wave", std::to_string(monitor->GetNumItems()) + " items");
    }
};

// Connected to the IDE, the monitor is a wave monitor that hands every run to the front
// end's helper; the cancel-force process is process 1 either way.
// signal bus : bit_vector(3 downto 0);      -- 0000, then 0110 at 10 ns, 1001 at 20 ns
// signal pair : record n : integer; b : bit; end record;   -- (7 * step, step mod 2)
// Composite columns print their whole values.
TEST_F(CSRTMonitorTest, CompositeSignalsPrintWholeValues)
{
    treekit::EnsureStdLibs();
    TestType *busType =
        m_kit.Array("bus_t", CSSymTable::BitType, {CSSymTable::NaturalType}, {{3, -1, 0}});
    busType->printWidth = 4;
    TestType *pairType =
        m_kit.Record("pair_t", {{"n", CSSymTable::IntegerType}, {"b", CSSymTable::BitType}});
    pairType->printWidth = 6;
    const std::string path = m_dir.File("velmar.lst");
    CSRTListMonitor::SetFileName(path.c_str());
    {
        Design design(false);
        CSRTKernel::CreateMonitorProcess();
        CSRTSignal *bus = design.Composite(m_kit.Signal("bus"), busType);
        CSRTSignal *pair = design.Composite(m_kit.Signal("pair"), pairType);
        CSRTSignal **fields = nullptr;
        ASSERT_EQ(pair->GetCompositeValue()->GetNumSignals(fields), 2);
        // The initial values ('0' and 0: no elaborated subtype gives a left bound here).
        std::memset(bus->GetArrayValue()->GetData(), 0, 4);
        CSRTRecord *pairValue = pair->GetRecordValue();
        std::memset(pairValue->GetField(0), 0, sizeof(DWORD));
        std::memset(pairValue->GetField(1), 0, sizeof(DWORD));
        const std::vector<std::vector<unsigned char>> patterns = {{0, 1, 1, 0}, {1, 0, 0, 1}};
        auto *writer = new Process("writer", [&, fields](Process &p, int step) {
            if (step > 0) {
                p.AssignVector(bus, patterns[static_cast<size_t>(step - 1)]);
                p.AssignZero(fields[0], 7 * step);
            }
            if (step < 2)
                p.WaitFor(ns(10), step + 1);
            else
                p.WaitForever();
        });
        CSRTSignal **elements = nullptr;
        for (int i = bus->GetCompositeValue()->GetNumSignals(elements) - 1; i >= 0; --i)
            NewDriverOf(elements[i], writer, 0);
        // b from a process of its own: the fields are not driven as one (no accelerated
        // driver of the record).
        auto *toggler = new Process("toggler", [fields](Process &p, int step) {
            if (step > 0)
                p.AssignZero(fields[1], step % 2);
            if (step < 2)
                p.WaitFor(ns(10), step + 1);
            else
                p.WaitForever();
        });
        NewDriverOf(fields[0], writer, 0);
        NewDriverOf(fields[1], toggler, 0);
        CSRTMonitor *monitor = CSRTKernel::Monitor;
        monitor->Add(new CSRTListMonitorItem(bus, "bus"));
        monitor->Add(new CSRTListMonitorItem(pair, "pair"));
        design.Start(ns(30));
    }
    korvantest::ExpectGolden(korvantest::ReadFile(path), Golden("list_composite.lst"));
    EXPECT_EQ(Output(), "");
}

TEST_F(CSRTMonitorTest, AConnectedMonitorHandsOverToTheFrontEnd)
{
    CSIsConnected = 1;
    Recorder recorder;
    {
        Design design(false);
        auto *monitor = dynamic_cast<CSRTWaveMonitor *>(CSRTKernel::CreateMonitorProcess());
        ASSERT_NE(monitor, nullptr);
        EXPECT_EQ(CSRTKernel::CreateMonitorProcess(), monitor);
        EXPECT_EQ(CSRTKernel::GetCancelForceProcess()->GetId(), 1);
        monitor->SetHelper(&recorder);
        auto *flag = new VhdlSignal(m_kit.Signal("flag"), m_kit.Type("integer"), CSRTData_Int, 0);
        monitor->Add(new CSRTMonitorItem(flag));
        auto *toggler = new Process("toggler", [flag](Process &p, int label) {
            if (label != 0)
                p.AssignZero(flag, 1);
            if (label == 0)
                p.WaitFor(ns(5), 1);
            else
                p.WaitForever();
        });
        flag->NewDriver(toggler);
        design.Start(ns(20));
    }
    CSIsConnected = 0;
    EXPECT_EQ(Trace().str(), "0 ps+0 wave: 1 items\n5 ns+1 wave: 1 items\n");
}

} // namespace
