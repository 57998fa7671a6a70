// The debug line table: the paged store of line entries, the per-file indexes sorted by
// line, and the lookups of breakpoints and of the leak report.
#include "VhdlVM/CSRTDebugFile.h"

#include <cstring>
#include <memory>
#include <vector>

#include "VhdlBase/CSDesignUnit.h"

namespace {

// Source-file number 0xFFFF means no file.
constexpr int kMaxSourceNumber = 65534;
// What the library model gives for a number it has no file for.
constexpr const char *kUnknownSource = "<unknown>";

} // namespace

// Every entry of every file in one store whose pages of 4096 entries never move, and
// the tables by source-file number. Both live until the program ends.
struct CSRTDebugTables {
    CSBigArray<CSRTDbgLineInfo, const CSRTDbgLineInfo &, 12> store;
    std::vector<std::unique_ptr<CSRTDebugFile>> files; // null where no table was made

    static CSRTDebugTables &Get()
    {
        static CSRTDebugTables tables;
        return tables;
    }
    CSRTDbgLineInfo *Keep(const CSRTDbgLineInfo &entry) { return &store[store.Add(entry)]; }
    CSRTDebugFile *Make(int id, const char *name) { return new CSRTDebugFile(id, name); }
};

// ---- line entries

CSRTDbgLineInfo::CSRTDbgLineInfo(const short *marker, int line)
    : m_flags(static_cast<uint32_t>(line) & kLineMask), m_marker(marker)
{
}

CSRTDbgLineInfo::CSRTDbgLineInfo(const CSRTDbgLineInfo &other)
    : m_execCount(other.m_execCount), m_flags(other.m_flags), m_marker(other.m_marker)
{
    for (int i = 0; HasSeveral() && i < other.m_markers.GetSize(); ++i)
        m_markers.Add(other.m_markers[i]);
}

void CSRTDbgLineInfo::AddCodeIndex(const short *marker)
{
    if (!HasSeveral()) {
        m_markers.Add(m_marker);
        m_marker = nullptr;
        m_flags |= kSeveral;
    }
    m_markers.Add(marker);
}

void CSRTDbgLineInfo::AddMarkersOf(const CSRTDbgLineInfo &other)
{
    for (int i = 0; i < other.GetNumMarkers(); ++i)
        AddCodeIndex(other.GetMarkerAt(i));
}

int CSRTDbgLineInfo::HoldsMarker(const short *marker) const
{
    for (int i = 0; i < GetNumMarkers(); ++i) {
        if (GetMarkerAt(i) == marker)
            return 1;
    }
    return 0;
}

// ---- one file's table

CSRTDebugFile::CSRTDebugFile(int id, const char *name) : m_id(id), m_name(name) {}

int CSRTDebugFile::LowerBound(int line) const
{
    int low = 0;
    int high = m_lines.GetSize();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (m_lines[middle]->GetLineNum() < line)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

CSRTDbgLineInfo *CSRTDebugFile::InsertCode(const CSRTDbgLineInfo &entry)
{
    CSRTDebugTables &tables = CSRTDebugTables::Get();
    const int line = entry.GetLineNum();
    const int count = m_lines.GetSize();
    // Code is generated roughly in line order: the last entry is tried first.
    if (count != 0) {
        CSRTDbgLineInfo *last = m_lines[count - 1];
        if (last->GetLineNum() == line) {
            last->AddMarkersOf(entry);
            return last;
        }
    }
    if (count == 0 || m_lines[count - 1]->GetLineNum() < line) {
        CSRTDbgLineInfo *kept = tables.Keep(entry);
        m_lines.Add(kept);
        return kept;
    }

    const int position = LowerBound(line);
    CSRTDbgLineInfo *found = m_lines[position];
    if (found->GetLineNum() == line) {
        found->AddMarkersOf(entry);
        return found;
    }
    CSRTDbgLineInfo *kept = tables.Keep(entry);
    // Shifts the later entries up by one, across the index's pages.
    m_lines.Add(m_lines[count - 1]);
    for (int i = count - 1; i > position; --i)
        m_lines[i] = m_lines[i - 1];
    m_lines[position] = kept;
    return kept;
}

CSRTDbgLineInfo *CSRTDebugFile::FindCode(int line) const
{
    const int position = LowerBound(line);
    if (position < m_lines.GetSize() && m_lines[position]->GetLineNum() == line)
        return m_lines[position];
    return nullptr;
}

CSRTDbgLineInfo *CSRTDebugFile::FindClosestCode(int line) const
{
    const int position = LowerBound(line);
    return position < m_lines.GetSize() ? m_lines[position] : nullptr;
}

// ---- the tables of all files

CSRTDebugFile *CSRTDebugFile::GetDbgFileInfoById(int number)
{
    if (number < 0 || number > kMaxSourceNumber)
        return nullptr;
    CSRTDebugTables &tables = CSRTDebugTables::Get();
    if (static_cast<size_t>(number) >= tables.files.size())
        tables.files.resize(static_cast<size_t>(number) + 1);
    std::unique_ptr<CSRTDebugFile> &file = tables.files[static_cast<size_t>(number)];
    if (!file) {
        const char *name = CSDesignUnit::SourceNoToSourceFile(static_cast<unsigned>(number));
        if (!name || std::strcmp(name, kUnknownSource) == 0)
            return nullptr;
        file.reset(tables.Make(number, name));
    }
    return file.get();
}

CSRTDbgLineInfo *CSRTDebugFile::InsertCode(int number, const CSRTDbgLineInfo &entry)
{
    CSRTDebugFile *file = GetDbgFileInfoById(number);
    return file ? file->InsertCode(entry) : nullptr;
}

int CSRTDebugFile::GetNumDbgFiles()
{
    return static_cast<int>(CSRTDebugTables::Get().files.size());
}

CSRTDebugFile *CSRTDebugFile::FindMarker(const short *marker, CSRTDbgLineInfo *&entry)
{
    for (const std::unique_ptr<CSRTDebugFile> &file : CSRTDebugTables::Get().files) {
        for (int i = 0; file && i < file->GetNumLines(); ++i) {
            if (file->GetLineInfo(i)->HoldsMarker(marker)) {
                entry = file->GetLineInfo(i);
                return file.get();
            }
        }
    }
    entry = nullptr;
    return nullptr;
}

void CSRTDebugFile::DeleteAll()
{
    CSRTDebugTables &tables = CSRTDebugTables::Get();
    tables.files.clear();
    tables.store.RemoveAll();
}
