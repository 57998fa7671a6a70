// CSRTLineSlots: 64-byte slots of the run-time heap, each starting a cache line.
#pragma once

#include <cstddef>
#include <vector>

#include "Common/CSMemoryHeap.h"

// An object of up to 64 bytes that is read as a whole costs one cache line in a slot
// where a heap block, 8-aligned behind its header, mostly costs two. The slots are carved
// from blocks of the run-time heap (so a compressed reference reaches them); a released
// slot goes on a free list and is taken first. When the last slot in use is released the
// blocks go back to the heap; when the heap is cleaned the pool forgets them with every
// other block. Not locked: the run-time allocates from one thread at a time.
class CSRTLineSlots final : public CSRTMMClient {
public:
    static constexpr size_t kSlotBytes = 64;
    // Bytes asked of the heap for each block; its first whole line is its first slot.
    static constexpr unsigned int kBlockRequest = 16320;

    // Joins the run-time heap's clients.
    CSRTLineSlots() { CSRTMemoryManager::AddClient(this); }
    // Leaves them; the blocks stay with the heap.
    ~CSRTLineSlots() { CSRTMemoryManager::RemoveClient(this); }
    CSRTLineSlots(const CSRTLineSlots &) = delete;
    CSRTLineSlots &operator=(const CSRTLineSlots &) = delete;

    // A slot for at most kSlotBytes bytes, not initialised.
    void *Allocate();
    void Release(void *slot);
    int GetSlotsInUse() const { return m_inUse; }
    int GetBlockCount() const { return static_cast<int>(m_blocks.size()); }

    void OnCleanHeap() override;

private:
    struct FreeSlot {
        FreeSlot *next;
    };

    // A new block from the heap becomes the carving area.
    void TakeBlock();
    // Every block back to the heap (no slot is in use); the pool is empty.
    void ReturnBlocks();
    void Forget();

    FreeSlot *m_free = nullptr;
    char *m_carve = nullptr; // the next slot never handed out
    char *m_carveEnd = nullptr;
    std::vector<void *> m_blocks; // heap blocks, in the order taken
    int m_inUse = 0;
};
