// The element walks of arrays and records: order, nesting, stopping, and the collector of
// element signals.
#include <gtest/gtest.h>

#include <vector>

#include "RuntimeTestKit.h"
#include "VhdlVM/CSRTCompositeIter.h"

namespace {

using rttest::Contains;
using rttest::FakeSignal;
using rttest::Ranges;

// Owns one reference to the composite under test and the record descriptor its records were made
// from; TearDown gives both back. AnEmptyArrayVisitsNothing stores its own array in m_value so
// that it is released the same way.
class CSRTCompositeIterTest : public rttest::RuntimeTest {
protected:
    void TearDown() override
    {
        // Null when a test built no value; the value is released through its reference count, not
        // deleted.
        if (m_value)
            m_value->Deref();
        delete m_descriptor;
        rttest::RuntimeTest::TearDown();
    }

    // A signal value of type array (0 to 1) of record (a: integer; b: bit_vector (0 to 2)),
    // every scalar element with its own signal: element e's a is signal 10 * e, its b(i)
    // signal 10 * e + 1 + i; a holds 100 * e and b(i) the byte 100 * e + i.
    CSRTCompositeArray *MakeSignalValue()
    {
        // Field 0 is an integer word and field 1 a composite, which is why b is attached below
        // with SetCompositeField(1).
        m_descriptor = rttest::Descriptor({CSRTData_Int, CSRTData_Array});
        // One dimension, 0 to 1, so two record elements.
        auto *array = new CSRTCompositeArray(1, Ranges({{0, 1, 1}}), 1, CSRTData_Record);
        for (int e = 0; e < 2; ++e) {
            auto *record = new CSRTRecord(m_descriptor, 1);
            rttest::SetWord(record, 0, 100 * e);
            // b is 0 to 2: three bytes, each with its own signal.
            auto *bits =
                new CSRTByteArray(1, Ranges({{0, 1, 2}}), 1, CSRTData_Byte, nullptr, nullptr);
            for (int i = 0; i < 3; ++i) {
                static_cast<unsigned char *>(bits->GetData())[i] =
                    static_cast<unsigned char>(100 * e + i);
                // For example, e = 1 and i = 2 give signal 13 and the byte 102.
                bits->GetSignals()[i] = FakeSignal(10 * e + 1 + i);
            }
            record->SetCompositeField(1, bits);
            record->GetSignals()[0] = FakeSignal(10 * e);
            // Signal 10 * e + 9 belongs to the composite field b, not to a scalar, so it must not
            // turn up among the collected scalar signals.
            record->GetSignals()[1] = FakeSignal(10 * e + 9); // the signal of b itself
            array->SetComposite(e, record);
            // Signals 50 and 51 stand for whole records, so a scalar walk must skip them too.
            array->GetSignals()[e] = FakeSignal(50 + e);
        }
        m_value = array;
        return array;
    }

    CSRTRecDesc *m_descriptor = nullptr;
    CSRTComposite *m_value = nullptr;
};

// Records every call; stops (returns 0) at call number stopAt.
struct Recorder : CSRTCompositeIterator {
    // One-based call count at which to return 0; -1 never matches, so the walk runs to its end.
    int stopAt = -1;
    std::vector<CSRTSignal *> signals;
    std::vector<const void *> values;
    std::vector<CSRTComposite *> containers;

    // Fills all three lists, so the call count and stopAt are read from values.
    int ActOn(CSRTComposite *container, void *value, CSRTSignal *signal) override
    {
        containers.push_back(container);
        values.push_back(value);
        signals.push_back(signal);
        // 1 keeps the walk going and 0 asks it to stop.
        return static_cast<int>(values.size()) != stopAt;
    }
    int ActOnSignal(CSRTSignal *signal) override
    {
        signals.push_back(signal);
        return static_cast<int>(signals.size()) != stopAt;
    }
    int ActOnValue(void *value) override
    {
        values.push_back(value);
        return static_cast<int>(values.size()) != stopAt;
    }
};

TEST_F(CSRTCompositeIterTest, CollectorGathersElementSignalsDepthFirst)
{
    CSRTCompositeArray *value = MakeSignalValue();
    // Building the collector already walks value and fills m_signals.
    CSRTGetElementsSignal collector(value);
    std::vector<CSRTSignal *> order;
    // Depth first: record 0 gives a and b(0..2) (0, 1, 2, 3), then record 1 gives 10 to 13. The
    // composite signals 9, 19, 50 and 51 are left out.
    for (int n : {0, 1, 2, 3, 10, 11, 12, 13})
        order.push_back(FakeSignal(n));
    ASSERT_EQ(collector.m_signals.GetSize(), 8);
    EXPECT_EQ(
        std::vector<CSRTSignal *>(collector.m_signals.GetData(), collector.m_signals.GetData() + 8),
        order);

    Recorder direct;
    // Goes only one level deep, to each record's signal, and returns 1 because no visit stopped
    // it.
    EXPECT_EQ(value->IterateElementsSignal(&direct), 1);
    EXPECT_EQ(direct.signals, (std::vector<CSRTSignal *>{FakeSignal(50), FakeSignal(51)}));
    Recorder fields;
    // For a record, the direct signals are a's (10) and the signal of b as a whole (19), not b's
    // elements.
    EXPECT_EQ(value->GetComposite(1)->IterateElementsSignal(&fields), 1);
    EXPECT_EQ(fields.signals, (std::vector<CSRTSignal *>{FakeSignal(10), FakeSignal(19)}));
}

TEST_F(CSRTCompositeIterTest, BasicElementsComeWithTheirContainerValueAndSignal)
{
    CSRTCompositeArray *value = MakeSignalValue();
    Recorder all;
    EXPECT_EQ(value->IterateBasicElements(&all), 1);
    // Two records, each with a and three bits.
    ASSERT_EQ(all.values.size(), 8u);
    auto *record1 = static_cast<CSRTRecord *>(value->GetComposite(1));
    auto *bits1 = static_cast<CSRTArray *>(record1->GetCompositeField(1));
    // Call 4 (zero-based) is the first scalar of record 1, its field a, reported with the record
    // as its container.
    EXPECT_EQ(all.containers[4], record1);
    EXPECT_EQ(all.values[4], record1->GetField(0));
    EXPECT_EQ(all.signals[4], FakeSignal(10));
    // Call 7 is b(2) of record 1; its container is the nested byte array, not the record.
    EXPECT_EQ(all.containers[7], bits1);
    EXPECT_EQ(all.values[7], bits1->GetElementAt(2));
    EXPECT_EQ(all.signals[7], FakeSignal(13));

    Recorder values;
    // The value-only walk yields the same addresses in the same order.
    EXPECT_EQ(value->IterateBasicElementsValue(&values), 1);
    EXPECT_EQ(values.values, all.values);
}

TEST_F(CSRTCompositeIterTest, AStopInANestedFieldEndsTheWholeWalk)
{
    CSRTCompositeArray *value = MakeSignalValue();
    // The third scalar of the first record is b(1), inside its nested array.
    Recorder stopper;
    // The calls are a, b(0), b(1). Returning 0 at b(1), inside the nested array, must also make
    // the record's walk return 0.
    stopper.stopAt = 3;
    EXPECT_EQ(value->GetComposite(0)->IterateBasicElementsValue(&stopper), 0);
    EXPECT_EQ(stopper.values.size(), 3u);
    Recorder signals;
    // The signal order is 0, 1, 2, 3, 10, so the fifth call is record 1's a. The stop comes after
    // crossing from the first record into the second.
    signals.stopAt = 5;
    EXPECT_EQ(value->IterateBasicElementsSignal(&signals), 0);
    EXPECT_EQ(signals.signals.back(), FakeSignal(10));
    Recorder acts;
    // Each ActOn call pushes one value, so two entries mean no call was made after the stop.
    acts.stopAt = 2;
    EXPECT_EQ(value->IterateBasicElements(&acts), 0);
    EXPECT_EQ(acts.values.size(), 2u);
}

TEST_F(CSRTCompositeIterTest, AnEmptyArrayVisitsNothing)
{
    CSRTByteArray *empty = rttest::Bytes("");
    m_value = empty;
    // The base visitor; each of its methods throws here (see the last test), so any visit would
    // fail the test.
    CSRTCompositeIterator strict; // every call would be an internal error
    // With no elements, each walk returns 1 without calling the visitor.
    EXPECT_EQ(empty->IterateBasicElements(&strict), 1);
    EXPECT_EQ(empty->IterateBasicElementsValue(&strict), 1);
    EXPECT_EQ(empty->IterateBasicElementsSignal(&strict), 1);
}

TEST_F(CSRTCompositeIterTest, UnexpectedVisitorCallsAreInternalErrors)
{
    CSRTCompositeIterator strict;
    // Each base method prints which method was called and throws ExitCalled.
    EXPECT_THROW(strict.ActOn(nullptr, nullptr, nullptr), korvantest::ExitCalled);
    EXPECT_THROW(strict.ActOnSignal(nullptr), korvantest::ExitCalled);
    EXPECT_THROW(strict.ActOnValue(nullptr), korvantest::ExitCalled);
    for (const char *text : {"ActOn Called", "ActOnSignal Called", "ActOnValue Called"})
        EXPECT_TRUE(Contains(Output(), text)) << text;
}

} // namespace
