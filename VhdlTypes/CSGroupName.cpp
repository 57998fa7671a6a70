// Groups: the archive record.
#include "VhdlTypes/CSGroupName.h"

#include "VhdlTypes/VhdlTypesInternal.h"

IMPLEMENT_SERIAL(CSGroupName, CSName, VERSIONABLE_SCHEMA | 1)

void CSGroupName::Serialize(CArchive &archive)
{
    CSName::Serialize(archive);
    // A group is no object: a stored type or value marks a damaged record.
    if (!archive.IsStoring() && (GetType() || GetDefaultValue()))
        VhdlTypesRefuse();
}
