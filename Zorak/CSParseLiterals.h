// The values of literals and of operators folded at analysis time: integer and real operands
// of the numeric operators (32-bit INTEGER arithmetic that wraps around without undefined
// behaviour), the bits of bit-string literals, the values of physical literals and the
// designators of operator symbols. The literal actions of the parse context build their nodes
// from these.
#pragma once

#include <cstdint>
#include <string>

#include "VhdlBase/CSRwords.h"

class CSExpr;
class CSLiteral;
class CSPhysicalLit;
class CSUnitName;

// A numeric literal's value: an INTEGER or a REAL.
struct CSNumericValue {
    bool isReal = false;
    int integer = 0;
    double real = 0;

    static CSNumericValue Integer(int value) { return {false, value, 0}; }
    static CSNumericValue Real(double value) { return {true, 0, value}; }
};

// What an operator applied to numeric literal values folds to.
struct CSFoldedValue {
    enum Kind { kNotFolded, kBoolean, kInteger, kReal };
    Kind kind = kNotFolded;
    int integer = 0; // kInteger; kBoolean: 1 for TRUE, 0 for FALSE
    double real = 0; // kReal
};

// left op right, or kNotFolded for the combinations that stay calls (LRM 93 7.2: only the
// predefined numeric operators of INTEGER and REAL operands, and the mixed * and **). Reports
// go to the right operand's position (where, null: none): a zero divisor of /, mod or rem is
// CSMATH0000 and gives 2147483647 for /, 0 for mod and rem (a real quotient is still
// computed); a negative integer exponent is CSMATH0001 and gives 1; an INTEGER result outside
// the 32-bit range is CSMATH0010 (LRM 93 3.1.2: an overflow is an error) and wraps around.
CSFoldedValue FoldNumericValues(const CSNumericValue &left, CSBinaryOp op,
                                const CSNumericValue &right, const CSExpr *where);
// op operand for +, - and ABS; kNotFolded for NOT. Negation and ABS wrap around, so that the
// negation of the literal 2147483648 (read as -2147483648) gives INTEGER'LOW.
CSFoldedValue FoldNumericValue(CSUnaryOp op, const CSNumericValue &operand);

// The bits of a bit-string literal as the scanner hands it over: the base letter (b, o or x)
// and the digits, lower-cased, without underscores. A digit that is not one of the base gives
// zero bits of the base's width; badDigit is set to the first such digit (0 when none); any
// other base gives no bits and no bad digit.
std::string ExpandBitString(const char *text, char &badDigit);

// The value in primary units of a physical literal: the unit's value times an integer
// abstract literal, or times a real one rounded half away from zero. A value outside the
// 64-bit range is CSMATH0011 at the scanner's line and stays at the range's end.
int64_t PhysicalLiteralValue(int64_t unitValue, const CSNumericValue &literal);

// The function designator of an operator symbol: the text lower-cased in double quotes; a text
// that names no operator reports CSVHDL0047 at the scanner's line and gives the text between
// two question marks, which the redeclaration checks skip.
std::string OperatorDesignator(const char *text);

// Folding of an operator applied to two literal nodes, each exactly a CSIntegerLit or a
// CSRealLit (physical and other literals are never folded): a new literal of INTEGER, REAL or
// BOOLEAN as FoldNumericValues gives it, or null. The result is universal when both operands
// are, except integer * real (never) and ** (as its left operand). The operands stay the
// caller's.
CSLiteral *FoldBinaryLiterals(const CSExpr *left, CSBinaryOp op, const CSExpr *right);
// +, - and ABS of an integer or real literal: the operand itself for +, else a new literal of
// INTEGER or REAL with the operand's universal mark; null for anything else.
CSExpr *FoldUnaryLiteral(CSUnaryOp op, CSExpr *operand);

// A physical literal of the unit's type: the unit alone (literal null), or an abstract
// literal times the unit. A real literal where only an integer may stand (realAllowed 0, the
// value of a secondary unit declaration) is CSVHDL0011 and gives the unit's value. The literal
// is deleted.
CSPhysicalLit *MakePhysicalLiteral(CSLiteral *literal, const CSUnitName *unit, int realAllowed);
