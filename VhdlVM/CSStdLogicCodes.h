// The nine-value code of std_ulogic and the numbers of the built-in std_logic_1164
// functions (the sub-operation word of opcodes 928 and 929), shared by the interpreter,
// the opcode table's lengths and the code generator.
#pragma once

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

// The std_logic_1164 functions with a built-in implementation, by the number of their
// acceleration id. The numbers are fixed: the package source names them. The names are
// those of the acceleration id table, which is to become this list's one source.
enum CSRTStdLogicCodes : int {
    CSSL_And = 0, // std_ulogic operators 0-6 run inline (opcodes 902-926)
    CSSL_Nand = 1,
    CSSL_Or = 2,
    CSSL_Nor = 3,
    CSSL_Xor = 4,
    CSSL_Xnor = 5,
    CSSL_Not = 6,
    CSSL_AndVector = 7, // vector operators
    CSSL_NandVector = 8,
    CSSL_OrVector = 9,
    CSSL_NorVector = 10,
    CSSL_XorVector = 11,
    CSSL_XnorVector = 12,
    CSSL_NotVector = 13,
    CSSL_ToBit = 14,       // (s, xmap)
    CSSL_ToBitVector = 15, // (s, xmap)
    CSSL_ToStdULogic = 16,
    CSSL_ToStdLogicVectorFromBits = 17,  // of a BIT_VECTOR
    CSSL_ToStdLogicVectorFromLogic = 18, // of the other std_ulogic vector type
    CSSL_ToX01Vector = 19,
    CSSL_ToX01 = 20,
    CSSL_ToX01BitVector = 21,
    CSSL_ToX01Bit = 22,
    CSSL_ToX01ZVector = 23,
    CSSL_ToX01Z = 24,
    CSSL_ToX01ZBitVector = 25,
    CSSL_ToX01ZBit = 26,
    CSSL_ToUX01Vector = 27,
    CSSL_ToUX01 = 28,
    CSSL_ToUX01BitVector = 29,
    CSSL_ToUX01Bit = 30,
    CSSL_RisingEdge = 31, // a signal operand
    CSSL_FallingEdge = 32,
    CSSL_IsXVector = 33,
    CSSL_IsX = 34,
    CSSL_Resolved = 100,
};

// Whether the 928/929 instruction of the function carries two operands after its
// destination (5 words, 8 in the long form); every other number carries one.
constexpr bool CSStdLogicTakesTwoOperands(int sub)
{
    return (sub >= CSSL_AndVector && sub <= CSSL_XnorVector) || sub == CSSL_ToBit ||
           sub == CSSL_ToBitVector;
}
