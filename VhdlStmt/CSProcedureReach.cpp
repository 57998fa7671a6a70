// The search over the bodies a procedure call reaches.
#include "VhdlStmt/CSProcedureReach.h"

#include <unordered_set>

#include "Expressions/CSFunctionCall.h"
#include "VhdlStmt/CSProcedureCall.h"
#include "VhdlStmt/CSStatement.h"
#include "VhdlTypes/CSProcedureName.h"

namespace {

// A walk over the bodies a call reaches that stops at the first find. A procedure whose
// body is not known leaves the answer open unless something else was found.
class ProcedureSearch {
public:
    ProcedureSearch(const CSReachQuery &query, CSProcedureCompletion completed)
        : m_query(query), m_completed(completed)
    {
    }

    CSCallReach Reach(const CSProcedureName *procedure)
    {
        if (InProcedure(procedure))
            return CSCallReach::Yes;
        return m_open ? CSCallReach::Unknown : CSCallReach::No;
    }

private:
    bool InProcedure(const CSProcedureName *procedure)
    {
        if (!m_entered.insert(procedure).second)
            return false;
        const bool couldHold = m_query.couldHold(procedure);
        const CSProcedureName *completed = m_completed(procedure, couldHold);
        if (!completed) {
            m_open = m_open || couldHold;
            return false;
        }
        if (m_query.marked(procedure) || m_query.marked(completed))
            return true;
        return completed->GetBody() && InStatements(completed->GetBody());
    }

    bool InStatements(const CSStatementArray *statements)
    {
        for (int i = 0; i < statements->GetSize(); ++i) {
            const CSStatement *statement = statements->GetAt(i);
            if (!statement)
                continue;
            if (m_query.found(statement))
                return true;
            const auto *call = dynamic_cast<const CSProcedureCall *>(statement);
            const CSFunctionCall *called = call ? call->GetProc() : nullptr;
            const CSProcedureName *callee = called ? called->GetSubprogramName() : nullptr;
            if (callee && InProcedure(callee))
                return true;
            // Branches, alternatives and loop bodies hold their statements.
            if (statement->GetStatements() && InStatements(statement->GetStatements()))
                return true;
        }
        return false;
    }

    const CSReachQuery &m_query;
    CSProcedureCompletion m_completed;
    std::unordered_set<const CSProcedureName *> m_entered;
    bool m_open = false;
};

} // namespace

CSCallReach CSSearchProcedures(const CSProcedureName *procedure, const CSReachQuery &query,
                               CSProcedureCompletion completed)
{
    return ProcedureSearch(query, completed).Reach(procedure);
}

bool CSNoStatement(const CSStatement *) { return false; }
bool CSAnyProcedure(const CSProcedureName *) { return true; }

CSCallReach CSReachesWait(const CSProcedureName *procedure, CSProcedureCompletion completed)
{
    // The analyser marks a procedure whose own body holds a WAIT statement.
    auto marked = [](const CSProcedureName *reached) { return reached->HasWait() != 0; };
    static const CSReachQuery query{marked, CSNoStatement, CSAnyProcedure};
    return CSSearchProcedures(procedure, query, completed);
}

const CSProcedureName *CSElaboratedProcedure(const CSProcedureName *procedure, bool)
{
    return procedure->GetBody() || procedure->IsImplicit() ? procedure : nullptr;
}
