// Starting, waiting for and reaping a child program; the program search.
#include "launchers/CSChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr int kChildDescriptors = kCSChildExtraDescriptor + 1 + kCSChildMaxPassed;

// A descriptor that becomes readable when the child ends. Called through syscall: the C
// library's header of it lacks C linkage.
int OpenProcessDescriptor(pid_t pid)
{
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

bool IsExecutableFile(const std::string &path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

void CloseAll(const int (&descriptors)[kChildDescriptors])
{
    for (int fd : descriptors) {
        if (fd >= 0)
            close(fd);
    }
}

// Copies of the descriptors the child gets, all above the numbers it gets them on, so that no
// dup2 in the child overwrites the source of a later one: the standard ones, the extra one,
// then the passed ones. False, with errno set, on failure.
bool CopyAboveChildDescriptors(const CSChildDescriptors &given, int (&copies)[kChildDescriptors])
{
    const int sources[kChildDescriptors] = {given.input,     given.output,    given.error,
                                            given.extra,     given.passed[0], given.passed[1]};
    for (int i = 0; i < kChildDescriptors; ++i) {
        copies[i] = -1;
        if (sources[i] >= 0 &&
            (copies[i] = fcntl(sources[i], F_DUPFD_CLOEXEC, kChildDescriptors)) < 0) {
            int error = errno;
            CloseAll(copies);
            errno = error;
            return false;
        }
    }
    return true;
}

// The child's descriptors 0 to 3 and the passed ones from the copies; every other one is
// closed, whether or not it was opened close-on-exec.
void AddDescriptorActions(posix_spawn_file_actions_t &actions,
                          const CSChildDescriptors &given, const int (&copies)[kChildDescriptors])
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (copies[fd] >= 0)
            posix_spawn_file_actions_adddup2(&actions, copies[fd], fd);
        else
            posix_spawn_file_actions_addopen(&actions, fd, "/dev/null",
                                             fd == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    const int extra = copies[kCSChildExtraDescriptor];
    if (extra >= 0)
        posix_spawn_file_actions_adddup2(&actions, extra, kCSChildExtraDescriptor);
    int passed = 0;
    while (passed < kCSChildMaxPassed && copies[kCSChildExtraDescriptor + 1 + passed] >= 0) {
        posix_spawn_file_actions_adddup2(&actions, copies[kCSChildExtraDescriptor + 1 + passed],
                                         CSPassedDescriptorNumber(given, passed));
        ++passed;
    }
    posix_spawn_file_actions_addclosefrom_np(&actions, CSPassedDescriptorNumber(given, passed));
}

// The child's process group, and signals as a freshly started program expects them: the IDE
// ignores SIGPIPE, and the calling thread may block signals.
void SetAttributes(posix_spawnattr_t &attributes, pid_t group)
{
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF |
                                              POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attributes, group);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
}

} // namespace

std::string CSFindProgram(const char *name)
{
    if (!name || !*name)
        return {};
    if (std::strchr(name, '/'))
        return IsExecutableFile(name) ? name : std::string();
    const char *path = std::getenv("PATH");
    if (!path)
        return {};
    std::string_view rest(path);
    for (;;) {
        size_t colon = rest.find(':');
        std::string directory(rest.substr(0, colon));
        if (!directory.empty()) {
            std::string candidate = directory + (directory.back() == '/' ? "" : "/") + name;
            if (IsExecutableFile(candidate))
                return candidate;
        }
        if (colon == std::string_view::npos)
            return {};
        rest.remove_prefix(colon + 1);
    }
}

int CSExitCodeOf(int status)
{
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

CSChildProcess::~CSChildProcess()
{
    if (m_endFd >= 0)
        close(m_endFd);
}

bool CSChildProcess::Start(const char *path, char *const argv[],
                           const CSChildDescriptors &descriptors, pid_t group)
{
    int copies[kChildDescriptors];
    if (!CopyAboveChildDescriptors(descriptors, copies))
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    AddDescriptorActions(actions, descriptors, copies);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    SetAttributes(attributes, group);

    pid_t pid = -1;
    int error = posix_spawn(&pid, path, &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    CloseAll(copies);
    if (error != 0) {
        errno = error;
        return false;
    }
    int endFd = OpenProcessDescriptor(pid);
    if (endFd < 0) {
        error = errno;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        errno = error;
        return false;
    }
    m_pid = pid;
    m_endFd = endFd;
    return true;
}

bool CSChildProcess::WaitForEnd(int timeoutMs) const
{
    if (m_endFd < 0)
        return true;
    pollfd end{m_endFd, POLLIN, 0};
    int ready;
    do {
        ready = poll(&end, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

int CSChildProcess::Reap()
{
    // waitpid with -1 would reap any child of the process.
    if (m_pid < 0)
        return 0;
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    close(m_endFd);
    m_endFd = -1;
    m_pid = -1;
    return CSExitCodeOf(status);
}
