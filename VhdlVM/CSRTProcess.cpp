// Processes: the process table and sets, sensitivity, the run of a process's code, WAIT
// handling with the timeout ring, guard processes and the collapsing of wire processes.
#include "VhdlVM/CSRTProcess.h"

#include <vector>

#include "Common/CSError.h"
#include "Common/CSMemoryPoison.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSMachineFuncs.h"
#include "VhdlVM/CSMachineProcess.h"
#include "VhdlVM/CSOpcodes.h"
#include "VhdlVM/CSRTAccelDriver.h"
#include "VhdlVM/CSRTDriver.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTSignal.h"
#include "VhdlVM/CSRTStack.h"
#include "VhdlVM/CSRunCode.h"
#include "VhdlVM/CSStdLogic.h"
#include "VhdlVM/CSStdLogicCodes.h"
#include "VhdlVM/CSTTable.h"

KORVAN_IMPLEMENT_RUNTIME_CLASS(CSRTProcessBase, CSObject, NON_SERIAL_SCHEMA, nullptr)
KORVAN_IMPLEMENT_RUNTIME_CLASS(CSRTProcess, CSRTProcessBase, NON_SERIAL_SCHEMA, nullptr)
KORVAN_IMPLEMENT_RUNTIME_CLASS(CSRTDynProcess, CSRTProcess, NON_SERIAL_SCHEMA, nullptr)
KORVAN_IMPLEMENT_RUNTIME_CLASS(CSRTGuardProcess, CSRTProcess, NON_SERIAL_SCHEMA, nullptr)

std::vector<CSRTProcessBase *> CSRTProcessBase::AllProcesses;
CSBitSet CSRTProcessBase::PostponedProcesses;
CSBitSet CSRTProcessBase::GuardProcesses;
CSBitSet CSRTProcessBase::DynamicProcesses;
CSRTDynProcess *CSRTDynProcess::AllDynProcesses = nullptr;
std::vector<CSRTProcessBase::IdleWake> CSRTProcessBase::IdleWakes;
std::vector<CSStatement *> CSRTProcessBase::Statements;

// A process's object is one cache line and one with WAIT statements two: the delta loop
// reads the line of each process it runs.
static_assert(sizeof(CSRTProcess) == 64 && sizeof(CSRTDynProcess) == 128,
              "a plain process fills one cache line, one with WAIT statements two");
CSRTCodeRunner CSRTProcess::CodeRunner = &CSRunCode;

// ---- the blocks processes are placed in

namespace {

// Processes taken one after another from blocks; a process's place is given back only
// with the last live process, when every block goes. Deleting a process is rare: the
// kernel deletes them all at its clean-up.
class ProcessBlocks {
public:
    void *Take(size_t size)
    {
        const size_t bytes = (size + kAlignment - 1) & ~(kAlignment - 1);
        if (bytes > kBlockBytes)
            throw std::bad_alloc();
        if (m_blocks.empty() || m_used + bytes > kBlockBytes) {
            m_blocks.push_back(
                static_cast<std::byte *>(::operator new(kBlockBytes, std::align_val_t{kAlignment})));
            CSPoisonMemory(m_blocks.back(), kBlockBytes);
            m_used = 0;
        }
        std::byte *place = m_blocks.back() + m_used;
        m_used += bytes;
        ++m_live;
        CSUnpoisonMemory(place, bytes);
        return place;
    }

    void GiveBack(void *place, size_t size)
    {
        CSPoisonMemory(place, size);
        if (--m_live != 0)
            return;
        for (std::byte *block : m_blocks) {
            CSUnpoisonMemory(block, kBlockBytes);
            ::operator delete(block, std::align_val_t{kAlignment});
        }
        m_blocks.clear();
        m_used = 0;
    }

private:
    static constexpr size_t kAlignment = alignof(CSRTProcessBase);
    static constexpr size_t kBlockBytes = size_t{256} << 10;

    std::vector<std::byte *> m_blocks;
    size_t m_used = 0; // bytes given out of the last block
    size_t m_live = 0; // processes not deleted
};

// Never destroyed: a process deleted at the program's exit may come after it would be.
ProcessBlocks &Blocks()
{
    static ProcessBlocks *blocks = new ProcessBlocks;
    return *blocks;
}

} // namespace

// ---- CSRTProcessBase

void *CSRTProcessBase::operator new(size_t size, std::align_val_t)
{
    return Blocks().Take(size);
}

void CSRTProcessBase::operator delete(void *object, size_t size, std::align_val_t)
{
    Blocks().GiveBack(object, size);
}

CSRTProcessBase::CSRTProcessBase(CSElabInfo *info, CSStatement *statement)
    : m_flags(static_cast<uint32_t>(GetNumProcesses())), m_pElabInfo(info)
{
    AllProcesses.push_back(this);
    Statements.push_back(statement);
}

CSRTProcessBase::CSRTProcessBase(CSElabInfo *info, const CSRTProcessBase *copied)
    : CSRTProcessBase(info, copied->GetParseStmt())
{
    // A postponed process stays one in every instance. LRM 93 9.2
    if (IsPostponedProcess(copied->GetId()))
        SetPostponed();
}

CSRTProcessBase::~CSRTProcessBase()
{
    m_sensitivity.Free();
}

void CSRTProcessBase::AddSensitivity(CSRTSignal *signal)
{
    CSRTSignal *mapped = signal->GetMapping();
    for (int i = m_sensitivity.GetSize() - 1; i >= 0; --i) {
        if (m_sensitivity[i] == mapped)
            return;
    }
    m_sensitivity.Add(mapped);
    mapped->AddProcessRaw(GetId());
    // A reader of an element must see its events: the composite driver goes element by
    // element from now on.
    if (!mapped->IsAnAccelSignalWithParent())
        return;
    auto *driver = dynamic_cast<CSRTAccelDriverComp *>(mapped->GetParent()->GetOnlyDriver());
    if (driver && driver->GetMode() == CSAccel_Whole)
        driver->SetMode(CSAccel_Partial);
}

void CSRTProcessBase::AddSensitivity(int signalId)
{
    AddSensitivity(CSRTSignal::GetSignal(signalId));
}

void CSRTProcessBase::RemoveSensitivityRaw(CSRTSignal *signal)
{
    m_sensitivity.Remove(signal);
}

void CSRTProcessBase::DupData(const CSRTProcessBase *copied)
{
    const CSLWArray<CSRTSignal *, 0> &signals = copied->m_sensitivity;
    for (int i = 0; i < signals.GetSize(); ++i)
        AddSensitivity(static_cast<CSRTSignal *>(CSRTKernel::FindDuplicate(signals[i])));
}

void CSRTProcessBase::InstallProcessFrame()
{
    if (m_pElabInfo)
        m_pElabInfo->InstallFrame();
}

int CSRTProcessBase::CollapseWires()
{
    int collapsed = 0;
    for (int id = 0; id < GetNumProcesses(); ++id) {
        CSRTProcessBase *process = GetProcess(id);
        if (!process->CollapseWire())
            continue;
        CSRTKernel::UnScheduleProcess(id);
        CSLWArray<CSRTSignal *, 0> &signals = process->m_sensitivity;
        for (int i = signals.GetSize() - 1; i >= 0; --i) {
            CSRTSignal *signal = signals[i];
            signal->GetMapping()->RemoveProcessRaw(id);
            if (signal->IsMapped())
                signal->RemoveProcessRaw(id);
        }
        signals.Free();
        ++collapsed;
    }
    return collapsed;
}

void CSRTProcessBase::DeleteAllProcesses()
{
    for (int id = GetNumProcesses() - 1; id >= 0; --id)
        delete GetProcess(id);
    AllProcesses.clear();
    Statements.clear();
    PostponedProcesses = CSBitSet();
    GuardProcesses = CSBitSet();
    DynamicProcesses = CSBitSet();
    CSRTDynProcess::AllDynProcesses = nullptr;
    IdleWakes.clear();
}

namespace {

bool IsConditionalDrive(short opcode)
{
    return opcode == CSOp_CondDriveInt || opcode == CSOp_CondDriveReal ||
           opcode == CSOp_CondDrivePhys || opcode == CSOp_CondAssignComposite;
}

// A branch on one slot (rising_edge or falling_edge of the signal into a temporary first,
// or the slot's own value): sets the tested slot and the wake and returns where the
// branch goes, or null when the code is no such branch.
const short *BranchToEnd(const short *branch, const CSRTSignal *signal, int &testedSlot,
                         CSRTProcessBase::IdleWake &wake)
{
    // rising_edge and falling_edge of the signal into a temporary, then the branch on it:
    // the process is idle for every value whose X01 form is not the edge's new value.
    testedSlot = branch[1];
    CSRTProcessBase::IdleWake edge;
    if (branch[0] == CSOp_StdLogicCall &&
        (branch[1] == CSSL_RisingEdge || branch[1] == CSSL_FallingEdge)) {
        const int to = branch[1] == CSSL_RisingEdge ? CSStdU_1 : CSStdU_0;
        uint32_t idle = 0;
        for (int code = 0; code < kCSStdULogicValues; ++code) {
            if (CSStdLogicToX01Map[code] != to)
                idle |= uint32_t{1} << code;
        }
        edge = {CSRTProcessBase::kIdleWhenInSet, static_cast<int32_t>(idle)};
        testedSlot = branch[3]; // words: opcode, function, result, signal's value
        const int result = branch[2];
        branch += CSInstructionLength(branch);
        if (branch[0] != CSOp_JumpZ || branch[1] != result || result >= 0)
            return nullptr;
    }
    // The short forms of the branches on one slot ("SJ"): the slot word, then the jump.
    switch (branch[0]) {
    case CSOp_JumpZ:
        wake = {CSRTProcessBase::kIdleWhenEqual, 0};
        break;
    case CSOp_JumpNZ:
        wake = {CSRTProcessBase::kIdleWhenOther, 0};
        break;
    case CSOp_JumpEq1:
    case CSOp_JumpEq2:
    case CSOp_JumpEq3:
        wake = {CSRTProcessBase::kIdleWhenEqual, 1 + (branch[0] - CSOp_JumpEq1) / 2};
        break;
    case CSOp_JumpNe1:
    case CSOp_JumpNe2:
    case CSOp_JumpNe3:
        wake = {CSRTProcessBase::kIdleWhenOther, 1 + (branch[0] - CSOp_JumpNe1) / 2};
        break;
    default:
        return nullptr;
    }
    if (edge.test != CSRTProcessBase::kNoIdleWake) {
        if (signal->GetType() != CSRTData_Byte)
            return nullptr;
        wake = edge;
    }
    const int32_t offset = static_cast<int32_t>(static_cast<uint16_t>(branch[2]) |
                                                (static_cast<uint32_t>(static_cast<uint16_t>(branch[3])) << 16));
    return branch + offset;
}

// The idle wake of a plain process, from its code: a statement marker, then a branch
// on one slot of its own frame to an end instruction or a conditional drive followed by
// one, where the slot holds the value of the process's only signal (or of a signal
// collapsed into it, which takes its values).
CSRTProcessBase::IdleWake IdleWakeOf(CSRTProcessBase *process)
{
    CSRTProcessBase::IdleWake none;
    CSLWArray<CSRTSignal *, 0> &sensitivity = process->GetSensitivityList();
    const short *code = process->GetCodeStart();
    CSElabInfo *info = process->GetElabInfo();
    if (!code || !info || sensitivity.GetSize() != 1)
        return none;
    const CSRTSignal *signal = sensitivity[0];
    if (signal->GetType() != CSRTData_Byte && signal->GetType() != CSRTData_Int)
        return none;
    // The statement marker is there unless markers are left out (-.o).
    const short *branch = CSIsPlainMarker(code[0]) ? code + CSInstructionLength(code) : code;
    int testedSlot = 0;
    const short *end = nullptr;
    CSRTProcessBase::IdleWake wake;
    if (IsConditionalDrive(branch[0])) {
        // An IF of one assignment of a name became a conditional drive (`if clk = '1' then
        // q <= d;` on a BIT or BOOLEAN signal): idle while the condition, the signal's own
        // value, is 0.
        testedSlot = branch[2]; // words: opcode, target, condition, value
        wake = {CSRTProcessBase::kIdleWhenEqual, 0};
        end = branch + CSInstructionLength(branch);
    } else if (!(end = BranchToEnd(branch, signal, testedSlot, wake))) {
        return none;
    }
    if (end[0] != CSOp_EndProcess && end[0] != CSOp_End)
        return none;
    // Only a signal's slot has the signal's id below it.
    if (testedSlot <= 0 || !info->GetData()->m_SignalSlots.Get(testedSlot - 1))
        return none;
    const CSRTSignal *tested = CSRTSignalInSlot(info->GetVarData() + testedSlot - 1);
    if (!tested || tested->GetMapping() != signal)
        return none;
    if (tested != signal) {
        // A collapsed signal takes the values of the one it was collapsed into only when
        // it is one of that signal's effective dependents (no conversion between them).
        CSLWArray<CSRTSignal *, 0> &dependents = const_cast<CSRTSignal *>(signal)->GetEffDepArray();
        bool dependent = false;
        for (int i = 0; i < dependents.GetSize(); ++i)
            dependent = dependent || dependents[i] == tested;
        if (!dependent)
            return none;
    }
    return wake;
}

} // namespace

void CSRTProcessBase::FindIdleWakes(bool enable)
{
    IdleWakes.clear();
    const int count = GetNumProcesses();
    IdleWakes.resize(static_cast<size_t>(count));
    for (int id = 0; id < count; ++id) {
        if (id == 0 || id >= CSRTKernel::FirstMonProcess || IsPostponedProcess(id)) {
            IdleWakes[static_cast<size_t>(id)].test = kWakeThroughKernel;
            continue;
        }
        CSRTProcessBase *process = GetProcess(id);
        // Exactly the plain process: a process with WAIT statements resumes where it
        // waited, a guard process and a VITAL wire run something else.
        if (enable && process && process->GetRuntimeClass() == RUNTIME_CLASS(CSRTProcess))
            IdleWakes[static_cast<size_t>(id)] = IdleWakeOf(process);
    }
    if (!enable)
        return;
    for (CSRTSignalLW *signal : CSRTSignalLW::AllSignals) {
        if (signal)
            signal->MarkReadersIdleAlike();
    }
}

void CSRTProcessBase::FindRunHints()
{
    const auto count = static_cast<size_t>(GetNumProcesses());
    std::vector<const CSRTSignal *> driven(count, nullptr);
    std::vector<uint8_t> several(count, 0);
    for (int id = 0; id < CSRTSignal::GetNumSignals(); ++id) {
        const CSRTSignal *signal = CSRTSignal::FullSignal(id);
        if (!signal || !signal->IsScalar())
            continue;
        for (int i = 0, sources = signal->GetNumSources(); i < sources; ++i) {
            CSRTSource *source = signal->GetSource(i);
            if (!source->IsDriver())
                continue;
            // -1, a driver of no process, becomes a place past the table.
            const auto process =
                static_cast<size_t>(static_cast<CSRTDriver *>(source)->GetProcessId());
            if (process >= count)
                continue;
            several[process] = driven[process] != nullptr;
            driven[process] = signal;
        }
    }
    for (size_t id = 0; id < count; ++id) {
        if (CSRTProcessBase *process = AllProcesses[id])
            process->m_runHint = driven[id] && !several[id] ? static_cast<const void *>(driven[id])
                                                            : static_cast<const void *>(process);
    }
}

// ---- CSRTProcess

CSRTProcess::CSRTProcess(CSElabInfo *info, CSStatement *statement)
    : CSRTProcessBase(info, statement), m_pCode(info ? info->RestartCode() : nullptr)
{
    // The code is finished before the process takes it and never grows after: its start
    // is kept in the process, so that a run reads no other object to find it.
    m_pCodeStart = m_pCode ? m_pCode->GetData() : nullptr;
    // The finished code of the record's current section, ended by 975; a process without
    // a record has none.
    m_flags |= kOwnsCode;
}

CSRTProcess::CSRTProcess(CSElabInfo *info, const CSRTProcess *copied)
    : CSRTProcessBase(info, copied), m_pCode(copied->m_pCode)
{
    m_pCodeStart = copied->m_pCodeStart;
}

CSRTProcessBase *CSRTProcess::DupElab(CSElabInfo *info)
{
    auto *copy = new CSRTProcess(info, this);
    copy->DupData(this);
    return copy;
}

CSRTProcess::~CSRTProcess()
{
    if (m_flags & kOwnsCode)
        delete m_pCode;
}

int CSRTProcess::GetCodeSize() const
{
    return (m_flags & kOwnsCode) && m_pCode ? 2 * m_pCode->GetSize() : 0;
}

CSRTStack *CSRTProcess::RunCode(const short *start, CSRTStack *stack, const short *statement)
{
    if (!CodeRunner) {
        CSINTERR("no interpreter to run the process");
        return nullptr;
    }
    InstallProcessFrame();
    return CodeRunner(start, GetElabInfo(), this, stack, statement);
}

void CSRTProcess::Run()
{
    // A process without WAIT statements keeps no call stack: it never stops in a procedure.
    if (CodeRunner == &CSRunCode) [[likely]]
        CSRunProcessCode(GetCodeStart(), GetElabInfo(), this);
    else
        RunCode(GetCodeStart(), nullptr, nullptr);
}

// ---- CSRTDynProcess

CSRTDynProcess::CSRTDynProcess(CSElabInfo *info, CSStatement *statement)
    : CSRTProcess(info, statement)
{
    Initialize();
}

CSRTDynProcess::CSRTDynProcess(CSElabInfo *info, const CSRTDynProcess *copied)
    : CSRTProcess(info, copied)
{
    Initialize();
}

void CSRTDynProcess::Initialize()
{
    DynamicProcesses.Set(GetId());
    m_timeout = CSTimeHigh;
    ResetWait();
}

CSRTDynProcess::~CSRTDynProcess()
{
    // A process deleted while it waits inside a procedure never resumes its stack.
    if (m_pSavedStack)
        m_pSavedStack->DeleteSuspended();
}

void CSRTDynProcess::Run()
{
    // A timeout that has come wins over an event of the same cycle (LRM 93 8.1: the
    // process resumes when the timeout interval expires, whatever the condition).
    const bool timedOut = m_pTimeoutPoint && m_timeout <= CSRTKernel::CurrentTime;
    const short *resume = timedOut ? m_pTimeoutPoint : m_pResumePoint;
    const short *start = resume ? resume : GetCodeStart();
    const short *statement = timedOut ? m_pTimeoutStatement : m_pResumeStatement;
    m_pResumePoint = nullptr;
    m_pResumeStatement = nullptr;
    // A process that waited inside a procedure goes on through its call stack: the
    // innermost activation resumes at the resume point (after the WAIT, or the timeout
    // target), which the interpreter then reads from the stack instead of its code
    // argument.
    CSRTStack *stack = m_pSavedStack;
    m_pSavedStack = nullptr;
    if (stack) {
        stack->SetNextInstruction(start);
        start = nullptr;
    }
    m_pSavedStack = RunCode(start, stack, statement);
}

void CSRTDynProcess::ResetWait()
{
    if (IsInQueue())
        Remove();
    m_timeout = CSTimeHigh;
    m_pResumePoint = nullptr;
    m_pResumeStatement = nullptr;
    m_pTimeoutPoint = nullptr;
    m_pTimeoutStatement = nullptr;
}

void CSRTDynProcess::SetTimeout(int64_t delay, const short *resumePoint,
                                const short *resumeStatement)
{
    if (delay < 0)
        CSRTNegativeTimeoutError(); // LRM 93 8.1
    m_timeout = CSAddTime(CSRTKernel::CurrentTime, delay);
    m_pResumePoint = m_pTimeoutPoint = resumePoint;
    m_pResumeStatement = m_pTimeoutStatement = resumeStatement;
    if (m_timeout < CSTimeHigh)
        Insert();
}

void CSRTDynProcess::SetWaitLabel(const char *label)
{
    m_pWaitLabel = label;
    CSLWArray<CSRTSignal *, 0> &signals = GetSensitivityList();
    for (int i = signals.GetSize() - 1; i >= 0; --i)
        signals[i]->GetMapping()->RemoveProcessRaw(GetId());
    signals.SetSize(0);
}

void CSRTDynProcess::Insert()
{
    CSRTDynProcess *head = AllDynProcesses;
    if (!head) {
        m_pNext = m_pPrev = this;
        AllDynProcesses = this;
        return;
    }
    CSRTDynProcess *before = head;
    if (m_timeout <= head->m_timeout) {
        AllDynProcesses = this;
    } else {
        before = head->m_pNext;
        while (before != head && before->m_timeout < m_timeout)
            before = before->m_pNext;
    }
    m_pNext = before;
    m_pPrev = before->m_pPrev;
    m_pPrev->m_pNext = this;
    before->m_pPrev = this;
}

void CSRTDynProcess::Remove()
{
    if (AllDynProcesses == this)
        AllDynProcesses = m_pNext == this ? nullptr : m_pNext;
    m_pPrev->m_pNext = m_pNext;
    m_pNext->m_pPrev = m_pPrev;
    m_pNext = m_pPrev = nullptr;
}

void CSRTDynProcess::ScheduleTimeouts()
{
    CSRTDynProcess *head = AllDynProcesses;
    if (!head)
        return;
    const int64_t now = CSRTKernel::CurrentTime;
    CSRTDynProcess *process = head;
    do {
        if (process->m_timeout > now)
            break;
        const int id = process->GetId();
        if (id >= CSRTKernel::FirstMonProcess || !CSRTKernel::SchProcs.Get(id))
            CSRTKernel::ScheduleProcessInternal(id);
        process = process->m_pNext;
    } while (process != head);
}

// ---- CSRTGuardProcess

CSRTGuardProcess::CSRTGuardProcess(CSElabInfo *info, CSStatement *statement,
                                   CSRTSignal *guardSignal)
    : CSRTProcess(info, statement), m_pGuardSignal(guardSignal)
{
    GuardProcesses.Set(GetId());
}

CSRTGuardProcess::CSRTGuardProcess(CSElabInfo *info, const CSRTGuardProcess *copied,
                                   CSRTSignal *guardSignal)
    : CSRTProcess(info, copied), m_valueLocation(copied->m_valueLocation),
      m_pGuardSignal(guardSignal)
{
    GuardProcesses.Set(GetId());
}

CSRTProcessBase *CSRTGuardProcess::DupElab(CSElabInfo *info)
{
    auto *copy = new CSRTGuardProcess(
        info, this, static_cast<CSRTSignal *>(CSRTKernel::FindDuplicate(m_pGuardSignal)));
    copy->DupData(this);
    return copy;
}

int CSRTGuardProcess::Eval()
{
    if (m_valueLocation.GetSlot() < 0)
        Run(); // the value is a temporary of the guard code
    else
        InstallProcessFrame(); // a slot of this instance's frame, not of the one last run
    return CSFrameSlot::GetInt(CSElabInfoBase::GetData(m_valueLocation));
}

void CSRTGuardProcess::Finalize()
{
    CSLWArray<CSRTSignal *, 0> &signals = GetSensitivityList();
    for (int i = signals.GetSize() - 1; i >= 0; --i) {
        // From now on activity on the signal schedules the guard's evaluation.
        signals[i]->AttachGuard(m_pGuardSignal, this);
        signals[i]->RemoveProcessRaw(GetId());
    }
    signals.SetSize(0);
}
