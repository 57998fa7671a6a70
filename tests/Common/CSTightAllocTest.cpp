// Tight allocator: block sizes, pages and their release, foreign pointers, the block
// tree and the too-large request.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "Common/CSTightAlloc.h"
#include "TestSupport.h"

namespace {

// The arguments are shift, page bytes 2040 and the tree flag. Requests round up to a multiple of
// 8, so 17 gives 24, and a request equal to the page size still fits.
TEST(CSTightAllocTest, BlockSizesAreEightAlignedClasses)
{
    struct Case {
        int shift, request, blockSize;
    } cases[] = {
        {3, 1, 8},    {3, 8, 8},       {3, 9, 16},  {3, 17, 24},
        {2, 9, 16},   {0, 9, 16},      {2, 12, 16}, // shifts below 3 are raised to 3
        {3, 2040, 2040},
    };
    for (const Case& c : cases) {
        CSTightAlloc pool(c.shift, 2040, 0);
        void* block = pool.Allocate(c.request);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u);
        EXPECT_EQ(pool.GetSizeof(block), c.blockSize) << c.shift << "/" << c.request;
        // Writing the whole request shows every requested byte belongs to the block.
        std::memset(block, 0xAB, c.request);
        pool.Deallocate(block);
    }
}

TEST(CSTightAllocTest, OneAndEightShareTheEightByteClass)
{
    CSTightAlloc pool;
    char* a = static_cast<char*>(pool.Allocate(1));
    char* b = static_cast<char*>(pool.Allocate(8));
    EXPECT_EQ(pool.GetSizeof(a), 8);
    EXPECT_EQ(pool.GetSizeof(b), 8);
    EXPECT_EQ(a - b, 8) << "the highest block goes first, the next one below it";
    EXPECT_EQ(pool.GetPageBytes(), 2040);
    EXPECT_EQ(pool.GetLiveBytes(), 16);
    // One 2040-byte page holds 255 eight-byte blocks. Two are live, leaving 253 × 8 = 2024 free
    // bytes.
    EXPECT_EQ(pool.GetFreeBytes(), 2040 / 8 * 8 - 16);
    // Zero and negative sizes return null.
    EXPECT_EQ(pool.Allocate(0), nullptr);
    EXPECT_EQ(pool.Allocate(-5), nullptr);
}

TEST(CSTightAllocTest, FreeingEveryBlockOfAPageReleasesIt)
{
    CSTightAlloc pool(3, 2040, 0);
    std::vector<void*> blocks;
    for (int i = 0; i < 2040 / 680; ++i) // three 680-byte blocks fill one page
        blocks.push_back(pool.Allocate(680));
    // 100 rounds to 104, and one page holds 19 such blocks.
    void* other = pool.Allocate(100); // a second class, its own page
    ASSERT_EQ(pool.GetPageBytes(), 2 * 2040);
    for (void* block : blocks)
        pool.Deallocate(block);
    // Freeing all three 680-byte blocks gives their page back, while the peak remembers two pages.
    EXPECT_EQ(pool.GetPageBytes(), 2040);
    EXPECT_EQ(pool.GetPeakPageBytes(), 2 * 2040);
    // 18 free 104-byte blocks remain on the other page.
    EXPECT_EQ(pool.GetFreeBytes(), (2040 / 104 - 1) * 104) << "only the other page's blocks";
    EXPECT_EQ(pool.GetLiveBlocks(), 1);

    // A page with its blocks off the free list: the next request makes a new page.
    void* again = pool.Allocate(680);
    EXPECT_EQ(pool.GetPageBytes(), 2 * 2040);
    // The new page holds three 680-byte blocks, one taken, which adds two free blocks.
    EXPECT_EQ(pool.GetFreeBytes(), (2040 / 104 - 1) * 104 + 2 * 680);
    pool.Deallocate(again);
    pool.Deallocate(other);
    // With every block freed, both pages go back and all counters reach zero.
    EXPECT_EQ(pool.GetPageBytes(), 0);
    EXPECT_EQ(pool.GetFreeBytes(), 0);
    EXPECT_EQ(pool.GetLiveBytes(), 0);
}

TEST(CSTightAllocTest, ForeignAndInnerPointersChangeNothing)
{
    for (int keepTree : {0, 1}) {
        CSTightAlloc pool(3, 2040, keepTree);
        char* block = static_cast<char*>(pool.Allocate(64));
        int onStack = 0;
        std::vector<char> elsewhere(64);
        // None of these is the start of a live block, so each free leaves the counts as they were.
        for (void* foreign : {static_cast<void*>(&onStack), static_cast<void*>(elsewhere.data()),
                              static_cast<void*>(block + 8), static_cast<void*>(block + 2040)}) {
            pool.Deallocate(foreign);
            EXPECT_EQ(pool.GetLiveBlocks(), 1) << keepTree;
            EXPECT_EQ(pool.GetLiveBytes(), 64) << keepTree;
        }
        // A null pointer is ignored.
        pool.Deallocate(nullptr);
        EXPECT_EQ(pool.GetSizeof(block), 64);
        pool.Deallocate(block);
        EXPECT_EQ(pool.GetLiveBlocks(), 0);
    }
}

TEST(CSTightAllocTest, BlockTreeTellsLiveBlocksAndIgnoresASecondFree)
{
    CSTightAlloc pool(3, 2040, 1);
    void* a = pool.Allocate(24);
    void* b = pool.Allocate(24);
    pool.Deallocate(a);
    // With the tree on, a freed block reports size -1, and a second free of it changes nothing.
    EXPECT_EQ(pool.GetSizeof(a), -1);
    EXPECT_EQ(pool.GetSizeof(b), 24);
    pool.Deallocate(a);
    EXPECT_EQ(pool.GetLiveBlocks(), 1);
    // The freed block is handed out once, and the next request gets a different block.
    EXPECT_EQ(pool.Allocate(24), a) << "the freed block is reused once";
    EXPECT_NE(pool.Allocate(24), a);
}

TEST(CSTightAllocTest, DebugValuesAreStoredAndReturned)
{
    CSTightAlloc pool;
    int marker = 0;
    // Each setter returns the previous value. The pointer starts null and the number starts at -1.
    EXPECT_EQ(pool.SetDbgPtr(&marker), nullptr);
    EXPECT_EQ(pool.SetDbgPtr(nullptr), &marker);
    EXPECT_EQ(pool.SetDbgN(5), -1);
    EXPECT_EQ(pool.SetDbgN(0), 5);
}

TEST(CSTightAllocTest, RequestAboveThePageSizeAbortsWithItsMessage)
{
    std::string errorText;
    int status = korvantest::RunInChildCapturingStderr(
        [] {
            CSTightAlloc pool;
            // 2041 rounds up to 2048, which is over the 2040-byte page. The child dies by SIGABRT,
            // reported as the negative signal number, after printing the message.
            pool.Allocate(2041);
        },
        errorText);
    EXPECT_EQ(status, -SIGABRT);
    EXPECT_EQ(errorText,
              "Requesting too much memory from the storage allocator...2048 and max allowed is "
              "2040\n");
}

TEST(CSTightAllocTest, RandomUseKeepsContentsAndCounters)
{
    CSTightAlloc pool(3, 4088, 1);
    std::mt19937 random(7);
    struct Live {
        unsigned char* block;
        int size;
        unsigned char fill;
    };
    std::vector<Live> live;
    int64_t liveBytes = 0;
    for (int step = 0; step < 40000; ++step) {
        // About 55 percent of steps allocate, and every step allocates while nothing is live.
        // Sizes fall in 1 to 64 seven times in eight, and otherwise in 1 to 4088.
        if (live.empty() || random() % 100 < 55) {
            int size = 1 + static_cast<int>(random() % (random() % 8 ? 64 : 4088));
            auto* block = static_cast<unsigned char*>(pool.Allocate(size));
            ASSERT_NE(block, nullptr);
            // The fill byte comes from the step number, so blocks can be told apart and
            // overwriting shows up when a block is checked before it is freed.
            auto fill = static_cast<unsigned char>(step);
            std::memset(block, fill, size);
            live.push_back({block, size, fill});
            // The expected total uses the rounded block size from GetSizeof, the unit GetLiveBytes
            // counts in.
            liveBytes += pool.GetSizeof(block);
        } else {
            size_t victim = random() % live.size();
            Live entry = live[victim];
            for (int i = 0; i < entry.size; ++i)
                ASSERT_EQ(entry.block[i], entry.fill);
            liveBytes -= pool.GetSizeof(entry.block);
            pool.Deallocate(entry.block);
            // The last entry is moved into the freed slot, so removal does not shift the vector.
            live[victim] = live.back();
            live.pop_back();
        }
        ASSERT_EQ(pool.GetLiveBytes(), liveBytes);
    }
    EXPECT_EQ(pool.GetLiveBlocks(), static_cast<int64_t>(live.size()));
}

} // namespace
