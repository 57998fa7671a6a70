// A red-black tree of int keys for the tests, with a checker of every tree rule.
#pragma once

#include <string>
#include <vector>

#include "Common/CSRBTreeBase.h"

// A tree node that carries only an int key; the links and colour come from CSRBNodeBase.
struct IntNode : CSRBNodeBase {
    explicit IntNode(int keyIn) : key(keyIn) {}
    int key;
};

class IntTree : public CSRBTreeBase {
public:
    IntTree() = default;
    ~IntTree()
    {
        // Collects every node before deleting any. GetNext reads the current node's links, so
        // deleting during the walk would touch freed memory.
        std::vector<CSRBNodeBase*> nodes;
        for (CSRBNodeBase* n = GetFirst(GetRoot()); IsValid(n); n = GetNext(n))
            nodes.push_back(n);
        for (CSRBNodeBase* n : nodes)
            delete static_cast<IntNode*>(n);
    }

    IntNode* Insert(int key)
    {
        auto* node = new IntNode(key);
        // The comparator orders nodes by key. The tests only insert a key after Find has missed
        // it.
        InsertByKey(node, [](const CSRBNodeBase* a, const CSRBNodeBase* b) {
            return Compare(KeyOf(a), KeyOf(b));
        });
        return node;
    }
    IntNode* Find(int key) const
    {
        CSRBNodeBase* found =
            FindByKey([key](const CSRBNodeBase* at) { return Compare(key, KeyOf(at)); });
        // A result that fails IsValid means the key is absent, and it maps to nullptr.
        return IsValid(found) ? static_cast<IntNode*>(found) : nullptr;
    }
    // Unlinks the node; the caller deletes it.
    void Unlink(IntNode* node) { Remove(node); }

    std::vector<int> KeysAscending() const
    {
        std::vector<int> keys;
        for (CSRBNodeBase* n = GetFirst(GetRoot()); IsValid(n); n = GetNext(n))
            keys.push_back(KeyOf(n));
        return keys;
    }
    std::vector<int> KeysDescending() const
    {
        std::vector<int> keys;
        for (CSRBNodeBase* n = GetLast(GetRoot()); IsValid(n); n = GetPrev(n))
            keys.push_back(KeyOf(n));
        return keys;
    }

    // Empty when every rule holds, else the first rule found broken.
    std::string Check() const
    {
        const CSRBNodeBase* nil = GetNil();
        // The shared sentinel must keep null links and stay black, or every leaf test below would
        // be misled.
        if (nil->GetLeft() || nil->GetRight() || nil->GetParent() || !nil->IsBlack())
            return "the sentinel was written";
        if (IsNull(GetRoot()))
            return GetNumItems() == 0 ? "" : "empty tree with a count";
        // A non-empty tree needs a black root whose parent is the sentinel.
        if (!GetRoot()->IsBlack() || GetRoot()->GetParent() != nil)
            return "root not black or its parent not the sentinel";
        unsigned int nodes = 0;
        std::string problem;
        // The root is checked with no bounds. The walk counts nodes into nodes and stops at the
        // first problem it finds.
        BlackHeight(GetRoot(), nullptr, nullptr, nodes, problem);
        if (problem.empty() && nodes != GetNumItems())
            problem = "count differs from the nodes";
        // GetTree, starting from the root, must lead back to this tree.
        if (problem.empty() && GetTree(GetRoot()) != this)
            problem = "GetTree does not lead back";
        return problem;
    }

private:
    static int KeyOf(const CSRBNodeBase* node) { return static_cast<const IntNode*>(node)->key; }
    static int Compare(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }

    // Black height of the subtree; keys must lie strictly between low and high.
    int BlackHeight(const CSRBNodeBase* node, const int* low, const int* high, unsigned int& nodes,
                    std::string& problem) const
    {
        if (IsNull(node))
            return node == GetNil() ? 1 : (problem = "foreign sentinel", 0);
        ++nodes;
        int key = KeyOf(node);
        // The bounds are strict, so a duplicate key also counts as out of order. Under a node with
        // key 5, for example, the left subtree must hold only keys below 5.
        if ((low && key <= *low) || (high && key >= *high))
            problem = "keys out of order";
        // A child's parent link is checked only for real nodes, since the sentinel's parent must
        // stay null.
        for (const CSRBNodeBase* child : {node->GetLeft(), node->GetRight()}) {
            if (!child)
                problem = "null child";
            else if (IsValid(child) && child->GetParent() != node)
                problem = "child's parent wrong";
            else if (node->IsRed() && child->IsRed())
                problem = "red node with a red child";
        }
        // Stops before recursing, because a null child would otherwise be dereferenced.
        if (!problem.empty())
            return 0;
        // The left subtree takes this key as its upper bound, and the right subtree takes it as
        // its lower bound.
        int left = BlackHeight(node->GetLeft(), low, &key, nodes, problem);
        int right = BlackHeight(node->GetRight(), &key, high, nodes, problem);
        if (left != right && problem.empty())
            problem = "black heights differ";
        // A black node with two sentinel children returns 1 + 1 = 2; a red one returns 1.
        return left + (node->IsBlack() ? 1 : 0);
    }
};
