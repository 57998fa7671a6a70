// CSProgramAllocator: the program's operator new and delete (see CSProgramAllocator.h). Linked
// into the programs themselves, not into a library, so that a test program keeps the standard
// allocator.
#include "Zorak/CSProgramAllocator.h"

#include <cstdlib>
#include <new>

#include "Zorak/CSHeapPages.h"

// Under the address sanitizer its own allocator serves every request, so that it sees each
// block's life (and its leak check, which does not read the pool's range, finds every pointer).
// GCC tells of the sanitizer by a macro, clang by a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define KORVAN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVAN_ADDRESS_SANITIZER 1
#endif
#endif

#if !defined(KORVAN_ADDRESS_SANITIZER)
namespace {

CSBlockPool &Pool()
{
    return TheProgramPool.pool;
}

// The general allocator's block for a request; on failure the new-handler is called as long
// as there is one, as the standard operator new does.
template <class Request> void *FromGeneralAllocator(Request request)
{
    for (;;) {
        if (void *block = request())
            return block;
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

// The block of an allocation, or null where it throws: the nothrow forms.
template <class Allocation> void *OrNull(Allocation allocate) noexcept
{
    try {
        return allocate();
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

// A block for a request the pool's common case does not serve: from the pool's slow way or
// else from the general allocator, whose heap has its next large page committed ahead of the
// served thread's blocks where the program marks it for large pages.
[[gnu::noinline]] void *AllocateElsewhere(std::size_t bytes)
{
    if (void *block = Pool().Take(bytes))
        return block;
    void *const block =
        FromGeneralAllocator([bytes] { return std::malloc(bytes == 0 ? 1 : bytes); });
    if (Pool().ServesThisThread())
        CSHeapPages::NoteBlock(block, bytes, Pool());
    return block;
}

// A block from the pool or else from the general allocator.
void *Allocate(std::size_t bytes)
{
    if (void *block = Pool().TakeAtHand(bytes))
        return block;
    return AllocateElsewhere(bytes);
}

// An over-aligned block (a signal starts a cache line) from the pool or else from the general
// allocator, whose aligned blocks cost ~450 instructions each and pad them.
void *AllocateAligned(std::size_t bytes, std::align_val_t alignment)
{
    const auto align = static_cast<std::size_t>(alignment);
    if (void *block = Pool().TakeAligned(bytes, align))
        return block;
    // The size a multiple of the alignment, as aligned_alloc asks.
    const std::size_t rounded = CSBlockPool::AlignedSize(bytes, align);
    return FromGeneralAllocator([align, rounded] { return std::aligned_alloc(align, rounded); });
}

// Null is not the pool's: free takes it as it takes any other block.
void Release(void *block) noexcept
{
    if (!Pool().Give(block))
        std::free(block);
}

} // namespace

void *operator new(std::size_t bytes)
{
    return Allocate(bytes);
}
void *operator new[](std::size_t bytes)
{
    return Allocate(bytes);
}
void *operator new(std::size_t bytes, const std::nothrow_t &) noexcept
{
    return OrNull([bytes] { return Allocate(bytes); });
}
void *operator new[](std::size_t bytes, const std::nothrow_t &) noexcept
{
    return OrNull([bytes] { return Allocate(bytes); });
}
void operator delete(void *block) noexcept
{
    Release(block);
}
void operator delete[](void *block) noexcept
{
    Release(block);
}
void operator delete(void *block, std::size_t) noexcept
{
    Release(block);
}
void operator delete[](void *block, std::size_t) noexcept
{
    Release(block);
}
void operator delete(void *block, const std::nothrow_t &) noexcept
{
    Release(block);
}
void operator delete[](void *block, const std::nothrow_t &) noexcept
{
    Release(block);
}
void *operator new(std::size_t bytes, std::align_val_t alignment)
{
    return AllocateAligned(bytes, alignment);
}
void *operator new[](std::size_t bytes, std::align_val_t alignment)
{
    return AllocateAligned(bytes, alignment);
}
void *operator new(std::size_t bytes, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    return OrNull([bytes, alignment] { return AllocateAligned(bytes, alignment); });
}
void *operator new[](std::size_t bytes, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    return OrNull([bytes, alignment] { return AllocateAligned(bytes, alignment); });
}
void operator delete(void *block, std::align_val_t) noexcept
{
    Release(block);
}
void operator delete[](void *block, std::align_val_t) noexcept
{
    Release(block);
}
void operator delete(void *block, std::size_t, std::align_val_t) noexcept
{
    Release(block);
}
void operator delete[](void *block, std::size_t, std::align_val_t) noexcept
{
    Release(block);
}
void operator delete(void *block, std::align_val_t, const std::nothrow_t &) noexcept
{
    Release(block);
}
void operator delete[](void *block, std::align_val_t, const std::nothrow_t &) noexcept
{
    Release(block);
}
#endif
