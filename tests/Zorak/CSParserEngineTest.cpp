// The parser around the generated automaton: its sizes, the token-name table, syntax-error
// texts, recovery through the error productions and the stack limit.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "VhdlBase/CSRwords.h"
#include "Zorak/CSParserEngine.h"
#include "Zorak/VhdlGrammar.h"
#include "Zorak/ZorakInternal.h"
#include "ZorakTestKit.h"

using zorakkit::Parse;
using zorakkit::ParseOutcome;
using zorakkit::TestScope;

namespace {

// What the generator's report says of the automaton. Its rule numbers count from 0 for the
// accept rule, one below the numbers the grammar's comments give.
struct GrammarReport {
    int rules = 0;
    int terminals = 0;
    int nonterminals = 0;
    int states = 0;
    int shiftReduce = 0;
    int reduceReduce = 0;
    int statesWithConflicts = 0;
    std::set<int> midRuleRules; // numbered as the grammar's comments number them
    std::set<int> errorRules;
};

GrammarReport ReadGrammarReport(const char *path)
{
    std::ifstream in(path);
    GrammarReport report;
    const std::regex conflicts(
        R"(^State \d+ conflicts: (?:(\d+) shift/reduce)?(?:, )?(?:(\d+) reduce/reduce)?)");
    const std::regex rule(R"(^\s+(\d+) (?:(\S+):|\s*\|) ?(.*)$)");
    const std::regex symbol(R"(^    (\S+) \((\d+)\)$)");
    const std::regex state(R"(^State (\d+)$)");
    std::string section;
    std::string line;
    std::smatch match;
    while (std::getline(in, line)) {
        if (line == "Grammar" || line.rfind("Terminals, with", 0) == 0 ||
            line.rfind("Nonterminals, with", 0) == 0) {
            section = line;
        } else if (std::regex_search(line, match, conflicts)) {
            ++report.statesWithConflicts;
            report.shiftReduce += match[1].matched ? std::stoi(match[1]) : 0;
            report.reduceReduce += match[2].matched ? std::stoi(match[2]) : 0;
        } else if (std::regex_match(line, match, state)) {
            section = "States";
            report.states = std::max(report.states, std::stoi(match[1]) + 1);
        } else if (section == "Grammar" && std::regex_match(line, match, rule)) {
            const int number = std::stoi(match[1]) + 1;
            report.rules = std::max(report.rules, number);
            // A mid-rule action is "$@n", or "@n" when a later action reads its value.
            if (match[2].matched &&
                (match[2].str().rfind("$@", 0) == 0 || match[2].str().rfind("@", 0) == 0))
                report.midRuleRules.insert(number);
            if (match[3].str().rfind("error", 0) == 0)
                report.errorRules.insert(number);
        } else if (section.rfind("Nonterminals", 0) == 0 && std::regex_match(line, match, symbol)) {
            // $accept comes first: its number is the count of terminals.
            if (report.nonterminals++ == 0)
                report.terminals = std::stoi(match[2]);
        }
    }
    return report;
}

TEST(ParserEngine, TheAutomatonHasTheGrammarsSizes)
{
    const GrammarReport report = ReadGrammarReport(KORVAN_GRAMMAR_REPORT);
    EXPECT_EQ(report.rules, 849);
    EXPECT_EQ(report.terminals, 142);
    EXPECT_EQ(report.nonterminals, 393);
    // The generator of this build makes 1392 states: it accepts in the state reached by the
    // end of input, with no further state of its own for the end.
    EXPECT_EQ(report.states, 1392);
    // 14 shift/reduce conflicts, all resolved by shifting: four states after a subprogram
    // name (its '(' starts a call's list, or the range of a slice of the result, rule 842),
    // nine after an attribute's name (one of them also before the second tick of an
    // attribute of BASE).
    EXPECT_EQ(report.shiftReduce, 14);
    EXPECT_EQ(report.reduceReduce, 0);
    EXPECT_EQ(report.statesWithConflicts, 13);
    const std::set<int> midRules = {
        18,  35,  36,  58,  121, 125, 129, 141, 142, 146, 147, 148, 150, 185, 192, 194, 195, 199,
        200, 211, 284, 285, 286, 319, 321, 396, 403, 410, 443, 444, 445, 504, 535, 536, 554, 555,
        583, 585, 626, 627, 641, 651, 665, 666, 705, 707, 736, 759, 761, 810, 823, 825, 834};
    EXPECT_EQ(report.midRuleRules, midRules);
    // A bad operand recovers as a primary (604), whose followers end the expression, not as
    // a prefix, after which every token but '.', '(' and a tick was thrown away. A broken end
    // of a subprogram body ends the body (848).
    const std::set<int> errorRules = {173, 307, 325, 495, 551, 574, 604, 623, 694, 752, 848};
    EXPECT_EQ(report.errorRules, errorRules);
}

TEST(ParserEngine, TokenNamesAreTheGrammarsWithTheirPrintedForms)
{
    zorakkit::SetUpAnalyser();
    const char *const *names = GetTokenNameTable();
    int count = 0;
    while (names[count])
        ++count;
    EXPECT_EQ(count, 535);
    EXPECT_STREQ(names[0], "$end");
    EXPECT_STREQ(names[1], "error");
    EXPECT_STREQ(names[2], "$undefined");
    EXPECT_STREQ(names[3], "ABS");
    EXPECT_STREQ(names[100], "XOR");
    EXPECT_STREQ(names[101], "VHDLLASTKWORD");
    EXPECT_STREQ(names[142], "$accept");
    std::string characters;
    for (int symbol = 124; symbol < 142; ++symbol)
        characters += std::string(names[symbol]) + " ";
    EXPECT_EQ(characters,
              "',' '+' '-' '&' '*' '/' '.' '(' '\\'' ')' ';' ':' '|' '=' '<' '>' '[' ']' ");

    // The grammar's names of reserved words and delimiters that designers write otherwise.
    const std::map<int, std::string> printed = {
        {VHDL_BEGIN, "BEGIN"},
        {KNOWN_IDENTIFIER, "IDENTIFIER"},
        {NON_PACKAGE_NAME, "ENTITY_NAME', or 'CONFIGURATION_NAME"},
        {EQUAL_GREATER, "=>"},
        {BOX, "<>"},
        {TYPE_NAME, "TYPE_NAME"},
        {0, "$end"},
        {1000, "$undefined"},
        {']', "']'"},
    };
    for (const auto &[code, name] : printed)
        EXPECT_EQ(GetTokenName(code), name) << code;
    // The reserved words come from the same table, with the patched ones.
    EXPECT_EQ(IsVhdlKeyWord("abs"), 258);
    EXPECT_EQ(IsVhdlKeyWord("begin"), VHDL_BEGIN);
    EXPECT_EQ(IsVhdlKeyWord("reject"), 326);
    EXPECT_EQ(IsVhdlKeyWord("reverse_range"), 323);
    EXPECT_EQ(IsVhdlKeyWord("xor"), 355);
    EXPECT_EQ(IsVhdlKeyWord("vhdllastkword"), -1);
    EXPECT_EQ(IsVhdlKeyWord("vhdl_begin"), -1);
}

TEST(ParserEngine, TheTextOfAStateWithOnlyADefaultActionIsBare)
{
    // No state of this automaton meets an error there, so no text of VHDL reaches it.
    zorakkit::SetUpAnalyser();
    const int expected[] = {GrammarSymbolOfToken(';')};
    EXPECT_EQ(SyntaxErrorText(true, GrammarSymbolOfToken(')'), expected, 1), "syntax error");
    EXPECT_EQ(SyntaxErrorText(false, GrammarSymbolOfToken(')'), expected, 1),
              "syntax error, unexpected ')', expecting ';'");
}

class SyntaxErrors : public ::testing::Test {
protected:
    SyntaxErrors()
    {
        m_scope.AddType("bit");
        m_scope.AddObject("sig");
    }

    TestScope m_scope;
};

struct BrokenFragment {
    const char *what;
    const char *text;
    int result;          // what the parser returned
    const char *reports; // the CSVHDL0002 lines (with the prefix that recovery replaced)
};

#define SYNTAX_ERROR "Error: CSVHDL0002: t.vhd: (line 1): syntax error, unexpected "

const BrokenFragment kBrokenFragments[] = {
    {"one expected token", "entity e is end entity e", 1, SYNTAX_ERROR "$end, expecting ';'\n"},
    {"two expected tokens", "library work", 1, SYNTAX_ERROR "$end, expecting ',' or ';'\n"},
    {"three expected tokens", "package p is attribute a : 5; end;", 0,
     SYNTAX_ERROR "DECIMAL_INTEGER, expecting TYPE_NAME or LIBRARY_NAME or PACKAGE_NAME\n"},
    {"four expected tokens", "entity e is end; configuration c of e is end;", 0,
     SYNTAX_ERROR "END, expecting ATTRIBUTE or FOR or GROUP or USE\n"},
    {"more than four expected tokens, BEGIN in any case", "package p is Begin end;", 1,
     SYNTAX_ERROR "BEGIN\n"},
    {"a declared name printed as IDENTIFIER", "use sig;", 0,
     SYNTAX_ERROR "IDENTIFIER, expecting LIBRARY_NAME or PACKAGE_NAME\n"},
    {"the arrow printed as written",
     "entity e is end; architecture a of e is begin process begin case sig is when others ; "
     "end case; end "
     "process; end;",
     1,
     SYNTAX_ERROR "';', expecting => or '|'\n"
                  "Error: CSVHDL0002: t.vhd: (line 1): Invalid prefix for an "
                  "indexed/selected/slice/attribute name\n"},
    {"recovery skips to ';' and reports the next error",
     "package p is signal s bit; constant k bit; end;", 0,
     SYNTAX_ERROR "TYPE_NAME, expecting ',' or ':'\n" SYNTAX_ERROR
                  "TYPE_NAME, expecting ',' or ':'\n"},
    {"no report before three tokens are shifted after an error",
     "package p is signal s bit; k; end;", 0, SYNTAX_ERROR "TYPE_NAME, expecting ',' or ':'\n"},
    {"a library unit skipped to ';' reports the next error at once",
     "entity e is end; ) entity f is end; ) ;", 0, SYNTAX_ERROR "')'\n" SYNTAX_ERROR "')'\n"},
    {"a first token that cannot be recovered ends the parse", ")", 1, SYNTAX_ERROR "')'\n"},
};

TEST_F(SyntaxErrors, BrokenFragmentsAndTheirMessages)
{
    for (const BrokenFragment &fragment : kBrokenFragments) {
        SCOPED_TRACE(fragment.what);
        const ParseOutcome outcome = Parse(fragment.text);
        EXPECT_EQ(outcome.result, fragment.result);
        EXPECT_EQ(outcome.reports, fragment.reports);
    }
}

TEST_F(SyntaxErrors, FilesWithoutUnitsAreAccepted)
{
    for (const char *text : {"", "  -- nothing\n", "library std, work; library work;"}) {
        const ParseOutcome outcome = Parse(text);
        EXPECT_EQ(outcome.result, 0) << text;
        EXPECT_EQ(outcome.reports, "") << text;
    }
}

// The stacks grow on the heap up to a million entries; past that the parse ends.
TEST_F(SyntaxErrors, NestingPastTheStackLimitEndsTheParse)
{
    const std::string nesting(1000000, '(');
    const ParseOutcome outcome = Parse("package p is constant c : bit := " + nesting + "sig; end;");
    EXPECT_EQ(outcome.result, 2);
    EXPECT_EQ(outcome.reports, "Error: CSVHDL0002: t.vhd: (line 1): parser stack overflow\n");
    const std::string deep(200000, '(');
    EXPECT_EQ(Parse("package p is constant c : bit := " + deep + "sig" + std::string(200000, ')') +
                    "; end;")
                  .reports,
              "");
}

} // namespace
