// CSSimException: the run-time failure of VHDL code that ends the current simulation run.
#pragma once

#include "Platform/CException.h"

// Thrown by value, after the message that explains it has been reported; the kernel and
// the front end catch it and end the run. The kind says what failed.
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

    explicit CSSimException(int kind) : m_kind(kind) {}

    int GetKind() const { return m_kind; }
    // The kind's text; empty for a kind outside the table.
    const char *what() const noexcept override;
    CString GetErrorMessage() const override { return CString(what()); }

private:
    int m_kind;
};
