// Literal values and numeric folding: see CSParseLiterals.h.
#include "Zorak/CSParseLiterals.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "Common/CSError.h"
#include "Common/CSNumUtil.h"
#include "Expressions/CSLiteral.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSEnumLiteral.h"
#include "VhdlTypes/CSIntegerType.h"
#include "VhdlTypes/CSUnitName.h"
#include "Zorak/CSParserEngine.h"

namespace {

// Folds numeric operations on literal operands at parse time and builds literal values.
// FoldBinaryLiterals and FoldUnaryLiteral accept only nodes whose class is exactly integer or real
// literal. They fold through FoldNumericValues or FoldNumericValue into a CSFoldedValue and turn
// that back into a new literal with a universal flag, or give null when nothing was folded.
// Integer arithmetic runs in 64 bits and is truncated to 32; overflow and division by zero are
// reported but still yield a value. The file also expands bit-string digits into bits, scales
// physical literals by their unit's multiplier with 64-bit saturation, and lowercases
// operator-symbol designators.
const CSError MsgIntegerOverflow(CSErr_Error, "CSMATH0010",
                                 "Static INTEGER expression overflows the range -2147483648 to "
                                 "2147483647");
const CSError MsgPhysicalOverflow(CSErr_Error, "CSMATH0011",
                                  "Physical literal overflows the range -9223372036854775808 to "
                                  "9223372036854775807 of its primary unit");
const CSError MsgRealUnitValue(CSErr_Error, "CSVHDL0011",
                               "Constant preceding a unit name in a type declaration must be an "
                               "integer");
const CSError MsgNoOperator(CSErr_Error, "CSVHDL0047", "\"%s\" is not a valid operator string");

// INTEGER values are checked against the 32-bit range, and physical values against the full 64-bit
// range.
constexpr int64_t kIntegerLow = std::numeric_limits<int32_t>::min();
constexpr int64_t kIntegerHigh = std::numeric_limits<int32_t>::max();
constexpr int64_t kPhysicalLow = std::numeric_limits<int64_t>::min();
constexpr int64_t kPhysicalHigh = std::numeric_limits<int64_t>::max();

CSFoldedValue Boolean(bool value)
{
    // Booleans carry 1 or 0 in the integer field.
    return {CSFoldedValue::kBoolean, value ? 1 : 0, 0};
}

CSFoldedValue Real(double value)
{
    return {CSFoldedValue::kReal, 0, value};
}

// The low 32 bits of a wide result, reported when they do not hold it.
CSFoldedValue Integer(int64_t wide, const CSExpr *where)
{
    // Out-of-range values are reported but still returned, wrapped modulo 2**32; for example,
    // 2147483647 + 1 = 2147483648 becomes -2147483648.
    if (wide < kIntegerLow || wide > kIntegerHigh)
        MsgIntegerOverflow.PrintExpr(where);
    return {CSFoldedValue::kInteger, static_cast<int32_t>(static_cast<uint32_t>(wide)), 0};
}

// a rem b for b != 0, in 64 bits so that INTEGER'LOW rem -1 is no trap.
int64_t Remainder(int64_t a, int64_t b)
{
    return a % b;
}

// Shared by integer and real folding; any operator other than a comparison gives nullopt, so the
// caller goes on to arithmetic.
std::optional<CSFoldedValue> Comparison(CSBinaryOp op, auto left, auto right)
{
    switch (op) {
    case CSOpEq:
        return Boolean(left == right);
    case CSOpNe:
        return Boolean(left != right);
    case CSOpLt:
        return Boolean(left < right);
    case CSOpLe:
        return Boolean(left <= right);
    case CSOpGt:
        return Boolean(left > right);
    case CSOpGe:
        return Boolean(left >= right);
    default:
        return std::nullopt;
    }
}

CSFoldedValue FoldIntegers(int left, CSBinaryOp op, int right, const CSExpr *where)
{
    if (std::optional<CSFoldedValue> compared = Comparison(op, left, right))
        return *compared;
    // Widened so that the sum, difference or product of two 32-bit values is exact before the
    // range check; for example, 65536 * 65536 = 4294967296 is reported and gives 0.
    const int64_t a = left, b = right;
    switch (op) {
    case CSOpPlus:
        return Integer(a + b, where);
    case CSOpMinus:
        return Integer(a - b, where);
    case CSOpMult:
        return Integer(a * b, where);
    case CSOpDiv:
        // Division by zero is reported and folds to INTEGER'HIGH, so folding can continue.
        if (b == 0) {
            DivideByZero(where);
            return Integer(kIntegerHigh, where);
        }
        return Integer(a / b, where);
    case CSOpRem:
        if (b == 0) {
            DivideByZero(where);
            return Integer(0, where);
        }
        return Integer(Remainder(a, b), where);
    case CSOpMod: {
        if (b == 0) {
            DivideByZero(where);
            return Integer(0, where);
        }
        // LRM 93 7.2.6: the sign of the right operand.
        const int64_t r = Remainder(a, b);
        // rem takes the sign of the left operand, and adding b moves the result to b's sign: -7
        // mod 3 gives r = -1, then -1 + 3 = 2; 7 mod -3 gives r = 1, then 1 - 3 = -2.
        return Integer(r != 0 && (r < 0) != (b < 0) ? r + b : r, where);
    }
    case CSOpPow: {
        // The value comes from CSMathDoPow; the double is used only to report overflow for
        // non-negative exponents, so 2 ** 31 = 2147483648.0 is reported.
        const int power = CSMathDoPow(where, left, right);
        if (right >= 0) {
            const double exact = std::pow(static_cast<double>(left), right);
            if (exact < static_cast<double>(kIntegerLow) ||
                exact > static_cast<double>(kIntegerHigh))
                MsgIntegerOverflow.PrintExpr(where);
        }
        return {CSFoldedValue::kInteger, power, 0};
    }
    default:
        return {};
    }
}

CSFoldedValue FoldReals(double left, CSBinaryOp op, double right, const CSExpr *where)
{
    if (std::optional<CSFoldedValue> compared = Comparison(op, left, right))
        return *compared;
    switch (op) {
    case CSOpPlus:
        return Real(left + right);
    case CSOpMinus:
        return Real(left - right);
    case CSOpMult:
        return Real(left * right);
    case CSOpDiv:
        // Reported, but the quotient is still computed and returned.
        if (right == 0.0)
            DivideByZero(where);
        return Real(left / right);
    default:
        return {};
    }
}

} // namespace

CSFoldedValue FoldNumericValues(const CSNumericValue &left, CSBinaryOp op,
                                const CSNumericValue &right, const CSExpr *where)
{
    // Two integers or two reals fold as their own kind; mixed operands go on to the cases below.
    if (!left.isReal && !right.isReal)
        return FoldIntegers(left.integer, op, right.integer, where);
    if (left.isReal && right.isReal)
        return FoldReals(left.real, op, right.real, where);
    // Mixed kinds fold only for * in either order and for real ** integer; for example, 2 * 1.5
    // gives the real 3.0. Every other mixed operation is left unfolded.
    if (op == CSOpMult)
        return Real(left.isReal ? left.real * right.integer : left.integer * right.real);
    if (op == CSOpPow && left.isReal)
        return Real(std::pow(left.real, right.integer));
    return {};
}

CSFoldedValue FoldNumericValue(CSUnaryOp op, const CSNumericValue &operand)
{
    // Negation is done in unsigned arithmetic, so -2147483648 wraps to itself instead of
    // overflowing; its abs is also -2147483648.
    const auto negated = static_cast<int32_t>(0u - static_cast<uint32_t>(operand.integer));
    switch (op) {
    case CSUOpPlus:
        return operand.isReal ? Real(operand.real)
                              : CSFoldedValue{CSFoldedValue::kInteger, operand.integer, 0};
    case CSUOpMinus:
        return operand.isReal ? Real(-operand.real)
                              : CSFoldedValue{CSFoldedValue::kInteger, negated, 0};
    case CSUOpAbs:
        return operand.isReal ? Real(std::fabs(operand.real))
                              : CSFoldedValue{CSFoldedValue::kInteger,
                                              operand.integer < 0 ? negated : operand.integer, 0};
    default:
        return {};
    }
}

// Expects a lowercase base letter b, o or x followed by digits; any other first letter gives an
// empty string. Each digit expands to width bits, most significant first, so "o17" gives "001111".
// A digit that is invalid for the base counts as 0 and the first such digit is stored in badDigit;
// for example, "b12" stores '2' and gives "10". Uppercase letters are never valid digits.
std::string ExpandBitString(const char *text, char &badDigit)
{
    badDigit = 0;
    int width = 0;
    switch (text[0]) {
    case 'b':
        width = 1;
        break;
    case 'o':
        width = 3;
        break;
    case 'x':
        width = 4;
        break;
    default:
        return "";
    }
    std::string bits;
    for (const char *digit = text + 1; *digit; ++digit) {
        const char c = *digit;
        int value = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                    : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                                                                : -1;
        if (value < 0 || value >= (1 << width)) {
            if (!badDigit)
                badDigit = c;
            value = 0;
        }
        for (int bit = width - 1; bit >= 0; --bit)
            bits += (value >> bit) & 1 ? '1' : '0';
    }
    return bits;
}

// Multiplies a literal by its unit's multiplier: 3 with a multiplier of 1000 gives 3000. An
// integer product that overflows is reported and saturated toward the sign the product would have.
int64_t PhysicalLiteralValue(int64_t unitValue, const CSNumericValue &literal)
{
    if (!literal.isReal) {
        int64_t value = 0;
        if (!__builtin_mul_overflow(unitValue, static_cast<int64_t>(literal.integer), &value))
            return value;
        ReportAtScanner(MsgPhysicalOverflow);
        return (unitValue < 0) != (literal.integer < 0) ? kPhysicalLow : kPhysicalHigh;
    }
    const double scaled = literal.real * static_cast<double>(unitValue);
    // Real products round half away from zero, so 2.5 gives 3 and -2.5 gives -3; for example, 1.5
    // with a multiplier of 1000 gives 1500.
    const double rounded = scaled >= 0 ? std::floor(scaled + 0.5) : std::ceil(scaled - 0.5);
    // -2**63 is exact in a double; 2**63 is the first value past the range.
    if (rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0)
        return static_cast<int64_t>(rounded);
    ReportAtScanner(MsgPhysicalOverflow);
    return rounded < 0 ? kPhysicalLow : kPhysicalHigh;
}

std::string OperatorDesignator(const char *text)
{
    // A negative result means the text is not an operator; after the report, the text is returned
    // between question marks.
    if (IsOperatorString(text) < 0) {
        ReportAtScanner(MsgNoOperator, text);
        return std::string("?") + text + "?";
    }
    // Accepted text is lowercased and wrapped in double quotes, so any mix of upper and lower case
    // yields the same designator.
    std::string designator = "\"";
    for (const char *c = text; *c; ++c)
        designator += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    return designator + "\"";
}

namespace {

// The numeric value of a node that is exactly an integer or a real literal.
std::optional<CSNumericValue> NumericValueOf(const CSExpr *expr)
{
    // Compares the exact runtime class, so subclasses of the two literal classes are not treated
    // as numbers.
    if (!expr)
        return std::nullopt;
    if (expr->GetRuntimeClass() == RUNTIME_CLASS(CSIntegerLit))
        return CSNumericValue::Integer(static_cast<const CSIntegerLit *>(expr)->GetValue());
    if (expr->GetRuntimeClass() == RUNTIME_CLASS(CSRealLit))
        return CSNumericValue::Real(static_cast<const CSRealLit *>(expr)->GetValue());
    return std::nullopt;
}

// Booleans become the BOOLEAN type's True or False literal with no universal flag set; integers
// and reals take the given flag.
CSLiteral *LiteralOf(const CSFoldedValue &folded, int universal)
{
    CSLiteral *literal = nullptr;
    switch (folded.kind) {
    case CSFoldedValue::kNotFolded:
        return nullptr;
    case CSFoldedValue::kBoolean:
        return new CSEnumLit(CSSymTable::BooleanType,
                             folded.integer ? CSSymTable::True : CSSymTable::False);
    case CSFoldedValue::kInteger:
        literal = new CSIntegerLit(CSSymTable::IntegerType, folded.integer);
        break;
    case CSFoldedValue::kReal:
        literal = new CSRealLit(CSSymTable::RealType, folded.real);
        break;
    }
    literal->SetUniversal(universal);
    return literal;
}

} // namespace

CSLiteral *FoldBinaryLiterals(const CSExpr *left, CSBinaryOp op, const CSExpr *right)
{
    const std::optional<CSNumericValue> a = NumericValueOf(left), b = NumericValueOf(right);
    if (!a || !b)
        return nullptr;
    // The result is universal only if both operands are; for ** it follows the left operand alone,
    // and integer * real is never universal.
    int universal = left->IsUniversal() && right->IsUniversal();
    if (op == CSOpPow)
        universal = left->IsUniversal();
    else if (op == CSOpMult && !a->isReal && b->isReal)
        universal = 0;
    // The right operand is passed as the position, so folding messages point at it.
    return LiteralOf(FoldNumericValues(*a, op, *b, right), universal);
}

CSExpr *FoldUnaryLiteral(CSUnaryOp op, CSExpr *operand)
{
    const std::optional<CSNumericValue> value = NumericValueOf(operand);
    if (!value)
        return nullptr;
    // Unary plus returns the operand node itself, not a new literal.
    if (op == CSUOpPlus)
        return operand;
    return LiteralOf(FoldNumericValue(op, *value), operand->IsUniversal());
}

CSPhysicalLit *MakePhysicalLiteral(CSLiteral *literal, const CSUnitName *unit, int realAllowed)
{
    // Starts from the unit's multiplier, so a unit with no number, or a rejected real, stands for
    // one unit.
    int64_t value = unit->GetUnitMultiplier();
    if (const std::optional<CSNumericValue> number = NumericValueOf(literal)) {
        if (number->isReal && !realAllowed)
            ReportAtScanner(MsgRealUnitValue);
        else
            value = PhysicalLiteralValue(value, *number);
    } else if (literal && !realAllowed) {
        ReportAtScanner(MsgRealUnitValue);
    }
    // The literal node is consumed and freed in every case.
    delete literal;
    auto *physical = new CSPhysicalLit(unit->GetPhysicalType(), value);
    physical->SetParseInfo(static_cast<unsigned>(unit->GetUnitPos()), 1);
    return physical;
}
