// CList and its typed instances: doubly linked lists walked through POSITION values.
#pragma once

#include <stdexcept>

#include "Platform/BaseTypes.h"
#include "Platform/CString.h"

class CObject;

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList {
    // Each node derives from __POSITION, so the POSITION handed out is the node itself and AsNode
    // casts it back.
    struct Node : __POSITION {
        Node* next = nullptr;
        Node* prev = nullptr;
        TYPE data;
    };

public:
    explicit CList(int blockSize = 10) {}
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;
    virtual ~CList() { RemoveAll(); }

    int GetCount() const { return m_count; }
    int GetSize() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }

    // An empty list throws std::out_of_range here, through Checked, rather than returning a
    // dangling reference.
    TYPE& GetHead() { return Checked(m_head)->data; }
    const TYPE& GetHead() const { return Checked(m_head)->data; }
    TYPE& GetTail() { return Checked(m_tail)->data; }
    const TYPE& GetTail() const { return Checked(m_tail)->data; }

    POSITION AddHead(ARG_TYPE element) { return InsertBefore(m_head, element); }
    POSITION AddTail(ARG_TYPE element) { return InsertAfter(m_tail, element); }
    // The value is copied out before RemoveAt deletes the node. On an empty list Checked throws
    // and nothing changes.
    TYPE RemoveHead()
    {
        TYPE value = Checked(m_head)->data;
        RemoveAt(m_head);
        return value;
    }
    TYPE RemoveTail()
    {
        TYPE value = Checked(m_tail)->data;
        RemoveAt(m_tail);
        return value;
    }
    void RemoveAll()
    {
        // Nodes are freed head to tail, saving each successor before the delete.
        while (m_head) {
            Node* next = m_head->next;
            delete m_head;
            m_head = next;
        }
        m_tail = nullptr;
        m_count = 0;
    }

    POSITION GetHeadPosition() const { return m_head; }
    POSITION GetTailPosition() const { return m_tail; }
    // Return the element at pos and move pos to its neighbour (null past the end).
    TYPE& GetNext(POSITION& pos) const { return Step(pos, &Node::next); }
    // Walks toward the head. pos becomes null after the first element.
    TYPE& GetPrev(POSITION& pos) const { return Step(pos, &Node::prev); }
    TYPE& GetAt(POSITION pos) const { return Checked(AsNode(pos))->data; }
    void SetAt(POSITION pos, ARG_TYPE element) { Checked(AsNode(pos))->data = element; }

    // A null position inserts at the head (before) or the tail (after).
    POSITION InsertBefore(POSITION pos, ARG_TYPE element)
    {
        // A null position anchors at the head. On an empty list both neighbours are null, so Link
        // makes the new node both head and tail.
        Node* at = pos ? AsNode(pos) : m_head;
        return Link(element, at ? at->prev : m_tail, at);
    }
    POSITION InsertAfter(POSITION pos, ARG_TYPE element)
    {
        // The node is linked between at and its successor. Passing the tail, or a null position,
        // appends.
        Node* at = pos ? AsNode(pos) : m_tail;
        return Link(element, at, at ? at->next : nullptr);
    }
    void RemoveAt(POSITION pos)
    {
        // Each conditional picks the neighbour's link or the list end to repoint. Removing the
        // only node therefore nulls both m_head and m_tail.
        Node* node = Checked(AsNode(pos));
        (node->prev ? node->prev->next : m_head) = node->next;
        (node->next ? node->next->prev : m_tail) = node->prev;
        delete node;
        --m_count;
    }

    POSITION Find(ARG_TYPE value, POSITION startAfter = nullptr) const
    {
        // The search starts after startAfter, so passing back the last hit finds the next
        // duplicate. Matching uses the element type's operator==, for example CString against
        // const char* in CStringList.
        for (Node* node = startAfter ? AsNode(startAfter)->next : m_head; node; node = node->next) {
            if (node->data == value)
                return node;
        }
        return nullptr;
    }
    POSITION FindIndex(int index) const
    {
        if (index < 0)
            return nullptr;
        Node* node = m_head;
        // Index 2 steps twice from the head. An index at or past the count runs off the end and
        // yields null.
        while (node && index-- > 0)
            node = node->next;
        return node;
    }

private:
    static Node* AsNode(POSITION pos) { return static_cast<Node*>(pos); }
    static Node* Checked(Node* node)
    {
        if (!node)
            throw std::out_of_range("CList: no element");
        return node;
    }
    // The member pointer chooses the direction, so GetNext and GetPrev share one checked step.
    TYPE& Step(POSITION& pos, Node* Node::*link) const
    {
        Node* node = Checked(AsNode(pos));
        pos = node->*link;
        return node->data;
    }
    Node* Link(ARG_TYPE element, Node* prev, Node* next)
    {
        Node* node = new Node();
        node->data = element;
        node->prev = prev;
        node->next = next;
        (prev ? prev->next : m_head) = node;
        (next ? next->prev : m_tail) = node;
        ++m_count;
        return node;
    }

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    int m_count = 0;
};

using CPtrList = CList<void*, void*>;
using CObList = CList<CObject*, CObject*>;
using CStringList = CList<CString, const char*>;
