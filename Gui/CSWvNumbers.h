// The number fields of waveform records, read as the C library reads them (leading blanks,
// a sign, the longest run of digits) but without its undefined results: values beyond the
// range saturate at its ends.
#pragma once

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>

inline int CSWvAtoi(const char *text)
{
    const long value = std::strtol(text, nullptr, 10);
    return value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

inline int64_t CSWvAtoi64(const char *text)
{
    return std::strtoll(text, nullptr, 10);
}

// The first byte is a decimal digit: the records' test for an id or a count.
inline bool CSWvBeginsWithDigit(const char *text)
{
    return text && *text >= '0' && *text <= '9';
}
