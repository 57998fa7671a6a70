// VITAL delay values (VitalExtendToFillDelay, VitalCalcDelay and the transition-dependent
// delay choice) and the interconnect delays, which schedule their input on their output's
// driver by transport.
#include "VhdlVM/CSVitalDelays.h"

#include <algorithm>

#include "Common/CSError.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSMachineFuncs.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSRTCompositeOps.h"
#include "VhdlVM/CSRTDriver.h"
#include "VhdlVM/CSRTProcess.h"
#include "VhdlVM/CSRTSignal.h"
#include "VhdlVM/CSRunCode.h"
#include "VhdlVM/CSStdLogicCodes.h"

namespace {

// The positions of the transitions in a VitalDelayType01Z array; a VitalDelayType01 holds only the
// first two, tr01 at 0 and tr10 at 1, so both kinds index the same way.
enum Transition { tr01, tr10, tr0z, trz1, tr1z, trz0 };

// The class of a std_ulogic value for the delay choice.
enum class Level { Low, High, Z, Unknown };

// 0 and L count as low, 1 and H as high, Z as itself; any other code is Unknown.
Level LevelOf(int code)
{
    switch (code) {
    case CSStdU_0:
    case CSStdU_L:
        return Level::Low;
    case CSStdU_1:
    case CSStdU_H:
        return Level::High;
    case CSStdU_Z:
        return Level::Z;
    default:
        return Level::Unknown;
    }
}

// The delays of a VitalDelayType01 or 01Z value, count of them at least.
const int64_t *DelaysOf(const CSRTArray *delays, int count)
{
    // The elements must be TIME values and there must be at least count of them, or the code is
    // reported as inconsistent.
    if (delays->GetElementType() != CSRTData_Physical || delays->GetSize() < count)
        CSRTInconsistentCode("VITAL delay array of the wrong kind");
    return static_cast<const int64_t *>(delays->GetData());
}


} // namespace

namespace {

// One delay of a transition table: a transition's own, or the smaller or the larger of two.
struct Choice {
    char op; // '=' a, '<' min (a, b), '>' max (a, b)
    // a and b are Transition positions in the delay array; b is ignored when op is '='.
    int a, b;
};

// Any op other than '<' or '>' takes delays[a] alone. For example, with tr01 = 2 ns and tr10 = 3
// ns, '<' gives 2 ns and '>' gives 3 ns.
int64_t Apply(const Choice &choice, const int64_t *delays)
{
    switch (choice.op) {
    case '<':
        return std::min(delays[choice.a], delays[choice.b]);
    case '>':
        return std::max(delays[choice.a], delays[choice.b]);
    default:
        return delays[choice.a];
    }
}

// [new level][old level] of a VitalDelayType01 (Low, High, Z, Unknown).
constexpr Choice kDelay01[4][4] = {
    {{'=', tr10, 0}, {'=', tr10, 0}, {'=', tr10, 0}, {'=', tr10, 0}},
    {{'=', tr01, 0}, {'=', tr01, 0}, {'=', tr01, 0}, {'=', tr01, 0}},
    {{'=', tr01, 0}, {'=', tr10, 0}, {'>', tr01, tr10}, {'>', tr01, tr10}},
    {{'=', tr01, 0}, {'=', tr10, 0}, {'<', tr01, tr10}, {'>', tr01, tr10}},
};

// [old level][new level] of a VitalDelayType01Z.
constexpr Choice kDelay01Z[4][4] = {
    {{'=', tr10, 0}, {'=', tr01, 0}, {'=', tr0z, 0}, {'<', tr01, tr0z}},
    {{'=', tr10, 0}, {'=', tr01, 0}, {'=', tr1z, 0}, {'<', tr10, tr1z}},
    {{'=', trz0, 0}, {'=', trz1, 0}, {'>', tr0z, tr1z}, {'<', trz0, trz1}},
    {{'>', tr10, trz0}, {'>', tr01, trz1}, {'>', tr0z, tr1z}, {'>', tr01, tr10}},
};

// Level's enumerators run 0 to 3 in the order of the tables' rows and columns, so the cast is the
// index.
int LevelIndex(int code)
{
    return static_cast<int>(LevelOf(code));
}

} // namespace

// kDelay01 is indexed new value first, old value second. With tr01 = 2 ns and tr10 = 3 ns, 0 to 1
// gives 2 ns, Z to X takes the row Unknown and the column Z and gives min = 2 ns, and X to X gives
// max = 3 ns.
int64_t CSVitalCalcDelay01Value(int newValue, int oldValue, const int64_t delays[2])
{
    return Apply(kDelay01[LevelIndex(newValue)][LevelIndex(oldValue)], delays);
}

// kDelay01Z is indexed the other way round, old value first. For example, 1 to Z takes [High][Z] =
// tr1z, and X to 0 takes [Unknown][Low] = max (tr10, trz0).
int64_t CSVitalCalcDelay01ZValue(int newValue, int oldValue, const int64_t delays[6])
{
    return Apply(kDelay01Z[LevelIndex(oldValue)][LevelIndex(newValue)], delays);
}

// ---------------------------------------------------------------------------------------
// VitalExtendToFillDelay

namespace {

// A new VitalDelayType01Z value over the positions 0 to 5 of its transitions.
CSRTPhysicalArray *FilledDelays(const int64_t (&delays)[6])
{
    // One dimension whose range covers the six positions tr01 to trz0.
    auto *bounds = new CSRTRange[1];
    bounds->SetRange(0, 1, 5);
    auto *result = new CSRTPhysicalArray(1, bounds, 0, CSRTData_Physical, nullptr, nullptr);
    // The six delays are copied in Transition order.
    std::copy(std::begin(delays), std::end(delays), result->GetElements());
    return result;
}

} // namespace

int CSVitalExtendToFillDelay::Execute()
{
    // Delay is slot 0 and the result is slot 1, so all six transitions get this one TIME.
    const int64_t delay = Time(0);
    const int64_t delays[6] = {delay, delay, delay, delay, delay, delay};
    SetComposite(1, FilledDelays(delays));
    return 1;
}

int CSVitalExtendToFillDelay01::Execute()
{
    // With tr01 = 2 ns and tr10 = 3 ns the result is {2, 3, 2, 2, 3, 3}: the transitions towards 1
    // or from 0 take the rise, the others take the fall.
    const int64_t *given = DelaysOf(Array(0), 2);
    const int64_t rise = given[tr01], fall = given[tr10];
    const int64_t delays[6] = {rise, fall, rise, rise, fall, fall};
    SetComposite(1, FilledDelays(delays));
    return 1;
}

int CSVitalExtendToFillDelay01Z::Execute()
{
    CSRTComposite *delays = Composite(0);
    // The argument becomes the result as it stands, so it takes another reference for the result
    // slot to hold.
    delays->Ref();
    SetComposite(1, delays);
    return 1;
}

// ---------------------------------------------------------------------------------------
// VitalCalcDelay

int CSVitalCalcDelay::Execute()
{
    // A plain TIME delay ignores NewVal and OldVal (slots 0 and 1) and goes straight to the result
    // in slot 3.
    CSFrameSlot::SetBigInt(Word(3), Time(2));
    return 1;
}

int CSVitalCalcDelay01::Execute()
{
    CSFrameSlot::SetBigInt(Word(3), CSVitalCalcDelay01Value(Code(0), Code(1), DelaysOf(Array(2), 2)));
    return 1;
}

int CSVitalCalcDelay01Z::Execute()
{
    CSFrameSlot::SetBigInt(Word(3), CSVitalCalcDelay01ZValue(Code(0), Code(1), DelaysOf(Array(2), 6)));
    return 1;
}

// ---------------------------------------------------------------------------------------
// Wire and signal delays

namespace {

// The std_ulogic code of a scalar signal's current or last value.
int SignalCode(const CSRTSignal *signal, const void *value)
{
    // The word starts at zero so that any bytes the load does not write read as zero.
    DWORD word = 0;
    CSRTLoadScalar(&word, value, signal->GetType());
    const auto code = static_cast<int32_t>(word);
    if (code < 0 || code >= kCSStdULogicValues)
        CSRTInconsistentCode("std_ulogic value out of range");
    return code;
}

} // namespace

void CSVitalWireDelayBase::Bind(int processId)
{
    CSRTSignal *output = Signal(0);
    // Signal(0) is OutSig; the driver must be the one belonging to the process that makes the
    // call.
    m_driver = output->GetDriverFast(processId);
    if (!m_driver) {
        // Without the driver nothing can be scheduled.
        CSINTERR("Could not find vital driver");
        // m_bound stays 0, so each later Execute tries to bind again.
        return;
    }
    m_input = Signal(1);
    m_bound = 1;
    int64_t delay = 0;
    // When the delay does not depend on the transition it is cached once; otherwise every Execute
    // asks TransitionDelay.
    m_delayValid = ConstantDelay(delay) ? 1 : 0;
    m_delay = delay;
    if (output->IsDirectUpdateCompatible())
        m_driver->SetDirectUpdate();
}

int CSVitalWireDelayBase::Execute()
{
    if (!m_bound)
        Bind(CSCurrentProcess ? CSCurrentProcess->GetId() : -1);
    // Binding failed: nothing is scheduled and the call still returns as done.
    if (!m_bound)
        return 1;
    const int value = SignalCode(m_input, m_input->GetCurValuePtr());
    const int64_t delay =
        m_delayValid ? m_delay
                     : TransitionDelay(value, SignalCode(m_input, m_input->GetLastValueRef()));
    // Scheduled by transport, so a later change of the input does not cancel this one.
    m_driver->AddWaveT(value, delay);
    return 1;
}

int CSVitalWireDelayBase::AbsorbWire(int processId)
{
    // Only a bound wire with a cached delay of exactly 0 can merge; in every other case it answers
    // 0 and stays a scheduled delay.
    if (!m_bound || !m_delayValid || m_delay != 0)
        return 0;
    return m_input->AbsorbWire(Signal(0), processId);
}

bool CSVitalWireDelay::ConstantDelay(int64_t &delay) const
{
    // The delay is read once, at binding.
    delay = Time(2);
    return true;
}

int64_t CSVitalWireDelay::TransitionDelay(int, int) const
{
    return Time(2);
}

bool CSVitalWireDelay01::ConstantDelay(int64_t &delay) const
{
    const CSRTArray *delays = Array(2);
    // A delay that is not TIME or is empty is not treated as constant; TransitionDelay then
    // reaches DelaysOf, which checks it again.
    if (delays->GetElementType() != CSRTData_Physical || delays->GetSize() == 0)
        return false;
    const auto *elements = static_cast<const int64_t *>(delays->GetData());
    delay = elements[0];
    // {2 ns, 2 ns} caches 2 ns and {2 ns, 3 ns} does not. CSVitalWireDelay01Z inherits this test,
    // so six equal delays are cached as well.
    return std::all_of(elements, elements + delays->GetSize(),
                       [&](int64_t element) { return element == delay; });
}

int64_t CSVitalWireDelay01::TransitionDelay(int newValue, int oldValue) const
{
    return CSVitalCalcDelay01Value(newValue, oldValue, DelaysOf(Array(2), 2));
}

int64_t CSVitalWireDelay01Z::TransitionDelay(int newValue, int oldValue) const
{
    return CSVitalCalcDelay01ZValue(newValue, oldValue, DelaysOf(Array(2), 6));
}
