// The jump optimiser: programs of the patterns the code generators emit (a comparison into
// a temporary and a branch on it, jump chains, jumps to the end or to the loop step,
// short-circuit chains) give the same slots with and without it and are shorter with it;
// then the single rules and what they leave alone, by the code they emit.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "VMTestKit.h"
#include "VhdlBase/CSSymbol.h"

namespace {

using namespace vmtest;

// Slots of the home record. Inputs are set before each run, outputs start at 0.
enum Slot {
    A = 0,
    B,
    C,
    D, // integers
    E,
    F,
    G, // Booleans
    // Reals and physical values sit two slots apart, and Slots compares every slot as a 32-bit
    // integer, so each one is checked through its raw slots rather than as a value.
    R1 = 8,
    R2 = 10, // reals
    P1 = 12,
    P2 = 14, // physical values
    X = 20,
    Y,
    Z,
    SUM,
    I,          // outputs and the loop variable
    RANGE = 26, // loop range record, 26 .. 28
    K0 = 30,
    K1,
    K2,
    K3, // constants 0 .. 3
    SLOTS = 40,
    // Negative numbers, so they lie outside the 0 .. SLOTS-1 range that SetInputs clears and Slots
    // compares; the fusing test shows a comparison into T1 folding into its branch where one into
    // X does not.
    T1 = -1,
    T2 = -2,
    T3 = -3, // temporaries
};

// One input set: a..d fill A..D, e..g fill the Boolean slots E..G as 0 or 1, and the real and
// physical slots are derived from a and b.
struct Inputs {
    int32_t a, b, c, d, e, f, g;
};
// The sets make comparisons go each way, e.g. a against b is 1 < 2, then 2 = 2, then 3 > 2, then 0
// = 0, so both sides of every branch run under some set.
const Inputs kInputs[] = {
    {1, 2, 3, 1, 1, 0, 1},
    {2, 2, 0, 3, 1, 1, 1},
    {3, 2, 2, 0, 0, 0, 0},
    {0, 0, 1, 2, 0, 1, 1},
};

// One program under test: name labels failures through SCOPED_TRACE, and build adds its code to a
// Program made on the home record, getting both records so operands may come from the other one.
struct DiffProgram {
    const char *name;
    std::function<void(Program &, CSElabInfo &home, CSElabInfo &other)> build;
};

class CSJumpOptTest : public VMTest {
protected:
    // Both records are made the same way; Program is built on home, while other only supplies
    // operands.
    std::unique_ptr<CSElabInfo> home = MakeRecord("home", SLOTS, 16);
    std::unique_ptr<CSElabInfo> other = MakeRecord("other", SLOTS, 16);

    void SetInputs(const Inputs &in)
    {
        for (CSElabInfo *record : {home.get(), other.get()}) {
            for (int slot = 0; slot < SLOTS; ++slot)
                SetInt(At(*record, slot), 0);
            // values is indexed by slot, which relies on A .. G being 0 .. 6 in order.
            const int32_t values[] = {in.a, in.b, in.c, in.d, in.e, in.f, in.g};
            for (int slot = A; slot <= G; ++slot)
                SetInt(At(*record, slot), values[slot]);
            SetReal(At(*record, R1), in.a * 0.5);
            SetReal(At(*record, R2), in.b * 0.5);
            // P1 is one below a billion times a, so P1 and P2 never match and may exceed 32 bits:
            // a = b = 2 gives 1999999999 against 2000000000, a = b = 0 gives -1 against 0.
            SetBigInt(At(*record, P1), in.a * 1000000000LL - 1);
            SetBigInt(At(*record, P2), in.b * 1000000000LL);
            SetRange(At(*record, RANGE), 1, 1, 6);
            for (int k = 0; k < 4; ++k)
                SetInt(At(*record, K0 + k), k);
        }
    }

    // Flattens home then other into 2 * SLOTS integers; temporaries, having negative numbers, are
    // not part of it.
    std::vector<int32_t> Slots() const
    {
        std::vector<int32_t> slots;
        for (const CSElabInfo *record : {home.get(), other.get()})
            for (int slot = 0; slot < SLOTS; ++slot)
                slots.push_back(Int(At(*record, slot)));
        return slots;
    }

    // Runs the program on every input set; returns its code size and the slots of each run.
    int RunAll(const DiffProgram &program, int optimize, std::vector<std::vector<int32_t>> &runs,
               std::string &disassembly)
    {
        Program p(*home);
        program.build(p, *home, *other);
        // 0 generates the code plainly, 1 runs the jump optimiser over it; both runs use the same
        // build function.
        p.Generate(optimize);
        // The generated words must pass WalkByTable before anything runs; the disassembly is shown
        // if they do not.
        EXPECT_TRUE(WalkByTable(p.Code(), p.Words())) << p.Disassembly();
        disassembly = p.Disassembly();
        // The same generated code runs once per input set, and each run's slots are appended, so
        // the caller passes an empty vector.
        for (const Inputs &in : kInputs) {
            SetInputs(in);
            p.Run();
            runs.push_back(Slots());
        }
        // The code size in words, which the main test requires to shrink under optimisation.
        return p.Words();
    }
};

// Helpers that build the patterns of the code generators.
CSEId H(CSElabInfo &home, int slot)
{
    return At(home, slot);
}

// X := X * 2, plus 1 when the branch made by `test` (jumping to its label) was not taken.
void RecordPath(Program &p, CSElabInfo &h, const std::function<void(CSCodeLabel *)> &test)
{
    // X is doubled before each test and gains 1 when the branch falls through, so after several
    // tests it holds one bit per test, first test highest: fall through, taken, fall through gives
    // ((0*2+1)*2+0)*2+1 = 5, and any branch that goes the wrong way changes X.
    p.Add<CSCodeMulDivMod2>(CSOp_Mul2, H(h, X), H(h, X));
    CSCodeLabel *skip = p.NewLabel();
    test(skip);
    p.Add<CSCodeUnaryOp>(CSOp_Inc, H(h, X), H(h, X));
    p.Place(skip);
}

// t := a op b; jump on t.
void CompareAndBranch(Program &p, CSElabInfo &h, int compare, int jump, const CSEId &a,
                      const CSEId &b, CSCodeLabel *target, int temporary = T1)
{
    // Opcodes whose operand string is "SSS" take two sources; any other, such as CSOp_Not or
    // CSOp_Ne0, is added as a unary operation that reads only a, and b is ignored.
    const std::string operands = CSGetOpcodeInfo(compare)->operands;
    if (operands == "SSS")
        p.Add<CSCodeBinaryOp>(compare, H(h, temporary), a, b);
    else
        p.Add<CSCodeUnaryOp>(compare, H(h, temporary), a);
    // Any jump value other than CSOp_JumpZ gives the jump-if-not-zero form.
    if (jump == CSOp_JumpZ)
        p.Add<CSCodeCondJumpZ>(H(h, temporary), target);
    else
        p.Add<CSCodeCondJumpNZ>(H(h, temporary), target);
}

DiffProgram Comparisons(const char *name, std::vector<int> compares, int jump, int first,
                        int second)
{
    // The capture is by value because build runs after Comparisons has returned; the inner lambda
    // captures by reference, which holds because RecordPath calls it at once.
    return {name, [=](Program &p, CSElabInfo &h, CSElabInfo &) {
                for (int compare : compares)
                    RecordPath(p, h, [&](CSCodeLabel *skip) {
                        CompareAndBranch(p, h, compare, jump, H(h, first), H(h, second), skip);
                    });
                p.Add<CSMiscCode>(CSOp_End);
            }};
}

// A short-circuit chain over E, F, G into T2 (steps, then the last operand), tested by jump.
DiffProgram Chain(const char *name, int step, int last, int jump)
{
    // Both steps write T2 and may jump to chainEnd; the branch on T2 then sets X to 1 on the
    // fall-through path and 2 on the elsePart path, so the slots show which way the test went for
    // every input set.
    return {name, [=](Program &p, CSElabInfo &h, CSElabInfo &) {
                CSCodeLabel *chainEnd = p.NewLabel();
                CSCodeLabel *elsePart = p.NewLabel();
                CSCodeLabel *end = p.NewLabel();
                p.Add<CSCodeSCOp>(step, H(h, T2), H(h, E), chainEnd);
                p.Add<CSCodeSCOp>(step, H(h, T2), H(h, F), chainEnd);
                p.Add<CSCodeUnaryOp>(last, H(h, T2), H(h, G));
                p.Place(chainEnd);
                if (jump == CSOp_JumpZ)
                    p.Add<CSCodeCondJumpZ>(H(h, T2), elsePart);
                else
                    p.Add<CSCodeCondJumpNZ>(H(h, T2), elsePart);
                p.Add<CSCodeUnaryOp>(CSOp_Move, H(h, X), H(h, K1));
                // Skips the else part, so exactly one of the two moves into X runs.
                p.Add<CSUncondJump>(end);
                p.Place(elsePart);
                p.Add<CSCodeUnaryOp>(CSOp_Move, H(h, X), H(h, K2));
                p.Place(end);
                p.Add<CSMiscCode>(CSOp_End);
            }};
}

// A chain whose operands are comparisons into T3, as the code generators make for
// `a < b and c >= d and e /= f`: each step reads T3, the last operand moves it into T2.
DiffProgram ComparisonChain(const char *name, int step, int last, int jump)
{
    // T3 is reused for each comparison: every step reads it before the next comparison overwrites
    // it, and the last operand moves it into T2 for the branch.
    return {name, [=](Program &p, CSElabInfo &h, CSElabInfo &) {
                CSCodeLabel *chainEnd = p.NewLabel();
                CSCodeLabel *elsePart = p.NewLabel();
                CSCodeLabel *end = p.NewLabel();
                p.Add<CSCodeBinaryOp>(CSOp_Lt, H(h, T3), H(h, A), H(h, B));
                p.Add<CSCodeSCOp>(step, H(h, T2), H(h, T3), chainEnd);
                p.Add<CSCodeBinaryOp>(CSOp_Ge, H(h, T3), H(h, C), H(h, D));
                p.Add<CSCodeSCOp>(step, H(h, T2), H(h, T3), chainEnd);
                p.Add<CSCodeBinaryOp>(CSOp_Ne, H(h, T3), H(h, E), H(h, F));
                p.Add<CSCodeUnaryOp>(last, H(h, T2), H(h, T3));
                p.Place(chainEnd);
                if (jump == CSOp_JumpZ)
                    p.Add<CSCodeCondJumpZ>(H(h, T2), elsePart);
                else
                    p.Add<CSCodeCondJumpNZ>(H(h, T2), elsePart);
                p.Add<CSCodeUnaryOp>(CSOp_Move, H(h, X), H(h, K1));
                p.Add<CSUncondJump>(end);
                p.Place(elsePart);
                p.Add<CSCodeUnaryOp>(CSOp_Move, H(h, X), H(h, K2));
                p.Place(end);
                p.Add<CSMiscCode>(CSOp_End);
            }};
}

std::vector<DiffProgram> DiffPrograms()
{
    // Twenty-one programs come from the three helpers and seven more are pushed below,
    // twenty-eight in all.
    std::vector<DiffProgram> programs = {
        Comparisons("integer comparisons, jump if zero",
                    {CSOp_Eq, CSOp_Ne, CSOp_Lt, CSOp_Le, CSOp_Gt, CSOp_Ge}, CSOp_JumpZ, A, B),
        Comparisons("integer comparisons, jump if not zero",
                    {CSOp_Eq, CSOp_Ne, CSOp_Lt, CSOp_Le, CSOp_Gt, CSOp_Ge}, CSOp_JumpNZ, C, D),
        Comparisons(
            "comparisons with positions 0 to 3",
            {CSOp_Eq1, CSOp_Eq2, CSOp_Eq3, CSOp_Ne0, CSOp_Ne1, CSOp_Ne2, CSOp_Ne3, CSOp_Not},
            CSOp_JumpZ, A, B),
        Comparisons(
            "moves and negations",
            {CSOp_Move, CSOp_MoveOr, CSOp_NotNand, CSOp_NotNor, CSOp_Load, CSOp_Not, CSOp_Ne0},
            CSOp_JumpNZ, E, F),
        Comparisons("xor and xnor", {CSOp_Xor, CSOp_Xnor}, CSOp_JumpZ, E, F),
        Comparisons("real comparisons, jump if zero",
                    {CSOp_RealEq, CSOp_RealNe, CSOp_RealLt, CSOp_RealLe, CSOp_RealGt, CSOp_RealGe},
                    CSOp_JumpZ, R1, R2),
        Comparisons("real comparisons, jump if not zero",
                    {CSOp_RealEq, CSOp_RealNe, CSOp_RealLt, CSOp_RealLe, CSOp_RealGt, CSOp_RealGe},
                    CSOp_JumpNZ, R2, R1),
        Comparisons("physical comparisons, jump if zero",
                    {CSOp_PhysEq, CSOp_PhysNe, CSOp_PhysLt, CSOp_PhysLe, CSOp_PhysGt, CSOp_PhysGe},
                    CSOp_JumpZ, P1, P2),
        Comparisons("physical comparisons, jump if not zero",
                    {CSOp_PhysEq, CSOp_PhysNe, CSOp_PhysLt, CSOp_PhysLe, CSOp_PhysGt, CSOp_PhysGe},
                    CSOp_JumpNZ, P2, P1),
        Chain("AND chain, jump if zero", CSOp_AndStep, CSOp_Move, CSOp_JumpZ),
        Chain("AND chain, jump if not zero", CSOp_AndStep, CSOp_Move, CSOp_JumpNZ),
        Chain("OR chain, jump if zero", CSOp_OrStep, CSOp_MoveOr, CSOp_JumpZ),
        Chain("OR chain, jump if not zero", CSOp_OrStep, CSOp_MoveOr, CSOp_JumpNZ),
        Chain("NAND chain", CSOp_NandStep, CSOp_NotNand, CSOp_JumpNZ),
        Chain("NOR chain", CSOp_NorStep, CSOp_NotNor, CSOp_JumpZ),
        ComparisonChain("AND chain of comparisons, jump if zero", CSOp_AndStep, CSOp_Move,
                        CSOp_JumpZ),
        ComparisonChain("AND chain of comparisons, jump if not zero", CSOp_AndStep, CSOp_Move,
                        CSOp_JumpNZ),
        ComparisonChain("OR chain of comparisons, jump if zero", CSOp_OrStep, CSOp_MoveOr,
                        CSOp_JumpZ),
        ComparisonChain("OR chain of comparisons, jump if not zero", CSOp_OrStep, CSOp_MoveOr,
                        CSOp_JumpNZ),
        ComparisonChain("NAND chain of comparisons", CSOp_NandStep, CSOp_NotNand, CSOp_JumpNZ),
        ComparisonChain("NOR chain of comparisons", CSOp_NorStep, CSOp_NotNor, CSOp_JumpZ),
    };
    // Every path ends at l4: a < b goes l1, l2, l4, and otherwise Y is increased and the jump goes
    // l3, l1, l2, l4; X is always 1 and Y is 1 only when a >= b, so retargeting jumps straight to
    // l4 must keep both.
    programs.push_back({"jump chain", [](Program &p, CSElabInfo &h, CSElabInfo &) {
                            CSCodeLabel *l1 = p.NewLabel(), *l2 = p.NewLabel(), *l3 = p.NewLabel(),
                                        *l4 = p.NewLabel();
                            CompareAndBranch(p, h, CSOp_Lt, CSOp_JumpNZ, H(h, A), H(h, B), l1);
                            p.Add<CSCodeUnaryOp>(CSOp_Inc, H(h, Y), H(h, Y));
                            p.Add<CSUncondJump>(l3);
                            p.Place(l1);
                            p.Add<CSUncondJump>(l2);
                            p.Place(l2);
                            p.Add<CSUncondJump>(l4);
                            p.Place(l3);
                            p.Add<CSUncondJump>(l1);
                            p.Place(l4);
                            p.Add<CSCodeUnaryOp>(CSOp_Inc, H(h, X), H(h, X));
                            p.Add<CSMiscCode>(CSOp_End);
                        }});
    // Both branches jump to the label directly in front of CSOp_EndProcess, the case the
    // end-merging test turns into the end itself.
    programs.push_back({"jumps to the process end", [](Program &p, CSElabInfo &h, CSElabInfo &) {
                            CSCodeLabel *elsePart = p.NewLabel(), *end = p.NewLabel();
                            CompareAndBranch(p, h, CSOp_Le, CSOp_JumpZ, H(h, A), H(h, B), elsePart);
                            p.Add<CSCodeUnaryOp>(CSOp_Move, H(h, X), H(h, K1));
                            p.Add<CSUncondJump>(end);
                            p.Place(elsePart);
                            p.Add<CSCodeUnaryOp>(CSOp_Move, H(h, Y), H(h, K2));
                            p.Add<CSUncondJump>(end);
                            p.Place(end);
                            p.Add<CSMiscCode>(CSOp_EndProcess);
                        }});
    programs.push_back({"jump to the loop step", [](Program &p, CSElabInfo &h, CSElabInfo &) {
                            // for I in 1 to 6: if I < C then next; SUM += I; if I = D then X += 1
                            CSCodeLabel *exit = p.NewLabel();
                            p.Add<CSCodeForRange>(H(h, I), H(h, RANGE), exit);
                            // The label CSCodeForNext jumps back to; next is placed right before
                            // that step, so the jump to next is a jump to the loop step, with exit
                            // placed after it.
                            CSCodeLabel *body = p.PlaceNew();
                            CSCodeLabel *noNext = p.NewLabel(), *next = p.NewLabel();
                            CompareAndBranch(p, h, CSOp_Lt, CSOp_JumpZ, H(h, I), H(h, C), noNext);
                            p.Add<CSUncondJump>(next);
                            p.Place(noNext);
                            p.Add<CSCodeBinaryOp>(CSOp_Add, H(h, SUM), H(h, SUM), H(h, I));
                            RecordPath(p, h, [&](CSCodeLabel *skip) {
                                CompareAndBranch(p, h, CSOp_Eq, CSOp_JumpZ, H(h, I), H(h, D), skip);
                            });
                            p.Place(next);
                            p.Add<CSCodeForNext>(H(h, I), H(h, RANGE), body);
                            p.Place(exit);
                            p.Add<CSMiscCode>(CSOp_End);
                        }});
    programs.push_back({"while loop", [](Program &p, CSElabInfo &h, CSElabInfo &) {
                            // while I < A + 3: SUM += I; I += 1
                            p.Add<CSCodeBinaryOp>(CSOp_Add, H(h, Z), H(h, A), H(h, K3));
                            CSCodeLabel *top = p.PlaceNew(), *exit = p.NewLabel();
                            CompareAndBranch(p, h, CSOp_Lt, CSOp_JumpZ, H(h, I), H(h, Z), exit);
                            p.Add<CSCodeBinaryOp>(CSOp_Add, H(h, SUM), H(h, SUM), H(h, I));
                            p.Add<CSCodeUnaryOp>(CSOp_Inc, H(h, I), H(h, I));
                            // The backward jump to top, which re-runs the comparison, is what the
                            // optimiser must keep pointing at the loop test.
                            p.Add<CSUncondJump>(top);
                            p.Place(exit);
                            p.Add<CSMiscCode>(CSOp_End);
                        }});
    programs.push_back(
        {"nested ifs", [](Program &p, CSElabInfo &h, CSElabInfo &) {
             // X ends 1 when a < b and c >= d, 2 when a < b and c < d, and 3 when a >= b; the
             // inner then-part jumps to innerEnd, where another jump to outerEnd waits.
             CSCodeLabel *outerElse = p.NewLabel(), *outerEnd = p.NewLabel();
             CSCodeLabel *innerElse = p.NewLabel(), *innerEnd = p.NewLabel();
             CompareAndBranch(p, h, CSOp_Lt, CSOp_JumpZ, H(h, A), H(h, B), outerElse);
             CompareAndBranch(p, h, CSOp_Ge, CSOp_JumpZ, H(h, C), H(h, D), innerElse, T2);
             p.Add<CSCodeUnaryOp>(CSOp_Move, H(h, X), H(h, K1));
             p.Add<CSUncondJump>(innerEnd);
             p.Place(innerElse);
             p.Add<CSCodeUnaryOp>(CSOp_Move, H(h, X), H(h, K2));
             p.Place(innerEnd);
             p.Add<CSUncondJump>(outerEnd);
             p.Place(outerElse);
             p.Add<CSCodeUnaryOp>(CSOp_Move, H(h, X), H(h, K3));
             p.Place(outerEnd);
             p.Add<CSMiscCode>(CSOp_End);
         }});
    programs.push_back(
        {"case branches ending in a jump chain", [](Program &p, CSElabInfo &h, CSElabInfo &) {
             std::vector<CSCodeLabel *> choices = {p.NewLabel(), p.NewLabel(), p.NewLabel()};
             CSCodeLabel *caseEnd = p.NewLabel(), *end = p.NewLabel();
             // Each choice sets X from one of K1 .. K3 and jumps to caseEnd, where a comparison of
             // X decides whether Y is increased or the jump to end is taken.
             p.Add<CSCodeCaseJump>(H(h, A), choices);
             for (int i = 0; i < 3; ++i) {
                 p.Place(choices[i]);
                 p.Add<CSCodeUnaryOp>(CSOp_Move, H(h, X), H(h, K1 + i));
                 p.Add<CSUncondJump>(caseEnd);
             }
             p.Place(caseEnd);
             CSCodeLabel *skip = p.NewLabel();
             // X is passed as both operands; the branch to skip is taken when the comparison's
             // result is nonzero, which is the only path that increases Y.
             CompareAndBranch(p, h, CSOp_Ne2, CSOp_JumpNZ, H(h, X), H(h, X), skip);
             p.Add<CSUncondJump>(end);
             p.Place(skip);
             p.Add<CSCodeUnaryOp>(CSOp_Inc, H(h, Y), H(h, Y));
             p.Place(end);
             p.Add<CSMiscCode>(CSOp_End);
         }});
    programs.push_back(
        {"comparison of another unit's slots", [](Program &p, CSElabInfo &h, CSElabInfo &o) {
             // The operands come from the other record while the temporary stays in home, so the
             // fused forms are checked with operands outside the home record; the physical
             // comparison uses P1 and P2, the others A and B.
             for (int compare : {CSOp_Lt, CSOp_Eq, CSOp_PhysGt})
                 RecordPath(p, h, [&](CSCodeLabel *skip) {
                     const bool phys = compare == CSOp_PhysGt;
                     CompareAndBranch(p, h, compare, CSOp_JumpZ, At(o, phys ? P1 : A),
                                      At(o, phys ? P2 : B), skip);
                 });
             p.Add<CSMiscCode>(CSOp_End);
         }});
    return programs;
}

// For every program, all slots of all four runs must match between plain and optimised code, and
// the optimised code must be strictly shorter.
TEST_F(CSJumpOptTest, ProgramsGiveTheSameSlotsAndShrink)
{
    const std::vector<DiffProgram> programs = DiffPrograms();
    // Guards against the list quietly losing programs; DiffPrograms builds twenty-eight.
    EXPECT_GE(programs.size(), 20u);
    for (const DiffProgram &program : programs) {
        SCOPED_TRACE(program.name);
        std::vector<std::vector<int32_t>> plain, optimised;
        std::string plainCode, optimisedCode;
        const int plainWords = RunAll(program, 0, plain, plainCode);
        const int optimisedWords = RunAll(program, 1, optimised, optimisedCode);
        EXPECT_EQ(plain, optimised) << "plain:\n" << plainCode << "optimised:\n" << optimisedCode;
        EXPECT_LT(optimisedWords, plainWords) << optimisedCode;
    }
}

// Declarations on lines, for markers.
struct Lines {
    // The symbols are owned here so the pointers the markers hold stay valid; each test declares
    // its Lines before the Program that uses them.
    std::vector<std::unique_ptr<CSSymbol>> symbols;
    // Each call makes a new symbol, so two markers on the same line hold different symbols; the
    // marker test shows repeats are still found by line number.
    const CSSymbol *On(int line)
    {
        symbols.emplace_back(CSSymbol::MakeSpecialSymbol("decl"));
        symbols.back()->SetLineNo(line);
        return symbols.back().get();
    }
};

TEST_F(CSJumpOptTest, AComparisonIntoATemporaryFusesWithItsBranch)
{
    Program fused(*home);
    CSCodeLabel *target = fused.NewLabel();
    // A comparison into T1 and a jump-if-zero on it become one jump on the opposite comparison:
    // jump when A and B are not equal.
    CompareAndBranch(fused, *home, CSOp_Eq, CSOp_JumpZ, H(*home, A), H(*home, B), target);
    fused.Place(target);
    fused.Add<CSMiscCode>(CSOp_End);
    fused.Generate();
    EXPECT_EQ(Opcodes(fused), (std::vector<int>{CSOp_JumpNe, CSOp_End}));

    // Into a named slot, the comparison's value is kept: nothing fuses.
    Program named(*home);
    target = named.NewLabel();
    CompareAndBranch(named, *home, CSOp_Eq, CSOp_JumpZ, H(*home, A), H(*home, B), target, X);
    named.Place(target);
    named.Add<CSMiscCode>(CSOp_End);
    named.Generate();
    EXPECT_EQ(Opcodes(named), (std::vector<int>{CSOp_Eq, CSOp_JumpZ, CSOp_End}));

    // An operation without a fused form stays as it is.
    Program noForm(*home);
    target = noForm.NewLabel();
    CompareAndBranch(noForm, *home, CSOp_Add, CSOp_JumpNZ, H(*home, A), H(*home, B), target);
    noForm.Place(target);
    noForm.Add<CSMiscCode>(CSOp_End);
    noForm.Generate();
    EXPECT_EQ(Opcodes(noForm), (std::vector<int>{CSOp_Add, CSOp_JumpNZ, CSOp_End}));
}

// Each comparison turns into a jump to the else part on its negation: a >= b, c < d, then e = f.
TEST_F(CSJumpOptTest, AChainOfComparisonsBecomesBranchesAlone)
{
    // if a < b and c >= d and e /= f: each operand branches to the else part when it is
    // false; no step, move or test of the chain's value is left.
    Program p(*home);
    ComparisonChain("", CSOp_AndStep, CSOp_Move, CSOp_JumpZ).build(p, *home, *other);
    p.Generate();
    EXPECT_EQ(Opcodes(p), (std::vector<int>{CSOp_JumpGe, CSOp_JumpLt, CSOp_JumpEq, CSOp_Move,
                                            CSOp_Jump, CSOp_Move, CSOp_End}))
        << p.Disassembly();
}

TEST_F(CSJumpOptTest, EndsMergeWithWhatComesBefore)
{
    // A jump to a label in front of the process end becomes the end; the waveform start
    // right before the jump becomes the form that also ends the run.
    Program jumpToEnd(*home);
    CSCodeLabel *end = jumpToEnd.NewLabel();
    // The waveform start is followed directly by the jump, so the two merge into CSOp_ClearEnd;
    // the jump becomes a CSOp_EndProcess, the increment after it stays, and the original end stays
    // in place.
    jumpToEnd.Add<CSCodeClearSimFlags>();
    jumpToEnd.Add<CSUncondJump>(end);
    jumpToEnd.Add<CSCodeUnaryOp>(CSOp_Inc, H(*home, X), H(*home, X));
    jumpToEnd.Place(end);
    jumpToEnd.Add<CSMiscCode>(CSOp_EndProcess);
    jumpToEnd.Generate();
    EXPECT_EQ(Opcodes(jumpToEnd),
              (std::vector<int>{CSOp_ClearEnd, CSOp_EndProcess, CSOp_Inc, CSOp_EndProcess}));

    // Markers between the assignment or the label and the end do not count.
    Lines lines;
    Program withMarkers(*home);
    CSCodeLabel *marked = withMarkers.NewLabel();
    withMarkers.Add<CSCodeClearSimFlags>();
    withMarkers.Add<CSUncondJump>(marked);
    withMarkers.Add<CSDoubleCode>(CSOp_DriveInt, H(*home, 1), H(*home, 2));
    withMarkers.Add<CSCodeLineMarker>(lines.On(3));
    withMarkers.Place(marked);
    withMarkers.Add<CSCodeLineMarker>(lines.On(4));
    withMarkers.Add<CSMiscCode>(CSOp_EndProcess);
    withMarkers.Generate();
    EXPECT_EQ(Opcodes(withMarkers), (std::vector<int>{CSOp_ClearEnd, CSOp_EndProcess, CSOp_DriveInt,
                                                      CSOp_Marker, CSOp_Marker, CSOp_EndProcess}));

    // A jump to a WAIT becomes the WAIT.
    Program jumpToWait(*home);
    CSCodeLabel *wait = jumpToWait.NewLabel();
    // The jump is replaced by a copy of the WAIT, and the WAIT at the label stays for code that
    // reaches it otherwise.
    jumpToWait.Add<CSUncondJump>(wait);
    jumpToWait.Place(wait);
    jumpToWait.Add<CSMiscCode>(CSOp_Wait);
    jumpToWait.Generate();
    EXPECT_EQ(Opcodes(jumpToWait), (std::vector<int>{CSOp_Wait, CSOp_Wait}));

    // A signal assignment right before the process end assigns and ends, in its form.
    for (bool longForm : {false, true}) {
        Program assignment(*home);
        // A target in the other record selects the long form, whose opcode directly follows
        // CSOp_DriveIntEnd.
        assignment.Add<CSDoubleCode>(CSOp_DriveInt, At(longForm ? *other : *home, 1), H(*home, 2));
        assignment.Add<CSMiscCode>(CSOp_EndProcess);
        assignment.Generate();
        EXPECT_EQ(Opcodes(assignment),
                  (std::vector<int>{CSOp_DriveIntEnd + (longForm ? 1 : 0), CSOp_EndProcess}));
    }
}

TEST_F(CSJumpOptTest, RepeatedMarkersOfALineAreDroppedUnlessALabelLiesBetween)
{
    Lines lines;
    Program p(*home);
    p.Add<CSCodeLineMarker>(lines.On(5));
    p.Add<CSCodeUnaryOp>(CSOp_Inc, H(*home, X), H(*home, X));
    p.Add<CSCodeLineMarker>(lines.On(5)); // the same line: dropped
    p.Add<CSCodeUnaryOp>(CSOp_Inc, H(*home, X), H(*home, X));
    p.Add<CSCodeLineMarker>(lines.On(6));
    p.Add<CSCodeLineMarker>(lines.On(5)); // another line in between: kept
    CSCodeLabel *loop = p.PlaceNew();
    p.Add<CSCodeLineMarker>(lines.On(5)); // a jump lands between: kept
    p.Add<CSCodeUnaryOp>(CSOp_Inc, H(*home, X), H(*home, X));
    p.Add<CSCodeCondJumpZ>(H(*home, Y), loop);
    p.Add<CSMiscCode>(CSOp_End);
    // Traced: the first marker and its increment give CSOp_MarkedInc followed by the increment;
    // the repeated line-5 marker vanishes; the line-6 marker and the line-5 marker after it,
    // neither before an increment, stay plain; the marker after the loop label fuses again.
    p.Generate();
    // A marker right before an increment is the fused form.
    EXPECT_EQ(Opcodes(p),
              (std::vector<int>{CSOp_MarkedInc, CSOp_Inc, CSOp_Inc, CSOp_Marker, CSOp_Marker,
                                CSOp_MarkedInc, CSOp_Inc, CSOp_JumpZ, CSOp_End}));
}

TEST_F(CSJumpOptTest, AJumpToTheLoopStepNeedsTheExitLabelAfterIt)
{
    Program broken(*home);
    CSCodeLabel *next = broken.NewLabel(), *body = broken.PlaceNew();
    broken.Add<CSUncondJump>(next);
    broken.Place(next);
    broken.Add<CSCodeForNext>(H(*home, I), H(*home, RANGE), body);
    broken.Add<CSMiscCode>(CSOp_End); // no exit label after the step
    // Generate must stop through the exit path rather than produce code, and the output must name
    // both the problem and CSJumpOpt.
    EXPECT_THROW(broken.Generate(), korvantest::ExitCalled);
    EXPECT_TRUE(rttest::Contains(Output(), "bad for loop"));
    EXPECT_TRUE(rttest::Contains(Output(), "CSJumpOpt"));
}

} // namespace
