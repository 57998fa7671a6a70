// The command interpreter of connected mode: the command loop on the main thread, the
// elaboration thread and one run thread per run, run, continue, step, abort, pause, quit
// and traceback, the output lock that keeps the text streams and the two pipes in order,
// and the exit function SafeExit.
#pragma once

#include <atomic>
#include <cstdint>
#include <istream>

#include "Common/CSMutex.h"

struct CommandLineReader;
class CSElabInfo;

// ---- the state of connected mode, shared by the threads. A flag that starts a thread is
// set before the thread starts, so that a second command sees it at once.
extern std::atomic<int> DesignElaborated; // the elaboration thread finished successfully
extern std::atomic<int> ElabStarted;      // "elab" started the elaboration thread
extern std::atomic<int> RunActive;        // a run thread runs
extern std::atomic<int> StopReading;      // quit: the reader returns no more lines
extern std::atomic<int> Quitting;         // quit runs: the pause writes no stack report
extern std::atomic<int> FirstStopNote;    // the tb note is still to be printed
// The top record, stored by the elaboration thread before DesignElaborated (release).
extern std::atomic<CSElabInfo *> InteractiveTop;

// Taken first of the output locks: OutputLock, then the wave stream's lock, then the
// kernel's time lock. Recursive, so that SafeExit may run while holding it.
extern CSMutex OutputLock;

// Connected mode from SimMain: the feedback object installed, SafeExit as the exit
// function, SIGPIPE ignored, the fault guard; then the command loop on standard input.
// Returns when the session ends normally (quit, 0x03, the end of input, the command pipe
// closed), with every thread joined.
void RunInteractive();

// Reads and executes command lines until the input ends, a line is 0x03, quit ends the
// session or the command pipe fails; then closes both pipes.
void CommandLoop(std::istream &input);

// A status letter ("R", "S", "D") on the wave pipe: under OutputLock the text streams and
// the command pipe are flushed first, so the transcript is in step with what the IDE
// reacts to.
void WriteStatusLetter(char letter);

// The command handlers of this interpreter.
void CmdElab(CommandLineReader *reader);
void CmdRun(CommandLineReader *reader);
void CmdQuit(CommandLineReader *reader);
void CmdTraceback(CommandLineReader *reader);
// "run" while the kernel is paused.
void ContinueRun(CommandLineReader *reader);
// Ends a paused run (the interpreter throws the user-abort exception), then quits.
void AbortRun(CommandLineReader *reader);
// Asks the running interpreter to pause and waits for it (at most about 10 s); quiet: no
// report and no status letter, and a request that did not take effect stays standing.
// Returns whether the run is paused.
bool PauseSimulation(bool quiet);

// What a run command asks for: a time to run to, a continue, a step or an abort.
enum RunMode { kRunTo = 0, kRunContinue = 1, kRunStepOver = 2, kRunStepInto = 3,
               kRunStepOut = 4, kRunAbort = 5 };
// The absolute stop time in resolution units, or -1 when no run shall start (after the
// error line); mode receives what the arguments ask for.
int64_t ParseRunArgs(CommandLineReader *reader, int &mode);

// The exit function of connected mode: merges coverage, writes "D", flushes the list,
// TEXTIO and VHDL files and the text streams, closes the pipes and standard output and
// error, and ends the process at once with the status.
[[noreturn]] void SafeExit(int status);
