// Sources and drivers: the assignment forms that turn a signal assignment into pending
// transactions, and the update of a driver when one of them matures.
#include "VhdlVM/CSRTDriver.h"

#include <cstring>
#include <typeinfo>

#include "Common/CSError.h"
#include "Common/CSMemoryHeap.h"
#include "Common/CSRTLineSlots.h"
#include "VhdlVM/CSRTAccelDriver.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTProcess.h"
#include "VhdlVM/CSRTSignal.h"
#include "VhdlVM/CSTTable.h"

KORVAN_IMPLEMENT_RUNTIME_CLASS(CSRTSource, CSObject, NON_SERIAL_SCHEMA, nullptr)
KORVAN_IMPLEMENT_RUNTIME_CLASS(CSRTDriver, CSRTSource, NON_SERIAL_SCHEMA, nullptr)
KORVAN_IMPLEMENT_RUNTIME_CLASS(CSRTDriver4, CSRTDriver, NON_SERIAL_SCHEMA, nullptr)
KORVAN_IMPLEMENT_RUNTIME_CLASS(CSRTDriver8, CSRTDriver, NON_SERIAL_SCHEMA, nullptr)

int CSRTDriver::AllDriversCount = 0;

namespace {

// Never destroyed: a driver deleted at the program's exit may come after it would be.
CSRTLineSlots &SourceSlots()
{
    static CSRTLineSlots *slots = new CSRTLineSlots;
    return *slots;
}

CSRTWaveBase *MakeWave(CSRTDriver *driver, int value, int64_t time)
{
    return new CSRTWave4(driver, value, time);
}

CSRTWaveBase *MakeWave(CSRTDriver *driver, double value, int64_t time)
{
    return new CSRTWave8(driver, value, time);
}

CSRTWaveBase *MakeWave(CSRTDriver *driver, int64_t value, int64_t time)
{
    return new CSRTWave8(driver, value, time);
}

// The driver through which a process assigns an element of a byte vector: the element's
// only driver, else the one of the process in its source list.
CSRTDriver *ElementDriver(CSRTSignal *element, int processId)
{
    CSRTDriver *driver = element->GetDriverFast(processId);
    if (!driver)
        CSINTERR("vector element without a driver of the process");
    return driver;
}

} // namespace

// ---- CSRTSource

void *CSRTSource::operator new(size_t bytes)
{
    if (bytes <= CSRTLineSlots::kSlotBytes)
        return SourceSlots().Allocate();
    return CSRTMemoryManager::AllocOne(static_cast<unsigned int>(bytes));
}

// The destructor is virtual: bytes is the size of the object's own class.
void CSRTSource::operator delete(void *source, size_t bytes)
{
    if (bytes <= CSRTLineSlots::kSlotBytes)
        SourceSlots().Release(source);
    else
        CSRTMemoryManager::FreeOne(source);
}

int CSRTSource::GetIntValue() const
{
    CSINTERR("Illegal call to GetIntValue()");
    return 0;
}

double CSRTSource::GetFloatValue() const
{
    CSINTERR("Illegal call to GetFloatValue()");
    return 0.0;
}

int64_t CSRTSource::GetPhysicalValue() const
{
    CSINTERR("Illegal call to GetPhysicalValue()");
    return 0;
}

// ---- CSRTDriver

CSRTDriver::CSRTDriver(CSRTSignal *signal, CSRTProcessBase *process)
    : m_processId(process ? process->GetId() : -1), m_signal(signal)
{
    ++AllDriversCount;
}

CSRTDriver::CSRTDriver(const CSRTDriver &other)
    : CSRTSource(other), m_processId(-1),
      m_signal(static_cast<CSRTSignal *>(CSRTKernel::FindDuplicate(other.m_signal)))
{
    if (other.m_processId >= 0) {
        auto *process = static_cast<CSRTProcessBase *>(
            CSRTKernel::FindDuplicate(CSRTProcessBase::GetProcess(other.m_processId)));
        m_processId = process->GetId();
    }
    ++AllDriversCount;
}

int CSRTDriver::GetSignalId() const
{
    return m_signal->GetId();
}

CSRTDriver::~CSRTDriver()
{
    --AllDriversCount;
}

void CSRTDriver::Enter(CSRTWaveBase *wave, int64_t reject)
{
    if (GetWaveform().GetSize() == 0) {
        Append(wave);
    } else {
        wave->InsertWave(reject);
    }
}

template <class V> void CSRTDriver::AddDelayed(V value, int64_t delay, int64_t reject)
{
    if (delay == 0) {
        AddWaveZeroDelay(value); // a derived driver's own zero-delay path
        return;
    }
    Enter(MakeWave(this, value, CSAddTime(CSRTKernel::CurrentTime, delay)), reject);
}

// The assignment forms of the header use these three.
template void CSRTDriver::AddDelayed(int, int64_t, int64_t);
template void CSRTDriver::AddDelayed(double, int64_t, int64_t);
template void CSRTDriver::AddDelayed(int64_t, int64_t, int64_t);

template <class V> void CSRTDriver::AddZeroDelay(V value, bool ignored)
{
    if (GetWaveform().GetSize() != 0)
        CSRTWaveBase::DeleteWaves(m_waves);
    if (ignored)
        return;
    Append(MakeWave(this, value, CSRTKernel::CurrentTime));
}

void CSRTDriver::AddWaveZeroDelay(int value)
{
    AddZeroDelay(value, RepeatsValue(value == GetIntValue()));
}

void CSRTDriver::AddWaveZeroDelay(double value)
{
    AddZeroDelay(value, RepeatsValue(value == GetFloatValue()));
}

void CSRTDriver::AddWaveZeroDelay(int64_t value)
{
    AddZeroDelay(value, RepeatsValue(value == GetPhysicalValue()));
}

void CSRTDriver::AddNull(int64_t delay, int64_t reject)
{
    auto *wave = new CSRTWaveBase(this, CSAddTime(CSRTKernel::CurrentTime, delay), 0);
    wave->InsertWave(reject);
}

void CSRTDriver::ForceWave(int value, int64_t delay)
{
    // 'STABLE(T) and 'QUIET(T) turn TRUE T after the last event or activity: the TRUE an
    // earlier one queued goes (an inertial TRUE of the same value would stay).
    if (GetWaveform().GetSize() != 0)
        CSRTWaveBase::DeleteWaves(m_waves);
    Append(MakeWave(this, value, CSAddTime(CSRTKernel::CurrentTime, delay)));
}

void CSRTDriver::AddWaveZeroDelayByteVector(CSRTSignal **elements, unsigned char *values, int count,
                                            int processId, int honourIgnoreFlag)
{
    WaveList.Settle();
    for (int i = 0; i < count; ++i) {
        CSRTDriver *driver = ElementDriver(elements[i], processId);
        if (driver->m_waves.GetSize() != 0)
            CSRTWaveBase::DeleteWaves(driver->m_waves);
        const int value = values[i];
        if (value == driver->GetIntValue() && !driver->IsNull() &&
            (!honourIgnoreFlag || driver->IsIgnoreSameValue()))
            continue;
        driver->Append(MakeWave(driver, value, CSRTKernel::CurrentTime));
    }
}

void CSRTDriver::AddWaveByteVector(CSRTSignal **elements, unsigned char *values, int count,
                                   int processId, int64_t delay, int64_t reject)
{
    WaveList.Settle();
    const int64_t time = CSAddTime(CSRTKernel::CurrentTime, delay);
    CSRTWaveListBucket *bucket = nullptr; // the bucket of time, once found
    for (int i = 0; i < count; ++i) {
        CSRTDriver *driver = ElementDriver(elements[i], processId);
        CSRTWaveBase *wave = MakeWave(driver, static_cast<int>(values[i]), time);
        if (driver->m_waves.GetSize() != 0) {
            wave->InsertWave(reject);
            continue;
        }
        driver->m_waves.Add(wave);
        if (bucket) {
            CSRTWaveList::AddToBucket(bucket, wave);
        } else {
            WaveList.AddWave(wave);
            bucket = wave->GetBucket();
        }
    }
}

void CSRTDriver::UpdateSignal(void *value)
{
    CSRTSignal *signal = m_signal;
    // An accelerated element's helper reads the driving value its composite driver keeps:
    // a matured transaction goes there, and the composite driver updates the element.
    if (CSRTAccelDriverComp *composite = value ? CSRTAccelDriverComp::OfElement(signal) : nullptr) {
        composite->DriveElement(signal, value);
        return;
    }
    if (signal->CanAvoidDrvScheduling())
        signal->GetHelper()->UpdateDrivingValue(signal, value);
    else
        CSRTKernel::ScheduleDrivingValue(signal->GetId());
}

// ---- CSRTDriver4, CSRTDriver8

namespace {

// The helper of a signal of 32-bit values with one source and no upper signal, whose
// effective value follows the driving value at once.
CSRTUpdateValueHelper *const QuickIntHelper =
    CSRTGetUpdateHelper(CSHelper_CSDrvNormalIntQuick, 0, 0, 0);

// A driving value that fails the range check of its signal: reported, then the effective
// value. Out of line, so that a maturing value's calls all end the function.
[[gnu::noinline]] void CheckThenSetIntValue(CSRTSignal *signal, int value)
{
    CSRTSignal::CheckRange(value, signal);
    signal->SetIntValue(value);
}

} // namespace

void CSRTDriver4::AddWaveZeroDelay(int value)
{
    if (!TakesFreshValue()) {
        AddWaveZeroDelayGeneral(value);
        return;
    }
    AddFreshZeroDelay(value);
}

void CSRTDriver4::AddWaveZeroDelayGeneral(int value)
{
    // A derived driver matures its transactions its own way, and a pending transaction
    // (of a delay or a force) is preempted through the queue.
    if (!IsPlainForm() || GetWaveformAsIs().GetSize() != 0) {
        CSRTDriver::AddWaveZeroDelay(value);
        return;
    }
    if (HasFreshValue()) {
        ClearFreshValueBit();
        WaveList.DropFresh(this);
    }
    AddWaveZeroDelay(value);
}

bool CSRTDriver4::LearnForm()
{
    const bool plain = typeid(*this) == typeid(CSRTDriver4);
    SetForm(plain);
    return plain;
}

void CSRTDriver4::SettleFresh()
{
    if (!HasFreshValue())
        return;
    ClearFreshValueBit();
    Append(MakeWave(this, m_freshValue, CSRTKernel::CurrentTime));
}

void CSRTDriver4::Update(CSRTWaveBase *wave)
{
    if (wave->IsNull()) {
        MakeNull();
        UpdateSignal(nullptr);
        return;
    }
    Take(static_cast<CSRTWave4 *>(wave)->GetValue());
}

void CSRTDriver4::Take(int value)
{
    const bool reconnected = IsNull();
    UnNull();
    if (!reconnected && (IsIgnoreSameValue() || IsDirectUpdate()) && value == m_value)
        return;
    m_value = value;
    if (IsDirectUpdate()) {
        GetSignal()->DirectUpdate(value);
        return;
    }
    // The most common signal, an integer or enumeration one whose only source this driver is
    // and whose effective value follows at once, takes the value here as its helper would.
    CSRTSignal *signal = GetSignal();
    if (signal->GetHelper() == QuickIntHelper && signal->CanAvoidDrvScheduling() &&
        !signal->IsAnAccelSignalWithParent()) {
        signal->SetIntDValue(value);
        if (signal->NeedsSubtypeCheck() && !signal->PassesRangeCheck(value))
            CheckThenSetIntValue(signal, value);
        else
            signal->SetIntValue(value);
        return;
    }
    UpdateSignal(&m_value);
}

CSRTDriver8::CSRTDriver8(CSRTSignal *signal, CSRTProcessBase *process, double value)
    : CSRTDriver(signal, process)
{
    SetValue(value);
}

double CSRTDriver8::GetFloatValue() const
{
    double value;
    std::memcpy(&value, &m_bits, sizeof value);
    return value;
}

void CSRTDriver8::SetValue(double value)
{
    std::memcpy(&m_bits, &value, sizeof value);
}

void CSRTDriver8::Update(CSRTWaveBase *wave)
{
    if (wave->IsNull()) {
        MakeNull();
        UpdateSignal(nullptr);
        return;
    }
    UnNull();
    m_bits = static_cast<CSRTWave8 *>(wave)->GetPhysicalValue();
    UpdateSignal(&m_bits);
}
