// The SDF tests' reading helpers.
#include "SdfTestKit.h"

#include <sstream>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "SdfDump.h"
#include "Sdf/CSSdfData.h"
#include "TestSupport.h"
#include "VhdlVM/CSTTable.h"

namespace sdftest {

// Splits the text where the first non-digit starts: "10ps" gives multiplier 10 and unit "ps", then
// passes the index of the CSTTable entry named "ps" to CSSetResolution. A unit that matches no
// entry's name leaves the resolution unchanged.
void SetResolution(const std::string &resolution)
{
    const size_t unitAt = resolution.find_first_not_of("0123456789");
    const unsigned multiplier = static_cast<unsigned>(std::stoul(resolution.substr(0, unitAt)));
    const std::string unit = resolution.substr(unitAt);
    for (unsigned i = 0; i < CSTTableSize; ++i) {
        if (unit == CSTTable[i].name)
            CSSetResolution(i, multiplier);
    }
}

// Writes the text to a scratch file and reads it with the reports sent to a string stream and the
// silent option set. It then puts back the silent option and the report stream, and calls
// CSSetResolution(1, 1).
ReadResult Read(const std::string &text, CSSdfEType type, const std::string &resolution)
{
    korvantest::TempDir dir;
    const std::string file = dir.File("t.sdf");
    korvantest::WriteFile(file, text);
    SetResolution(resolution);
    std::ostringstream messages;
    CSError::InstallStream(&messages);
    const int silent = CSGlobalOptionSilent;
    CSGlobalOptionSilent = 1;
    ReadResult result;
    {
        CSSdfData data(file.c_str(), type);
        result.loaded = data.LoadData();
        std::ostringstream dump;
        SdfDump(data, dump);
        result.dump = dump.str();
    }
    CSGlobalOptionSilent = silent;
    CSError::UnInstallStream();
    CSSetResolution(1, 1);
    result.messages = messages.str();
    // Every occurrence of the full scratch path is replaced by "t.sdf", so the messages do not
    // depend on where the temporary directory was made.
    for (size_t at; (at = result.messages.find(file)) != std::string::npos;)
        result.messages.replace(at, file.size(), "t.sdf");
    return result;
}

std::string LinesStartingWith(const std::string &text, const std::string &prefix)
{
    std::istringstream lines(text);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        // rfind from position 0 can only match at the start, so this tests for a prefix without
        // searching the rest of the line.
        if (line.rfind(prefix, 0) == 0)
            kept += line + "\n";
    }
    return kept;
}

} // namespace sdftest
