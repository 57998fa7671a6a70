// Whole array and record values: element-wise logic, equality and array order with their
// fused branches, concatenation, shifts and rotations, composite references between
// slots, interning, and a program whose reference counts must balance.
#include <gtest/gtest.h>

#include <string>

#include "CompositeVMKit.h"
#include "VhdlVM/CSRTKernel.h"

namespace {

using namespace vmtest;

class CSCompositeValueTest : public CompositeVMTest {
protected:
    // An array type whose index subtype's range (the left bound and direction of every
    // concatenation result) is left dir right, elaborated as a dimension table.
    const CSType *ConcatType(int left, int direction, int right)
    {
        // The dimension triple is left, direction, right, so ConcatType(7, -1, 0) gives an index
        // subtype of 7 downto 0, and every concatenation result of that type starts at 7 and
        // counts down.
        return kit.Array("bit_vector", bit, {natural}, {{left, direction, right}});
    }
};

TEST_F(CSCompositeValueTest, ElementWiseLogicMakesANewArrayWithTheLeftOperandsRange)
{
    struct Case {
        int opcode;
        const char *a, *b, *expected;
    };
    // Each expected value is the bitwise result over 1100 and 1010, e.g. NAND gives not 1000,
    // which is 0111. The last case runs two null arrays through ArrayAnd, and ArrayNot ignores b.
    const Case cases[] = {
        {CSOp_ArrayAnd, "1100", "1010", "1000"},  {CSOp_ArrayOr, "1100", "1010", "1110"},
        {CSOp_ArrayNand, "1100", "1010", "0111"}, {CSOp_ArrayNor, "1100", "1010", "0001"},
        {CSOp_ArrayXor, "1100", "1010", "0110"},  {CSOp_ArrayXnor, "1100", "1010", "1001"},
        {CSOp_ArrayNot, "1100", "", "0011"},      {CSOp_ArrayAnd, "", "", ""},
    };
    // Each case runs once with each form of the destination In(longForm, 0), and the checks are
    // the same for both.
    for (bool longForm : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.opcode << " " << c.a << " " << c.b);
            // The left operand is 7 downto 8-len, e.g. 7 downto 4 for four bits, and the right one
            // ascends from 3. The two directions differ, so the result's range can only have come
            // from the left operand.
            Put(H(1), Bits(c.a, {7, -1, 8 - static_cast<int>(std::string(c.a).size())}));
            Put(H(2), Bits(c.b, {3, 1, 2 + static_cast<int>(std::string(c.b).size())}));
            Program p(*home);
            if (c.opcode == CSOp_ArrayNot)
                p.Add<CSCodeUnaryOp>(c.opcode, In(longForm, 0), H(1));
            else
                p.Add<CSCodeBinaryOp>(c.opcode, In(longForm, 0), H(1), H(2));
            p.Add<CSMiscCode>(CSOp_End);
            p.Run();
            const CSRTArray *result = ArrayAt(In(longForm, 0));
            EXPECT_EQ(BitsOf(result), c.expected);
            const int n = static_cast<int>(std::string(c.expected).size());
            // For four bits the expected range is 7, -1, 4. For the null case n is 0, so the
            // expected triple is 7, 0, 8.
            EXPECT_TRUE(rttest::Is(result->GetRange()[0], 7, n ? -1 : 0, 8 - n));
            // The result is a new array, and its only reference is the one held by the destination
            // slot.
            EXPECT_EQ(result->GetRefCnt(), 1);
            Release({In(longForm, 0), H(1), H(2)});
        }
    }
}

TEST_F(CSCompositeValueTest, LogicOnArraysOfDifferentLengthsIsASizeMismatch)
{
    Put(H(1), Bits("1010"));
    Put(H(2), Bits("10101"));
    // The destination is preset to 77 so the check after the failed run can tell it was never
    // written.
    SetInt(H(0), 77);
    Program p(*home);
    p.Add<CSCodeBinaryOp>(CSOp_ArrayAnd, H(0), H(1), H(2));
    p.Add<CSMiscCode>(CSOp_End);
    // KindOfRun runs the program and returns the kind of the CSSimException it ended with.
    EXPECT_EQ(KindOfRun(p), CSSimException::SizeMismatch);
    EXPECT_TRUE(rttest::Contains(Output(), "CSSIM0005"));
    EXPECT_EQ(Int(H(0)), 77) << "the destination keeps its value";
    Release({H(1), H(2)});
}

TEST_F(CSCompositeValueTest, ComparisonsFollowArrayOrderAndBranchesAgree)
{
    struct Case {
        const char *a, *b;
        bool eq, lt;
    };
    // Texts as byte arrays: "abc" > "ab", "ab" < "abc", two null arrays are equal, and
    // bytes compare unsigned.
    const Case cases[] = {
        {"abc", "ab", false, false}, {"ab", "abc", false, true}, {"", "", true, false},
        {"ab", "ab", true, false},   {"b", "abc", false, false}, {"\x7f", "\x80", false, true},
    };
    const int compares[] = {CSOp_ArrayEq, CSOp_ArrayNe, CSOp_ArrayLt,
                            CSOp_ArrayLe, CSOp_ArrayGt, CSOp_ArrayGe};
    const int jumps[] = {CSOp_JumpArrayEq, CSOp_JumpArrayNe, CSOp_JumpArrayLt,
                         CSOp_JumpArrayLe, CSOp_JumpArrayGt, CSOp_JumpArrayGe};
    for (const Case &c : cases) {
        // The table follows the order of compares and jumps: =, /=, <, <=, >, >=. For "abc"
        // against "ab", eq and lt are both false, so only /=, > and >= hold.
        const bool expected[] = {c.eq, !c.eq, c.lt, c.lt || c.eq, !c.lt && !c.eq, !c.lt};
        Put(H(1), rttest::Bytes(c.a, {1, 1, static_cast<int>(std::string(c.a).size())}));
        // The operands get opposite ranges, 1 to len and 9 downto 10-len, so only the elements and
        // their count can decide the outcome.
        Put(H(2), rttest::Bytes(c.b, {9, -1, 10 - static_cast<int>(std::string(c.b).size())}));
        // The same k picks the value opcode and the fused jump of the same relation, so the stored
        // result and the branch taken must agree.
        for (int k = 0; k < 6; ++k) {
            SCOPED_TRACE(testing::Message() << "'" << c.a << "' op " << k << " '" << c.b << "'");
            Program p(*home);
            p.Add<CSCodeBinaryOp>(compares[k], H(0), H(1), H(2));
            CSCodeLabel *taken = p.NewLabel();
            // The fused jump compares the same two slots and goes to taken when its relation
            // holds.
            p.Add<CSCodeCondJumpBinary>(jumps[k], H(1), H(2), taken);
            // On fall-through H(3) gets H(10), which is 0. On the jump it gets H(11), which is 1.
            // H(3) thus records which way the branch went.
            p.Add<CSCodeUnaryOp>(CSOp_Move, H(3), H(10)); // fell through
            p.Add<CSMiscCode>(CSOp_End);
            p.Place(taken);
            p.Add<CSCodeUnaryOp>(CSOp_Move, H(3), H(11)); // jumped
            p.Add<CSMiscCode>(CSOp_End);
            // The two source values are set after the program is built but before it runs, which
            // is the only time they are read.
            SetInt(H(10), 0);
            SetInt(H(11), 1);
            p.Generate(0);
            p.Run();
            EXPECT_EQ(Int(H(0)), expected[k] ? 1 : 0);
            EXPECT_EQ(Int(H(3)), expected[k] ? 1 : 0) << p.Disassembly();
        }
        Release({H(1), H(2)});
    }
}

TEST_F(CSCompositeValueTest, RecordEqualityIsTheValuesOwnTest)
{
    // The record type has an integer field a and a bit field b. Each field is written as an int
    // slot by make.
    kerneltest::TestType *pair = kit.Record("pair", {{"a", integer}, {"b", bit}});
    auto make = [&](int a, int b) {
        CSRTRecord *record = CSRTRecord::MakeNewComposite(pair, nullptr, nullptr, nullptr, nullptr);
        CSFrameSlot::SetInt(record->GetField(0), a);
        CSFrameSlot::SetInt(record->GetField(1), b);
        return record;
    };
    // With b = 1 both records are 5, 1 and equal. With b = 0 they differ only in the last field.
    for (const auto &[b, equal] : {std::pair{1, true}, std::pair{0, false}}) {
        Put(H(1), make(5, 1));
        Put(H(2), make(5, b));
        Program p(*home);
        p.Add<CSCodeBinaryOp>(CSOp_RecordEq, H(0), H(1), H(2));
        p.Add<CSCodeBinaryOp>(CSOp_RecordNe, H(3), H(1), H(2));
        p.Add<CSMiscCode>(CSOp_End);
        p.Run();
        EXPECT_EQ(Int(H(0)), equal ? 1 : 0);
        EXPECT_EQ(Int(H(3)), equal ? 0 : 1);
        Release({H(1), H(2)});
    }
}

TEST_F(CSCompositeValueTest, ConcatenationTakesItsRangeFromTheIndexSubtype)
{
    struct Case {
        int opcode;
        const char *a, *b; // an element is one character
        int left, direction;
        const char *expected;
    };
    const Case cases[] = {
        {CSOp_ConcatArrays, "10", "011", 7, -1, "10011"},
        {CSOp_ConcatArrays, "1", "0", 0, 1, "10"},
        {CSOp_ConcatArrayElement, "10", "1", 7, -1, "101"},
        {CSOp_ConcatElementArray, "0", "11", 0, 1, "011"},
        {CSOp_ConcatElements, "1", "0", 5, 1, "10"},
    };
    for (bool longForm : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.opcode << " " << c.a << " & " << c.b);
            // Ascending cases get the subtype left to 100 and descending ones left downto 0. The
            // case's left bound and direction are then the ones the result must carry.
            const CSType *type = ConcatType(c.left, c.direction, c.direction > 0 ? 100 : 0);
            // Which operands are arrays follows from the opcode: ConcatArrays has two arrays,
            // ArrayElement has the array on the left, and ElementArray has it on the right.
            const bool arrayA =
                c.opcode == CSOp_ConcatArrays || c.opcode == CSOp_ConcatArrayElement;
            const bool arrayB =
                c.opcode == CSOp_ConcatArrays || c.opcode == CSOp_ConcatElementArray;
            if (arrayA)
                Put(H(1), Bits(c.a, {3, 1, 2 + static_cast<int>(std::string(c.a).size())}));
            else
                SetInt(H(1), c.a[0] == '1');
            if (arrayB)
                Put(H(2), Bits(c.b, {9, -1, 10 - static_cast<int>(std::string(c.b).size())}));
            else
                SetInt(H(2), c.b[0] == '1');
            Program p(*home);
            p.Add<CSCodeConcat>(c.opcode, In(longForm, 0), H(1), H(2), type);
            p.Add<CSMiscCode>(CSOp_End);
            p.Generate();
            // The generated words are walked with the opcode table, which must succeed for every
            // concat opcode in both destination forms.
            EXPECT_TRUE(WalkByTable(p.Code(), p.Words())) << p.Disassembly();
            p.Run();
            const CSRTArray *result = ArrayAt(In(longForm, 0));
            EXPECT_EQ(BitsOf(result), c.expected);
            const int n = static_cast<int>(std::string(c.expected).size());
            // For "10" & "011" with left 7 and direction -1, n is 5, so the result must be 7
            // downto 3. The operands' own ranges, 3 to 4 and 9 downto 7, play no part.
            EXPECT_TRUE(rttest::Is(result->GetRange()[0], c.left, c.direction,
                                   c.left + c.direction * (n - 1)));
            // Only the slots that hold arrays are released. An element operand is a plain int with
            // no reference.
            Release({In(longForm, 0)});
            if (arrayA)
                Release({H(1)});
            if (arrayB)
                Release({H(2)});
        }
    }
}

TEST_F(CSCompositeValueTest, ConcatenationWithAnEmptyOperandSharesTheOther)
{
    const CSType *type = ConcatType(0, 1, 100);
    // The non-null operand has its own range, 4 downto 3, which differs from the result type's
    // subtype of 0 to 100.
    CSRTByteArray *ten = Bits("10", {4, -1, 3});
    Put(H(1), ten);
    // Range 1 to 0 is ascending with right below left, so this array has no elements.
    Put(H(2), Bits("", {1, 1, 0}));
    Program p(*home);
    p.Add<CSCodeConcat>(CSOp_ConcatArrays, H(0), H(1), H(2), type);
    p.Add<CSCodeConcat>(CSOp_ConcatArrays, H(3), H(2), H(1), type);
    p.Add<CSMiscCode>(CSOp_End);
    p.Run();
    EXPECT_EQ(ArrayAt(H(0)), ten) << "\"10\" & \"\" is the left operand itself";
    EXPECT_EQ(ArrayAt(H(3)), ten);
    // Three references: H(1), and H(0) and H(3) from the two concatenations. No copy was made in
    // either order.
    EXPECT_EQ(ten->GetRefCnt(), 3);
    EXPECT_TRUE(rttest::Is(ten->GetRange()[0], 4, -1, 3)) << "its own range stays";
    Release({H(0), H(3), H(1), H(2)});
}

TEST_F(CSCompositeValueTest, ShiftsAndRotationsKeepTheRange)
{
    struct Case {
        int opcode;
        const char *a;
        int n;
        const char *expected;
    };
    // Worked cases on 1011. sll 1 gives 0110. sll -1 acts as srl 1 and gives 0101. sla 1 refills
    // with the rightmost bit, giving 0111, and sra 1 with the leftmost, giving 1101. rol 5 equals
    // rol 1 for four elements. ror -1 equals rol 1. rol -6 equals ror 2 and gives 1110. A count of
    // -2147483647 - 1 shifts everything out.
    const Case cases[] = {
        {CSOp_Sll, "1011", 1, "0110"},  {CSOp_Srl, "1011", 1, "0101"},
        {CSOp_Sll, "1011", -1, "0101"}, {CSOp_Sll, "1011", 9, "0000"},
        {CSOp_Sla, "1011", 1, "0111"},  {CSOp_Sra, "1011", 1, "1101"},
        {CSOp_Sra, "0011", 2, "0000"},  {CSOp_Rol, "1011", 5, "0111"},
        {CSOp_Ror, "1011", -1, "0111"}, {CSOp_Ror, "1011", 1, "1101"},
        {CSOp_Rol, "1011", -6, "1110"}, {CSOp_Srl, "1011", -2147483647 - 1, "0000"},
    };
    for (bool longForm : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.opcode << " " << c.a << " by " << c.n);
            // Every operand is 8 downto 5, and the result must keep exactly that range.
            Put(H(1), Bits(c.a, {8, -1, 5}));
            SetInt(H(2), c.n);
            Program p(*home);
            p.Add<CSCodeBinaryOp>(c.opcode, In(longForm, 0), H(1), H(2));
            p.Add<CSMiscCode>(CSOp_End);
            p.Run();
            EXPECT_EQ(BitsOf(ArrayAt(In(longForm, 0))), c.expected);
            EXPECT_TRUE(rttest::Is(ArrayAt(In(longForm, 0))->GetRange()[0], 8, -1, 5));
            EXPECT_EQ(BitsOf(ArrayAt(H(1))), c.a) << "the operand is unchanged";
            Release({In(longForm, 0), H(1)});
        }
    }
    // A count of 0 (or a rotation by the length) is the operand itself.
    for (const auto &[opcode, n] : {std::pair{CSOp_Sll, 0}, std::pair{CSOp_Rol, 4}}) {
        CSRTByteArray *a = Bits("1011");
        Put(H(1), a);
        SetInt(H(2), n);
        Program p(*home);
        p.Add<CSCodeBinaryOp>(opcode, H(0), H(1), H(2));
        p.Add<CSMiscCode>(CSOp_End);
        p.Run();
        EXPECT_EQ(ArrayAt(H(0)), a);
        // No new array is made: H(0) and H(1) share the operand, so its count is 2.
        EXPECT_EQ(a->GetRefCnt(), 2);
        Release({H(0), H(1)});
    }
}

TEST_F(CSCompositeValueTest, ReferenceMovesCountOnlyForFrameSources)
{
    CSRTByteArray *value = Bits("1");
    Put(H(1), value);
    SetInt(H(4), 99);
    // A temporary below the frame base hands its reference over.
    CSFrameSlot::SetObject(home->GetVarData() - 2, value);
    // This Ref is the reference held by the temporary slot below the frame base, so the count is 2
    // before the run.
    value->Ref();
    Program p(*home);
    // A move from a frame slot adds a reference, because H(1) keeps its own.
    p.Add<CSCodeUnaryOp>(CSOp_CompositeMove, H(2), H(1));
    // The source at offset -2 lies below the frame base. Its reference passes to H(3) without a
    // new count.
    p.Add<CSCodeUnaryOp>(CSOp_CompositeMove, H(3), At(*home, -2));
    // This move also zeroes the slot just below its destination, which is H(4), preset to 99.
    p.Add<CSCodeUnaryOp>(CSOp_CompositeMoveClear, H(5), H(1));
    p.Add<CSMiscCode>(CSOp_End);
    p.Run();
    EXPECT_EQ(ArrayAt(H(2)), value);
    EXPECT_EQ(ArrayAt(H(3)), value);
    EXPECT_EQ(ArrayAt(H(5)), value);
    EXPECT_EQ(Int(H(4)), 0) << "the slot below the destination is cleared";
    EXPECT_EQ(value->GetRefCnt(), 4) << "1 and 2 from the frame, 3 taken over from the temporary";
    Release({H(1), H(2), H(3), H(5)});
}

TEST_F(CSCompositeValueTest, InterningReturnsTheEqualArrayAlreadyThere)
{
    Put(H(1), Bits("1011"));
    Put(H(2), Bits("1011"));
    *SlotOf(H(3)) = 0;
    Program p(*home);
    p.Add<CSSingleCode>(CSOp_InternArray, H(1));
    p.Add<CSSingleCode>(CSOp_InternArray, H(2));
    p.Add<CSSingleCode>(CSOp_InternArray, H(3)); // null: left alone
    p.Add<CSMiscCode>(CSOp_End);
    p.Run();
    // After interning, the second slot holds the array the first one put in the hash, not its own
    // equal copy.
    EXPECT_EQ(ArrayAt(H(1)), ArrayAt(H(2)));
    EXPECT_TRUE(ArrayAt(H(1))->IsHashed());
    EXPECT_EQ(*SlotOf(H(3)), 0u);
    Release({H(1), H(2)});
    // The kernel's array hash is global, so it is emptied here to keep interned arrays from
    // reaching other tests.
    CSRTKernel::ArrayHash.RemoveAll();
}

// A bit_vector is made, sliced, written through the slice, concatenated, compared and
// shifted; once the code has released its slots, every value is gone.
TEST_F(CSCompositeValueTest, ReferenceCountsBalanceOverAProgram)
{
    // This is the baseline of live heap objects. After the release program the count must return
    // to it.
    const long before = rttest::LiveHeapObjects();
    // The type bv8 is bit_vector 0 to 7. CreateFilledArray fills v with the '0' held in H(1),
    // giving 00000000.
    kerneltest::TestType *bv8 = kit.Array("bit_vector", bit, {natural}, {{0, 1, 7}});
    const CSType *result = ConcatType(0, 1, 100);
    SetInt(H(1), 0);          // the fill value '0'
    SetRange(H(10), 2, 1, 5); // the slice 2 to 5
    SetInt(H(13), 3);         // the index written through the slice
    SetInt(H(14), 1);         // '1'
    SetInt(H(15), 1);         // the shift count
    Program p(*home);
    p.Add<CSCodeCreateCArray>(CSOp_CreateFilledArray, H(2), H(1), bv8); // v
    // The slice is v(2 to 5). The later checks show that a write through s reaches v, so the slice
    // and v share their elements.
    p.Add<CSCodeBinaryOp>(CSOp_MakeSlice, H(3), H(2), H(10));           // s := v(2 to 5)
    // The source operand comes first here: H(14), which is '1', is written into s at the index in
    // H(13), 3. Index 3 of the slice is v(3), so v becomes 00010000.
    p.Add<CSCodeBinaryOp>(CSOp_IndexByteWrite1, H(14), H(3), H(13));    // s(3) := '1'
    // s is v(2 to 5), which reads 0100. v & s is therefore 00010000 & 0100, which gives
    // 000100000100 in the 0 to 100 result type.
    p.Add<CSCodeConcat>(CSOp_ConcatArrays, H(4), H(2), H(3), result);   // c := v & s
    // c begins with all of v and is longer, so v < c holds and H(5) gets 1.
    p.Add<CSCodeBinaryOp>(CSOp_ArrayLt, H(5), H(2), H(4));              // v < c
    p.Add<CSCodeBinaryOp>(CSOp_ArrayEq, H(6), H(3), H(3));              // s = s
    // c shifted left by one is 001000001000. H(8) then shares it, which is why the count below is
    // 2.
    p.Add<CSCodeBinaryOp>(CSOp_Sll, H(7), H(4), H(15));                 // c sll 1
    p.Add<CSCodeUnaryOp>(CSOp_CompositeMove, H(8), H(7));               // a second holder
    p.Add<CSMiscCode>(CSOp_End);
    p.Run();
    EXPECT_EQ(BitsOf(ArrayAt(H(2))), "00010000") << "the write through the slice reaches v";
    EXPECT_EQ(BitsOf(ArrayAt(H(4))), "000100000100");
    EXPECT_EQ(Int(H(5)), 1);
    EXPECT_EQ(Int(H(6)), 1);
    EXPECT_EQ(BitsOf(ArrayAt(H(7))), "001000001000");
    EXPECT_EQ(ArrayAt(H(7))->GetRefCnt(), 2);
    EXPECT_GT(rttest::LiveHeapObjects(), before);

    Program release(*home);
    // The slots are released in reverse order of making. Each release drops one reference and
    // zeroes its slot.
    for (int slot : {8, 7, 4, 3, 2})
        release.Add<CSSingleCode>(CSOp_ReleaseComposite, H(slot));
    release.Add<CSSingleCode>(CSOp_ReleaseComposite, H(2)); // a cleared slot: nothing
    release.Add<CSMiscCode>(CSOp_End);
    release.Run();
    for (int slot : {8, 7, 4, 3, 2})
        EXPECT_EQ(*SlotOf(H(slot)), 0u) << "a released slot is cleared, slot " << slot;
    // Every array made by the program, the slice included, is freed once its last slot is
    // released.
    EXPECT_EQ(rttest::LiveHeapObjects(), before);
}

} // namespace
