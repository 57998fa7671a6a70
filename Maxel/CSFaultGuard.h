// The abnormal-end guard of connected mode: a processor fault in any thread writes the
// abnormal-termination report and the status "D" on the wave pipe, then ends the process
// with status 1, so that the IDE learns of the end even though nothing can be flushed.
#pragma once

// Replaces the console entry's fatal-signal handlers (segmentation fault, bus error, illegal
// instruction, arithmetic fault) for the rest of the process.
void InstallConnectedFaultGuard();

// The wave pipe's descriptor for the "D" of a fault; -1 for none.
void SetFaultGuardWavePipe(int fd);

// An alternate signal stack for the calling thread while the object lives, so that a stack
// overflow in that thread is reported too. Each thread of connected mode makes one first.
class CSThreadSignalStack {
public:
    CSThreadSignalStack();
    ~CSThreadSignalStack();
    CSThreadSignalStack(const CSThreadSignalStack &) = delete;
    CSThreadSignalStack &operator=(const CSThreadSignalStack &) = delete;

private:
    char *m_stack; // owned
};
