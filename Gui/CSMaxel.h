// CSMaxel: the IDE's handle on one running simulator process in connected mode. It starts
// maxel with its two pipes, sends commands on maxel's standard input and reads their replies
// from the command pipe, lets the live waveform database read the wave pipe on its own
// thread, keeps the simulator's state and tells the IDE's scripts about state changes
// through a listener command.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <tcl.h>
#include <vector>

#include "Common/CSMutex.h"
#include "Gui/CSMaxelBpt.h"
#include "Gui/CSSimInterface.h"
#include "Gui/CSSpawn.h"
#include "Gui/CSWvWaveFile.h"

class CSMaxel;
class CSPipeRecordReader;
struct CSPipeRecord;

// The receiver of the simulator's output (into the transcript) and of its exit.
class CSMaxelReader : public CSSpawnReader {
public:
    explicit CSMaxelReader(CSMaxel *maxel) : m_maxel(maxel) {}
    // Releases a waiting run and sets the state None, without waiting for the listener.
    void OnExit(const char *program, int32_t exitCode) override;

private:
    CSMaxel *m_maxel;
};

class CSMaxel : public CSWvWaveListner {
public:
    enum CSSimState : int {
        SimNone = 0,
        SimElaborating = 1,
        SimStopped = 2,
        SimRunning = 3,
        SimRunRequested = 4,
        SimDone = 5,
    };

    // A simulator interface whose listener calls and commands run in mainInterp on
    // mainThread; ownThread is the thread of the interpreter that made it. It becomes the
    // current simulator. Destroy it on the main thread (it deletes the live database's
    // command there).
    CSMaxel(Tcl_Interp *mainInterp, Tcl_ThreadId mainThread, Tcl_ThreadId ownThread);
    ~CSMaxel() override;
    CSMaxel(const CSMaxel &) = delete;
    CSMaxel &operator=(const CSMaxel &) = delete;

    // The simulator made last; null when none exists.
    static CSMaxel *GetTheSimulator() { return m_pCurSimulator.load(); }
    // Destroys every simulator interface (at the IDE's exit, on the main thread): each ends
    // its simulator process, the current one and those of earlier worker interpreters.
    static void DeleteAll();

    // Starts argv[0] with "-xi-" after it and the rest of argv, hands it the pipes,
    // elaborates the design, fetches the top of the hierarchy and the source files. 1 when
    // the design was elaborated.
    int Start(int argc, const char *const argv[]);
    // Sends the words as one command and reads its reply to the end record; 1 then. For
    // "run" it then waits until the run has stopped again and sets interp's result (when
    // interp is not null) to the stop text.
    int SendCommand(int argc, const char *const argv[], Tcl_Interp *interp);
    // Ends the simulator: "quit", then termination when it does not end within a second.
    void Kill();
    // Stops a run: 1 without sending anything when Stopped or Done, else "pause" is sent
    // (its result); -1 when there is no simulator process (state None).
    int Stop();
    // Sends "elab" and waits until the simulator reports the design elaborated; 1 then.
    int DoElab();

    void SetState(CSSimState state, bool synchronous);
    CSSimState GetState() const { return m_state.load(); }
    // Runs "prefix event arg" (prefix: the listener when null) in the main interpreter, at
    // once on the main thread, else through the main thread's event queue, waiting for it
    // when synchronous. The words are a list: the argument is one word, whatever it holds.
    void InvokeListner(const char *event, const char *arg, bool synchronous,
                       const char *prefix = nullptr);
    // A non-empty prefix becomes the listener command; an empty one removes it.
    void SetListner(const char *prefix);
    std::string GetListner();
    // Events of the live database (wave reader thread) and of the breakpoint records.
    void Event(CSWvWaveFileEvent event, CSWvWaveFile *file, const char *arg) override;

    // The live database's command, shared with the event that makes it on the main thread.
    struct WaveCommand;

    // ---- source files and breakpoints
    // A "ys", "yb" or "yd" record of the command pipe.
    void ParseSourceLine(const CSPipeRecord &record);
    // The debug file id of the table entry whose name matches name's canonical form; -1.
    int ConvertFileNameToIndex(const char *name);
    int GetNumSourceFiles();
    CSSimSourceFile GetSourceFileAt(int index);
    // A copy of the breakpoint list, in the order the breakpoints were first reported.
    std::vector<CSMaxelBpt> GetBreakpoints();

    Tcl_Interp *GetInterp() const { return m_mainInterp; }
    Tcl_ThreadId GetMainThread() const { return m_mainThread; }
    Tcl_ThreadId GetOwnThread() const { return m_ownThread; }
    CSWvWaveFile *GetWaveFile() const { return m_waveFile; }
    // The hierarchy of the simulation in the live database.
    CSSimInterface &GetSimInterface() { return *m_simInterface; }
    // The name of the live database's command; empty until the main thread made it.
    std::string GetWaveFileCommand();
    CString GetPwd();
    // The simulator process's id; -1 when none runs.
    pid_t GetProcess();

protected:
    // Reads the reply of the command sent last up to its end record (1) or the end of the
    // pipe (0).
    int ParseCmdChannel();
    // Makes the live database's command in the main interpreter, at once on the main thread,
    // else through its event queue.
    void CreateNewWaveObject();

private:
    friend class CSMaxelReader;

    // One record of a reply; true at the end record.
    bool HandleCmdRecord(const CSPipeRecord &record);
    // Writes one command line on the simulator's standard input; false on a short write.
    bool WriteCommand(int argc, const char *const argv[]);
    // Deletes the spawn record and its reader; never under the simulator lock.
    void ResetSpawnPointers();
    // Kill's end of the process: "quit", then termination; each waits up to a second.
    void EndProcess();
    // Closes the pipe ends this object still holds.
    void ClosePipes();
    // Waits up to polls times pollMs milliseconds while pending() holds, running the main
    // thread's queued events on each poll when called on the main thread.
    template <class Pending> void WaitWhile(int polls, int pollMs, Pending pending);
    bool OnMainThread() const;
    void OnChildExit();
    void ClearSourceFiles();

    // The source table and the breakpoint list (guarded by m_tableLock).
    void ParseSourceFile(const CSPipeRecord &record);
    void ParseBreakpoint(const CSPipeRecord &record);
    void ParseBreakpointGone(const CSPipeRecord &record);

    static std::atomic<CSMaxel *> m_pCurSimulator;

    std::vector<std::string> m_args; // the command line of the last start, "-xi-" included
    std::atomic<CSSimState> m_state{SimNone};
    CSWvWaveFile *m_waveFile = nullptr; // owned; never replaced
    std::shared_ptr<WaveCommand> m_waveCommand;
    std::unique_ptr<CSSimInterface> m_simInterface;
    CSSpawn *m_spawn = nullptr;         // guarded by m_simLock
    CSMaxelReader *m_reader = nullptr;  // guarded by m_simLock
    CString m_pwd; // guarded by m_tableLock
    int m_commandRead = -1; // the command pipe's read end; guarded by m_simLock
    std::unique_ptr<CSPipeRecordReader> m_commandRecords;
    int m_wavePipe = -1; // the wave pipe's read end until the database's reader takes it

    Tcl_Interp *m_mainInterp;
    Tcl_ThreadId m_mainThread;
    Tcl_ThreadId m_ownThread;
    std::mutex m_listenerLock; // guards m_listener alone: the reader thread reads it while
                               // a command holds the simulator lock
    std::string m_listener;

    CSMutex m_simLock;   // start, kill, send, the exit report
    CSMutex m_stateLock; // the state change of SetState
    CSMutex m_tableLock; // the source-file table and the breakpoint list
    std::vector<CSSimSourceFile> m_sourceFiles;
    CSMaxelBpts m_breakpoints;

    std::atomic<bool> m_killing{false};
    std::atomic<bool> m_sending{false};
    std::atomic<bool> m_stopWait{false};
    std::atomic<bool> m_elaborating{false};
    std::atomic<bool> m_pipesAcknowledged{true};
    std::atomic<bool> m_stopNotified{false};
    std::string m_stopText; // guarded by m_stateLock
};
