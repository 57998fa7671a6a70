// CSRBTreeBase: an intrusive red-black tree whose nodes are the caller's own objects,
// with one sentinel node per tree that leads back to the tree.
#pragma once

#include <cstdint>

class CSRBTreeBase;

// A node's links. The parent's address and the colour share one pointer-sized word
// (bit 0 is the colour; nodes are at least 2-aligned); 0 marks a node of no tree.
class CSRBNodeBase {
public:
    enum CSRBColor { Black = 0, Red = 1 };

    CSRBNodeBase() = default;

    CSRBNodeBase* GetLeft() const { return m_left; }
    CSRBNodeBase* GetRight() const { return m_right; }
    CSRBNodeBase* GetParent() const
    {
        return reinterpret_cast<CSRBNodeBase*>(m_parentAndColor & ~uintptr_t{1});
    }
    CSRBColor GetColor() const { return static_cast<CSRBColor>(m_parentAndColor & 1); }
    bool IsRed() const { return GetColor() == Red; }
    bool IsBlack() const { return GetColor() == Black; }

protected:
    void SetColor(CSRBColor color) { m_parentAndColor = (m_parentAndColor & ~uintptr_t{1}) | color; }
    void SetParent(CSRBNodeBase* parent)
    {
        m_parentAndColor = reinterpret_cast<uintptr_t>(parent) | (m_parentAndColor & 1);
    }
    void Detach() { m_parentAndColor = 0; }

private:
    friend class CSRBTreeBase;

    uintptr_t GetParentAndColor() const { return m_parentAndColor; }
    void SetParentAndColor(uintptr_t word) { m_parentAndColor = word; }

    CSRBNodeBase* m_left = nullptr;  // the sentinel where a real node has no child
    CSRBNodeBase* m_right = nullptr;
    uintptr_t m_parentAndColor = 0;
};

// The sentinel: stands for every missing child and for the root's parent. Its null
// left child is what marks it; it names its tree.
class CSRBNodeNil : public CSRBNodeBase {
public:
    CSRBTreeBase* GetTree() const { return m_tree; }

private:
    friend class CSRBTreeBase;
    explicit CSRBNodeNil(CSRBTreeBase* tree) : m_tree(tree) {}

    CSRBTreeBase* m_tree;
};

// Links and balances nodes; key comparison lives in the derived trees, which insert
// through InsertByKey and find through FindByKey.
class CSRBTreeBase {
public:
    CSRBTreeBase(const CSRBTreeBase&) = delete;
    CSRBTreeBase& operator=(const CSRBTreeBase&) = delete;

    unsigned int GetNumItems() const { return m_count; }
    CSRBNodeBase* GetNil() const { return m_nil; }
    CSRBNodeBase* GetRoot() const { return m_root; }

    static int IsNull(const CSRBNodeBase* node) { return node->m_left == nullptr; }
    static int IsValid(const CSRBNodeBase* node) { return node->m_left != nullptr; }
    // The tree of any real node.
    static CSRBTreeBase* GetTree(const CSRBNodeBase* node);
    // The leftmost (rightmost) real node below node; the sentinel stays the sentinel.
    static CSRBNodeBase* GetFirst(CSRBNodeBase* node);
    static CSRBNodeBase* GetLast(CSRBNodeBase* node);
    // In-order successor (predecessor); the sentinel after the last (before the first).
    static CSRBNodeBase* GetNext(CSRBNodeBase* node);
    static CSRBNodeBase* GetPrev(CSRBNodeBase* node);

protected:
    CSRBTreeBase();
    ~CSRBTreeBase(); // frees the sentinel; the nodes belong to the derived tree

    void RotateLeft(CSRBNodeBase* node);
    void RotateRight(CSRBNodeBase* node);
    // For a node just linked as a leaf (or as the root): counts it, colours it red and
    // restores the red-black rules.
    void InsertRebalance(CSRBNodeBase* node);
    // Unlinks a node of this tree and rebalances; the node's parent word becomes 0.
    void Remove(CSRBNodeBase* node);

    // Links node as a leaf where compare(node, existing) leads (< 0 left, > 0 right)
    // and rebalances. An equal key is a program fault: "Fatal Error: Duplicate key
    // being added to the tree." on the error stream, then the process aborts.
    template <class Compare>
    void InsertByKey(CSRBNodeBase* node, Compare compare);
    // The node for which compareToKey(node) is 0, or the sentinel; compareToKey says
    // whether the sought key lies left (< 0) or right (> 0) of the node.
    template <class CompareToKey>
    CSRBNodeBase* FindByKey(CompareToKey compareToKey) const;

private:
    void LinkLeaf(CSRBNodeBase* node, CSRBNodeBase* parent, int side);
    // Puts replacement (maybe the sentinel) where node hangs.
    void Transplant(CSRBNodeBase* node, CSRBNodeBase* replacement);
    // Restores the black heights after a black node left; child may be the sentinel,
    // so its parent is passed and the sentinel is never written.
    void RemoveRebalance(CSRBNodeBase* child, CSRBNodeBase* parent);
    [[noreturn]] static void DuplicateKey();

    CSRBNodeBase* m_root; // the sentinel when empty
    CSRBNodeNil* m_nil;   // owned
    unsigned int m_count = 0;
};

template <class Compare>
void CSRBTreeBase::InsertByKey(CSRBNodeBase* node, Compare compare)
{
    CSRBNodeBase* parent = m_nil;
    int side = 0;
    for (CSRBNodeBase* at = m_root; IsValid(at); at = side < 0 ? at->m_left : at->m_right) {
        side = compare(node, at);
        if (side == 0)
            DuplicateKey();
        parent = at;
    }
    LinkLeaf(node, parent, side);
    InsertRebalance(node);
}

template <class CompareToKey>
CSRBNodeBase* CSRBTreeBase::FindByKey(CompareToKey compareToKey) const
{
    CSRBNodeBase* at = m_root;
    while (IsValid(at)) {
        int side = compareToKey(at);
        if (side == 0)
            return at;
        at = side < 0 ? at->m_left : at->m_right;
    }
    return at;
}
