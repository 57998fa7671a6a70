// REPORT and ASSERT statements: copying, printing and the archive records.
#include "VhdlStmt/CSReportStmt.h"

#include <utility>

#include "VhdlBase/CSSymbol.h"
#include "VhdlStmt/VhdlStmtInternal.h"

IMPLEMENT_SERIAL(CSReportStmt, CSStatement, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSAssertStmt, CSReportStmt, VERSIONABLE_SCHEMA | 1)

// ---------------------------------------------------------------------------------------
// CSReportStmt

CSReportStmt::CSReportStmt(CSExpr *report, CSExpr *severity)
    : CSStatement(nullptr, nullptr), m_report(report), m_severity(severity)
{
}

// Each clause is copied with Dup, so the copy owns trees separate from the original's, and a
// clause that is null stays null.
CSReportStmt::CSReportStmt(const CSReportStmt &other)
    : CSStatement(other), m_report(other.m_report ? other.m_report->Dup() : nullptr),
      m_severity(other.m_severity ? other.m_severity->Dup() : nullptr)
{
}

// Deletes only the two clauses. CSAssertStmt's destructor deletes its condition and leaves these
// to this one.
CSReportStmt::~CSReportStmt()
{
    delete m_report;
    delete m_severity;
}

void CSReportStmt::SetReportExpr(CSExpr *report)
{
    VhdlStmtReplace(m_report, report);
}

void CSReportStmt::SetSeverityExpr(CSExpr *severity)
{
    VhdlStmtReplace(m_severity, severity);
}

void CSReportStmt::PrintClauses(std::ostream &out, int indent, bool continued) const
{
    // The clauses go out in a fixed order, REPORT before SEVERITY, and a null one is skipped
    // without starting a line.
    const std::pair<const char *, const CSExpr *> clauses[] = {{"REPORT ", m_report},
                                                               {"SEVERITY ", m_severity}};
    for (const auto &[keyword, clause] : clauses) {
        if (!clause)
            continue;
        // A continuation line repeats neither the label nor POSTPONED: the text stays VHDL.
        if (continued) {
            out << std::endl;
            CSSymbol::IndentVhdl(out, indent);
        }
        out << keyword;
        clause->PrintVhdl(out, indent);
        // After the first printed clause, each later one starts a new line. With both clauses and
        // continued false, this gives "REPORT m" and then "SEVERITY s" on the next line. With only
        // a severity, SEVERITY stays on the statement's line.
        continued = true;
    }
}

void CSReportStmt::PrintVhdl(std::ostream &out, int indent) const
{
    CSStatement::PrintVhdl(out, indent);
    // Nothing but the prefix comes before the first clause, so that clause stays on the
    // statement's line.
    PrintClauses(out, indent, false);
    out << ";" << std::endl;
}

void CSReportStmt::Serialize(CArchive &archive)
{
    CSStatement::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteObject(m_report);
        archive.WriteObject(m_severity);
        return;
    }
    // Loading reads the two objects in the order they were written; changing either side alone
    // breaks old archives.
    archive >> m_report >> m_severity;
}

// ---------------------------------------------------------------------------------------
// CSAssertStmt

CSAssertStmt::CSAssertStmt(CSExpr *condition, CSExpr *report, CSExpr *severity)
    : CSReportStmt(report, severity), m_condition(condition)
{
}

CSAssertStmt::CSAssertStmt(const CSAssertStmt &other)
    : CSReportStmt(other), m_condition(other.m_condition ? other.m_condition->Dup() : nullptr)
{
}

CSAssertStmt::~CSAssertStmt()
{
    delete m_condition;
}

void CSAssertStmt::SetCondition(CSExpr *condition)
{
    VhdlStmtReplace(m_condition, condition);
}

void CSAssertStmt::PrintVhdl(std::ostream &out, int indent) const
{
    CSStatement::PrintVhdl(out, indent);
    out << "ASSERT ";
    if (m_condition)
        m_condition->PrintVhdl(out, indent);
    // The condition is already printed, so every clause starts its own line. A null condition
    // still leaves "ASSERT " before them.
    PrintClauses(out, indent, true);
    out << ";" << std::endl;
}

void CSAssertStmt::Serialize(CArchive &archive)
{
    // The base part is written first, so an archive holds the prefix, the report, the severity,
    // then the condition.
    CSReportStmt::Serialize(archive);
    if (archive.IsStoring())
        archive.WriteObject(m_condition);
    else
        archive >> m_condition;
}
