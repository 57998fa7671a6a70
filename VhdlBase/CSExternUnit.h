// CSExternUnit and CSExternUnitArray: the units a design unit depends on, as its archive
// records them, found again and checked for recompilation when the archive is read.
#pragma once

#include "Common/CSObject.h"
#include "Platform/CArray.h"
#include "Platform/CString.h"
#include "VhdlBase/CSDesignUnit.h"

class CSExternUnit : public CSObject {
    DECLARE_SERIAL(CSExternUnit)

public:
    CSExternUnit(const CSExternUnit &other) = default;
    CSExternUnit &operator=(const CSExternUnit &) = delete;
    void Serialize(CArchive &archive) override;

    CSDesignUnit *GetDesignUnit() const { return m_pUnit; }
    LONG GetTime() const { return m_lTime; }
    const CString &GetLibName() const { return m_strLibName; }
    const CString &GetFullName() const { return m_strFullName; }

protected:
    friend class CSDesignUnit;
    friend class CSLibrary;

    explicit CSExternUnit(CSDesignUnit *unit);
    CSExternUnit() = default; // dynamic creation
    void SetTime(LONG time) { m_lTime = time; }
    // Finds the unit of a record just read and checks that it was not recompiled since;
    // anything wrong is reported and ends the read with the archive exception.
    void FindUnit(CSDesignUnitType kind, CArchive &archive, int inWork);

private:
    CString m_strLibName; // logical name of the unit's library
    CString m_strFullName;
    LONG m_lTime = 0;                // the unit's compile time when the entry was made
    CSDesignUnit *m_pUnit = nullptr; // not owned
};

// Owns its entries.
class CSExternUnitArray : public CTypedPtrArray<CObArray, CSExternUnit *> {
    DECLARE_SERIAL(CSExternUnitArray)

public:
    CSExternUnitArray() = default;
    CSExternUnitArray(const CSExternUnitArray &) = delete;
    CSExternUnitArray &operator=(const CSExternUnitArray &) = delete;
    ~CSExternUnitArray() override;
    void Serialize(CArchive &archive) override;

    // A new list with a copy of each entry (same units, same times).
    CSExternUnitArray *Dup() const;
};
