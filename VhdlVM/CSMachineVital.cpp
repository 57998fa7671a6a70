// The run-time support of the VITAL instructions: the composite signal of a value and the
// running record's objects.
#include "VhdlVM/CSMachineVital.h"

#include "Common/CSError.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSMachineFuncs.h"
#include "VhdlVM/CSRTComposite.h"
#include "VhdlVM/CSRTSignal.h"
#include "VhdlVM/CSVitalObjects.h"

CSRTSignal *CSRTFindCompositeSignal(const CSRTComposite *value)
{
    CSRTSignal **elements = nullptr;
    if (!value || value->GetNumSignals(elements) == 0 || !elements || !elements[0]) {
        CSINTERR("signal not found, NULL sized composite?");
        return nullptr;
    }
    return elements[0]->GetParent();
}

CSVitalObject *CSRTVitalObject(CSElabInfo *info, int position)
{
    CSVitalObject *object = info ? info->GetVitalObject(position) : nullptr;
    if (!object)
        CSRTInconsistentCode("Bad VITAL object index");
    return object;
}
