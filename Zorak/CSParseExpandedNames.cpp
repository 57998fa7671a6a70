// The enclosing constructs of the parse context that the prefix of an expanded name may
// denote (LRM 93 6.3): the design unit being analysed, a subprogram whose body is open, a
// labelled process, block, generate or loop. The classifier looks the suffix up in the
// region found and hands the parser what it declares there, as for a name through a library.
// The regions of statements remember the labels of their statements for this.
#include <cstring>

#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSOverloadedSymbol.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSLabelName.h"
#include "VhdlTypes/CSProcedureName.h"
#include "Zorak/CSParseContext.h"

namespace {

bool SameText(const CSSymbol *symbol, const char *text)
{
    return symbol && text && std::strcmp(symbol->GetNameStr(), text) == 0;
}

} // namespace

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

CSSymTable *CSParseContext::EnclosingSubprogramScope(const CSSymbol *candidates) const
{
    if (!candidates->IsOverloadedSymbol())
        return nullptr;
    const auto *set = static_cast<const CSOverloadedSymbol *>(candidates);
    for (int i = m_subprogramStack.GetUpperBound(); i >= 0; --i) {
        CSSymbol *subprogram = m_subprogramStack.GetAt(i);
        for (int c = 0; c < set->GetSize(); ++c) {
            if (set->GetAt(c) == subprogram)
                return static_cast<CSProcedureName *>(subprogram)->GetSymTable();
        }
    }
    return nullptr;
}
