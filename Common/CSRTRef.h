// CSRTArena and CSRTRef: the reserved address range of the run-time heap and the
// checked 32-bit compressed references to objects in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>

#include "Platform/BaseTypes.h"

// One reserved range of address space, committed chunk by chunk as a heap asks for
// memory and decommitted when the heap gives its chunks back. Nothing is committed
// up front. The range's first granule is never handed out (a guard), so no object
// in it encodes as the null reference.
//
// The process-wide arena reserves 32 GiB: the reach of a 32-bit reference counted in
// 8-byte units, and so the cap on the run-time heap. A system that refuses that much
// address space gets the largest half-size range it grants (down to 128 MiB).
class CSRTArena {
public:
    static constexpr size_t kGranule = 65536;               // chunks are multiples of it
    static constexpr size_t kProcessReserve = size_t{1} << 35; // 32 GiB

    // Reserves reserveBytes (rounded up to the granule) of address space.
    explicit CSRTArena(size_t reserveBytes);
    ~CSRTArena(); // unmaps the whole range
    CSRTArena(const CSRTArena&) = delete;
    CSRTArena& operator=(const CSRTArena&) = delete;

    // The arena of the run-time heap, reserved at first use and kept until the
    // process ends.
    static CSRTArena& Instance();

    // Readable and writable, zero-filled memory of bytes (rounded up to the granule);
    // null when the range is used up or the system refuses to commit.
    void* CommitChunk(size_t bytes);
    // Decommits a chunk that CommitChunk handed out; its address range is reused.
    void ReleaseChunk(void* chunk, size_t bytes);

    // True for an address in the part of the range that may be handed out.
    bool Contains(const void* address) const
    {
        auto at = reinterpret_cast<uintptr_t>(address);
        auto base = reinterpret_cast<uintptr_t>(m_base);
        return at >= base + kGranule && at < base + m_reserved;
    }
    char* GetBase() const { return m_base; }
    size_t GetReservedBytes() const { return m_reserved; }
    size_t GetCommittedBytes() const;

private:
    char* TakeAddressRange(size_t bytes);
    void ReturnAddressRange(char* start, size_t bytes);

    char* m_base = nullptr;                  // start of the reservation
    size_t m_reserved = 0;                   // bytes reserved
    char* m_top = nullptr;                   // below it every range was handed out once
    std::map<char*, size_t> m_freeRanges;    // returned ranges below m_top, coalesced
    size_t m_committed = 0;                  // bytes committed now
    mutable std::mutex m_lock;               // chunk calls may come from several heaps
};

// Encoding and decoding of the process arena's compressed references:
// reference = (address - base) >> 3, and 0 is null. An address outside the arena (or
// not 8-aligned) and a reference outside its range are internal errors, never a
// silent truncation.
class CSRTRefCodec {
public:
    static DWORD Encode(const void* address);
    // Forced inline: the interpreter decodes a reference for every composite operand.
    // The null reference wraps below the first valid one, so one unsigned comparison
    // passes every valid reference and only the others take the second test.
    [[gnu::always_inline]] static void* Decode(DWORD ref)
    {
        const Window& window = s_window;
        if (uint64_t{ref} - kFirstRef >= window.refSpan) [[unlikely]]
            return ref == 0 ? nullptr : BadReference();
        // A span that is not empty belongs to an arena that exists: the address is never
        // null, which lets the compiler drop a caller's null test on this path.
        char* address = window.base + (uintptr_t{ref} << 3);
        if (address == nullptr)
            __builtin_unreachable();
        return address;
    }

private:
    friend class CSRTArena;
    static void* BadReference();

    // The smallest valid reference: the first address past the guard granule.
    static constexpr uint64_t kFirstRef = CSRTArena::kGranule >> 3;
    // Base and span side by side, so that a decode reaches both through one address.
    struct Window {
        char* base = nullptr; // base of the process arena; null until it exists
        uint64_t refSpan = 0; // number of valid references; 0 until the arena exists
    };
    static Window s_window;
};

// A slot that holds a run-time object of type T as a 32-bit compressed reference.
template <class T>
class CSRTRef {
public:
    CSRTRef() = default;
    explicit CSRTRef(T* object) : m_ref(CSRTRefCodec::Encode(object)) {}

    [[gnu::always_inline]] T* Get() const { return static_cast<T*>(CSRTRefCodec::Decode(m_ref)); }
    DWORD GetRaw() const { return m_ref; }
    [[gnu::always_inline]] static CSRTRef FromRaw(DWORD ref)
    {
        CSRTRef result;
        result.m_ref = ref;
        return result;
    }
    bool IsNull() const { return m_ref == 0; }
    bool operator==(const CSRTRef&) const = default;

private:
    DWORD m_ref = 0;
};

static_assert(sizeof(CSRTRef<int>) == 4, "a compressed reference fills one 32-bit slot");
