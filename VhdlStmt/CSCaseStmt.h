// CSCaseStmt, the CASE statement with its CSWhenPart alternatives, and CSWithSelectStmt,
// the selected signal assignment kept as a CASE of signal assignments.
#pragma once

#include <vector>

#include "VhdlStmt/CSStatement.h"

class CSCodeLabel;

class CSCaseStmt : public CSStatement {
    DECLARE_SERIAL(CSCaseStmt)

public:
    // Takes the selector and the alternatives (CSWhenPart), in source order.
    CSCaseStmt(CSExpr *selector, CSStatementArray *alternatives);
    CSCaseStmt(const CSCaseStmt &other);
    ~CSCaseStmt() override;

    // The prefix, the selector, the alternatives.
    void Serialize(CArchive &archive) override;
    CSExpr *Dup() const override { return new CSCaseStmt(*this); }
    void PrintVhdl(std::ostream &out, int indent) const override;
    // The alternatives.
    CSStatementArray *GetStatements() const override { return m_alternatives; }
    void StmtCodeGen(CSElabInfo *info, POSITION at) override;
    // The dispatch by a jump table when every choice is a literal or a range of
    // literals and the values are dense enough; 0 (nothing emitted) otherwise. labels
    // are the alternatives' labels in order, selector the selector's value.
    int StmtCodeGenTable(CSElabInfo *info, const std::vector<CSCodeLabel *> &labels,
                         const CSEId &selector);
    // Folds the selector and simplifies each alternative's statements; a CASE stays.
    CSStatementArray *Simplify() override;

    CSExpr *GetCaseExpr() const { return m_selector; }
    // Replaces the selector, deleting the old one only when keep is 0.
    void SetCaseExpr(CSExpr *selector, int keep);
    // Deletes the old alternatives.
    void SetStatements(CSStatementArray *alternatives);

protected:
    CSCaseStmt() = default; // dynamic creation

private:
    CSExpr *m_selector = nullptr;               // owned
    CSStatementArray *m_alternatives = nullptr; // CSWhenPart elements; owned
};

// One alternative; without choices it is the OTHERS alternative.
class CSWhenPart : public CSStatement {
    DECLARE_SERIAL(CSWhenPart)

public:
    CSWhenPart(CSExprArray *choices, CSStatementArray *statements);
    CSWhenPart(const CSWhenPart &other);
    ~CSWhenPart() override;

    // The prefix, the choices, the statement list.
    void Serialize(CArchive &archive) override;
    CSExpr *Dup() const override { return new CSWhenPart(*this); }
    CSStatementArray *GetStatements() const override { return m_statements; }
    // Simplifies the statements in place; the alternative stays.
    CSStatementArray *Simplify() override;

    CSExprArray *GetChoices() const { return m_choices; }
    // Each setter deletes the old list.
    void SetChoices(CSExprArray *choices);
    void SetStatements(CSStatementArray *statements);

protected:
    CSWhenPart() = default; // dynamic creation

private:
    CSExprArray *m_choices = nullptr;         // values and ranges; null for OTHERS; owned
    CSStatementArray *m_statements = nullptr; // owned
};

// A selected signal assignment: each alternative holds the assignment of its choices.
class CSWithSelectStmt : public CSCaseStmt {
    DECLARE_SERIAL(CSWithSelectStmt)

public:
    CSWithSelectStmt(CSExpr *selector, CSStatementArray *alternatives)
        : CSCaseStmt(selector, alternatives)
    {
    }
    CSWithSelectStmt(const CSWithSelectStmt &other) = default;

    CSExpr *Dup() const override { return new CSWithSelectStmt(*this); }
    // A VHDL comment line naming the form, then the CASE text.
    void PrintVhdl(std::ostream &out, int indent) const override;
    // One marker for the statement, then the CASE without markers of its own.
    void StmtCodeGen(CSElabInfo *info, POSITION at) override;

protected:
    CSWithSelectStmt() = default; // dynamic creation
};
