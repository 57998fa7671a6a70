// Open hash table: interning of equal objects, growth, iteration, deleted markers,
// rebuilds and the size limit.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <vector>

#include "Common/CSError.h"
#include "Common/CSOpenHash.h"
#include "TestSupport.h"

namespace {

// A test element: equal values are the same item. Colliding items all share one
// probe path, which makes the slot order of a path observable.
struct Item {
    explicit Item(int valueIn, bool collideIn = false) : value(valueIn), collide(collideIn) {}
    // Colliding items keep start 0 and step 1, so they all probe slots 0, 1, 2 and so on. Other
    // items use start v and step 9 ^ v; for example, value 42 gives start 42 and step 35.
    void GetHashValues(unsigned int& start, unsigned int& step) const
    {
        start = 0;
        step = 1;
        if (collide)
            return;
        unsigned int v = static_cast<unsigned int>(value);
        start = start ^ (start << 2) ^ v;
        step = step ^ (step << 3) ^ v;
    }
    // Only the value is compared, so two separate Items with the same value count as equal.
    int IsEqual(const Item* other) const { return value == other->value; }

    int value;
    bool collide;
};

using Table = CSOpenHash<Item>;

// The live entries in slot order, with their slots.
std::vector<std::pair<unsigned int, Item*>> Walk(const Table& table)
{
    std::vector<std::pair<unsigned int, Item*>> entries;
    // All ones is the starting cursor for Next. Each call leaves the cursor at the slot of the
    // item it returns, and the end of the walk leaves it at GetSize.
    unsigned int position = 0xFFFFFFFF;
    while (Item* item = table.Next(position))
        entries.emplace_back(position, item);
    EXPECT_EQ(position, table.GetSize());
    return entries;
}

class CSOpenHashTest : public ::testing::Test {
protected:
    // Indices in m_items follow the order of the Make calls, which lets later checks pick the
    // original object by its value.
    Item* Make(int value, bool collide = false)
    {
        m_items.push_back(std::make_unique<Item>(value, collide));
        return m_items.back().get();
    }

    std::vector<std::unique_ptr<Item>> m_items; // the table does not own its elements
};

TEST_F(CSOpenHashTest, EqualButDistinctObjectsGiveTheFirst)
{
    // A log2 of 5 gives 32 slots.
    Table table(5, 0.75f);
    Item* first = Make(42);
    Item* second = Make(42);
    EXPECT_EQ(table.FindOrAdd(first), first);
    EXPECT_EQ(table.FindOrAdd(second), first);
    EXPECT_EQ(table.FindOrAdd(first), first);
    EXPECT_EQ(table.GetCount(), 1u);
    // A null element is neither stored nor counted, and comes back as null.
    EXPECT_EQ(table.FindOrAdd(nullptr), nullptr);
    EXPECT_EQ(table.GetCount(), 1u);
}

TEST_F(CSOpenHashTest, ThresholdReachedGrowsBeforeStoring)
{
    Table table(10, 0.75f); // 1024 slots, threshold 768
    for (int i = 0; i < 768; ++i)
        table.FindOrAdd(Make(i));
    EXPECT_EQ(table.GetSize(), 1024u);
    EXPECT_EQ(table.GetCount(), 768u);
    Item* last = Make(768);
    // At 768 stored entries the table is still 1024 slots. The next insert grows it to 2048 first
    // and then stores the item.
    EXPECT_EQ(table.FindOrAdd(last), last);
    EXPECT_EQ(table.GetSize(), 2048u);
    EXPECT_EQ(table.GetCount(), 769u);
    // Fresh probe objects must find the stored originals, which shows that every entry survived
    // the rehash.
    for (int i = 0; i <= 768; ++i) {
        Item probe(i);
        ASSERT_EQ(table.FindOrAdd(&probe), m_items[i].get()) << i;
    }
    EXPECT_EQ(table.GetCount(), 769u);
}

TEST_F(CSOpenHashTest, NextVisitsEveryLiveEntryOnceInSlotOrder)
{
    // 64 slots hold the 40 values 0, 7, 14 and so on. Removing every fourth item (10 of them)
    // leaves 30.
    Table table(6, 0.75f);
    std::set<Item*> expected;
    for (int i = 0; i < 40; ++i)
        expected.insert(table.FindOrAdd(Make(i * 7)));
    for (int i = 0; i < 40; i += 4) {
        EXPECT_EQ(table.Remove(m_items[i].get()), 1);
        expected.erase(m_items[i].get());
    }
    std::set<Item*> seen;
    unsigned int previous = 0;
    bool firstEntry = true;
    for (auto [slot, item] : Walk(table)) {
        // Slots must rise strictly, so no slot is visited twice.
        EXPECT_TRUE(firstEntry || slot > previous);
        firstEntry = false;
        previous = slot;
        EXPECT_TRUE(seen.insert(item).second);
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(table.GetCount(), expected.size());
}

TEST_F(CSOpenHashTest, DeletedMarkerIsReusedOnlyWhenNoEqualEntryFollows)
{
    Table table(5, 0.75f);
    // Colliding items share one probe path from slot 0, so a, b and c sit on it in insertion
    // order.
    Item* a = table.FindOrAdd(Make(1, true));
    Item* b = table.FindOrAdd(Make(2, true));
    Item* c = table.FindOrAdd(Make(3, true));
    auto before = Walk(table);
    ASSERT_EQ(before.size(), 3u);
    unsigned int slotOfA = 0;
    for (auto [slot, item] : before) {
        if (item == a)
            slotOfA = slot;
    }

    Item equalToA(1, true);
    // The equal but separate object is not found: Remove needs the stored pointer itself. Removing
    // a second time returns 0.
    EXPECT_EQ(table.Remove(&equalToA), 0) << "removal is by identity";
    EXPECT_EQ(table.Remove(a), 1);
    EXPECT_EQ(table.Remove(a), 0);
    EXPECT_EQ(table.GetCount(), 2u);

    // b lies behind the deleted slot on the shared path: found, not stored again.
    EXPECT_EQ(table.FindOrAdd(Make(2, true)), b);
    EXPECT_EQ(table.FindOrAdd(Make(3, true)), c);
    EXPECT_EQ(table.GetCount(), 2u);
    EXPECT_EQ(Walk(table).size(), 2u);

    // A new item on the path takes the first deleted slot.
    Item* d = Make(4, true);
    // d finds no equal entry further along the path, so it takes the first deleted slot, which is
    // a's old slot.
    EXPECT_EQ(table.FindOrAdd(d), d);
    EXPECT_EQ(table.GetCount(), 3u);
    bool found = false;
    for (auto [slot, item] : Walk(table)) {
        if (item == d) {
            EXPECT_EQ(slot, slotOfA);
            found = true;
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(CSOpenHashTest, ResizeGrowsKeepsAndForcedRebuildFindsTheSmallestFit)
{
    Table table(3, 1.0f); // 8 slots, grows only when full
    for (int i = 0; i < 6; ++i)
        table.FindOrAdd(Make(i));
    table.Remove(m_items[5].get());
    ASSERT_EQ(table.GetCount(), 5u);

    // A smaller size without force leaves the table as it is.
    table.Resize(2);
    EXPECT_EQ(table.GetSize(), 8u) << "a smaller size without force does nothing";
    table.Resize(1, 1); // 2 and 4 slots cannot hold five entries
    EXPECT_EQ(table.GetSize(), 8u);
    EXPECT_EQ(table.GetCount(), 5u);
    // A larger log2 grows the table to 64 slots and rehashes the five live entries. The entry
    // removed earlier is not carried over.
    table.Resize(6);
    EXPECT_EQ(table.GetSize(), 64u);
    for (int i = 0; i < 5; ++i) {
        Item probe(i);
        ASSERT_EQ(table.FindOrAdd(&probe), m_items[i].get());
    }
    EXPECT_EQ(table.GetCount(), 5u);
}

TEST_F(CSOpenHashTest, InsertNewFailsOnlyWhenEveryProbeIsTaken)
{
    // With 2 slots and a load factor of 1.0, InsertNew stores two items and reports 0 for the
    // third, and the count stays at two.
    Table table(1, 1.0f);
    EXPECT_EQ(table.InsertNew(Make(1)), 1);
    EXPECT_EQ(table.InsertNew(Make(2)), 1);
    EXPECT_EQ(table.InsertNew(Make(3)), 0);
    EXPECT_EQ(table.GetCount(), 2u);
}

TEST_F(CSOpenHashTest, SizesOutsideOneToTwentyNineAreOutOfStringSpace)
{
    // Errors go to a string stream, and ScopedThrowingExit turns the error exit into an ExitCalled
    // exception, so the test can go on after each failure.
    std::ostringstream out;
    CSError::InstallStream(&out);
    korvantest::ScopedThrowingExit exit;
    const std::string line =
        "Internal Error: ../Common/CSOpenHash.h: (line 318): Out of string space\n";
    // Both 0 and 30 are rejected with the same internal error line.
    for (unsigned int log2 : {0u, 30u}) {
        EXPECT_THROW(Table(log2, 0.75f), korvantest::ExitCalled) << log2;
        EXPECT_EQ(out.str(), line);
        out.str("");
    }
    Table table(5, 0.75f);
    EXPECT_THROW(table.Resize(30), korvantest::ExitCalled);
    EXPECT_EQ(out.str(), line);
    EXPECT_EQ(table.GetSize(), 32u) << "the table is left as it was";
    // The error stream and the error state are reset so that later tests start clean.
    CSError::UnInstallStream();
    CSError::ClearErrors();
}

} // namespace
