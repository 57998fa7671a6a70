// CSProcedureCall, the procedure call statement.
#pragma once

#include "VhdlStmt/CSStatement.h"

class CSFunctionCall;
class CSProcess;
class CSRTProcessBase;

class CSProcedureCall : public CSStatement {
    DECLARE_SERIAL(CSProcedureCall)

public:
    // Takes the resolved call of the procedure with its associations.
    explicit CSProcedureCall(CSFunctionCall *call);
    CSProcedureCall(const CSProcedureCall &other);
    ~CSProcedureCall() override;

    // The prefix, the call.
    void Serialize(CArchive &archive) override;
    CSExpr *Dup() const override { return new CSProcedureCall(*this); }
    void PrintVhdl(std::ostream &out, int indent) const override;
    void StmtCodeGen(CSElabInfo *info, POSITION at) override;

    CSFunctionCall *GetProc() const { return m_call; }
    // In a record with an enclosing process: the actuals of OUT and INOUT signal formals
    // join the process's driver list, unless they are themselves parameters of the
    // subprogram being generated (CSSignalAssignCodeGen.cpp).
    void GenerateDrivers(CSElabInfo *info);
    // Deletes the old call.
    void SetProc(CSFunctionCall *call);
    // The VITAL wire delay process of a concurrent call, or null.
    CSRTProcessBase *StmtCodeGenWire(CSElabInfo *info, CSProcess *process);

protected:
    CSProcedureCall() = default; // dynamic creation

private:
    CSFunctionCall *m_call = nullptr; // owned
};
