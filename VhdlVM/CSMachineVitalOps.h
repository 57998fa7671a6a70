// The interpreter's cases of the VITAL instructions: binding an actual into a slot word of
// an object of the running record's VITAL objects, running an object's Execute and Init.
// Part of CSMachine.h, which includes it after the process instructions.
#pragma once

#include "VhdlVM/CSMachineVital.h"
#include "VhdlVM/CSVitalObjects.h"

namespace csmachine {

// clang-format off
#define CS_CONTROL(Name) \
    template <int W, int kLength> \
    inline const short *Name(const short *ip, Machine &m)
// clang-format on

// The slot word and the object come first, then the actual's storage operand.
template <int W> DWORD *VitalActual(const short *ip, const Machine &m)
{
    const Operands<W> op{ip + 2, m.frame, m.units};
    return op.S(0);
}

// Slot word i of object k := the address of the actual's slot.
CS_CONTROL(VitalArg)
{
    CSRTVitalObject(m.info, ip[2])->SetSlot(ip[1], VitalActual<W>(ip, m));
    return ip + kLength;
}

// Slot word i of object k := the scalar signal held in the slot before the actual's.
CS_CONTROL(VitalSigScalar)
{
    CSRTVitalObject(m.info, ip[2])->SetSlot(ip[1], CSRTSignalInSlot(VitalActual<W>(ip, m) - 1));
    return ip + kLength;
}

// The same for a composite signal, found through its value when the slot before is null.
CS_CONTROL(VitalSigComposite)
{
    DWORD *actual = VitalActual<W>(ip, m);
    CSRTSignal *signal = CSRTSignalInSlot(actual - 1);
    if (!signal)
        signal = CSRTFindCompositeSignal(CompositeIn(actual));
    CSRTVitalObject(m.info, ip[2])->SetSlot(ip[1], signal);
    return ip + kLength;
}

// Runs object k for the running process. An object that answers 0 suspends the process
// at this instruction, which runs again when the process resumes.
CS_CONTROL(VitalStep)
{
    CSCurrentProcess = m.process;
    if (CSRTVitalObject(m.info, ip[1])->Execute())
        return ip + kLength;
    if (auto *process = dynamic_cast<CSRTDynProcess *>(m.process))
        process->Suspend(ip, CSCurrentStatement);
    return kLeave;
}

CS_CONTROL(VitalInit)
{
    CSCurrentProcess = m.process;
    CSRTVitalObject(m.info, ip[1])->Init();
    return ip + kLength;
}

#undef CS_CONTROL

} // namespace csmachine
