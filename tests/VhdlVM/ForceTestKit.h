// The simulator front end's forcing driver of an integer signal, as the force tests need
// it: applying a force value at once and releasing the signal when the force ends.
#pragma once

#include "VhdlVM/CSRTDriver.h"
#include "VhdlVM/CSRTSignal.h"

namespace kerneltest {

class ForcingDriver : public CSRTDriver4 {
public:
    // original: the value the driver has without the force.
    ForcingDriver(CSRTSignal *signal, int value, int original = 0)
        : CSRTDriver4(signal, nullptr, value), m_signal(signal), m_original(original)
    {
    }
    int IsForceDriver() const override { return 1; }
    int GetOrigValue() const override { return m_original; }
    // The force ends: the signal is released.
    void RemoveForce(CSForceWaveDescr *) override { m_signal->UnSetForceHelper(); }

    // What the force command does to apply a value at once.
    void Apply(int type, int value)
    {
        SetValue(value);
        SetForceType(type);
        m_signal->SetForceHelper(this);
        m_signal->SetForcedFlag();
        m_signal->UpdateDrivingValue(nullptr);
    }

private:
    CSRTSignal *m_signal; // the forced signal
    int m_original;
};

} // namespace kerneltest
