// Static evaluation: folding expressions in place, and the folding of calls of the
// predefined operators with one evaluator per operator.
#include <cstring>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Expressions/CSActualParams.h"
#include "Expressions/CSExpr.h"
#include "Expressions/CSFunctionCall.h"
#include "Expressions/CSLiteral.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSType.h"

namespace {

// TIME arithmetic waits for the simulator's resolution while the analyser runs.
bool IsTimeWhileCompiling(const CSExpr *expr)
{
    return CSCompiling && expr->GetBaseType() == CSSymTable::TimeType && CSSymTable::TimeType;
}

} // namespace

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
    if (folded->IsRangeExpr() &&
        std::strcmp(folded->GetRuntimeClass()->m_lpszClassName, "CSRangeExpr") == 0)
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

CSExpr *CSFunctionCall::EvalStatic()
{
    if (IsBad() || !IsFinalized())
        return this;
    for (int i = GetNumParams() - 1; i >= 0; --i) {
        CSExpr *&actual = m_actuals->GetAt(i)->GetActualRef();
        if (actual && IsTimeWhileCompiling(actual))
            return this;
        EVALStatic(actual);
    }
    // The evaluators of the predefined operators follow with the literal classes.
    return this;
}
