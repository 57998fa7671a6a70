// The search of the elaborated hierarchy by path name as a libFuzzer target: each input is
// the text of names that a command of the simulator hands over (add list, force, ...),
// searched in a design that the analyser read and elaboration built once: from the top, and
// relative to the instance u1. A name that matches nothing must give the one note CSVHE0024;
// a crash, a sanitizer report, a leak, an exception, an exit, any other report, a match
// without signal or with a path that is not absolute stops the fuzzer.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "Common/CSError.h"
#include "FuzzTargets.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSRwords.h"
#include "VhdlBase/CSStdLibs.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSRTSearchFilter.h"

namespace {

// Checks what the search hands over.
class CheckingFilter : public CSRTSearchFilter {
public:
    explicit CheckingFilter(int allowVariables) : CSRTSearchFilter(allowVariables) {}

    void AddSignal(CSRTSignal *signal, CString &path, CSElabInfo *record) override
    {
        if (!signal || !record)
            m_fault += "a match without signal or record\n";
        if (path.IsEmpty() || path[0] != ':')
            m_fault += std::string("a path that is not absolute: '") + path.c_str() + "'\n";
    }
    void AddVar(CSName *name, CSElabInfo *record, const char *) override
    {
        if (!name || !record)
            m_fault += "a variable without name or record\n";
        if (!AllowVariables())
            m_fault += "a variable handed to a filter that takes none\n";
    }
    const std::string &Fault() const { return m_fault; }

private:
    std::string m_fault;
};

CSElabInfo *g_top = nullptr;
CSElabInfo *g_u1 = nullptr;

// The design of the search tests analysed by the analyser program into the scratch
// directory's work library, then read and elaborated from its top tb(behav).
bool ElaborateDesign()
{
    const std::string design =
        korvanfuzz::ReadWholeFile(KORVAN_FIXTURES "/elab/hierarchy_search.vhd");
    std::FILE *out = std::fopen("design.vhd", "wb");
    if (!out || std::fwrite(design.data(), 1, design.size(), out) != design.size())
        return false;
    std::fclose(out);
    if (std::system(KORVAN_ZORAK " -s design.vhd >zorak.out 2>&1") != 0)
        return false;
    InitRwords(nullptr);
    CSInitializeStdLibs("work", "work.kvl");
    auto *top = dynamic_cast<CSArchitecture *>(CSLibraries::FindUnit("work", "tb(behav)"));
    if (!top)
        return false;
    CSLibraries::ElaboratePackages();
    g_top = top->TopElaborate(nullptr, nullptr, nullptr, nullptr);
    g_u1 = g_top && g_top->GetNumComponents() == 1 ? g_top->GetComponentInfo(0) : nullptr;
    return g_u1 && CSError::ErrorCount == 0;
}

// The design goes with the process, so that the leak check sees only what inputs leave.
void FreeDesign()
{
    CSElabInfoBase::DeleteAllEInfos();
    delete CSLibraries::AllLibraries;
}

// Only the note of a name that matches nothing, located at the command's line.
std::string BadReports(const std::string &reports)
{
    std::string bad;
    std::istringstream lines(reports);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Note: CSVHE0024: s.do: (line 1): Could not find signal/object(s) '", 0) ==
            0)
            continue;
        bad += "report: " + line + "\n";
    }
    return bad;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    korvanfuzz::SetUp();
    korvanfuzz::InScratch scratch;
    std::atexit(&FreeDesign);
    if (!ElaborateDesign()) {
        std::fputs("the design of the search did not elaborate\n", stderr);
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The names as a command of a script hands them over: one line, up to the first NUL.
    std::string names(reinterpret_cast<const char *>(data), size);
    names = names.substr(0, names.find_first_of(std::string("\n\r\0", 3)));
    std::ostringstream reports;
    std::string found;
    std::string fault = korvanfuzz::ReadGuarded(reports, [&names, &found] {
        for (const int allowVariables : {0, 1}) {
            CheckingFilter fromTop(allowVariables);
            g_top->FindSignals(fromTop, names.c_str(), "s.do", 1, 0);
            CheckingFilter fromU1(allowVariables);
            g_u1->FindSignals(fromU1, names.c_str(), "s.do", 1, 1);
            found += fromTop.Fault() + fromU1.Fault();
        }
    });
    fault += found;
    if (CSError::ErrorCount != 0)
        fault += "an error was counted\n";
    CSError::ClearErrors();
    fault += BadReports(reports.str());
    korvanfuzz::EndInput(reports.str(), fault);
    return 0;
}
