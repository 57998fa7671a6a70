// Expanded names of the parse context (LRM 93 6.3): prefix.suffix where the prefix names a
// construct that encloses the name (the design unit being analysed, a subprogram whose body
// is open, a labelled process, block, generate or loop) and the suffix is declared in it.
// The regions of statements remember the labels of their statements for this.
#include <cstring>

#include "Expressions/CSFunctionCall.h"
#include "Expressions/CSNameExpr.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSOverloadedSymbol.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSLabelName.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSProcedureName.h"
#include "Zorak/CSExprActions.h"
#include "Zorak/CSParseContext.h"

namespace {

bool SameText(const CSSymbol *symbol, const char *text)
{
    return symbol && text && std::strcmp(symbol->GetNameStr(), text) == 0;
}

// The text of a prefix that may name an enclosing construct: a label, or a name declared
// nowhere visible (the names of the unit being analysed are not visible to lookups).
const char *ConstructNameOf(const CSExpr *prefix)
{
    if (!prefix->IsNameExpr() || prefix->IsBad())
        return nullptr;
    const CSName *name = static_cast<const CSNameExpr *>(prefix)->GetValue();
    return name->IsLabelName() || name->IsUnknown() ? name->GetNameStr() : nullptr;
}

// The subprogram among the candidates of a call without actuals (the classifier makes one
// of a subprogram's name) that is one of the open bodies, innermost first; null when none.
CSProcedureName *EnclosingSubprogramOf(const CSExpr *prefix,
                                       const CTypedPtrArray<CObArray, CSSymbol *> &open)
{
    if (!prefix->IsFunctionCall() || prefix->IsBad())
        return nullptr;
    const auto *call = static_cast<const CSFunctionCall *>(prefix);
    if (call->GetNumParams() != 0)
        return nullptr;
    for (int i = open.GetUpperBound(); i >= 0; --i) {
        CSSymbol *subprogram = open.GetAt(i);
        // A bound call's one callee, else its candidates.
        const int candidates = call->GetSize() > 0 ? call->GetSize() : 1;
        for (int c = 0; c < candidates; ++c) {
            if (call->GetOverloadedSymbol(c) == subprogram)
                return static_cast<CSProcedureName *>(subprogram);
        }
    }
    return nullptr;
}

} // namespace

// The suffix as what region declares: an object, a literal, or the call without actuals of
// the subprograms of that name; null when it is none of these.
CSExpr *CSParseContext::DeclaredInRegion(CSSymTable *region, const char *suffix)
{
    CSSymbol *found = region->LookupHere(suffix);
    if (!found)
        return nullptr;
    if (found->IsOverloadedSymbol() || found->IsSubprogram()) {
        CSSymbol *set = found->IsOverloadedSymbol() ? found : new CSOverloadedSymbol(found);
        return MakeParameterlessCall(set);
    }
    const bool object = found->IsName() && static_cast<CSName *>(found)->IsVhdlObject();
    return object || found->IsEnumLiteral() ? MakeNameExpr(found) : nullptr;
}

CSSymTable *CSParseContext::OpenStatementScope(bool forLoop)
{
    CSSymTable *scope = OpenScope();
    // A region freed by an abandoned statement may come back at the same address.
    for (size_t i = m_statementScopes.size(); i-- > 0;) {
        if (m_statementScopes[i].scope == scope)
            m_statementScopes.erase(m_statementScopes.begin() + static_cast<long>(i));
    }
    m_statementScopes.push_back({scope, m_pendingLabel, forLoop});
    m_pendingLabel = nullptr;
    return scope;
}

void CSParseContext::CloseStatementScope()
{
    CheckRegionEnd();
    // The closed region and any that error recovery left open inside it.
    for (size_t i = m_statementScopes.size(); i-- > 0;) {
        const bool closed = m_statementScopes[i].scope == CSCurrentScope;
        m_statementScopes.pop_back();
        if (closed)
            break;
    }
    CSCurrentScope = CSCurrentScope->PopChild();
}

CSSymTable *CSParseContext::EnclosingConstructScope(const char *text) const
{
    for (CSSymTable *scope = CSCurrentScope; scope; scope = scope->GetParent()) {
        for (const StatementScope &open : m_statementScopes) {
            if (open.scope == scope && SameText(open.label, text))
                return scope;
        }
    }
    for (int i = m_subprogramStack.GetUpperBound(); i >= 0; --i) {
        if (SameText(m_subprogramStack.GetAt(i), text))
            return static_cast<CSProcedureName *>(m_subprogramStack.GetAt(i))->GetSymTable();
    }
    if (!CSCurrentUnit)
        return nullptr;
    // The primary unit's name denotes its declarations (an entity's, a package's, also from
    // the architecture or body); an architecture's name denotes those of the architecture.
    if (SameText(CSCurrentUnit->GetSymbol(), text))
        return CSCurrentUnit->GetSymbolTable();
    if (SameText(CSCurrentUnit->GetThisUnitSymbol(), text))
        return CSCurrentUnit->GetThisUnitSymTable();
    return nullptr;
}

CSSymTable *CSParseContext::EnclosingEntityRegion(const CSDesignUnit *unit) const
{
    // Within the entity itself its name through the library finds no unit, or the earlier
    // version the library holds: only an architecture is enclosed by an analysed entity.
    if (!CSCurrentUnit || CSCurrentUnit->GetType() != CSUnitArchitecture || !IsOwnUnit(unit))
        return nullptr;
    return CSCurrentUnit->GetSymbolTable();
}

CSExpr *CSParseContext::MakeExpandedName(CSExpr *prefix, const char *suffix)
{
    if (!prefix || !suffix)
        return nullptr;
    CSSymTable *region = nullptr;
    if (const char *text = ConstructNameOf(prefix))
        region = EnclosingConstructScope(text);
    else if (CSProcedureName *subprogram = EnclosingSubprogramOf(prefix, m_subprogramStack))
        region = subprogram->GetSymTable();
    CSExpr *name = region ? DeclaredInRegion(region, suffix) : nullptr;
    if (!name)
        return nullptr;
    name->SetSourceLine(prefix);
    delete prefix;
    return name;
}
