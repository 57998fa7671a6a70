// The console of KorvanDll: stream attachment, pending lines, the console commands, the
// status-bar helpers and CSTcl_Invoke.
#include "Gui/CSConsole.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iostream>
#include <vector>

#include "Gui/CSStdoutBuf.h"
#include "Gui/CSTranscript.h"
#include "Gui/GuiInternal.h"

namespace {

// Put areas of the three stream buffers.
constexpr size_t kStreamBufferSize = 4032;
// ReadTranscriptFile reads at most this many chunks of kReadChunk bytes a call, so that one
// call keeps the console responsive while a fast writer produces text.
constexpr int kMaxReadChunks = 100;
constexpr size_t kReadChunk = 1023;

// Indexed by CSConsole::Tag, so the names must follow the order of the enum; the constructor turns
// each one into a held Tcl string object.
constexpr const char *kTagNames[CSConsole::kTagCount] = {
    "",
    "TextErrorColor",
    "TextWarningColor",
    "TextNoteColor",
    "TextBreakPtColor",
    "TextFatalColor",
    "TextAssertColor",
    "TextPromptColor",
    "stderr",
};

// Read through CSConsole::Get(); the exit handler deletes the console and nulls this under the
// lock, so a lock holder sees either a live console or null.
CSConsole *g_console = nullptr;               // guarded by CSConsole::Lock() once built
std::atomic<bool> g_consoleAvailable = false; // set for good by SetConsoleAvailable

// Runs the drain of the pending lines in the thread that services it.
int DrainEventProc(Tcl_Event *, int)
{
    // The event may run after the exit handler, so the console is looked up under the lock instead
    // of being carried in the event.
    CSMutexLocker locked(CSConsole::Lock());
    if (CSConsole *console = CSConsole::Get())
        console->DrainPendingLines();
    // Returning 1 tells Tcl the event is handled, so Tcl removes and frees it.
    return 1;
}

void QueueDrainEvent(Tcl_ThreadId thread)
{
    // Allocated with Tcl_Alloc because Tcl frees a handled event itself; a bare Tcl_Event is
    // enough, since DrainEventProc finds the console through Get().
    auto *event = reinterpret_cast<Tcl_Event *>(Tcl_Alloc(sizeof(Tcl_Event)));
    event->proc = DrainEventProc;
    event->nextPtr = nullptr;
    Tcl_ThreadQueueEvent(thread, event, TCL_QUEUE_TAIL);
    // Queueing alone does not wake a thread blocked in its notifier; the alert makes it service
    // the event.
    Tcl_ThreadAlert(thread);
}

// Evaluates words as one command at global level in the main interpreter, from its own
// thread only, then `update`; the caller's result survives and errors are ignored.
void EvalInMainThread(std::initializer_list<const char *> words)
{
    const CSKorvanProcess &process = CSTheKorvanProcess();
    // A call from any other thread, or made before the process has a main interpreter, does
    // nothing.
    if (!process.mainInterp || Tcl_GetCurrentThread() != process.mainThread)
        return;
    Tcl_Interp *interp = process.mainInterp;
    // The caller's result, error information and return code are saved before both evaluations and
    // put back after them.
    Tcl_InterpState saved = Tcl_SaveInterpState(interp, TCL_OK);
    std::vector<Tcl_Obj *> objv;
    for (const char *word : words) {
        objv.push_back(Tcl_NewStringObj(word, -1));
        // Each word holds a reference through both evaluations and is released afterwards.
        Tcl_IncrRefCount(objv.back());
    }
    Tcl_EvalObjv(interp, static_cast<int>(objv.size()), objv.data(), TCL_EVAL_GLOBAL);
    // Processes pending events and idle callbacks, so the status change shows before the caller
    // goes on.
    Tcl_EvalEx(interp, "update", -1, TCL_EVAL_GLOBAL);
    for (Tcl_Obj *word : objv)
        Tcl_DecrRefCount(word);
    Tcl_RestoreInterpState(interp, saved);
}

// The text as UTF-8 bytes (Tcl's own form writes a null character as two bytes).
std::string ExternalUtf8(Tcl_Obj *text)
{
    Tcl_Encoding utf8 = Tcl_GetEncoding(nullptr, "utf-8");
    int length = 0;
    const char *internal = Tcl_GetStringFromObj(text, &length);
    Tcl_DString converted;
    Tcl_UtfToExternalDString(utf8, internal, length, &converted);
    // Built with the explicit length, so a converted null character stays inside the string
    // instead of ending it.
    std::string bytes(Tcl_DStringValue(&converted), Tcl_DStringLength(&converted));
    Tcl_DStringFree(&converted);
    Tcl_FreeEncoding(utf8);
    return bytes;
}

// The Thread extension names threads "tid" and the thread's address; a plain number is
// read as such.
bool ParseThreadId(Tcl_Interp *interp, Tcl_Obj *word, Tcl_ThreadId &thread)
{
    const char *text = Tcl_GetString(word);
    // With the three-letter prefix removed, the rest is read by Tcl's integer rules, which also
    // accept a 0x hexadecimal form.
    Tcl_Obj *number = Tcl_NewStringObj(strncmp(text, "tid", 3) == 0 ? text + 3 : text, -1);
    Tcl_IncrRefCount(number);
    Tcl_WideInt value = 0;
    int status = Tcl_GetWideIntFromObj(interp, number, &value);
    Tcl_DecrRefCount(number);
    // The integer is taken as the thread's address; when parsing fails, interp holds the error
    // message and the caller gets false.
    thread = reinterpret_cast<Tcl_ThreadId>(static_cast<intptr_t>(value));
    return status == TCL_OK;
}

} // namespace

CSConsole::CSConsole(Tcl_Interp *interp)
    : m_interp(interp), m_printCommand(Tcl_NewStringObj("::Korvan::ConsolePrint", -1)),
      m_ownerThread(Tcl_GetCurrentThread())
{
    // Indexes 0, 1 and 2 go behind cout, cerr and clog; only cerr's buffer is built with true.
    m_buffers[0] = std::make_unique<CSStdoutBuf>(false, kStreamBufferSize);
    m_buffers[1] = std::make_unique<CSStdoutBuf>(true, kStreamBufferSize);
    m_buffers[2] = std::make_unique<CSStdoutBuf>(false, kStreamBufferSize);
    for (size_t tag = 0; tag < kTagCount; ++tag) {
        m_tags[tag] = Tcl_NewStringObj(kTagNames[tag], -1);
        Tcl_IncrRefCount(m_tags[tag]);
    }
    Tcl_IncrRefCount(m_printCommand);
}

CSConsole::~CSConsole()
{
    // Only the streams that AttachStreams changed are restored, and this happens in the body,
    // before m_buffers is destroyed, so no stream is left pointing at a freed buffer.
    std::ostream *streams[] = {&std::cout, &std::cerr, &std::clog};
    for (size_t i = 0; i < std::size(streams); ++i) {
        if (m_previousBuffers[i])
            streams[i]->rdbuf(m_previousBuffers[i]);
    }
    for (Tcl_Obj *tag : m_tags)
        Tcl_DecrRefCount(tag);
    Tcl_DecrRefCount(m_printCommand);
}

CSMutex &CSConsole::Lock()
{
    // A function-local static is built on first use, so the lock exists before Create and after
    // the console is deleted.
    static CSMutex lock;
    return lock;
}

CSConsole *CSConsole::Get()
{
    return g_console;
}

void CSConsole::Create(Tcl_Interp *interp)
{
    g_console = new CSConsole(interp);
    // The console is the handler's data; at exit, ExitHandler deletes exactly this object.
    Tcl_CreateExitHandler(ExitHandler, g_console);
}

void CSConsole::AttachStreams()
{
    CSMutexLocker locked(Lock());
    std::ostream *streams[] = {&std::cout, &std::cerr, &std::clog};
    for (size_t i = 0; i < std::size(streams); ++i)
        m_previousBuffers[i] = streams[i]->rdbuf(m_buffers[i].get());
}

void CSConsole::ExitHandler(ClientData console)
{
    // Flushed first, so text still held in the console's buffers is passed on while the console
    // exists.
    std::cout.flush();
    std::cerr.flush();
    std::clog.flush();
    {
        CSMutexLocker locked(Lock());
        // Deleting under the lock means a drain event on another thread either finishes first or
        // afterwards finds Get() null.
        delete static_cast<CSConsole *>(console);
        g_console = nullptr;
    }
    CSCloseTranscript();
}

void CSConsole::QueueLine(const char *text, Tag tag)
{
    CSMutexLocker locked(Lock());
    // The text is copied into the queue, so the caller may reuse its buffer at once.
    m_pending.push_back({text, tag});
}

void CSConsole::DrainPendingLines()
{
    // Lines are printed only in the thread that built the console; any other thread hands the
    // drain to it as an event and returns before anything is printed.
    if (Tcl_GetCurrentThread() != m_ownerThread) {
        QueueDrainEvent(m_ownerThread);
        return;
    }
    CSMutexLocker locked(Lock());
    // A script called below may write to the console and come back here; the outer loop then
    // prints the lines that script added.
    if (m_draining)
        return;
    m_draining = true;
    while (!m_pending.empty()) {
        // The line leaves the queue before it is printed, so a line queued by the printing script
        // lands behind it and no line is printed twice.
        PendingLine line = std::move(m_pending.front());
        m_pending.pop_front();
        // A line queued before the scripts run the set-available command goes to stderr; lines
        // drained after that command go to ConsolePrint with their tag object.
        if (g_consoleAvailable) {
            Tcl_Obj *text = Tcl_NewStringObj(line.text.c_str(), -1);
            Tcl_IncrRefCount(text);
            Tcl_Obj *words[] = {m_printCommand, text, m_tags[line.tag]};
            // The script's return code is ignored, and its result stays in m_interp.
            CSTcl_Invoke(m_interp, 3, words);
            Tcl_DecrRefCount(text);
        } else {
            std::fputs(line.text.c_str(), stderr);
            std::fflush(stderr);
        }
    }
    m_draining = false;
}

int CSTcl_Invoke(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    const char *name = Tcl_GetString(objv[0]);
    Tcl_CmdInfo info;
    if (!Tcl_GetCommandInfo(interp, name, &info)) {
        Tcl_AppendResult(interp, "unknown command \"", name, "\"", nullptr);
        return TCL_ERROR;
    }
    // A command created with an object procedure gets objv unchanged.
    if (info.isNativeObjectProc)
        return info.objProc(info.objClientData, interp, objc, objv);
    // A string command gets C strings instead; the extra entry stays null and marks the end after
    // the last word.
    std::vector<const char *> argv(objc + 1, nullptr);
    for (int i = 0; i < objc; ++i)
        argv[i] = Tcl_GetString(objv[i]);
    return info.proc(info.clientData, interp, objc, argv.data());
}

void CSPushStatus(const char *text)
{
    // A null text calls PushStatus without a text word.
    if (text)
        EvalInMainThread({"mainframe", "PushStatus", text});
    else
        EvalInMainThread({"mainframe", "PushStatus"});
}

void CSPopStatus()
{
    EvalInMainThread({"mainframe", "PopStatus"});
}

void CSReplaceStatus(const char *text)
{
    if (text)
        EvalInMainThread({"mainframe", "ReplaceStatus", text});
    else
        EvalInMainThread({"mainframe", "ReplaceStatus"});
}

// Takes no arguments; once set, the flag stays set for the process.
int CSSetConsoleAvailableCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 1)
        return CSWrongArgs(interp, objv, "");
    g_consoleAvailable = true;
    return TCL_OK;
}

int CSReadTranscriptFileCmd(ClientData, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    CSConsole *console = CSConsole::Get();
    char chunk[kReadChunk];
    // Example: when a writer has produced 300000 bytes, this call reads 100 chunks of 1023, that
    // is 102300 bytes, and the rest waits for later calls. With no console, nothing is read.
    for (int round = 0; console && round < kMaxReadChunks; ++round) {
        ssize_t count = CSReadTranscript(chunk, sizeof chunk);
        if (count <= 0)
            break;
        console->Classifier().Classify(interp, chunk, static_cast<size_t>(count));
    }
    // Clears whatever result the printing scripts left, so the command returns an empty result.
    Tcl_ResetResult(interp);
    return TCL_OK;
}

int CSAddTextToConsoleCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 2)
        return CSWrongArgs(interp, objv, "option arg");
    // The text reaches cout as plain UTF-8 bytes, with a null character as a single byte.
    std::string bytes = ExternalUtf8(objv[1]);
    std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushed so the text has passed through cout's current buffer before the pending lines are
    // drained below.
    std::cout.flush();
    CSMutexLocker locked(CSConsole::Lock());
    if (CSConsole *console = CSConsole::Get())
        console->DrainPendingLines();
    return TCL_OK;
}

// Applies line feeds and carriage returns of newtext to oldtext as a terminal shows them:
// the cursor starts at column mark of oldtext's line; LF (or CR LF) starts a new line at
// the end, CR returns to the line's start, other characters overwrite at the cursor.
int CSHandleNLInTextCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 4)
        return CSWrongArgs(interp, objv, "mark oldtext newtext");
    int mark = 0;
    if (Tcl_GetIntFromObj(interp, objv[1], &mark) != TCL_OK)
        return TCL_ERROR;
    int oldLength = 0;
    const Tcl_UniChar *old = Tcl_GetUnicodeFromObj(objv[2], &oldLength);
    std::vector<Tcl_UniChar> text(old, old + oldLength);
    int newLength = 0;
    const Tcl_UniChar *added = Tcl_GetUnicodeFromObj(objv[3], &newLength);

    // A negative mark counts as 0, and a mark past the end of oldtext counts as its end; the
    // column starts equal to the cursor.
    size_t cursor = std::min(static_cast<size_t>(std::max(mark, 0)), text.size());
    size_t lineStart = 0;
    size_t column = cursor;
    // Example: with mark 3, oldtext abcdef and newtext X Y CR Z LF, X and Y overwrite d and e
    // (column 5), CR goes back to 0, Z overwrites a, and LF is appended, so the result is 0 and
    // ZbcXYf followed by a line feed.
    for (int i = 0; i < newLength; ++i) {
        Tcl_UniChar c = added[i];
        // A CR directly followed by an LF is handled as that LF alone, so the pair never moves the
        // cursor back first.
        if (c == '\r' && i + 1 < newLength && added[i + 1] == '\n')
            c = added[++i];
        if (c == '\n') {
            // A line feed is always appended at the end of the text, never written at the cursor,
            // and the next line starts after it.
            text.push_back('\n');
            cursor = lineStart = text.size();
            column = 0;
        } else if (c == '\r') {
            cursor = lineStart;
            column = 0;
        } else {
            // Inside the text, a character replaces the one under the cursor; at the end, it is
            // appended.
            if (cursor < text.size())
                text[cursor] = c;
            else
                text.push_back(c);
            ++cursor;
            ++column;
        }
    }
    Tcl_Obj *result[] = {
        Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(column)),
        Tcl_NewUnicodeObj(text.data(), static_cast<int>(text.size())),
    };
    Tcl_SetObjResult(interp, Tcl_NewListObj(2, result));
    return TCL_OK;
}

int CSBindToThreadCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 2)
        return CSWrongArgs(interp, objv, "threadid");
    Tcl_Obj *words[] = {Tcl_NewStringObj("thread::exists", -1), objv[1]};
    Tcl_IncrRefCount(words[0]);
    // Errors of thread::exists, such as one for a malformed id, are returned as they are.
    int status = Tcl_EvalObjv(interp, 2, words, TCL_EVAL_GLOBAL);
    Tcl_DecrRefCount(words[0]);
    if (status != TCL_OK)
        return TCL_ERROR;
    // thread::exists answers 0 for a well-formed id of a thread that has ended; nothing
    // would service an event queued to it.
    int exists = 0;
    if (Tcl_GetBooleanFromObj(interp, Tcl_GetObjResult(interp), &exists) != TCL_OK)
        return TCL_ERROR;
    if (!exists) {
        Tcl_SetObjResult(interp,
                         Tcl_ObjPrintf("thread \"%s\" does not exist", Tcl_GetString(objv[1])));
        return TCL_ERROR;
    }
    Tcl_ThreadId thread = nullptr;
    if (!ParseThreadId(interp, objv[1], thread))
        return TCL_ERROR;
    Tcl_ResetResult(interp);
    // The drain runs in that thread; if that thread is not the console's owner, DrainPendingLines
    // passes the drain on to the owner.
    QueueDrainEvent(thread);
    return TCL_OK;
}
