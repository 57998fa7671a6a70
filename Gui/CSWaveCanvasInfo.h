// The wave window's model of one database: display rows (signals, their expanded elements
// and fields, separators) with their options, markers and views, and the walks over rows.
#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "Gui/CSWvWaveObject.h"
#include "Gui/CSWvWaveRadix.h"
#include "Platform/CArray.h"
#include "Platform/CString.h"

class CSWvWaveFile;

enum CSWvWaveFormat : int {
    CSWvFormatDigital = 0,
    CSWvFormatAnalog = 1,
    CSWvFormatAnalogStep = 2,
};

// "analog", "analog-step", else "digital".
const char *GetFormatName(int format);
// A non-empty prefix of "analog" gives Analog, else of "analog-step" AnalogStep, else
// Digital; compared lowered.
int ParseFormat(const char *text);

// y coordinates and heights of rows add up without overflowing: a file may give any row a
// height of up to 29 bits.
inline int CSWvAddPixels(int a, int b)
{
    int sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? (b < 0 ? INT_MIN : INT_MAX) : sum;
}

// The default height of new rows: the Tcl-linked variable ::Korvan::WaveDefaultHeight.
int CSGetWaveDefaultHeight();

// One display row. Rows form trees: a top-level row and, while it is expanded, a child row
// per element or field of its object; a collapsed row keeps its former children (with their
// options) as hidden children. Deleting a row deletes its children and hidden children.
class CSWaveCanvasInfo {
public:
    // Links the row after prev (taking over prev's next link) and makes it parent's first
    // child when parent has none.
    CSWaveCanvasInfo(CSWvWaveFile *file, CSWvWaveObject *object, CSWaveCanvasInfo *prev,
                     CSWaveCanvasInfo *parent);
    ~CSWaveCanvasInfo();
    CSWaveCanvasInfo(const CSWaveCanvasInfo &) = delete;
    CSWaveCanvasInfo &operator=(const CSWaveCanvasInfo &) = delete;

    // name without its '-'; an unknown name prints a note and changes nothing.
    void SetOption(const char *name, const char *value, bool redraw);
    CString GetOption(const char *name) const;
    // Appends the non-default options as (-name, value) pairs; returns the array's count.
    int GetOptionList(CStringArray &list) const;
    CString GetDisplayName() const;

    CSWvWaveObject *GetObject() const { return m_object; }
    CSWvWaveFile *GetFile() const { return m_file; }
    CSWaveCanvasInfo *GetParent() const { return m_parent; }
    CSWaveCanvasInfo *GetNext() const { return m_next; }
    void SetNext(CSWaveCanvasInfo *next) { m_next = next; }
    CSWaveCanvasInfo *GetChild() const { return m_child; }
    CSWaveCanvasInfo *GetHiddenChild() const { return m_hiddenChild; }
    // The children become hidden children, and back.
    void HideChildren();
    void ShowHiddenChildren();
    CSWaveCanvasInfo *GetRoot();
    bool IsTopLevel() const { return m_parent == nullptr; }

    // A number that names the row for its lifetime.
    unsigned GetHandle() const { return m_handle; }
    void *GetCanvasItem() const { return m_canvasItem; }
    void SetCanvasItem(void *item) { m_canvasItem = item; }
    CSWvWaveRadix GetRadix() const { return m_radix; }
    void SetRadix(CSWvWaveRadix radix) { m_radix = radix; }
    int GetFormat() const { return m_format; }
    const CString &GetAlias() const { return m_alias; }
    const CString &GetWaveColor() const { return m_waveColor; }
    const CString &GetNameColor() const { return m_nameColor; }
    const CString &GetValueText() const { return m_valueText; }
    void SetValueText(const char *text) { m_valueText = text; }
    double GetOffset() const { return m_offset; }
    double GetScale() const { return m_scale; }
    bool UsesShortName() const { return m_useShortName; }

    // The objects of the expanded rows of this (top-level) row's tree, in id order.
    const CSWvWaveObjects &GetExpandedList() const { return m_expanded; }
    void AddExpanded(CSWvWaveObject *object);
    void RemoveExpanded(CSWvWaveObject *object);
    // Sets or clears the expanded flag and enters or removes the object in top's list.
    void SetExpanded(bool expanded, CSWaveCanvasInfo *top);
    bool IsExpanded() const { return (m_bits & kExpandedBit) != 0; }
    bool IsSelected() const { return (m_bits & kSelectedBit) != 0; }
    void SetSelected(bool on) { SetBit(kSelectedBit, on); }
    bool IsAnchor() const { return (m_bits & kAnchorBit) != 0; }
    void SetAnchor(bool on) { SetBit(kAnchorBit, on); }

    int GetHeight() const { return static_cast<int>(m_bits & kHeightMask); }
    // The height as stored (5 for values below 10); positions are not updated.
    void SetHeight(int height);
    int GetPosition() const { return m_position; }
    void SetPosition(int position) { m_position = position; }
    int GetTotalHeight() const { return m_totalHeight; }
    // The total height when expanded, else the height.
    int GetVisibleHeight() const { return IsExpanded() ? m_totalHeight : GetHeight(); }
    // The y coordinate just below the row and its visible descendants.
    int GetBottom() const { return CSWvAddPixels(m_position, GetVisibleHeight()); }
    // Recomputes the total height, giving each child its position on the way.
    int ComputeTotalHeight();

    int16_t m_expandLeft = 0, m_expandRight = 0; // the expand box, from the name column's x

private:
    static constexpr uint32_t kHeightMask = (1u << 29) - 1;
    static constexpr uint32_t kExpandedBit = 1u << 29;
    static constexpr uint32_t kSelectedBit = 1u << 30;
    static constexpr uint32_t kAnchorBit = 1u << 31;

    void SetBit(uint32_t bit, bool on) { m_bits = on ? (m_bits | bit) : (m_bits & ~bit); }
    // Sets a changed option; false when nothing changed. The height is handled apart.
    bool SetPlainOption(const CString &name, const char *value);

    void *m_canvasItem = nullptr; // the waveform item that draws the row
    CSWvWaveObject *m_object;     // null for a separator
    CSWvWaveRadix m_radix = CSWvRadixAuto;
    int m_format = CSWvFormatDigital;
    CSWvWaveObjects m_expanded;
    CSWaveCanvasInfo *m_parent;
    CSWaveCanvasInfo *m_next = nullptr;
    CSWaveCanvasInfo *m_child = nullptr;
    CSWaveCanvasInfo *m_hiddenChild = nullptr;
    CSWvWaveFile *m_file;
    CString m_alias, m_valueText, m_waveColor, m_nameColor;
    int m_position = 0;
    int m_totalHeight = 0;
    double m_offset = 0;
    double m_scale = 1;
    uint32_t m_bits = 0; // height, expanded, selected, anchor
    bool m_useShortName = false;
    unsigned m_handle;
};

// A marker (both times equal when the scripts make it) or a view (its left and right edge).
struct CSWaveMarker {
    int64_t m_time1 = 0;
    int64_t m_time2 = 0;
    int m_isMarker = 1;
    CString m_name;
    CString m_id;
};

// A walk over rows (CSWvWaveFile::Traverse).
class CSWaveTraverser {
public:
    virtual ~CSWaveTraverser() = default;
    virtual void Visit(CSWaveCanvasInfo *row) = 0;
};

// Every row of the given height gets the new one.
class CSWaveHieghtSetter : public CSWaveTraverser {
public:
    CSWaveHieghtSetter(int oldHeight, int newHeight) : m_old(oldHeight), m_new(newHeight) {}
    void Visit(CSWaveCanvasInfo *row) override;

private:
    int m_old, m_new;
};

// Counts the visible rows it visits, forgetting their canvas items and selection.
class CSWaveRemoveChild : public CSWaveTraverser {
public:
    explicit CSWaveRemoveChild(bool forgetItems) : m_forgetItems(forgetItems) {}
    void Visit(CSWaveCanvasInfo *row) override;
    int m_count = 0;

private:
    bool m_forgetItems;
};

// Puts rows back into a display list from a position on.
class CSWaveInsertOldWaves : public CSWaveTraverser {
public:
    CSWaveInsertOldWaves(std::vector<CSWaveCanvasInfo *> &list, int position)
        : m_list(list), m_position(position) {}
    void Visit(CSWaveCanvasInfo *row) override;

private:
    std::vector<CSWaveCanvasInfo *> &m_list;
    int m_position;
};

// The options record of every row below a top-level row: the depth, the relative names of
// the path from the top row's child down, then the row's options.
class CSWaveDisplayPropSaveIter : public CSWaveTraverser {
public:
    CSWaveDisplayPropSaveIter(CSWaveCanvasInfo *top, std::vector<CStringArray> &records)
        : m_top(top), m_records(records) {}
    void Visit(CSWaveCanvasInfo *row) override;

private:
    CSWaveCanvasInfo *m_top;
    std::vector<CStringArray> &m_records;
};
