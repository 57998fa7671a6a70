// The run-time support of the process instructions: the pending delay of a waveform and
// its checks, drivers and sensitivity set up in a process's prolog, implicit signals,
// WAIT checks, REPORT and ASSERT, and the signal assignments that schedule transactions
// on the running process's drivers.
#pragma once

#include <cstdint>

#include "Platform/BaseTypes.h"
#include "VhdlVM/CSRTCompositeIter.h"
#include "VhdlVM/CSRTDriver.h"
#include "VhdlVM/CSRTSignal.h"

class CSRTArray;
class CSRTComposite;
class CSRTDriver;
class CSRTProcessBase;
class CSRTSignal;
class CSRTSignalLW;
class CSRTStack;

// The pending delay of the waveform element being assigned, shared by every process of
// the simulation thread: a waveform's instructions run without interruption, so
// processes never interleave inside it. Times are counts of resolution units.
struct CSDelayInfo {
    int64_t delay = 0;
    int64_t rejectLimit = 0; // of the next transaction; cleared after each assignment
    int32_t rejectGiven = 0; // REJECT or TRANSPORT stated: the first delay keeps the limit
};
extern CSDelayInfo CSPendingDelay;

// ---------------------------------------------------------------------------------------
// Signals in frame slots. A slot names a signal by its id plus one, so that 0 is no
// signal and the word fits the 32-bit slot; a word that names no signal is an internal
// error. Inline: every signal assignment asks.
CSRTSignalLW *CSRTSignalLWInSlotRare(const DWORD *slot);
// The same for a slot that may hold a light-weight signal: the monitor slot in front of a
// variable, which holds the wrapper signal of a probed variable. Forced inline where the
// interpreter's scalar assignments ask (every one does); elsewhere the compiler decides.
[[gnu::always_inline]] inline CSRTSignalLW *CSRTSignalLWInSlotInline(const DWORD *slot)
{
    const DWORD index = *slot - 1; // no signal (0) becomes the largest word
    if (index < CSRTSignalLW::AllSignals.size()) [[likely]]
        return CSRTSignalLW::AllSignals[index];
    return CSRTSignalLWInSlotRare(slot);
}
inline CSRTSignalLW *CSRTSignalLWInSlot(const DWORD *slot)
{
    return CSRTSignalLWInSlotInline(slot);
}
inline CSRTSignal *CSRTSignalInSlot(const DWORD *slot)
{
    return static_cast<CSRTSignal *>(CSRTSignalLWInSlot(slot));
}
void CSRTSetSignalInSlot(DWORD *slot, const CSRTSignal *signal);
void CSRTSetSignalInSlot(DWORD *slot, const CSRTSignalLW *signal);

// ---------------------------------------------------------------------------------------
// Waveform delays (LRM 93 8.4). Each report is an Error and throws the negative-delay
// CSSimException.
[[noreturn]] void CSRTNegativeRejectError();
[[noreturn]] void CSRTNegativeDelayError();
[[noreturn]] void CSRTRejectLimitError();
[[noreturn]] void CSRTDelayOrderError();
// REJECT limit: checked, then the first delay keeps it.
void CSRTSetRejectLimit(int64_t limit);
// The first waveform element's delay, checked against 0 and the REJECT limit; without a
// stated limit, inertial delay rejects pulses shorter than the delay.
void CSRTSetFirstDelay(int64_t delay);
// A later element's delay: strictly after the one before.
void CSRTSetNextDelay(int64_t delay);

// ---------------------------------------------------------------------------------------
// Prolog and epilog code of processes.

// The process's driver for a scalar signal of 1- or 4-byte values (Driver4) or of 8-byte
// values (Driver8), holding the signal's current value; nothing when the process has one
// already. Another value kind is the internal error "Bad driver4 type" resp. "Bad driver8
// type".
void CSRTCreateDriver4(CSRTSignal *signal, CSRTProcessBase *process);
void CSRTCreateDriver8(CSRTSignal *signal, CSRTProcessBase *process);

// The drivers of every scalar element signal of a composite signal, each of its value
// width.
class CSRTCreateCompositeDrivers : public CSRTCompositeIterator {
public:
    explicit CSRTCreateCompositeDrivers(CSRTProcessBase *process) : m_process(process) {}
    int ActOnSignal(CSRTSignal *signal) override;

private:
    CSRTProcessBase *m_process;
};

// A sensitivity on a composite signal value: the element signals of a proper slice of a
// one-dimensional array, else the value's own signal.
void CSRTAddSignalSensitivity(CSRTComposite *value, CSRTProcessBase *process);

// The implicit signal ('STABLE, 'QUIET, 'TRANSACTION, 'DELAYED of kind) of the prefix
// signal, or, when prefix is null, of the composite signal whose value is given.
void CSRTAttachImplicitSignal(int kind, CSRTSignal *implicit, CSRTSignal *prefix,
                              CSRTComposite *prefixValue, int64_t time);

// Whether a WAIT may suspend here: in a process with WAIT statements, through procedure
// calls only. LRM 93 8.1
int CSRTWaitAllowed(CSRTProcessBase *process, CSRTStack *stack);
// CSSIM0012 with the reason the WAIT is illegal, and the illegal-wait CSSimException.
[[noreturn]] void CSRTIllegalWaitError(CSRTProcessBase *process);

// ---------------------------------------------------------------------------------------
// REPORT and ASSERT. LRM 93 8.2, 8.3

// Writes "<prefix>: <SEVERITY> at <time>: <text>" and the call stack to standard output;
// from CSRTKernel::BreakOn on, the run pauses (connected to a front end) or ends with
// the assertion CSSimException.
void CSRTReport(const char *text, int severity, const char *prefix);
void CSRTAssertMessage(const char *text, int severity);
// The statement's message string (null: "Assertion violation"), "REPORT" for the REPORT
// opcodes and "ASSERT" for the others.
void CSRTReportStatement(int opcode, const CSRTArray *message, int severity);

// ---------------------------------------------------------------------------------------
// Signal assignments of the running process (LRM 93 8.4.1). Each reads the pending
// delay and reject limit and clears the limit, except a scalar drive of an element of an
// accelerated composite, which stores the value at once and leaves the record alone.

// The process's driver of the signal; the internal error "Could not find driver for
// signal <name>" when it has none.
CSRTDriver *CSRTFindProcessDriver(CSRTSignal *signal, CSRTProcessBase *process);
[[noreturn]] void CSRTDriverNotFound(CSRTSignal *signal, CSRTProcessBase *process);

// Every case of CSRTDriveInteger but the common one.
void CSRTDriveIntegerGeneral(CSRTSignal *signal, int32_t value, CSRTProcessBase *process);
// The common assignment, without delay, of a signal with one driver that no accelerated
// composite driver stands for, reaches the driver at once, inline where the interpreter
// assigns. Drivers do not read the pending limit: it is cleared first, so that the
// driver's call ends the assignment.
[[gnu::always_inline]] inline void CSRTDriveInteger(CSRTSignal *signal, int32_t value,
                                                    CSRTProcessBase *process)
{
    CSRTDriver *only = signal->GetOnlyDriver();
    if (only && CSPendingDelay.delay == 0 && !signal->IsAnAccelSignalWithParent()) [[likely]] {
        CSPendingDelay.rejectLimit = 0;
        CSRTAddZeroDelay(only, value);
        return;
    }
    CSRTDriveIntegerGeneral(signal, value, process);
}
void CSRTDriveReal(CSRTSignal *signal, double value, CSRTProcessBase *process);
void CSRTDrivePhysical(CSRTSignal *signal, int64_t value, CSRTProcessBase *process);
void CSRTDriveNull(CSRTSignal *signal, CSRTProcessBase *process);
// target <= value for a composite signal value: CSSIM0005 for lengths that differ, before
// anything is scheduled.
void CSRTAssignCompositeSignal(CSRTComposite *target, const CSRTComposite *value,
                               CSRTProcessBase *process);
// Null transactions on every scalar sub-signal.
void CSRTNullCompositeSignal(CSRTComposite *target, CSRTProcessBase *process);
// One scalar value (at value, of the element kind) on every element of an array signal.
void CSRTDriveArrayElements(CSRTArray *target, const DWORD *value, CSRTProcessBase *process);
