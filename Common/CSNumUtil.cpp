// Number helpers: integer power, the arithmetic messages and compact 64-bit integer texts.
#include "Common/CSNumUtil.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>

#include "Common/CSError.h"

namespace {

const CSError MsgDivisionByZero(CSErr_Error, "CSMATH0000", "Division by zero");
const CSError MsgNegativeExponent(CSErr_Error, "CSMATH0001",
                                  "Negative exponent not allowed on integer");

// The C locale, made once and kept for the life of the process.
locale_t CLocale()
{
    // newlocale gives (locale_t)0 on failure, and CSAtof then falls back to strtod.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

} // namespace

double CSAtof(const char* text)
{
    const locale_t locale = CLocale();
    // The C locale keeps '.' as the decimal point whatever setlocale has chosen.
    return locale ? strtod_l(text, nullptr, locale) : std::strtod(text, nullptr);
}

int64_t CSSaturatingToInt64(double value)
{
    constexpr double kTwoTo63 = 9223372036854775808.0;
    // The negated test also catches NaN, which gives the maximum.
    if (!(value < kTwoTo63))
        return std::numeric_limits<int64_t>::max();
    if (value < -kTwoTo63)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

void DivideByZero(const CSExpr* expr)
{
    MsgDivisionByZero.PrintExpr(expr);
}

void NegativeExponent(const CSExpr* expr)
{
    MsgNegativeExponent.PrintExpr(expr);
}

int CSMathDoPow(const CSExpr* expr, int base, int power)
{
    if (power < 0) {
        NegativeExponent(expr);
        return 1;
    }
    // The power is computed in double and saturated. Only its low 32 bits are kept: 2^31 gives
    // -2147483648, 2^32 gives 0, and a saturated 10^20 gives -1.
    int64_t wide = CSSaturatingToInt64(std::pow(static_cast<double>(base), power));
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(wide)));
}

bool CSRoundRealToInteger(double value, int64_t low, int64_t high, int64_t& result)
{
    constexpr double kTwoTo63 = 9223372036854775808.0;
    const double rounded = std::round(value);
    // The range is tested on the double before the cast; NaN fails here.
    if (!(rounded >= -kTwoTo63 && rounded < kTwoTo63))
        return false;
    const auto whole = static_cast<int64_t>(rounded);
    if (whole < low || whole > high)
        return false;
    result = whole;
    return true;
}

char* CSConvBigIntToStr(int64_t value, char* buffer)
{
    // One byte is kept back for the terminator.
    char* end = std::to_chars(buffer, buffer + kCSBigIntTextSize - 1, value).ptr;
    *end = '\0';
    int length = static_cast<int>(end - buffer);
    int zeros = 0;
    while (zeros < length && buffer[length - 1 - zeros] == '0')
        ++zeros;
    // At least three trailing zeros in a text longer than three become an exponent: 1000 gives
    // "1e3", 120000 gives "12e4", and 100 stays as it is.
    if (length > 3 && zeros >= 3)
        std::snprintf(buffer + length - zeros, static_cast<size_t>(zeros) + 1, "e%d", zeros);
    return buffer;
}

int64_t CSConvStrToBigInt(const char* text)
{
    // A text too large for 64 bits saturates, as strtoll does.
    uint64_t value = static_cast<uint64_t>(std::strtoll(text, nullptr, 10));
    // The first 'e' anywhere in the text is used: "12e4" gives 12 * 10^4. A negative exponent
    // leaves the value as it is.
    if (const char* exponentSign = std::strchr(text, 'e')) {
        long exponent = std::strtol(exponentSign + 1, nullptr, 10);
        // 10^64 is a multiple of 2^64: from there on the wrapped product stays 0.
        for (long i = 0; i < exponent && i < 64; ++i)
            value *= 10;
    }
    return static_cast<int64_t>(value);
}
