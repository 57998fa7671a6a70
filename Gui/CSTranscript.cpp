// The transcript file: choosing, creating, locking, writing, reading and deleting it.
#include "Gui/CSTranscript.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Common/CSMutex.h"

namespace {

// Names pelorin-0000.log to pelorin-1023.log are tried in each directory.
constexpr int kNamesPerDirectory = 1024;

struct TranscriptState {
    CSMutex lock;     // guards the fields; writers of every thread and a reopen meet here;
                      // re-entrant for the exit handlers that a fatal error runs
    int writeFd = -1; // append-mode descriptor; holds the flock of an automatic name
    int readFd = -1;  // where the console reads on
    std::string path;
    bool deleteAtExit = false; // the name was chosen automatically
};

TranscriptState &TheTranscript()
{
    static TranscriptState state;
    return state;
}

// True when path still names the file open on fd (not a file put there since).
bool NamesOpenFile(const std::string &path, int fd)
{
    struct stat named, open;
    return stat(path.c_str(), &named) == 0 && fstat(fd, &open) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// Deletes a transcript that an IDE left behind: a regular file that no live process holds
// locked. A live IDE keeps its flock until it ends, however it ends.
void RemoveAbandoned(const std::string &path)
{
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat status;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        NamesOpenFile(path, fd))
        unlink(path.c_str());
    close(fd);
}

// Creates path exclusively and locks it; -1 when the name is taken or the file was deleted
// by another IDE (which took it for abandoned) before the lock was ours.
int CreateLocked(const std::string &path)
{
    int fd =
        open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !NamesOpenFile(path, fd)) {
        close(fd);
        return -1;
    }
    return fd;
}

// The descriptor the console reads through; a transcript that cannot be read back is fatal.
int OpenForReading(const std::string &path, int writeFd)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !NamesOpenFile(path, writeFd)) {
        Tcl_Panic("Fatal Error: Could not create transcript file '%s' properly.", path.c_str());
        Tcl_Exit(1);
    }
    return fd;
}

bool OpenAutomatic(TranscriptState &state, std::string directory)
{
    if (access(directory.c_str(), W_OK) != 0)
        return false;
    while (!directory.empty() && directory.back() == '/')
        directory.pop_back();
    for (int n = 0; n < kNamesPerDirectory; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "/pelorin-%04d.log", n);
        std::string path = directory + name;
        RemoveAbandoned(path);
        int fd = CreateLocked(path);
        if (fd < 0)
            continue;
        state.writeFd = fd;
        state.readFd = OpenForReading(path, fd);
        state.path = path;
        state.deleteAtExit = true;
        return true;
    }
    return false;
}

bool OpenNamed(TranscriptState &state, const std::string &path)
{
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    state.writeFd = fd;
    state.readFd = OpenForReading(path, fd);
    state.path = path;
    state.deleteAtExit = false;
    return true;
}

std::vector<std::string> CandidateDirectories()
{
    std::vector<std::string> directories;
    for (const char *variable : {"TMP", "TEMP"}) {
        const char *value = std::getenv(variable);
        if (value && *value)
            directories.emplace_back(value);
    }
    directories.emplace_back(".");
    return directories;
}

void CloseLocked(TranscriptState &state)
{
    if (state.writeFd < 0)
        return;
    if (state.deleteAtExit)
        unlink(state.path.c_str());
    close(state.readFd);
    close(state.writeFd);
    state.writeFd = state.readFd = -1;
    state.path.clear();
    state.deleteAtExit = false;
}

} // namespace

CString CSOpenTranscript(const char *path)
{
    TranscriptState &state = TheTranscript();
    CSMutexLocker locked(state.lock);
    CloseLocked(state);
    if (path && *path)
        return OpenNamed(state, path) ? CString(state.path) : CString();
    for (const std::string &directory : CandidateDirectories()) {
        if (OpenAutomatic(state, directory))
            return CString(state.path);
    }
    return CString();
}

void CSWriteTranscript(const char *bytes, size_t count)
{
    TranscriptState &state = TheTranscript();
    CSMutexLocker locked(state.lock);
    while (state.writeFd >= 0 && count > 0) {
        ssize_t written = write(state.writeFd, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes += written;
        count -= static_cast<size_t>(written);
    }
}

ssize_t CSReadTranscript(char *buffer, size_t size)
{
    TranscriptState &state = TheTranscript();
    CSMutexLocker locked(state.lock);
    if (state.readFd < 0)
        return 0;
    ssize_t count;
    do {
        count = read(state.readFd, buffer, size);
    } while (count < 0 && errno == EINTR);
    return count;
}

void CSCloseTranscript()
{
    TranscriptState &state = TheTranscript();
    CSMutexLocker locked(state.lock);
    CloseLocked(state);
}

int CSInitTranscriptFileCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    const char *path = objc > 1 ? Tcl_GetString(objv[1]) : nullptr;
    CString opened = CSOpenTranscript(path);
    Tcl_SetObjResult(interp, Tcl_NewStringObj(opened.c_str(), -1));
    return TCL_OK;
}
