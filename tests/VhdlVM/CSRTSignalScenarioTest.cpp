// A plain design of scalar signals from end to end on the real kernel: an INTEGER counter
// with a range check, a std_logic bus with two drivers, a register signal and a reader;
// its value trace, and the stop of a value out of range with a complete list file.
#include <gtest/gtest.h>

#include <iostream>
#include <unistd.h>
#include <utility>
#include <vector>

#include "KernelTestKit.h"
#include "VhdlVM/CSRTUpdateValueHelper.h"

namespace {

using namespace kerneltest;

std::string Golden(const char *name)
{
    return std::string(KORVAN_FIXTURES) + "/VhdlVM/" + name;
}

// std_ulogic positions.
enum : int { U = 0, X = 1, L0 = 2, L1 = 3, Z = 4, W = 5, WL = 6, WH = 7, DC = 8, Null = kNull };

// signal count : small := 0;            -- small is 0 to 15
// signal bus : std_logic bus := 'Z';    -- two drivers, a and b
// signal reg : std_logic register;      -- two drivers, c and d
struct BusDesign {
    BusDesign(Design &design, DeclKit &kit)
    {
        TestType *small = kit.Type("small");
        kit.SetRange(small, 0, 1, 15);
        TestType *stdLogic = kit.StdLogic();
        DeclaredSignal *countDecl = kit.Signal("count");
        countDecl->path = ":top:count";
        count = new VhdlSignal(countDecl, small, CSRTData_Int, 0);
        count->SetNeedsSubtypeCheck();
        bus =
            new VhdlSignal(kit.Signal("bus", CSMode_None, CSGuard_Bus), stdLogic, CSRTData_Int, Z);
        reg = new VhdlSignal(kit.Signal("reg", CSMode_None, CSGuard_Register), stdLogic,
                             CSRTData_Int, U);

        auto *counter = new Process("counter", [this](Process &p, int label) {
            if (label != 0)
                p.AssignZero(count, static_cast<int>(count->Value()) + 1);
            p.WaitFor(ns(10), 1);
        });
        count->NewDriver(counter);
        Stimulus("a", bus, {{0, L0}, {30, Null}, {60, WL}, {70, DC}});
        Stimulus("b", bus, {{0, Z}, {20, L1}, {40, WH}, {50, Null}, {60, WH}});
        Stimulus("c", reg, {{0, L1}, {30, Null}});
        Stimulus("d", reg, {{0, Null}, {50, L0}, {80, Null}});
        new SensitiveProcess("reader", {bus, reg}, [this](SensitiveProcess &p) {
            p.Log("bus=" + bus->Text() + " reg=" + reg->Text());
        });
        for (VhdlSignal *signal : {count, bus, reg})
            design.GetMonitor()->Watch(signal);
    }

    VhdlSignal *count;
    VhdlSignal *bus;
    VhdlSignal *reg;
};

class CSRTSignalScenarioTest : public KernelTest {
protected:
    DeclKit m_kit;
};

TEST_F(CSRTSignalScenarioTest, CounterBusAndRegisterTraceTo100ns)
{
    Design design;
    BusDesign bus(design, m_kit);
    design.Start(ns(100));

    EXPECT_EQ(bus.count->Value(), 10);
    EXPECT_EQ(bus.bus->GetType(), CSRTData_Byte) << "std_logic is stored in a byte";
    EXPECT_EQ(bus.count->GetHelper(), CSRTGetUpdateHelper(CSHelper_CSDrvNormalIntQuick, 0, 0, 0));
    EXPECT_EQ(bus.bus->GetHelper(), CSRTGetUpdateHelper(CSHelper_CSDrvAccelChar, 0, 0, 0))
        << "two sources: the table, through the effective-value pass";
    EXPECT_EQ(bus.bus->GetDriverType(), CSRTSignal::Drv_StdLogicTable);
    korvantest::ExpectGolden(Trace().str(), Golden("signals.trace"));
    EXPECT_EQ(Output(), "");
}

// In the batch simulator a value out of range ends the program with status 1; the list
// file holds everything up to the error. The child ends through _exit, which writes out
// nothing: what is in the file was flushed by the run-time.
TEST_F(CSRTSignalScenarioTest, OutOfRangeStopsWithCSSIM0044AndAFlushedListFile)
{
    korvantest::TempDir dir;
    const std::string list = dir.File("velmar.lst");
    std::string errors;
    const int status = korvantest::RunInChildCapturingStderr(
        [&] {
            CSSetSafeExitFunc(&_exit);
            CSError::InstallStream(&std::cerr);
            Design design;
            BusDesign bus(design, m_kit);
            design.GetMonitor()->WriteListFile(list);
            design.Start(ns(200));
            std::cerr << "the run went on" << std::endl;
        },
        errors);
    EXPECT_EQ(status, 1) << errors;
    EXPECT_TRUE(rttest::Contains(
        errors,
        "Error: CSSIM0044: Value 16 is out of range (0 TO 15) for identifier ':top:count'"));
    EXPECT_FALSE(rttest::Contains(errors, "the run went on"));
    korvantest::ExpectGolden(korvantest::ReadFile(list), Golden("rangestop.lst"));
}

} // namespace
