// The IF optimisation: an IF statement with one branch of one assignment or RETURN, and
// at most an ELSE of one statement of the same kind, becomes a conditional move, drive or
// selection (806-836) instead of a jump around each branch. The values must be names or
// literals, so that computing both before the selection has no effect of its own. The
// optimised code keeps what the ordinary code checks: the subtype check of a scalar
// variable or function result, the range check set-up of a scalar signal, and the
// run-time checks of delays, which it leaves to the ordinary code by declining negative
// ones.
#include <array>

#include "Expressions/CSLiteral.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSPrefixedExpr.h"
#include "Expressions/CSWaveExpr.h"
#include "VhdlStmt/CSIfStmt.h"
#include "VhdlStmt/CSReturnStmt.h"
#include "VhdlStmt/CSSignalAssignment.h"
#include "VhdlStmt/VhdlStmtInternal.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSType.h"
#include "VhdlVM/CSCode.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSOpcodes.h"
#include "VhdlVM/CSRTComposite.h"

namespace {

// The value classes of the conditional instructions: 32-bit (byte, integer, enumeration,
// file, access), real, physical, composite.
enum ValueClass { kWord, kReal, kPhysical, kComposite };
using ClassOpcodes = std::array<int, 4>;

constexpr ClassOpcodes kSelectInto{CSOp_SelectMove, CSOp_SelectMove2, CSOp_SelectMove2,
                                   CSOp_SelectCopy};
// Into a fresh slot: a composite is shared, not copied.
constexpr ClassOpcodes kSelectFresh{CSOp_SelectMove, CSOp_SelectMove2, CSOp_SelectMove2,
                                    CSOp_SelectComposite};
constexpr ClassOpcodes kCondMove{CSOp_CondMove, CSOp_CondMove2, CSOp_CondMove2, CSOp_CondCopy};
constexpr ClassOpcodes kCondDrive{CSOp_CondDriveInt, CSOp_CondDriveReal, CSOp_CondDrivePhys,
                                  CSOp_CondAssignComposite};
constexpr ClassOpcodes kSelectDrive{CSOp_SelectDriveInt, CSOp_SelectDriveReal, CSOp_SelectDrivePhys,
                                    CSOp_SelectAssignComposite};

ValueClass ClassOf(const CSType *type)
{
    switch (CSTypeToRTDataType(type, 1)) {
    case CSRTData_Float:
        return kReal;
    case CSRTData_Physical:
        return kPhysical;
    case CSRTData_Array:
    case CSRTData_Record:
        return kComposite;
    default:
        return kWord;
    }
}

int OpcodeFor(const ClassOpcodes &opcodes, const CSType *type)
{
    return opcodes[ClassOf(type)];
}

// Slots of a temporary holding a value of the type.
int SlotsOf(const CSType *type)
{
    const ValueClass valueClass = ClassOf(type);
    return valueClass == kReal || valueClass == kPhysical ? 2 : 1;
}

// A value the optimised forms compute before choosing: a name or a literal, but not NULL
// (a null transaction has no value to choose).
bool IsNameOrLiteral(const CSExpr *value)
{
    return value && !value->IsNullExpr() && (value->IsNameExpr() || value->IsLiteral());
}

const CSName *NameOf(const CSExpr *expr)
{
    return static_cast<const CSNameExpr *>(expr)->GetValue();
}

// A simple name of an object that is no alias: the conditional forms write its slot.
bool IsPlainObjectName(const CSExpr *target)
{
    return target->IsNameExpr() && !NameOf(target)->IsAlias();
}

// Two targets that denote the same object the same way.
bool SameTarget(const CSExpr *a, const CSExpr *b)
{
    if (a->GetRuntimeClass() != b->GetRuntimeClass() || a->GetType() != b->GetType())
        return false;
    if (a->IsNameExpr())
        return NameOf(a) == NameOf(b) && !NameOf(a)->IsAlias();
    if (!a->IsPrefixedExpr())
        return false;
    const CSName *prefix = static_cast<const CSPrefixedExpr *>(a)->GetPrefixName();
    return prefix && prefix == static_cast<const CSPrefixedExpr *>(b)->GetPrefixName() &&
           !prefix->IsAlias() && VhdlStmtText(a) == VhdlStmtText(b);
}

// The one statement of a branch; null when it has none or several.
CSStatement *OnlyStatement(const CSStatementArray *list)
{
    return list && list->GetSize() == 1 ? list->GetAt(0) : nullptr;
}

// Of two values (b may be null), one that needs the subtype check of type; null when
// neither does.
const CSExpr *ValueToCheck(const CSType *type, const CSExpr *a, const CSExpr *b)
{
    if (!type->IsScalarType())
        return nullptr;
    if (type->NeedSubTypeCheck(a))
        return a;
    return b && type->NeedSubTypeCheck(b) ? b : nullptr;
}

// The value and delay of a signal assignment the optimised forms take: inertial without
// REJECT, one waveform element whose value is a name or literal and whose delay is absent
// or a literal that is not negative (a negative one is left to the checks of 868).
struct SimpleWave {
    CSExpr *value = nullptr;
    const CSPhysicalLit *delay = nullptr;
};

bool GetSimpleWave(CSSignalAssignment *assignment, SimpleWave &wave)
{
    const CSExprArray *waveform = assignment->GetWaveform();
    if (assignment->GetDelayMechanism() != CSDelayInertial || assignment->GetRejectExpr() ||
        !waveform || waveform->GetSize() != 1)
        return false;
    const auto *element = static_cast<const CSWaveExpr *>(waveform->GetAt(0));
    const CSExpr *delay = element->GetDelay();
    if (!IsNameOrLiteral(element->GetWave()) || (delay && !delay->IsPhysicalLiteral()))
        return false;
    wave.value = element->GetWave();
    wave.delay = static_cast<const CSPhysicalLit *>(delay);
    return !wave.delay || wave.delay->GetValue() >= 0;
}

LONGLONG DelayValue(const CSPhysicalLit *delay)
{
    return delay ? delay->GetValue() : 0;
}

CSEId DelayConstant(CSElabInfo *info, LONGLONG value)
{
    const auto bits = static_cast<unsigned long long>(value);
    const std::array<DWORD, 2> words{static_cast<DWORD>(bits), static_cast<DWORD>(bits >> 32)};
    return info->GetNextConstId(2, words.data());
}

// The pending delay of the chosen element: one delay for both (nothing for 0), or the
// choice between two by the condition. Answers whether an instruction was emitted.
bool DelaySetUp(CSElabInfo *info, const CSEId &condition, const CSPhysicalLit *d1,
                const CSPhysicalLit *d2)
{
    const LONGLONG first = DelayValue(d1);
    const LONGLONG second = DelayValue(d2);
    if (first == second) {
        if (first == 0)
            return false;
        info->AddCode(new CSSingleCode(CSOp_DelayUnchecked, DelayConstant(info, first)));
        return true;
    }
    info->AddCode(new CSTripleCode(CSOp_SelectDelay, condition, DelayConstant(info, first),
                                   DelayConstant(info, second)));
    return true;
}

// c ? a : b into the target: directly into a plain object name, else into a temporary
// that the target's code stores (or drives). check, when given, is the value whose
// subtype check the ordinary assignment would make: the check is made on the chosen
// value where it lands, before an element takes it.
void SelectIntoTarget(CSElabInfo *info, CSExpr *target, const ClassOpcodes &plain, const CSEId &c,
                      const CSEId &a, const CSEId &b, int mode, const CSExpr *check)
{
    const CSType *type = target->GetType();
    if (IsPlainObjectName(target)) {
        const CSEId &object = NameOf(target)->GetEIdRef();
        info->AddCode(new CSQuadCode(OpcodeFor(plain, type), object, c, a, b));
        if (check)
            VhdlStmtSubtypeCheck(info, type, check, object);
        return;
    }
    const CSEId item = info->GetNextStackId(SlotsOf(type));
    info->AddCode(new CSQuadCode(OpcodeFor(kSelectFresh, type), item, c, a, b));
    if (check)
        VhdlStmtSubtypeCheck(info, type, check, item);
    target->CodeGen(info, &item, mode);
    item.Done(info, ClassOf(type) == kComposite ? 1 : 0, 0);
}

// The values of a selection in order, each released (freeing a composite temporary)
// when the selection is made.
struct Values {
    CSEId c, a, b;
};

Values GenerateValues(CSElabInfo *info, CSExpr *condition, CSExpr *a, CSExpr *b)
{
    Values values;
    values.c = condition->CodeGen(info, nullptr, CSModeValue);
    values.a = a->CodeGen(info, nullptr, CSModeValue);
    values.b = b ? b->CodeGen(info, nullptr, CSModeValue) : CSEId();
    return values;
}

void ReleaseValues(CSElabInfo *info, const Values &values, const CSExpr *a, const CSExpr *b)
{
    if (b)
        values.b.Done(info, b, 0);
    values.a.Done(info, a, 0);
    values.c.Done(info, 0, 0);
}

int OptimiseReturns(CSElabInfo *info, const CSStatement *ifStmt, CSExpr *condition,
                    CSReturnStmt *r1, CSReturnStmt *r2)
{
    CSProcedureName *subprogram = info->GetSubprogram();
    if (!subprogram)
        return 0;
    if (!r1->GetExpr()) {
        // Both ways leave the procedure; a condition with code is still evaluated for
        // what it does (an impure call, a run-time error at the IF).
        if (!condition->IsNameExpr()) {
            info->AddMarker(ifStmt);
            condition->CodeGen(info, nullptr, CSModeValue).Done(info, 0, 0);
        }
        VhdlStmtReturnSequence(info);
        return 1;
    }
    r1->EvalStaticExprs();
    r2->EvalStaticExprs();
    CSExpr *a = r1->GetExpr();
    CSExpr *b = r2->GetExpr();
    if (!IsNameOrLiteral(a) || !IsNameOrLiteral(b) || !a->GetType())
        return 0;
    info->AddMarker(ifStmt);
    const Values values = GenerateValues(info, condition, a, b);
    const CSEId &result = subprogram->GetEIdRef();
    info->AddCode(new CSQuadCode(OpcodeFor(kSelectFresh, a->GetType()), result, values.c, values.a,
                                 values.b));
    if (subprogram->IsFunctionName()) {
        if (const CSExpr *check = ValueToCheck(subprogram->GetType(), a, b))
            VhdlStmtSubtypeCheck(info, subprogram->GetType(), check, result);
    }
    ReleaseValues(info, values, a, b);
    VhdlStmtReturnSequence(info);
    return 1;
}

int OptimiseVariables(CSElabInfo *info, CSExpr *condition, CSVariableAssignment *v1,
                      CSVariableAssignment *v2)
{
    v1->EvalStaticExprs();
    if (v2)
        v2->EvalStaticExprs();
    CSExpr *target = v1->GetTarget();
    const CSType *type = target->GetType();
    CSExpr *a = v1->GetValue();
    CSExpr *b = v2 ? v2->GetValue() : nullptr;
    if (!type || !IsNameOrLiteral(a) || (v2 && !IsNameOrLiteral(b)))
        return 0;
    if (v2 ? !SameTarget(target, v2->GetTarget()) : !IsPlainObjectName(target))
        return 0;
    info->AddMarker(v1);
    CSElabInfo::DoVariableAssignMonitor(target, info);
    const Values values = GenerateValues(info, condition, a, b);
    const CSExpr *check = ValueToCheck(type, a, b);
    if (!v2) {
        const CSEId &variable = NameOf(target)->GetEIdRef();
        info->AddCode(new CSTripleCode(OpcodeFor(kCondMove, type), variable, values.c, values.a));
        if (check)
            VhdlStmtSubtypeCheck(info, type, check, variable);
    } else {
        SelectIntoTarget(info, target, kSelectInto, values.c, values.a, values.b, CSModeStore,
                         check);
    }
    ReleaseValues(info, values, a, b);
    return 1;
}

int OptimiseSignals(CSElabInfo *info, CSExpr *condition, CSSignalAssignment *s1,
                    CSSignalAssignment *s2)
{
    s1->EvalStaticExprs();
    if (s2)
        s2->EvalStaticExprs();
    SimpleWave w1;
    SimpleWave w2;
    if (!GetSimpleWave(s1, w1) || (s2 && !GetSimpleWave(s2, w2)))
        return 0;
    CSExpr *target = s1->GetTarget();
    const CSType *type = target->GetType();
    if (!type)
        return 0;
    if (s2) {
        // Both values must be literals: a signal's value would be read before the choice.
        if (!w1.value->IsLiteral() || !w2.value->IsLiteral() ||
            !SameTarget(target, s2->GetTarget()))
            return 0;
    } else if (!IsPlainObjectName(target)) {
        return 0;
    }
    // A value that may be outside the target's subtype is checked by its statement, when
    // it is the one chosen.
    if (ValueToCheck(type, w1.value, s2 ? w2.value : nullptr))
        return 0;
    info->AddMarker(s1);
    const CSEId c = condition->CodeGen(info, nullptr, CSModeValue);
    const bool delayed = DelaySetUp(info, c, w1.delay, s2 ? w2.delay : w1.delay);
    const CSEId a = w1.value->CodeGen(info, nullptr, CSModeValue);
    const CSEId b = s2 ? w2.value->CodeGen(info, nullptr, CSModeValue) : CSEId();
    if (s2) {
        SelectIntoTarget(info, target, kSelectDrive, c, a, b, CSModeDrive, nullptr);
    } else {
        info->AddCode(
            new CSTripleCode(OpcodeFor(kCondDrive, type), NameOf(target)->GetEIdRef(), c, a));
    }
    CSSignalAssignment::RegisterDrivers(info, target);
    if (delayed)
        info->AddCode(new CSCodeClearSimFlags);
    ReleaseValues(info, {c, a, b}, w1.value, s2 ? w2.value : nullptr);
    return 1;
}

} // namespace

int CSIfStmt::StmtCodeGenOpt(CSElabInfo *info)
{
    const int parts = m_branches ? m_branches->GetSize() : 0;
    if (parts == 0 || parts > 2)
        return 0;
    auto *first = static_cast<CSIfPart *>(m_branches->GetAt(0));
    auto *second = parts == 2 ? static_cast<CSIfPart *>(m_branches->GetAt(1)) : nullptr;
    if (!first->GetCondition() || (second && second->GetCondition()))
        return 0;
    first->EvalCondition();
    CSExpr *condition = first->GetCondition();
    CSStatement *s1 = OnlyStatement(first->GetStatements());
    if (condition->IsLiteral() || !s1)
        return 0;
    CSStatement *s2 = nullptr;
    if (second && second->GetStatements() && second->GetStatements()->GetSize() > 0) {
        s2 = OnlyStatement(second->GetStatements());
        if (!s2)
            return 0;
    }
    if (s1->IsReturnStmt()) {
        if (!s2 || !s2->IsReturnStmt())
            return 0;
        return OptimiseReturns(info, this, condition, static_cast<CSReturnStmt *>(s1),
                               static_cast<CSReturnStmt *>(s2));
    }
    if (s1->IsVarAssignmentStmt() && (!s2 || s2->IsVarAssignmentStmt()))
        return OptimiseVariables(info, condition, static_cast<CSVariableAssignment *>(s1),
                                 static_cast<CSVariableAssignment *>(s2));
    if (s1->IsSigAssignmentStmt() && (!s2 || s2->IsSigAssignmentStmt()))
        return OptimiseSignals(info, condition, static_cast<CSSignalAssignment *>(s1),
                               static_cast<CSSignalAssignment *>(s2));
    return 0;
}
