// CSTightAlloc: pages, free lists per size class, and the address trees of pages and
// live blocks.
#include "Common/CSTightAlloc.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <iostream>

#include "Common/CSRBTreeBase.h"

namespace {

constexpr int kMinBlock = 8;   // one free-list link
constexpr int kMinShift = 3;   // every block 8-aligned

// A free block's first word links it to the next free block of its size class.
void* NextFree(void* block)
{
    // The caller must pass a free block: its first word is read as the link, so the block's
    // contents no longer matter once it is free.
    return *static_cast<void**>(block);
}

void SetNextFree(void* block, void* next)
{
    *static_cast<void**>(block) = next;
}

int CompareAddresses(uintptr_t a, uintptr_t b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// A red-black tree of nodes keyed by an address (Node::Key()); it owns its nodes.
template <class Node>
class AddressTree : public CSRBTreeBase {
public:
    AddressTree() = default;
    // Nodes are collected first and deleted afterwards, so that the in-order walk never follows a
    // node that has already been deleted.
    ~AddressTree()
    {
        std::vector<CSRBNodeBase*> nodes;
        for (CSRBNodeBase* n = GetFirst(GetRoot()); IsValid(n); n = GetNext(n))
            nodes.push_back(n);
        for (CSRBNodeBase* n : nodes)
            delete static_cast<Node*>(n);
    }

    void Insert(Node* node)
    {
        InsertByKey(node, [](const CSRBNodeBase* a, const CSRBNodeBase* b) {
            return CompareAddresses(KeyOf(a), KeyOf(b));
        });
    }
    // Unlinks and deletes the node.
    void Erase(Node* node)
    {
        Remove(node);
        delete node;
    }
    Node* FindExact(uintptr_t key) const
    {
        CSRBNodeBase* found =
            FindByKey([key](const CSRBNodeBase* at) { return CompareAddresses(key, KeyOf(at)); });
        return IsValid(found) ? static_cast<Node*>(found) : nullptr;
    }
    // The node with the greatest key not above key, or null.
    Node* FindLastNotAbove(uintptr_t key) const
    {
        // The descent goes right from any key not above the sought one and remembers it, left
        // otherwise; the last remembered node is the predecessor, or null when every key is above.
        CSRBNodeBase* best = nullptr;
        for (CSRBNodeBase* at = GetRoot(); IsValid(at);) {
            if (KeyOf(at) <= key) {
                best = at;
                at = at->GetRight();
            } else {
                at = at->GetLeft();
            }
        }
        return static_cast<Node*>(best);
    }

private:
    static uintptr_t KeyOf(const CSRBNodeBase* node) { return static_cast<const Node*>(node)->Key(); }
};

// One live block, recorded when the allocator keeps its block tree.
struct BlockNode : CSRBNodeBase {
    BlockNode(void* blockIn, int serialIn) : block(blockIn), serial(serialIn) {}
    uintptr_t Key() const { return reinterpret_cast<uintptr_t>(block); }

    void* block;
    int serial; // allocation serial number, for debugging
};

} // namespace

// A page: blocks of one size cut from one region; it owns the region.
struct CSTightAlloc::Page : CSRBNodeBase {
    Page(char* memoryIn, int blockSizeIn, int blocksIn)
        : memory(memoryIn), blockSize(blockSizeIn), blocks(blocksIn), freeBlocks(blocksIn)
    {}
    ~Page() { std::free(memory); }
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;
    uintptr_t Key() const { return reinterpret_cast<uintptr_t>(memory); }
    // The lower bound is not tested here: callers reach a page through FindLastNotAbove, which
    // already puts p at or after memory.
    bool Holds(const void* p) const
    {
        const char* at = static_cast<const char*>(p);
        return at < memory + static_cast<size_t>(blocks) * blockSize &&
               (at - memory) % blockSize == 0;
    }

    char* memory;
    int blockSize;
    int blocks;
    int freeBlocks;
};

class CSTightAlloc::PageTree : public AddressTree<Page> {};
class CSTightAlloc::BlockTree : public AddressTree<BlockNode> {};

// Example: largestSize 2040 gives a region of bit_ceil(2040 + 8) = 2048 bytes, with the Page
// pointer in bytes 2040 to 2047, just past the blocks.
CSTightAlloc::CSTightAlloc(int alignShift, int largestSize, int keepBlockTree)
    : m_pages(std::make_unique<PageTree>()),
      m_blocks(keepBlockTree ? std::make_unique<BlockTree>() : nullptr),
      m_pageSize(largestSize),
      m_regionSize(std::bit_ceil(static_cast<size_t>(std::max(largestSize, 0)) + sizeof(Page*))),
      m_alignShift(std::max(alignShift, kMinShift)), m_alignMask((1 << m_alignShift) - 1)
{}

CSTightAlloc::~CSTightAlloc() = default;

void*& CSTightAlloc::FreeListOf(int blockSize)
{
    // The class index is the block size shifted down; sizes are multiples of the alignment, so
    // each class maps to one index, and the vector grows on first use of a larger class.
    size_t sizeClass = static_cast<size_t>(blockSize) >> m_alignShift;
    if (m_freeLists.size() <= sizeClass)
        m_freeLists.resize(sizeClass + 1, nullptr);
    return m_freeLists[sizeClass];
}

CSTightAlloc::Page* CSTightAlloc::NewPage(int blockSize)
{
    // Aligning the region to its own size lets Allocate recover the region start by masking the
    // low bits of any block address.
    char* memory = static_cast<char*>(std::aligned_alloc(m_regionSize, m_regionSize));
    if (!memory)
        return nullptr;
    auto* page = new Page(memory, blockSize, m_pageSize / blockSize);
    *reinterpret_cast<Page**>(memory + m_regionSize - sizeof(Page*)) = page;
    m_pages->Insert(page);

    // The highest block is handed out; the others, highest first, become the free list.
    void*& head = FreeListOf(blockSize);
    for (int i = 0; i < page->blocks - 1; ++i) {
        char* block = memory + static_cast<size_t>(i) * blockSize;
        SetNextFree(block, head);
        head = block;
    }
    // Every block is counted as free here, the handed-out one included; Allocate then subtracts it
    // like any other taken block.
    m_freeBytes += static_cast<int64_t>(page->blocks) * blockSize;
    m_pageBytes += m_pageSize;
    m_peakPageBytes = std::max(m_peakPageBytes, m_pageBytes);
    return page;
}

void* CSTightAlloc::Allocate(int size)
{
    if (size <= 0)
        return nullptr;
    int64_t wanted = std::max(size, kMinBlock);
    // Example: size 9 with shift 3 gives wanted 9, mask 7, and (9 + 7) & ~7 = 16.
    int64_t blockSize = (wanted + m_alignMask) & ~static_cast<int64_t>(m_alignMask);
    if (blockSize > m_pageSize) {
        std::cerr << "Requesting too much memory from the storage allocator..." << blockSize
                  << " and max allowed is " << m_pageSize << std::endl;
        std::abort();
    }
    int bytes = static_cast<int>(blockSize);
    void*& head = FreeListOf(bytes);
    void* block;
    Page* page;
    if (head) {
        block = head;
        head = NextFree(block);
        // The block lies in a region aligned to m_regionSize, so clearing the low bits gives its
        // start, and the Page pointer sits in the region's last word.
        uintptr_t region = reinterpret_cast<uintptr_t>(block) & ~(m_regionSize - 1);
        page = *reinterpret_cast<Page**>(region + m_regionSize - sizeof(Page*));
    } else {
        page = NewPage(bytes);
        if (!page)
            return nullptr;
        // A new page leaves its last block off the free list, and this takes it directly. Example:
        // c = 16 and page size 2040 give 127 blocks; block 126 is returned and blocks 125 down to
        // 0 are on the list, with 125 at its head.
        block = page->memory + static_cast<size_t>(page->blocks - 1) * bytes;
    }
    --page->freeBlocks;
    m_liveBytes += bytes;
    m_peakLiveBytes = std::max(m_peakLiveBytes, m_liveBytes);
    m_freeBytes -= bytes;
    ++m_liveBlocks;
    if (m_blocks)
        m_blocks->Insert(new BlockNode(block, m_serial));
    ++m_serial;
    return block;
}

void CSTightAlloc::Deallocate(void* block)
{
    if (!block)
        return;
    if (m_blocks) {
        // With the block tree, only addresses recorded as live are accepted, so a second free of
        // the same block is ignored.
        BlockNode* node = m_blocks->FindExact(reinterpret_cast<uintptr_t>(block));
        if (!node)
            return;
        m_blocks->Erase(node);
    }
    // Without the block tree, the page is found by address, and Holds rejects addresses past its
    // blocks or off a block boundary.
    Page* page = m_pages->FindLastNotAbove(reinterpret_cast<uintptr_t>(block));
    if (!page || !page->Holds(block))
        return;
    ++page->freeBlocks;
    --m_liveBlocks;
    m_liveBytes -= page->blockSize;
    // When this was the page's last live block, it is not pushed, and the whole page is released
    // instead.
    if (page->freeBlocks < page->blocks) {
        void*& head = FreeListOf(page->blockSize);
        SetNextFree(block, head);
        head = block;
        m_freeBytes += page->blockSize;
        return;
    }
    ReleasePage(page);
}

// Gives back a page whose blocks are all free: its other blocks leave the free list.
void CSTightAlloc::ReleasePage(Page* page)
{
    void** link = &FreeListOf(page->blockSize);
    // link points at the word that holds the next pointer; a block's link word is its own first
    // word, so the block address itself serves as the next link.
    while (*link) {
        if (page->Holds(*link))
            *link = NextFree(*link);
        else
            link = static_cast<void**>(*link);
    }
    // Only blocks − 1 blocks are removed from the free count: the block being freed was never put
    // back on the list or counted as free.
    m_freeBytes -= static_cast<int64_t>(page->blocks - 1) * page->blockSize;
    m_pageBytes -= m_pageSize;
    m_pages->Erase(page);
}

int CSTightAlloc::GetSizeof(void* block) const
{
    if (m_blocks && !m_blocks->FindExact(reinterpret_cast<uintptr_t>(block)))
        return -1;
    const Page* page = m_pages->FindLastNotAbove(reinterpret_cast<uintptr_t>(block));
    // Without the block tree, any address at or above a page's start returns that page's block
    // size; Holds is not checked here.
    return page ? page->blockSize : -1;
}

void* CSTightAlloc::SetDbgPtr(void* pointer)
{
    void* previous = m_dbgPtr;
    m_dbgPtr = pointer;
    return previous;
}

int CSTightAlloc::SetDbgN(int number)
{
    int previous = m_dbgN;
    m_dbgN = number;
    return previous;
}
