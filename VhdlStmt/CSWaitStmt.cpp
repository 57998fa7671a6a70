// The WAIT statement: copying, printing and the archive record.
#include "VhdlStmt/CSWaitStmt.h"

#include "VhdlStmt/VhdlStmtInternal.h"

// Holds a WAIT statement with three optional, owned clauses, each null when absent: a sensitivity
// list, an UNTIL condition and a FOR timeout. Copies duplicate each clause through Dup, the
// setters delete the clause they replace, and the destructor deletes all three. Printing and the
// archive record both begin with the base statement's part.
IMPLEMENT_SERIAL(CSWaitStmt, CSStatement, VERSIONABLE_SCHEMA | 1)

CSWaitStmt::CSWaitStmt(CSLabelName *label) : CSStatement(nullptr, label) {}

CSWaitStmt::CSWaitStmt(const CSWaitStmt &other)
    : CSStatement(other), m_condition(other.m_condition ? other.m_condition->Dup() : nullptr),
      m_timeout(other.m_timeout ? other.m_timeout->Dup() : nullptr),
      m_sensitivity(other.m_sensitivity ? other.m_sensitivity->Dup() : nullptr)
{
}

CSWaitStmt::~CSWaitStmt()
{
    delete m_condition;
    delete m_timeout;
    delete m_sensitivity;
}

void CSWaitStmt::SetCondition(CSExpr *condition)
{
    VhdlStmtReplace(m_condition, condition);
}

void CSWaitStmt::SetTimeout(CSExpr *timeout)
{
    VhdlStmtReplace(m_timeout, timeout);
}

void CSWaitStmt::SetSensitivity(CSExprArray *sensitivity)
{
    VhdlStmtReplace(m_sensitivity, sensitivity);
}

// Clauses print in ON, UNTIL, FOR order, so a list a, b with only a timeout t gives WAIT ON a, b
// FOR t;.
void CSWaitStmt::PrintVhdl(std::ostream &out, int indent) const
{
    CSStatement::PrintVhdl(out, indent);
    out << "WAIT";
    if (m_sensitivity) {
        out << " ON ";
        VhdlStmtPrintList(out, m_sensitivity, ", ", indent);
    }
    if (m_condition) {
        out << " UNTIL ";
        m_condition->PrintVhdl(out, indent);
    }
    if (m_timeout) {
        out << " FOR ";
        m_timeout->PrintVhdl(out, indent);
    }
    out << ";" << std::endl;
}

void CSWaitStmt::Serialize(CArchive &archive)
{
    CSStatement::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteObject(m_condition);
        archive.WriteObject(m_timeout);
        archive.WriteObject(m_sensitivity);
        return;
    }
    // Loads in the order stored, then refuses a sensitivity list that holds a null element or an
    // element that is not a name.
    archive >> m_condition >> m_timeout >> m_sensitivity;
    VhdlStmtRequireElements(m_sensitivity, VhdlStmtIsName);
}
