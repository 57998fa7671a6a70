// Forcing drivers: the force values as transactions of a driver of the front end's own,
// repeated rounds, removal, and the placement and release of forces over a net.
#include "Maxel/CSForceDrivers.h"

#include <algorithm>
#include <cstring>

#include "Maxel/CSForceCommand.h"
#include "VhdlVM/CSRTCompConn.h"
#include "VhdlVM/CSRTComposite.h"
#include "VhdlVM/CSRTForceDriverHelper.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTSignal.h"
#include "VhdlVM/CSRTWave.h"
#include "VhdlVM/CSTTable.h"

namespace {

// The live forcing drivers, so that the end of a simulation can release them.
std::vector<CSRTDriver *> LiveForceDrivers;

void Forget(CSRTDriver *driver)
{
    LiveForceDrivers.erase(std::remove(LiveForceDrivers.begin(), LiveForceDrivers.end(), driver),
                           LiveForceDrivers.end());
}

CSForceDriverStorage *StorageOf(CSRTDriver *driver)
{
    return dynamic_cast<CSForceDriverStorage *>(driver);
}

// The force type the signal takes: a drive of an unresolved signal deposits.
int TypeFor(const CSRTSignal *signal, int type)
{
    return type == CSForce_Drive && (signal->GetFlags() & CSSig_Unresolved) ? CSForce_Deposit
                                                                             : type;
}

// A transaction of the step's value at time.
CSRTWaveBase *MakeWave(CSRTDriver *driver, const CSForceWave &step, int64_t time)
{
    switch (driver->GetSignal()->GetType()) {
    case CSRTData_Float:
        return new CSRTWave8(driver, step.GetRealValue(), time);
    case CSRTData_Physical:
        return new CSRTWave8(driver, step.GetPhysicalValue(), time);
    default:
        return new CSRTWave4(driver, step.GetDiscreteValue(), time);
    }
}

// Sets the driver's value to the step's.
void SetDriverValue(CSRTDriver *driver, const CSForceWave &step)
{
    switch (driver->GetSignal()->GetType()) {
    case CSRTData_Float:
        static_cast<CSRTDriver8 *>(driver)->SetValue(step.GetRealValue());
        break;
    case CSRTData_Physical:
        static_cast<CSRTDriver8 *>(driver)->SetValue(step.GetPhysicalValue());
        break;
    default:
        static_cast<CSRTDriver4 *>(driver)->SetValue(step.GetDiscreteValue());
        break;
    }
}

// Enters a force transaction into the driver's pending list and the queue.
void Enter(CSRTDriver *driver, CSRTWaveBase *wave)
{
    if (driver->GetWaveform().GetSize() > 0) {
        wave->InsertWaveForForce();
    } else {
        driver->GetWaveform().Add(wave);
        wave->InsertInEvent();
    }
}

// The steps of one round that starts at start as transactions; steps at or before now,
// and from the first one after the cancel time on, are left out. The last step of a
// repeating force carries the mark that starts the next round.
void ScheduleRound(CSRTDriver *driver, const CSForceWaveDescr *descr, int64_t start, int64_t now)
{
    const int type = TypeFor(driver->GetSignal(), descr->GetForceType());
    const int count = descr->GetNumForces();
    for (int i = 0; i < count; ++i) {
        const CSForceWave &step = descr->GetForceWaveAt(i);
        const int64_t time = CSAddTime(start, step.GetDelay());
        if (descr->IsCancelEnabled() && time > descr->GetCancelTime())
            break;
        if (time <= now)
            continue;
        CSRTWaveBase *wave = MakeWave(driver, step, time);
        wave->SetForceType(type);
        wave->SetTryRepeat(descr->IsRepeatEnabled() && i == count - 1 ? 1 : 0);
        Enter(driver, wave);
    }
}

// Takes the force off the driver's signal and deletes the driver with its pending
// transactions. keepValue leaves the signal's value as the force made it.
void Finish(CSRTDriver *driver, int keepValue)
{
    driver->GetSignal()->UnSetForceHelper(keepValue);
    CSRTWaveBase::DeleteWaves(driver->GetWaveform());
    Forget(driver);
    delete driver;
}

// The removal of one force (null: the latest); the last one ends the force. A timed end
// of a deposit leaves the deposited value until the drivers change it.
template <class Driver> void RemoveForceOf(Driver *driver, CSForceWaveDescr *descr)
{
    if (!driver->TakeForce(descr) || driver->GetNumForces() > 0)
        return;
    Finish(driver, descr && driver->GetForceType() == CSForce_Deposit);
}

// Forces one signal with the description, making its forcing driver first.
void ForceSignal(CSRTSignal *signal, CSForceWaveDescr *descr)
{
    const int64_t now = CSRTKernel::Now();
    CSRTDriver *driver = CSForceDriverOf(signal);
    if (!driver) {
        if (signal->GetType() == CSRTData_Physical || signal->GetType() == CSRTData_Float) {
            int64_t bits;
            std::memcpy(&bits, signal->GetCurValuePtr(), sizeof bits);
            driver = new CSRTDriverForce8(signal, bits);
        } else {
            const int value = signal->GetType() == CSRTData_Byte ? signal->GetCharValue()
                                                                  : signal->GetIntValue();
            driver = new CSRTDriverForce4(signal, value);
        }
        driver->SetForceType(0);
        signal->SetForceHelper(driver);
    }
    StorageOf(driver)->AddForce(descr, now);
    const int type = TypeFor(signal, descr->GetForceType());
    if (type != descr->GetForceType()) {
        CString name;
        signal->GetSignalName(name);
        MsgForceNotResolved.PrintSource(nullptr, name.c_str());
    }
    if (descr->GetNumForces() > 0 && descr->GetForceWaveAt(0).GetDelay() == 0) {
        SetDriverValue(driver, descr->GetForceWaveAt(0));
        driver->SetForceType(type);
        signal->SetForcedFlag();
        CSRTKernel::ScheduleDrivingValue(signal->GetId());
    }
    ScheduleRound(driver, descr, now, now);
    if (descr->IsCancelEnabled())
        CSRTKernel::GetCancelForceProcess()->AddCancelForce(driver, descr);
}

// Releases the forcing driver: its pending cancellations first, then every force.
void ReleaseDriver(CSRTDriver *driver)
{
    if (CSCancelForceProcess *canceller = CSRTKernel::GetCancelForceProcess())
        canceller->CancelAllForceByDriver(driver);
    StorageOf(driver)->TakeAllForces();
    Finish(driver, 0);
}

// The signals of the net the named signal is on, in visiting order: a signal with a
// driver source is forced; simple port connections among its sources lead to their
// lower signals, a signal collapsed into another to that one; a signal that neither has a driver nor leads on is forced when it is the
// named one or has no source. Each signal is visited once.
class NetVisit {
public:
    explicit NetVisit(CSRTSignal *named)
        : m_named(named), m_visited(static_cast<size_t>(CSRTSignal::GetNumSignals()), false)
    {
        Visit(named);
    }
    const std::vector<CSRTSignal *> &Forced() const { return m_forced; }
    const std::vector<CSRTSignal *> &Visited() const { return m_order; }

private:
    void Visit(CSRTSignal *signal)
    {
        const auto id = static_cast<size_t>(signal->GetId());
        if (id >= m_visited.size() || m_visited[id])
            return;
        m_visited[id] = true;
        m_order.push_back(signal);
        // A port collapsed into the signal that holds its net: the force goes there.
        if (signal->IsMapped()) {
            Visit(signal->GetMapping());
            return;
        }
        bool driven = false;
        bool ledOn = false;
        const int sources = signal->GetNumSources();
        for (int i = 0; i < sources; ++i)
            driven = driven || signal->GetSource(i)->IsDriver();
        if (driven)
            m_forced.push_back(signal);
        for (int i = 0; i < sources; ++i) {
            CSRTSource *source = signal->GetSource(i);
            if (source->IsDriver() || !source->IsSimpleConn())
                continue;
            if (CSRTSignal *lower = static_cast<CSRTCompConn *>(source)->GetLower()) {
                ledOn = true;
                Visit(lower);
            }
        }
        if (!driven && !ledOn && (signal == m_named || sources == 0))
            m_forced.push_back(signal);
    }

    CSRTSignal *m_named;
    std::vector<bool> m_visited;
    std::vector<CSRTSignal *> m_forced;
    std::vector<CSRTSignal *> m_order;
};

} // namespace

// ---- storage

CSForceDriverStorage::~CSForceDriverStorage()
{
    TakeAllForces();
}

void CSForceDriverStorage::AddForce(CSForceWaveDescr *descr, int64_t start)
{
    m_forces.Add(Entry{descr->Ref(), start});
}

bool CSForceDriverStorage::TakeForce(CSForceWaveDescr *descr)
{
    for (int i = m_forces.GetSize() - 1; i >= 0; --i) {
        if (descr && m_forces[i].descr != descr)
            continue;
        CSForceWaveDescr *taken = m_forces[i].descr;
        m_forces.RemoveAt(i);
        taken->Deref();
        return true;
    }
    return false;
}

void CSForceDriverStorage::TakeAllForces()
{
    while (TakeForce(nullptr)) {
    }
}

template <class Base> void CSForceDriverStorage::UpdateForced(Base *driver, CSRTWaveBase *wave)
{
    driver->SetForceType(wave->GetForceType());
    driver->GetSignal()->SetForcedFlag();
    const bool roundEnds = wave->IsTryRepeat() != 0;
    const int64_t time = wave->GetTime();
    driver->Base::Update(wave);
    if (!roundEnds)
        return;
    for (int i = 0; i < m_forces.GetSize(); ++i) {
        Entry &entry = m_forces[i];
        const int count = entry.descr->GetNumForces();
        if (!entry.descr->IsRepeatEnabled() || count == 0 ||
            CSAddTime(entry.roundStart, entry.descr->GetForceWaveAt(count - 1).GetDelay()) != time)
            continue;
        entry.roundStart = CSAddTime(entry.roundStart, entry.descr->GetRelRepeatTime());
        ScheduleRound(driver, entry.descr, entry.roundStart, time);
    }
}

// ---- the forcing drivers

CSRTDriverForce4::CSRTDriverForce4(CSRTSignal *signal, int original)
    : CSRTDriver4(signal, nullptr, original), m_original(original)
{
    LiveForceDrivers.push_back(this);
}

void CSRTDriverForce4::Update(CSRTWaveBase *wave)
{
    UpdateForced<CSRTDriver4>(this, wave);
}

void CSRTDriverForce4::RemoveForce(CSForceWaveDescr *descr)
{
    RemoveForceOf(this, descr);
}

CSRTDriverForce8::CSRTDriverForce8(CSRTSignal *signal, int64_t originalBits)
    : CSRTDriver8(signal, nullptr, originalBits), m_original(originalBits)
{
    LiveForceDrivers.push_back(this);
}

void CSRTDriverForce8::Update(CSRTWaveBase *wave)
{
    UpdateForced<CSRTDriver8>(this, wave);
}

void CSRTDriverForce8::RemoveForce(CSForceWaveDescr *descr)
{
    RemoveForceOf(this, descr);
}

double CSRTDriverForce8::GetOrigValueFloat() const
{
    double value;
    std::memcpy(&value, &m_original, sizeof value);
    return value;
}

// ---- placement and release

CSRTDriver *CSForceDriverOf(const CSRTSignal *signal)
{
    CSRTUpdateValueHelper *helper = signal->GetHelper();
    if (!helper || !helper->IsForceHelper())
        return nullptr;
    return static_cast<CSRTForceDriverHelper *>(helper)->GetForceDriver();
}

void CSPlaceForce(CSRTSignal *named, CSForceWaveDescr *descr)
{
    const NetVisit net(named);
    for (CSRTSignal *signal : net.Forced())
        ForceSignal(signal, descr);
}

void CSReleaseNet(CSRTSignal *named)
{
    const NetVisit net(named);
    for (CSRTSignal *signal : net.Visited()) {
        if (CSRTDriver *driver = CSForceDriverOf(signal))
            ReleaseDriver(driver);
    }
}

bool CSHaveForces()
{
    return !LiveForceDrivers.empty();
}

void CSReleaseAllForces()
{
    while (!LiveForceDrivers.empty())
        ReleaseDriver(LiveForceDrivers.back());
}
