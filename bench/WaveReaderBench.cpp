// The IDE's wave pipe reader: ten million records (a clock's binary value changes and the
// time steps between them, as the simulator writes them) through a real pipe into a
// database. Reports records a second (of wall time and of processor time) and the heap bytes
// that each repeated clock point costs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <malloc.h>
#include <sys/resource.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "Common/CSPipeRecords.h"
#include "Gui/CSWvWaveFile.h"

namespace {

constexpr int kEdges = 5000000; // a step and a value each: ten million records

std::string ClockStream()
{
    std::string out;
    out.reserve(static_cast<size_t>(kEdges) * 15);
    for (int k = 0; k < kEdges; ++k) {
        const char step[] = {static_cast<char>(kCSPipeTimeStep), 6, 0, 0x4c, 0x4b, 0x40, 0, 0};
        out.append(step, sizeof step); // 5 ns, delta 0
        const char value[] = {static_cast<char>(kCSPipeValueChange), 5, 0, 0, 0, 0,
                              static_cast<char>(k % 2 ? 3 : 2)};
        out.append(value, sizeof value);
    }
    return out;
}

// Processor seconds of the whole process (the reader and the writer thread).
double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

size_t HeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void ParseLine(CSWvWaveFile &file, std::string record)
{
    for (char &c : record) {
        if (c == '|')
            c = '\x01';
    }
    CSWvLineParser parser(record.data());
    file.ParseLine(parser);
}

void BM_WavePipeClock(benchmark::State &state)
{
    const std::string stream = ClockStream();
    for (auto _ : state) {
        CSWvWaveFile file("bench");
        int ends[2];
        if (pipe(ends) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        file.Initialize(ends[0], nullptr);
        ParseLine(file, "t|0|std_logic|e|9|'U'|'X'|'0'|'1'|'Z'|'W'|'L'|'H'|'-'");
        ParseLine(file, "o|0|/clk|0|1");
        const size_t before = HeapBytes();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = CpuSeconds();
        std::thread writer([&] {
            for (size_t at = 0; at < stream.size();) {
                const ssize_t written = write(ends[1], stream.data() + at, stream.size() - at);
                if (written <= 0)
                    break;
                at += static_cast<size_t>(written);
            }
            close(ends[1]);
        });
        writer.join();
        file.JoinReader();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        state.counters["records_per_s"] = 2.0 * kEdges / seconds;
        // On a shared machine the wall time mostly waits for a processor.
        state.counters["records_per_cpu_s"] = 2.0 * kEdges / (CpuSeconds() - cpuStart);
        state.counters["bytes_per_point"] =
            static_cast<double>(HeapBytes() - before) / file.GetNumWaveElements();
        state.counters["points"] = file.GetNumWaveElements();
        state.counters["shared_sets"] = file.GetNumHashedElementData();
    }
}
BENCHMARK(BM_WavePipeClock)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
