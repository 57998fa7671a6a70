// Fixed-width bit strings of the numeric packages: words of 64 bits, the lowest first.
#include "VhdlVM/CSNumericBits.h"

#include <algorithm>
#include <cstring>

namespace {

using Wide = unsigned __int128;

} // namespace

CSNumericBits::CSNumericBits(int width)
{
    Shape(width);
}

// Shape sizes the storage first, so that Words() points at inline or heap words of the right count
// before the copy fills them.
CSNumericBits::CSNumericBits(const CSNumericBits &other)
{
    Shape(other.m_width);
    std::memcpy(Words(), other.Words(), sizeof(uint64_t) * static_cast<size_t>(WordCount()));
}

CSNumericBits &CSNumericBits::operator=(const CSNumericBits &other)
{
    if (this != &other) {
        Shape(other.m_width);
        std::memcpy(Words(), other.Words(), sizeof(uint64_t) * static_cast<size_t>(WordCount()));
    }
    return *this;
}

CSNumericBits::CSNumericBits(CSNumericBits &&other) noexcept
    : m_width(other.m_width), m_heap(std::move(other.m_heap))
{
    // All inline words are copied because a string of at most three words keeps its bits there.
    // Width 0 leaves the moved-from object with no words and no heap block.
    std::memcpy(m_inline, other.m_inline, sizeof m_inline);
    other.m_width = 0;
}

CSNumericBits &CSNumericBits::operator=(CSNumericBits &&other) noexcept
{
    m_width = other.m_width;
    m_heap = std::move(other.m_heap);
    std::memcpy(m_inline, other.m_inline, sizeof m_inline);
    other.m_width = 0;
    return *this;
}

// width bits, all 0.
void CSNumericBits::Shape(int width)
{
    m_width = width;
    // Example: width 130 needs 3 words and stays inline; width 193 needs 4 and takes a heap block.
    // The inline words are zeroed either way, so a narrow string starts at 0.
    const int words = WordCount();
    if (words > kInlineWords)
        m_heap = std::make_unique<uint64_t[]>(static_cast<size_t>(words)); // zeroed
    else
        m_heap.reset();
    std::fill(m_inline, m_inline + kInlineWords, 0);
}

void CSNumericBits::ClearPastWidth()
{
    // A width that is a multiple of 64 has nothing past its top word. Example: width 70 gives 70 &
    // 63 = 6, so word 1 keeps bits 64 to 69 under the mask 0x3F.
    if (m_width & 63)
        Words()[WordCount() - 1] &= (uint64_t{1} << (m_width & 63)) - 1;
}

void CSNumericBits::SetBit(int i, bool value)
{
    // i must be below the width; no bound is checked.
    const uint64_t mask = uint64_t{1} << (i & 63);
    uint64_t &word = Words()[i >> 6];
    word = value ? word | mask : word & ~mask;
}

bool CSNumericBits::IsZero() const
{
    const uint64_t *words = Words();
    return std::all_of(words, words + WordCount(), [](uint64_t word) { return word == 0; });
}

CSNumericBits CSNumericBits::FromInteger(int64_t value, int width)
{
    CSNumericBits bits(width);
    uint64_t *words = bits.Words();
    // Word 0 takes the 64-bit two's complement, and higher words take the sign fill. Example: -1
    // at width 70 gives two all-ones words, cut to 70 ones.
    const uint64_t fill = value < 0 ? ~uint64_t{0} : 0;
    for (int i = 0; i < bits.WordCount(); ++i)
        words[i] = i == 0 ? static_cast<uint64_t>(value) : fill;
    bits.ClearPastWidth();
    return bits;
}

CSNumericBits CSNumericBits::Resized(int width, bool isSigned) const
{
    CSNumericBits resized(width);
    const int words = std::min(WordCount(), resized.WordCount());
    std::memcpy(resized.Words(), Words(), sizeof(uint64_t) * static_cast<size_t>(words));
    // Example: signed 101 (width 3) to width 8: out[0] |= ~0 << 3 gives ...11111101, then the cut
    // to 8 bits leaves 11111101. When narrowing, the copied words are cut by ClearPastWidth.
    if (isSigned && width > m_width && m_width > 0 && Top()) {
        // Ones from the old width up: the rest of its top word, then whole words.
        uint64_t *out = resized.Words();
        if (m_width & 63)
            out[(m_width - 1) >> 6] |= ~uint64_t{0} << (m_width & 63);
        for (int i = WordCount(); i < resized.WordCount(); ++i)
            out[i] = ~uint64_t{0};
    }
    resized.ClearPastWidth();
    return resized;
}

void CSNumericBits::Add(const CSNumericBits &other)
{
    uint64_t *words = Words();
    const uint64_t *add = other.Words();
    unsigned carry = 0;
    for (int i = 0; i < WordCount(); ++i) {
        // Wide holds the sum with its carry. The carry out of the top word is dropped, so at width
        // 4, 1111 + 0001 gives 0000.
        const Wide sum = Wide{words[i]} + add[i] + carry;
        words[i] = static_cast<uint64_t>(sum);
        carry = static_cast<unsigned>(sum >> 64);
    }
    ClearPastWidth();
}

void CSNumericBits::Complement()
{
    uint64_t *words = Words();
    for (int i = 0; i < WordCount(); ++i)
        words[i] = ~words[i];
    ClearPastWidth();
}

void CSNumericBits::Negate()
{
    Complement();
    uint64_t *words = Words();
    // The +1 runs up through the words only while a word wraps to 0. Example: width 4 of 0000
    // complements to 0xF, then ++ gives 0x10, and the cut leaves 0000.
    for (int i = 0; i < WordCount() && ++words[i] == 0; ++i) {
    }
    ClearPastWidth();
}

void CSNumericBits::Subtract(const CSNumericBits &other)
{
    // A copy is negated so that other is untouched: a - b = a + (-b) mod 2 to the width.
    CSNumericBits negated(other);
    negated.Negate();
    Add(negated);
}

CSNumericBits CSNumericBits::Multiply(const CSNumericBits &a, const CSNumericBits &b, int width)
{
    CSNumericBits product(width);
    uint64_t *out = product.Words();
    const int outWords = product.WordCount();
    if (outWords == 1) {
        // Words past the first only add above bit 63.
        out[0] = a.Low64() * b.Low64();
        product.ClearPastWidth();
        return product;
    }
    const uint64_t *x = a.Words();
    const uint64_t *y = b.Words();
    for (int i = 0; i < a.WordCount() && i < outWords; ++i) {
        uint64_t carry = 0;
        int j = 0;
        for (; j < b.WordCount() && i + j < outWords; ++j) {
            // The term cannot overflow: (2^64-1)^2 + 2(2^64-1) = 2^128-1.
            const Wide term = Wide{x[i]} * y[j] + out[i + j] + carry;
            out[i + j] = static_cast<uint64_t>(term);
            carry = static_cast<uint64_t>(term >> 64);
        }
        // No earlier row reached word i+j, so the carry is stored there rather than added.
        if (i + j < outWords)
            out[i + j] = carry;
    }
    product.ClearPastWidth();
    return product;
}

void CSNumericBits::Divide(const CSNumericBits &dividend, const CSNumericBits &divisor,
                           CSNumericBits &quotient, CSNumericBits &remainder)
{
    quotient = CSNumericBits(dividend.m_width);
    if (dividend.m_width <= 64 && divisor.m_width <= 64) {
        const uint64_t d = divisor.Low64();
        // Both operands fit in one word here. The remainder is below the divisor, so it fits the
        // divisor's width.
        quotient.Words()[0] = dividend.Low64() / d;
        remainder = FromInteger(static_cast<int64_t>(dividend.Low64() % d), divisor.m_width);
        return;
    }
    // Restoring division: the running remainder stays below the divisor, so one bit more
    // than the divisor holds it shifted.
    const CSNumericBits wideDivisor = divisor.Resized(divisor.m_width + 1, false);
    CSNumericBits running(divisor.m_width + 1);
    // Each step shifts in the next dividend bit from the top. Example: 13 / 5 runs 1, 3, 6
    // (subtract 5, quotient bit 1 set), 3, giving quotient 2 and remainder 3.
    for (int i = dividend.m_width - 1; i >= 0; --i) {
        running.ShiftInLow(dividend.Bit(i));
        if (Compare(running, wideDivisor, false) >= 0) {
            running.Subtract(wideDivisor);
            quotient.SetBit(i, true);
        }
    }
    remainder = running.Resized(divisor.m_width, false);
}

void CSNumericBits::ShiftInLow(bool bit)
{
    uint64_t *words = Words();
    // Words go from the top down, so each reads its lower neighbour's old top bit before that word
    // is rewritten.
    for (int i = WordCount() - 1; i > 0; --i)
        words[i] = (words[i] << 1) | (words[i - 1] >> 63);
    words[0] = (words[0] << 1) | (bit ? 1 : 0);
    ClearPastWidth();
}

int CSNumericBits::Compare(const CSNumericBits &a, const CSNumericBits &b, bool isSigned)
{
    // Differing signs decide the order. With equal signs, the unsigned order of the words is the
    // two's complement order too. b is read with a's word count, so the widths must match.
    if (isSigned && a.m_width > 0 && a.Top() != b.Top())
        return a.Top() ? -1 : 1;
    const uint64_t *x = a.Words();
    const uint64_t *y = b.Words();
    for (int i = a.WordCount() - 1; i >= 0; --i) {
        if (x[i] != y[i])
            return x[i] < y[i] ? -1 : 1;
    }
    return 0;
}
