// Writes the seed corpus of every fuzz target: korvan_fuzz_seeds <directory> makes
// <directory>/<target>/<seed> files.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "FuzzSeeds.h"
#include "FuzzTargets.h"

int main(int argc, char **argv)
{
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
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
    }
    korvanfuzz::TearDown();
    return 0;
}
