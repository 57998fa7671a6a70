// CSLauncher: what lorrin and wexel share: one child on the launcher's standard output, its
// process group, the signals passed on to that group, the break and the end mark.
#pragma once

#include "launchers/CSChildProcess.h"

class CSLauncher {
public:
    // Makes standard error a copy of standard output, so that the launcher's messages and the
    // child's output reach one place, and passes the interrupt, hang-up, quit and termination
    // signals that reach the launcher on to its child's process group from now on.
    CSLauncher();
    CSLauncher(const CSLauncher &) = delete;
    CSLauncher &operator=(const CSLauncher &) = delete;

    // Starts the program that words[0] names (CSFindProgram) with the null-terminated words,
    // the launcher's standard input (/dev/null when it has none) and its standard output as
    // the child's output and error. The child joins the launcher's process group when the
    // launcher leads it, as when the IDE or a job-control shell started the launcher: whoever
    // started it ends the whole tree through that one group, and a terminal's keys reach the
    // child. Otherwise the child leads a group of its own, so that the launcher never signals
    // a group that it does not lead. False when the program could not be started.
    bool Start(char *const words[]);

    // Sends SIGTERM to the child's process group (the launcher ignores it when it is in that
    // group); true when it was sent.
    bool Break();

    // After a break: waits up to graceMs for the child to end. A child still running then
    // (one that ignores SIGTERM) is killed: its whole group when it leads one, else the child
    // alone, since the launcher shares that group. True when the kill was needed and sent.
    bool EndAfterBreak(int graceMs);

    CSChildProcess &Child() { return m_child; }

    // The last signal that reached the launcher from another process and was passed on to
    // the child's group; 0 when none did.
    static int ForwardedSignal();

    // Writes the byte 0x1A that ends the output, and flushes standard output.
    static void WriteEndMark();

private:
    CSChildProcess m_child;
};
