// The simulator's batch -do script reader as a libFuzzer target: each input is a script file
// read against no design. Every problem it has must be a counted error located at the script;
// a crash, a sanitizer report, a leak, an exception, an exit, a report of a program check or
// anything written to standard error or standard output outside the reports stops the fuzzer.
#include <fstream>
#include <sstream>
#include <string>

#include "Common/CSError.h"
#include "FuzzTargets.h"
#include "Maxel/CSDoScript.h"
#include "VhdlVM/CSTTable.h"

namespace {

// Every report line of the reader names the script and starts with its kind.
std::string BadReports(const std::string &reports)
{
    std::string bad;
    std::istringstream lines(reports);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Error: CSCM", 0) == 0 && line.find("s.do: (line ") != std::string::npos)
            continue;
        // The usage line that follows a CSCM0005 report.
        if (line == "\tUsage: SetListInterval start-time [ end-time ]")
            continue;
        bad += "report: " + line + "\n";
    }
    return bad;
}

int CountErrorLines(const std::string &reports)
{
    int count = 0;
    for (size_t at = reports.find("Error: "); at != std::string::npos;
         at = reports.find("Error: ", at + 1))
        ++count;
    return count;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    korvanfuzz::SetUp();
    CSError::SetMaxErrorCount(0);
    CSSetResolution(1, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    korvanfuzz::InScratch scratch;
    korvanfuzz::RemoveScratchContents();
    {
        std::ofstream out("s.do", std::ios::binary);
        out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    }
    std::ostringstream reports;
    std::string fault = korvanfuzz::ReadGuarded(reports, [] { ReadDoScript("s.do", nullptr); });
    const int counted = CSError::ErrorCount;
    CSError::ClearErrors();
    fault += BadReports(reports.str());
    if (counted != CountErrorLines(reports.str()))
        fault += "error count " + std::to_string(counted) + " differs from the reports\n";
    korvanfuzz::EndInput(reports.str(), fault);
    return 0;
}
