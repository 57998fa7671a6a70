// CSObject and CSArchive: the per-archive record of class versions.
#include "Common/CSObject.h"

#include "Common/CSError.h"

IMPLEMENT_SERIAL(CSObject, CObject, VERSIONABLE_SCHEMA | 1)

void CSObject::Serialize(CArchive& archive)
{
    auto* versioned = dynamic_cast<CSArchive*>(&archive);
    if (!versioned) {
        CSINTERR("a persistent object was serialised through an archive without class records");
        return;
    }
    versioned->SerializeClassSchema(GetRuntimeClass());
}

CSArchive::CSArchive(CFile* file, unsigned int mode, int bufferSize, void* buffer)
    : CArchive(file, mode, bufferSize, buffer)
{
}

void CSArchive::SerializeClassSchema(const CRuntimeClass* cls)
{
    if (m_disableReadSerialize && IsLoading())
        return;
    // Most derived first; the walk stops at the first class this archive already knows.
    for (; cls && !m_classMap.Find(cls); cls = cls->GetBaseClass()) {
        if (cls->m_wSchema != NON_SERIAL_SCHEMA)
            SerializeClass(cls);
        m_classMap.Insert(cls, 1);
    }
}

unsigned int CSArchive::GetArchivedClassSchema(const CRuntimeClass* cls) const
{
    UINT current = cls->m_wSchema & ~VERSIONABLE_SCHEMA;
    UINT stored = current;
    if (current <= 1 || !LookupSchemaMap(cls, stored))
        return current;
    return stored;
}
