// The simulation kernel: preparing a run, the initialisation cycle, delta cycles with the
// signal-update pass, the delta limit and the postponed rule, time advance, the run
// errors, statistics, clean-up and the batch progress display.
#include "VhdlVM/CSRTKernel.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <vector>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Common/CSProgressLine.h"
#include "Common/CSStringHash.h"
#include "VhdlStmt/CSStatement.h"
#include "VhdlVM/CSCancelForceProcess.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSRTAccelDriver.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSRTCompConn.h"
#include "VhdlVM/CSRTDebugFile.h"
#include "VhdlVM/CSRTDriver.h"
#include "VhdlVM/CSRTFile.h"
#include "VhdlVM/CSRTMonitor.h"
#include "VhdlVM/CSRTProcess.h"
#include "VhdlVM/CSRTSignal.h"
#include "VhdlVM/CSRTVitalWireProcess.h"
#include "VhdlVM/CSRTWave.h"
#include "VhdlVM/CSRunCode.h"
#include "VhdlVM/CSTTable.h"
#include "VhdlVM/CSWaveStrmFile.h"

int64_t CSRTKernel::CurrentTime = 0;
int CSRTKernel::CurrentDelta = 0;
int64_t CSRTKernel::PreviousNow = 0;
int CSRTKernel::PreviousDelta = 0;
int64_t CSRTKernel::StopAtTime = CSTimeHigh;
CSMutex CSRTKernel::TimeLock;
std::atomic<int> CSRTKernel::SimulationStarted{0};
int CSRTKernel::FirstRunPending = 1;
int CSRTKernel::ErrorsBeforeDesign = 0;
int CSRTKernel::ClearedBeforeDesign = 0;
int CSRTKernel::DisplayTime = 1;
int CSRTKernel::MaxDeltas = 500;
int CSRTKernel::BreakOn = 3;
std::atomic<int> CSRTKernel::UserBreakInitiated{0};
std::atomic<int> CSRTKernel::UserStepType{SimRun};
CSGuiFeedBack *CSRTKernel::GuiInteract = nullptr;
void (*CSRTKernel::OutputFlush)() = nullptr;

CSLWArray<int, 1> CSRTKernel::SchNormalProcs;
CSLWArray<int, 1> CSRTKernel::SchPostponedProcs;
CSLWArray<int, 1> CSRTKernel::SchMonitorProcs;
CSLWArray<int, 1> CSRTKernel::SchGuards;
CSFByteSet CSRTKernel::SchProcs;
CSBitSet CSRTKernel::SchMonProcs;
int CSRTKernel::HaveMonProcs = 0;
CSFBitSet CSRTKernel::SchGuardSet;
int CSRTKernel::FirstMonProcess = 0;
int CSRTKernel::MaxSignalId = -1;
int CSRTKernel::DeltaClearThreshold = 0;
CSFBitSetSortedList<int, 5, 256> CSRTKernel::DrvValueUpdates(0);
CSFBitSetSortedList<int, 5, 128> CSRTKernel::EffValueUpdates(0);
CSDeferredWaves *CSRTKernel::ImplicitWaveformQueue = nullptr;
CSRTMonitor *CSRTKernel::Monitor = nullptr;
CSCancelForceProcess *CSRTKernel::TheCancelForceProcess = nullptr;

CSRTArrayHash CSRTKernel::ArrayHash;
CMapPtrToPtr *CSRTKernel::CSDupElabMap = nullptr;
int CSRTKernel::DupElabDepth = 0;
CSRTByteArray *CSRTKernel::NumericBitNullVector = nullptr;
CSRTByteArray *CSRTKernel::NumericStdNullVector = nullptr;
int CSRTKernel::NumericBitNoWarning = 0;
int CSRTKernel::NumericStdNoWarning = 0;
int CSRTKernel::StdLogicArithNoWarning = 0;
std::istream *CSRTKernel::CSGlobalIStream = &std::cin;
std::ostream *CSRTKernel::CSGlobalOStream = &std::cout;

namespace {

const CSError MsgDeltaLimit(
    CSErr_Error, "CSSIM0045",
    "Maximum number of delta cycles (%d) exceeded. Please checks for loops in your logic. \n"
    "You may also have interlocked processes that are preventing time from advancing or,\n"
    "try using the -iterlimit option to increase the iteration limit\n");
const CSError MsgStillPending(CSErr_Error, "CSSIM0046",
                              "%d process(es) still pending at the end of the last delta cycle");
const CSError MsgProcessPending(CSErr_Error, "CSSIM0047",
                                "This process/statement is still pending");
const CSError MsgPostponedTriggered(
    CSErr_Error, "CSSIM0039",
    "Postponed process(es) caused the triggering of %d process(es). This is not allowed in VHDL");
const CSError MsgTriggeredByPostponed(CSErr_Error, "CSSIM0040", "Triggered by a POSTPONED process");
const CSError MsgTooManyProcesses(CSErr_Error, "CSSIM0041",
                                  "Too many affected processes to list them all");
const CSError MsgPostponedTransaction(CSErr_Error, "CSSIM0050",
                                      "Postponed process(es) caused a delta cycle: a signal "
                                      "transaction is due at the current time. This is not "
                                      "allowed in VHDL");
const CSError MsgPostponedRan(CSErr_Error, "CSSIM0051",
                              "A POSTPONED process that ran at this time");

// The ids of the postponed processes of the last postponed cycle, named when it is refused.
std::vector<int> RanPostponedProcs;

constexpr int kListedProcesses = 11;
constexpr int kCancelForceProcess = 1; // process 1 runs the timed force cancellations

// The driving-value pass: key MaxSignalId - s stands for signal s.
class CSSchUpdateDrvValue : public CSFBitSetIterAction {
public:
    explicit CSSchUpdateDrvValue(int maxSignalId) : m_maxSignalId(maxSignalId) {}
    void Action(int key) override
    {
        CSRTSignal *signal = CSRTSignal::GetSignal(m_maxSignalId - key);
        signal->GetHelper()->UpdateDrivingValue(signal, nullptr);
    }

private:
    int m_maxSignalId;
};

// The effective-value pass: key s stands for signal s, whose effective value comes from
// its conversion or its helper.
class CSSchUpdateEffValue : public CSFBitSetIterAction {
public:
    void Action(int key) override { CSRTSignal::GetSignal(key)->UpdateEffectiveValue(); }
};

// Removes the last occurrence of id, keeping the list's block.
void RemoveLastOccurrence(CSLWArray<int, 1> &list, int id)
{
    for (int i = list.GetSize() - 1; i >= 0; --i) {
        if (list[i] != id)
            continue;
        std::memmove(&list[i], &list[i] + 1, sizeof(int) * (list.GetSize() - 1 - i));
        list.SetSize(list.GetSize() - 1);
        return;
    }
}

// A list with room for capacity ids and none in it.
void MakeEmptyList(CSLWArray<int, 1> &list, int capacity)
{
    list.SetCapacity(capacity);
    list.SetSize(0);
}

// The batch progress line and its thread. The thread ends once the simulation is no
// longer prepared or running; Cleanup and the end of the program wake and join it.
struct ProgressDisplay {
    std::thread thread;
    std::mutex lock;
    std::condition_variable wake;
    std::atomic<bool> batchEnded{false}; // the one run of a batch is over

    ~ProgressDisplay() { Stop(); }
    // Ends the thread after its last write, leaving the simulation's state as it is.
    void EndBatch()
    {
        if (!thread.joinable())
            return;
        {
            std::lock_guard<std::mutex> hold(lock);
            batchEnded = true;
        }
        wake.notify_all();
        thread.join();
        batchEnded = false;
    }
    void Stop()
    {
        if (!thread.joinable())
            return;
        if (CSRTKernel::SimulationStarted > 0)
            CSRTKernel::SimulationStarted = 0;
        {
            std::lock_guard<std::mutex> hold(lock);
        }
        wake.notify_all();
        thread.join();
    }
};

ProgressDisplay &TheProgressDisplay()
{
    static ProgressDisplay display;
    return display;
}

// Sleeps for the time given, or until the display is stopped; false once the simulation
// is no longer prepared or running, or its batch run is over.
bool WaitWhileRunning(ProgressDisplay &display, std::chrono::milliseconds time)
{
    std::unique_lock<std::mutex> wait(display.lock);
    auto over = [&display] { return CSRTKernel::SimulationStarted <= 0 || display.batchEnded; };
    display.wake.wait_for(wait, time, over);
    return !over();
}

// Connected to the IDE: a time mark on the wave stream every 800 ms, every fourth one a
// 'T' mark that the IDE shows.
void WriteProgressMarks(ProgressDisplay &display)
{
    if (!WaitWhileRunning(display, std::chrono::milliseconds(500)))
        return;
    for (unsigned i = 0; CSRTKernel::SimulationStarted > 0; ++i) {
        CSRTKernel::WriteTimeToWave(i % 4 == 0 ? 'T' : 'Z');
        if (!WaitWhileRunning(display, std::chrono::milliseconds(800)))
            return;
    }
}

// In batch: writes "Time: " and the last simulated time and delta on the error stream
// whenever they changed, over the previous line, every 800 ms, and once more when the
// simulation ends, so that the line left on the terminal shows where the run stopped.
void CSRTProgressThread()
{
    ProgressDisplay &display = TheProgressDisplay();
    if (CSIsConnected) {
        WriteProgressMarks(display);
        return;
    }
    int64_t lastTime = -1;
    int lastDelta = -1;
    for (bool running = true; running;) {
        running = CSRTKernel::SimulationStarted > 0 && !display.batchEnded;
        int64_t time;
        int delta;
        CSRTKernel::LastRealTime(time, delta);
        if (time != lastTime || delta != lastDelta) {
            lastTime = time;
            lastDelta = delta;
            CString text = CSRTKernel::GetFormattedTime(time, 0);
            text.AppendFormat("+%d", delta);
            CSProgressLine::Show(std::string("Time: ") + text.c_str());
        }
        if (running)
            WaitWhileRunning(display, std::chrono::milliseconds(800));
    }
}

} // namespace

// ---- time seen from other threads

namespace {

template <class T> T UnderTimeLock(const T &field)
{
    CSMutexLocker hold(CSRTKernel::TimeLock);
    return field;
}

} // namespace

int64_t CSRTKernel::Now()
{
    return UnderTimeLock(CurrentTime);
}

int64_t CSRTKernel::PNow()
{
    return UnderTimeLock(PreviousNow);
}

int CSRTKernel::GetDelta()
{
    return UnderTimeLock(CurrentDelta);
}

int CSRTKernel::GetPDelta()
{
    return UnderTimeLock(PreviousDelta);
}

void CSRTKernel::LastRealTime(int64_t &time, int &delta)
{
    CSMutexLocker hold(TimeLock);
    // The run may not have marked its end yet when time reached the largest time.
    const bool ended = SimulationStarted < 0 || CurrentTime == CSTimeHigh;
    time = ended ? PreviousNow : CurrentTime;
    delta = ended ? PreviousDelta : CurrentDelta;
}

void CSRTKernel::AdvanceDelta()
{
    CSMutexLocker hold(TimeLock);
    ++CurrentDelta;
}

void *CSRTKernel::FindDuplicate(void *object)
{
    void *duplicate = nullptr;
    if (object && CSDupElabMap && CSDupElabMap->Lookup(object, duplicate))
        return duplicate;
    return object;
}

namespace {

// The buckets of the duplication map: every object of a large instance goes through it,
// so it grows fourfold once it holds four entries a bucket.
constexpr UINT kDupElabFirstBuckets = 1021;
constexpr UINT kDupElabMaxBuckets = 0x1FFFFF;
UINT DupElabBuckets = 0;

CMapPtrToPtr *NewDupElabMap(UINT buckets)
{
    auto *map = new CMapPtrToPtr;
    map->InitHashTable(buckets);
    DupElabBuckets = buckets;
    return map;
}

void GrowDupElabMap(CMapPtrToPtr *&map)
{
    // Beyond the prime table an odd count spreads the pointers as well.
    UINT buckets = CSGetGreaterPrimeNum(4 * DupElabBuckets);
    if (buckets == 0)
        buckets = 4 * DupElabBuckets + 1;
    CMapPtrToPtr *grown = NewDupElabMap(buckets);
    POSITION at = map->GetStartPosition();
    while (at) {
        void *key = nullptr;
        void *value = nullptr;
        map->GetNextAssoc(at, key, value);
        grown->SetAt(key, value);
    }
    delete map;
    map = grown;
}

} // namespace

void CSRTKernel::AddDuplicate(void *object, void *copy)
{
    if (!CSDupElabMap)
        CSDupElabMap = NewDupElabMap(kDupElabFirstBuckets);
    else if (static_cast<UINT>(CSDupElabMap->GetCount()) / 4 > DupElabBuckets &&
             DupElabBuckets < kDupElabMaxBuckets)
        GrowDupElabMap(CSDupElabMap);
    CSDupElabMap->SetAt(object, copy);
}

// ---- preparing and running

void CSRTKernel::PrepareRun()
{
    delete CSDupElabMap;
    CSDupElabMap = nullptr;
    // What elaboration left for a complete design: the signals' subtype checks, the
    // constant actuals of ports.
    CSElabInfo::ConsumeEpilogCode();
    SimulationStarted = 1;
    CSRTVitalWireProcess::OptimizeWires();
    {
        CSMutexLocker hold(TimeLock);
        CurrentTime = 0;
    }

    MaxSignalId = CSRTSignal::GetNumSignals() - 1;
    const int processes = CSRTProcessBase::GetNumProcesses();
    FirstMonProcess = processes;
    if (processes == 0)
        return;

    DeltaClearThreshold = processes / 20;
    SchProcs.SetSize(processes);
    SchGuardSet.SetSize(processes);
    DrvValueUpdates.Resize(MaxSignalId);
    EffValueUpdates.Resize(MaxSignalId);
    MakeEmptyList(SchPostponedProcs, processes);
    MakeEmptyList(SchNormalProcs, processes);

    for (int id = 0; id < processes; ++id) {
        if (!CSRTProcessBase::IsGuardedProcess(id))
            continue;
        static_cast<CSRTGuardProcess *>(CSRTProcessBase::GetProcess(id))->Finalize();
        SchGuards.Add(id);
        SchGuardSet.Set(id);
    }
    CSRTSignal::OptimizeSignals();
    if (DesignHasErrors())
        return; // nothing is scheduled after errors

    DrvValueUpdates.Clear();
    EffValueUpdates.Clear();
    CSRTSignal::ClearAllSigActivity();
    SchNormalProcs.SetSize(0);
    SchPostponedProcs.SetSize(0);
    SchProcs.SetTo(processes - 1);

    // In the initialisation cycle the monitor runs first, then every other process in id
    // order, postponed ones included, all in delta 0. LRM 93 12.6.4
    int first = 0;
    if (Monitor) {
        Monitor->Schedule();
        if (processes > kCancelForceProcess)
            SchProcs.Clear(kCancelForceProcess);
        SchNormalProcs.Add(0);
        first = 2;
    }
    for (int id = first; id < processes; ++id) {
        if (CSRTProcessBase::IsGuardedProcess(id))
            SchProcs.Clear(id);
        else
            SchNormalProcs.Add(id);
    }
    if (SchGuards.GetSize() != 0)
        UpdateGuards();
}

void CSRTKernel::Run()
{
    InitSchMonitorProcs();
    SimulationStarted = 2;
    // The batch progress line only where it can be rewritten in place: on a terminal.
    if (CSIsConnected || (DisplayTime && !CSGlobalOptionSilent && CSProgressLine::Possible()))
        StartProgressThread();
    RunLoop();
    int running = 2;
    SimulationStarted.compare_exchange_strong(running, 1);
    // A batch run has one run: its progress line goes before the summary lines follow.
    if (!CSIsConnected) {
        TheProgressDisplay().EndBatch();
        CSProgressLine::Clear();
    }
    CSRTFile::FlushAll();
}

void CSRTKernel::RunLoop()
{
    int result = 0;
    bool goOn = true;
    if (FirstRunPending) {
        FirstRunPending = 0;
        result = RunCycle(); // the initialisation cycle at time 0
        if (result == 0) {
            if (CSGlobalOptionNoWireOpt == 0) {
                const int wires = CSRTProcessBase::CollapseWires();
                if (CSGlobalDebugLevel != 0)
                    std::cout << "\t# of Wires removed = " << wires << std::endl;
            }
            // From now on processes are left asleep on events they would spend doing
            // nothing, where no one watches their statements (the front end's breakpoints
            // and steps; coverage counts stand between the marker and the test anyway) and
            // the net is optimised.
            CSRTProcessBase::FindIdleWakes(!GuiInteract && CSGlobalOptionNoWireOpt == 0);
            CSRTProcessBase::FindRunHints();
            // In a batch run without a list file nothing outside the design reads a
            // signal's value: a collapsed port that no code reads need not take values.
            CSRTSignal::SkipUnreadDependents(CSRTSignal::OnlyDesignReadsValues && !GuiInteract &&
                                             !CSIsConnected && CSGlobalOptionNoWireOpt == 0 &&
                                             !(Monitor && Monitor->GetNumItems() != 0));
            RunMonitorIfScheduled();
            if (HaveMonProcs)
                RunMonitoredProcesses();
            goOn = UpdateTime();
        }
    }
    while (result == 0 && goOn) {
        result = RunCycle();
        // Nothing left to do at the time just reached ends the run there.
        goOn = result == 0 && UpdateTime() && !(EventQueueEmpty() && !HaveProcsScheduled());
    }
    if (result == -3)
        ReportPostponedTransaction();
    else if (result != 0)
        ReportRunError(SchProcs, result == -1, MaxDeltas);
    DrvValueUpdates.Reset();
    EffValueUpdates.Reset();
}

int CSRTKernel::RunCycle()
{
    // A forced signal released by the cancel-force process wakes its readers in this
    // time step: their deltas follow the release.
    for (;;) {
        while (SchNormalProcs.GetSize() != 0) {
            RunDeltaCycle();
            AdvanceDelta();
            Update(0);
            // After exactly MaxDeltas delta cycles a design that still has processes to
            // run is in a loop; one that settled in the last of them is not.
            if (CurrentDelta == MaxDeltas && SchNormalProcs.GetSize() != 0)
                return -1;
        }

        const int postponed = SchPostponedProcs.GetSize();
        if (postponed == 0)
            return 0;
        // The cancel-force process runs after every other postponed process of the time
        // step, followed by one signal update and no delta.
        const bool cancelForces = SchPostponedProcs[0] == kCancelForceProcess;
        const int firstOther = cancelForces ? 1 : 0;
        // Until it runs, the cancel-force process waits in the timeout ring for this very
        // time, which the postponed rule below must not take for a process woken now.
        if (cancelForces)
            CSRTProcessBase::GetProcess(kCancelForceProcess)->ResetWait();
        if (postponed > firstOther) {
            RanPostponedProcs.clear();
            for (int i = firstOther; i < postponed; ++i) {
                SchNormalProcs.Add(SchPostponedProcs[i]);
                RanPostponedProcs.push_back(SchPostponedProcs[i]);
            }
            SchPostponedProcs.SetSize(0);
            RunDeltaCycle();
            AdvanceDelta();
            // A postponed process must not cause a delta cycle (LRM 93 9.2): neither wake
            // another process in its time step nor leave a transaction due now, which
            // makes the update below a delta cycle even when it wakes nobody.
            const bool transactionDue = SignalUpdatePending();
            Update(0);
            if (HaveProcsScheduledForThisTime())
                return -2;
            if (transactionDue)
                return -3;
        } else {
            SchPostponedProcs.SetSize(0);
        }
        if (!cancelForces)
            return 0;
        CSRTProcessBase::GetProcess(kCancelForceProcess)->Run();
        SchProcs.Clear(kCancelForceProcess);
        UpdateSignals();
        if (SchNormalProcs.GetSize() == 0 && SchPostponedProcs.GetSize() == 0)
            return 0;
    }
}

namespace {

// How many processes ahead of the one running the delta loop asks for the next process
// objects and, nearer, for their code and the signal of their only driver (the run hint),
// which the run's assignment reads first. A large design's processes no longer fit the
// cache: their loads then overlap instead of each run waiting for its own.
constexpr int kProcessPrefetchDistance = 8;
constexpr int kCodePrefetchDistance = 4;

} // namespace

void CSRTKernel::RunDeltaCycle()
{
    const int count = SchNormalProcs.GetSize();
    // Few processes clear their bits one by one; many clear the whole set after.
    const bool clearEach = SchPostponedProcs.GetSize() != 0 || count < DeltaClearThreshold;
    if (count != 0)
        PadScheduledList();
    // Each process is looked up one run ahead: where the virtual call's target was
    // mispredicted, the right one follows from a process already at hand, not from a chain
    // of loads through the list and the table.
    int id = count != 0 ? SchNormalProcs[0] : 0;
    CSRTProcessBase *process = count != 0 ? CSRTProcessBase::GetProcess(id) : nullptr;
    for (int i = 0; i < count; ++i) {
        // Read again after each run: the list is not assumed to stay in place. The
        // prefetches stay in the loop's body: a function holding only them would be taken
        // for one without effect and dropped.
        const int *ids = SchNormalProcs.GetData();
        __builtin_prefetch(CSRTProcessBase::GetProcess(ids[i + kProcessPrefetchDistance]));
        const CSRTProcessBase *soon = CSRTProcessBase::GetProcess(ids[i + kCodePrefetchDistance]);
        __builtin_prefetch(soon->GetCodeStart());
        __builtin_prefetch(soon->GetRunHint());
        const int nextId = ids[i + 1];
        CSRTProcessBase *next = CSRTProcessBase::GetProcess(nextId);
        process->Run();
        if (clearEach)
            SchProcs.Clear(id);
        id = nextId;
        process = next;
    }
    if (!clearEach)
        SchProcs.Clear();
    SchNormalProcs.SetSize(0);
}

void CSRTKernel::PadScheduledList()
{
    const int count = SchNormalProcs.GetSize();
    if (SchNormalProcs.GetCapacity() - count < kProcessPrefetchDistance)
        SchNormalProcs.SetCapacity(count + kProcessPrefetchDistance);
    int *padding = SchNormalProcs.GetData() + count;
    std::fill(padding, padding + kProcessPrefetchDistance, padding[-1]);
}

// ---- scheduling

void CSRTKernel::ScheduleProcessInternal(int id)
{
    if (id == 0 && Monitor) {
        Monitor->Schedule();
        return;
    }
    if (id >= FirstMonProcess) {
        if (SchMonitorProcs.GetSize() == 0)
            InitSchMonitorProcs();
        const int bit = id - FirstMonProcess;
        if (SchMonProcs.Get(bit))
            return;
        SchMonitorProcs.Add(id);
        SchMonProcs.Set(bit);
        HaveMonProcs = 1;
        return;
    }
    if (CSRTProcessBase::IsPostponedProcess(id))
        SchPostponedProcs.Add(id);
    else
        SchNormalProcs.Add(id);
    SchProcs.Set(id);
}

void CSRTKernel::UnScheduleProcess(int id)
{
    if (id >= FirstMonProcess || !SchProcs.Get(id))
        return;
    RemoveLastOccurrence(
        CSRTProcessBase::IsPostponedProcess(id) ? SchPostponedProcs : SchNormalProcs, id);
    SchProcs.Clear(id);
}

void CSRTKernel::InitSchMonitorProcs()
{
    const int probes = CSRTProcessBase::GetNumProcesses() - FirstMonProcess;
    if (SchMonitorProcs.GetSize() == probes)
        return;
    MakeEmptyList(SchMonitorProcs, probes);
}

void CSRTKernel::ScheduleGuardUpdate(CSRTGuardProcess *guard)
{
    const int id = guard->GetId();
    if (SchGuardSet.Get(id))
        return;
    SchGuards.Add(id);
    SchGuardSet.Set(id);
}

void CSRTKernel::ScheduleImplicitWaveform(CSRTDriver *driver, int value, int64_t delay)
{
    if (delay != 0) {
        driver->ForceWave(value, delay);
        return;
    }
    ImplicitWaveformQueue = new CSDeferredWaves{driver, value, ImplicitWaveformQueue};
}

// ---- the signal update of a cycle

void CSRTKernel::Update(int timeAdvanced)
{
    if (CSRTDynProcess::HaveEventsForThisTime(CurrentTime))
        CSRTDynProcess::ScheduleTimeouts();
    CSRTSignal::ClearAllSigActivity();
    // A type conversion is evaluated at most once per update.
    CSRTCompConn::AllCompConnsIns.Clear();
    CSRTCompConn::AllCompConnsOuts.Clear();
    if (timeAdvanced || SignalUpdatePending()) {
        CSRTWaveBase::Update();
        UpdateSignals();
        return;
    }
    RunMonitorIfScheduled();
    if (HaveMonProcs)
        RunMonitoredProcesses();
}

bool CSRTKernel::SignalUpdatePending()
{
    return DrvValueUpdates.GetListCount() != 0 || EffValueUpdates.GetListCount() != 0 ||
           CSRTWaveBase::HaveEventsForThisTime();
}

void CSRTKernel::UpdateSignals()
{
    for (;;) {
        if (DrvValueUpdates.GetListCount() != 0 || EffValueUpdates.GetListCount() != 0) {
            CSSchUpdateDrvValue drivingValues(MaxSignalId);
            DrvValueUpdates.Iterate(&drivingValues);
            CSSchUpdateEffValue effectiveValues;
            EffValueUpdates.Iterate(&effectiveValues);
        }
        // Only guard updates repeat the passes: a driving value scheduled during the
        // effective-value pass waits for the next update.
        if (SchGuards.GetSize() == 0)
            break;
        UpdateGuards();
    }

    while (CSDeferredWaves *wave = ImplicitWaveformQueue) {
        ImplicitWaveformQueue = wave->next;
        wave->driver->ForceWave(wave->value, 0);
        delete wave;
    }

    RunMonitorIfScheduled();
    if (HaveMonProcs)
        RunMonitoredProcesses();
}

void CSRTKernel::UpdateGuards()
{
    // The count is read every round: guards scheduled meanwhile are evaluated too.
    for (int i = 0; i < SchGuards.GetSize(); ++i) {
        auto *guard = static_cast<CSRTGuardProcess *>(CSRTProcessBase::GetProcess(SchGuards[i]));
        SchGuardSet.Clear(guard->GetId());
        const int value = guard->Eval();
        // The guard expression is the driving value of the GUARD signal; its effective
        // value follows, with an event when it changes. LRM 93 9.1
        CSRTSignal *signal = guard->GetSignal();
        if (void *driving = signal->GetDValueRef())
            *static_cast<unsigned char *>(driving) = static_cast<unsigned char>(value);
        signal->SetCharValue(value);
        if (signal->HasImplicits())
            CSRTSignal::NotifyImplicitsBoth(signal);
    }
    SchGuards.SetSize(0);
}

void CSRTKernel::RunMonitorIfScheduled()
{
    if (Monitor && Monitor->IsScheduled())
        Monitor->Run();
}

void CSRTKernel::RunMonitoredProcesses()
{
    WriteTimeToWave('Z');
    // Values of the probes follow their time mark on the wave stream.
    CSWaveStrmLocker hold(CSWaveStrm);
    for (int i = 0; i < SchMonitorProcs.GetSize(); ++i) {
        const int id = SchMonitorProcs[i];
        CSRTProcessBase::GetProcess(id)->Run();
        SchMonProcs.Clear(id - FirstMonProcess);
    }
    SchMonitorProcs.SetSize(0);
    HaveMonProcs = 0;
}

int CSRTKernel::UpdateTime()
{
    if (CurrentTime >= StopAtTime)
        return 0;
    {
        CSMutexLocker hold(TimeLock);
        PreviousDelta = CurrentDelta;
        PreviousNow = CurrentTime;
        int64_t next = CSRTWaveBase::NextEventAt();
        CSRTDynProcess::GetEarliestTimeout(next);
        CurrentTime = next;
        CurrentDelta = 0;
        if (next > StopAtTime && StopAtTime != CSTimeHigh) {
            CurrentTime = StopAtTime;
            return 0;
        }
    }
    Update(1);
    if (CurrentTime == CSTimeHigh) {
        SimulationStarted = -1;
        return 0;
    }
    return 1;
}

int CSRTKernel::HaveProcsScheduled()
{
    return SchNormalProcs.GetSize() != 0 || SchPostponedProcs.GetSize() != 0 ||
           CSRTDynProcess::HaveEvents();
}

int CSRTKernel::HaveProcsScheduledForThisTime()
{
    return SchNormalProcs.GetSize() != 0 || SchPostponedProcs.GetSize() != 0 ||
           CSRTDynProcess::HaveEventsForThisTime(CurrentTime);
}

int CSRTKernel::EventQueueEmpty()
{
    return WaveList.IsEmpty();
}

// ---- reports

void CSRTKernel::ReportRunError(CSFByteSet &scheduled, int deltaLimit, int maxDeltas)
{
    if (deltaLimit)
        MsgDeltaLimit.PrintSource(nullptr, maxDeltas);
    // Processes waiting for this very time count as pending.
    if (CSRTDynProcess::HaveEventsForThisTime(CurrentTime))
        CSRTDynProcess::ScheduleTimeouts();
    (deltaLimit ? MsgStillPending : MsgPostponedTriggered).PrintSource(nullptr, scheduled.Count());

    std::vector<int> ids;
    for (int id = scheduled.First(); id >= 0; id = scheduled.Next(id))
        ids.push_back(id);
    ListProcesses(deltaLimit ? MsgProcessPending : MsgTriggeredByPostponed, ids);
}

void CSRTKernel::ReportPostponedTransaction()
{
    MsgPostponedTransaction.PrintSource(nullptr);
    ListProcesses(MsgPostponedRan, RanPostponedProcs);
}

void CSRTKernel::ListProcesses(const CSError &perProcess, const std::vector<int> &ids)
{
    int listed = 0;
    for (int id : ids) {
        if (listed++ == kListedProcesses) {
            MsgTooManyProcesses.PrintSource(nullptr);
            break;
        }
        // At the process's statement; a process the analyser did not make has none.
        if (const CSStatement *statement = CSRTProcessBase::GetProcess(id)->GetParseStmt())
            perProcess.PrintExpr(statement);
        else
            perProcess.PrintSource(nullptr);
    }
}

void CSRTKernel::PrintStats()
{
    std::cout << "\t# of Signals       = " << CSRTSignal::GetNumSignals() << std::endl;
    std::cout << "\t# of Components    = " << CSRTComponent::GetNumComponents() << std::endl;
    std::cout << "\t# of Processes     = " << CSRTProcessBase::GetNumProcesses() - 2 << std::endl;
    if (std::getenv("qzvbm28514")) {
        std::cout << "\t# of DynProcesses  = " << CSRTProcessBase::GetNumDynProcesses()
                  << std::endl;
        std::cout << "\t# of Drivers       = " << CSRTDriver::AllDriversCount << std::endl;
    }
    if (const int connections = CSRTCompConn::GetNumCompConns())
        std::cout << "\t# of Connections   = " << connections << "\t(type-conv. port connections)"
                  << std::endl;
}

// ---- the monitor and the cancel-force process

namespace {

// What a run-time error that ends the program must not lose: the rows of the list file
// and the records of the wave stream.
void FlushMonitorOutputs()
{
    if (auto *list = dynamic_cast<CSRTListMonitor *>(CSRTKernel::Monitor))
        list->Flush(1);
    CSWaveStrmLocker hold(CSWaveStrm);
    CSWaveStrm.flush();
}

} // namespace

CSRTMonitor *CSRTKernel::CreateMonitorProcess()
{
    if (Monitor)
        return Monitor;
    if (CSIsConnected)
        Monitor = new CSRTWaveMonitor(nullptr);
    else
        Monitor = new CSRTListMonitor;
    if (Monitor->GetId() != 0)
        CSINTERR("bad monitor creation");
    TheCancelForceProcess = new CSCancelForceProcess;
    OutputFlush = &FlushMonitorOutputs;
    return Monitor;
}

CSCancelForceProcess *CSRTKernel::GetCancelForceProcess()
{
    CreateMonitorProcess();
    return TheCancelForceProcess;
}

// ---- the end of a simulation

void CSRTKernel::Cleanup()
{
    delete CSDupElabMap;
    CSDupElabMap = nullptr;
    DupElabDepth = 0;
    CSRTWaveBase::DeleteAllWaves();
    CSRTFile::CloseAll();
    for (CSRTByteArray **vector : {&NumericBitNullVector, &NumericStdNullVector}) {
        if (*vector)
            (*vector)->Deref();
        *vector = nullptr;
    }
    NumericBitNoWarning = NumericStdNoWarning = StdLogicArithNoWarning = 0;
    FirstRunPending = 1;

    // The progress display ends with the simulation; then a second design starts from
    // nothing: no processes (the monitor among them), no signals, time 0.
    SimulationStarted = 0;
    StopProgressThread();
    CSRTProcessBase::DeleteAllProcesses();
    Monitor = nullptr;
    TheCancelForceProcess = nullptr;
    CSRTDebugFile::DeleteAll(); // its markers lay in the code of the processes
    ArrayHash.RemoveAll();
    CSRTSignal::DestroyAllSignals();
    CSRTCompConn::ResetCompConns();
    CSRTComponent::m_nCompCount = 0;

    while (CSDeferredWaves *wave = ImplicitWaveformQueue) {
        ImplicitWaveformQueue = wave->next;
        delete wave;
    }
    for (CSLWArray<int, 1> *list :
         {&SchNormalProcs, &SchPostponedProcs, &SchMonitorProcs, &SchGuards})
        list->Free();
    SchProcs = CSFByteSet();
    SchGuardSet = CSFBitSet();
    SchMonProcs = CSBitSet();
    HaveMonProcs = 0;
    DrvValueUpdates.Resize(0);
    EffValueUpdates.Resize(0);
    FirstMonProcess = 0;
    MaxSignalId = -1;
    DeltaClearThreshold = 0;
    {
        CSMutexLocker hold(TimeLock);
        CurrentTime = PreviousNow = 0;
        CurrentDelta = PreviousDelta = 0;
    }
    StopAtTime = CSTimeHigh;
    UserBreakInitiated = 0;
    CSForgetFailedRun();
    // The errors counted so far were the last design's (a run-time error among them): the
    // next design is judged by its own.
    ErrorsBeforeDesign = CSError::ErrorCount;
    ClearedBeforeDesign = CSError::ClearedTimes;
}

bool CSRTKernel::DesignHasErrors()
{
    // A count cleared since the clean-up holds only this design's errors.
    if (CSError::ClearedTimes != ClearedBeforeDesign)
        return CSError::ErrorCount != 0;
    return CSError::ErrorCount > ErrorsBeforeDesign;
}

void CSRTKernel::StartProgressThread()
{
    ProgressDisplay &display = TheProgressDisplay();
    if (!display.thread.joinable())
        display.thread = std::thread(CSRTProgressThread);
}

void CSRTKernel::StopProgressThread()
{
    TheProgressDisplay().Stop();
}
