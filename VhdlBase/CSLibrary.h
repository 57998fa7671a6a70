// CSLibrary, CSLibCatalog and CSLibCatItem: a design library directory on disk, its
// catalogue file, the units read from it, and its write lock.
#pragma once

#include <ostream>

#include "Common/CSObject.h"
#include "Platform/CArray.h"
#include "Platform/CMap.h"
#include "Platform/CString.h"

class CSDesignUnit;
class CSDesignUnitArray;

// One catalogue entry: a unit stored in the library and where its archive is.
class CSLibCatItem : public CSObject {
    DECLARE_SERIAL(CSLibCatItem)

public:
    CSLibCatItem(CSDesignUnit *unit, const char *diskName, const char *fileName);
    CSLibCatItem(const CSLibCatItem &other) = default;
    CSLibCatItem &operator=(const CSLibCatItem &) = delete;
    void Serialize(CArchive &archive) override;

    // Time, source, line and kind from the unit.
    void SetSource(CSDesignUnit *unit);
    void SetTime(LONG time) { m_lTime = time; }
    void SetPrimaryDiskName(const char *name) { m_strPrimaryDiskName = name; }
    void SetActualFileName(const char *name) { m_strFileName = name; }

    LONG GetTime() const { return m_lTime; }
    const CString &GetPrimaryName() const { return m_strPrimaryName; }
    const CString &GetPrimaryDiskName() const { return m_strPrimaryDiskName; }
    const CString &GetFullName() const { return m_strFullName; }
    const CString &GetActualFileName() const { return m_strFileName; }
    const CString &GetSource() const { return m_strSource; }
    int GetLineNo() const { return m_nLine; }
    int GetType() const { return m_nType; }

    // A name that can stand as one file or directory name inside the library directory:
    // not empty, not "." or "..", no separator, no control character (a legalised name
    // has none). Names read from catalogues must be.
    static bool IsPlainName(const char *name);

protected:
    CSLibCatItem() = default; // dynamic creation

private:
    void ReadNames(CArchive &archive, bool withFileFlag);

    LONG m_lTime = 0; // the unit's compile time
    CString m_strPrimaryName;
    CString m_strPrimaryDiskName; // the unit's subdirectory: the legalised primary name
    CString m_strFullName;
    CString m_strFileName; // the archive's name without ".var"
    CString m_strSource;
    int m_nLine = 0;
    int m_nType = -1; // CSDesignUnitType; -1 for entries of version 1
};

// The archive of a unit that a library reads for one of its catalogue entries: the unit
// record must be the unit the entry promised (primary name, full name, kind), else the
// read is refused (CSDesignUnit::Serialize checks it). A record of another compile time is
// another version of the unit: the read is refused as out of date, and the library looks
// for the version its catalogue names.
class CSUnitArchive : public CSArchive {
public:
    CSUnitArchive(CFile *file, int bufferSize, const CSLibCatItem &promise)
        : CSArchive(file, CArchive::load, bufferSize), m_promise(promise)
    {
    }
    const CSLibCatItem &GetPromise() const { return m_promise; }
    void MarkOutOfDate() { m_outOfDate = true; }
    bool IsOutOfDate() const { return m_outOfDate; }

private:
    CSLibCatItem m_promise;   // a copy: the catalogue may be read again meanwhile
    bool m_outOfDate = false; // the record is of another compile time than promised
};

// The moments of a save after which a writer that dies leaves another state on disk, in
// the order they come. Tests that kill writers install a hook to learn which they hit.
enum class CSSaveStep {
    kLocked = 1,            // the write lock is held; nothing is written yet
    kArchiveWritten,        // the new archive is complete under a temporary name
    kArchiveStaged,         // ... and renamed to its staged name
    kDependenciesStaged,    // the new dependency list is staged too
    kCatalogueWritten,      // the new catalogue is complete under a temporary name
    kCatalogueCommitted,    // ... and renamed over the old one: the new unit is saved
    kDependenciesInstalled, // the staged dependency list replaced the old one
    kArchiveInstalled,      // the staged archive replaced the old one
    kUnlocked,              // the write lock is released
};

// The catalogue: owns its entries, with an index from full name to position.
class CSLibCatalog : public CTypedPtrArray<CObArray, CSLibCatItem *> {
public:
    CSLibCatalog();
    CSLibCatalog(const CSLibCatalog &) = delete;
    CSLibCatalog &operator=(const CSLibCatalog &) = delete;
    ~CSLibCatalog() override;

    // Reads the catalogue file at path; a missing file gives an empty catalogue, a
    // corrupt one CSLIB0000.
    static void LoadCatalog(CSLibCatalog &catalog, const char *path);
    // The catalogue file: the entry count (signed 32-bit), then each entry as an object.
    // Not an object record itself: the file holds no class record of the catalogue.
    void Serialize(CArchive &archive) override;
    // Reads the file again when it changed since it was last read or written.
    void Refresh();
    // Writes the catalogue to path through a temporary file; false on failure.
    bool WriteFile(const char *path);

    int FindUnit(const char *fullName) const;
    void AddItem(CSLibCatItem *entry);
    void RemoveItem(int position);
    void AddToHash(int position);
    void DeleteAll();
    // Copies of other's entries replace ours; file name and time follow.
    void CopyFrom(const CSLibCatalog &other);
    // Deletes the archive and dependency list of every entry under directory, each unit
    // directory that becomes empty, and the entries.
    void Clean(const CString &directory);

    // A null or empty path keeps the file name.
    void SetTime(const char *path, long time);
    long GetTime() const { return m_lFileTime; }
    const CString &GetFileName() const { return m_strFileName; }

private:
    // What identifies one version of the file: a rewrite always makes a new file.
    struct FileStamp {
        unsigned long long device = 0, inode = 0, size = 0;
        long long modifiedNs = -1;
        bool operator==(const FileStamp &) const = default;
    };
    static FileStamp StampOf(const char *path);
    void Remember(const char *path, const FileStamp &stamp);

    CString m_strFileName; // the catalogue file last read or written
    long m_lFileTime = -1; // its modification time then; -1 before the first read
    FileStamp m_stamp;     // the same moment, exactly
    CMap<CString, const char *, int, int> m_index; // full name -> position; the later wins
};

class CSLibrary : public CSObject {
public:
    CSLibrary(const char *name, const char *directory);
    ~CSLibrary() override;
    CSLibrary(const CSLibrary &) = delete;
    CSLibrary &operator=(const CSLibrary &) = delete;

    const CString &GetName() const { return m_strName; }
    const CString &GetDirectory() const { return m_strDirectory; }
    CSLibCatalog &GetLibCatalog() { return m_catalog; }
    CSDesignUnitArray *GetDesignUnits() const { return m_pUnits; }
    int IsWorkLib() const { return (m_nFlags & kWorkFlag) ? 1 : 0; }
    int IsStdLib() const { return (m_nFlags & kStdFlag) ? 1 : 0; }
    int SkipTimeCheck() const { return (m_nFlags & kSkipTimeCheckFlag) ? 1 : 0; }
    void SetSkipTimeCheck(int on);
    void SetWorkLib(int on);
    // New name and directory; nothing on disk moves.
    void Rename(const char *name, const char *directory);
    // A path inside the library directory (the current directory when it is empty).
    CString MakePath(const char *name) const;
    // "Library '<name>'", tabs, "==> ", the directory text and " (readonly)" on one line.
    void PrintMapping(std::ostream &out, const char *directoryText) const;

    int FindCatalogUnit(const char *fullName) const;
    // 1 and the catalogued compile time when the unit is in the catalogue; else 0 and 0.
    int GetCompiledTime(const char *fullName, LONG &time) const;
    // The loaded unit, else the unit read from its archive; null when it is not
    // catalogued or cannot be read.
    CSDesignUnit *GetUnit(const char *fullName);
    // Records a saved unit in the loaded units and the catalogue, saving the catalogue
    // when it changed; 0, with nothing changed, when the catalogue could not be written.
    int AddUnit(CSDesignUnit *unit, const char *diskName, const char *fileName);
    // Adds a unit to the loaded units only (elaboration's specialised units).
    void AddUnitTmp(CSDesignUnit *unit);
    // A unit analysed in this run but not saved (an error was counted): GetUnit hands it
    // out before the catalogue's unit of that name, so that later units of the run are
    // analysed against it as if it had been saved. The library owns it.
    void KeepUnsavedUnit(CSDesignUnit *unit);
    // Forgets a unit without deleting it; the unit's destructor calls it.
    void DetachUnit(CSDesignUnit *unit);
    void RemoveUnit(const char *fullName);
    // The newest catalogued architecture of the entity (cached per entity).
    CSDesignUnit *GetLastCompiledArch(const char *entityName);

    // Writes the catalogue file and brings every other library object of the same file up
    // to date; 0 when it could not be written (CSLIB0013).
    int SaveCatalog();
    void RefreshCatalog() { m_catalog.Refresh(); }
    void ForceCatalogExist();

    // 1 takes the library's write lock, 0 releases it; 0 on success, -1 on failure. A
    // process holds one library lock at a time.
    int Chmod(int write);
    int IsLocked() const { return (m_nFlags & kLockFlag) ? 1 : 0; }
    int IsReadonly() const;

    // The write lock for a scope: taken unless it is held already, and then released at the
    // end of the scope. Whether it could be taken: Held (Chmod has reported why not).
    class LockScope {
    public:
        explicit LockScope(CSLibrary *library);
        ~LockScope();
        LockScope(const LockScope &) = delete;
        LockScope &operator=(const LockScope &) = delete;
        bool Held() const { return m_held; }

    private:
        CSLibrary *m_library;
        bool m_held = false;
        bool m_taken = false; // by this scope, which releases it
    };

    // Deletes every unit file and empties the catalogue (never for read-only libraries).
    void Clean();
    // Rewrites every unit with one new common time stamp; 0 for read-only libraries.
    int Refresh();

    // A unit's files are replaced in steps, so that a save interrupted anywhere leaves
    // the old unit or the new one: the new archive and dependency list are first written,
    // complete, under staged names that carry the unit's new compile time; the catalogue
    // that names that time is the commit; the staged files are then renamed over the old
    // ones. Until they are, readers take the staged archive of the catalogued time.
    // The staged name of a unit file (path ending in ".var" or ".dep") of that time.
    static CString StagedPath(const char *path, LONG time);
    // Under the write lock: with install, renames the staged files of that time over the
    // files of the unit (disk and file name); then removes every other staged or temporary
    // file of the unit, which saves that were interrupted or not committed left behind.
    void SettleUnitFiles(const CString &diskName, const CString &fileName, bool install, LONG time);
    // The same with the files that the catalogue commits: those of its entry's time.
    void SettleUnitFiles(const CString &diskName, const CString &fileName);
    // The time of the catalogue entry of those files; false when no entry names them.
    bool CommittedTime(const CString &diskName, const CString &fileName, LONG &time) const;
    // The hook called at each step of a save; null (the default) for none.
    static void SetSaveStepHook(void (*hook)(CSSaveStep step));
    static void ReportSaveStep(CSSaveStep step);

    static int m_bWorkDeclared; // some library object carries the work flag of its constructor

protected:
    CSDesignUnit *ReadUnit(int position);
    void RemoveUnit(int index);
    void InitializeCatalog();

private:
    static constexpr DWORD kWorkFlag = 0x1;
    static constexpr DWORD kStdFlag = 0x2;
    static constexpr DWORD kLockFlag = 0x4;
    static constexpr DWORD kSkipTimeCheckFlag = 0x8;

    CSDesignUnitArray &LoadedUnits();
    // One read of a unit archive for entry; null and the reason when it failed. outOfDate
    // tells whether the archive was missing or held another version than the entry's.
    CSDesignUnit *ReadArchive(const CString &path, const CSLibCatItem &entry, CString &failure,
                              bool &outOfDate);
    // The archive path of an entry, and ReadArchive there or, when that is out of date, of
    // the staged archive of the entry's time.
    CSDesignUnit *ReadVersion(const CSLibCatItem &entry, CString &path, CString &failure,
                              bool &outOfDate);
    // AddUnit's catalogue part; 0 when the catalogue file could not be written.
    int UpdateCatalogue(CSDesignUnit *unit, const char *diskName, const char *fileName);
    // Refresh of one entry: read, restamp, save, then drop unless it is a package.
    void RewriteUnit(int position, LONG time);

    CString m_strName;      // the logical name
    CString m_strDirectory; // cleaned; empty for the built-in std library
    CSLibCatalog m_catalog;
    DWORD m_nFlags = 0;
    CSDesignUnitArray *m_pUnits = nullptr; // loaded units, in the order they came; owned
    CSDesignUnitArray *m_pUnsaved = nullptr; // see KeepUnsavedUnit; owned
    CMapStringToPtr m_lastCompiled;        // entity name -> architecture unit (not owned)
    bool m_pendingCataloguesSwept = false; // SaveCatalog removed killed writers' catalogues
};
