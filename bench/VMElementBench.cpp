// Checked element access of the interpreter on a loop over a bit vector: each trip reads
// element i, writes it back inverted, and steps i. Items are instructions, so items per
// second is instructions per second; the label says which element kind.
#include <benchmark/benchmark.h>

#include <memory>

#include "VhdlVM/CSCode.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSMachine.h"
#include "VhdlVM/CSRTArray.h"

namespace {

constexpr int kLength = 4096;
constexpr int kInstructionsPerTrip = 5;

// x := a(i); x := not x; a(i) := x; i := i + 1; if i < n then loop (fused), over the
// range 0 to kLength - 1.
struct Loop {
    std::unique_ptr<CSElabInfo> home = std::make_unique<CSElabInfo>(nullptr, 0, "home", 8);
    CSCodeStream stream;
    CSRTArray *array;

    explicit Loop(CSRTDataType kind)
    {
        const int unit = home->GetCurrentUnit();
        const CSEId a(unit, 0), i(unit, 1), n(unit, 2), x(unit, 3), t(unit, 4);
        const int read = kind == CSRTData_Byte ? CSOp_IndexByte1 : CSOp_IndexWord1;
        const int write = kind == CSRTData_Byte ? CSOp_IndexByteWrite1 : CSOp_IndexWordWrite1;
        auto *loop = new CSCodeLabel;
        stream.AddTail(loop);
        stream.AddTail(new CSTripleCode(read, x, a, i));
        stream.AddTail(new CSCodeUnaryOp(CSOp_Not, x, x));
        stream.AddTail(new CSTripleCode(write, x, a, i));
        stream.AddTail(new CSCodeUnaryOp(CSOp_Inc, i, i));
        stream.AddTail(new CSCodeBinaryOp(CSOp_Lt, t, i, n));
        stream.AddTail(new CSCodeCondJumpNZ(t, loop));
        stream.AddTail(new CSMiscCode(CSOp_End));
        home->SetCurCodeSection(1);
        stream.Generate(home.get(), 0);
        auto *range = new CSRTRange[1];
        range->SetRange(0, 1, kLength - 1);
        const int32_t zero = 0;
        const unsigned char zeroByte = 0;
        array = CSRTArray::MakeNewComposite(
            1, range, 0, kind, nullptr,
            kind == CSRTData_Byte ? static_cast<const void *>(&zeroByte) : &zero);
        CSFrameSlot::SetObject(home->GetVarData(), array);
        CSFrameSlot::SetInt(home->GetVarData() + 2, kLength);
    }
    ~Loop() { array->Deref(); }
};

void ElementLoop(benchmark::State &state)
{
    const auto kind = static_cast<CSRTDataType>(state.range(0));
    Loop loop(kind);
    const short *code = loop.home->GetCodeForCurSection()->GetData();
    for (auto _ : state) {
        CSFrameSlot::SetInt(loop.home->GetVarData() + 1, 0);
        csmachine::Machine machine;
        machine.ip = code;
        machine.frame = loop.home->GetVarData();
        machine.units = CSElabInfoBase::GetAllElabInfos();
        machine.info = loop.home.get();
        benchmark::DoNotOptimize(csmachine::Run<csmachine::Dispatch::Table>(machine));
    }
    // The fused compare-and-branch counts as one instruction.
    state.SetItemsProcessed(state.iterations() * (int64_t{kLength} * kInstructionsPerTrip + 1));
    state.SetLabel(kind == CSRTData_Byte ? "bytes" : "words");
}

BENCHMARK(ElementLoop)->Arg(CSRTData_Byte)->Arg(CSRTData_Int)->Unit(benchmark::kMicrosecond);

} // namespace
