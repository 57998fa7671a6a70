// Use-clause items (LIBRARY and USE clauses): matching names, covering, printing and
// archiving, and CSUseContext, the items of one region.
#include "VhdlBase/CSUseItem.h"

#include <algorithm>
#include <cstring>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSSymTable.h"

IMPLEMENT_SERIAL(CSUseItem, CSSymbol, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSUseLibUnit, CSUseItem, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSUseLibUnitItem, CSUseLibUnit, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSUseContext, CSSymbolArray, 1)

namespace {

const CSError MsgNoLibrary(CSErr_Error, "CSLIB0004", "Could not find library '%s'");

// The unit kind byte of the archive: 0 for USE lib.ALL, else the kind plus one.
constexpr BYTE kNoUnitKind = 0;
constexpr BYTE kPackageKind = CSUnitPackage + 1;
constexpr BYTE kLastUnitKind = CSUnitConfiguration + 1;

// Exact: the analyser hands lower-cased names. Every lookup that reaches the use clauses
// compares through here, so no copy of either text is made.
bool SameText(const char *a, const char *b)
{
    return a && b && std::strcmp(a, b) == 0;
}

// The unit of that name, when it is of the kind the archive named.
CSDesignUnit *FindUnitOfKind(const CString &library, const CString &fullName, int kind)
{
    CSDesignUnit *unit = CSLibraries::FindUnit(library, fullName);
    return unit && unit->GetType() == kind ? unit : nullptr;
}

} // namespace

// ---------------------------------------------------------------- LIBRARY clauses

CSUseItem::CSUseItem(CSLibrary *library) : m_pLibrary(library)
{
    MakeUseItem();
}

void CSUseItem::Serialize(CArchive &archive)
{
    CSSymbol::Serialize(archive);
    if (archive.IsStoring()) {
        archive << m_pLibrary->GetName();
        return;
    }
    CString name;
    archive >> name;
    m_pLibrary = CSLibraries::FindLibrary(name);
    if (!m_pLibrary) {
        MsgNoLibrary.PrintSource(nullptr, static_cast<const char *>(name));
        throw CArchiveException(CArchiveException::genericException);
    }
}

CSSymbol *CSUseItem::Dup() const
{
    return new CSUseItem(m_pLibrary);
}

void CSUseItem::PrintVhdl(std::ostream &out, int indent) const
{
    IndentVhdl(out, indent);
    out << "LIBRARY " << m_pLibrary->GetName() << ";" << std::endl;
}

int CSUseItem::IsCoverred(const CSUseItem *other) const
{
    return other->GetLibrary() == m_pLibrary;
}

int CSUseItem::MatchName(const char *name, CSObject *&object, int &isSymbol, CSSymbol *)
{
    isSymbol = 0;
    // The work library answers to its own name and to "work" (the analyser lower-cases).
    if (SameText(name, m_pLibrary->GetName()) ||
        (m_pLibrary->IsWorkLib() && SameText(name, "work"))) {
        object = m_pLibrary;
        return 1;
    }
    object = nullptr;
    return 0;
}

bool CSUseItem::ListLibraryOrUnitNames(std::vector<const CString *> &names) const
{
    static const CString work("work");
    names.push_back(&m_pLibrary->GetName());
    names.push_back(&work);
    return true;
}

// ---------------------------------------------------------------- USE lib.unit and lib.ALL

CSUseLibUnit::CSUseLibUnit(CSLibrary *library, CSDesignUnit *unit)
    : CSUseItem(library), m_pUnit(unit)
{
}

void CSUseLibUnit::Serialize(CArchive &archive)
{
    CSUseItem::Serialize(archive);
    if (archive.IsStoring()) {
        BYTE kind = m_pUnit ? static_cast<BYTE>(m_pUnit->GetType() + 1) : kNoUnitKind;
        archive << kind;
        if (m_pUnit)
            archive << m_pUnit->GetFullName();
        return;
    }
    BYTE kind = 0;
    archive >> kind;
    m_pUnit = nullptr;
    if (kind == kNoUnitKind)
        return;
    if (kind > kLastUnitKind)
        throw CArchiveException(CArchiveException::genericException);
    CString fullName;
    archive >> fullName;
    const CString &library = GetLibrary()->GetName();
    // Outside the analyser a package clause binds to the package's body when there is one.
    if (!CSCompiling && kind == kPackageKind)
        m_pUnit = FindUnitOfKind(library, fullName + "(body)", CSUnitPackageBody);
    if (!m_pUnit)
        m_pUnit = FindUnitOfKind(library, fullName, kind - 1);
    if (!m_pUnit) {
        CSLibraries::ReportMissingUnit(library, fullName, nullptr);
        throw CArchiveException(CArchiveException::genericException);
    }
}

CSSymbol *CSUseLibUnit::Dup() const
{
    return new CSUseLibUnit(GetLibrary(), m_pUnit);
}

void CSUseLibUnit::PrintUse(std::ostream &out, int indent) const
{
    IndentVhdl(out, indent);
    out << "USE " << GetLibrary()->GetName() << "."
        << (m_pUnit ? static_cast<const char *>(m_pUnit->GetName()) : "ALL");
}

void CSUseLibUnit::PrintVhdl(std::ostream &out, int indent) const
{
    PrintUse(out, indent);
    out << ";" << std::endl;
}

int CSUseLibUnit::IsCoverred(const CSUseItem *other) const
{
    auto *use = dynamic_cast<const CSUseLibUnit *>(other);
    return use && use->GetLibrary() == GetLibrary() && (!m_pUnit || m_pUnit == use->m_pUnit);
}

int CSUseLibUnit::MatchName(const char *name, CSObject *&object, int &isSymbol, CSSymbol *)
{
    isSymbol = 0;
    object = nullptr;
    if (!m_pUnit)
        return GetLibrary()->FindCatalogUnit(name) >= 0 ? 1 : 0;
    if (!SameText(name, m_pUnit->GetFullName()))
        return 0;
    object = m_pUnit;
    return 1;
}

bool CSUseLibUnit::ListLibraryOrUnitNames(std::vector<const CString *> &names) const
{
    if (!m_pUnit)
        return false;
    names.push_back(&m_pUnit->GetFullName());
    return true;
}

CSUnitServices *CSUseLibUnit::GetUnitServices() const
{
    return m_pUnit;
}

// ---------------------------------------------------------------- USE lib.unit.item

CSUseLibUnitItem::CSUseLibUnitItem(CSDesignUnit *unit, CSSymbol *symbol)
    : CSUseLibUnit(unit->GetLibrary(), unit), m_pSymbol(symbol)
{
}

void CSUseLibUnitItem::Serialize(CArchive &archive)
{
    CSUseLibUnit::Serialize(archive);
    if (archive.IsStoring()) {
        CSWriteSymbolRef(archive, m_pSymbol);
        return;
    }
    // USE lib.unit.item and USE lib.unit.ALL always name a unit.
    if (!GetUnit())
        throw CArchiveException(CArchiveException::genericException);
    CSReadSymbolRef(archive, m_pSymbol);
}

CSSymbol *CSUseLibUnitItem::Dup() const
{
    return new CSUseLibUnitItem(GetUnit(), m_pSymbol);
}

void CSUseLibUnitItem::PrintVhdl(std::ostream &out, int indent) const
{
    PrintUse(out, indent);
    out << "." << (m_pSymbol ? m_pSymbol->GetNameStr() : "ALL") << ";" << std::endl;
}

int CSUseLibUnitItem::IsCoverred(const CSUseItem *other) const
{
    auto *use = dynamic_cast<const CSUseLibUnitItem *>(other);
    return use && use->GetLibrary() == GetLibrary() && use->GetUnit() == GetUnit() &&
           (!m_pSymbol || m_pSymbol == use->m_pSymbol);
}

int CSUseLibUnitItem::MatchName(const char *name, CSObject *&object, int &isSymbol, CSSymbol *set)
{
    if (!m_pSymbol) {
        isSymbol = 0;
        object = GetUnit();
        return -1; // the lookup searches the unit's root region
    }
    if (!SameText(name, m_pSymbol->GetNameStr())) {
        object = nullptr;
        isSymbol = 0;
        return 0;
    }
    // A subprogram brings all its homographs of the unit along.
    if (m_pSymbol->IsSubprogram()) {
        CSSymTable *region = GetUnit()->GetSymbolTable();
        object = region ? region->LookupHere(name, set) : nullptr;
    } else {
        object = m_pSymbol;
    }
    isSymbol = 1;
    return object ? 1 : 0;
}

// ---------------------------------------------------------------- the items of a region

CSUseContext::~CSUseContext()
{
    for (int i = GetUpperBound(); i >= 0; --i)
        delete GetAt(i);
}

void CSUseContext::Serialize(CArchive &archive)
{
    // The destructor deletes the items; a delete flag as well would delete them twice.
    if (archive.IsLoading()) {
        SetDeleteFlag(0);
        m_namesListed = false;
    }
    SerializeSymbols(archive, Elements::owned);
}

CSUseItem *CSUseContext::Lookup(const CSUseItem *item) const
{
    for (int i = GetUpperBound(); i >= 0; --i) {
        CSUseItem *existing = GetAt(i);
        if (existing->GetRuntimeClass() == item->GetRuntimeClass() && existing->IsCoverred(item))
            return existing;
    }
    return nullptr;
}

bool CSUseContext::MayNameLibraryOrUnit(const char *name) const
{
    if (!m_namesListed) {
        m_libraryOrUnitNames.clear();
        m_anyName = false;
        for (int i = 0; i < GetSize(); ++i) {
            if (!GetAt(i)->ListLibraryOrUnitNames(m_libraryOrUnitNames))
                m_anyName = true;
        }
        std::sort(m_libraryOrUnitNames.begin(), m_libraryOrUnitNames.end());
        m_libraryOrUnitNames.erase(
            std::unique(m_libraryOrUnitNames.begin(), m_libraryOrUnitNames.end()),
            m_libraryOrUnitNames.end());
        m_namesListed = true;
    }
    if (m_anyName)
        return true;
    // The name may not be interned yet (a token's text): compared by text, the first
    // character first.
    for (const CString *listed : m_libraryOrUnitNames) {
        const char *text = *listed;
        if (text[0] == name[0] && std::strcmp(text, name) == 0)
            return true;
    }
    return false;
}

void CSUseContext::PrintVhdl(std::ostream &out, int indent) const
{
    for (int i = 0; i < GetSize(); ++i)
        GetAt(i)->PrintVhdl(out, indent);
}
