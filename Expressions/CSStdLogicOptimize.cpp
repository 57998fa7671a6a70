// Folding of std_ulogic operator expressions before their code is generated: double
// negations and negated operands are folded into the operator (De Morgan), constant
// operands into a literal, the other operand or its negation (the rules of
// CSStdLogicFold), so that what is left costs one table instruction or none. The calls
// are rebound to other functions of std_logic_1164, found by their acceleration numbers.
#include <iterator>

#include "Common/CSError.h"
#include "Expressions/CSActualParams.h"
#include "Expressions/CSFunctionCall.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/ExpressionsInternal.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSType.h"
#include "VhdlVM/CSAccelIds.h"
#include "VhdlVM/CSStdLogicCodes.h"
#include "VhdlVM/CSStdLogicFold.h"

namespace {

// The designators of the operators 0-6 as the package declares them.
constexpr const char *kOperatorDesignators[] = {"\"and\"", "\"nand\"", "\"or\"", "\"nor\"",
                                                "\"xor\"", "\"xnor\"", "\"not\""};
static_assert(std::size(kOperatorDesignators) == CSSL_Not + 1);
constexpr const char *kToUX01Designator = "to_ux01";

bool IsBinaryOperator(int number)
{
    return number >= CSSL_And && number <= CSSL_Xnor;
}

bool IsNegation(const CSExpr *expr)
{
    return CSFunctionCall::GetStdLogicFunc(expr) == CSSL_Not;
}

// Replaces the "not" call that is the actual of assoc by the operand of that "not".
void StripNegation(CSActualParamBase *assoc)
{
    auto *negation = static_cast<CSFunctionCall *>(assoc->GetActual());
    assoc->ReplaceActual(negation->GetParam(0)->ReleaseActual());
}

// Whether every value of expr is 'U', 'X', '0' or '1': the std_logic_1164 operators and
// the conversions To_X01 and To_UX01 of a std_ulogic. To_UX01 of such a value is itself.
bool YieldsUX01(const CSExpr *expr)
{
    const int number = CSFunctionCall::GetStdLogicFunc(expr);
    return (number >= CSSL_And && number <= CSSL_Not) || number == CSSL_ToX01 ||
           number == CSSL_ToUX01;
}

// The function of std_logic_1164 with that designator and acceleration number, looked up
// where the callee of call is declared; the internal error "Could not find operator?"
// and null when there is none.
CSFunctionName *StdLogicFunction(const CSFunctionCall *call, const char *designator, int number)
{
    const CSProcedureName *callee = call->GetSubprogramName();
    const CSSymTable *scope = callee ? callee->GetSymOwner() : nullptr;
    CSSymbol *found = scope ? scope->FindSymbolByBuiltin(designator, number) : nullptr;
    auto *function = dynamic_cast<CSFunctionName *>(found);
    if (!function)
        CSError::InternalError(call, __FILE__, __LINE__, "Could not find operator?");
    return function;
}

// A new call of the std_logic_1164 function with that designator and number on operand,
// which the call takes; null (and operand deleted) when there is no such function.
CSFunctionCall *NewStdLogicCall(const CSFunctionCall *site, const char *designator, int number,
                                CSExpr *operand)
{
    CSFunctionName *function = StdLogicFunction(site, designator, number);
    if (!function) {
        delete operand;
        return nullptr;
    }
    auto *actuals = new CSActualParams(nullptr);
    actuals->Add(new CSActualParamBase(nullptr, operand));
    auto *call = new CSFunctionCall(function, actuals);
    call->SetSourceLine(site);
    return call;
}

// "not" operand, itself folded at once (not (a and b) is a nand b); null when "not" is
// missing.
CSExpr *Negation(const CSFunctionCall *site, CSExpr *operand)
{
    CSFunctionCall *negation =
        NewStdLogicCall(site, kOperatorDesignators[CSSL_Not], CSSL_Not, operand);
    if (!negation)
        return nullptr;
    CSExpr *folded = negation->OptimizeStdLogic(CSSL_Not);
    if (folded != negation)
        delete negation;
    return folded;
}

// The literal operand of a binary call, the left one when both are: its index and code;
// -1 when neither operand is a literal.
int LiteralOperand(const CSFunctionCall *call, int &code)
{
    for (int i = 0; i < 2; ++i) {
        const CSExpr *operand = ExpressionsActualOf(call, i);
        if (operand && operand->IsLiteral() &&
            static_cast<const CSLiteral *>(operand)->GetDiscretePos(code))
            return i;
    }
    return -1;
}

// The constant fold of a binary operator call with a zero or one operand; the call itself
// when neither operand is one.
CSExpr *FoldConstantOperand(CSFunctionCall *call, int number)
{
    int code = -1;
    const int literal = LiteralOperand(call, code);
    if (literal < 0)
        return call;
    CSActualParamBase *other = call->GetParam(1 - literal);
    const CSStdLogicFold fold =
        CSStdLogicConstantFold(number, code, YieldsUX01(other->GetActual()));
    switch (fold.kind) {
    case CSStdLogicFoldKind::None:
        return call;
    case CSStdLogicFoldKind::Literal: {
        auto *value = new CSEnumLit(call->GetType(), fold.literal);
        value->SetSourceLine(call);
        return value;
    }
    case CSStdLogicFoldKind::Operand:
        return other->ReleaseActual();
    case CSStdLogicFoldKind::OperandToUX01: {
        CSExpr *converted =
            NewStdLogicCall(call, kToUX01Designator, CSSL_ToUX01, other->ReleaseActual());
        return converted ? converted : call;
    }
    case CSStdLogicFoldKind::NotOperand: {
        CSExpr *negation = Negation(call, other->ReleaseActual());
        return negation ? negation : call;
    }
    }
    return call;
}

} // namespace

CSExpr *CSFunctionCall::OptimizeStdLogic()
{
    const CSProcedureName *callee = GetSubprogramName();
    if (!IsFinalized() || !callee || !callee->IsAccelerated() || !callee->IsFunctionName())
        return this;
    const int id = GetAccelMap(callee, CSTagFunction);
    if (id == -1) {
        CSError::InternalError(this, __FILE__, __LINE__, "Acceleration id not found");
        return this;
    }
    if (CSAccelClassOf(id) != CSAccelStdLogic1164)
        return this;
    return OptimizeStdLogic(CSAccelNumberOf(id));
}

CSExpr *CSFunctionCall::OptimizeStdLogic(int number)
{
    const CSProcedureName *callee = GetSubprogramName();
    const CSType *type = GetType();
    if (!callee || callee->GetOperator() < 0 || !type || !type->IsScalarType())
        return this;
    if (number >= CSSL_And && number <= CSSL_Nor)
        return OptimizeSLAndOrNandNor(number);
    if (number == CSSL_Xor || number == CSSL_Xnor)
        return OptimizeSLXorXnor(number);
    if (number == CSSL_Not)
        return OptimizeSLNot();
    return this;
}

CSExpr *CSFunctionCall::OptimizeSLAndOrNandNor(int number)
{
    if (GetNumParams() != 2)
        return this;
    const bool leftNegated = IsNegation(ExpressionsActualOf(this, 0));
    const bool rightNegated = IsNegation(ExpressionsActualOf(this, 1));
    if (leftNegated && rightNegated) {
        // not a op not b = a dual(op) b
        StripNegation(GetParam(0));
        StripNegation(GetParam(1));
        number = CSStdLogicDual(number);
        ReplaceFunction(kOperatorDesignators[number], static_cast<CSRTStdLogicCodes>(number));
    } else if (leftNegated != rightNegated) {
        // (a op2 b) op not c = (a complement(op2) b) dual(op) c
        CSExpr *plain = ExpressionsActualOf(this, leftNegated ? 1 : 0);
        const int inner = GetStdLogicFunc(plain);
        if (IsBinaryOperator(inner)) {
            StripNegation(GetParam(leftNegated ? 0 : 1));
            const int complement = CSStdLogicComplement(inner);
            static_cast<CSFunctionCall *>(plain)->ReplaceFunction(
                kOperatorDesignators[complement], static_cast<CSRTStdLogicCodes>(complement));
            number = CSStdLogicDual(number);
            ReplaceFunction(kOperatorDesignators[number], static_cast<CSRTStdLogicCodes>(number));
        }
    }
    return FoldConstantOperand(this, number);
}

CSExpr *CSFunctionCall::OptimizeSLXorXnor(int number)
{
    if (GetNumParams() != 2)
        return this;
    const int original = number;
    for (;;) {
        const bool leftNegated = IsNegation(ExpressionsActualOf(this, 0));
        const bool rightNegated = IsNegation(ExpressionsActualOf(this, 1));
        if (!leftNegated && !rightNegated)
            break;
        if (leftNegated)
            StripNegation(GetParam(0));
        if (rightNegated)
            StripNegation(GetParam(1));
        // One negation turns xor into xnor and back; two cancel.
        if (leftNegated != rightNegated)
            number = CSStdLogicComplement(number);
    }
    if (number != original)
        ReplaceFunction(kOperatorDesignators[number], static_cast<CSRTStdLogicCodes>(number));
    return FoldConstantOperand(this, number);
}

CSExpr *CSFunctionCall::OptimizeSLNot()
{
    CSExpr *operand = ExpressionsActualOf(this, 0);
    const int inner = GetStdLogicFunc(operand);
    if (IsBinaryOperator(inner)) {
        // not (a op b) = a complement(op) b
        auto *call = static_cast<CSFunctionCall *>(GetParam(0)->ReleaseActual());
        const int complement = CSStdLogicComplement(inner);
        call->ReplaceFunction(kOperatorDesignators[complement],
                              static_cast<CSRTStdLogicCodes>(complement));
        return call;
    }
    // not not x = x when x is 'U', 'X', '0' or '1' already; not not 'Z' is 'X'.
    if (inner == CSSL_Not) {
        auto *negation = static_cast<CSFunctionCall *>(operand);
        const int innermost = GetStdLogicFunc(ExpressionsActualOf(negation, 0));
        if (innermost >= CSSL_And && innermost <= CSSL_Not)
            return negation->GetParam(0)->ReleaseActual();
    }
    return this;
}

void CSFunctionCall::ReplaceFunction(const char *designator, CSRTStdLogicCodes number)
{
    CSFunctionName *function = StdLogicFunction(this, designator, number);
    if (!function)
        return;
    for (int i = 0; i < GetNumParams(); ++i)
        GetParam(i)->ReplaceName(function->GetFormal(i));
    m_callee = function;
    SetType(function->GetType());
    if (m_actuals)
        m_actuals->SetFormals(function->GetFormals());
}
