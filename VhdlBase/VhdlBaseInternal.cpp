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

void VhdlBaseSerializeObArray(CArchive &archive, CObArray &array, const CRuntimeClass *elementClass)
{
    if (archive.IsStoring()) {
        archive.WriteCount(static_cast<DWORD>(array.GetSize()));
        for (int i = 0; i < array.GetSize(); ++i)
            archive.WriteObject(array.GetAt(i));
        return;
    }
    const DWORD count = archive.ReadCount();
    array.RemoveAll();
    for (DWORD i = 0; i < count; ++i)
        array.Add(archive.ReadObject(elementClass));
}
