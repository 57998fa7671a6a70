// The analyser's parser with its scanner and token classifier over a 20,000-line VHDL text
// (the semantic actions not yet built).
#include <benchmark/benchmark.h>

#include <algorithm>

#include "VhdlCorpus.h"
#include "ZorakTestKit.h"

static void BM_ParseVhdl20000Lines(benchmark::State &state)
{
    const std::string corpus = zorakkit::MakeVhdlCorpus(20000);
    zorakkit::TestScope scope;
    zorakkit::DeclareCorpusNames(scope.Region());
    for (auto _ : state) {
        const zorakkit::ParseOutcome outcome = zorakkit::Parse(corpus, "corpus.vhd");
        if (outcome.result != 0 || !outcome.reports.empty())
            state.SkipWithError("the corpus did not parse");
    }
    state.counters["lines"] = static_cast<double>(std::count(corpus.begin(), corpus.end(), '\n'));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(corpus.size()));
}
BENCHMARK(BM_ParseVhdl20000Lines)->Unit(benchmark::kMillisecond);
