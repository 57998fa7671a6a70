// The vectors that the built-in numeric routines hand on: an operand given back is the
// operand itself only when it is a plain value (a signal's value or a view of another array
// is copied, over its own range); SHIFT_RIGHT of a SIGNED with nothing to shift gives ARG
// over its own range while every other move is over n-1 downto 0; the logical operators
// give a null result over -1 downto 0, not the package's shared null vector.
#include <gtest/gtest.h>

#include <string>

#include "RuntimeTestKit.h"
#include "VhdlVM/CSAccelIds.h"
#include "VhdlVM/CSAccelRoutines.h"
#include "VhdlVM/CSAccelVector.h"
#include "VhdlVM/CSFrameSlot.h"

namespace {

using rttest::R;

// std_ulogic values ("1H01") as their codes.
std::string Codes(const std::string &values)
{
    std::string codes;
    for (char value : values)
        codes.push_back(static_cast<char>(std::string("UX01ZWLH-").find(value)));
    return codes;
}

class CSAccelVectorTest : public rttest::RuntimeTest {
protected:
    // A vector of std_ulogic codes over the range; a signal's value when asked.
    static CSRTByteArray *Vector(const std::string &codes, R range, int isSignal = 0)
    {
        auto *vector = new CSRTByteArray(1, rttest::Ranges({range}), isSignal, CSRTData_Byte,
                                         nullptr, nullptr);
        for (size_t i = 0; i < codes.size(); ++i)
            vector->GetElements()[i] = static_cast<unsigned char>(codes[i]);
        return vector;
    }
    static void Put(DWORD *slot, CSRTArray *vector) { CSFrameSlot::SetObject(slot, vector); }
    static CSRTArray *At(const DWORD *slot) { return CSFrameSlot::GetObject<CSRTArray>(slot); }
    static std::string CodesOf(const CSRTArray *vector)
    {
        return std::string(static_cast<const char *>(vector->GetData()),
                           static_cast<size_t>(vector->GetSize()));
    }
    // The result slot's vector is released; the operands are the caller's.
    void ReleaseResult()
    {
        At(&result)->Deref();
        result = 0;
    }

    DWORD result = 0, operand = 0, count = 0;
};

const std::string kCodes = Codes("1H01");

TEST_F(CSAccelVectorTest, AnOperandIsHandedOnItselfOnlyWhenItIsAPlainValue)
{
    CSRTByteArray *plain = Vector(kCodes, {1, 1, 4});
    CSAccelPutSameOrOwnCopy(&result, plain);
    EXPECT_EQ(At(&result), plain);
    EXPECT_EQ(plain->GetRefCnt(), 2);
    ReleaseResult();

    // Over n-1 downto 0 on request: a plain value over another range is copied.
    CSAccelPutSameOrCopy(&result, plain);
    EXPECT_NE(At(&result), plain);
    EXPECT_TRUE(rttest::Is(*At(&result)->GetRange(), 3, -1, 0));
    EXPECT_EQ(CodesOf(At(&result)), kCodes);
    ReleaseResult();

    CSRTByteArray *parent = Vector(kCodes + kCodes, {0, 1, 7});
    CSRTArray *view = parent->MakeSlice(2, 1, 5);
    CSRTByteArray *signalValue = Vector(kCodes, {3, -1, 0}, 1);
    for (CSRTArray *shared : {view, static_cast<CSRTArray *>(signalValue)}) {
        SCOPED_TRACE(shared == view ? "view" : "signal's value");
        CSAccelPutSameOrOwnCopy(&result, shared);
        const CSRTArray *copy = At(&result);
        EXPECT_NE(copy, shared);
        EXPECT_FALSE(copy->IsView());
        EXPECT_FALSE(copy->IsSignal());
        EXPECT_TRUE(copy->GetRange()->Match(shared->GetRange()));
        EXPECT_EQ(CodesOf(copy), CodesOf(shared));
        EXPECT_EQ(shared->GetRefCnt(), 1);
        ReleaseResult();
    }
    view->Deref();
    parent->Deref();
    signalValue->Deref();
    plain->Deref();
}

// The moves of both packages' tables on a SIGNED or UNSIGNED operand; only SHIFT_RIGHT of a
// SIGNED by 0, or of one element, gives its operand back.
TEST_F(CSAccelVectorTest, OnlyShiftRightOfASignedWithNothingToShiftKeepsArgsRange)
{
    struct Case {
        const char *what;
        int routine;
        const char *values;
        R range;
        int count;
        bool same;
        R expected;
        const char *expectedValues;
    };
    const Case cases[] = {
        {"shift_right by 0", CSNS_ShiftRightS, "1H01", {1, 1, 4}, 0, true, {1, 1, 4}, "1H01"},
        {"downto by 0", CSNS_ShiftRightS, "1H01", {9, -1, 6}, 0, true, {9, -1, 6}, "1H01"},
        {"shift_right of one", CSNS_ShiftRightS, "1", {5, 1, 5}, 3, true, {5, 1, 5}, "1"},
        {"shift_right by 1", CSNS_ShiftRightS, "1H01", {1, 1, 4}, 1, false, {3, -1, 0}, "11H0"},
        {"shift_left by 0", CSNS_ShiftLeftS, "1H01", {1, 1, 4}, 0, false, {3, -1, 0}, "1H01"},
        {"unsigned by 0", CSNS_ShiftRightU, "1H01", {1, 1, 4}, 0, false, {3, -1, 0}, "1H01"},
        {"rotate_right by 4", CSNS_RotateRightS, "1H01", {1, 1, 4}, 4, false, {3, -1, 0}, "1H01"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CSRTByteArray *arg = Vector(Codes(c.values), c.range);
        Put(&operand, arg);
        CSFrameSlot::SetInt(&count, c.count);
        CSNumericStdAccelTable[c.routine](&result, &operand, &count);
        EXPECT_EQ(At(&result) == arg, c.same);
        EXPECT_TRUE(rttest::Is(*At(&result)->GetRange(), c.expected.left, c.expected.direction,
                               c.expected.right));
        EXPECT_EQ(CodesOf(At(&result)), Codes(c.expectedValues));
        ReleaseResult();
        arg->Deref();
    }

    // numeric_bit's, on bits; a view by 0 is copied over the view's range.
    CSRTByteArray *bits = Vector(std::string("\1\0\0\1", 4), {0, 1, 7});
    CSRTArray *view = bits->MakeSlice(0, 1, 3);
    Put(&operand, view);
    CSFrameSlot::SetInt(&count, 0);
    CSNumericBitAccelTable[CSNB_ShiftRightS](&result, &operand, &count);
    EXPECT_NE(At(&result), view);
    EXPECT_TRUE(rttest::Is(*At(&result)->GetRange(), 0, 1, 3));
    EXPECT_EQ(CodesOf(At(&result)), std::string("\1\0\0\1", 4));
    ReleaseResult();
    view->Deref();
    bits->Deref();
}

TEST_F(CSAccelVectorTest, LogicalOperatorsGiveANullResultOverMinusOneDownto0)
{
    struct Case {
        const char *what;
        CSAccelFunction *table;
        int routine;
    };
    const Case cases[] = {
        {"numeric_std not", CSNumericStdAccelTable, CSNS_NotU},
        {"numeric_std and", CSNumericStdAccelTable, CSNS_AndS},
        {"numeric_bit not", CSNumericBitAccelTable, CSNB_NotS},
        {"numeric_bit xor", CSNumericBitAccelTable, CSNB_XorU},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CSRTByteArray *empty = Vector("", {0, 1, -1});
        Put(&operand, empty);
        c.table[c.routine](&result, &operand, &operand);
        // The shared null vector (NAU, NAS) is over 0 downto 1.
        const CSRTArray *null = At(&result);
        EXPECT_NE(null, empty);
        EXPECT_TRUE(rttest::Is(*null->GetRange(), -1, -1, 0));
        ReleaseResult();
        empty->Deref();
    }
}

} // namespace
