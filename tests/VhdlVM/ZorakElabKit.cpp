#include "ZorakElabKit.h"

#include <filesystem>
#include <sstream>

#include "LibraryCheck.h"
#include "TestSupport.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSRwords.h"
#include "VhdlBase/CSStdLibs.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSSimException.h"

namespace elabtest {

namespace {

constexpr const char *kObjectsEnd = "-- end of objects\n";
constexpr const char *kFailure = "-- failure ";

// Reads every unit of work, elaborates the packages and dumps "*global*".
std::string ElaborateLibrary(const std::function<void()> &prepare)
{
    if (prepare)
        prepare();
    InitRwords(nullptr);
    CSInitializeStdLibs(nullptr, nullptr);
    CSLibrary *library = CSLibraries::FindLibrary("work");
    if (!library)
        return "no library work\n";
    for (int i = 0; i < library->GetLibCatalog().GetSize(); ++i) {
        const std::string name = library->GetLibCatalog()[i]->GetFullName().str();
        if (!library->GetUnit(name.c_str()))
            return "unit " + name + " refused\n";
    }
    std::string failure;
    try {
        CSLibraries::ElaboratePackages();
    } catch (const CSSimException &exception) {
        failure = std::string(kFailure) + "CSSimException " +
                  std::to_string(static_cast<int>(exception.GetKind())) + "\n";
    }
    std::ostringstream objects;
    for (CSElabInfo *record : CSElabInfo::GetAllElabs()) {
        if (std::string(record->GetName()) == "*global*")
            record->PrintObjects(objects);
    }
    return objects.str() + kObjectsEnd + failure;
}

} // namespace

ZorakElaboration ElaborateWithZorak(const std::string &text, const std::function<void()> &prepare)
{
    ZorakElaboration result;
    korvantest::TempDir dir;
    if (!korvantest::WriteFile(dir.File("t.vhd"), text)) {
        result.analysis = "cannot write t.vhd";
        return result;
    }
    const std::string directory = dir.Path();
    const korvantest::ProgramResult run = korvantest::RunProgram(
        {KORVAN_ZORAK, "t.vhd"}, [&directory] { std::filesystem::current_path(directory); }, 60);
    if (run.status != 0) {
        result.analysis = run.output.empty() ? "zorak failed" : run.output;
        return result;
    }
    const std::string output = korvantest::InLibraryChild(
        dir.Path(), [&prepare] { return ElaborateLibrary(prepare); }, 60);
    const size_t end = output.find(kObjectsEnd);
    if (end == std::string::npos) {
        result.failure = output;
        return result;
    }
    result.objects = output.substr(0, end);
    std::string rest = output.substr(end + std::string(kObjectsEnd).size());
    if (rest.rfind(kFailure, 0) == 0) {
        const size_t line = rest.find('\n');
        result.failure = rest.substr(std::string(kFailure).size(), line - std::string(kFailure).size());
        rest = rest.substr(line + 1);
    }
    result.reports = rest;
    return result;
}

std::string ValueOf(const std::string &objects, const std::string &name)
{
    std::istringstream lines(objects);
    std::string line;
    const std::string key = ":" + name + " = ";
    while (std::getline(lines, line)) {
        const size_t at = line.find(key);
        if (at != std::string::npos)
            return line.substr(at + key.size());
    }
    return "";
}

} // namespace elabtest
