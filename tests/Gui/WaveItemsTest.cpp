// The wave window's canvas items ("waveform", "wavescale", "wvtreeitem", "wvtreevalue") in a
// tclsh with Tk on the tests' own X server: the stand-in wave window built for a fixture
// database, the tree's object command, the items' creation, coords and errors, the
// database's SetCanvas and FindClosestTime, and what the items draw, read back from
// screenshots at points computed from the rows' positions and the time scale.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <tk.h>
#include <unistd.h>

#include "GuiTestKit.h"
#include "Gui/CSWvWaveFile.h"
#include "Gui/KorvanDll.h"
#include "TestSupport.h"
#include "WaveTestKit.h"

namespace {

using korvantest::TempDir;

// Loads Tk, the package and the stand-in kit; writes the items fixture as items.wave; `t
// label script` reports "label: result" or "label: ERROR message".
std::string Prologue(const TempDir &dir)
{
    return korvantest::TclshPrologue() + "package require Tk\nload $libkorvan Velmar\nsource $standin\n" +
           "set dir {" + dir.Path() + "}\nset fixture {" + KORVAN_FIXTURES + "/Gui/wave/items.txt}\n" + R"(
wm withdraw .
writeWaveFixture $fixture $dir/items.wave
proc t {label script} {
    if {[catch {uplevel #0 $script} result]} {
        report "$label: ERROR $result"
    } else {
        report "$label: $result"
    }
}
# Rows: clk, d, late, count, b3 (expanded: its three elements), a separator.
set db [CSWvWaveFile::Create]
$db Open $dir/items.wave
for {set i 0} {$i < 5} {incr i} {$db InsertDisplayWaveAt $i $i}
$db AddSeparatorAt 5 -alias sep
$db SetScaleAbsolute 1.0
set tree [::Korvan::WaveWindow::Build .w $db 400 100]
set file [$db GetPtr]
update
)";
}

korvantest::TclshScriptRun RunWithDisplay(const TempDir &dir, const std::string &name, const std::string &body)
{
    korvantest::VirtualDisplay display;
    EXPECT_FALSE(display.Name().empty()) << "Xvfb did not start";
    return korvantest::RunTclshScript(dir, name, Prologue(dir) + body + "\nexit\n",
                                      {{"DISPLAY", display.Name()}}, 60);
}

// Every row 18 pixels high from y 1: rows 0..8 at 1, 19, 37, 55, 73, 91, 109, 127, 145 (the
// last ends at 162); the name column shows y 0..99, then (scrolled to the end) 62..161.
constexpr char kCommandTables[] = R"(
t positions {list [$tree GetItemYCoords 0] [$tree GetItemYCoords 4] [.w.waves coords [lindex [.w.waves find withtag wave] 4]]}
t expand {$tree ToggleExpand 4; list [$tree IsItemExpanded 4] [$tree GetNumDisplayWaves]}
t span {list [$tree GetItemChildrenSpan 4] [$tree GetItemChildrenSpan 3]}
t last {$tree GetItemYCoords 8}
t roots0 {$tree GetSelectedRoots}
t anchor0 {$tree GetAnchor}
t anchor {$tree SetAnchor 7; $tree SelectItem 0; $tree SelectItem 6; $tree GetAnchor}
t roots {$tree GetSelectedRoots}
t range {$tree SelectRange 5 2; list [$tree GetSelection] [$tree GetAnchor] [$tree IsItemSelected 6]}
t clamped {$tree SelectRange 20 -3; $tree GetSelection}
t none {$tree DeselectAll; $tree GetSelection}
t atY {list [$tree GetItemAtCoord 0] [$tree GetItemAtCoord 18] [$tree GetItemAtCoord 19] [$tree GetItemAtCoord 500]}
t root {list [$tree GetRoot 6] [$tree GetRoot 2]}
t names {list [$tree GetWaveDisplayNameAt 5] [$tree GetRealWaveDisplayNameAt 5] [$tree GetWaveDisplayFullNameAt 5] [$tree GetWaveDisplayNameAt 8] [$tree GetRealWaveDisplayNameAt 8]}
t value {$tree GetWaveDisplayValueAt 3}
t values {.w.values itemconfigure value -settime 200fs; list [$tree GetWaveDisplayValueAt 3] [$tree GetWaveDisplayValueAt 2] [$tree GetWaveDisplayValueAt 4]}
t emptied {.w.values itemconfigure value -settime {}; $tree GetWaveDisplayValueAt 3}
t frac {list [$tree GetYViewFromFrac 0.5] [$tree GetYViewFromFrac 0] [$tree GetYViewFromFrac 7]}
t down {list [$tree GetYViewFromScroll 1 units] [$tree GetYViewFromScroll 1 pages] [$tree GetYViewFromScroll 0 pages]}
t up {list [$tree GetYViewFromScroll -1 units] [$tree GetYViewFromScroll -1 pages]}
t see {list [$tree ScrollToSee 6] [$tree ScrollToSee 2] [$tree ScrollToSee 0]}
.w.names configure -scrollregion {0 0 200 162}
.w.names yview moveto 1
update
t bottomDown {list [$tree GetYViewFromScroll 1 units] [$tree GetYViewFromScroll 3 pages]}
t bottomUp {list [$tree GetYViewFromScroll -1 units] [$tree GetYViewFromScroll -1 pages]}
t bottomSee {list [$tree ScrollToSee 0] [$tree ScrollToSee 8]}
t cross {list [$tree IsCoordInCross 4 2] [$tree IsCoordInCross 4 19] [$tree IsCoordInCross 4 20] [$tree IsCoordInCross 4 1]}
t maxchars {set m {}; foreach n {5 20 0 -2} {.w.names itemconfigure tree -maxchars $n; lappend m [.w.names itemcget tree -maxchars]}; set m}
t itemcommand {.w.names itemcget tree -itemcommand}
t readonly {.w.names itemconfigure tree -itemcommand x}
t charwidth {.w.names itemconfigure tree -charwidth 99; expr {[.w.names itemcget tree -charwidth] == [font measure TkDefaultFont 0]}}
t badIndex {$tree SelectItem 9}
t badWords {$tree SelectItem}
t badOption {$tree Frobnicate}
t treeCoords {list [.w.names coords tree] [.w.names coords tree 12] [.w.names coords tree] [.w.values coords value]}
t treeCoordsCount {.w.names coords tree 1 2}
t closest {list [$db FindClosestTime 103 60] [$db FindClosestTime 105 60] [$db FindClosestTime 97 60] [$db FindClosestTime 5000 60] [$db FindClosestTime -20 60] [$db FindClosestTime 52 10]}
t closestWords {$db FindClosestTime 1}
t canvas {list [$db SetCanvas {  .w.waves  }] [$db SetCanvas {}]}
t notCanvas {$db SetCanvas .w}
t notCommand {$db SetCanvas .nothing}
t scale {.w.waves scale wave 0 0 2 1; .w.ruler scale ruler 0 0 2 1; $db GetScale}
t scaleAgain {.w.waves scale wave 0 0 0.5 1; $db GetScale}
t waveTooFew {.w.waves create waveform $file}
t waveHandle {.w.waves create waveform 12345 0}
t waveIndex {.w.waves create waveform $file 9}
t waveNumber {.w.waves create waveform $file x}
t treeTooFew {.w.names create wvtreeitem $file}
t treeHandle {.w.names create wvtreeitem 12345 0}
t valueTooFew {.w.values create wvtreevalue 1}
t valueHandle {.w.values create wvtreevalue $file 0}
t scaleTooFew {.w.ruler create wavescale $file}
t scaleHandle {.w.ruler create wavescale 1 0}
t scaleCoords {.w.ruler coords ruler 30; lrange [.w.ruler bbox ruler] 1 1}
t scaleCoordsCount {.w.ruler coords ruler}
set first [lindex [.w.waves find withtag wave] 0]
t waveCoords {.w.waves coords $first 1 2 3}
t height5 {.w.waves coords $first 100 105; list [.w.waves coords $first] [$tree GetItemYCoords 1]}
t height20 {.w.waves coords $first 100 119; .w.waves coords $first}
t itemsLeft {llength [.w.waves find all]}
t canvasGone {canvas .w.extra; $db SetCanvas .w.extra; destroy .w.extra; $db SetWavePropAt 0 height 18; $db AddSeparatorAt 20 -alias end; $db GetNumDisplayWaves}
t deleteTree {.w.names delete tree; list [info commands $tree] [$db FindClosestTime 201 60]}
t newTreeName {.w.names itemcget [.w.names create wvtreeitem $file 10] -itemcommand}
t dbGone {rename $db {}; .w.waves coords $first}
)";

TEST(WaveItems, CommandTablesCreationErrorsAndTheDatabaseSubcommands)
{
    TempDir dir;
    korvantest::TclshScriptRun run = RunWithDisplay(dir, "tables", kCommandTables);
    ASSERT_EQ(0, run.status) << run.output << run.reports;
    const std::vector<std::string> expected = {
        "positions: {1 18} {73 90} {73 90}",
        "expand: 1 9",
        "span: {5 7} {}",
        "last: 145 162",
        "roots0: ",
        "anchor0: 0",
        "anchor: 7",
        "roots: 0 4",
        "range: {2 3 4 5} 0 0",
        "clamped: 0 1 2 3 4 5 6 7 8",
        "none: ",
        "atY: 0 0 1 -1",
        "root: 4 2",
        "names: (2) /top:b3(2) /top:b3(2) sep sep",
        "value: 0",
        "values: 1000000 5 7",
        "emptied: ",
        "frac: 81 1 162",
        "down: 1 62 0",
        "up: 0 0",
        "see: 27 0 0",
        "bottomDown: 0 0",
        "bottomUp: -25 -61",
        "bottomSee: -61 1",
        "cross: 1 1 0 0",
        "maxchars: 10 20 0 0",
        "itemcommand: ::Korvan::WaveTree0",
        "readonly: ERROR -itemcommand is a readonly option",
        "charwidth: 1",
        "badIndex: ERROR invalid index",
        "badWords: ERROR wrong # args: should be \"::Korvan::WaveTree0 SelectItem indx\"",
        "badOption: ERROR bad option \"Frobnicate\": must be SelectItem, DeselectItem, SelectAll, "
        "DeselectAll, GetSelection, GetItemAtCoord, IsCoordInCross, ToggleExpand, IsItemExpanded, "
        "GetItemChildrenSpan, GetHandle, GetYViewFromFrac, GetYViewFromScroll, GetSelectedRoots, "
        "GetWaveDisplayNameAt, SetAnchor, GetAnchor, SelectRange, GetItemYCoords, IsItemSelected, "
        "ScrollToSee, GetRoot, GetRealWaveDisplayNameAt, GetWaveDisplayValueAt, "
        "GetWaveDisplayFullNameAt, or GetNumDisplayWaves",
        "treeCoords: 10 {} 12 2",
        "treeCoordsCount: ERROR {Expecting exactly one argument}",
        "closest: 100fs 105fs 100fs 1ps 0ps 52fs",
        "closestWords: ERROR wrong # args: should be \"" + std::string("CSWvWaveFile0") +
            " FindClosestTime xcoord ycoord\"",
        "canvas: {} {}",
        "notCanvas: ERROR .w is not a canvas widget",
        "notCommand: ERROR .nothing is not a valid command name",
        "scale: 4.0",
        "scaleAgain: 2.0",
        "waveTooFew: ERROR {Too few arguments to wave, require wvFileHandle id y-coordtop y-coordbot}",
        "waveHandle: ERROR {Invalid wave file handle}",
        "waveIndex: ERROR {Invalid wave index (out of range)}",
        "waveNumber: ERROR expected integer but got \"x\"",
        "treeTooFew: ERROR {Too few arguments to wave, require wvFileHandle id x-coord}",
        "treeHandle: ERROR {Invalid wave file handle}",
        "valueTooFew: ERROR {Too few arguments to wave, require wvTreeHandle x-coord}",
        "valueHandle: ERROR {Invalid wave tree handle}",
        "scaleTooFew: ERROR {Too few arguments to Scale, require wvFileHandle y-coordtop}",
        "scaleHandle: ERROR {Invalid Scale file handle}",
        "scaleCoords: 30",
        "scaleCoordsCount: ERROR {Expecting exactly one argument}",
        "waveCoords: ERROR {Expecting exactly two arguments}",
        "height5: {100 104} {19 36}",
        "height20: 100 119",
        "itemsLeft: 6",
        "canvasGone: 10",
        "deleteTree: {} 100fs",
        "newTreeName: ::Korvan::WaveTree1",
        "dbGone: 0 0",
    };
    const std::vector<std::string> lines = korvantest::SplitLines(run.reports);
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_LT(i, lines.size()) << run.reports << run.output;
        EXPECT_EQ(expected[i], lines[i]);
    }
    EXPECT_EQ(expected.size(), lines.size()) << run.reports;
}


// An image read from a binary PPM file (convert's P6 output).
struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    std::string At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return "outside";
        const size_t at = (static_cast<size_t>(y) * width + x) * 3;
        char text[16];
        std::snprintf(text, sizeof text, "%02x%02x%02x", rgb[at], rgb[at + 1], rgb[at + 2]);
        return text;
    }
    // The columns of row y in [x0, x1] whose colour is colour.
    int Count(int x0, int x1, int y, const std::string &colour) const
    {
        int count = 0;
        for (int x = x0; x <= x1; ++x)
            count += At(x, y) == colour;
        return count;
    }
};

Image ReadPpm(const std::string &path)
{
    Image image;
    std::ifstream in(path, std::ios::binary);
    // The header's words, '#' comments (convert names the source) skipped.
    auto word = [&] {
        std::string text;
        while (in >> text && text[0] == '#')
            in.ignore(1 << 20, '\n');
        return text;
    };
    const std::string magic = word();
    image.width = std::atoi(word().c_str());
    image.height = std::atoi(word().c_str());
    const int maximum = std::atoi(word().c_str());
    in.get();
    if (magic != "P6" || maximum != 255 || image.width <= 0 || image.height <= 0)
        return Image{};
    image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    in.read(reinterpret_cast<char *>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
    return in ? image : Image{};
}

// The canvases' windows as PNG files (xwd, convert) and as PPM files read by the test.
constexpr char kScreenshots[] = R"(
$db SetAutoRadixType decimal
.w.values coords value 0
.w.values itemconfigure value -settime 200fs -rightjustify 1
$tree SelectItem 3
update
after 200
update
# xwd and convert run without the sanitizer run-time that a sanitizer build preloads here.
unset -nocomplain ::env(LD_PRELOAD)
foreach c {waves ruler names values} {
    exec $xwd -silent -id [winfo id .w.$c] -out $dir/$c.xwd
    exec $convert $dir/$c.xwd $dir/$c.png
    exec $convert $dir/$c.png $dir/$c.ppm
}
report [font metrics TkDefaultFont -linespace]
report [font measure TkDefaultFont 00000000]
)";

constexpr char kGreen[] = "008000", kRed[] = "ff0000", kBlue[] = "0000ff", kBlack[] = "000000";
constexpr char kWhite[] = "ffffff", kOrange[] = "ffa500", kSelected[] = "c3c3c3";

// 1 pixel per femtosecond; rows of 18 pixels from y 1: a row at position p draws its top
// line at p + 1, its bottom line at p + 16 and its middle at p + 8.
TEST(WaveItems, ScreenshotsShowLevelsBusesHatchingTheRulerSelectionAndValues)
{
    TempDir dir;
    const std::string tools = std::string("set xwd {") + KORVAN_XWD + "}\nset convert {" + KORVAN_CONVERT + "}\n";
    korvantest::TclshScriptRun run = RunWithDisplay(dir, "shots", tools + kScreenshots);
    ASSERT_EQ(0, run.status) << run.output << run.reports;
    const Image waves = ReadPpm(dir.File("waves.ppm"));
    ASSERT_EQ(waves.width, 400) << run.output;
    EXPECT_FALSE(korvantest::ReadFile(dir.File("waves.png")).empty());

    // clk: '0' from 0, '1' from 100 (top line, outline colour), the edge at 100 fs.
    EXPECT_EQ(waves.At(50, 17), kGreen);
    EXPECT_EQ(waves.At(150, 2), kGreen);
    EXPECT_EQ(waves.At(150, 17), kBlack);
    EXPECT_EQ(waves.At(100, 10), kGreen);
    // d: 'H' dashed on the top line, 'X' in the X colour and 'Z' in the Z colour in the
    // middle, 'L' dashed at the bottom.
    const int dashedTop = waves.Count(10, 89, 20, kGreen);
    EXPECT_GT(dashedTop, 20);
    EXPECT_LT(dashedTop, 60);
    EXPECT_EQ(waves.At(150, 27), kRed);
    EXPECT_EQ(waves.At(350, 27), kBlue);
    const int dashedBottom = waves.Count(210, 289, 35, kGreen);
    EXPECT_GT(dashedBottom, 20);
    EXPECT_LT(dashedBottom, 60);
    // late: hatched before its first point at 200 fs: both edges, the diagonals every 10
    // pixels (from (45, 53) to (60, 38)) and the cross at the end.
    EXPECT_EQ(waves.At(100, 38), kGreen);
    EXPECT_EQ(waves.At(100, 53), kGreen);
    EXPECT_EQ(waves.At(50, 48), kGreen);
    EXPECT_EQ(waves.At(55, 43), kGreen);
    EXPECT_EQ(waves.At(42, 48), kBlack);
    EXPECT_EQ(waves.At(153, 45), kGreen); // the diagonal from (145, 53) to (160, 38)
    // count: a bus crossing two pixels before 100 fs, and its two lines between changes.
    EXPECT_EQ(waves.At(100, 62), kGreen);
    EXPECT_EQ(waves.At(100, 65), kGreen);
    EXPECT_EQ(waves.At(150, 56), kGreen);
    EXPECT_EQ(waves.At(150, 71), kGreen);
    // The value text "7" between the crossings at 98 and 198 in the label colour (white,
    // smoothed at the glyphs' edges): light pixels there, none left of the first crossing.
    auto light = [&](int x0, int x1, int y0, int y1) {
        int count = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                count += std::strtol(waves.At(x, y).substr(2, 2).c_str(), nullptr, 16) > 0xc0 &&
                         std::strtol(waves.At(x, y).substr(0, 2).c_str(), nullptr, 16) > 0xc0;
        return count;
    };
    EXPECT_GT(light(103, 197, 57, 70), 5);
    EXPECT_EQ(light(70, 96, 57, 70), 0);
    // The separator: filled in its colour (Tk's grey) from its position + 2.
    EXPECT_EQ(waves.At(200, 95), "808080");
    EXPECT_EQ(waves.At(200, 92), kBlack);

    // The ruler at 1 px/fs: major ticks every 50 fs (8 pixels down from its top at 2),
    // minor ticks every 5 fs (4 pixels, 6 at the middle one), the label "50fs" centred on
    // its tick in the label colour.
    const Image ruler = ReadPpm(dir.File("ruler.ppm"));
    ASSERT_GT(ruler.width, 0);
    EXPECT_EQ(ruler.At(50, 9), kGreen);
    EXPECT_EQ(ruler.At(55, 5), kGreen);
    EXPECT_EQ(ruler.At(55, 7), kBlack);
    EXPECT_EQ(ruler.At(75, 7), kGreen);
    const std::vector<std::string> metrics = korvantest::SplitLines(run.reports);
    ASSERT_EQ(metrics.size(), 2u) << run.reports;
    const int lineSpace = std::stoi(metrics[0]), charWidth = std::stoi(metrics[1]) / 8;
    int orange = 0;
    for (int y = 2; y <= 2 + lineSpace + 3; ++y)
        orange += ruler.Count(50 - 2 * charWidth, 50 + 2 * charWidth, y, kOrange);
    EXPECT_GT(orange, 5) << "the 50fs label";
    int between = 0;
    for (int y = 2; y <= 2 + lineSpace + 3; ++y)
        between += ruler.Count(50 + 2 * charWidth + 2, 100 - 3 * charWidth - 2, y, kOrange);
    EXPECT_EQ(between, 0);

    // The selected row 3 (y 55..72): the selection background in the name and value
    // columns; the unselected row 2 keeps the canvas's white.
    const Image names = ReadPpm(dir.File("names.ppm"));
    const Image values = ReadPpm(dir.File("values.ppm"));
    ASSERT_GT(names.width, 0);
    ASSERT_EQ(values.width, 100);
    EXPECT_EQ(names.At(140, 57), kSelected);
    EXPECT_EQ(values.At(5, 57), kSelected);
    EXPECT_EQ(names.At(140, 40), kWhite);
    // Right-justified values end at the column's right edge: count's "1000000" at 200 fs
    // in row 3, late's "5" in row 2.
    auto darkColumns = [&](int y0, int y1, int x0, int x1) {
        int count = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                count += values.At(x, y) == kBlack;
        return count;
    };
    EXPECT_GT(darkColumns(38, 52, 100 - 2 * charWidth, 99), 0);
    EXPECT_EQ(darkColumns(38, 52, 0, 60), 0);
    EXPECT_GT(darkColumns(56, 70, 100 - 2 * charWidth, 99), 0);
}


// The wave pipe of IDE IV's session fed through a real pipe while the wave window shows the
// database: the reader thread moves the time, another thread adds rows as the simulator
// interface does, and the main thread's event loop moves the waveform items' right edge.
std::string LiveFeed(const std::string &display)
{
    korvantest::ApplyEnvironment({{"KORVANEDA", KORVAN_TEST_ROOT}, {"DISPLAY", display}});
    korvantest::TclInterp tcl;
    Tcl_Interp *interp = tcl.Get();
    if (Tcl_Init(interp) != TCL_OK || Tk_Init(interp) != TCL_OK || Velmar_Init(interp) != TCL_OK ||
        Tcl_EvalFile(interp, KORVAN_TEST_ROOT "/lib/korvan/korvan.tcl") != TCL_OK)
        return std::string("setup: ") + Tcl_GetStringResult(interp);
    auto eval = [&](const std::string &script) {
        return Tcl_Eval(interp, script.c_str()) == TCL_OK ? std::string(Tcl_GetStringResult(interp))
                                                          : "ERROR " + std::string(Tcl_GetStringResult(interp));
    };
    eval("wm withdraw .; set db [CSWvWaveFile::Create]");
    auto *file = CSWvWaveFile::ConvertToPtr(std::atol(eval("$db GetPtr").c_str()));
    int ends[2];
    if (!file || pipe(ends) != 0 || file->Initialize(ends[0], nullptr) != 1)
        return "no database or pipe";
    if (korvantest::WaveRecords(*file, korvantest::SessionProbes()) != 0 ||
        korvantest::WaveRecords(*file, {"a|0", "a|1"}) != 0)
        return "probes refused";
    // 400 edges 5 ns apart: 2 us at 1e-7 pixels per femtosecond end at x 200.
    eval("$db SetScaleAbsolute 1e-7; ::Korvan::WaveWindow::Build .w $db 400 200; update");
    // The wave pipe in eight parts; the writer sends a part when the main thread permits it,
    // and the main thread waits for the items' right edge to move before the next one.
    const std::string waves = korvantest::SessionWaves();
    constexpr int kParts = 8;
    std::atomic<int> permitted{0};
    std::atomic<bool> fed{false};
    std::thread writer([&] {
        for (int part = 0; part < kParts; ++part) {
            while (permitted.load() <= part)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const size_t from = waves.size() * part / kParts, to = waves.size() * (part + 1) / kParts;
            for (size_t at = from; at < to;) {
                const ssize_t written = write(ends[1], waves.data() + at, std::min<size_t>(97, to - at));
                if (written <= 0)
                    break;
                at += static_cast<size_t>(written);
            }
        }
        close(ends[1]);
        fed = true;
    });
    std::thread rows([&] {
        for (const char *record : {"a|73", "a|2", "a|74"}) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            korvantest::WaveRecord(*file, record);
        }
    });
    const std::string first = "[lindex [.w.waves find withtag wave] 0]";
    auto rightEdge = [&] {
        while (Tcl_DoOneEvent(TCL_DONT_WAIT)) {
        }
        return std::atoi(eval("lindex [.w.waves bbox " + first + "] 2").c_str());
    };
    std::set<int> edges;
    for (int part = 0; part < kParts; ++part) {
        const int before = rightEdge();
        permitted = part + 1;
        int edge = before;
        while ((edge = rightEdge()) == before)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        edges.insert(edge);
    }
    while (!fed || file->GetMaxTime() < 2000000000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    writer.join();
    rows.join();
    file->JoinReader();
    while (Tcl_DoOneEvent(TCL_DONT_WAIT)) {
    }
    std::ostringstream out;
    out << "edges " << (edges.size() >= 3 ? "moved" : "still") << "\n";
    out << "rows " << eval("$db GetNumDisplayWaves") << "\n";
    out << "right " << eval("lindex [.w.waves bbox " + first + "] 2") << " "
        << eval("lindex [.w.waves bbox [lindex [.w.waves find withtag wave] 1]] 2") << "\n";
    out << "coords " << eval(".w.waves coords [lindex [.w.waves find withtag wave] 1]") << "\n";
    out << "value " << eval(".w.values itemconfigure value -settime 1us; $db GetWaveValuesAt 1us") << "\n";
    file->DisconnectPipe();
    out << "update " << file->UpdateBBoxes() << "\n";
    eval("rename $db {}; destroy .w");
    return out.str();
}

TEST(WaveItems, ALiveFeedMovesTheRightEdgeOnTheMainThreadWhileRowsArrive)
{
    korvantest::VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    const std::string name = display.Name();
    const std::string result = korvantest::RunInChildForText([&] { return LiveFeed(name); }, 60);
    EXPECT_EQ(result, "edges moved\n"
                      "rows 5\n"
                      "right 200 200\n"
                      "coords 19 36\n"
                      "value '0' 100 {{1 ps}} 3fffffffffffffffff (7,'1')\n"
                      "update 0\n");
}

} // namespace
