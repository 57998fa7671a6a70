// Forced signals: the force wrapper's updates and the signal's side of a force (installing
// and removing the wrapper, the forced driving value, undoing composite acceleration).
#include "VhdlVM/CSRTForceDriverHelper.h"

#include "VhdlVM/CSRTCompConn.h"
#include "VhdlVM/CSRTDriver.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTSignal.h"

namespace {

constexpr uint32_t kSavedFlagBits = 0xFFFF;

} // namespace

// ---- the wrapper

void CSRTForceDriverHelper::UpdateFromSources(CSRTSignal *signal, int sources)
{
    const int previous = signal->GetDriverType();
    if (sources > 0) {
        const uint32_t flags = signal->GetFlags();
        int type;
        if (flags & (CSSig_StdLogicTable | CSSig_StdLogicSingle))
            type =
                sources == 1 ? CSRTSignalLW::Drv_StdLogicSingle : CSRTSignalLW::Drv_StdLogicTable;
        else
            type = (flags & CSSig_Unresolved) ? CSRTSignalLW::Drv_Normal
                                              : CSRTSignalLW::Drv_UserResolved;
        signal->SetDriverType(type);
    }
    signal->UpdateDrivingValue2();
    signal->SetDriverType(previous);
}

void CSRTForceDriverHelper::UpdateDrivingValue(CSRTSignal *signal, void *)
{
    const int type = m_forceDriver->GetForceType();
    int sources = signal->GetNumSources();
    if (signal->IsForcedFlag()) {
        signal->ClearForcedFlag();
        if (type == CSForce_Drive) {
            // The forcing driver joins the sources, last, once.
            if (sources == 0 || signal->GetSource(sources - 1) != m_forceDriver) {
                signal->AddForceDriver(m_forceDriver);
                ++sources;
            }
            UpdateFromSources(signal, sources);
        } else {
            signal->UpdateDrivingValueForced(m_forceDriver);
        }
    } else {
        // Another source matured: a frozen signal ignores it altogether.
        if (type == CSForce_Freeze)
            return;
        UpdateFromSources(signal, sources);
    }
    if (signal->HasImplicits())
        CSRTSignal::NotifyImplicitsBoth(signal);
}

void CSRTForceDriverHelper::UpdateEffectiveValue(CSRTSignal *signal)
{
    signal->UpdateEffectiveValue2();
    if (signal->HasImplicits())
        CSRTSignal::NotifyImplicitsEffective(signal);
}

// ---- the signal's side

void CSRTSignal::SetForceHelper(CSRTDriver *forceDriver)
{
    if (m_helper && m_helper->IsForceHelper())
        return;
    CSRTSignal *composite = GetParent();
    if ((m_flags & CSSig_Accel) && composite) {
        // The element gets a value of its own: every element's driver takes its element's
        // value and writes it through the signal again, and the composite's driver goes.
        CSRTSignal **elements = nullptr;
        CSRTComposite *value = composite->GetCompositeValue();
        const int count = value ? value->GetNumSignals(elements) : 0;
        for (int i = 0; i < count; ++i) {
            CSRTSignal *element = elements[i];
            CSRTDriver *driver = element->GetOnlyDriver();
            if (!driver)
                continue;
            driver->UnsetDirectUpdate();
            if (element->IsScalar()) {
                CopyValueToDriver(element, driver);
                element->ClearFlag(CSSig_Accel);
                // Its helper takes the driver's values again instead of the stored one.
                if (element != this)
                    element->ResetHelperFunc();
            }
        }
        if (CSRTDriver *accelerated = composite->m_onlyDriver) {
            composite->ClearFlag(CSSig_Accel);
            composite->ClearSources();
            delete accelerated;
            composite->m_onlyDriver = nullptr;
        }
    }
    m_helper =
        new CSRTForceDriverHelper(forceDriver, static_cast<uint16_t>(m_flags & kSavedFlagBits));
    // Every update goes through the wrapper and the kernel's effective-value pass.
    ClearFlag(CSSig_Quick | CSSig_Mapped);
}

void CSRTSignal::UpdateDrivingValueForced(CSRTSource *source)
{
    UpdateDrivingValueFromSource(source, 0);
    if (CSRTCompConn *connection = GetUpperConn())
        connection->ScheduleUpperSignals();
    CSRTKernel::ScheduleEffectiveValue(GetId());
}

void CSRTSignal::UnSetForceHelper(int keepValue)
{
    if (!m_helper || !m_helper->IsForceHelper())
        return;
    auto *wrapper = static_cast<CSRTForceDriverHelper *>(m_helper);
    CSRTDriver *forceDriver = wrapper->GetForceDriver();
    // The flags the signal had before the force; the byte above the flags stays.
    m_flags = (m_flags & ~kFlagMask) | wrapper->GetSavedFlags();
    const int sources = GetNumSources();
    if (sources != 0 && GetSource(sources - 1) == forceDriver)
        RemoveForceDriver();
    delete wrapper;
    m_helper = nullptr;
    ResetHelperFunc();
    if (keepValue)
        return;
    // Active in this cycle: the next cycle finds the signal quiet again.
    MarkState(State_Active);

    if (GetNumSources() != 0) {
        if (m_helper)
            m_helper->UpdateDrivingValue(this, nullptr);
        return;
    }
    // Only the force drove the signal: it keeps the value the forcing driver had without
    // the force.
    switch (GetType()) {
    case CSRTData_Byte:
    case CSRTData_Int: {
        const int value = static_cast<CSRTDriver4 *>(forceDriver)->GetOrigValue();
        if (GetType() == CSRTData_Byte) {
            SetCharDValue(value);
            SetCharValue(value);
        } else {
            SetIntDValue(value);
            SetIntValue(value);
        }
        break;
    }
    case CSRTData_Physical: {
        const int64_t value = static_cast<CSRTDriver8 *>(forceDriver)->GetOrigValuePhysical();
        SetPhysicalDValue(value);
        SetPhysicalValue(value);
        break;
    }
    case CSRTData_Float: {
        const double value = static_cast<CSRTDriver8 *>(forceDriver)->GetOrigValueFloat();
        SetFloatDValue(value);
        SetFloatValue(value);
        break;
    }
    default:
        break;
    }
    if (HaveTconv())
        UpdateEffValueForTConv();
    if (HasImplicits())
        NotifyImplicitsEffective(this);
}
