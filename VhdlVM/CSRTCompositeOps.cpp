// The run-time routines of the composite instructions.
#include "VhdlVM/CSRTCompositeOps.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "Common/CSError.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSType.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSMachineFuncs.h"
#include "VhdlVM/CSMachineProcess.h"
#include "VhdlVM/CSOpcodes.h"
#include "VhdlVM/CSRTAttrFuncs.h"
#include "VhdlVM/CSRTDeclInfo.h"
#include "VhdlVM/CSRTRecord.h"
#include "VhdlVM/CSSimException.h"

namespace {

// The first %s is the comma-joined index list, the %d is the 1-based dimension, and the second %s
// is RangeText of that dimension.
const CSError MsgBadIndex(CSErr_Error, "CSSIM0006",
                          "Bad array index (%s) for dimension %d, allowed range is %s");
const CSError MsgSliceDirection(CSErr_Error, "CSSIM0028",
                                "Slice (%d %s %d) is not in the direction of its array (%d %s %d)");
const CSError MsgAggBadIndex(CSErr_Error, "CSSIM0013", "Bad index (%d) in aggregate of size %d");
const CSError MsgAggMultiple(CSErr_Error, "CSSIM0014",
                             "Index (%d) being assigned multiple times in aggregate");
const CSError MsgAggCount(CSErr_Error, "CSSIM0015",
                          "Aggregate expected to have %d elements but found %d elements");
const CSError MsgAggLHS(CSErr_Error, "CSSIM0016", "Aggregate on LHS needs %d elements, got %d");

// The value of a scalar element of a discrete kind: bytes unsigned, words signed.
int64_t DiscreteAt(const CSRTArray *array, int position)
{
    const void *element = array->GetElementAt(position);
    // Bytes are read unsigned, so 200 orders above 1. Int, File, Access and any other kind are
    // read as 32-bit signed words.
    switch (array->GetElementType()) {
    case CSRTData_Byte:
        return *static_cast<const unsigned char *>(element);
    case CSRTData_Physical:
        return *static_cast<const int64_t *>(element);
    case CSRTData_Float: {
        // Ordered as reals; the value only decides the sign of a comparison.
        const double value = *static_cast<const double *>(element);
        return value < 0 ? -1 : value > 0 ? 1 : 0;
    }
    default:
        return *static_cast<const int32_t *>(element);
    }
}

// Stores a 0 or 1 result element of the kind of a byte or word array.
void SetBitAt(CSRTArray *array, int position, bool value)
{
    // Every kind except Byte is written as a 32-bit word.
    void *element = array->GetElementAt(position);
    if (array->GetElementType() == CSRTData_Byte)
        *static_cast<unsigned char *>(element) = value ? 1 : 0;
    else
        *static_cast<int32_t *>(element) = value ? 1 : 0;
}

const char *DirectionWord(int direction)
{
    return direction > 0 ? "to" : direction < 0 ? "downto" : "null";
}

std::string RangeText(const CSRTRange &range)
{
    // A null range prints as NULL even though it keeps bounds. Other ranges print only their
    // bounds, for example "[7, 0]" for 7 downto 0.
    if (range.GetDir() == 0)
        return "NULL";
    return "[" + std::to_string(range.GetLeft()) + ", " + std::to_string(range.GetRight()) + "]";
}

[[noreturn]] void ReportBadIndex(const std::string &indexes, int dimension, const CSRTRange &range)
{
    // The dimension is 1-based, as computed by CSRTBadIndexError.
    CSRTRunTimeError(MsgBadIndex, CSSimException::IndexOrDirection, indexes.c_str(), dimension,
                     RangeText(range).c_str());
}

} // namespace

// ---------------------------------------------------------------------------------------
// Scalar elements and slots

int CSRTElementBytes(CSRTDataType kind)
{
    // Composite kinds fall to the default and count as 4 bytes, like Int, File and Access.
    switch (kind) {
    case CSRTData_Byte:
        return 1;
    case CSRTData_Physical:
    case CSRTData_Float:
        return 8;
    default:
        return 4;
    }
}

void CSRTStoreScalar(void *element, CSRTDataType kind, const DWORD *value)
{
    // memcpy is used for 4- and 8-byte elements because an element may lie on any 32-bit word. A
    // byte keeps the low 8 bits of the slot integer, so 300 is stored as 44.
    switch (CSRTElementBytes(kind)) {
    case 1:
        *static_cast<unsigned char *>(element) =
            static_cast<unsigned char>(CSFrameSlot::GetInt(value));
        break;
    case 8: {
        const int64_t wide = CSFrameSlot::GetBigInt(value);
        std::memcpy(element, &wide, sizeof wide);
        break;
    }
    default: {
        const int32_t word = CSFrameSlot::GetInt(value);
        std::memcpy(element, &word, sizeof word);
        break;
    }
    }
}

void CSRTLoadScalar(DWORD *value, const void *element, CSRTDataType kind)
{
    switch (CSRTElementBytes(kind)) {
    case 1:
        // A byte element is loaded zero-extended, from 0 to 255.
        CSFrameSlot::SetInt(value, *static_cast<const unsigned char *>(element));
        break;
    case 8: {
        int64_t wide;
        std::memcpy(&wide, element, sizeof wide);
        CSFrameSlot::SetBigInt(value, wide);
        break;
    }
    default: {
        int32_t word;
        std::memcpy(&word, element, sizeof word);
        CSFrameSlot::SetInt(value, word);
        break;
    }
    }
}

// ---------------------------------------------------------------------------------------
// Whole array values

CSRTArray *CSRTArrayLogic(int opcode, const CSRTArray *a, const CSRTArray *b)
{
    // b is null for the unary not. For binary operators a differing length is reported with b as
    // source and a as destination.
    if (b && a->GetSize() != b->GetSize())
        CSRTRange::SizeMismatchError(b->GetRange(), a->GetRange(), 1);
    const int n = a->GetSize();
    // Clearing bit 0 lets two opcodes that differ only there share one operation.
    const int base = opcode & ~1;
    if (base < CSOp_ArrayAnd || base > CSOp_ArrayNot)
        CSRTInconsistentCode("illegal op");
    // The result has the left operand's index range (LRM 93 7.2.1).
    auto *range = new CSRTRange[1];
    *range = a->GetRange()[0];
    // The result has a's element kind, so SetBitAt writes bytes or words to match.
    CSRTArray *result = CSRTArray::MakeNewComposite(1, range, 0, a->GetElementType());
    for (int i = 0; i < n; ++i) {
        // Any nonzero element counts as true. Example: xor of "0011" and "0101" gives "0110".
        const bool x = DiscreteAt(a, i) != 0;
        const bool y = b && DiscreteAt(b, i) != 0;
        bool value = false;
        switch (base) {
        case CSOp_ArrayAnd:
            value = x && y;
            break;
        case CSOp_ArrayOr:
            value = x || y;
            break;
        case CSOp_ArrayNand:
            value = !(x && y);
            break;
        case CSOp_ArrayNor:
            value = !(x || y);
            break;
        case CSOp_ArrayXor:
            value = x != y;
            break;
        case CSOp_ArrayXnor:
            value = x == y;
            break;
        // ArrayNot and any other base inside the accepted span compute the negation of x.
        default:
            value = !x;
            break;
        }
        SetBitAt(result, i, value);
    }
    return result;
}

int CSRTArrayOrder(const CSRTArray *a, const CSRTArray *b)
{
    // Compares positions, never bounds. When one array is a prefix of the other, the shorter is
    // less: "01" against "011" gives -1.
    const int m = std::min(a->GetSize(), b->GetSize());
    for (int i = 0; i < m; ++i) {
        const int64_t x = DiscreteAt(a, i);
        const int64_t y = DiscreteAt(b, i);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a->GetSize() < b->GetSize() ? -1 : a->GetSize() > b->GetSize() ? 1 : 0;
}

CSRTArray *CSRTConcatenate(CSRTArray *left, CSRTArray *right, const CSType *arrayType)
{
    // An empty operand returns the other operand itself, with one more reference and its own
    // bounds.
    if (left->GetSize() == 0) {
        right->Ref();
        return right;
    }
    if (right->GetSize() == 0) {
        left->Ref();
        return left;
    }
    // The index subtype's range gives the result's left bound and direction (LRM 93 7.2.4):
    // the first dimension's record of the array type's dimension table, past its count word.
    const DWORD *index = CSRTTypeRangeSlots(arrayType) + 1;
    const int32_t first = CSFrameSlot::GetInt(index);
    int direction = CSFrameSlot::GetInt(index + 1);
    // For a type direction of 0, a first word at or above the third word gives 1, and otherwise
    // -1.
    if (direction == 0)
        direction = first >= CSFrameSlot::GetInt(index + 2) ? 1 : -1;
    // Example: sizes 3 and 2 with index left 0 "to" give last 4 and range 0 to 4. With left 7
    // downto, the range is 7 downto 3.
    const int64_t last = int64_t{left->GetSize()} + right->GetSize() - 1;
    auto *range = new CSRTRange[1];
    range->SetRange(first, direction,
                    static_cast<int32_t>(direction == 1 ? first + last : first - last));
    // A variable copy of left receives right under the new range, so neither operand is changed.
    CSRTArray *result = left->MakeVarComposite();
    result->Concatenate(right, range);
    return result;
}

CSRTArray *CSRTMakeOneElementArray(CSRTDataType kind, const DWORD *element)
{
    auto *range = new CSRTRange[1];
    // The single element is indexed 0 to 0.
    range->SetRange(0, 1, 0);
    if (CSRTIsCompositeKind(kind)) {
        auto *array =
            static_cast<CSRTCompositeArray *>(CSRTArray::MakeNewComposite(1, range, 0, kind));
        CSRTComposite *value = CSFrameSlot::GetObject<CSRTComposite>(element);
        if (!value)
            CSRTMissingComposite();
        // The array holds its own variable copy, and the frame's composite keeps its reference.
        array->SetComposite(0, value->MakeVarComposite());
        return array;
    }
    CSRTArray *array = CSRTArray::MakeNewComposite(1, range, 0, kind);
    CSRTStoreScalar(array->GetElementAt(0), kind, element);
    return array;
}

CSRTArray *CSRTShiftArray(int opcode, CSRTArray *a, int n)
{
    const int length = a->GetSize();
    const int base = opcode & ~1;
    // srl, sra and ror are sll, sla and rol the other way.
    int64_t count = n;
    if (base == CSOp_Srl || base == CSOp_Sra || base == CSOp_Ror)
        count = -count;
    if (base == CSOp_Rol || base == CSOp_Ror)
        count %= length ? length : 1;
    if (count == 0 || length == 0) {
        // No change returns the operand itself with one more reference rather than a copy.
        a->Ref();
        return a;
    }
    if (a->GetElementType() != CSRTData_Byte)
        CSRTInconsistentCode("shift of an array that is not of bytes");
    const auto *from = static_cast<const unsigned char *>(a->GetData());
    CSRTArray *result = a->MakeVarComposite();
    auto *to = static_cast<unsigned char *>(result->GetData());
    if (base == CSOp_Rol || base == CSOp_Ror) {
        for (int i = 0; i < length; ++i)
            to[i] = from[(i + count + length) % length];
        return result;
    }
    // Vacated positions: the value at position 0 (BIT '0', FALSE), or for sla and sra the
    // element at the end the shift leaves. LRM 93 7.2.3
    unsigned char fill = 0;
    if (base == CSOp_Sla || base == CSOp_Sra)
        fill = count > 0 ? from[length - 1] : from[0];
    for (int i = 0; i < length; ++i) {
        const int64_t source = i + count;
        // Example: "10110" sll 2 reads from[2..4] and then fills twice with 0, giving "11000".
        to[i] = source >= 0 && source < length ? from[source] : fill;
    }
    return result;
}

// ---------------------------------------------------------------------------------------
// Elements, slices and views

void CSRTBadIndexError(const CSRTArray *array, const int *indexes, int count)
{
    std::string values;
    int dimension = 1;
    // Every index is listed, but only those within the array's dimension count are checked. The
    // reported dimension is the last one found out of range, or 1 when none is.
    for (int d = 0; d < count; ++d) {
        if (d)
            values += ',';
        values += std::to_string(indexes[d]);
        if (d < array->GetDimensions() && array->GetRange()[d].ZeroBasedPos(indexes[d]) < 0)
            dimension = d + 1;
    }
    ReportBadIndex(values, dimension, array->GetRange()[dimension - 1]);
}

void CSRTBadIndexError(const CSRTArray *array, int index)
{
    CSRTBadIndexError(array, &index, 1);
}

void CSRTBadIndexError(const CSRTArray *array, int index0, int index1)
{
    const int indexes[] = {index0, index1};
    CSRTBadIndexError(array, indexes, 2);
}

int CSRTCheckedPosition(const CSRTArray *array, const int *indexes, int count)
{
    // Returns only a valid position, since any bad index leads to the error report.
    const int position = CSRTRange::ZeroBasedIndex(array->GetRange(), indexes, count);
    if (position < 0)
        CSRTBadIndexError(array, indexes, count);
    return position;
}

CSRTArray *CSRTMakeArraySlice(CSRTArray *array, const DWORD *triple)
{
    const int32_t left = CSFrameSlot::GetInt(triple);
    const int32_t direction = CSFrameSlot::GetInt(triple + 1);
    const int32_t right = CSFrameSlot::GetInt(triple + 2);
    const CSRTRange &range = array->GetRange()[0];
    // Bounds and direction equal to the array's own give the array itself, with one more
    // reference.
    if (left == range.GetLeft() && right == range.GetRight() && direction == range.GetDir()) {
        array->Ref();
        return array;
    }
    // A null slice skips the direction and bound checks and is built with direction 0.
    if (CSRTRangeIsNull(triple))
        return array->MakeSlice(left, 0, right);
    // A non-null slice runs in the direction of its prefix (LRM 93 6.5): a reversed one
    // is an error, not an empty array.
    if (direction != range.GetDir())
        CSRTRunTimeError(MsgSliceDirection, CSSimException::IndexOrDirection, left,
                         DirectionWord(direction), right, range.GetLeft(),
                         DirectionWord(range.GetDir()), range.GetRight());
    // Both ends are checked. Example: array 0 to 7 and slice 2 to 9 report index 9.
    if (range.ZeroBasedPos(left) < 0)
        CSRTBadIndexError(array, left);
    if (range.ZeroBasedPos(right) < 0)
        CSRTBadIndexError(array, right);
    return array->MakeSlice(left, direction, right);
}

CSRTArray *CSRTMakeArrayAlias(CSRTArray *array, const DWORD *words)
{
    // The words are a count followed by one triple per dimension.
    const int count = CSFrameSlot::GetInt(words);
    const int dimensions = array->GetDimensions();
    if (count != dimensions)
        CSRTInconsistentCode("alias of another number of dimensions");
    // The unique_ptr frees the block through CSRTRange::operator delete[] if the size check
    // throws. release hands the block to ConvertToRanges.
    std::unique_ptr<CSRTRange[]> ranges(new CSRTRange[static_cast<size_t>(dimensions)]);
    for (int d = 0; d < dimensions; ++d) {
        const DWORD *triple = words + 1 + 3 * d;
        ranges[d].SetRange(CSFrameSlot::GetInt(triple), CSFrameSlot::GetInt(triple + 1),
                           CSFrameSlot::GetInt(triple + 2));
    }
    if (!array->SizeMatch(ranges.get(), dimensions))
        CSRTRange::SizeMismatchError(array->GetRange(), ranges.get(), dimensions);
    return array->ConvertToRanges(ranges.release());
}

CSRTComposite *CSRTGetCompositeElement(const CSRTArray *array, int position)
{
    // The caller receives a new reference to the element and must Deref it.
    CSRTComposite *element = static_cast<const CSRTCompositeArray *>(array)->GetComposite(position);
    if (!element)
        CSRTMissingComposite();
    element->Ref();
    return element;
}

// ---------------------------------------------------------------------------------------
// Objects

void CSRTFillArray(CSRTArray *array, const DWORD *value)
{
    const int n = array->GetSize();
    // An empty array returns before the slot is read.
    if (n == 0)
        return;
    void *data = array->GetData();
    switch (array->GetElementType()) {
    case CSRTData_Byte:
        std::memset(data, static_cast<unsigned char>(CSFrameSlot::GetInt(value)),
                    static_cast<size_t>(n));
        break;
    case CSRTData_Physical:
    case CSRTData_Float: {
        // Physical and Float elements both receive the slot's 64-bit pattern as read by GetBigInt.
        const int64_t wide = CSFrameSlot::GetBigInt(value);
        auto *elements = static_cast<int64_t *>(data);
        std::fill(elements, elements + n, wide);
        break;
    }
    case CSRTData_Array:
    case CSRTData_Record:
        CSRTInconsistentCode("bad array assignment");
        break;
    default: {
        auto *elements = static_cast<int32_t *>(data);
        std::fill(elements, elements + n, CSFrameSlot::GetInt(value));
        break;
    }
    }
}

namespace {

const CSType *ObjectType(const CSSymbol *object)
{
    // The object is either a type, whose default is being built, or a declared name.
    return object->IsType() ? static_cast<const CSType *>(object)
                            : static_cast<const CSName *>(object)->GetType();
}

// The declared signal that gets the new value, or null for a variable, a constant or a
// type's default.
const CSName *SignalObject(const CSSymbol *object)
{
    return !object->IsType() && object->IsSignal() ? static_cast<const CSName *>(object) : nullptr;
}

// The composite signal that a new signal value made in the slot below dst.
void StoreSignalBelow(DWORD *dst, const CSName *signal, const CSRTSignal *made)
{
    // The composite signal goes into the frame word just before the value slot.
    if (signal)
        CSRTSetSignalInSlot(dst - 1, made);
}

// The initial value of an object: the value in src, or none when src names the
// destination itself; temporary is cleared then.
CSRTComposite *SourceValue(DWORD *dst, DWORD *src, int &temporary)
{
    // When src is dst there is no initial value. temporary is cleared so that callers do not Deref
    // a value they never had.
    if (src == dst) {
        temporary = 0;
        return nullptr;
    }
    CSRTComposite *value = CSFrameSlot::GetObject<CSRTComposite>(src);
    if (!value)
        CSRTMissingComposite();
    return value;
}

// A parameter takes its actual as it is; a signal parameter needs a signal value.
void CheckParameterValue(const CSSymbol *object, const CSRTComposite *value)
{
    // A parameter must have an actual, and a signal parameter's actual must be a signal value.
    if (object->IsSubprogParam() && (!value || (object->IsSignal() && !value->IsSignal())))
        CSRTInconsistentCode("Invalid subprog. param assignment?");
}

// The value is shared rather than copied: a parameter shares its actual, and any other
// object that is no signal a result that nobody else holds.
bool SharesValue(const CSSymbol *object, const CSRTComposite *value, int temporary)
{
    // Example: a variable initialized from a function result that no one else references takes
    // that result without copying. The same result held twice is copied.
    return value && (object->IsSubprogParam() ||
                     (!object->IsSignal() && temporary && value->HasSingleRefs()));
}

// dst := value itself: a source in the frame keeps its reference, a temporary hands its
// own over.
void ShareValue(DWORD *dst, CSRTComposite *value, int temporary)
{
    // A frame source gets one more reference. A temporary's own reference moves into dst.
    if (!temporary)
        value->Ref();
    CSFrameSlot::SetObject(dst, value);
}

// dst := a variable copy of value; a temporary's reference is dropped.
void CopyValue(DWORD *dst, CSRTComposite *value, int temporary)
{
    // The copy is made before the Deref, so a temporary is not released while it is still being
    // read.
    CSFrameSlot::SetObject(dst, value->MakeVarComposite());
    if (temporary)
        value->Deref();
}

} // namespace

void CSRTInitUCArrayObject(DWORD *dst, DWORD *src, int temporary, const CSSymbol *object)
{
    // The order is: share, then build as a signal value, then copy as a variable.
    CSRTComposite *value = SourceValue(dst, src, temporary);
    if (SharesValue(object, value, temporary)) {
        CheckParameterValue(object, value);
        ShareValue(dst, value, temporary);
        return;
    }
    if (const CSName *signal = SignalObject(object)) {
        CSRTSignal *made = nullptr;
        // MakeSigComposite stores the new signal value through dst itself, so its return value is
        // not needed.
        value->MakeSigComposite(signal, ObjectType(object), dst, &made);
        StoreSignalBelow(dst, signal, made);
        if (temporary)
            value->Deref();
        return;
    }
    CopyValue(dst, value, temporary);
}

void CSRTInitUCArrayPort(DWORD *dst, DWORD *src, int temporary, const CSSymbol *port)
{
    // Only an unconstrained array port is accepted here.
    const CSType *type = ObjectType(port);
    if (port->IsType() || !static_cast<const CSName *>(port)->IsPort() || port->IsSubprogParam() ||
        !type || !type->IsArrayType() || !type->IsUnConstrained())
        CSRTInconsistentCode("Invalid unconstr. array?");
    CSRTComposite *value = SourceValue(dst, src, temporary);
    // A temporary that nobody else references is stored with its own reference and no Ref.
    // Anything else is copied.
    if (temporary && value->HasSingleRefs())
        CSFrameSlot::SetObject(dst, value);
    else
        CopyValue(dst, value, temporary);
}

void CSRTInitCArrayObject(DWORD *dst, DWORD *src, int temporary, const CSSymbol *object)
{
    if (object->IsType()) {
        // A type's default is built with no element fill.
        CSRTCreateArrayObject(dst, nullptr, object);
        return;
    }
    auto *value = static_cast<CSRTArray *>(SourceValue(dst, src, temporary));
    const CSType *type = ObjectType(object);
    int dimensions = -1;
    // Count -1 makes MakeRTRangeFromFrame read the dimension count from the elaboration data.
    std::unique_ptr<CSRTRange[]> declared(
        CSRTRange::MakeRTRangeFromFrame(CSElabInfoBase::GetData(type->GetEId()), dimensions));
    // Only lengths must agree, per dimension. Bounds may differ and are then slid.
    if (value && !value->SizeMatch(declared.get(), dimensions))
        CSRTRange::SizeMismatchError(value->GetRange(), declared.get(), dimensions);
    CheckParameterValue(object, value);
    // Sliding to the declared bounds makes a view, never a copy. LRM 93 7.3.5
    if (SharesValue(object, value, temporary)) {
        // Example: a shared value 1 to 4 against declared 0 to 3 has matching sizes but different
        // bounds, so it gets a view over 0 to 3.
        if (value->BoundsMatch(declared.get(), dimensions)) {
            ShareValue(dst, value, temporary);
            return;
        }
        // The view receives the declared block. A temporary then drops its reference, and dst
        // holds only the view.
        CSRTArray *view = value->ConvertToRanges(declared.release());
        if (temporary)
            value->Deref();
        CSFrameSlot::SetObject(dst, view);
        return;
    }
    // The declared ranges are freed before the new composite is built from the type.
    declared.reset();
    const CSName *signal = SignalObject(object);
    CSRTSignal *made = nullptr;
    CSRTArray::MakeNewComposite(type, value, signal, dst, signal ? &made : nullptr, nullptr);
    StoreSignalBelow(dst, signal, made);
    // The temporary is released only after MakeNewComposite has read its values.
    if (temporary)
        value->Deref();
}

void CSRTCreateArrayObject(DWORD *dst, const DWORD *element, const CSSymbol *object)
{
    const CSType *type = ObjectType(object);
    // The element value with the width of its kind: the fill reads it from the slot.
    unsigned char byte = 0;
    const void *fill = element;
    if (element) {
        const CSType *elementType = CSRTDeclInfo::Get().GetElementType(type);
        if (CSRTDeclInfo::Get().GetRTDataType(elementType, 1) == CSRTData_Byte) {
            // A byte element is narrowed into a local byte, so the fill reads one byte. Other
            // kinds point straight at the slot.
            byte = static_cast<unsigned char>(CSFrameSlot::GetInt(element));
            fill = &byte;
        }
    }
    const CSName *signal = SignalObject(object);
    CSRTSignal *made = nullptr;
    // A null element passes no fill.
    CSRTArray::MakeNewComposite(type, nullptr, signal, dst, signal ? &made : nullptr, fill);
    StoreSignalBelow(dst, signal, made);
}

void CSRTInitRecordObject(DWORD *dst, DWORD *src, int temporary, const CSSymbol *object)
{
    auto *value = static_cast<CSRTRecord *>(SourceValue(dst, src, temporary));
    // A type's default skips the parameter check and is always built anew.
    if (!object->IsType())
        CheckParameterValue(object, value);
    if (!object->IsType() && SharesValue(object, value, temporary)) {
        ShareValue(dst, value, temporary);
        return;
    }
    const CSName *signal = SignalObject(object);
    CSRTSignal *made = nullptr;
    CSRTRecord::MakeNewComposite(ObjectType(object), value, signal, dst, signal ? &made : nullptr);
    StoreSignalBelow(dst, signal, made);
    // The temporary is released after MakeNewComposite has read it.
    if (temporary)
        value->Deref();
}

// ---------------------------------------------------------------------------------------
// Aggregate reports

void CSAggBadIndexError(int index, const CSRTArray *array)
{
    // The size reported is that of the first dimension.
    CSRTRunTimeError(MsgAggBadIndex, CSSimException::IndexOrDirection, index,
                     array->GetRange()[0].GetSize());
}

void CSAggMultipleAssignError(int index)
{
    CSRTRunTimeError(MsgAggMultiple, CSSimException::IndexOrDirection, index);
}

void CSAggCountError(int expected, int found)
{
    CSRTRunTimeError(MsgAggCount, CSSimException::IndexOrDirection, expected, found);
}

void CSRTAggLHSLengthError(int expected, int found)
{
    CSRTRunTimeError(MsgAggLHS, CSSimException::IndexOrDirection, expected, found);
}
