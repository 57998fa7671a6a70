// Elaboration of declarations: a package-like region of scalar objects and subtypes, or of
// constant aggregates, elaborated into a record of its own (code generation and frame
// objects) and its prolog code run, as the packages of a design are before simulation.
#include <benchmark/benchmark.h>

#include <string>

#include "Expressions/CSAggregateExpr.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSRangeExpr.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSRwords.h"
#include "VhdlBase/CSStdLibs.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSIntegerType.h"
#include "VhdlTypes/CSVariable.h"
#include "VhdlVM/CSElabInfo.h"

namespace {

// STANDARD, elaborated into the packages' record once.
void PrepareStandard()
{
    static const bool ready = [] {
        InitRwords(nullptr);
        CSInitializeStdLibs(nullptr, nullptr);
        CSLibraries::GetAllPackages().Add(CSLibraries::FindUnit("std", "standard"));
        CSLibraries::ElaboratePackages();
        return true;
    }();
    benchmark::DoNotOptimize(ready);
}

// Groups of four declarations: a subtype with a static range, a constant of it, a variable
// with a literal value and one whose value is another object's, checked against the subtype.
CSSymTable *MakeRegion(int groups)
{
    auto *region = new CSSymTable(nullptr, nullptr);
    CSType *integer = CSSymTable::IntegerType;
    for (int g = 0; g < groups; ++g) {
        const std::string n = std::to_string(g);
        auto *range = new CSRangeExpr(integer, new CSIntegerLit(integer, 0),
                                      new CSIntegerLit(integer, 100 + g), CSRangeTo);
        auto *subtype = new CSIntegerType(("t" + n).c_str(), region, integer, range);
        auto *constant = new CSConstant(("c" + n).c_str(), subtype);
        constant->SetDefaultValue(new CSIntegerLit(subtype, g % 50));
        region->Add(constant);
        auto *literal = new CSSharedVariable(("v" + n).c_str(), subtype);
        literal->SetDefaultValue(new CSIntegerLit(subtype, 7));
        region->Add(literal);
        auto *copy = new CSSharedVariable(("w" + n).c_str(), subtype);
        copy->SetDefaultValue(new CSNameExpr(literal));
        region->Add(copy);
    }
    return region;
}

// Elaborates the region that make builds for state.range(0) into a record of slots slots a
// unit and runs its prolog, items declarations a unit.
template <class Make>
void ElaborateRegions(benchmark::State &state, Make make, int slots, int items)
{
    PrepareStandard();
    const int units = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        CSSymTable *region = make(units);
        auto *record = new CSElabInfo(region, 0, "bench", slots * units);
        record->ClearAutoDelete();
        state.ResumeTiming();
        region->Elaborate(record, 1);
        record->ConsumePrologCode();
        state.PauseTiming();
        record->DeleteEInfo();
        delete region;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * items * units);
}

void ElaborateDeclarations(benchmark::State &state)
{
    ElaborateRegions(state, MakeRegion, 4, 4);
}
// Each record takes unit numbers that are never handed out again in the process (at most
// 32,768): the iterations are bounded.
BENCHMARK(ElaborateDeclarations)
    ->Arg(250)
    ->Arg(2500)
    ->Iterations(100)
    ->Unit(benchmark::kMicrosecond);

// Constant STRING aggregates of 32 characters, every fourth value new and the others
// repeating one: each is built during elaboration and interned.
CSSymTable *MakeStringConstants(int count)
{
    auto *region = new CSSymTable(nullptr, nullptr);
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        std::string text = i % 4 == 0 ? n : std::string();
        text.resize(32, 'a');
        auto *constant = new CSConstant(("s" + n).c_str(), CSSymTable::StringType);
        constant->SetDefaultValue(new CSAggregateExpr(text.c_str(), nullptr, 1));
        region->Add(constant);
    }
    return region;
}

void ElaborateConstantAggregates(benchmark::State &state)
{
    ElaborateRegions(state, MakeStringConstants, 2, 1);
}
BENCHMARK(ElaborateConstantAggregates)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(100)
    ->Unit(benchmark::kMicrosecond);

} // namespace
