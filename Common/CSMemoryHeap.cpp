// CSMemoryHeap: size classes, carving, free lists, compaction, checks and statistics;
// CSRTMemoryManager and the global CSMM.
#include "Common/CSMemoryHeap.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "Common/CSError.h"
#include "Common/CSRTRef.h"

namespace {

const CSError MsgMemory(CSErr_InternalError, "CSMEM000", "Code= %d, Message = %s");

// Every block begins with this many header bytes, and Malloc hands out the block's address plus 8,
// so every class size is a multiple of 8.
constexpr uint64_t kHeaderBytes = 8;
// The low 12 bits are zero so that the size class can be ORed into them; a block in use carries
// this word with its class.
constexpr uint64_t kMagic = 0xA5A5A5A5A5A5A000ull;
// Twelve bits hold up to 4095, but LiveClassOf also rejects any class of 97 or more.
constexpr uint64_t kClassBits = 0xFFF;
constexpr uint64_t kChunkUnit = 65536;
// Class 78 is 2^31 bytes, so ClassForRequest rejects requests above 2^31 - 8.
constexpr int kLargestRequestClass = 78;
constexpr int kFirstCompactedClass = 2; // an 8-byte block cannot hold link and size

// Class 0 stays 0 and the sizes rise strictly from class 1, which the binary search in
// LargestClassWithin needs; for b = 33, odd, 3 << 7 gives 384, and for b = 34, 4 << 7 gives 512.
constexpr std::array<uint64_t, CSMemoryHeap::kClassCount> MakeBlockSizes()
{
    std::array<uint64_t, CSMemoryHeap::kClassCount> sizes{};
    for (int b = 1; b < CSMemoryHeap::kClassCount; ++b) {
        if (b <= 32)
            sizes[b] = 8u * b;
        else
            sizes[b] = uint64_t{(b & 1) ? 3u : 4u} << ((b - 19) >> 1);
    }
    return sizes;
}

constexpr std::array<uint64_t, CSMemoryHeap::kClassCount> kBlockSizes = MakeBlockSizes();
static_assert(kBlockSizes[1] == 8 && kBlockSizes[32] == 256 && kBlockSizes[33] == 384 &&
                  kBlockSizes[36] == 1024 && kBlockSizes[49] == 98304 &&
                  kBlockSizes[kLargestRequestClass] == (uint64_t{1} << 31),
              "size classes: 8-byte steps to 256, then alternately 3 * 2^k and 4 * 2^k");

int g_mmBreak = -1; // a debugging number the heap stores and never uses

// CSMEM000 reports carry no location and the code 0; they end the run.
[[noreturn]] void Fail(const char* text)
{
    MsgMemory.PrintSource(nullptr, 0, text);
    std::abort(); // reached only when the installed exit function returns
}

// Rounds to the nearest kilobyte: 1536 bytes gives 2 and 511 gives 0.
long Kilobytes(int64_t bytes)
{
    return static_cast<long>((bytes + 512) / 1024);
}

// A free block while the heap is compacted: the link, then its size.
struct SizedBlock {
    // Lies over the free-list link at offset 0, with size at offset 8, so it needs a block of at
    // least 16 bytes.
    SizedBlock* next;
    uint64_t size;
};

// Merges two lists that are already in address order; std::less gives a total order even on
// pointers into unrelated blocks. Taking lower by reference moves the chosen input list forward.
SizedBlock* MergeByAddress(SizedBlock* a, SizedBlock* b)
{
    SizedBlock head{nullptr, 0};
    SizedBlock* tail = &head;
    while (a && b) {
        SizedBlock*& lower = std::less<SizedBlock*>()(a, b) ? a : b;
        tail->next = lower;
        tail = lower;
        lower = lower->next;
    }
    tail->next = a ? a : b;
    return head.next;
}

// A merge sort that needs no extra memory: the slow and fast walk puts the larger half first, so a
// list of 3 splits into 2 and 1.
SizedBlock* SortByAddress(SizedBlock* list)
{
    if (!list || !list->next)
        return list;
    SizedBlock* slow = list;
    for (SizedBlock* fast = list->next; fast && fast->next; fast = fast->next->next)
        slow = slow->next;
    SizedBlock* second = slow->next;
    slow->next = nullptr;
    return MergeByAddress(SortByAddress(list), SortByAddress(second));
}

// The largest class whose block fits in length bytes (length >= 8).
int LargestClassWithin(uint64_t length)
{
    // upper_bound finds the first class larger than length, and the class before it is the largest
    // that fits: 1000 gives class 35 (768), 8 gives class 1, and anything of 2^40 bytes or more
    // gives class 96.
    auto above = std::upper_bound(kBlockSizes.begin(), kBlockSizes.end(), length);
    return static_cast<int>(above - kBlockSizes.begin()) - 1;
}

} // namespace

uint64_t CSMemoryHeap::BlockSizeOfClass(int sizeClass)
{
    return kBlockSizes[sizeClass];
}

int CSMemoryHeap::ClassForRequest(uint64_t size)
{
    // Checking before the addition keeps size + 8 from passing 2^31.
    if (size > kBlockSizes[kLargestRequestClass] - kHeaderBytes)
        return -1;
    uint64_t bytes = size + kHeaderBytes;
    if (bytes <= 256)
        return static_cast<int>((bytes + 7) >> 3);
    // With 2^m < bytes <= 2^(m+1): class 2m+17 holds 3 * 2^(m-1), class 2m+18 2^(m+1).
    int m = std::bit_width(bytes - 1) - 1;
    return bytes <= (uint64_t{3} << (m - 1)) ? 2 * m + 17 : 2 * m + 18;
}

CSMemoryHeap::CSMemoryHeap(CSRTArena* arena) : m_arena(arena) {}

CSMemoryHeap::~CSMemoryHeap()
{
    ReleaseChunks();
}

// Resolved on the first chunk, so a heap that never allocates never touches the arena.
CSRTArena& CSMemoryHeap::Arena()
{
    if (!m_arena)
        m_arena = &CSRTArena::Instance();
    return *m_arena;
}

int CSMemoryHeap::LiveClassOf(const char* header)
{
    uint64_t word;
    // memcpy reads the word without alignment or aliasing assumptions. A free block's word is its
    // link, which fails the magic test.
    std::memcpy(&word, header, sizeof word);
    if ((word & ~kClassBits) != kMagic || (word & kClassBits) >= kClassCount)
        return -1;
    return static_cast<int>(word & kClassBits);
}

// Inline: every Malloc of a reused block and every Free asks it.
[[gnu::always_inline]] inline bool CSMemoryHeap::OwnsAddress(const void* address) const
{
    // An address below the arena base wraps to a huge offset and falls beyond the bitmap, so it is
    // refused as well. A null arena means no chunk has ever been taken.
    if (!m_arena || (reinterpret_cast<uintptr_t>(address) & (kHeaderBytes - 1)) != 0)
        return false;
    uintptr_t offset = reinterpret_cast<uintptr_t>(address) -
                       reinterpret_cast<uintptr_t>(m_arena->GetBase());
    uintptr_t granule = offset / CSRTArena::kGranule;
    return granule / 64 < m_ownedGranules.size() &&
           ((m_ownedGranules[granule / 64] >> (granule % 64)) & 1) != 0;
}

void CSMemoryHeap::MarkChunk(const Chunk& chunk)
{
    uintptr_t first = static_cast<uintptr_t>(chunk.start - m_arena->GetBase()) / CSRTArena::kGranule;
    uintptr_t end = first + chunk.bytes / CSRTArena::kGranule;
    // The bitmap grows with zeros and only shrinks when ReleaseChunks clears it.
    if (m_ownedGranules.size() < (end + 63) / 64)
        m_ownedGranules.resize((end + 63) / 64, 0);
    for (uintptr_t g = first; g < end; ++g)
        m_ownedGranules[g / 64] |= uint64_t{1} << (g % 64);
}

void CSMemoryHeap::Push(int sizeClass, void* block)
{
    auto* free = static_cast<memory_block_struct*>(block);
    // The list is last in, first out. The link overwrites the header word, so the magic is gone
    // and LiveClassOf refuses the freed block.
    free->next = m_freeLists[sizeClass];
    m_freeLists[sizeClass] = free;
}

bool CSMemoryHeap::TakeChunk(uint64_t blockSize)
{
    // The chunk is always larger than the block: 256 gives 65536, and both 65536 and 98304 give
    // 131072.
    uint64_t bytes = (blockSize / kChunkUnit + 1) * kChunkUnit;
    auto* start = static_cast<char*>(Arena().CommitChunk(bytes));
    if (!start)
        return false;
    m_chunks.push_back({start, bytes});
    MarkChunk(m_chunks.back());
    ++m_chunkCount;
    m_chunkBytes += static_cast<int64_t>(bytes);
    // The new chunk becomes the whole carving area; RefillCarvingArea has already rebinned the old
    // area's tail.
    m_carve = start;
    m_carveLeft = static_cast<int64_t>(bytes);
    return true;
}

bool CSMemoryHeap::RefillCarvingArea(int sizeClass, uint64_t blockSize)
{
    // The unused tail of the old area goes onto the free lists instead of being lost.
    if (m_carveLeft > 0)
        rebin(m_carve, static_cast<long>(m_carveLeft));
    m_carve = nullptr;
    m_carveLeft = -1;
    if (TakeChunk(blockSize))
        return true;
    // Any block find_more_memory picks is of class sizeClass or larger, so it is at least
    // blockSize bytes.
    find_more_memory(sizeClass);
    return m_carve != nullptr;
}

void* CSMemoryHeap::Malloc(unsigned int size)
{
    int sizeClass = ClassForRequest(size);
    if (sizeClass < 0)
        Fail("out of memory");
    uint64_t blockSize = kBlockSizes[sizeClass];
    char* block;
    if (memory_block_struct* head = m_freeLists[sizeClass]) {
        // A free list's link is checked before it is followed: a damaged one ends the run.
        block = reinterpret_cast<char*>(head);
        if (!OwnsAddress(block))
            Fail("free list was corrupted somehow ...");
        m_freeLists[sizeClass] = head->next;
    } else {
        // Carved blocks lie in a chunk of this heap.
        if (m_carveLeft < static_cast<int64_t>(blockSize) &&
            !RefillCarvingArea(sizeClass, blockSize))
            Fail("out of memory");
        block = m_carve;
        m_carve += blockSize;
        m_carveLeft -= static_cast<int64_t>(blockSize);
    }
    // Stamping the header replaces the free-list link that the block may still carry.
    uint64_t header = kMagic | static_cast<uint64_t>(sizeClass);
    std::memcpy(block, &header, sizeof header);
    ++m_liveObjects;
    // Live bytes count whole blocks, headers included.
    m_liveBytes += static_cast<int64_t>(blockSize);
    m_peakBytes = std::max(m_peakBytes, m_liveBytes);
    return block + kHeaderBytes;
}

bool CSMemoryHeap::block_is_free(const memory_block_struct* block) const
{
    for (const memory_block_struct* list : m_freeLists) {
        for (; list; list = list->next) {
            if (list == block)
                return true;
        }
    }
    return false;
}

int CSMemoryHeap::CheckedClassOf(char* header, const char* bogus, const char* alreadyFree,
                                 const char* corrupt) const
{
    // Ownership is tested first so that the header is read only inside committed chunks. The
    // free-list search then tells a double free apart from a damaged header.
    if (!OwnsAddress(header))
        Fail(bogus);
    int sizeClass = LiveClassOf(header);
    if (sizeClass < 0)
        Fail(block_is_free(reinterpret_cast<memory_block_struct*>(header)) ? alreadyFree : corrupt);
    return sizeClass;
}

void CSMemoryHeap::Free(void* p)
{
    if (!p)
        return;
    char* header = static_cast<char*>(p) - kHeaderBytes;
    int sizeClass = CheckedClassOf(header, "attempt to free() bogus pointer",
                                   "attempt to free() pointer which is already free",
                                   "attempt to free() corrupt pointer");
    --m_liveObjects;
    m_liveBytes -= static_cast<int64_t>(kBlockSizes[sizeClass]);
    // The block goes back to its own class and never to the arena.
    Push(sizeClass, header);
}

void* CSMemoryHeap::Realloc(void* p, unsigned int size)
{
    if (!p)
        return Malloc(size);
    int sizeClass = CheckedClassOf(static_cast<char*>(p) - kHeaderBytes,
                                   "attempt to realloc() bogus pointer",
                                   "attempt to realloc() an already free pointer",
                                   "attempt to realloc() corrupt pointer");
    uint64_t usable = kBlockSizes[sizeClass] - kHeaderBytes;
    // A block never shrinks. With a class-33 block (376 usable bytes), Realloc to 300 returns p,
    // while Realloc to 400 takes a class-34 block and copies 376 bytes.
    if (usable >= size)
        return p;
    // The new block is taken before p is freed, so p's contents stay intact while they are copied.
    void* grown = Malloc(size);
    std::memcpy(grown, p, usable);
    Free(p);
    return grown;
}

void* CSMemoryHeap::Calloc(unsigned int count, unsigned int size)
{
    // The product is computed in 64 bits so that, for example, 65536 * 65536 cannot wrap to 0.
    uint64_t bytes = uint64_t{count} * size;
    if (bytes > UINT32_MAX)
        Fail("out of memory");
    void* block = Malloc(static_cast<unsigned int>(bytes));
    std::memset(block, 0, bytes);
    return block;
}

unsigned int CSMemoryHeap::AdjustSizeof(void* p, unsigned int)
{
    if (!p)
        return 0;
    // Relies on the header alone and ignores the second parameter; a class below 1 gives 0.
    int sizeClass = LiveClassOf(static_cast<char*>(p) - kHeaderBytes);
    return sizeClass < 1 ? 0 : static_cast<unsigned int>(kBlockSizes[sizeClass] - kHeaderBytes);
}

int CSMemoryHeap::MMcheckValidPointer(void* p) const
{
    if (!p)
        return 0;
    char* header = static_cast<char*>(p) - kHeaderBytes;
    // Reports 0 instead of ending the run.
    return OwnsAddress(header) && LiveClassOf(header) >= 0 ? 1 : 0;
}

void CSMemoryHeap::rebin(char* piece, long length)
{
    // Lengths here are multiples of 8, so nothing is left over. For example, 1000 becomes 768
    // (class 35) and then 232 (class 29).
    while (length >= static_cast<long>(kBlockSizes[1])) {
        int sizeClass = LargestClassWithin(static_cast<uint64_t>(length));
        Push(sizeClass, piece);
        piece += kBlockSizes[sizeClass];
        length -= static_cast<long>(kBlockSizes[sizeClass]);
    }
}

void CSMemoryHeap::find_more_memory(long sizeClass)
{
    // The first pass searches the existing lists. The second searches again after a compaction,
    // since merged neighbours may form a block that is large enough.
    for (int pass = 0; pass < 2; ++pass) {
        // After a compaction the asked class itself may have a block again.
        for (long b = sizeClass; b < kClassCount; ++b) {
            if (memory_block_struct* head = m_freeLists[b]) {
                if (!OwnsAddress(head))
                    Fail("free list was corrupted somehow ...");
                m_freeLists[b] = head->next;
                m_carve = reinterpret_cast<char*>(head);
                m_carveLeft = static_cast<int64_t>(kBlockSizes[b]);
                return;
            }
        }
        if (pass == 0)
            compact_memory();
    }
    // With no area left, Malloc reports out of memory.
    m_carve = nullptr;
    m_carveLeft = -1;
}

void CSMemoryHeap::compact_memory()
{
    SizedBlock* all = nullptr;
    // Class-1 blocks are left on their list, because SizedBlock does not fit in 8 bytes.
    for (int b = kFirstCompactedClass; b < kClassCount; ++b) {
        while (memory_block_struct* head = m_freeLists[b]) {
            m_freeLists[b] = head->next;
            auto* block = reinterpret_cast<SizedBlock*>(head);
            block->size = kBlockSizes[b];
            block->next = all;
            all = block;
        }
    }
    all = SortByAddress(all);
    for (SizedBlock* block = all; block; block = block->next) {
        // Absorbs each following neighbour in turn, so a run of any length becomes one entry. For
        // example, 256 bytes at X and 128 at X + 256 make 384.
        while (block->next && reinterpret_cast<char*>(block) + block->size ==
                                  reinterpret_cast<char*>(block->next)) {
            block->size += block->next->size;
            block->next = block->next->next;
        }
    }
    while (all) {
        // The next entry is saved first, because rebin's Push overwrites the link word.
        SizedBlock* next = all->next;
        rebin(reinterpret_cast<char*>(all), static_cast<long>(all->size));
        all = next;
    }
}

void CSMemoryHeap::MMstats(long* objects, long* chunks, long* activeBytes, long* allocatedBytes,
                           long* peakBytes) const
{
    *objects = static_cast<long>(m_liveObjects);
    *chunks = static_cast<long>(m_chunkCount);
    *activeBytes = static_cast<long>(m_liveBytes);
    *allocatedBytes = static_cast<long>(m_chunkBytes);
    *peakBytes = static_cast<long>(m_peakBytes);
}

void CSMemoryHeap::MMprintStats(FILE* file) const
{
    // The figure in parentheses is the peak.
    std::fprintf(file, "# Memory use: %ldK bytes (%ld objects) active", Kilobytes(m_liveBytes),
                 static_cast<long>(m_liveObjects));
    std::fprintf(file, " out of %ldK bytes allocated (%ldK)\n", Kilobytes(m_chunkBytes),
                 Kilobytes(m_peakBytes));
}

void CSMemoryHeap::free_list_histogram() const
{
    for (int b = 0; b < kClassCount; ++b) {
        int length = 0;
        for (const memory_block_struct* block = m_freeLists[b]; block; block = block->next)
            ++length;
        if (length)
            std::fprintf(stderr, "free_list bin %2d (size %5llu) has %d objects\n", b,
                         static_cast<unsigned long long>(kBlockSizes[b]), length);
    }
}

void CSMemoryHeap::AddClient(CSRTMMClient* client)
{
    // Duplicates are kept; RemoveClient removes only the first match.
    m_clients.push_back(client);
}

void CSMemoryHeap::RemoveClient(CSRTMMClient* client)
{
    auto found = std::find(m_clients.begin(), m_clients.end(), client);
    if (found != m_clients.end())
        m_clients.erase(found);
}

void CSMemoryHeap::StatClients()
{
    // Walks a copy of the list, for the same reason as CleanHeap.
    for (CSRTMMClient* client : std::vector<CSRTMMClient*>(m_clients))
        client->PrintStats();
}

void CSMemoryHeap::ReleaseChunks()
{
    // m_arena is set whenever chunks exist, because TakeChunk reached them through Arena().
    for (const Chunk& chunk : m_chunks)
        m_arena->ReleaseChunk(chunk.start, chunk.bytes);
    m_chunks.clear();
    // With the bitmap cleared, OwnsAddress refuses every old pointer.
    m_ownedGranules.clear();
}

void CSMemoryHeap::CleanHeap(int)
{
    // A client may remove itself while it is told, so the list is walked as a copy.
    for (CSRTMMClient* client : std::vector<CSRTMMClient*>(m_clients))
        client->OnCleanHeap();
    // Clients are told first, while their cached blocks are still readable.
    ReleaseChunks();
    // The free lists point into the released chunks, so they are emptied.
    std::fill(std::begin(m_freeLists), std::end(m_freeLists), nullptr);
    m_carve = nullptr;
    m_carveLeft = -1;
    m_chunkCount = 0;
    m_liveObjects = 0;
    m_chunkBytes = 0;
    m_liveBytes = 0;
    m_peakBytes = 0;
}

int CSMemoryHeap::CSSetMMBreak(int number)
{
    int previous = g_mmBreak;
    g_mmBreak = number;
    return previous;
}

// Constant-initialised to null before CSMM's constructor runs, so GetHeap works during static
// initialisation.
CSMemoryHeap* CSRTMemoryManager::myHeap = nullptr;
CSRTMemoryManager CSMM;

CSRTMemoryManager::CSRTMemoryManager()
{
    GetHeap();
}

CSRTMemoryManager::~CSRTMemoryManager()
{
    if (!myHeap)
        return;
    // Notifies the clients before the heap is deleted. Resetting to null makes a later
    // RemoveClient do nothing.
    myHeap->CleanHeap(1);
    delete myHeap;
    myHeap = nullptr;
}

CSMemoryHeap* CSRTMemoryManager::CreateHeap()
{
    myHeap = new CSMemoryHeap;
    return myHeap;
}

void CSRTMemoryManager::AddClient(CSRTMMClient* client)
{
    GetHeap()->AddClient(client);
}

void CSRTMemoryManager::RemoveClient(CSRTMMClient* client)
{
    // No heap is created only to remove a client from it.
    if (myHeap)
        myHeap->RemoveClient(client);
}

void CSRTMemoryManager::PrintStats()
{
    CSMemoryHeap* heap = GetHeap();
    // The histogram goes to the error stream and the statistics to standard output, so both are
    // flushed.
    heap->free_list_histogram();
    heap->MMprintStats(stdout);
    std::fflush(stdout);
    std::fflush(stderr);
}
