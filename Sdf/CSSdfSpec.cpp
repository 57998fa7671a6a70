// The SDF requests of the simulator's command line.
#include "Sdf/CSSdfSpec.h"

#include "Common/CSError.h"
#include "Common/CSPathUtil.h"

namespace {

const CSError MsgSdfNotBuilt(CSErr_Error, "CSSDF0100",
                             "SDF back-annotation is not available in this release: cannot "
                             "annotate '%s' from file '%s'");

} // namespace

// A null instance path becomes the empty string, so GetInstPath can always be printed.
CSSdfSpec::CSSdfSpec(const char *instPath, const char *fileName, CSSdfEType type)
    : m_instPath(instPath ? instPath : ""), m_fileName(CSPathString(CSCleanUpPathName(fileName))),
      m_type(type)
{
}

CSSdfSpecArray::~CSSdfSpecArray()
{
    for (int i = 0; i < GetSize(); ++i)
        delete GetAt(i);
}

void CSSdfSpecArray::Attach()
{
    // Each request is reported with its instance path and file name, as a counted error, and then
    // deleted.
    for (int i = 0; i < GetSize(); ++i) {
        const CSSdfSpec *request = GetAt(i);
        MsgSdfNotBuilt.PrintSource(nullptr, static_cast<const char *>(request->GetInstPath()),
                                   static_cast<const char *>(request->GetFileName()));
        delete request;
    }
    // RemoveAll clears the pointers just deleted, so the destructor, which deletes every element,
    // finds nothing left to delete twice.
    RemoveAll();
}
