// The libraries of a workspace: options, files, top-level unit, modules and object command.
#include "Gui/CSWsLib.h"

#include <algorithm>
#include <iostream>
#include <unordered_map>
#include <unordered_set>

#include "Common/CSError.h"
#include "Common/CSPathUtil.h"
#include "Gui/CSConsole.h"
#include "Gui/CSWorkSpace.h"
#include "Gui/CSWsFile.h"
#include "Gui/CSWsParser.h"
#include "VhdlBase/CSLibrary.h"

namespace {

// The empty text that GetName and GetPath return by reference when no library is bound. It needs
// static storage because a reference to a temporary would dangle.
const CString kNoText;

// Its arguments come in this order: the unit's name, the file of the earlier declaration, and that
// declaration's line. ReportDuplicateUnits prints it at the later declaration's file and line.
const CSError MsgUnitRedefined(CSErr_Warning, "CSWS0014",
                               "Design unit '%s' already defined in file '%s' @ line %d");

// IsAutoOrderingOkay and SetAutoOrderingOkay look the option up by this text, so the constant that
// creates it must match theirs.
constexpr char kAutoOrder[] = "-autoorder";

} // namespace

// A function-local static, built on the first call and shared by every later one.
CSTclObjClass &CSWsLibClass()
{
    static CSTclObjClass cls{"CSWsLib", CSWsLibCmd, true};
    return cls;
}

// Both constructors create the same option set, and each hands this object to m_modules.
CSWsLib::CSWsLib(CSWorkSpace *workspace, CSLibrary *library)
    : CSHeldTclObj(""), m_library(library), m_workspace(workspace), m_modules(this)
{
    CreateOptions();
}

CSWsLib::CSWsLib() : CSHeldTclObj(""), m_modules(this)
{
    CreateOptions();
}

// The workspace is told first, so it drops its pointer before the object is torn down. An object
// from NewCSWsLibCmd has no workspace and skips this step.
CSWsLib::~CSWsLib()
{
    if (m_workspace)
        m_workspace->ForgetLibrary(this);
    m_modules.Clear();
    // The files go before the options that their overrides point to.
    while (!m_files.empty()) {
        // The file leaves the array before it is dropped. If dropping it reaches ForgetFile,
        // ForgetFile finds nothing to erase.
        CSWsFile *file = m_files.back();
        m_files.pop_back();
        file->LeaveLibrary();
        CSHeldTclObj::Drop(file);
    }
}

// Defaults: -s and -autoorder start at 1 and -maxerrors at 10. The other flags take their option
// class's default.
void CSWsLib::CreateOptions()
{
    m_options.Add(std::make_unique<CSWsBoolOption>("-87"));
    m_options.Add(std::make_unique<CSWsBoolOption>("-x"));
    m_options.Add(std::make_unique<CSWsBoolOption>("-s", 1));
    m_options.Add(std::make_unique<CSWsBoolOption>("-strict"));
    m_options.Add(std::make_unique<CSWsIntOption>("-maxerrors", 10));
    auto autoOrder = std::make_unique<CSWsBoolOption>(kAutoOrder, 1);
    autoOrder->SetDummyOption(1);
    m_options.Add(std::move(autoOrder));
}

const CString &CSWsLib::GetName() const
{
    return m_library ? m_library->GetName() : kNoText;
}

const CString &CSWsLib::GetPath() const
{
    return m_library ? m_library->GetDirectory() : kNoText;
}

int CSWsLib::IsWorkLib() const
{
    return m_library ? m_library->IsWorkLib() : 0;
}

int CSWsLib::IsStdLib() const
{
    return m_library ? m_library->IsStdLib() : 0;
}

void CSWsLib::SetWorkSpaceModified() const
{
    if (m_workspace)
        m_workspace->SetModified();
}

// ---------------------------------------------------------------- files

const CString &CSWsLib::GetFileName(int index) const
{
    // at() throws std::out_of_range for a bad index. The Tcl operations check the index against
    // GetNumFiles first.
    return m_files.at(index)->GetFileName();
}

CSWsFile *CSWsLib::AddFile(const char *path)
{
    // A path that is already held returns its file unchanged. Adding it twice neither duplicates
    // the entry nor dirties the order cache.
    int index = FindFile(path);
    if (index >= 0)
        return m_files[index];
    auto *file = new CSWsFile(this, path);
    m_files.push_back(file);
    ReorderCacheDirty();
    return file;
}

void CSWsLib::RemoveFile(int index)
{
    // As in the destructor, the file is out of the array before it is dropped.
    CSWsFile *file = m_files.at(index);
    m_files.erase(m_files.begin() + index);
    ReorderCacheDirty();
    file->LeaveLibrary();
    CSHeldTclObj::Drop(file);
}

int CSWsLib::FindFile(const char *path) const
{
    // Searching from the end returns the last of several entries with one path. The comparison is
    // exact, so paths that differ only in case count as different files.
    for (int i = GetNumFiles() - 1; i >= 0; --i) {
        if (m_files[i]->GetFileName() == path)
            return i;
    }
    return -1;
}

void CSWsLib::MoveFile(int from, int to)
{
    CSWsFile *moved = m_files.at(from);
    m_files.erase(m_files.begin() + from);
    // After the erase the array is one shorter, and min keeps the index within it. Example: with
    // [A,B,C], from 0 and to 2, the erase leaves [B,C] and the insert at 2 gives [B,C,A].
    m_files.insert(m_files.begin() + std::min<size_t>(to, m_files.size()), moved);
    // Unlike the path overload, this one marks the workspace even when from equals to.
    SetWorkSpaceModified();
    ReorderCacheDirty();
}

void CSWsLib::MoveFile(const char *path, int position)
{
    const int from = FindFile(path);
    if (from < 0)
        return;
    // Taking the file out moves the files after it one place down.
    const int to = position < from ? position + 1 : position;
    CSWsFile *moved = m_files[static_cast<size_t>(from)];
    m_files.erase(m_files.begin() + from);
    // The clamp makes any position of -1 or less put the file first, and one past the end put it
    // last.
    const long at = std::clamp<long>(to, 0, static_cast<long>(m_files.size()));
    m_files.insert(m_files.begin() + at, moved);
    // A new order is the workspace's to save, as an ordering's is.
    if (at != from)
        SetWorkSpaceModified();
    ReorderCacheDirty();
}

void CSWsLib::ForgetFile(CSWsFile *file)
{
    // A file this library does not hold changes nothing. std::erase would also remove repeated
    // entries.
    if (std::erase(m_files, file) == 0)
        return;
    ReorderCacheDirty();
    // The others' dependency lists may hold it until the next ordering ends.
    for (CSWsFile *other : m_files)
        std::erase(other->GetDependencies(), file);
}

// ---------------------------------------------------------------- compile order

int CSWsLib::ReinitUnitInfo()
{
    CSPushStatus("Reordering files in library " + GetName());
    int scanned = 0;
    // By index: the status line runs the scripts' event loop, which may take files away.
    for (size_t i = 0; i < m_files.size(); ++i)
        scanned |= m_files[i]->ReinitUnitInfo();
    CSPopStatus();
    return scanned;
}

CSWsFile *CSWsLib::FindFileUnit(const char *name, const CSWsFile *file) const
{
    // A file that defines the name itself gets null, so it never becomes its own dependency.
    if (file->IsDefined(name))
        return nullptr;
    for (CSWsFile *other : m_files) {
        if (other != file && other->IsDefined(name))
            return other;
    }
    return nullptr;
}

void CSWsLib::MarkVisited(bool value)
{
    for (CSWsFile *file : m_files)
        file->m_visited = value;
}

void CSWsLib::MarkVisiting(bool value)
{
    for (CSWsFile *file : m_files)
        file->m_onStack = value;
}

void CSWsLib::Walk(CSWsFile *start, bool noteCycles, CSWsFiles *order)
{
    // An explicit stack: a chain of thousands of files must not exhaust the thread's.
    struct Frame {
        CSWsFile *file;
        size_t next; // the next dependency to look at
    };
    // Every file is flagged as on the stack when its frame is pushed, the start included. A path
    // leading back to any of them is therefore seen as a cycle.
    std::vector<Frame> stack{{start, 0}};
    start->m_onStack = true;
    while (!stack.empty()) {
        CSWsFile *file = stack.back().file;
        std::vector<CSWsFile *> &dependencies = file->GetDependencies();
        // The reference is taken again each round because push_back below may move the frames. It
        // is not used after a push in the same round.
        size_t &next = stack.back().next;
        // With every dependency done, the file is finished and appended in post-order, after all
        // it reaches. Example: if A's list is [B], the walk from A appends B, then A.
        if (next == dependencies.size()) {
            file->m_visited = true;
            file->m_onStack = false;
            if (order)
                order->push_back(file);
            stack.pop_back();
            continue;
        }
        CSWsFile *dependency = dependencies[next];
        // A dependency still on the stack lies on the current path, so this edge closes a cycle.
        if (dependency->m_onStack) {
            if (noteCycles)
                std::cout << "Note: Files '" << file->GetFileName() << "' and '"
                          << dependency->GetFileName()
                          << "' appear to be involved in a circular relationship" << std::endl;
            // next is not advanced, so the entry that slid into the erased slot is examined on the
            // next round.
            dependencies.erase(dependencies.begin() + static_cast<long>(next));
            continue;
        }
        ++next;
        // A finished file is not walked again. Its edge stays, and the file is already in order
        // ahead of this one.
        if (!dependency->m_visited) {
            dependency->m_onStack = true;
            stack.push_back({dependency, 0});
        }
    }
}

void CSWsLib::TraverseDfsAndBreakLoops(CSWsFile *file)
{
    Walk(file, true, nullptr);
}

void CSWsLib::TraverseDfsAndTSort(CSWsFile *file, CSWsFiles &order)
{
    Walk(file, false, &order);
}

void CSWsLib::FindDependencies()
{
    // The first file in array order that defines each name: FindFileUnit's answer for every
    // file that does not define the name itself, without a walk over the files per name.
    std::unordered_map<CString, CSWsFile *> firstDefining;
    for (CSWsFile *file : m_files) {
        for (const auto &unit : file->GetUnits())
            firstDefining.try_emplace(unit->GetName(), file);
    }
    for (CSWsFile *file : m_files) {
        std::vector<CSWsFile *> &dependencies = file->GetDependencies();
        dependencies.clear();
        for (const CString &name : file->GetUsedNames()) {
            auto defining = firstDefining.find(name);
            // Names that no file defines, and names the file defines itself, add no edge.
            if (defining == firstDefining.end() || file->IsDefined(name))
                continue;
            // A file gets at most one edge to each defining file, however many of its used names
            // come from there.
            if (std::find(dependencies.begin(), dependencies.end(), defining->second) ==
                dependencies.end())
                dependencies.push_back(defining->second);
        }
    }
}

void CSWsLib::ReorderFiles()
{
    // With zero or one file there is nothing to order, and m_reorderDirty is left as it is.
    if (m_files.size() < 2)
        return;
    // ReinitUnitInfo runs on every call, so files are rescanned even when the order is kept. The
    // ordering stops here only when nothing was rescanned and the file set is unchanged.
    if (!ReinitUnitInfo() && !m_reorderDirty)
        return;
    m_reorderDirty = false;
    // Kept so that the end can tell whether the order changed.
    const CSWsFiles previous = m_files;
    // Files that do not depend on each other come out in the order of their paths.
    std::stable_sort(m_files.begin(), m_files.end(), [](const CSWsFile *a, const CSWsFile *b) {
        return a->GetFileName().CompareNoCase(b->GetFileName()) < 0;
    });
    FindDependencies();

    // First pass: each file not yet visited roots a walk that drops cycle edges. The lists left
    // behind hold no cycle that this pass met.
    MarkVisited(false);
    for (CSWsFile *file : m_files) {
        if (file->m_visited)
            continue;
        // Clears the on-stack flags before each root walk.
        MarkVisiting(false);
        TraverseDfsAndBreakLoops(file);
    }
    // The first pass left every file visited. Clearing the flags lets the second pass reach them
    // all again.
    MarkVisited(false);
    CSWsFiles order;
    order.reserve(m_files.size());
    // Second pass, with roots in path order. Each file is pushed once and appended once, after its
    // dependencies, so order ends up holding every file exactly once.
    for (CSWsFile *file : m_files) {
        if (file->m_visited)
            continue;
        MarkVisiting(false);
        TraverseDfsAndTSort(file, order);
    }
    // Only a changed order marks the workspace. Rescanned files or a dirty set alone do not.
    if (order != previous)
        SetWorkSpaceModified();
    m_files = std::move(order);
    ReportDuplicateUnits();
}

void CSWsLib::ReportDuplicateUnits() const
{
    struct Declaration {
        const CSWsFile *file;
        const CSUnitAndType *unit;
    };
    std::unordered_map<CString, Declaration> declared;
    for (CSWsFile *file : m_files) {
        for (const auto &unit : file->GetUnits()) {
            auto [entry, added] =
                declared.try_emplace(unit->GetName(), Declaration{file, unit.get()});
            if (added)
                continue;
            // A third declaration names the second.
            MsgUnitRedefined.PrintSourceL(
                file->GetFileName(), unit->GetLine(), static_cast<const char *>(unit->GetName()),
                static_cast<const char *>(entry->second.file->GetFileName()),
                entry->second.unit->GetLine());
            entry->second = {file, unit.get()};
        }
        // The dependency lists serve only the ordering. Emptying them here leaves no file pointer
        // in another file's list between orderings.
        file->GetDependencies().clear();
    }
}

void CSWsLib::GetOutOfDateFiles(CSWsFiles &files)
{
    // m_library is dereferenced without a check, so the object must be bound. WithLibrary ensures
    // this for the Tcl operation.
    files.clear();
    // Units are brought up to date with the sources, and the catalogue refreshed, before each unit
    // reads what it was compiled against.
    ReinitUnitInfo();
    m_library->RefreshCatalog();
    CSUnitAndType::DirectoryCache directories;
    for (CSWsFile *file : m_files) {
        for (const auto &unit : file->GetUnits())
            unit->ReadDependencies(m_library, directories);
    }
    // Staleness travels forward along the compile order: a unit compiled against a unit of
    // an out-of-date file is out of date too.
    std::unordered_set<CString> staleUnits;
    std::unordered_map<CString, long> archiveTimes; // each archive's time, once
    // Each archive path is timed once and later queries use the cached time. Only an archive
    // strictly newer than the compiled unit counts.
    auto newerArchive = [&](const CString &path, long than) {
        auto [entry, added] = archiveTimes.try_emplace(path, 0L);
        if (added)
            entry->second = CSGetFileModTime(path);
        return entry->second > than;
    };
    auto isOutOfDate = [&](const CSWsFile &file) {
        long sourceTime = CSGetFileModTime(file.GetFullPath());
        // A negative time is taken as a missing source file, which always needs analysing.
        if (sourceTime < 0)
            return true;
        for (const auto &unit : file.GetUnits()) {
            long compiled = unit->GetDependencyTime();
            // Example: with a source time of 100, a unit compiled at 90 is out of date. A unit
            // compiled at 120 goes on to have its dependencies checked.
            if (compiled < 0 || compiled < sourceTime)
                return true;
            const std::vector<CString> &names = unit->GetDependencyNames();
            const std::vector<CString> &paths = unit->GetDependencyPaths();
            // paths[i] is read at the position of names[i], so the two lists are taken to run side
            // by side with equal length.
            for (size_t i = 0; i < names.size(); ++i) {
                // This relies on the compile order: the units of an earlier stale file are already
                // in staleUnits when a later file is checked.
                if (staleUnits.count(names[i]) || newerArchive(paths[i], compiled))
                    return true;
            }
        }
        // A file whose source exists and whose units are all current counts as up to date, as does
        // such a file with no units at all.
        return false;
    };
    for (CSWsFile *file : m_files) {
        if (!isOutOfDate(*file))
            continue;
        // All of the file's units count as stale, not only the one that made the file out of date.
        for (const auto &unit : file->GetUnits())
            staleUnits.insert(unit->GetName());
        files.push_back(file);
    }
}

// ---------------------------------------------------------------- settings

void CSWsLib::SetTopLevel(const char *text)
{
    // Null counts as empty text. Example: "  top " is stored as "top", and setting " top"
    // afterwards is no change.
    CString unit = text ? text : "";
    unit.TrimLeft();
    unit.TrimRight();
    if (unit == m_topLevel)
        return;
    m_topLevel = unit;
    SetWorkSpaceModified();
}

void CSWsLib::BuildCommandLine(CStringArray &words) const
{
    m_options.BuildCommandLine(nullptr, words);
}

int CSWsLib::IsAutoOrderingOkay() const
{
    // The cast is null when no option has this name or it is not a bool option. Ordering then
    // counts as not okay.
    auto *option = dynamic_cast<const CSWsBoolOption *>(m_options.Lookup(kAutoOrder));
    return option && option->GetValue();
}

void CSWsLib::SetAutoOrderingOkay(int okay)
{
    if (auto *option = dynamic_cast<CSWsBoolOption *>(m_options.Lookup(kAutoOrder)))
        option->SetValue(okay);
    // The library's value may have changed, so file overrides that now equal it are dropped.
    CleanFileOverrides();
}

int CSWsLib::SetOption(const char *name, const char *text)
{
    int changed = m_options.SetOption(nullptr, name, text);
    // The cleanup runs whether or not the value changed.
    CleanFileOverrides();
    return changed;
}

void CSWsLib::CleanFileOverrides()
{
    for (CSWsFile *file : m_files)
        file->GetOptions().Clean();
}

long CSWsLib::GetTimeStamp()
{
    // The catalogue is refreshed first so that the time read is its current one.
    m_library->RefreshCatalog();
    return m_library->GetLibCatalog().GetTime();
}

void CSWsLib::Clean()
{
    m_library->Clean();
    // The module objects go because the units they stand for are gone.
    m_modules.Clear();
}

// ---------------------------------------------------------------- reading and writing

void CSWsLib::Read(CSWsParser &parser)
{
    CString line, key, value;
    // The loop runs until the line that closes the section or the end of input. Unrecognised lines
    // are reported and reading goes on.
    while (parser.ReadLine(line) && !CSWsParser::ClosesSection(line)) {
        if (line == "[options]")
            m_options.Read(parser, nullptr);
        else if (line == "[miscoptions]")
            CSWorkSpace::ReadMiscOptions(parser, m_miscOptions);
        else if (line == "[file]")
            ReadFileBlock(parser);
        else if (CSWsParser::SplitNameValue(line, key, value, 1) && key == "toplevel")
            m_topLevel = value;
        else
            parser.ReportExpected("[options | file] or toplevel", line);
    }
    // The library's options may come after its files, or in a second block.
    CleanFileOverrides();
}

void CSWsLib::ReadFileBlock(CSWsParser &parser)
{
    // The file is made with an empty path and gets its command before Read, so it is a script
    // object from the start. Its path comes from the block.
    auto *file = new CSWsFile(this, "");
    file->CreateCommand(parser.GetInterp(), CSWsFileClass());
    file->Read(parser);
    // A block without a file name adds nothing.
    if (file->GetFileName().IsEmpty()) {
        CSHeldTclObj::Drop(file);
        return;
    }
    // A second block of one file keeps the first one's place and the second one's options.
    int index = FindFile(file->GetFileName());
    // Whether the file is appended or replaces one, the file set changed.
    ReorderCacheDirty();
    if (index < 0) {
        m_files.push_back(file);
        return;
    }
    // The old object is out of the array before it leaves the library and is dropped.
    CSWsFile *replaced = m_files[index];
    m_files[index] = file;
    replaced->LeaveLibrary();
    CSHeldTclObj::Drop(replaced);
}

void CSWsLib::Save(std::ostream &out) const
{
    const std::string &name = GetName().str();
    // This is the layout Read takes back. The toplevel line appears only when one is set, then
    // come the options, misc options and each file's block, and "[]" closes the section.
    out << "# Begin description of library " << name << "\n[library]\n name = " << name << "\n";
    if (!m_topLevel.IsEmpty())
        out << " toplevel = " << CSWsOption::GetNameStr(m_topLevel).str() << "\n";
    m_options.Save(out);
    CSWorkSpace::WriteMiscOptions(out, m_miscOptions, 2);
    for (const CSWsFile *file : m_files)
        file->Save(out);
    out << "[]\n# End description of library " << name << "\n";
}

// ---------------------------------------------------------------- the object command

namespace {

using Operation = CSTclOperation<CSWsLib>;
constexpr CSUsageForm kOwn = CSUsageForm::kOwn;

// The operations that need the registry library: unbound objects fail them.
template <int (*Run)(CSWsLib &, CSLibrary &, Tcl_Interp *, Tcl_Obj *const[])>
int WithLibrary(CSWsLib &library, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    // Objects made by NewCSWsLibCmd are unbound, so they fail here with an error instead of
    // reaching the handler.
    if (!library.GetLibrary())
        return CSUnboundObjectError(interp, library);
    return Run(library, *library.GetLibrary(), interp, objv);
}

int GetName(CSWsLib &, CSLibrary &registry, Tcl_Interp *interp, Tcl_Obj *const[])
{
    return CSTclResult(interp, registry.GetName());
}

int GetPath(CSWsLib &, CSLibrary &registry, Tcl_Interp *interp, Tcl_Obj *const[])
{
    return CSTclResult(interp, registry.GetDirectory());
}

int GetPathEnv(CSWsLib &, CSLibrary &registry, Tcl_Interp *interp, Tcl_Obj *const[])
{
    return CSTclResult(interp, CSWsEnvPathText(registry.GetDirectory()));
}

int IsWorkLib(CSWsLib &, CSLibrary &registry, Tcl_Interp *interp, Tcl_Obj *const[])
{
    return CSTclResult(interp, Tcl_NewBooleanObj(registry.IsWorkLib()));
}

int GetModules(CSWsLib &library, CSLibrary &, Tcl_Interp *interp, Tcl_Obj *const[])
{
    // Init runs with the interpreter before the module list is read.
    library.GetModules().Init(interp);
    CStringArray names;
    for (const CSWsModule *module : library.GetModules().GetModules())
        names.Add(module->GetCmdName());
    return CSTclResult(interp, CSNewTclStringList(names));
}

int IsReadonly(CSWsLib &, CSLibrary &registry, Tcl_Interp *interp, Tcl_Obj *const[])
{
    return CSTclResult(interp, Tcl_NewBooleanObj(registry.IsReadonly()));
}

int AddFile(CSWsLib &library, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    CSWsFile *file = library.AddFile(Tcl_GetString(objv[2]));
    // AddFile returns an existing file, which already has its command, or a new one, which has
    // none. Only a new one gets a command here.
    if (file->GetCmdName().IsEmpty())
        file->CreateCommand(interp, CSWsFileClass());
    // The workspace is marked even when the path was already held.
    library.SetWorkSpaceModified();
    return CSTclResult(interp, file->GetCmdName());
}

int RemoveFile(CSWsLib &library, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    // The index is checked against the count before RemoveFile's at() sees it.
    if (CSGetTclIndex(interp, objv[2], library.GetNumFiles(), "RemoveFile index out of range",
                      index) != TCL_OK)
        return TCL_ERROR;
    library.RemoveFile(index);
    library.SetWorkSpaceModified();
    return TCL_OK;
}

int FindFile(CSWsLib &library, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = library.FindFile(Tcl_GetString(objv[2]));
    // An absent path leaves the result empty rather than returning -1.
    if (index >= 0)
        Tcl_SetObjResult(interp, Tcl_NewIntObj(index));
    return TCL_OK;
}

int GetNumFiles(CSWsLib &library, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    return CSTclResult(interp, Tcl_NewIntObj(library.GetNumFiles()));
}

int GetFile(CSWsLib &library, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    if (CSGetTclIndex(interp, objv[2], library.GetNumFiles(), "BadFile index out of range",
                      index) != TCL_OK)
        return TCL_ERROR;
    return CSTclResult(interp, library.GetFile(index)->GetCmdName());
}

int GetFileName(CSWsLib &library, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int index = 0;
    if (CSGetTclIndex(interp, objv[2], library.GetNumFiles(), "BadFile index out of range",
                      index) != TCL_OK)
        return TCL_ERROR;
    return CSTclResult(interp, library.GetFileName(index));
}

int SetWorkLib(CSWsLib &library, CSLibrary &registry, Tcl_Interp *, Tcl_Obj *const[])
{
    // The work-library flag is set on the registry library itself, and the workspace is marked.
    registry.SetWorkLib(1);
    library.SetWorkSpaceModified();
    return TCL_OK;
}

int ReorderFiles(CSWsLib &library, Tcl_Interp *, int, Tcl_Obj *const[])
{
    library.ReorderFiles();
    return TCL_OK;
}

int ReinitUnitInfo(CSWsLib &library, Tcl_Interp *, int, Tcl_Obj *const[])
{
    library.ReinitUnitInfo();
    return TCL_OK;
}

int GetOutOfDateFiles(CSWsLib &library, CSLibrary &, Tcl_Interp *interp, Tcl_Obj *const[])
{
    CSWsFiles files;
    library.GetOutOfDateFiles(files);
    CStringArray names;
    for (const CSWsFile *file : files)
        names.Add(file->GetCmdName());
    return CSTclResult(interp, CSNewTclStringList(names));
}

int IsStdLib(CSWsLib &, CSLibrary &registry, Tcl_Interp *interp, Tcl_Obj *const[])
{
    return CSTclResult(interp, Tcl_NewBooleanObj(registry.IsStdLib()));
}

int Clean(CSWsLib &library, CSLibrary &, Tcl_Interp *, Tcl_Obj *const[])
{
    library.Clean();
    return TCL_OK;
}

int GetOptions(CSWsLib &library, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    CStringArray words;
    library.BuildCommandLine(words);
    return CSTclResult(interp, CSNewTclStringList(words));
}

int GetTimeStamp(CSWsLib &library, CSLibrary &, Tcl_Interp *interp, Tcl_Obj *const[])
{
    return CSTclResult(interp, Tcl_NewLongObj(library.GetTimeStamp()));
}

int GetOption(CSWsLib &library, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    CString value;
    library.GetOptions().FindOption(nullptr, Tcl_GetString(objv[2]), value);
    return CSTclResult(interp, value);
}

int SetOption(CSWsLib &library, Tcl_Interp *, int, Tcl_Obj *const objv[])
{
    // The workspace is marked only when the option's value changed.
    if (library.SetOption(Tcl_GetString(objv[2]), Tcl_GetString(objv[3])))
        library.SetWorkSpaceModified();
    return TCL_OK;
}

int GetTopLevel(CSWsLib &library, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    return CSTclResult(interp, library.GetTopLevel());
}

int SetTopLevel(CSWsLib &library, Tcl_Interp *, int, Tcl_Obj *const objv[])
{
    library.SetTopLevel(Tcl_GetString(objv[2]));
    return TCL_OK;
}

int MoveFile(CSWsLib &library, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int from = 0, to = 0;
    const char *rangeError = "MoveFile index out of range";
    // Both indexes must be below the count, so MoveFile's min never has to cut to short.
    if (CSGetTclIndex(interp, objv[2], library.GetNumFiles(), rangeError, from) != TCL_OK ||
        CSGetTclIndex(interp, objv[3], library.GetNumFiles(), rangeError, to) != TCL_OK)
        return TCL_ERROR;
    library.MoveFile(from, to);
    return TCL_OK;
}

int IsAutoOrderingOkay(CSWsLib &library, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    return CSTclResult(interp, Tcl_NewBooleanObj(library.IsAutoOrderingOkay()));
}

int SetAutoOrderingOkay(CSWsLib &library, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    int okay = 0;
    // Any Tcl boolean form is accepted. A bad one returns the conversion's error with nothing
    // changed.
    if (Tcl_GetBooleanFromObj(interp, objv[2], &okay) != TCL_OK)
        return TCL_ERROR;
    library.SetAutoOrderingOkay(okay);
    return TCL_OK;
}

int GetMiscOptions(CSWsLib &library, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    return CSTclResult(interp, CSNewTclStringList(library.GetMiscOptions()));
}

int SetMiscOptions(CSWsLib &library, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    // The workspace passed here is null for an unbound object.
    return CSSetMiscOptionsFromTcl(interp, objv[2], library.GetMiscOptions(),
                                   library.GetWorkSpace());
}

// Handlers in entries with 3 read objv[2], and those with 4 also read objv[3]. Every WithLibrary
// entry needs a bound library, while the rest work on any object.
constexpr Operation kOperations[] = {
    {"GetName", -1, kOwn, "", WithLibrary<GetName>},
    {"GetPath", -1, kOwn, "", WithLibrary<GetPath>},
    {"GetPathEnv", -1, kOwn, "", WithLibrary<GetPathEnv>},
    {"IsWorkLib", -1, kOwn, "", WithLibrary<IsWorkLib>},
    {"GetModules", -1, kOwn, "", WithLibrary<GetModules>},
    {"IsReadonly", -1, kOwn, "", WithLibrary<IsReadonly>},
    {"AddFile", 3, kOwn, "AddFile arg", AddFile},
    {"RemoveFile", 3, kOwn, "RemoveFile index", RemoveFile},
    {"FindFile", 3, kOwn, "FindFile arg", FindFile},
    {"GetNumFiles", -1, kOwn, "", GetNumFiles},
    {"GetFile", 3, kOwn, "GetFile index", GetFile},
    {"GetFileName", 3, kOwn, "GetFileName index", GetFileName},
    {"SetWorkLib", -1, kOwn, "", WithLibrary<SetWorkLib>},
    {"ReorderFiles", -1, kOwn, "", ReorderFiles},
    {"IsStdLib", -1, kOwn, "", WithLibrary<IsStdLib>},
    {"Clean", -1, kOwn, "", WithLibrary<Clean>},
    {"GetOptions", -1, kOwn, "", GetOptions},
    {"ReinitUnitInfo", -1, kOwn, "", ReinitUnitInfo},
    {"GetOutOfDateFiles", -1, kOwn, "", WithLibrary<GetOutOfDateFiles>},
    {"GetTimeStamp", -1, kOwn, "", WithLibrary<GetTimeStamp>},
    {"GetOption", 3, kOwn, "GetOption optionname", GetOption},
    {"SetOption", 4, kOwn, "SetOption optionname value", SetOption},
    {"GetTopLevel", -1, kOwn, "", GetTopLevel},
    {"SetTopLevel", 3, kOwn, "SetTopLevel value", SetTopLevel},
    {"MoveFile", 4, kOwn, "MoveFile oldIndex newIndex", MoveFile},
    {"IsAutoOrderingOkay", -1, kOwn, "", IsAutoOrderingOkay},
    {"SetAutoOrderingOkay", 3, kOwn, "SetAutoOrderingOkay boolean", SetAutoOrderingOkay},
    {"GetMiscOptions", -1, kOwn, "", GetMiscOptions},
    {"SetMiscOptions", 3, kOwn, "SetMiscOptions optionlist", SetMiscOptions},
    {nullptr, 0, kOwn, nullptr, nullptr},
};

} // namespace

int CSWsLibCmd(ClientData data, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    return CSDispatchTclObj(data, interp, objc, objv, kOperations);
}

int NewCSWsLibCmd(ClientData, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    (new CSWsLib)->CreateCommand(interp, CSWsLibClass());
    return TCL_OK;
}
