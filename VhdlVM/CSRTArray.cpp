// CSRTArray and its element classes: construction and release, views, index
// conversion, copies, concatenation, equality, ordering, hashing and the binary dump.
#include "VhdlVM/CSRTArray.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>

#include "Common/CSError.h"
#include "Common/CSMemoryHeap.h"
#include "Platform/CException.h"
#include "VhdlTypes/CSType.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSRTCompositeIter.h"
#include "VhdlVM/CSRTDeclInfo.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTRecord.h"
#include "VhdlVM/CSRTSignal.h"
#include "VhdlVM/VhdlVMInternal.h"

namespace {

// The run-time heap's largest block.
constexpr int64_t kMaxBlockBytes = (int64_t{1} << 31) - 8;

// Element kinds that share one element layout.
int StorageClassOf(int kind)
{
    // Folds element kinds onto the layout they are stored in: Int, File and Access are all held as
    // 32-bit words and map to Int, and Record maps to Array because both are held as composite
    // references. SameStorage compares these classes, so a File array and an Int array count as
    // having the same storage.
    switch (kind) {
    case CSRTData_Int:
    case CSRTData_File:
    case CSRTData_Access:
        return CSRTData_Int;
    case CSRTData_Record:
        return CSRTData_Array;
    default:
        return kind;
    }
}

// A new element-signal table of count entries, all null (C heap).
CSRTSignal **NewSignalTable(int count)
{
    // The table is zeroed by calloc, so every element signal starts null. A count of 0 still
    // allocates one entry, which gives a non-null pointer. Failure throws CMemoryException. The
    // destructor releases the table with std::free, so it must come from the C heap.
    auto *table = static_cast<CSRTSignal **>(
        std::calloc(static_cast<size_t>(count > 0 ? count : 1), sizeof(CSRTSignal *)));
    if (!table)
        throw CMemoryException();
    return table;
}

// Caps an element count so the block stays within kMaxBlockBytes. With 8-byte elements the cap is
// (2^31 - 8) / 8 = 268435455. A longer length is reported through ReportArrayTooBig and, if that
// returns, becomes 0, so the array is built empty.
int CheckedLength(int64_t length, size_t elementBytes)
{
    int64_t maxElements = kMaxBlockBytes / static_cast<int64_t>(elementBytes);
    if (length > maxElements) {
        rtinternal::ReportArrayTooBig(length, maxElements);
        return 0;
    }
    return static_cast<int>(length);
}

} // namespace

// ---------------------------------------------------------------------------------------
// CSRTArray

KORVAN_IMPLEMENT_RUNTIME_CLASS(CSRTArray, CSRTComposite, NON_SERIAL_SCHEMA, nullptr)

CSRTArray::CSRTArray(int isSignal, CSRTDataType kind)
    : CSRTComposite(0, isSignal), m_elementKind(kind),
      m_hasComposites(CSRTIsCompositeKind(kind) ? 1 : 0)
{
}

// A view owns neither its data block nor its signal table, so it only drops its reference on the
// parent. An array without a parent frees both. Every array, view or not, owns its own ranges
// array.
CSRTArray::~CSRTArray()
{
    if (m_parent) {
        m_parent->Deref();
    } else {
        CSRTMemoryManager::FreeOne(m_data);
        std::free(m_signals);
    }
    delete[] m_ranges;
}

// Chooses the element class by kind and hands the ranges over to it. Byte, Physical and Float have
// their own classes. Array and Record become a composite array whose elements are null references,
// and source and fill are ignored for them. Every other kind (Int, File, Access and the rest) uses
// the 32-bit layout.
CSRTArray *CSRTArray::MakeNewComposite(int dimensions, CSRTRange *ranges, int isSignal,
                                       CSRTDataType kind, const CSRTArray *source, const void *fill)
{
    switch (kind) {
    case CSRTData_Byte:
        return new CSRTByteArray(dimensions, ranges, isSignal, kind, source, fill);
    case CSRTData_Physical:
        return new CSRTPhysicalArray(dimensions, ranges, isSignal, kind, source, fill);
    case CSRTData_Float:
        return new CSRTFloatArray(dimensions, ranges, isSignal, kind, source, fill);
    case CSRTData_Array:
    case CSRTData_Record:
        return new CSRTCompositeArray(dimensions, ranges, isSignal, kind);
    default:
        return new CSRTIntArray(dimensions, ranges, isSignal, kind, source, fill);
    }
}

// Builds an array value of arrayType. The index ranges come from the type's elaboration data and
// the element kind from its element type. Scalar elements are copied from source, filled from
// fill, or set to the subtype's left bound. Composite elements are built recursively, each from
// the matching source element where source has one. Element signals are made only when both
// valueSlot and signal are given.
CSRTArray *CSRTArray::MakeNewComposite(const CSType *arrayType, const CSRTArray *source,
                                       const CSName *signal, DWORD *valueSlot,
                                       CSRTSignal **signalSlot, const void *fill)
{
    const CSRTDeclInfo &decl = CSRTDeclInfo::Get();
    int dimensions = -1;
    CSRTRange *ranges =
        CSRTRange::MakeRTRangeFromFrame(CSElabInfoBase::GetData(arrayType->GetEId()), dimensions);
    if (!ranges) {
        CSINTERR("array type without index ranges");
        return nullptr;
    }
    const CSType *elementType = decl.GetElementType(arrayType);
    const CSRTDataType kind = decl.GetRTDataType(elementType, 1);
    const int isSignal = signal ? 1 : 0;
    CSRTArray *array;
    switch (kind) {
    case CSRTData_Byte:
    case CSRTData_Int:
    case CSRTData_Physical:
    case CSRTData_Float:
        // The default value of an element is the left bound of its subtype. LRM 93 4.3.1.2
        if (!source && !fill && !elementType->GetEId().IsNull())
            fill = CSElabInfoBase::GetData(elementType->GetEId());
        array = MakeNewComposite(dimensions, ranges, isSignal, kind, source, fill);
        break;
    case CSRTData_File:
    case CSRTData_Access: {
        // The static gives the zero word a lasting address, which the constructor reads through
        // LoadUnaligned to fill every element with null.
        static const int32_t none = 0;
        // File and Access arrays are always built with the signal flag 0, whatever signal is.
        array = new CSRTIntArray(dimensions, ranges, 0, kind, source, source ? nullptr : &none);
        break;
    }
    case CSRTData_Array:
    case CSRTData_Record:
        array = new CSRTCompositeArray(dimensions, ranges, isSignal, kind);
        break;
    // No array took the ranges for an unsupported kind, so they are freed here and null is
    // returned.
    default:
        delete[] ranges;
        return nullptr;
    }
    if (valueSlot)
        CSFrameSlot::SetObject(valueSlot, array);
    if (array->m_hasComposites) {
        auto *composites = static_cast<CSRTCompositeArray *>(array);
        auto *from = static_cast<const CSRTCompositeArray *>(source);
        for (int i = 0; i < array->m_length; ++i) {
            // Element i takes the source's element i as its model while source has one. Past its
            // end, or with no source, the element gets a null model and is built with default
            // values.
            CSRTComposite *given = from && i < from->GetSize() ? from->GetComposite(i) : nullptr;
            CSRTComposite *element =
                kind == CSRTData_Array
                    ? static_cast<CSRTComposite *>(
                          MakeNewComposite(elementType, static_cast<CSRTArray *>(given), signal,
                                           nullptr, nullptr, nullptr))
                    : CSRTRecord::MakeNewComposite(elementType, static_cast<CSRTRecord *>(given),
                                                   signal, nullptr, nullptr);
            // The element's reference passes to the array here; the array's destructor releases it
            // later.
            composites->SetComposite(i, element);
        }
    }
    // CreateSignals needs the element values to be complete, so it runs only after every composite
    // element has been built.
    if (valueSlot && signal)
        array->CreateSignals(signal, arrayType, valueSlot, signalSlot, nullptr);
    return array;
}

// Returns the parent only for a one-dimensional view shorter or longer than the whole block, which
// is a slice. A view covering the whole block, such as a conversion, yields null.
CSRTArray *CSRTArray::IsAliasToAnotherArray() const
{
    return m_parent && m_dimensions == 1 && m_length != m_parent->m_length ? m_parent : nullptr;
}

// Only the first range's length is updated, so the array's length and its ranges agree only for a
// one-dimensional array.
void CSRTArray::SetLength(int length)
{
    m_length = length;
    m_ranges[0].SetLength(length);
}

// Compares by exact shape: besides the identity and non-array checks, IsEqualInternal requires the
// same element kind and matching bounds. Equal lengths are not enough.
int CSRTArray::IsEqual(const CSRTComposite *other) const
{
    if (other == this)
        return 1;
    if (!other || !other->IsArray())
        return 0;
    return IsEqualInternal(other);
}

int CSRTArray::BoundsMatch(const CSRTArray *other) const
{
    if (other == this)
        return 1;
    // The total length is compared first as a cheap check, then each dimension's range through
    // CSRTRange::Match.
    return m_length == other->m_length && BoundsMatch(other->m_ranges, other->m_dimensions);
}

int CSRTArray::BoundsMatch(const CSRTRange *ranges, int dimensions) const
{
    if (dimensions != m_dimensions)
        return 0;
    for (int d = 0; d < dimensions; ++d) {
        if (!m_ranges[d].Match(&ranges[d]))
            return 0;
    }
    return 1;
}

int CSRTArray::SizeMatch(const CSRTArray *other) const
{
    if (other == this)
        return 1;
    if (m_dimensions != other->m_dimensions || m_length != other->m_length)
        return 0;
    // Only the number of elements per dimension must agree, not the bounds or direction. For one
    // dimension, equal total lengths already settle it.
    return m_dimensions == 1 || SizeMatch(other->m_ranges, other->m_dimensions);
}

int CSRTArray::SizeMatch(const CSRTRange *ranges, int dimensions) const
{
    if (dimensions != m_dimensions)
        return 0;
    for (int d = 0; d < dimensions; ++d) {
        if (m_ranges[d].GetSize() != ranges[d].GetSize())
            return 0;
    }
    return 1;
}

// Gives a total order on shapes: element kind first, then length, then dimension count, then the
// raw range bytes. Only the sign is meaningful. For example, two arrays of the same kind with
// lengths 3 and 5 give -2.
int CSRTArray::BasicCompare(const CSRTArray *other) const
{
    if (other == this)
        return 0;
    if (int difference = m_elementKind - other->m_elementKind)
        return difference;
    if (int difference = m_length - other->m_length)
        return difference;
    if (int difference = m_dimensions - other->m_dimensions)
        return difference;
    // Each range as left, right, direction and length, 4 little-endian bytes each: the
    // memory image of the block on this host.
    static_assert(std::endian::native == std::endian::little, "ranges compare as stored");
    return rtinternal::CompareBytes(m_ranges, other->m_ranges, sizeof(CSRTRange) * m_dimensions);
}

// Returns an array that may be marked hashed. A sole reference is marked in place. Otherwise the
// caller's reference to this array is dropped and a private copy, owned by the caller, is returned
// and marked instead. Callers must continue with the returned pointer.
CSRTArray *CSRTArray::PrepareForHash()
{
    if (GetRefCnt() == 1) {
        SetHashed();
        return this;
    }
    CSRTArray *copy = MakeVarComposite();
    Deref();
    copy->SetHashed();
    return copy;
}

// Leaves table untouched and returns 0 when there are no element signals. Otherwise it returns one
// signal per element.
int CSRTArray::GetNumSignals(CSRTSignal **&table) const
{
    if (!m_signals)
        return 0;
    table = m_signals;
    return m_length;
}

int CSRTArray::IterateElementsSignal(CSRTCompositeIterator *visitor)
{
    // An array without element signals has nothing to visit and reports 1 so iteration continues.
    // A visitor returning 0 stops the loop at once.
    if (!m_signals)
        return 1;
    for (int i = 0; i < m_length; ++i) {
        if (!visitor->ActOnSignal(m_signals[i]))
            return 0;
    }
    return 1;
}

int CSRTArray::IterateBasicElementsSignal(CSRTCompositeIterator *visitor)
{
    return IterateElementsSignal(visitor);
}

// Returns the row-major stride of each dimension except the last, allocated with new[] so the
// caller must release it with delete[]. strides[d-1] is the product of the sizes of dimensions d
// onwards. For sizes 2, 3 and 4 the result is {12, 4}. For one dimension or fewer the array is
// empty.
int *CSRTArray::CalculateOffsets() const
{
    int *strides = new int[m_dimensions > 1 ? m_dimensions - 1 : 0];
    int stride = 1;
    for (int d = m_dimensions - 1; d > 0; --d) {
        stride *= m_ranges[d].GetSize();
        strides[d - 1] = stride;
    }
    return strides;
}

// Turns a flat row-major position into the index suffix of an element signal name, with the last
// dimension varying fastest. Each offset q in dimension d becomes left + dir * q. An index type
// with enumeration literals shows the literal's name, or "Huh?" when none exists. strides is read
// only for three or more dimensions.
void CSRTArray::FormatSuffix(CString &name, int position, const int *strides,
                             const CSType *type) const
{
    const CSRTDeclInfo &decl = CSRTDeclInfo::Get();
    auto image = [&](int d, int q) {
        const CSRTRange &range = m_ranges[d];
        // The product and sum are computed in 64 bits before narrowing back to int.
        const auto value = static_cast<int>(int64_t{range.GetLeft()} + int64_t{range.GetDir()} * q);
        const CSType *index = decl.GetIndexType(type, d);
        if (decl.GetNumEnumLiterals(index) > 0) {
            const char *literal = decl.GetEnumLiteral(index, value);
            return CString(literal ? literal : "Huh?");
        }
        CString text;
        text.Format("%d", value);
        return text;
    };
    if (m_dimensions == 1) {
        name.AppendFormat("(%s)", image(0, position).c_str());
    } else if (m_dimensions == 2) {
        const int length = m_ranges[1].GetSize();
        name.AppendFormat("(%s,", image(0, position / length).c_str());
        name.AppendFormat("%s)", image(1, position % length).c_str());
    } else {
        // For sizes 2, 3, 4 (strides 12 and 4) and position 17: 17 / 12 = 1 leaves 5, 5 / 4 = 1
        // leaves 1, so the offsets are (1, 1, 1).
        int rest = position;
        name += "(";
        for (int d = 0; d < m_dimensions - 1; ++d) {
            name.AppendFormat("%s,", image(d, rest / strides[d]).c_str());
            rest %= strides[d];
        }
        name.AppendFormat("%s)", image(m_dimensions - 1, rest).c_str());
    }
}

// Needs the element signal table to exist already; a missing table is an internal error unless the
// array is empty. With no parent given, a signal for the whole array is made first. Then each
// element gets a CSRTSignalElement named with its index suffix and stored through &m_signals[i].
// Composite elements recurse with that element signal as their parent.
void CSRTArray::CreateSignals(const CSName *signal, const CSType *type, DWORD *valueSlot,
                              CSRTSignal **signalSlot, CSRTSignal *parent)
{
    if (m_length != 0 && !m_signals) {
        CSINTERR("signal value without element signals");
        return;
    }
    if (!parent)
        parent = new CSRTSignal(CSRTData_Array, valueSlot, signalSlot, signal, type, nullptr, -1);
    const CSType *elementType = CSRTDeclInfo::Get().GetElementType(type);
    // Strides are computed only where FormatSuffix reads them, which is three or more dimensions;
    // unique_ptr<int[]> frees them with delete[].
    const std::unique_ptr<int[]> strides(m_dimensions >= 3 ? CalculateOffsets() : nullptr);
    const auto kind = static_cast<CSRTDataType>(m_elementKind);
    for (int i = 0; i < m_length; ++i) {
        CString suffix;
        FormatSuffix(suffix, i, strides.get(), type);
        void *element = GetElementAt(i);
        auto *elementSignal = new CSRTSignalElement(kind, element, &m_signals[i], signal,
                                                    elementType, suffix.c_str(), parent, i);
        if (m_hasComposites)
            static_cast<CSRTRef<CSRTComposite> *>(element)->Get()->CreateSignals(
                signal, elementType, static_cast<DWORD *>(element), &m_signals[i], elementSignal);
    }
}

void CSRTArray::BadAssignError(const CSRTArray *destination, const CSRTArray *source)
{
    // Only the dimensions both arrays have are given to the size-mismatch report.
    CSRTRange::SizeMismatchError(source->m_ranges, destination->m_ranges,
                                 std::min(destination->m_dimensions, source->m_dimensions));
}

// Multiplies the per-dimension sizes in 64 bits. Once the product passes kMaxBlockBytes it stops,
// since the block can no longer fit and further products could overflow. For example, ranges 0 to
// 9 and 1 to 4 give 40 elements. With no dimensions the length is 1.
int CSRTArray::LengthOf(const CSRTRange *ranges, int dimensions, size_t elementBytes)
{
    int64_t length = 1;
    for (int d = 0; d < dimensions; ++d) {
        length *= ranges[d].GetSize();
        if (length > kMaxBlockBytes)
            break;
    }
    return CheckedLength(length, elementBytes);
}

// Makes an instance of this array's own class that shares the given data and signals and takes
// ownership of ranges. It adds one reference to the root block, which the view's destructor drops
// again.
CSRTArray *CSRTArray::NewView(CSRTRange *ranges, int dimensions, int length, void *data,
                              CSRTSignal **signals)
{
    CSRTArray *view = MakeNewInstance();
    view->m_ranges = ranges;
    view->m_dimensions = static_cast<int16_t>(dimensions);
    view->m_length = length;
    view->m_data = data;
    view->m_signals = signals;
    // A view of a view shares the first one's parent: every view knows the whole block it
    // lies in, so that a slice of a slice (an alias of a slice) is known as part of it.
    view->m_parent = m_parent ? m_parent : this;
    view->m_parent->Ref();
    view->SetSigOwner(GetSigOwner());
    return view;
}

// Finds where a slice starts in this one-dimensional array. A direction of 0, or a slice running
// the other way, gives -1 without an error. A slice reaching outside the array is an internal
// error. For example, in 0 to 7 the slice 2 to 5 starts at position 2, and 2 + 4 <= 8 keeps it
// inside.
int CSRTArray::SlicePosition(const CSRTRange &slice) const
{
    int direction = m_ranges[0].GetDir();
    if (direction == 0 || slice.GetDir() != direction)
        return -1;
    int position = m_ranges[0].ZeroBasedPos(slice.GetLeft());
    if (position < 0 || int64_t{position} + slice.GetSize() > m_length) {
        CSINTERR("slice outside its array");
        return -1;
    }
    return position;
}

// Two arrays share element storage when their kinds fall into the same StorageClassOf class; Peer
// casts rely on this match.
int CSRTArray::SameStorage(const CSRTArray *other) const
{
    return StorageClassOf(m_elementKind) == StorageClassOf(other->m_elementKind);
}

// ---------------------------------------------------------------------------------------
// CSRTArrayTempl

template <class T, int N>
CSRTArrayTempl<T, N>::CSRTArrayTempl(int dimensions, CSRTRange *ranges, int isSignal,
                                     CSRTDataType kind, const CSRTArray *source, const void *fill)
    : CSRTArray(isSignal, kind)
{
    // Takes ownership of ranges. An empty array gets neither a block nor a signal table. Composite
    // elements start as null references, for the caller to fill. Scalars copy the first
    // min(length, source length) elements of source, or repeat the single value at fill. With
    // neither, they keep whatever the block allocator returned.
    m_ranges = ranges;
    m_dimensions = static_cast<int16_t>(dimensions);
    m_length = LengthOf(ranges, dimensions, sizeof(T));
    if (m_length == 0)
        return;
    m_data = NewBlock(m_length);
    if (isSignal)
        m_signals = NewSignalTable(m_length);
    T *elements = GetElements();
    if constexpr (kComposite) {
        std::fill_n(elements, m_length, T());
    } else if (source) {
        int count = std::min(m_length, source->GetSize());
        std::memcpy(elements, source->GetData(), sizeof(T) * count);
    } else if (fill) {
        std::fill_n(elements, m_length, rtinternal::LoadUnaligned<T>(fill));
    }
}

// Only the owning array releases the element references. A view's elements belong to its parent,
// so its destructor returns early. Null elements are skipped.
template <class T, int N> CSRTArrayTempl<T, N>::~CSRTArrayTempl()
{
    if constexpr (kComposite) {
        if (m_parent)
            return;
        for (int i = 0; i < m_length; ++i) {
            if (CSRTComposite *element = ElementComposite(i))
                element->Deref();
        }
    }
}

template <class T, int N> CSRTComposite *CSRTArrayTempl<T, N>::ElementComposite(int position) const
{
    if constexpr (kComposite)
        return GetElements()[position].Get();
    else
        return nullptr;
}

// Returns null for 0 elements. Lengths from CheckedLength keep sizeof(T) * count below 2^31, so
// the byte count fits the unsigned argument.
template <class T, int N> T *CSRTArrayTempl<T, N>::NewBlock(int count)
{
    if (count == 0)
        return nullptr;
    return static_cast<T *>(
        CSRTMemoryManager::AllocOne(static_cast<unsigned int>(sizeof(T) * count)));
}

// Composite elements are deep-copied through MakeVarComposite, so the copy shares no nested value
// with the source, and a null element stays null. Scalars are copied bytewise.
template <class T, int N>
void CSRTArrayTempl<T, N>::CopyElementsInto(T *to, const T *from, int count)
{
    if (count == 0)
        return;
    if constexpr (kComposite) {
        for (int i = 0; i < count; ++i)
            to[i] = from[i].IsNull() ? T() : T(from[i].Get()->MakeVarComposite());
    } else {
        std::memcpy(to, from, sizeof(T) * count);
    }
}

// Orders arrays for sorting and lookup rather than by VHDL value order. A non-array other always
// compares as 1, and shapes are compared first through BasicCompare. Scalar elements are then
// compared as byte images, composite elements one by one.
template <class T, int N> int CSRTArrayTempl<T, N>::Compare(const CSRTComposite *other) const
{
    if (!other->IsArray())
        return 1;
    if (int difference = BasicCompare(static_cast<const CSRTArray *>(other)))
        return difference;
    if (other == this)
        return 0;
    const CSRTArrayTempl *peer = Peer(other); // equal kinds: the same class
    if constexpr (kComposite) {
        for (int i = 0; i < m_length; ++i) {
            if (int difference = ElementComposite(i)->Compare(peer->ElementComposite(i)))
                return difference;
        }
        return 0;
    } else {
        return rtinternal::CompareBytes(m_data, peer->m_data, sizeof(T) * m_length);
    }
}

// Implements VHDL "=" on arrays. The lengths and storage classes must match, but the bounds and
// direction may differ, so 0 to 3 equals 7 downto 4 when the elements agree.
template <class T, int N> int CSRTArrayTempl<T, N>::EqualTo(const CSRTComposite *other) const
{
    if (other == this)
        return 1;
    auto *array = static_cast<const CSRTArray *>(other);
    if (!other->IsArray() || array->GetSize() != m_length || !SameStorage(array))
        return 0;
    const CSRTArrayTempl *peer = Peer(other);
    const T *mine = GetElements();
    const T *theirs = peer->GetElements();
    if constexpr (kComposite) {
        for (int i = 0; i < m_length; ++i) {
            if (!mine[i].Get()->EqualTo(theirs[i].Get()))
                return 0;
        }
        return 1;
    } else if constexpr (std::is_floating_point_v<T>) {
        // REAL "=": 0.0 equals -0.0 and NaN equals nothing, as for scalars.
        return std::equal(mine, mine + m_length, theirs) ? 1 : 0;
    } else {
        return m_length == 0 || std::memcmp(mine, theirs, sizeof(T) * m_length) == 0;
    }
}

// A stricter equality than EqualTo. The element kind must be exactly the same and every range must
// match. Scalars, reals included, compare bytewise, so 0.0 and -0.0 differ here.
template <class T, int N>
int CSRTArrayTempl<T, N>::IsEqualInternal(const CSRTComposite *other) const
{
    auto *array = static_cast<const CSRTArray *>(other);
    if (!other->IsArray() || array->GetElementType() != m_elementKind ||
        !BoundsMatch(array->GetRange(), array->GetDimensions()))
        return 0;
    const CSRTArrayTempl *peer = Peer(other);
    if constexpr (kComposite) {
        for (int i = 0; i < m_length; ++i) {
            if (!ElementComposite(i)->IsEqualInternal(peer->ElementComposite(i)))
                return 0;
        }
        return 1;
    } else {
        return m_length == 0 || std::memcmp(m_data, peer->m_data, sizeof(T) * m_length) == 0;
    }
}

template <class T, int N> int CSRTArrayTempl<T, N>::HasSingleRefs() const
{
    // A view shares its elements with its parent, which others may reach.
    if (GetRefCnt() != 1 || IsView())
        return 0;
    // kComposite in the loop condition skips the element walk for scalar arrays. For composites,
    // every nested element must itself be singly referenced.
    for (int i = 0; kComposite && i < m_length; ++i) {
        CSRTComposite *element = ElementComposite(i);
        if (element && !element->HasSingleRefs())
            return 0;
    }
    return 1;
}

// Walks the scalar leaves depth first. Each scalar element is passed with its element signal, or
// null when the array has none. The first visitor result of 0 ends the whole walk with 0.
template <class T, int N>
int CSRTArrayTempl<T, N>::IterateBasicElements(CSRTCompositeIterator *visitor)
{
    for (int i = 0; i < m_length; ++i) {
        int goOn;
        if constexpr (kComposite)
            goOn = ElementComposite(i)->IterateBasicElements(visitor);
        else
            goOn = visitor->ActOn(this, GetElements() + i, m_signals ? m_signals[i] : nullptr);
        if (!goOn)
            return 0;
    }
    return 1;
}

template <class T, int N>
int CSRTArrayTempl<T, N>::IterateBasicElementsSignal(CSRTCompositeIterator *visitor)
{
    // Scalar arrays visit their own element signals through the base class. Composite arrays go
    // down to the leaves of their elements.
    if constexpr (!kComposite)
        return CSRTArray::IterateBasicElementsSignal(visitor);
    for (int i = 0; i < m_length; ++i) {
        if (!ElementComposite(i)->IterateBasicElementsSignal(visitor))
            return 0;
    }
    return 1;
}

template <class T, int N>
int CSRTArrayTempl<T, N>::IterateBasicElementsValue(CSRTCompositeIterator *visitor)
{
    for (int i = 0; i < m_length; ++i) {
        int goOn;
        if constexpr (kComposite)
            goOn = ElementComposite(i)->IterateBasicElementsValue(visitor);
        else
            goOn = visitor->ActOnValue(GetElements() + i);
        if (!goOn)
            return 0;
    }
    return 1;
}

// Counts the scalar leaves. A scalar array has as many as its length; in a composite array a null
// element adds none.
template <class T, int N> int CSRTArrayTempl<T, N>::GetNumBasicElements() const
{
    if constexpr (!kComposite)
        return m_length;
    int count = 0;
    for (int i = 0; i < m_length; ++i) {
        if (CSRTComposite *element = ElementComposite(i))
            count += element->GetNumBasicElements();
    }
    return count;
}

// Gives two hashes from the length, the element kind and the contents. Composite elements
// contribute by XOR, which does not depend on their order. For scalars only the bytes of the first
// 32 elements are mixed in, from the last byte backwards.
template <class T, int N>
void CSRTArrayTempl<T, N>::GetHashValues(unsigned int &h1, unsigned int &h2) const
{
    const auto length = static_cast<unsigned int>(m_length);
    if constexpr (kComposite) {
        h1 = 0;
        h2 = 1;
        for (int i = 0; i < m_length; ++i) {
            unsigned int element1 = 0;
            unsigned int element2 = 1;
            ElementComposite(i)->GetHashValues(element1, element2);
            h1 ^= element1;
            h2 ^= element2;
        }
    } else {
        // The first 32 elements at most, their bytes from the last to the first.
        h1 = length;
        h2 = length + 1;
        const auto *bytes = static_cast<const unsigned char *>(m_data);
        // Example for the bytes {1, 2}: h1 starts at 2, byte 2 gives 0 ^ 8 ^ 2 = 10, and byte 1
        // gives 1 ^ 40 ^ 1 = 40.
        for (size_t i = sizeof(T) * std::min(m_length, 32); i-- > 0;) {
            h1 = (h1 >> 3) ^ (h1 << 2) ^ bytes[i];
            h2 = (h2 >> 2) ^ (h2 << 3) ^ bytes[i];
        }
    }
    const unsigned int mix = static_cast<unsigned int>(m_elementKind) | (length << 3);
    h1 = mix ^ (h1 << 2) ^ h1;
    h2 = mix ^ (h2 << 3) ^ h2;
}

// Holds when this array has at most limit elements and every nested element fits the same limit
// too.
template <class T, int N> int CSRTArrayTempl<T, N>::DumpFitsLimit(int limit) const
{
    if (m_length > limit)
        return 0;
    for (int i = 0; kComposite && i < m_length; ++i) {
        if (!DumpFitsLimitOf(ElementComposite(i), limit))
            return 0;
    }
    return 1;
}

// A negative limit means no limit. An array over the limit writes nothing and still reports 1.
// Otherwise a 4-byte big-endian length is written first. Then come nested values, raw bytes, raw
// host-order doubles, or each integer big-endian in sizeof(T) bytes. Only a failed stream returns
// 0.
template <class T, int N>
int CSRTArrayTempl<T, N>::WriteToStream(std::ostream &out, int limit) const
{
    if (limit >= 0 && !DumpFitsLimit(limit))
        return 1;
    rtinternal::WriteBigEndian(out, static_cast<uint32_t>(m_length), 4);
    const T *elements = GetElements();
    if constexpr (kComposite) {
        // The whole value was checked against the limit above.
        for (int i = 0; i < m_length; ++i)
            elements[i].Get()->WriteToStream(out, -1);
    } else if constexpr (sizeof(T) == 1 || std::is_floating_point_v<T>) {
        // Bytes, and doubles as they lie in memory.
        out.write(static_cast<const char *>(m_data),
                  static_cast<std::streamsize>(sizeof(T) * m_length));
    } else {
        for (int i = 0; i < m_length; ++i)
            rtinternal::WriteBigEndian(out, static_cast<uint64_t>(elements[i]), sizeof(T));
    }
    return out.fail() ? 0 : 1;
}

template <class T, int N>
CSRTArrayTempl<T, N> *CSRTArrayTempl<T, N>::NewShapedCopy(int isSignal) const
{
    // An empty instance of this array's own class with its own copy of the ranges. There is no
    // data block yet and no signal table.
    auto *copy = static_cast<CSRTArrayTempl *>(MakeNewInstance());
    copy->SetSignalFlag(isSignal);
    copy->m_length = m_length;
    copy->m_dimensions = m_dimensions;
    copy->m_ranges = new CSRTRange[static_cast<size_t>(m_dimensions)];
    std::copy_n(m_ranges, m_dimensions, copy->m_ranges);
    return copy;
}

// A deep copy that is never a signal, with its own block.
template <class T, int N> CSRTArray *CSRTArrayTempl<T, N>::MakeVarComposite() const
{
    CSRTArrayTempl *copy = NewShapedCopy(0);
    T *block = NewBlock(m_length);
    CopyElementsInto(block, GetElements(), m_length);
    copy->m_data = block;
    return copy;
}

// Makes a signal copy. The copy is stored in valueSlot first. It gets a fresh block and a zeroed
// signal table, and composite elements become nested signal copies with null slots. The element
// signals are then created in one pass from the top through CreateSignals, which recurses into the
// elements. Without valueSlot, no signals are created here.
template <class T, int N>
CSRTArray *CSRTArrayTempl<T, N>::MakeSigComposite(const CSName *signal, const CSType *type,
                                                  DWORD *valueSlot, CSRTSignal **signalSlot) const
{
    CSRTArrayTempl *copy = NewShapedCopy(1);
    if (valueSlot)
        CSFrameSlot::SetObject(valueSlot, copy);
    if (m_length != 0) {
        copy->m_data = NewBlock(m_length);
        copy->m_signals = NewSignalTable(m_length);
        if constexpr (kComposite) {
            const CSType *elementType = CSRTDeclInfo::Get().GetElementType(type);
            for (int i = 0; i < m_length; ++i) {
                CSRTComposite *element = ElementComposite(i);
                copy->GetElements()[i] =
                    element ? T(element->MakeSigComposite(signal, elementType, nullptr, nullptr))
                            : T();
            }
        } else {
            std::memcpy(copy->m_data, m_data, sizeof(T) * m_length);
        }
    }
    if (valueSlot)
        copy->CreateSignals(signal, type, valueSlot, signalSlot, nullptr);
    return copy;
}

// Duplicates the value for elaboration. A signal array that is not a view needs the owning signal.
// A view duplicates its parent through DupElab and points at the same offsets in the duplicate. An
// owned array copies its data. For a signal, each element signal is duplicated at the new
// element's address and registered with CSRTKernel::AddDuplicate.
template <class T, int N> CSRTArray *CSRTArrayTempl<T, N>::DupComposite(CSRTSignal *owner) const
{
    if (!m_parent && IsSignal() && !owner) {
        CSINTERR("Parent signal missing");
        return nullptr;
    }
    CSRTArrayTempl *copy = NewShapedCopy(IsSignal());
    copy->SetSigOwner(owner);
    if (m_parent) {
        // The view's elements lie where they lay in the parent, now in its duplicate.
        auto *parent = static_cast<CSRTArray *>(m_parent->DupElab(nullptr));
        copy->m_parent = parent;
        if (m_length != 0) {
            copy->m_data = static_cast<T *>(parent->GetData()) +
                           (GetElements() - static_cast<const T *>(m_parent->GetData()));
            if (m_signals)
                copy->m_signals = parent->GetSignals() + (m_signals - m_parent->GetSignals());
        }
        return copy;
    }
    // The duplicate becomes the owner's value before its elements are filled in.
    if (IsSignal())
        owner->WriteValueUnsafe(copy);
    if (m_length == 0)
        return copy;
    copy->m_data = NewBlock(m_length);
    if constexpr (kComposite)
        std::fill_n(copy->GetElements(), m_length, T()); // until the duplicates come
    else
        std::memcpy(copy->m_data, m_data, sizeof(T) * m_length);
    if (IsSignal()) {
        copy->m_signals = NewSignalTable(m_length);
        for (int i = 0; i < m_length; ++i) {
            copy->m_signals[i] = m_signals[i]->DupElab(copy->GetElementAt(i), i);
            CSRTKernel::AddDuplicate(m_signals[i], copy->m_signals[i]);
        }
    }
    // Nested duplicates get the matching new element signal as their owner, so this step must
    // follow the duplication of the signal table.
    if constexpr (kComposite) {
        for (int i = 0; i < m_length; ++i) {
            if (CSRTComposite *element = ElementComposite(i))
                copy->GetElements()[i] =
                    T(element->DupElab(copy->m_signals ? copy->m_signals[i] : nullptr));
        }
    }
    return copy;
}

// Assigns source's elements into this array's existing storage. A length mismatch is reported
// through BadAssignError. Identical blocks need no copy. Scalars move with memmove, which handles
// overlap.
template <class T, int N> void CSRTArrayTempl<T, N>::CopyValues(const CSRTComposite *source)
{
    const CSRTArrayTempl *peer = Peer(source);
    if (peer->m_length != m_length)
        BadAssignError(this, peer);
    if (peer == this || m_length == 0 || peer->m_data == m_data)
        return;
    if constexpr (kComposite) {
        // Element by element, so nested values are copied in place. A view and its
        // parent may overlap: the order is that of an overlap-safe move.
        const T *from = peer->GetElements();
        const T *to = GetElements();
        // When the source lies below the destination, copying from the end first reads each source
        // element before an overlapping destination element overwrites it.
        if (std::less<const T *>()(from, to)) {
            for (int i = m_length - 1; i >= 0; --i)
                to[i].Get()->CopyValues(from[i].Get());
        } else {
            for (int i = 0; i < m_length; ++i)
                to[i].Get()->CopyValues(from[i].Get());
        }
    } else {
        std::memmove(m_data, peer->m_data, sizeof(T) * m_length);
    }
}

// Makes a one-dimensional slice that shares this array's elements and signals. For 1 to 8 sliced 3
// to 5, the position is 2, and the view holds 3 elements starting at element 2. A slice that
// SlicePosition rejects becomes an empty view with no data.
template <class T, int N>
CSRTArray *CSRTArrayTempl<T, N>::MakeSlice(int left, int direction, int right)
{
    auto *range = new CSRTRange[1];
    range->SetRange(left, direction, right);
    int position = SlicePosition(*range);
    if (position < 0)
        return NewView(range, 1, 0, nullptr, nullptr);
    return NewView(range, 1, range->GetSize(), GetElements() + position,
                   m_signals ? m_signals + position : nullptr);
}

// Makes a view with new bounds over the same elements. Each dimension's size must equal the
// current one, or null is returned and ranges stay with the caller. Null ranges copy the current
// bounds. On success the view takes ownership of ranges.
template <class T, int N> CSRTArray *CSRTArrayTempl<T, N>::ConvertToRanges(CSRTRange *ranges)
{
    if (ranges && !SizeMatch(ranges, m_dimensions))
        return nullptr;
    if (!ranges) {
        ranges = new CSRTRange[static_cast<size_t>(m_dimensions)];
        std::copy_n(m_ranges, m_dimensions, ranges);
    }
    return NewView(ranges, m_dimensions, m_length, m_data, m_signals);
}

// A one-dimensional view over all elements, even of a multi-dimensional array. The range's size
// must equal the total length, or the range is freed and null is returned.
template <class T, int N>
CSRTArray *CSRTArrayTempl<T, N>::ConvertToRange(int left, int direction, int right)
{
    auto *range = new CSRTRange[1];
    range->SetRange(left, direction, right);
    if (range->GetSize() != m_length) {
        delete[] range;
        return nullptr;
    }
    return NewView(range, 1, m_length, m_data, m_signals);
}

// Places this array's shape at the same offset in another array that has as many elements as this
// array's whole block and the same storage. For example, slice 3 to 5 of a block 1 to 8 sits at
// offset 2, so the view covers other's elements 2 to 4. The new view has no signals.
template <class T, int N> CSRTArray *CSRTArrayTempl<T, N>::SamePlaceIn(CSRTArray *other) const
{
    const CSRTArray *block = m_parent ? m_parent : this;
    if (other->GetSize() != block->GetSize() || !SameStorage(other))
        return nullptr;
    auto *peer = static_cast<CSRTArrayTempl *>(other);
    const T *first = m_length != 0 ? GetElements() : nullptr;
    const ptrdiff_t position = first ? first - static_cast<const T *>(block->GetData()) : 0;
    auto *ranges = new CSRTRange[static_cast<size_t>(m_dimensions)];
    std::copy_n(m_ranges, m_dimensions, ranges);
    return peer->NewView(ranges, m_dimensions, m_length,
                         first ? peer->GetElements() + position : nullptr, nullptr);
}

// Appends other's elements and takes ownership of range as the new bounds. Only an owning array
// can grow; a view is an internal error. The array's own elements move bitwise, so their
// references move with them, while other's elements are copied (deep for composites). The signal
// table is not touched.
template <class T, int N>
void CSRTArrayTempl<T, N>::Concatenate(const CSRTArray *other, CSRTRange *range)
{
    if (m_parent) {
        CSINTERR("concatenation into a view");
        return;
    }
    const CSRTArrayTempl *peer = Peer(other);
    int otherLength = peer->m_length;
    int length = CheckedLength(int64_t{m_length} + otherLength, sizeof(T));
    // Read before the old block goes: other may be this array.
    T *block = NewBlock(length);
    if (m_length)
        std::memcpy(block, m_data, sizeof(T) * m_length); // our own elements move unchanged
    CopyElementsInto(block + m_length, peer->GetElements(), otherLength);
    CSRTMemoryManager::FreeOne(m_data);
    m_data = block;
    m_length = length;
    delete[] m_ranges;
    m_ranges = range;
}

// The five element layouts: bytes, 32-bit words, reals, 64-bit physical values and composite
// references.
template class CSRTArrayTempl<unsigned char, 0>;
template class CSRTArrayTempl<int32_t, 0>;
template class CSRTArrayTempl<double, 0>;
template class CSRTArrayTempl<int64_t, 0>;
template class CSRTArrayTempl<CSRTRef<CSRTComposite>, 1>;

// ---------------------------------------------------------------------------------------
// The element classes

KORVAN_IMPLEMENT_RUNTIME_CLASS(CSRTByteArray, CSRTArray, NON_SERIAL_SCHEMA, nullptr)

CSRTByteArray::CSRTByteArray(int dimensions, CSRTRange *ranges, int isSignal, CSRTDataType kind,
                             const CSRTArray *source, const void *fill)
    : CSRTArrayTempl(dimensions, ranges, isSignal, kind, source, fill)
{
}

// Makes a byte array with the range 1 to n, as for a string. When the range's size is 0, no block
// is allocated.
CSRTByteArray::CSRTByteArray(const unsigned char *bytes, int n) : CSRTArrayTempl(0, CSRTData_Byte)
{
    m_ranges = new CSRTRange[1];
    m_ranges->SetRange(1, 1, n);
    m_dimensions = 1;
    m_length = m_ranges->GetSize();
    m_data = NewBlock(m_length);
    if (m_length)
        std::memcpy(m_data, bytes, static_cast<size_t>(m_length));
}

// An empty shell for MakeNewInstance, which the view and copy makers then give ranges and data.
CSRTByteArray::CSRTByteArray(int isSignal) : CSRTArrayTempl(isSignal, CSRTData_Byte) {}

CSRTArray *CSRTByteArray::MakeNewInstance() const
{
    return new CSRTByteArray(IsSignal());
}

// Grows the array in place by n bytes, keeping the left bound. For example, 1 to 2 holding "ab"
// becomes 1 to 4 holding "abcd". Nothing happens for n of 0 or less. The old block is freed after
// both parts are copied into the new one.
void CSRTByteArray::Append(const unsigned char *bytes, int n)
{
    if (n <= 0)
        return;
    int length = CheckedLength(int64_t{m_length} + n, 1);
    unsigned char *block = NewBlock(length);
    if (m_length)
        std::memcpy(block, m_data, static_cast<size_t>(m_length));
    std::memcpy(block + m_length, bytes, static_cast<size_t>(n));
    CSRTMemoryManager::FreeOne(m_data);
    m_data = block;
    SetLength(length);
}

KORVAN_IMPLEMENT_RUNTIME_CLASS(CSRTIntArray, CSRTArray, NON_SERIAL_SCHEMA, nullptr)

CSRTIntArray::CSRTIntArray(int dimensions, CSRTRange *ranges, int isSignal, CSRTDataType kind,
                           const CSRTArray *source, const void *fill)
    : CSRTArrayTempl(dimensions, ranges, isSignal, kind, source, fill)
{
}

CSRTIntArray::CSRTIntArray(int isSignal, CSRTDataType kind) : CSRTArrayTempl(isSignal, kind) {}

// The element kind is passed on because this one class stores Int, File, Access and other 32-bit
// kinds.
CSRTArray *CSRTIntArray::MakeNewInstance() const
{
    return new CSRTIntArray(IsSignal(), GetElementType());
}

KORVAN_IMPLEMENT_RUNTIME_CLASS(CSRTFloatArray, CSRTArray, NON_SERIAL_SCHEMA, nullptr)

CSRTFloatArray::CSRTFloatArray(int dimensions, CSRTRange *ranges, int isSignal, CSRTDataType kind,
                               const CSRTArray *source, const void *fill)
    : CSRTArrayTempl(dimensions, ranges, isSignal, kind, source, fill)
{
}

CSRTFloatArray::CSRTFloatArray(int isSignal) : CSRTArrayTempl(isSignal, CSRTData_Float) {}

CSRTArray *CSRTFloatArray::MakeNewInstance() const
{
    return new CSRTFloatArray(IsSignal());
}

KORVAN_IMPLEMENT_RUNTIME_CLASS(CSRTPhysicalArray, CSRTArray, NON_SERIAL_SCHEMA, nullptr)

CSRTPhysicalArray::CSRTPhysicalArray(int dimensions, CSRTRange *ranges, int isSignal,
                                     CSRTDataType kind, const CSRTArray *source, const void *fill)
    : CSRTArrayTempl(dimensions, ranges, isSignal, kind, source, fill)
{
}

CSRTPhysicalArray::CSRTPhysicalArray(int isSignal) : CSRTArrayTempl(isSignal, CSRTData_Physical) {}

CSRTArray *CSRTPhysicalArray::MakeNewInstance() const
{
    return new CSRTPhysicalArray(IsSignal());
}

KORVAN_IMPLEMENT_RUNTIME_CLASS(CSRTCompositeArray, CSRTArray, NON_SERIAL_SCHEMA, nullptr)

CSRTCompositeArray::CSRTCompositeArray(int dimensions, CSRTRange *ranges, int isSignal,
                                       CSRTDataType kind)
    : CSRTArrayTempl(dimensions, ranges, isSignal, kind, nullptr, nullptr)
{
}

CSRTCompositeArray::CSRTCompositeArray(int isSignal, CSRTDataType kind)
    : CSRTArrayTempl(isSignal, kind)
{
}

CSRTArray *CSRTCompositeArray::MakeNewInstance() const
{
    // The kind is kept so that an empty instance stays a record array or an array of arrays.
    return new CSRTCompositeArray(IsSignal(), GetElementType());
}
