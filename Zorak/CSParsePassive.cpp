// What a procedure call reaches, judged by the bodies of the procedures it calls at any depth:
// passive processes (LRM 93 1.1.3, 9.2), whose processes and concurrent procedure calls
// assign no signal; functions and processes with a sensitivity list, which must not wait
// (LRM 93 8.1, 9.2); pure functions, which must not reach an object declared outside them
// (LRM 93 2.2). A procedure is judged by the body the unit declares, or for a package's
// procedure the one the package's body in its library holds.
#include <functional>
#include <unordered_set>
#include <vector>

#include "Expressions/CSFunctionCall.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlStmt/CSProcedureCall.h"
#include "VhdlStmt/CSStatement.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSProcedureName.h"
#include "Zorak/CSParseContext.h"

namespace {

// A procedure declared outside a process assigns only its own signal formals (LRM 93 8.4),
// and hands to the procedures it calls no other signal: a package's procedure without a
// signal formal of mode OUT or INOUT assigns none, and its package's body need not be read.
bool HasDrivenSignalFormal(const CSProcedureName *procedure)
{
    const CSFormalParams *formals = procedure->GetFormals();
    for (int i = 0; formals && i < formals->GetSize(); ++i) {
        const CSName *formal = formals->GetName(i);
        if (formal && formal->IsSignal() &&
            (formal->GetMode() == CSModeOut || formal->GetMode() == CSModeInout))
            return true;
    }
    return false;
}

// The package of the current unit's dependencies whose region declares the procedure; null
// for a procedure of any other unit.
CSDesignUnit *DeclaringPackage(const CSProcedureName *procedure)
{
    const CSSymTable *root = procedure->GetSymOwner();
    while (root && root->GetParent())
        root = root->GetParent();
    for (int i = CSCurrentUnit && root ? CSCurrentUnit->GetNumExternUnits() - 1 : -1; i >= 0;
         --i) {
        CSDesignUnit *unit = CSCurrentUnit->GetExternUnit(i);
        if (unit && unit->GetType() == CSUnitPackage && unit->GetSymbolTable() == root)
            return unit;
    }
    return nullptr;
}

// The procedure as the package's body completes it (a body keeps the ids of its package's
// symbols); null when the library holds no body, or one older than the package (the
// package's next body replaces it), or one that would not read, as a unit it depends on was
// saved again since.
const CSProcedureName *BodyOfPackageProcedure(const CSProcedureName *procedure)
{
    CSDesignUnit *package = DeclaringPackage(procedure);
    CSLibrary *library = package ? package->GetLibrary() : nullptr;
    if (!library)
        return nullptr;
    const CString bodyName = package->GetFullName() + "(body)";
    LONG packageTime = 0;
    LONG bodyTime = 0;
    if (!library->GetCompiledTime(package->GetFullName(), packageTime) ||
        !library->GetCompiledTime(bodyName, bodyTime) || bodyTime < packageTime)
        return nullptr;
    CSDesignUnit *body = library->GetCurrentUnit(bodyName);
    CSSymTable *region = body && body->GetType() == CSUnitPackageBody ? body->GetSymbolTable()
                                                                      : nullptr;
    const auto *found = dynamic_cast<const CSProcedureName *>(
        region ? region->FindSymbolById(procedure->GetId()) : nullptr);
    return found && found->GetNameStr() == procedure->GetNameStr() ? found : nullptr;
}

// The procedure as its body completes it: itself with a body or as a predefined operation,
// else the package body's procedure when the search reads bodies from the library for it;
// null when no body is known.
const CSProcedureName *CompletedProcedure(const CSProcedureName *procedure, bool readLibrary)
{
    if (procedure->GetBody() || procedure->IsImplicit())
        return procedure;
    return readLibrary ? BodyOfPackageProcedure(procedure) : nullptr;
}

// What a search looks for in the procedures a call reaches.
struct ReachQuery {
    // A procedure, as its body completes it, marked as what is looked for.
    std::function<bool(const CSProcedureName *completed)> marked;
    // A statement of a body that is what is looked for.
    bool (*found)(const CSStatement *statement);
    // Whether the procedure could hold what is looked for, so that a body the unit does not
    // hold is read from the library; one that could not is known to hold nothing.
    bool (*couldHold)(const CSProcedureName *procedure);
};

// A walk over the bodies a call reaches that stops at the first find; each procedure is
// entered once, so recursive procedures end. A procedure whose body is not known leaves the
// answer open unless something else was found.
class ProcedureSearch {
public:
    explicit ProcedureSearch(const ReachQuery &query) : m_query(query) {}

    CSParseContext::CallReach Reach(const CSProcedureName *procedure)
    {
        if (InProcedure(procedure))
            return CSParseContext::CallReach::Yes;
        return m_open ? CSParseContext::CallReach::Unknown : CSParseContext::CallReach::No;
    }

private:
    bool InProcedure(const CSProcedureName *procedure)
    {
        if (!m_entered.insert(procedure).second)
            return false;
        const CSProcedureName *completed =
            CompletedProcedure(procedure, m_query.couldHold(procedure));
        if (!completed) {
            m_open = m_open || m_query.couldHold(procedure);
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

    const ReachQuery &m_query;
    std::unordered_set<const CSProcedureName *> m_entered;
    bool m_open = false;
};

bool NoMark(const CSProcedureName *) { return false; }
bool NoStatement(const CSStatement *) { return false; }
bool AnyProcedure(const CSProcedureName *) { return true; }
bool MarkedWaiting(const CSProcedureName *procedure) { return procedure->HasWait() != 0; }
bool IsSignalAssignment(const CSStatement *statement)
{
    return statement->IsSigAssignmentStmt() != 0;
}

} // namespace

int CSParseContext::InPassiveStatementPart() const
{
    return !InSubprogram() && CSCurrentUnit && CSCurrentUnit->GetType() == CSUnitEntity ? 1 : 0;
}

bool CSParseContext::AssignsSignal(const CSProcedureName *procedure)
{
    static const ReachQuery query{NoMark, IsSignalAssignment, HasDrivenSignalFormal};
    return ProcedureSearch(query).Reach(procedure) == CallReach::Yes;
}

CSParseContext::CallReach CSParseContext::ReachesWait(const CSProcedureName *procedure)
{
    static const ReachQuery query{MarkedWaiting, NoStatement, AnyProcedure};
    return ProcedureSearch(query).Reach(procedure);
}

CSParseContext::CallReach CSParseContext::ReachesOutside(const CSProcedureName *procedure,
                                                         const CSSymTable *function) const
{
    auto marked = [this, function](const CSProcedureName *reached) {
        if (reached->HasOuterReference())
            return true;
        const auto nested = m_nestedOwners.find(reached);
        return nested != m_nestedOwners.end() && !WithinRegion(nested->second, function);
    };
    const ReachQuery query{marked, NoStatement, AnyProcedure};
    return ProcedureSearch(query).Reach(procedure);
}
