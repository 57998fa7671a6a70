// The interpreter: scalar moves, logic, comparisons and wrapping arithmetic; branches,
// short-circuit steps, loops, range tests, case tables and conversions, each in the
// short and the long form; entry and exit state, the exception barrier and illegal
// instructions; and one program over two units that uses them together.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "VMTestKit.h"
#include "VhdlVM/CSMachine.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSSimException.h"

namespace {

using namespace vmtest;
using korvantest::ExitCalled;

// The wrapping and range cases use the limits of int32_t.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Both records have 32 slots. In the long form an operand lives in another unit than home.
class CSRunCodeTest : public VMTest {
protected:
    std::unique_ptr<CSElabInfo> home = MakeRecord("home", 32);
    std::unique_ptr<CSElabInfo> other = MakeRecord("other", 32);

    // Slot of the first operand: in the other record for the long form.
    CSEId First(int slot, bool longForm) { return At(longForm ? *other : *home, slot); }
    // A slot in home, the unit the program runs in.
    CSEId H(int slot) { return At(*home, slot); }

    // Builds the code, runs it, and checks every instruction against the table's lengths.
    void RunProgram(const std::function<void(Program &)> &build)
    {
        // The length check runs before the program does, so a mis-sized instruction fails with its
        // disassembly instead of running on.
        Program program(*home);
        build(program);
        program.Generate();
        ASSERT_TRUE(WalkByTable(program.Code(), program.Words())) << program.Disassembly();
        program.Run();
    }
};

struct ScalarCase {
    int opcode;
    int32_t a, b, expected;
};

TEST_F(CSRunCodeTest, ScalarMovesLogicComparisonsAndArithmetic)
{
    // The arithmetic wraps: kMax + -1 = kMax - 1, and kMin - -1 = kMin + 1. 65536 * -32768 = -2^31
    // = kMin, and kMax * -1 = -kMax. The numbered compares test against their number: Eq3 of 3
    // gives 1, and Ne1 of 1 gives 0.
    const ScalarCase cases[] = {
        {CSOp_Move, 7, 0, 7},        {CSOp_MoveOr, -7, 0, -7},    {CSOp_Load, kMin, 0, kMin},
        {CSOp_NotNand, 0, 0, 1},     {CSOp_NotNor, 5, 0, 0},      {CSOp_Not, 0, 0, 1},
        {CSOp_Xor, 1, 0, 1},         {CSOp_Xor, 1, 1, 0},         {CSOp_Xnor, 1, 1, 1},
        {CSOp_Eq, 4, 4, 1},          {CSOp_Eq, 4, -4, 0},         {CSOp_Ne, 4, -4, 1},
        {CSOp_Eq1, 1, 0, 1},         {CSOp_Eq2, 1, 0, 0},         {CSOp_Eq3, 3, 0, 1},
        {CSOp_Ne0, 5, 0, 1},         {CSOp_Ne1, 1, 0, 0},         {CSOp_Ne2, 3, 0, 1},
        {CSOp_Ne3, 3, 0, 0},         {CSOp_Lt, -1, 0, 1},         {CSOp_Lt, 5, 5, 0},
        {CSOp_Le, 5, 5, 1},          {CSOp_Gt, kMax, kMin, 1},    {CSOp_Ge, kMin, kMax, 0},
        {CSOp_Add, kMax, -1, kMax - 1}, {CSOp_Inc, -1, 0, 0},    {CSOp_Sub, kMin, -1, kMin + 1},
        {CSOp_Dec, 0, 0, -1},        {CSOp_Mul, 65536, -32768, kMin}, {CSOp_Mul, kMax, -1, -kMax},
        {CSOp_PhysToInt, -5, 0, -5},
    };
    // The destination is preset to 12345, so an instruction that writes nothing shows.
    for (bool longForm : {false, true}) {
        for (const ScalarCase &c : cases) {
            SCOPED_TRACE(testing::Message()
                         << CSGetOpcodeInfo(c.opcode)->name << (longForm ? " long" : ""));
            const CSEId dst = First(0, longForm);
            SetInt(dst, 12345);
            SetInt(H(1), c.a);
            SetInt(H(2), c.b);
            RunProgram([&](Program &p) {
                // Instructions whose operand signature is three slots take both sources. The
                // others read only H(1).
                if (std::string(CSGetOpcodeInfo(c.opcode)->operands) == "SSS")
                    p.Add<CSCodeBinaryOp>(c.opcode, dst, H(1), H(2));
                else
                    p.Add<CSCodeUnaryOp>(c.opcode, dst, H(1));
                p.Add<CSMiscCode>(CSOp_End);
            });
            EXPECT_EQ(Int(dst), c.expected);
        }
    }

    // Destination and source the same slot of another unit, as in the short form.
    SetInt(At(*other, 5), 41);
    // When the destination and both sources are one slot of another unit, the sum uses the value
    // read before the write: 41 + 41 = 82.
    RunProgram([&](Program &p) {
        p.Add<CSCodeBinaryOp>(CSOp_Add, At(*other, 5), At(*other, 5), At(*other, 5));
        p.Add<CSMiscCode>(CSOp_End);
    });
    EXPECT_EQ(Int(At(*other, 5)), 82);
}

// Runs `branch` (jumping to its label or not), and tells which way it went.
bool Jumped(CSRunCodeTest &test, Program &p, CSElabInfo &home,
            const std::function<void(Program &, CSCodeLabel *)> &branch)
{
    // Slots 20 .. 22 of home are reserved for the outcome. way starts at 0 and gets 2 on the
    // fall-through path and 1 at the label.
    const CSEId way = At(home, 20);
    SetInt(way, 0);
    SetInt(At(home, 21), 1);
    SetInt(At(home, 22), 2);
    CSCodeLabel *taken = p.NewLabel();
    branch(p, taken);
    p.Add<CSCodeUnaryOp>(CSOp_Move, way, At(home, 22));
    p.Add<CSMiscCode>(CSOp_End);
    p.Place(taken);
    p.Add<CSCodeUnaryOp>(CSOp_Move, way, At(home, 21));
    p.Add<CSMiscCode>(CSOp_End);
    // No table walk happens here. Callers that need it run WalkByTable on p afterwards.
    p.Run();
    // A 0 would mean neither path reached its move.
    EXPECT_NE(Int(way), 0) << p.Disassembly();
    return Int(way) == 1;
}

TEST_F(CSRunCodeTest, BranchesAndConditionalJumps)
{
    struct Case {
        int opcode;
        int32_t a, b;
        bool jumps;
    };
    // A numbered jump compares against its number. JumpNe3 jumps on -3 and not on 3, and the zero
    // jumps test just the first operand.
    const Case cases[] = {
        {CSOp_JumpEq, 5, 5, true},   {CSOp_JumpNe, 5, 5, false},  {CSOp_JumpEq1, 1, 0, true},
        {CSOp_JumpEq2, 1, 0, false}, {CSOp_JumpEq3, 3, 0, true},  {CSOp_JumpNe1, 1, 0, false},
        {CSOp_JumpNe1, 0, 0, true},  {CSOp_JumpNe2, 2, 0, false}, {CSOp_JumpNe3, 3, 0, false},
        {CSOp_JumpNe3, -3, 0, true}, {CSOp_JumpLt, -2, -1, true}, {CSOp_JumpLe, 4, 4, true},
        {CSOp_JumpGt, 4, 4, false},  {CSOp_JumpGe, 4, 4, true},   {CSOp_JumpZ, 0, 0, true},
        {CSOp_JumpZ, 9, 0, false},   {CSOp_JumpNZ, 0, 0, false},  {CSOp_JumpNZ, -1, 0, true},
        {CSOp_CaseEq, 7, 7, true},   {CSOp_CaseEq, 7, 8, false},
    };
    for (bool longForm : {false, true}) {
        for (const Case &c : cases) {
            const CSOpcodeInfo *info = CSGetOpcodeInfo(c.opcode);
            SCOPED_TRACE(testing::Message()
                         << info->name << " " << c.a << " " << c.b << (longForm ? " long" : ""));
            const CSEId a = First(1, longForm);
            SetInt(a, c.a);
            SetInt(H(2), c.b);
            Program p(*home);
            const bool jumped = Jumped(*this, p, *home, [&](Program &p, CSCodeLabel *taken) {
                // Each instruction class is built with the operands its constructor takes.
                if (c.opcode == CSOp_JumpZ)
                    p.Add<CSCodeCondJumpZ>(a, taken);
                else if (c.opcode == CSOp_JumpNZ)
                    p.Add<CSCodeCondJumpNZ>(a, taken);
                else if (c.opcode == CSOp_CaseEq)
                    p.Add<CSCodeCaseEq>(c.opcode, a, H(2), taken);
                else if (std::string(info->operands) == "SSJ")
                    p.Add<CSCodeCondJumpBinary>(c.opcode, a, H(2), taken);
                else
                    p.Add<CSCodeCondJumpUnary>(c.opcode, a, taken);
            });
            EXPECT_EQ(jumped, c.jumps);
            EXPECT_TRUE(WalkByTable(p.Code(), p.Words()));
        }
    }
}

TEST_F(CSRunCodeTest, ShortCircuitStepsDecideOrGoOn)
{
    struct Case {
        int opcode;
        int32_t a;
        bool jumps;
        int32_t decided;
    };
    // A zero operand is false and any nonzero one is true. A step that decides the result writes
    // it and jumps: AndStep of 0 writes 0, and OrStep of 2 writes 1. A step that goes on leaves
    // the destination at its preset 7.
    const Case cases[] = {
        {CSOp_AndStep, 0, true, 0}, {CSOp_AndStep, 1, false, 0}, {CSOp_OrStep, 2, true, 1},
        {CSOp_OrStep, 0, false, 0}, {CSOp_NandStep, 0, true, 1}, {CSOp_NandStep, 1, false, 0},
        {CSOp_NorStep, 1, true, 0}, {CSOp_NorStep, 0, false, 0},
    };
    for (bool longForm : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << CSGetOpcodeInfo(c.opcode)->name << " " << c.a
                                            << (longForm ? " long" : ""));
            const CSEId dst = First(3, longForm);
            SetInt(dst, 7);
            SetInt(H(4), c.a);
            Program p(*home);
            const bool jumped = Jumped(*this, p, *home, [&](Program &p, CSCodeLabel *taken) {
                p.Add<CSCodeSCOp>(c.opcode, dst, H(4), taken);
            });
            EXPECT_EQ(jumped, c.jumps);
            EXPECT_EQ(Int(dst), c.jumps ? c.decided : 7);
        }
    }
}

TEST_F(CSRunCodeTest, ForLoopsRunExactlyTheRangeWithoutOverflow)
{
    struct Case {
        int32_t left, direction, right;
        int32_t trips, last;
    };
    // Each case is left, direction, right, then the expected trip count and final variable. Null
    // ranges (5 to 4, 1 downto 3, direction 0) run no trip and leave the variable at -99. The kMax
    // and kMin cases run two trips without wrapping past the bound.
    const Case cases[] = {
        {1, 1, 10, 10, 10},
        {5, 1, 4, 0, -99},
        {5, 1, 5, 1, 5},
        {kMax - 1, 1, kMax, 2, kMax},
        {kMin + 1, -1, kMin, 2, kMin},
        {3, -1, 1, 3, 1},
        {1, -1, 3, 0, -99},
        {0, 0, 0, 0, -99},
    };
    // The fused step and the plain step must count alike.
    for (bool fused : {false, true}) {
        for (bool longForm : {false, true}) {
            for (const Case &c : cases) {
                SCOPED_TRACE(testing::Message()
                             << c.left << " " << c.direction << " " << c.right
                             << (fused ? " fused" : "") << (longForm ? " long" : ""));
                const CSEId var = First(0, longForm);
                const CSEId trips = H(1);
                SetInt(var, -99);
                SetInt(trips, 0);
                SetRange(H(4), c.left, c.direction, c.right);
                RunProgram([&](Program &p) {
                    CSCodeLabel *exit = p.NewLabel();
                    // A null range jumps straight to exit before the variable is written.
                    p.Add<CSCodeForRange>(var, H(4), exit);
                    CSCodeLabel *body = p.PlaceNew();
                    // trips counts how often the body ran.
                    p.Add<CSCodeUnaryOp>(CSOp_Inc, trips, trips);
                    if (fused)
                        p.Add<CSCodeForNext2>(var, H(4), body, exit);
                    else
                        p.Add<CSCodeForNext>(var, H(4), body);
                    p.Place(exit);
                    p.Add<CSMiscCode>(CSOp_End);
                });
                EXPECT_EQ(Int(trips), c.trips);
                EXPECT_EQ(Int(var), c.last);
            }
        }
    }
}

TEST_F(CSRunCodeTest, RangeChoicesNeverMatchANullRange)
{
    struct Case {
        int32_t value, left, direction, right;
        bool jumps;
    };
    // Ranges read as left, direction, right. Any null range (1 to 0, 1 downto 3) and any direction
    // of 0 never match, even when the value equals a bound.
    const Case cases[] = {
        {3, 5, -1, 1, true},  {0, 5, -1, 1, false}, {5, 5, 1, 5, true},
        {1, 1, 1, 3, true},   {0, 1, 1, 0, false},  {1, 1, 1, 0, false},
        {7, 1, 0, 10, false}, {2, 1, -1, 3, false}, {kMin, kMin, 1, kMax, true},
    };
    for (bool longForm : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.value << " in " << c.left << " " << c.direction
                                            << " " << c.right << (longForm ? " long" : ""));
            const CSEId value = First(1, longForm);
            SetInt(value, c.value);
            SetRange(H(4), c.left, c.direction, c.right);
            Program p(*home);
            EXPECT_EQ(Jumped(*this, p, *home,
                             [&](Program &p, CSCodeLabel *taken) {
                                 p.Add<CSCodeCaseEq>(CSOp_CaseInRange, value, H(4), taken);
                             }),
                      c.jumps);
        }
    }
}

TEST_F(CSRunCodeTest, CaseTableTakesOthersOutsideItsChoices)
{
    // Three labels give choices 0 and 1 and OTHERS. Selector 2 and every selector outside 0 .. 1,
    // including the extremes, take the last label.
    const std::pair<int32_t, int32_t> selectorToChoice[] = {
        {0, 100}, {1, 101}, {2, 999}, {-1, 999}, {3, 999}, {kMin, 999}, {kMax, 999},
    };
    for (bool longForm : {false, true}) {
        for (auto [selector, expected] : selectorToChoice) {
            SCOPED_TRACE(testing::Message() << selector << (longForm ? " long" : ""));
            const CSEId sel = First(1, longForm);
            SetInt(sel, selector);
            SetInt(H(10), 100);
            SetInt(H(11), 101);
            SetInt(H(12), 999);
            RunProgram([&](Program &p) {
                // The last label of the table is the OTHERS branch.
                std::vector<CSCodeLabel *> targets = {p.NewLabel(), p.NewLabel(), p.NewLabel()};
                CSCodeLabel *done = p.NewLabel();
                p.Add<CSCodeCaseJump>(sel, targets);
                for (int i = 0; i < 3; ++i) {
                    p.Place(targets[i]);
                    p.Add<CSCodeUnaryOp>(CSOp_Move, H(0), H(10 + i));
                    p.Add<CSUncondJump>(done);
                }
                p.Place(done);
                p.Add<CSMiscCode>(CSOp_End);
            });
            EXPECT_EQ(Int(H(0)), expected);
        }
    }
}

TEST_F(CSRunCodeTest, ConversionsRoundHalvesAwayFromZero)
{
    struct Case {
        double value;
        int32_t expected;
    };
    // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. 0.49999999999999994 must give
    // 0 even though adding 0.5 to it gives exactly 1.0 in double. Values just inside the range
    // after rounding reach kMax and kMin.
    const Case toInteger[] = {{0.5, 1},
                              {-0.5, -1},
                              {1.49, 1},
                              {2.5, 3},
                              {-2.5, -3},
                              {0.49999999999999994, 0},
                              {2147483647.4, kMax},
                              {-2147483648.4, kMin}};
    for (bool longForm : {false, true}) {
        for (const Case &c : toInteger) {
            SCOPED_TRACE(testing::Message() << c.value << (longForm ? " long" : ""));
            const CSEId dst = First(0, longForm);
            SetReal(H(2), c.value);
            RunProgram([&](Program &p) {
                p.Add<CSCodeUnaryOp>(CSOp_RealToInt, dst, H(2));
                p.Add<CSMiscCode>(CSOp_End);
            });
            EXPECT_EQ(Int(dst), c.expected);
        }
    }

    // 64-bit destinations take two slots of one unit, also in the long form.
    for (bool longForm : {false, true}) {
        SCOPED_TRACE(longForm ? "long" : "short");
        // -1e15 - 0.5 rounds away from zero to -1000000000000001.
        SetReal(H(2), -1e15 - 0.5);
        SetInt(H(4), -1);
        // -2^53 is exactly representable, so the conversion to real is exact.
        SetBigInt(H(6), -(int64_t{1} << 53));
        // PhysToInt of 0x123456789 keeps its low 32 bits, 0x23456789.
        SetBigInt(H(8), 0x123456789LL);
        RunProgram([&](Program &p) {
            // Destinations sit two slots apart, because each 64-bit value takes two slots.
            p.Add<CSCodeUnaryOp>(CSOp_RealToBigInt, First(10, longForm), H(2));
            p.Add<CSCodeUnaryOp>(CSOp_IntToReal, First(12, longForm), H(4));
            p.Add<CSCodeUnaryOp>(CSOp_BigIntToReal, First(14, longForm), H(6));
            p.Add<CSCodeUnaryOp>(CSOp_IntToBigInt, First(16, longForm), H(4));
            p.Add<CSCodeUnaryOp>(CSOp_PhysToInt, First(18, longForm), H(8));
            p.Add<CSMiscCode>(CSOp_End);
        });
        EXPECT_EQ(BigInt(First(10, longForm)), -1000000000000001LL);
        EXPECT_EQ(Real(First(12, longForm)), -1.0);
        EXPECT_EQ(Real(First(14, longForm)), -9007199254740992.0);
        EXPECT_EQ(BigInt(First(16, longForm)), -1);
        EXPECT_EQ(Int(First(18, longForm)), 0x23456789);
    }
}

TEST_F(CSRunCodeTest, RealsOutsideTheIntegerRangeAreRangeCheckErrors)
{
    struct Case {
        int opcode;
        double value;
        const char *report;
    };
    // -2147483648.5 rounds to -2147483649, which is outside the range. NaN and infinities are
    // never in range.
    const Case cases[] = {
        {CSOp_RealToInt, 5.0e9,
         "Error: CSSIM0024: Value 5000000000.000000 out of range (-2147483648.000000, "
         "2147483647.000000)"},
        {CSOp_RealToInt, -2147483648.5, "Value -2147483648.500000 out of range"},
        {CSOp_RealToInt, std::nan(""), "Value nan out of range"},
        {CSOp_RealToBigInt, 1e19, "Value 10000000000000000000.000000 out of range"},
        {CSOp_RealToBigInt, -INFINITY, "Value -inf out of range"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.report);
        SetReal(H(2), c.value);
        Program p(*home);
        p.Add<CSCodeUnaryOp>(c.opcode, H(0), H(2));
        p.Add<CSMiscCode>(CSOp_End);
        p.Generate();
        // The interpreter's notice on stderr is captured so it can be compared.
        testing::internal::CaptureStderr();
        try {
            // The code is run directly rather than through Program::Run, so the CSSimException can
            // be caught and inspected.
            CSRunCode(p.Code(), home.get(), nullptr, nullptr, nullptr);
            ADD_FAILURE() << "no exception";
        } catch (const CSSimException &e) {
            EXPECT_EQ(e.GetKind(), CSSimException::RangeCheck);
            EXPECT_EQ(e.GetStack(), nullptr); // outside any call
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Exception occurred. Cannot continue simulation\n");
        EXPECT_TRUE(rttest::Contains(Output(), c.report));
        ClearOutput();
    }
}

TEST_F(CSRunCodeTest, EndsClearTheGlobalsAndAnExceptionLeavesThemSet)
{
    // A statement marker is passed as the current statement, to see whether the run clears it.
    const short statement[] = {CSOp_Marker, 0, 0, 0, 0};
    for (int end : {CSOp_End, CSOp_EndProcess}) {
        // Both end instructions must return null and clear the three globals.
        const short code[] = {CSOp_Nop, static_cast<short>(end), CSOp_Sentinel};
        EXPECT_EQ(CSRunCode(code, home.get(), nullptr, nullptr, statement), nullptr);
        EXPECT_EQ(CSCurrentStack, nullptr);
        EXPECT_EQ(CSCurrentStatement, nullptr);
        EXPECT_EQ(CSCurrentElabInfo, nullptr);
    }

    SetReal(H(2), 1e10);
    // The raw words are the opcode, then destination slot 0 and source slot 2. 1e10 is out of the
    // integer range.
    const short failing[] = {CSOp_RealToInt, 0, 2, CSOp_End, CSOp_Sentinel};
    testing::internal::CaptureStderr();
    // A nonzero start state is set so the test can see the exception set it to -1.
    CSRTKernel::SimulationStarted = 2;
    EXPECT_THROW(CSRunCode(failing, home.get(), nullptr, nullptr, statement), CSSimException);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(CSCurrentStatement, statement);
    EXPECT_EQ(CSCurrentElabInfo, home.get());
    EXPECT_EQ(CSRTKernel::SimulationStarted, -1) << "the exception ends the simulation";
    // The kernel state is restored for later tests.
    CSRTKernel::SimulationStarted = 0;
}

TEST_F(CSRunCodeTest, AProcessRunInstallsItsRecordAndLeavesTheGlobalsAsEveryRunDoes)
{
    // A copy sharing the unit runs while the record copied from holds the unit's entry.
    SetInt(H(0), 7);
    SetInt(H(1), 42);
    // The copy shares home's unit and takes its slot values from home.
    CSElabInfo copy(*home, 1);
    // Home is installed first, so the unit's entry points at home before the process runs.
    home->InstallFrame();
    const int unit = home->GetCurrentUnit();
    const short code[] = {CSOp_Move, 0, 1, CSOp_EndProcess, CSOp_Sentinel};
    // Running the process installs the copy's record. The move writes 42 into the copy's slot 0
    // and leaves home's slot 0 at 7.
    CSRunProcessCode(code, &copy, nullptr);
    EXPECT_EQ(CSElabInfoBase::GetElabInfo(unit), &copy);
    EXPECT_EQ(copy.GetVarData()[0], 42u);
    EXPECT_EQ(home->GetVarData()[0], 7u);
    // Home is reinstalled so later code sees its own record.
    home->InstallFrame();
    EXPECT_EQ(CSCurrentStack, nullptr);
    EXPECT_EQ(CSCurrentStatement, nullptr);
    EXPECT_EQ(CSCurrentElabInfo, nullptr);

    SetReal(H(2), 1e10);
    // The program starts with a statement marker. After the failure, the current statement points
    // at the start of this array.
    const short failing[] = {CSOp_Marker, 0, 0, 0, 0, CSOp_RealToInt, 0, 2, CSOp_End, CSOp_Sentinel};
    testing::internal::CaptureStderr();
    CSRTKernel::SimulationStarted = 2;
    EXPECT_THROW(CSRunProcessCode(failing, home.get(), nullptr), CSSimException);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(CSCurrentStatement, failing) << "the failing statement stays for the reports";
    EXPECT_EQ(CSCurrentElabInfo, home.get());
    EXPECT_EQ(CSRTKernel::SimulationStarted, -1) << "the exception ends the simulation";
    CSRTKernel::SimulationStarted = 0;
}

TEST_F(CSRunCodeTest, IllegalInstructionsAreInternalErrors)
{
    // Unassigned words, the sentinel and words past the last fused marker (negative ones too).
    const int words[] = {58, 59, 976, kCSOpcodeCount, kCSOpcodeCount + 1, -1, -32768};
    for (int word : words) {
        SCOPED_TRACE(word);
        // The trailing zero words stand in operand positions, so a decoder that reads operands
        // stays inside the array.
        const short code[] = {CSOp_Nop, static_cast<short>(word), 0, 0, 0, 0, CSOp_End};
        EXPECT_THROW(CSRunCode(code, home.get(), nullptr, nullptr, nullptr), ExitCalled);
        EXPECT_TRUE(rttest::Contains(Output(), "Illegal instruction " + std::to_string(word)));
        EXPECT_TRUE(rttest::Contains(Output(), "CSRunCode"));
        ClearOutput();
    }
    // The path delay instructions run: without the object they name, broken code.
    for (int word : {942, 943, 965, 966}) {
        SCOPED_TRACE(word);
        // The word is followed by zero operands, so there is no object to name.
        const short code[] = {CSOp_Nop, static_cast<short>(word), 0, 0, 0, 0, CSOp_End};
        EXPECT_THROW(CSRunCode(code, home.get(), nullptr, nullptr, nullptr), ExitCalled);
        EXPECT_TRUE(rttest::Contains(Output(), "Bad VITAL object index"));
        ClearOutput();
    }
}

TEST_F(CSRunCodeTest, CompositeCaseChoiceReleasesATemporaryChoice)
{
    // The selector and named hold equal values over different bounds. The temporary differs in its
    // last value.
    CSRTIntArray *selector = rttest::Ints({{0, 1, 2}}, {1, 2, 3});
    CSRTIntArray *named = rttest::Ints({{1, 1, 3}}, {1, 2, 3}); // other bounds, same values
    CSRTIntArray *temporary = rttest::Ints({{0, 1, 2}}, {1, 2, 4});
    CSFrameSlot::SetObject(SlotOf(H(0)), selector);
    CSFrameSlot::SetObject(SlotOf(H(1)), named);
    CSFrameSlot::SetObject(SlotOf(H(-2)), temporary);
    // The extra reference keeps named alive for the count check after the run.
    named->Ref(); // the test keeps one reference to look at it afterwards

    Program p(*home);
    EXPECT_FALSE(Jumped(*this, p, *home, [&](Program &p, CSCodeLabel *taken) {
        // The temporary choice does not match, so no jump is taken. The instruction also releases
        // it and zeroes its slot.
        p.Add<CSCodeCaseEq>(CSOp_CaseEqComposite, H(0), H(-2), taken);
    }));
    EXPECT_EQ(*SlotOf(H(-2)), 0u) << "a released choice is not left in its slot";

    Program q(*home);
    EXPECT_TRUE(Jumped(*this, q, *home, [&](Program &p, CSCodeLabel *taken) {
        // Values match despite the bounds, so the jump is taken. Named is not released, so its
        // count stays at the test's reference plus the slot's.
        p.Add<CSCodeCaseEq>(CSOp_CaseEqComposite, H(0), H(1), taken);
    }));
    EXPECT_EQ(named->GetRefCnt(), 2);
    named->Deref();
    named->Deref();
    selector->Deref();
}

// One program over two units (every instruction in the long form): sums 1 .. 10 with the
// loop instructions, selects through a case table with OTHERS, evaluates a short-circuit
// AND chain, and ends.
class AcceptanceProgram {
public:
    // Constants live in home (C) and variables in the other unit (V), so every operand used is a
    // long-form one.
    AcceptanceProgram(CSElabInfo &home, CSElabInfo &vars) : m_home(home), m_vars(vars) {}

    CSEId V(int slot) const { return At(m_vars, slot); }
    CSEId C(int slot) const { return At(m_home, slot); }

    void Build(Program &p, bool withEnd)
    {
        // C(4 .. 7) hold 1, 7, 8 and 9, the values of choices 0, 1 and 2 and of OTHERS.
        SetRange(C(0), 1, 1, 10); // loop range
        SetInt(C(3), 0);
        SetInt(C(4), 1);
        SetInt(C(5), 7);
        SetInt(C(6), 8);
        SetInt(C(7), 9);
        SetInt(V(3), 2); // the case selector: choice 2 of 0 .. 2
        SetInt(V(4), 5); // a second selector, outside: OTHERS

        // The sum is loaded from C(3), which holds 0.
        p.Add<CSCodeUnaryOp>(CSOp_Load, V(0), C(3)); // sum := 0
        CSCodeLabel *loopExit = p.NewLabel();
        p.Add<CSCodeForRange>(V(1), C(0), loopExit);
        CSCodeLabel *body = p.PlaceNew();
        p.Add<CSCodeBinaryOp>(CSOp_Add, V(0), V(0), V(1));
        p.Add<CSCodeForNext>(V(1), C(0), body);
        p.Place(loopExit);

        // Each case writes slot selector + 2. Selector 2 picks choice 2 (C(6) = 8), and selector 5
        // falls to OTHERS (C(7) = 9).
        for (int selector : {3, 4}) {
            std::vector<CSCodeLabel *> choices = {p.NewLabel(), p.NewLabel(), p.NewLabel(),
                                                  p.NewLabel()};
            CSCodeLabel *endCase = p.NewLabel();
            p.Add<CSCodeCaseJump>(V(selector), choices);
            for (int i = 0; i < 4; ++i) {
                p.Place(choices[i]);
                p.Add<CSCodeUnaryOp>(CSOp_Move, V(selector + 2), C(4 + i));
                p.Add<CSUncondJump>(endCase);
            }
            p.Place(endCase);
        }

        // V(10) := V(7) and V(8) and V(9), with V(8) false: V(9) is never read, and V(11),
        // set only past the chain's end when V(9) is read, stays untouched.
        SetInt(V(7), 1);
        SetInt(V(8), 0);
        SetInt(V(9), 1);
        SetInt(V(10), 55);
        SetInt(V(11), 66);
        CSCodeLabel *chainEnd = p.NewLabel();
        // Each AndStep writes 0 and jumps to chainEnd on a false operand. V(8) is 0, so the chain
        // stops there.
        p.Add<CSCodeSCOp>(CSOp_AndStep, V(10), V(7), chainEnd);
        p.Add<CSCodeSCOp>(CSOp_AndStep, V(10), V(8), chainEnd);
        p.Add<CSCodeUnaryOp>(CSOp_Move, V(10), V(9));
        // This is reached only when the chain runs to its end, so V(11) staying 66 proves the cut.
        p.Add<CSCodeUnaryOp>(CSOp_Move, V(11), C(3));
        p.Place(chainEnd);
        // Without the end instruction, control falls through into whatever follows the code.
        if (withEnd)
            p.Add<CSMiscCode>(CSOp_End);
    }

    void ExpectSlotsRight() const
    {
        EXPECT_EQ(Int(V(0)), 55);  // 1 + ... + 10
        EXPECT_EQ(Int(V(1)), 10);  // the loop variable ends on the right bound
        EXPECT_EQ(Int(V(5)), 8);   // choice 2
        EXPECT_EQ(Int(V(6)), 9);   // OTHERS
        EXPECT_EQ(Int(V(10)), 0);  // the AND chain is false
        EXPECT_EQ(Int(V(11)), 66); // and was cut short
    }

private:
    CSElabInfo &m_home;
    CSElabInfo &m_vars;
};

TEST_F(CSRunCodeTest, ProgramOverTwoUnitsSumsSelectsAndShortCircuits)
{
    AcceptanceProgram acceptance(*home, *other);
    Program p(*home);
    acceptance.Build(p, true);
    p.Generate();
    std::vector<Walked> walked;
    // The walk records each instruction's opcode, start word and length.
    ASSERT_TRUE(WalkByTable(p.Code(), p.Words(), &walked)) << p.Disassembly();
    for (const Walked &w : walked) {
        // Every walked instruction must match its fixed length. The only exception is the case
        // jump, whose length is variable (negative fixed length).
        const int fixed = CSFixedLength(w.opcode);
        EXPECT_TRUE(fixed == w.length || (fixed < 0 && w.opcode == CSOp_CaseJump + 1))
            << "word " << w.index;
        // Every instruction is in the long form except the plain jump and the end, which take no
        // slot operands.
        EXPECT_TRUE(CSIsLongForm(w.opcode) || w.opcode == CSOp_Jump || w.opcode == CSOp_End)
            << "word " << w.index;
    }
    EXPECT_EQ(CSRunCode(p.Code(), home.get(), nullptr, nullptr, nullptr), nullptr);
    acceptance.ExpectSlotsRight();

    // The other dispatch form of the loop gives the same slots.
    SetInt(acceptance.V(0), -1);
    SetInt(acceptance.V(5), -1);
    // The loop is rerun through the switch dispatch, with the machine state set by hand. V(0) and
    // V(5) are reset first, so values left from the first run cannot pass.
    csmachine::Machine machine;
    machine.ip = p.Code();
    machine.frame = home->GetVarData();
    machine.units = CSElabInfoBase::GetAllElabInfos();
    machine.info = home.get();
    csmachine::Run<csmachine::Dispatch::Switch>(machine);
    acceptance.ExpectSlotsRight();
}

TEST_F(CSRunCodeTest, ProgramWithoutItsEndRunsIntoTheSentinel)
{
    AcceptanceProgram acceptance(*home, *other);
    Program p(*home);
    acceptance.Build(p, false);
    // All the work is done before control falls into the sentinel word, so the slots are still
    // right after the exit.
    EXPECT_THROW(p.Run(), ExitCalled) << p.Disassembly();
    EXPECT_TRUE(rttest::Contains(Output(), "Illegal instruction 976"));
    acceptance.ExpectSlotsRight();
}

} // namespace
