// Attribute instructions and subtype checks: 'IMAGE and 'VALUE with their message texts,
// the range-checked scalar type attributes, range and array attributes, the checks of a
// range within a range and of a value within a range, the small constants, and the path
// names of records and declared items.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "CompositeVMKit.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/CSSymbol.h"
#include "VhdlStmt/CSProcess.h"
#include "VhdlTypes/CSIntegerType.h"
#include "VhdlTypes/CSLabelName.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSUnitName.h"
#include "VhdlVM/CSMachineFuncs.h"
#include "VhdlVM/CSRTAttrFuncs.h"

namespace {

using namespace vmtest;
using kerneltest::TestType;

class CSAttributeTest : public CompositeVMTest {
protected:
    CSAttributeTest()
    {
        // `small` ascends from 1 to 10 and `down` descends from 10 to 1. Both are used for the
        // neighbour attributes and the range checks.
        boolean = kit.Enum("boolean", {"false", "true"});
        chars = kit.Enum("character", {"'A'", "'a'", "'0'"});
        small = kit.Integer("small", 1, 10);
        down = kit.Integer("down", 10, 1);
        // REAL's range sits in home slots 50 to 55: left over 50 and 51, direction at 52, right
        // over 54 and 55. TIME uses 56 to 61 the same way, with bounds of ±2^62.
        real = WideType("real", CSType::CSTypeReal, 50);
        SetReal(H(50), -1e308);
        SetInt(H(52), 1);
        SetReal(H(54), 1e308);
        time = WideType("time", CSType::CSTypePhysical, 56);
        SetBigInt(H(56), -(int64_t{1} << 62));
        SetInt(H(58), 1);
        SetBigInt(H(60), int64_t{1} << 62);
        time->unit = "fs";
        // Unit multipliers are in fs, the base unit, so 1 ns is 1000000 fs.
        time->units = {{"fs", 1}, {"ps", 1000}, {"ns", 1000000}};
    }

    // A real or physical type whose range is in the six home slots from slot.
    TestType *WideType(const char *name, WORD kind, int slot)
    {
        TestType *type = kit.Type(name);
        type->SetKind(kind);
        // The type's EId points at the first of its six range slots, which is where the range
        // instructions read it.
        type->SetEId(H(slot));
        return type;
    }

    // Runs one type attribute on the value (stored by the caller in H(1), two slots for a
    // 64-bit value) into H(3); the
    // exception kind, -1 for none.
    int Attr(int opcode, const CSType *type, bool longForm = false)
    {
        // `In(longForm, 3)` picks the form of the destination operand, so every case is run with
        // both encodings.
        Program p(*home);
        p.Add<CSCodeTypeAttr>(opcode, In(longForm, 3), H(1), type);
        p.Add<CSMiscCode>(CSOp_End);
        p.Generate();
        // WalkByTable checks that the encoded words decode instruction by instruction. On failure,
        // the disassembly is printed.
        EXPECT_TRUE(WalkByTable(p.Code(), p.Words())) << p.Disassembly();
        // Returns the kind of the exception the run raised, or -1 when it finishes.
        return KindOfRun(p);
    }
    // 'VALUE of text into H(3).
    int Value(int opcode, const CSType *type, const std::string &text)
    {
        // The text is stored as an array in H(1) and released once the attribute has read it.
        Put(H(1), rttest::Bytes(text));
        const int kind = Attr(opcode, type);
        Release({H(1)});
        return kind;
    }

    TestType *boolean, *chars, *small, *down, *real, *time;
};

TEST_F(CSAttributeTest, ImageTexts)
{
    struct Case {
        int opcode;
        const CSType *type;
        char kind; // 'i' integer, 'r' real, 'p' physical
        double value;
        const char *image;
    };
    // REAL images always show a decimal point ("1.0") and use an exponent for large and small
    // values. 1/3 prints with 16 significant digits. A physical image is in the base unit, so
    // -3e12 prints as "-3000000000000 fs".
    const Case cases[] = {
        {CSOp_ImageInt, integer, 'i', -5, "-5"},
        {CSOp_ImageInt, small, 'i', 10, "10"},
        {CSOp_ImageEnum, boolean, 'i', 1, "true"},
        {CSOp_ImageEnum, chars, 'i', 0, "'A'"},
        {CSOp_ImageReal, real, 'r', 1.0, "1.0"},
        {CSOp_ImageReal, real, 'r', -0.25, "-0.25"},
        {CSOp_ImageReal, real, 'r', 1.0e20, "1.0e+20"},
        {CSOp_ImageReal, real, 'r', 1.5e-7, "1.5e-07"},
        {CSOp_ImageReal, real, 'r', 1.0 / 3, "0.3333333333333333"},
        {CSOp_ImagePhys, time, 'p', 5, "5 fs"},
        {CSOp_ImagePhys, time, 'p', -3e12, "-3000000000000 fs"},
    };
    for (bool longForm : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.image);
            // The value is stored in the width its type reads: 32 bits, a double, or 64 bits.
            if (c.kind == 'i')
                SetInt(H(1), static_cast<int32_t>(c.value));
            else if (c.kind == 'r')
                SetReal(H(1), c.value);
            else
                SetBigInt(H(1), static_cast<int64_t>(c.value));
            ASSERT_EQ(Attr(c.opcode, c.type, longForm), -1) << Output();
            const CSRTArray *text = ArrayAt(In(longForm, 3));
            EXPECT_EQ(rttest::TextOf(text), c.image);
            // The result is a STRING: its range is 1 to its length, ascending.
            EXPECT_TRUE(rttest::Is(text->GetRange()[0], 1, 1, text->GetSize())) << "a STRING";
            Release({In(longForm, 3)});
        }
    }
}

TEST_F(CSAttributeTest, ValueOfTexts)
{
    struct Case {
        int opcode;
        const CSType *type;
        const char *text;
        double expected;
    };
    // Blanks around the text are skipped and identifiers ignore case. Based literals take the
    // base, so 16#FF# is 255. Underscores separate digits and an exponent scales an integer, so
    // 1E3 is 1000. A unit alone means one of it, and " 2.5  PS " is 2.5 × 1000 fs = 2500.
    const Case cases[] = {
        {CSOp_ValueDiscrete, boolean, "  TRUE  ", 1},
        {CSOp_ValueDiscrete, boolean, "\tfalse", 0},
        {CSOp_ValueDiscrete, chars, "'a'", 1},
        {CSOp_ValueDiscrete, chars, " 'A' ", 0},
        {CSOp_ValueDiscrete, integer, "-12", -12},
        {CSOp_ValueDiscrete, integer, " +7 ", 7},
        {CSOp_ValueDiscrete, integer, "16#FF#", 255},
        {CSOp_ValueDiscrete, integer, "2#1010_1010#", 170},
        {CSOp_ValueDiscrete, integer, "1_000", 1000},
        {CSOp_ValueDiscrete, integer, "1E3", 1000},
        {CSOp_ValueDiscrete, integer, "-2147483648", -2147483648.0},
        {CSOp_ValueReal, real, "2.5e-1", 0.25},
        {CSOp_ValueReal, real, " -1.0 ", -1.0},
        {CSOp_ValueReal, real, "16#F.8#", 15.5},
        {CSOp_ValueReal, real, "3", 3.0},
        {CSOp_ValuePhys, time, "ns", 1000000},
        {CSOp_ValuePhys, time, "5 ns", 5000000},
        {CSOp_ValuePhys, time, " 2.5  PS ", 2500},
        {CSOp_ValuePhys, time, "-1 ps", -1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(Value(c.opcode, c.type, c.text), -1) << Output();
        if (c.opcode == CSOp_ValueDiscrete)
            EXPECT_EQ(Int(H(3)), static_cast<int32_t>(c.expected));
        else if (c.opcode == CSOp_ValueReal)
            EXPECT_EQ(Real(H(3)), c.expected);
        else
            EXPECT_EQ(BigInt(H(3)), static_cast<int64_t>(c.expected));
    }
}

TEST_F(CSAttributeTest, DefaultDeclarationInfoReadsTheUnitsOfPhysicalTypes)
{
    // The physical type has only fs and ns units.
    CSPhysicalType type("time", nullptr, nullptr, nullptr);
    CSUnitName fs("fs", 0, 1);
    CSUnitName ns("ns", 1, 1000000);
    type.AddUnit(&fs);
    type.AddUnit(&ns);
    const CSRTDeclInfo plain;
    int64_t value = 0;
    // The unit name matches regardless of case and gives its multiplier in the base unit.
    EXPECT_EQ(plain.GetPhysicalUnit(&type, "NS", value), 1);
    EXPECT_EQ(value, 1000000);
    EXPECT_EQ(plain.GetPhysicalUnit(&type, "ps", value), 0);
    // A type that is not physical finds no unit.
    EXPECT_EQ(plain.GetPhysicalUnit(integer, "ns", value), 0) << "not a physical type";
}

TEST_F(CSAttributeTest, ValueAndRangeFailuresAreReportedWithTheirTexts)
{
    struct Case {
        int opcode;
        const CSType *type;
        const char *text; // a 'VALUE argument; null: the integer value below
        int32_t value;
        const char *message;
    };
    // Failing values include a neighbour that leaves the type: small'SUCC(10) is 11, past 10, and
    // down'RIGHTOF(1) is 0, past the right bound 1. The arithmetic is done wider than 32 bits, so
    // integer'SUCC(2147483647) reports 2147483648 instead of wrapping.
    const Case cases[] = {
        {CSOp_ValueDiscrete, boolean, "maybe", 0,
         "CSSIM0027: 'maybe' is not of type 'boolean'. Could not determine boolean'VALUE"},
        // Character literals keep their case; 'B' names no literal.
        {CSOp_ValueDiscrete, chars, "'B'", 0,
         "''B'' is not of type 'character'. Could not determine character'VALUE"},
        // Text after the literal other than blanks is not a literal of the type.
        {CSOp_ValueDiscrete, integer, "-12 abc", 0,
         "'-12 abc' is not of type 'integer'. Could not determine integer'VALUE"},
        {CSOp_ValueDiscrete, boolean, "true x", 0,
         "'true x' is not of type 'boolean'. Could not determine boolean'VALUE"},
        {CSOp_ValueDiscrete, integer, "1.5", 0, "'1.5' is not of type 'integer'"},
        {CSOp_ValueDiscrete, integer, "1E-1", 0, "'1E-1' is not of type 'integer'"},
        {CSOp_ValueDiscrete, integer, "1__0", 0, "'1__0' is not of type 'integer'"},
        {CSOp_ValueDiscrete, integer, "17#1#", 0, "'17#1#' is not of type 'integer'"},
        {CSOp_ValueDiscrete, integer, "", 0, "'' is not of type 'integer'"},
        {CSOp_ValueDiscrete, small, "11", 0,
         "CSSIM0026: Value 11 is out of range for type 'small'. Could not determine small'VALUE"},
        {CSOp_ValueDiscrete, integer, "2147483648", 0,
         "Value 2147483648 is out of range for type 'integer'. Could not determine "
         "integer'VALUE"},
        {CSOp_ValuePhys, time, "5 parsec", 0,
         "'5 parsec' is not of type 'time'. Could not determine time'VALUE"},
        {CSOp_ValuePhys, time, "5 ns x", 0, "'5 ns x' is not of type 'time'"},
        {CSOp_ValueReal, real, "1.0.0", 0, "'1.0.0' is not of type 'real'"},
        {CSOp_Succ, small, nullptr, 10,
         "Value 11 is out of range for type 'small'. Could not determine small'SUCC"},
        {CSOp_Pred, small, nullptr, 1,
         "Value 0 is out of range for type 'small'. Could not determine small'PRED"},
        {CSOp_LeftOf, small, nullptr, 1,
         "Value 0 is out of range for type 'small'. Could not determine small'LEFTOF"},
        {CSOp_RightOf, down, nullptr, 1,
         "Value 0 is out of range for type 'down'. Could not determine down'RIGHTOF"},
        // A neighbour past the 32 bits is past the type's range too.
        {CSOp_Succ, integer, nullptr, 2147483647,
         "Value 2147483648 is out of range for type 'integer'. Could not determine "
         "integer'SUCC"},
        {CSOp_Pred, integer, nullptr, -2147483647 - 1,
         "Value -2147483649 is out of range for type 'integer'. Could not determine "
         "integer'PRED"},
        {CSOp_Val, small, nullptr, 12,
         "Value 12 is out of range for type 'small'. Could not determine small'VAL"},
        {CSOp_ImageInt, small, nullptr, -4,
         "Value -4 is out of range for type 'small'. Could not determine small'IMAGE"},
        {CSOp_ImageEnum, boolean, nullptr, 2,
         "Value 2 is out of range for type 'boolean'. Could not determine boolean'IMAGE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // H(3) is preset to 55 so the test can tell that a failed attribute writes nothing there.
        SetInt(H(3), 55);
        int kind;
        if (c.text) {
            kind = Value(c.opcode, c.type, c.text);
        } else {
            SetInt(H(1), c.value);
            kind = Attr(c.opcode, c.type);
        }
        EXPECT_EQ(kind, CSSimException::RangeCheck);
        EXPECT_TRUE(rttest::Contains(Output(), c.message));
        EXPECT_EQ(Int(H(3)), 55) << "the destination keeps its value";
        ClearOutput();
        CSError::ClearErrors();
    }
}

TEST_F(CSAttributeTest, NeighboursFollowTheDirectionOfTheRange)
{
    struct Case {
        int opcode;
        const CSType *type;
        int32_t value, expected;
    };
    // LEFTOF and RIGHTOF follow the range's direction: in 10 downto 1, the left of 5 is 6, and in
    // 1 to 10 it is 4. SUCC and PRED go by value in either direction, so down'SUCC(5) is 6.
    const Case cases[] = {
        {CSOp_LeftOf, down, 5, 6}, {CSOp_RightOf, down, 5, 4}, {CSOp_LeftOf, small, 5, 4},
        {CSOp_Succ, down, 5, 6},   {CSOp_Pred, down, 5, 4},    {CSOp_Val, small, 10, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.opcode << " " << c.value);
        SetInt(H(1), c.value);
        ASSERT_EQ(Attr(c.opcode, c.type), -1) << Output();
        EXPECT_EQ(Int(H(3)), c.expected);
    }
    // A physical value of 2^40 does not fit in 32 bits. The results are read as 64 bits, except
    // POS, which is read as 32 bits.
    SetBigInt(H(1), int64_t{1} << 40);
    for (const auto &[opcode, expected] : {std::pair{CSOp_SuccPhys, (int64_t{1} << 40) + 1},
                                           std::pair{CSOp_LeftOfPhys, (int64_t{1} << 40) - 1},
                                           std::pair{CSOp_PosPhys, int64_t{0}}}) {
        ASSERT_EQ(Attr(opcode, time), -1) << Output();
        EXPECT_EQ(opcode == CSOp_PosPhys ? Int(H(3)) : BigInt(H(3)), expected);
    }
    SetInt(H(1), -3);
    // VAL of a physical type takes a 32-bit position and writes a 64-bit value.
    ASSERT_EQ(Attr(CSOp_ValPhys, time), -1);
    EXPECT_EQ(BigInt(H(3)), -3) << "widened with its sign";
}

// The length of all of INTEGER is past INTEGER'HIGH: an overflow, never a wrap to 0.
TEST_F(CSAttributeTest, TheLengthOfAllIntegersOverflows)
{
    // INTEGER's full range has 2^32 elements, one more than fits in 32 bits.
    SetRange(H(10), -2147483647 - 1, 1, 2147483647);
    Program p(*home);
    p.Add<CSDoubleCode>(CSOp_LengthInt, H(3), H(10));
    p.Add<CSMiscCode>(CSOp_End);
    p.Generate();
    EXPECT_EQ(KindOfRun(p), CSSimException::RangeCheck);
    EXPECT_TRUE(rttest::Contains(Output(), "Math error: Integer overflow"));
}

TEST_F(CSAttributeTest, AttributesOfRangesInFrames)
{
    struct Case {
        int left, direction, right;
        int ascending, low, high, length;
    };
    // Each case gives left, direction, right, then the expected 'ASCENDING, 'LOW, 'HIGH and
    // 'LENGTH. For example, 5 downto 1 has length 5, while 1 downto 5 is null and has length 0.
    // -2147483647 to -1 has 2147483647 elements, which still fits.
    const Case cases[] = {
        {5, -1, 1, 0, 1, 5, 5}, {1, -1, 5, 0, 1, 5, 0},
        {1, 1, 5, 1, 1, 5, 5},  {3, 0, 9, 0, 3, 9, 0},
        {9, 0, 3, 1, 3, 9, 0},  {-2147483647, 1, -1, 1, -2147483647, -1, 2147483647},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << " " << c.direction << " " << c.right);
        SetRange(H(10), c.left, c.direction, c.right);
        Program p(*home);
        p.Add<CSDoubleCode>(CSOp_AscendingInt, H(0), H(10));
        p.Add<CSDoubleCode>(CSOp_LowInt, H(1), H(10));
        p.Add<CSDoubleCode>(CSOp_HighInt, H(2), H(10));
        p.Add<CSDoubleCode>(CSOp_LengthInt, H(3), H(10));
        p.Add<CSDoubleCode>(CSOp_ReverseRangeInt, H(20), H(10));
        p.Add<CSDoubleCode>(CSOp_RangeInt, H(23), H(10));
        // Source and destination are the same slots, so the reversal must read the whole triple
        // before writing it.
        p.Add<CSDoubleCode>(CSOp_ReverseRangeInt, H(10), H(10)); // in place
        p.Add<CSMiscCode>(CSOp_End);
        p.Run();
        EXPECT_EQ(Int(H(0)), c.ascending);
        EXPECT_EQ(Int(H(1)), c.low);
        EXPECT_EQ(Int(H(2)), c.high);
        EXPECT_EQ(Int(H(3)), c.length);
        // The reverse range is (right, -direction, left).
        EXPECT_EQ(std::vector<int32_t>({Int(H(20)), Int(H(21)), Int(H(22))}),
                  std::vector<int32_t>({c.right, -c.direction, c.left}));
        EXPECT_EQ(std::vector<int32_t>({Int(H(23)), Int(H(24)), Int(H(25))}),
                  std::vector<int32_t>({c.left, c.direction, c.right}));
        // After the in-place reversal, H(10) holds the old right bound.
        EXPECT_EQ(Int(H(10)), c.right);
    }
    // Six-slot ranges: real and physical.
    SetReal(H(30), 2.5);
    SetInt(H(32), -1);
    SetInt(H(33), 77);
    SetReal(H(34), -1.5);
    Program p(*home);
    p.Add<CSDoubleCode>(CSOp_AscendingReal, H(0), H(30));
    p.Add<CSDoubleCode>(CSOp_LowReal, H(1), H(30));
    p.Add<CSDoubleCode>(CSOp_HighReal, H(3), H(30));
    p.Add<CSDoubleCode>(CSOp_ReverseRangeReal, H(10), H(30));
    p.Add<CSDoubleCode>(CSOp_RangePhys, H(16), H(30));
    p.Add<CSMiscCode>(CSOp_End);
    p.Run();
    EXPECT_EQ(Int(H(0)), 0);
    EXPECT_EQ(Real(H(1)), -1.5);
    EXPECT_EQ(Real(H(3)), 2.5);
    EXPECT_EQ(Real(H(10)), -1.5);
    EXPECT_EQ(Int(H(12)), 1);
    EXPECT_EQ(Real(H(14)), 2.5);
    EXPECT_EQ(Int(H(19)), 77) << "the spare slot is copied";
    EXPECT_EQ(Real(H(20)), -1.5);
}

TEST_F(CSAttributeTest, AttributesOfArrayDimensions)
{
    // A two-dimensional INTEGER array with ranges 1 to 3 and 7 downto 4. Only its bounds are read.
    Put(H(1), rttest::Ints({{1, 1, 3}, {7, -1, 4}}, {}));
    struct Case {
        int opcode, dimension;
        std::vector<int32_t> expected;
    };
    // The dimension in H(3) counts from 1. For example, dimension 2 (7 downto 4) has low 4, length
    // 4, and reverse range (4, 1, 7).
    const Case cases[] = {
        {CSOp_ArrayAscending, 1, {1}},
        {CSOp_ArrayAscending, 2, {0}},
        {CSOp_ArrayLeft, 2, {7}},
        {CSOp_ArrayRight, 2, {4}},
        {CSOp_ArrayLength, 2, {4}},
        {CSOp_ArrayLow, 2, {4}},
        {CSOp_ArrayHigh, 1, {3}},
        {CSOp_ArrayRange, 2, {7, -1, 4}},
        {CSOp_ArrayReverseRange, 2, {4, 1, 7}},
    };
    for (bool longForm : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.opcode << " (" << c.dimension << ")");
            SetInt(H(3), c.dimension);
            Program p(*home);
            p.Add<CSTripleCode>(c.opcode, In(longForm, 10), H(1), H(3));
            p.Add<CSMiscCode>(CSOp_End);
            p.Run();
            std::vector<int32_t> got;
            for (size_t i = 0; i < c.expected.size(); ++i)
                got.push_back(Int(In(longForm, 10 + static_cast<int>(i))));
            EXPECT_EQ(got, c.expected);
        }
    }
    Release({H(1)});
}

TEST_F(CSAttributeTest, RangeSetUp)
{
    // SetRangeDirection sets the direction from the bounds, giving 3,9 → 1 and 9,3 → -1.
    // SetRangeSingle turns left 4 into (4, 1, 4). SetRangeDownToZero turns left 4 into (4, -1, 0).
    SetRange(H(0), 3, 0, 9);
    SetRange(H(3), 9, 0, 3);
    SetRange(H(6), 4, 0, 8);
    SetRange(H(9), 4, 1, 8);
    Program p(*home);
    p.Add<CSSingleCode>(CSOp_SetRangeDirection, H(0));
    p.Add<CSSingleCode>(CSOp_SetRangeDirection, H(3));
    p.Add<CSSingleCode>(CSOp_SetRangeSingle, H(6));
    p.Add<CSSingleCode>(CSOp_SetRangeDownToZero, H(9));
    p.Add<CSMiscCode>(CSOp_End);
    p.Run();
    EXPECT_EQ(Int(H(1)), 1);
    EXPECT_EQ(Int(H(4)), -1);
    EXPECT_EQ(std::vector<int32_t>({Int(H(6)), Int(H(7)), Int(H(8))}),
              std::vector<int32_t>({4, 1, 4}));
    EXPECT_EQ(std::vector<int32_t>({Int(H(9)), Int(H(10)), Int(H(11))}),
              std::vector<int32_t>({4, -1, 0}));
}

// The checks run in a record whose region declares the types that own the checked ranges.
class CSRangeCheckTest : public CSAttributeTest {
protected:
    CSRangeCheckTest()
    {
        // A separate record of 32 slots, so each check's types can be declared at chosen slots of
        // it.
        record = std::make_unique<CSElabInfo>(scope.get(), 0, "checks", 32);
        record->GrowFrameData(32, 8);
    }
    CSEId R(int slot) { return At(*record, slot); }
    // A type of the region that owns the range at slot.
    TestType *Declare(const char *name, int slot, WORD kind)
    {
        auto *type = new TestType(name);
        type->SetKind(kind);
        // The type's EId is the slot of its range. That is how a failed check finds the type name
        // to print.
        type->SetEId(R(slot));
        scope->Add(type);
        return type;
    }
    int Check(int opcode, const CSEId &r, const CSEId &c)
    {
        Program p(*record);
        p.Add<CSDoubleCode>(opcode, r, c);
        p.Add<CSMiscCode>(CSOp_End);
        return KindOfRun(p);
    }

    std::unique_ptr<CSSymTable> scope = std::make_unique<CSSymTable>(nullptr, nullptr);
    std::unique_ptr<CSElabInfo> record;
};

TEST_F(CSRangeCheckTest, RangeWithinRangeMessages)
{
    Declare("sub", 0, CSType::CSTypeInteger);
    TestType *color = Declare("color", 10, CSType::CSTypeEnum);
    color->literals = {"red", "green", "blue", "black"};
    Declare("r", 20, CSType::CSTypeReal);
    struct Case {
        int opcode;
        int slot;                 // of r; c is at slot + 3 (slot + 6 for six-slot ranges)
        std::vector<double> r, c; // left, direction, right
        const char *message;      // null: the check passes
    };
    // A null range passes against any range, as (5 to 3) does. A range inside another passes
    // whatever the two directions, as (3 downto 1) in (0 to 10) does. An enumeration's bounds
    // print as literals while both are literals (red to black); (0 to 4) has 4 past black, so it
    // prints as numbers with the integer message code.
    const Case cases[] = {
        {CSOp_CheckRangeInt, 0, {5, 1, 3}, {1, 1, 0}, nullptr},
        {CSOp_CheckRangeInt, 0, {3, -1, 1}, {0, 1, 10}, nullptr},
        {CSOp_CheckRangeInt,
         0,
         {1, 1, 3},
         {5, 1, 3},
         "CSSIM0000: Range check failed for 'sub'. (1 to 3) not in (5 to 3)"},
        {CSOp_CheckRangeInt,
         0,
         {0, 1, 11},
         {10, -1, 0},
         "CSSIM0000: Range check failed for 'sub'. (0 to 11) not in (10 downto 0)"},
        {CSOp_CheckRangeInt,
         10,
         {0, 1, 3},
         {1, 1, 3},
         "CSSIM0001: Range check failed for 'color'. (red to black) not in (green to black)"},
        {CSOp_CheckRangeInt,
         10,
         {0, 1, 4},
         {1, 1, 3},
         "CSSIM0000: Range check failed for 'color'. (0 to 4) not in (1 to 3)"},
        {CSOp_CheckRangeReal,
         20,
         {0.5, 1, 2.0},
         {0.0, 1, 1.0},
         "CSSIM0002: Range check failed for 'r'. (0.5 to 2) not in (0 to 1)"},
        {CSOp_CheckRangeReal, 20, {0.5, -1, 0.25}, {0.0, 1, 1.0}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message ? c.message : "passes");
        // A six-slot range puts the constraint 6 slots after the checked range, not 3.
        const bool wide = c.opcode == CSOp_CheckRangeReal;
        const int cSlot = c.slot + (wide ? 6 : 3);
        if (wide) {
            for (const auto &[slot, range] : {std::pair{c.slot, c.r}, std::pair{cSlot, c.c}}) {
                SetReal(R(slot), range[0]);
                SetInt(R(slot + 2), static_cast<int32_t>(range[1]));
                SetReal(R(slot + 4), range[2]);
            }
        } else {
            SetRange(R(c.slot), static_cast<int32_t>(c.r[0]), static_cast<int32_t>(c.r[1]),
                     static_cast<int32_t>(c.r[2]));
            SetRange(R(cSlot), static_cast<int32_t>(c.c[0]), static_cast<int32_t>(c.c[1]),
                     static_cast<int32_t>(c.c[2]));
        }
        const int kind = Check(c.opcode, R(c.slot), R(cSlot));
        if (c.message) {
            EXPECT_EQ(kind, CSSimException::RangeCheck);
            EXPECT_TRUE(rttest::Contains(Output(), c.message));
        } else {
            EXPECT_EQ(kind, -1) << Output();
        }
        ClearOutput();
        CSError::ClearErrors();
    }
}

TEST_F(CSRangeCheckTest, AnItemNamedByItsOwnOperandOrNotFoundAtAll)
{
    Declare("index_t", 9, CSType::CSTypeInteger);
    SetRange(R(0), 1, 1, 12);
    SetRange(R(3), 1, 1, 8);
    Program p(*record);
    // The third operand names the item's type by its range slot, so the message names index_t
    // although the checked ranges are at slots 0 and 3.
    p.Add<CSTripleCode>(CSOp_CheckRangeItem, R(0), R(3), R(9));
    p.Add<CSMiscCode>(CSOp_End);
    EXPECT_EQ(KindOfRun(p), CSSimException::RangeCheck);
    EXPECT_TRUE(rttest::Contains(Output(), "Range check failed for 'index_t'. (1 to 12)"));
    ClearOutput();
    CSError::ClearErrors();

    // No declaration owns the range: "*unknown*", then a counted error, not an exit.
    const int errorsBefore = CSError::GetErrCount();
    // No type is declared at slot 0, so the same ranges checked by the plain instruction find no
    // owner.
    EXPECT_EQ(Check(CSOp_CheckRangeInt, R(0), R(3)), CSSimException::RangeCheck);
    EXPECT_TRUE(rttest::Contains(
        Output(), "CSSIM0000: Range check failed for '*unknown*'. (1 to 12) not in (1 to 8)"));
    EXPECT_TRUE(rttest::Contains(
        Output(), "CSSIM0019: Could not find identifier that produced the above error"));
    // The failed check and the missing identifier are each counted as one error.
    EXPECT_EQ(CSError::GetErrCount(), errorsBefore + 2);
}

TEST_F(CSRangeCheckTest, ValuesWithinRanges)
{
    struct Case {
        int opcode;
        int32_t v;
        std::vector<int32_t> c;
        const char *message; // null: passes
    };
    // The messages print the bounds as (left, right). CheckPositive passes 2147483647 against (1,
    // 9) and CheckNatural fails -1 against (0, 9).
    const Case cases[] = {
        {CSOp_CheckValue, 7, {10, -1, 1}, nullptr},
        {CSOp_CheckValue, 11, {10, -1, 1}, "CSSIM0023: Value 11 out of range (10, 1)"},
        {CSOp_CheckValue2, 2, {1, 1, 0}, "Value 2 out of range (1, 0)"},
        {CSOp_CheckValue2, 1, {1, 1, 0}, nullptr}, // the direction is not consulted
        {CSOp_CheckNatural, 0, {0, 1, 9}, nullptr},
        {CSOp_CheckNatural, -1, {0, 1, 9}, "Value -1 out of range (0, 9)"},
        {CSOp_CheckPositive, 0, {1, 1, 9}, "Value 0 out of range (1, 9)"},
        {CSOp_CheckPositive, 2147483647, {1, 1, 9}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message ? c.message : "passes");
        SetInt(R(0), c.v);
        SetRange(R(3), c.c[0], c.c[1], c.c[2]);
        const int kind = Check(c.opcode, R(0), R(3));
        if (c.message) {
            EXPECT_EQ(kind, CSSimException::RangeCheck);
            EXPECT_TRUE(rttest::Contains(Output(), c.message));
        } else {
            EXPECT_EQ(kind, -1) << Output();
        }
        ClearOutput();
        CSError::ClearErrors();
    }
    // A real value in R(0) against a six-slot range from R(10): 0.0 to 1.0. The message prints the
    // numbers with six decimals.
    SetReal(R(0), 2.5);
    SetReal(R(10), 0.0);
    SetInt(R(12), 1);
    SetReal(R(14), 1.0);
    EXPECT_EQ(Check(CSOp_CheckValueReal, R(0), R(10)), CSSimException::RangeCheck);
    EXPECT_TRUE(rttest::Contains(Output(), "CSSIM0024: Value 2.500000 out of range (0.000000, "
                                           "1.000000)"));
    // 5 lies within the physical range 10 downto 1, so the check passes.
    SetBigInt(R(0), 5);
    SetBigInt(R(10), 10);
    SetInt(R(12), -1);
    SetBigInt(R(14), 1);
    EXPECT_EQ(Check(CSOp_CheckValuePhys, R(0), R(10)), -1);
}

TEST_F(CSAttributeTest, ConstantsAndCopies)
{
    SetBigInt(H(10), -(int64_t{1} << 40));
    // Three bit arrays: H(20) and H(21) have four elements and H(22) has two.
    Put(H(20), Bits("0000"));
    Put(H(21), Bits("1010"));
    Put(H(22), Bits("10"));
    Program p(*home);
    p.Add<CSSingleCode>(CSOp_LoadMinusOne, H(0));
    p.Add<CSSingleCode>(CSOp_LoadZero, H(1));
    // `O(2)` is another operand form; the check below reads it back as 1.
    p.Add<CSSingleCode>(CSOp_LoadOne, O(2));
    p.Add<CSSingleCode>(CSOp_LoadTwo, H(3));
    p.Add<CSSingleCode>(CSOp_LoadThree, H(4));
    // Move2 copies a two-slot value, so the 64-bit value from H(10) arrives whole in H(5).
    p.Add<CSDoubleCode>(CSOp_Move2, H(5), H(10));
    // The first operand is the destination: H(20) takes 1010 from H(21).
    p.Add<CSDoubleCode>(CSOp_CopyComposite, H(20), H(21));
    // Lengths 4 and 2 differ, so this copy raises the size mismatch. It is the last instruction,
    // so every earlier result is already in place.
    p.Add<CSDoubleCode>(CSOp_CopyCompositeValues, H(21), H(22));
    p.Add<CSMiscCode>(CSOp_End);
    EXPECT_EQ(KindOfRun(p), CSSimException::SizeMismatch);
    EXPECT_EQ(std::vector<int32_t>({Int(H(0)), Int(H(1)), Int(O(2)), Int(H(3)), Int(H(4))}),
              std::vector<int32_t>({-1, 0, 1, 2, 3}));
    EXPECT_EQ(BigInt(H(5)), -(int64_t{1} << 40));
    EXPECT_EQ(BitsOf(ArrayAt(H(20))), "1010");
    EXPECT_EQ(BitsOf(ArrayAt(H(21))), "1010") << "lengths 4 and 2: not copied";
    EXPECT_TRUE(rttest::Contains(Output(), "CSSIM0005"));
    Release({H(20), H(21), H(22)});
}

// A hierarchy of records: top tb(behav); instance u1 of dut(rtl); instance u2 of leaf(a)
// inside block blk of u1 (the home record, which runs the code); a subprogram called in
// u2. Each record's items are symbols of its own regions, some of them labelled.
class CSPathNameTest : public CompositeVMTest {
protected:
    CSPathNameTest()
    {
        for (CSElabInfo *record : {&top, &u1, &sub})
            record->ClearAutoDelete();
        top.SetArch(tbBehav.get());
        u1.SetArch(dutRtl.get());
        home->SetArch(leafA.get());
        u1.SetHierParent(&top, "u1");
        // The label "blk:u2" carries two levels: block blk and instance u2.
        home->SetHierParent(&u1, "blk:u2");
        // The subprogram's record has a parent but no label of its own.
        sub.SetHierParent(home.get(), nullptr);
        process.SetLabel("p");
        // A label made by the analyser, which the path names shorten.
        generated.SetLabel("__p1_proc");
        topClk.SetSymOwner(&tbRegion);
        dutS.SetSymOwner(&dutRegion);
        leafC.SetSymOwner(&leafRegion);
        processV.SetSymOwner(&process);
        generatedX.SetSymOwner(&generated);
        subA.SetSymOwner(&subRegion);
        function.SetSymOwner(&dutRegion);
        function.MakeSubprogram();
    }

    // The units go before their library.
    std::unique_ptr<CSLibrary> work = std::make_unique<CSLibrary>("work", "work.kvl");
    std::unique_ptr<CSEntity> tb = std::make_unique<CSEntity>("tb", work.get());
    std::unique_ptr<CSEntity> dut = std::make_unique<CSEntity>("dut", work.get());
    std::unique_ptr<CSEntity> leaf = std::make_unique<CSEntity>("leaf", work.get());
    std::unique_ptr<CSArchitecture> tbBehav = std::make_unique<CSArchitecture>("behav", tb.get());
    std::unique_ptr<CSArchitecture> dutRtl = std::make_unique<CSArchitecture>("rtl", dut.get());
    std::unique_ptr<CSArchitecture> leafA = std::make_unique<CSArchitecture>("a", leaf.get());
    CSElabInfo top{nullptr, 0, "tb", 2};
    CSElabInfo u1{nullptr, 0, "dut", 2};
    CSElabInfo sub{nullptr, 0, "f", 2};

    CSSymTable tbRegion{nullptr, nullptr};
    CSSymTable dutRegion{nullptr, nullptr};
    CSSymTable process{&dutRegion, nullptr};
    CSSymTable generated{&dutRegion, nullptr};
    CSSymTable leafRegion{nullptr, nullptr};
    CSSymTable subRegion{&leafRegion, nullptr};
    // A minimal symbol, enough to have a name and an owning region.
    struct Item : CSSymbol {
        explicit Item(const char *name) : CSSymbol(name) {}
    };
    Item topClk{"clk"}, dutS{"s"}, processV{"v"}, generatedX{"x"}, leafC{"c"}, subA{"a"};
    Item function{"f"};
};

TEST_F(CSPathNameTest, RecordsPutTheirHierarchyInFrontOfAPath)
{
    struct Case {
        const CSElabInfo *record;
        const char *tail;
        const char *path, *instance;
    };
    // A package record has neither a label nor an architecture.
    CSElabInfo package(nullptr, 0, "*global*", 2);
    package.ClearAutoDelete();
    // A path name lists labels only. An instance name adds "(architecture)" to the top and
    // "@entity(architecture)" to each instance level. The tail is appended unchanged after the
    // hierarchy.
    const Case cases[] = {
        {&top, "", ":tb:", ":tb(behav):"},
        {&top, "clk", ":tb:clk", ":tb(behav):clk"},
        {&u1, "", ":tb:u1:", ":tb(behav):u1@dut(rtl):"},
        {&u1, "p:", ":tb:u1:p:", ":tb(behav):u1@dut(rtl):p:"},
        {home.get(), "", ":tb:u1:blk:u2:", ":tb(behav):u1@dut(rtl):blk:u2@leaf(a):"},
        // A subprogram's record adds no level of its own.
        {&sub, "", ":tb:u1:blk:u2:", ":tb(behav):u1@dut(rtl):blk:u2@leaf(a):"},
        // Neither label nor architecture: only the leading colon.
        {&package, "", ":", ":"},
        {&package, "pkg:", ":pkg:", ":pkg:"},
        {&package, ":s", ":s", ":s"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.record->GetName()) + " / " + c.tail);
        // GetPathName writes into its argument and returns that text.
        CString path(c.tail);
        EXPECT_STREQ(c.record->GetPathName(path), c.path);
        EXPECT_STREQ(path.c_str(), c.path) << "the text is left in the argument";
        CString instance(c.tail);
        EXPECT_STREQ(c.record->GetInstName(instance), c.instance);
    }
}

// One level alone: the label or the top's entity name; other levels leave the text.
TEST_F(CSPathNameTest, ARecordNamesItsOwnLevel)
{
    // The text each record gives for its own level. The subprogram's record adds no level, so the
    // text is left unchanged.
    const struct {
        const CSElabInfo *record;
        const char *relative;
    } cases[] = {
        {&top, ":tb:"},
        {&u1, "u1:"},
        {home.get(), "blk:u2:"},
        {&sub, "unchanged"},
    };
    for (const auto &c : cases) {
        CString text("unchanged");
        EXPECT_STREQ(c.record->GetPathNameRelative(text), c.relative);
        EXPECT_STREQ(text.c_str(), c.relative);
    }
    // The search names its matches by the object's path in the instance.
    EXPECT_STREQ(u1.GetInstPathName(&processV).c_str(), ":tb:u1:p:v");
    EXPECT_STREQ(u1.GetInstPathName(&function).c_str(), ":tb:u1:f:");
}

TEST_F(CSPathNameTest, ItemsAreNamedByRegionsInsideTheRecordAndTheHierarchyAroundIt)
{
    struct Case {
        const CSSymbol *symbol;
        const CSElabInfo *record;
        const char *path, *instance;
    };
    const Case cases[] = {
        {&topClk, &top, ":tb:clk", ":tb(behav):clk"},
        {&dutS, &u1, ":tb:u1:s", ":tb(behav):u1@dut(rtl):s"},
        {&processV, &u1, ":tb:u1:p:v", ":tb(behav):u1@dut(rtl):p:v"},
        // A region label the analyser generated keeps only what follows its prefix.
        {&generatedX, &u1, ":tb:u1:proc:x", ":tb(behav):u1@dut(rtl):proc:x"},
        {&leafC, home.get(), ":tb:u1:blk:u2:c", ":tb(behav):u1@dut(rtl):blk:u2@leaf(a):c"},
        {&subA, &sub, ":tb:u1:blk:u2:a", ":tb(behav):u1@dut(rtl):blk:u2@leaf(a):a"},
        // A subprogram is a level of its own; a design unit's region ends with its name.
        {&function, &u1, ":tb:u1:f:", ":tb(behav):u1@dut(rtl):f:"},
        {dutRtl->GetArchName(), &u1, ":tb:u1:", ":tb(behav):u1@dut(rtl):"},
        // Without an instance, the regions alone.
        {&processV, nullptr, "p:v", "p:v"},
    };
    // The second argument selects the path form (0) or the instance form (1).
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_STREQ(CSRTGetObjectPathName(c.symbol, 0, c.record).c_str(), c.path);
        EXPECT_STREQ(CSRTGetObjectPathName(c.symbol, 1, c.record).c_str(), c.instance);
    }
}

// A subprogram is a level of the path of what it declares, also inside another subprogram
// and for the body of a package's subprogram, whose region lies in the package body. A
// concurrent statement's label is a level of its own; a sequential statement's label,
// declared in its process or subprogram, is an item of that level.
TEST_F(CSPathNameTest, SubprogramsAndConcurrentStatementsAreLevelsOfThePath)
{
    // Adds a symbol to a region and makes that region its owner, so the path walk can go from the
    // symbol up through its regions.
    const auto declare = [](CSSymTable *region, CSSymbol *symbol) {
        region->Add(symbol);
        symbol->SetSymOwner(region);
        return symbol;
    };
    // A new region nested in `declaredIn`, as a subprogram's region is.
    const auto subprogramRegion = [](CSSymTable *declaredIn) {
        auto *region = new CSSymTable(declaredIn, nullptr);
        declaredIn->AddChild(region);
        return region;
    };
    CSSymTable *fRegion = subprogramRegion(&dutRegion);
    declare(&dutRegion, new CSProcedureName("f", fRegion, 0));
    const CSSymbol *fv = declare(fRegion, new Item("fv"));
    CSSymTable *gRegion = subprogramRegion(fRegion);
    declare(fRegion, new CSProcedureName("g", gRegion, 0));
    const CSSymbol *gv = declare(gRegion, new Item("gv"));
    const CSSymbol *inF = declare(fRegion, new CSLabelName("l"));

    // A package's subprogram: declared in the package, its body in the package body.
    CSSymTable package{nullptr, nullptr};
    package.SetLabel(":work:pkg:");
    auto *body = new CSSymTable(nullptr, nullptr);
    package.AddSpecialChild(body);
    body->SetLabel(":work:pkg:");
    CSSymTable *ppRegion = subprogramRegion(&package);
    // The subprogram's region is reparented to the package body, but the path still shows pp as a
    // level under ":work:pkg:".
    ppRegion->SetParent(body, 0);
    declare(&package, new CSProcedureName("pp", ppRegion, 0));
    const CSSymbol *pv = declare(ppRegion, new Item("pv"));

    // A block (its label labels no statement here) and process p with a sequential label.
    const CSSymbol *blk = declare(&dutRegion, new CSLabelName("blk"));
    auto *lp = static_cast<CSLabelName *>(declare(&dutRegion, new CSLabelName("lp")));
    // The process statement's region is the fixture's `process` table, and its label lp makes
    // ":tb:u1:lp:" a level of its own.
    CSProcess statement(nullptr, new CSStatementArray);
    statement.SetSymTable(&process);
    statement.SetLabel(lp);
    const CSSymbol *inP = declare(&process, new CSLabelName("l"));

    struct Case {
        const CSSymbol *symbol;
        const char *path, *instance;
    };
    const Case cases[] = {
        {fv, ":tb:u1:f:fv", ":tb(behav):u1@dut(rtl):f:fv"},
        {gv, ":tb:u1:f:g:gv", ":tb(behav):u1@dut(rtl):f:g:gv"},
        {inF, ":tb:u1:f:l", ":tb(behav):u1@dut(rtl):f:l"},
        {pv, ":work:pkg:pp:pv", ":work:pkg:pp:pv"},
        {blk, ":tb:u1:blk:", ":tb(behav):u1@dut(rtl):blk:"},
        {lp, ":tb:u1:lp:", ":tb(behav):u1@dut(rtl):lp:"},
        {inP, ":tb:u1:p:l", ":tb(behav):u1@dut(rtl):p:l"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_STREQ(CSRTGetObjectPathName(c.symbol, 0, &u1).c_str(), c.path);
        EXPECT_STREQ(CSRTGetObjectPathName(c.symbol, 1, &u1).c_str(), c.instance);
    }
    // Detaches the fixture's region from the statement before the statement goes out of scope.
    statement.SetSymTable(nullptr);
}

// The reports name a record by the labelled regions inside it and the instances around
// it.
TEST_F(CSPathNameTest, ReportsNameEachRecordByItsInstancePath)
{
    // Records whose regions are a process and a subprogram. The report names the first by its
    // process label (":…:p:") and the second only by its instance path.
    CSElabInfo inProcess(&process, 0, "p", 2);
    inProcess.ClearAutoDelete();
    inProcess.SetHierParent(&u1, nullptr);
    CSElabInfo inSubprogram(&subRegion, 0, "f", 2);
    inSubprogram.ClearAutoDelete();
    inSubprogram.SetHierParent(home.get(), nullptr);
    const struct {
        const CSElabInfo *record;
        const char *name;
    } cases[] = {
        {&top, ":tb(behav):"},
        {&u1, ":tb(behav):u1@dut(rtl):"},
        {home.get(), ":tb(behav):u1@dut(rtl):blk:u2@leaf(a):"},
        {&inProcess, ":tb(behav):u1@dut(rtl):p:"},
        {&inSubprogram, ":tb(behav):u1@dut(rtl):blk:u2@leaf(a):"},
        {nullptr, "Not Available"},
    };
    // Without a record, the report reads "Not Available".
    for (const auto &c : cases)
        EXPECT_STREQ(CSRTGetInstanceName(c.record).c_str(), c.name);
}

TEST_F(CSPathNameTest, GeneratedSegmentsAreDroppedWherePresent)
{
    struct Case {
        const char *label, *path;
    };
    const Case cases[] = {
        {"__p1_proc", ":tb:u1:proc:x"},
        {"__p1___p2_proc", ":tb:u1:proc:x"},   // a second generated prefix after the first
        {"__unclosed", ":tb:u1:__unclosed:x"}, // no closing underscore: kept whole
        {"a__b_c", ":tb:u1:a__b_c:x"},         // not at the start of a segment
        {"_p1_proc", ":tb:u1:_p1_proc:x"},     // a single underscore
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The generated region's label is replaced for each case. The path of x then shows how
        // that label is shortened or kept.
        generated.SetLabel(c.label);
        EXPECT_STREQ(CSRTGetObjectPathName(&generatedX, 0, &u1).c_str(), c.path);
    }
}

TEST_F(CSPathNameTest, InstructionsNameItemsInTheHierarchyOfTheRunningRecord)
{
    struct Case {
        int opcode;
        const CSSymbol *symbol;
        const char *text;
    };
    // The instructions run in the home record (u2), so its hierarchy is put in front of each name.
    // The architecture's symbol names the instance level itself, ending with a colon.
    const Case cases[] = {
        {CSOp_PathName, &leafC, ":tb:u1:blk:u2:c"},
        {CSOp_InstanceName, &leafC, ":tb(behav):u1@dut(rtl):blk:u2@leaf(a):c"},
        {CSOp_PathName, leafA->GetArchName(), ":tb:u1:blk:u2:"},
        {CSOp_InstanceName, leafA->GetArchName(), ":tb(behav):u1@dut(rtl):blk:u2@leaf(a):"},
    };
    for (bool longForm : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.text) + (longForm ? " long" : ""));
            Program p(*home);
            // Both destination forms are encoded, and the encoding is checked before each run.
            p.Add<CSCodeNameAttr>(c.opcode, In(longForm, 3), c.symbol);
            p.Add<CSMiscCode>(CSOp_End);
            p.Generate();
            EXPECT_TRUE(WalkByTable(p.Code(), p.Words())) << p.Disassembly();
            ASSERT_EQ(KindOfRun(p), -1) << Output();
            const CSRTArray *text = ArrayAt(In(longForm, 3));
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(rttest::TextOf(text), c.text);
            EXPECT_TRUE(rttest::Is(text->GetRange()[0], 1, 1, text->GetSize())) << "a STRING";
            Release({In(longForm, 3)});
        }
    }
}

} // namespace

// A real or physical range record written by the declaration kit (as the signal run-time's
// tests write subtypes) is the one the range instructions read: their 'VALUE checks and the
// reverse-range copy see the same bounds and direction.
TEST_F(CSAttributeTest, WideRangesWrittenByTheKitReadByTheInstructions)
{
    TestType *unit = kit.Type("unit_interval");
    unit->SetKind(CSType::CSTypeReal);
    // A REAL subtype from 1.0 downto 0.0. Its bounds are inclusive, so 1.0 is inside and 1.25 and
    // -0.5 are not.
    kit.SetRange(unit, 1.0, -1, 0.0);
    TestType *window = kit.Type("window");
    window->SetKind(CSType::CSTypePhysical);
    window->units = {{"fs", 1}, {"ps", 1000}};
    // A TIME-like subtype from -2000 fs to 5 × 2^40 fs. "-2 ps" is -2000 fs, on the left bound,
    // while "-3 ps" is -3000 fs, below it. "5000000000 ps" is 5 × 10^12 fs, below 5 × 2^40 ≈ 5.5 ×
    // 10^12.
    kit.SetRange(window, int64_t{-2000}, 1, int64_t{5} << 40);
    const struct Case {
        int opcode;
        const CSType *type;
        const char *text;
        bool inside;
    } cases[] = {
        {CSOp_ValueReal, unit, "0.5", true},
        {CSOp_ValueReal, unit, "1.0", true},
        {CSOp_ValueReal, unit, "1.25", false},
        {CSOp_ValueReal, unit, "-0.5", false},
        {CSOp_ValuePhys, window, "-2 ps", true},
        {CSOp_ValuePhys, window, "-3 ps", false},
        {CSOp_ValuePhys, window, "5000000000 ps", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Value(c.opcode, c.type, c.text), c.inside ? -1 : CSSimException::RangeCheck)
            << Output();
        ClearOutput();
        CSError::ClearErrors();
    }

    // The six slots the kit wrote for unit_interval's range.
    const DWORD *written = CSRTTypeRangeSlots(unit);
    Program p(*home);
    p.Add<CSDoubleCode>(CSOp_ReverseRangeReal, H(20), H(1));
    p.Add<CSMiscCode>(CSOp_End);
    // The range is copied into H(1) after the program is built and before it runs.
    std::memcpy(SlotOf(H(1)), written, CSRTRealRange::kSlots * sizeof(DWORD));
    ASSERT_EQ(KindOfRun(p), -1) << Output();
    const CSRTRealRange reversed = CSRTRealRange::Read(SlotOf(H(20)));
    // Reversing 1.0 downto 0.0 gives 0.0 to 1.0.
    EXPECT_EQ(reversed.left, 0.0);
    EXPECT_EQ(reversed.direction, 1);
    EXPECT_EQ(reversed.right, 1.0);
}
