// CSDesignUnit: one analysed library unit, its external-unit list, symbol references into
// other units, the process-wide source-file table, and saving a unit with its
// dependency list.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "Common/CSObject.h"
#include "Platform/CArray.h"
#include "Platform/CMap.h"
#include "Platform/CString.h"
#include "Platform/PointerIndexMap.h"
#include "VhdlBase/CSSymbol.h"
#include "VhdlBase/CSUnitServices.h"

class CSDesignUnit;
class CSExternUnit;
class CSExternUnitArray;
class CSLibrary;
class CSSymTable;

// The kind of a design unit, stored as a signed 16-bit value.
enum CSDesignUnitType : short {
    CSUnitNone = -1, // until the constructor of the kind sets it
    CSUnitPackage = 0,
    CSUnitPackageBody = 1,
    CSUnitEntity = 2,
    CSUnitArchitecture = 3,
    CSUnitConfiguration = 4,
};

// A symbol of another unit as an archive names it: the unit's extern-unit index and the
// symbol's id within that unit.
struct _CSExternRef {
    WORD index;
    DWORD id;
    bool operator==(const _CSExternRef &other) const
    {
        return index == other.index && id == other.id;
    }
};

template <> inline UINT HashKey<const _CSExternRef &>(const _CSExternRef &key)
{
    return key.index ^ (key.id << 2);
}

using CSMapCSRefToSymbol = CMap<_CSExternRef, const _CSExternRef &, CSSymbol *, CSSymbol *>;

// One source file that went into a unit; its number is its position in the
// process-wide source-file table.
class CSSourceFile : public CSObject {
    DECLARE_SERIAL(CSSourceFile)

public:
    CSSourceFile(const char *fileName, const char *libraryName, WORD number, WORD storedNumber,
                 CSDesignUnit *unit = nullptr);
    void Serialize(CArchive &archive) override;

    const CString &GetFileName() const { return m_strFileName; }
    const CString &GetLibName() const { return m_strLibName; }
    WORD GetNumber() const { return m_nNumber; }
    void SetNumber(WORD number) { m_nNumber = number; }
    WORD GetStoredNumber() const { return m_nStoredNumber; }
    CSDesignUnit *GetUnit() const { return m_pUnit; }
    const CString &GetDisplayName() const { return m_strDisplayName; }
    void SetDisplayName(const char *name) { m_strDisplayName = name; }

protected:
    CSSourceFile() = default; // dynamic creation

private:
    CString m_strFileName;
    CString m_strLibName;            // logical name of the library of the unit that named the file
    CString m_strDisplayName;        // the name for messages, filled on first use
    WORD m_nNumber = 0;              // number in this process's source-file table
    WORD m_nStoredNumber = 0;        // number under which the archive that held it stored it
    CSDesignUnit *m_pUnit = nullptr; // extern-source entries only; not owned
};

// Owns its entries; copying copies them without their units.
class CSSourceFiles : public CTypedPtrArray<CObArray, CSSourceFile *> {
    DECLARE_SERIAL(CSSourceFiles)

public:
    CSSourceFiles() = default;
    CSSourceFiles(const CSSourceFiles &other);
    CSSourceFiles &operator=(const CSSourceFiles &) = delete;
    ~CSSourceFiles() override;
    void Serialize(CArchive &archive) override;
};

class CSDesignUnit : public CSObject, public CSUnitServices {
    DECLARE_SERIAL(CSDesignUnit)

public:
    ~CSDesignUnit() override;
    // Cuts the unit from what the run shares: its library's lists, the units being read, the
    // name cache (which may hold its symbols). The destructor does it first; a unit detached
    // beforehand, which nothing else refers to, may then be deleted on another thread
    // (DeleteDetached).
    void Detach();
    // Deletes a detached unit on any thread: its regions leave the name cache alone.
    static void DeleteDetached(CSDesignUnit *unit);

    void Serialize(CArchive &archive) override;

    // Kinds with a full name of their own store it; the base ignores it.
    virtual void SetFullName(const char *fullName);
    // The symbol table as VHDL, then, for a secondary unit, its own declarations.
    virtual void PrintVhdl(std::ostream &out) const;
    // The unit's name in its library: the name, "entity(architecture)" or "package(body)".
    virtual const CString &GetFullName() const;
    virtual const CString &GetPrimaryName() const;
    virtual CSEntityTag GetEntityTag() const;
    // A deep copy; the base has none.
    virtual CSDesignUnit *Dup() const;

    // CSUnitServices.
    CSSymTable *GetSymbolTable() const override { return m_pSymTable; }
    int IsPackageUnit() const override { return 0; }
    WORD GetExternUnit(const CSSymbol *symbol) override;
    CSSymbol *GetExternSymbol(WORD index, DWORD id, CSSymbol **slot,
                              const CRuntimeClass *required = nullptr) override;
    unsigned GetSourceNo(unsigned stored) const override;

    const CString &GetName() const { return m_strName; }
    CSDesignUnitType GetType() const { return m_nType; }
    CSLibrary *GetLibrary() const { return m_pLibrary; }
    CSSymbol *GetSymbol() const { return m_pSymbol; }
    const CString &GetSource() const { return m_strSource; }
    void SetSource(const char *source) { m_strSource = source; }
    LONG GetTime() const { return m_lTime; }
    void SetTime(LONG time) { m_lTime = time; }
    const CString &GetPathName() const { return m_strPathName; }
    const CString &GetArchiveFile() const { return m_strArchiveFile; }
    int GetNumExternUnits() const;
    CSExternUnit *GetExtUnit(int i) const;
    CSSourceFiles *GetSources() const { return m_pSources; }
    CSSourceFiles *GetExternSources() const { return m_pExternSources; }

    // Sets the table and points the unit's name symbols at it.
    void SetSymbolTable(CSSymTable *table);
    // Null for a package body; else the architecture's own name, else the unit symbol.
    CSSymbol *GetThisUnitSymbol() const;
    // The region of the unit's own declarations (a secondary unit's first child scope).
    CSSymTable *GetThisUnitSymTable() const;
    int GetLineNo() const;
    // Marks the unit's symbols as belonging to another unit (they are then written into
    // other units' archives as references), or clears the mark.
    void MakeExternal();
    void MakeInternal();
    void ClearCache();

    // Records a dependency on unit and, transitively, on every unit it depends on.
    void AddExternUnit(CSDesignUnit *unit);
    // The unit of an extern-unit index.
    CSDesignUnit *GetExternUnit(int index) const;

    // The number of a source file, added to the unit's sources and the process's table;
    // a full table is CSLIB0002.
    int AddToSources(const char *file, const char *library);
    // The analyser names the file of the unit it starts.
    void SetCurrentSource(const char *path);
    static int GetCurrentSource() { return m_nCurrentSource; }
    // The name of a source file for messages; "<unknown>" for a number not in the table.
    static const char *SourceNoToSourceFile(unsigned number);
    // Records the source file of another unit (a component's entity) for dependency lists.
    void AddSourcesFromExternUnit(CSDesignUnit *unit);

    // Writes the unit's archive and dependency list into its library; keepCatalogue 0
    // also enters it into the catalogue. 1 on success, 0 when nothing was saved. With 1,
    // when the catalogue names another time of the unit, the files stay staged until the
    // caller saves a catalogue that names the unit's time (CSLibrary::StagedPath).
    int Save(int keepCatalogue);
    // Save with keepCatalogue 0, by a caller that gives the unit up once it is saved (a
    // secondary unit, which no later unit refers to): then the unit is deleted, in a batch
    // once its archive is made, on the writer's thread (CSLibrary::DeleteWhenArchived). 1 on
    // success; with 0 the unit stays the caller's.
    int SaveAndRelease();
    // The unit's archive, as the file at path is to hold it; throws a CException.
    std::string SerializeArchive(const CString &path);

    static int m_nCurrentSource; // the source-file number of the file being analysed

protected:
    CSDesignUnit(const char *name, CSLibrary *library);
    CSDesignUnit(const CSDesignUnit &other);
    CSDesignUnit(); // dynamic creation
    CSDesignUnit &operator=(const CSDesignUnit &) = delete;

    void SetType(CSDesignUnitType type) { m_nType = type; }
    void SetLibrary(CSLibrary *library) { m_pLibrary = library; }
    void SetSecondarySymbol(CSSymbol *symbol) { m_pSecondarySymbol = symbol; }
    CSSymbol *GetSecondarySymbol() const { return m_pSecondarySymbol; }

    // The text of the dependency list of the unit being saved.
    std::string DependencyList();
    // The lines of a dependency list in the order they are found, each once.
    using DependencyLines = std::vector<std::string_view>;
    // Adds this unit's own lines, then those of the units it depends on that the walk has not
    // visited yet.
    void GetDependencies(unsigned walk, DependencyLines &lines);

private:
    friend class CSLibrary;
    // A reference that another unit's archive (or this one's) made into this unit while it
    // was being read.
    struct WaitingSymbol {
        DWORD id;
        CSSymbol **slot;               // in an object of reader
        const CRuntimeClass *required; // the class the reference asked for; null: any
        const CSDesignUnit *reader;    // the unit whose archive holds the slot
    };

    // The kind, name and full name just read against the class and the catalogue's promise.
    void CheckUnitRecord(CArchive &archive, CSDesignUnitType classKind, bool fullNameStored);
    // Forgets the slots in objects of reader, which is being deleted.
    void DropWaitingSymbolsOf(const CSDesignUnit *reader);
    void EstablishSourceIndices(CSSourceFiles *list);
    // MakeExternal and MakeInternal: nothing when the unit is marked so already.
    void SetExternalMark(bool external);
    void ResolveWaitingSymbols();
    // The archive's file name without ".var": "prim", "_body" or "_" + architecture.
    CString GetUnitFileName() const;
    // Save's part under the library's write lock; the reason of a failure, else "". The
    // unit directory is made with the files unless it is empty.
    CString WriteUnderLock(const CString &archivePath, const CString &diskName,
                           const CString &fileName, int keepCatalogue, const CString &unitDirectory,
                           bool release);
    // Save's work; release as SaveAndRelease says.
    int SaveUnit(int keepCatalogue, bool release);
    // CSLIB0009 at location, with the reason (cut to the length the message holds).
    static void ReportCouldNotSave(const char *location, const CString &reason);
    // The unit's own two lines of dependency lists: its source and its archive. Every unit
    // saved after it that depends on it lists them, so they are made once for the paths and
    // the library they name.
    struct OwnDependencyLines;
    const OwnDependencyLines &GetOwnDependencyLines();

    CString m_strArchiveFile;        // the archive last read or saved; location of messages
    CSLibrary *m_pLibrary = nullptr; // not owned
    CSMapCSRefToSymbol *m_pRefToSymbol = nullptr; // owned, made on first use
    // While the unit's archive is written: symbol of another unit -> 1 + that unit's index in
    // the extern-unit list. Made on first use.
    std::unique_ptr<PointerIndexMap> m_pSymbolToUnit;
    CSExternUnitArray *m_pExternUnits = nullptr;  // owned; null until the first dependency
    CString m_strName;                            // the primary unit's simple name
    CSSymbol *m_pSymbol = nullptr;                // the unit's name symbol; owned
    CSSymbol *m_pSecondarySymbol = nullptr;       // an architecture's own name; not owned here
    CArray<WaitingSymbol> *m_pWaiting = nullptr;  // references into this unit awaiting its table
    CSDesignUnitType m_nType = CSUnitNone;
    bool m_detached = false;                   // Detach done
    LONG m_lTime = 0;                          // compile time, seconds since 1970
    CString m_strSource;                       // the VHDL file as the analyser named it
    CSSymTable *m_pSymTable = nullptr;         // owned
    CSSourceFiles *m_pSources = nullptr;       // owned
    CSSourceFiles *m_pExternSources = nullptr; // owned; never stored
    CString m_strPathName;                     // the archive's path as its file reports it
    std::unique_ptr<OwnDependencyLines> m_pOwnDependencyLines; // made on first use
    unsigned m_nDependencyWalk = 0; // the last dependency list's walk that visited the unit
};

// Owns its units.
class CSDesignUnitArray : public CTypedPtrArray<CObArray, CSDesignUnit *> {
public:
    CSDesignUnitArray() = default;
    CSDesignUnitArray(const CSDesignUnitArray &) = delete;
    CSDesignUnitArray &operator=(const CSDesignUnitArray &) = delete;
    ~CSDesignUnitArray() override;

    // The unit nearest the end whose full name is exactly fullName; null when none.
    CSDesignUnit *Lookup(const CString &fullName) const;
    // The position of the unit searching from the end; -1 when absent.
    int Find(const CSDesignUnit *unit) const;
};

// The same array without ownership.
class CSDesignUnitArrayRef : public CSDesignUnitArray {
public:
    ~CSDesignUnitArrayRef() override { RemoveAll(); }
};
