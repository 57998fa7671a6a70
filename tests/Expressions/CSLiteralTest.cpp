// Literals over the real STANDARD: the abstract literals converted from the scanner's text,
// user-typed numbers, typing with the subtype check, comparisons and choice overlap,
// printing as VHDL, and TIME literals converted to the simulation resolution on loading.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ArchiveSupport.h"
#include "Common/CSGlobals.h"
#include "SymbolTestKit.h"
#include "TestSupport.h"
#include "TreeKit.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSPackage.h"
#include "VhdlTypes/CSAccessType.h"
#include "VhdlTypes/CSEnumType.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlTypes/CSUnitName.h"
#include "VhdlVM/CSTTable.h"

namespace {

using Literal = std::unique_ptr<CSLiteral>;

// The number of lines of the reports that name the code.
int Count(const std::string &reports, const std::string &code)
{
    // Counts every occurrence of code in reports, not lines. The search restarts one character
    // past each hit, so a report that quotes a code twice counts twice. An empty reports string
    // gives 0.
    int count = 0;
    for (size_t at = reports.find(code); at != std::string::npos; at = reports.find(code, at + 1))
        ++count;
    return count;
}

// Renders the expression through PrintVhdl with an indent of 0 into a string. This feeds both the
// printing tests and the failure messages of the tables below.
std::string Printed(const CSExpr &expr)
{
    std::ostringstream out;
    expr.PrintVhdl(out, 0);
    return out.str();
}

// Returns -1 when the literal is not a CSIntegerLit. A literal of the wrong kind then shows up as
// a value mismatch rather than a crash. No case below expects -1.
int IntegerOf(const CSLiteral *literal)
{
    const auto *integer = dynamic_cast<const CSIntegerLit *>(literal);
    return integer ? integer->GetValue() : -1;
}

// Same as IntegerOf for reals: a literal that is not a CSRealLit reads as -1.
double RealOf(const CSLiteral *literal)
{
    const auto *real = dynamic_cast<const CSRealLit *>(literal);
    return real ? real->GetValue() : -1;
}

CSUnitName *TimeUnit(const char *name)
{
    // Looks a unit up by name on STANDARD's TIME. The cast relies on CSSymTable::TimeType being a
    // physical type.
    return static_cast<CSPhysicalType *>(CSSymTable::TimeType)->GetUnit(name);
}

// Every type the tests build is declared in the fixture's region, m_region, which comes from
// treekit::StdRegionTest.
class Literals : public treekit::StdRegionTest {
protected:
    // A subtype of INTEGER with the range left to right.
    CSIntegerType *IntegerSubtype(const char *name, int left, int right, CSRangeDir direction)
    {
        // The subtype's parent is INTEGER, so its base type is INTEGER. Only the bounds and
        // direction come from the arguments, and treekit::IntegerRange builds the range.
        CSType *integer = CSSymTable::IntegerType;
        return new CSIntegerType(name, &m_region, integer,
                                 treekit::IntegerRange(integer, left, right, direction));
    }
};

// ---------------------------------------------------------------------------------------
// The analyser's abstract literals

TEST_F(Literals, DecimalAndBasedIntegersConvertClampAndReport)
{
    struct Case {
        const char *text;
        bool based;
        int value;
        // Either empty or a single code, because the loop expects at most one CSVHLIT report per
        // text.
        const char *codes; // the reported codes, in order
    } cases[] = {
        {"2147483647", false, 2147483647, ""},
        {"2147483648", false, 2147483647, "CSVHLIT000"},
        {"1e10", false, 2147483647, "CSVHLIT000"},
        {"99999999999", false, 2147483647, "CSVHLIT000"},
        {"1e3", false, 1000, ""},
        {"1_000", false, 1000, ""},
        {"0", false, 0, ""},
        {"16#ff#", true, 255, ""},
        {"16:ff:", true, 255, ""},
        {"16#f_f#", true, 255, ""},
        {"2#1#e3", true, 8, ""},
        {"2#1#e+3", true, 8, ""},
        {"16#1#e-1", true, 0, ""},
        {"17#1#", true, 1, "CSVHLIT003"},
        {"17#11#", true, 17, "CSVHLIT003"},
        {"1#1#", true, 1, "CSVHLIT003"},
        {"8#9#", true, 8, "CSVHLIT002"},
        {"2#12#", true, 4, "CSVHLIT002"},
        {"16#100000000#", true, 2147483647, "CSVHLIT000"},
    };
    for (const Case &c : cases) {
        // Each case captures its own reports, so one text's messages cannot leak into the next
        // case's count.
        symkit::CapturedReports reports;
        // The converters take a non-const char pointer, so the text is copied into a writable
        // buffer that keeps its terminating NUL.
        std::vector<char> text(c.text, c.text + std::strlen(c.text) + 1);
        // A null first argument means there is no expression to take a line, source or type from.
        // With none, the result is typed INTEGER, as the next checks require.
        Literal literal(c.based ? CSLiteral::ConvertBasedInteger(nullptr, text.data())
                                : CSLiteral::ConvertDecimalInteger(nullptr, text.data()));
        ASSERT_TRUE(literal) << c.text;
        EXPECT_EQ(IntegerOf(literal.get()), c.value) << c.text;
        // Even a clamped or misbased value keeps the type INTEGER. "2147483648" and "1e10" both
        // clamp to 2147483647. "16#1#e-1" is 1 × 16^-1, which becomes 0. "17#11#" reports the bad
        // base but still reads 1×17+1 = 17.
        EXPECT_EQ(literal->GetType(), CSSymTable::IntegerType) << c.text;
        const std::string text_ = reports.Text();
        // `*c.codes` tests for a non-empty code string. Exactly one CSVHLIT report must appear for
        // a bad text, and none for a good one.
        EXPECT_EQ(Count(text_, "CSVHLIT"), *c.codes ? 1 : 0) << c.text << ": " << text_;
        if (*c.codes) {
            EXPECT_NE(text_.find(c.codes), std::string::npos) << c.text << ": " << text_;
        }
    }
}

TEST_F(Literals, RangeMessagesQuoteTheTextAndTheBounds)
{
    symkit::CapturedReports reports;
    char decimal[] = "2147483648";
    // The unique_ptr is a temporary, so the literal is freed at the end of the statement. Only the
    // captured report text matters here.
    Literal(CSLiteral::ConvertDecimalInteger(nullptr, decimal));
    char based[] = "8#9#";
    Literal(CSLiteral::ConvertBasedInteger(nullptr, based));
    char real[] = "1.0e400";
    Literal(CSLiteral::ConvertDecimalFloat(nullptr, real));
    const std::string text = reports.Text();
    // The message quotes the literal exactly as written and gives INTEGER's bounds in
    // left-to-right order.
    EXPECT_NE(text.find("Integer constant '2147483648' is not in range(-2147483648, 2147483647)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Based digit '9' does not match the specified base of 8"),
              std::string::npos)
        << text;
    // Only the start of the real bounds is matched, up to the minus sign of the lower bound.
    EXPECT_NE(text.find("Real number '1.0e400' is not in range(-"), std::string::npos) << text;
}

TEST_F(Literals, DecimalAndBasedRealsConvertAndHoldTheirRange)
{
    struct Case {
        const char *text;
        bool based;
        double value;
        bool reported;
    } cases[] = {
        {"1.5", false, 1.5, false},          {"1_000.25", false, 1000.25, false},
        {"2.5e-3", false, 0.0025, false},    {"1.0e400", false, DBL_MAX, true},
        {"16#f.8#", true, 15.5, false},      {"2#1.1#", true, 1.5, false},
        {"2#1.1#e2", true, 6.0, false},      {"16#1.0#e400", true, DBL_MAX, true},
        {"8#7.9#", true, 7 + 8.0 / 8, true},
    };
    for (const Case &c : cases) {
        symkit::CapturedReports reports;
        std::vector<char> text(c.text, c.text + std::strlen(c.text) + 1);
        Literal literal(c.based ? CSLiteral::ConvertBasedFloat(nullptr, text.data())
                                : CSLiteral::ConvertDecimalFloat(nullptr, text.data()));
        ASSERT_TRUE(literal) << c.text;
        // EXPECT_DOUBLE_EQ allows a few ulps of difference, so decimal fractions such as 0.0025
        // need not be bit-exact.
        EXPECT_DOUBLE_EQ(RealOf(literal.get()), c.value) << c.text;
        EXPECT_EQ(literal->GetType(), CSSymTable::RealType) << c.text;
        EXPECT_EQ(Count(reports.Text(), "CSVHLIT"), c.reported ? 1 : 0)
            << c.text << ": " << reports.Text();
    }
}

// ---------------------------------------------------------------------------------------
// User-typed numbers

TEST_F(Literals, ParseIntegerAndParseRealAcceptOnlyWholeLiterals)
{
    // Rejections include doubled, leading or trailing underscores, unclosed or mismatched base
    // marks such as "16#ff:", empty exponents, trailing junk and the empty string. ParseInteger
    // refuses "1.5". ParseReal refuses "12" and "16#ff#" because they have no point. Worked cases:
    // "16#F_F#e1" is 255 × 16 = 4080, and "8:17:" is 1×8+7 = 15.
    struct Case {
        const char *text;
        bool integer; // ParseInteger, else ParseReal
        bool accepted;
        double value;
    } cases[] = {
        {"1__0", true, false, 0},        {"1_", true, false, 0},
        {"_1", true, false, 0},          {"16#_f#", true, false, 0},
        {"16#ff", true, false, 0},       {"16#ff:", true, false, 0},
        {"16#f__f#", true, false, 0},    {"1e", true, false, 0},
        {"1e+", true, false, 0},         {"12x", true, false, 0},
        {"x12", true, false, 0},         {"", true, false, 0},
        {"1.5", true, false, 0},         {"1e3x", true, false, 0},
        {"16#fg#", true, false, 0},      {"16##", true, false, 0},
        {"16#g#", true, false, 0},       {"2##e1", true, false, 0},
        {"1_000", true, true, 1000},     {"1E3", true, true, 1000},
        {"16#F_F#e1", true, true, 4080}, {"8:17:", true, true, 15},
        {"42", true, true, 42},          {"12", false, false, 0},
        {"16#ff#", false, false, 0},     {"1.", false, true, 1.0},
        {"1._5", false, false, 0},       {"1.5", false, true, 1.5},
        {"2#1.1#", false, true, 1.5},    {"1.5e-3", false, true, 0.0015},
        {"1.5E+1", false, true, 15},     {"2#1.1", false, false, 0},
        {"2#.1#", false, false, 0},      {"1_0.0_1", false, true, 10.01},
    };
    for (const Case &c : cases) {
        symkit::CapturedReports reports;
        std::vector<char> text(c.text, c.text + std::strlen(c.text) + 1);
        Literal literal(c.integer ? CSLiteral::ParseInteger(nullptr, text.data(), nullptr)
                                  : CSLiteral::ParseReal(nullptr, text.data(), nullptr));
        // A null result is the only sign of rejection. The reports of rejected texts are not
        // checked.
        EXPECT_EQ(literal != nullptr, c.accepted) << c.text;
        if (!literal || !c.accepted)
            continue;
        if (c.integer) {
            // c.value is a double so one table serves both parsers. It is cast back to int for the
            // integer cases.
            EXPECT_EQ(IntegerOf(literal.get()), static_cast<int>(c.value)) << c.text;
        } else {
            EXPECT_DOUBLE_EQ(RealOf(literal.get()), c.value) << c.text;
        }
        // An accepted text must parse silently.
        EXPECT_EQ(reports.Text(), "") << c.text;
    }
}

TEST_F(Literals, AUnitMakesAPhysicalLiteralOfItsTypeInBaseUnits)
{
    // The multiplier is read from the unit rather than written as a number, so the expected values
    // follow whatever base unit TIME declares.
    const LONGLONG ns = TimeUnit("ns")->GetUnitMultiplier();
    struct Case {
        const char *text;
        bool integer;
        LONGLONG value;
    } cases[] = {
        {"10", true, 10 * ns},   {"16#a#", true, 10 * ns},
        {"1e2", true, 100 * ns}, {"2.5", false, 5 * ns / 2},
        {"1.0e-7", false, 0},    {"2#0.1#", false, ns / 2},
        {"0", true, 0},          {"1_000", true, 1000 * ns},
    };
    for (const Case &c : cases) {
        std::vector<char> text(c.text, c.text + std::strlen(c.text) + 1);
        Literal literal(c.integer ? CSLiteral::ParseInteger(nullptr, text.data(), TimeUnit("ns"))
                                  : CSLiteral::ParseReal(nullptr, text.data(), TimeUnit("ns")));
        const auto *physical = dynamic_cast<const CSPhysicalLit *>(literal.get());
        ASSERT_NE(physical, nullptr) << c.text;
        EXPECT_EQ(physical->GetValue(), c.value) << c.text;
        EXPECT_EQ(physical->GetType(), CSSymTable::TimeType) << c.text;
        // A literal made this way keeps no original unit and is not flagged as parsed. Only
        // SetParseInfo, used further down, sets these fields.
        EXPECT_EQ(physical->GetOriginalUnit(), 0u) << c.text;
        EXPECT_EQ(physical->IsParsedLiteral(), 0) << c.text;
    }
}

TEST_F(Literals, WithWhereTheResultTakesItsLineSourceAndType)
{
    CSIntegerType *small = IntegerSubtype("small", 0, 100, CSRangeTo);
    // `where` is typed with the subtype small and marked non-universal. ParseInteger copies its
    // type, line and source file onto the result, as the checks below show.
    CSIntegerLit where(small, 0);
    where.SetUniversal(0);
    char integer[] = "12";
    Literal parsed(CSLiteral::ParseInteger(&where, integer, nullptr));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->GetType(), small);
    EXPECT_EQ(parsed->GetLineNo(), where.GetLineNo());
    EXPECT_EQ(parsed->GetSourceFileNo(), where.GetSourceFileNo());

    // Even with the unit us, the result takes its type from the where literal. Here that is
    // DELAY_LENGTH, not the unit's TIME.
    CSPhysicalLit timeWhere(CSSymTable::DelayLengthType, 0);
    char time[] = "3";
    Literal physical(CSLiteral::ParseInteger(&timeWhere, time, TimeUnit("us")));
    ASSERT_TRUE(physical);
    EXPECT_EQ(physical->GetType(), CSSymTable::DelayLengthType);
}

// A value beyond the 64 bits of a physical type is reported, not wrapped.
TEST_F(Literals, PhysicalValuesBeyondSixtyFourBitsAreReported)
{
    // In hr, 1 hr is 3.6e18 base units, since 2 hr gives 7.2e18 below. Each of these texts
    // therefore exceeds INT64_MAX: 3 hr is already 1.08e19, and 2147483647 hr ("16#7fffffff#") is
    // far beyond it.
    const char *texts[] = {"3", "10000", "9223372036854775807", "1e30", "16#7fffffff#"};
    for (const char *source : texts) {
        symkit::CapturedReports reports;
        std::vector<char> text(source, source + std::strlen(source) + 1);
        Literal literal(CSLiteral::ParseInteger(nullptr, text.data(), TimeUnit("hr")));
        const auto *physical = dynamic_cast<const CSPhysicalLit *>(literal.get());
        ASSERT_NE(physical, nullptr) << source;
        // Overflow saturates at INT64_MAX and reports CSVHEX0053 exactly once per literal.
        EXPECT_EQ(physical->GetValue(), INT64_MAX) << source;
        EXPECT_EQ(Count(reports.Text(), "CSVHEX0053"), 1) << source << ": " << reports.Text();
    }
    symkit::CapturedReports reports;
    char real[] = "1.0e300";
    Literal literal(CSLiteral::ParseReal(nullptr, real, TimeUnit("fs")));
    // 1.0e300 fs overflows the real-to-64-bit conversion in the same way. The cast assumes
    // ParseReal returned a physical literal.
    EXPECT_EQ(static_cast<CSPhysicalLit *>(literal.get())->GetValue(), INT64_MAX);
    EXPECT_EQ(Count(reports.Text(), "CSVHEX0053"), 1) << reports.Text();
    char fits[] = "2";
    Literal hours(CSLiteral::ParseInteger(nullptr, fits, TimeUnit("hr")));
    // 2 hr = 7 200 000 000 000 000 000 base units still fits below INT64_MAX (about 9.22e18), so
    // it is not clamped.
    EXPECT_EQ(static_cast<CSPhysicalLit *>(hours.get())->GetValue(), 7200000000000000000LL);
}

// ---------------------------------------------------------------------------------------
// Typing

TEST_F(Literals, TheSubtypeCheckReportsOnceAndMarksTheLiteralBad)
{
    struct Case {
        CSRangeDir direction;
        int left, right;
        const char *bounds;
    } cases[] = {{CSRangeTo, 0, 10, "[0, 10]"}, {CSRangeDownTo, 10, 0, "[10, 0]"}};
    for (const Case &c : cases) {
        CSIntegerType *sub = IntegerSubtype("sub", c.left, c.right, c.direction);
        symkit::CapturedReports reports;
        CSIntegerLit eleven(nullptr, 11);
        // FinalizeType commits the subtype even when 11 is out of range. It reports the problem
        // and marks the literal bad instead of rejecting it.
        eleven.FinalizeType(sub);
        EXPECT_EQ(eleven.GetType(), sub);
        EXPECT_EQ(eleven.IsBad(), 1);
        // A second FinalizeType on an already-bad literal must not add a report. The count just
        // below stays 1.
        eleven.FinalizeType(sub);
        const std::string text = reports.Text();
        EXPECT_EQ(Count(text, "CSVHEX0051"), 1) << text;
        EXPECT_NE(text.find("type/subtype 'sub'. 11 is not between " + std::string(c.bounds)),
                  std::string::npos)
            << text;
        // A value on the bound is inside the range, so it is not marked bad.
        CSIntegerLit ten(nullptr, 10);
        ten.FinalizeType(sub);
        EXPECT_EQ(ten.IsBad(), 0);
    }
}

TEST_F(Literals, EachKindReportsItsOwnRangeMessage)
{
    // A null parent makes ratio a real type of its own with the range 0.0 to 1.0.
    auto *ratio = new CSRealType("ratio", &m_region, nullptr,
                                 new CSRangeExpr(nullptr, new CSRealLit(nullptr, 0.0),
                                                 new CSRealLit(nullptr, 1.0), CSRangeTo));
    auto *literals = new CSSymbolArray;
    for (const char *name : {"red", "green", "blue"})
        literals->Add(Declare(new CSEnumLiteral(name)));
    auto *hue = new CSEnumType("hue", &m_region, literals);
    // warm is a subtype of hue limited to positions 0 to 1, which is red to green.
    auto *warm = new CSEnumType(
        "warm", &m_region, hue,
        new CSRangeExpr(hue, new CSEnumLit(hue, 0), new CSEnumLit(hue, 1), CSRangeTo));

    symkit::CapturedReports reports;
    CSRealLit real(nullptr, 1.5);
    real.FinalizeType(ratio);
    CSPhysicalLit negative(CSSymTable::TimeType, -5);
    // A negative TIME value falls outside DELAY_LENGTH, whose bounds print as 0 to INT64_MAX.
    negative.FinalizeType(CSSymTable::DelayLengthType);
    CSEnumLit blue(hue, 2);
    blue.FinalizeType(warm);
    const std::string text = reports.Text();
    EXPECT_NE(text.find("'ratio'. 1.5 is not between [0, 1]"), std::string::npos) << text;
    EXPECT_NE(text.find("'delay_length'. -5 is not between [0, 9223372036854775807]"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("'warm'. blue is not between [red, green]"), std::string::npos) << text;
    // Each of the three out-of-range literals is marked bad, so the flags sum to 3.
    EXPECT_EQ(real.IsBad() + negative.IsBad() + blue.IsBad(), 3);

    // The subtype check is switched globally. Only EXPECT checks run before it is re-enabled, so
    // the re-enable is always reached and later tests still run with the check on.
    CSLiteral::DisableSubtypeCheck();
    symkit::CapturedReports unchecked;
    CSIntegerLit big(nullptr, -1);
    big.FinalizeType(CSSymTable::NaturalType);
    CSRealLit two(nullptr, 2.0);
    two.FinalizeType(ratio);
    CSLiteral::EnableSubtypeCheck();
    EXPECT_EQ(unchecked.Text(), "");
    EXPECT_EQ(big.IsBad() + two.IsBad(), 0);
}

TEST_F(Literals, UniversalLiteralsMatchEveryTypeOfTheirClassTypedOnesTheirBaseType)
{
    // A null parent makes other its own base type, unrelated to INTEGER.
    auto *other =
        new CSIntegerType("other", &m_region, nullptr, treekit::IntegerRange(nullptr, 0, 99));
    CSType *integer = CSSymTable::IntegerType;
    CSType *natural = CSSymTable::NaturalType;
    CSType *real = CSSymTable::RealType;
    CSIntegerLit untyped(nullptr, 1);
    CSIntegerLit universal(integer, 1);
    universal.SetUniversal(1);
    CSIntegerLit typed(integer, 1);
    CSRealLit realUniversal(real, 1.0);
    realUniversal.SetUniversal(1);
    CSPhysicalLit time(CSSymTable::TimeType, 1);
    CSNullExpr null;
    struct Case {
        CSLiteral *literal;
        CSType *type;
        int match;
    } cases[] = {
        {&untyped, integer, 1},
        {&untyped, natural, 1},
        {&untyped, other, 1},
        {&untyped, real, 0},
        {&universal, other, 1},
        {&universal, natural, 1},
        {&typed, natural, 1},
        {&typed, other, 0},
        {&typed, real, 0},
        {&realUniversal, real, 1},
        {&realUniversal, integer, 0},
        {&time, CSSymTable::DelayLengthType, 1},
        {&time, integer, 0},
        {&null, CSSymTable::BooleanType, 0},
        {&untyped, nullptr, 0},
        {&time, nullptr, 0},
    };
    // A second argument of 0 only tests the match and leaves the literal's type unchanged. An
    // untyped or universal integer matches every integer type, including other, but not REAL. A
    // literal typed INTEGER matches NATURAL, which shares its base, but not other. A null type
    // never matches, and NULL does not match BOOLEAN.
    for (const Case &c : cases)
        EXPECT_EQ(c.literal->MatchType(c.type, 0), c.match)
            << Printed(*c.literal) << " " << CSSymbol::NameOf(c.type);
    EXPECT_EQ(untyped.GetType(), nullptr) << "no commit, no change";
}

TEST_F(Literals, AnEnumerationValueMatchesByNameAndTakesTheLiteralOfTheType)
{
    auto *literals = new CSSymbolArray;
    for (const char *name : {"'1'", "'0'", "'z'"})
        literals->Add(Declare(new CSEnumLiteral(name)));
    auto *logic = new CSEnumType("logic", &m_region, literals);
    auto *bitType = static_cast<CSEnumType *>(CSSymTable::BitType);
    CSEnumLit one(bitType, 1);
    // BIT's '1' is at position 1, while logic's '1' is at position 0. The match goes by the
    // literal's name, not its position.
    EXPECT_EQ(one.MatchType(logic, 0), 1);
    EXPECT_EQ(one.GetSymbol(), bitType->GetEnumLiteral(1)) << "a declared name stays";
    // With commit set, the literal takes logic's symbol, position and type.
    EXPECT_EQ(one.MatchType(logic, 1), 1);
    EXPECT_EQ(one.GetSymbol(), logic->GetEnumLiteral(0));
    EXPECT_EQ(one.GetPos(), 0);
    EXPECT_EQ(one.GetType(), logic);

    CSEnumLit z(logic, 2);
    // logic's 'z' has no namesake in BIT, and an enumeration never matches INTEGER. The literal
    // keeps logic as its type.
    EXPECT_EQ(z.MatchType(bitType, 1), 0);
    EXPECT_EQ(z.GetType(), logic);
    EXPECT_EQ(z.MatchType(CSSymTable::IntegerType, 1), 0);

    // A bare symbol that only carries the name takes the literal without commit too.
    std::unique_ptr<CSSymbol> bare(CSSymbol::MakeSpecialSymbol("'z'"));
    CSEnumLit named(bare.get());
    // A symbol that only carries a name resolves to logic's 'z' at position 2. Without commit, the
    // type stays null.
    EXPECT_EQ(named.MatchType(logic, 0), 1);
    EXPECT_EQ(named.GetSymbol(), logic->GetEnumLiteral(2));
    EXPECT_EQ(named.GetType(), nullptr);

    // As these checks show, 'z' of a non-BOOLEAN type counts as constant true and not false.
    // BOOLEAN position 0 counts as false, and an integer literal is neither true nor false.
    EXPECT_EQ(CSEnumLit::IsConstantTrue(&z), 1);
    EXPECT_EQ(CSEnumLit::IsConstantFalse(&z), 0);
    CSEnumLit falseValue(CSSymTable::BooleanType, 0);
    EXPECT_EQ(CSEnumLit::IsConstantFalse(&falseValue), 1);
    CSIntegerLit zero(nullptr, 0);
    EXPECT_EQ(CSEnumLit::IsConstantFalse(&zero) + CSEnumLit::IsConstantTrue(&zero), 0);
}

TEST_F(Literals, AStringTakesAnArrayTypeWhoseElementsNameItsCharacters)
{
    auto *literals = new CSSymbolArray;
    // The '"' element lets a string containing a double quote match the vector type.
    for (const char *name : {"'0'", "'1'", "'x'", "'\"'"})
        literals->Add(Declare(new CSEnumLiteral(name)));
    auto *logic = new CSEnumType("logic", &m_region, literals);
    auto *indexes = new CSTypeArray;
    indexes->Add(CSSymTable::NaturalType);
    // The array's element type is logic, so each character of a string must name one of logic's
    // literals.
    auto *vector = new CSUCArrayType("vector", &m_region, nullptr, logic, indexes);

    struct Case {
        const char *bytes;
        CSType *type;
        CSType *expected;
    } cases[] = {
        {"01x", vector, vector},
        {"01\"", vector, vector},
        {"012", vector, nullptr},
        {"any text", CSSymTable::StringType, CSSymTable::StringType},
        {"01", CSSymTable::Bit_vectorType, CSSymTable::Bit_vectorType},
        {"0x", CSSymTable::Bit_vectorType, nullptr},
        {"01", CSSymTable::IntegerType, nullptr},
        {"\xFF", CSSymTable::StringType, CSSymTable::StringType},
        {"\xFF", vector, nullptr},
    };
    for (const Case &c : cases) {
        CSStringLit text(nullptr, c.bytes, static_cast<int>(std::strlen(c.bytes)));
        text.FinalizeType(c.type);
        EXPECT_EQ(text.GetType(), c.expected) << c.bytes << " " << CSSymbol::NameOf(c.type);
    }
    // The guard turns the program's exit path into a thrown ExitCalled while it is in scope. This
    // lets the test see that committing this string to vector through MatchType ends the program.
    korvantest::ScopedThrowingExit exitThrows;
    CSStringLit text(nullptr, "01", 2);
    EXPECT_THROW(text.MatchType(vector, 1), korvantest::ExitCalled);
}

TEST_F(Literals, NullMatchesAccessTypesOnly)
{
    auto *pointer = new CSAccessType("pointer", &m_region, nullptr, CSSymTable::IntegerType);
    CSNullExpr null;
    // A NULL offered STRING with commit neither matches nor takes a type.
    EXPECT_EQ(null.MatchType(CSSymTable::StringType, 1), 0);
    EXPECT_EQ(null.GetType(), nullptr);
    null.FinalizeType(pointer);
    EXPECT_EQ(null.GetType(), pointer);
    EXPECT_EQ(Printed(null), "NULL");
}

// ---------------------------------------------------------------------------------------
// Comparison and choices

TEST_F(Literals, ValuesCompareWithinTheirClassAndChoicesOverlapByPosition)
{
    CSType *integer = CSSymTable::IntegerType;
    // IsValueSameAs compares values within a class. The 3 of INTEGER equals the 3 of NATURAL but
    // not the real 3.0. For enumerations the type matters too: BIT position 1 differs from BOOLEAN
    // position 1. TIME and DELAY_LENGTH values of 3 compare equal.
    CSIntegerLit three(integer, 3), otherThree(CSSymTable::NaturalType, 3), four(integer, 4);
    CSRealLit real(nullptr, 3.0);
    CSEnumLit bit1(CSSymTable::BitType, 1), true1(CSSymTable::BooleanType, 1);
    CSEnumLit otherBit1(CSSymTable::BitType, 1);
    CSPhysicalLit time(CSSymTable::TimeType, 3), delay(CSSymTable::DelayLengthType, 3);
    EXPECT_EQ(three.IsValueSameAs(&otherThree), 1);
    EXPECT_EQ(three.IsValueSameAs(&four), 0);
    EXPECT_EQ(three.IsValueSameAs(&real), 0);
    EXPECT_EQ(bit1.IsValueSameAs(&otherBit1), 1);
    EXPECT_EQ(bit1.IsValueSameAs(&true1), 0) << "same position, other type";
    EXPECT_EQ(time.IsValueSameAs(&delay), 1);
    EXPECT_EQ(time.IsValueSameAs(&three), 0);

    // Worked ranges: 3 lies in 2 to 5. 4 lies in 5 downto 4, but 3 does not.
    CSRangeExpr upward(integer, new CSIntegerLit(integer, 2), new CSIntegerLit(integer, 5),
                       CSRangeTo);
    CSRangeExpr downward(integer, new CSIntegerLit(integer, 5), new CSIntegerLit(integer, 4),
                         CSRangeDownTo);
    // This range's right bound is a real literal, so the integer 3 is not taken to overlap it.
    CSRangeExpr mixed(integer, new CSIntegerLit(integer, 0), new CSRealLit(integer, 9.0),
                      CSRangeTo);
    // The bits range covers BIT positions 0 to 1. A BIT literal does not overlap an integer range,
    // and a null choice never overlaps anything.
    CSRangeExpr bits(CSSymTable::BitType, new CSEnumLit(CSSymTable::BitType, 0),
                     new CSEnumLit(CSSymTable::BitType, 1), CSRangeTo);
    struct Case {
        const CSLiteral *literal;
        const CSExpr *choice;
        int overlap;
    } cases[] = {
        {&three, &upward, 1}, {&four, &downward, 1},    {&three, &downward, 0},
        {&three, &mixed, 0},  {&three, &otherThree, 1}, {&three, &four, 0},
        {&three, &real, 0},   {&bit1, &bits, 1},        {&bit1, &otherBit1, 1},
        {&bit1, &upward, 0},  {&three, nullptr, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.literal->DoesChoiceOverlap(c.choice), c.overlap)
            << Printed(*c.literal) << " in " << (c.choice ? Printed(*c.choice) : "null");
}

// ---------------------------------------------------------------------------------------
// Printing and archives

TEST_F(Literals, EveryLiteralPrintsAsAVhdlLiteral)
{
    // A printed real always shows a point or an exponent ("5.0", "1.0e+20"). Exponents below 100
    // have at least two digits ("1.5e-07"), and large values keep 16 significant digits.
    const std::pair<double, const char *> reals[] = {
        {1e20, "1.0e+20"},
        {5.0, "5.0"},
        {0.5, "0.5"},
        {-2.0, "-2.0"},
        {1.5e-7, "1.5e-07"},
        {0.1, "0.1"},
        {123456789012345678.0, "1.234567890123457e+17"},
        {DBL_MAX, "1.797693134862316e+308"},
        {-DBL_MAX, "-1.797693134862316e+308"},
    };
    for (const auto &[value, text] : reals)
        EXPECT_EQ(Printed(CSRealLit(nullptr, value)), text) << value;

    const char quoted[] = "say \"hi\"";
    // Embedded double quotes are doubled inside the quotes, as VHDL strings require.
    EXPECT_EQ(Printed(CSStringLit(nullptr, quoted, sizeof quoted - 1)), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(Printed(CSStringLit(nullptr, "", 0)), "\"\"");
    EXPECT_EQ(Printed(CSIntegerLit(nullptr, -7)), "-7");
    // 'A' supplies the CHARACTER position, and the literal prints as the character in quotes.
    EXPECT_EQ(Printed(CSEnumLit(CSSymTable::CharType, 'A')), "'A'");
    // A physical literal with a type prints with the base unit fs. Without a type it prints the
    // bare number.
    EXPECT_EQ(Printed(CSPhysicalLit(CSSymTable::DelayLengthType, 25)), "25 fs");
    EXPECT_EQ(Printed(CSPhysicalLit(nullptr, 25)), "25");
}

TEST_F(Literals, CopiesHaveTheirOwnBytesAndFields)
{
    auto original = std::make_unique<CSStringLit>(CSSymTable::StringType, "abc", 3);
    // Dup makes a separate copy of the bytes: rewriting the original afterwards leaves the copy
    // reading "abc".
    Literal copy(static_cast<CSLiteral *>(original->Dup()));
    original->SetValue("xy", 2);
    EXPECT_EQ(Printed(*copy), "\"abc\"");
    EXPECT_EQ(copy->GetType(), CSSymTable::StringType);

    CSPhysicalLit time(CSSymTable::TimeType, 7000);
    time.SetParseInfo(1, 1);
    // Dup also copies the original unit and the parsed flag set by SetParseInfo.
    Literal timeCopy(static_cast<CSLiteral *>(time.Dup()));
    const auto *copied = static_cast<const CSPhysicalLit *>(timeCopy.get());
    EXPECT_EQ(copied->GetValue(), 7000);
    EXPECT_EQ(copied->GetOriginalUnit(), 1u);
    EXPECT_EQ(copied->IsParsedLiteral(), 1);
    std::unique_ptr<CObject> root(RUNTIME_CLASS(CSLiteral)->CreateObject());
    // A plain CSLiteral made through its runtime class has no value kind, and its Dup returns
    // null.
    EXPECT_EQ(static_cast<CSLiteral *>(root.get())->Dup(), nullptr);
}

// TIME literals saved by the analyser (in femtoseconds, with the unit they were written
// in) and read back by another program at the resolution ns: parsed literals become counts
// of nanoseconds, the first one below a nanosecond is reported once, and an old record or
// a literal that was not parsed keeps its value.
struct StoredTime {
    // The value as written by the analyser, in the base unit.
    LONGLONG femtoseconds;
    // Passed to SetParseInfo as the unit the literal was written in.
    unsigned unit;
    // Nonzero marks a literal taken from source text, which is the only kind the reader converts.
    unsigned parsed;
};

// A unit over STANDARD, the document of the archives: TIME is a reference into STANDARD.
class TimeLiterals : public treekit::StdRegionTest {
protected:
    void SetUp() override
    {
        treekit::StdRegionTest::SetUp();
        // The package lives in the std library and names STANDARD as an extern unit. TIME can then
        // be written as a reference into STANDARD instead of being stored in full.
        m_unit = std::make_unique<CSPackage>("times", CSLibraries::GetStdLibrary());
        m_unit->SetSymbolTable(new CSSymTable(nullptr, nullptr));
        m_unit->AddExternUnit(CSLibraries::FindUnit("std", "standard"));
    }

    std::string Store(const std::vector<StoredTime> &times)
    {
        return symkit::StoredBytes(
            [&](CSArchive &archive) {
                // Each object lives until the archive ends, so no two share an address.
                std::vector<std::unique_ptr<CSPhysicalLit>> literals;
                for (const StoredTime &t : times) {
                    // Each literal is built with STANDARD's TIME and the stored value, then given
                    // its unit and parsed flag before it is written.
                    literals.push_back(
                        std::make_unique<CSPhysicalLit>(CSSymTable::TimeType, t.femtoseconds));
                    literals.back()->SetParseInfo(t.unit, t.parsed);
                    archive.WriteObject(literals.back().get());
                }
            },
            m_unit.get());
    }

    // What a program that reads the bytes at the resolution ns sees: value, original unit
    // and parsed flag of each literal, then the reports.
    std::string ReadAtNanoseconds(const std::string &bytes, int count, int compiling = 0)
    {
        // The reading runs in a child process, so CSCompiling and the resolution set here never
        // reach the other tests.
        return korvantest::RunInChildForText([&] {
            CSCompiling = compiling;
            // Sets the simulation resolution the comment above names before any literal is loaded.
            CSSetResolution(2, 1);
            symkit::CapturedReports reports;
            std::ostringstream out;
            korvantest::LoadFromBytes<CSArchive>(bytes, [&](CSArchive &archive) {
                // The archive needs m_unit as its document so the TIME reference resolves through
                // STANDARD.
                archive.m_pDocument = m_unit.get();
                for (int i = 0; i < count; ++i) {
                    CSPhysicalLit *literal = nullptr;
                    // Reading through a pointer creates a new object that this loop owns and
                    // deletes after printing its three fields.
                    archive >> literal;
                    out << literal->GetValue() << " " << literal->GetOriginalUnit() << " "
                        << literal->IsParsedLiteral() << "\n";
                    delete literal;
                }
            });
            // The values come first and the reports after, so callers split the text at the length
            // of the expected values.
            return out.str() + reports.Text();
        });
    }

    std::unique_ptr<CSPackage> m_unit;
};

TEST_F(TimeLiterals, ALoadedTimeLiteralCountsResolutionUnitsAndWarnsOnceBelowIt)
{
    // Traced at 1 ns = 1 000 000 fs: 1000 fs gives 0 and is reported, while 2000 fs also gives 0
    // with no second report. 1 500 000 fs gives 2, so the half is rounded up. -7 000 000 fs gives
    // -7. The unparsed 1000 keeps its value, unit 1 and flag 0. Converted literals come back with
    // unit and flag both 0.
    const std::string bytes = Store({{1000, 1, 1},     // 1 ps
                                     {5000000, 2, 1},  // 5 ns
                                     {2000, 1, 1},     // 2 ps, not reported again
                                     {1500000, 1, 1},  // 1500 ps
                                     {-7000000, 2, 1}, // -7 ns
                                     {1000, 1, 0},     // folded, not parsed
                                     {0, 2, 1}});
    const std::string read = ReadAtNanoseconds(bytes, 7);
    const std::string values = "0 0 0\n5 0 0\n0 0 0\n2 0 0\n-7 0 0\n1000 1 0\n0 0 0\n";
    ASSERT_EQ(read.substr(0, values.size()), values) << read;
    const std::string reports = read.substr(values.size());
    // Each of the two codes appears exactly once across all seven literals, and CSVHEX0074 comes
    // first.
    EXPECT_EQ(Count(reports, "CSVHEX0074"), 1) << reports;
    EXPECT_EQ(Count(reports, "CSVHEX0075"), 1) << reports;
    EXPECT_NE(reports.find("less than simulation resolution of '1ns'"), std::string::npos)
        << reports;
    EXPECT_LT(reports.find("CSVHEX0074"), reports.find("CSVHEX0075"));
}

TEST_F(TimeLiterals, ARecordOfTheFirstSchemaIsNotConverted)
{
    const std::string current = Store({{1000000, 2, 1}});
    // Schema 1 has no parse information: the last two bytes of the record are gone.
    const std::string old =
        treekit::WithClassSchema(current.substr(0, current.size() - 2), "CSPhysicalLit", 1);
    // The old record keeps its femtoseconds, while the current one becomes 1 ns.
    EXPECT_EQ(ReadAtNanoseconds(old, 1), "1000000 0 0\n");
    EXPECT_EQ(ReadAtNanoseconds(current, 1), "1 0 0\n");
}

TEST_F(TimeLiterals, TheAnalyserKeepsFemtoseconds)
{
    // With CSCompiling set, the reader keeps the value in femtoseconds along with the original
    // unit and parsed flag.
    EXPECT_EQ(ReadAtNanoseconds(Store({{1000, 1, 1}}), 1, 1), "1000 1 1\n");
}

} // namespace
