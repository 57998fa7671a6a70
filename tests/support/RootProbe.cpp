// Test program: fixes the installation root the way the programs do and prints it.
#include <cstdio>

#include "Common/CSPathUtil.h"

int main(int argc, char** argv)
{
    CSSetKorvanEnv(argv[0]);
    std::printf("%s\n", CSGetKorvanEnv());
    return 0;
}
