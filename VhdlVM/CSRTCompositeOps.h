// The run-time routines of the composite instructions: element-wise logic, array order,
// concatenation, shifts and rotations, slices and re-ranged views, checked element
// positions with their bad-index report, the creation and filling of array objects, and
// the reports of malformed aggregates.
#pragma once

#include "Platform/BaseTypes.h"
#include "VhdlVM/CSRTArray.h"

class CSSymbol;
class CSType;

// ---- scalar elements and slots

// The bytes an element of a scalar kind takes in an array: 1 for bytes, 8 for physical and
// floating-point values, else 4.
int CSRTElementBytes(CSRTDataType kind);
// A scalar element of the kind := the value in the slot (a byte element its low byte; a
// 64-bit kind the two slots from value).
void CSRTStoreScalar(void *element, CSRTDataType kind, const DWORD *value);
// The slot (two slots for a 64-bit kind) := a scalar element of the kind.
void CSRTLoadScalar(DWORD *value, const void *element, CSRTDataType kind);

// ---- whole array values. Every routine that yields an array returns it with one
// reference for the caller.

// Element-wise and, or, nand, nor, xor, xnor (by the opcode 204-215) of two arrays of the
// same length, or not (216, 217; b null): a new array over 0 to n - 1 of 0s and 1s, of
// a's element kind. Different lengths are the size mismatch (CSSIM0005, kind 2).
CSRTArray *CSRTArrayLogic(int opcode, const CSRTArray *a, const CSRTArray *b);
// VHDL array order (LRM 93 7.2.2): elements compared from the left (byte elements as
// unsigned positions, others as signed values), then the shorter array is the smaller.
// Negative, 0 or positive.
int CSRTArrayOrder(const CSRTArray *a, const CSRTArray *b);
// left & right as a value of arrayType: an empty operand yields the other one itself;
// else a new array whose range starts at the left bound of the type's index subtype and
// runs in its direction. LRM 93 7.2.4
CSRTArray *CSRTConcatenate(CSRTArray *left, CSRTArray *right, const CSType *arrayType);
// A one-element array of kind holding the value at element (one slot, two for 64-bit
// kinds, a composite reference, of which the array gets a copy).
CSRTArray *CSRTMakeOneElementArray(CSRTDataType kind, const DWORD *element);
// a sll, srl, sla, sra, rol or ror n (by the opcode 258-269) of a one-dimensional array
// of bytes, keeping a's range; a count of 0 or an empty array yields a itself.
CSRTArray *CSRTShiftArray(int opcode, CSRTArray *a, int n);

// ---- elements, slices and views

// CSSIM0006 for the indexes of an access (count of them, in operand order) to array,
// naming the last dimension whose index is invalid, and the index-or-direction
// exception; never returns.
[[noreturn]] void CSRTBadIndexError(const CSRTArray *array, const int *indexes, int count);
[[noreturn]] void CSRTBadIndexError(const CSRTArray *array, int index);
[[noreturn]] void CSRTBadIndexError(const CSRTArray *array, int index0, int index1);
// The zero-based position of a checked access of one, two or count indexes (one per
// dimension of the array); a bad index is reported.
// The one- and two-index forms are inline: the interpreter's element accesses run them.
// The one-index form tests the distance from the left bound once against the length (a
// null range has length 0), with the ascending direction laid out as the straight path;
// a range is never longer than CSRTRange::kMaxLength, so a position that passes is known
// to be non-negative and indexes the element block as it is.
[[gnu::always_inline]] inline int CSRTCheckedPosition(const CSRTArray *array, int index)
{
    const CSRTRange &range = *array->GetRange();
    const int64_t offset = int64_t{index} - range.GetLeft();
    const int64_t position = __builtin_expect(range.GetDir() == 1, 1) ? offset : -offset;
    const int length = range.GetSize();
    if (length < 0 || length > CSRTRange::kMaxLength)
        __builtin_unreachable();
    if (static_cast<uint64_t>(position) >= static_cast<uint64_t>(length)) [[unlikely]]
        CSRTBadIndexError(array, index);
    return static_cast<int>(position);
}
[[gnu::always_inline]] inline int CSRTCheckedPosition(const CSRTArray *array, int index0,
                                                     int index1)
{
    const int position = array->GetNativeIndex2Dim(index0, index1);
    if (position < 0)
        CSRTBadIndexError(array, index0, index1);
    return position;
}
int CSRTCheckedPosition(const CSRTArray *array, const int *indexes, int count);
// The most indexes of one access (the interpreter's index buffer).
constexpr int kCSMaxIndexes = 256;
// array(left dir right) for the range record at triple: array itself for its own first
// range, an empty view for a null range, else a view sharing its elements. A bound
// outside the array, or a non-null range whose direction is not the array's (LRM 93
// 6.5), is reported as a bad index.
CSRTArray *CSRTMakeArraySlice(CSRTArray *array, const DWORD *triple);
// A view of array with the ranges at words (their count first, then one range record per
// dimension); a dimension of another length is the size mismatch.
CSRTArray *CSRTMakeArrayAlias(CSRTArray *array, const DWORD *words);
// A composite element read: the element with one reference added.
CSRTComposite *CSRTGetCompositeElement(const CSRTArray *array, int position);

// ---- objects. dst is the object's slot; src holds the initial value, or is dst itself
// for none; temporary: src is a result slot whose reference may be taken over. object is
// the declared object, or for the forms that allow it the type itself (its default
// value). A parameter shares its actual, and so does an object that is no signal when the
// value is a temporary that nobody else holds. A new value of a signal object is a signal
// value with its signals, and the composite signal goes into the slot below dst.

// An object of an unconstrained array type: the value itself, or a variable copy.
void CSRTInitUCArrayObject(DWORD *dst, DWORD *src, int temporary, const CSSymbol *object);
// A port of an unconstrained array type: a temporary held nowhere else, or a copy.
void CSRTInitUCArrayPort(DWORD *dst, DWORD *src, int temporary, const CSSymbol *port);
// An object of a constrained array type: the value (a view when its bounds differ from the
// declared ones), or a copy with the declared ranges; a value of other lengths is the size
// mismatch and leaves dst alone.
void CSRTInitCArrayObject(DWORD *dst, DWORD *src, int temporary, const CSSymbol *object);
// A new value of the constrained array type, every element set from the scalar at
// element (each element's default without one).
void CSRTCreateArrayObject(DWORD *dst, const DWORD *element, const CSSymbol *object);
// A record object: the value, or a copy field by field (the type's default without one).
void CSRTInitRecordObject(DWORD *dst, DWORD *src, int temporary, const CSSymbol *object);

// Every element of the array := the scalar value at value (by the element kind); elements
// of composite kinds are the internal error "bad array assignment".
void CSRTFillArray(CSRTArray *array, const DWORD *value);

// ---- reports of malformed aggregates: an error at the current statement and the
// index-or-direction exception; none returns.
[[noreturn]] void CSAggBadIndexError(int index, const CSRTArray *array);
[[noreturn]] void CSAggMultipleAssignError(int index);
[[noreturn]] void CSAggCountError(int expected, int found);
[[noreturn]] void CSRTAggLHSLengthError(int expected, int found);
