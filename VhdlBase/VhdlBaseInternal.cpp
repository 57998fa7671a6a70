// Archive helpers of the symbol model.
#include "VhdlBase/VhdlBaseInternal.h"

#include "VhdlBase/CSUnitServices.h"

unsigned VhdlBaseStoredVersion(CArchive &archive, const CRuntimeClass *cls)
{
    auto *versioned = dynamic_cast<CSArchive *>(&archive);
    if (!versioned || versioned->IsSchemaReadDisabled())
        return 1;
    return versioned->GetArchivedClassSchema(cls);
}

CSUnitServices *VhdlBaseDocumentUnit(CArchive &archive)
{
    return dynamic_cast<CSUnitServices *>(static_cast<CObject *>(archive.m_pDocument));
}
