// Numbers in text as the simulator reads them: TEXTIO's READ of INTEGER, REAL and TIME, and
// the 'VALUE of numeric types, both at run time and when the analyser folds 'VALUE, so that
// a text means the same number whenever it is read.
#pragma once

#include <cstdint>

// [sign] digits [. digits] [(e|E) [sign] digits], underscores only between digits, from the
// front of text (length bytes): the position after the number and its value, or -1 when
// there is no number or it is beyond the double range.
int CSRTParseReal(const char *text, int length, double &value);

// [sign] digits [(e|E) [+] digits] (an integer's exponent has no minus sign, LRM 93
// 13.4.1) from the front of text: the position after it and its value, or -1 when there is
// none or it lies outside the 32-bit range.
int CSRTParseInteger(const char *text, int length, int32_t &value);
