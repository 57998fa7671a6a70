// CSPackage and CSPackageBody: package declarations and package bodies as design units,
// and their elaboration before a design is elaborated.
#pragma once

#include "VhdlBase/CSDesignUnit.h"

class CSElabInfo;

class CSPackage : public CSDesignUnit {
    DECLARE_SERIAL(CSPackage)

public:
    // A null library means the work library.
    CSPackage(const char *name, CSLibrary *library);
    ~CSPackage() override = default;

    void Serialize(CArchive &archive) override;
    void PrintVhdl(std::ostream &out) const override;
    CSEntityTag GetEntityTag() const override { return CSTagPackage; }
    CSDesignUnit *Dup() const override;
    int IsPackageUnit() const override { return 1; }

    int IsElaborated() const { return m_bElaborated; }
    // The instance path of the package's declarations, ":library:package:" (LRM 93 14.1):
    // also the package's own 'PATH_NAME and 'INSTANCE_NAME.
    CString GetPathLabel() const;
    // Elaborates the package's regions in the current phase of elab; the package counts as
    // elaborated after the second phase.
    void Elaborate(CSElabInfo *elab);
    // The symbols declared in the package's region and, for a body, in its body region.
    int ApproxSymbolCount() const;

protected:
    CSPackage(const CSPackage &other);
    CSPackage() { SetType(CSUnitPackage); } // dynamic creation

private:
    BYTE m_bElaborated = 0;
};

class CSPackageBody : public CSPackage {
    DECLARE_SERIAL(CSPackageBody)

public:
    // A body starts as a copy of its package: name, library, source, dependencies and a
    // duplicate of the package's region, under which the body's own region goes.
    explicit CSPackageBody(CSPackage *package);
    ~CSPackageBody() override = default;

    void Serialize(CArchive &archive) override;
    void SetFullName(const char *fullName) override { m_strFullName = fullName; }
    void PrintVhdl(std::ostream &out) const override;
    const CString &GetFullName() const override { return m_strFullName; }
    CSDesignUnit *Dup() const override;

protected:
    CSPackageBody(const CSPackageBody &other);
    CSPackageBody() { SetType(CSUnitPackageBody); } // dynamic creation

private:
    CString m_strFullName; // the package name followed by "(body)"
};
