// CSSdfData: one SDF file read for one value set (min, typ or max): its header, its cells,
// the seven tables in which it interns what repeats, and the process-wide cache of files
// read (CSSdfData::AllSdfs).
#pragma once

#include <cstdint>

#include "Common/CSOpenHash.h"
#include "Platform/CArray.h"
#include "Platform/CString.h"
#include "Sdf/CSSdfValue.h"

class CSSdfCell;
class CSSdfData;
class CSSdfExpr;
class CSSdfInstPath;
class CSSdfPortPath;
class CSSdfTimingSpec;
class CSSdfTimingSpecs;

// The header entries of an SDF file.
class CSSdfHeader : public CSObject {
public:
    ~CSSdfHeader() override = default;

    char GetDividerChar() const { return static_cast<char>(m_divider); }
    float GetTimeScale() const { return m_timeScale; }

    int m_versionIndex = 0; // 0 for SDF 2.1, 1 for 3.0, 2 for 4.0
    CString m_sdfVersion;
    CString m_design;
    CString m_date;
    CString m_vendor;
    CString m_program;
    CString m_version;
    CSSdfValue m_voltage;     // undefined when absent; not scaled
    CString m_process;
    CSSdfValue m_temperature; // undefined when absent; not scaled
    float m_timeScale = 1.0e6f; // femtoseconds per SDF time unit
    int m_divider = '.';      // the hierarchy divider, '.' or '/'

protected:
    CSSdfHeader() = default;
};

using CSSdfDataArray = CArray<CSSdfData *, CSSdfData *>;

// A file's tables own every object they hold, and the file owns its cells. Specs hold
// counted references (AddRef, Release); the cache lists the files read so far and owns
// those no spec holds, which stay for a later attach of the same file until they are
// found stale or unused.
class CSSdfData : public CSSdfHeader {
public:
    // An empty, unloaded file that joins the cache.
    CSSdfData(const char *fileName, CSSdfEType type);
    // Frees every object of the tables and the cells, and leaves the cache.
    ~CSSdfData() override;
    CSSdfData(const CSSdfData &) = delete;
    CSSdfData &operator=(const CSSdfData &) = delete;

    // Reads the file once; later calls return the first result. 1 when the reader accepted
    // the whole file (messages on the way do not change it); 0 when the file could not be
    // opened (the file stays unloaded), could not be read to its end, or the reader
    // stopped.
    int LoadData();
    // The loaded file of that name and value set: from the cache while its modification
    // time is unchanged, else newly read. Null when it cannot be read or was rejected.
    static CSSdfData *GetData(const char *fileName, CSSdfEType type);
    // The cache: every file read and still cached, oldest first. Never destroyed, so that
    // what it lists stays reachable until the process ends.
    static CSSdfDataArray &AllSdfs();
    static void MarkAll();
    // Destroys every cached file, newest first, that no spec holds and that is still
    // marked or failed.
    static void RemoveMarked();

    // A spec takes and gives back a reference. A file that left the cache is destroyed
    // when its last holder lets go.
    void AddRef() { ++m_refs; }
    void Release();
    int GetRefCount() const { return m_refs; }

    void Mark() { m_marked = 1; }
    void Unmark() { m_marked = 0; }
    int IsMarked() const { return m_marked; }
    int IsLoaded() const { return m_loaded; }
    int IsFailed() const { return !m_success; }
    const CString &GetFileName() const { return m_fileName; }
    CSSdfEType GetSdfType() const { return m_type; }
    const CArray<CSSdfCell *, CSSdfCell *> &GetCells() const { return m_cells; }

    // Interning: a null object, or one already interned, comes back unchanged; otherwise
    // the equal object already stored is returned and the given one destroyed, or the given
    // one is stored, marked hashed and returned.
    const CSSdfRvalueList *GetRvalueListItem(CSSdfRvalueList *list);
    const CSSdfInstPath *GetInstPathItem(CSSdfInstPath *path);
    const CSSdfExpr *GetExprItem(CSSdfExpr *expr);
    const CSSdfTimingSpec *GetTimingSpecItem(CSSdfTimingSpec *spec);
    const CSSdfTimingSpecs *GetTimingSpecsItem(CSSdfTimingSpecs *specs);
    const CSSdfPortPath *GetPortPathItem(CSSdfPortPath *path);
    // Adds a finished CELL entry: the cell is interned (an equal cell already stored takes
    // its place and it is destroyed), then its current instance path joins the instance
    // list of the cell in use, which is appended to the cells when new.
    void AddCell(CSSdfCell *cell);

protected:
    CSSdfCell *GetCellItem(CSSdfCell *cell);

private:
    // Leaves the cache (the file stays alive for the specs that hold it).
    void LeaveCache();
    // The modification stamp of the file now; -1 when its status cannot be read.
    static int64_t ModificationStamp(const char *fileName);

    int64_t m_modTime = -1; // the file's modification stamp in ns, -1 until loaded
    CString m_fileName;
    int m_loaded = 0;
    int m_success = 0;
    int m_marked = 0;
    CSSdfEType m_type;
    int m_refs = 0;       // specs that hold this file
    bool m_cached = true; // listed in AllSdfs
    CArray<CSSdfCell *, CSSdfCell *> m_cells; // in order of first appearance; owned

    CSOpenHash<CSSdfRvalueList> m_rvalueLists;
    CSOpenHash<CSSdfInstPath> m_instPaths;
    CSOpenHash<CSSdfExpr> m_exprs;
    CSOpenHash<CSSdfCell> m_cellTable;
    CSOpenHash<CSSdfTimingSpec> m_timingSpecs;
    CSOpenHash<CSSdfTimingSpecs> m_timingSpecLists;
    CSOpenHash<CSSdfPortPath> m_portPaths;
};
