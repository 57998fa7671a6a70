// Run-time heap: the 8-byte-header size classes, chunks, free-list reuse, realloc,
// the CSMEM000 checks, compaction, clients and statistics.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Common/CSError.h"
#include "Common/CSMemoryHeap.h"
#include "Common/CSRTRef.h"
#include "TestSupport.h"

namespace {

// Each test runs with m_out as the error stream and an exit that throws, so a CSMEM000 report can
// be caught and read. TearDown gives the heap's memory back with CleanHeap(1) and resets the error
// state for the next test.
class CSMemoryHeapTest : public ::testing::Test {
protected:
    void SetUp() override { CSError::InstallStream(&m_out); }
    void TearDown() override
    {
        m_heap.CleanHeap(1);
        CSError::UnInstallStream();
        CSError::ClearErrors();
    }
    // Runs a step that must report CSMEM000 with text and end the run.
    void ExpectFailure(const std::function<void()>& step, const std::string& text)
    {
        // Clears earlier output so each case compares only its own report.
        m_out.str("");
        EXPECT_THROW(step(), korvantest::ExitCalled) << text;
        // The report must match the whole text exactly, including the code 0 and the closing
        // newline.
        EXPECT_EQ(m_out.str(), "Internal Error: Code= 0, Message = " + text + "\n");
    }
    struct Stats {
        long objects, chunks, active, allocated, peak;
    };
    // Reads the object count, chunk count, active bytes, allocated bytes and peak active bytes
    // through one MMstats call.
    Stats StatsOf(const CSMemoryHeap& heap)
    {
        Stats s{};
        heap.MMstats(&s.objects, &s.chunks, &s.active, &s.allocated, &s.peak);
        return s;
    }
    // open_memstream gathers what MMprintStats writes into a malloc'd buffer. Text and length are
    // final only after fclose, and the buffer is released with free.
    static std::string PrintedStats(const CSMemoryHeap& heap)
    {
        char* text = nullptr;
        size_t length = 0;
        FILE* memory = open_memstream(&text, &length);
        heap.MMprintStats(memory);
        std::fclose(memory);
        std::string printed(text, length);
        std::free(text);
        return printed;
    }

    std::ostringstream m_out;
    korvantest::ScopedThrowingExit m_exit;
    CSMemoryHeap m_heap;
};

// The block size is the request plus an 8-byte header, rounded up to a size class. Classes step by
// 8 bytes up to 256 bytes, so class n is 8n bytes and a request of 9 needs 17 bytes, giving class
// 3 of 24 bytes. Above 256 the steps widen: 249 + 8 = 257 goes to class 33 of 384 bytes.
TEST_F(CSMemoryHeapTest, RequestsMapToTheEightByteHeaderClasses)
{
    struct Case {
        uint64_t request;
        int sizeClass;
        uint64_t blockSize;
    } cases[] = {
        {0, 1, 8},          {1, 2, 16},         {8, 2, 16},          {9, 3, 24},
        {248, 32, 256},     {249, 33, 384},     {376, 33, 384},      {377, 34, 512},
        {760, 35, 768},     {1016, 36, 1024},   {1017, 37, 1536},    {2040, 38, 2048},
        {4088, 40, 4096},   {70000, 49, 98304}, {(1u << 31) - 8, 78, 1ull << 31},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CSMemoryHeap::ClassForRequest(c.request), c.sizeClass) << c.request;
        EXPECT_EQ(CSMemoryHeap::BlockSizeOfClass(c.sizeClass), c.blockSize) << c.sizeClass;
        // The table only checks the class of requests above 70000; it does not allocate for them.
        if (c.request > 70000)
            continue;
        void* block = m_heap.Malloc(static_cast<unsigned int>(c.request));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u);
        // AdjustSizeof with 0 gives the usable bytes, the block size less the 8-byte header: 8 for
        // request 0, 16 for request 1.
        EXPECT_EQ(CSMemoryHeap::AdjustSizeof(block, 0), c.blockSize - 8) << c.request;
        std::memset(block, 0x5A, c.request);
    }
    // 2^31 - 8 plus the header exactly fills the largest class. One byte more fits no class, and
    // the result is -1.
    EXPECT_EQ(CSMemoryHeap::ClassForRequest((1u << 31) - 7), -1);
    EXPECT_EQ(CSMemoryHeap::AdjustSizeof(nullptr, 0), 0u);
}

TEST_F(CSMemoryHeapTest, ChunksAreTakenInSixtyFourKilobyteUnits)
{
    m_heap.Malloc(10);
    Stats first = StatsOf(m_heap);
    EXPECT_EQ(first.chunks, 1);
    // A 10-byte request takes one 65536-byte chunk, but the active count grows only by its 24-byte
    // block.
    EXPECT_EQ(first.allocated, 65536);
    EXPECT_EQ(first.objects, 1);
    EXPECT_EQ(first.active, 24);

    // Chunks come in multiples of 65536 bytes: a 98304-byte block is 1.5 units, so it needs a
    // chunk of 2 units, 131072 bytes.
    m_heap.Malloc(70000); // a 98304-byte block needs a 131072-byte chunk
    Stats second = StatsOf(m_heap);
    EXPECT_EQ(second.chunks, 2);
    EXPECT_EQ(second.allocated, 65536 + 131072);
    EXPECT_EQ(second.active, 24 + 98304);
    EXPECT_EQ(second.peak, 24 + 98304);
}

// Free blocks of one class are handed out again last freed first. Free(nullptr) is expected to do
// nothing.
TEST_F(CSMemoryHeapTest, FreedBlocksComeBackLastFreedFirst)
{
    void* a = m_heap.Malloc(40);
    void* b = m_heap.Malloc(40);
    m_heap.Free(a);
    m_heap.Free(b);
    m_heap.Free(nullptr);
    EXPECT_EQ(StatsOf(m_heap).objects, 0);
    // Requests of 33 and 40 both need at most 48 bytes with the header, so they share the class
    // that a and b came from.
    EXPECT_EQ(m_heap.Malloc(33), b) << "same class (48 bytes)";
    EXPECT_EQ(m_heap.Malloc(40), a);
    // The peak stays at the two 48-byte blocks that were live at once, 96 bytes.
    EXPECT_EQ(StatsOf(m_heap).peak, 96);
}

TEST_F(CSMemoryHeapTest, ReallocKeepsThePointerWhileTheClassHoldsTheSize)
{
    auto* p = static_cast<unsigned char*>(m_heap.Malloc(10)); // 24-byte block, 16 usable
    for (int i = 0; i < 16; ++i)
        p[i] = static_cast<unsigned char>(i + 1);
    // A block of 24 bytes has 16 usable bytes, so Realloc to 16 returns the same pointer. Realloc
    // to 17 needs 25 bytes, moves to a 32-byte block and copies the 16 old bytes.
    EXPECT_EQ(m_heap.Realloc(p, 16), p);
    auto* grown = static_cast<unsigned char*>(m_heap.Realloc(p, 17));
    ASSERT_NE(grown, p);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(grown[i], i + 1);
    EXPECT_EQ(StatsOf(m_heap).objects, 1) << "the old block was freed";
    // The old 24-byte block went onto the free list, and the next 10-byte request gets it back.
    EXPECT_EQ(m_heap.Malloc(10), p);
    // Realloc of a null pointer acts as a fresh allocation.
    void* fresh = m_heap.Realloc(nullptr, 100);
    EXPECT_EQ(m_heap.MMcheckValidPointer(fresh), 1);

    // Calloc(7, 9) hands out 63 bytes, all zero.
    auto* zeroed = static_cast<unsigned char*>(m_heap.Calloc(7, 9));
    for (int i = 0; i < 63; ++i)
        EXPECT_EQ(zeroed[i], 0);
}

// The cases separate the CSMEM000 reports. A pointer already freed gives "already free". A pointer
// outside the heap, or one not 8-aligned, gives "bogus". An aligned pointer inside a live block
// but not at its start gives "corrupt". A size that fits no class gives "out of memory". The
// Calloc case multiplies 0x10000 by 0x10001, which needs more than 32 bits, and must fail instead
// of wrapping to a small size.
TEST_F(CSMemoryHeapTest, InconsistentPointersReportCsmem000)
{
    char* live = static_cast<char*>(m_heap.Malloc(64));
    char* freed = static_cast<char*>(m_heap.Malloc(64));
    m_heap.Free(freed);
    int onStack = 0;
    std::vector<char> elsewhere(64);
    struct Case {
        std::function<void()> step;
        const char* text;
    } cases[] = {
        {[&] { m_heap.Free(freed); }, "attempt to free() pointer which is already free"},
        {[&] { m_heap.Free(&onStack); }, "attempt to free() bogus pointer"},
        {[&] { m_heap.Free(elsewhere.data()); }, "attempt to free() bogus pointer"},
        {[&] { m_heap.Free(live + 4); }, "attempt to free() bogus pointer"}, // not 8-aligned
        {[&] { m_heap.Free(live + 16); }, "attempt to free() corrupt pointer"},
        {[&] { m_heap.Realloc(freed, 8); }, "attempt to realloc() an already free pointer"},
        {[&] { m_heap.Realloc(&onStack, 8); }, "attempt to realloc() bogus pointer"},
        {[&] { m_heap.Realloc(live + 16, 8); }, "attempt to realloc() corrupt pointer"},
        {[&] { m_heap.Malloc(0xFFFFFFFFu); }, "out of memory"},
        {[&] { m_heap.Calloc(0x10000, 0x10001); }, "out of memory"}, // product above 32 bits
    };
    for (const Case& c : cases)
        ExpectFailure(c.step, c.text);
    // After all the failed calls, only the start of the live block counts as valid, and one object
    // stays in use.
    EXPECT_EQ(m_heap.MMcheckValidPointer(live), 1);
    EXPECT_EQ(m_heap.MMcheckValidPointer(freed), 0);
    EXPECT_EQ(m_heap.MMcheckValidPointer(live + 16), 0);
    EXPECT_EQ(m_heap.MMcheckValidPointer(&onStack), 0);
    EXPECT_EQ(StatsOf(m_heap).objects, 1);
}

TEST_F(CSMemoryHeapTest, ExhaustedArenaCompactsFreeBlocksThenReportsOutOfMemory)
{
    // Five granules give one guard granule and room for four 64K chunks, so the heap cannot take a
    // fifth chunk.
    CSRTArena arena(5 * CSRTArena::kGranule); // a guard granule and four chunks
    CSMemoryHeap heap(&arena);
    std::vector<void*> blocks;
    // 120 bytes plus the header is 128, so 2048 blocks exactly fill four 65536-byte chunks.
    for (int i = 0; i < 4 * 65536 / 128; ++i) // 120 bytes: 128-byte blocks fill the chunks
        blocks.push_back(heap.Malloc(120));
    EXPECT_EQ(StatsOf(heap).chunks, 4);
    for (void* block : blocks)
        heap.Free(block);

    // No chunk is left: the 2048 free 128-byte blocks merge into one carving area.
    char* big = static_cast<char*>(heap.Malloc(1000));
    EXPECT_EQ(heap.MMcheckValidPointer(big), 1);
    // The 1000-byte request is served from the merged free space, so no new chunk is taken.
    EXPECT_EQ(StatsOf(heap).chunks, 4);
    std::memset(big, 1, 1000);
    char* wide = static_cast<char*>(heap.Malloc(150000)); // merged space serves it too
    EXPECT_EQ(heap.MMcheckValidPointer(wide), 1);

    // After 1024 and 150000-odd bytes have been carved from the 262144 bytes of the four chunks,
    // 100000 more no longer fit, and the heap reports out of memory.
    ExpectFailure([&] { heap.Malloc(100000); }, "out of memory");
    heap.CleanHeap(1);
    // CleanHeap(1) gives every committed byte back to the arena.
    EXPECT_EQ(arena.GetCommittedBytes(), 0u);
}

// Clients are told in the order they were added, and a removed client is never told. StatClients
// calls PrintStats, which logs 100 plus the id.
TEST_F(CSMemoryHeapTest, CleanHeapTellsClientsInOrderAndGivesEverythingBack)
{
    struct Client : CSRTMMClient {
        Client(std::vector<int>& logIn, int idIn, CSMemoryHeap* heapIn)
            : log(logIn), id(idIn), heap(heapIn)
        {}
        void OnCleanHeap() override
        {
            log.push_back(id);
            if (heap)
                heap->RemoveClient(this); // leaving while being told is allowed
        }
        void PrintStats() override { log.push_back(100 + id); }
        std::vector<int>& log;
        int id;
        CSMemoryHeap* heap;
    };
    std::vector<int> log;
    Client first(log, 1, nullptr), second(log, 2, &m_heap), third(log, 3, nullptr);
    Client removed(log, 4, nullptr);
    m_heap.AddClient(&first);
    m_heap.AddClient(&second);
    m_heap.AddClient(&removed);
    m_heap.AddClient(&third);
    m_heap.RemoveClient(&removed);
    m_heap.StatClients();
    EXPECT_EQ(log, (std::vector<int>{101, 102, 103}));
    log.clear();

    for (int i = 0; i < 1000; ++i)
        m_heap.Malloc(static_cast<unsigned int>(i));
    m_heap.CleanHeap(1);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
    // After CleanHeap every figure in the printed line is 0.
    EXPECT_EQ(PrintedStats(m_heap),
              "# Memory use: 0K bytes (0 objects) active out of 0K bytes allocated (0K)\n");
    log.clear();
    m_heap.CleanHeap(1);
    // The client that removed itself is no longer told on the second clean.
    EXPECT_EQ(log, (std::vector<int>{1, 3}));
    // The clients are locals, and TearDown cleans the heap again, so the remaining clients are
    // removed before they go out of scope.
    m_heap.RemoveClient(&first);
    m_heap.RemoveClient(&third);
}

TEST_F(CSMemoryHeapTest, StatisticsAndHistogramTexts)
{
    std::vector<void*> blocks;
    for (int i = 0; i < 3000; ++i)
        blocks.push_back(m_heap.Malloc(100)); // 112-byte blocks
    // 3000 blocks of 112 bytes are 336000 bytes, printed as 328K. They need six 64K chunks, 384K
    // in all. The figure in parentheses is the peak, also 328K.
    EXPECT_EQ(PrintedStats(m_heap),
              "# Memory use: 328K bytes (3000 objects) active out of 384K bytes allocated "
              "(328K)\n");
    m_heap.Free(blocks[0]);
    m_heap.Free(blocks[1]);
    testing::internal::CaptureStderr();
    m_heap.free_list_histogram();
    std::string histogram = testing::internal::GetCapturedStderr();
    // Bin 14 holds 112-byte blocks, since classes up to 256 bytes are 8 bytes apart. The two freed
    // blocks are its only entries, and the histogram is written to stderr.
    EXPECT_NE(histogram.find("free_list bin 14 (size   112) has 2 objects\n"), std::string::npos)
        << histogram;
}

TEST_F(CSMemoryHeapTest, BreakNumberIsStoredAndReturned)
{
    int previous = CSMemoryHeap::CSSetMMBreak(12);
    // CSSetMMBreak returns the previous value, so setting the old value back leaves the break
    // number unchanged for later tests.
    EXPECT_EQ(CSMemoryHeap::CSSetMMBreak(previous), 12);
}

TEST_F(CSMemoryHeapTest, RunTimeManagerOwnsOneHeapForClientsAndBlocks)
{
    CSMemoryHeap* heap = CSRTMemoryManager::GetHeap();
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(CSRTMemoryManager::myHeap, heap);
    void* block = CSRTMemoryManager::AllocOne(30);
    EXPECT_EQ(heap->MMcheckValidPointer(block), 1);
    block = CSRTMemoryManager::ReAllocOne(block, 300);
    // Reallocating to 300 needs 308 bytes, which fall in the 384-byte class, so 376 bytes are
    // usable.
    EXPECT_EQ(CSMemoryHeap::AdjustSizeof(block, 0), 376u);
    CSRTMemoryManager::FreeOne(block);
    EXPECT_EQ(heap->MMcheckValidPointer(block), 0);
}

} // namespace
