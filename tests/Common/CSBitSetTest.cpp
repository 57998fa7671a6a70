// CSBitSet, CSFBitSet and CSFByteSet: sizes, single members, searches, the AND/OR/XOR
// size rules, printing and storage.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "ArchiveSupport.h"
#include "Common/CSBitSet.h"
#include "Common/CSError.h"

using korvantest::LoadFromBytes;
using korvantest::StoreToBytes;

namespace {

// Printon writes a "Size = N" line and then the bits, using the two given characters for clear and
// set. Passing '0' and '1' keeps the expected texts readable.
template <class Set>
std::string Printed(const Set& set)
{
    std::ostringstream text;
    set.Printon(text, '0', '1');
    return text.str();
}

// The size in bytes, read from the first line Printon writes.
template <class Set>
int SizeOf(const Set& set)
{
    std::string text = Printed(set);
    // stoi reads the digits after '=' and stops at the newline, so "Size = 16\n..." gives 16.
    return std::stoi(text.substr(text.find('=') + 1));
}

// Stores the set through a pointer and reads a new object back through a pointer. The unique_ptr
// takes ownership of the loaded object, so each test frees it.
template <class Set>
std::unique_ptr<Set> StoredAndLoaded(const Set& set)
{
    std::string bytes = StoreToBytes<CSArchive>([&](CSArchive& ar) { ar << &set; });
    Set* loaded = nullptr;
    LoadFromBytes<CSArchive>(bytes, [&](CSArchive& ar) { ar >> loaded; });
    return std::unique_ptr<Set>(loaded);
}

} // namespace

// A zero-sized set has no members. Get on any bit past the size, even 12345, returns 0 rather than
// failing.
TEST(CSBitSet, EmptyAndSizedSets)
{
    CSBitSet empty(0);
    EXPECT_EQ(empty.First(), -1);
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_EQ(empty.Get(0), 0);
    EXPECT_EQ(empty.Get(12345), 0);
    EXPECT_EQ(Printed(empty), "Size = 0\n\n");

    CSBitSet ten(10); // bits 0..10 need 2 bytes, rounded up to 4
    EXPECT_EQ(SizeOf(ten), 4);
    EXPECT_EQ(ten.Count(), 0);
}

// Set and Clear past the size both grow the set. Bit 100 lies in byte 100 >> 3 = 12, so 13 bytes
// are needed, rounded up to a multiple of four: 16.
TEST(CSBitSet, SingleBitChangesGrowTheSet)
{
    CSBitSet set(0);
    set.Set(100);
    EXPECT_EQ(SizeOf(set), 16);
    EXPECT_EQ(set.Next(-1), 100);
    EXPECT_EQ(set.Next(100), -1);
    EXPECT_EQ(set.Get(100), 1);
    set.Invert(100);
    EXPECT_EQ(set.Get(100), 0);

    CSBitSet cleared(0);
    cleared.Clear(100);
    EXPECT_EQ(SizeOf(cleared), 16);

    CSBitSet upTo(0);
    upTo.Set(30);
    // SetTo(9) sets bits 0 to 9 and keeps bit 30, so the count is 10 + 1 = 11.
    upTo.SetTo(9);
    EXPECT_EQ(upTo.Count(), 11);
    EXPECT_EQ(upTo.Get(9), 1);
    EXPECT_EQ(upTo.Get(10), 0);
    EXPECT_EQ(upTo.Get(30), 1);
}

// Negative bits are reported on the installed stream as a "Debug Assert:" line and change nothing.
// Get(-1) returns 0, and Next(-5) searches from the start.
TEST(CSBitSet, NegativeBitIsAnAssertionAndChangesNothing)
{
    std::ostringstream reports;
    CSError::InstallStream(&reports);
    CSBitSet set(0);
    set.Set(3);
    set.Set(-1);
    set.Clear(-9);
    CSError::UnInstallStream();
    // Bit 0 is printed leftmost, so bit 3 appears as the fourth character of the first group.
    EXPECT_EQ(Printed(set), "Size = 4\n0001_0000_0000_0000_0000_0000_0000_0000\n");
    EXPECT_NE(reports.str().find("Debug Assert: "), std::string::npos) << reports.str();
    EXPECT_EQ(set.Get(-1), 0);
    EXPECT_EQ(set.Next(-5), 3);
}

TEST(CSBitSet, WholeSetOperationsKeepTheSize)
{
    // Bits 0 to 20 need 3 bytes, rounded up to 4. Set() fills all 32 bits, not only 21, and Clear
    // keeps the size.
    CSBitSet set(20);
    set.Set();
    EXPECT_EQ(set.Count(), 32);
    set.Invert();
    EXPECT_EQ(set.Count(), 0);
    set.Set(7);
    set.Clear();
    EXPECT_EQ(set.First(), -1);
    EXPECT_EQ(SizeOf(set), 4);
}

TEST(CSBitSet, AndOrXorSizeRules)
{
    // 127 >> 3 = 15, so bits 0 to 127 fill 16 bytes. AND with an empty set clears every bit but
    // keeps those 16 bytes.
    CSBitSet sixteen(127);
    sixteen.Set();
    CSBitSet empty(0);
    CSBitSetAnd(sixteen, empty);
    EXPECT_EQ(SizeOf(sixteen), 16);
    EXPECT_EQ(sixteen.Count(), 0);

    CSBitSet wide(127), eight(63);
    wide.Set();
    eight.Set();
    eight.Clear(0);
    wide &= eight; // bytes 8..15 cleared, bit 0 cleared by the AND
    EXPECT_EQ(SizeOf(wide), 16);
    // eight holds 64 - 1 = 63 set bits. The AND keeps those and clears bytes 8 to 15, where eight
    // has no bytes, so bit 64 is clear.
    EXPECT_EQ(wide.Count(), 63);
    EXPECT_EQ(wide.Get(64), 0);

    CSBitSet four(0), twelve(95);
    four.Set(1);
    twelve.Set(90);
    // OR grows the left set to the right set's size: 4 bytes become the 12 needed for bit 95.
    four |= twelve;
    EXPECT_EQ(SizeOf(four), 12);
    EXPECT_EQ(four.Next(1), 90);

    CSBitSet x(127), y(31);
    x.Set(3);
    x.Set(100);
    y.Set(3);
    y.Set(4);
    x ^= y; // bytes beyond y's size stay as they are
    EXPECT_EQ(x.First(), 4);
    EXPECT_EQ(x.Next(4), 100);
    // OR and XOR with an empty set change nothing, so bits 4 and 100 remain and the count is 2.
    CSBitSetOr(x, empty);
    CSBitSetXor(x, empty);
    EXPECT_EQ(x.Count(), 2);
}

TEST(CSBitSet, PrintonGroupsBitsInFours)
{
    CSBitSet set(0);
    set.Set(0);
    set.Set(5);
    // Bit 5 is the second character of the second group of four, giving "0100".
    EXPECT_EQ(Printed(set), "Size = 4\n1000_0100_0000_0000_0000_0000_0000_0000\n");
    std::ostringstream dots;
    set.Printon(dots, '.', '#');
    EXPECT_EQ(dots.str(), "Size = 4\n#..._.#.._...._...._...._...._...._....\n");
}

TEST(CSBitSet, CopyTrimAndReverse)
{
    CSBitSet set(100);
    set.Set(0);
    set.Set(1);
    CSBitSet copy(set);
    CSBitSet assigned(0);
    assigned = set;
    EXPECT_EQ(Printed(copy), Printed(set));
    EXPECT_EQ(Printed(assigned), Printed(set));

    set.Trim(); // only byte 0 is nonzero: down to 4 bytes
    EXPECT_EQ(SizeOf(set), 4);
    // Reverse mirrors the bits within 0 to 9, so bit 0 moves to 9 and bit 1 moves to 8.
    set.Reverse(0, 9);
    EXPECT_EQ(set.First(), 8);
    EXPECT_EQ(set.Next(8), 9);
    EXPECT_EQ(set.Next(9), -1);
}

TEST(CSBitSet, StoredAndLoadedSetsAreEqual)
{
    CSBitSet set(0);
    set.Set(3);
    set.Set(77);
    EXPECT_EQ(Printed(*StoredAndLoaded(set)), Printed(set));
    // An empty set survives the round trip too, printing only its size line.
    EXPECT_EQ(Printed(*StoredAndLoaded(CSBitSet(0))), "Size = 0\n\n");
}

TEST(CSFBitSet, ExactSizeAndStopByte)
{
    CSFBitSet set(20); // (20 >> 3) + 1 = 3 bytes, no rounding
    EXPECT_EQ(SizeOf(set), 3);
    // CSFBitSet has no rounding, so Set() fills exactly 3 * 8 = 24 bits, and Next never reaches
    // the stop byte.
    set.Set();
    EXPECT_EQ(set.Count(), 24);
    EXPECT_EQ(set.Next(22), 23);
    EXPECT_EQ(set.Next(23), -1); // the stop byte is not a bit
    set.Clear();
    EXPECT_EQ(set.First(), -1);

    CSFBitSet grown(0);
    // SetTo grows a zero-sized set to exactly (9 >> 3) + 1 = 2 bytes.
    grown.SetTo(9);
    EXPECT_EQ(SizeOf(grown), 2);
    EXPECT_EQ(grown.Count(), 10);
    EXPECT_EQ(grown.Get(10), 0);
}

TEST(CSFBitSet, NextFindsEveryBitOfEverySmallSize)
{
    // Each size puts the stop byte at another place in its word.
    for (int size = 1; size <= 13; ++size) {
        for (int bit = 0; bit < size * 8; ++bit) {
            // Using size * 8 - 1 as the highest bit gives exactly size bytes, which the ASSERT
            // confirms. Every bit of that size is then tried alone: First must find it, and Next
            // past it must find nothing.
            CSFBitSet set(size * 8 - 1);
            ASSERT_EQ(SizeOf(set), size);
            set.Set(bit);
            EXPECT_EQ(set.First(), bit) << "size " << size;
            EXPECT_EQ(set.Next(bit), -1) << "size " << size << " bit " << bit;
        }
    }
}

// The kernel's set of scheduled processes: members by byte, kept across a growth, searched
// from any place (the report of pending processes lists them).
TEST(CSFByteSet, MembersSizesAndSearches)
{
    CSFByteSet set;
    EXPECT_EQ(set.First(), -1) << "empty";
    EXPECT_EQ(set.Count(), 0);
    set.SetSize(9); // members 0 to 9
    EXPECT_EQ(set.First(), -1) << "new places are clear";
    // Each row applies one Set or Clear and gives the expected Count, First and Next(3)
    // afterwards. Next(3) looks only above 3, so member 0 never appears there.
    struct Step {
        int member;
        bool set;
        int count, first, nextAfter3;
    } steps[] = {
        {9, true, 1, 9, 9},  {0, true, 2, 0, 9},  {4, true, 3, 0, 4},
        {4, false, 2, 0, 9}, {9, false, 1, 0, -1}, {0, false, 0, -1, -1},
    };
    for (const Step& step : steps) {
        if (step.set)
            set.Set(step.member);
        else
            set.Clear(step.member);
        EXPECT_EQ(set.Get(step.member), step.set ? 1 : 0) << step.member;
        // GetBytes gives one byte per member, holding exactly 1 or 0.
        EXPECT_EQ(set.GetBytes()[step.member], step.set ? 1 : 0) << step.member;
        EXPECT_EQ(set.Count(), step.count) << step.member;
        EXPECT_EQ(set.First(), step.first) << step.member;
        EXPECT_EQ(set.Next(3), step.nextAfter3) << step.member;
    }
    set.Set(2);
    set.SetSize(20);
    EXPECT_EQ(set.Get(2), 1) << "kept across a growth";
    EXPECT_EQ(set.Get(20), 0);
    EXPECT_EQ(set.Next(2), -1) << "nothing after the last member";
    EXPECT_EQ(set.Next(20), -1) << "a search from the last place";
    EXPECT_EQ(set.Next(-5), 2);
    set.SetTo(24); // grows, then 0 to 24
    EXPECT_EQ(set.Count(), 25);
    EXPECT_EQ(set.Next(23), 24);
    set.Clear();
    EXPECT_EQ(set.Count(), 0);
    EXPECT_EQ(set.Next(-1), -1);
    set.SetTo(3); // within the size: the rest stays clear
    EXPECT_EQ(set.Count(), 4);
    EXPECT_EQ(set.Next(3), -1);
}

TEST(CSFBitSet, AndOrXorSizeRules)
{
    // a has its 24 bits set. OR with b grows a to 10 bytes and adds bit 70, giving 25. AND with
    // the 2-byte c keeps 10 bytes but leaves only bit 0. XOR with c then clears bit 0, and AND
    // with an empty set clears all without shrinking.
    CSFBitSet a(23), b(79); // 3 and 10 bytes
    a.Set();
    b.Set(70);
    a |= b;
    EXPECT_EQ(SizeOf(a), 10);
    EXPECT_EQ(a.Count(), 25);
    CSFBitSet c(15);
    c.Set(0);
    a &= c;
    EXPECT_EQ(SizeOf(a), 10);
    EXPECT_EQ(a.Count(), 1);
    a ^= c;
    EXPECT_EQ(a.First(), -1);
    CSFBitSet empty(0);
    a.Set(5);
    a &= empty;
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(SizeOf(a), 10);
}

TEST(CSFBitSet, CopyTrimReverseAndStorage)
{
    CSFBitSet set(79);
    set.Set(2);
    set.Set(12);
    CSFBitSet copy(set);
    EXPECT_EQ(Printed(copy), Printed(set));
    copy.Trim();
    // Bit 12 is in byte 1, so Trim stops at 2 bytes.
    EXPECT_EQ(SizeOf(copy), 2);
    copy.Reverse(2, 12); // a symmetric pair with clear bits between: unchanged
    EXPECT_EQ(copy.First(), 2);
    EXPECT_EQ(copy.Next(2), 12);
    // Reverse(0, 15) maps bit 2 to 13 and bit 12 to 3.
    copy.Reverse(0, 15);
    EXPECT_EQ(copy.First(), 3);
    EXPECT_EQ(copy.Next(3), 13);

    std::unique_ptr<CSFBitSet> loaded = StoredAndLoaded(set);
    EXPECT_EQ(Printed(*loaded), Printed(set));
    EXPECT_EQ(loaded->Next(12), -1);
    std::unique_ptr<CSFBitSet> empty = StoredAndLoaded(CSFBitSet(0));
    EXPECT_EQ(Printed(*empty), "Size = 0\n\n");
    EXPECT_EQ(empty->First(), -1);
}
