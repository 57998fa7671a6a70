// Resolution: the std_logic table against IEEE 1164, the table folded over connected
// sources, user resolution functions with unconstrained and constrained parameters,
// register signals, a growing number of sources and the range check of the result.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "KernelTestKit.h"
#include "VhdlVM/CSRTResFunc.h"
#include "VhdlVM/CSRTUpdateValueHelper.h"

namespace {

using namespace kerneltest;

constexpr const char *kLiterals = "UX01ZWLH-";

// The resolution table of IEEE Std 1164 as the standard prints it: rows and columns
// U X 0 1 Z W L H -.
constexpr const char *kIeee1164[9] = {
    "UUUUUUUUU", "UXXXXXXXX", "UX0X0000X", "UXX11111X", "UX01ZWLHX",
    "UX01WWWWX", "UX01LWLWX", "UX01HWWHX", "UXXXXXXXX",
};

int Position(char literal)
{
    return static_cast<int>(std::strchr(kLiterals, literal) - kLiterals);
}

// The standard's resolution function: one value as it is, more folded from 'Z'.
char Ieee1164Resolved(const std::string &values)
{
    if (values.size() == 1)
        return values[0];
    char result = 'Z';
    for (char value : values)
        result = kIeee1164[Position(result)][Position(value)];
    return result;
}

class CSRTResFuncTest : public KernelTest {
protected:
    // A signal with drivers of the values given (process -1 each).
    VhdlSignal *Driven(const char *name, const TestType *type, const std::vector<int> &values,
                       int guardKind = CSGuard_Bus, CSRTDataType dataType = CSRTData_Int)
    {
        auto *signal =
            new VhdlSignal(m_kit.Signal(name, CSMode_None, guardKind), type, dataType, 0);
        for (int value : values) {
            auto *driver = static_cast<CSRTDriver4 *>(signal->NewDriver(nullptr));
            driver->SetValue(value);
            m_driven.emplace_back(driver, value);
        }
        return signal;
    }
    static CSRTDriver4 *DriverAt(const CSRTSignal *signal, int index)
    {
        return static_cast<CSRTDriver4 *>(signal->GetSource(index));
    }
    // The kernel prepared (with one process, so that its schedule has room) and the
    // signals finished as before a run, which gives the drivers the signals' initial
    // values; then the drivers take the values the test gave them.
    void Prepare()
    {
        new Process("p", [](Process &, int) {});
        m_design.Prepare();
        for (auto [driver, value] : m_driven)
            driver->SetValue(value);
    }
    // A driving-value update as the kernel's pass does it, then the effective value.
    static void Update(CSRTSignal *signal)
    {
        signal->UpdateDrivingValue(nullptr);
        CSRTKernel::UpdateSignals();
    }

    DeclKit m_kit;
    std::vector<std::pair<CSRTDriver4 *, int>> m_driven;
    Design m_design{false}; // the harness's interpreter runs the resolution functions
};

TEST_F(CSRTResFuncTest, StdLogicTableIsTheIeee1164TableCellByCell)
{
    for (int row = 0; row < 9; ++row) {
        for (int column = 0; column < 9; ++column)
            EXPECT_EQ(kLiterals[CSStdLogicResolutionTable[row][column]], kIeee1164[row][column])
                << kLiterals[row] << " with " << kLiterals[column];
    }
}

TEST_F(CSRTResFuncTest, TableFoldedOverTheSourcesIsTheIeee1164Function)
{
    TestType *stdLogic = m_kit.StdLogic();
    VhdlSignal *signal = Driven("s", stdLogic, {0, 0});
    for (char a : std::string(kLiterals)) {
        for (char b : std::string(kLiterals)) {
            DriverAt(signal, 0)->SetValue(Position(a));
            DriverAt(signal, 1)->SetValue(Position(b));
            int value = -1;
            ASSERT_EQ(signal->GetAccelValue(value), 1);
            EXPECT_EQ(kLiterals[value], Ieee1164Resolved({a, b})) << a << b;
        }
    }
    struct Case {
        std::string values;
        char resolved;
    } cases[] = {{"01", 'X'}, {"ZH", 'H'},  {"LH", 'W'}, {"-", '-'},
                 {"-Z", 'X'}, {"LHZ", 'W'}, {"1Z", '1'}};
    for (const Case &c : cases) {
        VhdlSignal *many = Driven("many", stdLogic, std::vector<int>(c.values.size()));
        for (size_t i = 0; i < c.values.size(); ++i)
            DriverAt(many, static_cast<int>(i))->SetValue(Position(c.values[i]));
        int value = -1;
        many->GetAccelValue(value);
        EXPECT_EQ(kLiterals[value], c.resolved) << c.values;
        EXPECT_EQ(Ieee1164Resolved(c.values), c.resolved) << c.values;
    }
}

TEST_F(CSRTResFuncTest, DisconnectedSourcesGiveZOrLeaveARegisterAsItIs)
{
    TestType *stdLogic = m_kit.StdLogic();
    VhdlSignal *bus = Driven("bus", stdLogic, {Position('1'), Position('0')}, CSGuard_Bus);
    VhdlSignal *reg = Driven("reg", stdLogic, {Position('1'), Position('0')}, CSGuard_Register);
    for (VhdlSignal *signal : {bus, reg}) {
        DriverAt(signal, 0)->MakeNull();
        int value = -1;
        EXPECT_EQ(signal->GetAccelValue(value), 1);
        EXPECT_EQ(kLiterals[value], '1') << "the one connected source (drivers go first)";
        DriverAt(signal, 1)->MakeNull();
    }
    int value = -1;
    EXPECT_EQ(bus->GetAccelValue(value), 1);
    EXPECT_EQ(kLiterals[value], 'Z');
    EXPECT_EQ(reg->GetAccelValue(value), 0);
    EXPECT_TRUE(reg->IsRegister());
}

TEST_F(CSRTResFuncTest, SourceValueOutsideStdULogicIsAnInternalError)
{
    VhdlSignal *signal = Driven("s", m_kit.StdLogic(), {Position('1'), 9});
    int value = 0;
    EXPECT_THROW(signal->GetAccelValue(value), korvantest::ExitCalled);
    EXPECT_TRUE(rttest::Contains(Output(), "value out of range in FUNCTION resolved"));
}

TEST_F(CSRTResFuncTest, UnconstrainedFunctionSeesTheConnectedValuesFromTheIndexLeftBound)
{
    ResolutionFunction *up = m_kit.Function("sum", CSRTData_Int, SumOfInts, 0, 1, 1, 10);
    ResolutionFunction *down = m_kit.Function("sum_down", CSRTData_Int, SumOfInts, 0, 7, 0, 0);
    VhdlSignal *total = Driven("total", m_kit.Resolved("total_t", up), {1, 2, 4});
    VhdlSignal *other = Driven("other", m_kit.Resolved("other_t", down), {5, 6});
    VhdlSignal *same = Driven("same", m_kit.Resolved("total_t2", up), {10, 20, 30});
    Prepare();
    EXPECT_EQ(total->GetDriverType(), CSRTSignal::Drv_UserResolved);
    EXPECT_EQ(total->GetHelper(), CSRTGetUpdateHelper(CSHelper_CSDrvUserResolvedInt, 0, 0, 0));
    EXPECT_EQ(same->GetResFunc(), total->GetResFunc()) << "one binding per function and count";

    Update(total);
    EXPECT_EQ(total->Value(), 7);
    DriverAt(total, 1)->MakeNull();
    Update(total);
    EXPECT_EQ(total->Value(), 5);
    Update(other);
    EXPECT_EQ(other->Value(), 11);
    // Drivers are listed last added first. Preparing resolved the drivers' initial values
    // first (of total, then of same; LRM 93 12.6.4).
    EXPECT_EQ(up->seen, (std::vector<std::string>{"1 1 3: 0 0 0", "1 1 3: 0 0 0", "1 1 3: 4 2 1",
                                                   "1 1 2: 4 1"}));
    EXPECT_EQ(down->seen, (std::vector<std::string>{"7 -1 6: 0 0", "7 -1 6: 6 5"}))
        << "step 0: 7 > 0 descends";
    EXPECT_EQ(total->GetResFunc()->GetInputArray()->GetSize(), 3) << "set back after the call";
    EXPECT_EQ(Output(), "");
}

TEST_F(CSRTResFuncTest, AllSourcesDisconnectedCallsTheFunctionUnlessARegister)
{
    ResolutionFunction *sum = m_kit.Function("sum", CSRTData_Int, SumOfInts, 0, 1, 1, 10);
    TestType *type = m_kit.Resolved("sum_t", sum);
    VhdlSignal *bus = Driven("bus", type, {3, 4}, CSGuard_Bus);
    VhdlSignal *reg = Driven("reg", type, {3, 4}, CSGuard_Register);
    Prepare();
    Update(reg);
    EXPECT_EQ(reg->Value(), 7);
    for (VhdlSignal *signal : {bus, reg}) {
        DriverAt(signal, 0)->MakeNull();
        DriverAt(signal, 1)->MakeNull();
        Update(signal);
    }
    EXPECT_EQ(reg->Value(), 7) << "a register keeps its value";
    EXPECT_EQ(bus->Value(), 0) << "the function of no values";
    EXPECT_EQ(sum->calls, 4) << "the initial values of both, reg's drivers, bus's none";
    EXPECT_EQ(sum->seen.back(), "1 0 0:") << "an empty array";
}

TEST_F(CSRTResFuncTest, ConstrainedParameterOfAnotherLengthReportsCSSIM0029EveryTime)
{
    ResolutionFunction *pair = m_kit.Function("pair", CSRTData_Int, SumOfInts, 1, 0, 1, 1);
    VhdlSignal *v = Driven("v", m_kit.Resolved("pair_t", pair), {1, 2, 4});
    Prepare();
    const std::string message = "Error: CSSIM0029: Number of sources for resolution function "
                                "'pair' must be 2. Found 3. Error resolving signal 'v'";
    EXPECT_TRUE(rttest::Contains(Output(), message)) << Output();
    ClearOutput();
    Update(v);
    Update(v);
    EXPECT_EQ(Output(), message + "\n" + message + "\n");
    EXPECT_EQ(v->Value(), 6) << "the parameter holds two values";
    EXPECT_EQ(pair->seen.back(), "0 1 1: 4 2");
}

// A forcing driver added after finalisation is a further source: the shared input array
// grows for it instead of being written past its end.
TEST_F(CSRTResFuncTest, ForceDriverAfterBindingGrowsTheInputArray)
{
    ResolutionFunction *sum = m_kit.Function("sum", CSRTData_Int, SumOfInts, 0, 1, 1, 10);
    VhdlSignal *s = Driven("s", m_kit.Resolved("sum_t", sum), {1, 2});
    Prepare();
    auto *force = new CSRTDriver4(s, nullptr, 40);
    s->AddForceDriver(force);
    Update(s);
    EXPECT_EQ(s->Value(), 43);
    s->RemoveForceDriver();
    delete force;
    Update(s);
    EXPECT_EQ(s->Value(), 3);
    EXPECT_EQ(sum->seen,
              (std::vector<std::string>{"1 1 2: 0 0", "1 1 3: 2 1 40", "1 1 2: 2 1"}));
}

// The range record set before finalisation stays with the subtype when the type record
// is interned again with the binding.
TEST_F(CSRTResFuncTest, ResolvedValueOutsideTheSubtypeStopsTheRun)
{
    ResolutionFunction *sum = m_kit.Function("sum", CSRTData_Int, SumOfInts, 0, 1, 1, 10);
    TestType *type = m_kit.Resolved("small_sum", sum);
    m_kit.SetRange(type, 0, 1, 5);
    VhdlSignal *s = Driven("s", type, {3, 4});
    s->SetNeedsSubtypeCheck();
    Prepare();
    EXPECT_THROW(Update(s), korvantest::ExitCalled);
    EXPECT_TRUE(rttest::Contains(
        Output(), "Error: CSSIM0044: Value 7 is out of range (0 TO 5) for identifier 's'"))
        << Output();
}

TEST_F(CSRTResFuncTest, RealResultComesFromTheWideResultSlot)
{
    ResolutionFunction *largest = m_kit.Function(
        "largest", CSRTData_Float,
        [](const CSRTArray &array) {
            double best = -1e300;
            for (int i = 0; i < array.GetSize(); ++i)
                best = std::max(best, *static_cast<const double *>(array.GetElementAt(i)));
            return std::bit_cast<int64_t>(best);
        },
        0, 0, 1, 1);
    auto *s = new VhdlSignal(m_kit.Signal("r", CSMode_None, CSGuard_Bus),
                             m_kit.Resolved("largest_t", largest), CSRTData_Float, 0);
    auto *driver = static_cast<CSRTDriver8 *>(s->NewDriver(nullptr));
    Prepare();
    driver->SetValue(2.5);
    EXPECT_EQ(s->GetHelper(), CSRTGetUpdateHelper(CSHelper_CSDrvUserResolvedGeneric, 0, 0, 0))
        << "one source: quick";
    s->UpdateDrivingValue(nullptr);
    EXPECT_EQ(s->GetFloatValue(), 2.5) << "set by the resolution at once";
    EXPECT_EQ(largest->seen.back(), "0 1 0: 2.5");
}

} // namespace
