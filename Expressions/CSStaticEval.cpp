// Static evaluation: folding expressions in place.
#include "Expressions/CSExpr.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSRangeExpr.h"
#include "VhdlTypes/CSType.h"

int CSExpr::EVALStatic(CSExpr *&expr)
{
    if (!expr)
        return 1;
    if (expr->IsBad())
        return 0;
    if (expr->IsLiteral())
        return 1;
    CSExpr *folded = expr->EvalStatic();
    if (folded != expr) {
        // The folded value takes the type of the expression it replaces.
        if (folded->IsLiteral() && expr->GetBaseType())
            static_cast<CSLiteral *>(folded)->MatchType(expr->GetBaseType(), 1);
        delete expr;
        expr = folded;
    }
    if (folded->IsLiteral())
        return 1;
    if (folded->IsAggregate())
        return folded->IsLocallyStatic();
    if (folded->GetRuntimeClass() == RUNTIME_CLASS(CSRangeExpr))
        return folded->IsLocallyStatic();
    return 0;
}

int CSExpr::EVALStatic(CSExprArray *list)
{
    if (!list)
        return 1;
    int allStatic = 1;
    for (int i = list->GetUpperBound(); i >= 0; --i) {
        if (!EVALStatic(list->ElementAt(i)))
            allStatic = 0;
    }
    return allStatic;
}
