// The debug line table: per source file, the statement markers of the generated code by
// source line (CSRTDebugFile), each line with its markers and execution count
// (CSRTDbgLineInfo). Breakpoints find code by line through it, the interpreter counts line
// executions in it, and coverage reads the counts back.
#pragma once

#include <cstdint>

#include "Common/CSBigArray.h"
#include "Common/CSLWArray.h"
#include "Platform/CString.h"

// One source line with code: the marker instructions (opcode 972) of every code array
// that has a statement on that line, and how often the line ran. Entries live in one
// paged store and never move once made.
class CSRTDbgLineInfo {
public:
    // An entry of one marker.
    CSRTDbgLineInfo(const short *marker, int line);
    // The same count, line and markers; a marker list is duplicated.
    CSRTDbgLineInfo(const CSRTDbgLineInfo &other);
    CSRTDbgLineInfo &operator=(const CSRTDbgLineInfo &) = delete;
    ~CSRTDbgLineInfo() = default;

    void IncExecCount() { ++m_execCount; }
    uint32_t GetExecCount() const { return m_execCount; }
    int GetLineNum() const { return static_cast<int>(m_flags & kLineMask); }
    int GetLineNo() const { return GetLineNum(); }
    int GetNumMarkers() const { return HasSeveral() ? m_markers.GetSize() : 1; }
    const short *GetMarkerAt(int index) const { return HasSeveral() ? m_markers[index] : m_marker; }
    // Adds a marker of the same line: the second one turns the entry into a list.
    void AddCodeIndex(const short *marker);
    // Every marker of other added to this entry.
    void AddMarkersOf(const CSRTDbgLineInfo &other);
    int HoldsMarker(const short *marker) const;

private:
    static constexpr uint32_t kLineMask = 0x7FFFFFFF;
    static constexpr uint32_t kSeveral = 0x80000000;

    int HasSeveral() const { return (m_flags & kSeveral) != 0; }

    uint32_t m_execCount = 0;
    uint32_t m_flags;                      // the line (bits 0-30), several markers (bit 31)
    const short *m_marker;                 // the marker while there is one
    CSLWArray<const short *, 1> m_markers; // every marker once there are several
};

// The entries of one source file that have code, sorted by line, one entry a line.
class CSRTDebugFile {
public:
    CSRTDebugFile(const CSRTDebugFile &) = delete;
    CSRTDebugFile &operator=(const CSRTDebugFile &) = delete;

    int GetId() const { return m_id; }
    const char *GetName() const { return m_name; }
    int GetNumLines() const { return m_lines.GetSize(); }
    CSRTDbgLineInfo *GetLineInfo(int index) const { return m_lines[index]; }

    // The entry of entry's line, made from entry or given entry's markers in addition.
    CSRTDbgLineInfo *InsertCode(const CSRTDbgLineInfo &entry);
    // The entry of exactly that line, or null.
    CSRTDbgLineInfo *FindCode(int line) const;
    // The entry of that line, else of the next line with code; null past the last line
    // with code and for an empty table.
    CSRTDbgLineInfo *FindClosestCode(int line) const;

    // The table of a source-file number, made at the first call; null for a number
    // outside 0 to 65534 or one the library model knows no file for.
    static CSRTDebugFile *GetDbgFileInfoById(int number);
    // Inserts entry into the table of the number; the table's entry, or null without a
    // table.
    static CSRTDbgLineInfo *InsertCode(int number, const CSRTDbgLineInfo &entry);
    // The highest source-file number seen plus one.
    static int GetNumDbgFiles();
    // The table and the entry that hold a marker instruction; null when no table does.
    static CSRTDebugFile *FindMarker(const short *marker, CSRTDbgLineInfo *&entry);
    // Forgets every table and entry with the design whose code their markers lie in (the
    // kernel's clean-up, after the coverage update and the leak report have read them): a
    // breakpoint set later must not write into freed code.
    static void DeleteAll();

private:
    friend struct CSRTDebugTables;

    CSRTDebugFile(int id, const char *name);

    // The position of the first entry whose line is line or greater.
    int LowerBound(int line) const;

    int m_id;
    CString m_name; // as the library model names the file
    CSBigArray<CSRTDbgLineInfo *, CSRTDbgLineInfo *, 8> m_lines; // entries of the store
};
