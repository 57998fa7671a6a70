// CSAggregateExpr, the analysed aggregate (LRM 93 7.3.2) and the form of string and
// bit-string literal values: a list of element associations, or, for one dimension of
// scalar literals, a packed store of their values (CSAggString) whose elements are handed
// out as literals shared per element type and value. Construction, access, comparison,
// copies, printing and the archive record are in CSAggregateExpr.cpp; matching to array
// and record types in CSAggregateMatch.cpp; expansion, compression and the constrained
// subtype of an aggregate in CSAggregateExpand.cpp.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "Expressions/CSAggElement.h"
#include "Expressions/CSExpr.h"
#include "Platform/CArray.h"

class CSRecordType;
class CSStringLit;
class CSSymTable;
class CSUCArrayType;

// A packed store of an aggregate's values; CSAggString gives one per value type.
class CSAggStringBase {
public:
    virtual ~CSAggStringBase() = default;
    virtual int GetSize() const = 0;
    // The width of one value in bytes, and the values' bytes.
    virtual int ValueWidth() const = 0;
    virtual const void *Bytes() const = 0;
    virtual CSAggStringBase *Clone() const = 0;
    // Appends the values of a store of the same kind.
    virtual void AppendValues(const CSAggStringBase &other) = 0;
    // The shared literal of the element type with the value at i (never owned by callers).
    virtual CSExpr *SharedLiteral(const CSType *elementType, int i) const = 0;
    // A new literal of the element type with the value at i.
    virtual CSExpr *NewLiteral(const CSType *elementType, int i) const = 0;
    // The value at i as text: decimal for numbers, the literal's name for enumerations.
    virtual void PrintValue(std::ostream &out, const CSType *elementType, int i) const = 0;
    // count values, in their archive form.
    virtual void Write(CArchive &archive) const = 0;
    virtual void Read(CArchive &archive, DWORD count) = 0;
};

// Values of Value type whose literals are of class Literal.
template <class Value, class Literal>
class CSAggString : public CSAggStringBase, public CArray<Value, Value> {
public:
    int GetSize() const override { return CArray<Value, Value>::GetSize(); }
    int ValueWidth() const override { return static_cast<int>(sizeof(Value)); }
    const void *Bytes() const override { return this->GetData(); }
    CSAggStringBase *Clone() const override;
    void AppendValues(const CSAggStringBase &other) override;
    CSExpr *SharedLiteral(const CSType *elementType, int i) const override;
    CSExpr *NewLiteral(const CSType *elementType, int i) const override;
    void PrintValue(std::ostream &out, const CSType *elementType, int i) const override;
    void Write(CArchive &archive) const override;
    void Read(CArchive &archive, DWORD count) override;
};

class CSAggregateExpr : public CSExpr {
    DECLARE_SERIAL(CSAggregateExpr)

public:
    // Storage kinds of the flags word.
    enum StorageKind : unsigned { kList = 0, kChars = 1, kInts = 2, kPhysicals = 3, kDoubles = 4 };

    // Untyped; appends first when given.
    explicit CSAggregateExpr(CSAggElement *first);
    // The value of a string or bit-string literal: its expression part, dimension 1, type
    // fixed with fix. Element types of at most 256 literals pack the values.
    CSAggregateExpr(const CSStringLit *literal, int fix);
    // A STRING of C text at where (when given).
    CSAggregateExpr(const char *text, const CSExpr *where, int fix);
    // Deep; the element id starts afresh.
    CSAggregateExpr(const CSAggregateExpr &other);
    ~CSAggregateExpr() override; // deletes the store

    // The expression part, then a 16-bit word (dimension, OTHERS, type fixed, storage
    // kind) and the store; the first schema (items with flags) is read too.
    void Serialize(CArchive &archive) override;
    int IsAggregate() const override { return 1; }
    int IsValueSameAs(const CSExpr *other) const override;
    int DoesChoiceOverlap(const CSExpr *other) const override;
    // Folds each element in place; the aggregate stays.
    CSExpr *EvalStatic() override;
    // Match with report unless the base type is the type's already.
    void FinalizeType(const CSType *type) override;
    // The value: an interned constant built once during elaboration when every choice and
    // value is a literal, else code that builds it at run time (CSAggregateCodeGen.cpp).
    CSEId CodeGen(CSElabInfo *info, const CSEId *target, int flags) override;
    void ExtractSensitivity(CSExprArray *out) const override;
    void Iterate(CSExprIterHelper *helper) override;
    int IsGloballyStatic() const override;
    int IsLocallyStatic() const override;
    CSExpr *Dup() const override { return new CSAggregateExpr(*this); }
    void PrintVhdl(std::ostream &out, int indent) const override;

    // Flags.
    int IsString() const { return GetStorageKind() != kList; }
    int IsCharTypeString() const { return GetStorageKind() == kChars; }
    int IsIntTypeString() const { return GetStorageKind() == kInts; }
    int IsPhysicalTypeString() const { return GetStorageKind() == kPhysicals; }
    int IsDoubleTypeString() const { return GetStorageKind() == kDoubles; }
    unsigned GetStorageKind() const { return m_aggFlags & kKindMask; }
    int HasOthers() const { return (m_aggFlags & kOthersFlag) ? 1 : 0; }
    int IsTypeFixed() const { return (m_aggFlags & kFixedFlag) ? 1 : 0; }
    void MakeTypeFixed(int fixed);
    // The dimension number minus 1 (-1 before matching).
    int GetDimension() const { return static_cast<int>(GetDimensionNumber()) - 1; }
    unsigned GetDimensionNumber() const { return (m_aggFlags >> kDimShift) & 0xFF; }
    void SetDimension(unsigned number);
    void SetFlag(unsigned char flag);
    unsigned char GetFlag() const { return static_cast<unsigned char>(m_aggFlags >> kCallerShift); }
    const CSEId &GetEId() const { return m_eid; }
    void SetEId(const CSEId &id) { m_eid = id; }

    // Elements. A packed aggregate turns into a list first; a string literal value becomes
    // its aggregate.
    void Add(CSAggElement *element);
    int GetSize() const;
    CSAggElement *GetAt(int i) const;
    CSExpr *GetChoiceAt(int i) const;
    CSExpr *GetExprAt(int i) const;
    int HasRange() const;
    // The one scalar value of an aggregate of OTHERS alone, of a constrained
    // one-dimensional type; null otherwise.
    CSExpr *AllElementsScalarAndSame() const;
    // The value at a static index; null when it cannot be told.
    CSExpr *GetIndexedExpr(const CSExpr *index) const;
    static int IsValueSameSimple(const CSExpr *a, const CSExpr *b);
    // Copies without choices, for the folding of concatenation.
    CSAggregateExpr *DupNoChoices(const CSExpr *where) const;
    CSAggregateExpr *AppendNoChoices(const CSAggregateExpr *other, const CSExpr *where);

    // Matching (the report flag also commits).
    int Match(const CSType *type, int report);
    // Matching as an operand of a predefined operator of type, which takes values of the
    // base type (LRM 93 7.2): against a constrained one-dimensional array type, a
    // positional aggregate or string keeps its own length, with the subtype of type's
    // index direction from its left bound.
    int MatchOperand(const CSType *type, int report);

    // Code generation of array and record values (CSAggregateCodeGen.cpp). reuse: result
    // holds an aggregate object already, emptied and filled again; createOnly: only the
    // empty object is made.
    void CodeGenArray(CSElabInfo *info, const CSEId *result, int reuse, int createOnly);
    // A one-dimensional array of scalars built now into the slot of result: 1, or 0 when
    // it fell back to CodeGenArray.
    int CodeGenArray1Dim(CSElabInfo *info, const CSEId *result);
    void CodeGenRecord(CSElabInfo *info, const CSEId *result);
    // The index ranges of an unconstrained array aggregate, every level's triple, into a
    // new range block whose id the aggregate (and each sub-aggregate, its level's triple)
    // holds.
    void GenerateRanges(CSElabInfo *info, CSUCArrayType *type);

    // Normal form.
    void ExplodeArrayAggregate(int expandOthers);
    void Compress();
    const CSType *ConstrainArrayType(CSSymTable *scope);

    // Range choices over more positions than this keep their range form, and OTHERS is
    // not replaced by more elements than this: an aggregate never costs memory by the
    // width of its index range.
    static constexpr int64_t kMaxExpandedPositions = 1 << 16;

    // Drops the shared literals of an element type that is being freed.
    static void ForgetSharedLiterals(const CSType *elementType);

protected:
    CSAggregateExpr(); // dynamic creation

    void ExplodeString();
    void PrintStringVhdl(std::ostream &out) const;
    void MakeCharString();

    int MatchArrayType(const CSType *type, int report);
    int MatchArrayType(const CSUCArrayType *type, int depth, int report);
    int MatchRecordType(const CSType *type, int report);

private:
    static constexpr DWORD kKindMask = 0x7;
    static constexpr DWORD kOthersFlag = 0x8;
    static constexpr DWORD kFixedFlag = 0x10;
    static constexpr int kDimShift = 5;
    static constexpr int kCallerShift = 13;

    void SetStorageKind(unsigned kind);
    void SetHasOthers(int others);
    // The list, created when missing.
    CSAggElementArray *List();
    // The element type of the aggregate's array type; null without one.
    const CSType *ElementType() const;
    const CSUCArrayType *ArrayType() const;
    // The store and element list read from the first schema.
    void ReadFirstSchema(CArchive &archive);
    void ReadStore(CArchive &archive, unsigned kind);
    // The element at i removed from the list and returned.
    CSAggElement *TakeAt(int i);
    void DeleteAt(int i);

    // Expansion (CSAggregateExpand.cpp).
    bool ExpandRange(int &last, int &index, CSAggElement *element);
    void SortArrayAgg(int direction);
    CDWordArray *SortAndCheckChoices(int left, int right, int direction, int checkRange);
    void ExpandNamedOthers(int left, int right, int direction);
    void ExpandPositionalOthers(int left, int right, int direction);
    void SortRecordAgg();
    int Stringify();
    CSExprArray *CalculateIndices(const CSUCArrayType *type, CSExprArray *ranges);
    CSExpr *MakeDiscreteExpr(const CSType *type, int position) const;
    // A copy of the bound of a choice at the start (or end) of the sorted order.
    CSExpr *BoundOf(const CSExpr *choice, int direction, bool start) const;
    // The named part of ExplodeArrayAggregate: folds the choices and expands the ranges;
    // false when a choice is not static.
    bool FoldAndExpandChoices(int &last);
    void ExplodeWithRange(int left, int right, int direction, int expandOthers);
    // The direction of the dimension's index constraint when its range is not static.
    int ConstraintDirection() const;
    void CompressConstrained(bool &done);

    // Code generation helpers (CSAggregateCodeGen.cpp): one level's triple at position,
    // advanced past it; the range-block ids of the sub-aggregates of a level.
    void GenerateRanges(CSElabInfo *info, CSEId &position, CSUCArrayType *type);
    void SetSubRangeIds(const CSEId &levelTriple);

    // Matching helpers (CSAggregateMatch.cpp).
    int MatchArrayElement(const CSUCArrayType *type, int depth, int index, int report);
    int MatchRecordElements(const CSRecordType *record, int report);
    int MatchRecordOthers(const CSRecordType *record, const std::vector<bool> &assigned,
                          int report);

    CSAggElementArray *m_elements = nullptr; // owned; kind 0
    CSAggStringBase *m_string = nullptr;     // owned; kinds 1-4
    CSEId m_eid;                             // elaboration's place of the value
    DWORD m_aggFlags = 0;
};
