// Signal usage marks: the scanner's walk and what each mode records on a signal.
#include "Expressions/CSSignalAttrScanner.h"

#include "Expressions/CSNameExpr.h"
#include "Expressions/CSPrefixedExpr.h"
#include "Platform/ClassCast.h"
#include "VhdlTypes/CSSignal.h"

namespace {

// The mark of each simple mode; CSScanDriver records drivers instead.
CSSignal::CSSignalEnums ModeMark(CSSignalAttrScannerMode mode)
{
    switch (mode) {
    case CSScanSensitive:
        return CSSignal::CSSigSensitive;
    case CSScanActive:
        return CSSignal::CSSigActiveAttr;
    case CSScanLastValue:
        return CSSignal::CSSigLastValueAttr;
    case CSScanAssignSecond:
        return CSSignal::CSSigAssignSecond;
    case CSScanOutParam:
        return CSSignal::CSSigOutParam;
    case CSScanInParam:
        return CSSignal::CSSigInParam;
    case CSScanSimAttr:
        return CSSignal::CSSigSimAttr;
    default:
        // CSScanDriver and any other mode give 0, which HandleName treats as no mark to set.
        return static_cast<CSSignal::CSSignalEnums>(0);
    }
}

} // namespace

void CSSignalAttrScanner::ActOn(CSExpr *expr)
{
    if (expr->IsPrefixedExpr()) {
        // Outside CSScanSensitive a prefixed expression itself marks nothing.
        if (m_mode != CSScanSensitive)
            return;
        if (CSName *base = static_cast<CSPrefixedExpr *>(expr)->GetPrefixName())
            HandleName(base);
        return;
    }
    if (expr->IsNameExpr())
        HandleName(static_cast<CSNameExpr *>(expr)->GetValue());
}

void CSSignalAttrScanner::HandleName(CSName *name)
{
    // Names that are unresolved, external or not signals are skipped.
    if (!name || name->IsUnknown() || name->IsExternal() || !name->IsSignal())
        return;
    // An object alias of a signal: the signal it names takes the mark.
    if (name->IsAlias()) {
        if (CSExpr *aliased = name->GetDefaultValue())
            aliased->Iterate(this);
        return;
    }
    // The cast gives null for a name that is not a CSSignal, and such a name is skipped.
    auto *signal = CLASS_CAST(CSSignal, name);
    if (!signal)
        return;
    if (m_mode != CSScanDriver) {
        if (const auto mark = ModeMark(m_mode))
            signal->SetSignalFlag(mark);
        return;
    }
    // In driver mode without an assignment record, nothing is marked.
    if (!m_attrs)
        return;
    // The driving process is recorded on every driver target; the two assignment marks are added
    // only when the record asks for them.
    signal->SetTmpDrivingProcess(m_attrs->process);
    if (m_attrs->first)
        signal->SetSignalFlag(CSSignal::CSSigAssignFirst);
    if (m_attrs->second)
        signal->SetSignalFlag(CSSignal::CSSigAssignSecond);
}

void CSSignalAttrScanner::ScanExprArray(CSExprArray *list)
{
    if (!list)
        return;
    // Entries are visited from the upper bound down to 0; null entries are skipped.
    for (int i = list->GetUpperBound(); i >= 0; --i) {
        if (CSExpr *expr = list->GetAt(i))
            expr->Iterate(this);
    }
}
