// The console's line classifier: lines, partial lines, marks and tags.
#include <gtest/gtest.h>

#include "Gui/CSConsoleLineClassifier.h"
#include "GuiTestKit.h"

namespace {

using korvantest::TclInterp;

// Feeds chunks to a classifier and returns the calls of ConsolePrint2 as a Tcl list of
// {text tag shownLength} triples.
std::string Classify(const std::vector<std::string> &chunks)
{
    TclInterp tcl;
    tcl.Eval("namespace eval ::Korvan {}; set calls {}\n"
             "proc ::Korvan::ConsolePrint2 args {lappend ::calls $args; error ignored}");
    CSConsoleLineClassifier classifier;
    for (const std::string &chunk : chunks)
        classifier.Classify(tcl.Get(), chunk.data(), chunk.size());
    return tcl.Eval("set calls");
}

TEST(CSConsoleLineClassifier, EachPrefixGivesItsTag)
{
    struct Case {
        const char *line;
        const char *tag;
    } cases[] = {
        {"Error: x", "TextErrorColor"},
        {"Warning: x", "TextWarningColor"},
        {"Note: x", "TextNoteColor"},
        {"BreakPt: x", "TextBreakPtColor"},
        {"BreakPt x", "TextBreakPtColor"},
        {"Abort: x", "TextFatalColor"},
        {"Internal Error: x", "TextFatalColor"},
        {"Fatal Error: x", "TextFatalColor"},
        {"ASSERT: x", "TextAssertColor"},
        {"REPORT: x", "TextAssertColor"},
        {"    At x", "TextAssertColor"},
        {"==> x", "TextNoteColor"},
        {"\x7f<x", "stdin"},
        {"\x7f:x", "stderr"},
        {"Error:x", ""},
        {"error: x", ""},
        {"   At x", ""},
        {"x", ""},
    };
    static_assert(std::size(cases) > CSConsoleLineClassifier::kPrefixRows);
    for (const Case &c : cases) {
        std::string line = c.line;
        EXPECT_STREQ(c.tag, CSConsoleLineClassifier::TagOfRow(CSConsoleLineClassifier::RowOf(line)))
            << line;
    }
}

TEST(CSConsoleLineClassifier, CallsTheScriptPerLine)
{
    struct Case {
        std::vector<std::string> chunks;
        const char *calls;
    } cases[] = {
        // A partial line is shown at once and replaced when its line completes.
        {{"abc", "def\n"}, "{abc {} 0} {{abcdef\n} {} 3}"},
        {{"ab", "cd", "e\nf"}, "{ab {} 0} {abcd {} 2} {{abcde\n} {} 4} {f {} 0}"},
        {{"Warning: x\r\nNote: y\n"},
         "{{Warning: x\n} TextWarningColor 0} {{Note: y\n} TextNoteColor 0}"},
        // A lone carriage return stays.
        {{"a\rb\n"}, "{{a\rb\n} {} 0}"},
        // Standard-error lines lose their mark; the tag comes from it.
        {{"\x7f:oops\n"}, "{{oops\n} stderr 0}"},
        {{"\x7f", ":Error: e\n"}, "{{Error: e\n} stderr 1}"},
        // Lines marked twice are never shown, nor is a line that is only a mark.
        {{"\x7f\x7fhidden\nshown\n\x7f:\n"}, "{{shown\n} {} 0} {{\n} stderr 0}"},
        {{"\n\n"}, "{{\n} {} 0} {{\n} {} 0}"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.calls, Classify(c.chunks)) << korvantest::ToHex(c.chunks[0]);
}

} // namespace
