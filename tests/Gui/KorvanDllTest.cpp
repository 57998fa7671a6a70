// Start-up of the package: VelmarDoPreInit, the first and later Velmar_Init calls.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <new>
#include <unistd.h>

#include "Common/CSError.h"
#include "Gui/KorvanDll.h"
#include "GuiTestKit.h"

namespace {

using korvantest::RunWithPackage;
using korvantest::TclInterp;

// RunWithPackage has already called Velmar_Init once in the child; the script joins with newlines
// the sorted command list, the variables, KORVANEDA, and the results of Break and PrintMemStats
// followed by "|" and the platform.
TEST(KorvanDll, TheFirstInterpreterGetsTheCommandsAndVariables)
{
    std::string text = RunWithPackage([](TclInterp &tcl) {
        return tcl.Eval("join [list [lsort [info commands ::Korvan::*]] "
                        "[list $::Korvan::WaveDefaultHeight $::Korvan::Version $::Korvan::Build "
                        "[package present Korvan] $::tcl_rcFileName] $env(KORVANEDA) "
                        "[::Korvan::Break a b c][::Korvan::PrintMemStats]|[::Korvan::GetPlatform]] "
                        "\\n");
    });
    // The list has 31 names, the count later interpreters report below; the empty text before "|"
    // shows Break and PrintMemStats return an empty result, and tcl_rcFileName is empty in this
    // first interpreter.
    EXPECT_EQ("::Korvan::AddTextToConsole ::Korvan::BindToThread ::Korvan::Break "
              "::Korvan::CodeCoverage "
              "::Korvan::ConvertToHtmlString ::Korvan::ConvertToRgb ::Korvan::GetConfigValue "
              "::Korvan::GetHostName ::Korvan::GetOriginalArgs ::Korvan::GetPlatform "
              "::Korvan::GetVhdlTag ::Korvan::HandleNLInText ::Korvan::InitTranscriptFile "
              "::Korvan::IsVhdlKeyword ::Korvan::MaxelExists ::Korvan::MaxelGetBreakpts "
              "::Korvan::MaxelGetSourceFiles ::Korvan::MaxelGetState "
              "::Korvan::MaxelGetWaveFileHandle ::Korvan::MaxelKill ::Korvan::MaxelRequestBreakpt "
              "::Korvan::MaxelSendCommand ::Korvan::MaxelSetListner ::Korvan::MaxelStart "
              "::Korvan::MaxelStop ::Korvan::Pipe "
              "::Korvan::PrintMemStats ::Korvan::ReadTranscriptFile "
              "::Korvan::SetConsoleAvailable ::Korvan::Source ::Korvan::Spawn\n"
              "18 3.1 13 1.0 {}\n" KORVAN_TEST_ROOT "\n|Linux",
              text);
}

// Velmar_Init is called a second time on an interpreter it already initialised.
TEST(KorvanDll, ASecondInitialisationFailsAndLeavesTheFirstWorking)
{
    std::string text = RunWithPackage([](TclInterp &tcl) {
        // TCL_ERROR is 1, so the expected text begins with "1".
        int status = Velmar_Init(tcl.Get());
        std::string direct = std::to_string(status) + " " + Tcl_GetStringResult(tcl.Get());
        // `load {} Korvan` reaches the same refusal through Tcl, and GetPlatform still answers
        // afterwards.
        std::string again = tcl.Eval("load {} Korvan");
        return direct + "|" + again + "|" + tcl.Eval("::Korvan::GetPlatform");
    });
    EXPECT_EQ("1 already installed: Korvan|ERROR: already installed: Korvan|Linux", text);
}

// The first interpreter sets the height to 25 and the later one to 30; reading 30 back in the
// first interpreter shows the variable is shared.
TEST(KorvanDll, LaterInterpretersShareTheConsoleAndTheWaveHeight)
{
    std::string text = RunWithPackage([](TclInterp &tcl) {
        std::string later = tcl.Eval("interp create later\n"
                                     "load {} Korvan later\n"
                                     "set ::Korvan::WaveDefaultHeight 25\n"
                                     "later eval {\n"
                                     "    set ::Korvan::WaveDefaultHeight 30\n"
                                     "    list [llength [info commands ::Korvan::*]] "
                                     "$::tcl_rcFileName\n"
                                     "}");
        std::string height = tcl.Eval("set ::Korvan::WaveDefaultHeight");
        return later + " " + height + " " +
               tcl.Eval("interp create -safe sandbox; load {} Korvan sandbox");
    });
    // A -safe interpreter is refused with Tcl's own load message, since the package provides no
    // Korvan_SafeInit.
    EXPECT_EQ("31 ~/korvanrc.tcl 30 ERROR: can't use package in a safe interpreter: no "
              "Korvan_SafeInit procedure",
              text);
}

// Descriptor 0 is closed before VelmarDoPreInit; afterwards /proc/self/fd/0 links to /dev/null,
// which shows pre-init opened the closed standard descriptor there.
TEST(KorvanDll, PreInitKeepsTheWordsAndOpensClosedDescriptors)
{
    std::string text = korvantest::RunInChildForText([] {
        close(0);
        char program[] = "/opt/k/bin/linux64/pelorin";
        char word[] = "b c";
        char *argv[] = {program, word, nullptr};
        int status = VelmarDoPreInit(2, argv);
        char target[64] = {};
        // readlink does not NUL-terminate, so its length is used, and a failure (-1) becomes an
        // empty string through the max with 0.
        ssize_t length = readlink("/proc/self/fd/0", target, sizeof target - 1);
        TclInterp tcl;
        Tcl_Init(tcl.Get());
        Velmar_Init(tcl.Get());
        // MaxErrorCount <= 0 prints as "1", as expected.
        return std::to_string(status) + " " + std::string(target, std::max<ssize_t>(length, 0)) +
               " " + std::to_string(CSError::MaxErrorCount <= 0) + " " +
               tcl.Eval("::Korvan::GetOriginalArgs ignored words");
    });
    EXPECT_EQ("0 /dev/null 1 /opt/k/bin/linux64/pelorin {b c}", text);
}

// After pre-init, the test calls the installed new-handler directly as if an allocation had
// failed; the child must exit non-zero and write the fatal message to stderr.
TEST(KorvanDll, RunningOutOfMemoryIsFatal)
{
    std::string errors;
    int status = korvantest::RunInChildCapturingStderr(
        [] {
            char program[] = "pelorin";
            char *argv[] = {program, nullptr};
            VelmarDoPreInit(1, argv);
            std::get_new_handler()();
        },
        errors);
    EXPECT_NE(0, status);
    EXPECT_NE(std::string::npos, errors.find("Fatal Error: Korvan: Out of memory.")) << errors;
}

} // namespace
