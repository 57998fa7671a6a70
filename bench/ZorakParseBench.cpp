// The analyser over a 20,000-line VHDL text as one design file: scanner, token classifier,
// parser and the semantic actions built so far (its packages and bodies are made and saved
// into a scratch library), each pass in a child process.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "VhdlBase/CSStdLibs.h"
#include "VhdlCorpus.h"
#include "ZorakTestKit.h"

static void BM_ParseVhdl20000Lines(benchmark::State &state)
{
    const std::string corpus = zorakkit::MakeVhdlCorpus(20000);
    for (auto _ : state) {
        const std::string outcome = zorakkit::InLibraryChild([&](zorakkit::TestScope &) {
            // As the grammar test.
            zorakkit::SetUpAnalyser();
            CSInitializeStdLibs(nullptr, nullptr);
            const zorakkit::ParseOutcome parsed = zorakkit::ParseDesignFile(corpus, "corpus.vhd");
            return parsed.result == 0 && parsed.reports.empty() ? "" : parsed.reports;
        });
        if (!outcome.empty())
            state.SkipWithError("the corpus did not parse");
    }
    state.counters["lines"] = static_cast<double>(std::count(corpus.begin(), corpus.end(), '\n'));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(corpus.size()));
}
BENCHMARK(BM_ParseVhdl20000Lines)->Unit(benchmark::kMillisecond);
