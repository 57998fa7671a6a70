// Top-level elaboration of analysed designs: the generic overrides of the command line,
// unconstrained top-level generics and ports, generate statements unrolled into blocks and
// the block configurations of their iterations.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "AnalysedElabKit.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlStmt/CSStatement.h"
#include "VhdlTypes/CSLabelName.h"
#include "VhdlVM/CSElabInfo.h"

namespace {

using elabtest::AnalysedRun;
using elabtest::ElaborateAnalysedTop;
using elabtest::Override;

// One generic of the override table: its declaration, the -g and -G overrides of its name,
// the value it must end with and the warning its overrides give ("" for none).
struct OverrideCase {
    // name is the generic and also the key of its overrides; declaration is the text after "name :
    // ". value is the dump text expected, where "" skips the check. warning holds a %d for the
    // declaration line.
    const char *name, *declaration;
    std::vector<Override> g, G;
    const char *value;
    const char *warning;
};

// Built once in a function-local static, and the order matters: DeclarationLine turns a case's
// index into its line, so inserting a case shifts the expected line of every warning after it.
// Time values are dumped in fs and physical values in their base unit (2 km becomes 2000 m). A bit
// needs its quotes; a string may go without them. -g beats -G, and a rejected -g keeps the default
// or, for bad_g, falls back to the -G value 7.
const std::vector<OverrideCase> &OverrideCases()
{
    static const std::vector<OverrideCase> cases = {
        {"rec",
         "pair := (1, 2)",
         {{"rec", "3"}},
         {},
         "",
         "CSVHE0044: design.vhd: (line %d): Can't set generic value for 'rec' of type 'pair'. "
         "Ignored"},
        {"later", "integer := 1", {{"later", "8"}, {"later", "16"}}, {}, "16", ""},
        {"both", "integer := 1", {{"both", "2"}}, {{"both", "3"}}, "2", ""},
        {"all_only", "integer := 1", {}, {{"all_only", "4"}}, "4", ""},
        {"bad_g",
         "integer := 1",
         {{"bad_g", "x"}},
         {{"bad_g", "7"}},
         "7",
         "CSVHE0047: design.vhd: (line %d): Bad value 'x' for generic 'bad_g'. Ignored"},
        {"minus", "integer := 0", {{"minus", "-5"}}, {}, "-5", ""},
        {"plus", "integer := 0", {{"plus", "+5"}}, {}, "5", ""},
        {"t_space", "time := 1 ns", {{"t_space", "10 ns"}}, {}, "10000000 fs", ""},
        {"t_joined", "time := 1 ns", {{"t_joined", "10ns"}}, {}, "10000000 fs", ""},
        {"t_micro", "time := 1 ns", {{"t_micro", "2.5 us"}}, {}, "2500000000 fs", ""},
        {"t_minus", "time := 1 ns", {{"t_minus", "-3 ps"}}, {}, "-3000 fs", ""},
        {"t_bare",
         "time := 3 ns",
         {{"t_bare", "10"}},
         {},
         "3000000 fs",
         "CSVHE0045: design.vhd: (line %d): Bad value (not unit specified) for generic 't_bare'. "
         "Ignored"},
        {"t_furlong",
         "time := 3 ns",
         {{"t_furlong", "10 furlongs"}},
         {},
         "3000000 fs",
         "CSVHE0046: design.vhd: (line %d): Bad value (bad unit specified) for generic "
         "'t_furlong'. "
         "Ignored"},
        {"t_huge",
         "time := 3 ns",
         {{"t_huge", "1e30 hr"}},
         {},
         "3000000 fs",
         "CSVHE0047: design.vhd: (line %d): Bad value '1e30 hr' for generic 't_huge'. Ignored"},
        {"dist", "distance := 1 m", {{"dist", "2 km"}}, {}, "2000 m", ""},
        {"dist_bad",
         "distance := 1 m",
         {{"dist_bad", "2 ns"}},
         {},
         "1 m",
         "CSVHE0046: design.vhd: (line %d): Bad value (bad unit specified) for generic 'dist_bad'. "
         "Ignored"},
        {"r_exp", "real := 0.5", {{"r_exp", "1e-3"}}, {}, "0.001", ""},
        {"r_point", "real := 0.5", {{"r_point", "-2.25"}}, {}, "-2.25", ""},
        {"r_bad",
         "real := 0.5",
         {{"r_bad", "two"}},
         {},
         "0.5",
         "CSVHE0047: design.vhd: (line %d): Bad value 'two' for generic 'r_bad'. Ignored"},
        {"b_quoted", "bit := '0'", {{"b_quoted", "'1'"}}, {}, "1", ""},
        {"b_bare",
         "bit := '0'",
         {{"b_bare", "1"}},
         {},
         "0",
         "CSVHE0047: design.vhd: (line %d): Bad value '1' for generic 'b_bare'. Ignored"},
        {"level", "boolean := false", {{"level", "true"}}, {}, "true", ""},
        {"s_plain", "string := \"x\"", {{"s_plain", "abc"}}, {}, "abc", ""},
        {"s_quoted", "string := \"x\"", {{"s_quoted", "\"abc\""}}, {}, "abc", ""},
    };
    return cases;
}

// The line of the generic's declaration in the design below: the generics start on line 9.
int DeclarationLine(size_t index)
{
    return static_cast<int>(index) + 9;
}

// One generic per line, with a semicolon after each one except the last, as a VHDL interface list
// requires.
std::string OverrideDesign()
{
    std::string generics;
    const std::vector<OverrideCase> &cases = OverrideCases();
    for (size_t i = 0; i < cases.size(); ++i)
        generics += std::string("    ") + cases[i].name + " : " + cases[i].declaration +
                    (i + 1 < cases.size() ? ";\n" : "\n");
    return "package types is\n"
           "  type pair is record a, b : integer; end record;\n"
           "  type distance is range 0 to 1000000000 units m; km = 1000 m; end units;\n"
           "end package types;\n"
           "use work.types.all;\n"
           "entity top is\n"
           "  generic (\n"
           "    -- one generic a line\n" +
           generics +
           "  );\n"
           "end entity top;\n"
           "architecture a of top is\n"
           "begin\n"
           "end architecture a;\n";
}

// The value of a top-level object in the objects' dump: the line "<name> = <value>".
std::string TopValue(const std::string &dump, const std::string &name)
{
    // Scans line by line for the prefix "<name> = ". On no match it returns "missing <name>", so a
    // failed lookup reads clearly in the EXPECT_EQ message instead of comparing as an empty
    // string.
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, name.size() + 3, name + " = ") == 0)
            return line.substr(name.size() + 3);
    }
    return "missing " + name;
}

// Only the first %d is replaced; a pattern without one comes back unchanged.
std::string Format(const char *pattern, int line)
{
    std::string text = pattern;
    if (const size_t at = text.find("%d"); at != std::string::npos)
        text.replace(at, 2, std::to_string(line));
    return text;
}

TEST(TopElaborate, GenericOverridesFollowTheirTypeAndTheLastGivenWins)
{
    // Every generic's overrides go into one run, appended in table order. The two -g values of
    // later therefore reach the elaborator as 8 then 16, and the expected 16 shows that the last
    // one given wins.
    elabtest::TopUnit top{"top(a)", {}, {}};
    for (const OverrideCase &c : OverrideCases()) {
        top.g.insert(top.g.end(), c.g.begin(), c.g.end());
        top.G.insert(top.G.end(), c.G.begin(), c.G.end());
    }
    // An empty analysis text means the design analysed without reports; only then are the
    // elaboration results meaningful.
    const AnalysedRun run = ElaborateAnalysedTop(OverrideDesign(), top);
    ASSERT_EQ(run.analysis, "");
    const std::vector<OverrideCase> &cases = OverrideCases();
    int warnings = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const OverrideCase &c = cases[i];
        // *c.value is false for "", which marks the rec case, whose value is not checked.
        if (*c.value)
            EXPECT_EQ(TopValue(run.text, c.name), c.value) << c.name;
        if (*c.warning) {
            ++warnings;
            EXPECT_NE(run.text.find("Warning: " + Format(c.warning, DeclarationLine(i))),
                      std::string::npos)
                << c.name << "\n"
                << run.text;
        }
    }
    // No other report.
    size_t reports = 0;
    // Counting ": CSVHE" over the whole output catches a report that no case expects, which the
    // per-case searches above would miss.
    for (size_t at = run.text.find(": CSVHE"); at != std::string::npos;
         at = run.text.find(": CSVHE", at + 1))
        ++reports;
    EXPECT_EQ(reports, static_cast<size_t>(warnings)) << run.text;
}

TEST(TopElaborate, UnconstrainedTopLevelGenericsAndPortsNeedADefault)
{
    // name is a string without a default and bus_in is an unconstrained bit_vector port, so both
    // must be reported. width has a default and clk's type bit is constrained, so neither may be
    // reported.
    const std::string design = "entity top is\n"
                               "  generic (name : string; width : integer := 4);\n"
                               "  port (bus_in : in bit_vector; clk : in bit);\n"
                               "end entity top;\n"
                               "architecture a of top is\nbegin\nend architecture a;\n";
    const AnalysedRun run = ElaborateAnalysedTop(design, {"top(a)", {}, {}});
    ASSERT_EQ(run.analysis, "");
    EXPECT_NE(
        run.text.find("Error: CSVHE0018: design.vhd: (line 2): Top level Generic/Port 'name' of an "
                      "unconstrained type must have a default value"),
        std::string::npos)
        << run.text;
    EXPECT_NE(
        run.text.find("Error: CSVHE0018: design.vhd: (line 3): Top level Generic/Port 'bus_in' of "
                      "an unconstrained type must have a default value"),
        std::string::npos)
        << run.text;
    // An override is a value: the string generic needs no default then.
    const AnalysedRun given = ElaborateAnalysedTop(design, {"top(a)", {{"name", "abc"}}, {}});
    // With name given by -g, there is no report for it and the dump holds the override.
    EXPECT_EQ(given.text.find("'name' of an unconstrained"), std::string::npos) << given.text;
    EXPECT_EQ(TopValue(given.text, "name"), "abc") << given.text;
}

// The labels of the top architecture's statements after elaboration, blank-separated.
std::string TopStatementLabels()
{
    // The top architecture is the record that is an architecture with no hierarchy parent; the
    // first such record ends the loop.
    for (const CSElabInfo *record : CSElabInfo::GetAllElabs()) {
        if (!record->IsArch() || record->GetHierParent())
            continue;
        std::string labels;
        const CSStatementArray *statements = record->GetArch()->GetStatements();
        for (int i = 0; statements && i < statements->GetSize(); ++i) {
            const CSLabelName *label = statements->GetAt(i)->GetLabel();
            // An unlabelled statement shows as "?", so the number of labels still matches the
            // number of statements.
            labels += std::string(labels.empty() ? "" : " ") + (label ? label->GetNameStr() : "?");
        }
        // The label line comes first and the objects dump follows, which is why the tests split
        // the text at its first newline.
        return labels + "\n" + elabtest::TopObjects();
    }
    return "no top record\n";
}

TEST(TopElaborate, GeneratesBecomeOneBlockPerIterationInRangeOrder)
{
    const std::string design = "entity gen is\n  generic (n : integer := 3);\nend entity gen;\n"
                               "architecture a of gen is\n"
                               "  signal own : integer := n * 7;\n"
                               "begin\n"
                               "  g: for i in n downto 1 generate\n"
                               "    signal s : integer := i * 10;\n"
                               "  begin\n"
                               "    h: for j in 1 to 2 generate\n"
                               "      signal x : integer := i * 10 + j;\n"
                               "    begin\n"
                               "    end generate h;\n"
                               "  end generate g;\n"
                               "  e: for i in 1 to 0 generate\n"
                               "    signal t : integer := i;\n"
                               "  begin\n"
                               "  end generate e;\n"
                               "  c: if n < 3 generate\n"
                               "    signal f : integer := 5;\n"
                               "  begin\n"
                               "  end generate c;\n"
                               "  d: if n = 3 generate\n"
                               "    signal k : integer := 6;\n"
                               "  begin\n"
                               "  end generate d;\n"
                               "end architecture a;\n";
    // With TopStatementLabels as the third argument, run.text begins with the label line it
    // builds.
    const AnalysedRun run = ElaborateAnalysedTop(design, {"gen(a)", {}, {}}, TopStatementLabels);
    ASSERT_EQ(run.analysis, "");
    std::istringstream lines(run.text);
    std::string labels;
    // g's range is n downto 1 with n = 3, so its blocks come as g(3) g(2) g(1), in range order.
    // The if-generate d keeps its plain label.
    std::getline(lines, labels);
    // The blocks of a generate follow the statements that were there; the null range and
    // the false condition leave nothing.
    EXPECT_EQ(labels, "d g(3) g(2) g(1)") << run.text;
    // Each block's region is labelled with its iteration and holds its own copy of the
    // parameter; the inner generate is unrolled inside each outer block.
    std::string objects = "n = 3\nown = 21\ndk = 6\n";
    // Writes the expected objects in block order, 3 down to 1. Inside each block come h's
    // iterations 1 and 2 with x = i * 10 + j, e.g. 31 and 32 for g(3); h's names carry no g
    // prefix.
    for (int i = 3; i >= 1; --i) {
        objects += "g(" + std::to_string(i) + ")i = " + std::to_string(i) + "\n";
        objects += "g(" + std::to_string(i) + ")s = " + std::to_string(i * 10) + "\n";
        for (int j = 1; j <= 2; ++j) {
            objects += "h(" + std::to_string(j) + ")j = " + std::to_string(j) + "\n";
            objects += "h(" + std::to_string(j) + ")x = " + std::to_string(i * 10 + j) + "\n";
        }
    }
    // Skips the label line and its newline. The rest must equal the objects exactly, so any object
    // from the empty generates e or c would fail the test.
    EXPECT_EQ(run.text.substr(labels.size() + 1), objects);
}

TEST(TopElaborate, BlockConfigurationsOfGenerateIterationsAreChecked)
{
    // The generate's range depends on a generic: the analyser cannot check the indices.
    const std::string design = "entity cg is\n  generic (n : integer := 4);\nend entity cg;\n"
                               "architecture a of cg is\n"
                               "begin\n"
                               "  g: for i in 1 to n generate\n"
                               "  begin\n"
                               "  end generate g;\n"
                               "end architecture a;\n"
                               "configuration outside of cg is\n"
                               "  for a\n"
                               "    for g(5)\n"
                               "    end for;\n"
                               "  end for;\n"
                               "end configuration outside;\n"
                               "configuration twice of cg is\n"
                               "  for a\n"
                               "    for g(1 to 2)\n"
                               "    end for;\n"
                               "    for g(2 to 3)\n"
                               "    end for;\n"
                               "  end for;\n"
                               "end configuration twice;\n"
                               "configuration fine of cg is\n"
                               "  for a\n"
                               "    for g(4 downto 3)\n"
                               "    end for;\n"
                               "    for g(1)\n"
                               "    end for;\n"
                               "  end for;\n"
                               "end configuration fine;\n";
    // Each configuration is elaborated as the top unit in its own run. warnings lists the full
    // report texts expected, empty for none.
    struct Case {
        const char *configuration;
        std::vector<std::string> warnings;
    };
    const std::vector<Case> cases = {
        {"outside",
         {"Warning: CSVHE0019: design.vhd: (line 12): Bad index/range '5' in block configuration "
          "for "
          "label 'g'. Block configuration ignored"}},
        {"twice",
         {"Warning: CSVHE0020: design.vhd: (line 20): Multiple configurations for generate label "
          "'g(2)'"}},
        {"fine", {}},
    };
    for (const Case &c : cases) {
        const AnalysedRun run =
            ElaborateAnalysedTop(design, {c.configuration, {}, {}}, TopStatementLabels);
        ASSERT_EQ(run.analysis, "");
        // The iterations are there whatever their configurations.
        EXPECT_NE(run.text.find("g(1) g(2) g(3) g(4)\n"), std::string::npos)
            << c.configuration << "\n"
            << run.text;
        size_t reports = 0;
        // Counting every "CSVHE" makes sure the reports are exactly the expected ones and no more.
        for (size_t at = run.text.find("CSVHE"); at != std::string::npos;
             at = run.text.find("CSVHE", at + 1))
            ++reports;
        EXPECT_EQ(reports, c.warnings.size()) << c.configuration << "\n" << run.text;
        for (const std::string &warning : c.warnings)
            EXPECT_NE(run.text.find(warning), std::string::npos) << c.configuration << "\n"
                                                                 << run.text;
    }
}

} // namespace
