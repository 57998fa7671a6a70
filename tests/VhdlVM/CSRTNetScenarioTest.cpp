// One design run twice, with the net optimisation and with the net as elaborated (no
// collapsed ports, no acceleration, no absorbed wires): a chain of three OUT ports driven
// by one process, with 'STABLE(5 ns) and 'QUIET of its top; a std_logic_vector driven by
// one process; a REAL actual converted to an INTEGER formal; a REAL formal converted to
// its INTEGER actual by a conversion function. Both runs give the same value trace.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Common/CSGlobals.h"
#include "KernelTestKit.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSRTAccelDriver.h"
#include "VhdlVM/CSRTCompConn.h"
#include "VhdlVM/CSRTImplicitSignalHandler.h"

namespace {

using namespace kerneltest;

std::string Golden(const char *name)
{
    return std::string(KORVAN_FIXTURES) + "/VhdlVM/" + name;
}

// The values each process applies every 10 ns, from 0 ns on.
const std::vector<int> kCounts = {1, 2, 2, 3, 5, 5, 8};
const std::vector<double> kReals = {2.5, -2.5, 1.4, -0.6, -0.6, 7.5, 3.0};
const std::vector<double> kFormals = {-2.7, 3.5, 3.5, -0.2, 1.26, 0.0, 9.9};

std::vector<unsigned char> Pattern(int step)
{
    enum : unsigned char { L0 = 2, L1 = 3, Z = 4 };
    std::vector<unsigned char> bits(8, L0);
    bits[static_cast<size_t>(step) % 8] = L1;
    if (step % 3 == 2)
        bits[7] = Z;
    return bits;
}

// A process that applies step k at k * 10 ns through apply.
Process *EveryTenNs(const char *name, size_t steps, std::function<void(Process &, int)> apply)
{
    return new Process(name, [steps, apply](Process &p, int label) {
        apply(p, label);
        if (static_cast<size_t>(label) + 1 < steps)
            p.WaitFor(ns(10), label + 1);
        else
            p.WaitForever();
    });
}

struct NetDesign {
    NetDesign(Design &design, DeclKit &kit)
        : m_frame(nullptr, 0, "to_int", 2), m_component(nullptr, &m_frame)
    {
        TestType *integer = kit.Integer("integer", -1000, 1000);
        TestType *real = kit.Type("real");
        real->SetKind(CSType::CSTypeReal);
        TestType *stdLogic = kit.StdLogic();
        TestType *vectorType = kit.Array("std_logic_vector", stdLogic,
                                         {kit.Integer("natural", 0, 1000)}, {{7, -1, 0}});
        TestType *boolean = kit.Enum("boolean", {"false", "true"});

        top = new VhdlSignal(kit.Signal("t"), integer, CSRTData_Int, 0);
        middle = new VhdlSignal(kit.Signal("m", CSMode_Out), integer, CSRTData_Int, 0);
        bottom = new VhdlSignal(kit.Signal("b", CSMode_Out), integer, CSRTData_Int, 0);
        Connect(bottom, middle);
        Connect(middle, top);
        auto implicit = [&](const char *name, int kind, int64_t time) {
            auto *signal = new VhdlSignal(kit.Implicit(name, kind), boolean, CSRTData_Byte, 1);
            top->AttachImplicitSignal(kind, signal, time);
            return signal;
        };
        stable = implicit("stable", CSRTImplicitSignalHandler::KindStable, ns(5));
        quiet = implicit("quiet", CSRTImplicitSignalHandler::KindQuiet, 0);
        Process *counter = EveryTenNs("counter", kCounts.size(), [this](Process &p, int step) {
            p.AssignZero(bottom, kCounts[static_cast<size_t>(step)]);
        });
        bottom->NewDriver(counter);

        vector = design.Composite(kit.Signal("vec"), vectorType);
        Process *shifter = EveryTenNs(
            "shifter", 7, [this](Process &p, int step) { p.AssignVector(vector, Pattern(step)); });
        for (int i = 0; i < 8; ++i)
            NewDriverOf(vector->GetArrayValue()->GetSignalAtNative(i), shifter, 0);

        // integer(r) => fi: the conversion in the actual.
        realActual = new VhdlSignal(kit.Signal("r"), real, CSRTData_Float, 0);
        formalIn = new VhdlSignal(kit.Signal("fi", CSMode_In), integer, CSRTData_Int, 0);
        auto *conversion = new CSRTCompConnTypeConv(formalIn, realActual, 1);
        realActual->AddInputConnectionComplex(conversion);
        Process *reals = EveryTenNs("reals", kReals.size(), [this](Process &p, int step) {
            realActual->GetDriver(p.GetId())->AddWaveZeroDelay(kReals[static_cast<size_t>(step)]);
        });
        NewDriverOf(realActual, reals, 0);
        new SensitiveProcess("inner", {formalIn}, [this](SensitiveProcess &p) {
            p.Log("fi=" + std::to_string(formalIn->Value()));
        });

        // to_int(fo) => ai: the conversion function in the formal part, ten times the
        // formal's driving value rounded.
        formalOut = new VhdlSignal(kit.Signal("fo", CSMode_Out), real, CSRTData_Float, 0);
        actualInt = new VhdlSignal(kit.Signal("ai"), integer, CSRTData_Int, 0);
        m_toInt = std::make_unique<FunctionCode>([this] {
            CSFrameSlot::SetInt(
                CSElabInfoBase::GetData(m_frame.GetCurrentUnit(), 0),
                static_cast<int32_t>(std::lround(10 * formalOut->GetFloatDValue())));
        });
        auto *call = new CSRTPortFuncCall(0, m_toInt->Code(), 0, &m_frame, nullptr, actualInt,
                                          CSEId(m_frame.GetCurrentUnit(), 0));
        m_component.AddConverter(call);
        actualInt->AddSource(formalOut, new CSRTCompConnFuncCall(formalOut, actualInt, 0, call));
        Process *formals = EveryTenNs("formals", kFormals.size(), [this](Process &p, int step) {
            formalOut->GetDriver(p.GetId())->AddWaveZeroDelay(kFormals[static_cast<size_t>(step)]);
        });
        NewDriverOf(formalOut, formals, 0);

        Monitor *monitor = design.GetMonitor();
        monitor->Watch(top);
        monitor->Watch(vector, "vec");
        for (VhdlSignal *signal : {stable, quiet, formalIn, actualInt})
            monitor->Watch(signal);
    }
    static void Connect(CSRTSignal *port, CSRTSignal *actual)
    {
        actual->AddSource(port, new CSRTCompConn(port, actual, 0));
    }

    VhdlSignal *top, *middle, *bottom, *stable, *quiet;
    CSRTSignal *vector;
    VhdlSignal *realActual, *formalIn, *formalOut, *actualInt;

private:
    CSElabInfo m_frame; // the conversion function's result
    CSRTComponent m_component;
    std::unique_ptr<FunctionCode> m_toInt;
};

class CSRTNetScenarioTest : public KernelTest {
protected:
    void TearDown() override
    {
        CSRTSignal::NetOptimization = 1;
        CSGlobalOptionNoWireOpt = 0;
        KernelTest::TearDown();
    }
    // The trace of a run to 80 ns; the design's shape after the net optimisation is
    // checked on the way.
    std::string Run(bool optimised)
    {
        CSRTSignal::NetOptimization = optimised;
        CSGlobalOptionNoWireOpt = optimised ? 0 : 1;
        DeclKit kit;
        Design design;
        NetDesign net(design, kit);
        design.Prepare();
        const bool collapsed =
            net.top->GetMapping() == net.bottom && net.middle->GetMapping() == net.bottom;
        EXPECT_EQ(collapsed, optimised) << "the OUT chain is one signal";
        auto *driver = dynamic_cast<CSRTAccelDriverComp *>(net.vector->GetOnlyDriver());
        EXPECT_EQ(driver != nullptr, optimised) << "the vector's accelerated driver";
        if (driver) {
            EXPECT_EQ(driver->GetMode(), CSAccel_Partial) << "the monitor reads the elements";
        }
        EXPECT_EQ(net.vector->GetArrayValue()->GetSignalAtNative(0)->IsAnAccelSignal(), optimised);
        design.Continue(ns(80));
        EXPECT_EQ(net.top->Value(), kCounts.back());
        return Trace().str();
    }
};

TEST_F(CSRTNetScenarioTest, OptimisedAndElaboratedNetsGiveTheSameTrace)
{
    const std::string optimised = Run(true);
    const std::string elaborated = Run(false);
    EXPECT_EQ(optimised, elaborated);
    korvantest::ExpectGolden(optimised, Golden("netscenario.trace"));
    EXPECT_EQ(Output(), "");
}

} // namespace
