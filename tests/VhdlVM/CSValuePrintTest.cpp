// Values as text over the real STANDARD types: scalars in frame words, arrays of one and
// several dimensions, character arrays and records; the run-time kind of each type.
#include <gtest/gtest.h>

#include <cstring>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "RuntimeTestKit.h"
#include "TreeKit.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSEnumType.h"
#include "VhdlTypes/CSIntegerType.h"
#include "VhdlTypes/CSRecordField.h"
#include "VhdlTypes/CSRecordType.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlTypes/CSUnitName.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSRTDeclInfo.h"

namespace {

using rttest::Filled;

// A decimal comma and digit grouping by threes, as some users' locales have.
struct CommaDecimal : std::numpunct<char> {
    // The facet gives a decimal comma, a dot between digit groups and groups of three, so a stream
    // that honoured it would write 1234567 as "1.234.567" and 0.1 as "0,1"; the scalar test
    // expects neither, so the printer must ignore the locale.
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

class CSValuePrintTest : public rttest::RuntimeTest {
protected:
    void SetUp() override
    {
        // The standard libraries are made ready before the base fixture's set-up, so the
        // CSSymTable type pointers the tests read (BitType, TimeType and the rest) are already
        // filled when each test body starts.
        treekit::EnsureStdLibs();
        RuntimeTest::SetUp();
    }

    // Builds an unconstrained array type in m_region with one index type per dimension: one index
    // gives a vector, two give a matrix such as matrix and page below.
    CSType *ArrayOf(const char *name, CSType *element, std::initializer_list<CSType *> indexes)
    {
        return new CSUCArrayType(name, &m_region, nullptr, element, treekit::IndexTypes(indexes));
    }
    // Fields are declared, in the order given, in a fresh scope that is made a child of m_region;
    // records print their fields in this order. An empty list gives a record with no fields, which
    // the bad-scalar check uses as a type that is not a scalar.
    CSRecordType *RecordOf(const char *name,
                           std::initializer_list<std::pair<const char *, CSType *>> fields)
    {
        auto *record = new CSRecordType(name, &m_region, nullptr);
        auto *scope = new CSSymTable(nullptr, nullptr);
        m_region.AddChild(scope);
        for (const auto &[field, type] : fields)
            record->AddField(treekit::Declare(scope, new CSRecordField(field, type)));
        return record;
    }
    // Text of a value that the test gives up afterwards.
    static std::string Printed(const CSType *type, CSRTComposite *value)
    {
        // The reference is dropped after printing, so a caller must not touch the value once this
        // returns.
        std::ostringstream out;
        CSElabInfo::PrintCompositeValue(type, out, value);
        value->Deref();
        return out.str();
    }

    // TIME counts in its primary unit, the resolution STANDARD was built with.
    static std::string TimeUnit()
    {
        // Yields an empty string when TIME is not a physical type or has no primary unit name; the
        // unit check in the scalar test then fails instead of crashing.
        auto *time = dynamic_cast<const CSPhysicalType *>(CSSymTable::TimeType);
        return time && time->GetPrimaryUnitName() ? time->GetPrimaryUnitName()->GetNameStr() : "";
    }

    // The region that every array and record type built by the fixture is declared in.
    CSSymTable m_region{nullptr, nullptr};
    // A file type and an access type made from a kind and a text only; they serve both the
    // printing test and the run-time kind test.
    treekit::KitOtherType m_file{"text", nullptr, CSType::CSTypeFile, "FILE OF string"};
    treekit::KitOtherType m_access{"line", nullptr, CSType::CSTypeAccess, "ACCESS string"};
};

// Two frame words, enough for any scalar: Int fills the first and zeroes the second, while Wide
// and Real let CSFrameSlot lay out 64-bit integers and doubles.
struct Words {
    DWORD w[2];
};
Words Int(int32_t value)
{
    // A negative value keeps its two's-complement bits; -5 becomes 0xFFFFFFFB in the first word.
    return {{static_cast<DWORD>(value), 0}};
}
Words Wide(int64_t value)
{
    Words words;
    CSFrameSlot::SetBigInt(words.w, value);
    return words;
}
Words Real(double value)
{
    Words words;
    CSFrameSlot::SetReal(words.w, value);
    return words;
}

TEST_F(CSValuePrintTest, ScalarsPrintTheSameUnderAnyLocale)
{
    struct Case {
        const CSType *type;
        Words value;
        const char *text;
    } cases[] = {
        {CSSymTable::BitType, Int(1), "1"},
        {CSSymTable::BooleanType, Int(1), "true"},
        {CSSymTable::CharType, Int('A'), "A"},
        {CSSymTable::SeverityLevelType, Int(3), "failure"},
        {CSSymTable::IntegerType, Int(-5), "-5"},
        {CSSymTable::IntegerType, Int(1234567), "1234567"},
        {CSSymTable::NaturalType, Int(7), "7"}, // a subtype: its base type's kind
        {CSSymTable::RealType, Real(0.1), "0.1"},
        {CSSymTable::RealType, Real(1.0 / 3.0), "0.333333"},
        {CSSymTable::RealType, Real(-2.5e10), "-2.5e+10"},
        {CSSymTable::TimeType, Wide(10000000), "10000000 "},
        {CSSymTable::TimeType, Wide(int64_t{1} << 40), "1099511627776 "},
        {&m_file, Int(42), "FILE:0x0000002a"},
        {&m_access, Int(0x12345678), "ACCESS:0x12345678"},
    };
    // Expected texts that end in a space get the unit appended, so "10000000 " is compared as
    // "10000000 fs" or "10000000 ps".
    const std::string unit = TimeUnit();
    EXPECT_TRUE(unit == "fs" || unit == "ps") << unit;
    // std::locale takes over the facet pointer, so the CommaDecimal object is not deleted here.
    const std::locale comma(std::locale::classic(), new CommaDecimal);
    for (const std::locale &locale : {std::locale::classic(), comma}) {
        // The global locale is switched as well as the stream's, so a printer reading either one
        // is caught. Restoring it at the end of each pass keeps later tests on the locale they
        // started with.
        const std::locale previous = std::locale::global(locale);
        for (const Case &c : cases) {
            std::ostringstream out;
            out.imbue(locale);
            // Only the words are passed; how they are read depends on the type's kind. TIME reads
            // both words as one 64-bit count, and the file and access types show the first word as
            // eight hex digits, so 42 becomes "0x0000002a".
            CSElabInfo::PrintScalarValue(c.type, out, c.value.w);
            const std::string text = c.text;
            EXPECT_EQ(out.str(), text.back() == ' ' ? text + unit : text) << locale.name();
        }
        std::locale::global(previous);
    }
}

TEST_F(CSValuePrintTest, ABadEnumerationPositionIsAnInternalError)
{
    auto *bit = dynamic_cast<const CSEnumType *>(CSSymTable::BitType);
    ASSERT_NE(bit, nullptr);
    std::ostringstream out;
    // BIT has two literals, so position 1 prints "1" and position 2 is past the end; the test kit
    // turns the resulting exit into ExitCalled.
    CSElabInfo::PrintEnumValue(1, bit, out);
    EXPECT_EQ(out.str(), "1");
    EXPECT_THROW(CSElabInfo::PrintEnumValue(2, bit, out), korvantest::ExitCalled);
    EXPECT_TRUE(rttest::Contains(Output(), "bad enum value"));
    const Words record = Int(0);
    EXPECT_THROW(CSElabInfo::PrintScalarValue(RecordOf("r", {}), out, record.w),
                 korvantest::ExitCalled);
    EXPECT_TRUE(rttest::Contains(Output(), "bad scalar type"));
}

TEST_F(CSValuePrintTest, RunTimeKindsOfTypes)
{
    struct Case {
        const CSType *type;
        int byteEnum;
        CSRTDataType kind;
    } cases[] = {
        {CSSymTable::BitType, 1, CSRTData_Byte},
        {CSSymTable::BitType, 0, CSRTData_Int},
        {CSSymTable::CharType, 1, CSRTData_Byte},
        {CSSymTable::BooleanType, 1, CSRTData_Byte}, // any enumeration of at most 256 literals
        {CSSymTable::BooleanType, 0, CSRTData_Int},
        {CSSymTable::IntegerType, 1, CSRTData_Int},
        {CSSymTable::NaturalType, 0, CSRTData_Int},
        {CSSymTable::RealType, 0, CSRTData_Float},
        {CSSymTable::TimeType, 0, CSRTData_Physical},
        {CSSymTable::Bit_vectorType, 1, CSRTData_Array},
        {CSSymTable::StringType, 0, CSRTData_Array},
        {RecordOf("pair", {{"a", CSSymTable::IntegerType}}), 0, CSRTData_Record},
        {&m_file, 0, CSRTData_File},
        {&m_access, 0, CSRTData_Access},
    };
    // byteEnum only affects enumerations: BIT, CHARACTER and BOOLEAN become Byte when it is 1 and
    // Int when it is 0, while INTEGER stays Int even with 1.
    for (const Case &c : cases)
        EXPECT_EQ(CSTypeToRTDataType(c.type, c.byteEnum), c.kind) << c.type->GetNameStr();
    // A type of kind 0 matches no run-time kind and ends in the "Illegal type" exit.
    treekit::KitOtherType incomplete("later", nullptr, 0, "");
    EXPECT_THROW(CSTypeToRTDataType(&incomplete, 0), korvantest::ExitCalled);
    EXPECT_TRUE(rttest::Contains(Output(), "Illegal type"));
}

TEST_F(CSValuePrintTest, ArraysPrintByDimensionAndCharacterArraysAsText)
{
    // The cases contrast the two layouts. Bit_vector and STRING print bare, and an empty STRING
    // prints "NULL". Other vectors get parentheses and commas, and each extra dimension adds a
    // level of parentheses, so a 2 by 3 matrix prints as ((1,2,3),(4,5,6)). A character matrix
    // prints each row as text: "(ab,cd)".
    CSType *natural = CSSymTable::NaturalType;
    CSType *integers = ArrayOf("integer_vector", CSSymTable::IntegerType, {natural});
    CSType *matrix = ArrayOf("matrix", CSSymTable::IntegerType, {natural, natural});
    CSType *page = ArrayOf("page", CSSymTable::CharType, {natural, natural});
    CSType *booleans = ArrayOf("booleans", CSSymTable::BooleanType, {natural});
    CSType *reals = ArrayOf("reals", CSSymTable::RealType, {natural});
    CSType *times = ArrayOf("times", CSSymTable::TimeType, {natural});
    CSType *rows = ArrayOf("rows", CSSymTable::StringType, {natural});
    using Bytes = std::vector<uint8_t>;
    struct Case {
        const CSType *type;
        CSRTArray *value;
        const char *text;
    } cases[] = {
        {CSSymTable::Bit_vectorType,
         Filled<CSRTByteArray>({{0, 1, 3}}, Bytes{0, 1, 1, 0}, CSRTData_Byte), "0110"},
        {CSSymTable::StringType, rttest::Bytes("ab"), "ab"},
        {CSSymTable::StringType, rttest::Bytes("", {1, 1, 0}), "NULL"},
        {integers, rttest::Ints({{0, 1, 2}}, {1, 2, 3}), "(1,2,3)"},
        {integers, rttest::Ints({{5, -1, 4}}, {-1, 0}), "(-1,0)"},
        {matrix, rttest::Ints({{1, 1, 2}, {1, 1, 3}}, {1, 2, 3, 4, 5, 6}), "((1,2,3),(4,5,6))"},
        {page,
         Filled<CSRTByteArray>({{1, 1, 2}, {1, 1, 2}}, std::vector<char>{'a', 'b', 'c', 'd'},
                               CSRTData_Byte),
         "(ab,cd)"},
        {booleans, Filled<CSRTByteArray>({{0, 1, 1}}, Bytes{0, 1}, CSRTData_Byte), "(false,true)"},
        {reals, rttest::Reals({0, 1, 1}, {0.5, 0.1}), "(0.5,0.1)"},
        {times,
         Filled<CSRTPhysicalArray>({{0, 1, 1}}, std::vector<int64_t>{1000, -1}, CSRTData_Physical),
         "(1000 u,-1 u)"},
    };
    const std::string unit = TimeUnit();
    for (const Case &c : cases) {
        std::string text = c.text;
        // Each " u" placeholder gets the TIME unit in place of its u, so "(1000 u,-1 u)" becomes
        // "(1000 fs,-1 fs)"; the search resumes past the space just kept.
        for (size_t u = text.find(" u"); u != std::string::npos; u = text.find(" u", u + 1))
            text.replace(u + 1, 1, unit);
        EXPECT_EQ(Printed(c.type, c.value), text) << c.type->GetNameStr();
    }

    // An array of strings: each element prints as text.
    auto *nested = CSRTArray::MakeNewComposite(1, rttest::Ranges({{0, 1, 1}}), 0, CSRTData_Array);
    auto *elements = static_cast<DWORD *>(nested->GetData());
    CSFrameSlot::SetObject(elements, static_cast<CSRTComposite *>(rttest::Bytes("hi")));
    CSFrameSlot::SetObject(elements + 1, static_cast<CSRTComposite *>(rttest::Bytes("yo")));
    EXPECT_EQ(Printed(rows, nested), "(hi,yo)");
}

TEST_F(CSValuePrintTest, RecordsPrintTheirFieldsInOrder)
{
    CSRecordType *pair =
        RecordOf("pair", {{"a", CSSymTable::IntegerType}, {"b", CSSymTable::StringType}});
    CSRecordType *mixed = RecordOf("mixed", {{"flag", CSSymTable::BooleanType},
                                             {"x", CSSymTable::RealType},
                                             {"t", CSSymTable::TimeType},
                                             {"inner", pair}});
    // Descriptors list the field kinds in field order; BOOLEAN takes a whole word (Int) and TIME
    // is Physical, matching the SetWord and SetWide writes below.
    CSRTRecDesc *pairDesc = rttest::Descriptor({CSRTData_Int, CSRTData_Array}, pair);
    CSRTRecDesc *mixedDesc = rttest::Descriptor(
        {CSRTData_Int, CSRTData_Float, CSRTData_Physical, CSRTData_Record}, mixed);

    auto *value = new CSRTRecord(pairDesc, 0);
    rttest::SetWord(value, 0, 5);
    value->SetCompositeField(1, rttest::Bytes("xy"));
    EXPECT_EQ(Printed(pair, value), "(5,xy)");

    auto *outer = new CSRTRecord(mixedDesc, 0);
    rttest::SetWord(outer, 0, 1);
    rttest::SetWide<double>(outer, 1, 0.25);
    rttest::SetWide<int64_t>(outer, 2, 3);
    auto *inner = new CSRTRecord(pairDesc, 0);
    rttest::SetWord(inner, 0, -1);
    inner->SetCompositeField(1, rttest::Bytes(""));
    outer->SetCompositeField(3, inner);
    // With no type given a record prints by its descriptor's type.
    std::ostringstream out;
    // The expected text shows a word of 1 printed as true, 0.25 as a REAL, the TIME field with its
    // unit and the inner record's empty string as NULL.
    outer->Print(out, nullptr);
    const std::string unit = TimeUnit();
    EXPECT_EQ(out.str(), "(true,0.25,3 " + unit + ",(-1,NULL))");
    // Printing with the record type named must match the descriptor-driven text; Printed also
    // drops outer, before the descriptors are deleted.
    EXPECT_EQ(Printed(mixed, outer), out.str());
    delete pairDesc;
    delete mixedDesc;
}

TEST_F(CSValuePrintTest, ListColumnsOfCompositeTypesMeasureTheValueAndNumbersTheirWidest)
{
    using Bytes = std::vector<uint8_t>;
    CSRTArray *bits = Filled<CSRTByteArray>({{3, -1, 0}}, Bytes{0, 1, 1, 0}, CSRTData_Byte);
    CSRTArray *text = rttest::Bytes("abc");
    const CSRTDeclInfo &info = CSRTDeclInfo::Get();
    // An array's width is its element count, the same for the descending range 3 downto 0 as for
    // an ascending one, while an enumeration's width is its longest literal, "false" for BOOLEAN.
    EXPECT_EQ(info.GetPrintWidth(CSSymTable::Bit_vectorType, bits), 4);
    EXPECT_EQ(info.GetPrintWidth(CSSymTable::StringType, text), 3);
    EXPECT_EQ(info.GetPrintWidth(CSSymTable::BooleanType, nullptr), 5);
    EXPECT_EQ(info.GetPrintWidth(CSSymTable::BitType, nullptr), 1);
    // -2147483648, a REAL's widest image and TIME'LOW in fs: never one column.
    EXPECT_EQ(info.GetPrintWidth(CSSymTable::IntegerType, nullptr), 11);
    // NATURAL, a subtype, takes its base type's width, and so is as wide as INTEGER.
    EXPECT_EQ(info.GetPrintWidth(CSSymTable::NaturalType, nullptr), 11);
    EXPECT_EQ(info.GetPrintWidth(CSSymTable::RealType, nullptr), 20);
    EXPECT_EQ(info.GetPrintWidth(CSSymTable::TimeType, nullptr), 23);
    bits->Deref();
    text->Deref();
}

} // namespace
