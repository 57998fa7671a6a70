// pelorin, the IDE shell: prepares the process, hands its words to KorvanDll, finds the
// IDE's main script and runs Tk's main with Tcl, Tk, the Tcl extensions and KorvanDll.
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <itcl.h>
#include <string>
#include <tk.h>
#include <unistd.h>
#include <vector>

#include "Common/CSPathUtil.h"
#include "Gui/KorvanDll.h"

namespace {

// Tcl and Tk find only their own libraries.
void ClearTclEnvironment()
{
    for (const char *variable : {"TCL_LIBRARY", "TK_LIBRARY", "TCLLIBPATH"})
        unsetenv(variable);
}

// Fatal errors of Tcl and of KorvanDll (out of memory, no transcript) end the shell.
void PanicExit(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    _exit(1);
}

[[noreturn]] void StartupFailed(Tcl_Interp *interp)
{
    std::fprintf(stderr, "%s\n", Tcl_GetStringResult(interp));
    std::fflush(stderr);
    std::exit(1);
}

// The program's own file: the words keep argv, argv[0] becomes this real path.
std::string ProgramPath(const char *argv0)
{
    std::vector<char> buffer(4096);
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0)
        return argv0;
    return std::string(buffer.data(), static_cast<size_t>(length));
}

// <root>/lib/korvan/main.tcl beside the program's bin/linux64 folder, else
// $KORVANEDA/tcl/lib/korvan/main.tcl, else the first path (which Tk then reports missing).
std::string MainScriptPath(const char *argv0)
{
    const char *executable = Tcl_GetNameOfExecutable();
    std::string script;
    if (executable && *executable) {
        script = executable;
    } else {
        std::fprintf(stderr,
                     "Could not find executable path for '%s'. Does your PATH contain the ~ "
                     "character?\nTrying to continue...may not be safe\n",
                     argv0);
    }
    size_t slash = script.rfind('/');
    if (slash != std::string::npos)
        script = CSPathString(
            CSCleanUpPathName((script.substr(0, slash + 1) + "../../lib/korvan/main.tcl").c_str()));
    else
        script = "main.tcl";
    const char *root = std::getenv("KORVANEDA");
    if (access(script.c_str(), R_OK) != 0 && root)
        script = std::string(root) + "/tcl/lib/korvan/main.tcl";
    return script;
}

int AppInit(Tcl_Interp *interp)
{
    if (Tcl_Init(interp) == TCL_ERROR || Tk_Init(interp) == TCL_ERROR)
        StartupFailed(interp);
    Tcl_StaticPackage(interp, "Tk", Tk_Init, Tk_SafeInit);
    Tcl_SetVar(interp, "tcl_rcFileName", "~/wishrc.tcl", TCL_GLOBAL_ONLY);
    // Debian builds the Thread and Tix extensions as loadable packages only.
    if (Itcl_Init(interp) == TCL_ERROR || !Tcl_PkgRequire(interp, "Thread", nullptr, 0) ||
        !Tcl_PkgRequire(interp, "Tix", nullptr, 0))
        return TCL_ERROR;
    return Velmar_Init(interp) == TCL_OK ? TCL_OK : TCL_ERROR;
}

} // namespace

int main(int argc, char **argv)
{
    ClearTclEnvironment();
    Tcl_SetPanicProc(PanicExit);
    std::setlocale(LC_ALL, "C");

    std::vector<char *> words(argv, argv + argc);
    if (words.empty())
        words.push_back(nullptr);
    std::string program = ProgramPath(words[0] ? words[0] : "pelorin");
    words[0] = program.data();
    VelmarDoPreInit(static_cast<int>(words.size()), words.data());

    Tcl_FindExecutable(words[0]);
    std::string script = MainScriptPath(words[0]);
    // Tk takes the script as its start-up file: the scripts see it as argv0 and an empty
    // argv, and ask GetOriginalArgs for the shell's words.
    char *tkArgs[] = {program.data(), script.data(), nullptr};
    Tk_MainEx(2, tkArgs, AppInit, Tcl_CreateInterp());
    return 1;
}
