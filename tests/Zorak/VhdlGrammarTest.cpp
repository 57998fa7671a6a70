// The grammar accepts VHDL-93: a large text with every kind of design unit, declaration and
// statement parses without a message.
#include <gtest/gtest.h>

#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSStdLibs.h"
#include "VhdlCorpus.h"
#include "ZorakTestKit.h"

namespace {

TEST(VhdlGrammar, ALargeValidTextParsesWithoutMessages)
{
    const std::string corpus = zorakkit::MakeVhdlCorpus(20000);
    ASSERT_GE(std::count(corpus.begin(), corpus.end(), '\n'), 20000);
    // Every design unit starts from the implicit context: the names the corpus relies on come
    // from package STANDARD (its operators and types type the expressions), with the corpus's
    // other names added. Its packages are saved, and their bodies find them.
    const std::string outcome = zorakkit::InLibraryChild([&](zorakkit::TestScope &) {
        // The operator map first: STANDARD's operators take their ids from it.
        zorakkit::SetUpAnalyser();
        CSInitializeStdLibs(nullptr, nullptr);
        zorakkit::DeclareCorpusNames(
            CSLibraries::FindUnit("std", "standard")->GetThisUnitSymTable());
        const zorakkit::ParseOutcome parsed = zorakkit::ParseDesignFile(corpus, "corpus.vhd");
        return "result " + std::to_string(parsed.result) + "\n" + parsed.reports.substr(0, 2000);
    });
    EXPECT_EQ(outcome, "result 0\n");
}

} // namespace
