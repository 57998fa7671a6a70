// The console entry: fatal signals and escaping exceptions reported before the process ends,
// the removal of consumed arguments and the "-s" pre-scan.
#include "Zorak/CSConsoleEntry.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The report is made in advance: a signal handler may only write bytes it already has.
char g_report[1024] = "\nFatal Error: Compiler terminated abnormally. Unknown reason.\n"
                      "Please report this problem to  at \n";
size_t g_reportLength = std::strlen(g_report);
const char *g_toolWord = "Compiler"; // what the report says terminated

// A stack of its own for the handler, so that a stack overflow is reported too.
alignas(16) char g_signalStack[64 * 1024];

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};

} // namespace

void CSWriteAbnormalTerminationReport()
{
    size_t written = 0;
    while (written < g_reportLength) {
        const ssize_t n = write(STDERR_FILENO, g_report + written, g_reportLength - written);
        if (n <= 0)
            return;
        written += static_cast<size_t>(n);
    }
}

namespace {

extern "C" void OnFatalSignal(int signal)
{
    CSWriteAbnormalTerminationReport();
    // The handler was reset to the default action on entry: the signal, raised again or met
    // again at the faulting instruction, ends the process as it would have.
    std::raise(signal);
}

void InstallFatalSignalHandlers()
{
    stack_t alternate{};
    alternate.ss_sp = g_signalStack;
    alternate.ss_size = sizeof g_signalStack;
    sigaltstack(&alternate, nullptr);
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    action.sa_flags = SA_RESETHAND | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals)
        sigaction(signal, &action, nullptr);
}

} // namespace

void CSSetAbnormalTerminationTool(const char *toolWord)
{
    g_toolWord = toolWord;
}

void CSSetAbnormalTerminationContact(const char *oemName, const char *bugReportUrl)
{
    const int length = std::snprintf(g_report, sizeof g_report,
                                     "\nFatal Error: %s terminated abnormally. Unknown "
                                     "reason.\nPlease report this problem to %s at %s\n",
                                     g_toolWord, oemName, bugReportUrl);
    g_reportLength = length < 0 ? 0 : std::min(static_cast<size_t>(length), sizeof g_report - 1);
}

int CSRunConsoleMain(int argc, char **argv, int (*mainFunction)(int, char **))
{
    InstallFatalSignalHandlers();
    try {
        return mainFunction(argc, argv);
    } catch (...) {
        std::fflush(stdout);
        CSWriteAbnormalTerminationReport();
        throw;
    }
}

void RemoveArguments(char **argv, int &argc, int index, int count)
{
    for (int i = index; i + count < argc; ++i)
        argv[i] = argv[i + count];
    argc -= count;
    argv[argc] = nullptr;
}

int HasSilentOption(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (strcasecmp(argv[i], "-s") == 0)
            return 1;
    }
    return 0;
}

void JoinErrorStreamToOutput()
{
    struct stat out {
    }, err{};
    const bool same = fstat(STDOUT_FILENO, &out) == 0 && fstat(STDERR_FILENO, &err) == 0 &&
                      out.st_dev == err.st_dev && out.st_ino == err.st_ino;
    if (!same) {
        std::cout.flush();
        dup2(STDOUT_FILENO, STDERR_FILENO);
    }
}

std::string CSConsoleProgramName(const char *path, const char *fallback)
{
    std::string name = path ? path : "";
    const std::string::size_type slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const std::string::size_type dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    for (char &c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name.empty() ? fallback : name;
}
