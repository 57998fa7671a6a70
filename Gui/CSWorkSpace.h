// CSWorkSpace: the IDE's project, a named set of libraries with the options that the IDE's
// scripts start the simulator with; its workspace file (.zws) and its Tcl object command.
#pragma once

#include <ostream>
#include <tcl.h>
#include <vector>

#include "Gui/CSTclObj.h"
#include "Gui/CSWsOption.h"
#include "Platform/CArray.h"
#include "Platform/CString.h"

class CSLibrary;
class CSWsLib;
class CSWsParser;

// The libraries of a workspace stand for libraries of the process's library registry, which
// several workspaces may share. A workspace holds its library objects; each is owned through
// its object command.
class CSWorkSpace : public CSTclObj {
public:
    explicit CSWorkSpace(const char *cmdName);
    // Drops the libraries (newest first). Registry libraries that no other workspace holds are
    // removed from the registry; when no other workspace lives, the whole registry goes.
    ~CSWorkSpace() override;

    // Reads a workspace file: first the libraries of its [libraries] sections, in their
    // order, then the rest. 1 when no error was counted; a second load is refused (CSWS0003).
    int Load(Tcl_Interp *interp, const char *path);
    // Sets the workspace up from the library-mapping file of directory, which becomes the
    // current directory; an empty workLibrary means "work".
    void InitWithIni(Tcl_Interp *interp, const char *name, const char *directory,
                     const char *workLibrary);
    // Writes <directory>/<name>.zws through a temporary file. 1 on success; on failure 0, with
    // the reason on standard error.
    int Save(CString &message);
    // The library-mapping file is the analyser's and the simulator's: the workspace writes
    // nothing there. 1.
    int SaveIni() { return 1; }

    // The library of that name (case-blind), attached as a new registry library at directory
    // when the workspace has none; null for an empty name or a directory that cannot be made.
    CSWsLib *AttachLibrary(Tcl_Interp *interp, const char *name, const char *directory);
    // The library of that name, case-blind, newest first; null when none.
    CSWsLib *GetLibrary(const char *name) const;
    // Drops the library and removes it from the registry; nothing for the work library, the
    // std library or a library that the workspace does not hold.
    void DetachLibrary(CSWsLib *library);
    // Moves the library at from to index to of the shortened array; the registry's order
    // follows.
    void MoveLibrary(int from, int to);
    // A library object destroyed while the workspace holds it leaves it through here.
    void ForgetLibrary(CSWsLib *library);
    // The last library in workspace order whose registry library is the work library.
    CSWsLib *GetWorkLib() const;

    const CString &GetName() const { return m_name; }
    const CString &GetPathName() const { return m_directory; }
    const std::vector<CSWsLib *> &GetLibraries() const { return m_libraries; }
    int IsModified() const { return m_modified; }
    void SetModified() { m_modified = 1; }
    void UnsetModified() { m_modified = 0; }
    CSWsOptions &GetOptions() { return m_options; }
    CStringArray &GetMiscOptions() { return m_miscOptions; }
    // The options' words, then the misc options.
    void BuildCommandLine(CStringArray &words) const;

    // The reading and writing of the file's sections.
    // One line "name = directory" of a [libraries] section; the name lower-cased.
    struct LibraryMapping {
        CString name;
        CString directory;
    };
    // The library lines of every [libraries] section (each runs to the next line that
    // begins with '['), in file order; lines without '=' or without a name are skipped.
    static std::vector<LibraryMapping> ReadLibraryMappings(CSWsParser &parser);
    void Read(CSWsParser &parser);
    void ReadProperties(CSWsParser &parser);
    static void ReadMiscOptions(CSWsParser &parser, CStringArray &list);
    static void WriteMiscOptions(std::ostream &out, const CStringArray &list, int indent);
    void Save(std::ostream &out) const;

private:
    void CreateOptions();
    // directory := its absolute form with forward slashes.
    void FinalizePathName();
    // A library object with its command for every registry library (the mapping file's).
    void AddRegistryLibraries(Tcl_Interp *interp);
    // A library object with its command for each mapping: the registry's library of that
    // name, or a new registry library.
    void MapLibraries(Tcl_Interp *interp, const std::vector<LibraryMapping> &mappings);
    // A library object with its command for the registry library, unless the workspace holds
    // one of that name.
    void AddLibraryObject(Tcl_Interp *interp, CSLibrary *library);
    void ReadLibraryBlock(CSWsParser &parser);
    // Whether a workspace other than this one holds a library object of the registry library.
    bool IsHeldElsewhere(const CSLibrary *library) const;
    // The workspace libraries take, in workspace order, the registry positions they hold.
    void ReorderRegistry() const;

    CString m_name;                     // the file name without its extension
    CString m_directory;                // absolute, forward slashes
    std::vector<CSWsLib *> m_libraries; // in workspace order; owned through their commands
    int m_modified = 0;
    int m_loaded = 0; // set once a workspace file was opened by Load
    CSWsOptions m_options;
    CStringArray m_miscOptions; // added verbatim to the command line
};

// Helpers of the workspace, library and file commands.
// A directory as the workspace file and the scripts show it: the installation root written
// as $KORVANEDA, forward slashes.
CString CSWsEnvPathText(const char *directory);
Tcl_Obj *CSNewTclStringList(const CStringArray &strings);
// The elements of a Tcl list; TCL_ERROR with Tcl's message for a malformed list.
int CSGetTclStringList(Tcl_Interp *interp, Tcl_Obj *list, CStringArray &strings);
// SetMiscOptions optionlist: the list's elements become the misc options; the workspace, if
// any, is marked modified unless they equal the old ones entry by entry. TCL_ERROR for a
// malformed list.
int CSSetMiscOptionsFromTcl(Tcl_Interp *interp, Tcl_Obj *list, CStringArray &misc,
                            CSWorkSpace *workspace);
// The result "<command name> is bound to no library" and TCL_ERROR.
int CSUnboundObjectError(Tcl_Interp *interp, const CSTclObj &object);

// The class procedure "CSWorkSpace" of the IDE scripts: a new workspace and its command; the
// command's name is the result.
int NewCSWorkSpaceCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
int CSWorkSpaceCmd(ClientData data, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
