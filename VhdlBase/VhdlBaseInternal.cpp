// Archive helpers of the symbol model.
#include "VhdlBase/VhdlBaseInternal.h"

#include "VhdlBase/CSDesignUnit.h"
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
    return VhdlBaseUnitServicesOf(static_cast<CObject *>(archive.m_pDocument));
}

CSUnitServices *VhdlBaseUnitServicesOf(CObject *object)
{
    // Every symbol reference written or read asks: a design unit is known by a walk of its
    // class chain, where the cross-cast to the second base costs a walk of the C++ type
    // information with a name comparison at each step.
    if (object && object->GetRuntimeClass()->IsDerivedFrom(RUNTIME_CLASS(CSDesignUnit)))
        return static_cast<CSDesignUnit *>(object);
    return dynamic_cast<CSUnitServices *>(object);
}
