// Array elements, slices and views, record fields and composite objects: reads and writes
// by element kind, the bad-index report, slices that share their parent's elements,
// re-ranged views, and objects made from their types.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "CompositeVMKit.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSVariable.h"

namespace {

using namespace vmtest;

// Fixture for the element tests; it adds only WordAt to what CompositeVMTest gives, and each test
// builds its own arrays, programs and releases.
class CSArrayElementTest : public CompositeVMTest {
protected:
    // Reads the 32-bit word at a storage position, counted from 0 in storage order whatever the
    // array's declared range, so callers convert an index to a position themselves.
    static int32_t WordAt(const CSEId &id, int position)
    {
        return *static_cast<int32_t *>(ArrayAt(id)->GetElementAt(position));
    }
};

TEST_F(CSArrayElementTest, ElementsAreReadAndWrittenByTheirKind)
{
    // Each pass repeats the same reads with destinations named through In(longForm, …), so both
    // the short and the long encoding of every index instruction are run.
    for (bool longForm : {false, true}) {
        SCOPED_TRACE(longForm ? "long" : "short");
        // Bits over 7 downto 4 stores index 7 at position 0, so index 6 is position 1, the '1'.
        Put(H(1), Bits("0100", {7, -1, 4})); // element 6 holds 1
        // Two dimensions, 1 to 3 by 1 to 2, stored row by row: element (i, j) is at (i - 1) * 2 +
        // (j - 1), so (2, 1) is at 2 and holds 20.
        Put(H(2), rttest::Ints({{1, 1, 3}, {1, 1, 2}}, {10, 11, 20, 21, 30, 31}));
        // A real array over 0 to 1: index 1 is position 1, holding -2.25.
        Put(H(3), rttest::Reals({0, 1, 1}, {0.5, -2.25}));
        SetInt(H(10), 6);
        SetInt(H(11), 2);
        SetInt(H(12), 1);
        // Written into the byte array in the second program, where the element reads back as 0xFF.
        SetInt(H(13), 0x1FF); // a byte element keeps the low byte
        SetReal(H(14), 7.5);
        Program p(*home);
        p.Add<CSTripleCode>(CSOp_IndexByte1, In(longForm, 20), H(1), H(10));
        p.Add<CSQuadCode>(CSOp_IndexWord2, In(longForm, 21), H(2), H(11), H(12));
        p.Add<CSTripleCode>(CSOp_IndexWide1, In(longForm, 22), H(3), H(12));
        // Index 1 is outside 7 downto 4, so this write raises IndexOrDirection; the three reads
        // before it have already stored their results, which the checks below rely on.
        p.Add<CSTripleCode>(CSOp_IndexByteWrite1, H(13), H(1), H(12) /* index 1: out */);
        p.Add<CSMiscCode>(CSOp_End);
        EXPECT_EQ(KindOfRun(p), CSSimException::IndexOrDirection) << Output();
        EXPECT_EQ(Int(In(longForm, 20)), 1);
        EXPECT_EQ(Int(In(longForm, 21)), 20) << "element (2, 1) is at position 2";
        EXPECT_EQ(Real(In(longForm, 22)), -2.25);
        // Clears the reported error text so the next pass checks only its own messages.
        ClearOutput();

        Program writes(*home);
        // Index 5 of 7 downto 4 is position 7 - 5 = 2, which the byte check below reads.
        SetInt(H(10), 5);
        writes.Add<CSTripleCode>(CSOp_IndexByteWrite1, H(13), H(1), H(10));
        // Writes H(10), now 5, into element (2, 1) at position 2, replacing 20.
        writes.Add<CSQuadCode>(CSOp_IndexWordWrite2, H(10), H(2), H(11), H(12));
        writes.Add<CSTripleCode>(CSOp_IndexWideWrite1, H(14), H(3), H(12));
        writes.Add<CSMiscCode>(CSOp_End);
        writes.Run();
        EXPECT_EQ(*static_cast<unsigned char *>(ArrayAt(H(1))->GetElementAt(2)), 0xFF)
            << "element 5 of 7 downto 4 is at position 2";
        EXPECT_EQ(rttest::IntsOf(ArrayAt(H(2))), (std::vector<int32_t>{10, 11, 5, 21, 30, 31}));
        EXPECT_EQ(*static_cast<double *>(ArrayAt(H(3))->GetElementAt(1)), 7.5);
        // Each pass puts fresh arrays into these slots, so the ones from this pass are released
        // here.
        Release({H(1), H(2), H(3)});
    }
}

TEST_F(CSArrayElementTest, WordFormsReadAndWriteEveryWordKind)
{
    // Integer elements take the interpreter's inline path; file and access elements, words
    // as well, the general one: the same values either way, in a "downto" array.
    for (CSRTDataType kind : {CSRTData_Int, CSRTData_File, CSRTData_Access}) {
        SCOPED_TRACE(kind);
        // Three words over 3 downto 1, tagged with the element kind under test; index k is at
        // position 3 - k.
        Put(H(1), rttest::Filled<CSRTIntArray>({{3, -1, 1}}, std::vector<int32_t>{30, 20, 10},
                                               kind));
        SetInt(H(10), 2);
        SetInt(H(11), 77);
        SetInt(H(12), 1);
        Program p(*home);
        p.Add<CSTripleCode>(CSOp_IndexWord1, H(20), H(1), H(10));
        // Index 1 of 3 downto 1 is position 2, so 77 replaces 10.
        p.Add<CSTripleCode>(CSOp_IndexWordWrite1, H(11), H(1), H(12));
        p.Add<CSMiscCode>(CSOp_End);
        p.Run();
        EXPECT_EQ(Int(H(20)), 20) << "element 2 of 3 downto 1";
        EXPECT_EQ(rttest::IntsOf(ArrayAt(H(1))), (std::vector<int32_t>{30, 20, 77}));
        Release({H(1)});
    }
}

TEST_F(CSArrayElementTest, AnElementReadAndTheBranchOnItFuseAndBranchAsTheTwoDid)
{
    // if v(2) op x (or x op v(2)) then Y := 1, v = (30, 20, 10) over 3 downto 1, x = 10, 20
    // and 30: one fused instruction that reads the element and branches, with the element on
    // either side (the other side swaps the comparison), in the short form and in the long one
    // (the array in another unit), for integer elements and for words read the general way.
    struct Case {
        // compare is the source comparison; fusedFirst is the fused opcode expected when the
        // element is the left operand and fusedSecond when it is the right one. Both are the
        // negated test, since the branch skips the load when the comparison is false, and the
        // second swaps sides: for Lt, v < x false is v >= x (Ge), x < v false is v <= x (Le).
        int compare, fusedFirst, fusedSecond;
        // Computes the expected outcome from the element value 20 and x in the order the program
        // compares them.
        bool (*holds)(int32_t, int32_t);
    };
    const Case cases[] = {
        {CSOp_Eq, CSOp_JumpElementNe, CSOp_JumpElementNe,
         [](int32_t a, int32_t b) { return a == b; }},
        {CSOp_Ne, CSOp_JumpElementEq, CSOp_JumpElementEq,
         [](int32_t a, int32_t b) { return a != b; }},
        {CSOp_Lt, CSOp_JumpElementGe, CSOp_JumpElementLe,
         [](int32_t a, int32_t b) { return a < b; }},
        {CSOp_Le, CSOp_JumpElementGt, CSOp_JumpElementLt,
         [](int32_t a, int32_t b) { return a <= b; }},
        {CSOp_Gt, CSOp_JumpElementLe, CSOp_JumpElementGe,
         [](int32_t a, int32_t b) { return a > b; }},
        {CSOp_Ge, CSOp_JumpElementLt, CSOp_JumpElementGt,
         [](int32_t a, int32_t b) { return a >= b; }},
    };
    // Two kinds, two forms, six comparisons, two operand orders and three values of x: 144 runs,
    // each with its own array.
    for (CSRTDataType kind : {CSRTData_Int, CSRTData_File})
        for (bool longForm : {false, true})
            for (const Case &c : cases)
                for (bool elementFirst : {true, false})
                    for (int32_t x : {10, 20, 30}) {
                        SCOPED_TRACE(::testing::Message()
                                     << "kind " << kind << (longForm ? " long " : " short ")
                                     << GetOpcodeText(c.compare)
                                     << (elementFirst ? " v(2) " : " x ") << "first, x = " << x);
                        Put(In(longForm, 1),
                            rttest::Filled<CSRTIntArray>({{3, -1, 1}},
                                                         std::vector<int32_t>{30, 20, 10}, kind));
                        SetInt(H(10), 2);
                        SetInt(H(11), x);
                        SetInt(H(20), 0);
                        Program p(*home);
                        CSCodeLabel *skip = p.NewLabel();
                        // The negative slots H(-1) and H(-2) are the temporaries the fusion may
                        // absorb; the read goes into H(-1), the comparison into H(-2).
                        p.Add<CSTripleCode>(CSOp_IndexWord1, H(-1), In(longForm, 1), H(10));
                        p.Add<CSCodeBinaryOp>(c.compare, H(-2), elementFirst ? H(-1) : H(11),
                                              elementFirst ? H(11) : H(-1));
                        // Jumps past the load when the comparison is zero, so H(20) ends as 1 only
                        // when the condition holds.
                        p.Add<CSCodeCondJumpZ>(H(-2), skip);
                        p.Add<CSSingleCode>(CSOp_LoadOne, H(20));
                        p.Place(skip);
                        p.Add<CSMiscCode>(CSOp_End);
                        p.Run();
                        // The element read is index 2 of 3 downto 1, which is 20; for example Lt
                        // with the element first and x = 30 gives 20 < 30, so H(20) must be 1.
                        const bool holds = elementFirst ? c.holds(20, x) : c.holds(x, 20);
                        EXPECT_EQ(Int(H(20)), holds ? 1 : 0) << p.Disassembly();
                        // The long form of each fused opcode is the short one plus 1, which adding
                        // the bool gives.
                        const int fused = (elementFirst ? c.fusedFirst : c.fusedSecond) + longForm;
                        // The first instruction must be the fused one, showing the read,
                        // comparison and branch collapsed into it.
                        EXPECT_EQ(Opcodes(p).front(), fused) << p.Disassembly();
                        Release({In(longForm, 1)});
                    }
}

TEST_F(CSArrayElementTest, AFusedElementBranchChecksItsIndexAndFusesOnlyATemporaryReadOnce)
{
    // Builds read, element < other, and a branch taken when the comparison is nonzero, so the
    // fused form, when made, is JumpElementLt.
    const auto program = [this](Program &p, const CSEId &element, const CSEId &other) {
        CSCodeLabel *skip = p.NewLabel();
        p.Add<CSTripleCode>(CSOp_IndexWord1, element, H(1), H(10));
        p.Add<CSCodeBinaryOp>(CSOp_Lt, H(-2), element, other);
        p.Add<CSCodeCondJumpNZ>(H(-2), skip);
        p.Add<CSSingleCode>(CSOp_LoadOne, H(20));
        p.Place(skip);
        p.Add<CSMiscCode>(CSOp_End);
    };
    // Three words over 1 to 3: index k is at position k - 1.
    Put(H(1), rttest::Ints({{1, 1, 3}}, {5, 6, 7}));
    SetInt(H(11), 6);

    // An index outside the array's range is the same error as the read's.
    SetInt(H(10), 4);
    Program outside(*home);
    program(outside, H(-1), H(11));
    EXPECT_EQ(KindOfRun(outside), CSSimException::IndexOrDirection) << Output();
    // The fused instruction was still made, so the index check lives inside it.
    EXPECT_EQ(Opcodes(outside).front(), CSOp_JumpElementLt);
    ClearOutput();

    // Into a named slot the element is kept; compared with itself, the temporary is read twice:
    // both stay a read and a branch, and branch as before.
    SetInt(H(10), 1);
    // A named destination keeps the element value, and comparing the temporary with itself reads
    // it twice; in both cases the read must stay a separate instruction.
    for (bool named : {true, false}) {
        SCOPED_TRACE(named ? "named" : "compared with itself");
        SetInt(H(20), 0);
        SetInt(H(21), 0);
        Program kept(*home);
        program(kept, named ? H(21) : H(-1), named ? H(11) : H(-1));
        kept.Run();
        // The comparison and the conditional jump still fuse into JumpLt, but the read is not
        // absorbed.
        EXPECT_EQ(Opcodes(kept),
                  (std::vector<int>{CSOp_IndexWord1, CSOp_JumpLt, CSOp_LoadOne, CSOp_End}));
        EXPECT_EQ(Int(H(20)), named ? 0 : 1) << "5 < 6 jumps past the load; 5 < 5 does not";
        // Only the named case writes the element, index 1 holding 5, into H(21).
        EXPECT_EQ(Int(H(21)), named ? 5 : 0);
    }
    Release({H(1)});
}

TEST_F(CSArrayElementTest, AnElementMovedToTheNextIndexFusesAndFailsWhereTheThreeDid)
{
    // v(i + 1) := v(i) as read, increment and write: one fused move, in the short form and the
    // long one (the array in another unit), for integer elements and for words moved the
    // general way; the read's index check, the increment's overflow and the write's index
    // check come in that order.
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // left is the array's left bound (the range is left to left + 2), index is i, error is the
    // expected exception kind, and after holds the three words expected when the run succeeds.
    struct Case {
        int32_t left, index;
        int error; // -1: runs
        std::vector<int32_t> after;
    };
    // With left 1: i = 1 copies 5 into index 2, giving {5, 5, 7}; i = 2 copies 6 into index 3,
    // giving {5, 6, 6}. With left kMax - 2, index kMax is a valid read at position 2, but kMax + 1
    // overflows.
    const Case cases[] = {
        {1, 1, -1, {5, 5, 7}},                       // the first index
        {1, 2, -1, {5, 6, 6}},                       // the last but one
        {1, 3, CSSimException::IndexOrDirection, {}}, // the write's index is outside
        {1, 0, CSSimException::IndexOrDirection, {}}, // the read's index is outside
        {kMax - 2, kMax, CSSimException::RangeCheck, {}}, // i + 1 overflows after the read
        {1, kMax, CSSimException::IndexOrDirection, {}},  // the read fails before the overflow
    };
    for (CSRTDataType kind : {CSRTData_Int, CSRTData_File})
        for (bool longForm : {false, true})
            for (const Case &c : cases) {
                if (kind != CSRTData_Int && c.error >= 0)
                    continue; // errors for one kind: the error limit (ten) ends a test run
                SCOPED_TRACE(::testing::Message() << "kind " << kind
                                                  << (longForm ? " long" : " short") << ", left "
                                                  << c.left << ", index " << c.index);
                // The right bound left + 2 is at most kMax here, so building the range does not
                // overflow.
                Put(In(longForm, 1), rttest::Filled<CSRTIntArray>({{c.left, 1, c.left + 2}},
                                                                  std::vector<int32_t>{5, 6, 7},
                                                                  kind));
                SetInt(H(10), c.index);
                Program p(*home);
                p.Add<CSTripleCode>(CSOp_IndexWord1, H(-1), In(longForm, 1), H(10));
                // The incremented index goes into a temporary that the fused move still writes;
                // the check on H(-2) below expects i + 1 after a successful run.
                p.Add<CSCodeUnaryOp>(CSOp_Inc, H(-2), H(10));
                p.Add<CSTripleCode>(CSOp_IndexWordWrite1, H(-1), In(longForm, 1), H(-2));
                p.Add<CSMiscCode>(CSOp_End);
                EXPECT_EQ(KindOfRun(p), c.error) << Output();
                ClearOutput();
                if (c.error < 0) {
                    for (int i = 0; i < 3; ++i)
                        EXPECT_EQ(WordAt(In(longForm, 1), i), c.after[i]) << "position " << i;
                    EXPECT_EQ(Int(H(-2)), c.index + 1);
                }
                // Failing runs are expected to fuse too; the opcode check comes after the run,
                // whatever its outcome.
                EXPECT_EQ(Opcodes(p).front(), CSOp_IndexWordMoveUp1 + longForm)
                    << p.Disassembly();
                Release({In(longForm, 1)});
            }
}

TEST_F(CSArrayElementTest, AnElementMoveFusesOnlyTemporariesOfOneArrayWithNothingBetween)
{
    // Into a named slot the element is kept; written to another array, or with a label
    // between the read and the increment (a jump may land there), the three stay.
    Put(H(1), rttest::Ints({{1, 1, 3}}, {5, 6, 7}));
    Put(H(2), rttest::Ints({{1, 1, 3}}, {0, 0, 0}));
    // Each case breaks one condition the fused move needs: a named element slot, a write to a
    // different array, or a label between the read and the increment.
    const struct {
        const char *what;
        CSEId element;
        int target;
        bool label;
        int32_t second, kept; // the second element of the written array, H(21) afterwards
    } cases[] = {
        {"named", H(21), 1, false, 5, 5},
        {"another array", H(-1), 2, false, 5, 0},
        {"label between", H(-1), 1, true, 5, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SetInt(H(10), 1);
        SetInt(H(21), 0);
        Program p(*home);
        p.Add<CSTripleCode>(CSOp_IndexWord1, c.element, H(1), H(10));
        // Places a new label between the read and the increment, which a jump could target.
        if (c.label)
            p.PlaceNew();
        p.Add<CSCodeUnaryOp>(CSOp_Inc, H(-2), H(10));
        p.Add<CSTripleCode>(CSOp_IndexWordWrite1, c.element, H(c.target), H(-2));
        p.Add<CSMiscCode>(CSOp_End);
        p.Run();
        const std::vector<int> opcodes = Opcodes(p);
        // No fused move may appear in any case; the values below show the three separate
        // instructions still did their work.
        EXPECT_EQ(std::count(opcodes.begin(), opcodes.end(), CSOp_IndexWordMoveUp1), 0)
            << p.Disassembly();
        EXPECT_EQ(WordAt(H(c.target), 1), c.second);
        EXPECT_EQ(Int(H(21)), c.kept);
    }
    Release({H(1), H(2)});
}

TEST_F(CSArrayElementTest, ElementsOfThreeDimensions)
{
    // (1 to 2, 0 to 2, 5 downto 4): element (2, 1, 4) is at (1 * 3 + 1) * 2 + 1 = 9.
    std::vector<int32_t> values(12);
    // Element at position k holds 100 + k, so a read value names its position.
    for (int i = 0; i < 12; ++i)
        values[static_cast<size_t>(i)] = 100 + i;
    Put(H(1), rttest::Ints({{1, 1, 2}, {0, 1, 2}, {5, -1, 4}}, values));
    SetInt(H(10), 2);
    SetInt(H(11), 1);
    SetInt(H(12), 4);
    // Written to (2, 2, 4), which is at (1 * 3 + 2) * 2 + 1 = 11, the last position.
    SetInt(H(13), -8);
    for (bool longForm : {false, true}) {
        Program p(*home);
        p.Add<CSCodeIndexMDim>(CSOp_IndexWordN, In(longForm, 20), H(1),
                               std::vector<CSEId>{H(10), H(11), H(12)});
        // H(10) is used for the first two indexes, so the write targets (2, 2, 4).
        p.Add<CSCodeIndexMDim>(CSOp_IndexWordWriteN, H(13), H(1),
                               std::vector<CSEId>{H(10), H(10), H(12)});
        p.Add<CSMiscCode>(CSOp_End);
        // Generates the code first so its words can be walked with WalkByTable before the run.
        p.Generate();
        EXPECT_TRUE(WalkByTable(p.Code(), p.Words())) << p.Disassembly();
        p.Run();
        EXPECT_EQ(Int(In(longForm, 20)), 109);
        EXPECT_EQ(rttest::IntsOf(ArrayAt(H(1)))[11], -8) << "element (2, 2, 4)";
    }
    // Index 3 is outside 0 to 2; the message lists every index and names the dimension counted
    // from 1.
    SetInt(H(11), 3);
    Program bad(*home);
    bad.Add<CSCodeIndexMDim>(CSOp_IndexWordN, H(20), H(1), std::vector<CSEId>{H(10), H(11), H(12)});
    bad.Add<CSMiscCode>(CSOp_End);
    EXPECT_EQ(KindOfRun(bad), CSSimException::IndexOrDirection);
    EXPECT_TRUE(rttest::Contains(
        Output(), "Bad array index (2,3,4) for dimension 2, allowed range is [0, 2]"));
    Release({H(1)});
}

TEST_F(CSArrayElementTest, BadIndexesNameTheIndexesTheDimensionAndTheRange)
{
    struct Case {
        rttest::R first, second; // second.direction 2: one dimension
        int i, j;
        const char *text;
    };
    // A descending range is reported in its declared order, as [7, 0]; the null range 1 to 0 is
    // reported as NULL. With both indexes outside, as in (9, 9), the message is expected to name
    // dimension 2.
    const Case cases[] = {
        {{1, 1, 8},
         {0, 2, 0},
         0,
         0,
         "Bad array index (0) for dimension 1, allowed range is [1, 8]"},
        {{7, -1, 0},
         {0, 2, 0},
         8,
         0,
         "Bad array index (8) for dimension 1, allowed range is [7, 0]"},
        {{1, 1, 0}, {0, 2, 0}, 1, 0, "Bad array index (1) for dimension 1, allowed range is NULL"},
        {{1, 1, 3},
         {1, 1, 2},
         2,
         5,
         "Bad array index (2,5) for dimension 2, allowed range is [1, 2]"},
        {{1, 1, 3},
         {1, 1, 2},
         9,
         9,
         "Bad array index (9,9) for dimension 2, allowed range is [1, 2]"},
        {{1, 1, 3},
         {1, 1, 2},
         0,
         1,
         "Bad array index (0,1) for dimension 1, allowed range is [1, 3]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The direction value 2 marks a one-dimensional case.
        const bool two = c.second.direction != 2;
        if (two)
            Put(H(1), rttest::Ints({c.first, c.second}, {}));
        else
            Put(H(1), rttest::Ints({c.first}, {}));
        SetInt(H(10), c.i);
        SetInt(H(11), c.j);
        // 42 is the write's source in the two-dimensional cases and the read's destination in the
        // others; either way it must be unchanged after the failure.
        SetInt(H(0), 42);
        Program p(*home);
        if (two)
            p.Add<CSQuadCode>(CSOp_IndexWordWrite2, H(0), H(1), H(10), H(11));
        else
            p.Add<CSTripleCode>(CSOp_IndexWord1, H(0), H(1), H(10));
        p.Add<CSMiscCode>(CSOp_End);
        EXPECT_EQ(KindOfRun(p), CSSimException::IndexOrDirection);
        EXPECT_TRUE(rttest::Contains(Output(), std::string("CSSIM0006: ") + c.text));
        EXPECT_EQ(Int(H(0)), 42) << "nothing changed";
        ClearOutput();
        // Resets the error count between cases so the error limit is not reached within this test.
        CSError::ClearErrors();
        Release({H(1)});
    }
}

TEST_F(CSArrayElementTest, SlicesShareTheirParentsElements)
{
    struct Case {
        rttest::R slice;
        const char *bits; // empty: the slice is null
        int kind;         // -1: no error
        const char *text;
    };
    // The parent "01011001" has range 0 to 7: slice 2 to 4 covers positions 2 to 4, "011"; 3 to 2
    // is null.
    const Case cases[] = {
        {{2, 1, 4}, "011", -1, ""},
        {{3, 1, 2}, "", -1, ""}, // a null slice
        {{2, 1, 9},
         "",
         CSSimException::IndexOrDirection,
         "Bad array index (9) for dimension 1, allowed range is [0, 7]"},
        {{-1, 1, 3},
         "",
         CSSimException::IndexOrDirection,
         "Bad array index (-1) for dimension 1, allowed range is [0, 7]"},
        // A non-null slice in the other direction is an error, not an empty array.
        {{3, -1, 1},
         "",
         CSSimException::IndexOrDirection,
         "Slice (3 downto 1) is not in the direction of its array (0 to 7)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.slice.left << " " << c.slice.right);
        CSRTByteArray *parent = Bits("01011001");
        Put(H(1), parent);
        SetRange(H(10), c.slice.left, c.slice.direction, c.slice.right);
        // The Clear forms zero the slot just before their destination: here H(4) for H(5), as
        // later H(4) for H(5) and H(20) for H(21).
        SetInt(H(4), 5);
        Program p(*home);
        p.Add<CSTripleCode>(CSOp_MakeSliceClear, H(5), H(1), H(10));
        p.Add<CSMiscCode>(CSOp_End);
        EXPECT_EQ(KindOfRun(p), c.kind);
        if (c.kind >= 0) {
            EXPECT_TRUE(rttest::Contains(Output(), c.text));
            EXPECT_EQ(parent->GetRefCnt(), 1) << "no view was made";
        } else {
            EXPECT_EQ(Int(H(4)), 0);
            const CSRTArray *slice = ArrayAt(H(5));
            EXPECT_EQ(BitsOf(slice), c.bits);
            // The parent is held by H(1) and by the slice view, which shares its elements.
            EXPECT_EQ(parent->GetRefCnt(), 2);
            Release({H(5)});
        }
        ClearOutput();
        CSError::ClearErrors();
        Release({H(1)});
    }
}

TEST_F(CSArrayElementTest, WholeRangeSliceIsTheArrayAndWritesReachTheParent)
{
    CSRTByteArray *parent = Bits("0000", {3, -1, 0});
    Put(H(1), parent);
    // The full range 3 downto 0 yields the parent itself, not a new view.
    SetRange(H(10), 3, -1, 0);
    SetRange(H(13), 2, -1, 1);
    SetInt(H(20), 1);
    SetInt(H(21), 1);
    Program p(*home);
    p.Add<CSTripleCode>(CSOp_MakeSlice, H(5), H(1), H(10));
    p.Add<CSTripleCode>(CSOp_MakeSlice, H(6), H(1), H(13));
    // The slice keeps the parent's indexes, so index 1 of 2 downto 1 is parent position 3 - 1 = 2.
    p.Add<CSTripleCode>(CSOp_IndexByteWrite1, H(20), H(6), H(21));
    p.Add<CSMiscCode>(CSOp_End);
    p.Run();
    EXPECT_EQ(ArrayAt(H(5)), parent);
    EXPECT_EQ(BitsOf(parent), "0010") << "element 1 of 3 downto 0 is at position 2";
    // Three references: H(1), the whole-range slice and the partial slice.
    EXPECT_EQ(parent->GetRefCnt(), 3);
    // The slices are released before the parent slot.
    Release({H(6), H(5), H(1)});
}

TEST_F(CSArrayElementTest, AliasesReRangeWithoutCopyingAndCheckLengths)
{
    // Two dimensions, 0 to 1 by 0 to 2, holding 1 to 6 row by row.
    CSRTIntArray *array = rttest::Ints({{0, 1, 1}, {0, 1, 2}}, {1, 2, 3, 4, 5, 6});
    Put(H(1), array);
    // H(10) holds the number of new ranges, 2, and the ranges follow at H(11) and H(14), three
    // slots each; changing the one at H(14) later makes the mismatch name dimension 2.
    SetInt(H(10), 2);
    SetRange(H(11), 5, -1, 4);
    SetRange(H(14), 1, 1, 3);
    SetInt(H(20), 4);
    SetInt(H(21), 3);
    Program p(*home);
    p.Add<CSTripleCode>(CSOp_MakeAlias, H(2), H(1), H(10));
    // In 5 downto 4 by 1 to 3, index 4 is row 1 and index 3 is column 2, so position 1 * 3 + 2 =
    // 5, holding 6.
    p.Add<CSQuadCode>(CSOp_IndexWord2, H(3), H(2), H(20), H(21)); // (4, 3): position 5
    p.Add<CSMiscCode>(CSOp_End);
    p.Run();
    const CSRTArray *alias = ArrayAt(H(2));
    EXPECT_EQ(alias->GetData(), array->GetData()) << "the same elements";
    EXPECT_TRUE(rttest::Is(alias->GetRange()[0], 5, -1, 4));
    EXPECT_EQ(Int(H(3)), 6);
    Release({H(2)});

    // Four values in the second dimension against the array's three.
    SetRange(H(14), 1, 1, 4); // 4 values where the array has 3
    Program mismatch(*home);
    mismatch.Add<CSTripleCode>(CSOp_MakeAlias, H(2), H(1), H(10));
    mismatch.Add<CSMiscCode>(CSOp_End);
    EXPECT_EQ(KindOfRun(mismatch), CSSimException::SizeMismatch);
    EXPECT_TRUE(rttest::Contains(
        Output(), "Destination array size of 4 at dimension 2 does not match source array size "
                  "of 3"));
    // No alias was made, so the reference count is unchanged.
    EXPECT_EQ(array->GetRefCnt(), 1);

    // From a slice in a stack slot, which only the alias would have released: the mismatch
    // releases it.
    array->Ref();
    CSFrameSlot::SetObject(home->GetVarData() - 1, array);
    Program fromSlice(*home);
    fromSlice.Add<CSTripleCode>(CSOp_MakeAlias, H(2), At(*home, -1), H(10));
    fromSlice.Add<CSMiscCode>(CSOp_End);
    EXPECT_EQ(KindOfRun(fromSlice), CSSimException::SizeMismatch);
    EXPECT_EQ(array->GetRefCnt(), 1);
    // The failed alias released the slot's reference and cleared the slot.
    EXPECT_EQ(*(home->GetVarData() - 1), 0U);
    Release({H(1)});
}

TEST_F(CSArrayElementTest, CompositeElementsAreSharedOnReadAndCopiedOnWrite)
{
    // A composite array over 0 to 1 whose elements are bit arrays, set just below.
    auto *rows = static_cast<CSRTCompositeArray *>(
        CSRTArray::MakeNewComposite(1, rttest::Ranges({{0, 1, 1}}), 0, CSRTData_Array));
    rows->SetComposite(0, Bits("10"));
    rows->SetComposite(1, Bits("01"));
    Put(H(1), rows);
    Put(H(2), Bits("11"));
    SetInt(H(10), 1);
    SetInt(H(4), 9);
    Program p(*home);
    // Reads element 1 into H(5) by sharing the object and zeroes H(4).
    p.Add<CSTripleCode>(CSOp_IndexCompositeClear1, H(5), H(1), H(10));
    // Copies H(2)'s "11" into element 1's existing object rather than replacing it, so the reader
    // in H(5) sees the new bits.
    p.Add<CSTripleCode>(CSOp_IndexCompositeWrite1, H(2), H(1), H(10));
    // Reads storage position 1, the same element, into H(6), sharing it too.
    p.Add<CSTripleCode>(CSOp_PosComposite, H(6), H(1), H(10));
    p.Add<CSMiscCode>(CSOp_End);
    p.Run();
    EXPECT_EQ(ArrayAt(H(5)), rows->GetComposite(1));
    EXPECT_EQ(Int(H(4)), 0);
    // The element object is held by the array, H(5) and H(6).
    EXPECT_EQ(rows->GetComposite(1)->GetRefCnt(), 3) << "the array and two readers";
    EXPECT_EQ(BitsOf(ArrayAt(H(5))), "11") << "the write copied into the element in place";
    Release({H(5), H(6), H(2), H(1)});
}

TEST_F(CSArrayElementTest, PositionFormsDoNotCheck)
{
    Put(H(1), Bits("0110"));
    // Over 9 downto 7, so the position 2 read below is not itself a valid index, yet no error is
    // raised.
    Put(H(2), rttest::Ints({{9, -1, 7}}, {-5, 6, 7}));
    SetInt(H(10), 2);
    SetInt(H(11), 1);
    Program p(*home);
    // Position 2 of "0110" is '1'.
    p.Add<CSTripleCode>(CSOp_PosByte, H(3), H(1), H(10));
    // Position 1 already holds 1, so the bits stay "0110".
    p.Add<CSTripleCode>(CSOp_PosByteWrite, H(11), H(1), H(11) /* position 1 := 1 */);
    p.Add<CSTripleCode>(CSOp_PosWord, H(4), H(2), H(10));
    // The direct form reads position 0, the leftmost element, -5.
    p.Add<CSCodeIndex1DimDirect>(0, H(5), H(2));
    p.Add<CSMiscCode>(CSOp_End);
    p.Run();
    EXPECT_EQ(Int(H(3)), 1);
    EXPECT_EQ(BitsOf(ArrayAt(H(1))), "0110");
    EXPECT_EQ(Int(H(4)), 7);
    EXPECT_EQ(Int(H(5)), -5);
    Release({H(1), H(2)});
}

TEST_F(CSArrayElementTest, RecordFieldsByKind)
{
    kerneltest::TestType *bv2 = kit.Array("bv2", bit, {natural}, {{0, 1, 1}});
    kerneltest::TestType *real = kit.Type("real");
    real->SetKind(CSType::CSTypeReal);
    kerneltest::TestType *rec =
        kit.Record("rec", {{"b", bit}, {"i", integer}, {"r", real}, {"v", bv2}});
    // Fields 0 to 3 are b, i, r and v, in declaration order.
    CSRTRecord *record = CSRTRecord::MakeNewComposite(rec, nullptr, nullptr, nullptr, nullptr);
    Put(H(1), record);
    SetInt(H(10), 1);
    SetInt(H(11), -7);
    SetReal(H(12), 2.5);
    Put(H(14), Bits("11"));
    Program p(*home);
    p.Add<CSCodeRecordField>(CSOp_FieldWordWrite, 0, H(10), H(1));
    p.Add<CSCodeRecordField>(CSOp_FieldWordWrite, 1, H(11), H(1));
    p.Add<CSCodeRecordField>(CSOp_FieldWideWrite, 2, H(12), H(1));
    p.Add<CSCodeRecordField>(CSOp_FieldCompositeWrite, 3, H(14), H(1));
    p.Add<CSCodeRecordField>(CSOp_FieldWord, 0, O(0), H(1));
    p.Add<CSCodeRecordField>(CSOp_FieldWord, 1, O(1), H(1));
    p.Add<CSCodeRecordField>(CSOp_FieldWide, 2, O(2), H(1));
    p.Add<CSCodeRecordField>(CSOp_FieldCompositeClear, 3, H(21), H(1));
    p.Add<CSMiscCode>(CSOp_End);
    // Zeroed by FieldCompositeClear, whose destination H(21) follows it.
    SetInt(H(20), 3);
    // Taken before the run: the composite write copies into this field object in place, so the
    // later read must yield the same object.
    const CSRTComposite *field = record->GetCompositeField(3);
    p.Run();
    EXPECT_EQ(Int(O(0)), 1);
    EXPECT_EQ(Int(O(1)), -7);
    EXPECT_EQ(Real(O(2)), 2.5);
    EXPECT_EQ(ArrayAt(H(21)), field) << "the field keeps its value object";
    EXPECT_EQ(BitsOf(ArrayAt(H(21))), "11");
    EXPECT_EQ(Int(H(20)), 0);
    // The field object is held by the record and by H(21).
    EXPECT_EQ(field->GetRefCnt(), 2);
    Release({H(21), H(14), H(1)});
}

TEST_F(CSArrayElementTest, ConstrainedObjectsShareSlideOrCopyTheirValue)
{
    kerneltest::TestType *bv8 = kit.Array("bv8", bit, {natural}, {{7, -1, 0}});
    kerneltest::TestType *bv4 = kit.Array("bv4", bit, {natural}, {{1, 1, 4}});
    CSVariable variable("v", bv8);
    CSConstant constant("c", bv4);
    // From a temporary holding the only reference: a view with the declared range.
    CSRTByteArray *value = Bits("10000000");
    CSFrameSlot::SetObject(home->GetVarData() - 1, value);
    // From another variable: a copy.
    Put(H(1), Bits("00000011", {7, -1, 0}));
    Put(H(2), Bits("101"));
    Program p(*home);
    // Stack slot -1 holds the only reference, so the object takes it over as a view with the
    // declared range instead of copying.
    p.Add<CSCodeCreateCArray>(CSOp_CreateCArray, H(3), At(*home, -1), &variable);
    // H(1) keeps its array, so the new object is a copy.
    p.Add<CSCodeCreateCArray>(CSOp_CreateCArray, H(4), H(1), &variable);
    p.Add<CSCodeCreateCArray>(CSOp_CreateCArray, H(5), H(5), bv4); // the type's default
    p.Add<CSMiscCode>(CSOp_End);
    p.Run();
    const CSRTArray *slid = ArrayAt(H(3));
    EXPECT_TRUE(rttest::Is(slid->GetRange()[0], 7, -1, 0));
    EXPECT_EQ(slid->GetData(), value->GetData()) << "slid, not copied";
    EXPECT_EQ(value->GetRefCnt(), 1) << "the view holds the temporary's reference";
    EXPECT_NE(ArrayAt(H(4)), ArrayAt(H(1)));
    EXPECT_EQ(BitsOf(ArrayAt(H(4))), "00000011");
    EXPECT_EQ(BitsOf(ArrayAt(H(5))), "0000");
    // A constant of 4 elements from 3: the size mismatch, the destination untouched.
    SetInt(H(6), 0);
    Program mismatch(*home);
    // The constant's type has 4 elements; H(2) holds 3.
    mismatch.Add<CSCodeCreateCArray>(CSOp_CreateCArray, H(6), H(2), &constant);
    mismatch.Add<CSMiscCode>(CSOp_End);
    EXPECT_EQ(KindOfRun(mismatch), CSSimException::SizeMismatch);
    EXPECT_TRUE(rttest::Contains(
        Output(), "Destination array size of 4 at dimension 1 does not match source array size "
                  "of 3"));
    EXPECT_EQ(Int(H(6)), 0);
    Release({H(3), H(4), H(5), H(1), H(2)});
}

TEST_F(CSArrayElementTest, UnconstrainedObjectsPortsAndRecords)
{
    kerneltest::TestType *bv = kit.Type("bit_vector");
    // Unconstrained, so objects of this type take their range from their initial value.
    bv->SetKind(CSType::CSTypeArray | CSType::CSTypeUnConstrained);
    bv->element = bit;
    kerneltest::TestType *pair = kit.Record("pair", {{"a", integer}, {"b", bit}});
    CSVariable variable("v", bv);
    CSVariable parameter("p", bv);
    // A subprogram parameter shares the value instead of copying it.
    parameter.MakeSubprogParam();
    CSPort portObject("port", bv, static_cast<CSPortMode>(CSMode_In),
                      static_cast<CSSignalGuardKind>(0));
    CSPort *port = &portObject;
    CSVariable record("r", pair);

    CSRTByteArray *held = Bits("1100");
    Put(H(1), held);
    CSRTByteArray *temporary = Bits("0011");
    // The stack slot holds the only reference, which the port object takes over; the count stays 1
    // after the run.
    CSFrameSlot::SetObject(home->GetVarData() - 1, temporary);
    CSRTRecord *source = CSRTRecord::MakeNewComposite(pair, nullptr, nullptr, nullptr, nullptr);
    // Field 0, a, is set to 42 so the copy can be told from the default record.
    CSFrameSlot::SetInt(source->GetField(0), 42);
    Put(H(2), source);
    Program p(*home);
    p.Add<CSCodeCreateCArray>(CSOp_CreateUCArray, H(3), H(1), &variable);    // a copy
    p.Add<CSCodeCreateCArray>(CSOp_CreateUCArray, H(4), H(1), &parameter);   // shared
    p.Add<CSCodeCreateCArray>(CSOp_CreateUCPort, H(5), At(*home, -1), port); // taken over
    p.Add<CSCodeCreateCArray>(CSOp_CreateRecord, H(6), H(2), &record);       // a copy
    p.Add<CSCodeCreateCArray>(CSOp_CreateRecord, H(7), H(7), pair);          // the default
    p.Add<CSMiscCode>(CSOp_End);
    p.Run();
    EXPECT_NE(ArrayAt(H(3)), held);
    EXPECT_EQ(BitsOf(ArrayAt(H(3))), "1100");
    EXPECT_EQ(ArrayAt(H(4)), held);
    EXPECT_EQ(held->GetRefCnt(), 2);
    EXPECT_EQ(ArrayAt(H(5)), temporary);
    EXPECT_EQ(temporary->GetRefCnt(), 1);
    EXPECT_NE(RecordAt(H(6)), source);
    EXPECT_EQ(CSFrameSlot::GetInt(RecordAt(H(6))->GetField(0)), 42);
    // The default record takes INTEGER's left bound for field a.
    EXPECT_EQ(CSFrameSlot::GetInt(RecordAt(H(7))->GetField(0)), -2147483647 - 1)
        << "the left bound of INTEGER";
    // A variable is no port.
    Program notPort(*home);
    notPort.Add<CSCodeCreateCArray>(CSOp_CreateUCPort, H(8), H(1), &variable);
    notPort.Add<CSMiscCode>(CSOp_End);
    // The harness turns the run's fatal exit into ExitCalled.
    EXPECT_THROW(notPort.Run(), korvantest::ExitCalled);
    EXPECT_TRUE(rttest::Contains(Output(), "Invalid unconstr. array?"));
    Release({H(3), H(4), H(5), H(6), H(7), H(1), H(2)});
}

TEST_F(CSArrayElementTest, FilledObjectsAndFills)
{
    kerneltest::TestType *logic = kit.StdLogic();
    kerneltest::TestType *slv = kit.Array("slv", logic, {natural}, {{3, -1, 0}});
    // The fill value 3 gives four 3s in the second object, which is created after the fill of the
    // first.
    SetInt(H(1), 3); // '1'
    SetInt(H(2), 0x104);
    // A null range 1 to 0, so the fill below has no element to write.
    Put(H(3), rttest::Ints({{1, 1, 0}}, {}));
    SetInt(H(4), 7);
    Program p(*home);
    // Creates a 3 downto 0 array with each element set from H(1); the fill that follows then sets
    // each to 4.
    p.Add<CSCodeCreateCArray>(CSOp_CreateFilledArray, H(5), H(1), slv);
    p.Add<CSDoubleCode>(CSOp_FillArray, H(5), H(2)); // the low byte: 4
    p.Add<CSDoubleCode>(CSOp_FillArray, H(3), H(4)); // nothing to fill
    p.Add<CSCodeCreateCArray>(CSOp_CreateFilledArray, H(6), H(1), slv);
    p.Add<CSMiscCode>(CSOp_End);
    p.Run();
    EXPECT_EQ(rttest::TextOf(ArrayAt(H(5))), std::string(4, '\x04'));
    EXPECT_EQ(rttest::TextOf(ArrayAt(H(6))), std::string(4, '\x03'));
    // The fill leaves the null array at size 0.
    EXPECT_EQ(ArrayAt(H(3))->GetSize(), 0);
    Release({H(3), H(5), H(6)});
}

} // namespace
