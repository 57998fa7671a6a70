// The built-in routines of numeric_std and numeric_bit: the bit-string arithmetic they rest
// on against 128-bit integers, the seeded fixture's calls reaching every table entry, and
// the fixture leaving no vector live.
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "AnalysedElabKit.h"
#include "Common/CSError.h"
#include "NumericFixture.h"
#include "RuntimeTestKit.h"
#include "TestSupport.h"
#include "VhdlVM/CSAccelIds.h"
#include "VhdlVM/CSNumBit.h"
#include "VhdlVM/CSNumStd.h"
#include "VhdlVM/CSNumericBits.h"
#include "VhdlVM/CSStdLogicArith.h"

namespace {

using namespace elabtest;
using Wide = unsigned __int128;

Wide Mask(int width)
{
    return width >= 128 ? ~Wide{0} : (Wide{1} << width) - 1;
}

CSNumericBits BitsOf(Wide value, int width)
{
    CSNumericBits bits(width);
    for (int i = 0; i < width; ++i)
        bits.SetBit(i, ((value >> i) & 1) != 0);
    return bits;
}

Wide ValueOf(const CSNumericBits &bits)
{
    Wide value = 0;
    for (int i = 0; i < bits.Width(); ++i)
        value |= Wide{bits.Bit(i)} << i;
    return value;
}

Wide Draw(std::mt19937_64 &random, int width)
{
    const Wide value = (Wide{random()} << 64) | random();
    // Mostly small values, sometimes full-width ones, so that high words stay zero too.
    return value & Mask(random() % 3 == 0 ? width : 1 + static_cast<int>(random() % width));
}

// Sums, differences, negations, products, quotients, resizing and orders of bit strings of
// widths up to 127 (three words) give what 128-bit integers give.
TEST(CSNumericBits, ArithmeticMatchesWideIntegers)
{
    std::mt19937_64 random(5);
    for (int round = 0; round < 4000; ++round) {
        const int m = 1 + static_cast<int>(random() % 127),
                  n = 1 + static_cast<int>(random() % 127);
        const Wide a = Draw(random, m), b = Draw(random, n);
        SCOPED_TRACE(std::to_string(m) + " " + std::to_string(n) + " round " +
                     std::to_string(round));
        const CSNumericBits x = BitsOf(a, m), y = BitsOf(b, n);

        CSNumericBits sum = x, difference = x, negated = x;
        sum.Add(y.Resized(m, false));
        difference.Subtract(y.Resized(m, false));
        negated.Negate();
        EXPECT_EQ(ValueOf(sum), (a + (b & Mask(m))) & Mask(m));
        EXPECT_EQ(ValueOf(difference), (a - (b & Mask(m))) & Mask(m));
        EXPECT_EQ(ValueOf(negated), (Wide{0} - a) & Mask(m));

        const int width = std::min(m + n, 127);
        EXPECT_EQ(ValueOf(CSNumericBits::Multiply(x, y, width)), (a * b) & Mask(width));

        if (b != 0) {
            CSNumericBits quotient, remainder;
            CSNumericBits::Divide(x, y, quotient, remainder);
            EXPECT_EQ(quotient.Width(), m);
            EXPECT_EQ(remainder.Width(), n);
            EXPECT_EQ(ValueOf(quotient), a / b);
            EXPECT_EQ(ValueOf(remainder), a % b);
        }

        // Sign extension to a wider string, and the two orders at one width.
        const CSNumericBits wide = x.Resized(127, true);
        const bool negative = ((a >> (m - 1)) & 1) != 0;
        EXPECT_EQ(ValueOf(wide), negative ? (a | (Mask(127) & ~Mask(m))) : a);
        const CSNumericBits z = BitsOf(b & Mask(m), m);
        const int unsignedOrder = a < (b & Mask(m)) ? -1 : a > (b & Mask(m)) ? 1 : 0;
        EXPECT_EQ(CSNumericBits::Compare(x, z, false), unsignedOrder);
        const bool zNegative = z.Top();
        const int signedOrder = negative != zNegative ? (negative ? -1 : 1) : unsignedOrder;
        EXPECT_EQ(CSNumericBits::Compare(x, z, true), signedOrder);
    }
}

// The routine numbers of the routine calls in a code listing.
std::set<std::pair<int, int>> CalledRoutines(const std::string &listing)
{
    std::set<std::pair<int, int>> called;
    static const std::regex call(
        R"((NumericStdCall|NumericBitCall|StdLogicArithCall)(\.L)? #([0-9]+))");
    for (std::sregex_iterator it(listing.begin(), listing.end(), call), end; it != end; ++it) {
        const int package = (*it)[1] == "NumericStdCall"   ? CSAccelNumericStd
                            : (*it)[1] == "NumericBitCall" ? CSAccelNumericBit
                                                           : CSAccelStdLogicArith;
        called.insert({package, std::stoi((*it)[3])});
    }
    return called;
}

korvantest::NumericFixtureOptions SmallFixture()
{
    korvantest::NumericFixtureOptions options;
    options.operands = 16;
    options.callsPerSubprogram = 3;
    return options;
}

// Every entry of the three tables is called by the fixture's compiled code: its declarations
// bind to the routines they are meant to.
TEST(CSNumericAccel, TheFixturesCallsReachEveryTableEntry)
{
    const std::string design = korvantest::NumericFixtureDesign(SmallFixture());
    const AnalysedRun run =
        ElaborateAnalysed(design, {"show", "nstd_cases", "nbit_cases", "sla_cases"}, [] {
            return SubprogramListing("run_std") + SubprogramListing("run_bit") +
                   SubprogramListing("run_sla") + SubprogramListing("edge_pair");
        });
    ASSERT_EQ(run.analysis, "");
    EXPECT_EQ(korvantest::UncalledNumericRoutines(CalledRoutines(run.text)), "");
}

// Running every case three times leaves the run-time heap's live count where running them
// once left it: results, temporaries and the shared null vectors are released or kept
// once.
TEST(CSNumericAccel, TheFixtureLeavesNoVectorLive)
{
    const auto run = [](int rounds) {
        const std::string design =
            korvantest::NumericFixtureDesign(SmallFixture()) +
            "use work.nstd_cases.all;\nuse work.nbit_cases.all;\nuse work.sla_cases.all;\n"
            "package res is\n  constant rounds : natural := run_std(" +
            std::to_string(rounds) + ") + run_bit(" + std::to_string(rounds) + ") + run_sla(" +
            std::to_string(rounds) + ");\nend package res;\n";
        return ElaborateAnalysed(
            design, {"show", "nstd_cases", "nbit_cases", "sla_cases", "res"}, [] {
                return GlobalObjects() + "live " + std::to_string(rttest::LiveHeapObjects()) + "\n";
            });
    };
    const AnalysedRun once = run(1);
    const AnalysedRun thrice = run(3);
    ASSERT_EQ(once.analysis, "");
    EXPECT_EQ(DumpedValue(once.text, "rounds"), "3") << once.text;
    EXPECT_EQ(DumpedValue(thrice.text, "rounds"), "9") << thrice.text;
    EXPECT_EQ(LinesStartingWith(thrice.text, "live "), LinesStartingWith(once.text, "live "));
}

// The tables are filled once, at load; another filling is an internal error (and fills
// them again).
TEST(CSNumericAccel, ASecondTableFillingIsAnInternalError)
{
    korvantest::ScopedThrowingExit exit;
    std::ostringstream out;
    CSError::InstallStream(&out);
    EXPECT_THROW(CSNumericStdAccelInit(), korvantest::ExitCalled);
    EXPECT_THROW(CSNumericBitAccelInit(), korvantest::ExitCalled);
    EXPECT_THROW(CSStdLogicArithAccelInit(), korvantest::ExitCalled);
    CSError::UnInstallStream();
    CSError::ClearErrors();
    EXPECT_NE(out.str().find("Bad Numeric_Std initialization"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("Bad Numeric_Bit initialization"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("Bad std-logic arith initialization"), std::string::npos) << out.str();
}

} // namespace
