// Number helpers: compact 64-bit integer texts and the integer power with its messages.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>

#include "Common/CSError.h"
#include "Common/CSNumUtil.h"

TEST(CSNumUtil, BigIntTextRoundTrips)
{
    const struct {
        int64_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {100, "100"},
        {-100, "-100"},
        {1000, "1e3"},
        {-5000, "-5e3"},
        {1200000, "12e5"},
        {10100, "10100"},
        {12000000000000, "12e12"},
        {1000000000000000000, "1e18"},
        {std::numeric_limits<int64_t>::max(), "9223372036854775807"},
        {std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
    };
    for (const auto& c : cases) {
        char buffer[kCSBigIntTextSize];
        EXPECT_STREQ(CSConvBigIntToStr(c.value, buffer), c.text) << c.value;
        EXPECT_EQ(CSConvStrToBigInt(c.text), c.value) << c.text;
    }
}

TEST(CSNumUtil, BigIntTextReading)
{
    const struct {
        const char* text;
        int64_t value;
    } cases[] = {
        {"1234567890123", 1234567890123},
        {"-7", -7},
        {"5e", 5},
        {"7e0", 7},
        {"2e10", 20000000000},
        // The power of ten wraps in 64 bits: 10^19 - 2^64, and 0 from 10^64 on.
        {"1e19", static_cast<int64_t>(10000000000000000000ull)},
        {"3e64", 0},
        {"3e2000000000", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSConvStrToBigInt(c.text), c.value) << c.text;
}

TEST(CSNumUtil, PowerTruncatesSaturatesAndReports)
{
    const struct {
        int base;
        int power;
        int result;
    } cases[] = {
        {2, 10, 1024},
        {3, 0, 1},
        {0, 0, 1},
        {-2, 3, -8},
        {2, 31, std::numeric_limits<int32_t>::min()}, // low 32 bits of 2^31
        {2, 32, 0},
        {10, 30, -1},  // saturates at the largest 64-bit value, whose low half is all ones
        {-10, 31, 0},  // saturates at the smallest 64-bit value
        {10, 400, -1}, // infinity in double precision
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSMathDoPow(nullptr, c.base, c.power), c.result) << c.base << "**" << c.power;

    std::ostringstream out;
    CSError::InstallStream(&out);
    EXPECT_EQ(CSMathDoPow(nullptr, 2, -1), 1);
    DivideByZero(nullptr);
    EXPECT_EQ(CSError::GetErrCount(), 2);
    CSError::UnInstallStream();
    CSError::ClearErrors();
    EXPECT_EQ(out.str(), "Error: CSMATH0001: Negative exponent not allowed on integer\n"
                         "Error: CSMATH0000: Division by zero\n");
}
