// The workspace file reader as a libFuzzer target: each input is loaded as a workspace file
// (its libraries mapped, every section read), saved, and the saved file loaded and saved
// again, which must give the same bytes. Messages of the reader are expected; a crash, a
// sanitizer report, an exception or a save that does not load back as it was stop the fuzzer.
// Built by hand against a clang build of Velmar and KorvanDll: see the commands at the end of
// this file.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <tcl.h>
#include <unistd.h>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Gui/CSWorkSpace.h"

namespace {

namespace fs = std::filesystem;

struct Fuzzing {
    Tcl_Interp *interp = nullptr;
    fs::path scratch; // the current directory while an input is read
    std::ostringstream discarded;
};

Fuzzing &State()
{
    static Fuzzing state;
    return state;
}

// Library directories are made where the file says: every byte that could lead out of the
// scratch directory (separators, dots, variable marks) becomes '_'.
std::string InsideScratch(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    for (char &ch : text) {
        if (ch == '/' || ch == '\\' || ch == '.' || ch == '$' || ch == '%' || ch == '~')
            ch = '_';
    }
    return text;
}

// Loads the file as a fresh workspace and returns what Save writes for it.
std::string LoadAndSave(const std::string &path)
{
    Tcl_Interp *interp = State().interp;
    auto *workspace = new CSWorkSpace("fuzzed");
    workspace->Load(interp, path.c_str());
    std::ostringstream saved;
    workspace->Save(saved);
    delete workspace;
    return saved.str();
}

void EmptyScratch()
{
    for (const fs::directory_entry &entry : fs::directory_iterator(State().scratch))
        fs::remove_all(entry.path());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzzing &state = State();
    Tcl_FindExecutable(nullptr);
    state.interp = Tcl_CreateInterp();
    std::string pattern =
        fs::exists("/dev/shm") ? "/dev/shm/korvan-wsfuzz-XXXXXX" : "/tmp/korvan-wsfuzz-XXXXXX";
    if (!mkdtemp(pattern.data()))
        std::abort();
    state.scratch = pattern;
    fs::current_path(state.scratch);
    CSGlobalOptionSilent = 1;
    CSError::InstallStream(&state.discarded);
    // As in the IDE, no number of errors ends the process.
    CSError::SetMaxErrorCount(-1);
    std::atexit([] { fs::remove_all(State().scratch); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzzing &state = State();
    {
        std::ofstream input("input.zws", std::ios::binary | std::ios::trunc);
        input << InsideScratch(data, size);
    }
    std::string first = LoadAndSave("input.zws");
    {
        std::ofstream saved("saved.zws", std::ios::binary | std::ios::trunc);
        saved << first;
    }
    std::string second = LoadAndSave("saved.zws");
    if (first != second) {
        std::fprintf(stderr,
                     "a saved workspace loads back otherwise:\n--- saved\n%s\n"
                     "--- saved after loading it\n%s\n",
                     first.c_str(), second.c_str());
        std::abort();
    }
    EmptyScratch();
    state.discarded.str("");
    CSError::ClearErrors();
    return 0;
}

// Build: a clang build tree of the project (here build-wsfuzz, configured with
// -DCMAKE_CXX_COMPILER=clang++ -DKORVAN_TESTS=OFF
// -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
// and the linker flags -fsanitize=address,undefined; target korvan), then
//   clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -I. -I/usr/include/tcl8.6
//       tests/fuzz/CSWorkSpaceFuzz.cpp -Lbuild-wsfuzz/root/bin/linux64 -Lbuild-wsfuzz -lkorvan
//       -lvelmar -ltcl8.6 -Wl,-rpath,$PWD/build-wsfuzz/root/bin/linux64:$PWD/build-wsfuzz
//       -o build-wsfuzz/fuzz_workspace
// Seeds: tests/fixtures/Gui/roundtrip.zws and tests/fixtures/Gui/broken/*.zws.
