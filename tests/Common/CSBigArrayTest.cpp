// Paged array: indexing across pages, stable element addresses and RemoveAll.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/CSBigArray.h"

namespace {

TEST(CSBigArrayTest, ElementsKeepTheirAddressesAcrossPages)
{
    // The capacity check below grows in steps of four. After adding index i the capacity is (i / 4
    // + 1) * 4, so it is 4 after index 3 and 8 after index 4.
    CSBigArray<int*, int*, 2> array; // pages of four entries
    std::vector<int> values(50);
    std::vector<int* const*> addresses;
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(array.Add(&values[i]), i);
        // The address of each element is taken right after its own Add and compared only after all
        // 50 Adds, so no later growth may move an element.
        addresses.push_back(&array.ElementAt(i));
        EXPECT_EQ(array.GetCapacity(), (i / 4 + 1) * 4);
    }
    EXPECT_EQ(array.GetSize(), 50);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(&array[i], addresses[i]) << i;
        EXPECT_EQ(array.GetAt(i), &values[i]);
    }
    // Entries 4 to 7 share one page.
    EXPECT_EQ(&array[5] - &array[4], 1);
    EXPECT_EQ(&array[7] - &array[4], 3);
}

TEST(CSBigArrayTest, RemoveAllDestroysElementsAndStartsOver)
{
    CSBigArray<std::string, const std::string&, 3> names;
    for (int i = 0; i < 20; ++i)
        names.Add("a name long enough to live on the heap " + std::to_string(i));
    EXPECT_EQ(names[19], "a name long enough to live on the heap 19");
    // The strings are long enough to need heap memory, so RemoveAll has to destroy each element.
    // It also leaves size and capacity at 0.
    names.RemoveAll();
    EXPECT_EQ(names.GetSize(), 0);
    EXPECT_EQ(names.GetCapacity(), 0);
    EXPECT_EQ(names.Add("again"), 0);
    // With 3 as the template argument, the first Add after RemoveAll allocates one page of eight
    // entries.
    EXPECT_EQ(names.GetCapacity(), 8);
    EXPECT_EQ(names.GetAt(0), "again");
}

} // namespace
