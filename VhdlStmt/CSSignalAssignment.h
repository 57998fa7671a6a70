// CSSignalAssignment and CSVariableAssignment, the assignment statements.
#pragma once

#include "VhdlStmt/CSStatement.h"

class CSProcess;
class CSRTProcessBase;

// The delay mechanism of a signal assignment, one bit of its record.
enum CSDelayMechanism : BYTE {
    CSDelayInertial = 0, // with or without a reject time
    CSDelayTransport = 1,
};

class CSSignalAssignment : public CSStatement {
    DECLARE_SERIAL(CSSignalAssignment)

public:
    // Takes the target and the waveform (CSWaveExpr elements; null for UNAFFECTED);
    // inertial without reject time.
    CSSignalAssignment(CSExpr *target, CSExprArray *waveform);
    CSSignalAssignment(const CSSignalAssignment &other);
    ~CSSignalAssignment() override;

    // The prefix, the target, the waveform, the reject time, the mechanism in a byte.
    void Serialize(CArchive &archive) override;
    CSExpr *Dup() const override { return new CSSignalAssignment(*this); }
    void PrintVhdl(std::ostream &out, int indent) const override;
    int IsAssignmentStmt() const override { return 1; }
    int IsSigAssignmentStmt() const override { return 1; }

    CSExpr *GetTarget() const { return m_target; }
    // Replaces the target, deleting the old one only when del is nonzero.
    void SetTarget(CSExpr *target, int del);
    CSExprArray *GetWaveform() const { return m_waveform; }
    // Deletes the old waveform.
    void SetWaveform(CSExprArray *waveform);
    CSExpr *GetRejectExpr() const { return m_reject; }
    // Replaces the reject time (deleting the old one); the assignment becomes inertial.
    void SetRejectExpr(CSExpr *reject);
    CSDelayMechanism GetDelayMechanism() const { return m_mechanism; }
    // TRANSPORT never keeps a reject time: it is deleted.
    void SetDelayMechanism(CSDelayMechanism mechanism);
    // Folds the target, each waveform element and the reject time in place.
    void EvalStaticExprs();
    // A wire process from the value's signal onto the target when the assignment of the
    // process is a plain copy of one signal (no code at all); null otherwise.
    CSRTProcessBase *StmtCodeGenWire(CSElabInfo *info, CSProcess *process);

    // The delay mechanism, the waveform elements' delays and drives, the target's drivers
    // (CSSignalAssignCodeGen.cpp).
    void StmtCodeGen(CSElabInfo *info, POSITION at) override;
    // Gives the targets that need a driver of the running process (each element of an
    // aggregate target) to the enclosing process's driver list. In a subprogram a target
    // based on a parameter needs none (the caller drives the actual); any other there
    // needs an enclosing process, else CSVHE0023 is reported at the target. Outside a
    // subprogram a missing process is an internal error. Answers the number of targets
    // registered, or -1 when the target was refused.
    static int RegisterDrivers(CSElabInfo *info, const CSExpr *target);

protected:
    CSSignalAssignment() = default; // dynamic creation

private:
    CSExpr *m_target = nullptr;        // owned
    CSExprArray *m_waveform = nullptr; // null: UNAFFECTED; owned
    CSExpr *m_reject = nullptr;        // the time after REJECT; owned
    CSDelayMechanism m_mechanism = CSDelayInertial;
};

class CSVariableAssignment : public CSStatement {
    DECLARE_SERIAL(CSVariableAssignment)

public:
    CSVariableAssignment(CSExpr *target, CSExpr *value);
    CSVariableAssignment(const CSVariableAssignment &other);
    ~CSVariableAssignment() override;

    // The prefix, the target, the value.
    void Serialize(CArchive &archive) override;
    CSExpr *Dup() const override { return new CSVariableAssignment(*this); }
    void PrintVhdl(std::ostream &out, int indent) const override;
    int IsAssignmentStmt() const override { return 1; }
    int IsVarAssignmentStmt() const override { return 1; }
    void StmtCodeGen(CSElabInfo *info, POSITION at) override;

    CSExpr *GetTarget() const { return m_target; }
    CSExpr *GetValue() const { return m_value; }
    // Each replaces its expression, deleting the old one only when del is nonzero.
    void SetTarget(CSExpr *target, int del);
    void SetValue(CSExpr *value, int del);
    // Folds the target and the value in place.
    void EvalStaticExprs();

protected:
    CSVariableAssignment() = default; // dynamic creation

private:
    CSExpr *m_target = nullptr; // owned
    CSExpr *m_value = nullptr;  // owned
};
