// CSTightAlloc: a header-free allocator of many small blocks of few sizes, in pages of
// one fixed size, each page holding blocks of one size class.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Blocks carry no header. A request of n bytes gets the block size
// c = (max(n, 8) + alignment - 1) rounded down to the alignment; a page of the
// largest size holds pageSize / c blocks of one class. Each class keeps a free list
// linked through the free blocks' first word; a page is found by address through a
// tree of pages and given back as soon as all its blocks are free.
//
// Every block is 8-aligned: alignment shifts below 3 are raised to 3 (so with any
// shift a 9-byte request gets a 16-byte block). To keep taking a free block constant
// time with a one-pointer minimum block, page memory is placed in a power-of-two
// aligned region with the page's record in the region's last word, so the page of a
// block follows from its address.
class CSTightAlloc {
public:
    // alignShift 0 to 3, largestSize the largest block and the size of every page;
    // keepBlockTree nonzero records every live block so that unknown pointers are
    // told apart exactly.
    explicit CSTightAlloc(int alignShift = 3, int largestSize = 2040, int keepBlockTree = 0);
    ~CSTightAlloc(); // frees every page; blocks still in use become invalid
    CSTightAlloc(const CSTightAlloc&) = delete;
    CSTightAlloc& operator=(const CSTightAlloc&) = delete;

    // A block of at least size bytes; null for size 0 (or less) or when no page memory
    // can be had. A size above the largest size aborts the process after a message.
    void* Allocate(int size);
    // Returns a block; null, unknown pointers and pointers inside a block are ignored.
    void Deallocate(void* block);
    // The block size of the page with the greatest address not above block; -1 when
    // there is none, or when the block tree exists and block is not live in it.
    int GetSizeof(void* block) const;

    // Debugging values that the allocator stores and never reads; return the previous.
    void* SetDbgPtr(void* pointer);
    int SetDbgN(int number);

    int64_t GetFreeBytes() const { return m_freeBytes; }
    int64_t GetLiveBytes() const { return m_liveBytes; }
    int64_t GetPeakLiveBytes() const { return m_peakLiveBytes; }
    int64_t GetPageBytes() const { return m_pageBytes; }
    int64_t GetPeakPageBytes() const { return m_peakPageBytes; }
    int64_t GetLiveBlocks() const { return m_liveBlocks; }

private:
    struct Page;
    class PageTree;
    class BlockTree;

    Page* NewPage(int blockSize);
    void ReleasePage(Page* page);
    void*& FreeListOf(int blockSize);

    int64_t m_freeBytes = 0;     // bytes in free blocks of live pages
    int64_t m_liveBytes = 0;
    int64_t m_peakLiveBytes = 0;
    int64_t m_pageBytes = 0;
    int64_t m_peakPageBytes = 0;
    int64_t m_liveBlocks = 0;
    int m_serial = 0;                     // serial number of the next allocation
    std::vector<void*> m_freeLists;       // head per size class (block size >> shift)
    std::unique_ptr<PageTree> m_pages;    // keyed by page address
    std::unique_ptr<BlockTree> m_blocks;  // keyed by block address; null unless kept
    int m_pageSize;                       // largest block size and size of every page
    size_t m_regionSize;                  // power of two above the page and its record
    int m_alignShift;
    int m_alignMask;
    void* m_dbgPtr = nullptr;
    int m_dbgN = -1;
};
