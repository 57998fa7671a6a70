// The timing services that top-level elaboration calls once the hierarchy exists: SDF
// annotation and the VITAL negative timing constraints. The SDF files are read (Attach),
// but annotating them onto the hierarchy is not built into this release: every request is
// a counted error, so a design is never run without the timing it was given.
#include "Common/CSError.h"
#include "Sdf/CSSdfSpec.h"
#include "VhdlVM/CSElabInfo.h"

namespace {

const CSError MsgSdfNotBuilt(CSErr_Error, "CSSDF0100",
                             "SDF back-annotation is not available in this release: cannot "
                             "annotate '%s' from file '%s'");

} // namespace

int CSElabInfo::SdfAnnotate(CSSdfSpecArray *specs)
{
    if (!specs)
        return 1;
    for (int i = 0; i < specs->GetSize(); ++i)
        MsgSdfNotBuilt.PrintSource(nullptr, static_cast<const char *>(specs->GetAt(i)->GetInstPath()),
                                   static_cast<const char *>(specs->GetAt(i)->GetFileName()));
    return specs->IsEmpty() ? 1 : 0;
}

void CSElabInfo::CalcNegConstraints() {}
