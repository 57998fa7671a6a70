// Elaboration and runs of a flat architecture that the analyser read from VHDL text, for
// inspections of ElaborateAnalysed (they run in its child, after the packages): the
// architecture's declarations, its blocks with their guards and its processes are
// elaborated into a record of their own the way the specialisation of an architecture
// without generics, generates or instances does, and the kernel runs the result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CSArchitecture;
class CSElabInfo;

namespace elabtest {

// A record of its own, named name, for the architecture: the declarations of its entity's
// region, then of its own, generated into the prolog section and not yet run.
CSElabInfo *DeclarationsRecord(CSArchitecture *arch, const char *name);

// What the elaboration of the architecture left to inspect.
struct ElaboratedArch {
    CSElabInfo *record = nullptr; // null when the unit is missing
    // For each process statement, block guard or S'DELAYED signal in order of elaboration,
    // "-- <label or kind>" and the prolog instructions it generated (as CodeListing lists
    // them), before they ran.
    std::string prologs;
};

// Elaborates the last analysed architecture of entity top of work (no ports, no generics);
// a labelled process's objects print as ":top:label:name".
ElaboratedArch ElaborateArchitecture();

// Prepares the kernel for the elaborated design and runs it until stopNs nanoseconds (or
// the end of events).
void RunDesign(int64_t stopNs);

// The objects of the record's regions with their values, one a line ("" without record).
std::string RecordObjects(const CSElabInfo *record);

// The run-time processes of the record in the order made: each one's class name (the
// template arguments of a wire included) and whether it is marked dynamic ("dyn"),
// postponed ("postponed") or guard ("guard"), blank-separated, one process a line.
std::string ProcessKinds(const CSElabInfo *record);

// The code of the record's i-th process that runs code, up to its sentinel, as
// CodeListing lists it; "" when there is none.
std::string ProcessCode(const CSElabInfo *record, int i);

} // namespace elabtest
