// Aggregate elements and aggregates over the real STANDARD: range choices, printing,
// staticness of record field choices, walks past undeclared choices; packed string values
// with their shared literals (and their end with the element type), element access,
// indexing, comparison, copies without choices, and both archive forms.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "AggregateKit.h"
#include "CallKit.h"
#include "Expressions/CSAttrExpr.h"
#include "Expressions/CSNameExpr.h"
#include "SymbolTestKit.h"
#include "VhdlTypes/CSEnumLiteral.h"
#include "VhdlTypes/CSEnumType.h"
#include "VhdlTypes/CSRecordField.h"
#include "VhdlTypes/CSVariable.h"

namespace {

using namespace aggkit;

// Two fixtures that add nothing to AggregateTest and only group the tests by subject.
class AggElements : public AggregateTest {};
class Aggregates : public AggregateTest {};

TEST_F(AggElements, RangeChoicesAreRangesAndAttributesOfRange)
{
    // Attribute expressions over a dummy prefix; only the attribute kind decides IsARange.
    auto attribute = [](CSAttrEnum kind) {
        return std::unique_ptr<CSExpr>(new CSAttrExpr(nullptr, Int(0), kind, nullptr));
    };
    // range and single stay owned here, while the attribute choices are released into raw pointers
    // and deleted inside the loop.
    std::unique_ptr<CSExpr> range(To(1, 3)), single(Int(2));
    struct Case {
        const CSExpr *choice;
        int expected;
    } cases[] = {
        {range.get(), 1},
        {attribute(CSAttrRange).release(), 1},
        {attribute(CSAttrReverseRange).release(), 1},
        {attribute(CSAttrLength).release(), 0},
        {single.get(), 0},
        {nullptr, 0},
    };
    for (const Case &c : cases) {
        // A null choice is accepted and counts as no range.
        EXPECT_EQ(CSAggElement::IsARange(c.choice), c.expected) << (c.choice ? Text(c.choice) : "");
        // Only the released attribute expressions are freed here; the unique_ptrs keep the other
        // two.
        if (c.choice && c.choice->IsAttrExpr())
            delete c.choice;
    }
    // The member form answers for the element's own choice.
    CSAggElementChoice element(To(1, 3), Char('a'));
    EXPECT_EQ(element.IsARange(), 1);
}

TEST_F(AggElements, PrintAndCopyEveryKind)
{
    Aggregate aggregate = Agg({Pos(Char('a')), Named(Int(2), Char('b')), Others(Char('c'))});
    EXPECT_EQ(Text(aggregate.get()), "('a', 2 => 'b', OTHERS => 'c')");
    // Dup copies the choices as well: the copy's choice at 1 is a different object from the
    // original's.
    Aggregate copy(static_cast<CSAggregateExpr *>(aggregate->Dup()));
    EXPECT_EQ(Text(copy.get()), Text(aggregate.get()));
    EXPECT_EQ(copy->HasOthers(), 1);
    EXPECT_NE(copy->GetAt(1)->GetChoice(), aggregate->GetAt(1)->GetChoice());
    // Without choices, OTHERS stays OTHERS and the values take the given place.
    callkit::ScannerAt line(42);
    CSIntegerLit placed(nullptr, 0);
    Aggregate bare(aggregate->DupNoChoices(&placed));
    EXPECT_EQ(Text(bare.get()), "('a', 'b', OTHERS => 'c')");
    // The copy still prints OTHERS, but it no longer counts as an OTHERS choice.
    EXPECT_EQ(bare->HasOthers(), 0);
    EXPECT_EQ(bare->GetExprAt(1)->GetLineNo(), 42);
    EXPECT_EQ(Text(Agg({}).get()), "()");
}

TEST_F(AggElements, RecordFieldChoiceLeavesStaticnessToTheValue)
{
    CSRecordType *record = Record("r", {{"x", CSSymTable::IntegerType}});
    // A record field as choice is not judged as an expression, so with a literal value both
    // staticness checks hold.
    CSAggElementChoice field(new CSNameExpr(record->GetField(0)), Int(1));
    EXPECT_EQ(field.IsGloballyStatic(), 1);
    EXPECT_EQ(field.IsLocallyStatic(), 1);
    auto *variable = Declare(new CSVariable("v", CSSymTable::IntegerType));
    CSAggElementChoice nonStatic(new CSNameExpr(record->GetField(0)), new CSNameExpr(variable));
    // With a variable as value, global staticness fails even though the choice is a field.
    EXPECT_EQ(nonStatic.IsGloballyStatic(), 0);
    // Any other choice counts: a variable as a choice is no static expression.
    CSAggElementChoice variableChoice(new CSNameExpr(variable), Int(1));
    EXPECT_EQ(variableChoice.IsGloballyStatic(), 0);
}

TEST_F(AggElements, WalksPassUndeclaredChoicesOnlyWhileAsked)
{
    // FieldChoice names fields declared nowhere, and the static switches decide whether Iterate
    // passes them by.
    CSAggElementChoice element(FieldChoice("x"), Int(1));
    CSAggregateItem item(FieldChoice("y"), Int(2));
    for (int skip : {0, 1}) {
        // The switches are static and shared by every instance, so each pass sets both classes.
        // The loop resets them to 0 afterwards so later tests start from the default.
        CSAggElement::SkipUnknownChoice(skip);
        CSAggregateItem::SkipUnknownChoice(skip);
        CSExprIterHelper elementWalk, itemWalk;
        element.Iterate(&elementWalk);
        item.Iterate(&itemWalk);
        // Skipping removes the choice from the walk: the element yields 1 item instead of 2, and
        // the item 2 instead of 3.
        EXPECT_EQ(elementWalk.GetItems()->GetSize(), skip ? 1 : 2);
        EXPECT_EQ(itemWalk.GetItems()->GetSize(), skip ? 2 : 3); // the item itself counts
    }
    CSAggElement::SkipUnknownChoice(0);
    CSAggregateItem::SkipUnknownChoice(0);
}

TEST_F(Aggregates, StringLiteralPacksItsCharactersAndSharesTheirLiterals)
{
    Aggregate text = Str("abc");
    ASSERT_EQ(text->IsCharTypeString(), 1);
    ASSERT_EQ(text->GetSize(), 3);
    EXPECT_EQ(Values(*text), (std::vector<int>{'a', 'b', 'c'}));
    // A packed value holds no element objects, so GetAt returns null while GetExprAt makes a
    // literal.
    EXPECT_EQ(text->GetAt(1), nullptr);
    CSExpr *b = text->GetExprAt(1);
    EXPECT_EQ(Text(b), "'b'");
    EXPECT_EQ(b->GetType(), CSSymTable::CharType);
    // The literal for 'b' is shared. Asking again, even through another string, returns the same
    // object.
    EXPECT_EQ(text->GetExprAt(1), b);
    EXPECT_EQ(Str("xbx")->GetExprAt(1), b);
    // An empty string has no elements and is not reported as a packed string.
    EXPECT_EQ(Str("")->GetSize(), 0);
    EXPECT_EQ(Str("")->IsString(), 0);

    // The text constructor types the value as STRING and fixes that type.
    CSAggregateExpr fromText("hi", nullptr, 1);
    EXPECT_EQ(fromText.GetType(), CSSymTable::StringType);
    EXPECT_EQ(fromText.IsTypeFixed(), 1);
    EXPECT_EQ(Text(&fromText), "\"hi\"");
}

TEST_F(Aggregates, ElementTypesOfManyLiteralsKeepAnElementList)
{
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i)
        names.push_back(i == 'x' ? "'x'" : "e" + std::to_string(i));
    auto *wide = new CSEnumType("wide", &m_region, treekit::EnumLiterals(&m_region, names));
    CSUCArrayType *array = Unconstrained("wides", wide);
    // With 300 literals in the element type, the value keeps an element list rather than packing.
    CSStringLit literal(array, "xx", 2);
    CSAggregateExpr value(&literal, 1);
    EXPECT_EQ(value.IsString(), 0);
    ASSERT_EQ(value.GetSize(), 2);
    EXPECT_EQ(Values(value), (std::vector<int>{'x', 'x'}));
    // Each element carries the array's enumeration type.
    EXPECT_EQ(value.GetExprAt(0)->GetType(), wide);
}

TEST_F(Aggregates, AddTurnsPackedValuesIntoElementsAndStringValuesIntoAggregates)
{
    Aggregate text = Str("ab");
    auto *value = new CSStringLit(nullptr, "cd", 2);
    // Adding to a packed value first turns its characters into elements. The added string literal
    // then becomes a nested aggregate.
    text->Add(Pos(value));
    EXPECT_EQ(text->IsString(), 0);
    ASSERT_EQ(text->GetSize(), 3);
    EXPECT_EQ(Text(text->GetExprAt(0)), "'a'");
    ASSERT_TRUE(text->GetExprAt(2)->IsAggregate());
    EXPECT_EQ(Text(text->GetExprAt(2)), "\"cd\"");
}

TEST_F(Aggregates, IndexedValueFollowsTheDirectionAndBounds)
{
    struct Case {
        CSRangeDir direction;
        int index;
        const char *expected; // null: no value
    } cases[] = {
        {CSRangeTo, 3, "30"},    {CSRangeTo, 1, "10"},        {CSRangeDownTo, 3, "20"},
        {CSRangeTo, 0, nullptr}, {CSRangeDownTo, 5, nullptr}, {CSRangeTo, 5, nullptr},
    };
    int made = 0;
    for (const Case &c : cases) {
        // up selects the bounds 1 TO 4; otherwise they are 4 DOWNTO 1.
        const bool up = c.direction == CSRangeTo;
        // Each case gets its own type name: four0, four1, and so on.
        const std::string name = "four" + std::to_string(made++);
        CSCArrayType *type =
            Constrained(name.c_str(), CSSymTable::IntegerType, up ? 1 : 4, up ? 4 : 1, c.direction);
        // With 4 DOWNTO 1, index 3 is the second position and holds 20. With 1 TO 4 it is the
        // third, holding 30.
        Aggregate aggregate = Agg({Pos(Int(10)), Pos(Int(20)), Pos(Int(30)), Pos(Int(40))});
        ASSERT_EQ(aggregate->Match(type, 1), 1);
        std::unique_ptr<CSExpr> index(Int(c.index));
        // Indices outside the bounds, 0 or 5, give null.
        const CSExpr *value = aggregate->GetIndexedExpr(index.get());
        EXPECT_EQ(value ? Text(value) : "none", c.expected ? c.expected : "none")
            << (up ? "to " : "downto ") << c.index;
    }
}

TEST_F(Aggregates, NamedIndexingSearchesTheChoices)
{
    CSCArrayType *type = Constrained("n3", CSSymTable::IntegerType, 1, 3);
    Aggregate aggregate =
        Agg({Named(Int(3), Int(30)), Named(Int(1), Int(10)), Named(Int(2), Int(20))});
    // GetIndexedExpr finds 3 by its choice rather than by its position in the list.
    ASSERT_EQ(aggregate->Match(type, 1), 1);
    std::unique_ptr<CSExpr> index(Int(3));
    ASSERT_NE(aggregate->GetIndexedExpr(index.get()), nullptr);
    EXPECT_EQ(Text(aggregate->GetIndexedExpr(index.get())), "30");
}

TEST_F(Aggregates, SameValueComparesInOrderAndPackedBytes)
{
    Aggregate ab = Agg({Named(Int(1), Char('a')), Named(Int(2), Char('b'))});
    Aggregate ba = Agg({Named(Int(2), Char('b')), Named(Int(1), Char('a'))});
    // Values compare association by association, so the same pairs in another order differ.
    EXPECT_EQ(ab->IsValueSameAs(ba.get()), 0);
    EXPECT_EQ(ab->IsValueSameAs(Agg({Named(Int(1), Char('a')), Named(Int(2), Char('b'))}).get()),
              1);
    EXPECT_EQ(Str("xyz")->IsValueSameAs(Str("xyz").get()), 1);
    EXPECT_EQ(Str("xyz")->IsValueSameAs(Str("xyw").get()), 0);
    // A shorter packed string differs even when it is a prefix of the other.
    EXPECT_EQ(Str("xy")->IsValueSameAs(Str("xyz").get()), 0);
    EXPECT_EQ(Str("xy")->DoesChoiceOverlap(Str("xy").get()), 1);
    std::unique_ptr<CSExpr> one(Int(1));
    // Overlap is only judged against another aggregate; -1 marks an argument that is not one.
    EXPECT_EQ(Str("xy")->DoesChoiceOverlap(one.get()), -1);

    // The simple comparison of compression: OTHERS and form must agree too.
    EXPECT_EQ(CSAggregateExpr::IsValueSameSimple(Agg({Others(Int(1))}).get(),
                                                 Agg({Others(Int(1))}).get()),
              1);
    EXPECT_EQ(
        CSAggregateExpr::IsValueSameSimple(Agg({Others(Int(1))}).get(), Agg({Pos(Int(1))}).get()),
        0);
    // The simple comparison also needs the same form: packed "ab" does not equal the list 'a',
    // 'b'.
    EXPECT_EQ(CSAggregateExpr::IsValueSameSimple(Str("ab").get(),
                                                 Agg({Pos(Char('a')), Pos(Char('b'))}).get()),
              0);
}

TEST_F(Aggregates, StringsPrintCharactersAndNamesTheOtherLiterals)
{
    Aggregate text = Str("a\rb\"");
    // A character with no graphic form prints by name, joined with &. The quote inside the string
    // is doubled.
    EXPECT_EQ(Text(text.get()), "\"a\" & cr & \"b\"\"\"");
    Aggregate typed = Str("01");
    ASSERT_EQ(typed->Match(CSSymTable::Bit_vectorType, 1), 1);
    // A bit_vector value of '0' and '1' still prints as a string.
    EXPECT_EQ(Text(typed.get()), "\"01\"");
}

TEST_F(Aggregates, AppendWithoutChoicesJoinsPackedAndListForms)
{
    Aggregate left = Str("ab");
    // When both sides are packed, the result stays packed.
    left->AppendNoChoices(Str("cd").get(), nullptr);
    EXPECT_EQ(left->IsString(), 1);
    EXPECT_EQ(Text(left.get()), "\"abcd\"");
    Aggregate list = Agg({Named(Int(1), Char('x'))});
    // Into a list, the packed characters arrive as positional elements after the named one.
    list->AppendNoChoices(Str("yz").get(), nullptr);
    EXPECT_EQ(Text(list.get()), "(1 => 'x', 'y', 'z')");
}

// ---------------------------------------------------------------------------------------
// Shared literals and the life of their element type

TEST_F(Aggregates, SharedLiteralsEndWithTheirElementType)
{
    // Two enumeration types made one after the other at the same address: the second must
    // never be handed the literals of the first.
    alignas(CSEnumType) unsigned char place[sizeof(CSEnumType)];
    // Every call constructs in the same storage, so both types share one address.
    auto makeType = [&](const char *name, std::vector<std::string> literals) {
        return new (place) CSEnumType(name, nullptr, treekit::EnumLiterals(&m_region, literals));
    };
    CSEnumType *first = makeType("first", {"'p'", "'q'"});
    CSCArrayType *firstArray = Constrained("firsts", first, 1, 1);
    CSStringLit literal(firstArray, "q", 1);
    CSAggregateExpr value(&literal, 1);
    ASSERT_EQ(Text(value.GetExprAt(0)), "'q'");
    // The type lives in place and is destroyed by hand; its shared literals have to go with it.
    first->~CSEnumType();

    CSEnumType *second = makeType("second", {"'p'", "'z'"});
    CSCArrayType *secondArray = Constrained("seconds", second, 1, 1);
    CSStringLit other(secondArray, "z", 1);
    CSAggregateExpr secondValue(&other, 1);
    CSExpr *shared = secondValue.GetExprAt(0);
    EXPECT_EQ(Text(shared), "'z'");
    // The literal for 'z' carries the second type, showing that nothing left by the first type was
    // reused.
    EXPECT_EQ(shared->GetType(), second);
    second->~CSEnumType();
}

// ---------------------------------------------------------------------------------------
// Archive

// Writes the aggregate and reads it back.
Aggregate RoundTrip(const CSAggregateExpr &aggregate)
{
    CSAggregateExpr *read = nullptr;
    // Writes through WriteObject, then reads back by pointer extraction; the caller owns the
    // result.
    symkit::RoundTrip([&](CSArchive &archive) { archive.WriteObject(&aggregate); },
                      [&](CSArchive &archive) { archive >> read; });
    return Aggregate(read);
}

TEST_F(Aggregates, PackedAndListFormsRoundTrip)
{
    Aggregate packed = Str("hello");
    // The flag is not archived and reads back as 0.
    packed->SetFlag(7);
    // Untyped values: the archive holds no unit to refer to STANDARD through.
    auto raw = [](int value) { return new CSIntegerLit(nullptr, value); };
    Aggregate list =
        Agg({Pos(raw(1)), Named(new CSRangeExpr(nullptr, raw(2), raw(3), CSRangeTo), raw(2)),
             Others(raw(0))});
    // The dimension is archived and must read back unchanged.
    list->SetDimension(2);
    for (const CSAggregateExpr *original : {packed.get(), list.get()}) {
        Aggregate read = RoundTrip(*original);
        ASSERT_TRUE(read);
        EXPECT_EQ(Text(read.get()), Text(original));
        EXPECT_EQ(read->GetStorageKind(), original->GetStorageKind());
        EXPECT_EQ(read->HasOthers(), original->HasOthers());
        EXPECT_EQ(read->GetDimensionNumber(), original->GetDimensionNumber());
        EXPECT_EQ(read->GetFlag(), 0);
    }
}

// Stores of integers, 64-bit values and doubles come only from archives: the bytes of a
// packed string with the kind changed in its flags word and the count in values.
TEST_F(Aggregates, EveryStoreKindReadsFromArchives)
{
    Aggregate packed = Str("abcdefgh");
    // The eight characters are stored as a 4-byte count followed by the bytes. The two bytes just
    // before them form the flags word.
    const std::string bytes =
        symkit::StoredBytes([&](CSArchive &archive) { archive.WriteObject(packed.get()); });
    const std::string store = std::string("\x08\x00\x00\x00", 4) + "abcdefgh";
    const size_t at = bytes.find(store);
    ASSERT_NE(at, std::string::npos);
    // Makes sure the flags word lies inside the stored bytes.
    ASSERT_GE(at, 2u);
    struct Case {
        unsigned kind;
        unsigned count;
        const char *printed; // null: refused
    } cases[] = {
        {CSAggregateExpr::kInts, 2, "(1684234849, 1751606885)"},
        {CSAggregateExpr::kPhysicals, 1, "(7523094288207667809)"},
        {CSAggregateExpr::kDoubles, 1, nullptr}, // printed as a double, checked below
        {CSAggregateExpr::kInts, 3, nullptr},    // more values than bytes
        {5, 1, nullptr},                         // no such kind
    };
    for (const Case &c : cases) {
        std::string changed = bytes;
        // Reads the 16-bit flags word low byte first, then clears bits 10 to 12, where the storage
        // kind goes.
        const unsigned word = (static_cast<unsigned char>(changed[at - 2]) |
                               (static_cast<unsigned char>(changed[at - 1]) << 8)) &
                              ~(0x7u << 10);
        const unsigned kindWord = word | (c.kind << 10);
        changed[at - 2] = static_cast<char>(kindWord & 0xFF);
        changed[at - 1] = static_cast<char>(kindWord >> 8);
        // Only the count's low byte is overwritten; every count used here is below 256.
        changed[at] = static_cast<char>(c.count);
        CSAggregateExpr *read = nullptr;
        auto load = [&] {
            symkit::RoundTrip(
                [&](CSArchive &archive) { archive.Write(changed.data(), changed.size()); },
                [&](CSArchive &archive) { archive >> read; });
        };
        // A read must throw when the kind lies past kDoubles or the values need more than the 8
        // stored bytes. Kind 2 counts 4 bytes a value and the others 8, so 3 values of 4 bytes
        // need 12.
        if (c.kind > CSAggregateExpr::kDoubles || c.count * (c.kind == 2 ? 4 : 8) > 8) {
            EXPECT_THROW(load(), CArchiveException) << c.kind << " " << c.count;
            continue;
        }
        load();
        // owned frees each accepted read.
        Aggregate owned(read);
        ASSERT_TRUE(owned);
        EXPECT_EQ(owned->GetStorageKind(), c.kind);
        EXPECT_EQ(owned->GetSize(), static_cast<int>(c.count));
        if (c.printed) {
            EXPECT_EQ(Text(owned.get()), c.printed);
        }
        // Copies of every kind compare equal, and every value is handed out as a literal.
        Aggregate copy(static_cast<CSAggregateExpr *>(owned->Dup()));
        // A Dup of any store kind compares equal to its source.
        EXPECT_EQ(copy->IsValueSameAs(owned.get()), 1);
        EXPECT_TRUE(owned->GetExprAt(0)->IsLiteral());
    }
}

// The first aggregate schema: items with flags in an expression list, then three bytes.
// The class name has the length of the real one, so that the bytes can name it instead.
class V1AggregateExpr : public CSExpr {
    DECLARE_SERIAL(V1AggregateExpr)

public:
    // Takes ownership of items, which the destructor frees.
    V1AggregateExpr(CSExprArray *items, int others) : m_items(items), m_others(others) {}
    ~V1AggregateExpr() override { delete m_items; }
    void Serialize(CArchive &archive) override
    {
        CSExpr::Serialize(archive);
        archive.WriteObject(m_items);
        // The old layout is the base part, then the item array, then the OTHERS flag and two
        // further bytes, 0 and 1.
        archive << static_cast<BYTE>(m_others) << static_cast<BYTE>(0) << static_cast<BYTE>(1);
    }

protected:
    // Default constructor for the serialization macros.
    V1AggregateExpr() = default;

private:
    CSExprArray *m_items = nullptr;
    int m_others = 0;
};
// Schema 1, made versionable, so the reader can ask which schema the stored object used.
IMPLEMENT_SERIAL(V1AggregateExpr, CSExpr, VERSIONABLE_SCHEMA | 1)
static_assert(sizeof("V1AggregateExpr") == sizeof("CSAggregateExpr"));

std::string ReplaceAll(std::string bytes, const std::string &from, const std::string &to)
{
    // The search resumes at the replaced spot. Equal lengths keep every later offset and stored
    // length valid.
    for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at))
        bytes.replace(at, from.size(), to);
    return bytes;
}

TEST_F(Aggregates, FirstSchemaItemsBecomeElements)
{
    auto *items = new CSExprArray;
    auto raw = [](int value) { return new CSIntegerLit(nullptr, value); };
    // A null choice makes a positional item.
    items->Add(new CSAggregateItem(nullptr, raw(5)));
    items->Add(new CSAggregateItem(raw(2), raw(6)));
    // This constructor form makes the OTHERS item, which reads back as OTHERS => 7.
    items->Add(new CSAggregateItem(1, raw(7)));
    V1AggregateExpr old(items, 1);
    const std::string bytes =
        ReplaceAll(symkit::StoredBytes([&](CSArchive &archive) { archive.WriteObject(&old); }),
                   "V1AggregateExpr", "CSAggregateExpr");
    CSAggregateExpr *read = nullptr;
    symkit::RoundTrip([&](CSArchive &archive) { archive.Write(bytes.data(), bytes.size()); },
                      [&](CSArchive &archive) { archive >> read; });
    Aggregate owned(read);
    ASSERT_TRUE(owned);
    EXPECT_EQ(Text(owned.get()), "(5, 2 => 6, OTHERS => 7)");
    EXPECT_EQ(owned->HasOthers(), 1);
    // Old data stores no dimension, so it reads back as 1.
    EXPECT_EQ(owned->GetDimensionNumber(), 1u);

    // A stored OTHERS flag that the items do not bear out is refused.
    auto *plain = new CSExprArray;
    plain->Add(new CSAggregateItem(nullptr, raw(5)));
    // The stored OTHERS flag is 1, yet no item is an OTHERS item.
    V1AggregateExpr lying(plain, 1);
    const std::string damaged =
        ReplaceAll(symkit::StoredBytes([&](CSArchive &archive) { archive.WriteObject(&lying); }),
                   "V1AggregateExpr", "CSAggregateExpr");
    EXPECT_THROW(symkit::RoundTrip(
                     [&](CSArchive &archive) { archive.Write(damaged.data(), damaged.size()); },
                     [&](CSArchive &archive) {
                         CSAggregateExpr *none = nullptr;
                         archive >> none;
                         // Freed in case the read succeeds after all.
                         delete none;
                     }),
                 CArchiveException);
}

} // namespace
