// Processes: ids and sets, sensitivity and reader lists, the WAIT operations with the
// timeout ring, collapsed wires, the interpreter entry and the copy of a process.
#include <gtest/gtest.h>

#include <vector>

#include "KernelTestKit.h"
#include "VhdlVM/CSSimException.h"

namespace {

using kerneltest::ns;
using kerneltest::Process;
using kerneltest::Signal;

using CSRTProcessTest = kerneltest::KernelTest;

// Returns a new process whose body does nothing and ignores its label. The tests use it to look at
// ids, lists and the timeout ring without any process code running.
Process *Idle(const char *name)
{
    return new Process(name, [](Process &, int) {});
}

// The ring from its head, as process ids.
std::vector<int> RingIds()
{
    std::vector<int> ids;
    CSRTDynProcess *head = CSRTDynProcess::AllDynProcesses;
    if (!head)
        return ids;
    // The walk removes what it reads. Each pass records the current head and then takes it out of
    // the ring, so the loop ends with the ring empty and the ids come out in ring order.
    for (CSRTDynProcess *p = head;;) {
        ids.push_back(p->GetId());
        p->ResetWait(); // leaves the ring; the next one becomes the head
        p = CSRTDynProcess::AllDynProcesses;
        if (!p)
            break;
    }
    return ids;
}

TEST_F(CSRTProcessTest, IdsAreTableIndicesAndTheSetsKnowTheKinds)
{
    kerneltest::Design design(false);
    auto *signal = new Signal("g", CSRTData_Byte, 0);
    auto *dynamic = Idle("dynamic");
    auto *postponed = new kerneltest::SensitiveProcess("postponed", {}, [](auto &) {});
    postponed->SetPostponed();
    auto *guard = new CSRTGuardProcess(nullptr, static_cast<CSStatement *>(nullptr), signal);
    // Ids are handed out in creation order whatever the kind of process: the plain dynamic one
    // gets 0, the postponed one 1 and the guard process 2. Each id is also that process's index in
    // the table.
    EXPECT_EQ(dynamic->GetId(), 0);
    EXPECT_EQ(guard->GetId(), 2);
    EXPECT_EQ(CSRTProcessBase::GetProcess(1), postponed);
    EXPECT_EQ(CSRTProcessBase::GetNumProcesses(), 3);
    EXPECT_TRUE(CSRTProcessBase::IsDynamicProcess(0));
    EXPECT_FALSE(CSRTProcessBase::IsDynamicProcess(1));
    EXPECT_TRUE(CSRTProcessBase::IsPostponedProcess(1));
    EXPECT_TRUE(CSRTProcessBase::IsGuardedProcess(2));
    // An id past the end of the table is just reported as not guarded.
    EXPECT_FALSE(CSRTProcessBase::IsGuardedProcess(99));
    EXPECT_EQ(CSRTProcessBase::GetNumDynProcesses(), 1);
    EXPECT_EQ(guard->GetSignal(), signal);
    // A fresh process has no temporary id, which shows as (-1, -1). Its timeout stays at
    // CSTimeHigh, outside the ring, until a wait arms it.
    EXPECT_EQ(guard->GetTmpId(), CSEId(-1, -1));
    EXPECT_EQ(dynamic->GetTimeout(), CSTimeHigh);
    EXPECT_FALSE(dynamic->IsInQueue());
}

TEST_F(CSRTProcessTest, SensitivityIsKeptOnceInBothLists)
{
    auto *s = new Signal("s", CSRTData_Int, 0);
    auto *t = new Signal("t", CSRTData_Int, 0);
    Process *p = Idle("p");
    // The same signal given by pointer and then by id is kept only once. The same holds in the
    // process's list and in the signal's readers.
    p->AddSensitivity(s);
    p->AddSensitivity(s->GetId());
    p->AddSensitivity(t);
    EXPECT_EQ(p->GetSensitivityList().GetSize(), 2);
    EXPECT_EQ(s->GetNumFanout(), 1);
    EXPECT_EQ(s->GetFanout(0), p->GetId());

    // The raw removal edits only the process's list. It does not touch the signal's readers.
    p->RemoveSensitivityRaw(s);
    EXPECT_EQ(p->GetSensitivityList().GetSize(), 1);
    EXPECT_EQ(s->GetNumFanout(), 1) << "the raw removal leaves the readers";

    // A new wait label empties what is left of the list, here t. It also takes p out of t's
    // readers, as the next two checks show.
    p->SetWaitLabel("next wait");
    EXPECT_STREQ(p->GetWaitLabel(), "next wait");
    EXPECT_EQ(p->GetSensitivityList().GetSize(), 0);
    EXPECT_EQ(t->GetNumFanout(), 0);
}

TEST_F(CSRTProcessTest, ReaderListsKeepEachIdOnceInJoiningOrder)
{
    // A positive step joins that process id to the signal's readers, a negative one takes
    // it out again.
    struct Case {
        const char *name;
        std::vector<int> steps;
        std::vector<int> readers;
    };
    // Trace for the rejoin case: 1,2,3 gives [1,2,3]; -2 gives [1,3]; 2 gives [1,3,2]. The later
    // 3, 1 and 2 are already present and change nothing.
    const Case cases[] = {
        {"ascending joins", {1, 2, 3}, {1, 2, 3}},
        {"repeated joins", {3, 4, 3, 4, 4}, {3, 4}},
        {"a lower id after a higher one", {5, 3, 5, 3, 7, 5, 7}, {5, 3, 7}},
        {"a rejoin after leaving", {1, 2, 3, -2, 2, 3, 1, 2}, {1, 3, 2}},
        {"a list emptied and refilled", {5, 3, -5, -3, 2, 4, 2}, {2, 4}},
    };
    for (const Case &c : cases) {
        auto *s = new Signal(c.name, CSRTData_Int, 0);
        for (int step : c.steps) {
            if (step > 0)
                s->AddProcessRaw(step);
            else
                s->RemoveProcessRaw(-step);
        }
        std::vector<int> readers;
        for (int i = 0; i < s->GetNumFanout(); ++i)
            readers.push_back(s->GetFanout(i));
        EXPECT_EQ(readers, c.readers) << c.name;
    }
}

TEST_F(CSRTProcessTest, TimeoutRingOrdersByTimeAndLastArmedFirst)
{
    std::vector<Process *> processes;
    for (const char *name : {"a", "b", "c", "d", "e"})
        processes.push_back(Idle(name));
    // Ids 0 to 4 wait 30, 10, 20, 10 and 30 ns. The ring sorts by time, and among equal times the
    // process armed later comes first. So d (3) goes before b (1) at 10 ns, then c (2) at 20 ns,
    // then e (4) before a (0) at 30 ns.
    const int64_t delays[] = {ns(30), ns(10), ns(20), ns(10), ns(30)};
    for (size_t i = 0; i < processes.size(); ++i)
        processes[i]->SetTimeout(delays[i], nullptr, nullptr);
    EXPECT_EQ(CSRTDynProcess::AllDynProcesses, processes[3]);
    int64_t earliest = CSTimeHigh;
    // The call only lowers a value passed in by reference, so it starts at CSTimeHigh. It comes
    // back as the head's time.
    CSRTDynProcess::GetEarliestTimeout(earliest);
    EXPECT_EQ(earliest, ns(10));
    EXPECT_TRUE(CSRTDynProcess::HaveEventsForThisTime(ns(10)));
    EXPECT_EQ(RingIds(), (std::vector<int>{3, 1, 2, 4, 0}));
    // Nothing is left because RingIds emptied the ring.
    EXPECT_FALSE(CSRTDynProcess::HaveEvents());
}

TEST_F(CSRTProcessTest, DueTimeoutsAreScheduledInRingOrder)
{
    kerneltest::Design design(false);
    Process *a = Idle("a");
    Process *b = Idle("b");
    Process *c = Idle("c");
    kerneltest::PrepareRun();
    // The schedule is cleared after PrepareRun so that only what ScheduleTimeouts adds gets
    // counted.
    CSRTKernel::SchProcs.Clear();
    CSRTKernel::SchNormalProcs.SetSize(0);
    CSRTKernel::CurrentTime = ns(5);
    // A timeout is the current time plus the delay, as the next check shows. So a and b fall due
    // at 5 ns and c at 6 ns.
    a->SetTimeout(0, nullptr, nullptr); // wakes in this time step
    b->SetTimeout(0, nullptr, nullptr);
    c->SetTimeout(ns(1), nullptr, nullptr);
    EXPECT_EQ(a->GetTimeout(), ns(5));
    // Only the processes due at the current time are scheduled, and in ring order. b was armed
    // after a, so b comes first; c is not yet due.
    CSRTDynProcess::ScheduleTimeouts();
    ASSERT_EQ(CSRTKernel::SchNormalProcs.GetSize(), 2);
    EXPECT_EQ(CSRTKernel::SchNormalProcs[0], b->GetId());
    EXPECT_EQ(CSRTKernel::SchNormalProcs[1], a->GetId());
    CSRTDynProcess::ScheduleTimeouts(); // already scheduled: not again
    EXPECT_EQ(CSRTKernel::SchNormalProcs.GetSize(), 2);
    EXPECT_TRUE(a->IsInQueue()) << "it stays in the ring until it runs";
}

TEST_F(CSRTProcessTest, WaitForTimeHighOrANegativeDelay)
{
    Process *p = Idle("p");
    CSRTKernel::CurrentTime = ns(3);
    // A CSTimeHigh delay means waiting forever, so the process does not join the ring.
    p->SetTimeout(CSTimeHigh, nullptr, nullptr);
    EXPECT_EQ(p->GetTimeout(), CSTimeHigh);
    EXPECT_FALSE(p->IsInQueue());
    try {
        // A negative delay throws NegativeDelay and prints CSSIM0009. The process stays out of the
        // ring.
        p->SetTimeout(-1, nullptr, nullptr);
        FAIL() << "a negative delay must not be accepted";
    } catch (const CSSimException &e) {
        EXPECT_EQ(e.GetKind(), CSSimException::NegativeDelay);
    }
    EXPECT_EQ(Output(), "Error: CSSIM0009: Timeout expression produced a negative time value "
                        "in WAIT statement\n");
    EXPECT_FALSE(p->IsInQueue());
}

// A wire process that the kernel may replace by a direct connection of its signals.
class Wire : public CSRTDynProcess {
public:
    Wire() : CSRTDynProcess(nullptr, static_cast<CSStatement *>(nullptr)) {}
    // Returning 1 makes CollapseWires treat this process as one it may replace.
    int CollapseWire() override { return 1; }
};

TEST_F(CSRTProcessTest, CollapsedWiresLeaveTheScheduleAndTheReaders)
{
    auto *s = new Signal("s", CSRTData_Int, 0);
    Process *keeper = Idle("keeper");
    keeper->AddSensitivity(s);
    auto *wire = new Wire;
    wire->AddSensitivity(s);
    kerneltest::PrepareRun();
    ASSERT_EQ(CSRTKernel::SchNormalProcs.GetSize(), 2);
    // CollapseWires returns the number of wires it collapsed. It takes the wire out of both
    // schedule structures and out of s's readers, and it empties the wire's sensitivity list.
    EXPECT_EQ(CSRTProcessBase::CollapseWires(), 1);
    EXPECT_EQ(CSRTKernel::SchNormalProcs.GetSize(), 1);
    EXPECT_FALSE(CSRTKernel::SchProcs.Get(wire->GetId()));
    EXPECT_EQ(s->GetNumFanout(), 1);
    EXPECT_EQ(s->GetFanout(0), keeper->GetId());
    EXPECT_EQ(wire->GetSensitivityList().GetSize(), 0);
}

TEST_F(CSRTProcessTest, ProcessesRunThroughTheInterpreterEntry)
{
    Process *p = Idle("p");
    CSRTCodeRunner previous = CSRTProcess::CodeRunner;
    // With no runner set, Run reports the missing interpreter and exits. The harness turns that
    // exit into ExitCalled.
    CSRTProcess::CodeRunner = nullptr;
    EXPECT_THROW(p->Run(), korvantest::ExitCalled);
    EXPECT_TRUE(rttest::Contains(Output(), "no interpreter to run the process"));

    // It is static because a lambda without captures is needed to convert to the CodeRunner
    // function pointer, and such a lambda can only reach static storage.
    static std::vector<const short *> starts;
    starts.clear();
    CSRTProcess::CodeRunner = [](const short *code, CSElabInfo *, CSRTProcessBase *, CSRTStack *,
                                 const short *) -> CSRTStack * {
        starts.push_back(code);
        return nullptr;
    };
    short resume[2];
    p->Run();
    // The resume point set by the wait is used by the next Run only. After that Run it is cleared,
    // so the third Run starts from the beginning again.
    p->SetTimeout(ns(1), &resume[1], nullptr);
    p->Run();
    p->Run();
    // The runner in place before the test is put back so that later tests keep the harness
    // interpreter.
    CSRTProcess::CodeRunner = previous;
    EXPECT_EQ(starts, (std::vector<const short *>{nullptr, &resume[1], nullptr}))
        << "the start, then the resume point once";
    EXPECT_EQ(p->GetResumePoint(), nullptr);
}

TEST_F(CSRTProcessTest, CopyOfAProcessGetsANewIdAndSharesNothingItOwns)
{
    auto *original = new CSRTProcess(nullptr, static_cast<CSStatement *>(nullptr));
    // The copy is a new process that takes the next id. It owns no code of its own, since the
    // original has none.
    CSRTProcessBase *copy = original->DupElab(nullptr);
    EXPECT_EQ(copy->GetId(), original->GetId() + 1);
    EXPECT_EQ(static_cast<CSRTProcess *>(copy)->GetCodeSize(), 0);
    auto *dynamicCopy = Idle("d")->DupElab(nullptr);
    EXPECT_TRUE(CSRTProcessBase::IsDynamicProcess(dynamicCopy->GetId()));
}

// The delta loop reads processes in the order they were made: they lie one after another,
// each on cache lines of its own, and a deleted one's place is not handed out again while
// others live.
TEST_F(CSRTProcessTest, ProcessesLieInCreationOrderEachOnItsOwnCacheLines)
{
    std::vector<CSRTProcessBase *> made{
        new CSRTProcess(nullptr, static_cast<CSStatement *>(nullptr)), Idle("a"),
        new CSRTGuardProcess(nullptr, static_cast<CSStatement *>(nullptr), nullptr),
        new CSRTProcess(nullptr, static_cast<CSStatement *>(nullptr))};
    for (size_t i = 0; i < made.size(); ++i) {
        // Each process starts on a 64-byte boundary. Each one lies above the one made before it,
        // and less than 1024 bytes away.
        const auto address = reinterpret_cast<uintptr_t>(made[i]);
        EXPECT_EQ(address % 64, 0u) << i;
        if (i > 0) {
            const auto before = reinterpret_cast<uintptr_t>(made[i - 1]);
            EXPECT_GT(address, before) << i;
            EXPECT_LT(address - before, 1024u) << i;
        }
    }
    const auto last = reinterpret_cast<uintptr_t>(made.back());
    // The table slot is cleared before the delete, so that the table holds no pointer to freed
    // memory.
    CSRTProcessBase::AllProcesses[made.back()->GetId()] = nullptr;
    delete made.back();
    auto *next = new CSRTProcess(nullptr, static_cast<CSStatement *>(nullptr));
    // The new process lies above the freed one, so that place has not been reused.
    EXPECT_GT(reinterpret_cast<uintptr_t>(next), last);
}

} // namespace
