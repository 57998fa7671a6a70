// Helpers shared by the statement classes.
#include "VhdlStmt/VhdlStmtInternal.h"

#include "VhdlBase/CSSymTable.h"
#include "VhdlStmt/CSStatement.h"
#include "VhdlTypes/VhdlTypesInternal.h"

// Prints statement bodies and expression lists, and checks lists and targets just read from an
// archive, refusing bad ones through VhdlTypesRefuse. The scope's declarations print only on the
// path that also prints BEGIN. With an empty scope and beginAlways false, only the statements and
// endText appear. The checks walk a list by index and treat a null list as empty.
void VhdlStmtPrintBody(std::ostream &out, const CSSymTable *scope,
                       const CSStatementArray *statements, int indent, const char *endText,
                       bool beginAlways)
{
    const bool declarations = scope && !scope->IsEmpty();
    if (scope && (beginAlways || declarations))
        VhdlTypesPrintRegion(scope, out, indent + 1);
    if (beginAlways || declarations) {
        CSSymbol::IndentVhdl(out, indent);
        out << "BEGIN" << std::endl;
    }
    if (statements)
        statements->PrintVhdl(out, indent + 1);
    CSSymbol::IndentVhdl(out, indent);
    out << endText << std::endl;
}

void VhdlStmtPrintList(std::ostream &out, const CSExprArray *list, const char *separator, int level)
{
    for (int i = 0; list && i < list->GetSize(); ++i) {
        // The separator goes before every element but the first, so a three-element list gets two
        // separators.
        if (i)
            out << separator;
        list->GetAt(i)->PrintVhdl(out, level);
    }
}

void VhdlStmtRequireElements(const CSStatementArray *list, const CRuntimeClass *cls)
{
    for (int i = 0; list && i < list->GetSize(); ++i) {
        if (!list->GetAt(i)->GetRuntimeClass()->IsDerivedFrom(cls))
            VhdlTypesRefuse();
    }
}

bool VhdlStmtIsName(const CSExpr *expr)
{
    return expr->IsNameExpr() || expr->IsPrefixedExpr();
}

bool VhdlStmtIsWaveElement(const CSExpr *expr)
{
    return expr->IsWaveExpr();
}

void VhdlStmtRequireElements(const CSExprArray *list, bool (*accept)(const CSExpr *))
{
    for (int i = 0; list && i < list->GetSize(); ++i) {
        const CSExpr *element = list->GetAt(i);
        // A null element is refused even when no accept is given, and accept is only asked about
        // present elements.
        if (!element || (accept && !accept(element)))
            VhdlTypesRefuse();
    }
}

void VhdlStmtRequireTarget(const CSExpr *target)
{
    // A null target passes, and only a present one is checked.
    if (target && !VhdlStmtIsName(target) && !target->IsAggregate())
        VhdlTypesRefuse();
}
