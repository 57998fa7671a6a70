// The interpreter's cases of the accelerated packages: the std_ulogic operators and
// conversions looked up in the std_logic_1164 tables, the package's dispatcher, the
// routine calls of the numeric packages, and the test of a WAIT resumed by its timeout.
// Part of CSMachine.h, which includes it after the process instructions.
#pragma once

#include "VhdlVM/CSAccelRoutines.h"
#include "VhdlVM/CSStdLogic.h"

namespace csmachine {

// clang-format off
#define CS_EXEC(Name) \
    template <int W, int kLength> \
    inline const short *Name(const short *ip, DWORD *frame, Units units)
#define CS_OPERANDS const Operands<W> op{ip, frame, units}
// clang-format on

// The nine-value code of an operand; another word would index past the tables.
template <int W> [[gnu::always_inline]] inline uint32_t CodeOf(const Operands<W> &op, int i)
{
    const auto code = static_cast<uint32_t>(op.Int(i));
    if (code >= kCSStdULogicValues) [[unlikely]]
        CSRTInconsistentCode("std_ulogic value out of range");
    return code;
}

#define CS_SL_TABLE(Name, table)                                                                   \
    CS_EXEC(Name)                                                                                  \
    {                                                                                              \
        CS_OPERANDS;                                                                               \
        op.SetInt(0, table[CodeOf(op, 1)][CodeOf(op, 2)]);                                         \
        return ip + kLength;                                                                       \
    }
CS_SL_TABLE(SLAnd, CSStdLogicAndTable)
CS_SL_TABLE(SLAndNot, CSStdLogicAndNotTable)
CS_SL_TABLE(SLNand, CSStdLogicNandTable)
CS_SL_TABLE(SLNandNot, CSStdLogicNandNotTable)
CS_SL_TABLE(SLOr, CSStdLogicOrTable)
CS_SL_TABLE(SLOrNot, CSStdLogicOrNotTable)
CS_SL_TABLE(SLNor, CSStdLogicNorTable)
CS_SL_TABLE(SLNorNot, CSStdLogicNorNotTable)
CS_SL_TABLE(SLXor, CSStdLogicXorTable)
CS_SL_TABLE(SLXnor, CSStdLogicXnorTable)
#undef CS_SL_TABLE

#define CS_SL_MAP(Name, map)                                                                       \
    CS_EXEC(Name)                                                                                  \
    {                                                                                              \
        CS_OPERANDS;                                                                               \
        op.SetInt(0, map[CodeOf(op, 1)]);                                                          \
        return ip + kLength;                                                                       \
    }
CS_SL_MAP(SLNot, CSStdLogicNotMap)
CS_SL_MAP(SLToX01, CSStdLogicToX01Map)
CS_SL_MAP(SLToX01Z, CSStdLogicToX01ZMap)
#undef CS_SL_MAP

// The dispatcher reads its function number and returns its own length.
CS_EXEC(StdLogicCall)
{
    if constexpr (W == 1)
        return ip + CSStdLogicExec(ip, frame);
    else
        return ip + CSStdLogicExecOuter(ip);
}

// The routine number comes first, then the result and the two arguments.
#define CS_ACCEL_CALL(Name, table)                                                                 \
    CS_EXEC(Name)                                                                                  \
    {                                                                                              \
        const Operands<W> op{ip + 1, frame, units};                                                \
        CSAccelCall(table, static_cast<int>(std::size(table)), ip[1], op.S(0), op.S(1), op.S(2));  \
        return ip + kLength;                                                                       \
    }
CS_ACCEL_CALL(StdLogicArithCall, CSStdLogicArithAccelTable)
CS_ACCEL_CALL(NumericBitCall, CSNumericBitAccelTable)
CS_ACCEL_CALL(NumericStdCall, CSNumericStdAccelTable)
#undef CS_ACCEL_CALL

#undef CS_OPERANDS
#undef CS_EXEC

// A WAIT with an UNTIL condition and a FOR clause: whether the process goes on because
// its timeout came (then the condition is not evaluated, LRM 93 8.1).
template <int W, int kLength> inline const short *WaitTimedOut(const short *ip, Machine &m)
{
    const Operands<W> op{ip, m.frame, m.units};
    op.SetBool(0, WaitingProcess(m)->GetTimeout() == CSRTKernel::CurrentTime);
    return ip + kLength;
}

} // namespace csmachine
