// CSPackage and CSPackageBody: package declarations and package bodies as design units,
// and their elaboration before a design is elaborated.
#include "VhdlBase/CSPackage.h"

#include <ctime>
#include <vector>

#include "Common/CSStringHash.h"
#include "Platform/ClassCast.h"
#include "Expressions/CSExpr.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/VhdlBaseInternal.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlVM/CSElabInfo.h"

IMPLEMENT_SERIAL(CSPackage, CSDesignUnit, VERSIONABLE_SCHEMA | 2)
IMPLEMENT_SERIAL(CSPackageBody, CSPackage, VERSIONABLE_SCHEMA | 4)

namespace {

// CSPackageBody version that finds its full name in the design-unit record.
constexpr unsigned kBodyFullNameVersion = 3;
// CSPackageBody version that stores the values of the deferred constants it completes after
// the regions (older bodies hold them in the package's region).
constexpr unsigned kBodyValuesLastVersion = 4;

// The deferred constants of the package's region that the body completes (LRM 93 4.3.1.1).
std::vector<CSConstant *> BodyCompletedConstants(const CSSymTable *table)
{
    std::vector<CSConstant *> found;
    const CSSymHash *symbols = table ? table->GetLocalSymbols() : nullptr;
    for (int i = 0; symbols && i < symbols->GetSize(); ++i) {
        auto *constant = CLASS_CAST(CSConstant, symbols->GetAt(i));
        if (constant && constant->IsBodyCompleted() && constant->GetDefaultValue())
            found.push_back(constant);
    }
    return found;
}

// Takes the values of the constants off while the regions are stored, and puts them back.
class DetachedValues {
public:
    explicit DetachedValues(const std::vector<CSConstant *> &constants) : m_constants(constants)
    {
        for (CSConstant *constant : m_constants)
            m_values.push_back(constant->ReplaceDefaultValue(nullptr));
    }
    ~DetachedValues()
    {
        for (size_t i = 0; i < m_constants.size(); ++i)
            m_constants[i]->ReplaceDefaultValue(m_values[i]);
    }
    DetachedValues(const DetachedValues &) = delete;
    DetachedValues &operator=(const DetachedValues &) = delete;

    const std::vector<CSExpr *> &Values() const { return m_values; }

private:
    const std::vector<CSConstant *> &m_constants;
    std::vector<CSExpr *> m_values;
};

// The constant of the package's region that a stored value completes: a deferred constant
// of the package marked as completed by the body and still without a value.
CSConstant *ConstantToComplete(const CSSymTable *table, DWORD id)
{
    CSSymbol *symbol = table->FindSymbolById(id);
    auto *constant = dynamic_cast<CSConstant *>(symbol);
    if (!constant || constant->GetSymOwner() != table ||
        constant->GetRuntimeClass() != RUNTIME_CLASS(CSConstant) || constant->IsAlias() ||
        !constant->IsBodyCompleted() || constant->GetDefaultValue())
        throw CArchiveException(CArchiveException::genericException);
    return constant;
}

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

CString CSPackage::GetPathLabel() const
{
    return ":" + GetLibrary()->GetName() + ":" + GetPrimaryName() + ":";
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
        const char *interned = CSStringHash::Get(GetPathLabel());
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

// The values of the deferred constants that the body completes come after both regions:
// such a value may call or name what only the body declares, and read inside the package's
// region it would pull in the body's region while that region's reading is not done.
void CSPackageBody::Serialize(CArchive &archive)
{
    if (archive.IsStoring()) {
        const std::vector<CSConstant *> completed = BodyCompletedConstants(GetSymbolTable());
        const DetachedValues detached(completed);
        CSPackage::Serialize(archive);
        archive.WriteCount(static_cast<DWORD>(completed.size()));
        for (size_t i = 0; i < completed.size(); ++i) {
            archive << static_cast<DWORD>(completed[i]->GetId());
            archive.WriteObject(detached.Values()[i]);
        }
        return;
    }
    CSPackage::Serialize(archive);
    const unsigned version = VhdlBaseStoredVersion(archive, RUNTIME_CLASS(CSPackageBody));
    if (version < kBodyFullNameVersion)
        m_strFullName = GetName() + "(body)";
    if (version < kBodyValuesLastVersion)
        return;
    for (DWORD count = archive.ReadCount(); count > 0; --count) {
        DWORD id = 0;
        archive >> id;
        CSConstant *constant = ConstantToComplete(GetSymbolTable(), id);
        CSExpr *value = nullptr;
        archive >> value;
        if (!value)
            throw CArchiveException(CArchiveException::genericException);
        constant->SetDefaultValue(value);
    }
}

void CSPackageBody::PrintVhdl(std::ostream &out) const
{
    out << "PACKAGE BODY " << GetName() << " IS" << std::endl;
    CSDesignUnit::PrintVhdl(out);
    out << "END PACKAGE BODY " << GetName() << ";" << std::endl << std::endl;
}
