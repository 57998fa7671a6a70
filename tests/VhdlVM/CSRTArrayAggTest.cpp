// Aggregates built at run time: named and positional choices, OTHERS, rows of
// multi-dimensional aggregates, completeness, reuse after a reset, the length check of an
// aggregate target, and the reports of malformed aggregates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CompositeVMKit.h"
#include "VhdlVM/CSRTArrayAgg.h"

namespace {

using namespace vmtest;

// Fixture for run-time aggregates: Build encodes one program from a list of steps, checks that it
// decodes, and runs it, so each test can state a whole aggregate as data.
class CSRTArrayAggTest : public CompositeVMTest {
protected:
    // One choice of a program: set (index or position), others, check or reset.
    enum Kind { Index, Position, Others, Check, Reset };
    // The at field is read only by Index and Position steps, and value only by Index, Position and
    // Others; a Check or Reset step still writes its value to its own slot.
    struct Step {
        Kind kind;
        int at;    // the index or position
        int value; // in slot H(10 + step number)
    };

    // Builds an aggregate of kind over the ranges at H(40) (dimensions of them), runs the
    // steps on it, and returns the exception kind (-1 for none). The aggregate stays in H(0).
    int Build(CSRTDataType kind, std::vector<rttest::R> ranges, const std::vector<Step> &steps,
              int setOpcode, int posOpcode, int othersOpcode)
    {
        // Dimension d takes the three slots from H(40 + 3d), so a two-dimensional aggregate reads
        // its row range from H(43). Index slots H(30 + i) reach H(40) from the eleventh step, so
        // programs here stay shorter than that.
        for (size_t d = 0; d < ranges.size(); ++d)
            SetRange(H(40 + 3 * static_cast<int>(d)), ranges[d].left, ranges[d].direction,
                     ranges[d].right);
        // Every OTHERS step of Build gets H(9) as its third operand. OthersFillsWhatNoChoiceNamed
        // sets 2 there instead, and OTHERS then fills only the first two positions.
        SetInt(H(9), 0); // limit: all positions
        Program p(*home);
        // The instruction takes the number of dimensions, the element kind, the target slot H(0)
        // and the first range slot H(40).
        p.Add<CSCodeCreateArrayAgg>(static_cast<int>(ranges.size()), kind, H(0), H(40));
        for (size_t i = 0; i < steps.size(); ++i) {
            const Step &s = steps[i];
            // Each step has its own value slot, so a later step cannot overwrite a value an
            // earlier instruction still reads.
            const CSEId value = H(10 + static_cast<int>(i));
            SetInt(value, s.value);
            switch (s.kind) {
            case Index:
                // An Index step passes its VHDL index through a slot, converted to a place at run
                // time; for 3 downto 1, index 0 lies outside and is reported.
                SetInt(H(30 + static_cast<int>(i)), s.at);
                p.Add<CSTripleCode>(setOpcode, H(0), H(30 + static_cast<int>(i)), value);
                break;
            case Position:
                // A Position step carries a zero-based place in the instruction itself, so
                // position 3 of a three-element aggregate is already outside it.
                p.Add<CSCodeArrayAggSetNative>(posOpcode, s.at, H(0), value);
                break;
            case Others:
                p.Add<CSTripleCode>(othersOpcode, H(0), value, H(9));
                break;
            case Check:
                // CSOp_AggCheckComplete fails with CSSIM0015 unless every element has been set,
                // either by a choice or by OTHERS.
                p.Add<CSSingleCode>(CSOp_AggCheckComplete, H(0));
                break;
            case Reset:
                p.Add<CSSingleCode>(CSOp_AggReset, H(0));
                break;
            }
        }
        p.Add<CSMiscCode>(CSOp_End);
        p.Generate();
        // WalkByTable checks that the encoded words decode again; on failure the disassembly is
        // printed beside the failed expectation.
        EXPECT_TRUE(WalkByTable(p.Code(), p.Words())) << p.Disassembly();
        return KindOfRun(p);
    }
    // The one-dimensional byte aggregate, built with the byte forms of the set, position and
    // OTHERS opcodes.
    int BuildBits(rttest::R range, const std::vector<Step> &steps)
    {
        return Build(CSRTData_Byte, {range}, steps, CSOp_AggSetByte, CSOp_AggSetBytePos,
                     CSOp_AggOthersByte);
    }
};

// Every malformed case ends in IndexOrDirection; the text told apart which check fired. The second
// case reports index (0), the zero-based place of index 1 in 1 to 3, not the VHDL index.
TEST_F(CSRTArrayAggTest, MalformedAggregatesAreReported)
{
    struct Case {
        const char *name;
        rttest::R range;
        std::vector<Step> steps;
        const char *text;
    };
    const Case cases[] = {
        {"(1 => '1', 2 => '0') for 1 to 3",
         {1, 1, 3},
         {{Index, 1, 1}, {Index, 2, 0}, {Check, 0, 0}},
         "CSSIM0015: Aggregate expected to have 3 elements but found 2 elements"},
        {"(1 => a, 1 => b)",
         {1, 1, 3},
         {{Index, 1, 1}, {Index, 1, 0}},
         "CSSIM0014: Index (0) being assigned multiple times in aggregate"},
        {"4 => into 1 to 3",
         {1, 1, 3},
         {{Index, 4, 1}},
         "CSSIM0013: Bad index (4) in aggregate of size 3"},
        {"0 => into 3 downto 1",
         {3, -1, 1},
         {{Index, 0, 1}},
         "CSSIM0013: Bad index (0) in aggregate of size 3"},
        {"position 3 of 3",
         {1, 1, 3},
         {{Position, 3, 1}},
         "CSSIM0013: Bad index (3) in aggregate of size 3"},
        {"position 65536 + 1 of 3",
         {1, 1, 3},
         {{Position, 65537, 1}},
         "CSSIM0013: Bad index (65537) in aggregate of size 3"},
        {"any index into a null range", {1, 1, 0}, {{Index, 1, 1}}, "CSSIM0013: Bad index (1)"},
        // Both position words 0xFFFF: a position past INTEGER'HIGH, not a negative one.
        {"position 2**32 - 1",
         {1, 1, 3},
         {{Position, -1, 1}},
         "CSSIM0013: Bad index (2147483647) in aggregate of size 3"},
    };
    // SCOPED_TRACE puts the case name on every failure inside this pass of the loop.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BuildBits(c.range, c.steps), CSSimException::IndexOrDirection);
        EXPECT_TRUE(rttest::Contains(Output(), c.text));
        // Output and the error state are cleared and H(0) released, because each case creates its
        // aggregate before it fails, and the next case starts from a clean state.
        ClearOutput();
        CSError::ClearErrors();
        Release({H(0)});
    }
}

TEST_F(CSRTArrayAggTest, OthersFillsWhatNoChoiceNamed)
{
    // (2 => '1', others => '0') over 1 to 3.
    ASSERT_EQ(BuildBits({1, 1, 3}, {{Index, 2, 1}, {Others, 0, 0}, {Check, 0, 0}}), -1);
    // With 2 => '1' over 1 to 3, OTHERS sets places 0 and 2 to '0', giving "010" with all three
    // elements counted as filled.
    CSRTArray *agg = ArrayAt(H(0));
    EXPECT_EQ(BitsOf(agg), "010");
    EXPECT_EQ(CSRTGetAggState(agg)->GetFilledCount(), 3);
    EXPECT_EQ(agg->IsAggregate(), 1);
    Release({H(0)});

    // Positions named directly, then OTHERS over the first two positions only.
    SetInt(H(9), 2);
    // Range 0 to 3 gives four elements. Position 3 and the first two places from OTHERS are set,
    // each with H(10)'s 1, so place 2 is the only gap and the check finds 3 of 4.
    SetRange(H(40), 0, 1, 3);
    SetInt(H(10), 1);
    SetInt(H(11), 0);
    Program p(*home);
    p.Add<CSCodeCreateArrayAgg>(1, CSRTData_Byte, H(0), H(40));
    p.Add<CSCodeArrayAggSetNative>(CSOp_AggSetBytePos, 3, H(0), H(10));
    p.Add<CSTripleCode>(CSOp_AggOthersByte, H(0), H(10), H(9));
    p.Add<CSSingleCode>(CSOp_AggCheckComplete, H(0));
    p.Add<CSMiscCode>(CSOp_End);
    EXPECT_EQ(KindOfRun(p), CSSimException::IndexOrDirection);
    EXPECT_TRUE(
        rttest::Contains(Output(), "Aggregate expected to have 4 elements but found 3 elements"));
    EXPECT_EQ(BitsOf(ArrayAt(H(0))).substr(0, 2), "11");
    EXPECT_EQ(BitsOf(ArrayAt(H(0))).substr(3), "1") << "values stored before the failure stay";
    Release({H(0)});
}

TEST_F(CSRTArrayAggTest, WordAndWideElements)
{
    // Over 5 downto 3, index 3 is place 2 (gets -7), position 0 gets 100000, and OTHERS fills the
    // one place left, place 1, with 42.
    ASSERT_EQ(Build(CSRTData_Int, {{5, -1, 3}},
                    {{Index, 3, -7}, {Position, 0, 100000}, {Others, 0, 42}, {Check, 0, 0}},
                    CSOp_AggSetWord, CSOp_AggSetWordPos, CSOp_AggOthersWord),
              -1);
    EXPECT_EQ(rttest::IntsOf(ArrayAt(H(0))), (std::vector<int32_t>{100000, 42, -7}));
    Release({H(0)});

    // A physical value spans two slots, so the values sit in H(10) and H(12) and the index in
    // H(14). Index 2 of 1 to 2 is place 1; OTHERS fills place 0 with -3.
    SetRange(H(40), 1, 1, 2);
    SetBigInt(H(10), int64_t{1} << 40);
    SetBigInt(H(12), -3);
    SetInt(H(14), 2);
    SetInt(H(9), 0);
    Program p(*home);
    p.Add<CSCodeCreateArrayAgg>(1, CSRTData_Physical, H(0), H(40));
    p.Add<CSTripleCode>(CSOp_AggSetWide, H(0), H(14), H(10));
    p.Add<CSTripleCode>(CSOp_AggOthersWide, H(0), H(12), H(9));
    p.Add<CSSingleCode>(CSOp_AggCheckComplete, H(0));
    p.Add<CSMiscCode>(CSOp_End);
    p.Run();
    const auto *elements = static_cast<const int64_t *>(ArrayAt(H(0))->GetData());
    EXPECT_EQ(elements[0], -3);
    EXPECT_EQ(elements[1], int64_t{1} << 40);
    Release({H(0)});
}

TEST_F(CSRTArrayAggTest, RowsOfATwoByThreeAggregate)
{
    SetRange(H(40), 1, 1, 2);
    SetRange(H(43), 1, 1, 3);
    // Rows are matched by length, not bounds: the row at H(21) has bounds 0 to 2 and still fills a
    // row of 1 to 3.
    Put(H(20), rttest::Ints({{1, 1, 3}}, {4, 5, 6}));
    Put(H(21), rttest::Ints({{0, 1, 2}}, {7, 8, 9}));
    Put(H(22), rttest::Ints({{1, 1, 2}}, {1, 2}));
    SetInt(H(9), 0);
    SetInt(H(30), 2);
    Program p(*home);
    p.Add<CSCodeCreateArrayAgg>(2, CSRTData_Int, H(0), H(40));
    // Row index 2 from H(30) sets elements 3 to 5. OTHERS then copies the row in H(21) into row 1,
    // the only row left.
    p.Add<CSTripleCode>(CSOp_AggSetRow, H(0), H(30), H(20));
    p.Add<CSTripleCode>(CSOp_AggOthersRow, H(0), H(21), H(9));
    p.Add<CSSingleCode>(CSOp_AggCheckComplete, H(0));
    p.Add<CSMiscCode>(CSOp_End);
    p.Run();
    EXPECT_EQ(rttest::IntsOf(ArrayAt(H(0))), (std::vector<int32_t>{7, 8, 9, 4, 5, 6}))
        << "row 2 lands on elements 3 to 5";
    Release({H(0)});

    // A row of 2 elements where rows have 3.
    Program shortRow(*home);
    shortRow.Add<CSCodeCreateArrayAgg>(2, CSRTData_Int, H(0), H(40));
    // A row of two elements where rows have three is refused with CSSIM0015 as soon as it is set,
    // without any check step.
    shortRow.Add<CSCodeArrayAggSetNative>(CSOp_AggSetRowPos, 0, H(0), H(22));
    shortRow.Add<CSMiscCode>(CSOp_End);
    EXPECT_EQ(KindOfRun(shortRow), CSSimException::IndexOrDirection);
    EXPECT_TRUE(rttest::Contains(
        Output(), "CSSIM0015: Aggregate expected to have 3 elements but found 2 elements"));
    Release({H(0), H(20), H(21), H(22)});
}

TEST_F(CSRTArrayAggTest, AnIncompleteRowIsNotCopied)
{
    SetRange(H(40), 1, 1, 2);
    SetRange(H(43), 1, 1, 3);
    SetRange(H(46), 1, 1, 3);
    SetInt(H(30), 1);
    SetInt(H(31), 5);
    Program p(*home);
    // The row is an aggregate of its own over 1 to 3 (ranges at H(46)), with only index 1 set to
    // 5. H(30) is both that index and, below, the row index.
    p.Add<CSCodeCreateArrayAgg>(1, CSRTData_Int, H(20), H(46)); // a row, one choice set
    p.Add<CSTripleCode>(CSOp_AggSetWord, H(20), H(30), H(31));
    p.Add<CSCodeCreateArrayAgg>(2, CSRTData_Int, H(0), H(40));
    // Using the partly filled row fails with "found 1 elements" even though no
    // CSOp_AggCheckComplete ran on the row.
    p.Add<CSTripleCode>(CSOp_AggSetRow, H(0), H(30), H(20));
    p.Add<CSMiscCode>(CSOp_End);
    EXPECT_EQ(KindOfRun(p), CSSimException::IndexOrDirection);
    EXPECT_TRUE(rttest::Contains(
        Output(), "CSSIM0015: Aggregate expected to have 3 elements but found 1 elements"));
    Release({H(0), H(20)});
}

TEST_F(CSRTArrayAggTest, ResetLetsTheSameAggregateBeFilledAgain)
{
    // Index 1 is set twice around the reset without CSSIM0014, and the final check passes, so the
    // reset clears what was recorded as filled; the second values give "01".
    ASSERT_EQ(BuildBits({1, 1, 2}, {{Index, 1, 1},
                                    {Index, 2, 1},
                                    {Reset, 0, 0},
                                    {Index, 1, 0},
                                    {Index, 2, 1},
                                    {Check, 0, 0}}),
              -1);
    EXPECT_EQ(BitsOf(ArrayAt(H(0))), "01");
    Release({H(0)});
}

TEST_F(CSRTArrayAggTest, CompositeElementsHoldOneReferenceEach)
{
    CSRTByteArray *row = Bits("10");
    Put(H(20), row);
    SetRange(H(40), 0, 1, 2);
    SetInt(H(30), 1);
    SetInt(H(9), 0);
    Program p(*home);
    p.Add<CSCodeCreateArrayAgg>(1, CSRTData_Array, H(0), H(40));
    // Over 0 to 2, index 1 is set and OTHERS fills places 0 and 2 with the same row. After the
    // reset, position 2 is set to it again.
    p.Add<CSTripleCode>(CSOp_AggSetComposite, H(0), H(30), H(20));
    p.Add<CSTripleCode>(CSOp_AggOthersComposite, H(0), H(20), H(9));
    p.Add<CSSingleCode>(CSOp_AggReset, H(0));
    p.Add<CSCodeArrayAggSetNative>(CSOp_AggSetCompositePos, 2, H(0), H(20)); // filled again
    p.Add<CSMiscCode>(CSOp_End);
    p.Run();
    // The count stays at 4 after place 2 is set a second time, so replacing an element gives up
    // the reference it held before.
    EXPECT_EQ(row->GetRefCnt(), 4) << "the slot and three elements";
    Release({H(0)});
    EXPECT_EQ(row->GetRefCnt(), 1);
    Release({H(20)});
}

TEST_F(CSRTArrayAggTest, AggregateTargetsNeedTheirNumberOfElements)
{
    Put(H(1), Bits("101"));
    // The count of names is compared with the length of the three-element array in H(1): 3 passes
    // (-1), while 2 throws IndexOrDirection.
    for (const auto &[names, kind] :
         {std::pair{3, -1}, std::pair{2, static_cast<int>(CSSimException::IndexOrDirection)}}) {
        Program p(*home);
        p.Add<CSCodeCheckAggLengthLHS>(names, H(1));
        p.Add<CSMiscCode>(CSOp_End);
        EXPECT_EQ(KindOfRun(p), kind);
    }
    // Output is not cleared between the two runs, so this text comes from the failed run with 2
    // names.
    EXPECT_TRUE(rttest::Contains(Output(), "CSSIM0016: Aggregate on LHS needs 2 elements, got 3"));
    Release({H(1)});
}

} // namespace
