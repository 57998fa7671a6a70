// CSUnitFileWriter: makes the files of one saved unit (its directory, archive and dependency
// list) from bytes serialised beforehand, on the calling thread or on a thread of its own.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/CFile.h"
#include "Platform/CString.h"

class CSDesignUnit;

// The archive of a unit as the save stores it: the bytes kept in memory, so that the files can
// be made afterwards, elsewhere. Writes are appended; the file reports the path of the file that
// is meant to hold the bytes (the archive's messages name it).
class CSUnitBytes : public CFile {
public:
    explicit CSUnitBytes(const char *path) { SetFilePath(path); }
    void Write(const void *buffer, UINT count) override;
    ULONGLONG GetLength() const override { return m_bytes.size(); }
    ULONGLONG GetPosition() const override { return m_bytes.size(); }
    void Flush() override {}
    void Close() override {}
    void Abort() override {}
    std::string Take() { return std::move(m_bytes); }

private:
    std::string m_bytes;
};

// The list of the saves written in place (see CSLibrary::UnitFiles), opened for appending by
// the first save listed there: on the thread that makes that save's files, as the staging
// directory that holds it is made there.
class CSPlacedList {
public:
    explicit CSPlacedList(CString path) : m_path(std::move(path)) {}
    ~CSPlacedList() { Close(); }
    CSPlacedList(const CSPlacedList &) = delete;
    CSPlacedList &operator=(const CSPlacedList &) = delete;
    // Opens the list unless it is open; then appends line with one write. False when either
    // failed.
    bool Append(const std::string &line);
    bool IsOpen() const { return m_descriptor >= 0; }
    void Close();
    const CString &GetPath() const { return m_path; }

private:
    CString m_path;
    int m_descriptor = -1;
};

// The archive of a unit that its save handed over unserialised: made once, by the writer's
// thread before it makes the job's files, or by the thread that finishes the writer's jobs
// (CSUnitFileWriter::Finish), never by both at once. Until it is made the unit is read by that
// thread alone, and nobody writes into what the archive reads. A unit given up before its
// archive is made is deleted by the thread that made it, right after: the archive has just
// read the unit's objects, and freeing them there costs a third of what it costs elsewhere.
class CSDeferredArchive {
public:
    CSDeferredArchive(CSDesignUnit *unit, CString path) : m_unit(unit), m_path(std::move(path)) {}
    // Makes the archive unless it is made, then deletes the unit if it was given up.
    void Make();
    bool IsMade() const { return m_state.load(std::memory_order_acquire) & kMade; }
    CSDesignUnit *GetUnit() const { return m_unit; }
    // Gives up the unit, detached by the caller: true when the thread that makes the archive
    // deletes it; false when the archive is made already, and the unit is still the caller's
    // to delete.
    bool GiveUpUnit();
    // Once made: the bytes, or the reason they could not be made.
    std::string bytes;
    CString failure;
    bool failed = false;

private:
    static constexpr unsigned kMade = 1;    // the archive is made
    static constexpr unsigned kGivenUp = 2; // the unit was given up before that

    CSDesignUnit *m_unit; // owned once given up
    CString m_path;       // of the file the bytes go to: the archive names it
    std::atomic<unsigned> m_state{0};
};

// One unit's files. What to make comes from the save; the outcome from the writing.
struct CSUnitFileJob {
    // Made first unless empty: the staging directory, by the first save after the lock was
    // taken; then the unit directory, with its parents.
    CString stagingDirectory;
    CString unitDirectory;
    // The list of the saves written in place, and the line that lists this save there before
    // its files are made; null when the save is staged.
    CSPlacedList *placedList = nullptr;
    std::string placedLine;
    CString inPlaceArchive, inPlaceDependencies; // the unit's own files
    CString stagedArchive, stagedDependencies;   // the staged files of its new time
    std::string archive, dependencies;           // the bytes of the two files
    // When set, the archive's bytes are made from it first.
    std::shared_ptr<CSDeferredArchive> deferred;
    // Outcome: where the files went, and what failed. A dependency list that cannot be
    // written is no failure: the unit stays saved.
    bool inPlace = false;
    bool directoryFailed = false;
    bool archiveFailed = false;
    CString failure; // the message of the archive's failure
    bool Failed() const { return directoryFailed || archiveFailed; }
};

// Makes unit files on the calling thread (Write) or on a thread of its own, in the order the
// jobs come. The thread looks for jobs by itself, every millisecond or so while they come
// (less often while none come): a wake by the caller costs the caller a switch into the
// kernel and, where the thread's processor idles, an interrupt sent to it, as much as a
// small unit's files. The caller wakes it only when it is about to wait for it (a hurry, a
// queue that fills, the end). After a job that failed, it makes no more files until the
// caller has taken the outcomes. The thread makes the jobs' archives and lists their saves in
// place, in order, and hands the files to threads of their own (lanes): making files is
// mostly the file system's inode and directory work, which runs side by side for different
// directories. A job that makes a unit directory goes to the lane with the fewest tasks, the
// jobs after it in that directory to the same lane, so that none finds its directory missing.
// The files that a lane made for a job after one that failed on another lane are removed
// again. The thread also closes descriptors of files that the caller replaced or removed: the
// last close frees the file's blocks, and a file system that discards freed blocks at once
// makes that close wait for the disk. And its lanes delete saved units that the caller has
// done with: freeing a unit's objects costs the caller as much as a small unit's analysis.
class CSUnitFileWriter {
public:
    CSUnitFileWriter() = default;
    // Makes the files of the jobs queued, then ends the thread.
    ~CSUnitFileWriter();
    CSUnitFileWriter(const CSUnitFileWriter &) = delete;
    CSUnitFileWriter &operator=(const CSUnitFileWriter &) = delete;

    // Makes the job's files: the directories, the listing of a save in place and its archive
    // file (else the staged one), the archive, then the dependency list. A staging directory
    // that cannot be made fails the archive.
    static void Write(CSUnitFileJob &job);

    // Queues the job for the writer's thread, started for the first one. Waits while many
    // jobs wait already, so that their bytes are not all held at once.
    void Queue(CSUnitFileJob job);
    // Wakes the thread for the jobs waiting, and for each job queued from now on until
    // Finish, without waiting for them: the caller will await them soon, and finds less left
    // to wait for.
    void Hurry();
    // Closes descriptor on the thread, between jobs and without delaying them (at once when
    // there is no thread, or many wait to be closed already).
    void CloseLater(int descriptor);
    // Deletes a detached unit (CSDesignUnit::Detach) on a lane, between the files it makes (at
    // once when there is no thread, or many wait to be handed to a lane already). The jobs
    // hold the bytes of their units' files, not the units.
    void DeleteLater(CSDesignUnit *unit);
    // Whether jobs were queued and their outcomes not yet taken (the caller's view: only the
    // caller queues jobs and takes outcomes).
    bool Busy() const { return m_queued > 0; }
    // Whether a job failed: its outcome is worth taking at once.
    bool Failed() const { return m_failed.load(std::memory_order_acquire); }
    // Every job queued done: the thread's jobs in hand awaited, those still waiting made on
    // the calling thread; their outcomes, in the order they came. A job after one that
    // failed is not done: it has neither outcome flag set, nor its files.
    std::vector<CSUnitFileJob> Finish();
    // The outcomes of the jobs made so far, in the order they came, without waiting: none
    // while the thread holds its lock, or once a job failed (Finish takes the outcomes then).
    std::vector<CSUnitFileJob> TakeDone();

private:
    // A job handed to a lane, and whether its save is listed in place.
    struct LaneTask {
        CSUnitFileJob *job;
        size_t index; // in the jobs the thread took
        bool listed;
    };
    // A thread that makes the files of the tasks given it, in the order they come, and
    // deletes the units given it while it has no task.
    struct Lane {
        std::mutex lock; // guards tasks, deleting and stop
        std::condition_variable wake;
        std::vector<LaneTask> tasks;
        std::vector<CSDesignUnit *> deleting;
        bool stop = false;
        std::thread thread;
        std::atomic<size_t> pending{0}; // tasks given, not yet made
    };

    void Run();
    // The steps of Write: the archive's bytes when deferred, then the staging directory;
    // whether the job may go on (else it failed).
    static bool MakeArchiveBytes(CSUnitFileJob &job);
    static bool MakeStagingDirectory(CSUnitFileJob &job);
    // The unit directory, the archive (in place when listed there) and the dependency list;
    // then the job lets its bytes go.
    static void MakeFiles(CSUnitFileJob &job, bool listed);
    static void MakeUnitFiles(CSUnitFileJob &job, bool listed);
    // Removes what the job made and clears its outcome, as if it had not been made.
    static void Unmake(CSUnitFileJob &job);
    // The thread's way of WriteInOrder: the files made on the lanes.
    bool WriteOnLanes(std::vector<CSUnitFileJob> &jobs, bool failedBefore);
    // Makes the jobs' staging directories and lists their saves in place, one write for the
    // jobs of a list: the lanes make the files after. The first job whose staging directory
    // failed (SIZE_MAX: none); the jobs after it are not listed.
    static size_t ListInPlace(std::vector<CSUnitFileJob> &jobs, std::vector<char> &listed);
    void GiveLane(size_t lane, LaneTask task);
    // Wakes the lane for what it was given, starting its thread the first time.
    void WakeLane(Lane &lane);
    // The lane with the fewest tasks waiting: a new unit directory goes there.
    size_t LeastBusyLane() const;
    void RunLane(Lane &lane);
    // Tells the lanes to end once they have nothing left.
    void StopLanes();
    // Makes the files of the tasks a lane took, and tells the thread once the last is made.
    void MakeTasks(Lane &lane, const std::vector<LaneTask> &tasks);
    // Notes that the job at index failed, unless one before it did.
    void NoteFailure(size_t index);
    // Waits until the lanes have made every task given them.
    void AwaitLanes();
    // Moves the jobs of the inbox behind those waiting (the caller holds m_lock).
    void TakeInbox();
    // Takes the inbox, then tells whether the jobs waiting are to be made at once, without
    // waiting for the next look (the caller holds m_lock).
    bool JobsDue()
    {
        TakeInbox();
        return m_waiting.size() >= kWakeWaiting ||
               (m_hurry.load(std::memory_order_relaxed) && !m_waiting.empty());
    }
    // Makes the jobs' files in order, none after one that failed (nor any when failedBefore);
    // whether one failed.
    static bool WriteInOrder(std::vector<CSUnitFileJob> &jobs, bool failedBefore);
    // Takes the jobs waiting and makes their files; takes and gives back the lock held.
    void WriteWaiting(std::unique_lock<std::mutex> &hold);

    // Threads that make files: two keep a directory's inode work and another's side by side;
    // more add little, as the analysing thread and this one share the processors.
    static constexpr size_t kLanes = 2;
    static constexpr size_t kMaxWaiting = 64; // jobs waiting that make Queue wait
    static constexpr size_t kWakeWaiting = kMaxWaiting / 2; // jobs waiting that wake the thread
    // How long the thread sleeps before it looks for jobs: the first period after jobs were
    // found, doubled after each look that finds none, up to the last.
    static constexpr std::chrono::microseconds kFirstLook{1000};
    static constexpr std::chrono::microseconds kLastLook{64000};
    // Descriptors to close beyond which the caller closes them itself: the process's
    // descriptors are not all spent on files held for closing.
    static constexpr size_t kMaxClosing = 256;
    // Units to delete beyond which the caller deletes them itself: their memory is not all
    // held while the thread is late to hand them to a lane.
    static constexpr size_t kMaxDeleting = 64;
    // Puts item on the thread's list for its next look; false, and nothing done, when there
    // is no thread, it is ending, or the list holds most: the caller then does the work.
    template <class Item> bool HandOver(std::vector<Item> &list, Item item, size_t most);

    // Closes the descriptors to close one at a time while no job waits; takes and gives back
    // the lock held.
    void CloseWhileIdle(std::unique_lock<std::mutex> &hold);
    // Hands the units to delete to the least busy lane: deleting a unit takes about as long
    // as making a small unit's files, which the thread would otherwise put off, and then the
    // caller, once many wait, would delete them itself. Takes and gives back the lock held.
    void DeleteOnLane(std::unique_lock<std::mutex> &hold);

    // m_lock guards m_waiting, m_closing, m_deleting, m_done, m_writing and m_stop; no
    // other lock but m_inboxLock is taken while it is held.
    std::mutex m_lock;
    // Guards m_inbox, the jobs queued and not yet moved behind those waiting: each side
    // holds it for a move of a list at most, so that the caller queues a job without waiting
    // for m_lock, which the thread holds while it looks for work, and over a preemption of
    // its processor.
    std::mutex m_inboxLock;
    std::vector<CSUnitFileJob> m_inbox;
    std::condition_variable m_wake;     // jobs are due, or the end
    std::condition_variable m_finished; // the thread took or wrote jobs
    std::vector<CSUnitFileJob> m_waiting; // queued, not yet taken by the thread
    std::vector<CSUnitFileJob> m_done;    // taken and written, in order
    std::vector<int> m_closing;           // descriptors the thread is to close
    // Detached units the thread is to hand to a lane for deletion.
    std::vector<CSDesignUnit *> m_deleting;
    // The thread holds jobs it took; read without the lock by a caller that awaits them.
    std::atomic<bool> m_writing{false};
    std::atomic<bool> m_hurry{false}; // jobs are to be made as they come, until Finish
    bool m_stop = false;
    std::atomic<bool> m_failed{false}; // a job failed since the caller last took the outcomes
    size_t m_queued = 0;               // the caller's own: jobs queued, outcomes not taken
    std::thread m_thread;
    // The lanes (their threads started with the first task or unit given) and, while the
    // thread's jobs are on them, the tasks not yet made and the first job that failed
    // (SIZE_MAX: none).
    Lane m_lanes[kLanes];
    size_t m_lastLane = 0; // the lane of the last task given
    std::atomic<size_t> m_tasksOut{0};
    std::atomic<size_t> m_firstFailed{SIZE_MAX};
    std::mutex m_tasksLock; // with m_tasksMade: the last task made
    std::condition_variable m_tasksMade;
};
