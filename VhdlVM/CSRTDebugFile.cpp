// The debug line table: line records with their markers, the table of each source file
// and the store that holds every record for the life of the program.
#include "VhdlVM/CSRTDebugFile.h"

#include <cstring>
#include <memory>

#include "Common/CSBigArray.h"
#include "VhdlBase/CSDesignUnit.h"

namespace {

// Every record of every file, in pages of 4,096: a record never moves once made, since
// markers and the files' indexes point at it.
CSBigArray<CSRTDbgLineInfo, const CSRTDbgLineInfo &, 12> g_store;

// The tables by source-file number; null for numbers without one.
std::vector<std::unique_ptr<CSRTDebugFile>> g_files;

// Numbers of this value and above name no file.
constexpr int kNoSourceFile = 65535;

} // namespace

// ---------------------------------------------------------------------------------------
// Line records

CSRTDbgLineInfo::CSRTDbgLineInfo(const CSRTDbgLineInfo &other)
    : m_count(other.m_count), m_code(other.m_code), m_line(other.m_line)
{
    if (!other.HasSeveral())
        return;
    auto *copy = new CSMarkerArray;
    for (int i = 0; i < other.GetNumMarkers(); ++i)
        copy->Add(other.GetMarkerAt(i));
    m_code = copy;
}

CSRTDbgLineInfo::~CSRTDbgLineInfo()
{
    if (HasSeveral())
        delete Markers();
}

void CSRTDbgLineInfo::AddCodeIndex(short *marker)
{
    if (!HasSeveral()) {
        auto *markers = new CSMarkerArray;
        markers->Add(static_cast<short *>(m_code));
        m_code = markers;
        m_line |= kSeveral;
    }
    Markers()->Add(marker);
}

int CSRTDbgLineInfo::GetNumMarkers() const
{
    return HasSeveral() ? Markers()->GetSize() : 1;
}

short *CSRTDbgLineInfo::GetMarkerAt(int i) const
{
    return HasSeveral() ? (*Markers())[i] : static_cast<short *>(m_code);
}

// ---------------------------------------------------------------------------------------
// Files

int CSRTDebugFile::LowerBound(int line) const
{
    int low = 0;
    int high = GetNumLines();
    while (low < high) {
        const int middle = (low + high) / 2;
        if (m_lines[static_cast<size_t>(middle)]->GetLineNum() < line)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

CSRTDbgLineInfo *CSRTDebugFile::Store(const CSRTDbgLineInfo &entry)
{
    return &g_store[g_store.Add(entry)];
}

CSRTDbgLineInfo *CSRTDebugFile::InsertCode(const CSRTDbgLineInfo &entry)
{
    const int line = entry.GetLineNum();
    // Code is generated mostly in line order: the last record first.
    int at = GetNumLines();
    if (at > 0 && m_lines.back()->GetLineNum() >= line)
        at = LowerBound(line);
    if (at < GetNumLines() && m_lines[static_cast<size_t>(at)]->GetLineNum() == line) {
        CSRTDbgLineInfo *record = m_lines[static_cast<size_t>(at)];
        for (int i = 0; i < entry.GetNumMarkers(); ++i)
            record->AddCodeIndex(entry.GetMarkerAt(i));
        return record;
    }
    CSRTDbgLineInfo *record = Store(entry);
    m_lines.insert(m_lines.begin() + at, record);
    return record;
}

CSRTDbgLineInfo *CSRTDebugFile::FindCode(int line) const
{
    const int at = LowerBound(line);
    if (at < GetNumLines() && m_lines[static_cast<size_t>(at)]->GetLineNum() == line)
        return m_lines[static_cast<size_t>(at)];
    return nullptr;
}

CSRTDbgLineInfo *CSRTDebugFile::FindClosestCode(int line) const
{
    const int at = LowerBound(line);
    return at < GetNumLines() ? m_lines[static_cast<size_t>(at)] : nullptr;
}

CSRTDebugFile *CSRTDebugFile::GetDbgFileInfoById(int id)
{
    if (id < 0 || id >= kNoSourceFile)
        return nullptr;
    if (id < GetNumDbgFiles() && g_files[static_cast<size_t>(id)])
        return g_files[static_cast<size_t>(id)].get();
    // The libraries answer this text for a number they do not know.
    const char *name = CSDesignUnit::SourceNoToSourceFile(static_cast<unsigned>(id));
    if (std::strcmp(name, "<unknown>") == 0)
        return nullptr;
    if (id >= GetNumDbgFiles())
        g_files.resize(static_cast<size_t>(id) + 1);
    g_files[static_cast<size_t>(id)] = std::make_unique<CSRTDebugFile>(id, name);
    return g_files[static_cast<size_t>(id)].get();
}

CSRTDbgLineInfo *CSRTDebugFile::InsertCode(int id, const CSRTDbgLineInfo &entry)
{
    CSRTDebugFile *file = GetDbgFileInfoById(id);
    return file ? file->InsertCode(entry) : nullptr;
}

int CSRTDebugFile::GetNumDbgFiles()
{
    return static_cast<int>(g_files.size());
}

void CSRTDebugFile::DeleteAll()
{
    g_files.clear();
    g_store.RemoveAll();
}
