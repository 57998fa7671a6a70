// CSRTArena and CSRTRefCodec: reserving, committing and returning chunks of the
// run-time heap's address range, and the checks of compressed references.
#include "Common/CSRTRef.h"

#include <sys/mman.h>

#include <algorithm>
#include <iterator>

#include "Common/CSError.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The halving of a refused reservation stops at this size; a request below it is tried only at its
// own size.
constexpr size_t kSmallestFallback = size_t{128} << 20;

size_t RoundToGranule(size_t bytes)
{
    // The granule is a power of two, so this rounds up: 70000 bytes become 131072, and 0 stays 0.
    return (bytes + CSRTArena::kGranule - 1) & ~(CSRTArena::kGranule - 1);
}

// Blocks of the heap hold pointers to ordinary heap objects; the leak checker must
// scan the range or it would call those objects leaked. It scans only the readable,
// that is committed, parts of a root region.
void RegisterRoots(const void* start, size_t bytes)
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan_register_root_region(start, bytes);
#else
    (void)start;
    (void)bytes;
#endif
}

void UnregisterRoots(const void* start, size_t bytes)
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan_unregister_root_region(start, bytes);
#else
    (void)start;
    (void)bytes;
#endif
}

// Maps fresh inaccessible pages over a range: the old contents go back to the system
// and a stale pointer into the range faults at once.
bool Decommit(void* start, size_t bytes)
{
    // MAP_FIXED replaces the committed pages in place, so the range stays reserved to this process
    // and can be committed again by mprotect.
    void* mapped = mmap(start, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED,
                        -1, 0);
    return mapped != MAP_FAILED;
}

} // namespace

CSRTRefCodec::Window CSRTRefCodec::s_window;

CSRTArena::CSRTArena(size_t reserveBytes)
{
    size_t wanted = RoundToGranule(reserveBytes);
    size_t smallest = std::min(wanted, kSmallestFallback);
    // With the 32 GiB request the sizes tried are 32 GiB, 16 GiB and so on down to 128 MiB, nine
    // in all. A request below two granules tries nothing and leaves m_base null.
    for (size_t size = wanted; size >= smallest && size >= 2 * kGranule; size /= 2) {
        void* mapped = mmap(nullptr, size, PROT_NONE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (mapped != MAP_FAILED) {
            m_base = static_cast<char*>(mapped);
            m_reserved = size;
            break;
        }
    }
    // The guard granule is skipped, so the first chunk sits at base + 65536 and no address handed
    // out has offset 0.
    m_top = m_base ? m_base + kGranule : nullptr;
    if (m_base)
        RegisterRoots(m_base, m_reserved);
}

CSRTArena::~CSRTArena()
{
    if (!m_base)
        return;
    UnregisterRoots(m_base, m_reserved);
    munmap(m_base, m_reserved);
}

CSRTArena& CSRTArena::Instance()
{
    // Never destroyed: heaps may give chunks back during the process's own clean-up.
    static CSRTArena* const arena = [] {
        auto* reserved = new CSRTArena(kProcessReserve);
        CSRTRefCodec::s_window.base = reserved->m_base;
        // Valid references run from kGranule >> 3 up to (m_reserved >> 3) - 1, which is
        // (m_reserved - kGranule) >> 3 values. A failed reservation leaves a span of 0, so every
        // decode fails.
        CSRTRefCodec::s_window.refSpan = reserved->m_reserved > kGranule
                                             ? (reserved->m_reserved - kGranule) >> 3
                                             : 0;
        return reserved;
    }();
    return *arena;
}

char* CSRTArena::TakeAddressRange(size_t bytes)
{
    // First fit in address order; what is left of the range stays free at its new start.
    for (auto range = m_freeRanges.begin(); range != m_freeRanges.end(); ++range) {
        if (range->second < bytes)
            continue;
        char* start = range->first;
        size_t rest = range->second - bytes;
        m_freeRanges.erase(range);
        if (rest)
            m_freeRanges.emplace(start + bytes, rest);
        return start;
    }
    // No returned range fits, so the range comes from m_top, the part never handed out.
    if (!m_base || static_cast<size_t>(m_base + m_reserved - m_top) < bytes)
        return nullptr;
    char* start = m_top;
    m_top += bytes;
    return start;
}

void CSRTArena::ReturnAddressRange(char* start, size_t bytes)
{
    // The map is ordered by start, so lower_bound finds the first free range above start, and its
    // predecessor is the only one that can end at start.
    auto next = m_freeRanges.lower_bound(start);
    if (next != m_freeRanges.end() && start + bytes == next->first) {
        bytes += next->second;
        next = m_freeRanges.erase(next);
    }
    if (next != m_freeRanges.begin()) {
        auto previous = std::prev(next);
        if (previous->first + previous->second == start) {
            start = previous->first;
            bytes += previous->second;
            m_freeRanges.erase(previous);
        }
    }
    // After merging, a range that ends at m_top lowers m_top instead, so no free range ever
    // touches m_top.
    if (start + bytes == m_top)
        m_top = start;
    else
        m_freeRanges.emplace(start, bytes);
}

void* CSRTArena::CommitChunk(size_t bytes)
{
    bytes = RoundToGranule(bytes);
    // Zero only for a request of 0 bytes or one so large that the rounding wrapped.
    if (bytes == 0)
        return nullptr;
    std::lock_guard<std::mutex> locked(m_lock);
    char* start = TakeAddressRange(bytes);
    if (!start)
        return nullptr;
    // A refused commit gives the address range back, so it can be handed out again.
    if (mprotect(start, bytes, PROT_READ | PROT_WRITE) != 0) {
        ReturnAddressRange(start, bytes);
        return nullptr;
    }
    m_committed += bytes;
    return start;
}

void CSRTArena::ReleaseChunk(void* chunk, size_t bytes)
{
    bytes = RoundToGranule(bytes);
    auto* start = static_cast<char*>(chunk);
    // Checked before locking: Contains reads only m_base and m_reserved, which do not change after
    // construction.
    if (!Contains(start) || !Contains(start + bytes - 1)) {
        CSINTERR("chunk given back outside the run-time arena");
        return;
    }
    std::lock_guard<std::mutex> locked(m_lock);
    // On failure the count and the free ranges are left as they were, and the range is not handed
    // out again.
    if (!Decommit(start, bytes)) {
        CSINTERR("cannot decommit a chunk of the run-time arena");
        return;
    }
    m_committed -= bytes;
    ReturnAddressRange(start, bytes);
}

size_t CSRTArena::GetCommittedBytes() const
{
    std::lock_guard<std::mutex> locked(m_lock);
    return m_committed;
}

DWORD CSRTRefCodec::Encode(const void* address)
{
    if (!address)
        return 0;
    CSRTArena& arena = CSRTArena::Instance();
    // Unsigned, so an address below base wraps to a large offset; the Contains test rejects it
    // either way.
    uintptr_t offset = reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(s_window.base);
    if (!arena.Contains(address) || (offset & 7) != 0) {
        CSINTERR("run-time object outside the run-time heap's address range");
        return 0;
    }
    // Example: base + 0x10008 gives offset 0x10008 and reference 0x2001.
    return static_cast<DWORD>(offset >> 3);
}

void* CSRTRefCodec::BadReference()
{
    CSINTERR("run-time reference outside the run-time heap's address range");
    return nullptr;
}
