// Helpers of the IDE tests.
#include "GuiTestKit.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "Gui/KorvanDll.h"

namespace korvantest {

namespace {

// The static flag outlives each call, so Tcl_FindExecutable runs at most once per process however
// many TclInterp objects are built; passing nullptr gives Tcl no argv[0] to locate itself from.
void FindTclOnce()
{
    static bool found = false;
    if (!found)
        Tcl_FindExecutable(nullptr);
    found = true;
}

} // namespace

// Tcl expects Tcl_FindExecutable before the first interpreter is created, hence FindTclOnce first;
// no Tcl library scripts are loaded here, and RunWithPackage adds them with Tcl_Init.
TclInterp::TclInterp()
{
    FindTclOnce();
    m_interp = Tcl_CreateInterp();
}

// Copying is deleted, so this object is the only owner of the interpreter and nothing else holds
// the pointer deleted here.
TclInterp::~TclInterp()
{
    Tcl_DeleteInterp(m_interp);
}

std::string TclInterp::Eval(const std::string &script)
{
    // Length -1 makes Tcl read up to the terminating NUL; TCL_EVAL_GLOBAL runs at global level, so
    // variables a script sets stay visible to later Eval calls on the same object.
    int status = Tcl_EvalEx(m_interp, script.c_str(), -1, TCL_EVAL_GLOBAL);
    std::string result = Tcl_GetStringResult(m_interp);
    // Any status other than TCL_OK gets the prefix, so a failing `expr 1/0` yields "ERROR: divide
    // by zero".
    return status == TCL_OK ? result : "ERROR: " + result;
}

std::string RunWithPackage(const std::function<std::string(TclInterp &)> &body,
                           const std::string &tmpDir, int timeoutSeconds)
{
    // The package is installed in the child only, so each test starts from a process where
    // Velmar_Init has not yet run.
    return RunInChildForText(
        [&] {
            // TEMP maps to "", which ApplyEnvironment turns into unsetenv, leaving TMP the only
            // temporary-directory variable; with the default tmpDir of "" TMP is removed as well.
            ApplyEnvironment({{"KORVANEDA", KORVAN_TEST_ROOT}, {"TMP", tmpDir}, {"TEMP", ""}});
            TclInterp interp;
            // The || stops at the first failure, so Velmar_Init is not attempted when Tcl_Init
            // fails; either way the message is in the interpreter's result and body is never
            // called.
            if (Tcl_Init(interp.Get()) != TCL_OK || Velmar_Init(interp.Get()) != TCL_OK)
                return "child failed: " + std::string(Tcl_GetStringResult(interp.Get()));
            return body(interp);
        },
        timeoutSeconds);
}

// A map iterates in name order, and an empty value always unsets, so a variable cannot be set to
// the empty string; setenv's third argument 1 replaces an existing value.
void ApplyEnvironment(const Environment &environment)
{
    for (const auto &[name, value] : environment) {
        if (value.empty())
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), value.c_str(), 1);
    }
}

ProgramResult RunTclsh(const std::string &script, const std::vector<std::string> &args,
                       const Environment &environment, int timeoutSeconds)
{
    // The script becomes argv[1] and args follow, so RunTclshScript's reports path is the script's
    // [lindex $::argv 0], which `report` writes to.
    std::vector<std::string> command = {KORVAN_TCLSH, script};
    command.insert(command.end(), args.begin(), args.end());
    // emplace leaves a key the caller already gave untouched, so a caller's LD_PRELOAD or
    // LSAN_OPTIONS wins over these defaults.
    Environment withPreload = environment;
    withPreload.emplace("LD_PRELOAD", KORVAN_SANITIZER_PRELOAD);
    // Under the sanitizers, what the X libraries keep for the process's life is no leak.
    withPreload.emplace("LSAN_OPTIONS", "suppressions=" KORVAN_LSAN_SUPPRESSIONS);
    // The environment is handed to RunProgram as a callback instead of being applied here, so this
    // function leaves the test process's own environment unchanged.
    return RunProgram(
        command, [&] { ApplyEnvironment(withPreload); }, timeoutSeconds);
}

TclshScriptRun RunTclshScript(const TempDir &dir, const std::string &name, const std::string &script,
                              const Environment &environment, int timeoutSeconds)
{
    // Both paths come from name: "build" in dir gives build.tcl and build.reports.
    const std::string file = dir.File(name + ".tcl"), reports = dir.File(name + ".reports");
    WriteFile(file, script);
    Environment all = environment;
    // operator[] overrides a KORVANEDA the caller passed, unlike the emplace defaults in RunTclsh.
    all["KORVANEDA"] = KORVAN_TEST_ROOT;
    ProgramResult result = RunTclsh(file, {reports}, all, timeoutSeconds);
    // The reports file is read only after RunTclsh has returned, so it holds everything the
    // script's report calls appended.
    return {result.status, ReadFile(reports), result.output};
}

std::string TclshPrologue()
{
    // Paths are wrapped in braces so Tcl does not substitute $ or brackets in them; report reopens
    // its file in append mode on each call, so each call adds exactly one line and earlier lines
    // stay; writeWaveFixture forces lf translation so the copy gets bare newlines.
    return std::string("set libkorvan {") + KORVAN_LIBKORVAN + "}\n" + "set standin {" +
           KORVAN_TEST_ROOT + "/lib/korvan/korvan.tcl}\n" +
           "proc report {value} {\n"
           "    set f [open [lindex $::argv 0] a]\n"
           "    puts $f $value\n"
           "    close $f\n"
           "}\n"
           // A waveform fixture written with '|' for the separator byte 0x01.
           "proc writeWaveFixture {from to} {\n"
           "    set in [open $from]\n"
           "    set out [open $to w]\n"
           "    fconfigure $out -translation lf\n"
           "    puts -nonewline $out [string map [list | \\x01] [read $in]]\n"
           "    close $in\n"
           "    close $out\n"
           "}\n";
}

BackgroundProgram::BackgroundProgram(const std::vector<std::string> &args,
                                     const Environment &environment, const std::string &outputFile,
                                     const std::function<void()> &prepare)
{
    // The pointers refer into the strings of args, which stay alive until execv replaces the
    // child's image.
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    // If fork fails m_pid stays negative, so the destructor does nothing.
    m_pid = fork();
    if (m_pid == 0) {
        // O_APPEND keeps output from earlier runs into the same file; stdout and stderr both go
        // there, merged.
        int fd = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        // The environment and prepare take effect only in the child, after the redirection, so
        // prepare can still rearrange descriptors, as VirtualDisplay does with descriptor 3.
        ApplyEnvironment(environment);
        if (prepare)
            prepare();
        execv(argv[0], argv.data());
        // Reached only when execv fails; _exit ends the child with 127 without running exit
        // handlers or flushing stdio buffers copied from the parent.
        _exit(127);
    }
}

BackgroundProgram::~BackgroundProgram()
{
    // Wait sets m_pid to -1 after reaping, so a finished child is neither killed nor waited for
    // twice.
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

// Polls every 10 ms, so a timeout of 30 seconds allows about 3000 checks before the kill.
int BackgroundProgram::Wait(int timeoutSeconds)
{
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (waitpid(m_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
            m_pid = -1;
            // This is the same value the last line gives for a child killed by SIGKILL from
            // elsewhere.
            return -SIGKILL;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_pid = -1;
    // A normal exit gives 0 to 255; death by a signal gives the negated signal number, e.g.
    // SIGSEGV gives -11.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

VirtualDisplay::VirtualDisplay()
{
    // Xvfb writes into ready[1] and this process reads ready[0].
    int ready[2];
    // Without a pipe no server is started, m_server stays null and Name() stays empty.
    if (pipe(ready) != 0)
        return;
    // Xvfb chooses a free display and writes its number on descriptor 3 once it serves.
    m_server = std::make_unique<BackgroundProgram>(
        std::vector<std::string>{KORVAN_XVFB, "-displayfd", "3", "-screen", "0", "1024x768x24",
                                 "-nolisten", "tcp"},
        Environment{}, "/dev/null", [&] {
            // In the child the read end is closed and the write end becomes descriptor 3, the one
            // named by "-displayfd 3".
            close(ready[0]);
            dup2(ready[1], 3);
        });
    // Closing the parent's write end lets read return 0 once the server's copy is gone, instead of
    // waiting on a writer that is this process itself.
    close(ready[1]);
    pollfd waiting{ready[0], POLLIN, 0};
    std::string number;
    char byte;
    // Each poll waits at most 10 seconds for the next byte, and reading stops at a newline, at end
    // of file or at a timeout; bytes '1', '2', '\n' give number "12" and the name ":12".
    while (poll(&waiting, 1, 10000) == 1 && read(ready[0], &byte, 1) == 1 && byte != '\n')
        number += byte;
    close(ready[0]);
    // An empty number leaves the name empty while m_server still owns the started process, which
    // BackgroundProgram's destructor kills.
    if (!number.empty())
        m_name = ":" + number;
}

// getline drops each '\n' and gives no empty entry after a final newline: "a\n\nb\n" gives {"a",
// "", "b"}, and "" gives an empty vector.
std::vector<std::string> SplitLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace korvantest
