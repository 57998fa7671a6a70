// Wire processes: the driver found at the first run, the drives of scalar and composite
// wires, the collapsing of scalar wires, duplication, and the one table of the classes by
// data type and delay mode behind CSRTNewWireProcess.
#include "VhdlVM/CSRTWireProcess.h"

#include <cstdlib>
#include <iterator>
#include <type_traits>

#include "Common/CSError.h"
#include "VhdlStmt/CSStatement.h"
#include "VhdlVM/CSMachineProcess.h"
#include "VhdlVM/CSRTAccelDriver.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTSignal.h"
#include "VhdlVM/CSRunCode.h"

namespace {

CSRTSignal *DuplicateOf(CSRTSignal *signal)
{
    return static_cast<CSRTSignal *>(CSRTKernel::FindDuplicate(signal));
}

// The pending delay of the running process's waveform, put back after the wire's
// composite assignment, also when the assignment fails.
class PendingDelaySwap {
public:
    // Installs delay as CSPendingDelay for the guard's lifetime and keeps the old value; the
    // destructor puts it back on scope exit, also when an exception leaves the scope.
    explicit PendingDelaySwap(const CSDelayInfo &delay) : m_saved(CSPendingDelay)
    {
        CSPendingDelay = delay;
    }
    ~PendingDelaySwap() { CSPendingDelay = m_saved; }
    PendingDelaySwap(const PendingDelaySwap &) = delete;
    PendingDelaySwap &operator=(const PendingDelaySwap &) = delete;

private:
    CSDelayInfo m_saved;
};

} // namespace

// ---- CSRTSimpleWireProcess

template <class Driver, int N>
CSRTSimpleWireProcess<Driver, N>::CSRTSimpleWireProcess(CSElabInfo *info, CSStatement *statement,
                                                        CSRTSignal *target, CSRTSignal *source)
    : CSRTProcessBase(info, statement), m_target(target), m_source(source)
{
}

// The copy for a duplicated elaboration maps both signals through DuplicateOf, so the new process
// drives the duplicate of the target from the duplicate of the source; DupData is then called with
// the copied process.
template <class Driver, int N>
CSRTSimpleWireProcess<Driver, N>::CSRTSimpleWireProcess(CSElabInfo *info,
                                                        const CSRTSimpleWireProcess *copied)
    : CSRTProcessBase(info, copied), m_target(DuplicateOf(copied->m_target)),
      m_source(DuplicateOf(copied->m_source))
{
    DupData(copied);
}

// The return type is chosen at compile time by N: byte and integer signals give int32_t, physical
// signals their physical value, and every other scalar its float value. The type then picks the
// driver overload in Run.
template <class Driver, int N> auto CSRTSimpleWireProcess<Driver, N>::SourceValue() const
{
    if constexpr (N == CSRTData_Byte)
        return static_cast<int32_t>(m_source->GetCharValue());
    else if constexpr (N == CSRTData_Int)
        return static_cast<int32_t>(m_source->GetIntValue());
    else if constexpr (N == CSRTData_Physical)
        return m_source->GetPhysicalValue();
    else
        return m_source->GetFloatValue();
}

// With zero delay, a target that is an element of an accelerated composite is driven through that
// composite, and m_driverKind records it for Run. Otherwise the target's driver for this process's
// id is used; a target without one is an internal error that stops the run.
template <class Driver, int N>
CSRTDriver *CSRTSimpleWireProcess<Driver, N>::FindDriverFirst(bool zeroDelay)
{
    if (zeroDelay) {
        if (CSRTAccelDriverComp *composite = CSRTAccelDriverComp::OfElement(m_target)) {
            m_driverKind = CSWireDrv_AccelComposite;
            return m_driver = composite;
        }
    }
    m_driver = m_target->GetDriver(GetId());
    if (!m_driver) {
        CSError::InternalError(GetParseStmt(), __FILE__, __LINE__, "Could'nt find driver");
        std::abort(); // an exit function that returns must not let the run go on
    }
    return m_driver;
}

// The delay is the pending delay only while the composite assignment runs; the guard restores the
// running process's own delay afterwards, even if the assignment throws.
template <class Driver, int N>
void CSRTSimpleWireProcess<Driver, N>::AssignComposite(const CSDelayInfo &delay)
{
    PendingDelaySwap swap(delay);
    CSRTAssignCompositeSignal(m_target->GetCompositeValue(), m_source->GetCompositeValue(), this);
}

// Composite wires assign the whole value with a default CSDelayInfo. Scalar wires drive the
// source's current value at zero delay: an accelerated composite gets the element and the value's
// address, CSRTDriver4 goes through CSRTAddZeroDelay, and other drivers through AddWaveZeroDelay.
template <class Driver, int N> void CSRTSimpleWireProcess<Driver, N>::Run()
{
    CSCurrentProcess = this;
    if constexpr (N >= CSRTData_Array) {
        AssignComposite(CSDelayInfo{});
    } else {
        CSRTDriver *driver = FindDriver(true);
        auto value = SourceValue();
        if (m_driverKind == CSWireDrv_AccelComposite)
            static_cast<CSRTAccelDriverComp *>(driver)->DriveElement(m_target, &value);
        else if constexpr (std::is_same_v<Driver, CSRTDriver4>)
            CSRTAddZeroDelay(driver, value);
        else
            driver->AddWaveZeroDelay(value);
    }
}

// Composites never collapse. A scalar wire asks its source to absorb the target under this
// process's id and returns the source's answer.
template <class Driver, int N> int CSRTSimpleWireProcess<Driver, N>::CollapseWire()
{
    if constexpr (N >= CSRTData_Array)
        return 0;
    else
        return m_source->AbsorbWire(m_target, GetId());
}

// ---- CSRTSimpleWireWithDelay

template <class Driver, int N, int M>
CSRTSimpleWireWithDelay<Driver, N, M>::CSRTSimpleWireWithDelay(CSElabInfo *info,
                                                               CSStatement *statement,
                                                               CSRTSignal *target,
                                                               CSRTSignal *source, int64_t delay)
    : CSRTSimpleWireProcess<Driver, N>(info, statement, target, source), m_delay(delay)
{
}

template <class Driver, int N, int M>
CSRTSimpleWireWithDelay<Driver, N, M>::CSRTSimpleWireWithDelay(
    CSElabInfo *info, const CSRTSimpleWireWithDelay *copied)
    : CSRTSimpleWireProcess<Driver, N>(info, copied), m_delay(copied->m_delay)
{
}

// Composites pass the delay, a rejection limit and a transport flag. With m_delay 5, inertial
// gives {5, 5, 0}, so pulses up to 5 are rejected, and transport gives {5, 0, 1}. Scalars pass
// false to FindDriver, so a delayed wire never drives through an accelerated composite.
template <class Driver, int N, int M> void CSRTSimpleWireWithDelay<Driver, N, M>::Run()
{
    CSCurrentProcess = this;
    if constexpr (N >= CSRTData_Array) {
        // Inertial: pulses shorter than the delay are rejected; transport: none is.
        // LRM 93 8.4.1
        const bool transport = M == CSWire_Transport;
        this->AssignComposite(CSDelayInfo{m_delay, transport ? 0 : m_delay, transport ? 1 : 0});
    } else {
        CSRTDriver *driver = this->FindDriver(false);
        if constexpr (M == CSWire_Transport)
            driver->AddWaveT(this->SourceValue(), m_delay);
        else
            driver->AddWaveI(this->SourceValue(), m_delay);
    }
}

// Only a delayed wire whose delay is 0 may collapse; it behaves as the undelayed wire does.
template <class Driver, int N, int M> int CSRTSimpleWireWithDelay<Driver, N, M>::CollapseWire()
{
    return m_delay == 0 ? CSRTSimpleWireProcess<Driver, N>::CollapseWire() : 0;
}

CS_WIRE_CLASSES()

// ---- the composite wires by name

CSRTProcessBase *CSRTArrayWire::DupElab(CSElabInfo *info)
{
    // Each composite wire duplicates itself through its copying constructor, which takes the
    // copied process.
    return new CSRTArrayWire(info, this);
}

CSRTProcessBase *CSRTArrayWireWDelay::DupElab(CSElabInfo *info)
{
    return new CSRTArrayWireWDelay(info, this);
}

CSRTProcessBase *CSRTArrayWireWDelayT::DupElab(CSElabInfo *info)
{
    return new CSRTArrayWireWDelayT(info, this);
}

CSRTProcessBase *CSRTRecordWire::DupElab(CSElabInfo *info)
{
    return new CSRTRecordWire(info, this);
}

CSRTProcessBase *CSRTRecordWireWDelay::DupElab(CSElabInfo *info)
{
    return new CSRTRecordWireWDelay(info, this);
}

CSRTProcessBase *CSRTRecordWireWDelayT::DupElab(CSElabInfo *info)
{
    return new CSRTRecordWireWDelayT(info, this);
}

// ---- the table

namespace {

using WireMaker = CSRTProcessBase *(*)(CSElabInfo *, CSStatement *, CSRTSignal *target,
                                       CSRTSignal *source, int64_t delay);

// The delay is ignored, so undelayed wires fit the same WireMaker signature as delayed ones and
// share a table row.
template <class Wire>
CSRTProcessBase *MakeWire(CSElabInfo *info, CSStatement *statement, CSRTSignal *target,
                          CSRTSignal *source, int64_t)
{
    return new Wire(info, statement, target, source);
}

template <class Wire>
CSRTProcessBase *MakeDelayedWire(CSElabInfo *info, CSStatement *statement, CSRTSignal *target,
                                 CSRTSignal *source, int64_t delay)
{
    return new Wire(info, statement, target, source, delay);
}

// One row per data type, one column per CSRTWireDelayMode.
struct WireRow {
    // Indexed by the CSRTWireDelayMode value: inertial, transport, then no delay. The
    // static_assert below checks the count, not the order.
    WireMaker byMode[3];
};

// Every scalar data type uses the same three classes over its own driver type,
// CSRTWireDriverOf<N>.
template <int N>
constexpr WireRow kScalarRow = {
    {&MakeDelayedWire<CSRTSimpleWireWithDelay<CSRTWireDriverOf<N>, N, CSWire_Inertial>>,
     &MakeDelayedWire<CSRTSimpleWireWithDelay<CSRTWireDriverOf<N>, N, CSWire_Transport>>,
     &MakeWire<CSRTSimpleWireProcess<CSRTWireDriverOf<N>, N>>}};

// Indexed by the target's type value, so the rows must follow the order of the data type values;
// the static_assert only checks that the count matches.
constexpr WireRow kWireTable[] = {
    kScalarRow<CSRTData_Byte>,
    kScalarRow<CSRTData_Int>,
    kScalarRow<CSRTData_Physical>,
    kScalarRow<CSRTData_Float>,
    {{&MakeDelayedWire<CSRTArrayWireWDelay>, &MakeDelayedWire<CSRTArrayWireWDelayT>,
      &MakeWire<CSRTArrayWire>}},
    {{&MakeDelayedWire<CSRTRecordWireWDelay>, &MakeDelayedWire<CSRTRecordWireWDelayT>,
      &MakeWire<CSRTRecordWire>}},
};
static_assert(std::size(kWireTable) == CSRTData_Record + 1, "a row per signal data type");
static_assert(std::size(WireRow{}.byMode) == CSWire_NoDelay + 1, "a column per delay mode");

} // namespace

// Checks the signal type and the mode before they index the table, then builds the wire through
// the maker at that row and column. An out-of-range value is an internal error, and the run
// aborts.
CSRTProcessBase *CSRTNewWireProcess(CSElabInfo *info, CSStatement *statement, CSRTSignal *target,
                                    CSRTSignal *source, CSRTWireDelayMode mode, int64_t delay)
{
    const int type = target->GetType();
    if (type < 0 || type >= static_cast<int>(std::size(kWireTable))) {
        CSINTERR("bad signal type");
        std::abort(); // an exit function that returns must not let the run go on
    }
    if (mode < CSWire_Inertial || mode > CSWire_NoDelay) {
        CSINTERR("Bad wire delay mode");
        std::abort();
    }
    return kWireTable[type].byMode[mode](info, statement, target, source, delay);
}
