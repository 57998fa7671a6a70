// The pure parts of the statement checks: the value counts of CASE completeness (exact past 32
// bits, symbolic past 128) and the order of a waveform's delays.
#include <gtest/gtest.h>

#include "Expressions/CSLiteral.h"
#include "Expressions/CSWaveExpr.h"
#include "Zorak/CSCaseCoverage.h"
#include "Zorak/CSWaveformOrder.h"

namespace {

struct RangeCase {
    long long left;
    long long right;
    int direction;
    const char *required;
};

TEST(CaseCoverage, CountsTheValuesOfDiscreteRanges)
{
    const RangeCase cases[] = {
        {0, 3, 1, "4"},
        {3, 0, -1, "4"},
        {3, 0, 1, "0"},  // null ascending range
        {0, 3, -1, "0"}, // null descending range
        {0, 0, 0, "0"},
        {-2147483648LL, 2147483647LL, 1, "4294967296"}, // a full 32-bit INTEGER
        {INT64_MIN, INT64_MAX, 1, "18446744073709551616"},
        {INT64_MAX, INT64_MIN, -1, "18446744073709551616"},
    };
    for (const RangeCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + " " + std::to_string(c.right));
        EXPECT_EQ(CSCaseCoverage::OfRange(c.left, c.right, c.direction).RequiredText(), c.required);
    }
}

TEST(CaseCoverage, AFullRangeIsCoveredByItsOwnCount)
{
    const CSCaseCoverage integer = CSCaseCoverage::OfRange(-2147483648LL, 2147483647LL, 1);
    EXPECT_TRUE(integer.IsCoveredBy(CSCaseCount(1) << 32));
    EXPECT_FALSE(integer.IsCoveredBy((CSCaseCount(1) << 32) - 1));
    // A 32-bit count would wrap to 0 and call an empty CASE complete.
    EXPECT_FALSE(integer.IsCoveredBy(0));
}

TEST(CaseCoverage, CountsArraysAsPowersAndNamesThoseTooLarge)
{
    const CSCaseCoverage twoBits = CSCaseCoverage::OfArray(2, 2);
    EXPECT_EQ(twoBits.RequiredText(), "4");
    EXPECT_TRUE(twoBits.IsShortOf(3));
    EXPECT_FALSE(twoBits.IsShortOf(4));
    EXPECT_EQ(CSCaseCoverage::OfArray(2, 64).RequiredText(), "18446744073709551616");
    EXPECT_EQ(CSCaseCoverage::OfArray(256, 0).RequiredText(), "1");
    // Past 128 bits the count is written as a power and nothing covers it.
    const CSCaseCoverage string = CSCaseCoverage::OfArray(256, 17);
    EXPECT_EQ(string.RequiredText(), "256**17");
    EXPECT_TRUE(string.IsShortOf(~CSCaseCount(0)));
    bool overflow = false;
    EXPECT_EQ(CSCaseCoverage::PowerOf(2, 127, overflow), CSCaseCount(1) << 127);
    EXPECT_FALSE(overflow);
    CSCaseCoverage::PowerOf(2, 128, overflow);
    EXPECT_TRUE(overflow);
}

// A waveform of elements whose delays are given in fs; -1 for an element without AFTER, -2
// for a delay that is no literal.
CSExprArray *Waveform(std::initializer_list<long long> delays)
{
    auto *waveform = new CSExprArray;
    for (long long delay : delays) {
        CSExpr *after = nullptr;
        if (delay == -2)
            after = new CSNullExpr;
        else if (delay >= 0)
            after = new CSPhysicalLit(nullptr, delay);
        waveform->Add(new CSWaveExpr(new CSNullExpr, after));
    }
    return waveform;
}

struct OrderCase {
    std::initializer_list<long long> delays;
    int misordered;
};

TEST(WaveformOrder, FindsTheFirstElementNotPastItsPredecessor)
{
    const OrderCase cases[] = {
        {{-1}, -1},        // a single element needs no delay
        {{0}, -1},         // nor does a first element after 0
        {{-1, 5, 10}, -1}, // ascending
        {{-1, -1}, 1},     // a, b: the second has no delay
        {{0, 0}, 1},       // both after 0
        {{5, 1}, 1},       // descending
        {{5, 5}, 1},       // equal
        {{1, 5, 3, 2}, 2}, // the first out of order
        {{-2, 3}, -1},     // after a delay that is no literal nothing is known
        {{-2, 0}, 1},      // but 0 is never past anything
        {{3, -2, 1}, -1},  // nor after one
    };
    for (const OrderCase &c : cases) {
        CSExprArray *waveform = Waveform(c.delays);
        EXPECT_EQ(MisorderedWaveIndex(waveform), c.misordered);
        delete waveform;
    }
    EXPECT_EQ(MisorderedWaveIndex(nullptr), -1);
}

} // namespace
