// The object command of a waveform database (CSWvWaveFile0, ...) and the script class
// procedure "CSWvWaveFile" that makes new, empty databases for loading files.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <tk.h>

#include "Common/CSNumUtil.h"
#include "Gui/CSSimInterface.h"
#include "Gui/CSWaveItem.h"
#include "Gui/CSWvWaveFile.h"
#include "Gui/CSWvWaveFileCmd.h"
#include "VhdlTypes/CSType.h"

namespace {

using Operation = CSTclOperation<CSWvWaveFile>;
using File = CSWvWaveFile;

int DispatchWaveFile(ClientData data, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);

// The explicit length keeps any embedded NUL bytes.
Tcl_Obj *Text(const std::string &text)
{
    return Tcl_NewStringObj(text.data(), static_cast<int>(text.size()));
}

Tcl_Obj *Text(const char *text)
{
    return Tcl_NewStringObj(text, -1);
}

// The optional delta out-parameter receives the delta part that CSType::ParseTime reads.
int64_t TimeOf(Tcl_Obj *word, int *delta = nullptr)
{
    return CSType::ParseTime(Tcl_GetString(word), delta);
}

std::string FullTime(int64_t time, int delta)
{
    return File::GetFormattedTime(time, delta, true);
}

std::string PlainTime(int64_t time)
{
    return File::GetFormattedTime(time);
}

std::string CompactTime(int64_t time)
{
    std::string text = PlainTime(time);
    // std::erase removes every space, so the time becomes a single word in a Tcl list.
    std::erase(text, ' ');
    return text;
}

// A row index word: TCL_ERROR with "invalid index" outside the display list.
int RowIndex(File &file, Tcl_Interp *interp, Tcl_Obj *word, int &index)
{
    // CSGetTclIndex checks the word against the current row count and leaves the error text in
    // interp.
    return CSGetTclIndex(interp, word, file.GetNumDisplayWaves(), "invalid index", index);
}

// An index word clamped to 0 .. number of rows.
int InsertIndex(File &file, Tcl_Interp *interp, Tcl_Obj *word, int &index)
{
    if (Tcl_GetIntFromObj(interp, word, &index) != TCL_OK)
        return TCL_ERROR;
    // The index is clamped, not rejected. With 3 rows, -2 becomes 0 and 9 becomes 3, which
    // appends.
    index = std::clamp(index, 0, file.GetNumDisplayWaves());
    return TCL_OK;
}

// A property word: the option name, with or without its '-'.
const char *OptionName(Tcl_Obj *word)
{
    const char *name = Tcl_GetString(word);
    // "-alias" and "alias" both give "alias".
    return *name == '-' ? name + 1 : name;
}

Tcl_Obj *CommandOf(CSWvWaveObject *object)
{
    // The command is made first, so the returned name always names an existing command.
    object->MakeCommand();
    return Text(object->GetCmdName().c_str());
}

Tcl_Obj *StringList(const CStringArray &strings)
{
    Tcl_Obj *list = Tcl_NewListObj(0, nullptr);
    for (int i = 0; i < strings.GetSize(); ++i)
        Tcl_ListObjAppendElement(nullptr, list, Text(strings[i].c_str()));
    return list;
}

// ---- time and scale

int GetCurrentTime(File &file, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    // Unlike GetMaxTimeNoDelta, this text includes the current delta.
    return CSTclResult(interp, Text(FullTime(file.GetMaxTime(), file.GetCurrentDelta())));
}

int GetPtr(File &file, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    // The address is handed out only while the registry still holds it, otherwise 0. ConvertToPtr
    // maps it back later.
    const long handle = reinterpret_cast<long>(&file);
    return CSTclResult(interp, Tcl_NewLongObj(File::ConvertToPtr(handle) ? handle : 0));
}

int SetCallback(File &file, Tcl_Interp *, int, Tcl_Obj *const objv[])
{
    // The table fixes this subcommand at 3 words, so objv[2] exists.
    file.SetTclCallback(Tcl_GetString(objv[2]));
    return TCL_OK;
}

int SetScale(File &file, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    double pixels = 0;
    if (Tcl_GetDoubleFromObj(interp, objv[3], &pixels) != TCL_OK)
        return TCL_ERROR;
    // The time is clamped to at least 100 and the pixels to at least 10. For example, "SetScale 50
    // 5" gives 10 / 100 = 0.1. The new scale is the result.
    const int64_t time = std::max<int64_t>(TimeOf(objv[2]), 100);
    file.SetScale(std::max(pixels, 10.0) / static_cast<double>(time));
    return CSTclResult(interp, Tcl_NewDoubleObj(file.GetScale()));
}

int SetCanvas(File &file, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    std::string name = Tcl_GetString(objv[2]);
    const size_t first = name.find_first_not_of(" \t\n\r\f\v");
    // Whitespace is trimmed at both ends. An all-blank name becomes empty and detaches the canvas.
    name = first == std::string::npos ? "" : name.substr(first, name.find_last_not_of(" \t\n\r\f\v") - first + 1);
    if (name.empty()) {
        file.SetCanvas(nullptr);
        return TCL_OK;
    }
    // Only a canvas widget that Tk knows: a command's client data could be anything.
    if (Tk_Canvas canvas = CSFindTkCanvas(interp, name.c_str())) {
        file.SetCanvas(canvas);
        return TCL_OK;
    }
    Tcl_CmdInfo info;
    // The error text tells an existing non-canvas command apart from a name that names no command.
    const bool command = Tcl_GetCommandInfo(interp, name.c_str(), &info) != 0;
    return CSTclError(interp, CString((name + (command ? " is not a canvas widget" : " is not a valid command name")).c_str()));
}

int FindClosestTime(File &file, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    double x = 0, y = 0;
    if (Tcl_GetDoubleFromObj(interp, objv[2], &x) != TCL_OK || Tcl_GetDoubleFromObj(interp, objv[3], &y) != TCL_OK)
        return TCL_ERROR;
    // The tolerance is fixed at 4 pixels.
    return CSTclResult(interp, Text(CompactTime(file.FindClosestTime(x, y, 4.0))));
}

int SetScaleAbsolute(File &file, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    double scale = 0;
    if (Tcl_GetDoubleFromObj(interp, objv[2], &scale) != TCL_OK)
        return TCL_ERROR;
    file.SetScale(scale);
    return TCL_OK;
}

int GetScale(File &file, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    return CSTclResult(interp, Tcl_NewDoubleObj(file.GetScale()));
}

int GetMaxScaledTime(File &file, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    // Rounded up to a whole pixel. For example, max time 1050 at scale 0.01 gives ceil(10.5) = 11.
    const double x = std::ceil(static_cast<double>(file.GetMaxTime()) * file.GetScale());
    return CSTclResult(interp, Tcl_NewDoubleObj(x));
}

int GetMaxWaveX(File &file, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    // The same as GetMaxScaledTime but 6 pixels wider before rounding up.
    const double x = std::ceil(static_cast<double>(file.GetMaxTime()) * file.GetScale() + 6);
    return CSTclResult(interp, Tcl_NewDoubleObj(x));
}

int GetMaxTimeNoDelta(File &file, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    return CSTclResult(interp, Text(PlainTime(file.GetMaxTime())));
}

int CoordToTime(File &file, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    double x = 0;
    if (Tcl_GetDoubleFromObj(interp, objv[2], &x) != TCL_OK)
        return TCL_ERROR;
    // Dividing by the scale turns pixels back into time.
    return CSTclResult(interp, Text(CompactTime(CSSaturatingToInt64(x / file.GetScale()))));
}

int TimeToCoord(File &file, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    return CSTclResult(interp,
                       Tcl_NewDoubleObj(static_cast<double>(TimeOf(objv[2])) * file.GetScale()));
}

int GetTimeDiff(File &, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    const int64_t a = TimeOf(objv[2]), b = TimeOf(objv[3]);
    int64_t difference = 0;
    // The absolute difference. When the operands lie too far apart for int64, such as INT64_MAX
    // and -1, the result is INT64_MAX.
    if (__builtin_sub_overflow(std::max(a, b), std::min(a, b), &difference))
        difference = INT64_MAX;
    return CSTclResult(interp, Text(CompactTime(difference)));
}

int RoundTime(File &, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    // __int128 keeps time + precision/2 and the product from overflowing. For example, 1250 with
    // precision 100 gives (1300/100)*100 = 1300. For -1250, division truncates: (-1200/100)*100 =
    // -1200. A precision of 0 leaves an empty result.
    const __int128 time = TimeOf(objv[2]), precision = TimeOf(objv[3]);
    if (precision == 0)
        return TCL_OK;
    const __int128 rounded = (time + precision / 2) / precision * precision;
    const int64_t clamped = rounded > INT64_MAX ? INT64_MAX : rounded < INT64_MIN ? INT64_MIN
                                                                                  : static_cast<int64_t>(rounded);
    return CSTclResult(interp, Text(PlainTime(clamped)));
}

int GetSavedOriginX(File &file, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    // The origin is stored as a time and returned as a pixel x at the current scale.
    return CSTclResult(
        interp, Tcl_NewDoubleObj(static_cast<double>(file.GetSavedXOrigin()) * file.GetScale()));
}

int GetSavedOriginY(File &file, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    return CSTclResult(interp, Tcl_NewDoubleObj(file.GetSavedYOrigin()));
}

// ---- files

int SaveAs(File &file, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    // The saved origin is where the main canvas is scrolled to.
    int64_t x = 0;
    int y = 0;
    if (auto canvas = static_cast<Tk_Canvas>(file.GetCanvas())) {
        short originX = 0, originY = 0;
        // Window coordinates of canvas point (0,0). Negated, they give how far the canvas is
        // scrolled. x is divided by the scale to store a time.
        Tk_CanvasWindowCoords(canvas, 0, 0, &originX, &originY);
        x = CSSaturatingToInt64(-originX / file.GetScale());
        y = -originY;
    }
    // With no canvas the origin saved is (0,0).
    file.SetSavedOrigin(x, y);
    return CSTclResult(interp, Tcl_NewBooleanObj(file.SaveAs(Tcl_GetString(objv[2]))));
}

int Open(File &file, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    // Initialize(path) loads the file on this thread.
    return CSTclResult(interp, Tcl_NewBooleanObj(file.Initialize(Tcl_GetString(objv[2]))));
}

int IsVersionMismatch(File &file, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    return CSTclResult(interp, Tcl_NewBooleanObj(file.IsVersionMismatch()));
}

// ---- rows

int GetNumDisplayWaves(File &file, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    return CSTclResult(interp, Tcl_NewIntObj(file.GetNumDisplayWaves()));
}

int GetNumDisplayWavesSafe(File &file, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    CSMutexLocker lock(file.GetLock());
    return CSTclResult(interp, Tcl_NewIntObj(file.GetNumDisplayWaves()));
}

int GetWaveObjAt(File &file, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    if (RowIndex(file, interp, objv[2], index) != TCL_OK)
        return TCL_ERROR;
    CSWvWaveObject *object = file.GetDisplayWaveAt(index);
    // A separator row has no object and gives an empty result.
    return object ? CSTclResult(interp, CommandOf(object)) : TCL_OK;
}

int GetWaveObjFullNameAt(File &file, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    if (RowIndex(file, interp, objv[2], index) != TCL_OK)
        return TCL_ERROR;
    CSWvWaveObject *object = file.GetDisplayWaveAt(index);
    return object ? CSTclResult(interp, Text(object->GetFullName().c_str())) : TCL_OK;
}

int AddChildrenAt(File &file, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    if (RowIndex(file, interp, objv[2], index) != TCL_OK)
        return TCL_ERROR;
    file.InsertDisplayChildren(index);
    return TCL_OK;
}

int RemoveChildrenAt(File &file, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    if (RowIndex(file, interp, objv[2], index) != TCL_OK)
        return TCL_ERROR;
    file.RemoveDisplayChildren(index);
    return TCL_OK;
}

int RemoveDisplayWaveAt(File &file, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    if (RowIndex(file, interp, objv[2], index) != TCL_OK)
        return TCL_ERROR;
    file.RemoveDisplayWaveAt(index);
    return TCL_OK;
}

int AddSeparatorAt(File &file, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    if (InsertIndex(file, interp, objv[2], index) != TCL_OK)
        return TCL_ERROR;
    // A null object makes a separator row. Its single option comes from words 3 and 4.
    CSWaveCanvasInfo *row = file.InsertDisplayWaveAt(index, nullptr);
    row->SetOption(OptionName(objv[3]), Tcl_GetString(objv[4]), false);
    return TCL_OK;
}

int InsertDisplayWaveAt(File &file, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0, id = 0;
    // id must name an existing wave object; an out-of-range id is an error, not clamped like the
    // row index.
    if (InsertIndex(file, interp, objv[2], index) != TCL_OK ||
        CSGetTclIndex(interp, objv[3], file.GetNumWaveObjects(), "invalid index", id) != TCL_OK)
        return TCL_ERROR;
    file.InsertDisplayWaveAt(index, file.GetWaveObject(id));
    return TCL_OK;
}

int FlushUnusedObjects(File &file, Tcl_Interp *, int, Tcl_Obj *const[])
{
    file.FlushUnusedObjects();
    return TCL_OK;
}

int GetTopLevelWaves(File &file, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    Tcl_Obj *list = Tcl_NewListObj(0, nullptr);
    for (int i = 0; i < file.GetNumDisplayWaves(); ++i) {
        // The result lists only the indices of top-level rows.
        if (file.GetDisplayInfoAt(i)->IsTopLevel())
            Tcl_ListObjAppendElement(nullptr, list, Tcl_NewIntObj(i));
    }
    return CSTclResult(interp, list);
}

int GetNewWaves(File &file, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    CSMutexLocker lock(file.GetLock());
    Tcl_Obj *list = Tcl_NewListObj(0, nullptr);
    for (int i = 0; i < file.GetNumDisplayWaves(); ++i) {
        const CSWaveCanvasInfo *row = file.GetDisplayInfoAt(i);
        // These are the top-level rows that have no canvas item yet.
        if (row->IsTopLevel() && !row->GetCanvasItem())
            Tcl_ListObjAppendElement(nullptr, list, Tcl_NewIntObj(i));
    }
    return CSTclResult(interp, list);
}

int GetExpandedWaves(File &file, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    if (RowIndex(file, interp, objv[2], index) != TCL_OK)
        return TCL_ERROR;
    const CSWvWaveObjects &expanded = file.GetDisplayInfoAt(index)->GetExpandedList();
    Tcl_Obj *list = Tcl_NewListObj(0, nullptr);
    for (int i = 0; i < expanded.GetSize(); ++i)
        Tcl_ListObjAppendElement(nullptr, list, CommandOf(expanded.GetAt(i)));
    return CSTclResult(interp, list);
}

int GetDisplayWaveHandle(File &file, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    if (RowIndex(file, interp, objv[2], index) != TCL_OK)
        return TCL_ERROR;
    // Formatted as "H-", the handle in unsigned decimal, then a literal "x". For example, handle
    // 42 gives "H-42x".
    return CSTclResult(interp, Tcl_ObjPrintf("H-%ux", file.GetDisplayInfoAt(index)->GetHandle()));
}

int MoveRoots(File &file, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    Tcl_Obj **words = nullptr;
    int count = 0, target = 0;
    // Either a non-list or a bad target index fails the whole subcommand.
    if (Tcl_ListObjGetElements(interp, objv[2], &count, &words) != TCL_OK ||
        InsertIndex(file, interp, objv[3], target) != TCL_OK)
        return TCL_ERROR;
    std::vector<int> roots;
    for (int i = 0; i < count; ++i) {
        int index = 0;
        // Words that are not integers, indices with no row and rows that are not top-level are
        // dropped silently. The order of the rest is kept.
        if (Tcl_GetIntFromObj(nullptr, words[i], &index) == TCL_OK && file.GetDisplayInfoAt(index) &&
            file.GetDisplayInfoAt(index)->IsTopLevel())
            roots.push_back(index);
    }
    file.MoveDisplayWaveRoots(roots, target);
    return TCL_OK;
}

int DefaultHeightChanged(File &file, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int oldHeight = 0, newHeight = 0;
    if (Tcl_GetIntFromObj(interp, objv[2], &oldHeight) != TCL_OK ||
        Tcl_GetIntFromObj(interp, objv[3], &newHeight) != TCL_OK)
        return TCL_ERROR;
    // Nothing is done when the height is unchanged or there are no rows.
    if (oldHeight != newHeight && file.GetNumDisplayWaves() > 0)
        file.ChangeHeights(oldHeight, newHeight);
    return TCL_OK;
}

int SetWavePropAt(File &file, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    if (RowIndex(file, interp, objv[2], index) != TCL_OK)
        return TCL_ERROR;
    file.GetDisplayInfoAt(index)->SetOption(OptionName(objv[3]), Tcl_GetString(objv[4]), true);
    return TCL_OK;
}

int GetWavePropAt(File &file, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    if (RowIndex(file, interp, objv[2], index) != TCL_OK)
        return TCL_ERROR;
    // GetOption's value becomes the result directly.
    return CSTclResult(interp, file.GetDisplayInfoAt(index)->GetOption(OptionName(objv[3])));
}

int GetWavePropsAt(File &file, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    if (RowIndex(file, interp, objv[2], index) != TCL_OK)
        return TCL_ERROR;
    CStringArray options;
    file.GetDisplayInfoAt(index)->GetOptionList(options);
    return CSTclResult(interp, StringList(options));
}

int GetChildWaveOptions(File &file, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    if (RowIndex(file, interp, objv[2], index) != TCL_OK)
        return TCL_ERROR;
    CSWaveCanvasInfo *row = file.GetDisplayInfoAt(index);
    // Only top-level rows carry child options. Any other row gives an empty result.
    if (!row->IsTopLevel())
        return TCL_OK;
    Tcl_Obj *list = Tcl_NewListObj(0, nullptr);
    for (const CStringArray &record : file.GetChildOptions(row))
        Tcl_ListObjAppendElement(nullptr, list, StringList(record));
    return CSTclResult(interp, list);
}

int SetChildWaveOptions(File &file, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    if (RowIndex(file, interp, objv[2], index) != TCL_OK)
        return TCL_ERROR;
    CSWaveCanvasInfo *row = file.GetDisplayInfoAt(index);
    Tcl_Obj **records = nullptr;
    int count = 0;
    // A non-top-level row or a proplist that is not a list gives an empty OK result.
    if (!row->IsTopLevel() || Tcl_ListObjGetElements(nullptr, objv[3], &count, &records) != TCL_OK)
        return TCL_OK;
    for (int i = 0; i < count; ++i) {
        Tcl_Obj **words = nullptr;
        int size = 0;
        // A record that is not a list stops the loop. Records before it stay applied.
        if (Tcl_ListObjGetElements(nullptr, records[i], &size, &words) != TCL_OK)
            return TCL_OK;
        CStringArray fields;
        for (int w = 0; w < size; ++w)
            fields.Add(Tcl_GetString(words[w]));
        file.SetChildOptions(row, fields, true);
    }
    return TCL_OK;
}

// ---- values

int GetWaveValuesAt(File &file, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    const int64_t time = TimeOf(objv[2]);
    Tcl_Obj *list = Tcl_NewListObj(0, nullptr);
    for (int i = 0; i < file.GetNumDisplayWaves(); ++i) {
        const CSWaveCanvasInfo *row = file.GetDisplayInfoAt(i);
        if (!row->GetObject())
            continue;
        // A row set to auto takes the database's auto radix.
        const CSWvWaveRadix radix =
            row->GetRadix() == CSWvRadixAuto ? file.GetAutoRadixType() : row->GetRadix();
        // INT_MAX is passed as the delta limit, above any delta.
        Tcl_Obj *value = Text(row->GetObject()->GetStringValueAtTime(time, radix, INT_MAX));
        // Each value is wrapped as a one-element list, so the result has one entry per object row.
        // Separator rows are skipped.
        Tcl_ListObjAppendElement(nullptr, list, Tcl_NewListObj(1, &value));
    }
    return CSTclResult(interp, list);
}

int GetNextTransition(File &file, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0, count = 0;
    if (RowIndex(file, interp, objv[2], index) != TCL_OK ||
        Tcl_GetIntFromObj(interp, objv[4], &count) != TCL_OK)
        return TCL_ERROR;
    const int64_t time = TimeOf(objv[3]);
    CSWvWaveObject *object = file.GetDisplayWaveAt(index);
    // Only the sign of count is used. Zero, or a separator row, gives an empty result.
    if (count == 0 || !object)
        return TCL_OK;
    int at = object->FindWaveIndex(time, INT_MAX);
    // A negative index from FindWaveIndex gives an empty result.
    if (at < 0)
        return TCL_OK;
    const int points = object->GetNumWaves();
    auto timeAt = [object](int i) { return object->GetWaveAt(i)->GetTime(); };
    int64_t result = 0;
    if (count > 0) {
        // Forward: the search skips points at or before time, then moves to the last point sharing
        // that next time. With no later point the database's max time is returned. For example,
        // with points at 0, 10, 10 and 20 starting from a point at 10, the result is 20.
        while (at < points && timeAt(at) <= time)
            ++at;
        while (at + 1 < points && timeAt(at + 1) == timeAt(at))
            ++at;
        result = at < points ? timeAt(at) : file.GetMaxTime();
    } else {
        // Backward: the search steps back over points at or after time. With none earlier the
        // result is 0. For example, from a point at 10 with points at 0 and 10, the result is 0.
        while (at >= 0 && timeAt(at) >= time)
            --at;
        result = at >= 0 ? timeAt(at) : 0;
    }
    return CSTclResult(interp, Text(PlainTime(result)));
}

int SearchValue(File &file, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    CSWvValueSearch search;
    int sameTime = 0;
    // Word positions: 2 row, 3 time, 4 delta, 5 last index, 6 direction, 7 case, 8 mode, 9 count,
    // 10 same-time flag, 11 pattern. The table requires all 12 words.
    if (RowIndex(file, interp, objv[2], index) != TCL_OK ||
        Tcl_GetIntFromObj(interp, objv[4], &search.delta) != TCL_OK ||
        Tcl_GetIntFromObj(interp, objv[5], &search.lastIndex) != TCL_OK ||
        Tcl_GetIntFromObj(interp, objv[9], &search.count) != TCL_OK ||
        Tcl_GetBooleanFromObj(interp, objv[10], &sameTime) != TCL_OK)
        return TCL_ERROR;
    const CSWaveCanvasInfo *row = file.GetDisplayInfoAt(index);
    if (!row->GetObject())
        return TCL_OK;
    // The row's own radix is passed as it is, auto included, unlike GetWaveValuesAt.
    search.radix = row->GetRadix();
    search.time = TimeOf(objv[3]);
    search.direction = Tcl_GetString(objv[6]);
    search.caseWord = Tcl_GetString(objv[7]);
    search.mode = Tcl_GetString(objv[8]);
    search.sameTime = sameTime != 0;
    search.pattern = Tcl_GetString(objv[11]);
    CSWvSearchResult found;
    if (row->GetObject()->SearchValue(interp, search, found) != TCL_OK)
        return TCL_ERROR;
    // No match gives an empty result. A match gives index, time, delta and text.
    if (!found.found)
        return TCL_OK;
    Tcl_Obj *items[] = {Tcl_NewIntObj(found.index), Text(PlainTime(found.time)),
                        Tcl_NewIntObj(found.delta), Text(found.text)};
    return CSTclResult(interp, Tcl_NewListObj(4, items));
}

// ---- display settings

int GetAutoRadixType(File &file, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    return CSTclResult(interp, Text(GetRadixName(file.GetAutoRadixType())));
}

int SetAutoRadixType(File &file, Tcl_Interp *, int, Tcl_Obj *const objv[])
{
    file.SetAutoRadixType(ParseRadix(Tcl_GetString(objv[2])));
    return TCL_OK;
}

int GetShowNamesOverlaid(File &file, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    return CSTclResult(interp, Tcl_NewBooleanObj(file.GetShowNamesOverlaid()));
}

int SetShowNamesOverlaid(File &file, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int on = 0;
    if (Tcl_GetBooleanFromObj(interp, objv[2], &on) != TCL_OK)
        return TCL_ERROR;
    file.SetShowNamesOverlaid(on);
    return TCL_OK;
}

int SetDefaultShortNameDisplay(File &file, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int on = 0;
    if (Tcl_GetBooleanFromObj(interp, objv[2], &on) != TCL_OK)
        return TCL_ERROR;
    file.SetDefaultShortNameDisplay(on);
    return TCL_OK;
}

// ---- markers and views

int GetNumMarkers(File &file, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    return CSTclResult(interp, Tcl_NewIntObj(file.GetNumMarkers()));
}

int GetMarkerAt(File &file, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    if (CSGetTclIndex(interp, objv[2], file.GetNumMarkers(), "invalid index", index) != TCL_OK)
        return TCL_ERROR;
    const CSWaveMarker *marker = file.GetMarkerAt(index);
    // Each marker is described by its kind word, both times, its id and its name.
    Tcl_Obj *items[] = {Text(marker->m_isMarker ? "marker" : "view"), Text(PlainTime(marker->m_time1)),
                        Text(PlainTime(marker->m_time2)), Text(marker->m_id.c_str()),
                        Text(marker->m_name.c_str())};
    return CSTclResult(interp, Tcl_NewListObj(5, items));
}

int DeleteMarkerAt(File &file, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    if (CSGetTclIndex(interp, objv[2], file.GetNumMarkers(), "invalid index", index) != TCL_OK)
        return TCL_ERROR;
    file.DeleteMarkerAt(index);
    return TCL_OK;
}

int InsertMarker(File &file, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    auto *marker = new CSWaveMarker;
    // Any kind other than "view" makes a marker. A marker takes its id from word 4 and its second
    // time equal to the first. A view takes its right time from word 4 and keeps an empty id.
    marker->m_isMarker = std::strcmp(Tcl_GetString(objv[2]), "view") == 0 ? 0 : 1;
    marker->m_time1 = TimeOf(objv[3]);
    if (marker->m_isMarker) {
        marker->m_time2 = marker->m_time1;
        marker->m_id = Tcl_GetString(objv[4]);
    } else {
        marker->m_time2 = TimeOf(objv[4]);
    }
    marker->m_name = Tcl_GetString(objv[5]);
    // InsertMarker takes ownership and may delete this marker, returning the index of an equal
    // entry.
    return CSTclResult(interp, Tcl_NewIntObj(file.InsertMarker(marker)));
}

int DeleteMarkerById(File &file, Tcl_Interp *, int, Tcl_Obj *const objv[])
{
    file.DeleteMarkerById(Tcl_GetString(objv[2]));
    return TCL_OK;
}

int SetMarkerTimeForId(File &file, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    const CString id = Tcl_GetString(objv[2]);
    const int64_t time = TimeOf(objv[3]);
    CSMutexLocker lock(file.GetLock());
    for (int i = 0; i < file.GetNumMarkers(); ++i) {
        CSWaveMarker *marker = file.GetMarkerAt(i);
        // Markers with an empty id never match. Only the first marker with the id is changed.
        if (marker->m_id.IsEmpty() || marker->m_id != id)
            continue;
        // An unchanged time returns 0 and moves nothing.
        if (marker->m_time1 == time)
            break;
        // Removing and reinserting keeps the list sorted by first time. InsertMarker may delete
        // the marker, so it is not used afterwards.
        file.RemoveMarkerAt(i);
        marker->m_time1 = marker->m_time2 = time;
        file.InsertMarker(marker);
        return CSTclResult(interp, Tcl_NewBooleanObj(1));
    }
    return CSTclResult(interp, Tcl_NewBooleanObj(0));
}

constexpr CSUsageForm kAfter = CSUsageForm::kAfterSubcommand;
constexpr CSUsageForm kOwn = CSUsageForm::kOwn;

// The subcommands the wave window's scripts call; the first four are the simulation
// hierarchy's (CSSimInterface.h).
const Operation WaveFileOperations[] = {
    {"GetTopRegion", 2, kAfter, "", CSWvGetTopRegionOp},
    {"GetMoreRegions", -1, kOwn, "GetMoreRegions handle ?num-regions?", CSWvGetMoreRegionsOp},
    {"MarkAsStale", -1, kAfter, "", CSWvMarkAsStaleOp},
    {"GetStack", 2, kAfter, "", CSWvGetStackOp},
    {"GetCurrentTime", 2, kAfter, "", GetCurrentTime},
    {"GetPtr", 2, kAfter, "", GetPtr},
    {"SetCallback", 3, kOwn, "SetCallback command-string", SetCallback},
    {"GetNumDisplayWaves", 2, kAfter, "", GetNumDisplayWaves},
    {"GetWaveObjAt", 3, kOwn, "GetWaveObjAt indx", GetWaveObjAt},
    {"AddChildrenAt", 3, kOwn, "AddChildrenAt indx", AddChildrenAt},
    {"RemoveChildrenAt", 3, kOwn, "RemoveChildrenAt indx", RemoveChildrenAt},
    {"SetScale", 4, kOwn, "SetScale time num-pixels", SetScale},
    {"SetCanvas", 3, kOwn, "SetCanvas canvasname", SetCanvas},
    {"GetMaxScaledTime", 2, kAfter, "", GetMaxScaledTime},
    {"GetMaxTimeNoDelta", 2, kAfter, "", GetMaxTimeNoDelta},
    {"CoordToTime", 3, kOwn, "CoordToTime x-coord", CoordToTime},
    {"TimeToCoord", 3, kOwn, "TimeToCoord time-value", TimeToCoord},
    {"FindClosestTime", 4, kOwn, "FindClosestTime xcoord ycoord", FindClosestTime},
    {"GetTimeDiff", 4, kOwn, "GetTimeDiff time1 time2", GetTimeDiff},
    {"RemoveDisplayWaveAt", 3, kOwn, "RemoveDisplayWaveAt indx", RemoveDisplayWaveAt},
    {"SaveAs", 3, kOwn, "SaveAs filename", SaveAs},
    {"Open", 3, kOwn, "Open filename", Open},
    {"GetSavedOriginX", 2, kAfter, "", GetSavedOriginX},
    {"GetSavedOriginY", 2, kAfter, "", GetSavedOriginY},
    {"GetScale", 2, kAfter, "", GetScale},
    {"GetWaveValuesAt", 3, kOwn, "GetWaveValuesAt time", GetWaveValuesAt},
    {"GetTopLevelWaves", 2, kAfter, "", GetTopLevelWaves},
    {"GetExpandedWaves", 3, kOwn, "GetExpandedWaves indx", GetExpandedWaves},
    {"GetWavePropsAt", 3, kOwn, "GetWavePropsAt indx", GetWavePropsAt},
    {"AddSeparatorAt", 5, kOwn, "AddSeparatorAt indx -alias name", AddSeparatorAt},
    {"InsertDisplayWaveAt", 4, kOwn, "InsertDisplayWaveAt indx id", InsertDisplayWaveAt},
    {"FlushUnusedObjects", 2, kAfter, "", FlushUnusedObjects},
    {"GetAutoRadixType", 2, kAfter, "", GetAutoRadixType},
    {"SetAutoRadixType", 3, kOwn, "SetAutoRadixType hex|decimal|octal|binary|symbolic|auto",
     SetAutoRadixType},
    {"GetShowNamesOverlaid", 2, kAfter, "", GetShowNamesOverlaid},
    {"SetShowNamesOverlaid", 3, kOwn, "SetShowNamesOverlaid boolean", SetShowNamesOverlaid},
    {"GetNumDisplayWavesSafe", 2, kAfter, "", GetNumDisplayWavesSafe},
    {"GetDisplayWaveHandle", 3, kOwn, "GetDisplayWaveHandle indx", GetDisplayWaveHandle},
    {"GetNewWaves", 2, kAfter, "", GetNewWaves},
    {"MoveRoots", 4, kOwn, "MoveRoots roots indx", MoveRoots},
    {"DefaultHeightChanged", 4, kOwn, "DefaultHeightChanged oldheight newheight",
     DefaultHeightChanged},
    {"SetWavePropAt", 5, kOwn, "SetWavePropAt indx prop value", SetWavePropAt},
    {"GetWavePropAt", 4, kOwn, "GetWavePropAt indx prop", GetWavePropAt},
    {"IsVersionMismatch", 2, kAfter, "", IsVersionMismatch},
    {"GetNextTransition", 5, kOwn, "GetNextTransition indx time count", GetNextTransition},
    {"GetChildWaveOptions", 3, kOwn, "GetChildWaveOptions indx", GetChildWaveOptions},
    {"SetChildWaveOptions", 4, kOwn, "SetChildWaveOptions indx proplist", SetChildWaveOptions},
    {"SetScaleAbsolute", 3, kOwn, "SetScaleAbsolute scale", SetScaleAbsolute},
    {"GetNumMarkers", 2, kAfter, "", GetNumMarkers},
    {"GetMarkerAt", 3, kOwn, "GetMarkerAt indx", GetMarkerAt},
    {"DeleteMarkerAt", 3, kOwn, "DeleteMarkerAt indx", DeleteMarkerAt},
    {"InsertMarker", 6, kOwn, "InsertMarker view|marker time-left id|time-right name", InsertMarker},
    {"DeleteMarkerById", 3, kOwn, "DeleteMarkerById id", DeleteMarkerById},
    {"SetMarkerTimeForId", 4, kOwn, "SetMarkerTimeForId id time", SetMarkerTimeForId},
    {"RoundTime", 4, kOwn, "RoundTime time precision", RoundTime},
    {"SearchValue", 12, kOwn,
     "SearchValue indx time delta lastix|-1 -forwards|-backwards -case|-nocase "
     "-exact|-regexp|-transition|-posedge|-negedge  n",
     SearchValue},
    {"GetMaxWaveX", 2, kAfter, "", GetMaxWaveX},
    {"GetWaveObjFullNameAt", 3, kOwn, "GetWaveObjFullNameAt indx", GetWaveObjFullNameAt},
    {"SetDefaultShortNameDisplay", 3, kOwn, "SetDefaultShortNameDisplay boolean",
     SetDefaultShortNameDisplay},
    {nullptr, 0, kAfter, nullptr, nullptr},
};

// The first rows: the hierarchy's subcommands.
constexpr int kHierarchyOperations = 4;

int DispatchWaveFile(ClientData data, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    // The hierarchy's subcommands wait for the simulator, whose records need the lock.
    int index = 0;
    // The lookup passes no interpreter. An unknown name leaves no error here; it falls through to
    // the locked dispatch, which reports it. This relies on the hierarchy rows being the table's
    // first kHierarchyOperations entries.
    if (objc >= 2 &&
        Tcl_GetIndexFromObjStruct(nullptr, objv[1], WaveFileOperations, sizeof(Operation),
                                  "option", 0, &index) == TCL_OK &&
        index < kHierarchyOperations)
        return CSDispatchTclObj<File>(data, interp, objc, objv, WaveFileOperations);
    // The simulator interface hands add-row records to the database on another thread: a
    // subcommand sees the display list whole. Lock order: the canvas lock first, since
    // subcommands move and measure the canvas items.
    CSWaveCanvasLocker canvasLock;
    // The database lock is taken after the canvas lock and held for the whole subcommand.
    CSMutexLocker lock(static_cast<File *>(data)->GetLock());
    return CSDispatchTclObj<File>(data, interp, objc, objv, WaveFileOperations);
}

} // namespace

CSTclObjClass &CSWaveFileClass()
{
    // A function-local static builds the class once, on first use.
    static CSTclObjClass cls{"CSWvWaveFile", DispatchWaveFile, true, {}};
    return cls;
}

int CSWvWaveFileCmd(ClientData file, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    // Uses the same dispatcher and locking as the class's own commands.
    return DispatchWaveFile(file, interp, objc, objv);
}

int NewCSWvWaveFileCmd(ClientData, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    CSTclObjClass &cls = CSWaveFileClass();
    // The calling interpreter is passed to the constructor. The new database's object commands
    // therefore live in this interpreter, and this thread becomes its interpreter thread.
    CSNewTclObjCmd<CSWvWaveFile>(interp, cls, interp);
    return TCL_OK;
}
