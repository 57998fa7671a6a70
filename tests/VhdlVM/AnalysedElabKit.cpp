// The analysed-package elaboration kit.
#include "AnalysedElabKit.h"

#include <filesystem>
#include <iostream>
#include <sstream>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "ElabTestKit.h"
#include "TestSupport.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSRwords.h"
#include "VhdlBase/CSStdLibs.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSOpcodes.h"
#include "VhdlVM/CSSimException.h"

namespace elabtest {

namespace {

constexpr int kWatchdogSeconds = 60;

// Reads a unit of work (or std), entering it among the loaded packages; false when the
// library does not hold it.
bool Load(const char *library, const std::string &unit)
{
    CSDesignUnit *found = CSLibraries::FindUnit(library, unit.c_str());
    if (!found)
        return false;
    CSDesignUnitArrayRef &loaded = CSLibraries::GetAllPackages();
    for (int i = 0; i < loaded.GetSize(); ++i) {
        if (loaded[i] == found)
            return true;
    }
    loaded.Add(found);
    return true;
}

std::string ElaborateInChild(const std::vector<std::string> &packages,
                             const std::function<std::string()> &inspect)
{
    CSGlobalOptionSilent = 1;
    std::ostringstream reports;
    CSError::InstallStream(&reports);
    // STANDARD's operators take their ids from the operator map.
    InitRwords(nullptr);
    CSInitializeStdLibs("work", "work.kvl");
    Load("std", "standard");
    for (const std::string &name : packages) {
        if (!Load("work", name))
            return "package " + name + " is not in work\n";
        Load("work", name + "(body)");
    }
    // Run-time errors write the VHDL call stack to the standard output.
    std::streambuf *output = std::cout.rdbuf(reports.rdbuf());
    korvantest::ScopedThrowingExit exitThrows;
    try {
        CSLibraries::ElaboratePackages();
    } catch (const CSSimException &) {
        reports << "-- elaboration stopped by the run-time error\n";
    } catch (const korvantest::ExitCalled &exit) {
        // An internal error: what the elaboration wrote is the diagnosis.
        std::cout.rdbuf(output);
        return reports.str() + "-- the run ended with status " + std::to_string(exit.status) + "\n";
    }
    std::cout.rdbuf(output);
    std::string text = reports.str();
    text += inspect ? inspect() : GlobalObjects();
    CSError::UnInstallStream();
    return text;
}

} // namespace

AnalysedRun ElaborateAnalysed(const std::string &vhdl, const std::vector<std::string> &packages,
                              const std::function<std::string()> &inspect)
{
    korvantest::TempDir dir;
    if (!korvantest::WriteFile(dir.File("design.vhd"), vhdl))
        return {"cannot write the design file", ""};
    const korvantest::ProgramResult analysis = korvantest::RunProgram(
        {KORVAN_ZORAK, "-s", "design.vhd"}, [&] { std::filesystem::current_path(dir.Path()); },
        kWatchdogSeconds);
    if (analysis.status != 0)
        return {"status " + std::to_string(analysis.status) + "\n" + analysis.output, ""};
    const std::string text = korvantest::RunInChildForText(
        [&] {
            std::filesystem::current_path(dir.Path());
            return ElaborateInChild(packages, inspect);
        },
        kWatchdogSeconds);
    return {"", text};
}

std::string GlobalObjects()
{
    for (const CSElabInfo *record : CSElabInfo::GetAllElabs()) {
        if (std::string(record->GetName()) == "*global*") {
            std::ostringstream objects;
            record->PrintObjects(objects);
            return objects.str();
        }
    }
    return "";
}

std::string SubprogramListing(const std::string &name)
{
    for (const CSElabInfo *record : CSElabInfo::GetAllElabs()) {
        const short *code = record->GetCombinedCode();
        if (!record->IsSubprogram() || !code || name != record->GetName())
            continue;
        int count = 0;
        while (code[count] != CSOp_Sentinel) {
            const int length = CSInstructionLength(code + count);
            if (length <= 0)
                break;
            count += length;
        }
        return Instructions(code, count);
    }
    return "";
}

std::string LinesStartingWith(const std::string &text, const std::string &prefix)
{
    std::istringstream lines(text);
    std::string result;
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            result += line + "\n";
    }
    return result;
}

} // namespace elabtest
