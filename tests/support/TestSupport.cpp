// Shared helpers of the tests.
#include "TestSupport.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "Common/CSError.h"

namespace korvantest {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "korvan-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

void ThrowingExit(int status)
{
    throw ExitCalled{status};
}

ScopedThrowingExit::ScopedThrowingExit() : m_previous(CSGetSafeExitFunc())
{
    CSSetSafeExitFunc(&ThrowingExit);
}

ScopedThrowingExit::~ScopedThrowingExit()
{
    CSSetSafeExitFunc(m_previous);
}

int RunInChild(const std::function<void()>& body, int timeoutSeconds)
{
    pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        alarm(static_cast<unsigned>(timeoutSeconds));
        body();
        std::fflush(nullptr);
        _exit(0);
    }
    int status = 0;
    for (int waited = 0; waitpid(child, &status, WNOHANG) == 0; ++waited) {
        if (waited > timeoutSeconds * 100) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -SIGKILL;
        }
        usleep(10000);
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return -WTERMSIG(status);
}

int RunInChildCapturingStderr(const std::function<void()>& body, std::string& errorText,
                              int timeoutSeconds)
{
    TempDir dir;
    std::string log = dir.File("stderr.txt");
    int status = RunInChild(
        [&] {
            if (!std::freopen(log.c_str(), "w", stderr))
                _exit(126);
            body();
        },
        timeoutSeconds);
    errorText = ReadFile(log);
    return status;
}

bool WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
    return static_cast<bool>(out);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace korvantest
