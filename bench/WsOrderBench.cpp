// The IDE's compile ordering: the unit scanner over a large source text, and the ordering of
// a library whose files form one long chain of packages listed backwards, with and without
// files to scan again.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Gui/CSWsFile.h"
#include "Gui/CSWsLib.h"

namespace {

namespace fs = std::filesystem;

// Packages that each use the one before, with declarations, comments and literals between.
std::string ChainSource(int first, int count)
{
    std::string text;
    for (int i = first; i < first + count; ++i) {
        const std::string name = "pkg_" + std::to_string(i);
        if (i > 0)
            text += "use work.pkg_" + std::to_string(i - 1) + ".all;\n";
        text += "-- The package " + name + " and its constants.\npackage " + name + " is\n" +
                "  constant width : natural := 16#" + std::to_string(i) + "#;\n" +
                "  constant title : string := \"" + name + "\";\n" +
                "  signal bus_a : std_logic_vector(7 downto 0);\nend " + name + ";\n";
    }
    return text;
}

void BM_ScanSource(benchmark::State &state)
{
    std::string text = ChainSource(0, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::FILE *file = fmemopen(text.data(), text.size(), "r");
        CSWsFileUnit unit;
        CSVhdlWordStream words(file);
        unit.ScanUnits(words);
        std::fclose(file);
        benchmark::DoNotOptimize(unit.GetUnits().size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ScanSource)->Arg(1000)->Arg(10000);

// A library of one package per file, listed from the last of the chain to the first.
class ChainLibrary {
public:
    explicit ChainLibrary(int files) : m_directory(fs::temp_directory_path() / "korvan-orderbench")
    {
        fs::create_directories(m_directory);
        for (int i = files - 1; i >= 0; --i) {
            std::string path = (m_directory / ("f" + std::to_string(i) + ".vhd")).string();
            std::ofstream(path) << ChainSource(i, 1);
            m_library.AddFile(path.c_str());
        }
    }
    ~ChainLibrary() { fs::remove_all(m_directory); }
    CSWsLib &Get() { return m_library; }

private:
    fs::path m_directory;
    CSWsLib m_library;
};

// Every file scanned already: the walks and the sort only.
void BM_ReorderUnchangedFiles(benchmark::State &state)
{
    ChainLibrary library(static_cast<int>(state.range(0)));
    library.Get().ReorderFiles();
    for (auto _ : state) {
        library.Get().ReorderCacheDirty();
        library.Get().ReorderFiles();
    }
}
BENCHMARK(BM_ReorderUnchangedFiles)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

// Nothing changed since the last ordering: one modification time per file.
void BM_ReorderNothingChanged(benchmark::State &state)
{
    ChainLibrary library(static_cast<int>(state.range(0)));
    library.Get().ReorderFiles();
    for (auto _ : state)
        library.Get().ReorderFiles();
}
BENCHMARK(BM_ReorderNothingChanged)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
