// Internals shared by the bit-set classes: byte tables and operations on raw byte arrays.
#pragma once

#include <array>
#include <memory>
#include <ostream>

#include "Platform/BaseTypes.h"

class CArchive;

namespace bitbytes {

// Bit n of a set lives in byte n >> 3 at position n & 7, least significant bit first.
inline int MakeIndex(int n) { return n >> 3; }
inline int MakeMask(int n) { return n & 7; }
inline int MakePos(int byteIndex) { return byteIndex << 3; }
inline BYTE BitMask(int n) { return static_cast<BYTE>(1u << MakeMask(n)); }
inline int GetBit(const BYTE* bytes, int n) { return (bytes[MakeIndex(n)] >> MakeMask(n)) & 1; }

struct ByteTables {
    std::array<BYTE, 256> bitCount{};        // set bits of each byte value
    std::array<BYTE, 256> lowestBit{};       // position of the lowest set bit; 0 for 0
    std::array<BYTE, 256> lowestBitPlusOne{}; // that position plus one; 0 for 0
};

constexpr ByteTables MakeByteTables()
{
    ByteTables tables;
    for (int value = 1; value < 256; ++value) {
        tables.bitCount[value] = static_cast<BYTE>(tables.bitCount[value >> 1] + (value & 1));
        int lowest = 0;
        while (!((value >> lowest) & 1))
            ++lowest;
        tables.lowestBit[value] = static_cast<BYTE>(lowest);
        tables.lowestBitPlusOne[value] = static_cast<BYTE>(lowest + 1);
    }
    return tables;
}

inline constexpr ByteTables kByteTables = MakeByteTables();

enum class BitOp { And, Or, Xor };

int CountBits(const BYTE* bytes, int size);
// Combines b into a byte by byte below b's size (a holds at least that many bytes); AND
// also clears a's bytes from b's size on.
void CombineBytes(BYTE* a, int aSize, const BYTE* b, int bSize, BitOp op);
// Sets bits 0 to n; the bytes must hold bit n.
void SetBitsTo(BYTE* bytes, int n);
// Exchanges bit from with bit to, from + 1 with to - 1, and so on inward; the bytes
// must hold bit to.
void ReverseBits(BYTE* bytes, int from, int to);
// The size without the trailing zero bytes.
int TrimmedSize(const BYTE* bytes, int size);
// "Size = <size>", then the bits as zero and one characters with '_' between groups of
// four, each followed by a line end.
void PrintBits(std::ostream& out, const BYTE* bytes, int size, char zero, char one);

// Fixed-size arrays carry a stop byte 0xFF at [size], so that a search for the next set
// bit ends there without a bound test; the allocation is padded with 0xFF to whole
// 4-byte words, so that the search may read aligned words.
std::unique_ptr<BYTE[]> ResizeWithStopByte(std::unique_ptr<BYTE[]> bytes, int oldSize,
                                           int newSize);
// The smallest set bit at or after bit `from` of a stop-byte array, or -1.
int NextBeforeStopByte(const BYTE* bytes, int size, int from);

// Archive layout of every bit set: a DWORD byte count, then the bytes.
void StoreBytes(CArchive& ar, const BYTE* bytes, int size);
// Reads the byte count and checks that the archive holds that many bytes.
int LoadByteCount(CArchive& ar);

} // namespace bitbytes
