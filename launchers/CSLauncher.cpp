// The child of a launcher: its start in a process group, the signals passed on to it, the
// break and the end mark.
#include "launchers/CSLauncher.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

constexpr int kForwardedSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

volatile sig_atomic_t g_childGroup = 0; // 0 until the child runs
volatile sig_atomic_t g_forwarded = 0;

void PassOn(int signal, siginfo_t *info, void *)
{
    // A launcher in its child's group receives its own break as well.
    if (info->si_code == SI_USER && info->si_pid == getpid())
        return;
    g_forwarded = signal;
    if (g_childGroup > 0)
        killpg(g_childGroup, signal);
}

void ForwardedSet(sigset_t &signals)
{
    sigemptyset(&signals);
    for (int signal : kForwardedSignals)
        sigaddset(&signals, signal);
}

} // namespace

CSLauncher::CSLauncher()
{
    dup2(1, 2);
    struct sigaction action {};
    action.sa_sigaction = PassOn;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : kForwardedSignals)
        sigaction(signal, &action, nullptr);
}

bool CSLauncher::Start(char *const words[])
{
    std::string path = CSFindProgram(words[0]);
    if (path.empty())
        return false;
    int input = fcntl(0, F_GETFD) != -1 ? 0 : -1;
    pid_t group = getpgrp() == getpid() ? getpid() : 0;
    // A signal that comes while the child starts is passed on once its group is known.
    sigset_t forwarded, previous;
    ForwardedSet(forwarded);
    sigprocmask(SIG_BLOCK, &forwarded, &previous);
    bool started = m_child.Start(path.c_str(), words, {input, 1, 1, -1}, group);
    if (started)
        g_childGroup = group > 0 ? group : m_child.Pid();
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return started;
}

bool CSLauncher::Break()
{
    return g_childGroup > 0 && killpg(g_childGroup, SIGTERM) == 0;
}

bool CSLauncher::EndAfterBreak(int graceMs)
{
    if (m_child.WaitForEnd(graceMs))
        return false;
    const pid_t child = m_child.Pid();
    const bool leadsItsGroup = g_childGroup == child;
    return (leadsItsGroup ? killpg(child, SIGKILL) : kill(child, SIGKILL)) == 0;
}

int CSLauncher::ForwardedSignal()
{
    return g_forwarded;
}

void CSLauncher::WriteEndMark()
{
    std::cout << '\x1a' << std::flush;
    std::fflush(stdout);
}
