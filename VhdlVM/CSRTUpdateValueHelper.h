// CSRTUpdateValueHelper: the update strategy of a scalar signal, through which drivers and
// the kernel's update passes reach the signal's driving and effective values; the families
// of shared helpers that signals choose from.
#pragma once

#include "Common/CSError.h"

class CSRTSignal;

// A stateless strategy chosen once per signal when its net is fixed; signals share the
// instances. Every update is one virtual call.
class CSRTUpdateValueHelper {
public:
    virtual ~CSRTUpdateValueHelper() = default;
    // True only for the wrapper of a forced signal.
    virtual int IsForceHelper() const { return 0; }
    // Makes the stored driving value the signal's effective (current) value.
    virtual void UpdateEffectiveValue(CSRTSignal *signal)
    {
        CSINTERR("bad call to update eff. value");
    }
    // Computes and stores the signal's new driving value. value points at the new value
    // of the signal's only source, or is null.
    virtual void UpdateDrivingValue(CSRTSignal *signal, void *value) = 0;
};

// The helper families (CSRTHelperFamilies.def).
enum CSRTHelperFamily : int {
#define CSRT_HELPER_FAMILY(family) CSHelper_##family,
#include "VhdlVM/CSRTHelperFamilies.def"
#undef CSRT_HELPER_FAMILY
    CSHelper_Count
};

// The one shared instance of a family's class for upper type A (0 no upper connection,
// 1 through the upper signal's helper, 2 stored straight into the upper signal, 3 through
// the connection), B (1: the signal has implicit signals) and C (1: an accelerated
// composite driver writes the signal's driving value).
CSRTUpdateValueHelper *CSRTGetUpdateHelper(CSRTHelperFamily family, int upperType, int implicits,
                                           int accelerated);
