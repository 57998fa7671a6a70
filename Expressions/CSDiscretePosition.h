// The position of a locally or globally static discrete value, folded from its expression.
#pragma once

class CSExpr;

// The position of the discrete value of a literal, or of the literal that a copy of expr
// folds to (an integer's value, an enumeration literal's position); false when there is
// none, also for a null expr.
bool FoldedDiscretePosition(const CSExpr *expr, int &pos);
