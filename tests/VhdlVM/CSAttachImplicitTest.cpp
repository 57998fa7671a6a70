// The implicit-signal attachment instruction on the real kernel: 'STABLE, 'QUIET and
// 'TRANSACTION of a scalar signal, of a whole vector and of a slice of it follow the
// prefix's own elements; a prefix without signals is an internal error.
#include <gtest/gtest.h>

#include <string>

#include "KernelHarness.h"
#include "KernelTestKit.h"
#include "VMTestKit.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlVM/CSCodeSim.h"
#include "VhdlVM/CSMachineProcess.h"
#include "VhdlVM/CSRTImplicitSignalHandler.h"

namespace {

using kerneltest::ns;
using vmtest::At;
using vmtest::SlotOf;

// Short names for the three implicit-signal kinds. Each case picks one, and the kind also sets the
// implicit signal's starting value when it is created in the loop.
constexpr int kStable = CSRTImplicitSignalHandler::KindStable;
constexpr int kQuiet = CSRTImplicitSignalHandler::KindQuiet;
constexpr int kTransaction = CSRTImplicitSignalHandler::KindTransaction;

enum class Prefix { Scalar, Vector, Slice };

// One run of the attach instruction. `time` is the 'STABLE or 'QUIET time operand, and 0 runs the
// attribute with no time. The two expected values are read 2 ns and 10 ns after the prefix
// changes.
struct AttachCase {
    const char *name;
    Prefix prefix;
    int kind;
    int64_t time;
    int driven;         // the vector element (by position) that changes at 10 ns
    int at12ns, at20ns; // the implicit signal's value
};

class CSAttachImplicitTest : public kerneltest::KernelTest {
protected:
    // Builds the types shared by the cases: BOOLEAN for the implicit signal's value and a
    // four-element vector for the composite prefixes.
    void SetUp() override
    {
        KernelTest::SetUp();
        m_boolean = m_kit.Enum("boolean", {"false", "true"});
        kerneltest::TestType *natural = m_kit.Integer("natural", 0, 100);
        // The range triple is left, direction, right, so the vector runs 3 downto 0. Position 0 is
        // index 3 and position 3 is index 0.
        m_vector = m_kit.Array("std_logic_vector", m_kit.StdLogic(), {natural}, {{3, -1, 0}});
    }
    void TearDown() override
    {
        // Drops any program left by a failing run before the kernel is torn down.
        vmtest::ForgetFailedRun();
        KernelTest::TearDown();
    }

    // top: 0-1 the implicit signal, 2-3 the prefix (signal, value), 4-5 the time.
    static void Attach(CSElabInfo &top, int kind)
    {
        // The program runs once, before the design starts, so the implicit signal is already bound
        // to its prefix when the kernel first executes.
        vmtest::Program attach(top);
        attach.Add<CSAttachImplicitSignal>(kind, At(top, 1), At(top, 3), At(top, 4));
        attach.Add<CSMiscCode>(CSOp_End);
        attach.Run();
    }

    kerneltest::DeclKit m_kit;
    kerneltest::TestType *m_boolean = nullptr;
    kerneltest::TestType *m_vector = nullptr;
};

TEST_F(CSAttachImplicitTest, ImplicitSignalsFollowTheirPrefix)
{
    // Scalar 'STABLE(5 ns): the prefix changes at 10 ns. At 12 ns only 2 ns have passed, so the
    // value is false. At 20 ns 10 ns have passed, more than 5, so it is true. 'TRANSACTION starts
    // at 0 and toggles on the 10 ns transaction, so it reads 1 at both times. The slice holds
    // positions 1 and 2. Driving position 3 leaves its 'STABLE true and its 'TRANSACTION
    // unchanged.
    const AttachCase cases[] = {
        {"scalar 'STABLE", Prefix::Scalar, kStable, ns(5), 0, 0, 1},
        {"scalar 'QUIET", Prefix::Scalar, kQuiet, ns(5), 0, 0, 1},
        {"scalar 'TRANSACTION", Prefix::Scalar, kTransaction, 0, 0, 1, 1},
        {"vector 'STABLE", Prefix::Vector, kStable, ns(5), 3, 0, 1},
        {"vector 'QUIET without time", Prefix::Vector, kQuiet, 0, 3, 1, 1},
        {"slice 'STABLE, its element", Prefix::Slice, kStable, ns(5), 1, 0, 1},
        {"slice 'STABLE, another element", Prefix::Slice, kStable, ns(5), 3, 1, 1},
        {"slice 'TRANSACTION, another element", Prefix::Slice, kTransaction, 0, 3, 0, 0},
    };
    for (const AttachCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Eight slots hold the three pairs the attach instruction reads (implicit signal, prefix,
        // time).
        auto top = vmtest::MakeRecord("top", 8);
        kerneltest::Design design(false);
        // 'TRANSACTION starts at 0. 'STABLE and 'QUIET start true (1), which is why driving
        // outside the slice still reads 1.
        auto *implicit = new kerneltest::VhdlSignal(m_kit.Implicit("i", c.kind), m_boolean,
                                                    CSRTData_Byte, c.kind == kTransaction ? 0 : 1);
        CSRTSetSignalInSlot(SlotOf(At(*top, 0)), implicit);
        // The time is a 64-bit value over slots 4 and 5.
        vmtest::SetBigInt(At(*top, 4), c.time);
        CSRTSignal *driven = nullptr;
        CSRTArray *slice = nullptr;
        // The process waits 10 ns, resumes at label 1 and assigns the signal the case chose, then
        // stops for good. `driven` is captured by reference because it is set after the lambda is
        // made but before the design starts.
        auto *process = new kerneltest::Process("p", [&driven](kerneltest::Process &p, int label) {
            if (label == 0) {
                p.WaitFor(ns(10), 1);
                return;
            }
            p.AssignZero(driven, 3);
            p.WaitForever();
        });
        if (c.prefix == Prefix::Scalar) {
            auto *s = new kerneltest::VhdlSignal(m_kit.Signal("s"), nullptr, CSRTData_Int, 0);
            // The single driver belongs to the process, so its assignment is the scalar prefix's
            // only transaction.
            s->NewDriver(process);
            CSRTSetSignalInSlot(SlotOf(At(*top, 2)), s);
            driven = s;
        } else {
            // Kept interpreted: its elements take their drivers' transactions.
            CSRTSignal *v = design.Composite(
                m_kit.Signal("v", CSMode_None, CSGuard_None, CSSignal::CSSigOutParam), m_vector);
            CSRTArray *whole = v->GetArrayValue();
            // Every element gets a driver from the process, but only the element at position
            // `c.driven` is assigned. The others stay quiet.
            for (int i = 0; i < 4; ++i)
                kerneltest::NewDriverOf(whole->GetSignalAtNative(i), process, 0);
            driven = whole->GetSignalAtNative(c.driven);
            // MakeSlice takes index values: 2 downto 1 of a 3 downto 0 vector.
            if (c.prefix == Prefix::Slice)
                slice = whole->MakeSlice(2, -1, 1); // positions 1 and 2
            // The prefix value slot holds the composite the implicit signal follows: the slice for
            // Slice cases, otherwise the whole vector.
            CSFrameSlot::SetObject(SlotOf(At(*top, 3)), slice ? slice : whole);
        }
        Attach(*top, c.kind);

        // The kernel's printed output is captured and discarded so it does not clutter the test
        // log.
        testing::internal::CaptureStdout();
        // Runs to 12 ns, 2 ns after the driven element changes.
        EXPECT_NO_THROW(design.Start(ns(12)));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(implicit->Value(), c.at12ns);
        testing::internal::CaptureStdout();
        EXPECT_NO_THROW(design.Continue(ns(20)));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(implicit->Value(), c.at20ns);
        // Clears the prefix slot before the slice is released, so the record no longer names the
        // released array.
        vmtest::SetInt(At(*top, 3), 0);
        if (slice)
            slice->Deref();
    }
}

// A prefix slot without a signal needs a composite with element signals.
TEST_F(CSAttachImplicitTest, APrefixWithoutSignalsIsAnInternalError)
{
    // The record's layout is the same as in the first test. Only the prefix value slot varies
    // between the cases.
    auto top = vmtest::MakeRecord("top", 8);
    kerneltest::Design design(false);
    auto *implicit =
        new kerneltest::VhdlSignal(m_kit.Implicit("i", kStable), m_boolean, CSRTData_Byte, 1);
    CSRTSetSignalInSlot(SlotOf(At(*top, 0)), implicit);
    CSRTSignal *v = design.Composite(m_kit.Signal("v"), m_vector);
    // With left 1 below right 2 in a downto direction, the range is null and the slice has no
    // elements.
    CSRTArray *empty = v->GetArrayValue()->MakeSlice(1, -1, 2); // 1 downto 2
    ASSERT_EQ(empty->GetSize(), 0);

    const struct {
        const char *name;
        CSRTArray *value;
        const char *message;
    } cases[] = {
        {"null slice", empty, "signal not found, NULL sized composite?"},
        {"no value", nullptr, "Could not find composite"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears earlier output so the message check sees only this run's report.
        ClearOutput();
        CSFrameSlot::SetObject(SlotOf(At(*top, 3)), c.value);
        // The internal error ends the run through the exit path, which the test harness turns into
        // ExitCalled.
        EXPECT_THROW(Attach(*top, kStable), korvantest::ExitCalled);
        EXPECT_TRUE(rttest::Contains(Output(), c.message));
        // Each failing run leaves a program behind, which must be forgotten before the next case
        // runs.
        vmtest::ForgetFailedRun();
    }
    // The prefix slot is cleared before the empty slice is released.
    vmtest::SetInt(At(*top, 3), 0);
    empty->Deref();
}

} // namespace
