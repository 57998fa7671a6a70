// A seeded generator of designs that call every subprogram of numeric_std, numeric_bit and
// std_logic_arith that carries an acceleration id, on edge operands: null vectors (not for
// std_logic_arith, where they end the run), widths up to 70 (all 0,
// all 1, 10..0, 01..1, random bits), metavalues at the left, middle and right, 'H' and 'L'
// mixes, both directions and odd bounds, each integer formal's extremes, -1, 0, 1 and
// powers of two near the widths, counts 0, 1, n and n+1. Each call's result is reported
// with its range and elements; run with the built-in routines and with the VHDL bodies the
// reports and warnings must be the same, the bounds of null results included.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace korvantest {

struct NumericFixtureOptions {
    unsigned seed = 1;
    // The widths of the vector operands besides the null ones; each pool draws its
    // operands' widths from here.
    std::vector<int> widths = {1, 2, 3, 4, 5, 7, 8, 9, 16, 31, 32, 33, 48, 64, 65, 70};
    // Vector operands in each package's pool.
    int operands = 40;
    // Calls of each subprogram.
    int callsPerSubprogram = 8;
};

// The design file: package "show" (images), packages "nstd_cases", "nbit_cases" and
// "sla_cases" whose functions run_std(rounds), run_bit(rounds) and run_sla(rounds) make every
// call rounds times and report the results in the first round, and entity "numeric_fixture"
// whose process reports the three and the edge functions of numeric_bit on a signal.
std::string NumericFixtureDesign(const NumericFixtureOptions &options);

// The (package class, routine number) pairs of the acceleration ids that the design's
// calls name.
std::set<std::pair<int, int>> NumericFixtureRoutines(const NumericFixtureOptions &options);

// The routines of the three numeric tables (numeric_std, numeric_bit, std_logic_arith) that
// the (class, number) pairs in called leave out, as "<ident> of class <class>" lines; the
// std_logic_1164 dispatcher and VITAL are called by designs of their own.
std::string UncalledNumericRoutines(const std::set<std::pair<int, int>> &called);

// The report and assertion lines of a maxel run ("REPORT: ..." and "ASSERT: ..."), one a
// line, without the locations and call stacks that follow them (the built-in routines
// report at the calling statement, the VHDL bodies inside the package).
std::string ReportedLines(const std::string &output);

} // namespace korvantest
