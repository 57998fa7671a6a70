// Component instances of analysed designs: which unit an instance is bound to, the maps
// its entity sees through configurations, the checks of its port associations, and the
// links that its port connections make between the signals.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "AnalysedElabKit.h"
#include "InstanceElabKit.h"

namespace {

using namespace elabtest;

// The elaboration messages of the text ("CSVHE0010 line 77"), in order.
std::vector<std::string> MessagesAndLines(const std::string &text)
{
    static const std::regex message(R"((CSVHE[0-9]+): design\.vhd: \(line ([0-9]+)\))");
    std::vector<std::string> found;
    for (std::sregex_iterator match(text.begin(), text.end(), message), end; match != end;
         ++match)
        found.push_back((*match)[1].str() + " line " + (*match)[2].str());
    return found;
}

std::string ElaborateFixture(const char *fixture, const char *top = "tb(a)")
{
    const AnalysedRun run = ElaborateAnalysed(FixtureText(fixture), {},
                                              [top] { return ElaborateInstances(top); });
    EXPECT_EQ(run.analysis, "");
    return run.text;
}

TEST(CSCompInstElab, EachBindingFaultIsReportedAtItsInstance)
{
    const std::string text = ElaborateFixture("elab/instances/binding.vhd");
    struct Case {
        const char *code;
        int line;
        const char *message;
    } cases[] = {
        {"CSVHE0009", 76, "Could not find entity/arch named 'missing'. Ignoring component "
                          "instantiation"},
        {"CSVHE0010", 77, "No port by the name 'extra' in entity 'leaf'"},
        {"CSVHE0012", 78, "Component port 'a' of mode 'IN' does not match entity port's mode of "
                          "'INOUT'. Using mode 'INOUT'"},
        {"CSVHE0011", 78, "Component port 'b' of mode 'BUFFER' is incompatible with entity "
                          "port's mode of 'IN'"},
        {"CSVHE0013", 79, "Composite port 'v' needs 8 element(s), but actual contains 4 "
                          "element(s)"},
        {"CSVHE0013", 80, "Composite port 'v' needs 8 element(s), but actual contains 2 "
                          "element(s)"},
        {"CSVHE0022", 81, "No ARCHITECTURE found for ENTITY 'bare'. Using ENTITY itself"},
        {"CSVHE0014", 82, "Input port 'i' of 'open_ports' is left OPEN and it does not have a "
                          "default value"},
        {"CSVHE0015", 82, "Unconstrained port 'u' of 'open_ports' with no default value cannot "
                          "be left OPEN"},
        {"CSVHE0017", 83, "Component port 'a' type mismatch between the component and its "
                          "design unit"},
    };
    std::vector<std::string> expected;
    for (const Case &c : cases) {
        expected.push_back(std::string(c.code) + " line " + std::to_string(c.line));
        EXPECT_NE(text.find(std::string(c.code) + ": design.vhd: (line " +
                            std::to_string(c.line) + "): " + c.message),
                  std::string::npos)
            << c.code << " at " << c.line << " in\n"
            << text;
    }
    // Nothing more: the port a rejected association names is not open too (no CSVHE0014
    // for u_modes.b), a port with a default stays silent (open_ports.d), an OUT port too.
    EXPECT_EQ(MessagesAndLines(text), expected) << text;

    // The associations beside a rejected one are connected all the same, and the empty
    // architecture standing in for a missing one has its ports connected.
    for (const char *link : {"u_extra.a shows tb.s\n", "u_extra.y -port-> tb.t\n",
                             "u_modes.a shows tb.s\n", "u_modes.a -port-> tb.s\n",
                             "u_part.v(0) shows tb.s\n", "u_part.v(1) shows tb.t\n",
                             "u_bare.a shows tb.s\n", "u_open.o -port-> tb.t2\n"})
        EXPECT_NE(text.find(link), std::string::npos) << link << "missing in\n" << text;
    // Nothing of u_count (the counts differ) nor of the type mismatch is connected.
    EXPECT_EQ(text.find("u_count."), std::string::npos) << text;
    EXPECT_EQ(text.find("u_typed."), std::string::npos) << text;
}

TEST(CSCompInstElab, ConfigurationsMergeTheirMapsOverTheInstances)
{
    const std::string text = ElaborateFixture("elab/instances/configured.vhd", "cfg");
    // By default the instance's own maps; through the specification its maps with the
    // component's formals replaced by the instance's actuals (n => m gives the 5 of the
    // instance); a component configuration without entity aspect leaves u_spec to the
    // specification; with one, its unit and maps win, the specification's association of
    // w is added, and a component port the instance leaves open leaves y open.
    for (const char *binding : {
             "u_default: comp(rtl) GENERIC MAP (m=>5) PORT MAP (i=>s, o=>t1)\n",
             "u_spec: cell(rtl) GENERIC MAP (n=>5, w=>3) PORT MAP (a=>s, y=>t2)\n",
             "u_both: cell(alt) GENERIC MAP (n=>4, w=>3) PORT MAP (a=>s, y=>OPEN)\n",
         })
        EXPECT_NE(text.find(binding), std::string::npos) << binding << "missing in\n" << text;
    EXPECT_EQ(MessagesAndLines(text), std::vector<std::string>{}) << text;
    for (const char *link : {"u_default.o -port-> tb.t1\n", "u_spec.y -port-> tb.t2\n",
                             "u_both.a shows tb.s\n"})
        EXPECT_NE(text.find(link), std::string::npos) << link << "missing in\n" << text;
    EXPECT_EQ(text.find("u_both.y"), std::string::npos) << text;
}

} // namespace
