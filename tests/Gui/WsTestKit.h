// Helpers of the workspace tests: an interpreter with the creators of workspace objects, run
// in a temporary current directory with the messages and standard output captured.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "GuiTestKit.h"

namespace korvantest {

// Meant for a forked child (RunInChildForText): it changes the current directory and the
// process's message stream. Commands: newWorkspace, newLibrary, newFile, newModule (the
// class procedures and creators), and the procedures of wsdump.tcl.
class WsBench {
public:
    explicit WsBench(const std::string &directory);
    ~WsBench();
    WsBench(const WsBench &) = delete;
    WsBench &operator=(const WsBench &) = delete;

    Tcl_Interp *Get() const { return m_tcl.Get(); }
    // The result of the script, or "ERROR: " and the message.
    std::string Eval(const std::string &script) { return m_tcl.Eval(script); }
    // The messages and the standard output and error since the last call, each emptied.
    std::string TakeMessages();
    std::string TakeOutput();

private:
    TclInterp m_tcl;
    std::ostringstream m_messages;
    std::ostringstream m_output;
    std::streambuf *m_savedOutput;
    std::streambuf *m_savedError;
};

// Sets the file's modification (and access) time, seconds since 1970; false when it cannot.
bool SetModificationTime(const std::string &path, long seconds);

// The fixture file of the workspace tests.
std::string WsFixture(const std::string &name);

// One step of a script test: the script and the result that it must give.
struct WsStep {
    const char *script;
    const char *result;
};
// Runs the set-up script and then the steps in a bench in directory, in a child process, and
// deletes the workspaces at the end. The steps whose result differs, one line each.
std::string RunWsSteps(const std::string &directory, const std::string &setUp,
                       const std::vector<WsStep> &steps);

} // namespace korvantest
