// The CASE statement and its alternatives: copying, simplification, printing and the
// archive records.
#include "VhdlStmt/CSCaseStmt.h"

#include "VhdlBase/CSSymbol.h"
#include "VhdlStmt/VhdlStmtInternal.h"

// Implements the CASE statement, its WHEN alternatives, and the selected signal assignment stored
// as a CASE. Each class owns its parts, duplicates them deeply through Dup and replaces them
// through VhdlStmtReplace, which deletes what it replaces. The one exception is SetCaseExpr with
// keep nonzero, which installs a selector without deleting the old one. Simplify folds the
// selector statically and simplifies the alternatives in place, returning null so the statement
// itself stays. Reading checks the alternatives with VhdlStmtRequireElements against CSWhenPart,
// and the printer casts each element to that class.
IMPLEMENT_SERIAL(CSCaseStmt, CSStatement, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSWhenPart, CSStatement, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSWithSelectStmt, CSCaseStmt, VERSIONABLE_SCHEMA | 1)

// ---------------------------------------------------------------------------------------
// CSCaseStmt

CSCaseStmt::CSCaseStmt(CSExpr *selector, CSStatementArray *alternatives)
    : CSStatement(nullptr, nullptr), m_selector(selector), m_alternatives(alternatives)
{
}

CSCaseStmt::CSCaseStmt(const CSCaseStmt &other)
    : CSStatement(other), m_selector(other.m_selector ? other.m_selector->Dup() : nullptr),
      m_alternatives(other.m_alternatives ? other.m_alternatives->Dup() : nullptr)
{
}

CSCaseStmt::~CSCaseStmt()
{
    delete m_selector;
    delete m_alternatives;
}

void CSCaseStmt::SetCaseExpr(CSExpr *selector, int keep)
{
    // With keep nonzero the old selector is not deleted and stays the caller's to dispose of; with
    // keep 0 it is deleted.
    if (keep)
        m_selector = selector;
    else
        VhdlStmtReplace(m_selector, selector);
}

void CSCaseStmt::SetStatements(CSStatementArray *alternatives)
{
    VhdlStmtReplace(m_alternatives, alternatives);
}

CSStatementArray *CSCaseStmt::Simplify()
{
    if (m_selector)
        CSExpr::EVALStatic(m_selector);
    if (m_alternatives)
        m_alternatives->Simplify();
    // Null tells the caller there is no replacement list: the CASE remains in place with its parts
    // simplified.
    return nullptr;
}

void CSCaseStmt::PrintVhdl(std::ostream &out, int indent) const
{
    CSStatement::PrintVhdl(out, indent);
    out << "CASE ";
    if (m_selector)
        m_selector->PrintVhdl(out, indent);
    out << " IS" << std::endl;
    // A null alternatives list prints CASE selector IS followed directly by END CASE ;.
    for (int i = 0; m_alternatives && i < m_alternatives->GetSize(); ++i) {
        // The static cast relies on every element being a CSWhenPart, which the reader requires.
        auto *alternative = static_cast<const CSWhenPart *>(m_alternatives->GetAt(i));
        CSSymbol::IndentVhdl(out, indent);
        out << "WHEN ";
        // Example: choices 'a' and 'b' print WHEN 'a' | 'b' =>, and a part with null choices
        // prints WHEN OTHERS =>.
        if (alternative->GetChoices())
            VhdlStmtPrintList(out, alternative->GetChoices(), " | ", indent);
        else
            out << "OTHERS";
        out << " =>" << std::endl;
        // Each alternative's statements are printed one level deeper than the WHEN line.
        if (alternative->GetStatements())
            alternative->GetStatements()->PrintVhdl(out, indent + 1);
    }
    CSSymbol::IndentVhdl(out, indent);
    out << "END CASE ;" << std::endl;
}

void CSCaseStmt::Serialize(CArchive &archive)
{
    CSStatement::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteObject(m_selector);
        archive.WriteObject(m_alternatives);
        return;
    }
    archive >> m_selector >> m_alternatives;
    // Requires every element of the alternatives to be a CSWhenPart, which PrintVhdl's cast
    // depends on.
    VhdlStmtRequireElements(m_alternatives, RUNTIME_CLASS(CSWhenPart));
}

// ---------------------------------------------------------------------------------------
// CSWhenPart

CSWhenPart::CSWhenPart(CSExprArray *choices, CSStatementArray *statements)
    : CSStatement(nullptr, nullptr), m_choices(choices), m_statements(statements)
{
}

CSWhenPart::CSWhenPart(const CSWhenPart &other)
    : CSStatement(other), m_choices(other.m_choices ? other.m_choices->Dup() : nullptr),
      m_statements(other.m_statements ? other.m_statements->Dup() : nullptr)
{
}

CSWhenPart::~CSWhenPart()
{
    delete m_choices;
    delete m_statements;
}

void CSWhenPart::SetChoices(CSExprArray *choices)
{
    VhdlStmtReplace(m_choices, choices);
}

void CSWhenPart::SetStatements(CSStatementArray *statements)
{
    VhdlStmtReplace(m_statements, statements);
}

CSStatementArray *CSWhenPart::Simplify()
{
    if (m_statements)
        m_statements->Simplify();
    // Like the CASE, an alternative returns null so it is kept and only its statements change.
    return nullptr;
}

void CSWhenPart::Serialize(CArchive &archive)
{
    CSStatement::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteObject(m_choices);
        archive.WriteObject(m_statements);
        return;
    }
    archive >> m_choices >> m_statements;
    VhdlStmtRequireElements(m_choices);
}

// ---------------------------------------------------------------------------------------
// CSWithSelectStmt

void CSWithSelectStmt::PrintVhdl(std::ostream &out, int indent) const
{
    // A comment, so that the text stays VHDL.
    out << "-- Actually, a with/select statement" << std::endl;
    // Each alternative then shows as WHEN choices => followed by the signal assignment it holds.
    CSCaseStmt::PrintVhdl(out, indent);
}
