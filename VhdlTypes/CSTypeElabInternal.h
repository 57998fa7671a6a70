// What the elaboration of types and of their frame objects share: the range record kind
// of a scalar type, static range records as words, and bounds and ranges as message text.
#pragma once

#include <sstream>
#include <string>
#include <type_traits>

#include "VhdlTypes/CSEnumLiteral.h"
#include "VhdlTypes/CSEnumType.h"
#include "VhdlTypes/CSType.h"
#include "VhdlVM/CSRTScalarRange.h"

namespace cstypeelab {

// Calls visit with a range record of the scalar type's kind (the value only selects T).
template <class Visit> auto VisitRangeKind(const CSType *type, Visit &&visit)
{
    if (type->IsRealType())
        return visit(CSRTRealRange{});
    if (type->IsPhysicalType())
        return visit(CSRTPhysRange{});
    return visit(CSRTIntRange{});
}

// Slots of the range record of a scalar type: 3, or 6 for real and physical types.
inline int RangeSlots(const CSType *type)
{
    return VisitRangeKind(type, [](auto range) { return decltype(range)::kSlots; });
}

// The static range of a scalar type as the words of its range record (the spare slot 0),
// or of dimension (from 1) of an array type; false when the range is not static.
inline bool ConstRangeWords(const CSType *type, int dimension, DWORD *words)
{
    words[0] = words[1] = words[2] = words[3] = words[4] = words[5] = 0;
    if (dimension > 0 || type->IsDiscreteType()) {
        int left = 0, right = 0, direction = 0;
        if (!type->GetConstRange(left, right, direction, dimension))
            return false;
        CSRTIntRange{left, right, direction}.Write(words);
        return true;
    }
    if (type->IsRealType()) {
        double left = 0, right = 0;
        int direction = 0;
        if (!type->GetConstRange(left, right, direction))
            return false;
        CSRTRealRange{left, right, direction}.Write(words);
        return true;
    }
    LONGLONG left = 0, right = 0;
    int direction = 0;
    if (!type->GetConstRange(left, right, direction))
        return false;
    CSRTPhysRange{left, right, direction}.Write(words);
    return true;
}

// A bound as the messages write it: reals in the stream's default form, other values as
// decimal numbers, or with names the literal of an enumeration type at that position.
template <class T> std::string BoundText(const CSType *type, T value, bool names)
{
    if (names && type->IsEnumType()) {
        const auto *enumeration = dynamic_cast<const CSEnumType *>(type->GetBaseType());
        const CSEnumLiteral *literal =
            enumeration && value >= 0 ? enumeration->GetEnumLiteral(static_cast<unsigned>(value))
                                      : nullptr;
        if (literal)
            return literal->GetNameStr();
    }
    // A stream costs more to set up than the text of a number: an elaboration names each of
    // the thousands of blocks of a generate by its parameter's value.
    if constexpr (std::is_integral_v<T>) {
        return std::to_string(value);
    } else {
        std::ostringstream text;
        text << value;
        return text.str();
    }
}

// "left<to>right" with to, or downto for a descending range.
template <class T>
std::string RangeText(const CSType *type, const CSRTScalarRange<T> &range, const char *to,
                      const char *downto, bool names)
{
    return BoundText(type, range.left, names) + (range.Ascending() ? to : downto) +
           BoundText(type, range.right, names);
}

} // namespace cstypeelab
