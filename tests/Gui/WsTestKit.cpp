// Helpers of the workspace tests.
#include "WsTestKit.h"

#include <iostream>
#include <stdexcept>
#include <unistd.h>
#include <utime.h>

#include "Common/CSError.h"
#include "Gui/CSWorkSpace.h"
#include "Gui/CSWsFile.h"
#include "Gui/CSWsLib.h"
#include "Gui/CSWsModule.h"

namespace korvantest {

WsBench::WsBench(const std::string &directory)
{
    // A directory that cannot be entered throws before the message stream or the standard streams
    // are touched.
    if (chdir(directory.c_str()) != 0)
        throw std::runtime_error("cannot enter " + directory);
    CSError::InstallStream(&m_messages);
    // Standard output and error share m_output, so TakeOutput returns both in the order they were
    // written; the destructor puts the saved buffers back.
    m_savedOutput = std::cout.rdbuf(m_output.rdbuf());
    m_savedError = std::cerr.rdbuf(m_output.rdbuf());
    Tcl_CreateObjCommand(Get(), "newWorkspace", NewCSWorkSpaceCmd, nullptr, nullptr);
    Tcl_CreateObjCommand(Get(), "newLibrary", NewCSWsLibCmd, nullptr, nullptr);
    Tcl_CreateObjCommand(Get(), "newFile", NewCSWsFileCmd, nullptr, nullptr);
    Tcl_CreateObjCommand(Get(), "newModule", NewCSWsModuleCmd, nullptr, nullptr);
    // Eval reports a failure as text beginning with "ERROR", so a prefix test at position 0 tells
    // a failed source of the dump procedures from a result.
    std::string sourced = Eval("source {" + WsFixture("wsdump.tcl") + "}");
    if (sourced.rfind("ERROR", 0) == 0)
        throw std::runtime_error(sourced);
}

WsBench::~WsBench()
{
    std::cout.rdbuf(m_savedOutput);
    std::cerr.rdbuf(m_savedError);
    CSError::UnInstallStream();
}

std::string WsBench::TakeMessages()
{
    std::string text = m_messages.str();
    // Emptying the stream makes the next call return only what was written after this one.
    m_messages.str("");
    return text;
}

std::string WsBench::TakeOutput()
{
    std::string text = m_output.str();
    m_output.str("");
    return text;
}

bool SetModificationTime(const std::string &path, long seconds)
{
    // The access time and the modification time both get the same value.
    utimbuf times{seconds, seconds};
    return utime(path.c_str(), &times) == 0;
}

std::string WsFixture(const std::string &name)
{
    return std::string(KORVAN_FIXTURES) + "/Gui/" + name;
}

std::string RunWsSteps(const std::string &directory, const std::string &setUp,
                       const std::vector<WsStep> &steps)
{
    return RunInChildForText([&] {
        WsBench bench(directory);
        std::string prepared = bench.Eval(setUp);
        // A failed set-up returns at once with "set-up: " in front of it, and no step runs.
        if (prepared.rfind("ERROR", 0) == 0)
            return "set-up: " + prepared;
        std::string lines;
        for (const WsStep &step : steps) {
            std::string result = bench.Eval(step.script);
            // The comparison is exact, so an empty return means every step gave its expected
            // result.
            if (result != step.result)
                lines += std::string(step.script) + " -> " + result + "\n";
        }
        bench.Eval("foreach w [info commands CSWorkSpace*] {rename $w {}}");
        return lines;
    });
}

} // namespace korvantest
