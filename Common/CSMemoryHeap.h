// CSMemoryHeap: the binned heap of the simulation run-time with its clients, and
// CSRTMemoryManager, the owner of the one run-time heap.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

class CSRTArena;

// An object that keeps a cache of heap blocks: told before the heap is emptied.
// A client must be removed from its heap before it is destroyed.
class CSRTMMClient {
public:
    // Called by CleanHeap before every block becomes invalid.
    virtual void OnCleanHeap() = 0;
    // Called by StatClients.
    virtual void PrintStats() {}

protected:
    ~CSRTMMClient() = default;
};

// A binned allocator for the many small run-time objects of a simulation. It takes
// chunks of multiples of 64 KB from a reserved address range (CSRTArena), carves
// blocks of 97 size classes from them, keeps one free list per class, never gives
// single blocks back, and gives everything back at once in CleanHeap.
//
// Every block starts with an 8-byte header, so every block and every pointer handed
// out is 8-aligned. The header of a block in use is 0xA5A5A5A5A5A5A000 OR its class;
// a free block's header is its free-list link, which as a user-space address can
// never carry the magic, so bad, freed and foreign pointers are told apart.
//
// Size classes (block bytes include the header; usable = block - 8):
//   class 0:        0 bytes, serves no request
//   class 1:        8 bytes (0 usable; only Malloc(0))
//   class b, 2-32:  8 * b bytes: 16, 24, ..., 256 (8 to 248 usable)
//   class b, 33-78: odd b 3 * 2^((b - 19) / 2), even b 2^((b - 16) / 2):
//                   33: 384, 34: 512, 35: 768, 36: 1024, 37: 1536, 38: 2048,
//                   39: 3072, 40: 4096, ..., 49: 98304, ..., 78: 2^31
//   classes 79-96:  never reached by a request
// Malloc(n) takes the smallest class of at least n + 8 bytes: Malloc(1..8) 16 bytes,
// Malloc(248) 256, Malloc(249) 384, Malloc(1016) 1024; the largest request is
// 2^31 - 8 bytes. A new chunk is ((block / 65536) + 1) * 65536 bytes.
//
// Failures (pointers outside the chunks, bad headers, double frees, corrupt lists,
// exhaustion) report CSMEM000 and end the run.
//
// No lock: the run-time allocates and frees from one thread at a time.
class CSMemoryHeap {
public:
    static constexpr int kClassCount = 97;

    // An empty heap over arena; null means the process's run-time arena.
    explicit CSMemoryHeap(CSRTArena* arena = nullptr);
    virtual ~CSMemoryHeap(); // gives back chunks CleanHeap has not given back
    CSMemoryHeap(const CSMemoryHeap&) = delete;
    CSMemoryHeap& operator=(const CSMemoryHeap&) = delete;

    // A block for at least size bytes, 8-aligned, not initialised.
    void* Malloc(unsigned int size);
    // Returns a block to its free list; null is ignored.
    void Free(void* p);
    void Cfree(void* p) { Free(p); }
    // Null p: Malloc. The same pointer when the block's class holds size bytes; else
    // a new block with the old usable bytes copied, the old block freed.
    void* Realloc(void* p, unsigned int size);
    // Malloc of count * size bytes, zero-filled.
    void* Calloc(unsigned int count, unsigned int size);
    // The usable bytes of a block in use; 0 for null or a pointer that is not one.
    static unsigned int AdjustSizeof(void* p, unsigned int size = 0);
    // 1 when p's header lies in this heap's chunks and carries the magic and a class
    // up to 96.
    int MMcheckValidPointer(void* p) const;

    void MMstats(long* objects, long* chunks, long* activeBytes, long* allocatedBytes,
                 long* peakBytes) const;
    void MMprintStats(FILE* file) const;
    // Writes the length of every non-empty free list to the error stream.
    void free_list_histogram() const;

    void AddClient(CSRTMMClient* client);
    void RemoveClient(CSRTMMClient* client);
    void StatClients();

    // Notifies the clients in the order they were added, then gives every chunk back
    // and resets the heap; every block handed out before becomes invalid. The
    // argument is kept for callers; the clean-up is the same either way.
    void CleanHeap(int final);

    // Stores a debugging number (initially -1) and returns the previous one.
    static int CSSetMMBreak(int number);

    // The block size of a size class.
    static uint64_t BlockSizeOfClass(int sizeClass);
    // The class Malloc uses for size bytes, or -1 when no class holds them.
    static int ClassForRequest(uint64_t size);

private:
    // A free block: its header word links it to the next free block of its list.
    struct memory_block_struct {
        memory_block_struct* next;
    };
    struct Chunk {
        char* start;
        size_t bytes;
    };

    // Splits a leftover piece into free blocks of the largest classes that fit.
    void rebin(char* piece, long length);
    // Merges adjacent free blocks of classes 2 and up and rebins them.
    void compact_memory();
    // Makes a free block of class sizeClass or larger the carving area (compacting
    // once when there is none); leaves no carving area when nothing is found.
    void find_more_memory(long sizeClass);
    bool block_is_free(const memory_block_struct* block) const;
    // The carving area for a block of blockSize bytes: a new chunk, else free memory.
    bool RefillCarvingArea(int sizeClass, uint64_t blockSize);
    bool TakeChunk(uint64_t blockSize);
    void ReleaseChunks();
    // True for an address inside one of this heap's chunks. Gaps between chunks may
    // be uncommitted, so a header is read only after this test.
    bool OwnsAddress(const void* address) const;
    void MarkChunk(const Chunk& chunk);
    // The class of a block in use from its header, or -1.
    static int LiveClassOf(const char* header);
    // The class of the block at header; a pointer outside the chunks, a freed block
    // and a damaged header report their texts and end the run.
    int CheckedClassOf(char* header, const char* bogus, const char* alreadyFree,
                       const char* corrupt) const;
    void Push(int sizeClass, void* block);
    CSRTArena& Arena();

    memory_block_struct* m_freeLists[kClassCount] = {};
    char* m_carve = nullptr;          // next free byte of the carving area
    int64_t m_carveLeft = -1;         // bytes left in it; -1 when there is none
    int64_t m_chunkCount = 0;
    int64_t m_liveObjects = 0;
    int64_t m_chunkBytes = 0;
    int64_t m_liveBytes = 0;          // block sizes, headers included
    int64_t m_peakBytes = 0;
    std::vector<Chunk> m_chunks;
    std::vector<uint64_t> m_ownedGranules; // one bit per arena granule of our chunks
    std::vector<CSRTMMClient*> m_clients; // notified in this order
    CSRTArena* m_arena;                   // not owned; resolved at the first chunk
};

// Owner of the run-time heap that holds signals, composite values, ranges and the
// light-weight arrays of a simulation. One global instance, CSMM, lives for the whole
// program; its destructor cleans and deletes the heap.
class CSRTMemoryManager {
public:
    CSRTMemoryManager(); // creates the heap when missing
    ~CSRTMemoryManager();
    CSRTMemoryManager(const CSRTMemoryManager&) = delete;
    CSRTMemoryManager& operator=(const CSRTMemoryManager&) = delete;

    // The run-time heap, created on first need.
    static CSMemoryHeap* GetHeap() { return myHeap ? myHeap : CreateHeap(); }
    static void AddClient(CSRTMMClient* client);
    static void RemoveClient(CSRTMMClient* client);
    // The free-list histogram and the statistics, on standard output.
    static void PrintStats();

    static void* AllocOne(unsigned int size) { return GetHeap()->Malloc(size); }
    static void* ReAllocOne(void* p, unsigned int size) { return GetHeap()->Realloc(p, size); }
    static void FreeOne(void* p) { GetHeap()->Free(p); }

    static CSMemoryHeap* myHeap; // owned

private:
    static CSMemoryHeap* CreateHeap();
};

extern CSRTMemoryManager CSMM;
