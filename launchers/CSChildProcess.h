// CSChildProcess: one child program started with chosen standard descriptors in a process
// group, waited for and reaped; and the program search. Shared by the launchers and the IDE
// package, so it uses nothing but the C and C++ libraries.
#pragma once

#include <string>
#include <sys/types.h>

// The program file that name names: a name holding '/' as it is; any other name is looked
// for in the directories of PATH, split at ':', in order. The current directory is never
// searched unless PATH names it: empty PATH entries, which would mean it, are skipped. Only
// an executable regular file counts. Empty when there is none.
std::string CSFindProgram(const char *name);

// The exit code that a wait status stands for: the child's exit status, or 128 plus the
// number of the signal that ended it.
int CSExitCodeOf(int status);

// The descriptor on which a child finds CSChildDescriptors::extra.
inline constexpr int kCSChildExtraDescriptor = 3;

// The most descriptors a child is handed beyond its standard ones and the extra one.
inline constexpr int kCSChildMaxPassed = 2;

// What a child finds on its descriptors 0 to 3. A descriptor of -1 gives it /dev/null on 0
// to 2 and nothing on 3. The passed descriptors follow on the next numbers
// (CSPassedDescriptorNumber): the pipes of a simulator that it is told about by number.
struct CSChildDescriptors {
    int input = -1;
    int output = -1;
    int error = -1;
    int extra = -1; // found by the child on kCSChildExtraDescriptor (the stop pipe of lorrin)
    int passed[kCSChildMaxPassed] = {-1, -1}; // the used ones first
};

// The number on which the child finds descriptors.passed[index].
inline int CSPassedDescriptorNumber(const CSChildDescriptors &descriptors, int index)
{
    return kCSChildExtraDescriptor + (descriptors.extra >= 0) + index;
}

class CSChildProcess {
public:
    CSChildProcess() = default;
    // Neither stops nor reaps the child.
    ~CSChildProcess();
    CSChildProcess(const CSChildProcess &) = delete;
    CSChildProcess &operator=(const CSChildProcess &) = delete;

    // Starts the program file path with argv (argv[0] first, null-terminated). The child gets
    // the descriptors given and no other, default handling of SIGPIPE and no blocked signal.
    // It leads a new process group, or joins the group given when that is above 0. False,
    // with errno set, when it could not be started.
    bool Start(const char *path, char *const argv[], const CSChildDescriptors &descriptors,
               pid_t group = 0);

    // The child's process id; -1 before Start and after Reap.
    pid_t Pid() const { return m_pid; }
    // A descriptor that becomes readable when the child ends (for poll).
    int EndDescriptor() const { return m_endFd; }

    // Waits up to timeoutMs (no limit when negative) for the child to end, without reaping
    // it: until Reap its process id, and so its group, cannot be given to another process.
    // True once it has ended.
    bool WaitForEnd(int timeoutMs) const;
    // Waits for the child to end, reaps it and returns its exit code (CSExitCodeOf).
    int Reap();

private:
    pid_t m_pid = -1;
    int m_endFd = -1; // the process descriptor of the child
};
