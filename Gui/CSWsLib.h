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
    // Takes the file of that path (compared with case) out and puts it right after the file
    // that stood at position before the move (-1 or less: first; past the end: last).
    // Nothing when no file has that path; the workspace is marked modified when the file
    // changed its place.
    void MoveFile(const char *path, int position);
    // A file destroyed while the library holds it leaves it through here.
    void ForgetFile(CSWsFile *file);
    // The file set changed: the next ReorderFiles orders it even when no file changed.
    void ReorderCacheDirty() { m_reorderDirty = true; }

    // Compile order. Scans every file whose modification time changed (the status line
    // shows the library); 1 when at least one was scanned again.
    int ReinitUnitInfo();
    // Puts every file after the files that define the units it uses, as far as dependency
    // cycles allow: each cycle is broken at one edge with a note on standard output.
    // Duplicate units are reported (CSWS0014). Nothing happens for fewer than two files, or
    // when no file changed since the last ordering and the file set is the same.
    void ReorderFiles();
    // The files that need analysing again, in library order: the file is missing, one of
    // its units was never compiled, or the file, or an archive or unit that the unit was
    // compiled against, is newer than the compiled unit. The library must stand for a
    // registry library.
    void GetOutOfDateFiles(CSWsFiles &files);
    // Parts of the ordering. The first file in array order other than file that defines the
    // unit; null when file defines it itself or no file does.
    CSWsFile *FindFileUnit(const char *name, const CSWsFile *file) const;
    void MarkVisited(bool value);
    void MarkVisiting(bool value);
    // The walk that drops one edge of each dependency cycle it meets.
    void TraverseDfsAndBreakLoops(CSWsFile *file);
    // The walk that appends each file it reaches to order after the files it depends on.
    void TraverseDfsAndTSort(CSWsFile *file, CSWsFiles &order);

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
    // The depth-first walk of both ordering passes from file: a dependency found on the
    // walk's stack closes a cycle and leaves the list (with a note when noteCycles is set);
    // with order, each file is appended after the files it depends on.
    void Walk(CSWsFile *file, bool noteCycles, CSWsFiles *order);
    // Each file's dependencies: the files that define a unit it uses (FindFileUnit), in the
    // order of its used names.
    void FindDependencies();
    // CSWS0014 for every unit declared again in a later file.
    void ReportDuplicateUnits() const;

    CSWsOptions m_options;
    CStringArray m_miscOptions;
    CSLibrary *m_library = nullptr;     // the registry library; null for none; not owned
    CSWorkSpace *m_workspace = nullptr; // the holder; null for none
    CSWsFiles m_files;                  // in compile order; owned through their commands
    CSWsModules m_modules;
    CString m_topLevel;         // empty when none
    bool m_reorderDirty = true; // the file set changed since the last ReorderFiles
};

// The class procedure "CSWsLib" of the IDE scripts: a library object that stands for no
// library, and its command; the command's name is the result.
int NewCSWsLibCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
int CSWsLibCmd(ClientData data, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
// The command convention of library objects, for the workspace that makes them.
CSTclObjClass &CSWsLibClass();
