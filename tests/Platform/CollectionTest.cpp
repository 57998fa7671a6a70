// The collection classes: arrays, maps with the class library's walk order, lists.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "Platform/CArray.h"
#include "Platform/CList.h"
#include "Platform/CMap.h"

TEST(CArray, GrowInsertRemove)
{
    CDWordArray a;
    // SetAtGrow extends the array up to index 3, so the size becomes 4 and the new elements before
    // it are zero.
    a.SetAtGrow(3, 7);
    EXPECT_EQ(a.GetSize(), 4);
    EXPECT_EQ(a[0], 0u);
    // Inserting two 9s at index 1 shifts the 7 from index 3 to index 5, giving six elements.
    a.InsertAt(1, 9, 2);
    EXPECT_EQ(a.GetSize(), 6);
    EXPECT_EQ(a[1], 9u);
    EXPECT_EQ(a[5], 7u);
    a.RemoveAt(0, 3);
    EXPECT_EQ(a.GetSize(), 3);
    EXPECT_EQ(a.GetUpperBound(), 2);
    // An insert at index 5, past the three elements, grows the array so that index 5 holds 1 and
    // the size becomes 6.
    a.InsertAt(5, 1);
    EXPECT_EQ(a.GetSize(), 6);
    // Removing five elements from index 4 would run past the six-element end, so it throws; a
    // negative index throws as well.
    EXPECT_THROW(a.RemoveAt(4, 5), std::out_of_range);
    EXPECT_THROW(a.GetAt(-1), std::out_of_range);
}

TEST(CArray, StringArrayAppendAndCopy)
{
    CStringArray a, b;
    a.Add("x");
    b.Add("y");
    b.Add("z");
    // Append returns the index where the appended elements start: a held one element, so 1.
    EXPECT_EQ(a.Append(b), 1);
    EXPECT_EQ(a[2], "z");
    CStringArray c;
    c.Copy(a);
    EXPECT_EQ(c.GetSize(), 3);
}

TEST(CMap, LookupSetRemoveAndCaseSensitiveStrings)
{
    CMapStringToPtr map;
    int one = 1, two = 2;
    map.SetAt("Alpha", &one);
    map["beta"] = &two;
    void* found = nullptr;
    EXPECT_TRUE(map.Lookup("Alpha", found));
    EXPECT_EQ(found, &one);
    // "alpha" is not found, so string keys compare case-sensitively.
    EXPECT_FALSE(map.Lookup("alpha", found));
    EXPECT_EQ(map.GetCount(), 2);
    EXPECT_TRUE(map.RemoveKey("beta"));
    // A second RemoveKey of a key already removed reports false.
    EXPECT_FALSE(map.RemoveKey("beta"));
    EXPECT_EQ(map.GetCount(), 1);
}

TEST(CMap, WalkVisitsBucketsInOrderNewestFirst)
{
    CMap<WORD, WORD, int, int> map;
    map.InitHashTable(7);
    // Keys 0x10 and 0x80 hash (key >> 4) to buckets 1 and 1 (8 % 7); 0x30 to bucket 3.
    map[0x30] = 3;
    map[0x10] = 1;
    map[0x80] = 8;
    std::vector<int> order;
    for (POSITION pos = map.GetStartPosition(); pos;) {
        WORD key;
        int value;
        map.GetNextAssoc(pos, key, value);
        order.push_back(value);
    }
    // The walk goes through the buckets in increasing order and, within a bucket, from the most
    // recently added key, so bucket 1 yields 8 and then 1 before bucket 3 yields 3.
    EXPECT_EQ(order, (std::vector<int>{8, 1, 3}));
}

TEST(CMap, ManyPointerKeys)
{
    CMapPtrToPtr map;
    // 5000 keys in 283 buckets make chains of about 18; the set then checks that the walk visits
    // each key exactly once.
    map.InitHashTable(283);
    std::vector<int> cells(5000);
    for (int& cell : cells)
        map[&cell] = &cell;
    EXPECT_EQ(map.GetCount(), 5000);
    std::set<void*> seen;
    for (POSITION pos = map.GetStartPosition(); pos;) {
        void *key, *value;
        map.GetNextAssoc(pos, key, value);
        EXPECT_EQ(key, value);
        seen.insert(key);
    }
    EXPECT_EQ(seen.size(), 5000u);
}

TEST(CList, WalkInsertRemove)
{
    CList<int, int> list;
    list.AddTail(2);
    list.AddHead(1);
    POSITION three = list.AddTail(4);
    // Inserting before the position of 4 puts 3 between 2 and 4.
    list.InsertBefore(three, 3);
    std::vector<int> forward;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        forward.push_back(list.GetNext(pos));
    EXPECT_EQ(forward, (std::vector<int>{1, 2, 3, 4}));
    // Find gives the position of the element 2, which RemoveAt drops, leaving 1, 3, 4.
    list.RemoveAt(list.Find(2));
    EXPECT_EQ(list.RemoveHead(), 1);
    EXPECT_EQ(list.RemoveTail(), 4);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetAt(list.FindIndex(0)), 3);
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    // GetHead on an empty list throws rather than returning a value.
    EXPECT_THROW(list.GetHead(), std::out_of_range);
}
