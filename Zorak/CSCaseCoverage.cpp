// The values a CASE must cover, counted in 128 bits so that a full INTEGER (or 64-bit) range
// is counted exactly.
#include "Zorak/CSCaseCoverage.h"

#include <algorithm>

CSCaseCoverage CSCaseCoverage::OfRange(long long left, long long right, int direction)
{
    CSCaseCoverage coverage;
    // The difference is taken in __int128, so a full 64-bit range counts exactly: left -2^63 and
    // right 2^63-1 give 2^64. A null or reversed range leaves the count 0.
    if (direction > 0 && right >= left)
        coverage.m_required = static_cast<CSCaseCount>(static_cast<__int128>(right) - left) + 1;
    else if (direction < 0 && left >= right)
        coverage.m_required = static_cast<CSCaseCount>(static_cast<__int128>(left) - right) + 1;
    return coverage;
}

CSCaseCount CSCaseCoverage::PowerOf(long long values, long long length, bool &overflow)
{
    overflow = false;
    CSCaseCount result = 1;
    const CSCaseCount base = static_cast<CSCaseCount>(std::max(values, 0LL));
    const CSCaseCount limit = ~static_cast<CSCaseCount>(0);
    for (long long i = 0; i < length; ++i) {
        // Stops before the product passes 128 bits. With base 2 and length 128, after 127 turns
        // result is 2^127, above limit/2, so it overflows. A base of 0 or 1, including negative
        // values clamped to 0, never overflows, and length 0 gives 1.
        if (base > 1 && result > limit / base) {
            overflow = true;
            return 0;
        }
        result *= base;
    }
    return result;
}

CSCaseCoverage CSCaseCoverage::OfArray(long long elementValues, long long length)
{
    CSCaseCoverage coverage;
    coverage.m_required = PowerOf(elementValues, length, coverage.m_overflow);
    coverage.m_base = elementValues;
    coverage.m_length = length;
    return coverage;
}

std::string CSCaseCoverage::RequiredText() const
{
    if (m_overflow)
        return std::to_string(m_base) + "**" + std::to_string(m_length);
    return Text(m_required);
}

std::string CSCaseCoverage::Text(CSCaseCount count)
{
    if (count == 0)
        return "0";
    std::string digits;
    // Digits come out least significant first, hence the reverse below.
    for (; count; count /= 10)
        digits += static_cast<char>('0' + static_cast<int>(count % 10));
    std::reverse(digits.begin(), digits.end());
    return digits;
}
