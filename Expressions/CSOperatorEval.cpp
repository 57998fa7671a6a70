// The evaluators of the predefined operators (LRM 93 7.2) over static operands: one table
// entry per operator id, each building the folded literal of the call or giving the call
// back when the operands do not fold. One-dimensional arrays fold as string literals or as
// aggregates in positional or sorted named form; records and other arrays compare equal as
// aggregates.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "Common/CSError.h"
#include "Common/CSNumUtil.h"
#include "Expressions/CSAggregateExpr.h"
#include "Expressions/CSFunctionCall.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/ExpressionsInternal.h"
#include "VhdlBase/CSRwords.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSEnumLiteral.h"
#include "VhdlTypes/CSEnumType.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlVM/CSTTable.h"

namespace {

const CSError MsgSizeMismatch(CSErr_Error, "CSVHEX0019",
                              "Size mismatch (%d and %d) for binary operator %s");
const CSError MsgRealModRem(CSErr_Error, "CSMATH0002",
                            "Operator \"%s\" is not defined for REAL operands");

constexpr int kIntegerQuotientOfZero = std::numeric_limits<int32_t>::max();
constexpr int64_t kPhysicalQuotientOfZero = std::numeric_limits<int64_t>::max();

using Evaluator = CSExpr *(*)(CSExpr *left, CSExpr *right, int op, const CSType *leftBase,
                              CSFunctionCall *call);

// ---------------------------------------------------------------------------------------
// Scalar values

enum class ScalarKind { None, Enum, Integer, Real, Physical };

// Scalar is the value of one literal operand or element, read by ScalarOf; kind None marks an
// operand that is not a foldable scalar literal and makes every evaluator give the call back.
struct Scalar {
    ScalarKind kind = ScalarKind::None;
    int64_t discrete = 0; // enumeration position, integer value or physical count
    // Used only when kind is Real; discrete is then 0 and is never read.
    double real = 0;
};

// The literal's kind tests, not casts that search the class tree: every operand of every fold
// comes here.
Scalar ScalarOf(const CSExpr *expr)
{
    // The default is kind None, so a null expression or any other kind of expression gives None.
    Scalar value;
    if (!expr)
        return value;
    if (expr->IsEnumLiteral()) {
        const auto *enumLit = static_cast<const CSEnumLit *>(expr);
        // A negative position leaves the value None, so an enumeration literal without a position
        // never folds.
        if (enumLit->GetPos() >= 0)
            value = {ScalarKind::Enum, enumLit->GetPos(), 0};
    } else if (expr->IsIntegerLiteral()) {
        value = {ScalarKind::Integer, static_cast<const CSIntegerLit *>(expr)->GetValue(), 0};
    } else if (expr->IsRealLiteral()) {
        value = {ScalarKind::Real, 0, static_cast<const CSRealLit *>(expr)->GetValue()};
    } else if (expr->IsPhysicalLiteral()) {
        value = {ScalarKind::Physical, static_cast<const CSPhysicalLit *>(expr)->GetValue(), 0};
    }
    return value;
}

// Universal integer arithmetic wraps in 32 bits (2**31 - 1 folds to INTEGER'HIGH);
// computed unsigned so that it is defined for every operand.
int32_t Wrap32(uint32_t value)
{
    // For a universal result past 32 bits only the low bits stay: 2147483648 becomes -2147483648
    // under the two's-complement conversion.
    return static_cast<int32_t>(value);
}

// The literals that replace the call take its line and source file.
template <class Literal> CSExpr *Placed(Literal *literal, const CSFunctionCall *call, int universal)
{
    // The literal takes the call's source line so that later messages about the folded value point
    // at the operator call.
    literal->SetSourceLine(call);
    literal->SetUniversal(universal);
    return literal;
}

CSExpr *IntegerResult(const CSFunctionCall *call, int32_t value, int universal)
{
    // The literal gets the call's type, not an operand's, so a subtype of the result is kept.
    return Placed(new CSIntegerLit(call->GetType(), value), call, universal);
}

// The exact result of integer or physical arithmetic, wide enough for any product of two
// 64-bit counts.
using Exact = __int128;

std::string ExactText(Exact value)
{
    // value % 10 keeps the dividend's sign, so digits are negated one by one instead of negating
    // the whole value, which could overflow at the lowest __int128.
    const bool negative = value < 0;
    std::string digits;
    do {
        // For -42: -42 % 10 is -2, giving '2'; then -4 gives '4'; the sign is added last, giving
        // "-42".
        const int digit = static_cast<int>(value % 10);
        digits.insert(digits.begin(), static_cast<char>('0' + (negative ? -digit : digit)));
        value /= 10;
    } while (value != 0);
    return negative ? "-" + digits : digits;
}

// A result that its type's representation cannot hold is an error of the operation (LRM 93
// 7.2), reported at the call, which stays erroneous.
CSExpr *OutsideRepresentation(CSFunctionCall *call, Exact exact)
{
    // The message shows the exact value, so 3000000000 is printed in full rather than as a wrapped
    // 32-bit number.
    ExpressionsReportValueOutside(call, call->GetType(), ExactText(exact).c_str());
    // The call is marked bad and returned unfolded, so no literal of an out-of-range value ever
    // replaces it.
    call->MakeBad();
    return call;
}

CSExpr *IntegerFolded(CSFunctionCall *call, Exact exact, int universal)
{
    // The cast keeps the low 32 bits, so the comparison holds only for values inside INTEGER:
    // 3000000000 fails and is reported unless the result is universal, which wraps instead.
    if (exact == static_cast<int32_t>(exact) || universal)
        return IntegerResult(call, Wrap32(static_cast<uint32_t>(exact)), universal);
    return OutsideRepresentation(call, exact);
}

CSExpr *RealResult(const CSFunctionCall *call, double value, int universal)
{
    return Placed(new CSRealLit(call->GetType(), value), call, universal);
}

// A physical result is in the base unit; a TIME value follows the simulator's resolution.
CSExpr *PhysicalResult(const CSFunctionCall *call, int64_t value, bool roundToResolution)
{
    // Rounding applies only when a rounding result is asked for, the resolution multiplier is at
    // least 2 and the call's base type is TIME; other physical types keep the exact count.
    if (roundToResolution && CSResolutionMult >= 2 && call->GetBaseType() &&
        call->GetBaseType() == CSSymTable::TimeType)
        value = CSRoundToResolution(value);
    return Placed(new CSPhysicalLit(call->GetType(), value), call, 0);
}

CSExpr *PhysicalFolded(CSFunctionCall *call, Exact exact, bool roundToResolution)
{
    // Out of the 64-bit range means out of the physical representation; such a product is reported
    // rather than cut.
    if (exact != static_cast<int64_t>(exact))
        return OutsideRepresentation(call, exact);
    return PhysicalResult(call, static_cast<int64_t>(exact), roundToResolution);
}

CSExpr *EnumResult(const CSFunctionCall *call, const CSType *type, int pos)
{
    return Placed(new CSEnumLit(type, pos), call, 0);
}

CSExpr *BooleanResult(const CSFunctionCall *call, bool value)
{
    // Uses the symbol table's TRUE and FALSE literals, and the result type is BOOLEAN whatever the
    // call's subtype.
    CSEnumLiteral *literal = value ? CSSymTable::True : CSSymTable::False;
    return Placed(new CSEnumLit(CSSymTable::BooleanType, literal), call, 0);
}

// Halves rounded away from zero (LRM 93 7.3.5), saturating outside the 64-bit range.
int64_t RoundToCount(double value)
{
    // 2.5 rounds to 3 and -2.5 to -3; a value beyond the int64 range, such as 1e30, gives the
    // nearest bound instead of an undefined conversion.
    return CSSaturatingToInt64(std::round(value));
}

// ---------------------------------------------------------------------------------------
// One-dimensional array values: a string literal, whose characters name literals of the
// element type, or an aggregate whose values are scalar literals in index order (its
// named associations are sorted, OTHERS and range choices expanded, or it does not fold).

const CSUCArrayType *OneDimensional(const CSType *arrayType)
{
    // Looks at the base type, so a constrained subtype of an unconstrained array still counts; a
    // null type gives null.
    const auto *array =
        dynamic_cast<const CSUCArrayType *>(arrayType ? arrayType->GetBaseType() : nullptr);
    // Multi-dimensional arrays give null, so none of the array folds below apply to them.
    return array && array->GetNumDimensions() == 1 ? array : nullptr;
}

const CSEnumType *ElementEnumOf(const CSType *arrayType)
{
    const CSUCArrayType *array = OneDimensional(arrayType);
    // Null when the element base type is not an enumeration, such as an array of INTEGER.
    return array ? dynamic_cast<const CSEnumType *>(array->GetElementBaseType()) : nullptr;
}

// The elements of an array value; false when the operand is none or an element is no
// scalar literal.
bool ElementsOf(const CSExpr *expr, std::vector<Scalar> &elements)
{
    // The vector is cleared first, so a failed call never leaves elements from an earlier operand.
    elements.clear();
    if (const auto *text = dynamic_cast<const CSStringLit *>(expr)) {
        const CSEnumType *element = ElementEnumOf(text->GetType());
        if (!element)
            return false;
        for (int i = 0; i < text->GetSize(); ++i) {
            int pos;
            // Each character is looked up among the element type's literals; a character that
            // names none of them stops the fold.
            if (!element->FindEnumLiteral(static_cast<char>(text->GetAt(i)), pos))
                return false;
            elements.push_back({ScalarKind::Enum, pos, 0});
        }
        return true;
    }
    const auto *aggregate = dynamic_cast<const CSAggregateExpr *>(expr);
    // Aggregates with OTHERS or a range choice are refused, because their element count and order
    // cannot be read off their elements.
    if (!aggregate || aggregate->HasOthers() || aggregate->HasRange() ||
        !OneDimensional(aggregate->GetType()))
        return false;
    for (int i = 0; i < aggregate->GetSize(); ++i) {
        elements.push_back(ScalarOf(aggregate->GetExprAt(i)));
        // One non-literal element, such as a signal name, makes the whole array unfoldable.
        if (elements.back().kind == ScalarKind::None)
            return false;
    }
    return true;
}

// The enumeration positions of an array value's elements.
bool PositionsOf(const CSExpr *expr, std::vector<int> &positions)
{
    std::vector<Scalar> elements;
    if (!ElementsOf(expr, elements))
        return false;
    positions.clear();
    for (const Scalar &element : elements) {
        // Logical and shift operators work on positions only, so an array of integers or reals is
        // refused here.
        if (element.kind != ScalarKind::Enum)
            return false;
        positions.push_back(static_cast<int>(element.discrete));
    }
    return true;
}

// A string literal of the call's type over the element literals at these positions; the
// call itself when one of them is no character literal.
CSExpr *StringResult(CSFunctionCall *call, const std::vector<int> &positions)
{
    const CSEnumType *element = ElementEnumOf(call->GetType());
    if (!element)
        return call;
    // The text is filled one character per position; positions of any length, including zero, give
    // a string of that size.
    std::string text(positions.size(), '\0');
    for (size_t i = 0; i < positions.size(); ++i) {
        // A literal that is an identifier rather than a character, such as an enumeration value
        // named IDLE, cannot be written in a string, so the call is kept.
        if (!ExpressionsCharacterOf(element->GetEnumLiteral(static_cast<unsigned>(positions[i])),
                                    text[i]))
            return call;
    }
    return Placed(new CSStringLit(call->GetType(), text.data(), static_cast<int>(text.size())),
                  call, 0);
}

// Builds a literal of the element type for one scalar; kind None never arrives, because ElementsOf
// and ConcatPart refuse it and shift fills copy an element's kind.
CSExpr *ScalarLiteral(const CSType *type, const Scalar &value)
{
    switch (value.kind) {
    case ScalarKind::Enum:
        // Integers are narrowed to int here; element values come from literals of the element
        // type.
        return new CSEnumLit(type, static_cast<int>(value.discrete));
    case ScalarKind::Integer:
        return new CSIntegerLit(type, static_cast<int>(value.discrete));
    case ScalarKind::Real:
        return new CSRealLit(type, value.real);
    default:
        return new CSPhysicalLit(type, value.discrete);
    }
}

// A positional aggregate of the call's type over the elements, compressed.
CSExpr *AggregateResult(CSFunctionCall *call, const std::vector<Scalar> &elements)
{
    // Without a one-dimensional array type for the call there is no element type to build the
    // literals from.
    const CSUCArrayType *array = OneDimensional(call->GetType());
    if (!array)
        return call;
    // The cast selects the constructor that takes an element pointer; the elements are then added
    // one by one in index order.
    auto *result = new CSAggregateExpr(static_cast<CSAggElement *>(nullptr));
    result->SetSourceLine(call);
    for (const Scalar &element : elements) {
        CSExpr *value = ScalarLiteral(array->GetElementType(), element);
        // Each element literal also carries the call's line, as the literals built by Placed do.
        value->SetSourceLine(call);
        result->Add(new CSAggElement(value));
    }
    result->SetType(call->GetType());
    result->SetDimension(1);
    result->Compress();
    return result;
}

// The result of an array operator: the form of its operands, a string literal while every
// array operand is one, else an aggregate.
CSExpr *ArrayResult(CSFunctionCall *call, const std::vector<Scalar> &elements, const CSExpr *left,
                    const CSExpr *right)
{
    // An aggregate on either side keeps the aggregate form, so ('0','1') & "10" folds to an
    // aggregate and not to a string; right is null for shifts and unary not.
    const bool aggregates = left->IsAggregate() || (right && right->IsAggregate());
    if (aggregates)
        return AggregateResult(call, elements);
    std::vector<int> positions;
    for (const Scalar &element : elements) {
        // A non-enumeration element cannot be a string character, so the result falls back to an
        // aggregate, as for an array of integers.
        if (element.kind != ScalarKind::Enum)
            return AggregateResult(call, elements);
        positions.push_back(static_cast<int>(element.discrete));
    }
    return StringResult(call, positions);
}

// Turns positions back into Enum scalars so that logical results can go through ArrayResult like
// the others.
std::vector<Scalar> EnumScalars(const std::vector<int> &positions)
{
    std::vector<Scalar> elements;
    for (int pos : positions)
        elements.push_back({ScalarKind::Enum, pos, 0});
    return elements;
}

// The designator without its quotes.
std::string OperatorName(const CSFunctionCall *call)
{
    // A call without a name gives an empty string; for "and" in quotes the result is and, ready
    // for the messages.
    std::string name = call->GetName() ? call->GetName() : "";
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        name = name.substr(1, name.size() - 2);
    return name;
}

// ---------------------------------------------------------------------------------------
// Logical operators

int LogicalValue(int op, int left, int right)
{
    // Operands are enumeration positions, 0 and 1 for BIT and BOOLEAN; the negated forms use ! so
    // that they give 0 or 1 again, e.g. nand(1,1) is !1, which is 0.
    switch (op) {
    case CSOpAnd:
        return left & right;
    case CSOpOr:
        return left | right;
    case CSOpXor:
        return left ^ right;
    case CSOpNand:
        return !(left & right);
    case CSOpNor:
        return !(left | right);
    case CSOpXnor:
        // xnor is equality of positions: xnor(0,0) gives 1.
        return left == right;
    default: // not
        // Unary not ignores right, which the callers pass as 0.
        return !left;
    }
}

CSExpr *EvalLogicalOp(CSExpr *left, CSExpr *right, int op, const CSType *leftBase,
                      CSFunctionCall *call)
{
    // A scalar BIT or BOOLEAN operand goes here; anything else must be a one-dimensional array of
    // such elements.
    if (leftBase->IsEnumType()) {
        const Scalar l = ScalarOf(left);
        // For unary not there is no right operand, so a dummy Enum 0 lets the kind check pass.
        const Scalar r = right ? ScalarOf(right) : Scalar{ScalarKind::Enum, 0, 0};
        if (l.kind != ScalarKind::Enum || r.kind != ScalarKind::Enum)
            return call;
        const int value =
            LogicalValue(op, static_cast<int>(l.discrete), static_cast<int>(r.discrete));
        return EnumResult(call, call->GetType(), value);
    }
    std::vector<int> l, r;
    // A non-array base, or an operand that is not a literal array of enumeration values, leaves
    // the call unfolded.
    if (!leftBase->IsArrayType() || !PositionsOf(left, l) || (right && !PositionsOf(right, r)))
        return call;
    // Binary logical operators on arrays need equal lengths: "101" and "11" report Size mismatch
    // (3 and 2) and the call is marked bad.
    if (right && l.size() != r.size()) {
        MsgSizeMismatch.PrintExpr(call, static_cast<int>(l.size()), static_cast<int>(r.size()),
                                  OperatorName(call).c_str());
        call->MakeBad();
        return call;
    }
    for (size_t i = 0; i < l.size(); ++i)
        l[i] = LogicalValue(op, l[i], right ? r[i] : 0);
    return ArrayResult(call, EnumScalars(l), left, right);
}

// ---------------------------------------------------------------------------------------
// Equality and ordering

// -1, 0 or 1; for reals NaN compares unordered (unordered answers 2).
template <class T> int Order(T left, T right)
{
    // Both strict comparisons fail only for equal values or a NaN, so equality decides between 0
    // and 2.
    if (left < right)
        return -1;
    if (right < left)
        return 1;
    return left == right ? 0 : 2;
}

// The order of two scalars of one kind; false when they cannot be compared.
bool ScalarOrder(const CSExpr *left, const CSExpr *right, int &order)
{
    const Scalar l = ScalarOf(left);
    const Scalar r = ScalarOf(right);
    // Kinds must match and not be None: an integer and a real literal are never compared here.
    if (l.kind == ScalarKind::None || l.kind != r.kind)
        return false;
    // Reals compare by value, all other kinds by their position, integer value or physical count.
    order = l.kind == ScalarKind::Real ? Order(l.real, r.real) : Order(l.discrete, r.discrete);
    return true;
}

// Lexicographic order of two one-dimensional arrays (LRM 93 7.2.2): at the first unequal
// pair the smaller element decides; a proper prefix is less.
bool ArrayOrder(const CSExpr *left, const CSExpr *right, int &order)
{
    std::vector<Scalar> l, r;
    // Either operand failing to read as a literal array stops the comparison, so the caller keeps
    // the call.
    if (!ElementsOf(left, l) || !ElementsOf(right, r))
        return false;
    const size_t common = std::min(l.size(), r.size());
    for (size_t i = 0; i < common; ++i) {
        // Elements of different kinds cannot be ordered, so nothing is decided.
        if (l[i].kind != r[i].kind)
            return false;
        const int pair = l[i].kind == ScalarKind::Real ? Order(l[i].real, r[i].real)
                                                       : Order(l[i].discrete, r[i].discrete);
        // A NaN pair gives 2, which is returned at once and reads as unordered to the callers.
        if (pair != 0) {
            order = pair;
            return true;
        }
    }
    // With an equal common part the shorter array is less: "ab" against "abc" compares sizes 2 and
    // 3 and gives -1.
    order = Order(l.size(), r.size());
    return true;
}

// Equality of composite values as aggregates (LRM 93 7.2.2): the same number of elements,
// each pair equal, nested aggregates alike. 1 or 0; -1 when an element is no literal or
// aggregate, or OTHERS is left, so that nothing can be told.
int CompositeEqual(const CSExpr *left, const CSExpr *right)
{
    int order;
    // One-dimensional literal arrays are settled by their order: equal only at order 0, so an
    // unordered NaN pair counts as unequal.
    if (ArrayOrder(left, right, order))
        return order == 0 ? 1 : 0;
    const auto *a = dynamic_cast<const CSAggregateExpr *>(left);
    const auto *b = dynamic_cast<const CSAggregateExpr *>(right);
    // Records and multi-dimensional arrays are compared only as plain positional aggregates;
    // OTHERS or a range choice leaves the answer unknown.
    if (!a || !b || a->HasOthers() || b->HasOthers() || a->HasRange() || b->HasRange())
        return -1;
    // Different element counts are unequal without looking at the elements.
    if (a->GetSize() != b->GetSize())
        return 0;
    for (int i = 0; i < a->GetSize(); ++i) {
        const CSExpr *x = a->GetExprAt(i);
        const CSExpr *y = b->GetExprAt(i);
        int equal = -1;
        // Pairs of scalar literals compare by ScalarOrder; pairs of aggregates recurse; any other
        // pair stays at -1, which stops the fold.
        if (x && y && x->IsLiteral() && y->IsLiteral())
            equal = ScalarOrder(x, y, order) ? (order == 0 ? 1 : 0) : -1;
        else if (x && y && x->IsAggregate() && y->IsAggregate())
            equal = CompositeEqual(x, y);
        // The first unequal or unknown pair decides the whole value.
        if (equal != 1)
            return equal;
    }
    return 1;
}

CSExpr *EvalEqualityOp(CSExpr *left, CSExpr *right, int op, const CSType *leftBase,
                       CSFunctionCall *call)
{
    bool equal;
    int order;
    // NULL = NULL folds to TRUE; any other access operand keeps the call.
    if (leftBase->IsAccessType()) {
        // The only static value of an access type is NULL (LRM 93 7.4).
        if (!left->IsNullExpr() || !right->IsNullExpr())
            return call;
        equal = true;
    } else if (leftBase->IsScalarType()) {
        // A NaN gives order 2, so = folds to FALSE and /= to TRUE.
        if (!ScalarOrder(left, right, order))
            return call;
        equal = order == 0;
    } else if (leftBase->IsCompositeType()) {
        const int same = CompositeEqual(left, right);
        // -1 means the operands cannot be compared statically, and the call stays.
        if (same < 0)
            return call;
        equal = same == 1;
    } else {
        return call;
    }
    // Any operator id other than = that reaches here is taken as /=.
    return BooleanResult(call, op == CSOpEq ? equal : !equal);
}

CSExpr *EvalRelationalOp(CSExpr *left, CSExpr *right, int op, const CSType *leftBase,
                         CSFunctionCall *call)
{
    int order;
    // Scalars are ordered by value; composite operands fold only as one-dimensional arrays;
    // records and other composites keep the call.
    if (leftBase->IsScalarType() ? !ScalarOrder(left, right, order)
                                 : !leftBase->IsArrayType() || !ArrayOrder(left, right, order))
        return call;
    bool value = false;
    // An unordered pair, such as a NaN operand, makes every relation FALSE.
    if (order != 2) {
        switch (op) {
        case CSOpLt:
            value = order < 0;
            break;
        case CSOpLe:
            value = order <= 0;
            break;
        case CSOpGt:
            value = order > 0;
            break;
        // The remaining relational operator is >=.
        default:
            value = order >= 0;
            break;
        }
    }
    return BooleanResult(call, value);
}

// ---------------------------------------------------------------------------------------
// Shifts and rotations (LRM 93 7.2.3)

int ReversedShift(int op)
{
    // A negative shift count means the opposite shift by its magnitude: sll -2 acts as srl 2 and
    // rol -1 as ror 1.
    switch (op) {
    case CSOpSll:
        return CSOpSrl;
    case CSOpSrl:
        return CSOpSll;
    case CSOpSla:
        return CSOpSra;
    case CSOpSra:
        return CSOpSla;
    case CSOpRol:
        return CSOpRor;
    // The one id left is ror, whose reverse is rol.
    default:
        return CSOpRol;
    }
}

std::vector<Scalar> Shifted(const std::vector<Scalar> &left, int op, int64_t count)
{
    // The caller passes at least one element and a count that is not negative, so size and the
    // modulus below are never zero.
    const int64_t size = static_cast<int64_t>(left.size());
    std::vector<Scalar> result(left.size());
    if (op == CSOpRol || op == CSOpRor) {
        // Rotation counts are reduced modulo the length: rol 5 on four elements equals rol 1, so
        // "abcd" gives "bcda".
        const int64_t n = count % size;
        for (int64_t j = 0; j < size; ++j)
            result[j] = left[(op == CSOpRol ? j + n : j + size - n) % size];
        return result;
    }
    // Counts past the length are clamped, so srl 9 on four elements gives four fill values.
    const int64_t n = std::min(count, size);
    // The fill: the element type's leftmost value for the logical shifts, the end's value
    // for the arithmetic ones.
    Scalar fill{left.front().kind, 0, 0};
    if (op == CSOpSla)
        fill = left.back();
    else if (op == CSOpSra)
        fill = left.front();
    const bool towardsLeft = op == CSOpSll || op == CSOpSla;
    for (int64_t j = 0; j < size; ++j) {
        // A left shift reads from j + n, a right shift from j - n; sources outside the array take
        // the fill, so srl 1 on "1101" gives "0110".
        const int64_t from = towardsLeft ? j + n : j - n;
        result[j] = from >= 0 && from < size ? left[from] : fill;
    }
    return result;
}

CSExpr *EvalShiftOp(CSExpr *left, CSExpr *right, int op, const CSType *leftBase,
                    CSFunctionCall *call)
{
    std::vector<Scalar> elements;
    // The count must be an integer literal; a variable count keeps the call.
    const Scalar count = ScalarOf(right);
    if (!ElementsOf(left, elements) || count.kind != ScalarKind::Integer)
        return call;
    for (const Scalar &element : elements) {
        // Shifts and rotations fold only over enumeration elements, such as BIT or BOOLEAN arrays.
        if (element.kind != ScalarKind::Enum)
            return call;
    }
    // A zero count or an empty array leaves the value as it is, so a copy of the left operand
    // replaces the call.
    if (count.discrete == 0 || elements.empty())
        return left->Dup();
    int64_t n = count.discrete;
    if (n < 0) {
        n = -n;
        op = ReversedShift(op);
    }
    // There is no right array, so the result's form follows the left operand alone.
    return ArrayResult(call, Shifted(elements, op, n), left, nullptr);
}

// ---------------------------------------------------------------------------------------
// Concatenation (LRM 93 7.2.4)

// The elements an operand adds: one of the call's element type, or an array's.
bool ConcatPart(const CSExpr *operand, const CSType *element, std::vector<Scalar> &elements)
{
    // An operand whose base type is not the element base type is taken as an array and adds all
    // its elements; otherwise it is one element.
    if (operand->GetBaseType() != element) {
        std::vector<Scalar> part;
        if (!ElementsOf(operand, part))
            return false;
        elements.insert(elements.end(), part.begin(), part.end());
        return true;
    }
    const Scalar value = ScalarOf(operand);
    if (value.kind == ScalarKind::None)
        return false;
    elements.push_back(value);
    return true;
}

CSExpr *EvalConcatOp(CSExpr *left, CSExpr *right, int, const CSType *, CSFunctionCall *call)
{
    // The call's result type supplies the element type, since either operand may be a single
    // element, as in 'a' & "bc".
    const CSUCArrayType *array = OneDimensional(call->GetType());
    std::vector<Scalar> joined;
    // The left part is added before the right, so the joined elements keep source order.
    if (!array || !ConcatPart(left, array->GetElementBaseType(), joined) ||
        !ConcatPart(right, array->GetElementBaseType(), joined))
        return call;
    return ArrayResult(call, joined, left, right);
}

// ---------------------------------------------------------------------------------------
// Adding operators and the unary ones (LRM 93 7.2.4, 7.2.5, 7.2.6)

// The kind of scalar literal that a numeric type's values are.
ScalarKind NumericKindOf(const CSType *base)
{
    // The left operand's base type decides the kind that both operands must have; non-numeric
    // types give None, which the callers report.
    if (base->IsIntegerType())
        return ScalarKind::Integer;
    if (base->IsRealType())
        return ScalarKind::Real;
    if (base->IsPhysicalType())
        return ScalarKind::Physical;
    return ScalarKind::None;
}

CSExpr *EvalUnaryOp(CSExpr *left, int op, const CSType *leftBase, CSFunctionCall *call)
{
    const ScalarKind kind = NumericKindOf(leftBase);
    if (kind == ScalarKind::None) {
        // Only numeric types take unary +, - and abs, so another type here is reported as an
        // internal error.
        CSError::InternalError(call, __FILE__, __LINE__, "Unexpected type for unary +/-/abs");
        return call;
    }
    const Scalar l = ScalarOf(left);
    // An operand that is not a literal of the expected kind keeps the call.
    if (l.kind != kind)
        return call;
    if (kind == ScalarKind::Real) {
        // abs of a negative real and unary minus negate; unary plus leaves the value as it is.
        const bool negate = op == CSOpMinus || (op == CSOpAbs && l.real < 0);
        return RealResult(call, negate ? -l.real : l.real, left->IsUniversal());
    }
    const bool negate = op == CSOpMinus || (op == CSOpAbs && l.discrete < 0);
    // Negation is done in the wide type, so negating the lowest 64-bit count does not overflow;
    // -(-2147483648) on INTEGER becomes 2147483648 and is reported outside the range.
    const Exact result = negate ? -Exact{l.discrete} : Exact{l.discrete};
    if (kind == ScalarKind::Integer)
        return IntegerFolded(call, result, left->IsUniversal());
    // Physical negation needs no resolution rounding, since the count does not change in
    // magnitude.
    return PhysicalFolded(call, result, false);
}

CSExpr *EvalAddingOp(CSExpr *left, CSExpr *right, int op, const CSType *leftBase,
                     CSFunctionCall *call)
{
    // A call with one operand is unary plus, minus or abs.
    if (!right)
        return EvalUnaryOp(left, op, leftBase, call);
    const ScalarKind kind = NumericKindOf(leftBase);
    if (kind == ScalarKind::None) {
        CSError::InternalError(call, __FILE__, __LINE__, "Unexpected type for binary +/-");
        return call;
    }
    const Scalar l = ScalarOf(left);
    const Scalar r = ScalarOf(right);
    if (l.kind != kind || r.kind != kind)
        return call;
    const bool plus = op == CSOpPlus;
    // The result is universal only when both operands are; then integer sums past 32 bits wrap
    // instead of being reported.
    const int universal = left->IsUniversal() && right->IsUniversal();
    if (kind == ScalarKind::Real)
        return RealResult(call, plus ? l.real + r.real : l.real - r.real, universal);
    // Sums and differences are exact in 128 bits, and IntegerFolded or PhysicalFolded then check
    // the range.
    const Exact result = plus ? Exact{l.discrete} + r.discrete : Exact{l.discrete} - r.discrete;
    if (kind == ScalarKind::Integer)
        return IntegerFolded(call, result, universal);
    return PhysicalFolded(call, result, false);
}

// ---------------------------------------------------------------------------------------
// Multiplying operators (LRM 93 7.2.6)

// The exact quotient of two integers or counts (INTEGER'LOW / -1 is past INTEGER'HIGH).
Exact IntegerQuotient(const CSFunctionCall *call, int64_t dividend, int64_t divisor)
{
    // Division by zero is reported and the fold goes on with kIntegerQuotientOfZero, which fits
    // INTEGER and so becomes a literal.
    if (divisor == 0) {
        DivideByZero(call);
        return kIntegerQuotientOfZero;
    }
    // The division truncates toward zero, and the wide type keeps -2147483648 / -1 as 2147483648,
    // which is then reported unless universal.
    return Exact{dividend} / divisor;
}

Exact PhysicalQuotient(const CSFunctionCall *call, int64_t dividend, int64_t divisor)
{
    if (divisor == 0) {
        DivideByZero(call);
        // The quotient given on a zero divisor fits 64 bits, so PhysicalFolded makes it a literal.
        return kPhysicalQuotientOfZero;
    }
    return Exact{dividend} / divisor;
}

// The exact product or signed quotient of two counts.
Exact CountTimes(const CSFunctionCall *call, int64_t left, int64_t right, bool times)
{
    // A product of two 64-bit counts always fits in 128 bits, so overflow is found by
    // PhysicalFolded and not lost.
    return times ? Exact{left} * right : PhysicalQuotient(call, left, right);
}

double RealQuotient(const CSFunctionCall *call, double dividend, double divisor)
{
    // The zero divisor is reported, yet the division still runs and gives an IEEE infinity or NaN.
    if (divisor == 0)
        DivideByZero(call);
    return dividend / divisor;
}

double RealTimesValue(const CSFunctionCall *call, double left, double right, bool times)
{
    return times ? left * right : RealQuotient(call, left, right);
}

// Physical / physical into an integer type (LRM 93 7.2.6: a universal integer): a quotient
// that the type cannot hold is reported, never cut to its low bits.
CSExpr *PhysicalRatio(CSFunctionCall *call, int64_t dividend, int64_t divisor)
{
    // The zero divisor is tested here first so that PhysicalQuotient below never reports it a
    // second time.
    if (divisor == 0) {
        DivideByZero(call);
        return IntegerResult(call, kIntegerQuotientOfZero, 1);
    }
    const Exact quotient = PhysicalQuotient(call, dividend, divisor);
    // Counts 10 and 3 give 3; a quotient past 32 bits, such as a count of 10**12 divided by 1, is
    // reported rather than wrapped.
    if (quotient != static_cast<int32_t>(quotient))
        return OutsideRepresentation(call, quotient);
    return IntegerResult(call, static_cast<int32_t>(quotient), 1);
}

CSExpr *IntegerTimes(const Scalar &l, const Scalar &r, bool times, const CSExpr *left,
                     const CSExpr *right, CSFunctionCall *call)
{
    switch (r.kind) {
    case ScalarKind::Integer: {
        // Integer times integer is universal only when both operands are.
        const int universal = left->IsUniversal() && right->IsUniversal();
        if (times)
            return IntegerFolded(call, Exact{l.discrete} * r.discrete, universal);
        return IntegerFolded(call, IntegerQuotient(call, l.discrete, r.discrete), universal);
    }
    case ScalarKind::Real:
        // Integer with real gives a real result marked universal.
        return RealResult(call,
                          RealTimesValue(call, static_cast<double>(l.discrete), r.real, times), 1);
    case ScalarKind::Physical:
        // Integer times or over a physical count gives a physical count, checked against 64 bits
        // without rounding.
        return PhysicalFolded(call, CountTimes(call, l.discrete, r.discrete, times), false);
    default:
        CSError::InternalError(call, __FILE__, __LINE__,
                               "Unknown type comb. for * or /, Left is integer");
        return call;
    }
}

CSExpr *RealTimes(const Scalar &l, const Scalar &r, bool times, const CSExpr *left,
                  const CSExpr *right, CSFunctionCall *call)
{
    switch (r.kind) {
    case ScalarKind::Integer:
        // Real with integer gives a real result marked universal.
        return RealResult(call,
                          RealTimesValue(call, l.real, static_cast<double>(r.discrete), times), 1);
    case ScalarKind::Real:
        return RealResult(call, RealTimesValue(call, l.real, r.real, times),
                          left->IsUniversal() && right->IsUniversal());
    case ScalarKind::Physical: {
        const double count = static_cast<double>(r.discrete);
        // Counts are converted to double, and the result is rounded to a whole count: 1.5 * 3
        // gives 4.5, which rounds to 5; TIME is rounded to the resolution only for a product.
        return PhysicalResult(call, RoundToCount(RealTimesValue(call, l.real, count, times)),
                              times);
    }
    default:
        CSError::InternalError(call, __FILE__, __LINE__,
                               "Unknown type comb. for * or /, Left is Real");
        return call;
    }
}

CSExpr *PhysicalTimes(const Scalar &l, const Scalar &r, bool times, CSFunctionCall *call)
{
    switch (r.kind) {
    case ScalarKind::Integer:
        // A physical value divided by an integer is rounded to the time resolution; a product is
        // not.
        return PhysicalFolded(call, CountTimes(call, l.discrete, r.discrete, times), !times);
    case ScalarKind::Real: {
        const double count = static_cast<double>(l.discrete);
        // Physical with real always rounds to a whole count and, for TIME, to the resolution.
        return PhysicalResult(call, RoundToCount(RealTimesValue(call, count, r.real, times)), true);
    }
    case ScalarKind::Physical: {
        // Physical over physical into an integer type gives the ratio of the counts; otherwise the
        // counts are multiplied or divided and a physical count is kept.
        if (!times && call->GetType() && call->GetType()->IsIntegerType())
            return PhysicalRatio(call, l.discrete, r.discrete);
        return PhysicalFolded(call, CountTimes(call, l.discrete, r.discrete, times), false);
    }
    default:
        CSError::InternalError(call, __FILE__, __LINE__,
                               "Unknown type comb. for * or /, Left is physical");
        return call;
    }
}

CSExpr *EvalMultiplyingOp(CSExpr *left, CSExpr *right, int op, const CSType *leftBase,
                          CSFunctionCall *call)
{
    const ScalarKind kind = NumericKindOf(leftBase);
    if (kind == ScalarKind::None) {
        CSError::InternalError(call, __FILE__, __LINE__, "Unexpected type for binary +/-");
        return call;
    }
    const Scalar l = ScalarOf(left);
    const Scalar r = ScalarOf(right);
    // The left operand must match its base type's kind, while the right may be any scalar kind;
    // the helpers below decide which combinations fold.
    if (l.kind != kind || r.kind == ScalarKind::None)
        return call;
    const bool times = op == CSOpMult;
    if (kind == ScalarKind::Integer)
        return IntegerTimes(l, r, times, left, right, call);
    if (kind == ScalarKind::Real)
        return RealTimes(l, r, times, left, right, call);
    return PhysicalTimes(l, r, times, call);
}

// mod takes the sign of the right operand, rem the sign of the left (LRM 93 7.2.6).
CSExpr *EvalModRemOp(CSExpr *left, CSExpr *right, int op, const CSType *leftBase,
                     CSFunctionCall *call)
{
    const Scalar l = ScalarOf(left);
    const Scalar r = ScalarOf(right);
    // REAL operands are an error for mod and rem, reported with the operator's name before looking
    // at their values.
    if (leftBase->IsRealType()) {
        MsgRealModRem.PrintExpr(call, OperatorName(call).c_str());
        call->MakeBad();
        return call;
    }
    if (!leftBase->IsIntegerType()) {
        CSError::InternalError(call, __FILE__, __LINE__, "Unexpected type for operator mod/rem");
        return call;
    }
    if (l.kind != ScalarKind::Integer || r.kind != ScalarKind::Integer)
        return call;
    const int universal = left->IsUniversal() && right->IsUniversal();
    // A zero divisor is reported and the fold gives 0.
    if (r.discrete == 0) {
        DivideByZero(call);
        return IntegerResult(call, 0, universal);
    }
    // C++ % truncates toward zero, so remainder has the left operand's sign: -7 rem 3 is -1, and
    // mod turns that into 2, with the right operand's sign.
    const int64_t remainder = l.discrete % r.discrete;
    const int64_t result =
        op == CSOpMod ? CSModulusOfRemainder(remainder, r.discrete) : remainder;
    // The magnitude of the result is below the divisor's, which comes from an integer literal.
    return IntegerResult(call, static_cast<int32_t>(result), universal);
}

// A negative exponent of an integer is an error (LRM 93 7.2.7): reported, the call stays.
CSExpr *EvalExponentOp(CSExpr *left, CSExpr *right, int, const CSType *leftBase,
                       CSFunctionCall *call)
{
    const Scalar l = ScalarOf(left);
    const Scalar r = ScalarOf(right);
    // Only an integer literal exponent folds; anything else keeps the call.
    if (r.kind != ScalarKind::Integer)
        return call;
    if (leftBase->IsIntegerType() && l.kind == ScalarKind::Integer) {
        if (r.discrete < 0) {
            NegativeExponent(call);
            call->MakeBad();
            return call;
        }
        // The power is first estimated in double to test the range before CSMathDoPow computes it:
        // 2 ** 31 gives 2147483648, past INTEGER'HIGH, and is reported.
        const double power =
            std::pow(static_cast<double>(l.discrete), static_cast<double>(r.discrete));
        // Universal bases skip the range test, and their results are marked universal.
        if (!left->IsUniversal() && (power < std::numeric_limits<int32_t>::min() ||
                                     power > std::numeric_limits<int32_t>::max())) {
            ExpressionsReportValueOutside(call, call->GetType(),
                                          (std::to_string(l.discrete) + " ** " +
                                           std::to_string(r.discrete)).c_str());
            call->MakeBad();
            return call;
        }
        return IntegerResult(
            call, CSMathDoPow(call, static_cast<int>(l.discrete), static_cast<int>(r.discrete)),
            left->IsUniversal());
    }
    // A real base may take a negative exponent: 2.0 ** -1 folds to 0.5.
    if (leftBase->IsRealType() && l.kind == ScalarKind::Real)
        return RealResult(call, std::pow(l.real, static_cast<double>(r.discrete)),
                          left->IsUniversal());
    // An integer or real base that is not a literal keeps the call silently; other base types are
    // reported as internal errors.
    if (!leftBase->IsIntegerType() && !leftBase->IsRealType())
        CSError::InternalError(call, __FILE__, __LINE__, "Unexpected type for operator **");
    return call;
}

// Indexed by operator id.
constexpr Evaluator kEvaluators[] = {
    EvalLogicalOp,    EvalLogicalOp,     EvalLogicalOp,     EvalLogicalOp,    EvalLogicalOp,
    EvalLogicalOp,    EvalEqualityOp,    EvalEqualityOp,    EvalRelationalOp, EvalRelationalOp,
    EvalRelationalOp, EvalRelationalOp,  EvalShiftOp,       EvalShiftOp,      EvalShiftOp,
    EvalShiftOp,      EvalShiftOp,       EvalShiftOp,       EvalAddingOp,     EvalAddingOp,
    EvalConcatOp,     EvalMultiplyingOp, EvalMultiplyingOp, EvalModRemOp,     EvalModRemOp,
    EvalExponentOp,   EvalAddingOp,      EvalLogicalOp,
};
// The assertion checks only the table's length; each entry's place must still match its operator
// id's value.
static_assert(sizeof(kEvaluators) / sizeof(kEvaluators[0]) == CSOpNot + 1,
              "one evaluator per operator id");

} // namespace

CSExpr *ExpressionsEvalOperator(int op, CSExpr *left, CSExpr *right, const CSType *leftBase,
                                CSFunctionCall *call)
{
    // An id outside the table, a missing left operand or a missing base type keeps the call
    // unfolded.
    if (op < 0 || op > CSOpNot || !left || !leftBase)
        return call;
    // Binary operators need their right operand; only the adding operators, abs and not
    // take one operand.
    const bool unary = op == CSOpPlus || op == CSOpMinus || op == CSOpAbs || op == CSOpNot;
    // A binary operator without a right operand keeps the call rather than reaching an evaluator
    // that reads one.
    if (!right && !unary)
        return call;
    // abs and not take exactly one operand, so a right operand keeps the call; + and - accept
    // either form.
    if ((op == CSOpAbs || op == CSOpNot) && right)
        return call;
    // Each evaluator gives back either a new literal placed at the call's line, or the call
    // itself, possibly marked bad.
    return kEvaluators[op](left, right, op, leftBase, call);
}
