// CSLibrary, CSLibCatalog and CSLibCatItem: a design library directory on disk, its
// catalogue file, the units read from it, and its write lock.
#include "VhdlBase/CSLibrary.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

#include "Common/CSAtomicFile.h"
#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Common/CSLockFile.h"
#include "Common/CSPathUtil.h"
#include "Common/CSStringHash.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSExternUnit.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSStdLibs.h"
#include "VhdlBase/CSUnitFileWriter.h"
#include "VhdlBase/VhdlBaseInternal.h"

IMPLEMENT_SERIAL(CSLibCatItem, CSObject, VERSIONABLE_SCHEMA | 4)

int CSLibrary::m_bWorkDeclared = 0;
int CSLibrary::s_quietReads = 0;

namespace {

const CSError MsgCouldNotRead(CSErr_Abort, "CSLIB0000", "Could not be read. Reason: %s");
const CSError MsgCouldNotCreateDir(CSErr_Error, "CSLIB0007",
                                   "Could not create dir '%s' for library '%s'");
const CSError MsgLockContention(CSErr_Error, "CSLIB0008",
                                "Lock file contention for library '%s'. Reason: %s");
const CSError MsgReadonlyLock(CSErr_Error, "CSLIB0012",
                              "Library '%s' is tagged as readonly. Cannot change mode to write");
const CSError MsgCannotWriteCatalog(CSErr_Error, "CSLIB0013",
                                    "Could not to open file '%s' for writing. Please check for "
                                    "write permission");
const CSError MsgReadonlyRefresh(CSErr_Error, "CSLIB0018",
                                 "Library '%s' is readonly. Cannot refresh readonly libraries");
const CSError MsgCouldNotLoad(CSErr_Error, "CSLIB0019", "Could not load design unit '%s'");
const CSError MsgRefreshing(CSErr_Note, "CSLIB0020", "**** Refreshing %s %s ...");

constexpr const char *kCatalogFile = "catalog.vlb";
constexpr const char *kLockFile = "catalog.lck";
// Holds the files of saves not yet installed; a legalised unit name never begins with '$'.
constexpr const char *kStagingDirectory = "$staged";
// In the staging directory: the saves written in place, a staged name a line (no staged
// file's name, which holds a ':').
constexpr const char *kPlacedList = "placed";
constexpr const char *kReadonlyFile = "readonly.lck";
constexpr const char *kCorruptReason = "Corrupt or out-of-date file?";
constexpr int kMaxReadReasonLength = 512;
constexpr int kCatalogBufferSize = 4096;
constexpr int kUnitBufferSize = 65536;
constexpr int kCatalogIndexBuckets = 997;
constexpr int kMinLastCompiledBuckets = 256;
constexpr int kLockRetryRounds = 100; // of 1 ms: how long a writer waits for the lock
// In a batch, the staged saves are committed once they are this share of the catalogue's
// entries (half: as many as the entries before them): the catalogue is then written a number
// of times that grows with the logarithm of the units saved, and the entries written in all
// stay about 3 a unit.
constexpr size_t kBatchShare = 2;
// The writer makes each save's files as it comes (without waiting for a group of them) for
// the last saves before a commit: as many as a kHurryShare-th of the saves waiting, and at
// least kHurryAhead. The commit then finds the files of most of them made.
constexpr size_t kHurryShare = 4;
constexpr size_t kHurryAhead = 2;
// A commit due is made without waiting for the files under way when at least a
// kMadeShare-th of the saves staged have their files made: the saves after them wait for the
// next commit. Else it waits for the files when fewer than kMinDeferredCommit saves are
// staged (the first commits of a batch, which come after each of its first units), and comes
// at a later save when more are: a wait of the analysing thread for the writer costs it a
// wake or more.
constexpr size_t kMadeShare = 2;
constexpr size_t kMinDeferredCommit = 32;
// Unit reads inside unit reads: a chain of dependencies read for the first time. Deeper
// nesting is a cycle that a damaged library makes, and it would end in a stack overflow.
constexpr int kMaxReadNesting = 128;
constexpr const char *kNestingReason = "Design units nest too deeply";

// The lock of the one library this process may hold locked, and that library.
CSLockFile &ProcessLock()
{
    static CSLockFile lock;
    return lock;
}
CSLibrary *g_lockOwner = nullptr;

bool Exists(const char *path)
{
    struct stat info;
    return lstat(path, &info) == 0;
}

const char *UnitKindName(int kind)
{
    switch (kind) {
    case CSUnitPackage:
        return "package";
    case CSUnitPackageBody:
        return "package body";
    case CSUnitEntity:
        return "entity";
    case CSUnitArchitecture:
        return "architecture";
    case CSUnitConfiguration:
        return "configuration";
    default:
        return "module";
    }
}

bool IsPackageKind(const CSDesignUnit *unit)
{
    return unit->GetType() == CSUnitPackage || unit->GetType() == CSUnitPackageBody;
}

// The reason CSLIB0000 gives for a failed read.
CString ReadFailureReason(const CException &failure)
{
    auto *archive = dynamic_cast<const CArchiveException *>(&failure);
    if (archive && archive->m_cause == CArchiveException::genericException)
        return kCorruptReason;
    return failure.GetErrorMessage().Left(kMaxReadReasonLength);
}

// A flag byte, and the name when the flag is set; without it the name is fallback.
CString ReadFlaggedName(CArchive &archive, const CString &fallback)
{
    BYTE present = 0;
    archive >> present;
    if (!present)
        return fallback;
    CString name;
    archive >> name;
    return name;
}

void RemoveFromPackages(const CSDesignUnit *unit)
{
    CSDesignUnitArrayRef &packages = CSLibraries::GetAllPackages();
    for (int i = packages.GetSize() - 1; i >= 0; --i) {
        if (packages[i] == unit)
            packages.RemoveAt(i);
    }
}

void (*g_saveStepHook)(CSSaveStep) = nullptr;
int g_saveBatches = 0; // SaveBatch objects open

bool SaveBatchOpen()
{
    return g_saveBatches > 0;
}

// Whether name is one that a save writes before the file base ("prim.var") is in place: the
// temporary file of the file (CSAtomicFile), or a staged file ("prim.var.<time>", and its
// temporary) of libraries written when staged files lay beside the unit's files; writers
// killed before their rename leave them behind.
bool IsPendingNameOf(const std::string &name, const std::string &base)
{
    if (CSAtomicFile::IsTemporaryNameOf(name.c_str(), base.c_str()))
        return true;
    const std::string prefix = base + ".";
    if (name.compare(0, prefix.size(), prefix) != 0)
        return false;
    size_t end = prefix.size();
    while (end < name.size() && name[end] >= '0' && name[end] <= '9')
        ++end;
    if (end == prefix.size())
        return false;
    return end == name.size() ||
           CSAtomicFile::IsTemporaryNameOf(name.c_str(), name.substr(0, end).c_str());
}

// Removes the pending files of the file bases in directory; one pass over the directory for
// all of them.
void RemovePendingFiles(const CString &directory, std::initializer_list<std::string> bases)
{
    std::error_code ignored;
    std::filesystem::directory_iterator entries(directory.c_str(), ignored);
    for (const std::filesystem::directory_entry &entry : entries) {
        std::string name = entry.path().filename().string();
        for (const std::string &base : bases) {
            if (IsPendingNameOf(name, base)) {
                std::filesystem::remove(entry.path(), ignored);
                break;
            }
        }
    }
}

} // namespace

// ---------------------------------------------------------------- catalogue entries

CSLibCatItem::CSLibCatItem(CSDesignUnit *unit, const char *diskName, const char *fileName)
    : m_strPrimaryName(unit->GetPrimaryName()), m_strPrimaryDiskName(diskName),
      m_strFullName(unit->GetFullName()), m_strFileName(fileName)
{
    SetSource(unit);
}

void CSLibCatItem::SetSource(CSDesignUnit *unit)
{
    m_lTime = unit->GetTime();
    m_strSource = unit->GetSource();
    m_nLine = unit->GetLineNo();
    m_nType = unit->GetType();
}

bool CSLibCatItem::IsPlainName(const char *name)
{
    // Read where it is, in one pass: every save checks its two names.
    const std::string_view text = name ? name : "";
    const bool plain = std::none_of(text.begin(), text.end(), [](char ch) {
        return static_cast<unsigned char>(ch) < 32 || ch == 127 || ch == '/' || ch == '\\';
    });
    return plain && !text.empty() && text != std::string_view(".") &&
           text != std::string_view("..");
}

void CSLibCatItem::Serialize(CArchive &archive)
{
    if (archive.IsStoring()) {
        CSObject::Serialize(archive);
        BYTE diskNameDiffers = m_strPrimaryDiskName != m_strPrimaryName ? 1 : 0;
        archive << static_cast<int>(m_lTime) << m_strPrimaryName << m_strFullName << m_strSource
                << m_nLine << static_cast<BYTE>(m_nType) << diskNameDiffers;
        if (diskNameDiffers)
            archive << m_strPrimaryDiskName;
        archive << m_strFileName;
        return;
    }
    UINT version = VhdlBaseStoredVersion(archive, RUNTIME_CLASS(CSLibCatItem));
    // Entries before version 3 carry no class records.
    if (version >= 3)
        CSObject::Serialize(archive);
    int time = 0;
    archive >> time >> m_strPrimaryName >> m_strFullName;
    m_lTime = time;
    m_nLine = 0;
    m_nType = -1;
    if (version >= 2) {
        BYTE kind = 0;
        archive >> m_strSource >> m_nLine >> kind;
        m_nType = static_cast<signed char>(kind);
    }
    ReadNames(archive, version < 4);
    // Both names become a directory and a file name inside the library directory.
    if (!IsPlainName(m_strPrimaryDiskName) || !IsPlainName(m_strFileName))
        throw CArchiveException(CArchiveException::genericException);
    // Names are looked up and opened as C strings: a zero byte inside would make one entry
    // answer for another.
    for (const CString *name :
         {&m_strPrimaryName, &m_strFullName, &m_strPrimaryDiskName, &m_strFileName}) {
        if (name->str().find('\0') != std::string::npos)
            throw CArchiveException(CArchiveException::genericException);
    }
}

void CSLibCatItem::ReadNames(CArchive &archive, bool withFileFlag)
{
    m_strPrimaryDiskName = ReadFlaggedName(archive, m_strPrimaryName);
    if (withFileFlag)
        m_strFileName = ReadFlaggedName(archive, m_strFullName);
    else
        archive >> m_strFileName;
}

// ---------------------------------------------------------------- the catalogue

CSLibCatalog::CSLibCatalog()
{
    m_index.reserve(kCatalogIndexBuckets);
}

CSLibCatalog::~CSLibCatalog()
{
    DeleteAll();
}

void CSLibCatalog::DeleteAll()
{
    for (int i = GetSize() - 1; i >= 0; --i)
        delete GetAt(i);
    RemoveAll();
    m_index.clear();
}

CSLibCatalog::FileStamp CSLibCatalog::StampOf(const char *path)
{
    FileStamp stamp;
    struct stat info;
    if (path && *path && stat(path, &info) == 0) {
        stamp.device = info.st_dev;
        stamp.inode = info.st_ino;
        stamp.size = static_cast<unsigned long long>(info.st_size);
        stamp.modifiedNs =
            static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    }
    return stamp;
}

void CSLibCatalog::Remember(const char *path, const FileStamp &stamp)
{
    m_strFileName = path;
    m_lFileTime = CSGetFileModTime(path);
    m_stamp = stamp;
}

void CSLibCatalog::LoadCatalog(CSLibCatalog &catalog, const char *path)
{
    catalog.DeleteAll();
    // Taken before the file is opened: a newer file written meanwhile is read again later.
    FileStamp stamp = StampOf(path);
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) {
        catalog.Remember(path, stamp);
        return;
    }
    CString failure;
    try {
        CSArchive archive(&file, CArchive::load, kCatalogBufferSize);
        catalog.Serialize(archive);
        archive.Close();
    } catch (const CException &e) {
        failure = ReadFailureReason(e);
    }
    catalog.Remember(path, stamp);
    if (!failure.IsEmpty()) {
        catalog.DeleteAll();
        MsgCouldNotRead.PrintSource(path, static_cast<const char *>(failure));
    }
}

void CSLibCatalog::Serialize(CArchive &archive)
{
    if (archive.IsStoring()) {
        StoreEntries(archive, Entries());
        return;
    }
    int count = 0;
    archive >> count;
    if (count < 0)
        throw CArchiveException(CArchiveException::genericException);
    archive.CheckAvailable(static_cast<ULONGLONG>(count));
    DeleteAll();
    // Each entry goes straight into its slot, so that DeleteAll frees exactly the entries
    // read when a later one fails.
    SetSize(count);
    for (int i = 0; i < count; ++i) {
        CObject *&slot = ElementAt(i);
        slot = archive.ReadOwnedObject(RUNTIME_CLASS(CSLibCatItem));
        if (!slot)
            throw CArchiveException(CArchiveException::genericException);
    }
    for (int i = 0; i < count; ++i)
        AddToHash(i);
}

void CSLibCatalog::Refresh()
{
    if (!m_strFileName.IsEmpty() && !(StampOf(m_strFileName) == m_stamp))
        LoadCatalog(*this, CString(m_strFileName));
}

bool CSLibCatalog::WriteFile(const char *path)
{
    return WriteFile(path, Entries());
}

std::vector<const CSLibCatItem *> CSLibCatalog::Entries() const
{
    std::vector<const CSLibCatItem *> entries(static_cast<size_t>(GetSize()));
    for (int i = 0; i < GetSize(); ++i)
        entries[static_cast<size_t>(i)] = GetAt(i);
    return entries;
}

void CSLibCatalog::StoreEntries(CArchive &archive,
                                const std::vector<const CSLibCatItem *> &entries)
{
    archive << static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                              [](const CSLibCatItem *entry) { return entry; }));
    for (const CSLibCatItem *entry : entries) {
        if (entry)
            archive.WriteObject(entry);
    }
}

bool CSLibCatalog::WriteFile(const char *path, const std::vector<const CSLibCatItem *> &entries)
{
    try {
        CSAtomicFile file(path);
        CSArchive archive(&file.GetFile(), CArchive::store, kCatalogBufferSize);
        StoreEntries(archive, entries);
        archive.Close();
        file.Close();
        CSLibrary::ReportSaveStep(CSSaveStep::kCatalogueWritten);
        file.Commit();
    } catch (const CException &) {
        return false;
    }
    CSLibrary::ReportSaveStep(CSSaveStep::kCatalogueCommitted);
    Remember(path, StampOf(path));
    return true;
}

int CSLibCatalog::FindUnit(const char *fullName) const
{
    if (!fullName || !*fullName)
        return -1;
    if (auto found = m_index.find(fullName); found != m_index.end())
        return found->second;
    // Entries that the index does not cover can only be entries added past it: with one
    // key an entry, a name it lacks is in no entry (the search would make every save of a
    // new unit read the whole catalogue).
    if (static_cast<int>(m_index.size()) == GetSize())
        return -1;
    for (int i = GetSize() - 1; i >= 0; --i) {
        if (GetAt(i)->GetFullName() == fullName)
            return i;
    }
    return -1;
}

void CSLibCatalog::AddItem(CSLibCatItem *entry)
{
    AddToHash(Add(entry));
}

void CSLibCatalog::AddToHash(int position)
{
    m_index[GetAt(position)->GetFullName().str()] = position;
}

void CSLibCatalog::RemoveItem(int position)
{
    CSLibCatItem *entry = GetAt(position);
    m_index.erase(entry->GetFullName().str());
    RemoveAt(position);
    delete entry;
    for (int i = position; i < GetSize(); ++i)
        AddToHash(i);
}

void CSLibCatalog::CopyFrom(const CSLibCatalog &other)
{
    DeleteAll();
    for (int i = 0; i < other.GetSize(); ++i)
        AddItem(new CSLibCatItem(*other.GetAt(i)));
    m_strFileName = other.m_strFileName;
    m_lFileTime = other.m_lFileTime;
    m_stamp = other.m_stamp;
}

void CSLibCatalog::SetTime(const char *path, long time)
{
    if (path && *path)
        m_strFileName = path;
    m_lFileTime = time;
}

void CSLibCatalog::Clean(const CString &directory)
{
    for (int i = GetSize() - 1; i >= 0; --i) {
        const CSLibCatItem *entry = GetAt(i);
        // Entries are checked when read; the check here keeps Clean inside the directory
        // whatever the catalogue holds.
        if (CSLibCatItem::IsPlainName(entry->GetPrimaryDiskName()) &&
            CSLibCatItem::IsPlainName(entry->GetActualFileName())) {
            CString unitDirectory =
                CSPathString(CSAppendToPath(directory, entry->GetPrimaryDiskName()));
            for (const char *extension : {".var", ".dep"}) {
                std::string base = (entry->GetActualFileName() + extension).str();
                std::remove(unitDirectory + "/" + base.c_str());
                RemovePendingFiles(unitDirectory, {base});
            }
            rmdir(unitDirectory); // only when it has become empty
        }
        RemoveItem(i);
    }
    DeleteAll();
}

// ---------------------------------------------------------------- the library

CSLibrary::CSLibrary(const char *name, const char *directory) : m_strName(name)
{
    if (m_strName == "work" && !m_bWorkDeclared) {
        m_nFlags |= kWorkFlag;
        m_bWorkDeclared = 1;
    }
    if (m_strName == "std")
        m_nFlags |= kStdFlag;
    if (IsStdLib())
        return; // STANDARD and TEXTIO live in memory: no directory, no catalogue file
    // A report below may end the run through an exit function that unwinds; the host goes
    // on, and the next library named work must get the flag then.
    struct WorkDeclarationUndo {
        CSLibrary *library;
        bool done = false;
        ~WorkDeclarationUndo()
        {
            if (!done && library->IsWorkLib())
                m_bWorkDeclared = 0;
        }
    } undo{this};
    m_strDirectory = CSPathString(CSCleanUpPathName(directory));
    if (CSMakeDir(m_strDirectory, 1) != 0)
        MsgCouldNotCreateDir.PrintSource(nullptr, static_cast<const char *>(m_strDirectory),
                                         static_cast<const char *>(m_strName));
    InitializeCatalog();
    unsigned entries = std::max<unsigned>(kMinLastCompiledBuckets, m_catalog.GetSize());
    m_lastCompiled.InitHashTable(CSGetGreaterPrimeNum(entries));
    undo.done = true;
}

void CSLibrary::Settle()
{
    // Saves that wait for the catalogue are saves all the same.
    CommitStagedSaves(false);
    Chmod(0);
}

CSLibrary::~CSLibrary()
{
    // Saves that wait for the catalogue are saves all the same.
    CommitStagedSaves(false);
    if (IsWorkLib())
        m_bWorkDeclared = 0;
    // STANDARD goes with its library: no static may point into it afterwards.
    if (IsStdLib() && FindCatalogUnit("standard") >= 0)
        CSForgetStdLibs();
    // The units detach themselves as they go; the array is out of reach by then.
    CSDesignUnitArray *units = m_pUnits;
    m_pUnits = nullptr;
    m_loadedByName.clear();
    m_loadedNames.clear();
    delete units;
    CSDesignUnitArray *unsaved = m_pUnsaved;
    m_pUnsaved = nullptr;
    delete unsaved;
    Chmod(0);
}

void CSLibrary::InitializeCatalog()
{
    CSLibCatalog::LoadCatalog(m_catalog, MakePath(kCatalogFile));
}

void CSLibrary::AddLoaded(CSDesignUnit *unit)
{
    if (!m_pUnits)
        m_pUnits = new CSDesignUnitArray;
    m_pUnits->Add(unit);
    const std::string &name = m_loadedNames[unit] = unit->GetFullName().str();
    m_loadedByName[name].push_back(unit);
}

CSDesignUnit *CSLibrary::FindLoaded(const CString &fullName) const
{
    auto found = m_loadedByName.find(fullName.str());
    return found == m_loadedByName.end() ? nullptr : found->second.back();
}

bool CSLibrary::IsLoaded(const CSDesignUnit *unit) const
{
    return m_loadedNames.count(unit) != 0;
}

CString CSLibrary::MakePath(const char *name) const
{
    return CSPathString(CSAppendToPath(m_strDirectory, name));
}

void CSLibrary::SetSkipTimeCheck(int on)
{
    if (on & 1)
        m_nFlags |= kSkipTimeCheckFlag;
    else
        m_nFlags &= ~kSkipTimeCheckFlag;
}

void CSLibrary::SetWorkLib(int on)
{
    if (!on) {
        m_nFlags &= ~kWorkFlag;
        return;
    }
    if (CSLibrary *previous = CSLibraries::GetWorkLibrary(1))
        previous->m_nFlags &= ~kWorkFlag;
    m_nFlags |= kWorkFlag;
}

void CSLibrary::Rename(const char *name, const char *directory)
{
    m_strName = name;
    m_strDirectory = directory;
    m_stagingPath.Empty();
}

void CSLibrary::PrintMapping(std::ostream &out, const char *directoryText) const
{
    out << "Library '" << m_strName << "'";
    if (m_strName.GetLength() < 6)
        out << '\t';
    out << "\t==> " << directoryText;
    if (IsReadonly())
        out << " (readonly)";
    out << std::endl;
}

int CSLibrary::FindCatalogUnit(const char *fullName) const
{
    return m_catalog.FindUnit(fullName);
}

int CSLibrary::GetCompiledTime(const char *fullName, LONG &time) const
{
    int position = m_catalog.FindUnit(fullName);
    time = position >= 0 ? m_catalog[position]->GetTime() : 0;
    return position >= 0 ? 1 : 0;
}

CSDesignUnit *CSLibrary::GetUnit(const char *fullName)
{
    if (CSDesignUnit *unsaved = m_pUnsaved ? m_pUnsaved->Lookup(fullName) : nullptr)
        return unsaved;
    int position = m_catalog.FindUnit(fullName);
    if (position < 0)
        return nullptr;
    CSDesignUnit *unit = FindLoaded(fullName);
    // TEXTIO enters the package list when it is first asked for.
    if (unit && IsStdLib() && CString(fullName) == "textio" &&
        CSLibraries::GetAllPackages().Find(unit) < 0)
        CSLibraries::GetAllPackages().Add(unit);
    return unit ? unit : ReadUnit(position);
}

namespace {

// Whether every unit the loaded unit depends on still has the compile time its record holds,
// as reading the unit checks (CSExternUnit::FindUnit).
bool DependenciesUnchanged(const CSDesignUnit *unit)
{
    if (CSDisableTimeStampCheck || (unit->GetLibrary() && unit->GetLibrary()->SkipTimeCheck()))
        return true;
    for (int i = 0; i < unit->GetNumExternUnits(); ++i) {
        const CSExternUnit *dependency = unit->GetExtUnit(i);
        const CSLibrary *library = CSLibraries::FindLibrary(dependency->GetLibName());
        LONG catalogued = 0;
        if (!library || !library->GetCompiledTime(dependency->GetFullName(), catalogued) ||
            catalogued != dependency->GetTime())
            return false;
    }
    return true;
}

} // namespace

CSDesignUnit *CSLibrary::GetCurrentUnit(const char *fullName)
{
    struct QuietScope {
        QuietScope() { ++s_quietReads; }
        ~QuietScope() { --s_quietReads; }
        QuietScope(const QuietScope &) = delete;
        QuietScope &operator=(const QuietScope &) = delete;
    } quiet;
    CSDesignUnit *unit = GetUnit(fullName);
    return unit && DependenciesUnchanged(unit) ? unit : nullptr;
}

CSDesignUnit *CSLibrary::ReadUnit(int position)
{
    // The unit may be one whose files are being made.
    AwaitUnitFiles(true);
    const CSLibCatItem entry(*m_catalog[position]);
    CString path = MakePath(entry.GetPrimaryDiskName() + "/" + entry.GetActualFileName() + ".var");
    if (!CSGlobalOptionSilent) {
        std::cout << "Reading  ";
        CSKorvanEnvPrintPath(std::cout, path);
        std::cout << std::endl;
    }
    if (CSLibraries::UnitReadScope::GetDepth() >= kMaxReadNesting) {
        MsgCouldNotRead.PrintSource(path, kNestingReason);
        return nullptr;
    }
    CString failure;
    bool outOfDate = false;
    CSDesignUnit *unit = ReadVersion(entry, path, failure, outOfDate);
    if (outOfDate) {
        // Our catalogue may be older than the unit's archive (another process saved it again
        // since), or a save may have been installing the archive meanwhile: once more with
        // the catalogue as it is now.
        RefreshCatalog();
        int now = m_catalog.FindUnit(entry.GetFullName());
        if (now >= 0)
            unit = ReadVersion(CSLibCatItem(*m_catalog[now]), path, failure, outOfDate);
    }
    if (!failure.IsEmpty()) {
        if (!ReadsQuietly())
            MsgCouldNotRead.PrintSource(path, static_cast<const char *>(failure));
        return nullptr;
    }
    if (!unit)
        return nullptr;
    unit->SetLibrary(this);
    AddLoaded(unit);
    if (IsPackageKind(unit))
        CSLibraries::GetAllPackages().Add(unit);
    return unit;
}

CSDesignUnit *CSLibrary::ReadVersion(const CSLibCatItem &entry, CString &path, CString &failure,
                                     bool &outOfDate)
{
    const CString archivePath =
        MakePath(entry.GetPrimaryDiskName() + "/" + entry.GetActualFileName() + ".var");
    path = archivePath;
    CSDesignUnit *unit = ReadArchive(path, entry, failure, outOfDate);
    if (!outOfDate)
        return unit;
    // A save interrupted after its catalogue named the new version, or installing it now.
    CString staged = StagedPath({entry.GetPrimaryDiskName(), entry.GetActualFileName(),
                                 entry.GetTime()},
                                "var");
    if (!Exists(staged))
        return nullptr;
    path = staged;
    unit = ReadArchive(path, entry, failure, outOfDate);
    if (!unit)
        return nullptr;
    // The unit is known by the name its archive has once installed.
    path = archivePath;
    unit->m_strPathName = archivePath;
    unit->m_strArchiveFile = archivePath;
    return unit;
}

CSDesignUnit *CSLibrary::ReadArchive(const CString &path, const CSLibCatItem &entry,
                                     CString &failure, bool &outOfDate)
{
    failure.Empty();
    outOfDate = false;
    int errorsBefore = CSError::ErrorCount;
    std::unique_ptr<CSDesignUnit> unit;
    // Left without Commit, however that happens (also when a nested read ends the run
    // through an exit function that unwinds), it cuts the units in progress back and
    // deletes the units read meanwhile, which may refer to this one.
    CSLibraries::UnitReadScope scope;
    try {
        CFile file(path, CFile::modeRead | CFile::shareDenyWrite);
        CSUnitArchive archive(&file, kUnitBufferSize, entry);
        archive.m_pDocument = static_cast<CObject *>(this);
        try {
            CSDesignUnit *read = nullptr;
            archive >> read;
            unit.reset(read);
        } catch (const CException &) {
            outOfDate = archive.IsOutOfDate();
            throw;
        }
        archive.Close();
        // Archives without the full name get it from their kind's part.
        if (!unit || unit->GetFullName() != entry.GetFullName())
            throw CArchiveException(CArchiveException::genericException);
    } catch (const CException &e) {
        failure = ReadFailureReason(e);
        auto *missing = dynamic_cast<const CFileException *>(&e);
        if (missing && missing->m_cause == CFileException::fileNotFound)
            outOfDate = true;
    }
    if (!failure.IsEmpty() || CSError::ErrorCount != errorsBefore) {
        unit.reset(); // before the units read meanwhile, which the scope deletes
        return nullptr;
    }
    scope.Commit(unit.get());
    unit->m_strArchiveFile = path;
    return unit.release();
}

int CSLibrary::AddUnit(CSDesignUnit *unit, const char *diskName, const char *fileName)
{
    // The first unit ever added is STANDARD.
    if (CSLibraries::GetPackageCount() == 0)
        CSLibraries::GetAllPackages().Add(unit);
    // Saving the same unit object twice must not make the library delete it twice.
    const bool newlyLoaded = !IsLoaded(unit);
    if (newlyLoaded)
        AddLoaded(unit);
    // A unit that CSDesignUnit::Save staged is committed by the save.
    if (!UpdateCatalogue(unit, diskName, fileName) || IsStdLib() || HasStagedSaves() ||
        SaveCatalog())
        return 1;
    // Nothing changed then: the catalogue is the file's again, and the unit its owner's.
    InitializeCatalog();
    if (newlyLoaded)
        DetachUnit(unit);
    return 0;
}

bool CSLibrary::UpdateCatalogue(CSDesignUnit *unit, const char *diskName, const char *fileName)
{
    int position = m_catalog.FindUnit(unit->GetFullName());
    if (position < 0) {
        m_catalog.AddItem(new CSLibCatItem(unit, diskName, fileName));
        return true;
    }
    CSLibCatItem *entry = m_catalog[position];
    if (entry->GetPrimaryDiskName() != diskName || entry->GetActualFileName() != fileName) {
        entry->SetPrimaryDiskName(diskName);
        entry->SetActualFileName(fileName);
    } else if (entry->GetTime() == unit->GetTime() && entry->GetType() == unit->GetType()) {
        return false;
    }
    entry->SetSource(unit);
    return true;
}

void CSLibrary::AddUnitTmp(CSDesignUnit *unit)
{
    AddLoaded(unit);
}

void CSLibrary::KeepUnsavedUnit(CSDesignUnit *unit)
{
    if (!m_pUnsaved)
        m_pUnsaved = new CSDesignUnitArray;
    m_pUnsaved->Add(unit);
    // As a saved unit: its symbols belong to it, not to the units that use it.
    unit->MakeExternal();
}

void CSLibrary::DetachUnit(CSDesignUnit *unit)
{
    auto loaded = m_loadedNames.find(unit);
    if (loaded != m_loadedNames.end()) {
        m_pUnits->RemoveAt(m_pUnits->Find(unit));
        auto name = m_loadedByName.find(loaded->second);
        std::vector<CSDesignUnit *> &units = name->second;
        units.erase(std::find(units.begin(), units.end(), unit));
        if (units.empty())
            m_loadedByName.erase(name);
        m_loadedNames.erase(loaded);
    }
    if (const int index = m_pUnsaved ? m_pUnsaved->Find(unit) : -1; index >= 0)
        m_pUnsaved->RemoveAt(index);
    if (IsPackageKind(unit))
        RemoveFromPackages(unit);
    // A cached architecture that goes away must not be handed out again.
    if (unit->GetType() == CSUnitArchitecture) {
        void *cached = nullptr;
        if (m_lastCompiled.Lookup(unit->GetPrimaryName(), cached) && cached == unit)
            m_lastCompiled.RemoveKey(unit->GetPrimaryName());
    }
}

void CSLibrary::RemoveUnit(int index)
{
    CSDesignUnit *unit = m_pUnits->GetAt(index);
    if (unit->GetType() == CSUnitEntity || unit->GetType() == CSUnitArchitecture)
        m_lastCompiled.RemoveKey(unit->GetPrimaryName());
    delete unit; // detaches it, also from the package list
}

void CSLibrary::RemoveUnit(const char *fullName)
{
    int position = m_catalog.FindUnit(fullName);
    if (position < 0)
        return;
    if (CSDesignUnit *loaded = FindLoaded(fullName))
        RemoveUnit(m_pUnits->Find(loaded));
    m_catalog.RemoveItem(position);
}

CSDesignUnit *CSLibrary::GetLastCompiledArch(const char *entityName)
{
    void *cached = nullptr;
    if (m_lastCompiled.Lookup(entityName, cached))
        return static_cast<CSDesignUnit *>(cached);
    CString entity = entityName;
    int length = entity.GetLength();
    int newest = -1;
    for (int i = m_catalog.GetSize() - 1; i >= 0; --i) {
        const CString &fullName = m_catalog[i]->GetFullName();
        if (fullName.GetLength() <= length || fullName[length] != '(' ||
            fullName.Left(length) != entity)
            continue;
        // Visited from the last: among equal times the last entry wins.
        if (newest < 0 || m_catalog[i]->GetTime() > m_catalog[newest]->GetTime())
            newest = i;
    }
    if (newest < 0)
        return nullptr;
    const CString &fullName = m_catalog[newest]->GetFullName();
    CSDesignUnit *unit = FindLoaded(fullName);
    if (!unit)
        unit = ReadUnit(newest);
    if (unit)
        m_lastCompiled.SetAt(entity, unit);
    return unit;
}

int CSLibrary::SaveCatalog()
{
    return SaveCatalog(m_catalog.Entries());
}

int CSLibrary::SaveCatalog(const std::vector<const CSLibCatItem *> &entries)
{
    if (WriteCatalogue(entries))
        return 1;
    MsgCannotWriteCatalog.PrintSource(nullptr, static_cast<const char *>(MakePath(kCatalogFile)));
    return 0;
}

bool CSLibrary::WriteCatalogue(const std::vector<const CSLibCatItem *> &entries)
{
    if (IsStdLib())
        return true;
    CString path = MakePath(kCatalogFile);
    const HeldForWriter replaced(path);
    if (!m_catalog.WriteFile(path, entries))
        return false;
    // Under the lock, no other catalogue is being written: temporary ones are those of
    // writers killed before their rename. They are litter, never read, so one sweep per
    // library object does: a sweep at every save would read the whole library directory
    // once per analysed unit.
    if (IsLocked() && !m_pendingCataloguesSwept) {
        RemovePendingFiles(m_strDirectory.IsEmpty() ? CString(".") : m_strDirectory, {kCatalogFile});
        m_pendingCataloguesSwept = true;
    }
    // Other library objects of the same directory, whatever their logical names, see the
    // new catalogue at once: read again, as it may lack entries of this one's.
    CSLibraries *all = CSLibraries::AllLibraries;
    if (!all || all->GetSize() == 0 || (all->GetSize() == 1 && all->GetAt(0) == this))
        return true;
    CString fullPath = CSPathString(CSGetFullPathName(path, nullptr));
    for (int i = all->GetSize() - 1; i >= 0; --i) {
        CSLibrary *other = all->GetAt(i);
        const CString &otherFile = other->m_catalog.GetFileName();
        if (other != this && !otherFile.IsEmpty() &&
            CSPathString(CSGetFullPathName(otherFile, nullptr)) == fullPath)
            other->m_catalog.Refresh();
    }
    return true;
}

void CSLibrary::ForceCatalogExist()
{
    AwaitUnitFiles(true);
    if (IsStdLib() || Exists(MakePath(kCatalogFile)))
        return;
    // Another process may be saving the first unit of the library meanwhile: an empty
    // catalogue written over its own would lose that unit.
    LockScope lock(this);
    if (!lock.Held())
        return;
    if (Exists(MakePath(kCatalogFile)))
        RefreshCatalog();
    else
        SaveCatalog();
}

int CSLibrary::IsReadonly() const
{
    return !IsStdLib() && Exists(MakePath(kReadonlyFile)) ? 1 : 0;
}

int CSLibrary::Chmod(int write)
{
    // The lock guards the files of the save under way too.
    AwaitUnitFiles(true);
    if (write && IsReadonly()) {
        MsgReadonlyLock.PrintSource(nullptr, static_cast<const char *>(m_strName));
        return -1;
    }
    if (IsLocked() == (write ? 1 : 0))
        return 0;
    // One library lock per process: taking this one releases another library's, whose
    // staged saves are committed first.
    if (write && g_lockOwner && g_lockOwner != this)
        g_lockOwner->CommitStagedSaves(true);
    if (g_lockOwner) {
        CSLibrary *owner = g_lockOwner;
        // Saves staged and not committed stay for the next holder, which removes them.
        owner->m_staged.clear();
        owner->m_stagingMade = false;
        owner->m_placedList.reset();
        owner->m_lockKeptForSaves = false;
        ProcessLock().Unlock();
        owner->m_nFlags &= ~kLockFlag;
        g_lockOwner = nullptr;
    }
    if (!write)
        return 0;
    CString path = MakePath(kLockFile);
    CSLockFile::Status status = ProcessLock().TryLock(path);
    for (int round = 0; status == CSLockFile::kBusy && round < kLockRetryRounds; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        status = ProcessLock().TryLock(path);
    }
    if (status != CSLockFile::kLocked) {
        MsgLockContention.PrintSource(path, static_cast<const char *>(m_strName),
                                      status == CSLockFile::kBusy
                                          ? "Somebody else already owns the lock file"
                                          : "Unknown reason");
        return -1;
    }
    m_nFlags |= kLockFlag;
    g_lockOwner = this;
    return 0;
}

CSLibrary::LockScope::LockScope(CSLibrary *library) : m_library(library)
{
    if (library->IsLocked()) {
        m_held = true;
        return;
    }
    m_held = m_taken = library->Chmod(1) == 0;
    if (!m_taken)
        return;
    ReportSaveStep(CSSaveStep::kLocked);
    // Another process may have saved into the library since we read the catalogue.
    library->RefreshCatalog();
    library->SettleStagingDirectory();
}

CSLibrary::LockScope::~LockScope()
{
    if (m_taken)
        m_library->ReleaseLock();
}

void CSLibrary::LockScope::KeepForStagedSaves()
{
    if (!m_taken)
        return;
    m_taken = false;
    m_library->m_lockKeptForSaves = true;
}

void CSLibrary::ReleaseLock()
{
    Chmod(0);
    ReportSaveStep(CSSaveStep::kUnlocked);
}

void CSLibrary::SetSaveStepHook(void (*hook)(CSSaveStep step))
{
    g_saveStepHook = hook;
}

void CSLibrary::ReportSaveStep(CSSaveStep step)
{
    if (!g_saveStepHook)
        return;
    // The unit-file writer's lanes report steps side by side: the hook sees one at a time.
    static std::mutex reporting;
    const std::lock_guard<std::mutex> hold(reporting);
    g_saveStepHook(step);
}

const CString &CSLibrary::StagingPath() const
{
    if (m_stagingPath.IsEmpty())
        m_stagingPath = MakePath(kStagingDirectory);
    return m_stagingPath;
}

CString CSLibrary::StagedPath(const UnitFiles &files, const char *extension) const
{
    // A save names four paths: each is made in one buffer, below the staging directory's
    // path made once.
    const CString &staging = StagingPath();
    char time[16];
    const char *timeEnd =
        std::to_chars(time, time + sizeof time, static_cast<uint32_t>(files.time)).ptr;
    std::string path;
    path.reserve(staging.str().size() + files.diskName.str().size() + files.fileName.str().size() +
                 std::strlen(extension) + static_cast<size_t>(timeEnd - time) + 4);
    path += staging.str();
    path += '/';
    path += files.diskName.str();
    path += ':';
    path += files.fileName.str();
    path += '.';
    path += extension;
    path += '.';
    path.append(time, static_cast<size_t>(timeEnd - time));
    return CString(std::move(path));
}

CString CSLibrary::UnitPath(const UnitFiles &files, const char *extension) const
{
    std::string name;
    name.reserve(files.diskName.str().size() + files.fileName.str().size() +
                 std::strlen(extension) + 2);
    name += files.diskName.str();
    name += '/';
    name += files.fileName.str();
    name += '.';
    name += extension;
    return MakePath(name.c_str());
}

CString CSLibrary::SavePath(const UnitFiles &files, const char *extension) const
{
    return files.inPlace ? UnitPath(files, extension) : StagedPath(files, extension);
}

bool CSLibrary::ParseStagedName(const std::string &name, UnitFiles &files, std::string &extension)
{
    const size_t colon = name.find(':');
    const size_t timeDot = name.rfind('.');
    if (colon == std::string::npos || timeDot == std::string::npos || timeDot < colon)
        return false;
    uint32_t time = 0;
    const char *digits = name.data() + timeDot + 1;
    const char *end = name.data() + name.size();
    const auto [last, error] = std::from_chars(digits, end, time);
    if (digits == end || error != std::errc() || last != end)
        return false;
    const size_t extensionDot = name.rfind('.', timeDot - 1);
    if (extensionDot == std::string::npos || extensionDot <= colon)
        return false;
    extension = name.substr(extensionDot + 1, timeDot - extensionDot - 1);
    if (extension != "var" && extension != "dep")
        return false;
    files.diskName = name.substr(0, colon);
    files.fileName = name.substr(colon + 1, extensionDot - colon - 1);
    files.time = static_cast<LONG>(time);
    return CSLibCatItem::IsPlainName(files.diskName) && CSLibCatItem::IsPlainName(files.fileName);
}

void CSLibrary::CreateStagedFile(CFile &file, const char *path)
{
    // A new file: one created by truncating an old one would be written back to the disk
    // as soon as it is closed (ext4's guard for files replaced by truncation). A file of
    // the name is what a killed save left.
    const UINT flags = CFile::modeWrite | CFile::modeCreate | CFile::modeCreateNew;
    CFileException error;
    if (file.Open(path, flags, &error))
        return;
    if (error.m_lOsError == EEXIST && std::remove(path) == 0 && file.Open(path, flags, &error))
        return;
    throw error;
}

// ---------------------------------------------------------------- staged saves

void CSLibrary::NoteStagedSave(const CString &fullName, const UnitFiles &files,
                               const CString &archivePath, bool inPlaceAllowed, CSUnitFileJob &job)
{
    // The job makes the directory (and opens the list in it): in a batch, the creation of
    // a directory and a file is off the saving thread too.
    if (!m_stagingMade) {
        job.stagingDirectory = StagingPath();
        m_placedList = std::make_unique<CSPlacedList>(
            MakePath(CString(kStagingDirectory) + "/" + kPlacedList));
        m_stagingMade = true;
    }
    job.stagedArchive = StagedPath(files, "var");
    job.stagedDependencies = StagedPath(files, "dep");
    if (inPlaceAllowed && m_catalog.FindUnit(fullName) < 0) {
        job.placedList = m_placedList.get();
        job.placedLine = job.stagedArchive.str().substr(job.stagedArchive.ReverseFind('/') + 1);
        job.placedLine += '\n';
        // The list beside the archive: the archive's path with the list's extension.
        job.inPlaceArchive = archivePath;
        job.inPlaceDependencies =
            archivePath.Left(archivePath.GetLength() - static_cast<int>(std::strlen("var"))) +
            "dep";
    }
    // Staged until the job tells where its files went.
    m_staged.push_back({fullName, files});
    m_staged.back().files.inPlace = false;
}

size_t CSLibrary::PlaceStagedSave(UnitFiles &files, bool inPlace, size_t below)
{
    files.inPlace = inPlace;
    for (size_t i = std::min(below, m_staged.size()); i-- > 0;) {
        UnitFiles &staged = m_staged[i].files;
        if (staged.time == files.time && staged.diskName == files.diskName &&
            staged.fileName == files.fileName) {
            staged.inPlace = inPlace;
            m_staged[i].made = true;
            return i;
        }
    }
    return below;
}

void CSLibrary::RemoveUncommittedPlacedSaves(
    const CString &staging, const std::unordered_map<std::string, LONG> &catalogued)
{
    const CString path = staging + "/" + kPlacedList;
    std::ifstream list(path.str());
    for (std::string line; std::getline(list, line);) {
        UnitFiles files;
        std::string extension;
        // Files that an entry names, of whatever time, are some unit's: they stay.
        if (ParseStagedName(line, files, extension) &&
            catalogued.count((files.diskName + ":" + files.fileName).str()) == 0) {
            files.inPlace = true;
            RemoveFiles(files);
        }
    }
    list.close();
    std::remove(path);
}

void CSLibrary::DropStagedSave(const UnitFiles &files)
{
    RemoveFiles(files);
    for (size_t i = m_staged.size(); i-- > 0;) {
        const UnitFiles &staged = m_staged[i].files;
        if (staged.time == files.time && staged.diskName == files.diskName &&
            staged.fileName == files.fileName) {
            m_staged.erase(m_staged.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    if (m_staged.empty())
        ForgetStagedSaves();
}

bool CSLibrary::FinishStagedSave(bool keepCatalogue)
{
    if (keepCatalogue) {
        // A refresh commits all its units with one catalogue. A unit that the catalogue does
        // not name, or names with this time, has nothing to wait for: its files go in place.
        const StagedSave save = m_staged.back();
        LONG catalogued = 0;
        if (!GetCompiledTime(save.fullName, catalogued) || catalogued == save.files.time) {
            m_staged.pop_back();
            InstallFiles(save.files);
            if (m_staged.empty())
                ForgetStagedSaves();
        }
        return true;
    }
    if (SaveBatchOpen()) {
        // The exit of a run that a report ends commits what waits, as the end of the batch.
        static const bool registered = std::atexit(CommitAtExit) == 0;
        if (registered)
            return CommitInBatch();
    }
    return CommitStagedSaves(true);
}

bool CSLibrary::CommitInBatch()
{
    const size_t entries = static_cast<size_t>(m_catalog.GetSize());
    if (m_staged.size() * kBatchShare < entries) {
        // The commit comes once the files of most saves before it are made: they are made
        // meanwhile.
        const size_t ahead = std::max(kHurryAhead, m_staged.size() / kHurryShare);
        if ((m_staged.size() + ahead) * kBatchShare >= entries)
            HurryUnitFiles();
        return true;
    }
    const size_t made = TakeMadeSaves();
    if (made == m_staged.size())
        return CommitStagedSaves(true);
    if (made * kMadeShare >= m_staged.size())
        return CommitMadeSaves(made);
    // Most files still to make: a commit of few saves (the first ones of a batch) waits for
    // them, a larger one comes at a later save, once most are made.
    if (m_staged.size() < kMinDeferredCommit)
        return CommitStagedSaves(true);
    HurryUnitFiles();
    return true;
}

bool CSLibrary::CommitStagedSaves(bool report)
{
    AwaitUnitFiles(report);
    if (m_staged.empty())
        return true;
    const std::vector<const CSLibCatItem *> entries = m_catalog.Entries();
    if (report ? SaveCatalog(entries) != 0 : WriteCatalogue(entries)) {
        SettleStagedSaves(entries, m_staged.size());
        return true;
    }
    UndoStagedSaves();
    return false;
}

bool CSLibrary::CommitMadeSaves(size_t made)
{
    const std::vector<const CSLibCatItem *> entries = EntriesBeforeSavesUnderWay();
    if (SaveCatalog(entries) != 0) {
        SettleStagedSaves(entries, made);
        return true;
    }
    AwaitUnitFiles(true);
    UndoStagedSaves();
    return false;
}

void CSLibrary::UndoStagedSaves()
{
    for (const StagedSave &save : m_staged)
        RemoveFiles(save.files);
    InitializeCatalog();
    ForgetStagedSaves();
}

void CSLibrary::SettleStagedSaves(const std::vector<const CSLibCatItem *> &committed, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const StagedSave &save = m_staged[i];
        const int position = m_catalog.FindUnit(save.fullName);
        const CSLibCatItem *entry =
            position >= 0 ? committed[static_cast<size_t>(position)] : nullptr;
        if (entry && entry->GetTime() == save.files.time &&
            entry->GetPrimaryDiskName() == save.files.diskName &&
            entry->GetActualFileName() == save.files.fileName)
            InstallFiles(save.files);
        else // a unit saved again since, or a refresh's unit of another time
            RemoveFiles(save.files);
    }
    m_staged.erase(m_staged.begin(), m_staged.begin() + static_cast<std::ptrdiff_t>(count));
    if (m_staged.empty())
        ForgetStagedSaves();
}

void CSLibrary::ForgetStagedSaves()
{
    m_staged.clear();
    if (m_placedList && m_placedList->IsOpen()) {
        m_placedList->Close();
        std::remove(m_placedList->GetPath());
    }
    // Empty now, unless a staged file could not be renamed: it stays for the next holder.
    if (m_stagingMade) {
        const CString staging = StagingPath();
        const HeldForWriter removed(staging);
        rmdir(staging);
    }
    m_stagingMade = false;
    if (m_lockKeptForSaves) {
        m_lockKeptForSaves = false;
        ReleaseLock();
    }
}

void CSLibrary::SettleStagingDirectory()
{
    // One call tells whether a holder that died left anything: no directory, or an empty one.
    const CString staging = StagingPath();
    if (rmdir(staging) == 0 || errno == ENOENT)
        return;
    // The times the catalogue commits, by unit file: one pass whatever is staged.
    std::unordered_map<std::string, LONG> committed;
    for (int i = 0; i < m_catalog.GetSize(); ++i) {
        const CSLibCatItem *entry = m_catalog[i];
        committed[(entry->GetPrimaryDiskName() + ":" + entry->GetActualFileName()).str()] =
            entry->GetTime();
    }
    RemoveUncommittedPlacedSaves(staging, committed);
    std::error_code ignored;
    for (const std::filesystem::directory_entry &item :
         std::filesystem::directory_iterator(staging.str(), ignored)) {
        UnitFiles files;
        std::string extension;
        const std::string name = item.path().filename().string();
        if (!ParseStagedName(name, files, extension))
            continue; // no file of ours
        auto found = committed.find((files.diskName + ":" + files.fileName).str());
        if (found != committed.end() && found->second == files.time)
            InstallFiles(files);
        else
            RemoveFiles(files);
    }
    rmdir(staging);
}

void CSLibrary::InstallFiles(const UnitFiles &files)
{
    struct UnitFile {
        const char *extension;
        CSSaveStep installed;
    };
    // The list before the archive: a staged archive left over means an unfinished install.
    static const UnitFile kFiles[] = {{"dep", CSSaveStep::kDependenciesInstalled},
                                      {"var", CSSaveStep::kArchiveInstalled}};
    if (files.inPlace) {
        for (const UnitFile &file : kFiles)
            ReportSaveStep(file.installed);
        return;
    }
    for (const UnitFile &file : kFiles) {
        const CString staged = StagedPath(files, file.extension);
        const CString target = UnitPath(files, file.extension);
        const HeldForWriter replaced(target);
        // The unit directory was made at the save; another process may have cleaned it away.
        bool installed = std::rename(staged, target) == 0;
        if (!installed && errno == ENOENT && Exists(staged) &&
            CSMakeDir(MakePath(files.diskName), 1) == 0)
            installed = std::rename(staged, target) == 0;
        // A staged file that cannot be renamed is committed all the same: readers take it
        // where it is. One that is gone was installed before.
        if (installed)
            ReportSaveStep(file.installed);
    }
}

void CSLibrary::RemoveFiles(const UnitFiles &files)
{
    for (const char *extension : {"dep", "var"})
        std::remove(SavePath(files, extension));
}

int CSLibrary::CommitAllStagedSaves(bool report)
{
    int committed = AwaitUnitFiles(report) ? 1 : 0;
    CSLibraries *all = CSLibraries::AllLibraries;
    for (int i = all ? all->GetSize() - 1 : -1; i >= 0; --i) {
        if (!all->GetAt(i)->CommitStagedSaves(report))
            committed = 0;
    }
    return committed;
}

void CSLibrary::CommitAtExit()
{
    CommitAllStagedSaves(false);
}

CSLibrary::SaveBatch::SaveBatch()
{
    ++g_saveBatches;
}

CSLibrary::SaveBatch::~SaveBatch()
{
    if (!m_open)
        return;
    --g_saveBatches;
    CommitAllStagedSaves(false);
    EndWriterAfterBatches();
}

int CSLibrary::SaveBatch::Close()
{
    if (!m_open)
        return 1;
    m_open = false;
    --g_saveBatches;
    const int committed = CommitAllStagedSaves(true);
    EndWriterAfterBatches();
    return committed;
}

// ---------------------------------------------------------------- files made by the writer

struct CSLibrary::SaveUnderWay {
    // One save whose files are queued: what settles it once they are made.
    struct Save {
        CSLibrary *library; // whose save it is
        CString fullName;
        UnitFiles files;
        std::unique_ptr<CSLibCatItem> previous; // the unit's entry before the save; null: none
        CString archivePath;                    // as the save named it
        CString unitDirectory;                  // made by the job, when it is to be
    };
    std::unique_ptr<CSUnitFileWriter> writer; // made for a batch's first save
    std::vector<Save> saves;                  // in the order of their jobs
    // The archives handed to the writer's thread unmade; the analysis gives up the unit of
    // one after its save succeeded.
    std::vector<std::shared_ptr<CSDeferredArchive>> handed;
};

CSLibrary::SaveUnderWay &CSLibrary::UnderWay()
{
    // Never destroyed: the process's exit handlers may still await the files.
    static SaveUnderWay *underWay = new SaveUnderWay;
    return *underWay;
}

bool CSLibrary::WritesInBackground()
{
    return SaveBatchOpen();
}

CSLibrary::HeldForWriter::HeldForWriter(const char *path)
{
    // A path, no more: holding it needs no permission to read, and works for directories.
    if (UnderWay().writer)
        m_descriptor = open(path, O_PATH | O_NOFOLLOW | O_CLOEXEC);
}

CSLibrary::HeldForWriter::~HeldForWriter()
{
    if (m_descriptor < 0)
        return;
    if (SaveUnderWay &way = UnderWay(); way.writer)
        way.writer->CloseLater(m_descriptor);
    else
        close(m_descriptor);
}

void CSLibrary::StartUnitFiles(const CString &fullName, const UnitFiles &files, CSUnitFileJob &&job,
                               const CString &archivePath, std::unique_ptr<CSLibCatItem> previous)
{
    SaveUnderWay &way = UnderWay();
    if (!way.writer)
        way.writer = std::make_unique<CSUnitFileWriter>();
    way.saves.push_back(
        {this, fullName, files, std::move(previous), archivePath, job.unitDirectory});
    if (job.deferred)
        way.handed.push_back(job.deferred);
    way.writer->Queue(std::move(job));
}

void CSLibrary::DeleteSavedUnit(CSDesignUnit *unit)
{
    SaveUnderWay &way = UnderWay();
    if (!way.writer) {
        delete unit;
        return;
    }
    unit->Detach();
    way.writer->DeleteLater(unit);
}

void CSLibrary::HurryUnitFiles()
{
    if (SaveUnderWay &way = UnderWay(); way.writer)
        way.writer->Hurry();
}

bool CSLibrary::UnitFilesFailed()
{
    const SaveUnderWay &way = UnderWay();
    return way.writer && way.writer->Failed();
}

void CSLibrary::DeleteWhenArchived(CSDesignUnit *unit)
{
    SaveUnderWay &way = UnderWay();
    // A unit's archive that is not made has not let the unit go yet: no other unit has its
    // address.
    for (const std::shared_ptr<CSDeferredArchive> &archive : way.handed) {
        if (archive->GetUnit() == unit && !archive->IsMade()) {
            unit->Detach();
            if (!archive->GiveUpUnit())
                DeleteSavedUnit(unit); // made meanwhile
            DeleteArchivedUnits(false);
            return;
        }
    }
    DeleteSavedUnit(unit);
    DeleteArchivedUnits(false);
}

void CSLibrary::DeleteArchivedUnits(bool all)
{
    std::erase_if(UnderWay().handed, [all](const std::shared_ptr<CSDeferredArchive> &archive) {
        if (all)
            archive->Make();
        return archive->IsMade();
    });
}

bool CSLibrary::AwaitUnitFiles(bool mayEnd)
{
    SaveUnderWay &way = UnderWay();
    if (!way.writer || !way.writer->Busy())
        return true;
    // Taken first: settling a save may release the lock, which awaits the files again.
    const std::vector<CSUnitFileJob> jobs = way.writer->Finish();
    // Jobs after one that failed were not made: their archives are, for their units' sake.
    DeleteArchivedUnits(true);
    size_t failed = 0;
    while (failed < jobs.size() && !jobs[failed].Failed())
        ++failed;
    PlaceSaves(jobs, failed);
    std::vector<SaveUnderWay::Save> saves = std::move(way.saves);
    way.saves.clear();
    if (failed == jobs.size())
        return true;
    // Not saved, nor any save after it (which the failure ends): the catalogue forgets them,
    // the last first, and their files go, as if the saves had failed before the catalogue
    // knew them.
    for (size_t i = jobs.size(); i-- > failed;) {
        SaveUnderWay::Save &save = saves[i];
        save.library->m_lastUnitDirectory.Empty();
        save.library->RestoreCatalogueEntry(save.fullName, std::move(save.previous));
        save.library->PlaceStagedSave(save.files, jobs[i].inPlace);
        save.library->DropStagedSave(save.files);
    }
    const CSUnitFileJob &job = jobs[failed];
    const SaveUnderWay::Save &save = saves[failed];
    const CSSafeExitFunc exitFunction = CSGetSafeExitFunc();
    if (!mayEnd)
        CSSetSafeExitFunc(nullptr);
    if (job.directoryFailed)
        CSDesignUnit::ReportCouldNotSave(save.unitDirectory, "Directory could not be created");
    else
        CSDesignUnit::ReportCouldNotSave(
            CSPathString(CSGetFullPathName(save.archivePath, nullptr)), job.failure);
    CSSetSafeExitFunc(exitFunction);
    return false;
}

void CSLibrary::PlaceSaves(const std::vector<CSUnitFileJob> &jobs, size_t count)
{
    std::vector<SaveUnderWay::Save> &saves = UnderWay().saves;
    // A library records its saves in the order of their jobs: placed from the last, each
    // search starts below the record that the later job found, one pass for them all.
    std::vector<std::pair<CSLibrary *, size_t>> below; // by library, the last record found
    for (size_t i = count; i-- > 0;) {
        CSLibrary *library = saves[i].library;
        auto cursor = std::find_if(below.begin(), below.end(),
                                   [library](const auto &found) { return found.first == library; });
        if (cursor == below.end())
            cursor = below.insert(below.end(), {library, SIZE_MAX});
        cursor->second = library->PlaceStagedSave(saves[i].files, jobs[i].inPlace, cursor->second);
    }
}

std::vector<const CSLibCatItem *> CSLibrary::EntriesBeforeSavesUnderWay() const
{
    std::vector<const CSLibCatItem *> entries = m_catalog.Entries();
    const std::vector<SaveUnderWay::Save> &saves = UnderWay().saves;
    // The last first: a unit saved twice meanwhile gets its entry from before the first.
    for (size_t i = saves.size(); i-- > 0;) {
        if (saves[i].library != this)
            continue;
        const int position = m_catalog.FindUnit(saves[i].fullName);
        if (position >= 0)
            entries[static_cast<size_t>(position)] = saves[i].previous.get();
    }
    return entries;
}

size_t CSLibrary::TakeMadeSaves()
{
    SaveUnderWay &way = UnderWay();
    if (way.writer) {
        const std::vector<CSUnitFileJob> jobs = way.writer->TakeDone();
        if (!jobs.empty()) {
            DeleteArchivedUnits(false);
            PlaceSaves(jobs, jobs.size());
            way.saves.erase(way.saves.begin(),
                            way.saves.begin() + static_cast<std::ptrdiff_t>(jobs.size()));
        }
    }
    size_t made = 0;
    while (made < m_staged.size() && m_staged[made].made)
        ++made;
    return made;
}

void CSLibrary::EndWriterAfterBatches()
{
    if (!SaveBatchOpen())
        UnderWay().writer.reset();
}

void CSLibrary::RestoreCatalogueEntry(const CString &fullName,
                                      std::unique_ptr<CSLibCatItem> previous)
{
    const int position = m_catalog.FindUnit(fullName);
    if (position < 0)
        return;
    if (!previous) {
        m_catalog.RemoveItem(position);
        return;
    }
    delete m_catalog[position];
    m_catalog.SetAt(position, previous.release());
}

void CSLibrary::Clean()
{
    AwaitUnitFiles(true);
    if (IsReadonly() || IsStdLib())
        return;
    LockScope lock(this);
    if (!lock.Held())
        return;
    // Units that other processes saved since the catalogue was read go as well.
    RefreshCatalog();
    m_lastCompiled.RemoveAll();
    while (m_pUnits && m_pUnits->GetSize() > 0)
        RemoveUnit(m_pUnits->GetSize() - 1);
    // The empty catalogue first: a clean interrupted after it leaves files that no catalogue
    // names, never a catalogue that names missing files.
    CSLibCatalog cleaned;
    cleaned.CopyFrom(m_catalog);
    m_catalog.DeleteAll();
    if (!SaveCatalog()) {
        InitializeCatalog();
        return;
    }
    cleaned.Clean(m_strDirectory);
}

int CSLibrary::Refresh()
{
    AwaitUnitFiles(true);
    if (IsReadonly()) {
        MsgReadonlyRefresh.PrintSource(MakePath(kReadonlyFile),
                                       static_cast<const char *>(m_strName));
        return 0;
    }
    if (IsStdLib())
        return 1; // STANDARD and TEXTIO live in memory
    LockScope lock(this);
    if (!lock.Held())
        return 0;
    RefreshCatalog();
    LONG now = static_cast<LONG>(std::time(nullptr));
    SetSkipTimeCheck(1);
    m_catalog.SetTime(nullptr, now);
    for (int i = m_catalog.GetSize() - 1; i >= 0; --i)
        RewriteUnit(i, now);
    SetSkipTimeCheck(0);
    // One catalogue for all the rewritten units: a refresh interrupted before it leaves
    // every unit as it was, after it every unit refreshed.
    if (HasStagedSaves())
        return CommitStagedSaves(true) ? 1 : 0;
    if (!SaveCatalog()) {
        InitializeCatalog();
        return 0;
    }
    return 1;
}

void CSLibrary::RewriteUnit(int position, LONG time)
{
    const CString fullName = m_catalog[position]->GetFullName();
    MsgRefreshing.PrintSource(nullptr, UnitKindName(m_catalog[position]->GetType()),
                              static_cast<const char *>(fullName));
    CSDesignUnit *unit = ReadUnit(position);
    if (!unit) {
        MsgCouldNotLoad.PrintSource(m_strDirectory, static_cast<const char *>(fullName));
        return;
    }
    unit->SetTime(time);
    for (int i = 0; i < unit->GetNumExternUnits(); ++i) {
        CSExternUnit *dependency = unit->GetExtUnit(i);
        if (dependency->GetTime() == 0)
            continue;
        // Units of this library get the new time as well, also when it is not the work
        // library: they are refreshed in the same pass.
        CSDesignUnit *used = dependency->GetDesignUnit();
        bool refreshedWithUs =
            !used || used->GetLibrary() == this || used->GetLibrary()->IsWorkLib();
        dependency->SetTime(refreshedWithUs ? time : used->GetTime());
    }
    unit->MakeInternal();
    // Staged under the new time, installed once the catalogue names it (Refresh).
    unit->Save(1);
    int now = m_catalog.FindUnit(fullName);
    if (now >= 0)
        m_catalog[now]->SetTime(time);
    if (IsPackageKind(unit))
        unit->MakeExternal();
    else
        delete unit;
}
