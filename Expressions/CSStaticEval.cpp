// Static evaluation: folding expressions in place, the folding of calls of the predefined
// operators, whole or with one known operand of a logical operator, the position of a
// discrete value folded from a copy, and the comparison of array types' static bounds.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "Common/CSError.h"
#include "Common/CSNumUtil.h"
#include "Common/CSGlobals.h"
#include "Expressions/CSActualParams.h"
#include "Expressions/CSAggregateExpr.h"
#include "Expressions/CSDiscretePosition.h"
#include "Expressions/CSExpr.h"
#include "Expressions/CSFunctionCall.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSRangeExpr.h"
#include "Expressions/ExpressionsInternal.h"
#include "VhdlBase/CSRwords.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSType.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlVM/CSAccelIds.h"

namespace {

const CSError MsgOthersUnconstrainedParameter(CSErr_Error, "CSVHEX0038",
                                              "OTHERS not allowed for unconstrained array "
                                              "parameters");

// An operand aggregate with OTHERS: the evaluators see a copy in positional form, which
// only a constrained type allows (LRM 93 7.3.2.2). False when the operand cannot fold.
bool ExpandOthersOperand(CSExpr *operand, std::unique_ptr<CSExpr> &copy)
{
    if (!operand || !operand->IsAggregate() ||
        !static_cast<CSAggregateExpr *>(operand)->HasOthers())
        return true;
    const CSType *type = operand->GetType();
    if (!type || !type->IsArrayType() || type->IsUnConstrained()) {
        MsgOthersUnconstrainedParameter.PrintExpr(operand);
        return false;
    }
    auto *expanded = static_cast<CSAggregateExpr *>(operand->Dup());
    copy.reset(expanded);
    expanded->ExplodeArrayAggregate(1);
    return !expanded->HasOthers();
}

// Puts folded in the place of expr, deleting the old node. The folded value takes the type
// of the expression it replaces; a folded array value already has the call's type.
void ReplaceFolded(CSExpr *&expr, CSExpr *folded)
{
    if (folded == expr)
        return;
    if (folded->IsLiteral() && !folded->IsStringLiteral() && expr->GetBaseType())
        static_cast<CSLiteral *>(folded)->MatchType(expr->GetBaseType(), 1);
    delete expr;
    expr = folded;
}

// std_ulogic operator calls fold while elaboration generates code with std_logic_1164
// acceleration on: the analyser keeps the expressions as written, and the option that turns
// the acceleration off runs the VHDL bodies on them unchanged.
bool FoldsStdLogicOperators()
{
    return !CSCompiling && CSAccelClassEnabled(CSAccelStdLogic1164);
}

// The range of the last base type met by one plain integer evaluation: the nodes of an
// index expression mostly share one type, whose range is then read once.
struct BaseRange {
    const CSType *base = nullptr;
    int low = 0;
    int high = -1;
};

// A value that folding keeps at an integer node: within 32 bits and within the range of the
// node's base type, which the folded literal takes (a value outside it is reported).
bool KeptIntegerValue(const CSExpr *node, int64_t value, BaseRange &range)
{
    const CSType *base = node->GetBaseType();
    if (!base || value != static_cast<int32_t>(value))
        return false;
    if (base != range.base) {
        int left = 0, right = 0, direction = 0;
        if (!base->IsIntegerType() || !base->GetConstRange(left, right, direction, 1))
            return false;
        range = {base, std::min(left, right), std::max(left, right)};
    }
    return range.low <= value && value <= range.high;
}

bool PlainIntegerValue(const CSExpr *expr, int64_t &value, BaseRange &range);

// A call of the predefined +, -, *, /, mod, rem or abs of an integer type on such operands.
bool PlainIntegerCall(const CSFunctionCall *call, int64_t &value, BaseRange &range)
{
    const CSProcedureName *callee = call->GetSubprogramName();
    const int count = call->GetNumParams();
    if (!callee || !call->GetType() || !callee->IsImplicit() || callee->IsImpure() || count < 1 ||
        count > 2)
        return false;
    int64_t left = 0, right = 0;
    if (!PlainIntegerValue(call->GetParam(0)->GetActual(), left, range) ||
        (count == 2 && !PlainIntegerValue(call->GetParam(1)->GetActual(), right, range)))
        return false;
    const int op = callee->GetOperator();
    if (count == 1) {
        if (op != CSOpPlus && op != CSOpMinus && op != CSOpAbs)
            return false;
        value = op == CSOpMinus || (op == CSOpAbs && left < 0) ? -left : left;
    } else if (op == CSOpPlus || op == CSOpMinus || op == CSOpMult) {
        value = op == CSOpPlus ? left + right : op == CSOpMinus ? left - right : left * right;
    } else if (op == CSOpDiv || op == CSOpMod || op == CSOpRem) {
        if (right == 0)
            return false;
        value = op == CSOpDiv ? left / right : left % right;
        if (op == CSOpMod)
            value = CSModulusOfRemainder(value, right);
    } else {
        return false;
    }
    return KeptIntegerValue(call, value, range);
}

// The value that folding a copy of expr gives when expr is made only of integer literals,
// names of locally static objects whose values are integer literals and calls of the
// predefined arithmetic of integer types, computed on expr itself without the copies, new
// literals and deletions of the folding (a generate's index expression of five operators:
// ~9,000 instructions folded, ~1,500 so). False for any other expression and wherever the
// folding reports (a division by zero, a value outside its type or 32 bits): the caller
// then folds a copy, which decides and reports.
bool PlainIntegerValue(const CSExpr *expr, int64_t &value, BaseRange &range)
{
    if (!expr || expr->IsBad())
        return false;
    if (expr->IsIntegerLiteral()) {
        value = static_cast<const CSIntegerLit *>(expr)->GetValue();
        const CSType *base = expr->GetBaseType();
        return base && base->IsIntegerType();
    }
    if (expr->IsNameExpr()) {
        const CSName *name = static_cast<const CSNameExpr *>(expr)->GetValue();
        const CSExpr *known =
            name && !name->IsAlias() && name->IsLocallyStatic() ? name->GetDefaultValue() : nullptr;
        if (!known || !known->IsIntegerLiteral() || known->IsBad())
            return false;
        value = static_cast<const CSIntegerLit *>(known)->GetValue();
        return KeptIntegerValue(expr, value, range);
    }
    return expr->IsFunctionCall() &&
           PlainIntegerCall(static_cast<const CSFunctionCall *>(expr), value, range);
}

} // namespace

bool ExpressionsIsTimeWhileCompiling(const CSType *type)
{
    return CSCompiling && type && CSSymTable::TimeType &&
           type->GetBaseType() == CSSymTable::TimeType->GetBaseType();
}

bool ExpressionsSameStaticBounds(const CSType *to, const CSType *from)
{
    if (to == from)
        return true;
    if (!to || !from || !to->IsArrayType() || !from->IsArrayType() || to->IsUnConstrained() ||
        from->IsUnConstrained())
        return false;
    const int dimensions = static_cast<const CSUCArrayType *>(to)->GetNumDimensions();
    if (static_cast<const CSUCArrayType *>(from)->GetNumDimensions() != dimensions)
        return false;
    for (int d = 1; d <= dimensions; ++d) {
        int toLeft, toRight, toDirection, fromLeft, fromRight, fromDirection;
        if (!to->GetConstRange(toLeft, toRight, toDirection, d) ||
            !from->GetConstRange(fromLeft, fromRight, fromDirection, d) || toLeft != fromLeft ||
            toRight != fromRight || toDirection != fromDirection)
            return false;
    }
    return true;
}

int CSExpr::EVALStatic(CSExpr *&expr)
{
    if (!expr)
        return 1;
    if (expr->IsBad())
        return 0;
    if (expr->IsLiteral())
        return 1;
    ReplaceFolded(expr, expr->EvalStatic());
    if (expr->IsFunctionCall() && FoldsStdLogicOperators())
        ReplaceFolded(expr, static_cast<CSFunctionCall *>(expr)->OptimizeStdLogic());
    if (expr->IsLiteral())
        return 1;
    if (expr->IsAggregate())
        return expr->IsLocallyStatic();
    if (expr->GetRuntimeClass() == RUNTIME_CLASS(CSRangeExpr))
        return expr->IsLocallyStatic();
    return 0;
}

int CSExpr::EVALStatic(CSExprArray *list)
{
    if (!list)
        return 1;
    int allStatic = 1;
    for (int i = list->GetUpperBound(); i >= 0; --i) {
        if (!EVALStatic(list->ElementAt(i)))
            allStatic = 0;
    }
    return allStatic;
}

CSExpr *CSFunctionCall::EvalStatic()
{
    // A call is finalized when it is bound to a subprogram, its callee.
    CSProcedureName *callee = GetSubprogramName();
    if (IsBad() || !callee)
        return this;
    if (callee->IsImplicit() && GetType()) {
        if (CSExpr *decided = DecidedByLeftOperand(callee->GetOperator()))
            return decided;
    }
    int allStatic = 1;
    for (int i = GetNumParams() - 1; i >= 0; --i) {
        CSExpr *&actual = m_actuals->GetAt(i)->GetActualRef();
        if (actual && ExpressionsIsTimeWhileCompiling(actual))
            return this;
        if (!EVALStatic(actual))
            allStatic = 0;
    }
    const int op = callee->GetOperator();
    if (!GetType() || GetNumParams() == 0 || !callee->IsImplicit() || callee->IsImpure() || op < 0)
        return this;
    if (!allStatic)
        return FoldLogicalWithLiteral(op);
    if (ExpressionsIsTimeWhileCompiling(this))
        return this;
    CSExpr *left = GetParam(0)->GetActual();
    CSExpr *right = GetNumParams() > 1 ? GetParam(1)->GetActual() : nullptr;
    std::unique_ptr<CSExpr> leftCopy, rightCopy;
    if (!ExpandOthersOperand(left, leftCopy) || !ExpandOthersOperand(right, rightCopy))
        return this;
    if (leftCopy)
        left = leftCopy.get();
    if (rightCopy)
        right = rightCopy.get();
    return ExpressionsEvalOperator(op, left, right, left ? left->GetBaseType() : nullptr, this);
}

// LRM 93 7.2.1: and, or, nand and nor of BIT and BOOLEAN evaluate the right operand only
// when the left one does not decide the result; folding does the same, so that a guard
// such as w /= 0 and 8 / w > 1 folds to FALSE for w = 0 without a division by zero.
CSExpr *CSFunctionCall::DecidedByLeftOperand(int op)
{
    const bool decidedByZero = op == CSOpAnd || op == CSOpNand;
    if ((!decidedByZero && op != CSOpOr && op != CSOpNor) || GetNumParams() != 2 ||
        !GetType()->IsEnumType())
        return nullptr;
    CSExpr *&left = m_actuals->GetAt(0)->GetActualRef();
    int known;
    if (!left || !EVALStatic(left) || !left->IsLiteral() ||
        !static_cast<const CSLiteral *>(left)->GetDiscretePos(known) ||
        known != (decidedByZero ? 0 : 1))
        return nullptr;
    // and and nor give 0 when decided, nand and or give 1.
    auto *value = new CSEnumLit(GetType(), op == CSOpAnd || op == CSOpNor ? 0 : 1);
    value->SetSourceLine(this);
    return value;
}

// LRM 93 7.2.1: with one operand known, and, or, xor, nand, nor and xnor give that operand
// or its negation, or a literal, whatever the other operand is.
CSExpr *CSFunctionCall::FoldLogicalWithLiteral(int op)
{
    const int last = GetNumParams() - 1;
    if (op > CSOpXnor || last != 1 || !GetParam(last)->GetActual() ||
        !GetParam(last)->GetActual()->IsLiteral() || !GetType()->IsEnumType())
        return this;
    CSExpr *first = GetParam(0)->GetActual();
    const bool firstIsLiteral = first && first->IsLiteral();
    const auto *literal =
        static_cast<const CSLiteral *>(firstIsLiteral ? first : GetParam(last)->GetActual());
    const CSExpr *other = firstIsLiteral ? GetParam(last)->GetActual() : first;
    int known;
    if (!other || !literal->GetDiscretePos(known))
        return this;
    // What the result is for the known operand: the other one, its negation, or a value.
    enum Outcome { Other, NotOther, Zero, One };
    static constexpr Outcome kWhenOne[] = {Other, One, NotOther, NotOther, Zero, Other};
    static constexpr Outcome kWhenZero[] = {Zero, Other, Other, One, NotOther, NotOther};
    static_assert(sizeof(kWhenOne) / sizeof(kWhenOne[0]) == CSOpXnor + 1);
    const Outcome outcome = (known ? kWhenOne : kWhenZero)[op];
    switch (outcome) {
    case Other:
        return other->Dup();
    case Zero:
    case One: {
        auto *value = new CSEnumLit(GetType(), outcome == One ? 1 : 0);
        value->SetSourceLine(this);
        return value;
    }
    default: {
        CSExpr *negation = NegationOf(other);
        return negation ? negation : this;
    }
    }
}

// A new call of the predefined not of BOOLEAN or BIT on a copy of operand; null while
// STANDARD is not built.
CSExpr *CSFunctionCall::NegationOf(const CSExpr *operand) const
{
    CSFunctionName *negation = operand->GetBaseType() == CSSymTable::BooleanType
                                   ? CSSymTable::BoolNot
                                   : CSSymTable::BitNot;
    if (!negation)
        return nullptr;
    auto *actuals = new CSActualParams(nullptr);
    actuals->Add(new CSActualParamBase(nullptr, operand->Dup()));
    auto *call = new CSFunctionCall(negation, actuals);
    call->SetSourceLine(this);
    return call;
}

bool PlainIntegerValue(const CSExpr *expr, int &value)
{
    BaseRange range;
    int64_t wide = 0;
    if (!PlainIntegerValue(expr, wide, range))
        return false;
    value = static_cast<int>(wide);
    return true;
}

bool FoldedDiscretePosition(const CSExpr *expr, int &pos)
{
    if (!expr)
        return false;
    if (expr->IsLiteral())
        return static_cast<const CSLiteral *>(expr)->GetDiscretePos(pos) != 0;
    if (PlainIntegerValue(expr, pos))
        return true;
    CSExpr *folded = expr->Dup();
    CSExpr::EVALStatic(folded);
    const bool found = folded && folded->IsLiteral() &&
                       static_cast<const CSLiteral *>(folded)->GetDiscretePos(pos) != 0;
    delete folded;
    return found;
}
