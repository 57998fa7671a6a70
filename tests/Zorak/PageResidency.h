// Which pages of the process are in memory, for the tests of the pages committed ahead of
// their first touch.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

inline constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;

// The start of the first large page above address.
inline std::uintptr_t NextLargePage(const void *address)
{
    return (reinterpret_cast<std::uintptr_t>(address) / kLargePage + 1) * kLargePage;
}

// Whether every page of the bytes at start (a large page unless told) is in memory.
inline bool Committed(std::uintptr_t start, std::size_t bytes = kLargePage)
{
    std::vector<unsigned char> resident(bytes / static_cast<std::size_t>(getpagesize()));
    if (mincore(reinterpret_cast<void *>(start), bytes, resident.data()) != 0)
        return false;
    for (unsigned char page : resident) {
        if (!(page & 1))
            return false;
    }
    return true;
}

// Whether the bytes at start (a large page unless told) come into memory within a few seconds,
// untouched here.
inline bool CommittedSoon(std::uintptr_t start, std::size_t bytes = kLargePage)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Committed(start, bytes)) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Whether this kernel commits pages on request.
inline bool KernelCommitsOnRequest()
{
    void *page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    const bool commits = page != MAP_FAILED && madvise(page, 4096, MADV_POPULATE_WRITE) == 0;
    if (page != MAP_FAILED)
        munmap(page, 4096);
    return commits;
}
