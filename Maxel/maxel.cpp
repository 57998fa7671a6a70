// maxel, the VHDL simulator: the console entry around the program body, and the pool of its
// small blocks.
#include "Maxel/CSSimMain.h"
#include "Zorak/CSConsoleEntry.h"
#include "Zorak/CSProgramAllocator.h"

// Small pages: the simulator's peak memory counts, and a large page commits 2 MB at its first
// touch (the torus design's peak grew by 2.4 MB with them).
constinit CSProgramPool TheProgramPool(CSBlockPool::Pages::Small);

int main(int argc, char **argv)
{
    return CSRunConsoleMain(argc, argv, SimMain);
}
