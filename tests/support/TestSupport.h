// Shared helpers of the tests: temporary directories, child processes, exit capture.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace korvantest {

// A fresh directory under the system's temporary folder, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Thrown by the exit function that tests install in place of exit.
struct ExitCalled {
    int status;
};
[[noreturn]] void ThrowingExit(int status);

// Installs ThrowingExit for the scope and restores the previous exit function.
class ScopedThrowingExit {
public:
    ScopedThrowingExit();
    ~ScopedThrowingExit();

private:
    void (*m_previous)(int);
};

// Runs body in a forked child; returns the child's exit status, or -signal when it
// died of a signal. A child still running after timeoutSeconds is killed (-SIGKILL).
// When the body returns, the child exits with status 0.
int RunInChild(const std::function<void()>& body, int timeoutSeconds = 30);
// RunInChild with the child's standard error stream captured into errorText.
int RunInChildCapturingStderr(const std::function<void()>& body, std::string& errorText,
                              int timeoutSeconds = 30);

// The exit status (as RunInChild gives it) and the standard output and error of a program.
struct ProgramResult {
    int status;
    std::string output;
};
// Runs a program in a child: args[0] is the program (found through PATH when it holds no '/')
// and its argv[0]. prepare, when given, runs in the child first (to set its environment).
ProgramResult RunProgram(const std::vector<std::string>& args,
                         const std::function<void()>& prepare = {}, int timeoutSeconds = 30);

// Runs body in a forked child (as RunInChild) and returns the text it produced. A child
// that throws, fails or times out yields "child failed: <status or message>".
std::string RunInChildForText(const std::function<std::string()>& body, int timeoutSeconds = 30);

// Bytes as lower-case hex pairs separated by blanks ("ff 00 1a").
std::string ToHex(const std::string& bytes);
// The bytes of a hex text; blanks and line ends between the pairs are ignored.
std::string FromHex(const std::string& hex);

// Waits until the file exists; false after the timeout.
bool WaitForFile(const std::string& path, int timeoutSeconds);

// The processes (zombies included) whose parent is the given one, from /proc.
std::vector<pid_t> ChildrenOf(pid_t parent);
// Waits until none of the processes runs any more (each is gone, or a zombie that its parent
// has still to reap); false when one still runs after the timeout.
bool ProcessesEnd(const std::vector<pid_t>& processes, int timeoutSeconds);

// A process tree for tests that stop programs: `sh -c Script()` starts a background sleep,
// writes "<its parent> <itself> <the background sleep>" into the file "pids" of the directory
// and sleeps in the foreground, so that only a signal to its whole process group ends all of it
// early.
class SleepingTree {
public:
    explicit SleepingTree(const TempDir& dir) : m_dir(dir) {}
    std::string Script() const;
    // Waits for the file and reads it; false after the timeout.
    bool Read(int timeoutSeconds = 10);
    // Whether the shell and the background sleep have ended (ProcessesEnd).
    bool Ended(int timeoutSeconds = 5) const;

    pid_t parent = 0; // of the shell: the program that started it
    pid_t shell = 0;
    pid_t background = 0;

private:
    const TempDir& m_dir;
};

// Writes a whole file; returns false on failure.
bool WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);

// In a sanitizer build, whether the leak checker finds memory that nothing points to; for
// children that end with _exit, past the checker. Always false in other builds.
bool HasLeaks();

// Expects the text of a golden file; UPDATE_GOLDEN=1 rewrites the golden file instead.
void ExpectGolden(const std::string& actual, const std::string& goldenPath);

} // namespace korvantest
