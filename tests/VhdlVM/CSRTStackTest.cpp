// The call stack and subprogram calls: function results and the reused frame block,
// recursion (factorial of 10) with its own frame per activation, a recursion waiting at
// every level, a wait inside a procedure that resumes in a second run (also while another
// process waits in the same procedure), processes deleted while they wait inside
// procedures holding composites, the returns that end a run or find the stack broken, a
// missing RETURN, an exception inside a call, the dynamic process's resumption, and the free
// lists.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "VMTestKit.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlVM/CSMachineFuncs.h"
#include "VhdlVM/CSMachineProcess.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSRTProcess.h"
#include "VhdlVM/CSSimException.h"

namespace {

using namespace vmtest;
using korvantest::ExitCalled;

class CSRTStackTest : public VMTest {
protected:
    // The records are labelled as instances of their names: the call traces name them.
    CSRTStackTest() { process->SetHierParent(nullptr, "proc"); }

    std::unique_ptr<CSElabInfo> process = MakeRecord("proc", 16);
    std::unique_ptr<CSElabInfo> other = MakeRecord("other", 8);

    CSEId P(int slot) { return At(*process, slot); }

    // A subprogram's record for the symbol, its body built by body and combined.
    std::unique_ptr<CSElabInfo> Subprogram(CSProcedureName *symbol,
                                           const std::function<void(Program &)> &body)
    {
        auto record = MakeRecord(symbol->GetNameStr(), 8, 8);
        record->SetHierParent(nullptr, symbol->GetNameStr());
        record->SetSubprogram(symbol);
        Program program(*record, true);
        body(program);
        program.Generate();
        return record;
    }

    // Runs the process record's program.
    CSRTStack *Run(Program &p, CSRTProcessBase *runFor = nullptr)
    {
        p.Generate();
        EXPECT_TRUE(WalkByTable(p.Code(), p.Words())) << p.Disassembly();
        return CSRunCode(p.Code(), process.get(), runFor, nullptr, nullptr);
    }
};

// f(x) = 2 * x: its result in slot -1.
void Doubling(Program &f)
{
    f.Add<CSCodeMulDivMod2>(CSOp_Mul2, At(f.Home(), -1), At(f.Home(), 0));
    f.Add<CSCodeProcReturn>();
}

TEST_F(CSRTStackTest, FunctionResultsAndTheFrameBlockReusedByTheNextCall)
{
    CSFunctionName symbol("twice", nullptr, 1, 0);
    auto f = Subprogram(&symbol, Doubling);
    const DWORD *block = f->GetVarData();
    SetInt(P(1), 21);
    SetInt(P(3), -4);
    Program main(*process);
    for (int call : {0, 1}) {
        main.Add<CSCodeNewProc>(f->GetCurrentUnit());
        main.Add<CSCodeUnaryOp>(CSOp_Move, At(*f, 0), P(1 + 2 * call));
        main.Add<CSCodeCallProc>(f->GetCurrentUnit());
        main.Add<CSCodeDoneFunc1>(P(2 + 2 * call));
    }
    main.Add<CSMiscCode>(CSOp_End);
    EXPECT_EQ(Run(main), nullptr);
    EXPECT_EQ(Int(P(2)), 42);
    EXPECT_EQ(Int(P(4)), -8);
    EXPECT_EQ(f->GetVarData(), block) << "both calls used the installed block";
    EXPECT_TRUE(f->IsFrameFree());
    EXPECT_EQ(CSCurrentStack, nullptr);
}

TEST_F(CSRTStackTest, SixtyFourBitResultsAndOutParametersCopiedBeforeTheDoneCopy)
{
    // procedure split(x : in, big : out physical, y : out): y := x + 1; big := x * 2**40
    CSProcedureName symbol("split", nullptr, 0);
    auto p = Subprogram(&symbol, [](Program &body) {
        CSElabInfo &h = body.Home();
        body.Add<CSCodeUnaryOp>(CSOp_Inc, At(h, 1), At(h, 0));
        body.Add<CSCodeUnaryOp>(CSOp_IntToBigInt, At(h, 2), At(h, 0));
        body.Add<CSCodeBinaryOp>(CSOp_PhysMul, At(h, 2), At(h, 2), At(h, 4));
        body.Add<CSCodeProcReturn>();
    });
    SetBigInt(At(*p, 4), int64_t{1} << 40);
    CSFunctionName bigSymbol("big", nullptr, 1, 0);
    auto big = Subprogram(&bigSymbol, [](Program &body) {
        body.Add<CSCodeUnaryOp>(CSOp_PhysNeg, At(body.Home(), -2), At(body.Home(), 0));
        body.Add<CSCodeProcReturn>();
    });
    SetInt(P(0), 5);
    SetBigInt(P(6), -(int64_t{1} << 35));
    Program main(*process);
    main.Add<CSCodeNewProc>(p->GetCurrentUnit());
    main.Add<CSCodeUnaryOp>(CSOp_Move, At(*p, 0), P(0));
    main.Add<CSCodeCallProc>(p->GetCurrentUnit());
    main.Add<CSCodeUnaryOp>(CSOp_Move, P(1), At(*p, 1)); // OUT parameters first
    main.Add<CSCodeBinaryOp>(CSOp_PhysAdd, P(2), At(*p, 2), P(8));
    // A copy-back pair into another unit: the long form of the result copy.
    main.Add<CSCodeDoneProc>(std::vector<CSCodeDoneProc::CopyBack>{{At(*other, 3), 1}});
    main.Add<CSCodeNewProc>(big->GetCurrentUnit());
    main.Add<CSCodeBinaryOp>(CSOp_PhysAdd, At(*big, 0), P(6), P(8));
    main.Add<CSCodeCallProc>(big->GetCurrentUnit());
    main.Add<CSCodeDoneFunc2>(P(10));
    main.Add<CSMiscCode>(CSOp_End);
    EXPECT_EQ(Run(main), nullptr);
    EXPECT_EQ(Int(P(1)), 6);
    EXPECT_EQ(Int(At(*other, 3)), 6);
    EXPECT_EQ(BigInt(P(2)), 5 * (int64_t{1} << 40));
    EXPECT_EQ(BigInt(P(10)), int64_t{1} << 35);
    EXPECT_TRUE(p->IsFrameFree());
    EXPECT_TRUE(big->IsFrameFree());
}

// fact(n): if n <= 1 then return 1; else return n * fact(n - 1), the inner call a
// recursive call (960) whose result comes back through the copy-back pair (-4, -1).
void FactorialBody(Program &body)
{
    CSElabInfo &h = body.Home();
    CSCodeLabel *recurse = body.NewLabel();
    body.Add<CSCodeBinaryOp>(CSOp_Le, At(h, -2), At(h, 0), At(h, 1));
    body.Add<CSCodeCondJumpZ>(At(h, -2), recurse);
    body.Add<CSCodeUnaryOp>(CSOp_Move, At(h, -1), At(h, 1));
    body.Add<CSCodeProcReturn>();
    body.Place(recurse);
    body.Add<CSCodeBinaryOp>(CSOp_Sub, At(h, -3), At(h, 0), At(h, 1));
    body.Add<CSCodeCallProcRecursive>(h.GetCurrentUnit(), std::vector<short>{0},
                                      std::vector<short>{-3});
    body.Add<CSCodeDoneProc>(std::vector<CSCodeDoneProc::CopyBack>{{At(h, -4), -1}});
    body.Add<CSCodeBinaryOp>(CSOp_Mul, At(h, -1), At(h, 0), At(h, -4));
    body.Add<CSCodeProcReturn>();
}

TEST_F(CSRTStackTest, RecursionGivesEachActivationItsOwnFrame)
{
    CSFunctionName symbol("fact", nullptr, 1, 0);
    auto fact = Subprogram(&symbol, FactorialBody);
    SetInt(At(*fact, 1), 1); // the constant 1
    const DWORD *block = fact->GetVarData();
    for (auto [n, expected] : {std::pair{10, 3628800}, std::pair{1, 1}, std::pair{3, 6}}) {
        SCOPED_TRACE(n);
        SetInt(P(0), n);
        Program main(*process);
        main.Add<CSCodeNewProc>(fact->GetCurrentUnit());
        main.Add<CSCodeUnaryOp>(CSOp_Move, At(*fact, 0), P(0));
        main.Add<CSCodeCallProc>(fact->GetCurrentUnit());
        main.Add<CSCodeDoneFunc1>(P(1));
        main.Add<CSMiscCode>(CSOp_End);
        EXPECT_EQ(Run(main), nullptr);
        EXPECT_EQ(Int(P(1)), expected);
        EXPECT_EQ(fact->GetVarData(), block) << "the first activation's block is back";
        EXPECT_FALSE(fact->HasSavedFrames());
        EXPECT_TRUE(fact->IsFrameFree());
    }
}

// proc down(n): local := n + 1; if n /= 0 then down(n - 1) (a recursive call); wait;
// digits := digits * 10 + local, digits and ten in slots 2 and 3 of the process record.
std::function<void(Program &)> WaitingRecursionBody(CSElabInfo &process)
{
    return [&process](Program &body) {
        CSElabInfo &h = body.Home();
        CSCodeLabel *innermost = body.NewLabel();
        body.Add<CSCodeUnaryOp>(CSOp_Inc, At(h, 1), At(h, 0));
        body.Add<CSCodeCondJumpZ>(At(h, 0), innermost);
        body.Add<CSCodeUnaryOp>(CSOp_Dec, At(h, -3), At(h, 0));
        body.Add<CSCodeCallProcRecursive>(h.GetCurrentUnit(), std::vector<short>{0},
                                          std::vector<short>{-3});
        body.Add<CSCodeDoneProc>();
        body.Place(innermost);
        body.Add<CSMiscCode>(CSOp_Wait);
        body.Add<CSCodeBinaryOp>(CSOp_Mul, At(process, 2), At(process, 2), At(process, 3));
        body.Add<CSCodeBinaryOp>(CSOp_Add, At(process, 2), At(process, 2), At(h, 1));
        body.Add<CSCodeProcReturn>();
    };
}

// Each level of a recursion waits once, innermost first: every resumption goes on in the
// frame of its own level (its local), the return records holding the callers' frames.
// A stack dropped while it waits frees them (the leak check of the sanitizer build).
TEST_F(CSRTStackTest, ARecursionWaitingAtEveryLevelResumesEachInItsOwnFrame)
{
    CSProcedureName symbol("down", nullptr, 0);
    auto down = Subprogram(&symbol, WaitingRecursionBody(*process));
    SetInt(P(3), 10);
    Program main(*process);
    main.Add<CSCodeNewProc>(down->GetCurrentUnit());
    main.Add<CSCodeUnaryOp>(CSOp_Move, At(*down, 0), P(0));
    main.Add<CSCodeCallProc>(down->GetCurrentUnit());
    main.Add<CSCodeDoneProc>();
    main.Add<CSMiscCode>(CSOp_End);
    main.Generate();
    for (auto [n, expected] : {std::pair{2, 123}, std::pair{0, 1}, std::pair{3, 1234}}) {
        SCOPED_TRACE(n);
        SetInt(P(0), n);
        SetInt(P(2), 0);
        CSRTStack *stack = CSRunCode(main.Code(), process.get(), nullptr, nullptr, nullptr);
        for (int level = 0; level <= n; ++level) {
            ASSERT_NE(stack, nullptr) << level;
            stack = CSRunCode(nullptr, nullptr, nullptr, stack, nullptr);
        }
        EXPECT_EQ(stack, nullptr);
        EXPECT_EQ(Int(P(2)), expected);
        EXPECT_FALSE(down->HasSavedFrames());
        EXPECT_TRUE(down->IsFrameFree());
    }
    SetInt(P(0), 2);
    SetInt(P(2), 0);
    CSRTStack *stack = CSRunCode(main.Code(), process.get(), nullptr, nullptr, nullptr);
    stack = CSRunCode(nullptr, nullptr, nullptr, stack, nullptr);
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(Int(P(2)), 1);
    stack->DeleteAll();
}

// proc wait_here(tag): local := tag; wait; out := local + 1 (out in slot 2, the caller
// reads it back)
std::function<void(Program &)> WaitingBody()
{
    return [](Program &body) {
        CSElabInfo &h = body.Home();
        body.Add<CSCodeUnaryOp>(CSOp_Move, At(h, 1), At(h, 0));
        body.Add<CSMiscCode>(CSOp_Wait);
        body.Add<CSCodeUnaryOp>(CSOp_Inc, At(h, 2), At(h, 1));
        body.Add<CSCodeProcReturn>();
    };
}

// A process body: call wait_here(tag); result := out; wait; end.
void CallAndWait(Program &p, CSElabInfo &waiter, const CSEId &tag, const CSEId &result)
{
    p.Add<CSCodeNewProc>(waiter.GetCurrentUnit());
    p.Add<CSCodeUnaryOp>(CSOp_Move, At(waiter, 0), tag);
    p.Add<CSCodeCallProc>(waiter.GetCurrentUnit());
    p.Add<CSCodeUnaryOp>(CSOp_Move, result, At(waiter, 2));
    p.Add<CSCodeDoneProc>();
    p.Add<CSMiscCode>(CSOp_Wait);
    p.Add<CSMiscCode>(CSOp_EndProcess);
}

TEST_F(CSRTStackTest, AWaitInsideAProcedureResumesInTheNextRun)
{
    CSProcedureName symbol("wait_here", nullptr, 0);
    auto waiter = Subprogram(&symbol, WaitingBody());
    auto second = MakeRecord("second", 16);
    SetInt(P(0), 100);
    SetInt(At(*second, 0), 200);
    Program first(*process), other(*second);
    CallAndWait(first, *waiter, P(0), P(1));
    CallAndWait(other, *waiter, At(*second, 0), At(*second, 1));
    other.Generate();

    // Both processes wait inside the procedure, each in an activation of its own.
    CSRTStack *firstStack = Run(first);
    ASSERT_NE(firstStack, nullptr);
    EXPECT_EQ(CSCurrentStack, nullptr) << "a wait clears the globals";
    EXPECT_EQ(CSCurrentElabInfo, nullptr);
    CSRTStack *otherStack = CSRunCode(other.Code(), second.get(), nullptr, nullptr, nullptr);
    ASSERT_NE(otherStack, nullptr);
    EXPECT_TRUE(waiter->HasSavedFrames());

    // The first resumes in its own frame (tag 100), returns and waits in its body.
    EXPECT_EQ(CSRunCode(nullptr, nullptr, nullptr, firstStack, nullptr), nullptr);
    EXPECT_EQ(Int(P(1)), 101);
    EXPECT_EQ(CSRunCode(nullptr, nullptr, nullptr, otherStack, nullptr), nullptr);
    EXPECT_EQ(Int(At(*second, 1)), 201);
    EXPECT_FALSE(waiter->HasSavedFrames());
    EXPECT_TRUE(waiter->IsFrameFree());
}

// The interpreter entry of the processes, noting each run: (code, saved stack).
struct HookedRuns {
    static inline std::vector<std::pair<const short *, CSRTStack *>> calls;

    static CSRTStack *Run(const short *code, CSElabInfo *info, CSRTProcessBase *runFor,
                          CSRTStack *saved, const short *statement)
    {
        calls.push_back({code, saved});
        return CSRunCode(code, info, runFor, saved, statement);
    }
};

TEST_F(CSRTStackTest, TheDynamicProcessResumesThroughItsStack)
{
    CSProcedureName symbol("wait_here", nullptr, 0);
    auto waiter = Subprogram(&symbol, WaitingBody());
    // The body as the process statement leaves it in its record's body section, where
    // the process takes it from.
    auto generateBody = [&] {
        Program body(*process, true);
        CallAndWait(body, *waiter, P(0), P(1));
    };
    generateBody();
    HookedRuns::calls.clear();
    const CSRTCodeRunner previous = std::exchange(CSRTProcess::CodeRunner, &HookedRuns::Run);

    auto *dyn = new CSRTDynProcess(process.get(), static_cast<CSStatement *>(nullptr));
    EXPECT_TRUE(process->IsSectionEmpty(1)) << "the process took the code";
    SetInt(P(0), 7);
    dyn->Run(); // waits inside the procedure and keeps the stack
    ASSERT_EQ(HookedRuns::calls.size(), 1u);
    EXPECT_EQ(HookedRuns::calls[0].first, dyn->GetCodeStart());
    const short *insideResume = dyn->GetResumePoint();
    ASSERT_NE(insideResume, nullptr);
    dyn->Run(); // resumes through the stack, returns and waits in its body
    ASSERT_EQ(HookedRuns::calls.size(), 2u);
    EXPECT_EQ(HookedRuns::calls[1].first, nullptr) << "the stack tells where to go on";
    ASSERT_NE(HookedRuns::calls[1].second, nullptr);
    EXPECT_EQ(Int(P(1)), 8);
    EXPECT_NE(dyn->GetResumePoint(), nullptr);
    EXPECT_NE(dyn->GetResumePoint(), insideResume);

    // A process deleted while it waits inside the procedure frees the stack it keeps
    // (the heap balance of the fixture checks it).
    generateBody();
    auto *deleted = new CSRTDynProcess(process.get(), static_cast<CSStatement *>(nullptr));
    deleted->Run();
    EXPECT_EQ(HookedRuns::calls.back().second, nullptr);
    EXPECT_NE(deleted->GetResumePoint(), nullptr);
    CSRTProcessBase::DeleteAllProcesses();
    CSRTProcess::CodeRunner = previous;
}

// proc inner(a : composite): wait (never resumed here); proc outer(a): inner(a). A process
// body: call the procedure with the array of slot 0 shared into its slot 0, then wait.
void CallSharing(Program &p, CSElabInfo &callee, const CSEId &array)
{
    p.Add<CSCodeNewProc>(callee.GetCurrentUnit());
    p.Add<CSCodeUnaryOp>(CSOp_ShareComposite, At(callee, 0), array);
    p.Add<CSCodeCallProc>(callee.GetCurrentUnit());
    p.Add<CSCodeDoneProc>();
}

// Processes deleted while they wait inside procedures whose composite slots hold an array:
// one through outer into inner, one in inner directly (a second activation of inner, the
// first one's frame saved). Every activation releases its reference once, as its return
// would have; the array is left to its own holder.
TEST_F(CSRTStackTest, AProcessDeletedWhileItWaitsReleasesTheCompositesOfItsActivations)
{
    CSProcedureName innerSymbol("inner", nullptr, 0);
    auto inner = Subprogram(&innerSymbol, [](Program &body) {
        body.Add<CSMiscCode>(CSOp_Wait);
        body.Add<CSCodeProcReturn>();
    });
    CSProcedureName outerSymbol("outer", nullptr, 0);
    auto outer = Subprogram(&outerSymbol, [&inner](Program &body) {
        CallSharing(body, *inner, At(body.Home(), 0));
        body.Add<CSCodeProcReturn>();
    });
    inner->MarkComposite(At(*inner, 0));
    outer->MarkComposite(At(*outer, 0));
    CSRTArray *array = rttest::Ints({{0, 1, 2}}, {4, 5, 6});
    CSFrameSlot::SetObject(SlotOf(P(0)), array);
    auto second = MakeRecord("second", 16);
    CSFrameSlot::SetObject(SlotOf(At(*second, 0)), array);
    array->Ref();

    const std::pair<CSElabInfo *, CSElabInfo *> callers[] = {{process.get(), outer.get()},
                                                             {second.get(), inner.get()}};
    for (auto [record, callee] : callers) {
        Program body(*record, true);
        CallSharing(body, *callee, At(*record, 0));
        body.Add<CSMiscCode>(CSOp_Wait);
        body.Add<CSMiscCode>(CSOp_EndProcess);
        auto *waiting = new CSRTDynProcess(record, static_cast<CSStatement *>(nullptr));
        waiting->Run();
        ASSERT_NE(waiting->GetResumePoint(), nullptr);
    }
    EXPECT_TRUE(inner->HasSavedFrames());
    EXPECT_EQ(array->GetRefCnt(), 5) << "two holders, three activations";

    CSRTProcessBase::DeleteAllProcesses();
    EXPECT_EQ(array->GetRefCnt(), 2);
    EXPECT_EQ(CSFrameSlot::GetObject<CSRTArray>(SlotOf(At(*inner, 0))), nullptr)
        << "the current activation's slot is cleared";
    array->Deref();
    array->Deref(); // the fixture's heap balance sees it freed
}

TEST_F(CSRTStackTest, AStackOfOneWaitIsReleasedAtTheResumption)
{
    Program body(*process);
    body.Add<CSCodeUnaryOp>(CSOp_Inc, P(0), P(0));
    body.Add<CSMiscCode>(CSOp_End);
    body.Generate();
    SetInt(P(0), 41);
    auto *stack = new CSRTStack;
    stack->Push(body.Code(), process->GetVarData(), nullptr, process.get(), 0);
    EXPECT_EQ(CSRunCode(nullptr, nullptr, nullptr, stack, nullptr), nullptr);
    EXPECT_EQ(Int(P(0)), 42); // the fixture's heap balance sees the stack released
}

TEST_F(CSRTStackTest, AReturnWithoutACallEndsTheRun)
{
    Program main(*process);
    main.Add<CSCodeUnaryOp>(CSOp_Inc, P(0), P(0));
    main.Add<CSCodeProcReturn>();
    main.Add<CSCodeUnaryOp>(CSOp_Inc, P(0), P(0));
    main.Add<CSMiscCode>(CSOp_End);
    SetInt(P(0), 0);
    EXPECT_EQ(Run(main), nullptr);
    EXPECT_EQ(Int(P(0)), 1);
    EXPECT_EQ(CSCurrentElabInfo, nullptr);
}

TEST_F(CSRTStackTest, AFunctionEndingWithoutReturnIsReported)
{
    CSFunctionName symbol("no_return", nullptr, 1, 0);
    auto f = Subprogram(&symbol, [](Program &body) { body.Add<CSCodeBadReturn>(); });
    Program main(*process);
    main.Add<CSCodeNewProc>(f->GetCurrentUnit());
    main.Add<CSCodeCallProc>(f->GetCurrentUnit());
    main.Add<CSCodeDoneFunc1>(P(0));
    main.Add<CSMiscCode>(CSOp_End);
    main.Generate();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    try {
        CSRunCode(main.Code(), process.get(), nullptr, nullptr, nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const CSSimException &e) {
        EXPECT_EQ(e.GetKind(), CSSimException::MissingReturn);
        ASSERT_NE(e.GetStack(), nullptr) << "the stack of the failing call";
        EXPECT_EQ(e.GetStack(), CSCurrentStack);
        EXPECT_EQ(CSCurrentElabInfo, f.get());
        EXPECT_EQ(CSRTKernel::SimulationStarted, -1);
        ForgetFailedRun();
    }
    const std::string traceback = testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Exception occurred. Cannot continue simulation\n");
    EXPECT_TRUE(rttest::Contains(
        Output(), "CSSIM0043: Function 'no_return' terminated without executing a RETURN "
                  "statement."));
    EXPECT_TRUE(rttest::Contains(traceback, "        Instance = :no_return:\n"
                                            "        Instance = :proc:\n"));

    // Code that is no subprogram's has no name to report.
    testing::internal::CaptureStdout();
    EXPECT_THROW(CSRTMissingReturnError(process.get()), CSSimException);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(rttest::Contains(Output(), "Function '\?\?unknown\?\?' terminated"));
}

// The WAIT check of a subprogram body: the callers on the stack (bottom first) must be
// the process, then procedures only, and the process one without sensitivity list.
TEST_F(CSRTStackTest, AWaitInASubprogramIsCheckedWithItsReason)
{
    enum class Kind { None, Sensitive, Dynamic };
    CSProcedureName procSymbol("outer_proc", nullptr, 0);
    CSFunctionName funcSymbol("outer_func", nullptr, 1, 0);
    auto proc = Subprogram(&procSymbol, [](Program &body) { body.Add<CSCodeProcReturn>(); });
    auto func = Subprogram(&funcSymbol, [](Program &body) { body.Add<CSCodeProcReturn>(); });
    auto *dynamic = new CSRTDynProcess(process.get(), static_cast<CSStatement *>(nullptr));
    auto *sensitive = new CSRTProcess(other.get(), static_cast<CSStatement *>(nullptr));
    CSElabInfo *const body = process.get();
    constexpr const char *kFunctions = "Call stack must not involve FUNCTION calls";
    struct Case {
        const char *name;
        Kind kind;
        std::vector<CSElabInfo *> callers;
        const char *reason; // null: allowed
    };
    const Case cases[] = {
        {"called by the process", Kind::Dynamic, {body}, nullptr},
        {"through a procedure", Kind::Dynamic, {body, proc.get()}, nullptr},
        {"through a function", Kind::Dynamic, {body, func.get()}, kFunctions},
        {"through a procedure and a function",
         Kind::Dynamic,
         {body, proc.get(), func.get()},
         kFunctions},
        {"below a subprogram of no process", Kind::Dynamic, {proc.get()}, kFunctions},
        {"without callers", Kind::Dynamic, {}, kFunctions},
        {"in a process with a sensitivity list",
         Kind::Sensitive,
         {body},
         "Parent process must not have a sensitivity list"},
        {"outside any process", Kind::None, {body}, "No parent process"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CSRTProcessBase *owner = c.kind == Kind::Dynamic     ? dynamic
                                 : c.kind == Kind::Sensitive ? sensitive
                                                             : nullptr;
        CSRTStack stack;
        for (CSElabInfo *caller : c.callers)
            stack.Push(nullptr, caller->GetVarData(), nullptr, caller, 0);
        const bool allowed = CSRTWaitAllowed(owner, &stack) != 0;
        while (!stack.IsEmpty())
            stack.Pop();
        EXPECT_EQ(allowed, c.reason == nullptr);
        if (allowed)
            continue;
        ClearOutput();
        testing::internal::CaptureStdout();
        try {
            CSRTIllegalWaitError(owner);
            ADD_FAILURE() << "no exception";
        } catch (const CSSimException &e) {
            EXPECT_EQ(e.GetKind(), CSSimException::IllegalWait);
        }
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(rttest::Contains(
            Output(), std::string("CSSIM0012: Illegal use of wait stmt. Reason: ") + c.reason))
            << Output();
    }
    CSRTProcessBase::DeleteAllProcesses();
}

TEST_F(CSRTStackTest, AReturnBeforeTheLastResultWasCopiedIsABrokenStack)
{
    CSFunctionName symbol("twice", nullptr, 1, 0);
    auto f = Subprogram(&symbol, Doubling);
    CSProcedureName outerSymbol("outer", nullptr, 0);
    auto outer = Subprogram(&outerSymbol, [&f](Program &body) {
        body.Add<CSCodeNewProc>(f->GetCurrentUnit());
        body.Add<CSCodeCallProc>(f->GetCurrentUnit());
        body.Add<CSCodeProcReturn>(); // the result copy is missing
    });
    Program main(*process);
    main.Add<CSCodeNewProc>(outer->GetCurrentUnit());
    main.Add<CSCodeCallProc>(outer->GetCurrentUnit());
    main.Add<CSCodeDoneProc>();
    main.Add<CSMiscCode>(CSOp_End);
    main.Generate();
    testing::internal::CaptureStdout();
    EXPECT_THROW(CSRunCode(main.Code(), process.get(), nullptr, nullptr, nullptr), ExitCalled);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(rttest::Contains(out, "Error: Subroutine stack corrupted...aborting\n"));
    EXPECT_TRUE(rttest::Contains(out, "        Instance = :outer:\n"));
    EXPECT_TRUE(rttest::Contains(Output(), "subprogram return error"));
    EXPECT_TRUE(rttest::Contains(Output(), "CSMachine"));
    ForgetFailedRun();
}

TEST_F(CSRTStackTest, FreeListsKeepAHundredOfEachAndRefuseArrays)
{
    const long before = rttest::LiveHeapObjects() - CSRTStack::GetFreeBlocks();
    auto *stack = new CSRTStack;
    for (int i = 0; i < 150; ++i)
        stack->Push(nullptr, nullptr, nullptr, nullptr, 0);
    while (!stack->IsEmpty())
        stack->Pop();
    stack->QuickDelete();
    EXPECT_LE(CSRTStack::GetFreeBlocks(), 200);
    EXPECT_GE(CSRTStack::GetFreeBlocks(), 101) << "100 items and the stack wait for reuse";
    EXPECT_EQ(rttest::LiveHeapObjects() - CSRTStack::GetFreeBlocks(), before)
        << "the items past 100 went back to the heap";

    EXPECT_THROW(CSRTStack::operator new[](2 * sizeof(CSRTStack)), ExitCalled);
    EXPECT_TRUE(rttest::Contains(Output(), "Bad Alloc?"));
    EXPECT_THROW(CSRTStackItem::operator delete[](nullptr), ExitCalled);
    EXPECT_TRUE(rttest::Contains(Output(), "Bad Delete?"));
    EXPECT_TRUE(rttest::Contains(Output(), "CSRTStack"));
}

// A free list over a heap of its own, emptied by the heap's clean-up.
struct Block {
    char bytes[24];
};

TEST_F(CSRTStackTest, ACleanedHeapTakesTheFreeListWithIt)
{
    CSMemoryHeap heap;
    CSMemoryHeap *const global = std::exchange(CSRTMemoryManager::myHeap, &heap);
    {
        CSRTCustomMM<Block> allocator(2);
        void *a = allocator.Allocate();
        void *b = allocator.Allocate();
        void *c = allocator.Allocate();
        allocator.Release(a);
        allocator.Release(b);
        allocator.Release(c); // past the limit: back to the heap
        EXPECT_EQ(allocator.GetFreeCount(), 2);
        testing::internal::CaptureStdout();
        allocator.PrintStats();
        EXPECT_TRUE(rttest::Contains(testing::internal::GetCapturedStdout(),
                                     ", size = 24, Free List = 2\n"));
        heap.CleanHeap(0);
        EXPECT_EQ(allocator.GetFreeCount(), 0) << "no block of the emptied heap is kept";
        void *fresh = allocator.Allocate();
        EXPECT_EQ(heap.MMcheckValidPointer(fresh), 1);
        allocator.Release(fresh);
    }
    CSRTMemoryManager::myHeap = global;
}

} // namespace
