// The call stack and its items, allocated through the free lists of their classes.
#include "VhdlVM/CSRTStack.h"

#include <cstdlib>

#include "Common/CSError.h"
#include "VhdlVM/CSElabInfo.h"

namespace {

// At most this many freed stacks and items wait on each list.
constexpr int kFreeListLimit = 100;

// Set up when the library is loaded and registered with the run-time memory manager.
CSRTCustomMM<CSRTStackItem> g_itemAllocator(kFreeListLimit);
CSRTCustomMM<CSRTStack> g_stackAllocator(kFreeListLimit);

[[noreturn]] void RefuseArray(const char *text)
{
    CSINTERR(text);
    std::abort(); // an exit function that returns must not let the call go on
}

} // namespace

// ---------------------------------------------------------------------------------------
// Items

void CSRTStackItem::QuickDelete()
{
    g_itemAllocator.Release(this);
}

void *CSRTStackItem::operator new(size_t)
{
    return g_itemAllocator.Allocate();
}

void CSRTStackItem::operator delete(void *item)
{
    g_itemAllocator.Release(item);
}

void *CSRTStackItem::operator new[](size_t)
{
    RefuseArray("Bad Alloc?");
}

void CSRTStackItem::operator delete[](void *)
{
    RefuseArray("Bad Delete?");
}

// ---------------------------------------------------------------------------------------
// Stacks

void CSRTStack::Push(const short *nextInstr, DWORD *frame, const short *lastLine, CSElabInfo *info,
                     int breakRequest)
{
    m_top = new CSRTStackItem(info, nextInstr, frame, lastLine, breakRequest, m_top);
    if (!m_bottom)
        m_bottom = m_top;
}

void CSRTStack::Pop()
{
    CSRTStackItem *item = m_top;
    m_top = item->m_prev;
    if (!m_top)
        m_bottom = nullptr;
    item->QuickDelete();
}

void CSRTStack::Pop(const short *&nextInstr, DWORD *&frame, const short *&lastLine,
                    CSElabInfo *&info, int &breakRequest)
{
    nextInstr = m_top->m_nextInstr;
    frame = m_top->m_frame;
    lastLine = m_top->m_lastLine;
    info = m_top->m_info;
    breakRequest = m_top->m_break;
    Pop();
}

void CSRTStack::RestoreFrames()
{
    for (CSRTStackItem *item = m_top; item; item = item->m_prev)
        item->m_info->RestoreFrame(item->m_frame);
}

void CSRTStack::QuickDelete()
{
    g_stackAllocator.Release(this);
}

void CSRTStack::DeleteAll()
{
    while (!IsEmpty())
        Pop();
    QuickDelete();
}

void *CSRTStack::operator new(size_t)
{
    return g_stackAllocator.Allocate();
}

void CSRTStack::operator delete(void *stack)
{
    g_stackAllocator.Release(stack);
}

void *CSRTStack::operator new[](size_t)
{
    RefuseArray("Bad Alloc?");
}

void CSRTStack::operator delete[](void *)
{
    RefuseArray("Bad Delete?");
}

int CSRTStack::GetFreeBlocks()
{
    return g_itemAllocator.GetFreeCount() + g_stackAllocator.GetFreeCount();
}
