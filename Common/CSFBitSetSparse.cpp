// CSFBitSetSparse and its block walker CSFBitSetCount.
#include "Common/CSFBitSetSparse.h"

#include <algorithm>
#include <cstring>
#include <numeric>

using bitbytes::BitOp;
using bitbytes::MakeIndex;
using bitbytes::MakePos;

namespace {

// 32 bytes of 8 bits make the 256 bits of a block; the shift by 5 in MakeCounterIndex must agree
// with this block size.
constexpr int kBlockBytes = 32;
constexpr int kBlockBits = 256;

} // namespace

// The stored base is one below the block's first bit, so adding a 1-based position within a byte
// gives the bit number without a further minus one.
CSFBitSetCount::CSFBitSetCount(unsigned char* start, unsigned char* end, int firstBit)
    : m_firstBitMinusOne(firstBit - 1), m_start(start), m_end(end)
{}

void CSFBitSetCount::Iterate(CSFBitSetIterAction* action)
{
    for (unsigned char* byte = m_start; byte < m_end;) {
        // Empty words are skipped whole; the last word of a short block is copied only
        // as far as the block goes.
        auto wordBytes = static_cast<size_t>(std::min<ptrdiff_t>(4, m_end - byte));
        DWORD word = 0;
        std::memcpy(&word, byte, wordBytes);
        if (!word) {
            // A zero word skips up to four bytes at once. A nonzero word is walked one byte at a
            // time, so the next word is read from the following byte and sees any bits the action
            // set there.
            byte += wordBytes;
            continue;
        }
        int bitBeforeByte = m_firstBitMinusOne + MakePos(static_cast<int>(byte - m_start));
        int position = 0; // one past the bit visited last, within the byte
        for (int rest = *byte; rest;) {
            position += bitbytes::kByteTables.lowestBitPlusOne[rest];
            // Cleared before the action runs, so that a bit the action sets again here
            // survives for the next walk.
            *byte &= static_cast<BYTE>(~bitbytes::BitMask(position - 1));
            action->Action(bitBeforeByte + position);
            // The byte is read again after the action, so a bit the action set above the visited
            // one in this byte is still found; after bit 7 the byte is finished.
            rest = position < 8 ? *byte >> position : 0;
        }
        ++byte;
    }
}

IMPLEMENT_SERIAL(CSFBitSetSparse, CSObject, VERSIONABLE_SCHEMA | 1)

CSFBitSetSparse::CSFBitSetSparse(int bits)
{
    // Zero or a negative count leaves the set with no bytes, no blocks and a null buffer.
    if (bits > 0)
        Resize(MakeIndex(bits) + 1);
}

CSFBitSetSparse::CSFBitSetSparse(const CSFBitSetSparse& other) : CSObject(other)
{
    Copy(other);
}

CSFBitSetSparse& CSFBitSetSparse::operator=(const CSFBitSetSparse& other)
{
    // On self-assignment nothing is copied and the set stays as it is.
    if (this != &other)
        Copy(other);
    return *this;
}

int CSFBitSetSparse::Next(int n) const
{
    // Searching from n + 1 skips bit n itself, and lets First, which passes -1, start at bit 0.
    return bitbytes::NextBeforeStopByte(m_bytes.get(), m_size, n + 1);
}

void CSFBitSetSparse::Set()
{
    std::fill_n(m_bytes.get(), m_size, 0xFF);
    RecalculateCounts();
}

void CSFBitSetSparse::Clear()
{
    // The counters agree with the bytes, so a zero total means every byte is already zero.
    if (m_total == 0)
        return;
    std::fill_n(m_bytes.get(), m_size, 0);
    std::fill(m_counters.begin(), m_counters.end(), 0);
    m_total = 0;
}

void CSFBitSetSparse::Invert()
{
    std::for_each(m_bytes.get(), m_bytes.get() + m_size, [](BYTE& b) { b = ~b; });
    RecalculateCounts();
}

void CSFBitSetSparse::SetSize(int bits)
{
    Resize(MakeIndex(bits) + 1);
}

void CSFBitSetSparse::SetTo(int n)
{
    bitbytes::SetBitsTo(m_bytes.get(), n);
    RecalculateCounts();
}

CSFBitSetSparse& CSFBitSetSparse::Combine(const CSFBitSetSparse& other, BitOp op)
{
    // Growing first gives every byte of other a counterpart here; Resize zeroes the counters, and
    // the recount below restores them.
    if (m_size < other.m_size)
        Resize(other.m_size);
    bitbytes::CombineBytes(m_bytes.get(), m_size, other.m_bytes.get(), other.m_size, op);
    RecalculateCounts();
    return *this;
}

CSFBitSetSparse& CSFBitSetSparseAnd(CSFBitSetSparse& a, const CSFBitSetSparse& b)
{
    return a.Combine(b, BitOp::And);
}

CSFBitSetSparse& CSFBitSetSparseOr(CSFBitSetSparse& a, const CSFBitSetSparse& b)
{
    return a.Combine(b, BitOp::Or);
}

CSFBitSetSparse& CSFBitSetSparseXor(CSFBitSetSparse& a, const CSFBitSetSparse& b)
{
    return a.Combine(b, BitOp::Xor);
}

CSFBitSetSparse& CSFBitSetSparse::operator&=(const CSFBitSetSparse& other)
{
    return CSFBitSetSparseAnd(*this, other);
}

CSFBitSetSparse& CSFBitSetSparse::operator|=(const CSFBitSetSparse& other)
{
    return CSFBitSetSparseOr(*this, other);
}

CSFBitSetSparse& CSFBitSetSparse::operator^=(const CSFBitSetSparse& other)
{
    return CSFBitSetSparseXor(*this, other);
}

void CSFBitSetSparse::Iterate(CSFBitSetIterAction* action)
{
    if (m_total == 0)
        return;
    for (int block = 0; block < m_blockCount; ++block) {
        // A zero counter means the block has no set bit. If the action calls Set in a block
        // further ahead, Recount raises that block's counter before the loop reaches it.
        if (m_counters[block] == 0)
            continue;
        m_iterators[block].Iterate(action);
        // What is left in the block is what the action set behind the walk.
        m_counters[block] = static_cast<short>(CountBlock(block));
    }
    // The walkers clear bits without lowering the total, so the total is summed anew from the
    // counters.
    m_total = std::accumulate(m_counters.begin(), m_counters.end(), 0);
}

void CSFBitSetSparse::Printon(std::ostream& out, char zero, char one) const
{
    bitbytes::PrintBits(out, m_bytes.get(), m_size, zero, one);
}

void CSFBitSetSparse::Serialize(CArchive& ar)
{
    CSObject::Serialize(ar);
    if (ar.IsStoring()) {
        bitbytes::StoreBytes(ar, m_bytes.get(), m_size);
        return;
    }
    // Emptying first means the next Resize starts from a fresh buffer, so nothing of the old
    // contents survives the load; a zero count leaves the set empty.
    Resize(0);
    int count = bitbytes::LoadByteCount(ar);
    if (count == 0)
        return;
    Resize(count);
    ar.EnsureRead(m_bytes.get(), static_cast<UINT>(count));
    // BuildTree left every counter at zero, so the counts must be rebuilt from the loaded bytes.
    RecalculateCounts();
}

void CSFBitSetSparse::Reverse(int from, int to)
{
    bitbytes::ReverseBits(m_bytes.get(), from, to);
    RecalculateCounts();
}

void CSFBitSetSparse::Resize(int bytes)
{
    int size = std::max(bytes, 0);
    // An unchanged size keeps the buffer, the walkers and the counters exactly as they are.
    if (size == m_size)
        return;
    m_bytes = bitbytes::ResizeWithStopByte(std::move(m_bytes), m_size, size);
    m_size = size;
    // The walkers hold pointers into the buffer that was just replaced, so they must be rebuilt
    // after every reallocation.
    BuildTree();
}

void CSFBitSetSparse::Copy(const CSFBitSetSparse& other)
{
    Resize(other.m_size);
    std::copy_n(other.m_bytes.get(), m_size, m_bytes.get());
    RecalculateCounts();
}

void CSFBitSetSparse::BuildTree()
{
    // For example, 40 bytes give (39 >> 5) + 1 = 2 blocks, and the second block is 8 bytes long.
    m_blockCount = m_size > 0 ? MakeCounterIndex(m_size - 1) + 1 : 0;
    m_counters.assign(static_cast<size_t>(m_blockCount), 0);
    m_iterators.clear();
    m_iterators.reserve(static_cast<size_t>(m_blockCount));
    for (int block = 0; block < m_blockCount; ++block) {
        BYTE* start = m_bytes.get() + block * kBlockBytes;
        // The end is clamped to m_size, so the last walker stops before the stop byte.
        BYTE* end = m_bytes.get() + std::min((block + 1) * kBlockBytes, m_size);
        // Each block starts 256 bits after the one before, so block 2 starts at bit 512.
        m_iterators.emplace_back(start, end, block * kBlockBits);
    }
    m_total = 0;
}

void CSFBitSetSparse::RecalculateCounts()
{
    m_total = 0;
    for (int block = 0; block < m_blockCount; ++block) {
        // A block holds at most 256 bits, which fits in a short.
        m_counters[block] = static_cast<short>(CountBlock(block));
        m_total += m_counters[block];
    }
}

int CSFBitSetSparse::CountBlock(int block) const
{
    int first = block * kBlockBytes;
    // With 40 bytes, block 1 starts at byte 32 and counts only the 8 bytes that remain.
    return bitbytes::CountBits(m_bytes.get() + first, std::min(kBlockBytes, m_size - first));
}
