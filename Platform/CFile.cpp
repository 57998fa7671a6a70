// CFile over POSIX descriptors.
#include "Platform/CFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Common/CSPathUtil.h"

namespace {

// Read-write is tested before write, so a value carrying both bits still opens O_RDWR; with
// neither bit the file opens read-only.
int AccessFlags(UINT openFlags)
{
    if (openFlags & CFile::modeReadWrite)
        return O_RDWR;
    if (openFlags & CFile::modeWrite)
        return O_WRONLY;
    return O_RDONLY;
}

// Without modeCreate, modeNoTruncate and modeCreateNew are ignored. With it, modeCreateNew wins
// over modeNoTruncate. For example, modeWrite | modeCreate | modeNoTruncate opens O_WRONLY |
// O_CREAT, which keeps existing content.
int CreationFlags(UINT openFlags)
{
    if (!(openFlags & CFile::modeCreate))
        return 0;
    if (openFlags & CFile::modeCreateNew)
        return O_CREAT | O_EXCL;
    return (openFlags & CFile::modeNoTruncate) ? O_CREAT : O_CREAT | O_TRUNC;
}

int Whence(UINT from)
{
    // Any value other than current or end, including out-of-range ones, counts from the start of
    // the file.
    switch (from) {
    case CFile::current: return SEEK_CUR;
    case CFile::end: return SEEK_END;
    default: return SEEK_SET;
    }
}

} // namespace

CFile::CFile(const char* path, UINT openFlags)
{
    // The exception filled in by a failed Open is thrown as is, so it carries the mapped cause,
    // errno and path.
    CFileException error;
    if (!Open(path, openFlags, &error))
        throw error;
}

CFile::~CFile()
{
    Abort();
}

BOOL CFile::Open(const char* path, UINT openFlags, CFileException* error)
{
    // A descriptor that is already open is closed first, with its errors dropped, so reopening an
    // object does not leak it. On failure the object stays closed but still names the new path.
    Abort();
    m_strFileName = path;
    // A file only read is opened as every reader of a named file opens it: a folder is
    // refused, and a FIFO in place of a library file cannot block the open.
    const int access = AccessFlags(openFlags);
    const int creation = CreationFlags(openFlags);
    int fd = access == O_RDONLY && !creation ? CSOpenForReading(path)
                                             : ::open(path, access | creation | O_CLOEXEC, 0666);
    if (fd < 0) {
        // errno is saved before building the exception, because later calls may overwrite it.
        int osError = errno;
        if (error)
            *error = CFileException(CFileException::OsErrorToException(osError), osError, path);
        return FALSE;
    }
    m_fd = fd;
    return TRUE;
}

UINT CFile::Read(void* buffer, UINT count)
{
    int fd = OpenDescriptor();
    UINT done = 0;
    // Short reads are resumed from where they stopped, and a signal interruption is retried. A
    // zero return is end of file, so the count comes back short only there.
    while (done < count) {
        ssize_t got = ::read(fd, static_cast<char*>(buffer) + done, count - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            ThrowOsError(errno);
        if (got == 0)
            break;
        done += static_cast<UINT>(got);
    }
    return done;
}

void CFile::Write(const void* buffer, UINT count)
{
    int fd = OpenDescriptor();
    UINT done = 0;
    // Partial writes continue from the first unwritten byte until all count bytes are out. EINTR
    // is retried.
    while (done < count) {
        ssize_t put = ::write(fd, static_cast<const char*>(buffer) + done, count - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            ThrowOsError(errno);
        done += static_cast<UINT>(put);
    }
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    off_t position = ::lseek(OpenDescriptor(), offset, Whence(from));
    // A failed seek reports badSeek rather than the cause mapped from errno.
    if (position < 0)
        throw CFileException(CFileException::badSeek, errno, m_strFileName);
    return static_cast<ULONGLONG>(position);
}

ULONGLONG CFile::GetLength() const
{
    struct stat info;
    // fstat gives the size without moving the file position.
    if (::fstat(OpenDescriptor(), &info) != 0)
        ThrowOsError(errno);
    return static_cast<ULONGLONG>(info.st_size);
}

ULONGLONG CFile::GetPosition() const
{
    off_t position = ::lseek(OpenDescriptor(), 0, SEEK_CUR);
    if (position < 0)
        ThrowOsError(errno);
    return static_cast<ULONGLONG>(position);
}

void CFile::Flush()
{
    // Terminals and pipes cannot be synchronised; there is nothing to force for them.
    if (::fsync(OpenDescriptor()) != 0 && errno != EINVAL && errno != EROFS)
        ThrowOsError(errno);
}

void CFile::Close()
{
    // The member is cleared before close, so the object counts as closed even when close fails and
    // throws. EINTR is taken as closed.
    int fd = OpenDescriptor();
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        ThrowOsError(errno);
}

void CFile::Abort()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

int CFile::OpenDescriptor() const
{
    // Every operation on a closed object ends here with invalidFile and EBADF.
    if (m_fd < 0)
        throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
    return m_fd;
}

void CFile::ThrowOsError(int osError) const
{
    throw CFileException(CFileException::OsErrorToException(osError), osError, m_strFileName);
}
