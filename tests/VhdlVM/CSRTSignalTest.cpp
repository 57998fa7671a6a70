// Signals: ids and the table, effective-value updates with their events and activity,
// reals, parent chains, direct updates, the per-cycle reset and reader lists.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "KernelTestKit.h"

namespace {

using kerneltest::ns;
using kerneltest::Process;
using kerneltest::Signal;

class CSRTSignalTest : public kerneltest::KernelTest {
protected:
    // A design of one process reading the signals given, prepared and with nothing
    // scheduled, so that what an update schedules can be seen.
    Process *PreparedReader(std::initializer_list<Signal *> signals)
    {
        auto *reader = new Process("reader", [](Process &, int) {});
        for (Signal *s : signals)
            reader->AddSensitivity(s);
        CSRTKernel::PrepareRun();
        CSRTKernel::SchProcs.Clear();
        CSRTKernel::SchNormalProcs.SetSize(0);
        return reader;
    }
};

TEST_F(CSRTSignalTest, IdsFollowCreationAcrossTablePages)
{
    unsigned char storage = 0;
    for (int i = 0; i <= 16384; ++i)
        new CSRTSignal(CSRTData_Byte, &storage, nullptr, nullptr, nullptr, nullptr, -1);
    EXPECT_EQ(CSRTSignal::GetSignal(0)->GetId(), 0);
    EXPECT_EQ(CSRTSignal::GetSignal(16384)->GetId(), 16384);
    EXPECT_EQ(CSRTSignal::GetNumSignals(), 16385);
    CSRTSignal::DestroyAllSignals();
    EXPECT_EQ(CSRTSignal::GetNumSignals(), 0);
    CSRTSignal *out = nullptr;
    auto *again = new CSRTSignal(CSRTData_Byte, &storage, &out, nullptr, nullptr, nullptr, -1);
    EXPECT_EQ(out, again);
    EXPECT_EQ(again->GetId(), 0);
    EXPECT_EQ(again->GetMapping(), again);
    EXPECT_EQ(again->GetFlags(), static_cast<uint32_t>(CSSig_TypeAdjusted));
}

TEST_F(CSRTSignalTest, UnchangedValueRecordsActivityOnlyWhenObserved)
{
    auto *quiet = new Signal("quiet", CSRTData_Byte, 1);
    auto *observed = new Signal("observed", CSRTData_Byte, 1);
    observed->ObserveActivity();
    PreparedReader({quiet, observed});
    CSRTKernel::CurrentTime = ns(7);

    quiet->SetCharValue(1);
    EXPECT_EQ(quiet->GetState(), CSRTSignal::State_Quiet);
    EXPECT_EQ(CSRTSignal::CurrentlyActive.GetSize(), 0);

    observed->SetCharValue(0x101); // the low 8 bits are the value
    EXPECT_TRUE(observed->IsSigActive());
    EXPECT_FALSE(observed->IsSigEvent());
    EXPECT_EQ(observed->GetLastActive(), ns(7));
    EXPECT_EQ(observed->GetLastEvent(), CSRTSignalTimeFields::kNever);
    EXPECT_EQ(CSRTKernel::SchNormalProcs.GetSize(), 0) << "activity wakes nobody";

    // An event on a signal already active lists it a second time.
    observed->SetCharValue(0);
    EXPECT_TRUE(observed->IsSigEvent());
    EXPECT_EQ(observed->GetLastEvent(), ns(7));
    EXPECT_EQ(*static_cast<unsigned char *>(observed->GetLastValueRef()), 1);
    EXPECT_EQ(CSRTSignal::CurrentlyActive.GetSize(), 2);
    EXPECT_EQ(CSRTKernel::SchNormalProcs.GetSize(), 1);
    observed->SetCharValue(1); // a second event in the cycle schedules nothing more
    EXPECT_EQ(CSRTSignal::CurrentlyActive.GetSize(), 2);
    EXPECT_EQ(CSRTKernel::SchNormalProcs.GetSize(), 1);

    CSRTSignal::ClearAllSigActivity();
    EXPECT_EQ(observed->GetState(), CSRTSignal::State_Quiet);
    EXPECT_EQ(CSRTSignal::CurrentlyActive.GetSize(), 0);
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
    EXPECT_EQ(real->Value(), 0x3FF0000000000000) << "1.0";
}

TEST_F(CSRTSignalTest, ElementEventsMarkTheParentOncePerCycle)
{
    uint32_t parentWord = 0;
    int32_t elementValues[2] = {0, 0};
    auto *parent =
        new CSRTSignal(CSRTData_Array, &parentWord, nullptr, nullptr, nullptr, nullptr, -1);
    CSRTSignal *elements[2];
    for (int i = 0; i < 2; ++i)
        elements[i] =
            new CSRTSignal(CSRTData_Int, &elementValues[i], nullptr, nullptr, nullptr, parent, i);
    EXPECT_EQ(elements[1]->GetParent(), parent);
    EXPECT_TRUE(elements[1]->HaveParent());
    auto *reader = new Process("reader", [](Process &, int) {});
    reader->AddSensitivity(parent);
    CSRTKernel::PrepareRun();
    CSRTKernel::SchProcs.Clear();
    CSRTKernel::SchNormalProcs.SetSize(0);

    elements[0]->SetIntValue(5);
    elements[1]->SetIntValue(6);
    EXPECT_EQ(elementValues[0], 5);
    EXPECT_TRUE(parent->IsSigEvent());
    EXPECT_EQ(CSRTKernel::SchNormalProcs.GetSize(), 1);
    EXPECT_EQ(CSRTSignal::CurrentlyActive.GetSize(), 3);
}

TEST_F(CSRTSignalTest, DirectUpdateIsAnEventEvenWithTheSameValue)
{
    auto *s = new Signal("s", CSRTData_Byte, 1);
    PreparedReader({s});
    s->DirectUpdate(1);
    EXPECT_EQ(s->GetState(), CSRTSignal::State_Event);
    EXPECT_EQ(CSRTKernel::SchNormalProcs.GetSize(), 1);
}

TEST_F(CSRTSignalTest, ReaderListsKeepEachProcessOnce)
{
    auto *s = new Signal("s", CSRTData_Int, 0);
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

} // namespace
