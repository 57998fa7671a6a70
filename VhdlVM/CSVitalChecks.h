// The built-in objects of VITAL_Timing's timing checks (VitalSetupHoldCheck on a scalar and
// on a vector test signal, VitalRecoveryRemovalCheck, VitalPeriodPulseCheck) in the 1995 and
// 2000 editions. The check state lives in the model's VitalTimingDataType or
// VitalPeriodDataType variable; a violation sets Violation to 'X' (XOn) and is reported
// through the run-time assertion report (MsgOn).
#pragma once

#include <cstdint>
#include <string>

#include "VhdlVM/CSVitalObjects.h"

// The check kinds of a violation, in the order of their words in the message.
enum CSVitalCheckKind { CSVitalSetup, CSVitalHold, CSVitalRecovery, CSVitalRemoval,
                        CSVitalPulseWidth, CSVitalPeriod };

// One check's finding: the kind, the test value's state (an X01 std_ulogic code), and the
// observed and expected separations with the time the violation is reported at.
struct CSVitalCheckInfo {
    bool violation = false;
    int kind = CSVitalSetup;
    int state = 0;
    int64_t obsTime = INT64_MIN + 1;
    int64_t expTime = INT64_MIN + 1;
    int64_t detTime = INT64_MIN + 1;
};

// Whether the change of an X01 value from was to becomes (std_ulogic codes) is an edge of
// the VitalEdgeSymbolType of position symbol.
bool CSVitalEdge(int was, int becomes, int symbol);

// The limits of one internal check: setup high and low, hold high and low.
struct CSVitalLimits {
    int64_t setupHigh, setupLow, holdHigh, holdLow;
};

// The separation check at a reference edge (setup side) or a test event (hold side) of a
// test value (X01 code), with the edition's rules; with msgOn a violation's times are
// biased by the model's internal delays of the two signals.
void CSVitalInternalTimingCheck(bool is2000, int testValue, bool refEdge, bool testEvent,
                                bool &setupEn, bool &holdEn, int64_t refTime, int64_t testTime,
                                const CSVitalLimits &limits, int64_t testDelay, int64_t refDelay,
                                bool msgOn, CSVitalCheckInfo &info);

// The violation message; refSignalName null or empty leaves out the reference.
void CSVitalReportViolation(const std::string &testSignalName, const std::string *refSignalName,
                            const std::string &headerMsg, const CSVitalCheckInfo &info,
                            int severity, const char *suffix);

// The common slots of the setup/hold and recovery/removal checks: Violation, TimingData,
// TestSignal, TestSignalName, TestDelay, RefSignal, RefSignalName, RefDelay, then the
// limits and the rest by class; the 2000 classes end with the four enables (on test, on
// reference, the other side on reference, the other side on test).
template <int N> class CSVitalSetupHoldCheckBase : public CSVitalObjectSZ<N> {
public:
    virtual bool Is2000() const { return false; }

protected:
    // The slots after the limits, which the two scalar checks place differently.
    struct Slots {
        int checkEnabled, refTransition, headerMsg, xOn, msgOn, msgSeverity, enables;
    };
    // The check of a scalar test signal against the limits: the state tracked in
    // TimingData, Violation, and the message (the kinds RECOVERY and REMOVAL with
    // recovery).
    int ExecuteScalar(const Slots &slots, const CSVitalLimits &limits, bool recovery);
};

// VitalSetupHoldCheck of a scalar test signal.
template <int N>
class CSVitalSetupHoldCheck
    : public CSVitalConcrete<CSVitalSetupHoldCheck<N>, CSVitalSetupHoldCheckBase<N>> {
public:
    static constexpr char kName[] = "_CSVitalSetupHoldCheck";
    static constexpr const char *kSlots = N == 18 ? "vvsccscccccccccccc" : "vvsccscccccccccccccccc";
    int Execute() override;
};

// VitalSetupHoldCheck of a vector test signal: the check of each element.
template <int N>
class CSVitalSetupHoldCheckV
    : public CSVitalConcrete<CSVitalSetupHoldCheckV<N>, CSVitalSetupHoldCheckBase<N>> {
public:
    static constexpr char kName[] = "_CSVitalSetupHoldCheckV";
    static constexpr const char *kSlots = N == 18 ? "vvsccscccccccccccc" : "vvsccscccccccccccccccc";
    int Execute() override;
};

class CSVitalSetupHoldCheck2000
    : public CSVitalConcrete<CSVitalSetupHoldCheck2000, CSVitalSetupHoldCheck<22>> {
public:
    static constexpr char kName[] = "CSVitalSetupHoldCheck2000";
    bool Is2000() const override { return true; }
};

class CSVitalSetupHoldCheckV2000
    : public CSVitalConcrete<CSVitalSetupHoldCheckV2000, CSVitalSetupHoldCheckV<22>> {
public:
    static constexpr char kName[] = "CSVitalSetupHoldCheckV2000";
    bool Is2000() const override { return true; }
};

// VitalRecoveryRemovalCheck: the setup/hold check with Recovery and Removal as limits by
// ActiveLow, reported as RECOVERY and REMOVAL.
template <int N>
class CSVitalRecoveryRemovalCheck
    : public CSVitalConcrete<CSVitalRecoveryRemovalCheck<N>, CSVitalSetupHoldCheckBase<N>> {
public:
    static constexpr char kName[] = "_CSVitalRecoveryRemovalCheck";
    static constexpr const char *kSlots = N == 17 ? "vvsccsccccccccccc" : "vvsccsccccccccccccccc";
    int Execute() override;
};

class CSVitalRecoveryRemovalCheck2000
    : public CSVitalConcrete<CSVitalRecoveryRemovalCheck2000, CSVitalRecoveryRemovalCheck<21>> {
public:
    static constexpr char kName[] = "CSVitalRecoveryRemovalCheck2000";
    bool Is2000() const override { return true; }
};

// VitalPeriodPulseCheck: Violation, PeriodData, TestSignal, TestSignalName, TestDelay,
// Period, PulseWidthHigh, PulseWidthLow, CheckEnabled, HeaderMsg, XOn, MsgOn, MsgSeverity.
class CSVitalPeriodPulseCheck
    : public CSVitalConcrete<CSVitalPeriodPulseCheck, CSVitalObjectSZ<13>> {
public:
    static constexpr char kName[] = "CSVitalPeriodPulseCheck";
    static constexpr char kSlots[] = "vvscccccccccc";
    int Execute() override;
};

// The sizes the factory makes, instantiated once in CSVitalChecks.cpp.
extern template class CSVitalSetupHoldCheckBase<17>;
extern template class CSVitalSetupHoldCheckBase<18>;
extern template class CSVitalSetupHoldCheckBase<21>;
extern template class CSVitalSetupHoldCheckBase<22>;
extern template class CSVitalSetupHoldCheck<18>;
extern template class CSVitalSetupHoldCheck<22>;
extern template class CSVitalSetupHoldCheckV<18>;
extern template class CSVitalSetupHoldCheckV<22>;
extern template class CSVitalRecoveryRemovalCheck<17>;
extern template class CSVitalRecoveryRemovalCheck<21>;
