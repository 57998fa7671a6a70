// The cancel-force process: pending cancellations in cancel-time order and its place in
// the timeout ring.
#include "VhdlVM/CSCancelForceProcess.h"

#include <algorithm>

#include "VhdlVM/CSRTKernel.h"

KORVAN_IMPLEMENT_RUNTIME_CLASS(CSCancelForceProcess, CSRTDynProcess, NON_SERIAL_SCHEMA, nullptr)

CSCancelForceProcess::CSCancelForceProcess()
    : CSRTDynProcess(nullptr, static_cast<CSStatement *>(nullptr))
{
    SetPostponed();
}

CSCancelForceProcess::~CSCancelForceProcess()
{
    for (CSForceCancelSpec *entry : m_entries)
        delete entry;
}

void CSCancelForceProcess::WaitForFirst()
{
    // A cancel time already past is carried out now: time never goes back.
    const int64_t first = std::max(m_entries[0]->GetTime(), CSRTKernel::CurrentTime);
    if (IsInQueue()) {
        // If the process is already queued for the same time it is left in place. Otherwise it is
        // removed and reinserted, so that its place in the ring follows the new timeout.
        if (GetTimeout() == first)
            return;
        Remove();
    }
    SetTimeout(first);
    Insert();
}

void CSCancelForceProcess::AddCancelForce(CSRTDriver *driver, CSForceWaveDescr *descr)
{
    // A force whose cancellation is not enabled never gets an entry.
    if (!descr->IsCancelEnabled())
        return;
    // A new entry goes before the entries of the same time.
    const int64_t time = descr->GetCancelTime();
    // Binary search for the insertion point that keeps entries sorted by time. Example: with times
    // 10, 20, 30 and a new 25, middle 1 (20) moves low to 2, middle 2 (30) moves high to 2, so the
    // entry goes in at 2.
    int low = 0;
    int high = m_entries.GetSize();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        const int64_t at = m_entries[middle]->GetTime();
        if (at == time) {
            low = middle;
            break;
        }
        if (time > at)
            low = middle + 1;
        else
            high = middle;
    }
    m_entries.InsertAt(low, new CSForceCancelSpec(driver, descr));
    WaitForFirst();
}

void CSCancelForceProcess::CancelAllForceByDriver(CSRTDriver *driver)
{
    const int before = m_entries.GetSize();
    // The loop runs backwards, so each RemoveAt shifts only entries already visited.
    for (int i = before - 1; i >= 0; --i) {
        if (m_entries[i]->GetDriver() != driver)
            continue;
        delete m_entries[i];
        m_entries.RemoveAt(i);
    }
    // If nothing matched, the current wait is still correct.
    if (m_entries.GetSize() == before)
        return;
    if (m_entries.GetSize() != 0)
        WaitForFirst();
    else
        ResetWait();
}

void CSCancelForceProcess::DoCancel(CSRTDriver *driver, CSForceWaveDescr *descr)
{
    driver->RemoveForce(descr);
}

void CSCancelForceProcess::Run()
{
    if (m_entries.GetSize() == 0)
        return;
    int done = 0;
    // Because entries are sorted, the due ones form a prefix and the loop stops at the first later
    // time. Example: times 5, 5, 9 at current time 5 cancel two entries.
    while (done < m_entries.GetSize() && m_entries[done]->GetTime() <= CSRTKernel::CurrentTime) {
        DoCancel(m_entries[done]->GetDriver(), m_entries[done]->GetForceDescr());
        delete m_entries[done];
        ++done;
    }
    // The deleted prefix is dropped in one call. When nothing was due, done is 0 and nothing is
    // removed.
    m_entries.RemoveAt(0, done);
    // The old wait is cleared and then set up again for the new first entry, if one is left.
    ResetWait();
    if (m_entries.GetSize() != 0)
        WaitForFirst();
}
