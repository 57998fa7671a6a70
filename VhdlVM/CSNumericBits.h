// CSNumericBits: a string of bits of a fixed width, the 0/1 view of a vector of the numeric
// packages (its rightmost element is bit 0), with the arithmetic their routines do on it.
#pragma once

#include <cstdint>
#include <memory>

class CSNumericBits {
public:
    // width bits, all 0.
    explicit CSNumericBits(int width = 0);
    CSNumericBits(const CSNumericBits &other);
    CSNumericBits &operator=(const CSNumericBits &other);
    CSNumericBits(CSNumericBits &&other) noexcept;
    CSNumericBits &operator=(CSNumericBits &&other) noexcept;
    ~CSNumericBits() = default;

    int Width() const { return m_width; }
    bool Bit(int i) const { return (Words()[i >> 6] >> (i & 63)) & 1; }
    void SetBit(int i, bool value);
    // The most significant bit: the sign of a two's complement value (width at least 1).
    bool Top() const { return Bit(m_width - 1); }
    bool IsZero() const;
    // Bits 0 to 63 (the higher bits of a wider string left out).
    uint64_t Low64() const { return m_width ? Words()[0] : 0; }

    // The low width bits of the two's complement of value, its sign repeated past 64 bits.
    static CSNumericBits FromInteger(int64_t value, int width);
    // The same number at another width: extended with 0 or with copies of the top bit
    // (isSigned), or cut to its low bits.
    CSNumericBits Resized(int width, bool isSigned) const;

    // Arithmetic modulo 2 to the width, on operands of this width.
    void Add(const CSNumericBits &other);
    void Subtract(const CSNumericBits &other);
    void Negate();
    void Complement();

    // The low width bits of the product of two unsigned values.
    static CSNumericBits Multiply(const CSNumericBits &a, const CSNumericBits &b, int width);
    // Unsigned long division by a divisor that is not zero: a quotient of the dividend's
    // width and a remainder of the divisor's.
    static void Divide(const CSNumericBits &dividend, const CSNumericBits &divisor,
                       CSNumericBits &quotient, CSNumericBits &remainder);
    // Order of two values of one width read unsigned, or two's complement: -1, 0 or 1.
    static int Compare(const CSNumericBits &a, const CSNumericBits &b, bool isSigned);

private:
    // Words held in the object itself; wider strings take a block of their own.
    static constexpr int kInlineWords = 3;

    uint64_t *Words() { return m_heap ? m_heap.get() : m_inline; }
    const uint64_t *Words() const { return m_heap ? m_heap.get() : m_inline; }
    int WordCount() const { return (m_width + 63) >> 6; }
    // Bits past the width stay 0, so that whole words compare and test.
    void ClearPastWidth();
    void Shape(int width);
    // Shifted one place up (the top bit dropped), bit entering at bit 0.
    void ShiftInLow(bool bit);

    int m_width = 0;
    uint64_t m_inline[kInlineWords] = {};
    std::unique_ptr<uint64_t[]> m_heap;
};
