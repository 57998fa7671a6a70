// CSUnitName, a unit of a physical type (LRM 93 3.1.3): its value in primary units and its
// place in its type.
#pragma once

#include "Platform/CString.h"
#include "VhdlTypes/CSName.h"

class CSPhysicalType;

class CSUnitName : public CSName {
    DECLARE_SERIAL(CSUnitName)

public:
    // No type and no physical type yet: the physical type sets it when it adds the unit.
    CSUnitName(const char *name, int position, LONGLONG multiplier);
    // During a table duplication the physical type maps to its copy.
    CSUnitName(const CSUnitName &other);

    // The name part, the multiplier (low word first), the physical type as a reference
    // and, from schema 2 on, the position.
    void Serialize(CArchive &archive) override;
    CSSymbol *Dup() const override { return new CSUnitName(*this); }
    int IsGloballyStatic() const override { return 1; }
    int IsLocallyStatic() const override { return 1; }
    CSEntityTag GetEntityTag() const override { return CSTagUnits; }
    int IsUnitName() const override { return 1; }
    int IsVhdlObject() const override { return 0; }

    LONGLONG GetUnitMultiplier() const { return m_multiplier; }
    // The multiplier as signed decimal text.
    CString GetUnitMultiplierStr() const;
    // The unit's index in its type; -1 for a unit of a schema-1 archive until its type
    // numbers the units.
    int GetUnitPos() const { return m_position; }
    CSPhysicalType *GetPhysicalType() const { return m_physicalType; }

protected:
    friend class CSPhysicalType;
    CSUnitName() = default; // dynamic creation
    void SetUnitPos(int position) { m_position = position; }
    void SetPhysicalType(CSPhysicalType *type) { m_physicalType = type; }

private:
    LONGLONG m_multiplier = 0;                // the unit's value in primary units
    CSPhysicalType *m_physicalType = nullptr; // the physical type whose unit it is; not owned
    LONG m_position = -1;
};
