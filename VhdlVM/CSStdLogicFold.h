// The folding rules of std_ulogic operator expressions, as functions of the operator
// numbers and the nine values: what a constant operand, a negated operand or a double
// negation may be replaced by without changing the expression's value.
#pragma once

#include "VhdlVM/CSStdLogicCodes.h"

// The operator that gives op (not a, not b) as dual (a, b): "and" and "nor", "nand" and
// "or" exchange (De Morgan); "xor" and "xnor" keep theirs. Operators 0-5; another number
// is the internal error "bad op".
int CSStdLogicDual(int number);
// The operator that gives not (a op b): "and" and "nand", "or" and "nor", "xor" and
// "xnor" exchange. Operators 0-5; another number is the internal error "bad op".
int CSStdLogicComplement(int number);

// What s op literal (or literal op s) folds to.
enum class CSStdLogicFoldKind {
    None,          // kept: the literal is neither a zero ('0', 'L') nor a one ('1', 'H')
    Literal,       // the new literal of the fold's code
    Operand,       // s itself
    OperandToUX01, // To_UX01 (s): the table maps 'Z' to 'X' and 'H' to '1', s would not
    NotOperand,    // "not" s
};
struct CSStdLogicFold {
    CSStdLogicFoldKind kind = CSStdLogicFoldKind::None;
    int literal = -1; // the code of a Literal result
};
// The fold of operator number (0-5) with a literal operand of that code. sIsOperatorCall:
// s is itself a call of a std_logic_1164 operator, whose values are only 'U', 'X', '0'
// and '1', so To_UX01 of it is s itself and s is kept.
CSStdLogicFold CSStdLogicConstantFold(int number, int literal, bool sIsOperatorCall);
