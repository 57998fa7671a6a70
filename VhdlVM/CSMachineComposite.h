// The interpreter's cases of the composite instructions: whole array and record values,
// composite objects and references, array elements, slices and views, aggregates and
// record fields. Part of CSMachine.h, which includes it where the routines it uses are
// defined; the dispatch loop there binds them to their opcodes.
#pragma once

#include <algorithm>
#include <cstring>

#include "VhdlVM/CSRTArrayAgg.h"
#include "VhdlVM/CSRTCompositeOps.h"
#include "VhdlVM/CSRTDeclInfo.h"
#include "VhdlVM/CSRTRecord.h"

namespace csmachine {


// The composite in a slot; an empty slot is broken code. The small helpers of the element
// instructions are forced inline: the loop's size keeps the compiler from inlining them
// by itself, and a call costs as much as what they do.
[[gnu::always_inline]] inline CSRTComposite *CompositeIn(const DWORD *slot)
{
    CSRTComposite *composite = CSFrameSlot::GetObject<CSRTComposite>(slot);
    if (!composite)
        CSRTMissingComposite();
    return composite;
}
[[gnu::always_inline]] inline CSRTArray *ArrayIn(const DWORD *slot)
{
    return static_cast<CSRTArray *>(CompositeIn(slot));
}
[[gnu::always_inline]] inline CSRTRecord *RecordIn(const DWORD *slot)
{
    return static_cast<CSRTRecord *>(CompositeIn(slot));
}
// Writes a counted reference into a slot, whatever it held before: the code releases
// what it no longer needs with its own instruction.
inline void PutComposite(DWORD *slot, CSRTComposite *composite)
{
    CSFrameSlot::SetObject(slot, composite);
}

// x := the element at a position, by the array's element kind (a composite with one
// reference added).
inline void ReadElement(DWORD *x, const CSRTArray *array, int position)
{
    if (array->HasComposites())
        PutComposite(x, CSRTGetCompositeElement(array, position));
    else
        CSRTLoadScalar(x, array->GetElementAt(position), array->GetElementType());
}

// The element at a position := x (a composite element copies the composite in x in
// place).
inline void WriteElement(const DWORD *x, CSRTArray *array, int position)
{
    void *element = array->GetElementAt(position);
    if (array->HasComposites())
        static_cast<CSRTRef<CSRTComposite> *>(element)->Get()->CopyValues(CompositeIn(x));
    else
        CSRTStoreScalar(element, array->GetElementType(), x);
}

// The element classes of the opcode table's element rows: one byte; a word (integer,
// enumeration stored as a word, file, access); a wide value (physical, real) in two slots.
enum class ElementClass { Byte, Word, Wide };

// Whether the array's elements are of class E. The code generator chose the opcode by the
// element kind of the array's type, so they are; an array of another kind takes the
// general path by its own kind. Integers are tested first and alone on the word path: the
// inner loops of array code index integer arrays, and files and accesses in arrays are
// rare enough to take the general path, which reads and writes them the same.
template <ElementClass E> [[gnu::always_inline]] inline bool HoldsClass(const CSRTArray *array)
{
    const CSRTDataType kind = array->GetElementType();
    if constexpr (E == ElementClass::Byte)
        return kind == CSRTData_Byte;
    else if constexpr (E == ElementClass::Wide)
        return kind == CSRTData_Physical || kind == CSRTData_Float;
    else
        return __builtin_expect(kind == CSRTData_Int, 1);
}

// x := the element at a position of an array of class E, read straight from the element
// block (no virtual call, no switch on the kind).
template <ElementClass E>
[[gnu::always_inline]] inline void ReadElementOf(DWORD *x, const CSRTArray *array, int position)
{
    if (!HoldsClass<E>(array)) {
        ReadElement(x, array, position);
        return;
    }
    const auto *block = static_cast<const unsigned char *>(array->GetElementBlock());
    if constexpr (E == ElementClass::Byte) {
        CSFrameSlot::SetInt(x, block[position]);
    } else if constexpr (E == ElementClass::Word) {
        int32_t word;
        std::memcpy(&word, block + sizeof word * position, sizeof word);
        CSFrameSlot::SetInt(x, word);
    } else {
        int64_t wide;
        std::memcpy(&wide, block + sizeof wide * position, sizeof wide);
        CSFrameSlot::SetBigInt(x, wide);
    }
}

// The element at a position of an array of class E := x.
template <ElementClass E>
[[gnu::always_inline]] inline void WriteElementOf(const DWORD *x, CSRTArray *array, int position)
{
    if (!HoldsClass<E>(array)) {
        WriteElement(x, array, position);
        return;
    }
    auto *block = static_cast<unsigned char *>(array->GetElementBlock());
    if constexpr (E == ElementClass::Byte) {
        block[position] = static_cast<unsigned char>(CSFrameSlot::GetInt(x));
    } else if constexpr (E == ElementClass::Word) {
        const int32_t word = CSFrameSlot::GetInt(x);
        std::memcpy(block + sizeof word * position, &word, sizeof word);
    } else {
        const int64_t wide = CSFrameSlot::GetBigInt(x);
        std::memcpy(block + sizeof wide * position, &wide, sizeof wide);
    }
}

// clang-format off
#define CS_EXEC(Name) \
    template <int W, int kLength> \
    inline const short *Name(const short *ip, DWORD *frame, Units units)
#define CS_OPERANDS const Operands<W> op{ip, frame, units}
// The operands that follow `words` plain words after the opcode.
#define CS_OPERANDS_AFTER(words) const Operands<W> op{ip + (words), frame, units}
// clang-format on

// ---- whole values

CS_EXEC(ArrayLogic)
{
    CS_OPERANDS;
    PutComposite(op.S(0), CSRTArrayLogic(*ip, ArrayIn(op.S(1)), ArrayIn(op.S(2))));
    return ip + kLength;
}
CS_EXEC(ArrayNot)
{
    CS_OPERANDS;
    PutComposite(op.S(0), CSRTArrayLogic(*ip, ArrayIn(op.S(1)), nullptr));
    return ip + kLength;
}

// Equality is the value's own test (arrays and records alike); the order is the array
// order of the language.
#define CS_COMPOSITE_TEST(Name, JumpName, test)                                                    \
    CS_EXEC(Name)                                                                                  \
    {                                                                                              \
        CS_OPERANDS;                                                                               \
        const CSRTComposite *a = CompositeIn(op.S(1));                                             \
        const CSRTComposite *b = CompositeIn(op.S(2));                                             \
        op.SetBool(0, test);                                                                       \
        return ip + kLength;                                                                       \
    }                                                                                              \
    CS_EXEC(JumpName)                                                                              \
    {                                                                                              \
        CS_OPERANDS;                                                                               \
        const CSRTComposite *a = CompositeIn(op.S(0));                                             \
        const CSRTComposite *b = CompositeIn(op.S(1));                                             \
        return (test) ? op.Target(2) : ip + kLength;                                               \
    }
#define CS_ORDER(a, b)                                                                             \
    CSRTArrayOrder(static_cast<const CSRTArray *>(a), static_cast<const CSRTArray *>(b))
CS_COMPOSITE_TEST(ArrayEq, JumpArrayEq, a->EqualTo(b) != 0)
CS_COMPOSITE_TEST(ArrayNe, JumpArrayNe, a->EqualTo(b) == 0)
CS_COMPOSITE_TEST(ArrayLt, JumpArrayLt, CS_ORDER(a, b) < 0)
CS_COMPOSITE_TEST(ArrayLe, JumpArrayLe, CS_ORDER(a, b) <= 0)
CS_COMPOSITE_TEST(ArrayGt, JumpArrayGt, CS_ORDER(a, b) > 0)
CS_COMPOSITE_TEST(ArrayGe, JumpArrayGe, CS_ORDER(a, b) >= 0)
#undef CS_ORDER
#undef CS_COMPOSITE_TEST

// a & b, a & e, e & b or e1 & e2: a scalar operand becomes a one-element array for the
// time of the concatenation.
CS_EXEC(Concat)
{
    CS_OPERANDS;
    const auto *type = PointerAt<CSType>(ip + 1 + 3 * W);
    const int form = *ip & ~1;
    CSRTDataType kind = CSRTData_Byte;
    if (form == CSOp_ConcatElements) {
        const CSRTDeclInfo &decl = CSRTDeclInfo::Get();
        kind = decl.GetRTDataType(decl.GetElementType(type), 1);
    }
    CSRTArray *left = nullptr;
    CSRTArray *right = nullptr;
    CSRTArray *madeLeft = nullptr;
    CSRTArray *madeRight = nullptr;
    if (form == CSOp_ConcatArrays || form == CSOp_ConcatArrayElement)
        left = ArrayIn(op.S(1));
    if (form == CSOp_ConcatArrays || form == CSOp_ConcatElementArray)
        right = ArrayIn(op.S(2));
    if (!left)
        left = madeLeft = CSRTMakeOneElementArray(right ? right->GetElementType() : kind, op.S(1));
    if (!right)
        right = madeRight = CSRTMakeOneElementArray(left->GetElementType(), op.S(2));
    CSRTArray *result = CSRTConcatenate(left, right, type);
    if (madeLeft)
        madeLeft->Deref();
    if (madeRight)
        madeRight->Deref();
    PutComposite(op.S(0), result);
    return ip + kLength;
}

CS_EXEC(Shift)
{
    CS_OPERANDS;
    PutComposite(op.S(0), CSRTShiftArray(*ip, ArrayIn(op.S(1)), op.Int(2)));
    return ip + kLength;
}

// dst := src; a source in the frame keeps its reference and the destination gets one
// more, a temporary (below the frame base) hands its reference over.
template <int W> inline void MoveComposite(const Operands<W> &op)
{
    const DWORD raw = *op.S(1);
    *op.S(0) = raw;
    if (op.SlotWord(1) >= 0) {
        if (CSRTComposite *composite = CSFrameSlot::GetObject<CSRTComposite>(op.S(0)))
            composite->Ref();
    }
}
CS_EXEC(CompositeMove)
{
    CS_OPERANDS;
    MoveComposite(op);
    return ip + kLength;
}
CS_EXEC(CompositeMoveClear)
{
    CS_OPERANDS;
    *(op.S(0) - 1) = 0;
    MoveComposite(op);
    return ip + kLength;
}

CS_EXEC(InternArray)
{
    CS_OPERANDS;
    if (auto *array = CSFrameSlot::GetObject<CSRTArray>(op.S(0)))
        PutComposite(op.S(0), CSRTKernel::AddToHash(array));
    return ip + kLength;
}

// ---- composite objects and references

CS_EXEC(FillArray)
{
    CS_OPERANDS;
    CSRTFillArray(ArrayIn(op.S(0)), op.S(1));
    return ip + kLength;
}

CS_EXEC(CopyComposite)
{
    CS_OPERANDS;
    CompositeIn(op.S(0))->CopyValues(CompositeIn(op.S(1)));
    return ip + kLength;
}

// A scalar signal parameter: the value slot (two for a 64-bit value) and the signal slot
// below it.
template <int W> inline void CopySignalPair(const Operands<W> &op, int valueSlots)
{
    DWORD *dst = op.S(0);
    const DWORD *src = op.S(1);
    std::copy(src - 1, src + valueSlots, dst - 1);
}
CS_EXEC(CopySignalPair)
{
    CS_OPERANDS;
    CopySignalPair(op, 1);
    return ip + kLength;
}
CS_EXEC(CopySignalPair2)
{
    CS_OPERANDS;
    CopySignalPair(op, 2);
    return ip + kLength;
}

// The object routines: dst, src (a temporary below the frame base, or dst itself for no
// initial value), then the object or type.
#define CS_OBJECT(Name, routine)                                                                   \
    CS_EXEC(Name)                                                                                  \
    {                                                                                              \
        CS_OPERANDS;                                                                               \
        routine(op.S(0), op.S(1), op.SlotWord(1) < 0, PointerAt<CSSymbol>(ip + 1 + 2 * W));        \
        return ip + kLength;                                                                       \
    }
CS_OBJECT(CreateUCArray, CSRTInitUCArrayObject)
CS_OBJECT(CreateUCPort, CSRTInitUCArrayPort)
CS_OBJECT(CreateCArray, CSRTInitCArrayObject)
CS_OBJECT(CreateRecord, CSRTInitRecordObject)
#undef CS_OBJECT

CS_EXEC(CreateFilledArray)
{
    CS_OPERANDS;
    CSRTCreateArrayObject(op.S(0), op.S(1), PointerAt<CSSymbol>(ip + 1 + 2 * W));
    return ip + kLength;
}

// Drops the slot's reference. The slot is cleared: nothing may reach the value through
// it once it may be gone.
CS_EXEC(ReleaseComposite)
{
    CS_OPERANDS;
    if (CSRTComposite *composite = CSFrameSlot::GetObject<CSRTComposite>(op.S(0))) {
        *op.S(0) = 0;
        composite->Deref();
    }
    return ip + kLength;
}

CS_EXEC(ShareComposite)
{
    CS_OPERANDS;
    CSRTComposite *composite = CompositeIn(op.S(1));
    composite->Ref();
    PutComposite(op.S(0), composite);
    return ip + kLength;
}

// ---- slices and views

// An alias of a slice takes the slice from a stack slot, released after the alias: a length
// that does not match ends the run before that release, so the slice is released here.
CS_EXEC(MakeAlias)
{
    CS_OPERANDS;
    try {
        PutComposite(op.S(0), CSRTMakeArrayAlias(ArrayIn(op.S(1)), op.S(2)));
    } catch (...) {
        CSRTComposite *slice = CSFrameSlot::GetObject<CSRTComposite>(op.S(1));
        if (op.SlotWord(1) < 0 && slice) {
            *op.S(1) = 0;
            slice->Deref();
        }
        throw;
    }
    return ip + kLength;
}
CS_EXEC(MakeSlice)
{
    CS_OPERANDS;
    PutComposite(op.S(0), CSRTMakeArraySlice(ArrayIn(op.S(1)), op.S(2)));
    return ip + kLength;
}
CS_EXEC(MakeSliceClear)
{
    CS_OPERANDS;
    *(op.S(0) - 1) = 0;
    return MakeSlice<W, kLength>(ip, frame, units);
}

// ---- checked elements of one or two indexes, by the element class of the opcode

// The one-index forms run in the inner loops of array code: they are forced inline into
// the dispatch loop, which saves the call and the reload of its operands.
#define CS_EXEC_INLINE(Name)                                                                       \
    template <int W, int kLength>                                                                  \
    [[gnu::always_inline]] inline const short *Name(const short *ip, DWORD *frame, Units units)
#define CS_ELEMENT_ACCESS(Class)                                                                   \
    CS_EXEC_INLINE(IndexRead##Class##1)                                                            \
    {                                                                                              \
        CS_OPERANDS;                                                                               \
        const CSRTArray *array = ArrayIn(op.S(1));                                                 \
        ReadElementOf<ElementClass::Class>(op.S(0), array, CSRTCheckedPosition(array, op.Int(2))); \
        return ip + kLength;                                                                       \
    }                                                                                              \
    CS_EXEC_INLINE(IndexWrite##Class##1)                                                           \
    {                                                                                              \
        CS_OPERANDS;                                                                               \
        CSRTArray *array = ArrayIn(op.S(1));                                                       \
        WriteElementOf<ElementClass::Class>(op.S(0), array, CSRTCheckedPosition(array, op.Int(2)));\
        return ip + kLength;                                                                       \
    }                                                                                              \
    CS_EXEC(IndexRead##Class##2)                                                                   \
    {                                                                                              \
        CS_OPERANDS;                                                                               \
        const CSRTArray *array = ArrayIn(op.S(1));                                                 \
        ReadElementOf<ElementClass::Class>(op.S(0), array,                                         \
                                           CSRTCheckedPosition(array, op.Int(2), op.Int(3)));      \
        return ip + kLength;                                                                       \
    }                                                                                              \
    CS_EXEC(IndexWrite##Class##2)                                                                  \
    {                                                                                              \
        CS_OPERANDS;                                                                               \
        CSRTArray *array = ArrayIn(op.S(1));                                                       \
        WriteElementOf<ElementClass::Class>(op.S(0), array,                                        \
                                            CSRTCheckedPosition(array, op.Int(2), op.Int(3)));     \
        return ip + kLength;                                                                       \
    }                                                                                              \
    CS_EXEC(PosRead##Class)                                                                        \
    {                                                                                              \
        CS_OPERANDS;                                                                               \
        ReadElementOf<ElementClass::Class>(op.S(0), ArrayIn(op.S(1)), op.Int(2));                  \
        return ip + kLength;                                                                       \
    }
CS_ELEMENT_ACCESS(Byte)
CS_ELEMENT_ACCESS(Word)
CS_ELEMENT_ACCESS(Wide)
#undef CS_ELEMENT_ACCESS

// The 32-bit element at a position of an array that does not hold the class of its words:
// read the general way into slots of its own, out of line, so that the caller's element
// stays in a register.
[[gnu::noinline]] inline int32_t WordElementReadGenerally(const CSRTArray *array, int position)
{
    DWORD slots[2];
    ReadElement(slots, array, position);
    return CSFrameSlot::GetInt(slots);
}
[[gnu::always_inline]] inline int32_t WordElementAt(const CSRTArray *array, int position)
{
    if (!HoldsClass<ElementClass::Word>(array)) [[unlikely]]
        return WordElementReadGenerally(array, position);
    int32_t word;
    std::memcpy(&word,
                static_cast<const unsigned char *>(array->GetElementBlock()) +
                    sizeof word * position,
                sizeof word);
    return word;
}

// A fused element branch: the 32-bit element of a one-dimensional array at an index compared
// with the other slot, jumping as the compare-and-branch on a read of it would.
#define CS_ELEMENT_BRANCH(Name, test)                                                              \
    CS_EXEC_INLINE(Name)                                                                           \
    {                                                                                              \
        CS_OPERANDS;                                                                               \
        const CSRTArray *array = ArrayIn(op.S(0));                                                 \
        const int32_t a = WordElementAt(array, CSRTCheckedPosition(array, op.Int(1)));             \
        const int32_t b = op.Int(2);                                                               \
        return (test) ? op.Target(3) : ip + kLength;                                               \
    }
CS_ELEMENT_BRANCH(JumpElementEq, a == b)
CS_ELEMENT_BRANCH(JumpElementNe, a != b)
CS_ELEMENT_BRANCH(JumpElementLt, a < b)
CS_ELEMENT_BRANCH(JumpElementLe, a <= b)
CS_ELEMENT_BRANCH(JumpElementGt, a > b)
CS_ELEMENT_BRANCH(JumpElementGe, a >= b)
#undef CS_ELEMENT_BRANCH

// A fused element move v(i + 1) := v(i) (the next slot receives i + 1): the read's index check,
// the increment's overflow test, then the write's index check, as the three instructions it
// replaces ran them.
CS_EXEC_INLINE(IndexWordMoveUp1)
{
    CS_OPERANDS;
    CSRTArray *array = ArrayIn(op.S(0));
    const int32_t index = op.Int(1);
    DWORD element[2];
    ReadElementOf<ElementClass::Word>(element, array, CSRTCheckedPosition(array, index));
    int32_t next;
    op.SetInt(2, CheckedInt(__builtin_add_overflow(index, 1, &next), next));
    WriteElementOf<ElementClass::Word>(element, array, CSRTCheckedPosition(array, next));
    return ip + kLength;
}
#undef CS_EXEC_INLINE

// ---- checked elements of composites: the kind of the element is the array's

CS_EXEC(IndexRead1)
{
    CS_OPERANDS;
    const CSRTArray *array = ArrayIn(op.S(1));
    ReadElement(op.S(0), array, CSRTCheckedPosition(array, op.Int(2)));
    return ip + kLength;
}
CS_EXEC(IndexReadClear1)
{
    CS_OPERANDS;
    const CSRTArray *array = ArrayIn(op.S(1));
    const int position = CSRTCheckedPosition(array, op.Int(2));
    *(op.S(0) - 1) = 0;
    ReadElement(op.S(0), array, position);
    return ip + kLength;
}
CS_EXEC(IndexWrite1)
{
    CS_OPERANDS;
    CSRTArray *array = ArrayIn(op.S(1));
    WriteElement(op.S(0), array, CSRTCheckedPosition(array, op.Int(2)));
    return ip + kLength;
}
CS_EXEC(IndexRead2)
{
    CS_OPERANDS;
    const CSRTArray *array = ArrayIn(op.S(1));
    ReadElement(op.S(0), array, CSRTCheckedPosition(array, op.Int(2), op.Int(3)));
    return ip + kLength;
}
CS_EXEC(IndexReadClear2)
{
    CS_OPERANDS;
    const CSRTArray *array = ArrayIn(op.S(1));
    const int position = CSRTCheckedPosition(array, op.Int(2), op.Int(3));
    *(op.S(0) - 1) = 0;
    ReadElement(op.S(0), array, position);
    return ip + kLength;
}
CS_EXEC(IndexWrite2)
{
    CS_OPERANDS;
    CSRTArray *array = ArrayIn(op.S(1));
    WriteElement(op.S(0), array, CSRTCheckedPosition(array, op.Int(2), op.Int(3)));
    return ip + kLength;
}

// ---- checked elements of n dimensions: the count n, x, the array, n indexes

// The checked position of the indexes that follow x and the array.
template <int W>
inline int CheckedPositionN(const short *ip, const Operands<W> &op, const CSRTArray *array)
{
    const int count = ip[1];
    int indexes[kCSMaxIndexes];
    if (count < 1 || count > kCSMaxIndexes || count != array->GetDimensions())
        CSRTInconsistentCode("index count that is not the array's number of dimensions");
    for (int k = 0; k < count; ++k)
        indexes[k] = op.Int(2 + k);
    return CSRTCheckedPosition(array, indexes, count);
}
// The instruction after one of n indexes.
template <int W> inline const short *AfterIndexesN(const short *ip)
{
    return ip + 2 + W * (2 + ip[1]);
}

CS_EXEC(IndexReadN)
{
    CS_OPERANDS_AFTER(1);
    const CSRTArray *array = ArrayIn(op.S(1));
    ReadElement(op.S(0), array, CheckedPositionN(ip, op, array));
    return AfterIndexesN<W>(ip);
}
CS_EXEC(IndexReadClearN)
{
    CS_OPERANDS_AFTER(1);
    const CSRTArray *array = ArrayIn(op.S(1));
    const int position = CheckedPositionN(ip, op, array);
    *(op.S(0) - 1) = 0;
    ReadElement(op.S(0), array, position);
    return AfterIndexesN<W>(ip);
}
CS_EXEC(IndexWriteN)
{
    CS_OPERANDS_AFTER(1);
    CSRTArray *array = ArrayIn(op.S(1));
    WriteElement(op.S(0), array, CheckedPositionN(ip, op, array));
    return AfterIndexesN<W>(ip);
}

// ---- elements at positions the code generator checked

CS_EXEC(PosRead)
{
    CS_OPERANDS;
    ReadElement(op.S(0), ArrayIn(op.S(1)), op.Int(2));
    return ip + kLength;
}
CS_EXEC(PosWriteByte)
{
    CS_OPERANDS;
    WriteElementOf<ElementClass::Byte>(op.S(0), ArrayIn(op.S(1)), op.Int(2));
    return ip + kLength;
}
CS_EXEC(ConstPosWord)
{
    CS_OPERANDS_AFTER(1);
    const CSRTArray *array = ArrayIn(op.S(1));
    op.SetInt(0, *static_cast<const int32_t *>(array->GetElementAt(static_cast<uint16_t>(ip[1]))));
    return ip + kLength;
}

// ---- aggregates

CS_EXEC(CheckAggLengthLHS)
{
    CS_OPERANDS_AFTER(1);
    const int expected = static_cast<uint16_t>(ip[1]);
    const int found = ArrayIn(op.S(0))->GetSize();
    if (found != expected)
        CSRTAggLHSLengthError(expected, found);
    return ip + kLength;
}

CS_EXEC(CreateArrayAgg)
{
    CS_OPERANDS_AFTER(1);
    const auto shape = static_cast<uint16_t>(ip[1]);
    PutComposite(op.S(0),
                 CSRTCreateArrayAgg(shape >> 8, op.S(1), static_cast<CSRTDataType>(shape & 0xFF)));
    return ip + kLength;
}

inline bool IsRowForm(const short *ip)
{
    const int form = *ip & ~1;
    return form >= CSOp_AggSetRow && form <= CSOp_AggOthersRow;
}

CS_EXEC(AggSet)
{
    CS_OPERANDS;
    CSRTArray *agg = ArrayIn(op.S(0));
    if (IsRowForm(ip))
        CSRTAggSetRow(agg, op.Int(1), ArrayIn(op.S(2)), 0);
    else
        CSRTAggSet(agg, op.Int(1), op.S(2), 0);
    return ip + kLength;
}

// The position is two words, the high 16 bits first, both unsigned.
CS_EXEC(AggSetPos)
{
    CS_OPERANDS_AFTER(2);
    const int64_t wide =
        int64_t{static_cast<uint16_t>(ip[1])} * 65536 + static_cast<uint16_t>(ip[2]);
    // Past INTEGER'HIGH it is past every aggregate, and reported as that.
    const int position = static_cast<int>(std::min<int64_t>(wide, INT32_MAX));
    CSRTArray *agg = ArrayIn(op.S(0));
    if (IsRowForm(ip))
        CSRTAggSetRow(agg, position, ArrayIn(op.S(1)), 1);
    else
        CSRTAggSet(agg, position, op.S(1), 1);
    return ip + kLength;
}

CS_EXEC(AggOthers)
{
    CS_OPERANDS;
    CSRTArray *agg = ArrayIn(op.S(0));
    if (IsRowForm(ip))
        CSRTAggOthersRow(agg, ArrayIn(op.S(1)), op.Int(2));
    else
        CSRTAggOthers(agg, op.S(1), op.Int(2));
    return ip + kLength;
}

CS_EXEC(AggCheckComplete)
{
    CS_OPERANDS;
    CSRTAggCheckComplete(ArrayIn(op.S(0)));
    return ip + kLength;
}

CS_EXEC(AggReset)
{
    CS_OPERANDS;
    if (CSRTArrayAggState *state = CSRTGetAggState(ArrayIn(op.S(0))))
        state->Reset();
    return ip + kLength;
}

// ---- record fields: the field number, then x and the record

inline void ReadField(DWORD *x, const CSRTRecord *record, int field)
{
    const DWORD *at = record->GetField(field);
    switch (record->GetFieldType(field)) {
    case CSRTData_Physical:
    case CSRTData_Float:
        x[0] = at[0];
        x[1] = at[1];
        break;
    case CSRTData_Array:
    case CSRTData_Record: {
        CSRTComposite *composite = record->GetCompositeField(field);
        if (!composite)
            CSRTMissingComposite();
        composite->Ref();
        PutComposite(x, composite);
        break;
    }
    default:
        x[0] = at[0];
        break;
    }
}

CS_EXEC(FieldRead)
{
    CS_OPERANDS_AFTER(1);
    ReadField(op.S(0), RecordIn(op.S(1)), ip[1]);
    return ip + kLength;
}
CS_EXEC(FieldReadClear)
{
    CS_OPERANDS_AFTER(1);
    const CSRTRecord *record = RecordIn(op.S(1));
    *(op.S(0) - 1) = 0;
    ReadField(op.S(0), record, ip[1]);
    return ip + kLength;
}
CS_EXEC(FieldWrite)
{
    CS_OPERANDS_AFTER(1);
    const CSRTRecord *record = RecordIn(op.S(1));
    const int field = ip[1];
    const DWORD *x = op.S(0);
    DWORD *at = record->GetField(field);
    switch (record->GetFieldType(field)) {
    case CSRTData_Physical:
    case CSRTData_Float:
        at[0] = x[0];
        at[1] = x[1];
        break;
    case CSRTData_Array:
    case CSRTData_Record:
        record->GetCompositeField(field)->CopyValues(CompositeIn(x));
        break;
    default:
        at[0] = x[0];
        break;
    }
    return ip + kLength;
}

#undef CS_OPERANDS_AFTER
#undef CS_OPERANDS
#undef CS_EXEC

} // namespace csmachine
