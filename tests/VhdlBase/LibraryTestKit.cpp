// Libraries, packages and child processes for the library tests.
#include "LibraryTestKit.h"

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <unistd.h>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "SymbolTestKit.h"
#include "TestSupport.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSPackage.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/CSUseItem.h"

namespace libkit {

std::string InChild(const std::string &directory, const std::function<std::string()> &body,
                    int timeoutSeconds)
{
    return korvantest::RunInChildForText(
        [&] {
            std::filesystem::current_path(directory);
            setenv("TZ", "UTC", 1); // times printed as text read the same everywhere
            tzset();
            CSGlobalOptionSilent = 1;
            std::ostringstream reports;
            CSError::InstallStream(&reports);
            std::ostringstream errors;
            std::streambuf *standardError = std::cerr.rdbuf(errors.rdbuf());
            korvantest::ScopedThrowingExit exitThrows;
            std::string text;
            try {
                text = body();
            } catch (const korvantest::ExitCalled &exit) {
                text += "exit " + std::to_string(exit.status) + "\n";
            }
            delete CSLibraries::AllLibraries;
            std::cerr.rdbuf(standardError);
            CSError::UnInstallStream();
            // The child ends with _exit, past the leak checker: ask it here.
            if (korvantest::HasLeaks())
                text += "leaks\n";
            return text + errors.str() + reports.str();
        },
        timeoutSeconds);
}

CSPackage *MakePackage(const char *name, CSLibrary *library,
                       std::initializer_list<const char *> symbols, LONG time, const char *source)
{
    auto *package = new CSPackage(name, library);
    auto *region = new CSSymTable(nullptr, nullptr);
    for (const char *symbol : symbols)
        region->Add(new symkit::TestType(symbol));
    package->SetSymbolTable(region);
    package->SetSource(source);
    package->SetTime(time);
    return package;
}

CSPackageBody *MakeBody(CSPackage *package, std::initializer_list<const char *> symbols, LONG time)
{
    // As the analyser does: the body's copy of the package's region holds copies of the
    // package's declarations, not the package's own (external) symbols.
    package->MakeInternal();
    auto *body = new CSPackageBody(package);
    package->MakeExternal();
    body->AddExternUnit(package);
    auto *region = new CSSymTable(nullptr, nullptr);
    body->GetSymbolTable()->AddSpecialChild(region);
    for (const char *symbol : symbols)
        region->Add(new symkit::TestType(symbol));
    body->SetTime(time);
    return body;
}

using symkit::TestType;
IMPLEMENT_SERIAL(KillingType, TestType, VERSIONABLE_SCHEMA | 1)

void KillingType::Serialize(CArchive &archive)
{
    symkit::TestType::Serialize(archive);
    if (archive.IsStoring())
        raise(SIGKILL);
}

CSSymbol *SymbolOf(CSPackage *package, const char *name)
{
    return package->GetSymbolTable()->LookupHere(name);
}

void SavePackagesPQ(CSLibrary *library)
{
    CSPackage *p = MakePackage("p", library, {"c", "k"}, kTimeP);
    p->Save(0);
    MakeBody(p, {"d"}, kTimeBody)->Save(0);
    CSPackage *q = MakePackage("q", library, {"e"}, kTimeQ, "q.vhd");
    q->AddExternUnit(p);
    q->GetSymbolTable()->AddUseClause(new CSUseLibUnitItem(p, SymbolOf(p, "c")));
    q->Save(0);
}

} // namespace libkit
