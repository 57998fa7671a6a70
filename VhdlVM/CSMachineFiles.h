// The run-time support of the access, FILE and TEXTIO instructions: dereference checks,
// the opening of FILE objects by name, the READ-from-LINE dispatcher and the text that
// WRITE appends to a LINE.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/BaseTypes.h"
#include "VhdlVM/CSRTFile.h"

class CSRTAccess;
class CSRTArray;

// The live cell of a non-null access word; CSSIM0049 and the bad-access CSSimException
// for null. A stale word is the cell readers' bad access.
CSRTAccess *CSRTDereference(DWORD word);

// The characters of a STRING value (null: none) as a text, for the run-time's calls.
std::string CSRTStringText(const CSRTArray *value);

// FILE declaration with an external name: a new FILE object opened on the name, stored
// into *slot before a failed open is reported (CSSIM0022, "FILE declaration").
void CSRTCreateNamedFile(DWORD *slot, const CSRTArray *name, int kind);
// FILE_OPEN on an existing object: the status; without a status operand (status null)
// a failure is reported (CSSIM0022, "FILE_OPEN").
void CSRTOpenFile(CSRTFile *file, const CSRTArray *name, int kind, DWORD *status);

// The value kinds of READ from a LINE, in opcode order from 342.
enum CSRTLineReadKind : int {
    CSRTLineRead_Bit = 0,
    CSRTLineRead_BitVector,
    CSRTLineRead_Boolean,
    CSRTLineRead_Character,
    CSRTLineRead_Integer,
    CSRTLineRead_Real,
    CSRTLineRead_String,
    CSRTLineRead_Time,
};
// READ(L, V [, GOOD]): the LINE word must name a usable line (else CSSIM0034 and the
// index CSSimException); the reader reports bad text itself unless there is a GOOD
// operand. value is the target's first slot (arrays: the slot holding the array). The
// success flag.
int CSRTReadFromLine(CSRTLineReadKind kind, DWORD lineWord, DWORD *value, int report);

// ---- WRITE to a LINE (LRM 93 14.3)

// The text padded with blanks to field characters: after it when left (JUSTIFIED =
// LEFT), before it otherwise; nothing when it is as long already.
void CSRTJustify(std::string &text, int left, int field);
// REAL: with digits, fixed notation with that many fraction digits; without, "%e" with a
// two-digit exponent where three would have a leading 0.
std::string CSRTRealText(double value, int digits);
// TIME in the unit given as a TIME value (resolution units); a unit that is no TIME unit
// warns (CSSIM0031) and the resolution unit is used.
std::string CSRTTimeText(int64_t value, int64_t unit);
// BIT_VECTOR: "1" for every element that is not 0, else "0".
std::string CSRTBitVectorText(const CSRTArray *value);
// Appends the justified text to the LINE in *lineWord: to its string (copied first when
// someone else refers to it), or to a new line when the word names none.
void CSRTAppendToLine(DWORD *lineWord, std::string text, int left, int field);
