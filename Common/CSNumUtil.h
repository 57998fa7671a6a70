// Number helpers: the integer power of static evaluation with its messages, numbers read in
// the C locale, and the compact decimal text of 64-bit integers used by the simulator's pipe
// protocol and waveform files.
#pragma once

#include <cstdint>

class CSExpr;

// Report "Division by zero" (CSMATH0000) and "Negative exponent not allowed on integer"
// (CSMATH0001), counted errors, for the expression.
void DivideByZero(const CSExpr* expr);
void NegativeExponent(const CSExpr* expr);

// base ** power for power >= 0: computed in double precision, truncated toward zero to a
// 64-bit integer (saturating at the 64-bit limits) and returned as its low 32 bits. A negative
// power reports NegativeExponent and gives 1.
int CSMathDoPow(const CSExpr* expr, int base, int power);

// a mod b from r = a rem b (b not 0): the remainder takes the sign of a, the modulus that of
// b (LRM 93 7.2.6). Folding and the simulator both compute it so.
template <class Int> constexpr Int CSModulusOfRemainder(Int r, Int b)
{
    return r != 0 && (r < 0) != (b < 0) ? r + b : r;
}

// The integer nearest to value, halves rounded away from zero (REAL to INTEGER conversion;
// LRM 93 7.3.5 leaves the halfway case open). False, with result untouched, when value is
// not a number or the rounded value lies outside low .. high.
bool CSRoundRealToInteger(double value, int64_t low, int64_t high, int64_t& result);

// The C library's atof in the C locale, whatever locale the process runs in: the longest
// prefix of text that is a number, 0 without one, an infinity beyond the double range.
double CSAtof(const char* text);
// Truncated toward zero; values beyond the 64-bit range, and NaN, give its limits (NaN the
// largest) instead of the undefined result of the plain conversion.
int64_t CSSaturatingToInt64(double value);

// Buffer size that CSConvBigIntToStr needs: 20 characters and the terminator.
constexpr int kCSBigIntTextSize = 21;

// The value in decimal; three or more trailing zeros of a text longer than 3 characters are
// written as 'e' and their count (1000 gives "1e3", -5000 "-5e3", 10100 stays). Returns buffer.
char* CSConvBigIntToStr(int64_t value, char* buffer);
// Reads that form back (plain decimal too). The power of ten wraps in 64 bits.
int64_t CSConvStrToBigInt(const char* text);
