// The vectors of the accelerated packages as their routines see them: one-dimensional
// byte arrays, one element a byte, read from frame slots and written to result slots.
#pragma once

#include "Platform/BaseTypes.h"

class CSRTArray;
class CSRTByteArray;

// The vector a slot holds. A null reference or a value that is not a one-dimensional
// byte array is broken code (internal error).
const CSRTArray *CSAccelVectorIn(const DWORD *slot);
// Its elements in storage order, the leftmost first.
const unsigned char *CSAccelElements(const CSRTArray *vector);

// The index range of a new vector of n elements.
enum class CSAccelRange { Ascending, DescendingToZero }; // 1 to n, or n-1 downto 0
CSRTByteArray *CSAccelNewVector(int n, CSAccelRange range);
// A new vector over n-1 downto 0 holding the n bytes.
CSRTByteArray *CSAccelCopyVector(const unsigned char *elements, int n);

// The result slot receives the new reference.
void CSAccelPutVector(DWORD *dst, CSRTByteArray *vector);
// The result slot receives the operand itself with one more reference.
void CSAccelPutSame(DWORD *dst, const CSRTArray *operand);
// A result equal element by element to the operand and over its own range: the operand
// itself when it is a plain value (no signal's value, no slice view of another array), else
// a new copy.
void CSAccelPutSameOrOwnCopy(DWORD *dst, const CSRTArray *operand);
// The same over n-1 downto 0: a new copy when the operand has another range.
void CSAccelPutSameOrCopy(DWORD *dst, const CSRTArray *operand);
// Whether the operand's own range is n-1 downto 0 (n its length, at least 1).
bool CSAccelIsDescendingToZero(const CSRTArray *vector);
