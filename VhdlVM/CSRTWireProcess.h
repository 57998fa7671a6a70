// Wire processes: a concurrent assignment whose whole effect is to copy one signal onto
// another, now or after a fixed delay, runs as a process without code that drives the
// source's current value onto the target whenever the source has an event. Scalar wires
// without delay may be merged into their source before the first cycle.
#pragma once

#include <cstdint>
#include <type_traits>

#include "VhdlVM/CSRTComposite.h"
#include "VhdlVM/CSRTDriver.h"
#include "VhdlVM/CSRTProcess.h"

class CSRTSignal;
struct CSDelayInfo;

// How the wire schedules its target. LRM 93 8.4
enum CSRTWireDelayMode : int {
    CSWire_Inertial = 0,  // pulses shorter than the delay are rejected
    CSWire_Transport = 1, // every source event reaches the target
    CSWire_NoDelay = 2,   // the next delta
};

// What the cached driver of a scalar wire is.
enum CSRTWireDriverKind : int32_t {
    CSWireDrv_Ordinary = 0,       // the target's driver of the wire's process
    CSWireDrv_AccelComposite = 1, // the composite driver of the target's accelerated root
};

// The driver class of a target of run-time data type N: 4 bytes for characters and
// integers, 8 bytes for physicals and reals; composite wires assign through the element
// signals' own drivers.
template <int N>
using CSRTWireDriverOf =
    std::conditional_t<N <= CSRTData_Int, CSRTDriver4,
                       std::conditional_t<N <= CSRTData_Float, CSRTDriver8, CSRTDriver>>;

template <class Driver, int N> class CSRTSimpleWireProcess : public CSRTProcessBase {
    static_assert(N >= CSRTData_Byte && N <= CSRTData_Record, "a signal's run-time data type");
    static_assert(std::is_same_v<Driver, CSRTWireDriverOf<N>>, "the driver of the data type");

public:
    // The wire's sensitivity to the source is added by its creator.
    CSRTSimpleWireProcess(CSElabInfo *info, CSStatement *statement, CSRTSignal *target,
                          CSRTSignal *source);

    // Drives the source's current value onto the target in the next delta.
    void Run() override;
    // A scalar wire: the source absorbs the target when it can (CSRTSignal::AbsorbWire).
    // A composite wire never collapses.
    int CollapseWire() override;
    CSRTProcessBase *DupElab(CSElabInfo *info) override
    {
        return new CSRTSimpleWireProcess(info, this);
    }

    CSRTSignal *GetTarget() const { return m_target; }
    CSRTSignal *GetSource() const { return m_source; }
    // Null until the first run of a scalar wire; always null for a composite wire.
    CSRTDriver *GetDriver() const { return m_driver; }
    int GetDriverKind() const { return m_driverKind; }

protected:
    // The copy for a duplicated instance: a new process id, no driver yet, the sensitivity
    // copied, target and source replaced by their duplicates where they have one.
    CSRTSimpleWireProcess(CSElabInfo *info, const CSRTSimpleWireProcess *copied);

    // The scalar source value as the target's data type holds it.
    auto SourceValue() const;
    // The driver, found and cached at the first run. A zero-delay drive of an element of
    // an accelerated composite goes through the root's composite driver; a delayed one
    // through the element's own driver, which keeps the delay. None is the internal error
    // "Could'nt find driver" at the statement. Inline once found: every run asks.
    CSRTDriver *FindDriver(bool zeroDelay)
    {
        return m_driver ? m_driver : FindDriverFirst(zeroDelay);
    }
    CSRTDriver *FindDriverFirst(bool zeroDelay);
    // target <= source for a composite wire, with the delay record given.
    void AssignComposite(const CSDelayInfo &delay);

private:
    CSRTDriver *m_driver = nullptr; // not owned; found at the first run of a scalar wire
    CSRTSignal *m_target;           // the assigned signal
    CSRTSignal *m_source;           // the signal whose current value is copied
    int32_t m_driverKind = CSWireDrv_Ordinary;
};

template <class Driver, int N, int M>
class CSRTSimpleWireWithDelay : public CSRTSimpleWireProcess<Driver, N> {
    static_assert(M == CSWire_Inertial || M == CSWire_Transport, "a delay mode");

public:
    CSRTSimpleWireWithDelay(CSElabInfo *info, CSStatement *statement, CSRTSignal *target,
                            CSRTSignal *source, int64_t delay);

    // Drives the source's current value onto the target after the delay.
    void Run() override;
    // A delay of 0 collapses as a wire without delay does.
    int CollapseWire() override;
    CSRTProcessBase *DupElab(CSElabInfo *info) override
    {
        return new CSRTSimpleWireWithDelay(info, this);
    }

    int64_t GetDelay() const { return m_delay; }

protected:
    CSRTSimpleWireWithDelay(CSElabInfo *info, const CSRTSimpleWireWithDelay *copied);

private:
    int64_t m_delay; // resolution units
};

// Every wire class of the table, by data type: each is instantiated once, in
// CSRTWireProcess.cpp (the prefix is empty there and extern elsewhere).
#define CS_WIRE_CLASSES_OF(N, ...)                                                                 \
    __VA_ARGS__ template class CSRTSimpleWireProcess<CSRTWireDriverOf<N>, N>;                      \
    __VA_ARGS__ template class CSRTSimpleWireWithDelay<CSRTWireDriverOf<N>, N, CSWire_Inertial>;   \
    __VA_ARGS__ template class CSRTSimpleWireWithDelay<CSRTWireDriverOf<N>, N, CSWire_Transport>;
#define CS_WIRE_CLASSES(...)                                                                       \
    CS_WIRE_CLASSES_OF(CSRTData_Byte, __VA_ARGS__)                                                 \
    CS_WIRE_CLASSES_OF(CSRTData_Int, __VA_ARGS__)                                                  \
    CS_WIRE_CLASSES_OF(CSRTData_Physical, __VA_ARGS__)                                             \
    CS_WIRE_CLASSES_OF(CSRTData_Float, __VA_ARGS__)                                                \
    CS_WIRE_CLASSES_OF(CSRTData_Array, __VA_ARGS__)                                                \
    CS_WIRE_CLASSES_OF(CSRTData_Record, __VA_ARGS__)
CS_WIRE_CLASSES(extern)

// The composite wires by name.
class CSRTArrayWire : public CSRTSimpleWireProcess<CSRTDriver, CSRTData_Array> {
public:
    using CSRTSimpleWireProcess::CSRTSimpleWireProcess;
    CSRTProcessBase *DupElab(CSElabInfo *info) override;
};

class CSRTArrayWireWDelay : public CSRTSimpleWireWithDelay<CSRTDriver, CSRTData_Array, 0> {
public:
    using CSRTSimpleWireWithDelay::CSRTSimpleWireWithDelay;
    CSRTProcessBase *DupElab(CSElabInfo *info) override;
};

class CSRTArrayWireWDelayT : public CSRTSimpleWireWithDelay<CSRTDriver, CSRTData_Array, 1> {
public:
    using CSRTSimpleWireWithDelay::CSRTSimpleWireWithDelay;
    CSRTProcessBase *DupElab(CSElabInfo *info) override;
};

class CSRTRecordWire : public CSRTSimpleWireProcess<CSRTDriver, CSRTData_Record> {
public:
    using CSRTSimpleWireProcess::CSRTSimpleWireProcess;
    CSRTProcessBase *DupElab(CSElabInfo *info) override;
};

class CSRTRecordWireWDelay : public CSRTSimpleWireWithDelay<CSRTDriver, CSRTData_Record, 0> {
public:
    using CSRTSimpleWireWithDelay::CSRTSimpleWireWithDelay;
    CSRTProcessBase *DupElab(CSElabInfo *info) override;
};

class CSRTRecordWireWDelayT : public CSRTSimpleWireWithDelay<CSRTDriver, CSRTData_Record, 1> {
public:
    using CSRTSimpleWireWithDelay::CSRTSimpleWireWithDelay;
    CSRTProcessBase *DupElab(CSElabInfo *info) override;
};

// The wire process for the target's data type and the delay mode (delay in resolution
// units, unused with CSWire_NoDelay). Its sensitivity to the source is the caller's.
CSRTProcessBase *CSRTNewWireProcess(CSElabInfo *info, CSStatement *statement, CSRTSignal *target,
                                    CSRTSignal *source, CSRTWireDelayMode mode, int64_t delay);
