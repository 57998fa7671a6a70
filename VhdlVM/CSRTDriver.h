// Sources and drivers: CSRTSource, the base of everything that gives a signal a value;
// CSRTDriver, the driver a process owns for a signal it assigns, with its pending
// transactions; and its 32-bit and 64-bit forms CSRTDriver4 and CSRTDriver8.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Common/CSObject.h"
#include "VhdlVM/CSRTWave.h"

class CSForceWaveDescr;
class CSRTProcessBase;
class CSRTSignal;

// The state word's bits 2-7 hold the force type of a forcing driver.
using CSForceType = int;

class CSRTSource : public CSObject {
    DECLARE_DYNAMIC(CSRTSource)

public:
    ~CSRTSource() override = default;

    // The current value through the form the source has; any other form is an internal
    // error that ends the run.
    virtual int GetIntValue() const;
    virtual double GetFloatValue() const;
    virtual int64_t GetPhysicalValue() const;
    virtual int IsForceDriver() const { return 0; }
    // The copy for a duplicated instance.
    virtual CSRTSource *DupElab() const = 0;
    virtual int IsDriver() const = 0;
    // The address of the current value.
    virtual void *GetValueRef() = 0;
    virtual int IsTypeConv() const { return 0; }
    virtual int IsTypeConvFunc() const { return 0; }
    // A port connection that passes its value unconverted.
    virtual int IsSimpleConn() const { return 0; }

    // A zero-delay assignment of the current value then schedules nothing, and a 32-bit
    // driver drops a matured transaction of its current value. Never cleared.
    void IgnoreSameValue() { m_ignoreSameValue = 1; }
    int IsIgnoreSameValue() const { return m_ignoreSameValue; }
    void SetFrozen(int frozen) { m_frozen = frozen ? 1 : 0; }
    int IsFrozen() const { return m_frozen; }
    // A 32-bit driver then writes its new value straight into its signal.
    void SetDirectUpdate() { m_directUpdate = 1; }
    void UnsetDirectUpdate() { m_directUpdate = 0; }
    int IsDirectUpdate() const { return m_directUpdate; }
    // Disconnected: the last matured transaction was a null transaction.
    int IsNull() const { return (m_state & kNullBit) != 0; }
    void MakeNull() { m_state |= kNullBit; }
    void UnNull() { m_state &= ~kNullBit; }
    int IsScheduled() const { return (m_state & kScheduledBit) != 0; }
    void SetScheduled() { m_state |= kScheduledBit; }
    void ClearScheduled() { m_state &= ~kScheduledBit; }
    // A 32-bit driver holds a fresh zero-delay value in place of a transaction.
    int HasFreshValue() const { return (m_state & kFreshBit) != 0; }
    // A 32-bit driver of no derived form (learnt) without a fresh value: a zero-delay value
    // may become its fresh value.
    int TakesFreshValue() const
    {
        return (m_state & (kPlainFormBits | kFreshBit)) == kPlainFormBits;
    }
    void SetFreshValueBit() { m_state |= kFreshBit; }
    void ClearFreshValueBit() { m_state &= ~kFreshBit; }
    CSForceType GetForceType() const { return static_cast<CSForceType>((m_state >> 2) & 0x3F); }
    void SetForceType(int type)
    {
        m_state = (m_state & ~kForceTypeBits) | ((static_cast<uint32_t>(type) & 0x3F) << 2);
    }

    // Sources live on the run-time heap: a signal's source list holds them as 32-bit
    // compressed references. One of at most 64 bytes (a driver) takes a slot of its own
    // cache line, which an assignment and an update read whole.
    static void *operator new(size_t bytes);
    static void operator delete(void *source, size_t bytes);

protected:
    CSRTSource() = default;
    // A 32-bit driver of no derived form, which may keep a fresh value: learnt at the
    // first zero-delay assignment and kept in the state word, so that each later one
    // tests a bit instead of the object's type.
    int IsKnownPlainForm() const { return (m_state & kPlainFormBits) == kPlainFormBits; }
    int IsFormKnown() const { return (m_state & kFormKnownBit) != 0; }
    void SetForm(bool plain) { m_state |= plain ? kPlainFormBits : kFormKnownBit; }
    // Flags, the low byte of the state word, the fresh value's bit and the form (a copy
    // may be of another form) are not copied.
    CSRTSource(const CSRTSource &other)
        : CSObject(other), m_state(other.m_state & ~(0xFFu | kFreshBit | kPlainFormBits))
    {
    }

private:
    static constexpr uint32_t kNullBit = 0x1;
    static constexpr uint32_t kScheduledBit = 0x2; // accelerated drivers only
    static constexpr uint32_t kForceTypeBits = 0xFC;
    static constexpr uint32_t kFreshBit = 0x100;
    static constexpr uint32_t kFormKnownBit = 0x200;
    static constexpr uint32_t kPlainFormBits = 0x600; // known, and plain

    uint8_t m_ignoreSameValue = 0;
    uint8_t m_frozen = 0; // kept for the forces; the driver itself does not look at it
    uint8_t m_directUpdate = 0;
    uint32_t m_state = 0;
};

// A driver: the current value (in the derived forms) and the transactions projected but
// not yet reached. Delays and reject limits are counts of resolution units. A driver
// never holds the transaction that set its current value.
class CSRTDriver : public CSRTSource {
    DECLARE_DYNAMIC(CSRTDriver)

public:
    // Records the signal and the process's id (-1 without process) and counts the driver.
    CSRTDriver(CSRTSignal *signal, CSRTProcessBase *process);
    // Uncounts the driver. Pending transactions stay in the queue: the kernel's clean-up
    // empties the queue before the drivers go.
    ~CSRTDriver() override;

    int IsDriver() const override { return 1; }

    // The pending transactions, every fresh value of the queue made a transaction first.
    CSRTWaveArray &GetWaveform()
    {
        WaveList.Settle();
        return m_waves;
    }
    // The same without settling: for taking a transaction out, which adds nothing.
    CSRTWaveArray &GetWaveformAsIs() { return m_waves; }
    CSRTSignal *GetSignal() const { return m_signal; }
    int GetSignalId() const;
    int GetProcessId() const { return m_processId; }
    static int GetNumDrivers() { return AllDriversCount; }

    // Transport delay. LRM 93 8.4.1
    void AddWaveT(int value, int64_t delay) { AddDelayed(value, delay, 0); }
    void AddWaveT(double value, int64_t delay) { AddDelayed(value, delay, 0); }
    void AddWaveT(int64_t value, int64_t delay) { AddDelayed(value, delay, 0); }
    // Inertial delay, rejecting pulses shorter than the delay.
    void AddWaveI(int value, int64_t delay) { AddDelayed(value, delay, delay); }
    void AddWaveI(double value, int64_t delay) { AddDelayed(value, delay, delay); }
    void AddWaveI(int64_t value, int64_t delay) { AddDelayed(value, delay, delay); }
    // reject ... inertial: inertial delay with its own pulse-reject limit.
    void AddWave(int value, int64_t delay, int64_t reject) { AddDelayed(value, delay, reject); }
    void AddWave(double value, int64_t delay, int64_t reject) { AddDelayed(value, delay, reject); }
    void AddWave(int64_t value, int64_t delay, int64_t reject) { AddDelayed(value, delay, reject); }
    // An assignment at the current time (next delta): every pending transaction goes;
    // with the ignore-same-value flag, the current value schedules nothing.
    virtual void AddWaveZeroDelay(int64_t value);
    virtual void AddWaveZeroDelay(double value);
    virtual void AddWaveZeroDelay(int value);
    // A null transaction (disconnection of a guarded signal's driver); also for a delay
    // of 0 it goes through preemption and rejection.
    void AddNull(int64_t delay, int64_t reject);
    // The one pending transaction of an implicit signal, in place of any pending before; a
    // delay of 0 is the current time.
    void ForceWave(int value, int64_t delay);

    // One byte value for each of count element signals of a character or enumeration
    // vector, through each element's driver of processId. With honourIgnoreFlag 0 an
    // element whose driver holds the value already is skipped; otherwise only when the
    // driver also ignores same values.
    static void AddWaveZeroDelayByteVector(CSRTSignal **elements, unsigned char *values, int count,
                                           int processId, int honourIgnoreFlag);
    // The delayed form: all element transactions enter one bucket with one search.
    static void AddWaveByteVector(CSRTSignal **elements, unsigned char *values, int count,
                                  int processId, int64_t delay, int64_t reject);

    // Called by the queue when the transaction matures: stores the new value and has the
    // signal's driving value recomputed (by the helper at once, or in the kernel's pass).
    virtual void Update(CSRTWaveBase *wave) = 0;
    // The plain driver has no forces.
    virtual void RemoveForce(CSForceWaveDescr *) {}

    static int AllDriversCount;

protected:
    // For a duplicated instance: signal and process become their duplicates recorded in
    // CSRTKernel::CSDupElabMap; flags cleared, nothing pending; counted.
    CSRTDriver(const CSRTDriver &other);
    CSRTDriver &operator=(const CSRTDriver &) = delete;

    // Has the signal's driving value recomputed from the new value (null: disconnected).
    void UpdateSignal(void *value);
    // A zero-delay assignment schedules nothing: the ignore-same-value flag is set, the
    // value is the current one and the driver is connected.
    bool RepeatsValue(bool sameValue) const
    {
        // A disconnected driver that is given its old value again connects again.
        return sameValue && IsIgnoreSameValue() && !IsNull();
    }
    // Appends wave, which is newer than everything pending, to the pending array and the
    // queue.
    void Append(CSRTWaveBase *wave)
    {
        m_waves.Add(wave);
        WaveList.AddWaveAsIs(wave);
    }

private:
    template <class V> void AddDelayed(V value, int64_t delay, int64_t reject);
    // ignored: RepeatsValue holds.
    template <class V> void AddZeroDelay(V value, bool ignored);
    // Appends wave and enters it into the queue when nothing is pending; otherwise
    // InsertWave with the reject limit.
    void Enter(CSRTWaveBase *wave, int64_t reject);

    // The process id fills the pending array's tail padding: a 32-bit driver stays 64 bytes.
    [[no_unique_address]] CSRTWaveArray m_waves;
    int32_t m_processId;  // without bit 31; -1 without process
    CSRTSignal *m_signal; // the driven signal, read by every update without a table look-up
};

// A driver of a 32-bit value: enumeration and character positions, integers.
class CSRTDriver4 : public CSRTDriver {
    DECLARE_DYNAMIC(CSRTDriver4)

public:
    CSRTDriver4(CSRTSignal *signal, CSRTProcessBase *process, int value)
        : CSRTDriver(signal, process), m_value(value)
    {
    }
    CSRTDriver4(const CSRTDriver4 &other) = default;

    int GetIntValue() const override { return m_value; }
    CSRTSource *DupElab() const override { return new CSRTDriver4(*this); }
    using CSRTDriver::AddWaveZeroDelay;
    // With nothing else pending, the plain driver (no derived form) keeps the value as
    // its fresh value, listed in the queue, instead of making a transaction.
    void AddWaveZeroDelay(int value) override;
    // The same for a driver that TakesFreshValue, inline where the interpreter assigns.
    [[gnu::always_inline]] void AddFreshZeroDelay(int value)
    {
        if (GetWaveformAsIs().GetSize() != 0) [[unlikely]] {
            AddWaveZeroDelayGeneral(value);
            return;
        }
        if (RepeatsValue(value == m_value))
            return;
        m_freshValue = value;
        SetFreshValueBit();
        WaveList.AddFresh(this);
    }
    // The fresh value matures as its transaction would; nothing when none is held (it
    // was preempted).
    void MatureFresh()
    {
        if (!HasFreshValue())
            return;
        ClearFreshValueBit();
        Take(m_freshValue);
    }
    // The fresh value becomes a transaction of the current time.
    void SettleFresh();
    void *GetValueRef() override { return &m_value; }
    int GetValue() const { return m_value; }
    void SetValue(int value) { m_value = value; }
    virtual int GetOrigValue() const { return m_value; }
    // Null: disconnected. A value equal to the current one is dropped with the
    // ignore-same-value or the direct-update flag; with the direct-update flag a new
    // value goes straight into the signal.
    void Update(CSRTWaveBase *wave) override;

private:
    // A matured value (not a null transaction).
    void Take(int value);
    // Whether the driver is of no derived form, learnt once.
    bool IsPlainForm() { return IsKnownPlainForm() || (!IsFormKnown() && LearnForm()); }
    bool LearnForm();
    // AddWaveZeroDelay of a driver whose form is not known yet or is derived, with a
    // transaction pending, or holding a fresh value already: out of line, so that the
    // common assignment's only call ends it.
    void AddWaveZeroDelayGeneral(int value);

    int32_t m_value;
    int32_t m_freshValue = 0; // with the fresh value's bit: the value waiting in the queue
};

// A zero-delay 32-bit value: the plain driver's common case (TakesFreshValue) inline,
// without the virtual call; any other driver through AddWaveZeroDelay.
[[gnu::always_inline]] inline void CSRTAddZeroDelay(CSRTDriver *driver, int32_t value)
{
    if (driver->TakesFreshValue())
        static_cast<CSRTDriver4 *>(driver)->AddFreshZeroDelay(value);
    else
        driver->AddWaveZeroDelay(value);
}

static_assert(sizeof(CSRTDriver4) <= 64, "a 32-bit driver with its fresh value fills one line");

// A driver of a 64-bit value: a real or a physical count.
class CSRTDriver8 : public CSRTDriver {
    DECLARE_DYNAMIC(CSRTDriver8)

public:
    CSRTDriver8(CSRTSignal *signal, CSRTProcessBase *process, double value);
    CSRTDriver8(CSRTSignal *signal, CSRTProcessBase *process, int64_t value)
        : CSRTDriver(signal, process), m_bits(value)
    {
    }
    CSRTDriver8(const CSRTDriver8 &other) = default;

    double GetFloatValue() const override;
    int64_t GetPhysicalValue() const override { return m_bits; }
    CSRTSource *DupElab() const override { return new CSRTDriver8(*this); }
    void *GetValueRef() override { return &m_bits; }
    void SetValue(double value);
    void SetValue(int64_t value) { m_bits = value; }
    virtual double GetOrigValueFloat() const { return GetFloatValue(); }
    virtual int64_t GetOrigValuePhysical() const { return m_bits; }
    void Update(CSRTWaveBase *wave) override;

private:
    int64_t m_bits; // the real's bits or the physical count
};
