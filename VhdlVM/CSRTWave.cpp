// Transactions and their pool, the pending-transaction arrays of drivers and the event
// queue with its buckets.
#include "VhdlVM/CSRTWave.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "Common/CSBigArray.h"
#include "Common/CSError.h"
#include "Platform/CException.h"
#include "VhdlVM/CSRTAccelDriver.h"
#include "VhdlVM/CSRTDriver.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSTTable.h"

CSRTWaveList WaveList;

namespace {

// Every slot, of the reserve or of the heap, fills one cache line.
constexpr std::align_val_t kSlotAlignment{CSRTWaveBase::kSlotBytes};
alignas(CSRTWaveBase::kSlotBytes) unsigned char g_reserve[CSRTWaveBase::kReserveSlots *
                                                          CSRTWaveBase::kSlotBytes];

// Buckets come from blocks of 16,384 that are never given back during a run.
struct BucketStorage {
    alignas(CSRTWaveListBucket) unsigned char bytes[sizeof(CSRTWaveListBucket)];
};
CSBigArray<BucketStorage, const BucketStorage &, 14> g_bucketStore;

struct FreeBucket {
    FreeBucket *next;
};
FreeBucket *g_freeBuckets = nullptr;

// Transactions and buckets live one by one in their pools; arrays of them are program
// errors.
void *RefuseArrayNew()
{
    CSINTERR("Bad Alloc?");
    throw CMemoryException();
}

void RefuseArrayDelete()
{
    CSINTERR("Bad Delete?");
}

// Each update of a bucket reads its transaction's driver and the driven signal's first two
// lines (flags, helper, values); a delta's signals lie apart on the heap and have left the
// cache while the processes ran. While one transaction matures, the next one's signal and
// the one after's driver are fetched. Inlined early: as a function of its own the compiler
// finds no effect in it and drops the call.
[[gnu::always_inline]] inline void PrefetchUpdate(const CSRTWaveBase *next)
{
    if (!next)
        return;
    if (const CSRTWaveBase *after = next->GetNext())
        __builtin_prefetch(after->GetDriver());
    const auto *signal = reinterpret_cast<const char *>(next->GetDriver()->GetSignal());
    __builtin_prefetch(signal);
    __builtin_prefetch(signal + 64);
}

} // namespace

// ---- CSRTWaveArray

void CSRTWaveArray::Resize()
{
    if (m_capacity >= (1u << 30))
        throw CMemoryException();
    const uint32_t capacity = m_capacity * 2;
    auto **block = static_cast<CSRTWaveBase **>(std::malloc(sizeof(CSRTWaveBase *) * capacity));
    if (!block)
        throw CMemoryException();
    std::copy_n(Items(), m_count, block);
    FreeBlock();
    m_items = block;
    m_first = 0;
    m_capacity = capacity;
}

void CSRTWaveArray::MakeRoom()
{
    if (m_count == m_capacity) {
        Resize();
        return;
    }
    std::copy_n(Items(), m_count, Block());
    m_first = 0;
}

void CSRTWaveArray::FreeBlock()
{
    std::free(m_items);
    m_items = nullptr;
}

void CSRTWaveArray::InsertAt(int index, CSRTWaveBase *wave)
{
    if (m_first + m_count == m_capacity)
        MakeRoom();
    CSRTWaveBase **items = Items();
    std::copy_backward(items + index, items + m_count, items + m_count + 1);
    items[index] = wave;
    ++m_count;
}

void CSRTWaveArray::RemoveItem(CSRTWaveBase *wave)
{
    CSRTWaveBase **items = Items();
    CSRTWaveBase **end = items + m_count;
    CSRTWaveBase **found = std::find(items, end, wave);
    if (found == end)
        return;
    if (found == items) {
        ++m_first; // the earliest leaves: nothing moves
    } else {
        std::copy(found + 1, end, found);
    }
    if (--m_count == 0)
        m_first = 0;
}

// ---- CSRTWaveBase: pool

CRuntimeClass CSRTWaveBase::classCSRTWaveBase = {"CSRTWaveBase", NON_SERIAL_SCHEMA, nullptr,
                                                 nullptr, nullptr};

CRuntimeClass *CSRTWaveBase::GetRuntimeClass() const
{
    return &classCSRTWaveBase;
}

CSRTWaveBase::CSRTWaveFreeList *CSRTWaveBase::WaveFreeList = nullptr;
unsigned char *const CSRTWaveBase::WaveReserveAreaFirst = g_reserve;
unsigned char *const CSRTWaveBase::WaveReserveAreaLast =
    g_reserve + (kReserveSlots - 1) * kSlotBytes;
int CSRTWaveBase::WaveReserveAreaCount = 0;

void *CSRTWaveBase::WaveFactoryAllocate()
{
    if (WaveReserveAreaCount < kReserveSlots)
        return WaveReserveAreaFirst + kSlotBytes * WaveReserveAreaCount++;
    return ::operator new(kSlotBytes, kSlotAlignment);
}

void *CSRTWaveBase::NewSlot(size_t bytes)
{
    if (bytes > kSlotBytes)
        CSINTERR("Bad Alloc?");
    return WaveFactoryAllocate();
}

void CSRTWaveBase::operator delete(void *block)
{
    auto *bytes = static_cast<unsigned char *>(block);
    if (bytes >= WaveReserveAreaFirst && bytes <= WaveReserveAreaLast)
        WaveFreeList = new (block) CSRTWaveFreeList{WaveFreeList};
    else
        ::operator delete(block, kSlotAlignment);
}

void *CSRTWaveBase::operator new[](size_t)
{
    return RefuseArrayNew();
}

void CSRTWaveBase::operator delete[](void *)
{
    RefuseArrayDelete();
}

void CSRTWaveBase::QuickDelete(CSRTWaveBase *wave)
{
    wave->~CSRTWaveBase();
    WaveFreeList = new (static_cast<void *>(wave)) CSRTWaveFreeList{WaveFreeList};
}

// ---- CSRTWaveBase: driver side

void CSRTWaveBase::RemoveFromDriver()
{
    CSRTWaveArray &waves = m_driver->GetWaveformAsIs();
    if (waves.GetSize() == 1)
        waves.Clear();
    else
        waves.RemoveItem(this);
}

void CSRTWaveBase::Discard()
{
    WaveList.Remove(this);
    RemoveFromDriver();
    QuickDelete(this);
}

void CSRTWaveBase::InsertWave(int64_t reject)
{
    CSRTWaveArray &waves = m_driver->GetWaveform();
    // Preemption: LRM 93 8.4.1, every old transaction at or after the new one goes.
    while (waves.GetSize() > 0 && waves.GetLast()->m_time >= m_time) {
        CSRTWaveBase *old = waves.GetLast();
        WaveList.Remove(old);
        waves.RemoveLast();
        QuickDelete(old);
    }
    waves.Add(this);

    if (reject != 0 && waves.GetSize() > 1) {
        // Pulse rejection: inside the window the run of transactions just before the new
        // one that have its value survives; from the first other value on, all go.
        const int64_t windowStart = m_time - reject;
        bool metOtherValue = false;
        for (int i = waves.GetSize() - 2; i >= 0; --i) {
            CSRTWaveBase *old = waves.GetAt(i);
            if (old->m_time < windowStart)
                break;
            if (!metOtherValue && IsSameValue(old))
                continue;
            metOtherValue = true;
            WaveList.Remove(old);
            waves.RemoveItem(old);
            QuickDelete(old);
        }
    }
    WaveList.AddWave(this);
}

void CSRTWaveBase::InsertWaveForForce()
{
    CSRTWaveArray &waves = m_driver->GetWaveform();
    int i = waves.GetSize() - 1;
    for (; i >= 0; --i) {
        CSRTWaveBase *old = waves.GetAt(i);
        if (old->m_time < m_time)
            break;
        if (old->m_time == m_time) {
            WaveList.Remove(old);
            waves.RemoveItem(old);
            QuickDelete(old);
        }
    }
    waves.InsertAt(i + 1, this);
    WaveList.AddWave(this);
}

void CSRTWaveBase::DeleteWave()
{
    Discard();
}

void CSRTWaveBase::InsertInEvent()
{
    WaveList.AddWave(this);
}

void CSRTWaveBase::RemoveWaveLocal()
{
    RemoveFromDriver();
}

void CSRTWaveBase::Update()
{
    // Accelerated drivers bring their signals up to date before any transaction of the
    // time matures.
    if (CSRTAccelDriver::HaveScheduled())
        CSRTAccelDriver::DoUpdate();
    WaveList.Update();
    // Matured transactions of accelerated elements queued their composite drivers: they
    // take effect in this cycle, as any transaction does.
    if (CSRTAccelDriver::HaveScheduled())
        CSRTAccelDriver::DoUpdate();
}

void CSRTWaveBase::DeleteAllWaves()
{
    WaveList.RemoveAll();
}

void CSRTWaveBase::DeleteWaves(CSRTWaveArray &waves)
{
    for (int i = 0; i < waves.GetSize(); ++i) {
        CSRTWaveBase *wave = waves.GetAt(i);
        WaveList.Remove(wave);
        QuickDelete(wave);
    }
    waves.Clear();
}

int64_t CSRTWaveBase::NextEventAt()
{
    // A scheduled accelerated driver keeps time where it is.
    return CSRTAccelDriver::HaveScheduled() ? CSRTKernel::CurrentTime : WaveList.NextEventAt();
}

int CSRTWaveBase::HaveEventsForThisTime()
{
    if (CSRTAccelDriver::HaveScheduled() || WaveList.HasFresh())
        return 1;
    const CSRTWaveListBucket *first = WaveList.GetHead();
    return first && first->GetTime() == CSRTKernel::CurrentTime;
}

// ---- CSRTWaveListBucket

void *CSRTWaveListBucket::operator new(size_t bytes)
{
    if (g_freeBuckets) {
        FreeBucket *bucket = g_freeBuckets;
        g_freeBuckets = bucket->next;
        return bucket;
    }
    const int index = g_bucketStore.Add(BucketStorage{});
    return g_bucketStore.ElementAt(index).bytes;
}

void CSRTWaveListBucket::operator delete(void *block)
{
    g_freeBuckets = new (block) FreeBucket{g_freeBuckets};
}

void *CSRTWaveListBucket::operator new[](size_t)
{
    return RefuseArrayNew();
}

void CSRTWaveListBucket::operator delete[](void *)
{
    RefuseArrayDelete();
}

void CSRTWaveListBucket::QuickDelete(CSRTWaveListBucket *bucket)
{
    bucket->~CSRTWaveListBucket();
    g_freeBuckets = new (static_cast<void *>(bucket)) FreeBucket{g_freeBuckets};
}

void CSRTWaveListBucket::Remove(CSRTWaveBase *wave)
{
    if (wave->m_prev)
        wave->m_prev->m_next = wave->m_next;
    else
        m_waves = wave->m_next;
    if (wave->m_next)
        wave->m_next->m_prev = wave->m_prev;
    wave->m_next = wave->m_prev = nullptr;
    wave->m_bucket = nullptr;
}

// ---- CSRTWaveList

void CSRTWaveList::AddWaveInOrder(CSRTWaveBase *wave)
{
    const int64_t time = wave->GetTime();
    CSRTWaveListBucket *earlier = nullptr;
    CSRTWaveListBucket *later = m_first;
    if (m_last && time > m_last->m_time) {
        // Later than every bucket (a clock edge, a long waveform): no walk needed.
        earlier = m_last;
        later = nullptr;
    }
    for (; later; later = later->m_next) {
        if (later->m_time == time) {
            later->Add(wave);
            return;
        }
        if (later->m_time > time)
            break;
        earlier = later;
    }

    auto *bucket = new CSRTWaveListBucket(wave);
    bucket->m_next = later;
    if (earlier)
        earlier->m_next = bucket;
    else
        m_first = bucket;
    if (!later)
        m_last = bucket;
}

void CSRTWaveList::Remove(CSRTWaveBase *wave)
{
    CSRTWaveListBucket *bucket = wave->GetBucket();
    bucket->Remove(wave);
    if (bucket->m_waves)
        return;

    CSRTWaveListBucket *before = nullptr;
    CSRTWaveListBucket *walk = m_first;
    while (walk && walk != bucket) {
        before = walk;
        walk = walk->m_next;
    }
    if (!walk) {
        CSINTERR("bug?");
        return;
    }
    if (before)
        before->m_next = bucket->m_next;
    else
        m_first = bucket->m_next;
    if (m_last == bucket)
        m_last = before;
    CSRTWaveListBucket::QuickDelete(bucket);
}

void CSRTWaveList::RemoveAll()
{
    // The drivers go after the queue: their fresh values are forgotten with it.
    m_freshEnd = 0;
    m_freshCount = 0;
    CSRTWaveListBucket *bucket = m_first;
    while (bucket) {
        CSRTWaveBase *wave = bucket->m_waves;
        while (wave) {
            CSRTWaveBase *next = wave->m_next;
            CSRTWaveBase::QuickDelete(wave);
            wave = next;
        }
        CSRTWaveListBucket *next = bucket->m_next;
        CSRTWaveListBucket::QuickDelete(bucket);
        bucket = next;
    }
    m_first = m_last = nullptr;
}

void CSRTWaveList::GrowFreshThenAdd(CSRTDriver4 *driver)
{
    m_fresh.resize(m_fresh.empty() ? 256 : 2 * m_fresh.size());
    AddFresh(driver);
}

void CSRTWaveList::DropFresh(const CSRTDriver4 *driver)
{
    // A driver assigned again is most often the last one listed.
    for (size_t i = m_freshEnd; i-- > 0;) {
        if (m_fresh[i] == driver) {
            m_fresh[i] = nullptr;
            break;
        }
    }
    if (--m_freshCount == 0)
        m_freshEnd = 0;
}

void CSRTWaveList::SettleFresh()
{
    const size_t end = m_freshEnd;
    m_freshEnd = 0;
    m_freshCount = 0;
    for (size_t i = 0; i < end; ++i) {
        if (CSRTDriver4 *driver = m_fresh[i])
            driver->SettleFresh();
    }
}

namespace {

// How far ahead of the maturing value MatureFresh fetches drivers and, from those come
// already, their signals.
constexpr size_t kFreshDriverAhead = 16;
constexpr size_t kFreshSignalAhead = 8;

} // namespace

void CSRTWaveList::MatureFresh()
{
    // Values assigned while these mature (by nothing that runs in an update today) are
    // newer: they wait in the list for the next round. The list is an array: while one
    // value matures, the driver kFreshDriverAhead places on and the signal of the one
    // kFreshSignalAhead places on are fetched. A large design's drivers and signals have
    // left the cache since their processes ran: a fetch takes the time of several values,
    // and the next one's alone would come late.
    m_maturing.swap(m_fresh);
    const size_t end = m_freshEnd;
    m_freshEnd = 0;
    m_freshCount = 0;
    CSRTDriver4 *const *drivers = m_maturing.data();
    for (size_t i = end; i-- > 0;) {
        CSRTDriver4 *driver = drivers[i];
        if (!driver)
            continue;
        if (i >= kFreshDriverAhead)
            __builtin_prefetch(drivers[i - kFreshDriverAhead]);
        if (i >= kFreshSignalAhead && drivers[i - kFreshSignalAhead]) {
            const auto *signal =
                reinterpret_cast<const char *>(drivers[i - kFreshSignalAhead]->GetSignal());
            __builtin_prefetch(signal);
            __builtin_prefetch(signal + 64);
        }
        driver->MatureFresh();
    }
}

void CSRTWaveList::Update()
{
    const int64_t now = CSRTKernel::CurrentTime;
    // The fresh values are the newest of the current time: they mature before the bucket of
    // that time, which leaves the queue first, so that what is assigned meanwhile waits for
    // the next round, as a transaction would in a new bucket.
    for (;;) {
        CSRTWaveListBucket *bucket = nullptr;
        if (m_first && m_first->m_time <= now) {
            bucket = m_first;
            m_first = bucket->m_next;
            if (!m_first)
                m_last = nullptr;
        } else if (m_freshCount == 0) {
            break;
        }
        if (m_freshCount != 0)
            MatureFresh();
        if (!bucket)
            continue;
        CSRTWaveBase *wave = bucket->m_waves;
        if (wave)
            __builtin_prefetch(wave->GetDriver());
        while (wave) {
            CSRTWaveBase *next = wave->m_next;
            PrefetchUpdate(next);
            wave->RemoveFromDriver();
            wave->GetDriver()->Update(wave);
            CSRTWaveBase::QuickDelete(wave);
            wave = next;
        }
        CSRTWaveListBucket::QuickDelete(bucket);
    }
}

int64_t CSRTWaveList::NextEventAt() const
{
    if (m_freshCount != 0)
        return CSRTKernel::CurrentTime;
    return m_first ? m_first->m_time : CSTimeHigh;
}
