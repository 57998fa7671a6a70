// The package loaded into tclsh as a designer's script would load it: the console calls of
// the stand-in scripts, worker threads, two IDEs at once, and a host without a root.
// In sanitizer builds tclsh gets the sanitizer's run-time library preloaded (RunTclsh), as a
// sanitized libkorvan.so cannot be loaded otherwise.
#include <gtest/gtest.h>

#include <filesystem>

#include "GuiTestKit.h"

namespace {

using korvantest::Environment;
using korvantest::ReadFile;
using korvantest::RunTclsh;
using korvantest::SplitLines;
using korvantest::TempDir;
using korvantest::WriteFile;

// Loads the package and the stand-in kit, and records every ConsolePrint2 call in ::calls
// before passing it on to the stand-in.
const std::string kLoadAndRecord = korvantest::TclshPrologue() +
                                   "load $libkorvan Velmar\n"
                                   "source $standin\n"
                                   "rename ::Korvan::ConsolePrint2 ::Korvan::StandInPrint2\n"
                                   "proc ::Korvan::ConsolePrint2 args {\n"
                                   "    lappend ::calls $args\n"
                                   "    ::Korvan::StandInPrint2 {*}$args\n"
                                   "}\n"
                                   "set calls {}\n";

// Like TclshScriptRun, but with the reports already split into lines.
struct TclshRun {
    int status;
    std::vector<std::string> reports;
    std::string output;
};

// environment is taken by value, so the emplace calls do not touch the caller's map; because
// emplace keeps existing keys, a TMP the caller passes wins over dir.Path().
TclshRun RunLoaded(const TempDir &dir, const std::string &script, Environment environment = {})
{
    std::string scriptFile = dir.File("script.tcl"), reports = dir.File("reports");
    // kLoadAndRecord comes first so the recording ConsolePrint2 wrapper is in place before the
    // test's own lines print anything.
    WriteFile(scriptFile, kLoadAndRecord + script);
    environment.emplace("KORVANEDA", KORVAN_TEST_ROOT);
    environment.emplace("TMP", dir.Path());
    korvantest::ProgramResult result = RunTclsh(scriptFile, {reports}, environment);
    return {result.status, SplitLines(ReadFile(reports)), result.output};
}

// Each ConsolePrint2 call is recorded as its argument list, with newlines mapped to "|" so the
// whole record fits on one report line.
TEST(TclshLoad, PutsReachesTheStandInConsoleTagged)
{
    TempDir dir;
    TclshRun run = RunLoaded(dir, "::Korvan::InitTranscriptFile\n"
                                  "puts \"Warning: x\"\n"
                                  "puts stderr oops\n"
                                  "::Korvan::ReadTranscriptFile\n"
                                  "report [string map [list \\n |] $calls]\n"
                                  "report [list [catch {load {} Korvan} message] $message]\n"
                                  "report [::Korvan::GetPlatform]\n");
    ASSERT_EQ(0, run.status) << run.output;
    // A "Warning:" line gets TextWarningColor and a stderr line gets the tag stderr; loading a
    // second time is refused while the first load keeps working.
    std::vector<std::string> expected = {"{{Warning: x|} TextWarningColor 0} {{oops|} stderr 0}",
                                         "1 {already installed: Korvan}", "Linux"};
    EXPECT_EQ(expected, run.reports);
}

// The Thread package's thread::send waits for the worker's result by default, so the reports come
// in script order.
TEST(TclshLoad, AWorkerThreadSharesTheConsoleAndTheWaveHeight)
{
    TempDir dir;
    TclshRun run =
        RunLoaded(dir, "::Korvan::InitTranscriptFile\n"
                       "set worker [thread::create]\n"
                       "thread::send $worker {load {} Korvan}\n"
                       "report [thread::send $worker {llength [info commands ::Korvan::*]}]\n"
                       "report [thread::send $worker {set ::tcl_rcFileName}]\n"
                       "report [thread::send $worker {list [::Korvan::GetVhdlTag {'event x}] "
                       "[::Korvan::IsVhdlKeyword entity]}]\n"
                       "report [::Korvan::GetVhdlTag {Signal x}]\n"
                       "set ::Korvan::WaveDefaultHeight 24\n"
                       "report [thread::send $worker {set ::Korvan::WaveDefaultHeight}]\n"
                       "thread::send $worker {set ::Korvan::WaveDefaultHeight 40}\n"
                       "report $::Korvan::WaveDefaultHeight\n"
                       "thread::send $worker {puts {Note: from the worker}}\n"
                       "::Korvan::ReadTranscriptFile\n"
                       "report [string map [list \\n |] $calls]\n"
                       "thread::release $worker\n");
    ASSERT_EQ(0, run.status) << run.output;
    // 24 set by the main thread is read in the worker and 40 set in the worker is read in the main
    // thread; the worker's puts is delivered by the main thread's ReadTranscriptFile, tagged
    // TextNoteColor.
    std::vector<std::string> expected = {"31",
                                         "~/korvanrc.tcl",
                                         "{6 TextKeywordColor} 1",
                                         "6 TextKeywordColor",
                                         "24",
                                         "40",
                                         "{{Note: from the worker|} TextNoteColor 0}"};
    EXPECT_EQ(expected, run.reports);
}

TEST(TclshLoad, TwoIdesAtOnceKeepTheirOwnTranscripts)
{
    TempDir dir, first, second;
    // Both IDEs put transcripts in dir; ready is written as ready.tmp and then renamed within the
    // same directory, so the test never reads a half-written path.
    std::string ready = dir.File("ready"), done = dir.File("done");
    // The first IDE holds its transcript until the second one has read its own.
    std::string firstScript = first.File("script.tcl"), firstReports = first.File("reports");
    // The first script publishes its transcript path, then waits up to 400 × 50 ms = 20 s for done
    // before reading its transcript.
    WriteFile(firstScript, kLoadAndRecord +
                               "set path [::Korvan::InitTranscriptFile]\n"
                               "puts {from the first}\n"
                               "set f [open " +
                               ready +
                               ".tmp w]; puts $f $path; close $f\n"
                               "file rename " +
                               ready + ".tmp " + ready +
                               "\n"
                               "for {set i 0} {$i < 400 && ![file exists " +
                               done +
                               "]} {incr i} {after 50}\n"
                               "::Korvan::ReadTranscriptFile\n"
                               "report [string map [list \\n |] $calls]\n");
    // BackgroundProgram does not go through RunTclsh, so the preload is set here by hand.
    Environment environment = {{"KORVANEDA", KORVAN_TEST_ROOT},
                               {"TMP", dir.Path()},
                               {"LD_PRELOAD", KORVAN_SANITIZER_PRELOAD}};
    korvantest::BackgroundProgram firstIde({KORVAN_TCLSH, firstScript, firstReports}, environment,
                                           first.File("output"));
    // Returns once the renamed file exists, so its whole content is already there.
    ASSERT_TRUE(korvantest::WaitForFile(ready, 30)) << ReadFile(first.File("output"));
    std::string firstPath = SplitLines(ReadFile(ready)).at(0);

    // The explicit TMP overrides RunLoaded's default of second's own directory, so both IDEs share
    // dir.
    TclshRun secondIde = RunLoaded(second,
                                   "report [::Korvan::InitTranscriptFile]\n"
                                   "puts {from the second}\n"
                                   "::Korvan::ReadTranscriptFile\n"
                                   "report [string map [list \\n |] $calls]\n",
                                   {{"TMP", dir.Path()}});
    // This is checked before done is written, while the first IDE is still waiting, so it shows
    // the first transcript survived the second IDE's whole run.
    bool firstKept = std::filesystem::exists(firstPath);
    // Writing done ends the first script's wait loop.
    WriteFile(done, "");
    ASSERT_EQ(0, firstIde.Wait(30)) << ReadFile(first.File("output"));

    EXPECT_EQ(dir.File("pelorin-0000.log"), firstPath);
    EXPECT_TRUE(firstKept);
    // The second IDE gets 0001 because 0000 is taken; plain text gets an empty tag, unlike the
    // "Warning:" and "Note:" lines above.
    std::vector<std::string> expectedSecond = {dir.File("pelorin-0001.log"),
                                               "{{from the second|} {} 0}"};
    EXPECT_EQ(expectedSecond, secondIde.reports);
    EXPECT_EQ(std::vector<std::string>{"{{from the first|} {} 0}"},
              SplitLines(ReadFile(firstReports)));
    // Each IDE deletes its own transcript when it ends.
    EXPECT_FALSE(std::filesystem::exists(firstPath));
    // Checked after both processes have ended.
    EXPECT_FALSE(std::filesystem::exists(dir.File("pelorin-0001.log")));
}

TEST(TclshLoad, AHostWithoutAnInstallationRootStillLoadsThePackage)
{
    // tclsh copied to /tmp/<dir>/tclsh has no directory three levels above it.
    TempDir dir;
    // The copy sits in a fresh temporary directory, not in the build's tree.
    std::string tclsh = dir.File("tclsh");
    std::filesystem::copy_file(KORVAN_TCLSH, tclsh);
    std::filesystem::permissions(tclsh, std::filesystem::perms::owner_all);
    std::string scriptFile = dir.File("script.tcl"), reports = dir.File("reports");
    WriteFile(scriptFile, kLoadAndRecord + "report [info exists env(KORVANEDA)]\n"
                                           "report [::Korvan::GetPlatform]\n");
    korvantest::ProgramResult result = korvantest::RunProgram({tclsh, scriptFile, reports}, [] {
        // KORVANEDA is removed so the package has no root to find.
        korvantest::ApplyEnvironment({{"KORVANEDA", ""}, {"LD_PRELOAD", KORVAN_SANITIZER_PRELOAD}});
    });
    ASSERT_EQ(0, result.status) << result.output;
    // The package still loads and answers GetPlatform, and KORVANEDA stays unset.
    EXPECT_EQ((std::vector<std::string>{"0", "Linux"}), SplitLines(ReadFile(reports)));
    // The missing root is reported on the output with an "Internal Error: " line rather than
    // ending the script.
    EXPECT_NE(std::string::npos, result.output.find("Internal Error: ")) << result.output;
}

} // namespace
