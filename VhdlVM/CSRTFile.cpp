// FILE objects: the registry, FILE_OPEN, FILE_CLOSE, ENDFILE, the binary format of READ
// and WRITE, and TEXTIO's READLINE, WRITELINE and READ from a LINE.
#include "VhdlVM/CSRTFile.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <locale.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Common/CSMemoryHeap.h"
#include "Common/CSPathUtil.h"
#include "Common/CSProgressLine.h"
#include "Platform/CString.h"
#include "VhdlVM/CSMachineFuncs.h"
#include "VhdlVM/CSRTAccess.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTNumberText.h"
#include "VhdlVM/CSRTRecord.h"
#include "VhdlVM/CSSimException.h"
#include "VhdlVM/CSTTable.h"
#include "VhdlVM/VhdlVMInternal.h"

namespace {

// Raised through BadAccess with one of the reason texts below. MsgFileFailed takes the operation
// name first, then a reason text.
const CSError MsgBadFile(CSErr_Error, "CSSIM0021", "Access through a bad FILE value: Reason: %s");
const CSError MsgFileFailed(CSErr_Error, "CSSIM0022",
                            "%s: FILE operation/opening failed.\n\tReason: %s");

// A FILE_OPEN with one of these names, or with no name at all, binds the FILE to the kernel's
// global input or output stream instead of opening a file on disk.
constexpr const char *kStdInput = "STD_INPUT";
constexpr const char *kStdOutput = "STD_OUTPUT";
constexpr const char *kReasonUnknown = "unknown";
constexpr const char *kReasonClosed = "Already closed or not opened";
constexpr const char *kReasonEnd = "End-Of-File";

// Every live FILE object. Looked up before any field of a FILE value is read.
std::unordered_set<const void *> &Registry()
{
    // A function-local static is built on its first use, so it exists before any FILE constructor
    // registers itself, whatever the order of static initialization. Entries are keyed by address
    // only; IsAlive adds the tag test.
    static std::unordered_set<const void *> files;
    return files;
}

// Makes an owned copy that includes the terminator. A null name gives null, so a FILE bound to a
// standard stream through a null name keeps no file name, and Close then leaves it bound.
std::unique_ptr<char[]> CopyOf(const char *text)
{
    if (!text)
        return nullptr;
    const size_t length = std::strlen(text);
    auto copy = std::make_unique<char[]>(length + 1);
    std::memcpy(copy.get(), text, length + 1);
    return copy;
}

// Little-endian bytes of the low count bytes of value, whatever the host's order.
void PutLittleEndian(uint64_t value, unsigned char *bytes, size_t count)
{
    // Byte i takes bits 8i to 8i+7, and bits above the count bytes are dropped. Example: value
    // 0x11223344 with count 4 gives the bytes 44 33 22 11.
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The inverse of PutLittleEndian: the bytes 44 33 22 11 give 0x11223344. The bytes above count
// stay zero; any sign is restored later by FromBits' cast.
uint64_t GetLittleEndian(const unsigned char *bytes, size_t count)
{
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i)
        value |= uint64_t{bytes[i]} << (8 * i);
    return value;
}

} // namespace

// ---- objects and the registry

CSRTFile::CSRTFile(const char *name, CSRTFileMode mode) : m_tag(kMark), m_mode(mode)
{
    // The object is registered before FileOpen runs, because FileOpen rejects any FILE that
    // IsAlive does not find. The tag is set in the initializer list for the same reason.
    Registry().insert(this);
    FileOpen(this, name, mode);
}

// Borrows the kernel's global stream without owning it and stores no file name. Close therefore
// leaves such a FILE bound, and a later FileOpen may still associate it with a file.
CSRTFile::CSRTFile(CSRTFileMode mode) : m_tag(kMark), m_mode(mode)
{
    Registry().insert(this);
    if (mode == CSRTFile_Read)
        m_input = CSRTKernel::CSGlobalIStream;
    else
        m_output = CSRTKernel::CSGlobalOStream;
}

CSRTFile::~CSRTFile()
{
    // Flushes and frees any owned stream before the object leaves the registry; after that,
    // IsAlive no longer finds this address.
    ReleaseStream();
    Registry().erase(this);
}

void *CSRTFile::operator new(size_t bytes)
{
    // FILE objects come from the runtime memory manager, so operator delete must hand them back
    // there rather than to the global heap.
    return CSRTMemoryManager::AllocOne(static_cast<unsigned int>(bytes));
}

void CSRTFile::operator delete(void *block)
{
    CSRTMemoryManager::FreeOne(block);
}

// A null pointer, an address missing from the registry, or masked tag bits that differ from kMark
// all count as dead.
bool CSRTFile::IsAlive(const CSRTFile *file)
{
    // The registry first: a FILE value that is not alive is not read.
    return file && Registry().count(file) != 0 && (file->m_tag & kMarkMask) == kMark;
}

int CSRTFile::IsValidThis() const
{
    return IsAlive(this);
}

bool CSRTFile::IsOpen(const CSRTFile *file)
{
    // A FILE is open when it is alive and holds at least one stream. ReleaseStream clears both
    // streams, so a closed FILE is alive but not open.
    return IsAlive(file) && (file->m_input || file->m_output);
}

int CSRTFile::IsValid() const
{
    return IsOpen(this);
}

// Output is flushed before any delete so buffered bytes reach the file. Only owned streams are
// deleted; global streams are just dropped. Resetting m_lookAhead discards a byte that ENDFILE
// fetched from the old stream.
void CSRTFile::ReleaseStream()
{
    if (m_output)
        m_output->flush();
    if (m_ownsStream) {
        delete m_input;
        delete m_output;
    }
    m_input = nullptr;
    m_output = nullptr;
    m_ownsStream = false;
    m_lookAhead = -1;
}

void CSRTFile::Flush()
{
    if (m_output)
        m_output->flush();
}

void CSRTFile::FlushAll()
{
    // Flushing leaves the registry unchanged, so iterating it directly is fine here.
    for (const void *entry : Registry())
        static_cast<CSRTFile *>(const_cast<void *>(entry))->Flush();
}

void CSRTFile::CloseAll()
{
    // The registry is swapped into a local set before deleting, because each destructor erases its
    // own entry from Registry(). Those erases then hit the now-empty registry and do nothing, and
    // the loop over the local set stays valid.
    std::unordered_set<const void *> files;
    files.swap(Registry());
    for (const void *entry : files)
        delete static_cast<CSRTFile *>(const_cast<void *>(entry));
}

// ---- reports

void CSRTFile::BadAccess(const char *reason)
{
    CSRTRunTimeError(MsgBadFile, CSSimException::BadFile, reason);
}

void CSRTFile::FailedOperation(const char *operation, const char *reason)
{
    CSRTRunTimeError(MsgFileFailed, CSSimException::FileIo, operation, reason);
}

void CSRTFile::HandleBadFileStatus(const CSRTFile *file, int status, const char *operation,
                                   CSRTFileMode mode, const char *name)
{
    if (status == CSRTFile_OpenOk)
        return;
    if (!name)
        name = file && file->GetFileName() ? file->GetFileName() : "??";
    CString reason;
    switch (status) {
    case CSRTFile_StatusError:
        reason.Format("Can't use FILE_OPEN on a FILE that is already associated with file-name "
                      "'%s' (multiple FILE_OPENs perhaps on same file-name)",
                      name);
        break;
    case CSRTFile_NameError:
        reason.Format("File '%s' does not exist", name);
        break;
    case CSRTFile_ModeError:
        reason.Format("File '%s' does not have %s permission", name,
                      mode != CSRTFile_Read ? "write" : "read");
        break;
    default:
        reason = kReasonUnknown;
        break;
    }
    CSRTRunTimeError(MsgFileFailed, CSSimException::FileIo, operation, reason.c_str());
}

CSRTFile *CSRTFile::CheckRead(CSRTFile *file)
{
    // The tests run in order: null, then closed, then wrong mode, then end of file. The eof test
    // counts only when no look-ahead byte is waiting, since a byte held by ENDFILE is still data
    // to read.
    if (!file)
        BadAccess(kReasonUnknown);
    if (!IsOpen(file))
        BadAccess(kReasonClosed);
    if (file->m_mode != CSRTFile_Read || !file->m_input)
        BadAccess("Not opened for reading");
    if (file->m_lookAhead < 0 && file->m_input->eof())
        BadAccess(kReasonEnd);
    return file;
}

// Write and append both pass. A FILE in read mode fails even if it somehow holds an output stream.
CSRTFile *CSRTFile::CheckWrite(CSRTFile *file)
{
    if (!file)
        BadAccess(kReasonUnknown);
    if (!IsOpen(file))
        BadAccess(kReasonClosed);
    if (file->m_mode == CSRTFile_Read || !file->m_output)
        BadAccess("Not opened for writing");
    return file;
}

// ---- FILE_OPEN, FILE_CLOSE, ENDFILE

int CSRTFile::FileOpen(CSRTFile *file, const char *name, CSRTFileMode mode)
{
    if (!IsAlive(file))
        BadAccess(kReasonUnknown);
    // A FILE that already has a name is associated. Only the status is set and returned; its
    // stream is left untouched.
    if (file->m_fileName) {
        file->m_status = CSRTFile_StatusError;
        return file->m_status;
    }
    // A file without name sits on a standard stream, which is only dropped.
    file->ReleaseStream();
    file->m_mode = mode;
    file->m_status = CSRTFile_OpenOk;

    // Write and append open in binary mode, so WRITE's bytes and WRITELINE's line feeds are stored
    // unchanged. Append keeps the existing contents; write truncates them.
    if (mode != CSRTFile_Read) {
        if (!name || std::strcmp(name, kStdOutput) == 0) {
            file->m_output = CSRTKernel::CSGlobalOStream;
        } else {
            const auto how =
                std::ios::binary | (mode == CSRTFile_Append ? std::ios::app : std::ios::trunc);
            auto *stream = new std::ofstream(name, how);
            if (stream->is_open()) {
                file->m_output = stream;
                file->m_ownsStream = true;
            } else {
                // On a failed open the stream object is deleted and ModeError is stored, leaving
                // the FILE with neither stream nor name.
                delete stream;
                file->m_status = CSRTFile_ModeError;
            }
        }
    } else if (!name || std::strcmp(name, kStdInput) == 0) {
        // Standard input is borrowed rather than owned, so neither Close nor the destructor
        // deletes it.
        file->m_input = CSRTKernel::CSGlobalIStream;
    } else if (std::unique_ptr<std::istream> stream = CSOpenInputStream(name)) {
        file->m_input = stream.release();
        file->m_ownsStream = true;
    } else {
        // A missing file is a name error; a folder or a file that may not be read is not
        // open in this mode.
        file->m_status = errno == ENOENT ? CSRTFile_NameError : CSRTFile_ModeError;
    }

    // Only an opened file is associated: a failed FILE_OPEN leaves it free. LRM 93 3.4.1
    if (file->m_status == CSRTFile_OpenOk)
        file->m_fileName = CopyOf(name);
    return file->m_status;
}

void CSRTFile::Close(CSRTFile *file)
{
    if (!IsAlive(file))
        BadAccess(kReasonClosed);
    // Nothing happens for a FILE without streams or without a name. A FILE bound to a standard
    // stream through a null name therefore stays bound.
    if ((!file->m_input && !file->m_output) || !file->m_fileName)
        return;
    file->ReleaseStream();
    // Closed, the file is no longer associated, whether its declaration or a FILE_OPEN
    // opened it: FILE_OPEN may open it again. LRM 93 3.4.1
    file->m_fileName.reset();
}

// A FILE not open for reading reports the end at once. For reading, one byte is peeked with sbumpc
// and kept in m_lookAhead, so repeated calls consume nothing more. Example: a file holding only
// 'A' makes the first call store 65 and return 0; ReadBytes then takes 'A' from the look-ahead,
// and the next call finds EOF and returns 1.
int CSRTFile::EndOfFile(CSRTFile *file)
{
    if (!IsOpen(file))
        BadAccess(kReasonClosed);
    if (file->m_mode != CSRTFile_Read || !file->m_input)
        return 1;
    if (file->m_lookAhead >= 0)
        return 0;
    if (file->m_input->eof())
        return 1;
    const int next = file->m_input->rdbuf()->sbumpc();
    if (next == std::char_traits<char>::eof()) {
        // sbumpc works on the buffer directly and leaves the stream state alone, so eofbit is set
        // by hand for CheckRead's eof test.
        file->m_input->setstate(std::ios::eofbit);
        return 1;
    }
    file->m_lookAhead = next;
    return 0;
}

// ---- bytes

bool CSRTFile::ReadBytes(void *bytes, size_t count)
{
    // A waiting look-ahead byte becomes the first byte of the value. Example: count 4 with a
    // look-ahead takes one byte from m_lookAhead and three from read. The result is false when the
    // stream gives fewer bytes than asked.
    auto *to = static_cast<char *>(bytes);
    if (count != 0 && m_lookAhead >= 0) {
        *to++ = static_cast<char>(m_lookAhead);
        m_lookAhead = -1;
        --count;
    }
    if (count == 0)
        return true;
    m_input->read(to, static_cast<std::streamsize>(count));
    return static_cast<size_t>(m_input->gcount()) == count;
}

bool CSRTFile::WriteBytes(const void *bytes, size_t count)
{
    m_output->write(static_cast<const char *>(bytes), static_cast<std::streamsize>(count));
    // good() is also false after an earlier failure on the same stream.
    return m_output->good();
}

int CSRTFile::Written(bool good)
{
    // Maps a write's success to the 1 or 0 result. The stream is checked after the optional flush,
    // so a failing flush also yields 0.
    if (CSGlobalAutoFlush)
        m_output->flush();
    return good && m_output->good() ? 1 : 0;
}

// ---- binary scalars

namespace {

// A floating value keeps its bit pattern through memcpy. An integer goes through its unsigned
// type, so a negative value is not sign-extended: int32_t -1 becomes 0xFFFFFFFF, not all 64 bits
// set.
template <class T> uint64_t BitsOf(T value)
{
    if constexpr (std::is_floating_point_v<T>) {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    } else {
        return static_cast<uint64_t>(static_cast<std::make_unsigned_t<T>>(value));
    }
}

// The reverse of BitsOf: 0xFFFFFFFF narrowed to uint32_t and then int32_t is -1 again. A double
// takes its bits unchanged.
template <class T> T FromBits(uint64_t bits)
{
    if constexpr (std::is_floating_point_v<T>) {
        T value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    } else {
        return static_cast<T>(static_cast<std::make_unsigned_t<T>>(bits));
    }
}

} // namespace

// Each scalar is written as sizeof(T) little-endian bytes, whatever the host's byte order: 1 for a
// byte, 4 for int32_t, 8 for int64_t and double.
template <class T> bool CSRTFile::WriteValue(T value)
{
    unsigned char bytes[sizeof(T)];
    PutLittleEndian(BitsOf(value), bytes, sizeof(T));
    return WriteBytes(bytes, sizeof(T));
}

template <class T> bool CSRTFile::ReadValue(T &value)
{
    // The buffer starts zeroed, so a short read builds the value from the bytes that came plus
    // zeros. The value is stored anyway, and the false return reports the shortfall.
    unsigned char bytes[sizeof(T)] = {};
    const bool whole = ReadBytes(bytes, sizeof(T));
    value = FromBits<T>(GetLittleEndian(bytes, sizeof(T)));
    return whole;
}

int CSRTFile::Write(CSRTFile *file, unsigned char value)
{
    // Since C++17 the called expression is evaluated before its argument. CheckWrite therefore
    // runs before WriteValue touches the stream.
    return CheckWrite(file)->Written(file->WriteValue(value));
}

int CSRTFile::Write(CSRTFile *file, int32_t value)
{
    return CheckWrite(file)->Written(file->WriteValue(value));
}

int CSRTFile::Write(CSRTFile *file, int64_t value)
{
    return CheckWrite(file)->Written(file->WriteValue(value));
}

int CSRTFile::Write(CSRTFile *file, double value)
{
    return CheckWrite(file)->Written(file->WriteValue(value));
}

// Reaching the end before a value is a bad access. A file that ends inside a value is a failed
// READ naming the size: an int64_t with three bytes left reports "a value of 8 bytes".
template <class T> int CSRTFile::ReadScalar(CSRTFile *file, T &value)
{
    if (EndOfFile(CheckRead(file)))
        BadAccess(kReasonEnd);
    if (!file->ReadValue(value)) {
        CString reason;
        reason.Format("Trying to read a value of %d bytes, the file ends before", int(sizeof(T)));
        FailedOperation("READ", reason.c_str());
    }
    return 1;
}

int CSRTFile::Read(CSRTFile *file, unsigned char &value)
{
    return ReadScalar(file, value);
}

int CSRTFile::Read(CSRTFile *file, int32_t &value)
{
    return ReadScalar(file, value);
}

int CSRTFile::Read(CSRTFile *file, int64_t &value)
{
    return ReadScalar(file, value);
}

int CSRTFile::Read(CSRTFile *file, double &value)
{
    return ReadScalar(file, value);
}

// ---- binary composites

namespace {

// The element or field kinds that have a file form.
bool HasFileForm(int kind)
{
    // This is a range test on the kind numbers, so every kind numbered from CSRTData_Byte through
    // CSRTData_Record counts.
    return kind >= CSRTData_Byte && kind <= CSRTData_Record;
}

CSRTComposite *ElementComposite(const CSRTArray *array, int position)
{
    // Arrays whose elements are not one of the four scalar kinds are taken as composite arrays. A
    // null element is reported through CSRTMissingComposite.
    CSRTComposite *element = static_cast<const CSRTCompositeArray *>(array)->GetComposite(position);
    if (!element)
        CSRTMissingComposite();
    return element;
}

} // namespace

bool CSRTFile::WriteElement(const CSRTArray *array, int position)
{
    const void *element = array->GetElementAt(position);
    // The four scalar kinds use their fixed-width form. Any other kind is written as a nested
    // composite, recursing through WriteComposite.
    switch (array->GetElementType()) {
    case CSRTData_Byte:
        return WriteValue(*static_cast<const unsigned char *>(element));
    case CSRTData_Int:
        return WriteValue(*static_cast<const int32_t *>(element));
    case CSRTData_Physical:
        return WriteValue(*static_cast<const int64_t *>(element));
    case CSRTData_Float:
        return WriteValue(*static_cast<const double *>(element));
    default:
        return WriteComposite(ElementComposite(array, position));
    }
}

bool CSRTFile::ReadElement(CSRTArray *array, int position)
{
    void *element = array->GetElementAt(position);
    switch (array->GetElementType()) {
    case CSRTData_Byte:
        return ReadValue(*static_cast<unsigned char *>(element));
    case CSRTData_Int:
        return ReadValue(*static_cast<int32_t *>(element));
    case CSRTData_Physical:
        return ReadValue(*static_cast<int64_t *>(element));
    case CSRTData_Float:
        return ReadValue(*static_cast<double *>(element));
    default:
        return ReadComposite(ElementComposite(array, position));
    }
}

// A record field is a 32-bit word, or two for physical values and reals; an enumeration
// field whose descriptor gives it the byte kind has the one-byte file form.
bool CSRTFile::WriteField(const CSRTRecord *record, int field)
{
    const DWORD *word = record->GetField(field);
    switch (record->GetFieldType(field)) {
    case CSRTData_Byte:
        return WriteValue(static_cast<unsigned char>(*word));
    case CSRTData_Int:
        return WriteValue(static_cast<int32_t>(*word));
    case CSRTData_Physical:
        // A physical or real field spans two words that may not be aligned for an 8-byte load, so
        // LoadUnaligned is used instead of a cast.
        return WriteValue(rtinternal::LoadUnaligned<int64_t>(word));
    case CSRTData_Float:
        return WriteValue(rtinternal::LoadUnaligned<double>(word));
    default:
        return WriteComposite(record->GetCompositeField(field));
    }
}

bool CSRTFile::ReadField(CSRTRecord *record, int field)
{
    DWORD *word = record->GetField(field);
    switch (record->GetFieldType(field)) {
    // Each value passes through a local so that a byte or integer fills the whole word. The field
    // is stored even when the read came up short.
    case CSRTData_Byte: {
        unsigned char value;
        const bool whole = ReadValue(value);
        *word = value;
        return whole;
    }
    case CSRTData_Int: {
        int32_t value;
        const bool whole = ReadValue(value);
        *word = static_cast<DWORD>(value);
        return whole;
    }
    case CSRTData_Physical: {
        int64_t value;
        const bool whole = ReadValue(value);
        rtinternal::StoreUnaligned(word, value);
        return whole;
    }
    case CSRTData_Float: {
        double value;
        const bool whole = ReadValue(value);
        rtinternal::StoreUnaligned(word, value);
        return whole;
    }
    default:
        return ReadComposite(record->GetCompositeField(field));
    }
}

bool CSRTFile::WriteComposite(const CSRTComposite *value)
{
    if (!value)
        CSRTMissingComposite();
    CString reason;
    // An array checks its element kind once, before anything is written. A record checks each
    // field just before writing it, so the fields ahead of an illegal one are already written.
    if (value->IsArray()) {
        const auto *array = static_cast<const CSRTArray *>(value);
        if (!HasFileForm(array->GetElementType())) {
            CSINTERR("Illegal data type for write");
            return false;
        }
        int written = 0;
        // Writing stops at the first element that fails, and written counts the complete ones.
        // Example: size 10 with the stream failing on the eighth element reports "wrote only 7
        // elements".
        while (written < array->GetSize() && WriteElement(array, written))
            ++written;
        if (written == array->GetSize())
            return true;
        reason.Format("Trying to write %d array elements, wrote only %d elements", array->GetSize(),
                      written);
    } else {
        const auto *record = static_cast<const CSRTRecord *>(value);
        int written = 0;
        for (; written < record->GetNumFields(); ++written) {
            if (!HasFileForm(record->GetFieldType(written))) {
                CSINTERR("Illegal data type for write");
                return false;
            }
            if (!WriteField(record, written))
                break;
        }
        if (written == record->GetNumFields())
            return true;
        reason.Format("Trying to write %d record elements, wrote only %d elements",
                      record->GetNumFields(), written);
    }
    FailedOperation("WRITE", reason.c_str());
}

bool CSRTFile::ReadComposite(CSRTComposite *value)
{
    if (!value)
        CSRTMissingComposite();
    CString reason;
    if (value->IsArray()) {
        auto *array = static_cast<CSRTArray *>(value);
        bool cut = false;
        // An array reads all GetSize() elements without asking ENDFILE first. Only an element cut
        // short is an error, and read then counts the elements completed before it.
        const int read = ReadElements(array, false, cut);
        if (!cut)
            return true;
        reason.Format("Trying to read %d array elements, read only %d elements", array->GetSize(),
                      read);
    } else {
        auto *record = static_cast<CSRTRecord *>(value);
        int read = 0;
        for (; read < record->GetNumFields(); ++read) {
            if (!HasFileForm(record->GetFieldType(read))) {
                CSINTERR("Illegal data type for read");
                return false;
            }
            if (!ReadField(record, read))
                break;
        }
        if (read == record->GetNumFields())
            return true;
        reason.Format("Trying to read %d record elements, read only %d elements",
                      record->GetNumFields(), read);
    }
    // A data file shorter than its values is the user's input, not a fault of the run.
    FailedOperation("READ", reason.c_str());
}

// With untilEnd, ENDFILE is asked before each element, so reading stops cleanly at an element
// boundary; cut is set only when an element itself ends early. Example: a size-8 int32_t array
// over 5 stored elements returns 5 with cut false; without untilEnd the sixth element reads no
// bytes, so cut becomes true and 5 is returned.
int CSRTFile::ReadElements(CSRTArray *array, bool untilEnd, bool &cut)
{
    if (!HasFileForm(array->GetElementType())) {
        CSINTERR("Illegal data type for Read");
        return 0;
    }
    int read = 0;
    cut = false;
    while (read < array->GetSize()) {
        if (untilEnd && EndOfFile(this))
            break;
        if (!ReadElement(array, read)) {
            cut = true;
            break;
        }
        ++read;
    }
    return read;
}

int CSRTFile::Write(CSRTFile *file, const CSRTArray *value)
{
    return CheckWrite(file)->Written(file->WriteComposite(value));
}

int CSRTFile::Write(CSRTFile *file, const CSRTRecord *value)
{
    return CheckWrite(file)->Written(file->WriteComposite(value));
}

int CSRTFile::Read(CSRTFile *file, CSRTArray *value)
{
    // Unlike ReadScalar and the length form, there is no ENDFILE test first; CheckRead alone
    // catches an end that is already flagged.
    return CheckRead(file)->ReadComposite(value) ? 1 : 0;
}

int CSRTFile::Read(CSRTFile *file, CSRTRecord *value)
{
    return CheckRead(file)->ReadComposite(value) ? 1 : 0;
}

int CSRTFile::Read(CSRTFile *file, CSRTArray *value, int &length)
{
    // At the end of the file there is no array value to read: the end is an error here as
    // for every READ, not an empty value (the status test alone sees the end only once
    // a read has run into it).
    if (EndOfFile(CheckRead(file)))
        BadAccess(kReasonEnd);
    if (!value)
        CSRTMissingComposite();
    bool cut = false;
    // length counts the elements actually filled, which may be below GetSize(). Elements past it
    // keep their old values.
    length = file->ReadElements(value, true, cut);
    // An element cut short by the end of the file is a file shorter than its values.
    if (cut) {
        CString reason;
        reason.Format("Trying to read %d array elements, read only %d elements", value->GetSize(),
                      length);
        FailedOperation("READ", reason.c_str());
    }
    return 1;
}

// ---- TEXTIO lines

namespace {

// The string of a LINE cell that READLINE may refill in place: the cell's only
// reference to a string of its own, indexed from 1 upwards.
CSRTByteArray *ReusableLine(CSRTAccess *line, int length)
{
    if (!line || !line->IsLive() || line->GetType() != CSRTData_Array)
        return nullptr;
    auto *text = static_cast<CSRTArray *>(line->GetCompositeUnsafe());
    if (!text || text->GetElementType() != CSRTData_Byte || text->GetRefCnt() != 1 ||
        text->IsView() || text->GetDimensions() != 1 || text->GetRange()->GetLeft() != 1 ||
        text->GetRange()->GetDir() == -1)
        return nullptr;
    // The existing data block must hold length bytes as measured by CSMemoryHeap::AdjustSizeof;
    // otherwise a new string is made.
    if (CSMemoryHeap::AdjustSizeof(text->GetData()) < static_cast<unsigned>(length))
        return nullptr;
    return static_cast<CSRTByteArray *>(text);
}

// The LINE to store back, designating text: the cell given, its string refilled in place
// when it may be, else holding a new one; a new cell when there is none.
CSRTAccess *LineHolding(CSRTAccess *line, const std::string &text)
{
    const int length = static_cast<int>(text.size());
    if (CSRTByteArray *reusable = ReusableLine(line, length)) {
        if (length != 0)
            std::memcpy(reusable->GetData(), text.data(), text.size());
        // From 1 up as a new string's range, also when null: 1 to 0, not the old bounds.
        reusable->GetRange()->SetRange(1, 1, 0);
        reusable->SetLength(length);
        return line;
    }
    // A string that is shared, a view, descending, not indexed from 1 or too small is never
    // refilled. A new string replaces it in the cell, so any other holder keeps its text.
    auto *fresh = new CSRTByteArray(reinterpret_cast<const unsigned char *>(text.data()), length);
    if (line && line->IsLive()) {
        line->ReplaceComposite(fresh);
        return line;
    }
    // With no live cell, a new one is made. The string's own reference is then given up, leaving
    // the cell's as the only one.
    auto *cell = new CSRTAccess(fresh);
    fresh->Deref(); // the cell holds the string now
    return cell;
}

} // namespace

// Reads byte by byte from the buffer up to the line feed, which is consumed but not kept. End of
// file without a line feed ends the last line and sets eofbit. A line of exactly kMaxLength
// characters is accepted; one more character makes READLINE fail.
void CSRTFile::ReadRestOfLine(std::string &text)
{
    std::streambuf *buffer = m_input->rdbuf();
    for (;;) {
        const int next = buffer->sbumpc();
        if (next == std::char_traits<char>::eof()) {
            m_input->setstate(std::ios::eofbit);
            return;
        }
        if (next == '\n')
            return;
        if (text.size() == static_cast<size_t>(CSRTRange::kMaxLength)) {
            CString reason;
            reason.Format("Line longer than %d characters", CSRTRange::kMaxLength);
            FailedOperation("READLINE", reason.c_str());
        }
        text.push_back(static_cast<char>(next));
    }
}

CSRTAccess *CSRTFile::ReadLine(CSRTFile *file, CSRTAccess *line)
{
    // After CheckRead, a false EndOfFile guarantees a byte in m_lookAhead, and that byte is the
    // line's first character. An empty line is a lone line feed, which leaves text empty.
    CheckRead(file);
    if (EndOfFile(file))
        BadAccess(kReasonEnd);
    // ENDFILE left the line's first byte in the look-ahead.
    std::string text;
    const int first = file->m_lookAhead;
    file->m_lookAhead = -1;
    if (first != '\n') {
        text.push_back(static_cast<char>(first));
        file->ReadRestOfLine(text);
    }
    // A carriage return before the line feed is dropped, so "ab\r\n" reads as "ab", the same as
    // "ab\n".
    if (!text.empty() && text.back() == '\r')
        text.pop_back();

    return LineHolding(line, text);
}

CSRTAccess *CSRTFile::WriteLine(CSRTFile *file, CSRTAccess *line)
{
    CheckWrite(file);
    // When the kernel's output is the target, the progress line is cleared before writing and the
    // stream is flushed after the line feed.
    if (file->m_output == CSRTKernel::CSGlobalOStream)
        CSProgressLine::Clear();
    bool good = true;
    // A null or dead cell, a value that is not a byte string, or an empty string writes only the
    // line feed.
    if (line && line->IsLive()) {
        const auto *text = static_cast<const CSRTArray *>(line->GetCompositeUnsafe());
        if (line->GetType() == CSRTData_Array && text && text->GetElementType() == CSRTData_Byte &&
            text->GetSize() != 0)
            good = file->WriteBytes(text->GetData(), static_cast<size_t>(text->GetSize()));
    }
    // Text files end their lines with a line feed alone, also on the standard output.
    good = file->WriteBytes("\n", 1) && good;
    if (file->m_output == CSRTKernel::CSGlobalOStream)
        file->m_output->flush();
    if (!file->Written(good))
        FailedOperation("WRITELINE", "The line could not be written");
    // LRM 93 14.3: L comes back designating a null string. The cell and its string serve the
    // next line, so that writing lines allocates nothing once the first is written.
    return LineHolding(line, std::string());
}

// ---- TEXTIO READ from a LINE

namespace {

// MsgBadValue shows the type text together with the LINE's remaining text as it stood when the
// read failed.
const CSError MsgPrematureEnd(CSErr_Error, "CSSIM0035", "Premature end of line while reading");
const CSError MsgBadValue(CSErr_Error, "CSSIM0036", "Error reading %s from line [%s]");

constexpr const char *kResolutionLost =
    "TIME resolution less than required. May have lost information while reading";

// The blanks of the C classification of white space.
bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

bool IsDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

// The text of a LINE being read, from its front.
class LineReader {
public:
    // A string shared with other holders is copied first, so that reading changes only
    // this LINE.
    explicit LineReader(CSRTAccess *line)
    {
        // Every READ from a LINE passes through here. A null, dead or non-string LINE, or a string
        // that is not one-dimensional bytes, is a bad access.
        if (!line || !line->IsLive() || line->GetType() != CSRTData_Array)
            CSRTAccess::BadAccess();
        auto *text = static_cast<CSRTArray *>(line->GetCompositeUnsafe());
        if (!text || text->GetElementType() != CSRTData_Byte || text->GetDimensions() != 1)
            CSRTAccess::BadAccess();
        if (text->GetRefCnt() != 1 || text->IsView()) {
            text = text->MakeVarComposite();
            line->ReplaceComposite(text);
        }
        m_text = text;
    }

    const char *Data() const { return static_cast<const char *>(m_text->GetData()); }
    int Length() const { return m_text->GetSize(); }
    std::string Text() const { return std::string(Data(), static_cast<size_t>(Length())); }

    // Removes the leading blanks in a single Consume call.
    void SkipBlanks()
    {
        int blanks = 0;
        while (blanks < Length() && IsBlank(Data()[blanks]))
            ++blanks;
        Consume(blanks);
    }
    // Takes count characters from the front; the rest moves up.
    void Consume(int count)
    {
        if (count == 0)
            return;
        // Example: Consume(1) on "abc" moves "bc" to the front and sets the length to 2.
        char *data = static_cast<char *>(m_text->GetData());
        std::memmove(data, data + count, static_cast<size_t>(Length() - count));
        m_text->SetLength(Length() - count);
    }

private:
    CSRTArray *m_text;
};

// What a parse of the front of a LINE found.
struct ReadResult {
    int consumed = 0;              // characters of a good value
    const char *badType = nullptr; // the type text of a bad value
    bool premature = false;        // the line ended where more was needed
    bool alwaysReport = false;     // also READ with GOOD stops the run

    // Factories for the three basic outcomes. alwaysReport is set by hand, only for a TIME lost to
    // the resolution.
    static ReadResult Good(int consumed) { return {consumed, nullptr, false, false}; }
    static ReadResult Bad(const char *type) { return {0, type, false, false}; }
    static ReadResult Premature() { return {0, nullptr, true, false}; }
};

// One READ: blanks skipped when asked, a premature end for an empty line, then the parse;
// a good value is consumed, a bad one reported (report set) or answered with 0.
template <class Parse> int ReadFromLine(int report, CSRTAccess *line, bool skipBlanks, Parse parse)
{
    // The LINE is consumed only on a good value. A bad or premature read leaves it unchanged, and
    // that text is what the error shows.
    LineReader reader(line);
    if (skipBlanks)
        reader.SkipBlanks();
    // An empty line, after any skipped blanks, counts as premature before the parser runs. Parsers
    // may therefore read text[0] without testing the length.
    ReadResult result =
        reader.Length() == 0 ? ReadResult::Premature() : parse(reader.Data(), reader.Length());
    if (!result.premature && !result.badType) {
        reader.Consume(result.consumed);
        return 1;
    }
    // With report 0 a failure is answered with 0 and the run goes on. A result marked alwaysReport
    // is reported all the same.
    if (!report && !result.alwaysReport)
        return 0;
    if (result.premature)
        CSRTRunTimeError(MsgPrematureEnd, CSSimException::BadFile);
    const std::string rest = reader.Text();
    CSRTRunTimeError(MsgBadValue, CSSimException::BadFile, result.badType, rest.c_str());
}

ReadResult ParseInteger(const char *text, int length, int32_t &value)
{
    // CSRTParseInteger returns the number of characters taken, or a negative value when no integer
    // is found.
    const int end = CSRTParseInteger(text, length, value);
    return end < 0 ? ReadResult::Bad("INTEGER") : ReadResult::Good(end);
}

// The number is optional: text starting with anything but a digit or sign leaves number at 0, so
// "ns" alone reads as zero. A number must be followed by at least one blank, so "5ns" is bad while
// "5 ns" is good.
ReadResult ParseTime(const char *text, int length, int64_t &value)
{
    double number = 0.0;
    int at = 0;
    if (IsDigit(text[0]) || text[0] == '+' || text[0] == '-') {
        at = CSRTParseReal(text, length, number);
        if (at < 0)
            return ReadResult::Bad("REAL");
        // A number that ends the line is premature, because the unit is still needed.
        if (at == length)
            return ReadResult::Premature();
        if (!IsBlank(text[at]))
            return ReadResult::Bad("TIME (missing space after number)");
        while (at < length && IsBlank(text[at]))
            ++at;
        if (at == length)
            return ReadResult::Premature();
    }
    int unit = 0;
    size_t unitLength = 0;
    // The first table entry whose name matches the text's front, ignoring case, wins, so table
    // order decides between names where one begins another. Only the name's length is compared, so
    // "5 nsx" matches "ns" and leaves "x" on the line.
    for (; unit < CSTTableSize; ++unit) {
        unitLength = std::strlen(CSTTable[unit].name);
        if (static_cast<size_t>(length - at) >= unitLength &&
            strncasecmp(text + at, CSTTable[unit].name, unitLength) == 0)
            break;
    }
    if (unit == CSTTableSize)
        return ReadResult::Bad("TIME (bad time unit)");
    // The product is truncated toward zero. Example: 1.5 with a unit whose count is 1000 gives
    // 1500.
    const double femtoseconds = std::trunc(number * static_cast<double>(CSTTable[unit].count));
    // Beyond TIME's range is an error, not a value wrapped into it.
    if (!(femtoseconds > -9.2233720368547758e18 && femtoseconds < 9.2233720368547758e18))
        return ReadResult::Bad("TIME (out of range)");
    // A nonzero time in a unit below CSResolutionUnitIx stops the run even for READ with GOOD;
    // zero in such a unit passes.
    if (unit < CSResolutionUnitIx && femtoseconds != 0.0) {
        ReadResult lost = ReadResult::Bad(kResolutionLost);
        lost.alwaysReport = true;
        return lost;
    }
    value = CSAdjustToResolution(static_cast<int64_t>(femtoseconds));
    // consumed covers the number, the blanks and the unit name.
    return ReadResult::Good(at + static_cast<int>(unitLength));
}

} // namespace

int CSRTFile::ReadBitFromLine(int report, CSRTAccess *line, int32_t *value)
{
    // Only the first character after the blanks is read, so "10" gives 1 and leaves "0" on the
    // line.
    return ReadFromLine(report, line, true, [value](const char *text, int) {
        if (text[0] != '0' && text[0] != '1')
            return ReadResult::Bad("BIT");
        *value = text[0] - '0';
        return ReadResult::Good(1);
    });
}

int CSRTFile::ReadBoolFromLine(int report, CSRTAccess *line, int32_t *value)
{
    // "false" is tried before "true", ignoring case. Only the word's letters are taken, so "trueX"
    // reads TRUE and leaves "X".
    return ReadFromLine(report, line, true, [value](const char *text, int length) {
        if (length >= 5 && strncasecmp(text, "false", 5) == 0) {
            *value = 0;
            return ReadResult::Good(5);
        }
        if (length >= 4 && strncasecmp(text, "true", 4) == 0) {
            *value = 1;
            return ReadResult::Good(4);
        }
        return ReadResult::Bad("BOOLEAN");
    });
}

int CSRTFile::ReadCharFromLine(int report, CSRTAccess *line, int32_t *value)
{
    // Blanks are not skipped, so a space is read as a character, and any byte is accepted.
    return ReadFromLine(report, line, false, [value](const char *text, int) {
        *value = static_cast<unsigned char>(text[0]);
        return ReadResult::Good(1);
    });
}

int CSRTFile::ReadIntFromLine(int report, CSRTAccess *line, int32_t *value)
{
    // The out value changes only on success; on failure the caller's variable keeps its old
    // contents.
    return ReadFromLine(report, line, true, [value](const char *text, int length) {
        int32_t read = 0;
        ReadResult result = ParseInteger(text, length, read);
        if (!result.badType)
            *value = read;
        return result;
    });
}

int CSRTFile::ReadRealFromLine(int report, CSRTAccess *line, double *value)
{
    // CSRTParseReal returns the number of characters taken, or a negative value on failure. The
    // out value is set only on success.
    return ReadFromLine(report, line, true, [value](const char *text, int length) {
        double read = 0.0;
        const int end = CSRTParseReal(text, length, read);
        if (end < 0)
            return ReadResult::Bad("REAL");
        *value = read;
        return ReadResult::Good(end);
    });
}

int CSRTFile::ReadTimeFromLine(int report, CSRTAccess *line, int64_t *value)
{
    return ReadFromLine(report, line, true, [value](const char *text, int length) {
        int64_t read = 0;
        // The out value is set only when the parse neither failed nor ran out of line.
        ReadResult result = ParseTime(text, length, read);
        if (!result.badType && !result.premature)
            *value = read;
        return result;
    });
}

int CSRTFile::ReadBVFromLine(int report, CSRTAccess *line, CSRTArray *value)
{
    // A null vector reads nothing and returns 1, even from an empty LINE. Otherwise exactly count
    // bits must follow the blanks, and extra bits stay on the line: count 4 over "101101" reads
    // 1011 and leaves "01".
    const int count = value->GetSize();
    if (count == 0)
        return 1;
    return ReadFromLine(report, line, true, [value, count](const char *text, int length) {
        int bits = 0;
        while (bits < count && bits < length && (text[bits] == '0' || text[bits] == '1'))
            ++bits;
        if (bits < count)
            return ReadResult::Bad("BIT_VECTOR (length mismatch)");
        auto *elements = static_cast<unsigned char *>(value->GetData());
        for (int i = 0; i < count; ++i)
            elements[i] = static_cast<unsigned char>(text[i] - '0');
        return ReadResult::Good(count);
    });
}

int CSRTFile::ReadStringFromLine(int report, CSRTAccess *line, CSRTArray *value)
{
    // Takes exactly count characters, blanks included, without skipping any. A line shorter than
    // count is a length mismatch and is left unchanged. A null string returns 1 without touching
    // the LINE.
    const int count = value->GetSize();
    if (count == 0)
        return 1;
    return ReadFromLine(report, line, false, [value, count](const char *text, int length) {
        if (length < count)
            return ReadResult::Bad("STRING (length mismatch)");
        std::memcpy(value->GetData(), text, static_cast<size_t>(count));
        return ReadResult::Good(count);
    });
}
