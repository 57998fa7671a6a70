// The analyser's heap on large pages: fewer page faults for a run's growing heap.
#pragma once

// A run of the analyser keeps the primary units it analysed for the later units that name
// them, so its heap only grows (about 250 bytes a line of source). On a virtual machine the
// first touch of each 4 KB page costs a fault worth more than the analysis that filled it.
// The heap is asked to grow in large steps and each step is marked for the kernel's
// transparent large pages, so that one fault maps 2 MB where the system offers them; where
// it does not, nothing changes.
namespace CSHeapPages {

// Once, at the run's start: the heap grows in steps of `kGrowthStep` bytes from now on.
void GrowInLargeSteps();

// After the heap may have grown (each design unit): marks what was added since the last call
// for large pages. Does nothing before GrowInLargeSteps or when the allocator does not take
// its memory from the program break (as under the address sanitizer).
void AdviseGrownHeap();

inline constexpr unsigned long kGrowthStep = 16ul << 20;

} // namespace CSHeapPages
