// Writes the seed corpus of every fuzz target: korvan_fuzz_seeds <directory> makes
// <directory>/<target>/<seed> files, and <directory>/doscript/<seed> for fuzz_doscript.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "DoScriptCases.h"
#include "FuzzSeeds.h"
#include "FuzzTargets.h"

// Takes exactly one argument, the corpus directory, which is made absolute before SetUp runs. It
// writes every seed of each target under <directory>/<target>/, then each doscript case as
// case-1.do, case-2.do and so on, and calls TearDown before returning 0.
int main(int argc, char **argv)
{
    // Any other argument count prints the usage and returns 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path corpus = std::filesystem::absolute(argv[1]);
    korvanfuzz::SetUp();
    for (const korvanfuzz::NamedTarget &target : korvanfuzz::Targets()) {
        std::filesystem::create_directories(corpus / target.name);
        for (const auto &[name, bytes] : korvanfuzz::Seeds(target.name)) {
            std::ofstream out(corpus / target.name / name, std::ios::binary);
            // Writes by size, so seeds holding NUL bytes keep them whole.
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
    }
    const std::filesystem::path scripts = corpus / "doscript";
    std::filesystem::create_directories(scripts);
    // Pre-incremented, so the first case is case-1.do.
    int number = 0;
    for (const doscripttest::ScriptCase &script : doscripttest::ScriptCases())
        std::ofstream(scripts / ("case-" + std::to_string(++number) + ".do"), std::ios::binary)
            << script.script;
    korvanfuzz::TearDown();
    return 0;
}
