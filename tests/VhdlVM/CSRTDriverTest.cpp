// Drivers: the zero-delay paths and the ignore-same-value flag, how a matured transaction
// reaches its signal (helper, kernel pass, direct update, disconnection), the 64-bit
// forms, byte vectors, copies for duplicated instances and the wrong value forms.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ForceTestKit.h"
#include "KernelTestKit.h"

namespace {

using kerneltest::ns;
using kerneltest::Process;
using kerneltest::Signal;

using CSRTDriverTest = kerneltest::KernelTest;

// Signal s starts at 4. A 7 due at 10 ns is pending when the zero-delay 4 arrives; without the
// flag the 4 replaces it, so one transaction remains and its time is 0.
TEST_F(CSRTDriverTest, IgnoreSameValueDropsAZeroDelayAssignmentOfTheCurrentValue)
{
    auto *s = new Signal("s", CSRTData_Int, 4);
    CSRTDriver *driver = s->AddDriver(nullptr);
    driver->AddWaveT(7, ns(10));
    driver->AddWaveZeroDelay(4);
    ASSERT_EQ(driver->GetWaveform().GetSize(), 1) << "without the flag the value is scheduled";
    EXPECT_EQ(driver->GetWaveform().GetAt(0)->GetTime(), 0);

    // From here a zero-delay value equal to the current 4 is dropped, yet it still removes the
    // pending 7 first, so both the driver's list and the global WaveList end empty.
    driver->IgnoreSameValue();
    driver->AddWaveT(7, ns(10));
    driver->AddWaveZeroDelay(4);
    EXPECT_EQ(driver->GetWaveform().GetSize(), 0) << "pending ones go, nothing comes";
    EXPECT_TRUE(WaveList.IsEmpty());
    // 5 differs from 4, so the flag does not stop it.
    driver->AddWaveZeroDelay(5);
    EXPECT_EQ(driver->GetWaveform().GetSize(), 1);
}

// Only a 32-bit driver of no derived form keeps a zero-delay value in itself (no pending
// transaction): the form is learnt at the first assignment and holds for every later one,
// and a copy, which may be of another form, learns its own.
TEST_F(CSRTDriverTest, OnlyAPlainDriverKeepsAZeroDelayValueWithoutATransaction)
{
    auto *s = new Signal("s", CSRTData_Int, 0);
    auto *plain = static_cast<CSRTDriver4 *>(s->AddDriver(nullptr));
    // A driver of a derived form; its zero-delay values are queued as transactions at time 0.
    auto *forcing = new kerneltest::ForcingDriver(s, 0);
    forcing->AddWaveZeroDelay(3);
    // Its first assignment fixed its form; the transaction it made is deleted so the loop starts
    // with an empty queue.
    CSRTWaveBase::DeleteWaves(forcing->GetWaveform());
    auto *copy = static_cast<CSRTDriver4 *>(forcing->DupElab()); // a plain driver
    for (int value : {1, 2}) {
        plain->AddWaveZeroDelay(value);
        copy->AddWaveZeroDelay(value);
        // Both plain drivers hold the value in themselves, so their lists, read as they stand,
        // stay empty.
        EXPECT_EQ(plain->GetWaveformAsIs().GetSize(), 0) << value;
        EXPECT_EQ(copy->GetWaveformAsIs().GetSize(), 0) << value;
        // A transaction entering the queue settles the fresh values first.
        forcing->AddWaveZeroDelay(value);
        ASSERT_EQ(forcing->GetWaveformAsIs().GetSize(), 1) << value;
        EXPECT_EQ(forcing->GetWaveformAsIs().GetAt(0)->GetTime(), 0) << value;
        // Queuing the forcing driver's transaction turned each held value into one list entry.
        EXPECT_EQ(plain->GetWaveformAsIs().GetSize(), 1) << "settled: " << value;
        EXPECT_EQ(copy->GetWaveformAsIs().GetSize(), 1) << "settled: " << value;
        // All three lists are emptied every round so that the next value again starts with nothing
        // pending and the global queue empty.
        CSRTWaveBase::DeleteWaves(plain->GetWaveform());
        CSRTWaveBase::DeleteWaves(copy->GetWaveform());
        CSRTWaveBase::DeleteWaves(forcing->GetWaveform());
        EXPECT_TRUE(WaveList.IsEmpty()) << value;
    }
    delete copy;
    delete forcing;
}

// Each driver fills a cache line of its own, which its signal's source list still reaches
// through the compressed reference, and an update finds the signal through the driver.
TEST_F(CSRTDriverTest, DriversOfBothWidthsStartCacheLinesTheirSourceListsReach)
{
    struct Case {
        const char *name;
        CSRTDataType kind;
    };
    // The four kinds cover drivers of both widths; each kind gets its own signal and two drivers.
    for (const Case &c : {Case{"byte", CSRTData_Byte}, Case{"int", CSRTData_Int},
                          Case{"physical", CSRTData_Physical}, Case{"float", CSRTData_Float}}) {
        auto *s = new Signal(c.name, c.kind, 0);
        CSRTDriver *first = s->AddDriver(nullptr);
        CSRTDriver *second = s->AddDriver(nullptr);
        for (CSRTDriver *driver : {first, second}) {
            // The address is a multiple of 64, so each driver starts a cache line.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(driver) % 64, 0u) << c.name;
            EXPECT_EQ(driver->GetSignal(), s) << c.name;
            // The driver reaches its signal both as an object and by id.
            EXPECT_EQ(driver->GetSignalId(), s->GetId()) << c.name;
        }
        ASSERT_EQ(s->GetNumSources(), 2) << c.name;
        EXPECT_EQ(s->GetSource(0), second) << c.name << ": drivers go to the front";
        EXPECT_EQ(s->GetSource(1), first) << c.name;
    }
}

TEST_F(CSRTDriverTest, MaturedTransactionReachesTheHelperOrTheKernelPass)
{
    auto *quick = new Signal("quick", CSRTData_Int, 0);
    auto *scheduled = new Signal("scheduled", CSRTData_Int, 0);
    new Process("p", [](Process &, int) {});
    quick->SetCanAvoidDrvScheduling();
    quick->AddDriver(nullptr)->AddWaveT(1, ns(1));
    scheduled->AddDriver(nullptr)->AddWaveT(2, ns(1));
    kerneltest::PrepareRun();

    MatureAt(ns(1));
    EXPECT_EQ(quick->Value(), 1) << "the driver called the helper";
    EXPECT_EQ(scheduled->Value(), 0) << "waits for the kernel's driving-value pass";
    // scheduled is recorded in DrvValueUpdates at bit MaxSignalId minus its id, and UpdateSignals
    // computes its value from there.
    EXPECT_TRUE(CSRTKernel::DrvValueUpdates.IsSet(CSRTKernel::MaxSignalId - scheduled->GetId()));
    CSRTKernel::UpdateSignals();
    EXPECT_EQ(scheduled->Value(), 2);
}

TEST_F(CSRTDriverTest, DirectUpdateWritesTheSignalItself)
{
    auto *s = new Signal("s", CSRTData_Byte, 1);
    auto *reader = new Process("reader", [](Process &, int) {});
    reader->AddSensitivity(s);
    s->SetCanAvoidDrvScheduling();
    s->TraceDriving();
    kerneltest::PrepareRun();
    // Both sets are cleared so the later counts show only what the driver's update wakes.
    CSRTKernel::SchProcs.Clear(); // nothing scheduled yet
    CSRTKernel::SchNormalProcs.SetSize(0);
    CSRTDriver *driver = s->AddDriver(nullptr);
    // With direct update the matured value goes into the signal without the helper, as the empty
    // trace at the end shows.
    driver->SetDirectUpdate();

    driver->AddWaveT(1, ns(1)); // the value it has
    MatureAt(ns(1));
    // A transaction of the value the signal already has causes no event and wakes nobody.
    EXPECT_EQ(s->GetState(), CSRTSignal::State_Quiet);
    EXPECT_EQ(CSRTKernel::SchNormalProcs.GetSize(), 0);

    // The delay is relative: given at 1 ns, this 0 matures at 2 ns, and the signal keeps 1 as its
    // last value.
    driver->AddWaveT(0, ns(1));
    MatureAt(ns(2));
    EXPECT_EQ(s->Value(), 0);
    EXPECT_EQ(*static_cast<unsigned char *>(s->GetLastValueRef()), 1);
    EXPECT_EQ(s->GetState(), CSRTSignal::State_Event);
    EXPECT_EQ(s->GetLastEvent(), ns(2));
    EXPECT_EQ(CSRTKernel::SchNormalProcs.GetSize(), 1) << "its reader is woken";
    EXPECT_EQ(kerneltest::Trace().str(), "") << "the helper is not called";
}

TEST_F(CSRTDriverTest, NullTransactionDisconnectsTheDriver)
{
    auto *s = new Signal("s", CSRTData_Int, 3);
    s->SetCanAvoidDrvScheduling();
    CSRTDriver *driver = s->AddDriver(nullptr);
    // A null transaction due after 1 ns; when it matures the driver is marked null and the signal
    // is told, as the trace line shows.
    driver->AddNull(ns(1), 0);
    MatureAt(ns(1));
    EXPECT_TRUE(driver->IsNull());
    EXPECT_EQ(kerneltest::Trace().str(), "1 ns+0 s: disconnected\n");
    // A value transaction reconnects the driver, and the signal then takes its value.
    driver->AddWaveT(4, ns(1));
    MatureAt(ns(2));
    EXPECT_FALSE(driver->IsNull());
    EXPECT_EQ(s->Value(), 4);
}

// A disconnected driver that repeats its old value connects again: the signal's value
// follows it, whether the ignore-same-value flag is set or not.
TEST_F(CSRTDriverTest, DisconnectedDriverGivenItsOldValueConnectsAgain)
{
    auto *s = new Signal("s", CSRTData_Int, 3);
    s->SetCanAvoidDrvScheduling();
    s->TraceDriving();
    CSRTDriver *driver = s->AddDriver(nullptr);
    driver->IgnoreSameValue();
    driver->AddNull(ns(1), 0);
    MatureAt(ns(1));
    // 3 is the value the driver had before disconnecting; despite the flag it is queued, since it
    // has to reconnect the driver.
    driver->AddWaveZeroDelay(3);
    EXPECT_EQ(driver->GetWaveform().GetSize(), 1);
    // Maturing again at the same 1 ns delivers the zero-delay transaction.
    MatureAt(ns(1));
    EXPECT_FALSE(driver->IsNull());
    driver->AddNull(ns(1), 0);
    MatureAt(ns(2));
    // The same old value given with a delay reconnects it as well.
    driver->AddWaveT(3, ns(1));
    MatureAt(ns(3));
    EXPECT_FALSE(driver->IsNull());
    EXPECT_EQ(kerneltest::Trace().str(), "1 ns+0 s: disconnected\n1 ns+0 s: driving 3\n"
                                         "2 ns+0 s: disconnected\n3 ns+0 s: driving 3\n")
        << "the signal is told of both connections";
}

TEST_F(CSRTDriverTest, WideDriversCompareAndCarryRealsAndPhysicals)
{
    auto *real = new Signal("real", CSRTData_Float, 0);
    auto *physical = new Signal("physical", CSRTData_Physical, 0);
    // Built directly with 2.5 as its start value, which is both its current and its original
    // value.
    auto *realDriver = new CSRTDriver8(real, nullptr, 2.5);
    auto *physicalDriver = physical->AddDriver(nullptr);
    EXPECT_EQ(realDriver->GetFloatValue(), 2.5);
    EXPECT_EQ(realDriver->GetOrigValueFloat(), 2.5);
    realDriver->IgnoreSameValue();
    // Equal to the held 2.5, so dropped; -2.5 then differs and is queued.
    realDriver->AddWaveZeroDelay(2.5);
    EXPECT_EQ(realDriver->GetWaveform().GetSize(), 0);
    realDriver->AddWaveZeroDelay(-2.5);
    EXPECT_EQ(realDriver->GetWaveform().GetSize(), 1);
    // The queued transaction is removed before its driver is deleted.
    CSRTWaveBase::DeleteWaves(realDriver->GetWaveform());
    delete realDriver;

    physicalDriver->IgnoreSameValue();
    // 2^40 has zero low 32 bits, like the start value 0, so a comparison of only the low half
    // would drop it.
    const int64_t big = int64_t(1) << 40;
    physicalDriver->AddWaveZeroDelay(big); // equal in the low half only: still scheduled
    EXPECT_EQ(physicalDriver->GetWaveform().GetSize(), 1);
    physical->SetCanAvoidDrvScheduling();
    // With scheduling avoided, maturing at time 0 writes all 64 bits into the signal and the
    // driver.
    MatureAt(0);
    EXPECT_EQ(physical->Value(), big);
    EXPECT_EQ(physicalDriver->GetPhysicalValue(), big);
    // Now equal in all 64 bits, the same value is dropped.
    physicalDriver->AddWaveZeroDelay(big);
    EXPECT_EQ(physicalDriver->GetWaveform().GetSize(), 0);
}

TEST_F(CSRTDriverTest, ByteVectorFormsGoThroughEachElementsDriver)
{
    std::vector<Signal *> elements;
    std::vector<CSRTSignal *> table;
    for (int i = 0; i < 4; ++i) {
        elements.push_back(new Signal("e" + std::to_string(i), CSRTData_Byte, i));
        elements.back()->AddDriver(nullptr);
        table.push_back(elements.back());
    }
    unsigned char values[] = {0, 9, 2, 9};
    // Process id -1, as for drivers added without a process; with last argument 0, elements 0 and
    // 2 get their current values 0 and 2 and are skipped, while 1 and 3 get 9 and are queued.
    CSRTDriver::AddWaveZeroDelayByteVector(table.data(), values, 4, -1, 0);
    std::vector<int> scheduled;
    for (Signal *element : elements)
        scheduled.push_back(element->GetOnlyDriver()->GetWaveform().GetSize());
    EXPECT_EQ(scheduled, (std::vector<int>{0, 1, 0, 1})) << "same values are skipped";

    elements[2]->GetOnlyDriver()->IgnoreSameValue();
    // With last argument 1 only drivers with the flag skip: element 0 is queued now, element 2
    // still is not, and 1 and 3 keep one entry each, the new 9 replacing the pending one.
    CSRTDriver::AddWaveZeroDelayByteVector(table.data(), values, 4, -1, 1);
    scheduled.clear();
    for (Signal *element : elements)
        scheduled.push_back(element->GetOnlyDriver()->GetWaveform().GetSize());
    EXPECT_EQ(scheduled, (std::vector<int>{1, 1, 0, 1})) << "only drivers that ignore them skip";

    // Empties the global queue and every driver's list so the delayed part starts from nothing.
    CSRTWaveBase::DeleteAllWaves();
    for (Signal *element : elements)
        element->GetOnlyDriver()->GetWaveform().Clear();
    // A 20 ns transaction on element 1, to be preempted by the earlier 10 ns vector assignment.
    elements[1]->GetOnlyDriver()->AddWaveT(5, ns(20));
    unsigned char delayed[] = {1, 2, 3, 4};
    CSRTDriver::AddWaveByteVector(table.data(), delayed, 4, -1, ns(10), 0);
    ASSERT_NE(WaveList.GetHead(), nullptr);
    // Counts the transactions in the first time bucket of WaveList: all four elements land in one
    // bucket at 10 ns.
    int inFirstBucket = 0;
    for (const CSRTWaveBase *wave = WaveList.GetHead()->GetWaves(); wave; wave = wave->GetNext())
        ++inFirstBucket;
    EXPECT_EQ(WaveList.GetHead()->GetTime(), ns(10));
    EXPECT_EQ(inFirstBucket, 4);
    EXPECT_EQ(WaveList.GetHead()->GetNext(), nullptr) << "the 20 ns transaction was preempted";
}

TEST_F(CSRTDriverTest, ByteVectorElementsWithSeveralDriversUseTheProcesssDriver)
{
    auto *p = new Process("p", [](Process &, int) {});
    auto *q = new Process("q", [](Process &, int) {});
    std::vector<CSRTSignal *> table;
    for (int i = 0; i < 2; ++i) {
        auto *element = new Signal("e" + std::to_string(i), CSRTData_Byte, 0);
        element->AddDriver(p);
        element->AddDriver(q);
        table.push_back(element);
    }
    unsigned char values[] = {1, 2};
    // With two drivers per element, the process id chooses the driver: p's gets the zero-delay
    // values, q's the 5 ns ones.
    CSRTDriver::AddWaveZeroDelayByteVector(table.data(), values, 2, p->GetId(), 0);
    CSRTDriver::AddWaveByteVector(table.data(), values, 2, q->GetId(), ns(5), 0);
    for (CSRTSignal *element : table) {
        EXPECT_EQ(element->GetOnlyDriver(), nullptr);
        EXPECT_EQ(element->GetDriver(p->GetId())->GetWaveform().GetSize(), 1);
        ASSERT_EQ(element->GetDriver(q->GetId())->GetWaveform().GetSize(), 1);
        EXPECT_EQ(element->GetDriver(q->GetId())->GetWaveform().GetAt(0)->GetTime(), ns(5));
    }
}

TEST_F(CSRTDriverTest, CopyForADuplicatedInstanceMapsSignalAndProcess)
{
    auto *original = new Signal("original", CSRTData_Int, 0);
    auto *duplicate = new Signal("duplicate", CSRTData_Int, 0);
    auto *process = new Process("p", [](Process &, int) {});
    auto *processCopy = new Process("q", [](Process &, int) {});
    auto *driver = static_cast<CSRTDriver4 *>(original->AddDriver(process));
    driver->SetValue(6);
    driver->IgnoreSameValue();
    driver->AddWaveT(1, ns(5));
    const int before = CSRTDriver::GetNumDrivers();

    // DupElab maps the signal and the process through CSDupElabMap, original to duplicate.
    CSRTKernel::CSDupElabMap = new CMapPtrToPtr;
    CSRTKernel::CSDupElabMap->SetAt(original, duplicate);
    CSRTKernel::CSDupElabMap->SetAt(process, processCopy);
    auto *copy = static_cast<CSRTDriver4 *>(driver->DupElab());
    EXPECT_EQ(copy->GetSignalId(), duplicate->GetId());
    EXPECT_EQ(copy->GetProcessId(), processCopy->GetId());
    EXPECT_EQ(copy->GetValue(), 6);
    // The value 6 is copied; the ignore-same-value flag and the pending 5 ns transaction are not.
    EXPECT_FALSE(copy->IsIgnoreSameValue());
    EXPECT_EQ(copy->GetWaveform().GetSize(), 0);
    // GetNumDrivers counts live drivers: the copy adds one and deleting it takes it away again.
    EXPECT_EQ(CSRTDriver::GetNumDrivers(), before + 1);
    delete copy;

    CSRTKernel::CSDupElabMap->RemoveAll();
    // With the map emptied, the copy keeps the original signal and process.
    auto *unmapped = static_cast<CSRTDriver4 *>(driver->DupElab());
    EXPECT_EQ(unmapped->GetSignalId(), original->GetId());
    EXPECT_EQ(unmapped->GetProcessId(), process->GetId());
    delete unmapped;
    EXPECT_EQ(CSRTDriver::GetNumDrivers(), before);
}

TEST_F(CSRTDriverTest, ReadingAFormTheDriverDoesNotHaveIsAnInternalError)
{
    auto *s = new Signal("s", CSRTData_Int, 0);
    CSRTDriver *driver = s->AddDriver(nullptr);
    // An int driver has no float or physical value; each call prints its report and ends the run,
    // seen here as ExitCalled.
    EXPECT_THROW(driver->GetFloatValue(), korvantest::ExitCalled);
    EXPECT_TRUE(rttest::Contains(Output(), "Illegal call to GetFloatValue()"));
    EXPECT_THROW(driver->GetPhysicalValue(), korvantest::ExitCalled);
    EXPECT_TRUE(rttest::Contains(Output(), "Illegal call to GetPhysicalValue()"));
}

TEST_F(CSRTDriverTest, SourceFlagsAndForceType)
{
    auto *s = new Signal("s", CSRTData_Int, 0);
    CSRTDriver *driver = s->AddDriver(nullptr);
    driver->SetForceType(0x43); // the low six bits
    // 0x43 is 1000011 in binary; its low six bits are 000011, so 3.
    EXPECT_EQ(driver->GetForceType(), 3);
    driver->MakeNull();
    EXPECT_TRUE(driver->IsNull());
    // Disconnecting keeps the force type.
    EXPECT_EQ(driver->GetForceType(), 3);
    driver->SetFrozen(5);
    // A nonzero argument reads back as 1.
    EXPECT_EQ(driver->IsFrozen(), 1);
    EXPECT_TRUE(driver->IsDriver());
    EXPECT_FALSE(driver->IsForceDriver());
    // A driver added without a process has process id -1.
    EXPECT_EQ(driver->GetProcessId(), -1);
}

} // namespace
