// Reports that several files of the expression classes share.
#pragma once

class CSExpr;
class CSFunctionCall;
class CSType;

// CSVHEX0004: no subprogram of the call's designator fits its operands.
void ExpressionsReportNoProfileMatch(const CSFunctionCall *call);

// CSVHEX0053: a value (as decimal text) that type cannot hold, with the type's bounds.
void ExpressionsReportValueOutside(const CSExpr *where, const CSType *type, const char *value);

// Refuses a damaged record of an archive.
[[noreturn]] void ExpressionsRefuse();
