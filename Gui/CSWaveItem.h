// What the wave window's canvas item types share: the canvas lock, the canvas window and
// pixel conversion, the bounding-box point and area procedures (also used by the coverage
// item), the items' links to their databases, and the registration of the item types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tk.h>

#include "Common/CSMutex.h"

class CSWvWaveFile;
class CSWaveCanvasInfo;

// The process-wide canvas lock. Lock order: the canvas lock, then a database's lock, then
// an object's lock. Every item procedure holds it; the holder is counted per thread, so that
// code that needs it can tell whether taking it now keeps the order.
class CSWaveCanvasLocker {
public:
    CSWaveCanvasLocker();
    ~CSWaveCanvasLocker();
    CSWaveCanvasLocker(const CSWaveCanvasLocker &) = delete;
    CSWaveCanvasLocker &operator=(const CSWaveCanvasLocker &) = delete;
};
// True while this thread holds the canvas lock.
bool CSWaveCanvasLockHeld();

// True on the thread of the package's main interpreter (Tk's canvases belong to it).
bool CSOnMainThread();

// The canvas's visible window in canvas coordinates, its inset and its size.
struct CSCanvasWindow {
    int left, right, top, bottom; // edges inside the borders, inclusive
    int inset;                    // highlight thickness plus border width
    int width, height;            // of the widget's window
    int xOrigin, yOrigin;         // canvas coordinates of the window's top left corner
};
CSCanvasWindow CSGetCanvasWindow(Tk_Canvas canvas);

// Canvas x and y to drawable coordinates: the drawable's origin subtracted, rounded half away
// from zero and limited to -32736 .. 32735 (X's 16-bit coordinates with room to spare).
int CSCanvasToDrawableX(Tk_Canvas canvas, double x);
int CSCanvasToDrawableY(Tk_Canvas canvas, double y);

// A right edge in canvas pixels from scale x time: rounded, or INT_MAX beyond 2147483644.
int CSPixelEdge(double product);

// The point and area procedures of items that fill their bounding box (the name and value
// columns of the wave window, the coverage item): 0 inside the box, edges included, else the
// distance to the nearest edge; the area test of an oval inscribed in the box.
double CSWaveBoxPoint(Tk_Canvas canvas, Tk_Item *item, double *point);
int CSWaveBoxArea(Tk_Canvas canvas, Tk_Item *item, double *rect);
// The read-only "-itemcommand" option of items that have an object command: reading gives the
// name (a char *, null for none) kept at nameOffset in the item record; setting fails with
// "-itemcommand is a readonly option".
Tk_CustomOption CSItemCommandOption(size_t nameOffset);
// Tk's standard "-state" and "-tags" item options.
Tk_CustomOption *CSWaveStateOption();
Tk_CustomOption *CSWaveTagsOption();
// Tk's test of an oval inscribed in box (x1, y1, x2, y2) against rect: -1 outside, 0
// overlapping, 1 inside.
int CSOvalToArea(double *box, double *rect);
// Tk_ConfigureWidget over the item record with the words as Tcl objects.
int CSConfigureItem(Tcl_Interp *interp, Tk_Canvas canvas, const Tk_ConfigSpec *specs, int objc,
                    Tcl_Obj *const objv[], void *record, int flags);
// Items that print nothing.
int CSWaveNoPostscript(Tcl_Interp *interp, Tk_Canvas canvas, Tk_Item *item, int prepass);

// Appends text to the interpreter's result as one list element (creation and coords errors).
void CSAppendItemError(Tcl_Interp *interp, const char *text);
// The first of an item's two positional words, a database's handle: TCL_OK with the live
// database; TCL_ERROR with tooFew (fewer than two words), invalid (no live database) or
// Tcl's message (no number).
int CSItemFileArgument(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[], const char *tooFew,
                       const char *invalid, CSWvWaveFile *&file);

// A colour or font that configuration needs: the width of "00000000" / 8, the ascent and
// descent, for a font.
struct CSFontSizes {
    int charWidth = 1, ascent = 0, descent = 0, lineHeight = 0;
};
CSFontSizes CSMeasureFont(Tk_Font font);
// A GC of the colour (black when none), the font when given, line width 1; dashes when
// dashed. Frees the previous GC.
GC CSMakeItemGC(Tk_Window window, GC previous, XColor *color, Tk_Font font = nullptr,
                bool dashed = false);
void CSFreeItemGC(Display *display, GC &gc);

// The items that draw a database, told when it goes: each item records where it keeps its
// database pointer, which becomes null (the item then draws nothing).
void CSWaveItemAdd(CSWvWaveFile **fileField);
void CSWaveItemRemove(CSWvWaveFile **fileField);
// Called by the database's destructor, on the main thread.
void CSWaveItemsForgetFile(CSWvWaveFile *file);

// The Tk canvas of a widget path name; null when the name is no canvas widget of interp's
// application (a frame that calls itself a canvas included).
Tk_Canvas CSFindTkCanvas(Tcl_Interp *interp, const char *name);

// True when Tk is loaded into interp (Tk's functions may be called only then).
bool CSHasTk(Tcl_Interp *interp);
// Registers the item types "waveform", "wvtreeitem", "wvtreevalue", "wavescale" and
// "coverage", in this order, once per process, when Tk is loaded into interp.
void CSRegisterWaveItemTypes(Tcl_Interp *interp);
void CSCreateWaveformItemType();
void CSCreateWaveTreeItemTypes();
void CSCreateWaveScaleItemType();
// The coverage list's item type (Gui/CSCodeCovItem.cpp).
void CSCreateCodeCovItemType();

// Learns Tk's canvas class from a canvas that holds an item (CSFindTkCanvas compares with it).
void CSWaveLearnCanvasClass(Tk_Canvas canvas);

// The start of every item's creation: Tk's canvas class learnt, the record's fields after
// Tk's header zeroed (Tk leaves them as allocated).
template <class Item> Item &CSStartItem(Tk_Canvas canvas, Tk_Item *header)
{
    CSWaveLearnCanvasClass(canvas);
    auto &item = *reinterpret_cast<Item *>(header);
    std::memset(reinterpret_cast<char *>(&item) + sizeof(Tk_Item), 0, sizeof(Item) - sizeof(Tk_Item));
    return item;
}

// A canvas `scale` reaching an item of file in canvas: the database's scale is multiplied by
// factor once per call, however many items the call reaches; itemCall is the item's own
// record of the last call it took part in.
void CSScaleWaveFile(CSWvWaveFile *file, Tk_Canvas canvas, unsigned &itemCall, double factor);

// The waveform item's part in a row's end: the item forgets the row (called by the row's
// destructor and when rows leave the display).
void CSWaveformItemForgetRow(void *item, CSWaveCanvasInfo *row);
