// Elaboration of declarations: data objects by the general rule (their type creates the
// storage and initial value), deferred constants, object aliases, non-object aliases, file
// objects, implicit signals, record fields, and subprograms with their records and bodies.
#include <vector>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Expressions/CSAttrExpr.h"
#include "Expressions/CSExpr.h"
#include "Expressions/CSFunctionCall.h"
#include "Expressions/CSNameExpr.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlStmt/CSStatement.h"
#include "VhdlTypes/CSAliasedName.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSFileName.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSRecordField.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlTypes/CSType.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlVM/CSAccelIds.h"
#include "VhdlVM/CSCode.h"
#include "VhdlVM/CSCodeSim.h"
#include "VhdlVM/CSElabInfo.h"

namespace {

const CSError MsgDeferredConstant(CSErr_Error, "CSSIM0048",
                                  "Deferred constant '%s' must be defined in a package body. No "
                                  "package body?");

// Entity classes of the acceleration attribute.
constexpr int kAccelFunctionClass = 8;
constexpr int kAccelProcedureClass = 7;

void ElaborateTypeOf(CSType *type, CSElabInfo *info)
{
    if (!type || type->IsElaborated())
        return;
    if (type->IsSliceType()) {
        // A slice type is elaborated again wherever it is used.
        if (auto *slice = dynamic_cast<CSCArrayType *>(type))
            slice->DoElaborate(info);
        type->MakeElaborated();
        return;
    }
    type->ElaborateSafe(info);
}

// The symbol a simple name expression names, or null.
CSName *SimpleNameOf(const CSExpr *expr)
{
    const auto *name = dynamic_cast<const CSNameExpr *>(expr);
    return name ? name->GetValue() : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Data objects

void CSName::Elaborate(CSElabInfo *info)
{
    CSType *type = GetType();
    ElaborateTypeOf(type, info);
    if (IsAlias()) {
        ElaborateAlias(info);
        return;
    }
    if (!IsSubprogParam() || GetMode() == CSModeOut)
        CSExpr::EVALStatic(m_value);
    if (!type)
        return;
    type->CreateFrameObject(info, this);
    // Equal constant arrays of the design share one run-time value.
    if (!info->IsSubprogram() && type->IsArrayType() && IsConstant())
        info->AddCode(new CSSingleCode(CSOp_InternArray, GetEId()));
}

void CSConstant::Elaborate(CSElabInfo *info)
{
    // An object alias of a constant is no deferred constant, whatever its value.
    if (IsDeferredConstant() && !IsAlias())
        MsgDeferredConstant.PrintSymbol(this, GetNameStr());
    CSName::Elaborate(info);
}

void CSName::ElaborateAlias(CSElabInfo *info)
{
    if (!m_value) {
        CSError::InternalError(this, __FILE__, __LINE__, "Cant find alias target?");
        return;
    }
    CSExpr::EVALStatic(m_value);
    CSType *subtype = GetType();
    const CSType *firstType = m_value->GetType();
    // LRM 93 4.3.3.1: an alias of a whole object with the object's own subtype is the
    // object itself.
    for (CSName *named = SimpleNameOf(m_value);
         named && (!subtype || !subtype->IsArrayType() || subtype == firstType);
         named = SimpleNameOf(m_value)) {
        if (!named->IsSpecialAlias()) {
            if (named->GetEId().IsNull())
                CSElabInfo::HandleForwardReference(named);
            SetEId(named->GetEId());
            return;
        }
        CSExpr *target = named->GetDefaultValue();
        if (!target) {
            CSError::InternalError(this, __FILE__, __LINE__, "Cant find alias target?");
            return;
        }
        delete m_value;
        m_value = target->Dup();
    }
    info->AddMarker(this);

    if (subtype && subtype->IsArrayType()) {
        const auto *array = static_cast<const CSUCArrayType *>(subtype);
        if (array->GetNumDimensions() != 1) {
            CSError::InternalError(this, __FILE__, __LINE__,
                                   "Different subtype for multi-dim-array alias?");
            return;
        }
        const CSEId id = info->GetNextVarId(1, this);
        SetEId(id);
        info->MarkComposite(id);
        const CSEId value = m_value->CodeGen(info, nullptr, 0);
        const CSName *named = SimpleNameOf(m_value);
        if (named && named->GetType() == subtype) {
            info->AddCode(new CSDoubleCode(CSOp_ShareComposite, id, value));
        } else {
            ElaborateTypeOf(subtype, info);
            if (subtype->GetEId().IsNull()) {
                CSError::InternalError(this, __FILE__, __LINE__, "Unelaborated alias type");
                return;
            }
            info->AddCode(new CSTripleCode(CSOp_MakeAlias, id, value, subtype->GetEId()));
        }
        value.Done(info, 1, 0);
        return;
    }
    if (subtype && subtype->IsRecordType()) {
        const CSEId id = info->GetNextVarId(1, this);
        SetEId(id);
        const CSEId value = m_value->CodeGen(info, nullptr, 0);
        info->AddCode(new CSDoubleCode(CSOp_ShareComposite, id, value));
        info->MarkComposite(id);
        value.Done(info, 1, 0);
        return;
    }
    // A scalar part of an object: every use is generated from the target expression.
    MakeSpecialAlias();
}

void CSAliasedName::Elaborate(CSElabInfo *info)
{
    if (m_aliased->IsSubprogram())
        return;
    if (GetDefaultValue())
        CSName::Elaborate(info);
    if (GetType() && !GetType()->IsElaborated())
        GetType()->ElaborateSafe(info);
    else if (!m_aliased->IsElaborated())
        m_aliased->ElaborateSafe(info);
    SetEId(m_aliased->GetEId());
}

void CSRecordField::Elaborate(CSElabInfo *info)
{
    if (GetType() && !GetType()->IsElaborated())
        GetType()->ElaborateSafe(info);
}

// ---------------------------------------------------------------------------------------
// Files

void CSFileName::Elaborate(CSElabInfo *info)
{
    if (IsAlias()) {
        CSName::Elaborate(info);
        return;
    }
    if (GetType() && !GetType()->IsElaborated())
        GetType()->ElaborateSafe(info);
    const CSEId id = info->GetNextVarId(1, this);
    SetEId(id);
    info->MarkFileVar(id);
    if (IsSubprogParam())
        *CSElabInfoBase::GetData(id) = 0;
    else if (info->IsSubprogram())
        info->GetSubprogram()->AddFile(this);

    if (!m_openKind && !m_fileName) {
        info->AddCode(new CSSingleCode(CSOp_FileNew, id));
        return;
    }
    const DWORD readMode = 0;
    const CSEId kind = m_openKind ? CSExpr::ExprCodeGen(m_openKind, info, nullptr, 0)
                                  : info->GetNextConstId(1, &readMode);
    if (m_fileName) {
        const CSEId name = CSExpr::ExprCodeGen(m_fileName, info, nullptr, 0);
        info->AddMarker(this);
        // The run-time takes the external name before the open kind.
        info->AddCode(new CSTripleCode(CSOp_FileNewNamed, id, name, kind));
        name.Done(info, m_fileName, 0);
    } else {
        info->AddCode(new CSDoubleCode(CSOp_FileNewKind, id, kind));
    }
    kind.Done(info, 0, 0);
}

void CSFileNameParam::Elaborate(CSElabInfo *info)
{
    SetEId(info->GetNextVarId(1, this));
}

// ---------------------------------------------------------------------------------------
// Implicit signals

void CSImplicitSignal::Elaborate(CSElabInfo *info)
{
    CSName::Elaborate(info);
    switch (m_attribute) {
    case CSAttrDelayed:
        return;
    case CSAttrStable:
    case CSAttrQuiet:
    case CSAttrTransaction:
        break;
    default:
        CSError::InternalError(this, __FILE__, __LINE__, "bad signal attr");
        return;
    }
    // The prefix as a signal reference: its signal object in the slot before its value.
    const CSType *prefixType = m_prefix->GetType();
    const int slots = prefixType && prefixType->IsDoubleWordType() ? 3 : 2;
    CSEId prefix = info->GetNextStackId(slots);
    CSElabInfo::IncrementId(prefix, 1);
    m_prefix->CodeGen(info, &prefix, 1);
    const DWORD zeroTime[2] = {0, 0};
    const CSEId time = m_parameter ? CSExpr::ExprCodeGen(m_parameter, info, nullptr, 0)
                                   : info->GetNextConstId(2, zeroTime);
    info->AddCode(new CSAttachImplicitSignal(m_attribute, GetEId(), prefix, time));
    prefix.Done(info, m_prefix, 1);
    if (m_parameter)
        time.Done(info, 0, 0);
}

// ---------------------------------------------------------------------------------------
// Subprograms

namespace {

// A subprogram of an accelerated package that built-in routines serve. The VITAL
// subprograms keep their bodies: a call inside a subprogram runs it, and so do the calls
// of an instance past its last object position and of the subprograms without objects.
bool IsServedByBuiltins(const CSProcedureName *subprogram)
{
    if (!subprogram->IsAccelerated())
        return false;
    const int code = CSFunctionCall::GetAccelMap(
        subprogram, subprogram->IsFunctionName() ? kAccelFunctionClass : kAccelProcedureClass);
    return code >= 0 && CSAccelClassOf(code) != CSAccelVital &&
           CSAccelClassEnabled(CSAccelClassOf(code));
}

// The result slots of a function (64-bit results take two), 0 for a procedure.
int ResultSlots(const CSProcedureName *subprogram)
{
    if (!subprogram->IsFunctionName())
        return 0;
    const CSType *type = subprogram->GetType();
    return type && type->IsDoubleWordType() ? 2 : 1;
}

} // namespace

void CSProcedureName::Elaborate(CSElabInfo *caller)
{
    if (IsImplicit() || !HasBody() || IsElaborated() || (caller && IsServedByBuiltins(this)))
        return;
    if (!caller || caller->GetPhase() == CSElabPhase_First) {
        if (m_elabUnit < 0) {
            CSElabInfo *declaring = caller ? caller : CSElabInfo::FindElabInfo(GetSymOwner());
            if (!declaring) {
                CSError::InternalError(this, __FILE__, __LINE__, "elaboration error");
                return;
            }
            CreateRecord(declaring);
        }
        if (caller)
            return;
    }
    GenerateBody();
}

void CSProcedureName::CreateRecord(CSElabInfo *declaring)
{
    auto *record =
        new CSElabInfo(m_scope, 0, GetNameStr(), m_scope ? m_scope->GetLocalSymbolCount() : 0);
    record->SetSubprogram(this);
    const CSElabInfo *region = declaring;
    while (region && region->IsSubprogram())
        region = region->GetHierParent();
    // A package's subprogram has no place in the hierarchy.
    if (region && region != CSElabInfo::GetPackagesRecord())
        record->SetHierParent(declaring, nullptr);
    m_elabUnit = static_cast<short>(record->GetCurrentUnit());

    if (const int result = ResultSlots(this)) {
        ElaborateTypeOf(GetType(), declaring);
        record->GetNextStackId(result);
    }
    for (int i = 0; m_formals && i < m_formals->GetSize(); ++i) {
        CSName *formal = m_formals->GetName(i);
        ElaborateTypeOf(formal->GetType(), declaring);
        formal->ElaborateSafe(record);
        // A scalar signal read by a procedure follows the signal while the procedure waits.
        const CSType *type = formal->GetType();
        if (!IsFunctionName() && formal->IsSignal() && type && type->IsScalarType() &&
            formal->GetMode() != CSModeOut)
            record->AddScalarSigObject(formal->GetEId().GetSlot());
    }
    record->SetEnclosingProcess(declaring->GetEnclosingProcess());
}

void CSProcedureName::GenerateBody()
{
    CSElabInfoBase *unit = CSElabInfoBase::GetElabInfo(m_elabUnit);
    if (!unit) {
        CSError::InternalError(this, __FILE__, __LINE__, "elaboration error");
        return;
    }
    CSElabInfo *record = unit->GetParent();
    SetEId(CSEId(m_elabUnit, -ResultSlots(this)));
    MakeElaborated();
    if (m_scope)
        m_scope->Elaborate(record, 1);
    m_body->Simplify();
    for (int i = 0; i < m_body->GetSize(); ++i) {
        CSStatement *statement = m_body->GetAt(i);
        if (CSSymTable *scope = statement->GetSymTable())
            scope->Elaborate(record, 1);
        statement->StmtCodeGen(record, nullptr);
    }
    CSCodeStream *stream = record->GetCodeStream();
    const POSITION last = stream->GetInsertPos();
    if (!last || stream->GetAt(last)->GetOpcode() != CSOp_Return) {
        RemoveFiles(record);
        record->FreeComposites();
        if (IsFunctionName())
            record->AddCode(new CSCodeBadReturn);
        else
            record->AddCode(new CSCodeProcReturn);
    }
    // Every RETURN closed the files too: the list is done with only now.
    delete m_files;
    m_files = nullptr;
    record->CombineCode();
    record->FreeExtraSpace();
}

int CSProcedureName::GetElabUnitId()
{
    if (m_elabUnit < 0)
        Elaborate(nullptr);
    return m_elabUnit;
}

void CSProcedureName::RemoveFiles(CSElabInfo *info)
{
    if (!m_files)
        return;
    for (int i = 0; i < m_files->GetSize(); ++i)
        info->AddCode(new CSSingleCode(CSOp_FileDelete, m_files->GetAt(i)->GetEId()));
}
