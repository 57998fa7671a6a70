// The call stack and its items, allocated through the free lists of their classes.
#include "VhdlVM/CSRTStack.h"

#include <cstdlib>

#include "Common/CSError.h"
#include "VhdlVM/CSElabInfo.h"

namespace {

// At most this many freed stacks and items wait on each list.
constexpr int kFreeListLimit = 100;

[[noreturn]] void RefuseArray(const char *text)
{
    CSINTERR(text);
    std::abort(); // an exit function that returns must not let the call go on
}

} // namespace

// Set up when the library is loaded and registered with the run-time memory manager.
CSRTCustomMM<CSRTStackItem> CSRTStackItemAllocator(kFreeListLimit);
CSRTCustomMM<CSRTStack> CSRTStackAllocator(kFreeListLimit);

// ---------------------------------------------------------------------------------------
// Items

void CSRTStackItem::QuickDelete()
{
    CSRTStackItemAllocator.Release(this);
}

void *CSRTStackItem::operator new(size_t)
{
    return CSRTStackItemAllocator.Allocate();
}

void CSRTStackItem::operator delete(void *item)
{
    CSRTStackItemAllocator.Release(item);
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

CSRTStackItem *CSRTStack::GetBottom() const
{
    CSRTStackItem *item = m_top;
    while (item && item->m_prev)
        item = item->m_prev;
    return item;
}

void CSRTStack::RestoreFrames()
{
    for (CSRTStackItem *item = m_top; item; item = item->m_prev) {
        if (item->m_block)
            item->m_info->ReloadScalarSignals(item->m_frame);
        else
            item->m_info->RestoreFrame(item->m_frame);
    }
}

void CSRTStack::QuickDelete()
{
    CSRTStackAllocator.Release(this);
}

void CSRTStack::DeleteAll()
{
    while (!IsEmpty()) {
        delete[] m_top->m_block;
        Pop();
    }
    QuickDelete();
}

void CSRTStack::DeleteSuspended()
{
    for (CSRTStackItem *item = m_top; item; item = item->m_prev) {
        if (item->m_info->IsSubprogram())
            item->m_info->ReleaseFrameComposites(item->m_frame);
    }
    DeleteAll();
}

void *CSRTStack::operator new(size_t)
{
    return CSRTStackAllocator.Allocate();
}

void CSRTStack::operator delete(void *stack)
{
    CSRTStackAllocator.Release(stack);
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
    return CSRTStackItemAllocator.GetFreeCount() + CSRTStackAllocator.GetFreeCount();
}
