// The simulator's coverage update as a libFuzzer target: an input whose first byte is even is
// a coverage database on disk, one whose first byte is odd is a coverage exception file for
// a new database (the rest of the input in both cases). This run's line counts (three source
// files) are merged into it under its lock, and the database written must read back. A crash,
// a sanitizer report, a leak, an exception, a report of a program check, a lock file left
// behind, or a written database that does not read stops the fuzzer.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "Common/CSError.h"
#include "Common/CSSrcCoverage.h"
#include "Common/zipstream.h"
#include "FuzzTargets.h"
#include "Maxel/CSCoverageUpdate.h"
#include "SourceFileTestKit.h"
#include "VhdlVM/CSRTDebugFile.h"

namespace {

bool IsProgramCheck(const std::string &line)
{
    return line.rfind("Internal Error: ", 0) == 0 || line.rfind("Debug Assert: ", 0) == 0;
}

// Line tables of three files, one of them under a directory that exception files may name.
void MakeRunCounts()
{
    const char *const files[] = {"/work/src/top.vhd", "/work/lib/pkg.vhd", "/work/src/skip.vhd"};
    int marker = 0;
    for (const char *file : files) {
        const int number = rttest::SourceNumber(file);
        for (int line : {1, 4, 9, 200}) {
            CSRTDbgLineInfo *entry =
                CSRTDebugFile::InsertCode(number, {rttest::Marker(marker++), line});
            for (int i = 0; i < line % 3; ++i)
                entry->IncExecCount();
        }
    }
}

// A database left as the input gave it must have been refused with a report; any other
// must be one this run wrote, and read back.
std::string CheckResult(const std::string &input, bool isDatabase, int errors)
{
    std::ifstream file("cov.db", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (isDatabase && bytes == input)
        return errors > 0 ? std::string() : "database neither updated nor refused\n";
    izipstream in("cov.db");
    CString error;
    std::unique_ptr<CSSrcCoverage> database(CSSrcCoverage::Load(in, error));
    return database ? std::string()
                    : "written database does not read: " + std::string(error.c_str()) + "\n";
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    korvanfuzz::SetUp();
    CSError::SetMaxErrorCount(0);
    MakeRunCounts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    korvanfuzz::InScratch scratch;
    korvanfuzz::RemoveScratchContents();
    const bool isDatabase = (data[0] & 1) == 0;
    const std::string input(reinterpret_cast<const char *>(data + 1), size - 1);
    {
        std::ofstream out(isDatabase ? "cov.db" : "coverage.ini", std::ios::binary);
        out << input;
    }
    std::ostringstream reports;
    CSError::InstallStream(&reports);
    std::string fault;
    try {
        MergeCoverageDatabase("cov.db", isDatabase ? nullptr : "coverage.ini");
    } catch (const std::exception &e) {
        fault += std::string("exception: ") + e.what() + "\n";
    }
    CSError::UnInstallStream();
    const int errors = CSError::ErrorCount;
    CSError::ClearErrors();
    std::istringstream lines(reports.str());
    for (std::string line; std::getline(lines, line);) {
        if (IsProgramCheck(line))
            fault += "report: " + line + "\n";
    }
    if (std::filesystem::exists("cov.db.lck"))
        fault += "lock file left behind\n";
    fault += CheckResult(input, isDatabase, errors);
    korvanfuzz::EndInput(reports.str(), fault);
    return 0;
}
