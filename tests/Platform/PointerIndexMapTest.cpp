// PointerIndexMap: indices of many keys through the table's growth, tables that a map takes
// over from an earlier one holding none of its keys, and entries stored at a look-up's slot.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/PointerIndexMap.h"

namespace {

// Fills a map with the addresses of keys from first on, index i + 1 for keys[i].
void Fill(PointerIndexMap &map, const std::vector<int> &keys, size_t first, size_t count)
{
    for (size_t i = first; i < first + count; ++i)
        map.Insert(&keys[i], static_cast<DWORD>(i + 1));
}

// How many of keys[first .. first + count) the map finds with their own index.
size_t Found(const PointerIndexMap &map, const std::vector<int> &keys, size_t first,
             size_t count)
{
    size_t found = 0;
    for (size_t i = first; i < first + count; ++i)
        found += map.Find(&keys[i]) == i + 1 ? 1 : 0;
    return found;
}

TEST(PointerIndexMap, FindsEveryKeyThroughGrowthAndNoOther)
{
    std::vector<int> keys(5000);
    PointerIndexMap map;
    EXPECT_EQ(map.Find(&keys[0]), 0u);
    Fill(map, keys, 0, 4000);
    EXPECT_EQ(map.GetCount(), 4000u);
    EXPECT_EQ(Found(map, keys, 0, 4000), 4000u);
    for (size_t i = 4000; i < 5000; ++i)
        EXPECT_EQ(map.Find(&keys[i]), 0u);
}

TEST(PointerIndexMap, ATableTakenOverHoldsNoneOfTheEarlierMapsKeys)
{
    std::vector<int> keys(3000);
    for (int round = 0; round < 3; ++round) {
        PointerIndexMap earlier;
        Fill(earlier, keys, 0, 1000);
        {
            // Alive together: two tables; the inner one goes back to the spares first.
            PointerIndexMap nested;
            Fill(nested, keys, 1000, 1000);
            EXPECT_EQ(Found(nested, keys, 1000, 1000), 1000u);
            EXPECT_EQ(nested.Find(&keys[0]), 0u);
        }
        EXPECT_EQ(Found(earlier, keys, 0, 1000), 1000u);
        PointerIndexMap later; // takes the nested map's table
        EXPECT_EQ(later.Find(&keys[1500]), 0u);
        Fill(later, keys, 2000, 10);
        EXPECT_EQ(Found(later, keys, 2000, 10), 10u);
        EXPECT_EQ(Found(later, keys, 1000, 1000), 0u);
    }
}

TEST(PointerIndexMap, AnEntryStoredWhereItsLookUpEndedIsFoundBesideEveryOther)
{
    // before: entries before the look-up (at 128 and 4096 the next entry grows a table of
    // 256 or 8192 slots); rival: an entry that takes the looked-up key's slot between the
    // look-up and the store.
    struct Case {
        size_t before;
        bool rival;
    };
    const Case cases[] = {{0, false},   {10, false},   {10, true},  {127, true},
                          {128, false}, {4096, false}, {4096, true}};
    std::vector<int> keys(10000);
    const size_t key = 9000;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "before " << c.before << ", rival " << c.rival);
        PointerIndexMap map;
        Fill(map, keys, 0, c.before);
        const PointerIndexMap::Probe probe = map.Look(&keys[key]);
        EXPECT_EQ(probe.index, 0u);
        size_t rival = 0;
        if (c.rival) {
            for (rival = c.before; map.Look(&keys[rival]).at != probe.at; ++rival)
                ASSERT_LT(rival, key) << "no key shares the slot";
            Fill(map, keys, rival, 1);
        }
        map.InsertAt(probe, &keys[key], key + 1);
        EXPECT_EQ(map.Find(&keys[key]), key + 1);
        EXPECT_EQ(Found(map, keys, 0, c.before), c.before);
        if (c.rival)
            EXPECT_EQ(Found(map, keys, rival, 1), 1u);
        EXPECT_EQ(map.GetCount(), c.before + (c.rival ? 2 : 1));
    }
}

} // namespace
