// The run-time support of the VITAL instructions (CSMachineVitalOps.h): the composite
// signal of a value and the running record's objects.
#pragma once

class CSElabInfo;
class CSRTComposite;
class CSRTSignal;
class CSVitalObject;

// The composite signal whose value a composite is: the parent of its first element
// signal. A composite without element signals is the internal error "signal not found,
// NULL sized composite?"; null then, and when the element has no parent.
CSRTSignal *CSRTFindCompositeSignal(const CSRTComposite *value);
// The running record's VITAL object at position; a position without object is broken
// code.
CSVitalObject *CSRTVitalObject(CSElabInfo *info, int position);
