// Helpers of the IDE tests: Tcl interpreters in the test process, the package in a child
// process, tclsh scripts, background programs and a private X server.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <sys/types.h>
#include <tcl.h>
#include <vector>

#include "TestSupport.h"

namespace korvantest {

// A plain interpreter of the test process (no package, no Tcl library scripts).
class TclInterp {
public:
    TclInterp();
    ~TclInterp();
    TclInterp(const TclInterp &) = delete;
    TclInterp &operator=(const TclInterp &) = delete;

    Tcl_Interp *Get() const { return m_interp; }
    // The result of the script, or "ERROR: " and the message.
    std::string Eval(const std::string &script);

private:
    Tcl_Interp *m_interp;
};

// Runs body in a forked child whose interpreter has Tcl's library and the package
// (Velmar_Init, a first call), with KORVANEDA set to the build's tree and TMP to tmpDir
// when given. Returns the text body returns, or "child failed: ...".
std::string RunWithPackage(const std::function<std::string(TclInterp &)> &body,
                           const std::string &tmpDir = "", int timeoutSeconds = 30);

// The environment of a program started by a test: name -> value ("" removes the name).
using Environment = std::map<std::string, std::string>;

// Runs a tclsh script file with the arguments in a child, with the sanitizer run-time
// preloaded in sanitizer builds. Returns the exit status and the merged output.
ProgramResult RunTclsh(const std::string &script, const std::vector<std::string> &args,
                       const Environment &environment, int timeoutSeconds = 30);
// A script that loads the package: the path of libkorvan.so and of the stand-in kit are
// set in the script as $libkorvan and $standin, `report value` appends one line to the
// file named by the script's first argument, and `writeWaveFixture from to` copies a
// waveform fixture written with '|' for the separator byte.
std::string TclshPrologue();

// A tclsh script run in a test's directory: its exit status, the lines its `report` calls
// wrote, and its merged output.
struct TclshScriptRun {
    int status;
    std::string reports;
    std::string output;
};
// Sets and removes the variables in the current process.
void ApplyEnvironment(const Environment &environment);

// A program started in the background, its output into outputFile; stopped (SIGKILL) and
// reaped by its destructor. prepare runs in the child before the program starts.
class BackgroundProgram {
public:
    BackgroundProgram(const std::vector<std::string> &args, const Environment &environment,
                      const std::string &outputFile = "/dev/null",
                      const std::function<void()> &prepare = {});
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram &) = delete;
    BackgroundProgram &operator=(const BackgroundProgram &) = delete;

    // The exit status (as RunInChild gives it), or -SIGKILL after killing it at the timeout.
    int Wait(int timeoutSeconds);
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
};

// Writes script as name.tcl in dir and runs it with KORVANEDA set to the build's tree and the
// further variables given; the reports go to name.reports there.
TclshScriptRun RunTclshScript(const TempDir &dir, const std::string &name, const std::string &script,
                              const Environment &environment = {}, int timeoutSeconds = 30);

// A private X server, stopped by its process id when the object ends.
class VirtualDisplay {
public:
    VirtualDisplay();
    // ":N"; empty when the server did not start within its timeout.
    const std::string &Name() const { return m_name; }

private:
    std::unique_ptr<BackgroundProgram> m_server;
    std::string m_name;
};

// The lines of a text.
std::vector<std::string> SplitLines(const std::string &text);

} // namespace korvantest
