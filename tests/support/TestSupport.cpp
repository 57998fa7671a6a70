// Shared helpers of the tests.
#include "TestSupport.h"

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "Common/CSError.h"

namespace korvantest {

namespace {

// The state letter and the parent of a process, from /proc; false when it is gone.
bool ReadProcessStat(pid_t pid, char& state, pid_t& parent)
{
    // ReadFile gives an empty text when the /proc entry cannot be read because the process is
    // gone, so the search for ')' fails and the function answers false.
    std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    // The command name before the fields is in parentheses and may hold both kinds.
    size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos)
        return false;
    // After the name come the state letter and the parent's pid, so "1234 (sh) S 1200 ..." yields
    // state 'S' and parent 1200.
    std::istringstream fields(stat.substr(nameEnd + 1));
    fields >> state >> parent;
    // False as well when either field could not be parsed, so callers never use half-read values.
    return static_cast<bool>(fields);
}

} // namespace

TempDir::TempDir()
{
    // mkdtemp replaces the six X's in the buffer in place, which is why the writable data() of the
    // string is passed.
    std::string pattern = (std::filesystem::temp_directory_path() / "korvan-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    // m_path is set only after the directory exists, so a failed mkdtemp throws before the
    // destructor could remove anything.
    m_path = pattern;
}

TempDir::~TempDir()
{
    // The error_code overload keeps the destructor from throwing when the directory is already
    // gone or cannot be removed.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

void ThrowingExit(int status)
{
    // Throwing instead of ending the process lets a test catch ExitCalled and check the status the
    // code under test asked for.
    throw ExitCalled{status};
}

// The previous exit function is saved before ThrowingExit is installed; the destructor puts it
// back, so nested scopes restore in reverse order.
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
        // The alarm is the child's own limit: SIGALRM's default action ends it, so a hanging body
        // dies after timeoutSeconds unless it changed that signal.
        alarm(static_cast<unsigned>(timeoutSeconds));
        body();
        // _exit skips stdio flushing, atexit handlers and static destructors copied from the test
        // process, so buffered output is flushed by hand first.
        std::fflush(nullptr);
        _exit(0);
    }
    int status = 0;
    // The parent polls every 10 ms and counts the polls, so timeoutSeconds * 100 polls is about
    // timeoutSeconds; for 30 that is 3000 polls before it kills the child.
    for (int waited = 0; waitpid(child, &status, WNOHANG) == 0; ++waited) {
        if (waited > timeoutSeconds * 100) {
            kill(child, SIGKILL);
            // The blocking wait reaps the killed child so that no zombie is left behind.
            waitpid(child, &status, 0);
            return -SIGKILL;
        }
        usleep(10000);
    }
    // A normal exit gives its code; a death by signal gives the negated signal number, so -9 means
    // SIGKILL on Linux.
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return -WTERMSIG(status);
}

ProgramResult RunProgram(const std::vector<std::string>& args,
                         const std::function<void()>& prepare, int timeoutSeconds)
{
    // The directory, and the captured output in it, is removed when RunProgram returns, after the
    // file has been read.
    TempDir outputDir;
    const std::string outputFile = outputDir.File("output");
    // The argv pointers point into the strings of args, which outlive the child's execvp.
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    int status = RunInChild(
        [&] {
            // Standard output and error go to the same file, so their text interleaves in write
            // order; the redirection comes before prepare, so prepare's own output is captured
            // too.
            int fd = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            if (prepare)
                prepare();
            execvp(argv[0], argv.data());
            // This is reached only when execvp fails, and the child then exits with 127.
            _exit(127);
        },
        timeoutSeconds);
    return {status, ReadFile(outputFile)};
}

std::string RunInChildForText(const std::function<std::string()>& body, int timeoutSeconds)
{
    TempDir dir;
    // The child's memory is not shared with the parent, so the produced text travels back through
    // a file.
    std::string resultFile = dir.File("result");
    int status = RunInChild(
        [&] {
            std::string text;
            // Exceptions are turned into text inside the child, so the caller gets the message
            // instead of a bare failure status.
            try {
                text = body();
            } catch (const std::exception& error) {
                text = std::string("child failed: ") + error.what();
            } catch (...) {
                text = "child failed: unknown exception";
            }
            WriteFile(resultFile, text);
        },
        timeoutSeconds);
    // With any nonzero status the result file is not read, for example "child failed: status -9"
    // after a timeout kill.
    if (status != 0)
        return "child failed: status " + std::to_string(status);
    return ReadFile(resultFile);
}

std::string ToHex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // The bytes are read as unsigned char so that bytes above 0x7f shift as 0 to 255; 0x1a gives
    // '1' then 'a'.
    for (unsigned char byte : bytes) {
        if (!hex.empty())
            hex += ' ';
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

std::string FromHex(const std::string& hex)
{
    std::string bytes;
    std::string pair;
    for (char ch : hex) {
        // Blanks are skipped anywhere, even between the two digits of a pair, and the digits are
        // taken two at a time.
        if (std::isspace(static_cast<unsigned char>(ch)))
            continue;
        pair += ch;
        if (pair.size() == 2) {
            bytes += static_cast<char>(std::stoi(pair, nullptr, 16));
            pair.clear();
        }
    }
    // A single digit left over means the input held an odd number of hex digits.
    if (!pair.empty())
        throw std::invalid_argument("odd number of hex digits");
    return bytes;
}

int RunInChildCapturingStderr(const std::function<void()>& body, std::string& errorText,
                              int timeoutSeconds)
{
    TempDir dir;
    std::string log = dir.File("stderr.txt");
    int status = RunInChild(
        [&] {
            // Only the stderr stream is redirected into the log; the child exits with 126 when the
            // redirection fails, and the body then does not run.
            if (!std::freopen(log.c_str(), "w", stderr))
                _exit(126);
            body();
        },
        timeoutSeconds);
    // The log is read whatever the status, so a child that crashed still gives what it wrote
    // before.
    errorText = ReadFile(log);
    return status;
}

bool WaitForFile(const std::string& path, int timeoutSeconds)
{
    // The deadline uses the steady clock, which changes of the wall clock do not affect.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    struct stat status;
    // Only the file's existence is checked, every 20 ms, so a writer must create the file
    // complete, as SleepingTree's rename does.
    while (stat(path.c_str(), &status) != 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::vector<pid_t> ChildrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    std::error_code error;
    // With the error_code overload, an unreadable /proc gives an empty list instead of an
    // exception.
    for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
         entry.increment(error)) {
        std::string name = entry->path().filename().string();
        // Only the all-digit entries of /proc are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        char state = 0;
        pid_t itsParent = 0;
        pid_t pid = std::stoi(name);
        // A process that ended between the listing and the read of its stat fails ReadProcessStat
        // and is skipped.
        if (ReadProcessStat(pid, state, itsParent) && itsParent == parent)
            children.push_back(pid);
    }
    return children;
}

bool ProcessesEnd(const std::vector<pid_t>& processes, int timeoutSeconds)
{
    // One deadline covers all the processes, so the whole wait is bounded by timeoutSeconds and
    // not by timeoutSeconds per process.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    for (pid_t pid : processes) {
        char state = 0;
        pid_t parent = 0;
        // 'Z' is a zombie and 'X' a dead process; a process whose stat can no longer be read
        // counts as ended too.
        while (ReadProcessStat(pid, state, parent) && state != 'Z' && state != 'X') {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return true;
}

std::string SleepingTree::Script() const
{
    // $PPID, $$ and $! are the shell's parent, the shell and the background sleep. They are
    // written to pids.tmp and then renamed to pids, so that WaitForFile never sees a half-written
    // file.
    return "sleep 30 & echo $PPID $$ $! > " + m_dir.File("pids.tmp") + "; mv " +
           m_dir.File("pids.tmp") + " " + m_dir.File("pids") + "; sleep 30";
}

bool SleepingTree::Read(int timeoutSeconds)
{
    if (!WaitForFile(m_dir.File("pids"), timeoutSeconds))
        return false;
    // The three numbers are read in the order in which the script echoes them.
    std::istringstream(ReadFile(m_dir.File("pids"))) >> parent >> shell >> background;
    // A shell pid of 0 means the file could not be parsed.
    return shell > 0;
}

bool SleepingTree::Ended(int timeoutSeconds) const
{
    // The parent is left out because it is the test program itself, which keeps running.
    return ProcessesEnd({shell, background}, timeoutSeconds);
}

bool WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
    // The stream state after the write is false if the file could not be opened or written.
    return static_cast<bool>(out);
}

std::string ReadFile(const std::string& path)
{
    // A missing file gives an empty string, because nothing can be read from the unopened stream.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool HasLeaks()
{
#if defined(__SANITIZE_ADDRESS__)
    // The recoverable check reports leaks without ending the process; a nonzero result means leaks
    // were found.
    return __lsan_do_recoverable_leak_check() != 0;
#else
    return false;
#endif
}

void ExpectGolden(const std::string& actual, const std::string& goldenPath)
{
    // The variable only has to be set, whatever its value, to rewrite the golden file instead of
    // comparing with it.
    if (std::getenv("UPDATE_GOLDEN")) {
        WriteFile(goldenPath, actual);
        return;
    }
    // A missing golden file reads as empty, so the expectation fails and names the path.
    EXPECT_EQ(actual, ReadFile(goldenPath)) << goldenPath;
}

} // namespace korvantest
