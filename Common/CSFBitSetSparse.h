// CSFBitSetSparse, a fixed-size bit set that counts its set bits per block of 256 and in
// total, so that a mostly empty set is walked and emptied quickly.
#pragma once

#include <memory>
#include <ostream>
#include <vector>

#include "Common/CSObject.h"
#include "Common/CommonInternal.h"

// Receives each bit a walk visits. Never deleted through this interface.
class CSFBitSetIterAction {
public:
    virtual void Action(int bit) = 0;

protected:
    ~CSFBitSetIterAction() = default;
};

// The walker of one block: visits its set bits from the lowest and clears them.
class CSFBitSetCount {
public:
    CSFBitSetCount(unsigned char* start, unsigned char* end, int firstBit);
    void Iterate(CSFBitSetIterAction* action);

private:
    int m_firstBitMinusOne;
    unsigned char* m_start; // the block's first byte
    unsigned char* m_end;   // just past its last byte
};

// The bytes are laid out as in CSFBitSet, with the stop byte behind the last one; bit
// numbers must lie inside the size. After every public operation the block counters and
// the total agree with the bytes.
//
// Iterate visits the set bits in ascending order and clears each one just before handing
// it to the action. The action may set and clear bits of the set (but not resize it): a
// bit it sets ahead of the walk position is visited in the same walk; a bit it sets at
// or behind the position (the visited bit itself included) is kept, counted, and left
// for the next walk.
class CSFBitSetSparse : public CSObject {
    DECLARE_SERIAL(CSFBitSetSparse)

public:
    // Empty; a positive argument makes room for bits 0 to bits: (bits >> 3) + 1 bytes.
    explicit CSFBitSetSparse(int bits);
    CSFBitSetSparse(const CSFBitSetSparse& other);
    CSFBitSetSparse& operator=(const CSFBitSetSparse& other);
    ~CSFBitSetSparse() override = default;

    int Get(int n) const { return bitbytes::GetBit(m_bytes.get(), n); }
    // 1 when the bit was clear and is now set, 0 when it was set already.
    int Set(int n)
    {
        BYTE& byte = m_bytes[bitbytes::MakeIndex(n)];
        if (byte & bitbytes::BitMask(n))
            return 0;
        byte |= bitbytes::BitMask(n);
        Recount(n, 1);
        return 1;
    }
    void Clear(int n)
    {
        BYTE& byte = m_bytes[bitbytes::MakeIndex(n)];
        if (!(byte & bitbytes::BitMask(n)))
            return;
        byte &= static_cast<BYTE>(~bitbytes::BitMask(n));
        Recount(n, -1);
    }
    void Invert(int n)
    {
        BYTE& byte = m_bytes[bitbytes::MakeIndex(n)];
        byte ^= bitbytes::BitMask(n);
        Recount(n, (byte & bitbytes::BitMask(n)) ? 1 : -1);
    }
    int Count() const { return m_total; }
    int First() const { return Next(-1); }
    int Next(int n) const;

    void Set();
    void Clear();
    void Invert();
    // Resizes to hold bits 0 to bits; the counters restart at 0, so it is meant for empty
    // sets.
    void SetSize(int bits);
    // Sets bits 0 to n; the set must hold bit n.
    void SetTo(int n);

    CSFBitSetSparse& operator&=(const CSFBitSetSparse& other);
    CSFBitSetSparse& operator|=(const CSFBitSetSparse& other);
    CSFBitSetSparse& operator^=(const CSFBitSetSparse& other);

    void Iterate(CSFBitSetIterAction* action);
    void Printon(std::ostream& out, char zero, char one) const;
    void Serialize(CArchive& ar) override;
    // Exchanges bit from with bit to, from + 1 with to - 1, and so on inward; both must
    // lie inside the size.
    void Reverse(int from, int to);

private:
    friend CSFBitSetSparse& CSFBitSetSparseAnd(CSFBitSetSparse& a, const CSFBitSetSparse& b);
    friend CSFBitSetSparse& CSFBitSetSparseOr(CSFBitSetSparse& a, const CSFBitSetSparse& b);
    friend CSFBitSetSparse& CSFBitSetSparseXor(CSFBitSetSparse& a, const CSFBitSetSparse& b);

    CSFBitSetSparse() = default; // dynamic creation

    static int MakeCounterIndex(int byteIndex) { return byteIndex >> 5; }
    void Recount(int n, int change)
    {
        m_counters[MakeCounterIndex(bitbytes::MakeIndex(n))] += static_cast<short>(change);
        m_total += change;
    }
    // Keeps the bits that still fit; every counter and the total restart at 0.
    void Resize(int bytes);
    void Copy(const CSFBitSetSparse& other);
    // One zero counter and one walker per block; the total becomes 0.
    void BuildTree();
    void RecalculateCounts();
    int CountBlock(int block) const;
    CSFBitSetSparse& Combine(const CSFBitSetSparse& other, bitbytes::BitOp op);

    std::unique_ptr<BYTE[]> m_bytes;           // size bytes and the stop byte; null for 0
    int m_blockCount = 0;                      // blocks of 32 bytes, the last maybe shorter
    std::vector<short> m_counters;             // set bits per block
    int m_total = 0;                           // set bits in the whole set
    std::vector<CSFBitSetCount> m_iterators;   // walker per block, pointing into m_bytes
    int m_size = 0;                            // bytes, without the stop byte
};

// Each returns a: as CSBitSetAnd, CSBitSetOr and CSBitSetXor, then a's counts are redone.
CSFBitSetSparse& CSFBitSetSparseAnd(CSFBitSetSparse& a, const CSFBitSetSparse& b);
CSFBitSetSparse& CSFBitSetSparseOr(CSFBitSetSparse& a, const CSFBitSetSparse& b);
CSFBitSetSparse& CSFBitSetSparseXor(CSFBitSetSparse& a, const CSFBitSetSparse& b);
