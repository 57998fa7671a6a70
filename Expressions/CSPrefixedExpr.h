// Names with a suffix (LRM 93 6.3-6.5): CSPrefixedExpr and its indexed, slice and selected
// names, which resolve their type from the possible types of the prefix and prune an
// ambiguous call at the base of the chain level by level; the slice-type hook of the
// analyser; and CSIndexConstraint, a list of discrete ranges.
#pragma once

#include <string>

#include "Expressions/CSExpr.h"

class CSName;
class CSSymbol;
class CSTypeArray;
class CSUCArrayType;

class CSPrefixedExpr : public CSExpr {
    DECLARE_SERIAL(CSPrefixedExpr)

public:
    ~CSPrefixedExpr() override; // deletes the prefix and the possible-type list

    // The expression part, then the prefix as an object; the possible types are not kept.
    void Serialize(CArchive &archive) override;

    int IsPrefixedExpr() const override { return 1; }
    // The type from the prefix's possible types; reports a prefix that admits no
    // interpretation. Several interpretations leave the type to FinalizeType.
    void ResolveType() override;
    void FinalizeType(const CSType *context) override { Match(context, 1); }
    // A globally static name of a signal contributes itself; otherwise the prefix's
    // contribution. Signals read by the suffix come first.
    void ExtractSensitivity(CSExprArray *out) const override;
    int IsGloballyStaticName() const override { return GetPrefix()->IsGloballyStaticName(); }
    int IsLocallyStaticName() const override { return GetPrefix()->IsLocallyStaticName(); }
    int IsGloballyStatic() const override { return GetPrefix()->IsGloballyStatic(); }
    // No prefixed name is a locally static expression.
    int IsLocallyStatic() const override { return 0; }
    int IsVitalStatic() const override { return GetPrefix()->IsVitalStatic(); }
    CSExpr *Dup() const override { return nullptr; }

    // The type this name has when its prefix has type prefixType, or null.
    virtual const CSType *IsTypeCompatible(const CSType *prefixType) { return nullptr; }
    // What the prefix must be, for the reports.
    virtual std::string ExpectingType() const { return "Internal Error"; }
    virtual int IsLocallyStaticSuffix() const { return 1; }
    virtual void ExtractSensitivitySuffix(CSExprArray *out) const {}

    CSExpr *GetPrefix() const { return m_prefix; }
    void AddPossibleType(const CSType *type);
    const CSType *GetPossibleType(int i) const;
    int GetNumPossibleTypes() const;
    void DeletePossibleTypes();
    // Drops interpretation i here and at every level below, down to the base call's
    // candidate i.
    void RemovePossibleType(int i);
    // The declared name at the base of the chain; null when the base is no name.
    CSName *GetPrefixName() const;
    // Re-points the base name reference; returns the name it referred to.
    CSName *ReplaceBasePrefix(CSName *name);
    // Whether this name can have a type of t's base type; finalise settles the type (and
    // binds an ambiguous base call). 0 while still ambiguous.
    int Match(const CSType *t, int finalise);

protected:
    CSPrefixedExpr() = default; // dynamic creation
    explicit CSPrefixedExpr(CSExpr *prefix);
    // Copies the prefix and the possible types (mapped during a table duplication).
    CSPrefixedExpr(const CSPrefixedExpr &other);
    // Whether the prefix's type is settled, so that suffix mismatches are reported.
    bool PrefixTyped() const { return m_prefix && m_prefix->GetType(); }

private:
    // The interpretations that a call at the base allows; false when none is left.
    bool ResolveOverCall();
    bool ResolveOverPrefixed();
    // Completes the levels below once this level has its one type.
    void SettleChain();
    // Match over an unbound call at the base while finalising.
    int FinaliseOverCall(const CSType *t);

    CSExpr *m_prefix = nullptr;             // owned
    CSTypeArray *m_possibleTypes = nullptr; // owned list, types not owned; null when empty
};

// The analyser's maker of the constrained array type of a slice.
class CSSliceTypeCreator {
public:
    virtual ~CSSliceTypeCreator() = default;
    // The subtype of array constrained by range (owned by the callee from then on).
    virtual const CSType *MakeSliceType(const CSUCArrayType *array, CSExpr *range) = 0;
};

class CSIndexedExpr : public CSPrefixedExpr {
    DECLARE_SERIAL(CSIndexedExpr)

public:
    // Takes prefix and indices over.
    CSIndexedExpr(CSExpr *prefix, CSExprArray *indices);
    CSIndexedExpr(const CSIndexedExpr &other);
    ~CSIndexedExpr() override;

    void Serialize(CArchive &archive) override;
    // Folds the indices in place.
    CSExpr *EvalStatic() override;
    // Indices, the prefix, then the name.
    void Iterate(CSExprIterHelper *helper) override;
    int IsGloballyStaticName() const override;
    int IsLocallyStaticName() const override;
    int IsGloballyStatic() const override;
    int IsVitalStatic() const override;
    CSExpr *Dup() const override { return new CSIndexedExpr(*this); }
    // "prefix(i, j)"
    void PrintVhdl(std::ostream &out, int indent) const override;
    // The element type when every index matches its index subtype; an access type
    // is dereferenced.
    const CSType *IsTypeCompatible(const CSType *prefixType) override;
    std::string ExpectingType() const override;
    int IsLocallyStaticSuffix() const override;
    void ExtractSensitivitySuffix(CSExprArray *out) const override;

    CSExprArray *GetIndices() const { return m_indices; }

    // Elaboration: reads, stores or drives the element by the mode.
    CSEId CodeGen(CSElabInfo *info, const CSEId *target, int flags) override;
    // The zero-based offset of literal indices into an array whose bounds are known now;
    // -1 when there is none.
    int GetNativeIndex(CSElabInfo *info) const;

protected:
    CSIndexedExpr() = default; // dynamic creation

private:
    CSExprArray *m_indices = nullptr; // owned
};

class CSSliceExpr : public CSPrefixedExpr {
    DECLARE_SERIAL(CSSliceExpr)

public:
    // Takes prefix and range (a range, or a 'RANGE attribute) over.
    CSSliceExpr(CSExpr *prefix, CSExpr *range);
    CSSliceExpr(const CSSliceExpr &other);
    ~CSSliceExpr() override;

    void Serialize(CArchive &archive) override;
    // Folds the range in place.
    CSExpr *EvalStatic() override;
    void Iterate(CSExprIterHelper *helper) override;
    int IsGloballyStaticName() const override;
    int IsLocallyStaticName() const override;
    int IsGloballyStatic() const override;
    int IsVitalStatic() const override;
    CSExpr *Dup() const override { return new CSSliceExpr(*this); }
    // "prefix(range)"
    void PrintVhdl(std::ostream &out, int indent) const override;
    // The slice's array subtype (the base array type while the prefix is ambiguous).
    const CSType *IsTypeCompatible(const CSType *prefixType) override;
    std::string ExpectingType() const override { return "a 1 dimensional array"; }
    int IsLocallyStaticSuffix() const override;
    void ExtractSensitivitySuffix(CSExprArray *out) const override;

    CSExpr *GetRange() const { return m_range; }
    // Elaboration: the slice object, or a store or drive through it by the mode.
    CSEId CodeGen(CSElabInfo *info, const CSEId *target, int flags) override;
    // Deletes the old range.
    void SetRange(CSExpr *range);
    const CSType *MakeNewSliceType(const CSUCArrayType *array) const;

    static CSSliceTypeCreator *SliceTypeCreator; // installed by the analyser; not owned

protected:
    CSSliceExpr() = default; // dynamic creation

private:
    // Whether the range is of the index subtype's type.
    bool RangeMatches(const CSType *indexType, int finalise);

    CSExpr *m_range = nullptr; // owned
};

class CSSelectedExpr : public CSPrefixedExpr {
    DECLARE_SERIAL(CSSelectedExpr)

public:
    // Takes the prefix over; the suffix is the symbol of the identifier (or
    // CSSymTable::All), replaced by the record field once selected.
    CSSelectedExpr(CSExpr *prefix, CSSymbol *suffix);
    CSSelectedExpr(const CSSelectedExpr &other);

    void Serialize(CArchive &archive) override;
    void Iterate(CSExprIterHelper *helper) override;
    CSExpr *Dup() const override { return new CSSelectedExpr(*this); }
    // "prefix.suffix"
    void PrintVhdl(std::ostream &out, int indent) const override;
    // The field's type, or the designated type through an access value.
    const CSType *IsTypeCompatible(const CSType *prefixType) override;
    std::string ExpectingType() const override;

    CSSymbol *GetFieldSymbol() const { return m_suffix; }
    // Elaboration: a record field, or the object an access value designates.
    CSEId CodeGen(CSElabInfo *info, const CSEId *target, int flags) override;

protected:
    CSSelectedExpr() = default; // dynamic creation

private:
    bool IsAll() const;

    CSSymbol *m_suffix = nullptr; // not owned
};

// An index constraint: the discrete ranges of each dimension. Not kept in unit archives.
class CSIndexConstraint : public CSExpr {
    DECLARE_SERIAL(CSIndexConstraint)

public:
    explicit CSIndexConstraint(CSExprArray *indices) : m_indices(indices) {}
    ~CSIndexConstraint() override;

    // Nothing beyond the class record.
    void Serialize(CArchive &archive) override {}
    // Bad without ranges or with a bad one.
    void ResolveType() override;
    void Iterate(CSExprIterHelper *helper) override;
    void PrintVhdl(std::ostream &out, int indent) const override;

    CSExprArray *GetIndices() const { return m_indices; }
    // Hands the list to the caller.
    CSExprArray *ConsumeIndices();

protected:
    CSIndexConstraint() = default; // dynamic creation

private:
    CSExprArray *m_indices = nullptr; // owned
};
