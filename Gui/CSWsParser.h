// CSWsParser: the line reader of workspace files (.zws): significant lines, key and value
// splitting with unquoting, sections and their skipping, and the messages of misplaced lines.
#pragma once

#include <istream>
#include <tcl.h>

#include "Common/CSError.h"
#include "Platform/CString.h"

// A workspace file is read line by line. Leading and trailing white space is cut, empty lines
// and lines whose first character is '#' are skipped. A line "[name]" opens a section, a line
// that begins with "[]" closes one; sections nest. Other lines are "key = value".
class CSWsParser {
public:
    // fileName locates the messages; the records read create their object commands in interp.
    CSWsParser(std::istream &in, const char *fileName, Tcl_Interp *interp);

    // 1 and the next significant line; 0 at the end of the file or on a read error. A line
    // longer than kMaxLineLength keeps its first kMaxLineLength bytes; a null byte ends the
    // text of its line.
    int ReadLine(CString &line);
    // 0 when the line has no '='; else 1, the text before the first '=' as key and the text
    // after it as value, both trimmed, the value unquoted when asked: a leading '"' goes, then
    // a trailing one, and each '\' goes, taking the character after it literally.
    static int SplitNameValue(const CString &line, CString &key, CString &value, int unquote);
    // CSWS0005 with the expected text and the line; a line that opens a section has that
    // section skipped.
    void ReportExpected(const char *expected, const CString &found);
    // Reads up to the line that closes the section just opened, nested sections included.
    void SkipSection();

    static bool OpensSection(const CString &line);
    static bool ClosesSection(const CString &line);

    // Reports a message of the reader at the line last read.
    template <class... Args> void Report(const CSError &message, Args... args) const
    {
        message.PrintSourceL(m_fileName, m_lineNo, args...);
    }

    int GetLineNo() const { return m_lineNo; }
    const CString &GetFileName() const { return m_fileName; }
    Tcl_Interp *GetInterp() const { return m_interp; }

    // No value or path needs more; a longer line is cut so that no file makes a line grow
    // without bound.
    static constexpr size_t kMaxLineLength = 1 << 20;

private:
    // The next physical line without its line feed; false at the end of the input.
    bool ReadPhysicalLine(std::string &text);

    std::istream &m_in;
    CString m_fileName;
    Tcl_Interp *m_interp;
    int m_lineNo = 0; // the line last read, comment and blank lines counted
};

// The integer of a text: an optional sign and decimal digits at its start; 0 when there are
// none or the number does not fit.
int CSWsParseInt(const char *text);
