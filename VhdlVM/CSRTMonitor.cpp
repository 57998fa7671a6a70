// The monitors: watching signals, the wave monitor's hand-over to the front end, and the
// list monitor with its header styles, delta column, collapsed rows and time window.
#include "VhdlVM/CSRTMonitor.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "Common/CSError.h"
#include "Common/CSPathUtil.h"
#include "VhdlTypes/CSType.h"
#include "VhdlVM/CSRTDeclInfo.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTSignal.h"
#include "VhdlVM/CSTTable.h"

namespace {

// OpenFile reports this with the cleaned-up path of the list file.
const CSError MsgCannotOpen(CSErr_Abort, "CSSIM0042", "Could not open file for writing");

// Type class bits of an array and a record type.
constexpr WORD kArrayType = 0x10;
constexpr WORD kRecordType = 0x80;

} // namespace

KORVAN_IMPLEMENT_RUNTIME_CLASS(CSRTMonitorItem, CSObject, NON_SERIAL_SCHEMA, nullptr)
KORVAN_IMPLEMENT_RUNTIME_CLASS(CSRTMonitor, CSRTProcessBase, NON_SERIAL_SCHEMA, nullptr)
KORVAN_IMPLEMENT_RUNTIME_CLASS(CSRTWaveMonitor, CSRTMonitor, NON_SERIAL_SCHEMA, nullptr)
KORVAN_IMPLEMENT_RUNTIME_CLASS(CSRTListMonitorItem, CSRTMonitorItem, NON_SERIAL_SCHEMA, nullptr)
KORVAN_IMPLEMENT_RUNTIME_CLASS(CSRTListMonitor, CSRTMonitor, NON_SERIAL_SCHEMA, nullptr)

CString CSRTListMonitor::m_szFileName = "velmar.lst";
// The defaults are stacked headers, a delta column after the time, and one row for every recorded
// delta.
CSRTListMonitor::HeaderStyle CSRTListMonitor::Style = CSRTListMonitor::HeaderStacked;
int CSRTListMonitor::m_bPrintDeltas = 1;
int CSRTListMonitor::m_bCollapseDeltas = 0;

// ---- watching signals

CSRTMonitor::~CSRTMonitor()
{
    for (int i = m_items.GetSize() - 1; i >= 0; --i)
        delete m_items[i];
}

// The monitor owns the item from here on; its destructor deletes it.
void CSRTMonitor::Add(CSRTMonitorItem *item)
{
    m_items.Add(item);
    Sensitize(item->GetSignal());
}

// A full signal goes through its elements or its mapped signal. A light-weight one gets the
// monitor's id as a reader at most once: the fanout is searched first, so adding a second item on
// the same signal registers nothing twice.
void CSRTMonitor::Sensitize(CSRTSignalLW *signal)
{
    if (auto *full = dynamic_cast<CSRTSignal *>(signal)) {
        SensitizeSignal(full);
        return;
    }
    for (int i = signal->GetNumFanout() - 1; i >= 0; --i) {
        if (signal->GetFanout(i) == GetId())
            return;
    }
    signal->AddProcessRaw(GetId());
}

void CSRTMonitor::SensitizeSignal(CSRTSignal *signal)
{
    if (signal->IsComposite()) {
        // The element signals of the composite's value, nested composites included.
        CSRTSignal **elements = nullptr;
        CSRTComposite *value = signal->GetCompositeValue();
        // A composite without a value yields no elements, and nothing is watched.
        const int count = value ? value->GetNumSignals(elements) : 0;
        for (int i = 0; i < count; ++i)
            SensitizeSignal(elements[i]);
        return;
    }
    CSRTSignal *mapped = signal->GetMapping();
    // The reader count is taken before the monitor joins, so the helper is reset only when the
    // monitor becomes the first reader.
    const int readers = mapped->GetNumFanout();
    AddSensitivity(mapped);
    // A signal nobody read may have a helper that marks no events.
    if (readers == 0)
        mapped->ResetHelperFunc();
}

void CSRTMonitor::DeSensitize(CSRTSignalLW *signal)
{
    auto *full = dynamic_cast<CSRTSignal *>(signal);
    if (!full) {
        signal->RemoveProcessRaw(GetId());
        return;
    }
    // Composite and mapped signals are left as they are, so the readers Sensitize added on their
    // elements or mapped signal stay.
    if (full->IsComposite() || full->IsMapped())
        return;
    full->RemoveProcessRaw(GetId());
    RemoveSensitivityRaw(full);
}

void CSRTWaveMonitor::Run()
{
    // The flag is cleared even when there is no helper and nothing is written.
    ClearScheduled();
    if (m_helper)
        m_helper->WriteValues(this);
}

// ---- list-file columns

CSRTListMonitorItem::CSRTListMonitorItem(CSRTSignal *signal, const char *name)
    : CSRTMonitorItem(signal), m_name(name)
{
    const CSType *declared = signal->GetParseType();
    m_type = declared ? declared->GetBaseType() : nullptr;
    // Without a declared type, the signal itself decides whether the item is composite.
    const bool composite =
        m_type ? (m_type->GetTypeFlags() & (kArrayType | kRecordType)) != 0 : signal->IsComposite();
    // A current composite value is passed only when both the type and the signal are composite.
    m_width = CSRTDeclInfo::Get().GetPrintWidth(
        m_type, composite && signal->IsComposite() ? signal->GetCompositeValue() : nullptr);
}

void CSRTListMonitorItem::PrintHeader(CStringArray &lines, int end, CSRTListMonitor *monitor) const
{
    switch (CSRTListMonitor::GetStyle()) {
    case CSRTListMonitor::HeaderVertical:
        PrintHeaderVertical(lines, end);
        break;
    case CSRTListMonitor::HeaderWrapped:
        // A column of width one or less is laid out vertically.
        if (m_width <= 1)
            PrintHeaderVertical(lines, end);
        else
            PrintHeaderWrapped(lines, end);
        break;
    default:
        PrintHeaderStacked(lines, end, monitor);
        break;
    }
}

void CSRTListMonitorItem::PrintHeaderStacked(CStringArray &lines, int end,
                                             CSRTListMonitor *monitor) const
{
    const int n = m_name.GetLength();
    // For example, with end 10 and a 14-character name, 4 blanks go in front of every header line
    // and the row prefix, and end becomes 14.
    if (n > end) {
        // A name longer than the line so far shifts the header and every row right.
        const CString spaces(' ', n - end);
        for (int i = 0; i < lines.GetSize(); ++i)
            lines[i] = spaces + lines[i];
        monitor->AddSpaces(spaces);
        end = n;
    }
    // The lowest line with room for the name and a blank in front of it.
    int line = 0;
    for (; line < lines.GetSize(); ++line) {
        bool free = true;
        // Columns end-1-n to end-1 must all be blank. For end 30 and n 5, that is columns 24 to
        // 29, the name plus the blank before it.
        for (int column = end - 1; free && column >= std::max(0, end - 1 - n); --column)
            free = lines[line][column] == ' ';
        if (free)
            break;
    }
    if (line == lines.GetSize())
        lines.Add(CString(' ', lines[0].GetLength()));
    for (int i = 0; i < n; ++i)
        lines[line].SetAt(end - n + i, m_name[i]);
}

void CSRTListMonitorItem::PrintHeaderVertical(CStringArray &lines, int end) const
{
    const int n = m_name.GetLength();
    const int count = lines.GetSize();
    if (count < n) {
        // New lines go below; the columns of the names above go on down as dots.
        const int first = CSRTListMonitor::GetFirstPosition();
        const CString top = lines[count - 1];
        CString below(' ', top.GetLength());
        for (int column = first; column < top.GetLength(); ++column) {
            if (top[column] != ' ')
                below.SetAt(column, '.');
        }
        // For example, with one line and a 4-character name, three lines are inserted at index 0,
        // and the old bottom line ends up at index 3.
        lines.InsertAt(0, below, n - count);
        // The time heading moves down to the new bottom line.
        CString &oldBottom = lines[n - count];
        for (int column = 0; column < first && column < oldBottom.GetLength(); ++column) {
            lines[0].SetAt(column, oldBottom[column]);
            oldBottom.SetAt(column, ' ');
        }
    }
    const int top = lines.GetSize() - 1;
    // The first character goes on the top line and each next one a line lower; lines below the end
    // of the name get a dot. With 3 lines and "ab": 'a', 'b', '.'.
    for (int line = top; line >= 0; --line) {
        const int k = top - line;
        lines[line].SetAt(end - 1, k < n ? m_name[k] : '.');
    }
}

void CSRTListMonitorItem::PrintHeaderWrapped(CStringArray &lines, int end) const
{
    const int n = m_name.GetLength();
    const int w = m_width;
    // This is the number of lines rounded up: 7 characters in a width of 3 need 3 lines.
    const int needed = n == 0 ? 1 : (n - 1) / w + 1;
    while (lines.GetSize() < needed)
        lines.Add(CString(' ', lines[0].GetLength()));
    const int top = lines.GetSize() - 1;
    for (int i = 0; i < n; ++i)
        lines[top - i / w].SetAt(end - w + i % w, m_name[i]);
}

// ---- the list file

CSRTListMonitor::~CSRTListMonitor()
{
    // A row held back for collapsing is written only while the file is still open.
    if (m_stream)
        Flush(1);
    CloseFile();
}

CString CSRTListMonitor::TimeHeading()
{
    CString heading;
    heading.Format(m_bPrintDeltas ? "%12s delta" : "%12s", CSTTable[CSResolutionUnitIx].name);
    return heading;
}

void CSRTListMonitor::OpenFile()
{
    CSPathText path = CSCleanUpPathName(m_szFileName);
    auto *file = new std::ofstream(path.get(), std::ios::out | std::ios::trunc);
    // The stream is kept only when the open succeeded, so m_stream stays null otherwise.
    if (!file->good()) {
        delete file;
        MsgCannotOpen.PrintSource(path.get()); // an abort: the program ends
        return;
    }
    m_stream = file;
}

void CSRTListMonitor::CloseFile()
{
    delete m_stream;
    m_stream = nullptr;
}

void CSRTListMonitor::PrintHeader()
{
    CStringArray lines;
    lines.Add(TimeHeading());
    for (int i = 0; i < GetNumItems(); ++i) {
        const auto *item = static_cast<const CSRTListMonitorItem *>(GetItem(i));
        // Every line grows by a blank separator plus the field, so the name is placed to end at
        // the new line length.
        const CString blanks(' ', item->GetWidth() + 1);
        for (int line = 0; line < lines.GetSize(); ++line)
            lines[line] += blanks;
        item->PrintHeader(lines, lines[0].GetLength(), this);
    }
    // The lines are written from the top line down to lines[0], then a rule of '=' as long as the
    // bottom line.
    for (int line = lines.GetSize() - 1; line >= 0; --line)
        *m_stream << lines[line].c_str() << '\n' << std::flush;
    *m_stream << CString('=', lines[0].GetLength()).c_str() << '\n' << std::flush;
}

std::string CSRTListMonitor::PrintItem(const CSRTListMonitorItem *item) const
{
    std::ostringstream value;
    item->GetSignal()->PrintValue(item->GetType(), value);
    return value.str();
}

void CSRTListMonitor::Flush(int force)
{
    // m_lastRowTime starts at 0, so rows at time 0 are not written by an unforced flush until time
    // moves on.
    if (force || CSRTKernel::CurrentTime != m_lastRowTime) {
        if (m_hasPendingRow && m_stream)
            *m_stream << m_pendingRow << std::flush;
        m_lastRowTime = CSRTKernel::CurrentTime;
    }
    m_pendingRow.clear();
    m_hasPendingRow = false;
}

void CSRTListMonitor::Run()
{
    ClearScheduled();
    if (GetNumItems() == 0)
        return;
    const int64_t now = CSRTKernel::CurrentTime;
    // Before the window nothing is recorded. Past its end the file is flushed and closed once;
    // afterwards m_stream is null and later calls just return.
    if (now < m_startTime)
        return;
    if (now > m_endTime) {
        if (m_stream) {
            Flush(1);
            CloseFile();
        }
        return;
    }
    // The file is opened and the header written at the first row inside the window.
    if (!m_stream) {
        OpenFile();
        if (!m_stream)
            return;
        PrintHeader();
    }

    // The time in the resolution unit without the unit's name.
    CString time = CSRTKernel::FormatTime(now);
    // Only the number is kept; the unit is named once, in the time heading.
    const int blank = time.Find(' ');
    if (blank >= 0)
        time = time.Left(blank);
    char column[64];
    // The time takes 12 characters, a blank and a signed 5-character delta, 18 in all. Each item's
    // blank then puts the first value at column 19, or at 13 without deltas, as GetFirstPosition
    // says.
    if (m_bPrintDeltas)
        std::snprintf(column, sizeof column, "%12s %+5d", time.c_str(), CSRTKernel::CurrentDelta);
    else
        std::snprintf(column, sizeof column, "%12s", time.c_str());

    // The prefix holds the blanks a long stacked name pushed into the header, so the rows stay
    // under their names.
    std::string row = m_rowPrefix.str() + column;
    for (int i = 0; i < GetNumItems(); ++i) {
        const auto *item = static_cast<const CSRTListMonitorItem *>(GetItem(i));
        const std::string value = PrintItem(item);
        row += ' ';
        // The value grows the row when it is wider than its column: nothing is cut.
        if (static_cast<int>(value.size()) < item->GetWidth())
            row.append(static_cast<size_t>(item->GetWidth()) - value.size(), ' ');
        row += value;
    }
    row += '\n';

    if (m_bCollapseDeltas) {
        // For rows at time 0 delta 0, time 0 delta 1, then time 10: the delta-0 row is dropped at
        // delta 1, and the delta-1 row is written when the row for time 10 arrives.
        Flush(0);
        m_pendingRow = std::move(row);
        m_hasPendingRow = true;
    } else {
        *m_stream << row << std::flush;
    }
}
