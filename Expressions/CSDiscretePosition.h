// The position of a locally or globally static discrete value, folded from its expression.
#pragma once

class CSExpr;

// The position of the discrete value of a literal, or of the literal that a copy of expr
// folds to (an integer's value, an enumeration literal's position); false when there is
// none, also for a null expr.
bool FoldedDiscretePosition(const CSExpr *expr, int &pos);

// The value of an expression made only of integer literals, names of locally static objects
// whose values are integer literals and the predefined arithmetic of integer types, each
// result within 32 bits and its type: computed on the expression, which is neither copied nor
// folded, and nothing is reported. False for any other expression, and where folding would
// report (a division by zero, a value outside its type).
bool PlainIntegerValue(const CSExpr *expr, int &value);
