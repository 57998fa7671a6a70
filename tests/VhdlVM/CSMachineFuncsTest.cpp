// Statement markers and stepping: where step over, step into and step out pause, a pause
// request held across a call, terminate, breakpoint markers with their message, a run
// without a controller, the statement lookup and the call-stack reports, with a front
// end that answers every stop at once on the simulation thread; then markers registered
// in the debug line table, coverage counts of a loop, and a run thread steered by a
// controller thread (pause, breakpoint set through the line table, step over a call,
// step into and out of it, terminate).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

#include "Common/CSGlobals.h"
#include "SourceFileTestKit.h"
#include "VMTestKit.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/CSSymbol.h"
#include "VhdlStmt/CSStatement.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlVM/CSMachineFuncs.h"
#include "VhdlVM/CSRTAccess.h"
#include "VhdlVM/CSRTDebugFile.h"
#include "VhdlVM/CSRTFile.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSSimException.h"

namespace {

using namespace vmtest;
using rttest::SourceNumber;

using Clock = std::chrono::steady_clock;

// The line of the statement or declaration that the current marker marks; 0 for none.
int CurrentLine()
{
    CSSymbol *symbol = nullptr;
    if (const CSStatement *statement = CSRTGetCurrentStatement(&symbol))
        return statement->GetLineNo();
    return symbol ? symbol->GetLineNo() : 0;
}

// A front end that records every stop and releases it at once with the next step of its
// script (run on when the script is done).
class ScriptedFrontEnd : public CSGuiFeedBack {
public:
    std::deque<CSRTKernel::CSSimRunType> steps;
    std::vector<int> stops;
    std::vector<std::string> messages;
    std::function<void()> onStop; // looks at the stopped simulation before it goes on
    int active = 1;

    int IsActive() override { return active; }
    unsigned GetRegionHandle(CSElabInfo *) override { return 77; }
    void ReportStop(const char *message) override
    {
        stops.push_back(CurrentLine());
        messages.push_back(message ? message : "");
        EXPECT_EQ(CSRTKernel::UserBreakInitiated, 2);
        if (onStop)
            onStop();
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
    ForgetFailedRun();
}

TEST_F(SteppingTest, WhatTheCodeWroteIsInItsFilesWhenItStops)
{
    korvantest::TempDir dir;
    const std::string path = dir.File("trace.txt");
    auto *file = new CSRTFile(path.c_str(), CSRTFile_Write);
    delete CSRTFile::WriteLine(file, nullptr); // an empty line, still in the file's buffer
    std::vector<std::string> seen;
    frontEnd.onStop = [&] {
        std::ifstream in(path, std::ios::binary);
        seen.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    CSRTKernel::UserBreakInitiated = 1;
    EXPECT_EQ(RunProcess({CSRTKernel::SimStepOver}), (Stops{10, 11}));
    EXPECT_EQ(seen, (std::vector<std::string>{"\n", "\n"}));
    CSRTFile::CloseAll();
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

TEST_F(SteppingTest, AFusedMarkerPausesBeforeItsInstructionRuns)
{
    auto process = MakeRecord("proc", 4);
    Program p(*process);
    p.Add<CSCodeLineMarker>(Line(30));
    p.Add<CSCodeUnaryOp>(CSOp_Inc, At(*process, 0), At(*process, 0));
    p.Add<CSCodeLineMarker>(Line(31));
    p.Add<CSCodeBinaryOp>(CSOp_Add, At(*process, 0), At(*process, 0), At(*process, 0));
    p.Add<CSCodeLineMarker>(Line(32));
    p.Add<CSMiscCode>(CSOp_End);
    p.Generate();
    std::vector<short> code = p.CodeWords();
    ASSERT_EQ(code[0], CSOp_MarkedInc) << p.Disassembly();
    ASSERT_EQ(code[8], CSOp_MarkedAdd) << p.Disassembly();
    ASSERT_EQ(code[17], CSOp_Marker) << p.Disassembly(); // an end has no fused form
    SetInt(At(*process, 0), 5);
    std::vector<int> seen;
    frontEnd.onStop = [&] { seen.push_back(Int(At(*process, 0))); };
    frontEnd.steps = {CSRTKernel::SimStepOver, CSRTKernel::SimStepOver};
    CSRTKernel::UserBreakInitiated = 1;
    CSRunCode(code.data(), process.get(), nullptr, nullptr, nullptr);
    EXPECT_EQ(frontEnd.stops, (Stops{30, 31, 32}));
    EXPECT_EQ(seen, (std::vector<int>{5, 6, 12}));
    EXPECT_EQ(Int(At(*process, 0)), 12);

    // With a breakpoint in place of the fused form the instruction after it runs as well.
    frontEnd.stops.clear();
    frontEnd.steps.clear();
    code[8] = CSOp_BreakMarker;
    SetInt(At(*process, 0), 5);
    CSRunCode(code.data(), process.get(), nullptr, nullptr, nullptr);
    EXPECT_EQ(frontEnd.stops, (Stops{31}));
    EXPECT_EQ(Int(At(*process, 0)), 12);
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
    // Each level is named by its place in the hierarchy.
    auto f = MakeRecord("f", 4);
    auto g = MakeRecord("g", 4);
    process->SetHierParent(nullptr, "proc");
    f->SetHierParent(process.get(), "f");
    g->SetHierParent(f.get(), "g");
    CSRTStack stack;
    stack.Push(nullptr, nullptr, p.Code(), process.get(), 0);
    stack.Push(nullptr, nullptr, nullptr, f.get(), 0);
    CSCurrentStatement = p.Code();
    CSCurrentElabInfo = g.get();
    std::ostringstream one, all;
    CSRTPrintCallStack(one, 0, "> ", &stack);
    EXPECT_EQ(one.str(), "        Instance = :proc:f:g:\n> ...\n");
    CSRTPrintCallStack(all, 20, nullptr, &stack);
    EXPECT_EQ(all.str(), "        Instance = :proc:f:g:\n"
                         "        Instance = :proc:f:\n"
                         "        Instance = :proc:\n");

    std::ostringstream compact;
    EXPECT_EQ(CSRTPrintCallStackCompact(compact, 20, '|', "S", &stack), 3);
    EXPECT_EQ(compact.str(), "S|:proc:f:g:|77|65535|40\nS|:proc:f:|77\nS|:proc:|77|65535|40\n");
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

// A statement on a line of a source file, as the analyser makes them.
class LineStatement : public CSStatement {
public:
    LineStatement() : CSStatement(nullptr, nullptr) {}
};

std::unique_ptr<CSStatement> StatementAt(int file, int line)
{
    int scannerLine = line;
    int *const savedLine = std::exchange(CSSymTable::CSLexerLineNum, &scannerLine);
    const int savedSource = std::exchange(CSDesignUnit::m_nCurrentSource, file);
    auto statement = std::make_unique<LineStatement>();
    CSSymTable::CSLexerLineNum = savedLine;
    CSDesignUnit::m_nCurrentSource = savedSource;
    return statement;
}

// A design of one process and one procedure, with coverage counts:
//   10  sum := 0
//   11  for i in 1 to 5 loop
//   12      sum := sum + i
//   13      p(i)                 -- p: 20 last := i; 21 calls := calls + 1
//   14  end loop; done := 1
class Design {
public:
    explicit Design(const char *fileName) : m_file(SourceNumber(fileName))
    {
        const int coverage = std::exchange(CSGlobalOptionCoverage, 1);
        BuildProcedure();
        BuildProcess();
        CSGlobalOptionCoverage = coverage;
    }

    CSEId V(int slot) const { return At(*m_process, slot); }
    CSEId PV(int slot) const { return At(*m_procedure, slot); }
    const short *Code() { return m_body->Code(); }
    CSElabInfo *Process() { return m_process.get(); }
    CSRTDebugFile *File() { return CSRTDebugFile::GetDbgFileInfoById(m_file); }
    int Count(int line) { return static_cast<int>(File()->FindCode(line)->GetExecCount()); }

    // Writes 973 (on) or 972 (off) into every marker of the line, as the front end does
    // (the line table hands out the markers read-only).
    void SetBreakpoint(int line, bool on)
    {
        CSRTDbgLineInfo *record = File()->FindClosestCode(line);
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(record->GetLineNum(), line);
        for (int i = 0; i < record->GetNumMarkers(); ++i)
            *const_cast<short *>(record->GetMarkerAt(i)) =
                static_cast<short>(on ? CSOp_BreakMarker : CSOp_Marker);
    }

private:
    CSStatement *Statement(int line)
    {
        m_statements.push_back(StatementAt(m_file, line));
        return m_statements.back().get();
    }

    void BuildProcedure()
    {
        m_procedure = MakeRecord("p", 4);
        m_procedure->SetSubprogram(&m_symbol);
        Program body(*m_procedure, true);
        body.Add<CSCodeLineMarker>(Statement(20));
        body.Add<CSCodeUnaryOp>(CSOp_Move, PV(1), PV(0));
        body.Add<CSCodeLineMarker>(Statement(21));
        body.Add<CSCodeUnaryOp>(CSOp_Inc, PV(2), PV(2));
        body.Add<CSCodeProcReturn>();
        body.Generate();
    }

    void BuildProcess()
    {
        m_process = MakeRecord("proc", 8);
        SetRange(V(4), 1, 1, 5);
        m_body = std::make_unique<Program>(*m_process, true);
        Program &p = *m_body;
        p.Add<CSCodeLineMarker>(Statement(10));
        p.Add<CSCodeUnaryOp>(CSOp_Move, V(0), V(7)); // slot 7 holds 0
        p.Add<CSCodeLineMarker>(Statement(11));
        CSCodeLabel *exit = p.NewLabel();
        p.Add<CSCodeForRange>(V(1), V(4), exit);
        CSCodeLabel *loop = p.PlaceNew();
        p.Add<CSCodeLineMarker>(Statement(12));
        p.Add<CSCodeBinaryOp>(CSOp_Add, V(0), V(0), V(1));
        p.Add<CSCodeLineMarker>(Statement(13));
        p.Add<CSCodeNewProc>(m_procedure->GetCurrentUnit());
        p.Add<CSCodeUnaryOp>(CSOp_Move, PV(0), V(1));
        p.Add<CSCodeCallProc>(m_procedure->GetCurrentUnit());
        p.Add<CSCodeDoneProc>();
        p.Add<CSCodeForNext>(V(1), V(4), loop);
        p.Place(exit);
        p.Add<CSCodeLineMarker>(Statement(14));
        p.Add<CSCodeUnaryOp>(CSOp_Inc, V(2), V(2));
        p.Generate();
    }

    int m_file;
    CSProcedureName m_symbol{"p", nullptr, 0};
    std::vector<std::unique_ptr<CSStatement>> m_statements;
    std::unique_ptr<CSElabInfo> m_procedure;
    std::unique_ptr<CSElabInfo> m_process;
    std::unique_ptr<Program> m_body;
};

// The line tables go with each test's design.
class CSBreakpoints : public VMTest {
protected:
    void TearDown() override
    {
        CSRTDebugFile::DeleteAll();
        VMTest::TearDown();
    }
};

TEST_F(CSBreakpoints, MarkersAreRegisteredAndCountTheLoopTrips)
{
    Design design("coverage_loop.vhd");
    CSRTDebugFile *file = design.File();
    ASSERT_NE(file, nullptr);
    std::vector<int> lines;
    for (int i = 0; i < file->GetNumLines(); ++i)
        lines.push_back(file->GetLineInfo(i)->GetLineNum());
    EXPECT_EQ(lines, (std::vector<int>{10, 11, 12, 13, 14, 20, 21}));
    // Each marker names its line's record in its last two words and is counted after.
    const short *marker = design.File()->FindCode(12)->GetMarkerAt(0);
    EXPECT_EQ(marker[0], CSOp_Marker);
    EXPECT_EQ(marker[5], CSOp_CountLine);

    CSRunCode(design.Code(), design.Process(), nullptr, nullptr, nullptr);
    EXPECT_EQ(Int(design.V(0)), 15);
    for (auto [line, count] :
         {std::pair{10, 1}, {11, 1}, {12, 5}, {13, 5}, {14, 1}, {20, 5}, {21, 5}})
        EXPECT_EQ(design.Count(line), count) << "line " << line;
}

// The front end of the controller thread: stops are reported on the run thread and
// handed over under a lock; breakpoints stop whenever their marker is reached.
class ControllerFrontEnd : public CSGuiFeedBack {
public:
    std::atomic<int> active{1};

    int IsActive() override { return active.load(); }
    unsigned GetRegionHandle(CSElabInfo *) override { return 1; }
    void ReportStop(const char *message) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stops.push_back({CurrentLine(), message ? message : ""});
        m_changed.notify_all();
    }
    int CheckBreakPoint(CSRTDbgLineInfo *, const char **command) override
    {
        *command = "breakpoint";
        return 1;
    }

    struct Stop {
        int line;
        std::string message;
    };
    // The next stop, once the run thread has paused there; line 0 after the watchdog's
    // time without one.
    Stop NextStop()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        if (!m_changed.wait_for(hold, std::chrono::seconds(20),
                                [this] { return m_taken < m_stops.size(); }))
            return {0, "no stop"};
        const Stop stop = m_stops[m_taken++];
        hold.unlock();
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (CSRTKernel::UserBreakInitiated.load(std::memory_order_acquire) != 2) {
            if (Clock::now() > deadline)
                return {0, "not paused"};
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return stop;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Stop> m_stops;
    size_t m_taken = 0;
};

TEST_F(CSBreakpoints, AControllerThreadSteersTheRunThread)
{
    Design design("two_threads.vhd");
    ControllerFrontEnd frontEnd;
    CSRTKernel::GuiInteract = &frontEnd;
    CSRTKernel::UserStepType = CSRTKernel::SimRun;
    CSRTKernel::SimulationStarted = 2;

    // The pause is requested before the run starts: it stops at the first statement.
    CSRTKernel::BreakSimulator();
    std::atomic<int> caughtKind{-1};
    testing::internal::CaptureStderr();
    std::thread run([&] {
        try {
            CSRunCode(design.Code(), design.Process(), nullptr, nullptr, nullptr);
        } catch (const CSSimException &e) {
            caughtKind = e.GetKind();
        }
    });

    using K = CSRTKernel;
    ControllerFrontEnd::Stop stop = frontEnd.NextStop();
    EXPECT_EQ(stop.line, 10);

    // A breakpoint on the call, set through the line table while paused; the run stops
    // there with the breakpoint's message.
    design.SetBreakpoint(13, true);
    K::SimulatorContinue(K::SimRun);
    stop = frontEnd.NextStop();
    EXPECT_EQ(stop.line, 13);
    EXPECT_EQ(stop.message, "breakpoint");
    EXPECT_EQ(Int(design.PV(2)), 0) << "the procedure has not run yet";
    design.SetBreakpoint(13, false);

    // Step over: the procedure runs whole; the next stop is the caller's next statement.
    K::SimulatorContinue(K::SimStepOver);
    stop = frontEnd.NextStop();
    EXPECT_EQ(stop.line, 12);
    EXPECT_EQ(Int(design.PV(2)), 1);
    EXPECT_EQ(Int(design.PV(1)), 1);

    // Step into the call and out of it again.
    K::SimulatorContinue(K::SimStepInto);
    EXPECT_EQ(frontEnd.NextStop().line, 13);
    K::SimulatorContinue(K::SimStepInto);
    EXPECT_EQ(frontEnd.NextStop().line, 20);
    K::SimulatorContinue(K::SimStepOut);
    EXPECT_EQ(frontEnd.NextStop().line, 12);
    EXPECT_EQ(Int(design.PV(2)), 2);

    // Terminate.
    K::SimulatorContinue(K::SimAbort);
    frontEnd.active = 0; // should anything still wait, it runs on
    run.join();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Exception occurred. Cannot continue simulation\n");
    EXPECT_EQ(caughtKind, CSSimException::UserTerminate);
    EXPECT_EQ(K::SimulationStarted, -1);
    EXPECT_EQ(K::UserBreakInitiated, 0);
    EXPECT_EQ(design.Count(12), 2) << "the third trip ended in the pause of its marker";

    ForgetFailedRun();
    K::GuiInteract = nullptr;
}

TEST_F(CSBreakpoints, RunTimeErrorsNameTheStatementAndItsCallers)
{
    const int file = SourceNumber("run_time_error.vhd");
    const std::string name = CSDesignUnit::SourceNoToSourceFile(static_cast<unsigned>(file));
    std::unique_ptr<CSStatement> call = StatementAt(file, 4);
    std::unique_ptr<CSStatement> division = StatementAt(file, 9);
    CSFunctionName symbol("divide", nullptr, 1, 0);
    auto f = MakeRecord("divide", 4);
    f->SetSubprogram(&symbol);
    f->SetHierParent(nullptr, "divide");
    Program body(*f, true);
    body.Add<CSCodeLineMarker>(division.get());
    body.Add<CSCodeBinaryOp>(CSOp_Div, At(*f, -1), At(*f, 0), At(*f, 1));
    body.Add<CSCodeProcReturn>();
    body.Generate();
    auto process = MakeRecord("proc", 4);
    process->SetHierParent(nullptr, "proc");
    Program p(*process);
    p.Add<CSCodeLineMarker>(call.get());
    p.Add<CSCodeNewProc>(f->GetCurrentUnit());
    p.Add<CSCodeCallProc>(f->GetCurrentUnit());
    p.Add<CSCodeDoneFunc1>(At(*process, 0));
    p.Add<CSMiscCode>(CSOp_End);
    p.Generate();

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_THROW(CSRunCode(p.Code(), process.get(), nullptr, nullptr, nullptr), CSSimException);
    const std::string traceback = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(rttest::Contains(Output(), "Error: CSSIM0025: " + name +
                                               ": (line 9): Math error: Divide by zero"));
    EXPECT_EQ(traceback, "    At " + name + ": (line 9)\n        Instance = :divide:\n    At " +
                             name + ": (line 4)\n        Instance = :proc:\n");
    ForgetFailedRun();
}

TEST(CSOpcodeText, OpcodesAsDecimalText)
{
    EXPECT_STREQ(GetOpcodeText(976), "976");
    EXPECT_STREQ(GetOpcodeText(0), "0");
    EXPECT_STREQ(GetOpcodeText(-1), "BadInstr");
    EXPECT_STREQ(GetOpcodeText(CSOp_MarkedLoad), "978");
    EXPECT_STREQ(GetOpcodeText(kCSOpcodeCount), "BadInstr");
}

} // namespace
