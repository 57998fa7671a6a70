// The IDE's readers of source files and dependency lists as a libFuzzer target: each input is
// scanned as a VHDL source file, and read as the dependency list of a package saved in a
// library of the scratch directory. A crash, a sanitizer report, an exception or results that
// break the readers' promises (used names sorted and unique, one declaration per unit name,
// parallel dependency lists) stop the fuzzer.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Common/CSPathUtil.h"
#include "Gui/CSWsFile.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSPackage.h"
#include "VhdlBase/CSSymTable.h"

namespace {

namespace fs = std::filesystem;

struct Fuzzing {
    fs::path scratch; // the current directory, with the library "work"
    CSLibrary *work = nullptr;
    std::string dependencyList; // the saved package's dependency list file
    std::ostringstream discarded;
};

Fuzzing &State()
{
    static Fuzzing state;
    return state;
}

[[noreturn]] void Fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void ScanAsSource(const uint8_t *data, size_t size)
{
    std::FILE *file = fmemopen(const_cast<uint8_t *>(data), size, "rb");
    if (!file)
        return;
    CSWsFileUnit unit;
    CSVhdlWordStream words(file);
    unit.ScanUnits(words);
    std::fclose(file);
    const std::vector<CString> &used = unit.GetUsedNames();
    for (size_t i = 1; i < used.size(); ++i) {
        if (used[i - 1].Compare(used[i]) <= 0)
            Fail("used names out of order or repeated");
    }
    for (const auto &declared : unit.GetUnits()) {
        if (declared->GetName().IsEmpty() || declared->GetLine() < 1 ||
            !unit.IsDefined(declared->GetName()))
            Fail("a unit without a name, a line or its sorted entry");
    }
}

void ReadAsDependencyList(const uint8_t *data, size_t size)
{
    Fuzzing &state = State();
    {
        std::ofstream list(state.dependencyList, std::ios::binary | std::ios::trunc);
        list.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    }
    CSUnitAndType unit(0, "p", 1);
    CSUnitAndType::DirectoryCache cache;
    unit.ReadDependencies(state.work, cache);
    if (unit.GetDependencyPaths().size() != unit.GetDependencyNames().size())
        Fail("dependency paths and names differ in number");
    if (unit.GetDependencyTime() < 0)
        Fail("a readable dependency list not read");
    for (const CString &path : unit.GetDependencyPaths())
        CSGetFileModTime(path);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzzing &state = State();
    std::string pattern =
        fs::exists("/dev/shm") ? "/dev/shm/korvan-unitfuzz-XXXXXX" : "/tmp/korvan-unitfuzz-XXXXXX";
    if (!mkdtemp(pattern.data()))
        std::abort();
    state.scratch = pattern;
    fs::current_path(state.scratch);
    CSGlobalOptionSilent = 1;
    CSCompiling = 1;
    CSError::InstallStream(&state.discarded);
    CSError::SetMaxErrorCount(-1);
    state.work = CSLibraries::FindLibrary("work");
    auto *package = new CSPackage("p", state.work);
    package->SetSymbolTable(new CSSymTable(nullptr, nullptr));
    package->SetSource("p.vhd");
    if (!state.work || !package->Save(0))
        Fail("the package of the dependency list could not be saved");
    state.dependencyList = (state.scratch / "work.kvl/p/prim.dep").string();
    std::atexit([] { fs::remove_all(State().scratch); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ScanAsSource(data, size);
    ReadAsDependencyList(data, size);
    State().discarded.str("");
    CSError::ClearErrors();
    return 0;
}
