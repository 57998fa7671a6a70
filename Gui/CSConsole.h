// CSConsole: the IDE's console in KorvanDll: the transcript streams behind cout, cerr and
// clog, the line classifier, the queue of pending lines, the console commands, the
// status-bar helpers and the direct command call CSTcl_Invoke.
#pragma once

#include <array>
#include <deque>
#include <memory>
#include <streambuf>
#include <string>
#include <tcl.h>

#include "Common/CSMutex.h"
#include "Gui/CSConsoleLineClassifier.h"

class CSStdoutBuf;

// One per process, built by the first Velmar_Init and destroyed by its exit handler.
class CSConsole {
public:
    // The tags of pending lines, by index.
    enum Tag {
        kNoTag,
        kErrorTag,
        kWarningTag,
        kNoteTag,
        kBreakPtTag,
        kFatalTag,
        kAssertTag,
        kPromptTag,
        kStderrTag,
        kTagCount
    };

    // The console of interp, owned by the current thread.
    explicit CSConsole(Tcl_Interp *interp);
    // Gives cout, cerr and clog their previous buffers back and frees the console's.
    ~CSConsole();
    CSConsole(const CSConsole &) = delete;
    CSConsole &operator=(const CSConsole &) = delete;

    // Attaches cout, cerr and clog to the console's buffers (cerr's marks its lines).
    void AttachStreams();

    // Appends a line to the queue of pending lines.
    void QueueLine(const char *text, Tag tag);
    // Hands every pending line to "::Korvan::ConsolePrint text tag" once the scripts have
    // said that their console is available, else to the C library's standard error; in
    // the console's own thread (a call from another thread is passed on to it as an event).
    void DrainPendingLines();

    CSConsoleLineClassifier &Classifier() { return m_classifier; }

    // The process's console; null before the first Velmar_Init and after exit.
    static CSConsole *Get();
    // Builds the console of the main interpreter and registers its exit handler.
    static void Create(Tcl_Interp *interp);

    // Taken to attach the streams, to drain the pending lines and to destroy the console.
    static CSMutex &Lock();

private:
    struct PendingLine {
        std::string text;
        Tag tag;
    };

    static void ExitHandler(ClientData console);

    CSConsoleLineClassifier m_classifier;
    Tcl_Interp *m_interp;                                  // the main interpreter
    std::deque<PendingLine> m_pending;                     // first in, first out; guarded by Lock()
    std::array<std::unique_ptr<CSStdoutBuf>, 3> m_buffers; // behind cout, cerr, clog
    std::array<std::streambuf *, 3> m_previousBuffers{};   // theirs before AttachStreams
    std::array<Tcl_Obj *, kTagCount> m_tags;               // references held
    Tcl_Obj *m_printCommand;                               // "::Korvan::ConsolePrint"
    Tcl_ThreadId m_ownerThread;
    bool m_draining = false; // guards the drain against re-entry from the script it calls
};

extern "C" {
// Calls the command named by the first word directly, without tracing or `unknown`:
// "unknown command "name"" and TCL_ERROR when there is none.
int CSTcl_Invoke(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);

// Status-bar updates through the scripts' `mainframe` object, in the main thread only
// (nothing elsewhere); the interpreter's result is kept and errors are ignored.
void CSPushStatus(const char *text);
void CSPopStatus();
void CSReplaceStatus(const char *text);
}

// The console commands.
int CSSetConsoleAvailableCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
int CSReadTranscriptFileCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
int CSAddTextToConsoleCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
int CSHandleNLInTextCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
int CSBindToThreadCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
