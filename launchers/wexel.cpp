// wexel: runs one program with its output on wexel's standard output, ends that output with
// the byte 0x1A and exits with the program's exit code. Once the flag file that
// -b<flagfile> names exists, wexel breaks the program and deletes the file.
#include <chrono>
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <unistd.h>

#include "launchers/CSLauncher.h"

namespace {

// The flag file is looked for each time the child has run this long without ending.
constexpr int kStepMs = 500;
// How long a broken child has to end before it is killed.
constexpr int kBreakGraceMs = 300;

// The break, or else the kill, of the child, with its report. A child that ignores the
// break is killed after a short grace, so that the wait that follows ends.
void StopChild(CSLauncher &launcher, const char *program)
{
    if (launcher.Break()) {
        std::cout << "Killed...." << program << "\n";
        if (launcher.EndAfterBreak(kBreakGraceMs))
            std::cout << "Killed..." << program << "\n";
    } else if (kill(launcher.Child().Pid(), SIGKILL) == 0)
        std::cout << "Killed..." << program << "\n";
    else
        std::cout << "Could not kill " << program << "\n";
    std::cout.flush();
}

// Returns once the child has ended or has been stopped because the flag file exists; the
// flag file is then deleted.
void WaitWatchingFlagFile(CSLauncher &launcher, const std::string &flagFile, const char *program)
{
    while (!launcher.Child().WaitForEnd(kStepMs)) {
        if (flagFile.empty() || access(flagFile.c_str(), F_OK) != 0)
            continue;
        StopChild(launcher, program);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        unlink(flagFile.c_str());
        return;
    }
}

int RunWexel(int argc, char **argv)
{
    CSLauncher launcher;
    int first = 1;
    std::string flagFile;
    if (argc > 1 && std::strncmp(argv[1], "-b", 2) == 0) {
        flagFile = argv[first++] + 2;
        if (flagFile.empty()) {
            std::cout << "Error: wexel: no file name follows -b option" << std::flush;
            return 1;
        }
    }
    if (first >= argc) {
        std::cout << "Usage: wexel progname [arguments]\n" << std::flush;
        return 0;
    }
    if (!launcher.Start(argv + first)) {
        std::cout << "Error: wexel: Could not run: " << argv[first] << "\n" << std::flush;
        return 1;
    }
    WaitWatchingFlagFile(launcher, flagFile, argv[first]);
    // After a break or a kill this waits for the child's real end.
    int exitCode = launcher.Child().Reap();
    // A signal that reached wexel ends it with 1 once its child has ended.
    if (CSLauncher::ForwardedSignal() != 0)
        return 1;
    CSLauncher::WriteEndMark();
    return exitCode;
}

} // namespace

int main(int argc, char **argv)
{
    return RunWexel(argc, argv);
}
