// The wave window's name and value columns: the "wvtreeitem" canvas item (the tree of
// display rows with expand boxes, lines, an optional image, labels, selection and anchor)
// with its object command ::Korvan::WaveTree<n>, and the "wvtreevalue" item (each row's
// value at one time).
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "Gui/CSTclObj.h"
#include "Gui/CSWaveCanvasInfo.h"
#include "Gui/CSWaveItem.h"
#include "Gui/CSWvWaveFile.h"
#include "Gui/GuiInternal.h"
#include "VhdlTypes/CSType.h"

namespace {

// Tk's record of the name column; the header comes first, as in every item type. zeroWidth and
// zeroHeight are the size of the text "0". x is the indent of the top-level rows' expand boxes,
// and xMinus5 is kept at x - 5 on each change. widest is the widest row extent found by
// ComputeTreeBBox.
struct WaveTreeItem {
    Tk_Item header;
    Tk_3DBorder selBorder;
    int selBorderWidth;
    XColor *selForeground;
    GC selGC;
    XColor *labelColor;
    GC labelGC;
    Tk_Font font;
    XColor *lineColor;
    GC lineGC;
    int zeroWidth, zeroHeight, descent;
    int maxChars, charWidth;
    char *imageName;
    Tk_Image image;
    Tk_Canvas canvas;
    CSWvWaveFile *file; // null once the database is gone
    char *commandName;  // owned (ckalloc)
    Tcl_Command command;
    int x, xMinus5, widest;
    Tcl_Interp *interp;
};

// The value column's record. time -1 means no time, and every row's value text is then empty.
// timeText is the -settime string, and refresh is the -refresh flag, reset at each configure.
struct WaveValueItem {
    Tk_Item header;
    WaveTreeItem *tree; // null once the tree item is gone
    CSWvWaveFile *file; // null once the database is gone
    int x;
    Tk_Canvas canvas;
    int64_t time;
    int delta;
    int rightJustify;
    int widest;
    char *timeText;
    int refresh;
};

// The live tree and value items, under the canvas lock.
std::vector<WaveTreeItem *> &TreeItems()
{
    // The list is allocated once and never destroyed, so it stays usable through process exit.
    static auto *items = new std::vector<WaveTreeItem *>;
    return *items;
}

std::vector<WaveValueItem *> &ValueItems()
{
    static auto *items = new std::vector<WaveValueItem *>;
    return *items;
}

// The counter only grows, so each tree command name in a process is new.
std::atomic<unsigned> g_treeCounter{0};

Tk_CustomOption g_commandOption = CSItemCommandOption(offsetof(WaveTreeItem, commandName));

// Configure replaces -charwidth with the width of "0" and raises a -maxchars of 1 to 9 to 10.
Tk_ConfigSpec g_treeSpecs[] = {
    {TK_CONFIG_FONT, "-font", nullptr, nullptr, "TkDefaultFont", offsetof(WaveTreeItem, font), 0,
     nullptr},
    {TK_CONFIG_INT, "-maxchars", nullptr, nullptr, "0", offsetof(WaveTreeItem, maxChars), 0, nullptr},
    {TK_CONFIG_INT, "-charwidth", nullptr, nullptr, "0", offsetof(WaveTreeItem, charWidth), 0, nullptr},
    {TK_CONFIG_BORDER, "-selectbackground", "selectBackground", "Foreground", "#c3c3c3",
     offsetof(WaveTreeItem, selBorder), TK_CONFIG_NULL_OK, nullptr},
    {TK_CONFIG_COLOR, "-selectforeground", "selectForeground", "Background", "#000000",
     offsetof(WaveTreeItem, selForeground), TK_CONFIG_NULL_OK, nullptr},
    {TK_CONFIG_INT, "-selectborderwidth", "selectBorderWidth", "BorderWidth", "1",
     offsetof(WaveTreeItem, selBorderWidth), 0, nullptr},
    {TK_CONFIG_COLOR, "-linecolor", nullptr, nullptr, "grey", offsetof(WaveTreeItem, lineColor),
     TK_CONFIG_NULL_OK, nullptr},
    {TK_CONFIG_COLOR, "-labelcolor", nullptr, nullptr, "black", offsetof(WaveTreeItem, labelColor),
     TK_CONFIG_NULL_OK, nullptr},
    {TK_CONFIG_STRING, "-itemimage", nullptr, nullptr, nullptr, offsetof(WaveTreeItem, imageName),
     TK_CONFIG_NULL_OK, nullptr},
    {TK_CONFIG_CUSTOM, "-itemcommand", nullptr, nullptr, nullptr, 0, TK_CONFIG_NULL_OK, &g_commandOption},
    {TK_CONFIG_CUSTOM, "-state", nullptr, nullptr, nullptr,
     offsetof(WaveTreeItem, header) + offsetof(Tk_Item, state), TK_CONFIG_NULL_OK, CSWaveStateOption()},
    {TK_CONFIG_CUSTOM, "-tags", nullptr, nullptr, nullptr, 0, TK_CONFIG_NULL_OK, CSWaveTagsOption()},
    {TK_CONFIG_END, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr},
};

// -settime is parsed by CSType::ParseTime. -refresh recomputes every value even at an unchanged
// time.
Tk_ConfigSpec g_valueSpecs[] = {
    {TK_CONFIG_BOOLEAN, "-rightjustify", nullptr, nullptr, "0", offsetof(WaveValueItem, rightJustify),
     0, nullptr},
    {TK_CONFIG_STRING, "-settime", nullptr, nullptr, nullptr, offsetof(WaveValueItem, timeText),
     TK_CONFIG_NULL_OK, nullptr},
    {TK_CONFIG_INT, "-refresh", nullptr, nullptr, "0", offsetof(WaveValueItem, refresh), 0, nullptr},
    {TK_CONFIG_CUSTOM, "-state", nullptr, nullptr, nullptr,
     offsetof(WaveValueItem, header) + offsetof(Tk_Item, state), TK_CONFIG_NULL_OK, CSWaveStateOption()},
    {TK_CONFIG_CUSTOM, "-tags", nullptr, nullptr, nullptr, 0, TK_CONFIG_NULL_OK, CSWaveTagsOption()},
    {TK_CONFIG_END, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr},
};

WaveTreeItem &TreeOf(Tk_Item *item)
{
    return *reinterpret_cast<WaveTreeItem *>(item);
}

WaveValueItem &ValueOf(Tk_Item *item)
{
    return *reinterpret_cast<WaveValueItem *>(item);
}

// The value is limited to ±1e9 before converting, since converting a double beyond int's range is
// undefined.
int Clamp(double value)
{
    return static_cast<int>(std::clamp(value, -1e9, 1e9));
}

// This is 0 once the database is gone, so every row loop runs empty and Index refuses every index.
int RowCount(const CSWvWaveFile *file)
{
    return file ? file->GetNumDisplayWaves() : 0;
}

// Gives a row's last pixel row, inclusive: position 20 and height 18 give 37.
int RowBottom(const CSWaveCanvasInfo &row)
{
    return CSWvAddPixels(row.GetPosition(), row.GetHeight() - 1);
}

// y1 and y2 of a column: the first row's top and the last row's bottom (1 without rows).
void ColumnHeight(CSWvWaveFile *file, Tk_Item &header)
{
    const int rows = RowCount(file);
    header.y1 = rows ? file->GetDisplayInfoAt(0)->GetPosition() : 1;
    header.y2 = rows ? RowBottom(*file->GetDisplayInfoAt(rows - 1)) : 1;
}

// Top-level rows have depth 1 and their children 2.
int Depth(const CSWaveCanvasInfo *row)
{
    int depth = 1;
    for (const CSWaveCanvasInfo *up = row->GetParent(); up; up = up->GetParent())
        ++depth;
    return depth;
}

int TextWidth(Tk_Font font, const CString &text)
{
    return font ? Tk_TextWidth(font, text.c_str(), text.GetLength()) : 0;
}

// ---- the tree item

void ComputeTreeBBox(WaveTreeItem &item)
{
    const CSCanvasWindow window = CSGetCanvasWindow(item.canvas);
    int widest = 0;
    // The database's lock is taken after the canvas lock, which every caller holds.
    if (item.file) {
        CSMutexLocker lock(item.file->GetLock());
        int imageWidth = 0, imageHeight = 0;
        if (item.image)
            Tk_SizeOfImage(item.image, &imageWidth, &imageHeight);
        for (int i = 0; i < item.file->GetNumDisplayWaves(); ++i) {
            const CSWaveCanvasInfo *row = item.file->GetDisplayInfoAt(i);
            // The width per depth level is 5, plus half the image width and 2 when there is an
            // image. Example: text 60, no image, depth 3 and x 20 give 60 + 10 + 20 + 9 = 99.
            const int step = item.image ? imageWidth / 2 + 2 + 5 : 5;
            const int width = TextWidth(item.font, row->GetDisplayName()) +
                              (item.image ? imageWidth + 2 : 0) + (Depth(row) - 1) * step + item.x + 9;
            widest = std::max(widest, width);
        }
        ColumnHeight(item.file, item.header);
    } else {
        item.header.y1 = item.header.y2 = 1;
    }
    item.widest = widest;
    // The box starts at 0, or at the expand box's left edge when x is below 5. It spans at least
    // the visible width so that Point hits anywhere in the column: visible width 300, inset 2 and
    // x1 0 give x2 296.
    item.header.x1 = std::min(item.x - 5, 0);
    item.header.x2 = std::max(widest, item.header.x1 + window.width - 2 * window.inset - 1) + 1;
}

// Tk's image-changed callback. It redraws the whole box, whatever part of the image changed.
void ImageChanged(ClientData data, int, int, int, int, int, int)
{
    auto *item = static_cast<WaveTreeItem *>(data);
    Tk_CanvasEventuallyRedraw(item->canvas, item->header.x1, item->header.y1, item->header.x2,
                              item->header.y2);
}

int ConfigureTree(Tcl_Interp *interp, Tk_Canvas canvas, Tk_Item *header, int objc,
                  Tcl_Obj *const objv[], int flags)
{
    CSWaveCanvasLocker lock;
    WaveTreeItem &item = TreeOf(header);
    if (CSConfigureItem(interp, canvas, g_treeSpecs, objc, objv, &item, flags) != TCL_OK)
        return TCL_ERROR;
    Tk_Window window = Tk_CanvasTkwin(canvas);
    item.descent = CSMeasureFont(item.font).descent;
    // The text layout measures the width and height of "0", which feed the label baselines and
    // charWidth.
    Tk_TextLayout layout = Tk_ComputeTextLayout(item.font, "0", 1, 0, TK_JUSTIFY_LEFT, 0,
                                                &item.zeroWidth, &item.zeroHeight);
    Tk_FreeTextLayout(layout);
    item.charWidth = item.zeroWidth;
    item.lineGC = CSMakeItemGC(window, item.lineGC, item.lineColor);
    item.labelGC = CSMakeItemGC(window, item.labelGC, item.labelColor, item.font);
    // The selection GC is made here directly, so the previous one is freed first. Its foreground
    // defaults to black, and its background to white when there is no border.
    if (item.selGC)
        Tk_FreeGC(Tk_Display(window), item.selGC);
    XGCValues values{};
    values.foreground = item.selForeground ? item.selForeground->pixel : BlackPixelOfScreen(Tk_Screen(window));
    values.background = item.selBorder ? Tk_3DBorderColor(item.selBorder)->pixel
                                       : WhitePixelOfScreen(Tk_Screen(window));
    values.font = Tk_FontId(item.font);
    values.line_width = 1;
    item.selGC = Tk_GetGC(window, GCForeground | GCBackground | GCFont | GCLineWidth, &values);
    // A negative -maxchars becomes 0, which means no truncation.
    if (item.maxChars >= 1 && item.maxChars <= 9)
        item.maxChars = 10;
    else if (item.maxChars <= 0)
        item.maxChars = 0;
    if (item.imageName && *item.imageName) {
        // The interpreter state is saved and restored so that an unknown image name leaves no
        // error in the result, and Configure still succeeds. An empty or unknown name leaves the
        // current image in place.
        Tcl_InterpState state = Tcl_SaveInterpState(interp, TCL_OK);
        Tk_Image image = Tk_GetImage(interp, window, item.imageName, ImageChanged, &item);
        Tcl_RestoreInterpState(interp, state);
        if (image) {
            if (item.image)
                Tk_FreeImage(item.image);
            item.image = image;
        }
    }
    ComputeTreeBBox(item);
    return TCL_OK;
}

// This is also called after a failed creation: the image is nulled, and commandName is freed only
// when it is set.
void FreeTree(WaveTreeItem &item, Display *display)
{
    for (GC *gc : {&item.selGC, &item.labelGC, &item.lineGC})
        CSFreeItemGC(display, *gc);
    if (item.image)
        Tk_FreeImage(item.image);
    item.image = nullptr;
    Tk_FreeOptions(g_treeSpecs, reinterpret_cast<char *>(&item), display, 0);
    if (item.commandName)
        ckfree(item.commandName);
    item.commandName = nullptr;
}

int TreeCommand(ClientData data, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);

// Tcl calls this when the command goes away, whether renamed away, deleted, or with its
// interpreter. Clearing command stops DeleteTree from deleting it a second time.
void TreeCommandDeleted(ClientData data)
{
    static_cast<WaveTreeItem *>(data)->command = nullptr;
}

// The words are the database handle, the x of the top-level expand boxes, then options. The
// command, the database's link to this canvas and the list entries are made only after every check
// passes.
int CreateTree(Tcl_Interp *interp, Tk_Canvas canvas, Tk_Item *header, int objc, Tcl_Obj *const objv[])
{
    CSWaveCanvasLocker lock;
    WaveTreeItem &item = CSStartItem<WaveTreeItem>(canvas, header);
    item.canvas = canvas;
    item.interp = interp;
    if (CSItemFileArgument(interp, objc, objv, "Too few arguments to wave, require wvFileHandle id x-coord",
                           "Invalid wave file handle", item.file) != TCL_OK)
        return TCL_ERROR;
    double x = 0;
    // The comma expression stores x only once it has parsed, and configures only after that.
    // Either failure takes the error branch.
    if (Tk_CanvasGetCoordFromObj(interp, canvas, objv[1], &x) != TCL_OK ||
        ((item.x = Clamp(x)), item.xMinus5 = item.x - 5,
         ConfigureTree(interp, canvas, header, objc - 2, objv + 2, 0) != TCL_OK)) {
        FreeTree(item, Tk_Display(Tk_CanvasTkwin(canvas)));
        if (item.file->GetWaveTreeCanvas() == canvas)
            item.file->SetWaveTreeCanvas(nullptr);
        return TCL_ERROR;
    }
    // The counter's value before the increment ends the name, so the first tree's command ends in
    // WaveTree0.
    const std::string name = std::string(kKorvanNamespace) + "WaveTree" + std::to_string(g_treeCounter++);
    // The name is copied into ckalloc memory, which FreeTree releases and -itemcommand reports.
    item.commandName = static_cast<char *>(ckalloc(static_cast<unsigned>(name.size() + 1)));
    std::memcpy(item.commandName, name.c_str(), name.size() + 1);
    // The command's client data is this record, which TreeCommand and TreeCommandDeleted both rely
    // on.
    item.command = Tcl_CreateObjCommand(interp, item.commandName, TreeCommand, &item, TreeCommandDeleted);
    item.file->SetWaveTreeCanvas(canvas);
    // The tree is listed so that LiveTree can accept the handles that GetHandle gives out.
    TreeItems().push_back(&item);
    CSWaveItemAdd(&item.file);
    return TCL_OK;
}

void DeleteTree(Tk_Canvas canvas, Tk_Item *header, Display *display)
{
    CSWaveCanvasLocker lock;
    WaveTreeItem &item = TreeOf(header);
    if (item.file && item.file->GetWaveTreeCanvas() == canvas)
        item.file->SetWaveTreeCanvas(nullptr);
    if (item.command) {
        // The token is cleared before deleting, so the TreeCommandDeleted callback finds it
        // already null.
        Tcl_Command command = item.command;
        item.command = nullptr;
        Tcl_DeleteCommandFromToken(item.interp, command);
    }
    // Value items that draw with this tree's GCs and font lose it and stop drawing.
    for (WaveValueItem *value : ValueItems()) {
        if (value->tree == &item)
            value->tree = nullptr;
    }
    std::erase(TreeItems(), &item);
    CSWaveItemRemove(&item.file);
    FreeTree(item, display);
}

// Drawing state of one redraw of the tree.
struct TreePainter {
    // The tree's record; its GCs, font and border draw the rows in either column.
    WaveTreeItem &item;
    Tk_Canvas canvas; // the tree's, or the value column's
    Display *display;
    Drawable drawable;
    int areaTop, areaBottom; // canvas y of the redraw area, bottom exclusive
    CSCanvasWindow window;
    int imageWidth = 0, imageHeight = 0;

    int DX(int x) const { return CSCanvasToDrawableX(canvas, x); }
    int DY(int y) const { return CSCanvasToDrawableY(canvas, y); }

    // True when rows top .. top + height - 1 lie wholly outside the area. For area 100..199, a row
    // with top 90 and height 10 is missed.
    bool Misses(int top, int height) const
    {
        return CSWvAddPixels(top, height) <= areaTop || top >= areaBottom;
    }

    // The selection or bottom line of a row; the GC of its texts (a name colour's GC is
    // returned in own, which the caller frees).
    GC RowBackground(const CSWaveCanvasInfo &row, GC &own, XColor *&ownColor) const
    {
        // A selected row with a border gets a 3D fill across the window, grooved for the anchor
        // row, and its text uses selGC. Other rows get a line on their bottom pixel to the
        // window's right edge. A name colour that Tk cannot parse falls back to labelGC, and with
        // a null interp no error message is left.
        const int position = row.GetPosition(), height = row.GetHeight();
        Tk_Window tkwin = Tk_CanvasTkwin(canvas);
        if (row.IsSelected() && item.selBorder) {
            Tk_Fill3DRectangle(tkwin, drawable, item.selBorder, DX(window.left), DY(position),
                               std::max(0, window.right - 1 - window.left), height, item.selBorderWidth,
                               row.IsAnchor() ? TK_RELIEF_GROOVE : TK_RELIEF_FLAT);
            return item.selGC;
        }
        const int bottom = RowBottom(row);
        XDrawLine(display, drawable, item.lineGC, DX(window.left), DY(bottom),
                  DX(window.xOrigin + window.width - window.inset), DY(bottom));
        if (!row.GetNameColor().IsEmpty()) {
            ownColor = Tk_GetColor(nullptr, tkwin, Tk_GetUid(row.GetNameColor().c_str()));
            if (ownColor) {
                own = CSMakeItemGC(tkwin, nullptr, ownColor, item.font);
                return own;
            }
        }
        return item.labelGC;
    }

    void FreeRowGC(GC &own, XColor *&ownColor) const
    {
        CSFreeItemGC(display, own);
        if (ownColor)
            Tk_FreeColor(ownColor);
        ownColor = nullptr;
    }

    int Baseline(const CSWaveCanvasInfo &row) const
    {
        // This centres the digits: position 20 and bottom 37 give mid 28, and zeroHeight 14 with
        // descent 3 gives baseline 32.
        const int mid = (row.GetPosition() + RowBottom(row)) / 2;
        return mid + item.zeroHeight / 2 - item.descent;
    }

    // One row at indent a; returns the indent of its children.
    int Single(CSWaveCanvasInfo &row, int a) const
    {
        CSWvWaveObject *object = row.GetObject();
        // Children are indented 7 pixels past this row's box centre a, plus half the image width.
        // Rows without an object pass their indent on unchanged.
        const int childIndent = !object ? a : item.image ? a + 7 + imageWidth / 2 : a + 7;
        // A row outside the redraw area still returns its children's indent, so Subtree can place
        // children that are visible.
        if (Misses(row.GetPosition(), row.GetHeight()))
            return childIndent;
        const int position = row.GetPosition(), height = row.GetHeight();
        const int mid = (position + RowBottom(row)) / 2;
        GC own = nullptr;
        XColor *ownColor = nullptr;
        GC text = RowBackground(row, own, ownColor);
        int labelX = a;
        if (object) {
            if (object->GetNumChildren() > 0) {
                // The expand box is 8 by 8, centred on (a, mid), and holds a minus sign; a
                // vertical stroke makes it a plus when the row is collapsed. With a 20 the box
                // spans 16..24, and without an image the label starts at 27.
                XDrawRectangle(display, drawable, text, DX(a - 4), DY(mid - 4), 8, 8);
                XDrawLine(display, drawable, text, DX(a - 2), DY(mid), DX(a + 3), DY(mid));
                if (!row.IsExpanded())
                    XDrawLine(display, drawable, text, DX(a), DY(mid - 2), DX(a), DY(mid + 3));
                // The box's edges relative to x are saved for IsCoordInCross, clamped to int16's
                // range.
                row.m_expandLeft = static_cast<int16_t>(std::clamp(a - 4 - item.x, -32768, 32767));
                row.m_expandRight = static_cast<int16_t>(std::clamp(a + 5 - item.x, -32768, 32767));
            } else if (!row.IsTopLevel()) {
                // Leaf rows below the top level get a 9-pixel connector instead of a box.
                XDrawLine(display, drawable, item.lineGC, DX(a), DY(mid), DX(a + 9), DY(mid));
            }
            if (item.image) {
                Tk_RedrawImage(item.image, 0, 0, imageWidth, imageHeight, drawable, DX(a + 7),
                               DY(mid - imageHeight / 2));
                labelX = a + imageWidth + 9;
            } else {
                labelX = a + 7;
            }
        }
        // An unselected row without an object that is taller than 4 pixels gets a bar in the line
        // colour, inset 2 pixels at top and bottom.
        if (!object && !row.IsSelected() && height > 4)
            XFillRectangle(display, drawable, item.lineGC, DX(labelX), DY(position + 2),
                           static_cast<unsigned>(std::max(0, item.header.x2 - item.header.x1 - 1)),
                           static_cast<unsigned>(height - 4));
        CString label = row.GetDisplayName();
        // Labels longer than maxChars characters are cut at maxChars.
        if (item.maxChars > 0 && label.GetLength() > item.maxChars)
            label = label.Left(item.maxChars);
        Tk_DrawChars(display, drawable, text, item.font, label.c_str(), label.GetLength(), DX(labelX),
                     DY(mid + item.zeroHeight / 2 - item.descent));
        FreeRowGC(own, ownColor);
        return childIndent;
    }

    void Subtree(CSWaveCanvasInfo &row, int indent) const
    {
        // This uses the visible height of the row together with its shown descendants, so a missed
        // subtree is skipped whole.
        if (Misses(row.GetPosition(), row.GetVisibleHeight()))
            return;
        const int c = Single(row, indent);
        CSWaveCanvasInfo *child = row.IsExpanded() ? row.GetChild() : nullptr;
        if (!child)
            return;
        CSWaveCanvasInfo *last = child;
        while (last->GetNext())
            last = last->GetNext();
        // The guide line runs at the children's indent, from 3 pixels above the row's bottom down
        // to the middle of the last child.
        XDrawLine(display, drawable, item.lineGC, DX(c), DY(row.GetPosition() + row.GetHeight() - 3), DX(c),
                  DY(last->GetPosition() + (last->GetHeight() - 1) / 2));
        for (; child; child = child->GetNext())
            Draw(*child, c);
    }

    void Draw(CSWaveCanvasInfo &row, int indent) const
    {
        // Only rows with children can have an expanded subtree; all other rows draw alone.
        if (row.GetObject() && row.GetObject()->GetNumChildren() > 0)
            Subtree(row, indent);
        else
            Single(row, indent);
    }
};

// y and height give the canvas area to redraw, as Tk passes it.
void DisplayTree(Tk_Canvas canvas, Tk_Item *header, Display *display, Drawable drawable, int,
                 int y, int, int height)
{
    CSWaveCanvasLocker lock;
    WaveTreeItem &item = TreeOf(header);
    // Without a database, or before a Configure has made the GCs, there is nothing to draw.
    if (!item.file || !item.lineGC)
        return;
    CSMutexLocker fileLock(item.file->GetLock());
    TreePainter painter{item, canvas, display, drawable, y, y + height, CSGetCanvasWindow(canvas)};
    if (item.image)
        Tk_SizeOfImage(item.image, &painter.imageWidth, &painter.imageHeight);
    // With no rows there is no row 0 to start from.
    if (item.file->GetNumDisplayWaves() == 0)
        return;
    // Display row 0 is the first top-level row. Its siblings follow through GetNext, and Draw
    // reaches their children recursively.
    for (CSWaveCanvasInfo *top = item.file->GetDisplayInfoAt(0); top; top = top->GetNext())
        painter.Draw(*top, item.x);
}

// ---- coords and translate of both columns

void ComputeValues(WaveValueItem &item, int64_t time, int delta, bool refresh);

// With no words this returns x as a one-element list; with one word it sets x, clamped. Only x is
// a coordinate, since the rows give the y range.
int ColumnCoords(Tcl_Interp *interp, Tk_Canvas canvas, int &x, int objc, Tcl_Obj *const objv[])
{
    if (objc == 0) {
        Tcl_SetObjResult(interp, Tcl_NewListObj(1, std::vector<Tcl_Obj *>{Tcl_NewIntObj(x)}.data()));
        return TCL_OK;
    }
    if (objc != 1) {
        CSAppendItemError(interp, "Expecting exactly one argument");
        return TCL_ERROR;
    }
    double value = 0;
    if (Tk_CanvasGetCoordFromObj(interp, canvas, objv[0], &value) != TCL_OK)
        return TCL_ERROR;
    x = Clamp(value);
    return TCL_OK;
}

int TreeCoords(Tcl_Interp *interp, Tk_Canvas canvas, Tk_Item *header, int objc, Tcl_Obj *const objv[])
{
    CSWaveCanvasLocker lock;
    WaveTreeItem &item = TreeOf(header);
    if (ColumnCoords(interp, canvas, item.x, objc, objv) != TCL_OK)
        return TCL_ERROR;
    item.xMinus5 = item.x - 5;
    // The box is recomputed only when x was set.
    if (objc)
        ComputeTreeBBox(item);
    return TCL_OK;
}

// dy is ignored, because the rows' positions decide y.
void TranslateTree(Tk_Canvas, Tk_Item *header, double dx, double)
{
    CSWaveCanvasLocker lock;
    WaveTreeItem &item = TreeOf(header);
    item.x += Clamp(dx);
    item.xMinus5 = item.x - 5;
    ComputeTreeBBox(item);
}

// Canvas scaling leaves both columns unchanged.
void IgnoreScale(Tk_Canvas, Tk_Item *, double, double, double, double) {}

// ---- the tree's object command

using TreeOperation = CSTclOperation<WaveTreeItem>;

int Index(WaveTreeItem &item, Tcl_Interp *interp, Tcl_Obj *word, int &index)
{
    return CSGetTclIndex(interp, word, RowCount(item.file), "invalid index", index);
}

CSWaveCanvasInfo &RowAt(WaveTreeItem &item, int index)
{
    // Callers pass an index already checked by Index or bounded by RowCount.
    return *item.file->GetDisplayInfoAt(index);
}

// Redraws rows top .. bottom in the tree and value canvases.
void Redraw(WaveTreeItem &item, int top, int bottom)
{
    if (item.file)
        item.file->NotifyCanvases(top, bottom, true);
}

void RedrawAll(WaveTreeItem &item)
{
    // Covers the whole column's y range.
    Redraw(item, item.header.y1, item.header.y2);
}

void RedrawRow(WaveTreeItem &item, const CSWaveCanvasInfo &row)
{
    Redraw(item, row.GetPosition(), RowBottom(row));
}

int IndexResult(Tcl_Interp *interp, int index)
{
    return CSTclResult(interp, Tcl_NewIntObj(index));
}

// The index of the row at canvas y, or -1; y 0 counts as 1.
int FindRowAtY(WaveTreeItem &item, int y)
{
    // The binary search relies on rows sorted by position without overlap. Example: with rows
    // 1..18 and 19..36, y 20 gives 1, and a y past the rows gives -1.
    if (y == 0)
        y = 1;
    int low = 0, high = RowCount(item.file) - 1;
    while (low <= high) {
        const int mid = low + (high - low) / 2;
        const CSWaveCanvasInfo &row = RowAt(item, mid);
        if (y < row.GetPosition())
            high = mid - 1;
        else if (y > RowBottom(row))
            low = mid + 1;
        else
            return mid;
    }
    return -1;
}

int SelectItem(WaveTreeItem &item, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    // objv[2] is read because objv[0] is the command and objv[1] the subcommand. Selecting leaves
    // the anchor as it was.
    if (Index(item, interp, objv[2], index) != TCL_OK)
        return TCL_ERROR;
    RowAt(item, index).SetSelected(true);
    RedrawRow(item, RowAt(item, index));
    return TCL_OK;
}

int DeselectItem(WaveTreeItem &item, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    if (Index(item, interp, objv[2], index) != TCL_OK)
        return TCL_ERROR;
    RowAt(item, index).SetSelected(false);
    // Deselecting also drops the anchor.
    RowAt(item, index).SetAnchor(false);
    RedrawRow(item, RowAt(item, index));
    return TCL_OK;
}

int SelectAll(WaveTreeItem &item, Tcl_Interp *, int, Tcl_Obj *const[])
{
    for (int i = 0; i < RowCount(item.file); ++i)
        RowAt(item, i).SetSelected(true);
    RedrawAll(item);
    return TCL_OK;
}

int DeselectAll(WaveTreeItem &item, Tcl_Interp *, int, Tcl_Obj *const[])
{
    for (int i = 0; i < RowCount(item.file); ++i) {
        RowAt(item, i).SetSelected(false);
        RowAt(item, i).SetAnchor(false);
    }
    RedrawAll(item);
    return TCL_OK;
}

int GetSelection(WaveTreeItem &item, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    Tcl_Obj *list = Tcl_NewListObj(0, nullptr);
    // Indices come out in ascending order.
    for (int i = 0; i < RowCount(item.file); ++i) {
        if (RowAt(item, i).IsSelected())
            Tcl_ListObjAppendElement(nullptr, list, Tcl_NewIntObj(i));
    }
    return CSTclResult(interp, list);
}

int GetItemAtCoord(WaveTreeItem &item, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    double y = 0;
    // Any number is accepted. It is clamped before the search, and the result is -1 when no row
    // covers it.
    if (Tcl_GetDoubleFromObj(interp, objv[2], &y) != TCL_OK)
        return TCL_ERROR;
    return IndexResult(interp, FindRowAtY(item, Clamp(y)));
}

int IsCoordInCross(WaveTreeItem &item, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    double x = 0;
    if (Index(item, interp, objv[2], index) != TCL_OK || Tcl_GetDoubleFromObj(interp, objv[3], &x) != TCL_OK)
        return TCL_ERROR;
    const CSWaveCanvasInfo &row = RowAt(item, index);
    // Canvas x is compared with the expand box's edges saved at the last draw, with 4 pixels of
    // slack on each side. With x 20 and indent 20 the saved edges are -4 and 5, so x from 12 to 29
    // hits.
    const bool in = x >= row.m_expandLeft + item.x - 4 && x <= row.m_expandRight + item.x + 4;
    return CSTclResult(interp, Tcl_NewBooleanObj(in));
}

int ToggleExpand(WaveTreeItem &item, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    if (Index(item, interp, objv[2], index) != TCL_OK)
        return TCL_ERROR;
    CSWaveCanvasInfo &row = RowAt(item, index);
    // Rows without children change nothing.
    if (!row.GetObject() || row.GetObject()->GetNumChildren() == 0)
        return TCL_OK;
    // The database inserts or removes the children's rows, which moves the rows below. The box is
    // recomputed afterwards.
    if (row.IsExpanded())
        item.file->RemoveDisplayChildren(index);
    else
        item.file->InsertDisplayChildren(index);
    ComputeTreeBBox(item);
    return TCL_OK;
}

int IsItemExpanded(WaveTreeItem &item, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    if (Index(item, interp, objv[2], index) != TCL_OK)
        return TCL_ERROR;
    return IndexResult(interp, RowAt(item, index).IsExpanded() ? 1 : 0);
}

bool IsBelow(const CSWaveCanvasInfo *row, const CSWaveCanvasInfo *ancestor)
{
    // The test is strict: a row is not below itself.
    for (const CSWaveCanvasInfo *up = row->GetParent(); up; up = up->GetParent()) {
        if (up == ancestor)
            return true;
    }
    return false;
}

int GetItemChildrenSpan(WaveTreeItem &item, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    if (Index(item, interp, objv[2], index) != TCL_OK)
        return TCL_ERROR;
    const CSWaveCanvasInfo *row = &RowAt(item, index);
    int last = index;
    // A row's descendants follow it contiguously. The result is first and last, so row 4 with
    // descendants 5..7 gives 5 7. No result is set when there are none.
    while (last + 1 < RowCount(item.file) && IsBelow(&RowAt(item, last + 1), row))
        ++last;
    if (last == index)
        return TCL_OK;
    Tcl_Obj *span[2] = {Tcl_NewIntObj(index + 1), Tcl_NewIntObj(last)};
    return CSTclResult(interp, Tcl_NewListObj(2, span));
}

int GetHandle(WaveTreeItem &item, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    // The handle is the record's address. CreateValue accepts it only while LiveTree still finds
    // the tree.
    return CSTclResult(interp, Tcl_NewLongObj(reinterpret_cast<long>(&item)));
}

// The window top and page of the tree's canvas.
void Page(const WaveTreeItem &item, int &top, int &page)
{
    const CSCanvasWindow window = CSGetCanvasWindow(item.canvas);
    top = window.top;
    // page is the visible height inside the borders.
    page = window.height - 2 * window.inset;
}

int GetYViewFromFrac(WaveTreeItem &item, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    double fraction = 0;
    if (Tcl_GetDoubleFromObj(interp, objv[2], &fraction) != TCL_OK)
        return TCL_ERROR;
    fraction = std::clamp(fraction, 0.0, 1.0);
    int top = 0, page = 0;
    Page(item, top, page);
    // A fraction of the column's height becomes a scroll offset from the window top, snapped to a
    // row's top unless the page would reach within 3 pixels of the end. Example: y2 1000, fraction
    // 0.5, a row starting at 490, page 300 and top 100 give 390. When no row covers that y, the
    // result is 0.
    int y = static_cast<int>(item.header.y2 * fraction);
    const int row = FindRowAtY(item, y);
    if (row < 0)
        return IndexResult(interp, 0);
    if (CSWvAddPixels(y, page + 3) < item.header.y2)
        y = RowAt(item, row).GetPosition();
    return IndexResult(interp, y - top);
}

int ScrollStep(WaveTreeItem &item, int amount, bool pages, int top, int page)
{
    // Pages scroll page times amount pixels. Units add the heights of amount rows, starting at the
    // row at the window top (or row 0), going upward from and including that row: amount -2 from
    // row 5 gives -(h5 + h4).
    if (pages)
        return page * amount;
    const int rows = RowCount(item.file);
    int from = FindRowAtY(item, top);
    if (from < 0)
        from = 0;
    int step = 0;
    if (amount > 0) {
        for (int i = from; i < rows && i < from + amount; ++i)
            step = CSWvAddPixels(step, RowAt(item, i).GetHeight());
    } else {
        for (int i = from; i >= 0 && i > from + amount; --i)
            step = CSWvAddPixels(step, -RowAt(item, i).GetHeight());
    }
    return step;
}

int GetYViewFromScroll(WaveTreeItem &item, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int amount = 0;
    if (Tcl_GetIntFromObj(interp, objv[2], &amount) != TCL_OK)
        return TCL_ERROR;
    if (RowCount(item.file) == 0 || amount == 0)
        return IndexResult(interp, 0);
    int top = 0, page = 0;
    Page(item, top, page);
    page = std::max(page, 0);
    // objv[3] "pages" selects pages; any other word means units.
    const int step = ScrollStep(item, amount, std::strcmp(Tcl_GetString(objv[3]), "pages") == 0, top, page);
    auto rowOr0 = [&](int y) { return std::max(FindRowAtY(item, y), 0); };
    // Scrolling up returns the offset to the top of the row at the target (row 0 above the
    // column), and it is never positive.
    if (step < 0) {
        int y = CSWvAddPixels(top, step);
        const int row = rowOr0(y < 0 ? 1 : y);
        const int result = RowAt(item, row).GetPosition() - top;
        return IndexResult(interp, result <= 0 ? result : 0);
    }
    // Scrolling down holds the target at y2 - page (1 when the column is shorter than a page) and
    // snaps it to its row's top. When that falls short of step and the last row would reach the
    // window's bottom, the offset aligns the column's end instead.
    int limit = item.header.y2 - page;
    if (limit < 0)
        limit = 1;
    int row = FindRowAtY(item, std::min(CSWvAddPixels(top, step), limit));
    if (row < 0)
        row = rowOr0(top);
    const int result = std::max(RowAt(item, row).GetPosition() - top, 0);
    if (result < step && FindRowAtY(item, CSWvAddPixels(top, CSWvAddPixels(page, result))) ==
                             RowCount(item.file) - 1)
        return IndexResult(interp, limit - top);
    return IndexResult(interp, result);
}

int GetSelectedRoots(WaveTreeItem &item, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    Tcl_Obj *list = Tcl_NewListObj(0, nullptr);
    int pending = -1;
    // Each selected top-level row is listed. An expanded top-level row with children that is
    // itself unselected is listed once, at its first selected descendant.
    for (int i = 0; i < RowCount(item.file); ++i) {
        const CSWaveCanvasInfo &row = RowAt(item, i);
        if (row.IsTopLevel() && row.IsSelected()) {
            Tcl_ListObjAppendElement(nullptr, list, Tcl_NewIntObj(i));
            pending = -1;
        } else if (row.IsTopLevel()) {
            if (row.IsExpanded() && row.GetObject() && row.GetObject()->GetNumChildren() > 0)
                pending = i;
        } else if (row.IsSelected() && pending >= 0) {
            Tcl_ListObjAppendElement(nullptr, list, Tcl_NewIntObj(pending));
            pending = -1;
        }
    }
    return CSTclResult(interp, list);
}

int GetWaveDisplayNameAt(WaveTreeItem &item, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    if (Index(item, interp, objv[2], index) != TCL_OK)
        return TCL_ERROR;
    return CSTclResult(interp, RowAt(item, index).GetDisplayName());
}

int SetAnchor(WaveTreeItem &item, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    if (Index(item, interp, objv[2], index) != TCL_OK)
        return TCL_ERROR;
    for (int i = 0; i < RowCount(item.file); ++i) {
        CSWaveCanvasInfo &row = RowAt(item, i);
        // Only rows whose anchor state changes are redrawn, and at most the given row keeps the
        // anchor.
        if (row.IsAnchor() != (i == index)) {
            row.SetAnchor(i == index);
            RedrawRow(item, row);
        }
    }
    return TCL_OK;
}

int GetAnchor(WaveTreeItem &item, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    for (int i = 0; i < RowCount(item.file); ++i) {
        if (RowAt(item, i).IsAnchor())
            return IndexResult(interp, i);
    }
    // Returns 0 when there is no anchor, the same answer as for an anchored row 0.
    return IndexResult(interp, 0);
}

int SelectRange(WaveTreeItem &item, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int first = 0, last = 0;
    // Any two numbers are accepted: they are put in order, then clipped to the rows, so 7 and 3 on
    // 5 rows select rows 3 and 4. Rows outside the range lose both selection and anchor.
    if (Tcl_GetIntFromObj(interp, objv[2], &first) != TCL_OK || Tcl_GetIntFromObj(interp, objv[3], &last) != TCL_OK)
        return TCL_ERROR;
    if (first > last)
        std::swap(first, last);
    first = std::max(first, 0);
    last = std::min(last, RowCount(item.file) - 1);
    for (int i = 0; i < RowCount(item.file); ++i) {
        CSWaveCanvasInfo &row = RowAt(item, i);
        const bool in = i >= first && i <= last;
        row.SetSelected(in);
        if (!in)
            row.SetAnchor(false);
    }
    RedrawAll(item);
    return TCL_OK;
}

int GetItemYCoords(WaveTreeItem &item, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    if (Index(item, interp, objv[2], index) != TCL_OK)
        return TCL_ERROR;
    const CSWaveCanvasInfo &row = RowAt(item, index);
    // Returns the row's top and its inclusive bottom.
    Tcl_Obj *coords[2] = {Tcl_NewIntObj(row.GetPosition()), Tcl_NewIntObj(RowBottom(row))};
    return CSTclResult(interp, Tcl_NewListObj(2, coords));
}

int IsItemSelected(WaveTreeItem &item, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    if (Index(item, interp, objv[2], index) != TCL_OK)
        return TCL_ERROR;
    return IndexResult(interp, RowAt(item, index).IsSelected() ? 1 : 0);
}

int ScrollToSee(WaveTreeItem &item, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    if (Index(item, interp, objv[2], index) != TCL_OK)
        return TCL_ERROR;
    const CSCanvasWindow window = CSGetCanvasWindow(item.canvas);
    const CSWaveCanvasInfo &row = RowAt(item, index);
    // A row above the window gives a negative offset, a row below its bottom a positive one, and 0
    // otherwise. The top test comes first, so a row taller than the window aligns its top.
    if (row.GetPosition() < window.top)
        return IndexResult(interp, row.GetPosition() - window.top);
    if (RowBottom(row) > window.bottom)
        return IndexResult(interp, RowBottom(row) - window.bottom);
    return IndexResult(interp, 0);
}

int GetRoot(WaveTreeItem &item, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    if (Index(item, interp, objv[2], index) != TCL_OK)
        return TCL_ERROR;
    // Returns the display index of the row's top-level row.
    return IndexResult(interp, item.file->GetIndexForWaveInfo(RowAt(item, index).GetRoot()));
}

int GetRealWaveDisplayNameAt(WaveTreeItem &item, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    if (Index(item, interp, objv[2], index) != TCL_OK)
        return TCL_ERROR;
    const CSWaveCanvasInfo &row = RowAt(item, index);
    // Rows without an object report their display name instead.
    return CSTclResult(interp, row.GetObject() ? row.GetObject()->GetFullName() : row.GetDisplayName());
}

int GetWaveDisplayValueAt(WaveTreeItem &item, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    if (Index(item, interp, objv[2], index) != TCL_OK)
        return TCL_ERROR;
    // Returns the text that the value item's ComputeValues last set.
    return CSTclResult(interp, RowAt(item, index).GetValueText());
}

int GetWaveDisplayFullNameAt(WaveTreeItem &item, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    if (Index(item, interp, objv[2], index) != TCL_OK)
        return TCL_ERROR;
    CString name;
    // Display names from the top-level row down, joined with nothing between them.
    for (const CSWaveCanvasInfo *row = &RowAt(item, index); row; row = row->GetParent())
        name = row->GetDisplayName() + name;
    return CSTclResult(interp, name);
}

int GetNumDisplayWaves(WaveTreeItem &item, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    return IndexResult(interp, RowCount(item.file));
}

constexpr CSUsageForm kAfter = CSUsageForm::kAfterSubcommand;
constexpr CSUsageForm kOwn = CSUsageForm::kOwn;

// Each entry holds the subcommand, its word count including the command and subcommand (counts 3
// and 4 go with procedures reading objv[2] and objv[3]), the usage form and text, and the
// procedure. The null entry ends the table.
const TreeOperation TreeOperations[] = {
    {"SelectItem", 3, kOwn, "SelectItem indx", SelectItem},
    {"DeselectItem", 3, kOwn, "DeselectItem indx", DeselectItem},
    {"SelectAll", -1, kAfter, "", SelectAll},
    {"DeselectAll", -1, kAfter, "", DeselectAll},
    {"GetSelection", -1, kAfter, "", GetSelection},
    {"GetItemAtCoord", 3, kOwn, "GetItemAtCoord yCoord", GetItemAtCoord},
    {"IsCoordInCross", 4, kOwn, "IsCoordInCross item-index xCoord", IsCoordInCross},
    {"ToggleExpand", 3, kOwn, "ToggleExpand item-index", ToggleExpand},
    {"IsItemExpanded", 3, kOwn, "IsItemExpanded item-index", IsItemExpanded},
    {"GetItemChildrenSpan", 3, kOwn, "GetItemChildrenSpan item-index", GetItemChildrenSpan},
    {"GetHandle", -1, kAfter, "", GetHandle},
    {"GetYViewFromFrac", 3, kOwn, "GetYViewFromFrac frac", GetYViewFromFrac},
    {"GetYViewFromScroll", 4, kOwn, "GetYViewFromScroll amount units", GetYViewFromScroll},
    {"GetSelectedRoots", -1, kAfter, "", GetSelectedRoots},
    {"GetWaveDisplayNameAt", 3, kOwn, "GetWaveDisplayNameAt indx", GetWaveDisplayNameAt},
    {"SetAnchor", 3, kOwn, "SetAnchor indx", SetAnchor},
    {"GetAnchor", -1, kAfter, "", GetAnchor},
    {"SelectRange", 4, kOwn, "SelectRange indx1 indx2", SelectRange},
    {"GetItemYCoords", 3, kOwn, "GetItemYCoords indx", GetItemYCoords},
    {"IsItemSelected", 3, kOwn, "IsItemSelected item-index", IsItemSelected},
    {"ScrollToSee", 3, kOwn, "ScrollToSee item-index", ScrollToSee},
    {"GetRoot", 3, kOwn, "GetRoot item-index", GetRoot},
    {"GetRealWaveDisplayNameAt", 3, kOwn, "GetRealWaveDisplayNameAt indx", GetRealWaveDisplayNameAt},
    {"GetWaveDisplayValueAt", 3, kOwn, "GetWaveDisplayValueAt indx", GetWaveDisplayValueAt},
    {"GetWaveDisplayFullNameAt", 3, kOwn, "GetWaveDisplayFullNameAt indx", GetWaveDisplayFullNameAt},
    {"GetNumDisplayWaves", -1, kAfter, "", GetNumDisplayWaves},
    {nullptr, 0, kAfter, nullptr, nullptr},
};

int TreeCommand(ClientData data, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    // Lock order: the canvas, then the database (the subcommands change rows and redraw).
    CSWaveCanvasLocker lock;
    auto *item = static_cast<WaveTreeItem *>(data);
    // Without a database, dispatch goes ahead without the database lock, and the subcommands then
    // see no rows.
    if (!item->file)
        return CSDispatchTclObj<WaveTreeItem>(data, interp, objc, objv, TreeOperations);
    CSMutexLocker fileLock(item->file->GetLock());
    return CSDispatchTclObj<WaveTreeItem>(data, interp, objc, objv, TreeOperations);
}

// ---- the value item

void ComputeValueBBox(WaveValueItem &item)
{
    const CSCanvasWindow window = CSGetCanvasWindow(item.canvas);
    item.header.x1 = 0;
    ColumnHeight(item.file, item.header);
    // Example: x 10 and widest 80 give 92, which is under a visible width of 296, so x2 is 297.
    item.header.x2 = std::max(item.x + item.widest + 2, window.width - 2 * window.inset) + 1;
}

void ComputeRow(WaveValueItem &item, CSWaveCanvasInfo &row)
{
    // Rows without an object keep their text. An automatic radix takes the database's radix, and
    // widest grows by the width in the tree's font, which is 0 without a tree.
    CSWvWaveObject *object = row.GetObject();
    if (!object)
        return;
    CSWvWaveRadix radix = row.GetRadix();
    if (radix == CSWvRadixAuto)
        radix = item.file->GetAutoRadixType();
    row.SetValueText(object->GetStringValueAtTime(item.time, radix, item.delta).c_str());
    if (item.tree)
        item.widest = std::max(item.widest, TextWidth(item.tree->font, row.GetValueText()));
}

void ComputeValues(WaveValueItem &item, int64_t time, int delta, bool refresh)
{
    if (!item.file) {
        item.header.x1 = item.header.x2 = 0;
        item.header.y1 = item.header.y2 = 1;
        return;
    }
    CSMutexLocker lock(item.file->GetLock());
    // When changed, every row is recomputed and widest restarts. Otherwise only rows with empty
    // text, such as newly shown ones, get a value.
    const bool changed = refresh || time != item.time || delta != item.delta;
    if (changed) {
        item.time = time;
        item.delta = delta;
        item.widest = 0;
    }
    for (int i = 0; i < item.file->GetNumDisplayWaves(); ++i) {
        CSWaveCanvasInfo &row = *item.file->GetDisplayInfoAt(i);
        // A negative time clears every value text.
        if (item.time < 0)
            row.SetValueText("");
        else if (changed || row.GetValueText().IsEmpty())
            ComputeRow(item, row);
    }
    ComputeValueBBox(item);
}

int ConfigureValue(Tcl_Interp *interp, Tk_Canvas canvas, Tk_Item *header, int objc,
                   Tcl_Obj *const objv[], int flags)
{
    CSWaveCanvasLocker lock;
    WaveValueItem &item = ValueOf(header);
    // refresh is reset before parsing, so -refresh acts only in a call that gives it.
    item.refresh = 0;
    if (CSConfigureItem(interp, canvas, g_valueSpecs, objc, objv, &item, flags) != TCL_OK)
        return TCL_ERROR;
    int64_t time = -1;
    int delta = INT_MAX;
    // timeText keeps its value from earlier calls, so any configure re-reads the last -settime.
    // Without one, -refresh keeps the current time, and any other case gives -1, which clears the
    // values.
    if (item.timeText && *item.timeText) {
        time = CSType::ParseTime(item.timeText, &delta);
    } else if (item.refresh) {
        time = item.time;
        delta = item.delta;
    }
    ComputeValues(item, time, delta, item.refresh != 0);
    return TCL_OK;
}

WaveTreeItem *LiveTree(long handle)
{
    // Handles are matched against live records, so a stale or made-up number is refused before any
    // use.
    for (WaveTreeItem *tree : TreeItems()) {
        if (reinterpret_cast<long>(tree) == handle)
            return tree;
    }
    return nullptr;
}

// The words are a tree handle from GetHandle, x, then options. The database is the tree's own,
// null once it is gone, and the item joins the lists only after success.
int CreateValue(Tcl_Interp *interp, Tk_Canvas canvas, Tk_Item *header, int objc, Tcl_Obj *const objv[])
{
    CSWaveCanvasLocker lock;
    WaveValueItem &item = CSStartItem<WaveValueItem>(canvas, header);
    item.canvas = canvas;
    item.time = -1;
    // delta -1 differs from ConfigureValue's INT_MAX, so the first configure counts as a change.
    item.delta = -1;
    if (objc < 2) {
        CSAppendItemError(interp, "Too few arguments to wave, require wvTreeHandle x-coord");
        return TCL_ERROR;
    }
    long handle = 0;
    double x = 0;
    if (Tcl_GetLongFromObj(interp, objv[0], &handle) != TCL_OK)
        return TCL_ERROR;
    item.tree = LiveTree(handle);
    if (!item.tree) {
        CSAppendItemError(interp, "Invalid wave tree handle");
        return TCL_ERROR;
    }
    item.file = item.tree->file;
    if (Tk_CanvasGetCoordFromObj(interp, canvas, objv[1], &x) != TCL_OK ||
        ((item.x = Clamp(x)), ConfigureValue(interp, canvas, header, objc - 2, objv + 2, 0) != TCL_OK)) {
        Tk_FreeOptions(g_valueSpecs, reinterpret_cast<char *>(&item), Tk_Display(Tk_CanvasTkwin(canvas)), 0);
        if (item.file && item.file->GetWaveValueCanvas() == canvas)
            item.file->SetWaveValueCanvas(nullptr);
        return TCL_ERROR;
    }
    if (item.file)
        item.file->SetWaveValueCanvas(canvas);
    ValueItems().push_back(&item);
    CSWaveItemAdd(&item.file);
    return TCL_OK;
}

void DeleteValue(Tk_Canvas canvas, Tk_Item *header, Display *display)
{
    CSWaveCanvasLocker lock;
    WaveValueItem &item = ValueOf(header);
    if (item.file && item.file->GetWaveValueCanvas() == canvas)
        item.file->SetWaveValueCanvas(nullptr);
    std::erase(ValueItems(), &item);
    CSWaveItemRemove(&item.file);
    Tk_FreeOptions(g_valueSpecs, reinterpret_cast<char *>(&item), display, 0);
}

int ValueCoords(Tcl_Interp *interp, Tk_Canvas canvas, Tk_Item *header, int objc, Tcl_Obj *const objv[])
{
    CSWaveCanvasLocker lock;
    WaveValueItem &item = ValueOf(header);
    if (ColumnCoords(interp, canvas, item.x, objc, objv) != TCL_OK)
        return TCL_ERROR;
    // Values are recomputed at the unchanged time, so only empty texts get filled in.
    if (objc)
        ComputeValues(item, item.time, item.delta, false);
    return TCL_OK;
}

void TranslateValue(Tk_Canvas, Tk_Item *header, double dx, double)
{
    CSWaveCanvasLocker lock;
    WaveValueItem &item = ValueOf(header);
    item.x += Clamp(dx);
    ComputeValues(item, item.time, item.delta, false);
}

void DisplayValue(Tk_Canvas canvas, Tk_Item *header, Display *display, Drawable drawable, int,
                  int y, int, int height)
{
    CSWaveCanvasLocker lock;
    WaveValueItem &item = ValueOf(header);
    // Without its tree the item has no font or GCs to draw with.
    if (!item.file || !item.tree || !item.tree->lineGC)
        return;
    CSMutexLocker fileLock(item.file->GetLock());
    WaveTreeItem &tree = *item.tree;
    // The tree's painter draws in this canvas with the tree's GCs, border and font.
    TreePainter painter{tree, canvas, display, drawable, y, y + height, CSGetCanvasWindow(canvas)};
    for (int i = 0; i < item.file->GetNumDisplayWaves(); ++i) {
        CSWaveCanvasInfo &row = *item.file->GetDisplayInfoAt(i);
        if (painter.Misses(row.GetPosition(), row.GetHeight()))
            continue;
        GC own = nullptr;
        XColor *ownColor = nullptr;
        GC text = painter.RowBackground(row, own, ownColor);
        if (row.GetObject()) {
            const CString &value = row.GetValueText();
            int x = item.x;
            if (item.rightJustify)
                x = item.x + header->x2 - TextWidth(tree.font, value) - 1;
            Tk_DrawChars(display, drawable, text, tree.font, value.c_str(), value.GetLength(),
                         painter.DX(x), painter.DY(painter.Baseline(row)));
        } else if (!row.IsSelected() && row.GetHeight() > 4) {
            // Rows without an object get a bar across the box, as in the name column.
            XFillRectangle(display, drawable, tree.lineGC, painter.DX(header->x1 + 1),
                           painter.DY(row.GetPosition() + 2),
                           static_cast<unsigned>(std::max(0, header->x2 - header->x1 - 3)),
                           static_cast<unsigned>(row.GetHeight() - 4));
        }
        painter.FreeRowGC(own, ownColor);
    }
}

// Point and Area are the shared box procedures, and scaling is ignored.
Tk_ItemType g_treeType = {
    "wvtreeitem", sizeof(WaveTreeItem), CreateTree, g_treeSpecs, ConfigureTree, TreeCoords,
    DeleteTree, DisplayTree, TK_CONFIG_OBJS, CSWaveBoxPoint, CSWaveBoxArea, CSWaveNoPostscript,
    IgnoreScale, TranslateTree, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
    nullptr, nullptr,
};

Tk_ItemType g_valueType = {
    "wvtreevalue", sizeof(WaveValueItem), CreateValue, g_valueSpecs, ConfigureValue, ValueCoords,
    DeleteValue, DisplayValue, TK_CONFIG_OBJS, CSWaveBoxPoint, CSWaveBoxArea, CSWaveNoPostscript,
    IgnoreScale, TranslateValue, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
    nullptr, nullptr,
};

} // namespace

void CSCreateWaveTreeItemTypes()
{
    // wvtreeitem is registered before wvtreevalue.
    Tk_CreateItemType(&g_treeType);
    Tk_CreateItemType(&g_valueType);
}
