// CSSpawn and CSSpawnReader: a child program of the IDE whose standard output and error share
// one pipe, drained by an output reader thread into a receiver, and the report of its exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <sys/types.h>
#include <thread>

#include "Platform/CString.h"
#include "launchers/CSChildProcess.h"

// Receiver of a child's output and exit. Write runs on the output reader thread; OnStart on
// the thread that started the child; OnExit on the thread that waits for the child, or on
// the output reader thread when nobody waits.
class CSSpawnReader {
public:
    virtual ~CSSpawnReader() = default;
    // A block of the child's output as it arrived (at most 16383 bytes; data[length] is 0),
    // written unchanged into the transcript.
    virtual void Write(const char *data, size_t length);
    // The child has ended with exitCode; a code other than 0 is reported on cout as
    // "<program> : failed (exit code <code>)".
    virtual void OnExit(const char *program, int32_t exitCode);
    // The child runs: from now until its exit is reported, CSSpawn::Terminate stops it.
    // Called before any Write or OnExit.
    virtual void OnStart() {}
};

class CSSpawn {
public:
    CSSpawn() = default;
    // Waits for the output reader thread, which ends once every holder of the pipe's write
    // end has closed it, and closes the descriptors. It does not stop the child.
    virtual ~CSSpawn();
    CSSpawn(const CSSpawn &) = delete;
    CSSpawn &operator=(const CSSpawn &) = delete;

    // Makes the record idle with reader (null for none) as its receiver. The owner calls it
    // once after construction; StartChild calls it again, keeping the reader.
    void Init(CSSpawnReader *reader);

    // Starts the program argv[0] (searched in PATH when it holds no '/') with the argc words
    // of argv in a process group of its own. It gets the output pipe as standard output and
    // error; as standard input the pipe behind GetInputWrite unless noStdin, else /dev/null.
    // Without noStopPipe it runs behind lorrin (found beside this library), whose stop pipe
    // Terminate writes. With wait, returns once the child has ended, all its output has been
    // read and its exit reported. 1 when it was started; 0 when it could not be, after the
    // message "Error: lorrin: Could not run: <program>" on cerr.
    int StartChild(int argc, const char *const argv[], int wait, int noStdin, int noStopPipe);
    // The same, handing the child the descriptors of passed (kCSChildMaxPassed of them, the
    // used ones first, -1 for none) on the numbers PassedNumber gives. Only without the stop
    // pipe: lorrin in front would not hand them on (0 then, nothing started).
    int StartChild(int argc, const char *const argv[], int wait, int noStdin, int noStopPipe,
                   const int (&passed)[kCSChildMaxPassed]);
    // The descriptor number on which a child started without stop pipe finds passed[index].
    static int PassedNumber(int index) { return kCSChildExtraDescriptor + index; }

    // Stops the running child with everything in its process group (nothing when none
    // runs); its exit is reported once, with exit code 1.
    void Terminate();

    // Closes the owner's end of the child's standard input: the child reads its end.
    void CloseInput();
    // The running child's process id; -1 when none runs.
    pid_t GetProcess();
    // Where the owner writes the child's standard input; -1 when there is no input pipe.
    int GetInputWrite() const { return m_inputWrite; }
    // -1 after Init, 0 from the launch on, the child's exit code once its exit is reported.
    int32_t GetExitCode();

private:
    // Starts the program (or lorrin in front of it) on the child's ends of the pipes.
    bool Launch(int argc, const char *const argv[], int stopRead, int inputRead, int outputWrite,
                const int (&passed)[kCSChildMaxPassed]);
    // The output reader thread.
    void ReadOutput();
    // Waits for the child's end, reaps it and calls OnExit.
    void ReportExit();
    // Waits for the output reader thread and closes the descriptors of the last run.
    void FinishRun();

    CSSpawnReader *m_reader = nullptr; // not owned; may be null
    CSChildProcess m_child;            // the running child; guarded by m_lock
    int m_outputRead = -1;             // the reader thread's while it runs
    int m_inputWrite = -1;             // the owner's
    int m_stopWrite = -1;              // guarded by m_lock
    int32_t m_exitCode = -1;           // guarded by m_lock
    CString m_program;                 // argv[0] as the caller gave it, for OnExit
    std::thread m_readerThread;
    bool m_waiting = false;    // the starting caller reports the exit, not the reader thread
    bool m_terminated = false; // Terminate stopped the child; guarded by m_lock
    // Terminate may come from another thread: the child is signalled and reaped under this
    // lock, so that its process group id cannot be another's by then.
    std::mutex m_lock;
};
