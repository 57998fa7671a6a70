// CSFBitSetSparse: counted single bits, the ordered walk that empties the set (and what
// it does with bits its action sets), logical operations and storage.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "ArchiveSupport.h"
#include "Common/CSFBitSetSparse.h"

using korvantest::LoadFromBytes;
using korvantest::StoreToBytes;

namespace {

// Records the bits visited; an optional reaction runs for each.
class Recorder : public CSFBitSetIterAction {
public:
    // Records each visited bit first, then runs the optional reaction, which may change the set
    // during the walk.
    void Action(int bit) override
    {
        visited.push_back(bit);
        if (react)
            react(bit);
    }

    std::vector<int> visited;
    std::function<void(int)> react;
};

// Iterate visits the set bits in order and, as the tests check, leaves the set empty.
std::vector<int> Drain(CSFBitSetSparse& set)
{
    Recorder recorder;
    set.Iterate(&recorder);
    return recorder.visited;
}

std::string Printed(const CSFBitSetSparse& set)
{
    std::ostringstream text;
    set.Printon(text, '0', '1');
    return text.str();
}

} // namespace

TEST(CSFBitSetSparse, SetCountsOnlyNewBits)
{
    CSFBitSetSparse set(63);
    // Set returns 1 only when the bit was clear and 0 when it was already set. Count follows every
    // Set, Clear and Invert.
    EXPECT_EQ(set.Set(5), 1);
    EXPECT_EQ(set.Set(5), 0);
    EXPECT_EQ(set.Count(), 1);
    set.Clear(9); // clear already: nothing changes
    EXPECT_EQ(set.Count(), 1);
    set.Invert(9);
    set.Invert(5);
    EXPECT_EQ(set.Count(), 1);
    EXPECT_EQ(set.First(), 9);
    set.Clear(9);
    EXPECT_EQ(set.Count(), 0);
    EXPECT_EQ(Drain(set), std::vector<int>{});
}

TEST(CSFBitSetSparse, WalkVisitsInOrderAndEmptiesTheSet)
{
    CSFBitSetSparse set(2000);
    // The bits are set out of order and straddle byte and block edges (31/32, 255/256), yet the
    // walk must return them sorted.
    for (int bit : {1000, 301, 3, 300, 256, 255, 32, 31, 0})
        set.Set(bit);
    EXPECT_EQ(Drain(set), (std::vector<int>{0, 3, 31, 32, 255, 256, 300, 301, 1000}));
    EXPECT_EQ(set.Count(), 0);
    EXPECT_EQ(set.First(), -1);
    EXPECT_EQ(Drain(set), std::vector<int>{});
}

TEST(CSFBitSetSparse, ShortLastBlockIsWalkedToItsEnd)
{
    // (263 >> 3) + 1 = 33 bytes, so bits 256 and 263 both lie in the one-byte last block.
    CSFBitSetSparse set(263); // 33 bytes: a full block and a block of one byte
    EXPECT_EQ(Printed(set).substr(0, 10), "Size = 33\n");
    set.Set(263);
    set.Set(256);
    EXPECT_EQ(Drain(set), (std::vector<int>{256, 263}));
    EXPECT_EQ(set.Count(), 0);
}

TEST(CSFBitSetSparse, BitsTheActionSetsAheadAreVisitedBehindAreKept)
{
    CSFBitSetSparse set(1023);
    set.Set(3);
    set.Set(300);
    Recorder recorder;
    recorder.react = [&](int bit) {
        if (bit != 300)
            return;
        set.Set(3);   // an earlier block, already walked
        set.Set(299); // the same block, behind the walk
        set.Set(300); // the bit being visited
        set.Set(302); // the same byte, ahead
        set.Set(600); // a later block whose counter was 0
    };
    set.Iterate(&recorder);
    // Bits set ahead of the walk, 302 in the same byte and 600 in a later block, are visited in
    // this walk. Bits at or behind it, 3, 299 and 300, are kept. That leaves a count of 3, and the
    // next walk visits those three.
    EXPECT_EQ(recorder.visited, (std::vector<int>{3, 300, 302, 600}));
    EXPECT_EQ(set.Count(), 3);
    EXPECT_EQ(Drain(set), (std::vector<int>{3, 299, 300}));
    EXPECT_EQ(set.Count(), 0);
}

TEST(CSFBitSetSparse, WholeSetOperationsRecount)
{
    CSFBitSetSparse set(300); // 38 bytes
    // (300 >> 3) + 1 = 38 bytes, so Set() fills 304 bits.
    set.Set();
    EXPECT_EQ(set.Count(), 38 * 8);
    set.Invert();
    EXPECT_EQ(set.Count(), 0);
    set.SetTo(9);
    EXPECT_EQ(set.Count(), 10);
    // Bits 0 to 9 are mirrored to 290 to 299, so the count stays 10.
    set.Reverse(0, 299);
    EXPECT_EQ(set.Count(), 10);
    EXPECT_EQ(set.First(), 290);
    set.Clear();
    EXPECT_EQ(set.Count(), 0);
    EXPECT_EQ(Drain(set), std::vector<int>{});
}

TEST(CSFBitSetSparse, AndOrXorSizeRulesThenRecount)
{
    CSFBitSetSparse a(300), empty(0);
    a.Set(7);
    CSFBitSetSparseAnd(a, empty);
    EXPECT_EQ(a.Count(), 0);
    // AND with an empty set clears bit 7 but keeps the 38 bytes.
    EXPECT_EQ(Printed(a).substr(0, 10), "Size = 38\n");

    CSFBitSetSparse small(7), big(600);
    small.Set(1);
    big.Set(1);
    big.Set(550);
    small |= big;
    // OR grows small to big's (600 >> 3) + 1 = 76 bytes. Both set bits are counted, since the
    // shared bit 1 counts once.
    EXPECT_EQ(Printed(small).substr(0, 10), "Size = 76\n");
    EXPECT_EQ(small.Count(), 2);
    small ^= big;
    EXPECT_EQ(small.Count(), 0);
    small.Set(2);
    // XOR with big removed bits 1 and 550, and the AND clears bit 2 because big lacks it. After OR
    // and XOR with an empty set, exactly big's bits remain.
    small &= big;
    EXPECT_EQ(small.Count(), 0);
    CSFBitSetSparseOr(small, big);
    CSFBitSetSparseXor(small, empty);
    EXPECT_EQ(Drain(small), (std::vector<int>{1, 550}));
}

TEST(CSFBitSetSparse, CopiesAndStoredSetsKeepBitsAndCounts)
{
    CSFBitSetSparse set(700);
    set.Set(4);
    set.Set(299);
    set.Set(650);
    CSFBitSetSparse copy(set);
    CSFBitSetSparse assigned(0);
    assigned = set;
    EXPECT_EQ(Drain(copy), (std::vector<int>{4, 299, 650}));
    EXPECT_EQ(assigned.Count(), 3);

    // The archive round trip must give back the same bits and also a matching Count. The owned
    // pointer frees the loaded object.
    std::string bytes = StoreToBytes<CSArchive>([&](CSArchive& ar) { ar << &set; });
    CSFBitSetSparse* loaded = nullptr;
    LoadFromBytes<CSArchive>(bytes, [&](CSArchive& ar) { ar >> loaded; });
    std::unique_ptr<CSFBitSetSparse> owned(loaded);
    EXPECT_EQ(Printed(*loaded), Printed(set));
    EXPECT_EQ(loaded->Count(), 3);
    EXPECT_EQ(Drain(*loaded), (std::vector<int>{4, 299, 650}));
}
