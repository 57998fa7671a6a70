// Source-file numbers and statement markers for the tests of the debug line table and of
// what reports at a line through it.
#pragma once

#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSPackage.h"

namespace rttest {

// The library model's number of a source file, as code generation would find it. The
// numbers are process-wide: tests that use them run in children.
inline int SourceNumber(const char *file)
{
    static CSLibrary library("dbg", ".");
    static CSPackage unit("dbg", &library);
    return unit.AddToSources(file, "dbg");
}

// Distinct statement-marker instructions; only their addresses matter.
inline const short *Marker(int n)
{
    static short code[2048];
    return &code[n];
}

} // namespace rttest
