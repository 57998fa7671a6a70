// CSCodeHeap: the blocks that hold the interpreter's code words; CSCodeAllocator, the
// allocator of code arrays over it; CSCodeWords, the code array.
#pragma once

#include <cstddef>

#include "Platform/CArray.h"

// The code words of every record lie together in blocks of their own, away from the
// elaboration's many other objects: a delta cycle that runs thousands of processes reads
// their code from few pages. Freed pieces wait on a list of their size for the next code
// generation (code grows by doubling while it is generated, and a prolog is dropped once
// run); the blocks go back when the last piece does. Pieces larger than kLargestPiece come
// from the ordinary heap. No lock: code is generated and freed by one thread at a time.
class CSCodeHeap {
public:
    static constexpr size_t kLargestPiece = 4096;

    static void *Allocate(size_t bytes);
    // bytes: as asked of Allocate.
    static void Free(void *piece, size_t bytes);
};

template <class T>
struct CSCodeAllocator {
    using value_type = T;

    CSCodeAllocator() = default;
    template <class U>
    CSCodeAllocator(const CSCodeAllocator<U> &)
    {
    }

    T *allocate(size_t count) { return static_cast<T *>(CSCodeHeap::Allocate(count * sizeof(T))); }
    void deallocate(T *piece, size_t count) { CSCodeHeap::Free(piece, count * sizeof(T)); }

    friend bool operator==(const CSCodeAllocator &, const CSCodeAllocator &) { return true; }
};

// The words of a code section, of a process or of a conversion.
using CSCodeWords = CArray<short, short, CSCodeAllocator<short>>;
