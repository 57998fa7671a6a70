// The object commands of regions ("CSSimRegion<n>") and objects ("CSSimObject<n>") of the
// simulation's hierarchy; they run on the main interpreter's thread.
#include <string>

#include "Common/CSPathUtil.h"
#include "Gui/CSMaxel.h"
#include "Gui/CSSimInterface.h"
#include "Gui/CSWvWaveType.h"

namespace {

using Region = CSSimRegion;
using Object = CSSimObject;
constexpr CSUsageForm kAfter = CSUsageForm::kAfterSubcommand;
constexpr CSUsageForm kOwn = CSUsageForm::kOwn;
// The number of objects asked for by GetMoreSignals and GetMoreVariables, and the default count of
// GetMoreRegions when no num-regions word is given.
constexpr int kBatch = 500;

// Indexed by the CSSimObjectClass values 0 to 7, so the order of these names must match the
// enumeration's order.
const char *const kClassNames[] = {"Generic", "Constant", "LoopVariable", "Variable",
                                   "Input",   "Output",   "IO",           "Signal"};

// Each of these three helpers sets the interpreter's result through CSTclResult and returns its
// code, so a subcommand can return the call directly.
int Boolean(Tcl_Interp *interp, bool value)
{
    return CSTclResult(interp, Tcl_NewBooleanObj(value));
}

int Integer(Tcl_Interp *interp, long value)
{
    return CSTclResult(interp, Tcl_NewLongObj(value));
}

int Text(Tcl_Interp *interp, const std::string &text)
{
    // The length is passed explicitly, so the whole std::string is copied, including any embedded
    // NUL bytes.
    return CSTclResult(interp, Tcl_NewStringObj(text.c_str(), static_cast<int>(text.size())));
}

// ---- regions: reads under the hierarchy's lock; requests without it

int RegionName(Region &r, Tcl_Interp *i, int, Tcl_Obj *const[]) { return Text(i, r.GetName()); }
int RegionHandle(Region &r, Tcl_Interp *i, int, Tcl_Obj *const[]) { return Integer(i, r.GetHandle()); }
int RegionParent(Region &r, Tcl_Interp *i, int, Tcl_Obj *const[])
{
    // The parent's command is made on first use; the top region has no parent and yields an empty
    // string.
    return Text(i, r.GetParent() ? static_cast<const char *>(r.GetParent()->GetCommand(i)) : "");
}
int HaveObjects(Region &r, Tcl_Interp *i, int, Tcl_Obj *const[])
{
    return Boolean(i, r.GetFlags() & Region::kHasObjects);
}
// The announced count sits in the bits from kCountShift up: flags 97 (64 + 32 + 1) give 97 >> 5 =
// 3 sub-regions and the kHasObjects bit.
int MaxSubRegions(Region &r, Tcl_Interp *i, int, Tcl_Obj *const[])
{
    // The top announces nothing: what is known of it.
    return Integer(i, r.GetParent() ? r.GetMaxSubRegions() : static_cast<long>(r.m_subRegions.size()));
}
int NumSignals(Region &r, Tcl_Interp *i, int, Tcl_Obj *const[]) { return Integer(i, static_cast<long>(r.m_signals.size())); }
int NumVariables(Region &r, Tcl_Interp *i, int, Tcl_Obj *const[]) { return Integer(i, static_cast<long>(r.m_variables.size())); }
int NumSubRegions(Region &r, Tcl_Interp *i, int, Tcl_Obj *const[]) { return Integer(i, static_cast<long>(r.m_subRegions.size())); }

// Shared by the three region list subcommands. The word is checked by CSGetTclIndex against the
// list's size before the list is read, so its error code is passed up without touching the list.
// The entry's command is made on first use.
template <class Entry>
int EntryAt(Tcl_Interp *interp, Tcl_Obj *word, const std::vector<Entry *> &list, const char *error)
{
    int index = 0;
    if (CSGetTclIndex(interp, word, static_cast<int>(list.size()), error, index) != TCL_OK)
        return TCL_ERROR;
    return Text(interp, static_cast<const char *>(list[static_cast<size_t>(index)]->GetCommand(interp)));
}
// These rows of kRegionOperations have the word count 3 and the usage "index"; v[2] is that index
// word.
int SignalAt(Region &r, Tcl_Interp *i, int, Tcl_Obj *const v[]) { return EntryAt(i, v[2], r.m_signals, "Bad signal index"); }
int VariableAt(Region &r, Tcl_Interp *i, int, Tcl_Obj *const v[]) { return EntryAt(i, v[2], r.m_variables, "Bad variable index"); }
int RegionAt(Region &r, Tcl_Interp *i, int, Tcl_Obj *const v[]) { return EntryAt(i, v[2], r.m_subRegions, "Bad Region index"); }
int HaveMoreSignals(Region &r, Tcl_Interp *i, int, Tcl_Obj *const[]) { return Boolean(i, r.GetFlags() & Region::kMoreSignals); }
int HaveMoreVariables(Region &r, Tcl_Interp *i, int, Tcl_Obj *const[]) { return Boolean(i, r.GetFlags() & Region::kMoreVariables); }
int RegionFullName(Region &r, Tcl_Interp *i, int, Tcl_Obj *const[]) { return Text(i, r.GetFullName()); }
int SignalsStale(Region &r, Tcl_Interp *i, int, Tcl_Obj *const[])
{
    // Signals count as stale only when the staleness bits equal kAllStale (16); flags holding only
    // kVariablesStale (8) leave this false.
    return Boolean(i, (r.GetFlags() & Region::kStaleMask) == Region::kAllStale);
}
int VariablesStale(Region &r, Tcl_Interp *i, int, Tcl_Obj *const[])
{
    // Variables are stale for any staleness bits, so kVariablesStale (8) and kAllStale (16) both
    // give true.
    return Boolean(i, (r.GetFlags() & Region::kStaleMask) != 0);
}
int RegionFileName(Region &r, Tcl_Interp *i, int, Tcl_Obj *const[])
{
    // The region only keeps a file id; the source file's name comes from the simulator's list of
    // source files.
    CSMaxel &maxel = r.m_owner->GetMaxel();
    const CSSimSourceFile file = maxel.GetSourceFileAt(r.GetFileId());
    // A negative id means no source file is known; the command returns TCL_OK without setting a
    // result.
    if (file.GetId() < 0)
        return TCL_OK;
    const CString &name = file.GetName();
    // A relative file name is joined to the simulator's working directory, so scripts always get a
    // name that does not depend on the IDE's own directory.
    return Text(i, static_cast<const char *>(CSIsFullPathName(name) ? name : maxel.GetPwd() + "/" + name));
}
int RegionLine(Region &r, Tcl_Interp *i, int, Tcl_Obj *const[]) { return Integer(i, r.GetLine()); }

// The fetching subcommands send commands: they run without the lock.
int MoreSignals(Region &r, Tcl_Interp *, int, Tcl_Obj *const[]) { r.m_owner->FetchObjects(&r, true, kBatch); return TCL_OK; }
int MoreVariables(Region &r, Tcl_Interp *, int, Tcl_Obj *const[]) { r.m_owner->FetchObjects(&r, false, kBatch); return TCL_OK; }
// A count of -1 asks FetchObjects for every remaining object instead of a batch of kBatch.
int AllSignals(Region &r, Tcl_Interp *, int, Tcl_Obj *const[]) { r.m_owner->FetchObjects(&r, true, -1); return TCL_OK; }
int AllVariables(Region &r, Tcl_Interp *, int, Tcl_Obj *const[]) { r.m_owner->FetchObjects(&r, false, -1); return TCL_OK; }
// Like the fetching subcommands, Refresh goes through the hierarchy's owner and is listed in
// Sends, so it runs without the lock.
int Refresh(Region &r, Tcl_Interp *, int, Tcl_Obj *const[]) { r.m_owner->Refresh(&r); return TCL_OK; }

// Each row holds the subcommand name, the word count, the usage form, the usage text and the
// function. The name comes first and a null row ends the table, because Tcl_GetIndexFromObjStruct
// reads the name from the start of each row and stops at a null name.
const CSTclOperation<Region> kRegionOperations[] = {
    {"GetName", 2, kAfter, "", RegionName},
    {"GetHandle", 2, kAfter, "", RegionHandle},
    {"GetParent", 2, kAfter, "", RegionParent},
    {"HaveObjects", 2, kAfter, "", HaveObjects},
    {"GetMaxSubRegions", 2, kAfter, "", MaxSubRegions},
    {"GetNumSignals", 2, kAfter, "", NumSignals},
    {"GetNumVariables", 2, kAfter, "", NumVariables},
    {"GetNumSubRegions", 2, kAfter, "", NumSubRegions},
    {"GetSignalAt", 3, kOwn, "GetSignalAt index", SignalAt},
    {"GetVariableAt", 3, kOwn, "GetVariableAt index", VariableAt},
    {"GetRegionAt", 3, kOwn, "GetRegionAt index", RegionAt},
    {"GetMoreSignals", 2, kAfter, "", MoreSignals},
    {"GetMoreVariables", 2, kAfter, "", MoreVariables},
    {"HaveMoreSignals", 2, kAfter, "", HaveMoreSignals},
    {"HaveMoreVariables", 2, kAfter, "", HaveMoreVariables},
    {"GetFullName", 2, kAfter, "", RegionFullName},
    {"Refresh", 2, kAfter, "", Refresh},
    {"AreSignalsStale", 2, kAfter, "", SignalsStale},
    {"AreVariablesStale", 2, kAfter, "", VariablesStale},
    {"GetAllSignals", 2, kAfter, "", AllSignals},
    {"GetAllVariables", 2, kAfter, "", AllVariables},
    {"GetFileName", 2, kAfter, "", RegionFileName},
    {"GetLineNo", 2, kAfter, "", RegionLine},
    {nullptr, 0, kAfter, nullptr, nullptr},
};

// Every subcommand that sends to the simulator must be listed here; one left out would be
// dispatched with the hierarchy's lock held across its send.
bool Sends(int (*run)(Region &, Tcl_Interp *, int, Tcl_Obj *const[]))
{
    return run == MoreSignals || run == MoreVariables || run == AllSignals || run == AllVariables ||
           run == Refresh;
}

// The subcommand is looked up once only to choose between locked and unlocked dispatch. The null
// interpreter keeps a failed lookup from leaving a message here; such words fall through to the
// locked dispatch, which handles the error itself.
int RegionCmd(ClientData data, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    auto *region = static_cast<Region *>(data);
    int index = 0;
    if (objc >= 2 && Tcl_GetIndexFromObjStruct(nullptr, objv[1], kRegionOperations,
                                               sizeof kRegionOperations[0], "option", 0,
                                               &index) == TCL_OK &&
        Sends(kRegionOperations[index].run))
        return CSDispatchTclObj<Region>(data, interp, objc, objv, kRegionOperations);
    // Every reading subcommand runs under the hierarchy's lock, so records parsed on other threads
    // cannot change the lists while they are read.
    CSMutexLocker held(region->m_owner->GetLock());
    return CSDispatchTclObj<Region>(data, interp, objc, objv, kRegionOperations);
}

// ---- objects

int ObjectName(Object &o, Tcl_Interp *i, int, Tcl_Obj *const[]) { return Text(i, o.GetName()); }
// The type's name, as CSWvWaveType gives it.
int ObjectType(Object &o, Tcl_Interp *i, int, Tcl_Obj *const[]) { return Text(i, static_cast<const char *>(o.GetType()->GetName())); }
// The tag comes from the top-level object's handle: 0 for a signal, 1 for a variable, 2 for a
// constant.
int IsSignal(Object &o, Tcl_Interp *i, int, Tcl_Obj *const[]) { return Boolean(i, o.GetTag() == 0); }
int IsVariable(Object &o, Tcl_Interp *i, int, Tcl_Obj *const[]) { return Boolean(i, o.GetTag() == 1); }
int IsConstant(Object &o, Tcl_Interp *i, int, Tcl_Obj *const[]) { return Boolean(i, o.GetTag() == 2); }
// Any tag other than 0, so variables and constants are both reported.
int IsNonSignal(Object &o, Tcl_Interp *i, int, Tcl_Obj *const[]) { return Boolean(i, o.GetTag() != 0); }
int IsComposite(Object &o, Tcl_Interp *i, int, Tcl_Obj *const[]) { return Boolean(i, o.GetType()->IsComposite()); }
int IsArray(Object &o, Tcl_Interp *i, int, Tcl_Obj *const[]) { return Boolean(i, o.GetType()->IsArray()); }
int IsRecord(Object &o, Tcl_Interp *i, int, Tcl_Obj *const[]) { return Boolean(i, o.GetType()->IsRecord()); }
int IsChild(Object &o, Tcl_Interp *i, int, Tcl_Obj *const[]) { return Boolean(i, o.GetParent() != nullptr); }
int ObjectParent(Object &o, Tcl_Interp *i, int, Tcl_Obj *const[])
{
    return Text(i, o.GetParent() ? static_cast<const char *>(o.GetParent()->GetCommand(i)) : "");
}
int StringValue(Object &o, Tcl_Interp *i, int, Tcl_Obj *const[]) { return Text(i, o.GetStringValue()); }
// The first call builds a composite's children, so the count can change how much memory the object
// holds.
int NumChildren(Object &o, Tcl_Interp *i, int, Tcl_Obj *const[]) { return Integer(i, o.GetNumChildren()); }
int ChildAt(Object &o, Tcl_Interp *i, int, Tcl_Obj *const v[])
{
    int index = 0;
    // GetNumChildren is called here as well, so GetChildAt works even when the script never asked
    // for the count and the children were not built yet.
    if (CSGetTclIndex(i, v[2], o.GetNumChildren(), "Bad signal index", index) != TCL_OK)
        return TCL_ERROR;
    return Text(i, static_cast<const char *>(o.GetChildAt(index)->GetCommand(i)));
}
// Maps the object's class to its name through kClassNames.
int ObjectClass(Object &o, Tcl_Interp *i, int, Tcl_Obj *const[]) { return Text(i, kClassNames[o.GetObjectClass()]); }
int ObjectFullName(Object &o, Tcl_Interp *i, int, Tcl_Obj *const[]) { return Text(i, o.GetFullName()); }
int IsPort(Object &o, Tcl_Interp *i, int, Tcl_Obj *const[])
{
    const CSSimObjectClass c = o.GetObjectClass();
    // Only the three port classes, Input, Output and IO (4 to 6), count as ports.
    return Boolean(i, c == CSSimInput || c == CSSimOutput || c == CSSimIO);
}
int IsLarge(Object &o, Tcl_Interp *i, int, Tcl_Obj *const[]) { return Boolean(i, o.GetType()->IsLargeComposite()); }

// GetRelativeName shares ObjectName with GetName, so both return the object's own name.
const CSTclOperation<Object> kObjectOperations[] = {
    {"GetName", 2, kAfter, "", ObjectName},
    {"GetType", 2, kAfter, "", ObjectType},
    {"IsSignal", 2, kAfter, "", IsSignal},
    {"IsVariable", 2, kAfter, "", IsVariable},
    {"IsConstant", 2, kAfter, "", IsConstant},
    {"IsNonSignal", 2, kAfter, "", IsNonSignal},
    {"IsComposite", 2, kAfter, "", IsComposite},
    {"IsArray", 2, kAfter, "", IsArray},
    {"IsRecord", 2, kAfter, "", IsRecord},
    {"IsChildObject", 2, kAfter, "", IsChild},
    {"GetParent", 2, kAfter, "", ObjectParent},
    {"GetStringValue", 2, kAfter, "", StringValue},
    {"GetNumChildren", 2, kAfter, "", NumChildren},
    {"GetChildAt", 3, kOwn, "GetChildAt index", ChildAt},
    {"GetRelativeName", 2, kAfter, "", ObjectName},
    {"GetObjectClass", 2, kAfter, "", ObjectClass},
    {"GetFullName", 2, kAfter, "", ObjectFullName},
    {"IsPort", 2, kAfter, "", IsPort},
    {"IsLargeComposite", 2, kAfter, "", IsLarge},
    {nullptr, 0, kAfter, nullptr, nullptr},
};

// No object subcommand sends to the simulator, so every object subcommand runs under the lock.
int ObjectCmd(ClientData data, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    CSMutexLocker held(static_cast<Object *>(data)->m_owner->GetLock());
    return CSDispatchTclObj<Object>(data, interp, objc, objv, kObjectOperations);
}

CSTclObjClass &RegionClass()
{
    // The class record is built on the first call and shared by every region command;
    // CSTakeTclObjName draws the names of the region commands from it.
    static CSTclObjClass cls{"CSSimRegion", RegionCmd, false, {}};
    return cls;
}

CSTclObjClass &ObjectClassOfCommands()
{
    static CSTclObjClass cls{"CSSimObject", ObjectCmd, false, {}};
    return cls;
}

// The command is made only once. The interpreter it is made in is kept in made, so DeleteCommands
// removes it from that interpreter even if a later call passes another one. The entry itself is
// the command's client data, and no delete procedure is given, so deleting the command does not
// free the entry.
template <class Entry>
const CString &MakeCommand(Entry &entry, Tcl_Interp *&made, Tcl_Command &command,
                           Tcl_Interp *interp, CSTclObjClass &cls)
{
    if (!command) {
        entry.SetCmdName(CSTakeTclObjName(cls));
        made = interp;
        command = Tcl_CreateObjCommand(interp, entry.GetCmdName(), cls.command, &entry, nullptr);
    }
    return entry.GetCmdName();
}

} // namespace

const CString &CSSimRegion::GetCommand(Tcl_Interp *interp)
{
    return MakeCommand(*this, m_interp, m_command, interp, RegionClass());
}

void CSSimRegion::DeleteCommands()
{
    // Clearing m_command makes the next GetCommand create a fresh command with a new name instead
    // of returning the deleted one.
    if (m_command)
        Tcl_DeleteCommandFromToken(m_interp, m_command);
    m_command = nullptr;
    // Sub-regions, signals and variables are walked as well, so deleting the commands of the top
    // region removes the commands of the whole tree.
    for (CSSimRegion *region : m_subRegions)
        region->DeleteCommands();
    for (CSSimObject *object : m_signals)
        object->DeleteCommands();
    for (CSSimObject *object : m_variables)
        object->DeleteCommands();
}

const CString &CSSimObject::GetCommand(Tcl_Interp *interp)
{
    return MakeCommand(*this, m_interp, m_command, interp, ObjectClassOfCommands());
}

void CSSimObject::DeleteCommands()
{
    if (m_command)
        Tcl_DeleteCommandFromToken(m_interp, m_command);
    m_command = nullptr;
    // Only children that have been built are in m_children, so objects that were never expanded
    // have nothing to delete.
    for (CSSimObject *child : m_children)
        child->DeleteCommands();
}

// ---- the live database's subcommands of the hierarchy

namespace {

// The hierarchy reading the database, or null when no simulator reads it.
CSSimInterface *HierarchyOf(CSWvWaveFile &file)
{
    // Only the simulator whose wave file is this database serves it; for any other database the
    // subcommands act as if no simulator were running.
    CSMaxel *maxel = CSMaxel::GetTheSimulator();
    return maxel && maxel->GetWaveFile() == &file ? &maxel->GetSimInterface() : nullptr;
}

} // namespace

int CSWvGetTopRegionOp(CSWvWaveFile &file, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    CSSimInterface *hierarchy = HierarchyOf(file);
    // GetTopRegion may ask the simulator for the top region's children, so it is called before the
    // lock is taken.
    CSSimRegion *top = hierarchy ? hierarchy->GetTopRegion() : nullptr;
    if (!top)
        return TCL_ERROR;
    CSMutexLocker held(hierarchy->GetLock());
    return Text(interp, static_cast<const char *>(top->GetCommand(interp)));
}

int CSWvGetMoreRegionsOp(CSWvWaveFile &file, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    // The words are the subcommand, the handle (objv[2]) and an optional count (objv[3]) that
    // defaults to kBatch.
    if (objc != 3 && objc != 4) {
        Tcl_WrongNumArgs(interp, 1, objv, "GetMoreRegions handle ?num-regions?");
        return TCL_ERROR;
    }
    long handle = 0;
    int count = kBatch;
    if (Tcl_GetLongFromObj(interp, objv[2], &handle) != TCL_OK ||
        (objc == 4 && Tcl_GetIntFromObj(interp, objv[3], &count) != TCL_OK))
        return TCL_ERROR;
    // A handle outside the uint32_t range, or a database with no simulator, is ignored without an
    // error.
    if (CSSimInterface *hierarchy = HierarchyOf(file); hierarchy && handle >= 0 && handle <= UINT32_MAX)
        hierarchy->GetMoreRegions(static_cast<uint32_t>(handle), count);
    return TCL_OK;
}

int CSWvMarkAsStaleOp(CSWvWaveFile &file, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc > 3) {
        Tcl_WrongNumArgs(interp, 2, objv, nullptr);
        return TCL_ERROR;
    }
    int force = 0;
    // The optional third word is a Tcl boolean for force; without it force is false.
    if (objc == 3 && Tcl_GetBooleanFromObj(interp, objv[2], &force) != TCL_OK)
        return TCL_ERROR;
    if (CSSimInterface *hierarchy = HierarchyOf(file))
        hierarchy->MarkAsStale(force != 0);
    return TCL_OK;
}

int CSWvGetStackOp(CSWvWaveFile &file, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    Tcl_Obj *frames = Tcl_NewListObj(0, nullptr);
    CSSimInterface *hierarchy = HierarchyOf(file);
    // Without a simulator, or when the database is not connected, the result is an empty list
    // instead of an error.
    if (!hierarchy || !file.IsConnected())
        return CSTclResult(interp, frames);
    CSMaxel &maxel = hierarchy->GetMaxel();
    // GetStack returns a vector by value, so the loop walks a copy of the frames, and the lock is
    // only taken to read each region's full name.
    for (const CSSimStackInfo &frame : hierarchy->GetStack()) {
        std::string path;
        if (frame.GetRegion()) {
            CSMutexLocker held(hierarchy->GetLock());
            path = frame.GetRegion()->GetFullName();
        }
        // A relative source name is joined to the working directory, as in GetFileName; an unknown
        // file (negative id) keeps its name as it is.
        const CSSimSourceFile source = maxel.GetSourceFileAt(frame.GetFileNo());
        CString name = source.GetName();
        if (source.GetId() >= 0 && !CSIsFullPathName(name))
            name = maxel.GetPwd() + "/" + name;
        // Each frame becomes a list {path file line}; a frame with no known region has an empty
        // path.
        Tcl_Obj *entry[] = {Tcl_NewStringObj(path.c_str(), -1), Tcl_NewStringObj(name, -1),
                            Tcl_NewIntObj(frame.GetLineNo())};
        // The null interpreter is enough because frames is a freshly made list that is not shared.
        Tcl_ListObjAppendElement(nullptr, frames, Tcl_NewListObj(3, entry));
    }
    return CSTclResult(interp, frames);
}
