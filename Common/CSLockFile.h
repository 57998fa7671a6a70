// CSLockFile: an exclusive lock file between processes, held open while the lock is held.
#pragma once

#include "Platform/CString.h"

// The lock is the file itself: it is created exclusively (O_CREAT|O_EXCL|O_NOFOLLOW),
// records the holder's process id and stays open, with an flock on it, until Unlock.
// Deleting or re-creating the file is never done to a live holder's lock: a holder is
// live while its flock exists, and the kernel drops that flock when the holder dies,
// however it dies, so a lock file left behind by a dead process is recognised and taken
// over. Attempts are serialised through a short flock on the lock's directory, so two
// processes that take over one dead lock at once cannot both win.
class CSLockFile {
public:
    enum Status {
        kLocked, // the lock is ours now
        kBusy,   // a live process holds it
        kFailed, // the file cannot be created or examined (permissions, a planted link)
    };

    CSLockFile() = default;
    ~CSLockFile() { Unlock(); }
    CSLockFile(const CSLockFile &) = delete;
    CSLockFile &operator=(const CSLockFile &) = delete;

    // One attempt, without waiting; callers own the retry policy. Locking while a lock
    // is held releases the old one first.
    Status TryLock(const char *path);
    // Removes the lock file (when it is still ours) and closes it; nothing when not held.
    void Unlock();
    bool IsLocked() const { return m_fd >= 0; }
    const CString &GetPath() const { return m_path; }

    // The process id recorded in a lock file; 0 when there is none or it is unreadable.
    static long ReadHolder(const char *path);

private:
    int m_fd = -1;    // the open lock file while locked
    CString m_path;   // the lock file's path while locked
    long m_owner = 0; // the process that locked; a forked child only closes its copy
};
