// The specialisation cache's own structures: the tree of copies, where copies of colliding
// hashes follow each other by insertion number, and the hash of a key's values.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "VhdlBase/CSArchCache.h"

namespace {

// (hash, insertion number) of the nodes from node on, in key order, while the hash is hash
// (every node when hash is negative).
std::vector<std::pair<int32_t, uint32_t>> KeysFrom(CSArchTreeNode *node, int32_t hash)
{
    std::vector<std::pair<int32_t, uint32_t>> keys;
    for (; node && (hash < 0 || node->GetHash() == hash); node = CSArchTree::Next(node))
        keys.emplace_back(node->GetHash(), node->GetInsertion());
    return keys;
}

TEST(CSArchTreeTest, CopiesOfCollidingHashesFollowEachOtherInTheOrderTheyWereMade)
{
    CSArchTree tree; // copies left null: the tree deletes nothing else
    for (int32_t hash : {5, 3, 5, 0x7FFFFFFF, 5, 9, 3, 0})
        tree.Insert(hash, nullptr);
    EXPECT_EQ(tree.GetNumItems(), 8u);
    using Keys = std::vector<std::pair<int32_t, uint32_t>>;
    EXPECT_EQ(KeysFrom(CSArchTree::First(&tree), -1),
              (Keys{{0, 7}, {3, 1}, {3, 6}, {5, 0}, {5, 2}, {5, 4}, {9, 5}, {0x7FFFFFFF, 3}}));
    struct Case {
        int32_t hash;
        Keys found; // the nodes a lookup of the hash visits
    };
    const Case cases[] = {
        {5, {{5, 0}, {5, 2}, {5, 4}}},
        {3, {{3, 1}, {3, 6}}},
        {0, {{0, 7}}},
        {0x7FFFFFFF, {{0x7FFFFFFF, 3}}},
        {4, {}}, // the first node above is of another hash
        {6, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KeysFrom(tree.LowerBound(c.hash), c.hash), c.found) << c.hash;
    EXPECT_EQ(tree.LowerBound(4)->GetHash(), 5);
    EXPECT_EQ(tree.LowerBound(10)->GetHash(), 0x7FFFFFFF);
    CSArchTree empty;
    EXPECT_EQ(empty.LowerBound(0), nullptr);
    EXPECT_EQ(CSArchTree::First(&empty), nullptr);
}

TEST(CSArchSignatureTest, ValuesFoldIntoTheHashByteByByteAndStayNonNegative)
{
    struct Case {
        std::vector<int32_t> values;
        int32_t hash;
    };
    // Per byte b of each value in memory order, sign-extended: h = (h >> 2) ^ (h << 3) ^ b
    // on 32 bits; after each value the top bit is cleared.
    const Case cases[] = {
        {{4}, 2112}, {{5}, 2624}, {{-1}, 67108359}, {{4, 5}, 8653384}, {{5, 4}, 10750026},
    };
    for (const Case &c : cases) {
        CSArchSignature signature(nullptr, nullptr);
        signature.SetHash(0);
        for (int32_t value : c.values)
            signature.AddToHash(&value, sizeof value);
        EXPECT_EQ(signature.GetHash(), c.hash) << c.values.size() << " values from " << c.values[0];
    }
    CSArchSignature real(nullptr, nullptr);
    real.SetHash(0);
    const double value = 2.5;
    real.AddToHash(&value, sizeof value);
    EXPECT_EQ(real.GetHash(), 97) << "a real adds its eight bytes";
    real.MixHash(0xFFFFFFFFu);
    EXPECT_EQ(real.GetHash(), 0x7FFFFFFF ^ 97) << "a content hash is mixed in, the top bit cleared";
}

} // namespace
