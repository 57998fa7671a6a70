// Signals: ids and the table, type records, what construction takes from the declaration,
// element signals and their names, effective-value updates with their events and activity,
// reals, parent chains, effective dependents, direct updates, the per-cycle reset, reader
// lists, range checks and the values written by port conversion functions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Common/CSGlobals.h"
#include "KernelTestKit.h"
#include "VhdlVM/CSFrameSlot.h"

namespace {

using kerneltest::DeclKit;
using kerneltest::ns;
using kerneltest::Process;
using kerneltest::Signal;
using kerneltest::TestType;
using kerneltest::VhdlSignal;

class CSRTSignalTest : public kerneltest::KernelTest {
protected:
    // A design of one process reading the signals given, prepared and with nothing
    // scheduled, so that what an update schedules can be seen.
    Process *PreparedReader(std::initializer_list<Signal *> signals)
    {
        // Preparing the run may schedule the reader, so both scheduling lists are emptied
        // afterwards. Later counts of SchNormalProcs then measure only what the test's updates
        // schedule.
        auto *reader = new Process("reader", [](Process &, int) {});
        for (Signal *s : signals)
            reader->AddSensitivity(s);
        kerneltest::PrepareRun();
        CSRTKernel::SchProcs.Clear();
        CSRTKernel::SchNormalProcs.SetSize(0);
        return reader;
    }
};

TEST_F(CSRTSignalTest, IdsFollowCreationAcrossTablePages)
{
    // One byte serves as storage for all these signals, because none of them is written here.
    unsigned char storage = 0;
    // 16385 signals: ids follow creation order up to 16384. DestroyAllSignals empties the table,
    // and the next signal gets id 0 again.
    for (int i = 0; i <= 16384; ++i)
        new CSRTSignal(CSRTData_Byte, &storage, nullptr, nullptr, nullptr, nullptr, -1);
    EXPECT_EQ(CSRTSignal::GetSignal(0)->GetId(), 0);
    EXPECT_EQ(CSRTSignal::GetSignal(16384)->GetId(), 16384);
    EXPECT_EQ(CSRTSignal::GetNumSignals(), 16385);
    CSRTSignal::DestroyAllSignals();
    EXPECT_EQ(CSRTSignal::GetNumSignals(), 0);
    CSRTSignal *out = nullptr;
    // The second constructor argument receives the new signal. A fresh signal is its own mapping,
    // and without a parse type its flags are exactly TypeAdjusted and Unresolved.
    auto *again = new CSRTSignal(CSRTData_Byte, &storage, &out, nullptr, nullptr, nullptr, -1);
    EXPECT_EQ(out, again);
    EXPECT_EQ(again->GetId(), 0);
    EXPECT_EQ(again->GetMapping(), again);
    EXPECT_EQ(again->GetFlags(), static_cast<uint32_t>(CSSig_TypeAdjusted | CSSig_Unresolved))
        << "without a parse type there is no resolution function";
}

TEST_F(CSRTSignalTest, UnchangedValueRecordsActivityOnlyWhenObserved)
{
    // Both signals start at 1. Only observed records activity when it is written with the value it
    // already has.
    auto *quiet = new Signal("quiet", CSRTData_Byte, 1);
    auto *observed = new Signal("observed", CSRTData_Byte, 1);
    observed->ObserveActivity();
    PreparedReader({quiet, observed});
    CSRTKernel::CurrentTime = ns(7);

    quiet->SetCharValue(1);
    EXPECT_EQ(quiet->GetState(), CSRTSignal::State_Quiet);

    // 0x101 keeps 0x01, equal to the initial 1, so observed becomes active without an event: the
    // last-active time is 7 ns and the last event stays kNever.
    observed->SetCharValue(0x101); // the low 8 bits are the value
    EXPECT_TRUE(observed->IsSigActive());
    EXPECT_FALSE(observed->IsSigEvent());
    EXPECT_EQ(observed->GetLastActive(), ns(7));
    EXPECT_EQ(observed->GetLastEvent(), CSRTSignalTimeFields::kNever);
    EXPECT_EQ(CSRTKernel::SchNormalProcs.GetSize(), 0) << "activity wakes nobody";

    // An event on a signal already active makes it eventful.
    observed->SetCharValue(0);
    // Going from 1 to 0 makes an event with last value 1 and schedules the reader once. Writing 1
    // again is still an event in this cycle but schedules nothing more.
    EXPECT_TRUE(observed->IsSigEvent());
    EXPECT_EQ(observed->GetLastEvent(), ns(7));
    EXPECT_EQ(*static_cast<unsigned char *>(observed->GetLastValueRef()), 1);
    EXPECT_EQ(CSRTKernel::SchNormalProcs.GetSize(), 1);
    observed->SetCharValue(1); // a second event in the cycle schedules nothing more
    EXPECT_TRUE(observed->IsSigEvent());
    EXPECT_EQ(CSRTKernel::SchNormalProcs.GetSize(), 1);

    // Clearing returns both signals to quiet.
    CSRTSignal::ClearAllSigActivity();
    EXPECT_EQ(observed->GetState(), CSRTSignal::State_Quiet);
    EXPECT_FALSE(observed->IsSigActive());
    EXPECT_EQ(quiet->GetState(), CSRTSignal::State_Quiet);
}

// Clearing moves the cycle's stamp on without writing the signals; when the stamp wraps
// round every signal is made quiet, so that a word of the stamp's earlier round does not
// read as active again.
TEST_F(CSRTSignalTest, ClearingQuietsEverySignalAcrossTheStampsWrap)
{
    auto *active = new Signal("active", CSRTData_Byte, 1);
    auto *eventful = new Signal("eventful", CSRTData_Byte, 1);
    active->ObserveActivity();
    PreparedReader({active, eventful});
    const uint32_t first = CSRTSignal::ActivityStamp;
    // kLast is the stamp with every bit set except the state bits. The test expects clearing from
    // it to give kFirst, never 0, and each stamp after a clear to be a multiple of 4.
    const uint32_t kLast = ~CSRTSignal::kStateBits;
    struct Case {
        const char *what;
        uint32_t stampBefore; // the stamp of the cycle that marks the signals
    } cases[] = {{"an ordinary clear", first}, {"the clear that wraps the stamp", kLast}};
    // Each case marks one signal active (same value 1) and one eventful (1 to 2) under the given
    // stamp, then checks that a single clear quiets both, whether or not the stamp wraps.
    for (const Case &c : cases) {
        CSRTSignal::ActivityStamp = c.stampBefore;
        active->SetCharValue(1);    // the same value: active
        eventful->SetCharValue(2);  // a new value: an event
        EXPECT_EQ(active->GetState(), CSRTSignal::State_Active) << c.what;
        EXPECT_EQ(eventful->GetState(), CSRTSignal::State_Event) << c.what;
        CSRTSignal::ClearAllSigActivity();
        EXPECT_NE(CSRTSignal::ActivityStamp, 0u) << c.what;
        EXPECT_EQ(CSRTSignal::ActivityStamp % 4, 0u) << c.what;
        EXPECT_EQ(active->GetState(), CSRTSignal::State_Quiet) << c.what;
        EXPECT_EQ(eventful->GetState(), CSRTSignal::State_Quiet) << c.what;
        // eventful is set back to 1 and cleared, so the next case's write of 2 is again an event.
        eventful->SetCharValue(1);
        CSRTSignal::ClearAllSigActivity();
    }
    // After the wrap the stamp starts again at its first value: without the sweep the
    // words marked in a cycle of that stamp would read as active and eventful now.
    constexpr uint32_t kFirst = CSRTSignal::kStateBits + 1;
    // Trace: both signals are marked under kFirst, then the stamp is moved to kLast and cleared.
    // The clear wraps the stamp to kFirst, the very stamp the marks carry, and the signals must
    // still read quiet.
    CSRTSignal::ActivityStamp = kFirst;
    active->SetCharValue(1);
    eventful->SetCharValue(2);
    CSRTSignal::ActivityStamp = kLast;
    CSRTSignal::ClearAllSigActivity();
    EXPECT_EQ(CSRTSignal::ActivityStamp, kFirst);
    EXPECT_EQ(active->GetState(), CSRTSignal::State_Quiet);
    EXPECT_FALSE(eventful->IsSigEvent());
}

TEST_F(CSRTSignalTest, RealsChangeAsNumbers)
{
    auto *real = new Signal("r", CSRTData_Float, 0);
    PreparedReader({real});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Step {
        double value;
        bool event;
    } steps[] = {{-0.0, false}, {nan, true}, {nan, false}, {1.0, true}, {1.0, false}};
    for (const Step &step : steps) {
        real->SetFloatValue(step.value);
        EXPECT_EQ(real->IsSigEvent(), step.event) << step.value;
        CSRTSignal::ClearAllSigActivity();
    }
    // The value is read as its bit pattern, and 0x3FF0000000000000 is the IEEE 754 double 1.0.
    EXPECT_EQ(real->Value(), 0x3FF0000000000000) << "1.0";
}

TEST_F(CSRTSignalTest, ElementEventsMarkTheParentOncePerCycle)
{
    uint32_t parentWord = 0;
    int32_t elementValues[2] = {0, 0};
    auto *parent =
        new CSRTSignal(CSRTData_Array, &parentWord, nullptr, nullptr, nullptr, nullptr, -1);
    // Two int elements with indexes 0 and 1 of a parent that has its own array word. The reader is
    // sensitive only to the parent.
    CSRTSignal *elements[2];
    for (int i = 0; i < 2; ++i)
        elements[i] =
            new CSRTSignal(CSRTData_Int, &elementValues[i], nullptr, nullptr, nullptr, parent, i);
    EXPECT_EQ(elements[1]->GetParent(), parent);
    EXPECT_TRUE(elements[1]->HaveParent());
    auto *reader = new Process("reader", [](Process &, int) {});
    reader->AddSensitivity(parent);
    kerneltest::PrepareRun();
    CSRTKernel::SchProcs.Clear();
    CSRTKernel::SchNormalProcs.SetSize(0);

    // Events on both elements in one cycle mark the parent eventful once and schedule its reader
    // only once. Each element keeps its own event state.
    elements[0]->SetIntValue(5);
    elements[1]->SetIntValue(6);
    EXPECT_EQ(elementValues[0], 5);
    EXPECT_TRUE(parent->IsSigEvent());
    EXPECT_EQ(CSRTKernel::SchNormalProcs.GetSize(), 1);
    for (const CSRTSignal *element : elements)
        EXPECT_EQ(element->GetState(), CSRTSignal::State_Event);
}

TEST_F(CSRTSignalTest, DirectUpdateIsAnEventEvenWithTheSameValue)
{
    auto *s = new Signal("s", CSRTData_Byte, 1);
    PreparedReader({s});
    // A direct update of 1 onto 1 is still an event and wakes the reader.
    s->DirectUpdate(1);
    EXPECT_EQ(s->GetState(), CSRTSignal::State_Event);
    EXPECT_EQ(CSRTKernel::SchNormalProcs.GetSize(), 1);
}

TEST_F(CSRTSignalTest, ReaderListsKeepEachProcessOnce)
{
    auto *s = new Signal("s", CSRTData_Int, 0);
    // Adding 3, 4, 3 keeps two entries. Removing 3 leaves 4 alone, and removing an absent 9 with
    // RemoveProcessIfExist changes nothing.
    s->AddProcess(3);
    s->AddProcess(4);
    s->AddProcess(3);
    EXPECT_EQ(s->GetNumFanout(), 2);
    s->RemoveProcess(3);
    EXPECT_EQ(s->GetNumFanout(), 1);
    EXPECT_EQ(s->GetFanout(0), 4);
    s->RemoveProcessIfExist(9);
    EXPECT_EQ(s->GetNumFanout(), 1);
}

TEST_F(CSRTSignalTest, TypeRecordsAreSharedBySubtypeAndBindingAndGoWithTheDesign)
{
    DeclKit kit;
    TestType *small = kit.Type("small");
    TestType *other = kit.Type("other");
    auto *a = new VhdlSignal(kit.Signal("a"), small, CSRTData_Int, 0);
    auto *b = new VhdlSignal(kit.Signal("b"), small, CSRTData_Int, 0);
    auto *c = new VhdlSignal(kit.Signal("c"), other, CSRTData_Int, 0);
    EXPECT_EQ(a->GetParseType(), small);
    // b shares a's subtype. b has no record before the range is set and a asks for a check, and
    // has one afterwards: one record serves the subtype. The check flag stays with a alone, and c
    // of another type gets no record.
    EXPECT_EQ(b->GetSubTypeDataPtr(), nullptr);
    kit.SetRange(small, 0, 1, 15);
    a->SetNeedsSubtypeCheck();
    EXPECT_NE(b->GetSubTypeDataPtr(), nullptr) << "one record for the subtype";
    EXPECT_FALSE(b->NeedsSubtypeCheck()) << "the check itself is the signal's";
    EXPECT_EQ(c->GetSubTypeDataPtr(), nullptr);

    // A second design finds no record of the first one.
    CSRTKernel::Cleanup();
    // After Cleanup the new signal of other finds no record, and the table holds a single record.
    auto *again = new VhdlSignal(kit.Signal("again"), other, CSRTData_Int, 0);
    EXPECT_EQ(again->GetParseType(), other);
    EXPECT_EQ(again->GetSubTypeDataPtr(), nullptr);
    EXPECT_EQ(CSRTSignalTypeInfo::AllTypeInfos.GetSize(), 1);
}

TEST_F(CSRTSignalTest, ConstructionTakesKindUsageModeAndResolutionFromTheDeclaration)
{
    DeclKit kit;
    TestType *stdLogic = kit.StdLogic();
    // The register's std_logic type is stored in a byte. The signal needs its previous value and
    // uses the std_logic table rather than being marked unresolved.
    auto *reg = new VhdlSignal(kit.Signal("reg", CSMode_None, CSGuard_Register, 0x1000), stdLogic,
                               CSRTData_Int, 0);
    EXPECT_TRUE(reg->IsRegister());
    EXPECT_TRUE(reg->DoesSigNeedPrevValue());
    EXPECT_EQ(reg->GetType(), CSRTData_Byte) << "std_logic fits a byte";
    EXPECT_EQ(reg->GetFlags() & (CSSig_StdLogicTable | CSSig_Unresolved), CSSig_StdLogicTable);

    // An IN port has no sources or upper connection, and giving it a driver reaches the run-time
    // exit with "Bad port mode for source".
    auto *input = new VhdlSignal(kit.Signal("i", CSMode_In), nullptr, CSRTData_Int, 0);
    EXPECT_EQ(input->GetNumSources(), 0);
    EXPECT_EQ(input->GetUpperConn(), nullptr);
    EXPECT_THROW(input->NewDriver(nullptr), korvantest::ExitCalled);
    EXPECT_TRUE(rttest::Contains(Output(), "Bad port mode for source"));

    // Without the std_logic acceleration the table is not used: the function is called.
    const uint32_t accelOk = CSGlobalAccelOk;
    // Bit 0 of CSGlobalAccelOk is cleared only while u is constructed and restored right after, so
    // the other tests' std_logic signals still use the table.
    CSGlobalAccelOk = accelOk & ~1u;
    auto *userResolved = new VhdlSignal(kit.Signal("u"), stdLogic, CSRTData_Int, 0);
    CSGlobalAccelOk = accelOk;
    EXPECT_TRUE(userResolved->IsUserResolved());
}

TEST_F(CSRTSignalTest, ElementSignalsNameTheirPathAndUseTheParentsValues)
{
    DeclKit kit;
    CSRTRecDesc *descriptor = rttest::Descriptor({CSRTData_Array});
    auto *record = new CSRTRecord(descriptor, 0);
    // The record's one field is an array of five zeros. s is a register signal over the record, f
    // the element for the field and e3 the element for index 3 of the array.
    record->SetCompositeField(0, rttest::Ints({{0, 1, 4}}, {0, 0, 0, 0, 0}));
    DWORD slot = 0;
    CSFrameSlot::SetObject(&slot, record);
    kerneltest::DeclaredSignal *declared = kit.Signal("s", CSMode_None, CSGuard_Register);
    declared->path = ":top:s";
    auto *s = new CSRTSignal(CSRTData_Record, &slot, nullptr, declared, nullptr, nullptr, -1);
    auto *f = new CSRTSignalElement(CSRTData_Array, record->GetField(0), nullptr, declared, nullptr,
                                    ".f", s, 0);
    auto *array = static_cast<CSRTArray *>(record->GetCompositeField(0));
    auto *e3 = new CSRTSignalElement(CSRTData_Int, array->GetElementAt(3), nullptr, declared,
                                     nullptr, "(3)", f, 3);
    // Names are built from the root's name plus each element's suffix: "s" + ".f" + "(3)". The
    // instance path puts the declared ":top:" path in front.
    CString name;
    e3->GetSignalName(name);
    EXPECT_STREQ(name.c_str(), "s.f(3)");
    e3->GetInstPathName(name, nullptr);
    EXPECT_STREQ(name.c_str(), ":top:s.f(3)");
    EXPECT_EQ(e3->GetRootParent(), s);
    EXPECT_EQ(e3->GetParseName(), declared);
    EXPECT_TRUE(e3->IsRegister()) << "inherited from the parent";
    EXPECT_EQ(record->GetSigOwner(), s);

    // The driving value is a separate copy of the record. f's driving value is the copy's array,
    // and e3's is element 3 of that array. The last value is taken in the same way from the
    // previous-value copy.
    auto *driving = static_cast<CSRTRecord *>(s->GetCompositeDValue());
    ASSERT_NE(driving, record) << "a copy of the current value";
    auto *drivingArray = static_cast<CSRTArray *>(driving->GetCompositeField(0));
    EXPECT_EQ(f->GetCompositeDValue(), drivingArray);
    EXPECT_EQ(e3->GetDValueRef(), drivingArray->GetElementAt(3));
    auto *last = static_cast<CSRTRecord *>(s->GetCompositePValue());
    EXPECT_EQ(e3->GetLastValueRef(),
              static_cast<CSRTArray *>(last->GetCompositeField(0))->GetElementAt(3));

    CSRTKernel::Cleanup();
    record->Deref();
    delete descriptor;
}

TEST_F(CSRTSignalTest, EffectiveDependentsTakeTheValueAndWakeTheReadersOfTheirParents)
{
    uint32_t parentWord = 0;
    int32_t values[2] = {1, 1};
    // d is element 0 of a parent with no readers. Once d is collapsed into m, m can trigger a
    // process only through d's parent.
    auto *m = new Signal("m", CSRTData_Int, 1);
    auto *parent =
        new CSRTSignal(CSRTData_Array, &parentWord, nullptr, nullptr, nullptr, nullptr, -1);
    auto *d = new CSRTSignal(CSRTData_Int, &values[0], nullptr, nullptr, nullptr, parent, 0);
    m->AddInputConnection(d);
    EXPECT_EQ(d->GetMapping(), m);
    EXPECT_FALSE(m->SigCanTriggerProcess());
    // A reader with no sensitivity is made and prepared. Process 0 then becomes sensitive to the
    // parent after the run was prepared.
    PreparedReader({});
    auto *reader = CSRTProcessBase::GetProcess(0);
    reader->AddSensitivity(parent);
    EXPECT_TRUE(m->SigCanTriggerProcess()) << "through the dependent's parent";

    // m's 7 is written into d's storage, values[0]. The parent gets an event and its reader is
    // scheduled once.
    m->SetIntValue(7);
    EXPECT_EQ(values[0], 7);
    EXPECT_TRUE(parent->IsSigEvent());
    EXPECT_EQ(CSRTKernel::SchNormalProcs.GetSize(), 1);
}

TEST_F(CSRTSignalTest, DrivingValuesOutsideTheSubtypeStopTheRun)
{
    DeclKit kit;
    TestType *up = kit.Type("up");
    // The middle argument 1 gives TO and -1 gives DOWNTO, as the messages show. With 0, as for
    // unknown, the value 99 passes unchecked.
    kit.SetRange(up, 0, 1, 15);
    TestType *down = kit.Type("down");
    kit.SetRange(down, 7, -1, 0);
    TestType *unknown = kit.Type("unknown");
    kit.SetRange(unknown, 0, 0, 0);
    TestType *level = kit.Type("level");
    level->literals = {"low", "mid", "high"};
    // An enumeration range over positions 0 to 1 is reported by literal, so position 2 is printed
    // as "high" against (low TO mid).
    kit.SetRange(level, 0, 1, 1);
    TestType *real = kit.Type("unit");
    kit.SetRange(real, 0.0, 1, 1.0);
    TestType *time = kit.Type("delay");
    kit.SetRange(time, int64_t{0}, 1, int64_t{1} << 40);
    auto make = [&](const char *name, TestType *type, CSRTDataType dataType) {
        auto *s = new VhdlSignal(kit.Signal(name), type, dataType, 0);
        s->SetNeedsSubtypeCheck();
        return s;
    };
    int flushes = 0;
    // OutputFlush takes a lambda without captures, so the local counter is reached through a
    // static pointer.
    static int *flushCount;
    flushCount = &flushes;
    CSRTKernel::OutputFlush = [] { ++*flushCount; };

    struct Case {
        std::function<void()> check;
        const char *message; // null: in range
    } cases[] = {
        {[&] { CSRTSignal::CheckRange(16, make("u", up, CSRTData_Int)); },
         "Value 16 is out of range (0 TO 15) for identifier 'u'"},
        {[&] { CSRTSignal::CheckRange(15, make("u", up, CSRTData_Int)); }, nullptr},
        {[&] { CSRTSignal::CheckRange(-1, make("d", down, CSRTData_Int)); },
         "Value -1 is out of range (7 DOWNTO 0) for identifier 'd'"},
        {[&] { CSRTSignal::CheckRange(99, make("n", unknown, CSRTData_Int)); }, nullptr},
        {[&] { CSRTSignal::CheckRange(2, make("l", level, CSRTData_Byte)); },
         "Value high is out of range (low TO mid) for identifier 'l'"},
        {[&] { CSRTSignal::CheckRangeFloat(std::nan(""), make("r", real, CSRTData_Float)); },
         "Value nan is out of range (0 TO 1) for identifier 'r'"},
        {[&] { CSRTSignal::CheckRangeFloat(1.5, make("r", real, CSRTData_Float)); },
         "Value 1.5 is out of range (0 TO 1) for identifier 'r'"},
        {[&] {
             // 2^41 = 2199023255552 against the bound 2^40 = 1099511627776 is checked as a 64-bit
             // physical value.
             CSRTSignal::CheckRangePhysical(int64_t{1} << 41, make("t", time, CSRTData_Physical));
         },
         "Value 2199023255552 is out of range (0 TO 1099511627776) for identifier 't'"},
    };
    // Each failing case must flush the outputs exactly once before it exits, so the count goes up
    // by one per failure.
    int expectedFlushes = 0;
    for (const Case &c : cases) {
        ClearOutput();
        if (!c.message) {
            c.check();
            EXPECT_EQ(Output(), "");
            continue;
        }
        EXPECT_THROW(c.check(), korvantest::ExitCalled) << c.message;
        EXPECT_EQ(Output(), std::string("Error: CSSIM0044: ") + c.message + "\n");
        EXPECT_EQ(flushes, ++expectedFlushes) << "outputs flushed before the exit";
    }
    // The hook is reset because the static pointer refers to a local of this test.
    CSRTKernel::OutputFlush = nullptr;
}

TEST_F(CSRTSignalTest, ValueWrittenByAConversionFunctionIsAnEventOnlyWhenItChanged)
{
    auto *s = new Signal("s", CSRTData_Int, 4);
    auto *d = new Signal("d", CSRTData_Int, 4);
    s->ObserveActivity();
    s->AddInputConnection(d);
    PreparedReader({s});
    // Before and after with nothing written in between: s only observes activity, so it is active
    // without an event.
    s->ForcePrevValueUpdateBefore();
    CSRTSignal::ForcePrevValueUpdateAfter(s);
    EXPECT_TRUE(s->IsSigActive());
    EXPECT_FALSE(s->IsSigEvent());
    CSRTSignal::ClearAllSigActivity();

    s->ForcePrevValueUpdateBefore();
    *static_cast<int32_t *>(s->GetCurValuePtr()) = 9; // what the function writes
    CSRTSignal::ForcePrevValueUpdateAfter(s);
    EXPECT_TRUE(s->IsSigEvent());
    EXPECT_EQ(*static_cast<int32_t *>(s->GetLastValueRef()), 4);
    EXPECT_EQ(CSRTKernel::SchNormalProcs.GetSize(), 1);

    // d is collapsed into s, and calling Before on it reaches the run-time exit with "bad actual
    // func. call".
    EXPECT_THROW(d->ForcePrevValueUpdateBefore(), korvantest::ExitCalled) << "d is collapsed";
    EXPECT_TRUE(rttest::Contains(Output(), "bad actual func. call"));
}

} // namespace
