// lorrin: runs one program with its output on lorrin's standard output, ends that output with
// the byte 0x1A and exits with the program's exit code. A byte written into the inherited
// stop pipe that -m<descriptor> names, or the close of that pipe, breaks the program.
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <iostream>
#include <poll.h>
#include <sys/stat.h>

#include "launchers/CSLauncher.h"

namespace {

bool IsStopPipeWord(const char *word)
{
    return std::strncmp(word, "-m", 2) == 0 && std::isdigit(static_cast<unsigned char>(word[2]));
}

// The descriptor that the digits name; -1 unless it is an inherited pipe above the three
// standard descriptors.
int StopPipeDescriptor(const char *digits)
{
    int fd = -1;
    const char *end = digits + std::strlen(digits);
    auto [stop, error] = std::from_chars(digits, end, fd);
    struct stat status;
    if (error != std::errc() || stop != end || fd < 3 || fstat(fd, &status) != 0 ||
        !S_ISFIFO(status.st_mode))
        return -1;
    return fd;
}

// How long a broken child has to end before it is killed.
constexpr int kBreakGraceMs = 300;

// Returns once the child has ended; a byte on the stop pipe, or its close, breaks the child,
// and a child that ignores the break is killed after a short grace.
void WaitWatchingStopPipe(CSLauncher &launcher, int stopFd, const char *program)
{
    pollfd watched[] = {{launcher.Child().EndDescriptor(), POLLIN, 0}, {stopFd, POLLIN, 0}};
    nfds_t count = stopFd >= 0 ? 2 : 1;
    for (;;) {
        int ready = poll(watched, count, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || watched[0].revents != 0)
            return;
        if (count == 2 && watched[1].revents != 0) {
            if (launcher.Break() && launcher.EndAfterBreak(kBreakGraceMs))
                std::cout << "Killed..." << program << std::endl;
            return;
        }
    }
}

int RunLorrin(int argc, char **argv)
{
    CSLauncher launcher;
    int first = 1;
    const char *stopWord = nullptr;
    if (argc > 1 && IsStopPipeWord(argv[1]))
        stopWord = argv[first++];
    if (first >= argc) {
        std::cout << "Usage: lorrin progname [arguments]" << std::endl;
        return 0;
    }
    int stopFd = stopWord ? StopPipeDescriptor(stopWord + 2) : -1;
    if (stopWord && stopFd < 0) {
        std::cout << "Error: lorrin: " << stopWord << " names no inherited pipe" << std::endl;
        return 1;
    }
    if (!launcher.Start(argv + first)) {
        std::cout << "Error: lorrin: Could not run: " << argv[first] << std::endl;
        return 1;
    }
    WaitWatchingStopPipe(launcher, stopFd, argv[first]);
    int exitCode = launcher.Child().Reap();
    CSLauncher::WriteEndMark();
    return exitCode;
}

} // namespace

int main(int argc, char **argv)
{
    return RunLorrin(argc, argv);
}
