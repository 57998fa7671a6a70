// The grammar accepts VHDL-93: a large text with every kind of design unit, declaration and
// statement parses without a message.
#include <gtest/gtest.h>

#include "VhdlCorpus.h"
#include "ZorakTestKit.h"

namespace {

TEST(VhdlGrammar, ALargeValidTextParsesWithoutMessages)
{
    const std::string corpus = zorakkit::MakeVhdlCorpus(20000);
    ASSERT_GE(std::count(corpus.begin(), corpus.end(), '\n'), 20000);
    zorakkit::TestScope scope;
    zorakkit::DeclareCorpusNames(scope.Region());
    const zorakkit::ParseOutcome outcome = zorakkit::Parse(corpus, "corpus.vhd");
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.reports.substr(0, 2000), "");
}

} // namespace
