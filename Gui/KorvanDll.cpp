// Start-up of KorvanDll: VelmarDoPreInit, Velmar_Init and the table of its Tcl commands.
#include "Gui/KorvanDll.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <itcl.h>
#include <new>
#include <unistd.h>

#include "Common/CSError.h"
#include "Common/CSOemConfig.h"
#include "Common/CSPathUtil.h"
#include "Gui/CSCodeCovInterface.h"
#include "Gui/CSConsole.h"
#include "Gui/CSMaxel.h"
#include "Gui/CSMaxelCmd.h"
#include "Gui/CSSpawnReaderEX.h"
#include "Gui/CSStdChannel.h"
#include "Gui/CSTranscript.h"
#include "Gui/CSUtilityCmds.h"
#include "Gui/CSVhdlKeywordTable.h"
#include "Gui/CSWaveCanvasInfo.h"
#include "Gui/CSWaveItem.h"
#include "Gui/CSWvWaveFileCmd.h"
#include "Gui/CSWorkSpace.h"
#include "Gui/CSWsLib.h"
#include "Gui/GuiInternal.h"

namespace {

// When Velmar_Init creates a command: with the project commands, with the keyword table as
// its client data, as a C procedure of the scripts' [incr Tcl] classes (the first call only),
// or after the simulator interface.
enum class Stage { kProject, kKeywordTable, kScriptClass, kAfterSimulator };

struct CommandRow {
    const char *name; // under ::Korvan::; a script class's symbolic name ("@name" in a body)
    Tcl_ObjCmdProc *procedure;
    Stage stage;
};

int IgnoreCmd(ClientData, Tcl_Interp *, int, Tcl_Obj *const[])
{
    return TCL_OK;
}

// The commands of ::Korvan::, in the order of their creation.
constexpr CommandRow kCommands[] = {
    {"GetOriginalArgs", CSGetOriginalArgsCmd, Stage::kProject},
    {"SetConsoleAvailable", CSSetConsoleAvailableCmd, Stage::kProject},
    {"InitTranscriptFile", CSInitTranscriptFileCmd, Stage::kProject},
    {"ReadTranscriptFile", CSReadTranscriptFileCmd, Stage::kProject},
    {"AddTextToConsole", CSAddTextToConsoleCmd, Stage::kProject},
    {"HandleNLInText", CSHandleNLInTextCmd, Stage::kProject},
    {"Spawn", CSSpawnCmd, Stage::kProject},
    {"BindToThread", CSBindToThreadCmd, Stage::kProject},
    {"Pipe", CSPipeCmd, Stage::kProject},
    {"GetPlatform", CSGetPlatformCmd, Stage::kProject},
    {"GetHostName", CSGetHostNameCmd, Stage::kProject},
    {"GetConfigValue", CSGetConfigValueCmd, Stage::kProject},
    {"Source", CSSourceCmd, Stage::kProject},
    {"IsVhdlKeyword", CSIsVhdlKeywordCmd, Stage::kProject},
    {"ConvertToHtmlString", CSConvertToHtmlStringCmd, Stage::kProject},
    {"ConvertToRgb", CSConvertToRgbCmd, Stage::kProject},
    {"CodeCoverage", CSCodeCoverageCmd, Stage::kProject},
    {"GetVhdlTag", CSGetVhdlTagCmd, Stage::kKeywordTable},
    {"CSWorkSpace", NewCSWorkSpaceCmd, Stage::kScriptClass},
    {"CSWsLib", NewCSWsLibCmd, Stage::kScriptClass},
    {"CSWvWaveFile", NewCSWvWaveFileCmd, Stage::kScriptClass},
    {"MaxelExists", CSMaxelExistsCmd, Stage::kAfterSimulator},
    {"MaxelStart", CSMaxelStartCmd, Stage::kAfterSimulator},
    {"MaxelGetState", CSMaxelGetStateCmd, Stage::kAfterSimulator},
    {"MaxelSendCommand", CSMaxelSendCommandCmd, Stage::kAfterSimulator},
    {"MaxelKill", CSMaxelKillCmd, Stage::kAfterSimulator},
    {"MaxelStop", CSMaxelStopCmd, Stage::kAfterSimulator},
    {"MaxelSetListner", CSMaxelSetListnerCmd, Stage::kAfterSimulator},
    {"MaxelGetWaveFileHandle", CSMaxelGetWaveFileHandleCmd, Stage::kAfterSimulator},
    {"MaxelGetSourceFiles", CSMaxelGetSourceFilesCmd, Stage::kAfterSimulator},
    {"MaxelRequestBreakpt", CSMaxelRequestBreakptCmd, Stage::kAfterSimulator},
    {"MaxelGetBreakpts", CSMaxelGetBreakptsCmd, Stage::kAfterSimulator},
    {"Break", IgnoreCmd, Stage::kAfterSimulator},
    {"PrintMemStats", IgnoreCmd, Stage::kAfterSimulator},
};

// A new interpreter knows the package by this command.
constexpr char kInstalledMarker[] = "AddTextToConsole";

// Default height in pixels of a new wave-window row; linked into every interpreter.
int32_t g_waveDefaultHeight = 18;

void OutOfMemory()
{
    static char message[] = "Fatal Error: Korvan: Out of memory.";
    Tcl_Panic("%s", message);
    Tcl_Exit(1);
}

// Tcl would build standard channels on descriptors that a program started without them has
// not got, or that a file opened later has taken.
void OpenClosedStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        int opened = open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

// The exit function while the root is looked for: the IDE goes on without a root.
void KeepRunning(int) {}

// The root from the program's name. A root that cannot be found is reported by the core
// library, whose fatal report then returns here instead of ending the IDE.
void FixInstallationRoot()
{
    CSSafeExitFunc previous = CSGetSafeExitFunc();
    CSSetSafeExitFunc(KeepRunning);
    CSSetKorvanEnv(Tcl_GetNameOfExecutable());
    CSSetSafeExitFunc(previous);
}

std::string KorvanName(const char *name)
{
    return std::string(kKorvanNamespace) + name;
}

void CreateCommands(Tcl_Interp *interp, Stage stage, ClientData data = nullptr)
{
    for (const CommandRow &row : kCommands) {
        if (row.stage == stage)
            Tcl_CreateObjCommand(interp, KorvanName(row.name).c_str(), row.procedure, data,
                                 nullptr);
    }
}

// The script classes' C procedures; TCL_ERROR at the first that cannot be registered.
int RegisterScriptClasses(Tcl_Interp *interp)
{
    for (const CommandRow &row : kCommands) {
        if (row.stage == Stage::kScriptClass &&
            Itcl_RegisterObjC(interp, row.name, row.procedure, nullptr, nullptr) != TCL_OK)
            return TCL_ERROR;
    }
    return TCL_OK;
}

bool IsInstalled(Tcl_Interp *interp)
{
    Tcl_CmdInfo info;
    return Tcl_GetCommandInfo(interp, KorvanName(kInstalledMarker).c_str(), &info) != 0;
}

// At exit every simulator interface ends its process.
void DeleteSimulator(ClientData)
{
    CSMaxel::DeleteAll();
}

// What only the first call sets up: the root, the main interpreter and the console.
void InitProcess(Tcl_Interp *interp)
{
    FixInstallationRoot();
    CSKorvanProcess &process = CSTheKorvanProcess();
    process.mainThread = Tcl_GetCurrentThread();
    process.mainInterp = interp;
    CSConsole::Create(interp);
    CSConsole::Get()->AttachStreams();
    // Runs before the console's handler: the simulator's last messages reach the transcript.
    Tcl_CreateExitHandler(DeleteSimulator, nullptr);
    // The main interpreter reads no per-user start-up file.
    Tcl_SetVar(interp, "tcl_rcFileName", "", TCL_GLOBAL_ONLY);
    CSRegisterWaveItemTypes(interp);
}

void SetVersionVariables(Tcl_Interp *interp)
{
    Tcl_SetVar(interp, KorvanName("Version").c_str(), CSGetVersion(), TCL_GLOBAL_ONLY);
    Tcl_Obj *build = Tcl_ObjPrintf("%d%s", CSGetBuildNumber(), CSGetSubBuild());
    Tcl_SetVar2Ex(interp, KorvanName("Build").c_str(), nullptr, build, TCL_GLOBAL_ONLY);
}

} // namespace

int CSGetWaveDefaultHeight()
{
    // Tcl writes the linked variable on the main thread; rows are also made on the reader's.
    return std::atomic_ref<int32_t>(g_waveDefaultHeight).load(std::memory_order_relaxed);
}

CSKorvanProcess &CSTheKorvanProcess()
{
    static CSKorvanProcess process;
    return process;
}

int CSWrongArgs(Tcl_Interp *interp, Tcl_Obj *const objv[], const char *usage)
{
    Tcl_WrongNumArgs(interp, 1, objv, *usage ? usage : nullptr);
    return TCL_ERROR;
}

int VelmarDoPreInit(int argc, char **argv)
{
    std::set_new_handler(OutOfMemory);
    CSKorvanProcess &process = CSTheKorvanProcess();
    for (int i = 0; i < argc; ++i)
        process.shellArguments.emplace_back(argv[i]);
    OpenClosedStandardDescriptors();
    // No number of reported errors ends the IDE.
    CSError::SetMaxErrorCount(-1);
    return 0;
}

int Velmar_Init(Tcl_Interp *interp)
{
    CSRouteStdChannels(interp);
    if (!Tcl_PkgRequire(interp, "Itcl", "3.2", 0) || !Tcl_PkgRequire(interp, "Thread", "2.1", 0))
        return TCL_ERROR;
    if (IsInstalled(interp)) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj("already installed: Korvan", -1));
        return TCL_ERROR;
    }
    bool firstCall = !CSConsole::Get();
    if (firstCall)
        InitProcess(interp);
    else
        Tcl_SetVar(interp, "tcl_rcFileName", "~/korvanrc.tcl", TCL_GLOBAL_ONLY);

    CreateCommands(interp, Stage::kProject);
    Tcl_LinkVar(interp, KorvanName("WaveDefaultHeight").c_str(),
                reinterpret_cast<char *>(&g_waveDefaultHeight), TCL_LINK_INT);
    // Every call registers the handler; the first to run finds the table and frees it.
    CreateCommands(interp, Stage::kKeywordTable, CSVhdlKeywordTable::Get());
    Tcl_CreateExitHandler(CSVhdlKeywordTable::ExitHandler, nullptr);
    if (firstCall && RegisterScriptClasses(interp) != TCL_OK)
        return TCL_ERROR;
    if (!firstCall) {
        // The interpreter of a worker thread drives a simulator of its own, whose listener
        // calls run in the main interpreter; it becomes the current simulator.
        CSKorvanProcess &process = CSTheKorvanProcess();
        new CSMaxel(process.mainInterp, process.mainThread, Tcl_GetCurrentThread());
    }
    CreateCommands(interp, Stage::kAfterSimulator);
    SetVersionVariables(interp);
    if (*CSGetKorvanEnv())
        Tcl_SetVar2(interp, "env", "KORVANEDA", CSGetKorvanEnv(), TCL_GLOBAL_ONLY);

    if (Tcl_PkgProvide(interp, "Korvan", "1.0") != TCL_OK)
        return TCL_ERROR;
    // Later interpreters load the package with `load {} Korvan`. It has no safe-interpreter
    // procedure: its commands read, write and truncate files and make pipes.
    Tcl_StaticPackage(nullptr, "Korvan", Velmar_Init, nullptr);
    return TCL_OK;
}
