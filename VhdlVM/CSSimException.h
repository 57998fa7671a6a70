// CSSimException: the run-time failure of VHDL code that ends the current simulation run.
#pragma once

#include "Platform/BaseTypes.h"
#include "Platform/CException.h"

class CSRTStack;

// Thrown by value, after the message that explains it has been reported; the kernel and
// the front end catch it and end the run. The kind says what failed; the stack is the
// interpreter's call stack at the failure, which the interpreter keeps for the reports
// of the catchers.
class CSSimException : public CException {
public:
    enum Kind : int {
        RangeCheck = 0,
        IndexOrDirection = 1,
        SizeMismatch = 2,
        DivideByZero = 3,
        NegativeExponent = 4,
        NegativeDelay = 5,
        AssertFailure = 6,
        IllegalWait = 7,
        UserAbort = 8,
        BadAccess = 9,
        BadFile = 10,
        FileIo = 11,
        MissingReturn = 12,
        UserTerminate = 13,
    };

    // Takes the interpreter's current call stack (CSCurrentStack; null outside calls) and
    // flushes every FILE open for writing.
    explicit CSSimException(int kind);

    int GetKind() const { return m_kind; }
    CSRTStack *GetStack() const { return m_stack; }
    // The kind's text; empty for a kind outside the table.
    const char *what() const noexcept override;
    CString GetErrorMessage() const override { return CString(what()); }
    // Copies the kind's text into buffer, cut to maxLength - 1 characters and always
    // terminated, and returns 1; returns 0 (buffer empty when there is room) for a kind
    // outside the table, and 0 without a buffer or room. helpContext, when given, is 0.
    BOOL GetErrorMessage(char *buffer, UINT maxLength, UINT *helpContext = nullptr) const;

private:
    int m_kind;
    CSRTStack *m_stack; // not owned
};
