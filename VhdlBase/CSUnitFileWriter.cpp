#include "VhdlBase/CSUnitFileWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <immintrin.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "Common/CSPathUtil.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSLibrary.h"

void CSUnitBytes::Write(const void *buffer, UINT count)
{
    m_bytes.append(static_cast<const char *>(buffer), count);
}

namespace {

// One write of the whole file: the bytes are complete already.
void WriteFile(CFile &file, const std::string &bytes)
{
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.Close();
}

// Pauses the analysing thread tries the lock for before it sleeps on it: the thread holds it
// for a few moves of a list, and a thread put to sleep on a lock wakes only after the holder's
// system call and a switch of threads, which a virtual machine may stretch to a millisecond.
// About a tenth of a millisecond.
constexpr int kLockTries = 2048;
// Pauses the analysing thread watches the thread's jobs under way for before it sleeps until
// they are made: about a millisecond, a few archives' making.
constexpr int kWritingTries = 16384;

// Asks done up to tries times, pausing between: whether it said yes.
template <class Done> bool PauseUntil(int tries, Done done)
{
    for (int i = 0; i < tries; ++i) {
        if (done())
            return true;
        _mm_pause();
    }
    return false;
}

// The caller's side of the lock: tried first, then slept on.
std::unique_lock<std::mutex> LockSoon(std::mutex &lock)
{
    if (PauseUntil(kLockTries, [&lock] { return lock.try_lock(); }))
        return std::unique_lock<std::mutex>(lock, std::adopt_lock);
    return std::unique_lock<std::mutex>(lock);
}

} // namespace

bool CSPlacedList::Append(const std::string &line)
{
    if (m_descriptor < 0)
        m_descriptor = open(m_path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    return m_descriptor >= 0 &&
           write(m_descriptor, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}

void CSPlacedList::Close()
{
    if (m_descriptor >= 0)
        close(m_descriptor);
    m_descriptor = -1;
}

void CSDeferredArchive::Make()
{
    if (IsMade())
        return;
    try {
        bytes = m_unit->SerializeArchive(m_path);
    } catch (const CException &e) {
        failed = true;
        failure = e.GetErrorMessage();
    }
    // Given up before: the unit is deleted here, as nobody else will.
    if (m_state.fetch_or(kMade, std::memory_order_acq_rel) & kGivenUp)
        CSDesignUnit::DeleteDetached(m_unit);
}

bool CSDeferredArchive::GiveUpUnit()
{
    // Once made, the maker no longer looks at the unit: it stays the caller's.
    unsigned state = m_state.load(std::memory_order_acquire);
    while (!(state & kMade)) {
        if (m_state.compare_exchange_weak(state, state | kGivenUp, std::memory_order_acq_rel))
            return true;
    }
    return false;
}

void CSUnitFileWriter::Write(CSUnitFileJob &job)
{
    if (MakeArchiveBytes(job) && MakeStagingDirectory(job))
        MakeFiles(job, job.placedList && job.placedList->Append(job.placedLine));
}

bool CSUnitFileWriter::MakeArchiveBytes(CSUnitFileJob &job)
{
    if (!job.deferred)
        return true;
    job.deferred->Make();
    if (job.deferred->failed) {
        job.archiveFailed = true;
        job.failure = job.deferred->failure;
        return false;
    }
    job.archive = std::move(job.deferred->bytes);
    return true;
}

bool CSUnitFileWriter::MakeStagingDirectory(CSUnitFileJob &job)
{
    if (job.stagingDirectory.IsEmpty() || mkdir(job.stagingDirectory, 0777) == 0 ||
        errno == EEXIST)
        return true;
    job.archiveFailed = true;
    job.failure =
        CFileException(CFileException::OsErrorToException(errno), errno, job.stagingDirectory)
            .GetErrorMessage();
    return false;
}

void CSUnitFileWriter::MakeFiles(CSUnitFileJob &job, bool listed)
{
    MakeUnitFiles(job, listed);
    // The outcome tells what was made, without the bytes: the jobs of a design file wait
    // for its next commit, and would hold their archives until then.
    std::string().swap(job.archive);
    std::string().swap(job.dependencies);
}

void CSUnitFileWriter::MakeUnitFiles(CSUnitFileJob &job, bool listed)
{
    if (!job.unitDirectory.IsEmpty() && CSMakeDir(job.unitDirectory, 1) != 0) {
        job.directoryFailed = true;
        return;
    }
    try {
        CFile file;
        // Listed before its file is made, so that a holder that dies leaves it listed. Any
        // failure to create the file in place (one is there, the unit directory went) leaves
        // the save to the staged way, which reports what is wrong.
        const UINT newFile = CFile::modeWrite | CFile::modeCreate | CFile::modeCreateNew;
        job.inPlace = listed && file.Open(job.inPlaceArchive, newFile);
        if (!job.inPlace)
            CSLibrary::CreateStagedFile(file, job.stagedArchive);
        CSLibrary::ReportSaveStep(CSSaveStep::kArchiveCreated);
        WriteFile(file, job.archive);
    } catch (const CException &e) {
        job.archiveFailed = true;
        job.failure = e.GetErrorMessage();
        return;
    }
    CSLibrary::ReportSaveStep(CSSaveStep::kArchiveStaged);
    // A dependency list that cannot be written is not reported: the unit stays saved.
    // Written beside the archive, in place or staged, it is installed with it.
    try {
        CFile file;
        CSLibrary::CreateStagedFile(file,
                                    job.inPlace ? job.inPlaceDependencies : job.stagedDependencies);
        WriteFile(file, job.dependencies);
    } catch (const CException &) {
    }
    CSLibrary::ReportSaveStep(CSSaveStep::kDependenciesStaged);
}

void CSUnitFileWriter::Unmake(CSUnitFileJob &job)
{
    // Files that were not made are not there to remove; a file in place that was there
    // before sent the job to the staged way, and stays.
    std::remove(job.inPlace ? job.inPlaceArchive : job.stagedArchive);
    std::remove(job.inPlace ? job.inPlaceDependencies : job.stagedDependencies);
    // Removed only when empty: one that holds other units' files was there before.
    if (!job.unitDirectory.IsEmpty())
        rmdir(job.unitDirectory);
    job.inPlace = false;
    job.directoryFailed = false;
    job.archiveFailed = false;
    job.failure.Empty();
}

CSUnitFileWriter::~CSUnitFileWriter()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        TakeInbox();
        m_stop = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
    StopLanes();
    for (Lane &lane : m_lanes) {
        if (lane.thread.joinable())
            lane.thread.join();
    }
}

void CSUnitFileWriter::StopLanes()
{
    for (Lane &lane : m_lanes) {
        {
            std::lock_guard<std::mutex> hold(lane.lock);
            lane.stop = true;
        }
        lane.wake.notify_one();
    }
}

void CSUnitFileWriter::Queue(CSUnitFileJob job)
{
    ++m_queued;
    size_t inbox = 0;
    {
        const std::lock_guard<std::mutex> held(m_inboxLock);
        m_inbox.push_back(std::move(job));
        inbox = m_inbox.size();
    }
    // A thread that holds its lock is awake, and takes the job before it sleeps again.
    std::unique_lock<std::mutex> hold(m_lock, std::try_to_lock);
    if (!hold.owns_lock()) {
        if (m_thread.joinable() && inbox < kMaxWaiting)
            return;
        hold = LockSoon(m_lock);
    }
    m_finished.wait(hold, [this] { return m_waiting.size() < kMaxWaiting; });
    const bool due = JobsDue();
    hold.unlock();
    if (!m_thread.joinable())
        m_thread = std::thread(&CSUnitFileWriter::Run, this);
    else if (due)
        m_wake.notify_one();
}

std::vector<CSUnitFileJob> CSUnitFileWriter::Finish()
{
    // The thread is mostly making its last jobs' files when the caller comes: watched rather
    // than slept on, which would add a wake of the caller to the wait.
    PauseUntil(kWritingTries, [this] { return !m_writing.load(std::memory_order_acquire); });
    std::unique_lock<std::mutex> hold = LockSoon(m_lock);
    // The jobs the thread holds are awaited; those still waiting are made here: waking the
    // thread for them and waiting for its answer costs a switch of threads each way.
    m_finished.wait(hold, [this] { return !m_writing; });
    TakeInbox();
    std::vector<CSUnitFileJob> rest = std::move(m_waiting);
    m_waiting.clear();
    m_hurry.store(false, std::memory_order_relaxed);
    std::vector<CSUnitFileJob> done = std::move(m_done);
    m_done.clear();
    const bool failedBefore = m_failed.load(std::memory_order_relaxed);
    hold.unlock();
    WriteInOrder(rest, failedBefore);
    for (CSUnitFileJob &job : rest)
        done.push_back(std::move(job));
    m_queued = 0;
    m_failed.store(false, std::memory_order_release);
    return done;
}

void CSUnitFileWriter::TakeInbox()
{
    const std::lock_guard<std::mutex> held(m_inboxLock);
    std::move(m_inbox.begin(), m_inbox.end(), std::back_inserter(m_waiting));
    m_inbox.clear();
}

std::vector<CSUnitFileJob> CSUnitFileWriter::TakeDone()
{
    std::vector<CSUnitFileJob> done;
    const std::unique_lock<std::mutex> hold(m_lock, std::try_to_lock);
    if (!hold.owns_lock() || m_failed.load(std::memory_order_relaxed))
        return done;
    done.swap(m_done);
    m_queued -= done.size();
    return done;
}

bool CSUnitFileWriter::WriteInOrder(std::vector<CSUnitFileJob> &jobs, bool failedBefore)
{
    bool failed = failedBefore;
    for (CSUnitFileJob &job : jobs) {
        if (failed)
            continue;
        Write(job);
        failed = job.Failed();
    }
    return failed;
}

void CSUnitFileWriter::Hurry()
{
    m_hurry.store(true, std::memory_order_relaxed);
    // A thread that holds its lock is awake, and sees the hurry before it sleeps again: the
    // caller does not wait for the lock.
    std::unique_lock<std::mutex> hold(m_lock, std::try_to_lock);
    if (!hold.owns_lock())
        return;
    TakeInbox();
    const bool waiting = !m_waiting.empty();
    hold.unlock();
    if (waiting)
        m_wake.notify_one();
}

template <class Item>
bool CSUnitFileWriter::HandOver(std::vector<Item> &list, Item item, size_t most)
{
    const std::unique_lock<std::mutex> hold = LockSoon(m_lock);
    if (!m_thread.joinable() || m_stop || list.size() >= most)
        return false;
    list.push_back(item);
    return true;
}

void CSUnitFileWriter::CloseLater(int descriptor)
{
    if (!HandOver(m_closing, descriptor, kMaxClosing))
        close(descriptor);
}

void CSUnitFileWriter::DeleteLater(CSDesignUnit *unit)
{
    if (!HandOver(m_deleting, unit, kMaxDeleting))
        CSDesignUnit::DeleteDetached(unit);
}

void CSUnitFileWriter::Run()
{
    std::unique_lock<std::mutex> hold(m_lock);
    std::chrono::microseconds sleep = kFirstLook;
    for (;;) {
        m_wake.wait_for(hold, sleep, [this] { return m_stop || JobsDue(); });
        if (m_waiting.empty()) {
            sleep = std::min(sleep * 2, kLastLook);
        } else {
            WriteWaiting(hold);
            sleep = kFirstLook;
        }
        DeleteOnLane(hold);
        CloseWhileIdle(hold);
        if (m_stop && m_waiting.empty() && m_closing.empty() && m_deleting.empty()) {
            // The lanes end while the caller awaits this thread's end: each wake of a thread
            // that sleeps takes a while.
            hold.unlock();
            StopLanes();
            return;
        }
    }
}

void CSUnitFileWriter::WriteWaiting(std::unique_lock<std::mutex> &hold)
{
    const bool full = m_waiting.size() >= kMaxWaiting; // the caller may wait for room
    std::vector<CSUnitFileJob> jobs = std::move(m_waiting);
    m_waiting.clear();
    m_writing.store(true, std::memory_order_relaxed);
    const bool failedBefore = m_failed.load(std::memory_order_relaxed);
    hold.unlock();
    // Written outside the lock: the caller looks at them once they are in m_done.
    if (full)
        m_finished.notify_one();
    const bool failed = WriteOnLanes(jobs, failedBefore);
    hold.lock();
    for (CSUnitFileJob &job : jobs)
        m_done.push_back(std::move(job));
    m_writing.store(false, std::memory_order_release);
    if (failed)
        m_failed.store(true, std::memory_order_release);
    m_finished.notify_one();
}

void CSUnitFileWriter::CloseWhileIdle(std::unique_lock<std::mutex> &hold)
{
    while (!m_closing.empty() && !JobsDue()) {
        const int descriptor = m_closing.back();
        m_closing.pop_back();
        hold.unlock();
        close(descriptor);
        hold.lock();
    }
}

void CSUnitFileWriter::DeleteOnLane(std::unique_lock<std::mutex> &hold)
{
    if (m_deleting.empty())
        return;
    std::vector<CSDesignUnit *> units = std::move(m_deleting);
    m_deleting.clear();
    hold.unlock();
    Lane &lane = m_lanes[LeastBusyLane()];
    {
        std::lock_guard<std::mutex> handed(lane.lock);
        lane.deleting.insert(lane.deleting.end(), units.begin(), units.end());
    }
    WakeLane(lane);
    hold.lock();
}

bool CSUnitFileWriter::WriteOnLanes(std::vector<CSUnitFileJob> &jobs, bool failedBefore)
{
    if (failedBefore)
        return true;
    m_firstFailed.store(SIZE_MAX, std::memory_order_relaxed);
    std::vector<char> listed(jobs.size(), 0);
    const size_t unstaged = ListInPlace(jobs, listed);
    size_t given = 0;
    for (; given < jobs.size(); ++given) {
        CSUnitFileJob &job = jobs[given];
        // A lane's failure ends the jobs as a failure here does: none after it is made.
        if (m_firstFailed.load(std::memory_order_acquire) < given)
            break;
        if (given == unstaged || !MakeArchiveBytes(job)) {
            NoteFailure(given);
            break;
        }
        if (!job.unitDirectory.IsEmpty())
            m_lastLane = LeastBusyLane();
        GiveLane(m_lastLane, {&job, given, listed[given] != 0});
    }
    AwaitLanes();
    const size_t firstFailed = m_firstFailed.load(std::memory_order_acquire);
    if (firstFailed == SIZE_MAX)
        return false;
    // Made by another lane after the failure, or skipped: either way not done. The last
    // first, so that a unit directory is empty of its later jobs' files when its job goes.
    for (size_t i = given; i-- > firstFailed + 1;)
        Unmake(jobs[i]);
    return true;
}

size_t CSUnitFileWriter::ListInPlace(std::vector<CSUnitFileJob> &jobs, std::vector<char> &listed)
{
    // The lines of a run of jobs of one list, and where the run starts.
    CSPlacedList *list = nullptr;
    std::string lines;
    size_t runStart = 0;
    const auto appendRun = [&](size_t runEnd) {
        const bool appended = list && list->Append(lines);
        for (size_t i = runStart; i < runEnd; ++i)
            listed[i] = appended && jobs[i].placedList;
        lines.clear();
    };
    size_t i = 0;
    for (; i < jobs.size() && MakeStagingDirectory(jobs[i]); ++i) {
        if (!jobs[i].placedList)
            continue;
        if (jobs[i].placedList != list) {
            appendRun(i);
            list = jobs[i].placedList;
            runStart = i;
        }
        lines += jobs[i].placedLine;
    }
    appendRun(i);
    return i < jobs.size() ? i : SIZE_MAX;
}

void CSUnitFileWriter::GiveLane(size_t index, LaneTask task)
{
    Lane &lane = m_lanes[index];
    m_tasksOut.fetch_add(1, std::memory_order_relaxed);
    lane.pending.fetch_add(1, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> hold(lane.lock);
        lane.tasks.push_back(task);
    }
    WakeLane(lane);
}

void CSUnitFileWriter::WakeLane(Lane &lane)
{
    // No system call when the lane is awake: nobody waits on its variable.
    lane.wake.notify_one();
    if (!lane.thread.joinable())
        lane.thread = std::thread(&CSUnitFileWriter::RunLane, this, std::ref(lane));
}

size_t CSUnitFileWriter::LeastBusyLane() const
{
    // From the lane after the last one: equal lanes take new directories by turns.
    size_t chosen = (m_lastLane + 1) % kLanes;
    for (size_t i = 0; i < kLanes; ++i) {
        if (m_lanes[i].pending.load(std::memory_order_relaxed) <
            m_lanes[chosen].pending.load(std::memory_order_relaxed))
            chosen = i;
    }
    return chosen;
}

void CSUnitFileWriter::RunLane(Lane &lane)
{
    std::unique_lock<std::mutex> hold(lane.lock);
    for (;;) {
        lane.wake.wait(hold, [&lane] {
            return lane.stop || !lane.tasks.empty() || !lane.deleting.empty();
        });
        if (!lane.tasks.empty()) {
            std::vector<LaneTask> tasks = std::move(lane.tasks);
            lane.tasks.clear();
            hold.unlock();
            MakeTasks(lane, tasks);
        } else if (!lane.deleting.empty()) {
            // One unit at a time: a task that comes meanwhile waits for one deletion at most.
            CSDesignUnit *unit = lane.deleting.back();
            lane.deleting.pop_back();
            hold.unlock();
            CSDesignUnit::DeleteDetached(unit);
        } else {
            return; // stopped, with nothing left
        }
        hold.lock();
    }
}

void CSUnitFileWriter::MakeTasks(Lane &lane, const std::vector<LaneTask> &tasks)
{
    for (const LaneTask &task : tasks) {
        // Not made after a job that failed: the thread would only remove its files.
        if (m_firstFailed.load(std::memory_order_acquire) > task.index) {
            MakeFiles(*task.job, task.listed);
            if (task.job->Failed())
                NoteFailure(task.index);
        }
        lane.pending.fetch_sub(1, std::memory_order_relaxed);
        if (m_tasksOut.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            std::lock_guard<std::mutex> done(m_tasksLock);
            m_tasksMade.notify_one();
        }
    }
}

void CSUnitFileWriter::NoteFailure(size_t index)
{
    size_t first = m_firstFailed.load(std::memory_order_relaxed);
    while (index < first &&
           !m_firstFailed.compare_exchange_weak(first, index, std::memory_order_acq_rel))
        ;
}

void CSUnitFileWriter::AwaitLanes()
{
    std::unique_lock<std::mutex> hold(m_tasksLock);
    m_tasksMade.wait(hold, [this] { return m_tasksOut.load(std::memory_order_acquire) == 0; });
}
