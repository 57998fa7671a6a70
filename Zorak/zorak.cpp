// zorak, the VHDL analyser: the console entry around the driver.
#include "Zorak/CSCompilerMain.h"
#include "Zorak/CSConsoleEntry.h"

int main(int argc, char **argv)
{
    return CSRunConsoleMain(argc, argv, CompilerMain);
}
