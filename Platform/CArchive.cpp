// CArchive: buffering, little-endian values, counts, strings, and object and class tags.
#include "Platform/CArchive.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

namespace {

constexpr WORD kNullTag = 0;
constexpr WORD kNewClassTag = 0xFFFF;
constexpr WORD kClassTag = 0x8000;          // in a WORD tag: the rest is a class index
constexpr WORD kBigObjectTag = 0x7FFF;      // a DWORD tag follows
constexpr DWORD kBigClassTag = 0x80000000u; // in a DWORD tag: the rest is a class index
constexpr DWORD kMaxMapCount = 0x7FFFFFFEu; // the largest index a DWORD tag can carry
constexpr WORD kCountEscape = 0xFFFF;       // a DWORD count follows
constexpr BYTE kStringByteEscape = 0xFF;    // a WORD length follows
constexpr WORD kStringWordEscape = 0xFFFF;  // a DWORD length follows
constexpr DWORD kStringWordLimit = 0xFFFE;  // lengths from here on take the DWORD form
constexpr int kDefaultBufferSize = 4096;

// The stored form of a WORD tag widened to the DWORD form: the class flag moves from
// bit 15 to bit 31. The new-class tag becomes a class tag with index 0x7FFF.
DWORD WidenTag(WORD tag)
{
    return (static_cast<DWORD>(tag & kClassTag) << 16) | (tag & ~kClassTag);
}

// The low bytes of value at out, the least significant first (the values that do not go
// into the buffer in place).
void StoreLittleEndian(BYTE* out, ULONGLONG value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<BYTE>(value >> (8 * i));
}

} // namespace

CArchive::CArchive(CFile* file, UINT mode, int bufferSize, void* buffer)
    : m_pFile(file), m_nMode(mode), m_strFileName(file ? file->GetFilePath() : CString())
{
    m_bufSize = static_cast<UINT>(bufferSize > 0 ? bufferSize : kDefaultBufferSize);
    if (buffer && bufferSize > 0) {
        m_bufStart = static_cast<BYTE*>(buffer);
    } else {
        m_ownBuffer.reset(new BYTE[m_bufSize]);
        m_bufStart = m_ownBuffer.get();
    }
    m_bufCur = m_bufStart;
    m_storeEnd = m_bufStart;
    if (IsLoading()) {
        m_bufMax = m_bufStart;
        if (file) {
            ULONGLONG length = file->GetLength();
            ULONGLONG position = file->GetPosition();
            m_fileBytesLeft = length > position ? length - position : 0;
        }
        m_loadArray.emplace_back(); // index 0: the null object
    } else {
        m_bufMax = m_bufStart + m_bufSize;
        if (file)
            m_storeEnd = m_bufMax;
    }
}

CArchive::~CArchive()
{
    if (IsLoading())
        DeleteUnowned();
    if (!m_pFile || (m_nMode & bNoFlushOnDelete))
        return;
    try {
        Flush();
    } catch (const CException&) {
        // A destructor cannot report; Close reports the same failure to its caller.
    }
}

void CArchive::DeleteUnowned()
{
    // Owned objects go with their owners; an unowned one is nobody's part, so each is
    // deleted on its own, the newest first.
    for (size_t i = m_loadArray.size(); i-- > 0;) {
        LoadedItem& item = m_loadArray[i];
        if (item.object && item.state == ItemState::unowned) {
            delete item.object;
            item.object = nullptr;
        }
    }
    m_loadIndex.clear();
}

void CArchive::Flush()
{
    if (!m_pFile)
        return;
    if (IsStoring()) {
        WriteBuffer();
        return;
    }
    auto unread = static_cast<LONGLONG>(m_bufMax - m_bufCur);
    if (unread > 0) {
        m_pFile->Seek(-unread, CFile::current);
        m_fileBytesLeft += static_cast<ULONGLONG>(unread);
    }
    m_bufCur = m_bufMax = m_bufStart;
}

void CArchive::Close()
{
    if (IsLoading()) {
        for (const LoadedItem& item : m_loadArray) {
            if (item.object && item.state != ItemState::owned)
                Throw(CArchiveException::badIndex);
        }
    }
    Flush();
    m_pFile = nullptr;
    m_storeEnd = m_bufStart;
}

void CArchive::Abort()
{
    m_pFile = nullptr;
    m_storeEnd = m_bufStart;
}

UINT CArchive::Read(void* buffer, UINT count)
{
    RequireLoading();
    UINT done = 0;
    while (done < count) {
        if (m_bufCur == m_bufMax) {
            FillBuffer();
            if (m_bufCur == m_bufMax)
                break;
        }
        UINT chunk = std::min(count - done, static_cast<UINT>(m_bufMax - m_bufCur));
        std::memcpy(static_cast<BYTE*>(buffer) + done, m_bufCur, chunk);
        m_bufCur += chunk;
        done += chunk;
    }
    return done;
}

void CArchive::EnsureRead(void* buffer, UINT count)
{
    if (Read(buffer, count) != count)
        Throw(CArchiveException::endOfFile);
}

void CArchive::Write(const void* buffer, UINT count)
{
    // Names and texts: nearly all fit in the buffer's room and go there at once. Nothing to
    // write still takes the checks below.
    if (count > 0 && m_storeEnd - m_bufCur >= static_cast<std::ptrdiff_t>(count)) {
        std::memcpy(m_bufCur, buffer, count);
        m_bufCur += count;
        return;
    }
    RequireStoring();
    UINT done = 0;
    while (done < count) {
        if (m_bufCur == m_bufMax)
            WriteBuffer();
        UINT chunk = std::min(count - done, static_cast<UINT>(m_bufMax - m_bufCur));
        std::memcpy(m_bufCur, static_cast<const BYTE*>(buffer) + done, chunk);
        m_bufCur += chunk;
        done += chunk;
    }
}

void CArchive::CheckAvailable(ULONGLONG count) const
{
    RequireLoading();
    if (count > static_cast<ULONGLONG>(m_bufMax - m_bufCur) + m_fileBytesLeft)
        Throw(CArchiveException::endOfFile);
}

void CArchive::FillBuffer()
{
    UINT got = m_pFile->Read(m_bufStart, m_bufSize);
    m_bufCur = m_bufStart;
    m_bufMax = m_bufStart + got;
    m_fileBytesLeft -= std::min<ULONGLONG>(got, m_fileBytesLeft);
}

void CArchive::WriteBuffer()
{
    if (m_bufCur != m_bufStart)
        m_pFile->Write(m_bufStart, static_cast<UINT>(m_bufCur - m_bufStart));
    m_bufCur = m_bufStart;
}

void CArchive::WriteLittleEndian(ULONGLONG value, int bytes)
{
    BYTE raw[8];
    StoreLittleEndian(raw, value, bytes);
    Write(raw, static_cast<UINT>(bytes));
}

ULONGLONG CArchive::ReadLittleEndian(int bytes)
{
    BYTE raw[8];
    EnsureRead(raw, static_cast<UINT>(bytes));
    ULONGLONG value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<ULONGLONG>(raw[i]) << (8 * i);
    return value;
}

CArchive& CArchive::operator>>(BYTE& value)
{
    value = static_cast<BYTE>(ReadLittleEndian(1));
    return *this;
}
CArchive& CArchive::operator>>(char& value)
{
    value = static_cast<char>(ReadLittleEndian(1));
    return *this;
}
CArchive& CArchive::operator>>(WORD& value)
{
    value = static_cast<WORD>(ReadLittleEndian(2));
    return *this;
}
CArchive& CArchive::operator>>(short& value)
{
    value = static_cast<short>(ReadLittleEndian(2));
    return *this;
}
CArchive& CArchive::operator>>(DWORD& value)
{
    value = static_cast<DWORD>(ReadLittleEndian(4));
    return *this;
}
CArchive& CArchive::operator>>(int& value)
{
    value = static_cast<int>(static_cast<DWORD>(ReadLittleEndian(4)));
    return *this;
}
CArchive& CArchive::operator>>(LONGLONG& value)
{
    value = static_cast<LONGLONG>(ReadLittleEndian(8));
    return *this;
}
CArchive& CArchive::operator>>(ULONGLONG& value)
{
    value = ReadLittleEndian(8);
    return *this;
}
CArchive& CArchive::operator>>(float& value)
{
    value = std::bit_cast<float>(static_cast<DWORD>(ReadLittleEndian(4)));
    return *this;
}
CArchive& CArchive::operator>>(double& value)
{
    value = std::bit_cast<double>(ReadLittleEndian(8));
    return *this;
}

void CArchive::WriteCount(DWORD count)
{
    if (count < kCountEscape) {
        *this << static_cast<WORD>(count);
        return;
    }
    *this << kCountEscape << count;
}

DWORD CArchive::ReadCount()
{
    WORD shortCount;
    *this >> shortCount;
    DWORD count = shortCount;
    if (shortCount == kCountEscape)
        *this >> count;
    CheckAvailable(count);
    return count;
}

// Inline in its two callers: half the objects a unit writes are back references.
inline void CArchive::WriteTag(DWORD index, DWORD bigTagFlag, WORD smallTagFlag)
{
    if (index < kBigObjectTag) {
        *this << static_cast<WORD>(smallTagFlag | index);
        return;
    }
    *this << kBigObjectTag << (bigTagFlag | index);
}

inline void CArchive::WriteClassRecord(const CRuntimeClass* cls)
{
    // A cached class passed the checks of WriteUncachedClass already.
    if (const DWORD written = m_classCache.Find(cls)) {
        WriteTag(written, kBigClassTag, kClassTag);
        return;
    }
    WriteUncachedClass(cls);
}

// Out of line, so that the class cache's hits in WriteObject need few registers.
[[gnu::noinline]] void CArchive::WriteUncachedClass(const CRuntimeClass* cls)
{
    if (cls->m_wSchema == NON_SERIAL_SCHEMA)
        throw CNotSupportedException();
    if (const DWORD written = m_storeMap.Find(cls)) {
        m_classCache.Store(cls, written);
        WriteTag(written, kBigClassTag, kClassTag);
        return;
    }
    auto nameLength = static_cast<WORD>(std::strlen(cls->m_lpszClassName));
    *this << kNewClassTag << static_cast<WORD>(cls->m_wSchema & ~VERSIONABLE_SCHEMA)
          << nameLength;
    Write(cls->m_lpszClassName, nameLength);
    const DWORD index = NewIndex();
    m_storeMap.Insert(cls, index);
    m_classCache.Store(cls, index);
}

void CArchive::WriteObject(const CObject* object)
{
    RequireStoring();
    if (!object) {
        *this << kNullTag;
        return;
    }
    // One search of the map serves both the back reference and, for a new object, its entry
    // (a second search only when writing its class entered a new class record meanwhile).
    const PointerIndexMap::Probe probe = m_storeMap.Look(object);
    if (probe.index) {
        WriteTag(probe.index, 0, 0);
        return;
    }
    WriteClassRecord(object->GetRuntimeClass());
    m_storeMap.InsertAt(probe, object, NewIndex());
    const_cast<CObject*>(object)->Serialize(*this);
}

CObject* CArchive::ReadObject(const CRuntimeClass* requested)
{
    DWORD index = 0;
    return ReadObjectAt(requested, &index);
}

CObject* CArchive::ReadOwnedObject(const CRuntimeClass* requested)
{
    DWORD index = 0;
    CObject* object = ReadObjectAt(requested, &index);
    if (object)
        ClaimAt(index);
    return object;
}

CObject* CArchive::ReadObjectAt(const CRuntimeClass* requested, DWORD* index)
{
    UINT schema = 0;
    DWORD objectTag = 0;
    CRuntimeClass* cls = ReadClass(requested, &schema, &objectTag);
    if (!cls) {
        *index = objectTag;
        return LookUpObject(objectTag, requested);
    }
    return ReadNewObject(cls, schema, index);
}

CObject* CArchive::LookUpObject(DWORD index, const CRuntimeClass* requested) const
{
    if (index == kNullTag)
        return nullptr;
    if (index >= m_loadArray.size() || !m_loadArray[index].object)
        Throw(CArchiveException::badIndex);
    CObject* object = m_loadArray[index].object;
    if (requested && !object->GetRuntimeClass()->IsDerivedFrom(requested))
        Throw(CArchiveException::badClass);
    return object;
}

CObject* CArchive::ReadNewObject(CRuntimeClass* cls, UINT schema, DWORD* index)
{
    // Every nested object is a frame of the reader: a damaged file must not overflow the stack.
    if (m_nObjectsBeingRead >= kMaxObjectNesting)
        Throw(CArchiveException::genericException);
    std::unique_ptr<CObject> object(cls->CreateObject());
    if (!object)
        Throw(CArchiveException::badClass);
    // Entered before its data is read, so that references to it from inside resolve.
    const size_t at = m_loadArray.size();
    m_loadArray.push_back({nullptr, object.get(), ItemState::reading});
    m_loadIndex.emplace(object.get(), static_cast<DWORD>(at));
    m_nObjectSchema = schema;
    ++m_nObjectsBeingRead;
    try {
        object->Serialize(*this);
    } catch (...) {
        // Deleted here with what it owns; what it only referred to stays unowned.
        --m_nObjectsBeingRead;
        m_loadArray[at].object = nullptr;
        m_loadIndex.erase(object.get());
        throw;
    }
    --m_nObjectsBeingRead;
    m_loadArray[at].state = ItemState::unowned;
    *index = static_cast<DWORD>(at);
    return object.release();
}

DWORD CArchive::LoadIndexOf(const CObject* object) const
{
    auto found = m_loadIndex.find(object);
    return found == m_loadIndex.end() ? 0 : found->second;
}

bool CArchive::IsClaimable(const CObject* object) const
{
    DWORD index = object ? LoadIndexOf(object) : 0;
    return index != 0 && m_loadArray[index].state == ItemState::unowned;
}

bool CArchive::HasWritten(const CObject* object) const
{
    return object && m_storeMap.Find(object) != 0;
}

bool CArchive::HasRead(const CObject* object) const
{
    return object && LoadIndexOf(object) != 0;
}

void CArchive::Claim(const CObject* object)
{
    if (!object)
        return;
    DWORD index = LoadIndexOf(object);
    if (index == 0)
        Throw(CArchiveException::badIndex);
    ClaimAt(index);
}

void CArchive::ClaimAt(DWORD index)
{
    // A second owner would free the object twice; an owner still being read would own
    // itself.
    LoadedItem& item = m_loadArray[index];
    if (item.state != ItemState::unowned)
        Throw(CArchiveException::badIndex);
    item.state = ItemState::owned;
}

void CArchive::WriteClass(const CRuntimeClass* cls)
{
    RequireStoring();
    WriteClassRecord(cls);
}

CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* requested, UINT* schema,
                                   DWORD* objectTag)
{
    RequireLoading();
    WORD tag;
    *this >> tag;
    DWORD wideTag = WidenTag(tag);
    if (tag == kBigObjectTag)
        *this >> wideTag;
    if (!(wideTag & kBigClassTag)) {
        if (!objectTag)
            Throw(CArchiveException::badIndex);
        *objectTag = wideTag;
        return nullptr;
    }
    CRuntimeClass* cls = nullptr;
    UINT storedSchema = 0;
    if (tag == kNewClassTag) {
        cls = ReadNewClass(storedSchema);
    } else {
        DWORD index = wideTag & ~kBigClassTag;
        if (index == 0 || index >= m_loadArray.size() || !m_loadArray[index].cls)
            Throw(CArchiveException::badIndex);
        cls = m_loadArray[index].cls;
        if (!LookupSchemaMap(cls, storedSchema))
            storedSchema = cls->m_wSchema & ~VERSIONABLE_SCHEMA;
    }
    if (requested && !cls->IsDerivedFrom(requested))
        Throw(CArchiveException::badClass);
    if (schema)
        *schema = storedSchema;
    return cls;
}

CRuntimeClass* CArchive::ReadNewClass(UINT& storedSchema)
{
    WORD schema, nameLength;
    *this >> schema >> nameLength;
    std::string name(nameLength, '\0');
    EnsureRead(name.data(), nameLength);
    // A name with a NUL inside could match a registered name by its prefix.
    CRuntimeClass* cls =
        name.find('\0') == std::string::npos ? CRuntimeClass::FromName(name.c_str()) : nullptr;
    if (!cls)
        Throw(CArchiveException::badClass);
    if (schema != (cls->m_wSchema & ~VERSIONABLE_SCHEMA)) {
        if (!(cls->m_wSchema & VERSIONABLE_SCHEMA))
            Throw(CArchiveException::badSchema);
        m_schemaMap[cls] = schema;
    }
    m_loadArray.push_back({cls, nullptr});
    storedSchema = schema;
    return cls;
}

void CArchive::SerializeClass(const CRuntimeClass* cls)
{
    if (IsStoring())
        WriteClass(cls);
    else
        ReadClass(cls, &m_nObjectSchema);
}

UINT CArchive::GetObjectSchema()
{
    UINT schema = m_nObjectSchema;
    m_nObjectSchema = static_cast<UINT>(-1);
    return schema;
}

bool CArchive::LookupSchemaMap(const CRuntimeClass* cls, UINT& schema) const
{
    auto found = m_schemaMap.find(cls);
    if (found == m_schemaMap.end())
        return false;
    schema = found->second;
    return true;
}

DWORD CArchive::NewIndex()
{
    if (m_nMapCount > kMaxMapCount)
        Throw(CArchiveException::badIndex);
    return m_nMapCount++;
}

void CArchive::Throw(int cause) const
{
    throw CArchiveException(cause, m_strFileName);
}

void CArchive::RequireLoading() const
{
    if (!m_pFile)
        Throw(CArchiveException::genericException);
    if (!IsLoading())
        Throw(CArchiveException::writeOnly);
}

void CArchive::RequireStoring() const
{
    if (!m_pFile)
        Throw(CArchiveException::genericException);
    if (IsLoading())
        Throw(CArchiveException::readOnly);
}

CArchive& operator<<(CArchive& ar, const CString& text)
{
    auto length = static_cast<DWORD>(text.GetLength());
    if (length < kStringByteEscape) {
        ar << static_cast<BYTE>(length);
    } else if (length < kStringWordLimit) {
        ar << kStringByteEscape << static_cast<WORD>(length);
    } else {
        ar << kStringByteEscape << kStringWordEscape << length;
    }
    ar.Write(text.c_str(), length);
    return ar;
}

CArchive& operator>>(CArchive& ar, CString& text)
{
    BYTE byteLength;
    ar >> byteLength;
    DWORD length = byteLength;
    if (byteLength == kStringByteEscape) {
        WORD wordLength;
        ar >> wordLength;
        length = wordLength;
        if (wordLength == kStringWordEscape)
            ar >> length;
    }
    ar.CheckAvailable(length);
    std::string bytes(length, '\0');
    ar.EnsureRead(bytes.data(), length);
    text = CString(std::move(bytes));
    return ar;
}
