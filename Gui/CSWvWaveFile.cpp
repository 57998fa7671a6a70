// Waveform databases: their registry, their members and the object commands that the
// interpreter's thread makes for the objects the reader adds.
#include "Gui/CSWvWaveFile.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {

// Every live database, for ConvertToPtr.
struct WaveFileRegistry {
    // Every access to files takes this lock: the constructor, the destructor, ConvertToPtr and
    // DeleteAllWaves.
    std::mutex lock;
    std::vector<CSWvWaveFile *> files;
};

WaveFileRegistry &TheRegistry()
{
    // The registry is never freed, so no exit-time destructor runs on it while databases can still
    // remove themselves from it.
    static WaveFileRegistry *registry = new WaveFileRegistry; // outlives every database
    return *registry;
}

// Queued by the reader thread to the interpreter's thread: make the commands of new objects.
int RunObjectCommandsEvent(Tcl_Event *event, int)
{
    // The event was built by QueueTclEvent, so the cast is valid. Returning 1 tells Tcl the event
    // is handled and may be freed.
    reinterpret_cast<CSWvWaveFileTclEvent *>(event)->file->CreateObjectCommands();
    return 1;
}

// Predicate for Tcl_DeleteEvents. It matches only the command events queued for this database, so
// other events in the queue stay.
int IsEventOfFile(Tcl_Event *event, ClientData file)
{
    return event->proc == RunObjectCommandsEvent &&
           reinterpret_cast<CSWvWaveFileTclEvent *>(event)->file == file;
}

} // namespace

// Databases are registered as soon as they are built. The thread is recorded only with an
// interpreter, and it is the constructing thread, so a database must be built on its interpreter's
// thread. The element-data hash uses the same arguments that DeleteMembers recreates it with.
CSWvWaveFile::CSWvWaveFile(const char *name, Tcl_Interp *interp)
    : CSTclObj(name), m_elementData(std::make_unique<CSOpenHash<CSWvWaveElementData>>(5, 0.75f)),
      m_fileName(name), m_interp(interp), m_interpThread(interp ? Tcl_GetCurrentThread() : nullptr)
{
    WaveFileRegistry &registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.files.push_back(this);
}

CSWvWaveFile::~CSWvWaveFile()
{
    // The order matters. The pipe is disconnected first, which wakes the reader. The reader is
    // then joined, so no reader thread runs while the members are torn down, and the listener
    // hears DestroyEvent only after the reader has ended.
    DisconnectPipe();
    JoinReader();
    if (m_listener)
        m_listener->Event(DestroyEvent, this, nullptr);
    m_listener = nullptr;
    // Pending command events would otherwise run CreateObjectCommands on a deleted database.
    // Without an interpreter none can be queued, because QueueObjectCommands returns at once.
    if (m_interp)
        Tcl_DeleteEvents(IsEventOfFile, this);
    ForgetCanvases();
    DeleteMembers();
    for (CSWaveMarker *marker : m_markers)
        delete marker;
    m_markers.clear();
    WaveFileRegistry &registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // Erase-remove drops every entry equal to this pointer.
    registry.files.erase(std::remove(registry.files.begin(), registry.files.end(), this),
                         registry.files.end());
}

// A linear search by address. A handle that is not registered, such as the address of a deleted
// database or 0, gives null.
CSWvWaveFile *CSWvWaveFile::ConvertToPtr(long handle)
{
    WaveFileRegistry &registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    for (CSWvWaveFile *file : registry.files) {
        if (reinterpret_cast<long>(file) == handle)
            return file;
    }
    return nullptr;
}

void CSWvWaveFile::DeleteAllWaves()
{
    WaveFileRegistry &registry = TheRegistry();
    // Each pass deletes the newest database. Its destructor removes it from the list, so the loop
    // ends when the list is empty.
    for (;;) {
        CSWvWaveFile *last = nullptr;
        {
            std::lock_guard<std::mutex> guard(registry.lock);
            if (registry.files.empty())
                return;
            last = registry.files.back();
        }
        // The lock is released before the delete, because the destructor takes the same
        // non-recursive mutex.
        delete last;
    }
}

void CSWvWaveFile::DeleteMembers()
{
    CSMutexLocker lock(m_lock);
    // Rows and points first: they name the objects and their changes.
    DeleteDisplay();
    m_points.Clear();
    // The hash is replaced by a fresh one rather than emptied.
    m_elementData = std::make_unique<CSOpenHash<CSWvWaveElementData>>(5, 0.75f);
    m_objects.Clear();
    m_types.Clear();
    // Reset so that objects read later get their commands from index 0 on.
    m_commandsMade = 0;
}

int CSWvWaveFile::GetNumWaveTypes()
{
    CSMutexLocker lock(m_lock);
    return m_types.GetSize();
}

CSWvWaveType *CSWvWaveFile::GetWaveType(int id)
{
    CSMutexLocker lock(m_lock);
    // An id that is negative or at or past the size gives null, not an error.
    return id >= 0 && id < m_types.GetSize() ? m_types.GetAt(id) : nullptr;
}

int CSWvWaveFile::GetNumWaveObjects()
{
    CSMutexLocker lock(m_lock);
    return m_objects.GetSize();
}

CSWvWaveObject *CSWvWaveFile::GetWaveObject(int id)
{
    CSMutexLocker lock(m_lock);
    return id >= 0 && id < m_objects.GetSize() ? m_objects.GetAt(id) : nullptr;
}

int CSWvWaveFile::GetNumWaveElements()
{
    CSMutexLocker lock(m_lock);
    return m_points.GetSize();
}

CSWvWaveElement *CSWvWaveFile::GetWaveElement(int i)
{
    CSMutexLocker lock(m_lock);
    return i >= 0 && i < m_points.GetSize() ? m_points.GetAt(i) : nullptr;
}

int CSWvWaveFile::GetNumHashedElementData()
{
    CSMutexLocker lock(m_lock);
    return static_cast<int>(m_elementData->GetCount());
}

long CSWvWaveFile::GetNumValueChanges()
{
    CSMutexLocker lock(m_lock);
    long count = 0;
    // Walks every point, so the cost grows with the number of points.
    for (int i = 0; i < m_points.GetSize(); ++i)
        count += m_points.GetAt(i)->GetNumValues();
    return count;
}

void CSWvWaveFile::CreateObjectCommands()
{
    // The flag is cleared before the lock is taken. An object the reader appends from now on
    // queues a fresh event instead of being missed after this loop ends.
    m_commandsQueued = false;
    CSMutexLocker lock(m_lock);
    // m_commandsMade only grows, so each object's MakeCommand is called once until DeleteMembers
    // resets the count.
    for (; m_commandsMade < m_objects.GetSize(); ++m_commandsMade)
        m_objects.GetAt(m_commandsMade)->MakeCommand();
}

void CSWvWaveFile::QueueObjectCommands()
{
    if (!m_interp)
        return;
    // On the interpreter's own thread the commands are made at once, with no event.
    if (Tcl_GetCurrentThread() == m_interpThread) {
        CreateObjectCommands();
        return;
    }
    // exchange returns the old flag. Only the first caller since the last CreateObjectCommands
    // queues an event; later callers rely on that pending event, which makes all the missing
    // commands.
    if (m_commandsQueued.exchange(true))
        return;
    QueueTclEvent(m_interpThread, RunObjectCommandsEvent);
}

void CSWvWaveFile::QueueTclEvent(Tcl_ThreadId thread, Tcl_EventProc *proc)
{
    // Allocated with ckalloc because Tcl frees handled queued events with ckfree. The header is
    // the first member, so the Tcl_Event pointer can be cast back.
    auto *event = reinterpret_cast<CSWvWaveFileTclEvent *>(ckalloc(sizeof(CSWvWaveFileTclEvent)));
    event->header.proc = proc;
    event->header.nextPtr = nullptr;
    event->file = this;
    Tcl_ThreadQueueEvent(thread, &event->header, TCL_QUEUE_TAIL);
    // The alert wakes the target thread's notifier so it services the queue.
    Tcl_ThreadAlert(thread);
}

void CSWvWaveFile::DisconnectPipe()
{
    // The swap marks the database disconnected for IsConnected. A second call, or one with no wake
    // descriptor, writes nothing.
    if (m_pipe.exchange(-1) < 0 || m_wakeFd < 0)
        return;
    const char wake = 1;
    // The write is retried only when interrupted; any other failure is ignored.
    while (write(m_wakeFd, &wake, 1) < 0 && errno == EINTR) {
    }
}

void CSWvWaveFile::JoinReader()
{
    if (m_reader.joinable())
        m_reader.join();
    // The wake descriptor is closed only after the join, so the reader never polls a closed
    // descriptor.
    if (m_wakeFd >= 0) {
        close(m_wakeFd);
        m_wakeFd = -1;
    }
}
