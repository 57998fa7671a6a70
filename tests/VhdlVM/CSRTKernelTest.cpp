// The simulation kernel on hand-built designs: golden traces of a clock, transport and
// inertial drivers, delta-cycle ping-pong and a postponed process; the delta limit and the
// postponed rule; stop time, end of events and the initialisation order; a second design
// after Cleanup; statistics; and a run paused and continued from another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "KernelTestKit.h"
#include "VhdlVM/CSSimException.h"

namespace {

using namespace kerneltest;

std::string Golden(const char *name)
{
    return std::string(KORVAN_FIXTURES) + "/VhdlVM/" + name;
}

// clk toggles every 5 ns; a process counts its rising edges; the monitor watches both.
struct ClockDesign {
    explicit ClockDesign(Design &design)
    {
        clk = new Signal("clk", CSRTData_Byte, 0);
        count = new Signal("count", CSRTData_Int, 0);
        auto *clock = new Process("clock", [this](Process &p, int) {
            PausePoint();
            p.AssignZero(clk, 1 - static_cast<int>(clk->Value()));
            p.WaitFor(ns(5), 1);
        });
        clk->AddDriver(clock);
        auto *counter = new SensitiveProcess("counter", {clk}, [this](SensitiveProcess &p) {
            if (clk->IsSigEvent() && clk->Value() == 1) {
                p.AssignZero(count, static_cast<int>(count->Value()) + 1);
                p.Log("rising edge");
            }
        });
        count->AddDriver(counter);
        design.GetMonitor()->Watch(clk);
        design.GetMonitor()->Watch(count);
    }
    Signal *clk;
    Signal *count;
};

using CSRTKernelTest = KernelTest;

TEST_F(CSRTKernelTest, ClockWithWaitForRunsToTheStopTime)
{
    Design design;
    ClockDesign clock(design);
    design.Start(ns(22));
    EXPECT_EQ(CSRTKernel::Now(), ns(22));
    EXPECT_EQ(CSRTKernel::SimulationStarted, 1);
    Trace() << "-- run on to 32 ns\n";
    design.Continue(ns(32));
    EXPECT_EQ(CSRTKernel::Now(), ns(32));
    EXPECT_EQ(clock.count->Value(), 4);
    korvantest::ExpectGolden(Trace().str(), Golden("clock.trace"));
    EXPECT_EQ(Output(), "");
}

// The preemption and rejection examples as a design: each signal's matured transactions
// are traced.
TEST_F(CSRTKernelTest, TransportAndInertialDriversKeepWhatTheirDelayModeKeeps)
{
    Design design;
    auto *transport = new Signal("transport", CSRTData_Int, 0);
    auto *window = new Signal("window", CSRTData_Int, 0);
    auto *pulse = new Signal("pulse", CSRTData_Int, 0);
    auto *stimulus = new Process("stimulus", [=](Process &p, int label) {
        if (label == 0) {
            p.AssignTransport(transport, 1, ns(10));
            p.AssignTransport(transport, 2, ns(20));
            p.AssignTransport(transport, 3, ns(15)); // drops the one at 20 ns
            for (auto [value, time] : {std::pair{1, 8}, {1, 16}, {2, 18}, {1, 19}})
                p.AssignTransport(window, value, ns(time));
            // reject 8 ns inertial at 20 ns: keeps 19 ns (same value) and 8 ns (before
            // the window), drops 18 ns (other value) and 16 ns (behind it).
            p.AssignRejecting(window, 1, ns(20), ns(8));
            p.AssignInertial(pulse, 1, ns(10));
            p.WaitFor(ns(5), 1);
        } else if (label == 1) {
            p.AssignInertial(pulse, 0, ns(10)); // rejects the 1 pending at 10 ns
            p.WaitFor(ns(20), 2);
        } else {
            p.AssignInertial(pulse, 5, ns(10));
            p.WaitForever();
        }
    });
    for (Signal *s : {transport, window, pulse}) {
        s->AddDriver(stimulus);
        s->TraceDriving();
        design.GetMonitor()->Watch(s);
    }
    design.Start(CSTimeHigh);
    EXPECT_EQ(pulse->Value(), 5);
    // The last transaction wakes only the monitor: the run stops at its time.
    EXPECT_EQ(CSRTKernel::Now(), ns(35));
    EXPECT_EQ(CSRTKernel::SimulationStarted, 1);
    korvantest::ExpectGolden(Trace().str(), Golden("drivers.trace"));
}

// a <= b + 1 and b <= a + 1 wake each other in delta cycles at time 0 until 10.
TEST_F(CSRTKernelTest, PingPongRunsInDeltaCycles)
{
    Design design;
    auto *a = new Signal("a", CSRTData_Int, 0);
    auto *b = new Signal("b", CSRTData_Int, 0);
    a->SetDeferEffective();        // through the kernel's effective-value pass
    b->SetCanAvoidDrvScheduling(); // the driver calls the helper at once
    auto body = [](Signal *in, Signal *out, bool starts) {
        return [=](Process &p, int label) {
            if ((label != 0 || starts) && in->Value() < 10) {
                p.AssignZero(out, static_cast<int>(in->Value()) + 1);
                p.Log("sets " + out->Name() + " to " + std::to_string(in->Value() + 1));
            }
            p.WaitOn({in}, 1, "on");
        };
    };
    a->AddDriver(new Process("ping", body(b, a, true)));
    b->AddDriver(new Process("pong", body(a, b, false)));
    design.GetMonitor()->Watch(a);
    design.GetMonitor()->Watch(b);
    design.Start(CSTimeHigh);
    EXPECT_EQ(a->Value(), 9);
    EXPECT_EQ(b->Value(), 10);
    EXPECT_EQ(CSRTKernel::PNow(), 0);
    EXPECT_EQ(CSRTKernel::GetPDelta(), 11);
    korvantest::ExpectGolden(Trace().str(), Golden("pingpong.trace"));
}

// A postponed process runs once, after the deltas of its time step have settled.
TEST_F(CSRTKernelTest, PostponedProcessSeesTheSettledValues)
{
    Design design;
    auto *x = new Signal("x", CSRTData_Int, 0);
    auto *stepper = new Process("stepper", [x](Process &p, int label) {
        if (label == 2) {
            p.AssignZero(x, 10);
            p.WaitForever();
        } else if (x->Value() < 3) {
            p.AssignZero(x, static_cast<int>(x->Value()) + 1);
            p.WaitOn({x}, 1, "on");
        } else {
            p.WaitFor(ns(10), 2);
        }
    });
    x->AddDriver(stepper);
    auto *late = new SensitiveProcess(
        "late", {x}, [x](SensitiveProcess &p) { p.Log("x is " + std::to_string(x->Value())); });
    late->SetPostponed();
    design.Start(CSTimeHigh);
    korvantest::ExpectGolden(Trace().str(), Golden("postponed.trace"));
    EXPECT_EQ(Output(), "");
}

TEST_F(CSRTKernelTest, PostponedProcessThatWakesAnotherStopsTheRun)
{
    Design design;
    auto *x = new Signal("x", CSRTData_Int, 0);
    auto *y = new Signal("y", CSRTData_Int, 0);
    auto *late = new SensitiveProcess("late", {x}, [y](SensitiveProcess &p) {
        p.AssignZero(y, static_cast<int>(y->Value()) + 1);
    });
    late->SetPostponed();
    y->AddDriver(late);
    new SensitiveProcess("reader", {y}, [](SensitiveProcess &p) { p.Log("woken"); });
    auto *source = new Process("source", [x](Process &p, int) {
        p.AssignTransport(x, 1, ns(5));
        p.WaitForever();
    });
    x->AddDriver(source);
    design.Start(CSTimeHigh);
    EXPECT_EQ(Output(),
              "Error: CSSIM0039: Postponed process(es) caused the triggering of 1 process(es). "
              "This is not allowed in VHDL\n"
              "Error: CSSIM0040: Triggered by a POSTPONED process\n");
    EXPECT_EQ(CSRTKernel::Now(), ns(5));
    EXPECT_EQ(CSRTKernel::SimulationStarted, 1);
}

// A postponed process's transaction due now makes the next cycle a delta cycle even when no
// process reads its target; one due later does not.
TEST_F(CSRTKernelTest, PostponedProcessLeavingATransactionDueNowStopsTheRun)
{
    for (const bool delayed : {true, false}) {
        SCOPED_TRACE(delayed ? "delayed" : "zero delay");
        Design design;
        auto *x = new Signal("x", CSRTData_Int, 0);
        auto *unread = new Signal("unread", CSRTData_Int, 0);
        // Woken by x (label 1), it assigns a signal that no process reads.
        auto *late = new Process("late", [x, unread, delayed](Process &p, int label) {
            if (label == 1 && delayed)
                p.AssignTransport(unread, 1, ns(1));
            else if (label == 1)
                p.AssignZero(unread, 1);
            p.WaitOn({x}, 1, "on");
        });
        late->SetPostponed();
        unread->AddDriver(late);
        auto *source = new Process("source", [x](Process &p, int) {
            p.AssignTransport(x, 1, ns(5));
            p.WaitForever();
        });
        x->AddDriver(source);
        design.Start(CSTimeHigh);
        if (delayed) {
            EXPECT_EQ(Output(), "");
            EXPECT_EQ(unread->Value(), 1);
            continue;
        }
        EXPECT_EQ(Output(),
                  "Error: CSSIM0050: Postponed process(es) caused a delta cycle: a signal "
                  "transaction is due at the current time. This is not allowed in VHDL\n"
                  "Error: CSSIM0051: A POSTPONED process that ran at this time\n");
        EXPECT_EQ(CSRTKernel::Now(), ns(5));
    }
}

// A process that counts x up to limit, one delta at a time, from time 0.
void CountInDeltas(int limit)
{
    auto *x = new Signal("x", CSRTData_Int, 0);
    auto *counter = new Process("counter", [x, limit](Process &p, int) {
        if (x->Value() < limit)
            p.AssignZero(x, static_cast<int>(x->Value()) + 1);
        p.WaitOn({x}, 1, "on");
    });
    x->AddDriver(counter);
}

TEST_F(CSRTKernelTest, DeltaLimitStopsAPendingDesignAfterExactlyMaxDeltas)
{
    Design design(false);
    CountInDeltas(500); // needs a 501st delta
    design.Start(CSTimeHigh);
    EXPECT_EQ(Output(),
              "Error: CSSIM0045: Maximum number of delta cycles (500) exceeded. Please checks "
              "for loops in your logic. \nYou may also have interlocked processes that are "
              "preventing time from advancing or,\ntry using the -iterlimit option to "
              "increase the iteration limit\n\n"
              "Error: CSSIM0046: 1 process(es) still pending at the end of the last delta cycle\n"
              "Error: CSSIM0047: This process/statement is still pending\n");
    EXPECT_EQ(CSRTKernel::GetDelta(), 500);
    EXPECT_EQ(CSRTKernel::SimulationStarted, 1);
}

// Settling in exactly MaxDeltas delta cycles is no error, nor is any count without limit.
TEST_F(CSRTKernelTest, DesignThatSettlesAtTheDeltaLimitRunsOn)
{
    {
        Design design(false);
        CountInDeltas(499); // 500 delta cycles, the last one leaves nothing scheduled
        design.Start(CSTimeHigh);
        EXPECT_EQ(Output(), "");
        EXPECT_EQ(CSRTKernel::SimulationStarted, -1);
        EXPECT_EQ(CSRTKernel::PreviousDelta, 500);
    }
    Design design(false);
    CSRTKernel::SetMaxDeltas(0);
    CountInDeltas(2000);
    design.Start(CSTimeHigh);
    EXPECT_EQ(Output(), "");
    EXPECT_EQ(CSRTKernel::PreviousDelta, 2001);
}

TEST_F(CSRTKernelTest, DeltaLimitListsElevenProcessesAtMost)
{
    Design design(false);
    CSRTKernel::SetMaxDeltas(3);
    CSError::SetMaxErrorCount(0);
    auto *x = new Signal("x", CSRTData_Int, 0);
    auto *loop = new Process("loop", [x](Process &p, int) {
        p.AssignZero(x, static_cast<int>(x->Value()) + 1);
        p.WaitOn({x}, 1, "on");
    });
    x->AddDriver(loop);
    for (int i = 0; i < 12; ++i)
        new SensitiveProcess("reader", {x}, [](SensitiveProcess &) {});
    design.Start(CSTimeHigh);
    CSError::SetMaxErrorCount(10);
    const std::string output = Output();
    EXPECT_NE(output.find("Error: CSSIM0046: 13 process(es) still pending"), std::string::npos);
    size_t listed = 0;
    for (size_t at = output.find("CSSIM0047"); at != std::string::npos;
         at = output.find("CSSIM0047", at + 1))
        ++listed;
    EXPECT_EQ(listed, 11u);
    EXPECT_NE(output.find("Error: CSSIM0041: Too many affected processes to list them all\n"),
              std::string::npos);
}

TEST_F(CSRTKernelTest, InitialisationRunsTheMonitorThenEveryProcessInIdOrder)
{
    Design design;
    auto *x = new Signal("x", CSRTData_Int, 0);
    design.GetMonitor()->Watch(x);
    for (const char *name : {"first", "postponed", "last"}) {
        auto *process = new SensitiveProcess(name, {x}, [](SensitiveProcess &p) {
            p.Log("runs at delta " + std::to_string(CSRTKernel::CurrentDelta));
        });
        if (std::string(name) == "postponed")
            process->SetPostponed();
    }
    design.Start(CSTimeHigh);
    EXPECT_EQ(Trace().str(), "0 ps+0 monitor: x=0\n"
                             "0 ps+0 first: runs at delta 0\n"
                             "0 ps+0 postponed: runs at delta 0\n"
                             "0 ps+0 last: runs at delta 0\n");
}

// An event schedules its readers last joined first; without a monitor the process of id 0
// and the postponed ones go the kernel's way in between, and a second event adds nothing.
TEST_F(CSRTKernelTest, ReadersOfAnEventAreScheduledLastJoinedFirstWhicheverWayTheyGo)
{
    std::vector<Process *> processes;
    for (int i = 0; i < 5; ++i)
        processes.push_back(new Process("p" + std::to_string(i), [](Process &, int) {}));
    ASSERT_EQ(processes[0]->GetId(), 0);
    processes[3]->SetPostponed();
    auto *x = new Signal("x", CSRTData_Int, 0);
    for (int id : {1, 3, 0, 2, 4})
        x->AddProcessRaw(processes[static_cast<size_t>(id)]->GetId());
    kerneltest::PrepareRun();
    CSRTProcessBase::FindIdleWakes(false);
    // As after the initialisation cycle: nothing scheduled.
    for (const Process *process : processes)
        CSRTKernel::SchProcs.Clear(process->GetId());
    CSRTKernel::SchNormalProcs.SetSize(0);
    const auto ids = [](const CSLWArray<int, 1> &list) {
        return std::vector<int>(list.GetData(), list.GetData() + list.GetSize());
    };
    for (int event = 1; event <= 2; ++event) {
        x->ScheduleProcesses();
        EXPECT_EQ(ids(CSRTKernel::SchNormalProcs), (std::vector<int>{4, 2, 0, 1})) << event;
        EXPECT_EQ(ids(CSRTKernel::SchPostponedProcs), (std::vector<int>{3})) << event;
    }
}

// Readers that all lack an idle wake are marked once the wakes are known: an event schedules
// each of them not scheduled yet without looking at its wake. A reader joining later takes
// the mark off, so that a postponed one still goes the kernel's way.
TEST_F(CSRTKernelTest, ReadersWithoutIdleWakeAreScheduledOnceUntilAnotherJoins)
{
    std::vector<Process *> processes;
    for (int i = 0; i < 5; ++i)
        processes.push_back(new Process("p" + std::to_string(i), [](Process &, int) {}));
    processes[4]->SetPostponed();
    auto *x = new Signal("x", CSRTData_Int, 0);
    for (int id : {1, 2, 3})
        x->AddProcessRaw(processes[static_cast<size_t>(id)]->GetId());
    kerneltest::PrepareRun();
    CSRTProcessBase::FindIdleWakes(true);
    const auto unschedule = [&] {
        for (const Process *process : processes)
            CSRTKernel::SchProcs.Clear(process->GetId());
        CSRTKernel::SchNormalProcs.SetSize(0);
        CSRTKernel::SchPostponedProcs.SetSize(0);
    };
    const auto ids = [](const CSLWArray<int, 1> &list) {
        return std::vector<int>(list.GetData(), list.GetData() + list.GetSize());
    };
    unschedule();
    EXPECT_NE(x->GetFlags() & CSSig_ReadersPlain, 0u);
    CSRTKernel::SchProcs.Set(2); // scheduled already by another signal
    CSRTKernel::SchNormalProcs.Add(2);
    for (int event = 1; event <= 2; ++event) {
        x->ScheduleProcesses();
        EXPECT_EQ(ids(CSRTKernel::SchNormalProcs), (std::vector<int>{2, 3, 1})) << event;
    }
    x->AddProcessRaw(processes[4]->GetId());
    EXPECT_EQ(x->GetFlags() & CSSig_ReaderMarks, 0u);
    unschedule();
    x->ScheduleProcesses();
    EXPECT_EQ(ids(CSRTKernel::SchNormalProcs), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(ids(CSRTKernel::SchPostponedProcs), (std::vector<int>{4}));
}

// The delta loop prefetches, with a process's code, the signal of its only driver: a process
// with one driver points at that signal; with two, none, or a second driver on the same
// signal through a driver of no process, it points at itself.
TEST_F(CSRTKernelTest, AProcessWithOneDriverHintsItsSignal)
{
    std::vector<Process *> processes;
    for (int i = 0; i < 4; ++i)
        processes.push_back(new Process("p" + std::to_string(i), [](Process &, int) {}));
    auto *a = new Signal("a", CSRTData_Int, 0);
    auto *b = new Signal("b", CSRTData_Int, 0);
    auto *c = new Signal("c", CSRTData_Byte, 0);
    a->AddDriver(processes[1]);
    b->AddDriver(processes[2]);
    c->AddDriver(processes[2]);
    c->AddDriver(nullptr);
    b->AddDriver(processes[3]);
    CSRTProcessBase::FindRunHints();
    const std::vector<const void *> expected = {processes[0], a, processes[2], b};
    for (size_t i = 0; i < processes.size(); ++i)
        EXPECT_EQ(processes[i]->GetRunHint(), expected[i]) << "p" << i;
}

// The guard of a block: its value lies in the block's frame; a change of a signal it
// reads schedules the guard update, which gives the GUARD signal the new value.
TEST_F(CSRTKernelTest, GuardUpdatesFollowTheGuardExpression)
{
    CSElabInfo block(nullptr, 0, "block", 4);
    DWORD *guardValue = CSElabInfoBase::GetData(block.GetCurrentUnit(), 2);
    *guardValue = 1;
    Design design(false);
    auto *guardSignal = new Signal("guard", CSRTData_Byte, 0);
    auto *guard = new CSRTGuardProcess(nullptr, static_cast<CSStatement *>(nullptr), guardSignal);
    guard->SetTmpId(CSEId(block.GetCurrentUnit(), 2));
    auto *enable = new Signal("enable", CSRTData_Int, 1);
    enable->OnEvent([=] {
        *guardValue = static_cast<DWORD>(enable->Value());
        CSRTKernel::ScheduleGuardUpdate(guard);
    });
    new SensitiveProcess("reader", {guardSignal}, [guardSignal](SensitiveProcess &p) {
        p.Log("guard is " + std::to_string(guardSignal->Value()));
    });
    enable->AddDriver(new Process("driver", [enable](Process &p, int label) {
        if (label == 0) {
            p.WaitFor(ns(10), 1);
            return;
        }
        p.AssignZero(enable, 0);
        p.WaitForever();
    }));
    kerneltest::PrepareRun();
    EXPECT_EQ(guardSignal->Value(), 1) << "evaluated when the run is prepared";
    EXPECT_FALSE(CSRTKernel::SchProcs.Get(guard->GetId()));
    design.Continue(CSTimeHigh);
    EXPECT_EQ(Trace().str(), "0 ps+0 reader: guard is 1\n10 ns+1 reader: guard is 0\n");
}

TEST_F(CSRTKernelTest, RunEndsWhereNothingIsLeftToDo)
{
    {
        // The last transaction wakes nobody: the run stops at its time, prepared for more.
        Design design(false);
        auto *s = new Signal("s", CSRTData_Int, 0);
        s->AddDriver(new Process("once", [s](Process &p, int) {
            p.AssignTransport(s, 1, ns(10));
            p.AssignTransport(s, 2, ns(20));
            p.WaitForever();
        }));
        design.Start(CSTimeHigh);
        EXPECT_EQ(CSRTKernel::Now(), ns(20));
        EXPECT_EQ(CSRTKernel::SimulationStarted, 1);
    }
    {
        // No event and no timeout at all: time reaches its end, which is not a real time.
        Design design(false);
        new Process("idle", [](Process &p, int) { p.WaitForever(); });
        design.Start(CSTimeHigh);
        EXPECT_EQ(CSRTKernel::SimulationStarted, -1);
        EXPECT_EQ(CSRTKernel::Now(), CSTimeHigh);
        EXPECT_EQ(CSRTKernel::PNow(), 0);
    }
    // With a stop time, time becomes the stop time.
    Design design(false);
    new Process("idle", [](Process &p, int) { p.WaitForever(); });
    design.Start(ns(50));
    EXPECT_EQ(CSRTKernel::Now(), ns(50));
    EXPECT_EQ(CSRTKernel::SimulationStarted, 1);
    // Nothing moves past a stop time already reached.
    design.Continue(ns(50));
    EXPECT_EQ(CSRTKernel::Now(), ns(50));
}

// WAIT FOR TIME'HIGH at a time above 0 waits for ever; time never goes backwards.
TEST_F(CSRTKernelTest, WaitForTimeHighAfterTimeZeroNeverWakes)
{
    Design design(false);
    new Process("sleeper", [](Process &p, int label) {
        p.Log("label " + std::to_string(label));
        p.WaitFor(label == 0 ? ns(5) : CSTimeHigh, 1);
    });
    design.Start(CSTimeHigh);
    EXPECT_EQ(Trace().str(), "0 ps+0 sleeper: label 0\n5 ns+0 sleeper: label 1\n");
    EXPECT_EQ(CSRTKernel::PNow(), ns(5));
    EXPECT_EQ(CSRTKernel::SimulationStarted, -1);
}

// A run-time error of a process leaves Run with its exception; the design can still be
// cleaned up.
TEST_F(CSRTKernelTest, RunTimeErrorOfAProcessEndsTheRun)
{
    Design design(false);
    new Process("failing", [](Process &p, int label) {
        if (label == 0) {
            p.WaitFor(ns(3), 1);
            return;
        }
        CSRTKernel::SetSimulationEnded(); // what the interpreter's exception barrier does
        throw CSSimException(CSSimException::AssertFailure);
    });
    EXPECT_THROW(design.Start(CSTimeHigh), CSSimException);
    EXPECT_EQ(CSRTKernel::Now(), ns(3));
    EXPECT_TRUE(CSRTKernel::IsSimulationEnded());
    CSRTKernel::Cleanup();
    EXPECT_EQ(CSRTProcessBase::GetNumProcesses(), 0);
}

// Cleanup leaves nothing behind: a second design starts at time 0 with ids from 0.
TEST_F(CSRTKernelTest, CleanupLetsASecondDesignRunInTheSameProgram)
{
    std::string first;
    for (int round = 0; round < 2; ++round) {
        Design design;
        ClockDesign clock(design);
        EXPECT_EQ(CSRTProcessBase::GetNumProcesses(), 4);
        EXPECT_EQ(clock.clk->GetId(), 0);
        design.Start(ns(12));
        if (round == 0)
            first = Trace().str();
        else
            EXPECT_EQ(Trace().str(), first);
    }
    EXPECT_EQ(CSRTProcessBase::GetNumProcesses(), 0);
    EXPECT_EQ(CSRTSignal::GetNumSignals(), 0);
    EXPECT_EQ(CSRTDriver::GetNumDrivers(), 0);
    EXPECT_EQ(CSRTKernel::SimulationStarted, 0);
    EXPECT_EQ(CSRTKernel::Now(), 0);
    EXPECT_TRUE(WaveList.IsEmpty());
}

// Only errors counted while the design was built keep it from running: not those of an
// earlier design (its run-time error among them), even where the counts were cleared
// between and the new design counts as many.
TEST_F(CSRTKernelTest, OnlyTheErrorsOfTheDesignBeingBuiltKeepItFromRunning)
{
    static const CSError kError(CSErr_Error, "CSTST0001", "failed");
    struct Case {
        const char *name;
        bool earlierError, cleared, buildError, runs;
    };
    const Case cases[] = {
        {"an earlier design's error", true, false, false, true},
        {"an error while building", false, false, true, false},
        {"both", true, false, true, false},
        {"an earlier error, cleared", true, true, false, true},
        {"an earlier error, cleared, as many while building", true, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            Design earlier(false);
            if (c.earlierError)
                kError.PrintSourceL("earlier.vhd", 1);
        }
        if (c.cleared)
            CSError::ClearErrors();
        Trace().str("");
        Design design(false);
        new Process("p", [](Process &p, int) { p.Log("ran"); });
        if (c.buildError)
            kError.PrintSourceL("design.vhd", 1);
        design.Start(ns(1));
        EXPECT_EQ(Trace().str().find("ran") != std::string::npos, c.runs) << Trace().str();
    }
}

TEST_F(CSRTKernelTest, PrintStatsCountsWithoutMonitorAndCancelForces)
{
    Design design;
    ClockDesign clock(design);
    unsetenv("qzvbm28514");
    testing::internal::CaptureStdout();
    CSRTKernel::PrintStats();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\t# of Signals       = 2\n"
                                                      "\t# of Components    = 0\n"
                                                      "\t# of Processes     = 2\n");
    setenv("qzvbm28514", "", 1);
    testing::internal::CaptureStdout();
    CSRTKernel::PrintStats();
    unsetenv("qzvbm28514");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\t# of Signals       = 2\n"
                                                      "\t# of Components    = 0\n"
                                                      "\t# of Processes     = 2\n"
                                                      "\t# of DynProcesses  = 2\n"
                                                      "\t# of Drivers       = 2\n");
}

// Waits until condition holds; false after the watchdog's 10 seconds.
template <class Condition> bool WaitUntil(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Long enough for every pause to come while the run goes on.
constexpr int64_t kControlledRunEnd = ns(100000);

// A run thread and a controller: the controller pauses the run, reads time while it stands
// still, and lets it go on, several times; the progress display runs meanwhile. The run
// ends where an undisturbed run ends, with the same trace.
TEST_F(CSRTKernelTest, ControllerPausesAndContinuesARunOnItsOwnThread)
{
    std::string undisturbed;
    {
        Design design;
        ClockDesign clock(design);
        design.Start(kControlledRunEnd);
        undisturbed = Trace().str();
    }

    Design design;
    ClockDesign clock(design);
    CSRTKernel::SetDisplayTime();
    testing::internal::CaptureStderr();
    std::atomic<bool> finished{false};
    CSRTKernel::BreakSimulator(); // the first process pauses at once
    std::thread runner([&] {
        design.Start(kControlledRunEnd);
        finished = true;
    });

    int pauses = 0;
    while (!finished) {
        if (!WaitUntil([&] { return CSRTKernel::DidSimulatorBreak() || finished; })) {
            ADD_FAILURE() << "the run neither paused nor finished";
            break;
        }
        if (finished)
            break;
        ++pauses;
        EXPECT_FALSE(CSRTKernel::IsSimulationRunning());
        const int64_t time = CSRTKernel::Now();
        const int delta = CSRTKernel::GetDelta();
        std::this_thread::sleep_for(std::chrono::milliseconds(pauses == 1 ? 50 : 2));
        EXPECT_EQ(CSRTKernel::Now(), time);
        EXPECT_EQ(CSRTKernel::GetDelta(), delta);
        CSRTKernel::SimulatorContinue(CSRTKernel::SimRun);
        if (pauses < 5) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            CSRTKernel::BreakSimulator();
        }
    }
    CSRTKernel::SimulatorContinue(CSRTKernel::SimRun); // a break the run never saw
    runner.join();

    EXPECT_EQ(pauses, 5);
    EXPECT_EQ(CSRTKernel::Now(), kControlledRunEnd);
    EXPECT_EQ(Trace().str(), undisturbed);
    CSRTKernel::Cleanup();
    // The display is wanted, but the error stream is a file here, not a terminal: the
    // progress line is never written into it.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
