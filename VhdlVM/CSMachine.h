// The interpreter's instruction cases and its dispatch loop, for CSRunCode (and the
// dispatch benchmark, which runs both forms of the loop). Each instruction is a routine
// of the form Exec<storage words, length>(ip, frame, units) that performs it and returns
// the address of the next instruction; CSOpcodes.def binds opcodes to routines.
#pragma once

#include <atomic>
#include <iterator>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>

#include "Common/CSNumUtil.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSMachineFuncs.h"
#include "VhdlVM/CSOpcodes.h"
#include "VhdlVM/CSPtrTable.h"
#include "VhdlVM/CSRTComposite.h"
#include "VhdlVM/CSRTDebugFile.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTProcess.h"
#include "VhdlVM/CSRTStack.h"
#include "VhdlVM/CSRunCode.h"
#include "VhdlVM/CSTTable.h"

// The internal error "Illegal instruction %d" for the opcode word; never returns.
[[noreturn]] void CSIllegalInstruction(int opcode);

namespace csmachine {

using Units = CSElabInfoBase *const *;

// A 32-bit operand (a jump offset), low word first.
inline int32_t Read32(const short *at)
{
    return static_cast<int32_t>(static_cast<uint16_t>(at[0]) |
                                (static_cast<uint32_t>(static_cast<uint16_t>(at[1])) << 16));
}

// The object a pointer operand (two words at at) names.
template <class T> T *PointerAt(const short *at)
{
    return static_cast<T *>(CSPtrTable::Get(static_cast<DWORD>(Read32(at))));
}

// The operands of the instruction at ip whose storage operands come first, each of W
// words (1: a slot of the current frame; 2: a unit number and a slot of that unit).
template <int W> struct Operands {
    const short *ip;
    DWORD *frame;
    Units units;

    // Storage operand i. The operand accessors are forced inline: every case decodes its
    // operands through them, and the loop is too large for the compiler to inline them.
    [[gnu::always_inline]] DWORD *S(int i) const
    {
        const short *at = ip + 1 + W * i;
        if constexpr (W == 1)
            return frame + at[0];
        else
            return units[static_cast<uint16_t>(at[0])]->GetVarData() + at[1];
    }
    [[gnu::always_inline]] int32_t Int(int i) const { return CSFrameSlot::GetInt(S(i)); }
    [[gnu::always_inline]] void SetInt(int i, int32_t value) const { CSFrameSlot::SetInt(S(i), value); }
    [[gnu::always_inline]] void SetBool(int i, bool value) const { SetInt(i, value ? 1 : 0); }
    // 64-bit operands: reals and physical values in two slots of one unit.
    [[gnu::always_inline]] double Real(int i) const { return CSFrameSlot::GetReal(S(i)); }
    [[gnu::always_inline]] void SetReal(int i, double value) const { CSFrameSlot::SetReal(S(i), value); }
    [[gnu::always_inline]] int64_t Big(int i) const { return CSFrameSlot::GetBigInt(S(i)); }
    [[gnu::always_inline]] void SetBig(int i, int64_t value) const { CSFrameSlot::SetBigInt(S(i), value); }
    // The slot word of storage operand i (its slot number, without the unit).
    [[gnu::always_inline]] int SlotWord(int i) const { return ip[1 + W * i + (W - 1)]; }
    // The target of jump k (from 0) that follows `storage` storage operands.
    [[gnu::always_inline]] const short *Target(int storage, int k = 0) const
    {
        return ip + Read32(ip + 1 + W * storage + 2 * k);
    }
};

// The run state of one activation of the interpreter. Plain instructions see only the
// instruction pointer, the frame and the unit table; control instructions (calls,
// returns, markers, waits) the whole state.
struct Machine {
    const short *ip = nullptr;
    DWORD *frame = nullptr;             // base of the short operands: the current record's frame
    Units units = nullptr;              // the unit table, read once at entry
    CSElabInfo *info = nullptr;         // the record (or subprogram activation) being run
    CSRTProcessBase *process = nullptr; // the process the code runs for, or null
    CSRTStack *stack = nullptr;         // the call stack; null until the first call
    DWORD *returnedFrame = nullptr;     // frame of the subprogram that has just returned
    CSElabInfo *returnedInfo = nullptr; // its record; null when no result copy is pending
    bool recursionReturned = false;     // it was a recursive call (its record took its block)
    int stepInto = 0;                   // 1: a pause request stays armed across calls
    const char *breakMessage = nullptr; // from the breakpoint test, for the next stop report
};

// Wrapping 32-bit and 64-bit arithmetic, in unsigned arithmetic so that it is defined:
// what the code generator computes for itself (a case table's bias) and the attribute
// steps that are range-checked afterwards.
inline int32_t Wrap(uint32_t value)
{
    return static_cast<int32_t>(value);
}
inline int64_t Wrap64(uint64_t value)
{
    return static_cast<int64_t>(value);
}

// An INTEGER or physical result that its type cannot hold is a run-time error (LRM 93
// 7.2): the overflow flag is tested inline, the report is out of line. The result is
// taken by reference, so that it is read after the argument that computes it.
inline int32_t CheckedInt(bool overflow, const int32_t &result)
{
    if (overflow) [[unlikely]]
        CSRTIntegerOverflowError();
    return result;
}
// No physical type holds the most negative count (TIME's range is symmetric, and a type's
// bounds are literals of less magnitude), so a result of that count is outside its type too.
inline int64_t CheckedBig(bool overflow, const int64_t &result)
{
    if (overflow || result == std::numeric_limits<int64_t>::min()) [[unlikely]]
        CSRTPhysicalOverflowError();
    return result;
}
// A REAL result past the largest double is outside every floating point type (LRM 93 7.2),
// never an infinity; no operand can be one, so only an overflow makes one.
inline double CheckedReal(double result)
{
    if (std::isinf(result)) [[unlikely]]
        CSRTRealOverflowError();
    return result;
}
inline int32_t IntNegate(int32_t a)
{
    int32_t result;
    return CheckedInt(__builtin_sub_overflow(0, a, &result), result);
}
inline int64_t BigNegate(int64_t a)
{
    int64_t result;
    return CheckedBig(__builtin_sub_overflow(int64_t{0}, a, &result), result);
}

// Quotients truncate toward zero (LRM 93 7.2.6). INTEGER'LOW / -1 has no INTEGER
// quotient: it is a run-time error rather than the processor's trap. The divisor is not 0.
inline int32_t IntQuotient(int32_t a, int32_t b)
{
    if (b == -1 && a == std::numeric_limits<int32_t>::min())
        CSRTDivisionOverflowError();
    return a / b;
}
inline int64_t BigQuotient(int64_t a, int64_t b)
{
    return b == -1 ? BigNegate(a) : a / b;
}
// REM takes the sign of a, MOD the sign of b (LRM 93 7.2.6). A divisor of -1 leaves no
// remainder; any other is divided in 32 bits (a 64-bit division takes the processor longer),
// where INTEGER'LOW rem -1 would trap.
inline int32_t IntRem(int32_t a, int32_t b)
{
    return b == -1 ? 0 : a % b;
}
inline int32_t IntMod(int32_t a, int32_t b)
{
    // The common positive divisor without branches: a negative remainder moves up by b.
    if (b > 0) [[likely]] {
        const int32_t r = a % b;
        return r + ((r >> 31) & b);
    }
    return CSModulusOfRemainder(IntRem(a, b), b);
}
// base ** exponent for exponent >= 0 by squaring. The factor is squared only while
// exponent bits remain, so an overflow of the square is one of the result.
inline int32_t IntPower(int32_t base, int32_t exponent)
{
    if (exponent == 0 || base == 1)
        return 1;
    if (base == 0)
        return 0;
    if (base == -1)
        return (exponent & 1) ? -1 : 1;
    int32_t result = 1;
    int32_t factor = base;
    for (auto e = static_cast<uint32_t>(exponent);;) {
        if (e & 1)
            result = CheckedInt(__builtin_mul_overflow(result, factor, &result), result);
        e >>= 1;
        if (!e)
            return result;
        factor = CheckedInt(__builtin_mul_overflow(factor, factor, &factor), factor);
    }
}
// a * 2 ** k and a / 2 ** k (truncated toward zero); a quotient past 32 shifts is 0.
inline int32_t ShiftLeft(int32_t a, unsigned k)
{
    if (a == 0)
        return 0;
    const int64_t wide = k < 32 ? int64_t{a} * (int64_t{1} << k) : 0;
    return CheckedInt(k >= 32 || wide != static_cast<int32_t>(wide), static_cast<int32_t>(wide));
}
inline int32_t ShiftRightTruncated(int32_t a, unsigned k)
{
    if (k >= 32)
        return 0;
    if (a >= 0)
        return a >> k;
    return Wrap(0 - ((0 - static_cast<uint32_t>(a)) >> k));
}
// A real result of physical arithmetic, rounded to the nearest count, halves away from
// zero; a value outside the 64-bit range is a range-check error, not a wrapped count.
inline int64_t RoundedBig(double value)
{
    constexpr int64_t kLow = std::numeric_limits<int64_t>::min();
    constexpr int64_t kHigh = std::numeric_limits<int64_t>::max();
    int64_t rounded;
    if (!CSRoundRealToInteger(value, kLow, kHigh, rounded))
        CSRTConversionRangeError(value, static_cast<double>(kLow), static_cast<double>(kHigh));
    return rounded;
}

// clang-format off
#define CS_EXEC(Name) \
    template <int W, int kLength> \
    inline const short *Name(const short *ip, DWORD *frame, Units units)
#define CS_OPERANDS const Operands<W> op{ip, frame, units}
// clang-format on

// dst := src.
CS_EXEC(Move)
{
    CS_OPERANDS;
    op.SetInt(0, op.Int(1));
    return ip + kLength;
}
// dst := (a = 0).
CS_EXEC(Not)
{
    CS_OPERANDS;
    op.SetBool(0, op.Int(1) == 0);
    return ip + kLength;
}

// Short-circuit steps: when a decides the chain (a = 0 for AND and NAND, a /= 0 for OR
// and NOR), dst := the chain's value and jump past it; else go on with the next operand.
#define CS_STEP(Name, decides, value)                                                              \
    CS_EXEC(Name)                                                                                  \
    {                                                                                              \
        CS_OPERANDS;                                                                               \
        const int32_t a = op.Int(1);                                                               \
        if (!(decides))                                                                            \
            return ip + kLength;                                                                   \
        op.SetInt(0, value);                                                                       \
        return op.Target(2);                                                                       \
    }
CS_STEP(AndStep, a == 0, 0)
CS_STEP(OrStep, a != 0, 1)
CS_STEP(NandStep, a == 0, 1)
CS_STEP(NorStep, a != 0, 0)
#undef CS_STEP

// One operation into the destination: getA and getB read the operands a and b, set writes
// the result of expr.
#define CS_OP2(Name, getA, getB, set, expr)                                                        \
    CS_EXEC(Name)                                                                                  \
    {                                                                                              \
        CS_OPERANDS;                                                                               \
        const auto a = op.getA(1);                                                                 \
        const auto b = op.getB(2);                                                                 \
        op.set(0, expr);                                                                           \
        return ip + kLength;                                                                       \
    }
#define CS_OP1(Name, getA, set, expr)                                                              \
    CS_EXEC(Name)                                                                                  \
    {                                                                                              \
        CS_OPERANDS;                                                                               \
        const auto a = op.getA(1);                                                                 \
        op.set(0, expr);                                                                           \
        return ip + kLength;                                                                       \
    }
// A division whose divisor b may be zero.
#define CS_DIVIDE(Name, getA, getB, set, expr)                                                     \
    CS_EXEC(Name)                                                                                  \
    {                                                                                              \
        CS_OPERANDS;                                                                               \
        const auto a = op.getA(1);                                                                 \
        const auto b = op.getB(2);                                                                 \
        if (b == 0)                                                                                \
            CSRTDivideByZeroError();                                                               \
        op.set(0, expr);                                                                           \
        return ip + kLength;                                                                       \
    }
// Compare-and-branch on two operands.
#define CS_BRANCH(Name, get, test)                                                                 \
    CS_EXEC(Name)                                                                                  \
    {                                                                                              \
        CS_OPERANDS;                                                                               \
        const auto a = op.get(0);                                                                  \
        const auto b = op.get(1);                                                                  \
        return (test) ? op.Target(2) : ip + kLength;                                               \
    }

// The six comparisons of one representation into a Boolean, and their fused branches.
#define CS_COMPARISONS(Kind, get)                                                                  \
    CS_OP2(Kind##Eq, get, get, SetBool, a == b)                                                    \
    CS_OP2(Kind##Ne, get, get, SetBool, a != b)                                                    \
    CS_OP2(Kind##Lt, get, get, SetBool, a < b)                                                     \
    CS_OP2(Kind##Le, get, get, SetBool, a <= b)                                                    \
    CS_OP2(Kind##Gt, get, get, SetBool, a > b)                                                     \
    CS_OP2(Kind##Ge, get, get, SetBool, a >= b)                                                    \
    CS_BRANCH(Jump##Kind##Eq, get, a == b)                                                         \
    CS_BRANCH(Jump##Kind##Ne, get, a != b)                                                         \
    CS_BRANCH(Jump##Kind##Lt, get, a < b)                                                          \
    CS_BRANCH(Jump##Kind##Le, get, a <= b)                                                         \
    CS_BRANCH(Jump##Kind##Gt, get, a > b)                                                          \
    CS_BRANCH(Jump##Kind##Ge, get, a >= b)

// Comparisons of 32-bit slots (signed).
CS_COMPARISONS(, Int)

// Comparisons with the enumeration positions 0 to 3.
CS_OP1(Eq1, Int, SetBool, a == 1)
CS_OP1(Eq2, Int, SetBool, a == 2)
CS_OP1(Eq3, Int, SetBool, a == 3)
CS_OP1(Ne0, Int, SetBool, a != 0)
CS_OP1(Ne1, Int, SetBool, a != 1)
CS_OP1(Ne2, Int, SetBool, a != 2)
CS_OP1(Ne3, Int, SetBool, a != 3)

// Fused compare-and-branch on one slot, and the conditional jumps.
#define CS_BRANCH1(Name, test)                                                                     \
    CS_EXEC(Name)                                                                                  \
    {                                                                                              \
        CS_OPERANDS;                                                                               \
        const int32_t a = op.Int(0);                                                               \
        return (test) ? op.Target(1) : ip + kLength;                                               \
    }
CS_BRANCH1(JumpEq1, a == 1)
CS_BRANCH1(JumpEq2, a == 2)
CS_BRANCH1(JumpEq3, a == 3)
CS_BRANCH1(JumpNe1, a != 1)
CS_BRANCH1(JumpNe2, a != 2)
CS_BRANCH1(JumpNe3, a != 3)
CS_BRANCH1(JumpZ, a == 0)
CS_BRANCH1(JumpNZ, a != 0)
#undef CS_BRANCH1

// Integer add, subtract and multiply; builtin(a, b, &result) tells an overflow.
#define CS_ARITH2(Name, builtin, getB)                                                             \
    CS_EXEC(Name)                                                                                  \
    {                                                                                              \
        CS_OPERANDS;                                                                               \
        int32_t result;                                                                            \
        op.SetInt(0, CheckedInt(builtin(op.Int(1), getB, &result), result));                       \
        return ip + kLength;                                                                       \
    }
CS_ARITH2(Add, __builtin_add_overflow, op.Int(2))
CS_ARITH2(Sub, __builtin_sub_overflow, op.Int(2))
CS_ARITH2(Mul, __builtin_mul_overflow, op.Int(2))
CS_ARITH2(Inc, __builtin_add_overflow, 1)
CS_ARITH2(Dec, __builtin_sub_overflow, 1)
#undef CS_ARITH2

// Integer division, remainders and powers.
CS_DIVIDE(Div, Int, Int, SetInt, IntQuotient(a, b))
CS_DIVIDE(Mod, Int, Int, SetInt, IntMod(a, b))
CS_DIVIDE(Rem, Int, Int, SetInt, IntRem(a, b))
CS_EXEC(Pow)
{
    CS_OPERANDS;
    const int32_t exponent = op.Int(2);
    if (exponent < 0)
        CSRTNegativeExponentError();
    op.SetInt(0, IntPower(op.Int(1), exponent));
    return ip + kLength;
}
CS_EXEC(Pow2)
{
    CS_OPERANDS;
    const int32_t exponent = op.Int(1);
    if (exponent < 0)
        CSRTNegativeExponentError();
    op.SetInt(0, ShiftLeft(1, static_cast<unsigned>(exponent)));
    return ip + kLength;
}

// Scaling by powers of two; k is the plain word after the two operands.
CS_OP1(Mul2, Int, SetInt, ShiftLeft(a, 1))
CS_OP1(Div2, Int, SetInt, a / 2)
CS_OP1(Mod2, Int, SetInt, a & 1)
CS_OP1(Rem2, Int, SetInt, a % 2)
CS_EXEC(MulPow2)
{
    CS_OPERANDS;
    op.SetInt(0, ShiftLeft(op.Int(1), static_cast<uint16_t>(ip[1 + 2 * W])));
    return ip + kLength;
}
CS_EXEC(DivPow2)
{
    CS_OPERANDS;
    op.SetInt(0, ShiftRightTruncated(op.Int(1), static_cast<uint16_t>(ip[1 + 2 * W])));
    return ip + kLength;
}
CS_OP1(Abs, Int, SetInt, a < 0 ? IntNegate(a) : a)
CS_OP1(Neg, Int, SetInt, IntNegate(a))

// Reals (IEEE doubles; a result that overflows to an infinity is an error).
CS_OP2(RealPow, Real, Int, SetReal, CheckedReal(std::pow(a, static_cast<double>(b))))
CS_COMPARISONS(Real, Real)
CS_OP2(RealAdd, Real, Real, SetReal, CheckedReal(a + b))
CS_OP2(RealSub, Real, Real, SetReal, CheckedReal(a - b))
CS_OP2(RealMul, Real, Real, SetReal, CheckedReal(a * b))
CS_OP2(IntMulReal, Int, Real, SetReal, CheckedReal(static_cast<double>(a) * b))
CS_OP2(RealMulInt, Real, Int, SetReal, CheckedReal(a * static_cast<double>(b)))
CS_DIVIDE(RealDiv, Real, Real, SetReal, CheckedReal(a / b))
CS_DIVIDE(RealDivInt, Real, Int, SetReal, CheckedReal(a / static_cast<double>(b)))
CS_OP1(RealAbs, Real, SetReal, a < 0.0 ? -a : a)
CS_OP1(RealNeg, Real, SetReal, -a)

// Physical values: 64-bit counts.
inline int64_t BigProduct(int64_t a, int64_t b)
{
    int64_t result;
    return CheckedBig(__builtin_mul_overflow(a, b, &result), result);
}
inline int32_t PhysRatio(int64_t a, int64_t b)
{
    const int64_t quotient = BigQuotient(a, b);
    return CheckedInt(quotient != static_cast<int32_t>(quotient), static_cast<int32_t>(quotient));
}
CS_DIVIDE(PhysDiv, Big, Big, SetInt, PhysRatio(a, b))
CS_DIVIDE(PhysDivReal, Big, Real, SetBig, RoundedBig(static_cast<double>(a) / b))
CS_DIVIDE(PhysDivInt, Big, Int, SetBig, BigQuotient(a, b))
CS_OP2(PhysMul, Big, Big, SetBig, BigProduct(a, b))
CS_OP2(IntMulPhys, Int, Big, SetBig, BigProduct(a, b))
CS_OP2(PhysMulInt, Big, Int, SetBig, BigProduct(a, b))
CS_OP2(RealMulPhys, Real, Big, SetBig, RoundedBig(a *static_cast<double>(b)))
CS_OP2(PhysMulReal, Big, Real, SetBig, RoundedBig(static_cast<double>(a) * b))
CS_OP1(RoundToResolution, Big, SetBig, CSRoundToResolution(a))
CS_COMPARISONS(Phys, Big) // signed 64-bit
inline int64_t BigSum(int64_t a, int64_t b, bool subtract)
{
    int64_t result;
    const bool overflow = subtract ? __builtin_sub_overflow(a, b, &result)
                                   : __builtin_add_overflow(a, b, &result);
    return CheckedBig(overflow, result);
}
CS_OP2(PhysAdd, Big, Big, SetBig, BigSum(a, b, false))
CS_OP2(PhysSub, Big, Big, SetBig, BigSum(a, b, true))
CS_OP1(PhysAbs, Big, SetBig, a < 0 ? BigNegate(a) : a)
CS_OP1(PhysNeg, Big, SetBig, BigNegate(a))

#undef CS_COMPARISONS
#undef CS_OP2
#undef CS_OP1
#undef CS_DIVIDE
#undef CS_BRANCH

// Loop entry: skip the loop for a null range, else start at the left bound.
CS_EXEC(ForRange)
{
    CS_OPERANDS;
    const DWORD *range = op.S(1);
    if (CSRTRangeIsNull(range))
        return op.Target(2);
    op.SetInt(0, CSFrameSlot::GetInt(range));
    return ip + kLength;
}

// Loop step: the loop is done at the right bound (tested before stepping, so no step
// ever passes INTEGER'HIGH or 'LOW); else step by the direction and jump back.
CS_EXEC(ForNext)
{
    CS_OPERANDS;
    const DWORD *range = op.S(1);
    const int32_t var = op.Int(0);
    if (var == CSFrameSlot::GetInt(range + 2))
        return ip + kLength;
    op.SetInt(0, Wrap(static_cast<uint32_t>(var) +
                      static_cast<uint32_t>(CSFrameSlot::GetInt(range + 1))));
    return op.Target(2);
}

// The loop step with its exit jump.
CS_EXEC(ForNext2)
{
    CS_OPERANDS;
    const DWORD *range = op.S(1);
    const int32_t var = op.Int(0);
    if (var == CSFrameSlot::GetInt(range + 2))
        return op.Target(2, 1);
    op.SetInt(0, Wrap(static_cast<uint32_t>(var) +
                      static_cast<uint32_t>(CSFrameSlot::GetInt(range + 1))));
    return op.Target(2);
}

// A range choice or membership test: jump when the value lies in the range record.
CS_EXEC(CaseInRange)
{
    CS_OPERANDS;
    return CSRTRangeContains(op.S(1), op.Int(0)) ? op.Target(2) : ip + kLength;
}

// A composite case choice: jump when the composites are equal ("=" of their values). A
// choice in a temporary slot belongs to this instruction, which releases it.
CS_EXEC(CaseEqComposite)
{
    CS_OPERANDS;
    const CSRTComposite *a = CSFrameSlot::GetObject<CSRTComposite>(op.S(0));
    CSRTComposite *b = CSFrameSlot::GetObject<CSRTComposite>(op.S(1));
    if (!a || !b)
        CSRTMissingComposite();
    const bool equal = a->EqualTo(b) != 0;
    if (op.SlotWord(1) < 0) {
        CSFrameSlot::SetObject<CSRTComposite>(op.S(1), nullptr);
        b->Deref();
    }
    return equal ? op.Target(2) : ip + kLength;
}

// The case table: choice i, or OTHERS (the last entry) for a selector outside 0 .. n-1.
CS_EXEC(CaseJump)
{
    CS_OPERANDS;
    const int n = ip[1 + W];
    int32_t choice = op.Int(0);
    if (choice < 0 || choice > n)
        choice = n;
    // The jumps follow the selector and the count word.
    return ip + Read32(ip + 2 + W + 2 * choice);
}

// REAL to INTEGER, rounded to the nearest integer; a value outside INTEGER is a
// range-check error rather than a wrapped result.
CS_EXEC(RealToInt)
{
    CS_OPERANDS;
    constexpr int64_t kLow = std::numeric_limits<int32_t>::min();
    constexpr int64_t kHigh = std::numeric_limits<int32_t>::max();
    const double value = CSFrameSlot::GetReal(op.S(1));
    int64_t rounded;
    if (!CSRoundRealToInteger(value, kLow, kHigh, rounded))
        CSRTConversionRangeError(value, static_cast<double>(kLow), static_cast<double>(kHigh));
    op.SetInt(0, static_cast<int32_t>(rounded));
    return ip + kLength;
}

// REAL to a 64-bit (physical) value, rounded as RealToInt.
CS_EXEC(RealToBigInt)
{
    CS_OPERANDS;
    constexpr int64_t kLow = std::numeric_limits<int64_t>::min();
    constexpr int64_t kHigh = std::numeric_limits<int64_t>::max();
    const double value = CSFrameSlot::GetReal(op.S(1));
    int64_t rounded;
    if (!CSRoundRealToInteger(value, kLow, kHigh, rounded))
        CSRTConversionRangeError(value, static_cast<double>(kLow), static_cast<double>(kHigh));
    CSFrameSlot::SetBigInt(op.S(0), rounded);
    return ip + kLength;
}

CS_EXEC(IntToReal)
{
    CS_OPERANDS;
    CSFrameSlot::SetReal(op.S(0), static_cast<double>(op.Int(1)));
    return ip + kLength;
}

CS_EXEC(BigIntToReal)
{
    CS_OPERANDS;
    CSFrameSlot::SetReal(op.S(0), static_cast<double>(CSFrameSlot::GetBigInt(op.S(1))));
    return ip + kLength;
}

CS_EXEC(IntToBigInt)
{
    CS_OPERANDS;
    CSFrameSlot::SetBigInt(op.S(0), op.Int(1));
    return ip + kLength;
}

CS_EXEC(Jump)
{
    CS_OPERANDS;
    return op.Target(0);
}
CS_EXEC(Nop)
{
    return ip + kLength;
}

#undef CS_OPERANDS
#undef CS_EXEC

// ---------------------------------------------------------------------------------------
// Control instructions: calls, returns, result copies, waits and statement markers. Each
// works on the machine state; it returns the next instruction, or kLeave to end the run.

// clang-format off
#define CS_CONTROL(Name) \
    template <int W, int kLength> \
    inline const short *Name(const short *ip, Machine &m)
// clang-format on

// An end instruction: the address a control instruction returns to leave the run.
inline constexpr short kLeave[] = {CSOp_End};

// The record of the subprogram named by a call's unit word.
inline CSElabInfo *Callee(const Machine &m, short unit)
{
    return m.units[static_cast<uint16_t>(unit)]->GetParent();
}

// A call: pushes the caller's return record (next is where it goes on) and makes the
// callee current at its first statement. Unless stepping into calls, the callee runs
// without pausing: a pause request moves into the record and comes back at the return.
// It is taken with an exchange, so one the controller makes meanwhile is not lost.
[[gnu::always_inline]] inline void EnterCallee(Machine &m, CSElabInfo *callee, const short *next,
                                               DWORD *callerBlock = nullptr)
{
    if (!m.stack) {
        m.stack = new CSRTStack;
        CSCurrentStack = m.stack;
    }
    std::atomic<int> &request = CSRTKernel::UserBreakInitiated;
    int pending = request.load(std::memory_order_acquire);
    if (pending && !m.stepInto)
        pending = request.exchange(0, std::memory_order_acq_rel);
    m.stack->Push(next, m.frame, CSCurrentStatement, m.info, pending, callerBlock);
    m.info = callee;
    CSCurrentElabInfo = callee;
    m.frame = callee->GetVarData();
    CSCurrentStatement = nullptr;
}

// The callee's frame before the actual parameters are stored into it.
CS_CONTROL(NewProc)
{
    Callee(m, ip[1])->PushNewFrame(0);
    return ip + kLength;
}

// Forced inline, as the recursive form is: out of the loop, the call made the loop save and
// reload its registers around every subprogram call.
template <int W, int kLength>
[[gnu::always_inline]] inline const short *CallProc(const short *ip, Machine &m)
{
    CSElabInfo *callee = Callee(m, ip[1]);
    EnterCallee(m, callee, ip + kLength);
    return callee->GetCombinedCode();
}

// A subprogram calling itself: a frame of its own (EnterRecursion), then the arguments
// copied from the caller's frame into the parameter slots. The caller's block goes into the
// return record. The code generator emits this form only for a call of the subprogram it
// generates; a callee record other than the running one still gets its frame pushed the
// common way (a copy of its installed frame, stack area included, so that the arguments
// computed there are in it too). Forced inline into the dispatch loop: every level of a
// recursion runs it.
template <int W, int kLength>
[[gnu::always_inline]] inline const short *CallRecursive(const short *ip, Machine &m)
{
    CSElabInfo *callee = Callee(m, ip[1]);
    const int pairs = ip[2];
    const short *copies = ip + 3;
    if (callee == m.info) {
        const DWORD *caller = m.frame;
        DWORD *callerBlock = callee->EnterRecursion();
        EnterCallee(m, callee, copies + 2 * pairs, callerBlock);
        for (int i = 0; i < pairs; ++i)
            m.frame[copies[2 * i]] = caller[copies[2 * i + 1]];
        return callee->GetCombinedCode();
    }
    callee->PushNewFrame(1);
    EnterCallee(m, callee, copies + 2 * pairs);
    for (int i = 0; i < pairs; ++i)
        m.frame[copies[2 * i]] = m.frame[copies[2 * i + 1]];
    return callee->GetCombinedCode();
}

// A return while the result of the last one was never copied: the code or the stack is
// broken. Never returns.
[[noreturn]] inline void SubprogramStackCorrupted()
{
    CSRTReportStackCorrupted();
    CSINTERR("subprogram return error");
    std::abort(); // an exit function that returns must not let the run go on
}

// Back to the caller, whose result copy then reads the returned frame; with no call
// active the run ends. The caller's pause request comes back. Forced inline: every call
// returns through it.
template <int W, int kLength>
[[gnu::always_inline]] inline const short *Return(const short *ip, Machine &m)
{
    if (m.returnedInfo)
        SubprogramStackCorrupted();
    if (!m.stack)
        return kLeave;
    m.returnedInfo = m.info;
    m.returnedFrame = m.frame;
    const short *next;
    int pending;
    DWORD *callerBlock;
    m.stack->Pop(next, m.frame, CSCurrentStatement, m.info, pending, callerBlock);
    if (callerBlock) {
        m.info->LeaveRecursion(callerBlock, m.frame, m.returnedFrame);
        m.recursionReturned = true;
    }
    CSCurrentElabInfo = m.info;
    if (m.stack->IsEmpty()) {
        m.stack->QuickDelete();
        m.stack = nullptr;
        CSCurrentStack = nullptr;
    }
    if (pending)
        CSRTKernel::UserBreakInitiated.fetch_or(pending, std::memory_order_acq_rel);
    return next;
}

CS_CONTROL(BadReturn)
{
    CSRTMissingReturnError(m.info);
}

// The end of a result copy: the returned frame is released. A recursive call's was at
// its return (its record keeps the block, the caller's is current). Else, with no other
// activation saved, its block stays installed for the next call, or the activation it
// interrupted gets its own back.
[[gnu::always_inline]] inline void ReleaseReturnedFrame(Machine &m)
{
    CSElabInfo *returned = m.returnedInfo;
    if (m.recursionReturned) {
        m.recursionReturned = false;
    } else {
        returned->DeleteFrame(m.returnedFrame, returned == m.info ? m.frame : nullptr);
    }
    m.returnedFrame = nullptr;
    m.returnedInfo = nullptr;
}

// The frame a result is copied from; a copy without a return before it is broken code.
inline const DWORD *ReturnedFrame(const Machine &m)
{
    if (!m.returnedInfo)
        SubprogramStackCorrupted();
    return m.returnedFrame;
}

// A function's 32-bit result is in slot -1 of its frame, a 64-bit one in slots -2, -1.
CS_CONTROL(DoneFunc1)
{
    const Operands<W> op{ip, m.frame, m.units};
    op.SetInt(0, CSFrameSlot::GetInt(ReturnedFrame(m) - 1));
    ReleaseReturnedFrame(m);
    return ip + kLength;
}

CS_CONTROL(DoneFunc2)
{
    const Operands<W> op{ip, m.frame, m.units};
    op.SetBig(0, CSFrameSlot::GetBigInt(ReturnedFrame(m) - 2));
    ReleaseReturnedFrame(m);
    return ip + kLength;
}

// The copy-back pairs (destination, slot of the returned frame) after a procedure call.
CS_CONTROL(DoneProc)
{
    const DWORD *returned = ReturnedFrame(m);
    const int pairs = ip[1];
    const short *at = ip + 2;
    for (int i = 0; i < pairs; ++i) {
        const Operands<W> op{at - 1, m.frame, m.units};
        *op.S(0) = returned[at[W]];
        at += W + 1;
    }
    ReleaseReturnedFrame(m);
    return at;
}

// WAIT: the process goes on after this word at its next run. Inside a subprogram the
// waiting activation is pushed too, and the run hands the stack back.
CS_CONTROL(Wait)
{
    const short *resume = ip + kLength;
    if (m.stack)
        m.stack->Push(resume, m.frame, CSCurrentStatement, m.info, 0);
    if (auto *process = dynamic_cast<CSRTDynProcess *>(m.process))
        process->Suspend(resume, CSCurrentStatement);
    return kLeave;
}

// The debug line record of the marker at marker (null when it was not registered).
inline CSRTDbgLineInfo *LineRecordOf(const short *marker)
{
    return static_cast<CSRTDbgLineInfo *>(CSPtrTable::Get(static_cast<DWORD>(Read32(marker + 3))));
}

// A statement begins: it is the one run-time messages name, and where a requested pause
// (a break, a step, a breakpoint) takes effect. With nothing requested this is one store
// and one test, forced inline: every statement runs one.
template <int W, int kLength>
[[gnu::always_inline]] inline const short *Marker(const short *ip, Machine &m)
{
    CSCurrentStatement = ip;
    if (CSRTKernel::UserBreakInitiated.load(std::memory_order_acquire) != 0)
        CSRTPauseAtMarker(m.breakMessage, m.stepInto);
    return ip + kLength;
}

// A marker with a breakpoint: the front end decides whether it stops now.
CS_CONTROL(BreakMarker)
{
    if (CSGuiFeedBack *gui = CSRTKernel::GuiInteract) {
        if (gui->CheckBreakPoint(LineRecordOf(ip), &m.breakMessage))
            CSRTKernel::UserBreakInitiated.store(1, std::memory_order_release);
    }
    return Marker<W, kLength>(ip, m);
}

// The coverage count of the registered marker in front.
CS_CONTROL(CountLine)
{
    if (CSRTDbgLineInfo *line = LineRecordOf(ip - 5))
        line->IncExecCount();
    return ip + kLength;
}

#undef CS_CONTROL

} // namespace csmachine

#include "VhdlVM/CSMachineAttr.h"
#include "VhdlVM/CSMachineComposite.h"
#include "VhdlVM/CSMachineElementSignals.h"
#include "VhdlVM/CSMachineSimOps.h"
#include "VhdlVM/CSMachineStdLogic.h"
#include "VhdlVM/CSMachineVitalOps.h"

namespace csmachine {

// How the loop reaches an instruction's case: a switch on the opcode, or a jump through
// a table of case addresses replicated at the end of every case.
enum class Dispatch { Switch, Table };

// Runs instructions from m.ip in the frame m.frame until an end instruction; returns its
// address with the machine state at that point. Plain instructions work on the locals
// ip and frame; control instructions on the whole state, which is synchronised around
// them.
template <Dispatch kDispatch> const short *Run(Machine &m)
{
    // Case addresses by opcode; label addresses exist only inside this function, so the
    // table is filled on the first run of the table form.
    static void *targets[kCSOpcodeCount];
    if constexpr (kDispatch == Dispatch::Table) {
        static std::atomic<bool> filled{false};
        static std::mutex fillLock;
        if (!filled.load(std::memory_order_acquire)) {
            std::lock_guard<std::mutex> guard(fillLock);
            if (!filled.load(std::memory_order_relaxed)) {
                for (void *&target : targets)
                    target = &&illegal;
#define CSOP_PAIR(code, Name, Exec, operands)                                                      \
    targets[code] = &&op_##Name;                                                                   \
    targets[code + 1] = &&op_##Name##_long;
#define CSOP_SINGLE(code, Name, Exec, operands) targets[code] = &&op_##Name;
#define CSOP_CONTROL_PAIR CSOP_PAIR
#define CSOP_CONTROL CSOP_SINGLE
#define CSOP_END(code, Name) targets[code] = &&end;
#define CSOP_LATER_PAIR(code, Name, operands)
#define CSOP_LATER(code, Name, operands)
#define CSOP_MARKED(code, Next) targets[code] = &&marked_##Next;
#include "VhdlVM/CSOpcodes.def"
                filled.store(true, std::memory_order_release);
            }
        }
    }

    const short *ip = m.ip;
    DWORD *frame = m.frame;
    const Units units = m.units;

// Words are signed; as an unsigned number every word past the last fused marker is illegal.
#define CS_NEXT                                                                                    \
    do {                                                                                           \
        if constexpr (kDispatch == Dispatch::Table) {                                              \
            const auto next = static_cast<uint16_t>(*ip);                                          \
            if (next >= kCSOpcodeCount)                                                            \
                goto illegal;                                                                      \
            goto *targets[next];                                                                   \
        } else {                                                                                   \
            goto dispatch;                                                                         \
        }                                                                                          \
    } while (0)

dispatch: // the table form jumps from case to case and never comes back here
    __attribute__((unused));
    if constexpr (kDispatch == Dispatch::Table) {
        CS_NEXT;
    } else {
        switch (static_cast<uint16_t>(*ip)) {
#define CSOP_PAIR(code, Name, Exec, operands)                                                      \
    case code:                                                                                     \
        goto op_##Name;                                                                            \
    case code + 1:                                                                                 \
        goto op_##Name##_long;
#define CSOP_SINGLE(code, Name, Exec, operands)                                                    \
    case code:                                                                                     \
        goto op_##Name;
#define CSOP_CONTROL_PAIR CSOP_PAIR
#define CSOP_CONTROL CSOP_SINGLE
#define CSOP_END(code, Name)                                                                       \
    case code:                                                                                     \
        goto end;
#define CSOP_LATER_PAIR(code, Name, operands)
#define CSOP_LATER(code, Name, operands)
#define CSOP_MARKED(code, Next)                                                                    \
    case code:                                                                                     \
        goto marked_##Next;
#include "VhdlVM/CSOpcodes.def"
        default:
            goto illegal;
        }
    }

    // The cases; the length each advances by is the opcode table's (0 for a length that
    // depends on a count in the code, which the routine reads itself).
#define CS_LEN(operands, W) (CSOperandWords(operands, W) + 1)
#define CSOP_PAIR(code, Name, Exec, operands)                                                      \
    op_##Name : ip = Exec<1, CS_LEN(operands, 1)>(ip, frame, units);                               \
    CS_NEXT;                                                                                       \
    op_##Name##_long : ip = Exec<2, CS_LEN(operands, 2)>(ip, frame, units);                        \
    CS_NEXT;
#define CSOP_SINGLE(code, Name, Exec, operands)                                                    \
    op_##Name : ip = Exec<1, CS_LEN(operands, 1)>(ip, frame, units);                               \
    CS_NEXT;
#define CS_CONTROL_CASE(label, Exec, W, operands)                                                  \
    label:                                                                                         \
    m.frame = frame;                                                                               \
    ip = Exec<W, CS_LEN(operands, W)>(ip, m);                                                      \
    frame = m.frame;                                                                               \
    CS_NEXT;
#define CSOP_CONTROL_PAIR(code, Name, Exec, operands)                                              \
    CS_CONTROL_CASE(op_##Name, Exec, 1, operands)                                                  \
    CS_CONTROL_CASE(op_##Name##_long, Exec, 2, operands)
#define CSOP_CONTROL(code, Name, Exec, operands) CS_CONTROL_CASE(op_##Name, Exec, 1, operands)
#define CSOP_END(code, Name)
#define CSOP_LATER_PAIR(code, Name, operands)
#define CSOP_LATER(code, Name, operands)
// A fused marker: the marker's work, then straight into the case of the instruction after it.
// The marker neither reads nor moves the frame, so the machine's copy is not brought up to
// date for it (a pause reads the current record's frame, not the machine's).
#define CSOP_MARKED(code, Next)                                                                    \
    marked_##Next : ip = Marker<1, CS_LEN("PP", 1)>(ip, m);                                        \
    goto op_##Next;
#include "VhdlVM/CSOpcodes.def"
#undef CS_CONTROL_CASE
#undef CS_LEN
#undef CS_NEXT

end:
    m.ip = ip;
    m.frame = frame;
    return ip;
illegal:
    CSIllegalInstruction(*ip);
}

} // namespace csmachine
