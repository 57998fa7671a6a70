// CSProcess, the process statement, which also stands for a concurrent statement that the
// analyser wraps in a process.
#pragma once

#include <vector>

#include "VhdlStmt/CSStatement.h"

class CSRTProcessBase;

class CSProcess : public CSStatement {
    DECLARE_SERIAL(CSProcess)

public:
    // Takes the sensitivity list (null without one) and the statements; the analyser sets
    // the scope, the label and the flags afterwards.
    CSProcess(CSExprArray *sensitivity, CSStatementArray *statements);
    CSProcess(const CSProcess &other);
    ~CSProcess() override;

    // The prefix, the sensitivity list, the statements.
    void Serialize(CArchive &archive) override;
    CSExpr *Dup() const override { return new CSProcess(*this); }
    // PROCESS (sensitivity), the region's declarations, BEGIN, the statements, END PROCESS.
    void PrintVhdl(std::ostream &out, int indent) const override;
    CSStatementArray *GetStatements() const override { return m_statements; }
    int IsAProcess() const override { return 1; }
    // Simplifies the statements in place; a process stays.
    CSStatementArray *Simplify() override;

    int HasSensitivity() const { return m_sensitivity ? 1 : 0; }
    CSExprArray *GetSensitivity() const { return m_sensitivity; }
    // Each setter deletes what it replaces.
    void SetSensitivity(CSExprArray *sensitivity);
    void SetStatements(CSStatementArray *statements);

    // The driver list: the longest static prefixes of the targets the process assigns,
    // none covering another. It grows while the body is generated and the prolog turns
    // each entry into drivers. Entries point into the statements' targets.
    void AddDriver(const CSExpr *target);
    const std::vector<const CSExpr *> &GetDrivers() const { return m_drivers; }
    void ClearDrivers() { m_drivers.clear(); }

    // The run-time process of the statement: a wire, a process with a sensitivity list or
    // one with WAIT statements, its body generated into the body section and its drivers
    // and sensitivity into the prolog.
    void StmtCodeGen(CSElabInfo *info, POSITION at) override;
    // A wire process standing for the whole process, or null when it must run code.
    CSRTProcessBase *StmtCodeGenWire(CSElabInfo *info);

protected:
    CSProcess() = default; // dynamic creation

private:
    CSExprArray *m_sensitivity = nullptr;     // signal names; owned
    CSStatementArray *m_statements = nullptr; // owned
    std::vector<const CSExpr *> m_drivers;    // not copied: only a generation fills it
};
