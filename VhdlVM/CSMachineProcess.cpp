// The run-time support of the process instructions: waveform delays, drivers,
// sensitivity, implicit signals, WAIT checks, REPORT and ASSERT, and signal assignments.
#include "VhdlVM/CSMachineProcess.h"

#include <cstddef>
#include <cstring>
#include <iostream>
#include <string>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Common/CSProgressLine.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSMachineFuncs.h"
#include "VhdlVM/CSRTAccelDriver.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSRTCompositeIter.h"
#include "VhdlVM/CSRTDriver.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTProcess.h"
#include "VhdlVM/CSRTRecord.h"
#include "VhdlVM/CSRTSignal.h"
#include "VhdlVM/CSRTStack.h"
#include "VhdlVM/CSSimException.h"

CSDelayInfo CSPendingDelay;

namespace {

const CSError MsgNegativeReject(CSErr_Error, "CSSIM0007",
                                "REJECT expression produced a negative time delay");
const CSError MsgNegativeDelay(CSErr_Error, "CSSIM0008",
                               "Delay expression produced a negative time delay");
const CSError MsgRejectLimit(CSErr_Error, "CSSIM0010",
                             "REJECT limit cannot be larger than the delay");
const CSError MsgDelayOrder(CSErr_Error, "CSSIM0011",
                            "Delay expressions are not in ascending order in waveform");
const CSError MsgIllegalWait(CSErr_Error, "CSSIM0012", "Illegal use of wait stmt. Reason: %s");

// A process's number: its id without the top bit.
int ProcessNumber(const CSRTProcessBase *process)
{
    return process ? process->GetId() : -1;
}

} // namespace

// ---- signals in slots

void CSRTSetSignalInSlot(DWORD *slot, const CSRTSignal *signal)
{
    CSRTSetSignalInSlot(slot, static_cast<const CSRTSignalLW *>(signal));
}

CSRTSignalLW *CSRTSignalLWInSlotRare(const DWORD *slot)
{
    if (*slot != 0)
        CSRTInconsistentCode("Bad signal in frame slot");
    return nullptr;
}

void CSRTSetSignalInSlot(DWORD *slot, const CSRTSignalLW *signal)
{
    *slot = signal ? static_cast<DWORD>(signal->GetId()) + 1 : 0;
}

// ---- waveform delays

void CSRTNegativeRejectError()
{
    CSRTRunTimeError(MsgNegativeReject, CSSimException::NegativeDelay);
}

void CSRTNegativeDelayError()
{
    CSRTRunTimeError(MsgNegativeDelay, CSSimException::NegativeDelay);
}

void CSRTRejectLimitError()
{
    CSRTRunTimeError(MsgRejectLimit, CSSimException::NegativeDelay);
}

void CSRTDelayOrderError()
{
    CSRTRunTimeError(MsgDelayOrder, CSSimException::NegativeDelay);
}

void CSRTSetRejectLimit(int64_t limit)
{
    if (limit < 0)
        CSRTNegativeRejectError();
    CSPendingDelay.rejectLimit = limit;
    CSPendingDelay.rejectGiven = 1;
}

void CSRTSetFirstDelay(int64_t delay)
{
    if (delay < 0)
        CSRTNegativeDelayError();
    if (!CSPendingDelay.rejectGiven)
        CSPendingDelay.rejectLimit = delay;
    else if (CSPendingDelay.rejectLimit > delay)
        CSRTRejectLimitError();
    CSPendingDelay.delay = delay;
}

void CSRTSetNextDelay(int64_t delay)
{
    if (delay <= CSPendingDelay.delay)
        CSRTDelayOrderError(); // LRM 93 8.4: strictly ascending
    CSPendingDelay.delay = delay;
}

// ---- drivers and sensitivity

namespace {

// Steps 1 and 2 of driver creation for one scalar signal; false for a value kind that
// the driver form does not take.
bool CreateDriver(CSRTSignal *signal, CSRTProcessBase *process, bool wide)
{
    if (signal->GetDriver(ProcessNumber(process)))
        return true;
    CSRTDriver *driver = nullptr;
    switch (signal->GetType()) {
    case CSRTData_Byte:
        if (!wide)
            driver = new CSRTDriver4(signal, process, signal->GetCharValue());
        break;
    case CSRTData_Int:
        if (!wide)
            driver = new CSRTDriver4(signal, process, signal->GetIntValue());
        break;
    case CSRTData_Physical:
    case CSRTData_Float:
        if (wide)
            driver = new CSRTDriver8(signal, process, signal->GetPhysicalValue());
        break;
    default:
        break;
    }
    if (!driver)
        return false;
    signal->AddDriver(driver);
    return true;
}

} // namespace

void CSRTCreateDriver4(CSRTSignal *signal, CSRTProcessBase *process)
{
    if (!CreateDriver(signal, process, false))
        CSRTInconsistentCode("Bad driver4 type");
}

void CSRTCreateDriver8(CSRTSignal *signal, CSRTProcessBase *process)
{
    if (!CreateDriver(signal, process, true))
        CSRTInconsistentCode("Bad driver8 type");
}

int CSRTCreateCompositeDrivers::ActOnSignal(CSRTSignal *signal)
{
    const CSRTDataType type = signal->GetType();
    const bool wide = type == CSRTData_Physical || type == CSRTData_Float;
    if (type > CSRTData_Float || !CreateDriver(signal, m_process, wide))
        CSRTInconsistentCode("Illegal type");
    return 1;
}

void CSRTAddSignalSensitivity(CSRTComposite *value, CSRTProcessBase *process)
{
    if (!value)
        CSRTMissingComposite();
    if (value->IsArray()) {
        auto *array = static_cast<CSRTArray *>(value);
        if (array->IsAliasToAnotherArray()) {
            for (int i = 0; i < array->GetSize(); ++i)
                process->AddSensitivity(array->GetSignalAtNative(i));
            return;
        }
    }
    process->AddSensitivity(static_cast<CSRTSignal *>(value->GetSigOwner()));
}

void CSRTAttachImplicitSignal(int kind, CSRTSignal *implicit, CSRTSignal *prefix,
                              CSRTComposite *prefixValue, int64_t time)
{
    if (prefix) {
        prefix->AttachImplicitSignal(kind, implicit, time);
        return;
    }
    if (!prefixValue)
        CSRTMissingComposite();
    // The scalar signals of the prefix itself: a slice's 'STABLE follows only its own
    // elements, not the rest of the signal it is part of. LRM 93 14.1
    CSRTGetElementsSignal elements(prefixValue);
    if (elements.m_signals.GetSize() == 0)
        CSRTInconsistentCode("signal not found, NULL sized composite?");
    for (int i = 0; i < elements.m_signals.GetSize(); ++i)
        elements.m_signals[i]->AttachImplicitSignal(kind, implicit, time);
}

// ---- WAIT

int CSRTWaitAllowed(CSRTProcessBase *process, CSRTStack *stack)
{
    if (!process || !stack || stack->IsEmpty())
        return 0;
    if (!CSRTProcessBase::IsDynamicProcess(process->GetId()))
        return 0;
    const CSRTStackItem *bottom = stack->GetBottom();
    if (bottom->GetElabInfo() && bottom->GetElabInfo()->IsSubprogram())
        return 0;
    for (const CSRTStackItem *item = stack->GetTop(); item && item != bottom;
         item = item->GetPrev()) {
        const CSElabInfo *info = item->GetElabInfo();
        if (!info || !info->IsSubprogram() || !info->GetSubprogram()->IsProcedureName())
            return 0;
    }
    return 1;
}

void CSRTIllegalWaitError(CSRTProcessBase *process)
{
    const char *reason = !process ? "No parent process"
                         : CSRTProcessBase::IsDynamicProcess(process->GetId())
                             ? "Call stack must not involve FUNCTION calls"
                             : "Parent process must not have a sensitivity list";
    CSRTRunTimeError(MsgIllegalWait, CSSimException::IllegalWait, reason);
}

// ---- REPORT and ASSERT

void CSRTReport(const char *text, int severity, const char *prefix)
{
    static const char *const kSeverities[] = {"NOTE", "WARNING", "ERROR", "FAILURE"};
    const char *word = severity >= 1 && severity <= 3 ? kSeverities[severity] : kSeverities[0];
    CSProgressLine::Clear();
    std::cout << prefix << ": " << word << " at " << CSRTKernel::GetFormattedTime().c_str() << ": "
              << text << '\n';
    CSRTPrintCallStack(std::cout, 20);
    if (severity < CSRTKernel::BreakOn) {
        std::cout.flush();
        return;
    }
    static const char *const kCause = " simulation due to an assertion or report statement";
    if (CSIsConnected && CSRTKernel::GuiInteract) {
        if (CSRTKernel::GuiInteract->IsActive()) {
            std::cout << "Note: Pausing" << kCause << std::endl;
            // The report asks for the pause itself, and the front end's stack report ends
            // with its message.
            CSRTKernel::UserBreakInitiated.store(1, std::memory_order_release);
            CSRTPauseReport(text);
            CSRTWaitForUser();
            return;
        }
        std::cout << "Note: Aborting" << kCause << " during elaboration" << std::endl;
        throw CSSimException(CSSimException::AssertFailure);
    }
    std::cout << "Note: Aborting" << kCause << std::endl;
    throw CSSimException(CSSimException::AssertFailure);
}

void CSRTAssertMessage(const char *text, int severity)
{
    CSRTReport(text, severity, "ASSERT");
}

void CSRTReportStatement(int opcode, const CSRTArray *message, int severity)
{
    std::string text = "Assertion violation";
    if (message)
        text.assign(static_cast<const char *>(message->GetData()),
                    static_cast<size_t>(message->GetSize()));
    const int base = opcode & ~1;
    CSRTReport(text.c_str(), severity, base == 892 ? "REPORT" : "ASSERT");
}

// ---- signal assignments

CSRTDriver *CSRTFindProcessDriver(CSRTSignal *signal, CSRTProcessBase *process)
{
    CSRTDriver *driver = signal->GetDriverFast(ProcessNumber(process));
    if (!driver)
        CSRTDriverNotFound(signal, process);
    return driver;
}

void CSRTDriverNotFound(CSRTSignal *signal, CSRTProcessBase *)
{
    CString name;
    signal->GetSignalName(name);
    CSRTInconsistentCode((std::string("Could not find driver for signal ") + name.c_str()).c_str());
}

namespace {

// The composite driver of an accelerated signal (the signal itself or its first ancestor
// with one), or null. Only a zero-delay assignment takes the accelerated path: a delayed
// one goes through the elements' drivers as transactions, so its delay is kept.
CSRTAccelDriverComp *AccelDriverFrom(CSRTSignal *signal)
{
    if (CSPendingDelay.delay != 0 || !signal)
        return nullptr;
    CSRTSignal *root = signal->GetAccelParent();
    return root ? dynamic_cast<CSRTAccelDriverComp *>(root->GetOnlyDriver()) : nullptr;
}

// An element of an accelerated composite signal driven at once: the value goes into its
// driving value and the composite driver queues it. False when it is no such element.
template <class V> bool DriveAccelElement(CSRTSignal *signal, V value)
{
    if (CSPendingDelay.delay != 0)
        return false;
    CSRTAccelDriverComp *driver = CSRTAccelDriverComp::OfElement(signal);
    if (!driver)
        return false;
    driver->DriveElement(signal, &value);
    return true;
}

// One scalar transaction through the process's driver, with the pending delay and
// reject limit; a 32-bit value without delay takes the zero-delay form.
void AddIntWave(CSRTSignal *signal, int32_t value, CSRTProcessBase *process)
{
    CSRTDriver *driver = CSRTFindProcessDriver(signal, process);
    if (CSPendingDelay.delay == 0)
        driver->AddWaveZeroDelay(value);
    else
        driver->AddWave(value, CSPendingDelay.delay, CSPendingDelay.rejectLimit);
}

template <class V> void AddWideWave(CSRTSignal *signal, V value, CSRTProcessBase *process)
{
    CSRTFindProcessDriver(signal, process)
        ->AddWave(value, CSPendingDelay.delay, CSPendingDelay.rejectLimit);
}

// A scalar value of the signal's kind read from where it is stored (a frame slot, a
// record field or an array element; a byte is the first byte of a little-endian slot),
// and its transaction.
void DriveFromWord(CSRTSignal *signal, const void *value, CSRTProcessBase *process)
{
    switch (signal->GetType()) {
    case CSRTData_Byte:
        AddIntWave(signal, *static_cast<const unsigned char *>(value), process);
        break;
    case CSRTData_Int:
        AddIntWave(signal, CSFrameSlot::GetInt(static_cast<const DWORD *>(value)), process);
        break;
    case CSRTData_Physical:
        AddWideWave(signal, CSFrameSlot::GetBigInt(static_cast<const DWORD *>(value)), process);
        break;
    case CSRTData_Float:
        AddWideWave(signal, CSFrameSlot::GetReal(static_cast<const DWORD *>(value)), process);
        break;
    default:
        CSRTInconsistentCode("bad signal type");
    }
}

void AssignComposite(CSRTComposite *target, const CSRTComposite *value, CSRTProcessBase *process);

// Element width in the value storage of an array of the kind.
size_t ElementBytes(CSRTDataType kind)
{
    switch (kind) {
    case CSRTData_Int:
        return 4;
    case CSRTData_Physical:
    case CSRTData_Float:
        return 8;
    default:
        return 1;
    }
}

// An accelerated array signal (or a slice of one) takes the value into its driving value.
void SetAccelCompositeValue(CSRTArray *target, const CSRTArray *value, CSRTSignal *owner,
                            CSRTAccelDriverComp *driver)
{
    // The lengths are compared first: a value as long as the whole signal never
    // overwrites it through a shorter slice.
    if (!value->SizeMatch(target))
        CSRTRange::SizeMismatchError(value->GetRange(), target->GetRange(), value->GetDimensions());
    auto *whole = static_cast<CSRTArray *>(owner->GetCompositeDValue());
    const size_t width = ElementBytes(value->GetElementType());
    const size_t bytes = width * static_cast<size_t>(value->GetSize());
    if (value->GetSize() == whole->GetSize()) {
        driver->ScheduleCompValue(owner);
        if (bytes)
            std::memcpy(whole->GetData(), value->GetData(), bytes);
        return;
    }
    // The slice's place in the signal: its element signals are a run of the signal's own
    // table (the driving value has no signal table of its own).
    const ptrdiff_t offset = target->GetSignals() - owner->GetArrayValue()->GetSignals();
    driver->ScheduleCompValueChildren(target->GetSignals(),
                                      static_cast<unsigned>(target->GetSize()));
    std::memcpy(static_cast<char *>(whole->GetData()) + width * static_cast<size_t>(offset),
                value->GetData(), bytes);
}

void AssignArray(CSRTArray *target, const CSRTArray *value, CSRTProcessBase *process)
{
    auto *owner = static_cast<CSRTSignal *>(target->GetSigOwner());
    // The accelerated driver takes scalar elements in one copy; composite elements go
    // one by one, each to its own driver.
    if (owner && owner->IsSigHasAccelDrv() && !target->HasComposites()) {
        if (CSRTAccelDriverComp *driver = AccelDriverFrom(owner)) {
            SetAccelCompositeValue(target, value, owner, driver);
            return;
        }
    }
    if (!value->SizeMatch(target))
        CSRTRange::SizeMismatchError(value->GetRange(), target->GetRange(), value->GetDimensions());
    const int count = target->GetSize();
    CSRTSignal **signals = target->GetSignals();
    switch (target->GetElementType()) {
    case CSRTData_Byte: {
        auto *bytes = static_cast<unsigned char *>(value->GetData());
        if (CSPendingDelay.delay == 0)
            CSRTDriver::AddWaveZeroDelayByteVector(signals, bytes, count, ProcessNumber(process),
                                                   owner && owner->DoesSigNeedActivityInfo());
        else
            CSRTDriver::AddWaveByteVector(signals, bytes, count, ProcessNumber(process),
                                          CSPendingDelay.delay, CSPendingDelay.rejectLimit);
        break;
    }
    case CSRTData_Int:
    case CSRTData_Physical:
    case CSRTData_Float:
        for (int i = 0; i < count; ++i)
            DriveFromWord(signals[i], value->GetElementAt(i), process);
        break;
    case CSRTData_Array:
    case CSRTData_Record: {
        auto *targets = static_cast<CSRTCompositeArray *>(target);
        auto *values = static_cast<const CSRTCompositeArray *>(value);
        for (int i = 0; i < count; ++i)
            AssignComposite(targets->GetComposite(i), values->GetComposite(i), process);
        break;
    }
    default:
        CSRTInconsistentCode("bad signal type");
    }
}

void AssignRecord(CSRTRecord *target, const CSRTRecord *value, CSRTProcessBase *process)
{
    auto *owner = static_cast<CSRTSignal *>(target->GetSigOwner());
    CSRTAccelDriverComp *driver =
        owner && owner->IsSigHasAccelDrv() ? AccelDriverFrom(owner) : nullptr;
    if (driver) {
        driver->ScheduleCompValue(owner);
        if (!target->HasComposites()) {
            owner->GetCompositeDValue()->CopyValues(value);
            return;
        }
    }
    // Field by field. Under an accelerated record the scalar fields go into its driving
    // value, which its queued update takes; a composite field has an accelerated driver of
    // its own, which the recursion queues (the record's update does not visit it).
    for (int i = 0; i < target->GetNumFields(); ++i) {
        CSRTSignal *signal = target->GetSignal(i);
        if (signal->IsComposite())
            AssignComposite(target->GetCompositeField(i), value->GetCompositeField(i), process);
        else if (driver)
            driver->DriveElement(signal, value->GetField(i));
        else
            DriveFromWord(signal, value->GetField(i), process);
    }
}

void AssignComposite(CSRTComposite *target, const CSRTComposite *value, CSRTProcessBase *process)
{
    if (!target || !value)
        CSRTMissingComposite();
    if (target->IsArray() != value->IsArray())
        CSRTInconsistentCode("bad signal type");
    if (target->IsArray())
        AssignArray(static_cast<CSRTArray *>(target), static_cast<const CSRTArray *>(value),
                    process);
    else
        AssignRecord(static_cast<CSRTRecord *>(target), static_cast<const CSRTRecord *>(value),
                     process);
}

// Null transactions on every scalar sub-signal, composites recursing.
class NullTransactions : public CSRTCompositeIterator {
public:
    explicit NullTransactions(CSRTProcessBase *process) : m_process(process) {}
    int ActOnSignal(CSRTSignal *signal) override
    {
        if (signal->GetType() > CSRTData_Float)
            CSRTInconsistentCode("bad signal type");
        CSRTFindProcessDriver(signal, m_process)
            ->AddNull(CSPendingDelay.delay, CSPendingDelay.rejectLimit);
        return 1;
    }

private:
    CSRTProcessBase *m_process;
};

// Clears the reject limit when the assignment is done, also when it fails part-way.
struct RejectLimitClear {
    ~RejectLimitClear() { CSPendingDelay.rejectLimit = 0; }
};

} // namespace

void CSRTDriveIntegerGeneral(CSRTSignal *signal, int32_t value, CSRTProcessBase *process)
{
    if (DriveAccelElement(signal, value))
        return;
    AddIntWave(signal, value, process);
    CSPendingDelay.rejectLimit = 0;
}

void CSRTDriveReal(CSRTSignal *signal, double value, CSRTProcessBase *process)
{
    if (DriveAccelElement(signal, value))
        return;
    AddWideWave(signal, value, process);
    CSPendingDelay.rejectLimit = 0;
}

void CSRTDrivePhysical(CSRTSignal *signal, int64_t value, CSRTProcessBase *process)
{
    if (DriveAccelElement(signal, value))
        return;
    AddWideWave(signal, value, process);
    CSPendingDelay.rejectLimit = 0;
}

void CSRTDriveNull(CSRTSignal *signal, CSRTProcessBase *process)
{
    CSRTFindProcessDriver(signal, process)
        ->AddNull(CSPendingDelay.delay, CSPendingDelay.rejectLimit);
    CSPendingDelay.rejectLimit = 0;
}

void CSRTAssignCompositeSignal(CSRTComposite *target, const CSRTComposite *value,
                               CSRTProcessBase *process)
{
    RejectLimitClear clear;
    AssignComposite(target, value, process);
}

void CSRTNullCompositeSignal(CSRTComposite *target, CSRTProcessBase *process)
{
    RejectLimitClear clear;
    if (!target)
        CSRTMissingComposite();
    NullTransactions visitor(process);
    target->IterateBasicElementsSignal(&visitor);
}

void CSRTDriveArrayElements(CSRTArray *target, const DWORD *value, CSRTProcessBase *process)
{
    RejectLimitClear clear;
    if (!target)
        CSRTMissingComposite();
    const CSRTDataType kind = target->GetElementType();
    if (kind > CSRTData_Float)
        CSRTInconsistentCode("bad signal type");
    const int count = target->GetSize();
    CSRTSignal **signals = target->GetSignals();
    auto *owner = static_cast<CSRTSignal *>(target->GetSigOwner());
    CSRTAccelDriverComp *driver =
        owner && owner->IsAnAccelSignal() ? AccelDriverFrom(owner) : nullptr;
    if (driver && owner->IsSigHasAccelDrv() && !target->IsAliasToAnotherArray()) {
        // The whole accelerated signal: queued once, every element written.
        driver->ScheduleCompValue(owner);
        auto *whole = static_cast<CSRTArray *>(owner->GetCompositeDValue());
        for (int i = 0; i < whole->GetSize(); ++i)
            std::memcpy(whole->GetElementAt(i), value, ElementBytes(kind));
        return;
    }
    for (int i = 0; i < count; ++i) {
        CSRTSignal *signal = signals[i];
        if (driver) {
            std::memcpy(signal->GetDValueRef(), value, ElementBytes(kind));
            driver->ScheduleCompValue(signal);
        } else {
            DriveFromWord(signal, value, process);
        }
    }
}
