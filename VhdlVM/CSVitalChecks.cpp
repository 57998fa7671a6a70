// VITAL timing checks: the reference edges and test changes tracked in the model's
// TimingData (or PeriodData) variable, the separation of the two checked against the
// limits by the rules of each edition, and the violation message.
#include "VhdlVM/CSVitalChecks.h"

#include <algorithm>
#include <vector>

#include "Common/CSError.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSMachineFuncs.h"
#include "VhdlVM/CSMachineProcess.h"
#include "VhdlVM/CSRTAccess.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTRecord.h"
#include "VhdlVM/CSRTSignal.h"
#include "VhdlVM/CSStdLogic.h"
#include "VhdlVM/CSStdLogicCodes.h"
#include "VhdlVM/CSTTable.h"
#include "VhdlVM/CSVitalDelays.h"
#include "VhdlVM/CSVitalFields.h"
#include "VhdlVM/CSVitalPathDelay.h"

namespace {

// The std_ulogic codes of 'X', '0' and '1', the only values the edge table and the state rules
// below look at.
constexpr int X = CSStdU_X, F = CSStdU_0, T = CSStdU_1;
// One above the lowest 64-bit value. It fills each element's last test time in a new vector
// TimingData (see NewAccessedArray in the vector check), so an element that never changed carries
// a time far in the past.
constexpr int64_t kTimeLow = INT64_MIN + 1;

// The fields of VitalTimingDataType and of VitalPeriodDataType.
enum TimingField { NotFirstFlag, RefLast, RefTime, HoldEn, TestLast, TestTime, SetupEn,
                   TestLastA, TestTimeA, HoldEnA, SetupEnA };
// The field indices of the period record, in the order of its fields.
enum PeriodField { PeriodLast, PeriodRise, PeriodFall, PeriodNotFirst };

// ---- the edge table

constexpr int kEdgeSymbols = 23;

// Whether the change was -> becomes of X01 values matches the edge symbol (codes 16 to 22
// are levels, never edges).
constexpr bool Matches(int was, int becomes, int symbol)
{
    // A change must alter the value, so even '*' never matches an unchanged value. For example,
    // Matches(T, T, 15) is false.
    if (was == becomes)
        return false;
    switch (symbol) {
    case 0: return was == F && becomes == T;                                  // /
    case 1: return was == T && becomes == F;                                  // '\'
    // As was differs from becomes here, P covers both 0->1 and X->1. N, p and n likewise each
    // cover two changes.
    case 2: return becomes == T;                                              // P
    case 3: return becomes == F;                                              // N
    case 4: return was == F && becomes == X;                                  // r
    case 5: return was == T && becomes == X;                                  // f
    case 6: return was == F;                                                  // p
    case 7: return was == T;                                                  // n
    // R is every change P covers plus 0->X, so 0->1, X->1 and 0->X all match it.
    case 8: return becomes == T || (was == F && becomes == X);                // R
    case 9: return becomes == F || (was == T && becomes == X);                // F
    case 10: return was == X && becomes == T;                                 // ^
    case 11: return was == X && becomes == F;                                 // v
    case 12: return was == X;                                                 // E
    case 13: return (was == X && becomes == T) || (was == F && becomes == X); // A
    case 14: return (was == X && becomes == F) || (was == T && becomes == X); // D
    case 15: return true;                                                     // *
    default: return false;
    }
}

// [was][becomes][symbol] over the X01 codes (1 to 3), filled once when the library loads.
struct EdgeTable {
    // Indexed directly by the codes 0 to 3. Row and column 0 ('U') stay false, as the loops start
    // at X.
    bool entries[4][4][kEdgeSymbols] = {};
    constexpr EdgeTable()
    {
        // Only the X01 codes 1 to 3 are filled. CSVitalEdge rejects any other code before it reads
        // the table.
        for (int was = X; was <= T; ++was)
            for (int becomes = X; becomes <= T; ++becomes)
                for (int symbol = 0; symbol < kEdgeSymbols; ++symbol)
                    entries[was][becomes][symbol] = Matches(was, becomes, symbol);
    }
};
// A constexpr variable, so its constructor's loops are evaluated at compile time.
constexpr EdgeTable kEdgeTable;

// A direct table lookup with no range check, so code must be one of the nine values 0 to 8.
int ToX01(int code)
{
    return CSStdLogicToX01Map[code];
}

// Test values are remembered and compared in this form (TestLast, TestLastA). The reference value
// and the checked state use ToX01.
int ToX01Z(int code)
{
    return CSStdLogicToX01ZMap[code];
}

// ---- record fields

bool BoolField(const CSRTRecord *record, int field)
{
    // A BOOLEAN field is held as an integer slot, and any non-zero value reads as TRUE.
    return CSFrameSlot::GetInt(record->GetField(field)) != 0;
}

void SetBoolField(CSRTRecord *record, int field, bool value)
{
    // Writes only 1 or 0, so a field read back by BoolField gives the same value.
    CSFrameSlot::SetInt(record->GetField(field), value ? 1 : 0);
}

// The array an access field of TimingData designates; element kind checked.
CSRTArray *AccessedArray(const CSRTRecord *record, int field, CSRTDataType kind)
{
    // Each of these cases goes to CSRTInconsistentCode: a null cell, a cell that is no longer
    // live, a value that is not an array, or an array with another element kind.
    const CSRTAccess *cell = CSRTAccess::FromWord(*record->GetField(field));
    CSRTComposite *value = cell && cell->IsLive() ? cell->GetCompositeUnsafe() : nullptr;
    if (!value || !value->IsArray() || static_cast<CSRTArray *>(value)->GetElementType() != kind)
        CSRTInconsistentCode("VITAL timing data of the wrong kind");
    return static_cast<CSRTArray *>(value);
}

// A new array over range whose elements are all fill, designated by an access field.
template <class Array, class Element>
Element *NewAccessedArray(CSRTRecord *record, int field, const CSRTRange &range,
                          CSRTDataType kind, Element fill)
{
    // A single bounds entry copied from range, so the new array has the same direction and index
    // bounds as the test vector.
    auto *bounds = new CSRTRange[1];
    bounds->SetRange(range.GetLeft(), range.GetDir(), range.GetRight());
    auto *array = new Array(1, bounds, 0, kind, nullptr, nullptr);
    auto *elements = static_cast<Element *>(array->GetData());
    std::fill(elements, elements + array->GetSize(), fill);
    auto *cell = new CSRTAccess(array);
    array->Deref(); // the cell holds it
    *record->GetField(field) = cell->GetWord();
    // Returns the element storage so that the caller can set starting values. The TestLastA array,
    // for example, gets the X01 form of each test element.
    return elements;
}

// ---- the scalar checks

// The reference edge and the test change of a call, with the state they move; the
// enables are those of the 2000 edition (on test, on reference, the other side on
// reference, the other side on test), all TRUE for 1995.
struct Track {
    // What one call saw. refEdge is set when the reference changed as the transition symbol asks.
    // testEvent is set when the test value changed in its X01Z form.
    bool refEdge, testEvent;
};

// On the first call, RefLast is seeded from the current reference value, so the edge test compares
// a value with itself and finds no edge. TestLast is seeded in X01 form but compared in X01Z form
// below.
Track TrackScalar(CSRTRecord *timingData, int testValue, int refValue, int transition,
                  bool is2000, const bool enables[4])
{
    const int64_t now = CSRTKernel::CurrentTime;
    if (!BoolField(timingData, NotFirstFlag)) {
        CSVitalSetCodeField(timingData, TestLast, ToX01(testValue));
        CSVitalSetCodeField(timingData, RefLast, ToX01(refValue));
        SetBoolField(timingData, NotFirstFlag, true);
    }
    Track track{};
    // RefLast is updated on every call, edge or not, so the next call compares against this value.
    track.refEdge = CSVitalEdge(CSVitalCodeField(timingData, RefLast), ToX01(refValue), transition);
    CSVitalSetCodeField(timingData, RefLast, ToX01(refValue));
    // Worked case for 2000: SetupEn stays TRUE only if it already was and enables[1] is TRUE, and
    // HoldEn becomes enables[2]. For 1995 an edge only re-arms the hold check.
    if (track.refEdge) {
        CSVitalSetTimeField(timingData, RefTime, now);
        if (is2000) {
            SetBoolField(timingData, SetupEn, BoolField(timingData, SetupEn) && enables[1]);
            SetBoolField(timingData, HoldEn, enables[2]);
        } else {
            SetBoolField(timingData, HoldEn, true);
        }
    }
    // Any change of the X01Z value counts as an event, whatever its direction.
    track.testEvent = CSVitalCodeField(timingData, TestLast) != ToX01Z(testValue);
    if (track.testEvent) {
        CSVitalSetCodeField(timingData, TestLast, ToX01Z(testValue));
        CSVitalSetTimeField(timingData, TestTime, now);
        if (is2000) {
            // A test change re-arms the setup check by enables[0]. A hold already armed stays on
            // only if enables[3] is TRUE.
            SetBoolField(timingData, SetupEn, enables[0]);
            SetBoolField(timingData, HoldEn, BoolField(timingData, HoldEn) && enables[3]);
        } else {
            SetBoolField(timingData, SetupEn, true);
        }
    }
    return track;
}

// The internal check of a scalar test value on TimingData's own enables and times.
CSVitalCheckInfo CheckScalar(CSRTRecord *timingData, int testValue, const Track &track,
                             bool is2000, const CSVitalLimits &limits, int64_t testDelay,
                             int64_t refDelay, bool msgOn)
{
    // The enables are copied out because CSVitalInternalTimingCheck changes them through
    // references. They are written back so the next call sees a setup check spent at this edge, or
    // a hold check disabled after a violation.
    bool setupEn = BoolField(timingData, SetupEn), holdEn = BoolField(timingData, HoldEn);
    CSVitalCheckInfo info;
    CSVitalInternalTimingCheck(is2000, ToX01(testValue), track.refEdge, track.testEvent, setupEn,
                               holdEn, CSVitalTimeField(timingData, RefTime),
                               CSVitalTimeField(timingData, TestTime), limits, testDelay, refDelay,
                               msgOn, info);
    SetBoolField(timingData, SetupEn, setupEn);
    SetBoolField(timingData, HoldEn, holdEn);
    return info;
}

// The time limit by the state: low, high, or the larger for X.
int64_t ByState(int state, int64_t low, int64_t high)
{
    // For example, with low = 2 ns and high = 5 ns, the state 'X' gives 5 ns.
    return state == F ? low : state == T ? high : std::max(low, high);
}

} // namespace

// Returns false for 'U', for any code above '1' and for any symbol outside 0 to 22. Out-of-range
// input never reaches the table.
bool CSVitalEdge(int was, int becomes, int symbol)
{
    if (was < X || was > T || becomes < X || becomes > T || symbol < 0 || symbol >= kEdgeSymbols)
        return false;
    return kEdgeTable.entries[was][becomes][symbol];
}

void CSVitalInternalTimingCheck(bool is2000, int testValue, bool refEdge, bool testEvent,
                                bool &setupEn, bool &holdEn, int64_t refTime, int64_t testTime,
                                const CSVitalLimits &limits, int64_t testDelay, int64_t refDelay,
                                bool msgOn, CSVitalCheckInfo &info)
{
    // The limits are setup high, setup low, hold high and hold low, in the order the Execute
    // methods build them.
    const auto &[sh, sl, hh, hl] = limits;
    // Left at kTimeLow when no limit was taken, so the 2000 rule "opposite == 0" cannot hold by
    // accident.
    int64_t opposite = kTimeLow; // the other side's limit of the 2000 rule
    // A reference edge takes priority. When the test changes at the same call, only the setup side
    // is checked.
    if (refEdge) {
        // The check returns with info as it was created.
        if (!setupEn)
            return;
        // Worked case: test change at 10 ns, reference edge at 15 ns, so obsTime is 5 ns. If the
        // test value is '0' and setup low is 8 ns, expTime is 8 ns and this is a violation.
        info.obsTime = refTime - testTime;
        info.state = testValue;
        info.expTime = ByState(testValue, sl, sh);
        // The hold limit of the same state, used only by the 2000 zero-separation rule.
        opposite = ByState(testValue, hh, hl);
        info.violation = info.obsTime < info.expTime;
        if (is2000) {
            // Under 2000, a test and reference at the same time are no violation when the opposite
            // limit is 0. An expected time of 0 names the result a hold, otherwise a setup.
            info.violation = info.violation && !(info.obsTime == 0 && opposite == 0);
            info.kind = info.expTime == 0 ? CSVitalHold : CSVitalSetup;
        }
        // The setup check is spent at this edge whether or not it violated. The next test change
        // re-arms it.
        setupEn = false;
    } else if (testEvent) {
        if (!holdEn)
            return;
        // The time from the last reference edge to this test change.
        info.obsTime = testTime - refTime;
        info.state = testValue;
        // The hold limit is picked by the new test value: '0' selects hold low, '1' hold high, 'X'
        // the larger.
        info.expTime = ByState(testValue, hh, hl);
        if (is2000) {
            // The hold side names the state the data left.
            if (testValue == F)
                info.state = T;
            else if (testValue == T)
                info.state = F;
            // Picked by testValue itself, not by the inverted info.state.
            opposite = ByState(testValue, sl, sh);
            info.violation = info.obsTime < info.expTime && !(info.obsTime == 0 && opposite == 0);
            info.kind = info.expTime == 0 ? CSVitalSetup : CSVitalHold;
        } else {
            info.violation = info.obsTime < info.expTime;
        }
        // A hold violation disables further hold checks until a reference edge re-arms them. A
        // passing check keeps the hold check armed.
        holdEn = !info.violation;
    } else {
        return;
    }
    // Times are only moved by the model's delays when a message is written. Otherwise info keeps
    // the raw separation and limit.
    if (!info.violation || !msgOn)
        return;
    // The delays inside the model move the two signals' times (never below 0).
    const int64_t td = std::max<int64_t>(testDelay, 0), rd = std::max<int64_t>(refDelay, 0);
    // Worked case: test delay 3 ns and reference delay 1 ns give a bias of 2 ns.
    const int64_t bias = td - rd;
    if (!is2000) {
        // 1995 rule: with that bias of 2 ns, a test change at most 2 ns after the edge is reported
        // as a setup with both times moved up by 2 ns. A later change is reported as a hold with
        // both times moved down.
        if (testTime - refTime <= bias) {
            info.kind = CSVitalSetup;
            info.obsTime = CSAddTime(info.obsTime, bias);
            info.expTime = CSAddTime(info.expTime, bias);
            info.detTime = refTime - rd;
        } else {
            info.kind = CSVitalHold;
            info.obsTime -= bias;
            // A negative expected hold time is left as it is.
            if (info.expTime >= 0)
                info.expTime -= bias;
            info.detTime = testTime - td;
        }
        return;
    }
    // The separation of the two signals with their delays removed. A negative value means the test
    // change came before the reference edge.
    const int64_t a = (testTime - td) - (refTime - rd);
    if (a < 0) {
        // A setup violation: a hold found at the reference edge takes the setup limit.
        if (info.kind == CSVitalHold) {
            info.kind = CSVitalSetup;
            info.expTime = ByState(info.state, sl, sh);
        }
        // Reported as a positive time, the amount by which the test led the reference.
        info.obsTime = -a;
        info.expTime += bias;
        info.detTime = refTime - rd;
    } else {
        // A setup found on the test side is reported as a hold. It takes the hold limit of its
        // state, and the state is inverted to the one the data left.
        if (info.kind == CSVitalSetup) {
            info.kind = CSVitalHold;
            info.expTime = ByState(info.state, hh, hl);
            if (info.state == F)
                info.state = T;
            else if (info.state == T)
                info.state = F;
        }
        info.obsTime = a;
        info.expTime -= bias;
        info.detTime = testTime - td;
    }
}

void CSVitalReportViolation(const std::string &testSignalName, const std::string *refSignalName,
                            const std::string &headerMsg, const CSVitalCheckInfo &info,
                            int severity, const char *suffix)
{
    // Indexed directly by info.kind.
    static const char *const kKinds[] = {" SETUP ", " HOLD ", " RECOVERY ", " REMOVAL ",
                                         " PULSE WIDTH ", " PERIOD "};
    // The texts are padded to the width of "High". Any state but '0' or '1' reads as X.
    const char *state = info.state == F ? " Low" : info.state == T ? "High" : " X ";
    // For example, header "U1:" with a setup violation at '1' on D gives "U1: SETUP High VIOLATION
    // ON D".
    std::string text = headerMsg + kKinds[info.kind] + state + " VIOLATION ON " + testSignalName;
    if (suffix)
        text += suffix;
    // A null or empty reference name leaves out the "WITH RESPECT TO" part. The period and pulse
    // check always passes null.
    if (refSignalName && !refSignalName->empty())
        text += " WITH RESPECT TO " + *refSignalName;
    text += ";\n  Expected := " + CSVitalTimeText(info.expTime) +
            "; Observed := " + CSVitalTimeText(info.obsTime) +
            "; At : " + CSVitalTimeText(info.detTime);
    // The text goes out as an assertion of the given severity.
    CSRTAssertMessage(text.c_str(), severity);
}

// ---------------------------------------------------------------------------------------
// The objects

namespace {

// Slots of the setup/hold and recovery/removal checks.
enum CheckSlot { Violation, TimingData, TestSignal, TestSignalName, TestDelay, RefSignal,
                 // The first eight slots, which every setup/hold and recovery/removal object
                 // shares. The slot enums of the Execute methods continue from 8.
                 RefSignalName, RefDelay };

} // namespace

// Shared by the setup/hold and recovery/removal checks. slots gives the positions of the later
// slots, and limits are already in setup-high, setup-low, hold-high, hold-low order.
template <int N>
int CSVitalSetupHoldCheckBase<N>::ExecuteScalar(const Slots &slots, const CSVitalLimits &limits,
                                                bool recovery)
{
    const bool is2000 = Is2000();
    bool enables[4];
    // Under 1995 every enable is TRUE, whatever the slots hold.
    for (int i = 0; i < 4; ++i)
        enables[i] = !is2000 || this->Bool(slots.enables + i);
    CSRTRecord *timingData = this->WritableRecord(TimingData);
    CSRTSignal *test = this->Signal(TestSignal), *ref = this->Signal(RefSignal);
    // Tracking runs before the CheckEnabled test, so edges, times and enables stay current while
    // the check is off.
    const int testValue = CSVitalSignalCode(test, test->GetCurValuePtr());
    const Track track =
        TrackScalar(timingData, testValue, CSVitalSignalCode(ref, ref->GetCurValuePtr()),
                    CSFrameSlot::GetInt(this->Word(slots.refTransition)), is2000, enables);
    // Violation is reset to '0' on every call, including calls with the check disabled.
    this->SetCode(Violation, F);
    if (!this->Bool(slots.checkEnabled))
        return 1;
    const bool msgOn = this->Bool(slots.msgOn);
    CSVitalCheckInfo info = CheckScalar(timingData, testValue, track, is2000, limits,
                                        this->Time(TestDelay), this->Time(RefDelay), msgOn);
    if (!info.violation)
        return 1;
    // A recovery/removal check reports its setup side as recovery and its hold side as removal.
    if (recovery)
        info.kind = info.kind == CSVitalSetup ? CSVitalRecovery : CSVitalRemoval;
    if (msgOn) {
        const std::string refName = this->Text(RefSignalName);
        CSVitalReportViolation(this->Text(TestSignalName), &refName, this->Text(slots.headerMsg),
                               info, CSFrameSlot::GetInt(this->Word(slots.msgSeverity)), nullptr);
    }
    // XOn sets the output to 'X' even when no message is written.
    if (this->Bool(slots.xOn))
        this->SetCode(Violation, X);
    return 1;
}

template <int N> int CSVitalSetupHoldCheck<N>::Execute()
{
    // Slots 8 to 11 are the limits. Enables is the first of the four consecutive enable slots.
    enum { SetupHigh = 8, SetupLow, HoldHigh, HoldLow, CheckEnabled, RefTransition, HeaderMsg,
           XOn, MsgOn, MsgSeverity, Enables };
    return this->ExecuteScalar(
        {CheckEnabled, RefTransition, HeaderMsg, XOn, MsgOn, MsgSeverity, Enables},
        {this->Time(SetupHigh), this->Time(SetupLow), this->Time(HoldHigh), this->Time(HoldLow)},
        false);
}

template <int N> int CSVitalRecoveryRemovalCheck<N>::Execute()
{
    enum { Recovery = 8, Removal, ActiveLow, CheckEnabled, RefTransition, HeaderMsg, XOn, MsgOn,
           MsgSeverity, Enables };
    const int64_t recovery = this->Time(Recovery), removal = this->Time(Removal);
    // Active low: the release of the reset (to '1') before the edge is checked by Recovery,
    // after the edge by Removal; active high the same for a release to '0'.
    const CSVitalLimits limits = this->Bool(ActiveLow) ? CSVitalLimits{recovery, 0, 0, removal}
                                                       : CSVitalLimits{0, recovery, removal, 0};
    return this->ExecuteScalar(
        {CheckEnabled, RefTransition, HeaderMsg, XOn, MsgOn, MsgSeverity, Enables}, limits, true);
}

template <int N> int CSVitalSetupHoldCheckV<N>::Execute()
{
    // Slots 8 to 11 hold the four limits, read by position further down.
    enum { CheckEnabled = 12, RefTransition, HeaderMsg, XOn, MsgOn, MsgSeverity, Enables };
    const bool is2000 = this->Is2000();
    const int64_t now = CSRTKernel::CurrentTime;
    CSRTRecord *timingData = this->WritableRecord(TimingData);
    const CSRTArray *value = this->Signal(TestSignal)->GetArrayValue();
    // The test signal must be an array of std_ulogic bytes.
    if (!value || value->GetElementType() != CSRTData_Byte)
        CSRTInconsistentCode("VITAL test signal is not a logic vector");
    const auto *values = static_cast<const unsigned char *>(value->GetData());
    const int n = value->GetSize();
    CSRTSignal *ref = this->Signal(RefSignal);
    const int refValue = ToX01(CSVitalSignalCode(ref, ref->GetCurValuePtr()));
    // Each element's code is range-checked before it indexes the X01 tables.
    auto code = [&](int i) {
        if (values[i] >= kCSStdULogicValues)
            CSRTInconsistentCode("std_ulogic value out of range");
        return static_cast<int>(values[i]);
    };
    // On the first call, four per-element arrays are created over the test vector's range. They
    // hold the last value in X01 form, a change time of kTimeLow, and both enables at 0, so no
    // element is checked until a change or an edge arms it.
    if (!BoolField(timingData, NotFirstFlag)) {
        const CSRTRange &range = value->GetRange()[0];
        unsigned char *last = NewAccessedArray<CSRTByteArray, unsigned char>(
            timingData, TestLastA, range, CSRTData_Byte, 0);
        for (int i = 0; i < n; ++i)
            last[i] = static_cast<unsigned char>(ToX01(code(i)));
        NewAccessedArray<CSRTPhysicalArray, int64_t>(timingData, TestTimeA, range,
                                                     CSRTData_Physical, kTimeLow);
        NewAccessedArray<CSRTByteArray, unsigned char>(timingData, HoldEnA, range, CSRTData_Byte, 0);
        NewAccessedArray<CSRTByteArray, unsigned char>(timingData, SetupEnA, range, CSRTData_Byte, 0);
        CSVitalSetCodeField(timingData, RefLast, refValue);
        SetBoolField(timingData, NotFirstFlag, true);
    }
    // After the first call the arrays are fetched from TimingData again on every call, each with
    // its element kind checked.
    auto *last = static_cast<unsigned char *>(AccessedArray(timingData, TestLastA, CSRTData_Byte)->GetData());
    auto *times = static_cast<int64_t *>(AccessedArray(timingData, TestTimeA, CSRTData_Physical)->GetData());
    auto *holdEn = static_cast<unsigned char *>(AccessedArray(timingData, HoldEnA, CSRTData_Byte)->GetData());
    auto *setupEn = static_cast<unsigned char *>(AccessedArray(timingData, SetupEnA, CSRTData_Byte)->GetData());
    // Only the time array's length is compared with the current vector.
    if (AccessedArray(timingData, TestTimeA, CSRTData_Physical)->GetSize() != n)
        CSRTInconsistentCode("VITAL timing data of another vector");
    const bool refEdge =
        CSVitalEdge(CSVitalCodeField(timingData, RefLast), refValue, CSFrameSlot::GetInt(this->Word(RefTransition)));
    CSVitalSetCodeField(timingData, RefLast, refValue);
    if (refEdge) {
        CSVitalSetTimeField(timingData, RefTime, now);
        if (is2000) {
            const bool onRef = this->Bool(Enables + 1), holdOnRef = this->Bool(Enables + 2);
            for (int i = 0; i < n; ++i) {
                setupEn[i] = setupEn[i] && onRef;
                holdEn[i] = holdOnRef;
            }
            // The scalar HoldEn field follows the same hold enable as the elements.
            SetBoolField(timingData, HoldEn, holdOnRef);
        } else {
            std::fill(holdEn, holdEn + n, 1);
        }
    }
    // Records which elements changed in this call, for the checks below.
    std::vector<bool> events(static_cast<size_t>(n), false);
    for (int i = 0; i < n; ++i) {
        const int now01z = ToX01Z(code(i));
        if (last[i] == now01z)
            continue;
        last[i] = static_cast<unsigned char>(now01z);
        events[static_cast<size_t>(i)] = true;
        times[i] = now;
        if (is2000) {
            setupEn[i] = this->Bool(Enables);
            holdEn[i] = holdEn[i] && this->Bool(Enables + 3);
        } else {
            setupEn[i] = 1;
        }
        // The record's TestTime ends as the time of the latest change of any element.
        CSVitalSetTimeField(timingData, TestTime, now);
    }
    this->SetCode(Violation, F);
    if (!this->Bool(CheckEnabled))
        return 1;
    const bool msgOn = this->Bool(MsgOn), xOn = this->Bool(XOn);
    const CSVitalLimits limits{this->Time(8), this->Time(9), this->Time(10), this->Time(11)};
    bool reported = false, allAtOnce = false;
    for (int i = 0; i < n; ++i) {
        bool setup = setupEn[i] != 0, hold = holdEn[i] != 0;
        CSVitalCheckInfo info;
        // Each element is checked with its own enables, change time and event flag, against the
        // one common reference edge time.
        CSVitalInternalTimingCheck(is2000, ToX01(code(i)), refEdge, events[static_cast<size_t>(i)],
                                   setup, hold, CSVitalTimeField(timingData, RefTime), times[i], limits,
                                   this->Time(TestDelay), this->Time(RefDelay), msgOn, info);
        setupEn[i] = setup ? 1 : 0;
        holdEn[i] = hold ? 1 : 0;
        if (!info.violation)
            continue;
        if (msgOn) {
            // Elements that all changed at once are reported once, at the first of them
            // that violates.
            if (!reported) {
                const int64_t testTime = CSVitalTimeField(timingData, TestTime);
                // Computed once, at the first violation reported: whether every element's last
                // change was at the record's TestTime. For example, when a 4-bit bus changed at
                // once at 20 ns, one message is written with the suffix "(...)".
                allAtOnce = std::all_of(times, times + n, [&](int64_t t) { return t == testTime; });
            }
            if (!reported || !allAtOnce) {
                const std::string refName = this->Text(RefSignalName);
                // The suffix index is the element's position from 0 in the data, not its VHDL
                // index.
                const std::string suffix = allAtOnce ? "(...)" : "(" + std::to_string(i) + ")";
                CSVitalReportViolation(this->Text(TestSignalName), &refName, this->Text(HeaderMsg),
                                       info, CSFrameSlot::GetInt(this->Word(MsgSeverity)),
                                       suffix.c_str());
            }
            reported = true;
        }
        // Any violating element sets the output to 'X' when XOn is TRUE.
        if (xOn)
            this->SetCode(Violation, X);
    }
    return 1;
}

int CSVitalPeriodPulseCheck::Execute()
{
    // Period and the two pulse widths follow the shared test slots. PeriodData reuses the slot of
    // TimingData.
    enum { PeriodData = 1, Period = 5, PulseWidthHigh, PulseWidthLow, CheckEnabled, HeaderMsg,
           XOn, MsgOn, MsgSeverity };
    const int64_t now = CSRTKernel::CurrentTime;
    CSRTRecord *data = WritableRecord(PeriodData);
    CSRTSignal *test = Signal(TestSignal);
    const int v = ToX01(CSVitalSignalCode(test, test->GetCurValuePtr()));
    if (!BoolField(data, PeriodNotFirst)) {
        // Worked case: with period 10 ns and pulse widths of 4 ns, the rise and fall times start
        // at -10 ns. A first edge at time 0 measures 10 ns and cannot violate.
        const int64_t m = std::max(Time(Period), std::max(Time(PulseWidthHigh), Time(PulseWidthLow)));
        CSVitalSetTimeField(data, PeriodRise, -m);
        CSVitalSetTimeField(data, PeriodFall, -m);
        CSVitalSetCodeField(data, PeriodLast, v);
        SetBoolField(data, PeriodNotFirst, true);
    }
    SetCode(Violation, F);
    const int was = CSVitalCodeField(data, PeriodLast);
    // An unchanged value runs no test and leaves PeriodLast alone.
    if (v == was)
        return 1;
    bool periodTest = false, pulseTest = false;
    int64_t observedPeriod = 0, observedPulse = 0, expectedPulse = 0;
    // Any change to '1' ends a period measured from the previous rise. A change to 'X' starts and
    // ends no period.
    if (CSVitalEdge(was, v, 2)) { // P
        periodTest = true;
        observedPeriod = now - CSVitalTimeField(data, PeriodRise);
        CSVitalSetTimeField(data, PeriodRise, now);
    } else if (CSVitalEdge(was, v, 3)) { // N
        periodTest = true;
        observedPeriod = now - CSVitalTimeField(data, PeriodFall);
        CSVitalSetTimeField(data, PeriodFall, now);
    }
    // P and p (and N and n) can match the same change, as in 0->1. The pulse is then measured from
    // the fall time, which the period step did not move.
    if (CSVitalEdge(was, v, 6)) { // p: a low pulse ends
        pulseTest = true;
        observedPulse = now - CSVitalTimeField(data, PeriodFall);
        expectedPulse = Time(PulseWidthLow);
    } else if (CSVitalEdge(was, v, 7)) { // n: a high pulse ends
        pulseTest = true;
        observedPulse = now - CSVitalTimeField(data, PeriodRise);
        expectedPulse = Time(PulseWidthHigh);
    }
    if (Bool(CheckEnabled)) {
        CSVitalCheckInfo info;
        // The detection time is moved back by the test delay, never by a negative amount.
        info.detTime = now - std::max<int64_t>(Time(TestDelay), 0);
        // Shared by both checks. It fills info, sets the output to 'X' when XOn is TRUE and writes
        // the message when MsgOn is TRUE.
        auto violation = [&](int kind, int state, int64_t observed, int64_t expected) {
            info.kind = kind;
            info.state = state;
            info.obsTime = observed;
            info.expTime = expected;
            if (Bool(XOn))
                SetCode(Violation, X);
            if (Bool(MsgOn))
                CSVitalReportViolation(Text(TestSignalName), nullptr, Text(HeaderMsg), info,
                                       CSFrameSlot::GetInt(Word(MsgSeverity)), nullptr);
        };
        // The pulse check names the level that ended (was), and the period check names the new
        // level. One change can report both.
        if (pulseTest && observedPulse < expectedPulse)
            violation(CSVitalPulseWidth, was, observedPulse, expectedPulse);
        if (periodTest && observedPeriod < Time(Period))
            violation(CSVitalPeriod, v, observedPeriod, Time(Period));
    }
    // Stored after the tests, even with the check disabled, so the next change is measured from
    // this value.
    CSVitalSetCodeField(data, PeriodLast, v);
    return 1;
}

// The template members are defined in this file, so each slot count used by the objects is
// instantiated here explicitly. A count left out would leave undefined members at link time.
template class CSVitalSetupHoldCheckBase<18>;
template class CSVitalSetupHoldCheckBase<22>;
template class CSVitalSetupHoldCheckBase<17>;
template class CSVitalSetupHoldCheckBase<21>;
template class CSVitalSetupHoldCheck<18>;
template class CSVitalSetupHoldCheck<22>;
template class CSVitalSetupHoldCheckV<18>;
template class CSVitalSetupHoldCheckV<22>;
template class CSVitalRecoveryRemovalCheck<17>;
template class CSVitalRecoveryRemovalCheck<21>;
