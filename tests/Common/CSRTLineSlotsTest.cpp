// Line-aligned slots of the run-time heap: alignment, reuse of released slots, blocks
// given back with the last slot and forgotten with a cleaned heap; sources in them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "Common/CSMemoryHeap.h"
#include "Common/CSRTLineSlots.h"

namespace {

// A heap of the test's own stands in for the run-time heap while the pool lives.
class CSRTLineSlotsTest : public ::testing::Test {
protected:
    void SetUp() override { m_global = std::exchange(CSRTMemoryManager::myHeap, &m_heap); }
    void TearDown() override
    {
        m_heap.CleanHeap(1);
        CSRTMemoryManager::myHeap = m_global;
    }
    long LiveBlocks() const
    {
        long objects = 0, chunks = 0, active = 0, allocated = 0, peak = 0;
        m_heap.MMstats(&objects, &chunks, &active, &allocated, &peak);
        return objects;
    }
    static uintptr_t Address(const void *slot) { return reinterpret_cast<uintptr_t>(slot); }

    CSMemoryHeap m_heap;
    CSMemoryHeap *m_global = nullptr;
};

TEST_F(CSRTLineSlotsTest, SlotsStartLinesAreDistinctAndLieInTheHeap)
{
    CSRTLineSlots slots;
    // More than one block's worth, so that a second block is carved as well.
    const int count =
        2 * static_cast<int>(CSRTLineSlots::kBlockRequest / CSRTLineSlots::kSlotBytes);
    std::vector<void *> taken;
    std::set<uintptr_t> lines;
    for (int i = 0; i < count; ++i) {
        void *slot = slots.Allocate();
        EXPECT_EQ(Address(slot) % CSRTLineSlots::kSlotBytes, 0u) << "slot " << i;
        lines.insert(Address(slot));
        taken.push_back(slot);
    }
    EXPECT_EQ(lines.size(), taken.size()) << "no slot is handed out twice";
    EXPECT_GE(slots.GetBlockCount(), 2);
    EXPECT_EQ(slots.GetSlotsInUse(), count);
    for (int i = 1; i < count; ++i) {
        const uintptr_t a = Address(taken[i - 1]), b = Address(taken[i]);
        EXPECT_TRUE(b - a >= CSRTLineSlots::kSlotBytes || a - b >= CSRTLineSlots::kSlotBytes)
            << "slots " << i - 1 << " and " << i << " overlap";
    }
    // Writing every byte of every slot keeps the heap's own records intact.
    for (void *slot : taken)
        std::fill_n(static_cast<unsigned char *>(slot), CSRTLineSlots::kSlotBytes, 0xEE);
    for (void *slot : taken)
        slots.Release(slot);
    EXPECT_EQ(slots.GetSlotsInUse(), 0);
}

TEST_F(CSRTLineSlotsTest, AReleasedSlotIsTakenFirstAndTheLastReleaseReturnsTheBlocks)
{
    const long before = LiveBlocks();
    CSRTLineSlots slots;
    void *first = slots.Allocate();
    void *second = slots.Allocate();
    EXPECT_EQ(LiveBlocks(), before + 1) << "one heap block holds both slots";
    slots.Release(first);
    EXPECT_EQ(slots.Allocate(), first) << "the released slot comes back first";
    slots.Release(second);
    EXPECT_EQ(slots.GetBlockCount(), 1) << "a slot still in use keeps the block";
    slots.Release(first);
    EXPECT_EQ(slots.GetBlockCount(), 0);
    EXPECT_EQ(LiveBlocks(), before) << "the block went back to the heap";
    slots.Release(nullptr);
    EXPECT_EQ(slots.GetSlotsInUse(), 0);
}

TEST_F(CSRTLineSlotsTest, ACleanedHeapTakesTheBlocksWithIt)
{
    CSRTLineSlots slots;
    slots.Allocate();
    slots.Allocate();
    m_heap.CleanHeap(0);
    EXPECT_EQ(slots.GetBlockCount(), 0) << "no block of the emptied heap is kept";
    EXPECT_EQ(slots.GetSlotsInUse(), 0);
    void *fresh = slots.Allocate();
    EXPECT_EQ(Address(fresh) % CSRTLineSlots::kSlotBytes, 0u);
    EXPECT_EQ(slots.GetBlockCount(), 1) << "a new block serves the next slot";
    slots.Release(fresh);
    EXPECT_EQ(slots.GetBlockCount(), 0);
}

} // namespace
