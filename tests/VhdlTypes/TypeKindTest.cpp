// The type kinds over the real STANDARD: which predefined operations each declares, their
// static bounds, the character and width answers that list output asks, resolution and
// content questions, incomplete types, unit printing, and the time texts of the
// simulator's commands.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cfloat>
#include <climits>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../VhdlVM/RuntimeTestKit.h"
#include "SymbolTestKit.h"
#include "TestSupport.h"
#include "TreeKit.h"
#include "VhdlBase/CSStdLibs.h"
#include "VhdlTypes/CSAccessType.h"
#include "VhdlTypes/CSEnumType.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSRecordField.h"
#include "VhdlTypes/CSRecordType.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlTypes/CSUnitName.h"
#include "VhdlVM/CSTTable.h"

namespace {

// The subprograms declared right after the type named, up to the next type, each as
// "name(parameter types)result": "=(word,word)boolean", "deallocate(p)".
std::string OperationsOf(const CSSymTable &region, const std::string &type)
{
    // Matches a printed subprogram declaration set off by a comment marker. Group 1 is the name
    // with any quotes dropped, group 2 the text between the outer parentheses, and group 3 the
    // return type, which is absent for procedures.
    static const std::regex subprogram(
        R"re(-- (?:PURE |IMPURE )?(?:FUNCTION|PROCEDURE) "?([^"(]+)"?\((.*)\)(?: RETURN (\w+))?;)re");
    // Matches one formal: its name, a colon, an optional mode and then the type, which is group 2.
    static const std::regex parameter(R"(([\w]+) *:(?:IN |OUT |INOUT )?\s*(\w+))");
    std::istringstream lines(treekit::PrintRegion(region));
    std::string listed;
    bool inside = false;
    for (std::string line; std::getline(lines, line);) {
        // A declaration line opens a new section and closes the previous one; since SUBTYPE
        // contains TYPE, subtypes open sections too. The trailing space in the search keeps the
        // name bit from matching TYPE bits.
        if (line.find("TYPE ") != std::string::npos && line.find("-- ") == std::string::npos) {
            inside = line.find("TYPE " + type + " ") != std::string::npos;
            continue;
        }
        std::smatch match;
        if (!inside || !std::regex_search(line, match, subprogram))
            continue;
        std::string formals = match[2];
        std::string types;
        // Keeps only the type of each formal, joined by commas. For example, a line such as --
        // FUNCTION "and"(l : bits; r : bits) RETURN bits; yields and(bits,bits)bits.
        for (std::sregex_iterator p(formals.begin(), formals.end(), parameter), end; p != end; ++p)
            types += (types.empty() ? "" : ",") + (*p)[2].str();
        // A procedure has no return group, so its entry ends at the parenthesis. Each entry is
        // followed by a space, which is why every expected string ends with one.
        listed += match[1].str() + "(" + types + ")" + match[3].str() + " ";
    }
    return listed;
}

// Holds the answer of GetConstRange together with the bounds and direction it wrote; the defaulted
// equality compares all four fields.
struct Bounds {
    int answer, left, right, direction;
    bool operator==(const Bounds &other) const = default;
};

// Lets gtest print a Bounds when an expectation fails.
std::ostream &operator<<(std::ostream &out, const Bounds &b)
{
    return out << "{" << b.answer << ", " << b.left << ", " << b.right << ", " << b.direction
               << "}";
}

Bounds BoundsOf(const CSType *type, int dimension = 1)
{
    // When no static range exists the fields are zeroed, so whatever GetConstRange left in its
    // outputs never affects a comparison.
    Bounds b{0, 0, 0, 0};
    b.answer = type->GetConstRange(b.left, b.right, b.direction, dimension);
    if (!b.answer)
        b = {0, 0, 0, 0};
    return b;
}

class TypeKinds : public treekit::StdRegionTest {
protected:
    // Builds an integer type in the fixture region, with its range made by IntegerRange from the
    // parent, bounds and direction; a null parent is passed through as it is.
    CSIntegerType *Integer(const char *name, int left, int right, CSRangeDir direction,
                           CSType *parent = nullptr)
    {
        return new CSIntegerType(name, &m_region, parent,
                                 treekit::IntegerRange(parent, left, right, direction));
    }

    CSEnumType *Enumeration(const char *name, const std::vector<std::string> &names)
    {
        return new CSEnumType(name, &m_region, treekit::EnumLiterals(&m_region, names));
    }

    // The field declarations go into a table of their own, added as a child of the region, and are
    // named f0, f1 and so on in the listed order.
    CSRecordType *Record(const char *name, std::initializer_list<CSType *> fieldTypes)
    {
        auto *record = new CSRecordType(name, &m_region, nullptr);
        auto *fields = new CSSymTable(nullptr, nullptr);
        m_region.AddChild(fields);
        int i = 0;
        for (CSType *type : fieldTypes) {
            const std::string field = "f" + std::to_string(i++);
            record->AddField(treekit::Declare(fields, new CSRecordField(field.c_str(), type)));
        }
        return record;
    }
};

// ---------------------------------------------------------------------------------------
// Predefined operations

TEST_F(TypeKinds, ArraysDeclareLogicalShiftOrderingAndConcatenationByTheirShape)
{
    CSType *bit = CSSymTable::BitType;
    CSType *natural = CSSymTable::NaturalType;
    // Each array type below is declared into the region, and OperationsOf then reads back what its
    // declaration added.
    new CSUCArrayType("bits", &m_region, nullptr, bit, treekit::IndexTypes({natural}));
    new CSUCArrayType("bools", &m_region, nullptr, CSSymTable::BooleanType,
                      treekit::IndexTypes({natural}));
    new CSUCArrayType("plane", &m_region, nullptr, bit, treekit::IndexTypes({natural, natural}));
    CSRecordType *pair = Record("pair", {CSSymTable::IntegerType});
    new CSUCArrayType("pairs", &m_region, nullptr, pair, treekit::IndexTypes({natural}));
    new CSUCArrayType("reals", &m_region, nullptr, CSSymTable::RealType,
                      treekit::IndexTypes({natural}));
    auto *word = new CSUCArrayType("word", &m_region, nullptr, bit, treekit::IndexTypes({natural}));
    // nibble is a constrained subtype of word, while octet is a constrained array with no parent.
    // The expectations give nibble no operations and octet the full set that bits gets.
    new CSCArrayType("nibble", &m_region, word, bit, treekit::IndexTypes({natural}),
                     treekit::Ranges({treekit::IntegerRange(natural, 3, 0, CSRangeDownTo)}));
    new CSCArrayType("octet", &m_region, nullptr, bit, treekit::IndexTypes({natural}),
                     treekit::Ranges({treekit::IntegerRange(natural, 7, 0, CSRangeDownTo)}));

    const std::string logical = "and(bits,bits)bits or(bits,bits)bits nand(bits,bits)bits "
                                "nor(bits,bits)bits xor(bits,bits)bits xnor(bits,bits)bits "
                                "not(bits)bits sll(bits,integer)bits srl(bits,integer)bits "
                                "sla(bits,integer)bits sra(bits,integer)bits "
                                "rol(bits,integer)bits ror(bits,integer)bits ";
    const std::string equality = "=(bits,bits)boolean /=(bits,bits)boolean ";
    const std::string ordering = "<(bits,bits)boolean <=(bits,bits)boolean >(bits,bits)boolean "
                                 ">=(bits,bits)boolean ";
    const std::string concatenation =
        "&(bits,bits)bits &(bits,bit)bits &(bit,bits)bits &(bit,bit)bits ";
    // Rewrites the operations of bits for another array: first the whole word bits becomes the
    // type name, then the whole word bit becomes the element type. The word boundaries keep the
    // bit rule from touching the plural.
    auto as = [](std::string text, const std::string &type, const std::string &element) {
        text = std::regex_replace(text, std::regex(R"(\bbits\b)"), type);
        return std::regex_replace(text, std::regex(R"(\bbit\b)"), element);
    };
    EXPECT_EQ(OperationsOf(m_region, "bits"), logical + equality + ordering + concatenation);
    EXPECT_EQ(OperationsOf(m_region, "bools"),
              as(logical + equality + ordering + concatenation, "bools", "boolean"));
    // A two-dimensional array is expected to get only equality, and arrays of records or of REAL
    // get equality and concatenation.
    EXPECT_EQ(OperationsOf(m_region, "plane"), as(equality, "plane", "bit"));
    EXPECT_EQ(OperationsOf(m_region, "pairs"), as(equality + concatenation, "pairs", "pair"));
    EXPECT_EQ(OperationsOf(m_region, "reals"), as(equality + concatenation, "reals", "real"))
        << "REAL is no discrete type: no ordering";
    EXPECT_EQ(OperationsOf(m_region, "nibble"), "") << "a constrained subtype declares nothing";
    EXPECT_EQ(OperationsOf(m_region, "octet"),
              as(logical + equality + ordering + concatenation, "octet", "bit"));
}

TEST_F(TypeKinds, ScalarTypesDeclareTheirOperatorsRecordsAccessAndFilesTheirs)
{
    Integer("count", 0, 9, CSRangeTo);
    Enumeration("bit", {"'0'", "'1'"});
    Enumeration("state", {"idle", "busy"});
    auto *distance =
        new CSPhysicalType("distance", &m_region, nullptr, treekit::IntegerRange(nullptr, 0, 1000));
    // As in the duration test, the second argument is the unit's position and the third its
    // multiplier in primary units, so um, with multiplier 1, is the primary unit.
    distance->AddUnit(Declare(new CSUnitName("um", 0, 1)));
    Record("pair", {CSSymTable::IntegerType, CSSymTable::RealType});
    new CSAccessType("link", &m_region, nullptr, CSSymTable::IntegerType);
    new CSFileType("ints", &m_region, nullptr, CSSymTable::IntegerType);

    // An integer type gets comparisons, arithmetic, mod, rem, the unary operators, abs and
    // exponentiation by INTEGER. A physical type gets no mod, rem or exponentiation, but it gets
    // multiplication and division by INTEGER and REAL, and dividing two of its values gives
    // INTEGER.
    EXPECT_EQ(OperationsOf(m_region, "count"),
              "=(count,count)boolean /=(count,count)boolean <(count,count)boolean "
              "<=(count,count)boolean >(count,count)boolean >=(count,count)boolean "
              "+(count,count)count -(count,count)count *(count,count)count /(count,count)count "
              "mod(count,count)count rem(count,count)count +(count)count -(count)count "
              "abs(count)count **(count,integer)count ");
    EXPECT_EQ(OperationsOf(m_region, "bit"),
              "=(bit,bit)boolean /=(bit,bit)boolean <(bit,bit)boolean <=(bit,bit)boolean "
              ">(bit,bit)boolean >=(bit,bit)boolean ")
        << "BIT exists: a second type of that name gets no logical operators";
    EXPECT_EQ(OperationsOf(m_region, "distance"),
              "=(distance,distance)boolean /=(distance,distance)boolean "
              "<(distance,distance)boolean <=(distance,distance)boolean "
              ">(distance,distance)boolean >=(distance,distance)boolean "
              "+(distance,distance)distance -(distance,distance)distance "
              "*(distance,integer)distance *(distance,real)distance *(integer,distance)distance "
              "*(real,distance)distance /(distance,distance)integer /(distance,integer)distance "
              "/(distance,real)distance +(distance)distance -(distance)distance "
              "abs(distance)distance ");
    EXPECT_EQ(OperationsOf(m_region, "pair"), "=(pair,pair)boolean /=(pair,pair)boolean ");
    // An access type adds deallocate to equality; a file type gets only the file operations, with
    // read and write over its element type.
    EXPECT_EQ(OperationsOf(m_region, "link"),
              "=(link,link)boolean /=(link,link)boolean deallocate(link) ");
    EXPECT_EQ(OperationsOf(m_region, "ints"),
              "endfile(ints)boolean file_close(ints) write(ints,integer) read(ints,integer) "
              "file_open(ints,string,file_open_kind) "
              "file_open(file_open_status,ints,string,file_open_kind) ");
}

// The first integer and enumeration types declared become INTEGER and BOOLEAN, as
// STANDARD's do; BOOLEAN and a first type named bit get the logical operators.
TEST(FirstTypes, TheFirstIntegerAndEnumerationTypesBecomeIntegerAndBoolean)
{
    // Runs in a child process, since CSForgetStdLibs resets the global standard types that the
    // other tests here rely on.
    const std::string text = korvantest::RunInChildForText([] {
        CSForgetStdLibs();
        CSSymTable region(nullptr, nullptr);
        auto literals = [&](std::initializer_list<const char *> names) {
            auto *list = new CSSymbolArray;
            for (const char *name : names)
                list->Add(treekit::Declare(&region, new CSEnumLiteral(name)));
            return list;
        };
        // truth is the first enumeration type and whole the first integer type declared after the
        // reset. bit is declared too, yet BitType is expected to stay null.
        auto *truth = new CSEnumType("truth", &region, literals({"no", "yes"}));
        auto *bit = new CSEnumType("bit", &region, literals({"'0'", "'1'"}));
        auto *whole =
            new CSIntegerType("whole", &region, nullptr, treekit::IntegerRange(nullptr, 0, 100));
        std::ostringstream out;
        // The five comparisons print as 1 or 0 before the operation list, and all five are
        // expected to hold.
        out << (CSSymTable::BooleanType == truth) << (CSSymTable::IntegerType == whole)
            << (CSSymTable::BitType == nullptr) << (CSSymTable::BoolNot != nullptr)
            << (CSSymTable::BitNot != nullptr) << "\n"
            << OperationsOf(region, "bit");
        (void)bit;
        return out.str();
    });
    // The comparisons on bit return truth, which now stands for BOOLEAN.
    EXPECT_EQ(text, "11111\n"
                    "=(bit,bit)truth /=(bit,bit)truth <(bit,bit)truth <=(bit,bit)truth "
                    ">(bit,bit)truth >=(bit,bit)truth and(bit,bit)bit or(bit,bit)bit "
                    "nand(bit,bit)bit nor(bit,bit)bit xor(bit,bit)bit xnor(bit,bit)bit "
                    "not(bit)bit ");
}

// ---------------------------------------------------------------------------------------
// Static bounds, flags and print answers

TEST_F(TypeKinds, StaticBoundsFollowTheRangeAndItsDirection)
{
    CSType *integer = CSSymTable::IntegerType;
    // down is 10 downto 1, while empty and empty_down are null ranges, one in each direction.
    auto *down = Integer("down", 10, 1, CSRangeDownTo, integer);
    auto *null = Integer("empty", 1, 0, CSRangeTo, integer);
    auto *nullDown = Integer("empty_down", 0, 1, CSRangeDownTo, integer);
    CSEnumType *state = Enumeration("state", {"idle", "busy", "done"});
    auto *late = new CSEnumType(
        "late", &m_region, state,
        new CSRangeExpr(state, new CSEnumLit(state, 2), new CSEnumLit(state, 1), CSRangeDownTo));
    auto *octet =
        new CSCArrayType("octet", &m_region, nullptr, CSSymTable::BitType,
                         treekit::IndexTypes({CSSymTable::NaturalType, state}),
                         treekit::Ranges({treekit::IntegerRange(integer, 7, 0, CSRangeDownTo),
                                          new CSRangeExpr(state, new CSEnumLit(state, 0),
                                                          new CSEnumLit(state, 2), CSRangeTo)}));
    auto *open = new CSUCArrayType("open", &m_region, nullptr, CSSymTable::BitType,
                                   treekit::IndexTypes({down}));
    // A bound that is no literal does not fold: the type is not finalized.
    auto *unknown =
        new CSIntegerType("unknown", &m_region, integer,
                          new CSRangeExpr(integer, new CSIntegerLit(integer, 0),
                                          new treekit::KitRef(CSSymTable::TimeType), CSRangeTo));

    // Each case asks GetConstRange about one dimension. A null range is expected to keep its
    // bounds as written but report direction 0. Dimensions count from 1, so 0 and any past the
    // last give no answer. An unconstrained array takes the bounds of its index subtype, and
    // unknown, with a bound that does not fold, gives none.
    struct Case {
        const CSType *type;
        int dimension;
        Bounds bounds;
    } cases[] = {
        {down, 1, {1, 10, 1, -1}},
        {null, 1, {1, 1, 0, 0}},
        {nullDown, 1, {1, 0, 1, 0}},
        {state, 1, {1, 0, 2, 1}},
        {late, 1, {1, 2, 1, -1}},
        {octet, 1, {1, 7, 0, -1}},
        {octet, 2, {1, 0, 2, 1}},
        {octet, 0, {0, 0, 0, 0}},
        {octet, 3, {0, 0, 0, 0}},
        {open, 1, {1, 10, 1, -1}},
        {open, 0, {0, 0, 0, 0}},
        {open, 2, {0, 0, 0, 0}},
        {unknown, 1, {0, 0, 0, 0}},
        {CSSymTable::NaturalType, 1, {1, 0, INT_MAX, 1}},
        {CSSymTable::StringType, 1, {1, 1, INT_MAX, 1}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BoundsOf(c.type, c.dimension), c.bounds)
            << CSSymbol::NameOf(c.type) << " dimension " << c.dimension;
    // GetRangeConstraint also counts dimensions from 1: the second dimension of octet has a
    // constraint, while 0 and 3 have none.
    EXPECT_EQ(unknown->IsFinalized(), 0);
    EXPECT_EQ(octet->IsFinalized(), 1);
    EXPECT_EQ(octet->GetRangeConstraint(0), nullptr);
    EXPECT_EQ(octet->GetRangeConstraint(3), nullptr);
    EXPECT_NE(octet->GetRangeConstraint(2), nullptr);

    // The LONGLONG overload gives the bounds of DELAY_LENGTH and the double overload those of
    // REAL, both called without a dimension.
    LONGLONG left, right;
    int direction;
    ASSERT_EQ(CSSymTable::DelayLengthType->GetConstRange(left, right, direction), 1);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, INT64_MAX);
    EXPECT_EQ(direction, 1);
    double low, high;
    ASSERT_EQ(CSSymTable::RealType->GetConstRange(low, high, direction), 1);
    EXPECT_EQ(high, DBL_MAX);
    EXPECT_EQ(low, -DBL_MAX);
}

TEST_F(TypeKinds, EnumerationsKnowTheirLiteralsCharactersAndWidths)
{
    std::vector<std::string> names;
    // Makes 257 literals named v0 to v256; the pop_back below leaves 256 of them for byte.
    for (int i = 0; i < 257; ++i)
        names.push_back("v" + std::to_string(i));
    CSEnumType *wide = Enumeration("wide", names);
    names.pop_back();
    CSEnumType *byte = Enumeration("byte", names);
    CSEnumType *logic = Enumeration("logic", {"'u'", "'0'", "'1'"});
    CSEnumType *mixed = Enumeration("mixed", {"low", "'h'", "unknown"});
    auto *sub = new CSEnumType(
        "sub", &m_region, byte,
        new CSRangeExpr(byte, new CSEnumLit(byte, 0), new CSEnumLit(byte, 1), CSRangeTo));
    // 257 literals are expected to be too many for CSTypeCharEnum and 256 few enough, while sub
    // takes its parent's flag.
    EXPECT_EQ(wide->GetTypeFlags() & CSType::CSTypeCharEnum, 0);
    EXPECT_NE(byte->GetTypeFlags() & CSType::CSTypeCharEnum, 0);
    EXPECT_NE(sub->GetTypeFlags() & CSType::CSTypeCharEnum, 0) << "taken from the parent";
    // sub is expected to report its parent's 256 literals, not the two in its range.
    EXPECT_EQ(sub->GetSize(), 256);

    EXPECT_EQ(logic->IsCharType(), 1);
    // A type with any character literal is a char type, and its print width is its longest literal
    // name counted without quotes. That gives 1 for logic and 7 for unknown in mixed. byte has no
    // character literal, and its width is the four characters of v255.
    EXPECT_EQ(logic->GetPrintWidth(nullptr), 1);
    EXPECT_EQ(mixed->IsCharType(), 1);
    EXPECT_EQ(mixed->GetPrintWidth(nullptr), 7);
    EXPECT_EQ(byte->IsCharType(), 0);
    EXPECT_EQ(byte->GetPrintWidth(nullptr), 4);
    EXPECT_EQ(static_cast<CSEnumType *>(CSSymTable::CharType)->GetPrintWidth(nullptr), 4)
        << "nul and the c128 names are wider than a character";

    // pos starts at 7 so each call is seen to overwrite it, with the found position or with -1. A
    // literal is found by its quoted name or by the bare character.
    int pos = 7;
    EXPECT_EQ(logic->FindEnumLiteral("'1'", pos), logic->GetEnumLiteral(2));
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(logic->FindEnumLiteral('0', pos), logic->GetEnumLiteral(1));
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(logic->FindEnumLiteral('x', pos), nullptr);
    EXPECT_EQ(pos, -1);
    EXPECT_EQ(logic->FindEnumLiteral("low", pos), nullptr);
    EXPECT_EQ(pos, -1);
    EXPECT_EQ(logic->GetEnumLiteral(3), nullptr);
    // A literal of another type has no position. sub finds literal 200 of byte even though its own
    // range covers only positions 0 and 1.
    EXPECT_EQ(logic->GetEnumLiteralPos(mixed->GetEnumLiteral(0)), -1);
    EXPECT_EQ(sub->GetEnumLiteralPos(byte->GetEnumLiteral(200)), 200);
}

TEST_F(TypeKinds, PrintWidthsOfValuesFollowTheirElementsAndFields)
{
    CSType *natural = CSSymTable::NaturalType;
    auto *ints = new CSUCArrayType("ints", &m_region, nullptr, CSSymTable::IntegerType,
                                   treekit::IndexTypes({natural}));
    auto *grid = new CSUCArrayType("grid", &m_region, nullptr, CSSymTable::IntegerType,
                                   treekit::IndexTypes({natural, natural}));
    auto *letters = new CSUCArrayType("letters", &m_region, nullptr, CSSymTable::CharType,
                                      treekit::IndexTypes({natural}));
    CSRecordType *pair = Record("pair", {CSSymTable::IntegerType, CSSymTable::IntegerType});
    CSRecordType *tagged =
        Record("tagged", {CSSymTable::BooleanType, CSSymTable::RealType, CSSymTable::TimeType});
    auto *pairs =
        new CSUCArrayType("pairs", &m_region, nullptr, pair, treekit::IndexTypes({natural}));
    auto *handles =
        new CSUCArrayType("handles", &m_region, nullptr,
                          new CSAccessType("handle", &m_region, nullptr, CSSymTable::IntegerType),
                          treekit::IndexTypes({natural}));

    // Turns a call to exit into a thrown ExitCalled and collects reports so their text can be
    // checked.
    korvantest::ScopedThrowingExit exitThrows;
    symkit::CapturedReports reports;
    // Builds a run-time composite value with the given ranges and element kind, asks the type for
    // its width with that value, and releases the value before returning.
    auto width = [](const CSType *type, std::initializer_list<rttest::R> ranges,
                    CSRTDataType kind) {
        CSRTArray *value = CSRTArray::MakeNewComposite(static_cast<int>(ranges.size()),
                                                       rttest::Ranges(ranges), 0, kind);
        const int answer = type->GetPrintWidth(value);
        value->Deref();
        return answer;
    };
    // The string and the bit vector print at their element counts, 5 and 3. Elements whose names
    // are wider than one character each take their width plus one, and one more is added: 4 × (4 +
    // 1) + 1 = 21 for four CHARACTER elements.
    EXPECT_EQ(width(CSSymTable::StringType, {{1, 1, 5}}, CSRTData_Byte), 5);
    EXPECT_EQ(width(CSSymTable::Bit_vectorType, {{2, -1, 0}}, CSRTData_Byte), 3);
    EXPECT_EQ(width(letters, {{0, 1, 3}}, CSRTData_Byte), 4 * (4 + 1) + 1)
        << "CHARACTER's names are wider than one character";
    EXPECT_EQ(width(ints, {{0, 1, 2}}, CSRTData_Int), 37);
    EXPECT_EQ(width(ints, {{0, 1, -1}}, CSRTData_Int), 4);
    // A two-dimensional value nests the same rule: two rows each 37 wide give 2 × (37 + 1) + 1 =
    // 77, and two pairs of width 25 give 53.
    EXPECT_EQ(width(grid, {{0, 1, 1}, {0, 1, 2}}, CSRTData_Int), 2 * (37 + 1) + 1);
    EXPECT_EQ(width(pairs, {{0, 1, 1}}, CSRTData_Record), 2 * (25 + 1) + 1);
    EXPECT_EQ(pair->GetPrintWidth(nullptr), 25);
    EXPECT_EQ(tagged->GetPrintWidth(nullptr), 2 + 5 + 1 + 20 + 1 + 23);
    EXPECT_EQ(reports.Text(), "");
    // An array of access values cannot be printed, so the call is expected to exit with a report,
    // caught here as ExitCalled.
    EXPECT_THROW(width(handles, {{0, 1, 1}}, CSRTData_Access), korvantest::ExitCalled);
    EXPECT_NE(reports.Text().find("unsupporeted print value"), std::string::npos) << reports.Text();
}

TEST_F(TypeKinds, ResolutionAndContentQuestionsLookIntoElementsAndFields)
{
    auto *link = new CSAccessType("link", &m_region, nullptr, CSSymTable::IntegerType);
    auto *log = new CSFileType("log", &m_region, nullptr, CSSymTable::StringType);
    CSRecordType *node = Record("node", {CSSymTable::IntegerType, link});
    CSRecordType *plain = Record("plain", {CSSymTable::IntegerType, CSSymTable::BitType});
    auto *nodes = new CSUCArrayType("nodes", &m_region, nullptr, node,
                                    treekit::IndexTypes({CSSymTable::NaturalType}));
    CSRecordType *handle = Record("handle", {log});

    // HasAccessType and HasFileType return the name of such a type found in a field or element, or
    // null, and a file type answers with its own name.
    EXPECT_STREQ(node->HasAccessType(), "link");
    EXPECT_STREQ(nodes->HasAccessType(), "link");
    EXPECT_EQ(plain->HasAccessType(), nullptr);
    EXPECT_STREQ(handle->HasFileType(), "log");
    EXPECT_EQ(nodes->HasFileType(), nullptr);
    EXPECT_STREQ(log->HasFileType(), "log");

    // FindNonResolvedScalar is expected to name the last unresolved field. Once a record has a
    // resolution function it returns null, and so does an array of resolved records.
    EXPECT_STREQ(plain->FindNonResolvedScalar(), "bit") << "the last field first";
    auto *resolver = Declare(new CSFunctionName("resolve", nullptr, 1, 0));
    plain->SetResolutionFunc(resolver);
    EXPECT_EQ(plain->FindNonResolvedScalar(), nullptr);
    node->SetResolutionFunc(resolver);
    EXPECT_EQ(node->FindNonResolvedScalar(), nullptr);
    EXPECT_STREQ(node->HasAccessType(), "link") << "resolved, it still holds an access type";
    EXPECT_STREQ(nodes->FindNonResolvedScalar(), nullptr) << "its element is resolved";

    // An access type is globally but not locally static, and a record that holds one is not
    // locally static either.
    EXPECT_EQ(link->IsLocallyStatic(), 0);
    EXPECT_EQ(link->IsGloballyStatic(), 1);
    EXPECT_EQ(node->IsLocallyStatic(), 0) << "an access type is not locally static";
    EXPECT_EQ(plain->IsLocallyStatic(), 1);
    EXPECT_EQ(nodes->IsCharType(), 0);
    EXPECT_EQ(CSSymTable::StringType->IsCharType(), 1);
}

TEST_F(TypeKinds, AnIncompleteTypePatchesEveryRecordedPlaceOnce)
{
    auto *later = new CSIncompleteType("later", &m_region);
    auto *first = new CSAccessType("first", &m_region, nullptr, later);
    auto *second = new CSAccessType("second", &m_region, nullptr, later);
    // AddRef records the addresses of the pointers that hold the incomplete type: the two access
    // types' references and the local variable elsewhere.
    later->AddRef(first->GetAccessTypeRef());
    later->AddRef(second->GetAccessTypeRef());
    CSType *elsewhere = later;
    later->AddRef(&elsewhere);
    // Invalidate renames the type with an obsolete suffix and takes it out of the region's lookup,
    // so the full declaration can then use the name.
    later->Invalidate();
    EXPECT_STREQ(later->GetNameStr(), "later(obsolete)");
    EXPECT_EQ(m_region.LookupHere("later"), nullptr);
    CSRecordType *full = Record("later", {CSSymTable::IntegerType});
    // SetFinalType writes the full type into each recorded place and keeps it as the final type.
    later->SetFinalType(full);
    EXPECT_EQ(first->GetAccessType(), full);
    EXPECT_EQ(second->GetAccessType(), full);
    EXPECT_EQ(elsewhere, full);
    EXPECT_EQ(later->GetFinalType(), full);
    EXPECT_EQ(m_region.LookupHere("later"), full);

    // With no recorded places, the final type is still set, and the incomplete type's flags stay
    // CSTypeIncomplete.
    auto *alone = new CSIncompleteType("alone", &m_region);
    alone->SetFinalType(full);
    EXPECT_EQ(alone->GetFinalType(), full);
    EXPECT_EQ(alone->GetTypeFlags(), CSType::CSTypeIncomplete);
}

// LRM 93 3.1.3: every unit prints as a multiple of the primary unit.
TEST_F(TypeKinds, APhysicalTypePrintsEveryUnitInPrimaryUnits)
{
    // The range runs from -INT64_MAX to INT64_MAX, as the printed bounds show.
    auto *duration =
        new CSPhysicalType("duration", &m_region, nullptr,
                           new CSRangeExpr(nullptr, new CSPhysicalLit(nullptr, -INT64_MAX),
                                           new CSPhysicalLit(nullptr, INT64_MAX), CSRangeTo));
    // The multipliers are in femtoseconds, the primary unit. The largest, 3600000000000000000 for
    // hr, still fits below INT64_MAX, which is about 9.2 × 10^18.
    const std::pair<const char *, LONGLONG> units[] = {{"fs", 1},
                                                       {"sec", 1000000000000000},
                                                       {"min", 60000000000000000},
                                                       {"hr", 3600000000000000000}};
    for (const auto &[name, multiplier] : units)
        duration->AddUnit(Declare(new CSUnitName(name, duration->GetSize(), multiplier)));
    auto *brief = new CSPhysicalType("brief", &m_region, duration,
                                     new CSRangeExpr(duration, new CSPhysicalLit(duration, 0),
                                                     new CSPhysicalLit(duration, 1000), CSRangeTo));
    std::ostringstream out;
    duration->PrintVhdl(out, 1);
    brief->PrintVhdl(out, 1);
    EXPECT_EQ(out.str(), "    TYPE duration IS RANGE -9223372036854775807 TO 9223372036854775807\n"
                         "    UNITS\n"
                         "\tfs;\n"
                         "\tsec = 1000000000000000 fs;\n"
                         "\tmin = 60000000000000000 fs;\n"
                         "\thr = 3600000000000000000 fs;\n"
                         "    END UNITS duration;\n"
                         "    SUBTYPE brief IS duration RANGE 0 fs TO 1000 fs;\n");
    // A subtype looks units up through its parent: brief finds min at position 2, its primary unit
    // is fs and its size is the four units. Position 4, an unknown name and a unit of TIME all
    // give null.
    EXPECT_EQ(brief->GetUnit("min"), duration->GetUnit(2));
    EXPECT_EQ(brief->GetPrimaryUnitName(), duration->GetUnit(0));
    EXPECT_EQ(brief->GetSize(), 4);
    EXPECT_EQ(duration->GetUnit(4), nullptr);
    EXPECT_EQ(duration->GetUnit("ns"), nullptr);
    EXPECT_EQ(duration->GetUnit(static_cast<CSPhysicalType *>(CSSymTable::TimeType)->GetUnit("ns")),
              nullptr);
}

// ---------------------------------------------------------------------------------------
// Time texts

TEST(TimeTexts, ParseTimeReadsANumberAUnitAndADeltaCount)
{
    // Each case sets the resolution first, and a bare number is scaled by it. For example, 7 is 7
    // fs at resolution 0 and 7000 at resolution 1, and +5 at resolution 2 is 5000000. A unit with
    // no number counts as one of that unit, and units ignore case. Decimals, exponents and signs
    // are read, and a missing +n leaves the delta at INT_MAX.
    struct Case {
        const char *text;
        unsigned resolution;
        LONGLONG femtoseconds;
        int delta;
    } cases[] = {
        {"10 ns", 0, 10000000, INT_MAX},
        {"10ns", 0, 10000000, INT_MAX},
        {"ns", 0, 1000000, INT_MAX},
        {"1.5 us", 0, 1500000000, INT_MAX},
        {"10 ns+3", 0, 10000000, 3},
        {"1e+3 fs", 0, 1000, INT_MAX},
        {"1E+3 fs+2", 0, 1000, 2},
        {"7", 1, 7000, INT_MAX},
        {"7", 0, 7, INT_MAX},
        {"5 NS", 0, 5000000, INT_MAX},
        {"1.1 ps", 0, 1100, INT_MAX},
        {"-2 ns", 0, -2000000, INT_MAX},
        {"-1.1 ps", 0, -1100, INT_MAX},
        {"", 0, 0, INT_MAX},
        {"2 hr", 0, 7200000000000000000, INT_MAX},
        {"0 ms+0", 0, 0, 0},
        {"+5", 2, 5000000, INT_MAX},
    };
    for (const Case &c : cases) {
        CSSetResolution(c.resolution, 1);
        int delta = -1;
        EXPECT_EQ(CSType::ParseTime(c.text, &delta), c.femtoseconds) << c.text;
        EXPECT_EQ(delta, c.delta) << c.text;
    }
    // Resolution 0 is restored so that later tests read bare numbers as femtoseconds.
    CSSetResolution(0, 1);
    int delta = -1;
    // A null text counts as zero time with no delta, and a null delta pointer is accepted.
    EXPECT_EQ(CSType::ParseTime(nullptr, &delta), 0);
    EXPECT_EQ(delta, INT_MAX);
    EXPECT_EQ(CSType::ParseTime("3 us", nullptr), 3000000000);
}

TEST(TimeTexts, AnUnknownUnitIsNamedWithTheValidOnesAndCountsNothing)
{
    std::string errors;
    // The child's stderr is captured. Exit code 3 or 4 names the check that failed, so status 0
    // means all the checks passed.
    const int status = korvantest::RunInChildCapturingStderr(
        [] {
            // An unknown unit is expected to give 0 and the error text below, and UnitToMult gives
            // a unit's multiplier.
            if (CSType::ParseTime("5 xs", nullptr) != 0 ||
                CSType::UnitToMult("sec") != 1000000000000000)
                _exit(3);
            LONGLONG mult = -1;
            // GetTimeMultiplier ignores case for MIN and returns 0 for a name that is not a unit.
            if (CSType::GetTimeMultiplier("MIN", mult) != 1 || mult != 60000000000000000 ||
                CSType::GetTimeMultiplier("minute", mult) != 0)
                _exit(4);
        },
        errors);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(errors, "Error: Invalid time unit. 'xs'. Valid units are (fs, ps, ns, us, ms, "
                      "sec, min, hr)\n");
}

} // namespace
