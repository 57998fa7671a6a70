// CSRTForceDriverHelper: the update strategy of a forced scalar signal, which lets the
// forcing driver of the simulator front end decide the signal's driving value: a freeze
// holds it, a deposit lasts until the next transaction of another source, a drive joins
// the signal's sources.
#pragma once

#include <cstdint>

#include "VhdlVM/CSRTUpdateValueHelper.h"

class CSRTDriver;

// Force types of a forcing driver (bits 2-7 of its state word).
enum CSForceTypeValue : int {
    CSForce_Freeze = 1,
    CSForce_Deposit = 2,
    CSForce_Drive = 3, // an extra source of a resolved signal
};

// Owned by the forced signal, in place of its shared helper, from SetForceHelper to
// UnSetForceHelper.
class CSRTForceDriverHelper : public CSRTUpdateValueHelper {
public:
    CSRTForceDriverHelper(CSRTDriver *forceDriver, uint16_t savedFlags)
        : m_forceDriver(forceDriver), m_savedFlags(savedFlags)
    {
    }

    int IsForceHelper() const override { return 1; }
    void UpdateEffectiveValue(CSRTSignal *signal) override;
    // A force value applied now (the signal's forced flag) takes effect by the force type;
    // a transaction of another source changes the value unless the signal is frozen.
    void UpdateDrivingValue(CSRTSignal *signal, void *value) override;

    CSRTDriver *GetForceDriver() const { return m_forceDriver; }
    // Bits 0-15 of the signal's flags when the force began.
    uint16_t GetSavedFlags() const { return m_savedFlags; }

private:
    // The generic driving update with the driver type that sources sources give.
    static void UpdateFromSources(CSRTSignal *signal, int sources);

    CSRTDriver *m_forceDriver; // the front end's; not owned
    uint16_t m_savedFlags;
};
