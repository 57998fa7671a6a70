// The search of the elaborated hierarchy by path name: a design that zorak analysed,
// elaborated from its top tb(behav) with the package it uses and its instance u1 of
// dut(rtl); each pattern's matches and messages.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "AnalysedElabKit.h"
#include "Common/CSError.h"
#include "VhdlTypes/CSName.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSRTSearchFilter.h"
#include "VhdlVM/CSRTSignal.h"

namespace {

using namespace elabtest;

// Writes every match: a signal as its path, the declared name with the element's suffix
// and the number of the signal object (equal objects, equal numbers); a variable or
// constant as its name and selection; each with the path of its record.
class Recorder : public CSRTSearchFilter {
public:
    explicit Recorder(int allowVariables) : CSRTSearchFilter(allowVariables) {}

    void AddSignal(CSRTSignal *signal, CString &path, CSElabInfo *record) override
    {
        const CSName *declared = signal->GetParseName();
        m_out << "signal " << path.c_str() << " = " << (declared ? declared->GetNameStr() : "?")
              << signal->GetSuffix() << " #" << Number(signal) << " in " << PathOf(record) << "\n";
    }
    void AddVar(CSName *name, CSElabInfo *record, const char *suffix) override
    {
        m_out << "var " << name->GetNameStr() << " [" << (suffix ? suffix : "") << "] in "
              << PathOf(record) << "\n";
    }
    std::string Text() const { return m_out.str(); }

private:
    static std::string PathOf(const CSElabInfo *record)
    {
        CString path;
        return record->GetPathName(path);
    }
    // The numbers last over the whole run, so that two cases can be compared.
    static int Number(const CSRTSignal *signal)
    {
        static std::map<const CSRTSignal *, int> numbers;
        return numbers.emplace(signal, static_cast<int>(numbers.size()) + 1).first->second;
    }

    std::ostringstream m_out;
};

struct SearchCase {
    const char *names;
    int relative;
    int allowVariables;
    const char *from; // "tb" or "u1": the record the search starts at
};

// The transcript of each case: "== <names>", then the matches and the messages.
std::string RunCases(const std::vector<SearchCase> &cases)
{
    CSElabInfo *top = TopRecord();
    if (!top || top->GetNumComponents() != 1)
        return "no elaborated top with one instance\n";
    CSElabInfo *u1 = top->GetComponentInfo(0);
    std::ostringstream out;
    for (const SearchCase &c : cases) {
        std::ostringstream reports;
        CSError::InstallStream(&reports);
        Recorder recorder(c.allowVariables);
        CSElabInfo *from = std::string(c.from) == "u1" ? u1 : top;
        from->FindSignals(recorder, c.names, "s.do", 7, c.relative);
        out << "== " << c.names << "\n" << recorder.Text() << reports.str();
        CSError::UnInstallStream();
    }
    return out.str();
}

// The transcript cut into the cases' results, by their "== " lines.
std::vector<std::string> ResultsOf(const std::string &transcript)
{
    std::vector<std::string> results;
    std::istringstream in(transcript);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("== ", 0) == 0)
            results.emplace_back();
        else if (!results.empty())
            results.back() += line + "\n";
    }
    return results;
}

TEST(CSElabInfoSearch, PathsNameSignalsVariablesAndRegionsOfTheHierarchy)
{
    struct Case {
        SearchCase search;
        const char *result;
    };
    const std::string clk = "signal :tb:u1:clk = clk #1 in :tb:u1:\n";
    const char *const noClk = "Note: CSVHE0024: s.do: (line 7): Could not find signal/object(s) "
                              "'tb:u1:clk'\n";
    const std::vector<Case> cases = {
        // One signal by absolute, colon-separated, relative and upper-case names.
        {{"/tb/u1/clk", 0, 0, "tb"}, clk.c_str()},
        {{":tb:u1:clk", 0, 0, "tb"}, clk.c_str()},
        {{"u1/clk", 0, 0, "tb"}, clk.c_str()},
        {{"U1/CLK", 0, 0, "tb"}, clk.c_str()},
        // tb is no name declared in the top architecture.
        {{"tb/u1/clk", 0, 0, "tb"}, noClk},
        // Several names, each on its own; blanks between them do not matter.
        {{"  clk\tu1/clk  ", 0, 0, "tb"},
         "signal :tb:clk = clk #2 in :tb:\nsignal :tb:u1:clk = clk #1 in :tb:u1:\n"},
        // An extended identifier keeps its case and its blank.
        {{"u1/\\Data Bus\\", 0, 0, "tb"},
         "signal :tb:u1:\\Data Bus\\ = \\Data Bus\\ #3 in :tb:u1:\n"},
        {{"u1/\\data bus\\", 0, 0, "tb"},
         "Note: CSVHE0024: s.do: (line 7): Could not find signal/object(s) "
         "'u1:\\data bus\\'\n"},
        {{"u1/\\Data Bus\\(2)", 0, 0, "tb"},
         "signal :tb:u1:\\Data Bus\\(2) = \\Data Bus\\(2) #4 in :tb:u1:\n"},
        // A selection names a sub-element; one outside the array names nothing.
        {{"mem(3)", 0, 0, "tb"}, "signal :tb:mem(3) = mem(3) #5 in :tb:\n"},
        {{"/tb/mem(99)", 0, 0, "tb"},
         "Note: CSVHE0024: s.do: (line 7): Could not find signal/object(s) ':tb:mem(99)'\n"},
        // Every signal of a region, ports (of the entity's region) first, no variables.
        {{"u1/*", 0, 1, "tb"},
         "signal :tb:u1:clk = clk #1 in :tb:u1:\n"
         "signal :tb:u1:\\Data Bus\\ = \\Data Bus\\ #3 in :tb:u1:\n"
         "signal :tb:u1:count = count #6 in :tb:u1:\n"},
        {{"blk/inner", 0, 0, "tb"}, "signal :tb:blk:inner = inner #7 in :tb:\n"},
        // A FOR GENERATE is a block an iteration; the generate statement and a false IF
        // GENERATE are gone, their labels name nothing.
        {{"gen(2)/t gen/t never/t", 0, 0, "tb"},
         "signal :tb:gen(2):t = t #8 in :tb:\n"
         "Note: CSVHE0024: s.do: (line 7): Could not find signal/object(s) 'gen:t'\n"
         "Note: CSVHE0024: s.do: (line 7): Could not find signal/object(s) 'never:t'\n"},
        // A package's signal by library and package; an unknown library is a plain name.
        {{":work:pkg:sig", 0, 0, "tb"}, "signal :work:pkg:sig = sig #9 in :\n"},
        {{":nolib:pkg:sig", 0, 0, "tb"},
         "Note: CSVHE0024: s.do: (line 7): Could not find signal/object(s) "
         "':nolib:pkg:sig'\n"},
        // Variables and constants only for a filter that takes them.
        {{"u1/v u1/k", 0, 1, "tb"}, "var v [] in :tb:u1:\nvar k [] in :tb:u1:\n"},
        {{"u1/v", 0, 0, "tb"},
         "Note: CSVHE0024: s.do: (line 7): Could not find signal/object(s) 'u1:v'\n"},
        // The package body's declarations, then the package's.
        {{":work:pkg:width :work:pkg:hidden", 0, 1, "tb"},
         "var width [] in :\nvar hidden [] in :\n"},
        {{":work:pkg:*", 0, 0, "tb"}, "signal :work:pkg:sig = sig #9 in :\n"},
        {{":work:pkg:f", 0, 1, "tb"},
         "Note: CSVHE0024: s.do: (line 7): Could not find signal/object(s) ':work:pkg:f'\n"},
        // An alias names no object of its own; a label names no object.
        {{"aclk u1", 0, 0, "tb"},
         "Note: CSVHE0024: s.do: (line 7): Could not find signal/object(s) 'aclk'\n"
         "Note: CSVHE0024: s.do: (line 7): Could not find signal/object(s) 'u1'\n"},
        // Malformed names match nothing: a lone separator, a bare selection, a level
        // below a signal.
        {{"/ (3) u1/clk/x", 0, 0, "tb"},
         "Note: CSVHE0024: s.do: (line 7): Could not find signal/object(s) ':'\n"
         "Note: CSVHE0024: s.do: (line 7): Could not find signal/object(s) '(3)'\n"
         "Note: CSVHE0024: s.do: (line 7): Could not find signal/object(s) 'u1:clk:x'\n"},
        // An unclosed quote runs to the end, blanks and separators included.
        {{"u1/\\Data Bus/x", 0, 0, "tb"},
         "Note: CSVHE0024: s.do: (line 7): Could not find signal/object(s) "
         "'u1:\\Data Bus/x'\n"},
        // Relative: from the record's own region only.
        {{"clk", 1, 0, "u1"}, clk.c_str()},
        {{"/tb/u1/clk", 1, 0, "u1"},
         "Note: CSVHE0024: s.do: (line 7): Could not find signal/object(s) ':tb:u1:clk'\n"},
        {{":work:pkg:sig", 1, 0, "tb"},
         "Note: CSVHE0024: s.do: (line 7): Could not find signal/object(s) ':work:pkg:sig'\n"},
    };
    std::vector<SearchCase> searches;
    for (const Case &c : cases)
        searches.push_back(c.search);
    const AnalysedRun run =
        ElaborateAnalysedTop(FixtureText("elab/hierarchy_search.vhd"), {"tb(behav)", {}, {}},
                             [&searches] { return RunCases(searches); });
    ASSERT_EQ(run.analysis, "");
    const std::vector<std::string> results = ResultsOf(run.text);
    ASSERT_EQ(results.size(), cases.size()) << run.text;
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(results[i], cases[i].result) << cases[i].search.names;
}

} // namespace
