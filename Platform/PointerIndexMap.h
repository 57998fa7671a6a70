// PointerIndexMap: the object archive's map from the objects and classes it wrote to their
// indices, without an allocation for each entry or each archive.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Platform/BaseTypes.h"

// Open addressing with linear probing over a power-of-two table that doubles at half full.
// Keys are non-null pointers, indices nonzero: 0 stands for "not in the map". A unit's save
// writes a few archives of a few hundred objects each: a map takes a table that an earlier
// map of its thread left, and empties it by a new generation number instead of clearing it.
class PointerIndexMap {
public:
    PointerIndexMap() = default;
    ~PointerIndexMap() { Release(); }
    PointerIndexMap(const PointerIndexMap&) = delete;
    PointerIndexMap& operator=(const PointerIndexMap&) = delete;

    // The index stored for key; 0 when there is none.
    DWORD Find(const void* key) const { return Look(key).index; }
    // Stores key with index; key is not in the map yet.
    void Insert(const void* key, DWORD index)
    {
        if (!m_table.slots)
            Acquire();
        if (2 * (m_count + 1) > m_table.mask + 1)
            Grow();
        Place(m_table, key, index);
        ++m_count;
    }

    // Find that also keeps where the search ended: for a key that is absent, the free slot
    // Insert would fill, so that storing it after the look-up costs no second search.
    struct Probe {
        DWORD index;  // the key's index; 0 when absent
        size_t at;    // absent: the free slot the search ended on
        size_t count; // the map's entries at the look-up
    };
    Probe Look(const void* key) const
    {
        if (!m_table.slots)
            return {0, 0, m_count};
        for (size_t at = SlotOf(m_table, key);; at = (at + 1) & m_table.mask) {
            const Slot& slot = m_table.slots[at];
            if (slot.generation != m_table.generation)
                return {0, at, m_count};
            if (slot.key == key)
                return {slot.index, at, m_count};
        }
    }
    // Insert for a key that probe found absent. Its slot is still free and still the one a
    // search for key would end on when nothing was inserted since (only Insert and InsertAt
    // change the table, and both count); otherwise, or when the table must grow first, this
    // is Insert.
    void InsertAt(const Probe& probe, const void* key, DWORD index)
    {
        if (probe.count != m_count || !m_table.slots || 2 * (m_count + 1) > m_table.mask + 1) {
            Insert(key, index);
            return;
        }
        m_table.slots[probe.at] = {key, index, m_table.generation};
        ++m_count;
    }
    size_t GetCount() const { return m_count; }

private:
    struct Slot {
        const void* key;
        DWORD index;
        DWORD generation; // the slot is live when it equals its table's
    };
    struct Table {
        std::unique_ptr<Slot[]> slots;
        size_t mask = 0;     // slot count - 1
        unsigned shift = 64; // 64 - log2 of the slot count
        DWORD generation = 1;
    };
    static constexpr size_t kFirstSlots = 256;
    static constexpr size_t kSpareTables = 4; // archives that nest: a unit read inside a read

    static size_t SlotOf(const Table& table, const void* key)
    {
        // Fibonacci hashing of the address: objects are aligned, so the low bits say little.
        const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
        return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> table.shift);
    }
    static void Place(Table& table, const void* key, DWORD index)
    {
        size_t at = SlotOf(table, key);
        while (table.slots[at].generation == table.generation)
            at = (at + 1) & table.mask;
        table.slots[at] = {key, index, table.generation};
    }
    static Table NewTable(size_t size);
    // The thread's spare tables; null once they are destroyed.
    static std::vector<Table>* Spares();
    // A table for the first entry: a spare one, else a new one.
    void Acquire();
    void Grow();
    // The table goes to the thread's spares, emptied by its next generation.
    void Release();

    Table m_table; // no slots until the first entry
    size_t m_count = 0;
};
