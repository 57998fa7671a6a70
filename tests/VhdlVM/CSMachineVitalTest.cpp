// The interpreter's VITAL instructions on stand-in objects: an actual bound by the address
// of its slot (short and long form), Execute and Init run for the process, an object
// answering 0 suspends the process at its call, and a position without object is broken
// code. (Signal bindings run in the designs of VitalAccelRunTest.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VMTestKit.h"
#include "VhdlVM/CSCodeVital.h"
#include "VhdlVM/CSMachine.h"
#include "VhdlVM/CSMachineProcess.h"
#include "VhdlVM/CSRTProcess.h"
#include "VhdlVM/CSVitalObjects.h"

namespace {

using namespace vmtest;

// Records what the interpreter did with it: the process of each run, and a result of 0 for
// the first runs asked for.
class Recorder : public CSVitalObjectSZ<3> {
public:
    int Execute() override
    {
        processes.push_back(CSCurrentProcess);
        return suspensions-- > 0 ? 0 : 1;
    }
    void Init() override { ++inits; }
    int GetSize() const override { return sizeof(*this); }
    CSVitalObject *Clone() const override { return new Recorder(*this); }

    std::vector<CSRTProcessBase *> processes;
    int inits = 0;
    int suspensions = 0;
};

class CSMachineVitalTest : public VMTest {
protected:
    std::unique_ptr<CSElabInfo> home = MakeRecord("home", 16);
    std::unique_ptr<CSElabInfo> other = MakeRecord("other", 16);
    Recorder *object = nullptr; // owned by home's list

    // The object is made once the run-time heap's count is taken.
    void SetUp() override
    {
        VMTest::SetUp();
        object = new Recorder;
        home->AddVitalObject(object);
    }
    // The objects go with their record, before the run-time heap is checked; a process a
    // test made leaves the kernel's list with them, so that no later run meets it.
    void TearDown() override
    {
        CSRTProcessBase::DeleteAllProcesses();
        home.reset();
        other.reset();
        VMTest::TearDown();
    }
};

TEST_F(CSMachineVitalTest, BindingsPutTheAddressOfTheActualsSlotIntoTheSlotWord)
{
    Program program(*home);
    program.Add<CSCodeVitalArg>(0, 0, At(*home, 2));
    program.Add<CSCodeVitalArg>(1, 0, At(*other, 3));
    program.Add<CSCodeVitalObjectInit>(0);
    program.Add<CSMiscCode>(CSOp_End);
    program.Generate();
    ASSERT_TRUE(WalkByTable(program.Code(), program.Words())) << program.Disassembly();
    EXPECT_EQ(program.Code()[4], CSOp_VitalArg + 1) << "the long form for another unit";
    program.Run();
    EXPECT_EQ(object->GetSlot(0), SlotOf(At(*home, 2)));
    EXPECT_EQ(object->GetSlot(1), SlotOf(At(*other, 3)));
    EXPECT_EQ(object->inits, 1);
}

TEST_F(CSMachineVitalTest, AnObjectAnsweringZeroSuspendsItsProcessAtTheCall)
{
    auto *process = new CSRTDynProcess(home.get(), static_cast<CSStatement *>(nullptr));
    object->suspensions = 1;
    SetInt(At(*home, 1), 0);
    Program program(*home);
    program.Add<CSCodeUnaryOp>(CSOp_Inc, At(*home, 1), At(*home, 1));
    program.Add<CSCodeVitalCall>(0);
    program.Add<CSCodeUnaryOp>(CSOp_Inc, At(*home, 2), At(*home, 2));
    program.Add<CSMiscCode>(CSOp_End);
    program.Generate();
    const short *call = program.Code() + 3;
    ASSERT_EQ(*call, CSOp_VitalStep) << program.Disassembly();
    CSRunCode(program.Code(), home.get(), process, nullptr, nullptr);
    EXPECT_EQ(process->GetResumePoint(), call);
    EXPECT_EQ(Int(At(*home, 2)), 0) << "nothing after the call ran";
    // Resumed, the call runs again and the process goes on; what came before is not repeated.
    CSRunCode(process->GetResumePoint(), home.get(), process, nullptr, nullptr);
    EXPECT_EQ(Int(At(*home, 1)), 1);
    EXPECT_EQ(Int(At(*home, 2)), 1);
    EXPECT_EQ(object->processes, (std::vector<CSRTProcessBase *>{process, process}));
}

TEST_F(CSMachineVitalTest, APositionWithoutObjectIsBrokenCode)
{
    for (int opcode : {CSOp_VitalArg, CSOp_VitalStep}) {
        SCOPED_TRACE(opcode);
        Program program(*home);
        if (opcode == CSOp_VitalArg)
            program.Add<CSCodeVitalArg>(0, 1, At(*home, 2));
        else
            program.Add<CSCodeVitalCall>(1);
        program.Add<CSMiscCode>(CSOp_End);
        EXPECT_ANY_THROW(program.Run());
        ForgetFailedRun();
    }
}

} // namespace
