// Archive helpers shared by the declared-name classes.
#include "VhdlTypes/VhdlTypesInternal.h"

void VhdlTypesSerializeMode(CArchive &archive, CSPortMode &mode)
{
    if (archive.IsStoring()) {
        archive << static_cast<BYTE>(mode);
        return;
    }
    BYTE stored;
    archive >> stored;
    if (stored > CSModeLinkage)
        VhdlTypesRefuse();
    mode = static_cast<CSPortMode>(stored);
}

void VhdlTypesRefuse()
{
    throw CArchiveException(CArchiveException::genericException);
}
