// Arithmetic instructions: integer division, remainders, powers and scaling by powers of
// two; reals; physical values with their rounding; the 64-bit and real comparisons and
// fused branches; and the divide-by-zero, overflow and negative-exponent errors, each in
// the short and the long form.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "VMTestKit.h"
#include "VhdlVM/CSSimException.h"
#include "VhdlVM/CSTTable.h"

namespace {

using namespace vmtest;

// The edges of the 32-bit INTEGER, used to push each operation just inside or just past the type;
// for example, kMin / -1 has no 32-bit quotient, while kMin mod -1 is 0.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();

// An operand or result value of one of the three representations.
struct Value {
    // The kind picks the field that Store and Holds read: 'i' takes whole cut to 32 bits, 'p'
    // takes all 64 bits of whole, and 'r' takes real. The other field is ignored.
    char kind; // 'i' integer (one slot), 'p' physical (two), 'r' real (two)
    int64_t whole;
    double real;
};
Value I(int32_t v)
{
    return {'i', v, 0.0};
}
Value P(int64_t v)
{
    return {'p', v, 0.0};
}
Value R(double v)
{
    return {'r', 0, v};
}

// Writes the value in its representation, so a physical or real fills two slots. This is why the
// operands sit at slots 2 and 4 and not at 2 and 3.
void Store(const CSEId &id, const Value &value)
{
    switch (value.kind) {
    case 'i':
        SetInt(id, static_cast<int32_t>(value.whole));
        break;
    case 'p':
        SetBigInt(id, value.whole);
        break;
    default:
        SetReal(id, value.real);
        break;
    }
}

::testing::AssertionResult Holds(const CSEId &id, const Value &expected)
{
    // Compares in the expected value's representation. Reals compare with ==, so 0.0 matches -0.0,
    // and NaN is accepted only against an expected NaN, because NaN == NaN is false.
    switch (expected.kind) {
    case 'i':
        if (Int(id) == expected.whole)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << Int(id) << " instead of " << expected.whole;
    case 'p':
        if (BigInt(id) == expected.whole)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << BigInt(id) << " instead of " << expected.whole;
    default:
        if (Real(id) == expected.real || (std::isnan(Real(id)) && std::isnan(expected.real)))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << Real(id) << " instead of " << expected.real;
    }
}

// One instruction: dst := a op b (or op a), with k the plain word of 96 and 100.
struct Case {
    int opcode;
    Value a, b, expected;
    // The word operand of the "SSW" forms (MulPow2, DivPow2); every other opcode leaves it at 0.
    int k = 0;
};

class CSArithmeticTest : public VMTest {
protected:
    // The operands always come from home. A destination in other, a different record, makes the
    // generator pick the long form of the opcode.
    std::unique_ptr<CSElabInfo> home = MakeRecord("home", 16);
    std::unique_ptr<CSElabInfo> other = MakeRecord("other", 16);

    CSEId H(int slot) { return At(*home, slot); }
    // The destination is slot 0 of home for the short form and slot 0 of other for the long form.
    CSEId Dst(bool longForm) { return At(longForm ? *other : *home, 0); }

    void AddInstruction(Program &p, const Case &c, const CSEId &dst)
    {
        // The operand string from the opcode table picks the instruction class: "SSS" is binary on
        // slots 2 and 4, and "SSW" is one slot plus the word k. Mul2, Div2, Mod2 and Rem2 take one
        // source, and anything else is built as a unary op.
        const std::string operands = CSGetOpcodeInfo(c.opcode)->operands;
        if (operands == "SSS")
            p.Add<CSCodeBinaryOp>(c.opcode, dst, H(2), H(4));
        else if (operands == "SSW")
            p.Add<CSCodeMulDivPow2>(c.opcode, dst, H(2), c.k);
        else if (c.opcode == CSOp_Mul2 || c.opcode == CSOp_Div2 || c.opcode == CSOp_Mod2 ||
                 c.opcode == CSOp_Rem2)
            p.Add<CSCodeMulDivMod2>(c.opcode, dst, H(2));
        else
            p.Add<CSCodeUnaryOp>(c.opcode, dst, H(2));
        p.Add<CSMiscCode>(CSOp_End);
    }

    // Runs the case's code and returns the exception's kind, -1 for none.
    int KindThrown(const Case &c, const CSEId &dst)
    {
        // The operands must already be stored by the caller. The error text is read later through
        // Output(), and stderr is captured only to drop it.
        Program p(*home);
        AddInstruction(p, c, dst);
        p.Generate();
        testing::internal::CaptureStderr();
        int kind = -1;
        try {
            p.Run();
        } catch (const CSSimException &e) {
            kind = e.GetKind();
        }
        testing::internal::GetCapturedStderr();
        return kind;
    }

    // Runs the case and returns the destination.
    CSEId Run(const Case &c, bool longForm)
    {
        const CSEId dst = Dst(longForm);
        // Fills both destination slots with a pattern, so a result that is never written is seen
        // as wrong and not as a leftover that happens to match.
        SetBigInt(dst, 0x5A5A5A5A5A5A5A5ALL);
        Store(H(2), c.a);
        Store(H(4), c.b);
        Program p(*home);
        AddInstruction(p, c, dst);
        p.Generate();
        // The generated words must pass WalkByTable; the disassembly is printed when they do not.
        EXPECT_TRUE(WalkByTable(p.Code(), p.Words())) << p.Disassembly();
        // The first word is the opcode. The long form is numbered one past the short form, so this
        // checks that the record of the destination chose the form.
        EXPECT_EQ(p.Code()[0], c.opcode + (longForm ? 1 : 0));
        p.Run();
        return dst;
    }

    void RunCases(std::initializer_list<Case> cases)
    {
        // Every case runs twice, short form then long form. The trace shows both the integer and
        // real fields, because only one of them is meaningful per kind.
        for (bool longForm : {false, true}) {
            for (const Case &c : cases) {
                SCOPED_TRACE(testing::Message()
                             << CSGetOpcodeInfo(c.opcode)->name << " " << c.a.whole << "/"
                             << c.a.real << " " << c.b.whole << "/" << c.b.real << " k " << c.k
                             << (longForm ? " long" : ""));
                EXPECT_TRUE(Holds(Run(c, longForm), c.expected));
            }
        }
    }
};

TEST_F(CSArithmeticTest, IntegerDivisionRemaindersAndPowers)
{
    // Div truncates toward zero (-7/2 = -3). Mod takes the divisor's sign (-7 mod 3 = -1 + 3 = 2).
    // Rem takes the dividend's sign (-7 rem 3 = -1). kMin mod kMax: the truncated remainder is -1,
    // which moves up to kMax - 1. (-2)**31 lands exactly on kMin, and Pow2 gives 2**a.
    RunCases({
        {CSOp_Div, I(-7), I(2), I(-3)},
        {CSOp_Div, I(7), I(-2), I(-3)},
        {CSOp_Mod, I(-7), I(3), I(2)},
        {CSOp_Mod, I(7), I(-3), I(-2)},
        {CSOp_Mod, I(-7), I(-3), I(-1)},
        {CSOp_Mod, I(6), I(-3), I(0)},
        {CSOp_Mod, I(kMin), I(-1), I(0)},
        // Positive divisors: a negative remainder moves up by the divisor, none else does.
        {CSOp_Mod, I(7), I(3), I(1)},
        {CSOp_Mod, I(-6), I(3), I(0)},
        {CSOp_Mod, I(kMin), I(3), I(1)},
        {CSOp_Mod, I(kMin), I(kMax), I(kMax - 1)},
        {CSOp_Mod, I(-1), I(kMax), I(kMax - 1)},
        {CSOp_Mod, I(kMax), I(1), I(0)},
        {CSOp_Rem, I(-7), I(3), I(-1)},
        {CSOp_Rem, I(7), I(-3), I(1)},
        {CSOp_Rem, I(kMin), I(-1), I(0)},
        {CSOp_Pow, I(0), I(0), I(1)},
        {CSOp_Pow, I(1), I(5000), I(1)},
        {CSOp_Pow, I(0), I(5), I(0)},
        {CSOp_Pow, I(-2), I(3), I(-8)},
        {CSOp_Pow, I(3), I(19), I(1162261467)}, // the last power of 3 below 2**31
        {CSOp_Pow, I(-2), I(31), I(kMin)},
        {CSOp_Pow, I(-1), I(1000001), I(-1)},
        {CSOp_Pow2, I(10), I(0), I(1024)},
        {CSOp_Pow2, I(30), I(0), I(1 << 30)},
        {CSOp_Abs, I(-5), I(0), I(5)},
        {CSOp_Abs, I(-kMax), I(0), I(kMax)},
        {CSOp_Neg, I(kMax), I(0), I(-kMax)},
        {CSOp_Neg, I(3), I(0), I(-3)},
        {CSOp_Add, I(kMax - 1), I(1), I(kMax)},
        {CSOp_Add, I(kMin), I(kMax), I(-1)},
        {CSOp_Sub, I(kMin + 1), I(1), I(kMin)},
        {CSOp_Sub, I(-1), I(kMax), I(kMin)},
        {CSOp_Mul, I(-65536), I(32768), I(kMin)},
        {CSOp_Inc, I(kMax - 1), I(0), I(kMax)},
        {CSOp_Dec, I(kMin + 1), I(0), I(kMin)},
    });
}

TEST_F(CSArithmeticTest, ScalingByPowersOfTwoTruncatesTowardZero)
{
    // Mul2 of kMax/2 = 1073741823 gives 2147483646 = kMax - 1. Div2 and DivPow2 truncate toward
    // zero and do not shift arithmetically: -9 by 3 gives -1, not -2. Mod2 of -3 is 1 and Rem2 of
    // -3 is -1. A MulPow2 by 40 of 0 stays 0, and a DivPow2 by 0 leaves kMin unchanged.
    RunCases({
        {CSOp_Mul2, I(kMin / 2), I(0), I(kMin)},
        {CSOp_Mul2, I(kMax / 2), I(0), I(kMax - 1)},
        {CSOp_Div2, I(-7), I(0), I(-3)},
        {CSOp_Div2, I(7), I(0), I(3)},
        {CSOp_Mod2, I(-4), I(0), I(0)},
        {CSOp_Mod2, I(-3), I(0), I(1)},
        {CSOp_Rem2, I(-3), I(0), I(-1)},
        {CSOp_Rem2, I(3), I(0), I(1)},
        {CSOp_MulPow2, I(-3), I(0), I(-24), 3},
        {CSOp_MulPow2, I(-1), I(0), I(kMin), 31},
        {CSOp_MulPow2, I(0), I(0), I(0), 40},
        {CSOp_DivPow2, I(-7), I(0), I(-3), 1},
        {CSOp_DivPow2, I(-9), I(0), I(-1), 3},
        {CSOp_DivPow2, I(9), I(0), I(1), 3},
        {CSOp_DivPow2, I(kMin), I(0), I(-1), 31},
        {CSOp_DivPow2, I(kMin), I(0), I(kMin), 0},
    });
}

TEST_F(CSArithmeticTest, RealArithmeticAndComparisons)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // RealPow takes an integer exponent (2.0 ** -1 = 0.5). Comparisons follow IEEE rules: 0.0 =
    // -0.0 holds, NaN /= NaN holds, NaN > 0.0 fails, and -inf >= -1e308 fails. The results are
    // INTEGER 0 or 1.
    RunCases({
        {CSOp_RealPow, R(2.0), I(-1), R(0.5)},
        {CSOp_RealPow, R(-1.5), I(3), R(-3.375)},
        {CSOp_RealSub, R(0.5), R(0.25), R(0.25)},
        {CSOp_RealMul, R(-2.5), R(4.0), R(-10.0)},
        {CSOp_IntMulReal, I(-3), R(0.5), R(-1.5)},
        {CSOp_RealMulInt, R(0.5), I(7), R(3.5)},
        {CSOp_RealDiv, R(1.0), R(4.0), R(0.25)},
        {CSOp_RealDivInt, R(1.0), I(-4), R(-0.25)},
        {CSOp_RealAbs, R(-2.0), R(0), R(2.0)},
        {CSOp_RealNeg, R(2.0), R(0), R(-2.0)},
        {CSOp_RealEq, R(0.0), R(-0.0), I(1)},
        {CSOp_RealNe, R(nan), R(nan), I(1)},
        {CSOp_RealLt, R(-1.0), R(0.0), I(1)},
        {CSOp_RealLe, R(1.0), R(1.0), I(1)},
        {CSOp_RealGt, R(nan), R(0.0), I(0)},
        {CSOp_RealGe, R(-inf), R(-1e308), I(0)},
    });
}

TEST_F(CSArithmeticTest, PhysicalArithmeticAndRoundsHalvesAway)
{
    // PhysDiv of two physicals gives an INTEGER (7000000000 / -1000000 = -7000). Real factors
    // round halves away from zero: 10 / 4.0 = 2.5 gives 3, -2.5 gives -3, and 10 * 0.15 gives 2.
    // The ordered comparisons must hold across the 32-bit halves: 0xFFFFFFFF <= 0x100000000
    // because the high halves 0 and 1 decide.
    RunCases({
        {CSOp_PhysDiv, P(7000000000LL), P(-1000000), I(-7000)},
        {CSOp_PhysDiv, P(int64_t{kMin} * 3), P(3), I(kMin)},
        {CSOp_PhysDivReal, P(10), R(4.0), P(3)}, // 2.5 rounds away from zero
        {CSOp_PhysDivReal, P(-10), R(4.0), P(-3)},
        {CSOp_PhysDivInt, P(-7), I(2), P(-3)},
        {CSOp_PhysDivInt, P(kMax64), I(-1), P(-kMax64)},
        {CSOp_PhysMul, P(1LL << 31), P(-(1LL << 31)), P(-(1LL << 62))},
        {CSOp_IntMulPhys, I(-3), P(1LL << 40), P(-3 * (1LL << 40))},
        {CSOp_PhysMulInt, P(0x100000001LL), I(-1), P(-0x100000001LL)},
        {CSOp_RealMulPhys, R(0.15), P(10), P(2)},
        {CSOp_PhysMulReal, P(10), R(0.15), P(2)},
        {CSOp_PhysMulReal, P(10), R(-0.15), P(-2)},
        {CSOp_PhysAdd, P(kMax64 - 1), P(1), P(kMax64)},
        {CSOp_PhysSub, P(kMin64 + 2), P(1), P(kMin64 + 1)},
        {CSOp_PhysAbs, P(-5), P(0), P(5)},
        {CSOp_PhysNeg, P(-kMax64), P(0), P(kMax64)},
        {CSOp_PhysEq, P(1LL << 32), P(1LL << 32), I(1)},
        {CSOp_PhysNe, P(1LL << 32), P(1), I(1)},
        {CSOp_PhysLt, P(-1), P(0), I(1)}, // signed high halves, unsigned low halves
        {CSOp_PhysLe, P(0xFFFFFFFFLL), P(0x100000000LL), I(1)},
        {CSOp_PhysGt, P(0), P(-1), I(1)},
        {CSOp_PhysGe, P(kMin64), P(0), I(0)},
    });
}

TEST_F(CSArithmeticTest, TimesRoundToTheResolutionMultiplier)
{
    // Saves the global resolution so that it is restored at the end. EXPECT failures do not return
    // early, so the restore always runs.
    const int unit = CSResolutionUnitIx;
    const int multiplier = CSResolutionMult;
    CSSetResolution(1, 10); // 10 ps
    // The rounding is to a multiple of 10: 1234 becomes 1230, and the half 1235 goes away from
    // zero to 1240, or to -1240 when negative.
    RunCases({
        {CSOp_RoundToResolution, P(1234), P(0), P(1230)},
        {CSOp_RoundToResolution, P(1235), P(0), P(1240)},
        {CSOp_RoundToResolution, P(-1235), P(0), P(-1240)},
    });
    // With a multiplier of 1 every value is already a multiple, so it passes unchanged.
    CSSetResolution(1, 1);
    RunCases({{CSOp_RoundToResolution, P(1235), P(0), P(1235)}});
    CSSetResolution(static_cast<unsigned>(unit), static_cast<unsigned>(multiplier));
}

TEST_F(CSArithmeticTest, DivisionByZeroOverflowAndNegativeExponentsAreReported)
{
    // Each division form with a zero divisor, including a real -0.0. The expected field is unused
    // in these groups, since only the exception and its text are checked.
    const Case divisions[] = {
        {CSOp_Div, I(1), I(0), I(0)},
        {CSOp_Mod, I(1), I(0), I(0)},
        {CSOp_Rem, I(1), I(0), I(0)},
        {CSOp_RealDiv, R(1.0), R(-0.0), I(0)},
        {CSOp_RealDivInt, R(1.0), I(0), I(0)},
        {CSOp_PhysDiv, P(1000), P(0), I(0)},
        {CSOp_PhysDivReal, P(1000), R(0.0), I(0)},
        {CSOp_PhysDivInt, P(1000), I(0), I(0)},
    };
    // INTEGER'LOW / -1 has no INTEGER quotient.
    const Case quotients[] = {
        {CSOp_Div, I(kMin), I(-1), I(0)},
    };
    // Results past INTEGER (LRM 93 7.2), the operands at the edges of the type.
    const Case integers[] = {
        {CSOp_Add, I(kMax), I(1), I(0)},         {CSOp_Add, I(kMin), I(-1), I(0)},
        {CSOp_Sub, I(kMin), I(1), I(0)},         {CSOp_Sub, I(0), I(kMin), I(0)},
        {CSOp_Mul, I(kMin), I(-1), I(0)},        {CSOp_Mul, I(65536), I(65536), I(0)},
        {CSOp_Mul, I(kMax), I(2), I(0)},         {CSOp_Inc, I(kMax), I(0), I(0)},
        {CSOp_Dec, I(kMin), I(0), I(0)},         {CSOp_Pow, I(3), I(20), I(0)},
        {CSOp_Pow, I(-2), I(32), I(0)},          {CSOp_Pow, I(2), I(1000001), I(0)},
        {CSOp_Pow2, I(31), I(0), I(0)},          {CSOp_Pow2, I(32), I(0), I(0)},
        {CSOp_Abs, I(kMin), I(0), I(0)},         {CSOp_Neg, I(kMin), I(0), I(0)},
        {CSOp_Mul2, I(kMax), I(0), I(0)},        {CSOp_Mul2, I(kMin), I(0), I(0)},
        {CSOp_MulPow2, I(1), I(0), I(0), 31},    {CSOp_MulPow2, I(-1), I(0), I(0), 32},
        {CSOp_PhysDiv, P(1LL << 40), P(1), I(0)}, // an INTEGER result
    };
    // The 64-bit edges. Products, negation, abs and division by -1 that leave the range are all
    // reported.
    const Case physicals[] = {
        {CSOp_PhysAdd, P(kMax64), P(1), P(0)},   {CSOp_PhysSub, P(kMin64), P(1), P(0)},
        // No physical type holds the most negative count.
        {CSOp_PhysSub, P(kMin64 + 1), P(1), P(0)}, {CSOp_PhysAdd, P(kMin64 + 1), P(-1), P(0)},
        {CSOp_PhysMul, P(1LL << 32), P(1LL << 31), P(0)},
        {CSOp_IntMulPhys, I(2), P(kMax64), P(0)}, {CSOp_PhysMulInt, P(kMin64), I(-1), P(0)},
        {CSOp_PhysNeg, P(kMin64), P(0), P(0)},   {CSOp_PhysAbs, P(kMin64), P(0), P(0)},
        {CSOp_PhysDivInt, P(kMin64), I(-1), P(0)}, {CSOp_PhysDiv, P(kMin64), P(-1), I(0)},
    };
    // REAL results past the largest double are no value of the type, never an infinity.
    const Case reals[] = {
        {CSOp_RealAdd, R(1e308), R(1e308), R(0)},  {CSOp_RealSub, R(-1e308), R(1e308), R(0)},
        {CSOp_RealMul, R(1e308), R(-10.0), R(0)},  {CSOp_IntMulReal, I(2), R(1e308), R(0)},
        {CSOp_RealMulInt, R(1e308), I(2), R(0)},   {CSOp_RealDiv, R(1e308), R(0.1), R(0)},
        {CSOp_RealPow, R(10.0), I(400), R(0)},     {CSOp_RealPow, R(0.0), I(-1), R(0)},
    };
    // An integer power with a negative exponent, both for ** and for Pow2's 2**a.
    const Case exponents[] = {
        {CSOp_Pow, I(3), I(-1), I(0)},
        {CSOp_Pow2, I(-1), I(0), I(0)},
    };
    for (bool longForm : {false, true}) {
        // Each group is paired with its exception kind and message. The overflow texts end in a
        // newline, so "Integer overflow" cannot be matched by "Integer overflow in division".
        for (const auto &[cases, kind, text] :
             {std::tuple{std::vector<Case>(std::begin(divisions), std::end(divisions)),
                         CSSimException::DivideByZero,
                         "Error: CSSIM0025: Math error: Divide by zero"},
              std::tuple{std::vector<Case>(std::begin(quotients), std::end(quotients)),
                         CSSimException::RangeCheck,
                         "Error: CSSIM0025: Math error: Integer overflow in division"},
              std::tuple{std::vector<Case>(std::begin(integers), std::end(integers)),
                         CSSimException::RangeCheck,
                         "Error: CSSIM0025: Math error: Integer overflow\n"},
              std::tuple{std::vector<Case>(std::begin(physicals), std::end(physicals)),
                         CSSimException::RangeCheck,
                         "Error: CSSIM0025: Math error: Physical overflow\n"},
              std::tuple{std::vector<Case>(std::begin(reals), std::end(reals)),
                         CSSimException::RangeCheck,
                         "Error: CSSIM0025: Math error: Real overflow\n"},
              std::tuple{std::vector<Case>(std::begin(exponents), std::end(exponents)),
                         CSSimException::NegativeExponent,
                         "Error: CSSIM0025: Math error: Negative exponent not allowed on "
                         "integer"}}) {
            for (const Case &c : cases) {
                SCOPED_TRACE(testing::Message()
                             << CSGetOpcodeInfo(c.opcode)->name << (longForm ? " long" : ""));
                const CSEId dst = Dst(longForm);
                // Seeds the destination so that a failing instruction can be shown to leave it
                // untouched.
                SetBigInt(dst, 0x5A5A5A5A5A5A5A5ALL);
                Store(H(2), c.a);
                Store(H(4), c.b);
                EXPECT_EQ(KindThrown(c, dst), kind);
                EXPECT_TRUE(rttest::Contains(Output(), text));
                EXPECT_EQ(BigInt(dst), 0x5A5A5A5A5A5A5A5ALL) << "the destination keeps its value";
                // Clears the output so that the next case's Contains sees only that case's
                // message.
                ClearOutput();
                CSError::ClearErrors(); // below the error limit, which ends the run
            }
        }
    }
}

TEST_F(CSArithmeticTest, RealAndPhysicalBranches)
{
    // A fused compare-and-branch case; jumps tells whether the condition should hold.
    struct Branch {
        int opcode;
        Value a, b;
        bool jumps;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Branch cases[] = {
        {CSOp_JumpRealEq, R(1.5), R(1.5), true},
        {CSOp_JumpRealNe, R(nan), R(nan), true},
        {CSOp_JumpRealLt, R(1.5), R(1.5), false},
        {CSOp_JumpRealLe, R(1.5), R(1.5), true},
        {CSOp_JumpRealGt, R(2.0), R(1.5), true},
        {CSOp_JumpRealGe, R(nan), R(0.0), false},
        {CSOp_JumpPhysEq, P(-1), P(-1), true},
        {CSOp_JumpPhysNe, P(1LL << 33), P(1), true},
        {CSOp_JumpPhysLt, P(-1), P(0), true},
        {CSOp_JumpPhysLe, P(1), P(0), false},
        {CSOp_JumpPhysGt, P(0x80000000LL), P(0x7FFFFFFFLL), true},
        {CSOp_JumpPhysGe, P(kMin64), P(-1), false},
    };
    for (bool longForm : {false, true}) {
        for (const Branch &c : cases) {
            SCOPED_TRACE(testing::Message()
                         << CSGetOpcodeInfo(c.opcode)->name << (longForm ? " long" : ""));
            // The first operand sits at slot 6 of home or of other, so the branch is tried in both
            // its short and its long form. The second operand is always slot 4 of home.
            const CSEId a = At(longForm ? *other : *home, 6);
            Store(a, c.a);
            Store(H(4), c.b);
            Program p(*home);
            CSCodeLabel *taken = p.NewLabel();
            // When the condition holds, control goes to taken and slot 10 gets slot 12's 1;
            // otherwise it falls through and copies slot 11's 0. For example, 0x80000000 >
            // 0x7FFFFFFF must jump, which shows the low halves are compared unsigned.
            p.Add<CSCodeCondJumpBinary>(c.opcode, a, H(4), taken);
            p.Add<CSCodeUnaryOp>(CSOp_Move, H(10), H(11)); // 0: fell through
            p.Add<CSMiscCode>(CSOp_End);
            p.Place(taken);
            p.Add<CSCodeUnaryOp>(CSOp_Move, H(10), H(12)); // 1: jumped
            p.Add<CSMiscCode>(CSOp_End);
            // The flag sources are set only after the program is built; the program reads them
            // when it runs.
            SetInt(H(11), 0);
            SetInt(H(12), 1);
            p.Run();
            EXPECT_EQ(Int(H(10)), c.jumps ? 1 : 0) << p.Disassembly();
        }
    }
}

} // namespace
