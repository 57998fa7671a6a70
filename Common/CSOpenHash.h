// CSOpenHash: an interning set of object pointers with open addressing and double hashing.
#pragma once

#include <cstdint>

#include "Common/CSStringHash.h"

// A set in which a new object is either found equal to one already stored (and the
// stored one is returned) or stored itself. The table does not own its elements.
//
// T provides:
//   void GetHashValues(unsigned int& start, unsigned int& step) const;
//       sets start to 0 and step to 1 and folds the object into both; equal objects
//       give equal values;
//   int IsEqual(const T* other) const;  // nonzero when both stand for the same item
//
// The slot count is a power of two and the probe step an odd prime above 30, so a
// probe path visits every slot. A removed entry leaves the deleted marker (the pointer
// value 1), which lookups skip and insertions reuse.
template <class T>
class CSOpenHash {
public:
    // An empty table of 2^log2 slots; log2 0 or 30 and more ends the run with the
    // internal error "Out of string space".
    CSOpenHash(unsigned int log2, float loadFactor);
    ~CSOpenHash() { delete[] m_slots; }
    CSOpenHash(const CSOpenHash&) = delete;
    CSOpenHash& operator=(const CSOpenHash&) = delete;

    // Null for null; the stored element equal to element when there is one; otherwise
    // element itself, now stored. Grows first when the count has reached the threshold.
    T* FindOrAdd(T* element)
    {
        return FindOrAdd(element, [](T* fresh) { return fresh; });
    }
    // As FindOrAdd, but a new element is stored as prepare(element): the object to keep
    // in the table, equal to element (element itself or a copy made for the table).
    template <class Prepare>
    T* FindOrAdd(T* element, Prepare prepare);
    // Takes element itself (not an equal one) out of the table, leaving the deleted
    // marker; 1 when it was stored, else 0.
    int Remove(T* element);
    // The next live entry after slot position (start with 0xFFFFFFFF), setting position
    // to its slot; at the end null with position = the slot count.
    T* Next(unsigned int& position) const;
    // Grows to 2^log2 slots and rehashes; log2 0 or 30 and more is the internal error.
    // Without force a log2 not above the current one does nothing; with force the
    // table is rebuilt at that size (or the next one that holds every entry).
    void Resize(unsigned int log2, int force = 0);
    // The element's hash values, with step turned into the probe step.
    static void HashValues(const T* element, unsigned int& start, unsigned int& step);
    // Places an element known to be new at the first empty slot of its probe path;
    // 0 when every probe is taken or the table has no slots.
    int InsertNew(T* element);
    // Sets log2, slot count, mask and threshold without touching the slots.
    void SetSize(int log2);

    unsigned int GetCount() const { return m_count; }
    unsigned int GetSize() const { return m_size; }

private:
    static constexpr unsigned int kLimitLog2 = 30; // 2^30 slots overflow the probe arithmetic
    // Reports keep the location they have always carried, so that logs stay comparable.
    static constexpr const char* kReportFile = "../Common/CSOpenHash.h";
    static constexpr int kReportLine = 318;

    static T* Deleted() { return reinterpret_cast<T*>(uintptr_t{1}); }
    bool IsLive(const T* entry) const { return entry && entry != Deleted(); }
    // Rebuilds at 2^log2 slots (or larger when the entries do not fit); false when the
    // table may not have that size.
    bool Rebuild(unsigned int log2, bool force);
    T* Store(T** slot, T* element)
    {
        *slot = element;
        ++m_count;
        return element;
    }

    uint32_t m_size = 0;        // slot count, a power of two
    uint32_t m_log2 = 0;
    uint32_t m_count = 0;       // live entries
    uint32_t m_mask = 0;        // m_size - 1
    uint32_t m_initialLog2;     // as given to the constructor
    float m_loadFactor;
    uint32_t m_threshold = 0;   // count that triggers a growth
    T** m_slots = nullptr;      // null, the deleted marker or an element; owned
};

template <class T>
CSOpenHash<T>::CSOpenHash(unsigned int log2, float loadFactor)
    : m_initialLog2(log2), m_loadFactor(loadFactor)
{
    Rebuild(log2, false);
}

template <class T>
template <class Prepare>
T* CSOpenHash<T>::FindOrAdd(T* element, Prepare prepare)
{
    if (!element)
        return nullptr;
    if ((m_count >= m_threshold || m_count >= m_size) && !Rebuild(m_log2 + 1, false))
        return nullptr;
    unsigned int start = 0;
    unsigned int step = 0;
    HashValues(element, start, step);
    for (;;) {
        T** firstDeleted = nullptr;
        uint32_t slot = start & m_mask;
        for (uint32_t probes = 0; probes < m_size; ++probes) {
            T* entry = m_slots[slot];
            if (!entry)
                return Store(firstDeleted ? firstDeleted : &m_slots[slot], prepare(element));
            if (entry == Deleted()) {
                if (!firstDeleted)
                    firstDeleted = &m_slots[slot];
            } else if (entry == element || element->IsEqual(entry)) {
                return entry;
            }
            slot = (slot + step) & m_mask;
        }
        if (firstDeleted)
            return Store(firstDeleted, prepare(element));
        if (!Rebuild(m_log2 + 1, false))
            return nullptr;
    }
}

template <class T>
int CSOpenHash<T>::Remove(T* element)
{
    if (!element || !m_slots)
        return 0;
    unsigned int start = 0;
    unsigned int step = 0;
    HashValues(element, start, step);
    uint32_t slot = start & m_mask;
    for (uint32_t probes = 0; probes < m_size && m_slots[slot]; ++probes) {
        if (m_slots[slot] == element) {
            m_slots[slot] = Deleted();
            --m_count;
            return 1;
        }
        slot = (slot + step) & m_mask;
    }
    return 0;
}

template <class T>
T* CSOpenHash<T>::Next(unsigned int& position) const
{
    for (uint32_t slot = position + 1; slot < m_size; ++slot) {
        if (IsLive(m_slots[slot])) {
            position = slot;
            return m_slots[slot];
        }
    }
    position = m_size;
    return nullptr;
}

template <class T>
void CSOpenHash<T>::Resize(unsigned int log2, int force)
{
    Rebuild(log2, force != 0);
}

template <class T>
void CSOpenHash<T>::HashValues(const T* element, unsigned int& start, unsigned int& step)
{
    element->GetHashValues(start, step);
    step = CSGetProbeStep(step);
}

template <class T>
int CSOpenHash<T>::InsertNew(T* element)
{
    unsigned int start = 0;
    unsigned int step = 0;
    HashValues(element, start, step);
    uint32_t slot = start & m_mask;
    for (uint32_t probes = 0; probes < m_size; ++probes) {
        if (!m_slots[slot]) {
            Store(&m_slots[slot], element);
            return 1;
        }
        slot = (slot + step) & m_mask;
    }
    return 0;
}

template <class T>
void CSOpenHash<T>::SetSize(int log2)
{
    m_log2 = static_cast<uint32_t>(log2);
    m_size = uint32_t{1} << m_log2;
    m_mask = m_size - 1;
    m_threshold = static_cast<uint32_t>(static_cast<float>(m_size) * m_loadFactor);
}

template <class T>
bool CSOpenHash<T>::Rebuild(unsigned int log2, bool force)
{
    for (;;) {
        if (log2 == 0 || log2 >= kLimitLog2) {
            CSReportOutOfStringSpace(kReportFile, kReportLine);
            return false;
        }
        if (m_slots && log2 <= m_log2 && !force)
            return true;
        T** old = m_slots;
        uint32_t oldLog2 = m_log2;
        uint32_t oldSize = m_size;
        uint32_t oldCount = m_count;
        SetSize(static_cast<int>(log2));
        m_slots = new T*[m_size]();
        if (!old)
            return true;
        m_count = 0;
        bool placed = true;
        for (uint32_t slot = 0; slot < oldSize && placed; ++slot) {
            if (IsLive(old[slot]))
                placed = InsertNew(old[slot]) != 0;
        }
        if (placed) {
            delete[] old;
            return true;
        }
        delete[] m_slots;
        m_slots = old;
        m_count = oldCount;
        SetSize(static_cast<int>(oldLog2));
        ++log2;
    }
}
