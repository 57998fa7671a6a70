// CSWsFile: a VHDL source file of a workspace library, with the options that override its
// library's, its misc options, and its Tcl object command.
#pragma once

#include <ostream>
#include <tcl.h>

#include "Gui/CSTclObj.h"
#include "Gui/CSWsFileUnit.h"
#include "Gui/CSWsOption.h"
#include "Platform/CArray.h"
#include "Platform/CString.h"

class CSWorkSpace;
class CSWsLib;
class CSWsParser;

// A file made by NewCSWsFileCmd belongs to no library: the operations on options, which need
// the library's, fail on it.
class CSWsFile : public CSHeldTclObj, public CSWsFileUnit {
public:
    CSWsFile(CSWsLib *library, const char *path);
    // A file of no library.
    CSWsFile() : CSHeldTclObj("") {}
    // Leaves the library that still holds it.
    ~CSWsFile() override;

    // The path as entered; relative paths are taken relative to the workspace directory.
    const CString &GetFileName() const { return m_path; }
    CSWsLib *GetLibrary() const { return m_library; }
    CSWorkSpace *GetWorkSpace() const;
    void LeaveLibrary() { m_library = nullptr; }
    // The path resolved against the workspace directory (the current directory for a file
    // of no workspace).
    CString GetFullPath() const;

    // Scans the file again when its modification time changed since the last scan: the
    // units and used names are replaced. 1 when it was scanned; 0 when it was unchanged or
    // cannot be opened.
    int ReinitUnitInfo();

    // Overrides of the library's options.
    CSWsOptions &GetOptions() { return m_options; }
    // The library's options, which the file's override; null for a file of no library.
    const CSWsOptions *GetParentOptions() const;
    CStringArray &GetMiscOptions() { return m_miscOptions; }
    // The library's options with the file's overrides in their place, then the file's misc
    // options (the library's when the file has none).
    void BuildCommandLine(CStringArray &words) const;

    // The rest of a [file] block, and the block as Save writes it.
    void Read(CSWsParser &parser);
    void Save(std::ostream &out) const;

private:
    CSWsLib *m_library = nullptr; // the holder; null for none
    CSWsOptions m_options;        // overrides only
    CStringArray m_miscOptions;   // used in place of the library's when not empty
    CString m_path;
    // The file's modification time at the last scan, in nanoseconds, so that an edit within
    // the second of a scan is seen; -1 before the first scan.
    long m_scanTime = -1;
};

int NewCSWsFileCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
int CSWsFileCmd(ClientData data, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
// The command convention of file objects, for the library that makes them.
CSTclObjClass &CSWsFileClass();
