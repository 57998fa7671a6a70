// The run-time support routines of the instructions and the run-time messages they raise,
// the pause handshake and the statement and call-stack reports.
#include "VhdlVM/CSMachineFuncs.h"

#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/CSSymbol.h"
#include "VhdlStmt/CSStatement.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSOpcodes.h"
#include "VhdlVM/CSPtrTable.h"
#include "VhdlVM/CSRTFile.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTStack.h"
#include "VhdlVM/CSRunCode.h"
#include "VhdlVM/CSSimException.h"

namespace {

const CSError MsgRealOutOfRange(CSErr_Error, "CSSIM0024", "Value %f out of range (%f, %f)");
const CSError MsgMathError(CSErr_Error, "CSSIM0025", "Math error: %s");
const CSError
    MsgNegativeTimeout(CSErr_Error, "CSSIM0009",
                       "Timeout expression produced a negative time value in WAIT statement");
const CSError MsgMissingReturn(CSErr_Error, "CSSIM0043",
                               "Function '%s' terminated without executing a RETURN statement.");

// Where a marked statement or declaration lies; no file for one the analyser did not make.
struct SourceLocation {
    const char *file = nullptr;
    int line = 0;
    unsigned fileNo = 0;
};

SourceLocation LocationOfMarker(const short *marker)
{
    SourceLocation location;
    if (!marker)
        return location;
    CSSymbol *symbol = nullptr;
    if (const CSStatement *statement = CSRTGetCurrentStatement(&symbol, marker)) {
        location.line = statement->GetLineNo();
        location.file = statement->GetSourceFile();
        location.fileNo = statement->GetSourceFileNo();
    } else if (symbol) {
        location.line = symbol->GetLineNo();
        location.file = symbol->GetSourceFile();
        location.fileNo = symbol->GetSourceFileNo();
    }
    return location;
}

// One level of a call stack: a statement marker and the record it ran in.
struct StackLevel {
    const short *marker;
    const CSElabInfo *info;
};

// Calls visit(level) for the running level and each caller, innermost first, while the
// count stays within maxLevel; returns the levels visited, -1 when more remained past
// maxLevel. Nothing runs without a statement and a stack; a caller whose statement has
// no marker is still a level.
template <class Visit> int WalkStack(int maxLevel, CSRTStack *stack, Visit visit)
{
    StackLevel level{CSCurrentStatement, CSCurrentElabInfo};
    CSRTStackItem *item = stack ? stack->GetTop() : nullptr;
    int count = 0;
    for (bool more = level.marker || item; more; ++count) {
        if (count > maxLevel)
            return -1;
        visit(level);
        more = item != nullptr;
        if (item) {
            level = {item->GetLastLine(), item->GetElabInfo()};
            item = item->GetPrev();
        }
    }
    return count;
}

// The statement's location, for the report of a run-time error.
void ReportAtCurrentStatement(const CSError &message, va_list args)
{
    const SourceLocation location = LocationOfMarker(CSCurrentStatement);
    const bool located = location.file && location.line > 0;
    message.ReportV(located ? location.file : nullptr, located ? CSError::kLine : CSError::kNoLine,
                    location.line, 0, args);
}

} // namespace

void CSRTRunTimeError(const CSError &message, int kind, ...)
{
    va_list args;
    va_start(args, kind);
    ReportAtCurrentStatement(message, args);
    va_end(args);
    CSRTPrintCallStack(std::cout, kCSRTReportLevels);
    throw CSSimException(kind);
}

void CSRTRunTimeWarningOf(const CSError *message, ...)
{
    va_list args;
    va_start(args, message);
    ReportAtCurrentStatement(*message, args);
    va_end(args);
}

void CSRTConversionRangeError(double value, double low, double high)
{
    CSRTRunTimeError(MsgRealOutOfRange, CSSimException::RangeCheck, value, low, high);
}

void CSRTDivideByZeroError()
{
    CSRTRunTimeError(MsgMathError, CSSimException::DivideByZero, "Divide by zero");
}

void CSRTDivisionOverflowError()
{
    CSRTRunTimeError(MsgMathError, CSSimException::RangeCheck, "Integer overflow in division");
}

void CSRTIntegerOverflowError()
{
    CSRTRunTimeError(MsgMathError, CSSimException::RangeCheck, "Integer overflow");
}

void CSRTPhysicalOverflowError()
{
    CSRTRunTimeError(MsgMathError, CSSimException::RangeCheck, "Physical overflow");
}

void CSRTRealOverflowError()
{
    CSRTRunTimeError(MsgMathError, CSSimException::RangeCheck, "Real overflow");
}

void CSRTNegativeExponentError()
{
    CSRTRunTimeError(MsgMathError, CSSimException::NegativeExponent,
                     "Negative exponent not allowed on integer");
}

void CSRTNegativeTimeoutError()
{
    CSRTRunTimeError(MsgNegativeTimeout, CSSimException::NegativeDelay);
}

void CSRTInconsistentCode(const char *text)
{
    CSINTERR(text);
    std::abort(); // an exit function that returns must not let the run go on
}

void CSRTMissingComposite()
{
    CSRTInconsistentCode("Could not find composite");
}

void CSRTMissingReturnError(CSElabInfo *info)
{
    const CSSymbol *subprogram = info && info->IsSubprogram() ? info->GetSubprogram() : nullptr;
    MsgMissingReturn.PrintSymbol(subprogram, subprogram ? subprogram->GetNameStr() : "??unknown??");
    CSRTPrintCallStack(std::cout, kCSRTReportLevels);
    throw CSSimException(CSSimException::MissingReturn);
}

void CSRTReportStackCorrupted()
{
    std::cout << "Error: Subroutine stack corrupted...aborting" << std::endl;
    CSRTPrintTraceback();
}

// ---------------------------------------------------------------------------------------
// Pausing and stepping

namespace {

// Takes a pause request (1) as the pause (2); a request the controller withdrew meanwhile
// (0) stays withdrawn and a pause stays a pause. What the VHDL code wrote so far is in its
// files before the controller can see the pause.
void EnterPause()
{
    CSRTFile::FlushAll();
    int request = 1;
    CSRTKernel::UserBreakInitiated.compare_exchange_strong(request, 2, std::memory_order_acq_rel);
}

// Whether anybody can release a pause: a front end that is installed and active.
bool ControllerPresent()
{
    CSGuiFeedBack *gui = CSRTKernel::GuiInteract;
    return gui && gui->IsActive();
}

} // namespace

void CSRTPauseAtMarker(const char *&message, int &stepInto)
{
    CSRTPauseReport(message);
    message = nullptr;
    stepInto = CSRTWaitForUser();
}

void CSRTPauseReport(const char *message)
{
    EnterPause();
    if (CSGuiFeedBack *gui = CSRTKernel::GuiInteract)
        gui->ReportStop(message);
}

int CSRTWaitForUser()
{
    std::atomic<int> &request = CSRTKernel::UserBreakInitiated;
    std::atomic<int> &stepType = CSRTKernel::UserStepType;
    EnterPause();
    // Released: 0, or already 1 when the controller asked for the next pause before this
    // thread saw the release; that request then pauses at the next statement.
    while (request.load(std::memory_order_acquire) == 2) {
        if (!ControllerPresent()) {
            stepType.store(CSRTKernel::SimRun, std::memory_order_relaxed);
            request.store(0, std::memory_order_release);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    switch (stepType.load(std::memory_order_acquire)) {
    case CSRTKernel::SimStepInto:
        stepType.store(CSRTKernel::SimRun, std::memory_order_relaxed);
        request.store(1, std::memory_order_release);
        return 1;
    case CSRTKernel::SimStepOver:
        stepType.store(CSRTKernel::SimRun, std::memory_order_relaxed);
        request.store(1, std::memory_order_release);
        return 0;
    case CSRTKernel::SimStepOut:
        stepType.store(CSRTKernel::SimRun, std::memory_order_relaxed);
        if (!CSCurrentStack)
            request.store(1, std::memory_order_release);
        else if (CSRTStackItem *caller = CSCurrentStack->GetTop())
            caller->SetBreak();
        return 0;
    case CSRTKernel::SimAbort:
        throw CSSimException(CSSimException::UserTerminate);
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------
// Statements and call stacks

CSStatement *CSRTGetCurrentStatement(CSSymbol **symbol, const short *marker)
{
    if (symbol)
        *symbol = nullptr;
    if (!marker)
        marker = CSCurrentStatement;
    if (!marker || !CSIsMarker(marker[0]))
        return nullptr;
    const DWORD index = static_cast<uint16_t>(marker[1]) |
                        (static_cast<DWORD>(static_cast<uint16_t>(marker[2])) << 16);
    auto *marked = static_cast<CSObject *>(CSPtrTable::Get(index));
    if (auto *statement = dynamic_cast<CSStatement *>(marked))
        return statement;
    if (symbol)
        *symbol = dynamic_cast<CSSymbol *>(marked);
    return nullptr;
}

void CSRTPrintCallStack(std::ostream &out, int maxLevel, const char *prefix, CSRTStack *stack)
{
    if (!prefix)
        prefix = "    At ";
    const int levels =
        WalkStack(maxLevel, stack ? stack : CSCurrentStack, [&](const StackLevel &level) {
            const SourceLocation at = LocationOfMarker(level.marker);
            if (at.file && at.line > 0)
                out << prefix << at.file << ": (line " << at.line << ")\n";
            out << "        Instance = "
                << static_cast<const char *>(CSRTGetInstanceName(level.info)) << "\n";
        });
    if (levels < 0)
        out << prefix << "...\n";
    out.flush();
}

int CSRTPrintCallStackCompact(std::ostream &out, int maxLevel, char separator, const char *prefix,
                              CSRTStack *stack)
{
    CSGuiFeedBack *gui = CSRTKernel::GuiInteract;
    if (!gui)
        return 0;
    const int levels =
        WalkStack(maxLevel, stack ? stack : CSCurrentStack, [&](const StackLevel &level) {
            out << (prefix ? prefix : "") << separator
                << static_cast<const char *>(CSRTGetInstanceName(level.info)) << separator
                << gui->GetRegionHandle(const_cast<CSElabInfo *>(level.info));
            const SourceLocation at = LocationOfMarker(level.marker);
            if (at.line > 0)
                out << separator << at.fileNo << separator << at.line;
            out << "\n";
        });
    out.flush();
    return levels < 0 ? maxLevel : levels;
}

void CSRTPrintTraceback()
{
    CSRTPrintCallStack(std::cout, kCSRTReportLevels);
}

CString CSRTGetInstanceName(const CSElabInfo *info)
{
    if (!info)
        return CString("Not Available");
    // The labelled regions inside the record, then the instances around it.
    CString name;
    if (const CSSymTable *scope = info->GetScope())
        scope->GetInstName(name);
    info->GetInstName(name);
    return name;
}
