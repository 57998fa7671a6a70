// The built-in std_logic_1164: the logic tables and maps of IEEE Std 1164 over the
// nine-value code, the tables derived from them, and the dispatcher of the package's
// vector functions and conversions (opcodes 928 and 929).
#pragma once

#include <cstdint>

#include "Platform/BaseTypes.h"
#include "VhdlVM/CSStdLogicCodes.h"

// A two-operand table: entry [l][r] at byte l * 16 + r; columns 9 to 15 hold 0 and are
// never read (the row stride is a shift).
using CSStdLogicTable = int8_t[kCSStdULogicValues][16];
// A one-operand map, indexed by code.
using CSStdLogicMap = int8_t[kCSStdULogicValues];

// The tables of IEEE Std 1164 with these names.
extern const CSStdLogicTable CSStdLogicAndTable;
extern const CSStdLogicTable CSStdLogicOrTable;
extern const CSStdLogicTable CSStdLogicXorTable;
extern const CSStdLogicMap CSStdLogicNotMap;
extern const CSStdLogicMap CSStdLogicToX01Map;
extern const CSStdLogicMap CSStdLogicToX01ZMap;
extern const CSStdLogicMap CSStdLogicToUX01Map;
// 1 for 'U', 'X', 'Z', 'W' and '-'.
extern const CSStdLogicMap CSStdLogicIsXMap;

// Derived when the library is loaded (CSStdLogicInitTables): the negated operators, and
// the operators with a negated right operand (a and not b costs one lookup). xor and xnor
// with a negated operand are xnor and xor.
extern CSStdLogicTable CSStdLogicNandTable;   // not [and [l][r]]
extern CSStdLogicTable CSStdLogicNorTable;    // not [or [l][r]]
extern CSStdLogicTable CSStdLogicXnorTable;   // not [xor [l][r]]
extern CSStdLogicTable CSStdLogicAndNotTable; // and [l][not [r]]
extern CSStdLogicTable CSStdLogicNandNotTable;
extern CSStdLogicTable CSStdLogicOrNotTable;
extern CSStdLogicTable CSStdLogicNorNotTable;

// Fills the derived tables; a static object of the library calls it once at load.
void CSStdLogicInitTables();

// Runs opcode 928 at ip with its operands in frame; returns its length in words (5 with
// two operands, 4 with one).
int CSStdLogicExec(const short *ip, DWORD *frame);
// The same for opcode 929, whose operands are (unit, slot) pairs; returns 8 or 6.
int CSStdLogicExecOuter(const short *ip);

// Function number sub on the operand slots (b is read only by the two-operand
// functions). The result goes to dst: a code, a BIT or BOOLEAN, or a new reference to a
// vector (a CSRTByteArray); the operands stay owned by their slots. A signal operand (31,
// 32) has its run-time signal in the slot before a. An unknown number is the internal
// error "illegal instr".
void CSStdLogicCall(int sub, DWORD *dst, const DWORD *a, const DWORD *b);

// The FAILURE report of a vector operator of IEEE Std 1164 ("and", "nand", ...) given
// operands of different lengths; the numeric packages' operators on UNSIGNED and SIGNED
// report it too.
void CSStdLogicReportLengths(const char *name);
