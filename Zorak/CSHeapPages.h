// The analyser's heap on large pages: fewer page faults for a run's growing heap.
#pragma once

#include <cstddef>
#include <cstdint>

class CSBlockPool;

// A run of the analyser keeps the primary units it analysed for the later units that name
// them, so its heap only grows (about 250 bytes a line of source). On a virtual machine the
// first touch of each 4 KB page costs a fault worth more than the analysis that filled it.
// The heap is asked to grow in large steps and each step is marked for the kernel's
// transparent large pages, so that one fault maps 2 MB where the system offers them; where
// it does not, nothing changes. The kernel clears a large page on the thread that touches it
// first, and waits for a virtual machine's host when the host took its memory back
// (milliseconds): so the large page after the one the heap's furthest block reaches is
// committed ahead by the committing thread of the program's pool, as the pool's own are, and
// the small pages of the heap's first large page, which lies partly below the marked heap.
namespace CSHeapPages {

// Once, at the run's start: the heap grows in steps of `kGrowthStep` bytes from now on.
void GrowInLargeSteps();

// After the heap may have grown (each design unit): marks what was added since the last call
// for large pages. Does nothing before GrowInLargeSteps or when the allocator does not take
// its memory from the program break (as under the address sanitizer).
void AdviseGrownHeap();

// Blocks whose end lies past it reach a large page of the heap after the last one asked for
// (none before GrowInLargeSteps).
inline std::uintptr_t FurthestWatched = ~std::uintptr_t{0};

// NoteBlock's way for a block that ends at end, past FurthestWatched.
void AskPageAfter(std::uintptr_t end, CSBlockPool &committer);

// The general allocator handed the analysing thread a block: when it reaches a large page of
// the heap after the last one, the committer is asked for the rest of that page and the page
// after it (once the heap's advice covers that page).
inline void NoteBlock(const void *block, std::size_t bytes, CSBlockPool &committer)
{
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(block) + bytes;
    if (end > FurthestWatched) [[unlikely]]
        AskPageAfter(end, committer);
}

inline constexpr unsigned long kGrowthStep = 16ul << 20;

} // namespace CSHeapPages
