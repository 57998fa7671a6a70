// Procedure call statements: copying, printing and the archive record.
#include "VhdlStmt/CSProcedureCall.h"

#include "Expressions/CSFunctionCall.h"
#include "VhdlStmt/VhdlStmtInternal.h"

// Wraps a single owned function call as a statement. The copy constructor duplicates the call, and
// the destructor and SetProc delete it. PrintVhdl writes the base part, then the call and a
// closing semicolon. Serialize stores or loads the call after the base record.
IMPLEMENT_SERIAL(CSProcedureCall, CSStatement, VERSIONABLE_SCHEMA | 1)

CSProcedureCall::CSProcedureCall(CSFunctionCall *call) : CSStatement(nullptr, nullptr), m_call(call)
{
}

// Dup returns a CSExpr, so the static_cast relies on a function call duplicating as its own type;
// a null call is copied as null.
CSProcedureCall::CSProcedureCall(const CSProcedureCall &other)
    : CSStatement(other),
      m_call(other.m_call ? static_cast<CSFunctionCall *>(other.m_call->Dup()) : nullptr)
{
}

CSProcedureCall::~CSProcedureCall()
{
    delete m_call;
}

void CSProcedureCall::SetProc(CSFunctionCall *call)
{
    VhdlStmtReplace(m_call, call);
}

void CSProcedureCall::PrintVhdl(std::ostream &out, int indent) const
{
    CSStatement::PrintVhdl(out, indent);
    // A statement with no call still prints the semicolon.
    if (m_call)
        m_call->PrintVhdl(out, indent);
    out << ";" << std::endl;
}

void CSProcedureCall::Serialize(CArchive &archive)
{
    CSStatement::Serialize(archive);
    // Loading reads the call back with operator>> into m_call, matching the object that
    // WriteObject stored.
    if (archive.IsStoring())
        archive.WriteObject(m_call);
    else
        archive >> m_call;
}
