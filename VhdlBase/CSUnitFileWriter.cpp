#include "VhdlBase/CSUnitFileWriter.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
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
    m_made.store(true, std::memory_order_release);
}

void CSUnitFileWriter::Write(CSUnitFileJob &job)
{
    if (job.deferred) {
        job.deferred->Make();
        if (job.deferred->failed) {
            job.archiveFailed = true;
            job.failure = job.deferred->failure;
            return;
        }
        job.archive = std::move(job.deferred->bytes);
    }
    if (!job.stagingDirectory.IsEmpty() && mkdir(job.stagingDirectory, 0777) != 0 &&
        errno != EEXIST) {
        job.archiveFailed = true;
        job.failure =
            CFileException(CFileException::OsErrorToException(errno), errno, job.stagingDirectory)
                .GetErrorMessage();
        return;
    }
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
        job.inPlace = job.placedList && job.placedList->Append(job.placedLine) &&
                      file.Open(job.inPlaceArchive, newFile);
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

CSUnitFileWriter::~CSUnitFileWriter()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stop = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void CSUnitFileWriter::Queue(CSUnitFileJob job)
{
    ++m_queued;
    std::unique_lock<std::mutex> hold(m_lock);
    m_finished.wait(hold, [this] { return m_waiting.size() < kMaxWaiting; });
    m_waiting.push_back(std::move(job));
    const bool due = JobsDue();
    hold.unlock();
    if (!m_thread.joinable())
        m_thread = std::thread(&CSUnitFileWriter::Run, this);
    else if (due)
        m_wake.notify_one();
}

std::vector<CSUnitFileJob> CSUnitFileWriter::Finish()
{
    std::unique_lock<std::mutex> hold(m_lock);
    // The jobs the thread holds are awaited; those still waiting are made here: waking the
    // thread for them and waiting for its answer costs a switch of threads each way.
    m_finished.wait(hold, [this] { return !m_writing; });
    std::vector<CSUnitFileJob> rest = std::move(m_waiting);
    m_waiting.clear();
    m_hurry = false;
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
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_hurry = true;
        if (m_waiting.empty())
            return;
    }
    m_wake.notify_one();
}

template <class Item>
bool CSUnitFileWriter::HandOver(std::vector<Item> &list, Item item, size_t most)
{
    const std::lock_guard<std::mutex> hold(m_lock);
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
        DeleteWhileIdle(hold);
        CloseWhileIdle(hold);
        if (m_stop && m_waiting.empty() && m_closing.empty() && m_deleting.empty())
            return;
    }
}

void CSUnitFileWriter::WriteWaiting(std::unique_lock<std::mutex> &hold)
{
    const bool full = m_waiting.size() >= kMaxWaiting; // the caller may wait for room
    std::vector<CSUnitFileJob> jobs = std::move(m_waiting);
    m_waiting.clear();
    m_writing = true;
    const bool failedBefore = m_failed.load(std::memory_order_relaxed);
    hold.unlock();
    // Written outside the lock: the caller looks at them once they are in m_done.
    if (full)
        m_finished.notify_one();
    const bool failed = WriteInOrder(jobs, failedBefore);
    hold.lock();
    for (CSUnitFileJob &job : jobs)
        m_done.push_back(std::move(job));
    m_writing = false;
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

void CSUnitFileWriter::DeleteWhileIdle(std::unique_lock<std::mutex> &hold)
{
    if (m_deleting.empty() || JobsDue())
        return;
    std::vector<CSDesignUnit *> units = std::move(m_deleting);
    m_deleting.clear();
    hold.unlock();
    for (CSDesignUnit *unit : units)
        CSDesignUnit::DeleteDetached(unit);
    hold.lock();
}
