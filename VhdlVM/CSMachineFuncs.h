// The run-time support routines that instructions call: the range record tests and the
// run-time error reports of VHDL code.
#pragma once

#include "Common/CSError.h"
#include "Platform/BaseTypes.h"
#include "VhdlVM/CSFrameSlot.h"

// A range record in a frame: three slots left bound, direction (1 to, -1 downto, 0 null)
// and right bound. It is null for direction 0, and for a direction that does not reach
// from the left to the right bound; any other direction counts as not null.
inline bool CSRTRangeIsNull(const DWORD *range)
{
    const int32_t left = CSFrameSlot::GetInt(range);
    const int32_t direction = CSFrameSlot::GetInt(range + 1);
    const int32_t right = CSFrameSlot::GetInt(range + 2);
    return direction == 0 || (direction == 1 && left > right) || (direction == -1 && left < right);
}

// Whether value lies in a range record: never in a null range (LRM 93 3.1), else between
// the bounds, either of them the lower.
inline bool CSRTRangeContains(const DWORD *range, int32_t value)
{
    if (CSRTRangeIsNull(range))
        return false;
    const int32_t left = CSFrameSlot::GetInt(range);
    const int32_t right = CSFrameSlot::GetInt(range + 2);
    return left <= right ? left <= value && value <= right : right <= value && value <= left;
}

// The run-time error of VHDL code: reports the message (an Error-severity CSSIM object)
// with the format's arguments and throws a CSSimException of the kind. Never returns.
[[noreturn]] void CSRTRunTimeError(const CSError &message, int kind, ...);

// A negative WAIT FOR delay: CSSIM0009 and the negative-delay CSSimException.
[[noreturn]] void CSRTNegativeTimeoutError();

// A REAL outside the integer range of a conversion: CSSIM0024 "Value %f out of range
// (%f, %f)" and the range-check CSSimException.
[[noreturn]] void CSRTConversionRangeError(double value, double low, double high);

// Arithmetic errors: CSSIM0025 "Math error: %s" with "Divide by zero" (kind 3), or with
// "Negative exponent not allowed on integer" (kind 4).
[[noreturn]] void CSRTDivideByZeroError();
[[noreturn]] void CSRTNegativeExponentError();

// The internal error "Could not find composite" for a composite operand that is null.
[[noreturn]] void CSRTMissingComposite();
