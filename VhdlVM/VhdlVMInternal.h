// Helpers shared by the run-time's composite classes: unaligned 64-bit words in 32-bit
// blocks and the big-endian words of the composite dump.
#pragma once

#include <cstdint>
#include <cstring>
#include <ostream>

namespace rtinternal {

// A 64-bit field of a record block starts on any 32-bit word, so it is read and written
// through memcpy, never through a misaligned pointer.
template <class T> T LoadUnaligned(const void *at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

template <class T> void StoreUnaligned(void *at, T value)
{
    std::memcpy(at, &value, sizeof value);
}

// Most significant byte first, whatever the host's order.
inline void WriteBigEndian(std::ostream &out, uint64_t value, int bytes)
{
    char buffer[8];
    for (int i = 0; i < bytes; ++i)
        buffer[i] = static_cast<char>(value >> (8 * (bytes - 1 - i)));
    out.write(buffer, bytes);
}

// -1, 0 or 1 from an unsigned byte-by-byte comparison, as memcmp orders.
inline int CompareBytes(const void *a, const void *b, size_t bytes)
{
    int result = bytes ? std::memcmp(a, b, bytes) : 0;
    return (result > 0) - (result < 0);
}

// Ends the program with the internal error "Array too big": length elements where
// maxAllowed is the most a range or an element block may hold.
void ReportArrayTooBig(int64_t length, int64_t maxAllowed);

} // namespace rtinternal
