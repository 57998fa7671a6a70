// Variables: printing and the mode of variable parameters.
#include "VhdlTypes/CSVariable.h"

#include "VhdlTypes/VhdlTypesInternal.h"

IMPLEMENT_SERIAL(CSVariable, CSName, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSSharedVariable, CSVariable, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSVariableParam, CSVariable, VERSIONABLE_SCHEMA | 1)

void CSVariable::PrintVhdl(std::ostream &out, int indent) const
{
    // An object alias prints through PrintObjectAlias with ": " passed in, and returns here so
    // that the VARIABLE declaration is not printed as well.
    if (IsAlias()) {
        PrintObjectAlias(out, indent, ": ");
        return;
    }
    PrintObjectDeclaration(out, indent, "VARIABLE ", "", true);
}

void CSVariableParam::Serialize(CArchive &archive)
{
    // The CSVariable fields come first and the mode byte after them, so loading reads them back in
    // the order they were stored.
    CSVariable::Serialize(archive);
    VhdlTypesSerializeMode(archive, m_mode);
}
