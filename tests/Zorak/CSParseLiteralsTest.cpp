// Literal values and numeric folding: the INTEGER and REAL operators folded at analysis time,
// with their reports, bit strings, physical literal values and operator designators.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "Common/CSError.h"
#include "Zorak/CSParseLiterals.h"
#include "ZorakTestKit.h"

namespace {

constexpr int kLow = std::numeric_limits<int>::min();
constexpr int kHigh = std::numeric_limits<int>::max();

// Reports made while the object lives.
class CapturedReports {
public:
    CapturedReports()
    {
        zorakkit::SetUpAnalyser();
        CSError::InstallStream(&m_reports);
    }
    ~CapturedReports() { CSError::UnInstallStream(); }
    std::string Text() const { return m_reports.str(); }

private:
    std::ostringstream m_reports;
};

const std::string kDivision = "Error: CSMATH0000: Division by zero\n";
const std::string kOverflow = "Error: CSMATH0010: Static INTEGER expression overflows the range "
                              "-2147483648 to 2147483647\n";

// The folded value as text: "not folded", "TRUE", "FALSE", "integer <n>" or "real <x>".
std::string Text(const CSFoldedValue &folded)
{
    switch (folded.kind) {
    case CSFoldedValue::kNotFolded:
        return "not folded";
    case CSFoldedValue::kBoolean:
        return folded.integer ? "TRUE" : "FALSE";
    case CSFoldedValue::kInteger:
        return "integer " + std::to_string(folded.integer);
    case CSFoldedValue::kReal: {
        std::ostringstream text;
        text << "real " << folded.real;
        return text.str();
    }
    }
    return "?";
}

struct BinaryCase {
    CSNumericValue left;
    CSBinaryOp op;
    CSNumericValue right;
    const char *folded;
    std::string reports;
};

CSNumericValue I(int value)
{
    return CSNumericValue::Integer(value);
}

CSNumericValue R(double value)
{
    return CSNumericValue::Real(value);
}

TEST(NumericFolding, BinaryOperatorsOfLiterals)
{
    const BinaryCase cases[] = {
        // LRM 93 7.2.6: mod takes the sign of the right operand, rem that of the left.
        {I(7), CSOpMod, I(-3), "integer -2", ""},
        {I(-7), CSOpMod, I(3), "integer 2", ""},
        {I(-6), CSOpMod, I(3), "integer 0", ""},
        {I(-7), CSOpMod, I(-3), "integer -1", ""},
        {I(-7), CSOpRem, I(3), "integer -1", ""},
        {I(7), CSOpRem, I(-3), "integer 1", ""},
        {I(-7), CSOpDiv, I(2), "integer -3", ""},
        {I(7), CSOpDiv, I(0), "integer 2147483647", kDivision},
        {I(7), CSOpMod, I(0), "integer 0", kDivision},
        {I(7), CSOpRem, I(0), "integer 0", kDivision},
        // INTEGER'LOW / -1 and its remainders: no trap.
        {I(kLow), CSOpDiv, I(-1), "integer -2147483648", kOverflow},
        {I(kLow), CSOpRem, I(-1), "integer 0", ""},
        {I(kLow), CSOpMod, I(-1), "integer 0", ""},
        {I(kHigh), CSOpPlus, I(1), "integer -2147483648", kOverflow},
        {I(kLow), CSOpMinus, I(1), "integer 2147483647", kOverflow},
        {I(65536), CSOpMult, I(65536), "integer 0", kOverflow},
        {I(-46341), CSOpMult, I(46340), "integer -2147441940", ""},
        {I(2), CSOpPow, I(10), "integer 1024", ""},
        {I(-2), CSOpPow, I(31), "integer -2147483648", ""},
        {I(2), CSOpPow, I(31), "integer -2147483648", kOverflow},
        {I(2), CSOpPow, I(-1), "integer 1",
         "Error: CSMATH0001: Negative exponent not allowed on integer\n"},
        {I(3), CSOpEq, I(3), "TRUE", ""},
        {I(3), CSOpNe, I(3), "FALSE", ""},
        {I(2), CSOpGe, I(3), "FALSE", ""},
        {I(3), CSOpAnd, I(4), "not folded", ""},
        {I(3), CSOpConcat, I(4), "not folded", ""},
        {I(3), CSOpSll, I(4), "not folded", ""},
        {R(1.0), CSOpLt, R(2.0), "TRUE", ""},
        {R(1.5), CSOpPlus, R(2.25), "real 3.75", ""},
        {R(1.5), CSOpMinus, R(2.25), "real -0.75", ""},
        {R(1.0), CSOpDiv, R(0.0), "real inf", kDivision},
        {R(7.0), CSOpMod, R(2.0), "not folded", ""},
        {R(7.0), CSOpPow, R(2.0), "not folded", ""},
        {R(2.0), CSOpPow, I(3), "real 8", ""},
        {I(2), CSOpMult, R(1.5), "real 3", ""},
        {R(1.5), CSOpMult, I(2), "real 3", ""},
        {I(3), CSOpEq, R(3.0), "not folded", ""},
        {I(2), CSOpPow, R(1.5), "not folded", ""},
        {R(1.5), CSOpPlus, I(2), "not folded", ""},
    };
    for (const BinaryCase &c : cases) {
        CapturedReports reports;
        const std::string folded = Text(FoldNumericValues(c.left, c.op, c.right, nullptr));
        SCOPED_TRACE(std::to_string(static_cast<int>(c.op)) + " " + c.folded);
        EXPECT_EQ(folded, c.folded);
        EXPECT_EQ(reports.Text(), c.reports);
    }
}

TEST(NumericFolding, UnaryOperatorsOfLiterals)
{
    struct UnaryCase {
        CSUnaryOp op;
        CSNumericValue operand;
        const char *folded;
    };
    const UnaryCase cases[] = {
        {CSUOpPlus, I(7), "integer 7"},
        {CSUOpMinus, I(7), "integer -7"},
        // The negation of the literal 2147483648, read as INTEGER'LOW, is INTEGER'LOW.
        {CSUOpMinus, I(kLow), "integer -2147483648"},
        {CSUOpAbs, I(-5), "integer 5"},
        {CSUOpAbs, I(kLow), "integer -2147483648"},
        {CSUOpMinus, R(2.5), "real -2.5"},
        {CSUOpAbs, R(-2.5), "real 2.5"},
        {CSUOpNot, I(1), "not folded"},
    };
    for (const UnaryCase &c : cases) {
        CapturedReports reports;
        EXPECT_EQ(Text(FoldNumericValue(c.op, c.operand)), c.folded);
        EXPECT_EQ(reports.Text(), "");
    }
}

TEST(LiteralValues, BitStrings)
{
    struct BitStringCase {
        const char *text;
        const char *bits;
        char badDigit;
    };
    const BitStringCase cases[] = {
        {"xaf", "10101111", 0},   {"o17", "001111", 0}, {"b1010", "1010", 0},
        {"o9", "000", '9'},       {"b102", "100", '2'}, {"b1231", "1001", '2'},
        {"xg1", "00000001", 'g'}, {"x", "", 0},         {"q12", "", 0},
    };
    for (const BitStringCase &c : cases) {
        char badDigit = 'z';
        EXPECT_EQ(ExpandBitString(c.text, badDigit), c.bits) << c.text;
        EXPECT_EQ(badDigit, c.badDigit) << c.text;
    }
}

TEST(LiteralValues, PhysicalLiterals)
{
    const std::string overflow =
        "Error: CSMATH0011: (line 0): Physical literal overflows the range -9223372036854775808 to "
        "9223372036854775807 of its primary unit\n";
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    struct PhysicalCase {
        int64_t unitValue;
        CSNumericValue literal;
        int64_t value;
        std::string reports;
    };
    const PhysicalCase cases[] = {
        {1000, R(1.5), 1500, ""},
        {1, R(2.5), 3, ""},
        {1, R(-2.5), -3, ""},
        {1, R(0.49), 0, ""},
        {1000, I(3), 3000, ""},
        {1000000, I(-2), -2000000, ""},
        {kMax / 2, I(3), kMax, overflow},
        {kMax / 2, I(-3), kMin, overflow},
        {1000000000000000000, R(10.0), kMax, overflow},
        {1000000000000000000, R(-10.0), kMin, overflow},
    };
    for (const PhysicalCase &c : cases) {
        CapturedReports reports;
        EXPECT_EQ(PhysicalLiteralValue(c.unitValue, c.literal), c.value) << c.unitValue;
        EXPECT_EQ(reports.Text(), c.reports) << c.unitValue;
    }
}

TEST(LiteralValues, OperatorSymbols)
{
    const std::pair<const char *, const char *> valid[] = {
        {"AND", "\"and\""}, {"+", "\"+\""}, {"XnOr", "\"xnor\""}, {"**", "\"**\""}};
    for (const auto &[text, designator] : valid) {
        CapturedReports reports;
        EXPECT_EQ(OperatorDesignator(text), designator);
        EXPECT_EQ(reports.Text(), "");
    }
    CapturedReports reports;
    EXPECT_EQ(OperatorDesignator("foo"), "?foo?");
    EXPECT_EQ(reports.Text(),
              "Error: CSVHDL0047: (line 0): \"foo\" is not a valid operator string\n");
}

} // namespace
