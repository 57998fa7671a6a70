// Transactions and the event queue: preemption and the pulse-reject window, force
// transactions, the order in which one time's transactions mature, the pool and long
// waveforms.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "KernelTestKit.h"
#include "VhdlVM/CSMachineProcess.h"

namespace {

using kerneltest::ns;
using kerneltest::Signal;

// A pending transaction as (time in ns, value); -1 stands for a null transaction.
using Pending = std::vector<std::pair<int64_t, int>>;

// Lists a driver's pending array in order, with times converted to whole nanoseconds. Every
// non-null wave is read as a 32-bit CSRTWave4, so this suits int drivers only.
Pending PendingOf(CSRTDriver *driver)
{
    Pending pending;
    CSRTWaveArray &waves = driver->GetWaveform();
    for (int i = 0; i < waves.GetSize(); ++i) {
        const CSRTWaveBase *wave = waves.GetAt(i);
        pending.emplace_back(wave->GetTime() / ns(1),
                             wave->IsNull() ? -1
                                            : static_cast<const CSRTWave4 *>(wave)->GetValue());
    }
    return pending;
}

// The queue as (time in ns, number of transactions) per bucket.
std::vector<std::pair<int64_t, int>> Buckets()
{
    // Walks the global queue from its head, one bucket per time, and counts the chain of waves
    // hanging off each bucket.
    std::vector<std::pair<int64_t, int>> buckets;
    for (const CSRTWaveListBucket *bucket = WaveList.GetHead(); bucket;
         bucket = bucket->GetNext()) {
        int count = 0;
        for (const CSRTWaveBase *wave = bucket->GetWaves(); wave; wave = wave->GetNext())
            ++count;
        buckets.emplace_back(bucket->GetTime() / ns(1), count);
    }
    return buckets;
}

class CSRTWaveTest : public kerneltest::KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        signal = new Signal("s", CSRTData_Int, 0);
        // A driver with no owning process is enough for direct AddWave calls.
        driver = signal->AddDriver(nullptr);
    }

    Signal *signal = nullptr; // deleted by the kernel's clean-up, with its driver
    CSRTDriver *driver = nullptr;
};

enum Op { Transport, Inertial, Null };

// One assignment scenario: the pending array built first, the assignment, and the array expected
// afterwards. Times and reject windows are given in ns.
struct AssignCase {
    const char *what;
    Pending before; // made by transport assignments
    Op op;
    int value;
    int64_t time, reject; // ns
    Pending after;
};

TEST_F(CSRTWaveTest, AssignmentsPreemptAndRejectAsTheirDelayModeSays)
{
    // For an inertial assignment at 20 with reject r, the window is [20 - r, 20). In the fifth
    // case r = 8 gives [12, 20): the walk goes back from 20, keeps 19 (value 1, the same), stops
    // at 18 (0 differs) and drops it along with 16. The 8 lies before the window and stays,
    // leaving {8,1},{19,1},{20,1}.
    const AssignCase cases[] = {
        {"transport keeps earlier, drops later",
         {{10, 1}, {20, 0}},
         Transport,
         1,
         15,
         0,
         {{10, 1}, {15, 1}}},
        {"transport at a pending time replaces it",
         {{10, 1}, {20, 0}},
         Transport,
         1,
         20,
         0,
         {{10, 1}, {20, 1}}},
        {"inertial keeps the same value next to it and what lies before the window",
         {{12, 1}, {16, 0}},
         Inertial,
         0,
         20,
         5,
         {{12, 1}, {16, 0}, {20, 0}}},
        {"inertial drops a differing value inside the window",
         {{16, 1}, {17, 0}},
         Inertial,
         0,
         20,
         5,
         {{17, 0}, {20, 0}}},
        {"inertial drops everything behind the first differing value",
         {{8, 1}, {16, 1}, {18, 0}, {19, 1}},
         Inertial,
         1,
         20,
         8,
         {{8, 1}, {19, 1}, {20, 1}}},
        {"the window start belongs to the window", {{15, 0}}, Inertial, 1, 20, 5, {{20, 1}}},
        {"just before the window start is kept", {{14, 0}}, Inertial, 1, 20, 5, {{14, 0}, {20, 1}}},
        {"inertial without pending rejects nothing", {}, Inertial, 1, 20, 20, {{20, 1}}},
        {"inertial preempts later transactions",
         {{10, 0}, {30, 1}},
         Inertial,
         1,
         20,
         5,
         {{10, 0}, {20, 1}}},
        {"a null transaction of delay 0 is preempting, not zero-delay",
         {{10, 1}},
         Null,
         0,
         0,
         0,
         {{0, -1}}},
        {"a null transaction is rejected like a value", {{18, 1}}, Null, 0, 20, 5, {{20, -1}}},
    };
    // Each case starts from an empty driver, because the end of each iteration deletes its waves.
    for (const AssignCase &c : cases) {
        for (const auto &[time, value] : c.before)
            driver->AddWaveT(value, ns(time));
        switch (c.op) {
        case Transport:
            driver->AddWaveT(c.value, ns(c.time));
            break;
        case Inertial:
            driver->AddWave(c.value, ns(c.time), ns(c.reject));
            break;
        case Null:
            driver->AddNull(ns(c.time), ns(c.reject));
            break;
        }
        EXPECT_EQ(PendingOf(driver), c.after) << c.what;
        // The queue holds exactly the pending transactions.
        std::vector<std::pair<int64_t, int>> expectedBuckets;
        for (const auto &[time, value] : c.after)
            expectedBuckets.emplace_back(time, 1);
        EXPECT_EQ(Buckets(), expectedBuckets) << c.what;
        // Clears the driver for the next case; the empty-queue check after the loop shows that
        // this also takes the waves out of the queue.
        CSRTWaveBase::DeleteWaves(driver->GetWaveform());
    }
    EXPECT_TRUE(WaveList.IsEmpty());
}

// Both an inertial and a transport assignment with delay 0 preempt every pending transaction, so
// one bucket at 0 remains.
TEST_F(CSRTWaveTest, ZeroDelayFormsDropEverythingPending)
{
    driver->AddWaveT(1, ns(10));
    driver->AddWaveT(2, ns(20));
    driver->AddWaveI(3, 0);
    EXPECT_EQ(PendingOf(driver), (Pending{{0, 3}}));
    driver->AddWaveT(4, ns(5));
    driver->AddWaveT(5, 0);
    EXPECT_EQ(PendingOf(driver), (Pending{{0, 5}}));
    EXPECT_EQ(Buckets(), (std::vector<std::pair<int64_t, int>>{{0, 1}}));
}

// A force insertion replaces the transaction at its exact time and leaves later ones; at a new,
// earlier time (5) it is only inserted and preempts nothing.
TEST_F(CSRTWaveTest, ForceTransactionReplacesItsTimeAndKeepsLaterOnes)
{
    for (int t : {10, 20, 30})
        driver->AddWaveT(t, ns(t));
    auto *force = new CSRTWave4(driver, 99, ns(20));
    force->InsertWaveForForce();
    EXPECT_EQ(PendingOf(driver), (Pending{{10, 10}, {20, 99}, {30, 30}}));
    auto *early = new CSRTWave4(driver, 7, ns(5));
    early->InsertWaveForForce();
    EXPECT_EQ(PendingOf(driver), (Pending{{5, 7}, {10, 10}, {20, 99}, {30, 30}}));
    EXPECT_EQ(Buckets().size(), 4u);
}

TEST_F(CSRTWaveTest, TransactionsOfOneTimeMatureLastAddedFirst)
{
    auto *t = new Signal("t", CSRTData_Int, 0);
    auto *u = new Signal("u", CSRTData_Int, 0);
    for (Signal *s : {signal, t, u}) {
        // Signals that avoid driving-value scheduling take their value inside the driver's update,
        // so the trace lines come straight from maturing.
        s->SetCanAvoidDrvScheduling();
        s->TraceDriving();
    }
    driver->AddWaveT(1, ns(3));
    t->AddDriver(nullptr)->AddWaveT(2, ns(3));
    u->AddDriver(nullptr)->AddWaveT(3, ns(1));
    // u's transaction at 1 ns has a bucket of its own; s and t share the 3 ns bucket.
    EXPECT_EQ(Buckets(), (std::vector<std::pair<int64_t, int>>{{1, 1}, {3, 2}}));
    EXPECT_EQ(CSRTWaveBase::NextEventAt(), ns(1));

    // Setting the time to 3 makes both buckets due, so one Update matures them: the 1 ns bucket
    // first, then the 3 ns bucket last-added first (t before s). Every line is logged at the
    // current time, 3 ns.
    CSRTKernel::CurrentTime = ns(3); // both buckets are due
    CSRTWaveBase::Update();
    CSRTKernel::CurrentTime = 0;
    EXPECT_EQ(kerneltest::Trace().str(), "3 ns+0 u: driving 3\n"
                                         "3 ns+0 t: driving 2\n"
                                         "3 ns+0 s: driving 1\n");
    EXPECT_TRUE(WaveList.IsEmpty());
    // With nothing queued, the next event time is CSTimeHigh.
    EXPECT_EQ(CSRTWaveBase::NextEventAt(), CSTimeHigh);
    EXPECT_EQ(driver->GetWaveform().GetSize(), 0);
    EXPECT_EQ(signal->Value(), 1);
}

// A zero-delay value of a plain 32-bit driver with nothing else pending waits in the
// driver (a fresh value) instead of making a transaction: each case assigns at 0 ns and
// checks the order of the updates, and where the pending array is read, what it holds.
// The integer assignments are made through the driver's own call, then as the
// interpreter makes them (its inline path for a signal's only plain driver).
TEST_F(CSRTWaveTest, FreshValuesMatureAndPreemptAsTransactionsWould)
{
    auto *t = new Signal("t", CSRTData_Int, 0);
    auto *u = new Signal("u", CSRTData_Int, 0);
    auto *w = new Signal("w", CSRTData_Physical, 0); // 64-bit: always a transaction
    auto *ignoring = new Signal("i", CSRTData_Int, 0);
    for (Signal *x : {signal, t, u, w, ignoring}) {
        x->SetCanAvoidDrvScheduling();
        x->TraceDriving();
    }
    CSRTDriver *dt = t->AddDriver(nullptr);
    CSRTDriver *du = u->AddDriver(nullptr);
    CSRTDriver *dw = w->AddDriver(nullptr);
    CSRTDriver *di = ignoring->AddDriver(nullptr);
    // With the ignore flag, a zero-delay value equal to the signal's current value is dropped (see
    // the last case).
    di->IgnoreSameValue();
    bool interpreted = false;
    // Chooses between the driver's own call and the interpreter's inline call; the route flag
    // flips after the first full pass.
    auto zeroDelay = [&interpreted](CSRTDriver *to, int value) {
        if (interpreted)
            CSRTDriveInteger(to->GetSignal(), value, nullptr);
        else
            to->AddWaveZeroDelay(value);
    };
    struct Case {
        const char *what;
        std::function<void()> assign;
        std::optional<Pending> pendingOfS; // read after assign (which settles the fresh values)
        const char *updates;
    };
    const Case cases[] = {
        {"newest first",
         [&] {
             zeroDelay(dt, 1);
             zeroDelay(du, 2);
             zeroDelay(driver, 3);
         },
         std::nullopt,
         "0 ps+0 s: driving 3\n"
         "0 ps+0 u: driving 2\n"
         "0 ps+0 t: driving 1\n"},
        {"a driver assigned again takes the newest place",
         [&] {
             zeroDelay(driver, 4);
             zeroDelay(dt, 5);
             zeroDelay(driver, 6);
         },
         std::nullopt,
         "0 ps+0 s: driving 6\n"
         "0 ps+0 t: driving 5\n"},
        {"a transaction entering the queue keeps its place among them",
         [&] {
             zeroDelay(dt, 7);
             dw->AddWaveZeroDelay(int64_t{8});
             zeroDelay(du, 9);
         },
         std::nullopt,
         "0 ps+0 u: driving 9\n"
         "0 ps+0 w: driving 8\n"
         "0 ps+0 t: driving 7\n"},
        {"transport after it keeps it",
         [&] {
             zeroDelay(driver, 10);
             driver->AddWaveT(11, ns(5));
         },
         Pending{{0, 10}, {5, 11}}, "0 ps+0 s: driving 10\n"},
        {"inertial rejects a differing one in its window",
         [&] {
             zeroDelay(dt, 12);
             // The inertial 14 at 5 ns has the window [0, 5), which holds s's zero-delay 13; that
             // differs, so it is dropped, and only t's 12 matures at 0.
             zeroDelay(driver, 13);
             driver->AddWaveI(14, ns(5));
         },
         Pending{{5, 14}}, "0 ps+0 t: driving 12\n"},
        {"a pending transaction is preempted",
         [&] {
             driver->AddWaveT(17, ns(5));
             zeroDelay(driver, 18);
         },
         Pending{{0, 18}}, "0 ps+0 s: driving 18\n"},
        {"the current value again with the ignore flag drops it",
         [&] {
             // The 0 preempts the 15, and because 0 is also the current value, the ignore flag
             // drops it, so nothing matures and the trace stays empty.
             zeroDelay(di, 15);
             zeroDelay(di, 0);
         },
         Pending{}, ""},
    };
    // Every case runs once through each route, and both routes must give the same pending arrays
    // and updates.
    for (bool route : {false, true}) {
        interpreted = route;
        for (const Case &c : cases) {
            c.assign();
            if (c.pendingOfS)
                EXPECT_EQ(PendingOf(driver), *c.pendingOfS) << c.what << ", " << route;
            // Clears the trace so that only this Update's lines are compared.
            kerneltest::Trace().str("");
            CSRTWaveBase::Update();
            EXPECT_EQ(kerneltest::Trace().str(), c.updates) << c.what << ", " << route;
            // Removes what remains on s, such as the transport 11 at 5 ns, so that the next case
            // starts empty.
            CSRTWaveBase::DeleteWaves(driver->GetWaveform());
            EXPECT_TRUE(WaveList.IsEmpty()) << c.what << ", " << route;
        }
    }
    // While one waits the kernel sees a transaction of the current time.
    dt->AddWaveZeroDelay(16);
    EXPECT_EQ(dt->GetWaveformAsIs().GetSize(), 0) << "no transaction made";
    EXPECT_FALSE(WaveList.IsEmpty());
    EXPECT_TRUE(CSRTWaveBase::HaveEventsForThisTime());
    EXPECT_EQ(CSRTWaveBase::NextEventAt(), 0);
    CSRTWaveBase::Update();
    EXPECT_EQ(t->Value(), 16);
    EXPECT_FALSE(CSRTWaveBase::HaveEventsForThisTime());
    EXPECT_EQ(CSRTWaveBase::NextEventAt(), CSTimeHigh);
}

TEST_F(CSRTWaveTest, PendingArrayGrowsByDoublingInTimeOrder)
{
    std::vector<int> capacities;
    for (int i = 1; i <= 9; ++i) {
        driver->AddWaveT(i, ns(i));
        capacities.push_back(driver->GetWaveform().GetMaxSize());
    }
    // Capacity doubles only when the array is full: 1, 2, 4, then 8 at the fifth entry and 16 at
    // the ninth.
    EXPECT_EQ(capacities, (std::vector<int>{1, 2, 4, 4, 8, 8, 8, 8, 16}));
    Pending expected;
    for (int i = 1; i <= 9; ++i)
        expected.emplace_back(i, i);
    EXPECT_EQ(PendingOf(driver), expected);
}

// A transport waveform longer than a 16-bit count: nothing wraps and all of it matures.
TEST_F(CSRTWaveTest, LongTransportWaveformMaturesCompletely)
{
    // 70000 exceeds the 65535 that a 16-bit count can hold.
    constexpr int kLength = 70000;
    signal->SetCanAvoidDrvScheduling();
    // The times here are raw units 1 to 70000, not nanoseconds, and the current time is set to the
    // last of them before Update.
    for (int i = 1; i <= kLength; ++i)
        driver->AddWaveT(i, i);
    ASSERT_EQ(driver->GetWaveform().GetSize(), kLength);
    EXPECT_EQ(driver->GetWaveform().GetAt(kLength - 1)->GetTime(), kLength);

    CSRTKernel::CurrentTime = kLength;
    CSRTWaveBase::Update();
    CSRTKernel::CurrentTime = 0;
    EXPECT_EQ(signal->Value(), kLength);
    EXPECT_EQ(driver->GetWaveform().GetSize(), 0);
    EXPECT_TRUE(WaveList.IsEmpty());
}

TEST_F(CSRTWaveTest, TheReserveRunsOutIntoTheHeapAndHeapSlotsAreReused)
{
    auto inReserve = [](const void *slot) {
        auto *bytes = static_cast<const unsigned char *>(slot);
        return bytes >= CSRTWaveBase::WaveReserveAreaFirst &&
               bytes <= CSRTWaveBase::WaveReserveAreaLast;
    };
    std::vector<CSRTWaveBase *> alive;
    // Allocates until the free list is empty and every reserve slot is taken, so the next
    // allocation has to come from the heap.
    while (CSRTWaveBase::WaveFreeList ||
           CSRTWaveBase::WaveReserveAreaCount < CSRTWaveBase::kReserveSlots)
        alive.push_back(new CSRTWave4(driver, 0, 0));
    EXPECT_EQ(CSRTWaveBase::WaveReserveAreaCount, CSRTWaveBase::kReserveSlots);

    CSRTWaveBase *fromHeap = new CSRTWave8(driver, 1.5, 0);
    EXPECT_FALSE(inReserve(fromHeap));
    CSRTWaveBase::QuickDelete(fromHeap);
    CSRTWaveBase *reused = new CSRTWave4(driver, 2, 0);
    // A CSRTWave4 gets back the slot that a CSRTWave8 freed, so freed heap slots are reused across
    // both wave kinds.
    EXPECT_EQ(reused, fromHeap);
    alive.push_back(reused);
    for (CSRTWaveBase *wave : alive)
        CSRTWaveBase::QuickDelete(wave);
}

// IsSameValue ignores time (1 at 0 and 1 at 5 are equal). It treats any two nulls as equal,
// whatever value they were built with, and never treats a null as equal to a value. Doubles
// compare bit for bit, so 0.0 and -0.0 differ.
TEST_F(CSRTWaveTest, ValuesCompareByKindAndBits)
{
    CSRTWave4 one(driver, 1, 0), otherOne(driver, 1, 5), two(driver, 2, 0);
    CSRTWaveBase null(driver, 0, 0), otherNull(driver, 7, 0);
    CSRTWave8 zero(driver, 0.0, 0), negativeZero(driver, -0.0, 0), zeroAgain(driver, 0.0, 3);
    EXPECT_TRUE(one.IsSameValue(&otherOne));
    EXPECT_FALSE(one.IsSameValue(&two));
    EXPECT_FALSE(one.IsSameValue(&null));
    EXPECT_TRUE(null.IsSameValue(&otherNull));
    EXPECT_FALSE(null.IsSameValue(&one));
    EXPECT_TRUE(zero.IsSameValue(&zeroAgain));
    EXPECT_FALSE(zero.IsSameValue(&negativeZero)); // bit for bit
    // A CSRTWave4 reports the base class's runtime class descriptor.
    EXPECT_EQ(one.GetRuntimeClass(), &CSRTWaveBase::classCSRTWaveBase);
}

} // namespace
