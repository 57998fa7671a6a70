// CSBitSet, a persistent bit set that grows on demand and checks every access,
// CSFBitSet, a fixed-size one whose single-bit operations do no checks, and CSFByteSet, a
// fixed-size set of one byte a member for the kernel's scheduling loops.
#pragma once

#include <memory>
#include <ostream>
#include <vector>

#include "Common/CSObject.h"
#include "Common/CommonInternal.h"

// Bit n lives in byte n >> 3 at position n & 7; bits beyond the size read as 0. The size
// in bytes is 0 or a multiple of 4. Bit numbers are 0 or more: Get of a negative bit is 0,
// and a change of a negative bit is reported as a failed assertion and changes nothing.
class CSBitSet : public CSObject {
    DECLARE_SERIAL(CSBitSet)

public:
    // Empty; a positive argument makes room for bits 0 to bits, all clear.
    explicit CSBitSet(int bits = 0);
    CSBitSet(const CSBitSet& other);
    CSBitSet& operator=(const CSBitSet& other);
    ~CSBitSet() override = default;

    int Get(int n) const // inline: the kernel asks it for every process it schedules
    {
        if (n < 0 || bitbytes::MakeIndex(n) >= m_size)
            return 0;
        return bitbytes::GetBit(m_bytes.get(), n);
    }
    // Each grows the set to hold bit n first.
    void Set(int n);
    void Clear(int n);
    void Invert(int n);

    // The whole set; none of them changes the size.
    void Set();
    void Clear();
    void Invert();

    // Resizes to hold bits 0 to bits, keeping the bits that still fit.
    void SetSize(int bits);
    // Grows to hold bit n, then sets bits 0 to n; other bits are left as they are.
    void SetTo(int n);
    int Count() const;
    int First() const { return Next(-1); }
    // The smallest set bit above n, or -1.
    int Next(int n) const;

    CSBitSet& operator&=(const CSBitSet& other);
    CSBitSet& operator|=(const CSBitSet& other);
    CSBitSet& operator^=(const CSBitSet& other);

    void Printon(std::ostream& out, char zero, char one) const;
    void Serialize(CArchive& ar) override;

    // Shrinks the size past trailing zero bytes (still a multiple of 4).
    void Trim();
    // Exchanges bit from with bit to, from + 1 with to - 1, and so on inward; grows the
    // set to hold bit to.
    void Reverse(int from, int to);

private:
    friend CSBitSet& CSBitSetAnd(CSBitSet& a, const CSBitSet& b);
    friend CSBitSet& CSBitSetOr(CSBitSet& a, const CSBitSet& b);
    friend CSBitSet& CSBitSetXor(CSBitSet& a, const CSBitSet& b);

    // Rounds up to a multiple of 4; new bytes are clear; 0 frees the array.
    void Resize(int bytes);
    void Copy(const CSBitSet& other);
    // Grows to hold bit n; false (after reporting) for a negative n.
    bool Reach(int n);
    CSBitSet& Combine(const CSBitSet& other, bitbytes::BitOp op);

    std::unique_ptr<BYTE[]> m_bytes; // null when m_size is 0
    int m_size = 0;                  // bytes
};

// Each returns a. When b is empty, AND clears a and OR and XOR change nothing; else a
// grows to b's size when smaller and its bytes below b's size are combined with b's,
// and AND clears a's bytes from b's size on.
CSBitSet& CSBitSetAnd(CSBitSet& a, const CSBitSet& b);
CSBitSet& CSBitSetOr(CSBitSet& a, const CSBitSet& b);
CSBitSet& CSBitSetXor(CSBitSet& a, const CSBitSet& b);

// The fixed-size set of the run-time's inner loops. Its size is exactly the bytes asked
// for, and a stop byte 0xFF behind the last byte ends every search for the next set bit
// without a bound test. Single-bit operations take only bits inside the size.
class CSFBitSet : public CSObject {
    DECLARE_SERIAL(CSFBitSet)

public:
    // Empty; a positive argument makes room for bits 0 to bits: (bits >> 3) + 1 bytes.
    explicit CSFBitSet(int bits = 0);
    CSFBitSet(const CSFBitSet& other);
    CSFBitSet& operator=(const CSFBitSet& other);
    ~CSFBitSet() override = default;

    int Get(int n) const { return bitbytes::GetBit(m_bytes.get(), n); }
    void Set(int n) { m_bytes[bitbytes::MakeIndex(n)] |= bitbytes::BitMask(n); }
    void Clear(int n)
    {
        m_bytes[bitbytes::MakeIndex(n)] &= static_cast<BYTE>(~bitbytes::BitMask(n));
    }
    void Invert(int n) { m_bytes[bitbytes::MakeIndex(n)] ^= bitbytes::BitMask(n); }
    // The bytes, for a loop that tests and sets many bits through bitbytes: its byte
    // stores then do not make it read the array's address again for each bit. Valid until
    // the set is resized.
    BYTE* GetBytes() { return m_bytes.get(); }

    void Set();
    void Clear();
    void Invert();

    void SetSize(int bits);
    // Grows to hold bit n, then sets bits 0 to n.
    void SetTo(int n);
    int Count() const;
    int First() const { return Next(-1); }
    int Next(int n) const;

    CSFBitSet& operator&=(const CSFBitSet& other);
    CSFBitSet& operator|=(const CSFBitSet& other);
    CSFBitSet& operator^=(const CSFBitSet& other);

    void Printon(std::ostream& out, char zero, char one) const;
    void Serialize(CArchive& ar) override;

    void Trim();
    // Both bits must lie inside the size.
    void Reverse(int from, int to);

private:
    // Exactly that many bytes plus the stop byte; new bytes are clear; 0 frees the array.
    void Resize(int bytes);
    void Copy(const CSFBitSet& other);
    CSFBitSet& Combine(const CSFBitSet& other, bitbytes::BitOp op);

    std::unique_ptr<BYTE[]> m_bytes; // size bytes, then the stop byte; null for size 0
    int m_size = 0;                  // bytes, without the stop byte
};

// The fixed-size set of small numbers that the kernel tests and marks for every process it
// schedules: one byte a member, so that a test is one load and a mark one store, where a
// bit takes its byte's address, a shift and a mask besides. Single-member operations take
// only members inside the size and do no checks.
class CSFByteSet {
public:
    int Get(int n) const { return m_bytes[static_cast<size_t>(n)]; }
    void Set(int n) { m_bytes[static_cast<size_t>(n)] = 1; }
    void Clear(int n) { m_bytes[static_cast<size_t>(n)] = 0; }
    // The bytes (1: a member), for a loop that tests and marks many: valid until the set
    // is resized.
    BYTE* GetBytes() { return m_bytes.data(); }

    void Clear();
    // Room for members 0 to last; members kept stay, new places are clear.
    void SetSize(int last);
    // Grows to hold n, then makes 0 to n members.
    void SetTo(int n);
    int Count() const;
    // The first member above n, or -1.
    int Next(int n) const;
    int First() const { return Next(-1); }

private:
    std::vector<BYTE> m_bytes;
};
