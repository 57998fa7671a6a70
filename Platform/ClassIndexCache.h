// ClassIndexCache: a small direct-mapped cache of class -> index in front of an archive's
// maps of the classes it wrote.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/BaseTypes.h"

struct CRuntimeClass;

// Every object an archive writes looks its class up; a unit's objects are of a few dozen
// classes, so one slot a class answers nearly every look-up from a table that stays in the
// first-level cache, where the archive's large map of objects would be probed. A slot holds
// the class last stored there: two classes that share a slot only cost the map's look-up,
// so the cache never decides what is written. 0 stands for "not cached".
class ClassIndexCache {
public:
    DWORD Find(const CRuntimeClass* cls) const
    {
        const Slot& slot = m_slots[SlotOf(cls)];
        return slot.cls == cls ? slot.index : 0;
    }
    void Store(const CRuntimeClass* cls, DWORD index) { m_slots[SlotOf(cls)] = {cls, index}; }

private:
    struct Slot {
        const CRuntimeClass* cls = nullptr;
        DWORD index = 0;
    };
    static constexpr unsigned kSlotBits = 8;

    static size_t SlotOf(const CRuntimeClass* cls)
    {
        // Fibonacci hashing of the address: the class records are static and aligned.
        const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(cls));
        return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
    }

    Slot m_slots[size_t{1} << kSlotBits];
};
