// Calls of std_logic_1164 compiled into its built-in instructions, and the folding of
// std_ulogic operator expressions: every function on exhaustive operands gives what its
// VHDL body gives (the same design elaborated with std_logic_1164 acceleration off), the
// folded forms compile to one instruction or none, and the vector results are released.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "AnalysedElabKit.h"
#include "Common/CSGlobals.h"
#include "ElabTestKit.h"
#include "Expressions/CSFunctionCall.h"
#include "Expressions/ExpressionsInternal.h"
#include "RuntimeTestKit.h"
#include "StdLogicFixture.h"
#include "TestSupport.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSName.h"
#include "VhdlVM/CSAccelIds.h"
#include "VhdlVM/CSElabInfo.h"

namespace {

using namespace elabtest;

constexpr const char *kHeader = "library ieee;\nuse ieee.std_logic_1164.all;\n";

// CSGlobalAccelOk while it lives; the elaborating children inherit it.
class AccelMask {
public:
    explicit AccelMask(uint32_t mask) : m_saved(CSGlobalAccelOk) { CSGlobalAccelOk = mask; }
    ~AccelMask() { CSGlobalAccelOk = m_saved; }

private:
    uint32_t m_saved;
};

constexpr uint32_t kAllAccelerated = 0xFFFFFFFFu;
constexpr uint32_t kNo1164 = ~1u;

// The lines of the objects of work's packages.
std::string WorkObjects(const std::string &text)
{
    return LinesStartingWith(text, ":work:");
}

std::string Replace(std::string text, const std::string &from, const std::string &to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// ---------------------------------------------------------------------------------------
// Scalar operators and conversions

constexpr const char *kOperators[] = {"and", "nand", "or", "nor", "xor", "xnor"};

// The forms of each operator ("op"), a and b running over the nine values: plain, with
// negated operands (folded into the table or by De Morgan) and with literal operands
// (folded away, or kept when the literal is neither a zero nor a one).
constexpr const char *kBinaryForms[] = {
    "a op b",
    "a op not b",
    "not a op b",
    "not a op not b",
    "not (a op b)",
    "(a and b) op not b",
    "not a op (a xor b)",
    "not (not a op b)",
    "a op '0'",
    "a op '1'",
    "'L' op a",
    "'H' op a",
    "a op 'Z'",
    "(a nor b) op '1'",
    "not a op 'H'",
    "'0' op not b",
    "not (not a) op b",
    "a op not (not (a or b))",
};
constexpr int kBinaryFormCount = static_cast<int>(std::size(kBinaryForms));

// The one-operand functions on the nine values, as std_ulogic.
constexpr const char *kUnaryForms[] = {
    "not a",      "not (not a)",      "not (not (a nand b))",  "To_X01(a)",      "To_X01Z(a)",
    "To_UX01(a)", "to_sl(To_bit(a))", "to_sl(To_bit(a, '1'))", "to_sl(Is_X(a))",
};
constexpr int kUnaryFormCount = static_cast<int>(std::size(kUnaryForms));

// A function t_<name> of package ops that returns forms results for every pair (a, b),
// count results a pair.
std::string PairFunction(const std::string &name, const std::vector<std::string> &forms)
{
    std::string text = "  function t_" + name + " return std_ulogic_vector is\n" +
                       "    variable r : std_ulogic_vector(0 to 81 * " +
                       std::to_string(forms.size()) + " - 1);\n" +
                       "    variable k : natural := 0;\n  begin\n" +
                       "    for a in std_ulogic loop\n      for b in std_ulogic loop\n";
    for (size_t i = 0; i < forms.size(); ++i)
        text += "        r(k + " + std::to_string(i) + ") := " + forms[i] + ";\n";
    text += "        k := k + " + std::to_string(forms.size()) + ";\n" +
            std::string("      end loop;\n    end loop;\n    return r;\n  end function;\n");
    return text;
}

std::string ScalarDesign()
{
    std::string declarations, bodies, results;
    std::vector<std::string> names;
    for (const char *op : kOperators) {
        std::vector<std::string> forms;
        for (const char *form : kBinaryForms)
            forms.push_back(Replace(form, "op", op));
        names.push_back(op);
        bodies += PairFunction(op, forms);
    }
    names.push_back("unary");
    bodies += PairFunction("unary", {std::begin(kUnaryForms), std::end(kUnaryForms)});
    for (const std::string &name : names) {
        declarations += "  function t_" + name + " return std_ulogic_vector;\n";
        results += "  constant r_" + name + " : std_ulogic_vector := t_" + name + ";\n";
    }
    // The bit conversions on both bits.
    declarations += "  function t_bits return std_ulogic_vector;\n";
    results += "  constant r_bits : std_ulogic_vector := t_bits;\n";
    bodies += R"(  function t_bits return std_ulogic_vector is
    variable r : std_ulogic_vector(0 to 7);
  begin
    for b in bit loop
      r(bit'pos(b) * 4 to bit'pos(b) * 4 + 3) := (To_StdULogic(b), To_X01(b), To_X01Z(b), To_UX01(b));
    end loop;
    return r;
  end function;
)";
    return kHeader + std::string("package ops is\n") + declarations +
           "  function to_sl(b : bit) return std_ulogic;\n"
           "  function to_sl(b : boolean) return std_ulogic;\n"
           "end package ops;\npackage body ops is\n"
           "  function to_sl(b : bit) return std_ulogic is\n"
           "  begin\n    if b = '1' then return '1'; end if;\n    return '0';\n  end function;\n"
           "  function to_sl(b : boolean) return std_ulogic is\n"
           "  begin\n    if b then return '1'; end if;\n    return '0';\n  end function;\n" +
           bodies + "end package body ops;\n" + kHeader + "use work.ops.all;\npackage res is\n" +
           results + "end package res;\n";
}

// The listings of the pair functions.
std::string PairListings()
{
    std::string text;
    for (const char *op : kOperators)
        text += "-- t_" + std::string(op) + "\n" + SubprogramListing(std::string("t_") + op);
    return text + "-- t_unary\n" + SubprogramListing("t_unary");
}

TEST(CSAccelCodeGen, ScalarOperatorsAndConversionsGiveTheVhdlBodiesResults)
{
    const std::string design = ScalarDesign();
    AnalysedRun accelerated, reference;
    {
        const AccelMask mask(kAllAccelerated);
        accelerated = ElaborateAnalysed(design, {"ops", "res"},
                                        [] { return GlobalObjects() + PairListings(); });
    }
    {
        const AccelMask mask(kNo1164);
        reference = ElaborateAnalysed(design, {"ops", "res"});
    }
    ASSERT_EQ(accelerated.analysis, "");
    ASSERT_EQ(reference.analysis, "");
    EXPECT_EQ(accelerated.text.find("--"), accelerated.text.find("-- t_and")) << accelerated.text;
    EXPECT_EQ(reference.text.find("--"), std::string::npos) << reference.text;
    EXPECT_EQ(WorkObjects(accelerated.text), WorkObjects(reference.text));

    // Each result holds 81 pairs of its forms; the and table's first row.
    const std::string andResults = DumpedValue(accelerated.text, "r_and");
    ASSERT_EQ(andResults.size(), 81u * kBinaryFormCount) << andResults;
    std::string firstRow;
    for (int b = 0; b < 9; ++b)
        firstRow += andResults[static_cast<size_t>(b * kBinaryFormCount)];
    EXPECT_EQ(firstRow, "UU0UUU0UU");
    EXPECT_EQ(DumpedValue(accelerated.text, "r_unary").size(), 81u * kUnaryFormCount);
    EXPECT_EQ(DumpedValue(accelerated.text, "r_bits"), "00001111");

    // Accelerated, no operator is a call: one table instruction each.
    const size_t operators = accelerated.text.find("-- t_and");
    const size_t unary = accelerated.text.find("-- t_unary");
    ASSERT_LT(operators, unary);
    const std::string listings = accelerated.text.substr(operators);
    EXPECT_EQ(listings.substr(0, unary - operators).find("NewProc"), std::string::npos) << listings;
    for (const char *opcode :
         {"SLAnd ", "SLAndNot ", "SLNand ", "SLNandNot ", "SLOr ", "SLOrNot ", "SLNor ",
          "SLNorNot ", "SLXor ", "SLXnor ", "SLNot ", "SLToX01 ", "SLToX01Z ", "StdLogicCall #28,"})
        EXPECT_NE(listings.find(opcode), std::string::npos) << opcode;
}

// s and '1' folds to To_UX01 (s), not to s: the table maps 'Z' to 'X' and 'H' to '1'.
TEST(CSAccelCodeGen, AndWithOneEqualsAndWithASignalHoldingOne)
{
    const std::string design = kHeader + std::string(R"(package ops is
  signal one : std_ulogic := '1';
  impure function folded_and_plain return std_ulogic_vector;
end package ops;
package body ops is
  impure function folded_and_plain return std_ulogic_vector is
    variable r : std_ulogic_vector(0 to 17);
    variable k : natural := 0;
  begin
    for s in std_ulogic loop
      r(k) := s and '1';
      r(k + 9) := s and one;
      k := k + 1;
    end loop;
    return r;
  end function;
end package body ops;
)") + kHeader + "use work.ops.all;\npackage res is\n" +
                               "  constant both : std_ulogic_vector := folded_and_plain;\n" +
                               "end package res;\n";
    const AnalysedRun run = ElaborateAnalysed(design, {"ops", "res"}, [] {
        return GlobalObjects() + SubprogramListing("folded_and_plain");
    });
    ASSERT_EQ(run.analysis, "");
    const std::string both = DumpedValue(run.text, "both");
    ASSERT_EQ(both.size(), 18u) << run.text;
    EXPECT_EQ(both.substr(0, 9), "UX01XX01X");
    EXPECT_EQ(both.substr(9), both.substr(0, 9));
    EXPECT_NE(run.text.find("StdLogicCall #28,"), std::string::npos) << run.text;
    EXPECT_NE(run.text.find("\nSLAnd"), std::string::npos) << run.text;
}

// ---------------------------------------------------------------------------------------
// Vector functions

// A result of the vector table: its name, type and expression; bounds when they are
// compared too (a null result of the built-in functions keeps its operand's bounds).
struct VectorCase {
    std::string name, type, expression;
    bool bounds;
};

std::vector<VectorCase> VectorCases()
{
    const std::string ulv = "std_ulogic_vector", lv = "std_logic_vector", bv = "bit_vector";
    std::vector<VectorCase> cases;
    // Operand pairs: both ascending, mixed directions, one element, null.
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"lu", "ru"}, {"ld", "ru"}, {"lu", "rd"}, {"l1", "r1"}, {"l0", "r0"}};
    for (const std::string op : kOperators) {
        for (const auto &[l, r] : pairs)
            cases.push_back({op + "_" + l + r, ulv, l + " " + op + " " + r, l != "l0"});
        cases.push_back({op + "_lv", lv, "lul " + op + " rdl", true});
        cases.push_back({op + "_lv0", lv, "l0l " + op + " l0l", false});
    }
    // One-operand functions of std_ulogic_vector and std_logic_vector operands.
    for (const std::string s : {"lu", "ld", "l1", "l0", "rdl", "l1l", "l0l"}) {
        const bool null = s.find('0') != std::string::npos;
        const std::string type = s.size() == 2 ? ulv : lv;
        cases.push_back({"not_" + s, type, "not " + s, !null});
        cases.push_back({"x01_" + s, type, "To_X01(" + s + ")", !null});
        cases.push_back({"x01z_" + s, type, "To_X01Z(" + s + ")", !null});
        cases.push_back({"ux01_" + s, type, "To_UX01(" + s + ")", !null});
        cases.push_back({"bits_" + s, bv, "To_bitvector(" + s + ")", !null});
        cases.push_back({"bits1_" + s, bv, "To_bitvector(" + s + ", '1')", !null});
        cases.push_back({"isx_" + s, "boolean", "Is_X(" + s + ")", false});
        if (type == ulv)
            cases.push_back({"other_" + s, lv, "To_StdLogicVector(" + s + ")", !null});
        else
            cases.push_back({"other_" + s, ulv, "To_StdULogicVector(" + s + ")", !null});
    }
    for (const std::string b : {"bu", "bd", "b1", "b0"}) {
        const bool null = b == "b0";
        cases.push_back({"slv_" + b, lv, "To_StdLogicVector(" + b + ")", !null});
        cases.push_back({"sulv_" + b, ulv, "To_StdULogicVector(" + b + ")", !null});
        cases.push_back({"x01_" + b, lv, "To_X01(" + b + ")", !null});
        cases.push_back({"x01z_" + b, ulv, "To_X01Z(" + b + ")", !null});
        cases.push_back({"ux01_" + b, lv, "To_UX01(" + b + ")", !null});
    }
    // resolved over none, one, two and three drivers.
    const std::string ul = "std_ulogic";
    cases.push_back({"res_0", ul, "resolved(l0)", false});
    cases.push_back({"res_1", ul, "resolved(l1)", false});
    for (int k = 0; k < 81; ++k) {
        const std::string at = std::to_string(k);
        cases.push_back({"res2_" + at, ul,
                         "resolved(std_ulogic_vector'(lu(" + at + "), ru(" + at + ")))", false});
        cases.push_back({"res3_" + at, ul,
                         "resolved(std_ulogic_vector'(lu(" + at + "), ru(" + at + "), ru(" +
                             std::to_string((k * 7) % 81) + ")))",
                         false});
    }
    return cases;
}

std::string VectorDesign(const std::vector<VectorCase> &cases)
{
    // The operands of the exhaustive fixture: all pairs in both directions, one element and
    // null, as std_ulogic_vector and std_logic_vector, and bit vectors.
    std::string text = korvantest::StdLogicShowPackage() + kHeader +
                       "use work.show.all;\npackage res is\n" +
                       korvantest::StdLogicVectorOperands();
    for (const VectorCase &c : cases) {
        text += "  constant " + c.name + " : " + c.type + " := " + c.expression + ";\n";
        if (c.bounds)
            text += "  constant " + c.name + "_b : string := integer'image(" + c.name +
                    "'left) & \" \" & integer'image(" + c.name + "'right);\n";
    }
    return text + "end package res;\n";
}

TEST(CSAccelCodeGen, VectorFunctionsGiveTheVhdlBodiesResults)
{
    const std::vector<VectorCase> cases = VectorCases();
    const std::string design = VectorDesign(cases);
    std::vector<std::string> names;
    for (const VectorCase &c : cases)
        names.push_back(c.name);
    AnalysedRun accelerated, reference;
    {
        const AccelMask mask(kAllAccelerated);
        accelerated = ElaborateAnalysed(design, {"show", "res"}, [&] {
            return GlobalObjects() + "-- code\n" + InitialValueCode("res", names);
        });
    }
    {
        const AccelMask mask(kNo1164);
        reference = ElaborateAnalysed(design, {"show", "res"});
    }
    ASSERT_EQ(accelerated.analysis, "");
    const std::string code = accelerated.text.substr(accelerated.text.find("-- code\n"));
    EXPECT_EQ(code.find("NewProc"), std::string::npos) << code;
    EXPECT_EQ(WorkObjects(accelerated.text), WorkObjects(reference.text)) << design;
}

// The examples worked by hand: mixed directions, the xmap of To_bitvector, resolution.
TEST(CSAccelCodeGen, WorkedExamples)
{
    const std::string design = kHeader + std::string(R"(package res is
  constant l : std_ulogic_vector(3 downto 0) := "1H0X";
  constant r : std_ulogic_vector(1 to 4) := "11HH";
  constant and_lr : std_ulogic_vector := l and r;
  constant and_lr_b : string := integer'image(and_lr'left) & " " & integer'image(and_lr'right);
  constant z : std_ulogic_vector(0 to 2) := "1ZL";
  constant bits : bit_vector := To_bitvector(z, '1');
  constant bits_b : string := integer'image(bits'left) & " " & integer'image(bits'right);
  constant one_l : std_ulogic := resolved(z(0) & z(2));
  constant zero_one : std_ulogic := resolved(r(1 to 1) & To_StdULogic('0'));
  constant w : std_ulogic := resolved((0 => 'W'));
  constant none : std_ulogic := resolved(z(1 to 0));
  constant x01_none_b : string := integer'image(To_X01(z(2 to 1))'left);
end package res;
)");
    const AnalysedRun run = ElaborateAnalysed(design, {"res"});
    ASSERT_EQ(run.analysis, "");
    const std::vector<ObjectCase> cases = {
        {"and_lr", "", "", "110X"}, {"and_lr_b", "", "", "1 4"}, {"bits", "", "", "110"},
        {"bits_b", "", "", "2 0"},  {"one_l", "", "", "1"},      {"zero_one", "", "", "X"},
        {"w", "", "", "W"},         {"none", "", "", "Z"},       {"x01_none_b", "", "", "2"},
    };
    ExpectObjectValues(run.text, ":work:res:", cases);
}

// Operands of different lengths: the built-in "and" reports the FAILURE, which stops the run.
TEST(CSAccelCodeGen, AndOfLengthsTwoAndThreeFails)
{
    const std::string design = kHeader + std::string(R"(package ops is
  function both(l, r : std_logic_vector) return std_logic_vector;
end package ops;
package body ops is
  function both(l, r : std_logic_vector) return std_logic_vector is
  begin
    return l and r;
  end function;
end package body ops;
)") + kHeader + "use work.ops.all;\npackage res is\n" +
                               "  constant c : std_logic_vector := both(\"01\", \"011\");\n" +
                               "end package res;\n";
    const AnalysedRun run = ElaborateAnalysed(
        design, {"ops", "res"}, [] { return GlobalObjects() + SubprogramListing("both"); });
    ASSERT_EQ(run.analysis, "");
    EXPECT_NE(run.text.find("ASSERT: FAILURE at 0 fs+0: arguments of overloaded 'and' operator "
                            "are not of the same length\n"),
              std::string::npos)
        << run.text;
    EXPECT_NE(run.text.find("-- elaboration stopped by the run-time error"), std::string::npos);
    EXPECT_NE(run.text.find("\nStdLogicCall #7, s-1, s0, s1\n"), std::string::npos) << run.text;
}

// The folding cases at one instruction or none, the edge functions on a signal's own slots
// or on a pair made for an alias, and the dispatcher's one- and two-operand forms.
TEST(CSAccelCodeGen, FoldedFormsCompileToOneInstructionOrNone)
{
    const std::string design = kHeader + std::string(R"(package ops is
  signal clk : std_ulogic;
  alias clk_alias : std_ulogic is clk;
  function folds(a, b, s : std_ulogic) return std_ulogic_vector;
  impure function edges return boolean;
  function calls(v : std_ulogic_vector) return bit_vector;
end package ops;
package body ops is
  function folds(a, b, s : std_ulogic) return std_ulogic_vector is
    variable r : std_ulogic_vector(0 to 14);
  begin
    r(0) := a and not b;
    r(1) := not a and b;
    r(2) := a xor not b;
    r(3) := not a and not b;
    r(4) := not (a or b);
    r(5) := not (not (a and b));
    r(6) := not (not s);
    r(7) := s or '1';
    r(8) := '0' nand s;
    r(9) := s xnor '0';
    r(10) := s and 'Z';
    r(11) := s and '1';
    r(12) := (a and b) and 'H';
    r(13) := not a xnor not b;
    r(14) := (a or b) nand not s;
    return r;
  end function;
  impure function edges return boolean is
  begin
    return rising_edge(clk) or falling_edge(clk_alias);
  end function;
  function calls(v : std_ulogic_vector) return bit_vector is
  begin
    return To_bitvector(v and v, '1');
  end function;
end package body ops;
)");
    const AnalysedRun run = ElaborateAnalysed(design, {"ops"}, [] {
        std::string text;
        for (const char *name : {"folds", "edges", "calls"})
            text += std::string("-- ") + name + "\n" + SubprogramListing(name);
        return text;
    });
    ASSERT_EQ(run.analysis, "");
    korvantest::ExpectGolden(std::regex_replace(run.text, std::regex("Marker p\\*, p\\*\n"), ""),
                             std::string(KORVAN_FIXTURES) + "/VhdlVM/accel_folding.golden");
}

// Every vector result is released: calling each function twenty times more leaves the run-time
// heap's live count where one call left it.
TEST(CSAccelCodeGen, VectorResultsAreReleased)
{
    const auto design = [](int calls) {
        return kHeader + std::string(R"(package ops is
  function churn(n : natural) return natural;
end package ops;
package body ops is
  function churn(n : natural) return natural is
    variable a : std_ulogic_vector(0 to 7) := "01XZWLH-";
    variable b : std_logic_vector(7 downto 0) := "UX01ZWLH";
    variable e : std_ulogic_vector(1 to 0);
    variable bits : bit_vector(0 to 3) := "0110";
    variable sum : natural := 0;
  begin
    for i in 1 to n loop
      a := (a nand a) xor not a;
      b := To_X01(b) or To_StdLogicVector(To_UX01(a));
      e := To_X01Z(e) and e;
      bits := To_bitvector(To_StdULogicVector(bits) nor To_StdULogicVector(bits));
      if Is_X(a) or Is_X(e) then
        sum := sum + 1;
      end if;
      a(0) := resolved(a & To_X01(bits) & e);
    end loop;
    return sum;
  end function;
end package body ops;
)") + kHeader + "use work.ops.all;\npackage res is\n" +
               "  constant c : natural := churn(" + std::to_string(calls) + ");\n" +
               "end package res;\n";
    };
    const auto liveObjects = [] {
        return GlobalObjects() + "live " + std::to_string(rttest::LiveHeapObjects()) + "\n";
    };
    const AnalysedRun once = ElaborateAnalysed(design(1), {"ops", "res"}, liveObjects);
    const AnalysedRun often = ElaborateAnalysed(design(21), {"ops", "res"}, liveObjects);
    ASSERT_EQ(once.analysis, "");
    EXPECT_EQ(DumpedValue(once.text, "c"), "1") << once.text;
    EXPECT_EQ(DumpedValue(often.text, "c"), "21") << often.text;
    EXPECT_EQ(LinesStartingWith(often.text, "live "), LinesStartingWith(once.text, "live "));
}

// The exhaustive fixture of every std_logic_1164 function: running its value cases three
// times leaves the run-time heap's live count where running them once left it (the first
// run keeps what any first call of a subprogram keeps, with or without the built-in
// functions).
TEST(CSAccelCodeGen, TheExhaustiveFixtureLeavesNoVectorLive)
{
    const auto run = [](int rounds) {
        const std::string design = korvantest::StdLogicFixtureDesign() + kHeader +
                                   "use work.fixture.all;\npackage res is\n"
                                   "  constant rounds : natural := run_all(" +
                                   std::to_string(rounds) + ");\nend package res;\n";
        return ElaborateAnalysed(design, {"show", "fixture", "res"}, [] {
            return GlobalObjects() + "live " + std::to_string(rttest::LiveHeapObjects()) + "\n";
        });
    };
    const AnalysedRun once = run(1);
    const AnalysedRun thrice = run(3);
    ASSERT_EQ(once.analysis, "");
    EXPECT_EQ(DumpedValue(once.text, "rounds"), "1") << once.text;
    EXPECT_EQ(DumpedValue(thrice.text, "rounds"), "3") << thrice.text;
    EXPECT_NE(thrice.text.find("REPORT: NOTE at 0 fs+0: and a op b "), std::string::npos)
        << thrice.text;
    EXPECT_EQ(LinesStartingWith(thrice.text, "live "), LinesStartingWith(once.text, "live "));
}

// numeric_std calls give the same values with their built-in routines and with their VHDL
// bodies (acceleration of the class off).
TEST(CSAccelCodeGen, NumericStdCallsRunTheirBodies)
{
    const std::string design = kHeader + std::string(R"(use ieee.numeric_std.all;
package res is
  constant sum : unsigned(7 downto 0) := to_unsigned(100, 8) + 27;
  constant bigger : boolean := sum > to_unsigned(126, 8);
end package res;
)");
    for (const uint32_t mask : {kAllAccelerated, ~8u}) {
        const AccelMask accel(mask);
        const AnalysedRun run = ElaborateAnalysed(design, {"res"});
        ASSERT_EQ(run.analysis, "");
        ExpectObjectValues(run.text,
                           ":work:res:", {{"sum", "", "", "01111111"}, {"bigger", "", "", "true"}});
    }
}

// The code of the routine-call generator for the initial value of a constant of package res
// (a call), generated into "*global*" and listed (not run).
std::string RoutineCallCode(const char *constant, CSAccelPackage package, int number)
{
    CSElabInfo *global = nullptr;
    for (CSElabInfo *record : CSElabInfo::GetAllElabs()) {
        if (std::string(record->GetName()) == "*global*")
            global = record;
    }
    CSDesignUnit *unit = CSLibraries::FindUnit("work", "res");
    auto *name =
        unit ? dynamic_cast<CSName *>(unit->GetSymbolTable()->LookupHere(constant)) : nullptr;
    auto *call = name ? dynamic_cast<CSFunctionCall *>(name->GetDefaultValue()) : nullptr;
    if (!global || !call)
        return std::string("no call ") + constant + "\n";
    global->SetCurCodeSection(CSSection_Prolog);
    const CSEId result = global->GetNextStackId(1);
    CSAccelFuncCodeGen(package, global, result, number, call);
    result.Done(global, call, 0);
    global->GenCode();
    CSCodeWords &code = *global->GetCodeForCurSection();
    std::string text = std::string("-- ") + constant + "\n" +
                       std::regex_replace(Instructions(code.GetData(), code.GetSize() - 1),
                                          std::regex(R"(\bp[0-9]+\b)"), "p*");
    code.RemoveAll();
    return text;
}

// The routine calls of the numeric packages: one instruction with the routine number, the
// result and two argument slots (the one argument twice; a signal's pair for the edge
// functions of numeric_bit).
TEST(CSAccelCodeGen, RoutineCallsPassTheirArgumentSlots)
{
    const std::string design = kHeader + std::string(R"(use ieee.numeric_std.all;
package res is
  signal clk : bit;
  constant a : unsigned(3 downto 0) := "0011";
  constant b : signed(3 downto 0) := "1100";
  constant sum : unsigned(3 downto 0) := a + unsigned(b);
  constant negated : signed(3 downto 0) := - b;
  constant edge : boolean := ieee.numeric_bit.rising_edge(clk);
end package res;
)");
    const AnalysedRun run = ElaborateAnalysed(design, {"res"}, [] {
        std::string text;
        for (const char *name : {"a", "b", "clk"})
            text += "s" + std::to_string(IdOf("res", name).GetSlot()) + "\n";
        return text + RoutineCallCode("sum", CSAccelNumericStd, CSNS_AddUU) +
               RoutineCallCode("negated", CSAccelNumericStd, CSNS_NegS) +
               RoutineCallCode("edge", CSAccelNumericBit, CSNB_RisingEdge) +
               RoutineCallCode("edge", CSAccelStdLogicArith, CSSLA_Ext);
    });
    ASSERT_EQ(run.analysis, "");
    std::istringstream lines(run.text);
    std::string a, b, clk;
    std::getline(lines, a);
    std::getline(lines, b);
    std::getline(lines, clk);
    EXPECT_EQ(run.text.substr(a.size() + b.size() + clk.size() + 3),
              "-- sum\nNumericStdCall #2, s-1, " + a + ", " + b +
                  "\nReleaseComposite s-1\n"
                  "-- negated\nNumericStdCall #1, s-1, " +
                  b + ", " + b +
                  "\nReleaseComposite s-1\n"
                  "-- edge\nCopySignalPair s-2, " +
                  clk +
                  "\nNumericBitCall #110, s-1, s-3, s-2\n"
                  "-- edge\nCopySignalPair s-2, " +
                  clk + "\nStdLogicArithCall #100, s-1, s-3, s-2\n");
}

} // namespace
