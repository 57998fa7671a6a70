// Update helpers: the choice of a signal's helper for the cases of the selection table,
// and what the chosen classes do: quick updates within the driver, implicit signals told
// after the value, null transactions of std_logic signals, OUT ports handing their value
// up straight, through the upper helper or through the connection, accelerated signals.
#include <gtest/gtest.h>

#include <set>

#include "KernelTestKit.h"
#include "VhdlVM/CSRTCompConn.h"
#include "VhdlVM/CSRTImplicitSignalHandler.h"
#include "VhdlVM/CSRTUpdateValueHelper.h"

namespace {

using namespace kerneltest;

enum : int { StdZ = 4, Std1 = 3, Std0 = 2 };

// A force wrapper: the signal keeps it and deletes it.
class ForceWrapper : public CSRTUpdateValueHelper {
public:
    // Returning 1 marks this helper as a force wrapper, which is what lets the signal keep it when
    // Prepare picks helpers: see the SelectionWithoutSourcesForcesAndAcceleration test.
    int IsForceHelper() const override { return 1; }
    // Does nothing; the selection test only checks which helper the signal ends up holding and
    // never runs this one.
    void UpdateDrivingValue(CSRTSignal *, void *) override {}
};

// A signal whose helper or flags a test sets as the forces and the net optimisation do.
class TestSignal : public VhdlSignal {
public:
    using VhdlSignal::VhdlSignal;
    // Writes the helper field directly, before Prepare, as a force would, so that the selection
    // has a wrapper already in place.
    void Force(CSRTUpdateValueHelper *wrapper) { m_helper = wrapper; }
    // Sets the acceleration flag; Prepare then picks the variant whose third selection argument is
    // 1.
    void Accelerate() { SetFlag(CSSig_Accel); }
};

// The helpers of port connections as elaborated: the net optimisation, which collapses
// port chains, is switched off (the collapsed chains have tests of their own).
class CSRTUpdateValueHelperTest : public KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        // With the net optimisation off, each OUT port keeps its own helper and upper signal,
        // which the port tests below inspect.
        CSRTSignal::NetOptimization = 0;
    }
    void TearDown() override
    {
        // Sets the static back to 1 before the base teardown, because the field outlives this
        // fixture.
        CSRTSignal::NetOptimization = 1;
        KernelTest::TearDown();
    }

    // Every signal gets its declaration from the kit; by default it has no mode, no type, no guard
    // kind, int data and initial value 0.
    TestSignal *Make(const char *name, int mode = CSMode_None, const TestType *type = nullptr,
                     int guard = CSGuard_None, CSRTDataType dataType = CSRTData_Int,
                     int64_t initial = 0)
    {
        return new TestSignal(m_kit.Signal(name, mode, guard), type, dataType, initial);
    }
    // A process whose body never assigns or waits; it exists only to own drivers or to be
    // sensitive to a signal.
    Process *Idle(const char *name)
    {
        return new Process(name, [](Process &, int) {});
    }
    // An OUT port p driven by a process, connected to its actual a.
    CSRTCompConn *Connect(CSRTSignal *port, CSRTSignal *actual, bool converted = false)
    {
        // Passing true for converted picks the type-converting connection, and that alone changes
        // the port's helper choice (see the converted port test).
        CSRTCompConn *connection = converted ? new CSRTCompConnTypeConv(port, actual, 0)
                                             : new CSRTCompConn(port, actual, 0);
        // Registers the port as a source of the actual through this connection, so the actual
        // counts it among its sources when helpers are chosen.
        actual->AddSource(port, connection);
        return connection;
    }
    static CSRTUpdateValueHelper *Helper(CSRTHelperFamily family, int a, int b = 0, int c = 0)
    {
        return CSRTGetUpdateHelper(family, a, b, c);
    }
    // True when neither the driving-value nor the effective-value update list holds an entry,
    // which means that no separate update pass was scheduled.
    static bool NothingScheduled()
    {
        return CSRTKernel::DrvValueUpdates.GetListCount() == 0 &&
               CSRTKernel::EffValueUpdates.GetListCount() == 0;
    }

    DeclKit m_kit;
    Design m_design{false};
};

TEST_F(CSRTUpdateValueHelperTest, EveryClassHasOneSharedInstance)
{
    std::set<CSRTUpdateValueHelper *> instances;
    // The set stores each distinct pointer once, so lookups that return one shared instance for
    // different arguments count a single time; its size is the number of distinct helper objects
    // these arguments reach.
    for (int family = 0; family < CSHelper_Count; ++family) {
        for (int a = 0; a < 4; ++a) {
            for (int b = 0; b < 2; ++b) {
                for (int c = 0; c < 2; ++c)
                    instances.insert(Helper(static_cast<CSRTHelperFamily>(family), a, b, c));
            }
        }
    }
    EXPECT_EQ(instances.size(), 368u);
    EXPECT_EQ(instances.count(nullptr), 0u);
}

TEST_F(CSRTUpdateValueHelperTest, UnresolvedSingleDriverIsQuickAndUpdatesWithinTheDriver)
{
    TestSignal *s = Make("s");
    Process *p = Idle("p");
    s->NewDriver(p);
    auto *reader = Idle("reader");
    reader->AddSensitivity(s);
    m_design.Prepare();
    // One driver, no resolution and no implicit signal give the quick int helper with all
    // selection arguments at 0.
    EXPECT_EQ(s->GetHelper(), Helper(CSHelper_CSDrvNormalIntQuick, 0));
    EXPECT_TRUE(s->CanAvoidDrvScheduling());
    EXPECT_EQ(s->GetUpperType(), 0);

    // The process lists are emptied here so that the count at the end covers only what maturing
    // the transaction schedules.
    CSRTKernel::SchProcs.Clear();
    CSRTKernel::SchNormalProcs.SetSize(0);
    s->GetDriver(p->GetId())->AddWaveT(5, ns(1));
    MatureAt(ns(1));
    EXPECT_EQ(s->Value(), 5) << "set within the driver's update";
    EXPECT_TRUE(s->IsSigEvent());
    // The quick helper writes the value during the driver's own update, so neither kernel update
    // list gets an entry.
    EXPECT_TRUE(NothingScheduled()) << "no driving- or effective-value pass";
    EXPECT_EQ(CSRTKernel::SchNormalProcs.GetSize(), 1) << "the reader";
}

// 'STABLE pulses only on an event, so the pulse shows that it was told after the value.
TEST_F(CSRTUpdateValueHelperTest, ImplicitSignalIsToldBothAfterTheValue)
{
    TestSignal *s = Make("s");
    // 'STABLE starts at TRUE (1), as byte data.
    TestSignal *stable = Make("s'stable", CSMode_None, nullptr, CSGuard_None, CSRTData_Byte, 1);
    Process *p = Idle("p");
    s->NewDriver(p);
    s->AttachImplicitSignal(CSRTImplicitSignalHandler::KindStable, stable, ns(5));
    m_design.Prepare();
    // An attached implicit signal makes the second selection argument 1.
    EXPECT_EQ(s->GetHelper(), Helper(CSHelper_CSDrvNormalIntQuick, 0, 1));

    s->GetDriver(p->GetId())->AddWaveT(3, ns(1));
    MatureAt(ns(1));
    EXPECT_EQ(s->Value(), 3);
    // The event at 1 ns drives 'STABLE to FALSE at once, and a TRUE is queued for 1 + 5 = 6 ns.
    EXPECT_EQ(stable->Value(), 0) << "FALSE at once after the event";
    CSRTWaveArray &pending = stable->GetAnyDriver()->GetWaveform();
    ASSERT_EQ(pending.GetSize(), 1);
    EXPECT_EQ(pending.GetAt(0)->GetTime(), ns(6)) << "TRUE again after 5 ns";
}

TEST_F(CSRTUpdateValueHelperTest, NullTransactionOfASingleStdLogicSource)
{
    TestType *stdLogic = m_kit.StdLogic();
    // Both signals start at '1' and differ only in guard kind, which decides what a null
    // transaction does to each.
    TestSignal *bus = Make("bus", CSMode_None, stdLogic, CSGuard_Bus, CSRTData_Int, Std1);
    TestSignal *reg = Make("reg", CSMode_None, stdLogic, CSGuard_Register, CSRTData_Int, Std1);
    Process *p = Idle("p");
    bus->NewDriver(p);
    reg->NewDriver(p);
    m_design.Prepare();
    // One std_logic source selects the accelerated single-char quick helper.
    EXPECT_EQ(bus->GetHelper(), Helper(CSHelper_CSDrvAccelSingleCharQuick, 0));
    EXPECT_EQ(bus->GetDriverType(), CSRTSignal::Drv_StdLogicSingle);
    for (TestSignal *s : {bus, reg})
        s->GetDriver(p->GetId())->AddNull(ns(1), 0);
    MatureAt(ns(1));
    EXPECT_EQ(bus->Value(), StdZ) << "a bus signal becomes 'Z'";
    EXPECT_EQ(reg->Value(), Std1) << "a register signal keeps its value";
    EXPECT_EQ(reg->GetCharDValue(), Std1);
}

TEST_F(CSRTUpdateValueHelperTest, OutPortNobodyReadsHandsItsValueStraightToTheActual)
{
    TestSignal *actual = Make("a");
    TestSignal *port = Make("p", CSMode_Out);
    Process *driver = Idle("drv");
    port->NewDriver(driver);
    Connect(port, actual);
    Process *reader = Idle("reader");
    reader->AddSensitivity(actual);
    m_design.Prepare();
    // The actual is a plain one-driver signal, so it gets selection argument 0. The port, which
    // has no reader, gets 2, meaning that it writes straight into its upper signal.
    EXPECT_EQ(actual->GetHelper(), Helper(CSHelper_CSDrvNormalIntQuick, 0));
    EXPECT_EQ(port->GetHelper(), Helper(CSHelper_CSDrvNormalIntQuick, 2));
    EXPECT_EQ(port->GetUpperSignal(), actual);
    EXPECT_TRUE(port->CanAvoidDrvScheduling());

    port->GetDriver(driver->GetId())->AddWaveT(7, ns(1));
    MatureAt(ns(1));
    EXPECT_EQ(port->Value(), 7);
    // The port's value is updated, but only the actual records an event; a process sensitive to
    // the port would not wake.
    EXPECT_FALSE(port->IsSigEvent()) << "the port's own value changes without an event";
    EXPECT_EQ(actual->Value(), 7);
    EXPECT_TRUE(actual->IsSigEvent());
    EXPECT_EQ(actual->GetIntDValue(), 7);
}

TEST_F(CSRTUpdateValueHelperTest, OutPortThatIsReadGoesThroughTheActualsHelper)
{
    TestSignal *actual = Make("a");
    TestSignal *port = Make("p", CSMode_Out);
    Process *driver = Idle("drv");
    port->NewDriver(driver);
    Connect(port, actual);
    Idle("reader")->AddSensitivity(port);
    m_design.Prepare();
    // A reader on the port moves its selection from 2 to 1, so the value passes through the
    // actual's helper and both signals see the event.
    EXPECT_EQ(port->GetHelper(), Helper(CSHelper_CSDrvNormalIntQuick, 1));

    port->GetDriver(driver->GetId())->AddWaveT(7, ns(1));
    MatureAt(ns(1));
    EXPECT_TRUE(port->IsSigEvent());
    EXPECT_TRUE(actual->IsSigEvent());
    EXPECT_EQ(actual->Value(), 7);
}

TEST_F(CSRTUpdateValueHelperTest, OutPortOfAPlainOrConvertedActualSchedulesThroughTheConnection)
{
    TestType *stdLogic = m_kit.StdLogic();
    TestSignal *bus = Make("bus", CSMode_None, stdLogic, CSGuard_Bus, CSRTData_Int, StdZ);
    TestSignal *port = Make("p", CSMode_Out, stdLogic, CSGuard_None, CSRTData_Int, StdZ);
    TestSignal *wide = Make("w");
    TestSignal *converted = Make("c", CSMode_Out);
    Process *driver = Idle("drv");
    for (TestSignal *s : {bus, port, converted})
        s->NewDriver(driver);
    Connect(port, bus);
    Connect(converted, wide, true);
    m_design.Prepare();
    // The bus has two sources, its own driver and the port, so it gets the plain accelerated char
    // helper and not the single-source quick variant.
    EXPECT_EQ(bus->GetHelper(), Helper(CSHelper_CSDrvAccelChar, 0)) << "two sources: plain";
    // Argument 3: the port must schedule through the connection, because the bus resolves it
    // together with another source.
    EXPECT_EQ(port->GetHelper(), Helper(CSHelper_CSDrvAccelSingleCharQuick, 3));
    EXPECT_FALSE(port->CanAvoidDrvScheduling());
    EXPECT_EQ(converted->GetHelper(), Helper(CSHelper_CSDrvNormalIntQuick, 3))
        << "a type conversion, whatever the actual";

    bus->GetDriver(driver->GetId())->AddWaveT(Std1, ns(1));
    port->GetDriver(driver->GetId())->AddWaveT(Std0, ns(1));
    MatureAt(ns(1));
    // Maturing only schedules the bus; this pass resolves it from both sources.
    CSRTKernel::UpdateSignals();
    EXPECT_EQ(port->Value(), Std0);
    // The bus driver's '1' (3) and the port's '0' (2) resolve to 'X', which is position 1 in
    // std_logic.
    EXPECT_EQ(bus->Value(), 1) << "'1' and '0' resolve to 'X'";
}

TEST_F(CSRTUpdateValueHelperTest, SelectionWithoutSourcesForcesAndAcceleration)
{
    TestSignal *lonely = Make("lonely");
    // Byte data, no driver and no source: the selection leaves its helper null.
    TestSignal *guard = Make("guard", CSMode_None, nullptr, CSGuard_None, CSRTData_Byte);
    TestSignal *forced = Make("forced");
    TestSignal *accelerated = Make("acc");
    Process *p = Idle("p");
    forced->NewDriver(p);
    accelerated->NewDriver(p);
    accelerated->Accelerate();
    auto *wrapper = new ForceWrapper;
    forced->Force(wrapper);
    m_design.Prepare();
    // A signal without sources still gets a helper, the user-resolved int one.
    EXPECT_EQ(lonely->GetHelper(), Helper(CSHelper_CSDrvUserResolvedInt, 0));
    EXPECT_EQ(guard->GetHelper(), nullptr) << "its guard process sets GUARD";
    EXPECT_EQ(forced->GetHelper(), wrapper) << "a forced signal keeps its wrapper";
    // Acceleration sets the third selection argument to 1 and leaves the other two at 0.
    EXPECT_EQ(accelerated->GetHelper(), Helper(CSHelper_CSDrvNormalIntQuick, 0, 0, 1));

    // The accelerated driver wrote the driving value; the helper applies it.
    accelerated->SetIntDValue(9);
    // The helper copies the driving value already stored in the signal into its value; null is
    // passed for the second argument.
    accelerated->UpdateDrivingValue(nullptr);
    EXPECT_EQ(accelerated->Value(), 9);
}

} // namespace
