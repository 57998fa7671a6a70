// The grammar accepts VHDL-93: a large text with every kind of design unit, declaration and
// statement parses without a message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSStdLibs.h"
#include "VhdlCorpus.h"
#include "ZorakTestKit.h"

namespace {

// The full names of the corpus's units: its logic package, then seven units a module.
std::vector<std::string> CorpusUnitNames(const std::string &corpus)
{
    std::vector<std::string> names = {"corpus_logic"};
    const std::string module = "-- Module ";
    for (std::string::size_type at = corpus.find(module); at != std::string::npos;
         at = corpus.find(module, at + 1)) {
        const std::string n = corpus.substr(at + module.size(),
                                            corpus.find(':', at) - at - module.size());
        for (const std::string &name :
             {"pkg_" + n, "pkg_" + n + "(body)", "leaf_" + n, "leaf_" + n + "(rtl)", "ent_" + n,
              "ent_" + n + "(rtl)", "cfg_" + n})
            names.push_back(name);
    }
    return names;
}

TEST(VhdlGrammar, ALargeValidTextParsesWithoutMessages)
{
    const std::string corpus = zorakkit::MakeVhdlCorpus(20000);
    ASSERT_GE(std::count(corpus.begin(), corpus.end(), '\n'), 20000);
    // The corpus is analysed as zorak analyses a file: every unit is saved into WORK; the
    // analyser drops its saved package bodies and architectures, and a configuration reads the
    // architecture it names back. Then every unit of the corpus must read back.
    const std::string outcome = zorakkit::InLibraryChild([&](zorakkit::TestScope &) {
        // The operator map first: STANDARD's operators take their ids from it.
        zorakkit::SetUpAnalyser();
        CSInitializeStdLibs(nullptr, nullptr);
        const zorakkit::ParseOutcome parsed = zorakkit::ParseDesignFile(corpus, "corpus.vhd");
        std::string unread;
        CSLibrary *work = CSLibraries::GetWorkLibrary(0);
        for (const std::string &name : CorpusUnitNames(corpus)) {
            const CSDesignUnit *unit = work->GetUnit(name.c_str());
            if (!unit || unit->GetFullName() != name.c_str())
                unread += " " + name;
        }
        return "result " + std::to_string(parsed.result) + "\n" +
               parsed.reports.substr(0, 2000) + "unread:" + unread.substr(0, 2000);
    });
    EXPECT_EQ(outcome, "result 0\nunread:");
}

} // namespace
