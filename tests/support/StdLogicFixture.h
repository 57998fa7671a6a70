// A generated design that calls every std_logic_1164 function on exhaustive operands and
// reports each result with its range: run with the built-in functions and with the VHDL
// bodies, the two runs must report the same, the bounds of null results included (both
// give a null operand back over its own bounds).
#pragma once

#include <set>
#include <string>
#include <vector>

namespace korvantest {

// The design file: package "show" (images of the results), package "fixture" whose function
// run_all(rounds) computes every value result rounds times and reports them in the first
// round, and the entity "stdlogic_fixture" whose processes report run_all(1), the edge
// functions on all 81 transitions, std_logic signals resolved over two and three drivers and
// processes waiting until conditions on the transitioning signal hold.
std::string StdLogicFixtureDesign();

// A WAIT UNTIL condition on the signal clk of the design and the values of clk (as
// "UX01ZWLH-" letters) at which it holds.
struct StdLogicWaitForm {
    std::string condition, holdsAt;
};
// The conditions whose processes the design has; each reports "wait <condition> " and the
// values of clk it woke up at.
const std::vector<StdLogicWaitForm> &StdLogicFixtureWaitForms();

// The design's package "show" alone: ch and img of std_ulogic, bit and boolean values, img
// of vectors with their ranges, pairs(right_values) and note(round, text).
std::string StdLogicShowPackage();
// The design's vector operands, constant declarations that use show: lu, ru (all pairs over
// 0 to 80, left and right values), ld, rd (over 80 downto 0), l1, r1 (one element), l0, r0
// (null), clean ("01LH"), their std_logic_vector forms lul, rdl, l1l, l0l, cleanl, and the
// bit vectors bu, bd, b1, b0.
std::string StdLogicVectorOperands();

// The std_logic_1164 function numbers that the cases of the design call.
std::set<int> StdLogicFixtureNumbers();

// The text with the bounds of every null result left out: "null(1 to 0)" becomes "null".
std::string WithoutNullBounds(const std::string &text);

} // namespace korvantest
