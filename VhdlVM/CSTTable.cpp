// The time units, the resolution globals and their setting, and the two text forms of a
// time: the short one of messages and progress (GetFormattedTime) and the exact one of
// VHDL images and the list file (FormatTime).
#include "VhdlVM/CSTTable.h"

#include <algorithm>
#include <charconv>

#include "Common/CSError.h"
#include "VhdlVM/CSRTKernel.h"

// The VHDL TIME units and their femtoseconds. LRM 93 14.2
// clang-format off
#define CS_TIME_UNITS                                                                      \
    {"fs", 1LL}, {"ps", 1000LL}, {"ns", 1000000LL}, {"us", 1000000000LL},                  \
    {"ms", 1000000000000LL}, {"sec", 1000000000000000LL}, {"min", 60000000000000000LL},    \
    {"hr", 3600000000000000000LL}
// clang-format on

const _CSTTable CSTTable[CSTTableSize] = {CS_TIME_UNITS};
// At load the resolution is 1 fs, so both tables count femtoseconds.
_CSTTable CSTTableResolved[CSTTableSize] = {CS_TIME_UNITS};

#undef CS_TIME_UNITS

int CSResolutionUnitIx = 0;
int64_t CSResolutionUnit = 1;
int CSResolutionMult = 1;
int64_t CSResolutionFull = 1;
int64_t CSResolutionHalf = 0;

namespace {

// The magnitude of a time as an unsigned number, so that the lowest time has one too.
uint64_t Magnitude(int64_t value)
{
    return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

int64_t WithSignOf(int64_t reference, uint64_t magnitude)
{
    const uint64_t limit = static_cast<uint64_t>(CSTimeHigh);
    if (reference < 0)
        return magnitude > limit ? INT64_MIN : -static_cast<int64_t>(magnitude);
    return static_cast<int64_t>(std::min(magnitude, limit));
}

// The fraction rest / unitCount (0 < rest < unitCount) in as many decimal digits as tell
// every count of resolution units apart, rounded at the last digit, without trailing zeros.
// A power of ten (ns at 1 ps) is written exactly; min and hr, which are not, have no end.
// As 10^digits >= unitCount, no fraction rounds to 0 or up to 1.
char *WriteFraction(char *at, uint64_t rest, uint64_t unitCount)
{
    int digits = 0;
    uint64_t scale = 1;
    while (scale < unitCount) { // at most 10^19 (hr at 1 fs): still 64 bits
        scale *= 10;
        ++digits;
    }
    // Up to 3.6e18 * 1e19: 128 bits.
    const auto scaled = (static_cast<unsigned __int128>(rest) * scale + unitCount / 2) / unitCount;
    char fraction[24];
    char *end =
        std::to_chars(fraction, fraction + sizeof fraction, static_cast<uint64_t>(scaled)).ptr;
    at = std::fill_n(at, digits - (end - fraction), '0');
    while (end[-1] == '0')
        --end;
    return std::copy(fraction, end, at);
}

} // namespace

void CSSetResolution(unsigned unitIx, unsigned multiplier)
{
    if (unitIx >= static_cast<unsigned>(CSTTableSize) || multiplier == 0) {
        CSASSERT(unitIx < static_cast<unsigned>(CSTTableSize) && multiplier != 0);
        return;
    }
    CSResolutionUnitIx = static_cast<int>(unitIx);
    CSResolutionUnit = CSTTable[unitIx].count;
    CSResolutionMult = static_cast<int>(multiplier);
    CSResolutionFull = static_cast<int64_t>(multiplier) * CSResolutionUnit;
    CSResolutionHalf = CSResolutionFull / 2;
    for (int i = 0; i < CSTTableSize; ++i)
        CSTTableResolved[i].count =
            i < CSResolutionUnitIx ? 0 : CSTTable[i].count / CSResolutionUnit;
}

int64_t CSAdjustToResolution(int64_t femtoseconds)
{
    if (femtoseconds == 0 || CSResolutionHalf == 0)
        return femtoseconds;
    const uint64_t magnitude = Magnitude(femtoseconds);
    const uint64_t full = static_cast<uint64_t>(CSResolutionFull);
    uint64_t steps = magnitude / full;
    if (magnitude % full >= static_cast<uint64_t>(CSResolutionHalf))
        ++steps;
    return WithSignOf(femtoseconds, steps * static_cast<uint64_t>(CSResolutionMult));
}

int64_t CSRoundToResolution(int64_t time)
{
    if (CSResolutionMult == 1)
        return time;
    const uint64_t step = CSResolutionMult == 10 ? 10 : 100;
    const uint64_t magnitude = Magnitude(time);
    const uint64_t rest = magnitude % step;
    uint64_t rounded = magnitude - rest;
    if (rest >= step / 2)
        rounded += step;
    return WithSignOf(time, rounded);
}

CString CSRTKernel::GetFormattedTime(int64_t time, int withDelta)
{
    int unit = CSResolutionUnitIx;
    if (time != 0) {
        while (unit < CSTTableSize && time % CSTTableResolved[unit].count == 0)
            ++unit;
        unit = std::min(unit, CSTTableSize - 1); // every unit divides: the largest one
    }
    double value = static_cast<double>(time) / static_cast<double>(CSTTableResolved[unit].count);
    if (value < 1.0 && unit > 0 && CSTTableResolved[unit - 1].count != 0) {
        --unit;
        value = static_cast<double>(time) / static_cast<double>(CSTTableResolved[unit].count);
    }

    CString number;
    number.Format("%4.3f", value);
    number.TrimRight('0');
    number.TrimRight('.');

    CString text;
    if (withDelta)
        text.Format("%s %s+%d", number.c_str(), CSTTableResolved[unit].name, CurrentDelta);
    else
        text.Format("%s %s", number.c_str(), CSTTableResolved[unit].name);
    return text;
}

CString CSRTKernel::GetFormattedTime()
{
    return GetFormattedTime(CurrentTime, 1);
}

void CSRTKernel::GetFormattedTime(CString &out)
{
    out = GetFormattedTime();
}

CString CSRTKernel::FormatTime(int64_t time, int unitIx)
{
    if (unitIx < 0 || unitIx >= CSTTableSize || CSTTableResolved[unitIx].count == 0) {
        // A unit finer than the resolution has no whole count of resolution units.
        CSASSERT(unitIx >= 0 && unitIx < CSTTableSize && CSTTableResolved[unitIx].count != 0);
        unitIx = CSResolutionUnitIx;
    }
    const uint64_t unitCount = static_cast<uint64_t>(CSTTableResolved[unitIx].count);
    const char *unitName = CSTTableResolved[unitIx].name;
    // A negative time is written as its magnitude behind a minus sign, so that its
    // fraction is not lost. The text is built without printf: TEXTIO writes every TIME
    // through here. At most a sign, 20 digits, a point, 20 fraction digits, a blank and a
    // unit name of three letters.
    const uint64_t magnitude = Magnitude(time);
    const uint64_t rest = magnitude % unitCount;
    char text[64];
    char *at = text;
    if (time < 0)
        *at++ = '-';
    at = std::to_chars(at, text + sizeof text, magnitude / unitCount).ptr;
    if (rest != 0) {
        *at++ = '.';
        at = WriteFraction(at, rest, unitCount);
    }
    *at++ = ' ';
    for (const char *name = unitName; *name && at < text + sizeof text - 1; ++name)
        *at++ = *name;
    *at = '\0';
    return CString(text);
}

CString CSRTKernel::FormatTime(int64_t time)
{
    return FormatTime(time, CSResolutionUnitIx);
}
