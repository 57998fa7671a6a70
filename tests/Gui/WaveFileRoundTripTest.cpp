// Waveform databases driven by tclsh scripts through the stand-in class CSWvWaveFile: a file
// opened, rows inserted, expanded and set, markers and a view added, saved, and opened by a
// second database that answers every getter the same; and the subcommands' results and
// refusals.
#include <gtest/gtest.h>

#include <cstdlib>

#include "GuiTestKit.h"
#include "TestSupport.h"

namespace {

using korvantest::ReadFile;
using korvantest::TempDir;
using korvantest::WriteFile;

// Fixtures live under KORVAN_FIXTURES/Gui/wave.
std::string Fixture(const char *name)
{
    return std::string(KORVAN_FIXTURES) + "/Gui/wave/" + name;
}

// Loads the package and the stand-in kit; writes the fixture session with its separators as
// fixture.wave; the dump and restore procedures.
std::string Prologue(const TempDir &dir)
{
    // dump prints every getter in a fixed order, so two databases in the same state give equal
    // text; lreplace with 3 3 and no new elements drops a marker's id. restoreExpansions takes as
    // a row's root the last top-level row at or before it, and expands the row when its object is
    // in that root's expanded list.
    return korvantest::TclshPrologue() + "load $libkorvan Velmar\nsource $standin\nset dir {" +
           dir.Path() + "}\nset fixture {" + Fixture("session.txt") + "}\n" + R"(
writeWaveFixture $fixture $dir/fixture.wave

# Every getter of the database, objects named by their full names.
proc dump {db} {
    set lines {}
    set rows [$db GetNumDisplayWaves]
    lappend lines "rows $rows [$db GetNumDisplayWavesSafe] tops [$db GetTopLevelWaves]"
    for {set i 0} {$i < $rows} {incr i} {
        set object [$db GetWaveObjAt $i]
        set name [expr {$object eq "" ? "-" : [$object GetRelativeName]}]
        lappend lines "row $i $name [$db GetWaveObjFullNameAt $i] {[$db GetWavePropsAt $i]}\
            [$db GetWavePropAt $i height] [$db GetWavePropAt $i radix]"
    }
    foreach top [$db GetTopLevelWaves] {
        set expanded {}
        foreach object [$db GetExpandedWaves $top] {lappend expanded [$object GetFullName]}
        lappend lines "top $top expanded {$expanded} children {[$db GetChildWaveOptions $top]}"
    }
    # A marker's id belongs to the session: the file does not keep it.
    for {set i 0} {$i < [$db GetNumMarkers]} {incr i} {
        lappend lines "marker [lreplace [$db GetMarkerAt $i] 3 3]"
    }
    lappend lines "scale [$db GetScale] origin [$db GetSavedOriginX] [$db GetSavedOriginY]"
    lappend lines "now [$db GetCurrentTime] [$db GetMaxTimeNoDelta] [$db GetMaxScaledTime]"
    lappend lines "values [$db GetWaveValuesAt 7ns] [$db GetWaveValuesAt 42ns]"
    lappend lines "auto [$db GetAutoRadixType] mismatch [$db IsVersionMismatch]"
    return [join $lines \n]
}

# What the wave window does after opening a file: expand the rows its x records name.
proc restoreExpansions {db} {
    for {set i 0} {$i < [$db GetNumDisplayWaves]} {incr i} {
        set object [$db GetWaveObjAt $i]
        if {$object eq ""} continue
        foreach top [$db GetTopLevelWaves] {if {$top <= $i} {set root $top}}
        if {[lsearch -exact [$db GetExpandedWaves $root] $object] >= 0} {$db AddChildrenAt $i}
    }
}
)";
}

// Dumps after building, saves, then reopens both the gzip-compressed save and its zcat text copy;
// each must dump the same; "left" lists CSWv commands ending in a digit, expected to be none since
// each database is renamed away.
constexpr char kBuild[] = R"(
set db [CSWvWaveFile::Create]
report $db
report "open [$db Open $dir/fixture.wave]"
$db InsertDisplayWaveAt 0 0
$db InsertDisplayWaveAt 1 1
$db InsertDisplayWaveAt 2 6
$db InsertDisplayWaveAt 3 9
$db AddChildrenAt 1
$db AddChildrenAt 6
$db SetWavePropAt 1 radix hex
$db SetWavePropAt 3 height 30
$db SetWavePropAt 8 -radix binary
$db SetWavePropAt 9 alias count
$db AddSeparatorAt 9 -alias {-- end --}
$db RemoveChildrenAt 6
$db InsertMarker marker 10ns m1 first
$db InsertMarker view 5ns 20ns zoom
$db SetScale 100ns 50
report [dump $db]
report "saved [$db SaveAs $dir/saved.wave]"
exec zcat $dir/saved.wave > $dir/saved.txt
rename $db {}
foreach file {saved.wave saved.txt} {
    set again [CSWvWaveFile::Create]
    report "open [$again Open $dir/$file]"
    restoreExpansions $again
    report [dump $again]
    rename $again {}
}
report "left [info commands CSWv*\[0-9\]]"
)";

// Every script gets the same prologue, so fixture.wave is rewritten in dir before the body runs.
korvantest::TclshScriptRun RunScript(const TempDir &dir, const std::string &name, const std::string &body)
{
    return korvantest::RunTclshScript(dir, name, Prologue(dir) + body);
}

TEST(WaveFileRoundTrip, ASavedDatabaseOpensToTheSameRowsOptionsMarkersAndTimes)
{
    TempDir dir;
    korvantest::TclshScriptRun run = RunScript(dir, "build", kBuild);
    ASSERT_EQ(0, run.status) << run.output;
    // Each dump follows a successful "open 1" report; the first one is the build's.
    const std::string marker = "open 1\n";
    const size_t first = run.reports.find(marker);
    const size_t saved = run.reports.find("saved 1\n");
    ASSERT_NE(first, std::string::npos) << run.reports;
    ASSERT_NE(saved, std::string::npos) << run.reports << run.output;
    // built spans from after the first "open 1\n" up to "saved 1\n", which is the dump made before
    // saving.
    const std::string built = run.reports.substr(first + marker.size(), saved - first - marker.size());
    std::vector<std::string> reloads;
    // The search starts at the save, so only reopens count; each dump ends at the next "open 1\n"
    // or at "left": "open 1\nB\nopen 1\nC\nleft \n" gives "B\n" and "C\n".
    for (size_t at = run.reports.find(marker, saved); at != std::string::npos;) {
        const size_t next = run.reports.find(marker, at + 1);
        const size_t end = next == std::string::npos ? run.reports.find("left") : next;
        reloads.push_back(run.reports.substr(at + marker.size(), end - at - marker.size()));
        at = next;
    }
    ASSERT_EQ(reloads.size(), 2u) << run.reports;
    EXPECT_EQ(built, reloads[0]);
    EXPECT_EQ(built, reloads[1]);
    // Checks that the height of 30 set on row 3 is present in the built dump.
    EXPECT_NE(built.find("row 3 (2) /top:w(2) {-height 30 -useshortname 0} 30 Auto"), std::string::npos)
        << built;
    // The view marker appears without its id, as dump drops it.
    EXPECT_NE(built.find("marker view {5 ns} {20 ns} zoom"), std::string::npos) << built;
    // "left " with nothing after it means no database command remains.
    EXPECT_EQ(run.reports.substr(run.reports.find("left")), "left \n") << run.output;
    EXPECT_EQ(run.output, "");

    const std::string golden = Fixture("saved.golden");
    const std::string text = ReadFile(dir.File("saved.txt"));
    // With UPDATE_GOLDEN set, the golden is rewritten from this run before the comparison, so the
    // comparison then passes.
    if (std::getenv("UPDATE_GOLDEN"))
        WriteFile(golden, text);
    EXPECT_EQ(ReadFile(golden), text);
}

TEST(WaveFileRoundTrip, SubcommandResultsAndRefusals)
{
    TempDir dir;
    // Each case: a script and its result as "code result".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"$db SetScale 50fs 5", "0 0.1"},
        {"$db GetScale", "0 0.1"},
        {"$db CoordToTime 25", "0 250fs"},
        {"$db TimeToCoord 1ps", "0 100.0"},
        {"$db RoundTime 1499fs 1000fs", "0 1 ps"},
        {"$db RoundTime 1499fs 0", "0 "},
        {"$db GetTimeDiff 2ns 5ns", "0 3ns"},
        {"$db GetNextTransition 0 7ns 1", "0 10 ns"},
        {"$db GetNextTransition 0 7ns -1", "0 5 ns"},
        {"$db GetNextTransition 0 30ns 1", "0 42 ns"},
        {"$db GetNextTransition 0 7ns 0", "0 "},
        {"$db GetNextTransition 1 7ns 1", "0 25 ns"},
        {"$db GetNextTransition 1 0ns -1", "0 0 ps"},
        {"$db GetWaveObjAt 2", "1 invalid index"},
        {"$db GetWaveObjAt x", "1 expected integer but got \"x\""},
        {"$db InsertDisplayWaveAt 0 99", "1 invalid index"},
        {"[$db GetWaveObjAt 0] GetChildAt 0", "1 invalid index"},
        {"$db GetWaveObjAt", "1 wrong # args: should be \"$db GetWaveObjAt indx\""},
        {"$db GetScale 1", "1 wrong # args: should be \"$db GetScale\""},
        {"$db", "1 wrong # args: should be \"$db option ?arg ...?\""},
        {"$db SearchValue 0 0ns 0 -1 -forwards -case -exact 1 0",
         "1 wrong # args: should be \"$db SearchValue indx time delta lastix|-1 -forwards|-backwards "
         "-case|-nocase -exact|-regexp|-transition|-posedge|-negedge  n\""},
        {"$db SearchValue 0 0ns 0 -1 -forwards -case -exact 2 0 '1'", "0 3 {15 ns} 0 '1'"},
        {"$db InsertMarker marker 10ns m1 first", "0 0"},
        {"$db InsertMarker marker 10ns m1 again", "0 0"},
        {"$db InsertMarker view 2ns 4ns zoom", "0 0"},
        {"$db SetMarkerTimeForId nope 5ns", "0 0"},
        {"$db SetMarkerTimeForId m1 10ns", "0 0"},
        {"$db SetMarkerTimeForId m1 1ns", "0 1"},
        {"$db GetMarkerAt 0", "0 marker {1 ns} {1 ns} m1 first"},
        {"$db GetMarkerAt 2", "1 invalid index"},
        {"$db DeleteMarkerById m1; $db GetNumMarkers", "0 1"},
        {"$db SetAutoRadixType hexadecimal; $db GetAutoRadixType", "0 Hex"},
        {"$db GetWaveValuesAt 6ns", "0 '1' c"},
        {"$db AddSeparatorAt 9 -alias gap; $db GetWavePropsAt 2", "0 -alias gap -useshortname 0"},
        {"$db MoveRoots {2 1 x 7} 0; list [$db GetWaveObjFullNameAt 0] [$db GetWaveObjFullNameAt 2]",
         "0 {} /top:clk"},
        {"$db DefaultHeightChanged 18 25; $db GetWavePropAt 0 height", "0 25"},
        {"$db GetDisplayWaveHandle 0", "0 H-"},
        {"$db GetPtr", "0 ptr"},
        {"$db Open $dir/none.wave", "0 0"},
    };
    // All cases run in order on this one database, with rows 0 and 9 inserted, so state carries
    // over: SetScale makes GetScale give 0.1, and after two m1 inserts and a move to 1 ns,
    // deleting m1 leaves 1 marker, the view.
    std::string script = "set db [CSWvWaveFile::Create]\n$db Open $dir/fixture.wave\n"
                         "$db InsertDisplayWaveAt 0 0\n$db InsertDisplayWaveAt 1 9\n";
    // Each case runs under catch; handle results become H-, integers above 100000 become ptr, and
    // the database's generated name becomes the literal $db, so the expected text does not depend
    // on the run.
    for (const auto &c : cases)
        script += "set code [catch {" + c.first +
                  "} result]\nif {[string match H-* $result]} {set result H-}\n"
                  "if {[string is wide -strict $result] && $result > 100000} {set result ptr}\n"
                  "report \"$code [string map [list $db {$db}] $result]\"\n";
    korvantest::TclshScriptRun run = RunScript(dir, "cases", script);
    ASSERT_EQ(0, run.status) << run.output;
    const std::vector<std::string> lines = korvantest::SplitLines(run.reports);
    // One report per case, so a case that stopped the script shows up as a short count.
    ASSERT_EQ(lines.size(), cases.size()) << run.reports << run.output;
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(lines[i], cases[i].second) << cases[i].first;
}

} // namespace
