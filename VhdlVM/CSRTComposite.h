// The kinds of run-time values (CSRTDataType), index ranges (CSRTRange) and the
// reference-counted base of composite values (CSRTComposite).
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>

#include "Common/CSObject.h"
#include "Platform/BaseTypes.h"

class CSName;
class CSRTCompositeIterator;
class CSRTSignal;
class CSRTSignalLW;
class CSType;

// The kind of a run-time value, array element or record field, and how one value is
// stored.
enum CSRTDataType : int16_t {
    CSRTData_Byte = 0,     // enumeration of at most 256 literals: 8-bit position
    CSRTData_Int = 1,      // integer, or enumeration stored as a word: 32-bit signed
    CSRTData_Physical = 2, // 64-bit signed count of the primary unit
    CSRTData_Float = 3,    // 64-bit IEEE double
    CSRTData_Array = 4,    // an array, holding one reference
    CSRTData_Record = 5,   // a record, holding one reference
    CSRTData_File = 6,     // 32-bit word designating a file object
    CSRTData_Access = 7,   // 32-bit word designating an access object
};

inline bool CSRTIsCompositeKind(int kind)
{
    return kind == CSRTData_Array || kind == CSRTData_Record;
}

// A discrete range as elaboration stores it in a frame: three 32-bit words.
struct CSRTRawDiscreteRange {
    int32_t left;
    int32_t direction; // 1 to, -1 downto
    int32_t right;
};
static_assert(sizeof(CSRTRawDiscreteRange) == 12, "frame layout of a discrete range");

// An index range: left, right, direction (1 to, -1 downto, 0 null) and length. A null
// range keeps the bounds that made it null. Ranges and blocks of ranges live on the
// run-time heap; a block is always allocated with new[] and released with delete[].
class CSRTRange {
public:
    // The largest number of index values of one range.
    static constexpr int kMaxLength = 0xFFFFFF;

    CSRTRange() = default; // fields unset
    CSRTRange(int left, int direction, int right) { SetRange(left, direction, right); }

    int GetLeft() const { return m_left; }
    int GetRight() const { return m_right; }
    int GetDir() const { return m_dir; }
    int GetSize() const { return m_length; }

    // A direction that does not reach from left to right gives a null range. More than
    // kMaxLength values is the internal error "Array too big".
    void SetRange(int left, int direction, int right);
    // Keeps the left bound and makes the range n values long; 0 makes it null. A null
    // range grows as a "to" range: line buffers and byte arrays count up from 1.
    void SetLength(int n);
    void Reverse();
    int InRange(int value) const { return ZeroBasedPos(value) >= 0; }
    // Zero-based position of value in the range, or -1 outside it (always -1 when null: a
    // null range has length 0). Inline: every checked element access asks it.
    int ZeroBasedPos(int value) const
    {
        const int64_t position = m_dir == 1 ? int64_t{value} - m_left : int64_t{m_left} - value;
        return static_cast<uint64_t>(position) < static_cast<uint64_t>(m_length)
                   ? static_cast<int>(position)
                   : -1;
    }
    // Equal in all four fields.
    int Match(const CSRTRange *other) const;
    // Equal bounds and direction; the length is not compared.
    int Match(const CSRTRawDiscreteRange *raw) const;

    // count ranges from consecutive frame triples at words; with count -1 on entry the
    // first word is the number of ranges, stored into count. A new block; null for none.
    static CSRTRange *MakeRTRangeFromFrame(const DWORD *words, int &count);
    // Row-major zero-based position (last dimension fastest), or -1 when an index lies
    // outside its range.
    static int ZeroBasedIndex(const CSRTRange *ranges, const int *indices, int count);
    // Reports CSSIM0005 for the first dimension whose lengths differ and throws the
    // size-mismatch CSSimException; never returns.
    [[noreturn]] static void SizeMismatchError(const CSRTRange *source,
                                               const CSRTRange *destination, int count);

    static void *operator new(size_t bytes);
    static void *operator new[](size_t bytes);
    static void operator delete(void *block);
    static void operator delete[](void *block);

private:
    int32_t m_left;
    int32_t m_right;
    int32_t m_dir;
    int32_t m_length;
};
static_assert(sizeof(CSRTRange) == 16, "a range is four 32-bit words");

// Base of array and record values. A composite is created with one reference, owned by
// its creator; Deref of the last reference destroys it. A holder may change a value in
// place only while HasSingleRefs; otherwise it works on MakeVarComposite. Composites
// live on the run-time heap.
class CSRTComposite : public CSObject {
    DECLARE_DYNAMIC(CSRTComposite)

public:
    ~CSRTComposite() override = default;

    void Ref() { ++m_refCnt; }
    // Destroys the composite when the last reference goes; an interned composite is
    // never destroyed that way (the constant-array table holds a reference).
    void Deref();
    int GetRefCnt() const { return m_refCnt; }
    int IsSignal() const { return m_isSignal; }
    int IsHashed() const { return m_hashed; }
    void SetHashed() { m_hashed = 1; }
    void ClearHashed() { m_hashed = 0; }
    int IsArray() const { return m_isRecord == 0; }
    void SetSigOwner(CSRTSignalLW *owner) { m_sigOwner = owner; }
    CSRTSignalLW *GetSigOwner() const { return m_sigOwner; }
    // A one-dimensional view on a parent array of another length (a proper slice).
    virtual int IsArrayAlias() const { return 0; }

    // Total order of composite values: negative, 0 or positive.
    virtual int Compare(const CSRTComposite *other) const = 0;
    // VHDL "=": equal element or field values, bounds ignored.
    virtual int EqualTo(const CSRTComposite *other) const = 0;
    // Identity of values: same element kind and bounds, or the same record type, and
    // equal values.
    virtual int IsEqualInternal(const CSRTComposite *other) const = 0;
    // This composite and every composite nested in it hold exactly one reference.
    virtual int HasSingleRefs() const = 0;
    // The walks of Iterate*: 1 when complete, 0 when the visitor stopped them.
    virtual int IterateElementsSignal(CSRTCompositeIterator *visitor) = 0;
    virtual int IterateBasicElements(CSRTCompositeIterator *visitor) = 0;
    virtual int IterateBasicElementsSignal(CSRTCompositeIterator *visitor) = 0;
    virtual int IterateBasicElementsValue(CSRTCompositeIterator *visitor) = 0;
    // The element-signal table through table and its size; 0 (table untouched) without.
    virtual int GetNumSignals(CSRTSignal **&table) const = 0;
    virtual int HasSubComposites() const = 0;
    // Scalar elements, nested composites expanded.
    virtual int GetNumBasicElements() const = 0;
    // The two hash values of the constant-array table.
    virtual void GetHashValues(unsigned int &h1, unsigned int &h2) const = 0;
    // The binary dump; 1 when the stream is still good afterwards. With limit >= 0 a
    // value holding a composite of more than limit elements or fields writes nothing.
    virtual int WriteToStream(std::ostream &out, int limit) const = 0;
    // The value as text: an array of the given array type, a record of its descriptor's
    // record type.
    virtual void Print(std::ostream &out, const CSType *type) const = 0;
    // Deep copy as a variable value: one reference, not a signal value.
    virtual CSRTComposite *MakeVarComposite() const = 0;
    // Copies the element or field values of source into this composite in place.
    virtual void CopyValues(const CSRTComposite *source) = 0;

    // ---- values of signals. signal is the declared signal or port, type the composite's
    // (sub)type; valueSlot is the frame word that holds the value, signalSlot the word
    // that receives the composite signal.
    // A copy of this value as a new signal value, stored through valueSlot when given;
    // with valueSlot, its signals are created too. Nested composites are copied the same.
    virtual CSRTComposite *MakeSigComposite(const CSName *signal, const CSType *type,
                                            DWORD *valueSlot, CSRTSignal **signalSlot) const = 0;
    // Creates the composite signal (without parent) and, in element order, the element
    // signals of this signal value, nested composites' with them. LRM 93 4.3.1.2
    virtual void CreateSignals(const CSName *signal, const CSType *type, DWORD *valueSlot,
                               CSRTSignal **signalSlot, CSRTSignal *parent) = 0;
    // The copy for a duplicated instance: found in CSRTKernel::CSDupElabMap (one more
    // reference), else made and entered there. A signal value is installed as the value
    // of owner, the duplicate of its owning signal, and gets duplicates of its element
    // signals.
    CSRTComposite *DupElab(CSRTSignal *owner) const;
    // The new copy that DupElab enters into the map.
    virtual CSRTComposite *DupComposite(CSRTSignal *owner) const = 0;

    static void *operator new(size_t bytes);
    static void operator delete(void *block);

protected:
    CSRTComposite(int isRecord, int isSignal)
        : m_isRecord(static_cast<int16_t>(isRecord)), m_isSignal(static_cast<uint8_t>(isSignal))
    {
    }
    void SetSignalFlag(int isSignal) { m_isSignal = static_cast<uint8_t>(isSignal); }

    // True when no composite in the value has more than limit elements or fields, so
    // that a dump is either whole or empty.
    virtual int DumpFitsLimit(int limit) const = 0;
    static int DumpFitsLimitOf(const CSRTComposite *value, int limit)
    {
        return value->DumpFitsLimit(limit);
    }

private:
    CSRTSignalLW *m_sigOwner = nullptr; // the signal whose current value this is; not owned
    int32_t m_refCnt = 1;
    int16_t m_isRecord;   // 0 array, 1 record
    uint8_t m_isSignal;   // 1: a signal's value with a table of element signals
    uint8_t m_hashed = 0; // 1 while entered in the constant-array table
};

// Holds one reference of a composite (taken over from its giver) for a scope.
struct CSRTScopedComposite {
    explicit CSRTScopedComposite(CSRTComposite *value) : value(value) {}
    ~CSRTScopedComposite() { value->Deref(); }
    CSRTScopedComposite(const CSRTScopedComposite &) = delete;
    CSRTScopedComposite &operator=(const CSRTScopedComposite &) = delete;
    CSRTComposite *value;
};
