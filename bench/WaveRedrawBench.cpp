// The wave window's redraw: a 1000-pixel-wide window of 100 waveform rows (levels and buses
// by turns) whose objects have a million changes each, redrawn whole; the time of one redraw
// with the X server's work (XSync) included. Needs an X server in DISPLAY (an Xvfb of at
// least 1100 x 1100 pixels) and KORVANEDA set to the build's tree.
//
// Arguments of the benchmark: the pixels per change (0 shows the whole run: a million
// changes in 1000 pixels) and where the window starts (per mille of the run).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <tk.h>

#include "Gui/CSWaveItem.h"
#include "Gui/CSWvWaveFile.h"
#include "Gui/KorvanDll.h"

namespace {

constexpr int kChanges = 1000000;
constexpr int kStep = 10; // femtoseconds between changes
constexpr int kRows = 100;

void Record(CSWvWaveFile &file, std::string record)
{
    for (char &c : record) {
        if (c == '|')
            c = '\x01';
    }
    CSWvLineParser parser(record.data());
    file.ParseLine(parser);
}

struct Window {
    Tcl_Interp *interp = nullptr;
    CSWvWaveFile *file = nullptr;
    Tk_Canvas canvas = nullptr;
};

std::string Eval(Tcl_Interp *interp, const std::string &script)
{
    if (Tcl_Eval(interp, script.c_str()) != TCL_OK) {
        std::fprintf(stderr, "%s: %s\n", script.c_str(), Tcl_GetStringResult(interp));
        std::exit(1);
    }
    return Tcl_GetStringResult(interp);
}

// A clock and a counter with a million changes each, shown in 100 rows of 10 pixels.
Window &TheWindow()
{
    static Window window = [] {
        Window made;
        made.interp = Tcl_CreateInterp();
        if (Tcl_Init(made.interp) != TCL_OK || Tk_Init(made.interp) != TCL_OK ||
            Velmar_Init(made.interp) != TCL_OK) {
            std::fprintf(stderr, "set up: %s\n", Tcl_GetStringResult(made.interp));
            std::exit(1);
        }
        Eval(made.interp, std::string("source $env(KORVANEDA)/lib/korvan/korvan.tcl; wm withdraw .; "
                                      "set ::Korvan::WaveDefaultHeight 10; set db [CSWvWaveFile::Create]"));
        made.file = CSWvWaveFile::ConvertToPtr(std::atol(Eval(made.interp, "$db GetPtr").c_str()));
        CSWvWaveFile &file = *made.file;
        Record(file, "t|0|std_logic|e|9|'U'|'X'|'0'|'1'|'Z'|'W'|'L'|'H'|'-'");
        Record(file, "t|1|integer|i");
        Record(file, "o|0|/top:clk|0|1000000");
        Record(file, "o|1|/top:count|1|1000000");
        Record(file, "n|0|0");
        for (int k = 0; k < kChanges; ++k) {
            if (k > 0)
                Record(file, "n|" + std::to_string(kStep) + "|0");
            Record(file, "w|0|" + std::to_string(k % 2 ? 3 : 2));
            Record(file, "w|1|" + std::to_string(k));
        }
        for (int row = 0; row < kRows; ++row)
            Eval(made.interp, "$db InsertDisplayWaveAt " + std::to_string(row) + " " + std::to_string(row % 2));
        Eval(made.interp, "::Korvan::WaveWindow::Build .w $db 1000 1000; update");
        made.canvas = CSFindTkCanvas(made.interp, ".w.waves");
        return made;
    }();
    return window;
}

void BM_WaveRedraw(benchmark::State &state)
{
    Window &window = TheWindow();
    const double runPixels = state.range(0) == 0 ? 1000.0 : static_cast<double>(kChanges) * state.range(0);
    const double scale = runPixels / (static_cast<double>(kChanges) * kStep);
    Eval(window.interp, "$db SetScaleAbsolute " + std::to_string(scale) + "; .w.waves configure -scrollregion {0 0 " +
                            std::to_string(static_cast<long>(runPixels) + 1000) + " 1000}; .w.waves xview moveto " +
                            std::to_string(static_cast<double>(state.range(1)) / 1000.0) + "; update");
    Display *display = Tk_Display(Tk_CanvasTkwin(window.canvas));
    const CSCanvasWindow shown = CSGetCanvasWindow(window.canvas);
    for (auto _ : state) {
        Tk_CanvasEventuallyRedraw(window.canvas, shown.left, shown.top, shown.right + 1, shown.bottom + 1);
        while (Tcl_DoOneEvent(TCL_IDLE_EVENTS | TCL_DONT_WAIT)) {
        }
        XSync(display, False);
    }
    state.counters["changes_per_row"] = kChanges;
    state.counters["rows"] = kRows;
}

// 2 pixels per change in the middle of the run; 1 pixel per change at its start; the whole
// run in the window (a thousand changes per pixel column).
BENCHMARK(BM_WaveRedraw)->Args({2, 500})->Args({1, 0})->Args({0, 0})->Unit(benchmark::kMillisecond);

} // namespace
