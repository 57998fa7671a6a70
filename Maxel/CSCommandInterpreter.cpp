// The command loop of connected mode, its threads and the run-control commands.
#include "Maxel/CSCommandInterpreter.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <strings.h>
#include <thread>
#include <unistd.h>

#include "Common/CSError.h"
#include "Common/CSFdOStream.h"
#include "Common/CSGlobals.h"
#include "Common/CSPipeRecords.h"
#include "Maxel/CSCommandProtocol.h"
#include "Maxel/CSCommandReader.h"
#include "Maxel/CSWaveProbes.h"
#include "Maxel/CSCoverageUpdate.h"
#include "Maxel/CSElabStart.h"
#include "Maxel/CSFaultGuard.h"
#include "Maxel/CSPelorinFeedback.h"
#include "Maxel/CSSimMain.h"
#include "Platform/CException.h"
#include "VhdlBase/CSNameCacheOwner.h"
#include "VhdlTypes/CSType.h"
#include "VhdlVM/CSMachineFuncs.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSTTable.h"
#include "VhdlVM/CSWaveStrmFile.h"
#include "Zorak/CSCompilerMain.h"
#include "Zorak/CSConsoleEntry.h"

std::atomic<int> DesignElaborated{0};
std::atomic<int> ElabStarted{0};
std::atomic<int> RunActive{0};
std::atomic<int> StopReading{0};
std::atomic<int> Quitting{0};
std::atomic<int> FirstStopNote{1};
std::atomic<CSElabInfo *> InteractiveTop{nullptr};
CSMutex OutputLock;

namespace {

// Only the main thread starts and joins these.
std::thread ElabThread;
std::thread RunThread;

// Set by quit while a run was active: the loop ends without an end-of-command record.
bool EndLoopNow = false;

// A pause request is polled every millisecond for at most 10 s, so that a pause shows at
// once; quit waits less, since the IDE ends the process about a second after quit.
constexpr auto kPausePoll = std::chrono::milliseconds(1);
constexpr auto kPauseWait = std::chrono::seconds(10);
constexpr auto kQuitPauseWait = std::chrono::milliseconds(250);
// An abort waits up to 10 times 10 ms for the run to end.
constexpr int kAbortPolls = 10;
constexpr auto kAbortPoll = std::chrono::milliseconds(10);
// The message of an exception, as long as the report takes.
constexpr size_t kMaxExceptionText = 1023;
// Levels of the traceback unless -maxstack says otherwise.
constexpr int kTracebackLevels = 20;

std::string ExceptionText(const CException &exception)
{
    std::string text = exception.GetErrorMessage().c_str();
    if (text.size() > kMaxExceptionText)
        text.resize(kMaxExceptionText);
    return text;
}

bool IsPaused()
{
    return CSRTKernel::UserBreakInitiated.load(std::memory_order_acquire) >= 2;
}

// Runs the body of a thread of connected mode under the abnormal-end guard: an alternate
// signal stack of its own, and any exception that is not the class library's reported as
// an abnormal end.
template <class Body> void GuardedThread(Body body)
{
    CSThreadSignalStack signalStack;
    try {
        body();
    } catch (...) {
        std::cout.flush();
        CSWriteAbnormalTerminationReport();
        SafeExit(1);
    }
}

void WriteStatusLetterLocked(char letter)
{
    std::cout.flush();
    std::cerr.flush();
    CSCmdStrm.flush();
    CSWaveStrmLocker hold(CSWaveStrm);
    CSWaveStrm << letter << std::endl;
}

// Flushes the list, TEXTIO and VHDL files and the text streams, closes the pipes and
// standard output and error (the IDE's readers see their end), and ends the process at
// once: other threads may still be inside the kernel, so it is not cleaned up.
[[noreturn]] void EndProcess(int status)
{
    FlushOutputFiles();
    {
        CSMutexLocker hold(OutputLock);
        CSCmdStrm.Close();
        CSWaveStrm.Close();
        SetFaultGuardWavePipe(-1);
    }
    std::cout.flush();
    std::cerr.flush();
    close(STDOUT_FILENO);
    close(STDERR_FILENO);
    _exit(status);
}

void ElabThreadBody()
{
    try {
        CSElabInfo *top = ElaborateTopDesign();
        if (!top) {
            if (CSError::ErrorCount > 0)
                std::cout << CSError::ErrorCount << " error(s) occurred, Aborting simulation..."
                          << std::endl;
            SafeExit(1);
        }
        AttachWaveRepository();
        CSReleaseNameCacheOwner();
        InteractiveTop.store(top, std::memory_order_release);
        DesignElaborated.store(1, std::memory_order_release);
        WriteStatusLetter('S');
    } catch (const CException &exception) {
        std::cerr << "Error: maxel: Elaboration failed with exception: " << ExceptionText(exception)
                  << std::endl;
        SafeExit(1);
    }
}

void RunThreadBody()
{
    const long long start = MonotonicMs();
    WriteStatusLetter('R');
    if (CSRTKernel::SimulationStarted <= 0) {
        std::cout << "What the hell happened" << std::endl;
        CSRTKernel::PrepareRun();
    }
    try {
        CSRTKernel::Run();
    } catch (const CException &exception) {
        if (!Quitting.load(std::memory_order_acquire))
            std::cerr << "Error: maxel: Simulation failed with exception: "
                      << ExceptionText(exception) << std::endl;
    }
    CSReleaseNameCacheOwner();
    // Quit aborted the run: it reports itself.
    if (Quitting.load(std::memory_order_acquire)) {
        RunActive.store(0, std::memory_order_release);
        return;
    }
    const int64_t time = CSRTKernel::CurrentTime == CSTimeHigh ? CSRTKernel::PreviousNow
                                                                : CSRTKernel::CurrentTime;
    const bool ended = CSRTKernel::SimulationStarted < 0;
    if (!CSGlobalOptionSilent) {
        std::cout << "Simulation " << (ended ? "ended" : "stopped")
                  << " at: " << CSRTKernel::GetFormattedTime(time, 0).c_str() << std::endl;
        PrintElapsedTime("\nElapsed Time:", MonotonicMs() - start);
    }
    CSRTKernel::WriteTimeToWave('T');
    if (ended)
        UpdateCoverageDatabase(CoverageDbName, CoverageIniName);
    RunActive.store(0, std::memory_order_release);
    WriteStatusLetter(ended ? 'D' : 'S');
}

// RunActive is set before the thread starts, so that a second "run" sees it at once; the
// last run's thread has written its status letter when it is joined.
void StartRunThread()
{
    if (RunThread.joinable())
        RunThread.join();
    CSRTKernel::UserStepType.store(CSRTKernel::SimRun, std::memory_order_relaxed);
    CSRTKernel::UserBreakInitiated.store(0, std::memory_order_relaxed);
    RunActive.store(1, std::memory_order_release);
    RunThread = std::thread([] { GuardedThread(RunThreadBody); });
}

enum class PauseResult { kPaused, kRunEnded, kNotPaused };

// Requests a pause and waits for the interpreter to take it, for the run to end on its own,
// or for the time given to pass.
PauseResult WaitForPause(std::chrono::milliseconds wait)
{
    if (IsPaused())
        return PauseResult::kPaused;
    CSRTKernel::UserBreakInitiated.store(1, std::memory_order_release);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < deadline) {
        if (IsPaused())
            return PauseResult::kPaused;
        if (!RunActive.load(std::memory_order_acquire)) {
            int request = 1;
            CSRTKernel::UserBreakInitiated.compare_exchange_strong(request, 0);
            return PauseResult::kRunEnded;
        }
        std::this_thread::sleep_for(kPausePoll);
    }
    return IsPaused() ? PauseResult::kPaused : PauseResult::kNotPaused;
}

// Lets the paused interpreter go on with the step type given.
void ReleasePause(int stepType)
{
    CSRTKernel::UserStepType.store(stepType, std::memory_order_relaxed);
    CSRTKernel::UserBreakInitiated.store(0, std::memory_order_release);
}

// Quit's end of a running simulation: a paused run is aborted and joined, so that the
// kernel can be cleaned up; one that does not pause ends the process after its files are
// flushed.
void EndRunForQuit()
{
    switch (WaitForPause(kQuitPauseWait)) {
    case PauseResult::kPaused:
        ReleasePause(CSRTKernel::SimAbort);
        break;
    case PauseResult::kRunEnded:
        break;
    case PauseResult::kNotPaused:
        UpdateCoverageDatabase(CoverageDbName, CoverageIniName);
        if (!CSGlobalOptionSilent)
            std::cout << "Note: Maxel Exiting" << std::endl;
        EndProcess(CSError::ErrorCount > 0 ? 1 : 0);
    }
    if (RunThread.joinable())
        RunThread.join();
}

// Joins the threads that have done their work (the elaboration thread once the design is
// there, a run thread once its run is over), so that none is left unjoined when the process
// ends by _exit.
void JoinFinishedThreads()
{
    if (ElabThread.joinable() && DesignElaborated.load(std::memory_order_acquire))
        ElabThread.join();
    if (RunThread.joinable() && !RunActive.load(std::memory_order_acquire))
        RunThread.join();
}

const char *Argument(const CommandLineReader *reader, int index)
{
    return index < reader->count ? reader->fields[index] : nullptr;
}

// The default run: 100 of the larger of the resolution unit and the nanosecond.
int64_t DefaultRunStep()
{
    const int unit = CSResolutionUnitIx > 2 ? CSResolutionUnitIx : 2;
    return 100 * CSTTableResolved[unit].count;
}

} // namespace

void WriteStatusLetter(char letter)
{
    CSMutexLocker hold(OutputLock);
    WriteStatusLetterLocked(letter);
}

int64_t ParseRunArgs(CommandLineReader *reader, int &mode)
{
    mode = kRunTo;
    if (reader->count > 3) {
        MsgWrongArgumentCount.PrintSourceL(kPipeLocation, reader->line, reader->count,
                                           "run [-all | time]");
        return -1;
    }
    if (!IsPaused() && CSRTKernel::SimulationStarted >= 2) {
        std::cerr << "Error: Maxel: Unexpected run command. Simulator already running"
                  << std::endl;
        return -1;
    }
    const int64_t now = CSRTKernel::Now();
    if (now == CSTimeHigh || CSRTKernel::SimulationStarted < 0) {
        std::cerr << "Error: Maxel: Last simulation session already ended. Cannot continue"
                  << std::endl;
        return -1;
    }
    const char *first = Argument(reader, 1);
    if (!first)
        return CSAddTime(now, DefaultRunStep());
    const std::string argument = first;
    if (argument == "-all" || strcasecmp(first, "all") == 0)
        return CSTimeHigh;
    if (argument == "-continue") {
        if (!IsPaused())
            return CSAddTime(now, DefaultRunStep());
        mode = kRunContinue;
        return CSRTKernel::StopAtTime;
    }
    static const struct {
        const char *option;
        int mode;
    } kStepOptions[] = {{"-stepover", kRunStepOver}, {"-next", kRunStepOver},
                        {"-stepinto", kRunStepInto}, {"-step", kRunStepInto},
                        {"-abort", kRunAbort},       {"-stepoutof", kRunStepOut}};
    for (const auto &step : kStepOptions) {
        if (argument == step.option) {
            mode = step.mode;
            return 0;
        }
    }
    std::string text = argument;
    if (const char *second = Argument(reader, 2))
        text += second;
    const int64_t femtoseconds = CSType::ParseTime(text.c_str(), nullptr);
    const int64_t units = femtoseconds > 0 ? CSAdjustToResolution(femtoseconds) : 0;
    return units > 0 ? CSAddTime(now, units) : -1;
}

void CmdElab(CommandLineReader *)
{
    if (ElabStarted.exchange(1)) {
        std::cerr << "Error: Maxel: Unexpected elab command. Elaboration already started"
                  << std::endl;
        return;
    }
    ElabThread = std::thread([] { GuardedThread(ElabThreadBody); });
}

void CmdRun(CommandLineReader *reader)
{
    int mode = kRunTo;
    const int64_t time = ParseRunArgs(reader, mode);
    switch (mode) {
    case kRunStepOver:
    case kRunStepInto:
    case kRunStepOut:
        std::cout << "Error: Cannot use run " << reader->fields[1]
                  << " unless the simulation is at breakpoint or stopped at an assertion"
                  << std::endl;
        WriteStatusLetter('S');
        return;
    case kRunAbort:
        AbortRun(reader);
        return;
    default:
        break;
    }
    if (time <= 0) {
        WriteStatusLetter('S');
        return;
    }
    CSRTKernel::StopAtTime = time;
    StartRunThread();
}

void ContinueRun(CommandLineReader *reader)
{
    int stepType = CSRTKernel::SimRun;
    if (reader->count == 1) {
        std::cout << "Note: Continuing previous run command" << std::endl;
    } else {
        int mode = kRunTo;
        const int64_t time = ParseRunArgs(reader, mode);
        switch (mode) {
        case kRunTo:
            // A run the arguments refuse leaves the paused run where it is.
            if (time <= 0) {
                WriteStatusLetter('S');
                return;
            }
            CSRTKernel::StopAtTime = time;
            break;
        case kRunStepOver:
            stepType = CSRTKernel::SimStepOver;
            break;
        case kRunStepInto:
            stepType = CSRTKernel::SimStepInto;
            break;
        case kRunStepOut:
            stepType = CSRTKernel::SimStepOut;
            break;
        case kRunAbort:
            AbortRun(reader);
            return;
        default: // continue: the stop time stays
            break;
        }
    }
    WriteStatusLetter('R');
    ReleasePause(stepType);
}

void AbortRun(CommandLineReader *reader)
{
    if (CSRTKernel::SimulationStarted >= 0 && IsPaused()) {
        WriteStatusLetter('R');
        ReleasePause(CSRTKernel::SimAbort);
        for (int i = 0; i < kAbortPolls && CSRTKernel::SimulationStarted >= 0; ++i)
            std::this_thread::sleep_for(kAbortPoll);
    }
    CmdQuit(reader);
}

bool PauseSimulation(bool quiet)
{
    if (IsPaused())
        return true;
    const PauseResult result = WaitForPause(kPauseWait);
    if (quiet)
        return result == PauseResult::kPaused;
    switch (result) {
    case PauseResult::kPaused:
        std::cout << "Simulator paused at " << CSRTKernel::GetFormattedTime().c_str()
                  << std::endl;
        CSRTKernel::WriteTimeToWave('T');
        WriteStatusLetter('S');
        return true;
    case PauseResult::kNotPaused:
        CSRTKernel::UserStepType.store(CSRTKernel::SimRun, std::memory_order_relaxed);
        CSRTKernel::UserBreakInitiated.store(0, std::memory_order_release);
        std::cerr << "Error: Unable to stop simulator" << std::endl;
        return false;
    default:
        return false;
    }
}

void CmdQuit(CommandLineReader *)
{
    Quitting.store(1, std::memory_order_release);
    if (!DesignElaborated.load(std::memory_order_acquire)) {
        std::cout << "Note: Maxel Exiting" << std::endl;
        close(STDIN_FILENO);
        StopReading.store(1, std::memory_order_release);
        EndProcess(1);
    }
    const bool runWasActive = RunActive.load(std::memory_order_acquire);
    if (runWasActive)
        EndRunForQuit();
    // The database is merged also under -s: the run's counts are not lost to a quiet quit.
    UpdateCoverageDatabase(CoverageDbName, CoverageIniName);
    if (!CSGlobalOptionSilent)
        std::cout << "Note: Maxel Exiting" << std::endl;
    close(STDIN_FILENO);
    StopReading.store(1, std::memory_order_release);
    Quitting.store(0, std::memory_order_release);
    EndLoopNow = runWasActive;
}

void CmdTraceback(CommandLineReader *reader)
{
    if (!RunActive.load(std::memory_order_acquire) || !IsPaused()) {
        std::cout << "Note: No traceback to print as the simulator is not paused/stopped"
                  << std::endl;
        return;
    }
    static const char *const kUsage = "tb [-maxstack number]";
    int levels = kTracebackLevels;
    if (reader->count == 3) {
        if (std::string(reader->fields[1]) != "-maxstack" ||
            !ParseWholeDecimal(reader->fields[2], levels)) {
            MsgMalformedCommand.PrintSourceL(kPipeLocation, reader->line, kUsage);
            return;
        }
        levels = levels < 1 ? 1 : levels;
    } else if (reader->count != 1) {
        MsgWrongArgumentCount.PrintSourceL(kPipeLocation, reader->line, reader->count, kUsage);
        return;
    }
    // The walk counts its levels from 0.
    CSRTPrintCallStack(std::cout, levels - 1, "==> ");
}

void CommandLoop(std::istream &input)
{
    CommandLineReader reader;
    while (!EndLoopNow && ReadCommandLine(reader, input, StopReading)) {
        if (reader.IsEndOfSession())
            break;
        if (reader.count == 0)
            continue;
        JoinFinishedThreads();
        const CommandOutcome outcome = DispatchCommand(&reader);
        if (outcome == CommandOutcome::kEndLoop || EndLoopNow)
            break;
        if (outcome == CommandOutcome::kReply && !WriteEndOfCommand())
            break;
    }
}

void RunInteractive()
{
    RunActive = 0;
    StopReading = 0;
    std::signal(SIGPIPE, SIG_IGN);
    InstallConnectedFaultGuard();
    CSRTKernel::GuiInteract = &PelorinFeedback;
    PrepareCommandTable();
    CSSetSafeExitFunc(SafeExit);
    CommandLoop(std::cin);
    // The input ended with a run going on: it ends as quit would end it.
    if (RunActive.load(std::memory_order_acquire)) {
        Quitting.store(1, std::memory_order_release);
        EndRunForQuit();
        Quitting.store(0, std::memory_order_release);
    }
    if (RunThread.joinable())
        RunThread.join();
    if (ElabThread.joinable())
        ElabThread.join();
    CSMutexLocker hold(OutputLock);
    CSCmdStrm.Close();
    CSWaveStrm.Close();
    SetFaultGuardWavePipe(-1);
}

void SafeExit(int status)
{
    UpdateCoverageDatabase(CoverageDbName, CoverageIniName);
    WriteStatusLetter('D');
    EndProcess(status);
}
