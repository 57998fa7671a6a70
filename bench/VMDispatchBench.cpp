// The interpreter's two dispatch forms on a tight loop of adds and compares: a switch on
// the opcode against a jump through a table of case addresses at the end of every case.
// Items are instructions, so items per second is instructions per second.
#include <benchmark/benchmark.h>

#include <memory>

#include "VhdlVM/CSCode.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSMachine.h"

namespace {

constexpr int kTrips = 1000000;
constexpr int kInstructionsPerTrip = 4;

// acc := acc + i; i := i + 1; t := i < n; if t then loop. With longForm every operand
// lies in another record's unit.
struct Loop {
    std::unique_ptr<CSElabInfo> home = std::make_unique<CSElabInfo>(nullptr, 0, "home", 8);
    std::unique_ptr<CSElabInfo> vars = std::make_unique<CSElabInfo>(nullptr, 0, "vars", 8);
    CSCodeStream stream;

    explicit Loop(bool longForm)
    {
        CSElabInfo &at = longForm ? *vars : *home;
        const CSEId acc(at.GetCurrentUnit(), 0), i(at.GetCurrentUnit(), 1),
            n(at.GetCurrentUnit(), 2), t(at.GetCurrentUnit(), 3);
        auto *loop = new CSCodeLabel;
        stream.AddTail(loop);
        stream.AddTail(new CSCodeBinaryOp(CSOp_Add, acc, acc, i));
        stream.AddTail(new CSCodeUnaryOp(CSOp_Inc, i, i));
        stream.AddTail(new CSCodeBinaryOp(CSOp_Lt, t, i, n));
        stream.AddTail(new CSCodeCondJumpNZ(t, loop));
        stream.AddTail(new CSMiscCode(CSOp_End));
        home->SetCurCodeSection(1);
        stream.Generate(home.get(), 0);
        CSFrameSlot::SetInt(at.GetVarData() + 2, kTrips);
        slots = at.GetVarData();
    }
    DWORD *slots;
};

template <csmachine::Dispatch kDispatch> void Dispatch(benchmark::State &state)
{
    Loop loop(state.range(0) != 0);
    const short *code = loop.home->GetCodeForCurSection()->GetData();
    for (auto _ : state) {
        CSFrameSlot::SetInt(loop.slots, 0);
        CSFrameSlot::SetInt(loop.slots + 1, 0);
        csmachine::Machine machine;
        machine.ip = code;
        machine.frame = loop.home->GetVarData();
        machine.units = CSElabInfoBase::GetAllElabInfos();
        machine.info = loop.home.get();
        benchmark::DoNotOptimize(csmachine::Run<kDispatch>(machine));
    }
    state.SetItemsProcessed(state.iterations() * (int64_t{kTrips} * kInstructionsPerTrip + 1));
    state.SetLabel(state.range(0) ? "long form" : "short form");
}

BENCHMARK(Dispatch<csmachine::Dispatch::Switch>)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Dispatch<csmachine::Dispatch::Table>)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
