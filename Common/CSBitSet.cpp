// CSBitSet, CSFBitSet and CSFByteSet, and the byte-array operations that every bit set
// shares.
#include "Common/CSBitSet.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "Common/CSError.h"

using bitbytes::BitOp;
using bitbytes::kByteTables;
using bitbytes::MakeIndex;
using bitbytes::MakeMask;
using bitbytes::MakePos;

namespace bitbytes {

namespace {

// Stored behind the last data byte of a CSFBitSet; with all eight bits set it is a nonzero byte
// that every search for the next set bit stops at.
constexpr BYTE kStopByte = 0xFF;
// A larger byte count cannot be held in the int size of a set.
constexpr DWORD kMaxStoredBytes = INT_MAX - 8;

// Adds 3 and clears the two low bits: 5 gives 8, 8 stays 8 and 0 stays 0.
int RoundUpToWord(int bytes)
{
    return (bytes + 3) & ~3;
}

// Any nonzero value sets bit n and zero clears it. There is no bound check, so the caller must
// already have room for byte n >> 3.
void PutBit(BYTE* bytes, int n, int value)
{
    if (value)
        bytes[MakeIndex(n)] |= BitMask(n);
    else
        bytes[MakeIndex(n)] &= static_cast<BYTE>(~BitMask(n));
}

} // namespace

// Adds up the table's per-byte counts over the first size bytes only, so a CSFBitSet's stop bytes
// are never counted.
int CountBits(const BYTE* bytes, int size)
{
    int count = 0;
    for (int i = 0; i < size; ++i)
        count += kByteTables.bitCount[bytes[i]];
    return count;
}

// Only the bytes both arrays have are combined. Past b's end, AND clears the rest of a, because
// b's missing bits read as 0, while OR and XOR leave it alone, since x | 0 and x ^ 0 are x. Bytes
// of b beyond a's size are ignored, which is why both Combine members grow a first.
void CombineBytes(BYTE* a, int aSize, const BYTE* b, int bSize, BitOp op)
{
    int common = std::min(aSize, bSize);
    for (int i = 0; i < common; ++i) {
        switch (op) {
        case BitOp::And: a[i] &= b[i]; break;
        case BitOp::Or: a[i] |= b[i]; break;
        case BitOp::Xor: a[i] ^= b[i]; break;
        }
    }
    if (op == BitOp::And)
        std::fill(a + common, a + aSize, 0);
}

// Fills every byte below n's byte with 0xFF, then sets the bits from the start of n's byte up to n
// one at a time. For n = 10, byte 0 is filled and bits 8, 9 and 10 are set, while bits 11 to 15
// keep their values.
void SetBitsTo(BYTE* bytes, int n)
{
    std::fill(bytes, bytes + MakeIndex(n), 0xFF);
    for (int bit = n & ~7; bit <= n; ++bit)
        PutBit(bytes, bit, 1);
}

// Swaps the outer pair and moves inward until the two positions meet or cross. With from 2 and to
// 5 it swaps 2 with 5, then 3 with 4. There are no bound checks.
void ReverseBits(BYTE* bytes, int from, int to)
{
    for (; from < to; ++from, --to) {
        int low = GetBit(bytes, from);
        PutBit(bytes, from, GetBit(bytes, to));
        PutBit(bytes, to, low);
    }
}

// An all-zero array trims to 0.
int TrimmedSize(const BYTE* bytes, int size)
{
    while (size > 0 && bytes[size - 1] == 0)
        --size;
    return size;
}

// Prints the size in bytes, then every bit from bit 0 upward, with an underscore between groups of
// four bits.
void PrintBits(std::ostream& out, const BYTE* bytes, int size, char zero, char one)
{
    out << "Size = " << size << std::endl;
    for (int bit = 0; bit < MakePos(size); ++bit) {
        if (bit > 0 && bit % 4 == 0)
            out << '_';
        out << (GetBit(bytes, bit) ? one : zero);
    }
    out << std::endl;
}

// Allocates newSize data bytes followed by stop bytes, padded to a multiple of 4. For newSize 5, 8
// bytes are allocated: bytes 0 to 4 hold the kept data or zeros, and bytes 5 to 7 are stop bytes.
// The old array is freed when the by-value argument goes out of scope. A size of 0 or less gives
// null.
std::unique_ptr<BYTE[]> ResizeWithStopByte(std::unique_ptr<BYTE[]> bytes, int oldSize,
                                           int newSize)
{
    if (newSize <= 0)
        return nullptr;
    // The + 1 leaves room for a stop byte even when newSize is already a multiple of 4.
    int allocated = RoundUpToWord(newSize + 1);
    std::unique_ptr<BYTE[]> fresh(new BYTE[allocated]);
    int kept = std::min(oldSize, newSize);
    std::copy_n(bytes.get(), kept, fresh.get());
    std::fill(fresh.get() + kept, fresh.get() + newSize, 0);
    std::fill(fresh.get() + newSize, fresh.get() + allocated, kStopByte);
    return fresh;
}

// Returns the first set bit at or after from, or -1. It tests from's own byte with the lower
// positions shifted out, then steps byte by byte to a multiple-of-4 index, then reads whole words
// until one is nonzero, then finds the byte inside that word.
int NextBeforeStopByte(const BYTE* bytes, int size, int from)
{
    int index = MakeIndex(from);
    // This test also covers a size-0 set, whose array is null, as long as from is 0 or more.
    if (index >= size)
        return -1;
    int rest = bytes[index] >> MakeMask(from);
    if (rest)
        return from + kByteTables.lowestBit[rest];
    // The stop byte ends both loops; word reads stay inside the padded allocation.
    for (++index; index & 3; ++index) {
        if (bytes[index])
            break;
    }
    if (!bytes[index]) {
        for (;;) {
            DWORD word;
            // memcpy reads the four bytes without assuming the array is aligned for a DWORD. Only
            // zero versus nonzero matters here, so byte order does not.
            std::memcpy(&word, bytes + index, sizeof word);
            if (word)
                break;
            index += 4;
        }
        while (!bytes[index])
            ++index;
    }
    // A nonzero byte at index size or beyond can only be a stop byte. For size 5 with every data
    // bit clear, the scan stops at index 5 and returns -1.
    return index >= size ? -1 : MakePos(index) + kByteTables.lowestBit[bytes[index]];
}

// Writes the byte count as a DWORD followed by the raw bytes; a CSFBitSet's stop bytes are not
// written.
void StoreBytes(CArchive& ar, const BYTE* bytes, int size)
{
    ar << static_cast<DWORD>(size);
    ar.Write(bytes, static_cast<UINT>(size));
}

// Reads the count that StoreBytes wrote. A count above kMaxStoredBytes throws a CArchiveException
// naming the archive's file path.
int LoadByteCount(CArchive& ar)
{
    DWORD count;
    ar >> count;
    ar.CheckAvailable(count);
    if (count > kMaxStoredBytes)
        throw CArchiveException(CArchiveException::genericException, ar.GetFile()->GetFilePath());
    return static_cast<int>(count);
}

} // namespace bitbytes

IMPLEMENT_SERIAL(CSBitSet, CSObject, VERSIONABLE_SCHEMA | 1)

CSBitSet::CSBitSet(int bits)
{
    // For bits = 10 this asks for (10 >> 3) + 1 = 2 bytes, which Resize rounds up to 4. Zero or a
    // negative value leaves the set empty with a null array.
    if (bits > 0)
        Resize(MakeIndex(bits) + 1);
}

CSBitSet::CSBitSet(const CSBitSet& other) : CSObject(other)
{
    Copy(other);
}

CSBitSet& CSBitSet::operator=(const CSBitSet& other)
{
    if (this != &other)
        Copy(other);
    return *this;
}

// Reach grows the set or, for a negative n, reports and changes nothing; the same holds for Clear
// and Invert.
void CSBitSet::Set(int n)
{
    if (Reach(n))
        bitbytes::PutBit(m_bytes.get(), n, 1);
}

void CSBitSet::Clear(int n)
{
    if (Reach(n))
        bitbytes::PutBit(m_bytes.get(), n, 0);
}

void CSBitSet::Invert(int n)
{
    if (Reach(n))
        bitbytes::PutBit(m_bytes.get(), n, !bitbytes::GetBit(m_bytes.get(), n));
}

// Touches only existing bytes, so an empty set stays empty.
void CSBitSet::Set()
{
    std::fill_n(m_bytes.get(), m_size, 0xFF);
}

void CSBitSet::Clear()
{
    std::fill_n(m_bytes.get(), m_size, 0);
}

void CSBitSet::Invert()
{
    std::for_each(m_bytes.get(), m_bytes.get() + m_size, [](BYTE& b) { b = ~b; });
}

void CSBitSet::SetSize(int bits)
{
    // For bits = 40, 6 bytes are asked for and rounded to 8. Shrinking keeps the low bytes.
    Resize(MakeIndex(bits) + 1);
}

void CSBitSet::SetTo(int n)
{
    if (Reach(n))
        bitbytes::SetBitsTo(m_bytes.get(), n);
}

int CSBitSet::Count() const
{
    return bitbytes::CountBits(m_bytes.get(), m_size);
}

int CSBitSet::Next(int n) const
{
    // Every bit above n counts, so below -1 the search starts at bit 0.
    int bit = std::max(n, -1) + 1;
    int index = MakeIndex(bit);
    // This set has no stop byte, so the byte scan is bounded by m_size.
    if (index >= m_size)
        return -1;
    int rest = m_bytes[index] >> MakeMask(bit);
    if (rest)
        return bit + kByteTables.lowestBit[rest];
    for (++index; index < m_size; ++index) {
        if (m_bytes[index])
            return MakePos(index) + kByteTables.lowestBit[m_bytes[index]];
    }
    return -1;
}

CSBitSet& CSBitSet::Combine(const CSBitSet& other, BitOp op)
{
    // Growing first makes every byte of other take part. With AND, CombineBytes then clears any of
    // this set's bytes beyond other's size.
    if (m_size < other.m_size)
        Resize(other.m_size);
    bitbytes::CombineBytes(m_bytes.get(), m_size, other.m_bytes.get(), other.m_size, op);
    return *this;
}

CSBitSet& CSBitSetAnd(CSBitSet& a, const CSBitSet& b)
{
    return a.Combine(b, BitOp::And);
}

CSBitSet& CSBitSetOr(CSBitSet& a, const CSBitSet& b)
{
    return a.Combine(b, BitOp::Or);
}

CSBitSet& CSBitSetXor(CSBitSet& a, const CSBitSet& b)
{
    return a.Combine(b, BitOp::Xor);
}

CSBitSet& CSBitSet::operator&=(const CSBitSet& other)
{
    return CSBitSetAnd(*this, other);
}

CSBitSet& CSBitSet::operator|=(const CSBitSet& other)
{
    return CSBitSetOr(*this, other);
}

CSBitSet& CSBitSet::operator^=(const CSBitSet& other)
{
    return CSBitSetXor(*this, other);
}

void CSBitSet::Printon(std::ostream& out, char zero, char one) const
{
    bitbytes::PrintBits(out, m_bytes.get(), m_size, zero, one);
}

void CSBitSet::Serialize(CArchive& ar)
{
    CSObject::Serialize(ar);
    if (ar.IsStoring()) {
        bitbytes::StoreBytes(ar, m_bytes.get(), m_size);
        return;
    }
    // The new bytes replace the old ones only after EnsureRead returns, so if it throws, the set
    // keeps its old contents.
    int count = bitbytes::LoadByteCount(ar);
    std::unique_ptr<BYTE[]> bytes(count ? new BYTE[count] : nullptr);
    ar.EnsureRead(bytes.get(), static_cast<UINT>(count));
    m_bytes = std::move(bytes);
    m_size = count;
}

void CSBitSet::Trim()
{
    // Resize rounds the trimmed size back up to a multiple of 4. For example, 8 bytes whose last
    // nonzero byte is index 4 trim to 5, which rounds back to 8, so nothing changes.
    Resize(bitbytes::TrimmedSize(m_bytes.get(), m_size));
}

void CSBitSet::Reverse(int from, int to)
{
    if (from < to && Reach(from) && Reach(to))
        bitbytes::ReverseBits(m_bytes.get(), from, to);
}

void CSBitSet::Resize(int bytes)
{
    int rounded = bytes > 0 ? bitbytes::RoundUpToWord(bytes) : 0;
    if (rounded == m_size)
        return;
    // The () value-initializes the new array, which is what keeps new bytes clear. An unchanged
    // rounded size has already returned above, leaving the contents untouched.
    std::unique_ptr<BYTE[]> fresh(rounded ? new BYTE[rounded]() : nullptr);
    std::copy_n(m_bytes.get(), std::min(m_size, rounded), fresh.get());
    m_bytes = std::move(fresh);
    m_size = rounded;
}

void CSBitSet::Copy(const CSBitSet& other)
{
    // The array is reused when the sizes match, and only replaced when they differ.
    if (m_size != other.m_size) {
        m_bytes.reset(other.m_size ? new BYTE[other.m_size] : nullptr);
        m_size = other.m_size;
    }
    std::copy_n(other.m_bytes.get(), m_size, m_bytes.get());
}

bool CSBitSet::Reach(int n)
{
    if (n < 0) {
        // The assertion goes through CSError as a debug assert. That counts as an error and ends
        // the run once the error limit is passed.
        CSError::Assert(__FILE__, __LINE__, "n >= 0", "negative bit number");
        return false;
    }
    if (MakeIndex(n) >= m_size)
        Resize(MakeIndex(n) + 1);
    return true;
}

IMPLEMENT_SERIAL(CSFBitSet, CSObject, VERSIONABLE_SCHEMA | 1)

CSFBitSet::CSFBitSet(int bits)
{
    // Unlike CSBitSet there is no rounding: bits = 10 gives exactly 2 data bytes plus the stop
    // bytes.
    if (bits > 0)
        Resize(MakeIndex(bits) + 1);
}

CSFBitSet::CSFBitSet(const CSFBitSet& other) : CSObject(other)
{
    Copy(other);
}

CSFBitSet& CSFBitSet::operator=(const CSFBitSet& other)
{
    if (this != &other)
        Copy(other);
    return *this;
}

void CSFBitSet::Set()
{
    std::fill_n(m_bytes.get(), m_size, 0xFF);
}

void CSFBitSet::Clear()
{
    std::fill_n(m_bytes.get(), m_size, 0);
}

void CSFBitSet::Invert()
{
    std::for_each(m_bytes.get(), m_bytes.get() + m_size, [](BYTE& b) { b = ~b; });
}

void CSFBitSet::SetSize(int bits)
{
    Resize(MakeIndex(bits) + 1);
}

void CSFBitSet::SetTo(int n)
{
    // There is no check for a negative n.
    if (MakeIndex(n) >= m_size)
        Resize(MakeIndex(n) + 1);
    bitbytes::SetBitsTo(m_bytes.get(), n);
}

int CSFBitSet::Count() const
{
    return bitbytes::CountBits(m_bytes.get(), m_size);
}

int CSFBitSet::Next(int n) const
{
    // n = -1 starts the search at bit 0.
    return bitbytes::NextBeforeStopByte(m_bytes.get(), m_size, n + 1);
}

CSFBitSet& CSFBitSet::Combine(const CSFBitSet& other, BitOp op)
{
    if (m_size < other.m_size)
        Resize(other.m_size);
    bitbytes::CombineBytes(m_bytes.get(), m_size, other.m_bytes.get(), other.m_size, op);
    return *this;
}

CSFBitSet& CSFBitSet::operator&=(const CSFBitSet& other)
{
    return Combine(other, BitOp::And);
}

CSFBitSet& CSFBitSet::operator|=(const CSFBitSet& other)
{
    return Combine(other, BitOp::Or);
}

CSFBitSet& CSFBitSet::operator^=(const CSFBitSet& other)
{
    return Combine(other, BitOp::Xor);
}

void CSFBitSet::Printon(std::ostream& out, char zero, char one) const
{
    bitbytes::PrintBits(out, m_bytes.get(), m_size, zero, one);
}

void CSFBitSet::Serialize(CArchive& ar)
{
    CSObject::Serialize(ar);
    if (ar.IsStoring()) {
        bitbytes::StoreBytes(ar, m_bytes.get(), m_size);
        return;
    }
    int count = bitbytes::LoadByteCount(ar);
    // ResizeWithStopByte supplies cleared data bytes with the stop bytes already behind them, so
    // the read fills only the data bytes.
    std::unique_ptr<BYTE[]> bytes = bitbytes::ResizeWithStopByte(nullptr, 0, count);
    ar.EnsureRead(bytes.get(), static_cast<UINT>(count));
    m_bytes = std::move(bytes);
    m_size = count;
}

void CSFBitSet::Trim()
{
    Resize(bitbytes::TrimmedSize(m_bytes.get(), m_size));
}

void CSFBitSet::Reverse(int from, int to)
{
    // Unlike CSBitSet::Reverse, this neither grows the set nor checks either bit.
    bitbytes::ReverseBits(m_bytes.get(), from, to);
}

void CSFBitSet::Resize(int bytes)
{
    // A negative count is taken as 0, which frees the array.
    int size = std::max(bytes, 0);
    if (size == m_size)
        return;
    m_bytes = bitbytes::ResizeWithStopByte(std::move(m_bytes), m_size, size);
    m_size = size;
}

void CSFBitSet::Copy(const CSFBitSet& other)
{
    if (m_size != other.m_size) {
        // The fresh array already has its stop bytes, so only the data bytes are copied below.
        m_bytes = bitbytes::ResizeWithStopByte(nullptr, 0, other.m_size);
        m_size = other.m_size;
    }
    std::copy_n(other.m_bytes.get(), m_size, m_bytes.get());
}

// ---- CSFByteSet

void CSFByteSet::Clear()
{
    std::fill(m_bytes.begin(), m_bytes.end(), 0);
}

void CSFByteSet::SetSize(int last)
{
    // SetSize(-1), or anything lower, empties the set.
    m_bytes.resize(static_cast<size_t>(std::max(last + 1, 0)), 0);
}

void CSFByteSet::SetTo(int n)
{
    // A negative n is ignored without any report.
    if (n < 0)
        return;
    if (static_cast<size_t>(n) >= m_bytes.size())
        SetSize(n);
    // Makes members 0 to n; members above n keep their values.
    std::fill_n(m_bytes.begin(), n + 1, 1);
}

int CSFByteSet::Count() const
{
    // Only bytes equal to 1 count; other nonzero values stored through GetBytes are not counted,
    // and Next does not find them either.
    return static_cast<int>(std::count(m_bytes.begin(), m_bytes.end(), 1));
}

int CSFByteSet::Next(int n) const
{
    // Any n of -1 or less starts the search at member 0.
    const auto from = static_cast<size_t>(std::max(n + 1, 0));
    if (from >= m_bytes.size())
        return -1;
    const auto found = std::find(m_bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                 m_bytes.end(), 1);
    return found == m_bytes.end() ? -1 : static_cast<int>(found - m_bytes.begin());
}
