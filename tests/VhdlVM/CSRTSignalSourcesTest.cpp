// Sources and finalisation: the only driver and the order of sources, the port-mode and
// number-of-sources messages, upper connections, the flags and driver types finalisation
// derives, collapsed signals handing their readers to their mapping, the BUFFER rule, the
// initial values and the generic driving-value update.
#include <gtest/gtest.h>

#include "KernelTestKit.h"
#include "VhdlVM/CSRTCompConn.h"
#include "VhdlVM/CSRTImplicitSignalHandler.h"

namespace {

using namespace kerneltest;

// Positions of 'Z', '1' and '0' in std_ulogic. Only Std1 is used below, as the register's initial
// value.
enum : int { StdZ = 4, Std1 = 3, Std0 = 2 };

class CSRTSignalSourcesTest : public KernelTest {
protected:
    // Builds a signal from a fresh declaration of the kit, always of data type CSRTData_Int. With
    // a null type the signal has no resolution function, as the "plain" case of the finalisation
    // test shows (Drv_Normal).
    VhdlSignal *Make(const char *name, int mode = CSMode_None, const TestType *type = nullptr,
                     int guard = CSGuard_None, int64_t initial = 0)
    {
        return new VhdlSignal(m_kit.Signal(name, mode, guard), type, CSRTData_Int, initial);
    }
    // Counts every match of part, overlapping ones included, because each search restarts one past
    // the last match: "aaa" holds "aa" twice. Used to count a message repeated in the output
    // gathered so far.
    static int Count(const std::string &text, const std::string &part)
    {
        int count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }

    DeclKit m_kit;
    Design m_design{false};
};

// The first driver is the only driver. Each further NewDriver on this unresolved signal clears it
// and reports CSVHE0001 again, so three drivers give the message twice.
TEST_F(CSRTSignalSourcesTest, FirstDriverIsTheOnlyOneAndASecondOneIsReported)
{
    VhdlSignal *s = Make("s");
    CSRTDriver *first = s->NewDriver(nullptr);
    EXPECT_EQ(s->GetOnlyDriver(), first);
    CSRTDriver *second = s->NewDriver(nullptr);
    EXPECT_EQ(s->GetOnlyDriver(), nullptr);
    const char *message = "Error: CSVHE0001: Unresolved signal 's' has more than one source";
    EXPECT_EQ(Count(Output(), message), 1);
    CSRTDriver *third = s->NewDriver(nullptr);
    EXPECT_EQ(s->GetOnlyDriver(), nullptr);
    EXPECT_EQ(Count(Output(), message), 2) << "every further source";

    // A port added as a source goes behind the drivers. The drivers sit newest first (third,
    // second, first), so the list is third, second, first, connection. The port keeps the
    // connection as its upper connection, which does not count among its own sources.
    VhdlSignal *port = Make("p", CSMode_Out);
    auto *connection = new CSRTCompConn(port, s, 0);
    s->AddSource(port, connection);
    ASSERT_EQ(s->GetNumSources(), 4);
    EXPECT_EQ(s->GetSource(0), third) << "drivers go to the front";
    EXPECT_EQ(s->GetSource(1), second);
    EXPECT_EQ(s->GetSource(2), first);
    EXPECT_EQ(s->GetSource(3), connection) << "connections to the end";
    EXPECT_EQ(port->GetUpperConn(), connection);
    EXPECT_EQ(port->GetNumSources(), 0) << "the upper connection is no source";
    EXPECT_EQ(s->GetAnyDriver(), third);
}

// For a BUFFER port a second source is reported with CSVHE0002 in place of CSVHE0001. The output
// is compared whole, so only this one line may appear.
TEST_F(CSRTSignalSourcesTest, BufferPortWithTwoSourcesIsReportedAsSuch)
{
    VhdlSignal *buffer = Make("b", CSMode_Buffer);
    buffer->NewDriver(nullptr);
    buffer->NewDriver(nullptr);
    EXPECT_EQ(Output(), "Error: CSVHE0002: Signal 'b' of mode BUFFER has more than one source\n");
}

// A lower signal can be connected once: adding it as a source of a second signal reaches the
// run-time exit, which the kit throws as ExitCalled.
TEST_F(CSRTSignalSourcesTest, ConnectingALowerSignalTwiceIsAnInternalError)
{
    VhdlSignal *upper = Make("u");
    VhdlSignal *other = Make("o");
    VhdlSignal *lower = Make("l", CSMode_Out);
    upper->AddSource(lower, new CSRTCompConn(lower, upper, 0));
    EXPECT_THROW(other->AddSource(lower, new CSRTCompConn(lower, other, 0)),
                 korvantest::ExitCalled);
    EXPECT_TRUE(rttest::Contains(Output(), "Bad connection"));
}

TEST_F(CSRTSignalSourcesTest, FinalizeDerivesFlagsAndDriverTypes)
{
    ResolutionFunction *sum = m_kit.Function("sum", CSRTData_Int, SumOfInts, 0, 1, 1, 10);
    TestType *resolved = m_kit.Resolved("sum_t", sum);
    TestType *stdLogic = m_kit.StdLogic();
    // Finalisation by type and driver count. One source of any type is quick. Two drivers of the
    // resolved type lose quick. No driver of a resolved type gives Drv_ResolvedNoSource. std_logic
    // uses the single-driver path with one driver and the table with two.
    struct Case {
        const char *name;
        const TestType *type;
        int drivers;
        uint32_t flags; // of quick, std_logic by table, single std_logic
        int driverType;
    } cases[] = {
        {"plain", nullptr, 1, CSSig_Quick, CSRTSignal::Drv_Normal},
        {"resolved1", resolved, 1, CSSig_Quick, CSRTSignal::Drv_UserResolved},
        {"resolved2", resolved, 2, 0, CSRTSignal::Drv_UserResolved},
        {"resolved0", resolved, 0, CSSig_Quick, CSRTSignal::Drv_ResolvedNoSource},
        {"logic1", stdLogic, 1, CSSig_Quick | CSSig_StdLogicSingle, CSRTSignal::Drv_StdLogicSingle},
        {"logic2", stdLogic, 2, CSSig_StdLogicTable, CSRTSignal::Drv_StdLogicTable},
    };
    for (const Case &c : cases) {
        VhdlSignal *s = Make(c.name, CSMode_None, c.type, CSGuard_Bus);
        for (int i = 0; i < c.drivers; ++i)
            s->NewDriver(nullptr);
        s->Finalize();
        const uint32_t mask = CSSig_Quick | CSSig_StdLogicTable | CSSig_StdLogicSingle;
        EXPECT_EQ(s->GetFlags() & mask, c.flags) << c.name;
        EXPECT_EQ(s->GetDriverType(), c.driverType) << c.name;
        // Each finalised signal is marked finalised and owns its time fields, and its last event
        // starts as kNever.
        EXPECT_EQ(s->GetFlags() & (CSSig_Finalized | CSSig_TimeFieldsOwner),
                  CSSig_Finalized | CSSig_TimeFieldsOwner)
            << c.name;
        EXPECT_EQ(s->GetLastEvent(), CSRTSignalTimeFields::kNever) << c.name;
        // The resolution function is kept only for the resolved type with at least one driver, so
        // "resolved0" has none.
        EXPECT_EQ(s->GetResFunc() != nullptr, c.type == resolved && c.drivers != 0) << c.name;
    }
}

// e is an input connection of d, and d one of m. Finalising folds d into m: d's reader, its
// 'transaction signal and its dependents move over to m.
TEST_F(CSRTSignalSourcesTest, CollapsedSignalHandsItsReadersAndListsToItsMapping)
{
    VhdlSignal *m = Make("m");
    VhdlSignal *d = Make("d");
    VhdlSignal *e = Make("e");
    VhdlSignal *transaction = Make("d'transaction");
    auto *reader = new Process("reader", [](Process &, int) {});
    reader->AddSensitivity(d);
    d->AttachImplicitSignal(CSRTImplicitSignalHandler::KindTransaction, transaction, 0);
    d->AddInputConnection(e);
    m->AddInputConnection(d);
    for (VhdlSignal *s : {m, d, e})
        s->Finalize();

    // e is mapped straight to m rather than through d.
    EXPECT_EQ(e->GetMapping(), m) << "chains end one link long";
    EXPECT_EQ(d->GetNumFanout(), 0);
    ASSERT_EQ(m->GetNumFanout(), 1);
    // The reader's sensitivity list is rewritten from d to m, and m's fanout holds the reader's id
    // in d's place.
    EXPECT_EQ(m->GetFanout(0), reader->GetId());
    ASSERT_EQ(reader->GetSensitivityList().GetSize(), 1);
    EXPECT_EQ(reader->GetSensitivityList()[0], m);
    EXPECT_TRUE(m->HasImplicits());
    EXPECT_FALSE(d->HasImplicits());
    // The implicit signal moves with d's readers, and its prefix is reset to m.
    EXPECT_EQ((*m->GetImplicits())[0]->GetPrefix(), m);
    // m's effective dependents are d and e (2), and d keeps none.
    EXPECT_EQ(m->GetEffDepArray().GetSize(), 2);
    EXPECT_EQ(d->GetEffDepArray().GetSize(), 0);
    EXPECT_TRUE(d->GetFlags() & CSSig_Mapped);
    EXPECT_FALSE(d->IsTimeFieldsOwner()) << "the mapping's times count";
    // After finalisation the fanout list's capacity equals its count.
    EXPECT_EQ(m->GetNumFanout(), m->GetFanoutRef().GetCapacity()) << "lists shrunk to size";
}

// The actual has its own driver plus the BUFFER port as a source, which makes two sources. The
// output is cleared first so that only what Finalize reports is compared.
TEST_F(CSRTSignalSourcesTest, ActualOfABufferPortNeedsExactlyOneSource)
{
    VhdlSignal *actual = Make("a");
    VhdlSignal *buffer = Make("b", CSMode_Buffer);
    actual->NewDriver(nullptr);
    actual->AddSource(buffer, new CSRTCompConn(buffer, actual, 0));
    ClearOutput();
    actual->Finalize();
    EXPECT_EQ(Output(), "Error: CSVHE0032: Signal 'a' connected to a component port of mode "
                        "BUFFER must have exactly one source.\n");
}

// The actual starts at 1 and the port at 5 with one driver. After Prepare the actual carries the
// port's 5, and the alias, collapsed into the actual, has 5 as both value and last value.
TEST_F(CSRTSignalSourcesTest, InitialValuesComeFromThePortSourceAndReachTheDependents)
{
    VhdlSignal *actual = Make("a", CSMode_None, nullptr, CSGuard_None, 1);
    VhdlSignal *port = Make("p", CSMode_Out, nullptr, CSGuard_None, 5);
    VhdlSignal *alias = Make("alias", CSMode_None, nullptr, CSGuard_None, 1);
    port->NewDriver(nullptr);
    actual->AddSource(port, new CSRTCompConn(port, actual, 0));
    actual->AddInputConnection(alias);
    new Process("p", [](Process &, int) {});
    m_design.Prepare();
    EXPECT_EQ(actual->Value(), 5) << "the port's initial driving value";
    EXPECT_EQ(alias->Value(), 5);
    EXPECT_EQ(*static_cast<int32_t *>(alias->GetLastValueRef()), 5);
}

// Dependents collapsed into a signal after it took values, directly or with the signal
// a chain leads to, take every later value and keep the value before it as their last.
TEST_F(CSRTSignalSourcesTest, DependentsJoiningAfterAValueTakeTheNextValues)
{
    VhdlSignal *root = Make("root", CSMode_None, nullptr, CSGuard_None, 1);
    VhdlSignal *first = Make("first", CSMode_None, nullptr, CSGuard_None, 1);
    VhdlSignal *late = Make("late", CSMode_None, nullptr, CSGuard_None, 1);
    VhdlSignal *chain = Make("chain", CSMode_None, nullptr, CSGuard_None, 1);
    VhdlSignal *chained = Make("chained", CSMode_None, nullptr, CSGuard_None, 1);
    root->AddInputConnection(first);
    chain->AddInputConnection(chained);
    new Process("p", [](Process &, int) {});
    m_design.Prepare();
    // Both roots move from 1 to 2 before late, chain and, through chain, chained join root.
    root->SetIntValue(2);
    chain->SetIntValue(2);
    root->AddInputConnection(late);
    root->AddInputConnection(chain);
    chain->Finalize(); // chained moves over to root
    ASSERT_EQ(chained->GetMapping(), root);
    // Trace: root goes from 2 to 3. Every dependent, whether joined before Prepare (first), after
    // the value 2 (late, chain) or through chain (chained), reads 3 with last value 2.
    root->SetIntValue(3);
    struct Expected {
        VhdlSignal *signal;
        int64_t value;
        int32_t last;
    };
    for (const Expected &e : {Expected{first, 3, 2}, Expected{late, 3, 2},
                              Expected{chained, 3, 2}, Expected{chain, 3, 2}}) {
        EXPECT_EQ(e.signal->Value(), e.value) << e.signal->Name();
        EXPECT_EQ(*static_cast<int32_t *>(e.signal->GetLastValueRef()), e.last)
            << e.signal->Name();
    }
    // chain is now a dependent of root, so its own write reaches only itself: chained stays at
    // root's 3.
    chain->SetIntValue(7);
    EXPECT_EQ(chained->Value(), 3) << "a signal that was collapsed writes no dependents";
}

// A register whose two drivers are both made null has no connected driver. The generic update
// keeps '1' as both value and byte driving value and queues nothing on the driving-value or
// effective-value lists.
TEST_F(CSRTSignalSourcesTest, GenericUpdateOfARegisterWithoutConnectedDriversChangesNothing)
{
    VhdlSignal *reg = Make("reg", CSMode_None, m_kit.StdLogic(), CSGuard_Register, Std1);
    for (int i = 0; i < 2; ++i)
        reg->NewDriver(nullptr);
    new Process("p", [](Process &, int) {});
    m_design.Prepare();
    for (int i = 0; i < 2; ++i)
        reg->GetSource(i)->MakeNull();
    reg->UpdateDrivingValue2();
    EXPECT_EQ(reg->Value(), Std1);
    EXPECT_EQ(reg->GetCharDValue(), Std1);
    EXPECT_EQ(CSRTKernel::DrvValueUpdates.GetListCount(), 0);
    EXPECT_EQ(CSRTKernel::EffValueUpdates.GetListCount(), 0);
}

// The upper signal reads the lower signal's driving value: it is told once that value is
// the new one.
TEST_F(CSRTSignalSourcesTest, GenericUpdateTellsTheUpperSignalTheNewValue)
{
    VhdlSignal *actual = Make("a");
    VhdlSignal *port = Make("p", CSMode_Out);
    auto *driver = static_cast<CSRTDriver4 *>(port->NewDriver(nullptr));
    actual->AddSource(port, new CSRTCompConn(port, actual, 0));
    new Process("p", [](Process &, int) {});
    m_design.Prepare();
    // The port's only driver takes 6. The generic update on the port passes it to both the port
    // and the actual above it, which reads the port's driving value.
    driver->SetValue(6);
    port->UpdateDrivingValue2();
    EXPECT_EQ(port->Value(), 6);
    EXPECT_EQ(actual->Value(), 6);
}

} // namespace
