// Code generation of calls of subprograms written in VHDL: the callee's frame is
// prepared, the actuals are stored into its formal slots, the call runs, and the result or
// the OUT and INOUT formals come back. A composite formal shares its actual's value, unless
// it is a constant whose value could change while the callee holds it. A subprogram that
// calls itself cannot store into its own formal slots (they are the caller's too): its
// arguments go into temporaries that the call instruction copies into the callee's fresh
// frame.
#include <vector>

#include "Common/CSError.h"
#include "Expressions/CSActualParams.h"
#include "Expressions/CSFunctionCall.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSPrefixedExpr.h"
#include "Expressions/CSQualifiedExpr.h"
#include "Expressions/CSTypeConversion.h"
#include "Expressions/ExpressionsInternal.h"
#include "VhdlStmt/CSProcedureReach.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSType.h"
#include "VhdlVM/CSCode.h"
#include "VhdlVM/CSCodeComposite.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSOpcodes.h"

namespace {

bool IsDoubleWord(const CSType *type)
{
    return type && type->IsDoubleWordType();
}

bool IsComposite(const CSType *type)
{
    return type && type->IsCompositeType();
}

// The callee reads the formal's incoming value: signals, composites (shared references),
// files, and IN or INOUT formals. An OUT scalar starts undefined.
bool ReceivesActual(const CSName *formal)
{
    const CSPortMode mode = formal->GetMode();
    return formal->IsSignal() || IsComposite(formal->GetType()) || formal->IsFileName() ||
           mode == CSModeIn || mode == CSModeInout;
}

// A scalar formal whose value goes back to its actual after the call.
bool CopiesBack(const CSName *formal)
{
    const CSPortMode mode = formal->GetMode();
    return !formal->IsSignal() && !IsComposite(formal->GetType()) &&
           (mode == CSModeOut || mode == CSModeInout);
}

// A constant formal of composite type holds a reference to the value it receives: the
// value is passed by reference (LRM 93 2.1.1.1), not copied for the call.
bool HoldsReference(const CSName *formal)
{
    return formal->IsConstantParam() && IsComposite(formal->GetType());
}

// Whether a variable can change while the callee runs: a procedure or an impure function
// may assign one; a pure function reaches no object declared outside it.
bool MayChangeVariables(const CSProcedureName *callee)
{
    return !callee->IsFunctionName() || callee->IsImpure();
}

// Whether a signal can change while the callee runs: only at a WAIT, which a procedure
// reaches in its body or in the procedures it calls. A body that is not loaded may wait.
bool MayWait(const CSProcedureName *callee)
{
    return !callee->IsFunctionName() &&
           CSReachesWait(callee, CSElaboratedProcedure) != CSCallReach::No;
}

// The object whose value an actual hands on: the object it names (through indices, slices
// and fields), also under qualified expressions and type conversions, which pass their
// operand's value on; null for any other expression, whose value the code computes.
const CSName *ObjectHandedOn(const CSExpr *actual)
{
    while (true) {
        if (const auto *qualified = dynamic_cast<const CSQualifiedExpr *>(actual))
            actual = qualified->GetExpr();
        else if (actual->IsTypeConversion())
            actual = static_cast<const CSTypeConversion *>(actual)->GetExpr();
        else
            break;
    }
    if (actual->IsNameExpr())
        return static_cast<const CSNameExpr *>(actual)->GetValue();
    if (actual->IsPrefixedExpr())
        return static_cast<const CSPrefixedExpr *>(actual)->GetPrefixName();
    return nullptr;
}

// The id one slot past id (the value part after a signal slot, the high half of a 64-bit
// value).
CSEId NextSlot(const CSEId &id)
{
    CSEId next = id;
    CSElabInfo::IncrementId(next, 1);
    return next;
}

// The copy of a function's result (slot -1 of the returned frame, or -2 and -1) into id.
CSCode *ResultCopy(const CSEId &id, bool wide)
{
    if (wide)
        return new CSCodeDoneFunc2(id);
    return new CSCodeDoneFunc1(id);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Associations

void CSActualParamBase::CodeGenIn(CSElabInfo *info, const CSEId *where,
                                  const CSProcedureName *callee)
{
    CSName *formal = GetName();
    if (!m_actual || !formal || !ReceivesActual(formal))
        return;
    const CSEId destination = where ? *where : formal->GetEId();
    if (HoldsReference(formal) && MayChangeVariables(callee) &&
        CodeGenHeldValue(info, destination, callee))
        return;
    m_actual->CodeGen(info, &destination, formal->IsSignal() ? CSModeSignalRef : CSModeValue);
    if (!formal->IsSignal())
        ExpressionsCheckActual(info, formal, m_actual, destination);
}

bool CSActualParamBase::CodeGenHeldValue(CSElabInfo *info, const CSEId &destination,
                                         const CSProcedureName *callee)
{
    // The formal is a constant: the value of its actual at the call. An object named by the
    // actual is passed by reference, but a signal's value changes at a WAIT and so is
    // copied for a callee that may wait.
    const CSName *object = ObjectHandedOn(m_actual);
    const bool copiedSignal = object && object->IsSignal() && MayWait(callee);
    if (object && !copiedSignal)
        return false;
    // The value of an expression may still be an object's when a function handed on its
    // parameter or an object it reaches: the object instruction takes a temporary over when
    // nothing else holds it and copies it otherwise. A value that is no temporary is a
    // constant's.
    const CSEId value = m_actual->CodeGen(info, nullptr, CSModeValue);
    if (copiedSignal || value.IsStackId())
        info->AddCode(
            new CSCodeCreateCArray(CSOp_CreateUCArray, destination, value, GetName()->GetType()));
    else
        info->AddCode(new CSCodeUnaryOp(CSOp_CompositeMove, destination, value));
    info->PopId(value.GetSlot());
    return true;
}

void ExpressionsCheckActual(CSElabInfo *info, const CSName *formal, const CSExpr *actual,
                            const CSEId &value)
{
    const CSType *type = formal ? formal->GetType() : nullptr;
    if (type && type->IsScalarType() && type->NeedSubTypeCheck(actual))
        type->AddSubtypeCheck(info, value, actual);
}

void CSActualParamBase::CodeGenOut(CSElabInfo *info, const CSEId *where)
{
    CSName *formal = GetName();
    if (!m_actual || !formal || !CopiesBack(formal))
        return;
    const CSEId own = formal->GetEId();
    if (where)
        formal->SetEId(*where);
    // A formal part is a conversion function applied to the formal (LRM 93 4.3.2.2).
    CSExpr *formalPart = GetFormal();
    const CSEId value =
        formalPart ? formalPart->CodeGen(info, nullptr, CSModeValue) : formal->GetEId();
    if (where)
        formal->SetEId(own);

    CSExpr *actual = nullptr;
    CSName *base = GetActualBaseNameWithin(&actual);
    if (!base || !actual) {
        CSError::InternalError(m_actual, __FILE__, __LINE__, "no actual found");
        return;
    }
    actual->CodeGen(info, &value, CSModeStore);
    if (formalPart)
        value.Done(info, formalPart, 0);
    if (base->IsVariable())
        CSElabInfo::DoVariableAssignMonitor(actual, info);
}

// ---------------------------------------------------------------------------------------
// Calls

CSEId CSFunctionCall::CodeGenUserDefined(CSElabInfo *info, const CSEId *target)
{
    CSProcedureName *callee = GetSubprogramName();
    const int unit = callee ? callee->GetElabUnitId() : -1;
    if (unit < 0) {
        CSError::InternalError(this, __FILE__, __LINE__, "subprogram without body?");
        return CSEId();
    }
    const bool function = callee->IsFunctionName() != 0;
    // Only a call of the subprogram being generated takes the recursive form: its
    // instruction reads the arguments from the frame it copies from the caller's, which
    // is the callee's own frame for any other callee. A formal part (a conversion of an
    // OUT formal) is read back from the callee's frame below, as the plain copy-back is.
    if (unit == info->GetCurrentUnit())
        return CodeGenRecursive(info, target);

    const CSType *resultType = GetType();
    const CSEId result =
        function ? ExpressionsResultOf(info, target, ExpressionsSlotsOf(resultType)) : CSEId();
    info->AddCode(new CSCodeNewProc(unit));
    for (int i = 0; i < GetNumParams(); ++i)
        GetParam(i)->CodeGenIn(info, nullptr, callee);
    info->AddCode(new CSCodeCallProc(unit));

    if (!function) {
        CodeGenCopyBack(info);
        return CSEId();
    }
    const bool wide = IsDoubleWord(resultType);
    if (result.GetUnit() == info->GetCurrentUnit()) {
        info->AddCode(ResultCopy(result, wide));
        return result;
    }
    // The result copy writes the caller's frame only: a location in another unit (a
    // package variable, say) is reached through a temporary.
    const CSEId temporary = info->GetNextStackId(wide ? 2 : 1);
    info->AddCode(ResultCopy(temporary, wide));
    info->AddCode(new CSCodeUnaryOp(wide ? CSOp_Move2 : CSOp_Load, result, temporary));
    info->PopId(temporary.GetSlot());
    return result;
}

void CSFunctionCall::CodeGenCopyBack(CSElabInfo *info)
{
    // The callee's frame still holds the formals until 900 releases it. A formal part
    // calls its conversion function, which may run only once that frame is released: the
    // formal's value waits in a temporary of the caller meanwhile.
    const int count = GetNumParams();
    std::vector<CSEId> waiting(static_cast<size_t>(count));
    std::vector<char> converted(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        CSActualParamBase *assoc = GetParam(i);
        const CSName *formal = assoc->GetName();
        if (!assoc->GetFormal() || !assoc->GetActual() || !formal || !CopiesBack(formal)) {
            assoc->CodeGenOut(info, nullptr);
            continue;
        }
        const bool wide = IsDoubleWord(formal->GetType());
        const size_t at = static_cast<size_t>(i);
        waiting[at] = info->GetNextStackId(wide ? 2 : 1);
        converted[at] = 1;
        info->AddCode(new CSCodeUnaryOp(wide ? CSOp_Move2 : CSOp_Load, waiting[at],
                                        formal->GetEId()));
    }
    info->AddCode(new CSCodeDoneProc);
    for (int i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(i);
        if (!converted[at])
            continue;
        GetParam(i)->CodeGenOut(info, &waiting[at]);
        info->PopId(waiting[at].GetSlot());
    }
}

CSEId CSFunctionCall::CodeGenRecursive(CSElabInfo *info, const CSEId *target)
{
    CSProcedureName *callee = GetSubprogramName();
    const int unit = callee->GetElabUnitId();
    const bool function = callee->IsFunctionName() != 0;
    const CSType *resultType = GetType();
    const CSEId result =
        function ? ExpressionsResultOf(info, target, ExpressionsSlotsOf(resultType)) : CSEId();

    const int count = GetNumParams();
    std::vector<CSEId> items(static_cast<size_t>(count));
    std::vector<CSEId> values(static_cast<size_t>(count));
    std::vector<short> parameters;
    std::vector<short> arguments;
    std::vector<CSCodeDoneProc::CopyBack> copies;
    auto copyIn = [&](int calleeSlot, const CSEId &argument) {
        parameters.push_back(static_cast<short>(calleeSlot));
        arguments.push_back(static_cast<short>(argument.GetSlot()));
    };
    for (int i = 0; i < count; ++i) {
        CSActualParamBase *assoc = GetParam(i);
        const CSName *formal = assoc->GetName();
        const bool signal = formal->IsSignal() != 0;
        const bool wide = IsDoubleWord(formal->GetType());
        const size_t at = static_cast<size_t>(i);
        items[at] = info->GetNextStackId((wide ? 2 : 1) + (signal ? 1 : 0));
        values[at] = signal ? NextSlot(items[at]) : items[at];
        assoc->CodeGenIn(info, &values[at], callee);

        const int slot = formal->GetEId().GetSlot();
        if (signal)
            copyIn(slot - 1, items[at]);
        if (ReceivesActual(formal)) {
            copyIn(slot, values[at]);
            if (wide)
                copyIn(slot + 1, NextSlot(values[at]));
        }
        if (!function && CopiesBack(formal)) {
            copies.push_back({values[at], static_cast<short>(slot)});
            if (wide)
                copies.push_back({NextSlot(values[at]), static_cast<short>(slot + 1)});
        }
    }
    // A result into the caller's own frame takes the plain result copy; one elsewhere is a
    // copy-back pair of the result's slots below the callee's frame base.
    const bool resultCopy = function && result.GetUnit() == info->GetCurrentUnit();
    if (function && !resultCopy) {
        if (IsDoubleWord(resultType)) {
            copies.push_back({result, -2});
            copies.push_back({NextSlot(result), -1});
        } else {
            copies.push_back({result, -1});
        }
    }
    info->AddCode(new CSCodeCallProcRecursive(unit, std::move(parameters), std::move(arguments)));
    if (resultCopy)
        info->AddCode(ResultCopy(result, IsDoubleWord(resultType)));
    else
        info->AddCode(new CSCodeDoneProc(std::move(copies)));
    for (int i = 0; !function && i < count; ++i)
        GetParam(i)->CodeGenOut(info, &values[static_cast<size_t>(i)]);
    for (const CSEId &item : items)
        info->PopId(item.GetSlot());
    return function ? result : CSEId();
}
