// VITAL path delays: the propagation delay chosen from the enabled paths whose input
// changed last, and the new output value scheduled on the calling process's driver of the
// output, directly when nothing else is pending and through the glitch rules otherwise.
// The model's VitalGlitchDataType variable holds the pending value and its times.
#include "VhdlVM/CSVitalPathDelay.h"

#include <algorithm>

#include "Common/CSError.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSMachineFuncs.h"
#include "VhdlVM/CSMachineProcess.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSRTAttrFuncs.h"
#include "VhdlVM/CSRTDriver.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTProcess.h"
#include "VhdlVM/CSRTRecord.h"
#include "VhdlVM/CSRTSignal.h"
#include "VhdlVM/CSRunCode.h"
#include "VhdlVM/CSStdLogicCodes.h"
#include "VhdlVM/CSTTable.h"
#include "VhdlVM/CSVitalDelays.h"
#include "VhdlVM/CSVitalFields.h"

namespace {

// Slots every path delay has.
enum Slot { OutSignal, GlitchData, OutSignalName, OutTemp, Paths, DefaultDelay, Mode, XOn,
            // OutputMap, slot 10, exists only in the 01Z forms. The 2000 classes read their extra
            // arguments at slot 10 and up (11 and up in 01Z) by number, not through this enum.
            MsgOn, MsgSeverity, OutputMap };

// VitalGlitchKindType by its positions in the package.
enum GlitchKind { OnEvent = 0, OnDetect = 1, VitalInertial = 2, VitalTransport = 3 };

// The fields of VitalGlitchDataType and of a path record.
enum GlitchField { SchedTime, GlitchTime, SchedValue, LastValue };
// PathDelay is a TIME in VitalPathDelay and a delay array in the 01 forms. InputChangeTime is read
// only when no input-signal list was set up. PathCondition is read as an int, nonzero meaning
// TRUE.
enum PathField { InputChangeTime, PathDelay, PathCondition };

// A missing or non-array field goes to CSRTInconsistentCode instead of being returned as an array.
const CSRTArray *ArrayField(const CSRTRecord *record, int field)
{
    const CSRTComposite *value = record->GetCompositeField(field);
    if (!value || !value->IsArray())
        CSRTInconsistentCode("VITAL path delay is not an array");
    return static_cast<const CSRTArray *>(value);
}

// Whether every delay of the array is one and the same, and which.
bool UniformDelays(const CSRTArray *delays, int64_t &delay)
{
    // Elements are read as int64_t times, so only a physical element type is accepted.
    if (delays->GetElementType() != CSRTData_Physical)
        CSRTInconsistentCode("VITAL delay array of the wrong kind");
    // An empty array reports an internal error and counts as not uniform.
    if (delays->GetSize() == 0) {
        CSINTERR("bad array");
        return false;
    }
    // delay is always set to the first element. For example {3 ns, 3 ns} answers true with 3 ns,
    // while {3 ns, 5 ns} answers false and leaves delay at 3 ns.
    const auto *elements = static_cast<const int64_t *>(delays->GetData());
    delay = elements[0];
    return std::all_of(elements, elements + delays->GetSize(),
                       [&](int64_t element) { return element == delay; });
}

// Indexed by std_ulogic code in the package's order, so a value passed to the glitch message must
// be 0 to 8.
constexpr char kValueChars[] = "UX01ZWLH-";

} // namespace

std::string CSVitalTimeText(int64_t time)
{
    return std::string(CSRTKernel::FormatTime(time, std::max(CSResolutionUnitIx, 2)));
}

void CSVitalReportGlitch(const char *routine, const std::string &outSignalName,
                         int64_t preemptedTime, int preemptedValue, int64_t newTime,
                         int newValue, int severity, bool is2000)
{
    // A negative preemption is one whose preempted value lay after the newly scheduled one; the
    // 1995 edition stays silent on it.
    const bool negative = preemptedTime > newTime;
    if (negative && !is2000)
        return;
    // Gives, for example, "VitalGlitch: GLITCH Detected on port Q ; Preempted Future Value := 1 @
    // <time>; Newly Scheduled Value := 0 @ <time>;".
    const std::string text =
        std::string(routine) + ": GLITCH Detected on port " + outSignalName + " " +
        (negative ? "; Negative Preempted Value := " : "; Preempted Future Value := ") +
        kValueChars[preemptedValue] + " @ " + CSVitalTimeText(preemptedTime) +
        "; Newly Scheduled Value := " + kValueChars[newValue] + " @ " +
        CSVitalTimeText(newTime) + ";";
    CSRTAssertMessage(text.c_str(), severity);
}

void CSVitalError(const char *routine, int number, const std::string &information)
{
    // The path delays' one error; its message and severity.
    if (number != 3) {
        // Only number 3 has a message; any other number is an internal error and reports nothing.
        CSINTERR("unknown VITAL error number");
        return;
    }
    const std::string text = std::string(routine) +
                             ": Negative delay. New output value not scheduled. Output "
                             "signal is: " +
                             information;
    CSRTAssertMessage(text.c_str(), 1);
}

// ---------------------------------------------------------------------------------------
// The family's common part

void CSVitalPathDelayBase::SetUpPaths(int count, int checkDelays)
{
    // A negative count gives an empty list. Entries start null and each must be set through
    // SetPathSignal before InputAge reads it.
    m_inputs.assign(static_cast<size_t>(std::max(count, 0)), nullptr);
    // From here on InputAge measures the time since each input signal's last event instead of
    // reading the records' InputChangeTime.
    m_flags |= kInputSignals;
    if (checkDelays)
        m_flags |= kInitChecks;
}

void CSVitalPathDelayBase::SetPathSignal(int i, const CSRTSignal *signal)
{
    if (i < 0 || static_cast<size_t>(i) >= m_inputs.size())
        CSRTInconsistentCode("VITAL path index out of range");
    m_inputs[static_cast<size_t>(i)] = signal;
}

void CSVitalPathDelayBase::Init()
{
    // Without the checkDelays request no constant is found, so every Execute selects the delay
    // afresh.
    if (m_flags & kInitChecks)
        CheckConstantDelays();
}

int CSVitalPathDelayBase::PathCount() const
{
    return Array(Paths)->GetSize();
}

const CSRTRecord *CSVitalPathDelayBase::Path(int i) const
{
    const CSRTArray *paths = Array(Paths);
    // Each element must be a record; a null element goes to CSRTMissingComposite.
    if (paths->GetElementType() != CSRTData_Record)
        CSRTInconsistentCode("VITAL paths are not records");
    const auto *path =
        dynamic_cast<const CSRTRecord *>(static_cast<const CSRTCompositeArray *>(paths)->GetComposite(i));
    if (!path)
        CSRTMissingComposite();
    return path;
}

int64_t CSVitalPathDelayBase::InputAge(int i) const
{
    // Without the signal list the age is the path record's InputChangeTime field, which is kept by
    // the model itself.
    if (!(m_flags & kInputSignals))
        return CSVitalTimeField(Path(i), InputChangeTime);
    // An index past the list's end is treated like an unset entry.
    const CSRTSignal *input =
        static_cast<size_t>(i) < m_inputs.size() ? m_inputs[static_cast<size_t>(i)] : nullptr;
    if (!input)
        CSRTInconsistentCode("VITAL path input missing");
    return CSRTTimeSince(input->GetLastEvent());
}

bool CSVitalPathDelayBase::Enabled(int i) const
{
    // With kConstantTrue no condition field is read at all.
    return (m_flags & kConstantTrue) || CSFrameSlot::GetInt(Path(i)->GetField(PathCondition)) != 0;
}

template <class DelayOf>
int64_t CSVitalPathDelayBase::Choose(DelayOf delayOf, int64_t defaultDelay) const
{
    // Both start at CSTimeHigh, so any enabled path replaces them, and a propDelay still at
    // CSTimeHigh afterwards means no path was chosen.
    int64_t propDelay = CSTimeHigh, inputAge = CSTimeHigh;
    // With a signal list its length counts the paths; otherwise the paths array's size does.
    const int count = (m_flags & kInputSignals) ? static_cast<int>(m_inputs.size()) : PathCount();
    constexpr uint32_t kAllConstant = kInputSignals | kConstantDelays | kConstantTrue;
    // Everything is constant, so only the youngest input matters. Ties go to the later path
    // through <=, which changes nothing since every delay is equal.
    if ((m_flags & kAllConstant) == kAllConstant) {
        for (int i = 0; i < count; ++i) {
            const int64_t age = InputAge(i);
            if (age <= inputAge) {
                propDelay = m_constDelay;
                inputAge = age;
            }
        }
    } else {
        // The rule: the youngest input wins, and among equal ages the smallest delay wins. For
        // example, ages 5, 2, 2 ns with delays 10, 7, 4 ns give 7 at age 2, then 4 at the same
        // age, so the result is 4 - 2 = 2 ns.
        for (int i = 0; i < count; ++i) {
            if (!Enabled(i))
                continue;
            const int64_t age = InputAge(i);
            if (age > inputAge)
                continue;
            if (m_flags & kConstantDelays) {
                propDelay = m_constDelay;
            } else {
                const int64_t delay = delayOf(i);
                if (age < inputAge || delay < propDelay)
                    propDelay = delay;
            }
            inputAge = age;
        }
    }
    // With no enabled path the 2000 edition with IgnoreDefaultDelay answers TIME'HIGH (never);
    // otherwise the default delay is used.
    if (propDelay == CSTimeHigh)
        return Is2000() && !UseDefaultDelay() ? CSTimeHigh : defaultDelay;
    // The remaining part of the delay is returned. An input older than its delay (age 6 ns, delay
    // 4 ns) falls back to the default delay.
    return inputAge > propDelay ? defaultDelay : propDelay - inputAge;
}

template <class Uniform> void CSVitalPathDelayBase::CheckUniform(Uniform uniform)
{
    int64_t defaultDelay = 0;
    // Index -1 asks for the default delay; its answer matters only when there are no paths.
    const bool defaultUniform = uniform(-1, defaultDelay);
    const int count = PathCount();
    if (count == 0) {
        // Without paths every call takes the default delay.
        if (defaultUniform) {
            m_constDelay = defaultDelay;
            m_flags |= kConstantDelays | kTakeConstant;
        }
        return;
    }
    int64_t first = 0;
    // One non-uniform path, or two paths that differ, leaves the flags clear, so Execute keeps
    // selecting.
    if (!uniform(0, first))
        return;
    for (int i = 1; i < count; ++i) {
        int64_t delay = 0;
        if (!uniform(i, delay) || delay != first)
            return;
    }
    // The constant is taken without selecting only once Execute has learnt that the
    // calling process wakes on path inputs alone: a call woken by another signal while a
    // path input changed a little earlier takes what is left of the path delay.
    m_constDelay = first;
    m_flags |= kConstantDelays;
}

bool CSVitalPathDelayBase::SensitiveOnlyToPaths() const
{
    // Learning needs the signal list, constant-TRUE conditions and a static current process, whose
    // sensitivity list is fixed.
    if ((m_flags & (kInputSignals | kConstantTrue)) != (kInputSignals | kConstantTrue) ||
        !CSCurrentProcess || CSRTProcessBase::IsDynamicProcess(CSCurrentProcess->GetId()))
        return false;
    // Signals are compared by their mappings, so different views of one net count as the same
    // input.
    auto isPathInput = [&](const CSRTSignal *signal) {
        for (const CSRTSignal *input : m_inputs) {
            if (input && input->GetMapping() == signal->GetMapping())
                return true;
        }
        return false;
    };
    CSLWArray<CSRTSignal *, 0> &sensitivity = CSCurrentProcess->GetSensitivityList();
    for (int i = 0; i < sensitivity.GetSize(); ++i) {
        const CSRTSignal *signal = sensitivity[i];
        const CSRTSignal *parent = signal->GetParent();
        // A subelement in the sensitivity list also counts when its parent is a path input.
        if (!isPathInput(signal) && !(parent && isPathInput(parent)))
            return false;
    }
    return true;
}

bool CSVitalPathDelayBase::FindDriver()
{
    // The driver is looked up on the first Execute that gets this far, because a calling process
    // is needed. Clone keeps it.
    m_driver = CSCurrentProcess ? Signal(OutSignal)->GetDriverFast(CSCurrentProcess->GetId())
                                : nullptr;
    if (!m_driver) {
        CSINTERR("Could not find vital driver");
        return false;
    }
    // Learning is allowed only when every path delay is constant and only path inputs wake the
    // process.
    if ((m_flags & kConstantDelays) && SensitiveOnlyToPaths())
        m_flags |= kMayLearn;
    return true;
}

int CSVitalPathDelayBase::Execute()
{
    CSRTRecord *glitchData = WritableRecord(GlitchData);
    const int value = GetNewValue();
    const int64_t now = CSRTKernel::CurrentTime;
    const int64_t schedTime = CSVitalTimeField(glitchData, SchedTime);
    // idle means nothing is pending after now.
    bool idle = schedTime <= now;
    // A value equal to the pending one: when idle, or when the 2000 RejectFastPath is set, the
    // pending transaction is left as it is.
    if (value == CSVitalCodeField(glitchData, SchedValue)) {
        if (idle || (Is2000() && RejectFastPath()))
            return 1;
        idle = false;
    }
    // Without a driver nothing is scheduled, but the process still goes on.
    if (!m_driver && !FindDriver())
        return 1;
    int64_t delay;
    if (m_flags & kTakeConstant) {
        delay = m_constDelay;
    } else {
        // The transition is from the last scheduled value to OutTemp's code. The first call whose
        // selection equals the constant turns on kTakeConstant for every later call.
        delay = SelectDelay(Code(OutTemp), CSVitalCodeField(glitchData, LastValue));
        if ((m_flags & kMayLearn) && delay == m_constDelay)
            m_flags |= kTakeConstant;
    }
    // LastValue is updated before the TIME'HIGH and negative-delay exits, so the next transition
    // starts from this value even when it is not scheduled.
    CSVitalSetCodeField(glitchData, LastValue, value);
    // No enabled path, and the 2000 model asked to ignore the default delay: the value
    // would come at TIME'HIGH, that is never.
    if (delay == CSTimeHigh)
        return 1;
    // A negative delay goes to Glitch, which only reports it when the value differs from the
    // pending one.
    if (delay < 0) {
        Glitch(delay, value);
        return 1;
    }
    const int mode = CSFrameSlot::GetInt(Word(Mode));
    // When pending work exists in OnEvent or OnDetect mode, the glitch rules decide instead.
    if (idle && delay == 0)
        m_driver->AddWaveZeroDelay(value);
    else if (mode == VitalTransport)
        m_driver->AddWaveT(value, delay);
    else if (idle || mode == VitalInertial)
        m_driver->AddWaveI(value, delay);
    else {
        Glitch(delay, value);
        return 1;
    }
    // The scheduled time and the glitch time both become now + delay, marking no glitch in
    // progress.
    const int64_t at = CSAddTime(now, delay);
    CSVitalSetTimeField(glitchData, SchedTime, at);
    CSVitalSetTimeField(glitchData, GlitchTime, at);
    CSVitalSetCodeField(glitchData, SchedValue, value);
    return 1;
}

void CSVitalPathDelayBase::Glitch(int64_t delay, int value)
{
    CSRTRecord *glitchData = WritableRecord(GlitchData);
    const int pending = CSVitalCodeField(glitchData, SchedValue);
    if (delay < 0) {
        if (value != pending)
            CSVitalError("VitalGlitch", 3, Text(OutSignalName));
        return;
    }
    const int64_t now = CSRTKernel::CurrentTime;
    const int64_t schedTime = CSVitalTimeField(glitchData, SchedTime);
    const int64_t glitchTime = CSVitalTimeField(glitchData, GlitchTime);
    const int mode = CSFrameSlot::GetInt(Word(Mode));
    int64_t at = CSAddTime(now, delay);
    bool glitch = false, negative = false;
    // Inertial and transport modes drive the value directly, but still record it as pending below.
    if (mode == VitalInertial) {
        m_driver->AddWaveI(value, delay);
    } else if (mode == VitalTransport) {
        m_driver->AddWaveT(value, delay);
    } else if (schedTime <= now) {
        // Nothing pending.
        if (value == pending)
            return;
        CSVitalSetTimeField(glitchData, GlitchTime, at);
        m_driver->AddWaveI(value, delay);
    } else if (at <= glitchTime && at <= schedTime) {
        // The new value comes no later than the pending one; before a different value
        // that is a negative preemption (never at time 0). Its message names the time of
        // the value it preempts (glitchTime, read before this update).
        negative = value != pending && now != 0 && NegPreemptOn();
        CSVitalSetTimeField(glitchData, GlitchTime, at);
        if (negative)
            glitch = true;
        else
            m_driver->AddWaveI(value, delay);
    } else if (glitchTime <= now) {
        if (value == pending) {
            delay = std::min(delay, schedTime - now);
            at = now + delay;
        }
        m_driver->AddWaveI(value, delay);
    } else if (value == pending && schedTime == glitchTime) {
        delay = std::min(delay, schedTime - now);
        at = now + delay;
        CSVitalSetTimeField(glitchData, GlitchTime, at);
        m_driver->AddWaveI(value, delay);
    } else {
        // Any other case, a different value after the pending one, is a glitch.
        glitch = true;
    }
    if (glitch) {
        if (Bool(MsgOn))
            CSVitalReportGlitch(negative ? "VitalGlitch-Neg" : "VitalGlitch", Text(OutSignalName),
                                glitchTime, pending, at, value,
                                CSFrameSlot::GetInt(Word(MsgSeverity)), Is2000());
        const bool xOn = Bool(XOn);
        if (!Is2000()) {
            // 1995: on event the X starts now, on detect when the glitch does.
            if (mode == OnEvent)
                CSVitalSetTimeField(glitchData, GlitchTime, now);
            if (xOn) {
                // The X is inertial up to the glitch time; the new value then follows as transport
                // so that the X is not cancelled.
                m_driver->AddWaveI(CSStdU_X, CSVitalTimeField(glitchData, GlitchTime) - now);
                m_driver->AddWaveT(value, delay);
            } else {
                m_driver->AddWaveI(value, delay);
            }
        } else if (!xOn) {
            m_driver->AddWaveI(value, delay);
        } else {
            // In the 2000 edition the X starts now on event, or at the glitch time on detect.
            m_driver->AddWaveI(CSStdU_X, mode == OnEvent ? 0 : CSVitalTimeField(glitchData, GlitchTime) - now);
            // A negative preemption brings the new value at the time of the one it
            // preempts.
            m_driver->AddWaveT(value, negative ? schedTime - now : delay);
        }
    }
    // Every path that gets here records the new value and its time as the pending one.
    CSVitalSetCodeField(glitchData, SchedValue, value);
    CSVitalSetTimeField(glitchData, SchedTime, at);
}

int64_t CSVitalPathDelayBase::SelectDelay(int, int)
{
    // The base class has no delay kind; every concrete class overrides this.
    CSINTERR("illegal call");
    return 0;
}

void CSVitalPathDelayBase::CheckConstantDelays()
{
    CSINTERR("illegal call");
}

// ---------------------------------------------------------------------------------------
// The delay kinds

int64_t CSVitalPathDelay::SelectDelay(int, int)
{
    return Choose([&](int i) { return CSVitalTimeField(Path(i), PathDelay); }, Time(DefaultDelay));
}

void CSVitalPathDelay::CheckConstantDelays()
{
    CheckUniform([&](int i, int64_t &delay) {
        // A single TIME is always uniform, for the default and for each path alike.
        delay = i < 0 ? Time(DefaultDelay) : CSVitalTimeField(Path(i), PathDelay);
        return true;
    });
}

int64_t CSVitalPathDelay01::TransitionDelay(int newValue, int oldValue,
                                            const CSRTArray *delays) const
{
    // VitalDelayType01 holds two elements, one per rising and falling transition.
    return CSVitalCalcDelay01Value(newValue, oldValue, CSVitalDelaysOf(delays, 2));
}

int64_t CSVitalPathDelay01::SelectDelay(int newValue, int oldValue)
{
    // Each path's delay array, and the default's, is reduced to the delay of this one transition.
    return Choose(
        [&](int i) { return TransitionDelay(newValue, oldValue, ArrayField(Path(i), PathDelay)); },
        TransitionDelay(newValue, oldValue, Array(DefaultDelay)));
}

void CSVitalPathDelay01::CheckConstantDelays()
{
    CheckUniform([&](int i, int64_t &delay) {
        const CSRTArray *delays = i < 0 ? Array(DefaultDelay) : ArrayField(Path(i), PathDelay);
        // An empty default delay decides nothing; an empty path delay is broken.
        if (i < 0 && delays->GetSize() == 0)
            return false;
        return UniformDelays(delays, delay);
    });
}

int CSVitalPathDelay01Z::GetNewValue() const
{
    const CSRTArray *map = Array(OutputMap);
    const int value = Code(OutTemp);
    // The map must hold a byte for each of the nine std_ulogic codes, since OutTemp's code indexes
    // it.
    if (map->GetElementType() != CSRTData_Byte || map->GetSize() < kCSStdULogicValues)
        CSRTInconsistentCode("VITAL output map of the wrong kind");
    const int mapped = static_cast<const unsigned char *>(map->GetData())[value];
    if (mapped >= kCSStdULogicValues)
        CSRTInconsistentCode("std_ulogic value out of range");
    return mapped;
}

int64_t CSVitalPathDelay01Z::TransitionDelay(int newValue, int oldValue,
                                             const CSRTArray *delays) const
{
    // VitalDelayType01Z holds six elements, covering the transitions to and from Z.
    return CSVitalCalcDelay01ZValue(newValue, oldValue, CSVitalDelaysOf(delays, 6));
}
