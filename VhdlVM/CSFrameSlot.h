// CSFrameSlot: the one typed way to read and write the 32-bit slots of a frame.
#pragma once

#include <bit>
#include <cstdint>

#include "Common/CSRTRef.h"
#include "Platform/BaseTypes.h"

// A slot holds a 32-bit integer or enumeration position, half of a 64-bit value (physical
// values and reals take two consecutive slots, the low half in the lower slot), or a
// run-time object (composite, access, file, signal) as a compressed reference. Slots are
// only 4-byte aligned, so 64-bit values are assembled from their halves.
class CSFrameSlot {
public:
    static int32_t GetInt(const DWORD *slot) { return static_cast<int32_t>(*slot); }
    static void SetInt(DWORD *slot, int32_t value) { *slot = static_cast<DWORD>(value); }

    static int64_t GetBigInt(const DWORD *slot)
    {
        return static_cast<int64_t>(uint64_t{slot[0]} | (uint64_t{slot[1]} << 32));
    }
    static void SetBigInt(DWORD *slot, int64_t value)
    {
        slot[0] = static_cast<DWORD>(static_cast<uint64_t>(value));
        slot[1] = static_cast<DWORD>(static_cast<uint64_t>(value) >> 32);
    }

    static double GetReal(const DWORD *slot)
    {
        return std::bit_cast<double>(static_cast<uint64_t>(GetBigInt(slot)));
    }
    static void SetReal(DWORD *slot, double value)
    {
        SetBigInt(slot, static_cast<int64_t>(std::bit_cast<uint64_t>(value)));
    }

    // The run-time object of a slot (null for 0); a value that is not a reference into
    // the run-time heap is an internal error.
    template <class T> [[gnu::always_inline]] static T *GetObject(const DWORD *slot)
    {
        return CSRTRef<T>::FromRaw(*slot).Get();
    }
    template <class T> static void SetObject(DWORD *slot, T *object)
    {
        *slot = CSRTRef<T>(object).GetRaw();
    }
};
