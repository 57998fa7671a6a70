// CSObject and CSArchive: the per-archive record of class versions.
#include "Common/CSObject.h"

#include <typeinfo>

#include "Common/CSError.h"

IMPLEMENT_SERIAL(CSObject, CObject, VERSIONABLE_SCHEMA | 1)

namespace {

// Every persistent object of an archive asks this: the exact class, which saves take, is
// told by one type compare, where dynamic_cast walks the class hierarchy at each call.
CSArchive* ClassRecordArchive(CArchive& archive)
{
    if (typeid(archive) == typeid(CSArchive))
        return static_cast<CSArchive*>(&archive);
    return dynamic_cast<CSArchive*>(&archive);
}

} // namespace

// Inline in CSObject::Serialize, its only caller: every persistent object of an archive
// passes here, and nearly every one finds its class known at the first look.
inline void CSArchive::SerializeClassSchema(const CRuntimeClass* cls)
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

void CSObject::Serialize(CArchive& archive)
{
    auto* versioned = ClassRecordArchive(archive);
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

unsigned int CSArchive::GetArchivedClassSchema(const CRuntimeClass* cls) const
{
    UINT current = cls->m_wSchema & ~VERSIONABLE_SCHEMA;
    UINT stored = current;
    if (current <= 1 || !LookupSchemaMap(cls, stored))
        return current;
    return stored;
}
