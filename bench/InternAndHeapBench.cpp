// Interning against std::unordered_set<std::string>, and the run-time heap against
// malloc, on the patterns the simulator produces.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "Common/CSMemoryHeap.h"
#include "Common/CSStringHash.h"

namespace {

// Each call of MakeNames yields this many names, so every NewNames iteration takes in exactly this
// many.
constexpr int kNames = 50000;

std::vector<std::string> MakeNames(const std::string& prefix)
{
    std::vector<std::string> names;
    for (int i = 0; i < kNames; ++i)
        names.push_back(prefix + "_sig_" + std::to_string(i * 2654435761u % 1000003));
    return names;
}

// Looking up names that are already interned (the common case: every identifier of
// a unit after its first occurrence).
void InternExisting(benchmark::State& state)
{
    // Built once per process; the loop below interns every name first, so the timed calls are only
    // lookups.
    static const std::vector<std::string> names = MakeNames("existing");
    for (const std::string& name : names)
        CSStringHash::Get(name.c_str());
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CSStringHash::Get(names[i].c_str()));
        // Wraps to 0 after the last name, cycling through all the names without a modulo.
        i = i + 1 == names.size() ? 0 : i + 1;
    }
}
BENCHMARK(InternExisting);

void UnorderedSetExisting(benchmark::State& state)
{
    static const std::vector<std::string> names = MakeNames("existing");
    // Built from the same names, so find never returns end and the dereference is valid.
    std::unordered_set<std::string> set(names.begin(), names.end());
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(&*set.find(names[i]));
        i = i + 1 == names.size() ? 0 : i + 1;
    }
}
BENCHMARK(UnorderedSetExisting);

// Taking in names never seen before (one iteration adds kNames names).
template <class Insert>
void NewNames(benchmark::State& state, Insert insert)
{
    // Each iteration gets its own prefix ("new0", "new1", ...), so every name is new to the
    // interner and to the set, which both keep what earlier iterations added.
    int round = 0;
    for (auto _ : state) {
        // Building the names is kept out of the timing; only the inserts are measured.
        state.PauseTiming();
        std::vector<std::string> names = MakeNames("new" + std::to_string(round++));
        state.ResumeTiming();
        for (const std::string& name : names)
            insert(name);
    }
    state.SetItemsProcessed(state.iterations() * kNames);
}

void InternNew(benchmark::State& state)
{
    NewNames(state, [](const std::string& name) {
        benchmark::DoNotOptimize(CSStringHash::Get(name.c_str()));
    });
}
BENCHMARK(InternNew)->Unit(benchmark::kMillisecond);

void UnorderedSetNew(benchmark::State& state)
{
    // Lives across all iterations and keeps growing, like the interner it is compared with.
    std::unordered_set<std::string> set;
    NewNames(state, [&](const std::string& name) {
        benchmark::DoNotOptimize(&*set.insert(name).first);
    });
}
BENCHMARK(UnorderedSetNew)->Unit(benchmark::kMillisecond);

// Allocation of small run-time values in bursts with random sizes, freed in random
// order: the shape of a delta cycle's temporaries.
template <class Allocate, class Release>
void Burst(benchmark::State& state, Allocate allocate, Release release)
{
    constexpr int kBlocks = 4096;
    // A fixed seed gives HeapBurst and MallocBurst the same sizes and release order.
    std::mt19937 random(1);
    std::vector<unsigned int> sizes(kBlocks);
    for (unsigned int& size : sizes)
        size = 8 + random() % 120;
    std::vector<int> order(kBlocks);
    for (int i = 0; i < kBlocks; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    std::vector<void*> blocks(kBlocks);
    for (auto _ : state) {
        for (int i = 0; i < kBlocks; ++i)
            blocks[i] = allocate(sizes[i]);
        // Makes the allocations count as observed, so the frees cannot be folded into them.
        benchmark::ClobberMemory();
        for (int i : order)
            release(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}

void HeapBurst(benchmark::State& state)
{
    CSMemoryHeap heap;
    Burst(state, [&](unsigned int size) { return heap.Malloc(size); },
          [&](void* block) { heap.Free(block); });
    // The heap is cleaned only after all iterations, outside the timed loop.
    heap.CleanHeap(1);
}
BENCHMARK(HeapBurst);

void MallocBurst(benchmark::State& state)
{
    Burst(state, [](unsigned int size) { return std::malloc(size); },
          [](void* block) { std::free(block); });
}
BENCHMARK(MallocBurst);

// One allocation and its release, back to back.
void HeapPair(benchmark::State& state)
{
    CSMemoryHeap heap;
    for (auto _ : state) {
        void* block = heap.Malloc(48);
        benchmark::DoNotOptimize(block);
        heap.Free(block);
    }
    heap.CleanHeap(1);
}
BENCHMARK(HeapPair);

void MallocPair(benchmark::State& state)
{
    for (auto _ : state) {
        void* block = std::malloc(48);
        benchmark::DoNotOptimize(block);
        std::free(block);
    }
}
BENCHMARK(MallocPair);

} // namespace
