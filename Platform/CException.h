// CException and its kinds. Exceptions are thrown and caught by value
// (catch (const CArchiveException& e)); nothing needs deleting.
#pragma once

#include <exception>

#include "Platform/CString.h"

class CException : public std::exception {
public:
    CException() = default;
    ~CException() override = default;
    const char* what() const noexcept override { return "class library exception"; }
    // The message text of the exception, as the class library words it.
    virtual CString GetErrorMessage() const { return CString(what()); }
};

class CMemoryException : public CException {
public:
    const char* what() const noexcept override { return "out of memory"; }
};

class CNotSupportedException : public CException {
public:
    const char* what() const noexcept override { return "operation not supported"; }
};

class CFileException : public CException {
public:
    enum Cause {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };

    explicit CFileException(int cause = none, int osError = 0, const char* fileName = nullptr)
        : m_cause(cause), m_lOsError(osError), m_strFileName(fileName)
    {}
    const char* what() const noexcept override;
    CString GetErrorMessage() const override;
    // The cause for an errno value of a failed file operation.
    static int OsErrorToException(int osError);

    int m_cause;
    int m_lOsError;         // errno of the failed call, 0 when none
    CString m_strFileName;  // the file concerned, may be empty
};

class CArchiveException : public CException {
public:
    enum Cause {
        none,
        genericException,
        readOnly,
        endOfFile,
        writeOnly,
        badIndex,
        badClass,
        badSchema
    };

    explicit CArchiveException(int cause = none, const char* archiveName = nullptr)
        : m_cause(cause), m_strFileName(archiveName)
    {}
    const char* what() const noexcept override;
    CString GetErrorMessage() const override;

    int m_cause;
    CString m_strFileName; // the archive's file, may be empty
};
