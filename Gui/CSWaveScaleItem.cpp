// The "wavescale" canvas item: the wave window's time ruler, major ticks with time labels
// and minor ticks at the scale of one waveform database.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <string>

#include "Gui/CSWaveItem.h"
#include "Gui/CSWvWaveFile.h"

namespace {

// Tk's record of one ruler item. The header comes first because Tk allocates sizeof(WaveScaleItem)
// and hands out the Tk_Item pointer, which ItemOf casts back. top and bottom are the ruler's
// canvas y range. scaleCall is this item's share of CSScaleWaveFile's once-per-call bookkeeping.
struct WaveScaleItem {
    Tk_Item header;
    XColor *outline, *label;
    GC tickGC, textGC;
    Tk_Font font;
    int charWidth, lineHeight;
    int top, bottom;
    CSWvWaveFile *file; // null once the database is gone
    unsigned scaleCall;
};

// Multiplied by the database's scale in pixels per fs, this gives the ruler's right edge. ScaleOf
// is 0 without a database, so the edge is then 0.
constexpr double kLastTime = 9223372036854775808.0; // 2^63 fs: the ruler has no end

// The tick colour feeds tickGC and the label colour feeds textGC. Both may be null, and
// CSMakeItemGC then uses black.
Tk_ConfigSpec g_configSpecs[] = {
    {TK_CONFIG_COLOR, "-outline", nullptr, nullptr, "green", offsetof(WaveScaleItem, outline),
     TK_CONFIG_NULL_OK, nullptr},
    {TK_CONFIG_COLOR, "-labelcolor", nullptr, nullptr, "orange", offsetof(WaveScaleItem, label),
     TK_CONFIG_NULL_OK, nullptr},
    {TK_CONFIG_CUSTOM, "-state", nullptr, nullptr, nullptr,
     offsetof(WaveScaleItem, header) + offsetof(Tk_Item, state), TK_CONFIG_NULL_OK, CSWaveStateOption()},
    {TK_CONFIG_CUSTOM, "-tags", nullptr, nullptr, nullptr, 0, TK_CONFIG_NULL_OK, CSWaveTagsOption()},
    {TK_CONFIG_FONT, "-font", nullptr, nullptr, "TkDefaultFont", offsetof(WaveScaleItem, font), 0,
     nullptr},
    {TK_CONFIG_END, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr},
};

WaveScaleItem &ItemOf(Tk_Item *item)
{
    return *reinterpret_cast<WaveScaleItem *>(item);
}

double ScaleOf(const WaveScaleItem &item)
{
    return item.file ? item.file->GetScale() : 0;
}

// The box always starts at x 0. For example, scale 0.001 gives 9.2e15 pixels, which CSPixelEdge
// turns into INT_MAX.
void ComputeBBox(WaveScaleItem &item)
{
    item.header.x1 = 0;
    item.header.y1 = item.top;
    item.header.x2 = CSPixelEdge(ScaleOf(item) * kLastTime);
    item.header.y2 = item.bottom;
}

void FreeResources(WaveScaleItem &item, Display *display)
{
    CSFreeItemGC(display, item.tickGC);
    CSFreeItemGC(display, item.textGC);
    Tk_FreeOptions(g_configSpecs, reinterpret_cast<char *>(&item), display, 0);
}

// Options are applied first, then everything derived from them. The bottom depends on the font:
// top 0, linespace 15 and descent 3 give bottom 22. Coords and Translate later shift bottom by the
// same amount as top instead of recomputing it.
int Configure(Tcl_Interp *interp, Tk_Canvas canvas, Tk_Item *header, int objc,
              Tcl_Obj *const objv[], int flags)
{
    CSWaveCanvasLocker lock;
    WaveScaleItem &item = ItemOf(header);
    if (CSConfigureItem(interp, canvas, g_configSpecs, objc, objv, &item, flags) != TCL_OK)
        return TCL_ERROR;
    Tk_Window window = Tk_CanvasTkwin(canvas);
    const CSFontSizes sizes = CSMeasureFont(item.font);
    item.charWidth = sizes.charWidth;
    Tk_FontMetrics metrics{};
    Tk_GetFontMetrics(item.font, &metrics);
    item.lineHeight = metrics.linespace;
    item.tickGC = CSMakeItemGC(window, item.tickGC, item.outline, item.font);
    item.textGC = CSMakeItemGC(window, item.textGC, item.label, item.font);
    item.bottom = item.top + item.lineHeight + sizes.descent + 4;
    ComputeBBox(item);
    return TCL_OK;
}

// The words are the database handle, the top y, then options. Nothing is allocated before
// Configure, so only its failure frees resources. The item joins CSWaveItemAdd's list only after
// success.
int Create(Tcl_Interp *interp, Tk_Canvas canvas, Tk_Item *header, int objc, Tcl_Obj *const objv[])
{
    CSWaveCanvasLocker lock;
    WaveScaleItem &item = CSStartItem<WaveScaleItem>(canvas, header);
    if (CSItemFileArgument(interp, objc, objv, "Too few arguments to Scale, require wvFileHandle y-coordtop",
                           "Invalid Scale file handle", item.file) != TCL_OK)
        return TCL_ERROR;
    double top = 0;
    if (Tk_CanvasGetCoordFromObj(interp, canvas, objv[1], &top) != TCL_OK)
        return TCL_ERROR;
    // The value is clamped before the cast because converting a double beyond int's range is
    // undefined.
    item.top = static_cast<int>(std::clamp(top, -1e9, 1e9));
    if (Configure(interp, canvas, header, objc - 2, objv + 2, 0) != TCL_OK) {
        FreeResources(item, Tk_Display(Tk_CanvasTkwin(canvas)));
        return TCL_ERROR;
    }
    CSWaveItemAdd(&item.file);
    return TCL_OK;
}

// The item is unregistered first, so a later database end cannot write into the record being
// freed.
void Delete(Tk_Canvas, Tk_Item *header, Display *display)
{
    CSWaveCanvasLocker lock;
    WaveScaleItem &item = ItemOf(header);
    CSWaveItemRemove(&item.file);
    FreeResources(item, display);
}

// Only the top can be set, and there is no query form. The height stays the same: top 10 and
// bottom 32 moved to 50 give bottom 72.
int Coords(Tcl_Interp *interp, Tk_Canvas canvas, Tk_Item *header, int objc, Tcl_Obj *const objv[])
{
    CSWaveCanvasLocker lock;
    WaveScaleItem &item = ItemOf(header);
    if (objc != 1) {
        CSAppendItemError(interp, "Expecting exactly one argument");
        return TCL_ERROR;
    }
    double top = 0;
    if (Tk_CanvasGetCoordFromObj(interp, canvas, objv[0], &top) != TCL_OK)
        return TCL_ERROR;
    const int newTop = static_cast<int>(std::clamp(top, -1e9, 1e9));
    item.bottom += newTop - item.top;
    item.top = newTop;
    ComputeBBox(item);
    return TCL_OK;
}

// dx is ignored, so the ruler keeps starting at x 0.
void Translate(Tk_Canvas, Tk_Item *header, double, double dy)
{
    CSWaveCanvasLocker lock;
    WaveScaleItem &item = ItemOf(header);
    const int step = static_cast<int>(std::clamp(dy, -1e9, 1e9));
    item.top += step;
    item.bottom += step;
    ComputeBBox(item);
}

// Only the x factor counts. It changes the database's scale, which every item of that database
// shares, and the box follows.
void Scale(Tk_Canvas canvas, Tk_Item *header, double, double, double factor, double)
{
    CSWaveCanvasLocker lock;
    WaveScaleItem &item = ItemOf(header);
    CSScaleWaveFile(item.file, canvas, item.scaleCall, factor);
    ComputeBBox(item);
}

// A point is inside when y1 <= y < y2 and x runs from 0 to the unclamped right edge. Otherwise
// only the vertical distance counts, so a point beside the ruler within its rows also gets 0. With
// y1 10 and y2 32, y 40 gives 8.
double Point(Tk_Canvas, Tk_Item *header, double *point)
{
    CSWaveCanvasLocker lock;
    const double px = point[0], py = point[1];
    if (py >= header->y1 && py < header->y2 && px >= 0 && px <= ScaleOf(ItemOf(header)) * kLastTime)
        return 0;
    return std::max(0.0, py >= header->y1 ? py - header->y2 : header->y1 - py);
}

// The oval also uses the unclamped right edge, not the int box edge.
int Area(Tk_Canvas, Tk_Item *header, double *rect)
{
    CSWaveCanvasLocker lock;
    WaveScaleItem &item = ItemOf(header);
    double oval[4] = {0, static_cast<double>(item.top), ScaleOf(item) * kLastTime,
                      static_cast<double>(item.bottom)};
    return CSOvalToArea(oval, rect);
}

// NaN and values below -9.2e18 give INT64_MIN / 2, and values above 9.2e18 give INT64_MAX / 2.
// This keeps Display's times within half of int64's range.
int64_t Saturated(double value)
{
    if (!(value > -9.2e18))
        return INT64_MIN / 2;
    return value > 9.2e18 ? INT64_MAX / 2 : static_cast<int64_t>(value);
}

void Display(Tk_Canvas canvas, Tk_Item *header, ::Display *display, Drawable drawable, int, int,
             int, int)
{
    CSWaveCanvasLocker lock;
    WaveScaleItem &item = ItemOf(header);
    const double scale = ScaleOf(item);
    // Nothing is drawn without a database or before a Configure has made the GCs.
    if (!(scale > 0) || !item.tickGC)
        return;
    const CSCanvasWindow window = CSGetCanvasWindow(canvas);
    // The window's pixel range is turned into fs, rounded outward.
    int64_t left = Saturated(std::floor(window.xOrigin / scale));
    int64_t right = Saturated(std::ceil((window.xOrigin + window.width) / scale));
    if (right <= left)
        return;
    // The major step works like this: p is the smallest power of ten at least a tenth of the span
    // (1 when the tenth is below 2), and major is p's tenth but at least 10. It is then multiplied
    // by 5 until it spans 30 pixels. Example: scale 0.01 over window 0..1000 px gives span
    // 0..100000 fs, p 10000, major 1000 (10 px), then 5000 (50 px).
    const int64_t w = (right - left) / 10;
    int64_t p = 1;
    if (w >= 2) {
        while (p < w)
            p *= 10;
    }
    int64_t major = std::max<int64_t>(p / 10, 10);
    auto pixels = [&](int64_t step) { return static_cast<double>(step) * scale; };
    // The bounds stop the multiplication before the step overflows.
    while (pixels(major) >= 0 && pixels(major) < 30 && major < INT64_MAX / 10)
        major *= 5;
    major = std::max<int64_t>(major, 10);
    // Integer division rounds toward zero, so left drops to a multiple of major for times from 0
    // up, and right ends past the window: 100000 becomes 105000.
    left = (left / major) * major;
    right = (right / major + 1) * major;
    // There are ten minor steps per major one, drawn only when one spans at least 3 pixels: 500 fs
    // at scale 0.01 is 5 pixels.
    const double minor = static_cast<double>(major) * 0.1;
    const bool minorTicks = pixels(1) * minor >= 3;
    const int top = CSCanvasToDrawableY(canvas, item.top);
    const int baseline = top + item.lineHeight + 2;
    bool firstLabel = true;
    int labelEnd = 0;
    // Major ticks are 8 pixels long. Each label is centred on its tick, with its width estimated
    // as characters times charWidth, and is drawn only when it starts more than 4 pixels past the
    // last drawn label, so crowded labels are skipped.
    for (int64_t t = left; t < right; t += major) {
        const int x = CSCanvasToDrawableX(canvas, pixels(t));
        XDrawLine(display, drawable, item.tickGC, x, top, x, top + 8);
        std::string label = CSWvWaveFile::GetFormattedTime(t);
        std::erase(label, ' ');
        const int width = static_cast<int>(label.size()) * item.charWidth;
        const int labelLeft = x - width / 2;
        if (firstLabel || labelLeft > labelEnd) {
            Tk_DrawChars(display, drawable, item.textGC, item.font, label.data(),
                         static_cast<int>(label.size()), labelLeft, baseline);
            labelEnd = labelLeft + width + 4;
            firstLabel = false;
        }
        if (!minorTicks)
            continue;
        for (int k = 1; k <= 9; ++k) {
            const int minorX = CSCanvasToDrawableX(canvas, (static_cast<double>(t) + k * minor) * scale);
            // The middle minor tick (k 5) is 6 pixels long and the others 4.
            XDrawLine(display, drawable, item.tickGC, minorX, top, minorX, top + (k == 5 ? 6 : 4));
        }
    }
}

// TK_CONFIG_OBJS in the flags slot makes Tk pass the words as Tcl objects. The null entries give
// the item no text editing.
Tk_ItemType g_scaleType = {
    "wavescale", sizeof(WaveScaleItem), Create, g_configSpecs, Configure, Coords, Delete, Display,
    TK_CONFIG_OBJS, Point, Area, CSWaveNoPostscript, Scale, Translate, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr,
};

} // namespace

void CSCreateWaveScaleItemType()
{
    Tk_CreateItemType(&g_scaleType);
}
