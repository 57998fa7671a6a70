// Forces of the simulator front end: the value steps of a force command (CSForceWave), the
// reference-counted description of one command (CSForceWaveDescr), a pending timed
// cancellation (CSForceCancelSpec) and the cancel-force process (CSCancelForceProcess),
// process 1, which removes each force when its cancel time comes.
#pragma once

#include <cstdint>

#include "Platform/CArray.h"
#include "VhdlVM/CSRTDriver.h"
#include "VhdlVM/CSRTProcess.h"

// One value step of a force: its delay from the force command (resolution units) and
// its value, discrete, real or physical as the forced signal's type is.
class CSForceWave {
public:
    CSForceWave() = default;
    explicit CSForceWave(int64_t delay) : m_delay(delay) {}

    int64_t GetDelay() const { return m_delay; }
    int GetDiscreteValue() const { return m_value.discrete; }
    void SetDiscreteValue(int value) { m_value.discrete = value; }
    double GetRealValue() const { return m_value.real; }
    void SetRealValue(double value) { m_value.real = value; }
    double GetFloatValue() const { return m_value.real; }
    void SetFloatValue(double value) { m_value.real = value; }
    int64_t GetPhysicalValue() const { return m_value.physical; }
    void SetPhysicalValue(int64_t value) { m_value.physical = value; }

private:
    int64_t m_delay = 0;
    union {
        int discrete;
        double real;
        int64_t physical;
    } m_value{};
};
static_assert(sizeof(CSForceWave) == 16, "a delay and an 8-byte value");

// One force command: its value steps, repetition, cancel time and force type. Made with
// one reference; forcing drivers and pending cancellations hold one each, and the last
// Deref deletes it.
class CSForceWaveDescr {
public:
    // A negative repeat time: no repetition; a negative cancel time: no timed
    // cancellation. The cancel time is absolute, the repeat time relative.
    CSForceWaveDescr(int64_t relRepeatTime, int64_t cancelTime, CSForceType type)
        : m_repeatTime(relRepeatTime), m_cancelTime(cancelTime), m_type(type)
    {
    }
    CSForceWaveDescr(const CSForceWaveDescr &) = delete;
    CSForceWaveDescr &operator=(const CSForceWaveDescr &) = delete;

    int64_t GetRelRepeatTime() const { return m_repeatTime; }
    int IsRepeatEnabled() const { return m_repeatTime >= 0; }
    int64_t GetCancelTime() const { return m_cancelTime; }
    int IsCancelEnabled() const { return m_cancelTime >= 0; }
    CSForceType GetForceType() const { return m_type; }
    int GetNumForces() const { return m_waves.GetSize(); }
    const CSForceWave &GetForceWaveAt(int index) const { return m_waves[index]; }
    void AddWave(const CSForceWave &wave) { m_waves.Add(wave); }

    CSForceWaveDescr *Ref()
    {
        ++m_refCount;
        return this;
    }
    // Deletes the description when the last reference goes.
    void Deref()
    {
        if (--m_refCount <= 0)
            delete this;
    }
    int GetRefCount() const { return m_refCount; }

private:
    ~CSForceWaveDescr() = default;

    int64_t m_repeatTime;
    int64_t m_cancelTime;
    CSForceType m_type;
    CArray<CSForceWave> m_waves;
    int m_refCount = 1;
};

// A pending cancellation: the forcing driver and the description of the force, of which
// it holds one reference.
class CSForceCancelSpec {
public:
    CSForceCancelSpec(CSRTDriver *driver, CSForceWaveDescr *descr)
        : m_driver(driver), m_descr(descr->Ref())
    {
    }
    ~CSForceCancelSpec() { m_descr->Deref(); }
    CSForceCancelSpec(const CSForceCancelSpec &) = delete;
    CSForceCancelSpec &operator=(const CSForceCancelSpec &) = delete;

    CSRTDriver *GetDriver() const { return m_driver; }
    CSForceWaveDescr *GetForceDescr() const { return m_descr; }
    int64_t GetTime() const { return m_descr->GetCancelTime(); }

private:
    CSRTDriver *m_driver;      // not owned
    CSForceWaveDescr *m_descr; // one reference
};

// Process 1: postponed and dynamic, in the timeout ring at the earliest pending cancel
// time while it has cancellations, out of it otherwise. The kernel runs it after the
// other postponed processes of the time step, then updates the signals, so that a force
// ends at its cancel time.
class CSCancelForceProcess : public CSRTDynProcess {
    DECLARE_DYNAMIC(CSCancelForceProcess)

public:
    // A process without instance or statement; the kernel makes it right after the
    // monitor.
    CSCancelForceProcess();
    // Drops the pending cancellations.
    ~CSCancelForceProcess() override;

    // Registers the cancellation of the force at its cancel time (none for a negative
    // one), before the pending ones of the same time.
    void AddCancelForce(CSRTDriver *driver, CSForceWaveDescr *descr);
    // The front end's release of a driver: its pending cancellations go.
    void CancelAllForceByDriver(CSRTDriver *driver);
    // Removes the force from its driver.
    static void DoCancel(CSRTDriver *driver, CSForceWaveDescr *descr);
    // Carries out the cancellations due now, then waits for the next one.
    void Run() override;
    // Duplicated instances share the one process.
    CSRTProcessBase *DupElab(CSElabInfo *) override { return this; }

    int GetNumCancels() const { return m_entries.GetSize(); }
    const CSForceCancelSpec *GetCancelAt(int index) const { return m_entries[index]; }

private:
    // Waits for the first entry's cancel time, unless it does already.
    void WaitForFirst();

    CArray<CSForceCancelSpec *> m_entries; // owned; ascending cancel times
};
