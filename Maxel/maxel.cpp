// maxel, the VHDL simulator: the console entry around the program body.
#include "Maxel/CSSimMain.h"
#include "Zorak/CSConsoleEntry.h"

int main(int argc, char **argv)
{
    return CSRunConsoleMain(argc, argv, SimMain);
}
