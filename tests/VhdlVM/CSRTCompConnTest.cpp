// Port connections that convert: type conversions in either direction with their rounding,
// evaluated once per update; conversion functions whose call runs once per delta and whose
// composite result reaches every scalar sub-signal; the components that own the calls and
// the kernel's statistics of both.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Common/CSError.h"
#include "KernelTestKit.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSRTCompConn.h"
#include "VhdlVM/CSRTCompositeIter.h"
#include "VhdlVM/CSRTKernel.h"

namespace {

using namespace kerneltest;

class CSRTCompConnTest : public KernelTest {
protected:
    // Builds a scalar signal of the given runtime type from a declaration made by the kit; tests
    // pass CSMode_In or CSMode_Out when the signal plays a formal port.
    VhdlSignal *Scalar(const char *name, CSRTDataType type, int mode = CSMode_None)
    {
        return new VhdlSignal(m_kit.Signal(name, mode), nullptr, type, 0);
    }
    // Writes the current value through the quick setter that matches the signal's type, so the
    // double is cast toward zero: 2.49 lands in an Int as 2; every type other than Byte, Int and
    // Physical is treated as float.
    static void SetCurrent(CSRTSignal *signal, double value)
    {
        switch (signal->GetType()) {
        case CSRTData_Byte:
            signal->_SetCharValueQuick(static_cast<int>(value));
            break;
        case CSRTData_Int:
            signal->_SetIntValueQuick(static_cast<int>(value));
            break;
        case CSRTData_Physical:
            signal->_SetPhysicalValueQuick(static_cast<int64_t>(value));
            break;
        default:
            signal->_SetFloatValueQuick(value);
            break;
        }
    }
    // The next delta's update: no conversion evaluated in it yet.
    static void NextDelta()
    {
        // The delta counter moves before the update, so a conversion read after this call counts
        // as the first evaluation in a new delta.
        ++CSRTKernel::CurrentDelta;
        CSRTKernel::Update(0);
    }
    // Reads the current value back as a double, so test cases of every type compare against one
    // column.
    static double Current(const CSRTSignal *signal)
    {
        switch (signal->GetType()) {
        case CSRTData_Byte:
            return signal->GetCharValue();
        case CSRTData_Int:
            return signal->GetIntValue();
        case CSRTData_Physical:
            return static_cast<double>(signal->GetPhysicalValue());
        default:
            return signal->GetFloatValue();
        }
    }

    void SetUp() override
    {
        KernelTest::SetUp();
        // A fresh design per test, so signals and values from one test never reach the next.
        m_design = std::make_unique<Design>(false);
        new Process("idle", [](Process &, int) {}); // a run is prepared only with processes
    }
    // The design's values go before the heap is checked.
    void TearDown() override
    {
        m_design.reset();
        KernelTest::TearDown();
    }

    // Declarations of names and types that the signals and composites of a test are built from.
    DeclKit m_kit;
    std::unique_ptr<Design> m_design;
};

TEST_F(CSRTCompConnTest, TypeConversionInTheActualRoundsHalfAwayFromZero)
{
    // The lower type is the formal's and the upper type the actual's; each case converts the
    // actual's value into the formal.
    struct Case {
        CSRTDataType lower, upper;
        double actual, formal;
    } cases[] = {
        {CSRTData_Int, CSRTData_Float, 2.5, 3},
        {CSRTData_Int, CSRTData_Float, -2.5, -3},
        {CSRTData_Int, CSRTData_Float, 2.49, 2},
        {CSRTData_Byte, CSRTData_Float, 1.5, 2},
        {CSRTData_Physical, CSRTData_Float, -7.5, -8},
        {CSRTData_Physical, CSRTData_Int, -5, -5},
        {CSRTData_Physical, CSRTData_Byte, 200, 200},
        {CSRTData_Int, CSRTData_Physical, 4294967298.0, 2}, // the low 32 bits
        {CSRTData_Float, CSRTData_Physical, -3, -3},
        {CSRTData_Float, CSRTData_Int, 12, 12},
    };
    for (const Case &c : cases) {
        VhdlSignal *actual = Scalar("a", c.upper);
        VhdlSignal *formal = Scalar("f", c.lower, CSMode_In);
        // The last argument 1 picks the input direction: the value flows from the actual into the
        // formal.
        auto *conversion = new CSRTCompConnTypeConv(formal, actual, 1);
        // The actual feeds the formal through the conversion, so updating the formal's effective
        // value runs it.
        actual->AddInputConnectionComplex(conversion);
        EXPECT_EQ(conversion->GetValueRef(), nullptr) << "the value goes into the formal";
        SetCurrent(actual, c.actual);
        // The conversion runs here; for example -2.5 from the Float actual becomes -3 in the Int
        // formal, rounded away from zero rather than truncated.
        formal->UpdateEffectiveValue();
        EXPECT_EQ(Current(formal), c.formal) << c.actual;
        EXPECT_TRUE(formal->IsSigEvent());
    }
}

TEST_F(CSRTCompConnTest, TypeConversionInTheFormalPartTruncatesOnlyToPhysical)
{
    // Here the formal drives the actual: lower is the formal's type, upper the actual's, and the
    // conversion is read for the actual.
    struct Case {
        CSRTDataType lower, upper;
        double formal, actual;
    } cases[] = {
        {CSRTData_Float, CSRTData_Physical, -2.7, -2},
        {CSRTData_Float, CSRTData_Int, -2.7, -3},
        {CSRTData_Float, CSRTData_Int, 2.5, 3},
        {CSRTData_Int, CSRTData_Physical, -5, -5},
        {CSRTData_Byte, CSRTData_Physical, 255, 255},
        {CSRTData_Physical, CSRTData_Int, 4294967297.0, 1},
        {CSRTData_Physical, CSRTData_Float, -9, -9},
        {CSRTData_Int, CSRTData_Float, 7, 7},
    };
    for (const Case &c : cases) {
        VhdlSignal *formal = Scalar("f", c.lower, CSMode_Out);
        VhdlSignal *actual = Scalar("a", c.upper);
        // Direction 0 is output: the formal's driving value becomes the actual's source value
        // through the conversion.
        auto *conversion = new CSRTCompConnTypeConv(formal, actual, 0);
        // The formal becomes a source of the actual, with the conversion standing between them.
        actual->AddSource(formal, conversion);
        // The formal's driving value is set through the setter of its own type, so the conversion
        // starts from an exact value.
        switch (c.lower) {
        case CSRTData_Byte:
            formal->SetCharDValue(static_cast<int>(c.formal));
            break;
        case CSRTData_Int:
            formal->SetIntDValue(static_cast<int>(c.formal));
            break;
        case CSRTData_Physical:
            formal->SetPhysicalDValue(static_cast<int64_t>(c.formal));
            break;
        default:
            formal->SetFloatDValue(c.formal);
            break;
        }
        double read = 0;
        // The converted value is read through the accessor of the actual's type; upper types other
        // than Physical and Float fall to the Int accessor.
        if (c.upper == CSRTData_Physical)
            read = static_cast<double>(conversion->GetPhysicalValue());
        else if (c.upper == CSRTData_Float)
            read = conversion->GetFloatValue();
        else
            read = conversion->GetIntValue();
        EXPECT_EQ(read, c.actual) << c.formal;
    }
}

TEST_F(CSRTCompConnTest, ConversionRunsOncePerUpdateAndIdsCountPerDirection)
{
    // Only the input-direction counter is saved, to show that output connections leave it
    // unchanged.
    const int ins = CSRTCompConn::NextCompConnIn;
    VhdlSignal *formal = Scalar("f", CSRTData_Int, CSMode_Out);
    VhdlSignal *actual = Scalar("a", CSRTData_Int);
    auto *conversion = new CSRTCompConnTypeConv(formal, actual, 0);
    actual->AddSource(formal, conversion);
    auto *second = new CSRTCompConnTypeConv(Scalar("g", CSRTData_Int, CSMode_Out),
                                            Scalar("b", CSRTData_Int), 0);
    // Both conversions are output connections, so the second takes the next output id: one more
    // than the first.
    EXPECT_EQ(second->GetConnId(), conversion->GetConnId() + 1);
    EXPECT_EQ(CSRTCompConn::NextCompConnIn, ins);
    // This connection is attached to no signal, so the test drops its reference itself.
    second->Deref();
    m_design->Prepare();
    NextDelta();

    // The first read in this update evaluates the conversion and memorizes 1.
    formal->SetIntDValue(1);
    EXPECT_EQ(conversion->GetIntValue(), 1);
    formal->SetIntDValue(2);
    EXPECT_EQ(conversion->GetIntValue(), 1) << "evaluated in this update already";
    // A new update without a new delta already clears the memo, so the conversion runs once per
    // update.
    CSRTKernel::Update(0);
    EXPECT_EQ(conversion->GetIntValue(), 2) << "the next update evaluates again";
}

TEST_F(CSRTCompConnTest, ImpossibleConversionsAreInternalErrors)
{
    // Float to Float in the output direction: asking for an Int result matches no conversion.
    VhdlSignal *formal = Scalar("f", CSRTData_Float, CSMode_Out);
    auto *real = new CSRTCompConnTypeConv(formal, Scalar("a", CSRTData_Float), 0);
    // The internal error ends the run through the kit's exit hook, which the test kit turns into
    // an exception.
    EXPECT_THROW(real->GetIntValue(), korvantest::ExitCalled);
    EXPECT_TRUE(rttest::Contains(Output(), "Bad type-conv"));
    real->Deref();
}

// A direction's ids are 16-bit words: one more connection than they number is legal VHDL
// that is not supported, a counted abort at the formal port; the other direction goes on.
TEST_F(CSRTCompConnTest, TheConversionTableLimitIsACountedAbortAtThePort)
{
    // Both directions are checked: 1 fills the input counter, 0 the output counter.
    for (int input : {0, 1}) {
        int &full = input ? CSRTCompConn::NextCompConnIn : CSRTCompConn::NextCompConnOut;
        int &other = input ? CSRTCompConn::NextCompConnOut : CSRTCompConn::NextCompConnIn;
        const int saved = full;
        // Setting the counter to 32768 makes the next connection one past the limit the message
        // names.
        full = 32768;
        // Output and error count are cleared first, so the checks below see this abort alone.
        ClearOutput();
        CSError::ClearErrors();
        VhdlSignal *formal = Scalar("f", CSRTData_Int, input ? CSMode_In : CSMode_Out);
        EXPECT_THROW(new CSRTCompConnTypeConv(formal, Scalar("a", CSRTData_Int), input),
                     korvantest::ExitCalled);
        EXPECT_TRUE(rttest::Contains(Output(), "Abort: CSVHE0124: "));
        EXPECT_TRUE(rttest::Contains(Output(), "Port 'f' exceeds the limit of 32768 type "
                                               "conversions and conversion functions in one "
                                               "direction, which is not supported"))
            << Output();
        // The limit is reported as an unsupported design, not as an internal error.
        EXPECT_FALSE(rttest::Contains(Output(), "Internal")) << Output();
        EXPECT_EQ(CSError::GetErrCount(), 1);
        const int before = other;
        // The same formal in the other direction still gets an id: that direction's next value.
        auto *fine = new CSRTCompConnTypeConv(formal, Scalar("b", CSRTData_Int), 1 - input);
        EXPECT_EQ(fine->GetConnId(), before) << "the other direction has room";
        fine->Deref();
        // The counter is restored, so later tests keep their id numbering.
        full = saved;
    }
}

// out_f(formal) => actual: the function's value in a frame slot of the call's instance.
class CSRTPortFunctionTest : public CSRTCompConnTest {
protected:
    // The frame gets its data before any slot is read through Slot.
    CSRTPortFunctionTest() : m_frame(nullptr, 0, "conv", 4) { m_frame.GrowFrameData(4, 2); }

    // Slot is the data word of a frame slot; Location names the same slot for a call, which writes
    // its result there.
    DWORD *Slot(int slot) { return CSElabInfoBase::GetData(m_frame.GetCurrentUnit(), slot); }
    CSEId Location(int slot) { return CSEId(m_frame.GetCurrentUnit(), slot); }
    // A driving call whose composite result the actual's scalar sub-signals take, each
    // through a connection of its own.
    CSRTPortFuncCall *DrivingCall(FunctionCode &function, CSRTSignal *actual, int slot)
    {
        // The call runs in the output direction and writes the actual; the component owns it from
        // AddConverter on.
        auto *call =
            new CSRTPortFuncCall(0, function.Code(), 0, &m_frame, nullptr, actual, Location(slot));
        call->SetFormalComposite();
        m_component->AddConverter(call);
        // The actual's scalar sub-signals, in element order; each gets a connection that shares
        // the one call.
        CSRTGetElementsSignal scalars(actual->GetCompositeValue());
        for (int i = 0; i < scalars.m_signals.GetSize(); ++i) {
            // The formal's sub-signals stand in as the lower signals.
            auto *connection = new CSRTCompConnFuncCall(Scalar("f", CSRTData_Int, CSMode_Out),
                                                        scalars.m_signals[i], 0, call);
            scalars.m_signals[i]->AddSource(connection->GetLower(), connection);
            // Kept so tests can schedule a single element's connection or all of them.
            m_connections.push_back(connection);
        }
        return call;
    }
    // Reads every scalar element as an Int, in element order, for comparison against a whole
    // vector.
    std::vector<int32_t> ElementValues(CSRTSignal *composite)
    {
        CSRTGetElementsSignal scalars(composite->GetCompositeValue());
        std::vector<int32_t> values;
        for (int i = 0; i < scalars.m_signals.GetSize(); ++i)
            values.push_back(scalars.m_signals[i]->GetIntValue());
        return values;
    }

    // The upper signals a test scheduled for the driving-value pass go with its design, so
    // that no later run visits them.
    void TearDown() override
    {
        // Scheduled upper signals are cleared before the component and design go, so no later
        // update visits freed signals.
        CSRTKernel::DrvValueUpdates.Clear();
        m_component.reset();
        CSRTCompConnTest::TearDown();
    }

    CSElabInfo m_frame;
    // Owns the port function calls the tests register.
    std::unique_ptr<CSRTComponent> m_component = std::make_unique<CSRTComponent>(nullptr, nullptr);
    std::vector<CSRTCompConnFuncCall *> m_connections;
};

TEST_F(CSRTPortFunctionTest, OneEvaluationOfTheFunctionUpdatesEveryElementOfTheActual)
{
    TestType *integer = m_kit.Integer("integer", -100, 100);
    TestType *natural = m_kit.Integer("natural", 0, 100);
    TestType *vector = m_kit.Array("v", integer, {natural}, {{0, 1, 2}});
    CSRTSignal *actual = m_design->Composite(m_kit.Signal("a"), vector);
    // The result is a temporary of the call stack: released after the copy. Each call
    // gives other values: 4, 5, 6 plus ten times the calls before.
    CSRTArray *result = nullptr;
    int before = 0;
    // Each call builds a new array from the count of earlier calls: the first gives 4, 5, 6, the
    // second 14, 15, 16.
    FunctionCode function([&] {
        const int32_t base = 4 + 10 * before++;
        result = rttest::Ints({{0, 1, 2}}, {base, base + 1, base + 2});
        CSFrameSlot::SetObject(Slot(-1), result);
    });
    DrivingCall(function, actual, -1);
    m_design->Prepare();
    ASSERT_GT(function.Calls(), 0) << "the actual's initial value is converted";
    // The latest call made the current value, so its base uses the calls before it: after one
    // call, 4.
    const int32_t initial = 4 + 10 * (function.Calls() - 1);
    EXPECT_EQ(ElementValues(actual), (std::vector<int32_t>{initial, initial + 1, initial + 2}));
    NextDelta();
    // The heap count is taken after the initial conversions, so the check below sees only what
    // this delta's call leaves behind.
    const long live = rttest::LiveHeapObjects();
    const int calls = function.Calls();

    // The formal's change schedules the actual, whose driving-value pass runs the call
    // after every element of the formal is updated.
    m_connections[0]->ScheduleUpperSignals();
    EXPECT_EQ(function.Calls(), calls) << "not at the first element's change";
    CSRTKernel::UpdateSignals();
    EXPECT_EQ(function.Calls(), calls + 1);
    // With one call made so far, the next call's base is 14, giving 14, 15, 16.
    const int32_t next = 4 + 10 * calls;
    EXPECT_EQ(ElementValues(actual), (std::vector<int32_t>{next, next + 1, next + 2}));
    EXPECT_TRUE(actual->IsSigEvent());
    EXPECT_EQ(rttest::LiveHeapObjects(), live) << "the temporary result was released";
    // Scheduling every element again in the same delta reuses the result already computed.
    for (CSRTCompConnFuncCall *connection : m_connections)
        connection->ScheduleUpperSignals();
    CSRTKernel::UpdateSignals();
    EXPECT_EQ(function.Calls(), calls + 1) << "once per delta";

    NextDelta();
    // Reading any one element's connection in a new delta is enough to call the function again.
    m_connections[2]->GetIntValue();
    EXPECT_EQ(function.Calls(), calls + 2) << "again in the next delta";
}

TEST_F(CSRTPortFunctionTest, ArraysOfArraysAreCopiedThroughTheNestedArrays)
{
    TestType *integer = m_kit.Integer("integer", -100, 100);
    TestType *natural = m_kit.Integer("natural", 0, 100);
    // Two rows of two integers, indexed 0 to 1 on both levels.
    TestType *row = m_kit.Array("row", integer, {natural}, {{0, 1, 1}});
    TestType *matrix = m_kit.Array("matrix", row, {natural}, {{0, 1, 1}});
    CSRTSignal *actual = m_design->Composite(m_kit.Signal("m"), matrix);
    // The result is the function's frame slot: it stays there.
    FunctionCode function([&] {
        // The function replaces its previous result in slot 1, releasing the old one, so each call
        // leaves one array in the frame.
        auto *rows = new CSRTCompositeArray(1, rttest::Ranges({{0, 1, 1}}), 0, CSRTData_Array);
        rows->SetComposite(0, rttest::Ints({{0, 1, 1}}, {1, 2}));
        rows->SetComposite(1, rttest::Ints({{0, 1, 1}}, {3, 4}));
        if (auto *old = CSFrameSlot::GetObject<CSRTArray>(Slot(1)))
            old->Deref();
        CSFrameSlot::SetObject(Slot(1), rows);
    });
    DrivingCall(function, actual, 1);
    m_design->Prepare();
    NextDelta();

    // Scheduling the last element's connection; the values are expected in row order: 1, 2, 3, 4.
    m_connections[3]->ScheduleUpperSignals();
    EXPECT_EQ(ElementValues(actual), (std::vector<int32_t>{1, 2, 3, 4}));
    auto *kept = CSFrameSlot::GetObject<CSRTArray>(Slot(1));
    // The only reference left is the frame slot's; the test drops it before the heap check.
    EXPECT_EQ(kept->GetRefCnt(), 1) << "a result in the frame is not released";
    kept->Deref();
}

TEST_F(CSRTPortFunctionTest, ConversionFunctionInTheActualSetsTheFormalsEffectiveValue)
{
    VhdlSignal *actual = Scalar("a", CSRTData_Int);
    VhdlSignal *formal = Scalar("f", CSRTData_Int, CSMode_In);
    // The input direction: the function doubles the actual's value for the formal.
    FunctionCode twice([&] { CSFrameSlot::SetInt(Slot(0), 2 * actual->GetIntValue()); });
    auto *call = new CSRTPortFuncCall(1, twice.Code(), 0, &m_frame, nullptr, formal, Location(0));
    m_component->AddConverter(call);
    auto *connection = new CSRTCompConnFuncCall(formal, actual, 1, call);
    actual->AddInputConnectionComplex(connection);
    // A call in the input direction writes the formal's effective value.
    EXPECT_TRUE(call->AffectsEffValue());
    // The actual's value is set before Prepare, so the initial conversion gives 10.
    actual->_SetIntValueQuick(5);
    m_design->Prepare();
    EXPECT_EQ(twice.Calls(), 1) << "the initial value is converted before the first cycle";
    // The formal starts at the converted initial value of the actual, without an event.
    EXPECT_EQ(formal->GetIntValue(), 10);
    EXPECT_EQ(*static_cast<int32_t *>(formal->GetLastValueRef()), 10);
    EXPECT_FALSE(formal->IsSigEvent());
    NextDelta();
    const int calls = twice.Calls();

    // A new actual value: 21 becomes 42, an event, while the last value stays at the initial 10.
    actual->_SetIntValueQuick(21);
    formal->UpdateEffectiveValue();
    EXPECT_EQ(formal->GetIntValue(), 42);
    EXPECT_TRUE(formal->IsSigEvent());
    EXPECT_EQ(*static_cast<int32_t *>(formal->GetLastValueRef()), 10);
    // A second update of the formal in the same update reuses the result.
    formal->UpdateEffectiveValue();
    EXPECT_EQ(twice.Calls(), calls + 1) << "marked evaluated for this update";
}

TEST_F(CSRTPortFunctionTest, ComponentsOwnTheirCallsAndTheStatisticsCountThem)
{
    const CSCodeWords *owned = nullptr;
    {
        // The call takes the code words over; the test keeps only the pointer, never reading it
        // after the scope.
        auto *code = new CSCodeWords;
        code->Add(0);
        owned = code;
        CSRTComponent component(nullptr, &m_frame);
        component.AddConverter(
            new CSRTPortFuncCall(0, code, 1, &m_frame, nullptr, nullptr, Location(0)));
        // The component's frame is the one it was built with.
        EXPECT_EQ(component.GetNumConverters(), 1);
        EXPECT_EQ(component.GetElabInfo(), &m_frame);
    } // the call and its code go with the component (the heap check sees it)
    EXPECT_NE(owned, nullptr);
    // The count includes the fixture's component and this scoped one, though the scoped one is
    // gone.
    EXPECT_EQ(CSRTComponent::GetNumComponents(), 2);

    // A live connection, so the statistics report a nonzero count.
    auto *conversion = new CSRTCompConnTypeConv(Scalar("f", CSRTData_Int, CSMode_Out),
                                                Scalar("a", CSRTData_Int), 0);
    // The statistics go to standard output, captured here so their lines can be matched.
    testing::internal::CaptureStdout();
    CSRTKernel::PrintStats();
    const std::string stats = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(rttest::Contains(stats, "\t# of Components    = 2\n"));
    EXPECT_TRUE(rttest::Contains(
        stats, "\t# of Connections   = " + std::to_string(CSRTCompConn::GetNumCompConns()) +
                   "\t(type-conv. port connections)\n"));
    // Attached to no signal, so the test releases it itself.
    conversion->Deref();
}

} // namespace
