// Implicit signals and guards: attaching them to the signals they watch, the three
// notifications of the update code, and what each handler does.
#include "VhdlVM/CSRTImplicitSignalHandler.h"

#include "Common/CSError.h"
#include "VhdlVM/CSRTCompositeIter.h"
#include "VhdlVM/CSRTDriver.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTSignal.h"

void CSRTImplicitSignalHandler::UpdateImplicit(int code)
{
    if (m_guardProcess) {
        // The guard expression is evaluated again when a signal it reads is active.
        if (code & SigActive)
            CSRTKernel::ScheduleGuardUpdate(m_guardProcess);
        return;
    }
    switch (m_kind) {
    case KindStable:
        if (m_prefix->GetMapping()->GetState() == CSRTSignalLW::State_Event)
            Pulse();
        break;
    case KindQuiet:
        Pulse();
        break;
    case KindTransaction:
        if ((code & SigActive) &&
            !(m_implicit->GetMapping()->GetState() & CSRTSignalLW::State_Active))
            m_implicit->SetCharValue(m_implicit->GetCharValue() ? 0 : 1);
        break;
    default:
        CSINTERR("bad attr");
    }
}

void CSRTImplicitSignalHandler::Pulse()
{
    auto *driver = static_cast<CSRTDriver4 *>(m_implicit->GetAnyDriver());
    driver->SetValue(0);
    m_implicit->SetCharDValue(0);
    m_implicit->SetCharValue(0);
    CSRTKernel::ScheduleImplicitWaveform(driver, 1, m_time);
}

namespace {

// The scalar signals of a composite signal's current value.
template <class Attach> void ForEachElement(CSRTSignal *composite, Attach attach)
{
    CSRTGetElementsSignal elements(composite->GetCompositeValue());
    for (int i = 0; i < elements.m_signals.GetSize(); ++i)
        attach(elements.m_signals[i]);
}

} // namespace

void CSRTSignal::AttachImplicitSignal(int kind, CSRTSignal *implicit, int64_t time)
{
    // 'STABLE and 'QUIET pulse through a driver of their own.
    if (kind != CSRTImplicitSignalHandler::KindTransaction && !implicit->GetAnyDriver())
        implicit->AddDriver(new CSRTDriver4(implicit, nullptr, implicit->GetCharValue()));
    if (IsComposite()) {
        ForEachElement(this, [&](CSRTSignal *element) {
            element->AttachImplicitSignal(kind, implicit, time);
        });
        return;
    }
    GetComplexFields().implicits.Add(new CSRTImplicitSignalHandler(implicit, this, kind, time));
}

void CSRTSignal::AttachGuard(CSRTSignal *guard, CSRTGuardProcess *process)
{
    if (IsComposite()) {
        ForEachElement(this, [&](CSRTSignal *element) { element->AttachGuard(guard, process); });
        return;
    }
    GetComplexFields().implicits.Add(new CSRTImplicitSignalHandler(guard, this, process));
}

namespace {

void Notify(CSRTSignal *mapping, int code)
{
    // Implicit signals start at their own initial values. LRM 93 12.6.4
    if (CSRTSignal::IsTakingInitialValues())
        return;
    CSLWArray<CSRTImplicitSignalHandler *, 0> *handlers = mapping->GetImplicits();
    for (int i = 0; handlers && i < handlers->GetSize(); ++i)
        (*handlers)[i]->UpdateImplicit(code);
}

} // namespace

void CSRTSignal::NotifyImplicitsActive(CSRTSignal *signal)
{
    CSRTSignal *mapping = signal->GetMapping();
    mapping->SetSigActivity(CSRTKernel::CurrentTime);
    Notify(mapping, CSRTImplicitSignalHandler::SigActive);
}

void CSRTSignal::NotifyImplicitsEffective(CSRTSignal *signal)
{
    CSRTSignal *mapping = signal->GetMapping();
    if (mapping->GetState() == State_Event)
        Notify(mapping, CSRTImplicitSignalHandler::SigEvent);
}

void CSRTSignal::NotifyImplicitsBoth(CSRTSignal *signal)
{
    CSRTSignal *mapping = signal->GetMapping();
    mapping->SetSigActivity(CSRTKernel::CurrentTime);
    Notify(mapping, CSRTImplicitSignalHandler::SigBoth);
}
