// The utility commands: HTML escaping, stored scripts, pipes, branding values and colours.
#include <gtest/gtest.h>

#include "Gui/CSUtilityCmds.h"
#include "GuiTestKit.h"
#include "HostileInputs.h"

namespace {

using korvantest::TclInterp;
using korvantest::TempDir;
using korvantest::WriteFile;

// An interpreter of the test process with the utility commands under their names.
class UtilityInterp : public TclInterp {
public:
    // Registered without client data, since none of these commands uses any.
    UtilityInterp()
    {
        const std::pair<const char *, Tcl_ObjCmdProc *> commands[] = {
            {"::Korvan::ConvertToHtmlString", CSConvertToHtmlStringCmd},
            {"::Korvan::Source", CSSourceCmd},
            {"::Korvan::Pipe", CSPipeCmd},
            {"::Korvan::GetConfigValue", CSGetConfigValueCmd},
            {"::Korvan::ConvertToRgb", CSConvertToRgbCmd},
        };
        for (const auto &[name, procedure] : commands)
            Tcl_CreateObjCommand(Get(), name, procedure, nullptr, nullptr);
    }
};

// The arguments are text, starting column and tab width; the result is the escaped text and the
// column after it. "\t" 3 4 pads one space to reach column 4, and "\t" 4 4 pads four spaces to
// reach 8. \n and \r reset the column, so "ab\ncd\re" ends at column 1.
TEST(CSUtilityCmds, ConvertToHtmlStringEscapesAndExpandsTabs)
{
    UtilityInterp tcl;
    struct Case {
        const char *words;
        const char *result;
    } cases[] = {
        {"\"\\t\" 3 4", "{ } 4"},
        {"\"\\t\" 4 4", "{    } 8"},
        {"a<b -5 0", "{a&lt;b} 3"},
        {"{\"x\" & <y>} 0 8", "{&quot;x&quot; &amp; &lt;y&gt;} 9"},
        {"\"ab\\ncd\\re\" 7 8", "{ab\ncd\re} 1"},
        {"\"a\\x01\\x1fb\" 0 8", "{a  b} 4"},
        // One entity per character, whatever its UTF-8 length.
        {"\"\\u00e9\\u7f\\u20ac\" 0 8", "{&#233;&#127;&#8364;} 3"},
        {"\"\U0001F600\" 0 8", "{&#128512;} 1"},
        {"a x 8", "ERROR: expected integer but got \"x\""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.result, tcl.Eval(std::string("::Korvan::ConvertToHtmlString ") + c.words))
            << c.words;
}

// KORVAN_SCRAMBLE writes the stored form. Source reads it back, turns CRLF into line ends but
// keeps a lone CR, and runs it with info script set to the stored file. The return stops the
// script before its error line, and the outer script name is restored afterwards.
TEST(CSUtilityCmds, SourceRunsAScrambledScriptWithCrLfLines)
{
    TempDir dir;
    std::string plain = dir.File("plain.tcl"), stored = dir.File("stored.tcl");
    WriteFile(plain, "set lines {}\r\nlappend lines [info script]\r\nset lone \"a\rb\"\r\n"
                     "return \"done [llength $lines]\"\r\nerror unreached\r\n");
    ASSERT_EQ(0, korvantest::RunProgram({KORVAN_SCRAMBLE, plain, stored}).status);
    ASSERT_NE(korvantest::ReadFile(plain), korvantest::ReadFile(stored));

    UtilityInterp tcl;
    tcl.Eval("info script outer.tcl");
    EXPECT_EQ("done 1", tcl.Eval("::Korvan::Source {" + stored + "}"));
    EXPECT_EQ(stored, tcl.Eval("set lines"));
    EXPECT_EQ("a\rb", tcl.Eval("set lone"));
    EXPECT_EQ("outer.tcl", tcl.Eval("info script"));
}

TEST(CSUtilityCmds, SourceNamesTheFileAndLineOfAnError)
{
    TempDir dir;
    std::string plain = dir.File("plain.tcl"), stored = dir.File("broken.tcl");
    WriteFile(plain, "set a 1\r\n\r\nno_such_command\r\n");
    ASSERT_EQ(0, korvantest::RunProgram({KORVAN_SCRAMBLE, plain, stored}).status);
    UtilityInterp tcl;
    EXPECT_EQ("ERROR: invalid command name \"no_such_command\"",
              tcl.Eval("::Korvan::Source {" + stored + "}"));
    std::string trace = tcl.Eval("set ::errorInfo");
    EXPECT_NE(std::string::npos, trace.find("\n    (file \"" + stored + "\" line 3)")) << trace;

    EXPECT_EQ("ERROR: Could not stat file '" + dir.File("missing.tcl") +
                  "' for reading. No such file or directory",
              tcl.Eval("::Korvan::Source {" + dir.File("missing.tcl") + "}"));
}

// Source of each hostile input (korvantest::MakeHostileInputs): an error naming the file and
// why, or nothing run for one that reads as empty; a FIFO without a writer does not block.
TEST(CSUtilityCmds, SourceOfAHostileFileFailsWithItsReason)
{
    TempDir dir;
    UtilityInterp tcl;
    // '@' in each message stands for the input's full path and is replaced below.
    const std::pair<const char *, const char *> refusals[] = {
        {"folder.in", "ERROR: Could not open file '@' for reading. Is a directory"},
        {"gone.in", "ERROR: Could not stat file '@' for reading. No such file or directory"},
        {"unreadable.in", "ERROR: Could not open file '@' for reading. Permission denied"},
    };
    for (const korvantest::HostileInput &input : korvantest::MakeHostileInputs(dir)) {
        SCOPED_TRACE(input.kind);
        std::string expected;
        for (const auto &[name, text] : refusals) {
            if (input.name == name)
                expected = text;
        }
        // An input with no listed refusal must read as empty, so Source runs nothing and returns
        // "".
        EXPECT_EQ(input.readsEmpty, expected.empty());
        if (const size_t at = expected.find('@'); at != std::string::npos)
            expected.replace(at, 1, dir.File(input.name));
        EXPECT_EQ(expected, tcl.Eval("::Korvan::Source {" + dir.File(input.name) + "}"));
    }
}

// Pipe returns the read channel first and the write channel second. Closing the writer after
// flushing lets gets return the full line.
TEST(CSUtilityCmds, PipeCarriesTextFromItsSecondChannelToItsFirst)
{
    UtilityInterp tcl;
    EXPECT_EQ("through the pipe", tcl.Eval("lassign [::Korvan::Pipe] in out\n"
                                           "puts $out {through the pipe}; flush $out; close $out\n"
                                           "set text [gets $in]; close $in; set text"));
}

// An unknown key comes back wrapped as ?key?. A # colour is passed through unchanged without
// looking up the window, while a named colour needs Tk and fails here.
TEST(CSUtilityCmds, ConfigValuesAndColours)
{
    UtilityInterp tcl;
    EXPECT_EQ("Korvan EDA", tcl.Eval("::Korvan::GetConfigValue OEMNAME"));
    EXPECT_EQ("?nosuchkey?", tcl.Eval("::Korvan::GetConfigValue nosuchkey"));
    EXPECT_EQ("#ABCdef", tcl.Eval("::Korvan::ConvertToRgb .nowindow #ABCdef"));
    EXPECT_EQ("ERROR: this isn't a Tk application", tcl.Eval("::Korvan::ConvertToRgb . red"));
}

} // namespace
