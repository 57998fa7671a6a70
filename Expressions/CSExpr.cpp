// The expression base: the defaults of the node operations.
#include "Expressions/CSExpr.h"

IMPLEMENT_SERIAL(CSExpr, CSObject, VERSIONABLE_SCHEMA | 2)

CSExpr *CSExpr::Dup() const
{
    return nullptr;
}

void CSExpr::PrintVhdl(std::ostream &out, int indent) const {}
