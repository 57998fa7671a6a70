// The exhaustive std_logic_1164 design: a table of cases, each naming the function numbers it
// calls, written out as VHDL.
#include "StdLogicFixture.h"

#include <regex>
#include <vector>

namespace korvantest {

namespace {

// The std_logic_1164 function numbers (the low half of their acceleration ids).
enum Number : int {
    // The six binary operators take the numbers kAnd + op, with op their index in kOperators (and
    // 0, nand 1, or 2, nor 3, xor 4, xnor 5); PairCases and the forms below compute them that way,
    // so kNot must stay at 6.
    kAnd = 0,
    kNot = 6,
    // The vector operators follow the same order from 7 to 12, as kAndVector + op in VectorCases.
    kAndVector = 7,
    kNotVector = 13,
    kToBit = 14,
    kToBitVector = 15,
    kToStdULogic = 16,
    kFromBits = 17,
    kFromLogic = 18,
    kToX01Vector = 19,
    kToX01 = 20,
    kToX01Bits = 21,
    kToX01Bit = 22,
    kToX01ZVector = 23,
    kToX01Z = 24,
    kToX01ZBits = 25,
    kToX01ZBit = 26,
    kToUX01Vector = 27,
    kToUX01 = 28,
    kToUX01Bits = 29,
    kToUX01Bit = 30,
    kRisingEdge = 31,
    kFallingEdge = 32,
    kIsXVector = 33,
    kIsX = 34,
    // This number sits outside the 0 to 34 run; StdLogicFixtureNumbers adds it directly, because
    // the three-driver loop calls resolved outside any Case.
    kResolved = 100,
};

// The order here fixes each operator's number offset and its text, which Replace puts in place of
// "op".
const char *const kOperators[] = {"and", "nand", "or", "nor", "xor", "xnor"};

// A result: its name in the report, the VHDL expression and the numbers it calls.
struct Case {
    // The name is the report label and must hold no double quote, since it is written inside a
    // VHDL string literal; the expression uses a and b, or b alone in the bit cases.
    std::string name, expression;
    // These are the numbers the expression calls. Duplicates are allowed, because
    // StdLogicFixtureNumbers collects them into a set.
    std::vector<int> numbers;
};

// Every occurrence is replaced, including ones inside words. The search resumes after the inserted
// text, so a replacement that contains from is not scanned again. For example, "a op not b" with
// "op" → "nand" gives "a nand not b".
std::string Replace(std::string text, const std::string &from, const std::string &to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The forms of each operator ("op") on a and b, with the numbers they call beside the
// operator's own: plain, negated operands (folded into the table or by De Morgan), literal
// operands (folded away, or kept for a literal that is neither a zero nor a one) and operands
// that are themselves operator calls.
struct Form {
    // This is the form with "op" where the operator goes.
    const char *text;
    // These are the numbers the form calls besides the operator itself; PairCases appends the
    // operator's number.
    std::vector<int> numbers;
};

// There are 18 forms, and each is used once per operator, giving 108 two-operand cases.
const Form kBinaryForms[] = {
    {"a op b", {}},
    {"a op not b", {kNot}},
    {"not a op b", {kNot}},
    {"not a op not b", {kNot}},
    {"not (a op b)", {kNot}},
    {"not (not a op b)", {kNot}},
    {"(a and b) op not b", {kAnd, kNot}},
    {"not a op (a xor b)", {kNot, kAnd + 4}},
    {"a op '0'", {}},
    {"a op '1'", {}},
    {"'L' op a", {}},
    {"'H' op a", {}},
    {"a op 'Z'", {}},
    {"'-' op b", {}},
    {"(a nor b) op '1'", {kAnd + 3}},
    {"not a op 'H'", {kNot}},
    {"'0' op not b", {kNot}},
    {"a op not (not (a or b))", {kNot, kAnd + 2}},
};

// One-operand forms, over the same 81 pairs.
const Case kUnaryForms[] = {
    {"not", "not a", {kNot}},
    {"not_not", "not (not a)", {kNot}},
    {"not_not_nand", "not (not (a nand b))", {kNot, kAnd + 1}},
    {"to_x01", "To_X01(a)", {kToX01}},
    {"to_x01z", "To_X01Z(a)", {kToX01Z}},
    {"to_ux01", "To_UX01(a)", {kToUX01}},
    {"to_bit", "To_bit(a)", {kToBit}},
    {"to_bit_1", "To_bit(a, '1')", {kToBit}},
    {"is_x", "Is_X(a)", {kIsX}},
    {"resolved_2", "resolved(std_ulogic_vector'(a, b))", {kResolved}},
};

// The result is 108 binary cases in operator-major order, followed by the 10 unary forms (118 in
// all). The order sets the index of each case's p variable in PairLoop.
std::vector<Case> PairCases()
{
    std::vector<Case> cases;
    for (int op = 0; op < 6; ++op) {
        for (const Form &form : kBinaryForms) {
            // The name keeps "op" and only the expression is substituted. For example, op 1 with
            // "a op '0'" gives the name "nand a op '0'", the expression "a nand '0'" and the
            // numbers {1}.
            Case c{std::string(kOperators[op]) + " " + form.text,
                   Replace(form.text, "op", kOperators[op]), form.numbers};
            // A form may already list the operator's number, e.g. "(a and b) op not b" with op 0
            // gives {0, 6, 0}.
            c.numbers.push_back(kAnd + op);
            cases.push_back(c);
        }
    }
    // Unary forms carry their own numbers, so nothing is appended to them.
    cases.insert(cases.end(), std::begin(kUnaryForms), std::end(kUnaryForms));
    return cases;
}

// Vector operands: all pairs over 0 to 80 and 80 downto 0 (element k is value k / 9 on the
// left, k mod 9 on the right), one element and null, as std_ulogic_vector (u) and
// std_logic_vector (l); bit vectors likewise.
const char *const kVectorOperands = R"(
  constant lu : std_ulogic_vector(0 to 80) := pairs(false);
  constant ru : std_ulogic_vector(0 to 80) := pairs(true);
  constant ld : std_ulogic_vector(80 downto 0) := pairs(false);
  constant rd : std_ulogic_vector(80 downto 0) := pairs(true);
  constant l1 : std_ulogic_vector(5 to 5) := lu(30 to 30);
  constant r1 : std_ulogic_vector(0 downto 0) := ru(7 to 7);
  constant l0 : std_ulogic_vector(1 to 0) := lu(1 to 0);
  constant r0 : std_ulogic_vector(3 downto 4) := ru(1 to 0);
  constant clean : std_ulogic_vector(3 downto 0) := "01LH";
  constant lul : std_logic_vector(0 to 80) := std_logic_vector(lu);
  constant rdl : std_logic_vector(80 downto 0) := std_logic_vector(rd);
  constant l1l : std_logic_vector(5 to 5) := std_logic_vector(l1);
  constant l0l : std_logic_vector(1 to 0) := std_logic_vector(l0);
  constant cleanl : std_logic_vector(1 to 4) := std_logic_vector(clean);
  constant bu : bit_vector(0 to 5) := "011010";
  constant bd : bit_vector(7 downto 3) := "10011";
  constant b1 : bit_vector(2 to 2) := "1";
  constant b0 : bit_vector(1 to 0) := "";
)";

// The result has 48 operator cases, 85 cases on the ten operands (eight each plus resolved on
// five) and 32 bit_vector cases.
std::vector<Case> VectorCases()
{
    std::vector<Case> cases;
    // The pairs mix directions (ld with ru), null ranges with different bounds (l0 with r0),
    // single elements and std_logic_vector operands.
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"lu", "ru"}, {"ld", "ru"}, {"lu", "rd"},   {"l1", "r1"},
        {"l0", "r0"}, {"lul", "rdl"}, {"l0l", "l0l"}, {"l1l", "l1l"}};
    for (int op = 0; op < 6; ++op) {
        // Names look like "and_lu_ru", and each case calls only kAndVector + op.
        for (const auto &[l, r] : pairs)
            cases.push_back({std::string(kOperators[op]) + "_" + l + "_" + r,
                             l + " " + kOperators[op] + " " + r, {kAndVector + op}});
    }
    for (const std::string s : {"lu", "ld", "l1", "l0", "clean", "lul", "rdl", "l1l", "l0l",
                                "cleanl"}) {
        // This is true just for lul, rdl, l1l, l0l and cleanl, the std_logic_vector constants; l1
        // and l0 end in a digit.
        const bool logic = s.back() == 'l' && s != "l1" && s != "l0";
        cases.push_back({"not_" + s, "not " + s, {kNotVector}});
        cases.push_back({"to_x01_" + s, "To_X01(" + s + ")", {kToX01Vector}});
        cases.push_back({"to_x01z_" + s, "To_X01Z(" + s + ")", {kToX01ZVector}});
        cases.push_back({"to_ux01_" + s, "To_UX01(" + s + ")", {kToUX01Vector}});
        cases.push_back({"to_bitvector_" + s, "To_bitvector(" + s + ")", {kToBitVector}});
        cases.push_back({"to_bitvector_1_" + s, "To_bitvector(" + s + ", '1')", {kToBitVector}});
        cases.push_back({"is_x_" + s, "Is_X(" + s + ")", {kIsXVector}});
        // Each operand is converted to the other vector type, so both directions of the kFromLogic
        // conversion are called.
        cases.push_back({"other_" + s,
                         (logic ? "To_StdULogicVector(" : "To_StdLogicVector(") + s + ")",
                         {kFromLogic}});
        // resolved takes a std_ulogic_vector, so only the five std_ulogic_vector operands get this
        // case, the null l0 and the single-element l1 included.
        if (!logic)
            cases.push_back({"resolved_" + s, "resolved(" + s + ")", {kResolved}});
    }
    for (const std::string b : {"bu", "bd", "b1", "b0"}) {
        cases.push_back({"to_slv_" + b, "To_StdLogicVector(" + b + ")", {kFromBits}});
        cases.push_back({"to_sulv_" + b, "To_StdULogicVector(" + b + ")", {kFromBits}});
        for (const std::string type : {"std_logic_vector", "std_ulogic_vector"}) {
            // Index 4 is the first letter after "std_", so the suffix is "_l_" + b or "_u_" + b,
            // e.g. "_u_bd".
            const std::string suffix = "_" + type.substr(4, 1) + "_" + b;
            // The qualification fixes the result type of the bit_vector conversion, so each of the
            // two vector types is produced and img has a single overload to resolve to.
            cases.push_back(
                {"to_x01" + suffix, type + "'(To_X01(" + b + "))", {kToX01Bits}});
            cases.push_back(
                {"to_x01z" + suffix, type + "'(To_X01Z(" + b + "))", {kToX01ZBits}});
            cases.push_back(
                {"to_ux01" + suffix, type + "'(To_UX01(" + b + "))", {kToUX01Bits}});
        }
    }
    return cases;
}

// The bit conversions on both bits.
const Case kBitCases[] = {
    {"to_stdulogic", "To_StdULogic(b)", {kToStdULogic}},
    {"to_x01_bit", "To_X01(b)", {kToX01Bit}},
    {"to_x01z_bit", "To_X01Z(b)", {kToX01ZBit}},
    {"to_ux01_bit", "To_UX01(b)", {kToUX01Bit}},
};

// ch indexes "UX01ZWLH-" by position, so each std_ulogic value prints as one character. img puts
// the range first, then a space, then the elements, e.g. "3 downto 0 01LH" for clean and "null(1
// to 0) " for l0. note prints only in round 1, so later rounds repeat the calls silently.
const char *const kShowPackage = R"vhdl(library ieee;
use ieee.std_logic_1164.all;
package show is
  function ch(v : std_ulogic) return character;
  function ch(v : bit) return character;
  function ch(v : boolean) return character;
  function img(v : std_ulogic) return string;
  function img(v : boolean) return string;
  function img(v : bit) return string;
  function img(v : std_ulogic_vector) return string;
  function img(v : std_logic_vector) return string;
  function img(v : bit_vector) return string;
  function pairs(right_values : boolean) return std_ulogic_vector;
  procedure note(round : natural; text : string);
end package show;
package body show is
  constant codes : string(1 to 9) := "UX01ZWLH-";
  function ch(v : std_ulogic) return character is
  begin
    return codes(std_ulogic'pos(v) + 1);
  end function;
  function ch(v : bit) return character is
  begin
    if v = '1' then
      return '1';
    end if;
    return '0';
  end function;
  function ch(v : boolean) return character is
  begin
    if v then
      return 'T';
    end if;
    return 'F';
  end function;
  function img(v : std_ulogic) return string is
  begin
    return (1 => ch(v));
  end function;
  function img(v : boolean) return string is
  begin
    return (1 => ch(v));
  end function;
  function img(v : bit) return string is
  begin
    return (1 => ch(v));
  end function;
  -- The range; a null range in parentheses after "null".
  function bounds(left, right, length : integer; ascending : boolean) return string is
  begin
    if ascending and length = 0 then
      return "null(" & integer'image(left) & " to " & integer'image(right) & ")";
    elsif length = 0 then
      return "null(" & integer'image(left) & " downto " & integer'image(right) & ")";
    elsif ascending then
      return integer'image(left) & " to " & integer'image(right);
    end if;
    return integer'image(left) & " downto " & integer'image(right);
  end function;
  function img(v : std_ulogic_vector) return string is
    variable text : string(1 to v'length + 1) := (others => ' ');
    variable k : positive := 2;
  begin
    for i in v'range loop
      text(k) := ch(v(i));
      k := k + 1;
    end loop;
    return bounds(v'left, v'right, v'length, v'ascending) & text;
  end function;
  function img(v : std_logic_vector) return string is
  begin
    return img(std_ulogic_vector(v));
  end function;
  function img(v : bit_vector) return string is
    variable text : string(1 to v'length + 1) := (others => ' ');
    variable k : positive := 2;
  begin
    for i in v'range loop
      text(k) := ch(v(i));
      k := k + 1;
    end loop;
    return bounds(v'left, v'right, v'length, v'ascending) & text;
  end function;
  function pairs(right_values : boolean) return std_ulogic_vector is
    variable r : std_ulogic_vector(0 to 80);
  begin
    for k in r'range loop
      if right_values then
        r(k) := std_ulogic'val(k mod 9);
      else
        r(k) := std_ulogic'val(k / 9);
      end if;
    end loop;
    return r;
  end function;
  procedure note(round : natural; text : string) is
  begin
    if round = 1 then
      report text;
    end if;
  end procedure;
end package body show;
)vhdl";

// This gives the decimal suffix that names each case's variable, p0, p1 and so on.
std::string Index(size_t i)
{
    return std::to_string(i);
}

// The pair loop: one string of 81 results per case, reported after the loop.
std::string PairLoop(const std::vector<Case> &cases)
{
    // Each case gets an 81-character string. For a at position i and b at position j, the result
    // goes to k = 9i + j + 1; e.g. a = 'X' (1) and b = '0' (2) fill character 12.
    std::string declarations, body, reports;
    for (size_t i = 0; i < cases.size(); ++i) {
        declarations += "    variable p" + Index(i) + " : string(1 to 81);\n";
        body += "            p" + Index(i) + "(k) := ch(" + cases[i].expression + ");\n";
        // The report goes through note, so only the first round prints.
        reports += "      note(round, \"" + cases[i].name + " \" & p" + Index(i) + ");\n";
    }
    // k is reset each round. The returned text leaves the round loop open, so FixturePackage must
    // append the remaining per-round statements and close it.
    return declarations + "    variable k : positive;\n  begin\n" +
           "    for round in 1 to rounds loop\n      k := 1;\n" +
           "      for a in std_ulogic loop\n        for b in std_ulogic loop\n" + body +
           "          k := k + 1;\n        end loop;\n      end loop;\n" + reports;
}

// run_all(rounds) makes every call rounds times and returns rounds. The vector operands are
// constants of the package body, so the calls see only literal values.
std::string FixturePackage()
{
    std::string text = "library ieee;\nuse ieee.std_logic_1164.all;\nuse work.show.all;\n"
                       "package fixture is\n"
                       "  function run_all(rounds : natural) return natural;\n"
                       "end package fixture;\npackage body fixture is\n" +
                       std::string(kVectorOperands) + "  function run_all(rounds : natural) "
                                                      "return natural is\n" +
                       "    variable three : string(1 to 729);\n    variable t : positive;\n" +
                       PairLoop(PairCases());
    // resolved over three drivers: all 729 triples.
    text += "      t := 1;\n      for a in std_ulogic loop\n        for b in std_ulogic loop\n"
            "          for c in std_ulogic loop\n"
            "            three(t) := ch(resolved(std_ulogic_vector'(a, b, c)));\n"
            "            t := t + 1;\n          end loop;\n        end loop;\n      end loop;\n"
            "      note(round, \"resolved_3 \" & three);\n";
    // The "b" in the expression becomes bit'('0') or bit'('1'), so the bit overload is called and
    // not a std_ulogic literal. Each of these expressions contains "b" just once.
    for (const Case &c : kBitCases) {
        for (const char *bit : {"'0'", "'1'"})
            text += "      note(round, \"" + c.name + " " + bit + " \" & img(" +
                    Replace(c.expression, "b", std::string("bit'(") + bit + ")") + "));\n";
    }
    // Vector results go through img, so their range is reported along with the elements, including
    // the bounds of null results.
    for (const Case &c : VectorCases())
        text += "      note(round, \"" + c.name + " \" & img(" + c.expression + "));\n";
    // This closes the round loop opened by PairLoop, then the function and the package body.
    return text + "    end loop;\n    return rounds;\n  end function;\nend package body fixture;\n";
}

// The signal part: the edge functions on a signal, on an alias of it and on an element of a
// vector signal, over all 81 transitions (a transition to the same value is no event), and
// std_logic signals with two and three drivers over all pairs and triples.
const char *const kFixtureDeclarations = R"(library ieee;
use ieee.std_logic_1164.all;
use work.show.all;
use work.fixture.all;
entity stdlogic_fixture is
end entity stdlogic_fixture;
architecture a of stdlogic_fixture is
  signal clk : std_ulogic;
  alias clk_alias : std_ulogic is clk;
  signal clocks : std_ulogic_vector(0 to 1);
  signal d : std_ulogic_vector(0 to 2);
  signal r2, r3 : std_logic;
)";

// r2 and r3 have two and three concurrent drivers, which std_logic resolution combines. In edges,
// a transition to the same value is a transaction but not an event, so "wait on clk" times out
// after 1 ns and both edge functions see no event. The loop takes at most 81 × 2 ns = 162 ns,
// which ends before the report at 200 ns in WaitProcesses.
const char *const kFixtureStatements = R"(begin
  r2 <= d(0);
  r2 <= d(1);
  r3 <= d(0);
  r3 <= d(1);
  r3 <= d(2);
  values : process
  begin
    report "rounds " & integer'image(run_all(1));
    wait;
  end process values;
  edges : process
    variable rise, fall, rise_alias, fall_alias, rise_element, fall_element : string(1 to 81);
    variable k : positive := 1;
  begin
    for x in std_ulogic loop
      for y in std_ulogic loop
        clk <= x;
        clocks(1) <= x;
        wait for 1 ns;
        clk <= y;
        clocks(1) <= y;
        wait on clk for 1 ns;
        rise(k) := ch(rising_edge(clk));
        fall(k) := ch(falling_edge(clk));
        rise_alias(k) := ch(rising_edge(clk_alias));
        fall_alias(k) := ch(falling_edge(clk_alias));
        rise_element(k) := ch(rising_edge(clocks(1)));
        fall_element(k) := ch(falling_edge(clocks(1)));
        k := k + 1;
      end loop;
    end loop;
    report "rising_edge " & rise;
    report "falling_edge " & fall;
    report "rising_edge alias " & rise_alias;
    report "falling_edge alias " & fall_alias;
    report "rising_edge element " & rise_element;
    report "falling_edge element " & fall_element;
    wait;
  end process edges;
  drivers : process
    variable two : string(1 to 81);
    variable three : string(1 to 729);
    variable k : positive := 1;
  begin
    for a in std_ulogic loop
      for b in std_ulogic loop
        d <= (a, b, 'Z');
        wait for 1 ns;
        two(k) := ch(r2);
        k := k + 1;
      end loop;
    end loop;
    report "two drivers " & two;
    k := 1;
    for a in std_ulogic loop
      for b in std_ulogic loop
        for c in std_ulogic loop
          d <= (a, b, c);
          wait for 1 ns;
          three(k) := ch(r3);
          k := k + 1;
        end loop;
      end loop;
    end loop;
    report "three drivers " & three;
    wait;
  end process drivers;
)";

// WAIT UNTIL conditions on clk, which the edges process takes through all 81 transitions:
// folded forms (a literal operand, double negation), a form that folds to a static
// condition and forms that are not folded. The process of each form keeps the values of clk
// it woke up at, the last 81 of them; all are reported once the transitions are over.
std::string WaitProcesses()
{
    // Each form gets signal seenN, starting as 81 dots. Each wake shifts the string left and
    // appends clk, so the rightmost character is the latest wake and the untouched dots count the
    // missing wakes.
    std::string declarations, processes, reports;
    int i = 0;
    for (const StdLogicWaitForm &form : StdLogicFixtureWaitForms()) {
        const std::string seen = "seen" + std::to_string(i);
        declarations += "  signal " + seen + " : string(1 to 81) := (others => '.');\n";
        // With no sensitivity list, "wait until" resumes only on an event on clk that makes the
        // condition true. For example, the never-true "(clk and '0') = '1'" leaves all dots.
        processes += "  wait" + std::to_string(i) + " : process\n  begin\n    wait until " +
                     form.condition + ";\n    " + seen + " <= " + seen + "(2 to 81) & ch(clk);\n" +
                     "  end process;\n";
        // The condition text goes inside a VHDL string literal; the conditions use single quotes
        // only.
        reports += "    report \"wait " + form.condition + " \" & " + seen + ";\n";
        ++i;
    }
    // The seen declarations must come before kFixtureStatements, which opens with "begin", and the
    // generated processes must come after it.
    return declarations + kFixtureStatements + processes +
           "  waits : process\n  begin\n    wait for 200 ns;\n" + reports +
           "    wait;\n  end process waits;\nend architecture a;\n";
}

} // namespace

// The order of units matters: show comes before fixture, which uses it, and the entity uses both.
std::string StdLogicFixtureDesign()
{
    return kShowPackage + FixturePackage() + kFixtureDeclarations + WaitProcesses();
}

// This returns the show package alone, for designs that report values the same way.
std::string StdLogicShowPackage()
{
    return kShowPackage;
}

// This returns the operand constants as text to be placed in a declarative part.
std::string StdLogicVectorOperands()
{
    return kVectorOperands;
}

// The second string lists, in std_ulogic order, the clk values at which the condition holds. For
// example, and with 'Z' gives 'X' for every value but 'U' and '0' or 'L', so "(clk and 'Z') = 'X'"
// holds for "X1ZWH-".
const std::vector<StdLogicWaitForm> &StdLogicFixtureWaitForms()
{
    // The values of clk that make each condition true, worked from the tables of IEEE 1164.
    static const std::vector<StdLogicWaitForm> forms = {
        {"(clk and '1') = '1'", "1H"},
        {"('H' and clk) = '1'", "1H"},
        {"(clk or '0') = '0'", "0L"},
        {"(clk or 'L') = 'X'", "XZW-"},
        {"(clk xor '0') = '1'", "1H"},
        {"(clk xnor 'H') = '0'", "0L"},
        {"(clk nand '1') = '1'", "0L"},
        {"(clk nor 'L') = '0'", "1H"},
        {"(clk xor '1') = 'X'", "XZW-"},
        {"not (not clk) = '1'", "1H"},
        {"(not clk and not clk) = '0'", "1H"},
        {"(clk or '1') = '1'", "UX01ZWLH-"},
        {"(clk and '0') = '1'", ""},
        {"(clk and 'Z') = 'X'", "X1ZWH-"},
        {"clk = '1' and (clk and '1') = '1'", "1"},
        {"rising_edge(clk)", "1H"},
        {"falling_edge(clk) and (clk xor 'L') = '0'", "0L"},
        {"To_X01(clk) = 'X' and (clk or clk) /= 'U'", "XZW-"},
    };
    // The vector is a function-local static built on the first call, so the reference stays valid
    // after return.
    return forms;
}

// The edge functions and resolved are seeded here because the signal processes and the
// three-driver loop call them outside any Case. The calls in the wait forms are not counted.
std::set<int> StdLogicFixtureNumbers()
{
    std::set<int> numbers = {kRisingEdge, kFallingEdge, kResolved};
    // The pair, vector and bit tables are merged so that one loop collects every number they call.
    std::vector<Case> cases = PairCases();
    const std::vector<Case> vectors = VectorCases();
    cases.insert(cases.end(), vectors.begin(), vectors.end());
    cases.insert(cases.end(), std::begin(kBitCases), std::end(kBitCases));
    for (const Case &c : cases)
        numbers.insert(c.numbers.begin(), c.numbers.end());
    return numbers;
}

// Bounds of null ranges are dropped, negative ones included, e.g. "null(3 downto 4) " becomes
// "null ". Outputs that differ only in those bounds then compare equal.
std::string WithoutNullBounds(const std::string &text)
{
    return std::regex_replace(text, std::regex(R"(null\([-0-9]+ (to|downto) [-0-9]+\))"), "null");
}

} // namespace korvantest
