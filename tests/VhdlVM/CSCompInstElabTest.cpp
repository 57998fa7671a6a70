// Component instances of analysed designs: which unit an instance is bound to, the maps
// its entity sees through configurations, the checks of its port associations, and the
// links that its port connections make between the signals.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "AnalysedElabKit.h"
#include "BindingCases.h"
#include "InstanceElabKit.h"
#include "VhdlVM/CSElabInfo.h"

namespace {

using namespace elabtest;

// The elaboration messages of the text ("CSVHE0010 line 77"), in order.
std::vector<std::string> MessagesAndLines(const std::string &text)
{
    static const std::regex message(R"((CSVHE[0-9]+): design\.vhd: \(line ([0-9]+)\))");
    std::vector<std::string> found;
    for (std::sregex_iterator match(text.begin(), text.end(), message), end; match != end; ++match)
        found.push_back((*match)[1].str() + " line " + (*match)[2].str());
    return found;
}

// The reports of the top unit's elaboration, then what it made of its instances.
std::string ElaborateFixture(const char *fixture, const char *top = "tb(a)")
{
    const AnalysedRun run = ElaborateAnalysedTop(FixtureText(fixture), {top, {}, {}},
                                                 [] { return ElaboratedInstances(); });
    EXPECT_EQ(run.analysis, "");
    return run.text;
}

TEST(CSCompInstElab, EachBindingFaultIsReportedAtItsInstance)
{
    const std::string text = ElaborateFixture("elab/instances/binding.vhd");
    std::vector<std::string> expected;
    for (const bindingtest::BindingMessage &m : bindingtest::BindingMessages()) {
        // The key of open_ports' copy reports its unconstrained port without value at the
        // port's declaration first.
        if (std::string(m.code) == "CSVHE0014")
            expected.push_back("CSVHE0000 line 28");
        expected.push_back(std::string(m.code) + " line " + std::to_string(m.line));
        EXPECT_NE(text.find(bindingtest::Located(m)), std::string::npos)
            << m.code << " at " << m.line << " in\n"
            << text;
    }
    // Nothing more: the port a rejected association names is not open too (no CSVHE0014
    // for u_modes.b), a port with a default stays silent (open_ports.d), an OUT port too.
    EXPECT_EQ(MessagesAndLines(text), expected) << text;

    // The associations beside a rejected one are connected all the same, and the empty
    // architecture standing in for a missing one has its ports connected.
    for (const char *link :
         {"u_extra.a shows tb.s\n", "u_extra.y -port-> tb.t\n", "u_modes.a shows tb.s\n",
          "u_modes.a -port-> tb.s\n", "u_part.v(0) shows tb.s\n", "u_part.v(1) shows tb.t\n",
          "u_bare.a shows tb.s\n", "u_open.o -port-> tb.t2\n"})
        EXPECT_NE(text.find(link), std::string::npos) << link << "missing in\n" << text;
    // Nothing of u_count (the counts differ) nor of the type mismatch is connected.
    EXPECT_EQ(text.find("u_count."), std::string::npos) << text;
    EXPECT_EQ(text.find("u_typed."), std::string::npos) << text;
}

TEST(CSCompInstElab, ConfigurationsMergeTheirMapsOverTheInstances)
{
    const std::string text = ElaborateFixture("elab/instances/configured.vhd", "cfg");
    // By default the instance's own maps (comp's n takes the component's default 7);
    // bound by a configuration specification, that binding's maps with the component's
    // formals replaced by the instance's actuals (n => m gives the 5 of the instance); a
    // component configuration without entity aspect leaves u_spec to the configuration
    // specification; with one, its unit and maps win, the configuration specification's
    // association of w is added, and a component port the instance leaves open leaves y
    // open (below).
    for (const char *binding : {
             "u_default: comp(rtl) n=7\n",
             "u_spec: cell(rtl) n=5 w=3\n",
             "u_both: cell(alt) n=4 w=3\n",
         })
        EXPECT_NE(text.find(binding), std::string::npos) << binding << "missing in\n" << text;
    EXPECT_EQ(MessagesAndLines(text), std::vector<std::string>{}) << text;
    for (const char *link :
         {"u_default.o -port-> tb.t1\n", "u_spec.y -port-> tb.t2\n", "u_both.a shows tb.s\n"})
        EXPECT_NE(text.find(link), std::string::npos) << link << "missing in\n" << text;
    EXPECT_EQ(text.find("u_both.y"), std::string::npos) << text;
    // The open input takes the default of the component's port.
    EXPECT_NE(text.find("\ne = 42\n"), std::string::npos) << text;
}

// Unit numbers are never handed out twice in a process: the packages' record of a design
// has unit 0 only when it is the first record the process makes. A connection onto a
// package signal is registered whatever its unit.
TEST(CSCompInstElab, ConnectionsOntoPackageSignalsAreRegisteredInEveryDesign)
{
    delete new CSElabInfo(nullptr, 0, "earlier", 4);
    for (int design = 1; design <= 2; ++design) {
        const std::string text = ElaborateFixture("elab/instances/connections.vhd");
        EXPECT_NE(text.find("u.g -port-> *global*.common global of tb\n"), std::string::npos)
            << "design " << design << ":\n"
            << text;
    }
}

TEST(CSCompInstElab, EachKindOfAssociationMakesItsLinks)
{
    const std::string text = ElaborateFixture("elab/instances/connections.vhd");
    // Exactly these links, in any order: a conversion on the actual side computes the
    // port's value, one on the formal side makes the port a source of the actual; composite
    // ports pair their elements left to right; the constant makes none; the connection onto
    // the package signal is registered with the record that made it.
    std::vector<std::string> links;
    static const std::regex link(R"(^\w+\.\S+ (-\w+->|shows|=\w+=>) .*$)");
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_match(line, link))
            links.push_back(line);
    }
    std::sort(links.begin(), links.end());
    const std::vector<std::string> expected = {
        "tb.b =funccall=> u.fi",     "tb.p shows tb.b",
        "tb.q -port-> tb.qi",        "tb.r =typeconv=> u.ri",
        "u.fo -funccall-> tb.n",     "u.g -port-> *global*.common global of tb",
        "u.l shows tb.lk",           "u.ro -typeconv-> tb.r2",
        "u.vi(0) shows tb.bv(3)",
        "u.vi(1) shows tb.bv(2)",    "u.vi(2) shows tb.bv(1)",
        "u.vi(3) shows tb.bv(0)",    "u.vo(1) -port-> tb.bv2(2)",
        "u.vo(2) -port-> tb.bv2(1)", "u.w(0) -port-> tb.x0",
        "u.w(1) -port-> tb.x1",
    };
    EXPECT_EQ(links, expected) << text;
    // The constant reaches the port through the epilogue, the block's generic its actual.
    EXPECT_NE(text.find("\nk = 1010\n"), std::string::npos) << text;
    EXPECT_NE(text.find("gw = 4\n"), std::string::npos) << text; // under the block's label
    // A LINKAGE port follows its actual, adding no source (the link above). A conversion
    // function in the port map of a block is legal VHDL that is not supported: a counted
    // error, not an internal one.
    EXPECT_EQ(MessagesAndLines(text), (std::vector<std::string>{"CSVHE0071 line 63"})) << text;
    EXPECT_NE(text.find("Conversion function in the port map of a block is not supported: port "
                        "'c' is left unconnected"),
              std::string::npos);
    EXPECT_EQ(text.find("Internal"), std::string::npos) << text;
}

TEST(CSCompInstElab, TheBlocksOfASpecialisedArchitectureConnectTheirPorts)
{
    const std::string design = "entity tb is\nend entity;\n"
                               "architecture a of tb is\n"
                               "    signal b : bit;\n"
                               "    signal qi : integer;\n"
                               "begin\n"
                               "    blk : block\n"
                               "        generic (gw : integer := 1);\n"
                               "        generic map (gw => 4);\n"
                               "        port (p : in bit; q : out integer := gw);\n"
                               "        port map (p => b, q => qi);\n"
                               "    begin\n"
                               "    end block;\n"
                               "end architecture;\n";
    const AnalysedRun run = ElaborateAnalysedTop(design, {"tb(a)", {}, {}},
                                                 [] { return SignalLinks() + TopObjects(); });
    ASSERT_EQ(run.analysis, "");
    EXPECT_EQ(MessagesAndLines(run.text), std::vector<std::string>{}) << run.text;
    for (const char *line : {"tb.p shows tb.b\n", "tb.q -port-> tb.qi\n", "gw = 4\n", "q = 4\n"})
        EXPECT_NE(run.text.find(line), std::string::npos) << line << "missing in\n" << run.text;
}

TEST(CSCompInstElab, AnEntityGenericLeftOutTakesTheDefaultOfTheMapThatLeavesItOut)
{
    const std::string text = ElaborateFixture("elab/instances/generic_defaults.vhd", "cfg");
    // The component's defaults pass on through a default generic map; a binding's own
    // generic map leaves the generics it omits their entity defaults, in a configuration
    // specification and in a component configuration alike; an incremental binding over a
    // primary binding without generic map keeps the component's. u_direct, which takes the
    // entity's defaults, is no copy of u_default, the first instance without associations.
    for (const char *binding : {
             "u_default: cell(rtl) n=7 w=8\n",
             "u_direct: cell(rtl) n=1 w=2\n",
             "u_actual: cell(rtl) n=5 w=8\n",
             "u_spec_map: cell(rtl) n=1 w=3\n",
             "u_spec: cell(rtl) n=7 w=8\n",
             "u_config_map: cell(rtl) n=1 w=4\n",
             "u_incr: cell(rtl) n=7 w=8\n",
             "u_incr_map: cell(rtl) n=7 w=6\n",
         })
        EXPECT_NE(text.find(binding), std::string::npos) << binding << "missing in\n" << text;
    EXPECT_EQ(MessagesAndLines(text), std::vector<std::string>{}) << text;
}

TEST(CSCompInstElab, ALocalPortWithoutSourceDrivesItsActualWithItsDefault)
{
    const AnalysedRun run =
        ElaborateAnalysedTop(FixtureText("elab/instances/unbound.vhd"), {"tb(a)", {}, {}},
                             [] { return ElaboratedInstances() + PortSourceValues(); });
    ASSERT_EQ(run.analysis, "");
    const std::string &text = run.text;
    EXPECT_EQ(MessagesAndLines(text), std::vector<std::string>{}) << text;
    // Only u_part and u_bound are bound.
    EXPECT_EQ(text.find("u_spec:"), std::string::npos) << text;
    EXPECT_EQ(text.find("u_config:"), std::string::npos) << text;
    // The local ports made in the enclosing record drive their actuals with their defaults
    // (o := k * 2, with the instance's k), v with the subtype of the instance's n; u_part's
    // v and all of u_bound are driven by the entity's ports alone.
    for (const char *source : {
             "tb.o = 20 -port-> tb.r1\n",
             "tb.o = 10 -port-> tb.r2\n",
             "tb.o = 40 -port-> tb.r3\n",
             "tb.v(3) = 1 -port-> tb.b1(3)\n",
             "tb.v(0) = 1 -port-> tb.b1(0)\n",
             "tb.v(1) = 1 -port-> tb.b2(1)\n",
             "tb.v(0) = 1 -port-> tb.b2(0)\n",
         })
        EXPECT_NE(text.find(source), std::string::npos) << source << "missing in\n" << text;
    static const std::regex drivenHere(R"(^tb\.\S+ (= \S+ )?-port-> tb\.(r4|b3|b4).*$)");
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        EXPECT_FALSE(std::regex_match(line, drivenHere)) << line;
}

} // namespace
