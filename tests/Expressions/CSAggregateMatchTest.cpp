// Matching aggregates to array and record types: every diagnostic with a one-line fixture,
// trials that change nothing, positional and named forms, record reordering and OTHERS over
// fields, multi-dimensional aggregates, and aggregates as operands of overload resolution.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "AggregateKit.h"
#include "Expressions/CSFunctionCall.h"
#include "Expressions/CSNameExpr.h"
#include "SymbolTestKit.h"
#include "VhdlTypes/CSIntegerType.h"
#include "VhdlTypes/CSVariable.h"

namespace {

using namespace aggkit;

class AggMatch : public AggregateTest {
protected:
    void SetUp() override
    {
        // Runs the base setup first, so that m_region and the kit helpers are ready before any
        // type is declared in it.
        AggregateTest::SetUp();
        three = Constrained("three", CSSymTable::IntegerType, 1, 3);
        ints = Unconstrained("ints", CSSymTable::IntegerType);
        pair = Record("pair", {{"x", CSSymTable::IntegerType}, {"y", CSSymTable::IntegerType}});
        mixed = Record("mixed", {{"n", CSSymTable::IntegerType}, {"c", CSSymTable::CharType}});
        // Two index types and two ranges of 1 TO 2 give a two-dimensional constrained array of
        // four elements, matched one row at a time in MultiDimensionalAggregatesMatchRowByRow.
        grid = new CSCArrayType(
            "grid", &m_region, nullptr, CSSymTable::IntegerType,
            treekit::IndexTypes({CSSymTable::IntegerType, CSSymTable::IntegerType}),
            treekit::Ranges({treekit::IntegerRange(CSSymTable::IntegerType, 1, 2),
                             treekit::IntegerRange(CSSymTable::IntegerType, 1, 2)}));
        // The upper bound of dynamic is a name of this variable rather than a literal, so its
        // length is not a constant; the CSVHEX0072 case depends on that.
        auto *bound = Declare(new CSVariable("v", CSSymTable::IntegerType));
        dynamic =
            new CSCArrayType("dynamic", &m_region, nullptr, CSSymTable::IntegerType,
                             treekit::IndexTypes({CSSymTable::IntegerType}),
                             treekit::Ranges({new CSRangeExpr(CSSymTable::IntegerType, Int(1),
                                                              new CSNameExpr(bound), CSRangeTo)}));
    }

    CSCArrayType *three = nullptr;   // ARRAY (1 TO 3) OF integer
    CSUCArrayType *ints = nullptr;   // ARRAY (integer RANGE <>) OF integer
    CSRecordType *pair = nullptr;    // RECORD x, y: integer
    CSRecordType *mixed = nullptr;   // RECORD n: integer; c: character
    CSCArrayType *grid = nullptr;    // ARRAY (1 TO 2, 1 TO 2) OF integer
    CSCArrayType *dynamic = nullptr; // ARRAY (1 TO v) OF integer
};

// The reports of a committing match, and its result.
struct Outcome {
    int matched;
    std::string reports;
};

// Commits a match, passing 1 as the second argument of Match, and reads the captured reports
// before the capture goes out of scope at return; the trial lambda in
// TrialsReportNothingButPositionalAfterNamed passes 0 instead.
Outcome Commit(CSAggregateExpr &aggregate, const CSType *type)
{
    symkit::CapturedReports reports;
    const int matched = aggregate.Match(type, 1);
    return {matched, reports.Text()};
}

// Each case builds a fresh aggregate, commits it to its type and looks for its code anywhere in
// the reports, so other reports may appear beside it.
TEST_F(AggMatch, EveryDiagnosticHasItsFixture)
{
    struct Case {
        const char *code;
        const char *vhdl; // the fixture, as it reads in VHDL
        // A factory rather than a built aggregate, so each case gets its own tree when the loop
        // reaches it; lambdas that call FieldChoice capture this because it is a fixture member.
        std::function<Aggregate()> make;
        const CSType *type;
        int matched;
    } cases[] = {
        {"CSVHEX0020", "pair'(1, 2, 3, OTHERS => 0)",
         [] {
             return Agg({Pos(Int(1)), Pos(Int(2)), Pos(Int(3)), Others(Int(0))});
         },
         pair, 0},
        {"CSVHEX0021", "pair'(1 => 1)", [] { return Agg({Pos(Int(1))}); }, pair, 0},
        {"CSVHEX0022", "pair'(x => 'a', y => 2)",
         [this] {
             return Agg({Named(FieldChoice("x"), Char('a')), Named(FieldChoice("y"), Int(2))});
         },
         pair, 0},
        {"CSVHEX0023", "pair'(z => 1, y => 2)",
         [this] {
             return Agg({Named(FieldChoice("z"), Int(1)), Named(FieldChoice("y"), Int(2))});
         },
         pair, 0},
        {"CSVHEX0024", "pair'(1 => 1, y => 2)",
         [this] {
             return Agg({Named(Int(1), Int(1)), Named(FieldChoice("y"), Int(2))});
         },
         pair, 0},
        {"CSVHEX0025", "pair'(x => 1, x => 2)",
         [this] {
             return Agg({Named(FieldChoice("x"), Int(1)), Named(FieldChoice("x"), Int(2))});
         },
         pair, 0},
        {"CSVHEX0026", "mixed'(OTHERS => 1)", [] { return Agg({Others(Int(1))}); }, mixed, 0},
        {"CSVHEX0027", "pair'(OTHERS => 'a')", [] { return Agg({Others(Char('a'))}); }, pair, 0},
        {"CSVHEX0029", "three'('a' => 1, 'b' => 2, 'c' => 3)",
         [] {
             return Agg(
                 {Named(Char('a'), Int(1)), Named(Char('b'), Int(2)), Named(Char('c'), Int(3))});
         },
         three, 0},
        {"CSVHEX0032", "three'(1, 'a', 3)",
         [] {
             return Agg({Pos(Int(1)), Pos(Char('a')), Pos(Int(3))});
         },
         three, 0},
        {"CSVHEX0033", "grid'(1, 2)",
         [] {
             return Agg({Pos(Int(1)), Pos(Int(2))});
         },
         grid, 0},
        {"CSVHEX0034", "pair'(x => 1, y => 2, OTHERS => 3)",
         [this] {
             return Agg({Named(FieldChoice("x"), Int(1)), Named(FieldChoice("y"), Int(2)),
                         Others(Int(3))});
         },
         pair, 0},
        {"CSVHEX0035", "three'(1, 2 => 2, 3)",
         [] {
             return Agg({Pos(Int(1)), Named(Int(2), Int(2)), Pos(Int(3))});
         },
         three, 0},
        {"CSVHEX0036", "integer'(1, 2)",
         [] {
             return Agg({Pos(Int(1)), Pos(Int(2))});
         },
         CSSymTable::IntegerType, 0},
        {"CSVHEX0037", "string'(B\"01\")",
         [] {
             CSStringLit bits(CSSymTable::Bit_vectorType, "01", 2);
             return Aggregate(new CSAggregateExpr(&bits, 1));
         },
         CSSymTable::StringType, 0},
        {"CSVHEX0039", "ints'(OTHERS => 1)", [] { return Agg({Others(Int(1))}); }, ints, 0},
        {"CSVHEX0072", "dynamic'(1 => 5, OTHERS => 0)",
         [] {
             // The only case expected to match: the commit succeeds and the aggregate stays good,
             // yet its code is still reported.
             return Agg({Named(Int(1), Int(5)), Others(Int(0))});
         },
         dynamic, 1},
        {"CSVHEX0076", "pair'(x => 1, 2)",
         [this] {
             return Agg({Named(FieldChoice("x"), Int(1)), Pos(Int(2))});
         },
         pair, 0},
    };
    for (const Case &c : cases) {
        Aggregate aggregate = c.make();
        const Outcome outcome = Commit(*aggregate, c.type);
        EXPECT_EQ(outcome.matched, c.matched) << c.vhdl;
        EXPECT_NE(outcome.reports.find(c.code), std::string::npos) << c.vhdl << "\n"
                                                                   << outcome.reports;
        // IsBad must be exactly 1 when the match failed and 0 when it succeeded; for dynamic, a
        // report alone does not mark the aggregate bad.
        EXPECT_EQ(aggregate->IsBad(), c.matched ? 0 : 1) << c.vhdl;
        // Reported once: a second commit of a bad aggregate says nothing.
        if (!c.matched) {
            // A failed commit marks the aggregate bad, and committing it again must stay silent,
            // so each diagnostic is given only once.
            EXPECT_EQ(Commit(*aggregate, c.type).reports, "") << c.vhdl;
        }
    }
}

// A trial (second argument 0) reports nothing and leaves the aggregate unchanged. The one
// exception is a positional element after a named one, which is reported and marked bad even in a
// trial.
TEST_F(AggMatch, TrialsReportNothingButPositionalAfterNamed)
{
    auto trial = [](CSAggregateExpr &aggregate, const CSType *type) {
        symkit::CapturedReports reports;
        const int matched = aggregate.Match(type, 0);
        return std::make_pair(matched, reports.Text());
    };
    Aggregate wrongElement = Agg({Pos(Int(1)), Pos(Char('a')), Pos(Int(3))});
    // A wrong element fails the trial with no report and, as the next line checks, without marking
    // the aggregate bad.
    EXPECT_EQ(trial(*wrongElement, three), std::make_pair(0, std::string()));
    EXPECT_EQ(wrongElement->IsBad(), 0);
    Aggregate good = Agg({Pos(Int(1)), Pos(Int(2)), Pos(Int(3))});
    EXPECT_EQ(trial(*good, three).first, 1);
    // A successful trial still leaves the aggregate untyped, at dimension 0; only a commit sets
    // them.
    EXPECT_EQ(good->GetType(), nullptr);
    EXPECT_EQ(good->GetDimensionNumber(), 0u);

    Aggregate late = Agg({Named(FieldChoice("x"), Int(1)), Pos(Int(2))});
    const auto [matched, reports] = trial(*late, pair);
    EXPECT_EQ(matched, 0);
    EXPECT_NE(reports.find("CSVHEX0076"), std::string::npos);
    EXPECT_EQ(late->IsBad(), 1);
}

// Committing a positional aggregate to ARRAY (1 TO 3) types it as three at dimension 1, and its
// elements as integer.
TEST_F(AggMatch, PositionalArrayIsTypedAtDimensionOne)
{
    Aggregate aggregate = Agg({Pos(Int(1)), Pos(Int(2)), Pos(Int(3))});
    ASSERT_EQ(Commit(*aggregate, three).matched, 1);
    EXPECT_EQ(aggregate->GetType(), three);
    EXPECT_EQ(aggregate->GetDimensionNumber(), 1u);
    EXPECT_EQ(Values(*aggregate), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(aggregate->GetExprAt(0)->GetType(), CSSymTable::IntegerType);
}

TEST_F(AggMatch, RecordAggregatesBecomeNamedInFieldOrder)
{
    // Fields declared y before x, so field order and the order in the source differ. For example,
    // (1, 2) binds 1 to y and 2 to x, and the result is printed in field order.
    CSRecordType *yx =
        Record("yx", {{"y", CSSymTable::IntegerType}, {"x", CSSymTable::IntegerType}});
    struct Case {
        const char *vhdl;
        std::function<Aggregate()> make;
        const char *expected;
    } cases[] = {
        {"(x => 1, y => 2)",
         [this] {
             return Agg({Named(FieldChoice("x"), Int(1)), Named(FieldChoice("y"), Int(2))});
         },
         "(y => 2, x => 1)"},
        {"(1, 2)",
         [] {
             return Agg({Pos(Int(1)), Pos(Int(2))});
         },
         "(y => 1, x => 2)"},
        {"(1, x => 2)",
         [this] {
             return Agg({Pos(Int(1)), Named(FieldChoice("x"), Int(2))});
         },
         "(y => 1, x => 2)"},
        {"(x => 5, OTHERS => 7)",
         [this] {
             return Agg({Named(FieldChoice("x"), Int(5)), Others(Int(7))});
         },
         "(y => 7, x => 5)"},
        {"(OTHERS => 3)", [] { return Agg({Others(Int(3))}); }, "(y => 3, x => 3)"},
    };
    for (const Case &c : cases) {
        Aggregate aggregate = c.make();
        // Every form, positional, named, mixed or OTHERS, must commit and be rewritten into the
        // same named, field-ordered form.
        const Outcome outcome = Commit(*aggregate, yx);
        ASSERT_EQ(outcome.matched, 1) << c.vhdl << "\n" << outcome.reports;
        EXPECT_EQ(Text(aggregate.get()), c.expected) << c.vhdl;
        EXPECT_EQ(aggregate->GetType(), yx);
        // OTHERS is expanded into one named element per remaining field, so none is left after the
        // commit.
        EXPECT_EQ(aggregate->HasOthers(), 0);
        // Every field's value is its own and typed.
        EXPECT_NE(aggregate->GetExprAt(0), aggregate->GetExprAt(1));
        EXPECT_EQ(aggregate->GetExprAt(1)->GetType(), CSSymTable::IntegerType);
    }
}

TEST_F(AggMatch, MultiDimensionalAggregatesMatchRowByRow)
{
    // Rows are built as separate aggregates and released into the outer aggregate, which then owns
    // them.
    Aggregate matrix = Agg({Pos(Agg({Pos(Int(1)), Pos(Int(2))}).release()),
                            Pos(Agg({Pos(Int(3)), Pos(Int(4))}).release())});
    ASSERT_EQ(Commit(*matrix, grid).matched, 1);
    // The outer aggregate stands at dimension 1 and each row at dimension 2, with both carrying
    // grid as their type.
    EXPECT_EQ(matrix->GetDimensionNumber(), 1u);
    const auto *row = static_cast<const CSAggregateExpr *>(matrix->GetExprAt(1));
    EXPECT_EQ(row->GetDimensionNumber(), 2u);
    EXPECT_EQ(row->GetType(), grid);
    EXPECT_EQ(Values(*row), (std::vector<int>{3, 4}));

    // A wrong element in a row fails the row and the whole aggregate.
    Aggregate bad = Agg({Pos(Agg({Pos(Int(1)), Pos(Int(2))}).release()),
                         Pos(Agg({Pos(Int(3)), Pos(Char('x'))}).release())});
    // The Char('x') in the second row fails that row, and the failure carries up, so the whole
    // commit fails with the same code as a one-dimensional wrong element.
    const Outcome outcome = Commit(*bad, grid);
    EXPECT_EQ(outcome.matched, 0);
    EXPECT_NE(outcome.reports.find("CSVHEX0032"), std::string::npos);
    EXPECT_EQ(bad->IsBad(), 1);
}

TEST_F(AggMatch, StringsMatchArraysOfTheirCharacters)
{
    Aggregate bits = Str("0110");
    ASSERT_EQ(Commit(*bits, CSSymTable::Bit_vectorType).matched, 1);
    EXPECT_EQ(bits->IsCharTypeString(), 1);
    EXPECT_EQ(Values(*bits), (std::vector<int>{0, 1, 1, 0}));
    EXPECT_EQ(bits->GetExprAt(1)->GetType(), CSSymTable::BitType);
    // Typed, it is a value of its own base type only, though its literals name characters.
    EXPECT_EQ(bits->Match(CSSymTable::StringType, 0), 0);
    EXPECT_EQ(bits->IsBad(), 0);
    // Overload resolution takes a string literal by its context alone (LRM 93 7.3.1): any
    // one-dimensional array of a character type, never an array of integers. Its
    // characters are checked when it is committed: '2' is no BIT literal.
    Aggregate notBits = Str("012");
    // An untyped string literal passes a trial against any one-dimensional array of a character
    // type, even when its characters do not fit; only arrays of integers and records are refused
    // here.
    EXPECT_EQ(notBits->Match(CSSymTable::Bit_vectorType, 0), 1);
    EXPECT_EQ(notBits->Match(ints, 0), 0);
    EXPECT_EQ(notBits->Match(pair, 0), 0);
    // The commit checks each character, so '2' fails against BIT with the same code as a wrong
    // element.
    const auto committed = Commit(*notBits, CSSymTable::Bit_vectorType);
    EXPECT_EQ(committed.matched, 0);
    EXPECT_NE(committed.reports.find("CSVHEX0032"), std::string::npos) << committed.reports;
    // A fixed string matches its own base type only, and keeps its type.
    CSStringLit typed(CSSymTable::Bit_vectorType, "01", 2);
    CSAggregateExpr fixed(&typed, 1);
    // A string literal that already has a type can still be committed to that same type.
    EXPECT_EQ(fixed.Match(CSSymTable::Bit_vectorType, 1), 1);
}

TEST_F(AggMatch, OverloadResolutionAsksTheAggregate)
{
    Aggregate aggregate = Agg({Pos(Int(1)), Pos(Int(2)), Pos(Int(3))});
    // The function-call matcher defers to the aggregate: it refuses a record of two fields for
    // three elements and accepts three. The committing call (last argument 1) types the aggregate
    // as three.
    EXPECT_EQ(CSFunctionCall::MatchType(pair, aggregate.get(), 0), 0);
    EXPECT_EQ(CSFunctionCall::MatchType(three, aggregate.get(), 0), 1);
    EXPECT_EQ(CSFunctionCall::MatchType(three, aggregate.get(), 1), 1);
    EXPECT_EQ(aggregate->GetType(), three);
    // Final typing leaves an aggregate of the base type alone.
    aggregate->FinalizeType(three);
    EXPECT_EQ(aggregate->GetType(), three);
}

} // namespace
