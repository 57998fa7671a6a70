// Annotated analyser fixtures and the dump of saved units: see AnalyserFixtureKit.h.
#include "AnalyserFixtureKit.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>

#include "LibraryCheck.h"
#include "TestSupport.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSRwords.h"
#include "VhdlBase/CSStdLibs.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSFormalParams.h"
#include "ZorakProgramPath.h"

namespace zorakkit {

namespace fs = std::filesystem;

// Ordered by line, then by code, so sorted expected and reported lists compare line for line;
// equal diagnostics stay side by side.
bool Diagnostic::operator<(const Diagnostic &other) const
{
    return line != other.line ? line < other.line : code < other.code;
}

bool Diagnostic::operator==(const Diagnostic &other) const
{
    return line == other.line && code == other.code;
}

std::vector<Diagnostic> ExpectedDiagnostics(const std::string &text)
{
    // An annotation is "--", optional blanks, "expect" and one or more blank-separated codes of
    // capitals and four digits; "expect" later in a comment, as in "-- a comment ...: expect X",
    // does not match.
    static const std::regex annotation(R"(--\s*expect((\s+[A-Z]+[0-9]{4})+))");
    static const std::regex code(R"([A-Z]+[0-9]{4})");
    std::vector<Diagnostic> expected;
    std::istringstream lines(text);
    // Line numbers count from 1, as zorak's "(line N)" does.
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        std::smatch match;
        if (!std::regex_search(line, match, annotation))
            continue;
        const std::string codes = match[1].str();
        // Each code is one diagnostic, so "expect X X" expects X twice on that line.
        for (std::sregex_iterator it(codes.begin(), codes.end(), code), end; it != end; ++it)
            expected.push_back({number, it->str()});
    }
    std::sort(expected.begin(), expected.end());
    return expected;
}

std::vector<Diagnostic> ReportedDiagnostics(const std::string &output, bool &errors)
{
    // Only whole lines of the form "<Severity>: <code>: <rest>" count, so progress lines such as
    // "Parsing ..." are skipped.
    static const std::regex report(
        R"(^(Error|Warning|Abort|Internal Error|Note): ([A-Z]+[0-9]{4}): (.*)$)");
    static const std::regex located(R"(\(line ([0-9]+)\))");
    std::vector<Diagnostic> reported;
    errors = false;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (!std::regex_match(line, match, report) || match[2] == "CSVHDL0265")
            continue;
        // Every severity but Warning sets errors, Note included.
        errors = errors || match[1] != "Warning";
        const std::string rest = match[3].str();
        std::smatch where;
        const int number = std::regex_search(rest, where, located) ? std::stoi(where[1]) : 0;
        reported.push_back({number, match[2].str()});
    }
    std::sort(reported.begin(), reported.end());
    return reported;
}

std::string DiagnosticText(const std::vector<Diagnostic> &diagnostics)
{
    std::string text;
    for (const Diagnostic &diagnostic : diagnostics)
        text += std::to_string(diagnostic.line) + " " + diagnostic.code + "\n";
    return text;
}

ZorakResult RunZorak(const std::string &directory, const std::vector<std::string> &files,
                     const std::vector<std::string> &options)
{
    // Arguments are the program path, then the options, then the files, in that order.
    std::vector<std::string> args{ZorakProgramPath()};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), files.begin(), files.end());
    korvantest::StartedProgram program(args, directory);
    const int status = program.Wait(60);
    return {status, program.Output()};
}

namespace {

// The marks the analyser leaves on VITAL entities and architectures, which the VHDL text
// does not show: the levels, the negative-constraint flag and the VITAL generics.
void PrintVitalMarks(std::ostream &out, const CSDesignUnit *unit)
{
    // Architectures are told apart by unit type; one that is not VITAL prints nothing and is never
    // tried as an entity.
    if (unit->GetType() == CSUnitArchitecture) {
        const auto *architecture = static_cast<const CSArchitecture *>(unit);
        if (architecture->IsVitalArch())
            out << "-- vital architecture level " << architecture->GetArchVitalLevel() << "\n";
        return;
    }
    // Any other unit is tried as an entity; units that are not entities, and entities that are not
    // VITAL, print nothing.
    const auto *entity = dynamic_cast<const CSEntity *>(unit);
    if (!entity || !entity->IsVitalEntity())
        return;
    // The generics line is printed even when no generic is VITAL, as "-- vital generics:" alone,
    // and a null generics list adds no names.
    out << "-- vital entity level " << entity->GetEntityVitalLevel()
        << (entity->HasNccGenerics() ? ", negative constraints" : "") << "\n-- vital generics:";
    const CSFormalParams *generics = entity->GetGenerics();
    for (int i = 0; generics && i < generics->GetSize(); ++i) {
        const auto *generic = dynamic_cast<const CSGeneric *>(generics->GetAt(i)->GetName());
        if (generic && generic->IsVitalGeneric())
            out << " " << generic->GetNameStr();
    }
    out << "\n";
}

} // namespace

std::vector<std::string> FixtureOptions(const std::string &text)
{
    // Only the first such line counts; the words after the colon, split at whitespace, are the
    // options, and a text without the line gives none.
    static const std::regex line(R"(--\s*zorak options:([^\n]*))");
    std::vector<std::string> options;
    std::smatch found;
    if (!std::regex_search(text, found, line))
        return options;
    std::istringstream words(found[1].str());
    for (std::string word; words >> word;)
        options.push_back(word);
    return options;
}

std::string DumpLibraryUnits(const std::string &directory)
{
    return korvantest::InLibraryChild(directory, [] {
        InitRwords(nullptr);
        CSInitializeStdLibs(nullptr, nullptr);
        CSLibrary *library = CSLibraries::FindLibrary("work");
        if (!library)
            return std::string("no library work\n");
        std::vector<std::string> names;
        for (int i = 0; i < library->GetLibCatalog().GetSize(); ++i)
            names.push_back(library->GetLibCatalog()[i]->GetFullName().str());
        std::ostringstream text;
        for (const std::string &name : names) {
            CSDesignUnit *unit = nullptr;
            // An internal error while reading a unit throws ExitCalled; that unit is reported as
            // refused, like a null one, and the dump goes on with the next name.
            try {
                unit = library->GetUnit(name.c_str());
            } catch (const korvantest::ExitCalled &) {
                unit = nullptr;
            }
            if (!unit) {
                text << "-- refused " << name << "\n";
                continue;
            }
            text << "-- unit " << name << "\n";
            unit->PrintVhdl(text);
            PrintVitalMarks(text, unit);
        }
        return text.str();
    });
}

std::string AnalyserFixtureRoot()
{
    return std::string(KORVAN_FIXTURES) + "/Zorak/analysis";
}

std::vector<std::string> AnalyserFixtureFiles()
{
    std::vector<std::string> files;
    const fs::path root = AnalyserFixtureRoot();
    // A missing root gives an empty list rather than an error.
    if (!fs::is_directory(root))
        return files;
    // Only files directly inside a group directory are taken: files in the root itself or deeper
    // down are not.
    for (const fs::directory_entry &group : fs::directory_iterator(root)) {
        if (!group.is_directory())
            continue;
        for (const fs::directory_entry &file : fs::directory_iterator(group.path())) {
            if (file.path().extension() == ".vhd")
                files.push_back(fs::relative(file.path(), root).string());
        }
    }
    // directory_iterator gives no fixed order, so the sort keeps the list, and the test instances,
    // in the same order on every run.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace zorakkit
