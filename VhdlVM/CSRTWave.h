// Transactions (CSRTWaveBase, CSRTWave4, CSRTWave8) with their pooled storage, a
// driver's pending transactions (CSRTWaveArray) and the time-ordered event queue
// (CSRTWaveList, the one instance WaveList) of buckets (CSRTWaveListBucket).
#pragma once

#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

#include "Platform/CObject.h"

class CSRTDriver;
class CSRTDriver4;
class CSRTWaveBase;
class CSRTWaveListBucket;

// A driver's transactions that have not matured, in ascending time order. The first one
// is kept inline, so a driver with one pending transaction allocates nothing. Count and
// capacity are 32-bit: a long transport waveform never wraps them. The items start at an
// offset into the block, so that the earliest transaction, which matures first, leaves
// without moving the others.
class CSRTWaveArray {
public:
    CSRTWaveArray() = default;
    ~CSRTWaveArray() { FreeBlock(); }
    CSRTWaveArray(const CSRTWaveArray &) = delete;
    CSRTWaveArray &operator=(const CSRTWaveArray &) = delete;

    int GetSize() const { return static_cast<int>(m_count); }
    int GetMaxSize() const { return static_cast<int>(m_capacity); }
    CSRTWaveBase *GetAt(int index) const { return Items()[index]; }
    CSRTWaveBase *GetLast() const { return Items()[m_count - 1]; }

    void Add(CSRTWaveBase *wave)
    {
        if (m_first + m_count == m_capacity)
            MakeRoom();
        Items()[m_count++] = wave;
    }
    // Moves the items from index on up by one and stores wave at index.
    void InsertAt(int index, CSRTWaveBase *wave);
    // Removes wave (searched from index 0) and moves the following items down; nothing
    // when wave is not there.
    void RemoveItem(CSRTWaveBase *wave);
    // Drops the last item.
    void RemoveLast() { --m_count; }
    // Count 0; the block is kept.
    void Clear() { m_count = m_first = 0; }

protected:
    // Doubles the capacity: a new block with the items copied, the old block freed
    // unless it is the inline slot.
    void Resize();

private:
    CSRTWaveBase **Block() const
    {
        return m_items ? m_items : const_cast<CSRTWaveBase **>(&m_inline);
    }
    CSRTWaveBase **Items() const { return Block() + m_first; }
    // Room for one more at the end: the items move to the block's start, or the block
    // grows when it is full.
    void MakeRoom();
    void FreeBlock();

    uint32_t m_capacity = 1;
    uint32_t m_count = 0;
    CSRTWaveBase **m_items = nullptr; // the item block; null while the inline slot serves
    CSRTWaveBase *m_inline = nullptr;
    uint32_t m_first = 0; // index of the first item in the block
};

// One projected value of one driver at one time. Transactions live in 64-byte slots taken
// from a pool (a static reserve of 4096 slots, then heap blocks, all recycled through one
// free list), sit in one bucket of the queue and in their driver's pending array until
// they mature, are preempted, rejected or deleted, and then go back to the free list.
class CSRTWaveBase {
public:
    // The value kind: a null transaction (disconnection), a 32-bit or a 64-bit value.
    enum CSWvType : uint8_t { WvNull = 0, Wv4 = 1, Wv8 = 2 };

    static constexpr size_t kSlotBytes = 64;
    static constexpr int kReserveSlots = 4096;

    CSRTWaveBase(CSRTDriver *driver, int64_t time, CSWvType kind)
        : m_time(time), m_driver(driver), m_kind(kind)
    {
    }
    // A null transaction.
    CSRTWaveBase(CSRTDriver *driver, int64_t time, int) : CSRTWaveBase(driver, time, WvNull) {}
    CSRTWaveBase(const CSRTWaveBase &) = default;
    CSRTWaveBase &operator=(const CSRTWaveBase &) = default;
    virtual ~CSRTWaveBase() = default;

    virtual CRuntimeClass *GetRuntimeClass() const;
    // The same value: both null here; the value classes compare their values.
    virtual int IsSameValue(const CSRTWaveBase *other) const { return other->m_kind == m_kind; }

    int64_t GetTime() const { return m_time; }
    CSRTDriver *GetDriver() const { return m_driver; }
    CSRTWaveListBucket *GetBucket() const { return m_bucket; }
    // The next (earlier added) transaction of the same bucket.
    CSRTWaveBase *GetNext() const { return m_next; }
    int GetForceType() const { return m_forceType; }
    void SetForceType(int type) { m_forceType = static_cast<uint8_t>(type); }
    int IsTryRepeat() const { return m_tryRepeat; }
    void SetTryRepeat(int repeat) { m_tryRepeat = static_cast<uint8_t>(repeat); }
    CSWvType GetWvType() const { return m_kind; }
    int IsNull() const { return m_kind == WvNull; }
    int IsWaveBase() const { return m_kind == WvNull; }
    int IsNotNull() const { return m_kind != WvNull; }
    int IsWave4() const { return m_kind == Wv4; }
    int IsWave8() const { return m_kind == Wv8; }

    // Slots of the pool; the array forms are program errors. A free slot is taken
    // without a call.
    static void *operator new(size_t bytes)
    {
        if (bytes > kSlotBytes || !WaveFreeList)
            return NewSlot(bytes);
        CSRTWaveFreeList *slot = WaveFreeList;
        WaveFreeList = slot->next;
        return slot;
    }
    static void operator delete(void *block);
    static void *operator new[](size_t bytes);
    static void operator delete[](void *block);
    // Back to the free list without the reserve test (a heap slot stays in the pool).
    static void QuickDelete(CSRTWaveBase *wave);
    // The next reserve slot while any is left, else a heap slot.
    static void *WaveFactoryAllocate();

    // Enters this transaction into its driver's pending array and the queue: every
    // pending transaction at or after its time is preempted; then, when reject is not
    // 0, the pulse-rejection window [time - reject, time] drops the pending transactions
    // from the first one (walking back) whose value differs from this one's. LRM 93 8.4.1
    void InsertWave(int64_t reject);
    // Enters a force transaction: pending transactions at its time are replaced, later
    // ones survive, the array stays in time order.
    void InsertWaveForForce();
    // Out of the queue and its driver's pending array, back to the pool.
    void DeleteWave();
    void InsertInEvent();
    // Out of its driver's pending array only.
    void RemoveWaveLocal();

    // Matures every transaction of the current time (the kernel's update).
    static void Update();
    static void DeleteAllWaves();
    // Every transaction of the array goes out of the queue and back to the pool; the
    // array's count becomes 0.
    static void DeleteWaves(CSRTWaveArray &waves);
    static int64_t NextEventAt();
    static int HaveEventsForThisTime();

    static CRuntimeClass classCSRTWaveBase;

    // Free slots, linked through their first word.
    struct CSRTWaveFreeList {
        CSRTWaveFreeList *next;
    };
    static CSRTWaveFreeList *WaveFreeList;
    static unsigned char *const WaveReserveAreaFirst; // first byte of the reserve
    static unsigned char *const WaveReserveAreaLast;  // first byte of the last reserve slot
    static int WaveReserveAreaCount;                  // reserve slots handed out

private:
    friend class CSRTWaveList;
    friend class CSRTWaveListBucket;

    // operator new without a free slot: the next reserve or heap slot; a size above the
    // slot's is a program error.
    static void *NewSlot(size_t bytes);
    // Removes this transaction from its driver's pending array: the last one is dropped
    // directly, any other is searched.
    void RemoveFromDriver();
    // Out of the queue and the pending array, back to the pool.
    void Discard();

    CSRTWaveBase *m_next = nullptr; // in the bucket
    CSRTWaveBase *m_prev = nullptr;
    CSRTWaveListBucket *m_bucket = nullptr;
    int64_t m_time;       // absolute time in resolution units
    CSRTDriver *m_driver; // not owned
    uint8_t m_forceType = 0;
    uint8_t m_tryRepeat = 1; // kept for the front end's repeated forces
    CSWvType m_kind;
};

// A transaction of a 32-bit value (enumeration or character position, integer).
class CSRTWave4 : public CSRTWaveBase {
public:
    CSRTWave4(CSRTDriver *driver, int value, int64_t time)
        : CSRTWaveBase(driver, time, Wv4), m_value(value)
    {
    }
    int IsSameValue(const CSRTWaveBase *other) const override
    {
        return other->IsNotNull() && static_cast<const CSRTWave4 *>(other)->m_value == m_value;
    }
    int GetValue() const { return m_value; }
    void SetValue(int value) { m_value = value; }

private:
    int32_t m_value;
};

// A transaction of a 64-bit value: a real or a physical count. Values are compared bit
// for bit.
class CSRTWave8 : public CSRTWaveBase {
public:
    CSRTWave8(CSRTDriver *driver, double value, int64_t time) : CSRTWaveBase(driver, time, Wv8)
    {
        SetFloatValue(value);
    }
    CSRTWave8(CSRTDriver *driver, int64_t value, int64_t time)
        : CSRTWaveBase(driver, time, Wv8), m_bits(value)
    {
    }
    int IsSameValue(const CSRTWaveBase *other) const override
    {
        return other->IsNotNull() && static_cast<const CSRTWave8 *>(other)->m_bits == m_bits;
    }
    double GetFloatValue() const
    {
        double value;
        std::memcpy(&value, &m_bits, sizeof value);
        return value;
    }
    void SetFloatValue(double value) { std::memcpy(&m_bits, &value, sizeof value); }
    int64_t GetPhysicalValue() const { return m_bits; }
    void SetPhysicalValue(int64_t value) { m_bits = value; }

private:
    int64_t m_bits;
};

static_assert(sizeof(CSRTWave4) <= CSRTWaveBase::kSlotBytes, "a transaction fits its slot");
static_assert(sizeof(CSRTWave8) <= CSRTWaveBase::kSlotBytes, "a transaction fits its slot");

// The transactions of one time, most recently added first.
class CSRTWaveListBucket {
public:
    explicit CSRTWaveListBucket(CSRTWaveBase *wave) : m_time(wave->GetTime()), m_waves(wave)
    {
        wave->m_next = wave->m_prev = nullptr;
        wave->m_bucket = this;
    }

    int64_t GetTime() const { return m_time; }
    CSRTWaveBase *GetWaves() const { return m_waves; }
    CSRTWaveListBucket *GetNext() const { return m_next; }
    void SetNext(CSRTWaveListBucket *next) { m_next = next; }
    // wave becomes the first transaction.
    void Add(CSRTWaveBase *wave)
    {
        wave->m_prev = nullptr;
        wave->m_next = m_waves;
        if (m_waves)
            m_waves->m_prev = wave;
        m_waves = wave;
        wave->m_bucket = this;
    }

    // From the bucket free list, else the next entry of the block store.
    static void *operator new(size_t bytes);
    static void operator delete(void *block);
    static void *operator new[](size_t bytes);
    static void operator delete[](void *block);
    static void QuickDelete(CSRTWaveListBucket *bucket);

private:
    friend class CSRTWaveList;

    void Remove(CSRTWaveBase *wave);

    int64_t m_time;
    CSRTWaveBase *m_waves;                // first transaction
    CSRTWaveListBucket *m_next = nullptr; // next later bucket
};

// The event queue: buckets in strictly ascending time, one per time, each holding at
// least one transaction. Buckets are searched linearly from the first.
//
// Fresh values: a zero-delay value of a plain 32-bit driver with nothing else pending
// waits in the driver itself (CSRTDriver4::AddWaveZeroDelay), listed here in the order
// assigned, and makes no transaction. Together they are the newest part of the current
// time's bucket: they mature first, newest first, and before anything else enters the
// queue or a driver's pending array is read (Settle) they become transactions in that
// order, so every result and the order of every update stay as with transactions.
class CSRTWaveList {
public:
    CSRTWaveList() = default;
    CSRTWaveList(const CSRTWaveList &) = delete;
    CSRTWaveList &operator=(const CSRTWaveList &) = delete;

    // Pushes wave in front of its time's bucket, making the bucket when there is none.
    // The first bucket, which takes every zero-delay transaction of a delta, is found
    // without a call.
    void AddWave(CSRTWaveBase *wave)
    {
        Settle();
        AddWaveAsIs(wave);
    }
    // AddWave of a transaction that is older than the fresh values.
    void AddWaveAsIs(CSRTWaveBase *wave)
    {
        if (m_first && m_first->m_time == wave->GetTime()) {
            m_first->Add(wave);
            return;
        }
        AddWaveInOrder(wave);
    }
    // Lists the driver's fresh value as the newest of the current time.
    void AddFresh(CSRTDriver4 *driver)
    {
        if (m_freshEnd == m_fresh.size()) {
            GrowFreshThenAdd(driver);
            return;
        }
        m_fresh[m_freshEnd++] = driver;
        ++m_freshCount;
    }
    // Takes the driver's fresh value off the list (it was preempted).
    void DropFresh(const CSRTDriver4 *driver);
    // Any fresh value waiting.
    int HasFresh() const { return m_freshCount != 0; }
    // The fresh values become transactions of the current time, oldest first.
    void Settle()
    {
        if (m_freshCount != 0)
            SettleFresh();
    }
    // Puts wave in front of bucket, which holds transactions of wave's time.
    static void AddToBucket(CSRTWaveListBucket *bucket, CSRTWaveBase *wave) { bucket->Add(wave); }
    // Unlinks wave; a bucket left empty goes back to the bucket free list.
    void Remove(CSRTWaveBase *wave);
    // Every transaction and bucket back to its pool; the queue is empty.
    void RemoveAll();
    // Matures the fresh values and the buckets at or before the current time, transactions
    // of a bucket most recently added first; what is added at the current time meanwhile
    // too.
    void Update();
    // The current time with a fresh value waiting, else the first bucket's time, or
    // CSTimeHigh for an empty queue.
    int64_t NextEventAt() const;

    // The first bucket, the fresh values settled first.
    CSRTWaveListBucket *GetHead()
    {
        Settle();
        return m_first;
    }
    int IsEmpty() const { return m_first == nullptr && m_freshCount == 0; }

private:
    // AddWave past the first bucket: the bucket of wave's time is searched or made.
    void AddWaveInOrder(CSRTWaveBase *wave);
    void SettleFresh();
    // The fresh values listed so far mature, newest first.
    void MatureFresh();
    // Twice the room in the list of fresh values, then AddFresh: out of line, so that
    // AddFresh's callers need no saved registers.
    void GrowFreshThenAdd(CSRTDriver4 *driver);

    CSRTWaveListBucket *m_first = nullptr;
    CSRTWaveListBucket *m_last = nullptr;
    // Drivers holding a fresh value, oldest first, up to m_freshEnd; null where one was
    // preempted.
    std::vector<CSRTDriver4 *> m_fresh;
    size_t m_freshEnd = 0;
    int m_freshCount = 0;                  // the drivers among them
    std::vector<CSRTDriver4 *> m_maturing; // the fresh values being matured, as m_fresh
};

extern CSRTWaveList WaveList;
