// CSError: the message objects through which every diagnostic is reported, with the
// process-wide counters, disabled warnings, error limit and installable exit function.
#pragma once

#include <cstdint>
#include <ostream>

#include "Common/CSMutex.h"
#include "Platform/CArray.h"
#include "Platform/CString.h"

class CSExpr;
class CSSymbol;

// Severity of a message; stored as a 32-bit integer.
enum CSErr_Type : int32_t {
    CSErr_Warning = 0,
    CSErr_Note = 1,
    CSErr_Error = 2,
    CSErr_Abort = 3,
    CSErr_InternalError = 4,
    CSErr_DebugAssert = 5,
};

// One diagnostic: a static object defined next to the code that raises it.
// Reporting writes one line "<prefix><code>: <location><text>" to the shared stream
// (an internal error omits the code), counts it, and may end the run through
// CSSafeExit: always for Abort and Internal Error, and when the counted errors
// exceed the error limit.
class CSError {
public:
    CSError(CSErr_Type type, const char* code, const char* format, int counted = 1)
        : m_code(code), m_format(format), m_type(type), m_counted(counted)
    {}
    CSError(const CSError&) = default;
    CSError& operator=(const CSError&) = default;

    // The trailing arguments are those of the message's format.
    void PrintSource(const char* file, ...) const;
    void PrintSourceL(const char* file, int line, ...) const;
    void PrintSourceLC(const char* file, int line, int col, ...) const;
    // Located at an expression's or symbol's VHDL line and file; defined beside
    // CSExpr and CSSymbol, which know their source files.
    void PrintExpr(const CSExpr* expr, ...) const;
    void PrintSymbol(const CSSymbol* symbol, ...) const;

    const char* GetCode() const { return m_code; }
    CSErr_Type GetType() const { return m_type; }

    static int GetErrCount() { return ErrorCount; }
    static int GetWarningCount() { return WarningCount; }
    static int HaveUncountedErrors() { return UncountedErrorCount; }
    static int HasMessages() { return m_nMsgs; }
    // Resets the warning and error counts; uncounted errors are kept.
    static void ClearErrors();
    // Makes the stream the output of every report and clears the counts.
    static void InstallStream(std::ostream* stream);
    static void UnInstallStream();
    // Returns the previous limit; 0 or less means no limit.
    static int SetMaxErrorCount(int limit);
    // Drops later reports of a warning code ("all": every warning); case-blind.
    static void DisableWarning(const char* code);

    // Program-check reports, located at the program's own source file and line.
    static void InternalError(const char* file, int line, const char* text);
    static void InternalError(const CSExpr* expr, const char* file, int line, const char* text);
    static void InternalError(const CSSymbol* symbol, const char* file, int line,
                              const char* text);
    static void Assert(const char* file, int line, const char* cond, const char* text);
    static void Assert(const CSExpr* expr, const char* file, int line, const char* cond,
                       const char* text);
    static void Assert(const CSSymbol* symbol, const char* file, int line, const char* cond,
                       const char* text);

    // Which line part a report's location has.
    enum LineForm { kNoLine, kLine, kLineCol };
    // Reports at an already worked-out location; the shared path of every Print member.
    void ReportV(const char* file, LineForm form, int line, int col, va_list args) const;
    // "<vhdl file>: (line N): " in front of a program-check text, or nothing.
    static CString VhdlLocationPrefix(const char* vhdlFile, int line);
    // The program-check reports with that VHDL location in front of the text; the shared
    // path of the expression and symbol overloads.
    static void InternalErrorAt(const char* vhdlFile, int vhdlLine, const char* file, int line,
                                const char* text);
    static void AssertAt(const char* vhdlFile, int vhdlLine, const char* file, int line,
                         const char* cond, const char* text);

    static int ErrorCount;          // counted errors, aborts, internal errors, asserts
    static int WarningCount;        // counted warnings
    static int UncountedErrorCount; // severities 2-5 of objects that do not count
    static int m_nMsgs;             // reset by ClearErrors; no report increments it
    static int ClearedTimes;        // ClearErrors calls so far: a count seen before is void
    static int DisableAllWarnings;  // nonzero once "all" was disabled
    static int MaxErrorCount;       // error limit; 0 or less: none
    static std::ostream* m_strm;    // where report lines go; not owned

private:
    const char* m_code;   // not owned, e.g. "CSVHDL0265"
    const char* m_format; // printf format of the text; not owned
    CSErr_Type m_type;
    int m_counted;        // zero: severities 2-5 count as uncounted errors
};

using CSSafeExitFunc = void (*)(int);

// Calls the installed exit function with the status; returns when none is installed
// or when the function itself returns.
void CSSafeExit(int status);
void CSSetSafeExitFunc(CSSafeExitFunc function);
CSSafeExitFunc CSGetSafeExitFunc();

// Internal-consistency checks report the program source file and line.
#define CSINTERR(text) CSError::InternalError(__FILE__, __LINE__, (text))
#define CSASSERT(cond)                                                                  \
    do {                                                                                \
        if (!(cond))                                                                    \
            CSError::Assert(__FILE__, __LINE__, #cond, "");                             \
    } while (0)
