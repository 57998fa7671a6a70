// The source-coverage database: per-file line counters with excluded ranges and totals
// (CSSrcFileCoverage), and the sortable set of files with its big-endian file format
// (CSSrcCoverage).
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <vector>

#include "Common/CSBitSet.h"
#include "Platform/CArray.h"
#include "Platform/CString.h"

// Line counter: 0 no code, 1 code never executed, n >= 2 executed n - 1 times; saturates at
// 0xFFFFFFFF.
class CSSrcFileCoverage {
public:
    CSSrcFileCoverage(const char* fileName, int lineCount);

    // Marks the line as holding code, growing the counters when the line lies beyond them.
    void RegisterLine(int line);
    // Adds count executions to an existing line (saturating); a count of 0 or less adds none.
    void RegisterHit(int line, int count);
    uint32_t GetHitCount(int line) const { return m_hitCounts[line]; }
    int HaveCodeAtLine(int line) const { return m_hitCounts[line] != 0; }
    int HaveHitAtLine(int line) const { return m_hitCounts[line] > 1; }
    int GetLineCount() const { return m_hitCounts.GetSize(); }
    void Clear() { m_hitCounts.RemoveAll(); }

    // Excluded ranges of lines, first and last included.
    void AddException(unsigned int first, unsigned int last);
    int GetExceptionCount() const { return m_exceptions.GetSize() / 2; }
    void GetExceptionAt(int i, unsigned int& first, unsigned int& last) const;
    void ClearExceptions() { m_exceptions.RemoveAll(); }

    void SetDisabled(int disabled) { m_disabled = disabled ? 1 : 0; }
    int IsDisabled() const { return m_disabled; }
    void SetSelected(int selected) { m_selected = selected; }
    int GetSelected() const { return m_selected; }
    // The line lies in an excluded range (as of the last CalcHitCounts).
    int IsLineDisabled(int line) const;

    // Computes the totals below from the counters and the excluded ranges.
    void CalcHitCounts();
    int GetNumCodeLines() const { return m_numCodeLines; }
    int GetNumCodeLinesHit() const { return m_numCodeLinesHit; }
    uint32_t GetMaxHitCount() const { return m_maxHitCount; }
    double GetHitPercentage() const { return m_hitPercentage; }

    const CString& GetFileName() const { return m_fileName; }
    const CString& GetRelativeFileName() const { return m_relativeFileName; }
    void CalcRelativeFileName(const char* base);

    // The number of lines of the source file on disk (recounted when its modification time
    // changed), at least the number of counters.
    int GetRealLineCount();
    int GetRealLineCountQuick() const { return m_realLineCount; }

    void Save(std::ostream& out) const;
    // A record read from the stream, or null with the reason in error.
    static CSSrcFileCoverage* Load(std::istream& in, CString& error);

    // Four bytes, most significant first. The readers leave the value unchanged and return
    // false when the stream ends first.
    static void WriteIntToStream(std::ostream& out, int value);
    static void WriteUIntToStream(std::ostream& out, unsigned int value);
    static bool ReadIntToStream(std::istream& in, int& value);
    static bool ReadUIntToStream(std::istream& in, unsigned int& value);

private:
    CString m_fileName;                      // as registered
    CArray<uint32_t, uint32_t> m_hitCounts;  // indexed by line number
    CArray<uint32_t, uint32_t> m_exceptions; // pairs (first line, last line)
    int m_numCodeLines = -1;                 // totals: -1 until computed
    int m_numCodeLinesHit = -1;
    uint32_t m_maxHitCount = 0;        // in executions (counter - 1)
    int m_disabled = 0;                // the whole file is excluded
    double m_hitPercentage = -1.0;     // -1 when disabled or without code
    CString m_relativeFileName;        // the file name until CalcRelativeFileName
    long m_lastModTime = -1;           // of the source file when last counted
    int m_realLineCount = -1;          // line feeds in the source file when last counted
    int m_selected = 0;                // the IDE's selection mark; not stored
    CSBitSet m_excludedLines;         // rebuilt by CalcHitCounts from the exceptions
};

// Sort keys of the file list and their names.
enum CSCodeCovSortKey : int32_t {
    CSCodeCov_Percentage = 0, // "percentage"
    CSCodeCov_Lines = 1,      // "lines": lines with code
    CSCodeCov_Hits = 2,       // "hits": lines hit
    CSCodeCov_FileName = 3,   // "filename"
    CSCodeCov_None = 4,       // "none"
};

class CSSrcCoverage {
public:
    CSSrcCoverage() = default;
    ~CSSrcCoverage();
    CSSrcCoverage(const CSSrcCoverage&) = delete;
    CSSrcCoverage& operator=(const CSSrcCoverage&) = delete;

    // The record of that file name (compared with case, newest first), or a new one.
    CSSrcFileCoverage* RegisterFile(const char* fileName, int lineCount);
    int GetNumFiles() const { return m_files.GetSize(); }
    CSSrcFileCoverage* GetFileAt(int i) const { return m_files[i]; }
    // Takes ownership; appends when i is at or beyond the end.
    void InsertFileAt(int i, CSSrcFileCoverage* file);
    // Gives up ownership of the record without deleting it.
    void RemoveFileAt(int i) { m_files.RemoveAt(i); }
    CStringArray& GetGlobalExceptions() { return m_globalExceptions; }

    void CalcHitCounts();
    // Removes the counters of every record; records, exceptions and sort order stay.
    void Clear();

    // Sorts by the primary key, then the secondary one.
    void SortEntries();
    // Makes key primary (the old primary becomes secondary when it differs) and sorts.
    void SortEntries(CSCodeCovSortKey key, int ascending);
    // As above by the key's name, compared without case; an unknown name is "percentage".
    void SortEntries(const char* keyName, int ascending);
    CSCodeCovSortKey GetKeyType() const { return m_sortKey; }
    int IsSortAscending() const { return m_sortAscending; }
    CSCodeCovSortKey GetKeyType2() const { return m_sortKey2; }
    int IsSortAscending2() const { return m_sortAscending2; }
    const char* GetKeyTypeStr() const;
    const char* GetKeyTypeStr2() const;

    // Writes the database; the caller tests the stream afterwards.
    void Save(std::ostream& out);
    // A database read from the stream, or null with the reason in error (a version that is
    // not 1, a count that cannot be right, or data that ends early).
    static CSSrcCoverage* Load(std::istream& in, CString& error);

    enum SaveResult { kSaved, kCouldNotOpen, kWriteFailed };
    // Writes the database gzip-compressed (level 9) to a temporary file beside path and
    // renames it over path, so a failed save leaves the old file as it was.
    SaveResult SaveFile(const char* path);

private:
    int Compare(const CSSrcFileCoverage& p, const CSSrcFileCoverage& q) const;

    CStringArray m_globalExceptions;
    CArray<CSSrcFileCoverage*, CSSrcFileCoverage*> m_files; // owned
    CSCodeCovSortKey m_sortKey = CSCodeCov_Percentage;
    int m_sortAscending = 1;
    CSCodeCovSortKey m_sortKey2 = CSCodeCov_Lines;
    int m_sortAscending2 = 1;
};
