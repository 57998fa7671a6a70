// The analyser as a libFuzzer target: each input is analysed as one design file, through the
// scanner, the token classifier and the parser with its actions, into a work library of the
// scratch directory; then every unit saved reads back in a fresh set of libraries. A crash, a
// sanitizer report, a leak, an exception, a report of a program check, or a saved unit that
// does not read back stops the fuzzer. The analyser's own diagnostics are what bad input is
// for.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "FuzzTargets.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSReadIni.h"
#include "VhdlBase/CSRwords.h"
#include "VhdlBase/CSStdLibs.h"
#include "Zorak/CSGrammarActions.h"
#include "Zorak/CSParseContext.h"
#include "Zorak/CSParseTypes.h"
#include "Zorak/CSParserEngine.h"
#include "Zorak/CSTokenClassifier.h"
#include "Zorak/VHDLLexer.h"
#include "Zorak/VhdlGrammar.h"
#include "Zorak/ZorakInternal.h"

namespace {

// While a run reads saved units, the exit function (after an abort) unwinds to the input's
// end.
struct AnalyserExit {
    int status;
};
bool g_parsing = false;

// The exit function. zorak's ends the process; unwinding out of the parser would leave the
// values on its stack behind. While parsing, the run is ended instead by ending its input:
// the action that reported goes on as it does with an exit function that returns, and the
// parser then meets the end of the file and releases what its stack holds.
void EndingExit(int status)
{
    if (!g_parsing)
        throw AnalyserExit{status};
    SetTokenSource(nullptr);
}

// A report line that only a fault of the program gives.
bool IsProgramCheck(const std::string &line)
{
    return line.rfind("Internal Error: ", 0) == 0 || line.rfind("Debug Assert: ", 0) == 0;
}

// The libraries of one run over the scratch directory: STANDARD in memory and work.kvl,
// created when missing.
void OpenLibraries()
{
    CSReadIni(nullptr, nullptr);
    CSInitializeStdLibs(nullptr, nullptr);
}

// Analyses the text as zorak does one design file; the text of an exception, if any.
std::string Analyse(const std::string &text)
{
    std::string fault;
    auto *scanner = new VHDLLexer("t.vhd", 1, new std::istringstream(text), nullptr);
    try {
        OpenLibraries();
        TheParseContext.BeginDesignUnit();
        BarePhysicalUnit = nullptr;
        SetTokenSource(scanner);
        g_parsing = true;
        yyparse();
    } catch (const AnalyserExit &) {
        // An abort was reported; the run ends here, as zorak's would.
    } catch (const std::exception &e) {
        fault = std::string("exception: ") + e.what() + "\n";
    }
    g_parsing = false;
    SetTokenSource(nullptr);
    delete scanner;
    ReleaseFileTokens();
    TheParseContext.ReleaseUnitObjects();
    TheParseContext.ClearUnitNames();
    return fault;
}

// Reads every catalogued unit in a fresh set of libraries: what the analyser saved must read.
// The units read are counted in read.
std::string ReadBack(int &read)
{
    std::string fault;
    read = 0;
    try {
        OpenLibraries();
        CSLibrary *work = CSLibraries::FindLibrary("work");
        for (int i = 0; work && i < work->GetLibCatalog().GetSize(); ++i) {
            const CString name = work->GetLibCatalog()[i]->GetFullName();
            if (!work->GetUnit(name))
                fault += std::string("saved unit not read back: ") + name.str() + "\n";
            else
                ++read;
        }
    } catch (const AnalyserExit &) {
        fault += "a saved unit ended the reading run\n";
    } catch (const std::exception &e) {
        fault += std::string("exception while reading back: ") + e.what() + "\n";
    }
    return fault;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    korvanfuzz::SetUp();
    CSSetSafeExitFunc(&EndingExit);
    // No limit: the run would end inside the parser, which a real run leaves by exiting.
    CSError::SetMaxErrorCount(0);
    InitRwords(nullptr);
    InitTokenNames();
    InstallSliceSubtypeMaker(); // as zorak does before its first file
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    korvanfuzz::InScratch scratch;
    korvanfuzz::RemoveScratchContents();
    std::ostringstream reports;
    std::ostringstream errors;
    std::streambuf *standardError = std::cerr.rdbuf(errors.rdbuf());
    CSError::InstallStream(&reports);
    std::string fault = Analyse(text);
    delete CSLibraries::AllLibraries;
    const std::string analysed = reports.str();
    reports.str("");
    CSError::ClearErrors();
    int read = 0;
    fault += ReadBack(read);
    delete CSLibraries::AllLibraries;
    CSError::UnInstallStream();
    std::cerr.rdbuf(standardError);

    std::istringstream lines(analysed);
    for (std::string line; std::getline(lines, line);) {
        if (IsProgramCheck(line))
            fault += "report: " + line + "\n";
    }
    if (!reports.str().empty())
        fault += "reports while reading back:\n" + reports.str();
    if (std::getenv("KORVAN_FUZZ_SHOW"))
        std::fprintf(stderr, "%s%s%d units read back\n%s", analysed.c_str(), reports.str().c_str(),
                     read, fault.c_str());
    if (!fault.empty()) {
        std::fputs(fault.c_str(), stderr);
        std::abort();
    }
    return 0;
}
