// CSSdfSpec and CSSdfSpecArray: the SDF files that the simulator's -sdf options name, one
// request per option with the instance path it annotates and the value set (min, typ, max).
#pragma once

#include "Common/CSObject.h"
#include "Platform/CArray.h"
#include "Platform/CString.h"

// Which value of an SDF (min:typ:max) triple a run uses.
enum CSSdfEType : int32_t {
    CSSdf_Min = 0,
    CSSdf_Typ = 1,
    CSSdf_Max = 2,
};

// One -sdf request: the instance path as given (may be empty; "/" is the top of the
// design), the file name cleaned with CSCleanUpPathName, and the value set.
class CSSdfSpec : public CSObject {
public:
    CSSdfSpec(const char *instPath, const char *fileName, CSSdfEType type);
    CSSdfSpec(const CSSdfSpec &) = delete;
    CSSdfSpec &operator=(const CSSdfSpec &) = delete;

    const CString &GetInstPath() const { return m_instPath; }
    const CString &GetFileName() const { return m_fileName; }
    CSSdfEType GetSdfType() const { return m_type; }

private:
    CString m_instPath;
    CString m_fileName;
    CSSdfEType m_type;
};

// The requests of one run in command-line order; owns its requests.
class CSSdfSpecArray : public CArray<CSSdfSpec *, CSSdfSpec *> {
public:
    CSSdfSpecArray() = default;
    CSSdfSpecArray(const CSSdfSpecArray &) = delete;
    CSSdfSpecArray &operator=(const CSSdfSpecArray &) = delete;
    ~CSSdfSpecArray() override;

    // Loads the file of every request. No SDF reader is built into this release, so a design
    // cannot be annotated: every request is reported as a counted error (CSSDF0100) and
    // removed, and the caller, seeing the count, does not run the design unannotated.
    void Attach();
};
