// Numbers in text as the simulator reads them.
#include "VhdlVM/CSRTNumberText.h"

#include <cmath>
#include <locale.h>
#include <stdlib.h>
#include <string>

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

// The C locale's reading of a decimal text that the grammar checked already: infinite
// when it overflows, 0 or subnormal when it underflows.
double DecimalValue(const std::string &text)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(text.c_str(), nullptr, cLocale);
}

} // namespace

int CSRTParseReal(const char *text, int length, double &value)
{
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
