// The built-in std_logic_1164 on the interpreter: a loop of std_ulogic table instructions
// (items are instructions), and the vector "and" of the package's dispatcher on vectors of
// several lengths, the result made and released each time (items are elements).
#include <benchmark/benchmark.h>

#include <memory>

#include "VhdlVM/CSCode.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSMachine.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSStdLogic.h"

namespace {

constexpr int kTrips = 1000000;
constexpr int kInstructionsPerTrip = 6;

// y := (a and not b) xor c; z := y nand d; a := z; then i := i + 1 and loop while i < n.
struct Datapath {
    std::unique_ptr<CSElabInfo> home = std::make_unique<CSElabInfo>(nullptr, 0, "home", 16);
    CSCodeStream stream;
    DWORD *slots;

    Datapath()
    {
        auto at = [this](int slot) { return CSEId(home->GetCurrentUnit(), slot); };
        auto *loop = new CSCodeLabel;
        stream.AddTail(loop);
        stream.AddTail(new CSCodeBinaryOp(CSOp_SLAndNot, at(5), at(0), at(1)));
        stream.AddTail(new CSCodeBinaryOp(CSOp_SLXor, at(6), at(5), at(2)));
        stream.AddTail(new CSCodeBinaryOp(CSOp_SLNand, at(0), at(6), at(3)));
        stream.AddTail(new CSCodeUnaryOp(CSOp_Inc, at(7), at(7)));
        stream.AddTail(new CSCodeBinaryOp(CSOp_Lt, at(9), at(7), at(8)));
        stream.AddTail(new CSCodeCondJumpNZ(at(9), loop));
        stream.AddTail(new CSMiscCode(CSOp_End));
        home->SetCurCodeSection(1);
        stream.Generate(home.get(), 0);
        slots = home->GetVarData();
        const int values[] = {CSStdU_1, CSStdU_H, CSStdU_0, CSStdU_L};
        for (int i = 0; i < 4; ++i)
            CSFrameSlot::SetInt(slots + i, values[i]);
        CSFrameSlot::SetInt(slots + 8, kTrips);
    }
};

void ScalarTableInstructions(benchmark::State &state)
{
    Datapath path;
    const short *code = path.home->GetCodeForCurSection()->GetData();
    for (auto _ : state) {
        CSFrameSlot::SetInt(path.slots + 7, 0);
        csmachine::Machine machine;
        machine.ip = code;
        machine.frame = path.slots;
        machine.units = CSElabInfoBase::GetAllElabInfos();
        machine.info = path.home.get();
        benchmark::DoNotOptimize(csmachine::Run<csmachine::Dispatch::Table>(machine));
    }
    state.SetItemsProcessed(state.iterations() * (int64_t{kTrips} * kInstructionsPerTrip + 1));
}
BENCHMARK(ScalarTableInstructions)->Unit(benchmark::kMillisecond);

CSRTByteArray *Vector(int n, int code)
{
    auto *range = new CSRTRange[1];
    range->SetRange(n - 1, -1, 0);
    const unsigned char fill = static_cast<unsigned char>(code);
    return new CSRTByteArray(1, range, 0, CSRTData_Byte, nullptr, &fill);
}

void VectorAnd(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    DWORD slots[3] = {};
    CSFrameSlot::SetObject(slots + 1, Vector(n, CSStdU_1));
    CSFrameSlot::SetObject(slots + 2, Vector(n, CSStdU_H));
    for (auto _ : state) {
        CSStdLogicCall(CSSL_AndVector, slots, slots + 1, slots + 2);
        CSFrameSlot::GetObject<CSRTComposite>(slots)->Deref();
    }
    for (int i = 1; i < 3; ++i)
        CSFrameSlot::GetObject<CSRTComposite>(slots + i)->Deref();
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(VectorAnd)->Arg(8)->Arg(64)->Arg(1024);

} // namespace
