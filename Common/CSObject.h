// CSObject, the root of every persistent class, and CSArchive, the archive that records
// once per archive the version each class was written with.
#pragma once

#include "Platform/CArchive.h"
#include "Platform/CMap.h"
#include "Platform/CObject.h"

class CSArchive;

// Serial, version 1, versionable. Every persistent class derives from it, declares itself
// serial with VERSIONABLE_SCHEMA in its schema word, and calls its base's Serialize first,
// so that the class records of the object come before any of its fields.
class CSObject : public CObject {
    DECLARE_SERIAL(CSObject)

public:
    ~CSObject() override = default;
    // Writes or reads the class records of the object's most derived class and of those
    // of its bases that the archive has not seen yet. The archive must be a CSArchive.
    void Serialize(CArchive& archive) override;
    int IsVersionedSerializable() const { return 1; }

protected:
    CSObject() = default;
    CSObject(const CSObject&) = default;
    CSObject& operator=(const CSObject&) = default;
};

class CSArchive : public CArchive {
public:
    CSArchive(CFile* file, unsigned int mode, int bufferSize = 4096, void* buffer = nullptr);
    ~CSArchive() override = default;

    // The version cls had when the archive was written: the current one for versions 0
    // and 1, else the stored one that differs from it, else the current one. Readers take
    // 1 instead when IsSchemaReadDisabled is set.
    unsigned int GetArchivedClassSchema(const CRuntimeClass* cls) const;
    // For archives written without class records: loading then skips them.
    void DisableReadSerialize() { m_disableReadSerialize = 1; }
    int IsSchemaReadDisabled() const { return m_disableReadSerialize; }

private:
    friend class CSObject;
    void SerializeClassSchema(const CRuntimeClass* cls);

    PointerIndexMap m_classMap;     // classes whose records this archive wrote or read -> 1
    ClassIndexCache m_knownClasses; // before m_classMap
    int m_disableReadSerialize = 0; // nonzero: loading reads no class records
};
