// Attribute declarations: printing.
#include "VhdlTypes/CSAttrName.h"

// Prints ATTRIBUTE name:type; using the type name from the CSName part.
IMPLEMENT_SERIAL(CSAttrName, CSName, VERSIONABLE_SCHEMA | 1)

void CSAttrName::PrintVhdl(std::ostream &out, int indent) const
{
    IndentVhdl(out, indent);
    out << "ATTRIBUTE " << GetNameStr() << ":" << GetTypeNameStr() << ";" << std::endl;
}
