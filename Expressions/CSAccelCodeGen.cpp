// Calls of the IEEE packages' subprograms that have built-in routines. A std_logic_1164
// scalar operator becomes one table instruction (a negated operand folded into the table),
// a vector function or conversion one dispatcher instruction (928), a call of the numeric
// packages one routine-table call (930-934), a VITAL call the run of its built-in object
// (CSVitalCodeGen.cpp); a class whose acceleration is off runs the VHDL body.
#include <iterator>
#include <utility>
#include <vector>

#include "Common/CSError.h"
#include "Expressions/CSActualParams.h"
#include "Expressions/CSFunctionCall.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSVitalCodeGen.h"
#include "Expressions/ExpressionsInternal.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlVM/CSAccelIds.h"
#include "VhdlVM/CSCode.h"
#include "VhdlVM/CSCodeAccel.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSOpcodes.h"
#include "VhdlVM/CSStdLogicCodes.h"

namespace {

// The table instructions of the six scalar operators, by number; with the right operand
// negated ("xor" and "xnor" with a negated operand are each other).
constexpr int kPlainOpcodes[] = {CSOp_SLAnd, CSOp_SLNand, CSOp_SLOr,
                                 CSOp_SLNor, CSOp_SLXor,  CSOp_SLXnor};
constexpr int kNegatedOpcodes[] = {CSOp_SLAndNot, CSOp_SLNandNot, CSOp_SLOrNot,
                                   CSOp_SLNorNot, CSOp_SLXnor,    CSOp_SLXor};
static_assert(std::size(kPlainOpcodes) == CSSL_Xnor + 1 &&
              std::size(kNegatedOpcodes) == CSSL_Xnor + 1);

// The operand of a call of the std_logic_1164 "not"; null for any other expression.
CSExpr *NegatedOperand(const CSExpr *expr)
{
    if (CSFunctionCall::GetStdLogicFunc(expr) != CSSL_Not)
        return nullptr;
    return ExpressionsActualOf(static_cast<const CSFunctionCall *>(expr), 0);
}

// An actual's value, released after the instruction that reads it.
struct Operand {
    CSExpr *expr;
    CSEId id;
};

Operand Generate(CSElabInfo *info, CSExpr *expr)
{
    return {expr, expr->CodeGen(info, nullptr, CSModeValue)};
}

void Release(CSElabInfo *info, const Operand &operand)
{
    operand.id.Done(info, operand.expr, 0);
}

// The signal operand of rising_edge and falling_edge: the slot before it holds the
// run-time signal, the slot itself the value. A signal named by a simple name is its own
// operand; anything else is generated in signal form into a temporary pair, released
// after the instruction (temporary says which).
CSEId SignalOperand(CSElabInfo *info, CSExpr *actual, bool &temporary)
{
    if (actual->IsNameExpr()) {
        const CSName *name = static_cast<const CSNameExpr *>(actual)->GetValue();
        if (name && name->IsSignal() && !name->IsAlias() && !name->IsAliasedName()) {
            temporary = false;
            return name->GetEId();
        }
    }
    temporary = true;
    CSEId value = info->GetNextStackId(2);
    CSElabInfo::IncrementId(value, 1);
    actual->CodeGen(info, &value, CSModeSignalRef);
    return value;
}

// The scalar operators 0-5: one table instruction. A "not" on either side is folded into
// the negated-right table, the operands swapped when it is on the left (the six are
// commutative).
void CodeGenScalarOperator(CSElabInfo *info, const CSEId &result, int number, CSFunctionCall *call)
{
    CSExpr *left = ExpressionsActualOf(call, 0);
    CSExpr *right = ExpressionsActualOf(call, 1);
    int opcode = kPlainOpcodes[number];
    if (CSExpr *negated = NegatedOperand(right)) {
        right = negated;
        opcode = kNegatedOpcodes[number];
    } else if (CSExpr *negatedLeft = NegatedOperand(left)) {
        left = right;
        right = negatedLeft;
        opcode = kNegatedOpcodes[number];
    }
    const Operand a = Generate(info, left);
    const Operand b = Generate(info, right);
    info->AddCode(new CSCodeBinaryOp(opcode, result, a.id, b.id));
    Release(info, a);
    Release(info, b);
}

// One operand: dst := op a, with the function number as extra word for the dispatcher.
void CodeGenUnary(CSElabInfo *info, const CSEId &result, int opcode, int sub, CSFunctionCall *call)
{
    const Operand a = Generate(info, ExpressionsActualOf(call, 0));
    auto *code = new CSCodeUnaryOp(opcode, result, a.id);
    code->SetExtra(sub);
    info->AddCode(code);
    Release(info, a);
}

void CodeGenDispatchBinary(CSElabInfo *info, const CSEId &result, int sub, CSFunctionCall *call)
{
    const Operand a = Generate(info, ExpressionsActualOf(call, 0));
    const Operand b = Generate(info, ExpressionsActualOf(call, 1));
    auto *code = new CSCodeBinaryOp(CSOp_StdLogicCall, result, a.id, b.id);
    code->SetExtra(sub);
    info->AddCode(code);
    Release(info, a);
    Release(info, b);
}

void CodeGenEdge(CSElabInfo *info, const CSEId &result, int sub, CSFunctionCall *call)
{
    bool temporary = false;
    const CSEId signal = SignalOperand(info, ExpressionsActualOf(call, 0), temporary);
    auto *code = new CSCodeUnaryOp(CSOp_StdLogicCall, result, signal);
    code->SetExtra(sub);
    info->AddCode(code);
    if (temporary)
        signal.Done(info, 0, 1);
}

// The code of a std_logic_1164 call, by its function number.
void CSStdLogicCodeGen(CSElabInfo *info, const CSEId &result, int number, CSFunctionCall *call)
{
    switch (number) {
    case CSSL_And:
    case CSSL_Nand:
    case CSSL_Or:
    case CSSL_Nor:
    case CSSL_Xor:
    case CSSL_Xnor:
        CodeGenScalarOperator(info, result, number, call);
        return;
    case CSSL_Not:
        CodeGenUnary(info, result, CSOp_SLNot, -1, call);
        return;
    case CSSL_ToX01:
        CodeGenUnary(info, result, CSOp_SLToX01, -1, call);
        return;
    case CSSL_ToX01Z:
        CodeGenUnary(info, result, CSOp_SLToX01Z, -1, call);
        return;
    case CSSL_RisingEdge:
    case CSSL_FallingEdge:
        CodeGenEdge(info, result, number, call);
        return;
    default:
        break;
    }
    const bool known = (number >= CSSL_AndVector && number <= CSSL_IsX) || number == CSSL_Resolved;
    if (!known) {
        CSError::InternalError(call, __FILE__, __LINE__, "not yet implemented");
        return;
    }
    if (CSStdLogicTakesTwoOperands(number))
        CodeGenDispatchBinary(info, result, number, call);
    else
        CodeGenUnary(info, result, CSOp_StdLogicCall, number, call);
}

} // namespace

// The routine reads one or two argument slots (the first passed twice for a routine of
// one) and writes the result slot.
void CSAccelFuncCodeGen(int package, CSElabInfo *info, const CSEId &result, int number,
                        CSFunctionCall *call)
{
    const int count = call->GetNumParams();
    if (count < 1 || count > 2) {
        CSError::InternalError(call, __FILE__, __LINE__, "wrong number of args");
        return;
    }
    int opcode;
    switch (package) {
    case CSAccelStdLogicArith:
        opcode = CSOp_StdLogicArithCall;
        break;
    case CSAccelNumericStd:
        opcode = CSOp_NumericStdCall;
        break;
    case CSAccelNumericBit:
        opcode = CSOp_NumericBitCall;
        break;
    default:
        CSError::InternalError(call, __FILE__, __LINE__, "Bad acceleration call");
        return;
    }
    std::vector<Operand> temporaries;
    std::vector<CSEId> arguments;
    const CSName *formal = call->GetParam(0)->GetName();
    if (count == 1 && formal && formal->IsSignal()) {
        // numeric_bit's RISING_EDGE and FALLING_EDGE read the run-time signal and its value.
        const CSEId pair = info->GetNextStackId(2);
        CSEId value = pair;
        CSElabInfo::IncrementId(value, 1);
        ExpressionsActualOf(call, 0)->CodeGen(info, &value, CSModeSignalRef);
        arguments = {pair, value};
        info->AddCode(new CSCodeAccelFunc(opcode, number, result, std::move(arguments)));
        value.Done(info, 0, 1);
        return;
    }
    for (int i = 0; i < count; ++i) {
        temporaries.push_back(Generate(info, ExpressionsActualOf(call, i)));
        arguments.push_back(temporaries.back().id);
        // As for a call of the VHDL body, a scalar actual is checked against its formal's
        // subtype: TO_UNSIGNED (-1, 8) ends the run either way.
        ExpressionsCheckActual(info, call->GetParam(i)->GetName(), temporaries.back().expr,
                               temporaries.back().id);
    }
    if (count == 1)
        arguments.push_back(arguments.front());
    info->AddCode(new CSCodeAccelFunc(opcode, number, result, std::move(arguments)));
    for (const Operand &operand : temporaries)
        Release(info, operand);
}

CSExpr *ExpressionsActualOf(const CSFunctionCall *call, int i)
{
    const CSActualParamBase *assoc = call->GetParam(i);
    return assoc ? assoc->GetActual() : nullptr;
}

int CSFunctionCall::GetStdLogicFunc(const CSExpr *expr)
{
    if (!expr || !expr->IsFunctionCall())
        return -1;
    const CSProcedureName *callee = static_cast<const CSFunctionCall *>(expr)->GetSubprogramName();
    if (!callee || !callee->IsAccelerated())
        return -1;
    const int id = GetAccelMap(callee, CSTagFunction);
    return id >= 0 && CSAccelClassOf(id) == CSAccelStdLogic1164 ? CSAccelNumberOf(id) : -1;
}

CSEId CSFunctionCall::CodeGenAccelerated(CSElabInfo *info, const CSEId *target)
{
    CSProcedureName *callee = GetSubprogramName();
    const bool function = callee->IsFunctionName() != 0;
    const int id = GetAccelMap(callee, function ? CSTagFunction : CSTagProcedure);
    if (id == -1) {
        CSError::InternalError(this, __FILE__, __LINE__, "Acceleration id not found");
        return CSEId();
    }
    const int package = CSAccelClassOf(id);
    const int number = CSAccelNumberOf(id);
    if (!CSAccelClassEnabled(package))
        return CodeGenUserDefined(info, target);
    if (package == CSAccelVital && !CSVitalCallIsAccelerable(info, this, number))
        return CodeGenUserDefined(info, target);

    const CSEId result =
        function ? ExpressionsResultOf(info, target, ExpressionsSlotsOf(GetType())) : CSEId();
    switch (package) {
    case CSAccelStdLogic1164:
        CSStdLogicCodeGen(info, result, number, this);
        break;
    case CSAccelStdLogicArith:
    case CSAccelNumericStd:
    case CSAccelNumericBit:
        CSAccelFuncCodeGen(package, info, result, number, this);
        break;
    case CSAccelVital:
        CSVitalAccelCodeGen(info, result, number, this, 0);
        break;
    default:
        CSError::InternalError(this, __FILE__, __LINE__, "Acceleration not yet available");
        break;
    }
    return result;
}
