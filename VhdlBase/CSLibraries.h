// CSLibraries: the process-wide set of libraries, library lookup by logical name, unit
// lookup across libraries, the units being read, and the list of loaded packages.
#pragma once

#include "Platform/CArray.h"
#include "Platform/CString.h"
#include "VhdlBase/CSLibrary.h"

class CSDesignUnit;
class CSDesignUnitArrayRef;
class CSElabInfo;
class CSExpr;
class CSSymTable;

// The set owns its libraries; the position is the search order, newest last.
class CSLibraries : public CTypedPtrArray<CObArray, CSLibrary *> {
public:
    ~CSLibraries() override;
    CSLibraries(const CSLibraries &) = delete;
    CSLibraries &operator=(const CSLibraries &) = delete;

    // The set, made on first use.
    static CSLibraries *GetAllLibraries();
    // The library of a logical name: work and std by those names without regard to
    // case, then a known library of exactly that name, then a directory found on disk
    // (AutoFindLibrary), which is added to the set. Null when none is found.
    static CSLibrary *FindLibrary(const char *name);
    // 1 and the directory when "<name>.kvl" next to the current directory, or the
    // library map's entry for the name, holds a readable catalogue; else 0.
    static int AutoFindLibrary(const char *name, CString &directory);
    // The newest library with the work flag; when there is none, null with noCreate,
    // else a new library "work" in "work.kvl".
    static CSLibrary *GetWorkLibrary(int noCreate);
    // The newest library with the std flag, made when there is none.
    static CSLibrary *GetStdLibrary();
    // A unit by library name and full name: a null library asks every library in
    // order; else a unit still being read, else the library's own lookup.
    static CSDesignUnit *FindUnit(const char *library, const char *unit);
    // CSLIB0005 "Could not find unit" with the library and unit names, at the node's
    // position (none without node).
    static void ReportMissingUnit(const char *library, const char *unit, const CSExpr *where);

    // The newest library of exactly that logical name; null when none.
    CSLibrary *Lookup(const char *name) const;
    // The unit "unit(architecture)" (or "unit") of the library of exactly that name.
    CSDesignUnit *Lookup(const char *library, const char *unit, const char *architecture);
    // The work library takes the name and directory (null: name + ".kvl"); nothing
    // on disk moves.
    void RenameWorkLibrary(const char *name, const char *directory);
    // Removes the library and its packages from the set and deletes it; a library
    // outside the set is left alone.
    void RemoveLibrary(CSLibrary *library);
    void MoveLibrary(int from, int to);

    // Units whose archive is being read: they can be found before their symbols.
    static void AddUnitInProgress(CSDesignUnit *unit);
    static void RemoveUnitInProgress(CSDesignUnit *unit);
    static int GetUnitsInProgressCount();
    static CSDesignUnit *GetUnitInProgress(int i);
    // Forgets the units in progress behind the first count (a failed read).
    static void TruncateUnitsInProgress(int count);

    // One unit read by a library. Units read inside another unit's read may refer to it
    // (its symbols, its place in their lists), so when a read fails, leaving the scope
    // without Commit deletes the units read meanwhile and cuts the units in progress back,
    // however the scope is left.
    class UnitReadScope {
    public:
        UnitReadScope();
        ~UnitReadScope();
        UnitReadScope(const UnitReadScope &) = delete;
        UnitReadScope &operator=(const UnitReadScope &) = delete;
        // The read succeeded; an enclosing read that fails will delete unit too.
        void Commit(CSDesignUnit *unit);
        // The reads under way, this one included.
        static int GetDepth();

    private:
        int m_inProgress; // units in progress when the read began
        int m_unitsRead;  // units read under enclosing reads when the read began
        bool m_committed = false;
    };
    // A unit deleted by other means leaves the units read under enclosing reads.
    static void ForgetUnitRead(const CSDesignUnit *unit);

    // The packages and package bodies loaded so far, in load order (not owned).
    static int GetPackageCount();
    static CSDesignUnitArrayRef &GetAllPackages();
    // The newest loaded package of that library with exactly that name.
    static CSDesignUnit *GetElabPackage(CSLibrary *library, const char *name);
    // Elaborates, in both phases, every loaded package not yet elaborated, into one
    // shared scope; called before a design is elaborated.
    static void ElaboratePackages();

    static CSLibraries *AllLibraries; // the set; null until first use

private:
    CSLibraries();
};
