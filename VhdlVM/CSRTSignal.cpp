// Run-time signals: the table of all signals, reader lists, effective-value updates with
// their events and activity, and the per-cycle state.
#include "VhdlVM/CSRTSignal.h"

#include "VhdlTypes/CSName.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/VhdlVMInternal.h"

CSBigArray<CSRTSignalLW *, CSRTSignalLW *, 14> CSRTSignalLW::AllSignals;
CSLWArray<CSRTSignalLW *, 1> CSRTSignalLW::CurrentlyActive;
CSBigArray<unsigned char, unsigned char, 8> CSRTSignal::CharValues;
CSBigArray<int32_t, int32_t, 8> CSRTSignal::IntValues;
CSBigArray<int64_t, int64_t, 8> CSRTSignal::PhysicalValues;
CSBigArray<double, double, 8> CSRTSignal::FloatValues;
CSBigArray<CSRTSignalTimeFields, const CSRTSignalTimeFields &, 8> CSRTSignal::AllTimeFields;

using rtinternal::LoadUnaligned;
using rtinternal::StoreUnaligned;

namespace {

// Whether a new value is an event. Reals compare as numbers (0.0 = -0.0), and NaN
// replaced by NaN is no event; any other change from or to NaN is one, so that a signal
// never stays stuck at NaN.
bool Differs(double old, double value)
{
    if (old == value)
        return false;
    return !(old != old && value != value);
}

template <class T> bool Differs(T old, T value)
{
    return old != value;
}

template <class T, class Store> T *NewStoreSlot(Store &store, T value)
{
    return &store.ElementAt(store.Add(value));
}

} // namespace

CSRTSignalTimeFields *CSRTSignalTimeFields::GetDefault()
{
    static CSRTSignalTimeFields shared;
    return &shared;
}

// ---- CSRTSignalLW

CSRTSignalLW::CSRTSignalLW(CSRTDataType type, const CSName *name, void *value,
                           const CSType *parseType, CSRTSignal *parent)
    : m_name(name), m_id(AllSignals.GetSize()), m_value(value),
      m_dataType(static_cast<uint8_t>(type))
{
    AllSignals.Add(this);
    if (parent) {
        m_parent = parent;
        SetFlag(CSSig_HasParent);
    }
}

CSRTSignalLW::~CSRTSignalLW()
{
    m_readers.Free();
}

const CSName *CSRTSignalLW::GetParseName() const
{
    const CSRTSignalLW *root = this;
    while (root->GetParent())
        root = root->GetParent();
    return root->m_name;
}

void CSRTSignalLW::GetSignalName(CString &out) const
{
    if (const CSRTSignal *parent = GetParent()) {
        parent->GetSignalName(out);
    } else {
        out = m_name ? m_name->GetNameStr() : "";
    }
    out += GetSuffix();
}

void CSRTSignalLW::AddProcessRaw(int processId)
{
    for (int i = m_readers.GetSize() - 1; i >= 0; --i) {
        if (m_readers[i] == processId)
            return;
    }
    m_readers.Add(processId);
}

void CSRTSignalLW::RemoveProcessRaw(int processId)
{
    m_readers.Remove(processId);
}

void CSRTSignalLW::ScheduleReader(int processId)
{
    if (processId >= CSRTKernel::FirstMonProcess || !CSRTKernel::SchProcs.Get(processId))
        CSRTKernel::ScheduleProcessInternal(processId);
}

void CSRTSignalLW::ScheduleProcesses() const
{
    for (int i = m_readers.GetSize() - 1; i >= 0; --i)
        ScheduleReader(m_readers[i]);
}

void CSRTSignalLW::MarkState(uint8_t state)
{
    CurrentlyActive.Add(this);
    m_state = state;
}

// ---- CSRTSignal

CSRTSignal::CSRTSignal(CSRTDataType type, void *value, CSRTSignal **out, const CSName *declared,
                       const CSType *parseType, CSRTSignal *parent, int index)
    : CSRTSignalLW(type, parent ? nullptr : declared, value, parseType, parent),
      m_timeFields(CSRTSignalTimeFields::GetDefault()), m_mapping(this)
{
    if (out)
        *out = this;
    if (parent && (parent->GetFlags() & CSSig_Register))
        SetFlag(CSSig_Register);
    SetFlag(CSSig_TypeAdjusted);
    if (index < 0)
        InitOtherValues(index);
}

void CSRTSignal::InitOtherValues(int index)
{
    switch (GetType()) {
    case CSRTData_Byte:
        m_drivingValue = NewStoreSlot(CharValues, *static_cast<unsigned char *>(m_value));
        m_lastValue = NewStoreSlot(CharValues, *static_cast<unsigned char *>(m_value));
        break;
    case CSRTData_Int:
        m_drivingValue = NewStoreSlot(IntValues, LoadUnaligned<int32_t>(m_value));
        m_lastValue = NewStoreSlot(IntValues, LoadUnaligned<int32_t>(m_value));
        break;
    case CSRTData_Physical:
        m_drivingValue = NewStoreSlot(PhysicalValues, LoadUnaligned<int64_t>(m_value));
        m_lastValue = NewStoreSlot(PhysicalValues, LoadUnaligned<int64_t>(m_value));
        break;
    case CSRTData_Float:
        m_drivingValue = NewStoreSlot(FloatValues, LoadUnaligned<double>(m_value));
        m_lastValue = NewStoreSlot(FloatValues, LoadUnaligned<double>(m_value));
        break;
    default:
        // Composite signals get copies of their value with the composite signals.
        break;
    }
}

void CSRTSignal::DestroyAllSignals()
{
    for (int id = AllSignals.GetSize() - 1; id >= 0; --id)
        delete AllSignals[id];
    AllSignals.RemoveAll();
    CurrentlyActive.Free();
    CharValues.RemoveAll();
    IntValues.RemoveAll();
    PhysicalValues.RemoveAll();
    FloatValues.RemoveAll();
    AllTimeFields.RemoveAll();
}

void CSRTSignalLW::ClearAllSigActivity()
{
    for (int i = CurrentlyActive.GetSize() - 1; i >= 0; --i)
        CurrentlyActive[i]->m_state = State_Quiet;
    CurrentlyActive.SetSize(0);
}

void CSRTSignal::MakeTimeFieldsOwner()
{
    if (IsTimeFieldsOwner())
        return;
    m_timeFields = &AllTimeFields.ElementAt(AllTimeFields.Add(*m_timeFields));
    SetFlag(CSSig_TimeFieldsOwner);
}

void CSRTSignal::SetSigActivity(int64_t now)
{
    if (m_state & State_Active)
        return;
    MarkState(State_Active);
    if (IsTimeFieldsOwner())
        m_timeFields->lastActive = now;
}

void CSRTSignal::SetSigEvents(int64_t now)
{
    if (m_state == State_Event)
        return;
    MarkState(State_Event);
    if (IsTimeFieldsOwner())
        m_timeFields->lastActive = m_timeFields->lastEvent = now;
    ScheduleProcesses();
}

void CSRTSignal::SetSigActivityParents(int64_t now, bool self)
{
    for (CSRTSignal *up = self ? this : GetParent(); up && !(up->m_state & State_Active);
         up = up->GetParent())
        up->m_mapping->SetSigActivity(now);
}

void CSRTSignal::SetSigEventParents(int64_t now, bool self)
{
    for (CSRTSignal *up = self ? this : GetParent(); up && up->m_state != State_Event;
         up = up->GetParent())
        up->m_mapping->SetSigEvents(now);
}

void CSRTSignal::SetSigActivityNonInline()
{
    SetSigActivityParents(CSRTKernel::CurrentTime, true);
}

void CSRTSignal::SetSigEventsNonInline()
{
    SetSigEventParents(CSRTKernel::CurrentTime, true);
}

template <class T> void CSRTSignal::SetValue(T value, bool changed)
{
    const int64_t now = CSRTKernel::CurrentTime;
    if (changed) {
        if (m_lastValue)
            StoreUnaligned(m_lastValue, LoadUnaligned<T>(m_value));
        StoreUnaligned(m_value, value);
        m_mapping->SetSigEvents(now);
        SetSigEventParents(now, false);
    } else if (m_flags & CSSig_NeedsActivity) {
        m_mapping->SetSigActivity(now);
        SetSigActivityParents(now, false);
    }
}

void CSRTSignal::SetCharValue(int value)
{
    const auto byte = static_cast<unsigned char>(value);
    SetValue(byte, Differs(*static_cast<unsigned char *>(m_value), byte));
}

void CSRTSignal::SetIntValue(int value)
{
    const auto word = static_cast<int32_t>(value);
    SetValue(word, Differs(LoadUnaligned<int32_t>(m_value), word));
}

void CSRTSignal::SetFloatValue(double value)
{
    SetValue(value, Differs(LoadUnaligned<double>(m_value), value));
}

void CSRTSignal::SetPhysicalValue(int64_t value)
{
    SetValue(value, Differs(LoadUnaligned<int64_t>(m_value), value));
}

void CSRTSignal::DirectUpdate(int value)
{
    auto *current = static_cast<unsigned char *>(m_value);
    if (m_lastValue)
        *static_cast<unsigned char *>(m_lastValue) = *current;
    *current = static_cast<unsigned char>(value);
    MarkState(State_Event);
    if (IsTimeFieldsOwner())
        m_timeFields->lastEvent = CSRTKernel::CurrentTime;
    for (int i = 0; i < m_readers.GetSize(); ++i)
        ScheduleReader(m_readers[i]);
}
