// CException and its kinds: message texts and errno mapping.
#include "Platform/CException.h"

#include <cerrno>
#include <cstring>

namespace {

// Indexed by CFileException::Cause, so the entries must stay in the enum's order: none is entry 0
// and endOfFile is entry 14.
const char* const kFileCauseTexts[] = {
    "no error",         "unspecified error",   "file not found",
    "bad path",         "too many open files", "access denied",
    "invalid file",     "cannot remove the current directory",
    "directory full",   "bad seek",            "hardware I/O error",
    "sharing violation", "lock violation",     "disk full",
    "end of file",
};

// The same rule holds for CArchiveException::Cause: badIndex, cause 5, gives "bad index".
const char* const kArchiveCauseTexts[] = {
    "no error",     "unspecified error", "archive is read-only", "unexpected end of file",
    "archive is write-only", "bad index", "bad class", "bad schema",
};

template <size_t N>
const char* CauseText(const char* const (&texts)[N], int cause)
{
    // N comes from the table, so a cause outside it, such as -1 or 15 for files, gives "unknown
    // cause" instead of reading past the end.
    return cause >= 0 && static_cast<size_t>(cause) < N ? texts[cause] : "unknown cause";
}

CString WithFile(const char* text, const CString& file)
{
    // With no file name the result is the bare text; otherwise it reads like "a.dat: bad index".
    if (file.IsEmpty())
        return CString(text);
    return file + ": " + text;
}

} // namespace

const char* CFileException::what() const noexcept
{
    return CauseText(kFileCauseTexts, m_cause);
}

CString CFileException::GetErrorMessage() const
{
    return WithFile(what(), m_strFileName);
}

int CFileException::OsErrorToException(int osError)
{
    // Several errno values share a cause, and any unlisted one, such as EINTR, becomes
    // genericException; lockViolation, removeCurrentDir, directoryFull and endOfFile are never
    // produced here.
    switch (osError) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return accessDenied;
    case EBADF: return invalidFile;
    case EBUSY: return sharingViolation;
    case ENOSPC:
    case EDQUOT: return diskFull;
    case ESPIPE: return badSeek;
    case EIO: return hardIO;
    default: return genericException;
    }
}

const char* CArchiveException::what() const noexcept
{
    return CauseText(kArchiveCauseTexts, m_cause);
}

CString CArchiveException::GetErrorMessage() const
{
    return WithFile(what(), m_strFileName);
}
