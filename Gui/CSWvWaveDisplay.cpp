// The display model of a waveform database: the list of rows that the wave window shows,
// their positions, expanding and collapsing, moves, child-row options, markers and views,
// and the redraw requests to the canvases.
#include <algorithm>
#include <set>
#include <tk.h>

#include "Gui/CSWvNumbers.h"
#include "Gui/CSWvWaveFile.h"
#include "Gui/GuiInternal.h"

namespace {

// The visible rows of a row's tree below it, as the display list holds them after it.
int CountVisibleDescendants(CSWvWaveFile &file, CSWaveCanvasInfo *row, bool forgetItems)
{
    // The walk starts at the row's children and skips collapsed ones, so the row itself is not
    // counted; callers add 1 for it. Example: a top-level row with two visible children, one of
    // them expanded to three rows, gives 5.
    CSWaveRemoveChild counter(forgetItems);
    file.Traverse(row, counter, false, false, false);
    return counter.m_count;
}

// The element or field objects of a composite are all there: the simulator sends them after
// the composite, so a row may be asked to expand before the last one has arrived.
bool HasAllChildren(const CSWvWaveObject *object)
{
    const CSWvWaveType *type = object->GetTypePtr();
    // A type that is neither array nor record expects 0, so a scalar never counts as complete and
    // never expands.
    const int expected = type->IsArray()    ? static_cast<const CSWvWaveTypeArray *>(type)->GetSize()
                         : type->IsRecord() ? static_cast<const CSWvWaveTypeRecord *>(type)->GetNumFields()
                                            : 0;
    // The count must match exactly and no slot may be empty. Example: an array of size 4 whose
    // object holds 3 children, or 4 with one null, returns false.
    if (expected == 0 || object->GetNumChildren() != expected)
        return false;
    for (int i = 0; i < expected; ++i) {
        if (!object->GetChild(i))
            return false;
    }
    return true;
}

} // namespace

CSWaveCanvasInfo *CSWvWaveFile::GetDisplayInfoAt(int index) const
{
    // Out-of-range indices, including -1 from a failed lookup, give null rather than touching the
    // vector.
    return index >= 0 && index < GetNumDisplayWaves() ? m_display[static_cast<size_t>(index)] : nullptr;
}

CSWvWaveObject *CSWvWaveFile::GetDisplayWaveAt(int index) const
{
    CSWaveCanvasInfo *row = GetDisplayInfoAt(index);
    return row ? row->GetObject() : nullptr;
}

CSWaveCanvasInfo *CSWvWaveFile::GetTopWaveFor(int index) const
{
    // Scans back from the row (an index past the end starts at the last row) to the nearest
    // top-level row, which is the root of the tree that row belongs to. An empty list or a
    // negative index returns null.
    for (int i = std::min(index, GetNumDisplayWaves() - 1); i >= 0; --i) {
        if (m_display[static_cast<size_t>(i)]->IsTopLevel())
            return m_display[static_cast<size_t>(i)];
    }
    return nullptr;
}

CSWaveCanvasInfo *CSWvWaveFile::GetNthTopLevelInfo(int n) const
{
    // Counting follows the chain of top-level rows from the first display row, so n counts trees,
    // not display rows. An n past the last tree returns null.
    CSWaveCanvasInfo *row = m_display.empty() || n < 0 ? nullptr : m_display.front();
    for (; row && n > 0; --n)
        row = row->GetNext();
    return row;
}

int CSWvWaveFile::GetIndexForWaveInfo(const CSWaveCanvasInfo *row) const
{
    // A row that is not in the list, such as one inside a collapsed tree, gives -1, which the
    // other methods treat as hidden.
    for (int i = GetNumDisplayWaves() - 1; i >= 0; --i) {
        if (m_display[static_cast<size_t>(i)] == row)
            return i;
    }
    return -1;
}

int CSWvWaveFile::GetDisplayBottom() const
{
    if (m_display.empty())
        return 32768;
    const CSWaveCanvasInfo *last = m_display.back();
    // Otherwise the bottom is one pixel back from the last row's bottom, going through
    // CSWvAddPixels.
    return CSWvAddPixels(last->GetBottom(), -1);
}

void CSWvWaveFile::DeleteDisplay()
{
    CSMutexLocker lock(m_lock);
    // Top-level rows delete their trees: the chain of them is taken before any goes.
    CSWaveCanvasInfo *top = m_display.empty() ? nullptr : m_display.front();
    // The list is emptied before any row is deleted, so it never holds a freed pointer.
    m_display.clear();
    while (top) {
        CSWaveCanvasInfo *next = top->GetNext();
        delete top;
        top = next;
    }
}

// ---- positions

void CSWvWaveFile::UpdatePositions(CSWaveCanvasInfo *row)
{
    // The other display methods call this while they already hold m_lock, so the lock must let the
    // thread that holds it lock it again.
    CSMutexLocker lock(m_lock);
    // Positions are worked out per tree, so any row in a tree stands for the whole tree from its
    // root.
    CSWaveCanvasInfo *root = row->GetRoot();
    const int index = GetIndexForWaveInfo(root);
    if (index < 0)
        return; // a hidden row's tree is measured when it is shown again
    // A top-level row starts where the one before it ends; the first at the top position
    // (0, or 1 once a waveform item draws it).
    CSWaveCanvasInfo *before = index > 0 ? GetTopWaveFor(index - 1) : nullptr;
    root->SetPosition(before ? before->GetBottom() : m_topPosition);
    // The old extent is queued for redraw before rows move, and the new extent afterwards at the
    // end, so both what was drawn and what will be drawn are refreshed.
    NotifyCanvases(root->GetPosition(), GetDisplayBottom(), false);
    // The changed tree is always measured again. Later trees are only moved and measured when
    // their start differs.
    root->ComputeTotalHeight();
    int running = root->GetBottom();
    // Each following tree starts at the bottom of the one before. Example: a root at 0 whose tree
    // is 40 high gives running 40, and a next tree at 30 is moved to 40.
    for (CSWaveCanvasInfo *next = root->GetNext(); next; next = next->GetNext()) {
        if (next->GetPosition() != running) {
            next->SetPosition(running);
            next->ComputeTotalHeight();
        }
        running = next->GetBottom();
    }
    NotifyCanvases(root->GetPosition(), GetDisplayBottom(), false);
}

void CSWvWaveFile::ChangeHeights(int oldHeight, int newHeight)
{
    CSMutexLocker lock(m_lock);
    if (m_display.empty())
        return;
    // The setter runs over every row, collapsed ones too: with start set, the walk from the first
    // row covers every tree through the chain.
    CSWaveHieghtSetter setter(oldHeight, newHeight);
    Traverse(m_display.front(), setter, true, true, false);
    // Every tree is measured again: a row whose position stays may still have changed.
    for (CSWaveCanvasInfo *top = m_display.front(); top; top = top->GetNext())
        top->ComputeTotalHeight();
    // Reflowing from the first tree recomputes every position, and then every bounding box from
    // row 0.
    UpdatePositions(m_display.front());
    RecomputeBBoxes(0);
}

void CSWvWaveFile::Traverse(CSWaveCanvasInfo *row, CSWaveTraverser &traverser,
                            bool includeHidden, bool start, bool childrenFirst)
{
    // A row's visible children are used when it has any. Otherwise its collapsed children are used
    // only if includeHidden is set.
    auto childrenOf = [includeHidden](CSWaveCanvasInfo *of) {
        return of->GetChild() ? of->GetChild() : includeHidden ? of->GetHiddenChild() : nullptr;
    };
    // With start set, the walk visits the row and every row chained after it. Without it, only the
    // row's descendants are visited.
    for (CSWaveCanvasInfo *at = start ? row : childrenOf(row); at;) {
        // The next row is read before the visitor runs, so the walk goes on even if the visitor
        // unlinks or deletes the current row.
        CSWaveCanvasInfo *next = at->GetNext();
        // Without childrenFirst each row comes before its children, which is the order of the
        // display list. With it, children come before their parent.
        if (!childrenFirst)
            traverser.Visit(at);
        if (CSWaveCanvasInfo *children = childrenOf(at))
            Traverse(children, traverser, includeHidden, true, childrenFirst);
        if (childrenFirst)
            traverser.Visit(at);
        at = next;
    }
}

// ---- inserting, removing and moving top-level rows

CSWaveCanvasInfo *CSWvWaveFile::InsertDisplayWaveAt(int index, CSWvWaveObject *object)
{
    CSMutexLocker lock(m_lock);
    const int count = GetNumDisplayWaves();
    // An index out of range is clamped, so -5 inserts first and a large index appends.
    index = std::clamp(index, 0, count);
    // The new row is linked into the chain after the root of the tree that holds row index-1.
    CSWaveCanvasInfo *after = index > 0 ? GetTopWaveFor(index - 1) : nullptr;
    CSWaveCanvasInfo *row = new CSWaveCanvasInfo(this, object, after, nullptr);
    int at = 0;
    if (after) {
        // Inserting inside a tree lands after the whole tree. Example: with rows [A, A.0, A.1, B],
        // index 2 gives after A, the new row chained before B, and at 3.
        at = row->GetNext() ? GetIndexForWaveInfo(row->GetNext()) : count;
    } else {
        // At index 0 there is no row before, so the new row is chained in front of the old first
        // row.
        row->SetNext(m_display.empty() ? nullptr : m_display.front());
    }
    m_display.insert(m_display.begin() + at, row);
    UpdatePositions(row);
    RecomputeBBoxes(at);
    return row;
}

void CSWvWaveFile::RemoveDisplayWaveAt(int index)
{
    CSMutexLocker lock(m_lock);
    CSWaveCanvasInfo *row = GetDisplayInfoAt(index);
    // Child rows leave only by collapsing their parent.
    if (!row || !row->IsTopLevel())
        return;
    // The row is unlinked from the chain of top-level rows. Without a row before, the next tree
    // becomes the list's first entry once the row is erased.
    if (CSWaveCanvasInfo *before = index > 0 ? GetTopWaveFor(index - 1) : nullptr)
        before->SetNext(row->GetNext());
    // The row's whole visible tree leaves the list with it, counted before anything is erased.
    const int rows = 1 + CountVisibleDescendants(*this, row, false);
    NotifyCanvases(row->GetPosition(), GetDisplayBottom(), false);
    m_display.erase(m_display.begin() + index, m_display.begin() + index + rows);
    if (CSWaveCanvasInfo *next = row->GetNext()) {
        next->SetPosition(row->GetPosition());
        UpdatePositions(next);
    }
    // The row is deleted only after the list no longer refers to it or its tree.
    delete row;
    RecomputeBBoxes(index);
}

void CSWvWaveFile::MoveDisplayWaveRoots(const std::vector<int> &indices, int target)
{
    if (indices.empty())
        return;
    CSMutexLocker lock(m_lock);
    const int count = GetNumDisplayWaves();
    target = std::clamp(target, 0, count);
    // A target inside a tree, on a child row, cancels the whole move.
    if (target < count && !m_display[static_cast<size_t>(target)]->IsTopLevel())
        return;
    std::vector<CSWaveCanvasInfo *> copy = m_display;
    std::vector<CSWaveCanvasInfo *> moved;
    std::set<CSWaveCanvasInfo *> taken;
    int firstChanged = target;
    for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
        CSWaveCanvasInfo *row = GetDisplayInfoAt(*it);
        // Rows that are missing or not top-level are skipped, and so are indices repeated for the
        // same row.
        if (!row || !row->IsTopLevel() || !taken.insert(row).second)
            continue;
        // Going backwards and inserting at the front keeps the moved trees in the order of
        // indices.
        moved.insert(moved.begin(), row);
        const auto at = std::find(copy.begin(), copy.end(), row);
        const int from = static_cast<int>(at - copy.begin());
        const int rows = 1 + CountVisibleDescendants(*this, row, false);
        // Each moved tree leaves the working copy. A tree that was before the target pulls the
        // target back by its size. Example: for [A, B, B.0, C], moving index 1 to 4 leaves [A, C]
        // and a target of 2.
        copy.erase(at, at + rows);
        if (from < target)
            target -= rows;
        firstChanged = std::min({firstChanged, from, *it});
    }
    if (moved.empty())
        return;
    int at = target;
    for (CSWaveCanvasInfo *row : moved) {
        const int first = GetIndexForWaveInfo(row);
        const int rows = 1 + CountVisibleDescendants(*this, row, false);
        // Each tree is copied out of the old list, which m_display still holds at this point, and
        // appended one after another at the target. The example yields [A, C, B, B.0].
        copy.insert(copy.begin() + at, m_display.begin() + first, m_display.begin() + first + rows);
        at += rows;
    }
    m_display = std::move(copy);
    // The chain of top-level rows follows the new display order.
    CSWaveCanvasInfo *last = nullptr;
    for (CSWaveCanvasInfo *row : m_display) {
        if (!row->IsTopLevel())
            continue;
        if (last)
            last->SetNext(row);
        last = row;
    }
    // The moved trees are top-level, so at least one top-level row exists and last is set.
    last->SetNext(nullptr);
    firstChanged = std::min(firstChanged, target);
    // Reflow starts at the tree just before the first index that changed, or at the first tree
    // when that index is 0.
    UpdatePositions(firstChanged > 0 ? GetTopWaveFor(firstChanged - 1) : m_display.front());
    RecomputeBBoxes(firstChanged);
}

// ---- expanding and collapsing

void CSWvWaveFile::InsertDisplayChildren(int index)
{
    // Also the reader changes the list and the objects' children: the lock is taken here too.
    CSMutexLocker lock(m_lock);
    CSWaveCanvasInfo *top = GetTopWaveFor(index);
    CSWaveCanvasInfo *row = GetDisplayInfoAt(index);
    // A row that is already expanded, or a row or tree without an object, is left alone.
    if (!top || !top->GetObject() || !row || !row->GetObject() || row->IsExpanded())
        return;
    CSWvWaveObject *object = row->GetObject();
    // Until every child object has arrived, nothing changes and the row stays collapsed.
    if (!HasAllChildren(object))
        return;
    row->SetExpanded(true, top);
    if (row->GetHiddenChild()) {
        row->ShowHiddenChildren();
        // Collapsed children are brought back rather than made again, so their options and
        // expansions remain. They return into the list after the row, in tree order, nested
        // expanded rows included.
        CSWaveInsertOldWaves inserter(m_display, index + 1);
        Traverse(row, inserter, false, false, false);
    } else {
        CSWaveCanvasInfo *previous = nullptr;
        for (int i = 0; i < object->GetNumChildren(); ++i) {
            // Each new row is chained after its previous sibling with row as parent, and takes the
            // parent's radix. Example: a three-field record at index 5 gets rows at 6, 7 and 8.
            auto *child = new CSWaveCanvasInfo(this, object->GetChild(i), previous, row);
            child->SetRadix(row->GetRadix());
            m_display.insert(m_display.begin() + index + 1 + i, child);
            previous = child;
        }
    }
    UpdatePositions(row);
    RecomputeBBoxes(index);
}

void CSWvWaveFile::RemoveDisplayChildren(int index)
{
    CSMutexLocker lock(m_lock);
    CSWaveCanvasInfo *top = GetTopWaveFor(index);
    CSWaveCanvasInfo *row = GetDisplayInfoAt(index);
    if (!top || !row || !row->GetObject())
        return;
    // The flag is cleared even when the row has no children, which then only reflows the
    // positions.
    row->SetExpanded(false, top);
    if (row->GetChild()) {
        // The count must be taken while the children are still visible; HideChildren keeps them as
        // collapsed children for a later expansion.
        const int rows = CountVisibleDescendants(*this, row, true);
        row->HideChildren();
        m_display.erase(m_display.begin() + index + 1, m_display.begin() + index + 1 + rows);
    }
    UpdatePositions(row);
    RecomputeBBoxes(index);
}

// ---- child-row options

void CSWvWaveFile::SetChildOptions(CSWaveCanvasInfo *top, const CStringArray &fields, bool redraw)
{
    CSMutexLocker lock(m_lock);
    // The fields are the depth, that many child names, then option and value pairs. Example: {"2",
    // "a", "b", "-opt", "v"} walks to child a, then its child b, and sets opt to v there.
    const int depth = fields.GetSize() > 0 ? CSWvAtoi(fields[0]) : 0;
    // A depth of 0 or less, or fewer names than the depth, sets nothing.
    if (depth <= 0 || fields.GetSize() - 1 < depth)
        return;
    // The walk expands rows for a while; what the scripts expanded stays as it was.
    std::vector<CSWvWaveObject *> expandedBefore;
    for (int i = 0; i < top->GetExpandedList().GetSize(); ++i)
        expandedBefore.push_back(top->GetExpandedList().GetAt(i));
    std::vector<CSWaveCanvasInfo *> expandedForWalk;
    CSWaveCanvasInfo *row = top;
    int reached = 0;
    for (int k = 1; k <= depth; ++k) {
        if (!row->IsExpanded()) {
            const int index = GetIndexForWaveInfo(row);
            if (index >= 0)
                InsertDisplayChildren(index);
            // Expansion can fail, for example when a composite's children have not all arrived.
            // The walk then stops short and no options are set.
            if (!row->IsExpanded())
                break;
            expandedForWalk.push_back(row);
        }
        CSWaveCanvasInfo *match = nullptr;
        // Children are matched by their object's name, and the first match is taken.
        for (CSWaveCanvasInfo *child = row->GetChild(); child && !match; child = child->GetNext()) {
            if (child->GetObject() && child->GetObject()->GetName() == fields[k])
                match = child;
        }
        if (!match)
            break;
        row = match;
        reached = k;
    }
    // Collapsing runs deepest first. A deeper row inside a tree already collapsed would be out of
    // the list, its index -1, and it would stay marked expanded.
    for (auto it = expandedForWalk.rbegin(); it != expandedForWalk.rend(); ++it)
        RemoveDisplayChildren(GetIndexForWaveInfo(*it));
    // Expanding and collapsing change top's expanded list, so the objects listed before the walk
    // are added back.
    for (CSWvWaveObject *object : expandedBefore)
        top->AddExpanded(object);
    if (reached != depth)
        return;
    // A record lists every option that is not at its default; a child row made by the walk
    // took its parent's radix, which the record would otherwise not undo.
    row->SetRadix(CSWvRadixAuto);
    // A leading '-' is dropped from each option name, and a final name without a value is ignored.
    for (int i = depth + 1; i + 1 < fields.GetSize(); i += 2) {
        const char *name = fields[i].c_str();
        row->SetOption(*name == '-' ? name + 1 : name, fields[i + 1], redraw);
    }
}

std::vector<CStringArray> CSWvWaveFile::GetChildOptions(CSWaveCanvasInfo *top)
{
    CSMutexLocker lock(m_lock);
    std::vector<CStringArray> records;
    CSWaveDisplayPropSaveIter iter(top, records);
    // The walk includes collapsed rows, so options of rows out of view are kept. The top row
    // itself is not visited.
    Traverse(top, iter, true, false, false);
    return records;
}

// ---- markers and views

CSWaveMarker *CSWvWaveFile::GetMarkerAt(int index) const
{
    return index >= 0 && index < GetNumMarkers() ? m_markers[static_cast<size_t>(index)] : nullptr;
}

int CSWvWaveFile::InsertMarker(CSWaveMarker *marker)
{
    CSMutexLocker lock(m_lock);
    size_t at = 0;
    // Markers stay sorted by m_time1; this skips every entry earlier than the new one.
    while (at < m_markers.size() && m_markers[at]->m_time1 < marker->m_time1)
        ++at;
    for (; at < m_markers.size(); ++at) {
        const CSWaveMarker *entry = m_markers[at];
        // The id test also covers the first later entry before the scan stops. Views with the same
        // m_time1 and m_time2 and the same name count as one.
        const bool later = entry->m_time1 > marker->m_time1;
        const bool sameId = !entry->m_id.IsEmpty() && entry->m_id == marker->m_id;
        const bool sameView = !later && !entry->m_isMarker && !marker->m_isMarker &&
                              entry->m_time2 == marker->m_time2 && entry->m_name == marker->m_name;
        if (sameId || sameView) {
            // The given marker always becomes the list's concern: on a match it is deleted and the
            // existing entry's index is returned.
            delete marker;
            return static_cast<int>(at);
        }
        if (later)
            break;
    }
    // A new entry goes after those of equal time. Example: times [10, 20, 20, 30] with a new 20
    // and no match insert at 3.
    m_markers.insert(m_markers.begin() + static_cast<long>(at), marker);
    return static_cast<int>(at);
}

CSWaveMarker *CSWvWaveFile::RemoveMarkerAt(int index)
{
    CSMutexLocker lock(m_lock);
    CSWaveMarker *marker = GetMarkerAt(index);
    if (marker)
        m_markers.erase(m_markers.begin() + index);
    return marker;
}

void CSWvWaveFile::DeleteMarkerAt(int index)
{
    delete RemoveMarkerAt(index);
}

int CSWvWaveFile::DeleteMarkerById(const char *id)
{
    // A null or empty id never matches, so empty ids on markers cannot be deleted this way.
    if (!id || !*id)
        return 0;
    CSMutexLocker lock(m_lock);
    for (size_t i = 0; i < m_markers.size(); ++i) {
        if (m_markers[i]->m_id == id) {
            // Only the first marker with the id is deleted. DeleteMarkerAt locks m_lock again
            // while it is held here.
            DeleteMarkerAt(static_cast<int>(i));
            return 1;
        }
    }
    return 0;
}

// ---- the rest of the display state

void CSWvWaveFile::SetTclCallback(const char *callback)
{
    m_callback = callback;
    m_callback.TrimLeft();
}

void CSWvWaveFile::NotifyCanvases(int top, int bottom, bool skipMain)
{
    // Calls from any thread other than the interpreter's main thread, such as the reader's, queue
    // no redraw.
    if (Tcl_GetCurrentThread() != CSTheKorvanProcess().mainThread)
        return;
    // skipMain leaves out only the main canvas; the tree and value canvases are always redrawn
    // when present.
    for (void *canvas : {skipMain ? nullptr : m_canvas, m_treeCanvas, m_valueCanvas}) {
        if (!canvas)
            continue;
        auto tkCanvas = static_cast<Tk_Canvas>(canvas);
        Tk_Window window = Tk_CanvasTkwin(tkCanvas);
        // The canvas coordinates of the window's top left corner.
        short originX = 0, originY = 0;
        // Maps canvas point (0, 0) to window coordinates; negating them gives the canvas
        // coordinates of the window's corner.
        Tk_CanvasWindowCoords(tkCanvas, 0, 0, &originX, &originY);
        const int left = -originX, windowTop = -originY;
        // The band from top to bottom is clipped to the window's visible height. Example: with
        // windowTop 200 and a window 300 high, the band 100 to 1000 redraws 200 to 500.
        Tk_CanvasEventuallyRedraw(tkCanvas, left, std::max(top, windowTop), left + Tk_Width(window),
                                  std::min(bottom, windowTop + Tk_Height(window)));
    }
}
