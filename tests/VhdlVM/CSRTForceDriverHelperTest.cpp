// Forced signals on the real kernel: a deposit lasts until the next transaction, a freeze
// holds until the release recomputes the value from the drivers, a drive joins the
// sources of a resolved signal, a signal without sources keeps the forcing driver's own
// value, and forcing an element of an accelerated composite undoes the acceleration.
#include <gtest/gtest.h>

#include <string>

#include "ForceTestKit.h"
#include "KernelTestKit.h"
#include "RuntimeTestKit.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSRTForceDriverHelper.h"

namespace {

using namespace kerneltest;

// Fixture for the forcing tests: `KernelTest` supplies the kernel setup and the `Trace()` and
// `Output()` checks, and `m_kit` creates each test's declarations.
class CSRTForceDriverHelperTest : public KernelTest {
protected:
    DeclKit m_kit;
};

// A process that runs actions at times (ns).
Process *At(std::vector<std::pair<int, std::function<void()>>> actions)
{
    // The label is the index of the action just run: label 0 is the start at time 0, and label k
    // runs `actions[k-1]`. With actions at 5, 15 and 35 ns the waits are 5, 10 and 20 ns. After
    // the last action it waits forever. Times must not decrease, since each wait is the difference
    // from the previous one.
    return new Process("front end", [actions](Process &p, int label) {
        // The time of the action just run, so that the next wait is relative to it.
        const int now = label == 0 ? 0 : actions[static_cast<size_t>(label - 1)].first;
        if (label != 0)
            actions[static_cast<size_t>(label - 1)].second();
        // More actions remain, so sleep until the next one and resume with the next label.
        if (static_cast<size_t>(label) < actions.size())
            p.WaitFor(ns(actions[static_cast<size_t>(label)].first - now), label + 1);
        else
            p.WaitForever();
    });
}

// The deposit of 50 at 5 ns lasts only until the driver's 10 ns transaction. The freeze of 70 at
// 15 ns hides the 30 ns transaction, which is why no trace line shows 30 ns. The release at 35 ns
// recomputes 3 from the driver.
TEST_F(CSRTForceDriverHelperTest, ADepositLastsUntilTheNextTransactionAndAFreezeUntilRelease)
{
    Design design;
    TestType *integer = m_kit.Type("integer");
    auto *x = new VhdlSignal(m_kit.Signal("x"), integer, CSRTData_Int, 0);
    Stimulus("driver", x, {{0, 1}, {10, 2}, {30, 3}});
    ForcingDriver forcing(x, 0);
    At({{5, [&] { forcing.Apply(CSForce_Deposit, 50); }},
        {15, [&] { forcing.Apply(CSForce_Freeze, 70); }},
        {35, [&] { x->UnSetForceHelper(); }}});
    design.GetMonitor()->Watch(x);
    design.Start(ns(50));
    EXPECT_EQ(Trace().str(), "0 ps+0 monitor: x=0\n"
                             "0 ps+1 monitor: x=1\n"
                             "5 ns+1 monitor: x=50\n"
                             "10 ns+1 monitor: x=2\n"
                             "15 ns+1 monitor: x=70\n"
                             "35 ns+1 monitor: x=3\n");
    // After the release the signal's helper is no longer a force helper.
    EXPECT_FALSE(x->GetHelper()->IsForceHelper());
    EXPECT_EQ(Output(), "");
}

// The end of a deposit that keeps its value: the signal holds the deposited value until its
// driver's next transaction; a plain release recomputes it from the driver at once.
TEST_F(CSRTForceDriverHelperTest, AnEndedDepositKeepsItsValueUntilTheNextTransaction)
{
    Design design;
    TestType *integer = m_kit.Type("integer");
    auto *kept = new VhdlSignal(m_kit.Signal("kept"), integer, CSRTData_Int, 0);
    auto *back = new VhdlSignal(m_kit.Signal("back"), integer, CSRTData_Int, 0);
    Stimulus("driver", kept, {{0, 1}, {30, 3}});
    Stimulus("other", back, {{0, 1}, {30, 3}});
    ForcingDriver keptForce(kept, 0);
    ForcingDriver backForce(back, 0);
    At({{5,
         [&] {
             keptForce.Apply(CSForce_Deposit, 50);
             backForce.Apply(CSForce_Deposit, 50);
         }},
        {10,
         [&] {
             // Ending with argument 1 keeps the deposited 50 until the driver's 30 ns transaction.
             // The plain release of `back` returns at once to its driver's value of 1, as the 10
             // ns trace line shows.
             kept->UnSetForceHelper(1);
             back->UnSetForceHelper();
         }}});
    design.GetMonitor()->Watch(kept);
    design.GetMonitor()->Watch(back);
    design.Start(ns(50));
    EXPECT_EQ(Trace().str(), "0 ps+0 monitor: kept=0 back=0\n"
                             "0 ps+1 monitor: kept=1 back=1\n"
                             "5 ns+1 monitor: kept=50 back=50\n"
                             "10 ns+1 monitor: kept=50 back=1\n"
                             "30 ns+1 monitor: kept=3 back=3\n");
    EXPECT_FALSE(kept->GetHelper()->IsForceHelper());
    EXPECT_EQ(Output(), "");
}

TEST_F(CSRTForceDriverHelperTest, ADriveJoinsTheSourcesOfAResolvedSignalUntilRelease)
{
    Design design;
    // The resolution function adds the values of all the signal's sources.
    ResolutionFunction *sum = m_kit.Function("sum", CSRTData_Int, SumOfInts, 0, 1, 1, 10);
    auto *r = new VhdlSignal(m_kit.Signal("r"), m_kit.Resolved("sum_t", sum), CSRTData_Int, 0);
    Stimulus("a", r, {{0, 1}});
    Stimulus("b", r, {{0, 2}, {20, 4}});
    ForcingDriver forcing(r, 0);
    int sourcesWhileDriven = 0;
    At({{5,
         [&] {
             forcing.Apply(CSForce_Drive, 10);
             // Counted while the drive is in place: the two stimuli plus the forcing driver.
             sourcesWhileDriven = r->GetNumSources();
         }},
        {25, [&] { r->UnSetForceHelper(); }}});
    design.GetMonitor()->Watch(r);
    design.Start(ns(40));
    EXPECT_EQ(sourcesWhileDriven, 3);
    EXPECT_EQ(r->GetNumSources(), 2);
    // Sums traced: 1+2=3; with the drive, 1+2+10=13; b becomes 4, giving 1+4+10=15; after the
    // release only 1+4=5 remains.
    EXPECT_EQ(Trace().str(), "0 ps+0 monitor: r=0\n"
                             "0 ps+1 monitor: r=3\n"
                             "5 ns+1 monitor: r=13\n"
                             "20 ns+1 monitor: r=15\n"
                             "25 ns+1 monitor: r=5\n");
}

TEST_F(CSRTForceDriverHelperTest, ASignalWithoutSourcesKeepsTheForcingDriversOwnValue)
{
    Design design;
    auto *y = new VhdlSignal(m_kit.Signal("y"), m_kit.Type("integer"), CSRTData_Int, 4);
    // The trace shows that after the release `y` takes 8, the forcing driver's third argument, not
    // its own initial 4.
    ForcingDriver forcing(y, 0, 8);
    At({{5, [&] { forcing.Apply(CSForce_Freeze, 6); }},
        {6, [&] { forcing.Apply(CSForce_Freeze, 7); }}, // a second force keeps the wrapper
        {10, [&] { y->UnSetForceHelper(); }}});
    design.GetMonitor()->Watch(y);
    design.Start(ns(20));
    EXPECT_EQ(Trace().str(), "0 ps+0 monitor: y=4\n"
                             "5 ns+1 monitor: y=6\n"
                             "6 ns+1 monitor: y=7\n"
                             "10 ns+1 monitor: y=8\n");
    // Neither the forcing nor its release adds a source to `y`.
    EXPECT_EQ(y->GetNumSources(), 0);
}

// Signals whose acceleration the test marks as the net optimisation would.
class FlaggedSignal : public CSRTSignal {
public:
    using CSRTSignal::CSRTSignal;
    // Sets the acceleration flag directly, as the test has no net optimisation to set it.
    void Accelerate() { SetFlag(CSSig_Accel); }
};

class FlaggedElement : public CSRTSignalElement {
public:
    using CSRTSignalElement::CSRTSignalElement;
    void Accelerate() { SetFlag(CSSig_Accel); }
};

TEST_F(CSRTForceDriverHelperTest, ForcingAnAcceleratedElementUndoesTheCompositesAcceleration)
{
    // The element values are 5 and 6, which the driver checks below expect.
    CSRTIntArray *value = rttest::Ints({{0, 1, 1}}, {5, 6}, 1);
    DWORD slot = 0;
    // The composite reads its value through this frame slot.
    CSFrameSlot::SetObject(&slot, value);
    auto *vector =
        new FlaggedSignal(CSRTData_Array, &slot, nullptr, m_kit.Signal("v"), nullptr, nullptr, -1);
    FlaggedElement *elements[2];
    CSRTDriver *drivers[2];
    // Each element points at its array entry and signal slot, has `vector` as parent with index i,
    // and is marked accelerated with one direct-update driver.
    for (int i = 0; i < 2; ++i) {
        elements[i] =
            new FlaggedElement(CSRTData_Int, value->GetElementAt(i), &value->GetSignals()[i],
                               nullptr, nullptr, i == 0 ? "(0)" : "(1)", vector, i);
        elements[i]->Accelerate();
        drivers[i] = new CSRTDriver4(elements[i], nullptr, 0);
        elements[i]->AddDriver(drivers[i]);
        drivers[i]->SetDirectUpdate();
    }
    vector->Accelerate();
    vector->AddDriver(new CSRTDriver4(vector, nullptr, 0)); // its accelerated driver

    ForcingDriver forcing(elements[1], 9);
    elements[1]->SetForceHelper(&forcing);
    // Forcing only element 1 undoes the acceleration of both elements and of their drivers. Each
    // driver still holds its element's value.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(elements[i]->IsAnAccelSignal()) << i;
        EXPECT_FALSE(drivers[i]->IsDirectUpdate()) << i;
        EXPECT_EQ(drivers[i]->GetIntValue(), 5 + i) << "the element's value";
    }
    EXPECT_FALSE(vector->IsAnAccelSignal());
    // The composite also loses its own accelerated driver.
    EXPECT_EQ(vector->GetNumSources(), 0);
    EXPECT_EQ(vector->GetOnlyDriver(), nullptr);
    EXPECT_TRUE(elements[1]->GetHelper()->IsForceHelper());
    elements[1]->UnSetForceHelper();
    // Release and kernel cleanup come before dropping the test's reference to the array.
    CSRTKernel::Cleanup();
    value->Deref();
}

} // namespace
