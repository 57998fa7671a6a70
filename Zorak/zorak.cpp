// zorak, the VHDL analyser: the console entry around the driver, and the pool of its small
// blocks.
#include "Zorak/CSCompilerMain.h"
#include "Zorak/CSConsoleEntry.h"
#include "Zorak/CSProgramAllocator.h"

// The analyser's many long-lived nodes are reached at random: large pages spare it translation
// misses (its speed counts, its peak memory little).
constinit CSProgramPool TheProgramPool(CSBlockPool::Pages::Large);

int main(int argc, char **argv)
{
    return CSRunConsoleMain(argc, argv, CompilerMain);
}
