// CSRTVitalWireProcess: a concurrent call of an accelerated VITAL wire-delay procedure with
// static non-signal actuals, run as a process that lets its VITAL object schedule the
// delayed value whenever an input signal has an event.
#pragma once

#include "VhdlVM/CSRTProcess.h"

class CSVitalObject;

class CSRTVitalWireProcess : public CSRTProcessBase {
    DECLARE_DYNAMIC(CSRTVitalWireProcess)

public:
    // The object is the instance's VITAL object at objectIndex.
    CSRTVitalWireProcess(CSElabInfo *info, CSStatement *statement, int objectIndex);

    int IsVitalWire() const override { return 1; }
    // Runs the object on behalf of this process.
    void Run() override;
    // Lets the object absorb the wire into the output signal's net; 1 when it did.
    int CollapseWire() override;
    // The copy for a duplicated instance: the same index, its object found in the
    // duplicate's own list when first needed.
    CSRTProcessBase *DupElab(CSElabInfo *info) override;

    CSVitalObject *GetObject() const { return m_object; }
    int GetObjectIndex() const { return m_index; }
    // Finds the object when it has none and prepares it for this process when it can be.
    void OptimizeWire();

    // OptimizeWire on every VITAL wire process, last first (the kernel's PrepareRun).
    static void OptimizeWires();

private:
    CSRTVitalWireProcess(CSElabInfo *info, const CSRTVitalWireProcess *copied);
    // The object, fetched from the instance's list when missing; an index without object
    // is the internal error "Bad VITAL object index".
    CSVitalObject *Object();

    CSVitalObject *m_object; // the instance's; null in a copy until needed
    int m_index;             // in the instance's VITAL object list
};
