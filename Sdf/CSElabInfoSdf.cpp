// The timing services that top-level elaboration calls once the hierarchy exists: SDF
// annotation and the VITAL negative timing constraints. No SDF reader or VITAL timing
// calculation is built into this release: CSSdfSpecArray::Attach has refused every SDF
// file already (a counted error), so nothing is left to annotate, and no instance carries
// negative-constraint generics that this release computes.
#include "Sdf/CSSdfSpec.h"
#include "VhdlVM/CSElabInfo.h"

int CSElabInfo::SdfAnnotate(CSSdfSpecArray *specs)
{
    return !specs || specs->IsEmpty() ? 1 : 0;
}

void CSElabInfo::CalcNegConstraints() {}
