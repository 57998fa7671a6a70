// The IDE's coverage interface as a libFuzzer target: each input after its first byte is
// attached as a coverage database file; every record is annotated around its lines, both
// reports are written (detail, columns and sort order from the first byte), records are
// moved, each exception set is read and set again (twice: the second must change nothing), and the
// database is saved and attached again (which must give the same records). A crash, a
// sanitizer report or a difference stops the fuzzer.
// Built by hand: see the commands at the end of this file.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Gui/CSCodeCovInterface.h"

namespace {

namespace fs = std::filesystem;

fs::path &Scratch()
{
    static fs::path scratch;
    return scratch;
}

[[noreturn]] void Fault(const std::string &what)
{
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

// The records as names with their exception sets, one a line.
std::string Describe(const CSCodeCovInterface &coverage)
{
    std::string text;
    for (int i = 0; i < coverage.GetNumEntries(); ++i) {
        const CSSrcFileCoverage *record = coverage.GetEntryAt(i);
        text += record->GetFileName().str() + " " + coverage.GetExceptionSet(i).str() + " " +
                std::to_string(record->GetLineCount()) + "\n";
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    std::string pattern =
        fs::exists("/dev/shm") ? "/dev/shm/korvan-covfuzz-XXXXXX" : "/tmp/korvan-covfuzz-XXXXXX";
    if (!mkdtemp(pattern.data()))
        std::abort();
    Scratch() = pattern;
    fs::current_path(Scratch());
    std::atexit([] { fs::remove_all(Scratch()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t options = data[0];
    {
        std::ofstream input("in.db", std::ios::binary | std::ios::trunc);
        input.write(reinterpret_cast<const char *>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    CSCodeCovInterface coverage;
    CString error;
    if (!coverage.Attach("in.db", error))
        return 0;

    for (int i = 0; i < coverage.GetNumEntries(); ++i) {
        const int lines = coverage.GetEntryAt(i)->GetLineCount();
        coverage.GetAnnotateInfo(i, lines + 1, -1, options & 7);
    }
    const int detailed = options & 1;
    const int columns = (options >> 1) & 3;
    const int byLines = (options >> 3) & 1;
    const int ascending = (options >> 4) & 1;
    if (!coverage.SaveReportAsText("r.txt", detailed, columns, byLines, ascending, error) ||
        !coverage.SaveReportAsHtml("r.html", detailed, columns, byLines, ascending, error))
        Fault("a report was not written: " + error.str());

    std::vector<int> items;
    for (int i = 0; i < coverage.GetNumEntries(); i += 1 + (options >> 5))
        items.push_back(i);
    coverage.MoveItems(items, options >> 4);
    // A set read from a file may hold a range written backwards, which setting it orders;
    // from then on a set reads back as it was set.
    for (int i = 0; i < coverage.GetNumEntries(); ++i) {
        std::ostringstream messages;
        coverage.SetExceptionSet(i, coverage.GetExceptionSet(i), messages);
        const CString set = coverage.GetExceptionSet(i);
        coverage.SetExceptionSet(i, set, messages);
        if (coverage.GetExceptionSet(i) != set || !messages.str().empty())
            Fault("the exception set '" + set.str() + "' reads back as '" +
                  coverage.GetExceptionSet(i).str() + "' " + messages.str());
    }

    const std::string before = Describe(coverage);
    if (!coverage.SaveAs("out.db", error))
        Fault("the database was not saved: " + error.str());
    CSCodeCovInterface again;
    if (!again.Attach("out.db", error))
        Fault("the saved database does not attach: " + error.str());
    if (Describe(again) != before)
        Fault("the saved database attaches otherwise:\n" + before + "---\n" + Describe(again));
    return 0;
}

// Build (the release build's libraries, this target and the interface instrumented):
//   clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
//       -I. -I/usr/include/tcl8.6 tests/fuzz/CSCodeCovFuzz.cpp Gui/CSCodeCovInterface.cpp
//       Gui/CSCodeCovReports.cpp -Lbuild/root/bin/linux64 -lkorvan -lvelmar
//       -ltcl8.6 -ltk8.6 -Wl,-rpath,$PWD/build/root/bin/linux64 -o /tmp/fuzz_codecov
// Seeds: the coverage databases that tests/Gui/CSCodeCovInterfaceTest.cpp makes, each with
// a leading options byte.
