// The signal-net optimisation: port chains collapsed into the signal that drives them,
// the signals whose activity is observed, composite signals accelerated only when one
// process drives every element through one driver, wires absorbed into their source, and
// the sources that drop repeated values.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Common/CSGlobals.h"
#include "ForceTestKit.h"
#include "KernelTestKit.h"
#include "VhdlVM/CSRTAccelDriver.h"
#include "VhdlVM/CSRTCompConn.h"
#include "VhdlVM/CSRTImplicitSignalHandler.h"
#include "VhdlVM/CSRTMonitor.h"

namespace {

using namespace kerneltest;

// Each test gets a fresh Design, one idle driver process, std_logic, and a std_logic_vector(3
// downto 0) type over natural.
class CSRTSignalNetTest : public KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        m_design = std::make_unique<Design>(false);
        // The idle process never assigns anything, so values change only through the waveforms the
        // tests add to its drivers.
        m_driver = Idle("driver");
        TestType *natural = m_kit.Integer("natural", 0, 100);
        m_stdLogic = m_kit.StdLogic();
        m_vector = m_kit.Array("std_logic_vector", m_stdLogic, {natural}, {{3, -1, 0}});
    }
    void TearDown() override
    {
        // The design goes first, while the base fixture's kernel state still exists.
        m_design.reset();
        KernelTest::TearDown();
    }
    VhdlSignal *Make(const char *name, int mode = CSMode_None, unsigned usage = 0,
                     int64_t initial = 0)
    {
        // An integer signal with the given port mode and usage flags, starting at the given value.
        return new VhdlSignal(m_kit.Signal(name, mode, CSGuard_None, usage), nullptr, CSRTData_Int,
                              initial);
    }
    static Process *Idle(const char *name)
    {
        return new Process(name, [](Process &, int) {});
    }
    static CSRTCompConn *Connect(CSRTSignal *port, CSRTSignal *actual)
    {
        // The port becomes a source of the actual through a component connection; these are the
        // links Prepare can collapse into one signal.
        auto *connection = new CSRTCompConn(port, actual, 0);
        actual->AddSource(port, connection);
        return connection;
    }
    // A std_logic_vector(3 downto 0) whose elements get a driver of the given processes,
    // one after the other.
    CSRTSignal *Vector(const char *name, std::vector<Process *> drivers, unsigned usage = 0,
                       const TestType *type = nullptr)
    {
        // Drivers are dealt out round-robin: with {a, b}, elements 0 and 2 get a driver of a and
        // elements 1 and 3 one of b.
        CSRTSignal *vector = m_design->Composite(
            m_kit.Signal(name, CSMode_None, CSGuard_None, usage), type ? type : m_vector);
        CSRTSignal **elements = vector->GetArrayValue()->GetSignals();
        for (int i = 0; i < 4; ++i)
            NewDriverOf(elements[i], drivers[static_cast<size_t>(i) % drivers.size()], 0);
        return vector;
    }
    static bool AnyElementAccelerated(CSRTSignal *composite)
    {
        CSRTSignal **elements = nullptr;
        // GetNumSignals fills elements with the composite's scalar signals and returns how many
        // there are.
        const int count = composite->GetCompositeValue()->GetNumSignals(elements);
        for (int i = 0; i < count; ++i) {
            if (elements[i]->IsAnAccelSignal())
                return true;
        }
        return false;
    }

    DeclKit m_kit;
    std::unique_ptr<Design> m_design;
    Process *m_driver = nullptr;
    TestType *m_stdLogic = nullptr;
    TestType *m_vector = nullptr;
};

TEST_F(CSRTSignalNetTest, OutChainOfThreeLevelsDrivenByOneProcessBecomesOneSignal)
{
    VhdlSignal *top = Make("top");
    VhdlSignal *middle = Make("middle", CSMode_Out);
    VhdlSignal *bottom = Make("bottom", CSMode_Out);
    // Only bottom has a driver, so the whole chain has a single source and collapses into bottom.
    bottom->NewDriver(m_driver);
    Connect(bottom, middle);
    Connect(middle, top);
    Process *readsTop = Idle("readsTop");
    readsTop->AddSensitivity(top);
    Process *readsMiddle = Idle("readsMiddle");
    readsMiddle->AddSensitivity(middle);
    m_design->Prepare();

    // Both upper signals now map to bottom, which lists them as dependents from the lowest up,
    // takes over their readers, and loses its upper connection; top keeps no sources.
    EXPECT_EQ(middle->GetMapping(), bottom);
    EXPECT_EQ(top->GetMapping(), bottom);
    CSLWArray<CSRTSignal *, 0> &dependents = bottom->GetEffDepArray();
    ASSERT_EQ(dependents.GetSize(), 2);
    EXPECT_EQ(dependents[0], middle);
    EXPECT_EQ(dependents[1], top);
    EXPECT_EQ(bottom->GetNumFanout(), 2) << "the upper signals' readers";
    EXPECT_EQ(top->GetNumFanout(), 0);
    EXPECT_EQ(bottom->GetUpperConn(), nullptr);
    EXPECT_EQ(top->GetNumSources(), 0);
    EXPECT_EQ(bottom->GetHelper(), CSRTGetUpdateHelper(CSHelper_CSDrvNormalIntQuick, 0, 0, 0));

    // Clearing the scheduled processes makes the count below hold only the processes woken by this
    // update.
    CSRTKernel::SchProcs.Clear(); // nothing scheduled but what the update wakes
    CSRTKernel::SchNormalProcs.SetSize(0);
    // A transaction of 5 at 1 ns on bottom's only driver; once it matures, the collapsed signals
    // show it and the readers of top and middle wake.
    bottom->GetDriver(m_driver->GetId())->AddWaveT(5, ns(1));
    MatureAt(ns(1));
    EXPECT_EQ(top->Value(), 5);
    EXPECT_EQ(middle->Value(), 5);
    EXPECT_TRUE(top->IsSigEvent());
    EXPECT_EQ(CSRTKernel::SchNormalProcs.GetSize(), 2) << "both readers wake";
}

TEST_F(CSRTSignalNetTest, ChainStaysWhereItIsResolvedOrConvertedOrTheSwitchIsOff)
{
    VhdlSignal *top = Make("top");
    VhdlSignal *port = Make("port", CSMode_Out);
    port->NewDriver(m_driver);
    Connect(port, top);
    // A second driver on top gives it two sources, so the port chain cannot collapse.
    top->NewDriver(Idle("other")); // two sources
    VhdlSignal *converted = Make("converted");
    VhdlSignal *formal = Make("formal", CSMode_Out);
    formal->NewDriver(m_driver);
    // The formal reaches converted through a type-converting connection, which also keeps them
    // apart.
    converted->AddSource(formal, new CSRTCompConnTypeConv(formal, converted, 0));
    m_design->Prepare();
    EXPECT_FALSE(top->IsMapped());
    EXPECT_FALSE(converted->IsMapped());
    EXPECT_EQ(port->GetUpperSignal(), top);
}

TEST_F(CSRTSignalNetTest, QuietNeedsActivityAlsoOfTheUpperSignalsAndOthersDropRepeatedValues)
{
    VhdlSignal *actual = Make("actual");
    VhdlSignal *port = Make("port", CSMode_Out);
    CSRTDriver *portDriver = port->NewDriver(m_driver);
    Connect(port, actual);
    auto *quiet = new VhdlSignal(m_kit.Signal("quiet"), nullptr, CSRTData_Byte, 1);
    // 'QUIET on the port needs to see transactions, not only changes in value.
    port->AttachImplicitSignal(CSRTImplicitSignalHandler::KindQuiet, quiet, 0);
    VhdlSignal *plain = Make("plain");
    CSRTDriver *plainDriver = plain->NewDriver(m_driver);
    VhdlSignal *active = Make("active", CSMode_None, 0x800); // prefix of 'ACTIVE
    CSRTDriver *activeDriver = active->NewDriver(m_driver);
    m_design->Prepare();

    // The need for activity spreads from the port to the actual it drives, and Prepare marks the
    // actual with the 'ACTIVE usage flag, which it was not created with.
    EXPECT_TRUE(port->DoesSigNeedActivityInfo());
    EXPECT_TRUE(actual->DoesSigNeedActivityInfo()) << "through the port";
    EXPECT_TRUE(m_kit.GetUsageFlags(actual->GetParseName()) & 0x800);
    // Drivers of signals that need activity keep every transaction; only the plain signal's driver
    // drops repeated values.
    EXPECT_FALSE(portDriver->IsIgnoreSameValue());
    EXPECT_FALSE(plain->DoesSigNeedActivityInfo());
    EXPECT_TRUE(plainDriver->IsIgnoreSameValue());
    EXPECT_TRUE(active->DoesSigNeedActivityInfo());
    EXPECT_FALSE(activeDriver->IsIgnoreSameValue());
}

TEST_F(CSRTSignalNetTest, VectorIsAcceleratedOnlyWhenOneProcessDrivesEveryElementOnce)
{
    Process *other = Idle("other");
    TestType *unaccelerated =
        m_kit.Array("tv", m_stdLogic, {m_kit.Integer("n", 0, 9)}, {{3, -1, 0}});
    unaccelerated->SetKind(CSType::CSTypeUserResFunc);
    CSRTSignal *one = Vector("one", {m_driver});
    CSRTSignal *twoDrivers = Vector("two", {m_driver});
    // A second driver on element 2, from another process, so one element has two drivers.
    NewDriverOf(twoDrivers->GetArrayValue()->GetSignalAtNative(2), other, 0);
    CSRTSignal *twoProcesses = Vector("processes", {m_driver, other});
    CSRTSignal *parameter = Vector("parameter", {m_driver}, 0x100); // not acceleratable
    CSRTSignal *typed = Vector("typed", {m_driver}, 0, unaccelerated);
    m_design->Prepare();

    // The accelerated vector gets one composite driver, owned by the single process, in place of
    // its four element drivers.
    auto *driver = dynamic_cast<CSRTAccelDriverComp *>(one->GetOnlyDriver());
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->GetProcessId(), m_driver->GetId());
    EXPECT_TRUE(one->IsSigHasAccelDrv());
    EXPECT_TRUE(one->IsAnAccelSignal());
    CSRTSignal *element = one->GetArrayValue()->GetSignalAtNative(0);
    // Each element points back to its accelerated parent and updates through the single-char
    // accelerated helper.
    EXPECT_TRUE(element->IsAnAccelSignalWithParent());
    EXPECT_EQ(element->GetAccelParent(), one);
    EXPECT_EQ(element->GetHelper(),
              CSRTGetUpdateHelper(CSHelper_CSDrvAccelSingleCharQuick, 0, 0, 1));
    // Two drivers on one element, two processes, a usage flag and the type each refuse
    // acceleration, for the vector and for every element.
    for (CSRTSignal *refused : {twoDrivers, twoProcesses, parameter, typed}) {
        EXPECT_FALSE(refused->IsSigHasAccelDrv());
        EXPECT_FALSE(AnyElementAccelerated(refused));
    }
    // Preparing these vectors writes nothing to the output.
    EXPECT_EQ(Output(), "") << "std_logic elements are resolved";
}

// Forcing an element ends the vector's acceleration: the other elements take their own
// drivers' values again.
TEST_F(CSRTSignalNetTest, ForcedElementLeavesTheOtherElementsToTheirDrivers)
{
    CSRTSignal *vector = Vector("v", {m_driver});
    m_design->Prepare();
    ASSERT_TRUE(vector->IsSigHasAccelDrv());
    CSRTSignal **elements = vector->GetArrayValue()->GetSignals();
    // Applying the force on element 0 drops the vector's composite driver, so element 2 is no
    // longer accelerated.
    ForcingDriver forcing(elements[0], 3);
    forcing.Apply(1, 3);
    EXPECT_EQ(vector->GetOnlyDriver(), nullptr);
    EXPECT_FALSE(elements[2]->IsAnAccelSignal());

    // Element 2's own driver takes over again: a 3 at 1 ns reaches it once it matures and signals
    // update.
    elements[2]->GetDriver(m_driver->GetId())->AddWaveT(3, ns(1));
    MatureAt(ns(1));
    CSRTKernel::UpdateSignals();
    EXPECT_EQ(elements[2]->GetCharValue(), 3);
    // The force helper is removed before teardown.
    elements[0]->UnSetForceHelper();
}

TEST_F(CSRTSignalNetTest, ElementsMirroredByWholeCompositesCollapseIntoThemAndUpdateWhole)
{
    CSRTSignal *source = Vector("source", {m_driver});
    CSRTSignal *mirror = m_design->Composite(m_kit.Signal("mirror"), m_vector);
    CSRTSignal *uneven = Vector("uneven", {m_driver});
    CSRTSignal *other = m_design->Composite(m_kit.Signal("other"), m_vector);
    for (int i = 0; i < 4; ++i) {
        // Each source element feeds the matching mirror element, so the whole mirror follows the
        // whole source.
        source->GetArrayValue()->GetSignalAtNative(i)->AddInputConnection(
            mirror->GetArrayValue()->GetSignalAtNative(i));
        // Element 1 of uneven feeds nothing, so other only partly follows uneven.
        if (i != 1) // element 1 mirrors nothing
            uneven->GetArrayValue()->GetSignalAtNative(i)->AddInputConnection(
                other->GetArrayValue()->GetSignalAtNative(i));
    }
    m_design->Prepare();

    // The full mirror collapses into source as its single dependent and the composite driver
    // updates it as a whole; uneven gets no dependent and stays partial.
    ASSERT_EQ(source->GetEffDepArray().GetSize(), 1);
    EXPECT_EQ(source->GetEffDepArray()[0], mirror);
    EXPECT_EQ(static_cast<CSRTAccelDriverComp *>(source->GetOnlyDriver())->GetMode(),
              CSAccel_Whole);
    EXPECT_EQ(uneven->GetEffDepArray().GetSize(), 0);
    EXPECT_EQ(static_cast<CSRTAccelDriverComp *>(uneven->GetOnlyDriver())->GetMode(),
              CSAccel_Partial);
}

TEST_F(CSRTSignalNetTest, RecordWithAnUnacceleratedFieldKeepsTheAcceleratedVectorField)
{
    TestType *integer = m_kit.Integer("integer", -9, 9);
    TestType *pair = m_kit.Record("pair", {{"v", m_vector}, {"n", integer}});
    CSRTSignal *record = m_design->Composite(m_kit.Signal("r"), pair);
    CSRTSignal *field = record->GetRecordValue()->GetSignal(0);
    CSRTSignal **bits = field->GetArrayValue()->GetSignals();
    for (int i = 0; i < 4; ++i)
        NewDriverOf(bits[i], m_driver, 0);
    // A driver of another process on field n keeps the record as a whole from being accelerated.
    NewDriverOf(record->GetRecordValue()->GetSignal(1), Idle("other"), 0);
    m_design->Prepare();

    EXPECT_FALSE(record->IsSigHasAccelDrv()) << "n has a driver of another process";
    EXPECT_FALSE(record->GetRecordValue()->GetSignal(1)->IsAnAccelSignal());
    // The vector field is driven element by element by m_driver alone, so it still gets a
    // composite driver of its own.
    EXPECT_TRUE(field->IsSigHasAccelDrv()) << "the vector field has its own driver";
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(bits[i]->IsAnAccelSignal()) << "its elements stay accelerated";
}

TEST_F(CSRTSignalNetTest, WireTargetBecomesAnAliasOfTheSourceUnlessItCannot)
{
    VhdlSignal *source = Make("source", CSMode_None, 0, 3);
    source->NewDriver(m_driver);
    VhdlSignal *target = Make("target", CSMode_None, 0, 3);
    auto *wire = new WireProcess("wire", source, target);
    // Starting at 4 instead of the source's 3, differs holds another current value.
    VhdlSignal *differs = Make("differs", CSMode_None, 0, 4);
    auto *differing = new WireProcess("differing", source, differs);
    VhdlSignal *pending = Make("pending", CSMode_None, 0, 3);
    auto *waiting = new WireProcess("waiting", source, pending);
    // Observed targets: a process would wake a delta early, code would read the value a
    // delta early (LRM 93 12.6.4), so their wires stay.
    VhdlSignal *read = Make("read", CSMode_None, 0, 3);
    auto *readWire = new WireProcess("read_wire", source, read);
    Idle("reader")->AddSensitivity(read);
    VhdlSignal *named = Make("named", CSMode_None, CSSignal::CSSigReadByCode, 3);
    auto *namedWire = new WireProcess("named_wire", source, named);
    m_design->Prepare();
    // Counted after Prepare, so the drop checked below is the absorbed wire's driver alone.
    const int drivers = CSRTDriver::AllDriversCount;

    // AbsorbWire returns 0 when it refuses and leaves the target unmapped; each of these targets
    // refuses for the reason in its message.
    EXPECT_EQ(source->AbsorbWire(differs, differing->GetId()), 0) << "another current value";
    pending->GetDriver(waiting->GetId())->AddWaveT(3, ns(2));
    EXPECT_EQ(source->AbsorbWire(pending, waiting->GetId()), 0) << "a pending transaction";
    EXPECT_FALSE(pending->IsMapped());
    EXPECT_EQ(source->AbsorbWire(read, readWire->GetId()), 0) << "a process reads it";
    EXPECT_EQ(source->AbsorbWire(named, namedWire->GetId()), 0) << "code reads it";
    EXPECT_FALSE(read->IsMapped() || named->IsMapped());
    // With the optimisation switched off even the plain target is refused; it is switched back on
    // before the absorb that must succeed.
    CSRTSignal::NetOptimization = 0;
    EXPECT_EQ(source->AbsorbWire(target, wire->GetId()), 0) << "switched off";
    CSRTSignal::NetOptimization = 1;

    // Once absorbed, target maps to source, keeps no sources and loses its wire's driver.
    ASSERT_EQ(source->AbsorbWire(target, wire->GetId()), 1);
    EXPECT_EQ(target->GetMapping(), source);
    EXPECT_EQ(target->GetNumSources(), 0);
    EXPECT_EQ(CSRTDriver::AllDriversCount, drivers - 1) << "the wire's driver is gone";
    std::vector<int> readers;
    for (int i = 0; i < source->GetNumFanout(); ++i)
        readers.push_back(source->GetFanout(i));
    // The remaining wires stay source's readers, in the order they were made, without the absorbed
    // wire.
    EXPECT_EQ(readers, (std::vector<int>{differing->GetId(), waiting->GetId(), readWire->GetId(),
                                         namedWire->GetId()}))
        << "the wire no longer reads the source";
    EXPECT_EQ(wire->GetSensitivityList().GetSize(), 0);

    // A value driven onto the source at 1 ns is seen through the target with no wire in between.
    source->GetDriver(m_driver->GetId())->AddWaveT(8, ns(1));
    MatureAt(ns(1));
    EXPECT_EQ(target->Value(), 8);
}

TEST_F(CSRTSignalNetTest, AbsorbedWireTargetTakesItsUpperSignalAlong)
{
    VhdlSignal *source = Make("source");
    source->NewDriver(m_driver);
    // An OUT port, so it drives actual through a component connection.
    VhdlSignal *target = Make("target", CSMode_Out);
    auto *wire = new WireProcess("wire", source, target);
    VhdlSignal *actual = Make("actual");
    Connect(target, actual);
    // The same with a reader of the upper signal: it stays a delta behind the source.
    VhdlSignal *readTarget = Make("read_target", CSMode_Out);
    auto *readWire = new WireProcess("read_wire", source, readTarget);
    VhdlSignal *readActual = Make("read_actual");
    Connect(readTarget, readActual);
    Idle("reader")->AddSensitivity(readActual);
    // With the optimisation off, Prepare leaves the port chains as built; it is switched back on
    // because AbsorbWire refuses while it is off.
    CSRTSignal::NetOptimization = 0; // the port chain as elaborated
    m_design->Prepare();
    CSRTSignal::NetOptimization = 1;
    ASSERT_FALSE(actual->IsMapped());

    // The reader of read_actual keeps both the wire and the port chain in place.
    EXPECT_EQ(source->AbsorbWire(readTarget, readWire->GetId()), 0);
    EXPECT_FALSE(readTarget->IsMapped() || readActual->IsMapped());
    EXPECT_EQ(readTarget->GetUpperConn()->GetUpper(), readActual) << "the chain is kept";

    // Absorbing target also maps its upper signal actual to source and drops target's upper
    // connection, so a value driven at 1 ns shows in both.
    ASSERT_EQ(source->AbsorbWire(target, wire->GetId()), 1);
    EXPECT_EQ(actual->GetMapping(), source);
    EXPECT_EQ(target->GetUpperConn(), nullptr);
    EXPECT_EQ(actual->GetNumSources(), 0);
    source->GetDriver(m_driver->GetId())->AddWaveT(6, ns(1));
    MatureAt(ns(1));
    EXPECT_EQ(actual->Value(), 6);
    EXPECT_EQ(target->Value(), 6);
}

} // namespace

// An OUT chain bottom -> port -> top collapsed into bottom, whose process gives it 1, 2 and
// 3 at 0, 10 and 20 ns; top is read by code, the port and bottom carry the case's usage marks.
class CSRTUnreadDependentTest : public KernelTest {
protected:
    // The cases change these globals, so they are reset before the base teardown.
    void TearDown() override
    {
        CSRTSignal::OnlyDesignReadsValues = false;
        CSGlobalOptionNoWireOpt = 0;
        KernelTest::TearDown();
    }

    struct Chain {
        VhdlSignal *top, *port, *bottom;
    };
    // The chain, made in the design being built, with a list file watching top when listed.
    static Chain MakeChain(DeclKit &kit, Design &design, unsigned portMarks, unsigned bottomMarks,
                           bool listed)
    {
        // Every chain signal is an integer starting at 0 with the given usage marks.
        auto make = [&kit](const char *name, int mode, unsigned marks) {
            return new VhdlSignal(kit.Signal(name, mode, CSGuard_None, marks), nullptr,
                                  CSRTData_Int, 0);
        };
        const Chain chain{make("top", CSMode_None, CSSignal::CSSigReadByCode),
                          make("port", CSMode_Out, portMarks),
                          make("bottom", CSMode_Out, bottomMarks)};
        // Each upper signal gets the signal below it as a source through a component connection,
        // from the bottom up.
        for (auto [lower, upper] :
             {std::pair{chain.bottom, chain.port}, std::pair{chain.port, chain.top}})
            upper->AddSource(lower, new CSRTCompConn(lower, upper, 0));
        VhdlSignal *bottom = chain.bottom;
        // Step 0 assigns 1 and waits 10 ns, step 1 assigns 2 and waits again, step 2 assigns 3 and
        // waits forever.
        auto *counter = new Process("counter", [bottom](Process &p, int step) {
            p.AssignZero(bottom, step + 1);
            if (step < 2)
                p.WaitFor(ns(10), step + 1);
            else
                p.WaitForever();
        });
        bottom->NewDriver(counter);
        // A monitor item on top stands for the list file.
        if (listed)
            design.GetMonitor()->Add(new CSRTMonitorItem(chain.top));
        return chain;
    }
};

// Whether the port takes the values after the initialisation cycle: not in a batch run where
// nothing reads it, else always.
struct UnreadCase {
    const char *what;
    bool batch; // OnlyDesignReadsValues
    int noWireOpt;
    bool listed; // a list file watches top
    unsigned portMarks;
    // The port's expected value after the run: 3 if it took every assignment, else 1, the value it
    // held after initialisation.
    bool portWritten;
};

TEST_F(CSRTUnreadDependentTest, APortNothingReadsTakesNoValuesInABatchRunOnly)
{
    // Only the plain batch case leaves the port unwritten; each other row adds one condition that
    // makes it take the values.
    const UnreadCase cases[] = {
        {"batch", true, 0, false, 0, false},
        {"front end", false, 0, false, 0, true},
        {"-nocycleopt", true, 1, false, 0, true},
        {"list file", true, 0, true, 0, true},
        {"read by code", true, 0, false, CSSignal::CSSigReadByCode, true},
        {"sensitivity", true, 0, false, CSSignal::CSSigSensitive, true},
        {"signal parameter", true, 0, false, CSSignal::CSSigInParam, true},
        {"'STABLE", true, 0, false, CSSignal::CSSigSimAttr, true},
        {"'ACTIVE", true, 0, false, CSSignal::CSSigActiveAttr, true},
        {"'LAST_VALUE", true, 0, false, CSSignal::CSSigLastValueAttr, true},
    };
    DeclKit kit;
    for (const UnreadCase &c : cases) {
        SCOPED_TRACE(c.what);
        CSRTSignal::OnlyDesignReadsValues = c.batch;
        CSGlobalOptionNoWireOpt = c.noWireOpt;
        {
            // A fresh design per case, destroyed at the end of this scope before the next case
            // changes the globals.
            Design design;
            const auto [top, port, bottom] = MakeChain(kit, design, c.portMarks, 0, c.listed);
            design.Start(ns(50));

            // In every case the port collapses into bottom and top reaches the final 3.
            ASSERT_EQ(port->GetMapping(), bottom);
            EXPECT_EQ(top->Value(), 3);
            EXPECT_EQ(port->Value(), c.portWritten ? 3 : 1);
        }
    }
}

// The same chain with bottom carrying the case's marks: whether bottom keeps its values in
// the places of top (read by code), which then takes no copy, and gives them back, holding
// the current and last values, when the skip of unread dependents ends.
struct SharedPlacesCase {
    const char *what;
    bool batch; // OnlyDesignReadsValues
    int noWireOpt;
    bool listed; // a list file watches top
    unsigned bottomMarks;
    // Whether bottom's current value shares top's place while the skip is on.
    bool shared;
};

TEST_F(CSRTUnreadDependentTest, ACollapsedNetsSignalNoCodeReadsKeepsItsValuesInAReadDependent)
{
    // Sharing happens only in the plain batch case; each other row keeps bottom's own places.
    const SharedPlacesCase cases[] = {
        {"batch", true, 0, false, 0, true},
        {"front end", false, 0, false, 0, false},
        {"-nocycleopt", true, 1, false, 0, false},
        {"list file", true, 0, true, 0, false},
        {"bottom read by code", true, 0, false, CSSignal::CSSigReadByCode, false},
        {"bottom's 'LAST_VALUE", true, 0, false, CSSignal::CSSigLastValueAttr, false},
        {"bottom a signal parameter", true, 0, false, CSSignal::CSSigOutParam, false},
    };
    DeclKit kit;
    for (const SharedPlacesCase &c : cases) {
        SCOPED_TRACE(c.what);
        CSRTSignal::OnlyDesignReadsValues = c.batch;
        CSGlobalOptionNoWireOpt = c.noWireOpt;
        {
            Design design;
            const auto [top, port, bottom] = MakeChain(kit, design, 0, c.bottomMarks, c.listed);
            // Bottom's own value and last-value places, taken before the run so they can be
            // compared after the skip ends.
            void *ownValue = bottom->GetCurValuePtr();
            void *ownLast = bottom->GetLastValueRef();
            design.Start(ns(50));

            ASSERT_EQ(top->GetMapping(), bottom);
            EXPECT_EQ(bottom->GetCurValuePtr() == top->GetCurValuePtr(), c.shared);
            EXPECT_EQ(bottom->Value(), 3);
            EXPECT_EQ(top->Value(), 3);
            // Top's last value is 2, replaced by 3 at 20 ns.
            EXPECT_EQ(*static_cast<const int32_t *>(top->GetLastValueRef()), 2);

            // Ending the skip returns bottom to its own places, now holding the current 3 and the
            // last value 2.
            CSRTSignal::SkipUnreadDependents(false);
            EXPECT_EQ(bottom->GetCurValuePtr(), ownValue);
            EXPECT_EQ(bottom->GetLastValueRef(), ownLast);
            EXPECT_EQ(bottom->Value(), 3);
            EXPECT_EQ(*static_cast<const int32_t *>(ownLast), 2);
        }
    }
}
