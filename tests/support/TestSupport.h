// Shared helpers of the tests: temporary directories, child processes, exit capture.
#pragma once

#include <functional>
#include <string>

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

// Writes a whole file; returns false on failure.
bool WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);

} // namespace korvantest
