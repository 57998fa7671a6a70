// Array values: construction, views and their reference counts, index conversion,
// in-place copies (overlapping ones too), concatenation, equality, ordering, hashing,
// deep copies and the binary dump.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "RuntimeTestKit.h"
#include "VhdlVM/CSSimException.h"

namespace {

using rttest::Bytes;
using rttest::Contains;
using rttest::DumpOf;
using rttest::Ints;
using rttest::IntsOf;
using rttest::Is;
using rttest::Ranges;
using rttest::TextOf;

// Adds nothing to RuntimeTest, whose TearDown checks what each test leaves behind.
class CSRTArrayTest : public rttest::RuntimeTest {};

// An array of count composites made by make(i), over 0 to count - 1.
template <class Make> CSRTCompositeArray *CompositesOf(int count, CSRTDataType kind, Make make)
{
    // The array holds the reference make returns for each element; for a count of 0 the range is
    // the null range 0 to -1.
    auto *array = new CSRTCompositeArray(1, Ranges({{0, 1, count - 1}}), 0, kind);
    for (int i = 0; i < count; ++i)
        array->SetComposite(i, make(i));
    return array;
}

TEST_F(CSRTArrayTest, ConstructionCopiesFillsOrLeavesTheElements)
{
    // An empty string has no element block and the null range 1 to 0.
    CSRTByteArray *empty = Bytes("");
    EXPECT_EQ(empty->GetSize(), 0);
    EXPECT_EQ(empty->GetData(), nullptr);
    EXPECT_TRUE(Is(empty->GetRange()[0], 1, 1, 0));
    EXPECT_EQ(empty->GetRange()[0].GetLeft(), 1);
    EXPECT_EQ(empty->GetRange()[0].GetRight(), 0);

    const int32_t seven = 7;
    // A 2 by 3 block with all six elements copied from the fill value; a non-signal array has no
    // signal table.
    CSRTIntArray *filled =
        new CSRTIntArray(2, Ranges({{1, 1, 2}, {0, 1, 2}}), 0, CSRTData_Int, nullptr, &seven);
    EXPECT_EQ(filled->GetSize(), 6);
    EXPECT_EQ(filled->GetDimensions(), 2);
    EXPECT_EQ(IntsOf(filled), std::vector<int32_t>(6, 7));
    EXPECT_EQ(filled->GetSignals(), nullptr);

    // Copying from a source takes its six elements in order, though the source has two dimensions
    // and the copy has one, 5 downto 0.
    CSRTIntArray *copied =
        new CSRTIntArray(1, Ranges({{5, -1, 0}}), 0, CSRTData_Int, filled, nullptr);
    EXPECT_EQ(IntsOf(copied), std::vector<int32_t>(6, 7));

    // The fourth argument 1 makes a signal array; MakeNewComposite picks the class by element
    // kind.
    CSRTArray *made = CSRTArray::MakeNewComposite(1, Ranges({{0, 1, 3}}), 1, CSRTData_Float);
    EXPECT_STREQ(made->GetRuntimeClass()->m_lpszClassName, "CSRTFloatArray");
    EXPECT_TRUE(made->IsSignal());
    ASSERT_NE(made->GetSignals(), nullptr) << "a signal array has a table of element signals";
    CSRTSignal **table = nullptr;
    // GetNumSignals returns the count, one for each of the four elements, and hands back the table
    // through its argument.
    EXPECT_EQ(made->GetNumSignals(table), 4);
    EXPECT_EQ(table, made->GetSignals());

    // File and access elements are word handles and go to CSRTIntArray; only array and record
    // kinds get a CSRTCompositeArray and hold composites.
    struct Case {
        CSRTDataType kind;
        const char *className;
    } kinds[] = {{CSRTData_Byte, "CSRTByteArray"},         {CSRTData_Int, "CSRTIntArray"},
                 {CSRTData_Physical, "CSRTPhysicalArray"}, {CSRTData_Array, "CSRTCompositeArray"},
                 {CSRTData_Record, "CSRTCompositeArray"},  {CSRTData_File, "CSRTIntArray"},
                 {CSRTData_Access, "CSRTIntArray"}};
    for (const Case &c : kinds) {
        CSRTArray *array = CSRTArray::MakeNewComposite(1, Ranges({{0, 1, 1}}), 0, c.kind);
        EXPECT_STREQ(array->GetRuntimeClass()->m_lpszClassName, c.className);
        EXPECT_EQ(array->GetElementType(), c.kind);
        EXPECT_EQ(array->HasComposites(), c.kind == CSRTData_Array || c.kind == CSRTData_Record);
        if (array->HasComposites()) {
            for (int i = 0; i < 2; ++i)
                static_cast<CSRTCompositeArray *>(array)->SetComposite(i, Bytes("x"));
        }
        array->Deref();
    }
    for (CSRTArray *array : {static_cast<CSRTArray *>(empty), static_cast<CSRTArray *>(filled),
                             static_cast<CSRTArray *>(copied), made})
        array->Deref();
}

TEST_F(CSRTArrayTest, AnElementBlockPastTheHeapIsArrayTooBig)
{
    // 100000 × 100000 is 10^10 elements, above the 536870910 allowed. The message shows the full
    // count, and the run ends through the exit hook.
    EXPECT_THROW(new CSRTIntArray(2, Ranges({{0, 1, 99999}, {0, 1, 99999}}), 0, CSRTData_Int,
                                  nullptr, nullptr),
                 korvantest::ExitCalled);
    EXPECT_TRUE(
        Contains(Output(), "Array too big (10000000000 elements). Max allowed = 536870910"));
}

TEST_F(CSRTArrayTest, SlicesShareTheParentsElementsAndHoldOneReference)
{
    CSRTByteArray *array = Bytes("abcdefgh", {0, 1, 7});
    // Indices stay the parent's: 3 to 5 of 0 to 7 is three elements starting three bytes into the
    // parent's block.
    CSRTArray *slice = array->MakeSlice(3, 1, 5);
    EXPECT_EQ(array->GetRefCnt(), 2);
    EXPECT_EQ(slice->GetSize(), 3);
    EXPECT_EQ(slice->GetData(), static_cast<unsigned char *>(array->GetData()) + 3);
    EXPECT_EQ(TextOf(slice), "def");
    EXPECT_EQ(slice->IsAliasToAnotherArray(), array);
    EXPECT_TRUE(slice->IsArrayAlias());

    // Writing through the view changes the parent.
    static_cast<unsigned char *>(slice->GetElementAt(0))[0] = 'D';
    EXPECT_EQ(TextOf(array), "abcDefgh");

    // A range running against the parent's direction, or a null range, gives an empty view with no
    // data; each view still takes a parent reference, so the count is 4.
    CSRTArray *reversed = array->MakeSlice(5, -1, 3);
    EXPECT_EQ(reversed->GetSize(), 0);
    EXPECT_EQ(reversed->GetData(), nullptr);
    CSRTArray *null = array->MakeSlice(5, 1, 4);
    EXPECT_EQ(null->GetSize(), 0);
    EXPECT_EQ(array->GetRefCnt(), 4);

    // A slice of a slice is a view of the first array's block: it holds a reference of
    // that array, not of the slice, and is known as part of it.
    CSRTArray *inner = slice->MakeSlice(4, 1, 4);
    EXPECT_EQ(TextOf(inner), "e");
    EXPECT_EQ(slice->GetRefCnt(), 1);
    EXPECT_EQ(array->GetRefCnt(), 5);
    EXPECT_EQ(inner->IsAliasToAnotherArray(), array);

    array->Deref(); // the views keep the block alive
    EXPECT_EQ(TextOf(inner), "e");
    for (CSRTArray *view : {inner, reversed, null, slice})
        view->Deref();
}

TEST_F(CSRTArrayTest, SlicesOfSignalArraysPointIntoTheSignalTable)
{
    // The last argument makes a signal array. Values are in place order, so index 7 holds 0, and 5
    // downto 2 covers places 2 to 5.
    CSRTIntArray *array = Ints({{7, -1, 0}}, {0, 1, 2, 3, 4, 5, 6, 7}, 1);
    for (int i = 0; i < 8; ++i)
        array->GetSignals()[i] = rttest::FakeSignal(i);
    CSRTArray *slice = array->MakeSlice(5, -1, 2);
    EXPECT_EQ(IntsOf(slice), (std::vector<int32_t>{2, 3, 4, 5}));
    EXPECT_TRUE(slice->IsSignal());
    // The slice's place 0 is the parent's place 2, so its signal is the parent table's third
    // entry.
    EXPECT_EQ(slice->GetSignalAtNative(0), rttest::FakeSignal(2));
    slice->Deref();
    array->Deref();
}

TEST_F(CSRTArrayTest, ConversionsToOtherRangesAreViewsOfEqualLengths)
{
    CSRTIntArray *array = Ints({{0, 1, 3}}, {1, 2, 3, 4});
    // The view shares the block and maps index 4 of 1 to 4 to place 3.
    CSRTArray *view = array->ConvertToRanges(Ranges({{1, 1, 4}}));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetData(), array->GetData());
    EXPECT_EQ(view->GetNativeIndex1Dim(4), 3);
    EXPECT_FALSE(view->IsArrayAlias()) << "same length as its parent";
    // A slice given other bounds (an alias of a slice) is still part of the whole array.
    CSRTArray *slice = array->MakeSlice(1, 1, 2);
    // The slice's index 1 is now index 5, so element 0 is the parent's second element, 2.
    CSRTArray *renamed = slice->ConvertToRanges(Ranges({{5, -1, 4}}));
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->IsAliasToAnotherArray(), array);
    EXPECT_EQ(*static_cast<int32_t *>(renamed->GetElementAt(0)), 2);
    renamed->Deref();
    slice->Deref();

    CSRTRange *five = Ranges({{1, 1, 5}});
    // The four-element array cannot take a range of five, so the view is refused.
    EXPECT_EQ(array->ConvertToRanges(five), nullptr);
    delete[] five; // a refused block stays the caller's

    // With no ranges the view keeps the parent's bounds in a range block of its own.
    CSRTArray *same = array->ConvertToRanges(nullptr);
    EXPECT_TRUE(Is(same->GetRange()[0], 0, 1, 3));
    EXPECT_NE(same->GetRange(), array->GetRange());

    CSRTIntArray *matrix = Ints({{1, 1, 2}, {0, 1, 3}}, {0, 1, 2, 3, 4, 5, 6, 7});
    // A 2 by 4 matrix seen as one dimension: 7 downto 0 has 8 elements and place 7 holds 7; 0 to 6
    // has 7 and is refused.
    CSRTArray *flat = matrix->ConvertToRange(7, -1, 0);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->GetDimensions(), 1);
    EXPECT_EQ(flat->GetSize(), 8);
    EXPECT_EQ(*static_cast<int32_t *>(flat->GetElementAt(7)), 7);
    EXPECT_EQ(matrix->ConvertToRange(0, 1, 6), nullptr);
    // Only the accepted flat view added a reference; the refused one did not.
    EXPECT_EQ(matrix->GetRefCnt(), 2);

    for (CSRTArray *a :
         {flat, static_cast<CSRTArray *>(matrix), same, view, static_cast<CSRTArray *>(array)})
        a->Deref();
}

// The elements of another block at the place a view's elements lie in its own, with the
// view's ranges: a signal's previous value read through a slice or an alias of the signal.
TEST_F(CSRTArrayTest, SamePlaceInAnotherBlockKeepsTheViewsPlaceAndRanges)
{
    CSRTIntArray *current = Ints({{7, -1, 0}}, {0, 1, 2, 3, 4, 5, 6, 7});
    CSRTIntArray *previous = Ints({{7, -1, 0}}, {10, 11, 12, 13, 14, 15, 16, 17});
    // 5 downto 3 of 7 downto 0 is places 2 to 4, so in the previous block it reads 12, 13, 14.
    CSRTArray *slice = current->MakeSlice(5, -1, 3);
    const struct {
        const char *name;
        CSRTArray *view;
        std::vector<int32_t> elements;
        int left, direction, right;
    } cases[] = {
        {"the array itself", current, {10, 11, 12, 13, 14, 15, 16, 17}, 7, -1, 0},
        {"a slice", slice, {12, 13, 14}, 5, -1, 3},
        {"a slice with bounds of its own",
         slice->ConvertToRanges(Ranges({{0, 1, 2}})),
         {12, 13, 14},
         0,
         1,
         2},
        {"a slice of a slice", slice->MakeSlice(4, -1, 3), {13, 14}, 4, -1, 3},
        {"the array with bounds of its own",
         current->ConvertToRange(1, 1, 8),
         {10, 11, 12, 13, 14, 15, 16, 17},
         1,
         1,
         8},
        {"a null slice", current->MakeSlice(2, -1, 3), {}, 2, -1, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each result is read from previous, keeps the view's ranges, and is never a signal, even
        // when the view's own array is one.
        CSRTArray *same = c.view->SamePlaceIn(previous);
        ASSERT_NE(same, nullptr);
        EXPECT_EQ(IntsOf(same), c.elements);
        EXPECT_TRUE(Is(same->GetRange()[0], c.left, c.direction, c.right));
        EXPECT_EQ(same->IsSignal(), 0);
        same->Deref();
    }
    CSRTIntArray *shorter = Ints({{2, -1, 0}}, {1, 2, 3});
    // shorter has 3 elements where the slice's block has 8; bytes has 8 elements of another kind.
    // Both are refused.
    EXPECT_EQ(slice->SamePlaceIn(shorter), nullptr) << "not shaped as the slice's block";
    CSRTByteArray *bytes = Bytes("abcdefgh", {7, -1, 0});
    EXPECT_EQ(slice->SamePlaceIn(bytes), nullptr) << "another element layout";
    EXPECT_EQ(previous->GetRefCnt(), 1) << "the views are gone";
    // The first two cases are current and the slice, which are released below with the other
    // arrays.
    for (size_t i = 2; i < std::size(cases); ++i)
        cases[i].view->Deref();
    for (CSRTArray *a : {static_cast<CSRTArray *>(bytes), static_cast<CSRTArray *>(shorter), slice,
                         static_cast<CSRTArray *>(previous), static_cast<CSRTArray *>(current)})
        a->Deref();
}

TEST_F(CSRTArrayTest, NativeIndicesAndStrides)
{
    CSRTIntArray *matrix = Ints({{1, 1, 2}, {0, 1, 2}}, {0, 1, 2, 3, 4, 5});
    // Rows 1 to 2 by columns 0 to 2: (2, 0) is 1 × 3 + 0 = 3, and (2, 2) is 5. Any index outside
    // its range gives -1.
    EXPECT_EQ(matrix->GetNativeIndex2Dim(2, 0), 3);
    EXPECT_EQ(matrix->GetNativeIndex2Dim(0, 0), -1);
    EXPECT_EQ(matrix->GetNativeIndex2Dim(1, 3), -1);
    int indices[] = {2, 2};
    EXPECT_EQ(matrix->GetNativeIndexMDim(indices), 5);
    EXPECT_EQ(matrix->GetNativeIndex1Dim(3), -1);

    CSRTIntArray *cube = Ints({{0, 1, 1}, {0, 1, 2}, {4, -1, 1}}, std::vector<int32_t>(24));
    // For 2 × 3 × 4, the first stride is 3 × 4 = 12 and the second is 4. The caller deletes the
    // array with delete[].
    int *strides = cube->CalculateOffsets();
    EXPECT_EQ(strides[0], 12);
    EXPECT_EQ(strides[1], 4);
    delete[] strides;
    cube->Deref();
    matrix->Deref();
}

TEST_F(CSRTArrayTest, CopyValuesOfAnotherLengthReportsTheMismatch)
{
    CSRTIntArray *destination = Ints({{0, 1, 3}}, {0, 0, 0, 0});
    CSRTIntArray *source = Ints({{1, 1, 5}}, {1, 2, 3, 4, 5});
    // Lengths 4 and 5 differ, so CSSIM0005 names dimension 1 and throws.
    EXPECT_THROW(destination->CopyValues(source), CSSimException);
    EXPECT_EQ(Output(), "Error: CSSIM0005: Destination array size of 4 at dimension 1 does not "
                        "match source array size of 5\n");
    CSRTIntArray *equal = Ints({{9, -1, 6}}, {9, 8, 7, 6});
    // Equal lengths are enough: the elements are copied in order, while the destination keeps 0 to
    // 3.
    destination->CopyValues(equal);
    EXPECT_EQ(IntsOf(destination), (std::vector<int32_t>{9, 8, 7, 6}));
    EXPECT_TRUE(Is(destination->GetRange()[0], 0, 1, 3)) << "bounds stay";
    for (CSRTArray *a : {destination, source, equal})
        a->Deref();
}

TEST_F(CSRTArrayTest, CopyBetweenOverlappingViewsActsAsThroughATemporary)
{
    struct Case {
        int toLeft, fromLeft;
        const char *result;
    } cases[] = {{2, 0, "ababcdgh"}, {0, 2, "cdefefgh"}};
    for (const Case &c : cases) {
        CSRTByteArray *array = Bytes("abcdefgh", {0, 1, 7});
        CSRTArray *to = array->MakeSlice(c.toLeft, 1, c.toLeft + 3);
        CSRTArray *from = array->MakeSlice(c.fromLeft, 1, c.fromLeft + 3);
        to->CopyValues(from);
        EXPECT_EQ(TextOf(array), c.result);
        to->Deref();
        from->Deref();
        array->Deref();
    }
}

TEST_F(CSRTArrayTest, CopyBetweenOverlappingViewsOfCompositesActsAsThroughATemporary)
{
    struct Case {
        int toLeft, fromLeft;
        const char *result;
    } cases[] = {{2, 0, "ababcdgh"}, {0, 2, "cdefefgh"}};
    for (const Case &c : cases) {
        CSRTCompositeArray *array = CompositesOf(8, CSRTData_Array, [](int i) {
            return Bytes(std::string(1, static_cast<char>('a' + i)));
        });
        std::vector<CSRTComposite *> elements;
        for (int i = 0; i < 8; ++i)
            elements.push_back(array->GetComposite(i));
        CSRTArray *to = array->MakeSlice(c.toLeft, 1, c.toLeft + 3);
        CSRTArray *from = array->MakeSlice(c.fromLeft, 1, c.fromLeft + 3);
        // Elements are copied into the objects already at each place, so no place gets another
        // object, and overlap again reads the source as it was before the copy.
        to->CopyValues(from);
        std::string text;
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(array->GetComposite(i), elements[i]) << "copied in place";
            text += TextOf(static_cast<CSRTArray *>(array->GetComposite(i)));
        }
        EXPECT_EQ(text, c.result);
        to->Deref();
        from->Deref();
        array->Deref();
    }
}

TEST_F(CSRTArrayTest, ConcatenateAppendsInPlaceAndCopiesCompositeElements)
{
    CSRTIntArray *left = Ints({{0, 1, 1}}, {1, 2});
    CSRTIntArray *right = Ints({{5, -1, 3}}, {3, 4, 5});
    // The second argument is the range block of the result; right's elements, in place order,
    // follow left's. Concatenating an array to itself doubles it.
    left->Concatenate(right, Ranges({{0, 1, 4}}));
    EXPECT_EQ(IntsOf(left), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(Is(left->GetRange()[0], 0, 1, 4));
    left->Concatenate(left, Ranges({{0, 1, 9}}));
    EXPECT_EQ(IntsOf(left), (std::vector<int32_t>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5}));

    auto make = [](int i) { return Bytes(std::string(2, static_cast<char>('a' + i))); };
    CSRTCompositeArray *strings = CompositesOf(2, CSRTData_Array, make);
    CSRTCompositeArray *more = CompositesOf(1, CSRTData_Array, make);
    // A composite element is copied into the result, so the source still holds the only reference
    // to its own element.
    strings->Concatenate(more, Ranges({{0, 1, 2}}));
    EXPECT_NE(strings->GetComposite(2), more->GetComposite(0)) << "a copy of the element";
    EXPECT_EQ(TextOf(static_cast<CSRTArray *>(strings->GetComposite(2))), "aa");
    EXPECT_EQ(more->GetComposite(0)->GetRefCnt(), 1);

    CSRTArray *view = right->MakeSlice(5, -1, 5);
    CSRTRange *refused = Ranges({{0, 1, 3}});
    // A view cannot be appended to; the run ends through the exit hook, and the refused range
    // block stays the caller's.
    EXPECT_THROW(view->Concatenate(right, refused), korvantest::ExitCalled);
    EXPECT_TRUE(Contains(Output(), "concatenation into a view"));
    delete[] refused;
    for (CSRTArray *a : {static_cast<CSRTArray *>(left), static_cast<CSRTArray *>(right),
                         static_cast<CSRTArray *>(strings), static_cast<CSRTArray *>(more), view})
        a->Deref();
}

TEST_F(CSRTArrayTest, AppendGrowsALineOfText)
{
    CSRTByteArray *line = Bytes("");
    // Each Append extends the range to the new length, so "ab" then "c" give 1 to 3; a count of 0
    // adds nothing.
    line->Append(reinterpret_cast<const unsigned char *>("ab"), 2);
    line->Append(reinterpret_cast<const unsigned char *>("c"), 1);
    line->Append(reinterpret_cast<const unsigned char *>("zz"), 0);
    EXPECT_EQ(TextOf(line), "abc");
    EXPECT_TRUE(Is(line->GetRange()[0], 1, 1, 3));
    line->Deref();
}

TEST_F(CSRTArrayTest, EqualityIgnoresBoundsIdentityDoesNot)
{
    CSRTByteArray *up = Bytes("abc", {1, 1, 3});
    CSRTByteArray *down = Bytes("abc", {5, -1, 3});
    CSRTByteArray *other = Bytes("abd", {1, 1, 3});
    CSRTByteArray *empty = Bytes("");
    CSRTByteArray *empty2 = Bytes("", {3, 1, 2});
    // EqualTo compares lengths and elements only; IsEqualInternal also wants the same bounds.
    EXPECT_TRUE(up->EqualTo(down));
    EXPECT_FALSE(up->IsEqualInternal(down));
    CSRTByteArray *sameBounds = Bytes("abc", {1, 1, 3});
    EXPECT_TRUE(up->IsEqualInternal(sameBounds));
    EXPECT_TRUE(up->IsEqual(sameBounds));
    EXPECT_FALSE(up->EqualTo(other));
    // Two empty arrays are equal whatever their bounds.
    EXPECT_TRUE(empty->EqualTo(empty2));
    EXPECT_FALSE(up->EqualTo(empty));
    EXPECT_TRUE(up->IsEqual(up));
    EXPECT_FALSE(up->IsEqual(nullptr));
    EXPECT_TRUE(up->BoundsMatch(up));
    EXPECT_FALSE(up->BoundsMatch(down));
    EXPECT_TRUE(up->SizeMatch(down));
    EXPECT_FALSE(up->SizeMatch(empty));

    CSRTIntArray *ints = Ints({{1, 1, 3}}, {97, 98, 99});
    // Elements are compared in their stored form, so integer codes never equal characters.
    EXPECT_FALSE(ints->EqualTo(up)) << "other element storage";
    for (CSRTArray *a : {static_cast<CSRTArray *>(up), static_cast<CSRTArray *>(down),
                         static_cast<CSRTArray *>(other), static_cast<CSRTArray *>(empty),
                         static_cast<CSRTArray *>(empty2), static_cast<CSRTArray *>(ints),
                         static_cast<CSRTArray *>(sameBounds)})
        a->Deref();
}

TEST_F(CSRTArrayTest, RealArraysCompareAsVhdlRealsDo)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CSRTFloatArray *zero = rttest::Reals({0, 1, 1}, {0.0, 1.5});
    CSRTFloatArray *minusZero = rttest::Reals({0, 1, 1}, {-0.0, 1.5});
    CSRTFloatArray *withNan = rttest::Reals({0, 1, 1}, {nan, 1.5});
    CSRTFloatArray *withNan2 = rttest::Reals({0, 1, 1}, {nan, 1.5});
    // EqualTo compares as numbers, so 0.0 equals -0.0 and NaN equals nothing. IsEqualInternal
    // tells the zeros apart and finds two equal NaNs the same.
    EXPECT_TRUE(zero->EqualTo(minusZero));
    EXPECT_FALSE(withNan->EqualTo(withNan2));
    EXPECT_FALSE(zero->IsEqualInternal(minusZero)) << "interning keeps the sign of zero";
    EXPECT_TRUE(withNan->IsEqualInternal(withNan2));
    for (CSRTArray *a : {zero, minusZero, withNan, withNan2})
        a->Deref();
}

TEST_F(CSRTArrayTest, CompareOrdersByKindLengthRangesThenElements)
{
    CSRTByteArray *abc = Bytes("abc", {1, 1, 3});
    CSRTByteArray *abd = Bytes("abd", {1, 1, 3});
    CSRTByteArray *ab = Bytes("ab", {1, 1, 2});
    CSRTByteArray *abcLater = Bytes("abc", {2, 1, 4});
    CSRTIntArray *ints = Ints({{1, 1, 1}}, {0});
    EXPECT_EQ(abc->Compare(abc), 0);
    EXPECT_LT(abc->Compare(abd), 0);
    EXPECT_GT(abd->Compare(abc), 0);
    // The order is by kind, then length, then ranges, then elements; BasicCompare stops before the
    // elements.
    EXPECT_GT(abc->Compare(ab), 0) << "longer sorts later";
    EXPECT_LT(abc->Compare(abcLater), 0) << "left bound 1 before 2";
    EXPECT_LT(abc->Compare(ints), 0) << "kind 0 before kind 1";
    EXPECT_EQ(abc->BasicCompare(abd), 0) << "elements are not part of the basic order";

    CSRTRecDesc *descriptor = rttest::Descriptor({CSRTData_Int});
    auto *record = new CSRTRecord(descriptor, 0);
    // Across composite kinds the result is a fixed ±1: any array sorts after any record.
    EXPECT_EQ(abc->Compare(record), 1) << "an array sorts after a record";
    EXPECT_EQ(record->Compare(abc), -1);
    record->Deref();
    delete descriptor;
    for (CSRTArray *a : {static_cast<CSRTArray *>(abc), static_cast<CSRTArray *>(abd),
                         static_cast<CSRTArray *>(ab), static_cast<CSRTArray *>(abcLater),
                         static_cast<CSRTArray *>(ints)})
        a->Deref();
}

TEST_F(CSRTArrayTest, HashValues)
{
    struct Case {
        CSRTArray *array;
        unsigned int h1, h2;
    } cases[] = {
        {Bytes(""), 0, 9},
        {Bytes("abc"), 6995, 36025},
    };
    for (const Case &c : cases) {
        unsigned int h1 = 0;
        unsigned int h2 = 1;
        // The expected pairs are fixed values the hash must keep; h1 and h2 are given starting
        // values before the call.
        c.array->GetHashValues(h1, h2);
        EXPECT_EQ(h1, c.h1) << TextOf(c.array);
        EXPECT_EQ(h2, c.h2) << TextOf(c.array);
        c.array->Deref();
    }

    // Only the first 32 elements count; bounds do not.
    std::string longText(40, 'x');
    CSRTByteArray *a = Bytes(longText);
    // The arrays agree on their first 32 elements only and have other bounds, yet hash the same.
    CSRTByteArray *b = Bytes(longText.substr(0, 32) + std::string(8, 'y'), {5, 1, 44});
    unsigned int a1, a2, b1, b2;
    a->GetHashValues(a1, a2);
    b->GetHashValues(b1, b2);
    EXPECT_EQ(a1, b1);
    EXPECT_EQ(a2, b2);
    a->Deref();
    b->Deref();
}

TEST_F(CSRTArrayTest, MakeVarCompositeCopiesDeepAndOwnsItsElements)
{
    CSRTIntArray *array = Ints({{0, 1, 5}}, {0, 1, 2, 3, 4, 5}, 1);
    CSRTArray *view = array->MakeSlice(2, 1, 4);
    // A copy of a signal slice is a plain variable with its own block and no alias, and it keeps
    // the slice's bounds 2 to 4.
    CSRTArray *copy = view->MakeVarComposite();
    EXPECT_FALSE(copy->IsSignal());
    EXPECT_EQ(copy->GetSignals(), nullptr);
    EXPECT_EQ(copy->IsAliasToAnotherArray(), nullptr);
    EXPECT_EQ(IntsOf(copy), (std::vector<int32_t>{2, 3, 4}));
    EXPECT_NE(copy->GetData(), view->GetData());
    EXPECT_TRUE(Is(copy->GetRange()[0], 2, 1, 4));
    view->Deref();
    array->Deref();
    // The copy still reads the same elements after the view and its parent are gone.
    EXPECT_EQ(IntsOf(copy), (std::vector<int32_t>{2, 3, 4}));

    CSRTCompositeArray *nested =
        CompositesOf(2, CSRTData_Array, [](int i) { return Bytes(i ? "cd" : "ab"); });
    CSRTArray *deep = nested->MakeVarComposite();
    auto *deepComposites = static_cast<CSRTCompositeArray *>(deep);
    // Composite elements are copied too, so the copy holds other objects; 4 basic elements are the
    // two bytes of each string.
    EXPECT_NE(deepComposites->GetComposite(1), nested->GetComposite(1));
    EXPECT_TRUE(deep->EqualTo(nested));
    EXPECT_TRUE(deep->IsEqualInternal(nested));
    EXPECT_EQ(deep->GetNumBasicElements(), 4);
    for (CSRTArray *a : {copy, static_cast<CSRTArray *>(nested), deep})
        a->Deref();
}

TEST_F(CSRTArrayTest, HasSingleRefsLooksIntoEveryElement)
{
    CSRTRecDesc *descriptor = rttest::Descriptor({CSRTData_Int});
    CSRTCompositeArray *records =
        CompositesOf(2, CSRTData_Record, [&](int) { return new CSRTRecord(descriptor, 0); });
    // HasSingleRefs fails if the array's own count or any element's count is above 1.
    EXPECT_TRUE(records->HasSingleRefs());
    records->Ref();
    EXPECT_FALSE(records->HasSingleRefs()) << "its own count is 2";
    records->Deref();
    records->GetComposite(1)->Ref();
    EXPECT_FALSE(records->HasSingleRefs()) << "an element's count is 2";
    records->GetComposite(1)->Deref();
    records->Deref();
    delete descriptor;
}

TEST_F(CSRTArrayTest, DumpBytes)
{
    struct Case {
        CSRTComposite *value;
        std::string hex;
    } cases[] = {
        {Bytes("ab"), "00 00 00 02 61 62"},
        {Ints({{0, 1, 1}}, {1, -1}), "00 00 00 02 00 00 00 01 ff ff ff ff"},
        {rttest::Filled<CSRTPhysicalArray>({{0, 1, 0}}, std::vector<int64_t>{1}, CSRTData_Physical),
         "00 00 00 01 00 00 00 00 00 00 00 01"},
        {rttest::Reals({0, 1, 0}, {1.0}), "00 00 00 01 00 00 00 00 00 00 f0 3f"},
        {Ints({{0, 1, -1}}, {}), "00 00 00 00"},
        {CompositesOf(2, CSRTData_Array, [](int i) { return Bytes(i ? "c" : "ab"); }),
         "00 00 00 02 00 00 00 02 61 62 00 00 00 01 63"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DumpOf(c.value, 16384), c.hex);
        c.value->Deref();
    }
}

TEST_F(CSRTArrayTest, DumpOverTheLimitIsEmptyWholeValueWise)
{
    CSRTByteArray *big = Bytes(std::string(20000, '0'));
    // 20000 elements is past the limit of 16384, so nothing is written.
    EXPECT_EQ(DumpOf(big, 16384), "");
    CSRTByteArray *limit = Bytes(std::string(16384, '1'));
    std::ostringstream out;
    // Exactly 16384 elements still fits: the result is 1, and the stream gets the 4-byte count
    // plus one byte per element.
    EXPECT_EQ(limit->WriteToStream(out, 16384), 1);
    EXPECT_EQ(out.str().size(), 4u + 16384u);

    // A small array holding a too big element writes nothing at all, so that the
    // reader stays in step.
    big->Ref();
    CSRTCompositeArray *nested =
        CompositesOf(2, CSRTData_Array, [&](int i) { return i ? big : Bytes("a"); });
    EXPECT_EQ(DumpOf(nested, 16384), "");
    // With no limit (-1) the whole nested dump is written: a 4-byte outer count, 4 + 1 bytes for
    // "a", and 4 + 20000 for the big element. Each byte is two hex digits and a space, less the
    // last space.
    EXPECT_EQ(DumpOf(nested, -1).size(), (4 + 5 + 4 + 20000) * 3 - 1);

    std::ostringstream failed;
    failed.setstate(std::ios::badbit);
    // A stream already in a bad state gives 0.
    EXPECT_EQ(limit->WriteToStream(failed, 16384), 0);
    for (CSRTArray *a : {static_cast<CSRTArray *>(big), static_cast<CSRTArray *>(limit),
                         static_cast<CSRTArray *>(nested)})
        a->Deref();
}

TEST_F(CSRTArrayTest, PrepareForHashCopiesAnArrayWithOtherHolders)
{
    CSRTByteArray *alone = Bytes("abc");
    // An array with a single holder is marked hashed and returned as it is.
    EXPECT_EQ(alone->PrepareForHash(), alone);
    EXPECT_TRUE(alone->IsHashed());
    alone->ClearHashed();
    alone->Deref();

    CSRTByteArray *shared = Bytes("abc");
    shared->Ref();
    // With a second holder, PrepareForHash returns an equal copy marked hashed; the caller's
    // reference moves to the copy, so the original's count drops from 2 to 1.
    CSRTArray *copy = shared->PrepareForHash();
    EXPECT_NE(copy, shared);
    EXPECT_TRUE(copy->IsHashed());
    EXPECT_FALSE(shared->IsHashed());
    EXPECT_EQ(shared->GetRefCnt(), 1);
    EXPECT_TRUE(copy->IsEqual(shared));
    copy->ClearHashed();
    copy->Deref();
    shared->Deref();
}

} // namespace
