// The fault guard of connected mode.
#include "Maxel/CSFaultGuard.h"

#include <atomic>
#include <csignal>
#include <unistd.h>

#include "Zorak/CSConsoleEntry.h"

namespace {

// These are the four processor faults that OnConnectedFault takes over.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
constexpr size_t kSignalStackSize = 64 * 1024;

std::atomic<int> WavePipe{-1}; // lock-free: read by the signal handler
// The handler reads WavePipe asynchronously, so the atomic must be lock-free to be safe to read
// there.
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnConnectedFault(int)
{
    CSWriteAbnormalTerminationReport();
    const int fd = WavePipe.load(std::memory_order_relaxed);
    if (fd >= 0 && write(fd, "D\n", 2) < 0) {
        // The IDE is gone; nothing else can be told.
    }
    // _exit ends the process at once, without flushing streams or running exit handlers.
    _exit(1);
}

} // namespace

void InstallConnectedFaultGuard()
{
    struct sigaction action {};
    action.sa_handler = OnConnectedFault;
    // SA_ONSTACK runs the handler on the thread's alternate stack, set up by CSThreadSignalStack,
    // so a stack overflow can still be reported.
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal : kFatalSignals)
        sigaction(signal, &action, nullptr);
}

void SetFaultGuardWavePipe(int fd)
{
    WavePipe.store(fd, std::memory_order_relaxed);
}

CSThreadSignalStack::CSThreadSignalStack() : m_stack(new char[kSignalStackSize])
{
    stack_t alternate{};
    alternate.ss_sp = m_stack;
    alternate.ss_size = kSignalStackSize;
    sigaltstack(&alternate, nullptr);
}

CSThreadSignalStack::~CSThreadSignalStack()
{
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    // The alternate stack is disabled before its memory is freed, so a later signal cannot run on
    // freed memory.
    sigaltstack(&off, nullptr);
    delete[] m_stack;
}
