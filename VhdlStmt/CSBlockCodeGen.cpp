// Code generation of block statements: the guard process of a guarded block, whose code
// computes the GUARD expression and whose value the kernel copies into the block's
// implicit signal GUARD whenever a signal the expression reads changes (LRM 93 9.1).
#include "Common/CSError.h"
#include "Common/CSStringHash.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlStmt/CSBlockStmt.h"
#include "VhdlStmt/VhdlStmtInternal.h"
#include "VhdlTypes/CSName.h"
#include "VhdlVM/CSCode.h"
#include "VhdlVM/CSCodeSim.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSMachineProcess.h"
#include "VhdlVM/CSRTProcess.h"

namespace {

// The run-time signal of the block's implicit signal GUARD, or null after an internal error.
CSRTSignal *GuardSignal(const CSBlockStmt *block)
{
    CSSymTable *scope = block->GetSymTable();
    CSSymbol *found = scope ? scope->LookupHere(CSStringHash::Get("guard")) : nullptr;
    const auto *guard = dynamic_cast<const CSName *>(found);
    if (!guard || !guard->IsSignal()) {
        CSError::InternalError(block, __FILE__, __LINE__, "Could not find guard signal");
        return nullptr;
    }
    // The signal object lives in the slot before the signal's value.
    CSEId before = guard->GetEId();
    CSElabInfo::IncrementId(before, -1);
    CSRTSignal *signal = guard->GetEId().IsElaborated()
                             ? CSRTSignalInSlot(CSElabInfoBase::GetData(before))
                             : nullptr;
    if (!signal)
        CSError::InternalError(block, __FILE__, __LINE__, "Guard signal missing");
    return signal;
}

} // namespace

void CSBlockStmt::ElabGuardExpr(CSElabInfo *info)
{
    if (!m_guard)
        return;
    CSExpr::EVALStatic(m_guard);
    CSRTSignal *signal = GuardSignal(this);
    if (!signal)
        return;
    CSRTGuardProcess *process = nullptr;
    CSEId value;
    {
        CSCodeSectionScope body(*info, CSSection_Body);
        if (!info->IsSectionEmpty(CSSection_Body)) {
            CSError::InternalError(this, __FILE__, __LINE__,
                                   "code stream does not exist or is not empty");
            return;
        }
        // The code array ends with 975 when the process takes it.
        value = m_guard->CodeGen(info, nullptr, CSModeValue);
        process = new CSRTGuardProcess(info, this, signal);
        // A temporary stays where the code left it: the kernel reads it right after the run.
        value.Done(info, 0, 0);
    }
    info->AddProcess(process);
    CSExprArray signals;
    m_guard->ExtractSensitivity(&signals);
    if (signals.GetSize() > 0) {
        info->AddCode(new CSCodeNewProcess(process));
        VhdlStmtSensitivity(info, &signals);
    }
    process->SetTmpId(value);
}
