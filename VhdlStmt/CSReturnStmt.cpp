// RETURN and NULL statements.
#include "VhdlStmt/CSReturnStmt.h"

#include "VhdlStmt/VhdlStmtInternal.h"

IMPLEMENT_SERIAL(CSReturnStmt, CSStatement, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSNullStmt, CSStatement, VERSIONABLE_SCHEMA | 1)

CSReturnStmt::CSReturnStmt(CSExpr *expression)
    : CSStatement(nullptr, nullptr), m_expression(expression)
{
}

// The value is copied with Dup so each statement owns its own. A procedure's RETURN has none and
// stays null.
CSReturnStmt::CSReturnStmt(const CSReturnStmt &other)
    : CSStatement(other), m_expression(other.m_expression ? other.m_expression->Dup() : nullptr)
{
}

CSReturnStmt::~CSReturnStmt()
{
    delete m_expression;
}

void CSReturnStmt::SetExpr(CSExpr *expression)
{
    VhdlStmtReplace(m_expression, expression);
}

// Only a RETURN with a value has anything to fold; a procedure's bare RETURN is left as it is.
void CSReturnStmt::EvalStaticExprs()
{
    if (m_expression)
        CSExpr::EVALStatic(m_expression);
}

void CSReturnStmt::PrintVhdl(std::ostream &out, int indent) const
{
    CSStatement::PrintVhdl(out, indent);
    out << "RETURN ";
    // A RETURN without a value prints as "RETURN ;".
    if (m_expression)
        m_expression->PrintVhdl(out, indent);
    out << ";" << std::endl;
}

void CSReturnStmt::Serialize(CArchive &archive)
{
    CSStatement::Serialize(archive);
    // One object follows the base prefix, and loading must read it back at the same place.
    if (archive.IsStoring())
        archive.WriteObject(m_expression);
    else
        archive >> m_expression;
}

void CSNullStmt::PrintVhdl(std::ostream &out, int indent) const
{
    CSStatement::PrintVhdl(out, indent);
    out << "NULL ;" << std::endl;
}
