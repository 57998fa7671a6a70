// The compiled units of a workspace library as object commands.
#include "Gui/CSWsModule.h"

#include <algorithm>

#include "Common/CSPathUtil.h"
#include "Gui/CSWsLib.h"

namespace {

// A function-local static, built on its first call, so every module command shares one class
// object, whether Init or NewCSWsModuleCmd created it.
CSTclObjClass &ModuleClass()
{
    static CSTclObjClass cls{"CSWsModule", CSWsModuleCmd, true};
    return cls;
}

// Whether the unit's archive, <library>/<unit directory>/<file name>.var, can be read.
bool IsArchiveReadable(const CSLibrary &library, const CSLibCatItem &item)
{
    // Entries are checked when the catalogue is read; checked again here so that no entry
    // names a file outside the library directory.
    if (!CSLibCatItem::IsPlainName(item.GetPrimaryDiskName()) ||
        !CSLibCatItem::IsPlainName(item.GetActualFileName()))
        return false;
    // The archive checked is MakePath(disk name) + "/" + file name + ".var"; a disk name d and a
    // file name f give MakePath(d)/f.var.
    CString unitDirectory = library.MakePath(item.GetPrimaryDiskName());
    return CSCanReadFile(unitDirectory + "/" + item.GetActualFileName() + ".var") != 0;
}

} // namespace

// The entry is copied into a heap object that the module owns, so it stays valid after the
// catalogue is read again; modules is the list that Forget later removes the module from.
CSWsModule::CSWsModule(CSWsModules *modules, const CSLibCatItem &item)
    : CSHeldTclObj(""), m_item(std::make_unique<CSLibCatItem>(item)), m_modules(modules)
{
}

CSWsModule::~CSWsModule()
{
    // Clear sets this to null through LeaveModules before it drops a module, so a module that
    // Clear destroys never calls Forget.
    if (m_modules)
        m_modules->Forget(this);
}

char CSWsModule::GetKindLetter() const
{
    static constexpr char kLetters[] = "pbeac";
    // A module without an entry is kind -1 and so gets '?'; catalogue kind 2 gives kLetters[2].
    int kind = m_item ? m_item->GetType() : -1;
    return kind >= 0 && kind < 5 ? kLetters[kind] : '?';
}

void CSWsModules::Init(Tcl_Interp *interp)
{
    CSLibrary &library = *m_library->GetLibrary();
    // Refreshed first, so that GetTime below gives the stamp of the catalogue as it now is.
    library.RefreshCatalog();
    CSLibCatalog &catalogue = library.GetLibCatalog();
    // Skipping needs both an earlier rebuild and an unchanged stamp; a catalogue whose stamp is
    // itself -1 is rebuilt on every call.
    if (m_catalogueTime != -1 && m_catalogueTime == catalogue.GetTime())
        return;
    // The old modules and their commands go before the new ones are made.
    Clear();
    for (int i = 0; i < catalogue.GetSize(); ++i) {
        const CSLibCatItem &item = *catalogue.GetAt(i);
        // An entry whose archive cannot be read gets no module and no command.
        if (!IsArchiveReadable(library, item))
            continue;
        auto *module = new CSWsModule(this, item);
        // The command owns the module; m_modules keeps only a raw pointer to it.
        module->CreateCommand(interp, ModuleClass());
        m_modules.push_back(module);
    }
    // Compares std::string values, so the order is byte-wise and case-sensitive; stable_sort keeps
    // catalogue order among equal full names.
    std::stable_sort(m_modules.begin(), m_modules.end(), [](CSWsModule *a, CSWsModule *b) {
        return a->GetItem()->GetFullName().str() < b->GetItem()->GetFullName().str();
    });
    // Stored only after a complete rebuild.
    m_catalogueTime = catalogue.GetTime();
}

void CSWsModules::Clear()
{
    while (!m_modules.empty()) {
        CSWsModule *module = m_modules.back();
        // Popped before it is dropped, so the vector never holds a pointer to a destroyed module.
        m_modules.pop_back();
        module->LeaveModules();
        CSHeldTclObj::Drop(module);
    }
    // With -1, the next Init rebuilds whatever the catalogue's stamp is.
    m_catalogueTime = -1;
}

void CSWsModules::Forget(CSWsModule *module)
{
    // Removes every occurrence; a module that is not listed leaves the vector unchanged.
    std::erase(m_modules, module);
}

// ---------------------------------------------------------------- the object command

namespace {

using Operation = CSTclOperation<CSWsModule>;
constexpr CSUsageForm kOwn = CSUsageForm::kOwn;

// Every operation shows the catalogue entry; a module made by NewCSWsModuleCmd has none.
template <int (*Run)(const CSWsModule &, const CSLibCatItem &, Tcl_Interp *)>
int WithItem(CSWsModule &module, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    // A module made by NewCSWsModuleCmd has no entry, so every operation on it ends in this error.
    if (!module.GetItem())
        return CSTclError(interp, module.GetCmdName() + " shows no catalogue entry");
    return Run(module, *module.GetItem(), interp);
}

int WithSlashes(Tcl_Interp *interp, CString path)
{
    // Scripts see only forward slashes: "lib\work\a" becomes "lib/work/a".
    path.Replace('\\', '/');
    return CSTclResult(interp, path);
}

int GetTime(const CSWsModule &, const CSLibCatItem &item, Tcl_Interp *interp)
{
    return CSTclResult(interp, Tcl_NewLongObj(item.GetTime()));
}

int GetPrimaryName(const CSWsModule &, const CSLibCatItem &item, Tcl_Interp *interp)
{
    return CSTclResult(interp, item.GetPrimaryName());
}

int GetPrimaryDiskName(const CSWsModule &, const CSLibCatItem &item, Tcl_Interp *interp)
{
    return WithSlashes(interp, item.GetPrimaryDiskName());
}

int GetFullName(const CSWsModule &, const CSLibCatItem &item, Tcl_Interp *interp)
{
    return CSTclResult(interp, item.GetFullName());
}

int GetActualFileName(const CSWsModule &, const CSLibCatItem &item, Tcl_Interp *interp)
{
    return WithSlashes(interp, item.GetActualFileName());
}

int GetSource(const CSWsModule &, const CSLibCatItem &item, Tcl_Interp *interp)
{
    return WithSlashes(interp, item.GetSource());
}

int GetLineNo(const CSWsModule &, const CSLibCatItem &item, Tcl_Interp *interp)
{
    return CSTclResult(interp, Tcl_NewIntObj(item.GetLineNo()));
}

int GetType(const CSWsModule &module, const CSLibCatItem &, Tcl_Interp *interp)
{
    // Answers with the kind letter, not the catalogue's number.
    return CSTclResult(interp, CString(module.GetKindLetter()));
}

// A module command takes exactly one word after its name.
constexpr int kWords = 2;
constexpr char kUsage[] = "option ?arg ...?";

// Every operation goes through WithItem; the all-null row closes the table.
constexpr Operation kOperations[] = {
    {"GetTime", kWords, kOwn, kUsage, WithItem<GetTime>},
    {"GetPrimaryName", kWords, kOwn, kUsage, WithItem<GetPrimaryName>},
    {"GetPrimaryDiskName", kWords, kOwn, kUsage, WithItem<GetPrimaryDiskName>},
    {"GetFullName", kWords, kOwn, kUsage, WithItem<GetFullName>},
    {"GetActualFileName", kWords, kOwn, kUsage, WithItem<GetActualFileName>},
    {"GetSource", kWords, kOwn, kUsage, WithItem<GetSource>},
    {"GetLineNo", kWords, kOwn, kUsage, WithItem<GetLineNo>},
    {"GetType", kWords, kOwn, kUsage, WithItem<GetType>},
    {nullptr, 0, kOwn, nullptr, nullptr},
};

} // namespace

int CSWsModuleCmd(ClientData data, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    return CSDispatchTclObj(data, interp, objc, objv, kOperations);
}

// The module has no entry and no list (m_modules is null), so its operations report errors and its
// destructor calls no Forget.
int NewCSWsModuleCmd(ClientData, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    (new CSWsModule)->CreateCommand(interp, ModuleClass());
    return TCL_OK;
}
