// A workspace built by a tclsh script through the stand-in classes, saved, and loaded by a
// fresh process: the file matches its golden copy, every getter answers the same after the
// load, and saving the loaded workspace writes the same bytes again.
#include <gtest/gtest.h>

#include <cstdlib>

#include "GuiTestKit.h"
#include "WsTestKit.h"

namespace {

using korvantest::ReadFile;
using korvantest::TempDir;
using korvantest::WriteFile;

// Loads the package and the stand-in kit, with the dump procedures and the test's directory.
std::string Prologue(const TempDir &dir)
{
    return korvantest::TclshPrologue() + "load $libkorvan Velmar\nsource $standin\nsource {" +
           korvantest::WsFixture("wsdump.tcl") + "}\nset dir {" + dir.Path() + "}\n";
}

// Two libraries with files, per-file overrides, misc and SDF options and a top-level unit.
constexpr char kBuild[] = R"(
set ws [CSWorkSpace::Create]
set a [lindex [$ws InitWithIni design $dir lib_a] 0]
set b [$ws AttachLibrary lib_b lib_b.kvl]
$a SetTopLevel top_a
$a SetOption -maxerrors 25
$a SetMiscOptions {-v {two words}}
set alu [$a AddFile src/alu.vhd]
$alu SetOption -87 1
$alu SetMiscOptions {-quiet}
[$a AddFile "src/my file.vhd"] SetOption -s 0
[$b AddFile {../shared/pkg\\v1.vhd}] SetOption -maxerrors 0
$b SetOption -strict 1
$b SetAutoOrderingOkay 0
$ws SetOption -s 1
$ws SetOption -breakon ERROR
$ws SetOption -stdout "out file.txt"
$ws SetOption -nowarn "CSVHDL0100 CSSIM0002"
$ws SetSdfOption -sdftyp {top.sdf a/b.sdf top.sdf}
$ws SetSdfOption -sdfmax {z.sdf y.sdf}
$ws SetMiscOptions {-gWIDTH=8 {-do "run 10 ns"}}
report "saved [$ws Save]"
report [dumpWorkspace $ws [list $a $b]]
rename $ws {}
report "left [info commands CSWs*\[0-9\]]"
)";

// A fresh workspace loads the file and saves it again.
constexpr char kLoad[] = R"(
cd $dir
set ws [CSWorkSpace::Create]
set libs [$ws Load design.zws]
report [dumpWorkspace $ws $libs]
report "saved [$ws Save]"
rename $ws {}
)";

struct TclshRun {
    int status;
    std::vector<std::string> reports; // lines
    std::string output;
};

TclshRun RunScript(const TempDir &dir, const std::string &name, const std::string &body)
{
    korvantest::TclshScriptRun run = korvantest::RunTclshScript(dir, name, Prologue(dir) + body);
    return {run.status, korvantest::SplitLines(run.reports), run.output};
}

TEST(WorkspaceRoundTrip, ASavedWorkspaceLoadsAndSavesTheSameBytes)
{
    TempDir dir;
    WriteFile(dir.File("korvan.ini"), "[libraries]\nlib_a = lib_a.kvl\n");
    TclshRun built = RunScript(dir, "build", kBuild);
    ASSERT_EQ(0, built.status) << built.output;
    std::string saved = ReadFile(dir.File("design.zws"));

    std::string golden = korvantest::WsFixture("roundtrip.zws");
    if (std::getenv("UPDATE_GOLDEN"))
        WriteFile(golden, saved);
    EXPECT_EQ(ReadFile(golden), saved);

    TclshRun loaded = RunScript(dir, "load", kLoad);
    ASSERT_EQ(0, loaded.status) << loaded.output;
    ASSERT_LE(3u, built.reports.size());
    EXPECT_EQ("saved ", built.reports.front());
    EXPECT_EQ("left ", built.reports.back());
    EXPECT_EQ("saved ", loaded.reports.back());
    std::vector<std::string> builtDump(built.reports.begin() + 1, built.reports.end() - 1);
    std::vector<std::string> loadedDump(loaded.reports.begin(), loaded.reports.end() - 1);
    EXPECT_EQ(builtDump, loadedDump);
    EXPECT_EQ(saved, ReadFile(dir.File("design.zws")));
}

TEST(WorkspaceRoundTrip, TheScriptClassesExistInTheFirstInterpreterOnly)
{
    TempDir dir;
    TclshRun run = RunScript(dir, "classes", R"(
report [CSWorkSpace::Create]
set lib [CSWsLib::Create]
report [list $lib [catch {$lib GetName} message] $message]
interp create later
load {} Korvan later
report [catch {later eval {itcl::class C {proc c {} @CSWorkSpace}}} message]
report $message
rename CSWorkSpace0 {}
rename $lib {}
)");
    ASSERT_EQ(0, run.status) << run.output;
    std::vector<std::string> expected = {"CSWorkSpace0",
                                         "CSWsLib0 1 {CSWsLib0 is bound to no library}", "1",
                                         "no registered C procedure with name \"CSWorkSpace\""};
    EXPECT_EQ(expected, run.reports);
}

} // namespace
