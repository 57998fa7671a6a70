// Subprogram calls and statement markers in the interpreter: a loop that calls a
// two-instruction function (frame preparation, argument, call, return, result copy),
// and the dispatch loop with a statement marker in front of every statement against the
// same loop without markers. Items are loop trips.
#include <benchmark/benchmark.h>

#include <memory>

#include "VhdlBase/CSSymbol.h"
#include "VhdlVM/CSCode.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSRunCode.h"

namespace {

constexpr int kTrips = 1000000;

struct Records {
    std::unique_ptr<CSElabInfo> home = std::make_unique<CSElabInfo>(nullptr, 0, "home", 8);
    CSEId At(int slot) const { return CSEId(home->GetCurrentUnit(), slot); }
    // i := 0; loop: body; i := i + 1; t := i < n; if t then loop.
    template <class Body> void Loop(CSCodeStream &stream, Body body)
    {
        auto *loop = new CSCodeLabel;
        stream.AddTail(loop);
        body(stream);
        stream.AddTail(new CSCodeUnaryOp(CSOp_Inc, At(1), At(1)));
        stream.AddTail(
            new CSCodeBinaryOp(CSOp_Lt, CSEId(home->GetCurrentUnit(), -1), At(1), At(2)));
        stream.AddTail(new CSCodeCondJumpNZ(CSEId(home->GetCurrentUnit(), -1), loop));
        stream.AddTail(new CSMiscCode(CSOp_End));
        home->GrowFrameData(8, 4);
        home->SetCurCodeSection(1);
        stream.Generate(home.get(), 0);
        CSFrameSlot::SetInt(home->GetVarData() + 2, kTrips);
    }
    void Run(benchmark::State &state)
    {
        const short *code = home->GetCodeForCurSection()->GetData();
        for (auto _ : state) {
            CSFrameSlot::SetInt(home->GetVarData() + 1, 0);
            benchmark::DoNotOptimize(CSRunCode(code, home.get(), nullptr, nullptr, nullptr));
        }
        state.SetItemsProcessed(state.iterations() * int64_t{kTrips});
    }
};

void FunctionCall(benchmark::State &state)
{
    Records records;
    auto f = std::make_unique<CSElabInfo>(nullptr, 0, "f", 4);
    f->GrowFrameData(4, 4);
    f->SetCurCodeSection(1);
    const int fUnit = f->GetCurrentUnit();
    f->AddCode(new CSCodeBinaryOp(CSOp_Add, CSEId(fUnit, -1), CSEId(fUnit, 0), CSEId(fUnit, 0)));
    f->AddCode(new CSCodeProcReturn);
    f->CombineCode();
    CSCodeStream stream;
    records.Loop(stream, [&](CSCodeStream &s) {
        s.AddTail(new CSCodeNewProc(fUnit));
        s.AddTail(new CSCodeUnaryOp(CSOp_Move, CSEId(fUnit, 0), records.At(1)));
        s.AddTail(new CSCodeCallProc(fUnit));
        s.AddTail(new CSCodeDoneFunc1(records.At(0)));
    });
    records.Run(state);
}

void Markers(benchmark::State &state)
{
    Records records;
    std::unique_ptr<CSSymbol> statements[4];
    for (int i = 0; i < 4; ++i) {
        statements[i].reset(CSSymbol::MakeSpecialSymbol("s"));
        statements[i]->SetLineNo(3 + i); // four lines: no marker is dropped as a repeat
    }
    CSCodeStream stream;
    records.Loop(stream, [&](CSCodeStream &s) {
        for (int i = 0; i < 4; ++i) {
            if (state.range(0))
                s.AddTail(new CSCodeLineMarker(statements[i].get()));
            s.AddTail(new CSCodeBinaryOp(CSOp_Add, records.At(0), records.At(0), records.At(1)));
        }
    });
    records.Run(state);
    state.SetLabel(state.range(0) ? "a marker before each of 4 statements" : "no markers");
}

BENCHMARK(FunctionCall)->Unit(benchmark::kMillisecond);
BENCHMARK(Markers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
