// A waveform database: the types, objects and time points of one simulation run or one
// saved waveform file, and the reader that fills it from the simulator's wave pipe or from
// a file.
#pragma once

#include <atomic>
#include <climits>
#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "Common/CSMutex.h"
#include "Common/CSOpenHash.h"
#include "Gui/CSTclObj.h"
#include "Gui/CSWaveCanvasInfo.h"
#include "Gui/CSWvLineParser.h"
#include "Gui/CSWvWaveElement.h"
#include "Gui/CSWvWaveObject.h"
#include "Gui/CSWvWaveType.h"

struct CSPipeRecord;

enum CSWvWaveFileEvent : int {
    FileLoad = 0,
    UpdateEvent = 1,
    ClearEvent = 2,
    DestroyEvent = 3,
    TimeUpdate = 4,
    NewWave = 5,
    RunningEvent = 6,
    StoppedEvent = 7,
    DoneEvent = 8,
    BreakPtChange = 9,
    BreakPtHit = 10,
};

// A Tcl event about one database, queued from another thread.
struct CSWvWaveFileTclEvent {
    Tcl_Event header;
    class CSWvWaveFile *file;
};

// Told what happens to a live database; called on the reader thread.
class CSWvWaveListner {
public:
    virtual ~CSWvWaveListner() = default;
    virtual void Event(CSWvWaveFileEvent event, class CSWvWaveFile *file, const char *arg) = 0;
};

class CSWvWaveFile : public CSTclObj {
public:
    // A database whose object commands live in interp (none when null); it must be
    // destroyed on interp's thread.
    explicit CSWvWaveFile(const char *name, Tcl_Interp *interp = nullptr);
    ~CSWvWaveFile() override;

    // The live databases of the process, checked by address.
    static CSWvWaveFile *ConvertToPtr(long handle);
    static void DeleteAllWaves();

    void Lock() { m_lock.Lock(); }
    void UnLock() { m_lock.UnLock(); }
    void Unlock() { m_lock.UnLock(); }
    CSMutex &GetLock() { return m_lock; }
    Tcl_Interp *GetInterp() const { return m_interp; }

    // ---- the data model: each count and entry under the lock, since the reader thread
    // appends while the interpreter's thread asks
    int GetNumWaveTypes();
    CSWvWaveType *GetWaveType(int id);
    int GetNumWaveObjects();
    CSWvWaveObject *GetWaveObject(int id);
    int GetNumWaveElements();
    CSWvWaveElement *GetWaveElement(int i);
    // The number of changes over every point (a shared set counts at each point).
    long GetNumValueChanges();
    // The number of distinct final sets of changes.
    int GetNumHashedElementData();
    int64_t GetMaxTime() const { return m_time.load(std::memory_order_relaxed); }
    int64_t GetTickCount() const { return GetMaxTime(); }
    int GetCurrentDelta() const { return m_delta.load(std::memory_order_relaxed); }
    bool IsVersionMismatch() const { return m_version != kWriteVersion; }
    const CString &GetFileName() const { return m_fileName; }
    CSWvWaveListner *GetListner() const { return m_listener; }
    // The listener is going away; call it once the reader has ended.
    void DropListner() { m_listener = nullptr; }
    bool IsConnected() const { return m_pipe.load() >= 0; }
    int GetPipeFileNo() const { return m_pipe.load(); }
    // Ends the reader of a pipe; it closes the descriptor and ends by itself.
    void DisconnectPipe();
    // Waits for the reader thread of the pipe to end.
    void JoinReader();
    // Clears types, objects, points and rows.
    void DeleteMembers();

    // Makes the commands of the objects that have none yet; on the interpreter's thread.
    void CreateObjectCommands();

    // ---- value and time texts
    static std::string GetFormattedTime(int64_t time, int delta, bool showDelta);
    static std::string GetFormattedTime(int64_t time) { return GetFormattedTime(time, 0, false); }

    // ---- the reader
    // Starts reading the pipe descriptor on a thread of its own, the database cleared; the
    // descriptor becomes the reader's. 0 when the thread cannot be started.
    int Initialize(int pipe, CSWvWaveListner *listener);
    // Reads a waveform file until its end or its first bad record, on this thread.
    void ParseFile(std::istream &stream, int firstLine);
    // One text record; 1 when accepted. The simulator interface hands the records of the
    // command pipe to it line by line.
    int ParseLine(CSWvLineParser &parser);
    // One record of the wave pipe, as the bounded reader checked it; 1 when accepted.
    int ParseRecord(const CSPipeRecord &record);
    int EndOfEvents() { return 1; }

    static char *ConvToStr(int64_t time, char *buffer);
    static int64_t ConvToTime(const char *text);

    // ---- waveform files
    // Saves the database; 1 on success. The caller sets the saved origin first.
    int SaveAs(const char *path);
    // Loads a waveform file into this (new) database; 1 when the file was opened and its
    // header accepted, also when reading stopped at a bad record.
    int Initialize(const char *path);
    void SaveTypes(std::ostream &out);
    void SaveObjects(std::ostream &out);
    void SaveDisplayObjects(std::ostream &out);
    void SaveWaveforms(std::ostream &out);

    // ---- the display model (rows, markers, scale); see CSWaveCanvasInfo.h
    int GetNumDisplayWaves() const { return static_cast<int>(m_display.size()); }
    CSWaveCanvasInfo *const *GetDisplayWavesPtr() const { return m_display.data(); }
    CSWaveCanvasInfo *GetDisplayInfoAt(int index) const;
    // The object of the row; null for a separator or an index outside the list.
    CSWvWaveObject *GetDisplayWaveAt(int index) const;
    CSWaveCanvasInfo *InsertDisplayWaveAt(int index, CSWvWaveObject *object);
    void RemoveDisplayWaveAt(int index);
    // Expands and collapses the row at index.
    void InsertDisplayChildren(int index);
    void RemoveDisplayChildren(int index);
    // Moves the listed top-level rows, in the listed order, before the row at target.
    void MoveDisplayWaveRoots(const std::vector<int> &indices, int target);
    // The nearest top-level row at or above index, or null.
    CSWaveCanvasInfo *GetTopWaveFor(int index) const;
    CSWaveCanvasInfo *GetNthTopLevelInfo(int n) const;
    // The row's index in the display list, or -1.
    int GetIndexForWaveInfo(const CSWaveCanvasInfo *row) const;
    // Every row of the given height, hidden ones too, gets the new one.
    void ChangeHeights(int oldHeight, int newHeight);
    // Recomputes the positions from the tree of row on (the changed tree and the later
    // top-level rows whose position moved), telling the canvases to redraw.
    void UpdatePositions(CSWaveCanvasInfo *row);
    // Walks the row and its following siblings (start) or the row's children.
    void Traverse(CSWaveCanvasInfo *row, CSWaveTraverser &traverser, bool includeHidden,
                  bool start, bool childrenFirst);
    // fields: a count n, n relative names from top's child down, then option/value pairs.
    void SetChildOptions(CSWaveCanvasInfo *top, const CStringArray &fields, bool redraw);
    // The options records of every row below top, hidden ones too, in pre-order.
    std::vector<CStringArray> GetChildOptions(CSWaveCanvasInfo *top);
    void FlushUnusedObjects() {}

    int GetNumMarkers() const { return static_cast<int>(m_markers.size()); }
    CSWaveMarker *GetMarkerAt(int index) const;
    // Takes the marker; returns its index, or the index of an equal entry (the marker is
    // then deleted).
    int InsertMarker(CSWaveMarker *marker);
    void DeleteMarkerAt(int index);
    int DeleteMarkerById(const char *id);
    CSWaveMarker *RemoveMarkerAt(int index);

    double GetScale() const { return m_scale; }
    void SetScale(double scale) { m_scale = scale; }
    int64_t GetSavedXOrigin() const { return m_savedX; }
    int GetSavedYOrigin() const { return m_savedY; }
    void SetSavedOrigin(int64_t x, int y)
    {
        m_savedX = x;
        m_savedY = y;
    }
    const CString &GetTclCallback() const { return m_callback; }
    void SetTclCallback(const char *callback);
    bool HasTclCallback() const { return !m_callback.IsEmpty(); }
    CSWvWaveRadix GetAutoRadixType() const { return m_autoRadix; }
    void SetAutoRadixType(CSWvWaveRadix radix) { m_autoRadix = radix; }
    int GetShowNamesOverlaid() const { return m_namesOverlaid; }
    void SetShowNamesOverlaid(int on) { m_namesOverlaid = on; }
    int GetDefaultShortNameDisplay() const { return m_defaultShortName; }
    void SetDefaultShortNameDisplay(int on) { m_defaultShortName = on; }
    int GetRecordsVersion() const { return m_version; }
    void SetRecordsVersion(int version) { m_version = version; }

    // The canvases that draw the database (Tk canvas records; set by the canvas items). The
    // main canvas is forgotten when its widget is destroyed.
    void *GetCanvas() const { return m_canvas; }
    void SetCanvas(void *canvas);
    // The main canvas's widget is being destroyed.
    void MainCanvasDestroyed()
    {
        m_canvas = nullptr;
        m_canvasWindow = nullptr;
    }
    // The first top-level row's position (1 once a waveform item draws it).
    void SetTopPosition(int position) { m_topPosition = position; }
    void *GetWaveTreeCanvas() const { return m_treeCanvas; }
    void SetWaveTreeCanvas(void *canvas) { m_treeCanvas = canvas; }
    void *GetWaveValueCanvas() const { return m_valueCanvas; }
    void SetWaveValueCanvas(void *canvas) { m_valueCanvas = canvas; }
    // Asks the canvases to redraw the rows between top and bottom (canvas y); on the main
    // thread only, since Tk's widgets belong to it.
    void NotifyCanvases(int top, int bottom, bool skipMain);
    // The waveform items' bounding boxes from the row at first (0 when negative) on. At once
    // on the main thread under the canvas lock; otherwise the main thread does it later, so
    // that the canvas lock is never taken inside the database lock.
    void RecomputeBBoxes(int first);
    // After a time record: 1 when the waveform items' right edge is to move (the main thread
    // moves it) or the first row has no item, else 0; 0 when not connected. Never takes the
    // canvas lock: the reader calls it holding the database lock.
    int UpdateBBoxes();
    // Moves the items' right edge to the current time and redraws what grew; main thread.
    void _updateBBoxes();
    // The time of the change nearest to canvas x in the row at canvas y when it lies within
    // tolerance pixels, else the time at x limited to 0 .. the current time.
    int64_t FindClosestTime(double x, double y, double tolerance);
    // The queued box updates, on the main thread.
    void RunQueuedBoxUpdates();

private:
    static constexpr int kWriteVersion = 2;
    static constexpr size_t kMaxRecord = size_t{1} << 20; // the longest record of a pipe or a file

    // The next line of a file (at most 1 MiB kept; tooLong set beyond), a comment line as an
    // empty one; false at the end of the file.
    static bool ReadFileLine(std::streambuf *buffer, std::string &line, bool &tooLong);
    void ReaderThreadBody(int pipe, int wakeRead);
    void ReadPipe(int pipe, int wakeRead);
    int ParsePipeRecord(const CSPipeRecord &record, CSWvLineParser &parser, std::string &line);
    // The end of a pipe or a file: the events that tell the listener.
    void FinishReading();
    void SendEvent(CSWvWaveFileEvent event, const char *arg = nullptr);
    int ParseLetter(char letter, CSWvLineParser &parser);
    int ParseStackInfo(CSWvLineParser &parser);
    // Empties the stack list of the simulator interface reading this database.
    void ClearSimulatorStack();
    int ParseWaveTime(CSWvLineParser &parser);
    int ParseWaveTimeDiff(CSWvLineParser &parser);
    int ParseWaveType(CSWvLineParser &parser);
    int ParseWaveObject(CSWvLineParser &parser, char letter);
    int ParseWave(CSWvLineParser &parser);
    int ParseTopWave(CSWvLineParser &parser);
    // The object of an a or x record's id; null after CSWV0014.
    CSWvWaveObject *FindRowObject(const char *idText, int line);
    int ParseTopWaveExpanded(CSWvLineParser &parser);
    int ParseWaveChildOptions(CSWvLineParser &parser);
    int ParseScale(CSWvLineParser &parser);
    int ParseMarkerOrView(CSWvLineParser &parser);
    // A binary record: its tag and the bytes after its length byte.
    int ParseBinary(uint8_t tag, const uint8_t *bytes, int count);
    int ParseWaveBinary(const uint8_t *bytes, int count);
    int ParseWaveTimeDiffBinary(const uint8_t *bytes, int count);
    // Enters a change of object at the current (time, delta), making a new point (and
    // closing the last) when the last point lies earlier.
    void EnterChange(CSWvWaveObject *object, CSWvValueChange *change);
    // (time, delta) lies before the current time and delta.
    bool IsBeforeNow(int64_t time, int delta) const;
    // Makes the last point final: its set shrunk, and replaced by an equal stored one.
    void CloseLastPoint();
    // Asks the interpreter's thread to make the commands of new objects.
    void QueueObjectCommands();

    // The display list's bottom edge: the last row's position plus its visible height, less 1.
    int GetDisplayBottom() const;
    // Deletes every row and marker.
    void DeleteDisplay();
    // Saves one record: the fields joined by the separator byte, then a line end.
    static void WriteRecord(std::ostream &out, const CStringArray &fields);

    CSMutex m_lock; // lock order: the database, then its objects
    CSWvWaveTypes m_types;
    CSWvWaveObjectsOwned m_objects;
    CSWvWaveElementsOwned m_points;
    std::unique_ptr<CSOpenHash<CSWvWaveElementData>> m_elementData; // final sets, not owned
    std::atomic<int64_t> m_time{0}; // written under the lock, read without it
    std::atomic<int> m_delta{0};
    int m_version = kWriteVersion; // of the records read; 1 selects the old a record
    CString m_fileName;
    int m_recordNo = 0;

    CSWvWaveListner *m_listener = nullptr;
    std::atomic<int> m_pipe{-1};
    int m_wakeFd = -1; // DisconnectPipe writes to it: the reader's poll ends at once
    std::thread m_reader;

    Tcl_Interp *m_interp;           // where object commands are made; may be null
    Tcl_ThreadId m_interpThread;    // that interpreter's thread
    int m_commandsMade = 0;         // objects before this index have their commands
    std::atomic<bool> m_commandsQueued{false};

    std::vector<CSWaveCanvasInfo *> m_display; // visible rows; top-level rows own their trees
    std::vector<CSWaveMarker *> m_markers;     // owned, sorted by first time
    double m_scale = 1;                        // pixels per femtosecond
    int64_t m_savedX = 0;
    int m_savedY = 0;
    CString m_callback;
    CSWvWaveRadix m_autoRadix = CSWvRadixAuto;
    int m_namesOverlaid = 0;
    int m_defaultShortName = 0;
    void *m_canvas = nullptr, *m_treeCanvas = nullptr, *m_valueCanvas = nullptr;
    void *m_canvasWindow = nullptr; // the main canvas's Tk window, watched for its end
    int m_topPosition = 0;
    // Box updates asked from other threads: the first row to recompute (INT_MAX: none), the
    // right edge last given to the items, whether an event is queued.
    std::atomic<int> m_recomputeFrom{INT_MAX};
    std::atomic<int> m_itemsRight{-1};
    std::atomic<bool> m_boxEventQueued{false};
    void QueueBoxUpdates();
    // Queues proc with this database to thread's event queue (a CSWvWaveFileTclEvent).
    void QueueTclEvent(Tcl_ThreadId thread, Tcl_EventProc *proc);
    // Forgets the canvases and items; the destructor calls it.
    void ForgetCanvases();
};
