// Code generation of sequential signal assignments: the pending-delay instructions of the
// delay mechanism and of the waveform elements' delays, the drive of each element by the
// form of the target, the range check of a scalar signal's driving values set up for the
// run, and the driver list of the process that runs the assignment; the drivers of the
// signal actuals of procedure calls.
//
// The pending delay (delay, reject limit, reject-given flag) is set by 949, 866 and the
// delay instructions and read by every drive; a statement that set it clears it with 950
// at its end, so the next assignment starts from "no reject limit, next delta".
#include <vector>

#include "Common/CSError.h"
#include "Expressions/CSActualParams.h"
#include "Expressions/CSAggregateExpr.h"
#include "Expressions/CSFunctionCall.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSWaveExpr.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlStmt/CSProcedureCall.h"
#include "VhdlStmt/CSProcess.h"
#include "VhdlStmt/CSSignalAssignment.h"
#include "VhdlStmt/VhdlStmtInternal.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSType.h"
#include "VhdlVM/CSCode.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSOpcodes.h"

namespace {

const CSError MsgNoEnclosingProcess(CSErr_Error, "CSVHE0023",
                                    "Bad signal assignment. Target is not a subprogram parameter "
                                    "and the containing subprogram does not have an enclosing "
                                    "process");

// A target based on a parameter of the subprogram being generated: its caller registers
// the driver of the actual.
bool IsParameterBased(const CSExpr *target)
{
    const CSName *object = CSElabInfo::TargetObject(target);
    return object && object->IsSubprogParam();
}

// The targets that get drivers: each element of an aggregate target, else the target.
std::vector<const CSExpr *> DrivenTargets(const CSExpr *target)
{
    if (!target->IsAggregate())
        return {target};
    const auto *aggregate = static_cast<const CSAggregateExpr *>(target);
    std::vector<const CSExpr *> elements;
    for (int i = 0; i < aggregate->GetSize(); ++i)
        elements.push_back(aggregate->GetExprAt(i));
    return elements;
}

// A delay written as a literal of value 0: the element goes to the next delta, as without
// AFTER.
bool IsZeroDelay(const CSExpr *delay)
{
    return delay && delay->IsPhysicalLiteral() &&
           static_cast<const CSPhysicalLit *>(delay)->GetValue() == 0;
}

// A first element without delay goes to the next delta: its delay of 0 is checked against
// the reject limit like any written delay, so that a positive limit is an error (LRM 93
// 8.4).
void CheckRejectAgainstZeroDelay(CSElabInfo *info)
{
    CSPhysicalLit zero(CSSymTable::TimeType, 0);
    const CSEId d = zero.CodeGen(info, nullptr, CSModeValue);
    info->AddCode(new CSSingleCode(CSOp_Delay, d));
    d.Done(info, 0, 0);
}

} // namespace

int CSSignalAssignment::RegisterDrivers(CSElabInfo *info, const CSExpr *target)
{
    const bool inSubprogram = info->IsSubprogram();
    CSProcess *process = info->GetEnclosingProcess();
    int registered = 0;
    for (const CSExpr *element : DrivenTargets(target)) {
        if (inSubprogram && IsParameterBased(element))
            continue;
        if (!process) {
            if (inSubprogram)
                MsgNoEnclosingProcess.PrintExpr(target);
            else
                CSError::InternalError(target, __FILE__, __LINE__,
                                       "Bad target. Prefix is a function call?");
            return -1;
        }
        process->AddDriver(element);
        ++registered;
    }
    return registered;
}

void VhdlStmtSignalCheckSetUp(CSElabInfo *info, CSExpr *target)
{
    if (info->IsSubprogram())
        return;
    // The check belongs to the run-time signal, so it is attached once before the run.
    const int previous = info->SetCurCodeSection(CSSection_Epilog);
    if (VhdlStmtIsSimpleObjectName(target)) {
        info->AddCode(new CSSingleCode(CSOp_SubtypeCheck,
                                       static_cast<CSNameExpr *>(target)->GetValue()->GetEIdRef()));
    } else {
        CSEId item;
        const CSEId signal = VhdlStmtSignalReference(info, target, item);
        info->AddCode(new CSSingleCode(CSOp_SubtypeCheck, signal));
        info->PopId(item.GetSlot());
    }
    info->SetCurCodeSection(previous);
}

void CSSignalAssignment::StmtCodeGen(CSElabInfo *info, POSITION)
{
    if (!m_waveform || m_waveform->GetSize() == 0)
        return;
    info->AddMarker(this);
    CSExpr::EVALStatic(m_target);
    RegisterDrivers(info, m_target);

    bool givenMechanism = false;
    if (m_mechanism == CSDelayTransport) {
        info->AddCode(new CSMiscCode(CSOp_Transport));
        givenMechanism = true;
    } else if (m_reject) {
        CSExpr::EVALStatic(m_reject);
        const CSEId reject = m_reject->CodeGen(info, nullptr, CSModeValue);
        info->AddCode(new CSSingleCode(CSOp_Reject, reject));
        reject.Done(info, 0, 0);
        givenMechanism = true;
    }

    const CSType *type = m_target->GetType();
    const bool composite = type && type->IsCompositeType();
    const bool scalar = type && type->IsScalarType();
    bool delayed = false;
    bool checkSetUp = false;
    for (int i = 0; i < m_waveform->GetSize(); ++i) {
        auto *element = static_cast<CSWaveExpr *>(m_waveform->GetAt(i));
        element->EvalStatic();
        CSExpr *delay = IsZeroDelay(element->GetDelay()) ? nullptr : element->GetDelay();
        CSExpr *value = element->GetWave();
        if (value && value->IsNullExpr())
            value = nullptr; // a null transaction
        if (delay) {
            delayed = true;
            int opcode = i == 0 ? CSOp_Delay : CSOp_DelayNext;
            // A positive literal first delay of a plain assignment needs no run-time checks.
            if (i == 0 && !givenMechanism && delay->IsPhysicalLiteral() &&
                static_cast<const CSPhysicalLit *>(delay)->GetValue() > 0)
                opcode = CSOp_DelayUnchecked;
            const CSEId d = delay->CodeGen(info, nullptr, CSModeValue);
            info->AddCode(new CSSingleCode(opcode, d));
            d.Done(info, 0, 0);
        } else if (i == 0 && m_reject) {
            CheckRejectAgainstZeroDelay(info);
        }

        if (m_target->IsAggregate()) {
            VhdlStmtAssignAggregate(info, static_cast<CSAggregateExpr *>(m_target), value,
                                    CSModeDrive);
            continue;
        }
        CSExpr *same = composite && value && value->IsAggregate()
                           ? static_cast<CSAggregateExpr *>(value)->AllElementsScalarAndSame()
                           : nullptr;
        if (same) {
            // (OTHERS => '1'): one scalar onto every element signal.
            const CSEId scalarValue = same->CodeGen(info, nullptr, CSModeValue);
            const CSEId target = m_target->CodeGen(info, nullptr, CSModeValue);
            info->AddCode(new CSCodeUnaryOp(CSOp_DriveArrayElements, target, scalarValue));
            scalarValue.Done(info, 0, 0);
            target.Done(info, m_target, 0);
        } else if (composite && !VhdlStmtIsSimpleObjectName(m_target)) {
            const CSEId target = m_target->CodeGen(info, nullptr, CSModeValue);
            if (value) {
                const CSEId v = value->CodeGen(info, nullptr, CSModeValue);
                info->AddCode(new CSCodeUnaryOp(CSOp_AssignComposite, target, v));
                v.Done(info, value, 0);
            } else {
                info->AddCode(new CSCodeUnaryOp(CSOp_NullComposite, target, target));
            }
            target.Done(info, m_target, 0);
        } else if (value) {
            const CSEId v = value->CodeGen(info, nullptr, CSModeValue);
            // LRM 93 8.4.1: a value outside the target's subtype is an error of the
            // statement that computes it, not of the later update.
            VhdlStmtSubtypeCheck(info, type, value, v);
            m_target->CodeGen(info, &v, CSModeDrive);
            v.Done(info, value, 0);
            if (!checkSetUp && scalar && type->NeedSubTypeCheck(value)) {
                VhdlStmtSignalCheckSetUp(info, m_target);
                checkSetUp = true;
            }
        } else {
            m_target->CodeGen(info, &CSEId::NullId, CSModeDrive);
        }
    }
    if (givenMechanism || delayed)
        info->AddCode(new CSCodeClearSimFlags);
}

// ---------------------------------------------------------------------------------------
// Procedure calls

void CSProcedureCall::GenerateDrivers(CSElabInfo *info)
{
    CSProcess *process = info->GetEnclosingProcess();
    if (!process)
        return;
    for (int i = 0; i < m_call->GetNumParams(); ++i) {
        CSActualParamBase *association = m_call->GetParam(i);
        const CSName *formal = association ? association->GetName() : nullptr;
        if (!formal || !formal->IsSignal() ||
            (formal->GetMode() != CSModeOut && formal->GetMode() != CSModeInout))
            continue;
        CSExpr *actual = nullptr;
        if (!association->GetActualBaseNameWithin(&actual) || !actual) {
            CSError::InternalError(m_call, __FILE__, __LINE__, "Actual name not found?");
            return;
        }
        if (!IsParameterBased(actual))
            process->AddDriver(actual);
    }
}
