// CSProgramAllocator: the program's operator new and delete (see CSProgramAllocator.h). Linked
// into the programs themselves, not into a library, so that a test program keeps the standard
// allocator.
#include "Zorak/CSProgramAllocator.h"

#include <cstdlib>
#include <new>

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

// A block from the pool or else from the general allocator; on failure the new-handler is
// called as long as there is one, as the standard operator new does.
void *Allocate(std::size_t bytes)
{
    if (void *block = Pool().Take(bytes))
        return block;
    for (;;) {
        if (void *block = std::malloc(bytes == 0 ? 1 : bytes))
            return block;
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void *AllocateOrNull(std::size_t bytes) noexcept
{
    try {
        return Allocate(bytes);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void Release(void *block) noexcept
{
    if (block && !Pool().Give(block))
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
    return AllocateOrNull(bytes);
}
void *operator new[](std::size_t bytes, const std::nothrow_t &) noexcept
{
    return AllocateOrNull(bytes);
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
#endif
