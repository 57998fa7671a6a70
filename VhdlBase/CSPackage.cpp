// CSPackage and CSPackageBody: package declarations and package bodies as design units,
// and their elaboration before a design is elaborated.
#include "VhdlBase/CSPackage.h"

#include <ctime>

#include "Common/CSStringHash.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/VhdlBaseInternal.h"
#include "VhdlVM/CSElabInfo.h"

IMPLEMENT_SERIAL(CSPackage, CSDesignUnit, VERSIONABLE_SCHEMA | 2)
IMPLEMENT_SERIAL(CSPackageBody, CSPackage, VERSIONABLE_SCHEMA | 3)

namespace {

// CSPackageBody version that finds its full name in the design-unit record.
constexpr unsigned kBodyFullNameVersion = 3;

} // namespace

CSPackage::CSPackage(const char *name, CSLibrary *library) : CSDesignUnit(name, library)
{
    SetType(CSUnitPackage);
}

CSPackage::CSPackage(const CSPackage &other)
    : CSDesignUnit(other), m_bElaborated(other.m_bElaborated)
{
}

CSDesignUnit *CSPackage::Dup() const
{
    auto *copy = new CSPackage(*this);
    CSSymTable::DupDone();
    return copy;
}

void CSPackage::Serialize(CArchive &archive)
{
    CSDesignUnit::Serialize(archive);
    if (archive.IsStoring()) {
        archive << m_bElaborated;
        return;
    }
    BYTE elaborated = 0;
    archive >> elaborated;
    m_bElaborated = elaborated ? 1 : 0;
}

void CSPackage::PrintVhdl(std::ostream &out) const
{
    out << "PACKAGE " << GetName() << " IS" << std::endl;
    CSDesignUnit::PrintVhdl(out);
    out << "END PACKAGE " << GetName() << ";" << std::endl << std::endl;
}

void CSPackage::Elaborate(CSElabInfo *elab)
{
    const bool secondPhase = elab->GetPhase() == 1;
    m_bElaborated = secondPhase ? 1 : 0;
    CSSymTable *table = GetSymbolTable();
    CSSymTable *body = GetThisUnitSymTable();
    if (!table)
        return;
    const bool separateBody = body && body != table;
    if (!secondPhase) {
        // The instance path of the package's declarations: ":library:package:".
        CString label = ":" + GetLibrary()->GetName() + ":" + GetPrimaryName() + ":";
        const char *interned = CSStringHash::Get(label);
        table->SetLabel(interned);
        if (separateBody)
            body->SetLabel(interned);
    }
    table->Elaborate(elab, 0);
    if (separateBody)
        body->Elaborate(elab, 0);
}

int CSPackage::ApproxSymbolCount() const
{
    CSSymTable *table = GetSymbolTable();
    CSSymTable *body = GetThisUnitSymTable();
    int count = table ? table->GetLocalSymbolCount() : 0;
    if (body && body != table)
        count += body->GetLocalSymbolCount();
    return count;
}

CSPackageBody::CSPackageBody(CSPackage *package)
    : CSPackage(*package), m_strFullName(package->GetName() + "(body)")
{
    SetType(CSUnitPackageBody);
    SetTime(static_cast<LONG>(std::time(nullptr)));
    CSSymTable::DupDone();
}

CSPackageBody::CSPackageBody(const CSPackageBody &other)
    : CSPackage(other), m_strFullName(other.m_strFullName)
{
}

CSDesignUnit *CSPackageBody::Dup() const
{
    auto *copy = new CSPackageBody(*this);
    CSSymTable::DupDone();
    return copy;
}

void CSPackageBody::Serialize(CArchive &archive)
{
    CSPackage::Serialize(archive);
    if (archive.IsLoading() &&
        VhdlBaseStoredVersion(archive, RUNTIME_CLASS(CSPackageBody)) < kBodyFullNameVersion)
        m_strFullName = GetName() + "(body)";
}

void CSPackageBody::PrintVhdl(std::ostream &out) const
{
    out << "PACKAGE BODY " << GetName() << " IS" << std::endl;
    CSDesignUnit::PrintVhdl(out);
    out << "END PACKAGE BODY " << GetName() << ";" << std::endl << std::endl;
}
