// The generate statements: CSIfGenerate and CSForGenerate, regions of the design hierarchy
// that elaboration expands.
#pragma once

#include "VhdlStmt/CSStatement.h"

class CSBlockStmt;
class CSGenerateParam;

class CSIfGenerate : public CSStatement {
    DECLARE_SERIAL(CSIfGenerate)

public:
    CSIfGenerate(CSExpr *condition, CSStatementArray *statements);
    // The copy has no data location yet.
    CSIfGenerate(const CSIfGenerate &other);
    ~CSIfGenerate() override;

    // The prefix, the condition, the statements.
    void Serialize(CArchive &archive) override;
    CSExpr *Dup() const override { return new CSIfGenerate(*this); }
    void PrintVhdl(std::ostream &out, int indent) const override;
    CSStatementArray *GetStatements() const override { return m_statements; }
    int IsAGenerate() const override { return 1; }

    CSExpr *GetCondition() const { return m_condition; }
    // Each setter deletes what it replaces.
    void SetCondition(CSExpr *condition);
    void SetStatements(CSStatementArray *statements);
    // The frame slot of the condition's value; null id until GenerateProlog.
    CSEId GetGenerateDataLoc() const { return m_dataLoc; }
    // Allocates the slot of the condition's value and emits the code that computes it.
    void GenerateProlog(CSElabInfo *info);

protected:
    CSIfGenerate() = default; // dynamic creation

private:
    CSExpr *m_condition = nullptr;            // owned
    CSStatementArray *m_statements = nullptr; // owned
    CSEId m_dataLoc;                          // set by elaboration; never copied or stored
};

class CSForGenerate : public CSStatement {
    DECLARE_SERIAL(CSForGenerate)

public:
    // The parameter is a symbol of the generate's region; it is not owned.
    CSForGenerate(CSExpr *range, CSGenerateParam *parameter, CSStatementArray *statements);
    // The parameter maps through the running duplication; the copy has no data location.
    CSForGenerate(const CSForGenerate &other);
    ~CSForGenerate() override;

    // The prefix, the range, the parameter as a reference, the statements.
    void Serialize(CArchive &archive) override;
    CSExpr *Dup() const override { return new CSForGenerate(*this); }
    void PrintVhdl(std::ostream &out, int indent) const override;
    CSStatementArray *GetStatements() const override { return m_statements; }
    int IsAGenerate() const override { return 1; }

    CSExpr *GetRange() const { return m_range; }
    CSGenerateParam *GetGenerateParam() const { return m_parameter; }
    // Each setter deletes what it replaces.
    void SetRange(CSExpr *range);
    void SetStatements(CSStatementArray *statements);
    // The three frame slots of the range's data; null id until GenerateProlog.
    CSEId GetGenerateDataLoc() const { return m_dataLoc; }
    // Allocates the slots of the range's data and emits the code that computes them.
    void GenerateProlog(CSElabInfo *info);
    // The block of one iteration, labelled so in the parent region: a copy of the region
    // (a child of the same parent) whose parameter holds the value at position index of
    // the range's type and counts as locally static, with copies of the statements. The
    // caller owns the block; the generate stays as it is.
    CSBlockStmt *GenerateBlock(const char *label, int index) const;

protected:
    CSForGenerate() = default; // dynamic creation

private:
    CSExpr *m_range = nullptr;                // the discrete range; owned
    CSGenerateParam *m_parameter = nullptr;   // a symbol of the generate's region
    CSStatementArray *m_statements = nullptr; // owned
    CSEId m_dataLoc;                          // set by elaboration; never copied or stored
};
