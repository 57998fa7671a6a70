// The interpreter's cases of the process, signal-assignment, conditional, access, FILE
// and TEXTIO instructions. Part of CSMachine.h, which includes it after the control
// instructions; the routines they call are in CSMachineProcess.h and CSMachineFiles.h.
#pragma once

#include "VhdlTypes/CSType.h"
#include "VhdlVM/CSMachineFiles.h"
#include "VhdlVM/CSMachineProcess.h"
#include "VhdlVM/CSRTAccess.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSRTRecord.h"
#include "VhdlVM/CSRTSignal.h"

namespace csmachine {

// clang-format off
#define CS_EXEC(Name) \
    template <int W, int kLength> \
    inline const short *Name(const short *ip, DWORD *frame, Units units)
#define CS_CONTROL(Name) \
    template <int W, int kLength> \
    inline const short *Name(const short *ip, Machine &m)
#define CS_OPERANDS const Operands<W> op{ip, frame, units}
#define CS_MACHINE_OPERANDS const Operands<W> op{ip, m.frame, m.units}
// clang-format on

// The scalar signal of a signal operand: in the slot below the value. The assignments
// find it inline; the other instructions through SignalOf, as the compiler places it.
template <int W>
[[gnu::always_inline]] inline CSRTSignal *AssignedSignalOf(const Operands<W> &op, int i)
{
    return static_cast<CSRTSignal *>(CSRTSignalLWInSlotInline(op.S(i) - 1));
}
template <int W> CSRTSignal *SignalOf(const Operands<W> &op, int i)
{
    return AssignedSignalOf(op, i);
}
template <int W> CSRTComposite *CompositeOf(const Operands<W> &op, int i)
{
    return CSFrameSlot::GetObject<CSRTComposite>(op.S(i));
}
template <int W> CSRTComposite *ExistingComposite(const Operands<W> &op, int i)
{
    return CompositeIn(op.S(i));
}

// ---- time, delays, reports

CS_EXEC(Now)
{
    CS_OPERANDS;
    op.SetBig(0, CSRTKernel::CurrentTime);
    return ip + kLength;
}
CS_EXEC(Reject)
{
    CS_OPERANDS;
    CSRTSetRejectLimit(op.Big(0));
    return ip + kLength;
}
CS_EXEC(Delay)
{
    CS_OPERANDS;
    CSRTSetFirstDelay(op.Big(0));
    return ip + kLength;
}
CS_EXEC(DelayUnchecked)
{
    CS_OPERANDS;
    CSPendingDelay.rejectLimit = CSPendingDelay.delay = op.Big(0);
    return ip + kLength;
}
CS_EXEC(DelayNext)
{
    CS_OPERANDS;
    CSRTSetNextDelay(op.Big(0));
    return ip + kLength;
}
CS_EXEC(Transport)
{
    CSPendingDelay.rejectGiven = 1;
    CSPendingDelay.rejectLimit = 0;
    return ip + kLength;
}
CS_EXEC(ClearSimFlags)
{
    CSPendingDelay.rejectGiven = 0;
    CSPendingDelay.delay = 0;
    return ip + kLength;
}
CS_CONTROL(ClearEnd)
{
    ClearSimFlags<W, kLength>(ip, m.frame, m.units);
    return kLeave;
}
// A 836 delay choice of a conditional waveform: inertial with the default rejection. A
// negative choice is the same error as a negative delay elsewhere (LRM 93 8.4).
CS_EXEC(SelectDelay)
{
    CS_OPERANDS;
    const int64_t delay = op.Int(0) ? op.Big(1) : op.Big(2);
    if (delay < 0)
        CSRTNegativeDelayError();
    CSPendingDelay.rejectLimit = CSPendingDelay.delay = delay;
    return ip + kLength;
}
CS_EXEC(Report)
{
    CS_OPERANDS;
    const auto *message = static_cast<const CSRTArray *>(CompositeOf(op, 0));
    CSRTReportStatement(ip[0], message, op.Int(1));
    return ip + kLength;
}

// ---- prolog code of processes, implicit signals, types

CS_CONTROL(NewProcess)
{
    m.process = PointerAt<CSRTProcessBase>(ip + 1);
    return ip + kLength;
}
// The long operands that follow reach the frame of a component instance of the running
// record: the instance's record takes over its unit numbers, which duplicates of one
// architecture share. The 32-bit component index comes high word first.
CS_CONTROL(InstallComponentFrame)
{
    const DWORD index =
        (static_cast<DWORD>(static_cast<uint16_t>(ip[1])) << 16) | static_cast<uint16_t>(ip[2]);
    if (!m.info || index >= static_cast<DWORD>(m.info->GetNumComponents()))
        CSRTInconsistentCode("Bad component index");
    m.info->GetComponentInfo(static_cast<int>(index))->InstallFrame();
    return ip + kLength;
}
CS_CONTROL(AddSens)
{
    CS_MACHINE_OPERANDS;
    m.process->AddSensitivity(SignalOf(op, 0));
    return ip + kLength;
}
CS_CONTROL(AddSensValue)
{
    CS_MACHINE_OPERANDS;
    CSRTAddSignalSensitivity(ExistingComposite(op, 0), m.process);
    return ip + kLength;
}
CS_CONTROL(AddDriver4)
{
    CS_MACHINE_OPERANDS;
    CSRTCreateDriver4(SignalOf(op, 0), m.process);
    return ip + kLength;
}
CS_CONTROL(AddDriver8)
{
    CS_MACHINE_OPERANDS;
    CSRTCreateDriver8(SignalOf(op, 0), m.process);
    return ip + kLength;
}
CS_CONTROL(AddCompositeDrivers)
{
    CS_MACHINE_OPERANDS;
    CSRTCreateCompositeDrivers drivers(m.process);
    ExistingComposite(op, 0)->IterateBasicElementsSignal(&drivers);
    return ip + kLength;
}
// Once per signal: the range check of its driving values.
CS_EXEC(SubtypeCheck)
{
    CS_OPERANDS;
    CSRTSignal *signal = SignalOf(op, 0);
    if (!signal->NeedsSubtypeCheck())
        signal->SetNeedsSubtypeCheck();
    return ip + kLength;
}
// The variable's monitor slot: the wrapper signal of a probed variable, whose readers are
// the probes' monitors. A variable nobody probes has an empty slot, tested here without
// the call that decodes a full one.
CS_EXEC(ScheduleReaders)
{
    CS_OPERANDS;
    const DWORD *monitor = op.S(0) - 1;
    if (*monitor == 0)
        return ip + kLength;
    if (CSRTSignalLW *wrapper = CSRTSignalLWInSlot(monitor))
        wrapper->ScheduleProcesses();
    return ip + kLength;
}
// The kind word comes first, then the implicit signal, the prefix and the time.
CS_EXEC(AttachImplicit)
{
    const Operands<W> op{ip + 1, frame, units};
    CSRTSignal *prefix = SignalOf(op, 1);
    CSRTAttachImplicitSignal(ip[1], SignalOf(op, 0), prefix, prefix ? nullptr : CompositeOf(op, 1),
                             op.Big(2));
    return ip + kLength;
}
CS_EXEC(TypeFinalized)
{
    PointerAt<CSType>(ip + 1)->SetExecuted();
    return ip + kLength;
}

// ---- WAIT

inline CSRTDynProcess *WaitingProcess(const Machine &m)
{
    auto *process = dynamic_cast<CSRTDynProcess *>(m.process);
    if (!process)
        CSRTIllegalWaitError(m.process);
    return process;
}
CS_CONTROL(WaitTimeout)
{
    CS_MACHINE_OPERANDS;
    WaitingProcess(m)->SetTimeout(op.Big(0), op.Target(1), CSCurrentStatement);
    return ip + kLength;
}
CS_CONTROL(ResetWait)
{
    if (m.process)
        m.process->ResetWait();
    return ip + kLength;
}
CS_CONTROL(WaitCheck)
{
    if (!CSRTWaitAllowed(m.process, m.stack))
        CSRTIllegalWaitError(m.process);
    return ip + kLength;
}
// Waiting again at the same statement: its sensitivity is registered already.
CS_CONTROL(WaitSensStart)
{
    const auto *label = PointerAt<const char>(ip + 1);
    CSRTDynProcess *process = WaitingProcess(m);
    if (process->GetWaitLabel() == label)
        return ip + Read32(ip + 3);
    process->SetWaitLabel(label);
    return ip + kLength;
}

// ---- signal assignments

// Forced inline with the only-driver path of CSRTDriveInteger: every assignment of an
// integer or enumeration signal runs it, which out of the loop made two calls more.
template <int W, int kLength>
[[gnu::always_inline]] inline const short *DriveInt(const short *ip, Machine &m)
{
    CS_MACHINE_OPERANDS;
    CSRTDriveInteger(AssignedSignalOf(op, 0), op.Int(1), m.process);
    return ip + kLength;
}
CS_CONTROL(DriveIntEnd)
{
    DriveInt<W, kLength>(ip, m);
    return kLeave;
}
CS_CONTROL(DriveNull)
{
    CS_MACHINE_OPERANDS;
    CSRTDriveNull(SignalOf(op, 0), m.process);
    return ip + kLength;
}
CS_CONTROL(DriveReal)
{
    CS_MACHINE_OPERANDS;
    CSRTDriveReal(SignalOf(op, 0), op.Real(1), m.process);
    return ip + kLength;
}
CS_CONTROL(DrivePhys)
{
    CS_MACHINE_OPERANDS;
    CSRTDrivePhysical(SignalOf(op, 0), op.Big(1), m.process);
    return ip + kLength;
}
CS_CONTROL(AssignComposite)
{
    CS_MACHINE_OPERANDS;
    CSRTAssignCompositeSignal(CompositeOf(op, 0), CompositeOf(op, 1), m.process);
    return ip + kLength;
}
CS_CONTROL(DriveArrayElements)
{
    CS_MACHINE_OPERANDS;
    CSRTComposite *target = ExistingComposite(op, 0);
    if (!target->IsArray())
        CSRTMissingComposite();
    CSRTDriveArrayElements(static_cast<CSRTArray *>(target), op.S(1), m.process);
    return ip + kLength;
}
CS_CONTROL(NullComposite)
{
    CS_MACHINE_OPERANDS;
    CSRTNullCompositeSignal(CompositeOf(op, 0), m.process);
    return ip + kLength;
}

// ---- conditional forms (target, cond, value) and selections (target, cond, a, b). The
// condition is read first; the chosen operand only.

CS_EXEC(CondMove)
{
    CS_OPERANDS;
    if (op.Int(1))
        op.SetInt(0, op.Int(2));
    return ip + kLength;
}
CS_EXEC(CondMove2)
{
    CS_OPERANDS;
    if (op.Int(1))
        op.SetBig(0, op.Big(2));
    return ip + kLength;
}
CS_EXEC(CondCopy)
{
    CS_OPERANDS;
    if (op.Int(1))
        ExistingComposite(op, 0)->CopyValues(ExistingComposite(op, 2));
    return ip + kLength;
}
// Forced inline as DriveInt is.
template <int W, int kLength>
[[gnu::always_inline]] inline const short *CondDriveInt(const short *ip, Machine &m)
{
    CS_MACHINE_OPERANDS;
    if (op.Int(1))
        CSRTDriveInteger(AssignedSignalOf(op, 0), op.Int(2), m.process);
    return ip + kLength;
}
CS_CONTROL(CondDriveReal)
{
    CS_MACHINE_OPERANDS;
    if (op.Int(1))
        CSRTDriveReal(SignalOf(op, 0), op.Real(2), m.process);
    return ip + kLength;
}
CS_CONTROL(CondDrivePhys)
{
    CS_MACHINE_OPERANDS;
    if (op.Int(1))
        CSRTDrivePhysical(SignalOf(op, 0), op.Big(2), m.process);
    return ip + kLength;
}
CS_CONTROL(CondAssignComposite)
{
    CS_MACHINE_OPERANDS;
    if (op.Int(1))
        CSRTAssignCompositeSignal(CompositeOf(op, 0), CompositeOf(op, 2), m.process);
    return ip + kLength;
}

// The operand a selection chooses: a (operand 2) when cond holds, else b (operand 3).
template <int W> int Chosen(const Operands<W> &op)
{
    return op.Int(1) ? 2 : 3;
}
// A composite pointer: a temporary's reference is taken over, any other gets one more.
CS_EXEC(SelectComposite)
{
    CS_OPERANDS;
    const int chosen = Chosen(op);
    CSRTComposite *value = CompositeOf(op, chosen);
    if (value && op.SlotWord(chosen) >= 0)
        value->Ref();
    CSFrameSlot::SetObject(op.S(0), value);
    return ip + kLength;
}
CS_EXEC(SelectMove)
{
    CS_OPERANDS;
    op.SetInt(0, op.Int(Chosen(op)));
    return ip + kLength;
}
CS_EXEC(SelectMove2)
{
    CS_OPERANDS;
    op.SetBig(0, op.Big(Chosen(op)));
    return ip + kLength;
}
CS_EXEC(SelectCopy)
{
    CS_OPERANDS;
    ExistingComposite(op, 0)->CopyValues(ExistingComposite(op, Chosen(op)));
    return ip + kLength;
}
CS_CONTROL(SelectDriveInt)
{
    CS_MACHINE_OPERANDS;
    CSRTDriveInteger(SignalOf(op, 0), op.Int(Chosen(op)), m.process);
    return ip + kLength;
}
CS_CONTROL(SelectDriveReal)
{
    CS_MACHINE_OPERANDS;
    CSRTDriveReal(SignalOf(op, 0), op.Real(Chosen(op)), m.process);
    return ip + kLength;
}
CS_CONTROL(SelectDrivePhys)
{
    CS_MACHINE_OPERANDS;
    CSRTDrivePhysical(SignalOf(op, 0), op.Big(Chosen(op)), m.process);
    return ip + kLength;
}
CS_CONTROL(SelectAssignComposite)
{
    CS_MACHINE_OPERANDS;
    CSRTAssignCompositeSignal(CompositeOf(op, 0), CompositeOf(op, Chosen(op)), m.process);
    return ip + kLength;
}

// ---- access values: a slot holds the cell's handle (0 null)

template <int W> void SetCell(const Operands<W> &op, CSRTAccess *cell)
{
    CSFrameSlot::SetInt(op.S(0), static_cast<int32_t>(cell->GetWord()));
}
CS_EXEC(NewInt)
{
    CS_OPERANDS;
    SetCell(op, new CSRTAccess(op.Int(1)));
    return ip + kLength;
}
CS_EXEC(NewReal)
{
    CS_OPERANDS;
    SetCell(op, new CSRTAccess(op.Real(1)));
    return ip + kLength;
}
CS_EXEC(NewPhys)
{
    CS_OPERANDS;
    SetCell(op, new CSRTAccess(op.Big(1)));
    return ip + kLength;
}
CS_EXEC(NewComposite)
{
    CS_OPERANDS;
    SetCell(op, new CSRTAccess(ExistingComposite(op, 1)));
    return ip + kLength;
}
CS_EXEC(NewFile)
{
    CS_OPERANDS;
    SetCell(op, new CSRTAccess(CSFrameSlot::GetObject<CSRTFile>(op.S(1))));
    return ip + kLength;
}
CS_EXEC(NewAccess)
{
    CS_OPERANDS;
    const auto word = static_cast<DWORD>(op.Int(1));
    const CSRTAccess *target = CSRTAccess::FromWord(word);
    if (word && !target)
        CSRTAccess::BadAccess();
    SetCell(op, new CSRTAccess(target));
    return ip + kLength;
}
template <int W> CSRTAccess *Designated(const Operands<W> &op)
{
    return CSRTDereference(static_cast<DWORD>(op.Int(1)));
}
CS_EXEC(DerefInt)
{
    CS_OPERANDS;
    // One 32-bit value: an integer or enumeration, or the access value of an access to
    // an access (p.all.all reads through it).
    const CSRTAccess *cell = Designated(op);
    const bool access = cell && cell->IsValid() && cell->GetType() == CSRTData_Access;
    op.SetInt(0, access ? static_cast<int32_t>(CSRTAccess::GetAccess(cell))
                        : CSRTAccess::GetSingle(cell));
    return ip + kLength;
}
CS_EXEC(StoreThroughAccess)
{
    CS_OPERANDS;
    CSRTAccess::SetScalar(CSRTDereference(static_cast<DWORD>(op.Int(0))), op.S(1));
    return ip + kLength;
}
CS_EXEC(DerefReal)
{
    CS_OPERANDS;
    op.SetReal(0, CSRTAccess::GetFloat(Designated(op)));
    return ip + kLength;
}
CS_EXEC(DerefPhys)
{
    CS_OPERANDS;
    op.SetBig(0, CSRTAccess::GetBigInt(Designated(op)));
    return ip + kLength;
}
CS_EXEC(DerefComposite)
{
    CS_OPERANDS;
    CSFrameSlot::SetObject(op.S(0), CSRTAccess::GetComposite(Designated(op)));
    return ip + kLength;
}
CS_EXEC(Deallocate)
{
    CS_OPERANDS;
    auto word = static_cast<DWORD>(op.Int(0));
    CSRTAccess::Deallocate(word);
    op.SetInt(0, static_cast<int32_t>(word));
    return ip + kLength;
}

// ---- FILE objects and binary transfer

template <int W> CSRTFile *FileOf(const Operands<W> &op, int i)
{
    return CSFrameSlot::GetObject<CSRTFile>(op.S(i));
}
template <int W> const CSRTArray *StringOf(const Operands<W> &op, int i)
{
    return static_cast<const CSRTArray *>(CompositeOf(op, i));
}
CS_EXEC(FileNew)
{
    CS_OPERANDS;
    CSFrameSlot::SetObject(op.S(0), new CSRTFile(CSRTFile_Read));
    return ip + kLength;
}
CS_EXEC(FileNewKind)
{
    CS_OPERANDS;
    CSFrameSlot::SetObject(op.S(0), new CSRTFile(static_cast<CSRTFileMode>(op.Int(1))));
    return ip + kLength;
}
CS_EXEC(FileNewNamed)
{
    CS_OPERANDS;
    CSRTCreateNamedFile(op.S(0), StringOf(op, 1), op.Int(2));
    return ip + kLength;
}
// The end of a FILE object's life; a word that names no live FILE is only cleared.
CS_EXEC(FileDelete)
{
    CS_OPERANDS;
    CSRTFile *file = FileOf(op, 0);
    if (file && file->IsValidThis())
        delete file;
    op.SetInt(0, 0);
    return ip + kLength;
}
CS_EXEC(FileOpen)
{
    CS_OPERANDS;
    CSRTOpenFile(FileOf(op, 0), StringOf(op, 1), op.Int(2), nullptr);
    return ip + kLength;
}
CS_EXEC(FileOpenStatus)
{
    CS_OPERANDS;
    CSRTOpenFile(FileOf(op, 0), StringOf(op, 1), op.Int(2), op.S(3));
    return ip + kLength;
}
CS_EXEC(FileClose)
{
    CS_OPERANDS;
    CSRTFile::Close(FileOf(op, 0));
    return ip + kLength;
}
CS_EXEC(FileReadByte)
{
    CS_OPERANDS;
    unsigned char value = 0;
    CSRTFile::Read(FileOf(op, 0), value);
    op.SetInt(1, value);
    return ip + kLength;
}
CS_EXEC(FileReadInt)
{
    CS_OPERANDS;
    int32_t value = 0;
    CSRTFile::Read(FileOf(op, 0), value);
    op.SetInt(1, value);
    return ip + kLength;
}
CS_EXEC(FileReadReal)
{
    CS_OPERANDS;
    double value = 0;
    CSRTFile::Read(FileOf(op, 0), value);
    op.SetReal(1, value);
    return ip + kLength;
}
CS_EXEC(FileReadPhys)
{
    CS_OPERANDS;
    int64_t value = 0;
    CSRTFile::Read(FileOf(op, 0), value);
    op.SetBig(1, value);
    return ip + kLength;
}
CS_EXEC(FileReadArray)
{
    CS_OPERANDS;
    CSRTFile::Read(FileOf(op, 0), static_cast<CSRTArray *>(ExistingComposite(op, 1)));
    return ip + kLength;
}
CS_EXEC(FileReadRecord)
{
    CS_OPERANDS;
    CSRTFile::Read(FileOf(op, 0), static_cast<CSRTRecord *>(ExistingComposite(op, 1)));
    return ip + kLength;
}
CS_EXEC(FileReadUnc)
{
    CS_OPERANDS;
    int length = 0;
    CSRTFile::Read(FileOf(op, 0), static_cast<CSRTArray *>(ExistingComposite(op, 1)), length);
    op.SetInt(2, length);
    return ip + kLength;
}
CS_EXEC(FileWriteByte)
{
    CS_OPERANDS;
    CSRTFile::Write(FileOf(op, 0), static_cast<unsigned char>(op.Int(1)));
    return ip + kLength;
}
CS_EXEC(FileWriteInt)
{
    CS_OPERANDS;
    CSRTFile::Write(FileOf(op, 0), op.Int(1));
    return ip + kLength;
}
CS_EXEC(FileWriteReal)
{
    CS_OPERANDS;
    CSRTFile::Write(FileOf(op, 0), op.Real(1));
    return ip + kLength;
}
CS_EXEC(FileWritePhys)
{
    CS_OPERANDS;
    CSRTFile::Write(FileOf(op, 0), op.Big(1));
    return ip + kLength;
}
CS_EXEC(FileWriteArray)
{
    CS_OPERANDS;
    CSRTFile::Write(FileOf(op, 0), static_cast<const CSRTArray *>(ExistingComposite(op, 1)));
    return ip + kLength;
}
CS_EXEC(FileWriteRecord)
{
    CS_OPERANDS;
    CSRTFile::Write(FileOf(op, 0), static_cast<const CSRTRecord *>(ExistingComposite(op, 1)));
    return ip + kLength;
}
CS_EXEC(EndFile)
{
    CS_OPERANDS;
    op.SetInt(0, CSRTFile::EndOfFile(FileOf(op, 1)));
    return ip + kLength;
}

// ---- TEXTIO

template <int W> void SetLine(const Operands<W> &op, int i, const CSRTAccess *line)
{
    op.SetInt(i, line ? static_cast<int32_t>(line->GetWord()) : 0);
}
CS_EXEC(ReadLine)
{
    CS_OPERANDS;
    CSRTAccess *line = CSRTAccess::FromWord(static_cast<DWORD>(op.Int(1)));
    SetLine(op, 1, CSRTFile::ReadLine(FileOf(op, 0), line));
    return ip + kLength;
}
CS_EXEC(WriteLine)
{
    CS_OPERANDS;
    CSRTAccess *line = CSRTAccess::FromWord(static_cast<DWORD>(op.Int(1)));
    SetLine(op, 1, CSRTFile::WriteLine(FileOf(op, 0), line));
    return ip + kLength;
}
// The eight READ forms: the opcode says the kind; the has-good word follows the slots.
CS_EXEC(ReadFromLine)
{
    CS_OPERANDS;
    const auto kind = static_cast<CSRTLineReadKind>(((ip[0] & ~1) - CSOp_ReadBit) / 2);
    const int hasGood = ip[1 + 3 * W];
    const int good = CSRTReadFromLine(kind, static_cast<DWORD>(op.Int(0)), op.S(1), !hasGood);
    if (hasGood)
        op.SetBool(2, good != 0);
    return ip + kLength;
}

// WRITE(L, value, JUSTIFIED, FIELD): the text of the value appended to the line in L.
template <int W> void Append(const Operands<W> &op, std::string text)
{
    CSRTAppendToLine(op.S(0), std::move(text), op.Int(2), op.Int(3));
}
CS_EXEC(WriteBit)
{
    CS_OPERANDS;
    Append(op, op.Int(1) ? "1" : "0");
    return ip + kLength;
}
CS_EXEC(WriteBitVector)
{
    CS_OPERANDS;
    Append(op, CSRTBitVectorText(static_cast<const CSRTArray *>(ExistingComposite(op, 1))));
    return ip + kLength;
}
CS_EXEC(WriteBoolean)
{
    CS_OPERANDS;
    Append(op, op.Int(1) ? "true" : "false");
    return ip + kLength;
}
CS_EXEC(WriteCharacter)
{
    CS_OPERANDS;
    Append(op, std::string(1, static_cast<char>(op.Int(1))));
    return ip + kLength;
}
CS_EXEC(WriteInteger)
{
    CS_OPERANDS;
    Append(op, std::to_string(op.Int(1)));
    return ip + kLength;
}
CS_EXEC(WriteReal)
{
    CS_OPERANDS;
    Append(op, CSRTRealText(op.Real(1), op.Int(4)));
    return ip + kLength;
}
CS_EXEC(WriteString)
{
    CS_OPERANDS;
    Append(op, CSRTStringText(StringOf(op, 1)));
    return ip + kLength;
}
CS_EXEC(WriteTime)
{
    CS_OPERANDS;
    Append(op, CSRTTimeText(op.Big(1), op.Big(4)));
    return ip + kLength;
}

#undef CS_MACHINE_OPERANDS
#undef CS_OPERANDS
#undef CS_CONTROL
#undef CS_EXEC

} // namespace csmachine
