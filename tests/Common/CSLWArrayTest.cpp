// Light-weight arrays: block layout, growth steps, insertion and removal, the two
// heaps, and owned elements.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Common/CSLWArray.h"
#include "Common/CSMemoryHeap.h"
#include "Platform/BaseTypes.h"

namespace {

// Copies the live elements into a vector so a test can compare the whole contents in one check. An
// empty array has a null data pointer and a size of 0, which still yields an empty vector.
template <class T, int N>
std::vector<T> Contents(const CSLWArray<T, N>& array)
{
    return std::vector<T>(array.GetData(), array.GetData() + array.GetSize());
}

template <class T, int N>
const int32_t* HeaderOf(const CSLWArray<T, N>& array)
{
    // Steps back two 32-bit words from the first element, where the tests expect the block header:
    // word 0 holds the capacity and word 1 the count. It is only called on arrays that currently
    // hold a block.
    return reinterpret_cast<const int32_t*>(array.GetData()) - 2;
}

// The rounding table: requests up to 4 round to 2 or 4, then to 16, then to powers of two up to
// 128, then to 1024, then to powers of two up to 0x100000. Above that the steps are 0x40000, so
// 0x100001 gives 0x140000.
TEST(CSLWArrayTest, RoundCapacitySteps)
{
    struct Case {
        int n, capacity;
    } cases[] = {
        {1, 2},           {2, 2},           {3, 4},          {4, 4},
        {5, 16},          {16, 16},         {17, 32},        {127, 128},
        {128, 1024},      {1024, 1024},     {1025, 2048},    {0xFFFFF, 0x100000},
        {0x100000, 0x100000}, {0x100001, 0x140000},
    };
    for (const Case& c : cases)
        EXPECT_EQ((CSLWArray<int, 1>::RoundCapacity(c.n)), c.capacity) << c.n;
}

TEST(CSLWArrayTest, AddsGrowThroughTheCoarseStepsWithCountAndCapacityInFront)
{
    CSLWArray<int, 1> array;
    EXPECT_EQ(array.GetData(), nullptr);
    EXPECT_EQ(array.GetSize(), 0);
    std::vector<int> capacities;
    for (int i = 0; i < 1025; ++i) {
        EXPECT_EQ(array.Add(i * 3), i);
        if (capacities.empty() || capacities.back() != array.GetCapacity())
            capacities.push_back(array.GetCapacity());
    }
    // Growth by Add does not follow RoundCapacity. It goes 1, 2, 4, 16, then in steps of 16 up to
    // 128, then jumps to 1024 and doubles to 2048 for the 1025th element.
    EXPECT_EQ(capacities, (std::vector<int>{1, 2, 4, 16, 32, 48, 64, 80, 96, 112, 128, 1024, 2048}));
    // After 1025 adds the header shows capacity 2048 in front of count 1025.
    EXPECT_EQ(HeaderOf(array)[0], 2048);
    EXPECT_EQ(HeaderOf(array)[1], 1025);
    for (int i = 0; i < 1025; ++i)
        ASSERT_EQ(array[i], i * 3);
    array.Free();
    EXPECT_EQ(array.GetData(), nullptr);
    // A second Free on an array whose block is already gone is expected to do nothing.
    array.Free();
}

TEST(CSLWArrayTest, ElementWidthFollowsTheElementType)
{
    CSLWArray<WORD, 1> words;
    CSLWArray<void*, 0> pointers;
    words.Add(1);
    words.Add(2);
    pointers.Add(&words);
    pointers.Add(nullptr);
    // WORD elements sit 2 bytes apart and pointers 8 bytes apart. Pointer data must also be
    // 8-aligned, which the header of two 32-bit words keeps.
    EXPECT_EQ(reinterpret_cast<char*>(&words[1]) - reinterpret_cast<char*>(&words[0]), 2);
    EXPECT_EQ(reinterpret_cast<char*>(&pointers[1]) - reinterpret_cast<char*>(&pointers[0]), 8);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pointers.GetData()) % 8, 0u);
    EXPECT_EQ(pointers[0], &words);

    // The run-time heap holds the block of an N = 0 array.
    CSMemoryHeap* heap = CSRTMemoryManager::GetHeap();
    void* block = const_cast<int32_t*>(HeaderOf(pointers));
    EXPECT_EQ(heap->MMcheckValidPointer(block), 1);
    // The usable size is the 8-byte count and capacity header plus two 8-byte pointer slots, 24
    // bytes, so two adds made exactly room for two elements.
    EXPECT_EQ(CSMemoryHeap::AdjustSizeof(block, 0), 8u + 2 * 8u);
    pointers.Free();
    EXPECT_EQ(heap->MMcheckValidPointer(block), 0);
}

TEST(CSLWArrayTest, InsertAtAndRemoveKeepTheOrder)
{
    CSLWArray<int, 1> array;
    array.InsertAt(0, 5);
    array.InsertAt(0, 1);
    array.InsertAt(2, 9);
    array.InsertAt(1, 5);
    EXPECT_EQ(Contents(array), (std::vector<int>{1, 5, 5, 9}));

    array.Remove(5); // the last occurrence
    EXPECT_EQ(Contents(array), (std::vector<int>{1, 5, 9}));
    // Removing a value that is not present leaves the contents unchanged.
    array.Remove(42);
    EXPECT_EQ(Contents(array), (std::vector<int>{1, 5, 9}));
    array.Remove(1);
    array.Remove(9);
    EXPECT_EQ(Contents(array), (std::vector<int>{5}));
    array.Remove(5);
    // Removing the last remaining element releases the block, so the array is back to a null data
    // pointer.
    EXPECT_EQ(array.GetData(), nullptr) << "removing the last element frees the block";
    EXPECT_EQ(array.GetSize(), 0);
}

// SetCapacity takes the requested capacity as it is, without rounding: 10 stays 10. Shrinking to 4
// cuts the count to 4 and drops elements 4 to 9.
TEST(CSLWArrayTest, SetCapacityStartsCountedAndNeverLeavesTheCountAbove)
{
    CSLWArray<int, 0> array;
    array.SetCapacity(10);
    EXPECT_EQ(array.GetCapacity(), 10);
    EXPECT_EQ(array.GetSize(), 0) << "a fresh block has no elements";
    for (int i = 0; i < 10; ++i)
        array.Add(i);
    EXPECT_EQ(array.GetCapacity(), 10);
    array.SetCapacity(4);
    EXPECT_EQ(array.GetCapacity(), 4);
    EXPECT_EQ(Contents(array), (std::vector<int>{0, 1, 2, 3}));
    array.Add(4);
    // At capacity 4 with 4 elements, the fifth Add needs room for 5, and RoundCapacity(5) is 16.
    EXPECT_EQ(array.GetCapacity(), 16);
    EXPECT_EQ(Contents(array), (std::vector<int>{0, 1, 2, 3, 4}));
    array.Free();
}

TEST(CSLWArrayTest, OwningArrayDeletesItsElementsLastFirst)
{
    struct Tracked {
        Tracked(std::vector<int>& logIn, int idIn) : log(logIn), id(idIn) {}
        ~Tracked() { log.push_back(id); }
        std::vector<int>& log;
        int id;
    };
    std::vector<int> log;
    {
        // The owning array deletes its elements from the last to the first and passes over the
        // null entry. The log therefore reads 3, 2, 1.
        CSLWArrayPtr<Tracked*, 1> owned;
        owned.Add(new Tracked(log, 1));
        owned.Add(nullptr);
        owned.Add(new Tracked(log, 2));
        owned.Add(new Tracked(log, 3));
        // Moving leaves the source with no block, so each Tracked object is deleted once, by moved
        // only.
        CSLWArrayPtr<Tracked*, 1> moved(std::move(owned));
        EXPECT_EQ(owned.GetData(), nullptr);
        EXPECT_EQ(moved.GetSize(), 4);
    }
    EXPECT_EQ(log, (std::vector<int>{3, 2, 1}));
}

} // namespace
