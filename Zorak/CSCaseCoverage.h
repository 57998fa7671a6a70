// CSCaseCoverage, the count of values that the choices of a CASE statement or selected
// assignment must cover, against the count they do cover.
#pragma once

#include <string>

// Value counts need more than 64 bits: a full 64-bit range holds 2^64 values, and an array
// of L elements of B values each has B^L values.
using CSCaseCount = unsigned __int128;

class CSCaseCoverage {
public:
    // The values of a discrete range (direction 1 ascending, -1 descending, 0 null).
    static CSCaseCoverage OfRange(long long left, long long right, int direction);
    // The values of an array of length elements of an element type of values each.
    static CSCaseCount PowerOf(long long values, long long length, bool &overflow);
    static CSCaseCoverage OfArray(long long elementValues, long long length);

    CSCaseCount Required() const { return m_required; }
    // The choices cover count values.
    bool IsCoveredBy(CSCaseCount count) const { return !m_overflow && m_required == count; }
    // For an array, fewer values covered than exist (a count past them cannot happen but
    // is no error either).
    bool IsShortOf(CSCaseCount count) const { return m_overflow || m_required > count; }
    // The required count in decimal; past 128 bits "B**L".
    std::string RequiredText() const;

    // A count in decimal.
    static std::string Text(CSCaseCount count);

private:
    CSCaseCount m_required = 0;
    bool m_overflow = false;
    long long m_base = 0; // B and L when the count overflowed
    long long m_length = 0;
};
