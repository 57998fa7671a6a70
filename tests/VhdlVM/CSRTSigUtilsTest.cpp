// Composite-signal utilities: the signal attributes of a composite signal and of a slice,
// signals found by name with element suffixes, and scalar values as the list file shows
// them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "KernelTestKit.h"
#include "RuntimeTestKit.h"
#include "VhdlVM/CSFrameSlot.h"

namespace {

using namespace kerneltest;

// signal v : int_vector(0 to 3), its elements (0) to (3).
class CSRTSigUtilsTest : public KernelTest {
protected:
    // Each test starts from a four-element integer vector signal whose element signals each own
    // their event times.
    void SetUp() override
    {
        KernelTest::SetUp();
        // The composite value every signal here reads; TearDown releases it with Deref after the
        // kernel cleanup.
        m_value = rttest::Ints({{0, 1, 3}}, {0, 0, 0, 0}, 1);
        CSFrameSlot::SetObject(&m_slot, m_value);
        // The whole-vector signal reads its value through m_slot, which SetObject pointed at
        // m_value just above.
        m_vector = new CSRTSignal(CSRTData_Array, &m_slot, nullptr, m_kit.Signal("v"), nullptr,
                                  nullptr, -1);
        const char *suffixes[] = {"(0)", "(1)", "(2)", "(3)"};
        // Element i takes the i-th element's storage, the i-th entry of the value's signal array,
        // its suffix, and the vector as parent with index i; MatchName relies on these suffixes.
        for (int i = 0; i < 4; ++i)
            m_elements[i] = new CSRTSignalElement(CSRTData_Int, m_value->GetElementAt(i),
                                                  &m_value->GetSignals()[i], nullptr, nullptr,
                                                  suffixes[i], m_vector, i);
        // As finalisation leaves them: each signal keeps its own event times.
        m_vector->MakeTimeFieldsOwner();
        for (CSRTSignal *element : m_elements)
            element->MakeTimeFieldsOwner();
    }
    void TearDown() override
    {
        CSRTKernel::Cleanup();
        m_value->Deref();
        KernelTest::TearDown();
    }

    DeclKit m_kit;
    CSRTIntArray *m_value = nullptr;
    DWORD m_slot = 0;
    CSRTSignal *m_vector = nullptr;
    CSRTSignal *m_elements[4] = {};
};

TEST_F(CSRTSigUtilsTest, AnElementsEventIsTheCompositesAndASliceAsksItsElements)
{
    // Events are stamped with CurrentTime, so 7 ns is the last-event time expected once element 2
    // changes.
    CSRTKernel::CurrentTime = ns(7);
    // The high slice covers element 2 and the low slice does not; both are released with Deref at
    // the end of the test.
    CSRTArray *high = m_value->MakeSlice(2, 1, 3);
    CSRTArray *low = m_value->MakeSlice(0, 1, 1);
    EXPECT_EQ(CSRTSignal::IsSigEventComp(m_value), 0);
    EXPECT_EQ(CSRTSignal::GetLastEventComp(low), CSRTSignalTimeFields::kNever)
        << "elements that never had an event";
    EXPECT_EQ(CSRTSignal::GetLastEventComp(m_value), CSRTSignalTimeFields::kNever);

    // Only element 2 changes, so the whole vector and the high slice both see an event and
    // activity at 7 ns.
    m_elements[2]->SetIntValue(5);
    for (CSRTComposite *value :
         {static_cast<CSRTComposite *>(m_value), static_cast<CSRTComposite *>(high)}) {
        EXPECT_EQ(CSRTSignal::IsSigEventComp(value), 1);
        EXPECT_EQ(CSRTSignal::IsSigActiveComp(value), 1);
        EXPECT_EQ(CSRTSignal::GetLastEventComp(value), ns(7));
    }
    // An event elsewhere in the signal is none of the slice's.
    EXPECT_EQ(CSRTSignal::IsSigEventComp(low), 0);
    EXPECT_EQ(CSRTSignal::IsSigActiveComp(low), 0);

    // In a later cycle the slice's last event is the latest of its elements'.
    CSRTSignal::ClearAllSigActivity();
    // After activity is cleared and time moves to 9 ns there is no current event, but the last
    // event stays at 7 ns; the low slice still has none.
    CSRTKernel::CurrentTime = ns(9);
    EXPECT_EQ(CSRTSignal::IsSigEventComp(high), 0);
    EXPECT_EQ(CSRTSignal::GetLastEventComp(high), ns(7));
    EXPECT_EQ(CSRTSignal::GetLastEventComp(low), CSRTSignalTimeFields::kNever);
    EXPECT_EQ(CSRTSignal::GetLastActiveComp(high), ns(7));
    high->Deref();
    low->Deref();
}

TEST_F(CSRTSigUtilsTest, NamesWithElementSuffixesFindTheElement)
{
    // The root name alone returns the vector itself, and a name with one element suffix returns
    // that element's signal.
    EXPECT_EQ(m_vector->MatchName("v"), m_vector);
    EXPECT_EQ(m_vector->MatchName("v(2)"), m_elements[2]);
    // An index past 3, trailing text, another name, a second suffix and the empty name all find
    // nothing.
    for (const char *name : {"v(4)", "vx", "w", "v(2)x", "v(2)(0)", ""})
        EXPECT_EQ(m_vector->MatchName(name), nullptr) << name;
    EXPECT_EQ(m_elements[3]->MatchName("v"), m_elements[3]) << "an element bears the root's name";
}

TEST_F(CSRTSigUtilsTest, ScalarValuesPrintByTheirType)
{
    TestType *state = m_kit.Type("state");
    // The signal's integer value is a position in this literal list: 1 selects 'x', printed
    // without quotes, and 0 selects idle.
    state->literals = {"idle", "'x'"};
    TestType *time = m_kit.Type("time");
    time->unit = "fs";
    auto text = [](CSRTSignal *signal, const CSType *type) {
        std::ostringstream out;
        signal->PrintValue(type, out);
        return out.str();
    };
    // The signal reads this variable directly, so changing it between prints changes the printed
    // value without a new signal.
    int32_t position = 1;
    auto *character =
        new CSRTSignal(CSRTData_Int, &position, nullptr, m_kit.Signal("c"), nullptr, nullptr, -1);
    EXPECT_EQ(text(character, state), "x") << "a character literal as its character";
    position = 0;
    EXPECT_EQ(text(character, state), "idle");
    position = 7;
    EXPECT_EQ(text(character, m_kit.Type("integer")), "7");
    int64_t femtoseconds = 1500;
    auto *physical = new CSRTSignal(CSRTData_Physical, &femtoseconds, nullptr, m_kit.Signal("t"),
                                    nullptr, nullptr, -1);
    // A physical value prints as the raw count followed by a space and the type's unit.
    EXPECT_EQ(text(physical, time), "1500 fs");
    double real = 1.0 / 3.0;
    auto *number =
        new CSRTSignal(CSRTData_Float, &real, nullptr, m_kit.Signal("r"), nullptr, nullptr, -1);
    // One third prints as "0.333333", six digits after the point.
    EXPECT_EQ(text(number, m_kit.Type("real")), "0.333333");
}

} // namespace
