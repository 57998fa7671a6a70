// The built-in routines of numeric_std, numeric_bit and std_logic_arith as the
// interpreter reaches them (opcodes 930-935): the routine signature and the three tables
// indexed by the number of a subprogram's acceleration id.
#pragma once

#include "Platform/BaseTypes.h"
#include "VhdlVM/CSAccelIds.h"

// A routine gets the addresses of three 32-bit frame slots: the result, the first and the
// second argument (a one-argument routine reads only the first). Scalars are held as in
// any slot (INTEGER and NATURAL signed 32-bit, BIT and BOOLEAN 0 or 1, std_ulogic its
// nine-value code); a vector is a reference to a one-dimensional CSRTByteArray, element 0
// leftmost, of which a routine reads only the length and the bytes.
// Ownership: the arguments stay their slots'; a routine never releases them. A vector
// result is a new reference (a new vector, or an existing one with its count raised, such
// as an operand returned unchanged); new vectors are over length-1 downto 0 unless the
// routine's function says otherwise; temporaries are released before it returns.
using CSAccelFunction = void (*)(DWORD *result, DWORD *a, DWORD *b);

// The entries of each table: one per routine of the package's class in the acceleration
// id table, indexed by the routine number.
constexpr int kCSStdLogicArithRoutines = CSAccelRoutineCount(CSAccelStdLogicArith);
constexpr int kCSNumericBitRoutines = CSAccelRoutineCount(CSAccelNumericBit);
constexpr int kCSNumericStdRoutines = CSAccelRoutineCount(CSAccelNumericStd);

// Null entries are functions without a built-in routine yet; their calls run the VHDL
// bodies, and the code generator never emits a call of them.
extern CSAccelFunction CSStdLogicArithAccelTable[kCSStdLogicArithRoutines];
extern CSAccelFunction CSNumericBitAccelTable[kCSNumericBitRoutines];
extern CSAccelFunction CSNumericStdAccelTable[kCSNumericStdRoutines];

// Calls entry n of a table of count entries on the three slots. An index outside the
// table or an empty entry is broken code: the internal error "Bad acceleration call".
void CSAccelCall(CSAccelFunction const *table, int count, int n, DWORD *result, DWORD *a, DWORD *b);
