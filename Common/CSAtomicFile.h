// CSAtomicFile: a file written under a temporary name beside its target and renamed over
// the target once complete, so that readers see the old file or the new one, never a part.
#pragma once

#include "Platform/CFile.h"
#include "Platform/CString.h"

class CSAtomicFile {
public:
    // Creates the temporary file, open for writing; throws CFileException when it cannot.
    explicit CSAtomicFile(const char *target);
    // Removes the temporary file unless it was committed.
    ~CSAtomicFile();
    CSAtomicFile(const CSAtomicFile &) = delete;
    CSAtomicFile &operator=(const CSAtomicFile &) = delete;

    CFile &GetFile() { return m_file; }
    const CString &GetTemporaryPath() const { return m_temporary; }
    // Closes the file; a failed close (data not written) throws. Closing twice is harmless.
    void Close();
    // Closes the file and renames it over the target; throws CFileException on failure.
    void Commit();

    // A new, empty file beside target, its name unused before; "" when none can be made.
    static CString CreateTemporaryBeside(const char *target);
    // Whether fileName (a name without directory) is a temporary name made for the target
    // name: "<target>.tmp<pid>.<serial>". A writer killed before its commit leaves one.
    static bool IsTemporaryNameOf(const char *fileName, const char *targetName);

private:
    CString m_target;
    CString m_temporary;
    CFile m_file;
    bool m_committed = false;
};
