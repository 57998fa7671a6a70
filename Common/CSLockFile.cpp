// CSLockFile: an exclusive lock file between processes, held open while the lock is held.
#include "Common/CSLockFile.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long Unlock waits for another process's attempt to finish before it goes on.
constexpr int kUnlockWaitRounds = 100; // of 1 ms

std::string DirectoryOf(const char *path)
{
    std::string text(path);
    size_t slash = text.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : text.substr(0, slash);
}

// Holds an flock on a directory for its scope, waiting at most maxRounds ms for it.
// On a file system without flock the guard holds nothing and the attempt goes on.
class DirectoryGuard {
public:
    DirectoryGuard(const std::string &directory, int maxRounds)
    {
        m_fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0)
            return;
        for (int round = 0;; ++round) {
            if (flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
                m_held = true;
                return;
            }
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK)
                return;
            if (round >= maxRounds) {
                m_contended = true;
                return;
            }
            usleep(1000);
        }
    }
    ~DirectoryGuard()
    {
        if (m_fd >= 0)
            close(m_fd); // drops the flock
    }
    DirectoryGuard(const DirectoryGuard &) = delete;
    DirectoryGuard &operator=(const DirectoryGuard &) = delete;

    bool Held() const { return m_held; }
    // Another process was in the middle of an attempt and we gave up waiting.
    bool Contended() const { return m_contended; }

private:
    int m_fd = -1;
    bool m_held = false;
    bool m_contended = false;
};

bool SameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool WriteHolder(int fd)
{
    char text[32];
    int length = std::snprintf(text, sizeof text, "%ld\n", static_cast<long>(getpid()));
    return write(fd, text, static_cast<size_t>(length)) == length;
}

long ParseHolder(int fd)
{
    char text[32];
    ssize_t length = pread(fd, text, sizeof text - 1, 0);
    if (length <= 0)
        return 0;
    long pid = 0;
    auto [end, error] = std::from_chars(text, text + length, pid);
    return error == std::errc() && pid > 0 ? pid : 0;
}

bool ProcessIsGone(long pid)
{
    return pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

enum class Holder { kGone, kLive, kUnknown };

// Decides whether the existing lock file at path belongs to a live process and, when
// its holder is dead, removes it. guardHeld says whether no other attempt can run now:
// only then is a file without an flock and without a process id a dead holder's (else
// its creator may be between creating it and locking it).
Holder RemoveIfHolderDead(const char *path, bool guardHeld)
{
    int fd = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Holder::kGone : Holder::kUnknown;
    bool dead = false;
    if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
        long pid = ParseHolder(fd);
        dead = guardHeld || ProcessIsGone(pid);
    } else if (errno != EWOULDBLOCK) {
        dead = ProcessIsGone(ParseHolder(fd)); // no flock here: the process id decides
    }
    struct stat opened, named;
    if (dead && fstat(fd, &opened) == 0 && lstat(path, &named) == 0 && SameFile(opened, named))
        unlink(path);
    close(fd);
    return dead ? Holder::kGone : Holder::kLive;
}

} // namespace

CSLockFile::Status CSLockFile::TryLock(const char *path)
{
    Unlock();
    DirectoryGuard guard(DirectoryOf(path), 0);
    if (guard.Contended())
        return kBusy;
    // Two rounds: the second follows the removal of a dead holder's file.
    for (int round = 0; round < 2; ++round) {
        int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            if (flock(fd, LOCK_EX) != 0 && errno != ENOLCK) {
                unlink(path);
                close(fd);
                return kFailed;
            }
            WriteHolder(fd);
            m_fd = fd;
            m_path = path;
            m_owner = getpid();
            return kLocked;
        }
        if (errno != EEXIST)
            return kFailed;
        Holder holder = RemoveIfHolderDead(path, guard.Held());
        if (holder == Holder::kLive)
            return kBusy;
        if (holder == Holder::kUnknown)
            return kFailed;
    }
    return kBusy;
}

void CSLockFile::Unlock()
{
    if (m_fd < 0)
        return;
    // A forked child that inherited the lock must not remove its parent's file.
    if (m_owner == getpid()) {
        DirectoryGuard guard(DirectoryOf(m_path), kUnlockWaitRounds);
        struct stat mine, named;
        if (fstat(m_fd, &mine) == 0 && lstat(m_path, &named) == 0 && SameFile(mine, named))
            unlink(m_path);
    }
    close(m_fd);
    m_fd = -1;
    m_path.Empty();
}

long CSLockFile::ReadHolder(const char *path)
{
    int fd = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return 0;
    long pid = ParseHolder(fd);
    close(fd);
    return pid;
}
