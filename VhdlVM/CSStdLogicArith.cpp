// The built-in std_logic_arith: arithmetic, comparisons, shifts and conversions of UNSIGNED
// and SIGNED vectors of std_logic, INTEGER and std_ulogic operands on the binary view of
// the elements ('0' and 'L' are 0, '1' and 'H' are 1, the other five values metavalues).
// The package's VHDL body in vhdl/ieee/ computes the same, with the same warnings in the
// same order. New vectors are over length-1 downto 0 and hold '0' and '1', or only 'X'.
#include "VhdlVM/CSStdLogicArith.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "VhdlVM/CSAccelRoutines.h"
#include "VhdlVM/CSAccelVector.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSMachineFuncs.h"
#include "VhdlVM/CSMachineProcess.h"
#include "VhdlVM/CSNumericBits.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSSimException.h"
#include "VhdlVM/CSStdLogicCodes.h"

namespace {

const CSError MsgNullOperand(CSErr_Error, "CSSIM0037",
                             "NULL size operand passed to accelerated operator \"%s\"");
const CSError MsgZeroSized(CSErr_Error, "CSSIM0038", "Zero sized conversion result requested");

const char *const kXWarning =
    "There is an 'U'|'X'|'W'|'Z'|'-' in an arithmetic operand, the result will be 'X'(es).";
const char *const kConvertedWarning = "CONV_INTEGER: There is an 'U'|'X'|'W'|'Z'|'-' in an "
                                      "arithmetic operand, and it has been converted to 0.";
const char *const kTooLarge = "ARG is too large in CONV_INTEGER";
const char *const kMsbWarning =
    "CONV_INTEGER(UNSIGNED) input array has 32 bits and MSB is not zero";

constexpr int kWarning = 1;
constexpr int kFailure = 3;

// The binary view of a code: 0, 1, or kMeta.
constexpr int kMeta = 2;
constexpr std::array<signed char, 256> MakeBinary()
{
    std::array<signed char, 256> binary{};
    for (signed char &b : binary)
        b = kMeta;
    binary[CSStdU_0] = binary[CSStdU_L] = 0;
    binary[CSStdU_1] = binary[CSStdU_H] = 1;
    return binary;
}
constexpr std::array<signed char, 256> kBinary = MakeBinary();
int Bin(unsigned char code)
{
    return kBinary[code];
}

// The 'X' warning and the CONV_INTEGER warning; -nowarn std_logic_arith drops them.
void Warn(const char *text)
{
    if (!CSRTKernel::StdLogicArithNoWarning)
        CSRTAssertMessage(text, kWarning);
}
void WarnX()
{
    Warn(kXWarning);
}

[[noreturn]] void NullOperand(const char *name)
{
    CSRTRunTimeError(MsgNullOperand, CSSimException::IndexOrDirection, name);
}

// ---- operands

enum class Kind { Unsigned, Signed };

struct Vector {
    const CSRTArray *array;
    const unsigned char *elements; // leftmost first
    int length;
};
Vector VectorIn(const DWORD *slot)
{
    const CSRTArray *array = CSAccelVectorIn(slot);
    return {array, CSAccelElements(array), array->GetSize()};
}
bool HasMeta(const Vector &v)
{
    return std::any_of(v.elements, v.elements + v.length,
                       [](unsigned char e) { return Bin(e) == kMeta; });
}
// The 0/1 view of a vector without metavalues.
CSNumericBits BitsOf(const Vector &v)
{
    CSNumericBits bits(v.length);
    for (int i = 0; i < v.length; ++i) {
        if (Bin(v.elements[i]) == 1)
            bits.SetBit(v.length - 1 - i, true);
    }
    return bits;
}

// An operand taken at the work length of its call: a vector (extended with '0', or with
// its leftmost element when SIGNED), an INTEGER as the low bits of its two's complement,
// or a std_ulogic as 0 or 1 ('X' in every element for a metavalue).
class Operand {
public:
    static Operand OfVector(const Vector &v, Kind kind)
    {
        Operand o(kind, v.length);
        o.m_elements = v.elements;
        return o;
    }
    static Operand OfInteger(int32_t value, int n)
    {
        Operand o(Kind::Unsigned, n);
        o.m_bits = CSNumericBits::FromInteger(value, n);
        return o;
    }
    // The conversion of a std_ulogic, with the 'X' warning for a metavalue.
    static Operand OfLogic(int code, int n)
    {
        Operand o(Kind::Unsigned, n);
        o.m_bits = CSNumericBits(n);
        const int b = Bin(static_cast<unsigned char>(code));
        o.m_unknown = b == kMeta;
        if (o.m_unknown)
            WarnX();
        else if (n > 0)
            o.m_bits.SetBit(0, b == 1);
        return o;
    }

    // The binary view of the element at position i from the right, extended past the
    // operand's own elements.
    int At(int i) const
    {
        if (i >= m_length)
            return m_kind == Kind::Signed ? At(m_length - 1) : 0;
        if (m_elements)
            return Bin(m_elements[m_length - 1 - i]);
        return m_unknown ? kMeta : (m_bits.Bit(i) ? 1 : 0);
    }
    bool HasMeta() const
    {
        if (!m_elements)
            return m_unknown;
        return ::HasMeta({nullptr, m_elements, m_length});
    }
    // The 0/1 view at width (no metavalue).
    CSNumericBits Bits(int width) const
    {
        if (m_elements)
            return BitsOf({nullptr, m_elements, m_length}).Resized(width, m_kind == Kind::Signed);
        return m_bits.Resized(width, false);
    }
    Kind GetKind() const { return m_kind; }

private:
    Operand(Kind kind, int length) : m_kind(kind), m_length(length) {}

    Kind m_kind;
    int m_length;
    const unsigned char *m_elements = nullptr; // a vector's
    CSNumericBits m_bits;                      // an integer's or a std_ulogic's
    bool m_unknown = false;                    // a std_ulogic metavalue
};

// What a formal of a routine takes: an UNSIGNED, a SIGNED, an INTEGER or a std_ulogic.
enum class Formal { U, S, I, L };
bool IsVector(Formal f)
{
    return f == Formal::U || f == Formal::S;
}
Kind KindOf(Formal f)
{
    return f == Formal::S ? Kind::Signed : Kind::Unsigned;
}

// ---- results

void PutBits(DWORD *r, const CSNumericBits &bits)
{
    const int n = bits.Width();
    CSRTByteArray *vector = CSAccelNewVector(n, CSAccelRange::DescendingToZero);
    unsigned char *out = vector->GetElements();
    for (int i = 0; i < n; ++i)
        out[i] = bits.Bit(n - 1 - i) ? CSStdU_1 : CSStdU_0;
    CSAccelPutVector(r, vector);
}
// n elements 'X' over n-1 downto 0.
void PutUnknown(DWORD *r, int n)
{
    CSRTByteArray *vector = CSAccelNewVector(n, CSAccelRange::DescendingToZero);
    std::fill(vector->GetElements(), vector->GetElements() + n,
              static_cast<unsigned char>(CSStdU_X));
    CSAccelPutVector(r, vector);
}
// A null result of a conversion to size elements (0 or fewer): over size-1 downto 0.
void PutNullOfSize(DWORD *r, int32_t size)
{
    auto *bounds = new CSRTRange[1];
    bounds->SetRange(size == INT32_MIN ? size : size - 1, -1, 0);
    CSAccelPutVector(r, new CSRTByteArray(1, bounds, 0, CSRTData_Byte, nullptr, nullptr));
}
void PutBool(DWORD *r, bool value)
{
    CSFrameSlot::SetInt(r, value ? 1 : 0);
}

// ---- addition and subtraction

// The length both vectors take: an UNSIGNED needs one more element beside a SIGNED.
int WorkLength(int l, Formal lf, int r, Formal rf)
{
    if (lf == rf)
        return std::max(l, r);
    if (lf == Formal::U)
        return std::max(l + 1, r);
    return std::max(l, r + 1);
}

// The operands of a two-operand routine at its work length: two vectors at their work
// length, or a vector and an integer or std_ulogic converted to the vector's length. A
// null vector is CSSIM0037 before anything is converted.
struct Pair {
    Operand left, right;
    int width;
};
Pair OperandsOf(const DWORD *a, Formal af, const DWORD *b, Formal bf, const char *name)
{
    const Vector l = IsVector(af) ? VectorIn(a) : Vector{};
    const Vector r = IsVector(bf) ? VectorIn(b) : Vector{};
    if ((IsVector(af) && l.length == 0) || (IsVector(bf) && r.length == 0))
        NullOperand(name);
    const int width = IsVector(af) && IsVector(bf) ? WorkLength(l.length, af, r.length, bf)
                                                   : (IsVector(af) ? l.length : r.length);
    const auto take = [&](const DWORD *slot, Formal f, const Vector &v) {
        if (f == Formal::I)
            return Operand::OfInteger(CSFrameSlot::GetInt(slot), width);
        if (f == Formal::L)
            return Operand::OfLogic(CSFrameSlot::GetInt(slot), width);
        return Operand::OfVector(v, KindOf(f));
    };
    Operand left = take(a, af, l);
    Operand right = take(b, bf, r);
    return {std::move(left), std::move(right), width};
}

void Sum(DWORD *r, const DWORD *a, Formal af, const DWORD *b, Formal bf, bool subtract)
{
    const Pair p = OperandsOf(a, af, b, bf, subtract ? "-" : "+");
    if (p.left.HasMeta() || p.right.HasMeta()) {
        WarnX();
        return PutUnknown(r, p.width);
    }
    CSNumericBits sum = p.left.Bits(p.width);
    if (subtract)
        sum.Subtract(p.right.Bits(p.width));
    else
        sum.Add(p.right.Bits(p.width));
    PutBits(r, sum);
}

// ---- unary operators

void Negate(DWORD *r, const Vector &v)
{
    if (HasMeta(v)) {
        WarnX();
        return PutUnknown(r, v.length);
    }
    CSNumericBits bits = BitsOf(v);
    bits.Negate();
    PutBits(r, bits);
}

// ---- multiplication

// The product at the sum of the lengths (one more for a mixed pair). Negative SIGNED
// operands are negated first and the product afterwards when exactly one was. Up to 63
// elements a metavalue anywhere gives 'X'; past that the product is made by shift-and-add
// over the left operand from the right: a metavalue met there, or in the right operand
// when it is added, gives 'X' (so a left operand of zeros gives 0 whatever the right one
// holds), as does the negation of an operand holding a metavalue.
void Product(DWORD *r, const DWORD *a, Formal af, const DWORD *b, Formal bf)
{
    const Vector l = VectorIn(a), rv = VectorIn(b);
    if (l.length == 0 || rv.length == 0)
        NullOperand("*");
    const int width = l.length + rv.length + (af != bf ? 1 : 0);
    const bool leftNegative = af == Formal::S && Bin(l.elements[0]) == 1;
    const bool rightNegative = bf == Formal::S && Bin(rv.elements[0]) == 1;
    const bool leftMeta = HasMeta(l), rightMeta = HasMeta(rv);
    bool unknown;
    if (width <= 63) {
        unknown = leftMeta || rightMeta;
    } else {
        // The left magnitude is 0 only when it holds no 1 and needs no negation.
        const bool leftZero =
            !leftNegative && std::none_of(l.elements, l.elements + l.length,
                                          [](unsigned char e) { return Bin(e) == 1; });
        unknown = leftMeta || (rightMeta && (rightNegative || !leftZero));
    }
    if (unknown) {
        WarnX();
        return PutUnknown(r, width);
    }
    if (rightMeta) // past 63 elements, a left operand of zeros
        return PutBits(r, CSNumericBits(width));
    CSNumericBits x = BitsOf(l), y = BitsOf(rv);
    if (leftNegative)
        x.Negate();
    if (rightNegative)
        y.Negate();
    CSNumericBits product = CSNumericBits::Multiply(x, y, width);
    if (leftNegative != rightNegative)
        product.Negate();
    PutBits(r, product);
}

// ---- comparisons

enum Relation { Less, LessOrEqual, Greater, GreaterOrEqual, Equal, NotEqual };
const char *const kRelationNames[] = {"<", "<=", ">", ">=", "=", "/="};

// At the work length, elements visited from the right with the running value
// r := (x = 0 and (y = 1 or r)) or (y = 1 and r), which gives left < right from r = FALSE
// and left <= right from r = TRUE; a metavalue is neither 0 nor 1 (two of them are equal
// for "=") and reports the 'X' warning once. With a SIGNED operand the sign elements decide
// first when their binary views differ.
bool Relate(const DWORD *a, Formal af, const DWORD *b, Formal bf, Relation relation)
{
    const Pair p = OperandsOf(a, af, b, bf, kRelationNames[relation]);
    if (p.left.HasMeta() || p.right.HasMeta())
        WarnX();
    int top = p.width - 1;
    if (af == Formal::S || bf == Formal::S) {
        const int leftSign = p.left.At(top), rightSign = p.right.At(top);
        if (leftSign != rightSign) {
            switch (relation) {
            case Less:
            case LessOrEqual:
                return leftSign == 1;
            case Greater:
            case GreaterOrEqual:
                return leftSign == 0;
            case Equal:
                return false;
            default:
                return true;
            }
        }
        --top;
    }
    bool less = false, lessOrEqual = true, equal = true;
    for (int i = 0; i <= top; ++i) {
        const int x = p.left.At(i), y = p.right.At(i);
        less = (x == 0 && (y == 1 || less)) || (y == 1 && less);
        lessOrEqual = (x == 0 && (y == 1 || lessOrEqual)) || (y == 1 && lessOrEqual);
        equal = equal && x == y;
    }
    switch (relation) {
    case Less:
        return less;
    case LessOrEqual:
        return lessOrEqual;
    case Greater:
        return !lessOrEqual;
    case GreaterOrEqual:
        return !less;
    case Equal:
        return equal;
    default:
        return !equal;
    }
}

// ---- SHL and SHR

// The count is read from the right and stops at the argument's length; a metavalue in it
// gives 'X'. A count of 0 returns the argument itself; elements move as they are.
void Shift(DWORD *r, const DWORD *a, Formal af, const DWORD *b, bool toLeft)
{
    const Vector arg = VectorIn(a), count = VectorIn(b);
    if (arg.length == 0 || count.length == 0)
        NullOperand(toLeft ? "SHL" : "SHR");
    if (HasMeta(count)) {
        WarnX();
        return PutUnknown(r, arg.length);
    }
    int n = 0;
    for (int i = 0; i < count.length; ++i) {
        if (Bin(count.elements[count.length - 1 - i]) != 1)
            continue;
        if (i >= 30 || n + (1 << i) >= arg.length) {
            n = arg.length;
            break;
        }
        n += 1 << i;
    }
    if (n == 0)
        return CSAccelPutSame(r, arg.array);
    CSRTByteArray *vector = CSAccelNewVector(arg.length, CSAccelRange::DescendingToZero);
    unsigned char *out = vector->GetElements();
    const unsigned char fill =
        !toLeft && af == Formal::S ? arg.elements[0] : static_cast<unsigned char>(CSStdU_0);
    for (int i = 0; i < arg.length; ++i) { // i in storage order, the leftmost first
        const int from = toLeft ? i + n : i - n;
        out[i] = from >= 0 && from < arg.length ? arg.elements[from] : fill;
    }
    CSAccelPutVector(r, vector);
}

// ---- CONV_INTEGER

// Elements from the right give bits 0, 1, ... (position modulo 32); a metavalue counts as 0
// with its warning. Lengths of 32 and more (with -strict) or above 32 report the FAILURE
// first; 32 elements whose leftmost is 1 give a negative value and the MSB warning.
int32_t UnsignedValue(const Vector &v)
{
    if (v.length == 0)
        NullOperand("CONV_INTEGER");
    if (v.length > 32 || (CSGlobalDashStrict && v.length >= 32))
        CSRTAssertMessage(kTooLarge, kFailure);
    uint32_t value = 0;
    for (int i = 0; i < v.length; ++i) {
        int b = Bin(v.elements[v.length - 1 - i]);
        if (b == kMeta) {
            Warn(kConvertedWarning);
            b = 0;
        }
        value |= static_cast<uint32_t>(b) << (i % 32);
    }
    if (v.length == 32 && Bin(v.elements[0]) == 1)
        CSRTAssertMessage(kMsbWarning, kWarning);
    return static_cast<int32_t>(value);
}
// The leftmost element gives the sign (a metavalue there the 'X' warning and 0), the others
// are shifted in from the left.
int32_t SignedValue(const Vector &v)
{
    if (v.length == 0)
        NullOperand("CONV_INTEGER");
    if (v.length > 32)
        CSRTAssertMessage(kTooLarge, kFailure);
    const int sign = Bin(v.elements[0]);
    if (sign == kMeta)
        WarnX();
    uint32_t value = sign == 1 ? ~uint32_t{0} : 0;
    for (int i = 1; i < v.length; ++i) {
        int b = Bin(v.elements[i]);
        if (b == kMeta) {
            Warn(kConvertedWarning);
            b = 0;
        }
        value = (value << 1) | static_cast<uint32_t>(b);
    }
    return static_cast<int32_t>(value);
}
int32_t LogicValue(int code)
{
    const int b = Bin(static_cast<unsigned char>(code));
    if (b == kMeta) {
        WarnX();
        return 0;
    }
    return b;
}

// ---- conversions to SIZE elements

void FromInteger(DWORD *r, int32_t value, int32_t size)
{
    if (size < 1)
        return CSAccelPutVector(r, CSAccelNewVector(0, CSAccelRange::DescendingToZero));
    PutBits(r, CSNumericBits::FromInteger(value, size));
}
void FromLogic(DWORD *r, int code, int32_t size)
{
    if (size < 1)
        CSRTRunTimeError(MsgZeroSized, CSSimException::IndexOrDirection);
    const Operand o = Operand::OfLogic(code, size);
    if (o.HasMeta())
        return PutUnknown(r, size);
    PutBits(r, o.Bits(size));
}
// A metavalue gives 'X' (with a null result for a size of 0 or less), such a size a null
// result, the operand's own size the operand itself; otherwise its low elements extended
// as its kind says, as '0' and '1'.
void FromVector(DWORD *r, const DWORD *a, Kind kind, int32_t size, const char *name)
{
    const Vector v = VectorIn(a);
    if (v.length == 0)
        NullOperand(name);
    if (HasMeta(v)) {
        WarnX();
        return size < 1 ? PutNullOfSize(r, size) : PutUnknown(r, size);
    }
    if (size < 1)
        return PutNullOfSize(r, size);
    if (size == v.length)
        return CSAccelPutSame(r, v.array);
    PutBits(r, BitsOf(v).Resized(size, kind == Kind::Signed));
}

int32_t IntIn(const DWORD *slot)
{
    return CSFrameSlot::GetInt(slot);
}

class Routines {
public:
#define CS_SLA_SUM(Name, A, B)                                                                     \
    static void Add##Name(DWORD *r, DWORD *a, DWORD *b)                                            \
    {                                                                                              \
        Sum(r, a, Formal::A, b, Formal::B, false);                                                 \
    }                                                                                              \
    static void Sub##Name(DWORD *r, DWORD *a, DWORD *b)                                            \
    {                                                                                              \
        Sum(r, a, Formal::A, b, Formal::B, true);                                                  \
    }
    CS_SLA_SUM(UU, U, U)
    CS_SLA_SUM(SS, S, S)
    CS_SLA_SUM(US, U, S)
    CS_SLA_SUM(SU, S, U)
    CS_SLA_SUM(UI, U, I)
    CS_SLA_SUM(IU, I, U)
    CS_SLA_SUM(SI, S, I)
    CS_SLA_SUM(IS, I, S)
    CS_SLA_SUM(UL, U, L)
    CS_SLA_SUM(LU, L, U)
    CS_SLA_SUM(SL, S, L)
    CS_SLA_SUM(LS, L, S)
#undef CS_SLA_SUM

    // Unary "+" gives the operand itself, unchecked.
    static void PlusU(DWORD *r, DWORD *a, DWORD *)
    {
        Same(r, a, "+");
    }
    static void PlusS(DWORD *r, DWORD *a, DWORD *)
    {
        Same(r, a, "+");
    }
    static void NegS(DWORD *r, DWORD *a, DWORD *)
    {
        const Vector v = VectorIn(a);
        if (v.length == 0)
            NullOperand("-");
        Negate(r, v);
    }
    // "ABS" gives an operand whose leftmost element is '0' or 'L' itself.
    static void AbsS(DWORD *r, DWORD *a, DWORD *)
    {
        const Vector v = VectorIn(a);
        if (v.length == 0)
            NullOperand("ABS");
        if (Bin(v.elements[0]) == 0)
            return CSAccelPutSame(r, v.array);
        Negate(r, v);
    }

    static void MulUU(DWORD *r, DWORD *a, DWORD *b)
    {
        Product(r, a, Formal::U, b, Formal::U);
    }
    static void MulSS(DWORD *r, DWORD *a, DWORD *b)
    {
        Product(r, a, Formal::S, b, Formal::S);
    }
    static void MulSU(DWORD *r, DWORD *a, DWORD *b)
    {
        Product(r, a, Formal::S, b, Formal::U);
    }
    static void MulUS(DWORD *r, DWORD *a, DWORD *b)
    {
        Product(r, a, Formal::U, b, Formal::S);
    }

#define CS_SLA_RELATION_PAIR(Name, relation, Pair, A, B)                                           \
    static void Name##Pair(DWORD *r, DWORD *a, DWORD *b)                                           \
    {                                                                                              \
        PutBool(r, Relate(a, Formal::A, b, Formal::B, relation));                                  \
    }
#define CS_SLA_RELATION(Name, relation)                                                            \
    CS_SLA_RELATION_PAIR(Name, relation, UU, U, U)                                                 \
    CS_SLA_RELATION_PAIR(Name, relation, SS, S, S)                                                 \
    CS_SLA_RELATION_PAIR(Name, relation, US, U, S)                                                 \
    CS_SLA_RELATION_PAIR(Name, relation, SU, S, U)                                                 \
    CS_SLA_RELATION_PAIR(Name, relation, UI, U, I)                                                 \
    CS_SLA_RELATION_PAIR(Name, relation, IU, I, U)                                                 \
    CS_SLA_RELATION_PAIR(Name, relation, SI, S, I)                                                 \
    CS_SLA_RELATION_PAIR(Name, relation, IS, I, S)
    CS_SLA_RELATION(Lt, Less)
    CS_SLA_RELATION(Le, LessOrEqual)
    CS_SLA_RELATION(Gt, Greater)
    CS_SLA_RELATION(Ge, GreaterOrEqual)
    CS_SLA_RELATION(Eq, Equal)
    CS_SLA_RELATION(Ne, NotEqual)
#undef CS_SLA_RELATION
#undef CS_SLA_RELATION_PAIR

    static void ShlU(DWORD *r, DWORD *a, DWORD *b)
    {
        Shift(r, a, Formal::U, b, true);
    }
    static void ShlS(DWORD *r, DWORD *a, DWORD *b)
    {
        Shift(r, a, Formal::S, b, true);
    }
    static void ShrU(DWORD *r, DWORD *a, DWORD *b)
    {
        Shift(r, a, Formal::U, b, false);
    }
    static void ShrS(DWORD *r, DWORD *a, DWORD *b)
    {
        Shift(r, a, Formal::S, b, false);
    }

    static void ConvIntegerI(DWORD *r, DWORD *a, DWORD *)
    {
        CSFrameSlot::SetInt(r, IntIn(a));
    }
    static void ConvIntegerU(DWORD *r, DWORD *a, DWORD *)
    {
        CSFrameSlot::SetInt(r, UnsignedValue(VectorIn(a)));
    }
    static void ConvIntegerS(DWORD *r, DWORD *a, DWORD *)
    {
        CSFrameSlot::SetInt(r, SignedValue(VectorIn(a)));
    }
    static void ConvIntegerL(DWORD *r, DWORD *a, DWORD *)
    {
        CSFrameSlot::SetInt(r, LogicValue(IntIn(a)));
    }

#define CS_SLA_CONVERSION(Name, text)                                                              \
    static void Name##I(DWORD *r, DWORD *a, DWORD *b)                                              \
    {                                                                                              \
        FromInteger(r, IntIn(a), IntIn(b));                                                        \
    }                                                                                              \
    static void Name##U(DWORD *r, DWORD *a, DWORD *b)                                              \
    {                                                                                              \
        FromVector(r, a, Kind::Unsigned, IntIn(b), text);                                          \
    }                                                                                              \
    static void Name##S(DWORD *r, DWORD *a, DWORD *b)                                              \
    {                                                                                              \
        FromVector(r, a, Kind::Signed, IntIn(b), text);                                            \
    }                                                                                              \
    static void Name##L(DWORD *r, DWORD *a, DWORD *b)                                              \
    {                                                                                              \
        FromLogic(r, IntIn(a), IntIn(b));                                                          \
    }
    CS_SLA_CONVERSION(ConvUnsigned, "CONV_UNSIGNED")
    CS_SLA_CONVERSION(ConvSigned, "CONV_SIGNED")
    CS_SLA_CONVERSION(ConvStdLogicVector, "CONV_STD_LOGIC_VECTOR")
#undef CS_SLA_CONVERSION

    static void Ext(DWORD *r, DWORD *a, DWORD *b)
    {
        FromVector(r, a, Kind::Unsigned, IntIn(b), "EXT");
    }
    static void Sxt(DWORD *r, DWORD *a, DWORD *b)
    {
        FromVector(r, a, Kind::Signed, IntIn(b), "SXT");
    }

private:
    static void Same(DWORD *r, const DWORD *a, const char *name)
    {
        const Vector v = VectorIn(a);
        if (v.length == 0)
            NullOperand(name);
        CSAccelPutSame(r, v.array);
    }
};

int g_firstRun = 1;

// The table is ready before any design is elaborated.
const CSStdLogicArithAccelInit g_tableAtLoad;

} // namespace

CSStdLogicArithAccelInit::CSStdLogicArithAccelInit()
{
    if (!g_firstRun)
        CSINTERR("Bad std-logic arith initialization");
#define CS_SLA_ENTRY_ROW(Number, Ident) CSStdLogicArithAccelTable[Number] = &Routines::Ident;
#define CSACCEL_ROUTINE(Package, Number, Ident) CSACCEL_CLASS1_##Package(CS_SLA_ENTRY_ROW, Number, Ident)
#define CSACCEL_SUBPROGRAM(Package, Ident, Designator, Arity, Params, Result)
#include "VhdlVM/CSAccelIds.def"
#undef CS_SLA_ENTRY_ROW
    g_firstRun = 0;
}
