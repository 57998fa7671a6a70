// Passive processes of the parse context (LRM 93 1.1.3, 9.2): the processes and concurrent
// procedure calls of an entity's statement part assign no signal, neither by their own
// statements nor through a procedure they call, however deep. A procedure is judged by the
// statements of its body: the one the unit declares, or for a package's procedure the one
// the package's body in its library holds.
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
// symbols); null when the library holds no body, or one older than the package, which
// would not read (the package's next body replaces it).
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
    CSDesignUnit *body = CSLibraries::FindUnit(library->GetName(), bodyName);
    CSSymTable *region = body && body->GetType() == CSUnitPackageBody ? body->GetSymbolTable()
                                                                      : nullptr;
    const auto *found = dynamic_cast<const CSProcedureName *>(
        region ? region->FindSymbolById(procedure->GetId()) : nullptr);
    return found && found->GetNameStr() == procedure->GetNameStr() ? found : nullptr;
}

// The statements of the procedure's body; null when none is known.
const CSStatementArray *BodyStatements(const CSProcedureName *procedure)
{
    if (procedure->GetBody())
        return procedure->GetBody();
    if (!HasDrivenSignalFormal(procedure))
        return nullptr;
    const CSProcedureName *completed = BodyOfPackageProcedure(procedure);
    return completed ? completed->GetBody() : nullptr;
}

// A walk over bodies that stops at the first signal assignment; each procedure is entered
// once, so recursive procedures end.
class SignalAssignmentSearch {
public:
    bool InProcedure(const CSProcedureName *procedure)
    {
        if (!m_entered.insert(procedure).second)
            return false;
        const CSStatementArray *statements = BodyStatements(procedure);
        return statements && InStatements(statements);
    }

private:
    bool InStatements(const CSStatementArray *statements)
    {
        for (int i = 0; i < statements->GetSize(); ++i) {
            const CSStatement *statement = statements->GetAt(i);
            if (!statement)
                continue;
            if (statement->IsSigAssignmentStmt())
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

    std::unordered_set<const CSProcedureName *> m_entered;
};

} // namespace

int CSParseContext::InPassiveStatementPart() const
{
    return !InSubprogram() && CSCurrentUnit && CSCurrentUnit->GetType() == CSUnitEntity ? 1 : 0;
}

bool CSParseContext::AssignsSignal(const CSProcedureName *procedure)
{
    return SignalAssignmentSearch().InProcedure(procedure);
}
