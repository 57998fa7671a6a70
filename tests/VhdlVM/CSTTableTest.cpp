// Time resolution: conversion of femtoseconds, rounding to the multiplier, the two text
// forms of a time, and saturating time addition.
#include <gtest/gtest.h>

#include <string>

#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSTTable.h"

namespace {

// The enumerators are unit indices in the order of the time table, so they can be passed straight
// to CSSetResolution. ps is 1, the CSResolutionUnitIx the first test expects after setting ps.
enum Unit { fs, ps, ns, us, ms, sec, min, hr };

// Sets a resolution for the test and restores 1 fs (the value at load) afterwards.
class CSTTableTest : public ::testing::Test {
protected:
    // The resolution and the delta count are globals shared by every test in the binary, so each
    // test must leave them as they were at load. CurrentTime is not reset here, which is why the
    // formatting test puts it back itself.
    void TearDown() override
    {
        CSSetResolution(fs, 1);
        CSRTKernel::CurrentDelta = 0;
    }
};

TEST_F(CSTTableTest, SetResolutionFillsTheGlobalsAndTheResolvedTable)
{
    // At ps x10 one step is 10 ps. A ps is 1000 fs, so the full step is 10 * 1000 = 10000 fs, and
    // its half, 5000 fs, is the rounding threshold.
    CSSetResolution(ps, 10);
    EXPECT_EQ(CSResolutionUnitIx, 1);
    EXPECT_EQ(CSResolutionUnit, 1000);
    EXPECT_EQ(CSResolutionMult, 10);
    EXPECT_EQ(CSResolutionFull, 10000);
    EXPECT_EQ(CSResolutionHalf, 5000);
    // The resolved counts are in resolution units (ps), not in steps of the multiplier. So 1 ns is
    // 1000 ps rather than 100 steps, and 1 min is 60e12 ps. fs is below one ps and comes out 0.
    const int64_t counts[CSTTableSize] = {
        0, 1, 1000, 1000000, 1000000000, 1000000000000, 60000000000000, 3600000000000000};
    for (int i = 0; i < CSTTableSize; ++i) {
        EXPECT_EQ(CSTTableResolved[i].count, counts[i]) << CSTTable[i].name;
        EXPECT_STREQ(CSTTableResolved[i].name, CSTTable[i].name);
    }

    // At fs x1 nothing is rounded, so the half is 0 and each resolved count equals the count of
    // the base table.
    CSSetResolution(fs, 1);
    EXPECT_EQ(CSResolutionHalf, 0);
    for (int i = 0; i < CSTTableSize; ++i)
        EXPECT_EQ(CSTTableResolved[i].count, CSTTable[i].count);
}

TEST_F(CSTTableTest, AdjustToResolutionRoundsHalvesAwayFromZero)
{
    struct Case {
        Unit unit;
        unsigned mult;
        int64_t femtoseconds, expected;
    } cases[] = {
        {ps, 10, 25000000, 25000}, // 25 ns
        {ps, 10, 14999, 10},
        {ps, 10, 15000, 20},
        {ps, 10, -15000, -20},
        {ps, 10, -14999, -10},
        {ps, 10, 0, 0},
        {ps, 1, 1499, 1},
        {ps, 1, 1500, 2},
        {ns, 100, 149999999, 100},
        {ns, 100, 150000000, 200},
        {fs, 1, 123456789, 123456789},
        {fs, 1, -7, -7},
        {ps, 10, INT64_MIN, -9223372036854780},
        {ps, 1, INT64_MAX, 9223372036854776},
    };
    // The input is in fs and the result is in resolution units, rounded to a multiple of the
    // multiplier. At ps x10, 14999 fs is 14.999 ps and gives 10, while 15000 fs lies exactly
    // halfway and gives 20; negatives mirror this. INT64_MIN fs is -9223372036854775.808 ps and
    // rounds to -9223372036854780 without overflow.
    for (const Case &c : cases) {
        CSSetResolution(c.unit, c.mult);
        EXPECT_EQ(CSAdjustToResolution(c.femtoseconds), c.expected)
            << c.femtoseconds << " fs at unit " << c.unit << " x" << c.mult;
    }
}

TEST_F(CSTTableTest, RoundToResolutionRoundsToTheMultiplier)
{
    struct Case {
        unsigned mult;
        int64_t time, expected;
    } cases[] = {
        {1, 34, 34},
        {1, -35, -35},
        {10, 34, 30},
        {10, 35, 40},
        {10, -35, -40},
        {10, -34, -30},
        {10, 0, 0},
        {100, 149, 100},
        {100, 150, 200},
        {100, -150, -200},
        {10, INT64_MAX, INT64_MAX},
        {10, INT64_MIN, INT64_MIN},
    };
    // Here the input is already in resolution units and only the multiplier rounds it. The int64
    // extremes come back unchanged, since their nearest multiple of 10 would lie outside the int64
    // range.
    for (const Case &c : cases) {
        CSSetResolution(ps, c.mult);
        EXPECT_EQ(CSRoundToResolution(c.time), c.expected) << c.time << " x" << c.mult;
    }
}

TEST_F(CSTTableTest, GetFormattedTimeTakesTheLargestReadableUnit)
{
    CSSetResolution(ps, 1);
    struct Case {
        int64_t time;
        const char *text;
    } cases[] = {
        {1500, "1.5 ns"},
        {2000, "2 ns"},
        {1000000, "1 us"},
        {1234567, "1234.567 ns"},
        {0, "0 ps"},
        {999, "999 ps"},
        {1500000000, "1.5 ms"},
        {1000000000000, "1 sec"},
        {60000000000000, "1 min"},
        {3600000000000000, "1 hr"},
        {7200000000000000, "2 hr"},
        {1, "1 ps"},
    };
    // The second argument 0 leaves the delta off. The chosen unit keeps the fraction short:
    // 1234567 ps stays 1234.567 ns rather than 1.234567 us. A time of 0 prints in the resolution
    // unit.
    for (const Case &c : cases)
        EXPECT_STREQ(CSRTKernel::GetFormattedTime(c.time, 0).c_str(), c.text) << c.time;

    // When the second argument is 1, or when no time is given and CurrentTime is read, the current
    // delta is appended after a plus sign.
    CSRTKernel::CurrentDelta = 3;
    EXPECT_STREQ(CSRTKernel::GetFormattedTime(1500, 1).c_str(), "1.5 ns+3");
    CSRTKernel::CurrentTime = 2000;
    EXPECT_STREQ(CSRTKernel::GetFormattedTime().c_str(), "2 ns+3");
    CString out;
    CSRTKernel::GetFormattedTime(out);
    EXPECT_STREQ(out.c_str(), "2 ns+3");
    // Reset by hand, since TearDown restores only the resolution and the delta.
    CSRTKernel::CurrentTime = 0;

    // At ns x10 the time is still counted in ns, so 250 prints as 250 ns, not 2500.
    CSSetResolution(ns, 10);
    EXPECT_STREQ(CSRTKernel::GetFormattedTime(0, 0).c_str(), "0 ns");
    EXPECT_STREQ(CSRTKernel::GetFormattedTime(250, 0).c_str(), "250 ns");
}

TEST_F(CSTTableTest, FormatTimeKeepsEverySignificantDigit)
{
    CSSetResolution(ps, 1);
    struct Case {
        int64_t time;
        Unit unit;
        const char *text;
    } cases[] = {
        {1500, ns, "1.5 ns"},
        {1005, ns, "1.005 ns"},
        {3000000, ns, "3000 ns"},
        {90000000000000, min, "1.5 min"},
        {1, ns, "0.001 ns"},
        {0, ns, "0 ns"},
        {1234, ps, "1234 ps"},
        {-3000, ns, "-3 ns"},
        {-1500, ns, "-1.5 ns"},
        {1800000000000000, hr, "0.5 hr"},
        {10000000000000, min, "0.16666666666667 min"},
    };
    // FormatTime keeps the unit it is given, however large or small the number: 3000000 ps stays
    // 3000 ns and 1 ps becomes 0.001 ns. 10 s is a sixth of a minute and gets 14 decimals, the
    // digit count of the 6e13 ps in a minute.
    for (const Case &c : cases)
        EXPECT_STREQ(CSRTKernel::FormatTime(c.time, c.unit).c_str(), c.text) << c.time;
    // Without a unit, the resolution unit is used.
    EXPECT_STREQ(CSRTKernel::FormatTime(42).c_str(), "42 ps");
}

// min and hr are no powers of ten: their fraction has no end. It takes as many digits as
// tell every count of resolution units apart, rounded at the last one: never 0 for a
// time that is not, never 1 for one below a whole unit.
TEST_F(CSTTableTest, FormatTimeRoundsMinutesAndHoursAtTheResolutionsDigit)
{
    struct Case {
        Unit resolution;
        int64_t time;
        Unit unit;
        const char *text;
    } cases[] = {
        {ps, 1000, hr, "0.0000000000002778 hr"},
        {ps, 1, min, "0.00000000000002 min"},
        {ps, 2, min, "0.00000000000003 min"},
        {ps, 1000000000000, hr, "0.0002777777777778 hr"},
        {ps, -5000, hr, "-0.0000000000013889 hr"},
        {ps, 3600000000000000 - 1, hr, "0.9999999999999997 hr"},
        {ps, 5400000000000000, hr, "1.5 hr"},
        {fs, 1000000, hr, "0.0000000000002777778 hr"},
        {fs, 1, min, "0.00000000000000002 min"},
        {fs, 1000, min, "0.00000000000001667 min"},
        {fs, 3600000000000000000 - 1, hr, "0.9999999999999999997 hr"},
        {fs, INT64_MAX, hr, "2.5620477880152155019 hr"},
        {fs, INT64_MIN, min, "-153.72286728091293013 min"},
        {ns, 1, hr, "0.0000000000003 hr"},
    };
    // The decimals follow the digit count of the unit in the resolution. An hour is 3.6e15 ps, 16
    // digits, so 1000 ps is 0.0000000000002778 hr. In fs an hour has 19 digits, and the same 1 ns
    // gets 19 decimals. Trailing zeros drop, as in 1.5 hr.
    for (const Case &c : cases) {
        CSSetResolution(c.resolution, 1);
        EXPECT_STREQ(CSRTKernel::FormatTime(c.time, c.unit).c_str(), c.text) << c.time;
    }
}

TEST_F(CSTTableTest, TimeAdditionSaturates)
{
    // CSTimeHigh acts as the ceiling: a sum that reaches or passes it returns CSTimeHigh. A sum
    // below INT64_MIN returns INT64_MIN.
    EXPECT_EQ(CSAddTime(5, 7), 12);
    EXPECT_EQ(CSAddTime(5, CSTimeHigh), CSTimeHigh);
    EXPECT_EQ(CSAddTime(CSTimeHigh - 1, 2), CSTimeHigh);
    EXPECT_EQ(CSAddTime(INT64_MIN + 1, -5), INT64_MIN);
    EXPECT_EQ(CSAddTime(0, CSTimeHigh), CSTimeHigh);
}

} // namespace
