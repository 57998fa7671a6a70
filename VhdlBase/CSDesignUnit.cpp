// CSDesignUnit: one analysed library unit, its external-unit list, symbol references into
// other units, the process-wide source-file table, and saving a unit with its
// dependency list.
#include "VhdlBase/CSDesignUnit.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Common/CSPathUtil.h"
#include "Platform/ThreadOwned.h"
#include "VhdlBase/CSExternUnit.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/CSUnitFileWriter.h"
#include "VhdlBase/VhdlBaseInternal.h"

IMPLEMENT_SERIAL(CSSourceFile, CSObject, VERSIONABLE_SCHEMA | 2)
IMPLEMENT_SERIAL(CSSourceFiles, CObArray, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSDesignUnit, CSObject, VERSIONABLE_SCHEMA | 3)

int CSDesignUnit::m_nCurrentSource = 0xFFFF;

namespace {

const CSError MsgTooManySources(CSErr_Abort, "CSLIB0002",
                                "Maximum number of source files '%d' exceeded.");
const CSError MsgTooManyUnits(CSErr_Abort, "CSLIB0003",
                              "Maximum number of design units '%d' exceeded.");
const CSError MsgCorruptSymbolTable(CSErr_Error, "CSLIB0006", "Corrupt symbol table in '%s'");
const CSError MsgCouldNotSave(CSErr_Abort, "CSLIB0009", "Could not save. Reason: %s");

constexpr WORD kNoUnit = 0xFFFF; // extern-unit index that means no unit
constexpr int kMaxExternUnits = 65534;
constexpr int kMaxSaveReasonLength = 520; // of an exception's message in CSLIB0009
constexpr int kCacheBuckets = 127;
constexpr int kArchiveBufferSize = 65536;
constexpr unsigned kFullNameVersion = 3; // CSDesignUnit version that stores the full name

// The process-wide source-file table; a file's position is its number. Every unit that is
// analysed or read looks its files up here: the index finds one without a walk through the
// table, which holds up to 65535 files.
class SourceFileTable {
public:
    const CSSourceFiles &Files() const { return m_files; }
    int GetSize() const { return m_files.GetSize(); }
    // The number of the file of that library; -1 when it is not in the table.
    int Find(const CString &file, const CString &library) const
    {
        auto found = m_numbers.find(Key(file, library));
        return found == m_numbers.end() ? -1 : found->second;
    }
    // Appends the file under the next number.
    void Add(const CString &file, const CString &library)
    {
        const WORD number = static_cast<WORD>(m_files.GetSize());
        m_numbers.emplace(Key(file, library), number);
        m_files.Add(new CSSourceFile(file, library, number, number));
    }

private:
    static std::string Key(const CString &file, const CString &library)
    {
        return file.str() + '\0' + library.str();
    }

    CSSourceFiles m_files;
    std::unordered_map<std::string, int> m_numbers; // file and library -> number
};

SourceFileTable &SourceTable()
{
    static SourceFileTable table;
    return table;
}

int CurrentSourceForRegions()
{
    return CSDesignUnit::GetCurrentSource();
}

const char *SourceNameForRegions(unsigned number)
{
    return CSDesignUnit::SourceNoToSourceFile(number);
}

// Regions and symbols reach the table through the unit services.
const bool g_sourceTableInstalled = [] {
    CSUnitServices::InstallSourceTable(&CurrentSourceForRegions, &SourceNameForRegions);
    return true;
}();

CString WithSlashes(const char *path)
{
    CString text = path ? path : "";
    text.Replace('\\', '/');
    return text;
}

// The position of a file of that name and library in a list, searching from the end; -1
// when absent. File names are compared with case, as the file system does.
int FindSource(const CSSourceFiles &list, const CString &file, const CString &library)
{
    for (int i = list.GetSize() - 1; i >= 0; --i) {
        if (list[i]->GetFileName() == file && list[i]->GetLibName() == library)
            return i;
    }
    return -1;
}

// The name under which a unit records its source: relative to the directory above its
// library (libraries move with their sources), absolute for the work library.
CString SourceNameForLibrary(const CSLibrary *library, const char *path)
{
    CString full = CSPathString(CSGetFullPathName(path, nullptr));
    if (library->GetName() == "work")
        return WithSlashes(full);
    CString base = library->GetDirectory() + "/..";
    CString relative = CSPathString(CSGetRelativePathName(full, base));
    return WithSlashes(CSPathString(CSCleanUpPathName(relative)));
}

// The same for the units of one design file, which all ask with the file's path: the
// answer is kept (finding the full path asks the system for the current directory).
CString UnitSourceName(const CSLibrary *library, const char *path)
{
    static CString lastPath, lastLibrary, lastDirectory, lastName;
    if (!path || lastPath != path || lastLibrary != library->GetName() ||
        lastDirectory != library->GetDirectory()) {
        lastName = SourceNameForLibrary(library, path);
        lastPath = path;
        lastLibrary = library->GetName();
        lastDirectory = library->GetDirectory();
    }
    return lastName;
}

// A unit saved again within the second of its previous version would carry the same time,
// and units compiled against the old version would not be seen as out of date.
LONG NewerThanCatalogued(const CSLibrary *library, const CString &fullName, LONG time)
{
    LONG catalogued = 0;
    if (library->GetCompiledTime(fullName, catalogued) && catalogued >= time &&
        catalogued < INT32_MAX)
        return catalogued + 1;
    return time;
}

// The time a unit is saved under. A package body records no dependency on its package: it is
// current while its time is not older than its package's. So a package is saved newer than
// the body it leaves behind, which is then out of date even when both fall in one second,
// and a body is saved no older than its package.
LONG SaveTime(const CSDesignUnit *unit, LONG time)
{
    const CSLibrary *library = unit->GetLibrary();
    time = NewerThanCatalogued(library, unit->GetFullName(), time);
    if (unit->GetType() == CSUnitPackage)
        return NewerThanCatalogued(library, unit->GetFullName() + "(body)", time);
    LONG package = 0;
    if (unit->GetType() == CSUnitPackageBody &&
        library->GetCompiledTime(unit->GetPrimaryName(), package) && package > time)
        return package;
    return time;
}

} // namespace

// ---------------------------------------------------------------- source files

CSSourceFile::CSSourceFile(const char *fileName, const char *libraryName, WORD number,
                           WORD storedNumber, CSDesignUnit *unit)
    : m_strFileName(fileName), m_strLibName(libraryName), m_nNumber(number),
      m_nStoredNumber(storedNumber), m_pUnit(unit)
{
}

void CSSourceFile::Serialize(CArchive &archive)
{
    CSObject::Serialize(archive);
    if (archive.IsStoring()) {
        archive << m_strFileName << m_nNumber << m_strLibName;
        return;
    }
    archive >> m_strFileName >> m_nNumber;
    m_nStoredNumber = m_nNumber;
    if (VhdlBaseStoredVersion(archive, RUNTIME_CLASS(CSSourceFile)) >= 2)
        archive >> m_strLibName;
    m_pUnit = nullptr;
}

CSSourceFiles::CSSourceFiles(const CSSourceFiles &other) : CTypedPtrArray()
{
    for (int i = 0; i < other.GetSize(); ++i) {
        const CSSourceFile *file = other[i];
        Add(new CSSourceFile(file->GetFileName(), file->GetLibName(), file->GetNumber(),
                             file->GetStoredNumber()));
    }
}

CSSourceFiles::~CSSourceFiles()
{
    for (int i = GetSize() - 1; i >= 0; --i)
        delete GetAt(i);
}

void CSSourceFiles::Serialize(CArchive &archive)
{
    SerializeElements(archive, RUNTIME_CLASS(CSSourceFile), Elements::owned, false);
}

// ---------------------------------------------------------------- unit arrays

CSDesignUnitArray::~CSDesignUnitArray()
{
    // A unit's destructor detaches it from its library, not from this array.
    for (int i = GetSize() - 1; i >= 0; --i)
        delete GetAt(i);
}

CSDesignUnit *CSDesignUnitArray::Lookup(const CString &fullName) const
{
    for (int i = GetSize() - 1; i >= 0; --i) {
        if (GetAt(i)->GetFullName() == fullName)
            return GetAt(i);
    }
    return nullptr;
}

int CSDesignUnitArray::Find(const CSDesignUnit *unit) const
{
    for (int i = GetSize() - 1; i >= 0; --i) {
        if (GetAt(i) == unit)
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------- construction

CSDesignUnit::CSDesignUnit()
{
    m_lTime = static_cast<LONG>(std::time(nullptr));
}

CSDesignUnit::CSDesignUnit(const char *name, CSLibrary *library)
    : m_pLibrary(library ? library : CSLibraries::FindLibrary("work")), m_strName(name),
      m_lTime(static_cast<LONG>(std::time(nullptr))), m_pSources(new CSSourceFiles),
      m_pExternSources(new CSSourceFiles)
{
    m_pSymbol = CSSymbol::MakeSpecialSymbol(name);
    m_pSymbol->MakeDesignUnit();
}

CSDesignUnit::CSDesignUnit(const CSDesignUnit &other)
    : CSObject(other), CSUnitServices(), m_pLibrary(other.m_pLibrary), m_strName(other.m_strName),
      m_nType(other.m_nType), m_lTime(other.m_lTime), m_strSource(other.m_strSource)
{
    // A new unit, not yet saved: its symbols are its own (internal), also when the other
    // unit was read from a library.
    m_pSymbol = new CSSymbol(*other.m_pSymbol);
    m_pSymbol->MakeInternal();
    if (other.m_pSecondarySymbol) {
        m_pSecondarySymbol = new CSSymbol(*other.m_pSecondarySymbol);
        m_pSecondarySymbol->MakeInternal();
    }
    if (other.m_pSymTable)
        SetSymbolTable(other.m_pSymTable->Dup(m_pSymbol, m_pSecondarySymbol));
    m_pSources = new CSSourceFiles(*other.m_pSources);
    m_pExternSources = new CSSourceFiles(*other.m_pExternSources);
    if (other.m_pExternUnits)
        m_pExternUnits = other.m_pExternUnits->Dup();
}

CSDesignUnit::~CSDesignUnit()
{
    Detach();
    delete m_pSymbol;
    ClearCache();
    delete m_pSymTable;
    delete m_pExternUnits;
    delete m_pSources;
    delete m_pExternSources;
    delete m_pWaiting;
}

void CSDesignUnit::Detach()
{
    if (m_detached)
        return;
    m_detached = true;
    if (m_pLibrary)
        m_pLibrary->DetachUnit(this);
    CSLibraries::RemoveUnitInProgress(this);
    CSLibraries::ForgetUnitRead(this);
    // Units still being read must not fill slots in this unit's objects any more.
    for (int i = CSLibraries::GetUnitsInProgressCount() - 1; i >= 0; --i)
        CSLibraries::GetUnitInProgress(i)->DropWaitingSymbolsOf(this);
    // What deleting its regions would do, once, here.
    CSSymTable::ClearNameCache();
}

void CSDesignUnit::DeleteDetached(CSDesignUnit *unit)
{
    const CSSymTable::NameCacheLeftAlone leftAlone;
    delete unit;
}

void CSDesignUnit::SetFullName(const char *) {}

const CString &CSDesignUnit::GetFullName() const
{
    return m_strName;
}

const CString &CSDesignUnit::GetPrimaryName() const
{
    return m_strName;
}

CSEntityTag CSDesignUnit::GetEntityTag() const
{
    return CSTagNone;
}

CSDesignUnit *CSDesignUnit::Dup() const
{
    return nullptr;
}

void CSDesignUnit::PrintVhdl(std::ostream &out) const
{
    if (m_pSymTable)
        m_pSymTable->PrintVhdl(out, 1);
    CSSymTable *own = GetThisUnitSymTable();
    if (own && own != m_pSymTable) {
        out << "-- Body begins here..." << std::endl;
        own->PrintVhdl(out, 1);
    }
}

int CSDesignUnit::GetNumExternUnits() const
{
    return m_pExternUnits ? m_pExternUnits->GetSize() : 0;
}

CSExternUnit *CSDesignUnit::GetExtUnit(int i) const
{
    return m_pExternUnits->GetAt(i);
}

void CSDesignUnit::SetSymbolTable(CSSymTable *table)
{
    m_pSymTable = table;
    m_pSymbol->SetSymOwner(table);
    if (m_pSecondarySymbol)
        m_pSecondarySymbol->SetSymOwner(table);
}

CSSymbol *CSDesignUnit::GetThisUnitSymbol() const
{
    if (m_nType == CSUnitPackageBody)
        return nullptr;
    return m_pSecondarySymbol ? m_pSecondarySymbol : m_pSymbol;
}

CSSymTable *CSDesignUnit::GetThisUnitSymTable() const
{
    if (m_nType == CSUnitPackageBody || m_nType == CSUnitArchitecture)
        return m_pSymTable ? m_pSymTable->GetChild(0) : nullptr;
    return m_pSymTable;
}

int CSDesignUnit::GetLineNo() const
{
    if (m_nType == CSUnitPackageBody) {
        CSSymTable *body = GetThisUnitSymTable();
        return body ? body->GetStartLineNo() : -1;
    }
    return m_pSecondarySymbol ? m_pSecondarySymbol->GetLineNo() : m_pSymbol->GetLineNo();
}

void CSDesignUnit::MakeExternal()
{
    SetExternalMark(true);
}

void CSDesignUnit::MakeInternal()
{
    SetExternalMark(false);
}

void CSDesignUnit::SetExternalMark(bool external)
{
    // The unit symbol's mark stands for the whole unit.
    if (m_pSymbol->IsExternal() == (external ? 1 : 0))
        return;
    for (CSSymbol *symbol : {m_pSymbol, m_pSecondarySymbol}) {
        if (symbol && external)
            symbol->MakeExternal();
        else if (symbol)
            symbol->MakeInternal();
    }
    if (m_pSymTable && external)
        m_pSymTable->MakeExternal();
    else if (m_pSymTable)
        m_pSymTable->MakeInternal();
}

void CSDesignUnit::ClearCache()
{
    delete m_pRefToSymbol;
    m_pRefToSymbol = nullptr;
    m_pSymbolToUnit.reset();
}

// ---------------------------------------------------------------- dependencies

void CSDesignUnit::AddExternUnit(CSDesignUnit *unit)
{
    if (!unit)
        return;
    if (!m_pExternUnits)
        m_pExternUnits = new CSExternUnitArray;
    for (int i = m_pExternUnits->GetSize() - 1; i >= 0; --i) {
        if (m_pExternUnits->GetAt(i)->GetDesignUnit() == unit)
            return;
    }
    m_pExternUnits->Add(new CSExternUnit(unit));
    for (int i = 0; i < unit->m_pSources->GetSize(); ++i) {
        const CSSourceFile *source = unit->m_pSources->GetAt(i);
        AddToSources(source->GetFileName(), source->GetLibName());
    }
    // Index 0xFFFF stays free: it means no unit.
    if (m_pExternUnits->GetSize() > kMaxExternUnits)
        MsgTooManyUnits.PrintSource(nullptr, kMaxExternUnits + 1);
    // The list is closed under dependency: it holds every unit the archive can refer to.
    for (int i = unit->GetNumExternUnits() - 1; i >= 0; --i)
        AddExternUnit(unit->GetExtUnit(i)->GetDesignUnit());
}

CSDesignUnit *CSDesignUnit::GetExternUnit(int index) const
{
    if (index < 0 || index >= GetNumExternUnits()) {
        CSINTERR("Bad external unit index");
        return nullptr;
    }
    return m_pExternUnits->GetAt(index)->GetDesignUnit();
}

WORD CSDesignUnit::GetExternUnit(const CSSymbol *symbol)
{
    // Every reference to another unit's symbol that an archive writes asks: an open-addressed
    // map answers with one multiplication and, mostly, one probe.
    if (!m_pSymbolToUnit)
        m_pSymbolToUnit = std::make_unique<PointerIndexMap>();
    const PointerIndexMap::Probe probe = m_pSymbolToUnit->Look(symbol);
    if (probe.index)
        return static_cast<WORD>(probe.index - 1);
    CSSymTable *root = symbol->GetSymOwner();
    while (root && root->GetParent())
        root = root->GetParent();
    for (int i = GetNumExternUnits() - 1; root && i >= 0; --i) {
        CSDesignUnit *unit = m_pExternUnits->GetAt(i)->GetDesignUnit();
        if (!unit || unit->GetSymbolTable() != root)
            continue;
        m_pSymbolToUnit->InsertAt(probe, symbol, static_cast<DWORD>(i) + 1);
        return static_cast<WORD>(i);
    }
    CSINTERR("Bad external symbol reference. Can't locate design unit");
    return 0;
}

CSSymbol *CSDesignUnit::GetExternSymbol(WORD index, DWORD id, CSSymbol **slot,
                                        const CRuntimeClass *required)
{
    // The index comes from the archive: one outside the list is damage, not a program error.
    if (id != 0 && index < kNoUnit && index < GetNumExternUnits()) {
        _CSExternRef ref{index, id};
        CSSymbol *symbol = nullptr;
        if (m_pRefToSymbol && m_pRefToSymbol->Lookup(ref, symbol))
            return symbol;
        CSDesignUnit *unit = GetExternUnit(static_cast<int>(index));
        if (unit && !unit->m_pSymTable && unit->m_pWaiting && slot) {
            // The unit is still being read: the slot is filled once its table is complete.
            unit->m_pWaiting->Add(WaitingSymbol{id, slot, required, this});
            return nullptr;
        }
        symbol = unit && unit->m_pSymTable ? unit->m_pSymTable->FindSymbolById(id) : nullptr;
        if (symbol) {
            if (!m_pRefToSymbol) {
                m_pRefToSymbol = new CSMapCSRefToSymbol;
                m_pRefToSymbol->InitHashTable(kCacheBuckets);
            }
            m_pRefToSymbol->SetAt(ref, symbol);
            return symbol;
        }
    }
    MsgCorruptSymbolTable.PrintSource(nullptr, static_cast<const char *>(GetFullName()));
    throw CArchiveException(CArchiveException::genericException);
}

// ---------------------------------------------------------------- source files

int CSDesignUnit::AddToSources(const char *file, const char *library)
{
    CString libraryName = library ? CString(library) : m_pLibrary->GetName();
    for (int i = m_pSources->GetSize() - 1; i >= 0; --i) {
        const CSSourceFile *source = m_pSources->GetAt(i);
        if (source->GetFileName() == file && source->GetLibName() == libraryName)
            return source->GetNumber();
    }
    SourceFileTable &table = SourceTable();
    int number = table.Find(file, libraryName);
    if (number < 0)
        number = table.GetSize();
    // Numbers are 16 bits and 0xFFFF means no file: a full table names no more files, and
    // a unit whose nodes named none would be saved without its file.
    if (number >= static_cast<int>(kNoSource)) {
        MsgTooManySources.PrintSource(nullptr, static_cast<int>(kNoSource));
        return kNoSource; // a host whose exit function returns goes on without the file
    }
    WORD stored = static_cast<WORD>(number);
    m_pSources->Add(new CSSourceFile(file, libraryName, stored, stored));
    if (number == table.GetSize())
        table.Add(file, libraryName);
    return number;
}

void CSDesignUnit::SetCurrentSource(const char *path)
{
    m_nCurrentSource = AddToSources(UnitSourceName(m_pLibrary, path), nullptr);
}

unsigned CSDesignUnit::GetSourceNo(unsigned stored) const
{
    for (int i = m_pSources ? m_pSources->GetSize() - 1 : -1; i >= 0; --i) {
        if (m_pSources->GetAt(i)->GetStoredNumber() == stored)
            return m_pSources->GetAt(i)->GetNumber();
    }
    return kNoSource;
}

void CSDesignUnit::EstablishSourceIndices(CSSourceFiles *list)
{
    SourceFileTable &table = SourceTable();
    for (int i = list->GetSize() - 1; i >= 0; --i) {
        CSSourceFile *entry = list->GetAt(i);
        int number = table.Find(entry->GetFileName(), entry->GetLibName());
        if (number < 0) {
            number = table.GetSize();
            if (number >= static_cast<int>(kNoSource)) {
                entry->SetNumber(kNoSource);
                continue;
            }
            table.Add(entry->GetFileName(), entry->GetLibName());
        }
        entry->SetNumber(static_cast<WORD>(number));
    }
}

const char *CSDesignUnit::SourceNoToSourceFile(unsigned number)
{
    const CSSourceFiles &table = SourceTable().Files();
    if (number >= static_cast<unsigned>(table.GetSize()))
        return "<unknown>";
    CSSourceFile *entry = table[static_cast<int>(number)];
    if (!entry->GetDisplayName().IsEmpty())
        return entry->GetDisplayName();
    CString display = entry->GetFileName();
    if (entry->GetLibName() == "work") {
        display = CSPathString(CSGetRelativePathName(entry->GetFileName(), nullptr));
    } else if (CSLibrary *library = CSLibraries::FindLibrary(entry->GetLibName())) {
        const CString &directory = library->GetDirectory();
        if (directory.FindOneOf("/\\") >= 0) {
            CString path = entry->GetFileName();
            if (!CSIsFullPathName(path))
                path = directory + "/../" + path;
            display = CSPathString(CSGetRelativePathName(path, nullptr));
        }
    }
    entry->SetDisplayName(display);
    return entry->GetDisplayName();
}

void CSDesignUnit::AddSourcesFromExternUnit(CSDesignUnit *unit)
{
    if (!unit || unit->m_strSource.IsEmpty())
        return;
    int number =
        unit->AddToSources(SourceNameForLibrary(unit->m_pLibrary, unit->m_strSource), nullptr);
    if (number >= SourceTable().GetSize())
        return;
    CString file = SourceTable().Files()[number]->GetFileName();
    CString library = unit->m_pLibrary->GetName();
    if (FindSource(*m_pSources, file, library) >= 0 ||
        FindSource(*m_pExternSources, file, library) >= 0)
        return;
    m_pExternSources->Add(new CSSourceFile(file, library, static_cast<WORD>(number),
                                           static_cast<WORD>(number), unit));
}

// ---------------------------------------------------------------- the unit record

void CSDesignUnit::Serialize(CArchive &archive)
{
    // The kind's constructor has set the kind; the record must agree with the class.
    const CSDesignUnitType classKind = m_nType;
    if (archive.IsLoading()) {
        ClearCache();
        delete m_pSymbol;
        m_pSymbol = nullptr;
        delete m_pSymTable;
        m_pSymTable = nullptr;
        delete m_pSources;
        m_pSources = nullptr;
        // A unit is read by its library, never from inside another object.
        m_pLibrary = dynamic_cast<CSLibrary *>(static_cast<CObject *>(archive.m_pDocument));
        if (!m_pLibrary)
            throw CArchiveException(CArchiveException::genericException);
        delete m_pExternSources;
        m_pExternSources = new CSSourceFiles;
        delete m_pWaiting;
        m_pWaiting = new CArray<WaitingSymbol>;
        m_strArchiveFile = archive.GetFile()->GetFilePath();
        m_strPathName = m_strArchiveFile;
        // The unit's own version, just read with its class, is put back for the reads
        // below; archives of version 1 carry no class records at all.
        UINT version = archive.GetObjectSchema();
        archive.SetObjectSchema(version);
        auto *versioned = dynamic_cast<CSArchive *>(&archive);
        if (version == 1 && versioned)
            versioned->DisableReadSerialize();
    }
    archive.m_pDocument = static_cast<CObject *>(this);
    CSObject::Serialize(archive);
    if (archive.IsStoring()) {
        archive << m_strName << static_cast<short>(m_nType) << static_cast<int>(m_lTime)
                << GetFullName();
        archive.WriteObject(m_pExternUnits);
        archive.WriteObject(m_pSources);
        archive << m_strSource;
        CSWriteSymbolRef(archive, m_pSymbol);
        archive.WriteObject(m_pSymTable);
        return;
    }
    short type = 0;
    int time = 0;
    archive >> m_strName >> type >> time;
    m_nType = static_cast<CSDesignUnitType>(type);
    m_lTime = time;
    const bool fullNameStored =
        VhdlBaseStoredVersion(archive, RUNTIME_CLASS(CSDesignUnit)) >= kFullNameVersion;
    if (fullNameStored) {
        CString fullName;
        archive >> fullName;
        SetFullName(fullName);
    }
    CheckUnitRecord(archive, classKind, fullNameStored);
    CSLibraries::AddUnitInProgress(this);
    archive >> m_pExternUnits >> m_pSources;
    if (!m_pSources)
        m_pSources = new CSSourceFiles;
    EstablishSourceIndices(m_pSources);
    archive >> m_strSource;
    CSReadOwnedSymbolOf(archive, m_pSymbol, RUNTIME_CLASS(CSSymbol));
    archive >> m_pSymTable;
    if (!m_pSymTable)
        throw CArchiveException(CArchiveException::genericException);
    m_pSymbol->SetSymOwner(m_pSymTable);
    m_pSecondarySymbol = nullptr;
    CSLibraries::RemoveUnitInProgress(this);
    ResolveWaitingSymbols();
}

void CSDesignUnit::CheckUnitRecord(CArchive &archive, CSDesignUnitType classKind,
                                   bool fullNameStored)
{
    if (m_nType != classKind || m_nType < CSUnitPackage || m_nType > CSUnitConfiguration)
        throw CArchiveException(CArchiveException::genericException);
    // Read through a library, the record must be the unit its catalogue entry names: a unit
    // that is not what it was looked up as would never be found among the units in
    // progress, and its dependencies would be read again and again.
    auto *unitArchive = dynamic_cast<CSUnitArchive *>(&archive);
    if (!unitArchive)
        return;
    const CSLibCatItem &promise = unitArchive->GetPromise();
    if (m_strName != promise.GetPrimaryName() ||
        (promise.GetType() != CSUnitNone && promise.GetType() != m_nType) ||
        (fullNameStored && GetFullName() != promise.GetFullName()))
        throw CArchiveException(CArchiveException::genericException);
    // Another version of the unit than the catalogue's: refused before its dependencies are
    // read, so that the library can look for the catalogued one.
    if (m_lTime != promise.GetTime()) {
        unitArchive->MarkOutOfDate();
        throw CArchiveException(CArchiveException::genericException);
    }
}

// Fills the slots of references that units read meanwhile (this one included) made into
// this unit: their symbols exist now that the table is complete.
void CSDesignUnit::ResolveWaitingSymbols()
{
    std::unique_ptr<CArray<WaitingSymbol>> waiting(m_pWaiting);
    m_pWaiting = nullptr;
    for (int i = waiting->GetSize() - 1; i >= 0; --i) {
        const WaitingSymbol &entry = waiting->GetAt(i);
        CSSymbol *symbol = m_pSymTable->FindSymbolById(entry.id);
        if (!symbol ||
            (entry.required && !symbol->GetRuntimeClass()->IsDerivedFrom(entry.required))) {
            MsgCorruptSymbolTable.PrintSource(nullptr, static_cast<const char *>(GetFullName()));
            throw CArchiveException(CArchiveException::genericException);
        }
        *entry.slot = symbol;
    }
}

void CSDesignUnit::DropWaitingSymbolsOf(const CSDesignUnit *reader)
{
    for (int i = m_pWaiting ? m_pWaiting->GetSize() - 1 : -1; i >= 0; --i) {
        if (m_pWaiting->GetAt(i).reader == reader)
            m_pWaiting->RemoveAt(i);
    }
}

// ---------------------------------------------------------------- saving

CString CSDesignUnit::GetUnitFileName() const
{
    if (m_nType == CSUnitPackageBody)
        return "_body";
    if (m_nType == CSUnitArchitecture && m_pSecondarySymbol)
        return CSLegalizeName(CString("_") + m_pSecondarySymbol->GetNameStr());
    return "prim";
}

std::string CSDesignUnit::SerializeArchive(const CString &path)
{
    CSUnitBytes bytes(path);
    // One buffer for all the saves of a thread: allocating 64 KB for each unit costs more
    // than most units' bytes. The exit's commit may make archives after the thread's buffer
    // is gone: the archive then has one of its own.
    struct ArchiveBuffer {
        std::unique_ptr<BYTE[]> bytes{new BYTE[kArchiveBufferSize]};
    };
    ArchiveBuffer *buffer = ThreadOwned<ArchiveBuffer>();
    CSArchive archive(&bytes, CArchive::store, kArchiveBufferSize,
                      buffer ? buffer->bytes.get() : nullptr);
    archive.WriteObject(this);
    archive.Close();
    // The symbol -> unit map served this archive only, and a run keeps its units: a later
    // save makes it again.
    m_pSymbolToUnit.reset();
    return bytes.Take();
}

CString CSDesignUnit::WriteUnderLock(const CString &archivePath, const CString &diskName,
                                     const CString &fileName, int keepCatalogue,
                                     const CString &unitDirectory, bool release)
{
    if (!keepCatalogue)
        m_lTime = SaveTime(this, m_lTime);
    CSLibrary::UnitFiles files{diskName, fileName, m_lTime};
    const bool newlyLoaded = !m_pLibrary->IsLoaded(this);
    // In a batch the files are made on the writer's thread: the bytes are complete here, the
    // unit may change once the save returns. A unit given up once saved changes no more: its
    // bytes are made there too.
    const bool background = !keepCatalogue && CSLibrary::WritesInBackground();
    std::unique_ptr<CSLibCatItem> previous;
    if (background) {
        const int position = m_pLibrary->FindCatalogUnit(GetFullName());
        if (position >= 0)
            previous = std::make_unique<CSLibCatItem>(*m_pLibrary->GetLibCatalog()[position]);
    }
    try {
        if (!CSGlobalOptionSilent)
            std::cout << "Writing  " << archivePath << std::endl;
        // Both files are written, complete, before the catalogue names the new time (see
        // CSLibrary::UnitFiles): until then the old unit, or none, is the saved one.
        CSUnitFileJob job;
        job.unitDirectory = unitDirectory;
        m_pLibrary->NoteStagedSave(GetFullName(), files, archivePath, !keepCatalogue, job);
        const CString bytesPath = job.placedList ? job.inPlaceArchive : job.stagedArchive;
        // The unit's archive is the file its bytes go to until the save has succeeded.
        m_strPathName = bytesPath;
        if (background && release)
            job.deferred = std::make_shared<CSDeferredArchive>(this, bytesPath);
        else
            job.archive = SerializeArchive(bytesPath);
        m_strPathName = archivePath;
        job.dependencies = DependencyList();
        if (!background) {
            CSUnitFileWriter::Write(job);
            m_pLibrary->PlaceStagedSave(files, job.inPlace);
            if (job.archiveFailed) {
                m_pLibrary->DropStagedSave(files);
                return job.failure;
            }
        }
        if (!keepCatalogue)
            m_pLibrary->AddUnit(this, diskName, fileName);
        if (background)
            m_pLibrary->StartUnitFiles(GetFullName(), files, std::move(job), archivePath,
                                       std::move(previous));
    } catch (const CException &e) {
        m_pLibrary->DropStagedSave(files);
        return e.GetErrorMessage();
    }
    if (!m_pLibrary->FinishStagedSave(keepCatalogue)) {
        // Not saved: the unit is its owner's again.
        if (newlyLoaded)
            m_pLibrary->DetachUnit(this);
        return "The catalogue could not be written";
    }
    // A unit given up is deleted without being marked.
    if (!keepCatalogue && !release)
        MakeExternal();
    return CString();
}

void CSDesignUnit::ReportCouldNotSave(const char *location, const CString &reason)
{
    MsgCouldNotSave.PrintSource(location,
                                static_cast<const char *>(reason.Left(kMaxSaveReasonLength)));
}

int CSDesignUnit::Save(int keepCatalogue)
{
    return SaveUnit(keepCatalogue, false);
}

int CSDesignUnit::SaveAndRelease()
{
    if (!SaveUnit(0, true))
        return 0;
    CSLibrary::DeleteWhenArchived(this);
    return 1;
}

int CSDesignUnit::SaveUnit(int keepCatalogue, bool release)
{
    // The files of the saves before are made meanwhile: one that failed is reported before
    // this unit is written.
    if (CSLibrary::UnitFilesFailed() && !CSLibrary::AwaitUnitFiles(true))
        return 0;
    CString diskName = CSLegalizeName(GetPrimaryName());
    CString fileName = GetUnitFileName();
    CString unitDirectory = m_pLibrary->MakePath(diskName);
    if (!CSLibCatItem::IsPlainName(diskName) || !CSLibCatItem::IsPlainName(fileName)) {
        ReportCouldNotSave(unitDirectory, "Illegal unit file name");
        return 0;
    }
    // The units of one primary unit are saved one after the other, into its directory. In a
    // batch the writer makes it with the files.
    CString directoryToMake;
    if (unitDirectory != m_pLibrary->m_lastUnitDirectory) {
        if (!keepCatalogue && CSLibrary::WritesInBackground()) {
            directoryToMake = unitDirectory;
        } else if (CSMakeDir(unitDirectory, 1) != 0) {
            ReportCouldNotSave(unitDirectory, "Directory could not be created");
            return 0;
        }
        m_pLibrary->m_lastUnitDirectory = unitDirectory;
    }
    CString archivePath = unitDirectory + "/" + fileName + ".var";
    // Released however the save ends, also when a report unwinds through the exit function,
    // unless the save waits for its catalogue under it.
    CSLibrary::LockScope lock(m_pLibrary);
    if (!lock.Held()) {
        // The directory is made by the next save that gets to write.
        m_pLibrary->m_lastUnitDirectory.Empty();
        ReportCouldNotSave(archivePath, "Unable to create lock file");
        return 0;
    }
    CString failure =
        WriteUnderLock(archivePath, diskName, fileName, keepCatalogue, directoryToMake, release);
    if (m_pLibrary->HasStagedSaves() && !keepCatalogue)
        lock.KeepForStagedSaves();
    if (!failure.IsEmpty()) {
        ReportCouldNotSave(CSPathString(CSGetFullPathName(archivePath, nullptr)), failure);
        return 0;
    }
    m_strArchiveFile = archivePath;
    return 1;
}

// ---------------------------------------------------------------- dependency lists

namespace {

// Hashes a path asked for as it is: the map of relative paths is searched without copying it
// into a key.
struct PathHash {
    using is_transparent = void;
    size_t operator()(std::string_view path) const { return std::hash<std::string_view>{}(path); }
};

// What the lines of a library's units begin with ("." for the work library, else the name
// in lower case) and the directory their paths are relative to. A library renamed or moved,
// or one that becomes or stops being the work library, gets a new stamp: the lines its units
// made before are made again.
struct LibraryLineStart {
    CString name;
    CString directory;
    bool work = false;
    std::string prefix;
    unsigned stamp = 0;
    // The paths that the lines name, made relative to the directory above the library's, by
    // the path asked: the same units' files are named by the lists of every unit that depends
    // on them (the analyser's current directory does not change during a run).
    std::unordered_map<std::string, CString, PathHash, std::equal_to<>> relativePaths;
};

LibraryLineStart &LineStartOf(const CSLibrary *library)
{
    static std::unordered_map<const CSLibrary *, LibraryLineStart> known;
    static unsigned lastStamp = 0;
    LibraryLineStart &start = known[library];
    if (start.stamp != 0 && start.work == library->IsWorkLib() &&
        start.name == library->GetName() && start.directory == library->GetDirectory())
        return start;
    if (start.directory != library->GetDirectory())
        start.relativePaths.clear();
    start.name = library->GetName();
    start.directory = library->GetDirectory();
    start.work = library->IsWorkLib();
    start.prefix = start.work ? std::string(".") : start.name.str();
    for (char &ch : start.prefix)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    start.stamp = ++lastStamp;
    return start;
}

// A path as the lines of the library's units name it: relative to the directory above the
// library's.
const CString &DependencyPath(const char *path, LibraryLineStart &start)
{
    auto &known = start.relativePaths;
    const std::string_view asked = path ? path : "";
    auto found = known.find(asked);
    if (found != known.end())
        return found->second;
    CString relative =
        WithSlashes(CSPathString(CSGetRelativePathName(path, start.directory + "/..")));
    return known.emplace(asked, relative).first->second;
}

// One line of a dependency list: library ("." for the work library), kind ("src" or
// "var"), unit and path, separated by the byte 0x01. Library names are lower-cased (logical
// names are basic identifiers); a unit name is written as the analyser made it, already
// canonical (LRM 93 13.3: a basic identifier in lower case, an extended one with its case
// and backslashes), so that it compares byte for byte with the catalogue's and the IDE
// scanner's; the path keeps its case (file names are compared with case).
std::string MakeDependencyLine(const CSLibrary *library, const char *kind, const char *unit,
                               const char *path)
{
    LibraryLineStart &start = LineStartOf(library);
    const CString &relative = DependencyPath(path, start);
    std::string line;
    line.reserve(start.prefix.size() + std::strlen(kind) + std::strlen(unit) +
                 relative.str().size() + 3);
    line.append(start.prefix)
        .append(1, '\x01')
        .append(kind)
        .append(1, '\x01')
        .append(unit)
        .append(1, '\x01');
    line.append(relative.str());
    return line;
}

void AddDependencyLine(std::vector<std::string_view> &lines, std::string_view line)
{
    for (std::string_view listed : lines) {
        if (listed == line)
            return;
    }
    lines.push_back(line);
}

} // namespace

// The unit's full name, also in the lines, is set when the unit is made or read and stays.
struct CSDesignUnit::OwnDependencyLines {
    CString source;   // the source path the lines were made for
    CString pathName; // the archive path they were made for
    unsigned libraryStamp = 0;
    std::string sourceLine;
    std::string archiveLine;
};

const CSDesignUnit::OwnDependencyLines &CSDesignUnit::GetOwnDependencyLines()
{
    if (!m_pOwnDependencyLines)
        m_pOwnDependencyLines = std::make_unique<OwnDependencyLines>();
    OwnDependencyLines &own = *m_pOwnDependencyLines;
    const unsigned stamp = LineStartOf(m_pLibrary).stamp;
    if (own.libraryStamp == stamp && own.source == m_strSource && own.pathName == m_strPathName)
        return own;
    own.sourceLine = MakeDependencyLine(m_pLibrary, "src", GetFullName(), m_strSource);
    own.archiveLine = MakeDependencyLine(m_pLibrary, "var", GetFullName(), m_strPathName);
    own.source = m_strSource;
    own.pathName = m_strPathName;
    own.libraryStamp = stamp;
    return own;
}

void CSDesignUnit::GetDependencies(unsigned walk, DependencyLines &lines)
{
    m_nDependencyWalk = walk;
    if (m_pLibrary->IsStdLib())
        return;
    const OwnDependencyLines &own = GetOwnDependencyLines();
    AddDependencyLine(lines, own.sourceLine);
    AddDependencyLine(lines, own.archiveLine);
    for (int i = 0; i < GetNumExternUnits(); ++i) {
        CSDesignUnit *unit = GetExtUnit(i)->GetDesignUnit();
        if (unit && unit->m_nDependencyWalk != walk)
            unit->GetDependencies(walk, lines);
    }
}

std::string CSDesignUnit::DependencyList()
{
    DependencyLines lines;
    // The lines of this list alone; reserved whole, so that the views of lines stay valid.
    std::vector<std::string> made;
    made.reserve(static_cast<size_t>(m_pExternSources->GetSize()) + 1);
    if (m_nType == CSUnitPackageBody || m_nType == CSUnitArchitecture) {
        CString primary = WithSlashes(m_strPathName);
        primary = primary.Left(primary.ReverseFind('/') + 1) + "prim.var";
        made.push_back(MakeDependencyLine(m_pLibrary, "var", GetPrimaryName(), primary));
        AddDependencyLine(lines, made.back());
    }
    // Each list marks the units it has visited with a number of its own.
    static unsigned lastWalk = 0;
    GetDependencies(++lastWalk, lines);
    for (int i = 0; i < m_pExternSources->GetSize(); ++i) {
        const CSSourceFile *source = m_pExternSources->GetAt(i);
        CSLibrary *library = CSLibraries::FindLibrary(source->GetLibName());
        CString unit = source->GetUnit() ? source->GetUnit()->GetPrimaryName() : CString("<comp>");
        made.push_back(MakeDependencyLine(library ? library : m_pLibrary, "src", unit,
                                          SourceNoToSourceFile(source->GetNumber())));
        AddDependencyLine(lines, made.back());
    }
    // The deepest dependencies first, the unit's own lines last.
    size_t length = 0;
    for (std::string_view line : lines)
        length += line.size() + 1;
    std::string text;
    text.reserve(length);
    for (size_t i = lines.size(); i-- > 0;)
        text.append(lines[i]).append("\n");
    return text;
}
