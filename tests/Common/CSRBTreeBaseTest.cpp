// Red-black tree: navigation, the sentinel, removal and the duplicate-key abort.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "RBTestTree.h"
#include "TestSupport.h"

namespace {

TEST(CSRBTreeBaseTest, WalksVisitKeysInOrderAndEndAtTheSentinel)
{
    // Check returns an empty string when all the tree's rules hold.
    IntTree tree;
    // Keys are inserted out of order, so the tree must rebalance as it grows.
    for (int key : {50, 20, 80, 10, 30, 70, 90, 25, 5, 60})
        tree.Insert(key);
    ASSERT_EQ(tree.Check(), "");
    EXPECT_EQ(tree.KeysAscending(), (std::vector<int>{5, 10, 20, 25, 30, 50, 60, 70, 80, 90}));
    EXPECT_EQ(tree.KeysDescending(), (std::vector<int>{90, 80, 70, 60, 50, 30, 25, 20, 10, 5}));

    // Walking past either end reaches the shared sentinel, which IsNull recognizes, and never a
    // null pointer.
    CSRBNodeBase* last = CSRBTreeBase::GetLast(tree.GetRoot());
    EXPECT_TRUE(CSRBTreeBase::IsNull(CSRBTreeBase::GetNext(last)));
    EXPECT_EQ(CSRBTreeBase::GetNext(last), tree.GetNil());
    CSRBNodeBase* first = CSRBTreeBase::GetFirst(tree.GetRoot());
    EXPECT_EQ(CSRBTreeBase::GetPrev(first), tree.GetNil());
    EXPECT_EQ(static_cast<const CSRBNodeNil*>(tree.GetNil())->GetTree(), &tree);
    for (int key : {5, 50, 90, 25})
        EXPECT_EQ(CSRBTreeBase::GetTree(tree.Find(key)), &tree) << key;
    // A missing key gives nullptr, not the sentinel.
    EXPECT_EQ(tree.Find(55), nullptr);
}

TEST(CSRBTreeBaseTest, EmptyTreeWalkIsTheSentinelAtOnce)
{
    IntTree tree;
    // An empty tree's root is the sentinel itself.
    EXPECT_TRUE(CSRBTreeBase::IsNull(tree.GetRoot()));
    EXPECT_TRUE(tree.KeysAscending().empty());
    EXPECT_EQ(tree.Check(), "");
}

TEST(CSRBTreeBaseTest, RemovingTheOnlyNodeEmptiesTheTreeAndDetachesTheNode)
{
    IntTree tree;
    IntNode* node = tree.Insert(7);
    EXPECT_EQ(tree.GetRoot(), node);
    EXPECT_TRUE(node->IsBlack());
    // Unlink detaches the node without freeing it: its parent becomes nullptr and it is black
    // again, and the caller deletes it.
    tree.Unlink(node);
    EXPECT_EQ(tree.GetRoot(), tree.GetNil());
    EXPECT_EQ(tree.GetNumItems(), 0u);
    EXPECT_EQ(node->GetParent(), nullptr);
    EXPECT_TRUE(node->IsBlack());
    EXPECT_EQ(tree.Check(), "");
    delete node;
}

TEST(CSRBTreeBaseTest, RemovingNodesOfEveryShapeKeepsTheRules)
{
    // Ascending inserts build left-leaning then rotated shapes; removing the root,
    // inner nodes with two children and leaves walks every rebalancing case.
    IntTree tree;
    for (int key = 0; key < 64; ++key)
        tree.Insert(key);
    ASSERT_EQ(tree.Check(), "");
    std::vector<int> expected = tree.KeysAscending();
    // The removals take the middle, both ends, and inner nodes and leaves in turn; after each one
    // the remaining keys must stay sorted and the rules must hold.
    for (int key : {31, 0, 63, 15, 47, 32, 1, 62, 16, 48, 7, 55}) {
        IntNode* node = tree.Find(key);
        ASSERT_NE(node, nullptr);
        tree.Unlink(node);
        delete node;
        std::erase(expected, key);
        ASSERT_EQ(tree.Check(), "") << "after removing " << key;
        ASSERT_EQ(tree.KeysAscending(), expected);
    }
}

TEST(CSRBTreeBaseTest, DuplicateKeyAbortsWithItsMessage)
{
    std::string errorText;
    // The inserts run in a child process so that the abort ends the child and not the test; a
    // status of -SIGABRT means the child ended by abort.
    int status = korvantest::RunInChildCapturingStderr(
        [] {
            IntTree tree;
            tree.Insert(3);
            // The second insert of key 3 aborts with the message below on stderr.
            tree.Insert(3);
        },
        errorText);
    EXPECT_EQ(status, -SIGABRT);
    EXPECT_EQ(errorText, "Fatal Error: Duplicate key being added to the tree.\n");
}

} // namespace
