// The line-aligned slot pool: carving, the free list and the return of its blocks.
#include "Common/CSRTLineSlots.h"

#include <cstdint>
#include <new>

void *CSRTLineSlots::Allocate()
{
    void *slot;
    if (m_free) {
        slot = m_free;
        m_free = m_free->next;
    } else {
        // Also true at the start and after Forget, when both pointers are null, so the first
        // Allocate takes a block.
        if (m_carveEnd - m_carve < static_cast<ptrdiff_t>(kSlotBytes))
            TakeBlock();
        slot = m_carve;
        m_carve += kSlotBytes;
    }
    ++m_inUse;
    return slot;
}

void CSRTLineSlots::Release(void *slot)
{
    if (!slot)
        return;
    // The released slot's own first bytes hold the list link, so the free list costs no memory;
    // the next Allocate reuses this slot first.
    m_free = new (slot) FreeSlot{m_free};
    if (--m_inUse == 0)
        ReturnBlocks();
}

void CSRTLineSlots::TakeBlock()
{
    auto *block = static_cast<char *>(CSRTMemoryManager::AllocOne(kBlockRequest));
    m_blocks.push_back(block);
    const uintptr_t start =
        (reinterpret_cast<uintptr_t>(block) + kSlotBytes - 1) & ~(kSlotBytes - 1);
    m_carve = reinterpret_cast<char *>(start);
    const size_t usable = kBlockRequest - (start - reinterpret_cast<uintptr_t>(block));
    m_carveEnd = m_carve + usable / kSlotBytes * kSlotBytes;
}

void CSRTLineSlots::ReturnBlocks()
{
    for (void *block : m_blocks)
        CSRTMemoryManager::FreeOne(block);
    Forget();
}

void CSRTLineSlots::Forget()
{
    m_blocks.clear();
    m_free = nullptr;
    m_carve = m_carveEnd = nullptr;
    m_inUse = 0;
}

void CSRTLineSlots::OnCleanHeap()
{
    // The heap has already dropped the blocks, so they are forgotten, not freed.
    Forget();
}
