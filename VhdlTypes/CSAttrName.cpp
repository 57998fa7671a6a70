// Attribute declarations: printing.
#include "VhdlTypes/CSAttrName.h"

#include "VhdlTypes/CSType.h"

IMPLEMENT_SERIAL(CSAttrName, CSName, VERSIONABLE_SCHEMA | 1)

void CSAttrName::PrintVhdl(std::ostream &out, int indent) const
{
    IndentVhdl(out, indent);
    const CSType *type = GetType();
    out << "ATTRIBUTE " << GetNameStr() << ":" << (type ? type->GetNameStr() : "") << ";"
        << std::endl;
}
