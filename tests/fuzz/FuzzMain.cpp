// The libFuzzer entry of one target, chosen when the program is built: an input that
// leads to anything but the archive exception or a CSLIB report stops the fuzzer.
#include <cstdio>
#include <cstdlib>

#include "FuzzTargets.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    korvanfuzz::SetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const korvanfuzz::Target target = korvanfuzz::FindTarget(KORVAN_FUZZ_TARGET);
    const korvanfuzz::Verdict verdict = target(data, size);
    if (!verdict.fault.empty()) {
        std::fputs(verdict.fault.c_str(), stderr);
        std::abort();
    }
    return 0;
}
