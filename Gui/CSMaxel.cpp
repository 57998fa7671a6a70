// The simulator process interface: the start with the two pipes, commands and their replies,
// kill, the state and the listener calls.
#include "Gui/CSMaxel.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "Common/CSPathUtil.h"
#include "Common/CSPipeRecords.h"
#include "Gui/CSWvWaveFileCmd.h"

std::atomic<CSMaxel *> CSMaxel::m_pCurSimulator{nullptr};

namespace {

// Every simulator interface of the process, for the exit.
struct Simulators {
    std::mutex lock;
    std::vector<CSMaxel *> all;
};

Simulators &TheSimulators()
{
    static Simulators simulators;
    return simulators;
}

constexpr char kCommandSeparator = '\x01';
constexpr char kChannelError[] = "Error: error reading simulator channel.\n";

// Only one listener call runs at a time; the thread making one may make another from it.
std::recursive_mutex &ListenerLock()
{
    static std::recursive_mutex lock;
    return lock;
}

void SleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void CloseDescriptor(int &fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// A listener call made on the main thread: the words of the call and, for a synchronous
// call, where the caller waits for it.
struct ListenerCall {
    const CSMaxel *owner;
    Tcl_Interp *interp;
    std::string prefix;
    std::string event;
    std::string arg;
    struct Done {
        std::mutex lock;
        std::condition_variable signal;
        bool done = false;
    };
    std::shared_ptr<Done> done; // null for an asynchronous call

    void Run() const;
};

void ListenerCall::Run() const
{
    std::lock_guard<std::recursive_mutex> held(ListenerLock());
    // The prefix is a command prefix (a list); the event and its argument are one word each,
    // whatever text the simulator sent with them.
    Tcl_Obj *words = Tcl_NewStringObj(prefix.data(), static_cast<int>(prefix.size()));
    Tcl_IncrRefCount(words);
    int length = 0;
    if (Tcl_ListObjLength(interp, words, &length) != TCL_OK) {
        std::cout << "Error: " << Tcl_GetStringResult(interp) << std::endl;
        Tcl_DecrRefCount(words);
        return;
    }
    Tcl_ListObjAppendElement(nullptr, words, Tcl_NewStringObj(event.c_str(), -1));
    Tcl_ListObjAppendElement(nullptr, words,
                             Tcl_NewStringObj(arg.data(), static_cast<int>(arg.size())));
    Tcl_Preserve(interp);
    if (Tcl_EvalObjEx(interp, words, TCL_EVAL_GLOBAL) != TCL_OK)
        std::cout << "Error: " << Tcl_GetStringResult(interp) << std::endl;
    Tcl_Release(interp);
    Tcl_DecrRefCount(words);
}

// The Tcl event that carries a listener call to the main thread.
struct ListenerEvent {
    Tcl_Event header;
    ListenerCall *call;
};

// Releases a caller that waits for the call, and frees the call.
void FinishListenerCall(ListenerCall *call)
{
    if (call->done) {
        std::lock_guard<std::mutex> held(call->done->lock);
        call->done->done = true;
        call->done->signal.notify_all();
    }
    delete call;
}

int RunListenerEvent(Tcl_Event *event, int)
{
    ListenerCall *call = reinterpret_cast<ListenerEvent *>(event)->call;
    call->Run();
    FinishListenerCall(call);
    return 1;
}

// Drops the queued calls of a simulator interface that goes away (and so does its
// interpreter, soon).
int IsListenerEventOf(Tcl_Event *event, ClientData owner)
{
    if (event->proc != RunListenerEvent)
        return 0;
    ListenerCall *call = reinterpret_cast<ListenerEvent *>(event)->call;
    if (call->owner != owner)
        return 0;
    FinishListenerCall(call);
    return 1;
}

} // namespace

// The live database's command: made on the main thread, possibly after the simulator
// interface that asked for it is gone.
struct CSMaxel::WaveCommand {
    std::mutex lock;
    Tcl_Interp *interp = nullptr;
    Tcl_Command token = nullptr;
    std::string name;
    bool ownerGone = false;
    CSWvWaveFile *orphan = nullptr; // left by an owner gone on another thread
};

namespace {

struct WaveCommandEvent {
    Tcl_Event header;
    std::shared_ptr<CSMaxel::WaveCommand> *command;
    CSWvWaveFile *file;
};

void MakeWaveCommand(CSMaxel::WaveCommand &command, Tcl_Interp *interp, CSWvWaveFile *file)
{
    CString name = CSTakeTclObjName(CSWaveFileClass());
    file->SetCmdName(name);
    command.interp = interp;
    command.name = static_cast<const char *>(name);
    command.token = Tcl_CreateObjCommand(interp, name, CSWvWaveFileCmd, file, nullptr);
}

int RunWaveCommandEvent(Tcl_Event *event, int)
{
    auto *made = reinterpret_cast<WaveCommandEvent *>(event);
    {
        CSMaxel::WaveCommand &command = **made->command;
        std::lock_guard<std::mutex> held(command.lock);
        if (!command.ownerGone)
            MakeWaveCommand(command, command.interp, made->file);
        delete command.orphan;
        command.orphan = nullptr;
    }
    delete made->command;
    return 1;
}

} // namespace

CSMaxel::CSMaxel(Tcl_Interp *mainInterp, Tcl_ThreadId mainThread, Tcl_ThreadId ownThread)
    : m_mainInterp(mainInterp), m_mainThread(mainThread), m_ownThread(ownThread)
{
    m_simInterface = std::make_unique<CSSimInterface>(*this);
    m_waveCommand = std::make_shared<WaveCommand>();
    m_waveCommand->interp = mainInterp;
    CreateNewWaveObject();
    m_pCurSimulator = this;
    std::lock_guard<std::mutex> held(TheSimulators().lock);
    TheSimulators().all.push_back(this);
}

void CSMaxel::DeleteAll()
{
    for (;;) {
        CSMaxel *last = nullptr;
        {
            std::lock_guard<std::mutex> held(TheSimulators().lock);
            if (TheSimulators().all.empty())
                return;
            last = TheSimulators().all.back();
        }
        delete last;
    }
}

CSMaxel::~CSMaxel()
{
    SetListner("");
    Kill();
    CSMaxel *self = this;
    m_pCurSimulator.compare_exchange_strong(self, nullptr);
    {
        std::lock_guard<std::mutex> held(TheSimulators().lock);
        std::vector<CSMaxel *> &all = TheSimulators().all;
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
    }
    m_waveFile->DisconnectPipe();
    m_waveFile->JoinReader();
    m_waveFile->DropListner();
    m_simInterface->Clear();
    ResetSpawnPointers();
    ClosePipes();
    // The database's commands live in the main interpreter: it is deleted on its thread. A
    // command made already stays with its database when that is not this thread.
    if (OnMainThread())
        Tcl_DeleteEvents(IsListenerEventOf, this);
    std::lock_guard<std::mutex> held(m_waveCommand->lock);
    m_waveCommand->ownerGone = true;
    if (OnMainThread() || !m_mainInterp) {
        if (m_waveCommand->token)
            Tcl_DeleteCommandFromToken(m_waveCommand->interp, m_waveCommand->token);
        delete m_waveFile;
    } else if (!m_waveCommand->token) {
        m_waveCommand->orphan = m_waveFile;
    }
}

bool CSMaxel::OnMainThread() const
{
    return Tcl_GetCurrentThread() == m_mainThread;
}

void CSMaxel::CreateNewWaveObject()
{
    m_waveFile = new CSWvWaveFile("", m_mainInterp);
    if (!m_mainInterp)
        return;
    if (OnMainThread()) {
        std::lock_guard<std::mutex> held(m_waveCommand->lock);
        MakeWaveCommand(*m_waveCommand, m_mainInterp, m_waveFile);
        return;
    }
    auto *event = static_cast<WaveCommandEvent *>(ckalloc(sizeof(WaveCommandEvent)));
    event->header.proc = RunWaveCommandEvent;
    event->command = new std::shared_ptr<WaveCommand>(m_waveCommand);
    event->file = m_waveFile;
    Tcl_ThreadQueueEvent(m_mainThread, &event->header, TCL_QUEUE_TAIL);
    Tcl_ThreadAlert(m_mainThread);
}

std::string CSMaxel::GetWaveFileCommand()
{
    std::lock_guard<std::mutex> held(m_waveCommand->lock);
    return m_waveCommand->name;
}

pid_t CSMaxel::GetProcess()
{
    CSMutexLocker held(m_simLock);
    return m_spawn ? m_spawn->GetProcess() : -1;
}

template <class Pending> void CSMaxel::WaitWhile(int polls, int pollMs, Pending pending)
{
    const bool main = OnMainThread();
    for (int i = 0; (polls < 0 || i < polls) && pending(); ++i) {
        SleepMs(pollMs);
        // The queued events, the listener calls of other threads among them.
        while (main && Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT)) {
        }
    }
}

// ---- start

int CSMaxel::Start(int argc, const char *const argv[])
{
    Kill(); // also drops the records of an earlier process
    if (argc < 1)
        return 0;
    std::string commandNumber, waveNumber;
    bool started = true;
    {
        CSMutexLocker held(m_simLock);
        m_args.assign(argv, argv + argc);
        m_args.insert(m_args.begin() + 1, "-xi-");
        // Only this process keeps the read ends; the write ends go to the simulator alone.
        int command[2], wave[2];
        if (pipe2(command, O_CLOEXEC) != 0) {
            std::cout << "Error: Could not create cmd-pipe to simulator" << std::endl;
            return 0;
        }
        if (pipe2(wave, O_CLOEXEC) != 0) {
            close(command[0]);
            close(command[1]);
            std::cout << "Error: Could not create wave-pipe to simulator" << std::endl;
            return 0;
        }
        m_reader = new CSMaxelReader(this);
        m_spawn = new CSSpawn();
        m_spawn->Init(m_reader);
        m_pipesAcknowledged = false;
        {
            CSMutexLocker table(m_tableLock);
            char *pwd = getcwd(nullptr, 0);
            m_pwd = pwd ? pwd : ".";
            std::free(pwd);
            m_sourceFiles.clear();
            m_breakpoints.clear();
        }
        std::vector<const char *> words;
        for (const std::string &word : m_args)
            words.push_back(word.c_str());
        words.push_back(nullptr);
        const int passed[kCSChildMaxPassed] = {command[1], wave[1]};
        // The state changes before the child runs, so that its exit report comes later.
        m_state = SimStopped;
        if (!m_spawn->StartChild(static_cast<int>(m_args.size()), words.data(), 0, 0, 1, passed)) {
            for (int fd : {command[0], command[1], wave[0], wave[1]})
                close(fd);
            started = false;
        } else {
            commandNumber = std::to_string(CSSpawn::PassedNumber(0));
            waveNumber = std::to_string(CSSpawn::PassedNumber(1));
            close(command[1]);
            close(wave[1]);
            m_commandRead = command[0];
            m_commandRecords = std::make_unique<CSPipeRecordReader>(CSPipe::kCommand);
            m_wavePipe = wave[0];
        }
    }
    // Listener calls wait for the main thread: never under the simulator lock.
    if (!started) {
        ResetSpawnPointers();
        SetState(SimNone, true);
        return 0;
    }
    if (!GetListner().empty())
        InvokeListner("SimStopped", nullptr, true);
    const char *pipes[] = {"pipes", commandNumber.c_str(), waveNumber.c_str()};
    const auto running = [this] { return GetProcess() >= 0 && GetState() != SimNone; };
    if (!SendCommand(3, pipes, nullptr)) {
        WaitWhile(1000, 1, running);
        Kill();
        return 0;
    }
    m_pipesAcknowledged = true;
    {
        CSMutexLocker held(m_simLock);
        const int wavePipe = m_wavePipe;
        m_wavePipe = -1; // the database's reader closes it
        // The hierarchy's objects name the database's types, which the start clears.
        m_simInterface->Clear();
        if (!m_waveFile->Initialize(wavePipe, this)) {
            close(wavePipe);
            Kill();
            return 0;
        }
    }
    if (!DoElab()) {
        if (GetState() == SimNone) {
            WaitWhile(1000, 1, running);
            Kill();
        }
        return 0;
    }
    m_simInterface->CreateTopRegion();
    const char *sources[] = {"sources"};
    SendCommand(1, sources, nullptr);
    return 1;
}

int CSMaxel::DoElab()
{
    m_elaborating = true;
    SetState(SimElaborating, false);
    const char *elab[] = {"elab"};
    if (!SendCommand(1, elab, nullptr)) {
        m_elaborating = false;
        Kill();
        return 0;
    }
    WaitWhile(-1, 10, [this] { return GetState() == SimElaborating && !m_stopWait; });
    m_elaborating = false;
    return GetState() == SimStopped;
}

// ---- commands

bool CSMaxel::WriteCommand(int argc, const char *const argv[])
{
    std::string line;
    for (int i = 0; i < argc; ++i) {
        // A word must not end the command or split it: the simulator would run the rest as
        // a command of its own.
        if (std::strpbrk(argv[i], "\x01\n"))
            return false;
        if (i > 0)
            line += kCommandSeparator;
        line += argv[i];
    }
    line += '\n';
    const int fd = m_spawn->GetInputWrite();
    size_t written = 0;
    while (written < line.size()) {
        const ssize_t count = write(fd, line.data() + written, line.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += static_cast<size_t>(count);
    }
    return true;
}

int CSMaxel::SendCommand(int argc, const char *const argv[], Tcl_Interp *interp)
{
    // A listener call that is running finishes first.
    { std::lock_guard<std::recursive_mutex> held(ListenerLock()); }
    m_sending = true;
    const bool run = argc > 0 && std::strcmp(argv[0], "run") == 0;
    int result = 0;
    {
        CSMutexLocker held(m_simLock);
        m_stopWait = false;
        if (!m_spawn || GetState() == SimNone || argc < 1) {
            m_sending = false;
            return 0;
        }
        if (run)
            m_state = SimRunRequested;
        if (!WriteCommand(argc, argv)) {
            // The state is the exit report's to change.
            if (run && GetState() == SimRunRequested)
                m_state = SimStopped;
            m_sending = false;
            return 0;
        }
        result = ParseCmdChannel();
        m_sending = false;
    }
    if (!run)
        return result;
    int polls = 0;
    WaitWhile(-1, 1, [&] {
        if (GetState() != SimRunRequested || m_stopWait)
            return false;
        if (++polls % 100 == 0)
            std::cout << "Note: Did not get a response back from the simulator indicating that "
                      << "simulation is running. This is unusual!\n"
                      << std::flush;
        return true;
    });
    WaitWhile(-1, 1, [this] { return GetState() == SimRunning && !m_stopWait; });
    if (GetState() == SimStopped) {
        WaitWhile(100, 1, [this] { return !m_stopNotified; });
        m_stopNotified = false;
    }
    std::string stopText;
    {
        CSMutexLocker held(m_stateLock);
        stopText.swap(m_stopText);
    }
    if (interp)
        Tcl_SetObjResult(interp, Tcl_NewStringObj(stopText.c_str(), -1));
    return result;
}

int CSMaxel::ParseCmdChannel()
{
    if (m_commandRead < 0 || !m_commandRecords)
        return 0;
    CSPipeRecord record;
    std::string error;
    char block[4096];
    for (;;) {
        switch (m_commandRecords->Next(record, error)) {
        case CSPipeRecordReader::Status::kRecord:
            if (HandleCmdRecord(record))
                return 1;
            break;
        case CSPipeRecordReader::Status::kBad:
            // Records of other kinds are ignored; a known record that is malformed is lost.
            if (error.rfind("unknown record", 0) != 0)
                std::cout << kChannelError << std::flush;
            break;
        case CSPipeRecordReader::Status::kMore: {
            const ssize_t count = read(m_commandRead, block, sizeof block);
            if (count < 0 && errno == EINTR)
                break;
            if (count <= 0)
                return 0;
            m_commandRecords->Feed(block, static_cast<size_t>(count));
            break;
        }
        }
    }
}

bool CSMaxel::HandleCmdRecord(const CSPipeRecord &record)
{
    switch (record.spec->id) {
    case CSPipeRecordId::kEnd:
        return true;
    case CSPipeRecordId::kRegion:
    case CSPipeRecordId::kSignalObject:
    case CSPipeRecordId::kOtherObject:
    case CSPipeRecordId::kUpdate:
        m_simInterface->ParseRecord(record);
        return false;
    case CSPipeRecordId::kSource:
    case CSPipeRecordId::kBreakpoint:
    case CSPipeRecordId::kBreakpointGone:
        ParseSourceLine(record);
        return false;
    default:
        m_waveFile->ParseRecord(record);
        return false;
    }
}

int CSMaxel::Stop()
{
    switch (GetState()) {
    case SimNone:
        return -1;
    case SimStopped:
    case SimDone:
        return 1;
    default:
        break;
    }
    m_stopWait = true;
    const char *pause[] = {"pause"};
    return SendCommand(1, pause, nullptr);
}

// ---- kill

void CSMaxel::Kill()
{
    if (m_killing.exchange(true))
        return;
    if (GetState() != SimNone)
        EndProcess();
    // The records of the process: its spawn record (which waits for the output reader, done
    // once the exit was reported), the pipes and the database's reader, which ends once it
    // sees the disconnection and makes no synchronous listener call while a kill runs.
    {
        CSMutexLocker held(m_simLock);
        if (GetState() != SimNone)
            SetState(SimNone, false);
        ClosePipes();
        m_waveFile->DisconnectPipe();
    }
    if (GetState() == SimNone)
        ResetSpawnPointers();
    m_waveFile->JoinReader();
    m_killing = false;
}

void CSMaxel::EndProcess()
{
    m_stopWait = true;
    const auto alive = [this] { return GetState() != SimNone; };
    bool terminate = !m_pipesAcknowledged;
    if (!terminate) {
        WaitWhile(10, 50, [this] { return m_sending.load(); });
        terminate = m_sending;
    }
    if (!terminate) {
        {
            CSMutexLocker held(m_simLock);
            if (m_spawn && m_spawn->GetProcess() >= 0) {
                static const char quit[] = "quit\n\x03\n";
                ssize_t ignored = write(m_spawn->GetInputWrite(), quit, sizeof quit - 1);
                (void)ignored;
                m_spawn->CloseInput();
            }
        }
        WaitWhile(10, 100, alive);
    }
    if (alive()) {
        {
            CSMutexLocker held(m_simLock);
            if (m_spawn)
                m_spawn->Terminate();
        }
        WaitWhile(10, 100, alive);
    }
}

void CSMaxel::ClosePipes()
{
    CloseDescriptor(m_commandRead);
    CloseDescriptor(m_wavePipe);
    m_commandRecords.reset();
}

void CSMaxel::ResetSpawnPointers()
{
    CSSpawn *spawn = nullptr;
    CSMaxelReader *reader = nullptr;
    {
        CSMutexLocker held(m_simLock);
        std::swap(spawn, m_spawn);
        std::swap(reader, m_reader);
    }
    // Outside the lock: the spawn record waits for its output reader thread, whose exit
    // report takes the lock.
    delete spawn;
    delete reader;
}

void CSMaxelReader::OnExit(const char *program, int32_t exitCode)
{
    (void)program;
    (void)exitCode;
    m_maxel->OnChildExit();
}

void CSMaxel::OnChildExit()
{
    CSMutexLocker held(m_simLock);
    m_stopWait = false;
    SetState(SimNone, false);
}

// ---- state and listener

void CSMaxel::SetState(CSSimState state, bool synchronous)
{
    const char *event = nullptr;
    bool changed = false;
    {
        CSMutexLocker held(m_stateLock);
        m_stopNotified = false;
        changed = m_state.exchange(state) != state;
        switch (state) {
        case SimNone:
            ClearSourceFiles();
            event = "SimNone";
            break;
        case SimStopped:
            event = m_elaborating ? nullptr : "SimStopped";
            break;
        case SimRunning:
            event = "SimRunning";
            break;
        case SimDone:
            ClearSourceFiles();
            event = "SimDone";
            break;
        default:
            break;
        }
    }
    if (!event || !changed || GetListner().empty())
        return;
    // While a kill runs, nobody may wait for the main thread: it may be waiting for this one.
    InvokeListner(event, nullptr, synchronous && !m_killing);
    if (state == SimStopped)
        m_stopNotified = true;
}

std::string CSMaxel::GetListner()
{
    std::lock_guard<std::mutex> held(m_listenerLock);
    return m_listener;
}

void CSMaxel::SetListner(const char *prefix)
{
    std::lock_guard<std::mutex> held(m_listenerLock);
    m_listener = prefix ? prefix : "";
}

void CSMaxel::InvokeListner(const char *event, const char *arg, bool synchronous,
                            const char *prefix)
{
    auto *call = new ListenerCall{this, m_mainInterp, prefix ? prefix : GetListner(), event,
                                  arg ? arg : "", nullptr};
    if (!m_mainInterp || call->prefix.empty()) {
        delete call;
        return;
    }
    if (OnMainThread()) {
        call->Run();
        delete call;
        return;
    }
    std::shared_ptr<ListenerCall::Done> done;
    if (synchronous)
        call->done = done = std::make_shared<ListenerCall::Done>();
    auto *queued = static_cast<ListenerEvent *>(ckalloc(sizeof(ListenerEvent)));
    queued->header.proc = RunListenerEvent;
    queued->call = call;
    Tcl_ThreadQueueEvent(m_mainThread, &queued->header, TCL_QUEUE_TAIL);
    Tcl_ThreadAlert(m_mainThread);
    if (done) {
        std::unique_lock<std::mutex> held(done->lock);
        done->signal.wait(held, [&] { return done->done; });
    }
}

void CSMaxel::Event(CSWvWaveFileEvent event, CSWvWaveFile *file, const char *arg)
{
    static const char *const kDatabaseEvents[] = {"FileLoad",     "UpdateEvent", "ClearEvent",
                                                  "DestroyEvent", nullptr,       "NewWave"};
    const bool synchronous = !m_killing;
    switch (event) {
    case FileLoad:
    case UpdateEvent:
    case ClearEvent:
    case DestroyEvent:
    case NewWave: {
        // The database's command sets its callback under its lock.
        CString callback;
        if (file) {
            CSMutexLocker held(file->GetLock());
            callback = file->GetTclCallback();
        }
        if (!callback.IsEmpty())
            InvokeListner(kDatabaseEvents[event], arg, false, callback);
        break;
    }
    case TimeUpdate:
        if (!GetListner().empty())
            InvokeListner("TimeUpdate", arg, synchronous);
        break;
    case BreakPtChange:
        if (!GetListner().empty())
            InvokeListner("BreakPtChange", arg, synchronous);
        break;
    case BreakPtHit:
        if (!GetListner().empty())
            InvokeListner("BreakPtHit", arg, synchronous);
        break;
    case RunningEvent:
        SetState(SimRunning, synchronous);
        break;
    case StoppedEvent: {
        {
            CSMutexLocker held(m_stateLock);
            m_stopText = arg ? arg : "";
        }
        SetState(SimStopped, synchronous);
        break;
    }
    case DoneEvent:
        if (GetState() != SimNone)
            SetState(SimDone, synchronous);
        break;
    }
}
