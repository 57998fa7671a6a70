// CSCodeHeap: blocks of code words with free lists by size.
#include "VhdlVM/CSCodeHeap.h"

#include <algorithm>
#include <new>
#include <vector>

#include "Common/CSMemoryPoison.h"

namespace {

// Piece sizes are rounded up to multiples of 16 bytes, and a free list is picked by size / 16.
// Every size is at least 16, so list 0 is never used.
constexpr size_t kGrain = 16;
// Blocks are 256 KiB each. A piece never spans two blocks.
constexpr size_t kBlockBytes = size_t{256} << 10;

struct FreePiece {
    FreePiece *next;
};

struct Heap {
    std::vector<std::byte *> blocks;
    // Starting at the block size makes the first TakeFromBlocks open a block. ReleaseBlocks
    // restores this value.
    size_t used = kBlockBytes; // bytes given out of the last block; full when none
    size_t live = 0;           // pieces of the blocks not freed
    FreePiece *freeBySize[CSCodeHeap::kLargestPiece / kGrain + 1] = {};
};

// Never destroyed: code arrays of static objects may be freed after it would be.
Heap &TheHeap()
{
    static Heap *heap = new Heap;
    return *heap;
}

size_t PieceSize(size_t bytes)
{
    // Rounding examples: 0 or 1 byte gives 16, 16 gives 16, 17 gives 32, and 4096 gives 4096.
    return std::max(kGrain, (bytes + kGrain - 1) & ~(kGrain - 1));
}

std::byte *TakeFromBlocks(Heap &heap, size_t size)
{
    // When the piece does not fit in the rest of the last block, that tail is left unused and a
    // new block is started.
    if (heap.used + size > kBlockBytes) {
        heap.blocks.push_back(static_cast<std::byte *>(::operator new(kBlockBytes)));
        CSPoisonMemory(heap.blocks.back(), kBlockBytes);
        heap.used = 0;
    }
    std::byte *piece = heap.blocks.back() + heap.used;
    heap.used += size;
    return piece;
}

void ReleaseBlocks(Heap &heap)
{
    for (std::byte *block : heap.blocks) {
        CSUnpoisonMemory(block, kBlockBytes);
        ::operator delete(block);
    }
    heap.blocks.clear();
    heap.used = kBlockBytes;
    std::fill(std::begin(heap.freeBySize), std::end(heap.freeBySize), nullptr);
}

} // namespace

void *CSCodeHeap::Allocate(size_t bytes)
{
    // Larger requests bypass the lists. Free must get the same byte count to take the matching
    // path.
    if (bytes > kLargestPiece)
        return ::operator new(bytes);
    const size_t size = PieceSize(bytes);
    Heap &heap = TheHeap();
    // This is a reference to the list head, so popping a piece updates the head in place.
    FreePiece *&list = heap.freeBySize[size / kGrain];
    void *piece;
    if (list) {
        // A freed piece is poisoned. It must be unpoisoned before its link is read.
        CSUnpoisonMemory(list, size);
        piece = list;
        list = list->next;
    } else {
        piece = TakeFromBlocks(heap, size);
        CSUnpoisonMemory(piece, size);
    }
    ++heap.live;
    return piece;
}

void CSCodeHeap::Free(void *piece, size_t bytes)
{
    if (!piece)
        return;
    if (bytes > kLargestPiece) {
        ::operator delete(piece);
        return;
    }
    Heap &heap = TheHeap();
    // When the last live piece is freed, every block goes back at once and the lists are emptied.
    // The piece itself is not listed, because its block is gone.
    if (--heap.live == 0) {
        ReleaseBlocks(heap);
        return;
    }
    const size_t size = PieceSize(bytes);
    auto *freed = static_cast<FreePiece *>(piece);
    freed->next = heap.freeBySize[size / kGrain];
    heap.freeBySize[size / kGrain] = freed;
    // Poisoning comes after the link is written. Allocate unpoisons before reading the link.
    CSPoisonMemory(piece, size);
}
