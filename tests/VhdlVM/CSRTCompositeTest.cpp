// Index ranges (null ranges, the length limit, index conversion), the size-mismatch
// report, reference counts and the failure kinds of the simulation exception.
#include <gtest/gtest.h>

#include "RuntimeTestKit.h"
#include "VhdlVM/CSRTComposite.h"
#include "VhdlVM/CSSimException.h"

namespace {

using rttest::Contains;
using rttest::Is;
using rttest::Ranges;

class CSRTRangeTest : public rttest::RuntimeTest {};

TEST_F(CSRTRangeTest, SetRangeGivesLengthOrANullRangeKeepingItsBounds)
{
    // Each case gives the bounds and direction passed in, then the expected GetDir and GetSize.
    struct Case {
        int left, direction, right;
        int dir, length;
    } cases[] = {
        {5, 1, 4, 0, 0},   {3, -1, 3, -1, 1}, {0, 1, 7, 1, 8},
        {7, -1, 0, -1, 8}, {0, -1, 7, 0, 0},  {1, 1, 16777215, 1, 16777215},
        {-5, 1, -1, 1, 5}, {2, 0, 9, 0, 0},   {-2147483647 - 1, 1, -2147483647 - 1, 1, 1},
    };
    for (const Case &c : cases) {
        // The bounds are kept as given, even for a null range. For example, 5 to 4, 0 downto 7 and
        // direction 0 each give direction 0 and length 0.
        CSRTRange range(c.left, c.direction, c.right);
        EXPECT_EQ(range.GetDir(), c.dir) << c.left << " " << c.direction << " " << c.right;
        EXPECT_EQ(range.GetSize(), c.length) << c.left << " " << c.direction << " " << c.right;
        EXPECT_EQ(range.GetLeft(), c.left);
        EXPECT_EQ(range.GetRight(), c.right);
    }
}

TEST_F(CSRTRangeTest, MoreThanTheLimitIsArrayTooBigWithTheWholeCount)
{
    // Counts are computed without overflow. For example, -2 to 2147483647 has 2147483647 + 2 + 1 =
    // 2147483650 elements, and the message shows that whole count.
    struct Case {
        int left, direction, right;
        const char *count;
    } cases[] = {
        {0, 1, 16777215, "16777216"},
        {-2147483647 - 1, 1, 2147483647, "4294967296"},
        {-2, 1, 2147483647, "2147483650"},
        {2147483647, -1, -2147483647 - 1, "4294967296"},
    };
    for (const Case &c : cases) {
        EXPECT_THROW(CSRTRange(c.left, c.direction, c.right), korvantest::ExitCalled);
        EXPECT_TRUE(Contains(Output(), std::string("Internal Error: ")));
        EXPECT_TRUE(Contains(Output(), std::string("Array too big (") + c.count +
                                           " elements). Max allowed = 16777215\n"));
        // Cleared so that the next case checks only its own output.
        ClearOutput();
    }
}

TEST_F(CSRTRangeTest, SetLengthKeepsTheLeftBound)
{
    CSRTRange range(1, 1, 5);
    // Length 0 makes the range null while keeping both bounds.
    range.SetLength(0);
    EXPECT_EQ(range.GetDir(), 0);
    EXPECT_EQ(range.GetSize(), 0);
    EXPECT_EQ(range.GetLeft(), 1);
    EXPECT_EQ(range.GetRight(), 5);
    range.SetLength(3); // a null range grows upwards
    EXPECT_TRUE(Is(range, 1, 1, 3));

    CSRTRange down(10, -1, 3);
    // 10 downto 3 cut to four elements gives 10 downto 7.
    down.SetLength(4);
    EXPECT_TRUE(Is(down, 10, -1, 7));

    CSRTRange empty(1, 1, 0); // the range of an empty line
    empty.SetLength(2);
    EXPECT_TRUE(Is(empty, 1, 1, 2));

    // One more than kMaxLength, 16777216, is refused as too big.
    EXPECT_THROW(empty.SetLength(CSRTRange::kMaxLength + 1), korvantest::ExitCalled);
    EXPECT_TRUE(Contains(Output(), "Array too big (16777216 elements)"));
}

TEST_F(CSRTRangeTest, ReverseInRangeAndMatch)
{
    CSRTRange range(0, 1, 7);
    // Swaps the bounds and flips the direction.
    range.Reverse();
    EXPECT_TRUE(Is(range, 7, -1, 0));
    EXPECT_TRUE(range.InRange(0));
    EXPECT_TRUE(range.InRange(7));
    EXPECT_FALSE(range.InRange(8));
    EXPECT_FALSE(range.InRange(-1));
    // Positions count from the left bound, so in 7 downto 0 index 7 is position 0.
    EXPECT_EQ(range.ZeroBasedPos(7), 0);
    EXPECT_EQ(range.ZeroBasedPos(0), 7);
    // Far-away values must not overflow into the range.
    EXPECT_FALSE(CSRTRange(2147483647, -1, 2147483640).InRange(-2147483647 - 1));

    CSRTRange null(5, 1, 4);
    // A null range holds nothing, not even its own bounds.
    for (int value : {3, 4, 5, 6})
        EXPECT_FALSE(null.InRange(value)) << value;

    // The triple ignores the length: 1 to 0 is null, direction 0.
    CSRTRawDiscreteRange raw{1, 0, 0};
    EXPECT_TRUE(CSRTRange(1, 1, 0).Match(&raw));
    CSRTRawDiscreteRange upward{1, 1, 0};
    EXPECT_FALSE(CSRTRange(1, 1, 0).Match(&upward));
    EXPECT_FALSE(Is(CSRTRange(1, 1, 4), 1, 1, 5));
}

TEST_F(CSRTRangeTest, ZeroBasedIndexIsRowMajor)
{
    // Two dimensions of 2 and 3 elements. For example, (2,1) gives 1 * 3 + 1 = 4, and an index
    // outside either range gives -1.
    CSRTRange *ranges = Ranges({{1, 1, 2}, {0, 1, 2}});
    struct Case {
        int i, j, position;
    } cases[] = {{1, 0, 0}, {1, 2, 2}, {2, 1, 4}, {2, 2, 5}, {3, 1, -1}, {0, 0, -1}, {1, 3, -1}};
    for (const Case &c : cases) {
        int indices[] = {c.i, c.j};
        EXPECT_EQ(CSRTRange::ZeroBasedIndex(ranges, indices, 2), c.position) << c.i << "," << c.j;
    }
    delete[] ranges;

    // A null dimension has no valid index, so every lookup gives -1.
    CSRTRange *withNull = Ranges({{1, 1, 2}, {5, 1, 4}});
    int indices[] = {1, 5};
    EXPECT_EQ(CSRTRange::ZeroBasedIndex(withNull, indices, 2), -1);
    delete[] withNull;
}

TEST_F(CSRTRangeTest, RangesFromFrameWords)
{
    // A count word, 2, followed by two triples: 0, 1, 3 and 7, -1, 4.
    const DWORD counted[] = {2, 0, 1, 3, static_cast<DWORD>(7), static_cast<DWORD>(-1), 4};
    int count = -1;
    // Called with count -1, the first word is read as the number of ranges and written back to
    // count.
    CSRTRange *ranges = CSRTRange::MakeRTRangeFromFrame(counted, count);
    ASSERT_EQ(count, 2);
    EXPECT_TRUE(Is(ranges[0], 0, 1, 3));
    EXPECT_TRUE(Is(ranges[1], 7, -1, 4));
    delete[] ranges;

    int one = 1;
    // Called with count 1 and the pointer at the first triple, the triple is read with no count
    // word before it.
    ranges = CSRTRange::MakeRTRangeFromFrame(counted + 1, one);
    EXPECT_TRUE(Is(ranges[0], 0, 1, 3));
    delete[] ranges;
}

TEST_F(CSRTRangeTest, SizeMismatchNamesTheFirstDimensionThatDiffers)
{
    // The first dimension matches; the second has 8 against 6 elements.
    CSRTRange *source = Ranges({{1, 1, 4}, {0, 1, 7}});
    CSRTRange *destination = Ranges({{1, 1, 4}, {0, 1, 5}});
    try {
        // Prints the error, counts it and throws a SizeMismatch simulation exception instead of
        // returning.
        CSRTRange::SizeMismatchError(source, destination, 2);
        ADD_FAILURE() << "returned";
    } catch (const CSSimException &e) {
        EXPECT_EQ(e.GetKind(), CSSimException::SizeMismatch);
        EXPECT_STREQ(e.what(), "Array operand sizes do not match");
    }
    EXPECT_EQ(Output(), "Error: CSSIM0005: Destination array size of 6 at dimension 2 does not "
                        "match source array size of 8\n");
    EXPECT_EQ(CSError::GetErrCount(), 1);
    ClearOutput();

    // Sizes that match are an internal error, since the function must only be called on a
    // mismatch.
    EXPECT_THROW(CSRTRange::SizeMismatchError(source, source, 2), korvantest::ExitCalled);
    EXPECT_TRUE(Contains(Output(), "Error: CSSIM0030: Internal error -- false "
                                   "size-mismatch-error\nInternal Error: "));
    EXPECT_TRUE(Contains(Output(), "Bug in size mismatch\n"));
    delete[] source;
    delete[] destination;
}

TEST_F(CSRTRangeTest, SimulationExceptionTexts)
{
    EXPECT_STREQ(CSSimException(CSSimException::RangeCheck).what(), "Subtype range check failed");
    EXPECT_STREQ(CSSimException(CSSimException::MissingReturn).what(),
                 "function returning without executing a RETURN statement");
    EXPECT_EQ(CSSimException(CSSimException::UserTerminate).GetErrorMessage(),
              "simulation terminated by the user");
    // Kinds with no text, such as 14 and -1, give an empty string.
    EXPECT_STREQ(CSSimException(14).what(), "");
    EXPECT_STREQ(CSSimException(-1).what(), "");
}

class CSRTCompositeTest : public rttest::RuntimeTest {};

TEST_F(CSRTCompositeTest, DerefOfTheLastReferenceDestroys)
{
    // Counts the objects on the run-time heap before the array is made.
    long before = rttest::LiveHeapObjects();
    CSRTByteArray *array = rttest::Bytes("abc");
    EXPECT_EQ(array->GetRefCnt(), 1);
    EXPECT_GT(rttest::LiveHeapObjects(), before) << "composites live on the run-time heap";
    // A balanced Ref and Deref leaves the count at 1, so the array survives.
    array->Ref();
    array->Deref();
    EXPECT_EQ(array->GetRefCnt(), 1);
    EXPECT_TRUE(array->IsArray());
    EXPECT_FALSE(array->IsSignal());
    EXPECT_STREQ(array->GetRuntimeClass()->m_lpszClassName, "CSRTByteArray");
    EXPECT_TRUE(array->GetRuntimeClass()->IsDerivedFrom(RUNTIME_CLASS(CSRTComposite)));
    // Dropping the last reference destroys the array and returns its heap space.
    array->Deref();
    EXPECT_EQ(rttest::LiveHeapObjects(), before);
}

TEST_F(CSRTCompositeTest, AnInternedCompositeIsNeverDestroyedByDeref)
{
    CSRTByteArray *array = rttest::Bytes("abc");
    // Once marked as interned, a Deref ends in an internal exit instead of destroying the array.
    array->SetHashed();
    EXPECT_THROW(array->Deref(), korvantest::ExitCalled);
    EXPECT_TRUE(Contains(Output(), "interned composite released"));
    // The mark is cleared so that the array can be released.
    array->ClearHashed();
    array->Ref();
    array->Deref();
}

} // namespace
