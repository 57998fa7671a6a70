// The "coverage" canvas item: the IDE's coverage list, one row per record of the attached
// coverage database and a totals row. A label item draws the file names; a data item draws
// the numbers, a percentage bar and a strip that shows line by line which code ran. Both
// read the database of the one CSCodeCovInterface; each has the object command
// ::Korvan::CovObject<n>.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "Gui/CSCodeCovInterface.h"
#include "Gui/CSTclObj.h"
#include "Gui/CSWaveItem.h"
#include "Gui/GuiInternal.h"

namespace {

// Pixels added to the text height to make each row's height; see RowHeight.
constexpr int kLineSpacing = 2;
// Area colours by index: 0 is the hit part of a bar and lines run more than once, 1 the bar and
// strip background, 2 lines never run, and 3 excluded lines and disabled records' strips.
constexpr int kAreaColors = 4;

// header must stay the first member: Tk allocates sizeof(CovItem) for each item and passes a
// Tk_Item pointer, which ItemOf casts back.
struct CovItem {
    Tk_Item header;
    int isLabel; // the file names; else the numbers, bars and strips
    int x, y;
    Tk_Font font;
    Tk_3DBorder selBorder;
    int selBorderWidth;
    XColor *selForeground;
    int rightJustify, showFullPath, refresh;
    XColor *lineColor, *labelColor, *disabledColor;
    XColor *areaColor[kAreaColors];
    GC lineGC, labelGC, disabledGC, selGC;
    GC areaGC[kAreaColors];
    // textHeight is measured from a one-character layout of "0", and descent comes from the font's
    // metrics; RowHeight and Baseline build on both.
    int textHeight, descent;
    // Only label items set labelWidth, to the widest label plus x - 1.
    int labelWidth;
    // Right edges (exclusive) of a data item's #Lines, #Hits and percent columns, set by
    // ComputeLayout.
    int linesEdge, hitsEdge, percentEdge;
    // Sums over all records of their code lines and lines hit, shown in the totals row.
    long long totalLines, totalHits;
    Tk_Canvas canvas;
    Tcl_Interp *interp;
    char *commandName; // owned (ckalloc)
    // CovCommandDeleted nulls this when Tcl removes the command first, so Delete does not delete
    // it again.
    Tcl_Command command;
};

// Numbers the item commands so that each gets a distinct name; it only ever counts up.
std::atomic<unsigned> g_covCounter{0};

Tk_CustomOption g_commandOption = CSItemCommandOption(offsetof(CovItem, commandName));

// The default font and selection colours are the ones the wave window's items use (X11 Tk
// has no system colour names).
Tk_ConfigSpec g_specs[] = {
    {TK_CONFIG_CUSTOM, "-tags", nullptr, nullptr, nullptr, 0, TK_CONFIG_NULL_OK, CSWaveTagsOption()},
    {TK_CONFIG_CUSTOM, "-state", nullptr, nullptr, nullptr,
     offsetof(CovItem, header) + offsetof(Tk_Item, state), TK_CONFIG_NULL_OK, CSWaveStateOption()},
    {TK_CONFIG_FONT, "-font", nullptr, nullptr, "TkDefaultFont", offsetof(CovItem, font), 0, nullptr},
    {TK_CONFIG_BORDER, "-selectbackground", "selectBackground", "Foreground", "#c3c3c3",
     offsetof(CovItem, selBorder), TK_CONFIG_NULL_OK, nullptr},
    {TK_CONFIG_COLOR, "-selectforeground", "selectForeground", "Background", "#000000",
     offsetof(CovItem, selForeground), TK_CONFIG_NULL_OK, nullptr},
    {TK_CONFIG_INT, "-selectborderwidth", "selectBorderWidth", "BorderWidth", "1",
     offsetof(CovItem, selBorderWidth), 0, nullptr},
    {TK_CONFIG_BOOLEAN, "-rightjustify", nullptr, nullptr, "0", offsetof(CovItem, rightJustify), 0,
     nullptr},
    {TK_CONFIG_BOOLEAN, "-showfullpath", nullptr, nullptr, "1", offsetof(CovItem, showFullPath), 0,
     nullptr},
    {TK_CONFIG_BOOLEAN, "-refresh", nullptr, nullptr, "0", offsetof(CovItem, refresh), 0, nullptr},
    {TK_CONFIG_COLOR, "-linecolor", nullptr, nullptr, "grey", offsetof(CovItem, lineColor),
     TK_CONFIG_NULL_OK, nullptr},
    {TK_CONFIG_COLOR, "-labelcolor", nullptr, nullptr, "black", offsetof(CovItem, labelColor),
     TK_CONFIG_NULL_OK, nullptr},
    {TK_CONFIG_COLOR, "-disabledlabelcolor", nullptr, nullptr, "brown",
     offsetof(CovItem, disabledColor), TK_CONFIG_NULL_OK, nullptr},
    {TK_CONFIG_COLOR, "-areacolor1", nullptr, nullptr, "green", offsetof(CovItem, areaColor[0]),
     TK_CONFIG_NULL_OK, nullptr},
    {TK_CONFIG_COLOR, "-areacolor2", nullptr, nullptr, "lightblue", offsetof(CovItem, areaColor[1]),
     TK_CONFIG_NULL_OK, nullptr},
    {TK_CONFIG_COLOR, "-areacolor3", nullptr, nullptr, "red", offsetof(CovItem, areaColor[2]),
     TK_CONFIG_NULL_OK, nullptr},
    {TK_CONFIG_COLOR, "-areacolor4", nullptr, nullptr, "yellow", offsetof(CovItem, areaColor[3]),
     TK_CONFIG_NULL_OK, nullptr},
    {TK_CONFIG_CUSTOM, "-itemcommand", nullptr, nullptr, nullptr, 0, TK_CONFIG_NULL_OK,
     &g_commandOption},
    {TK_CONFIG_END, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr},
};

// The cast is valid because header is the first member of CovItem and Tk allocates sizeof(CovItem)
// for every item of this type.
CovItem &ItemOf(Tk_Item *header)
{
    return *reinterpret_cast<CovItem *>(header);
}

CSCodeCovInterface &Coverage()
{
    return CSCodeCovInterface::GetCodeCovInterface();
}

// Clamping to ±1e9 keeps the double-to-int conversion in range: 3e9 becomes 1000000000.
int Clamp(double value)
{
    return static_cast<int>(std::clamp(value, -1e9, 1e9));
}

int RowHeight(const CovItem &item)
{
    return kLineSpacing + item.textHeight;
}

int TextWidth(Tk_Font font, const std::string &text)
{
    return font ? Tk_TextWidth(font, text.data(), static_cast<int>(text.size())) : 0;
}

// The row's label: the record's full or relative name, "*" when it has exception ranges;
// "Total" for the totals row.
std::string Label(const CovItem &item, int row)
{
    // Row indices run one past the records, and that extra row is the totals row.
    if (row >= Coverage().GetNumEntries())
        return "Total";
    const CSSrcFileCoverage *record = Coverage().GetEntryAt(row);
    std::string label =
        (item.showFullPath ? record->GetFileName() : record->GetRelativeFileName()).str();
    return record->GetExceptionCount() > 0 ? label + "*" : label;
}

// The sample of a number column: the total's digits as zeros, or the heading when that is
// shorter.
std::string Sample(long long total, const char *heading)
{
    // Zeros stand for digits of the same count. 1234567 gives "0000000", while 12345 gives five
    // zeros, fewer than the six characters of "#Lines", so the heading is returned instead.
    std::string digits(std::to_string(total).size(), '0');
    return digits.size() < std::strlen(heading) ? heading : digits;
}

void ComputeLayout(CovItem &item)
{
    const CSCanvasWindow window = CSGetCanvasWindow(item.canvas);
    // One row per record, plus the totals row.
    const int rows = Coverage().GetNumEntries() + 1;
    if (item.isLabel) {
        int widest = 0;
        for (int row = 0; row < rows; ++row)
            widest = std::max(widest, TextWidth(item.font, Label(item, row)));
        // The widest label includes the totals row's "Total".
        item.labelWidth = widest + item.x - 1;
    } else {
        item.totalLines = item.totalHits = 0;
        for (int row = 0; row + 1 < rows; ++row) {
            const CSSrcFileCoverage *record = Coverage().GetEntryAt(row);
            // Negative counts mark totals not yet computed, so they add 0.
            item.totalLines += std::max(record->GetNumCodeLines(), 0);
            item.totalHits += std::max(record->GetNumCodeLinesHit(), 0);
        }
        const int linesWidth = TextWidth(item.font, Sample(item.totalLines, "#Lines"));
        const int hitsWidth = TextWidth(item.font, Sample(item.totalHits, "#Hits"));
        // With x 0, a lines sample 40 pixels wide and a hits sample 30 wide: linesEdge is 44,
        // hitsEdge is 82, and percentEdge is the width of "000%" plus 90.
        item.linesEdge = linesWidth + item.x + 4;
        item.hitsEdge = linesWidth + hitsWidth + item.x + 12;
        item.percentEdge = TextWidth(item.font, "000%") + item.hitsEdge + 8;
    }
    // This is the visible width inside the canvas insets.
    const int width = window.width - 2 * window.inset - 1;
    item.header.x1 = item.x;
    item.header.y1 = item.y;
    // A label item reaches at least its widest label and the window's right edge, so long names
    // extend the scrolled area; a data item spans just the visible width.
    item.header.x2 = item.isLabel ? std::max({width, item.labelWidth, window.right}) : width;
    item.header.y2 = item.y + RowHeight(item) * rows;
}

// A redraw of rows first to last on both canvases of the list, across each one's visible
// width.
void RedrawRows(const CovItem &item, int first, int last)
{
    const int height = RowHeight(item);
    // Both registered canvases are redrawn because a row's selection shows on the label list and
    // the data list alike; an unregistered canvas is skipped.
    for (Tk_Canvas canvas : {Coverage().GetLabelCanvas(), Coverage().GetDataCanvas()}) {
        if (!canvas)
            continue;
        const CSCanvasWindow window = CSGetCanvasWindow(canvas);
        // The span is clipped to the visible window, and nothing is requested when the clipped
        // span is empty. With y 0 and row height 18, rows 2..3 cover 36..72 before clipping.
        const int top = std::max(item.y + first * height, window.top);
        const int bottom = std::min(item.y + (last + 1) * height, window.bottom + 1);
        if (top < bottom)
            Tk_CanvasEventuallyRedraw(canvas, window.left, top, window.right + 1, bottom);
    }
}

void RedrawAll(const CovItem &item)
{
    // last is the record count, so the totals row is included.
    RedrawRows(item, 0, Coverage().GetNumEntries());
}

void FreeItem(CovItem &item, Display *display)
{
    for (GC *gc : {&item.lineGC, &item.labelGC, &item.disabledGC, &item.selGC})
        CSFreeItemGC(display, *gc);
    for (GC &gc : item.areaGC)
        CSFreeItemGC(display, gc);
    Tk_FreeOptions(g_specs, reinterpret_cast<char *>(&item), display, 0);
    // commandName is freed and then nulled, so a second call does not free it again.
    if (item.commandName)
        ckfree(item.commandName);
    item.commandName = nullptr;
}

int Configure(Tcl_Interp *interp, Tk_Canvas canvas, Tk_Item *header, int objc,
              Tcl_Obj *const objv[], int flags)
{
    CSWaveCanvasLocker lock;
    CovItem &item = ItemOf(header);
    // Options are applied first. The font metrics, GCs and layout below all derive from them, so
    // every reconfigure rebuilds them.
    if (CSConfigureItem(interp, canvas, g_specs, objc, objv, &item, flags) != TCL_OK)
        return TCL_ERROR;
    Tk_Window window = Tk_CanvasTkwin(canvas);
    item.descent = CSMeasureFont(item.font).descent;
    int zeroWidth = 0;
    Tk_TextLayout layout =
        Tk_ComputeTextLayout(item.font, "0", 1, 0, TK_JUSTIFY_LEFT, 0, &zeroWidth, &item.textHeight);
    Tk_FreeTextLayout(layout);
    item.lineGC = CSMakeItemGC(window, item.lineGC, item.lineColor);
    item.labelGC = CSMakeItemGC(window, item.labelGC, item.labelColor, item.font);
    item.disabledGC = CSMakeItemGC(window, item.disabledGC, item.disabledColor, item.font);
    for (int i = 0; i < kAreaColors; ++i)
        item.areaGC[i] = CSMakeItemGC(window, item.areaGC[i], item.areaColor[i]);
    // Tk_GetGC hands out GCs shared by value set, so the old selection GC is released before one
    // with the new colours is requested.
    if (item.selGC)
        Tk_FreeGC(Tk_Display(window), item.selGC);
    XGCValues values{};
    // Without selection colours, the screen's black and white pixels are used.
    values.foreground = item.selForeground ? item.selForeground->pixel
                                           : BlackPixelOfScreen(Tk_Screen(window));
    values.background = item.selBorder ? Tk_3DBorderColor(item.selBorder)->pixel
                                       : WhitePixelOfScreen(Tk_Screen(window));
    values.font = Tk_FontId(item.font);
    values.line_width = 1;
    item.selGC = Tk_GetGC(window, GCForeground | GCBackground | GCFont | GCLineWidth, &values);
    // A new font changes text widths, so the column edges and label width are recomputed.
    ComputeLayout(item);
    return TCL_OK;
}

int CovCommand(ClientData data, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);

void CovCommandDeleted(ClientData data)
{
    // Tcl calls this however the command is deleted; clearing the token tells Delete not to delete
    // it again.
    static_cast<CovItem *>(data)->command = nullptr;
}

int Create(Tcl_Interp *interp, Tk_Canvas canvas, Tk_Item *header, int objc, Tcl_Obj *const objv[])
{
    CSWaveCanvasLocker lock;
    CovItem &item = CSStartItem<CovItem>(canvas, header);
    item.canvas = canvas;
    item.interp = interp;
    // The first three words are kind, x and y: kind 0 makes a label item, and any other integer
    // makes a data item.
    if (objc < 3) {
        CSAppendItemError(interp, "Too few arguments to wave, require x-coord y-coord");
        return TCL_ERROR;
    }
    int kind = 0, x = 0, y = 0;
    if (Tcl_GetIntFromObj(interp, objv[0], &kind) != TCL_OK ||
        Tcl_GetIntFromObj(interp, objv[1], &x) != TCL_OK ||
        Tcl_GetIntFromObj(interp, objv[2], &y) != TCL_OK)
        return TCL_ERROR;
    item.isLabel = kind == 0;
    item.x = x;
    item.y = y;
    // The interface keeps one canvas of each kind for RedrawRows, and the most recently created
    // item of a kind takes that slot.
    if (item.isLabel)
        Coverage().SetLabelCanvas(canvas);
    else
        Coverage().SetDataCanvas(canvas);
    // Options start after the three positional words.
    if (Configure(interp, canvas, header, objc - 3, objv + 3, 0) != TCL_OK) {
        FreeItem(item, Tk_Display(Tk_CanvasTkwin(canvas)));
        return TCL_ERROR;
    }
    // The counter makes each command name distinct: the n-th item created, counting from 0, gets
    // CovObject<n> after the namespace prefix.
    const std::string name =
        std::string(kKorvanNamespace) + "CovObject" + std::to_string(g_covCounter++);
    // The name is copied into ckalloc memory because FreeItem releases it with ckfree.
    item.commandName = static_cast<char *>(ckalloc(static_cast<unsigned>(name.size() + 1)));
    std::memcpy(item.commandName, name.c_str(), name.size() + 1);
    // The client data is the item itself, so the command has to go before the item's memory does;
    // Delete removes it.
    item.command =
        Tcl_CreateObjCommand(interp, item.commandName, CovCommand, &item, CovCommandDeleted);
    return TCL_OK;
}

// The item's command goes with it (its client data is the item), and the interface forgets
// a canvas that no longer holds it.
void Delete(Tk_Canvas canvas, Tk_Item *header, Display *display)
{
    CSWaveCanvasLocker lock;
    CovItem &item = ItemOf(header);
    if (item.command) {
        // The token is cleared before deletion, so the deletion callback and any re-entry find it
        // null.
        Tcl_Command command = item.command;
        item.command = nullptr;
        Tcl_DeleteCommandFromToken(item.interp, command);
    }
    // A slot is cleared only while it still points to this canvas, so an item of the same kind on
    // another canvas keeps its registration.
    if (item.isLabel && Coverage().GetLabelCanvas() == canvas)
        Coverage().SetLabelCanvas(nullptr);
    if (!item.isLabel && Coverage().GetDataCanvas() == canvas)
        Coverage().SetDataCanvas(nullptr);
    FreeItem(item, display);
}

int Coords(Tcl_Interp *interp, Tk_Canvas canvas, Tk_Item *header, int objc, Tcl_Obj *const objv[])
{
    CSWaveCanvasLocker lock;
    CovItem &item = ItemOf(header);
    // Without arguments, only x is returned, as a one-element list.
    if (objc == 0) {
        Tcl_Obj *x = Tcl_NewIntObj(item.x);
        Tcl_SetObjResult(interp, Tcl_NewListObj(1, &x));
        return TCL_OK;
    }
    if (objc != 2) {
        CSAppendItemError(interp, "Expecting exactly two arguments");
        return TCL_ERROR;
    }
    double x = 0, y = 0;
    if (Tk_CanvasGetCoordFromObj(interp, canvas, objv[0], &x) != TCL_OK ||
        Tk_CanvasGetCoordFromObj(interp, canvas, objv[1], &y) != TCL_OK)
        return TCL_ERROR;
    // New coordinates are clamped to int range, and the layout is recomputed because the bounding
    // box depends on x and y.
    item.x = Clamp(x);
    item.y = Clamp(y);
    ComputeLayout(item);
    return TCL_OK;
}

void Translate(Tk_Canvas, Tk_Item *header, double dx, double dy)
{
    CSWaveCanvasLocker lock;
    CovItem &item = ItemOf(header);
    // Fractions are truncated: a move by 1.7 shifts one pixel, and a move by -1.7 shifts minus
    // one.
    item.x = Clamp(item.x + std::trunc(dx));
    item.y = Clamp(item.y + std::trunc(dy));
    ComputeLayout(item);
}

// The item keeps its size under canvas scaling.
void Scale(Tk_Canvas, Tk_Item *, double, double, double, double) {}

// Drawing state of one redraw.
struct Painter {
    const CovItem &item;
    Tk_Canvas canvas;
    Display *display;
    Drawable drawable;
    CSCanvasWindow window;

    int DX(int x) const { return CSCanvasToDrawableX(canvas, x); }
    int DY(int y) const { return CSCanvasToDrawableY(canvas, y); }
    // Null GCs (from an empty colour option) and non-positive sizes are skipped. Without the
    // check, a negative width, which a narrow window can produce, would become a huge unsigned
    // size.
    void Fill(GC gc, int x, int y, int width, int height) const
    {
        if (gc && width > 0 && height > 0)
            XFillRectangle(display, drawable, gc, DX(x), DY(y), static_cast<unsigned>(width),
                           static_cast<unsigned>(height));
    }
    int Baseline(int top) const
    {
        // Centres the text in its row: height 18, text height 16 and descent 4 put the baseline at
        // top + 13.
        return top + RowHeight(item) / 2 + item.textHeight / 2 - item.descent;
    }
    // Text ending at the right edge (exclusive).
    void RightAligned(GC gc, const std::string &text, int right, int top) const
    {
        // The text width is subtracted from the edge, so numbers of any length end at the same
        // column.
        Tk_DrawChars(display, drawable, gc, item.font, text.data(), static_cast<int>(text.size()),
                     DX(right - TextWidth(item.font, text)), DY(Baseline(top)));
    }

    void LabelRow(int row, int top) const
    {
        CSCodeCovInterface &coverage = Coverage();
        const bool isRecord = row < coverage.GetNumEntries();
        const CSSrcFileCoverage *record = isRecord ? coverage.GetEntryAt(row) : nullptr;
        const int height = RowHeight(item);
        // Disabled records are drawn in the disabled colour. The totals row has no record and uses
        // the label colour.
        GC gc = record && record->IsDisabled() ? item.disabledGC : item.labelGC;
        // Selected rows are filled across the visible width, with a groove around the anchor row,
        // and their text uses the selection GC. Other rows get a separator line along their bottom
        // pixel.
        if (record && record->GetSelected()) {
            if (item.selBorder)
                Tk_Fill3DRectangle(Tk_CanvasTkwin(canvas), drawable, item.selBorder,
                                   DX(window.left), DY(top), window.right - window.left + 1, height,
                                   item.selBorderWidth,
                                   row == coverage.GetAnchor() ? TK_RELIEF_GROOVE : TK_RELIEF_FLAT);
            gc = item.selGC;
        } else if (item.lineGC) {
            XDrawLine(display, drawable, item.lineGC, DX(window.left), DY(top + height - 1),
                      DX(window.right), DY(top + height - 1));
        }
        const std::string label = Label(item, row);
        int left = item.x;
        if (item.rightJustify)
            left = item.x + std::max(item.labelWidth, window.right) - 1 - TextWidth(item.font, label);
        if (gc)
            Tk_DrawChars(display, drawable, gc, item.font, label.data(),
                         static_cast<int>(label.size()), DX(left), DY(Baseline(top)));
    }

    void DataRow(int row, int top) const
    {
        CSCodeCovInterface &coverage = Coverage();
        const bool isRecord = row < coverage.GetNumEntries();
        CSSrcFileCoverage *record = isRecord ? coverage.GetEntryAt(row) : nullptr;
        const int height = RowHeight(item);
        const bool disabled = record && record->IsDisabled();
        // The totals row draws the sums that ComputeLayout gathered; negative record counts show
        // as 0.
        const long long codeLines = record ? std::max(record->GetNumCodeLines(), 0) : item.totalLines;
        const long long linesHit = record ? std::max(record->GetNumCodeLinesHit(), 0) : item.totalHits;
        // A record row's bar runs from x to 10 past percentEdge, leaving room for the strip. The
        // totals row's bar spans the whole visible width and has no strip.
        const int barWidth = isRecord ? item.percentEdge - item.x + 10 : window.right - item.x - 1;
        Fill(item.areaGC[1], item.x, top + 1, barWidth, height - 2);
        // Without code lines there is no percentage: "n/a" and no bar.
        if (codeLines > 0) {
            const double percent = 100.0 * static_cast<double>(linesHit) / static_cast<double>(codeLines);
            // The filled part is proportional to the percent: a bar 101 pixels wide at 37.5
            // percent fills 37 pixels.
            Fill(item.areaGC[0], item.x, top + 3, static_cast<int>((barWidth - 1) * percent / 100),
                 height - 6);
        }
        if (record)
            Strip(*record, item.x + barWidth + 2, top, barWidth);
        GC gc = disabled ? item.disabledGC : item.labelGC;
        if (!gc)
            return;
        char percentText[16] = "n/a";
        // The percent is rounded: 2 of 3 lines prints " 67%".
        if (codeLines > 0)
            std::snprintf(percentText, sizeof percentText, "%3d%%",
                          static_cast<int>(std::lround(100.0 * static_cast<double>(linesHit) /
                                                       static_cast<double>(codeLines))));
        RightAligned(gc, percentText, item.percentEdge, top);
        // Disabled records show "n/a" in both count columns but keep their percent.
        RightAligned(gc, disabled ? "n/a" : std::to_string(codeLines), item.linesEdge, top);
        RightAligned(gc, disabled ? "n/a" : std::to_string(linesHit), item.hitsEdge, top);
    }

    // The strip of a record: its background, then the runs of lines of one class.
    void Strip(CSSrcFileCoverage &record, int start, int top, int barWidth) const
    {
        // The strip takes what remains of the visible width after the bar and a small gap.
        const int width = window.width - 2 * window.inset - item.x - barWidth - 3;
        const int height = RowHeight(item);
        Fill(item.areaGC[record.IsDisabled() ? 3 : 1], start, top + 1, width, height - 2);
        if (record.IsDisabled() || record.GetLineCount() <= 1 || width <= 0)
            return;
        // A source file missing on disk with no counters has no lines: no runs.
        const int realLines = record.GetRealLineCount();
        if (realLines <= 0)
            return;
        // Word 0 (no code) gets -1 and is not drawn; excluded lines get 3; word 1, never run, gets
        // 2; any larger count gets 0.
        auto classOf = [&record](int line) {
            if (record.GetHitCount(line) == 0)
                return -1;
            if (record.IsLineDisabled(line))
                return 3;
            return record.GetHitCount(line) == 1 ? 2 : 0;
        };
        // Consecutive lines of one class form one run, drawn as a single rectangle.
        for (int line = 1; line < record.GetLineCount();) {
            const int kind = classOf(line);
            int end = line + 1;
            while (end < record.GetLineCount() && classOf(end) == kind)
                ++end;
            if (kind >= 0) {
                const int left = start + static_cast<int>(static_cast<double>(width) * line / realLines);
                const int runWidth =
                    std::max(1, static_cast<int>(static_cast<double>(end - line) / realLines * width));
                Fill(item.areaGC[kind], left, top + 3, runWidth, height - 6);
            }
            line = end;
        }
    }
};

void Display(Tk_Canvas canvas, Tk_Item *header, ::Display *display, Drawable drawable, int,
             int areaY, int, int areaHeight)
{
    CSWaveCanvasLocker lock;
    const CovItem &item = ItemOf(header);
    const Painter painter{item, canvas, display, drawable, CSGetCanvasWindow(canvas)};
    const int height = RowHeight(item);
    const int rows = Coverage().GetNumEntries() + 1;
    for (int row = 0; row < rows; ++row) {
        const int top = item.y + row * height;
        // Only rows overlapping the area Tk asks for are drawn. With areaY 100, areaHeight 50 and
        // rows 20 high, that is rows 5 to 7 (tops 100 to 140).
        if (top + height <= areaY || top >= areaY + areaHeight)
            continue;
        if (item.isLabel)
            painter.LabelRow(row, top);
        else
            painter.DataRow(row, top);
    }
}

// The type is registered under the name "coverage"; TK_CONFIG_OBJS makes Tk pass Tcl_Obj words to
// Create, Configure and Coords.
Tk_ItemType g_coverageType = {
    "coverage", sizeof(CovItem), Create, g_specs, Configure, Coords, Delete, Display,
    TK_CONFIG_OBJS, CSWaveBoxPoint, CSWaveBoxArea, CSWaveNoPostscript, Scale, Translate,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr,
};

// ---- the item command

using CovOperation = CSTclOperation<CovItem>;

// A row index: 0 to the number of records (the totals row) with allowTotals, else a record.
int RowIndex(Tcl_Interp *interp, Tcl_Obj *word, bool allowTotals, int &index)
{
    // With allowTotals, one extra index is accepted: with 4 records, indices 0..4 pass, and 4 is
    // the totals row.
    const int count = Coverage().GetNumEntries() + (allowTotals ? 1 : 0);
    return CSGetTclIndex(interp, word, count, "invalid index", index);
}

CSSrcFileCoverage *RecordAt(int row)
{
    // Null for the totals row.
    return row < Coverage().GetNumEntries() ? Coverage().GetEntryAt(row) : nullptr;
}

int BoolResult(Tcl_Interp *interp, bool value)
{
    return CSTclResult(interp, Tcl_NewBooleanObj(value));
}

int IntResult(Tcl_Interp *interp, long long value)
{
    return CSTclResult(interp, Tcl_NewWideIntObj(value));
}

int SetSelected(CovItem &item, Tcl_Interp *interp, Tcl_Obj *word, int selected)
{
    int row = 0;
    if (RowIndex(interp, word, true, row) != TCL_OK)
        return TCL_ERROR;
    // The totals row is accepted but has no selection flag; the row is redrawn either way.
    if (CSSrcFileCoverage *record = RecordAt(row))
        record->SetSelected(selected);
    RedrawRows(item, row, row);
    return TCL_OK;
}

int SelectItem(CovItem &item, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    return SetSelected(item, interp, objv[2], 1);
}

int DeselectItem(CovItem &item, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    return SetSelected(item, interp, objv[2], 0);
}

void SelectEvery(CovItem &item, int selected)
{
    for (int i = 0; i < Coverage().GetNumEntries(); ++i)
        Coverage().GetEntryAt(i)->SetSelected(selected);
    RedrawAll(item);
}

int SelectAll(CovItem &item, Tcl_Interp *, int, Tcl_Obj *const[])
{
    SelectEvery(item, 1);
    return TCL_OK;
}

int DeselectAll(CovItem &item, Tcl_Interp *, int, Tcl_Obj *const[])
{
    SelectEvery(item, 0);
    return TCL_OK;
}

int GetSelection(CovItem &, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    Tcl_Obj *list = Tcl_NewListObj(0, nullptr);
    for (int i = 0; i < Coverage().GetNumEntries(); ++i) {
        if (Coverage().GetEntryAt(i)->GetSelected())
            Tcl_ListObjAppendElement(nullptr, list, Tcl_NewIntObj(i));
    }
    return CSTclResult(interp, list);
}

int GetItemAtCoord(CovItem &item, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int y = 0;
    if (Tcl_GetIntFromObj(interp, objv[2], &y) != TCL_OK)
        return TCL_ERROR;
    // Rows are counted from y 0, not from the item's y. The explicit y >= 0 test is needed because
    // -5 / 18 truncates to row 0. The totals row counts as valid.
    const int row = y / RowHeight(item);
    const bool valid = y >= 0 && row <= Coverage().GetNumEntries();
    return IntResult(interp, valid ? row : -1);
}

int MoveItems(CovItem &item, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int count = 0;
    Tcl_Obj **elements = nullptr;
    int index = 0;
    if (Tcl_ListObjGetElements(interp, objv[2], &count, &elements) != TCL_OK ||
        Tcl_GetIntFromObj(interp, objv[3], &index) != TCL_OK)
        return TCL_ERROR;
    std::vector<int> rows;
    for (int i = 0; i < count; ++i) {
        int row = 0;
        // Elements that are not integers are skipped silently, since no interpreter receives their
        // error.
        if (Tcl_GetIntFromObj(nullptr, elements[i], &row) == TCL_OK)
            rows.push_back(row);
    }
    // The layout and redraw follow only when the order changed.
    if (Coverage().MoveItems(rows, index)) {
        ComputeLayout(item);
        RedrawAll(item);
    }
    return TCL_OK;
}

int GetSortInfo(CovItem &, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    const CSSrcCoverage *database = Coverage().GetDatabase();
    // Without a database, the result is none and ascending.
    Tcl_Obj *info[2] = {Tcl_NewStringObj(database ? database->GetKeyTypeStr() : "none", -1),
                        Tcl_NewBooleanObj(database ? database->IsSortAscending() : 1)};
    return CSTclResult(interp, Tcl_NewListObj(2, info));
}

// A re-sorted list: the database marked modified, the layout and the whole list redrawn.
void Resorted(CovItem &item)
{
    // Re-sorting marks the database modified, which selection changes do not.
    Coverage().SetModified();
    ComputeLayout(item);
    RedrawAll(item);
}

int SetSortOrder(CovItem &item, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int ascending = 0;
    if (Tcl_GetBooleanFromObj(interp, objv[2], &ascending) != TCL_OK)
        return TCL_ERROR;
    CSSrcCoverage *database = Coverage().GetDatabase();
    // Only a change of direction re-sorts, and the current key is kept.
    if (database && ascending != database->IsSortAscending()) {
        database->SortEntries(database->GetKeyType(), ascending);
        Resorted(item);
    }
    return TCL_OK;
}

int SetSortKey(CovItem &item, Tcl_Interp *, int, Tcl_Obj *const objv[])
{
    CSSrcCoverage *database = Coverage().GetDatabase();
    const char *key = Tcl_GetString(objv[2]);
    // The key is compared by its text, so sending the current key again does nothing. Otherwise
    // the text goes to SortEntries and the direction is kept.
    if (database && std::strcmp(key, database->GetKeyTypeStr()) != 0) {
        database->SortEntries(key, database->IsSortAscending());
        Resorted(item);
    }
    return TCL_OK;
}

int GetHandle(CovItem &item, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    return CSTclResult(interp, Tcl_NewLongObj(reinterpret_cast<long>(&item)));
}

void SetSelectedDisabled(CovItem &item, int disabled)
{
    CSCodeCovInterface &coverage = Coverage();
    // With fewer than two records, nothing is enabled or disabled.
    if (coverage.GetNumEntries() < 2)
        return;
    bool changed = false;
    for (int i = 0; i < coverage.GetNumEntries(); ++i) {
        CSSrcFileCoverage *record = coverage.GetEntryAt(i);
        // Only records whose state actually flips are recomputed. The layout, redraw and modified
        // flag follow only if at least one record flipped.
        if (record->GetSelected() && record->IsDisabled() != disabled) {
            record->SetDisabled(disabled);
            record->CalcHitCounts();
            changed = true;
        }
    }
    if (!changed)
        return;
    ComputeLayout(item);
    RedrawAll(item);
    coverage.SetModified();
}

int EnableSelectedItems(CovItem &item, Tcl_Interp *, int, Tcl_Obj *const[])
{
    SetSelectedDisabled(item, 0);
    return TCL_OK;
}

int DisableSelectedItems(CovItem &item, Tcl_Interp *, int, Tcl_Obj *const[])
{
    SetSelectedDisabled(item, 1);
    return TCL_OK;
}

// A flag of a row's record; false for the totals row.
int RecordFlag(Tcl_Interp *interp, Tcl_Obj *word, int (CSSrcFileCoverage::*flag)() const)
{
    int row = 0;
    if (RowIndex(interp, word, true, row) != TCL_OK)
        return TCL_ERROR;
    const CSSrcFileCoverage *record = RecordAt(row);
    // The totals row has no record and answers false.
    return BoolResult(interp, record && (record->*flag)());
}

int IsItemDisabled(CovItem &, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    return RecordFlag(interp, objv[2], &CSSrcFileCoverage::IsDisabled);
}

int GetFileNameAt(CovItem &, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int row = 0;
    if (RowIndex(interp, objv[2], true, row) != TCL_OK)
        return TCL_ERROR;
    const CSSrcFileCoverage *record = RecordAt(row);
    // The totals row gives an empty name.
    return CSTclResult(interp, record ? record->GetFileName() : CString());
}

int SetAnchor(CovItem &, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int row = 0;
    if (RowIndex(interp, objv[2], true, row) != TCL_OK)
        return TCL_ERROR;
    const int records = Coverage().GetNumEntries();
    // The totals row maps to the last record. With no records the anchor becomes -1, which
    // GetAnchor then resets to 0.
    Coverage().SetAnchor(row == records ? records - 1 : row);
    return TCL_OK;
}

int GetAnchor(CovItem &, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    CSCodeCovInterface &coverage = Coverage();
    // An anchor left out of range, for example after records were removed, is reset to 0 and
    // stored.
    if (coverage.GetAnchor() < 0 || coverage.GetAnchor() >= coverage.GetNumEntries())
        coverage.SetAnchor(0);
    return IntResult(interp, coverage.GetAnchor());
}

int SelectRange(CovItem &item, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int first = 0, last = 0;
    if (Tcl_GetIntFromObj(interp, objv[2], &first) != TCL_OK ||
        Tcl_GetIntFromObj(interp, objv[3], &last) != TCL_OK)
        return TCL_ERROR;
    const int rows = Coverage().GetNumEntries() + 1;
    // The bounds are ordered and clamped to the rows, then every record is set, so records outside
    // the range are deselected. Bounds 5 and 2 with 4 records select records 2 and 3.
    if (first > last)
        std::swap(first, last);
    first = std::clamp(first, 0, rows - 1);
    last = std::clamp(last, 0, rows - 1);
    for (int i = 0; i < Coverage().GetNumEntries(); ++i)
        Coverage().GetEntryAt(i)->SetSelected(i >= first && i <= last);
    RedrawAll(item);
    return TCL_OK;
}

int GetItemYCoords(CovItem &item, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int row = 0;
    if (RowIndex(interp, objv[2], true, row) != TCL_OK)
        return TCL_ERROR;
    const int height = RowHeight(item);
    // These are offsets from row 0, not canvas coordinates: row 3 with height 18 spans 54..71.
    Tcl_Obj *span[2] = {Tcl_NewIntObj(row * height), Tcl_NewIntObj(row * height + height - 1)};
    return CSTclResult(interp, Tcl_NewListObj(2, span));
}

int IsItemSelected(CovItem &, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    return RecordFlag(interp, objv[2], &CSSrcFileCoverage::GetSelected);
}

int ScrollToSee(CovItem &item, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int row = 0;
    if (RowIndex(interp, objv[2], true, row) != TCL_OK)
        return TCL_ERROR;
    const CSCanvasWindow window = CSGetCanvasWindow(item.canvas);
    const int height = RowHeight(item);
    const int top = row * height;
    const int bottom = top + height - 1;
    // The result is the scroll needed in pixels: negative to move up, positive to move down, and 0
    // when the row is fully visible. With the window top at 100, row 2 (height 18, top 36) gives
    // -64.
    if (top < window.top)
        return IntResult(interp, top - window.top);
    if (bottom > window.bottom)
        return IntResult(interp, bottom - window.bottom);
    return IntResult(interp, 0);
}

int GetLabelCoords(CovItem &item, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    Tcl_Obj *edges[4] = {Tcl_NewIntObj(item.linesEdge), Tcl_NewIntObj(item.hitsEdge),
                         Tcl_NewIntObj(item.percentEdge), Tcl_NewIntObj(item.percentEdge + 13)};
    return CSTclResult(interp, Tcl_NewListObj(4, edges));
}

int GetLineNoAtXCoord(CovItem &item, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int row = 0;
    int x = 0;
    if (RowIndex(interp, objv[2], true, row) != TCL_OK ||
        Tcl_GetIntFromObj(interp, objv[3], &x) != TCL_OK)
        return TCL_ERROR;
    CSSrcFileCoverage *record = RecordAt(row);
    // Label items, the totals row, and x values outside the strip all give an empty result.
    if (item.isLabel || !record)
        return TCL_OK;
    const int start = item.percentEdge + 13;
    const int end = CSGetCanvasWindow(item.canvas).right - 3;
    if (x < start || x > end)
        return TCL_OK;
    const double fraction = static_cast<double>(x - start + 1) / (end - start + 1);
    return IntResult(interp, static_cast<long long>(fraction * record->GetRealLineCount()));
}

int GetExceptionSet(CovItem &, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int row = 0;
    // Only record rows are accepted here, because the totals row has no exception set.
    if (RowIndex(interp, objv[2], false, row) != TCL_OK)
        return TCL_ERROR;
    return CSTclResult(interp, Coverage().GetExceptionSet(row));
}

int SetExceptionSet(CovItem &item, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int row = 0;
    if (RowIndex(interp, objv[2], false, row) != TCL_OK)
        return TCL_ERROR;
    // Bad tokens are reported on standard output. The layout is recomputed because a label gains
    // or loses its "*" and the totals may change.
    Coverage().SetExceptionSet(row, Tcl_GetString(objv[3]), std::cout);
    ComputeLayout(item);
    RedrawAll(item);
    return TCL_OK;
}

constexpr CSUsageForm kAfter = CSUsageForm::kAfterSubcommand;

// Each handler reads objv up to its count minus one: SelectItem's 3 covers objv[2], and MoveItems'
// 4 covers objv[3]. Entries with -1 read no arguments.
const CovOperation kOperations[] = {
    {"SelectItem", 3, kAfter, "indx", SelectItem},
    {"DeselectItem", 3, kAfter, "indx", DeselectItem},
    {"SelectAll", -1, kAfter, "", SelectAll},
    {"DeselectAll", -1, kAfter, "", DeselectAll},
    {"GetSelection", -1, kAfter, "", GetSelection},
    {"GetItemAtCoord", 3, kAfter, "yCoord", GetItemAtCoord},
    {"MoveItems", 4, kAfter, "items index", MoveItems},
    {"GetSortInfo", -1, kAfter, "", GetSortInfo},
    {"SetSortOrder", 3, kAfter, "boolean", SetSortOrder},
    {"SetSortKey", 3, kAfter, "type", SetSortKey},
    {"GetHandle", -1, kAfter, "", GetHandle},
    {"EnableSelectedItems", -1, kAfter, "", EnableSelectedItems},
    {"DisableSelectedItems", -1, kAfter, "", DisableSelectedItems},
    {"IsItemDisabled", 3, kAfter, "indx", IsItemDisabled},
    {"GetFileNameAt", 3, kAfter, "indx", GetFileNameAt},
    {"SetAnchor", 3, kAfter, "indx", SetAnchor},
    {"GetAnchor", -1, kAfter, "", GetAnchor},
    {"SelectRange", 4, kAfter, "indx1 indx2", SelectRange},
    {"GetItemYCoords", 3, kAfter, "indx", GetItemYCoords},
    {"IsItemSelected", 3, kAfter, "item-index", IsItemSelected},
    {"ScrollToSee", 3, kAfter, "item-index", ScrollToSee},
    {"GetLabelCoords", -1, kAfter, "", GetLabelCoords},
    {"GetLineNoAtXCoord", 4, kAfter, "index xcoord", GetLineNoAtXCoord},
    {"GetExceptionSet", 3, kAfter, "indx", GetExceptionSet},
    {"SetExceptionSet", 4, kAfter, "indx items", SetExceptionSet},
    {nullptr, 0, kAfter, nullptr, nullptr},
};

int CovCommand(ClientData data, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    // The lock is held for the whole subcommand.
    CSWaveCanvasLocker lock;
    return CSDispatchTclObj<CovItem>(data, interp, objc, objv, kOperations);
}

} // namespace

void CSCreateCodeCovItemType()
{
    // This must run before any canvas creates a "coverage" item.
    Tk_CreateItemType(&g_coverageType);
}
