// CSRBTreeBase: navigation, rotations, insertion and removal with rebalancing.
#include "Common/CSRBTreeBase.h"

#include <cstdlib>
#include <iostream>

// The sentinel is built with its left child null, which is what IsNull tests, and with a parent
// word of 0, so it counts as black. An empty tree's root is that sentinel.
CSRBTreeBase::CSRBTreeBase() : m_nil(new CSRBNodeNil(this))
{
    m_root = m_nil;
}

CSRBTreeBase::~CSRBTreeBase()
{
    // Only the sentinel is freed; linked nodes stay owned by the derived tree.
    delete m_nil;
}

// Needs a real node: it walks left until the left child is the sentinel, then casts that child to
// read the tree it names.
CSRBTreeBase* CSRBTreeBase::GetTree(const CSRBNodeBase* node)
{
    while (IsValid(node->m_left))
        node = node->m_left;
    return static_cast<const CSRBNodeNil*>(node->m_left)->GetTree();
}

CSRBNodeBase* CSRBTreeBase::GetFirst(CSRBNodeBase* node)
{
    if (IsNull(node))
        return node;
    while (IsValid(node->m_left))
        node = node->m_left;
    return node;
}

CSRBNodeBase* CSRBTreeBase::GetLast(CSRBNodeBase* node)
{
    if (IsNull(node))
        return node;
    while (IsValid(node->m_right))
        node = node->m_right;
    return node;
}

// With no right subtree, it climbs while coming up from a right child. The first ancestor reached
// from its left is the successor. Example: root 2 with children 1 and 3, GetNext(3) climbs past 2
// to the root's parent, the sentinel, and returns it.
CSRBNodeBase* CSRBTreeBase::GetNext(CSRBNodeBase* node)
{
    if (IsValid(node->m_right))
        return GetFirst(node->m_right);
    CSRBNodeBase* parent = node->GetParent();
    while (IsValid(parent) && node == parent->m_right) {
        node = parent;
        parent = parent->GetParent();
    }
    return parent;
}

CSRBNodeBase* CSRBTreeBase::GetPrev(CSRBNodeBase* node)
{
    if (IsValid(node->m_left))
        return GetLast(node->m_left);
    CSRBNodeBase* parent = node->GetParent();
    while (IsValid(parent) && node == parent->m_left) {
        node = parent;
        parent = parent->GetParent();
    }
    return parent;
}

// A sentinel parent means node was the root. A sentinel replacement gets no parent written, so the
// shared sentinel keeps its 0 word and stays black.
void CSRBTreeBase::Transplant(CSRBNodeBase* node, CSRBNodeBase* replacement)
{
    CSRBNodeBase* parent = node->GetParent();
    if (IsNull(parent))
        m_root = replacement;
    else if (node == parent->m_left)
        parent->m_left = replacement;
    else
        parent->m_right = replacement;
    if (IsValid(replacement))
        replacement->SetParent(parent);
}

// pivot must be a real node. Its left subtree moves under node's right, then pivot takes node's
// place. SetParent keeps each colour bit, so the rotation changes no colours.
void CSRBTreeBase::RotateLeft(CSRBNodeBase* node)
{
    CSRBNodeBase* pivot = node->m_right;
    node->m_right = pivot->m_left;
    if (IsValid(pivot->m_left))
        pivot->m_left->SetParent(node);
    Transplant(node, pivot);
    pivot->m_left = node;
    node->SetParent(pivot);
}

void CSRBTreeBase::RotateRight(CSRBNodeBase* node)
{
    CSRBNodeBase* pivot = node->m_left;
    node->m_left = pivot->m_right;
    if (IsValid(pivot->m_right))
        pivot->m_right->SetParent(node);
    Transplant(node, pivot);
    pivot->m_right = node;
    node->SetParent(pivot);
}

// The parent address has bit 0 clear, so the new leaf starts black until InsertRebalance makes it
// red. When parent is the sentinel (empty tree), it becomes the root.
void CSRBTreeBase::LinkLeaf(CSRBNodeBase* node, CSRBNodeBase* parent, int side)
{
    node->m_left = m_nil;
    node->m_right = m_nil;
    node->SetParentAndColor(reinterpret_cast<uintptr_t>(parent));
    if (IsNull(parent))
        m_root = node;
    else if (side < 0)
        parent->m_left = node;
    else
        parent->m_right = node;
}

// A red parent is never the root, so grand is a real node. A red uncle is fixed by recolouring,
// and the loop moves up two levels. Otherwise an inner child is first rotated to the outside, then
// the grandparent is rotated and recoloured, which ends the loop.
void CSRBTreeBase::InsertRebalance(CSRBNodeBase* node)
{
    ++m_count;
    node->SetColor(CSRBNodeBase::Red);
    // The sentinel is black, so the loop stops below the root.
    while (node->GetParent()->IsRed()) {
        CSRBNodeBase* parent = node->GetParent();
        CSRBNodeBase* grand = parent->GetParent();
        bool parentIsLeft = parent == grand->m_left;
        CSRBNodeBase* uncle = parentIsLeft ? grand->m_right : grand->m_left;
        if (uncle->IsRed()) {
            parent->SetColor(CSRBNodeBase::Black);
            uncle->SetColor(CSRBNodeBase::Black);
            grand->SetColor(CSRBNodeBase::Red);
            node = grand;
            continue;
        }
        if (parentIsLeft) {
            if (node == parent->m_right) {
                node = parent;
                RotateLeft(node);
            }
            node->GetParent()->SetColor(CSRBNodeBase::Black);
            grand->SetColor(CSRBNodeBase::Red);
            RotateRight(grand);
        } else {
            if (node == parent->m_left) {
                node = parent;
                RotateRight(node);
            }
            node->GetParent()->SetColor(CSRBNodeBase::Black);
            grand->SetColor(CSRBNodeBase::Red);
            RotateLeft(grand);
        }
    }
    // The red-uncle case can leave the root red; a black root keeps the rules.
    m_root->SetColor(CSRBNodeBase::Black);
}

// removedColor is the colour that leaves its place in the tree. child fills that place and may be
// the sentinel, whose parent is not kept, so childParent records it. A successor directly under
// node keeps its right child in place.
void CSRBTreeBase::Remove(CSRBNodeBase* node)
{
    --m_count;
    CSRBNodeBase* child;
    CSRBNodeBase* childParent;
    CSRBNodeBase::CSRBColor removedColor = node->GetColor();
    if (IsNull(node->m_left) || IsNull(node->m_right)) {
        child = IsNull(node->m_left) ? node->m_right : node->m_left;
        childParent = node->GetParent();
        Transplant(node, child);
    } else {
        // The in-order successor takes over the node's place, children and colour.
        CSRBNodeBase* successor = GetFirst(node->m_right);
        removedColor = successor->GetColor();
        child = successor->m_right;
        if (successor->GetParent() == node) {
            childParent = successor;
        } else {
            childParent = successor->GetParent();
            Transplant(successor, child);
            successor->m_right = node->m_right;
            successor->m_right->SetParent(successor);
        }
        Transplant(node, successor);
        successor->m_left = node->m_left;
        successor->m_left->SetParent(successor);
        // The successor takes node's parent and colour word, so the colour at node's old place is
        // unchanged and only the successor's old colour goes.
        successor->SetParentAndColor(node->GetParentAndColor());
    }
    // Removing a red node keeps every black height, so only a black one needs rebalancing.
    if (removedColor == CSRBNodeBase::Black)
        RemoveRebalance(child, childParent);
    node->Detach();
}

// child carries an extra black. A red sibling is rotated away first. Two black nephews push the
// extra black up to parent. A black outer nephew is fixed by rotating the sibling. The final
// rotation ends the loop by setting child to the root.
void CSRBTreeBase::RemoveRebalance(CSRBNodeBase* child, CSRBNodeBase* parent)
{
    while (child != m_root && child->IsBlack()) {
        bool childIsLeft = child == parent->m_left;
        CSRBNodeBase* sibling = childIsLeft ? parent->m_right : parent->m_left;
        if (sibling->IsRed()) {
            sibling->SetColor(CSRBNodeBase::Black);
            parent->SetColor(CSRBNodeBase::Red);
            if (childIsLeft)
                RotateLeft(parent);
            else
                RotateRight(parent);
            sibling = childIsLeft ? parent->m_right : parent->m_left;
        }
        if (sibling->m_left->IsBlack() && sibling->m_right->IsBlack()) {
            sibling->SetColor(CSRBNodeBase::Red);
            child = parent;
            parent = child->GetParent();
            continue;
        }
        CSRBNodeBase* outer = childIsLeft ? sibling->m_right : sibling->m_left;
        if (outer->IsBlack()) {
            CSRBNodeBase* inner = childIsLeft ? sibling->m_left : sibling->m_right;
            inner->SetColor(CSRBNodeBase::Black);
            sibling->SetColor(CSRBNodeBase::Red);
            if (childIsLeft)
                RotateRight(sibling);
            else
                RotateLeft(sibling);
            sibling = childIsLeft ? parent->m_right : parent->m_left;
            outer = childIsLeft ? sibling->m_right : sibling->m_left;
        }
        sibling->SetColor(parent->GetColor());
        parent->SetColor(CSRBNodeBase::Black);
        outer->SetColor(CSRBNodeBase::Black);
        if (childIsLeft)
            RotateLeft(parent);
        else
            RotateRight(parent);
        child = m_root;
    }
    // A red child absorbs the extra black. The sentinel is never written.
    if (IsValid(child))
        child->SetColor(CSRBNodeBase::Black);
}

// InsertByKey calls this before linking anything, so the tree is unchanged when the process
// aborts.
void CSRBTreeBase::DuplicateKey()
{
    std::cerr << "Fatal Error: Duplicate key being added to the tree." << std::endl;
    std::abort();
}
