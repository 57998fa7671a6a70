// CSRTUpdateValueHelper: the update strategy of a scalar signal, through which drivers and
// the kernel's update passes reach the signal's driving and effective values.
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
