// TEXTIO's READ from a LINE as a libFuzzer target: each input is a short program of READs
// and the LINE they read from. Bad values and premature ends are expected (reported, or
// answered with GOOD = FALSE); a crash, a sanitizer report, an internal error, a LINE that
// grows, a value outside its type or run-time memory not given back stop the fuzzer.
// Built by hand against a clang build of Velmar: see the commands at the end of this file.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Common/CSMemoryHeap.h"
#include "VhdlVM/CSRTAccess.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSRTFile.h"
#include "VhdlVM/CSSimException.h"
#include "VhdlVM/CSTTable.h"

namespace {

std::ostringstream &Discarded()
{
    static std::ostringstream messages;
    return messages;
}

[[noreturn]] void Fail(const char *what)
{
    std::fprintf(stderr, "%s\n%s\n", what, Discarded().str().c_str());
    std::abort();
}

long LiveHeapObjects()
{
    long objects = 0, chunks = 0, active = 0, allocated = 0, peak = 0;
    CSRTMemoryManager::GetHeap()->MMstats(&objects, &chunks, &active, &allocated, &peak);
    return objects;
}

int LineLength(const CSRTAccess *line)
{
    return static_cast<const CSRTArray *>(line->GetCompositeUnsafe())->GetSize();
}

// One READ of the target the byte selects (bits 0-2; for BIT_VECTOR and STRING the length
// in bits 3-7); false when it ended the run.
bool ReadOnce(unsigned char op, int report, CSRTAccess *line)
{
    const int length = op >> 3;
    int32_t single = -1;
    double real = 0.0;
    int64_t time = 0;
    const std::string blank(static_cast<size_t>(length), '?');
    auto *array = new CSRTByteArray(reinterpret_cast<const unsigned char *>(blank.data()), length);
    int good = 0; // a bad value with GOOD changes nothing further to check
    bool goOn = true;
    try {
        switch (op & 7) {
        case 0:
            good = CSRTFile::ReadBitFromLine(report, line, &single);
            if (good && single != 0 && single != 1)
                Fail("a BIT that is neither 0 nor 1");
            break;
        case 1:
            good = CSRTFile::ReadBoolFromLine(report, line, &single);
            if (good && single != 0 && single != 1)
                Fail("a BOOLEAN that is neither FALSE nor TRUE");
            break;
        case 2:
            good = CSRTFile::ReadCharFromLine(report, line, &single);
            if (good && (single < 0 || single > 255))
                Fail("a CHARACTER outside 0 to 255");
            break;
        case 3:
            good = CSRTFile::ReadIntFromLine(report, line, &single);
            break;
        case 4:
            good = CSRTFile::ReadRealFromLine(report, line, &real);
            if (good && !std::isfinite(real))
                Fail("a REAL that is not finite");
            break;
        case 5:
            good = CSRTFile::ReadTimeFromLine(report, line, &time);
            break;
        case 6:
            good = CSRTFile::ReadBVFromLine(report, line, array);
            for (int i = 0; good && i < array->GetSize(); ++i) {
                if (static_cast<unsigned char *>(array->GetData())[i] > 1)
                    Fail("a BIT_VECTOR element that is neither 0 nor 1");
            }
            break;
        default:
            good = CSRTFile::ReadStringFromLine(report, line, array);
            break;
        }
    } catch (const CSSimException &failure) {
        if (failure.GetKind() != CSSimException::BadFile)
            Fail("a READ failed with another kind than a bad file value");
        goOn = false;
    }
    array->Deref();
    return goOn;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    CSGlobalOptionSilent = 1;
    CSError::InstallStream(&Discarded());
    CSError::SetMaxErrorCount(-1);
    // An internal error is a fault of the reader: no input may cause one.
    CSSetSafeExitFunc([](int) { Fail("the program was ended"); });
    return 0;
}

// Input: byte 0 the resolution unit (bits 0-2) and the report flag (bit 3); byte 1 the
// number of READs n (low 4 bits); n bytes of READs; the rest is the LINE.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t reads = data[1] & 15;
    if (size < 2 + reads)
        return 0;
    const long heapAtStart = LiveHeapObjects();
    CSSetResolution(data[0] & 7, 1);
    const int report = (data[0] >> 3) & 1;
    auto *text = new CSRTByteArray(data + 2 + reads, static_cast<int>(size - 2 - reads));
    auto *line = new CSRTAccess(text);
    text->Deref();

    for (size_t i = 0; i < reads; ++i) {
        const int before = LineLength(line);
        const bool goOn = ReadOnce(data[2 + i], report, line);
        if (LineLength(line) > before)
            Fail("a READ made the LINE longer");
        if (!goOn)
            break;
    }
    delete line;
    if (LiveHeapObjects() != heapAtStart || CSRTAccess::GetNumLive() != 0)
        Fail("run-time memory was not given back");
    CSSetResolution(0, 1);
    Discarded().str("");
    CSError::ClearErrors();
    return 0;
}

// Build: a clang build tree of the project (here build-fuzz, configured with
// -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DKORVAN_TESTS=OFF
// -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
// and the linker flags -fsanitize=address,undefined; target velmar), then
//   clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -I. tests/fuzz/CSRTTextioFuzz.cpp
//       -Lbuild-fuzz -lvelmar -Wl,-rpath,$PWD/build-fuzz -o build-fuzz/fuzz_textio
// Seeds: tests/fixtures/fuzz/textio/*.
