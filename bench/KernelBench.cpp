// The simulation kernel's costs: transactions through the event queue (made, queued,
// matured, handed to the driver and the signal through the harness's tracing helper or the
// signal's own quick helper), against a plain ordered multimap of the same transactions;
// a clock waking 2,000 processes every cycle; a 1,000-element std_logic_vector that one
// process assigns every cycle, through its accelerated driver or through the elements'
// drivers.
#include <benchmark/benchmark.h>

#include <map>
#include <vector>

#include "KernelHarness.h"
#include "VhdlVM/CSTTable.h"

namespace {

using kerneltest::ns;

constexpr int kDrivers = 1000;
constexpr int kSteps = 1000; // kDrivers * kSteps = 10^6 transactions

// Every driver projects one transaction per step, spread over `spread` future times;
// the queue matures one time after the other.
void RunQueue(benchmark::State &state, const std::vector<CSRTDriver *> &drivers)
{
    const int spread = static_cast<int>(state.range(0));
    for (auto _ : state) {
        CSRTKernel::CurrentTime = 0;
        for (int step = 0; step < kSteps; ++step) {
            for (int i = 0; i < kDrivers; ++i)
                drivers[i]->AddWaveT(step, 1 + (i % spread));
            ++CSRTKernel::CurrentTime;
            CSRTWaveBase::Update();
            CSRTSignal::ClearAllSigActivity();
        }
        CSRTKernel::CurrentTime = CSTimeHigh - 1;
        CSRTWaveBase::Update(); // what is still pending
    }
    state.SetItemsProcessed(state.iterations() * kDrivers * kSteps);
    CSRTKernel::Cleanup();
}

void QueueTransactions(benchmark::State &state)
{
    CSSetResolution(1, 1);
    std::vector<CSRTDriver *> drivers;
    for (int i = 0; i < kDrivers; ++i) {
        auto *signal = new kerneltest::Signal("s", CSRTData_Int, 0);
        signal->SetCanAvoidDrvScheduling();
        drivers.push_back(signal->AddDriver(nullptr));
    }
    RunQueue(state, drivers);
}
BENCHMARK(QueueTransactions)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

// The same with signals finished as for a run: each gets the quick helper of an
// unresolved integer signal with one driver.
void QueueTransactionsQuickHelper(benchmark::State &state)
{
    CSSetResolution(1, 1);
    kerneltest::DeclKit kit;
    kerneltest::Design design(false);
    std::vector<CSRTDriver *> drivers;
    auto *process = new kerneltest::Process("p", [](kerneltest::Process &, int) {});
    for (int i = 0; i < kDrivers; ++i) {
        auto *signal = new kerneltest::VhdlSignal(kit.Signal("s"), nullptr, CSRTData_Int, 0);
        drivers.push_back(signal->NewDriver(process));
    }
    design.Prepare();
    RunQueue(state, drivers);
}
BENCHMARK(QueueTransactionsQuickHelper)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

// The same projection and maturing through std::multimap with one value per entry.
void MultimapReference(benchmark::State &state)
{
    const int spread = static_cast<int>(state.range(0));
    std::vector<int> values(kDrivers);
    for (auto _ : state) {
        std::multimap<int64_t, std::pair<int, int>> queue;
        int64_t now = 0;
        for (int step = 0; step < kSteps; ++step) {
            for (int i = 0; i < kDrivers; ++i)
                queue.emplace(now + 1 + (i % spread), std::pair{i, step});
            ++now;
            while (!queue.empty() && queue.begin()->first <= now) {
                values[queue.begin()->second.first] = queue.begin()->second.second;
                queue.erase(queue.begin());
            }
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * kDrivers * kSteps);
}
BENCHMARK(MultimapReference)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

// A clock toggling every 5 ns read by 2,000 processes: each cycle wakes all of them.
void WakeProcesses(benchmark::State &state)
{
    constexpr int kReaders = 2000;
    constexpr int kCycles = 200;
    CSSetResolution(1, 1);
    CSRTKernel::ClearDisplayTime();
    for (auto _ : state) {
        state.PauseTiming();
        {
            kerneltest::Design design(false);
            auto *clk = new kerneltest::Signal("clk", CSRTData_Byte, 0);
            auto *clock = new kerneltest::Process("clock", [clk](kerneltest::Process &p, int) {
                p.AssignZero(clk, 1 - static_cast<int>(clk->Value()));
                p.WaitFor(ns(5), 1);
            });
            clk->AddDriver(clock);
            for (int i = 0; i < kReaders; ++i)
                new kerneltest::SensitiveProcess("reader", {clk},
                                                 [](kerneltest::SensitiveProcess &) {});
            kerneltest::PrepareRun();
            CSRTKernel::SetSimStopTime(ns(5) * kCycles - 1);
            state.ResumeTiming();
            CSRTKernel::Run();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kReaders * kCycles);
    state.counters["cycles"] = kCycles;
}
BENCHMARK(WakeProcesses)->Unit(benchmark::kMillisecond);

// vec <= pattern every 1 ns, every element changing; range(0): 1 with the net
// optimisation (one accelerated driver), 0 without (a driver and a transaction per
// element); range(1): 1 when a process reads the elements, 0 when nobody does.
void VectorUpdate(benchmark::State &state)
{
    constexpr int kElements = 1000;
    constexpr int kCycles = 1000;
    const bool accelerated = state.range(0) != 0;
    const bool read = state.range(1) != 0;
    CSSetResolution(1, 1);
    CSRTKernel::ClearDisplayTime();
    CSRTSignal::NetOptimization = accelerated ? 1 : 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            kerneltest::DeclKit kit;
            kerneltest::Design design(false);
            kerneltest::TestType *type =
                kit.Array("std_logic_vector", kit.StdLogic(),
                          {kit.Integer("natural", 0, kElements)}, {{kElements - 1, -1, 0}});
            CSRTSignal *vec = design.Composite(kit.Signal("vec"), type);
            std::vector<unsigned char> zeros(kElements, 2), ones(kElements, 3);
            int runs = 0;
            auto *writer =
                new kerneltest::Process("writer", [&](kerneltest::Process &p, int label) {
                    ++runs;
                    p.AssignVector(vec, label % 2 ? ones : zeros);
                    p.WaitFor(ns(1), label + 1);
                });
            CSRTSignal **elements = vec->GetArrayValue()->GetSignals();
            for (int i = 0; i < kElements; ++i)
                kerneltest::NewDriverOf(elements[i], writer, 0);
            if (read) {
                auto *reader = new kerneltest::SensitiveProcess(
                    "reader", {}, [](kerneltest::SensitiveProcess &) {});
                for (int i = 0; i < kElements; ++i)
                    reader->AddSensitivity(elements[i]);
            }
            kerneltest::PrepareRun();
            if (vec->IsSigHasAccelDrv() != accelerated)
                state.SkipWithError("the vector is not driven as asked");
            CSRTKernel::SetSimStopTime(ns(1) * kCycles - 1);
            state.ResumeTiming();
            CSRTKernel::Run();
            state.PauseTiming();
            const auto *last = static_cast<const unsigned char *>(vec->GetArrayValue()->GetData());
            if (runs != kCycles || last[0] != (kCycles % 2 ? 2 : 3))
                state.SkipWithError("the vector did not follow its writer");
        }
        state.ResumeTiming();
    }
    CSRTSignal::NetOptimization = 1;
    state.SetItemsProcessed(state.iterations() * kElements * kCycles);
}
BENCHMARK(VectorUpdate)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"accelerated", "read"})
    ->Unit(benchmark::kMillisecond);

} // namespace
