// Code generation of processes and of the concurrent statements that stand in them: the
// wire attempt (a process whose whole effect is a copy of one signal onto another runs as
// a wire process without code), the body of a process with a sensitivity list or with WAIT
// statements, the prolog that makes its drivers and its sensitivity, and the conditional
// and selected assignments, which carry one statement marker for the whole statement.
#include <cstdint>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Expressions/CSActualParams.h"
#include "Expressions/CSFunctionCall.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSPrefixedExpr.h"
#include "Expressions/CSVitalCodeGen.h"
#include "Expressions/CSWaveExpr.h"
#include "VhdlStmt/CSCaseStmt.h"
#include "VhdlStmt/CSIfStmt.h"
#include "VhdlStmt/CSProcedureCall.h"
#include "VhdlStmt/CSProcess.h"
#include "VhdlStmt/CSSignalAssignment.h"
#include "VhdlStmt/CSWaitStmt.h"
#include "VhdlStmt/VhdlStmtInternal.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSType.h"
#include "VhdlVM/CSAccelIds.h"
#include "VhdlVM/CSCode.h"
#include "VhdlVM/CSCodeSim.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSOpcodes.h"
#include "VhdlVM/CSRTComposite.h"
#include "VhdlVM/CSRTProcess.h"
#include "VhdlVM/CSRTSignal.h"
#include "VhdlVM/CSRTVitalWireProcess.h"
#include "VhdlVM/CSRTWireProcess.h"

namespace {

// The driver instruction of a scalar signal by the class of its values.
int ScalarDriverOpcode(const CSType *type)
{
    switch (CSTypeToRTDataType(type, 0)) {
    case CSRTData_Float:
        return CSOp_AddDriver8;
    case CSRTData_Physical:
        return CSOp_AddDriver8b;
    default:
        return CSOp_AddDriver4;
    }
}

// The object a name designates: itself for a simple name, the prefix's object for an
// indexed, slice or selected name; null for anything else.
const CSName *NamedObject(const CSExpr *expr)
{
    if (expr->IsNameExpr())
        return static_cast<const CSNameExpr *>(expr)->GetValue();
    if (expr->IsPrefixedExpr())
        return static_cast<const CSPrefixedExpr *>(expr)->GetPrefixName();
    return nullptr;
}

bool IsSlice(const CSExpr *expr)
{
    return dynamic_cast<const CSSliceExpr *>(expr) != nullptr;
}

// The drivers of the running process for a signal: 884 for every element of a composite
// signal, else 878, 880 or 882 by the class of its values.
void AddDrivers(CSElabInfo *info, const CSExpr *signal)
{
    VhdlStmtSignalOperation(info, signal, CSOp_AddCompositeDrivers,
                            ScalarDriverOpcode(signal->GetType()));
}

// The run-time signal of a signal name, the prolog gathered so far run first so that it
// exists, and a name other than an object's computed at once: a scalar's signal object, or
// the signal whose whole value a composite is. Null for a composite that is no signal's
// value or that is a one-dimensional part of a larger array. elements receives the number
// of scalar elements of a composite.
CSRTSignal *RunTimeSignal(CSElabInfo *info, CSExpr *name, CSStatement *statement, int &elements)
{
    info->ConsumePrologCode();
    const CSType *type = name->GetType();
    if (!type->IsCompositeType())
        return CSElabInfo::GetSignalScalar(info, name, statement);
    CSRTComposite *value = CSElabInfo::GetCompositeValue(info, name, statement);
    elements = value->GetNumBasicElements();
    CSRTSignal *signal = nullptr;
    // A view on a parent array of another length is no signal's whole value.
    if (value->IsSignal() && value->IsArray() == (type->IsArrayType() ? 1 : 0) &&
        !value->IsArrayAlias())
        signal = static_cast<CSRTSignal *>(value->GetSigOwner());
    value->Deref();
    return signal;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Wires

CSRTProcessBase *CSSignalAssignment::StmtCodeGenWire(CSElabInfo *info, CSProcess *process)
{
    if (!m_waveform || m_reject || m_target->IsAggregate() || m_waveform->GetSize() != 1)
        return nullptr;
    CSExpr::EVALStatic(m_waveform->ElementAt(0));
    auto *element = static_cast<CSWaveExpr *>(m_waveform->GetAt(0));
    CSExpr *value = element->GetWave();
    if (!value || value->IsNullExpr())
        return nullptr;
    CSRTWireDelayMode mode = CSWire_NoDelay;
    int64_t delay = 0;
    if (const CSExpr *after = element->GetDelay()) {
        if (!after->IsPhysicalLiteral())
            return nullptr;
        delay = static_cast<const CSPhysicalLit *>(after)->GetValue();
        // A negative delay is an error the assignment reports when it runs.
        if (delay < 0)
            return nullptr;
        mode = m_mechanism == CSDelayTransport ? CSWire_Transport : CSWire_Inertial;
    }
    const CSName *source = NamedObject(value);
    if (!source || !source->IsSignal())
        return nullptr;
    CSExpr::EVALStatic(m_target);
    if (!m_target->IsLocallyStaticName() || !value->IsLocallyStaticName() || !NamedObject(m_target))
        return nullptr;
    const CSType *type = m_target->GetType();
    if (!type)
        return nullptr;
    if (type->IsCompositeType() && (IsSlice(m_target) || IsSlice(value)))
        return nullptr;
    // A value that may be outside the target's subtype is checked by the statement.
    if (type->IsScalarType() && type->NeedSubTypeCheck(value))
        return nullptr;

    int targetElements = 0;
    int valueElements = 0;
    CSRTSignal *targetSignal = RunTimeSignal(info, m_target, this, targetElements);
    CSRTSignal *valueSignal = RunTimeSignal(info, value, this, valueElements);
    // Arrays of different lengths cannot be wired element by element.
    if (!targetSignal || !valueSignal || targetElements != valueElements)
        return nullptr;
    const int dataType = valueSignal->GetType();
    if (dataType != targetSignal->GetType() || dataType < CSRTData_Byte ||
        dataType > CSRTData_Record)
        return nullptr;
    CSRTProcessBase *wire =
        CSRTNewWireProcess(info, process, targetSignal, valueSignal, mode, delay);
    RegisterDrivers(info, m_target);
    // The wire reads its source as code would, also when woken by another signal: a wire
    // into the source must keep its delta cycle.
    CSElabInfo::NoteSignalRead(value);
    return wire;
}

namespace {

// The VITAL function number of a concurrent call that a VITAL wire process can run: a wire
// or signal delay whose actuals other than its signals are fixed for the run; -1 else.
int WireDelayNumber(CSElabInfo *info, const CSFunctionCall *call)
{
    const CSProcedureName *callee = call->GetSubprogramName();
    if (!callee || !callee->IsAccelerated() || !CSAccelClassEnabled(CSAccelVital))
        return -1;
    const int id = CSFunctionCall::GetAccelMap(callee, CSTagProcedure);
    if (id == -1) {
        CSError::InternalError(call, __FILE__, __LINE__, "Acceleration id not found");
        return -1;
    }
    const int number = CSAccelNumberOf(id);
    if (CSAccelClassOf(id) != CSAccelVital ||
        (number != CSVF_WireDelay && number != CSVF_WireDelay01 && number != CSVF_WireDelay01Z &&
         number != CSVF_SignalDelay))
        return -1;
    for (int i = 0; i < call->GetNumParams(); ++i) {
        const CSActualParamBase *association = call->GetParam(i);
        const CSName *formal = association->GetName();
        if (formal->IsSignal())
            continue;
        if (formal->IsVariable() || formal->IsVariableParam() || !association->IsVitalStatic())
            return -1;
    }
    return CSVitalCallIsAccelerable(info, call, number) ? number : -1;
}

} // namespace

CSRTProcessBase *CSProcedureCall::StmtCodeGenWire(CSElabInfo *info, CSProcess *process)
{
    const int number = WireDelayNumber(info, m_call);
    if (number < 0)
        return nullptr;
    int position;
    {
        CSCodeSectionScope epilog(*info, CSSection_Epilog);
        position = CSVitalAccelCodeGen(info, CSEId::NullId, number, m_call, 1);
    }
    if (position < 0)
        return nullptr;
    GenerateDrivers(info);
    auto *wire = new CSRTVitalWireProcess(info, process, position);
    CSExprArray signals;
    m_call->ExtractSensitivity(&signals);
    if (signals.GetSize() > 0) {
        CSCodeSectionScope prolog(*info, CSSection_Prolog);
        info->AddMarker(process);
        info->AddCode(new CSCodeNewProcess(wire));
        VhdlStmtSensitivity(info, &signals);
    }
    return wire;
}

CSRTProcessBase *CSProcess::StmtCodeGenWire(CSElabInfo *info)
{
    const int count = m_statements->GetSize();
    CSStatement *first = m_statements->GetAt(0);
    // A concurrent statement's process may end with a WAIT that holds it once run.
    const auto *wait = count == 2 && IsImplicitProcess()
                           ? dynamic_cast<const CSWaitStmt *>(m_statements->GetAt(1))
                           : nullptr;
    // A wire runs in the ordinary deltas: a postponed process stays a process, which runs
    // last in its time step and is refused a zero-delay assignment there.
    if ((count != 1 && !wait) || IsPostponed())
        return nullptr;
    if (first->IsSigAssignmentStmt()) {
        if (wait && wait->GetSensitivity() && wait->GetSensitivity()->GetSize() > 0) {
            CSError::InternalError(this, __FILE__, __LINE__, "Bad sensitivity");
            return nullptr;
        }
        return static_cast<CSSignalAssignment *>(first)->StmtCodeGenWire(info, this);
    }
    if (auto *call = dynamic_cast<CSProcedureCall *>(first))
        return call->StmtCodeGenWire(info, this);
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Processes

namespace {

// The body of a process into the body section: a sensitivity-list process runs its
// statements and ends with 954; a process with WAIT statements loops (T:, statements,
// 948 T) and resumes where it waited.
CSRTProcessBase *GenerateBody(CSElabInfo *info, CSProcess *process)
{
    CSCodeSectionScope body(*info, CSSection_Body);
    if (!info->IsSectionEmpty(CSSection_Body)) {
        CSError::InternalError(process, __FILE__, __LINE__,
                               "code stream does not exist or is not empty");
        return nullptr;
    }
    CSCodeLabel *top = nullptr;
    if (!process->HasSensitivity()) {
        top = new CSCodeLabel;
        info->AddCode(top);
    }
    // A concurrent statement is one statement to the user: one marker, none inside.
    const bool implicit = process->IsImplicitProcess() != 0;
    const bool markers = info->AreLineMarkersEnabled();
    if (implicit) {
        info->AddMarker(process);
        info->SuppressLineMarkers();
    }
    VhdlStmtGenerateList(process->GetStatements(), info);
    if (implicit && markers)
        info->EnableLineMarkers();
    if (top) {
        info->AddCode(new CSUncondJump(top));
        return new CSRTDynProcess(info, process);
    }
    info->AddCode(new CSMiscCode(CSOp_EndProcess));
    return new CSRTProcess(info, process);
}

} // namespace

void CSProcess::StmtCodeGen(CSElabInfo *info, POSITION)
{
    delete Simplify();
    if (!m_statements || m_statements->GetSize() == 0)
        return;
    info->SetEnclosingProcess(this);
    CSRTProcessBase *process = StmtCodeGenWire(info);
    if (!process)
        process = GenerateBody(info, this);
    if (!process)
        return;
    const bool sensitive = HasSensitivity() != 0;
    info->AddProcess(process);
    if (IsPostponed())
        process->SetPostponed();
    if (!m_drivers.empty() || sensitive) {
        CSCodeSectionScope prolog(*info, CSSection_Prolog);
        info->AddMarker(this);
        info->AddCode(new CSCodeNewProcess(process));
        for (const CSExpr *driver : m_drivers)
            AddDrivers(info, driver);
        ClearDrivers();
        if (sensitive)
            VhdlStmtSensitivity(info, m_sensitivity);
    }
    info->SetEnclosingProcess(nullptr);
}

// ---------------------------------------------------------------------------------------
// Conditional and selected assignments

namespace {

// Sets the global switch for the span of one statement's code and restores it after.
class NoMarkersScope {
public:
    NoMarkersScope() : m_previous(CSGlobalOptionNoMarkers) { CSGlobalOptionNoMarkers = 1; }
    ~NoMarkersScope() { CSGlobalOptionNoMarkers = m_previous; }
    NoMarkersScope(const NoMarkersScope &) = delete;
    NoMarkersScope &operator=(const NoMarkersScope &) = delete;

private:
    int m_previous;
};

} // namespace

void CSWhenElseStmt::StmtCodeGen(CSElabInfo *info, POSITION at)
{
    info->AddMarker(this);
    NoMarkersScope noMarkers;
    CSIfStmt::StmtCodeGen(info, at);
}

void CSWithSelectStmt::StmtCodeGen(CSElabInfo *info, POSITION at)
{
    info->AddMarker(this);
    NoMarkersScope noMarkers;
    CSCaseStmt::StmtCodeGen(info, at);
}
