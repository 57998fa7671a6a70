// Array types (LRM 93 3.2.1): CSUCArrayType, unconstrained, and CSCArrayType, constrained
// types and subtypes, with their predefined operators and the print widths of values.
#pragma once

#include <vector>

#include "VhdlTypes/CSType.h"

class CSExprArray;
class CSSymTable;

class CSUCArrayType : public CSType {
    DECLARE_SERIAL(CSUCArrayType)

public:
    // Takes the index type list over; added to the scope when one is given and, without
    // parent, declares its operators there.
    CSUCArrayType(const char *name, CSSymTable *scope, CSType *parent, CSType *element,
                  ::CSTypeArray *indexTypes);
    // The element and index types map to their copies during a table duplication.
    CSUCArrayType(const CSUCArrayType &other);
    ~CSUCArrayType() override; // deletes the index type list

    // The type part, the element type as a reference, the index types as an object.
    void Serialize(CArchive &archive) override;
    CSSymbol *Dup() const override { return new CSUCArrayType(*this); }
    // Elaboration supplies the bodies.
    void Elaborate(CSElabInfo *info) override;
    void CreateFrameObject(CSElabInfo *info, CSName *object) const override;
    // The dimension table of an unconstrained array from its index types' ranges.
    void ElabFromRangeTypes(CSElabInfo *info);
    int IsGloballyStatic() const override { return 1; }
    // Every index type is.
    int IsLocallyStatic() const override;
    // "TYPE name IS ARRAY (index RANGE <>) OF element;"
    void PrintVhdl(std::ostream &out, int indent) const override;
    // The element type's.
    int IsCharType() const override;
    // Also when the element type needs one.
    void SetTypeHaveUserResFunc() override;
    // The characters of the value in list output: a string's length, else the elements'
    // widths with separators and parentheses.
    int GetPrintWidth(CSRTComposite *value) const override;
    const char *HasAccessType() const override;
    const char *FindNonResolvedScalar() const override;
    using CSType::GetConstRange;
    // The 1-based dimension's index type's range.
    int GetConstRange(int &left, int &right, int &direction, int dimension) const override;

    CSType *GetElementType() const { return m_element; }
    CSType *GetElementBaseType() const;
    int GetNumDimensions() const;
    // Dimension i, counted from 0; null outside the dimensions.
    CSType *GetRangeType(int i) const;
    CSType *GetRangeBaseType(int i) const;

    static int ForceNonSignal; // read and set by elaboration

protected:
    CSUCArrayType() = default; // dynamic creation
    WORD GetKindBits() const override { return CSTypeArray | CSTypeUnConstrained; }

    void MakeImplicitFunctions(CSSymTable *scope);
    // Elaborates the parent, index and element types that are not elaborated yet.
    void ElaborateParts(CSElabInfo *info);
    // "(a, b)" of the dimensions as each prints itself.
    template <class Dimension> void PrintDimensions(std::ostream &out, Dimension dimension) const;

private:
    CSType *m_element = nullptr;           // not owned
    ::CSTypeArray *m_indexTypes = nullptr; // owned list; the types are not
};

class CSCArrayType : public CSUCArrayType {
    DECLARE_SERIAL(CSCArrayType)

public:
    // The unconstrained array's construction, then the ranges (taken over): finalized when
    // they fold.
    CSCArrayType(const char *name, CSSymTable *scope, CSType *parent, CSType *element,
                 ::CSTypeArray *indexTypes, CSExprArray *ranges);
    CSCArrayType(const CSCArrayType &other);
    ~CSCArrayType() override; // deletes the range list

    // The array part, then the index ranges as an object.
    void Serialize(CArchive &archive) override;
    CSSymbol *Dup() const override { return new CSCArrayType(*this); }
    // Those of the ranges.
    int IsGloballyStatic() const override;
    int IsLocallyStatic() const override;
    // "TYPE name IS ARRAY (index RANGE l TO r) OF element;" or "SUBTYPE name IS t (l TO r);"
    void PrintVhdl(std::ostream &out, int indent) const override;
    using CSUCArrayType::GetConstRange;
    // The positions of the 1-based dimension's bounds.
    int GetConstRange(int &left, int &right, int &direction, int dimension) const override;
    CSExpr *GetRangeConstraint(int dimension) const override;

    CSExprArray *GetRanges() const { return m_ranges; }

    // Elaboration supplies the bodies. A slice type is elaborated where it is used, through
    // DoElaborate.
    void Elaborate(CSElabInfo *info) override;
    void CreateFrameObject(CSElabInfo *info, CSName *object) const override;
    void DoElaborate(CSElabInfo *info);
    // The index checks of the dimensions; generated[i] is set for a dimension whose range
    // is computed by code, which is checked by code too.
    void ArraySubtypeChecks(CSElabInfo *info, const std::vector<bool> &generated);

protected:
    CSCArrayType() = default; // dynamic creation
    WORD GetKindBits() const override { return CSTypeArray; }

private:
    CSExprArray *m_ranges = nullptr; // owned, one range a dimension
};

inline void CSReadSymbolRef(CArchive &archive, CSUCArrayType *&type)
{
    CSReadSymbolRefOf(archive, type, RUNTIME_CLASS(CSUCArrayType));
}
