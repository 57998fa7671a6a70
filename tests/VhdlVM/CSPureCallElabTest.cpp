// Calls in a pure function of a package's procedure whose body the analyser did not see: the
// body, analysed after the function's unit, is judged when the design is elaborated.
#include <gtest/gtest.h>

#include <string>

#include "AnalysedElabKit.h"

namespace {

using namespace elabtest;

// The package body comes after the architecture in the file, so the analyser cannot judge
// the calls; leaf is instantiated twice. peek reads a package signal, relay reaches peek,
// idle stays inside: one error for each call that reaches outside, at its line, however
// many instances elaborate the function.
TEST(CSPureCallElab, ACallReachingOutsideThroughALaterBodyIsAnErrorAtTheCall)
{
    const std::string design = "package p is\n"
                               "    signal ready : bit := '1';\n"
                               "    procedure peek(v : out bit);\n"
                               "    procedure relay(v : out bit);\n"
                               "    procedure idle(v : out bit);\n"
                               "end package p;\n"
                               "use work.p.all;\n"
                               "entity leaf is end entity;\n"
                               "architecture a of leaf is\n"
                               "    function f return bit is\n"
                               "        variable b : bit;\n"
                               "    begin\n"
                               "        idle(b);\n"
                               "        peek(b);\n"
                               "        relay(b);\n"
                               "        return b;\n"
                               "    end function;\n"
                               "    signal s : bit;\n"
                               "begin\n"
                               "    s <= f;\n"
                               "end architecture;\n"
                               "entity tb is end entity;\n"
                               "architecture a of tb is\n"
                               "begin\n"
                               "    u1 : entity work.leaf;\n"
                               "    u2 : entity work.leaf;\n"
                               "end architecture;\n"
                               "package body p is\n"
                               "    procedure peek(v : out bit) is begin v := ready; end;\n"
                               "    procedure relay(v : out bit) is begin peek(v); end;\n"
                               "    procedure idle(v : out bit) is begin v := '0'; end;\n"
                               "end package body p;\n";
    const AnalysedRun run = ElaborateAnalysedTop(design, {"tb(a)", {}, {}});
    ASSERT_EQ(run.analysis, "");
    const std::string message = "Error: CSVHE0125: design.vhd: (line %d): Call of procedure "
                                "'%s', which names a SIGNAL, VARIABLE or FILE declared outside "
                                "it or calls an IMPURE function, in the PURE function 'f'\n";
    std::string expected;
    for (const auto &[line, name] : {std::pair{14, "peek"}, std::pair{15, "relay"}}) {
        char text[256];
        std::snprintf(text, sizeof text, message.c_str(), line, name);
        expected += text;
    }
    EXPECT_EQ(run.text.substr(0, expected.size()), expected) << run.text;
    EXPECT_EQ(run.text.find("'idle'"), std::string::npos) << run.text;
    EXPECT_EQ(run.text.find("CSVHE0125", expected.size()), std::string::npos)
        << "reported once per call, not per instance\n"
        << run.text;
}

} // namespace
