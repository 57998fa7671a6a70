// The canvas lock, canvas geometry, shared item procedures, the items' database links and
// the registration of the wave window's item types.
#include "Gui/CSWaveItem.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>
#include <tkInt.h>
#include <tkCanvas.h>

#include "Gui/GuiInternal.h"

namespace {

CSMutex &CanvasMutex()
{
    // Made on the heap and never deleted, so locking still works while static objects are
    // destroyed at exit.
    static CSMutex *mutex = new CSMutex; // lives to the end of the process
    return *mutex;
}

// Counts the lockers this thread holds. It rises only after Lock returns and falls before Unlock,
// so it is non-zero only while the thread owns the mutex.
thread_local int t_canvasDepth = 0;

// Every item's database field, under the canvas lock.
std::vector<CSWvWaveFile **> &ItemFiles()
{
    // Holds addresses of item fields, not files, so ForgetFile can clear each item's own pointer
    // in place.
    static auto *files = new std::vector<CSWvWaveFile **>;
    return *files;
}

// The class procedures of Tk's canvas widgets, learnt from the first canvas seen.
const Tk_ClassProcs *g_canvasClass = nullptr;

int ToDrawable(double value)
{
    // A NaN fails every comparison, so the negated test sends it to the low bound. Example: 40000
    // gives 32735 and 12.5 rounds to 13.
    if (!(value > -32736.0)) // NaN too
        return -32736;
    if (value > 32735.0)
        return 32735;
    return static_cast<int>(std::lround(value));
}

} // namespace

CSWaveCanvasLocker::CSWaveCanvasLocker()
{
    CanvasMutex().Lock();
    ++t_canvasDepth;
}

CSWaveCanvasLocker::~CSWaveCanvasLocker()
{
    --t_canvasDepth;
    CanvasMutex().Unlock();
}

bool CSWaveCanvasLockHeld()
{
    return t_canvasDepth > 0;
}

bool CSOnMainThread()
{
    return Tcl_GetCurrentThread() == CSTheKorvanProcess().mainThread;
}

CSCanvasWindow CSGetCanvasWindow(Tk_Canvas canvas)
{
    auto *tk = reinterpret_cast<TkCanvas *>(canvas);
    CSCanvasWindow window{};
    window.inset = tk->inset;
    window.width = Tk_Width(tk->tkwin);
    window.height = Tk_Height(tk->tkwin);
    window.xOrigin = tk->xOrigin;
    window.yOrigin = tk->yOrigin;
    window.left = tk->xOrigin + tk->inset;
    // Right and bottom are the last pixels inside the border. Example: origin 0, width 200 and
    // inset 2 give left 2 and right 197.
    window.right = tk->xOrigin + window.width - tk->inset - 1;
    window.top = tk->yOrigin + tk->inset;
    window.bottom = tk->yOrigin + window.height - tk->inset - 1;
    return window;
}

int CSCanvasToDrawableX(Tk_Canvas canvas, double x)
{
    return ToDrawable(x - reinterpret_cast<TkCanvas *>(canvas)->drawableXOrigin);
}

int CSCanvasToDrawableY(Tk_Canvas canvas, double y)
{
    return ToDrawable(y - reinterpret_cast<TkCanvas *>(canvas)->drawableYOrigin);
}

int CSPixelEdge(double product)
{
    // A NaN or too large a product gives INT_MAX and a negative one gives 0. Otherwise it is
    // rounded half up, so 3.5 gives 4.
    if (!(product <= 2147483644.0))
        return INT_MAX;
    return product < 0 ? 0 : static_cast<int>(product + 0.5);
}

double CSWaveBoxPoint(Tk_Canvas, Tk_Item *item, double *point)
{
    const double px = point[0], py = point[1];
    // -1 marks a coordinate inside the box's range. Example: box 10..20 on both axes and point
    // (25,30) gives dx 5 and dy 10. A corner returns the smaller distance, not the diagonal one.
    const double dx = px < item->x1 ? item->x1 - px : px > item->x2 ? px - item->x2 : -1;
    const double dy = py < item->y1 ? item->y1 - py : py > item->y2 ? py - item->y2 : -1;
    if (dx < 0 && dy < 0)
        return 0;
    // Within the box's x range only the vertical distance counts, and the other way round.
    if (dx < 0)
        return dy;
    if (dy < 0)
        return dx;
    return std::min(dx, dy);
}

int CSWaveBoxArea(Tk_Canvas, Tk_Item *item, double *rect)
{
    double oval[4] = {static_cast<double>(item->x1), static_cast<double>(item->y1),
                      static_cast<double>(item->x2), static_cast<double>(item->y2)};
    // Tk's oval test on the item's bounding box gives -1 when the rectangle is outside, 0 when it
    // overlaps and 1 when it is inside.
    return TkOvalToArea(oval, rect);
}

int CSOvalToArea(double *box, double *rect)
{
    return TkOvalToArea(box, rect);
}

namespace {

int ParseReadOnlyCommand(ClientData, Tcl_Interp *interp, Tk_Window, const char *, char *, int)
{
    Tcl_SetObjResult(interp, Tcl_NewStringObj("-itemcommand is a readonly option", -1));
    return TCL_ERROR;
}

const char *PrintCommandName(ClientData nameOffset, Tk_Window, char *record, int,
                             Tcl_FreeProc **freeProc)
{
    *freeProc = nullptr;
    // nameOffset is the byte offset of a char* field inside the item record. A null name prints as
    // an empty string.
    const char *name = *reinterpret_cast<char **>(record + reinterpret_cast<size_t>(nameOffset));
    return name ? name : "";
}

} // namespace

Tk_CustomOption CSItemCommandOption(size_t nameOffset)
{
    return {ParseReadOnlyCommand, PrintCommandName, reinterpret_cast<ClientData>(nameOffset)};
}

Tk_CustomOption *CSWaveStateOption()
{
    static Tk_CustomOption option = {TkStateParseProc, TkStatePrintProc, reinterpret_cast<ClientData>(2)};
    return &option;
}

Tk_CustomOption *CSWaveTagsOption()
{
    static Tk_CustomOption option = {Tk_CanvasTagsParseProc, Tk_CanvasTagsPrintProc, nullptr};
    return &option;
}

int CSConfigureItem(Tcl_Interp *interp, Tk_Canvas canvas, const Tk_ConfigSpec *specs, int objc,
                    Tcl_Obj *const objv[], void *record, int flags)
{
    // With TK_CONFIG_OBJS the words are Tcl objects, passed where the strings would be.
    const void *words = objv;
    // The cast only satisfies Tk_ConfigureWidget's string signature. TK_CONFIG_OBJS makes Tk read
    // the array as Tcl objects.
    return Tk_ConfigureWidget(interp, Tk_CanvasTkwin(canvas), specs, objc,
                              static_cast<const char **>(const_cast<void *>(words)),
                              static_cast<char *>(record), flags | TK_CONFIG_OBJS);
}

int CSWaveNoPostscript(Tcl_Interp *, Tk_Canvas, Tk_Item *, int)
{
    return TCL_OK;
}

void CSAppendItemError(Tcl_Interp *interp, const char *text)
{
    Tcl_AppendElement(interp, text);
}

CSFontSizes CSMeasureFont(Tk_Font font)
{
    CSFontSizes sizes;
    if (!font)
        return sizes;
    Tk_FontMetrics metrics;
    Tk_GetFontMetrics(font, &metrics);
    // The width of eight zeros divided by eight, at least 1, so callers can divide by it.
    sizes.charWidth = std::max(1, Tk_TextWidth(font, "00000000", 8) / 8);
    sizes.ascent = metrics.ascent;
    sizes.descent = metrics.descent;
    sizes.lineHeight = metrics.ascent + metrics.descent;
    return sizes;
}

GC CSMakeItemGC(Tk_Window window, GC previous, XColor *color, Tk_Font font, bool dashed)
{
    // The old context is released first, so callers pass their current GC and store the result in
    // its place.
    if (previous)
        Tk_FreeGC(Tk_Display(window), previous);
    XGCValues values{};
    unsigned long mask = GCForeground | GCLineWidth;
    // Without a colour the foreground is the screen's black pixel.
    values.foreground = color ? color->pixel : BlackPixelOfScreen(Tk_Screen(window));
    values.line_width = 1;
    if (font) {
        values.font = Tk_FontId(font);
        mask |= GCFont;
    }
    if (dashed) {
        values.line_style = LineOnOffDash;
        values.dashes = 4;
        mask |= GCLineStyle | GCDashList;
    }
    return Tk_GetGC(window, mask, &values);
}

void CSFreeItemGC(Display *display, GC &gc)
{
    if (gc)
        Tk_FreeGC(display, gc);
    // Cleared after freeing, so a second call with the same field does nothing.
    gc = nullptr;
}

void CSWaveItemAdd(CSWvWaveFile **fileField)
{
    CSWaveCanvasLocker lock;
    ItemFiles().push_back(fileField);
}

void CSWaveItemRemove(CSWvWaveFile **fileField)
{
    CSWaveCanvasLocker lock;
    // Items remove their field on destruction, so ForgetFile never writes through a freed field.
    std::erase(ItemFiles(), fileField);
}

void CSWaveItemsForgetFile(CSWvWaveFile *file)
{
    CSWaveCanvasLocker lock;
    for (CSWvWaveFile **field : ItemFiles()) {
        // Every item still showing this file gets a null database pointer.
        if (*field == file)
            *field = nullptr;
    }
}

void CSWaveLearnCanvasClass(Tk_Canvas canvas)
{
    // Only the first canvas's class procedures are kept; later canvases are compared against them
    // in CSFindTkCanvas.
    if (!g_canvasClass)
        g_canvasClass = reinterpret_cast<TkWindow *>(Tk_CanvasTkwin(canvas))->classProcsPtr;
}

Tk_Canvas CSFindTkCanvas(Tcl_Interp *interp, const char *name)
{
    if (!CSHasTk(interp) || *name != '.')
        return nullptr;
    Tk_Window main = Tk_MainWindow(interp);
    if (!main)
        return nullptr;
    // The interpreter's result and error state are saved, so a failed lookup or probe leaves the
    // caller's result as it was.
    Tcl_InterpState state = Tcl_SaveInterpState(interp, TCL_OK);
    Tk_Window window = Tk_NameToWindow(interp, name, main);
    if (window && !g_canvasClass) {
        // A canvas of Tk's own, made and destroyed at once, shows Tk's canvas class.
        const char *probe = ".korvanCanvasProbe";
        if (Tcl_VarEval(interp, "canvas ", probe, nullptr) == TCL_OK) {
            if (Tk_Window made = Tk_NameToWindow(interp, probe, main)) {
                g_canvasClass = reinterpret_cast<TkWindow *>(made)->classProcsPtr;
                Tk_DestroyWindow(made);
            }
        }
    }
    Tcl_RestoreInterpState(interp, state);
    if (!window || !g_canvasClass)
        return nullptr;
    auto *tkWindow = reinterpret_cast<TkWindow *>(window);
    // The class procedures, instance data and class name must all match before instanceData is
    // treated as a Tk canvas.
    if (tkWindow->classProcsPtr != g_canvasClass || !tkWindow->instanceData ||
        std::strcmp(Tk_Class(window), "Canvas") != 0)
        return nullptr;
    return static_cast<Tk_Canvas>(tkWindow->instanceData);
}

bool CSHasTk(Tcl_Interp *interp)
{
    return Tcl_PkgPresent(interp, "Tk", nullptr, 0) != nullptr;
}

void CSRegisterWaveItemTypes(Tcl_Interp *interp)
{
    // Tk's library works only once Tk is initialised in the process.
    if (!CSHasTk(interp))
        return;
    // The item types are created once per process, however many interpreters call this. An
    // interpreter without Tk returns before the flag, so a later Tk interpreter still registers
    // them.
    static std::once_flag once;
    std::call_once(once, [] {
        CSCreateWaveformItemType();
        CSCreateWaveTreeItemTypes();
        CSCreateWaveScaleItemType();
        CSCreateCodeCovItemType();
    });
}
