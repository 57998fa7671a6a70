// Pieces of the program's own blocks that are not handed out, or have been handed back,
// are unreadable under the address sanitizer, so that a stale pointer into them is reported
// as it would be for the ordinary heap. Without the sanitizer these do nothing.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

inline void CSPoisonMemory(const void *place, size_t bytes)
{
#if defined(__SANITIZE_ADDRESS__)
    __asan_poison_memory_region(place, bytes);
#else
    (void)place;
    (void)bytes;
#endif
}

inline void CSUnpoisonMemory(const void *place, size_t bytes)
{
#if defined(__SANITIZE_ADDRESS__)
    __asan_unpoison_memory_region(place, bytes);
#else
    (void)place;
    (void)bytes;
#endif
}
