// CSReportStmt, the REPORT statement, and CSAssertStmt, the ASSERT statement.
#pragma once

#include "VhdlStmt/CSStatement.h"

class CSReportStmt : public CSStatement {
    DECLARE_SERIAL(CSReportStmt)

public:
    // Takes the message and the severity; either may be null.
    CSReportStmt(CSExpr *report, CSExpr *severity);
    CSReportStmt(const CSReportStmt &other);
    ~CSReportStmt() override;

    // The prefix, the message, the severity.
    void Serialize(CArchive &archive) override;
    CSExpr *Dup() const override { return new CSReportStmt(*this); }
    // "REPORT message", then "SEVERITY level" on a line of its own.
    void PrintVhdl(std::ostream &out, int indent) const override;
    void StmtCodeGen(CSElabInfo *info, POSITION at) override;

    // Each setter deletes what it replaces.
    void SetReportExpr(CSExpr *report);
    void SetSeverityExpr(CSExpr *severity);
    CSExpr *GetReportExpr() const { return m_report; }
    CSExpr *GetSeverityExpr() const { return m_severity; }

protected:
    CSReportStmt() = default; // dynamic creation
    // The REPORT and SEVERITY clauses; a clause that follows text (continued) starts a new
    // line at the statement's indentation.
    void PrintClauses(std::ostream &out, int indent, bool continued) const;

private:
    CSExpr *m_report = nullptr;   // owned
    CSExpr *m_severity = nullptr; // owned
};

class CSAssertStmt : public CSReportStmt {
    DECLARE_SERIAL(CSAssertStmt)

public:
    CSAssertStmt(CSExpr *condition, CSExpr *report, CSExpr *severity);
    CSAssertStmt(const CSAssertStmt &other);
    ~CSAssertStmt() override;

    // The report part, then the condition.
    void Serialize(CArchive &archive) override;
    CSExpr *Dup() const override { return new CSAssertStmt(*this); }
    // "ASSERT condition", then the REPORT and SEVERITY clauses on lines of their own.
    void PrintVhdl(std::ostream &out, int indent) const override;
    void StmtCodeGen(CSElabInfo *info, POSITION at) override;

    // Deletes the old condition.
    void SetCondition(CSExpr *condition);
    CSExpr *GetCondition() const { return m_condition; }

protected:
    CSAssertStmt() = default; // dynamic creation

private:
    CSExpr *m_condition = nullptr; // owned
};
