// CSWaitStmt, the WAIT statement.
#pragma once

#include "VhdlStmt/CSStatement.h"

class CSWaitStmt : public CSStatement {
    DECLARE_SERIAL(CSWaitStmt)

public:
    // WAIT without clauses, labelled when a label is given.
    explicit CSWaitStmt(CSLabelName *label);
    CSWaitStmt(const CSWaitStmt &other);
    ~CSWaitStmt() override;

    // The prefix, the condition, the timeout, the sensitivity list.
    void Serialize(CArchive &archive) override;
    CSExpr *Dup() const override { return new CSWaitStmt(*this); }
    // "WAIT ON a, b UNTIL c FOR t;"
    void PrintVhdl(std::ostream &out, int indent) const override;

    // Each setter deletes what it replaces.
    void SetCondition(CSExpr *condition);
    void SetTimeout(CSExpr *timeout);
    void SetSensitivity(CSExprArray *sensitivity);
    CSExpr *GetCondition() const { return m_condition; }
    CSExpr *GetTimeout() const { return m_timeout; }
    CSExprArray *GetSensitivity() const { return m_sensitivity; }
    void StmtCodeGen(CSElabInfo *info, POSITION at) override;

protected:
    CSWaitStmt() = default; // dynamic creation

private:
    CSExpr *m_condition = nullptr;        // UNTIL; owned
    CSExpr *m_timeout = nullptr;          // FOR; owned
    CSExprArray *m_sensitivity = nullptr; // ON; owned
};
