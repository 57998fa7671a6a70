// The child-process code of the launchers and the IDE: program search, the descriptors and
// signals a child starts with, process groups, waiting and exit codes. Each case runs in a
// child of the test with a watchdog (RunInChildForText).
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

#include "TestSupport.h"
#include "launchers/CSChildProcess.h"

namespace {

using korvantest::ReadFile;
using korvantest::RunInChildForText;
using korvantest::TempDir;
using korvantest::WriteFile;

void MakeFile(const std::string &path, bool executable)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteFile(path, "#!/bin/sh\n");
    chmod(path.c_str(), executable ? 0755 : 0644);
}

// Starts the program argv[0] with its output into a file and returns that output once it has
// ended, followed by its exit code.
std::string RunChild(std::vector<const char *> argv, CSChildDescriptors descriptors = {})
{
    TempDir dir;
    int output = open(dir.File("out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    descriptors.output = descriptors.error = output;
    argv.push_back(nullptr);
    CSChildProcess child;
    if (!child.Start(CSFindProgram(argv[0]).c_str(), const_cast<char *const *>(argv.data()),
                     descriptors))
        return "not started";
    close(output);
    int exitCode = child.Reap();
    return ReadFile(dir.File("out")) + "exit " + std::to_string(exitCode);
}

std::string RunShell(const std::string &script, CSChildDescriptors descriptors = {})
{
    return RunChild({"sh", "-c", script.c_str()}, descriptors);
}

// The line of the ignored signals as whether SIGPIPE is among them (the C library keeps two
// signals of its own ignored in every child it starts).
std::string PipeSignalShown(std::string text)
{
    size_t line = text.find("SigIgn:\t");
    if (line == std::string::npos)
        return text;
    size_t end = text.find('\n', line);
    unsigned long long ignored = std::stoull(text.substr(line + 8, end - line - 8), nullptr, 16);
    bool pipeIgnored = (ignored >> (SIGPIPE - 1)) & 1;
    return text.replace(line, end - line, "SIGPIPE ignored: " + std::to_string(pipeIgnored));
}

TEST(CSChildProcess, FindProgramSearchesOnlyThePathDirectoriesInOrder)
{
    TempDir dir;
    MakeFile(dir.File("first/plain"), false);
    MakeFile(dir.File("second/plain"), true);
    MakeFile(dir.File("second/tool"), true);
    MakeFile(dir.File("third/tool"), true);
    std::filesystem::create_directories(dir.File("first/folder"));
    MakeFile(dir.File("second/folder"), true);
    MakeFile(dir.File("here"), true);
    std::string text = RunInChildForText([&] {
        chdir(dir.Path().c_str());
        // The empty entry would mean the current directory; "third" is relative to it.
        setenv("PATH", (dir.File("first") + "::" + dir.File("second/") + ":third").c_str(), 1);
        std::string found;
        for (const char *name : {"tool", "plain", "folder", "here", "./here", "first/plain", ""})
            found += std::string(name) + "=" + CSFindProgram(name) + "|";
        unsetenv("PATH");
        return found + "unset=" + CSFindProgram("tool");
    });
    EXPECT_EQ("tool=" + dir.File("second/tool") + "|plain=" + dir.File("second/plain") +
                  "|folder=" + dir.File("second/folder") +
                  "|here=|./here=./here|first/plain=|=|unset=",
              text);
}

TEST(CSChildProcess, AChildGetsOnlyItsDescriptorsAndDefaultSignals)
{
    std::string text = RunInChildForText([] {
        // An IDE ignores SIGPIPE, its threads may block signals, and libraries may leave
        // descriptors open across exec.
        signal(SIGPIPE, SIG_IGN);
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGUSR1);
        sigprocmask(SIG_BLOCK, &blocked, nullptr);
        int leaked = open("/dev/null", O_RDONLY);
        int extra[2];
        if (leaked < 3 || pipe2(extra, O_CLOEXEC) != 0)
            return std::string("no descriptors");
        const std::string script = "ls /proc/$$/fd; readlink /proc/$$/fd/0; "
                                   "{ echo x >&3; } 2>/dev/null";
        std::string plain = RunShell(script);
        std::string withExtra = RunShell(script, {-1, -1, -1, extra[1]});
        close(extra[1]);
        char received[8] = {};
        ssize_t count = read(extra[0], received, sizeof received - 1);
        // The signals as the child itself got them (a shell blocks signals while it waits).
        std::string signals =
            PipeSignalShown(RunChild({"grep", "-E", "^Sig(Blk|Ign)", "/proc/self/status"}));
        return plain + "|" + withExtra + "|" + std::string(received, std::max<ssize_t>(count, 0)) +
               "|" + signals;
    });
    // Without the extra descriptor the shell cannot write to 3 (exit 2).
    EXPECT_EQ("0\n1\n2\n/dev/null\nexit 2|0\n1\n2\n3\n/dev/null\nexit 0|x\n|"
              "SigBlk:\t0000000000000000\nSIGPIPE ignored: 0\nexit 0",
              text);
}

TEST(CSChildProcess, ChildrenLeadANewGroupOrJoinTheOneGiven)
{
    std::string text = RunInChildForText([] {
        const char *argv[] = {"sleep", "30", nullptr};
        CSChildProcess leader, member;
        leader.Start("/bin/sleep", const_cast<char *const *>(argv), {});
        member.Start("/bin/sleep", const_cast<char *const *>(argv), {}, leader.Pid());
        std::string groups = std::to_string(getpgid(leader.Pid()) == leader.Pid()) +
                             std::to_string(getpgid(member.Pid()) == leader.Pid());
        bool endedEarly = leader.WaitForEnd(50);
        killpg(leader.Pid(), SIGKILL);
        bool ended = leader.WaitForEnd(5000) && member.WaitForEnd(5000);
        std::string codes = std::to_string(leader.Reap()) + " " + std::to_string(member.Reap());
        return groups + " " + std::to_string(endedEarly) + std::to_string(ended) + " " + codes +
               " " + std::to_string(leader.Pid()) + " " +
               std::to_string(korvantest::ChildrenOf(getpid()).size());
    });
    EXPECT_EQ("11 01 137 137 -1 0", text);
}

TEST(CSChildProcess, ExitCodesAndStartFailures)
{
    std::string text = RunInChildForText([] {
        const char *argv[] = {"none", nullptr};
        CSChildProcess missing;
        errno = 0;
        bool started = missing.Start("/nonexistent/program", const_cast<char *const *>(argv), {});
        return RunShell("exit 3") + "|" + RunShell("kill -TERM $$") + "|" +
               std::to_string(started) + " " + std::to_string(errno == ENOENT) + " " +
               std::to_string(missing.Pid());
    });
    EXPECT_EQ("exit 3|exit 143|0 1 -1", text);
}

} // namespace
