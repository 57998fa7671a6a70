// The built-in objects of VITAL_Timing's delay functions (VitalExtendToFillDelay,
// VitalCalcDelay) and of the interconnect delays (VitalWireDelay, VitalSignalDelay), with
// the transition-dependent delay choice that the path delays share.
#pragma once

#include <cstdint>

#include "VhdlVM/CSVitalObjects.h"

// The delay of a transition from oldValue to newValue (std_ulogic codes) out of a
// VitalDelayType01 (tr01, tr10) or a VitalDelayType01Z (tr01, tr10, tr0z, trz1, tr1z,
// trz0): by the new value, and towards Z or an unknown value by the bounds of the
// transitions it may stand for.
int64_t CSVitalCalcDelay01Value(int newValue, int oldValue, const int64_t delays[2]);
int64_t CSVitalCalcDelay01ZValue(int newValue, int oldValue, const int64_t delays[6]);

// ---------------------------------------------------------------------------------------
// VitalExtendToFillDelay: Delay, result (a VitalDelayType01Z).

class CSVitalExtendToFillDelayBase : public CSVitalObjectSZ<2> {
public:
    static constexpr char kSlots[] = "cr";
};

// Every transition takes the one delay.
class CSVitalExtendToFillDelay
    : public CSVitalConcrete<CSVitalExtendToFillDelay, CSVitalExtendToFillDelayBase> {
public:
    static constexpr char kName[] = "CSVitalExtendToFillDelay";
    int Execute() override;
};

// tr0z and trz1 take tr01, tr1z and trz0 take tr10.
class CSVitalExtendToFillDelay01
    : public CSVitalConcrete<CSVitalExtendToFillDelay01, CSVitalExtendToFillDelayBase> {
public:
    static constexpr char kName[] = "CSVitalExtendToFillDelay01";
    int Execute() override;
};

// The argument itself, shared.
class CSVitalExtendToFillDelay01Z
    : public CSVitalConcrete<CSVitalExtendToFillDelay01Z, CSVitalExtendToFillDelayBase> {
public:
    static constexpr char kName[] = "CSVitalExtendToFillDelay01Z";
    int Execute() override;
};

// ---------------------------------------------------------------------------------------
// VitalCalcDelay: NewVal, OldVal, Delay, result (TIME).

class CSVitalCalcDelayBase : public CSVitalObjectSZ<4> {
public:
    static constexpr char kSlots[] = "cccr";
};

class CSVitalCalcDelay : public CSVitalConcrete<CSVitalCalcDelay, CSVitalCalcDelayBase> {
public:
    static constexpr char kName[] = "CSVitalCalcDelay";
    int Execute() override;
};

class CSVitalCalcDelay01 : public CSVitalConcrete<CSVitalCalcDelay01, CSVitalCalcDelayBase> {
public:
    static constexpr char kName[] = "CSVitalCalcDelay01";
    int Execute() override;
};

class CSVitalCalcDelay01Z : public CSVitalConcrete<CSVitalCalcDelay01Z, CSVitalCalcDelay01> {
public:
    static constexpr char kName[] = "CSVitalCalcDelay01Z";
    int Execute() override;
};

// ---------------------------------------------------------------------------------------
// VitalWireDelay and VitalSignalDelay: OutSig, InSig (signals), the delay (TIME, or a
// VitalDelayType01 or 01Z). The input's value goes on the output by transport after the
// delay, through the output driver of the process that runs the call.

class CSVitalWireDelayBase : public CSVitalObjectSZ<3> {
public:
    static constexpr char kSlots[] = "ssc";

    int IsWireDelay() const override { return 1; }
    // Finds the output driver of the process, caches the delay when it does not depend
    // on the transition, and lets the driver write the output directly where it can.
    virtual void Bind(int processId);
    int Execute() override;
    // A bound wire of constant delay 0 merges the output into the input's net; a delay
    // would be lost that way, so no other wire is absorbed.
    int AbsorbWire(int processId) override;

protected:
    CSVitalWireDelayBase() = default;
    // The copy binds itself again: it keeps the driver only until then.
    CSVitalWireDelayBase(const CSVitalWireDelayBase &other)
        : CSVitalObjectSZ<3>(other), m_driver(other.m_driver)
    {
    }
    // The constant delay, when the delay argument gives one.
    virtual bool ConstantDelay(int64_t &delay) const = 0;
    // The delay of a change of the input from oldValue to newValue.
    virtual int64_t TransitionDelay(int newValue, int oldValue) const = 0;

private:
    CSRTDriver *m_driver = nullptr;  // the output's driver of the process
    CSRTSignal *m_input = nullptr;   // InSig, once bound
    int64_t m_delay = 0;             // the constant delay
    int16_t m_delayValid = 0;        // m_delay holds the delay
    int16_t m_bound = 0;
};

class CSVitalWireDelay : public CSVitalConcrete<CSVitalWireDelay, CSVitalWireDelayBase> {
public:
    static constexpr char kName[] = "CSVitalWireDelay";

protected:
    // The delay as it is at binding; later changes of the actual do not reach the object.
    bool ConstantDelay(int64_t &delay) const override;
    int64_t TransitionDelay(int, int) const override;
};

class CSVitalWireDelay01 : public CSVitalConcrete<CSVitalWireDelay01, CSVitalWireDelay> {
public:
    static constexpr char kName[] = "CSVitalWireDelay01";

protected:
    // All elements of the delay array equal: that one.
    bool ConstantDelay(int64_t &delay) const override;
    int64_t TransitionDelay(int newValue, int oldValue) const override;
};

class CSVitalWireDelay01Z : public CSVitalConcrete<CSVitalWireDelay01Z, CSVitalWireDelay01> {
public:
    static constexpr char kName[] = "CSVitalWireDelay01Z";

protected:
    int64_t TransitionDelay(int newValue, int oldValue) const override;
};

class CSVitalSignalDelay : public CSVitalConcrete<CSVitalSignalDelay, CSVitalWireDelay> {
public:
    static constexpr char kName[] = "CSVitalSignalDelay";
};
