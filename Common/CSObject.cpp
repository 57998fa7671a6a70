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

// For the classes that m_knownClasses does not answer: the first object of each class, and
// classes that share a slot of the cache.
void CSArchive::SerializeClassSchema(const CRuntimeClass* cls)
{
    if (m_disableReadSerialize && IsLoading())
        return;
    // Most derived first; the walk stops at the first class this archive already knows.
    for (const CRuntimeClass* walked = cls; walked && !m_classMap.Find(walked);
         walked = walked->GetBaseClass()) {
        if (walked->m_wSchema != NON_SERIAL_SCHEMA)
            SerializeClass(walked);
        m_classMap.Insert(walked, 1);
    }
    m_knownClasses.Store(cls, 1);
}

void CSObject::Serialize(CArchive& archive)
{
    auto* versioned = ClassRecordArchive(archive);
    if (!versioned) {
        CSINTERR("a persistent object was serialised through an archive without class records");
        return;
    }
    // Every persistent object of an archive passes here, and nearly every one finds its
    // class known at the first look.
    const CRuntimeClass* cls = GetRuntimeClass();
    if (!versioned->m_knownClasses.Find(cls))
        versioned->SerializeClassSchema(cls);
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
