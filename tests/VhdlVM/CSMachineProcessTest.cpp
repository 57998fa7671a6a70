// The process, waveform-delay, signal-assignment, conditional and report instructions:
// delay checks as a table, a two-process design run by the real kernel, reports and the
// conditional forms.
#include <climits>
#include <map>

#include "KernelTestKit.h"
#include "VMTestKit.h"
#include "VhdlVM/CSCodeSim.h"
#include "VhdlVM/CSMachineProcess.h"
#include "VhdlVM/CSRTSignal.h"
#include "VhdlVM/CSSimException.h"

namespace {

using vmtest::At;
using vmtest::SlotOf;

// The pending delay starts cleared and is left cleared for the next test.
class CSMachineDelayTest : public vmtest::VMTest {
protected:
    void SetUp() override
    {
        VMTest::SetUp();
        CSPendingDelay = {};
        home = vmtest::MakeRecord("delays", 24);
    }
    void TearDown() override
    {
        vmtest::ForgetFailedRun();
        CSPendingDelay = {};
        VMTest::TearDown();
    }
    std::unique_ptr<CSElabInfo> home;
};

struct Step {
    int opcode; // 949 and 950 take no operand
    int64_t value;
};

// Runs the waveform steps, each operand in a slot pair of its own; true when the run
// ended, false when a run-time error of the negative-delay kind stopped it.
bool RunSteps(CSElabInfo &home, const std::vector<Step> &steps)
{
    vmtest::Program program(home);
    int slot = 0;
    for (const Step &step : steps) {
        if (step.opcode == CSOp_Transport || step.opcode == CSOp_ClearSimFlags) {
            program.Add<CSMiscCode>(step.opcode);
            continue;
        }
        vmtest::SetBigInt(At(home, slot), step.value);
        program.Add<CSSingleCode>(step.opcode, At(home, slot));
        slot += 2;
    }
    program.Add<CSMiscCode>(CSOp_End);
    testing::internal::CaptureStdout();
    bool ended = true;
    try {
        program.Run();
    } catch (const CSSimException &failure) {
        EXPECT_EQ(failure.GetKind(), CSSimException::NegativeDelay);
        ended = false;
    }
    testing::internal::GetCapturedStdout();
    return ended;
}

TEST_F(CSMachineDelayTest, WaveformDelaysAndRejectLimits)
{
    struct Case {
        const char *name;
        std::vector<Step> steps;
        std::string error;
        int64_t delay, reject;
    };
    const Case cases[] = {
        {"inertial rejects shorter pulses", {{950, 0}, {868, 5}}, "", 5, 5},
        {"reject limit kept", {{950, 0}, {866, 2}, {868, 5}}, "", 5, 2},
        {"reject limit as long as the delay", {{950, 0}, {866, 5}, {868, 5}}, "", 5, 5},
        {"transport rejects nothing", {{950, 0}, {949, 0}, {868, 5}}, "", 5, 0},
        {"ascending elements", {{950, 0}, {868, 5}, {872, 7}}, "", 7, 5},
        {"unchecked delay", {{950, 0}, {870, -3}}, "", -3, -3},
        {"start of a waveform clears the flag", {{949, 0}, {950, 0}, {868, 4}}, "", 4, 4},
        {"reject above the delay", {{950, 0}, {866, 10}, {868, 5}}, "CSSIM0010", 0, 0},
        {"equal element delays", {{950, 0}, {868, 5}, {872, 5}}, "CSSIM0011", 0, 0},
        {"descending element delays", {{950, 0}, {868, 5}, {872, 3}}, "CSSIM0011", 0, 0},
        {"negative delay", {{950, 0}, {868, -1}}, "CSSIM0008", 0, 0},
        {"negative reject", {{950, 0}, {866, -1}}, "CSSIM0007", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CSPendingDelay = {};
        ClearOutput();
        const bool ended = RunSteps(*home, c.steps);
        const std::string output = Output();
        const size_t at = output.find("CSSIM");
        EXPECT_EQ(ended ? "" : output.substr(at == std::string::npos ? 0 : at, 9), c.error)
            << output;
        if (ended) {
            EXPECT_EQ(CSPendingDelay.delay, c.delay);
            EXPECT_EQ(CSPendingDelay.rejectLimit, c.reject);
        }
        vmtest::ForgetFailedRun();
    }
}

// A conditional waveform's delay choice: d for both the delay and the reject limit, and a
// negative choice is the negative-delay error.
TEST_F(CSMachineDelayTest, DelaySelectionChoosesAndChecks)
{
    for (int cond : {0, 1, 5}) {
        SCOPED_TRACE(cond);
        vmtest::SetInt(At(*home, 0), cond);
        vmtest::SetBigInt(At(*home, 2), 7000);
        vmtest::SetBigInt(At(*home, 4), 3000);
        vmtest::Program program(*home);
        program.Add<CSTripleCode>(CSOp_SelectDelay, At(*home, 0), At(*home, 2), At(*home, 4));
        program.Add<CSMiscCode>(CSOp_End);
        program.Run();
        const int64_t chosen = cond ? 7000 : 3000;
        EXPECT_EQ(CSPendingDelay.delay, chosen);
        EXPECT_EQ(CSPendingDelay.rejectLimit, chosen);
    }
    vmtest::SetInt(At(*home, 0), 0);
    vmtest::SetBigInt(At(*home, 4), -1);
    vmtest::Program negative(*home);
    negative.Add<CSTripleCode>(CSOp_SelectDelay, At(*home, 0), At(*home, 2), At(*home, 4));
    negative.Add<CSMiscCode>(CSOp_End);
    testing::internal::CaptureStdout();
    EXPECT_THROW(negative.Run(), CSSimException);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(rttest::Contains(Output(), "CSSIM0008"));
}

TEST_F(CSMachineDelayTest, ConditionalAndSelectedMoves)
{
    // slot 0 target, 2 cond, 4 a, 6 b (64-bit pairs for the wide forms).
    struct Case {
        int opcode;
        int32_t cond;
        int64_t expected;
    };
    const Case cases[] = {
        {CSOp_CondMove, 0, -1},   {CSOp_CondMove, 2, 11},   {CSOp_CondMove2, 1, 11},
        {CSOp_SelectMove, 0, 22}, {CSOp_SelectMove, 9, 11}, {CSOp_SelectMove2, 0, 22},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.opcode << " cond " << c.cond);
        vmtest::SetBigInt(At(*home, 0), -1);
        vmtest::SetInt(At(*home, 2), c.cond);
        vmtest::SetBigInt(At(*home, 4), 11);
        vmtest::SetBigInt(At(*home, 6), 22);
        vmtest::Program program(*home);
        if (c.opcode == CSOp_CondMove || c.opcode == CSOp_CondMove2)
            program.Add<CSTripleCode>(c.opcode, At(*home, 0), At(*home, 2), At(*home, 4));
        else
            program.Add<CSQuadCode>(c.opcode, At(*home, 0), At(*home, 2), At(*home, 4),
                                    At(*home, 6));
        program.Add<CSMiscCode>(CSOp_End);
        program.Run();
        const bool wide = c.opcode == CSOp_CondMove2 || c.opcode == CSOp_SelectMove2;
        EXPECT_EQ(wide ? vmtest::BigInt(At(*home, 0)) : vmtest::Int(At(*home, 0)),
                  wide ? c.expected : static_cast<int32_t>(c.expected));
    }
}

// A temporary's reference is taken over; a variable's value gets one more.
TEST_F(CSMachineDelayTest, SelectedCompositeCountsReferences)
{
    CSRTByteArray *variable = rttest::Bytes("var");
    CSRTByteArray *temporary = rttest::Bytes("tmp");
    CSFrameSlot::SetObject(SlotOf(At(*home, 4)), variable);
    CSFrameSlot::SetObject(SlotOf(CSEId(home->GetCurrentUnit(), -2)), temporary);
    for (int cond : {1, 0}) {
        vmtest::SetInt(At(*home, 2), cond);
        vmtest::Program program(*home);
        program.Add<CSQuadCode>(CSOp_SelectComposite, At(*home, 0), At(*home, 2), At(*home, 4),
                                CSEId(home->GetCurrentUnit(), -2));
        program.Add<CSMiscCode>(CSOp_End);
        program.Run();
    }
    EXPECT_EQ(CSFrameSlot::GetObject<CSRTComposite>(SlotOf(At(*home, 0))), temporary);
    EXPECT_EQ(variable->GetRefCnt(), 2);
    EXPECT_EQ(temporary->GetRefCnt(), 1);
    variable->Deref();
    variable->Deref();
    temporary->Deref();
}

// REPORT and ASSERT: what they print, and where the run stops.
TEST_F(CSMachineDelayTest, ReportsPrintAndFailuresAbort)
{
    CSRTByteArray *message = rttest::Bytes("counter wrapped");
    CSFrameSlot::SetObject(SlotOf(At(*home, 0)), message);
    struct Case {
        int opcode;
        bool withMessage;
        int severity;
        std::string line;
        bool aborts;
    };
    const Case cases[] = {
        {CSOp_Report, true, 0, "REPORT: NOTE at 0 fs+0: counter wrapped", false},
        {CSOp_Report, true, 2, "REPORT: ERROR at 0 fs+0: counter wrapped", false},
        {CSOp_Assert, false, 1, "ASSERT: WARNING at 0 fs+0: Assertion violation", false},
        {CSOp_Assert, true, 3, "ASSERT: FAILURE at 0 fs+0: counter wrapped", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        vmtest::SetInt(At(*home, 2), c.severity);
        vmtest::Program program(*home);
        program.Add<CSDoubleCode>(c.opcode, At(*home, c.withMessage ? 0 : 4), At(*home, 2));
        program.Add<CSMiscCode>(CSOp_End);
        testing::internal::CaptureStdout();
        bool aborted = false;
        try {
            program.Run();
        } catch (const CSSimException &failure) {
            aborted = failure.GetKind() == CSSimException::AssertFailure;
        }
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(rttest::Contains(printed, c.line + "\n"));
        EXPECT_EQ(aborted, c.aborts);
        EXPECT_EQ(rttest::Contains(printed, "Note: Aborting simulation due to an assertion or "
                                            "report statement")
                      .
                      operator bool(),
                  c.aborts);
        vmtest::ForgetFailedRun();
    }
    message->Deref();
}

// ---- a design on the real kernel

std::map<const CSRTProcessBase *, const short *> g_processCode;

// The interpreter entry of the design's processes: their code starts at their program.
CSRTStack *RunProcessProgram(const short *code, CSElabInfo *info, CSRTProcessBase *process,
                             CSRTStack *stack, const short *statement)
{
    if (!code && !stack)
        code = g_processCode.at(process);
    return CSRunCode(code, info, process, stack, statement);
}

class CSMachineDesignTest : public kerneltest::KernelTest {
protected:
    long CachedHeapBlocks() const override { return CSRTStack::GetFreeBlocks(); }
    void TearDown() override
    {
        g_processCode.clear();
        CSPendingDelay = {};
        KernelTest::TearDown();
    }
};

// process counter: a <= a + 1 after 10 ns; wait for 10 ns; (again)
// process double (a): b <= transport 2 * a after 2 ns;
// a steps at 10, 20, 30 ns; b follows 2 ns later.
TEST_F(CSMachineDesignTest, TwoProcessesRunTo30nsWithTheirEventTimes)
{
    kerneltest::DeclKit kit;
    const kerneltest::TestType *integer = kit.Integer("integer", INT_MIN, INT_MAX);
    auto top = vmtest::MakeRecord("top", 12);
    auto counterHome = vmtest::MakeRecord("counter", 4);
    auto doubleHome = vmtest::MakeRecord("double", 4);
    auto prologHome = vmtest::MakeRecord("prolog", 4);
    kerneltest::Design design;
    CSRTProcess::CodeRunner = &RunProcessProgram;

    // top: 0 a, 1 a's value, 2 b, 3 b's value, 4-5 10 ns, 6 one, 7 two, 8-9 2 ns.
    auto *a = new CSRTSignal(CSRTData_Int, SlotOf(At(*top, 1)), nullptr, kit.Signal("a"), integer,
                             nullptr, -1);
    auto *b = new CSRTSignal(CSRTData_Int, SlotOf(At(*top, 3)), nullptr, kit.Signal("b"), integer,
                             nullptr, -1);
    CSRTSetSignalInSlot(SlotOf(At(*top, 0)), a);
    CSRTSetSignalInSlot(SlotOf(At(*top, 2)), b);
    vmtest::SetBigInt(At(*top, 4), kerneltest::ns(10));
    vmtest::SetInt(At(*top, 6), 1);
    vmtest::SetInt(At(*top, 7), 2);
    vmtest::SetBigInt(At(*top, 8), kerneltest::ns(2));

    auto *counter = new CSRTDynProcess(counterHome.get(), static_cast<CSStatement *>(nullptr));
    auto *doubler = new CSRTProcess(doubleHome.get(), static_cast<CSStatement *>(nullptr));

    vmtest::Program counterCode(*counterHome);
    CSCodeLabel *start = counterCode.PlaceNew();
    counterCode.Add<CSCodeClearSimFlags>();
    counterCode.Add<CSCodeBinaryOp>(CSOp_Add, At(*counterHome, 0), At(*top, 1), At(*top, 6));
    counterCode.Add<CSSingleCode>(CSOp_Delay, At(*top, 4));
    counterCode.Add<CSDoubleCode>(CSOp_DriveInt, At(*top, 1), At(*counterHome, 0));
    CSCodeLabel *resume = counterCode.NewLabel();
    counterCode.Add<CSCodeWaitTimeout>(At(*top, 4), resume);
    counterCode.Add<CSMiscCode>(CSOp_Wait);
    counterCode.Place(resume);
    counterCode.Add<CSUncondJump>(start);
    counterCode.Generate();
    g_processCode[counter] = counterCode.Code();

    vmtest::Program doubleCode(*doubleHome);
    doubleCode.Add<CSCodeClearSimFlags>();
    doubleCode.Add<CSMiscCode>(CSOp_Transport);
    doubleCode.Add<CSSingleCode>(CSOp_Delay, At(*top, 8));
    doubleCode.Add<CSCodeBinaryOp>(CSOp_Mul, At(*doubleHome, 0), At(*top, 1), At(*top, 7));
    doubleCode.Add<CSDoubleCode>(CSOp_DriveInt, At(*top, 3), At(*doubleHome, 0));
    doubleCode.Add<CSMiscCode>(CSOp_EndProcess);
    doubleCode.Generate();
    g_processCode[doubler] = doubleCode.Code();
    ASSERT_TRUE(rttest::Contains(doubleCode.Disassembly(), "DriveIntEnd"))
        << "the assignment before the end leaves the run itself";

    // Prolog code: drivers and the sensitivity list, each set up once.
    vmtest::Program prolog(*prologHome);
    prolog.Add<CSCodeNewProcess>(counter);
    prolog.Add<CSSingleCode>(CSOp_AddDriver4, At(*top, 1));
    prolog.Add<CSSingleCode>(CSOp_AddDriver4, At(*top, 1));
    prolog.Add<CSCodeNewProcess>(doubler);
    prolog.Add<CSSingleCode>(CSOp_AddSens, At(*top, 1));
    prolog.Add<CSSingleCode>(CSOp_AddDriver4, At(*top, 3));
    prolog.Add<CSMiscCode>(CSOp_End);
    prolog.Run();
    EXPECT_EQ(a->GetNumSources(), 1) << "a second set-up adds no second driver";

    struct Expected {
        int64_t stop;
        int a, b;
        int64_t aEvent, bEvent;
    };
    const Expected expected[] = {
        {kerneltest::ns(15), 1, 2, kerneltest::ns(10), kerneltest::ns(12)},
        {kerneltest::ns(25), 2, 4, kerneltest::ns(20), kerneltest::ns(22)},
        {kerneltest::ns(30), 3, 4, kerneltest::ns(30), kerneltest::ns(22)},
    };
    bool started = false;
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.stop);
        if (started)
            design.Continue(e.stop);
        else
            design.Start(e.stop);
        started = true;
        EXPECT_EQ(CSRTKernel::CurrentTime, e.stop);
        EXPECT_EQ(a->GetIntValue(), e.a);
        EXPECT_EQ(b->GetIntValue(), e.b);
        EXPECT_EQ(a->GetLastEvent(), e.aEvent);
        EXPECT_EQ(b->GetLastEvent(), e.bEvent);
    }
    EXPECT_EQ(CSPendingDelay.rejectLimit, 0) << "every assignment clears the reject limit";
}

} // namespace
