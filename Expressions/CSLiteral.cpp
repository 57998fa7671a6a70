// The literal root: what every literal answers.
#include "Expressions/CSLiteral.h"

IMPLEMENT_SERIAL(CSLiteral, CSExpr, VERSIONABLE_SCHEMA | 1)

int CSLiteral::m_nDoSubtypeCheck = 1;

CSExpr *CSLiteral::Dup() const
{
    return nullptr;
}
