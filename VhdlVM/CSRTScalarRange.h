// CSRTScalarRange: the one reader and writer of a scalar range record in frame slots.
#pragma once

#include <cstdint>
#include <type_traits>

#include "Platform/BaseTypes.h"
#include "VhdlVM/CSFrameSlot.h"

// A scalar range in consecutive frame slots. Integer and enumeration ranges take three
// slots (left, direction, right); real and physical ones six (left in two, direction, a
// spare slot, right in two), so that both bounds of a wide range start on an even slot.
// Direction 1 is ascending, -1 descending; a stored 0 is taken from the bounds.
template <class T> struct CSRTScalarRange {
    static_assert(std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t> ||
                      std::is_same_v<T, double>,
                  "a scalar range holds 32-bit positions, 64-bit physical values or reals");
    static constexpr int kBoundSlots = sizeof(T) / sizeof(DWORD);
    static constexpr int kDirectionSlot = kBoundSlots;
    static constexpr int kRightSlot = kBoundSlots == 1 ? 2 : 4;
    static constexpr int kSlots = kRightSlot + kBoundSlots;

    T left, right;
    int direction; // as stored: 1, -1 or 0

    static CSRTScalarRange Read(const DWORD *slots)
    {
        return {Bound(slots), Bound(slots + kRightSlot),
                CSFrameSlot::GetInt(slots + kDirectionSlot)};
    }
    // The spare slot of a wide range is left as it is.
    void Write(DWORD *slots) const
    {
        SetBound(slots, left);
        CSFrameSlot::SetInt(slots + kDirectionSlot, direction);
        SetBound(slots + kRightSlot, right);
    }

    // The direction, a stored 0 read as ascending when left >= right.
    int Ascending() const { return direction != 0 ? direction > 0 : !(left < right); }
    T Low() const { return left < right ? left : right; }
    T High() const { return left < right ? right : left; }
    bool Holds(T value) const { return Low() <= value && value <= High(); }
    // Null: direction 0, or a direction that does not reach from left to right.
    bool IsNull() const
    {
        return direction == 0 || (direction > 0 && left > right) || (direction < 0 && left < right);
    }
    // The same values from right to left.
    CSRTScalarRange Reversed() const { return {right, left, -direction}; }

private:
    static T Bound(const DWORD *slot)
    {
        if constexpr (std::is_same_v<T, int32_t>)
            return CSFrameSlot::GetInt(slot);
        else if constexpr (std::is_same_v<T, int64_t>)
            return CSFrameSlot::GetBigInt(slot);
        else
            return CSFrameSlot::GetReal(slot);
    }
    static void SetBound(DWORD *slot, T value)
    {
        if constexpr (std::is_same_v<T, int32_t>)
            CSFrameSlot::SetInt(slot, value);
        else if constexpr (std::is_same_v<T, int64_t>)
            CSFrameSlot::SetBigInt(slot, value);
        else
            CSFrameSlot::SetReal(slot, value);
    }
};

using CSRTIntRange = CSRTScalarRange<int32_t>;
using CSRTPhysRange = CSRTScalarRange<int64_t>;
using CSRTRealRange = CSRTScalarRange<double>;
static_assert(CSRTIntRange::kSlots == 3 && CSRTIntRange::kRightSlot == 2);
static_assert(CSRTRealRange::kSlots == 6 && CSRTRealRange::kDirectionSlot == 2 &&
              CSRTRealRange::kRightSlot == 4);
static_assert(CSRTPhysRange::kSlots == CSRTRealRange::kSlots);
