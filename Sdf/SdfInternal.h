// What the files of the SDF annotation share.
#pragma once

#include "VhdlVM/CSElabInfo.h"

// The interned lower-case form of an interned name; a null name and an extended identifier
// (leading backslash) come back unchanged. Computed once per name for the process.
const char *SdfLowerName(const char *name);
// Notes that an entry of another instance's cell wrote into the instance's generics (an
// INTERCONNECT to a load below it), so that no copy of values stands in for it.
void SdfNoteForeignWrite(const CSElabInfo *instance);

// Calls visit for the record and every instance of the hierarchy below it (duplicates of a
// specialisation included, each with its own record).
template <class Visit>
void SdfForEachInstance(CSElabInfo *record, const Visit &visit)
{
    visit(record);
    for (int i = 0; i < record->GetNumComponents(); ++i) {
        if (CSElabInfo *child = record->GetComponentInfo(i))
            SdfForEachInstance(child, visit);
    }
}
