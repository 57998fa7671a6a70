// CSError: formatting, counting and the end of the run for every diagnostic.
#include "Common/CSError.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "Common/CSProgressLine.h"

int CSError::ErrorCount = 0;
int CSError::WarningCount = 0;
int CSError::UncountedErrorCount = 0;
int CSError::m_nMsgs = 0;
int CSError::ClearedTimes = 0;
int CSError::DisableAllWarnings = 0;
// With the limit at 10, the eleventh counted error ends the run.
int CSError::MaxErrorCount = 10;
// Reports go to standard error until InstallStream names another stream.
std::ostream* CSError::m_strm = &std::cerr;

namespace {

// The message lock and the disabled-code list live in one function-local object so
// that message objects built at load in other files may report at once.
struct Reporter {
    CSMutex lock;
    CStringArray disabled; // in the order disabled; searched newest first
    CString text;          // the line being built; guarded by the lock
};

// Built on the first call, which C++ performs only once even with concurrent callers, so a report
// made from another file's static initializer finds it ready.
Reporter& TheReporter()
{
    static Reporter reporter;
    return reporter;
}

// The exit function defaults to std::exit; CSSetSafeExitFunc can replace it or set it to null.
CSSafeExitFunc g_exitFunction = &std::exit;

// An internal error prints one text; an assert prints the condition, then the text.
const CSError MsgInternalError(CSErr_InternalError, "CSINTERR", "%s");
const CSError MsgAssert(CSErr_DebugAssert, "CSASSERT", "%s: %s");

// The text buffer holds kMaxTextLength characters plus the terminating null.
constexpr int kMaxTextLength = 4095; // longer texts are truncated

const char* Prefix(CSErr_Type type)
{
    switch (type) {
    case CSErr_Warning: return "Warning: ";
    case CSErr_Note: return "Note: ";
    case CSErr_Error: return "Error: ";
    case CSErr_Abort: return "Abort: ";
    case CSErr_InternalError: return "Internal Error: ";
    case CSErr_DebugAssert: return "Debug Assert: ";
    }
    return "Unknown: ";
}

bool IsDisabled(const Reporter& reporter, const char* code)
{
    // Once "all" has been disabled, every warning code is disabled without searching the list.
    if (CSError::DisableAllWarnings)
        return true;
    for (int i = reporter.disabled.GetUpperBound(); i >= 0; --i) {
        if (reporter.disabled[i].CompareNoCase(code) == 0)
            return true;
    }
    return false;
}

void Count(CSErr_Type type, bool counted)
{
    // A note is never counted, and an uncounted warning is tallied nowhere.
    switch (type) {
    case CSErr_Warning:
        if (counted)
            ++CSError::WarningCount;
        break;
    case CSErr_Error:
    case CSErr_Abort:
    case CSErr_InternalError:
    case CSErr_DebugAssert:
        ++(counted ? CSError::ErrorCount : CSError::UncountedErrorCount);
        break;
    default:
        break;
    }
}

const char* OrEmpty(const char* text)
{
    return text ? text : "";
}

} // namespace

void CSError::ReportV(const char* file, LineForm form, int line, int col, va_list args) const
{
    Reporter& reporter = TheReporter();
    {
        CSMutexLocker locked(reporter.lock);
        // Only warnings can be disabled, and a disabled warning is neither printed nor counted.
        if (m_type == CSErr_Warning && IsDisabled(reporter, m_code))
            return;

        CString location;
        if (file)
            location.Format("%s: ", file);
        if (form == kLineCol)
            location.AppendFormat("(line %d, col %d): ", line, col);
        else if (form == kLine)
            location.AppendFormat("(line %d): ", line);

        char text[kMaxTextLength + 1];
        std::vsnprintf(text, sizeof text, m_format, args);
        // Counting happens before printing, so the limit test below includes this report.
        Count(m_type, m_counted != 0);

        CString& out = reporter.text;
        out = Prefix(m_type);
        if (m_type != CSErr_InternalError) {
            out += OrEmpty(m_code);
            out += ": ";
        }
        out += location;
        out += text;
        // Clears the progress line first so that the report does not share a line with it.
        CSProgressLine::Clear();
        *m_strm << out.c_str() << std::endl;
    }

    // Runs after the lock is released, so the exit function never runs with it held. If the exit
    // function returns, ReportV simply returns.
    if (m_type == CSErr_Abort || m_type == CSErr_InternalError)
        CSSafeExit(1);
    if (MaxErrorCount > 0 && ErrorCount > MaxErrorCount) {
        *m_strm << "Terminating run because of too many errors!" << std::endl;
        CSSafeExit(1);
    }
}

void CSError::PrintSource(const char* file, ...) const
{
    va_list args;
    va_start(args, file);
    ReportV(file, kNoLine, 0, 0, args);
    va_end(args);
}

void CSError::PrintSourceL(const char* file, int line, ...) const
{
    va_list args;
    va_start(args, line);
    ReportV(file, kLine, line, 0, args);
    va_end(args);
}

void CSError::PrintSourceLC(const char* file, int line, int col, ...) const
{
    va_list args;
    va_start(args, col);
    ReportV(file, kLineCol, line, col, args);
    va_end(args);
}

void CSError::ClearErrors()
{
    WarningCount = 0;
    ErrorCount = 0;
    m_nMsgs = 0;
    // ClearedTimes only grows, so a count taken before a clear can be recognised afterwards.
    ++ClearedTimes;
}

void CSError::InstallStream(std::ostream* stream)
{
    CSMutexLocker locked(TheReporter().lock);
    // A null stream means standard error. The switch happens under the message lock, so no report
    // is mid-write while the stream changes.
    m_strm = stream ? stream : &std::cerr;
    ClearErrors();
}

void CSError::UnInstallStream()
{
    m_strm = &std::cerr;
}

int CSError::SetMaxErrorCount(int limit)
{
    int previous = MaxErrorCount;
    MaxErrorCount = limit;
    return previous;
}

void CSError::DisableWarning(const char* code)
{
    Reporter& reporter = TheReporter();
    CSMutexLocker locked(reporter.lock);
    if (DisableAllWarnings || !code)
        return;
    // "all" empties the list, since it covers every code; later codes are then ignored by the test
    // above.
    if (CString(code).CompareNoCase("all") == 0) {
        DisableAllWarnings = 1;
        reporter.disabled.RemoveAll();
        return;
    }
    reporter.disabled.Add(code);
}

CString CSError::VhdlLocationPrefix(const char* vhdlFile, int line)
{
    CString prefix;
    // With no file, or a line of 0 or less, the prefix is empty.
    if (vhdlFile && line > 0)
        prefix.Format("%s: (line %d): ", vhdlFile, line);
    return prefix;
}

void CSError::InternalErrorAt(const char* vhdlFile, int vhdlLine, const char* file, int line,
                              const char* text)
{
    CString located = VhdlLocationPrefix(vhdlFile, vhdlLine);
    located += OrEmpty(text);
    InternalError(file, line, located);
}

void CSError::AssertAt(const char* vhdlFile, int vhdlLine, const char* file, int line,
                       const char* cond, const char* text)
{
    CString located = VhdlLocationPrefix(vhdlFile, vhdlLine);
    located += OrEmpty(text);
    Assert(file, line, cond, located);
}

void CSError::InternalError(const char* file, int line, const char* text)
{
    MsgInternalError.PrintSourceL(file, line, OrEmpty(text));
}

void CSError::Assert(const char* file, int line, const char* cond, const char* text)
{
    MsgAssert.PrintSourceL(file, line, OrEmpty(cond), OrEmpty(text));
}

void CSSafeExit(int status)
{
    // The installed pointer is read once; when it is null, CSSafeExit just returns.
    if (CSSafeExitFunc function = g_exitFunction)
        function(status);
}

void CSSetSafeExitFunc(CSSafeExitFunc function)
{
    g_exitFunction = function;
}

CSSafeExitFunc CSGetSafeExitFunc()
{
    return g_exitFunction;
}
