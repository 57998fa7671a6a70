// The receiver of Spawn commands, the list of their children with its lock, and the command.
#include "Gui/CSSpawnReaderEX.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <vector>

#include "Common/CSMutex.h"
#include "Gui/GuiInternal.h"

namespace {

// The thread-shared array that publishes the spawn ids, by thread.
constexpr char kSpawnIdArray[] = "::Korvan::Spawn";

struct SpawnEntry {
    unsigned long number; // of the spawn id "P<number>"
    CSSpawn *spawn;
};

// Lock order: SpawnListLock, then the lock of a listed record.
CSMutex &SpawnListLock()
{
    static CSMutex lock;
    return lock;
}

// Guarded by SpawnListLock, newest last.
std::vector<SpawnEntry> &SpawnList()
{
    static std::vector<SpawnEntry> list;
    return list;
}

// Guarded by SpawnListLock; numbers are never given twice.
unsigned long g_lastSpawnNumber = 0;

std::string SpawnId(unsigned long number)
{
    return "P" + std::to_string(number);
}

// Evaluates the command of the words at global level; the interpreter's result and its
// errors are not kept.
void EvalWords(Tcl_Interp *interp, std::initializer_list<std::string> words)
{
    Tcl_InterpState saved = Tcl_SaveInterpState(interp, TCL_OK);
    std::vector<Tcl_Obj *> objv;
    for (const std::string &word : words) {
        objv.push_back(Tcl_NewStringObj(word.c_str(), static_cast<int>(word.size())));
        Tcl_IncrRefCount(objv.back());
    }
    Tcl_EvalObjv(interp, static_cast<int>(objv.size()), objv.data(), TCL_EVAL_GLOBAL);
    for (Tcl_Obj *word : objv)
        Tcl_DecrRefCount(word);
    Tcl_RestoreInterpState(interp, saved);
}

std::string CurrentThreadId(Tcl_Interp *interp)
{
    Tcl_InterpState saved = Tcl_SaveInterpState(interp, TCL_OK);
    std::string id;
    if (Tcl_EvalEx(interp, "::thread::id", -1, TCL_EVAL_GLOBAL) == TCL_OK)
        id = Tcl_GetStringResult(interp);
    Tcl_RestoreInterpState(interp, saved);
    return id;
}

// Stops the child listed under the id "P<digits>"; anything else matches nothing.
void TerminateSpawn(const char *id)
{
    if (id[0] != 'P' || !std::isdigit(static_cast<unsigned char>(id[1])))
        return;
    const char *end = id + std::strlen(id);
    unsigned long number = 0;
    auto [stop, error] = std::from_chars(id + 1, end, number);
    if (error != std::errc() || stop != end)
        return;
    CSMutexLocker locked(SpawnListLock());
    const std::vector<SpawnEntry> &list = SpawnList();
    auto found = std::find_if(list.rbegin(), list.rend(),
                              [&](const SpawnEntry &entry) { return entry.number == number; });
    if (found != list.rend())
        found->spawn->Terminate();
}

int RunSpawn(Tcl_Interp *interp, int count, Tcl_Obj *const words[], Tcl_Obj *exitScript)
{
    std::vector<const char *> argv;
    for (int i = 0; i < count; ++i)
        argv.push_back(Tcl_GetString(words[i]));
    argv.push_back(nullptr);
    auto reader = std::make_unique<CSSpawnReaderEX>(interp, exitScript);
    auto spawn = std::make_unique<CSSpawn>();
    spawn->Init(reader.get());
    reader->Register(spawn.get());
    int started = spawn->StartChild(count, argv.data(), 1, 1, 1);
    int32_t exitCode = spawn->GetExitCode();
    // The record leaves the list before it is freed, as a Spawn -kill of another thread may
    // be looking for it. Its output reader thread has ended: nothing calls the reader now.
    reader.reset();
    spawn.reset();
    if (!started) {
        std::cerr << "Error: Unable to run command: " << argv[0] << std::endl;
        Tcl_SetObjResult(interp, Tcl_ObjPrintf("Unable to run command: %s", argv[0]));
        return TCL_ERROR;
    }
    Tcl_SetObjResult(interp, Tcl_NewIntObj(exitCode));
    return TCL_OK;
}

} // namespace

CSSpawnReaderEX::CSSpawnReaderEX(Tcl_Interp *interp, Tcl_Obj *exitScript)
    : m_interp(interp), m_threadId(CurrentThreadId(interp)), m_exitScript(exitScript)
{
    if (m_exitScript)
        Tcl_IncrRefCount(m_exitScript);
}

CSSpawnReaderEX::~CSSpawnReaderEX()
{
    if (m_published)
        EvalWords(m_interp, {"::tsv::unset", kSpawnIdArray, m_threadId});
    if (m_spawn) {
        CSMutexLocker locked(SpawnListLock());
        std::vector<SpawnEntry> &list = SpawnList();
        auto found = std::find_if(list.rbegin(), list.rend(),
                                  [&](const SpawnEntry &entry) { return entry.spawn == m_spawn; });
        if (found != list.rend())
            list.erase(std::next(found).base());
    }
    if (m_exitScript)
        Tcl_DecrRefCount(m_exitScript);
}

void CSSpawnReaderEX::Register(CSSpawn *spawn)
{
    CSMutexLocker locked(SpawnListLock());
    m_spawn = spawn;
    m_number = ++g_lastSpawnNumber;
    SpawnList().push_back({m_number, spawn});
}

void CSSpawnReaderEX::OnStart()
{
    EvalWords(m_interp, {"::tsv::set", kSpawnIdArray, m_threadId, SpawnId(m_number)});
    m_published = true;
}

void CSSpawnReaderEX::OnExit(const char *, int32_t exitCode)
{
    if (!m_exitScript)
        return;
    std::string script = std::string(Tcl_GetString(m_exitScript)) + " " + std::to_string(exitCode);
    EvalWords(m_interp, {"::thread::send", m_threadId, script});
}

int CSSpawnCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc < 2)
        return TCL_OK;
    const char *option = Tcl_GetString(objv[1]);
    if (std::strcmp(option, "-kill") == 0) {
        if (objc != 3)
            return CSWrongArgs(interp, objv, "-kill arg");
        TerminateSpawn(Tcl_GetString(objv[2]));
        return TCL_OK;
    }
    if (std::strcmp(option, "-exitscript") == 0) {
        if (objc < 4)
            return CSWrongArgs(interp, objv, "-exitscript script cmd [args]");
        return RunSpawn(interp, objc - 3, objv + 3, objv[2]);
    }
    return RunSpawn(interp, objc - 1, objv + 1, nullptr);
}
