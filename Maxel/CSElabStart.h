// The start of a simulation: the libraries set up, the top design unit found in the work
// library and elaborated with the command line's generic overrides and SDF files.
#pragma once

class CSDesignUnit;
class CSElabInfo;
class CSGenericOverrides;

// The top instance's record after a successful elaboration; null before.
extern CSElabInfo *ElaboratedTop;

// Once per process: returns the top instance's elaboration record, or null after the
// errors that explain why (counted in CSError::ErrorCount).
CSElabInfo *ElaborateTopDesign();

// Frees the design at the end of the process, in the order of ownership: the kernel's
// processes and signals, which point into the records' frames and code; the records no
// unit owns (the packages', the subprograms', shared copies) with the composites of their
// frames; then the libraries, whose architectures own the records of their instances.
void FreeDesign();

// The unit to elaborate for a unit name (an architecture or a configuration), or null after
// reporting why: the name is cut at its last '.', lower-cased, and an entity stands for its
// architecture compiled last.
CSDesignUnit *FindTopUnit(const char *unitName);

// CSVHE0048 for every override that elaboration did not apply, with its option's prefix.
void ReportUnusedOverrides(const CSGenericOverrides &overrides, const char *prefix);
