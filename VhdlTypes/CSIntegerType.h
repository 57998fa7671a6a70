// The numeric scalar types: CSIntegerType, CSRealType and CSPhysicalType, an integer type
// with units (LRM 93 3.1.2 to 3.1.4), each with its range and predefined operators.
#pragma once

#include "VhdlTypes/CSType.h"

class CSSymTable;
class CSUnitName;

class CSIntegerType : public CSType {
    DECLARE_SERIAL(CSIntegerType)

public:
    // Takes the range over; finalized when STANDARD is being built or the range folds.
    // With a scope the type is added to it and, without parent, declares its operators.
    CSIntegerType(const char *name, CSSymTable *scope, CSType *parent, CSExpr *range);
    CSIntegerType(const CSIntegerType &other);
    ~CSIntegerType() override; // deletes the range

    // The type part, then the range as an object (null allowed).
    void Serialize(CArchive &archive) override;
    CSSymbol *Dup() const override { return new CSIntegerType(*this); }
    // Those of the range; 1 without range.
    int IsGloballyStatic() const override;
    int IsLocallyStatic() const override;
    // "TYPE name IS RANGE l TO r;" or "SUBTYPE name IS parent RANGE l TO r;"
    void PrintVhdl(std::ostream &out, int indent) const override;
    int GetPrintWidth(CSRTComposite *value) const override { return GetMaxWidth(); }
    using CSType::GetConstRange;
    // The values of the two integer literal bounds.
    int GetConstRange(int &left, int &right, int &direction, int dimension) const override;
    CSExpr *GetRangeConstraint(int dimension) const override { return m_range; }
    // The range record (a physical type's too); elaboration supplies the bodies.
    void Elaborate(CSElabInfo *info) override;
    void CreateFrameObject(CSElabInfo *info, CSName *object) const override;

    // Deletes the old range and takes the new one.
    void SetRangeConstraint(CSExpr *range);
    static int GetMaxWidth() { return 11; }

protected:
    CSIntegerType() = default; // dynamic creation
    // No kind bits and no scope (the physical type's base).
    CSIntegerType(const char *name, CSType *parent, CSExpr *range);
    WORD GetKindBits() const override { return CSTypeInteger; }

    void MakeImplicitFunctions(CSSymTable *scope);
    // Adds the type to the scope and, for a type without parent, declares its operators.
    void Declare(CSSymTable *scope);
    // "RANGE" and the range, when there is one.
    void PrintRange(std::ostream &out) const;

private:
    CSExpr *m_range = nullptr; // owned; as a rule a range of literals once folded
};

class CSRealType : public CSType {
    DECLARE_SERIAL(CSRealType)

public:
    CSRealType(const char *name, CSSymTable *scope, CSType *parent, CSExpr *range);
    CSRealType(const CSRealType &other);
    ~CSRealType() override; // deletes the range

    // The type part, then the range as an object (null allowed).
    void Serialize(CArchive &archive) override;
    CSSymbol *Dup() const override { return new CSRealType(*this); }
    int IsGloballyStatic() const override;
    int IsLocallyStatic() const override;
    void PrintVhdl(std::ostream &out, int indent) const override;
    int GetPrintWidth(CSRTComposite *value) const override { return GetMaxWidth(); }
    using CSType::GetConstRange;
    // The values of the two real literal bounds.
    int GetConstRange(double &left, double &right, int &direction) const override;
    CSExpr *GetRangeConstraint(int dimension) const override { return m_range; }
    // Elaboration supplies the bodies.
    void Elaborate(CSElabInfo *info) override;
    void CreateFrameObject(CSElabInfo *info, CSName *object) const override;

    void SetRangeConstraint(CSExpr *range);
    static int GetMaxWidth() { return 20; }

protected:
    CSRealType() = default; // dynamic creation
    WORD GetKindBits() const override { return CSTypeReal; }

    void MakeImplicitFunctions(CSSymTable *scope);

private:
    CSExpr *m_range = nullptr; // owned
};

class CSPhysicalType : public CSIntegerType {
    DECLARE_SERIAL(CSPhysicalType)

public:
    // No units yet: the declaration adds them (AddUnit).
    CSPhysicalType(const char *name, CSSymTable *scope, CSType *parent, CSExpr *range);
    // The unit list is copied (its members mapped during a table duplication).
    CSPhysicalType(const CSPhysicalType &other);
    ~CSPhysicalType() override; // deletes the unit list, not the units

    // The integer part, then the unit list as an object. Units written without positions
    // are numbered in list order.
    void Serialize(CArchive &archive) override;
    CSSymbol *Dup() const override { return new CSPhysicalType(*this); }
    // The range, then the UNITS block with every unit in primary units.
    void PrintVhdl(std::ostream &out, int indent) const override;
    int GetPrintWidth(CSRTComposite *value) const override { return GetMaxWidth(); }
    using CSIntegerType::GetConstRange;
    // Each bound a physical literal, or an integer literal widened.
    int GetConstRange(LONGLONG &left, LONGLONG &right, int &direction) const override;

    // Appends the unit and makes this type its physical type.
    void AddUnit(CSUnitName *unit);
    // Units of the type's own list, else of its base type's; null or 0 without any.
    CSUnitName *GetPrimaryUnitName() const { return GetUnit(0); }
    CSUnitName *GetUnit(int index) const;
    // The last unit of that name.
    CSUnitName *GetUnit(const char *name) const;
    // The unit itself when it is one of the list.
    CSUnitName *GetUnit(const CSUnitName *unit) const;
    int GetSize() const;
    static int GetMaxWidth() { return 23; }

protected:
    CSPhysicalType() = default; // dynamic creation
    WORD GetKindBits() const override { return CSTypePhysical; }

private:
    const CSSymbolArray *Units() const;

    CSSymbolArray *m_units = nullptr; // the list is owned, its units belong to the region
};

inline void CSReadSymbolRef(CArchive &archive, CSPhysicalType *&type)
{
    CSReadSymbolRefOf(archive, type, RUNTIME_CLASS(CSPhysicalType));
}
