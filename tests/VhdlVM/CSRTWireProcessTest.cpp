// Wire processes on the real kernel: scalar wires of every data type with and without
// delay, collapsed into their source or not; array and record wires, onto plain and
// accelerated composite signals; a scalar wire onto an element of an accelerated vector;
// the duplicate of a wire; a wire whose target has no driver.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "Common/CSGlobals.h"
#include "KernelTestKit.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSMachineProcess.h"
#include "VhdlVM/CSRTWireProcess.h"
#include "VhdlVM/CSRunCode.h"

namespace {

using namespace kerneltest;

// The source's levels: a 2 ns pulse at 10 ns, then a lasting change at 30 ns.
const std::vector<std::pair<int, int>> kSteps = {{0, 0}, {10, 1}, {12, 0}, {30, 3}};

// A level as a scalar signal of the data type holds it (the bits of a 64-bit value).
int64_t Encode(CSRTDataType type, int level)
{
    // Reals are returned as the raw bits of the double, so one int64_t can carry every type. Each
    // level maps to a distinct value of its type: level 3 gives 3000 for physical, the bits of 3.5
    // for real, and plain 3 for integer and enumeration.
    switch (type) {
    case CSRTData_Physical:
        return level * int64_t{1000};
    case CSRTData_Float:
        return std::bit_cast<int64_t>(level + 0.5);
    default:
        return level;
    }
}

// Inverts Encode from the signal's own type. A physical value is divided by 1000, and a real has
// 0.5 taken off before truncation, so 3.5 - 0.5 = 3.0 gives level 3. The default branch serves the
// real case.
int LevelOf(const CSRTSignal *signal)
{
    switch (signal->GetType()) {
    case CSRTData_Byte:
        return signal->GetCharValue();
    case CSRTData_Int:
        return signal->GetIntValue();
    case CSRTData_Physical:
        return static_cast<int>(signal->GetPhysicalValue() / 1000);
    default:
        return static_cast<int>(signal->GetFloatValue() - 0.5);
    }
}

void DriveLevel(CSRTDriver *driver, CSRTDataType type, int level)
{
    switch (type) {
    case CSRTData_Physical:
        driver->AddWaveZeroDelay(Encode(type, level));
        break;
    case CSRTData_Float:
        driver->AddWaveZeroDelay(level + 0.5);
        break;
    default:
        driver->AddWaveZeroDelay(level);
        break;
    }
}

// A composite value of the signal's shape holding the level: bit i of the level in
// element i of an array, the level and ten times it in the fields of a record.
CSRTComposite *CompositeAt(CSRTSignal *signal, int level)
{
    // A fresh composite of the signal's shape. The caller holds its reference and must Deref it
    // after the assignment, as Stimulus does.
    CSRTComposite *value = signal->GetCompositeValue()->MakeVarComposite();
    if (signal->GetType() == CSRTData_Array) {
        auto *array = static_cast<CSRTArray *>(value);
        // Array elements are read as one byte each. Element i gets bit i of the level, so level 3
        // sets elements 0 and 1 and clears every later element.
        auto *bits = static_cast<unsigned char *>(array->GetData());
        for (int i = 0; i < array->GetSize(); ++i)
            bits[i] = static_cast<unsigned char>((level >> i) & 1);
    } else {
        auto *record = static_cast<CSRTRecord *>(value);
        // Field 1 holds ten times the level, so a test can tell a whole-record copy (30 at the
        // end) from a copy of field 0 alone.
        rttest::SetWord(record, 0, level);
        rttest::SetWord(record, 1, 10 * level);
    }
    return value;
}

int CompositeLevelOf(CSRTSignal *signal)
{
    // A record's level is taken from field 0 alone. Field 1 is checked separately by the composite
    // test.
    if (signal->GetType() == CSRTData_Record)
        return CSFrameSlot::GetInt(signal->GetRecordValue()->GetField(0));
    CSRTArray *array = signal->GetArrayValue();
    const auto *bits = static_cast<const unsigned char *>(array->GetData());
    int level = 0;
    // Rebuilds the level from the low bit of each element, the inverse of CompositeAt. Elements 1,
    // 1, 0, 0 give 3.
    for (int i = 0; i < array->GetSize(); ++i)
        level |= (bits[i] & 1) << i;
    return level;
}

void MakeCompositeDrivers(CSRTSignal *signal, CSRTProcessBase *process)
{
    // Gives the process a driver on every basic element of the composite. A composite assignment
    // by that process needs these drivers.
    CSRTCreateCompositeDrivers drivers(process);
    signal->GetCompositeValue()->IterateBasicElementsSignal(&drivers);
}

class CSRTWireProcessTest : public KernelTest {
protected:
    void TearDown() override
    {
        // Cases change these globals: the wire-optimisation option, the current process and the
        // pending delay. Resetting them here lets later tests start from their zero values.
        CSGlobalOptionNoWireOpt = 0;
        CSCurrentProcess = nullptr;
        CSPendingDelay = {};
        KernelTest::TearDown();
    }

    // A process that applies the levels of kSteps to the signal at their times.
    static Process *Stimulus(CSRTSignal *signal)
    {
        // The label indexes kSteps. Each activation applies its step, then waits for the gap to
        // the next step under the next label. Label 1 at 10 ns applies level 1 and waits 12 - 10 =
        // 2 ns with label 2. After the last step the process waits forever.
        auto *process = new Process("stimulus", [signal](Process &p, int label) {
            const auto [time, level] = kSteps[static_cast<size_t>(label)];
            if (signal->IsComposite()) {
                CSRTComposite *value = CompositeAt(signal, level);
                CSRTAssignCompositeSignal(signal->GetCompositeValue(), value, &p);
                // The assignment is done with the temporary value, so its reference is released
                // here.
                value->Deref();
            } else {
                // A scalar is driven through the driver owned by this process's id.
                DriveLevel(signal->GetDriver(p.GetId()), signal->GetType(), level);
            }
            if (static_cast<size_t>(label) + 1 < kSteps.size())
                p.WaitFor(ns(kSteps[static_cast<size_t>(label) + 1].first - time), label + 1);
            else
                p.WaitForever();
        });
        // Drivers are made when the process is built, with level 0 as their initial value, so the
        // signal starts at the first step's level.
        if (signal->IsComposite())
            MakeCompositeDrivers(signal, process);
        else
            NewDriverOf(signal, process, Encode(signal->GetType(), kSteps[0].second));
        return process;
    }

    // A process that writes the signal's level at each of its events.
    static void Reader(CSRTSignal *signal)
    {
        // The reader wakes on every activation of the signal. It logs only on a real event, so a
        // wake without a value change writes nothing.
        new SensitiveProcess("reader", {signal}, [signal](SensitiveProcess &p) {
            if (signal->IsComposite()) {
                if (CSRTSignal::IsSigEventComp(signal->GetCompositeValue()))
                    p.Log(std::to_string(CompositeLevelOf(signal)));
            } else if (signal->IsSigEvent()) {
                p.Log(std::to_string(LevelOf(signal)));
            }
        });
    }

    // target <= source through a wire of the mode, with the driver and the sensitivity
    // that the wire's prolog would make.
    static CSRTProcessBase *Wire(CSRTSignal *target, CSRTSignal *source, CSRTWireDelayMode mode,
                                 int64_t delay)
    {
        // The wire is built with no elaboration info and a null second argument. The helper then
        // adds what the wire's prolog would add.
        CSRTProcessBase *wire = CSRTNewWireProcess(nullptr, nullptr, target, source, mode, delay);
        // A scalar target's driver starts at the target's current level, so creating it changes no
        // value.
        if (target->IsComposite())
            MakeCompositeDrivers(target, wire);
        else
            NewDriverOf(target, wire, Encode(target->GetType(), LevelOf(target)));
        // Sensitivity to the source makes the wire run on each source change. A collapsed wire is
        // expected to end with an empty list.
        wire->AddSensitivity(source);
        return wire;
    }

    // Picks a subtype for each data type. Bytes get a four-literal enumeration and integers -1000
    // .. 1000. Reals and physicals get a named type whose kind is set by hand.
    TestType *ScalarType(CSRTDataType type)
    {
        switch (type) {
        case CSRTData_Byte:
            return m_kit.Enum("level", {"'a'", "'b'", "'c'", "'d'"});
        case CSRTData_Int:
            return m_kit.Integer("integer", -1000, 1000);
        default: {
            TestType *scalar = m_kit.Type(type == CSRTData_Float ? "real" : "time");
            scalar->SetKind(type == CSRTData_Float ? CSType::CSTypeReal : CSType::CSTypePhysical);
            return scalar;
        }
        }
    }

    VhdlSignal *Scalar(const char *name, CSRTDataType type, TestType *subtype)
    {
        // The initial value is level 0 in the type's encoding, so it matches the stimulus's first
        // step.
        return new VhdlSignal(m_kit.Signal(name), subtype, type, Encode(type, 0));
    }

    // Builds the types and signal declarations used by every case.
    DeclKit m_kit;
};

// The target's events for each way a wire copies the source; none where no process reads
// the target (only such a target collapses: a reader would see it a delta early).
constexpr const char *kUnread = nullptr;
// Each entry is "time+delta reader: level". The stimulus drives the source at delta 0, and the
// source changes at delta 1. The wire, running at delta 1, drives the target, which changes at
// delta 2.
constexpr const char *kOneDeltaLaterTrace =
    "10 ns+2 reader: 1\n12 ns+2 reader: 0\n30 ns+2 reader: 3\n";
// With a 5 ns inertial delay the 2 ns pulse at 10 .. 12 ns is shorter than the delay and is
// rejected. Only the change at 30 ns shows, at 35 ns.
constexpr const char *kInertialTrace = "35 ns+0 reader: 3\n";
// Transport keeps the pulse: 10, 12 and 30 ns shift by 5 ns to 15, 17 and 35 ns, each at delta 0
// of its time.
constexpr const char *kTransportTrace = "15 ns+0 reader: 1\n17 ns+0 reader: 0\n35 ns+0 reader: 3\n";

// noWireOpt is written into CSGlobalOptionNoWireOpt. collapses is whether the target must end up
// mapped onto the source.
struct ScalarCase {
    const char *what;
    CSRTDataType type;
    CSRTWireDelayMode mode;
    int delayNs;
    int noWireOpt;
    bool collapses;
    const char *trace;
};

TEST_F(CSRTWireProcessTest, ScalarWiresCopyTheSourceAndCollapseWithoutDelay)
{
    // In these cases only an unread target, with zero delay and the option off, collapses. "kept"
    // sets the option and stops collapsing even with no reader. "after 0 ns" behaves like no
    // delay. Every case that does not collapse traces the same as the read no-delay wire.
    const ScalarCase cases[] = {
        {"integer", CSRTData_Int, CSWire_NoDelay, 0, 0, true, kUnread},
        {"integer read", CSRTData_Int, CSWire_NoDelay, 0, 0, false, kOneDeltaLaterTrace},
        {"integer kept", CSRTData_Int, CSWire_NoDelay, 0, 1, false, kOneDeltaLaterTrace},
        {"integer after 0 ns", CSRTData_Int, CSWire_Inertial, 0, 0, true, kUnread},
        {"integer after 0 ns read", CSRTData_Int, CSWire_Inertial, 0, 0, false,
         kOneDeltaLaterTrace},
        {"integer after 0 ns kept", CSRTData_Int, CSWire_Transport, 0, 1, false,
         kOneDeltaLaterTrace},
        {"integer inertial", CSRTData_Int, CSWire_Inertial, 5, 0, false, kInertialTrace},
        {"integer transport", CSRTData_Int, CSWire_Transport, 5, 0, false, kTransportTrace},
        {"character", CSRTData_Byte, CSWire_NoDelay, 0, 0, true, kUnread},
        {"character kept", CSRTData_Byte, CSWire_NoDelay, 0, 1, false, kOneDeltaLaterTrace},
        {"character inertial", CSRTData_Byte, CSWire_Inertial, 5, 0, false, kInertialTrace},
        {"character transport", CSRTData_Byte, CSWire_Transport, 5, 0, false, kTransportTrace},
        {"physical", CSRTData_Physical, CSWire_NoDelay, 0, 0, true, kUnread},
        {"physical kept", CSRTData_Physical, CSWire_NoDelay, 0, 1, false, kOneDeltaLaterTrace},
        {"physical inertial", CSRTData_Physical, CSWire_Inertial, 5, 0, false, kInertialTrace},
        {"physical transport", CSRTData_Physical, CSWire_Transport, 5, 0, false, kTransportTrace},
        {"real", CSRTData_Float, CSWire_NoDelay, 0, 0, true, kUnread},
        {"real read", CSRTData_Float, CSWire_NoDelay, 0, 0, false, kOneDeltaLaterTrace},
        {"real kept", CSRTData_Float, CSWire_NoDelay, 0, 1, false, kOneDeltaLaterTrace},
        {"real inertial", CSRTData_Float, CSWire_Inertial, 5, 0, false, kInertialTrace},
        {"real transport", CSRTData_Float, CSWire_Transport, 5, 0, false, kTransportTrace},
    };
    for (const ScalarCase &c : cases) {
        SCOPED_TRACE(c.what);
        // This is set for each case before its design is built. TearDown resets it after the test.
        CSGlobalOptionNoWireOpt = c.noWireOpt;
        {
            // Each case has its own design in an inner block, so the design is gone before the
            // trace is cleared.
            Design design(false);
            TestType *subtype = ScalarType(c.type);
            VhdlSignal *source = Scalar("s", c.type, subtype);
            VhdlSignal *target = Scalar("t", c.type, subtype);
            Stimulus(source);
            CSRTProcessBase *wire = Wire(target, source, c.mode, ns(c.delayNs));
            // A reader is added just where a trace is expected, because a read target never
            // collapses.
            if (c.trace)
                Reader(target);
            design.Start(ns(50));

            EXPECT_EQ(Trace().str(), c.trace ? c.trace : "");
            // A collapsed target is mapped onto the source itself.
            EXPECT_EQ(target->GetMapping() == source, c.collapses);
            EXPECT_EQ(wire->GetSensitivityList().GetSize() == 0, c.collapses)
                << "a collapsed wire reads nothing";
            // Every case ends on level 3: the last step comes at 30 ns, and no delay exceeds 5 ns,
            // well before 50 ns.
            EXPECT_EQ(LevelOf(target), 3);
        }
        // Clears the trace so the next case starts from an empty log.
        Trace().str("");
    }
}

struct CompositeCase {
    const char *what;
    bool record;
    CSRTWireDelayMode mode;
    int delayNs;
    // The source is always plain, so only the target's flag varies.
    bool accelerated; // the target gets a composite driver of the wire
    const char *trace;
};

TEST_F(CSRTWireProcessTest, CompositeWiresAssignTheWholeValueAndNeverCollapse)
{
    const CompositeCase cases[] = {
        {"array", false, CSWire_NoDelay, 0, false, kOneDeltaLaterTrace},
        {"array onto an accelerated array", false, CSWire_NoDelay, 0, true, kOneDeltaLaterTrace},
        {"array after 0 ns", false, CSWire_Inertial, 0, false, kOneDeltaLaterTrace},
        {"array inertial", false, CSWire_Inertial, 5, false, kInertialTrace},
        {"array transport", false, CSWire_Transport, 5, false, kTransportTrace},
        {"array transport onto an accelerated array", false, CSWire_Transport, 5, true,
         kTransportTrace},
        {"record", true, CSWire_NoDelay, 0, false, kOneDeltaLaterTrace},
        {"record inertial", true, CSWire_Inertial, 5, false, kInertialTrace},
        {"record transport", true, CSWire_Transport, 5, false, kTransportTrace},
    };
    for (const CompositeCase &c : cases) {
        SCOPED_TRACE(c.what);
        {
            Design design(false);
            // Array elements are bits, each holding one bit of the level.
            TestType *bit = m_kit.Enum("bit", {"'0'", "'1'"});
            // Fields whose initial value (the subtype's left bound) is level 0.
            TestType *integer = m_kit.Integer("count", 0, 1000);
            // Arrays use bit elements over a natural index. Records have two count fields.
            TestType *type = c.record ? m_kit.Record("pair", {{"a", integer}, {"b", integer}})
                                      : m_kit.Array("bit_vector", bit,
                                                    {m_kit.Integer("natural", 0, 9)}, {{0, 1, 3}});
            // Usage as an OUT parameter keeps the net optimisation from accelerating.
            const unsigned plain = CSSignal::CSSigOutParam;
            // The OUT-parameter usage keeps the source from being accelerated.
            CSRTSignal *source = design.Composite(m_kit.Signal("s", 0, 0, plain), type);
            // The target is left unflagged only in the accelerated cases.
            CSRTSignal *target =
                design.Composite(m_kit.Signal("t", 0, 0, c.accelerated ? 0 : plain), type);
            Stimulus(source);
            CSRTProcessBase *wire = Wire(target, source, c.mode, ns(c.delayNs));
            if (c.trace)
                Reader(target);
            design.Start(ns(50));

            EXPECT_EQ(Trace().str(), c.trace ? c.trace : "");
            // The target is accelerated in exactly the cases that ask for it.
            EXPECT_EQ(target->IsSigHasAccelDrv() != 0, c.accelerated);
            // A composite wire keeps its one source sensitivity in every mode.
            EXPECT_EQ(wire->GetSensitivityList().GetSize(), 1) << "never collapsed";
            // Running a composite wire must not change the global pending delay that processes
            // use.
            EXPECT_EQ(CSPendingDelay.delay, 0) << "the processes' pending delay is left alone";
            EXPECT_EQ(CSPendingDelay.rejectGiven, 0);
            EXPECT_EQ(CompositeLevelOf(target), 3);
            if (c.record) {
                // Field 1 ends at 30, so the whole record was copied and not field 0 alone.
                EXPECT_EQ(CSFrameSlot::GetInt(target->GetRecordValue()->GetField(1)), 30);
            }
        }
        Trace().str("");
    }
}

struct ElementCase {
    const char *what;
    CSRTWireDelayMode mode;
    int delayNs;
    // driverKind is the kind of driver the wire is expected to use after the run.
    int driverKind;
    const char *trace;
};

// std_logic levels: 'U' 0, 'X' 1, '1' 3.
TEST_F(CSRTWireProcessTest, AWireOntoAnAcceleratedElementDrivesItThroughTheCompositeDriver)
{
    const ElementCase cases[] = {
        // Without delay the value goes straight into the vector's driving value.
        {"no delay", CSWire_NoDelay, 0, CSWireDrv_AccelComposite, kOneDeltaLaterTrace},
        // A delay stays a delay: the element's own driver takes the transaction.
        {"transport", CSWire_Transport, 5, CSWireDrv_Ordinary, kTransportTrace},
        {"inertial", CSWire_Inertial, 5, CSWireDrv_Ordinary, kInertialTrace},
    };
    for (const ElementCase &c : cases) {
        SCOPED_TRACE(c.what);
        {
            Design design(false);
            TestType *stdLogic = m_kit.StdLogic();
            // The element is read back through a std_logic vector.
            TestType *vectorType = m_kit.Array("std_logic_vector", stdLogic,
                                               {m_kit.Integer("natural", 0, 9)}, {{0, 1, 0}});
            // The source uses the byte data type with the std_logic subtype, so stimulus levels 0,
            // 1 and 3 are 'U', 'X' and '1'.
            VhdlSignal *source = Scalar("s", CSRTData_Byte, stdLogic);
            CSRTSignal *vector = design.Composite(m_kit.Signal("v"), vectorType);
            // The wire's target is element 0 of the vector.
            CSRTSignal *element = vector->GetArrayValue()->GetSignalAtNative(0);
            Stimulus(source);
            // The cast checks that the factory chose the byte simple wire class with CSRTDriver4
            // for this target. The ASSERT stops the case if it did not.
            auto *wire = dynamic_cast<CSRTSimpleWireProcess<CSRTDriver4, CSRTData_Byte> *>(
                Wire(element, source, c.mode, ns(c.delayNs)));
            ASSERT_NE(wire, nullptr);
            Reader(element);
            design.Start(ns(50));

            EXPECT_TRUE(vector->IsSigHasAccelDrv()) << "the wire drives every element";
            // Without delay the composite driver takes the value. With a delay the element's own
            // driver does.
            EXPECT_EQ(wire->GetDriverKind(), c.driverKind);
            EXPECT_EQ(Trace().str(), c.trace);
        }
        Trace().str("");
    }
}

TEST_F(CSRTWireProcessTest, TheDuplicateOfAWireUsesTheDuplicatesSignalsAndKeepsTheOthers)
{
    // With the option on, neither wire collapses, so both of the model's wires run.
    CSGlobalOptionNoWireOpt = 1;
    Design design(false);
    TestType *integer = ScalarType(CSRTData_Int);
    VhdlSignal *outer = Scalar("outer", CSRTData_Int, integer);
    VhdlSignal *inner = Scalar("inner", CSRTData_Int, integer);
    VhdlSignal *inner2 = Scalar("inner2", CSRTData_Int, integer);
    VhdlSignal *innerCopy = Scalar("inner_copy", CSRTData_Int, integer);
    VhdlSignal *inner2Copy = Scalar("inner2_copy", CSRTData_Int, integer);
    Stimulus(outer);
    // The wires are built in the model. The copy is the target of the duplication.
    CSElabInfo model(nullptr, 0, "model", 0);
    CSElabInfo copy(nullptr, 0, "copy", 0);
    using TransportWire = CSRTSimpleWireWithDelay<CSRTDriver4, CSRTData_Int, CSWire_Transport>;
    using PlainWire = CSRTSimpleWireProcess<CSRTDriver4, CSRTData_Int>;
    // In the model: inner <= transport outer after 5 ns; inner2 <= inner.
    auto *in = dynamic_cast<TransportWire *>(
        CSRTNewWireProcess(&model, nullptr, inner, outer, CSWire_Transport, ns(5)));
    auto *out = dynamic_cast<PlainWire *>(
        CSRTNewWireProcess(&model, nullptr, inner2, inner, CSWire_NoDelay, 0));
    ASSERT_NE(in, nullptr) << "the table's class for an integer transport wire";
    ASSERT_NE(out, nullptr);
    in->AddSensitivity(outer);
    out->AddSensitivity(inner);
    // A registered duplicate replaces a signal in the copy. Outer has no duplicate, so the copy
    // keeps reading outer.
    CSRTKernel::AddDuplicate(inner, innerCopy);
    CSRTKernel::AddDuplicate(inner2, inner2Copy);

    // The duplicates must be of the wire's own class with a new id, and use the copy's elaboration
    // info and signals.
    auto *inCopy = dynamic_cast<TransportWire *>(in->DupElab(&copy));
    auto *outCopy = dynamic_cast<PlainWire *>(out->DupElab(&copy));
    ASSERT_NE(inCopy, nullptr) << "the copy is of the wire's own class";
    ASSERT_NE(outCopy, nullptr);
    EXPECT_EQ(typeid(*outCopy), typeid(*out));
    EXPECT_NE(inCopy->GetId(), in->GetId());
    EXPECT_EQ(inCopy->GetElabInfo(), &copy);
    EXPECT_EQ(inCopy->GetDelay(), ns(5));
    EXPECT_EQ(inCopy->GetSource(), outer) << "outside the instance";
    EXPECT_EQ(inCopy->GetTarget(), innerCopy);
    EXPECT_EQ(outCopy->GetSource(), innerCopy);
    EXPECT_EQ(outCopy->GetTarget(), inner2Copy);
    ASSERT_EQ(outCopy->GetSensitivityList().GetSize(), 1);
    EXPECT_EQ(outCopy->GetSensitivityList()[0], innerCopy);
    ASSERT_EQ(innerCopy->GetNumFanout(), 1);
    EXPECT_EQ(innerCopy->GetFanout(0), outCopy->GetId()) << "the copy reads the duplicate";
    // Outer is read by both the model's transport wire and its copy.
    EXPECT_EQ(outer->GetNumFanout(), 2) << "the model and its copy read outer";
    // Duplication gives the copy no driver, so the test adds drivers below.
    EXPECT_EQ(inCopy->GetDriver(), nullptr);

    // The drivers that the duplication of the drivers would give the copies.
    inner->NewDriver(in);
    inner2->NewDriver(out);
    innerCopy->NewDriver(inCopy);
    inner2Copy->NewDriver(outCopy);
    Reader(inner2Copy);
    design.Start(ns(50));
    // The copy's transport wire delays by 5 ns. Its plain wire adds one delta, so events land at
    // 15, 17 and 35 ns, each at delta 1.
    EXPECT_EQ(Trace().str(), "15 ns+1 reader: 1\n17 ns+1 reader: 0\n35 ns+1 reader: 3\n");
    // The model's chain still delivers the last level to inner2.
    EXPECT_EQ(inner2->Value(), 3) << "the model runs as before";
}

TEST_F(CSRTWireProcessTest, AWireWhoseTargetHasNoDriverIsAnInternalError)
{
    Design design(false);
    TestType *integer = ScalarType(CSRTData_Int);
    VhdlSignal *source = Scalar("s", CSRTData_Int, integer);
    VhdlSignal *target = Scalar("t", CSRTData_Int, integer);
    // The stimulus gives the target a driver, but one owned by the stimulus and not by the wire.
    Stimulus(target); // a driver of another process is not the wire's
    for (CSRTWireDelayMode mode : {CSWire_NoDelay, CSWire_Transport}) {
        ClearOutput();
        CSRTProcessBase *wire = CSRTNewWireProcess(nullptr, nullptr, target, source, mode, ns(1));
        // Running the wire looks up its own driver on the target, finds none, and exits with an
        // internal error.
        EXPECT_THROW(wire->Run(), korvantest::ExitCalled);
        // Matches the message text exactly as the kernel writes it.
        EXPECT_TRUE(rttest::Contains(Output(), "Could'nt find driver"));
    }
}

} // namespace
