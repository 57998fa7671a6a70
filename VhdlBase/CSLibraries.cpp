// CSLibraries: the process-wide set of libraries, library lookup by logical name, unit
// lookup across libraries, the units being read, and the list of loaded packages.
#include "VhdlBase/CSLibraries.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <strings.h>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Common/CSPathUtil.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSPackage.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlVM/CSElabInfo.h"

CSLibraries *CSLibraries::AllLibraries = nullptr;

namespace {

const CSError MsgNoUnit(CSErr_Error, "CSLIB0005", "Could not find unit '%s.%s'");

constexpr int kMapLineBufferSize = 1024; // lines of up to 1023 characters

// State kept with the set; the set's destructor resets all but the library map.
struct LibrarySetState {
    CSDesignUnitArrayRef packages; // loaded packages and bodies, in load order
    CObArray unitsInProgress;      // units whose archive is being read; not owned
    CObArray unitsRead;            // units read inside an enclosing read; the libraries own them
    int readDepth = 0;             // unit reads under way
    CSSymTable *packageScope = nullptr; // shared scope of the package elaboration; owned
    CSElabInfo *packageElab = nullptr;  // shared package elaboration; owned
};

LibrarySetState &State()
{
    static LibrarySetState state;
    return state;
}

// The library map of the installation (contents.idx): logical names and directories,
// read at most once per process.
struct LibraryMap {
    CStringArray names;
    CStringArray directories;
    bool read = false;
};

LibraryMap &Map()
{
    static LibraryMap map;
    return map;
}

bool HasCatalogue(const CString &directory)
{
    return CSCanReadFile(directory + "/catalog.vlb");
}

// One line of contents.idx: everything from '#' on is a comment; the first two tokens,
// separated by blanks, '=' or tabs, are a logical name and its directory.
void ParseMapLine(char *line, LibraryMap &map)
{
    if (char *comment = std::strchr(line, '#'))
        *comment = '\0';
    const char *separators = " =\t\r\n";
    char *rest = nullptr;
    char *name = strtok_r(line, separators, &rest);
    char *directory = name ? strtok_r(nullptr, separators, &rest) : nullptr;
    if (!directory)
        return;
    map.names.Add(name);
    map.directories.Add(CSPathString(CSCleanUpPathName(directory)));
}

void ReadLibraryMap(LibraryMap &map)
{
    // The map is named by the installation's root: looked for before the root is known
    // (a library name resolved early), it is read later, once the root names it.
    if (!*CSGetKorvanEnv())
        return;
    map.read = true;
    CString path = CSPathString(CSCleanUpPathName("$KORVANEDA/lib/contents.idx"));
    FILE *file = CSOpenInputFile(path);
    if (!file)
        return;
    char line[kMapLineBufferSize];
    while (std::fgets(line, sizeof line, file))
        ParseMapLine(line, map);
    std::fclose(file);
}

} // namespace

CSLibraries::CSLibraries()
{
    AllLibraries = this;
}

CSLibraries::~CSLibraries()
{
    LibrarySetState &state = State();
    // The packages' record first, releasing the composites of its frame while the types
    // their values were made for still exist.
    if (state.packageElab)
        state.packageElab->DeleteEInfo();
    state.packageElab = nullptr;
    // Every unit may refer to STANDARD (its values to the predefined operations): library
    // std goes last, whenever it was added.
    CSLibrary *standard = nullptr;
    for (int i = GetSize() - 1; i >= 0; --i) {
        CSLibrary *library = GetAt(i);
        if (!standard && library &&
            std::strcmp(static_cast<const char *>(library->GetName()), "std") == 0)
            standard = library;
        else
            delete library;
    }
    delete standard;
    RemoveAll();
    AllLibraries = nullptr;
    if (state.packageScope) {
        state.packageScope->RemoveDummyChildren();
        delete state.packageScope;
        state.packageScope = nullptr;
    }
    state.packages.RemoveAll();
    state.unitsInProgress.RemoveAll();
    state.unitsRead.RemoveAll();
}

CSLibraries *CSLibraries::GetAllLibraries()
{
    if (!AllLibraries)
        new CSLibraries; // registers itself
    return AllLibraries;
}

CSLibrary *CSLibraries::FindLibrary(const char *name)
{
    if (!name)
        return nullptr;
    // Asked for every reference an archive writes into another unit: the name is compared
    // where it is, not copied first.
    if (strcasecmp(name, "work") == 0)
        return GetWorkLibrary(0);
    if (strcasecmp(name, "std") == 0)
        return GetStdLibrary();
    CSLibraries *all = GetAllLibraries();
    if (CSLibrary *known = all->Lookup(name))
        return known;
    CString directory;
    if (!AutoFindLibrary(name, directory))
        return nullptr;
    CSLibrary *library = new CSLibrary(name, directory);
    if (!CSGlobalOptionSilent) {
        std::ostringstream shown;
        CSKorvanEnvPrintPath(shown, library->GetDirectory());
        library->PrintMapping(std::cout, shown.str().c_str());
    }
    all->Add(library);
    return library;
}

int CSLibraries::AutoFindLibrary(const char *name, CString &directory)
{
    CString lowered = name;
    lowered.MakeLower();
    for (const CString &candidate : {CString(name) + ".kvl", lowered + ".kvl"}) {
        if (HasCatalogue(candidate)) {
            directory = candidate;
            return 1;
        }
    }
    LibraryMap &map = Map();
    if (!map.read)
        ReadLibraryMap(map);
    for (int i = 0; i < map.names.GetSize(); ++i) {
        if (map.names[i].CompareNoCase(name) != 0)
            continue;
        // Only the first entry of a name counts, found or not.
        if (!HasCatalogue(map.directories[i]))
            return 0;
        directory = map.directories[i];
        return 1;
    }
    return 0;
}

CSLibrary *CSLibraries::GetWorkLibrary(int noCreate)
{
    CSLibraries *all = GetAllLibraries();
    for (int i = all->GetSize() - 1; i >= 0; --i) {
        if (all->GetAt(i)->IsWorkLib())
            return all->GetAt(i);
    }
    if (noCreate)
        return nullptr;
    CSLibrary *work = new CSLibrary("work", "work.kvl");
    all->Add(work);
    return work;
}

CSLibrary *CSLibraries::GetStdLibrary()
{
    CSLibraries *all = GetAllLibraries();
    for (int i = all->GetSize() - 1; i >= 0; --i) {
        if (all->GetAt(i)->IsStdLib())
            return all->GetAt(i);
    }
    CSLibrary *std = new CSLibrary("std", "std.kvl");
    all->Add(std);
    return std;
}

CSLibrary *CSLibraries::Lookup(const char *name) const
{
    for (int i = GetSize() - 1; i >= 0; --i) {
        if (GetAt(i)->GetName() == name)
            return GetAt(i);
    }
    return nullptr;
}

CSDesignUnit *CSLibraries::Lookup(const char *library, const char *unit, const char *architecture)
{
    CSLibrary *found = Lookup(library);
    if (!found)
        return nullptr;
    CString fullName = unit;
    if (architecture)
        fullName += CString("(") + architecture + ")";
    return found->GetUnit(fullName);
}

CSDesignUnit *CSLibraries::FindUnit(const char *library, const char *unit)
{
    CSLibraries *all = GetAllLibraries();
    if (!library) {
        for (int i = 0; i < all->GetSize(); ++i) {
            if (CSDesignUnit *found = all->GetAt(i)->GetUnit(unit))
                return found;
        }
        return nullptr;
    }
    CObArray &inProgress = State().unitsInProgress;
    for (int i = inProgress.GetSize() - 1; i >= 0; --i) {
        auto *candidate = static_cast<CSDesignUnit *>(inProgress[i]);
        // A body read from an old archive gets its full name only after its record.
        CString fullName = candidate->GetType() == CSUnitPackageBody
                               ? candidate->GetName() + "(body)"
                               : candidate->GetFullName();
        if (candidate->GetLibrary()->GetName() == library && fullName == unit)
            return candidate;
    }
    CSLibrary *found = FindLibrary(library);
    return found ? found->GetUnit(unit) : nullptr;
}

void CSLibraries::ReportMissingUnit(const char *library, const char *unit, const CSExpr *where)
{
    MsgNoUnit.PrintExpr(where, library, unit);
}

void CSLibraries::RenameWorkLibrary(const char *name, const char *directory)
{
    CSLibrary *work = GetWorkLibrary(0);
    CString newDirectory = directory ? CString(directory) : CString(name) + ".kvl";
    work->Rename(name, newDirectory);
}

void CSLibraries::RemoveLibrary(CSLibrary *library)
{
    for (int i = GetSize() - 1; i >= 0; --i) {
        if (GetAt(i) != library)
            continue;
        RemoveAt(i);
        CSDesignUnitArrayRef &packages = State().packages;
        for (int p = packages.GetSize() - 1; p >= 0; --p) {
            if (packages[p]->GetLibrary() == library)
                packages.RemoveAt(p);
        }
        delete library;
        return;
    }
}

void CSLibraries::MoveLibrary(int from, int to)
{
    if (from == to)
        return;
    CSLibrary *library = GetAt(from);
    RemoveAt(from);
    if (to >= GetSize())
        Add(library);
    else
        InsertAt(to, library);
}

void CSLibraries::AddUnitInProgress(CSDesignUnit *unit)
{
    State().unitsInProgress.Add(unit);
}

void CSLibraries::RemoveUnitInProgress(CSDesignUnit *unit)
{
    CObArray &inProgress = State().unitsInProgress;
    for (int i = inProgress.GetSize() - 1; i >= 0; --i) {
        if (inProgress[i] == unit)
            inProgress.RemoveAt(i);
    }
}

int CSLibraries::GetUnitsInProgressCount()
{
    return State().unitsInProgress.GetSize();
}

CSDesignUnit *CSLibraries::GetUnitInProgress(int i)
{
    return static_cast<CSDesignUnit *>(State().unitsInProgress.GetAt(i));
}

void CSLibraries::TruncateUnitsInProgress(int count)
{
    CObArray &inProgress = State().unitsInProgress;
    if (count < inProgress.GetSize())
        inProgress.SetSize(count);
}

CSLibraries::UnitReadScope::UnitReadScope()
    : m_inProgress(GetUnitsInProgressCount()), m_unitsRead(State().unitsRead.GetSize())
{
    ++State().readDepth;
}

CSLibraries::UnitReadScope::~UnitReadScope()
{
    LibrarySetState &state = State();
    --state.readDepth;
    TruncateUnitsInProgress(m_inProgress);
    CObArray &unitsRead = state.unitsRead;
    if (m_committed) {
        // Once no read encloses this one, nothing can fail that its units refer to.
        if (state.readDepth == 0)
            unitsRead.RemoveAll();
        return;
    }
    while (unitsRead.GetSize() > m_unitsRead) {
        auto *unit = static_cast<CSDesignUnit *>(unitsRead.GetAt(unitsRead.GetUpperBound()));
        unitsRead.RemoveAt(unitsRead.GetUpperBound());
        delete unit; // detaches it from its library
    }
}

void CSLibraries::UnitReadScope::Commit(CSDesignUnit *unit)
{
    m_committed = true;
    if (State().readDepth > 1)
        State().unitsRead.Add(unit);
}

int CSLibraries::UnitReadScope::GetDepth()
{
    return State().readDepth;
}

void CSLibraries::ForgetUnitRead(const CSDesignUnit *unit)
{
    CObArray &unitsRead = State().unitsRead;
    for (int i = unitsRead.GetUpperBound(); i >= 0; --i) {
        if (unitsRead.GetAt(i) == unit)
            unitsRead.RemoveAt(i);
    }
}

int CSLibraries::GetPackageCount()
{
    return State().packages.GetSize();
}

CSDesignUnitArrayRef &CSLibraries::GetAllPackages()
{
    return State().packages;
}

CSDesignUnit *CSLibraries::GetElabPackage(CSLibrary *library, const char *name)
{
    CSDesignUnitArrayRef &packages = State().packages;
    for (int i = packages.GetSize() - 1; i >= 0; --i) {
        CSDesignUnit *unit = packages[i];
        if (unit->GetLibrary() == library && unit->GetName() == name)
            return unit;
    }
    return nullptr;
}

void CSLibraries::ElaboratePackages()
{
    CSDesignUnitArrayRef &packages = State().packages;
    int symbols = 0;
    bool work = false;
    for (int i = 0; i < packages.GetSize(); ++i) {
        auto *package = static_cast<CSPackage *>(packages[i]);
        if (!package->IsElaborated()) {
            work = true;
            symbols += package->ApproxSymbolCount();
        }
    }
    if (!work)
        return;
    LibrarySetState &state = State();
    if (!state.packageScope) {
        state.packageScope = new CSSymTable(nullptr, nullptr);
        state.packageElab = new CSElabInfo(state.packageScope, 0, "*global*", symbols);
        state.packageElab->ClearAutoDelete(); // the library set deletes it
        CSElabInfo::SetPackagesRecord(state.packageElab);
    }
    for (int i = 0; i < packages.GetSize(); ++i) {
        auto *package = static_cast<CSPackage *>(packages[i]);
        if (package->IsElaborated())
            continue;
        state.packageScope->AddDummyChild(package->GetSymbolTable());
        state.packageElab->ResetPhase();
        do
            package->Elaborate(state.packageElab);
        while (state.packageElab->NextPhase());
        state.packageElab->ConsumePrologCode();
    }
    if (CSGlobalDebugLevel > 0)
        state.packageElab->PrintObjects(std::cout);
}
