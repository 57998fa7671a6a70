// Numbers in text as the simulator reads them: TEXTIO's READ of INTEGER, REAL and TIME, and
// the 'VALUE of numeric types, both at run time and when the analyser folds 'VALUE, so that
// a text means the same number whenever it is read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// [sign] digits [. digits] [(e|E) [sign] digits], underscores only between digits, from the
// front of text (length bytes): the position after the number and its value, or -1 when
// there is no number or it is beyond the double range.
int CSRTParseReal(const char *text, int length, double &value);

// [sign] digits [(e|E) [+] digits] (an integer's exponent has no minus sign, LRM 93
// 13.4.1) from the front of text: the position after it and its value, or -1 when there is
// none or it lies outside the 32-bit range.
int CSRTParseInteger(const char *text, int length, int32_t &value);

// ---- 'VALUE of numeric types: an abstract literal (LRM 93 13.4, decimal or based, with
// an exponent) after an optional sign, blanks around it allowed. TEXTIO's READ keeps the
// syntax above.

// The outcome of reading a 'VALUE text: a value, a text that is no value of the type, or a
// number that the type's representation cannot hold.
enum class CSRTValueRead { Value, NotOfType, OutOfRange };

// An optional sign and an abstract literal making up all of text (no blanks): its value and
// whether it has a point (a real literal). False for any other text. Integer literals are
// exact up to 64 bits; beyond the double range the value is infinite.
bool CSRTParseAbstractNumber(std::string_view text, long double &value, bool &point);

// The text without the blanks around it.
std::string_view CSRTTrimBlanks(std::string_view text);
// The words of text between blanks (space, tab, line and page ends).
std::vector<std::string> CSRTValueWords(std::string_view text);

// INTEGER'VALUE: an integer literal; beyond 32 bits is out of range.
CSRTValueRead CSRTReadValueInteger(std::string_view text, int32_t &value);
// REAL'VALUE: an integer or real literal; beyond the double range is out of range.
CSRTValueRead CSRTReadValueReal(std::string_view text, double &value);
// The multiplier of a unit name of the physical type, false when the type has no such unit.
using CSRTUnitLookup = std::function<bool(const std::string &unit, int64_t &multiplier)>;
// A physical 'VALUE: "count unit" or "unit" alone; a real count is rounded to the nearest
// multiple of the base unit (LRM 93 3.1.3, halves away from zero); beyond 64 bits is out of
// range.
CSRTValueRead CSRTReadValuePhysical(std::string_view text, const CSRTUnitLookup &unitOf,
                                    int64_t &value);
// TIME'VALUE in resolution units, with the units of TIME: a unit finer than the resolution
// (fs at 1 ps, which STANDARD keeps without a value) counts its femtoseconds, rounded to
// the resolution as a TIME literal is: "5 fs" reads 0 at 1 ps.
CSRTValueRead CSRTReadValueTime(std::string_view text, const CSRTUnitLookup &unitOf,
                                int64_t &value);
