// Time points of a waveform database: the set of value changes at one (time, delta), the
// point itself, and the paged arrays of points of a database and of each object.
#pragma once

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>

#include "Common/CSBigArray.h"
#include "Common/CSLWArray.h"

class CSWvValueChange;
class CSWvWaveObject;

// The changes at one time point, sorted by their object's id. Changes are unique per object
// and value, so two sets are equal when they hold the same pointers.
class CSWvWaveElementData {
public:
    CSWvWaveElementData() = default;
    CSWvWaveElementData(const CSWvWaveElementData &) = delete;
    CSWvWaveElementData &operator=(const CSWvWaveElementData &) = delete;

    int GetSize() const { return m_values.GetSize(); }
    CSWvValueChange *GetAt(int i) const { return m_values.GetData()[i]; }
    // A copy with the same changes, for a point that must change a shared set.
    CSWvWaveElementData *Clone() const;

    enum class Entered { kAdded, kReplaced, kKept };
    // Puts the change of the object with that id in order; a change of the same id is
    // replaced when replace is set, else kept.
    Entered Enter(CSWvValueChange *change, int objectId, bool replace);
    // The index of the change of that object, or -1.
    int Find(const CSWvWaveObject *object) const;
    // Removes and returns the change of that object; null when it has none.
    CSWvValueChange *Remove(const CSWvWaveObject *object);
    // Shrinks the storage to the count (to nothing when empty): the set is final.
    void PrepareForHash();

    void GetHashValues(unsigned &h1, unsigned &h2) const;
    int IsEqual(const CSWvWaveElementData *other) const;

private:
    // Capacity and count stand in front of the changes; the changes are not owned.
    CSLWArray<CSWvValueChange *, 1> m_values;
};

// One time point. The points of a database come from one pool; a point owns its set of
// changes until the reader has closed it and found an equal set stored before.
class CSWvWaveElement {
public:
    static constexpr int kMaxDelta = (1 << 30) - 1;
    static constexpr int kLastDelta = INT_MAX; // asks for the state after every delta

    // Owns a new, empty set.
    CSWvWaveElement(int64_t time, int delta);
    // Shares data, which is final.
    CSWvWaveElement(int64_t time, int delta, CSWvWaveElementData *data);
    ~CSWvWaveElement();
    CSWvWaveElement(const CSWvWaveElement &) = delete;
    CSWvWaveElement &operator=(const CSWvWaveElement &) = delete;

    static void *operator new(size_t size);
    static void operator delete(void *block);

    int64_t GetTime() const { return m_time; }
    int GetDelta() const { return static_cast<int>(m_bits & kMaxDelta); }
    // The point comes after (time, delta).
    bool IsAfter(int64_t time, int delta) const
    {
        return m_time > time || (m_time == time && GetDelta() > delta);
    }
    int GetNumValues() const { return m_data->GetSize(); }
    CSWvValueChange *GetValue(int i) const { return m_data->GetAt(i); }
    CSWvWaveElementData *GetValues() const { return m_data; }
    bool IsHashed() const { return (m_bits & kHashedBit) != 0; }
    void SetHashed() { m_bits |= kHashedBit; }
    bool IsOwner() const { return (m_bits & kOwnerBit) != 0; }
    // Switches to another (final) set, deleting its own.
    void ReplaceValues(CSWvWaveElementData *data);
    // Gives a point that shares a final set its own copy, open for changes again.
    void Unshare();

    // Enters the object's change (made unique first) and the composite changes of its
    // ancestors, and appends the point to the time points of each object entered.
    void AddWave(CSWvWaveObject *object, CSWvValueChange *change);
    CSWvValueChange *FindValue(const CSWvWaveObject *object) const;
    CSWvValueChange *RemoveValue(const CSWvWaveObject *object);

    static std::atomic<long> m_nNumElements; // live points

private:
    static constexpr uint32_t kOwnerBit = 1u << 30;
    static constexpr uint32_t kHashedBit = 1u << 31;

    int64_t m_time;
    uint32_t m_bits; // delta, owner bit, hashed bit
    CSWvWaveElementData *m_data;
};

// A paged array of points in time order, 1024 to a page; it does not own them.
class CSWvWaveElements {
public:
    CSWvWaveElements() = default;
    virtual ~CSWvWaveElements() = default;
    CSWvWaveElements(const CSWvWaveElements &) = delete;
    CSWvWaveElements &operator=(const CSWvWaveElements &) = delete;

    int GetSize() const { return m_points.GetSize(); }
    CSWvWaveElement *GetAt(int i) const { return m_points.GetAt(i); }
    void Add(CSWvWaveElement *point) { m_points.Add(point); }
    // Forgets every point.
    void RemoveAll() { m_points.RemoveAll(); }
    // The index of the last point not after (time, delta), searching from index from; -1
    // when every point is after it.
    int FindIndex(int64_t time, int delta, int from) const;

private:
    CSBigArray<CSWvWaveElement *, CSWvWaveElement *, 10> m_points;
};

// The points of a database, which it owns.
class CSWvWaveElementsOwned : public CSWvWaveElements {
public:
    ~CSWvWaveElementsOwned() override { Clear(); }
    // Deletes every point, last first.
    void Clear();
};
