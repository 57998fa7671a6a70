// What a procedure call reaches, judged by the bodies of the procedures it calls at any depth:
// passive processes (LRM 93 1.1.3, 9.2), whose processes and concurrent procedure calls
// assign no signal; functions and processes with a sensitivity list, which must not wait
// (LRM 93 8.1, 9.2); pure functions, which must not reach an object declared outside them
// (LRM 93 2.2). A procedure is judged by the body the unit declares, or for a package's
// procedure the one the package's body in its library holds.
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlStmt/CSProcedureReach.h"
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

bool NoMark(const CSProcedureName *)
{
    return false;
}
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
    static const CSReachQuery query{NoMark, IsSignalAssignment, HasDrivenSignalFormal};
    return CSSearchProcedures(procedure, query, CompletedProcedure) == CallReach::Yes;
}

CSParseContext::CallReach CSParseContext::ReachesWait(const CSProcedureName *procedure)
{
    return CSReachesWait(procedure, CompletedProcedure);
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
    const CSReachQuery query{marked, CSNoStatement, CSAnyProcedure};
    return CSSearchProcedures(procedure, query, CompletedProcedure);
}
