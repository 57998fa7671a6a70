// CSNumericRoutines: the routines that numeric_std and numeric_bit (IEEE 1076.3) have in
// common, entries 0 to 95 of their routine tables: arithmetic, comparison, shifts and
// rotations, RESIZE and the integer conversions. Each computes what the package's VHDL body
// in vhdl/ieee/ computes (elements, lengths, warnings and their order), on the 0/1 view of
// the elements; results are over length-1 downto 0, but for SHIFT_RIGHT of a SIGNED with
// nothing to shift, which is ARG itself.
//
// The package P gives the element codes and texts:
//   static constexpr unsigned char kZero, kOne;      the element codes of 0 and 1
//   static constexpr unsigned char kX;               the code that fills the result of a
//                                                     metavalue or a zero divisor
//   static constexpr bool kMetavalues;               elements can be metavalues
//   static constexpr const char *kPrefix;            "NUMERIC_STD." or "NUMERIC_BIT."
//   static int Digit(unsigned char element);         0, 1, or -1 for a metavalue
//   static CSRTByteArray *&NullVector();             the package's shared null vector
//   static bool Quiet();                             its WARNING messages are off
#pragma once

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <string>

#include "Platform/BaseTypes.h"
#include "VhdlVM/CSAccelVector.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSMachineFuncs.h"
#include "VhdlVM/CSMachineProcess.h"
#include "VhdlVM/CSNumericBits.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSRTAttrFuncs.h"
#include "VhdlVM/CSRTScalarRange.h"

// Severities of the assertion-style reports.
constexpr int kCSNumericWarning = 1;
constexpr int kCSNumericError = 2;

template <class P> class CSNumericRoutines {
public:
    static void AbsS(DWORD *r, DWORD *a, DWORD *) { Abs(r, a); }
    static void NegS(DWORD *r, DWORD *a, DWORD *) { Negate(r, a); }

    static void AddUU(DWORD *r, DWORD *a, DWORD *b) { Sum<false>(r, a, b, false); }
    static void AddSS(DWORD *r, DWORD *a, DWORD *b) { Sum<true>(r, a, b, false); }
    static void AddUN(DWORD *r, DWORD *a, DWORD *b) { SumInt<false>(r, a, b, false, false); }
    static void AddNU(DWORD *r, DWORD *a, DWORD *b) { SumInt<false>(r, b, a, true, false); }
    static void AddIS(DWORD *r, DWORD *a, DWORD *b) { SumInt<true>(r, b, a, true, false); }
    static void AddSI(DWORD *r, DWORD *a, DWORD *b) { SumInt<true>(r, a, b, false, false); }
    static void SubUU(DWORD *r, DWORD *a, DWORD *b) { Sum<false>(r, a, b, true); }
    static void SubSS(DWORD *r, DWORD *a, DWORD *b) { Sum<true>(r, a, b, true); }
    static void SubUN(DWORD *r, DWORD *a, DWORD *b) { SumInt<false>(r, a, b, false, true); }
    static void SubNU(DWORD *r, DWORD *a, DWORD *b) { SumInt<false>(r, b, a, true, true); }
    static void SubSI(DWORD *r, DWORD *a, DWORD *b) { SumInt<true>(r, a, b, false, true); }
    static void SubIS(DWORD *r, DWORD *a, DWORD *b) { SumInt<true>(r, b, a, true, true); }

    static void MulUU(DWORD *r, DWORD *a, DWORD *b) { Product<false>(r, a, b); }
    static void MulSS(DWORD *r, DWORD *a, DWORD *b) { Product<true>(r, a, b); }
    static void MulUN(DWORD *r, DWORD *a, DWORD *b) { ProductInt<false>(r, a, b); }
    static void MulNU(DWORD *r, DWORD *a, DWORD *b) { ProductInt<false>(r, b, a); }
    static void MulSI(DWORD *r, DWORD *a, DWORD *b) { ProductInt<true>(r, a, b); }
    static void MulIS(DWORD *r, DWORD *a, DWORD *b) { ProductInt<true>(r, b, a); }

    static void DivUU(DWORD *r, DWORD *a, DWORD *b) { Divide<false>(r, a, b, Quotient); }
    static void DivSS(DWORD *r, DWORD *a, DWORD *b) { Divide<true>(r, a, b, Quotient); }
    static void DivUN(DWORD *r, DWORD *a, DWORD *b) { DivideByInt<false>(r, a, b, Quotient); }
    static void DivNU(DWORD *r, DWORD *a, DWORD *b) { DivideInt<false>(r, a, b, Quotient); }
    static void DivSI(DWORD *r, DWORD *a, DWORD *b) { DivideByInt<true>(r, a, b, Quotient); }
    static void DivIS(DWORD *r, DWORD *a, DWORD *b) { DivideInt<true>(r, a, b, Quotient); }
    static void RemUU(DWORD *r, DWORD *a, DWORD *b) { Divide<false>(r, a, b, Remainder); }
    static void RemSS(DWORD *r, DWORD *a, DWORD *b) { Divide<true>(r, a, b, Remainder); }
    static void RemUN(DWORD *r, DWORD *a, DWORD *b) { DivideByInt<false>(r, a, b, Remainder); }
    static void RemNU(DWORD *r, DWORD *a, DWORD *b) { DivideInt<false>(r, a, b, Remainder); }
    static void RemSI(DWORD *r, DWORD *a, DWORD *b) { DivideByInt<true>(r, a, b, Remainder); }
    static void RemIS(DWORD *r, DWORD *a, DWORD *b) { DivideInt<true>(r, a, b, Remainder); }
    static void ModUU(DWORD *r, DWORD *a, DWORD *b) { Divide<false>(r, a, b, Modulus); }
    static void ModSS(DWORD *r, DWORD *a, DWORD *b) { Divide<true>(r, a, b, Modulus); }
    static void ModUN(DWORD *r, DWORD *a, DWORD *b) { DivideByInt<false>(r, a, b, Modulus); }
    static void ModNU(DWORD *r, DWORD *a, DWORD *b) { DivideInt<false>(r, a, b, Modulus); }
    static void ModSI(DWORD *r, DWORD *a, DWORD *b) { DivideByInt<true>(r, a, b, Modulus); }
    static void ModIS(DWORD *r, DWORD *a, DWORD *b) { DivideInt<true>(r, a, b, Modulus); }

#define CS_NUMERIC_RELATION(Name, relation)                                                        \
    static void Name##UU(DWORD *r, DWORD *a, DWORD *b)                                             \
    {                                                                                              \
        Relate<false>(r, a, b, relation);                                                          \
    }                                                                                              \
    static void Name##SS(DWORD *r, DWORD *a, DWORD *b)                                             \
    {                                                                                              \
        Relate<true>(r, a, b, relation);                                                           \
    }                                                                                              \
    static void Name##NU(DWORD *r, DWORD *a, DWORD *b)                                             \
    {                                                                                              \
        RelateInt<false>(r, b, a, true, relation);                                                 \
    }                                                                                              \
    static void Name##IS(DWORD *r, DWORD *a, DWORD *b)                                             \
    {                                                                                              \
        RelateInt<true>(r, b, a, true, relation);                                                  \
    }                                                                                              \
    static void Name##UN(DWORD *r, DWORD *a, DWORD *b)                                             \
    {                                                                                              \
        RelateInt<false>(r, a, b, false, relation);                                                \
    }                                                                                              \
    static void Name##SI(DWORD *r, DWORD *a, DWORD *b)                                             \
    {                                                                                              \
        RelateInt<true>(r, a, b, false, relation);                                                 \
    }
    CS_NUMERIC_RELATION(Gt, Greater)
    CS_NUMERIC_RELATION(Lt, Less)
    CS_NUMERIC_RELATION(Le, LessOrEqual)
    CS_NUMERIC_RELATION(Ge, GreaterOrEqual)
    CS_NUMERIC_RELATION(Eq, Equal)
    CS_NUMERIC_RELATION(Ne, NotEqual)
#undef CS_NUMERIC_RELATION

    // SHIFT_LEFT and friends: a NATURAL count. SHIFT_RIGHT of a SIGNED repeats its sign.
    static void ShiftLeftU(DWORD *r, DWORD *a, DWORD *b)
    {
        Move(r, a, Count(b), ShiftLeft);
    }
    static void ShiftRightU(DWORD *r, DWORD *a, DWORD *b)
    {
        Move(r, a, Count(b), ShiftRight);
    }
    static void ShiftLeftS(DWORD *r, DWORD *a, DWORD *b)
    {
        Move(r, a, Count(b), ShiftLeft);
    }
    static void ShiftRightS(DWORD *r, DWORD *a, DWORD *b)
    {
        Move(r, a, Count(b), ShiftRightSign);
    }
    static void RotateLeftU(DWORD *r, DWORD *a, DWORD *b)
    {
        Move(r, a, Count(b), RotateLeft);
    }
    static void RotateRightU(DWORD *r, DWORD *a, DWORD *b)
    {
        Move(r, a, Count(b), RotateRight);
    }
    static void RotateLeftS(DWORD *r, DWORD *a, DWORD *b)
    {
        Move(r, a, Count(b), RotateLeft);
    }
    static void RotateRightS(DWORD *r, DWORD *a, DWORD *b)
    {
        Move(r, a, Count(b), RotateRight);
    }
    // The VHDL-93 operators: a negative INTEGER count moves the other way (INTEGER'LOW
    // by 2**31); "sll" and "srl" fill with 0 on SIGNED too.
    static void SllU(DWORD *r, DWORD *a, DWORD *b)
    {
        MoveEither(r, a, b, ShiftLeft, ShiftRight);
    }
    static void SllS(DWORD *r, DWORD *a, DWORD *b)
    {
        MoveEither(r, a, b, ShiftLeft, ShiftRight);
    }
    static void SrlU(DWORD *r, DWORD *a, DWORD *b)
    {
        MoveEither(r, a, b, ShiftRight, ShiftLeft);
    }
    static void SrlS(DWORD *r, DWORD *a, DWORD *b)
    {
        MoveEither(r, a, b, ShiftRight, ShiftLeft);
    }
    static void RolU(DWORD *r, DWORD *a, DWORD *b)
    {
        MoveEither(r, a, b, RotateLeft, RotateRight);
    }
    static void RolS(DWORD *r, DWORD *a, DWORD *b)
    {
        MoveEither(r, a, b, RotateLeft, RotateRight);
    }
    static void RorU(DWORD *r, DWORD *a, DWORD *b)
    {
        MoveEither(r, a, b, RotateRight, RotateLeft);
    }
    static void RorS(DWORD *r, DWORD *a, DWORD *b)
    {
        MoveEither(r, a, b, RotateRight, RotateLeft);
    }

    static void ResizeS(DWORD *r, DWORD *a, DWORD *b)
    {
        Resize<true>(r, a, b);
    }
    static void ResizeU(DWORD *r, DWORD *a, DWORD *b)
    {
        Resize<false>(r, a, b);
    }
    static void ToIntegerU(DWORD *r, DWORD *a, DWORD *)
    {
        ToInteger<false>(r, a);
    }
    static void ToIntegerS(DWORD *r, DWORD *a, DWORD *)
    {
        ToInteger<true>(r, a);
    }
    static void ToUnsigned(DWORD *r, DWORD *a, DWORD *b)
    {
        FromInteger<false>(r, a, b);
    }
    static void ToSigned(DWORD *r, DWORD *a, DWORD *b)
    {
        FromInteger<true>(r, a, b);
    }

protected:
    // A vector argument: its array, elements (the leftmost first) and length.
    struct Operand {
        const CSRTArray *array;
        const unsigned char *elements;
        int length;
    };
    static Operand In(const DWORD *slot)
    {
        const CSRTArray *array = CSAccelVectorIn(slot);
        return {array, CSAccelElements(array), array->GetSize()};
    }
    static int32_t IntIn(const DWORD *slot)
    {
        return CSFrameSlot::GetInt(slot);
    }

    static bool HasMetavalue(const Operand &v)
    {
        if constexpr (!P::kMetavalues)
            return false;
        for (int i = 0; i < v.length; ++i) {
            if (P::Digit(v.elements[i]) < 0)
                return true;
        }
        return false;
    }
    // The 0/1 view of a vector without metavalues.
    static CSNumericBits Bits(const Operand &v)
    {
        CSNumericBits bits(v.length);
        for (int i = 0; i < v.length; ++i) {
            if (P::Digit(v.elements[i]) == 1)
                bits.SetBit(v.length - 1 - i, true);
        }
        return bits;
    }
    static CSRTByteArray *NewVector(int n)
    {
        return CSAccelNewVector(n, CSAccelRange::DescendingToZero);
    }
    static void PutBits(DWORD *r, const CSNumericBits &bits)
    {
        const int n = bits.Width();
        CSRTByteArray *vector = NewVector(n);
        unsigned char *out = vector->GetElements();
        for (int i = 0; i < n; ++i)
            out[i] = bits.Bit(n - 1 - i) ? P::kOne : P::kZero;
        CSAccelPutVector(r, vector);
    }
    // n elements of one code (n at least 1).
    static void PutFilled(DWORD *r, int n, unsigned char code)
    {
        CSRTByteArray *vector = NewVector(n);
        std::fill(vector->GetElements(), vector->GetElements() + n, code);
        CSAccelPutVector(r, vector);
    }
    // The result of an operand with a metavalue.
    static void PutUnknown(DWORD *r, int n)
    {
        PutFilled(r, n, P::kX);
    }
    // NAU and NAS: the package's one null vector over 0 downto 1, made on first use and
    // released by the kernel's clean-up.
    static void PutNull(DWORD *r)
    {
        CSRTByteArray *&shared = P::NullVector();
        if (!shared) {
            auto *bounds = new CSRTRange[1];
            bounds->SetRange(0, -1, 1);
            shared = new CSRTByteArray(1, bounds, 0, CSRTData_Byte, nullptr, nullptr);
        }
        CSAccelPutSame(r, shared);
    }
    static void PutBool(DWORD *r, bool value)
    {
        CSFrameSlot::SetInt(r, value ? 1 : 0);
    }
    // A null vector gives the null result, one with a metavalue n elements 'X': true when
    // either decided the result.
    static bool NullOrUnknown(DWORD *r, const Operand &v, int n)
    {
        if (v.length == 0)
            PutNull(r);
        else if (HasMetavalue(v))
            PutUnknown(r, n);
        else
            return false;
        return true;
    }

    static void Warn(const std::string &text)
    {
        if (!P::Quiet())
            CSRTAssertMessage((P::kPrefix + text).c_str(), kCSNumericWarning);
    }

    // ---- integers meeting vectors

    // TO_UNSIGNED (TO_SIGNED) of value at n elements, with the truncation warning.
    template <bool Signed> static CSNumericBits Converted(int32_t value, int n)
    {
        bool fits;
        if constexpr (Signed)
            fits =
                n >= 32 || (value >= -(int64_t{1} << (n - 1)) && value < (int64_t{1} << (n - 1)));
        else
            fits = value >= 0 && (n >= 32 || value < (int64_t{1} << n));
        if (!fits)
            Warn(Signed ? "TO_SIGNED: vector truncated" : "TO_UNSIGNED: vector truncated");
        return CSNumericBits::FromInteger(value, n);
    }
    // UNSIGNED_NUM_BITS and SIGNED_NUM_BITS: the elements an integer needs.
    template <bool Signed> static int ElementsFor(int32_t value)
    {
        if constexpr (Signed) {
            const uint32_t magnitude = static_cast<uint32_t>(value >= 0 ? value : -(value + 1));
            return std::bit_width(magnitude) + 1;
        } else {
            return std::max(1, static_cast<int>(std::bit_width(static_cast<uint32_t>(value))));
        }
    }

    // ---- arithmetic

    static void Abs(DWORD *r, const DWORD *a)
    {
        const Operand v = In(a);
        if (NullOrUnknown(r, v, v.length))
            return;
        CSNumericBits bits = Bits(v);
        if (bits.Top()) {
            bits.Negate();
            return PutBits(r, bits);
        }
        if (HoldsOnlyZerosAndOnes(v))
            return CSAccelPutSameOrCopy(r, v.array);
        PutBits(r, bits);
    }
    static bool HoldsOnlyZerosAndOnes(const Operand &v)
    {
        return std::all_of(v.elements, v.elements + v.length,
                           [](unsigned char e) { return e == P::kZero || e == P::kOne; });
    }
    static void Negate(DWORD *r, const DWORD *a)
    {
        const Operand v = In(a);
        if (NullOrUnknown(r, v, v.length))
            return;
        CSNumericBits bits = Bits(v);
        bits.Negate();
        PutBits(r, bits);
    }

    // L + R or L - R at the longer length, the shorter extended by its kind.
    template <bool Signed> static void Sum(DWORD *r, const DWORD *a, const DWORD *b, bool subtract)
    {
        const Operand l = In(a), rv = In(b);
        if (l.length == 0 || rv.length == 0)
            return PutNull(r);
        const int n = std::max(l.length, rv.length);
        if (HasMetavalue(l) || HasMetavalue(rv))
            return PutUnknown(r, n);
        CSNumericBits sum = Bits(l).Resized(n, Signed);
        const CSNumericBits other = Bits(rv).Resized(n, Signed);
        if (subtract)
            sum.Subtract(other);
        else
            sum.Add(other);
        PutBits(r, sum);
    }
    // A vector and an integer converted to its length; the vector's tests come first, so
    // that a null or metavalued vector gives no truncation warning.
    template <bool Signed>
    static void SumInt(DWORD *r, const DWORD *vector, const DWORD *integer, bool integerLeft,
                       bool subtract)
    {
        const Operand v = In(vector);
        if (NullOrUnknown(r, v, v.length))
            return;
        const CSNumericBits i = Converted<Signed>(IntIn(integer), v.length);
        CSNumericBits sum = integerLeft ? i : Bits(v);
        const CSNumericBits &other = integerLeft ? Bits(v) : i;
        if (subtract)
            sum.Subtract(other);
        else
            sum.Add(other);
        PutBits(r, sum);
    }

    // The product at the sum of the lengths: two's complement operands are extended to it.
    static CSNumericBits Times(const CSNumericBits &l, const CSNumericBits &rv, bool isSigned)
    {
        const int n = l.Width() + rv.Width();
        if (!isSigned)
            return CSNumericBits::Multiply(l, rv, n);
        return CSNumericBits::Multiply(l.Resized(n, true), rv.Resized(n, true), n);
    }
    template <bool Signed> static void Product(DWORD *r, const DWORD *a, const DWORD *b)
    {
        const Operand l = In(a), rv = In(b);
        if (l.length == 0 || rv.length == 0)
            return PutNull(r);
        if (HasMetavalue(l) || HasMetavalue(rv))
            return PutUnknown(r, l.length + rv.length);
        PutBits(r, Times(Bits(l), Bits(rv), Signed));
    }
    // The vector times the integer converted to its length (twice its length).
    template <bool Signed>
    static void ProductInt(DWORD *r, const DWORD *vector, const DWORD *integer)
    {
        const Operand v = In(vector);
        if (NullOrUnknown(r, v, 2 * v.length))
            return;
        PutBits(r, Times(Bits(v), Converted<Signed>(IntIn(integer), v.length), Signed));
    }

    // ---- division: the long division of magnitudes

    enum Division { Quotient, Remainder, Modulus };
    static const char *TruncationText(Division kind)
    {
        switch (kind) {
        case Quotient:
            return "\"/\": Quotient Truncated";
        case Remainder:
            return "\"rem\": Remainder Truncated";
        default:
            return "\"mod\": Modulus Truncated";
        }
    }
    // The quotient (at l's width), remainder or modulus (at rv's width) of two values;
    // false after the report of a zero divisor.
    template <bool Signed>
    static bool Divided(const CSNumericBits &l, const CSNumericBits &rv, Division kind,
                        CSNumericBits &out)
    {
        if (rv.IsZero()) {
            CSRTAssertMessage("DIV, MOD, or REM by zero", kCSNumericError);
            return false;
        }
        const bool leftNegative = Signed && l.Top();
        const bool rightNegative = Signed && rv.Top();
        CSNumericBits dividend = l, divisor = rv;
        if (leftNegative)
            dividend.Negate();
        if (rightNegative)
            divisor.Negate();
        CSNumericBits quotient, remainder;
        CSNumericBits::Divide(dividend, divisor, quotient, remainder);
        if (kind == Quotient) {
            if (leftNegative != rightNegative)
                quotient.Negate();
            out = std::move(quotient);
            return true;
        }
        // The remainder takes the sign of the dividend; the modulus that of the divisor:
        // -r, r - |R| or |R| - r.
        if (kind == Remainder || !Signed) {
            if (leftNegative)
                remainder.Negate();
        } else if (rightNegative && leftNegative) {
            remainder.Negate();
        } else if (rightNegative && !remainder.IsZero()) {
            remainder.Add(rv);
        } else if (leftNegative && !remainder.IsZero()) {
            CSNumericBits modulus = rv;
            modulus.Subtract(remainder);
            remainder = std::move(modulus);
        }
        out = std::move(remainder);
        return true;
    }
    static int DivisionLength(int left, int right, Division kind)
    {
        return kind == Quotient ? left : right;
    }
    template <bool Signed>
    static void Divide(DWORD *r, const DWORD *a, const DWORD *b, Division kind)
    {
        const Operand l = In(a), rv = In(b);
        if (l.length == 0 || rv.length == 0)
            return PutNull(r);
        const int n = DivisionLength(l.length, rv.length, kind);
        if (HasMetavalue(l) || HasMetavalue(rv))
            return PutUnknown(r, n);
        CSNumericBits out;
        if (!Divided<Signed>(Bits(l), Bits(rv), kind, out))
            return PutFilled(r, n, P::kX);
        PutBits(r, out);
    }
    // A result computed at the integer's width cut to the vector's length n, with the
    // warning when the part dropped held a value: a 1 (UNSIGNED), or anything but copies
    // of the kept sign (SIGNED, which RESIZE keeps: the top bit and the low n-1).
    template <bool Signed>
    static CSNumericBits Truncated(const CSNumericBits &v, int n, Division kind)
    {
        if (v.Width() <= n)
            return v;
        const bool kept = Signed ? v.Bit(n - 1) : false;
        for (int i = n; i < v.Width(); ++i) {
            if (v.Bit(i) != kept) {
                Warn(TruncationText(kind));
                break;
            }
        }
        CSNumericBits cut = v.Resized(n, false);
        if (Signed)
            cut.SetBit(n - 1, v.Top());
        return cut;
    }
    // The vector divided by an integer taken at w elements, w the larger of the vector's
    // length and the integer's need. A quotient whose divisor needs more elements than the
    // dividend has is 0, before any test of the dividend's elements.
    template <bool Signed>
    static void DivideByInt(DWORD *r, const DWORD *vector, const DWORD *integer, Division kind)
    {
        const Operand v = In(vector);
        if (v.length == 0)
            return PutNull(r);
        const int32_t divisor = IntIn(integer);
        const int w = std::max(v.length, ElementsFor<Signed>(divisor));
        if (kind == Quotient && w > v.length)
            return PutBits(r, CSNumericBits(v.length));
        if (HasMetavalue(v))
            return PutUnknown(r, v.length);
        CSNumericBits out;
        if (!Divided<Signed>(Bits(v), CSNumericBits::FromInteger(divisor, w), kind, out))
            return PutFilled(r, v.length, P::kX);
        PutBits(r, Truncated<Signed>(out, v.length, kind));
    }
    // The integer taken at w elements divided by the vector.
    template <bool Signed>
    static void DivideInt(DWORD *r, const DWORD *integer, const DWORD *vector, Division kind)
    {
        const Operand v = In(vector);
        if (NullOrUnknown(r, v, v.length))
            return;
        const int32_t dividend = IntIn(integer);
        const int w = std::max(v.length, ElementsFor<Signed>(dividend));
        CSNumericBits out;
        if (!Divided<Signed>(CSNumericBits::FromInteger(dividend, w), Bits(v), kind, out))
            return PutFilled(r, v.length, P::kX);
        PutBits(r, Truncated<Signed>(out, v.length, kind));
    }

    // ---- comparisons

    enum Relation { Greater, Less, LessOrEqual, GreaterOrEqual, Equal, NotEqual };
    static bool Holds(int order, Relation relation)
    {
        switch (relation) {
        case Greater:
            return order > 0;
        case Less:
            return order < 0;
        case LessOrEqual:
            return order <= 0;
        case GreaterOrEqual:
            return order >= 0;
        case Equal:
            return order == 0;
        default:
            return order != 0;
        }
    }
    // A comparison that cannot be made: FALSE ("/=" TRUE) with its warning.
    static bool Undecided(Relation relation, const char *what)
    {
        static const char *const symbols[] = {">", "<", "<=", ">=", "=", "/="};
        const bool result = relation == NotEqual;
        Warn(std::string("\"") + symbols[relation] + "\": " + what + " detected, returning " +
             (result ? "TRUE" : "FALSE"));
        return result;
    }
    template <bool Signed>
    static void Relate(DWORD *r, const DWORD *a, const DWORD *b, Relation relation)
    {
        const Operand l = In(a), rv = In(b);
        if (l.length == 0 || rv.length == 0)
            return PutBool(r, Undecided(relation, "null argument"));
        if (HasMetavalue(l) || HasMetavalue(rv))
            return PutBool(r, Undecided(relation, "metavalue"));
        const int n = std::max(l.length, rv.length);
        const int order =
            CSNumericBits::Compare(Bits(l).Resized(n, Signed), Bits(rv).Resized(n, Signed), Signed);
        PutBool(r, Holds(order, relation));
    }
    // The vector and the integer compared by their values, both taken as two's
    // complement at a width that holds either.
    template <bool Signed>
    static void RelateInt(DWORD *r, const DWORD *vector, const DWORD *integer, bool integerLeft,
                          Relation relation)
    {
        const Operand v = In(vector);
        if (v.length == 0)
            return PutBool(r, Undecided(relation, "null argument"));
        if (HasMetavalue(v))
            return PutBool(r, Undecided(relation, "metavalue"));
        const int n = std::max(v.length + (Signed ? 0 : 1), 33);
        const CSNumericBits value = Bits(v).Resized(n, Signed);
        const CSNumericBits i = CSNumericBits::FromInteger(IntIn(integer), n);
        const int order = integerLeft ? CSNumericBits::Compare(i, value, true)
                                      : CSNumericBits::Compare(value, i, true);
        PutBool(r, Holds(order, relation));
    }

    // ---- shifts and rotations: elements moved as they are

    enum Motion { ShiftLeft, ShiftRight, ShiftRightSign, RotateLeft, RotateRight };
    // A NATURAL count: the call checked its actual against the subtype.
    static int64_t Count(const DWORD *slot)
    {
        const int32_t count = IntIn(slot);
        if (count < 0)
            CSRTInconsistentCode("negative NATURAL count");
        return count;
    }
    // The element that lands at position i (storage order) of the result, or -1 for a 0.
    static int Source(int i, int n, int64_t count, Motion motion)
    {
        switch (motion) {
        case ShiftLeft:
            return i + count < n ? static_cast<int>(i + count) : -1;
        case ShiftRight:
            return i - count >= 0 ? static_cast<int>(i - count) : -1;
        case ShiftRightSign:
            return static_cast<int>(std::max<int64_t>(i - count, 0));
        case RotateLeft:
            return static_cast<int>((i + count) % n);
        default:
            return static_cast<int>((i - count % n + n) % n);
        }
    }
    static void Move(DWORD *r, const DWORD *a, int64_t count, Motion motion)
    {
        const Operand v = In(a);
        if (v.length == 0)
            return PutNull(r);
        const int n = v.length;
        // SHIFT_RIGHT of a SIGNED with nothing to shift is ARG itself, over its own range;
        // every other result is over n-1 downto 0.
        if (motion == ShiftRightSign && (n <= 1 || count == 0))
            return CSAccelPutSameOrOwnCopy(r, v.array);
        if (motion == RotateLeft || motion == RotateRight)
            count %= n;
        else if (motion == ShiftRightSign)
            count = std::min<int64_t>(count, n - 1);
        if (count == 0)
            return CSAccelPutSameOrCopy(r, v.array);
        CSRTByteArray *vector = NewVector(n);
        unsigned char *out = vector->GetElements();
        for (int i = 0; i < n; ++i) {
            const int from = Source(i, n, count, motion);
            out[i] = from < 0 ? P::kZero : v.elements[from];
        }
        CSAccelPutVector(r, vector);
    }
    static void MoveEither(DWORD *r, const DWORD *a, const DWORD *b, Motion forward,
                           Motion backward)
    {
        const int64_t count = IntIn(b);
        if (count >= 0)
            Move(r, a, count, forward);
        else
            Move(r, a, -count, backward);
    }

    // ---- RESIZE and the integer conversions

    // IEEE RESIZE: UNSIGNED keeps its low elements, 0 filling; SIGNED keeps its sign and
    // low elements, the sign filling. Elements are copied as they are.
    template <bool Signed> static void Resize(DWORD *r, const DWORD *a, const DWORD *b)
    {
        const Operand v = In(a);
        const int32_t size = IntIn(b);
        if (size < 1)
            return PutNull(r);
        if (v.length == 0)
            return PutFilled(r, size, P::kZero);
        if (size == v.length)
            return CSAccelPutSameOrCopy(r, v.array);
        CSRTByteArray *vector = NewVector(size);
        unsigned char *out = vector->GetElements();
        for (int k = 0; k < size; ++k) { // k counts from the right
            unsigned char element;
            if (Signed && k == size - 1)
                element = v.elements[0];
            else if (k < v.length && !(Signed && k == v.length - 1))
                element = v.elements[v.length - 1 - k];
            else
                element = Signed ? v.elements[0] : P::kZero;
            out[size - 1 - k] = element;
        }
        CSAccelPutVector(r, vector);
    }

    // The value of bits read unsigned, a NATURAL. One that NATURAL cannot hold reports the
    // ERROR, then ends the run with the range error of the doubling that leaves NATURAL,
    // taken in 32 bits (as the VHDL body's running value does).
    static int32_t NaturalValue(const CSNumericBits &bits)
    {
        if (bits.Width() <= 31)
            return static_cast<int32_t>(bits.Low64());
        uint32_t value = 0;
        for (int i = bits.Width() - 1; i >= 0; --i) {
            if (value > INT32_MAX / 2) {
                CSRTAssertMessage(
                    (P::kPrefix + std::string("TO_INTEGER: subtype check failed")).c_str(),
                    kCSNumericError);
                DWORD natural[3];
                CSRTIntRange{0, INT32_MAX, 1}.Write(natural);
                CSRTValueRangeError(static_cast<int32_t>(value << 1), natural);
            }
            value = (value << 1) | (bits.Bit(i) ? 1 : 0);
        }
        return static_cast<int32_t>(value);
    }
    template <bool Signed> static void ToInteger(DWORD *r, const DWORD *a)
    {
        const Operand v = In(a);
        int32_t value = 0;
        if (v.length == 0) {
            Warn("TO_INTEGER: null detected, returning 0");
        } else if (HasMetavalue(v)) {
            Warn("TO_INTEGER: metavalue detected, returning 0");
        } else {
            CSNumericBits bits = Bits(v);
            if (Signed && bits.Top()) {
                // -(v + 1) - 1: the complement is a NATURAL for the most negative value too.
                bits.Complement();
                value = -NaturalValue(bits) - 1;
            } else {
                value = NaturalValue(bits);
            }
        }
        CSFrameSlot::SetInt(r, value);
    }
    template <bool Signed> static void FromInteger(DWORD *r, const DWORD *a, const DWORD *b)
    {
        const int32_t size = IntIn(b);
        if (size < 1)
            return PutNull(r);
        PutBits(r, Converted<Signed>(IntIn(a), size));
    }
};
