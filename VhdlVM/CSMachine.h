// The interpreter's instruction cases and its dispatch loop, for CSRunCode (and the
// dispatch benchmark, which runs both forms of the loop). Each instruction is a routine
// of the form Exec<storage words, length>(ip, frame, units) that performs it and returns
// the address of the next instruction; CSOpcodes.def binds opcodes to routines.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>

#include "Common/CSNumUtil.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSMachineFuncs.h"
#include "VhdlVM/CSOpcodes.h"
#include "VhdlVM/CSRTComposite.h"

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

// The operands of the instruction at ip whose storage operands come first, each of W
// words (1: a slot of the current frame; 2: a unit number and a slot of that unit).
template <int W> struct Operands {
    const short *ip;
    DWORD *frame;
    Units units;

    // Storage operand i.
    DWORD *S(int i) const
    {
        const short *at = ip + 1 + W * i;
        if constexpr (W == 1)
            return frame + at[0];
        else
            return units[static_cast<uint16_t>(at[0])]->GetVarData() + at[1];
    }
    int32_t Int(int i) const { return CSFrameSlot::GetInt(S(i)); }
    void SetInt(int i, int32_t value) const { CSFrameSlot::SetInt(S(i), value); }
    void SetBool(int i, bool value) const { SetInt(i, value ? 1 : 0); }
    // The slot word of storage operand i (its slot number, without the unit).
    int SlotWord(int i) const { return ip[1 + W * i + (W - 1)]; }
    // The target of jump k (from 0) that follows `storage` storage operands.
    const short *Target(int storage, int k = 0) const
    {
        return ip + Read32(ip + 1 + W * storage + 2 * k);
    }
};

// Wrapping 32-bit arithmetic: INTEGER never detects overflow, and the wrap is done in
// unsigned arithmetic so that it is defined.
inline int32_t Wrap(uint32_t value)
{
    return static_cast<int32_t>(value);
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

// Comparisons of 32-bit slots (signed) into a Boolean.
#define CS_COMPARE(Name, test)                                                                     \
    CS_EXEC(Name)                                                                                  \
    {                                                                                              \
        CS_OPERANDS;                                                                               \
        const int32_t a = op.Int(1);                                                               \
        const int32_t b = op.Int(2);                                                               \
        op.SetBool(0, test);                                                                       \
        return ip + kLength;                                                                       \
    }
CS_COMPARE(Eq, a == b)
CS_COMPARE(Ne, a != b)
CS_COMPARE(Lt, a < b)
CS_COMPARE(Le, a <= b)
CS_COMPARE(Gt, a > b)
CS_COMPARE(Ge, a >= b)
#undef CS_COMPARE

// Comparisons with the enumeration positions 0 to 3.
#define CS_COMPARE_CONST(Name, test)                                                               \
    CS_EXEC(Name)                                                                                  \
    {                                                                                              \
        CS_OPERANDS;                                                                               \
        const int32_t a = op.Int(1);                                                               \
        op.SetBool(0, test);                                                                       \
        return ip + kLength;                                                                       \
    }
CS_COMPARE_CONST(Eq1, a == 1)
CS_COMPARE_CONST(Eq2, a == 2)
CS_COMPARE_CONST(Eq3, a == 3)
CS_COMPARE_CONST(Ne0, a != 0)
CS_COMPARE_CONST(Ne1, a != 1)
CS_COMPARE_CONST(Ne2, a != 2)
CS_COMPARE_CONST(Ne3, a != 3)
#undef CS_COMPARE_CONST

// Fused compare-and-branch on two slots.
#define CS_BRANCH2(Name, test)                                                                     \
    CS_EXEC(Name)                                                                                  \
    {                                                                                              \
        CS_OPERANDS;                                                                               \
        const int32_t a = op.Int(0);                                                               \
        const int32_t b = op.Int(1);                                                               \
        return (test) ? op.Target(2) : ip + kLength;                                               \
    }
CS_BRANCH2(JumpEq, a == b)
CS_BRANCH2(JumpNe, a != b)
CS_BRANCH2(JumpLt, a < b)
CS_BRANCH2(JumpLe, a <= b)
CS_BRANCH2(JumpGt, a > b)
CS_BRANCH2(JumpGe, a >= b)
#undef CS_BRANCH2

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

// Integer add, subtract and multiply modulo 2**32.
#define CS_ARITH2(Name, expr)                                                                      \
    CS_EXEC(Name)                                                                                  \
    {                                                                                              \
        CS_OPERANDS;                                                                               \
        const auto a = static_cast<uint32_t>(op.Int(1));                                           \
        const auto b = static_cast<uint32_t>(op.Int(2));                                           \
        op.SetInt(0, Wrap(expr));                                                                  \
        return ip + kLength;                                                                       \
    }
CS_ARITH2(Add, a + b)
CS_ARITH2(Sub, a - b)
CS_ARITH2(Mul, a *b)
#undef CS_ARITH2

CS_EXEC(Inc)
{
    CS_OPERANDS;
    op.SetInt(0, Wrap(static_cast<uint32_t>(op.Int(1)) + 1u));
    return ip + kLength;
}
CS_EXEC(Dec)
{
    CS_OPERANDS;
    op.SetInt(0, Wrap(static_cast<uint32_t>(op.Int(1)) - 1u));
    return ip + kLength;
}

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

// How the loop reaches an instruction's case: a switch on the opcode, or a jump through
// a table of case addresses replicated at the end of every case.
enum class Dispatch { Switch, Table };

// Runs instructions from ip until an end instruction and returns its address.
template <Dispatch kDispatch> const short *Run(const short *ip, DWORD *frame, Units units)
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
#define CSOP_END(code, Name) targets[code] = &&end;
#define CSOP_LATER(code, Name, operands)
#include "VhdlVM/CSOpcodes.def"
#undef CSOP_PAIR
#undef CSOP_SINGLE
#undef CSOP_END
#undef CSOP_LATER
                filled.store(true, std::memory_order_release);
            }
        }
    }

// Words are signed; as an unsigned number every word above 975 is illegal.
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
#define CSOP_END(code, Name)                                                                       \
    case code:                                                                                     \
        goto end;
#define CSOP_LATER(code, Name, operands)
#include "VhdlVM/CSOpcodes.def"
#undef CSOP_PAIR
#undef CSOP_SINGLE
#undef CSOP_END
#undef CSOP_LATER
        default:
            goto illegal;
        }
    }

    // The cases; the length each advances by is the opcode table's.
#define CS_LEN(operands, W) (CSOperandWords(operands, W) + 1)
#define CSOP_PAIR(code, Name, Exec, operands)                                                      \
    op_##Name : ip = Exec<1, CS_LEN(operands, 1)>(ip, frame, units);                               \
    CS_NEXT;                                                                                       \
    op_##Name##_long : ip = Exec<2, CS_LEN(operands, 2)>(ip, frame, units);                        \
    CS_NEXT;
#define CSOP_SINGLE(code, Name, Exec, operands)                                                    \
    op_##Name : ip = Exec<1, CS_LEN(operands, 1)>(ip, frame, units);                               \
    CS_NEXT;
#define CSOP_END(code, Name)
#define CSOP_LATER(code, Name, operands)
#include "VhdlVM/CSOpcodes.def"
#undef CSOP_PAIR
#undef CSOP_SINGLE
#undef CSOP_END
#undef CSOP_LATER
#undef CS_LEN
#undef CS_NEXT

end:
    return ip;
illegal:
    CSIllegalInstruction(*ip);
}

} // namespace csmachine
