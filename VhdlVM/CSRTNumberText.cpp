// Numbers in text as the simulator reads them.
#include "VhdlVM/CSRTNumberText.h"

#include <cmath>
#include <limits>
#include <locale.h>
#include <stdlib.h>
#include <string>

#include "Common/CSNumUtil.h"

namespace {

bool IsDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

// A run of decimal digits from at, its digits appended to digits; an underscore belongs
// to it only when a digit follows. The position after it, or -1 without a digit at at.
int DigitRun(const char *text, int length, int at, std::string &digits)
{
    if (at >= length || !IsDigit(text[at]))
        return -1;
    while (at < length) {
        if (IsDigit(text[at]))
            digits.push_back(text[at++]);
        else if (text[at] == '_' && at + 1 < length && IsDigit(text[at + 1]))
            ++at;
        else
            break;
    }
    return at;
}

locale_t CLocale()
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return cLocale;
}

// The C locale's reading of a decimal text that the grammar checked already: infinite
// when it overflows, 0 or subnormal when it underflows.
double DecimalValue(const std::string &text)
{
    return strtod_l(text.c_str(), nullptr, CLocale());
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

int ExtendedDigit(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// digit {[_] digit} of base from at, the digits (as decimal text for base 10) appended to
// digits and their value to value; with scale, the digits of a fraction. False without a
// digit, or on an underscore that no digit follows.
bool BasedRun(std::string_view text, size_t &at, int base, std::string &digits, long double &value,
              long double *scale)
{
    bool any = false;
    for (; at < text.size(); ++at) {
        if (text[at] == '_') {
            if (!any || at + 1 >= text.size() || text[at + 1] == '_')
                return false;
            continue;
        }
        const int digit = ExtendedDigit(text[at]);
        if (digit < 0 || digit >= base)
            break;
        digits.push_back(text[at]);
        if (scale) {
            *scale /= base;
            value += digit * *scale;
        } else {
            value = value * base + digit;
        }
        any = true;
    }
    return any && text[at - 1] != '_';
}

// The exponent after 'e' or 'E' at at, appended to exponent as decimal text with its sign.
// An integer literal takes no negative exponent. LRM 93 13.4.1
bool ExponentPart(std::string_view text, size_t &at, bool point, std::string &exponent)
{
    if (at >= text.size() || (text[at] != 'e' && text[at] != 'E'))
        return true;
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        if (text[at] == '-' && !point)
            return false;
        exponent.push_back(text[at++]);
    }
    long double ignored = 0;
    return BasedRun(text, at, 10, exponent, ignored, nullptr);
}

// A based literal base # digits [. digits] # [exponent] from at (just past the base); the
// closing mark is the opening one ('#', or ':' in its replacement form). LRM 93 13.4.2
bool BasedLiteral(std::string_view text, size_t &at, int base, long double &value, bool &point)
{
    const char mark = text[at++];
    std::string digits;
    long double mantissa = 0;
    if (!BasedRun(text, at, base, digits, mantissa, nullptr))
        return false;
    if (at < text.size() && text[at] == '.') {
        point = true;
        long double scale = 1;
        if (!BasedRun(text, ++at, base, digits, mantissa, &scale))
            return false;
    }
    if (at >= text.size() || text[at++] != mark)
        return false;
    std::string exponent;
    if (!ExponentPart(text, at, point, exponent))
        return false;
    const long double power =
        exponent.empty() ? 0 : strtold_l(exponent.c_str(), nullptr, CLocale());
    value = mantissa * std::pow(static_cast<long double>(base), power);
    return true;
}

// A decimal literal from at: integers exact in long double, reals rounded once to double as
// the analyser rounds real literals.
bool DecimalLiteral(std::string_view text, size_t &at, std::string digits, long double &value,
                    bool &point)
{
    if (at < text.size() && text[at] == '.') {
        point = true;
        digits.push_back('.');
        long double ignored = 0;
        if (!BasedRun(text, ++at, 10, digits, ignored, nullptr))
            return false;
    }
    std::string exponent;
    if (!ExponentPart(text, at, point, exponent))
        return false;
    if (!exponent.empty())
        digits += "e" + exponent;
    value = point ? static_cast<long double>(DecimalValue(digits))
                  : strtold_l(digits.c_str(), nullptr, CLocale());
    return true;
}

// A plain decimal integer at the front of text: an optional sign and at most 15 digits
// with no underscore, point, exponent or further digit after them. Its value is exact in
// a double, the same the C library's reading gives; TEXTIO reads numbers like these by
// the hundred thousand. The position after it, or -1 for any other text.
int PlainInteger(const char *text, int length, double &value)
{
    int at = 0;
    const bool negative = text[0] == '-';
    if (text[0] == '+' || text[0] == '-')
        ++at;
    const int first = at;
    int64_t magnitude = 0;
    while (at < length && IsDigit(text[at]) && at - first < 15)
        magnitude = magnitude * 10 + (text[at++] - '0');
    if (at == first)
        return -1;
    if (at < length) {
        const char next = text[at];
        if (IsDigit(next) || next == '_' || next == '.' || next == 'e' || next == 'E')
            return -1;
    }
    value = static_cast<double>(magnitude);
    if (negative)
        value = -value;
    return at;
}

} // namespace

int CSRTParseReal(const char *text, int length, double &value)
{
    const int plain = PlainInteger(text, length, value);
    if (plain >= 0)
        return plain;
    std::string number;
    int at = 0;
    if (text[at] == '+' || text[at] == '-')
        number.push_back(text[at++]);
    at = DigitRun(text, length, at, number);
    if (at >= 0 && at < length && text[at] == '.') {
        number.push_back('.');
        at = DigitRun(text, length, at + 1, number);
    }
    if (at >= 0 && at < length && (text[at] == 'e' || text[at] == 'E')) {
        number.push_back('e');
        if (++at < length && (text[at] == '+' || text[at] == '-'))
            number.push_back(text[at++]);
        at = DigitRun(text, length, at, number);
    }
    if (at < 0)
        return -1;
    value = DecimalValue(number);
    return std::isfinite(value) ? at : -1;
}

int CSRTParseInteger(const char *text, int length, int32_t &value)
{
    double plainValue = 0;
    const int plain = PlainInteger(text, length, plainValue);
    if (plain >= 0) {
        if (!(plainValue >= INT32_MIN && plainValue <= INT32_MAX))
            return -1;
        value = static_cast<int32_t>(plainValue);
        return plain;
    }
    std::string number;
    int at = 0;
    if (text[at] == '+' || text[at] == '-')
        number.push_back(text[at++]);
    at = DigitRun(text, length, at, number);
    // An integer's exponent has no minus sign. LRM 93 13.4.1
    if (at >= 0 && at < length && (text[at] == 'e' || text[at] == 'E')) {
        number.push_back('e');
        if (++at < length && text[at] == '+')
            ++at;
        at = DigitRun(text, length, at, number);
    }
    if (at < 0)
        return -1;
    double real = DecimalValue(number);
    real = std::trunc(real >= 0.001 ? real + 0.001 : real - 0.001);
    // Out of INTEGER's range is an error, not a value wrapped into it.
    if (!(real >= INT32_MIN && real <= INT32_MAX))
        return -1;
    value = static_cast<int32_t>(real);
    return at;
}

std::string_view CSRTTrimBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool CSRTParseAbstractNumber(std::string_view text, long double &value, bool &point)
{
    size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        ++at;
    std::string digits;
    long double whole = 0;
    point = false;
    if (!BasedRun(text, at, 10, digits, whole, nullptr))
        return false;
    long double magnitude = 0;
    if (at < text.size() && (text[at] == '#' || text[at] == ':')) {
        if (whole < 2 || whole > 16)
            return false;
        if (!BasedLiteral(text, at, static_cast<int>(whole), magnitude, point))
            return false;
    } else if (!DecimalLiteral(text, at, digits, magnitude, point)) {
        return false;
    }
    if (at != text.size())
        return false;
    value = negative ? -magnitude : magnitude;
    return true;
}

std::vector<std::string> CSRTValueWords(std::string_view text)
{
    std::vector<std::string> words;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && IsBlank(text[at]))
            ++at;
        size_t end = at;
        while (end < text.size() && !IsBlank(text[end]))
            ++end;
        if (end > at)
            words.emplace_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

CSRTValueRead CSRTReadValueInteger(std::string_view text, int32_t &value)
{
    long double number = 0;
    bool point = false;
    if (!CSRTParseAbstractNumber(CSRTTrimBlanks(text), number, point) || point)
        return CSRTValueRead::NotOfType;
    if (!(number >= std::numeric_limits<int32_t>::min() &&
          number <= std::numeric_limits<int32_t>::max()))
        return CSRTValueRead::OutOfRange;
    value = static_cast<int32_t>(number);
    return CSRTValueRead::Value;
}

CSRTValueRead CSRTReadValueReal(std::string_view text, double &value)
{
    long double number = 0;
    bool point = false;
    if (!CSRTParseAbstractNumber(CSRTTrimBlanks(text), number, point))
        return CSRTValueRead::NotOfType;
    const auto real = static_cast<double>(number);
    if (!std::isfinite(real))
        return CSRTValueRead::OutOfRange;
    value = real;
    return CSRTValueRead::Value;
}

CSRTValueRead CSRTReadValuePhysical(std::string_view text, const CSRTUnitLookup &unitOf,
                                    int64_t &value)
{
    const std::vector<std::string> words = CSRTValueWords(text);
    int64_t unit = 0;
    if (words.empty() || words.size() > 2 || !unitOf(words.back(), unit))
        return CSRTValueRead::NotOfType;
    if (words.size() == 1) {
        value = unit;
        return CSRTValueRead::Value;
    }
    long double count = 0;
    bool point = false;
    if (!CSRTParseAbstractNumber(words[0], count, point))
        return CSRTValueRead::NotOfType;
    constexpr long double kTwoTo63 = 9223372036854775808.0L;
    if (!point) {
        // An integer count is exact: the product overflows or it does not.
        int64_t product = 0;
        if (!(count >= -kTwoTo63 && count < kTwoTo63) ||
            __builtin_mul_overflow(static_cast<int64_t>(count), unit, &product))
            return CSRTValueRead::OutOfRange;
        value = product;
        return CSRTValueRead::Value;
    }
    int64_t rounded = 0;
    if (!CSRoundRealToInteger(static_cast<double>(count) * static_cast<double>(unit),
                              std::numeric_limits<int64_t>::min(),
                              std::numeric_limits<int64_t>::max(), rounded))
        return CSRTValueRead::OutOfRange;
    value = rounded;
    return CSRTValueRead::Value;
}
