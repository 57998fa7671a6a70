// CFile: an unbuffered binary file over a POSIX descriptor, with the class library's
// open flags; failures raise CFileException with the cause taken from errno.
#pragma once

#include "Platform/BaseTypes.h"
#include "Platform/CException.h"
#include "Platform/CString.h"

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        // POSIX has no share modes: the flags are accepted and have no effect; library
        // locking uses lock files instead.
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080, // descriptors are always close-on-exec
        modeCreate = 0x1000,    // create, truncating an existing file
        modeNoTruncate = 0x2000, // with modeCreate: keep an existing file's content
        typeText = 0x4000,      // no line-end translation on POSIX
        typeBinary = 0x8000,
        modeCreateNew = 0x100000, // with modeCreate: fail when the file exists (O_EXCL)
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

    CFile() = default;
    // Opens the file or throws CFileException.
    CFile(const char* path, UINT openFlags);
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    // Closes an open file; errors are dropped (call Close to see them).
    virtual ~CFile();

    // False on failure; the cause, errno and path go to error when it is given.
    virtual BOOL Open(const char* path, UINT openFlags, CFileException* error = nullptr);
    // Reads up to count bytes; fewer only at the end of the file.
    virtual UINT Read(void* buffer, UINT count);
    // Writes all count bytes or throws (diskFull, hardIO, ...).
    virtual void Write(const void* buffer, UINT count);
    // Returns the new position from the start of the file.
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetLength() const;
    virtual ULONGLONG GetPosition() const;
    // Forces written data to the storage device.
    virtual void Flush();
    // Closes the file; a failing close throws, the file is closed either way.
    virtual void Close();
    // Closes the file if it is open, ignoring errors.
    virtual void Abort();

    bool IsOpen() const { return m_fd >= 0; }
    const CString& GetFilePath() const { return m_strFileName; }

protected:
    // For a file kept elsewhere than on a descriptor: the path its messages name.
    void SetFilePath(const char* path) { m_strFileName = path; }

private:
    // The descriptor of the open file; throws invalidFile when the file is closed.
    int OpenDescriptor() const;
    [[noreturn]] void ThrowOsError(int osError) const;

    int m_fd = -1;
    CString m_strFileName; // the path as given to Open
};
