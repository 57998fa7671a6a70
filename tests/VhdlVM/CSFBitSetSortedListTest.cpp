// The kernel's update sets: ascending order in the list and in the bit-set form, keys
// inserted while the set is drained, overflow, and sizing.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "VhdlVM/CSFBitSetSortedList.h"

namespace {

using Set = CSFBitSetSortedList<int, 5, 256>;

// Records the keys; may insert further keys when it meets one.
struct Drain : CSFBitSetIterAction {
    std::vector<int> keys;
    std::function<void(int)> onKey;
    // Each key reaches onKey after being recorded, so a test can insert further keys while the set
    // is drained.
    void Action(int key) override
    {
        keys.push_back(key);
        if (onKey)
            onKey(key);
    }
};

TEST(CSFBitSetSortedList, CapacityIsFivePercentCapped)
{
    struct Case {
        int bits, capacity;
    } cases[] = {{0, 0}, {19, 0}, {20, 1}, {100, 5}, {5119, 255}, {100000, 256}};
    for (const Case &c : cases)
        EXPECT_EQ(Set(c.bits).GetCapacity(), c.capacity) << c.bits;
    // The cap is the template's third argument, here 128.
    EXPECT_EQ((CSFBitSetSortedList<int, 5, 128>(100000).GetCapacity()), 128);
}

TEST(CSFBitSetSortedList, ListDrainIsAscendingAndTakesLateKeysInOrder)
{
    Set set(200); // capacity 10
    // The key 3 is inserted twice but listed once, so four keys are listed.
    for (int key : {7, 3, 9, 5, 3})
        set.Insert(key);
    EXPECT_EQ(set.GetListCount(), 4) << "a key is listed once";
    Drain drain;
    // Key 4 is inserted while 5 is handled. It comes out right after 5 and before 7, though it is
    // smaller than 5.
    drain.onKey = [&](int key) {
        if (key == 5)
            set.Insert(4);
    };
    set.Iterate(&drain);
    EXPECT_EQ(drain.keys, (std::vector<int>{3, 5, 4, 7, 9}));
    EXPECT_EQ(set.GetListCount(), 0);
    // The drain clears every key's bit as well as the list.
    for (int key : {3, 4, 5, 7, 9})
        EXPECT_FALSE(set.IsSet(key));

    Drain again;
    set.Iterate(&again);
    EXPECT_TRUE(again.keys.empty()) << "the drain emptied the set";
    set.Insert(9);
    set.Iterate(&again);
    EXPECT_EQ(again.keys, std::vector<int>{9}) << "nodes went back to the free list";
}

TEST(CSFBitSetSortedList, OneKeyPastTheCapacityWalksTheBitSet)
{
    // 100 bits give a capacity of 5, and six keys are inserted.
    Set set(100); // capacity 5
    for (int key : {60, 2, 99, 40, 13, 7})
        set.Insert(key);
    // The count still reaches 6 after the list's capacity is passed.
    EXPECT_EQ(set.GetListCount(), 6);
    Drain drain;
    set.Iterate(&drain);
    // Past the capacity the keys come from the bit set, still ascending.
    EXPECT_EQ(drain.keys, (std::vector<int>{2, 7, 13, 40, 60, 99}));
}

TEST(CSFBitSetSortedList, ATinySetAlwaysWalksTheBitSet)
{
    // 10 bits give a capacity of 0, so no key fits in the list and every drain walks the bit set.
    Set set(10); // capacity 0
    set.Insert(8);
    set.Insert(1);
    Drain drain;
    set.Iterate(&drain);
    EXPECT_EQ(drain.keys, (std::vector<int>{1, 8}));
}

// A design with a single signal sizes its sets for key 0 only.
TEST(CSFBitSetSortedList, ResizedForKeyZeroHoldsIt)
{
    // A set of 0 bits still holds key 0.
    Set set(0);
    set.Insert(0);
    EXPECT_TRUE(set.IsSet(0));
    Drain drain;
    set.Iterate(&drain);
    EXPECT_EQ(drain.keys, std::vector<int>{0});
}

TEST(CSFBitSetSortedList, KeysInsertedBehindTheBitSetWalkAreNotLost)
{
    // 1000 bits give a capacity of 50, and the 60 keys 500 to 559 pass it, so the drain walks the
    // bit set.
    Set set(1000); // capacity 50
    for (int key = 500; key < 560; ++key)
        set.Insert(key);
    Drain drain;
    drain.onKey = [&](int key) {
        if (key == 530) {
            set.Insert(10);  // behind the walk
            set.Insert(700); // ahead of it
        }
    };
    set.Iterate(&drain);
    // The 60 inserted keys plus 700 and 10 make 62.
    ASSERT_EQ(drain.keys.size(), 62u);
    // Key 530 is at index 30, so the walk goes on at 531 after the late inserts.
    EXPECT_EQ(drain.keys[31], 531);
    // Key 700 lies ahead of the walk and comes after 559, at index 60.
    EXPECT_EQ(drain.keys[60], 700);
    EXPECT_EQ(drain.keys[61], 10) << "handled in a further walk, not dropped by the reset";
    EXPECT_FALSE(set.IsSet(10));
}

TEST(CSFBitSetSortedList, OverflowDuringAListDrainFinishesInTheBitSet)
{
    // Capacity 5, with two keys listed.
    Set set(100); // capacity 5
    set.Insert(50);
    set.Insert(20);
    Drain drain;
    drain.onKey = [&](int key) {
        if (key == 20) {
            // Six more keys make eight, past the capacity, while the list drain is at 20.
            for (int late : {90, 10, 30, 60, 70, 80})
                set.Insert(late);
        }
    };
    set.Iterate(&drain);
    // After 20 the drain goes on ascending through all remaining keys, including 10, which is
    // smaller than 20.
    EXPECT_EQ(drain.keys, (std::vector<int>{20, 10, 30, 50, 60, 70, 80, 90}));
}

TEST(CSFBitSetSortedList, ResizeAndClearStartEmpty)
{
    // 40 bits give a capacity of 2.
    Set set(40);
    set.Insert(3);
    set.Clear();
    EXPECT_FALSE(set.IsSet(3));
    set.Resize(4000);
    // Resizing recomputes the capacity: 4000 × 5 / 100 = 200.
    EXPECT_EQ(set.GetCapacity(), 200);
    // 3999 is the highest key the resized set can hold.
    set.Insert(3999);
    Drain drain;
    set.Iterate(&drain);
    EXPECT_EQ(drain.keys, std::vector<int>{3999});
}

} // namespace
