// The nine-value code of std_ulogic, shared by the interpreter, the signals and the
// accelerated packages, and the operands of the std_logic_1164 functions (the
// sub-operation word of opcodes 928 and 929, the CSRTStdLogicCodes of the acceleration id
// table).
#pragma once

#include "VhdlVM/CSAccelIds.h"

// The position of each value in the std_ulogic enumeration (IEEE Std 1164): a scalar holds
// it in a 32-bit slot, a vector one per byte.
enum CSStdULogic : int {
    CSStdU_U = 0,
    CSStdU_X = 1,
    CSStdU_0 = 2,
    CSStdU_1 = 3,
    CSStdU_Z = 4,
    CSStdU_W = 5,
    CSStdU_L = 6,
    CSStdU_H = 7,
    CSStdU_DontCare = 8,
};
constexpr int kCSStdULogicValues = 9;

// Whether the 928/929 instruction of the function carries two operands after its
// destination (5 words, 8 in the long form); every other number carries one.
constexpr bool CSStdLogicTakesTwoOperands(int sub)
{
    return (sub >= CSSL_AndVector && sub <= CSSL_XnorVector) || sub == CSSL_ToBit ||
           sub == CSSL_ToBitVector;
}
