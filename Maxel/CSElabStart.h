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

// The end of the design in a process that ends next, as the batch run's: what others see
// happens (the kernel's files, list and waves closed, each library's staged saves committed
// and its lock released), but the libraries, their units and the records stay allocated, for
// the process's end hands back their memory whole at a fraction of the cost of freeing each
// object (the 16x16 torus bench: 7.6 M of its 93 M instructions outside the simulation).
// Under the address sanitizer everything is freed, so that the leak check sees each block go.
void EndDesignBeforeExit();

// The unit to elaborate for a unit name (an architecture or a configuration), or null after
// reporting why: the name is cut at its last '.', lower-cased, and an entity stands for its
// architecture compiled last.
CSDesignUnit *FindTopUnit(const char *unitName);

// CSVHE0048 for every override that elaboration did not apply, with its option's prefix.
void ReportUnusedOverrides(const CSGenericOverrides &overrides, const char *prefix);
