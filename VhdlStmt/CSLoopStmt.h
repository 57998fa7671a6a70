// CSLoopStmt, the LOOP statement with its iteration schemes CSWhilePart and CSForPart, and
// the statements that leave or continue a loop, CSNextStmt and CSExitStmt.
#pragma once

#include "VhdlStmt/CSStatement.h"

class CSConstant;

class CSLoopStmt : public CSStatement {
    DECLARE_SERIAL(CSLoopStmt)

public:
    // Takes the scheme (a CSWhilePart, a CSForPart, or null for a plain loop) and the body;
    // the loop is reported where its scheme was written.
    CSLoopStmt(CSStatement *scheme, CSStatementArray *body);
    // The scheme maps through the running duplication; the label positions are not copied.
    CSLoopStmt(const CSLoopStmt &other);
    ~CSLoopStmt() override;

    // The prefix, the scheme, the body.
    void Serialize(CArchive &archive) override;
    CSExpr *Dup() const override { return new CSLoopStmt(*this); }
    void PrintVhdl(std::ostream &out, int indent) const override;
    // The body.
    CSStatementArray *GetStatements() const override { return m_body; }
    void StmtCodeGen(CSElabInfo *info, POSITION at) override;
    // An empty list when the scheme never iterates or a FOR loop has nothing to do; the
    // body is simplified in place.
    CSStatementArray *Simplify() override;

    CSStatement *GetLoopScheme() const { return m_scheme; }
    // Each setter deletes what it replaces.
    void SetLoopScheme(CSStatement *scheme);
    void SetStatements(CSStatementArray *body);
    // Where elaboration keeps the code labels that NEXT and EXIT jump to; empty when the
    // loop is built, copied or read.
    POSITION &GetNextLabelPosition() { return m_nextLabel; }
    POSITION &GetExitLabelPosition() { return m_exitLabel; }

protected:
    CSLoopStmt() = default; // dynamic creation

private:
    CSStatement *m_scheme = nullptr;    // CSWhilePart or CSForPart; owned
    CSStatementArray *m_body = nullptr; // owned
    POSITION m_nextLabel = nullptr;     // set and read by elaboration only
    POSITION m_exitLabel = nullptr;     // set and read by elaboration only
};

// WHILE condition: printed by its loop.
class CSWhilePart : public CSStatement {
    DECLARE_SERIAL(CSWhilePart)

public:
    explicit CSWhilePart(CSExpr *condition);
    CSWhilePart(const CSWhilePart &other);
    ~CSWhilePart() override;

    // The prefix, the condition.
    void Serialize(CArchive &archive) override;
    CSExpr *Dup() const override { return new CSWhilePart(*this); }
    // "WHILE condition ", without prefix or line end.
    void PrintVhdl(std::ostream &out, int indent) const override;
    // Folds the condition; an empty list when it is constant FALSE.
    CSStatementArray *Simplify() override;

    CSExpr *GetCondition() const { return m_condition; }
    // Deletes the old condition.
    void SetCondition(CSExpr *condition);

protected:
    CSWhilePart() = default; // dynamic creation

private:
    CSExpr *m_condition = nullptr; // owned
};

// FOR parameter IN range: printed by its loop.
class CSForPart : public CSStatement {
    DECLARE_SERIAL(CSForPart)

public:
    CSForPart(CSConstant *parameter, CSExpr *range);
    // The parameter maps through the running duplication.
    CSForPart(const CSForPart &other);
    ~CSForPart() override;

    // The prefix, the parameter as a reference, the range.
    void Serialize(CArchive &archive) override;
    CSExpr *Dup() const override { return new CSForPart(*this); }
    // "FOR parameter IN range ", without prefix or line end.
    void PrintVhdl(std::ostream &out, int indent) const override;
    // Folds the range in place; an empty list when it is a locally static null range
    // between literals, so that the loop goes.
    CSStatementArray *Simplify() override;

    CSExpr *GetRange() const { return m_range; }
    // Deletes the old range.
    void SetRange(CSExpr *range);
    CSConstant *GetVariable() const { return m_parameter; }
    void SetVariable(CSConstant *parameter) { m_parameter = parameter; }

protected:
    CSForPart() = default; // dynamic creation

private:
    CSConstant *m_parameter = nullptr; // the loop parameter, a symbol of the loop's region
    CSExpr *m_range = nullptr;         // the discrete range; owned
};

// What NEXT and EXIT share: an optional condition and the loop they jump in.
class CSLoopJumpStmt : public CSStatement {
public:
    ~CSLoopJumpStmt() override;

    // The prefix, the condition, the loop as a reference.
    void Serialize(CArchive &archive) override;
    void PrintVhdl(std::ostream &out, int indent) const override;

    CSExpr *GetCondition() const { return m_condition; }
    // Deletes the old condition.
    void SetCondition(CSExpr *condition);
    CSStatement *GetStatement() const { return m_loop; }
    // A jump to the loop's next label (NEXT) or exit label (EXIT).
    void StmtCodeGen(CSElabInfo *info, POSITION at) override;
    void SetStatement(CSStatement *loop) { m_loop = loop; }

protected:
    // The loop is the CSLoopStmt jumped in; it is not owned.
    CSLoopJumpStmt(CSExpr *condition, CSStatement *loop);
    // During a duplication the loop maps to its copy.
    CSLoopJumpStmt(const CSLoopJumpStmt &other);
    CSLoopJumpStmt() = default; // dynamic creation
    // "NEXT " or "EXIT ".
    virtual const char *Keyword() const = 0;

private:
    CSExpr *m_condition = nullptr; // null: unconditional; owned
    CSStatement *m_loop = nullptr; // the CSLoopStmt; owned by its list
};

// NEXT [label] [WHEN condition].
class CSNextStmt : public CSLoopJumpStmt {
    DECLARE_SERIAL(CSNextStmt)

public:
    CSNextStmt(CSExpr *condition, CSStatement *loop) : CSLoopJumpStmt(condition, loop) {}
    CSExpr *Dup() const override { return new CSNextStmt(*this); }

protected:
    CSNextStmt() = default; // dynamic creation
    const char *Keyword() const override { return "NEXT "; }
};

// EXIT [label] [WHEN condition].
class CSExitStmt : public CSLoopJumpStmt {
    DECLARE_SERIAL(CSExitStmt)

public:
    CSExitStmt(CSExpr *condition, CSStatement *loop) : CSLoopJumpStmt(condition, loop) {}
    CSExpr *Dup() const override { return new CSExitStmt(*this); }

protected:
    CSExitStmt() = default; // dynamic creation
    const char *Keyword() const override { return "EXIT "; }
};
