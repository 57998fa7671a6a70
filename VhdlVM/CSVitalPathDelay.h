// The built-in objects of VITAL_Timing's path delays (VitalPathDelay, VitalPathDelay01,
// VitalPathDelay01Z, in the 1995 and 2000 editions): the choice of the propagation delay
// from the paths whose input changed last, and the scheduling of the new output value with
// glitch handling by the glitch mode, with the glitch and negative-delay messages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "VhdlVM/CSVitalObjects.h"

class CSRTRecord;

// Slots: OutSignal, GlitchData, OutSignalName, OutTemp, Paths, DefaultDelay, Mode, XOn,
// MsgOn, MsgSeverity, then by class OutputMap and the 2000 arguments.
class CSVitalPathDelayBase : public CSVitalObjectSZ<14> {
public:
    // The flags word.
    enum : uint32_t {
        kInputSignals = 0x01,   // input ages from the list of path input signals
        kConstantDelays = 0x02, // every path has m_constDelay
        kConstantTrue = 0x08,   // every path condition is constant TRUE
        kTakeConstant = 0x10,   // Execute takes m_constDelay without selecting
        kMayLearn = 0x20,       // kTakeConstant may be learnt by Execute
        kInitChecks = 0x40,     // Init runs CheckConstantDelays
        k2000 = 0x80,           // the 2000 edition
    };

    int NeedsInit() const override { return 1; }
    void Init() override;
    int Execute() override;

    virtual bool NegPreemptOn() const { return false; }
    // Whether a call without enabled path takes the default delay (else TIME'HIGH).
    virtual bool UseDefaultDelay() const { return true; }
    // Whether a value already pending is left alone.
    virtual bool RejectFastPath() const { return false; }
    // The propagation delay of the new value from the paths (std_ulogic codes).
    virtual int64_t SelectDelay(int newValue, int oldValue);
    virtual void CheckConstantDelays();
    // OutTemp, through OutputMap in the 01Z forms.
    virtual int GetNewValue() const { return Code(3); }

    // Path set-up (965): the input-signal list of count entries, the input ages read from
    // it, and with checkDelays the constant-delay check at Init.
    void SetUpPaths(int count, int checkDelays);
    // Entry i of the input-signal list (942).
    void SetPathSignal(int i, const CSRTSignal *signal);
    // Every path condition is constant TRUE (966).
    void SetConditionsConstant() { m_flags |= kConstantTrue; }
    uint32_t GetFlags() const { return m_flags; }
    bool Is2000() const { return (m_flags & k2000) != 0; }

protected:
    CSVitalPathDelayBase() = default;
    // The factory's mark of the 2000 classes.
    void Mark2000() { m_flags |= k2000; }
    // The copy keeps the driver and the edition; the instance's own path set-up sets
    // the other flags and the input list again.
    CSVitalPathDelayBase(const CSVitalPathDelayBase &other)
        : CSVitalObjectSZ<14>(other), m_driver(other.m_driver), m_flags(other.m_flags & k2000)
    {
    }

    // The paths (slot 4) and path i's record.
    int PathCount() const;
    const CSRTRecord *Path(int i) const;
    // How long ago path i's input changed.
    int64_t InputAge(int i) const;
    // Whether path i takes part in the choice.
    bool Enabled(int i) const;
    // The choice over the enabled paths of the youngest input; delayOf(i) is path i's
    // delay for the transition, defaultDelay the default delay's.
    template <class DelayOf> int64_t Choose(DelayOf delayOf, int64_t defaultDelay) const;
    // Sets m_constDelay and the flags when every path's delay is constant; uniform(i)
    // answers whether path i (-1: the default delay) has one delay and which.
    template <class Uniform> void CheckUniform(Uniform uniform);

private:
    // The new value after d on the output, with glitch handling (d >= 0 or negative).
    void Glitch(int64_t d, int value);
    // Whether the calling process wakes only on changes of the path inputs.
    bool SensitiveOnlyToPaths() const;
    bool FindDriver();

    CSRTDriver *m_driver = nullptr; // the output's driver of the calling process
    std::vector<const CSRTSignal *> m_inputs;
    uint32_t m_flags = 0;
    uint32_t m_reserved = 0;
    int64_t m_constDelay = 0;
};

// VitalPathDelay: one TIME a path.
class CSVitalPathDelay : public CSVitalConcrete<CSVitalPathDelay, CSVitalPathDelayBase> {
public:
    static constexpr char kName[] = "CSVitalPathDelay";
    static constexpr char kSlots[] = "svcccccccc";

    int64_t SelectDelay(int newValue, int oldValue) override;
    void CheckConstantDelays() override;
};

// VitalPathDelay01: a VitalDelayType01 a path, chosen by the transition.
class CSVitalPathDelay01 : public CSVitalConcrete<CSVitalPathDelay01, CSVitalPathDelay> {
public:
    static constexpr char kName[] = "CSVitalPathDelay01";
    static constexpr char kSlots[] = "svcccccccc";

    int64_t SelectDelay(int newValue, int oldValue) override;
    void CheckConstantDelays() override;

protected:
    // The delay of a transition out of a delay array (2 or 6 elements).
    virtual int64_t TransitionDelay(int newValue, int oldValue, const CSRTArray *delays) const;
};

// VitalPathDelay01Z: a VitalDelayType01Z a path, and the output map.
class CSVitalPathDelay01Z : public CSVitalConcrete<CSVitalPathDelay01Z, CSVitalPathDelay01> {
public:
    static constexpr char kName[] = "CSVitalPathDelay01Z";
    static constexpr char kSlots[] = "svccccccccc";

    int GetNewValue() const override;

protected:
    int64_t TransitionDelay(int newValue, int oldValue, const CSRTArray *delays) const override;
};

// The 2000 edition adds NegPreemptOn and IgnoreDefaultDelay after MsgSeverity (and the
// 01 forms RejectFastPath after them; the 01Z form has its output map first).
class CSVitalPathDelay2000 : public CSVitalConcrete<CSVitalPathDelay2000, CSVitalPathDelay> {
public:
    static constexpr char kName[] = "CSVitalPathDelay2000";
    static constexpr char kSlots[] = "svcccccccccc";

    CSVitalPathDelay2000() { Mark2000(); }
    bool NegPreemptOn() const override { return Bool(10); }
    bool UseDefaultDelay() const override { return !Bool(11); }
};

class CSVitalPathDelay012000
    : public CSVitalConcrete<CSVitalPathDelay012000, CSVitalPathDelay01> {
public:
    static constexpr char kName[] = "CSVitalPathDelay012000";
    static constexpr char kSlots[] = "svccccccccccc";

    CSVitalPathDelay012000() { Mark2000(); }
    bool NegPreemptOn() const override { return Bool(10); }
    bool UseDefaultDelay() const override { return !Bool(11); }
    bool RejectFastPath() const override { return Bool(12); }
};

class CSVitalPathDelay01Z2000
    : public CSVitalConcrete<CSVitalPathDelay01Z2000, CSVitalPathDelay01Z> {
public:
    static constexpr char kName[] = "CSVitalPathDelay01Z2000";
    static constexpr char kSlots[] = "svcccccccccccc";

    CSVitalPathDelay01Z2000() { Mark2000(); }
    bool NegPreemptOn() const override { return Bool(11); }
    bool UseDefaultDelay() const override { return !Bool(12); }
    bool RejectFastPath() const override { return Bool(13); }
};

// The glitch message of a path delay's output: the value preempted at preemptedTime and
// the one newly scheduled at newTime. A preempted time after the new one is a negative
// preemption, which only the 2000 edition reports.
void CSVitalReportGlitch(const char *routine, const std::string &outSignalName,
                         int64_t preemptedTime, int preemptedValue, int64_t newTime,
                         int newValue, int severity, bool is2000);
// The VITAL error message number (3: a negative delay) with its information text.
void CSVitalError(const char *routine, int number, const std::string &information);
// A time as the VITAL messages write it: in ns, or in the resolution unit when coarser.
std::string CSVitalTimeText(int64_t time);
