// CSReturnStmt, the RETURN statement, and CSNullStmt, the NULL statement.
#pragma once

#include "VhdlStmt/CSStatement.h"

class CSReturnStmt : public CSStatement {
    DECLARE_SERIAL(CSReturnStmt)

public:
    // Takes the value; null in a procedure.
    explicit CSReturnStmt(CSExpr *expression);
    CSReturnStmt(const CSReturnStmt &other);
    ~CSReturnStmt() override;

    // The prefix, the value.
    void Serialize(CArchive &archive) override;
    CSExpr *Dup() const override { return new CSReturnStmt(*this); }
    void PrintVhdl(std::ostream &out, int indent) const override;
    int IsReturnStmt() const override { return 1; }
    void StmtCodeGen(CSElabInfo *info, POSITION at) override;

    CSExpr *GetExpr() const { return m_expression; }
    // Deletes the old value.
    void SetExpr(CSExpr *expression);
    // Folds the value in place.
    void EvalStaticExprs();

protected:
    CSReturnStmt() = default; // dynamic creation

private:
    CSExpr *m_expression = nullptr; // owned
};

class CSNullStmt : public CSStatement {
    DECLARE_SERIAL(CSNullStmt)

public:
    CSNullStmt() : CSStatement(nullptr, nullptr) {}
    CSNullStmt(const CSNullStmt &other) = default;

    CSExpr *Dup() const override { return new CSNullStmt(*this); }
    void PrintVhdl(std::ostream &out, int indent) const override;
    // Always an empty list: NULL vanishes from simplified lists.
    CSStatementArray *Simplify() override { return new CSStatementArray; }
    void StmtCodeGen(CSElabInfo *info, POSITION at) override;
};
