// The expression base: the defaults of the node operations.
#include "Expressions/CSExpr.h"

#include "Common/CSError.h"

IMPLEMENT_SERIAL(CSExpr, CSObject, VERSIONABLE_SCHEMA | 2)

CSExpr *CSExpr::Dup() const
{
    return nullptr;
}

void CSExpr::PrintVhdl(std::ostream &out, int indent) const {}

CSEId CSExpr::CodeGen(CSElabInfo *info, const CSEId *target, int flags)
{
    CSINTERR("not yet elaborated");
    return CSEId::NullId;
}
