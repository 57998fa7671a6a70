// Record elements: the archive record.
#include "VhdlTypes/CSRecordField.h"

// Archives a record element as its name part followed by its position in the record.
IMPLEMENT_SERIAL(CSRecordField, CSName, VERSIONABLE_SCHEMA | 1)

void CSRecordField::Serialize(CArchive &archive)
{
    CSName::Serialize(archive);
    if (archive.IsStoring())
        archive << m_pos;
    else
        archive >> m_pos;
}
