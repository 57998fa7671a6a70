// Top-level elaboration and simulation of generated flat designs through the built programs:
// zorak analyses a FOR GENERATE of clocked processes once, then each iteration runs maxel
// in a child process. The elaboration benchmark reports maxel's own elaboration time and
// the child's peak resident memory; the run benchmark reports the simulated time's cost.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;

// n flip-flops, each a process of its own made by a FOR GENERATE, toggled by a clock of
// 10 ns period.
std::string FlipFlops(int n)
{
    std::ostringstream vhdl;
    vhdl << "entity flops is\n  generic (n : positive := " << n << ");\nend flops;\n"
         << "architecture a of flops is\n"
         << "  signal clk : bit := '0';\n"
         << "  signal q : bit_vector(0 to n - 1) := (others => '0');\n"
         << "begin\n"
         << "  clk <= not clk after 5 ns;\n"
         << "  g : for i in 0 to n - 1 generate\n"
         << "    ff : process (clk)\n"
         << "    begin\n"
         << "      if clk = '1' then\n"
         << "        q(i) <= not q((i + 1) mod n);\n"
         << "      end if;\n"
         << "    end process ff;\n"
         << "  end generate g;\n"
         << "end a;\n";
    return vhdl.str();
}

struct ChildRun {
    int status = -1;
    std::string output;
    long peakKb = 0;
};

// Runs the program in the directory, its output in a file there; waits for it.
ChildRun Run(const fs::path &directory, const std::vector<std::string> &args)
{
    const fs::path log = directory / "run.log";
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const fs::path previous = fs::current_path();
    fs::current_path(directory);
    pid_t pid = 0;
    ChildRun result;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid) {
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            result.peakKb = usage.ru_maxrss;
        }
    }
    fs::current_path(previous);
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(log);
    result.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return result;
}

// The milliseconds of maxel's elapsed-time line that starts with heading.
double ElapsedMs(const std::string &output, const std::string &heading)
{
    const std::regex line(heading + R"( *(\d+)h:(\d+)m:(\d+)s:(\d+)ms)");
    std::smatch match;
    if (!std::regex_search(output, match, line))
        return -1;
    return ((std::stod(match[1]) * 60 + std::stod(match[2])) * 60 + std::stod(match[3])) * 1000 +
           std::stod(match[4]);
}

// A scratch library holding the analysed design of n flip-flops.
class AnalysedFlops {
public:
    explicit AnalysedFlops(int n)
        : m_dir(fs::temp_directory_path() / ("topelab" + std::to_string(getpid())))
    {
        fs::create_directories(m_dir);
        std::ofstream(m_dir / "flops.vhd") << FlipFlops(n);
        m_ok = Run(m_dir, {KORVAN_ZORAK, "-s", "flops.vhd"}).status == 0;
    }
    ~AnalysedFlops() { fs::remove_all(m_dir); }
    AnalysedFlops(const AnalysedFlops &) = delete;
    AnalysedFlops &operator=(const AnalysedFlops &) = delete;

    bool Ok() const { return m_ok; }
    const fs::path &Dir() const { return m_dir; }

private:
    fs::path m_dir;
    bool m_ok = false;
};

// Elaboration of n generated processes (and a run of one step), per iteration the time
// maxel reports for loading and elaborating the design; the peak memory as a counter.
void BM_ElaborateGeneratedProcesses(benchmark::State &state)
{
    const AnalysedFlops design(static_cast<int>(state.range(0)));
    if (!design.Ok()) {
        state.SkipWithError("the design was not analysed");
        return;
    }
    long peakKb = 0;
    for (auto _ : state) {
        const ChildRun run = Run(design.Dir(), {KORVAN_MAXEL, "-t", "1ns", "flops"});
        const double ms = ElapsedMs(run.output, "Design Load/Elaboration Elapsed Time:");
        if (run.status != 0 || ms < 0) {
            state.SkipWithError(run.output.c_str());
            return;
        }
        state.SetIterationTime(ms / 1000);
        peakKb = std::max(peakKb, run.peakKb);
    }
    state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024;
}
BENCHMARK(BM_ElaborateGeneratedProcesses)
    ->Arg(20000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The simulation of n flip-flops for 10,000 clock periods, per iteration the time maxel
// reports for the run alone.
void BM_RunFlipFlops(benchmark::State &state)
{
    const AnalysedFlops design(static_cast<int>(state.range(0)));
    if (!design.Ok()) {
        state.SkipWithError("the design was not analysed");
        return;
    }
    for (auto _ : state) {
        const ChildRun run = Run(design.Dir(), {KORVAN_MAXEL, "-t", "100us", "flops"});
        const double ms = ElapsedMs(run.output, "Simulation Elapsed Time:");
        if (run.status != 0 || ms < 0) {
            state.SkipWithError(run.output.c_str());
            return;
        }
        state.SetIterationTime(ms / 1000);
    }
    state.counters["process_runs"] = static_cast<double>(state.range(0)) * 10000;
}
BENCHMARK(BM_RunFlipFlops)
    ->Arg(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
