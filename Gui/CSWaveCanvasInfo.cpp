// Display rows of the wave window: options, names, heights, and the walks over rows.
#include "Gui/CSWaveCanvasInfo.h"
#include "Gui/CSWaveItem.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "Common/CSNumUtil.h"
#include "Gui/CSWvNumbers.h"
#include "Gui/CSWvWaveFile.h"

namespace {

// The lowered text is a non-empty prefix of word.
bool IsPrefixOf(const char *text, const char *word)
{
    // Assumes word is lower case and lowers only text, so "AN" matches "analog": length 2, 'a' and
    // 'n' agree, true. An empty text is rejected, which makes ParseFormat("") give Digital.
    const size_t length = std::strlen(text);
    if (length == 0 || length > std::strlen(word))
        return false;
    for (size_t i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i])
            return false;
    }
    return true;
}

// "%.16g", with ".0" when the text would read as an integer.
CString DoubleText(double value)
{
    CString text;
    // A whole value such as 3.0 prints as "3" and becomes "3.0", so the text reads back as a
    // double. "1e+20" or "2.5" already hold '.', 'e' or 'E' and stay as printed.
    text.Format("%.16g", value);
    if (!std::strpbrk(text.c_str(), ".eE"))
        text += ".0";
    return text;
}

// The full name split at ':' outside extended identifiers (\...\): "..:" and the last
// component, or the whole name when it has one component.
CString ShortNameOf(const CString &fullName)
{
    const char *name = fullName.c_str();
    const char *last = name;
    bool extended = false;
    for (const char *p = name; *p; ++p) {
        if (*p == '\\')
            extended = !extended;
        else if (*p == ':' && !extended)
            last = p + 1;
    }
    if (last == name)
        return fullName;
    return CString("..:") + last;
}

} // namespace

const char *GetFormatName(int format)
{
    return format == CSWvFormatAnalog ? "analog" : format == CSWvFormatAnalogStep ? "analog-step" : "digital";
}

int ParseFormat(const char *text)
{
    // Order matters. "analog" itself and its shorter prefixes such as "a" give Analog. Only a text
    // longer than six characters, such as "analog-s", fails the first test and can reach
    // AnalogStep.
    if (IsPrefixOf(text, "analog"))
        return CSWvFormatAnalog;
    if (IsPrefixOf(text, "analog-step"))
        return CSWvFormatAnalogStep;
    return CSWvFormatDigital;
}

// ---- CSWaveCanvasInfo

CSWaveCanvasInfo::CSWaveCanvasInfo(CSWvWaveFile *file, CSWvWaveObject *object,
                                   CSWaveCanvasInfo *prev, CSWaveCanvasInfo *parent)
    : m_object(object), m_parent(parent), m_file(file),
      m_useShortName(file->GetDefaultShortNameDisplay() != 0)
{
    // The counter is shared by every row in the process and is atomic, so rows made on different
    // threads still get different handles.
    static std::atomic<unsigned> handles{0};
    m_handle = handles++;
    SetHeight(CSGetWaveDefaultHeight());
    // A new row has no children yet, so its total height is its own stored height.
    m_totalHeight = GetHeight();
    // Inserts into the singly linked sibling chain: this row takes prev's old successor and prev
    // now points here.
    if (prev) {
        m_next = prev->m_next;
        prev->m_next = this;
    }
    // Only the first row made under a parent becomes its child link. Later siblings are reached
    // through the prev chain.
    if (parent && !parent->m_child)
        parent->m_child = this;
}

CSWaveCanvasInfo::~CSWaveCanvasInfo()
{
    // The drawing item is told to drop this row before the row's memory goes away.
    if (m_canvasItem)
        CSWaveformItemForgetRow(m_canvasItem, this);
    // Visible and hidden children are both owned. next is read before delete because each child's
    // destructor frees its own subtree.
    for (CSWaveCanvasInfo *list : {m_child, m_hiddenChild}) {
        while (list) {
            CSWaveCanvasInfo *next = list->m_next;
            delete list;
            list = next;
        }
    }
}

void CSWaveCanvasInfo::SetHeight(int height)
{
    // Values below 10, negatives included, are stored as 5. Larger values are capped at the 29-bit
    // mask. Example: 7 becomes 5 and 100 stays 100.
    const int stored = height < 10 ? 5 : std::min<int>(height, static_cast<int>(kHeightMask));
    // Only the height bits are replaced; the expanded, selected and anchor flags are kept.
    m_bits = (m_bits & ~kHeightMask) | static_cast<uint32_t>(stored);
}

void CSWaveCanvasInfo::HideChildren()
{
    if (!m_child)
        return;
    m_hiddenChild = m_child;
    m_child = nullptr;
}

void CSWaveCanvasInfo::ShowHiddenChildren()
{
    if (!m_hiddenChild)
        return;
    m_child = m_hiddenChild;
    m_hiddenChild = nullptr;
}

CSWaveCanvasInfo *CSWaveCanvasInfo::GetRoot()
{
    CSWaveCanvasInfo *row = this;
    while (row->m_parent)
        row = row->m_parent;
    return row;
}

void CSWaveCanvasInfo::AddExpanded(CSWvWaveObject *object)
{
    m_expanded.InsertById(object);
}

void CSWaveCanvasInfo::RemoveExpanded(CSWvWaveObject *object)
{
    m_expanded.Remove(object);
}

void CSWaveCanvasInfo::SetExpanded(bool expanded, CSWaveCanvasInfo *top)
{
    // The flag is set even for a separator. Only rows with an object are entered in the top row's
    // expanded list.
    SetBit(kExpandedBit, expanded);
    if (!m_object)
        return;
    if (expanded)
        top->AddExpanded(m_object);
    else
        top->RemoveExpanded(m_object);
}

int CSWaveCanvasInfo::ComputeTotalHeight()
{
    // Children are placed below the row's own height, one after another. Example: position 100 and
    // height 20 with two collapsed 20-pixel children gives positions 120 and 140 and a total of
    // 60. A collapsed row keeps its children's old positions.
    int total = GetHeight();
    if (IsExpanded()) {
        for (CSWaveCanvasInfo *child = m_child; child; child = child->m_next) {
            child->m_position = CSWvAddPixels(m_position, total);
            total = CSWvAddPixels(total, child->ComputeTotalHeight());
        }
    }
    m_totalHeight = total;
    return total;
}

bool CSWaveCanvasInfo::SetPlainOption(const CString &name, const char *value)
{
    if (name == "radix") {
        const CSWvWaveRadix radix = ParseRadix(value);
        const bool changed = radix != m_radix;
        m_radix = radix;
        return changed;
    }
    if (name == "format") {
        const int format = ParseFormat(value);
        const bool changed = format != m_format;
        m_format = format;
        return changed;
    }
    if (name == "offset" || name == "scale") {
        const double number = CSAtof(value);
        double &field = name == "offset" ? m_offset : m_scale;
        // A scale of zero is ignored and reported as unchanged, as is a value equal to the current
        // one.
        if ((name == "scale" && number == 0) || number == field)
            return false;
        field = number;
        return true;
    }
    if (name == "wavecolor" || name == "namecolor") {
        (name == "wavecolor" ? m_waveColor : m_nameColor) = value;
        return true;
    }
    if (name == "useshortname") {
        m_useShortName = CSWvAtoi(value) != 0;
        return true;
    }
    if (name == "alias") {
        if (m_alias == value)
            return false;
        m_alias = value;
        return true;
    }
    std::printf("Note: Invalid option -%s\n", name.c_str());
    std::fflush(stdout);
    return false;
}

void CSWaveCanvasInfo::SetOption(const char *name, const char *value, bool redraw)
{
    const CString option(name);
    if (option == "height") {
        const int height = CSWvAtoi(value);
        // A negative height is ignored. A changed height moves every later row, so the file
        // recomputes positions instead of redrawing just this span.
        if (height < 0 || height == GetHeight())
            return;
        SetHeight(height);
        m_file->UpdatePositions(this);
        return;
    }
    // Only the vertical span from the row's top to the bottom of its visible descendants is
    // redrawn.
    if (SetPlainOption(option, value) && redraw)
        m_file->NotifyCanvases(m_position, GetBottom(), false);
}

CString CSWaveCanvasInfo::GetOption(const char *name) const
{
    const CString option(name);
    CString text;
    if (option == "radix")
        text = GetRadixName(m_radix);
    else if (option == "format")
        text = GetFormatName(m_format);
    else if (option == "height")
        text.Format("%d", GetHeight());
    else if (option == "offset")
        text = DoubleText(m_offset);
    else if (option == "scale")
        text = DoubleText(m_scale);
    else if (option == "alias")
        text = m_alias;
    else if (option == "wavecolor")
        text = m_waveColor;
    else if (option == "namecolor")
        text = m_nameColor;
    else if (option == "useshortname")
        text = m_useShortName ? "1" : "0";
    else {
        // An unknown name still returns an empty text, the same as an empty alias.
        std::printf("Note: Invalid option -%s\n", name);
        std::fflush(stdout);
    }
    return text;
}

int CSWaveCanvasInfo::GetOptionList(CStringArray &list) const
{
    auto add = [&list](const char *name, const CString &value) {
        list.Add(name);
        list.Add(value);
    };
    if (m_radix != CSWvRadixAuto)
        add("-radix", GetRadixName(m_radix));
    // Offset and scale are saved only for analog formats, so a digital row drops them from the
    // list.
    if (m_format != CSWvFormatDigital) {
        add("-format", GetFormatName(m_format));
        if (m_offset != 0)
            add("-offset", DoubleText(m_offset));
        if (m_scale != 1)
            add("-scale", DoubleText(m_scale));
    }
    // The height is compared with the current default, not the default the row was made with.
    if (GetHeight() != CSGetWaveDefaultHeight())
        add("-height", GetOption("height"));
    if (!m_waveColor.IsEmpty())
        add("-wavecolor", m_waveColor);
    if (!m_nameColor.IsEmpty())
        add("-namecolor", m_nameColor);
    if (!m_alias.IsEmpty())
        add("-alias", m_alias);
    add("-useshortname", m_useShortName ? "1" : "0");
    return list.GetSize();
}

CString CSWaveCanvasInfo::GetDisplayName() const
{
    // Order: an alias wins, then a separator gets an empty name, then a child row gets its
    // relative name. A top-level row gets its full name, or the cached short name.
    if (!m_alias.IsEmpty())
        return m_alias;
    if (!m_object)
        return CString();
    if (m_parent)
        return m_object->GetName();
    if (!m_useShortName)
        return m_object->GetFullName();
    // The short name is computed once and stored in the object, so later calls, and other rows on
    // the same object, reuse it.
    if (m_object->GetShortName().IsEmpty())
        m_object->SetShortName(ShortNameOf(m_object->GetFullName()));
    return m_object->GetShortName();
}

// ---- walks

void CSWaveHieghtSetter::Visit(CSWaveCanvasInfo *row)
{
    // Only an exact match of the stored height is changed, so rows clamped to 5 match an old
    // height of 5, not 7.
    if (row->GetHeight() == m_old)
        row->SetHeight(m_new);
}

void CSWaveRemoveChild::Visit(CSWaveCanvasInfo *row)
{
    // Every visited row is counted, whether or not items are forgotten.
    ++m_count;
    if (!m_forgetItems)
        return;
    if (row->GetCanvasItem())
        CSWaveformItemForgetRow(row->GetCanvasItem(), row);
    row->SetCanvasItem(nullptr);
    row->SetSelected(false);
    row->SetAnchor(false);
}

void CSWaveInsertOldWaves::Visit(CSWaveCanvasInfo *row)
{
    // The post-increment puts each visited row after the previous one, so the walk order is kept
    // in the list.
    m_list.insert(m_list.begin() + m_position++, row);
}

void CSWaveDisplayPropSaveIter::Visit(CSWaveCanvasInfo *row)
{
    CStringArray names;
    // Climbs to m_top without including it, prepending each name so the path reads downward.
    // Example: T, then A, then B; visiting B gives depth "2", then "A", "B". A separator
    // contributes "".
    for (CSWaveCanvasInfo *up = row; up && up != m_top; up = up->GetParent())
        names.InsertAt(0, up->GetObject() ? up->GetObject()->GetName().c_str() : "");
    CStringArray record;
    CString depth;
    depth.Format("%d", names.GetSize());
    record.Add(depth);
    for (int i = 0; i < names.GetSize(); ++i)
        record.Add(names[i]);
    // The options follow the names in the same record, so a reader uses the depth to know where
    // the names end.
    row->GetOptionList(record);
    m_records.push_back(record);
}
