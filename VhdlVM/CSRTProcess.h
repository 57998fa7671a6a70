// Processes: CSRTProcessBase with the table of all processes and the process sets;
// CSRTProcess, which runs its intermediate code; CSRTDynProcess, a process with WAIT
// statements and its place in the time-ordered timeout ring; CSRTGuardProcess, the
// evaluation of a block's GUARD expression.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "Common/CSBitSet.h"
#include "Common/CSLWArray.h"
#include "Common/CSObject.h"
#include "Platform/CArray.h"
#include "VhdlVM/CSElabInfo.h"

class CSRTProcessBase;
class CSRTSignal;
class CSRTStack;
class CSStatement;

// The interpreter's entry (CSRunCode): (first code word, elaboration info, process, saved
// call stack, statement marker) -> the call stack to keep when the code waits inside a
// procedure.
using CSRTCodeRunner = CSRTStack *(*)(const short *code, CSElabInfo *info, CSRTProcessBase *process,
                                      CSRTStack *stack, const short *statement);

// Everything the kernel schedules. A process's id is its index in AllProcesses; ids are
// never reused and processes stay in the table until the kernel's clean-up. A process
// starts a cache line: each run reads its class, record and code, in one line where they
// fit one. Processes are placed one after another in blocks of their own, in the order
// they are made, which is the order a delta cycle mostly runs them in: a large design's
// runs then read few pages and lines, not one of each among the elaboration's objects.
class alignas(64) CSRTProcessBase : public CSObject {
    DECLARE_DYNAMIC(CSRTProcessBase)

public:
    static void *operator new(size_t size, std::align_val_t alignment);
    static void operator delete(void *object, size_t size, std::align_val_t alignment);

    // Takes the next id and enters the process into AllProcesses.
    CSRTProcessBase(CSElabInfo *info, CSStatement *statement);
    // The copy for a duplicated instance: the same statement, a new id.
    CSRTProcessBase(CSElabInfo *info, const CSRTProcessBase *copied);
    CSRTProcessBase(const CSRTProcessBase &) = delete;
    CSRTProcessBase &operator=(const CSRTProcessBase &) = delete;
    // Frees the sensitivity list.
    ~CSRTProcessBase() override;

    virtual int IsVitalWire() const { return 0; }
    virtual void Run() = 0;
    virtual void ResetWait() {}
    // Non-zero when the process was replaced by a direct connection of its signals.
    virtual int CollapseWire() { return 0; }
    // The copy of the process for a duplicated instance.
    virtual CSRTProcessBase *DupElab(CSElabInfo *info) = 0;

    CSElabInfo *GetElabInfo() const { return m_pElabInfo; }
    CSStatement *GetParseStmt() const { return Statements[static_cast<size_t>(GetId())]; }
    // Where its code starts; null without code. Kept in the process object, so that the
    // kernel fetches it ahead of a run without reading another object.
    const short *GetCodeStart() const { return m_pCodeStart; }
    int GetId() const { return static_cast<int>(m_flags & kIdMask); }
    CSLWArray<CSRTSignal *, 0> &GetSensitivityList() { return m_sensitivity; }
    // Where a run is expected to read first outside the process and its code: the signal
    // of its only driver once FindRunHints found one, else the process itself. The delta
    // loop prefetches it with the code; it is never followed.
    const void *GetRunHint() const { return m_runHint; }
    // Points every process that has exactly one driver at that driver's signal.
    static void FindRunHints();

    // Makes the process a reader of the signal's mapped signal (once).
    void AddSensitivity(CSRTSignal *signal);
    void AddSensitivity(int signalId);
    // Takes the signal out of the sensitivity list only; its readers stay.
    void RemoveSensitivityRaw(CSRTSignal *signal);
    // Makes the process's instance frames current for its code.
    void InstallProcessFrame();
    void SetPostponed() { PostponedProcesses.Set(GetId()); }

    static int GetNumProcesses() { return static_cast<int>(AllProcesses.size()); }
    static CSRTProcessBase *GetProcess(int id) { return AllProcesses[static_cast<size_t>(id)]; }
    static int IsPostponedProcess(int id) { return PostponedProcesses.Get(id); }
    static int IsGuardedProcess(int id) { return GuardProcesses.Get(id); }
    static int IsDynamicProcess(int id) { return DynamicProcesses.Get(id); }
    static int GetNumDynProcesses() { return DynamicProcesses.Count(); }
    // Removes every process that CollapseWire replaces from the schedule and from its
    // signals' readers; returns their number.
    static int CollapseWires();
    // Deletes every process, highest id first, and empties the table and the sets.
    static void DeleteAllProcesses();

    // A wake-up a process spends doing nothing: its code begins, after its statement
    // marker, with a test of its only signal that jumps straight to its end (a flip-flop's
    // `if clk = '1' then ... end if;` on the falling edge). The signal that schedules
    // the process asks IsIdleFor with its new value and leaves the process asleep.
    struct IdleWake {
        uint8_t test = 0; // kNoIdleWake, kIdleWhenEqual, kIdleWhenOther or kIdleWhenInSet
        int32_t value = 0; // the value, or the set of values 0 to 31 as bits
    };
    static constexpr uint8_t kNoIdleWake = 0;
    static constexpr uint8_t kIdleWhenEqual = 1; // idle when the signal's value is `value`
    static constexpr uint8_t kIdleWhenOther = 2; // idle when it is any other value
    static constexpr uint8_t kIdleWhenInSet = 3; // idle for the values whose bit is set
    // Not a common reader: the monitor, a probe or a postponed process, which an event
    // schedules through the kernel (CSRTKernel::ScheduleProcess).
    static constexpr uint8_t kWakeThroughKernel = 4;
    // Makes the table of wakes, one entry per process: kWakeThroughKernel for the readers
    // that are not common ones, the idle wake for the plain processes (those with a
    // sensitivity list) when enable is true. Idle wakes only where nothing watches a
    // statement run: no coverage count, breakpoint or step can stand on the skipped
    // marker (batch runs).
    static void FindIdleWakes(bool enable);
    // The table of wakes as it stands, held apart from the vector for a loop over many
    // readers: the loop's byte stores (the scheduled set) do not make it read the vector
    // again for each one.
    struct WakeTable {
        const IdleWake *wakes;
        size_t count;
        // The wake of a process of the table; a process outside it goes the kernel's way.
        IdleWake Of(int id) const
        {
            return static_cast<size_t>(id) < count ? wakes[static_cast<size_t>(id)]
                                                   : IdleWake{kWakeThroughKernel, 0};
        }
    };
    static WakeTable Wakes() { return {IdleWakes.data(), IdleWakes.size()}; }
    static IdleWake WakeOf(int id) { return Wakes().Of(id); }
    static bool IsIdleFor(IdleWake wake, int32_t value)
    {
        switch (wake.test) {
        case kIdleWhenEqual:
            return value == wake.value;
        case kIdleWhenOther:
            return value != wake.value;
        case kIdleWhenInSet:
            return static_cast<uint32_t>(value) < 32 &&
                   ((static_cast<uint32_t>(wake.value) >> value) & 1) != 0;
        default:
            return false;
        }
    }
    static std::vector<IdleWake> IdleWakes; // by process id; empty before the first cycle ended

    // One flat table: the delta loop finds each process it runs with one load.
    static std::vector<CSRTProcessBase *> AllProcesses;
    // The source statement of every process, by id, for messages: held apart from the
    // process objects, whose lines the delta loop reads.
    static std::vector<CSStatement *> Statements;
    static CSBitSet PostponedProcesses;
    static CSBitSet GuardProcesses;
    static CSBitSet DynamicProcesses;

protected:
    // The copy's sensitivity for a duplicated instance: the copied process's signals,
    // each replaced by its duplicate where it has one, with this process as reader.
    void DupData(const CSRTProcessBase *copied);

    static constexpr uint32_t kIdMask = 0x7FFFFFFF;
    static constexpr uint32_t kOwnsCode = 0x80000000;

    uint32_t m_flags; // bits 0-30 the id; bit 31: the process owns its code
    const short *m_pCodeStart = nullptr;

private:
    CSElabInfo *m_pElabInfo;                  // the instance whose frame the code uses
    CSLWArray<CSRTSignal *, 0> m_sensitivity; // mapped signals whose events wake it
    const void *m_runHint = this;             // GetRunHint
};

// A process with a sensitivity list: runs its code from the start each time.
class CSRTProcess : public CSRTProcessBase {
    DECLARE_DYNAMIC(CSRTProcess)

public:
    using CodeArray = CSCodeWords;

    // Owns the code it takes from the elaboration info (none without one).
    CSRTProcess(CSElabInfo *info, CSStatement *statement);
    // Shares the copied process's code.
    CSRTProcess(CSElabInfo *info, const CSRTProcess *copied);
    ~CSRTProcess() override;

    void Run() override;
    // The copy reads the duplicates of the model's sensitivity list.
    CSRTProcessBase *DupElab(CSElabInfo *info) override;
    // Bytes of the code it owns; 0 for shared code.
    int GetCodeSize() const;

    // The interpreter entry every process runs its code through: CSRunCode, or a test
    // harness that runs processes written in C++.
    static CSRTCodeRunner CodeRunner;

protected:
    CSRTStack *RunCode(const short *start, CSRTStack *stack, const short *statement);

private:
    CodeArray *m_pCode = nullptr;
};

// A process with WAIT statements. While it waits with a timeout it sits in the timeout
// ring, ordered by timeout, whose head AllDynProcesses is the earliest.
class CSRTDynProcess : public CSRTProcess {
    DECLARE_DYNAMIC(CSRTDynProcess)

public:
    CSRTDynProcess(CSElabInfo *info, CSStatement *statement);
    CSRTDynProcess(CSElabInfo *info, const CSRTDynProcess *copied);
    ~CSRTDynProcess() override;

    // Goes on at its resume point (or its saved call stack), else at the start; when its
    // timeout has come, at the place the timeout resumes instead.
    void Run() override;
    // Leaves the ring; no timeout, no resume point.
    void ResetWait() override;
    CSRTProcessBase *DupElab(CSElabInfo *info) override { return new CSRTDynProcess(info, this); }

    int64_t GetTimeout() const { return m_timeout; }
    // Stores the timeout without touching the ring.
    void SetTimeout(int64_t timeout) { m_timeout = timeout; }
    // WAIT FOR: the timeout is now + delay (held at TIME'HIGH, which means none); a
    // negative delay is a run-time error. resumePoint is where the process goes on when
    // the timeout comes; it is also the resume point of an event until a Suspend names
    // another one. The timeout's place is kept until ResetWait, so that a WAIT that
    // suspends again after an event (a false UNTIL condition) keeps its deadline and
    // where it leads.
    void SetTimeout(int64_t delay, const short *resumePoint, const short *resumeStatement);
    // At a WAIT statement other than the last one: the process stops reading the signals
    // of its sensitivity list, which becomes empty (its buffer kept).
    void SetWaitLabel(const char *label);
    const char *GetWaitLabel() const { return m_pWaitLabel; }
    // Where an event wakes the process: it goes on there unless its timeout has come.
    void Suspend(const short *resumePoint, const short *resumeStatement)
    {
        m_pResumePoint = resumePoint;
        m_pResumeStatement = resumeStatement;
    }
    const short *GetResumePoint() const { return m_pResumePoint; }
    int IsInQueue() const { return m_pPrev != nullptr; }

    // Schedules every process of the ring whose timeout has come (the kernel calls it
    // when the head's timeout is the current time).
    static void ScheduleTimeouts();
    static int HaveEvents() { return AllDynProcesses != nullptr; }
    static int HaveEventsForThisTime(const int64_t &time)
    {
        return AllDynProcesses && AllDynProcesses->m_timeout == time;
    }
    // Lowers time to the earliest timeout when that is smaller.
    static void GetEarliestTimeout(int64_t &time)
    {
        if (AllDynProcesses && AllDynProcesses->m_timeout < time)
            time = AllDynProcesses->m_timeout;
    }

    static CSRTDynProcess *AllDynProcesses; // head of the timeout ring; null when empty

protected:
    // Into the ring: before the first process whose timeout is at or above its own, so
    // that of equal timeouts the one inserted last comes first.
    void Insert();
    void Remove();

private:
    void Initialize();

    int64_t m_timeout;                         // CSTimeHigh: none
    const short *m_pResumePoint = nullptr;     // null: the start of the code
    const short *m_pResumeStatement = nullptr; // statement marker handed back with it
    const short *m_pTimeoutPoint = nullptr;    // where the timeout resumes; null: none armed
    const short *m_pTimeoutStatement = nullptr;
    CSRTStack *m_pSavedStack = nullptr; // the call stack of a WAIT inside a procedure
    const char *m_pWaitLabel = nullptr; // the WAIT statement of the sensitivity list
    CSRTDynProcess *m_pNext = nullptr;  // timeout ring
    CSRTDynProcess *m_pPrev = nullptr;
};

// The GUARD expression of a block: its value goes into the guard signal whenever one of
// the signals it reads changes (the kernel's guard update).
class CSRTGuardProcess : public CSRTProcess {
    DECLARE_DYNAMIC(CSRTGuardProcess)

public:
    CSRTGuardProcess(CSElabInfo *info, CSStatement *statement, CSRTSignal *guardSignal);
    CSRTGuardProcess(CSElabInfo *info, const CSRTGuardProcess *copied, CSRTSignal *guardSignal);

    CSRTProcessBase *DupElab(CSElabInfo *info) override;

    // Where the guard code leaves its value (instance, frame slot).
    void SetTmpId(const CSEId &location) { m_valueLocation = location; }
    CSEId GetTmpId() const { return m_valueLocation; }
    CSRTSignal *GetSignal() const { return m_pGuardSignal; }
    // The guard value: the code runs first when its value is a temporary.
    int Eval();
    // The signals the guard reads stop waking the process: from now on they schedule the
    // guard update instead.
    void Finalize();

private:
    CSEId m_valueLocation{-1, -1};
    CSRTSignal *m_pGuardSignal; // not owned
};
