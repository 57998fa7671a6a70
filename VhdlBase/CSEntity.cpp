// Entities and architectures: construction from the entity, interface lists and port
// lookups, printing, the archive records, and the generic overrides.
#include "VhdlBase/CSEntity.h"

#include <cstring>
#include <ctime>

#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/VhdlBaseInternal.h"
#include "VhdlStmt/CSStatement.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlTypes/CSType.h"

// Implements entities and architectures. An entity owns its generic list, port list and
// statements. An architecture starts as a copy of its entity, with the region, lists and
// statements duplicated, and adds its own name symbol and the full name "entity(architecture)".
// Serialize runs the CSDesignUnit record, then the entity part, then the architecture part, so
// loading reads the fields in the order storing wrote them. Both kinds print through
// PrintInterfaceAndBody. Generic overrides own their parsed expression and duplicate it whenever
// they are copied.
IMPLEMENT_SERIAL(CSEntity, CSDesignUnit, VERSIONABLE_SCHEMA | 2)
IMPLEMENT_SERIAL(CSArchitecture, CSEntity, VERSIONABLE_SCHEMA | 3)

namespace {

// CSArchitecture version that finds its full name in the design-unit record.
constexpr unsigned kArchFullNameVersion = 3;
// Bits of the architecture's stored flag byte.
constexpr BYTE kStoredAccess = 0x1;
// These stored bits differ from the in-memory k... flags, so Serialize translates them: access
// plus files is 0xC in m_dwFlags and the byte 0x3 on disk.
constexpr BYTE kStoredFiles = 0x2;
// The id that the duplication maps to a unit's second name symbol.
constexpr DWORD kSecondarySymbolId = 1;

// Treats a missing list as empty, so callers need no null test before counting.
int ListSize(const CSFormalParams *list)
{
    return list ? list->GetSize() : 0;
}

} // namespace

// ---------------------------------------------------------------------------------------
// CSEntity

CSEntity::CSEntity()
{
    SetType(CSUnitEntity);
}

CSEntity::CSEntity(const char *name, CSLibrary *library) : CSDesignUnit(name, library)
{
    SetType(CSUnitEntity);
}

// Duplicates each list that exists, as part of a duplication that stays open until the caller
// calls CSSymTable::DupDone.
CSEntity::CSEntity(const CSEntity &other)
    : CSDesignUnit(other), m_pGenerics(other.m_pGenerics ? other.m_pGenerics->Dup() : nullptr),
      m_pPorts(other.m_pPorts ? other.m_pPorts->Dup() : nullptr),
      m_pStatements(other.m_pStatements ? other.m_pStatements->Dup() : nullptr),
      m_nVitalLevel(other.m_nVitalLevel), m_nNccGenerics(other.m_nNccGenerics)
{
}

CSEntity::~CSEntity()
{
    delete m_pGenerics;
    delete m_pPorts;
    delete m_pStatements;
}

CSDesignUnit *CSEntity::Dup() const
{
    auto *copy = new CSEntity(*this);
    CSSymTable::DupDone();
    return copy;
}

// Passing the current list again keeps it. Passing null deletes the current list and leaves none.
void CSEntity::SetGenerics(CSFormalParams *generics)
{
    if (generics != m_pGenerics)
        delete m_pGenerics;
    m_pGenerics = generics;
}

void CSEntity::SetPorts(CSFormalParams *ports)
{
    if (ports != m_pPorts)
        delete m_pPorts;
    m_pPorts = ports;
}

// Empties the later list before deleting it, so its statements stay reachable only through
// m_pStatements. Passing the current list again is a no-op, so it is never appended to itself.
void CSEntity::SetStatements(CSStatementArray *statements)
{
    if (!statements || statements == m_pStatements)
        return;
    if (!m_pStatements) {
        m_pStatements = statements;
        return;
    }
    m_pStatements->Append(*statements);
    statements->RemoveAll();
    delete statements;
}

int CSEntity::HasGenerics() const
{
    return ListSize(m_pGenerics) ? 1 : 0;
}

int CSEntity::HasPorts() const
{
    return ListSize(m_pPorts) ? 1 : 0;
}

int CSEntity::HasUnConstrainedPorts() const
{
    // ListSize is re-evaluated on each pass, so a null port list ends the loop at once.
    for (int i = 0; i < ListSize(m_pPorts); ++i) {
        const CSType *type = m_pPorts->GetType(i);
        if (type && type->IsUnConstrained())
            return 1;
    }
    return 0;
}

// Searches round-robin from position. With 4 ports and position 2, it tries 2, 3, 0, 1; position 7
// or -1 starts at 0. With no ports the loop never runs, so the modulo never divides by zero, and
// the result is -1 with null.
template <class Same> CSSignal *CSEntity::FindPort(Same &&same, int &position) const
{
    const int count = ListSize(m_pPorts);
    const int start = position >= 0 && position < count ? position : 0;
    for (int k = 0; k < count; ++k) {
        const int i = (start + k) % count;
        CSSignal *port = CSSignalOf(m_pPorts->GetName(i));
        if (port && same(port)) {
            position = i;
            return port;
        }
    }
    position = -1;
    return nullptr;
}

CSSignal *CSEntity::GetFormalPortByName(const CSSymbol *name, int &position) const
{
    // Interned names compare by pointer.
    return FindPort(
        [name](const CSSignal *port) { return port->GetNameStr() == name->GetNameStr(); },
        position);
}

CSSignal *CSEntity::GetFormalPortByNameXXX(const char *name, int &position) const
{
    return FindPort(
        [name](const CSSignal *port) { return std::strcmp(port->GetNameStr(), name) == 0; },
        position);
}

void CSEntity::PrintInterfaceAndBody(std::ostream &out) const
{
    // Clauses of empty lists would not be VHDL.
    if (HasGenerics())
        m_pGenerics->PrintClause(out, 1, "GENERIC");
    if (HasPorts())
        m_pPorts->PrintClause(out, 1, "PORT");
    // The base part prints the symbol table and a secondary unit's own declarations, between the
    // interface clauses and BEGIN.
    CSDesignUnit::PrintVhdl(out);
    // BEGIN is printed whenever the statement list exists, even if it is empty.
    if (m_pStatements) {
        out << "BEGIN" << std::endl;
        m_pStatements->PrintVhdl(out, 1);
    }
}

void CSEntity::PrintVhdl(std::ostream &out) const
{
    out << "ENTITY " << GetName() << " IS" << std::endl;
    PrintInterfaceAndBody(out);
    out << "END ENTITY " << GetName() << ";" << std::endl << std::endl;
}

void CSEntity::Serialize(CArchive &archive)
{
    CSDesignUnit::Serialize(archive);
    // Loading reads the same fields in the same order; the three lists come back as objects the
    // archive creates.
    if (archive.IsStoring()) {
        archive << m_nVitalLevel << m_nNccGenerics;
        archive.WriteObject(m_pGenerics);
        archive.WriteObject(m_pPorts);
        archive.WriteObject(m_pStatements);
        return;
    }
    archive >> m_nVitalLevel >> m_nNccGenerics;
    archive >> m_pGenerics >> m_pPorts >> m_pStatements;
}

// ---------------------------------------------------------------------------------------
// CSArchitecture

CSArchitecture::CSArchitecture()
{
    SetType(CSUnitArchitecture);
}

// Copies the entity through CSEntity's copy constructor, then names the result, e.g. entity "cpu"
// and name "rtl" give "cpu(rtl)".
CSArchitecture::CSArchitecture(const char *name, CSEntity *entity)
    : CSEntity(*entity), m_strFullName(entity->GetName() + "(" + name + ")")
{
    // A name symbol is made only when the copy did not already bring one.
    if (!GetSecondarySymbol()) {
        CSSymbol *symbol = CSSymbol::MakeSpecialSymbol(name);
        symbol->MakeDesignUnit();
        symbol->SetId(kSecondarySymbolId);
        symbol->SetSymOwner(GetSymbolTable());
        SetSecondarySymbol(symbol);
    }
    // Overrides the entity kind that the copy carried. The time stamp marks the unit as compiled
    // now, and DupDone closes the duplication the copy opened.
    SetType(CSUnitArchitecture);
    SetTime(static_cast<LONG>(std::time(nullptr)));
    CSSymTable::DupDone();
}

// Only the files and access bits survive the copy; the elaborated and simple-elaboration bits
// start cleared, and no elaboration record is copied.
CSArchitecture::CSArchitecture(const CSArchitecture &other)
    : CSEntity(other), m_strFullName(other.m_strFullName),
      m_nArchVitalLevel(other.m_nArchVitalLevel),
      m_dwFlags(other.m_dwFlags & (kFilesInElabSection | kAccessInElabSection))
{
}

CSArchitecture::~CSArchitecture()
{
    // The architecture owns its name symbol. Clearing the pointer keeps it from dangling while the
    // base destructors run.
    delete GetSecondarySymbol();
    SetSecondarySymbol(nullptr);
    for (int i = 0; i < m_elaborations.GetSize(); ++i)
        m_elaborations[i]->DeleteEInfo();
    DeleteSpecializations();
}

CSDesignUnit *CSArchitecture::Dup() const
{
    auto *copy = new CSArchitecture(*this);
    CSSymTable::DupDone();
    return copy;
}

void CSArchitecture::PrintVhdl(std::ostream &out) const
{
    // An architecture without a name symbol prints an empty name.
    const char *name = GetArchName() ? GetArchName()->GetNameStr() : "";
    out << "ARCHITECTURE " << name << " OF " << GetName() << " IS" << std::endl;
    PrintInterfaceAndBody(out);
    out << "END ARCHITECTURE " << name << ";" << std::endl << std::endl;
}

void CSArchitecture::Serialize(CArchive &archive)
{
    CSEntity::Serialize(archive);
    if (archive.IsStoring()) {
        BYTE flags = HasAccessInElabSection() ? kStoredAccess : 0;
        flags |= HasFilesInElabSection() ? kStoredFiles : 0;
        // The LONG level is stored as an int, and loading reads it back through an int.
        archive << static_cast<int>(m_nArchVitalLevel);
        CSWriteSymbolRef(archive, GetSecondarySymbol());
        archive << flags;
        return;
    }
    // Archives older than version 3 hold the full name right after the VITAL level and have no
    // flag byte, so for them the flags stay 0.
    const unsigned version = VhdlBaseStoredVersion(archive, RUNTIME_CLASS(CSArchitecture));
    int vitalLevel;
    archive >> vitalLevel;
    m_nArchVitalLevel = vitalLevel;
    if (version < kArchFullNameVersion)
        archive >> m_strFullName;
    CSSymbol *name = nullptr;
    CSReadOwnedSymbolOf(archive, name, RUNTIME_CLASS(CSSymbol));
    SetSecondarySymbol(name);
    name->SetSymOwner(GetSymbolTable());
    m_dwFlags = 0;
    if (version >= kArchFullNameVersion) {
        BYTE flags;
        archive >> flags;
        m_dwFlags |= (flags & kStoredAccess) ? kAccessInElabSection : 0;
        m_dwFlags |= (flags & kStoredFiles) ? kFilesInElabSection : 0;
    }
    // The archive's file and the unit's name in its library follow from the name symbol.
    if (m_strFullName != GetName() + "(" + name->GetNameStr() + ")")
        throw CArchiveException(CArchiveException::genericException);
}

// ---------------------------------------------------------------------------------------
// CSArchArray

CSArchArray::~CSArchArray()
{
    // Deletes from the last entry back to the first.
    for (int i = GetUpperBound(); i >= 0; --i)
        delete GetAt(i);
}

// ---------------------------------------------------------------------------------------
// CSGenericOverride

CSGenericOverride::CSGenericOverride(const CSGenericOverride &other)
    : m_strName(other.m_strName), m_strValue(other.m_strValue),
      m_pExpr(other.m_pExpr ? other.m_pExpr->Dup() : nullptr), m_nMatched(other.m_nMatched)
{
}

CSGenericOverride &CSGenericOverride::operator=(const CSGenericOverride &other)
{
    // Without this check, assigning an override to itself would delete m_pExpr before duplicating
    // it.
    if (this == &other)
        return *this;
    m_strName = other.m_strName;
    m_strValue = other.m_strValue;
    m_nMatched = other.m_nMatched;
    delete m_pExpr;
    m_pExpr = other.m_pExpr ? other.m_pExpr->Dup() : nullptr;
    return *this;
}

CSGenericOverride::~CSGenericOverride()
{
    delete m_pExpr;
}

// The name must match exactly, case included. Once set, the matched mark is never cleared here.
int CSGenericOverride::Match(const char *name)
{
    if (m_strName != name)
        return 0;
    m_nMatched = 1;
    return 1;
}

CSGenericOverrides::~CSGenericOverrides()
{
    // The array owns its overrides and deletes them from the last to the first.
    for (int i = GetUpperBound(); i >= 0; --i)
        delete GetAt(i);
}
