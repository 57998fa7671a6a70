// Statement markers and stepping: where step over, step into and step out pause, a pause
// request held across a call, terminate, breakpoint markers with their message, a run
// without a controller, the statement lookup and the call-stack reports, with a front
// end that answers every stop at once on the simulation thread.
#include <gtest/gtest.h>

#include <deque>
#include <sstream>

#include "VMTestKit.h"
#include "VhdlBase/CSSymbol.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlVM/CSMachineFuncs.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSSimException.h"

namespace {

using namespace vmtest;

// The line of the declaration that the current marker marks; 0 for none.
int CurrentLine()
{
    CSSymbol *symbol = nullptr;
    CSRTGetCurrentStatement(&symbol);
    return symbol ? symbol->GetLineNo() : 0;
}

// A front end that records every stop and releases it at once with the next step of its
// script (run on when the script is done).
class ScriptedFrontEnd : public CSGuiFeedBack {
public:
    std::deque<CSRTKernel::CSSimRunType> steps;
    std::vector<int> stops;
    std::vector<std::string> messages;
    int active = 1;

    int IsActive() override { return active; }
    unsigned GetRegionHandle(CSElabInfo *) override { return 77; }
    void ReportStop(const char *message) override
    {
        stops.push_back(CurrentLine());
        messages.push_back(message ? message : "");
        EXPECT_EQ(CSRTKernel::UserBreakInitiated, 2);
        if (!active)
            return; // nobody to release the pause
        CSRTKernel::CSSimRunType step = CSRTKernel::SimRun;
        if (!steps.empty()) {
            step = steps.front();
            steps.pop_front();
        }
        CSRTKernel::SimulatorContinue(step);
    }
    int CheckBreakPoint(CSRTDbgLineInfo *, const char **command) override
    {
        *command = "breakpoint 1";
        return 1;
    }
};

class SteppingTest : public VMTest {
protected:
    void SetUp() override
    {
        VMTest::SetUp();
        CSRTKernel::GuiInteract = &frontEnd;
        CSRTKernel::UserBreakInitiated = 0;
        CSRTKernel::UserStepType = CSRTKernel::SimRun;
    }
    void TearDown() override
    {
        CSRTKernel::GuiInteract = nullptr;
        CSRTKernel::UserBreakInitiated = 0;
        CSRTKernel::UserStepType = CSRTKernel::SimRun;
        VMTest::TearDown();
    }

    // A declaration on that line, to be marked.
    CSSymbol *Line(int line)
    {
        symbols.emplace_back(CSSymbol::MakeSpecialSymbol("decl"));
        symbols.back()->SetLineNo(line);
        return symbols.back().get();
    }

    // f: line 20; y := 1; line 21; y := 2; return.
    std::unique_ptr<CSElabInfo> Callee()
    {
        auto f = MakeRecord("f", 4);
        f->SetSubprogram(&fSymbol);
        Program body(*f, true);
        body.Add<CSCodeLineMarker>(Line(20));
        body.Add<CSCodeUnaryOp>(CSOp_Move, At(*f, 0), At(*f, 1));
        body.Add<CSCodeLineMarker>(Line(21));
        body.Add<CSCodeUnaryOp>(CSOp_Move, At(*f, 0), At(*f, 2));
        body.Add<CSCodeProcReturn>();
        body.Generate();
        return f;
    }

    // The process: [line 10;] call f; line 11; x := 2; line 12; end. Returns the stops.
    std::vector<int> RunProcess(std::deque<CSRTKernel::CSSimRunType> steps, bool firstMarker = true)
    {
        frontEnd.steps = std::move(steps);
        frontEnd.stops.clear();
        auto f = Callee();
        auto process = MakeRecord("proc", 4);
        Program p(*process);
        if (firstMarker)
            p.Add<CSCodeLineMarker>(Line(10));
        p.Add<CSCodeNewProc>(f->GetCurrentUnit());
        p.Add<CSCodeCallProc>(f->GetCurrentUnit());
        p.Add<CSCodeDoneProc>();
        p.Add<CSCodeLineMarker>(Line(11));
        p.Add<CSCodeUnaryOp>(CSOp_Move, At(*process, 0), At(*process, 1));
        p.Add<CSCodeLineMarker>(Line(12));
        p.Add<CSMiscCode>(CSOp_End);
        p.Generate();
        m_code = p.CodeWords();
        CSRunCode(m_code.data(), process.get(), nullptr, nullptr, nullptr);
        return frontEnd.stops;
    }

    ScriptedFrontEnd frontEnd;
    CSProcedureName fSymbol{"f", nullptr, 0};
    std::vector<std::unique_ptr<CSSymbol>> symbols;
    std::vector<short> m_code;
};

using Stops = std::vector<int>;

TEST_F(SteppingTest, StepsPauseAtTheNextMarkerOfTheirLevel)
{
    using K = CSRTKernel;
    struct Case {
        const char *name;
        std::deque<K::CSSimRunType> steps;
        Stops stops;
    };
    const Case cases[] = {
        {"step over the call", {K::SimStepOver, K::SimStepOver}, {10, 11, 12}},
        {"step into the call and back out of it",
         {K::SimStepInto, K::SimStepInto, K::SimStepInto},
         {10, 20, 21, 11}},
        {"step out of the callee", {K::SimStepInto, K::SimStepOut}, {10, 20, 11}},
        {"step out with no call active", {K::SimStepOut}, {10, 11}},
        {"run on", {K::SimRun}, {10}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CSRTKernel::UserBreakInitiated = 1;
        EXPECT_EQ(RunProcess(c.steps), c.stops);
        EXPECT_EQ(CSRTKernel::UserBreakInitiated, 0);
    }
}

TEST_F(SteppingTest, APauseRequestedAtACallWaitsForTheCallersNextMarker)
{
    CSRTKernel::UserBreakInitiated = 1; // requested before the call, the first statement
    EXPECT_EQ(RunProcess({}, false), (Stops{11}));
}

TEST_F(SteppingTest, TerminateAtAPauseEndsTheRun)
{
    CSRTKernel::UserBreakInitiated = 1;
    testing::internal::CaptureStderr();
    try {
        RunProcess({CSRTKernel::SimAbort});
        ADD_FAILURE() << "no exception";
    } catch (const CSSimException &e) {
        EXPECT_EQ(e.GetKind(), CSSimException::UserTerminate);
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(CSRTKernel::SimulationStarted, -1);
    CSRTKernel::SimulationStarted = 0;
}

TEST_F(SteppingTest, ABreakpointMarkerAsksTheFrontEnd)
{
    auto process = MakeRecord("proc", 4);
    Program p(*process);
    p.Add<CSCodeLineMarker>(Line(30));
    p.Add<CSCodeLineMarker>(Line(31));
    p.Add<CSMiscCode>(CSOp_End);
    p.Generate();
    std::vector<short> code = p.CodeWords();
    code[0] = CSOp_BreakMarker;
    frontEnd.steps = {CSRTKernel::SimStepOver};
    CSRunCode(code.data(), process.get(), nullptr, nullptr, nullptr);
    EXPECT_EQ(frontEnd.stops, (Stops{30, 31}));
    EXPECT_EQ(frontEnd.messages, (std::vector<std::string>{"breakpoint 1", ""}))
        << "the message goes with the first stop only";
}

TEST_F(SteppingTest, WithoutAControllerAPauseRunsOn)
{
    for (bool installed : {false, true}) {
        SCOPED_TRACE(installed ? "inactive front end" : "no front end");
        CSRTKernel::GuiInteract = installed ? &frontEnd : nullptr;
        frontEnd.active = 0;
        CSRTKernel::UserBreakInitiated = 1;
        CSRTKernel::UserStepType = CSRTKernel::SimStepInto;
        RunProcess({});
        EXPECT_EQ(CSRTKernel::UserBreakInitiated, 0);
        EXPECT_EQ(CSRTKernel::UserStepType, CSRTKernel::SimRun);
    }
}

TEST_F(SteppingTest, StatementsAndCallStacksOfTheRunningCode)
{
    // A marker of a declaration hands the symbol back; a marker of nothing and a word
    // that is not a marker give nothing.
    auto process = MakeRecord("proc", 4);
    Program p(*process);
    p.Add<CSCodeLineMarker>(Line(40));
    p.Add<CSMiscCode>(CSOp_End);
    p.Generate();
    CSSymbol *symbol = reinterpret_cast<CSSymbol *>(1);
    EXPECT_EQ(CSRTGetCurrentStatement(&symbol, p.Code()), nullptr);
    EXPECT_EQ(symbol, symbols.back().get());
    const short notAMarker[] = {CSOp_Nop, 0, 0, 0, 0};
    EXPECT_EQ(CSRTGetCurrentStatement(&symbol, notAMarker), nullptr);
    EXPECT_EQ(symbol, nullptr);
    CSCurrentStatement = nullptr;
    EXPECT_EQ(CSRTGetCurrentStatement(nullptr), nullptr);

    // Three levels: the running one and two callers; at most one level and the "..."
    // line after it, or everything.
    auto f = MakeRecord("f", 4);
    auto g = MakeRecord("g", 4);
    CSRTStack stack;
    stack.Push(nullptr, nullptr, p.Code(), process.get(), 0);
    stack.Push(nullptr, nullptr, nullptr, f.get(), 0);
    CSCurrentStatement = p.Code();
    CSCurrentElabInfo = g.get();
    std::ostringstream one, all;
    CSRTPrintCallStack(one, 0, "> ", &stack);
    EXPECT_EQ(one.str(), "        Instance = g\n> ...\n");
    CSRTPrintCallStack(all, 20, nullptr, &stack);
    EXPECT_EQ(all.str(), "        Instance = g\n"
                         "        Instance = f\n"
                         "        Instance = proc\n");

    std::ostringstream compact;
    EXPECT_EQ(CSRTPrintCallStackCompact(compact, 20, '|', "S", &stack), 3);
    EXPECT_EQ(compact.str(), "S|g|77|65535|40\nS|f|77\nS|proc|77|65535|40\n");
    std::ostringstream cut;
    EXPECT_EQ(CSRTPrintCallStackCompact(cut, 1, '|', "S", &stack), 1);
    CSRTKernel::GuiInteract = nullptr;
    std::ostringstream none;
    EXPECT_EQ(CSRTPrintCallStackCompact(none, 20, '|', "S", &stack), 0);
    EXPECT_EQ(none.str(), "");
    EXPECT_EQ(std::string(CSRTGetInstanceName(nullptr)), "Not Available");
    while (!stack.IsEmpty())
        stack.Pop();
    CSCurrentStatement = nullptr;
    CSCurrentElabInfo = nullptr;
}

TEST(CSOpcodeText, OpcodesAsDecimalText)
{
    EXPECT_STREQ(GetOpcodeText(976), "976");
    EXPECT_STREQ(GetOpcodeText(0), "0");
    EXPECT_STREQ(GetOpcodeText(-1), "BadInstr");
    EXPECT_STREQ(GetOpcodeText(977), "BadInstr");
}

} // namespace
