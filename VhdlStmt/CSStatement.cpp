// The statement base: copying during a duplication.
#include "VhdlStmt/CSStatement.h"

#include "Common/CSError.h"
#include "VhdlBase/CSSymTable.h"

CSStatement::CSStatement(const CSStatement &other) : CSExpr(other)
{
    if (CSSymTable::SymbolMapAvailable)
        CSSymTable::SetStatementMap(&other, this);
}

void CSStatement::StmtCodeGen(CSElabInfo *info, POSITION at)
{
    CSINTERR("not yet elaborated");
}
