// Attributes of composite signals read through their values: 'EVENT, 'ACTIVE,
// 'LAST_EVENT, 'LAST_ACTIVE and 'LAST_VALUE, of a whole signal, of a slice of it and of an
// alias of the slice.
#include <gtest/gtest.h>

#include <limits>
#include <utility>

#include "CompositeVMKit.h"
#include "VhdlVM/CSMachineProcess.h"
#include "VhdlVM/CSRTSignal.h"

namespace {

using namespace vmtest;

class CSSignalAttrTest : public CompositeVMTest {
protected:
    void TearDown() override
    {
        CSRTKernel::Cleanup(); // the signals and the values they hold
        CSRTKernel::CurrentTime = 0;
        CompositeVMTest::TearDown();
    }

    // Every composite signal attribute of the value in slot into H(10) and on.
    void RunAttributes(const CSEId &value)
    {
        Program p(*home);
        p.Add<CSCodeUnaryOp>(CSOp_EventComposite, H(10), value);
        p.Add<CSCodeUnaryOp>(CSOp_ActiveComposite, H(11), value);
        p.Add<CSCodeUnaryOp>(CSOp_LastEventComposite, H(12), value);
        p.Add<CSCodeUnaryOp>(CSOp_LastActiveComposite, H(14), value);
        p.Add<CSCodeUnaryOp>(CSOp_LastValueComposite, H(16), value);
        p.Add<CSMiscCode>(CSOp_End);
        p.Run();
    }
};

TEST_F(CSSignalAttrTest, CompositeSignalsAnswerThroughTheirValues)
{
    kerneltest::TestType *bv4 = kit.Array("bv4", bit, {natural}, {{3, -1, 0}});
    CSRTSignal *signal = nullptr;
    CSRTArray *value =
        CSRTArray::MakeNewComposite(bv4, nullptr, kit.Signal("s"), SlotOf(H(1)), &signal, nullptr);
    ASSERT_NE(signal, nullptr);
    CSRTComposite *last = signal->GetCompositePValue();
    ASSERT_NE(last, nullptr);
    CSRTKernel::CurrentTime = 100;

    RunAttributes(H(1));
    EXPECT_EQ(Int(H(10)), 0);
    EXPECT_EQ(Int(H(11)), 0);
    EXPECT_EQ(BigInt(H(12)), std::numeric_limits<int64_t>::max()) << "no event yet: TIME'HIGH";
    EXPECT_EQ(BigInt(H(14)), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(ArrayAt(H(16)), last);
    EXPECT_EQ(last->GetRefCnt(), 2);
    Release({H(16)});

    signal->SetLastEvent(70);
    signal->SetLastActive(100);
    RunAttributes(H(1));
    EXPECT_EQ(BigInt(H(12)), 30);
    EXPECT_EQ(BigInt(H(14)), 0) << "active right now";
    Release({H(16)});

    // A slice: the same elements of the previous value.
    *static_cast<unsigned char *>(static_cast<CSRTArray *>(last)->GetElementAt(1)) = 1;
    SetRange(H(20), 2, -1, 1);
    Program slice(*home);
    slice.Add<CSTripleCode>(CSOp_MakeSlice, H(2), H(1), H(20));
    slice.Add<CSMiscCode>(CSOp_End);
    slice.Run();
    RunAttributes(H(2));
    const CSRTArray *previous = ArrayAt(H(16));
    EXPECT_TRUE(rttest::Is(previous->GetRange()[0], 2, -1, 1));
    EXPECT_EQ(BitsOf(previous), "10");
    EXPECT_EQ(previous->GetData(), static_cast<CSRTArray *>(last)->GetElementAt(1));
    Release({H(16)});

    // An alias of the slice with bounds of its own: the same elements, the alias's bounds.
    SetInt(H(21), 1);
    SetRange(H(22), 0, 1, 1);
    Program alias(*home);
    alias.Add<CSTripleCode>(CSOp_MakeAlias, H(3), H(2), H(21));
    alias.Add<CSMiscCode>(CSOp_End);
    alias.Run();
    RunAttributes(H(3));
    EXPECT_TRUE(rttest::Is(ArrayAt(H(16))->GetRange()[0], 0, 1, 1));
    EXPECT_EQ(BitsOf(ArrayAt(H(16))), "10");
    EXPECT_EQ(ArrayAt(H(16))->GetData(), static_cast<CSRTArray *>(last)->GetElementAt(1));
    Release({H(16)});

    // The slice and its alias answer from their own elements: an event on an element
    // outside them is none of theirs, and their last event is their elements' latest.
    for (int position = 0; position < 4; ++position) {
        value->GetSignalAtNative(position)->MakeTimeFieldsOwner();
        value->GetSignalAtNative(position)->SetLastEvent(10 * position);
    }
    CSRTSignal *outside = value->GetSignalAtNative(3);
    CSRTSignal *inside = value->GetSignalAtNative(2);
    inside->SetLastEvent(40);
    outside->SetSigEventsNonInline();
    RunAttributes(H(1));
    EXPECT_EQ(Int(H(10)), 1) << "the whole signal";
    Release({H(16)});
    for (int slot : {2, 3}) {
        SCOPED_TRACE(slot);
        RunAttributes(H(slot));
        EXPECT_EQ(Int(H(10)), 0);
        EXPECT_EQ(BigInt(H(12)), 60);
        Release({H(16)});
    }
    inside->SetSigEventsNonInline();
    for (int slot : {2, 3}) {
        SCOPED_TRACE(slot);
        RunAttributes(H(slot));
        EXPECT_EQ(Int(H(10)), 1);
        EXPECT_EQ(BigInt(H(12)), 0);
        Release({H(16)});
    }
    Release({H(3), H(2)});
    EXPECT_EQ(value->GetRefCnt(), 1);
    Release({H(1)}); // the frame's reference, as an elaborated frame gives it back
}

TEST_F(CSSignalAttrTest, AValueWithoutSignalGivesACopyOfItself)
{
    CSRTByteArray *value = Bits("0110");
    Put(H(1), value);
    RunAttributes(H(1));
    EXPECT_NE(ArrayAt(H(16)), value);
    EXPECT_EQ(BitsOf(ArrayAt(H(16))), "0110");
    EXPECT_EQ(Int(H(10)), 0);
    EXPECT_EQ(BigInt(H(12)), std::numeric_limits<int64_t>::max());
    Release({H(16), H(1)});
}

// Signal objects made by the object instructions: signal values whose composite signal
// goes into the slot below the value, with one element signal per element.
TEST_F(CSSignalAttrTest, SignalObjectsGetTheirSignals)
{
    kerneltest::TestType *bv4 = kit.Array("bv4", bit, {natural}, {{3, -1, 0}});
    kerneltest::TestType *uc = kit.Type("bit_vector");
    uc->SetKind(CSType::CSTypeArray | CSType::CSTypeUnConstrained);
    uc->element = bit;
    kerneltest::TestType *pair = kit.Record("pair", {{"a", integer}, {"b", bit}});
    const std::pair<const char *, kerneltest::TestType *> declared[] = {
        {"c", bv4}, {"f", bv4}, {"r", pair}, {"u", uc}};
    kerneltest::DeclaredSignal *signals[4];
    for (int i = 0; i < 4; ++i) {
        signals[i] = kit.Signal(declared[i].first);
        signals[i]->SetType(declared[i].second);
    }
    Put(H(1), Bits("1001", {3, -1, 0}));
    SetInt(H(2), 1);
    Program p(*home);
    p.Add<CSCodeCreateCArray>(CSOp_CreateCArray, H(5), H(1), signals[0]);
    p.Add<CSCodeCreateCArray>(CSOp_CreateFilledArray, H(7), H(2), signals[1]);
    p.Add<CSCodeCreateCArray>(CSOp_CreateRecord, H(9), H(9), signals[2]);
    p.Add<CSCodeCreateCArray>(CSOp_CreateUCArray, H(11), H(1), signals[3]);
    p.Add<CSMiscCode>(CSOp_End);
    p.Run();
    for (int slot : {5, 7, 9, 11}) {
        SCOPED_TRACE(slot);
        CSRTComposite *value = CSFrameSlot::GetObject<CSRTComposite>(SlotOf(H(slot)));
        ASSERT_NE(value, nullptr);
        EXPECT_TRUE(value->IsSignal());
        CSRTSignal *signal = CSRTSignalInSlot(SlotOf(H(slot - 1)));
        ASSERT_NE(signal, nullptr);
        EXPECT_EQ(signal->GetCompositeValue(), value);
    }
    EXPECT_EQ(BitsOf(ArrayAt(H(5))), "1001");
    EXPECT_EQ(BitsOf(ArrayAt(H(7))), "1111");
    EXPECT_EQ(BitsOf(ArrayAt(H(11))), "1001");
    EXPECT_EQ(ArrayAt(H(5))->GetSignalAtNative(0)->GetParent(), CSRTSignalInSlot(SlotOf(H(4))));
    Release({H(5), H(7), H(9), H(11), H(1)});
}

} // namespace
