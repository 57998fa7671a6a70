// The process, waveform-delay, signal-assignment, conditional and report instructions:
// delay checks as a table, a two-process design run by the real kernel, reports and the
// conditional forms; component frames installed for long operands.
#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "KernelTestKit.h"
#include "ProcessTestKit.h"
#include "VMTestKit.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlVM/CSCodeComposite.h"
#include "VhdlVM/CSCodeSim.h"
#include "VhdlVM/CSMachineProcess.h"
#include "VhdlVM/CSRTCompConn.h"
#include "VhdlVM/CSRTRecord.h"
#include "VhdlVM/CSRTSignal.h"
#include "VhdlVM/CSSimException.h"

namespace {

using vmtest::At;
using vmtest::SlotOf;

// The pending delay starts cleared and is left cleared for the next test.
class CSMachineDelayTest : public vmtest::VMTest {
protected:
    // The "delays" record, made with size 24, is the frame that every program in these tests reads
    // its operands from. CSPendingDelay is zeroed after the base SetUp, so the first case does not
    // see a delay or reject limit left by an earlier test.
    void SetUp() override
    {
        VMTest::SetUp();
        CSPendingDelay = {};
        home = vmtest::MakeRecord("delays", 24);
    }
    void TearDown() override
    {
        // ForgetFailedRun runs before the pending delay is cleared and before the base TearDown.
        // The per-case loops below also call it after each case, whether the run ended or stopped.
        vmtest::ForgetFailedRun();
        CSPendingDelay = {};
        VMTest::TearDown();
    }
    std::unique_ptr<CSElabInfo> home;
};

// One instruction of a waveform program. The value is written to a slot pair only for steps that
// take an operand.
struct Step {
    int opcode; // 949 and 950 take no operand
    int64_t value;
};

// Runs the waveform steps, each operand in a slot pair of its own; true when the run
// ended, false when a run-time error of the negative-delay kind stopped it.
bool RunSteps(CSElabInfo &home, const std::vector<Step> &steps)
{
    vmtest::Program program(home);
    // Only operand steps advance the slot, and they advance it by 2 because each value is a 64-bit
    // pair. For {{950,0},{866,2},{868,5}} the 950 step uses no slot, the 2 goes to slot 0 and the
    // 5 goes to slot 2.
    int slot = 0;
    for (const Step &step : steps) {
        // These two opcodes are emitted as CSMiscCode with no operand, and their value field is
        // ignored.
        if (step.opcode == CSOp_Transport || step.opcode == CSOp_ClearSimFlags) {
            program.Add<CSMiscCode>(step.opcode);
            continue;
        }
        vmtest::SetBigInt(At(home, slot), step.value);
        program.Add<CSSingleCode>(step.opcode, At(home, slot));
        slot += 2;
    }
    program.Add<CSMiscCode>(CSOp_End);
    // Printed text is captured here and dropped at the end, so it stays off the console. The cases
    // read the error code through Output() instead.
    testing::internal::CaptureStdout();
    bool ended = true;
    try {
        program.Run();
    } catch (const CSSimException &failure) {
        // Every failing case in the table must be raised as the NegativeDelay kind, whichever
        // CSSIM code it prints.
        EXPECT_EQ(failure.GetKind(), CSSimException::NegativeDelay);
        ended = false;
    }
    testing::internal::GetCapturedStdout();
    return ended;
}

TEST_F(CSMachineDelayTest, WaveformDelaysAndRejectLimits)
{
    // error is the 9-character code expected in the output, or "" when the run must end. delay and
    // reject are the pending values, checked only for runs that end.
    struct Case {
        const char *name;
        std::vector<Step> steps;
        std::string error;
        int64_t delay, reject;
    };
    // Worked cases: in "reject limit kept", a reject of 2 under a delay of 5 leaves 5 and 2, while
    // a reject of 10 over 5 fails with CSSIM0010. In "ascending elements" the second element's 7
    // becomes the delay and the reject limit stays at the first element's 5. An equal or smaller
    // second element fails with CSSIM0011. In "unchecked delay", -3 passes into both fields
    // without an error.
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
        // Each case starts from a cleared pending delay and an empty harness output. That way the
        // expected values and the searched error code come only from this case's steps.
        CSPendingDelay = {};
        ClearOutput();
        const bool ended = RunSteps(*home, c.steps);
        const std::string output = Output();
        // When no "CSSIM" appears, substr starts at 0, so a mismatch shows the first nine
        // characters that were printed.
        const size_t at = output.find("CSSIM");
        EXPECT_EQ(ended ? "" : output.substr(at == std::string::npos ? 0 : at, 9), c.error)
            << output;
        // The pending values of a run that stopped on an error are not compared.
        if (ended) {
            EXPECT_EQ(CSPendingDelay.delay, c.delay);
            EXPECT_EQ(CSPendingDelay.rejectLimit, c.reject);
        }
        // Called after every case, ended or not, before the next case builds its program.
        vmtest::ForgetFailedRun();
    }
}

// A conditional waveform's delay choice: d for both the delay and the reject limit, and a
// negative choice is the negative-delay error.
TEST_F(CSMachineDelayTest, DelaySelectionChoosesAndChecks)
{
    // cond 0 picks the pair at slot 4 (3000), while both 1 and 5 pick slot 2 (7000), so any
    // nonzero condition counts as true.
    for (int cond : {0, 1, 5}) {
        SCOPED_TRACE(cond);
        // The condition is a 32-bit slot at 0; the two choices are 64-bit pairs at slots 2 and 4.
        vmtest::SetInt(At(*home, 0), cond);
        vmtest::SetBigInt(At(*home, 2), 7000);
        vmtest::SetBigInt(At(*home, 4), 3000);
        vmtest::Program program(*home);
        program.Add<CSTripleCode>(CSOp_SelectDelay, At(*home, 0), At(*home, 2), At(*home, 4));
        program.Add<CSMiscCode>(CSOp_End);
        program.Run();
        // The chosen value is expected in both the delay and the reject limit.
        const int64_t chosen = cond ? 7000 : 3000;
        EXPECT_EQ(CSPendingDelay.delay, chosen);
        EXPECT_EQ(CSPendingDelay.rejectLimit, chosen);
    }
    // cond 0 picks slot 4 again, which now holds -1. The 7000 still in slot 2 from the loop is not
    // the choice.
    vmtest::SetInt(At(*home, 0), 0);
    vmtest::SetBigInt(At(*home, 4), -1);
    vmtest::Program negative(*home);
    negative.Add<CSTripleCode>(CSOp_SelectDelay, At(*home, 0), At(*home, 2), At(*home, 4));
    negative.Add<CSMiscCode>(CSOp_End);
    testing::internal::CaptureStdout();
    // A negative choice throws, and the code it prints is CSSIM0008, the same one the table's
    // negative delay produces.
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
    // The target starts at -1. CondMove with cond 0 leaves it unchanged, and any nonzero cond (2,
    // or 1 for the wide form) copies a's 11. SelectMove takes b's 22 on 0 and a's 11 on 9. The
    // forms ending in 2 move whole 64-bit pairs.
    const Case cases[] = {
        {CSOp_CondMove, 0, -1},   {CSOp_CondMove, 2, 11},   {CSOp_CondMove2, 1, 11},
        {CSOp_SelectMove, 0, 22}, {CSOp_SelectMove, 9, 11}, {CSOp_SelectMove2, 0, 22},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.opcode << " cond " << c.cond);
        // The target pair is preset to -1 so that an untouched target can be told apart from both
        // moved values, 11 and 22.
        vmtest::SetBigInt(At(*home, 0), -1);
        vmtest::SetInt(At(*home, 2), c.cond);
        vmtest::SetBigInt(At(*home, 4), 11);
        vmtest::SetBigInt(At(*home, 6), 22);
        vmtest::Program program(*home);
        // Conditional moves take target, condition and a; selected moves take b as a fourth
        // operand.
        if (c.opcode == CSOp_CondMove || c.opcode == CSOp_CondMove2)
            program.Add<CSTripleCode>(c.opcode, At(*home, 0), At(*home, 2), At(*home, 4));
        else
            program.Add<CSQuadCode>(c.opcode, At(*home, 0), At(*home, 2), At(*home, 4),
                                    At(*home, 6));
        program.Add<CSMiscCode>(CSOp_End);
        program.Run();
        // Wide forms compare the 64-bit pair. Narrow forms compare the 32-bit slot with the
        // expected value cast to int32_t.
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
    // The variable sits in the frame's slot 4.
    CSFrameSlot::SetObject(SlotOf(At(*home, 4)), variable);
    // The temporary sits in slot -2 of the current unit. It is written as a CSEId directly, not
    // through At.
    CSFrameSlot::SetObject(SlotOf(CSEId(home->GetCurrentUnit(), -2)), temporary);
    // cond 1 selects slot 4's variable, then cond 0 selects the temporary, so slot 0 ends up
    // holding the temporary.
    for (int cond : {1, 0}) {
        vmtest::SetInt(At(*home, 2), cond);
        vmtest::Program program(*home);
        program.Add<CSQuadCode>(CSOp_SelectComposite, At(*home, 0), At(*home, 2), At(*home, 4),
                                CSEId(home->GetCurrentUnit(), -2));
        program.Add<CSMiscCode>(CSOp_End);
        program.Run();
    }
    EXPECT_EQ(CSFrameSlot::GetObject<CSRTComposite>(SlotOf(At(*home, 0))), temporary);
    // The variable has its own reference plus the one gained when it was selected. The temporary
    // still has 1, because its reference moved to the target and no new one was added.
    EXPECT_EQ(variable->GetRefCnt(), 2);
    EXPECT_EQ(temporary->GetRefCnt(), 1);
    // These release the variable's two references and the temporary's one, so none is left when
    // the test ends.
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
    // Severities 0 to 3 print NOTE, WARNING, ERROR and FAILURE. An ASSERT without a message prints
    // "Assertion violation". Only the FAILURE assert aborts the run, and only that one prints the
    // abort note.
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
        // With no message, the message operand points at slot 4, which holds no message object, so
        // the default text is printed.
        program.Add<CSDoubleCode>(c.opcode, At(*home, c.withMessage ? 0 : 4), At(*home, 2));
        program.Add<CSMiscCode>(CSOp_End);
        testing::internal::CaptureStdout();
        bool aborted = false;
        try {
            program.Run();
        } catch (const CSSimException &failure) {
            // Only the AssertFailure kind counts as an abort. Any other CSSimException leaves
            // aborted false, which fails the check when c.aborts is true.
            aborted = failure.GetKind() == CSSimException::AssertFailure;
        }
        const std::string printed = testing::internal::GetCapturedStdout();
        // The expected line must be followed by a newline, so a longer line that starts with the
        // same text does not match.
        EXPECT_TRUE(rttest::Contains(printed, c.line + "\n"));
        EXPECT_EQ(aborted, c.aborts);
        EXPECT_EQ(rttest::Contains(printed, "Note: Aborting simulation due to an assertion or "
                                            "report statement")
                      .
                      operator bool(),
                  c.aborts);
        vmtest::ForgetFailedRun();
    }
    // The message is released once, after every case has used it.
    message->Deref();
}

// ---- a design on the real kernel

using vmtest::g_harnessRunner;
using vmtest::g_processCode;
using vmtest::RunProcessProgram;

// Tests that run processes on the real kernel. The programs each process executes are stored under
// its pointer in g_processCode.
class CSMachineDesignTest : public kerneltest::KernelTest {
protected:
    // Gives the KernelTest base the CSRTStack free-block count.
    long CachedHeapBlocks() const override { return CSRTStack::GetFreeBlocks(); }
    void TearDown() override
    {
        // The map is keyed by process pointers from this test, so it is emptied before the base
        // TearDown.
        g_processCode.clear();
        CSPendingDelay = {};
        KernelTest::TearDown();
    }

    // A waveform of one element: the flags cleared and its delay, when it has one, before
    // the assignment; the WAIT after it, and the code becomes the process's program.
    static void BeginWaveform(vmtest::Program &code, int64_t delay, const CSEId &delaySlot)
    {
        // A zero delay emits no Delay instruction, so the assignment uses whatever
        // CSCodeClearSimFlags left pending.
        code.Add<CSCodeClearSimFlags>();
        if (delay)
            code.Add<CSSingleCode>(CSOp_Delay, delaySlot);
    }
    static void EndWaveform(vmtest::Program &code, CSRTProcessBase *process)
    {
        code.Add<CSMiscCode>(CSOp_Wait);
        // Generate must come before Code(), so that the stored program is the generated words.
        code.Generate();
        g_processCode[process] = code.Code();
    }
};

// A slot names its signal by id plus one: 0 is no signal, the last signal's word still
// finds it, and a word past the last signal (the largest word too) is an internal error.
TEST_F(CSMachineDesignTest, ASlotWordNamesItsSignalByIdPlusOne)
{
    kerneltest::DeclKit kit;
    const kerneltest::TestType *integer = kit.Integer("integer", INT_MIN, INT_MAX);
    auto top = vmtest::MakeRecord("top", 4);
    kerneltest::Design design;
    auto *first = new CSRTSignal(CSRTData_Int, SlotOf(At(*top, 1)), nullptr, kit.Signal("first"),
                                 integer, nullptr, -1);
    auto *last = new CSRTSignal(CSRTData_Int, SlotOf(At(*top, 3)), nullptr, kit.Signal("last"),
                                integer, nullptr, -1);
    // The last signal has the highest id, so its slot word equals GetNumSignals().
    ASSERT_EQ(last->GetId(), CSRTSignal::GetNumSignals() - 1);
    // A zero word names no signal, and the lookup returns nullptr.
    DWORD slot = 0;
    EXPECT_EQ(CSRTSignalInSlot(&slot), nullptr);
    for (CSRTSignal *signal : {first, last}) {
        // Setting writes id plus one, so a signal with id 0 leaves the word 1, and reading it back
        // must give the same signal.
        CSRTSetSignalInSlot(&slot, signal);
        EXPECT_EQ(CSRTSignalInSlot(&slot), signal);
    }
    // GetNumSignals()+1 is the first word past the last signal, and ~0 is the largest DWORD. For
    // each, the lookup exits with "Bad signal in frame slot".
    for (const DWORD bad : {static_cast<DWORD>(CSRTSignal::GetNumSignals() + 1), ~DWORD{0}}) {
        SCOPED_TRACE(bad);
        slot = bad;
        EXPECT_THROW(CSRTSignalInSlot(&slot), korvantest::ExitCalled);
        EXPECT_TRUE(rttest::Contains(Output(), "Bad signal in frame slot"));
        ClearOutput();
    }
}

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
    // RunProcessProgram becomes the kernel's code runner, and the runner it replaces is kept in
    // g_harnessRunner. This lets each process run the program stored for it in g_processCode.
    g_harnessRunner = std::exchange(CSRTProcess::CodeRunner, &RunProcessProgram);

    // top: 0 a, 1 a's value, 2 b, 3 b's value, 4-5 10 ns, 6 one, 7 two, 8-9 2 ns.
    auto *a = new CSRTSignal(CSRTData_Int, SlotOf(At(*top, 1)), nullptr, kit.Signal("a"), integer,
                             nullptr, -1);
    auto *b = new CSRTSignal(CSRTData_Int, SlotOf(At(*top, 3)), nullptr, kit.Signal("b"), integer,
                             nullptr, -1);
    // The signals' slot words go in slots 0 and 2. Their values live in slots 1 and 3, and the
    // drive instructions target those.
    CSRTSetSignalInSlot(SlotOf(At(*top, 0)), a);
    CSRTSetSignalInSlot(SlotOf(At(*top, 2)), b);
    vmtest::SetBigInt(At(*top, 4), kerneltest::ns(10));
    vmtest::SetInt(At(*top, 6), 1);
    vmtest::SetInt(At(*top, 7), 2);
    vmtest::SetBigInt(At(*top, 8), kerneltest::ns(2));

    auto *counter = new CSRTDynProcess(counterHome.get(), static_cast<CSStatement *>(nullptr));
    auto *doubler = new CSRTProcess(doubleHome.get(), static_cast<CSStatement *>(nullptr));

    vmtest::Program counterCode(*counterHome);
    // start is placed before the flag clear, so every round after the wait begins a new waveform.
    CSCodeLabel *start = counterCode.PlaceNew();
    counterCode.Add<CSCodeClearSimFlags>();
    // Computes a's value plus the constant 1 into the counter's slot 0. The 10 ns Delay before
    // DriveInt makes this a <= a + 1 after 10 ns.
    counterCode.Add<CSCodeBinaryOp>(CSOp_Add, At(*counterHome, 0), At(*top, 1), At(*top, 6));
    counterCode.Add<CSSingleCode>(CSOp_Delay, At(*top, 4));
    counterCode.Add<CSDoubleCode>(CSOp_DriveInt, At(*top, 1), At(*counterHome, 0));
    CSCodeLabel *resume = counterCode.NewLabel();
    // The timeout resumes at resume, which jumps back to start. The Wait in between is where the
    // process suspends.
    counterCode.Add<CSCodeWaitTimeout>(At(*top, 4), resume);
    counterCode.Add<CSMiscCode>(CSOp_Wait);
    counterCode.Place(resume);
    counterCode.Add<CSUncondJump>(start);
    counterCode.Generate();
    g_processCode[counter] = counterCode.Code();

    vmtest::Program doubleCode(*doubleHome);
    doubleCode.Add<CSCodeClearSimFlags>();
    // Transport comes after ClearSimFlags. The table's "start of a waveform clears the flag" case
    // shows that a transport emitted before the clear is lost.
    doubleCode.Add<CSMiscCode>(CSOp_Transport);
    doubleCode.Add<CSSingleCode>(CSOp_Delay, At(*top, 8));
    doubleCode.Add<CSCodeBinaryOp>(CSOp_Mul, At(*doubleHome, 0), At(*top, 1), At(*top, 7));
    doubleCode.Add<CSDoubleCode>(CSOp_DriveInt, At(*top, 3), At(*doubleHome, 0));
    // The doubler ends each run here and runs again on the next event of a, through the
    // sensitivity added in the prolog.
    doubleCode.Add<CSMiscCode>(CSOp_EndProcess);
    doubleCode.Generate();
    g_processCode[doubler] = doubleCode.Code();
    ASSERT_TRUE(rttest::Contains(doubleCode.Disassembly(), "DriveIntEnd"))
        << "the assignment before the end leaves the run itself";

    // Prolog code: drivers and the sensitivity list, each set up once.
    vmtest::Program prolog(*prologHome);
    // Each CSCodeNewProcess is followed by the drivers and sensitivity of the process it names.
    prolog.Add<CSCodeNewProcess>(counter);
    prolog.Add<CSSingleCode>(CSOp_AddDriver4, At(*top, 1));
    // Adding the same driver of a a second time checks that set-up does not duplicate it.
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
    // Trace: at 10 ns a becomes 1 and the doubler schedules b = 2 for 12 ns. At 20 ns a is 2, and
    // b becomes 4 at 22 ns. At 30 ns a is 3, and the 6 scheduled for 32 ns lies past the stop, so
    // b stays 4 with its last event at 22 ns.
    const Expected expected[] = {
        {kerneltest::ns(15), 1, 2, kerneltest::ns(10), kerneltest::ns(12)},
        {kerneltest::ns(25), 2, 4, kerneltest::ns(20), kerneltest::ns(22)},
        {kerneltest::ns(30), 3, 4, kerneltest::ns(30), kerneltest::ns(22)},
    };
    bool started = false;
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.stop);
        // The first stop starts the design; later stops continue it from where it halted.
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

// process waiter: loop  wait on s until c /= 0 for 10 ns;  wakes := wakes + 1;
//                         woke := now;  end loop
// with the layout the WAIT statement generates:
//   L: 957 key,A  874 s  A: 890 t,Z  R: 953  [checks += 1; guard]  802 c,R  Z: 955 ...
// s changes at 3 ns (c still 0) and again at 14 ns together with c. A timeout resumes
// at Z, past the condition; an event with a false condition waits again for the same
// deadline; a true one leaves the WAIT, whose next round does not register s again.
TEST_F(CSMachineDesignTest, TimeoutAndEventResumeAWaitWhereEachShould)
{
    kerneltest::DeclKit kit;
    const kerneltest::TestType *integer = kit.Integer("integer", INT_MIN, INT_MAX);
    auto top = vmtest::MakeRecord("top", 16);
    auto waiterHome = vmtest::MakeRecord("waiter", 4);
    kerneltest::Design design;
    g_harnessRunner = std::exchange(CSRTProcess::CodeRunner, &RunProcessProgram);

    // top: 0 s, 1 s's value, 2 c, 3 c's value, 4-5 10 ns, 6 wakes, 7 one, 8-9 woke,
    // 10 checks of the condition, 11 the most a run may make.
    auto *s = new CSRTSignal(CSRTData_Int, SlotOf(At(*top, 1)), nullptr, kit.Signal("s"), integer,
                             nullptr, -1);
    auto *c = new CSRTSignal(CSRTData_Int, SlotOf(At(*top, 3)), nullptr, kit.Signal("c"), integer,
                             nullptr, -1);
    CSRTSetSignalInSlot(SlotOf(At(*top, 0)), s);
    CSRTSetSignalInSlot(SlotOf(At(*top, 2)), c);
    vmtest::SetBigInt(At(*top, 4), kerneltest::ns(10));
    vmtest::SetInt(At(*top, 7), 1);
    // Slot 11 caps the condition checks at 8. The whole run needs only 2.
    vmtest::SetInt(At(*top, 11), 8);

    auto *waiter = new CSRTDynProcess(waiterHome.get(), static_cast<CSStatement *>(nullptr));
    static const char kWaitKey[] = "0x1s";
    vmtest::Program code(*waiterHome);
    CSCodeLabel *loop = code.PlaceNew();
    CSCodeLabel *registered = code.NewLabel();
    CSCodeLabel *timedOut = code.NewLabel();
    // On the first pass this falls through to AddSens. Later rounds carrying the same key jump to
    // registered, so s is added only once.
    code.Add<CSCodeWaitSensStart>(kWaitKey, registered);
    code.Add<CSSingleCode>(CSOp_AddSens, At(*top, 1));
    code.Place(registered);
    // A timeout jumps to timedOut and so skips the condition.
    code.Add<CSCodeWaitTimeout>(At(*top, 4), timedOut);
    // suspend is placed at the Wait, not before the timeout. A false condition therefore suspends
    // again without re-arming, keeping the deadline already set.
    CSCodeLabel *suspend = code.PlaceNew();
    code.Add<CSMiscCode>(CSOp_Wait);
    // A condition evaluated more often than the design can ask for it ends the run
    // instead of letting a wrong resume loop at one time.
    code.Add<CSCodeUnaryOp>(CSOp_Inc, At(*top, 10), At(*top, 10));
    CSCodeLabel *sane = code.NewLabel();
    // While the count in slot 10 is below slot 11's 8, control jumps past the report.
    code.Add<CSCodeCondJumpBinary>(CSOp_JumpLt, At(*top, 10), At(*top, 11), sane);
    // Written while building, not by the program: severity 3 in slot 12. The report's message
    // operand is slot 14.
    vmtest::SetInt(At(*top, 12), 3);
    code.Add<CSDoubleCode>(CSOp_Report, At(*top, 14), At(*top, 12));
    code.Place(sane);
    // When c's value is zero, the process goes back to suspend. When it is nonzero, it falls
    // through into the same tail a timeout reaches.
    code.Add<CSCodeCondJumpZ>(At(*top, 3), suspend);
    code.Place(timedOut);
    // After ResetWait, the tail counts the wake in slot 6, stores the current time in the pair at
    // slot 8, and loops to the WAIT start.
    code.Add<CSMiscCode>(CSOp_ResetWait);
    code.Add<CSCodeBinaryOp>(CSOp_Add, At(*top, 6), At(*top, 6), At(*top, 7));
    code.Add<CSSingleCode>(CSOp_Now, At(*top, 8));
    code.Add<CSUncondJump>(loop);
    code.Generate();
    g_processCode[waiter] = code.Code();

    // The stimulus waits 3 ns and sets s to 1. It then waits 11 ns and, at 14 ns, sets c to 1 and
    // s to 2 together, then waits forever.
    auto *stimulus = new kerneltest::Process("stimulus", [&](kerneltest::Process &p, int label) {
        switch (label) {
        case 0:
            p.WaitFor(kerneltest::ns(3), 1);
            break;
        case 1:
            p.AssignZero(s, 1);
            p.WaitFor(kerneltest::ns(11), 2);
            break;
        default:
            p.AssignZero(c, 1);
            p.AssignZero(s, 2);
            p.WaitForever();
        }
    });
    // The stimulus gets drivers for both signals it assigns.
    kerneltest::NewDriverOf(s, stimulus, 0);
    kerneltest::NewDriverOf(c, stimulus, 0);

    struct Expected {
        int64_t stop;
        int wakes;
        int64_t woke;
        int checks;
    };
    const Expected expected[] = {
        {kerneltest::ns(5), 0, 0, 1},                   // the 3-ns event, c false
        {kerneltest::ns(12), 1, kerneltest::ns(10), 1}, // the timeout skips the condition
        {kerneltest::ns(20), 2, kerneltest::ns(14), 2}, // the event with c true
        {kerneltest::ns(30), 3, kerneltest::ns(24), 2}, // the deadline armed at 14 ns
    };
    bool started = false;
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.stop);
        testing::internal::CaptureStdout();
        EXPECT_NO_THROW(started ? design.Continue(e.stop) : design.Start(e.stop));
        const std::string printed = testing::internal::GetCapturedStdout();
        // Nothing printed means the guard's report never ran, so no round evaluated the condition
        // 8 times.
        EXPECT_EQ(printed, "");
        started = true;
        EXPECT_EQ(vmtest::Int(At(*top, 6)), e.wakes);
        EXPECT_EQ(vmtest::BigInt(At(*top, 8)), e.woke);
        EXPECT_EQ(vmtest::Int(At(*top, 10)), e.checks);
    }
    EXPECT_EQ(s->GetNumFanout(), 1) << "the WAIT registers s once";
    EXPECT_EQ(waiter->GetSensitivityList().GetSize(), 1);
    EXPECT_STREQ(waiter->GetWaitLabel(), kWaitKey);
}

// ---- composite signal assignments on the kernel

// std_logic levels by their literal's character, as the values of a vector are stored.
std::vector<unsigned char> Levels(const std::string &text)
{
    // Each character becomes its position in the nine literals, so "1001" gives 3,2,2,3. A
    // character outside them gives npos, which truncates to 255.
    static const std::string kLiterals = "UX01ZWLH-";
    std::vector<unsigned char> levels;
    for (char c : text)
        levels.push_back(static_cast<unsigned char>(kLiterals.find(c)));
    return levels;
}

using vmtest::LevelText;

// The Elements forms drive one level into each element of the whole vector or of the slice. Null
// drives null transactions.
enum class Form { Whole, Slice, ElementsWhole, ElementsSlice, Null };

// An empty at1ns means the first run must fail with CSSIM0005; at10ns is then unused.
struct AssignCase {
    const char *name;
    bool accelerated;
    Form form;
    std::string value; // of the assigned vector; one level for the element forms
    int64_t delay;
    std::string at1ns, at10ns; // v(7 downto 0) after 1 and 10 ns; "" at 1 ns: the error
};

// A process of one waveform on v(7 downto 0) (or on the slice v(5 downto 2)), then WAIT;
// runs on the kernel to 1 and 10 ns. Without the usage that keeps it interpreted, the
// net optimisation gives v its accelerated driver.
class CSMachineCompositeAssignTest : public CSMachineDesignTest {
protected:
    void Run(const AssignCase &c)
    {
        kerneltest::DeclKit kit;
        kerneltest::TestType *natural = kit.Integer("natural", 0, 100);
        kerneltest::TestType *vectorType =
            kit.Array("std_logic_vector", kit.StdLogic(), {natural}, {{7, -1, 0}});
        auto top = vmtest::MakeRecord("top", 12);
        auto home = vmtest::MakeRecord("assigner", 4);
        kerneltest::Design design(false);
        g_harnessRunner = std::exchange(CSRTProcess::CodeRunner, &RunProcessProgram);
        // CSSigOutParam usage keeps v interpreted, while 0 lets the net optimisation give it the
        // accelerated driver, as checked after the run.
        const unsigned usage = c.accelerated ? 0 : CSSignal::CSSigOutParam;
        CSRTSignal *v =
            design.Composite(kit.Signal("v", CSMode_None, CSGuard_None, usage), vectorType);
        CSRTArray *whole = v->GetArrayValue();
        const bool onSlice = c.form == Form::Slice || c.form == Form::ElementsSlice;
        // MakeSlice(5, -1, 2) is v(5 downto 2), so a four-level value lands in the middle, as in
        // "UU1001UU".
        CSRTArray *target = onSlice ? whole->MakeSlice(5, -1, 2) : whole;
        // top: 0 the target, 1 the value, 2-3 the delay, 4 one level, 5 the whole signal.
        CSFrameSlot::SetObject(SlotOf(At(*top, 0)), target);
        CSFrameSlot::SetObject(SlotOf(At(*top, 5)), whole);
        const std::vector<unsigned char> levels = Levels(c.value);
        CSRTByteArray *value = rttest::Bytes(std::string(levels.begin(), levels.end()));
        CSFrameSlot::SetObject(SlotOf(At(*top, 1)), value);
        vmtest::SetBigInt(At(*top, 2), c.delay);
        // The Null form has an empty value, and slot 4 then gets level 0.
        vmtest::SetInt(At(*top, 4), levels.empty() ? 0 : levels[0]);

        // The process is made as the driver of the whole signal in slot 5, even when the program
        // targets a slice.
        CSRTDynProcess *process = vmtest::DrivingProcess(*home, At(*top, 5));
        vmtest::Program code(*home);
        BeginWaveform(code, c.delay, At(*top, 2));
        switch (c.form) {
        case Form::Whole:
        case Form::Slice:
            code.Add<CSDoubleCode>(CSOp_AssignComposite, At(*top, 0), At(*top, 1));
            break;
        case Form::ElementsWhole:
        case Form::ElementsSlice:
            code.Add<CSDoubleCode>(CSOp_DriveArrayElements, At(*top, 0), At(*top, 4));
            break;
        case Form::Null:
            // NullComposite gets the target as both operands.
            code.Add<CSDoubleCode>(CSOp_NullComposite, At(*top, 0), At(*top, 0));
            break;
        }
        EndWaveform(code, process);

        testing::internal::CaptureStdout();
        bool failed = false;
        try {
            // The first run stops at 1 ns, before the delayed cases' values arrive.
            design.Start(kerneltest::ns(1));
        } catch (const CSSimException &) {
            failed = true;
        }
        testing::internal::GetCapturedStdout();
        // The accelerated state is checked even for the failing case.
        EXPECT_EQ(v->IsSigHasAccelDrv() != 0, c.accelerated);
        if (c.at1ns.empty()) {
            EXPECT_TRUE(failed);
            // The slice case with eight levels for four elements fails with CSSIM0005, and v stays
            // all 'U'.
            EXPECT_TRUE(rttest::Contains(Output(), "CSSIM0005"));
            EXPECT_EQ(LevelText(whole), "UUUUUUUU") << "nothing assigned";
        } else {
            EXPECT_FALSE(failed) << Output();
            EXPECT_EQ(LevelText(whole), c.at1ns);
            // The design is continued to 10 ns only after a successful first run.
            if (!failed)
                design.Continue(kerneltest::ns(10));
            EXPECT_EQ(LevelText(whole), c.at10ns);
        }
        EXPECT_EQ(CSPendingDelay.rejectLimit, 0);
        if (c.form == Form::Null) {
            // For null transactions, the process's driver on each element must be null.
            for (int i = 0; i < whole->GetSize(); ++i)
                EXPECT_TRUE(whole->GetSignalAtNative(i)->GetDriver(process->GetId())->IsNull())
                    << i;
        }
        // These slots are overwritten with plain zeros before the Deref calls below, so the frame
        // no longer names the released objects.
        for (int slot : {0, 1, 5})
            vmtest::SetInt(At(*top, slot), 0);
        value->Deref();
        // A slice made by MakeSlice is released separately; the whole array belongs to the signal.
        if (target != whole)
            target->Deref();
        g_processCode.clear();
    }
};

TEST_F(CSMachineCompositeAssignTest, VectorAssignmentsReachTheSignalAtTheirTime)
{
    // A delay of 5000 leaves v at "UUUUUUUU" at 1 ns and assigned by 10 ns. A zero delay shows the
    // value already at 1 ns.
    const AssignCase cases[] = {
        {"whole, at once", true, Form::Whole, "01010011", 0, "01010011", "01010011"},
        {"whole, interpreted", false, Form::Whole, "01010011", 0, "01010011", "01010011"},
        {"whole, delayed", true, Form::Whole, "11110000", 5000, "UUUUUUUU", "11110000"},
        {"whole, delayed, interpreted", false, Form::Whole, "11110000", 5000, "UUUUUUUU",
         "11110000"},
        // The length is checked before anything is written. The failed run leaves the next
        // design to the kernel's clean-up: the error count must not reach it.
        {"slice given the whole length, delayed", true, Form::Slice, "11111111", 5000, "", ""},
        {"slice", true, Form::Slice, "1001", 0, "UU1001UU", "UU1001UU"},
        {"slice, interpreted", false, Form::Slice, "1001", 0, "UU1001UU", "UU1001UU"},
        {"slice, delayed", true, Form::Slice, "1001", 5000, "UUUUUUUU", "UU1001UU"},
        {"every element", true, Form::ElementsWhole, "1", 0, "11111111", "11111111"},
        {"every element, interpreted", false, Form::ElementsWhole, "1", 0, "11111111", "11111111"},
        {"every element of a slice", true, Form::ElementsSlice, "1", 0, "UU1111UU", "UU1111UU"},
        {"every element of a slice, interpreted", false, Form::ElementsSlice, "1", 0, "UU1111UU",
         "UU1111UU"},
        {"every element, delayed", true, Form::ElementsWhole, "0", 5000, "UUUUUUUU", "00000000"},
        {"every element, delayed, interpreted", false, Form::ElementsWhole, "0", 5000, "UUUUUUUU",
         "00000000"},
        // A disconnected sole driver of a std_logic element leaves it 'Z'.
        {"null transactions", false, Form::Null, "", 0, "ZZZZZZZZ", "ZZZZZZZZ"},
    };
    for (const AssignCase &c : cases) {
        SCOPED_TRACE(c.name);
        ClearOutput();
        Run(c);
    }
}

// ---- record and integer-array signal assignments on the kernel

enum class Target { FlatRecord, NestedRecord, Levels, Integers };
// Scalar, Vector and the null-field acts each address a single field or element. Whole and Slice
// assign a composite value.
enum class Act { Whole, Scalar, Vector, Slice, Elements, Null, NullScalar, NullVector };

// A last event of kNever means the signal has had no event yet.
struct SignalCase {
    const char *name;
    Target target;
    bool accelerated;
    Act act;
    int64_t delay;
    std::string at1ns, at10ns;   // the signal's value after 1 and 10 ns
    int64_t event1ns, event10ns; // its last event then
};

constexpr int64_t kNever = CSRTSignalTimeFields::kNever;

// A record (s: std_logic; n: integer range -100 to 100) or, nested, the same with
// v: std_logic_vector(3 downto 0), or a record of only s and v, or an array a(0 to 3) of
// that integer; one process makes its drivers, then assigns once (after the delay) and
// waits. Written as the fields ("1,42,1010") or elements ("1,2,3,4") by commas.
class CSMachineSignalAssignTest : public CSMachineDesignTest {
protected:
    // The types are built once per test and shared by every case. natural bounds the index ranges,
    // and small is the element and field integer type.
    void SetUp() override
    {
        CSMachineDesignTest::SetUp();
        kerneltest::TestType *natural = m_kit.Integer("natural", 0, 100);
        m_level = m_kit.StdLogic();
        m_small = m_kit.Integer("small", -100, 100);
        m_vector = m_kit.Array("std_logic_vector", m_level, {natural}, {{3, -1, 0}});
        m_flat = m_kit.Record("flat", {{"s", m_level}, {"n", m_small}});
        m_nested = m_kit.Record("nested", {{"s", m_level}, {"n", m_small}, {"v", m_vector}});
        m_levels = m_kit.Record("levels", {{"s", m_level}, {"v", m_vector}});
        m_integers = m_kit.Array("integers", m_small, {natural}, {{0, 1, 3}});
    }

    // Arrays print as comma-separated integers. In records, composite fields print as level text,
    // byte fields as the literal at their value mod 9, and other fields as integers. For example,
    // an s of 3 prints '1'.
    static std::string Text(const CSRTComposite *value)
    {
        std::string text;
        if (value->IsArray()) {
            for (int32_t n : rttest::IntsOf(static_cast<const CSRTArray *>(value)))
                text += (text.empty() ? "" : ",") + std::to_string(n);
            return text;
        }
        const auto *record = static_cast<const CSRTRecord *>(value);
        for (int i = 0; i < record->GetNumFields(); ++i) {
            text += i ? "," : "";
            const CSRTSignal *field = record->GetSignal(i);
            if (field->IsComposite())
                text +=
                    vmtest::LevelText(static_cast<const CSRTArray *>(record->GetCompositeField(i)));
            else if (field->GetType() == CSRTData_Byte)
                text += "UX01ZWLH-"[CSFrameSlot::GetInt(record->GetField(i)) % 9];
            else
                text += std::to_string(CSFrameSlot::GetInt(record->GetField(i)));
        }
        return text;
    }

    // The value that Whole assigns: s '1', n 42, v "1010"; or 1, 2, 3, 4.
    static CSRTComposite *WholeValue(CSRTSignal *signal)
    {
        // The value is made in the shape of the signal's own composite, so it matches the target
        // for Whole.
        CSRTComposite *value = signal->GetCompositeValue()->MakeVarComposite();
        if (value->IsArray()) {
            for (int i = 0; i < 4; ++i)
                CSFrameSlot::SetInt(
                    static_cast<DWORD *>(static_cast<CSRTArray *>(value)->GetElementAt(i)), i + 1);
            return value;
        }
        auto *record = static_cast<CSRTRecord *>(value);
        // 3 is the position of '1' among the literals, which Text turns back into "1".
        CSFrameSlot::SetInt(record->GetField(0), 3);
        CSFrameSlot::SetInt(record->GetField(1), 42);
        // Only the nested record has a third field, v; the flat and levels records skip this copy.
        if (record->GetNumFields() > 2)
            std::memcpy(static_cast<CSRTArray *>(record->GetCompositeField(2))->GetData(),
                        Levels("1010").data(), 4);
        return value;
    }

    void Run(const SignalCase &c)
    {
        auto top = vmtest::MakeRecord("top", 12);
        auto home = vmtest::MakeRecord("assigner", 4);
        kerneltest::Design design(false);
        g_harnessRunner = std::exchange(CSRTProcess::CodeRunner, &RunProcessProgram);
        const unsigned usage = c.accelerated ? 0 : CSSignal::CSSigOutParam;
        const kerneltest::TestType *types[] = {m_flat, m_nested, m_levels, m_integers};
        // The array is indexed by the Target enum, so its order must follow the enum.
        const kerneltest::TestType *type = types[static_cast<int>(c.target)];
        CSRTSignal *signal =
            design.Composite(m_kit.Signal("x", CSMode_None, CSGuard_None, usage), type);
        CSRTComposite *whole = signal->GetCompositeValue();
        CSRTComposite *target = whole;
        CSRTComposite *value = nullptr;
        // top: 0 the target, 1 the value, 2-3 the delay, 4 a scalar, 5 the whole signal,
        // 6 an index.
        if (c.act == Act::Slice) {
            // MakeSlice(1, 1, 2) is a(1 to 2) of a(0 to 3), and the value 7,8 gives
            // "-100,7,8,-100".
            target = static_cast<CSRTArray *>(whole)->MakeSlice(1, 1, 2);
            value = rttest::Ints({{0, 1, 1}}, {7, 8});
        } else if (c.act == Act::Vector) {
            value = rttest::Bytes(
                std::string(reinterpret_cast<const char *>(Levels("0110").data()), 4));
        } else if (c.act == Act::Whole) {
            value = WholeValue(signal);
        }
        CSFrameSlot::SetObject(SlotOf(At(*top, 0)), target);
        CSFrameSlot::SetObject(SlotOf(At(*top, 1)), value);
        CSFrameSlot::SetObject(SlotOf(At(*top, 5)), whole);
        vmtest::SetBigInt(At(*top, 2), c.delay);
        // The Elements act drives 5 into every element; every other act that reads the slot drives
        // 9.
        vmtest::SetInt(At(*top, 4), c.act == Act::Elements ? 5 : 9);
        // Slot 6 holds the index 2 that IndexDriveInt1 drives into, as in a(2) <= 9.
        vmtest::SetInt(At(*top, 6), 2);

        CSRTDynProcess *process = vmtest::DrivingProcess(*home, At(*top, 5));
        vmtest::Program code(*home);
        BeginWaveform(code, c.delay, At(*top, 2));
        const bool isRecord = c.target != Target::Integers;
        switch (c.act) {
        case Act::Whole:
        case Act::Slice:
            code.Add<CSDoubleCode>(CSOp_AssignComposite, At(*top, 0), At(*top, 1));
            break;
        case Act::Scalar: // n <= 9, or a(2) <= 9
            if (isRecord)
                code.Add<CSCodeRecordField>(CSOp_FieldDriveInt, 1, At(*top, 4), At(*top, 0));
            else
                code.Add<CSTripleCode>(CSOp_IndexDriveInt1, At(*top, 4), At(*top, 0), At(*top, 6));
            break;
        case Act::Vector: // v <= "0110"
            // Field 2 is the nested record's v, and "0110" replaces only that field.
            code.Add<CSCodeRecordField>(CSOp_FieldCompositeDrive, 2, At(*top, 1), At(*top, 0));
            break;
        case Act::Elements:
            code.Add<CSDoubleCode>(CSOp_DriveArrayElements, At(*top, 0), At(*top, 4));
            break;
        case Act::Null:
            code.Add<CSDoubleCode>(CSOp_NullComposite, At(*top, 0), At(*top, 0));
            break;
        case Act::NullScalar: // s <= null
            // Field 0 is s, and slot 4's value is not what it assigns.
            code.Add<CSCodeRecordField>(CSOp_FieldDriveNull, 0, At(*top, 4), At(*top, 0));
            break;
        case Act::NullVector: // v <= null
            // In the levels record, v is field 1.
            code.Add<CSCodeRecordField>(CSOp_FieldCompositeDriveNull, 1, At(*top, 4), At(*top, 0));
            break;
        }
        EndWaveform(code, process);

        testing::internal::CaptureStdout();
        EXPECT_NO_THROW(design.Start(kerneltest::ns(1)));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(signal->IsSigHasAccelDrv() != 0, c.accelerated);
        // The initial values are 'U' for std_logic and -100 for small, its left bound. Delayed
        // cases show these at 1 ns with no event.
        EXPECT_EQ(Text(whole), c.at1ns);
        EXPECT_EQ(signal->GetLastEvent(), c.event1ns);
        testing::internal::CaptureStdout();
        EXPECT_NO_THROW(design.Continue(kerneltest::ns(10)));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(Text(whole), c.at10ns);
        EXPECT_EQ(signal->GetLastEvent(), c.event10ns);
        // Every case, interpreted or accelerated, must leave the reject limit at 0 after the run.
        EXPECT_EQ(CSPendingDelay.rejectLimit, 0);
        for (int slot : {0, 1, 5})
            vmtest::SetInt(At(*top, slot), 0);
        if (value)
            value->Deref();
        if (target != whole)
            target->Deref();
        g_processCode.clear();
    }

    kerneltest::DeclKit m_kit;
    kerneltest::TestType *m_level = nullptr;
    kerneltest::TestType *m_small = nullptr;
    kerneltest::TestType *m_vector = nullptr;
    kerneltest::TestType *m_flat = nullptr;
    kerneltest::TestType *m_nested = nullptr;
    kerneltest::TestType *m_levels = nullptr;
    kerneltest::TestType *m_integers = nullptr;
};

TEST_F(CSMachineSignalAssignTest, RecordAndIntegerArrayAssignmentsReachTheSignalAtTheirTime)
{
    using kerneltest::ns;
    const Target flat = Target::FlatRecord, nested = Target::NestedRecord, levels = Target::Levels,
                 ints = Target::Integers;
    // Zero-delay cases have their event at 0. Cases delayed by ns(5) have no event at 1 ns and an
    // event at ns(5) by 10 ns.
    const SignalCase cases[] = {
        {"flat record", flat, true, Act::Whole, 0, "1,42", "1,42", 0, 0},
        {"flat record, interpreted", flat, false, Act::Whole, 0, "1,42", "1,42", 0, 0},
        {"flat record, delayed", flat, true, Act::Whole, ns(5), "U,-100", "1,42", kNever, ns(5)},
        {"flat record, delayed, interpreted", flat, false, Act::Whole, ns(5), "U,-100", "1,42",
         kNever, ns(5)},
        {"flat record's field", flat, true, Act::Scalar, 0, "U,9", "U,9", 0, 0},
        {"flat record's field, interpreted", flat, false, Act::Scalar, 0, "U,9", "U,9", 0, 0},
        {"flat record's field, delayed", flat, true, Act::Scalar, ns(5), "U,-100", "U,9", kNever,
         ns(5)},
        {"nested record", nested, true, Act::Whole, 0, "1,42,1010", "1,42,1010", 0, 0},
        {"nested record, interpreted", nested, false, Act::Whole, 0, "1,42,1010", "1,42,1010", 0,
         0},
        {"nested record, delayed", nested, true, Act::Whole, ns(5), "U,-100,UUUU", "1,42,1010",
         kNever, ns(5)},
        {"nested record's vector", nested, true, Act::Vector, 0, "U,-100,0110", "U,-100,0110", 0,
         0},
        {"nested record's vector, interpreted", nested, false, Act::Vector, 0, "U,-100,0110",
         "U,-100,0110", 0, 0},
        {"nested record's vector, delayed", nested, true, Act::Vector, ns(5), "U,-100,UUUU",
         "U,-100,0110", kNever, ns(5)},
        {"nested record's integer", nested, true, Act::Scalar, 0, "U,9,UUUU", "U,9,UUUU", 0, 0},
        {"integers", ints, true, Act::Whole, 0, "1,2,3,4", "1,2,3,4", 0, 0},
        {"integers, interpreted", ints, false, Act::Whole, 0, "1,2,3,4", "1,2,3,4", 0, 0},
        {"integers, delayed", ints, true, Act::Whole, ns(5), "-100,-100,-100,-100", "1,2,3,4",
         kNever, ns(5)},
        {"integers, delayed, interpreted", ints, false, Act::Whole, ns(5), "-100,-100,-100,-100",
         "1,2,3,4", kNever, ns(5)},
        {"integer slice", ints, true, Act::Slice, 0, "-100,7,8,-100", "-100,7,8,-100", 0, 0},
        {"integer slice, interpreted", ints, false, Act::Slice, 0, "-100,7,8,-100", "-100,7,8,-100",
         0, 0},
        {"integer slice, delayed", ints, true, Act::Slice, ns(5), "-100,-100,-100,-100",
         "-100,7,8,-100", kNever, ns(5)},
        {"one integer", ints, true, Act::Scalar, 0, "-100,-100,9,-100", "-100,-100,9,-100", 0, 0},
        {"one integer, interpreted", ints, false, Act::Scalar, 0, "-100,-100,9,-100",
         "-100,-100,9,-100", 0, 0},
        {"one integer, delayed", ints, true, Act::Scalar, ns(5), "-100,-100,-100,-100",
         "-100,-100,9,-100", kNever, ns(5)},
        {"every integer", ints, true, Act::Elements, 0, "5,5,5,5", "5,5,5,5", 0, 0},
        {"every integer, interpreted", ints, false, Act::Elements, 0, "5,5,5,5", "5,5,5,5", 0, 0},
        {"every integer, delayed", ints, true, Act::Elements, ns(5), "-100,-100,-100,-100",
         "5,5,5,5", kNever, ns(5)},
        // A disconnected sole driver of a std_logic element leaves it 'Z'.
        {"null record", levels, false, Act::Null, 0, "Z,ZZZZ", "Z,ZZZZ", 0, 0},
        {"null record, delayed", levels, false, Act::Null, ns(5), "U,UUUU", "Z,ZZZZ", kNever,
         ns(5)},
        {"null field", levels, false, Act::NullScalar, 0, "Z,UUUU", "Z,UUUU", 0, 0},
        {"null vector field", levels, false, Act::NullVector, 0, "U,ZZZZ", "U,ZZZZ", 0, 0},
        {"null vector field, delayed", levels, false, Act::NullVector, ns(5), "U,UUUU", "U,ZZZZ",
         kNever, ns(5)},
    };
    for (const SignalCase &c : cases) {
        SCOPED_TRACE(c.name);
        ClearOutput();
        Run(c);
    }
}

// A record whose component instances elaborate one architecture: the second instance
// record is a duplicate of the first, so both answer to one unit number and a long
// operand reaches whichever frame was installed last.
class CSMachineComponentFrameTest : public vmtest::VMTest {
protected:
    // Slot 1 of each instance frame holds that instance's own value: 11 in the first, 22 in the
    // second.
    static constexpr int kValue = 1; // slot of each instance's own value

    void SetUp() override
    {
        VMTest::SetUp();
        top = vmtest::MakeRecord("top", 8);
        first = vmtest::MakeRecord("u", 4);
        // The second record is a duplicate of the first made with 1, sharing the first's unit
        // number.
        second = std::make_unique<CSElabInfo>(*first, 1);
        CSFrameSlot::SetInt(first->GetVarData() + kValue, 11);
        CSFrameSlot::SetInt(second->GetVarData() + kValue, 22);
        // The first instance starts out installed, so long operands reach it until a program
        // installs another.
        first->InstallFrame();
    }
    void TearDown() override
    {
        vmtest::ForgetFailedRun();
        top.reset(); // its component records go with it
        VMTest::TearDown();
    }
    // Appends count components, all built on the same record, so their indices follow the order of
    // these calls.
    void AddInstances(int count, CSElabInfo *record)
    {
        for (int i = 0; i < count; ++i)
            top->AddComponent(new CSRTComponent(nullptr, record));
    }
    // Slot of the instance frames, as a long operand.
    CSEId Instance(int slot) const { return CSEId(first->GetCurrentUnit(), slot); }
    CSEId Top(int slot) const { return At(*top, slot); }
    static int32_t ValueIn(const CSElabInfo &record, int slot)
    {
        return CSFrameSlot::GetInt(record.GetVarData() + slot);
    }

    std::unique_ptr<CSElabInfo> top, first, second;
};

TEST_F(CSMachineComponentFrameTest, LongOperandsReachTheInstalledInstance)
{
    AddInstances(1, first.get());
    AddInstances(1, second.get());
    vmtest::Program program(*top);
    program.Add<CSCodeInstallComponentFrame>(1);
    // Index 1 installs the second instance, so this move reads its 22.
    program.Add<CSDoubleCode>(CSOp_Move, Top(0), Instance(kValue));
    // Index 0 installs the first instance again: the next move reads 11, and the write after it
    // lands in the first frame.
    program.Add<CSCodeInstallComponentFrame>(0);
    program.Add<CSDoubleCode>(CSOp_Move, Top(1), Instance(kValue));
    program.Add<CSDoubleCode>(CSOp_Move, Instance(2), Top(0));
    program.Add<CSMiscCode>(CSOp_End);
    program.Generate();
    // The generated words must pass vmtest::WalkByTable before being run; if not, the disassembly
    // is printed.
    ASSERT_TRUE(vmtest::WalkByTable(program.Code(), program.Words())) << program.Disassembly();
    program.Run();

    EXPECT_EQ(vmtest::Int(Top(0)), 22) << program.Disassembly();
    EXPECT_EQ(vmtest::Int(Top(1)), 11);
    EXPECT_EQ(ValueIn(*first, 2), 22) << "the write goes to the instance installed last";
    EXPECT_EQ(ValueIn(*second, 2), 0);
    EXPECT_EQ(CSElabInfoBase::GetElabInfo(first->GetCurrentUnit()), first.get())
        << "the installed instance stays installed after the run";
}

TEST_F(CSMachineComponentFrameTest, TheIndexTakesThirtyTwoBitsHighWordFirst)
{
    // Index 0x10000 is the second instance; reading only the low word, or the words the
    // other way round, would pick the first.
    AddInstances(0x10000, first.get());
    AddInstances(1, second.get());
    AddInstances(1, first.get());
    vmtest::Program program(*top);
    program.Add<CSCodeInstallComponentFrame>(0x10000);
    program.Add<CSDoubleCode>(CSOp_Move, Top(0), Instance(kValue));
    program.Add<CSMiscCode>(CSOp_End);
    program.Generate();
    // The code words are the opcode, then the high word 1, then the low word 0.
    const std::vector<short> head{CSOp_InstallComponentFrame, 1, 0};
    EXPECT_EQ(std::vector<short>(program.Code(), program.Code() + 3), head);
    program.Run();
    EXPECT_EQ(vmtest::Int(Top(0)), 22) << program.Disassembly();
}

TEST_F(CSMachineComponentFrameTest, AnIndexPastTheComponentsIsAnInternalError)
{
    AddInstances(2, first.get());
    struct Case {
        int index;
        short high, low;
    };
    // With two components, index 2 is one past the end. -1 is encoded as high and low words of -1.
    const Case cases[] = {{2, 0, 2}, {0x10000, 1, 0}, {0x7FFF0001, 0x7FFF, 1}, {-1, -1, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        vmtest::Program program(*top);
        program.Add<CSCodeInstallComponentFrame>(c.index);
        program.Add<CSMiscCode>(CSOp_End);
        program.Generate();
        EXPECT_EQ(program.Code()[1], c.high);
        EXPECT_EQ(program.Code()[2], c.low);
        // Each bad index exits with "Bad component index", and the first instance stays installed.
        EXPECT_THROW(program.Run(), korvantest::ExitCalled);
        EXPECT_TRUE(rttest::Contains(Output(), "Bad component index"));
        EXPECT_EQ(CSElabInfoBase::GetElabInfo(first->GetCurrentUnit()), first.get());
        vmtest::ForgetFailedRun();
        ClearOutput();
    }
}

} // namespace
