// Implicit signals and guards: 'STABLE, 'QUIET and 'TRANSACTION of a signal through a run,
// the notifications one by one, a composite prefix, guard handlers and the implicit
// signals of a GUARD signal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KernelTestKit.h"
#include "VhdlVM/CSRTCompConn.h"
#include "VhdlVM/CSRTImplicitSignalHandler.h"

namespace {

using namespace kerneltest;

// Each test gets a fresh `Design` from `SetUp`.
class CSRTImplicitSignalHandlerTest : public KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        m_design = std::make_unique<Design>();
    }
    void TearDown() override
    {
        // Reset before the base teardown, so the design is gone before the base fixture tears
        // down.
        m_design.reset();
        KernelTest::TearDown();
    }
    // Builds a byte-valued boolean signal declared as a `KindQuiet` implicit, whatever its name.
    // An initial value of 1 is TRUE and 0 is FALSE, following the enum's order.
    VhdlSignal *Boolean(const char *name, int initial)
    {
        return new VhdlSignal(m_kit.Implicit(name, CSRTImplicitSignalHandler::KindQuiet), m_boolean,
                              CSRTData_Byte, initial);
    }

    DeclKit m_kit;
    std::unique_ptr<Design> m_design;
    // Initialised from `m_kit`, which is declared first and so already exists.
    TestType *m_boolean = m_kit.Enum("boolean", {"false", "true"});
};

// s gets an event at 10 ns, a transaction of the same value at 20 ns and an event at 30 ns.
TEST_F(CSRTImplicitSignalHandlerTest, StableQuietAndTransactionFollowTheirPrefix)
{
    auto *s = new VhdlSignal(m_kit.Signal("s"), nullptr, CSRTData_Int, 0);
    VhdlSignal *stable = Boolean("stable", 1);
    VhdlSignal *quiet = Boolean("quiet", 1);
    VhdlSignal *transaction = Boolean("transaction", 0);
    // The delays are 5 ns for 'STABLE and 2 ns for 'QUIET. The trace follows: the event at 10 ns
    // clears 'QUIET until 12 ns and 'STABLE until 15 ns. The same-value transaction at 20 ns
    // clears only 'QUIET.
    s->AttachImplicitSignal(CSRTImplicitSignalHandler::KindStable, stable, ns(5));
    s->AttachImplicitSignal(CSRTImplicitSignalHandler::KindQuiet, quiet, ns(2));
    s->AttachImplicitSignal(CSRTImplicitSignalHandler::KindTransaction, transaction, 0);
    // Indexed by label: labels 1, 2 and 3 assign 1, 1 and 2 at 10, 20 and 30 ns. Entry 0 is never
    // used.
    const int values[] = {0, 1, 1, 2};
    auto *driver = new Process("driver", [&](Process &p, int label) {
        if (label != 0)
            p.AssignZero(s, values[label]);
        if (label < 3)
            p.WaitFor(ns(10), label + 1);
        else
            p.WaitForever();
    });
    s->NewDriver(driver);
    for (VhdlSignal *signal : {s, stable, quiet, transaction})
        m_design->GetMonitor()->Watch(signal);
    m_design->Start(ns(40));

    // 'TRANSACTION toggles on every transaction, the same-value one at 20 ns included.
    EXPECT_EQ(Trace().str(), "0 ps+0 monitor: s=0 stable=true quiet=true transaction=false\n"
                             "10 ns+1 monitor: s=1 stable=false quiet=false transaction=true\n"
                             "12 ns+0 monitor: s=1 stable=false quiet=true transaction=true\n"
                             "15 ns+0 monitor: s=1 stable=true quiet=true transaction=true\n"
                             "20 ns+1 monitor: s=1 stable=true quiet=false transaction=false\n"
                             "22 ns+0 monitor: s=1 stable=true quiet=true transaction=false\n"
                             "30 ns+1 monitor: s=2 stable=false quiet=false transaction=true\n"
                             "32 ns+0 monitor: s=2 stable=false quiet=true transaction=true\n"
                             "35 ns+0 monitor: s=2 stable=true quiet=true transaction=true\n");
}

// The initial value of a port's actual comes from the port; its implicit signals still
// start TRUE. LRM 93 12.6.4
TEST_F(CSRTImplicitSignalHandlerTest, InitialValuesThroughPortsLeaveImplicitSignalsAlone)
{
    auto *actual = new VhdlSignal(m_kit.Signal("a"), nullptr, CSRTData_Int, 0);
    auto *port = new VhdlSignal(m_kit.Signal("p", CSMode_Out), nullptr, CSRTData_Int, 4);
    port->NewDriver(new Process("driver", [](Process &, int) {}));
    // The out port becomes the actual's source through the connection.
    actual->AddSource(port, new CSRTCompConn(port, actual, 0));
    VhdlSignal *stable = Boolean("stable", 1);
    VhdlSignal *quiet = Boolean("quiet", 1);
    actual->AttachImplicitSignal(CSRTImplicitSignalHandler::KindStable, stable, ns(5));
    actual->AttachImplicitSignal(CSRTImplicitSignalHandler::KindQuiet, quiet, ns(5));
    m_design->Prepare();
    // The actual takes the port's initial 4.
    EXPECT_EQ(actual->Value(), 4);
    EXPECT_EQ(stable->Value(), 1);
    EXPECT_EQ(quiet->Value(), 1);
    // The initial value schedules no transaction on 'QUIET's driver.
    EXPECT_EQ(quiet->GetAnyDriver()->GetWaveform().GetSize(), 0);
}

TEST_F(CSRTImplicitSignalHandlerTest, NotificationsOneByOne)
{
    auto *s = new VhdlSignal(m_kit.Signal("s"), nullptr, CSRTData_Int, 0);
    VhdlSignal *quiet = Boolean("quiet", 1);
    VhdlSignal *transaction = Boolean("transaction", 0);
    s->AttachImplicitSignal(CSRTImplicitSignalHandler::KindQuiet, quiet, ns(3));
    s->AttachImplicitSignal(CSRTImplicitSignalHandler::KindTransaction, transaction, 0);
    // 'TRANSACTION is updated directly and has no source, unlike 'QUIET, which has a driver.
    EXPECT_EQ(transaction->GetNumSources(), 0) << "'TRANSACTION needs no driver";
    ASSERT_NE(quiet->GetAnyDriver(), nullptr);
    m_design->Prepare();
    // At 1 ns with a 3 ns delay, 'QUIET must return to TRUE at 4 ns.
    CSRTKernel::CurrentTime = ns(1);

    // Activity, then the event: 'QUIET pulses twice, 'TRANSACTION toggles once.
    s->_SetIntValueQuick(4);
    CSRTSignal::NotifyImplicitsActive(s);
    s->SetSigEventsNonInline();
    CSRTSignal::NotifyImplicitsEffective(s);
    EXPECT_EQ(quiet->Value(), 0);
    // Both the active and the effective notification cleared 'QUIET, but only one return
    // transaction is queued.
    EXPECT_EQ(quiet->GetAnyDriver()->GetWaveform().GetSize(), 1) << "TRUE at 4 ns, once";
    // Toggled from its initial FALSE.
    EXPECT_EQ(transaction->Value(), 1);
    CSRTSignal::NotifyImplicitsBoth(s);
    EXPECT_EQ(transaction->Value(), 1) << "at most once a cycle";

    // An unknown attribute.
    CSRTImplicitSignalHandler bad(quiet, s, 7, 0);
    // The unknown kind prints "bad attr" and exits; the test kit turns the exit into `ExitCalled`.
    EXPECT_THROW(bad.UpdateImplicit(CSRTImplicitSignalHandler::SigActive), korvantest::ExitCalled);
    EXPECT_TRUE(rttest::Contains(Output(), "bad attr"));
}

TEST_F(CSRTImplicitSignalHandlerTest, CompositePrefixAndGuards)
{
    TestType *natural = m_kit.Integer("natural", 0, 9);
    TestType *vector =
        m_kit.Array("bits", m_kit.Enum("bit", {"'0'", "'1'"}), {natural}, {{0, 1, 2}});
    CSRTSignal *v = m_design->Composite(m_kit.Signal("v"), vector);
    VhdlSignal *stable = Boolean("stable", 1);
    v->AttachImplicitSignal(CSRTImplicitSignalHandler::KindStable, stable, ns(1));
    EXPECT_FALSE(v->HasImplicits()) << "the elements watch, not the composite";
    // An element of the composite, not the composite itself, carries the implicit signal.
    CSRTSignal *element = v->GetArrayValue()->GetSignalAtNative(2);
    EXPECT_TRUE(element->HasImplicits());

    // A guard handler asks for the guard's evaluation on activity only.
    CSElabInfo block(nullptr, 0, "block", 1);
    // The guard's value lives in slot 0 of the block's frame. Setting it to 1 makes the guard
    // TRUE.
    DWORD *guardValue = CSElabInfoBase::GetData(block.GetCurrentUnit(), 0);
    *guardValue = 1;
    VhdlSignal *guardSignal = Boolean("guard", 1);
    auto *guard = new CSRTGuardProcess(nullptr, static_cast<CSStatement *>(nullptr), guardSignal);
    // Ties the guard process to that frame slot.
    guard->SetTmpId(CSEId(block.GetCurrentUnit(), 0));
    auto *enable = new VhdlSignal(m_kit.Signal("enable"), nullptr, CSRTData_Int, 0);
    enable->AttachGuard(guardSignal, guard);
    VhdlSignal *guardChanged = Boolean("guardChanged", 0);
    guardSignal->AttachImplicitSignal(CSRTImplicitSignalHandler::KindTransaction, guardChanged, 0);
    m_design->Prepare();
    // Clears guard updates scheduled during preparation, so the counts below start at zero.
    CSRTKernel::SchGuards.SetSize(0);
    CSRTKernel::SchGuardSet.Clear();

    element->SetCharValue(1);
    CSRTSignal::NotifyImplicitsEffective(element);
    // An event on one element clears the composite's 'STABLE.
    EXPECT_EQ(stable->Value(), 0) << "an event on any element";

    CSRTSignal::NotifyImplicitsEffective(enable);
    EXPECT_EQ(CSRTKernel::SchGuards.GetSize(), 0);
    CSRTSignal::NotifyImplicitsActive(enable);
    // Only activity of `enable`, not an effective change, schedules its guard update.
    EXPECT_EQ(CSRTKernel::SchGuards.GetSize(), 1);

    // The guard update tells the GUARD signal's own implicit signals.
    *guardValue = 0;
    // Re-reads slot 0, so GUARD becomes FALSE. That change toggles its 'TRANSACTION to TRUE.
    CSRTKernel::UpdateGuards();
    EXPECT_EQ(guardSignal->Value(), 0);
    EXPECT_EQ(guardChanged->Value(), 1);
}

} // namespace
