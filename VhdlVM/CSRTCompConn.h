// Port connections: CSRTCompConn joins a port's formal signal (the lower signal) and the
// actual signal outside the instance (the upper signal); CSRTCompConnTypeConv, the base
// of the connections that convert the value they pass.
#pragma once

#include <cstddef>
#include <cstdint>

#include "VhdlVM/CSRTDriver.h"

class CSRTSignal;

// An output connection is a source of the upper signal, whose driving value reads the
// lower signal's driving value through it; an input connection computes the lower
// signal's effective value from the upper one. Connections are shared by reference
// count and live on the run-time heap, 32-byte aligned: the source-list record of the
// lower signal keeps its compressed reference in 30 bits.
class CSRTCompConn : public CSRTSource {
    DECLARE_DYNAMIC(CSRTCompConn)

public:
    // input: the connection computes the lower signal's effective value. One reference.
    CSRTCompConn(CSRTSignal *lower, CSRTSignal *upper, int input);
    ~CSRTCompConn() override = default;

    void Ref() { m_word = (m_word & kInputBit) | ((m_word + 1) & kCountMask); }
    // Deletes the connection when the last reference goes.
    void Deref();
    int GetRefCount() const { return static_cast<int>(m_word & kCountMask); }
    int AffectsEffValue() const { return (m_word & kInputBit) != 0; }
    int AffectsDrvValue() const { return !AffectsEffValue(); }
    CSRTSignal *GetUpper() const { return m_upper; }
    CSRTSignal *GetLower() const { return m_lower; }
    void SetUpper(CSRTSignal *upper) { m_upper = upper; }
    void SetLower(CSRTSignal *lower) { m_lower = lower; }

    // The lower signal's driving value (an 8-bit value widened).
    int GetIntValue() const override;
    double GetFloatValue() const override;
    int64_t GetPhysicalValue() const override;
    int IsDriver() const override { return 0; }
    int IsSimpleConn() const override { return 1; }
    // The address of the lower signal's driving value; null for a composite signal.
    void *GetValueRef() override;
    // The same connection between the duplicates of its signals.
    CSRTSource *DupElab() const override;

    // The lower signal's driving value changed: the upper signal (or every scalar
    // sub-signal of a composite one) recomputes its driving value through its helper,
    // or in the kernel's driving-value pass when it has none.
    void ScheduleUpperSignals();
    // A scalar upper signal recomputes its driving value from value (its source's value)
    // through its helper, or in the kernel's pass when it has none.
    static void UpdateUpperSignal(CSRTSignal *upper, void *value);

    static void *operator new(size_t bytes);
    static void operator delete(void *object);

private:
    static constexpr uint32_t kInputBit = 0x80000000u;
    static constexpr uint32_t kCountMask = 0x7FFFFFFFu;

    CSRTSignal *m_lower; // the formal, inside the instance
    CSRTSignal *m_upper; // the actual
    uint32_t m_word;     // bit 31 input direction, bits 0-30 the reference count
};

// A connection through a type conversion or a conversion function; the conversions
// themselves come with the converting port classes.
class CSRTCompConnTypeConv : public CSRTCompConn {
    DECLARE_DYNAMIC(CSRTCompConnTypeConv)

public:
    int IsTypeConv() const override { return 1; }
    int IsSimpleConn() const override { return 0; }
    // Computes the converted value: into the lower signal (input connections) or into
    // the connection's value cell (output connections).
    virtual void Eval() = 0;
    // The lower signal's effective value is due: evaluates unless done in this update.
    virtual void UpdateEffValue() = 0;

protected:
    using CSRTCompConn::CSRTCompConn;
};
