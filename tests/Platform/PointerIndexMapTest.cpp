// PointerIndexMap: indices of many keys through the table's growth, and tables that a map
// takes over from an earlier one holding none of its keys.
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

} // namespace
