// CSRTMonitor: process 0, which records the watched signals whenever one of them has an
// event; the kernel runs it first in the initialisation cycle and after every signal
// update in which it was scheduled. In batch it is a list monitor (CSRTListMonitor) that
// writes the list file, connected to the IDE a wave monitor (CSRTWaveMonitor) that hands
// over to the front end.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "Common/CSObject.h"
#include "Platform/CArray.h"
#include "Platform/CString.h"
#include "VhdlVM/CSRTProcess.h"

class CSRTListMonitor;
class CSRTSignal;
class CSRTSignalLW;
class CSType;

// A watched signal.
class CSRTMonitorItem : public CSObject {
    DECLARE_DYNAMIC(CSRTMonitorItem)

public:
    explicit CSRTMonitorItem(CSRTSignal *signal) : m_signal(signal) {}
    CSRTSignal *GetSignal() const { return m_signal; }

private:
    CSRTSignal *m_signal; // not owned
};

class CSRTMonitor : public CSRTProcessBase {
    DECLARE_DYNAMIC(CSRTMonitor)

public:
    // A process without instance or statement.
    CSRTMonitor() : CSRTProcessBase(nullptr, static_cast<CSStatement *>(nullptr)) {}
    // Deletes every item, last first.
    ~CSRTMonitor() override;

    void Schedule() { m_scheduled = 1; }
    int IsScheduled() const { return m_scheduled; }
    // Duplicated instances share the one monitor.
    CSRTProcessBase *DupElab(CSElabInfo *) override { return this; }

    // Takes the item over and watches its signal.
    void Add(CSRTMonitorItem *item);
    int GetNumItems() const { return m_items.GetSize(); }
    CSRTMonitorItem *GetItem(int index) const { return m_items[index]; }
    // Makes the monitor a reader of the signal: of every element of a composite signal,
    // of the mapped signal of a scalar one (whose update helper is chosen again when it
    // had no reader, as it may now need to mark events).
    void Sensitize(CSRTSignalLW *signal);
    // Stops reading a scalar signal that is its own mapped signal, or a light-weight one.
    void DeSensitize(CSRTSignalLW *signal);

protected:
    // A monitor's Run starts by clearing the flag.
    void ClearScheduled() { m_scheduled = 0; }

private:
    void SensitizeSignal(CSRTSignal *signal);

    CArray<CSRTMonitorItem *> m_items; // owned
    int m_scheduled = 0;               // an event of a watched signal happened in this cycle
};

class CSRTWaveMonitor;

// The front end's writer of the monitored values on the wave pipe.
class CSRTMonitorRunHelper {
public:
    CSRTMonitorRunHelper() = default;
    virtual ~CSRTMonitorRunHelper() = default;
    CSRTMonitorRunHelper(const CSRTMonitorRunHelper &) = default;
    CSRTMonitorRunHelper &operator=(const CSRTMonitorRunHelper &) = default;

    // Writes the values of the monitor's items.
    virtual void WriteValues(CSRTWaveMonitor *monitor) = 0;
};

// The monitor of a simulation connected to the IDE.
class CSRTWaveMonitor : public CSRTMonitor {
    DECLARE_DYNAMIC(CSRTWaveMonitor)

public:
    explicit CSRTWaveMonitor(CSRTMonitorRunHelper *helper) : m_helper(helper) {}

    void SetHelper(CSRTMonitorRunHelper *helper) { m_helper = helper; }
    CSRTMonitorRunHelper *GetHelper() const { return m_helper; }
    void Run() override;

private:
    CSRTMonitorRunHelper *m_helper; // the front end's; not owned
};

// A column of the list file: its signal, the base type of the signal's declared type, the
// column's name and the print width of its values.
class CSRTListMonitorItem : public CSRTMonitorItem {
    DECLARE_DYNAMIC(CSRTListMonitorItem)

public:
    // The print width of an array or record type is that of the signal's current value.
    CSRTListMonitorItem(CSRTSignal *signal, const char *name);

    const CSType *GetType() const { return m_type; }
    const CString &GetName() const { return m_name; }
    int GetWidth() const { return m_width; }
    // Writes the name into the header lines (lines[0] the bottom one) for a field that
    // ends at column end - 1, by the monitor's header style.
    void PrintHeader(CStringArray &lines, int end, CSRTListMonitor *monitor) const;

private:
    void PrintHeaderStacked(CStringArray &lines, int end, CSRTListMonitor *monitor) const;
    void PrintHeaderVertical(CStringArray &lines, int end) const;
    void PrintHeaderWrapped(CStringArray &lines, int end) const;

    const CSType *m_type; // base type of the declared type; not owned
    CString m_name;
    int m_width;
};

// The monitor of a batch run: one row of the list file per recorded cycle, within a time
// window. The header is written at the first row; the file is closed when time passes the
// end of the window or the monitor is deleted.
class CSRTListMonitor : public CSRTMonitor {
    DECLARE_DYNAMIC(CSRTListMonitor)

public:
    // How the column names are laid out over the header lines.
    enum HeaderStyle : int {
        HeaderStacked = 0, // horizontal, right-aligned, stacked where names collide
        HeaderVertical = 1,
        HeaderWrapped = 2, // wrapped within the column's width
    };

    CSRTListMonitor() = default;
    // Writes a pending row and closes the file.
    ~CSRTListMonitor() override;

    void Run() override;

    std::ostream *GetStream() const { return m_stream; }
    int64_t GetStartTime() const { return m_startTime; }
    void SetStartTime(int64_t time) { m_startTime = time; }
    int64_t GetEndTime() const { return m_endTime; }
    void SetEndTime(int64_t time) { m_endTime = time; }
    // Writes the pending row when forced or when time has moved on since the last
    // written row; the pending row is dropped in every case.
    void Flush(int force);
    // Appends blanks to the row prefix (a header shifted right by a long name).
    void AddSpaces(const CString &spaces) { m_rowPrefix += spaces; }

    static void SetFileName(const char *name) { m_szFileName = name; }
    static const CString &GetFileName() { return m_szFileName; }
    static void SetStyle(HeaderStyle style) { Style = style; }
    static HeaderStyle GetStyle() { return Style; }
    static void SetPrintDeltas(int print) { m_bPrintDeltas = print; }
    static int GetPrintDeltas() { return m_bPrintDeltas; }
    static void SetCollapseDeltas(int collapse) { m_bCollapseDeltas = collapse; }
    static int GetCollapseDeltas() { return m_bCollapseDeltas; }
    // The first column after the time columns.
    static int GetFirstPosition() { return m_bPrintDeltas ? 19 : 13; }

protected:
    // Opens the list file; one that cannot be opened is CSSIM0042, which ends the program.
    void OpenFile();
    void PrintHeader();
    // The value of the item's signal as text.
    std::string PrintItem(const CSRTListMonitorItem *item) const;

private:
    // The time column heading: the resolution unit right-aligned in 12 characters, and
    // " delta" when deltas are printed.
    static CString TimeHeading();
    void CloseFile();

    std::ostream *m_stream = nullptr; // the list file; null until the first row
    CString m_rowPrefix;              // blanks in front of every row
    int64_t m_lastRowTime = 0;        // time of the last written row
    int64_t m_startTime = 0;
    int64_t m_endTime = INT64_MAX;
    std::string m_pendingRow; // collapsing: the last row of the current time
    bool m_hasPendingRow = false;

    static CString m_szFileName; // "velmar.lst"
    static HeaderStyle Style;
    static int m_bPrintDeltas;    // a delta column follows the time
    static int m_bCollapseDeltas; // only the last row of each time is written
};
