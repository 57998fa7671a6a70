// The built-in std_logic_1164 on the interpreter: the tables against IEEE Std 1164 cell by
// cell, the derived tables against compositions of the standard's, the table
// instructions in both forms, every function of the dispatcher on vectors of both
// directions, null and one-element vectors and mismatched lengths, the edge functions on
// every transition, the routine calls of the numeric packages and the WAIT timeout test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CompositeVMKit.h"
#include "KernelTestKit.h"
#include "VhdlVM/CSAccelRoutines.h"
#include "VhdlVM/CSCodeAccel.h"
#include "VhdlVM/CSMachineProcess.h"
#include "VhdlVM/CSRTResFunc.h"
#include "VhdlVM/CSStdLogic.h"
#include "VhdlVM/CSStdLogicFold.h"
#include "VhdlVM/CSTTable.h"

namespace {

using namespace vmtest;

// The tables of IEEE Std 1164 as the standard prints them: rows and columns in the order
// U X 0 1 Z W L H -.
const char kValues[] = "UX01ZWLH-";
const char *const kAnd[] = {"UU0UUU0UU", "UX0XXX0XX", "000000000", "UX01XX01X", "UX0XXX0XX",
                            "UX0XXX0XX", "000000000", "UX01XX01X", "UX0XXX0XX"};
const char *const kOr[] = {"UUU1UUU1U", "UXX1XXX1X", "UX01XX01X", "111111111", "UXX1XXX1X",
                           "UXX1XXX1X", "UX01XX01X", "111111111", "UXX1XXX1X"};
const char *const kXor[] = {"UUUUUUUUU", "UXXXXXXXX", "UX01XX01X", "UX10XX10X", "UXXXXXXXX",
                            "UXXXXXXXX", "UX01XX01X", "UX10XX10X", "UXXXXXXXX"};
const char *const kResolution[] = {"UUUUUUUUU", "UXXXXXXXX", "UX0X0000X", "UXX11111X", "UX01ZWLHX",
                                   "UX01WWWWX", "UX01LWLWX", "UX01HWWHX", "UXXXXXXXX"};
const char kNot[] = "UX10XX10X";
const char kToX01[] = "XX01XX01X";
const char kToX01Z[] = "XX01ZX01X";
const char kToUX01[] = "UX01XX01X";
const char kIsX[] = "110011001"; // BOOLEAN

int Code(char value)
{
    return static_cast<int>(std::string(kValues).find(value));
}
char Value(int code)
{
    return code >= 0 && code < 9 ? kValues[code] : '?';
}
// Entries of the standard's tables by code.
int Cell(const char *const *table, int l, int r)
{
    return Code(table[l][r]);
}
int Not(int code)
{
    return Code(kNot[code]);
}

// The std_ulogic operators by their numbers 0-5 from the standard's tables.
int Operator(int number, int l, int r)
{
    switch (number) {
    case CSSL_And:
        return Cell(kAnd, l, r);
    case CSSL_Nand:
        return Not(Cell(kAnd, l, r));
    case CSSL_Or:
        return Cell(kOr, l, r);
    case CSSL_Nor:
        return Not(Cell(kOr, l, r));
    case CSSL_Xor:
        return Cell(kXor, l, r);
    default:
        return Not(Cell(kXor, l, r));
    }
}

TEST(CSStdLogicTables, EqualIeee1164CellByCell)
{
    for (int l = 0; l < 9; ++l) {
        for (int r = 0; r < 16; ++r) {
            SCOPED_TRACE(std::string("row ") + Value(l) + " column " + std::to_string(r));
            if (r >= 9) {
                EXPECT_EQ(CSStdLogicAndTable[l][r] | CSStdLogicOrTable[l][r] |
                              CSStdLogicXorTable[l][r],
                          0)
                    << "padding columns hold 0";
                continue;
            }
            EXPECT_EQ(Value(CSStdLogicAndTable[l][r]), kAnd[l][r]);
            EXPECT_EQ(Value(CSStdLogicOrTable[l][r]), kOr[l][r]);
            EXPECT_EQ(Value(CSStdLogicXorTable[l][r]), kXor[l][r]);
            EXPECT_EQ(Value(CSStdLogicResolutionTable[l][r]), kResolution[l][r]);
        }
        SCOPED_TRACE(std::string("value ") + Value(l));
        EXPECT_EQ(Value(CSStdLogicNotMap[l]), kNot[l]);
        EXPECT_EQ(Value(CSStdLogicToX01Map[l]), kToX01[l]);
        EXPECT_EQ(Value(CSStdLogicToX01ZMap[l]), kToX01Z[l]);
        EXPECT_EQ(Value(CSStdLogicToUX01Map[l]), kToUX01[l]);
        EXPECT_EQ(CSStdLogicIsXMap[l], kIsX[l] - '0');
    }
}

class CSStdLogicTest : public CompositeVMTest {
protected:
    // A std_ulogic vector from its values ("1HX0") over the range.
    static CSRTByteArray *Vector(const std::string &values, rttest::R range)
    {
        std::string codes;
        for (char v : values)
            codes.push_back(static_cast<char>(Code(v)));
        return rttest::Bytes(codes, range);
    }
    static CSRTByteArray *Vector(const std::string &values)
    {
        return Vector(values, {1, 1, static_cast<int>(values.size())});
    }
    static std::string ValuesOf(const CSRTArray *vector)
    {
        std::string values;
        for (int i = 0; i < vector->GetSize(); ++i)
            values.push_back(Value(*static_cast<const unsigned char *>(vector->GetElementAt(i))));
        return values;
    }
    // The dispatcher on slots 1 (and 2) into slot 0, in the short form or, with every
    // operand in the other unit, the long form.
    void Call(int sub, bool longForm, bool twoOperands)
    {
        Program p(*home);
        CSCodeUnaryOp *code;
        if (twoOperands)
            code = p.Add<CSCodeBinaryOp>(CSOp_StdLogicCall, In(longForm, 0), In(longForm, 1),
                                         In(longForm, 2));
        else
            code = p.Add<CSCodeUnaryOp>(CSOp_StdLogicCall, In(longForm, 0), In(longForm, 1));
        code->SetExtra(sub);
        p.Add<CSMiscCode>(CSOp_End);
        p.Generate();
        ASSERT_EQ(p.Code()[0], CSOp_StdLogicCall + (longForm ? 1 : 0)) << p.Disassembly();
        p.Run();
    }
};

// Every table instruction on all 81 pairs, against the standard's tables and, for the
// derived forms, compositions of them.
TEST_F(CSStdLogicTest, TableInstructionsOnAllPairsInBothForms)
{
    struct Instruction {
        int opcode;
        int (*expected)(int l, int r);
    };
    const Instruction instructions[] = {
        {CSOp_SLAnd, [](int l, int r) { return Operator(CSSL_And, l, r); }},
        {CSOp_SLAndNot, [](int l, int r) { return Operator(CSSL_And, l, Not(r)); }},
        {CSOp_SLNand, [](int l, int r) { return Not(Cell(kAnd, l, r)); }},
        {CSOp_SLNandNot, [](int l, int r) { return Not(Cell(kAnd, l, Not(r))); }},
        {CSOp_SLOr, [](int l, int r) { return Cell(kOr, l, r); }},
        {CSOp_SLOrNot, [](int l, int r) { return Cell(kOr, l, Not(r)); }},
        {CSOp_SLNor, [](int l, int r) { return Not(Cell(kOr, l, r)); }},
        {CSOp_SLNorNot, [](int l, int r) { return Not(Cell(kOr, l, Not(r))); }},
        {CSOp_SLXor, [](int l, int r) { return Cell(kXor, l, r); }},
        {CSOp_SLXnor, [](int l, int r) { return Not(Cell(kXor, l, r)); }},
        {CSOp_SLNot, [](int l, int) { return Not(l); }},
        {CSOp_SLToX01, [](int l, int) { return Code(kToX01[l]); }},
        {CSOp_SLToX01Z, [](int l, int) { return Code(kToX01Z[l]); }},
    };
    for (bool longForm : {false, true}) {
        Program p(*home);
        const int results = static_cast<int>(std::size(instructions));
        for (int i = 0; i < results; ++i) {
            const int opcode = instructions[i].opcode;
            if (opcode >= CSOp_SLNot)
                p.Add<CSCodeUnaryOp>(opcode, In(longForm, 10 + i), In(longForm, 0));
            else
                p.Add<CSCodeBinaryOp>(opcode, In(longForm, 10 + i), In(longForm, 0),
                                      In(longForm, 1));
        }
        p.Add<CSMiscCode>(CSOp_End);
        p.Generate();
        EXPECT_EQ(p.Code()[0], CSOp_SLAnd + (longForm ? 1 : 0));
        for (int l = 0; l < 9; ++l) {
            for (int r = 0; r < 9; ++r) {
                SetInt(In(longForm, 0), l);
                SetInt(In(longForm, 1), r);
                p.Run();
                for (int i = 0; i < results; ++i) {
                    EXPECT_EQ(Value(Int(In(longForm, 10 + i))),
                              Value(instructions[i].expected(l, r)))
                        << GetOpcodeText(instructions[i].opcode) << " on " << Value(l) << ", "
                        << Value(r) << (longForm ? " (long form)" : "");
                }
            }
        }
    }
    // The negated-operand forms as written: 1 and not H is 0; L xnor 1 is 0.
    EXPECT_EQ(CSStdLogicAndNotTable[CSStdU_1][CSStdU_H], CSStdU_0);
    EXPECT_EQ(CSStdLogicXnorTable[CSStdU_L][CSStdU_1], CSStdU_0);
}

TEST_F(CSStdLogicTest, CodesOutsideTheNineValuesAreBrokenCode)
{
    for (int bad : {9, -1, 16}) {
        SCOPED_TRACE(bad);
        SetInt(H(1), bad);
        SetInt(H(2), CSStdU_1);
        Program p(*home);
        p.Add<CSCodeBinaryOp>(CSOp_SLAnd, H(0), H(1), H(2));
        p.Add<CSMiscCode>(CSOp_End);
        EXPECT_THROW(p.Run(), korvantest::ExitCalled);
        EXPECT_TRUE(rttest::Contains(Output(), "std_ulogic value out of range"));
        ClearOutput();
    }
}

// The vector operators element by element on all 81 pairs (the left operand over
// 80 downto 0, the right over 1 to 81), one-element and null operands.
TEST_F(CSStdLogicTest, VectorOperatorsOnAllPairs)
{
    std::string left, right;
    for (int l = 0; l < 9; ++l) {
        for (int r = 0; r < 9; ++r) {
            left.push_back(kValues[l]);
            right.push_back(kValues[r]);
        }
    }
    for (int number = CSSL_And; number <= CSSL_Xnor; ++number) {
        for (bool longForm : {false, true}) {
            SCOPED_TRACE(std::to_string(number) + (longForm ? " long" : " short"));
            Put(In(longForm, 1), Vector(left, {80, -1, 0}));
            Put(In(longForm, 2), Vector(right));
            Call(CSSL_AndVector + number, longForm, true);
            const CSRTArray *result = ArrayAt(In(longForm, 0));
            ASSERT_NE(result, nullptr);
            EXPECT_TRUE(rttest::Is(*result->GetRange(), 1, 1, 81));
            std::string expected;
            for (size_t i = 0; i < left.size(); ++i)
                expected.push_back(Value(Operator(number, Code(left[i]), Code(right[i]))));
            EXPECT_EQ(ValuesOf(result), expected);
            EXPECT_EQ(result->GetRefCnt(), 1);
            Release({In(longForm, 0), In(longForm, 1), In(longForm, 2)});
        }
    }

    // One element each, over other bounds: the result is over 1 to 1.
    Put(H(1), Vector("H", {7, -1, 7}));
    Put(H(2), Vector("L", {3, 1, 3}));
    Call(CSSL_OrVector, false, true);
    EXPECT_EQ(ValuesOf(ArrayAt(H(0))), "1");
    EXPECT_TRUE(rttest::Is(*ArrayAt(H(0))->GetRange(), 1, 1, 1));
    Release({H(0), H(1), H(2)});

    // The standard's example: over 3 downto 0 and 1 to 4, the result over 1 to 4.
    Put(H(1), Vector("1H0X", {3, -1, 0}));
    Put(H(2), Vector("11HH"));
    Call(CSSL_AndVector, false, true);
    EXPECT_EQ(ValuesOf(ArrayAt(H(0))), "110X");
    EXPECT_TRUE(rttest::Is(*ArrayAt(H(0))->GetRange(), 1, 1, 4));
    Release({H(0), H(1), H(2)});

    // Both null: the left operand itself, with one more reference; its null range stays.
    CSRTByteArray *nullLeft = Vector("", {5, 1, 4});
    Put(H(1), nullLeft);
    Put(H(2), Vector("", {0, -1, 1}));
    Call(CSSL_XnorVector, false, true);
    EXPECT_EQ(ArrayAt(H(0)), nullLeft);
    EXPECT_EQ(nullLeft->GetRefCnt(), 2);
    EXPECT_TRUE(rttest::Is(*nullLeft->GetRange(), 5, 1, 4));
    Release({H(0), H(1), H(2)});
}

TEST_F(CSStdLogicTest, VectorOperatorsOfOtherLengthsReportAFailure)
{
    for (int number = CSSL_And; number <= CSSL_Xnor; ++number) {
        SCOPED_TRACE(number);
        static const char *const names[] = {"and", "nand", "or", "nor", "xor", "xnor"};
        Put(H(1), Vector("10"));
        Put(H(2), Vector("110"));
        Program p(*home);
        p.Add<CSCodeBinaryOp>(CSOp_StdLogicCall, H(0), H(1), H(2))
            ->SetExtra(CSSL_AndVector + number);
        p.Add<CSMiscCode>(CSOp_End);
        testing::internal::CaptureStdout();
        EXPECT_EQ(KindOfRun(p), CSSimException::AssertFailure);
        const std::string report = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(rttest::Contains(report, std::string("FAILURE at 0 fs+0: arguments of "
                                                         "overloaded '") +
                                                 names[number] +
                                                 "' operator are not of the same length"));
        EXPECT_EQ(*SlotOf(H(0)), 0u) << "nothing made before the report";
        Release({H(1), H(2)});
    }

    // Below the break severity the run goes on with a copy of the left operand.
    const int breakOn = CSRTKernel::BreakOn;
    CSRTKernel::BreakOn = 4;
    Put(H(1), Vector("1Z", {1, -1, 0}));
    Put(H(2), Vector("110"));
    testing::internal::CaptureStdout();
    Call(CSSL_NorVector, false, true);
    EXPECT_TRUE(rttest::Contains(testing::internal::GetCapturedStdout(), "'nor' operator"));
    EXPECT_EQ(ValuesOf(ArrayAt(H(0))), "1Z");
    EXPECT_TRUE(rttest::Is(*ArrayAt(H(0))->GetRange(), 1, 1, 2));
    EXPECT_NE(ArrayAt(H(0)), ArrayAt(H(1)));
    CSRTKernel::BreakOn = breakOn;
    Release({H(0), H(1), H(2)});
}

// The functions of one vector operand: their results and ranges, and a null operand
// returned itself.
TEST_F(CSStdLogicTest, VectorFunctionsAndConversions)
{
    struct Case {
        int sub;
        bool bits;           // the operand is a BIT_VECTOR
        const char *operand; // values, or bits "0" and "1"
        const char *expected;
        bool downto; // the result is over n-1 downto 0, else 1 to n
    };
    const Case cases[] = {
        {CSSL_NotVector, false, "UX01ZWLH-", kNot, false},
        {CSSL_ToX01Vector, false, "UX01ZWLH-", kToX01, false},
        {CSSL_ToX01ZVector, false, "UX01ZWLH-", kToX01Z, false},
        {CSSL_ToUX01Vector, false, "UX01ZWLH-", kToUX01, false},
        {CSSL_ToStdLogicVectorFromLogic, false, "UX01ZWLH-", "UX01ZWLH-", true},
        {CSSL_ToStdLogicVectorFromBits, true, "1001", "1001", true},
        {CSSL_ToX01BitVector, true, "1001", "1001", false},
        {CSSL_ToX01ZBitVector, true, "01", "01", false},
        {CSSL_ToUX01BitVector, true, "1", "1", false},
        {CSSL_NotVector, false, "H", "0", false},
    };
    for (const Case &c : cases) {
        for (bool longForm : {false, true}) {
            SCOPED_TRACE(std::to_string(c.sub) + " on " + c.operand);
            const int n = static_cast<int>(std::string(c.operand).size());
            // Operands over n-1 downto 0: the result's range is the function's own.
            Put(In(longForm, 1),
                c.bits ? Bits(c.operand, {n - 1, -1, 0}) : Vector(c.operand, {n - 1, -1, 0}));
            Call(c.sub, longForm, false);
            const CSRTArray *result = ArrayAt(In(longForm, 0));
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(ValuesOf(result), c.expected);
            EXPECT_TRUE(c.downto ? rttest::Is(*result->GetRange(), n - 1, -1, 0)
                                 : rttest::Is(*result->GetRange(), 1, 1, n));
            EXPECT_NE(result, ArrayAt(In(longForm, 1)));
            Release({In(longForm, 0), In(longForm, 1)});
        }
    }

    // A null operand is the result itself, its own null range kept.
    for (int sub :
         {CSSL_NotVector, CSSL_ToBitVector, CSSL_ToStdLogicVectorFromBits,
          CSSL_ToStdLogicVectorFromLogic, CSSL_ToX01Vector, CSSL_ToX01BitVector, CSSL_ToX01ZVector,
          CSSL_ToX01ZBitVector, CSSL_ToUX01Vector, CSSL_ToUX01BitVector}) {
        SCOPED_TRACE(sub);
        CSRTByteArray *empty = Vector("", {0, -1, 3});
        Put(H(1), empty);
        SetInt(H(2), 0);
        Call(sub, false, CSStdLogicTakesTwoOperands(sub));
        EXPECT_EQ(ArrayAt(H(0)), empty);
        EXPECT_EQ(empty->GetRefCnt(), 2);
        Release({H(0), H(1)});
    }
}

TEST_F(CSStdLogicTest, BitConversions)
{
    // To_bit on the nine values with both xmaps, in both forms.
    for (bool longForm : {false, true}) {
        for (int xmap : {0, 1}) {
            for (int code = 0; code < 9; ++code) {
                const char v = kValues[code];
                SCOPED_TRACE(std::string("To_bit ") + v + " xmap " + std::to_string(xmap));
                SetInt(In(longForm, 1), code);
                SetInt(In(longForm, 2), xmap);
                Call(CSSL_ToBit, longForm, true);
                const int expected = v == '0' || v == 'L' ? 0 : v == '1' || v == 'H' ? 1 : xmap;
                EXPECT_EQ(Int(In(longForm, 0)), expected);
            }
        }
    }
    // To_bitvector of ('1', 'Z', 'L') with xmap 1 is 1, 1, 0 over 2 downto 0; over all
    // nine values with xmap 0.
    Put(H(1), Vector("1ZL"));
    SetInt(H(2), 1);
    Call(CSSL_ToBitVector, false, true);
    EXPECT_EQ(BitsOf(ArrayAt(H(0))), "110");
    EXPECT_TRUE(rttest::Is(*ArrayAt(H(0))->GetRange(), 2, -1, 0));
    Release({H(0), H(1)});
    Put(O(1), Vector("UX01ZWLH-", {0, 1, 8}));
    SetInt(O(2), 0);
    Call(CSSL_ToBitVector, true, true);
    EXPECT_EQ(BitsOf(ArrayAt(O(0))), "000100010");
    Release({O(0), O(1)});

    // BIT to std_ulogic, by every function that takes one.
    for (int sub : {CSSL_ToStdULogic, CSSL_ToX01Bit, CSSL_ToX01ZBit, CSSL_ToUX01Bit}) {
        for (int bit : {0, 1}) {
            SCOPED_TRACE(std::to_string(sub) + " of " + std::to_string(bit));
            SetInt(H(1), bit);
            Call(sub, false, false);
            EXPECT_EQ(Value(Int(H(0))), bit ? '1' : '0');
        }
    }
}

TEST_F(CSStdLogicTest, ScalarMapsIsXAndResolved)
{
    struct Map {
        int sub;
        const char *expected; // by code
    };
    for (const Map &m : {Map{CSSL_ToX01, kToX01}, Map{CSSL_ToX01Z, kToX01Z},
                         Map{CSSL_ToUX01, kToUX01}, Map{CSSL_IsX, kIsX}}) {
        for (int code = 0; code < 9; ++code) {
            SCOPED_TRACE(std::to_string(m.sub) + " of " + Value(code));
            SetInt(O(1), code);
            Call(m.sub, true, false);
            const int result = Int(O(0));
            EXPECT_EQ(m.sub == CSSL_IsX ? static_cast<char>('0' + result) : Value(result),
                      m.expected[code]);
        }
    }

    struct Vector1 {
        int sub;
        const char *operand;
        char expected; // a value, or a BOOLEAN '0' / '1'
    };
    const Vector1 cases[] = {
        {CSSL_IsXVector, "", '0'},   {CSSL_IsXVector, "01LH", '0'}, {CSSL_IsXVector, "01Z1", '1'},
        {CSSL_IsXVector, "-", '1'},  {CSSL_IsXVector, "0U", '1'},   {CSSL_Resolved, "1L", '1'},
        {CSSL_Resolved, "01", 'X'},  {CSSL_Resolved, "", 'Z'},      {CSSL_Resolved, "W", 'W'},
        {CSSL_Resolved, "-", '-'},   {CSSL_Resolved, "HLZ", 'W'},   {CSSL_Resolved, "ZZ", 'Z'},
        {CSSL_Resolved, "LLH", 'W'}, {CSSL_Resolved, "ZHZ", 'H'},   {CSSL_Resolved, "0U1", 'U'},
    };
    for (const Vector1 &c : cases) {
        SCOPED_TRACE(std::to_string(c.sub) + " of \"" + c.operand + "\"");
        const int n = static_cast<int>(std::string(c.operand).size());
        Put(H(1), Vector(c.operand, {n, -1, 1}));
        Call(c.sub, false, false);
        const int result = Int(H(0));
        EXPECT_EQ(c.sub == CSSL_IsXVector ? static_cast<char>('0' + result) : Value(result),
                  c.expected);
        Release({H(1)});
    }
    // Resolved over two drivers is the standard's resolution table.
    for (int l = 0; l < 9; ++l) {
        for (int r = 0; r < 9; ++r) {
            Put(H(1), Vector(std::string{kValues[l], kValues[r]}));
            Call(CSSL_Resolved, false, false);
            EXPECT_EQ(Value(Int(H(0))), kResolution[l][r]) << kValues[l] << kValues[r];
            Release({H(1)});
        }
    }
}

TEST_F(CSStdLogicTest, UnknownFunctionIsAnInternalError)
{
    for (int sub : {6, 35, 99, 101}) {
        SCOPED_TRACE(sub);
        SetInt(H(1), CSStdU_1);
        Program p(*home);
        p.Add<CSCodeUnaryOp>(CSOp_StdLogicCall, H(0), H(1))->SetExtra(sub);
        p.Add<CSMiscCode>(CSOp_End);
        EXPECT_THROW(p.Run(), korvantest::ExitCalled);
        EXPECT_TRUE(rttest::Contains(Output(), "illegal instr"));
        EXPECT_TRUE(rttest::Contains(Output(), "CSStdLogic"));
        ClearOutput();
    }
}

// Every std_logic_1164 routine of the acceleration id table has its code: an inline
// opcode for the std_ulogic operators, else a case of the dispatcher, which is run here on
// operands of the function's shape (the edge functions are run on signals below).
TEST_F(CSStdLogicTest, EveryStdLogicIdHasACase)
{
    const int inlineOpcodes[] = {CSOp_SLAnd, CSOp_SLNand, CSOp_SLOr, CSOp_SLNor,
                                 CSOp_SLXor, CSOp_SLXnor, CSOp_SLNot};
    int routines = 0;
    for (const CSAccelRoutine &routine : CSAccelRoutines) {
        if (routine.package != CSAccelStdLogic1164)
            continue;
        ++routines;
        const int number = routine.number;
        SCOPED_TRACE(std::string(routine.ident) + " " + std::to_string(number));
        if (number <= CSSL_Not) {
            EXPECT_NE(CSGetOpcodeInfo(inlineOpcodes[number]), nullptr);
            continue;
        }
        enum Shape { Vectors, VectorXmap, ScalarXmap, Bit, BitVector, Vector1, Scalar, Signal };
        Shape shape;
        switch (number) {
        case CSSL_AndVector:
        case CSSL_NandVector:
        case CSSL_OrVector:
        case CSSL_NorVector:
        case CSSL_XorVector:
        case CSSL_XnorVector:
            shape = Vectors;
            break;
        case CSSL_ToBitVector:
            shape = VectorXmap;
            break;
        case CSSL_ToBit:
            shape = ScalarXmap;
            break;
        case CSSL_ToStdULogic:
        case CSSL_ToX01Bit:
        case CSSL_ToX01ZBit:
        case CSSL_ToUX01Bit:
            shape = Bit;
            break;
        case CSSL_ToStdLogicVectorFromBits:
        case CSSL_ToX01BitVector:
        case CSSL_ToX01ZBitVector:
        case CSSL_ToUX01BitVector:
            shape = BitVector;
            break;
        case CSSL_NotVector:
        case CSSL_ToStdLogicVectorFromLogic:
        case CSSL_ToX01Vector:
        case CSSL_ToX01ZVector:
        case CSSL_ToUX01Vector:
        case CSSL_IsXVector:
        case CSSL_Resolved:
            shape = Vector1;
            break;
        case CSSL_ToX01:
        case CSSL_ToX01Z:
        case CSSL_ToUX01:
        case CSSL_IsX:
            shape = Scalar;
            break;
        case CSSL_RisingEdge:
        case CSSL_FallingEdge:
            shape = Signal;
            break;
        default:
            ADD_FAILURE() << "an acceleration id without a case";
            continue;
        }
        if (shape == Signal)
            continue;
        EXPECT_EQ(CSStdLogicTakesTwoOperands(number),
                  shape == Vectors || shape == VectorXmap || shape == ScalarXmap);
        if (shape == Vectors || shape == VectorXmap || shape == Vector1)
            Put(H(1), Vector("1Z"));
        else if (shape == BitVector)
            Put(H(1), Bits("10"));
        else
            SetInt(H(1), shape == Bit ? 1 : CSStdU_H);
        if (shape == Vectors)
            Put(H(2), Vector("H0"));
        else
            SetInt(H(2), 1);
        Call(number, false, CSStdLogicTakesTwoOperands(number));
        EXPECT_FALSE(rttest::Contains(Output(), "illegal instr"));
        const bool vectorResult =
            shape == Vectors || shape == VectorXmap || shape == BitVector ||
            (shape == Vector1 && number != CSSL_IsXVector && number != CSSL_Resolved);
        if (vectorResult)
            Release({H(0)});
        if (shape == Vectors || shape == VectorXmap || shape == Vector1 || shape == BitVector)
            Release({H(1)});
        if (shape == Vectors)
            Release({H(2)});
    }
    EXPECT_EQ(routines, CSAccelRoutineCount(CSAccelStdLogic1164));
}

// The numeric packages' routine calls: the routine number selects the entry, which gets
// the three slots' addresses; an empty entry is never called.
TEST_F(CSStdLogicTest, RoutineCallsReachTheirTableEntry)
{
    struct Table {
        int opcode;
        CSAccelFunction *entries;
        int count;
    };
    const Table tables[] = {
        {CSOp_StdLogicArithCall, CSStdLogicArithAccelTable, kCSStdLogicArithRoutines},
        {CSOp_NumericBitCall, CSNumericBitAccelTable, kCSNumericBitRoutines},
        {CSOp_NumericStdCall, CSNumericStdAccelTable, kCSNumericStdRoutines},
    };
    auto subtract = [](DWORD *result, DWORD *a, DWORD *b) {
        CSFrameSlot::SetInt(result, CSFrameSlot::GetInt(a) - CSFrameSlot::GetInt(b));
    };
    for (const Table &t : tables) {
        for (bool longForm : {false, true}) {
            SCOPED_TRACE(std::to_string(t.opcode) + (longForm ? " long" : " short"));
            const int last = t.count - 1;
            const CSAccelFunction builtIn = t.entries[last];
            t.entries[last] = subtract;
            SetInt(In(longForm, 1), 12);
            SetInt(In(longForm, 2), 5);
            Program p(*home);
            p.Add<CSCodeAccelFunc>(t.opcode, last, In(longForm, 0),
                                   std::vector<CSEId>{In(longForm, 1), In(longForm, 2)});
            p.Add<CSMiscCode>(CSOp_End);
            p.Run();
            t.entries[last] = builtIn;
            EXPECT_EQ(p.Code()[0], t.opcode + (longForm ? 1 : 0));
            EXPECT_EQ(Int(In(longForm, 0)), 7);

            for (int n : {0, t.count}) { // an empty entry, and one past the table
                const CSAccelFunction first = t.entries[0];
                t.entries[0] = nullptr;
                Program bad(*home);
                bad.Add<CSCodeAccelFunc>(t.opcode, n, H(0), std::vector<CSEId>{H(1), H(1)});
                bad.Add<CSMiscCode>(CSOp_End);
                EXPECT_THROW(bad.Run(), korvantest::ExitCalled) << n;
                t.entries[0] = first;
                EXPECT_TRUE(rttest::Contains(Output(), "Bad acceleration call"));
                ClearOutput();
            }
        }
    }
    // The generator always passes two arguments: one alone does not fit the layout.
    Program oneArgument(*home);
    oneArgument.Add<CSCodeAccelFunc>(CSOp_NumericStdCall, 0, H(0), std::vector<CSEId>{H(1)});
    EXPECT_THROW(oneArgument.Generate(), korvantest::ExitCalled);
    EXPECT_TRUE(rttest::Contains(Output(), "does not match its opcode table entry"));
}

// rising_edge and falling_edge read the signal in the slot before their operand: on all
// 81 transitions, as IEEE Std 1164 defines them.
class CSStdLogicEdgeTest : public kerneltest::KernelTest {
protected:
    long CachedHeapBlocks() const override { return CSRTStack::GetFreeBlocks(); }
    std::unique_ptr<CSElabInfo> home = MakeRecord("home", 8);
};

TEST_F(CSStdLogicEdgeTest, EdgesOnEveryTransition)
{
    auto *s = new kerneltest::Signal("s", CSRTData_Byte, CSStdU_U);
    kerneltest::PrepareRun();
    ASSERT_NE(s->GetLastValueRef(), nullptr);
    CSRTSetSignalInSlot(SlotOf(At(*home, 0)), s);
    Program p(*home);
    p.Add<CSCodeUnaryOp>(CSOp_StdLogicCall, At(*home, 2), At(*home, 1))->SetExtra(CSSL_RisingEdge);
    p.Add<CSCodeUnaryOp>(CSOp_StdLogicCall, At(*home, 3), At(*home, 1))->SetExtra(CSSL_FallingEdge);
    p.Add<CSMiscCode>(CSOp_End);
    for (int from = 0; from < 9; ++from) {
        for (int to = 0; to < 9; ++to) {
            SCOPED_TRACE(std::string("from ") + Value(from) + " to " + Value(to));
            s->SetCharValue(from);
            s->MakeQuiet();
            s->SetCharValue(to);
            SetInt(At(*home, 1), to);
            p.Run();
            // s'event and To_X01 (s) = '1' and To_X01 (s'last_value) = '0', and the reverse.
            const bool event = from != to;
            EXPECT_EQ(Int(At(*home, 2)), event && kToX01[to] == '1' && kToX01[from] == '0');
            EXPECT_EQ(Int(At(*home, 3)), event && kToX01[to] == '0' && kToX01[from] == '1');
            s->MakeQuiet();
        }
    }
    // The standard's examples: 'L' to 'H' rises, 'Z' to '1' does not.
    s->SetCharValue(CSStdU_L);
    s->MakeQuiet();
    s->SetCharValue(CSStdU_H);
    SetInt(At(*home, 1), CSStdU_H);
    p.Run();
    EXPECT_EQ(Int(At(*home, 2)), 1);
}

TEST_F(CSStdLogicEdgeTest, WaitTimeoutTestComparesTheProcessTimeoutWithNow)
{
    auto *process = new kerneltest::Process("p", [](kerneltest::Process &, int) {});
    std::unique_ptr<CSElabInfo> other = MakeRecord("other", 4);
    struct Case {
        int64_t timeout, now;
        int expected;
    };
    const Case cases[] = {
        {kerneltest::ns(5), kerneltest::ns(5), 1},
        {kerneltest::ns(5), kerneltest::ns(4), 0}, // woken by an event before the timeout
        {CSTimeHigh, kerneltest::ns(4), 0},        // no timeout armed
    };
    for (bool longForm : {false, true}) {
        const CSEId dst = longForm ? At(*other, 0) : At(*home, 0);
        Program p(*home);
        p.Add<CSSingleCode>(CSOp_WaitTimedOut, dst);
        p.Add<CSMiscCode>(CSOp_End);
        p.Generate();
        EXPECT_EQ(p.Code()[0], CSOp_WaitTimedOut + (longForm ? 1 : 0));
        for (const Case &c : cases) {
            process->SetTimeout(c.timeout);
            CSRTKernel::CurrentTime = c.now;
            SetInt(dst, 7);
            CSRunCode(p.Code(), home.get(), process, nullptr, nullptr);
            EXPECT_EQ(Int(dst), c.expected) << c.timeout << " at " << c.now;
        }
    }
    CSRTKernel::CurrentTime = 0;
}

// ---- folding rules, checked against the standard's tables on every pair they cover

// The value of a fold of s.
int Folded(const CSStdLogicFold &fold, int s)
{
    switch (fold.kind) {
    case CSStdLogicFoldKind::Literal:
        return fold.literal;
    case CSStdLogicFoldKind::Operand:
        return s;
    case CSStdLogicFoldKind::OperandToUX01:
        return Code(kToUX01[s]);
    case CSStdLogicFoldKind::NotOperand:
        return Not(s);
    default:
        return -1;
    }
}

// The values of a call of a std_logic_1164 operator: 'U', 'X', '0' and '1'.
const int kOperatorValues[] = {CSStdU_U, CSStdU_X, CSStdU_0, CSStdU_1};

TEST(CSStdLogicFold, ConstantOperandsFoldToTheTablesValue)
{
    for (int number = CSSL_And; number <= CSSL_Xnor; ++number) {
        for (int literal = 0; literal < 9; ++literal) {
            SCOPED_TRACE(std::to_string(number) + " with literal " + Value(literal));
            const CSStdLogicFold fold = CSStdLogicConstantFold(number, literal, false);
            const char v = kValues[literal];
            const bool constant = v == '0' || v == 'L' || v == '1' || v == 'H';
            EXPECT_EQ(fold.kind != CSStdLogicFoldKind::None, constant);
            if (!constant)
                continue;
            for (int s = 0; s < 9; ++s) {
                EXPECT_EQ(Value(Folded(fold, s)), Value(Operator(number, s, literal))) << Value(s);
                EXPECT_EQ(Value(Folded(fold, s)), Value(Operator(number, literal, s))) << Value(s);
            }
            // An operand that is an operator call is kept as it is.
            const CSStdLogicFold ofCall = CSStdLogicConstantFold(number, literal, true);
            EXPECT_NE(ofCall.kind, CSStdLogicFoldKind::OperandToUX01);
            for (int s : kOperatorValues)
                EXPECT_EQ(Value(Folded(ofCall, s)), Value(Operator(number, s, literal)));
        }
    }
    // s and '1' is To_UX01 (s), not s: 'Z' gives 'X' and 'H' gives '1'.
    const CSStdLogicFold andOne = CSStdLogicConstantFold(CSSL_And, CSStdU_1, false);
    EXPECT_EQ(andOne.kind, CSStdLogicFoldKind::OperandToUX01);
    EXPECT_EQ(Folded(andOne, CSStdU_Z), CSStdU_X);
    EXPECT_EQ(Folded(andOne, CSStdU_H), CSStdU_1);
    EXPECT_EQ(CSStdLogicConstantFold(CSSL_And, CSStdU_1, true).kind, CSStdLogicFoldKind::Operand);
    EXPECT_EQ(CSStdLogicConstantFold(CSSL_Or, CSStdU_H, false).literal, CSStdU_1);
    EXPECT_EQ(CSStdLogicConstantFold(CSSL_And, CSStdU_Z, false).kind, CSStdLogicFoldKind::None);
}

TEST(CSStdLogicFold, NegationRewritesHoldOnAllPairs)
{
    for (int number = CSSL_And; number <= CSSL_Xnor; ++number) {
        const int dual = CSStdLogicDual(number);
        const int complement = CSStdLogicComplement(number);
        for (int a = 0; a < 9; ++a) {
            for (int b = 0; b < 9; ++b) {
                SCOPED_TRACE(std::to_string(number) + " on " + Value(a) + ", " + Value(b));
                // not a op not b is a dual b; not (a op b) is a complement b.
                EXPECT_EQ(Operator(number, Not(a), Not(b)), Operator(dual, a, b));
                EXPECT_EQ(Not(Operator(number, a, b)), Operator(complement, a, b));
                // The commuted operand orders the generator relies on.
                EXPECT_EQ(Operator(number, a, b), Operator(number, b, a));
            }
            // not a op E, E an operator call: a dual (the complement of E).
            for (int e : kOperatorValues)
                EXPECT_EQ(Operator(number, Not(a), e), Operator(dual, a, Not(e)));
        }
    }
    // One negated operand of xor or xnor exchanges them.
    for (int a = 0; a < 9; ++a) {
        for (int b = 0; b < 9; ++b) {
            EXPECT_EQ(Operator(CSSL_Xor, Not(a), b), Operator(CSSL_Xnor, a, b));
            EXPECT_EQ(Operator(CSSL_Xnor, Not(a), b), Operator(CSSL_Xor, a, b));
        }
    }
    // not not E is E for an operator call only: not not 'Z' is 'X'.
    for (int e : kOperatorValues)
        EXPECT_EQ(Not(Not(e)), e);
    EXPECT_EQ(Not(Not(CSStdU_Z)), CSStdU_X);
    EXPECT_EQ(CSStdLogicDual(CSSL_And), CSSL_Nor);
    EXPECT_EQ(CSStdLogicDual(CSSL_Nand), CSSL_Or);
    EXPECT_EQ(CSStdLogicComplement(CSSL_Xor), CSSL_Xnor);
}

class CSStdLogicFoldErrors : public rttest::RuntimeTest {};

TEST_F(CSStdLogicFoldErrors, OperatorsOutsideTheSixAreInternalErrors)
{
    for (int number : {-1, int{CSSL_Not}, int{CSSL_AndVector}}) {
        SCOPED_TRACE(number);
        EXPECT_THROW(CSStdLogicDual(number), korvantest::ExitCalled);
        EXPECT_THROW(CSStdLogicComplement(number), korvantest::ExitCalled);
        EXPECT_THROW(CSStdLogicConstantFold(number, CSStdU_1, false), korvantest::ExitCalled);
        EXPECT_TRUE(rttest::Contains(Output(), "bad op"));
    }
}

} // namespace
