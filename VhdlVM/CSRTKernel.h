// CSRTKernel: the simulation kernel (time, the scheduled processes, the delta cycle with
// its signal-update pass, the delta limit and the postponed rule, time advance, stop and
// break), with the front end's feedback interface CSGuiFeedBack.
#pragma once

#include <atomic>
#include <cstdint>
#include <istream>
#include <ostream>
#include <thread>
#include <vector>

#include "Common/CSBitSet.h"
#include "Common/CSLWArray.h"
#include "Common/CSMutex.h"
#include "Platform/CMap.h"
#include "Platform/CString.h"
#include "VhdlVM/CSFBitSetSortedList.h"
#include "VhdlVM/CSRTArrayHash.h"

class CSElabInfo;
class CSError;
class CSCancelForceProcess;
class CSRTByteArray;
class CSRTDbgLineInfo;
class CSRTDriver;
class CSRTGuardProcess;
class CSRTMonitor;

// The front end's callbacks when it serves the IDE; the interpreter and the report code
// call them, the kernel only holds the object.
class CSGuiFeedBack {
public:
    virtual ~CSGuiFeedBack() = default;
    // True once a design is loaded.
    virtual int IsActive() = 0;
    // The region handle of a scope; 0 for one without region.
    virtual unsigned GetRegionHandle(CSElabInfo *scope) = 0;
    // The simulation paused (message or null).
    virtual void ReportStop(const char *message) = 0;
    // Non-zero when an enabled breakpoint on that line stops now; command receives the
    // breakpoint's command text or null.
    virtual int CheckBreakPoint(CSRTDbgLineInfo *line, const char **command) = 0;
};

// A zero-delay waveform of an implicit signal, applied after the signal update.
struct CSDeferredWaves {
    CSRTDriver *driver;
    int value;
    CSDeferredWaves *next;
};

// Static members only. Times are counts of resolution units; CSTimeHigh is the largest
// time (no time). The simulation thread runs PrepareRun, Run and everything below them;
// other threads read time only through Now, PNow, GetDelta and GetPDelta (under the
// time lock) and steer a run through the break flags.
class CSRTKernel {
public:
    // How a paused run goes on (applied by the interpreter's pause routine).
    enum CSSimRunType {
        SimRun = 0,
        SimStepInto = 1,
        SimStepOver = 2,
        SimStepOut = 3,
        SimAbort = 4
    };

    CSRTKernel() = delete;

    // ---- run control (the front end)
    // Once after elaboration: runs the records' epilog code, sizes the schedule and
    // schedules every process for the initialisation cycle.
    static void PrepareRun();
    // Runs until the stop time, the end of events, a delta-limit or postponed-rule
    // violation, or a run-time exception; the first run starts with the initialisation
    // cycle.
    static void Run();
    // The end of a simulation: empties the queue, deletes the processes, signals and the
    // interned arrays, and resets time and the simulation state, so that another design
    // can be elaborated and run in the same program.
    static void Cleanup();
    // Errors were counted since the last clean-up: building this design failed, and it
    // is not run.
    static bool DesignHasErrors();
    // Before elaboration, so that the first two process ids are free: the monitor
    // (process 0; a wave monitor when connected to the IDE, else a list monitor) and the
    // cancel-force process (process 1). Once made, the monitor is returned again.
    static CSRTMonitor *CreateMonitorProcess();
    static CSCancelForceProcess *GetCancelForceProcess();
    static void PrintStats();
    static void SetSimStopTime(int64_t time) { StopAtTime = time; }
    static int64_t GetSimStopTime() { return StopAtTime; }
    static int64_t Now();
    static int64_t PNow();
    static int GetDelta();
    static int GetPDelta();
    // The time and delta of the last cycle simulated, under the time lock: once time has
    // reached the largest time (the run ended), the cycle before it.
    static void LastRealTime(int64_t &time, int &delta);
    static void BreakSimulator() { UserBreakInitiated = 1; }
    static void SetBreakSimulatorState() { UserBreakInitiated = 2; }
    static int DidSimulatorBreak() { return UserBreakInitiated > 1; }
    static void SimulatorContinue(CSSimRunType how)
    {
        UserStepType = how;
        UserBreakInitiated = 0;
    }
    static int IsSimulationRunning() { return UserBreakInitiated == 0 && SimulationStarted > 1; }
    static int IsSimulationStarted() { return SimulationStarted > 0; }
    static int IsSimulationEnded() { return SimulationStarted < 0; }
    static void SetSimulationEnded() { SimulationStarted = -1; }
    static void SetDisplayTime() { DisplayTime = 1; }
    static void ClearDisplayTime() { DisplayTime = 0; }
    static void SetMaxDeltas(int deltas) { MaxDeltas = deltas; }
    static int GetMaxDeltas() { return MaxDeltas; }
    static void DumpSignalValues() {}
    // Flushes the list file and the wave stream before a run-time error ends the program,
    // so that nothing simulated is lost; the monitors install the function that does it.
    static void FlushOutputs()
    {
        if (OutputFlush)
            OutputFlush();
    }

    // ---- scheduling (processes, signals, drivers)
    static void ScheduleProcess(int id)
    {
        if (id < FirstMonProcess && SchProcs.Get(id))
            return;
        ScheduleProcessInternal(id);
    }
    static void UnScheduleProcess(int id);
    static void ScheduleDrivingValue(int signalId)
    {
        DrvValueUpdates.Insert(MaxSignalId - signalId);
    }
    static void ScheduleEffectiveValue(int signalId) { EffValueUpdates.Insert(signalId); }
    static int IsEffectiveValueScheduled(int signalId) { return EffValueUpdates.IsSet(signalId); }
    static void ScheduleGuardUpdate(CSRTGuardProcess *guard);
    static void ScheduleImplicitWaveform(CSRTDriver *driver, int value, int64_t delay);
    static void UpdateGuards();
    static void UpdateSignals();
    static void Update(int timeAdvanced);
    // 1 when time advanced to a new cycle, 0 when the run must stop.
    static int UpdateTime();
    static void RunMonitoredProcesses();
    static void InitSchMonitorProcs();
    static void ReportRunError(CSFByteSet &scheduled, int deltaLimit, int maxDeltas);
    // A postponed cycle that left a transaction due now (CSSIM0050), with the postponed
    // processes that ran in it.
    static void ReportPostponedTransaction();

    // ---- the constant-array table
    static CSRTArray *AddToHash(CSRTArray *array) { return ArrayHash.AddToHash(array); }
    static void RemoveFromHash(CSRTArray *array) { ArrayHash.RemoveFromHash(array); }

    // ---- time texts
    // The short form of messages and progress: the largest unit that keeps the value
    // readable, three decimals at most ("1.5 ns"); with delta "1.5 ns+3" (the current
    // delta).
    static CString GetFormattedTime(int64_t time, int withDelta);
    static CString GetFormattedTime();
    static void GetFormattedTime(CString &out);
    // The exact form of VHDL images and the list file, in the unit unitIx ("0.001 ns").
    static CString FormatTime(int64_t time, int unitIx);
    static CString FormatTime(int64_t time);

    // ---- time marks on the wave stream
    // The last mark written: time (resolution units), delta and mark character; -1, -1
    // and 0 before the first. Never reset, so that times on the pipe never go back.
    struct CSWaveMark {
        int64_t time = -1;
        int delta = -1;
        char mark = 0;
    };
    // A time mark of the current time ('T': the IDE takes note, 'Z': silent), or of the
    // last real time once the simulation has ended; nothing when that time and delta
    // were marked already (a 'T' after a 'Z' of the same time is written again). Takes
    // the wave stream's lock, then the time lock.
    static void WriteTimeToWave(char mark);
    static CSWaveMark LastWaveMark;

    // What the duplication of an instance made of object (CSDupElabMap), else object.
    static void *FindDuplicate(void *object);
    // Records copy as the duplicate of object (the map is made when there is none).
    static void AddDuplicate(void *object, void *copy);

    // ---- time and state
    static int64_t CurrentTime; // written under TimeLock
    static int CurrentDelta;    // written under TimeLock
    static int64_t PreviousNow; // the cycle before the last time advance
    static int PreviousDelta;
    static int64_t StopAtTime; // the run stops when time would pass it
    static CSMutex TimeLock;   // taken after the wave stream's lock, never before
    // 0 nothing prepared, 1 prepared, 2 running, -1 ended (time reached the largest time).
    static std::atomic<int> SimulationStarted;
    static int FirstRunPending;     // the next Run starts with the initialisation cycle
    static int ErrorsBeforeDesign;  // the error count at the last clean-up
    static int ClearedBeforeDesign; // and how often the counts had been cleared then
    static int DisplayTime;         // the batch progress display is wanted
    static int MaxDeltas;           // delta cycles per time step; 0 or less: no limit
    static int BreakOn;             // severity from which reports stop or pause the run
    // 0 none, 1 pause requested, 2 paused; polled by the interpreter.
    static std::atomic<int> UserBreakInitiated;
    static std::atomic<int> UserStepType; // a CSSimRunType
    static CSGuiFeedBack *GuiInteract;    // null in batch mode; not owned
    static void (*OutputFlush)();         // flushes the list file and the wave stream; or null

    // ---- schedule
    static CSLWArray<int, 1> SchNormalProcs;    // run in the next delta, in this order
    static CSLWArray<int, 1> SchPostponedProcs; // run once the time step settles
    static CSLWArray<int, 1> SchMonitorProcs;   // probes, run after the signal update
    static CSLWArray<int, 1> SchGuards;         // guard processes to evaluate
    static CSFByteSet SchProcs;  // ids below FirstMonProcess in the two process lists
    static CSBitSet SchMonProcs; // by id - FirstMonProcess
    static int HaveMonProcs;
    static CSFBitSet SchGuardSet; // guards in SchGuards
    static int FirstMonProcess;   // processes at PrepareRun; later ones are probes
    static int MaxSignalId;       // signals at PrepareRun - 1
    static int DeltaClearThreshold;
    // A signal id s is keyed MaxSignalId - s for driving values (handled in descending
    // id order) and s for effective values (ascending).
    static CSFBitSetSortedList<int, 5, 256> DrvValueUpdates;
    static CSFBitSetSortedList<int, 5, 128> EffValueUpdates;
    static CSDeferredWaves *ImplicitWaveformQueue;      // most recent first
    static CSRTMonitor *Monitor;                        // process 0; in the process table
    static CSCancelForceProcess *TheCancelForceProcess; // process 1; in the process table

    // ---- held for the other parts of the run-time, reset by Cleanup
    static CSRTArrayHash ArrayHash;
    static CMapPtrToPtr *CSDupElabMap; // original -> duplicate while instances are copied
    static int DupElabDepth;           // instance duplications in progress (nested)
    static CSRTByteArray *NumericBitNullVector;
    static CSRTByteArray *NumericStdNullVector;
    static int NumericBitNoWarning;
    static int NumericStdNoWarning;
    static int StdLogicArithNoWarning;
    static std::istream *CSGlobalIStream; // TEXTIO INPUT
    static std::ostream *CSGlobalOStream; // TEXTIO OUTPUT

protected:
    friend class CSRTSignalLW;
    friend class CSRTDynProcess;

    static void ScheduleProcessInternal(int id);
    static void RunLoop();
    // 0 done, -1 delta limit, -2 a postponed process woke another, -3 a postponed process
    // left a transaction due now.
    static int RunCycle();
    static void RunDeltaCycle();
    // The delta loop looks processes ahead of the one it runs: past a non-empty list's end
    // stand copies of its last id, so that the look-aheads need no bound test.
    static void PadScheduledList();

private:
    static int HaveProcsScheduled();
    static int HaveProcsScheduledForThisTime();
    // A driving or effective value to update, or a transaction due at the current time: the
    // next update is a delta cycle.
    static bool SignalUpdatePending();
    // The statement of each process (or none), at most a few, with perProcess.
    static void ListProcesses(const CSError &perProcess, const std::vector<int> &ids);
    static int EventQueueEmpty();
    static void AdvanceDelta();
    static void RunMonitorIfScheduled();
    static void StartProgressThread();
    static void StopProgressThread();
};
