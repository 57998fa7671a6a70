// CSRTStack: the interpreter's call stack of subprogram activations with its return
// records CSRTStackItem, and CSRTCustomMM, the free-list allocator that keeps both off the
// run-time heap once a simulation has warmed up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <new>

#include "Common/CSMemoryHeap.h"
#include "Platform/BaseTypes.h"

class CSElabInfo;

// Blocks of one class on the run-time heap with a free list in front: a freed block goes
// on the list while it holds fewer than the limit, and allocation takes the list's head
// first. The list is not locked: only the thread that runs the interpreter uses it.
template <class T> class CSRTCustomMM final : public CSRTMMClient {
public:
    explicit CSRTCustomMM(int limit) : m_limit(limit) { CSRTMemoryManager::AddClient(this); }
    ~CSRTCustomMM() { CSRTMemoryManager::RemoveClient(this); }
    CSRTCustomMM(const CSRTCustomMM &) = delete;
    CSRTCustomMM &operator=(const CSRTCustomMM &) = delete;

    // Forced inline: every subprogram call takes a return record, and a call out of the
    // dispatch loop makes the loop save and reload its registers around it.
    [[gnu::always_inline]] void *Allocate()
    {
        FreeBlock *block = m_head;
        if (!block)
            return CSRTMemoryManager::AllocOne(sizeof(T));
        m_head = block->next;
        --m_freeCount;
        return block;
    }
    // A null block goes to the heap, which ignores it.
    void Release(void *block)
    {
        if (!block || m_freeCount >= m_limit) {
            CSRTMemoryManager::FreeOne(block);
            return;
        }
        auto *freed = static_cast<FreeBlock *>(block);
        freed->next = m_head;
        m_head = freed;
        ++m_freeCount;
    }
    int GetFreeCount() const { return m_freeCount; }

    // Every block of the heap becomes invalid, those on the list too: the list is
    // forgotten, so that no later allocation hands out a block of the emptied heap.
    void OnCleanHeap() override
    {
        m_head = nullptr;
        m_freeCount = 0;
    }
    void PrintStats() override
    {
        std::cout << reinterpret_cast<uintptr_t>(this) << ", size = " << sizeof(T)
                  << ", Free List = " << m_freeCount << std::endl;
    }

private:
    // A free block's first pointer-sized field links it to the next one.
    struct FreeBlock {
        FreeBlock *next;
    };
    static_assert(sizeof(T) >= sizeof(FreeBlock), "a free block holds its link");

    FreeBlock *m_head = nullptr; // first free block
    int m_freeCount = 0;         // blocks on the list, at most m_limit
    const int m_limit;
};

class CSRTStackItem;
class CSRTStack;
// The free lists of the two classes, set up when the library is loaded.
extern CSRTCustomMM<CSRTStackItem> CSRTStackItemAllocator;
extern CSRTCustomMM<CSRTStack> CSRTStackAllocator;

// One return record: where the caller goes on and with which frame, statement and
// record, and the pause request to restore when the callee returns. A wait inside a
// subprogram pushes one for the waiting activation as well. The record of a subprogram
// calling itself keeps the caller's frame block too: a recursion's callers are held here,
// not among their subprogram's saved frames.
class CSRTStackItem {
public:
    CSRTStackItem &operator=(const CSRTStackItem &) = default;

    const short *GetNextInstr() const { return m_nextInstr; }
    DWORD *GetVars() const { return m_frame; }
    const short *GetLastLine() const { return m_lastLine; }
    CSElabInfo *GetElabInfo() const { return m_info; }
    CSRTStackItem *GetPrev() const { return m_prev; }
    int GetBreak() const { return m_break; }
    // The caller's frame block of a recursive call; null for other items.
    DWORD *GetRecursionBlock() const { return m_block; }
    // A step out of the callee: pause at the caller's next marker once it returns.
    void SetBreak() { m_break = 1; }

    // Back to the free list.
    void QuickDelete();
    static void *operator new(size_t size);
    static void operator delete(void *item);
    // Items are made one at a time: the array forms are the internal errors "Bad Alloc?"
    // and "Bad Delete?".
    static void *operator new[](size_t size);
    static void operator delete[](void *items);

protected:
    friend class CSRTStack;
    CSRTStackItem(CSElabInfo *info, const short *nextInstr, DWORD *frame, const short *lastLine,
                  int breakRequest, CSRTStackItem *prev, DWORD *block)
        : m_nextInstr(nextInstr), m_frame(frame), m_lastLine(lastLine), m_info(info), m_prev(prev),
          m_block(block), m_break(breakRequest)
    {
    }

private:
    const short *m_nextInstr; // the word after the call (or the wait)
    DWORD *m_frame;           // the caller's frame (the waiting activation's)
    const short *m_lastLine;  // the marker of the calling (waiting) statement
    CSElabInfo *m_info;       // the caller's record
    CSRTStackItem *m_prev;    // the item below, null for the bottom one
    DWORD *m_block;           // a recursive call's: the block of m_frame, else null
    int m_break;              // pause request at the call, or 1 after a step out; 0 for waits
};

// The call stack of one interpreter run. It outlives the run when the code waits inside
// a subprogram: the process keeps it and hands it back to resume.
class CSRTStack {
public:
    CSRTStack() = default;
    CSRTStack &operator=(const CSRTStack &) = default;

    bool IsEmpty() const { return m_top == nullptr; }
    CSRTStackItem *GetTop() const { return m_top; }
    // The first item pushed, found from the top: only the check of a WAIT asks, so no call
    // keeps it up to date.
    CSRTStackItem *GetBottom() const;

    // Forced inline, like the two Pops: every subprogram call pushes and pops one item.
    // block: the caller's frame block when it calls itself (EnterRecursion), else null.
    [[gnu::always_inline]] void Push(const short *nextInstr, DWORD *frame, const short *lastLine,
                                     CSElabInfo *info, int breakRequest, DWORD *block = nullptr)
    {
        m_top = ::new (CSRTStackItemAllocator.Allocate())
            CSRTStackItem(info, nextInstr, frame, lastLine, breakRequest, m_top, block);
    }
    // Unlinks and frees the top item.
    [[gnu::always_inline]] void Pop()
    {
        CSRTStackItem *item = m_top;
        m_top = item->m_prev;
        CSRTStackItemAllocator.Release(item);
    }
    // Copies the top item's fields out, then pops it.
    [[gnu::always_inline]] void Pop(const short *&nextInstr, DWORD *&frame, const short *&lastLine, CSElabInfo *&info,
             int &breakRequest)
    {
        DWORD *block;
        Pop(nextInstr, frame, lastLine, info, breakRequest, block);
    }
    [[gnu::always_inline]] void Pop(const short *&nextInstr, DWORD *&frame, const short *&lastLine,
                                    CSElabInfo *&info, int &breakRequest, DWORD *&block)
    {
        nextInstr = m_top->m_nextInstr;
        frame = m_top->m_frame;
        lastLine = m_top->m_lastLine;
        info = m_top->m_info;
        breakRequest = m_top->m_break;
        block = m_top->m_block;
        Pop();
    }
    // Where the innermost activation goes on: the process sets its resume address here
    // before it hands the stack back.
    void SetNextInstruction(const short *nextInstr) { m_top->m_nextInstr = nextInstr; }
    // Gives every activation on the stack its own frame back (others may have called the
    // same subprograms since), from the top to the bottom; a recursion's callers keep
    // theirs in their items, where only their signal mirrors are reloaded.
    void RestoreFrames();

    // Back to the free list.
    void QuickDelete();
    // Frees every item with the recursion block it holds, then the stack: for a stack that
    // will never run again (an exception left it; DeleteSuspended below).
    void DeleteAll();
    // Frees a stack that waits, its process deleted while it waits inside a procedure:
    // every activation on it is at a statement of its body (the process's at a call, each
    // procedure's at a call or the WAIT), so each procedure's frame holds the composites
    // of its slots, which it releases as its return would have; then DeleteAll.
    void DeleteSuspended();

    static void *operator new(size_t size);
    static void operator delete(void *stack);
    static void *operator new[](size_t size);
    static void operator delete[](void *stacks);

    // Blocks on the two free lists, for the heap accounting of the tests.
    static int GetFreeBlocks();

private:
    CSRTStackItem *m_top = nullptr; // the most recent item
};
