// CSFBitSetSortedList: the kernel's update sets, which record the signals that need an
// update in this cycle and hand them out in ascending key order.
#pragma once

#include <algorithm>
#include <memory>

#include "Common/CSFBitSetSparse.h"

// A sparse bit set (membership) plus a short sorted list of the keys inserted since the
// last reset, whose nodes are allocated once: capacity = Percent % of the bits, at most
// Max. While few keys are inserted a drain walks the list; once more keys arrive than the
// list holds (overflow), the drain walks the bit set block by block. Both hand out keys
// in ascending order.
//
// Keys that the action inserts during a drain are handled in the same drain: in the list
// form in key order, a key smaller than the current one next; in the bit-set form a key
// ahead of the walk in the same walk, a key behind it in a further walk. No key inserted
// before the drain ends is dropped by the reset that follows.
template <class T, int Percent, int Max> class CSFBitSetSortedList {
public:
    // Room for keys 0 to bits.
    explicit CSFBitSetSortedList(int bits) : m_bits(0) { Resize(bits); }
    CSFBitSetSortedList(const CSFBitSetSortedList &) = delete;
    CSFBitSetSortedList &operator=(const CSFBitSetSortedList &) = delete;

    // Sizes an empty set for keys 0 to bits: the bit set, and a list of
    // trunc(bits * Percent / 100) nodes, at most Max.
    void Resize(int bits)
    {
        if (bits >= 0)
            m_bits.SetSize(bits);
        m_capacity = std::min(static_cast<int>(static_cast<double>(bits) * Percent / 100.0), Max);
        if (m_capacity < 0)
            m_capacity = 0;
        m_nodes.reset(m_capacity ? new Node[static_cast<size_t>(m_capacity)] : nullptr);
        m_free = nullptr;
        for (int i = m_capacity - 1; i >= 0; --i) {
            m_nodes[i].next = m_free;
            m_free = &m_nodes[i];
        }
        m_head = m_tail = nullptr;
        m_listCount = 0;
    }

    void Insert(T key)
    {
        if (!m_bits.Set(static_cast<int>(key)))
            return;
        if (m_listCount++ >= m_capacity)
            return; // overflow: the bit set alone knows the key
        Node *node = m_free;
        m_free = node->next;
        node->key = key;
        Link(node);
    }

    // Hands every key to action, in ascending order, then resets.
    void Iterate(CSFBitSetIterAction *action)
    {
        if (m_listCount == 0)
            return;
        while (m_listCount < m_capacity && m_head) {
            Node *node = m_head;
            m_head = node->next;
            if (!m_head)
                m_tail = nullptr;
            node->next = m_free;
            m_free = node;
            m_bits.Clear(static_cast<int>(node->key));
            --m_listCount;
            action->Action(static_cast<int>(node->key));
        }
        if (m_listCount >= m_capacity) {
            // A key set behind the walk position stays set; walk again until none is left.
            while (m_bits.Count() > 0)
                m_bits.Iterate(action);
        }
        Reset();
    }

    // Empties the set and returns every node to the free list.
    void Reset()
    {
        m_bits.Clear();
        m_listCount = 0;
        if (m_head) {
            m_tail->next = m_free;
            m_free = m_head;
            m_head = m_tail = nullptr;
        }
    }
    void Clear() { Reset(); }

    int IsSet(T key) const { return m_bits.Get(static_cast<int>(key)); }
    int GetCapacity() const { return m_capacity; }
    // Keys inserted since the last reset; at or above the capacity the list overflowed.
    int GetListCount() const { return m_listCount; }

private:
    struct Node {
        Node *next;
        T key;
    };

    // Into the sorted list: at the front, at the end, or after the last smaller key.
    void Link(Node *node)
    {
        if (!m_head) {
            node->next = nullptr;
            m_head = m_tail = node;
        } else if (node->key < m_head->key) {
            node->next = m_head;
            m_head = node;
        } else if (node->key > m_tail->key) {
            node->next = nullptr;
            m_tail->next = node;
            m_tail = node;
        } else {
            Node *before = m_head;
            while (before->next->key < node->key)
                before = before->next;
            node->next = before->next;
            before->next = node;
        }
    }

    CSFBitSetSparse m_bits; // membership of every inserted key
    int m_capacity = 0;     // list nodes
    int m_listCount = 0;    // keys inserted since the reset; past capacity: overflow
    Node *m_head = nullptr; // the listed keys in ascending order
    Node *m_tail = nullptr;
    Node *m_free = nullptr;          // unused nodes
    std::unique_ptr<Node[]> m_nodes; // capacity nodes
};
