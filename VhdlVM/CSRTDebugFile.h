// The debug line table: CSRTDbgLineInfo, one source line with code and the statement
// markers of that line, and CSRTDebugFile, the table of one source file, with the tables
// of all files. Markers point at their line's record (coverage counts, breakpoint tests);
// the front end finds a line's markers here to set and clear breakpoints.
#pragma once

#include <cstdint>
#include <vector>

#include "Common/CSLWArray.h"
#include "Platform/CString.h"

// One line of one source file. The markers are the opcode words of the line's statement
// markers in the code arrays: writing 973 there sets a breakpoint, 972 clears it, and
// only while the simulation is paused.
class CSRTDbgLineInfo {
public:
    CSRTDbgLineInfo(short *marker, int line) : m_code(marker), m_line(LineBits(line)) {}
    // Copies the count and the line, with a copy of the markers.
    CSRTDbgLineInfo(const CSRTDbgLineInfo &other);
    ~CSRTDbgLineInfo();
    CSRTDbgLineInfo &operator=(const CSRTDbgLineInfo &) = delete;

    // Adds a marker of the same line (the first addition makes the list).
    void AddCodeIndex(short *marker);
    void IncExecCount() { ++m_count; }
    int GetExecCount() const { return m_count; }
    int GetLineNum() const { return static_cast<int>(m_line & kLineMask); }
    int GetLineNo() const { return GetLineNum(); }
    int GetNumMarkers() const;
    short *GetMarkerAt(int i) const;

private:
    using CSMarkerArray = CSLWArray<short *, 1>;
    static constexpr uint32_t kLineMask = 0x7FFFFFFF;
    static constexpr uint32_t kSeveral = 0x80000000; // m_code holds an array
    static uint32_t LineBits(int line) { return static_cast<uint32_t>(line) & kLineMask; }
    bool HasSeveral() const { return (m_line & kSeveral) != 0; }
    CSMarkerArray *Markers() const { return static_cast<CSMarkerArray *>(m_code); }

    int m_count = 0; // executions of the line's coverage count
    void *m_code;    // the one marker (short*), or a CSMarkerArray of them
    uint32_t m_line; // bits 0-30 the line, bit 31 kSeveral
};

// The line records of one file, sorted by line, one per line with code.
class CSRTDebugFile {
public:
    CSRTDebugFile(int id, const char *name) : m_id(id), m_name(name) {}
    CSRTDebugFile(const CSRTDebugFile &) = delete;
    CSRTDebugFile &operator=(const CSRTDebugFile &) = delete;

    int GetId() const { return m_id; }
    const CString &GetName() const { return m_name; }
    int GetNumLines() const { return static_cast<int>(m_lines.size()); }
    CSRTDbgLineInfo *GetLineInfo(int i) const { return m_lines[i]; }

    // Adds the markers of entry to the record of its line, made from a copy of entry when
    // the line had none; returns that record.
    CSRTDbgLineInfo *InsertCode(const CSRTDbgLineInfo &entry);
    // The record of exactly that line, or null.
    CSRTDbgLineInfo *FindCode(int line) const;
    // The record of the line, else of the first line after it with code; null when no
    // line at or after it has code.
    CSRTDbgLineInfo *FindClosestCode(int line) const;

    // The table of a source-file number, made at the first use when the number is below
    // 65,535 and names a file the libraries know; null otherwise.
    static CSRTDebugFile *GetDbgFileInfoById(int id);
    // InsertCode into the table of the file id; null when there is none.
    static CSRTDbgLineInfo *InsertCode(int id, const CSRTDbgLineInfo &entry);
    // Highest source-file number with a table, plus one; tables of smaller numbers may
    // be null.
    static int GetNumDbgFiles();
    // Forgets every table and record, with the design whose code their markers lie in
    // (the kernel's clean-up): a breakpoint set later must not write into freed code.
    static void DeleteAll();

private:
    // The position of the first record whose line is at least line.
    int LowerBound(int line) const;
    // A copy of entry in the store of all files, where records never move.
    static CSRTDbgLineInfo *Store(const CSRTDbgLineInfo &entry);

    int m_id;
    CString m_name;
    std::vector<CSRTDbgLineInfo *> m_lines; // by ascending line; records owned by the store
};
