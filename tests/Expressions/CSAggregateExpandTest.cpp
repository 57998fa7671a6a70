// The normal form of array aggregates: range choices expanded, associations sorted and
// checked, OTHERS dropped or expanded, compression into fills and packed strings, the
// constrained subtype of an aggregate shared by equal aggregates, every diagnostic with a
// one-line fixture, and range choices over a huge range kept in range form.
#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "AggregateKit.h"
#include "Expressions/CSNameExpr.h"
#include "SymbolTestKit.h"
#include "VhdlTypes/CSIntegerType.h"
#include "VhdlTypes/CSVariable.h"

// ---------------------------------------------------------------------------------------
// The peak of the heap bytes in use, for the memory check of huge ranges: every allocation
// of this program through new and delete (all their unaligned forms) goes through these.

namespace {

// Bytes currently allocated. Each block counts by malloc_usable_size rather than the requested
// size, so the allocator's rounding is included.
std::atomic<long long> g_inUse{0};
// The highest value g_inUse has reached since PeakGrowth last reset it.
std::atomic<long long> g_peak{0};

void *Counted(std::size_t size)
{
    // A zero-byte request still gets a distinct non-null block, as operator new must return one.
    // Failure becomes bad_alloc, as with the standard operator.
    void *memory = std::malloc(size ? size : 1);
    if (!memory)
        throw std::bad_alloc();
    // The add returns the new total, so now is the in-use count right after this allocation.
    const long long now = g_inUse += static_cast<long long>(malloc_usable_size(memory));
    long long peak = g_peak.load();
    // Only ever raises the peak. On failure compare_exchange_weak reloads peak, so the loop ends
    // once the stored peak is at least now, even under races or spurious failures.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return memory;
}

// Subtracts the same usable size that Counted added, then frees the block. A null pointer is
// ignored, as delete requires.
void Uncounted(void *memory)
{
    if (!memory)
        return;
    g_inUse -= static_cast<long long>(malloc_usable_size(memory));
    std::free(memory);
}

} // namespace

void *operator new(std::size_t size)
{
    return Counted(size);
}
void *operator new[](std::size_t size)
{
    return Counted(size);
}
// The nothrow form reuses Counted and turns its bad_alloc into a null result.
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    try {
        return Counted(size);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    // Forwards to the nothrow scalar form, so array blocks are counted the same way as scalar
    // ones.
    return operator new(size, std::nothrow);
}
void operator delete(void *memory, const std::nothrow_t &) noexcept
{
    Uncounted(memory);
}
void operator delete[](void *memory, const std::nothrow_t &) noexcept
{
    Uncounted(memory);
}
void operator delete(void *memory) noexcept
{
    Uncounted(memory);
}
void operator delete[](void *memory) noexcept
{
    Uncounted(memory);
}
// Sized deletes ignore the given size, since the counted amount is the block's usable size.
void operator delete(void *memory, std::size_t) noexcept
{
    Uncounted(memory);
}
void operator delete[](void *memory, std::size_t) noexcept
{
    Uncounted(memory);
}

namespace {

using namespace aggkit;

// The growth of the heap's peak over what was in use when it started.
class PeakGrowth {
public:
    // Resetting the peak to what is in use now makes Bytes measure only growth after construction.
    // The counters are global, so a second PeakGrowth also resets the peak seen by the first.
    PeakGrowth() : m_start(g_inUse.load()) { g_peak = m_start; }
    long long Bytes() const { return g_peak.load() - m_start; }

private:
    long long m_start;
};

// The fixture makes four array types afresh for each test, all in the fixture's region.
class AggExpand : public AggregateTest {
protected:
    void SetUp() override
    {
        AggregateTest::SetUp();
        // STRING(1 TO 5) is built with its own index subtype and range, over STRING as base type.
        string5 = new CSCArrayType(
            "string5", &m_region, CSSymTable::StringType, CSSymTable::CharType,
            treekit::IndexTypes({CSSymTable::PositiveType}),
            treekit::Ranges({treekit::IntegerRange(CSSymTable::PositiveType, 1, 5)}));
        three = Constrained("three", CSSymTable::IntegerType, 1, 3);
        // The same bounds in DOWNTO direction; the tests expect associations of this type in the
        // order 3, 2, 1.
        down = Constrained("down", CSSymTable::IntegerType, 3, 1, CSRangeDownTo);
        ints = Unconstrained("ints", CSSymTable::IntegerType);
    }

    // Matches (reporting) and returns the reports.
    std::string Commit(CSAggregateExpr &aggregate, const CSType *type)
    {
        // Reports raised during Match are captured inside this scope, so an empty result means the
        // aggregate matched with no diagnostic.
        symkit::CapturedReports reports;
        aggregate.Match(type, 1);
        return reports.Text();
    }

    CSCArrayType *string5 = nullptr; // STRING(1 TO 5)
    CSCArrayType *three = nullptr;   // ARRAY (1 TO 3) OF integer
    CSCArrayType *down = nullptr;    // ARRAY (3 DOWNTO 1) OF integer
    CSUCArrayType *ints = nullptr;   // ARRAY (integer RANGE <>) OF integer
};

TEST_F(AggExpand, RangeAndOthersFillAString)
{
    // In Choices, -1 stands for the OTHERS association here.
    Aggregate aggregate = Agg({Named(To(1, 3), Char('a')), Others(Char('b'))});
    ASSERT_EQ(Commit(*aggregate, string5), "");
    // The range became three associations; OTHERS stays until asked for.
    EXPECT_EQ(Choices(*aggregate), (std::vector<int>{1, 2, 3, -1}));
    EXPECT_EQ(aggregate->HasOthers(), 1);
    // Expansion puts OTHERS into the indices 4 and 5 of STRING(1 TO 5) that the range left
    // uncovered, and removes OTHERS.
    aggregate->ExplodeArrayAggregate(1);
    EXPECT_EQ(aggregate->HasOthers(), 0);
    EXPECT_EQ(Choices(*aggregate), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Values(*aggregate), (std::vector<int>{'a', 'a', 'a', 'b', 'b'}));
    // Once every index holds a character, Compress packs the five values into one string literal.
    aggregate->Compress();
    EXPECT_EQ(aggregate->IsCharTypeString(), 1);
    EXPECT_EQ(Text(aggregate.get()), "\"aaabb\"");
}

TEST_F(AggExpand, NamedAssociationsSortInTheIndexDirection)
{
    // Each case holds source text for failure messages and a factory, so every pass builds a fresh
    // aggregate. It also holds the target type and the order expected after Match.
    struct Case {
        const char *vhdl;
        std::function<Aggregate()> make;
        const CSType *type;
        std::vector<int> choices;
        std::vector<int> values;
    } cases[] = {
        {"three'(3 => 30, 1 => 10, 2 => 20)",
         [] {
             return Agg({Named(Int(3), Int(30)), Named(Int(1), Int(10)), Named(Int(2), Int(20))});
         },
         three,
         {1, 2, 3},
         {10, 20, 30}},
        {"down'(1 => 10, 3 => 30, 2 => 20)",
         [] {
             return Agg({Named(Int(1), Int(10)), Named(Int(3), Int(30)), Named(Int(2), Int(20))});
         },
         down,
         {3, 2, 1},
         {30, 20, 10}},
        {"down'(3 DOWNTO 2 => 7, 1 => 1)",
         [] {
             // The range 3 DOWNTO 2 expands to 3 and 2, both with 7, and 1 follows in the
             // descending order of down.
             return Agg({Named(DownTo(3, 2), Int(7)), Named(Int(1), Int(1))});
         },
         down,
         {3, 2, 1},
         {7, 7, 1}},
        {"ints'(6 => 1, 5 => 2)",
         [] {
             // ints has no bounds of its own, so the order comes from its rising integer index
             // subtype: 5 comes before 6.
             return Agg({Named(Int(6), Int(1)), Named(Int(5), Int(2))});
         },
         ints,
         {5, 6},
         {2, 1}},
    };
    for (const Case &c : cases) {
        Aggregate aggregate = c.make();
        ASSERT_EQ(Commit(*aggregate, c.type), "") << c.vhdl;
        EXPECT_EQ(Choices(*aggregate), c.choices) << c.vhdl;
        EXPECT_EQ(Values(*aggregate), c.values) << c.vhdl;
    }
}

TEST_F(AggExpand, OthersExpandsOnRequestOnly)
{
    // Position 1 holds 1. OTHERS stays recorded after Match, and only ExplodeArrayAggregate writes
    // 0 into positions 2 and 3.
    Aggregate positional = Agg({Pos(Int(1)), Others(Int(0))});
    ASSERT_EQ(Commit(*positional, three), "");
    EXPECT_EQ(positional->HasOthers(), 1);
    positional->ExplodeArrayAggregate(1);
    EXPECT_EQ(Text(positional.get()), "(1, 0, 0)");

    // A named aggregate stays named. OTHERS becomes 1 => 0 and 3 => 0 around the given 2 => 5, in
    // index order.
    Aggregate named = Agg({Named(Int(2), Int(5)), Others(Int(0))});
    ASSERT_EQ(Commit(*named, three), "");
    named->ExplodeArrayAggregate(1);
    EXPECT_EQ(Text(named.get()), "(1 => 0, 2 => 5, 3 => 0)");

    // OTHERS with nothing left to cover goes at once.
    Aggregate full = Agg({Pos(Int(1)), Pos(Int(2)), Pos(Int(3)), Others(Int(0))});
    ASSERT_EQ(Commit(*full, three), "");
    EXPECT_EQ(full->HasOthers(), 0);
    EXPECT_EQ(Text(full.get()), "(1, 2, 3)");
}

TEST_F(AggExpand, CompressionMakesFillsAndDropsWhatOthersSays)
{
    struct Case {
        const char *vhdl;
        std::function<Aggregate()> make;
        const char *expected;
    } cases[] = {
        {"three'(4, 4, 4)",
         [] {
             // The loop never calls Compress, so every expected text comes from Match alone. Three
             // equal values collapse into a single OTHERS.
             return Agg({Pos(Int(4)), Pos(Int(4)), Pos(Int(4))});
         },
         "(OTHERS => 4)"},
        {"three'(1, 0, OTHERS => 0)",
         [] {
             // The 0 at position 2 equals the OTHERS value, so it is dropped and only position 1
             // stays.
             return Agg({Pos(Int(1)), Pos(Int(0)), Others(Int(0))});
         },
         "(1, OTHERS => 0)"},
        {"three'(2 => 0, 1 => 1, OTHERS => 0)",
         [] {
             // 2 => 0 agrees with OTHERS and goes, while 1 => 1 remains.
             return Agg({Named(Int(2), Int(0)), Named(Int(1), Int(1)), Others(Int(0))});
         },
         "(1 => 1, OTHERS => 0)"},
        {"three'(0, 0, OTHERS => 0)",
         [] {
             return Agg({Pos(Int(0)), Pos(Int(0)), Others(Int(0))});
         },
         "(OTHERS => 0)"},
        {"three'(1, 2, 3)",
         [] {
             // Distinct values with no OTHERS leave the list unchanged.
             return Agg({Pos(Int(1)), Pos(Int(2)), Pos(Int(3))});
         },
         "(1, 2, 3)"},
    };
    for (const Case &c : cases) {
        Aggregate aggregate = c.make();
        ASSERT_EQ(Commit(*aggregate, three), "") << c.vhdl;
        EXPECT_EQ(Text(aggregate.get()), c.expected) << c.vhdl;
    }
    // A one-dimensional aggregate of characters packs; one of an unconstrained type with
    // named associations keeps them, since they give its bounds.
    Aggregate letters = Agg({Pos(Char('x')), Pos(Char('y'))});
    // STRING is unconstrained, yet the positional characters still pack.
    ASSERT_EQ(Commit(*letters, CSSymTable::StringType), "");
    EXPECT_EQ(letters->IsCharTypeString(), 1);
    Aggregate named = Agg({Named(Int(4), Char('x')), Named(Int(5), Char('y'))});
    ASSERT_EQ(Commit(*named, CSSymTable::StringType), "");
    // Choices 4 and 5 must stay because they are this value's only source of bounds.
    EXPECT_EQ(named->IsString(), 0);
    EXPECT_EQ(Choices(*named), (std::vector<int>{4, 5}));
}

TEST_F(AggExpand, EveryDiagnosticHasItsFixture)
{
    // v is a variable, so a name of it is a non-static choice.
    auto *variable = Declare(new CSVariable("v", CSSymTable::IntegerType));
    // Bounds 3 and 1 in the default direction make a null range, so any element at all is too
    // many.
    CSCArrayType *empty = Constrained("empty", CSSymTable::IntegerType, 3, 1);
    struct Case {
        const char *code;
        const char *vhdl;
        std::function<Aggregate()> make;
        const CSType *type;
        const char *text; // a part of the report
    } cases[] = {
        {"CSVHEX0041", "three'(v => 1, 2 => 2, 3 => 3)",
         [&] {
             // A non-static name among named choices draws CSVHEX0041.
             return Agg({Named(new CSNameExpr(variable), Int(1)), Named(Int(2), Int(2)),
                         Named(Int(3), Int(3))});
         },
         three, "single choice only"},
        {"CSVHEX0042", "empty'(1, 2)",
         [] {
             return Agg({Pos(Int(1)), Pos(Int(2))});
         },
         empty, "(3 TO 1)"},
        {"CSVHEX0043", "three'(1, 2, 3, 4, OTHERS => 0)",
         [] {
             // The four positions plus OTHERS count as five against three slots.
             return Agg({Pos(Int(1)), Pos(Int(2)), Pos(Int(3)), Pos(Int(4)), Others(Int(0))});
         },
         three, "should be 3, but 5 given"},
        {"CSVHEX0044", "three'(1 => 1, 1 => 2, 2 => 3)",
         [] {
             // Choice 1 appears twice.
             return Agg({Named(Int(1), Int(1)), Named(Int(1), Int(2)), Named(Int(2), Int(3))});
         },
         three, "index 1 given"},
        {"CSVHEX0045", "three'(1 => 1, 2 => 2, 5 => 3)",
         [] {
             // Choice 5 lies outside 1 TO 3.
             return Agg({Named(Int(1), Int(1)), Named(Int(2), Int(2)), Named(Int(5), Int(3))});
         },
         three, "Choice 5 is"},
        {"CSVHEX0046", "ints'(1 => 1, 3 => 3)",
         [] {
             // ints is unconstrained, so the choices 1 and 3 give its bounds, and the index 2
             // between them has no value.
             return Agg({Named(Int(1), Int(1)), Named(Int(3), Int(3))});
         },
         ints, "index 2"},
        {"CSVHEX0047", "three'(1, 2)",
         [] {
             // Two positions with no OTHERS leave index 3 uncovered.
             return Agg({Pos(Int(1)), Pos(Int(2))});
         },
         three, "Expecting 3 elements in the aggregate/string, found 2"},
    };
    for (const Case &c : cases) {
        Aggregate aggregate = c.make();
        const std::string reports = Commit(*aggregate, c.type);
        EXPECT_NE(reports.find(c.code), std::string::npos) << c.vhdl << "\n" << reports;
        EXPECT_NE(reports.find(c.text), std::string::npos) << c.vhdl << "\n" << reports;
        // Every listed diagnostic also marks the aggregate bad.
        EXPECT_EQ(aggregate->IsBad(), 1) << c.vhdl;
    }
    // The index subtype holds fewer positions than the aggregate: reported, not bad.
    auto *small = new CSIntegerType("small", &m_region, CSSymTable::IntegerType,
                                    treekit::IntegerRange(CSSymTable::IntegerType, 1, 2));
    // smalls is indexed by small, whose range 1 TO 2 holds only two positions, so three values
    // overflow it.
    auto *smalls = new CSUCArrayType("smalls", &m_region, nullptr, CSSymTable::IntegerType,
                                     treekit::IndexTypes({small}));
    Aggregate tooLong = Agg({Pos(Int(1)), Pos(Int(2)), Pos(Int(3))});
    // Match accepts the three values; the overflow only shows once the subtype is made.
    ASSERT_EQ(Commit(*tooLong, smalls), "");
    symkit::CapturedReports reports;
    // The subtype is reported and clipped to the whole index range 1 TO 2.
    const CSType *subtype = tooLong->ConstrainArrayType(&m_region);
    EXPECT_NE(reports.Text().find("CSVHEX0048"), std::string::npos) << reports.Text();
    EXPECT_NE(reports.Text().find("maximum of 2 elements"), std::string::npos);
    EXPECT_EQ(CSSymbol::NameOf(subtype), std::string("'smalls(1 TO 2)'"));
}

TEST_F(AggExpand, EqualAggregatesShareTheirConstrainedSubtype)
{
    // Str builds packed string values.
    Aggregate first = Str("abc");
    Aggregate second = Str("xyz");
    Aggregate longer = Str("abcd");
    for (CSAggregateExpr *aggregate : {first.get(), second.get(), longer.get()})
        ASSERT_EQ(Commit(*aggregate, CSSymTable::StringType), "");
    // The first call creates STRING(1 TO 3) and also makes it the aggregate's type.
    const CSType *type = first->ConstrainArrayType(&m_region);
    EXPECT_EQ(CSSymbol::NameOf(type), std::string("'string(1 TO 3)'"));
    EXPECT_EQ(type->IsConstrained(), 1);
    EXPECT_EQ(type->GetBaseType(), CSSymTable::StringType);
    EXPECT_EQ(first->GetType(), type);
    EXPECT_EQ(first->IsCharTypeString(), 1);
    // Same base and same bounds give back the very same subtype object, not a second equal one.
    EXPECT_EQ(second->ConstrainArrayType(&m_region), type);
    EXPECT_EQ(second->GetType(), type);
    // Length four needs bounds 1 TO 4, which is a different subtype.
    EXPECT_NE(longer->ConstrainArrayType(&m_region), type);
    // Named associations give the bounds, in the direction of the index subtype.
    Aggregate named = Agg({Named(Int(7), Int(1)), Named(Int(8), Int(2))});
    ASSERT_EQ(Commit(*named, ints), "");
    EXPECT_EQ(CSSymbol::NameOf(named->ConstrainArrayType(&m_region)),
              std::string("'ints(7 TO 8)'"));
    // Written as 9 DOWNTO 4, the choice still yields the bounds 4 TO 9, since the index subtype of
    // ints rises.
    Aggregate ranged = Agg({Named(DownTo(9, 4), Int(1))});
    ASSERT_EQ(Commit(*ranged, ints), "");
    EXPECT_EQ(CSSymbol::NameOf(ranged->ConstrainArrayType(&m_region)),
              std::string("'ints(4 TO 9)'"));
    // Another array type of the same name (of another package, say) gets a subtype of its own.
    CSUCArrayType *otherInts = Unconstrained("ints", CSSymTable::IntegerType);
    Aggregate other = Agg({Named(Int(7), Int(1)), Named(Int(8), Int(2))});
    ASSERT_EQ(Commit(*other, otherInts), "");
    // Base types are told apart by object rather than by name, so otherInts gets its own 7 TO 8
    // subtype with itself as base.
    const CSType *otherType = other->ConstrainArrayType(&m_region);
    EXPECT_EQ(CSSymbol::NameOf(otherType), std::string("'ints(7 TO 8)'"));
    EXPECT_EQ(otherType->GetBaseType(), otherInts);
    EXPECT_EQ(other->GetType(), otherType);
}

TEST_F(AggExpand, HugeRangesKeepTheirRangeForm)
{
    // The range 0 TO kHuge holds 2^30 + 1 elements. One association per element could not fit
    // within kLimit, which is 100 MiB.
    constexpr int kHuge = 1 << 30;
    constexpr long long kLimit = 100LL * 1024 * 1024;
    // Created before the aggregates, so every allocation they make counts toward the peak.
    PeakGrowth growth;
    Aggregate zeros = Agg({Named(To(0, kHuge), Bit('0'))});
    ASSERT_EQ(Commit(*zeros, CSSymTable::Bit_vectorType), "");
    const CSType *subtype = zeros->ConstrainArrayType(&m_region);
    EXPECT_EQ(CSSymbol::NameOf(subtype), std::string("'bit_vector(0 TO 1073741824)'"));
    // A single association means the range stayed unexpanded, and ExplodeArrayAggregate below must
    // not change that.
    EXPECT_EQ(zeros->GetSize(), 1);
    EXPECT_EQ(zeros->IsBad(), 0);
    zeros->ExplodeArrayAggregate(1);
    EXPECT_EQ(zeros->GetSize(), 1);

    // OTHERS over the huge subtype stays OTHERS, also when expansion is asked for.
    Aggregate fill = Agg({Pos(Bit('1')), Others(Bit('0'))});
    // fill is matched to the huge subtype made above, where OTHERS would cover about 2^30
    // positions.
    ASSERT_EQ(Commit(*fill, subtype), "");
    fill->ExplodeArrayAggregate(1);
    EXPECT_EQ(fill->HasOthers(), 1);
    Aggregate named = Agg({Named(Int(5), Bit('1')), Others(Bit('0'))});
    ASSERT_EQ(Commit(*named, subtype), "");
    named->ExplodeArrayAggregate(1);
    EXPECT_EQ(named->HasOthers(), 1);

    // A small gap beside a huge range: OTHERS becomes the gap's one association.
    Aggregate gap = Agg({Named(To(1, kHuge), Bit('0')), Others(Bit('1'))});
    ASSERT_EQ(Commit(*gap, subtype), "");
    // To(1, kHuge) leaves only index 0 uncovered, so expansion turns OTHERS into 0 => '1'. That
    // choice sorts first, before the range kept as one association, which Choices shows as -1.
    gap->ExplodeArrayAggregate(1);
    EXPECT_EQ(gap->HasOthers(), 0);
    EXPECT_EQ(Choices(*gap), (std::vector<int>{0, -1}));
    EXPECT_EQ(Values(*gap), (std::vector<int>{1, 0}));

    // Counting in 64 bits: two huge ranges that overlap, and one past the bounds.
    Aggregate overlap =
        Agg({Named(To(0, kHuge / 2 + 1), Bit('0')), Named(To(kHuge / 2, kHuge), Bit('1'))});
    // 0 TO kHuge/2+1 and kHuge/2 TO kHuge share the two indices kHuge/2 and kHuge/2+1, which
    // counts as duplicate choices.
    EXPECT_NE(Commit(*overlap, subtype).find("CSVHEX0044"), std::string::npos);
    Aggregate past = Agg({Named(To(1, kHuge + 1), Bit('0')), Others(Bit('1'))});
    // kHuge + 1 is one past the subtype's upper bound kHuge.
    EXPECT_NE(Commit(*past, subtype).find("CSVHEX0045"), std::string::npos);
    // The measured growth is recorded in the test output, so it can be watched even while it stays
    // under the limit.
    RecordProperty("peak_heap_growth_bytes", std::to_string(growth.Bytes()));
    EXPECT_LT(growth.Bytes(), kLimit);
}

} // namespace
