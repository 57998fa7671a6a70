// The console commands, the transcript streams, pending lines, the status bar helpers and
// CSTcl_Invoke.
#include <gtest/gtest.h>

#include <iostream>
#include <thread>

#include "Gui/CSConsole.h"
#include "GuiTestKit.h"

namespace {

using korvantest::RunWithPackage;
using korvantest::TclInterp;
using korvantest::TempDir;

// Records the console procedures' calls in ::calls.
constexpr char kRecorder[] =
    "set calls {}\n"
    "proc ::Korvan::ConsolePrint2 args {lappend ::calls [list 2 {*}$args]}\n"
    "proc ::Korvan::ConsolePrint args {lappend ::calls [list 1 {*}$args]}\n";

// HandleNLInText is registered on a bare interpreter, with no client data, so no package state is
// needed. Worked example for the first case: mark 3 in "abcdef" makes X overwrite d, giving
// "abcXef" and mark 4. The carriage return moves the mark back to 0, so Y overwrites a, giving
// "YbcXef" and mark 1.
TEST(CSConsole, HandleNLInTextAppliesLineFeedsAndCarriageReturns)
{
    TclInterp tcl;
    Tcl_CreateObjCommand(tcl.Get(), "::Korvan::HandleNLInText", CSHandleNLInTextCmd, nullptr,
                         nullptr);
    struct Case {
        const char *mark;
        const char *oldText;
        const char *newText;
        const char *result; // {newmark newtext}
    } cases[] = {
        {"3", "abcdef", "X\rY", "1 YbcXef"},
        {"6", "abc", "X", "4 abcX"},        // a mark past the end appends
        {"-2", "abc", "X", "1 Xbc"},        // a negative mark counts as 0
        {"1", "abc", "X\nY", "1 {aXc\nY}"}, // the line feed goes to the end
        {"0", "", "a\r\nb", "1 {a\nb}"},    // CR LF is one line feed
        {"2", "\u00e4\u00f6\u00fc", "\u00df", "3 \u00e4\u00f6\u00df"}, // characters
        {"x", "abc", "X", "ERROR: expected integer but got \"x\""},
    };
    for (const Case &c : cases) {
        // The old and new texts go inside double quotes so that spaces and raw line feeds stay one
        // word. The C++ literals carry the accented characters as UTF-8.
        std::string words = std::string(c.mark) + " \"" + c.oldText + "\" \"" + c.newText + "\"";
        std::string expected = c.result;
        // Tcl_Eval results that fail come back with an ERROR prefix and are compared as written.
        // The other results are run through list first, so Tcl's bracing of texts with line feeds
        // matches the command's own result.
        if (!expected.starts_with("ERROR"))
            expected = tcl.Eval("list " + expected);
        EXPECT_EQ(expected, tcl.Eval("::Korvan::HandleNLInText " + words)) << words;
    }
}

// Each script has one word too many or too few. The expected usage shows the words the command
// wants, and GetConfigValue is checked both with none and with two.
TEST(CSConsole, CommandsAnswerAWrongWordCountWithTheirUsage)
{
    std::string text = RunWithPackage([](TclInterp &tcl) {
        std::string results;
        for (const char *script : {
                 "::Korvan::SetConsoleAvailable x",
                 "::Korvan::AddTextToConsole",
                 "::Korvan::HandleNLInText 1 a",
                 "::Korvan::BindToThread",
                 "::Korvan::Pipe x",
                 "::Korvan::GetPlatform x",
                 "::Korvan::GetHostName x",
                 "::Korvan::GetConfigValue",
                 "::Korvan::GetConfigValue a b",
                 "::Korvan::Source",
                 "::Korvan::ConvertToHtmlString a 0",
                 "::Korvan::ConvertToRgb .",
             })
            results += tcl.Eval(script) + "\n";
        return results;
    });
    EXPECT_EQ("ERROR: wrong # args: should be \"::Korvan::SetConsoleAvailable\"\n"
              "ERROR: wrong # args: should be \"::Korvan::AddTextToConsole option arg\"\n"
              "ERROR: wrong # args: should be \"::Korvan::HandleNLInText mark oldtext newtext\"\n"
              "ERROR: wrong # args: should be \"::Korvan::BindToThread threadid\"\n"
              "ERROR: wrong # args: should be \"::Korvan::Pipe\"\n"
              "ERROR: wrong # args: should be \"::Korvan::GetPlatform\"\n"
              "ERROR: wrong # args: should be \"::Korvan::GetHostName\"\n"
              "ERROR: wrong # args: should be \"::Korvan::GetConfigValue arg\"\n"
              "ERROR: wrong # args: should be \"::Korvan::GetConfigValue arg\"\n"
              "ERROR: wrong # args: should be \"::Korvan::Source filename\"\n"
              "ERROR: wrong # args: should be \"::Korvan::ConvertToHtmlString str col tabwidth\"\n"
              "ERROR: wrong # args: should be \"::Korvan::ConvertToRgb win color\"\n",
              text);
}

// RunWithPackage gets the temp directory, and the transcript is expected there as
// pelorin-0000.log. Tcl stdout is written unmarked. Tcl stderr and C++ std::cerr lines get the
// 0x7f ':' mark. "partial" has no line feed, so the é added later completes the same line.
TEST(CSConsole, ScriptOutputAndStreamsReachTheTranscriptTagged)
{
    TempDir tmp;
    std::string text = RunWithPackage(
        [](TclInterp &tcl) {
            tcl.Eval(kRecorder);
            // An empty argument still yields the transcript path, which the test returns first.
            std::string path = tcl.Eval("::Korvan::InitTranscriptFile {}");
            tcl.Eval("puts {Warning: x}; puts -nonewline stderr oops; puts stderr {}");
            std::cerr << "Error: from C++" << std::endl;
            std::cout << "partial" << std::flush;
            tcl.Eval("::Korvan::AddTextToConsole \"\\u00e9\\n\"");
            // All writes happen before the file is read back, so each line reaches ConsolePrint2
            // complete, with shown length 0 and any stderr mark stripped into its tag.
            tcl.Eval("::Korvan::ReadTranscriptFile");
            return path + "\n" + korvantest::ToHex(korvantest::ReadFile(path)) + "\n" +
                   tcl.Eval("join $::calls \\n");
        },
        tmp.Path());
    EXPECT_EQ(
        tmp.File("pelorin-0000.log") + "\n" +
            korvantest::ToHex("Warning: x\n\x7f:oops\n\x7f:Error: from C++\npartial\xc3\xa9\n") +
            "\n2 {Warning: x\n} TextWarningColor 0\n"
            "2 {oops\n} stderr 0\n"
            "2 {Error: from C++\n} stderr 0\n"
            "2 {partial\xc3\xa9\n} {} 0",
        text);
}

// "early" is queued before SetConsoleAvailable, so it is expected in the redirected stderr file
// and not among the recorded calls. "late" is queued afterwards and must reach ConsolePrint with
// TextErrorColor.
TEST(CSConsole, PendingLinesGoToTheScriptsOnceTheirConsoleIsAvailable)
{
    TempDir tmp;
    std::string errors = tmp.File("stderr");
    std::string text = RunWithPackage([&](TclInterp &tcl) {
        // Redirecting stderr to a file lets the test read back what went there instead of the
        // console.
        freopen(errors.c_str(), "w", stderr);
        tcl.Eval(kRecorder);
        CSConsole::Get()->QueueLine("early\n", CSConsole::kNoteTag);
        tcl.Eval("::Korvan::AddTextToConsole {}");
        tcl.Eval("::Korvan::SetConsoleAvailable");
        CSConsole::Get()->QueueLine("late\n", CSConsole::kErrorTag);
        // A worker thread binds the console to the main thread, which drains it.
        std::string bound =
            tcl.Eval("package require Thread\n"
                     "set worker [thread::create]\n"
                     "thread::send $worker [list load {} Korvan]\n"
                     "thread::send $worker [list ::Korvan::BindToThread [thread::id]]\n"
                     "update\n"
                     "thread::release $worker");
        // bound is the last command's result, thread::release, which the test expects to be 0. The
        // update before it lets the main thread handle the bound console's events.
        return bound + "|" + tcl.Eval("set ::calls") + "|" + korvantest::ReadFile(errors);
    });
    EXPECT_EQ("0|{1 {late\n} TextErrorColor}|early\n", text);
}

// "bogus" fails as a handle. "tid0x1" has the form of one but names no running thread, so each
// catch yields 1 with its own message.
TEST(CSConsole, BindToThreadRefusesThreadsThatDoNotRun)
{
    std::string text = RunWithPackage([](TclInterp &tcl) {
        return tcl.Eval("list [catch {::Korvan::BindToThread bogus} e] $e "
                        "[catch {::Korvan::BindToThread tid0x1} e] $e");
    });
    EXPECT_EQ("1 {invalid thread handle \"bogus\"} 1 {thread \"tid0x1\" does not exist}", text);
}

TEST(CSConsole, StatusHelpersReachTheMainFrameOnlyFromTheMainThread)
{
    std::string text = RunWithPackage([](TclInterp &tcl) {
        // korvan.tcl defines the status procedures and ::Korvan::StatusText that the helpers act
        // on.
        tcl.Eval(std::string("source {") + KORVAN_TEST_ROOT + "/lib/korvan/korvan.tcl}");
        // A preset result shows that CSPushStatus leaves the caller's interpreter result in place.
        Tcl_SetObjResult(tcl.Get(), Tcl_NewStringObj("caller's result", -1));
        CSPushStatus("Loading");
        std::string kept = Tcl_GetStringResult(tcl.Get());
        // A replace from another thread must have no effect, so StatusText still reads "Loading"
        // afterwards.
        std::thread([] { CSReplaceStatus("from a worker"); }).join();
        std::string pushed = tcl.Eval("set ::Korvan::StatusText");
        CSReplaceStatus("Elaborating");
        std::string replaced = tcl.Eval("set ::Korvan::StatusText");
        // After the pop, StatusText is expected to be empty.
        CSPopStatus();
        return kept + "|" + pushed + "|" + replaced + "|" + tcl.Eval("set ::Korvan::StatusText");
    });
    EXPECT_EQ("caller's result|Loading|Elaborating|", text);
}

// CSTcl_Invoke is checked with an argv-style C command, a Tcl proc and an unknown name.
TEST(CSConsole, InvokeCallsCommandsDirectly)
{
    TclInterp tcl;
    Tcl_CreateCommand(
        tcl.Get(), "joinwords",
        [](ClientData, Tcl_Interp *interp, int argc, const char *argv[]) {
            std::string joined;
            for (int i = 0; i < argc; ++i)
                joined += std::string(argv[i]) + ";";
            Tcl_SetObjResult(interp, Tcl_NewStringObj(joined.c_str(), -1));
            return TCL_OK;
        },
        nullptr, nullptr);
    auto invoke = [&](std::vector<const char *> words) {
        std::vector<Tcl_Obj *> objv;
        for (const char *word : words) {
            objv.push_back(Tcl_NewStringObj(word, -1));
            // Each word is held for the call and released after it, so the objects are freed once
            // the result has been read.
            Tcl_IncrRefCount(objv.back());
        }
        // Resetting clears the previous call's result, so the returned text is this call's alone.
        Tcl_ResetResult(tcl.Get());
        int status = CSTcl_Invoke(tcl.Get(), static_cast<int>(objv.size()), objv.data());
        for (Tcl_Obj *word : objv)
            Tcl_DecrRefCount(word);
        return std::to_string(status) + " " + Tcl_GetStringResult(tcl.Get());
    };
    tcl.Eval("proc twice {x} {return $x$x}");
    EXPECT_EQ("0 abab", invoke({"twice", "ab"}));
    // "b c" arrives as one argv entry, so the words are passed as given and not parsed again as a
    // script.
    EXPECT_EQ("0 joinwords;a;b c;", invoke({"joinwords", "a", "b c"}));
    // An unknown name yields status 1, TCL_ERROR, with Tcl's usual message.
    EXPECT_EQ("1 unknown command \"nothing\"", invoke({"nothing", "x"}));
}

} // namespace
