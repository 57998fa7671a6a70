// A waveform database: the types, objects and time points of one simulation run or one
// saved waveform file, and the reader that fills it from the simulator's wave pipe or from
// a file.
#pragma once

#include <atomic>
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <thread>

#include "Common/CSMutex.h"
#include "Common/CSOpenHash.h"
#include "Gui/CSTclObj.h"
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
    bool IsConnected() const { return m_pipe.load() >= 0; }
    int GetPipeFileNo() const { return m_pipe.load(); }
    // Ends the reader of a pipe; it closes the descriptor and ends by itself.
    void DisconnectPipe();
    // Waits for the reader thread of the pipe to end.
    void JoinReader();
    // Clears types, objects and points.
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

private:
    static constexpr int kWriteVersion = 2;

    void ReaderThreadBody(int pipe, int wakeRead);
    void ReadPipe(int pipe, int wakeRead);
    int ParsePipeRecord(const CSPipeRecord &record, CSWvLineParser &parser, std::string &line);
    // The end of a pipe or a file: the events that tell the listener.
    void FinishReading();
    void SendEvent(CSWvWaveFileEvent event, const char *arg = nullptr);
    int ParseLetter(char letter, CSWvLineParser &parser);
    int ParseStackInfo(CSWvLineParser &parser);
    int ParseWaveTime(CSWvLineParser &parser);
    int ParseWaveTimeDiff(CSWvLineParser &parser);
    int ParseWaveType(CSWvLineParser &parser);
    int ParseWaveObject(CSWvLineParser &parser, char letter);
    int ParseWave(CSWvLineParser &parser);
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

    CSMutex m_lock; // lock order: the database, then its objects
    CSWvWaveTypes m_types;
    CSWvWaveObjectsOwned m_objects;
    CSWvWaveElementsOwned m_points;
    std::unique_ptr<CSOpenHash<CSWvWaveElementData>> m_elementData; // final sets, not owned
    std::atomic<int64_t> m_time{0}; // written under the lock, read without it
    std::atomic<int> m_delta{0};
    int m_version = kWriteVersion;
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
};
