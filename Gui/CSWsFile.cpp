// The source files of workspace libraries: option overrides, misc options, object command.
#include "Gui/CSWsFile.h"

#include <cstdio>
#include <memory>
#include <sys/stat.h>

#include "Common/CSPathUtil.h"
#include "Gui/CSConsole.h"
#include "Gui/CSWorkSpace.h"
#include "Gui/CSWsLib.h"
#include "Gui/CSWsParser.h"

namespace {

// The modification time in nanoseconds; -1 when the file's status cannot be read.
long ModificationTimeNs(const char *path)
{
    // stat gives whole seconds and nanoseconds, and the two are combined into one count so that
    // two edits within the same second still differ. For example, 5 s and 200 ns give 5000000200.
    struct stat status;
    // An unreadable status gives -1, which is also m_scanTime before the first scan. So a file
    // that is missing at its first ReinitUnitInfo compares as unchanged, and nothing is scanned.
    if (stat(path, &status) != 0)
        return -1;
    return static_cast<long>(status.st_mtim.tv_sec) * 1000000000L + status.st_mtim.tv_nsec;
}

// Deleter for unique_ptr, so the file that ReinitUnitInfo opens is closed on every return path,
// including after ScanUnits.
struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};

} // namespace

CSTclObjClass &CSWsFileClass()
{
    // Function-local static: one class object, built on the first call and shared by every file
    // object's command.
    static CSTclObjClass cls{"CSWsFile", CSWsFileCmd, true};
    return cls;
}

// The path is kept as given; GetFullPath resolves it against the workspace each time. m_scanTime
// stays -1, so the first ReinitUnitInfo of a readable file always scans.
CSWsFile::CSWsFile(CSWsLib *library, const char *path)
    : CSHeldTclObj(""), m_library(library), m_path(path)
{
}

CSWsFile::~CSWsFile()
{
    // Removes itself from the library so the library keeps no pointer to a destroyed file. A file
    // whose LeaveLibrary was called skips this.
    if (m_library)
        m_library->ForgetFile(this);
}

CSWorkSpace *CSWsFile::GetWorkSpace() const
{
    return m_library ? m_library->GetWorkSpace() : nullptr;
}

CString CSWsFile::GetFullPath() const
{
    CSWorkSpace *workspace = GetWorkSpace();
    // With no workspace the base directory is the empty string.
    return CSPathString(
        CSGetFullPathName(m_path, workspace ? workspace->GetPathName().c_str() : ""));
}

int CSWsFile::ReinitUnitInfo()
{
    CString path = GetFullPath();
    long time = ModificationTimeNs(path);
    // An unchanged time keeps the recorded units and used names, so repeated GetModules calls do
    // not rescan.
    if (time == m_scanTime)
        return 0;
    // The time is stored before the open. A file that exists but cannot be opened is left with
    // empty info and is not tried again until its time changes.
    m_scanTime = time;
    ClearUnitInfo();
    std::unique_ptr<std::FILE, FileCloser> file(CSOpenInputFile(path));
    if (!file)
        return 0;
    // The status shows the path as entered, not the resolved one.
    CSReplaceStatus("Scanning file " + m_path);
    CSVhdlWordStream words(file.get());
    ScanUnits(words);
    return 1;
}

const CSWsOptions *CSWsFile::GetParentOptions() const
{
    return m_library ? &m_library->GetOptions() : nullptr;
}

void CSWsFile::BuildCommandLine(CStringArray &words) const
{
    m_options.BuildCommandLine(GetParentOptions(), words);
    const CStringArray *misc = &m_miscOptions;
    // The library's list replaces an empty file list as a whole; the two are never merged. File []
    // with library [-x] gives -x; file [-y] gives only -y.
    if (misc->IsEmpty() && m_library)
        misc = &m_library->GetMiscOptions();
    for (const CString &word : *misc)
        words.Add(word);
}

void CSWsFile::Read(CSWsParser &parser)
{
    CString line, key, value;
    // Each line is either a sub-section header, whose reader takes the lines that follow it, or a
    // name = value pair. Only the key "name" is accepted; other lines are reported, and reading
    // goes on.
    while (parser.ReadLine(line) && !CSWsParser::ClosesSection(line)) {
        if (line == "[options]")
            m_options.Read(parser, GetParentOptions());
        else if (line == "[miscoptions]")
            CSWorkSpace::ReadMiscOptions(parser, m_miscOptions);
        else if (!CSWsParser::SplitNameValue(line, key, value, 1))
            parser.ReportExpected("name property", line);
        else if (key == "name")
            m_path = value;
        else
            parser.ReportExpected("name, value", line);
    }
}

void CSWsFile::Save(std::ostream &out) const
{
    // The output starts with the [file] line and its name, followed by the blocks that Read
    // handles; the final " []" line ends the block.
    out << " [file]\n  name = " << CSWsOption::GetNameStr(m_path).str() << "\n";
    m_options.Save(out);
    CSWorkSpace::WriteMiscOptions(out, m_miscOptions, 4);
    out << " []\n";
}

// ---------------------------------------------------------------- the object command

namespace {

using Operation = CSTclOperation<CSWsFile>;
constexpr CSUsageForm kOwn = CSUsageForm::kOwn;

// The operations on options need the library's options, which the file's override.
template <int (*Run)(CSWsFile &, const CSWsOptions &, Tcl_Interp *, Tcl_Obj *const[])>
int WithLibrary(CSWsFile &file, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    // Each option operation passes through here first. A file made by NewCSWsFileCmd has no
    // library, so it gets an unbound-object error before Run is reached.
    if (!file.GetParentOptions())
        return CSUnboundObjectError(interp, file);
    // Run gets the parent options by reference, so the wrapped functions need no null check.
    return Run(file, *file.GetParentOptions(), interp, objv);
}

int GetName(CSWsFile &file, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    return CSTclResult(interp, file.GetFileName());
}

int ReinitUnitInfo(CSWsFile &file, Tcl_Interp *, int, Tcl_Obj *const[])
{
    // The scan result is dropped: the command returns TCL_OK even when the file could not be
    // opened.
    file.ReinitUnitInfo();
    return TCL_OK;
}

// {line kind-letter name} of each unit, in order of appearance, after a scan.
int GetModules(CSWsFile &file, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    // The file is rescanned first if it changed, so the list matches its current contents. A file
    // that cannot be opened gives an empty list.
    file.ReinitUnitInfo();
    Tcl_Obj *list = Tcl_NewListObj(0, nullptr);
    // The units come in order of appearance. Each one becomes a three-element list, such as {12 e
    // counter}.
    for (const auto &unit : file.GetUnits()) {
        Tcl_Obj *fields[] = {Tcl_NewIntObj(unit->GetLine()),
                             Tcl_NewStringObj(unit->GetKindLetter(), -1),
                             Tcl_NewStringObj(unit->GetName(), -1)};
        Tcl_ListObjAppendElement(nullptr, list, Tcl_NewListObj(3, fields));
    }
    return CSTclResult(interp, list);
}

int GetOptions(CSWsFile &file, const CSWsOptions &, Tcl_Interp *interp, Tcl_Obj *const[])
{
    CStringArray words;
    // Gives the whole merged command line, not just the file's overrides. The parent argument goes
    // unused because BuildCommandLine fetches the parent itself.
    file.BuildCommandLine(words);
    return CSTclResult(interp, CSNewTclStringList(words));
}

int GetOption(CSWsFile &file, const CSWsOptions &parent, Tcl_Interp *interp, Tcl_Obj *const objv[])
{
    CString value;
    file.GetOptions().FindOption(&parent, Tcl_GetString(objv[2]), value);
    return CSTclResult(interp, value);
}

int SetOption(CSWsFile &file, const CSWsOptions &parent, Tcl_Interp *, Tcl_Obj *const objv[])
{
    // GetLibrary cannot be null here, because WithLibrary found parent options, which only a
    // library supplies. The workspace is marked modified only when SetOption returns true.
    if (file.GetOptions().SetOption(&parent, Tcl_GetString(objv[2]), Tcl_GetString(objv[3])))
        file.GetLibrary()->SetWorkSpaceModified();
    return TCL_OK;
}

int GetMiscOptions(CSWsFile &file, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    // This is the file's own list, which may be empty even when the command line uses the
    // library's list.
    return CSTclResult(interp, CSNewTclStringList(file.GetMiscOptions()));
}

int SetMiscOptions(CSWsFile &file, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    // The file's list is passed by reference and is set in place; the workspace is null for a file
    // of no library.
    return CSSetMiscOptionsFromTcl(interp, objv[2], file.GetMiscOptions(), file.GetWorkSpace());
}

// Option operations are reached only through WithLibrary. The entry with a null name ends the
// table.
constexpr Operation kOperations[] = {
    {"GetName", -1, kOwn, "", GetName},
    {"ReinitUnitInfo", -1, kOwn, "", ReinitUnitInfo},
    {"GetModules", -1, kOwn, "", GetModules},
    {"GetOptions", -1, kOwn, "", WithLibrary<GetOptions>},
    {"GetOption", 3, kOwn, "GetOption optionname", WithLibrary<GetOption>},
    {"SetOption", 4, kOwn, "SetOption optionname value", WithLibrary<SetOption>},
    {"GetMiscOptions", -1, kOwn, "", GetMiscOptions},
    {"SetMiscOptions", 3, kOwn, "SetMiscOptions optionlist", SetMiscOptions},
    {nullptr, 0, kOwn, nullptr, nullptr},
};

} // namespace

int CSWsFileCmd(ClientData data, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    // The operation named in objv is looked up in kOperations.
    return CSDispatchTclObj(data, interp, objc, objv, kOperations);
}

int NewCSWsFileCmd(ClientData, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    (new CSWsFile)->CreateCommand(interp, CSWsFileClass());
    return TCL_OK;
}
