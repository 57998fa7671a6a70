// Reports that several files of the expression classes share.
#pragma once

#include "Expressions/CSExpr.h"

class CSFunctionCall;
class CSName;
class CSProcedureName;
class CSSymbol;
class CSType;

// CSVHEX0004: no subprogram of the call's designator fits its operands.
void ExpressionsReportNoProfileMatch(const CSFunctionCall *call);

// CSVHEX0053: a value (as decimal text) that the integer type cannot hold, with its bounds.
void ExpressionsReportValueOutside(const CSExpr *where, const CSType *type, const char *value);

// The folding of a call of the predefined operator op over static operands (right null for
// a unary operator), leftBase the base type of the left operand's type: a new literal
// carrying the call's line, or the call itself when it does not fold.
CSExpr *ExpressionsEvalOperator(int op, CSExpr *left, CSExpr *right, const CSType *leftBase,
                                CSFunctionCall *call);

// TIME values wait for the simulator's resolution while the analyser runs: nothing of
// TIME folds then.
bool ExpressionsIsTimeWhileCompiling(const CSType *type);
inline bool ExpressionsIsTimeWhileCompiling(const CSExpr *expr)
{
    return ExpressionsIsTimeWhileCompiling(expr->GetBaseType());
}

// Whether a value of array type from has the bounds of array type to: the same type, or two
// constrained types whose every dimension has the same range known to the analyser.
bool ExpressionsSameStaticBounds(const CSType *to, const CSType *from);

// The actual of association i of a call; null for OPEN or past the last association.
CSExpr *ExpressionsActualOf(const CSFunctionCall *call, int i);

// The check of a scalar actual, whose value is at value, against its formal's subtype when
// the actual may lie outside it (LRM 93 2.1.1.1); nothing for a composite formal.
void ExpressionsCheckActual(CSElabInfo *info, const CSName *formal, const CSExpr *actual,
                            const CSEId &value);

// The call of a built-in routine of std_logic_arith (package class 1), numeric_std (3) or
// numeric_bit (4) with routine number number (CSAccelCodeGen.cpp): one routine-table
// instruction reading one or two actuals and writing result.
void CSAccelFuncCodeGen(int package, CSElabInfo *info, const CSEId &result, int number,
                        CSFunctionCall *call);

// The character of a character literal's name ('x'); false for an identifier literal.
bool ExpressionsCharacterOf(const CSSymbol *literal, char &c);

// Where a generated value of slots slots goes: the target, or a new stack item.
CSEId ExpressionsResultOf(CSElabInfo *info, const CSEId *target, int slots);
// The frame slots a value of the type takes: two for 64-bit values, else one (also without
// a type).
int ExpressionsSlotsOf(const CSType *type);

// Refuses a damaged record of an archive.
[[noreturn]] void ExpressionsRefuse();

// The subprogram a call's candidate or callee stands for (through an alias); null for sets
// and literals.
CSProcedureName *ExpressionsSubprogramOf(CSSymbol *symbol);
