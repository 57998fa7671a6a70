// Accelerated drivers: the list of scheduled drivers, the queue of a composite driver and
// its three ways of bringing the current values up to date.
#include "VhdlVM/CSRTAccelDriver.h"

#include <cstring>

#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTRecord.h"
#include "VhdlVM/CSRTSignal.h"

KORVAN_IMPLEMENT_RUNTIME_CLASS(CSRTAccelDriver, CSRTDriver, NON_SERIAL_SCHEMA, nullptr)
KORVAN_IMPLEMENT_RUNTIME_CLASS(CSRTAccelDriverComp, CSRTAccelDriver, NON_SERIAL_SCHEMA, nullptr)

CSRTAccelDriver *CSRTAccelDriver::ScheduledDrivers = nullptr;

namespace {

// Whether a scalar signal's driving value differs from its current value.
bool DrivingDiffers(const CSRTSignal *signal)
{
    // Every kind other than byte, integer and physical is compared through the float accessors, so
    // the default branch also stands for CSRTData_Float.
    switch (signal->GetType()) {
    case CSRTData_Byte:
        return signal->GetCharDValue() != signal->GetCharValue();
    case CSRTData_Int:
        return signal->GetIntDValue() != signal->GetIntValue();
    case CSRTData_Physical:
        return signal->GetPhysicalDValue() != signal->GetPhysicalValue();
    default:
        return signal->GetFloatDValue() != signal->GetFloatValue();
    }
}

// The driving value becomes the current value (with an event) when it differs.
bool TakeDrivingValue(CSRTSignal *signal)
{
    // Returns whether the current value changed; the update loops OR these results together to
    // decide whether the driven signal gets an event at all.
    if (!DrivingDiffers(signal))
        return false;
    switch (signal->GetType()) {
    case CSRTData_Byte:
        signal->SetCharValue(signal->GetCharDValue());
        break;
    case CSRTData_Int:
        signal->SetIntValue(signal->GetIntDValue());
        break;
    case CSRTData_Physical:
        signal->SetPhysicalValue(signal->GetPhysicalDValue());
        break;
    default:
        signal->SetFloatValue(signal->GetFloatDValue());
        break;
    }
    return true;
}

// The signal's helper recomputes its driving value from the stored one, at once when
// drivers may call it, else in the kernel's driving-value pass.
void RequestDrivingUpdate(CSRTSignal *signal)
{
    if (signal->CanAvoidDrvScheduling())
        signal->GetHelper()->UpdateDrivingValue(signal, nullptr);
    else
        CSRTKernel::ScheduleDrivingValue(signal->GetId());
}

// Bytes of one array element of a scalar kind; 0 for any other kind.
size_t ElementBytes(int kind)
{
    // The sizes match the native storage of array elements; for example, an array of 10 integers
    // gives 4 * 10 = 40 bytes to copy, and a 0 makes UpdateWholeArray report no change.
    switch (kind) {
    case CSRTData_Byte:
        return 1;
    case CSRTData_Int:
        return 4;
    case CSRTData_Physical:
    case CSRTData_Float:
        return 8;
    default:
        return 0;
    }
}

// current takes driving when their bytes differ; a signal that keeps its previous value
// gets the old bytes there first.
bool TakeBlock(void *current, const void *driving, void *previous, size_t bytes)
{
    // The previous value is saved even when nothing changes, so afterwards it equals the current
    // value either way.
    if (previous)
        std::memcpy(previous, current, bytes);
    // The test compares bytes, not values: for floats, 0.0 and -0.0 count as different here,
    // unlike in DrivingDiffers.
    if (std::memcmp(current, driving, bytes) == 0)
        return false;
    std::memcpy(current, driving, bytes);
    return true;
}

bool UpdateWholeRecord(CSRTSignal *signal)
{
    CSRTRecord *record = signal->GetRecordValue();
    // Without composite fields, the record's fields lie in one block of 32-bit words; GetSize
    // counts those words, so a record of 3 words copies 12 bytes at once.
    if (record->HasComposites()) {
        // Composite fields have their own accelerated drivers.
        bool changed = false;
        for (int i = 0; i < record->GetNumFields(); ++i) {
            if (CSRTSignal *field = record->GetSignal(i); field->IsScalar())
                changed |= TakeDrivingValue(field);
        }
        return changed;
    }
    auto *driving = static_cast<CSRTRecord *>(signal->GetCompositeDValue());
    auto *previous = static_cast<CSRTRecord *>(signal->GetCompositePValue());
    // The previous block is written only when the signal keeps a previous value and that value
    // exists; otherwise TakeBlock gets null and skips the save.
    return TakeBlock(record->GetFieldNative(0), driving->GetFieldNative(0),
                     signal->DoesSigNeedPrevValue() && previous ? previous->GetFieldNative(0)
                                                                : nullptr,
                     sizeof(DWORD) * static_cast<size_t>(record->GetSize()));
}

bool UpdateWholeArray(CSRTSignal *signal)
{
    CSRTArray *array = signal->GetArrayValue();
    const size_t bytes =
        ElementBytes(array->GetElementType()) * static_cast<size_t>(array->GetSize());
    // An empty array, or elements of a kind that is not scalar, copies nothing and counts as
    // unchanged.
    if (bytes == 0)
        return false;
    auto *driving = static_cast<CSRTArray *>(signal->GetCompositeDValue());
    auto *previous = static_cast<CSRTArray *>(signal->GetCompositePValue());
    return TakeBlock(array->GetData(), driving->GetData(),
                     signal->DoesSigNeedPrevValue() && previous ? previous->GetData() : nullptr,
                     bytes);
}

// The scalar element signals of a queued entry: the entry itself, the scalar fields of a
// record, the elements of an array of scalars.
template <class Visit> void ForEachScalar(CSRTSignal *entry, Visit visit)
{
    if (entry->IsScalar()) {
        visit(entry);
        return;
    }
    CSRTSignal **elements = nullptr;
    // GetNumSignals fills elements and returns their count; only one level is walked, so composite
    // elements of the composite are skipped.
    const int count = entry->GetCompositeValue()->GetNumSignals(elements);
    for (int i = 0; i < count; ++i) {
        if (elements[i]->IsScalar())
            visit(elements[i]);
    }
}

} // namespace

// ---- CSRTAccelDriver

void CSRTAccelDriver::Schedule()
{
    if (IsScheduled())
        return;
    // The driver is pushed at the head, so drivers scheduled later run first; the scheduled bit
    // keeps a driver from being linked twice.
    m_next = ScheduledDrivers;
    if (m_next)
        m_next->m_prev = this;
    ScheduledDrivers = this;
    SetScheduled();
}

void CSRTAccelDriver::DoUpdate()
{
    CSRTAccelDriver *driver = ScheduledDrivers;
    // The list is detached before any driver runs, so a driver that Update schedules again lands
    // on a new list for the next update.
    ScheduledDrivers = nullptr;
    while (driver) {
        // next is read before the links are cleared and before Update, which may relink this
        // driver.
        CSRTAccelDriver *next = driver->m_next;
        driver->ClearScheduled();
        driver->m_next = driver->m_prev = nullptr;
        driver->Update(nullptr);
        driver = next;
    }
}

CSRTAccelDriver::~CSRTAccelDriver()
{
    if (!IsScheduled())
        return;
    (m_prev ? m_prev->m_next : ScheduledDrivers) = m_next;
    if (m_next)
        m_next->m_prev = m_prev;
}

// ---- CSRTAccelDriverComp

CSRTAccelDriverComp::CSRTAccelDriverComp(CSRTSignal *signal, CSRTProcessBase *process,
                                         CSRTAccelDriverCompMode mode)
    : CSRTAccelDriver(signal, process), m_mode(mode)
{
    // The flag on the signal lets OfElement find this driver from the signal's elements.
    signal->SetSigHasAccelDrv();
}

void CSRTAccelDriverComp::Enqueue(CSRTSignal *element)
{
    // The flag lets ScheduleCompValue reject an element that is already queued without searching
    // the queue.
    element->SetSigIsAccelScheduled();
    m_queue.Add(element);
}

void CSRTAccelDriverComp::ScheduleCompValue(CSRTSignal *element)
{
    // An element that is already queued, or the whole signal when it is already queued, needs
    // nothing more.
    if (element->IsSigIsAccelScheduled())
        return;
    // An unscheduled driver has an empty queue, because Update empties the queue after every run.
    if (!IsScheduled()) {
        Schedule();
    } else if (m_queue.GetSize() != 0 && m_queue[0] == GetSignal()) {
        return; // the whole signal is queued
    } else if (element == GetSignal()) {
        for (int i = 0; i < m_queue.GetSize(); ++i)
            m_queue[i]->ClearSigIsAccelScheduled();
        m_queue.SetSize(0);
    }
    Enqueue(element);
}

void CSRTAccelDriverComp::ScheduleCompValueChildren(CSRTSignal **elements, unsigned count)
{
    if (count == 0)
        return;
    ScheduleCompValue(elements[0]);
    // If the whole signal is queued, it already covers every element of the slice.
    if (m_queue[0] == GetSignal())
        return;
    const int n = static_cast<int>(count);
    // When elements[0] is the only queued entry, no other element carries the queued flag, so the
    // rest go in without the duplicate test; for example, a count of 4 makes a queue of 4.
    if (m_queue.GetSize() == 1) {
        // A fresh slice: the queue is the slice's elements.
        if (m_queue.GetCapacity() < n)
            m_queue.SetCapacity(n);
        m_queue.SetSize(n);
        for (int i = 1; i < n; ++i) {
            elements[i]->SetSigIsAccelScheduled();
            m_queue[i] = elements[i];
        }
        return;
    }
    for (int i = 1; i < n; ++i) {
        if (!elements[i]->IsSigIsAccelScheduled())
            Enqueue(elements[i]);
    }
}

void CSRTAccelDriverComp::DriveElement(CSRTSignal *element, const void *value)
{
    void *driving = element->GetDValueRef();
    switch (element->GetType()) {
    case CSRTData_Byte: {
        int32_t level;
        // Enumeration values arrive as 32-bit levels and are stored in one byte, so only the low 8
        // bits are kept.
        std::memcpy(&level, value, sizeof level);
        *static_cast<unsigned char *>(driving) = static_cast<unsigned char>(level);
        break;
    }
    case CSRTData_Int:
        std::memcpy(driving, value, 4);
        break;
    // Physical and float elements both take 8 bytes.
    default:
        std::memcpy(driving, value, 8);
        break;
    }
    ScheduleCompValue(element);
}

CSRTAccelDriverComp *CSRTAccelDriverComp::OfAccelElement(CSRTSignal *element)
{
    CSRTSignal *root = element->GetParent()->GetAccelParent();
    // dynamic_cast gives null when the root's only driver is not a composite accelerated driver.
    return root ? dynamic_cast<CSRTAccelDriverComp *>(root->GetOnlyDriver()) : nullptr;
}

void CSRTAccelDriverComp::Update(CSRTWaveBase *)
{
    // CSAccel_PartialIndividual falls to the default branch, which updates every queued element
    // whether it changed or not.
    switch (m_mode) {
    case CSAccel_Whole:
        UpdateWhole();
        break;
    case CSAccel_Partial:
        UpdatePartial(true);
        break;
    default:
        UpdatePartial(false);
        break;
    }
    // Each update function has already cleared the queued flags of its entries, so emptying the
    // queue leaves no element flagged.
    m_queue.SetSize(0);
}

void CSRTAccelDriverComp::UpdateWhole()
{
    bool changed = false;
    bool compositeMet = false;
    for (int i = 0, count = m_queue.GetSize(); i < count; ++i) {
        CSRTSignal *entry = m_queue[i];
        entry->ClearSigIsAccelScheduled();
        switch (entry->GetType()) {
        case CSRTData_Record:
            changed |= UpdateWholeRecord(entry);
            compositeMet = true;
            break;
        case CSRTData_Array:
            changed |= UpdateWholeArray(entry);
            compositeMet = true;
            break;
        default:
            changed |= TakeDrivingValue(entry);
            break;
        }
    }
    // If no entry changed, the signal gets no event and its dependents are not touched.
    if (!changed)
        return;
    CSRTSignal *signal = GetSignal();
    signal->SetSigEventsNonInline();
    // When only scalar entries were queued, the dependents are left alone.
    if (!compositeMet)
        return;
    // The whole composites collapsed into this one take its value. LRM 93 12.6.2
    CSLWArray<CSRTSignal *, 0> &dependents = signal->GetEffDepArray();
    for (int i = 0; i < dependents.GetSize(); ++i) {
        CSRTSignal *dependent = dependents[i];
        // A dependent that keeps a previous value has it saved before the copy overwrites its
        // current value.
        if (dependent->DoesSigNeedPrevValue() && dependent->GetCompositePValue())
            dependent->GetCompositePValue()->CopyValues(dependent->GetCompositeValue());
        dependent->GetCompositeValue()->CopyValues(signal->GetCompositeValue());
        dependent->SetSigEventsNonInline();
    }
}

void CSRTAccelDriverComp::UpdatePartial(bool changedOnly)
{
    for (int i = 0; i < m_queue.GetSize(); ++i) {
        CSRTSignal *entry = m_queue[i];
        entry->ClearSigIsAccelScheduled();
        // With changedOnly, an element whose driving value equals its current value asks for no
        // update.
        ForEachScalar(entry, [changedOnly](CSRTSignal *element) {
            if (!changedOnly || DrivingDiffers(element))
                RequestDrivingUpdate(element);
        });
    }
}
