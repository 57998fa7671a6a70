// The run-time support routines that instructions call: the range record tests, the
// run-time error reports of VHDL code, the pause and step handshake with the controlling
// thread, and the statement and call-stack reports.
#pragma once

#include <ostream>

#include "Common/CSError.h"
#include "Platform/BaseTypes.h"
#include "Platform/CString.h"
#include "VhdlVM/CSFrameSlot.h"

class CSElabInfo;
class CSRTStack;
class CSStatement;
class CSSymbol;

// A range record in a frame: three slots left bound, direction (1 to, -1 downto, 0 null)
// and right bound. It is null for direction 0, and for a direction that does not reach
// from the left to the right bound; any other direction counts as not null.
inline bool CSRTRangeIsNull(const DWORD *range)
{
    const int32_t left = CSFrameSlot::GetInt(range);
    const int32_t direction = CSFrameSlot::GetInt(range + 1);
    const int32_t right = CSFrameSlot::GetInt(range + 2);
    return direction == 0 || (direction == 1 && left > right) || (direction == -1 && left < right);
}

// Whether value lies in a range record: never in a null range (LRM 93 3.1), else between
// the bounds, either of them the lower.
inline bool CSRTRangeContains(const DWORD *range, int32_t value)
{
    if (CSRTRangeIsNull(range))
        return false;
    const int32_t left = CSFrameSlot::GetInt(range);
    const int32_t right = CSFrameSlot::GetInt(range + 2);
    return left <= right ? left <= value && value <= right : right <= value && value <= left;
}

// The run-time error of VHDL code: reports the message (an Error-severity CSSIM object)
// with the format's arguments at the current statement, prints the VHDL call stack (20
// levels at most) to standard output and throws a CSSimException of the kind. Never
// returns.
[[noreturn]] void CSRTRunTimeError(const CSError &message, int kind, ...);
// The levels of the call stack that a run-time error prints.
constexpr int kCSRTReportLevels = 20;

// Reports the message (a warning of VHDL code, or an error that a caller follows with
// more) with the format's arguments at the current statement; the run goes on. The
// variadic part takes the message by pointer: va_start on a reference is undefined.
void CSRTRunTimeWarningOf(const CSError *message, ...);
template <typename... Args> void CSRTRunTimeWarning(const CSError &message, Args... args)
{
    CSRTRunTimeWarningOf(&message, args...);
}

// A negative WAIT FOR delay: CSSIM0009 and the negative-delay CSSimException.
[[noreturn]] void CSRTNegativeTimeoutError();

// A REAL outside the integer range of a conversion: CSSIM0024 "Value %f out of range
// (%f, %f)" and the range-check CSSimException.
[[noreturn]] void CSRTConversionRangeError(double value, double low, double high);

// Arithmetic errors: CSSIM0025 "Math error: %s" with "Divide by zero" (kind 3), with
// "Integer overflow in division" (kind 0), or with "Negative exponent not allowed on
// integer" (kind 4).
[[noreturn]] void CSRTDivideByZeroError();
[[noreturn]] void CSRTDivisionOverflowError();
[[noreturn]] void CSRTNegativeExponentError();
// An INTEGER or physical result outside the 32-bit or 64-bit range: CSSIM0025 with
// "Integer overflow" or "Physical overflow", and the range-check CSSimException (kind 0).
[[noreturn]] [[gnu::cold]] void CSRTIntegerOverflowError();
[[noreturn]] [[gnu::cold]] void CSRTPhysicalOverflowError();
// A REAL result past the largest floating point value: CSSIM0025 with "Real overflow".
[[noreturn]] [[gnu::cold]] void CSRTRealOverflowError();

// The internal error with the text for code that the code generator cannot have made (an
// operand of the wrong kind, a count that does not fit); never returns.
[[noreturn]] void CSRTInconsistentCode(const char *text);

// The internal error "Could not find composite" for a composite operand that is null.
[[noreturn]] void CSRTMissingComposite();

// A function body ended without RETURN: CSSIM0043 "Function '%s' terminated without
// executing a RETURN statement." for the subprogram of info ("??unknown??" when info is
// no subprogram's), the call stack, and the missing-return CSSimException.
[[noreturn]] void CSRTMissingReturnError(CSElabInfo *info);
// "Error: Subroutine stack corrupted...aborting" and the call stack, on standard output;
// the caller then ends the program.
void CSRTReportStackCorrupted();

// ---------------------------------------------------------------------------------------
// Pausing and stepping. The simulation thread and the controlling thread (the front end)
// meet through CSRTKernel::UserBreakInitiated (0 run, 1 pause requested, 2 paused) and
// CSRTKernel::UserStepType: the controller requests a pause with 1 and waits for 2; it
// releases the pause by setting the step type and then 0. Code words (breakpoints) are
// written only while the simulation is paused.

// At a statement marker with a pause requested: reports the stop with the breakpoint
// message (which is then cleared), waits for the controller and takes the new step-into
// flag.
void CSRTPauseAtMarker(const char *&message, int &stepInto);
// The simulation has paused (unless the request was withdrawn meanwhile): tells the front
// end, when there is one, with the message or null.
void CSRTPauseReport(const char *message);
// Flushes the open VHDL files and waits (polling every millisecond) until the controller
// releases the pause (a new request counts as a release); then applies the step type: 1 step into (returns 1: the next call
// pauses at its first statement), 2 step over, 3 step out (the pause waits for the return
// from the current subprogram), 4 terminate (throws the user-terminate CSSimException);
// anything else runs on. The wait also ends, running on, when no controller is there any
// more (no front end installed, or it is no longer active).
int CSRTWaitForUser();

// ---------------------------------------------------------------------------------------
// Statements and call stacks

// The statement of a marker (null: CSCurrentStatement); null for a marker of a
// declaration, whose symbol then goes to symbol (when given), and for no marker.
CSStatement *CSRTGetCurrentStatement(CSSymbol **symbol, const short *marker = nullptr);
// One line per level of the stack (null: CSCurrentStack), the running statement first:
// prefix (null: "    At "), the source file, ": (line N)", then "        Instance = " and
// the record's name. More than maxLevel + 1 levels end with the prefix and "...".
void CSRTPrintCallStack(std::ostream &out, int maxLevel, const char *prefix = nullptr,
                        CSRTStack *stack = nullptr);
// The levels for the front end, one line each: prefix, then separator-separated the
// record's name, its region handle and, for a statement with a line, the file number and
// the line. Nothing without a front end. Returns the levels written (maxLevel when more
// remained).
int CSRTPrintCallStackCompact(std::ostream &out, int maxLevel, char separator, const char *prefix,
                              CSRTStack *stack = nullptr);
// The call stack of the running code on standard output, 20 levels at most.
void CSRTPrintTraceback();
// The instance name of a record for the reports, ":tb(behav):u1@dut(rtl):p:";
// "Not Available" for none.
CString CSRTGetInstanceName(const CSElabInfo *info);
