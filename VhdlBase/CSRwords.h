// Reserved words of VHDL with the analyser's token numbers, and the operator designators
// with their operator ids.
#pragma once

#include <cstddef>

// Operator ids of the binary operators; a function named "abs" or "not" carries 26 or 27.
enum CSBinaryOp : int {
    CSOpAnd = 0,
    CSOpOr,
    CSOpXor,
    CSOpNand,
    CSOpNor,
    CSOpXnor,
    CSOpEq,
    CSOpNe,
    CSOpLt,
    CSOpLe,
    CSOpGt,
    CSOpGe,
    CSOpSll,
    CSOpSrl,
    CSOpSla,
    CSOpSra,
    CSOpRol,
    CSOpRor,
    CSOpPlus,
    CSOpMinus,
    CSOpConcat,
    CSOpMult,
    CSOpDiv,
    CSOpMod,
    CSOpRem,
    CSOpPow,
    CSOpAbs, // only as the operator id of a function
    CSOpNot, // only as the operator id of a function
};

enum CSUnaryOp : int {
    CSUOpPlus = 0,
    CSUOpMinus,
    CSUOpAbs,
    CSUOpNot,
};

// Sets up the operator map and texts; with the parser's token-name table also the
// reserved-word map: the 98 entries from "ABS" on get the token numbers 258 to 355.
void InitRwords(const char *const *tokenNames);

// The token number of a lower-case word; -1 when it is not reserved or no table was given.
int IsVhdlKeyWord(const char *word);
// The same for the first length bytes of word (the scanner's matched text).
int IsVhdlKeyWord(const char *word, std::size_t length);
// The operator id of an operator text, compared without case; -1 when it is none.
int IsOperatorString(const char *text);
// The text of a valid operator id.
const char *GetBinaryOpString(CSBinaryOp op);
const char *GetUnaryOpString(CSUnaryOp op);
