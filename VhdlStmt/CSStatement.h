// CSStatement, the root of the sequential and concurrent statements.
#pragma once

#include "Expressions/CSExpr.h"

class CSStatement : public CSExpr {
public:
    ~CSStatement() override = default;

protected:
    CSStatement() = default;
    // Records the copy in the running duplication before anything nested is copied, so
    // that references from nested statements find it.
    CSStatement(const CSStatement &other);
};
