// Hierarchical designs elaborated by maxel as a user runs it, after zorak analysed them in an
// empty folder: which instances share one elaboration (the debug log of -.d2 tells of each
// duplication), what the copies compute, and the binding messages of the instances.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "BindingCases.h"
#include "MaxelTestKit.h"
#include "TestSupport.h"

namespace {

using maxeltest::MaxelPath;
using maxeltest::RunIn;

// A scratch folder with the fixture analysed into its library work.
class AnalysedFixture {
public:
    explicit AnalysedFixture(const std::string &fixture)
    {
        const std::string text = korvantest::ReadFile(KORVAN_FIXTURES "/" + fixture);
        m_written = !text.empty() && korvantest::WriteFile(m_dir.File("design.vhd"), text);
        if (m_written)
            m_analysis = RunIn(m_dir.Path(), maxeltest::ZorakPath(), {"-s", "design.vhd"});
    }
    // "" when the fixture was analysed without a word; else what went wrong.
    std::string Problem() const
    {
        if (!m_written)
            return "cannot copy the fixture";
        return m_analysis.status == 0 && m_analysis.output.empty() ? "" : m_analysis.output;
    }
    korvantest::TempDir &Dir() { return m_dir; }

private:
    korvantest::TempDir m_dir;
    bool m_written = false;
    maxeltest::Run m_analysis{-1, ""};
};

// The number of "Duplicating previous elaboration..." lines of the debug log.
int Duplications(const std::string &log)
{
    std::istringstream lines(log);
    int count = 0;
    for (std::string line; std::getline(lines, line);)
        count += line == "Duplicating previous elaboration...";
    return count;
}

// The words of the last line of a list file, one blank apart: the time, the delta and the
// values of the columns at the end of the run.
std::string LastValues(const std::string &text)
{
    std::istringstream lines(text);
    std::string last;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty())
            last = line;
    }
    std::istringstream words(last);
    std::string values;
    for (std::string word; words >> word;)
        values += (values.empty() ? "" : " ") + word;
    return values;
}

struct SharingCase {
    const char *top;
    const char *signals; // listed by the -do script
    int duplications;    // in the shared run; the never-share run makes none
    const char *values;  // the list file's last line, in both runs
};

// Every instance drives its port with its generic's value: a duplicate that kept its model's
// objects, or a copy made for the wrong key, lists a wrong value.
TEST(MaxelSharing, TheDebugLogTellsWhichInstancesShareOneElaboration)
{
    const SharingCase cases[] = {
        // u2 is u1 (N => 4 twice); u3 (N => 5) is a copy of its own.
        {"generics", "s1 s2 s3", 1, "0 +0 4 4 5"},
        // Each instance with a block configuration of its own is specialised anew...
        {"two_blocks", "s1 s2", 0, "0 +0 4 4"},
        // ...while the same binding without one shares.
        {"one_binding", "s1 s2", 1, "0 +0 4 4"},
        // An architecture with a FILE is never shared.
        {"files", "s1 s2", 0, "0 +0 4 4"},
        // rec(n) holds two rec(n - 1) down to n = 0: the second of each pair is a
        // duplicate of the first, at every level with n > 0 (n = 4, 3, 2, 1).
        {"tree", "s1 u1/l u1/r u1/g/u2/l u1/g/u2/g/u1/r", 4, "0 +0 4 3 3 2 1"},
        // Constant actuals reach the IN ports of both copies, before the run.
        {"constants", "u1/i u2/i", 1, "0 +0 7 8"},
        // Unconstrained ports of different widths: u2 (8 bits) is a copy of its own, u3
        // (4 bits, as u1) a duplicate; each port shows its own actual.
        {"widths", "s1 s2 s3", 1, "0 +1 41 81 40"},
        // A constant actual computed from the enclosing generic, folded in each copy: u2
        // duplicates u1, u3's sink (no generics) duplicates u1's.
        {"folded", "u1/u/i u2/u/i u3/u/i", 2, "0 +0 20 20 30"},
        // Constant actuals of recursive instances, computed from the enclosing generic:
        // every level's instances read their own (v duplicates u at n = 2 and n = 1).
        {"ctree", "s u/g/u/i u/g/v/i u/g/u/g/u/i u/g/u/g/v/i u/g/v/g/u/i u/g/v/g/v/i", 2,
         "0 +1 7 20 21 10 11 10 11"},
        {"vtree", "u/i u/g/u/i u/g/u/g/u/i", 0, "0 +0 011 100 111"},
        // Composite signals assigned whole: the copy's are its own, not its model's.
        {"composites", "s1 s2 u1/p u2/p u1/r u2/r", 1, "0 +2 19 22 (3,6) (4,8) (3,10) (4,10)"},
    };
    AnalysedFixture design("Maxel/sharing.vhd");
    ASSERT_EQ(design.Problem(), "");
    korvantest::TempDir &dir = design.Dir();
    for (const SharingCase &c : cases) {
        ASSERT_TRUE(korvantest::WriteFile(dir.File("list.do"),
                                          std::string("add list ") + c.signals + "\n"));
        for (const bool neverShare : {false, true}) {
            SCOPED_TRACE(std::string(c.top) + (neverShare ? " never sharing" : " sharing"));
            std::vector<std::string> args{"-s",  "-.d2",    "-t",    "1ns",
                                          "-do", "list.do", "-list", "out.lst"};
            if (neverShare)
                args.push_back("-.ns");
            args.push_back(c.top);
            const maxeltest::Run run = RunIn(dir.Path(), MaxelPath(), args);
            EXPECT_EQ(run.status, 0) << run.output;
            EXPECT_EQ(Duplications(korvantest::ReadFile(dir.File("elab.log"))),
                      neverShare ? 0 : c.duplications);
            EXPECT_EQ(LastValues(korvantest::ReadFile(dir.File("out.lst"))), c.values);
        }
    }
}

// The hierarchy fixture (instances alike and not, a configuration specification merged with
// the component configuration of cfg, conversions on either side of a port, an individual
// association, a package signal, a generate of instances, files, a LINE made with new and
// composite signals under twice-instantiated entities) lists signals named by path: the
// golden list, checked by hand, in the shared run, with the delta-cycle optimisation off
// and in the never-share run alike.
TEST(MaxelHierarchy, TheDesignListsItsGoldenInEveryRunMode)
{
    AnalysedFixture design("Maxel/hierarchy/hierarchy.vhd");
    ASSERT_EQ(design.Problem(), "");
    korvantest::TempDir &dir = design.Dir();
    for (const char *file : {"numbers.txt", "list.do"})
        ASSERT_TRUE(korvantest::WriteFile(
            dir.File(file),
            korvantest::ReadFile(std::string(KORVAN_FIXTURES "/Maxel/hierarchy/") + file)));
    const std::string golden =
        korvantest::ReadFile(KORVAN_FIXTURES "/Maxel/hierarchy/hierarchy.lst");
    ASSERT_FALSE(golden.empty());
    struct Mode {
        const char *option;
        int duplications; // u2 of u1, l2 of l1; never t2, whose holder made an access value
    };
    for (const Mode &mode : {Mode{"", 2}, Mode{"-nocycleopt", 2}, Mode{"-.ns", 0}}) {
        SCOPED_TRACE(mode.option);
        std::vector<std::string> args{"-s",  "-.d2",    "-t",    "100ns",
                                      "-do", "list.do", "-list", "out.lst"};
        if (*mode.option)
            args.push_back(mode.option);
        args.push_back("cfg");
        const maxeltest::Run run = RunIn(dir.Path(), MaxelPath(), args);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(korvantest::ReadFile(dir.File("out.lst")), golden);
        EXPECT_EQ(Duplications(korvantest::ReadFile(dir.File("elab.log"))), mode.duplications);
    }
}

// An aggregate associated with an unconstrained entity port through a constrained component
// port is refused with its message, counted, and the run does not start.
TEST(MaxelBinding, AnAggregateForAConstrainedComponentPortOfAnUnconstrainedEntityPortIsRefused)
{
    AnalysedFixture design("Maxel/constrained_formal.vhd");
    ASSERT_EQ(design.Problem(), "");
    const maxeltest::Run run = RunIn(design.Dir().Path(), MaxelPath(), {"-s", "-t", "1ns", "tb"});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("Error: CSVHE0021: design.vhd: (line 19): Could not handle case "
                              "where the component formal 'p' is a constrained type and the "
                              "entity formal is an unconstrained type. Please report this "
                              "problem to Korvan EDA\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("1 error(s) occurred, Aborting simulation...\n"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("Internal"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Simulation stopped"), std::string::npos) << run.output;
}

// The texts of the simulation's reports, sorted: the processes report in the order of their
// ids, which the names do not depend on.
std::vector<std::string> SortedReports(const std::string &output)
{
    static const std::regex report(R"(REPORT: NOTE at 0 ps\+0: ([^\n]*))");
    std::vector<std::string> found;
    for (std::sregex_iterator match(output.begin(), output.end(), report), end; match != end;
         ++match)
        found.push_back((*match)[1].str());
    std::sort(found.begin(), found.end());
    return found;
}

// Path form: the top entity, then every label down to the object (a for-generate block with
// its parameter's literal, an if-generate, a block and a process by their labels, an
// instance by its label). Instance form: the same, with the top as entity(architecture) and
// an instance as label@entity(architecture). A package's object is :library:package:name in
// both, from whatever instance. LRM 93 14.1
TEST(MaxelPathNames, ObjectsInGeneratesBlocksProcessesAndInstancesNameTheirPath)
{
    std::vector<std::string> expected{
        "tb t :tb:t",
        "tb t :tb(a):t",
        "pkg ps :work:pkg:ps",
        "pkg ps :work:pkg:ps",
        "gen g :tb:gen(1):g",
        "gen g :tb(a):gen(1):g",
        "gen g :tb:gen(2):g",
        "gen g :tb(a):gen(2):g",
        "nested w :tb:og(3):ig(false):w",
        "nested w :tb(a):og(3):ig(false):w",
        "nested w :tb:og(3):ig(true):w",
        "nested w :tb(a):og(3):ig(true):w",
        "mid bs :tb:ok:um:b:bs",
        "mid bs :tb(a):ok:um@mid(rtl):b:bs",
        "leaf9 s :tb:ok:um:u:s",
        "leaf9 s :tb(a):ok:um@mid(rtl):u@leaf(rtl):s",
        "leaf9 v :tb:ok:um:u:p:v",
        "leaf9 v :tb(a):ok:um@mid(rtl):u@leaf(rtl):p:v",
        "leaf1 s :tb:gen(1):u:s",
        "leaf1 s :tb(a):gen(1):u@leaf(rtl):s",
        "leaf1 v :tb:gen(1):u:p:v",
        "leaf1 v :tb(a):gen(1):u@leaf(rtl):p:v",
        "leaf2 s :tb:gen(2):u:s",
        "leaf2 s :tb(a):gen(2):u@leaf(rtl):s",
        "leaf2 v :tb:gen(2):u:p:v",
        "leaf2 v :tb(a):gen(2):u@leaf(rtl):p:v",
    };
    std::sort(expected.begin(), expected.end());
    AnalysedFixture design("Maxel/names.vhd");
    ASSERT_EQ(design.Problem(), "");
    korvantest::TempDir &dir = design.Dir();
    // The list finds the generate blocks' objects by the same labels.
    ASSERT_TRUE(korvantest::WriteFile(dir.File("list.do"),
                                      "add list og(3)/ig(false)/w /tb/og(3)/ig(TRUE)/w\n"));
    const maxeltest::Run run = RunIn(
        dir.Path(), MaxelPath(), {"-s", "-t", "1ns", "-do", "list.do", "-list", "out.lst", "tb"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(SortedReports(run.output), expected) << run.output;
    EXPECT_EQ(run.output.find("CSVHE0024"), std::string::npos) << run.output;
    const std::string list = korvantest::ReadFile(dir.File("out.lst"));
    EXPECT_NE(list.find("og(3):ig(false):w"), std::string::npos) << list;
    EXPECT_NE(list.find("og(3):ig(true):w"), std::string::npos) << list;
}

// The report lines of the elaboration that carry a code ("CSVHE0010 line 77"), in order.
std::vector<std::string> CodesAndLines(const std::string &output)
{
    static const std::regex report(R"((CSVHE[0-9]+): design\.vhd: \(line ([0-9]+)\))");
    std::vector<std::string> found;
    for (std::sregex_iterator match(output.begin(), output.end(), report), end; match != end;
         ++match)
        found.push_back((*match)[1].str() + " line " + (*match)[2].str());
    return found;
}

// The binding table of the elaboration tests, now from the simulator: each message exactly,
// at its instance, in the order of the instances, and the run refused for the errors.
TEST(MaxelBinding, EachBindingFaultIsReportedAtItsInstanceAndTheRunIsRefused)
{
    AnalysedFixture design("elab/instances/binding.vhd");
    ASSERT_EQ(design.Problem(), "");
    const maxeltest::Run run = RunIn(design.Dir().Path(), MaxelPath(), {"-s", "-t", "1ns", "tb"});
    EXPECT_EQ(run.status, 1) << run.output;
    std::vector<std::string> expected;
    for (const bindingtest::BindingMessage &m : bindingtest::BindingMessages()) {
        // The key of open_ports' copy reports its unconstrained port without value at the
        // port's declaration, before the instance's own check.
        if (std::string(m.code) == "CSVHE0014")
            expected.push_back("CSVHE0000 line 28");
        expected.push_back(std::string(m.code) + " line " + std::to_string(m.line));
        EXPECT_NE(run.output.find(bindingtest::Located(m) + "\n"), std::string::npos)
            << m.code << " at " << m.line << " in\n"
            << run.output;
    }
    // No CSVHE0014 for u_modes.b, whose association CSVHE0011 rejected.
    EXPECT_EQ(CodesAndLines(run.output), expected) << run.output;
    EXPECT_NE(run.output.find("Error: CSVHE0000: design.vhd: (line 28): Generic/Port 'u' must "
                              "be associated since it is of an unconstrained type without a "
                              "default value\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("\tInstance path = :tb(a):u_missing\n"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("7 error(s) occurred, Aborting simulation...\n"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("Simulation stopped"), std::string::npos) << run.output;
}

} // namespace
