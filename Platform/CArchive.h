// CArchive: the persistent object format over a CFile, little-endian, with objects and
// their classes in one index space, every read bounds-checked against the file, and every
// object read given to exactly one owner.
#pragma once

#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Platform/BaseTypes.h"
#include "Platform/CException.h"
#include "Platform/CFile.h"
#include "Platform/CObject.h"
#include "Platform/CString.h"
#include "Platform/ClassIndexCache.h"
#include "Platform/PointerIndexMap.h"

// Stored layout of object and class references. Indices count from 1 in the order in
// which classes and objects first appear (0 is the null object):
//   null object          WORD 0
//   object written before WORD index (index < 0x7FFF), else WORD 0x7FFF, DWORD index
//   class seen before    WORD 0x8000 | index (index < 0x7FFF),
//                        else WORD 0x7FFF, DWORD 0x80000000 | index
//   new class            WORD 0xFFFF, WORD schema, WORD name length, name bytes
// A new object is its class reference followed by the object's own data.
//
// Ownership while loading: every object read belongs to the archive until one owner takes
// it (ReadOwnedObject, the typed extraction operators, or Claim). An owner can take only an
// object whose reading is complete and that nobody has taken, so no object gets two owners
// and no object owns one of the objects it is read inside. Close refuses a read that leaves
// an object without owner; the destructor deletes such objects, so that a failed read,
// however it ends, frees every object exactly once: the unowned ones here, the owned ones
// through their owners.
class CArchive {
public:
    enum Mode : UINT { store = 0, load = 1, bNoFlushOnDelete = 2 };

    // The file stays owned by the caller. A caller's buffer of bufferSize bytes is used
    // in place of an own one.
    CArchive(CFile* file, UINT mode, int bufferSize = 4096, void* buffer = nullptr);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;
    // A storing archive that was not closed writes its buffer out; write errors are lost
    // here, so writers call Close. A loading archive deletes the objects read that no owner
    // took.
    virtual ~CArchive();

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return !IsLoading(); }
    CFile* GetFile() const { return m_pFile; }

    // Storing: writes the buffer to the file. Loading: moves the file back to the first
    // byte not yet consumed.
    void Flush();
    // Flushes and detaches the file (which stays open). Loading: throws
    // CArchiveException(badIndex) when an object read has no owner, since something would
    // refer to an object that nobody frees.
    void Close();
    // Detaches the file without writing the buffer.
    void Abort();

    // Reads up to count bytes; fewer only at the end of the archive.
    UINT Read(void* buffer, UINT count);
    // Reads exactly count bytes or throws CArchiveException(endOfFile).
    void EnsureRead(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);
    // Throws CArchiveException(endOfFile) unless at least count more bytes can be read;
    // readers call it before sizing an allocation by a count taken from the file.
    void CheckAvailable(ULONGLONG count) const;

    CArchive& operator<<(BYTE value) { return Put(value); }
    CArchive& operator<<(char value) { return Put(static_cast<BYTE>(value)); }
    CArchive& operator<<(WORD value) { return Put(value); }
    CArchive& operator<<(short value) { return Put(static_cast<WORD>(value)); }
    CArchive& operator<<(DWORD value) { return Put(value); }
    CArchive& operator<<(int value) { return Put(static_cast<DWORD>(value)); } // also LONG
    CArchive& operator<<(LONGLONG value) { return Put(static_cast<ULONGLONG>(value)); }
    CArchive& operator<<(ULONGLONG value) { return Put(value); }
    CArchive& operator<<(float value) { return Put(std::bit_cast<DWORD>(value)); }
    CArchive& operator<<(double value) { return Put(std::bit_cast<ULONGLONG>(value)); }

    CArchive& operator>>(BYTE& value);
    CArchive& operator>>(char& value);
    CArchive& operator>>(WORD& value);
    CArchive& operator>>(short& value);
    CArchive& operator>>(DWORD& value);
    CArchive& operator>>(int& value);
    CArchive& operator>>(LONGLONG& value);
    CArchive& operator>>(ULONGLONG& value);
    CArchive& operator>>(float& value);
    CArchive& operator>>(double& value);

    // Element counts: WORD below 0xFFFF, else WORD 0xFFFF and a DWORD. A count read back
    // is at most the number of bytes left, since every counted item takes one byte or
    // more; a larger one throws CArchiveException(endOfFile).
    void WriteCount(DWORD count);
    DWORD ReadCount();

    // Writes the object (or the null tag); an object written before in this archive is
    // written as a back reference to it.
    void WriteObject(const CObject* object);
    // Reads a reference to an object, which must be of class requested or a descendant
    // (null: any). A new object is made by its class's factory and stays the archive's
    // until an owner takes it; a back reference returns the object read before. When the
    // object's own reading throws, the object is deleted and later references to it are
    // bad indices. Objects read inside objects nest at most kMaxObjectNesting deep; deeper
    // nesting throws CArchiveException(genericException).
    static constexpr UINT kMaxObjectNesting = 4096;
    CObject* ReadObject(const CRuntimeClass* requested);
    // Reads an object that the caller owns from now on (null stays null): a new object, or
    // a back reference to an object that Claim would accept. Store the result at once
    // where the owner's destructor deletes it.
    CObject* ReadOwnedObject(const CRuntimeClass* requested);
    // Hands an object read by reference to the caller as its owner: it must have been read
    // from this archive, be complete, and have no owner yet; otherwise
    // CArchiveException(badIndex). Null is nothing to take.
    void Claim(const CObject* object);
    bool IsClaimable(const CObject* object) const;
    // Storing: whether the object has been written to this archive already, so that writing
    // it again is a back reference. Loading: whether the object was read from this archive
    // (and lives).
    bool HasWritten(const CObject* object) const;
    bool HasRead(const CObject* object) const;

    void WriteClass(const CRuntimeClass* cls);
    // Reads a class reference; the class must be requested or a descendant (null: any).
    // The schema the class was stored with goes to schema. When an object reference is
    // met instead, its index goes to objectTag and the result is null; without objectTag
    // that is a bad index.
    CRuntimeClass* ReadClass(const CRuntimeClass* requested = nullptr, UINT* schema = nullptr,
                             DWORD* objectTag = nullptr);
    // Writes or reads a class reference; reading sets the object schema.
    void SerializeClass(const CRuntimeClass* cls);

    // The schema of the class last read by ReadObject or SerializeClass; then resets to
    // (UINT)-1.
    UINT GetObjectSchema();
    void SetObjectSchema(UINT schema) { m_nObjectSchema = schema; }

    void* m_pDocument = nullptr; // the caller's context for nested readers; not owned

protected:
    // The version stored for a versionable class whose stored version differs from its
    // current one; false when the archive recorded none for the class.
    bool LookupSchemaMap(const CRuntimeClass* cls, UINT& schema) const;

private:
    enum class ItemState : BYTE { reading, unowned, owned };
    // One entry of the index space while loading.
    struct LoadedItem {
        CRuntimeClass* cls = nullptr; // set for a class entry
        CObject* object = nullptr;    // set for a live object entry
        ItemState state = ItemState::reading;
    };

    // Stores an unsigned value of 1, 2, 4 or 8 bytes, least significant byte first. A save
    // writes a few values for each object of a unit: on a little-endian host a value that fits
    // in the buffer of an archive storing to a file is one store in the caller, and the rest
    // (a full buffer, a detached or loading archive, another host) take the checked path.
    template <class Unsigned>
    CArchive& Put(Unsigned value)
    {
        if constexpr (std::endian::native == std::endian::little) {
            if (m_storeEnd - m_bufCur >= static_cast<std::ptrdiff_t>(sizeof value)) [[likely]] {
                std::memcpy(m_bufCur, &value, sizeof value);
                m_bufCur += sizeof value;
                return *this;
            }
        }
        WriteLittleEndian(value, static_cast<int>(sizeof value));
        return *this;
    }
    [[noreturn]] void Throw(int cause) const;
    // Each throws unless the archive is attached to its file and in that mode.
    void RequireLoading() const;
    void RequireStoring() const;
    void FillBuffer();
    void WriteBuffer();
    void WriteLittleEndian(ULONGLONG value, int bytes);
    ULONGLONG ReadLittleEndian(int bytes);
    void WriteTag(DWORD index, DWORD bigTagFlag, WORD smallTagFlag);
    // WriteClass without the check of the archive's state (its callers made it).
    void WriteClassRecord(const CRuntimeClass* cls);
    // WriteClassRecord for a class that m_classCache does not hold.
    void WriteUncachedClass(const CRuntimeClass* cls);
    DWORD NewIndex();
    CRuntimeClass* ReadNewClass(UINT& schema);
    CObject* LookUpObject(DWORD index, const CRuntimeClass* requested) const;
    // The index of the object entry read for object; 0 when there is none.
    DWORD LoadIndexOf(const CObject* object) const;
    CObject* ReadObjectAt(const CRuntimeClass* requested, DWORD* index);
    CObject* ReadNewObject(CRuntimeClass* cls, UINT schema, DWORD* index);
    void ClaimAt(DWORD index);
    void DeleteUnowned();

    CFile* m_pFile;
    UINT m_nMode;
    CString m_strFileName;           // for exception texts
    // Null when the caller gave the buffer. Left uninitialised: bytes are read only after
    // they were written or filled from the file, and zeroing 64 KB for each unit archive
    // cost the analyser more than writing most units.
    std::unique_ptr<BYTE[]> m_ownBuffer;
    BYTE* m_bufStart;
    BYTE* m_bufMax;                  // end of the buffer (storing) or of the valid bytes
    BYTE* m_bufCur;
    // The end of the room Put may fill in place: m_bufMax while the archive stores to a file,
    // else m_bufStart (no room).
    BYTE* m_storeEnd;
    ULONGLONG m_fileBytesLeft = 0;   // loading: bytes of the file not yet in the buffer
    UINT m_bufSize;
    UINT m_nObjectSchema = static_cast<UINT>(-1);
    UINT m_nObjectsBeingRead = 0;    // loading: objects whose data is being read, nested
    DWORD m_nMapCount = 1;           // storing: the next index to hand out
    PointerIndexMap m_storeMap;                                    // objects and classes
    ClassIndexCache m_classCache;                                  // storing: before m_storeMap
    std::vector<LoadedItem> m_loadArray;                           // loading: by index; 0: null
    std::unordered_map<const CObject*, DWORD> m_loadIndex;         // loading: live object -> index
    std::unordered_map<const CRuntimeClass*, UINT> m_schemaMap;    // stored versions
};

// Objects through the archive: the untyped forms; serial classes add typed extraction.
// Extraction reads an owned object (ReadOwnedObject); references use ReadObject.
inline CArchive& operator<<(CArchive& ar, const CObject* object)
{
    ar.WriteObject(object);
    return ar;
}
inline CArchive& operator>>(CArchive& ar, CObject*& object)
{
    object = ar.ReadOwnedObject(nullptr);
    return ar;
}

// Strings: a length BYTE below 0xFF; else 0xFF and a length WORD below 0xFFFE; else
// 0xFF, 0xFFFF and a length DWORD; then the bytes without a terminator.
CArchive& operator<<(CArchive& ar, const CString& text);
CArchive& operator>>(CArchive& ar, CString& text);
