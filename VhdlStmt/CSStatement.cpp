// The statement base: copying during a duplication.
#include "VhdlStmt/CSStatement.h"

#include "VhdlBase/CSSymTable.h"

CSStatement::CSStatement(const CSStatement &other) : CSExpr(other)
{
    if (CSSymTable::SymbolMapAvailable)
        CSSymTable::SetStatementMap(&other, this);
}
