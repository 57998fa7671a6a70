// Process statements: copying, simplification, printing and the archive record.
#include "VhdlStmt/CSProcess.h"

#include "VhdlBase/CSSymbol.h"
#include "VhdlStmt/VhdlStmtInternal.h"

// Holds a process's owned sensitivity list and statement list. The copy constructor duplicates
// both lists, and the destructor and setters delete them. AddDriver records the static prefix of a
// target in m_drivers. Simplify works on the statements in place. Serialize writes the sensitivity
// list, then the statements, and reads them back in that same order.
IMPLEMENT_SERIAL(CSProcess, CSStatement, VERSIONABLE_SCHEMA | 1)

CSProcess::CSProcess(CSExprArray *sensitivity, CSStatementArray *statements)
    : CSStatement(nullptr, nullptr), m_sensitivity(sensitivity), m_statements(statements)
{
}

// Each list is duplicated only when present, so a process without a sensitivity list copies as one
// without.
CSProcess::CSProcess(const CSProcess &other)
    : CSStatement(other), m_sensitivity(other.m_sensitivity ? other.m_sensitivity->Dup() : nullptr),
      m_statements(other.m_statements ? other.m_statements->Dup() : nullptr)
{
}

CSProcess::~CSProcess()
{
    delete m_sensitivity;
    delete m_statements;
}

void CSProcess::SetSensitivity(CSExprArray *sensitivity)
{
    VhdlStmtReplace(m_sensitivity, sensitivity);
}

void CSProcess::SetStatements(CSStatementArray *statements)
{
    VhdlStmtReplace(m_statements, statements);
}

void CSProcess::AddDriver(const CSExpr *target)
{
    // The driver list gets the static prefix of the target, not the target expression itself.
    VhdlStmtAddStaticPrefix(m_drivers, target);
}

CSStatementArray *CSProcess::Simplify()
{
    if (m_statements)
        m_statements->Simplify();
    // Null is returned whether or not there are statements; only the process's own statement list
    // is changed.
    return nullptr;
}

void CSProcess::PrintVhdl(std::ostream &out, int indent) const
{
    CSStatement::PrintVhdl(out, indent);
    out << "PROCESS";
    // Without a sensitivity list only the PROCESS keyword is printed before the body.
    if (m_sensitivity)
        m_sensitivity->PrintVhdl(out, indent);
    out << std::endl;
    // The body is printed with the process's symbol table and closed with END PROCESS;.
    VhdlStmtPrintBody(out, GetSymTable(), m_statements, indent, "END PROCESS;", true);
}

void CSProcess::Serialize(CArchive &archive)
{
    CSStatement::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteObject(m_sensitivity);
        archive.WriteObject(m_statements);
        return;
    }
    // This reads in the order the storing branch wrote: sensitivity first, then statements.
    archive >> m_sensitivity >> m_statements;
    // The loaded sensitivity list is handed to VhdlStmtRequireElements with VhdlStmtIsName as the
    // element test.
    VhdlStmtRequireElements(m_sensitivity, VhdlStmtIsName);
}
