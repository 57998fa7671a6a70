// Literal values and numeric folding: the INTEGER and REAL operators folded at analysis time,
// with their reports, bit strings, physical literal values and operator designators.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "Common/CSError.h"
#include "Expressions/CSLiteral.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSStdLibs.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSType.h"
#include "VhdlTypes/CSUnitName.h"
#include "Zorak/CSParseLiterals.h"
#include "ZorakTestKit.h"

namespace {

constexpr int kLow = std::numeric_limits<int>::min();
constexpr int kHigh = std::numeric_limits<int>::max();

// Reports made while the object lives.
class CapturedReports {
public:
    // The analyser is set up before the stream is installed, and the destructor uninstalls it.
    // Reports made while the object lives go to m_reports.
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

// These tests fold outside any source, so their reports carry no file or line, unlike the library
// tests below.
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
    // Only reached for a kind outside the enumeration.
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
    // Division truncates, so -7 / 2 is -3. Division by zero reports and gives INTEGER'HIGH for /,
    // 0 for mod and rem. An overflow reports and keeps the wrapped value: 65536 * 65536 is 2**32,
    // which wraps to 0, while -46341 * 46340 still fits. (-2) ** 31 is exactly INTEGER'LOW, so it
    // passes, but 2 ** 31 overflows. A negative integer exponent reports and gives 1.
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
        // The trace is set after folding and names the operator by its number, so a failing case
        // can be found.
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
    // None of these reports anything. The abs of INTEGER'LOW keeps INTEGER'LOW silently, unlike
    // the binary overflows. NOT is not folded on integers.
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
    // The first letter picks the base: x gives 4 bits a digit, o gives 3, b gives 1. A bad digit
    // expands to zeros and only the first one is kept, so "b1231" gives "1001" and '2'. An unknown
    // base gives no bits.
    const BitStringCase cases[] = {
        {"xaf", "10101111", 0},   {"o17", "001111", 0}, {"b1010", "1010", 0},
        {"o9", "000", '9'},       {"b102", "100", '2'}, {"b1231", "1001", '2'},
        {"xg1", "00000001", 'g'}, {"x", "", 0},         {"q12", "", 0},
    };
    for (const BitStringCase &c : cases) {
        char badDigit = 'z';
        EXPECT_EQ(ExpandBitString(c.text, badDigit), c.bits) << c.text;
        // badDigit starts as 'z' and is expected to be 0 for good strings, so the function always
        // writes it.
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
    // The value is the unit value times the literal. Reals round half away from zero: 2.5 gives 3
    // and -2.5 gives -3. A product past the int64 range reports and saturates at the bound of its
    // sign, as kMax / 2 * 3 does.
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
    // Operator words are lowercased and put in quotes. A text that is not an operator comes back
    // wrapped in question marks, with CSVHDL0047.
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

// A folded node: "null", the BOOLEAN literal's name, or the class, value, type and universal
// mark of a numeric literal.
std::string Describe(const CSExpr *expr)
{
    // The BOOLEAN case is tried first and returns early, since it has no numeric value to print.
    if (!expr)
        return "null";
    std::ostringstream text;
    if (const auto *boolean = dynamic_cast<const CSEnumLit *>(expr))
        return boolean->GetSymbol()->GetNameStr() + std::string(" ") +
               expr->GetType()->GetNameStr();
    if (const auto *integer = dynamic_cast<const CSIntegerLit *>(expr))
        text << "integer " << integer->GetValue();
    else if (const auto *real = dynamic_cast<const CSRealLit *>(expr))
        text << "real " << real->GetValue();
    else if (const auto *physical = dynamic_cast<const CSPhysicalLit *>(expr))
        text << "physical " << physical->GetValue() << " unit " << physical->GetOriginalUnit();
    text << " " << expr->GetType()->GetNameStr() << (expr->IsUniversal() ? " universal" : "");
    return text.str();
}

// Literals are universal unless told otherwise, so each case can make one operand non-universal.
CSExpr *Int(int value, bool universal = true)
{
    auto *literal = new CSIntegerLit(CSSymTable::IntegerType, value);
    literal->SetUniversal(universal);
    return literal;
}

CSExpr *Real(double value, bool universal = true)
{
    auto *literal = new CSRealLit(CSSymTable::RealType, value);
    literal->SetUniversal(universal);
    return literal;
}

// The literal nodes of the real STANDARD folded, one line a case, with the reports.
TEST(LiteralNodes, FoldingMakesLiteralsOfTheStandardTypes)
{
    const std::string folded = zorakkit::InLibraryChild([](zorakkit::TestScope &) {
        CSInitializeStdLibs(nullptr, nullptr);
        zorakkit::Source source("");
        struct Case {
            CSExpr *left;
            CSBinaryOp op;
            CSExpr *right;
        };
        // One non-universal integer operand makes the result non-universal, as 7 + 1 gives
        // "integer 8 integer". Integer * real gives a non-universal real, while real * integer
        // stays universal, and the exponent's flag does not count. Unfolded mixes and a physical
        // operand give null.
        const Case cases[] = {
            {Int(7), CSOpMod, Int(-3)},
            {Int(3), CSOpEq, Int(3)},
            {Real(1.0), CSOpGe, Real(2.0)},
            {Int(7), CSOpPlus, Int(1, false)},
            {Int(2, false), CSOpPow, Int(10)},
            {Int(2), CSOpMult, Real(1.5)},
            {Real(1.5), CSOpMult, Int(2)},
            {Real(2.0), CSOpPow, Int(3, false)},
            {Int(3), CSOpEq, Real(3.0)},
            {new CSPhysicalLit(CSSymTable::TimeType, 5), CSOpPlus, Int(1)},
            {Int(7), CSOpDiv, Int(0)},
        };
        std::string text;
        for (const Case &c : cases) {
            CSLiteral *result = FoldBinaryLiterals(c.left, c.op, c.right);
            text += Describe(result) + "\n";
            // Each folded result is a new node, deleted apart from both operands.
            delete result;
            delete c.left;
            delete c.right;
        }
        CSExpr *five = Int(5);
        // Unary plus hands back the operand itself, so it is neither described nor deleted apart
        // from five.
        text += std::string(FoldUnaryLiteral(CSUOpPlus, five) == five ? "the operand" : "?") + "\n";
        for (const CSUnaryOp op : {CSUOpMinus, CSUOpAbs, CSUOpNot}) {
            CSExpr *result = FoldUnaryLiteral(op, five);
            text += Describe(result) + "\n";
            delete result;
        }
        delete five;
        // abs of a non-universal -2.5 keeps the flag, so the result shows no "universal".
        CSExpr *low = Real(-2.5, false);
        CSExpr *result = FoldUnaryLiteral(CSUOpAbs, low);
        text += Describe(result) + "\n";
        delete result;
        delete low;
        return text + source.Reports();
    });
    EXPECT_EQ(folded, "integer -2 integer universal\n"
                      "true boolean\n"
                      "false boolean\n"
                      "integer 8 integer\n"
                      "integer 1024 integer\n"
                      "real 3 real\n"
                      "real 3 real universal\n"
                      "real 8 real universal\n"
                      "null\n"
                      "null\n"
                      "integer 2147483647 integer universal\n"
                      "the operand\n"
                      "integer -5 integer universal\n"
                      "integer 5 integer universal\n"
                      "null\n"
                      "real 2.5 real\n"
                      "Error: CSMATH0000: (line 1): Division by zero\n");
}

// TIME's units from STANDARD: its primary unit is fs.
TEST(LiteralNodes, PhysicalLiteralsOfTime)
{
    const std::string made = zorakkit::InLibraryChild([](zorakkit::TestScope &) {
        CSInitializeStdLibs(nullptr, nullptr);
        zorakkit::Source source("");
        CSSymTable *standard = CSLibraries::FindUnit("std", "standard")->GetThisUnitSymTable();
        const auto *ns = static_cast<CSUnitName *>(standard->LookupHere("ns"));
        const auto *fs = static_cast<CSUnitName *>(standard->LookupHere("fs"));
        struct Case {
            CSExpr *literal;
            const CSUnitName *unit;
            int realAllowed;
        };
        // A null literal stands for the unit alone and counts as one, so ns gives 1000000 fs. A
        // real where none is allowed reports CSVHDL0011 and is also taken as one. The printed unit
        // is the unit the literal was written in: 2 for ns, 0 for fs.
        const Case cases[] = {
            {Real(1.5), ns, 1}, {Real(2.5), fs, 1}, {Int(3), ns, 0},
            {nullptr, ns, 1},   {Real(2.5), ns, 0},
        };
        std::string text;
        for (const Case &c : cases) {
            CSPhysicalLit *physical =
                MakePhysicalLiteral(static_cast<CSLiteral *>(c.literal), c.unit, c.realAllowed);
            text += Describe(physical) + (physical->IsParsedLiteral() ? " written\n" : "\n");
            delete physical;
        }
        return text + source.Reports();
    });
    EXPECT_EQ(made, "physical 1500000 unit 2 time written\n"
                    "physical 3 unit 0 time written\n"
                    "physical 3000000 unit 2 time written\n"
                    "physical 1000000 unit 2 time written\n"
                    "physical 1000000 unit 2 time written\n"
                    "Error: CSVHDL0011: t.vhd: (line 1): Constant preceding a unit name in a type "
                    "declaration must be an integer\n");
}

} // namespace
