// CSRTSubElement: the sub-element of a composite value that a literal element name over the
// value's object denotes (indices, slices, record fields and their nesting), found in the
// value itself; an assignment through it changes the whole value. Names that leave the
// value, run against its direction, are not literal or do not fit the value are not found.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Expressions/CSLiteral.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSPrefixedExpr.h"
#include "Expressions/CSRangeExpr.h"
#include "RuntimeTestKit.h"
#include "VhdlTypes/CSRecordField.h"
#include "VhdlTypes/CSRecordType.h"
#include "VhdlTypes/CSVariable.h"
#include "VhdlVM/CSRTSubElement.h"

namespace {

using rttest::FakeSignal;
using rttest::Ints;
using rttest::IntsOf;

// Each helper returns a newly built expression on top of its prefix, so names nest by passing one
// helper's result into another, as in Indexed(Selected(Whole(), &b), {Literal(1)}).
class CSRTSubElementTest : public rttest::RuntimeTest {
public:
    // The object the names start from; its own type does not matter.
    CSExpr *Whole() { return new CSNameExpr(&m_object); }

    // Indices and slice bounds are built from this; a name expression in their place is not found,
    // as the last array case shows.
    static CSExpr *Literal(int value) { return new CSIntegerLit(nullptr, value); }

    // Indices go one per dimension, in order; a count that differs from the value's dimensions is
    // not found.
    static CSExpr *Indexed(CSExpr *prefix, std::initializer_list<CSExpr *> indices)
    {
        auto *list = new CSExprArray;
        for (CSExpr *index : indices)
            list->Add(index);
        return new CSIndexedExpr(prefix, list);
    }

    // The bounds are given left then right, so a slice whose direction runs against the array's is
    // not found.
    static CSExpr *Slice(CSExpr *prefix, int left, CSRangeDir direction, int right)
    {
        return new CSSliceExpr(prefix,
                               new CSRangeExpr(nullptr, Literal(left), Literal(right), direction));
    }

    static CSExpr *Selected(CSExpr *prefix, CSRecordField *field)
    {
        return new CSSelectedExpr(prefix, field);
    }

    // This is the common root of every name; the value it stands for is handed to CSRTSubElement
    // separately.
    CSVariable m_object{"x", nullptr};
};

// One name over an integer array and the array its assignment leaves: a scalar element
// takes 99, a composite one the values 7, 8, ... of its length.
struct ArrayCase {
    const char *what;
    std::function<CSExpr *(CSRTSubElementTest &)> name;
    // This is the expected IsFound result.
    bool found;
    // This is the expected GetNumBasicElements result: 1 for a scalar element, the slice length
    // for a slice, and 0 when nothing is found.
    int elements;
    // This is the whole array after the assignment; it equals the starting array when nothing is
    // found.
    std::vector<int32_t> after;
};

TEST_F(CSRTSubElementTest, ElementsAndSlicesOfArrays)
{
    using T = CSRTSubElementTest;
    // The range is 0 to 3, so index 2 holds 12 and index 4 lies past the right bound.
    const std::vector<int32_t> ascending{10, 11, 12, 13};
    const std::vector<ArrayCase> cases = {
        {"element",
         [](T &t) { return Indexed(t.Whole(), {Literal(2)}); },
         true,
         1,
         {10, 11, 99, 13}},
        {"slice", [](T &t) { return Slice(t.Whole(), 1, CSRangeTo, 2); }, true, 2, {10, 7, 8, 13}},
        {"whole range",
         [](T &t) { return Slice(t.Whole(), 0, CSRangeTo, 3); },
         true,
         4,
         {7, 8, 9, 10}},
        {"null slice", [](T &t) { return Slice(t.Whole(), 3, CSRangeTo, 2); }, true, 0, ascending},
        {"index past the right bound", [](T &t) { return Indexed(t.Whole(), {Literal(4)}); }, false,
         0, ascending},
        {"slice past the right bound", [](T &t) { return Slice(t.Whole(), 2, CSRangeTo, 5); },
         false, 0, ascending},
        {"slice against the direction", [](T &t) { return Slice(t.Whole(), 2, CSRangeDownTo, 1); },
         false, 0, ascending},
        {"two indices of one dimension",
         [](T &t) {
             return Indexed(t.Whole(), {Literal(0), Literal(1)});
         },
         false, 0, ascending},
        {"index that is no literal",
         [](T &t) { return Indexed(t.Whole(), {new CSNameExpr(&t.m_object)}); }, false, 0,
         ascending},
    };
    // Each case builds a fresh array, so no assignment carries over into the next case.
    for (const ArrayCase &c : cases) {
        CSRTIntArray *array = Ints({{0, 1, 3}}, ascending);
        const std::unique_ptr<CSExpr> name(c.name(*this));
        {
            // The inner block ends the sub-element's life before the array is read and released.
            const CSRTSubElement piece(array, name.get());
            EXPECT_EQ(piece.IsFound(), c.found) << c.what;
            EXPECT_EQ(piece.GetNumBasicElements(), c.elements) << c.what;
            // A found piece with no composite is a scalar; it takes a two-word value with the low
            // word 99.
            if (piece.IsFound() && !piece.GetComposite()) {
                DWORD value[2] = {99, 0};
                piece.AssignScalar(value);
            } else if (CSRTComposite *element = piece.GetComposite()) {
                // A composite piece is overwritten by position. For the slice 1 to 2, a source 0
                // to 1 holding 7, 8 leaves the array as 10, 7, 8, 13.
                std::vector<int32_t> values;
                for (int i = 0; i < c.elements; ++i)
                    values.push_back(7 + i);
                CSRTIntArray *source = Ints({{0, 1, c.elements - 1}}, values);
                element->CopyValues(source);
                // The test drops its own reference once the values are copied.
                source->Deref();
            }
        }
        EXPECT_EQ(IntsOf(array), c.after) << c.what;
        array->Deref();
    }
}

TEST_F(CSRTSubElementTest, DescendingAndTwoDimensionalArrays)
{
    // 7 downto 4 holds 70, 60, 50, 40 from the left.
    CSRTIntArray *descending = Ints({{7, -1, 4}}, {70, 60, 50, 40});
    // 6 downto 5 covers positions 1 and 2 from the left, which hold 60 and 50.
    const std::unique_ptr<CSExpr> slice(Slice(Whole(), 6, CSRangeDownTo, 5));
    // Index 4 is the right bound of 7 downto 4, so it is the last position.
    const std::unique_ptr<CSExpr> element(Indexed(Whole(), {Literal(4)}));
    {
        const CSRTSubElement inner(descending, slice.get());
        ASSERT_NE(inner.GetComposite(), nullptr);
        EXPECT_EQ(IntsOf(static_cast<CSRTArray *>(inner.GetComposite())),
                  (std::vector<int32_t>{60, 50}));
        const CSRTSubElement last(descending, element.get());
        DWORD value[2] = {1, 0};
        last.AssignScalar(value);
    }
    EXPECT_EQ(IntsOf(descending), (std::vector<int32_t>{70, 60, 50, 1}));
    descending->Deref();

    // (0 to 1, 0 to 2): the last dimension runs fastest.
    CSRTIntArray *grid = Ints({{0, 1, 1}, {0, 1, 2}}, {0, 1, 2, 3, 4, 5});
    // Index (1, 0) with three columns per row is flat position 1 * 3 + 0 = 3, which is where 33
    // lands.
    const std::unique_ptr<CSExpr> cell(Indexed(Whole(), {Literal(1), Literal(0)}));
    // Column 3 lies past 0 to 2, so it is not found, even though flat position 3 exists in the
    // data.
    const std::unique_ptr<CSExpr> outside(Indexed(Whole(), {Literal(0), Literal(3)}));
    {
        const CSRTSubElement found(grid, cell.get());
        DWORD value[2] = {33, 0};
        found.AssignScalar(value);
        EXPECT_FALSE(CSRTSubElement(grid, outside.get()).IsFound());
    }
    EXPECT_EQ(IntsOf(grid), (std::vector<int32_t>{0, 1, 2, 33, 4, 5}));
    grid->Deref();
}

TEST_F(CSRTSubElementTest, FieldsOfRecordsAndTheirElements)
{
    // record (a : integer; t : time; b : bit_vector(0 to 2)) of a signal, each scalar
    // element with its signal.
    CSRecordType type("r", nullptr, nullptr);
    // other is never added to the type, so selecting it is not found.
    CSRecordField a("a", nullptr), t("t", nullptr), b("b", nullptr), other("z", nullptr);
    for (CSRecordField *field : {&a, &t, &b})
        type.AddField(field);
    // The field kinds are listed in the same order as a, t and b.
    CSRTRecDesc *descriptor = rttest::Descriptor({CSRTData_Int, CSRTData_Physical, CSRTData_Array});
    auto *record = new CSRTRecord(descriptor, 1);
    auto *bits =
        new CSRTByteArray(1, rttest::Ranges({{0, 1, 2}}), 1, CSRTData_Byte, nullptr, nullptr);
    // Zeroing the bits makes the final comparison depend only on the assignment to bit 1.
    std::memset(bits->GetData(), 0, 3);
    for (int i = 0; i < 3; ++i)
        bits->GetSignals()[i] = FakeSignal(10 + i);
    // Field 2 holds the byte array, so b is the only composite field.
    record->SetCompositeField(2, bits);
    record->GetSignals()[0] = FakeSignal(1);
    record->GetSignals()[1] = FakeSignal(2);

    const std::unique_ptr<CSExpr> fieldA(Selected(Whole(), &a));
    const std::unique_ptr<CSExpr> fieldT(Selected(Whole(), &t));
    const std::unique_ptr<CSExpr> fieldB(Selected(Whole(), &b));
    const std::unique_ptr<CSExpr> bit1(Indexed(Selected(Whole(), &b), {Literal(1)}));
    const std::unique_ptr<CSExpr> unknown(Selected(Whole(), &other));
    // A record has no index, so indexing it is not found.
    const std::unique_ptr<CSExpr> indexedRecord(Indexed(Whole(), {Literal(0)}));
    {
        const CSRTSubElement scalar(record, fieldA.get());
        // A scalar field's signal is the record's signal at that field's position.
        EXPECT_EQ(scalar.GetScalarSignal(), FakeSignal(1));
        DWORD five[2] = {5, 0};
        scalar.AssignScalar(five);

        const CSRTSubElement wide(record, fieldT.get());
        EXPECT_EQ(wide.GetScalarSignal(), FakeSignal(2));
        DWORD time[2] = {0x11111111, 0x22222222};
        wide.AssignScalar(time);

        const CSRTSubElement composite(record, fieldB.get());
        EXPECT_EQ(composite.GetComposite(), bits);
        EXPECT_EQ(composite.GetNumBasicElements(), 3);
        // A composite field has no single signal.
        EXPECT_EQ(composite.GetScalarSignal(), nullptr);

        const CSRTSubElement element(record, bit1.get());
        // An element inside the field takes its signal from the byte array's own table: bit 1 gets
        // signal 11.
        EXPECT_EQ(element.GetScalarSignal(), FakeSignal(11));
        DWORD one[2] = {1, 0};
        element.AssignScalar(one);

        EXPECT_FALSE(CSRTSubElement(record, unknown.get()).IsFound());
        EXPECT_FALSE(CSRTSubElement(record, indexedRecord.get()).IsFound());
    }
    EXPECT_EQ(record->GetField(0)[0], 5u);
    EXPECT_EQ(record->GetField(1)[0], 0x11111111u);
    EXPECT_EQ(record->GetField(1)[1], 0x22222222u);
    EXPECT_EQ(std::string(static_cast<const char *>(bits->GetData()), 3), std::string("\0\1\0", 3));
    record->Deref();
    // The test releases the descriptor itself, after the record that uses it.
    delete descriptor;
}

TEST_F(CSRTSubElementTest, SignalsOfArrayElementsAndSlices)
{
    // The range is 3 downto 0, with signals 20 to 23 in order from the left.
    CSRTIntArray *array = Ints({{3, -1, 0}}, {0, 0, 0, 0}, 1);
    for (int i = 0; i < 4; ++i)
        array->GetSignals()[i] = FakeSignal(20 + i);
    // Index 0 is the rightmost element of 3 downto 0, so it is position 3 and has signal 23.
    const std::unique_ptr<CSExpr> element(Indexed(Whole(), {Literal(0)}));
    // 2 downto 1 covers positions 1 and 2, so its signals are 21 and 22.
    const std::unique_ptr<CSExpr> slice(Slice(Whole(), 2, CSRangeDownTo, 1));
    const CSRTSubElement last(array, element.get());
    EXPECT_EQ(last.GetScalarSignal(), FakeSignal(23));
    const CSRTSubElement middle(array, slice.get());
    ASSERT_NE(middle.GetComposite(), nullptr);
    CSRTSignal **table = nullptr;
    // GetNumSignals points table at the piece's signals and returns how many there are.
    ASSERT_EQ(middle.GetComposite()->GetNumSignals(table), 2);
    EXPECT_EQ(table[0], FakeSignal(21));
    EXPECT_EQ(table[1], FakeSignal(22));
    array->Deref(); // the slice holds the elements
}

} // namespace
