// CSAtomicFile: a file written under a temporary name beside its target and renamed over
// the target once complete, so that readers see the old file or the new one, never a part.
#include "Common/CSAtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

constexpr int kNameAttempts = 100;

// The next temporary name for target: "<target>.tmp<pid>.<serial>".
std::string NextTemporaryName(const char *target)
{
    static std::atomic<unsigned> serial{0};
    return std::string(target) + ".tmp" + std::to_string(getpid()) + "." +
           std::to_string(serial++);
}

// Skips a run of one or more decimal digits; null when there is none.
const char *SkipDigits(const char *text)
{
    const char *start = text;
    while (*text >= '0' && *text <= '9')
        ++text;
    return text == start ? nullptr : text;
}

} // namespace

CString CSAtomicFile::CreateTemporaryBeside(const char *target)
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = NextTemporaryName(target);
        // The permissions a new file of the target's kind gets (0666 less the umask).
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return CString(name);
        }
        if (errno != EEXIST)
            break;
    }
    return CString();
}

bool CSAtomicFile::IsTemporaryNameOf(const char *fileName, const char *targetName)
{
    std::string prefix = std::string(targetName) + ".tmp";
    if (std::string(fileName).compare(0, prefix.size(), prefix) != 0)
        return false;
    const char *rest = SkipDigits(fileName + prefix.size());
    if (!rest || *rest != '.')
        return false;
    rest = SkipDigits(rest + 1);
    return rest && *rest == '\0';
}

CSAtomicFile::CSAtomicFile(const char *target) : m_target(target)
{
    // A new file, never one truncated on open: such a file is written back by the file
    // system as soon as it is closed (ext4's guard for files replaced by truncation), which
    // would make every save wait for the disk.
    CFileException error;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        m_temporary = NextTemporaryName(target);
        if (m_file.Open(m_temporary, CFile::modeWrite | CFile::modeCreate | CFile::modeCreateNew,
                        &error))
            return;
        if (error.m_lOsError != EEXIST)
            break;
    }
    m_temporary.Empty();
    throw error;
}

CSAtomicFile::~CSAtomicFile()
{
    m_file.Abort();
    if (!m_committed)
        std::remove(m_temporary);
}

void CSAtomicFile::Close()
{
    if (m_file.IsOpen())
        m_file.Close();
}

void CSAtomicFile::Commit()
{
    Close();
    if (std::rename(m_temporary, m_target) != 0)
        throw CFileException(CFileException::OsErrorToException(errno), errno, m_target);
    m_committed = true;
}
