// CSIfStmt, the IF statement with its CSIfPart branches, and CSWhenElseStmt, the
// conditional signal assignment kept as an IF of signal assignments.
#pragma once

#include "VhdlStmt/CSStatement.h"

class CSIfStmt : public CSStatement {
    DECLARE_SERIAL(CSIfStmt)

public:
    // Takes the branches (CSIfPart): IF, the ELSIFs, then an ELSE without condition.
    explicit CSIfStmt(CSStatementArray *branches);
    CSIfStmt(const CSIfStmt &other);
    ~CSIfStmt() override;

    // The prefix, then the branch list.
    void Serialize(CArchive &archive) override;
    CSExpr *Dup() const override { return new CSIfStmt(*this); }
    void PrintVhdl(std::ostream &out, int indent) const override;
    // The branch list.
    CSStatementArray *GetStatements() const override { return m_branches; }
    void StmtCodeGen(CSElabInfo *info, POSITION at) override;
    // Folds the conditions, drops the branches that can never run, and answers the
    // statements of a branch that always runs; an IF with branches left stays.
    CSStatementArray *Simplify() override;

    // Deletes the old branch list.
    void SetStatements(CSStatementArray *branches);
    // A small IF of one assignment or RETURN a branch as conditional instructions: 1 when
    // it generated the whole statement, 0 (nothing emitted) when the ordinary code must
    // be generated (CSIfOptCodeGen.cpp).
    int StmtCodeGenOpt(CSElabInfo *info);

protected:
    CSIfStmt() = default; // dynamic creation

private:
    CSStatementArray *m_branches = nullptr; // CSIfPart elements; owned
};

// One branch; without condition it is the ELSE branch.
class CSIfPart : public CSStatement {
    DECLARE_SERIAL(CSIfPart)

public:
    CSIfPart(CSExpr *condition, CSStatementArray *statements);
    CSIfPart(const CSIfPart &other);
    ~CSIfPart() override;

    // The prefix, the condition, the statement list.
    void Serialize(CArchive &archive) override;
    CSExpr *Dup() const override { return new CSIfPart(*this); }
    CSStatementArray *GetStatements() const override { return m_statements; }
    void StmtCodeGen(CSElabInfo *info, POSITION at) override;
    // Simplifies the statements in place; the branch stays.
    CSStatementArray *Simplify() override;

    CSExpr *GetCondition() const { return m_condition; }
    // Folds the condition in place.
    void EvalCondition();

protected:
    CSIfPart() = default; // dynamic creation
    friend class CSIfStmt;
    // Forgets the statement list without deleting it: the IF hands it on.
    void ClearStmts() { m_statements = nullptr; }

private:
    CSExpr *m_condition = nullptr;            // null for ELSE; owned
    CSStatementArray *m_statements = nullptr; // owned
};

// A conditional signal assignment: each branch holds the assignment of one choice.
class CSWhenElseStmt : public CSIfStmt {
    DECLARE_SERIAL(CSWhenElseStmt)

public:
    explicit CSWhenElseStmt(CSStatementArray *branches) : CSIfStmt(branches) {}
    CSWhenElseStmt(const CSWhenElseStmt &other) = default;

    CSExpr *Dup() const override { return new CSWhenElseStmt(*this); }
    // A VHDL comment line naming the form, then the IF text.
    void PrintVhdl(std::ostream &out, int indent) const override;
    // One marker for the statement, then the IF without markers of its own.
    void StmtCodeGen(CSElabInfo *info, POSITION at) override;

protected:
    CSWhenElseStmt() = default; // dynamic creation
};
