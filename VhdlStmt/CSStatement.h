// CSStatement, the root of the sequential and concurrent statements.
#pragma once

#include "Expressions/CSExpr.h"

class CSStatement : public CSExpr {
public:
    ~CSStatement() override = default;

    // Emits the statement's intermediate code at the position of the elaboration state's
    // current code stream; the process and the sequential statements supply their own,
    // elaboration owns the bodies.
    virtual void StmtCodeGen(CSElabInfo *info, POSITION at);

protected:
    CSStatement() = default;
    // Records the copy in the running duplication before anything nested is copied, so
    // that references from nested statements find it.
    CSStatement(const CSStatement &other);
};
