// The "waveform" canvas item: one display row's waveform (levels, bus, analog), and the
// database's bounding-box updates, closest-time search and main canvas.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "Gui/CSWaveCanvasInfo.h"
#include "Gui/CSWaveItem.h"
#include "Gui/CSWvWaveFile.h"
#include "Gui/GuiInternal.h"

namespace {

// Per-item record that Tk allocates with the size given in the item type. The Tk_Item header must
// stay first, because ItemOf turns the header pointer Tk passes in straight into this record. The
// row and the database, not the item, hold the position, height and time scale.
struct WaveItem {
    Tk_Item header;
    XColor *outline, *separator, *outlineX, *outlineZ, *label;
    GC levelGC, xGC, zGC, textGC, dashedGC;
    Tk_Font font;
    // _updateBBoxes starts its redraw area at this time's x, which is the part that new points can
    // change, and then sets it to the row object's last wave time, or 0 when the row has no
    // object.
    int64_t lastTime; // the row's last point when the item's right edge last moved
    int charWidth, descent, lineHeight;
    // Set only by the -refresh option. Because of TK_CONFIG_DONT_SET_DEFAULT, Tk does not reset it
    // to "0" on a later configure that leaves the option out.
    int refresh;
    CSWvWaveFile *file; // null once the database is gone
    CSWaveCanvasInfo *row; // null once the row is gone
    Tk_Canvas canvas;
    // Owned by the item. RowColor frees the previous colour before it looks one up again, and
    // FreeResources frees it last, so the item holds at most one row colour at a time.
    XColor *rowColor; // the row's wave colour, when Tk knows it
    // The number of the last ScaleCall this item took part in. CSScaleWaveFile compares it with
    // g_scaleCall.number, so that a second scale of the same item opens a new call instead of
    // joining the old one.
    unsigned scaleCall;
};

// Counts the items whose Create succeeded, minus the deleted ones. RecomputeBBoxes does nothing
// while it is zero.
std::atomic<int> g_liveItems{0};

// One canvas `scale` call reaches every item it names; the database's scale changes once.
// A call reaches the items of one canvas, each once, with one factor, before the event loop
// runs again.
struct ScaleCall {
    // Null when no call is open. EndScaleCall clears it at idle time, and CSScaleWaveFile treats
    // null as "schedule a new idle end".
    CSWvWaveFile *file = nullptr;
    Tk_Canvas canvas = nullptr;
    // result is the database scale the call produced. If something else changes the scale before
    // the next item arrives, the values no longer match and that item starts a new call.
    double factor = 0, result = 0;
    // Grows by one for each new call, so each item can tell whether it has already seen the
    // current call.
    unsigned number = 0;
} g_scaleCall;

// Runs once the event loop is idle: it closes the open call, so the next canvas scale changes the
// database scale again.
void EndScaleCall(ClientData)
{
    g_scaleCall.file = nullptr;
}


// The byte offset of the header's state field from the start of WaveItem, so that the custom
// -state option writes straight into Tk's own item state.
constexpr int kStateOffset = offsetof(WaveItem, header) + offsetof(Tk_Item, state);

// Tk_ConfigureWidget and Tk_FreeOptions read this table at the offsets inside WaveItem. The
// colours and the font are Tk resources that FreeResources releases through the same table.
Tk_ConfigSpec g_configSpecs[] = {
    {TK_CONFIG_COLOR, "-separator", nullptr, nullptr, "grey", offsetof(WaveItem, separator),
     TK_CONFIG_NULL_OK, nullptr},
    {TK_CONFIG_COLOR, "-outline", nullptr, nullptr, "green", offsetof(WaveItem, outline),
     TK_CONFIG_NULL_OK, nullptr},
    {TK_CONFIG_COLOR, "-outlinex", nullptr, nullptr, "red", offsetof(WaveItem, outlineX),
     TK_CONFIG_NULL_OK, nullptr},
    {TK_CONFIG_COLOR, "-outlinez", nullptr, nullptr, "blue", offsetof(WaveItem, outlineZ),
     TK_CONFIG_NULL_OK, nullptr},
    {TK_CONFIG_COLOR, "-labelcolor", nullptr, nullptr, "white", offsetof(WaveItem, label),
     TK_CONFIG_NULL_OK, nullptr},
    {TK_CONFIG_CUSTOM, "-state", nullptr, nullptr, nullptr, kStateOffset, TK_CONFIG_NULL_OK,
     CSWaveStateOption()},
    {TK_CONFIG_CUSTOM, "-tags", nullptr, nullptr, nullptr, 0, TK_CONFIG_NULL_OK, CSWaveTagsOption()},
    {TK_CONFIG_FONT, "-font", nullptr, nullptr, "TkDefaultFont", offsetof(WaveItem, font), 0,
     nullptr},
    {TK_CONFIG_INT, "-refresh", nullptr, nullptr, "0", offsetof(WaveItem, refresh),
     TK_CONFIG_DONT_SET_DEFAULT, nullptr},
    {TK_CONFIG_END, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr},
};

// Only valid because header is WaveItem's first member and Tk allocates sizeof(WaveItem) for each
// waveform item.
WaveItem *ItemOf(Tk_Item *item)
{
    return reinterpret_cast<WaveItem *>(item);
}

// The canvas x of the database's last time at its current scale. For example, scale 0.5 and max
// time 1000 pass 500.0 to CSPixelEdge.
int RightEdge(CSWvWaveFile &file)
{
    return CSPixelEdge(file.GetScale() * static_cast<double>(file.GetMaxTime()));
}

// x1 0, y1 and y2 the row's edges, x2 the current time; under the canvas lock.
void ComputeBBox(WaveItem &item)
{
    // With the database or the row gone, the box keeps its last values.
    if (!item.file || !item.row)
        return;
    CSMutexLocker lock(item.file->GetLock());
    item.header.x1 = 0;
    item.header.y1 = item.row->GetPosition();
    item.header.x2 = RightEdge(*item.file);
    // y2 is the row's last pixel line and not one past it. Position 40 with height 20 gives 40 +
    // 19 = 59.
    item.header.y2 = CSWvAddPixels(item.row->GetPosition(), item.row->GetHeight() - 1);
}

// Called by Delete and by Create when Configure fails. It releases the five GCs, the row colour
// and every resource option in g_configSpecs.
void FreeResources(WaveItem &item, Display *display)
{
    for (GC *gc : {&item.levelGC, &item.xGC, &item.zGC, &item.textGC, &item.dashedGC})
        CSFreeItemGC(display, *gc);
    if (item.rowColor)
        Tk_FreeColor(item.rowColor);
    // Cleared so that a later RowColor or FreeResources does not free the same colour twice.
    item.rowColor = nullptr;
    Tk_FreeOptions(g_configSpecs, reinterpret_cast<char *>(&item), display, 0);
}

// The row's wave colour when it names a colour Tk knows, else fallback.
XColor *RowColor(WaveItem &item, Tk_Window window, XColor *fallback)
{
    // Each Configure looks the row colour up again, because the row's wave colour may have changed
    // since the last one.
    if (item.rowColor)
        Tk_FreeColor(item.rowColor);
    item.rowColor = nullptr;
    if (item.row && !item.row->GetWaveColor().IsEmpty())
        item.rowColor = Tk_GetColor(nullptr, window, Tk_GetUid(item.row->GetWaveColor().c_str()));
    // An empty colour name, a missing row or a name Tk cannot resolve all fall back to the option
    // colour.
    return item.rowColor ? item.rowColor : fallback;
}

int Configure(Tcl_Interp *interp, Tk_Canvas canvas, Tk_Item *header, int objc,
              Tcl_Obj *const objv[], int flags)
{
    CSWaveCanvasLocker lock;
    WaveItem &item = *ItemOf(header);
    Tk_Window window = Tk_CanvasTkwin(canvas);
    // Options are parsed first so that the font measurement and the GCs below use the new values.
    // On error the GCs and the box stay as they were.
    if (CSConfigureItem(interp, canvas, g_configSpecs, objc, objv, &item, flags) != TCL_OK)
        return TCL_ERROR;
    const CSFontSizes sizes = CSMeasureFont(item.font);
    item.charWidth = sizes.charWidth;
    item.descent = sizes.descent;
    item.lineHeight = sizes.lineHeight;
    // A row without an object is a separator. Display only fills it with levelGC, so the x, z and
    // dashed GCs are not made for it.
    const bool separator = !item.row || !item.row->GetObject();
    if (separator) {
        item.levelGC = CSMakeItemGC(window, item.levelGC, RowColor(item, window, item.separator));
    } else {
        item.levelGC = CSMakeItemGC(window, item.levelGC, RowColor(item, window, item.outline));
        item.xGC = CSMakeItemGC(window, item.xGC, item.outlineX);
        item.zGC = CSMakeItemGC(window, item.zGC, item.outlineZ);
        // Uses the -outline colour with the last argument set; Level picks this GC for 'H' and 'L'
        // literals.
        item.dashedGC = CSMakeItemGC(window, item.dashedGC, item.outline, nullptr, true);
    }
    item.textGC = CSMakeItemGC(window, item.textGC, item.label, item.font);
    // The box is recomputed and then fully redrawn, since a new colour or font can change every
    // pixel in the row.
    ComputeBBox(item);
    Tk_CanvasEventuallyRedraw(canvas, header->x1, header->y1, header->x2, header->y2);
    return TCL_OK;
}

int Create(Tcl_Interp *interp, Tk_Canvas canvas, Tk_Item *header, int objc, Tcl_Obj *const objv[])
{
    CSWaveCanvasLocker lock;
    // objv[0] is the database handle and objv[1] the display row index. Everything after those two
    // goes to Configure as options.
    WaveItem &item = CSStartItem<WaveItem>(canvas, header);
    item.canvas = canvas;
    CSWvWaveFile *file = nullptr;
    if (CSItemFileArgument(interp, objc, objv,
                           "Too few arguments to wave, require wvFileHandle id y-coordtop y-coordbot",
                           "Invalid wave file handle", file) != TCL_OK)
        return TCL_ERROR;
    int index = 0;
    if (Tcl_GetIntFromObj(interp, objv[1], &index) != TCL_OK)
        return TCL_ERROR;
    {
        CSMutexLocker fileLock(file->GetLock());
        // The range check and the row lookup happen under the database lock, so the row count
        // cannot change between them.
        if (index < 0 || index >= file->GetNumDisplayWaves()) {
            CSAppendItemError(interp, "Invalid wave index (out of range)");
            return TCL_ERROR;
        }
        item.file = file;
        item.row = file->GetDisplayInfoAt(index);
        // Row 0 sets the top position to 1 and lays out rows from its own top wave. Any other row
        // lays out from the previous row's top wave.
        if (index == 0) {
            file->SetTopPosition(1);
            file->UpdatePositions(file->GetTopWaveFor(0));
        } else {
            file->UpdatePositions(file->GetTopWaveFor(index - 1));
        }
    }
    // If Configure fails, the row was never linked to this item, so freeing the resources leaves
    // no pointer to the failed item.
    if (Configure(interp, canvas, header, objc - 2, objv + 2, 0) != TCL_OK) {
        FreeResources(item, Tk_Display(Tk_CanvasTkwin(canvas)));
        return TCL_ERROR;
    }
    {
        CSMutexLocker fileLock(file->GetLock());
        // The row points at the item only after configuration succeeded. RecomputeBBoxes and
        // _updateBBoxes find items through this link.
        item.row->SetCanvasItem(&item);
    }
    // Registers the address of the file field with the item list that ForgetCanvases walks through
    // CSWaveItemsForgetFile.
    CSWaveItemAdd(&item.file);
    ++g_liveItems;
    return TCL_OK;
}

void Delete(Tk_Canvas, Tk_Item *header, Display *display)
{
    CSWaveCanvasLocker lock;
    WaveItem &item = *ItemOf(header);
    if (item.file && item.row) {
        CSMutexLocker fileLock(item.file->GetLock());
        // Cleared only while the row still points at this item, so another item that has taken
        // over the row keeps its link.
        if (item.row->GetCanvasItem() == &item)
            item.row->SetCanvasItem(nullptr);
    }
    CSWaveItemRemove(&item.file);
    FreeResources(item, display);
    --g_liveItems;
}

int Coords(Tcl_Interp *interp, Tk_Canvas canvas, Tk_Item *header, int objc, Tcl_Obj *const objv[])
{
    CSWaveCanvasLocker lock;
    WaveItem &item = *ItemOf(header);
    // With no arguments the result is {top bottom} with bottom = top + height - 1, or {0 0} when
    // the row or the database is gone.
    if (objc == 0) {
        int top = 0, bottom = 0;
        if (item.file && item.row) {
            CSMutexLocker fileLock(item.file->GetLock());
            top = item.row->GetPosition();
            bottom = CSWvAddPixels(top, item.row->GetHeight() - 1);
        }
        Tcl_Obj *list[2] = {Tcl_NewIntObj(top), Tcl_NewIntObj(bottom)};
        Tcl_SetObjResult(interp, Tcl_NewListObj(2, list));
        return TCL_OK;
    }
    if (objc != 2) {
        CSAppendItemError(interp, "Expecting exactly two arguments");
        return TCL_ERROR;
    }
    double top = 0, bottom = 0;
    if (Tk_CanvasGetCoordFromObj(interp, canvas, objv[0], &top) != TCL_OK ||
        Tk_CanvasGetCoordFromObj(interp, canvas, objv[1], &bottom) != TCL_OK)
        return TCL_ERROR;
    if (item.file && item.row) {
        CSMutexLocker fileLock(item.file->GetLock());
        // A span of 10..29 gives height 20. A bottom more than one line above top gives height 0,
        // and the clamps keep both int casts defined.
        const double height = std::clamp(bottom - top + 1, 0.0, double{INT_MAX});
        item.row->SetPosition(static_cast<int>(std::clamp(top, double{INT_MIN}, double{INT_MAX})));
        item.row->SetHeight(static_cast<int>(height));
    }
    // x is never taken from the arguments: the box always starts at 0 and ends at the database's
    // current time.
    ComputeBBox(item);
    return TCL_OK;
}

// dx and dy are ignored. The box is rebuilt from the row, so the item only moves when the row's
// position changes.
void Translate(Tk_Canvas, Tk_Item *header, double, double)
{
    CSWaveCanvasLocker lock;
    ComputeBBox(*ItemOf(header));
}

// ---- drawing

// Polylines of up to 100 points in one GC, repeated points dropped and horizontal runs
// merged; x kept within 32 pixels of the window.
class Polylines {
public:
    Polylines(Display *display, Drawable drawable, int xMin, int xMax)
        : m_display(display), m_drawable(drawable), m_xMin(xMin), m_xMax(xMax) {}
    ~Polylines() { Flush(); }

    // Points must come in drawing order. Each GC change and each full buffer starts a new polyline
    // that begins at the previous one's last point, so that the strokes join.
    void Add(int x, int y, GC gc)
    {
        // Clamping keeps the x of points far off screen within the short range of XPoint.
        x = std::clamp(x, m_xMin, m_xMax);
        if (gc != m_gc && m_count > 0) {
            XPoint last = m_points[m_count - 1];
            Flush();
            m_points[m_count++] = last;
        }
        m_gc = gc;
        if (m_count > 0 && m_points[m_count - 1].x == x && m_points[m_count - 1].y == y)
            return;
        // When the last two points share y, the last one slides right instead of a third point
        // being added. (0,5),(10,5) followed by (20,5) becomes (0,5),(20,5).
        if (m_count >= 2 && m_points[m_count - 1].y == y && m_points[m_count - 2].y == y) {
            m_points[m_count - 1].x = static_cast<short>(x);
            return;
        }
        if (m_count == kMax) {
            XPoint last = m_points[m_count - 1];
            Flush();
            m_points[m_count++] = last;
        }
        m_points[m_count++] = XPoint{static_cast<short>(x), static_cast<short>(y)};
    }

    void Flush()
    {
        // A single point draws nothing, because no GC or no second point was added.
        if (m_count >= 2 && m_gc)
            XDrawLines(m_display, m_drawable, m_gc, m_points, m_count, CoordModeOrigin);
        m_count = 0;
    }

private:
    static constexpr int kMax = 100;
    Display *m_display;
    Drawable m_drawable;
    int m_xMin, m_xMax;
    GC m_gc = nullptr;
    XPoint m_points[kMax];
    int m_count = 0;
};

// Runs of neighbouring pixel columns that are drawn over the row's whole height (crowded
// columns of three or more changes, level edges from one level line to the other, bus
// transitions a pixel apart), each filled as one rectangle when the row is done: one X
// request where a line per column would cost the X server a request each. Drawn after the
// row's polylines (declare it before them), so that what those drew inside a run is
// covered the same way whatever the run's changes were.
class FilledRuns {
public:
    FilledRuns(Display *display, Drawable drawable, GC gc, int top, int bottom, int xMin, int xMax)
        : m_display(display), m_drawable(drawable), m_gc(gc), m_top(top), m_bottom(bottom),
          m_xMin(xMin), m_xMax(xMax) {}
    ~FilledRuns()
    {
        // Rectangles are built and sent only at destruction, once the row's polylines have been
        // flushed, so each run is one rectangle covering the full row height.
        std::vector<XRectangle> rectangles;
        for (const auto &[from, to] : m_runs) {
            const int x1 = std::clamp(from, m_xMin, m_xMax), x2 = std::clamp(to, m_xMin, m_xMax);
            rectangles.push_back(XRectangle{static_cast<short>(x1), static_cast<short>(m_top),
                                            static_cast<unsigned short>(x2 - x1 + 1),
                                            static_cast<unsigned short>(m_bottom - m_top + 1)});
        }
        if (!rectangles.empty())
            XFillRectangles(m_display, m_drawable, m_gc, rectangles.data(), static_cast<int>(rectangles.size()));
    }

    // True when pixel column x is the one right after the last run.
    bool Continues(int x) const { return !m_runs.empty() && m_runs.back().second + 1 == x; }
    // True when pixel column x is the last run's last.
    bool Ends(int x) const { return !m_runs.empty() && m_runs.back().second == x; }

    // Fills x1..x2 (x1 within or right after the last run grows it).
    void Add(int x1, int x2)
    {
        // A run (10,12) grows to (10,13) with Add(13,13) and to (10,15) with Add(11,15).
        // Add(20,20), or an x1 left of the run's start, opens a new run.
        if (!m_runs.empty() && x1 <= m_runs.back().second + 1 && x1 >= m_runs.back().first)
            m_runs.back().second = std::max(m_runs.back().second, x2);
        else
            m_runs.emplace_back(x1, x2);
    }

private:
    Display *m_display;
    Drawable m_drawable;
    GC m_gc;
    int m_top, m_bottom, m_xMin, m_xMax;
    std::vector<std::pair<int, int>> m_runs;
};

// What the drawing of one row needs. The caller holds the database's and the object's
// locks for the whole row: the points are read without a lock round trip each.
struct RowPainter {
    WaveItem &item;
    Display *display;
    Drawable drawable;
    CSWvWaveObject *object;
    double scale;
    int64_t now;
    // These are top + 1 and height - 2 below the row's canvas position, which leaves a one-pixel
    // margin at each edge of the row.
    int top, bottom;          // drawable y of the row's top and bottom lines
    int canvasTop, canvasBottom;
    int left, right;          // drawable window edges
    // The smaller of the window's right edge and the right edge of the area Tk asked to redraw.
    int xEnd;                 // drawing stops once it reaches this x
    int count;                // the object's points

    // The canvas x of a time is time times the database scale, which is then shifted into the
    // drawable's coordinates.
    int X(int64_t time) const { return CSCanvasToDrawableX(item.canvas, static_cast<double>(time) * scale); }
    int64_t TimeAt(int index) const { return object->GetWaveAtNoLock(index)->GetTime(); }
    int XAt(int index) const { return X(TimeAt(index)); }

    // True when the two points after index fall in index's pixel column x as well.
    bool Crowded(int index, int x) const { return index + 2 < count && XAt(index + 2) == x; }

    // The last point of the pixel column x that holds point index, found by a binary search:
    // a window over a long run shows many changes per column, and drawing them one by one
    // would cost time for nothing that can be seen.
    int LastInColumn(int index, int x) const
    {
        // Drawable x of time t is t * scale less the drawable's origin, rounded.
        const double origin = -CSCanvasToDrawableX(item.canvas, 0.0);
        // end is the first time whose x rounds past column x. With scale 0.1 and origin 0, column
        // 5 gives end 55, and the search asks for time 54. The cap keeps the ceil within int64.
        const double end = std::min((x + 0.5 + origin) / scale, 9.2e18);
        int last = std::max(object->FindWaveIndexNoLock(static_cast<int64_t>(std::ceil(end)) - 1, INT_MAX), index);
        // The search only estimates the last point. These two walks correct any rounding
        // difference by checking the real x of each point, and the result is never before index.
        while (last > index && XAt(last) > x)
            --last;
        while (last + 1 < count && XAt(last + 1) <= x)
            ++last;
        return last;
    }

    // The hatched stretch before the first point, ending at the point's x.
    void Hatch(int pointX, bool cross) const
    {
        // The stretch is clipped to the window, and nothing is drawn when the first point lies
        // left of it.
        const int end = std::min(right, pointX);
        if (end < left)
            return;
        XDrawLine(display, drawable, item.levelGC, left, top, end, top);
        XDrawLine(display, drawable, item.levelGC, left, bottom, end, bottom);
        if (cross) {
            // The cross form draws an X from the point's x to 5 pixels right, the same shape as a
            // bus transition.
            XDrawLine(display, drawable, item.levelGC, end, top, end + 5, bottom);
            XDrawLine(display, drawable, item.levelGC, end, bottom, end + 5, top);
        } else {
            XDrawLine(display, drawable, item.levelGC, end, top, end, bottom);
        }
        const int h = bottom - top;
        // Diagonals 10 pixels apart run at 45 degrees from the bottom line up to the top. One that
        // would pass end stops on end: with left 0, height 20 and end 25, the line from x 10 stops
        // at (25, top + 5).
        for (int k = 0; left + 10 * k - h < end; ++k) {
            const int x0 = left + 10 * k - h, x1 = left + 10 * k;
            if (x1 > end)
                XDrawLine(display, drawable, item.levelGC, x0, bottom, end, top + (x1 - end));
            else
                XDrawLine(display, drawable, item.levelGC, x0, bottom, x1, top);
        }
    }

    void HatchIfFirst(int index, int64_t time, bool cross) const
    {
        // Only a stretch before the object's first recorded point is hatched, and only when that
        // point is not at time 0.
        if (index == 0 && time != 0)
            Hatch(X(time), cross);
    }

    // The level and GC of a logic value: its literal's character.
    void Level(int index, int &y, GC &gc, GC previous) const
    {
        // The defaults are the row middle and the previous GC, or xGC when there is none. A value
        // that is not an enum, or is out of the type's range, keeps these defaults.
        const int middle = CSCanvasToDrawableY(item.canvas, canvasTop + (canvasBottom - canvasTop) / 2);
        y = middle;
        gc = previous ? previous : item.xGC;
        const auto *change = dynamic_cast<const CSWvEnumValue *>(object->GetValueAtNoLock(index));
        const auto *type = dynamic_cast<const CSWvWaveTypeEnum *>(object->GetTypePtr());
        if (!change || !type || change->GetValue() < 0 || change->GetValue() >= type->GetNumEnums())
            return;
        const char *literal = type->GetEnumStr(change->GetValue());
        // Uses the literal's character at index 1. An empty literal gives '\0', which falls to the
        // default xGC.
        const char c = literal[0] ? literal[1] : '\0';
        switch (c) {
        case '0': y = bottom; gc = item.levelGC; break;
        case '1': y = top; gc = item.levelGC; break;
        case 'H': y = top; gc = item.dashedGC; break;
        case 'L': y = bottom; gc = item.dashedGC; break;
        case 'Z':
        case 'z': gc = item.zGC; break;
        default: gc = item.xGC; break;
        }
    }

    void DrawLevels(int first) const
    {
        // Declared before lines, so that lines is destroyed (flushed) first and the runs'
        // rectangles are filled over what it drew.
        FilledRuns runs(display, drawable, item.levelGC, top, bottom, left - 32, right + 32);
        Polylines lines(display, drawable, left - 32, right + 32);
        int prevX = 0, prevY = 0;
        GC prevGC = nullptr;
        int64_t lastTime = 0;
        // The last point of a run of crowded columns whose level is still to be taken.
        int runLast = -1;
        for (int i = first; i < count; ++i) {
            const int64_t time = TimeAt(i);
            const int x = X(time);
            // A crowded column right after the last run grows the run by one column without
            // drawing lines. The level is only taken when the run ends.
            if (i != first && runs.Continues(x) && Crowded(i, x)) {
                // The run goes on: only its rectangle grows.
                i = LastInColumn(i, x);
                lastTime = TimeAt(i);
                runs.Add(x, x);
                runLast = i;
                prevX = x;
                if (x >= xEnd)
                    return;
                continue;
            }
            // Leaving a run, the level is taken from the run's last point, so the next edge starts
            // from the column's final value.
            if (runLast >= 0) {
                Level(runLast, prevY, prevGC, prevGC);
                runLast = -1;
            }
            int y = 0;
            GC gc = nullptr;
            Level(i, y, gc, prevGC);
            lastTime = time;
            if (i == first) {
                HatchIfFirst(i, time, false);
            } else {
                // An edge from one level line to the other fills its column; in a filled
                // run's last column or the one after it, it only grows the run (the run's
                // rectangle covers the edge and the level line before it).
                const bool fullEdge = std::abs(y - prevY) == bottom - top;
                if (!fullEdge || !(runs.Ends(x) || runs.Continues(x))) {
                    lines.Add(prevX, prevY, prevGC);
                    lines.Add(x, prevY, prevGC);
                    // The vertical edge into an 'H' or 'L' level is drawn with levelGC. The dashed
                    // GC is only used for the horizontal stretch after it, when the next point is
                    // added.
                    lines.Add(x, y, gc == item.dashedGC ? item.levelGC : gc);
                }
                if (fullEdge)
                    runs.Add(x, x);
                // The segment that ends at this point has been added. If it started at or past
                // xEnd, nothing further right can be seen.
                if (prevX >= xEnd)
                    return;
            }
            prevX = x;
            prevY = y;
            prevGC = gc;
            if (Crowded(i, x)) {
                // Many changes in one column: the column filled over the row's height, then
                // the level of the column's last change.
                i = LastInColumn(i, x);
                lastTime = TimeAt(i);
                runs.Add(x, x);
                runLast = i;
            }
        }
        if (runLast >= 0)
            Level(runLast, prevY, prevGC, prevGC);
        // The last level goes on to the database's current time. The early returns above skip this
        // because the end lies past the visible area.
        if (count > first && now != lastTime) {
            lines.Add(prevX, prevY, prevGC);
            lines.Add(X(now), prevY, prevGC);
        }
    }

    // The value text between two transitions.
    void BusText(int valueIndex, int from, int to, CSWvWaveRadix radix) const
    {
        // A segment narrower than one character gets no text.
        if (item.charWidth >= to - from)
            return;
        // The text starts 5 pixels after the transition, past its crossing, and is clipped to the
        // window.
        const int areaLeft = std::max(left, from + 5), areaRight = std::min(right, to);
        const int width = areaRight - areaLeft;
        if (width <= item.charWidth)
            return;
        const std::string text = object->GetStringValue(valueIndex, radix, width / item.charWidth);
        const int textWidth = static_cast<int>(text.size()) * item.charWidth;
        // F is the spare height. A 20-pixel row with a 14-pixel line gives F = 6, so the baseline
        // is bottom - descent - 3, which centres the text vertically.
        const int F = (bottom - top + 1) - item.lineHeight;
        const int baseline = bottom - item.descent - (F - F / 2);
        // Text that fits is centred in the area. Longer text that GetStringValue shortened starts
        // at the area's left.
        const int x = textWidth < width ? areaLeft + (width - textWidth) / 2 : areaLeft;
        Tk_DrawChars(display, drawable, item.textGC, item.font, text.data(),
                     static_cast<int>(text.size()), x, baseline);
    }

    void DrawBus(int first, CSWvWaveRadix radix) const
    {
        FilledRuns runs(display, drawable, item.levelGC, top, bottom, left - 32, right + 32);
        Polylines one(display, drawable, left - 32, right + 32);
        Polylines two(display, drawable, left - 32, right + 32);
        // The two strands swap after each segment, so each Polylines carries on from the point
        // where it stopped. down ends at (x, bottom), up at (x, top), and the next segment's down
        // starts at top.
        Polylines *down = &one, *up = &two;
        int v = 0, twoBefore = INT_MIN, valueIndex = -1;
        bool started = false;
        // One transition per time: the index of its last point.
        auto segment = [&](int x, int nextValue) {
            if (!started) {
                started = true;
            } else if (x == twoBefore) {
                twoBefore = v;
                v = x;
                valueIndex = nextValue;
                return true;
            } else {
                down->Add(v, top, item.levelGC);
                down->Add(v + 5, bottom, item.levelGC);
                down->Add(x, bottom, item.levelGC);
                up->Add(v, bottom, item.levelGC);
                up->Add(v + 5, top, item.levelGC);
                up->Add(x, top, item.levelGC);
                std::swap(down, up);
                BusText(valueIndex, v, x, radix);
                if (v >= xEnd)
                    return false;
            }
            twoBefore = v;
            v = x;
            valueIndex = nextValue;
            return true;
        };
        int64_t lastTime = 0;
        int filledX = INT_MIN; // the last column whose crossings are filled
        int previousX = INT_MIN; // the last transition's column
        for (int i = first; i < count;) {
            const int64_t time = TimeAt(i);
            int last = i;
            // Points that share one time make one transition. Its value is the value of the last
            // of them.
            while (last + 1 < count && TimeAt(last + 1) == time)
                ++last;
            if (i == first)
                HatchIfFirst(i, time, true);
            lastTime = time;
            const int x = X(time);
            // Once transitions come in neighbouring columns, each further one only adds its
            // crossing span to a rectangle. twoBefore and v are set to this column, so the next
            // segment starts here.
            if (i != first && x == filledX + 1) {
                // Transitions in every column side by side: their crossings (x - 2 to x + 3
                // each) filled as one rectangle; the transitions go on after the column's
                // last change.
                last = LastInColumn(last, x);
                lastTime = TimeAt(last);
                runs.Add(x - 3, x + 3);
                filledX = previousX = x;
                twoBefore = v = x - 2;
                valueIndex = last;
                if (v >= xEnd)
                    return;
                i = last + 1;
                continue;
            }
            if (!segment(x - 2, last))
                return;
            // Transitions in columns 40 and 41 set filledX to 41, so a transition in column 42
            // takes the filled branch above.
            if (x == previousX + 1)
                filledX = x; // the next column's transition starts filling
            previousX = x;
            if (Crowded(last, x)) {
                // Many transitions in one column draw two crossings there: the second one
                // now, with the value of the column's last change.
                last = LastInColumn(last, x);
                lastTime = TimeAt(last);
                filledX = x;
                // This second call, at the same x, draws a zero-width segment: a second crossing
                // in the column with the column's last value.
                if (!segment(x - 2, last))
                    return;
            }
            i = last + 1;
        }
        // The last value runs on to the database's current time, or no further than the point
        // where segment returns early.
        if (count > first && now != lastTime)
            segment(X(now), valueIndex);
    }

    int AnalogY(double value) const
    {
        const CSWaveCanvasInfo &row = *item.row;
        // The row's bottom drawing line is value + offset = 0, and larger values go up. Position
        // 100, height 50, offset 0, scale 2 and value 10 give 148 - 20 = 128.
        double y = (row.GetPosition() + row.GetHeight() - 2) - (value + row.GetOffset()) * row.GetScale();
        y = std::round(y);
        // NaN and far-off values are clamped so that the int cast is defined.
        if (!(y > -2147483644.0))
            return -INT_MAX;
        if (y >= 2147483644.0)
            return INT_MAX;
        return static_cast<int>(y);
    }

    void DrawAnalog(int first, bool step, bool isSigned) const
    {
        Polylines lines(display, drawable, left - 32, right + 32);
        int prevX = 0, prevY = 0;
        int64_t prevTime = -1;
        // Starts two points before the first one in view, so that the line coming in from the left
        // edge is drawn.
        const int start = std::max(first - 2, 0);
        for (int i = start; i < count; ++i) {
            const int64_t time = TimeAt(i);
            // Of several points at one time, only the first is drawn.
            if (i > start && time == prevTime)
                continue;
            const int canvasY = AnalogY(object->GetDoubleValue(i, isSigned));
            // The item's box grows to cover any value drawn outside the row, so Tk redraws and
            // picks that area too.
            if (canvasY >= item.header.y2)
                item.header.y2 = canvasY == INT_MAX ? INT_MAX : canvasY + 1;
            else if (canvasY <= item.header.y1)
                item.header.y1 = canvasY;
            const int x = X(time), y = CSCanvasToDrawableY(item.canvas, canvasY);
            if (i == start) {
                HatchIfFirst(i, time, true);
            } else {
                lines.Add(prevX, prevY, item.levelGC);
                // Step format holds the old value until the new time and then jumps. Otherwise the
                // points are joined directly.
                if (step)
                    lines.Add(x, prevY, item.levelGC);
                lines.Add(x, y, item.levelGC);
                if (prevX >= xEnd)
                    return;
            }
            prevX = x;
            prevY = y;
            prevTime = time;
        }
        if (count > start && now != prevTime) {
            lines.Add(prevX, prevY, item.levelGC);
            lines.Add(X(now), prevY, item.levelGC);
        }
    }

    void DrawName() const
    {
        const CString &name = object->GetFullName();
        // The name starts 4 pixels inside the window's left edge, above the baseline that this
        // spare height F gives.
        const int F = (bottom - top + 1) - item.lineHeight;
        Tk_DrawChars(display, drawable, item.textGC, item.font, name.c_str(), name.GetLength(),
                     left + 4, bottom - item.descent - F - F / 2);
    }
};

void Display(Tk_Canvas canvas, Tk_Item *header, ::Display *display, Drawable drawable, int x,
             int, int width, int)
{
    CSWaveCanvasLocker lock;
    WaveItem &item = *ItemOf(header);
    // A missing levelGC means the item was never configured.
    if (!item.file || !item.row || !item.levelGC)
        return;
    CSWvWaveFile &file = *item.file;
    CSMutexLocker fileLock(file.GetLock());
    const CSWaveCanvasInfo &row = *item.row;
    const int position = row.GetPosition(), height = row.GetHeight();
    CSWvWaveObject *object = row.GetObject();
    if (!object) {
        const int x1 = CSCanvasToDrawableX(canvas, header->x1), x2 = CSCanvasToDrawableX(canvas, header->x2);
        // A separator row is a bar 2 pixels inside its top and bottom edges, drawn only when the
        // row is taller than 4 pixels.
        if (height > 4 && x2 > x1)
            XFillRectangle(display, drawable, item.levelGC, x1, CSCanvasToDrawableY(canvas, position + 2),
                           static_cast<unsigned>(x2 - x1), static_cast<unsigned>(height - 4));
        return;
    }
    const double scale = file.GetScale();
    const CSCanvasWindow window = CSGetCanvasWindow(canvas);
    // The time one pixel left of the area to redraw. x 101 with scale 0.5 gives 200, and the cap
    // keeps the cast within int64.
    const int64_t left = x > 0 ? static_cast<int64_t>(std::min((x - 1) / scale, 9.2e18)) : 0;
    // The object's lock for the whole row (after the canvas's and the database's): the
    // painter reads its points without locking each.
    struct ObjectLocker {
        CSWvWaveObject &object;
        explicit ObjectLocker(CSWvWaveObject &locked) : object(locked) { object.Lock(); }
        ~ObjectLocker() { object.UnLock(); }
    } objectLock(*object);
    int first = object->FindWaveIndexNoLock(left, INT_MAX);
    const int count = object->GetNumWavesNoLock();
    // A negative index with points present means none is at or before left, so drawing starts at
    // the first point.
    if (first < 0) {
        if (count == 0)
            return;
        first = 0;
    }
    // The right edge is refreshed, so the box follows the database time even before _updateBBoxes
    // runs.
    header->x2 = RightEdge(file);
    RowPainter painter{item, display, drawable, object, scale, file.GetMaxTime(),
                       CSCanvasToDrawableY(canvas, position + 1),
                       CSCanvasToDrawableY(canvas, position + height - 2), position + 1,
                       position + height - 2, CSCanvasToDrawableX(canvas, window.left),
                       CSCanvasToDrawableX(canvas, window.right), 0, count};
    painter.xEnd = std::min(painter.right, CSCanvasToDrawableX(canvas, x + width));
    CSWvWaveRadix radix = row.GetRadix();
    // An automatic radix takes the database's choice. Decimal makes analog values signed, and
    // symbolic makes a logic value draw as a bus.
    if (radix == CSWvRadixAuto)
        radix = file.GetAutoRadixType();
    if (row.GetFormat() != CSWvFormatDigital)
        painter.DrawAnalog(first, row.GetFormat() == CSWvFormatAnalogStep, radix == CSWvRadixDecimal);
    else if (object->IsLogicValue() && radix != CSWvRadixSymbolic)
        painter.DrawLevels(first);
    else
        painter.DrawBus(first, radix);
    if (file.GetShowNamesOverlaid())
        painter.DrawName();
}

double Point(Tk_Canvas, Tk_Item *header, double *point)
{
    CSWaveCanvasLocker lock;
    WaveItem &item = *ItemOf(header);
    const double px = point[0], py = point[1];
    const double end = item.file ? item.file->GetScale() * static_cast<double>(item.file->GetMaxTime()) : 0;
    // Inside the band y1 <= y < y2 and 0 <= x <= the current time's x, the distance is 0.
    if (py >= header->y1 && py < header->y2 && px >= 0 && px <= end)
        return 0;
    // Only the vertical distance is counted. With y1 40, y2 59 and py 65, the result is 7.
    return std::max(0.0, py >= header->y1 ? py - header->y2 + 1 : header->y1 - py);
}

int Area(Tk_Canvas, Tk_Item *header, double *rect)
{
    CSWaveCanvasLocker lock;
    WaveItem &item = *ItemOf(header);
    // -1 tells Tk the area lies wholly outside an item whose database or row is gone.
    if (!item.file || !item.row)
        return -1;
    CSMutexLocker fileLock(item.file->GetLock());
    // The row's box from time 0 to the current time is passed to CSOvalToArea as an oval.
    double oval[4] = {0, static_cast<double>(item.row->GetPosition()),
                      item.file->GetScale() * static_cast<double>(item.file->GetMaxTime()),
                      static_cast<double>(item.row->GetPosition() + item.row->GetHeight() - 1)};
    return CSOvalToArea(oval, rect);
}

void Scale(Tk_Canvas canvas, Tk_Item *header, double, double, double factor, double)
{
    CSWaveCanvasLocker lock;
    // Changes the database's time scale, which is shared by all rows, and not this item. The
    // origin arguments are ignored.
    CSScaleWaveFile(ItemOf(header)->file, canvas, ItemOf(header)->scaleCall, factor);
    ComputeBBox(*ItemOf(header));
}

// TK_CONFIG_OBJS makes Tk pass Tcl_Obj arguments to Create, Configure and Coords.
Tk_ItemType g_waveformType = {
    "waveform", sizeof(WaveItem), Create, g_configSpecs, Configure, Coords, Delete, Display,
    TK_CONFIG_OBJS, Point, Area, CSWaveNoPostscript, Scale, Translate, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr,
};

// Queued by other threads to the main thread: the box updates of a database.
int RunBoxEvent(Tcl_Event *event, int)
{
    CSWvWaveFile *file = reinterpret_cast<CSWvWaveFileTclEvent *>(event)->file;
    // The handle is checked again on the main thread, so an event queued before the database went
    // away runs nothing. Returning 1 tells Tcl the event is done.
    if (CSWvWaveFile::ConvertToPtr(reinterpret_cast<long>(file)) == file)
        file->RunQueuedBoxUpdates();
    return 1;
}

Tcl_ThreadId CanvasThread()
{
    return CSTheKorvanProcess().mainThread;
}

void ForgetDestroyedCanvas(ClientData data, XEvent *event)
{
    // Only DestroyNotify, of the StructureNotify events, clears the database's canvas.
    if (event->type == DestroyNotify)
        static_cast<CSWvWaveFile *>(data)->MainCanvasDestroyed();
}

} // namespace

void CSScaleWaveFile(CSWvWaveFile *file, Tk_Canvas canvas, unsigned &itemCall, double factor)
{
    if (!file)
        return;
    CSMutexLocker lock(file->GetLock());
    // A later item of the same call finds the scale the call made.
    const bool sameCall = g_scaleCall.file == file && g_scaleCall.canvas == canvas &&
                          g_scaleCall.factor == factor && g_scaleCall.result == file->GetScale() &&
                          itemCall != g_scaleCall.number;
    // With three items and canvas scale by 2, the first doubles the scale and opens call n, and
    // the other two only record n. A second scale before idle time finds the first item already at
    // n and doubles the scale again.
    if (!sameCall) {
        // Only the first call since the last idle end schedules EndScaleCall, so one idle handler
        // closes each call.
        if (!g_scaleCall.file)
            Tcl_DoWhenIdle(EndScaleCall, nullptr);
        file->SetScale(file->GetScale() * factor);
        g_scaleCall = {file, canvas, factor, file->GetScale(), g_scaleCall.number + 1};
    }
    itemCall = g_scaleCall.number;
}

int CSItemFileArgument(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[], const char *tooFew,
                       const char *invalid, CSWvWaveFile *&file)
{
    // Reset first so that a caller sees a null file on every error return.
    file = nullptr;
    if (objc < 2) {
        CSAppendItemError(interp, tooFew);
        return TCL_ERROR;
    }
    long handle = 0;
    if (Tcl_GetLongFromObj(interp, objv[0], &handle) != TCL_OK)
        return TCL_ERROR;
    file = CSWvWaveFile::ConvertToPtr(handle);
    if (!file) {
        CSAppendItemError(interp, invalid);
        return TCL_ERROR;
    }
    return TCL_OK;
}

void CSCreateWaveformItemType()
{
    Tk_CreateItemType(&g_waveformType);
}

void CSWaveformItemForgetRow(void *item, CSWaveCanvasInfo *row)
{
    auto *wave = static_cast<WaveItem *>(item);
    // Cleared only if the item still shows this row.
    if (wave->row == row)
        wave->row = nullptr;
}

// ---- the database's side

void CSWvWaveFile::SetCanvas(void *canvas)
{
    // Setting the same canvas again would delete and re-add the handler for nothing.
    if (canvas == m_canvas)
        return;
    // The handler leaves the old canvas window before the switch, so each database keeps at most
    // one handler.
    if (m_canvasWindow)
        Tk_DeleteEventHandler(static_cast<Tk_Window>(m_canvasWindow), StructureNotifyMask,
                              ForgetDestroyedCanvas, this);
    m_canvas = canvas;
    m_canvasWindow = canvas ? Tk_CanvasTkwin(static_cast<Tk_Canvas>(canvas)) : nullptr;
    if (m_canvasWindow)
        Tk_CreateEventHandler(static_cast<Tk_Window>(m_canvasWindow), StructureNotifyMask,
                              ForgetDestroyedCanvas, this);
}

void CSWvWaveFile::ForgetCanvases()
{
    SetCanvas(nullptr);
    // A box update still queued finds the database gone (RunBoxEvent).
    CSWaveItemsForgetFile(this);
}

void CSWvWaveFile::QueueBoxUpdates()
{
    Tcl_ThreadId thread = CanvasThread();
    // The exchange queues at most one event until RunQueuedBoxUpdates clears the flag. Without a
    // main thread, nothing is queued.
    if (!thread || m_boxEventQueued.exchange(true))
        return;
    QueueTclEvent(thread, RunBoxEvent);
}

void CSWvWaveFile::RunQueuedBoxUpdates()
{
    CSWaveCanvasLocker lock;
    // The flag is cleared before the work, so updates requested while it runs queue a new event.
    m_boxEventQueued = false;
    // Takes and resets the lowest row that was waiting for a recompute. INT_MAX means none.
    const int first = m_recomputeFrom.exchange(INT_MAX);
    if (first != INT_MAX)
        RecomputeBBoxes(first);
    _updateBBoxes();
}

void CSWvWaveFile::RecomputeBBoxes(int first)
{
    if (g_liveItems.load() == 0)
        return;
    first = std::max(first, 0);
    // Off the main thread or without the canvas lock, only the lowest row to recompute is
    // recorded. The loop only ever lowers it: pending 5 and first 2 give 2, while first 7 leaves
    // 5.
    if (!CSOnMainThread() || !CSWaveCanvasLockHeld()) {
        int pending = m_recomputeFrom.load();
        while (first < pending && !m_recomputeFrom.compare_exchange_weak(pending, first)) {
        }
        QueueBoxUpdates();
        return;
    }
    CSMutexLocker lock(m_lock);
    // Every row from first to the end is recomputed, since a change in one row's layout moves the
    // rows below it.
    for (size_t i = static_cast<size_t>(first); i < m_display.size(); ++i) {
        if (auto *item = static_cast<WaveItem *>(m_display[i]->GetCanvasItem()))
            ComputeBBox(*item);
    }
}

int CSWvWaveFile::UpdateBBoxes()
{
    // 0 means nothing was done or queued; 1 means the boxes were updated or an update was queued.
    if (!IsConnected())
        return 0;
    {
        CSMutexLocker lock(m_lock);
        if (m_display.empty())
            return 0;
        // A first row without an item returns 1 with no work done.
        if (!m_display.front()->GetCanvasItem())
            return 1;
        // With the right edge unchanged since the last update, there is nothing to redraw.
        if (RightEdge(*this) == m_itemsRight.load())
            return 0;
    }
    if (CSOnMainThread() && CSWaveCanvasLockHeld())
        _updateBBoxes();
    else
        QueueBoxUpdates();
    return 1;
}

void CSWvWaveFile::_updateBBoxes()
{
    CSWaveCanvasLocker canvasLock;
    CSMutexLocker lock(m_lock);
    if (m_display.empty())
        return;
    auto *first = static_cast<WaveItem *>(m_display.front()->GetCanvasItem());
    if (!first)
        return;
    const int right = RightEdge(*this);
    const CSCanvasWindow window = CSGetCanvasWindow(first->canvas);
    // oldEnd is the time of the items' previous right edge and now the time of the new one. The
    // window is widened by one time unit on each side.
    const double oldEnd = first->header.x2 / m_scale, now = static_cast<double>(GetMaxTime());
    const double timeLeft = window.left / m_scale - 1, timeRight = window.right / m_scale + 1;
    // Growth is redrawn only when the old end or the new end can be seen. Otherwise only the boxes
    // change.
    const bool redraw = (oldEnd >= timeLeft && oldEnd <= timeRight) || (now >= timeLeft && now <= timeRight);
    for (size_t i = m_display.size(); i-- > 0;) {
        auto *item = static_cast<WaveItem *>(m_display[i]->GetCanvasItem());
        if (!item)
            continue;
        item->header.x2 = right;
        const int y1 = item->header.y1, y2 = item->header.y2;
        const CSCanvasWindow itemWindow = CSGetCanvasWindow(item->canvas);
        // Only an item whose top or bottom line lies in its canvas window is redrawn, from its
        // lastTime's x to the new right edge.
        if (redraw && ((y1 >= itemWindow.top && y1 <= itemWindow.bottom) ||
                       (y2 >= itemWindow.top && y2 <= itemWindow.bottom)))
            Tk_CanvasEventuallyRedraw(item->canvas,
                                      static_cast<int>(m_scale * static_cast<double>(item->lastTime) - 0.5),
                                      y1, right, y2);
        CSWvWaveObject *object = m_display[i]->GetObject();
        // lastTime moves on for every row, seen or not, so the next redraw starts where this one
        // ended.
        item->lastTime = object ? object->GetLastWaveTime() : 0;
    }
    // Recorded so that UpdateBBoxes can skip the work while the right edge stays the same.
    m_itemsRight = right;
}

int64_t CSWvWaveFile::FindClosestTime(double x, double y, double tolerance)
{
    CSWaveCanvasLocker canvasLock;
    CSMutexLocker lock(m_lock);
    const double scaled = x / m_scale;
    // The time under x, clamped to the int64 range. NaN gives INT64_MIN + 1.
    const int64_t t = !(scaled > -9.2e18) ? INT64_MIN + 1 : scaled > 9.2e18 ? INT64_MAX : static_cast<int64_t>(scaled);
    const int yi = static_cast<int>(std::clamp(y, double{INT_MIN}, double{INT_MAX}));
    for (CSWaveCanvasInfo *row : m_display) {
        CSWvWaveObject *object = row->GetObject();
        // Only a row with an item and an object whose pixel lines contain y is searched.
        if (!row->GetCanvasItem() || !object || yi < row->GetPosition() ||
            yi > CSWvAddPixels(row->GetPosition(), row->GetHeight() - 1))
            continue;
        int index = object->FindWaveIndex(t, INT_MAX);
        const int count = object->GetNumWaves();
        if (index < 0) {
            // An empty object in the row under y ends the search, so later rows are not looked at.
            if (count == 0)
                break;
            index = 0;
        }
        int64_t best = object->GetWaveAt(index)->GetTime();
        // The point from the search and the one after it are compared, and the one nearer t wins.
        // With t 200 and points at 180 and 230, 180 is kept.
        if (index + 1 < count) {
            const int64_t next = object->GetWaveAt(index + 1)->GetTime();
            if (std::abs(static_cast<double>(next) - static_cast<double>(t)) <
                std::abs(static_cast<double>(best) - static_cast<double>(t)))
                best = next;
        }
        // The tolerance is in canvas pixels. With scale 0.5, point 180 is 10 pixels from x 100, so
        // it is returned only when the tolerance is at least 10.
        if (std::abs(x - static_cast<double>(best) * m_scale) <= tolerance)
            return best;
    }
    // With no point near enough, the time under x is returned, kept between 0 and the database's
    // current time.
    return std::clamp<int64_t>(t, 0, GetMaxTime());
}
