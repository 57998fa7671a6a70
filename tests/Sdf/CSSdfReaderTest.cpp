// The SDF grammar and its checks: value selection and time conversion by value set and
// resolution, list padding, TIMESCALE, ports and conditions, the version rules, and the
// syntax errors that end a file.
#include <gtest/gtest.h>

#include <string>

#include "SdfTestKit.h"

namespace {

using sdftest::LinesStartingWith;
using sdftest::Read;

// A file of one cell whose body (the DELAY and TIMINGCHECK entries) and header are given.
std::string Sdf(const std::string &version, const std::string &header, const std::string &body)
{
    return "(DELAYFILE (SDFVERSION \"" + version + "\") " + header +
           " (CELL (CELLTYPE \"c\") (INSTANCE u) " + body + "))";
}

// Wraps the entries in an ABSOLUTE delay, the delay kind that every delay case here prints.
std::string Delay(const std::string &entries)
{
    return "(DELAY (ABSOLUTE " + entries + "))";
}

// Wraps entries in a TIMINGCHECK block, used for the check entries such as SETUP, WIDTH and
// REMOVAL.
std::string Checks(const std::string &entries)
{
    return "(TIMINGCHECK " + entries + ")";
}

// One read and its outcome: the text, the value set, the resolution, and the expected output.
struct Case {
    std::string text;
    // CSSdf_Min, CSSdf_Typ or CSSdf_Max chooses which member of each triple is kept. A single
    // value ( n ) counts only as typical, so under Max it prints '-'.
    CSSdfEType type;
    // The unit of the integers in the dump. A value is scaled by the TIMESCALE, and by nanoseconds
    // when there is none, so (1) prints 1000 at 1ps, 100 under TIMESCALE 100ps, and 10000 at 1ns
    // under TIMESCALE 10 us.
    const char *resolution;
    const char *expected; // messages, "loaded" or "failed", then the timing entries
};

// Most errors are reported and reading goes on, so the text still ends in "loaded" with its
// entries. Syntax errors, an unsupported version and a parser stack overflow end in "failed" with
// no entries.
TEST(SdfReader, EntriesGiveTheirValuesAndMessages)
{
    const std::string e = "Error: CSSDF0005: t.sdf: (line 1): ";
    const std::string path = "    ABSOLUTE IOPATH in=a out=y values=";
    // At 10ps, 2.306 ns is 2306 ps and rounds to 2310. Four values are padded with '-' to six, and
    // seven are reported but kept as they are. A negative WIDTH is reported and stored as 0, while
    // the negative SETUP stays -500. For COND a==2 the bad bit is reported and the condition is
    // kept as a_EQ_0. An entry newer than the file's version is reported yet still loaded.
    // PATHPULSE and the constraint entries are reported and dropped.
    const std::vector<Case> cases = {
        // The float 2.3 lies below 2.3; femtoseconds are truncated, then rounded to the unit.
        {Sdf("3.0", "", Delay("(IOPATH a y (2.3))")), CSSdf_Typ, "1fs",
         "loaded\n    ABSOLUTE IOPATH in=a out=y values=(2299999)\n"},
        {Sdf("3.0", "", Delay("(IOPATH a y (2.3))")), CSSdf_Typ, "1ps",
         "loaded\n    ABSOLUTE IOPATH in=a out=y values=(2300)\n"},
        {Sdf("3.0", "", Delay("(IOPATH a y (2.306))")), CSSdf_Typ, "10ps",
         "loaded\n    ABSOLUTE IOPATH in=a out=y values=(2310)\n"},
        // ( n ) is the typical value only; a triple picks by the value set.
        {Sdf("3.0", "", Delay("(IOPATH a y (2))")), CSSdf_Max, "1ps",
         "loaded\n    ABSOLUTE IOPATH in=a out=y values=(-)\n"},
        {Sdf("3.0", "", Delay("(IOPATH a y (1:2:3) (:5:) ())")), CSSdf_Min, "1ps",
         "loaded\n    ABSOLUTE IOPATH in=a out=y values=(1000 - -)\n"},
        {Sdf("3.0", "", Delay("(IOPATH a y (1:2:3) (:5:) ())")), CSSdf_Typ, "1ps",
         "loaded\n    ABSOLUTE IOPATH in=a out=y values=(2000 5000 -)\n"},
        {Sdf("3.0", "", Delay("(IOPATH a y (1:2:3) (1::6))")), CSSdf_Max, "1ps",
         "loaded\n    ABSOLUTE IOPATH in=a out=y values=(3000 6000)\n"},
        // Four values are padded to six; seven are reported and kept.
        {Sdf("3.0", "", Delay("(IOPATH a y (1) (2) (3) (4))")), CSSdf_Typ, "1ps",
         "loaded\n    ABSOLUTE IOPATH in=a out=y values=(1000 2000 3000 4000 - -)\n"},
        {Sdf("3.0", "", Delay("(IOPATH a y (1) (2) (3) (4) (5) (6) (7))")), CSSdf_Typ, "1ps",
         "Error: CSSDF0005: t.sdf: (line 1): Wrong number of rvalues specified (7). Expecting "
         "1, 2, 3, 4, 5, 6, 10, 11 or 12 values\nloaded\n    ABSOLUTE IOPATH in=a out=y "
         "values=(1000 2000 3000 4000 5000 6000 7000)\n"},
        // A time past 64-bit femtoseconds saturates.
        {Sdf("3.0", "", Delay("(IOPATH a y (1e30) (-1e30))")), CSSdf_Typ, "1fs",
         "loaded\n    ABSOLUTE IOPATH in=a out=y values=(9.223372e+18 -9.223372e+18)\n"},
        // TIMESCALE.
        {Sdf("3.0", "(TIMESCALE 100ps)", Delay("(IOPATH a y (1))")), CSSdf_Typ, "1ps",
         "loaded\n    ABSOLUTE IOPATH in=a out=y values=(100)\n"},
        {Sdf("3.0", "(TIMESCALE 10 us)", Delay("(IOPATH a y (1))")), CSSdf_Typ, "1ns",
         "loaded\n    ABSOLUTE IOPATH in=a out=y values=(10000)\n"},
        {Sdf("3.0", "(TIMESCALE 1000ps)", Delay("(IOPATH a y (1))")), CSSdf_Typ, "1ps",
         "Error: CSSDF0005: t.sdf: (line 1): TIMESCALE multipler can be 1, 10 or 100 only\n"
         "loaded\n    ABSOLUTE IOPATH in=a out=y values=(1)\n"},
        {Sdf("3.0", "(TIMESCALE 1fs)", Delay("(IOPATH a y (1))")), CSSdf_Typ, "1ps",
         "Error: CSSDF0005: t.sdf: (line 1): Unsupported unit 'fs' in TIMESCALE "
         "specification\nloaded\n    ABSOLUTE IOPATH in=a out=y values=(1000)\n"},
        // Ports and conditions.
        {Sdf("3.0", "", Delay("(IOPATH a[10] y[0:3] (1))")), CSSdf_Typ, "1ps",
         "loaded\n    ABSOLUTE IOPATH in=a_OSB_10CSB out=y_OSB_0TO3CSB values=(1000)\n"},
        {Sdf("3.0", "", Delay("(IOPATH a[z1] y (1))")), CSSdf_Typ, "1ps",
         "Error: CSSDF0005: t.sdf: (line 1): Expecting an integer here\nloaded\n"
         "    ABSOLUTE IOPATH in=a_OSB_1CSB out=y values=(1000)\n"},
        {Sdf("3.0", "", Delay("(COND a==10 (IOPATH a y (1)))")), CSSdf_Typ, "1ps",
         "Error: CSSDF0005: t.sdf: (line 1): parse error, unexpected EDGE_IDENTIFIER\nfailed\n"},
        {Sdf("3.0", "", Delay("(COND a==2 (IOPATH a y (1)))")), CSSdf_Typ, "1ps",
         "Error: CSSDF0005: t.sdf: (line 1): Bad bit value '2'. Expecting a 0 or 1\nloaded\n"
         "    ABSOLUTE IOPATH in=a out=y cond=a_EQ_0 values=(1000)\n"},
        {Sdf("3.0", "", Delay("(COND {a,b,c} (IOPATH a y (1)))")), CSSdf_Typ, "1ps",
         "Error: CSSDF0005: t.sdf: (line 1): parse error, unexpected ',', expecting '}'\n"
         "failed\n"},
        {Sdf("3.0", "", Checks("(SETUP (COND a&&b d) c (1))")), CSSdf_Typ, "1ps",
         "Error: CSSDF0005: t.sdf: (line 1): parse error, unexpected &&, expecting IDENTIFIER "
         "or '('\nfailed\n"},
        {Sdf("3.0", "", Checks("(SETUP d (posedge clk) (-0.5)) (WIDTH (posedge clk) (-1))")),
         CSSdf_Typ, "1ps",
         "Error: CSSDF0005: t.sdf: (line 1): Positive number expected here\nloaded\n"
         "    SETUP port1=d port2=clk[posedge] value=-500\n"
         "    WIDTH port1=clk[posedge] value=0\n"},
        // Versions.
        {Sdf("2.1", "", Checks("(REMOVAL r (posedge c) (1)) (RECREM r c (1) (2))")), CSSdf_Typ,
         "1ps",
         "Error: CSSDF0005: t.sdf: (line 1): REMOVAL not allowed in SDF Version less than 3.0\n"
         "Error: CSSDF0005: t.sdf: (line 1): RECREM not allowed in SDF Version less than 3.0\n"
         "loaded\n    REMOVAL port1=r port2=c[posedge] value=1000\n"
         "    RECREM port1=r port2=c value=1000 value2=2000\n"},
        {Sdf("3.0", "", Checks("(BIDIRECTSKEW a b (1) (2))")), CSSdf_Typ, "1ps",
         "Error: CSSDF0005: t.sdf: (line 1): BIDIRECTSKEW not allowed in SDF Version less than "
         "4.0\nloaded\n    BIDIRECTSKEW port1=a port2=b value=1000 value2=2000\n"},
        {Sdf("2.1", "", Delay("(COND \"n\" a (IOPATH a y (1))) (CONDELSE (IOPATH b y (2)))")),
         CSSdf_Typ, "1ps",
         "Error: CSSDF0005: t.sdf: (line 1): String not allowed after COND\n"
         "Error: CSSDF0005: t.sdf: (line 1): Keyword CONDELSE not allowed in SDF 2.1\nloaded\n"
         "    ABSOLUTE IOPATH in=a out=y cond=a values=(1000)\n"
         "    ABSOLUTE IOPATH in=b out=y CONDELSE values=(2000)\n"},
        {Sdf("2.0", "", Delay("(IOPATH a y (1))")), CSSdf_Typ, "1ps",
         "Error: CSSDF0005: t.sdf: (line 1): SDF Version '2.0' not supported\nfailed\n"},
        {Sdf("3.0", "(TIMESCALE 1ns) (DESIGN \"d\")", Delay("(IOPATH a y (1))")), CSSdf_Typ,
         "1ps",
         "Error: CSSDF0005: t.sdf: (line 1): parse error, unexpected DESIGN, expecting CELL\n"
         "failed\n"},
        // INSTANCE before a port, RETAIN, unsupported entries.
        {Sdf("2.1", "", Delay("(INTERCONNECT (INSTANCE x) a u.b (1))")), CSSdf_Typ, "1ps",
         "Error: CSSDF0005: t.sdf: (line 1): INSTANCE keyword in a port-path specification "
         "not supported.\nloaded\n    ABSOLUTE INTERCONNECT from=a to=u.b values=(1000)\n"},
        {Sdf("3.0", "", Delay("(INTERCONNECT a (INSTANCE x) b (1))")), CSSdf_Typ, "1ps",
         "Error: CSSDF0005: t.sdf: (line 1): INSTANCE keyword in a port-path specification "
         "deprecated in version 3.0\nloaded\n    ABSOLUTE INTERCONNECT from=a to=b "
         "values=(1000)\n"},
        {Sdf("3.0", "", Delay("(IOPATH a y (RETAIN (1) (2) (3) (4)) (5))")), CSSdf_Typ, "1ps",
         "Error: CSSDF0005: t.sdf: (line 1): NOT expecting more than 3 vlaues for RETAIN "
         "specification\nloaded\n    ABSOLUTE IOPATH in=a out=y retain=(1000 2000 3000 4000 - "
         "-) values=(5000)\n"},
        {Sdf("3.0", "",
             "(DELAY (PATHPULSE a y (1) (2)) (GLOBALPATHPULSE (1)) (PATHPULSEPERCENT (3)))"
             "(TIMINGCHECK (SKEWCONSTRAINT a (1)) (DIFF (a b) (c d) (1)))"),
         CSSdf_Typ, "1ps",
         "Error: CSSDF0005: t.sdf: (line 1): PATHPULSE not supported\n"
         "Error: CSSDF0005: t.sdf: (line 1): GLOBALPATHPULSE not supported\n"
         "Error: CSSDF0005: t.sdf: (line 1): PATHPULSEPERCENT not supported\n"
         "Error: CSSDF0005: t.sdf: (line 1): PATHCONSTAINT, SWEWCONSTRAINT, SUM, DIFF not "
         "supported\nError: CSSDF0005: t.sdf: (line 1): PATHCONSTAINT, SWEWCONSTRAINT, SUM, "
         "DIFF not supported\nloaded\n"},
        // Nesting past the parser's stack.
        {Sdf("3.0", "", Delay("(COND " + std::string(250, '(') + "a" + std::string(250, ')') +
                              " (IOPATH a y (1)))")),
         CSSdf_Typ, "1ps", "Error: CSSDF0005: t.sdf: (line 1): parser stack overflow\nfailed\n"},
    };
    // Every case runs even after an earlier one fails, and its text is printed with the failure.
    for (const Case &c : cases) {
        const sdftest::ReadResult result = Read(c.text, c.type, c.resolution);
        // The expected text holds only the entry lines, each indented by four spaces, after the
        // messages and the status word.
        EXPECT_EQ(result.messages + (result.loaded ? "loaded\n" : "failed\n") +
                      LinesStartingWith(result.dump, "    "),
                  c.expected)
            << c.text;
    }
}

// Several INSTANCE entries of one cell: joined in SDF 2.1, the later ones dropped after
// SDF 2.1 and after the wildcard; the wildcard after a path is a syntax error.
TEST(SdfReader, FurtherInstanceEntriesFollowTheVersionRules)
{
    const auto cell = [](const std::string &version, const std::string &instances) {
        return "(DELAYFILE (SDFVERSION \"" + version + "\")\n(CELL (CELLTYPE \"c\")\n" +
               instances + "))";
    };
    // Each case checks how the cell's INSTANCE entries are combined. In 2.1, "top" and "u1.u2" are
    // joined with '.' into top.u1.u2. In 3.0 only the first is kept. An empty INSTANCE prints as
    // "(none)".
    const struct {
        std::string text;
        const char *expected;
    } cases[] = {
        {cell("2.1", "(INSTANCE top)(INSTANCE u1.u2)"), "loaded\n  INSTANCE top.u1.u2\n"},
        {cell("3.0", "(INSTANCE top)\n(INSTANCE u1)"),
         "Error: CSSDF0005: t.sdf: (line 4): Multiple INSTANCE entries not allowed for SDF "
         "version > 2.1\nloaded\n  INSTANCE top\n"},
        {cell("2.1", "(INSTANCE *)(INSTANCE u1)"),
         "Error: CSSDF0005: t.sdf: (line 3): Wildcard INSTANCE '*' cannot be used with other "
         "INSTANCE statements\nloaded\n  INSTANCE *\n"},
        {cell("4.0", "(INSTANCE a)(INSTANCE *)"),
         "Error: CSSDF0005: t.sdf: (line 3): parse error, unexpected '*', expecting ')'\n"
         "failed\n"},
        {cell("3.0", "(INSTANCE)"), "loaded\n  INSTANCE (none)\n"},
    };
    // Read gets only the text here, and only the dump's INSTANCE line is compared after the
    // messages and the status word.
    for (const auto &c : cases) {
        const sdftest::ReadResult result = Read(c.text);
        EXPECT_EQ(result.messages + (result.loaded ? "loaded\n" : "failed\n") +
                      LinesStartingWith(result.dump, "  INSTANCE"),
                  c.expected)
            << c.text;
    }
}

// The texts of conditions and ports in generic names.
TEST(SdfReader, ConditionsAndPortsPrintAsGenericNameText)
{
    // Each operator prints as a short name between underscores, so the same text is given whatever
    // spacing the input has. "===" prints as EQ3, "~^" and "^~" both print as XNB, and a binary
    // "&" prints as ANB while a unary "~&" prints as NA. The nested concatenation {a {b, c}} gets
    // a CM between a and the inner braces, even though the input has no comma there.
    const struct {
        const char *condition;
        const char *text;
    } cases[] = {
        {"en", "en"},
        {"!en", "NT_en"},
        {"en==1'b0", "en_EQ_0"},
        {"en === 1", "en_EQ3_1"},
        {"a&&b", "a_AN_b"},
        {"!(a&b)", "NT_OP_a_ANB_b_CP"},
        {"s?a:b", "s_QM_a_CLN_b"},
        {"{a,b}", "OB_a_CM_b_CB"},
        {"{a}", "OB_a_CB"},
        {"{a {b, c}}", "OB_a_CM_OB_b_CM_c_CB_CB"},
        {"d[3]", "d_OSB_3CSB"},
        {"d[12]", "d_OSB_12CSB"},
        {"d[7:0]", "d_OSB_7TO0CSB"},
        {"((a))", "OP_OP_a_CP_CP"},
        {"a && b || c", "a_AN_b_OR_c"},
        {"~^a ^~ ~&b", "XNB_a_XNB_NA_b"},
        {"(a != b) >> 1 << c <= d >= e < f > g", "OP_a_NE_b_CP_RS_1_LS_c_LE_d_GE_e_LT_f_GT_g"},
        {"a % b * c - d !== e | f ^ g", "a_MOD_b_MU_c_MI_d_NE3_e_ORB_f_XOB_g"},
        {"-a && ~b && &c && |d && ^e && ~|f", "MI_a_AN_NTB_b_AN_ANB_c_AN_ORB_d_AN_XOB_e_AN_NO_f"},
    };
    // Each condition guards an IOPATH of one value in a 3.0 file, so the expected entry is the
    // same apart from its cond text.
    for (const auto &c : cases) {
        const sdftest::ReadResult result =
            Read(Sdf("3.0", "", Delay(std::string("(COND ") + c.condition + " (IOPATH a y (1)))")));
        const std::string expected =
            std::string("    ABSOLUTE IOPATH in=a out=y cond=") + c.text + " values=(1000)\n";
        // The messages take part in the comparison, so any error raised by a condition fails its
        // case.
        EXPECT_EQ(result.messages + LinesStartingWith(result.dump, "    "), expected)
            << c.condition;
    }
}

} // namespace
