// CSLibrary, CSLibCatalog and CSLibCatItem: a design library directory on disk, its
// catalogue file, the units read from it, and its write lock.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "Common/CSObject.h"
#include "Platform/CArray.h"
#include "Platform/CMap.h"
#include "Platform/CString.h"

class CFile;
class CSDesignUnit;
class CSDesignUnitArray;
class CSPlacedList;
struct CSUnitFileJob;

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
    kArchiveCreated,        // the new archive's file (staged or in place) is made
    kArchiveStaged,         // the new archive is complete in that file
    kDependenciesStaged,    // the new dependency list is staged too
    kCatalogueWritten,      // the new catalogue is complete under a temporary name
    kCatalogueCommitted,    // ... and renamed over the old one: the new unit is saved
    kDependenciesInstalled, // the staged dependency list replaced the old one (or was in place)
    kArchiveInstalled,      // the staged archive replaced the old one (or was in place)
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
    // The same with entries for the file's (the catalogue's own, null ones left out), which
    // this catalogue remembers as its file's version all the same.
    bool WriteFile(const char *path, const std::vector<const CSLibCatItem *> &entries);
    // The entries by position.
    std::vector<const CSLibCatItem *> Entries() const;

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
    // The file's layout, as Serialize stores it: the count of the entries given (null ones
    // left out), then each.
    static void StoreEntries(CArchive &archive, const std::vector<const CSLibCatItem *> &entries);

    CString m_strFileName; // the catalogue file last read or written
    long m_lFileTime = -1; // its modification time then; -1 before the first read
    FileStamp m_stamp;     // the same moment, exactly
    std::unordered_map<std::string, int> m_index; // full name -> position; the later wins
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
    // The unit as GetUnit finds it when it is current: every unit it depends on still has
    // the compile time the unit was analysed against, as reading it checks. Null otherwise,
    // and then nothing is reported: for a caller that can do without the unit.
    CSDesignUnit *GetCurrentUnit(const char *fullName);
    // Whether the reads under way report nothing when a unit does not read (GetCurrentUnit).
    static bool ReadsQuietly() { return s_quietReads > 0; }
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
    // What the library's end leaves to others, without freeing it: the saves that wait for
    // the catalogue committed, the lock released.
    void Settle();
    int IsReadonly() const;

    // The write lock for a scope: taken unless it is held already, and then released at the
    // end of the scope. Whether it could be taken: Held (Chmod has reported why not). Taking
    // it reads the catalogue again when another process wrote it, and settles what a holder
    // that died left staged.
    class LockScope {
    public:
        explicit LockScope(CSLibrary *library);
        ~LockScope();
        LockScope(const LockScope &) = delete;
        LockScope &operator=(const LockScope &) = delete;
        bool Held() const { return m_held; }
        // Taken here, the lock stays held past the scope when saves staged under it wait for
        // their catalogue: the commit releases it.
        void KeepForStagedSaves();

    private:
        CSLibrary *m_library;
        bool m_held = false;
        bool m_taken = false; // by this scope, which releases it
    };

    // Saves that wait for their catalogue. While a batch is open (the analyser opens one
    // around each design file), a unit saved is staged and known to this process at once,
    // but the catalogue that commits it is written for several units together: when the
    // units waiting are half the catalogue's entries (then for those of them whose files
    // are made, when they are most), and when the batch closes (or the process exits).
    // Until then the write lock stays held, so a save costs the same whatever the size of
    // the library and the units become visible in the order they were saved. Outside a
    // batch every save commits at once.
    // In a batch, a save also leaves its files to a writer thread: the unit is serialised at
    // once (a unit given up once saved on that thread, see SaveAndRelease), and its directory
    // and files are made while the analysis goes on. Whatever comes
    // next waits for them: the next save, a commit, a read of a unit, a change of the lock.
    // A save whose files fail is then reported as a failed save reports (CSLIB0009), and
    // the catalogue takes back its entry: it lists only units whose files are complete.
    class SaveBatch {
    public:
        SaveBatch();
        // Commits what waits, without reports, unless Close did.
        ~SaveBatch();
        SaveBatch(const SaveBatch &) = delete;
        SaveBatch &operator=(const SaveBatch &) = delete;
        // Commits what waits in every library; 0 when a catalogue could not be written
        // (CSLIB0013).
        int Close();

    private:
        bool m_open = true;
    };

    // A saved unit given up by the analysis (CSDesignUnit::SaveAndRelease): it leaves the run
    // now and is deleted once its archive is made, by the thread that makes it, or at once
    // (DeleteSavedUnit) when it is made already.
    static void DeleteWhenArchived(CSDesignUnit *unit);

    // Deletes every unit file and empties the catalogue (never for read-only libraries).
    void Clean();
    // Rewrites every unit with one new common time stamp; 0 for read-only libraries.
    int Refresh();

    // A unit's files are replaced in steps, so that a save interrupted anywhere leaves
    // the old unit or the new one: the new archive and dependency list are first written,
    // complete, into the library's staging directory under names that carry the unit's new
    // compile time; the catalogue that names that time is the commit; the staged files are
    // then renamed over the unit's files, and the staging directory, empty again, goes.
    // Until they are, readers take the staged archive of the catalogued time. A holder of
    // the write lock that dies leaves the staging directory behind, and the next holder
    // installs what the catalogue committed and removes the rest: no other directory is
    // ever listed for it.
    // A unit that the catalogue does not name yet has no files that a reader could lose:
    // its new files are written in place, saving the renames, and the catalogue that names
    // it is the commit all the same. Such saves are listed in the staging directory before
    // their files are made: the next holder removes the files of those that no catalogue
    // entry came to name.
    struct UnitFiles {
        CString diskName;     // the unit's directory
        CString fileName;     // its files' name without extension
        LONG time = 0;        // the compile time of the version staged
        bool inPlace = false; // written straight to the unit's own files
    };
    // The directory that holds staged files.
    const CString &StagingPath() const;
    // The staged file of one of the unit files: extension "var" or "dep".
    CString StagedPath(const UnitFiles &files, const char *extension) const;
    // One of the unit's own files, where readers look for it.
    CString UnitPath(const UnitFiles &files, const char *extension) const;
    // The file that a save writes for one of the unit files: the unit's own file when the
    // save is in place, else the staged file.
    CString SavePath(const UnitFiles &files, const char *extension) const;
    // The unit files and the extension that a name in the staging directory stands for;
    // false for any other name. Staged names are "<disk name>:<file name>.<ext>.<time>":
    // legalised names hold no ':'.
    static bool ParseStagedName(const std::string &name, UnitFiles &files, std::string &extension);
    // Creates the staged file at path for writing, replacing what a killed save left there;
    // throws CFileException when it cannot.
    static void CreateStagedFile(CFile &file, const char *path);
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

    static int s_quietReads; // GetCurrentUnit calls under way

    // The loaded units, with an index of the newest of each full name: a lookup by name
    // must not read all the units a long run loaded.
    void AddLoaded(CSDesignUnit *unit);
    CSDesignUnit *FindLoaded(const CString &fullName) const;
    bool IsLoaded(const CSDesignUnit *unit) const;
    // One read of a unit archive for entry; null and the reason when it failed. outOfDate
    // tells whether the archive was missing or held another version than the entry's.
    CSDesignUnit *ReadArchive(const CString &path, const CSLibCatItem &entry, CString &failure,
                              bool &outOfDate);
    // The archive path of an entry, and ReadArchive there or, when that is out of date, of
    // the staged archive of the entry's time.
    CSDesignUnit *ReadVersion(const CSLibCatItem &entry, CString &path, CString &failure,
                              bool &outOfDate);
    // AddUnit's catalogue part: whether the entry changed.
    bool UpdateCatalogue(CSDesignUnit *unit, const char *diskName, const char *fileName);
    // SaveCatalog with the entries for the file (see CSLibCatalog::WriteFile); then the same
    // without its report, false when the file could not be written.
    int SaveCatalog(const std::vector<const CSLibCatItem *> &entries);
    bool WriteCatalogue(const std::vector<const CSLibCatItem *> &entries);
    // Refresh of one entry: read, restamp, save, then drop unless it is a package.
    void RewriteUnit(int position, LONG time);

    // Saves of CSDesignUnit::Save, under the write lock. First the save is recorded and its
    // archive file opened: in place for a unit that the catalogue does not name (when
    // inPlaceAllowed and no file of the name is there), else staged, in the staging
    // directory made for it. After the files are written: commits at once or, in a
    // batch, when enough units wait; false when the catalogue could not be written. With
    // keepCatalogue (a refresh, which commits its units itself), installs the files only
    // when the catalogue names their time already.
    friend class CSDesignUnit;
    struct StagedSave {
        CString fullName; // the unit's; its catalogue entry commits the files
        UnitFiles files;
        bool made = false; // its files are made
    };
    // Records the save and fills in the files the job makes: the unit's own (in place, when
    // inPlaceAllowed and the catalogue does not name the unit) or the staged ones. archivePath
    // is the unit's own archive, as the save names it (UnitPath(files, "var")).
    void NoteStagedSave(const CString &fullName, const UnitFiles &files,
                        const CString &archivePath, bool inPlaceAllowed, CSUnitFileJob &job);
    // Where the files of a save recorded went, as the job made them: the latest record of
    // the save below position below. Returns the record's position (below when none).
    size_t PlaceStagedSave(UnitFiles &files, bool inPlace, size_t below = SIZE_MAX);
    bool FinishStagedSave(bool keepCatalogue);
    // A save that failed: its staged (or in-place) files go.
    void DropStagedSave(const UnitFiles &files);
    bool HasStagedSaves() const { return !m_staged.empty(); }
    // Writes the catalogue and installs the staged saves it commits; false, with the
    // catalogue read again and the staged files removed, when it could not be written.
    bool CommitStagedSaves(bool report);
    // A batch's save: committed when the staged saves are a share of the catalogue's entries
    // (kBatchShare), without waiting for the files under way when most are made
    // (CommitMadeSaves).
    bool CommitInBatch();
    // Commits the first made staged saves, those whose files are made, the saves after them
    // staged still; false as CommitStagedSaves, all the staged saves undone.
    bool CommitMadeSaves(size_t made);
    // The outcomes of the files made so far taken from the writer, without waiting: how
    // many of this library's first staged saves are made.
    size_t TakeMadeSaves();
    // The catalogue's entries by position, those of units whose saves are under way as they
    // were before the first of them (null: none), as their files may not be there yet.
    std::vector<const CSLibCatItem *> EntriesBeforeSavesUnderWay() const;
    // The staged saves removed, with their files, and the catalogue read again.
    void UndoStagedSaves();
    // Installs the first count staged saves whose time the committed entries (by position in
    // the catalogue) name, removes the others, then forgets them; the staging goes with the
    // last.
    void SettleStagedSaves(const std::vector<const CSLibCatItem *> &committed, size_t count);
    // The staged saves are settled: the staging directory goes (when empty), and the lock
    // when the saves kept it.
    void ForgetStagedSaves();
    // What a holder of the lock that died left in the staging directory, settled.
    void SettleStagingDirectory();
    // The files of the saves that a holder that died listed and no catalogue entry names
    // (catalogued: the times of the entries by "<disk name>:<file name>"); then the list.
    void RemoveUncommittedPlacedSaves(const CString &staging,
                                      const std::unordered_map<std::string, LONG> &catalogued);
    // Renames a staged save's files over the unit's files (an in-place save's are there
    // already), or removes them.
    void InstallFiles(const UnitFiles &files);
    void RemoveFiles(const UnitFiles &files);
    // The lock, released: staged saves not committed stay for the next holder to remove.
    void ReleaseLock();
    // Commits the staged saves of every library; 0 when a catalogue could not be written.
    static int CommitAllStagedSaves(bool report);
    // At the process's exit: the saves that wait are committed.
    static void CommitAtExit();

    // The files of a batch's save made on the writer's thread. Only the thread that saves
    // starts, awaits and settles them; the writer touches nothing but the job's own data.
    struct SaveUnderWay;
    static SaveUnderWay &UnderWay();
    static bool WritesInBackground();
    // A file held open from before the holder replaces or removes it until the writer's
    // thread closes it, when a batch's writer runs: the file is freed at that last close (see
    // CSUnitFileWriter::CloseLater), off the saving thread.
    class HeldForWriter {
    public:
        explicit HeldForWriter(const char *path);
        ~HeldForWriter();
        HeldForWriter(const HeldForWriter &) = delete;
        HeldForWriter &operator=(const HeldForWriter &) = delete;

    private:
        int m_descriptor = -1;
    };
    // Hands a save's files to the writer; previous: the unit's catalogue entry before the
    // save (null when it had none), restored should the files fail.
    void StartUnitFiles(const CString &fullName, const UnitFiles &files, CSUnitFileJob &&job,
                        const CString &archivePath, std::unique_ptr<CSLibCatItem> previous);
    // Records where the files of the first count saves under way went, as their jobs (the
    // first count of jobs) made them.
    static void PlaceSaves(const std::vector<CSUnitFileJob> &jobs, size_t count);
    // Waits for the files under way, if any, and settles their saves; false when some failed:
    // the first failure has been reported (CSLIB0009), ending the run unless mayEnd is false
    // (at the exit, or while a batch unwinds: then only reported), and the saves from it on
    // are undone.
    static bool AwaitUnitFiles(bool mayEnd);
    // The files under way are made now, a commit that awaits them being near.
    static void HurryUnitFiles();
    // Whether files under way failed already (then the next save awaits them at once).
    static bool UnitFilesFailed();
    // Deletes a saved unit that the run is done with: detached here, freed on the writer's
    // thread when a batch's writer runs, else here.
    static void DeleteSavedUnit(CSDesignUnit *unit);
    // Forgets the archives handed over that are made; with all, makes the rest first and
    // deletes the units given up before.
    static void DeleteArchivedUnits(bool all);
    // The writer's thread ends with the last batch.
    static void EndWriterAfterBatches();
    // The entry of fullName becomes previous again (none when it is null).
    void RestoreCatalogueEntry(const CString &fullName, std::unique_ptr<CSLibCatItem> previous);

    CString m_strName;      // the logical name
    CString m_strDirectory; // cleaned; empty for the built-in std library
    mutable CString m_stagingPath; // of m_strDirectory's staging directory; made on first use
    CSLibCatalog m_catalog;
    DWORD m_nFlags = 0;
    CSDesignUnitArray *m_pUnits = nullptr; // loaded units, in the order they came; owned
    // Full name -> the loaded units of that name, the newest last; and each loaded unit ->
    // the name it went in under. A unit leaves by the name it was entered with: its
    // GetFullName is virtual and gives the base class's name in its destructor.
    std::unordered_map<std::string, std::vector<CSDesignUnit *>> m_loadedByName;
    std::unordered_map<const CSDesignUnit *, std::string> m_loadedNames;
    CSDesignUnitArray *m_pUnsaved = nullptr; // see KeepUnsavedUnit; owned
    CMapStringToPtr m_lastCompiled;        // entity name -> architecture unit (not owned)
    bool m_pendingCataloguesSwept = false; // SaveCatalog removed killed writers' catalogues
    std::vector<StagedSave> m_staged; // under the lock, not yet committed
    bool m_stagingMade = false;       // the staging directory is there for m_staged
    // The list of the saves written in place, open for appending while they wait: a save is
    // listed there before its files are made (by the job that makes them). Made with the
    // staging directory's first save; null before.
    std::unique_ptr<CSPlacedList> m_placedList;
    bool m_lockKeptForSaves = false; // a save's lock scope left the lock to the commit
    CString m_lastUnitDirectory;     // the unit directory that the last save made or found
};
