// SDF files: loading, interning and the cache of files read.
#include "Sdf/CSSdfData.h"

#include <iostream>
#include <memory>
#include <sys/stat.h>

#include "Common/CSGlobals.h"
#include "Sdf/CSSdfCell.h"
#include "Sdf/CSSdfExpr.h"
#include "Sdf/CSSdfInstPath.h"
#include "Sdf/CSSdfLexer.h"
#include "Sdf/CSSdfPortPath.h"
#include "Sdf/CSSdfReader.h"
#include "Sdf/CSSdfTimingEntries.h"

namespace {

constexpr float kLoadFactor = 0.75f;

// The caller must use only the returned pointer, because a duplicate is deleted here. The IsHashed
// check keeps an object that is already stored from being looked up or deleted again.
template <class T>
T *Intern(CSOpenHash<T> &table, T *object)
{
    if (!object || object->IsHashed())
        return object;
    T *stored = table.FindOrAdd(object);
    if (stored != object) {
        delete object;
        return stored;
    }
    object->SetHashed();
    return object;
}

// Deletes every object of a table.
template <class T>
void DeleteAll(CSOpenHash<T> &table)
{
    unsigned int position = 0xFFFFFFFFu;
    // Next advances position and returns null after the last object. The hashed flag is cleared
    // before each delete.
    while (T *object = table.Next(position)) {
        object->UnsetHashed();
        delete object;
    }
}

} // namespace

CSSdfData::CSSdfData(const char *fileName, CSSdfEType type)
    : m_fileName(fileName), m_type(type), m_rvalueLists(10, kLoadFactor),
      m_instPaths(5, kLoadFactor), m_exprs(5, kLoadFactor), m_cellTable(10, kLoadFactor),
      m_timingSpecs(12, kLoadFactor), m_timingSpecLists(14, kLoadFactor),
      m_portPaths(5, kLoadFactor)
{
    // A file joins the cache when it is constructed, before any load and whether or not the load
    // succeeds.
    AllSdfs().Add(this);
}

CSSdfData::~CSSdfData()
{
    DeleteAll(m_rvalueLists);
    DeleteAll(m_instPaths);
    DeleteAll(m_exprs);
    DeleteAll(m_timingSpecs);
    DeleteAll(m_timingSpecLists);
    DeleteAll(m_portPaths);
    // Cells are freed through m_cells, not through m_cellTable, which is not walked here. AddCell
    // enters each kept cell in both, so walking both would free those cells twice.
    for (CSSdfCell *cell : m_cells)
        delete cell;
    // LeaveCache does nothing when the file has already left the cache.
    LeaveCache();
}

CSSdfDataArray &CSSdfData::AllSdfs()
{
    // The cache is created on the first call and never deleted.
    static CSSdfDataArray *const cache = new CSSdfDataArray;
    return *cache;
}

void CSSdfData::LeaveCache()
{
    if (!m_cached)
        return;
    m_cached = false;
    CSSdfDataArray &cache = AllSdfs();
    for (int i = 0; i < cache.GetSize(); ++i) {
        // Only the first entry that matches this file is removed.
        if (cache[i] == this) {
            cache.RemoveAt(i);
            return;
        }
    }
}

void CSSdfData::Release()
{
    // A cached file that reaches zero references is not deleted here. It stays for reuse until
    // GetData finds it stale or RemoveMarked deletes it.
    if (--m_refs == 0 && !m_cached)
        delete this;
}

int64_t CSSdfData::ModificationStamp(const char *fileName)
{
    struct stat status;
    if (stat(fileName, &status) != 0)
        return -1;
    // The stamp is in nanoseconds: 2 s and 500 ns gives 2000000500.
    return static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
}

int CSSdfData::LoadData()
{
    // Repeated calls return the stored result, failure included, without reading the file again.
    if (m_loaded)
        return m_success;
    std::unique_ptr<SdfLexer> lexer(SdfLexer::Open(m_fileName));
    // If the file cannot be opened, m_loaded stays 0, so a later call tries to open it again.
    if (!lexer)
        return 0;
    if (!CSGlobalOptionSilent)
        std::cout << "Reading SDF file " << m_fileName.c_str() << "..." << std::endl;
    m_modTime = ModificationStamp(m_fileName);
    m_loaded = 1;
    const int result = SdfParse(this, lexer.get());
    // A read error forces failure even if the parser returned success.
    if (lexer->GetReadError()) {
        lexer->ReportReadError();
        m_success = 0;
    } else {
        m_success = result == 0;
    }
    return m_success;
}

CSSdfData *CSSdfData::GetData(const char *fileName, CSSdfEType type)
{
    CSSdfDataArray &cache = AllSdfs();
    // The search runs from the newest entry. The break after a stale entry means at most one
    // cached entry is handled per call.
    for (int i = cache.GetSize() - 1; i >= 0; --i) {
        CSSdfData *data = cache[i];
        if (data->m_type != type || data->m_fileName.Compare(fileName) != 0)
            continue;
        // An unchanged failed file returns null without being read again. A file that was never
        // opened keeps stamp -1, and a missing file also gives -1, so it matches and returns null.
        if (data->m_modTime == ModificationStamp(fileName))
            return data->m_success ? data : nullptr;
        // Changed since it was read: the specs that hold it keep it, nobody finds it.
        if (data->m_refs > 0)
            data->LeaveCache();
        else
            delete data;
        break;
    }
    // A file that fails to load stays in the cache with no references. RemoveMarked deletes it
    // later because it has failed.
    CSSdfData *data = new CSSdfData(fileName, type);
    return data->LoadData() ? data : nullptr;
}

void CSSdfData::MarkAll()
{
    for (CSSdfData *data : AllSdfs())
        data->Mark();
}

void CSSdfData::RemoveMarked()
{
    CSSdfDataArray &cache = AllSdfs();
    // The loop runs backward because deleting a file removes it from the cache, which shifts the
    // later entries.
    for (int i = cache.GetSize() - 1; i >= 0; --i) {
        CSSdfData *data = cache[i];
        if (data->m_refs == 0 && (data->m_marked || !data->m_success))
            delete data;
    }
}

const CSSdfRvalueList *CSSdfData::GetRvalueListItem(CSSdfRvalueList *list)
{
    return Intern(m_rvalueLists, list);
}

const CSSdfInstPath *CSSdfData::GetInstPathItem(CSSdfInstPath *path)
{
    return Intern(m_instPaths, path);
}

const CSSdfExpr *CSSdfData::GetExprItem(CSSdfExpr *expr)
{
    return Intern(m_exprs, expr);
}

const CSSdfTimingSpec *CSSdfData::GetTimingSpecItem(CSSdfTimingSpec *spec)
{
    return Intern(m_timingSpecs, spec);
}

const CSSdfTimingSpecs *CSSdfData::GetTimingSpecsItem(CSSdfTimingSpecs *specs)
{
    return Intern(m_timingSpecLists, specs);
}

const CSSdfPortPath *CSSdfData::GetPortPathItem(CSSdfPortPath *path)
{
    return Intern(m_portPaths, path);
}

CSSdfCell *CSSdfData::GetCellItem(CSSdfCell *cell)
{
    // Unlike Intern, this leaves the duplicate alive for the caller to deal with. AddCell still
    // needs the duplicate's instance path.
    if (!cell || cell->IsHashed())
        return cell;
    CSSdfCell *stored = m_cellTable.FindOrAdd(cell);
    if (stored == cell)
        cell->SetHashed();
    return stored;
}

void CSSdfData::AddCell(CSSdfCell *cell)
{
    CSSdfCell *kept = GetCellItem(cell);
    if (kept == cell) {
        m_cells.Add(cell);
        // The path also stays in m_instPath. The cell's destructor sees it in the list and frees
        // it only once.
        cell->AddInstPath(cell->GetInstPath());
        return;
    }
    // The path is taken out before the cell is deleted; otherwise the cell's destructor would free
    // it.
    CSSdfInstPath *path = cell->TakeInstPath();
    delete cell;
    kept->AddInstPath(path);
}
