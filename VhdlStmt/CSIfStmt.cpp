// The IF statement and its branches: copying, simplification of statically decided
// conditions, printing and the archive records.
#include "VhdlStmt/CSIfStmt.h"

#include "Expressions/CSLiteral.h"
#include "VhdlBase/CSSymbol.h"
#include "VhdlStmt/VhdlStmtInternal.h"

// Holds the IF statement, its CSIfPart branches and the when/else form that prints as an IF.
// CSIfStmt owns a list of CSIfPart branches: the first is the IF, the later conditional ones are
// ELSIFs, and a branch without condition is the ELSE. Simplify first has each branch fold its
// condition, then prunes branches by the folded result. PrintVhdl and Serialize walk the same
// list. Serialize also checks on load that every element is a CSIfPart, since the other methods
// cast each element to CSIfPart without checking.
IMPLEMENT_SERIAL(CSIfStmt, CSStatement, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSIfPart, CSStatement, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSWhenElseStmt, CSIfStmt, VERSIONABLE_SCHEMA | 1)

// ---------------------------------------------------------------------------------------
// CSIfStmt

CSIfStmt::CSIfStmt(CSStatementArray *branches) : CSStatement(nullptr, nullptr), m_branches(branches)
{
}

// Deep copy: the branch list is duplicated through Dup, and a null list stays null.
CSIfStmt::CSIfStmt(const CSIfStmt &other)
    : CSStatement(other), m_branches(other.m_branches ? other.m_branches->Dup() : nullptr)
{
}

CSIfStmt::~CSIfStmt()
{
    delete m_branches;
}

void CSIfStmt::SetStatements(CSStatementArray *branches)
{
    VhdlStmtReplace(m_branches, branches);
}

// Answers an empty list when no branch can run, null when the IF must stay, or the statements of
// the one branch that surely runs. Example: [FALSE, c, TRUE, ELSE] loses FALSE, keeps c, stops at
// TRUE and drops ELSE; two branches remain, so the answer is null.
CSStatementArray *CSIfStmt::Simplify()
{
    if (!m_branches || !m_branches->GetSize())
        return new CSStatementArray;
    int i = 0;
    while (i < m_branches->GetSize()) {
        auto *branch = static_cast<CSIfPart *>(m_branches->GetAt(i));
        branch->EvalCondition();
        const CSExpr *condition = branch->GetCondition();
        if (!condition || CSEnumLit::IsConstantTrue(condition)) {
            // This branch always runs when it is reached: the later ones never do.
            for (int k = m_branches->GetUpperBound(); k > i; --k) {
                delete m_branches->GetAt(k);
                m_branches->RemoveAt(k);
            }
            break;
        }
        if (CSEnumLit::IsConstantFalse(condition)) {
            delete branch;
            m_branches->RemoveAt(i);
            // No increment: RemoveAt shifts the next branch into slot i.
            continue;
        }
        ++i;
    }
    // The size is checked again after the array's own simplification.
    m_branches->Simplify();
    if (!m_branches->GetSize())
        return new CSStatementArray;
    if (m_branches->GetSize() > 1)
        return nullptr;
    auto *only = static_cast<CSIfPart *>(m_branches->GetAt(0));
    const CSExpr *condition = only->GetCondition();
    if (condition && CSEnumLit::IsConstantFalse(condition))
        return new CSStatementArray;
    if (condition && !CSEnumLit::IsConstantTrue(condition))
        return nullptr;
    CSStatementArray *statements = only->GetStatements();
    // The branch forgets the list first, so deleting the branch or the IF leaves the returned list
    // alive.
    only->ClearStmts();
    return statements ? statements : new CSStatementArray;
}

void CSIfStmt::PrintVhdl(std::ostream &out, int indent) const
{
    CSStatement::PrintVhdl(out, indent);
    const int count = m_branches ? m_branches->GetSize() : 0;
    for (int i = 0; i < count; ++i) {
        auto *branch = static_cast<const CSIfPart *>(m_branches->GetAt(i));
        const CSExpr *condition = branch->GetCondition();
        // A condition-less branch that is not first prints ELSE. An ELSE without statements ends
        // the output at END IF.
        if (i == 0) {
            out << "IF ";
        } else if (condition) {
            out << "ELSIF ";
        } else {
            if (!branch->GetStatements())
                break;
            out << "ELSE" << std::endl;
        }
        if (condition)
            condition->PrintVhdl(out, indent);
        // THEN follows every condition. A last branch without condition gets none.
        if (i != count - 1 || condition)
            out << " THEN" << std::endl;
        if (branch->GetStatements())
            branch->GetStatements()->PrintVhdl(out, indent + 1);
        CSSymbol::IndentVhdl(out, indent);
    }
    out << "END IF ;" << std::endl;
}

void CSIfStmt::Serialize(CArchive &archive)
{
    CSStatement::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteObject(m_branches);
        return;
    }
    archive >> m_branches;
    // The loaded list must hold only CSIfPart elements, since Simplify and PrintVhdl cast without
    // checking.
    VhdlStmtRequireElements(m_branches, RUNTIME_CLASS(CSIfPart));
}

// ---------------------------------------------------------------------------------------
// CSIfPart

CSIfPart::CSIfPart(CSExpr *condition, CSStatementArray *statements)
    : CSStatement(nullptr, nullptr), m_condition(condition), m_statements(statements)
{
}

CSIfPart::CSIfPart(const CSIfPart &other)
    : CSStatement(other), m_condition(other.m_condition ? other.m_condition->Dup() : nullptr),
      m_statements(other.m_statements ? other.m_statements->Dup() : nullptr)
{
}

// The branch owns both its condition and its statement list.
CSIfPart::~CSIfPart()
{
    delete m_condition;
    delete m_statements;
}

void CSIfPart::EvalCondition()
{
    if (m_condition)
        CSExpr::EVALStatic(m_condition);
}

// Always null, so the IF keeps this branch. Pruning by the condition is done by
// CSIfStmt::Simplify.
CSStatementArray *CSIfPart::Simplify()
{
    if (m_statements)
        m_statements->Simplify();
    return nullptr;
}

void CSIfPart::Serialize(CArchive &archive)
{
    CSStatement::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteObject(m_condition);
        archive.WriteObject(m_statements);
        return;
    }
    // Read in the same order as written: condition, then statements.
    archive >> m_condition >> m_statements;
}

// ---------------------------------------------------------------------------------------
// CSWhenElseStmt

void CSWhenElseStmt::PrintVhdl(std::ostream &out, int indent) const
{
    // A comment, so that the text stays VHDL.
    out << "-- Actually, a when/else statement" << std::endl;
    CSIfStmt::PrintVhdl(out, indent);
}
