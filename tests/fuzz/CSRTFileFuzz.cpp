// The reader of VHDL binary files and of TEXTIO lines as a libFuzzer target: each input is
// a short program of READs (scalars, arrays of every element kind, unconstrained arrays,
// records, READLINE) and the file they read. Short files are expected (reported as failed
// file operations, or a READ that answers 0); a crash, a sanitizer report, an internal
// error, a LINE that the file does not hold or run-time memory not given back stop the
// fuzzer. Built by hand against a clang build of Velmar: see the commands at the end of
// this file.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Common/CSMemoryHeap.h"
#include "VhdlVM/CSRTAccess.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSRTFile.h"
#include "VhdlVM/CSRTRecord.h"
#include "VhdlVM/CSSimException.h"

namespace {

namespace fs = std::filesystem;

struct Fuzzing {
    std::ostringstream discarded;
    std::string path; // the file the READs read
    std::string content;
};

Fuzzing &State()
{
    static Fuzzing state;
    return state;
}

[[noreturn]] void Fail(const char *what)
{
    std::fprintf(stderr, "%s\n%s\n", what, State().discarded.str().c_str());
    std::abort();
}

long LiveHeapObjects()
{
    long objects = 0, chunks = 0, active = 0, allocated = 0, peak = 0;
    CSRTMemoryManager::GetHeap()->MMstats(&objects, &chunks, &active, &allocated, &peak);
    return objects;
}

// A one-dimensional array of length elements of the kind; arrays of arrays hold byte
// arrays of two elements.
CSRTArray *MakeArray(int kind, int length)
{
    auto *range = new CSRTRange[1];
    range->SetRange(1, 1, length);
    if (kind != CSRTData_Array)
        return CSRTArray::MakeNewComposite(1, range, 0, static_cast<CSRTDataType>(kind));
    auto *rows = new CSRTCompositeArray(1, range, 0, CSRTData_Array);
    for (int i = 0; i < length; ++i)
        rows->SetComposite(i, MakeArray(CSRTData_Byte, 2));
    return rows;
}

// A record of the field kinds the byte selects: two bits per field, three fields, with a
// byte array of three elements as a fourth field when bit 6 is set.
CSRTRecord *MakeRecord(unsigned char op, CSRTRecDesc *&descriptor)
{
    char kinds[4];
    short count = 0;
    for (int field = 0; field < 3; ++field)
        kinds[count++] = static_cast<char>((op >> (2 * field)) & 3);
    const bool nested = (op & 0x40) != 0;
    if (nested)
        kinds[count++] = CSRTData_Array;
    descriptor = new CSRTRecDesc(count, kinds, nullptr, 0);
    auto *record = new CSRTRecord(descriptor, 0);
    if (nested)
        record->SetCompositeField(3, MakeArray(CSRTData_Byte, 3));
    return record;
}

// The target of a READ, released also when the READ ends the run.
struct Target {
    CSRTComposite *value = nullptr;
    CSRTRecDesc *descriptor = nullptr;
    ~Target()
    {
        if (value)
            value->Deref();
        delete descriptor;
    }
};

// One operation of the program (bits 0-2 what, bits 3-7 its parameter); false when it
// ended the run.
bool RunOnce(unsigned char op, unsigned char parameter, CSRTFile *file, CSRTAccess *&line)
{
    const int length = parameter >> 3;
    try {
        switch (op & 7) {
        case 0: {
            unsigned char byte;
            int32_t word;
            int64_t wide;
            double real;
            const int which = parameter & 3;
            if (which == 0)
                CSRTFile::Read(file, byte);
            else if (which == 1)
                CSRTFile::Read(file, word);
            else if (which == 2)
                CSRTFile::Read(file, wide);
            else
                CSRTFile::Read(file, real);
            break;
        }
        case 1:
        case 2: {
            // Element kinds 0 to 3, and 4 for arrays of arrays: those that files hold.
            Target target;
            auto *array = MakeArray((parameter & 7) % 5, length);
            target.value = array;
            int read = -1;
            if ((op & 7) == 1)
                CSRTFile::Read(file, array);
            else if (CSRTFile::Read(file, array, read) && (read < 0 || read > length))
                Fail("an unconstrained READ counted more elements than its target has");
            break;
        }
        case 3: {
            Target target;
            auto *record = MakeRecord(parameter, target.descriptor);
            target.value = record;
            CSRTFile::Read(file, record);
            break;
        }
        case 4: {
            line = CSRTFile::ReadLine(file, line);
            const auto *text = static_cast<const CSRTArray *>(line->GetCompositeUnsafe());
            const std::string read(static_cast<const char *>(text->GetData()),
                                   static_cast<size_t>(text->GetSize()));
            if (read.find('\n') != std::string::npos ||
                State().content.find(read) == std::string::npos)
                Fail("a line that the file does not hold");
            break;
        }
        default:
            CSRTFile::EndOfFile(file);
            break;
        }
    } catch (const CSSimException &failure) {
        if (failure.GetKind() != CSSimException::BadFile &&
            failure.GetKind() != CSSimException::FileIo)
            Fail("a READ failed with another kind than a bad file value or a file operation");
        return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzzing &state = State();
    std::string pattern =
        fs::exists("/dev/shm") ? "/dev/shm/korvan-filefuzz-XXXXXX" : "/tmp/korvan-filefuzz-XXXXXX";
    if (!mkdtemp(pattern.data()))
        std::abort();
    state.path = pattern + "/input";
    CSGlobalOptionSilent = 1;
    CSError::InstallStream(&state.discarded);
    CSError::SetMaxErrorCount(-1);
    // An internal error is a fault of the reader: no input may cause one.
    CSSetSafeExitFunc([](int) { Fail("the program was ended"); });
    std::atexit([] { fs::remove_all(fs::path(State().path).parent_path()); });
    return 0;
}

// Input: byte 0 the number of operations n (low 4 bits); n pairs of bytes, the operation
// and its parameter; the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t operations = data[0] & 15;
    if (size < 1 + 2 * operations)
        return 0;
    Fuzzing &state = State();
    state.content.assign(reinterpret_cast<const char *>(data) + 1 + 2 * operations,
                         size - 1 - 2 * operations);
    std::ofstream(state.path, std::ios::binary | std::ios::trunc) << state.content;
    const long heapAtStart = LiveHeapObjects();

    auto *file = new CSRTFile(state.path.c_str(), CSRTFile_Read);
    if (file->GetStatus() != CSRTFile_OpenOk)
        Fail("the input file could not be opened");
    CSRTAccess *line = nullptr;
    for (size_t i = 0; i < operations; ++i) {
        if (!RunOnce(data[1 + 2 * i], data[2 + 2 * i], file, line))
            break;
    }
    delete line;
    CSRTFile::CloseAll();
    if (LiveHeapObjects() != heapAtStart || CSRTAccess::GetNumLive() != 0)
        Fail("run-time memory was not given back");
    state.discarded.str("");
    CSError::ClearErrors();
    return 0;
}

// Build: a clang build tree of the project (here build-fuzz, configured with
// -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DKORVAN_TESTS=OFF
// -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
// and the linker flags -fsanitize=address,undefined; target velmar), then
//   clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -I. tests/fuzz/CSRTFileFuzz.cpp
//       -Lbuild-fuzz -lvelmar -Wl,-rpath,$PWD/build-fuzz -o build-fuzz/fuzz_file
// Seeds: tests/fixtures/fuzz/file/*.
