// The signal roles of array elements and record fields on the real kernel: a process drives
// single elements of a std_logic_vector by one, two-dimension-style n and position forms,
// with values and null transactions, and the fields of a record signal; reads fetch the
// element's signal, whose attributes are then read through its slot.
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <string>
#include <utility>

#include "CompositeVMKit.h"
#include "KernelHarness.h"
#include "KernelTestKit.h"
#include "ProcessTestKit.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlVM/CSCodeSim.h"
#include "VhdlVM/CSMachineProcess.h"
#include "VhdlVM/CSRTSignal.h"

namespace {

using vmtest::At;
using vmtest::SlotOf;

using vmtest::LevelText;

class CSElementSignalTest : public kerneltest::KernelTest {
protected:
    long CachedHeapBlocks() const override { return CSRTStack::GetFreeBlocks(); }
    void TearDown() override
    {
        vmtest::g_processCode.clear();
        CSPendingDelay = {};
        vmtest::ForgetFailedRun();
        KernelTest::TearDown();
    }

    // A process of the home record whose prolog makes its drivers of the composite signal
    // whose value is in the slot, and whose body is code (ended by a WAIT).
    CSRTDynProcess *Process(CSElabInfo &home, const CSEId &value, vmtest::Program &body)
    {
        CSRTDynProcess *process = vmtest::DrivingProcess(home, value);
        body.Generate();
        vmtest::g_processCode[process] = body.Code();
        return process;
    }
};

TEST_F(CSElementSignalTest, ElementsAreDrivenOneByOne)
{
    kerneltest::DeclKit kit;
    kerneltest::TestType *natural = kit.Integer("natural", 0, 100);
    kerneltest::TestType *vectorType =
        kit.Array("std_logic_vector", kit.StdLogic(), {natural}, {{7, -1, 0}});
    auto top = vmtest::MakeRecord("top", 24);
    auto home = vmtest::MakeRecord("driver", 4);
    kerneltest::Design design(false);
    vmtest::g_harnessRunner = std::exchange(CSRTProcess::CodeRunner, &vmtest::RunProcessProgram);
    // Interpreted: the usage keeps the net optimisation from accelerating the vector.
    CSRTSignal *v = design.Composite(
        kit.Signal("v", CSMode_None, CSGuard_None, CSSignal::CSSigOutParam), vectorType);
    CSRTArray *whole = v->GetArrayValue();
    // top: 0 v, 1 '1', 2 '0', 3 'H', 4 index 7, 5 index 5, 6 index 6, 7 position 7,
    // 8 index 3, 10 the element read (9 its signal).
    CSFrameSlot::SetObject(SlotOf(At(*top, 0)), whole);
    const int levels[] = {3, 2, 7};
    const int indexes[] = {7, 5, 6, 7, 3};
    for (int i = 0; i < 3; ++i)
        vmtest::SetInt(At(*top, 1 + i), levels[i]);
    for (int i = 0; i < 5; ++i)
        vmtest::SetInt(At(*top, 4 + i), indexes[i]);

    vmtest::Program body(*home);
    body.Add<CSCodeClearSimFlags>();
    body.Add<CSTripleCode>(CSOp_IndexDriveInt1, At(*top, 1), At(*top, 0), At(*top, 4));
    body.Add<CSCodeIndexMDim>(CSOp_IndexDriveIntN, At(*top, 2), At(*top, 0),
                              std::vector<CSEId>{At(*top, 5)});
    body.Add<CSTripleCode>(CSOp_IndexDriveNull1, At(*top, 1), At(*top, 0), At(*top, 6));
    body.Add<CSTripleCode>(CSOp_PosDriveInt, At(*top, 3), At(*top, 0), At(*top, 7));
    body.Add<CSTripleCode>(CSOp_IndexByteSig1, At(*top, 10), At(*top, 0), At(*top, 8));
    body.Add<CSMiscCode>(CSOp_Wait);
    Process(*home, At(*top, 0), body);

    testing::internal::CaptureStdout();
    EXPECT_NO_THROW(design.Start(kerneltest::ns(1)));
    testing::internal::GetCapturedStdout();
    // Positions 0 to 7 are indexes 7 downto 0; a disconnected sole driver leaves 'Z'.
    EXPECT_EQ(LevelText(whole), "1Z0UUUUH");
    EXPECT_EQ(CSRTSignalInSlot(SlotOf(At(*top, 9))), whole->GetSignalAtNative(4));
    EXPECT_EQ(CSPendingDelay.rejectLimit, 0);

    // The attributes of element 7 (changed at 0 ns) and element 3 (never changed) through
    // the slot pairs that a read with signal fills.
    const int64_t now = CSRTKernel::CurrentTime;
    EXPECT_EQ(now, kerneltest::ns(1)) << "the run stops at its stop time";
    vmtest::Program attributes(*top);
    attributes.Add<CSTripleCode>(CSOp_IndexByteSig1, At(*top, 12), At(*top, 0), At(*top, 4));
    attributes.Add<CSCodeUnaryOp>(CSOp_LastEventScalar, At(*top, 14), At(*top, 12));
    attributes.Add<CSCodeUnaryOp>(CSOp_LastActiveScalar, At(*top, 16), At(*top, 12));
    attributes.Add<CSCodeUnaryOp>(CSOp_LastValueScalar, At(*top, 18), At(*top, 12));
    attributes.Add<CSCodeUnaryOp>(CSOp_LastEventScalar, At(*top, 20), At(*top, 10));
    attributes.Add<CSCodeUnaryOp>(CSOp_EventScalar, At(*top, 22), At(*top, 10));
    attributes.Add<CSMiscCode>(CSOp_End);
    attributes.Run();
    EXPECT_EQ(vmtest::Int(At(*top, 12)), 3);
    EXPECT_EQ(vmtest::BigInt(At(*top, 14)), now) << "the event was at 0 ns";
    EXPECT_EQ(vmtest::BigInt(At(*top, 16)), now);
    EXPECT_EQ(vmtest::Int(At(*top, 18)), 0) << "'U' before";
    EXPECT_EQ(vmtest::BigInt(At(*top, 20)), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(vmtest::Int(At(*top, 22)), 0);
    vmtest::SetInt(At(*top, 0), 0);
}

TEST_F(CSElementSignalTest, FieldsAreDrivenOneByOne)
{
    kerneltest::DeclKit kit;
    kerneltest::TestType *integer = kit.Integer("integer", INT_MIN, INT_MAX);
    kerneltest::TestType *natural = kit.Integer("natural", 0, 100);
    kerneltest::TestType *bit = kit.Enum("bit", {"'0'", "'1'"});
    kerneltest::TestType *pair = kit.Array("bv2", bit, {natural}, {{0, 1, 1}});
    kerneltest::TestType *rec = kit.Record("rec", {{"a", integer}, {"b", bit}, {"v", pair}});
    auto top = vmtest::MakeRecord("top", 16);
    auto home = vmtest::MakeRecord("driver", 4);
    kerneltest::Design design(false);
    vmtest::g_harnessRunner = std::exchange(CSRTProcess::CodeRunner, &vmtest::RunProcessProgram);
    CSRTSignal *r = design.Composite(kit.Signal("r"), rec);
    auto *record = static_cast<CSRTRecord *>(r->GetCompositeValue());
    // top: 0 r, 1 -7, 2 '1', 3 the value of v, 5 the field read (4 its signal).
    CSFrameSlot::SetObject(SlotOf(At(*top, 0)), record);
    vmtest::SetInt(At(*top, 1), -7);
    vmtest::SetInt(At(*top, 2), 1);
    CSRTByteArray *bits = rttest::Bytes(std::string("\x01\x00", 2));
    CSFrameSlot::SetObject(SlotOf(At(*top, 3)), bits);

    vmtest::Program body(*home);
    body.Add<CSCodeClearSimFlags>();
    body.Add<CSCodeRecordField>(CSOp_FieldDriveInt, 0, At(*top, 1), At(*top, 0));
    body.Add<CSCodeRecordField>(CSOp_FieldDriveInt, 1, At(*top, 2), At(*top, 0));
    body.Add<CSCodeRecordField>(CSOp_FieldCompositeDrive, 2, At(*top, 3), At(*top, 0));
    body.Add<CSCodeRecordField>(CSOp_FieldWordSig, 1, At(*top, 5), At(*top, 0));
    body.Add<CSMiscCode>(CSOp_Wait);
    Process(*home, At(*top, 0), body);

    testing::internal::CaptureStdout();
    EXPECT_NO_THROW(design.Start(kerneltest::ns(1)));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(CSFrameSlot::GetInt(record->GetField(0)), -7);
    EXPECT_EQ(CSFrameSlot::GetInt(record->GetField(1)), 1);
    EXPECT_EQ(rttest::TextOf(static_cast<CSRTArray *>(record->GetCompositeField(2))),
              std::string("\x01\x00", 2));
    EXPECT_EQ(vmtest::Int(At(*top, 5)), 0) << "read before the update";
    EXPECT_EQ(CSRTSignalInSlot(SlotOf(At(*top, 4))), record->GetSignal(1));
    bits->Deref();
    vmtest::SetInt(At(*top, 0), 0);
}

} // namespace
