// PointerIndexMap: the tables of the object archive's map, and their reuse within a thread.
#include "Platform/PointerIndexMap.h"

#include "Platform/ThreadOwned.h"

PointerIndexMap::Table PointerIndexMap::NewTable(size_t size)
{
    Table table;
    table.slots.reset(new Slot[size]);
    std::memset(static_cast<void*>(table.slots.get()), 0, size * sizeof(Slot));
    table.mask = size - 1;
    table.shift = 64 - static_cast<unsigned>(__builtin_ctzll(size));
    return table;
}

std::vector<PointerIndexMap::Table>* PointerIndexMap::Spares()
{
    // A thread's exit destroys its spares before its last archives are done: a process's
    // exit handlers may still write one.
    return ThreadOwned<std::vector<Table>>();
}

void PointerIndexMap::Acquire()
{
    std::vector<Table>* spares = Spares();
    if (!spares || spares->empty()) {
        m_table = NewTable(kFirstSlots);
        return;
    }
    m_table = std::move(spares->back());
    spares->pop_back();
}

void PointerIndexMap::Grow()
{
    Table old = std::move(m_table);
    m_table = NewTable(2 * (old.mask + 1));
    for (size_t i = 0; i <= old.mask; ++i) {
        if (old.slots[i].generation == old.generation)
            Place(m_table, old.slots[i].key, old.slots[i].index);
    }
}

void PointerIndexMap::Release()
{
    std::vector<Table>* spares = m_table.slots ? Spares() : nullptr;
    if (!spares || spares->size() >= kSpareTables)
        return;
    if (++m_table.generation == 0) { // wrapped: every slot might look live again
        std::memset(static_cast<void*>(m_table.slots.get()), 0, (m_table.mask + 1) * sizeof(Slot));
        m_table.generation = 1;
    }
    spares->push_back(std::move(m_table));
}
