// pelorin under a private X server: its command line, its environment, and an error line of
// the stand-in console in the error colour on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "GuiTestKit.h"

namespace {

using korvantest::BackgroundProgram;
using korvantest::Environment;
using korvantest::ReadFile;
using korvantest::SplitLines;
using korvantest::TempDir;
using korvantest::VirtualDisplay;
using korvantest::WriteFile;

// A wish script that waits for pelorin's interpreter (its Tk name is that of its script),
// asks it through Tk's send, and prints one answer a line.
constexpr char kDriver[] = R"(wm withdraw .
for {set i 0} {$i < 300 && "main.tcl" ni [winfo interps]} {incr i} {after 50}
proc ask {script} {puts [send main.tcl $script]}
ask ::Korvan::GetOriginalArgs
ask {list [info exists env(TCL_LIBRARY)] $tcl_rcFileName}
ask {::Korvan::ConvertToRgb . red}
ask {.transcript.text tag cget TextErrorColor -foreground}
ask {puts "Error: shown in the error colour"; ::Korvan::ReadTranscriptFile; update; list}
ask {set w .transcript.text; set at [$w search -exact "Error: shown" 1.0]
     list {*}[$w bbox $at] [winfo rootx $w] [winfo rooty $w]}
ask {set w .transcript.text; list {*}[$w bbox 1.0] [winfo rootx $w] [winfo rooty $w]}
exit
)";

constexpr char kQuit[] = R"(wm withdraw .
catch {send main.tcl exit}
exit
)";

// Runs a wish script on the display; its standard output.
std::string RunWish(const TempDir &dir, const std::string &display, const std::string &script)
{
    WriteFile(dir.File("driver.tcl"), script);
    korvantest::ProgramResult result = korvantest::RunProgram(
        {KORVAN_WISH, dir.File("driver.tcl")},
        [&] {
            korvantest::ApplyEnvironment({{"DISPLAY", display}});
        },
        60);
    EXPECT_EQ(0, result.status) << result.output;
    return result.output;
}

bool TakeScreenshot(const std::string &display, const std::string &file)
{
    std::string command = std::string(KORVAN_XWD) + " -root -silent -display " + display + " | " +
                          KORVAN_CONVERT + " xwd:- png:" + file;
    return korvantest::RunProgram({"/bin/sh", "-c", command}).status == 0;
}

// Whether the screenshot has a pixel of the colour (#rrggbb) in the character box that
// "x y width height rootx rooty" describes.
bool ColourInBox(const std::string &screenshot, const std::string &box, std::string colour)
{
    std::istringstream in(box);
    int x, y, width, height, rootX, rootY;
    in >> x >> y >> width >> height >> rootX >> rootY;
    std::string crop = std::to_string(width) + "x" + std::to_string(height) + "+" +
                       std::to_string(rootX + x) + "+" + std::to_string(rootY + y);
    korvantest::ProgramResult pixels =
        korvantest::RunProgram({KORVAN_CONVERT, screenshot, "-crop", crop, "txt:-"});
    std::transform(colour.begin(), colour.end(), colour.begin(), ::toupper);
    return pixels.status == 0 && pixels.output.find(colour) != std::string::npos;
}

TEST(Pelorin, RunsTheStandInWithItsWordsAndShowsErrorsInTheErrorColour)
{
    VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty());
    TempDir dir;
    Environment environment = {{"DISPLAY", display.Name()},
                               {"TCL_LIBRARY", "bogus"},
                               {"TMP", dir.Path()},
                               {"KORVANEDA", ""},
                               {"LSAN_OPTIONS", "suppressions=" KORVAN_LSAN_SUPPRESSIONS}};
    BackgroundProgram pelorin({KORVAN_PELORIN, "a", "b c"}, environment, dir.File("output"));

    std::vector<std::string> lines = SplitLines(RunWish(dir, display.Name(), kDriver));
    ASSERT_EQ(7u, lines.size()) << ReadFile(dir.File("output"));
    EXPECT_EQ(std::string(KORVAN_PELORIN) + " a {b c}", lines[0]);
    EXPECT_EQ("0 {}", lines[1]); // TCL_LIBRARY did not reach Tcl; no start-up file
    EXPECT_EQ("#ff0000", lines[2]);
    const std::string &errorColour = lines[3];
    std::string screenshot = dir.File("screen.png");
    ASSERT_TRUE(TakeScreenshot(display.Name(), screenshot));
    EXPECT_TRUE(ColourInBox(screenshot, lines[5], errorColour)) << lines[5];
    EXPECT_FALSE(ColourInBox(screenshot, lines[6], errorColour)) << lines[6];

    // The stand-in's transcript is deleted when pelorin ends.
    ASSERT_TRUE(std::filesystem::exists(dir.File("pelorin-0000.log")));
    RunWish(dir, display.Name(), kQuit);
    EXPECT_EQ(0, pelorin.Wait(30)) << ReadFile(dir.File("output"));
    EXPECT_FALSE(std::filesystem::exists(dir.File("pelorin-0000.log")));
}

TEST(Pelorin, EndsWithTksMessageWithoutADisplay)
{
    TempDir dir;
    korvantest::ProgramResult result = korvantest::RunProgram({KORVAN_PELORIN}, [&] {
        korvantest::ApplyEnvironment({{"DISPLAY", ""}, {"TMP", dir.Path()}});
    });
    EXPECT_EQ(1, result.status);
    EXPECT_NE(std::string::npos, result.output.find("no display name")) << result.output;
}

} // namespace
