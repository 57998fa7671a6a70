// Code generation of calls in expressions: the dispatch over the callee, NOW and ENDFILE,
// and the predefined operators, each one instruction chosen by operator and operand types.
// A few shapes with literal operands are cheaper: AND/OR chains with short-circuit jumps,
// comparisons with small constants, increments, scaling by powers of two, and cases that
// need no instruction at all.
#include <bit>
#include <cstring>
#include <strings.h>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Expressions/CSActualParams.h"
#include "Expressions/CSFunctionCall.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/ExpressionsInternal.h"
#include "VhdlBase/CSRwords.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSEnumType.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSType.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlVM/CSCode.h"
#include "VhdlVM/CSCodeComposite.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSTTable.h"

namespace {

// What every operator generator is handed.
struct OperatorCall {
    // This is a reference to the caller's id. Generators reassign it when noTarget is set, and
    // CodeGenImplicit returns whatever is left in it.
    CSEId &result; // the target, or the stack item made for the call
    CSElabInfo *info;
    CSExpr *left;         // the first operand
    CSExpr *right;        // the second; null for a unary operator
    int op;               // the operator id
    const CSType *base;   // base type of the left operand
    CSFunctionCall *call; // the call itself
    // True when CodeGen was given no target. In that case ForwardOperand, ConstantResult and the
    // short-circuit decision may swap the call's stack item for another id.
    bool noTarget;        // result is the call's own stack item, which may be replaced
};

using OperatorGenerator = void (*)(OperatorCall &);

// dst := op a.
void CodeGenUnaryOp(OperatorCall &c, int opcode, CSExpr *operand)
{
    // The operand gets its own value id. That id is released only after the instruction that reads
    // it has been added.
    const CSEId value = operand->CodeGen(c.info, nullptr, CSModeValue);
    c.info->AddCode(new CSCodeUnaryOp(opcode, c.result, value));
    value.Done(c.info, operand, 0);
}

// dst := a op b.
void CodeGenBinaryOp(OperatorCall &c, int opcode)
{
    const CSEId left = c.left->CodeGen(c.info, nullptr, CSModeValue);
    const CSEId right = c.right->CodeGen(c.info, nullptr, CSModeValue);
    c.info->AddCode(new CSCodeBinaryOp(opcode, c.result, left, right));
    left.Done(c.info, c.left, 0);
    right.Done(c.info, c.right, 0);
}

// The value of operand is the result: without a target the operand's own id stands for
// it, else the operand is generated into the target.
void ForwardOperand(OperatorCall &c, CSExpr *operand)
{
    // The stack item made for the call is released, and the operand's id becomes the result, so no
    // move instruction is emitted.
    if (c.noTarget) {
        c.result.Done(c.info, 0, 0);
        c.result = operand->CodeGen(c.info, nullptr, CSModeValue);
        return;
    }
    // With a target, the operand is generated straight into it.
    operand->CodeGen(c.info, &c.result, CSModeValue);
}

// A constant word is the result: its pooled constant without a target, else a load.
void ConstantResult(OperatorCall &c, int value)
{
    const DWORD word = static_cast<DWORD>(value);
    // The word is put into the constant pool as one word.
    const CSEId constant = c.info->GetNextConstId(1, &word);
    if (c.noTarget) {
        c.result.Done(c.info, 0, 0);
        c.result = constant;
        return;
    }
    // A target cannot be replaced, so the pooled constant is loaded into it.
    c.info->AddCode(new CSCodeUnaryOp(CSOp_Load, c.result, constant));
}

// The position of a discrete literal operand.
bool LiteralValue(const CSExpr *expr, int &value)
{
    // GetDiscretePos fails for literals that are not discrete, such as real literals, so those
    // never take the literal shortcuts.
    return expr && expr->IsLiteral() && static_cast<const CSLiteral *>(expr)->GetDiscretePos(value);
}
bool IntegerLiteralValue(const CSExpr *expr, int &value)
{
    return expr && expr->IsIntegerLiteral() && LiteralValue(expr, value);
}

bool IsInteger(const CSType *type)
{
    return type && type->IsIntegerType();
}

// ---------------------------------------------------------------------------------------
// Discrete operators

// "=" and "/=" against a small literal: a move, a negation or a compare with a constant.
bool CodeGenEqualLiteral(OperatorCall &c)
{
    int position = 0;
    CSExpr *literal = c.left;
    CSExpr *other = c.right;
    // The literal may be on either side. When both are literals, the left one is used.
    if (!LiteralValue(c.left, position)) {
        literal = c.right;
        other = c.left;
        if (!LiteralValue(c.right, position))
            return false;
    }
    const bool equal = c.op == CSOpEq;
    const auto *enumeration = dynamic_cast<const CSEnumType *>(literal->GetBaseType());
    // For a two-valued enumeration the comparison is the other operand or its negation. Example: x
    // /= TRUE gives equal false and position 1, so wanted is 0 and NOT x is emitted. x = TRUE
    // forwards x.
    if (enumeration && enumeration->GetSize() == 2) {
        const int wanted = equal ? position : 1 - position;
        if (wanted == 1)
            ForwardOperand(c, other);
        else
            CodeGenUnaryOp(c, CSOp_Not, other);
        return true;
    }
    // Only positions 0 to 3 have dedicated compare opcodes. Other positions, negative ones
    // included, fall back to the generic compare.
    if (position < 0 || position > 3)
        return false;
    // Both tables are indexed by the literal's position. "x = 0" uses the plain NOT opcode.
    static constexpr int kEqual[] = {CSOp_Not, CSOp_Eq1, CSOp_Eq2, CSOp_Eq3};
    static constexpr int kNotEqual[] = {CSOp_Ne0, CSOp_Ne1, CSOp_Ne2, CSOp_Ne3};
    CodeGenUnaryOp(c, (equal ? kEqual : kNotEqual)[position], other);
    return true;
}

// AND, OR, NAND and NOR: literals that do not change the result are dropped, one that
// decides it replaces the whole expression, and the rest is evaluated left to right,
// jumping past the others as soon as an operand decides the result.
void CodeGenShortCircuit(OperatorCall &c)
{
    struct Row {
        int step, last, neutral, absorbing;
    };
    // Each row holds the step opcode that may jump out, the opcode for the last operand, the
    // literal that leaves the result unchanged, and the result when the other literal is present.
    // Example: under NAND a '0' operand makes the result 1, and under NOR a '1' operand makes it
    // 0.
    static constexpr Row kAnd{CSOp_AndStep, CSOp_Move, 1, 0};
    static constexpr Row kOr{CSOp_OrStep, CSOp_MoveOr, 0, 1};
    static constexpr Row kNand{CSOp_NandStep, CSOp_NotNand, 1, 1};
    static constexpr Row kNor{CSOp_NorStep, CSOp_NotNor, 0, 0};
    const Row &row = c.op == CSOpAnd    ? kAnd
                     : c.op == CSOpOr   ? kOr
                     : c.op == CSOpNand ? kNand
                                        : kNor;
    // Only AND and OR are flattened into chains. NAND and NOR are not associative and always keep
    // exactly two operands.
    const bool chain = c.op == CSOpAnd || c.op == CSOpOr;

    CSExprArray operands(0);
    if (chain) {
        // Nested calls of the same operator over the same base type are gathered in order. For
        // example, a and (b and c) gives a, b, c.
        c.call->ExtractSC(c.call->GetSubprogramName(), c.base, operands);
    } else {
        operands.Add(c.left);
        operands.Add(c.right);
    }
    // The loop walks backwards so that RemoveAt never shifts an operand that has not been looked
    // at yet.
    for (int i = operands.GetSize() - 1; i >= 0; --i) {
        int value = 0;
        if (!LiteralValue(operands.GetAt(i), value))
            continue;
        // A literal other than the neutral one decides the whole expression. No operand is
        // evaluated, and the result is a BOOLEAN literal of the absorbing value.
        if (value != row.neutral) {
            CSEnumLit decided(CSSymTable::BooleanType, row.absorbing);
            if (c.noTarget) {
                c.result.Done(c.info, 0, 0);
                c.result = decided.CodeGen(c.info, nullptr, CSModeValue);
            } else {
                decided.CodeGen(c.info, &c.result, CSModeValue);
            }
            return;
        }
        operands.RemoveAt(i);
    }
    // Example: TRUE and TRUE gives 1, while TRUE nand TRUE gives 1 - 1 = 0.
    if (operands.GetSize() == 0) {
        // Every operand was the neutral literal: AND and OR give it, NAND and NOR its
        // negation.
        ConstantResult(c, chain ? row.neutral : 1 - row.neutral);
        return;
    }
    // Example: x nand TRUE is left with x alone and becomes NOT x, while x and TRUE is x itself.
    if (operands.GetSize() == 1) {
        if (chain)
            ForwardOperand(c, operands.GetAt(0));
        else
            CodeGenUnaryOp(c, CSOp_Not, operands.GetAt(0));
        return;
    }
    // The end label is added first and insertion is then moved back in front of it. This way every
    // operand's code lands before the label, and the step instructions can name the label as their
    // jump target.
    CSCodeStream *stream = c.info->GetCodeStream();
    const POSITION before = stream->GetInsertPos();
    auto *end = new CSCodeLabel;
    const POSITION label = c.info->AddCode(end);
    stream->SetInsertPos(before);
    for (int i = 0; i < operands.GetSize(); ++i) {
        CSExpr *operand = operands.GetAt(i);
        const CSEId value = operand->CodeGen(c.info, nullptr, CSModeValue);
        // Each operand but the last gets a step instruction that can jump to the end once the
        // result is decided. The last operand gets the row's final opcode.
        if (i + 1 < operands.GetSize())
            c.info->AddCode(new CSCodeSCOp(row.step, c.result, value, end));
        else
            c.info->AddCode(new CSCodeUnaryOp(row.last, c.result, value));
        value.Done(c.info, operand, 0);
    }
    // Insertion moves to the label's position for the code that follows.
    stream->SetInsertPos(label);
}

void CodeGenDiscreteOp(OperatorCall &c)
{
    switch (c.op) {
    case CSOpXor:
        return CodeGenBinaryOp(c, CSOp_Xor);
    case CSOpXnor:
        return CodeGenBinaryOp(c, CSOp_Xnor);
    case CSOpEq:
        if (!CodeGenEqualLiteral(c))
            CodeGenBinaryOp(c, CSOp_Eq);
        return;
    case CSOpNe:
        if (!CodeGenEqualLiteral(c))
            CodeGenBinaryOp(c, CSOp_Ne);
        return;
    case CSOpLt:
        return CodeGenBinaryOp(c, CSOp_Lt);
    case CSOpLe:
        return CodeGenBinaryOp(c, CSOp_Le);
    case CSOpGt:
        return CodeGenBinaryOp(c, CSOp_Gt);
    case CSOpGe:
        return CodeGenBinaryOp(c, CSOp_Ge);
    case CSOpNot:
        return CodeGenUnaryOp(c, CSOp_Not, c.left);
    // The remaining operators, AND, OR, NAND and NOR, take the short-circuit path.
    default:
        return CodeGenShortCircuit(c);
    }
}

// ---------------------------------------------------------------------------------------
// The generators of the table

void CodeGenLogicalOp(OperatorCall &c)
{
    // A scalar BIT or BOOLEAN operand takes the discrete path, including the short-circuit and
    // literal shortcuts.
    if (c.base->IsEnumType())
        return CodeGenDiscreteOp(c);
    // Arrays of BIT or BOOLEAN, element by element.
    switch (c.op) {
    case CSOpAnd:
        return CodeGenBinaryOp(c, CSOp_ArrayAnd);
    case CSOpOr:
        return CodeGenBinaryOp(c, CSOp_ArrayOr);
    case CSOpNand:
        return CodeGenBinaryOp(c, CSOp_ArrayNand);
    case CSOpNor:
        return CodeGenBinaryOp(c, CSOp_ArrayNor);
    case CSOpXor:
        return CodeGenBinaryOp(c, CSOp_ArrayXor);
    case CSOpXnor:
        return CodeGenBinaryOp(c, CSOp_ArrayXnor);
    default:
        // The only operator left here is NOT, which is unary.
        return CodeGenUnaryOp(c, CSOp_ArrayNot, c.left);
    }
}

void CodeGenEqualityOp(OperatorCall &c)
{
    const bool equal = c.op == CSOpEq;
    // Discrete types, integers among them, go through CodeGenDiscreteOp so that comparisons with
    // small literals can use the cheaper forms.
    if (c.base->IsDiscreteType())
        return CodeGenDiscreteOp(c);
    if (c.base->IsRealType())
        return CodeGenBinaryOp(c, equal ? CSOp_RealEq : CSOp_RealNe);
    if (c.base->IsPhysicalType())
        return CodeGenBinaryOp(c, equal ? CSOp_PhysEq : CSOp_PhysNe);
    if (c.base->IsArrayType())
        return CodeGenBinaryOp(c, equal ? CSOp_ArrayEq : CSOp_ArrayNe);
    if (c.base->IsRecordType())
        return CodeGenBinaryOp(c, equal ? CSOp_RecordEq : CSOp_RecordNe);
    // Access values are compared as plain words.
    if (c.base->IsAccessType())
        return CodeGenBinaryOp(c, equal ? CSOp_Eq : CSOp_Ne);
    // Any other base type is reported and emits no code.
    CSError::InternalError(c.call, __FILE__, __LINE__, "Bad comparison");
}

void CodeGenRelationalOp(OperatorCall &c)
{
    // The order is 0 to 3, and each family's opcodes are two apart. Example: ">" gives order 2, so
    // a real comparison uses CSOp_RealLt + 4.
    const int order = c.op - CSOpLt; // <, <=, >, >=
    if (c.base->IsDiscreteType())
        return CodeGenDiscreteOp(c);
    if (c.base->IsRealType())
        return CodeGenBinaryOp(c, CSOp_RealLt + 2 * order);
    if (c.base->IsPhysicalType())
        return CodeGenBinaryOp(c, CSOp_PhysLt + 2 * order);
    if (c.base->IsArrayType())
        return CodeGenBinaryOp(c, CSOp_ArrayLt + 2 * order);
    CSError::InternalError(c.call, __FILE__, __LINE__, "Bad type for realational op");
}
// These assertions keep the offset arithmetic valid if the operator or opcode ids are renumbered.
static_assert(CSOpLe == CSOpLt + 1 && CSOpGt == CSOpLt + 2 && CSOpGe == CSOpLt + 3);
static_assert(CSOp_RealGe == CSOp_RealLt + 6 && CSOp_PhysGe == CSOp_PhysLt + 6 &&
              CSOp_ArrayGe == CSOp_ArrayLt + 6);

void CodeGenShiftOp(OperatorCall &c)
{
    static_assert(CSOpRor == CSOpSll + 5 && CSOp_Ror == CSOp_Sll + 10);
    // The six shift operators map onto opcodes two apart. Example: the fourth one, CSOpSll + 3,
    // uses CSOp_Sll + 6.
    CodeGenBinaryOp(c, CSOp_Sll + 2 * (c.op - CSOpSll));
}

// i + 1, 1 + i, i - 1 and their -1 forms step by one; a literal 0 leaves the other operand;
// 0 - i is a negation.
bool CodeGenAddConst(OperatorCall &c)
{
    const bool plus = c.op == CSOpPlus;
    int value = 0;
    CSExpr *other = nullptr;
    if (IntegerLiteralValue(c.right, value)) {
        other = c.left;
    } else if (IntegerLiteralValue(c.left, value)) {
        // With the literal on the left of "-", only 0 - i is simplified. k - i for any other k
        // uses the generic subtraction.
        if (!plus) {
            if (value != 0)
                return false;
            CodeGenUnaryOp(c, CSOp_Neg, c.right);
            return true;
        }
        other = c.right;
    } else {
        return false;
    }
    // i + 0, 0 + i and i - 0 are all the other operand itself.
    if (value == 0) {
        ForwardOperand(c, other);
        return true;
    }
    if (value != 1 && value != -1)
        return false;
    // Example: i - (-1) has plus false and value -1, so it increments. i + (-1) decrements, and 1
    // + i increments.
    const bool increment = plus == (value == 1);
    CodeGenUnaryOp(c, increment ? CSOp_Inc : CSOp_Dec, other);
    return true;
}

void CodeGenAddingOp(OperatorCall &c)
{
    const CSType *base = c.base;
    const bool integer = base->IsIntegerType();
    const bool real = base->IsRealType();
    // With no right operand the call is unary. Plus is the operand generated straight into the
    // result, and minus or ABS choose a negate or absolute opcode by type.
    if (!c.right) {
        if (c.op == CSOpPlus) {
            c.left->CodeGen(c.info, &c.result, CSModeValue);
            return;
        }
        const bool negate = c.op == CSOpMinus;
        const int opcode = integer ? (negate ? CSOp_Neg : CSOp_Abs)
                           : real  ? (negate ? CSOp_RealNeg : CSOp_RealAbs)
                                   : (negate ? CSOp_PhysNeg : CSOp_PhysAbs);
        return CodeGenUnaryOp(c, opcode, c.left);
    }
    const bool plus = c.op == CSOpPlus;
    if (integer) {
        if (!CodeGenAddConst(c))
            CodeGenBinaryOp(c, plus ? CSOp_Add : CSOp_Sub);
        return;
    }
    if (real)
        return CodeGenBinaryOp(c, plus ? CSOp_RealAdd : CSOp_RealSub);
    CodeGenBinaryOp(c, plus ? CSOp_PhysAdd : CSOp_PhysSub);
}

void CodeGenConcat(OperatorCall &c)
{
    // Each operand whose base type is the result array's element type counts as an element. When
    // the result type is not an unconstrained array type, element is null, so typed operands are
    // both treated as arrays.
    const CSType *arrayType = c.call->GetType()->GetBaseType();
    const auto *array = dynamic_cast<const CSUCArrayType *>(arrayType);
    const CSType *element = array ? array->GetElementBaseType() : nullptr;
    const bool leftElement = c.left->GetBaseType() == element;
    const bool rightElement = c.right->GetBaseType() == element;
    const int opcode = leftElement ? (rightElement ? CSOp_ConcatElements : CSOp_ConcatElementArray)
                                   : (rightElement ? CSOp_ConcatArrayElement : CSOp_ConcatArrays);
    const CSEId left = c.left->CodeGen(c.info, nullptr, CSModeValue);
    const CSEId right = c.right->CodeGen(c.info, nullptr, CSModeValue);
    // The instruction also receives the result array's base type.
    c.info->AddCode(new CSCodeConcat(opcode, c.result, left, right, arrayType));
    left.Done(c.info, c.left, 0);
    right.Done(c.info, c.right, 0);
}

// Integer "*" and "/" by a literal: negation, the operand itself, zero, doubling and
// halving, shifts by powers of two.
bool CodeGenMulDivConst(OperatorCall &c)
{
    const bool multiply = c.op == CSOpMult;
    int value = 0;
    CSExpr *other = nullptr;
    // For "*", a literal on the left is tried first. For "/", only a literal on the right
    // qualifies, so k / x is never simplified.
    if (multiply && IntegerLiteralValue(c.left, value))
        other = c.right;
    else if (IntegerLiteralValue(c.right, value))
        other = c.left;
    else
        return false;
    switch (value) {
    case -1:
        CodeGenUnaryOp(c, CSOp_Neg, other);
        return true;
    case 1:
        ForwardOperand(c, other);
        return true;
    // x * 0 becomes the constant 0 without evaluating x. x / 0 falls back to the generic division.
    case 0:
        // A division by zero is the run time's to report.
        if (!multiply)
            return false;
        ConstantResult(c, 0);
        return true;
    case 2:
        CodeGenUnaryOp(c, multiply ? CSOp_Mul2 : CSOp_Div2, other);
        return true;
    default:
        break;
    }
    // Negative values are rejected before the unsigned cast. What remains must be a power of two
    // above 2. Example: 8 passes, and 12 falls back to the generic opcode.
    if (value < 2 || !std::has_single_bit(static_cast<unsigned>(value)))
        return false;
    // The shift is the number of trailing zero bits. For example, 16 gives a shift of 4.
    const int shift = std::countr_zero(static_cast<unsigned>(value));
    const CSEId operand = other->CodeGen(c.info, nullptr, CSModeValue);
    c.info->AddCode(
        new CSCodeMulDivPow2(multiply ? CSOp_MulPow2 : CSOp_DivPow2, c.result, operand, shift));
    operand.Done(c.info, other, 0);
    return true;
}

// The opcode of "*" or "/" over the operand types; -1 for a pairing without one.
int MultiplyingOpcode(bool multiply, const CSType *left, const CSType *right)
{
    // A kind of '?' matches no row, so such pairings return -1.
    const auto kind = [](const CSType *type) {
        return type->IsIntegerType()    ? 'i'
               : type->IsRealType()     ? 'r'
               : type->IsPhysicalType() ? 'p'
                                        : '?';
    };
    struct Row {
        char left, right;
        int multiply, divide;
    };
    // Dividing a real or integer by a physical value has no opcode, so it reaches the internal
    // error below.
    static constexpr Row kRows[] = {
        {'i', 'i', CSOp_Mul, CSOp_Div},
        {'r', 'r', CSOp_RealMul, CSOp_RealDiv},
        {'p', 'p', CSOp_PhysMul, CSOp_PhysDiv},
        {'p', 'r', CSOp_PhysMulReal, CSOp_PhysDivReal},
        {'p', 'i', CSOp_PhysMulInt, CSOp_PhysDivInt},
        {'r', 'i', CSOp_RealMulInt, CSOp_RealDivInt},
        {'r', 'p', CSOp_RealMulPhys, -1},
        {'i', 'p', CSOp_IntMulPhys, -1},
        {'i', 'r', CSOp_IntMulReal, -1},
    };
    const char l = kind(left);
    const char r = kind(right);
    for (const Row &row : kRows) {
        if (row.left == l && row.right == r)
            return multiply ? row.multiply : row.divide;
    }
    return -1;
}

void CodeGenMultiplyingOp(OperatorCall &c)
{
    const bool multiply = c.op == CSOpMult;
    const CSType *right = c.right->GetBaseType();
    // Only integer by integer tries the literal shortcuts. When they decline, the table opcode is
    // used.
    if (c.base->IsIntegerType() && IsInteger(right) && CodeGenMulDivConst(c))
        return;
    const int opcode = MultiplyingOpcode(multiply, c.base, right);
    if (opcode < 0) {
        CSError::InternalError(c.call, __FILE__, __LINE__, "Unhandled mul/div operation");
        return;
    }
    CodeGenBinaryOp(c, opcode);
    // A quotient of TIME by a number is rounded to the simulation resolution.
    const CSType *resultBase = c.call->GetBaseType();
    // Only a quotient of TIME by a non-physical operand is rounded, and only when CSResolutionMult
    // exceeds 1. The rounding rewrites the result in place.
    if (!multiply && resultBase == CSSymTable::TimeType && !right->IsPhysicalType() &&
        CSResolutionMult > 1)
        c.info->AddCode(new CSCodeUnaryOp(CSOp_RoundToResolution, c.result, c.result));
}

void CodeGenModRem(OperatorCall &c)
{
    const bool mod = c.op == CSOpMod;
    int value = 0;
    if (IsInteger(c.base) && IsInteger(c.right->GetBaseType()) &&
        IntegerLiteralValue(c.right, value)) {
        // x mod 1, x rem 1 and their -1 forms are 0, and x is not evaluated.
        if (value == 1 || value == -1) {
            ConstantResult(c, 0);
            return;
        }
        if (value == 2) {
            CodeGenUnaryOp(c, mod ? CSOp_Mod2 : CSOp_Rem2, c.left);
            return;
        }
    }
    // Everything else, including literals other than 1, -1 and 2, uses the generic opcode.
    CodeGenBinaryOp(c, mod ? CSOp_Mod : CSOp_Rem);
}

void CodeGenPower(OperatorCall &c)
{
    int value = 0;
    if (c.base->IsIntegerType()) {
        // Integer powers by a literal: x**0 is the constant 1 without evaluating x, x**1 is x, and
        // x**2 evaluates x once and multiplies the value by itself.
        if (IntegerLiteralValue(c.right, value)) {
            switch (value) {
            case 0:
                ConstantResult(c, 1);
                return;
            case 1:
                ForwardOperand(c, c.left);
                return;
            case 2: {
                const CSEId left = c.left->CodeGen(c.info, nullptr, CSModeValue);
                c.info->AddCode(new CSCodeBinaryOp(CSOp_Mul, c.result, left, left));
                left.Done(c.info, c.left, 0);
                return;
            }
            default:
                break;
            }
        } else if (IntegerLiteralValue(c.left, value) && value == 2) {
            CodeGenUnaryOp(c, CSOp_Pow2, c.right);
            return;
        }
        return CodeGenBinaryOp(c, CSOp_Pow);
    }
    // Any non-integer base uses the real power opcode.
    CodeGenBinaryOp(c, CSOp_RealPow);
}

// The generators by operator id.
constexpr OperatorGenerator kImplicitOpGenerators[] = {
    CodeGenLogicalOp,    CodeGenLogicalOp,     CodeGenLogicalOp,     CodeGenLogicalOp,
    CodeGenLogicalOp,    CodeGenLogicalOp,     CodeGenEqualityOp,    CodeGenEqualityOp,
    CodeGenRelationalOp, CodeGenRelationalOp,  CodeGenRelationalOp,  CodeGenRelationalOp,
    CodeGenShiftOp,      CodeGenShiftOp,       CodeGenShiftOp,       CodeGenShiftOp,
    CodeGenShiftOp,      CodeGenShiftOp,       CodeGenAddingOp,      CodeGenAddingOp,
    CodeGenConcat,       CodeGenMultiplyingOp, CodeGenMultiplyingOp, CodeGenModRem,
    CodeGenModRem,       CodeGenPower,         CodeGenAddingOp,      CodeGenLogicalOp,
};
// The generators are indexed by operator id, and the assertions below tie each entry's position to
// the id it serves.
static_assert(std::size(kImplicitOpGenerators) == CSOpNot + 1, "one generator per operator id");
static_assert(CSOpEq == 6 && CSOpLt == 8 && CSOpSll == 12 && CSOpPlus == 18 && CSOpConcat == 20 &&
                  CSOpMult == 21 && CSOpMod == 23 && CSOpPow == 25 && CSOpAbs == 26 &&
                  CSOpNot == 27,
              "the table's order is the operator ids'");

bool NameIs(const CSProcedureName *callee, const char *name)
{
    const char *own = callee->GetNameStr();
    // The comparison ignores case, since VHDL identifiers are not case-sensitive.
    return own && strcasecmp(own, name) == 0;
}

} // namespace

// ---------------------------------------------------------------------------------------
// The dispatch

CSEId CSFunctionCall::CodeGen(CSElabInfo *info, const CSEId *target, int flags)
{
    CSProcedureName *callee = GetSubprogramName();
    // A call with no callee, or one that is not finalized, yields an empty id.
    if (!callee || !IsFinalized()) {
        CSError::InternalError(this, __FILE__, __LINE__, "Unhandled expr");
        return CSEId();
    }
    if (!callee->IsImplicit()) {
        // Accelerated subprograms use their accelerated code only while CSGlobalAccelOk allows it.
        if (callee->IsAccelerated() && CSGlobalAccelOk)
            return CodeGenAccelerated(info, target);
        return CodeGenUserDefined(info, target);
    }
    // Implicit procedures produce no value. A target is reported as an error, and either way an
    // empty id is returned.
    if (callee->IsProcedureName()) {
        if (target)
            CSError::InternalError(this, __FILE__, __LINE__,
                                   "Procedure call wanting a return value?");
        else
            CodeGenImplicitProc(info);
        return CSEId();
    }
    return CodeGenImplicit(info, target);
}

CSEId CSFunctionCall::CodeGenImplicit(CSElabInfo *info, const CSEId *target)
{
    CSProcedureName *callee = GetSubprogramName();
    if (NameIs(callee, "now")) {
        // NOW's result takes two words, the same count given to double-word types below.
        const CSEId result = ExpressionsResultOf(info, target, 2);
        info->AddCode(new CSSingleCode(CSOp_Now, result));
        return result;
    }
    if (NameIs(callee, "endfile")) {
        const CSEId result = ExpressionsResultOf(info, target, 1);
        // ENDFILE reads its first actual. The handle's id is released after the instruction that
        // uses it.
        CSExpr *file = GetParam(0)->GetActual();
        const CSEId handle = file->CodeGen(info, nullptr, CSModeValue);
        info->AddCode(new CSDoubleCode(CSOp_EndFile, result, handle));
        handle.Done(info, 0, 0);
        return result;
    }
    const int op = callee->GetOperator();
    CSExpr *left = GetNumParams() > 0 ? GetParam(0)->GetActual() : nullptr;
    // An id outside the generator table, or a call without actuals, is reported instead of
    // indexing the table.
    if (op < 0 || op > CSOpNot || !left) {
        CSError::InternalError(this, __FILE__, __LINE__, "Unhandled expr");
        return CSEId();
    }
    CSExpr *right = GetNumParams() > 1 ? GetParam(1)->GetActual() : nullptr;
    const CSType *type = GetType();
    // The result item takes two words for a double-word type and one otherwise.
    CSEId result = ExpressionsResultOf(info, target, type && type->IsDoubleWordType() ? 2 : 1);
    OperatorCall c{result, info, left, right, op, left->GetBaseType(), this, target == nullptr};
    // The generator may replace result, so it is returned only after the generator has run.
    kImplicitOpGenerators[op](c);
    return result;
}

void CSFunctionCall::ExtractSC(const CSProcedureName *callee, const CSType *base,
                               CSExprArray &operands)
{
    for (int i = 0; i < GetNumParams(); ++i) {
        CSExpr *operand = GetParam(i)->GetActual();
        auto *inner = operand->IsFunctionCall() ? static_cast<CSFunctionCall *>(operand) : nullptr;
        // Only nested calls of the same callee whose base type equals base are flattened,
        // recursively and in left-to-right order. Any other actual, including a call of another
        // overload, is kept whole as one operand.
        if (inner && inner->GetSubprogramName() == callee && operand->GetBaseType() == base)
            inner->ExtractSC(callee, base, operands);
        else
            operands.Add(operand);
    }
}
