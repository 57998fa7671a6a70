// The Spawn command in tclsh: exit codes and exit scripts, output in the transcript, its word
// checks and launch failures, and a Spawn of one worker thread stopped by another through the
// published spawn id. tclsh runs with a watchdog (RunTclsh), and the scripts wait for threads
// with one of their own.
#include <gtest/gtest.h>

#include "GuiTestKit.h"

namespace {

using korvantest::ReadFile;
using korvantest::SplitLines;
using korvantest::TempDir;
using korvantest::WriteFile;

// Loads the package; `childCount` counts this process's children, zombies included.
const std::string kPrologue =
    korvantest::TclshPrologue() +
    "load $libkorvan Velmar\n"
    "proc childCount {} {\n"
    "    set n 0\n"
    "    foreach stat [glob -nocomplain {/proc/[0-9]*/stat}] {\n"
    "        if {[catch {set f [open $stat]; set s [read $f]; close $f}]} {\n"
    "            continue\n"
    "        }\n"
    "        set fields [string range $s [string last ) $s]+2 end]\n"
    "        if {[lindex $fields 1] == [pid]} {incr n}\n"
    "    }\n"
    "    return $n\n"
    "}\n";

// Writes the prologue and the script to script.tcl and runs tclsh with a 30 second limit,
// KORVANEDA set to the test root and TMP set to dir. It returns the lines written to the reports
// file.
std::vector<std::string> RunScript(const TempDir &dir, const std::string &script)
{
    std::string scriptFile = dir.File("script.tcl"), reports = dir.File("reports");
    WriteFile(scriptFile, kPrologue + script);
    korvantest::ProgramResult result = korvantest::RunTclsh(
        scriptFile, {reports}, {{"KORVANEDA", KORVAN_TEST_ROOT}, {"TMP", dir.Path()}}, 30);
    // A nonzero status means the script failed or was stopped, and its output is printed.
    EXPECT_EQ(0, result.status) << result.output;
    return SplitLines(ReadFile(reports));
}

TEST(SpawnCommand, RunsWaitsReportsAndChecksItsWords)
{
    TempDir dir;
    // The exit script is called with the exit code appended, so ::ec holds it afterwards.
    std::vector<std::string> reports = RunScript(
        dir, "set path [::Korvan::InitTranscriptFile]\n"
             "report [::Korvan::Spawn -exitscript {set ::ec} sh -c {echo out; exit 3}]\n"
             "report $::ec\n"
             "report [::Korvan::Spawn sh -c {exit 0}]|[::Korvan::Spawn]|[::Korvan::Spawn -kill P1]"
             "|[::Korvan::Spawn -kill junk]\n"
             "foreach words {-kill {-kill a b} {-exitscript s} -exitscript -exitscriptX\n"
             "               no-such-program-k41} {\n"
             "    report [list [catch {::Korvan::Spawn {*}$words} message] $message]\n"
             "}\n"
             "report [llength [tsv::array names ::Korvan::Spawn]]\n"
             "report [childCount]\n"
             "set f [open $path]\n"
             "fconfigure $f -translation binary\n"
             "report [string map [list \\n | \\x7f ~] [read $f]]\n"
             "close $f\n");
    // Spawn returns the exit code (3). An unknown program, or -exitscriptX, which is taken as a
    // program, fails with two transcript lines each, each line starting with a byte shown as ~.
    // Afterwards no spawn id stays published and no child remains.
    std::vector<std::string> expected = {
        "3",
        "3",
        "0|||",
        "1 {wrong # args: should be \"::Korvan::Spawn -kill arg\"}",
        "1 {wrong # args: should be \"::Korvan::Spawn -kill arg\"}",
        "1 {wrong # args: should be \"::Korvan::Spawn -exitscript script cmd [args]\"}",
        "1 {wrong # args: should be \"::Korvan::Spawn -exitscript script cmd [args]\"}",
        "1 {Unable to run command: -exitscriptX}",
        "1 {Unable to run command: no-such-program-k41}",
        "0",
        "0",
        "out|~:Error: lorrin: Could not run: -exitscriptX|~:Error: Unable to run command: "
        "-exitscriptX|~:Error: lorrin: Could not run: no-such-program-k41|~:Error: Unable to run "
        "command: no-such-program-k41|",
    };
    EXPECT_EQ(expected, reports);
}

TEST(SpawnCommand, AnotherWorkerStopsASpawnThroughItsPublishedId)
{
    TempDir dir;
    // The killer polls up to 1000 times, 10 ms apart, until the waiter's spawn id is published,
    // then kills that id and returns it.
    std::vector<std::string> reports = RunScript(
        dir, "set waiter [thread::create]\n"
             "set killer [thread::create]\n"
             "thread::send $waiter {load {} Korvan}\n"
             "thread::send $killer {load {} Korvan}\n"
             "set start [clock milliseconds]\n"
             "thread::send -async $waiter {\n"
             "    list [::Korvan::Spawn -exitscript {set ::ec} sleep 30] $::ec\n"
             "} ::spawned\n"
             "thread::send -async $killer [list apply {{waiter} {\n"
             "    for {set i 0} {$i < 1000 && ![tsv::exists ::Korvan::Spawn $waiter]} {incr i} {\n"
             "        after 10\n"
             "    }\n"
             "    set id [tsv::get ::Korvan::Spawn $waiter]\n"
             "    ::Korvan::Spawn -kill $id\n"
             "    return $id\n"
             "}} $waiter] ::killed\n"
             "after 20000 {set ::spawned timeout}\n"
             "vwait ::spawned\n"
             "if {![info exists ::killed]} {vwait ::killed}\n"
             "report $::spawned\n"
             "report [regexp {^P[0-9]+$} $::killed]\n"
             "report [expr {[clock milliseconds] - $start < 5000}]\n"
             "report [tsv::exists ::Korvan::Spawn $waiter]\n"
             "report [childCount]\n"
             "thread::release $waiter\n"
             "thread::release $killer\n");
    // The waiter's Spawn and its exit script both see 1. The id matches P<n>, the whole took under
    // 5 s against a 30 s sleep, the id is withdrawn and no child remains.
    std::vector<std::string> expected = {"1 1", "1", "1", "0", "0"};
    EXPECT_EQ(expected, reports);
}

} // namespace
