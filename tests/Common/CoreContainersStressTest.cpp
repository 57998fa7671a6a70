// Differential stress: the heap, the red-black tree, the interning table and the open
// hash table against simple models, under random use.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Common/CSMemoryHeap.h"
#include "Common/CSOpenHash.h"
#include "Common/CSStringHash.h"
#include "RBTestTree.h"

namespace {

// One live heap block of the model: its fill byte checks that no other block wrote it.
struct LiveBlock {
    unsigned char* data;
    unsigned int size;
    // The byte every byte of the block was set to. It is the step number's low byte, so blocks
    // made at nearby steps differ, and a stray write from a neighbour shows up as a wrong byte.
    unsigned char fill;
};

// True when the n bytes at data all equal fill (one overlapping compare).
bool AllBytesAre(const unsigned char* data, size_t n, unsigned char fill)
{
    // The memcmp of data against data + 1 is zero only when each byte equals the next one, so once
    // data[0] equals fill, all n bytes do. For n = 3 it compares bytes 0–1 with bytes 1–2. A
    // zero-length block is always intact.
    return n == 0 || (data[0] == fill && std::memcmp(data, data + 1, n - 1) == 0);
}

void ExpectIntact(const LiveBlock& block)
{
    EXPECT_TRUE(AllBytesAre(block.data, block.size, block.fill))
        << "a " << block.size << "-byte block was overwritten";
}

unsigned int RandomSize(std::mt19937& random)
{
    // About 90% of sizes fall in 0..255, 9.5% in 0..8191 and 0.5% in 0..199999. Zero can come up
    // in every band, so zero-byte requests are exercised too.
    unsigned int pick = random() % 1000;
    if (pick < 900)
        return random() % 256;        // most run-time objects are small
    if (pick < 995)
        return random() % 8192;
    return random() % 200000;         // a few take their own chunk
}

TEST(CoreContainersStressTest, HeapAgainstAModel)
{
    CSMemoryHeap heap;
    // A fixed seed replays the same million steps on every run, so a failure reported at a step
    // recurs at that step.
    std::mt19937 random(20240611);
    std::vector<LiveBlock> live;
    // The model of the heap's active byte count. Each live block is charged the usable size
    // AdjustSizeof reports plus 8 bytes, and the end of the test compares the total with MMstats.
    int64_t liveBytes = 0;
    for (int step = 0; step < 1000000; ++step) {
        unsigned int action = random() % 100;
        // Actions 0..47 allocate, 48..92 free and 93..99 reallocate. An empty model always
        // allocates, since there is no victim to pick.
        if (live.empty() || action < 48) {
            unsigned int size = RandomSize(random);
            auto* data = static_cast<unsigned char*>(heap.Malloc(size));
            ASSERT_EQ(reinterpret_cast<uintptr_t>(data) % 8, 0u);
            // The size reported for the block may exceed the request but never falls short of it.
            ASSERT_GE(CSMemoryHeap::AdjustSizeof(data, 0), size);
            auto fill = static_cast<unsigned char>(step);
            std::memset(data, fill, size);
            live.push_back({data, size, fill});
            liveBytes += CSMemoryHeap::AdjustSizeof(data, 0) + 8;
            continue;
        }
        size_t victim = random() % live.size();
        LiveBlock& block = live[victim];
        ExpectIntact(block);
        // Stops at the first overwritten block instead of reporting the same damage again on every
        // later step.
        if (HasFailure())
            return;
        // The old charge is removed on both paths; the realloc path charges the new block again
        // afterwards.
        liveBytes -= CSMemoryHeap::AdjustSizeof(block.data, 0) + 8;
        if (action < 93) {
            heap.Free(block.data);
            // Moves the last entry into the victim's place and drops the last entry, so removal
            // costs O(1) and order in the model does not matter. When the victim is itself last,
            // it is assigned to itself and then dropped.
            block = live.back();
            live.pop_back();
            continue;
        }
        unsigned int size = RandomSize(random);
        auto* moved = static_cast<unsigned char*>(heap.Realloc(block.data, size));
        // The new block must hold the old fill in its first min(new, old) bytes: growing keeps
        // every old byte, while shrinking keeps the new size's worth.
        ASSERT_TRUE(AllBytesAre(moved, std::min(size, block.size), block.fill));
        // Refills the whole new size, including any grown tail, so later checks cover all of it.
        std::memset(moved, block.fill, size);
        block = {moved, size, block.fill};
        liveBytes += CSMemoryHeap::AdjustSizeof(moved, 0) + 8;
    }
    long objects, chunks, active, allocated, peak;
    heap.MMstats(&objects, &chunks, &active, &allocated, &peak);
    // objects must count the live blocks, active must equal the model's bytes, and peak must lie
    // between active and allocated.
    EXPECT_EQ(objects, static_cast<long>(live.size()));
    EXPECT_EQ(active, liveBytes);
    EXPECT_LE(active, peak);
    EXPECT_LE(peak, allocated);
    // Every block still live is checked once more before the heap is cleaned.
    for (const LiveBlock& block : live)
        ExpectIntact(block);
    heap.CleanHeap(1);
}

TEST(CoreContainersStressTest, RedBlackTreeAgainstStdSet)
{
    IntTree tree;
    std::set<int> model;
    std::mt19937 random(99);
    for (int step = 0; step < 20000; ++step) {
        // Keys run 0..999 over 20000 steps. Each step removes a present key or inserts an absent
        // one, so every key toggles many times and both the insert and the remove rebalancing run.
        int key = static_cast<int>(random() % 1000);
        if (IntNode* node = tree.Find(key)) {
            ASSERT_TRUE(model.count(key));
            // Unlink only detaches the node, so it is deleted here.
            tree.Unlink(node);
            delete node;
            model.erase(key);
        } else {
            ASSERT_FALSE(model.count(key));
            tree.Insert(key);
            model.insert(key);
        }
        // Checking after every step ties a broken rule to the step that broke it.
        std::string problem = tree.Check();
        ASSERT_EQ(problem, "") << "step " << step;
        ASSERT_EQ(tree.GetNumItems(), model.size());
    }
    EXPECT_EQ(tree.KeysAscending(), std::vector<int>(model.begin(), model.end()));
}

TEST(CoreContainersStressTest, InterningAcrossTableGrowthsKeepsEveryPointer)
{
    constexpr int kNames = 200000;
    // The table is shared by the whole test program, so its size is read first and growth is
    // judged against that value.
    int slotsBefore = CSStringHash::GetSlotCount();
    std::vector<std::string> names;
    std::vector<const char*> interned;
    names.reserve(kNames);
    interned.reserve(kNames);
    for (int i = 0; i < kNames; ++i) {
        // 7919 shares no factor with 200000 (2^6·5^5), so i*7919 % kNames takes each value
        // 0..199999 exactly once. All names therefore differ and arrive in scrambled order, and
        // 199999*7919 stays below 2^31. For i = 1 the name is "stress_7919_x"; for i = 3 it is
        // "stress_23757_Y".
        names.push_back("stress_" + std::to_string(i * 7919 % kNames) + (i % 3 ? "_x" : "_Y"));
        interned.push_back(CSStringHash::Get(names.back().c_str()));
    }
    EXPECT_GE(CSStringHash::GetSlotCount(), 4 * slotsBefore) << "at least two growths";
    // After the growths, every pointer handed out earlier must still hold its text. Both Lookup
    // and a second Get must return that same pointer rather than a new copy.
    for (int i = 0; i < kNames; ++i) {
        ASSERT_STREQ(interned[i], names[i].c_str());
        ASSERT_EQ(CSStringHash::Lookup(names[i].c_str()), interned[i]);
        ASSERT_EQ(CSStringHash::Get(names[i].c_str()), interned[i]);
    }
}

struct Number {
    explicit Number(int valueIn) : value(valueIn) {}
    void GetHashValues(unsigned int& start, unsigned int& step) const
    {
        start = 0;
        step = 1;
        auto v = static_cast<unsigned int>(value);
        // With start 0 and step 1 these reduce to start = v and step = 9 ^ (v >> 3). Value 20
        // gives start 20 and step 9 ^ 2 = 11, and values 0..7 all share step 9.
        start = start ^ (start << 2) ^ v;
        step = step ^ (step << 3) ^ (v >> 3);
    }
    // Equality compares the value only, so a fresh Number holding a stored value finds the stored
    // object.
    int IsEqual(const Number* other) const { return value == other->value; }
    int value;
};

TEST(CoreContainersStressTest, OpenHashGrowingPastItsFirstResize)
{
    CSOpenHash<Number> table(5, 0.75f);
    // Every Number made here lives until the test ends, including duplicates FindOrAdd rejected
    // and objects that were removed. No pointer in the table or in the model can dangle.
    std::vector<std::unique_ptr<Number>> owned;
    std::vector<Number*> stored(5000, nullptr); // the canonical object per value, as the model
    size_t modelCount = 0;
    std::mt19937 random(5);
    for (int step = 0; step < 60000; ++step) {
        int value = static_cast<int>(random() % stored.size());
        // A present value is removed one time in four; otherwise a fresh object holding the value
        // goes to FindOrAdd.
        if (stored[value] && random() % 4 == 0) {
            ASSERT_EQ(table.Remove(stored[value]), 1);
            stored[value] = nullptr;
            --modelCount;
            continue;
        }
        owned.push_back(std::make_unique<Number>(value));
        // FindOrAdd returns the equal entry already stored, or else adds the argument and returns
        // it.
        Number* result = table.FindOrAdd(owned.back().get());
        if (stored[value]) {
            ASSERT_EQ(result, stored[value]);
        } else {
            ASSERT_EQ(result, owned.back().get());
            stored[value] = result;
            ++modelCount;
        }
        ASSERT_EQ(table.GetCount(), modelCount);
    }
    // The 5000-value workload must have grown the table well past its starting size.
    EXPECT_GT(table.GetSize(), 64u);
    std::set<Number*> walked;
    unsigned int position = 0xFFFFFFFF;
    // Walks the table with Next, starting from 0xFFFFFFFF, until it yields null. Each entry must
    // come up exactly once, and together they must be exactly the model's live objects.
    while (Number* entry = table.Next(position))
        EXPECT_TRUE(walked.insert(entry).second);
    std::set<Number*> expected;
    for (Number* entry : stored) {
        if (entry)
            expected.insert(entry);
    }
    EXPECT_EQ(walked, expected);
}

} // namespace
