// CSCodeCovInterface: the one source-coverage database that the IDE has attached, the edits
// of its coverage list, its text and HTML reports, and the Tcl command CodeCoverage.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tcl.h>
#include <tk.h>
#include <vector>

#include "Common/CSSrcCoverage.h"
#include "Platform/CString.h"

// Error texts are returned in the caller's string; int results are 1 for success, 0 for
// failure.
class CSCodeCovInterface {
public:
    CSCodeCovInterface() = default;
    ~CSCodeCovInterface() = default;
    // One owner of the database: a copy would free it twice.
    CSCodeCovInterface(const CSCodeCovInterface &) = delete;
    CSCodeCovInterface &operator=(const CSCodeCovInterface &) = delete;

    // The process's instance.
    static CSCodeCovInterface &GetCodeCovInterface();

    // Reads the database file (gzip or plain) and makes it current.
    int Attach(const char *path, CString &error);
    void Detach();
    // Reads the attached file again; on failure the database in memory stays.
    int Revert(CString &error);
    int Save(CString &error) { return SaveAs(m_fileName, error); }
    // Writes a temporary file beside path and renames it over path.
    int SaveAs(const char *path, CString &error);
    // Empties the counters of every record.
    void Clear();

    int GetNumEntries() const { return m_database ? m_database->GetNumFiles() : 0; }
    // The index is not checked.
    CSSrcFileCoverage *GetEntryAt(int index) const
    {
        return m_database ? m_database->GetFileAt(index) : nullptr;
    }
    // Takes the record out without freeing it; the caller owns it.
    void RemoveFileAt(int index);
    // The database takes the record; an index past the end appends.
    void InsertFileAt(int index, CSSrcFileCoverage *record);
    // The index of the record of that file name (compared with case), the highest such
    // index; -1 when none.
    int GetFileIndex(const char *fileName) const;

    int HaveInfo() const { return m_database != nullptr; }
    CSSrcCoverage *GetDatabase() const { return m_database.get(); }
    int IsModified() const { return m_modified; }
    void SetModified() { m_modified = 1; }
    void ClearModified() { m_modified = 0; }
    const CString &GetFileName() const { return m_fileName; }

    // The coverage list's selection anchor and the canvases of its two items.
    int GetAnchor() const { return m_anchor; }
    void SetAnchor(int anchor) { m_anchor = anchor; }
    Tk_Canvas GetLabelCanvas() const { return m_labelCanvas; }
    void SetLabelCanvas(Tk_Canvas canvas) { m_labelCanvas = canvas; }
    Tk_Canvas GetDataCanvas() const { return m_dataCanvas; }
    void SetDataCanvas(Tk_Canvas canvas) { m_dataCanvas = canvas; }

    // Moves the listed records (indices in the database, taken in the given order; others
    // and repeats ignored) to stand together, in that order, before the record that stood at
    // index (clamped to 0 .. count; count: at the end). When a record changed its place the
    // sort key becomes "none" and the database is marked modified; 1 then.
    int MoveItems(const std::vector<int> &items, int index);
    // The record's exception ranges, "first" or "first-last", joined by commas.
    CString GetExceptionSet(int index) const;
    // Replaces the record's exception ranges by those of the text (numbers and ranges
    // "a-b" separated by commas, blanks, line ends, tabs and braces); a bad token is
    // reported on messages and skipped. Recomputes the record's totals; marks modified.
    void SetExceptionSet(int index, const char *items, std::ostream &messages);

    // The annotation of lines start to end of a record: ":" (no code), ":--" (excluded),
    // ":0" (never run) or ":" and the count, each padded with blanks to width.
    std::vector<std::string> GetAnnotateInfo(int index, int start, int end, int width) const;

    // Reports of the records that are not disabled (columns below 1 count as 1).
    int SaveReportAsText(const char *path, int detailed, int columns, int sortByLines,
                         int ascending, CString &error);
    int SaveReportAsHtml(const char *path, int detailed, int columns, int sortByLines,
                         int ascending, CString &error);

protected:
    // Computes every record's totals and its name relative to the database's directory.
    void DoPrep();

private:
    // The database of the file, or null with the error text.
    static std::unique_ptr<CSSrcCoverage> ReadDatabase(const char *path, CString &error);
    // The common checks of both reports and the writing of the text; text builds it.
    int WriteReport(const char *path, CString &error,
                    const std::function<std::string()> &text) const;

    int m_modified = 0;
    CString m_fileName;                       // empty when none is attached
    std::unique_ptr<CSSrcCoverage> m_database; // null when none is attached
    int m_anchor = 0;
    Tk_Canvas m_labelCanvas = nullptr;
    Tk_Canvas m_dataCanvas = nullptr;
};

// CodeCoverage subcommand ?arg ...?: the scripts' access to the attached database.
int CSCodeCoverageCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
