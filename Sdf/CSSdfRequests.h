// CSSdfSpec and CSSdfSpecArray: the SDF files that the simulator's -sdf options name, one
// request per option with the instance path it annotates and the value set (min, typ, max),
// and the loading of their files.
#pragma once

#include "Common/CSObject.h"
#include "Platform/CArray.h"
#include "Platform/CString.h"
#include "Sdf/CSSdfHashedObject.h"

class CSSdfData;

// One -sdf request: the instance path as given (may be empty; "/" is the top of the
// design), the file name cleaned with CSCleanUpPathName, the value set, and the file's
// data once attached. The request holds a counted reference to the data.
class CSSdfSpec : public CSObject {
public:
    CSSdfSpec(const char *instPath, const char *fileName, CSSdfEType type);
    ~CSSdfSpec() override;
    CSSdfSpec(const CSSdfSpec &) = delete;
    CSSdfSpec &operator=(const CSSdfSpec &) = delete;

    const CString &GetInstPath() const { return m_instPath; }
    const CString &GetFileName() const { return m_fileName; }
    CSSdfEType GetSdfType() const { return m_type; }
    CSSdfData *GetSdfData() const { return m_data; }
    // Holds data (null: none) instead of the data held so far.
    void Attach(CSSdfData *data);

private:
    CString m_instPath;
    CString m_fileName;
    CSSdfEType m_type;
    CSSdfData *m_data = nullptr; // counted reference
};

// The requests of one run in command-line order; owns its requests.
class CSSdfSpecArray : public CArray<CSSdfSpec *, CSSdfSpec *> {
public:
    CSSdfSpecArray() = default;
    CSSdfSpecArray(const CSSdfSpecArray &) = delete;
    CSSdfSpecArray &operator=(const CSSdfSpecArray &) = delete;
    ~CSSdfSpecArray() override;

    // Loads the file of every request through the cache of files read: requests with the
    // same file and value set share one load. A request whose file cannot be read or is
    // rejected is removed (its messages were printed by the reader); cached files that no
    // request took are freed.
    void Attach();
};
