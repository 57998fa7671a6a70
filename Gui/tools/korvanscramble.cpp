// korvanscramble: stores an IDE script in the scrambled form that ::Korvan::Source reads
// (the same operation turns a stored script back into text).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "Common/CSOemConfig.h"

namespace {

int Usage()
{
    std::fputs("usage: korvanscramble <input file> <output file>\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return Usage();
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "korvanscramble: cannot read '%s'\n", argv[1]);
        return 1;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    CSScrambleOemConfig(bytes.data(), bytes.size());
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "korvanscramble: cannot write '%s'\n", argv[2]);
        return 1;
    }
    return 0;
}
