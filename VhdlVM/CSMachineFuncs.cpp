// The run-time support routines of the instructions and the run-time messages they raise.
#include "VhdlVM/CSMachineFuncs.h"

#include <cstdarg>
#include <cstdlib>

#include "VhdlVM/CSSimException.h"

namespace {

const CSError MsgRealOutOfRange(CSErr_Error, "CSSIM0024", "Value %f out of range (%f, %f)");
const CSError MsgMathError(CSErr_Error, "CSSIM0025", "Math error: %s");
const CSError
    MsgNegativeTimeout(CSErr_Error, "CSSIM0009",
                       "Timeout expression produced a negative time value in WAIT statement");

} // namespace

void CSRTRunTimeError(const CSError &message, int kind, ...)
{
    va_list args;
    va_start(args, kind);
    message.ReportV(nullptr, CSError::kNoLine, 0, 0, args);
    va_end(args);
    throw CSSimException(kind);
}

void CSRTConversionRangeError(double value, double low, double high)
{
    CSRTRunTimeError(MsgRealOutOfRange, CSSimException::RangeCheck, value, low, high);
}

void CSRTDivideByZeroError()
{
    CSRTRunTimeError(MsgMathError, CSSimException::DivideByZero, "Divide by zero");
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

void CSRTMissingComposite()
{
    CSINTERR("Could not find composite");
    std::abort(); // an exit function that returns must not let the run go on
}
