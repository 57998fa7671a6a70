// CSRTArray and its element classes: VHDL array values with unboxed elements in one
// row-major block, views that share a parent's elements, copies, concatenation,
// equality, ordering, hashing and the binary dump.
#pragma once

#include "Common/CSRTRef.h"
#include "Platform/CString.h"
#include "VhdlVM/CSRTComposite.h"

// An array value: ranges (one per dimension, dimension 0 first), a length that is their
// product, and a block of elements of one kind, last dimension fastest. A view (slice or
// re-ranged array) has a parent whose block it shares and holds one reference of it; an
// array without parent owns its block. Elements of arrays and records are held as
// compressed references, one 32-bit word each, owning one reference each.
class CSRTArray : public CSRTComposite {
    DECLARE_DYNAMIC(CSRTArray)

public:
    ~CSRTArray() override;

    // An array of the class of the element kind (0 bytes, 2 physical, 3 real, 4 and 5
    // composites with null elements, any other an integer array of that kind); takes over
    // the range block. Scalar elements are copied from source, else set to *fill, else
    // left uninitialised.
    static CSRTArray *MakeNewComposite(int dimensions, CSRTRange *ranges, int isSignal,
                                       CSRTDataType kind, const CSRTArray *source = nullptr,
                                       const void *fill = nullptr);
    // A value of an array type, with the ranges that elaboration left in the frame words
    // of the type's element id. Scalar elements are source's, else *fill, else the left
    // bound of the element subtype; file and access elements source's or 0; composite
    // elements are made the same way from their type (and source's element). With a
    // signal the value is a signal value; stored through valueSlot when given, and with a
    // signal too its signals are created. Null for an element kind no array holds.
    static CSRTArray *MakeNewComposite(const CSType *arrayType, const CSRTArray *source,
                                       const CSName *signal, DWORD *valueSlot,
                                       CSRTSignal **signalSlot, const void *fill);

    int GetSize() const { return m_length; }
    int GetDimensions() const { return m_dimensions; }
    CSRTDataType GetElementType() const { return static_cast<CSRTDataType>(m_elementKind); }
    CSRTRange *GetRange() const { return m_ranges; }
    CSRTSignal **GetSignals() const { return m_signals; }
    CSRTSignal *GetSignalAtNative(int position) const { return m_signals[position]; }
    int HasComposites() const { return m_hasComposites; }
    int HasSubComposites() const override { return m_hasComposites; }
    // The parent of a one-dimensional view of another length than its parent, else null.
    CSRTArray *IsAliasToAnotherArray() const;
    int IsArrayAlias() const override { return IsAliasToAnotherArray() != nullptr; }
    // A view shares its parent's block: changing its elements changes the parent's.
    int IsView() const { return m_parent != nullptr; }

    // Zero-based positions of VHDL indices; -1 for an index outside its range.
    [[gnu::always_inline]] int GetNativeIndex1Dim(int index) const
    {
        return m_ranges[0].ZeroBasedPos(index);
    }
    [[gnu::always_inline]] int GetNativeIndex2Dim(int index0, int index1) const
    {
        const int p = m_ranges[0].ZeroBasedPos(index0);
        const int q = m_ranges[1].ZeroBasedPos(index1);
        return p < 0 || q < 0 ? -1 : p * m_ranges[1].GetSize() + q;
    }
    int GetNativeIndexMDim(const int *indices) const
    {
        return CSRTRange::ZeroBasedIndex(m_ranges, indices, m_dimensions);
    }
    // Sets the length and that of the first range (a one-dimensional array).
    void SetLength(int length);

    virtual void *GetElementAt(int position) const = 0;
    // The element block (a view's points into its parent's), for the interpreter's element
    // accesses, which know the element size from their opcode.
    void *GetElementBlock() const { return m_data; }
    virtual void *GetData() const { return m_data; }
    virtual int IsAggregate() const { return 0; }
    // A one-dimensional view of the elements from left to right. A null slice, or one
    // whose direction differs from the array's, is empty. The caller has checked that
    // the bounds of a non-null slice lie in the first range.
    virtual CSRTArray *MakeSlice(int left, int direction, int right) = 0;
    // A view with the given ranges (taken over) or, for null, a copy of this array's;
    // null, with the block left to the caller, when a dimension's length differs.
    virtual CSRTArray *ConvertToRanges(CSRTRange *ranges) = 0;
    // A one-dimensional view of every element over the range; null when its length
    // differs from the array's.
    virtual CSRTArray *ConvertToRange(int left, int direction, int right) = 0;
    // A view with this array's ranges of the elements of other that lie where this
    // array's lie in the block it shares: other is shaped as that block (a signal's
    // previous value beside its current one). Null when other has another length or
    // element layout than the block.
    virtual CSRTArray *SamePlaceIn(CSRTArray *other) const = 0;
    // Appends the elements of other (copies of composite elements) and takes range over
    // in place of the range block. Only for an array that owns its elements and has no
    // views: its block is replaced.
    virtual void Concatenate(const CSRTArray *other, CSRTRange *range) = 0;
    CSRTArray *MakeVarComposite() const override = 0;

    // The same object, or an array whose IsEqualInternal holds; never a record.
    int IsEqual(const CSRTComposite *other) const;
    int BoundsMatch(const CSRTArray *other) const;
    int BoundsMatch(const CSRTRange *ranges, int dimensions) const;
    int SizeMatch(const CSRTArray *other) const;
    int SizeMatch(const CSRTRange *ranges, int dimensions) const;
    // Element kind, length, dimensions, then the range blocks as bytes.
    int BasicCompare(const CSRTArray *other) const;
    // The array to store in the constant-array table, marked interned: this one when it
    // has one reference, else a copy that takes over the caller's reference.
    CSRTArray *PrepareForHash();

    int GetNumSignals(CSRTSignal **&table) const override;
    int IterateElementsSignal(CSRTCompositeIterator *visitor) override;
    int IterateBasicElementsSignal(CSRTCompositeIterator *visitor) override;

    // dimensions - 1 strides (entry d: the elements between successive index values of
    // dimension d); the caller frees the table with delete[].
    int *CalculateOffsets() const;
    // Appends the index suffix of the element at a zero-based position: "(7)", "(1,2)",
    // "(red)". strides is CalculateOffsets' table for three dimensions or more; type is
    // the array's type, whose index types give the images.
    void FormatSuffix(CString &name, int position, const int *strides, const CSType *type) const;

    CSRTArray *MakeSigComposite(const CSName *signal, const CSType *type, DWORD *valueSlot,
                                CSRTSignal **signalSlot) const override = 0;
    void CreateSignals(const CSName *signal, const CSType *type, DWORD *valueSlot,
                       CSRTSignal **signalSlot, CSRTSignal *parent) override;
    // A view is mapped onto its parent's duplicate at the same offset; any other array
    // is copied, a signal array installed as the owner's value with duplicates of its
    // element signals, composite elements duplicated.
    CSRTArray *DupComposite(CSRTSignal *owner) const override = 0;
    // "NULL", the characters of a character array, else the elements in parentheses,
    // one level per dimension.
    void Print(std::ostream &out, const CSType *type) const override;

protected:
    // The elements of dimension and the ones after it from position first.
    void PrintDimension(std::ostream &out, const CSType *elementBase, bool characters,
                        int dimension, int first) const;
    // An empty array; ranges, length, dimensions, parent, data and signals are the
    // creator's to set.
    CSRTArray(int isSignal, CSRTDataType kind);

    // A new empty array of the same class, element kind and signal flag.
    virtual CSRTArray *MakeNewInstance() const = 0;
    // Reports the size mismatch of an assignment; never returns.
    [[noreturn]] static void BadAssignError(const CSRTArray *destination, const CSRTArray *source);
    // The product of the range lengths; an internal error when the block of elements of
    // elementBytes each would not fit the run-time heap.
    static int LengthOf(const CSRTRange *ranges, int dimensions, size_t elementBytes);
    // A new view on this array over length elements from data (and their signals):
    // ranges taken over, the owner and signal flag of this array, one reference held of
    // the array that owns the block (this one, or this view's parent).
    CSRTArray *NewView(CSRTRange *ranges, int dimensions, int length, void *data,
                       CSRTSignal **signals);
    // The length of a one-dimensional slice view and where its elements start, or -1
    // for an empty view.
    int SlicePosition(const CSRTRange &slice) const;
    // Elements of one storage class share an element layout.
    int SameStorage(const CSRTArray *other) const;

    CSRTSignal **m_signals = nullptr; // element signals of a signal array (C heap), or
                                      // a position in the parent's table for a view
    CSRTArray *m_parent = nullptr;    // the array a view shares its block with; one reference
    CSRTRange *m_ranges = nullptr;    // one per dimension; owned, run-time heap
    int32_t m_length = 0;
    int16_t m_dimensions = 0;
    int16_t m_elementKind;    // CSRTDataType
    uint16_t m_hasComposites; // 1 for elements of kind 4 or 5
    void *m_data = nullptr;   // element block (run-time heap); null when empty
};

// The element operations for one element type T. N is 1 for composite elements only.
template <class T, int N> class CSRTArrayTempl : public CSRTArray {
public:
    ~CSRTArrayTempl() override;

    T *GetElements() const { return static_cast<T *>(m_data); }
    void *GetElementAt(int position) const override { return GetElements() + position; }

    int Compare(const CSRTComposite *other) const override;
    int EqualTo(const CSRTComposite *other) const override;
    int IsEqualInternal(const CSRTComposite *other) const override;
    int HasSingleRefs() const override;
    int IterateBasicElements(CSRTCompositeIterator *visitor) override;
    int IterateBasicElementsSignal(CSRTCompositeIterator *visitor) override;
    int IterateBasicElementsValue(CSRTCompositeIterator *visitor) override;
    int GetNumBasicElements() const override;
    void GetHashValues(unsigned int &h1, unsigned int &h2) const override;
    int WriteToStream(std::ostream &out, int limit) const override;
    CSRTArray *MakeVarComposite() const override;
    void CopyValues(const CSRTComposite *source) override;
    CSRTArray *MakeSigComposite(const CSName *signal, const CSType *type, DWORD *valueSlot,
                                CSRTSignal **signalSlot) const override;
    CSRTArray *DupComposite(CSRTSignal *owner) const override;
    CSRTArray *MakeSlice(int left, int direction, int right) override;
    CSRTArray *ConvertToRanges(CSRTRange *ranges) override;
    CSRTArray *ConvertToRange(int left, int direction, int right) override;
    CSRTArray *SamePlaceIn(CSRTArray *other) const override;
    void Concatenate(const CSRTArray *other, CSRTRange *range) override;

protected:
    static constexpr bool kComposite = N == 1;

    CSRTArrayTempl(int isSignal, CSRTDataType kind) : CSRTArray(isSignal, kind) {}
    // Takes over the range block; elements are copied from source, else set to *fill,
    // else left uninitialised (composite elements start null).
    CSRTArrayTempl(int dimensions, CSRTRange *ranges, int isSignal, CSRTDataType kind,
                   const CSRTArray *source, const void *fill);

    int DumpFitsLimit(int limit) const override;
    // A new block of count elements on the run-time heap; null for 0.
    static T *NewBlock(int count);

private:
    // A new array of this class with the given signal flag, this array's length,
    // dimensions and a copy of its ranges; no elements yet.
    CSRTArrayTempl *NewShapedCopy(int isSignal) const;
    CSRTComposite *ElementComposite(int position) const;
    const CSRTArrayTempl *Peer(const CSRTComposite *other) const
    {
        return static_cast<const CSRTArrayTempl *>(other);
    }
    // Fills from with copies of count elements of source: composites are copied deep.
    static void CopyElementsInto(T *to, const T *from, int count);
};

class CSRTByteArray : public CSRTArrayTempl<unsigned char, 0> {
    DECLARE_DYNAMIC(CSRTByteArray)

public:
    CSRTByteArray(int dimensions, CSRTRange *ranges, int isSignal, CSRTDataType kind,
                  const CSRTArray *source, const void *fill);
    // A one-dimensional array over 1 to n (null range 1, 0 for none) holding a copy of
    // bytes; not a signal value.
    CSRTByteArray(const unsigned char *bytes, int n);
    // Grows by n bytes at the end (a line of text being written); the array owns its
    // block and has no views: the block is replaced.
    void Append(const unsigned char *bytes, int n);

protected:
    explicit CSRTByteArray(int isSignal);
    CSRTArray *MakeNewInstance() const override;
};

class CSRTIntArray : public CSRTArrayTempl<int32_t, 0> {
    DECLARE_DYNAMIC(CSRTIntArray)

public:
    CSRTIntArray(int dimensions, CSRTRange *ranges, int isSignal, CSRTDataType kind,
                 const CSRTArray *source, const void *fill);

protected:
    CSRTIntArray(int isSignal, CSRTDataType kind);
    CSRTArray *MakeNewInstance() const override;
};

class CSRTFloatArray : public CSRTArrayTempl<double, 0> {
    DECLARE_DYNAMIC(CSRTFloatArray)

public:
    CSRTFloatArray(int dimensions, CSRTRange *ranges, int isSignal, CSRTDataType kind,
                   const CSRTArray *source, const void *fill);

protected:
    explicit CSRTFloatArray(int isSignal);
    CSRTArray *MakeNewInstance() const override;
};

class CSRTPhysicalArray : public CSRTArrayTempl<int64_t, 0> {
    DECLARE_DYNAMIC(CSRTPhysicalArray)

public:
    CSRTPhysicalArray(int dimensions, CSRTRange *ranges, int isSignal, CSRTDataType kind,
                      const CSRTArray *source, const void *fill);

protected:
    explicit CSRTPhysicalArray(int isSignal);
    CSRTArray *MakeNewInstance() const override;
};

// Elements are arrays or records, null only until their creator has filled them.
class CSRTCompositeArray : public CSRTArrayTempl<CSRTRef<CSRTComposite>, 1> {
    DECLARE_DYNAMIC(CSRTCompositeArray)

public:
    CSRTCompositeArray(int dimensions, CSRTRange *ranges, int isSignal, CSRTDataType kind);

    CSRTComposite *GetComposite(int position) const { return GetElements()[position].Get(); }
    // Stores element (whose reference the array takes over) at an empty position.
    void SetComposite(int position, CSRTComposite *element)
    {
        GetElements()[position] = CSRTRef<CSRTComposite>(element);
    }

protected:
    CSRTCompositeArray(int isSignal, CSRTDataType kind);
    CSRTArray *MakeNewInstance() const override;
};

extern template class CSRTArrayTempl<unsigned char, 0>;
extern template class CSRTArrayTempl<int32_t, 0>;
extern template class CSRTArrayTempl<double, 0>;
extern template class CSRTArrayTempl<int64_t, 0>;
extern template class CSRTArrayTempl<CSRTRef<CSRTComposite>, 1>;
