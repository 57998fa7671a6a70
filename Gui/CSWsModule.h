// CSWsModule and CSWsModules: the compiled design units of a workspace library's catalogue,
// shown to the IDE's scripts as object commands.
#pragma once

#include <memory>
#include <tcl.h>
#include <vector>

#include "Gui/CSTclObj.h"
#include "VhdlBase/CSLibrary.h"

class CSWsLib;
class CSWsModules;

// One catalogue entry. It keeps a copy: the catalogue's own entries are replaced whenever
// the catalogue file is read again. A module made by NewCSWsModuleCmd shows no entry.
class CSWsModule : public CSHeldTclObj {
public:
    CSWsModule(CSWsModules *modules, const CSLibCatItem &item);
    // A module that shows no entry.
    CSWsModule() : CSHeldTclObj("") {}
    // Leaves the module list that still holds it.
    ~CSWsModule() override;

    // Null for a module that shows no entry.
    const CSLibCatItem *GetItem() const { return m_item.get(); }
    // p, b, e, a, c for the catalogue kinds 0 to 4; '?' for others.
    char GetKindLetter() const;
    void LeaveModules() { m_modules = nullptr; }

private:
    std::unique_ptr<CSLibCatItem> m_item;
    CSWsModules *m_modules = nullptr; // the holder; null for none
};

// The modules of a library, sorted by full unit name, rebuilt when the catalogue's time stamp
// changes.
class CSWsModules {
public:
    explicit CSWsModules(CSWsLib *library) : m_library(library) {}
    ~CSWsModules() { Clear(); }
    CSWsModules(const CSWsModules &) = delete;
    CSWsModules &operator=(const CSWsModules &) = delete;

    // Refreshes the catalogue; unless its time stamp is the one seen last, the modules become
    // a module with its command in interp for every entry whose unit archive can be read.
    void Init(Tcl_Interp *interp);
    // Drops every module and forgets the time stamp.
    void Clear();
    // A module destroyed while the list holds it leaves it through here.
    void Forget(CSWsModule *module);

    const std::vector<CSWsModule *> &GetModules() const { return m_modules; }

private:
    std::vector<CSWsModule *> m_modules; // owned through their commands
    CSWsLib *m_library;                  // the owner
    long m_catalogueTime = -1;           // at the last rebuild; -1: never
};

int NewCSWsModuleCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
int CSWsModuleCmd(ClientData data, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
