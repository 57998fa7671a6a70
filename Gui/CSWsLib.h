// CSWsLib: a library of a workspace, with its tool options, top-level unit, ordered VHDL
// source files and compiled units; its Tcl object command.
#pragma once

#include <ostream>
#include <tcl.h>
#include <vector>

#include "Gui/CSTclObj.h"
#include "Gui/CSWsModule.h"
#include "Gui/CSWsOption.h"
#include "Platform/CArray.h"
#include "Platform/CString.h"

class CSLibrary;
class CSWorkSpace;
class CSWsFile;
class CSWsParser;

// The files of a library in compile order; held by the library, owned through their
// commands.
using CSWsFiles = std::vector<CSWsFile *>;

// Stands for one library of the library registry (not owned). An object that a script makes
// with the class procedure stands for none: the operations that need the registry library
// fail on it.
class CSWsLib : public CSHeldTclObj {
public:
    // A library object of the workspace for a registry library.
    CSWsLib(CSWorkSpace *workspace, CSLibrary *library);
    // An object that stands for no library.
    CSWsLib();
    // Drops the files and modules; leaves the workspace that still holds it.
    ~CSWsLib() override;

    // The registry library's name and directory.
    const CString &GetName() const;
    const CString &GetPath() const;
    int IsWorkLib() const;
    int IsStdLib() const;
    CSLibrary *GetLibrary() const { return m_library; }
    CSWorkSpace *GetWorkSpace() const { return m_workspace; }
    // The workspace lets go of the object.
    void LeaveWorkSpace() { m_workspace = nullptr; }
    // Marks the workspace, if any, modified.
    void SetWorkSpaceModified() const;

    int GetNumFiles() const { return static_cast<int>(m_files.size()); }
    CSWsFile *GetFile(int index) const { return m_files.at(index); }
    const CString &GetFileName(int index) const;
    // The file of that path (compared with case), else a new file appended; a new file has
    // no command yet.
    CSWsFile *AddFile(const char *path);
    void RemoveFile(int index);
    // The index of the file of that path, compared with case, newest first; -1 when absent.
    int FindFile(const char *path) const;
    // Takes the file at from out and inserts it at index to of the shortened array.
    void MoveFile(int from, int to);
    // A file destroyed while the library holds it leaves it through here.
    void ForgetFile(CSWsFile *file);

    const CString &GetTopLevel() const { return m_topLevel; }
    // The trimmed text; the workspace is marked modified when that changes the unit.
    void SetTopLevel(const char *text);

    CSWsOptions &GetOptions() { return m_options; }
    const CSWsOptions &GetOptions() const { return m_options; }
    CStringArray &GetMiscOptions() { return m_miscOptions; }
    const CStringArray &GetMiscOptions() const { return m_miscOptions; }
    // The options' words.
    void BuildCommandLine(CStringArray &words) const;
    // Sets one of the library's options (CSWsOptions::SetOption); 1 when it changed. Overrides
    // of the files that come to equal the library's option are dropped.
    int SetOption(const char *name, const char *text);
    int IsAutoOrderingOkay() const;
    void SetAutoOrderingOkay(int okay);

    // Refreshes the registry library's catalogue; its time stamp.
    long GetTimeStamp();
    // Removes the registry library's compiled units; the module objects go with them.
    void Clean();
    CSWsModules &GetModules() { return m_modules; }

    // The rest of a [library] block, and the block as Save writes it.
    void Read(CSWsParser &parser);
    void Save(std::ostream &out) const;

private:
    void CreateOptions();
    void ReadFileBlock(CSWsParser &parser);
    // An override equal to the library's option changes nothing; a saved file holds none.
    void CleanFileOverrides();

    CSWsOptions m_options;
    CStringArray m_miscOptions;
    CSLibrary *m_library = nullptr;     // the registry library; null for none; not owned
    CSWorkSpace *m_workspace = nullptr; // the holder; null for none
    CSWsFiles m_files;                  // in compile order; owned through their commands
    CSWsModules m_modules;
    CString m_topLevel; // empty when none
};

// The class procedure "CSWsLib" of the IDE scripts: a library object that stands for no
// library, and its command; the command's name is the result.
int NewCSWsLibCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
int CSWsLibCmd(ClientData data, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
// The command convention of library objects, for the workspace that makes them.
CSTclObjClass &CSWsLibClass();
