// Instruction objects and code streams: short and long operand forms, the extra word,
// emission checked against the opcode table, labels with their alias chains and the
// internal errors of emission.
#include <gtest/gtest.h>

#include <functional>

#include "Common/CSGlobals.h"
#include "VMTestKit.h"
#include "VhdlBase/CSSymbol.h"
#include "VhdlVM/CSPtrTable.h"

namespace {

using namespace vmtest;
using korvantest::ExitCalled;

// A program that generation refuses with an internal error, and the message it reports.
struct RefusedProgram {
    const char *message;
    std::function<void(Program &)> build;
};

class CSCodeTest : public VMTest {
protected:
    void ExpectRefused(const RefusedProgram &refused)
    {
        SCOPED_TRACE(refused.message);
        auto record = MakeRecord("refused", 4);
        Program program(*record);
        refused.build(program);
        EXPECT_THROW(program.Generate(), ExitCalled);
        EXPECT_TRUE(rttest::Contains(Output(), refused.message));
        ClearOutput();
    }

    std::unique_ptr<CSElabInfo> home = MakeRecord("home", 8);
    std::unique_ptr<CSElabInfo> other = MakeRecord("other", 8);
    Program program{*home};

    short U(const CSElabInfo &record) { return static_cast<short>(record.GetCurrentUnit()); }

    // The opcodes of a stream generated into section 1 of home, in code order; none when
    // the code does not walk by the opcode table.
    std::vector<int> GeneratedOpcodes(CSCodeStream &stream)
    {
        home->SetCurCodeSection(1);
        stream.Generate(home.get(), 0);
        std::vector<Walked> walked;
        std::vector<int> opcodes;
        if (!WalkByTable(home->GetCodeForCurSection()->GetData(),
                         home->GetCodeForCurSection()->GetSize(), &walked))
            return opcodes;
        for (const Walked &w : walked)
            opcodes.push_back(w.opcode);
        return opcodes;
    }
};

TEST_F(CSCodeTest, OperandsOutsideTheOwnUnitSelectTheLongForm)
{
    auto *shortAdd =
        program.Add<CSCodeBinaryOp>(CSOp_Add, At(*home, 1), At(*home, 2), At(*home, -3));
    auto *longAdd =
        program.Add<CSCodeBinaryOp>(CSOp_Add, At(*home, 1), At(*home, 2), At(*other, 3));
    program.Add<CSMiscCode>(CSOp_End);
    program.Generate();
    EXPECT_EQ(program.CodeWords(),
              (std::vector<short>{CSOp_Add, 1, 2, -3, CSOp_Add + 1, U(*home), 1, U(*home), 2,
                                  U(*other), 3, CSOp_End, CSOp_Sentinel}))
        << program.Disassembly();
    EXPECT_EQ(shortAdd->GetOpcode(), CSOp_Add);
    EXPECT_EQ(longAdd->GetOpcode(), CSOp_Add + 1);
    EXPECT_TRUE(WalkByTable(program.Code(), program.Words()));

    // The object keeps its long form when it is emitted again, even into the frame of
    // its operands' own unit.
    auto otherOnly = std::make_unique<CSCodeUnaryOp>(CSOp_Inc, At(*other, 1), At(*other, 2));
    otherOnly->Emit(home.get(), nullptr);
    other->SetCurCodeSection(1);
    otherOnly->Emit(other.get(), nullptr);
    EXPECT_EQ(otherOnly->GetOpcode(), CSOp_Inc + 1);
    const auto &words = *other->GetCodeForCurSection();
    EXPECT_EQ(words.GetSize(), CSFixedLength(CSOp_Inc + 1));
}

TEST_F(CSCodeTest, ExtraWordFollowsTheOpcode)
{
    program.Add<CSMiscCode>(CSOp_VitalStep)->SetExtra(12);
    program.Generate();
    EXPECT_EQ(program.CodeWords(), (std::vector<short>{CSOp_VitalStep, 12, CSOp_Sentinel}));
}

// An instruction with two pointer operands (the layout of a statement marker).
class TwoPointers : public CSCode {
public:
    TwoPointers(const void *first, const void *second)
        : CSCode(CSOp_Marker), m_first(first), m_second(second)
    {
    }
    void Emit(CSElabInfo *info, POSITION) override
    {
        EmitHead(info, nullptr, 0);
        EmitPointer(info, m_first);
        EmitPointer(info, m_second);
    }

private:
    const void *m_first;
    const void *m_second;
};

TEST_F(CSCodeTest, PointerOperandsAreIndicesOfThePointerTable)
{
    static const int object = 0;
    program.Add<TwoPointers>(&object, nullptr);
    program.Generate();
    const std::vector<short> words = program.CodeWords();
    ASSERT_EQ(words.size(), 6u);
    const DWORD index =
        static_cast<uint16_t>(words[1]) | (DWORD{static_cast<uint16_t>(words[2])} << 16);
    EXPECT_EQ(CSPtrTable::Get(index), &object);
    EXPECT_EQ(words[3], 0);
    EXPECT_EQ(words[4], 0);
    EXPECT_TRUE(
        rttest::Contains(program.Disassembly(), "Marker p" + std::to_string(index) + ", p0\n"));
}

TEST_F(CSCodeTest, DeclarationMarkersAreNeverRegisteredOrCounted)
{
    std::unique_ptr<CSSymbol> declared(CSSymbol::MakeSpecialSymbol("v"));
    declared->SetLineNo(12);
    std::unique_ptr<CSSymbol> lineless(CSSymbol::MakeSpecialSymbol("w"));
    const int coverage = std::exchange(CSGlobalOptionCoverage, 1);
    auto record = MakeRecord("subprogram", 4);
    Program p(*record, true); // a subprogram's code registers its markers
    p.Add<CSCodeLineMarker>(declared.get());
    p.Add<CSCodeLineMarker>(lineless.get()); // no line: no words
    p.Add<CSCodeLineMarker>(static_cast<const CSSymbol *>(nullptr));
    p.Generate();
    CSGlobalOptionCoverage = coverage;
    const std::vector<short> words = p.CodeWords();
    ASSERT_EQ(words.size(), 7u) << p.Disassembly(); // marker, end, sentinel
    EXPECT_EQ(words[0], CSOp_Marker);
    const DWORD index =
        static_cast<uint16_t>(words[1]) | (DWORD{static_cast<uint16_t>(words[2])} << 16);
    EXPECT_EQ(CSPtrTable::Get(index), static_cast<CSObject *>(declared.get()));
    EXPECT_EQ(words[3], 0);
    EXPECT_EQ(words[4], 0);
    EXPECT_EQ(words[5], CSOp_End);

    // Its count instruction, were there one, finds no line record and counts nothing.
    std::vector<short> counted(words.begin(), words.begin() + 5);
    counted.insert(counted.end(), {CSOp_CountLine, CSOp_End, CSOp_Sentinel});
    CSRunCode(counted.data(), record.get(), nullptr, nullptr, nullptr);
}

TEST_F(CSCodeTest, EmissionThatDisagreesWithTheTableIsAnInternalError)
{
    const char *mismatch = "instruction does not match its opcode table entry";
    const RefusedProgram cases[] = {
        {mismatch, // three operands for a move
         [](Program &p) {
             p.Add<CSCodeBinaryOp>(CSOp_Move, At(p.Home(), 0), At(p.Home(), 1), At(p.Home(), 2));
         }},
        {mismatch, [](Program &p) { p.Add<CSMiscCode>(58); }},             // unassigned
        {mismatch, [](Program &p) { p.Add<CSMiscCode>(CSOp_VitalStep); }}, // no extra word
    };
    for (const RefusedProgram &refused : cases)
        ExpectRefused(refused);
}

TEST_F(CSCodeTest, AnOperandInAUnitNobodyOwnsCannotBeEncoded)
{
    program.Add<CSCodeUnaryOp>(CSOp_Move, At(*home, 0), CSEId(-1, 3));
    EXPECT_THROW(program.Generate(), ExitCalled);
    EXPECT_TRUE(rttest::Contains(Output(), "bad design unit"));
}

// The 32-bit jump offset at word index of the code.
int32_t OffsetAt(Program &p, int index)
{
    return static_cast<int32_t>(
        static_cast<uint16_t>(p.Code()[index]) |
        (static_cast<uint32_t>(static_cast<uint16_t>(p.Code()[index + 1])) << 16));
}

TEST_F(CSCodeTest, ForwardAndBackwardJumpsCountFromTheOpcodeWord)
{
    CSCodeLabel *top = program.PlaceNew();
    CSCodeLabel *bottom = program.NewLabel();
    program.Add<CSCodeCondJumpZ>(At(*home, 0), bottom); // word 0
    program.Add<CSCodeCondJumpNZ>(At(*home, 0), top);   // word 4
    CSCodeLabel *self = program.PlaceNew();
    program.Add<CSCodeCondJumpZ>(At(*home, 0), self); // word 8: offset 0, itself
    program.Place(bottom);
    program.Add<CSCodeUnaryOp>(CSOp_Move, At(*home, 1), At(*home, 2)); // word 12
    program.Add<CSUncondJump>(top); // word 15, a backward jump last
    program.Generate();
    EXPECT_EQ(OffsetAt(program, 2), 12) << program.Disassembly();
    EXPECT_EQ(OffsetAt(program, 6), -4);
    EXPECT_EQ(OffsetAt(program, 10), 0);
    EXPECT_EQ(OffsetAt(program, 16), -15);
    EXPECT_EQ(program.Words(), 19);
    EXPECT_EQ(program.Code()[18], CSOp_Sentinel);
    EXPECT_EQ(top->GetPosition(), 0);
    EXPECT_EQ(bottom->GetPosition(), 12);
}

TEST_F(CSCodeTest, LabelsInFrontOfAJumpStandForItsTarget)
{
    CSCodeLabel *first = program.NewLabel();
    CSCodeLabel *second = program.NewLabel();
    CSCodeLabel *end = program.NewLabel();
    program.Add<CSCodeCondJumpZ>(At(*home, 0), first);  // word 0, before any label is placed
    program.Add<CSCodeCondJumpZ>(At(*home, 0), second); // word 4
    program.Place(first);
    program.Place(second);                              // two labels in a row, then the jump
    program.Add<CSUncondJump>(end);                     // word 8
    program.Add<CSCodeCondJumpNZ>(At(*home, 0), first); // word 11, after the alias was made
    program.Add<CSMiscCode>(CSOp_Nop);                  // word 15
    program.Place(end);
    program.Add<CSMiscCode>(CSOp_End); // word 16
    program.Generate();
    EXPECT_EQ(OffsetAt(program, 2), 16) << program.Disassembly();
    EXPECT_EQ(OffsetAt(program, 6), 12);
    EXPECT_EQ(OffsetAt(program, 13), 5);
    EXPECT_EQ(first->GetPosition(), -1); // aliases are never placed themselves
    EXPECT_EQ(end->GetPosition(), 16);
    EXPECT_TRUE(WalkByTable(program.Code(), program.Words()));
}

TEST_F(CSCodeTest, AJumpChainIsFollowedToItsEnd)
{
    CSCodeLabel *a = program.NewLabel();
    CSCodeLabel *b = program.NewLabel();
    CSCodeLabel *c = program.NewLabel();
    program.Add<CSCodeCondJumpZ>(At(*home, 0), a); // word 0
    program.Add<CSMiscCode>(CSOp_End);             // word 4
    program.Place(a);
    program.Add<CSUncondJump>(b); // word 5
    program.Place(b);
    program.Add<CSUncondJump>(c); // word 8
    program.Place(c);
    program.Add<CSMiscCode>(CSOp_End); // word 11
    program.Generate();
    EXPECT_EQ(OffsetAt(program, 2), 11) << program.Disassembly();
    EXPECT_EQ(OffsetAt(program, 6), 6);
}

TEST_F(CSCodeTest, TheInsertionPointLetsAConstructEmitInFrontOfItsEndLabel)
{
    // if x then x := x + 1 end if; x := x + 2: the end label goes in first and the
    // insertion point back in front of it; the construct ends by moving it onto the label.
    CSCodeStream stream;
    EXPECT_EQ(stream.GetInsertPos(), nullptr);
    stream.InsertCode(new CSCodeUnaryOp(CSOp_Move, At(*home, 1), At(*home, 0)));
    POSITION head = stream.InsertCode(new CSMiscCode(CSOp_Nop));
    auto *end = new CSCodeLabel;
    POSITION endPos = stream.InsertCode(end);
    stream.SetInsertPos(head);
    stream.InsertCode(new CSCodeCondJumpZ(At(*home, 1), end));
    stream.InsertCode(new CSCodeUnaryOp(CSOp_Inc, At(*home, 1), At(*home, 1)));
    stream.SetInsertPos(endPos);
    stream.InsertCode(new CSCodeBinaryOp(CSOp_Add, At(*home, 1), At(*home, 1), At(*home, 2)));
    stream.InsertCode(new CSMiscCode(CSOp_End));
    stream.SetInsertPos(nullptr);
    stream.InsertCode(new CSMiscCode(CSOp_Nop)); // no insertion point: at the head
    EXPECT_EQ(GeneratedOpcodes(stream), (std::vector<int>{CSOp_Nop, CSOp_Move, CSOp_Nop, CSOp_JumpZ,
                                                          CSOp_Inc, CSOp_Add, CSOp_End}));
}

TEST_F(CSCodeTest, EntryValuesRunAheadOfAllCodeAndAreFoundByTheirKey)
{
    // An empty stream: the entry value goes first and the code inserted next behind it.
    // Later ones go to the head too, with the insertion point left where it was.
    CSCodeStream stream;
    const int object = 0;
    const int other = 0;
    stream.InsertEntryValue(
        new CSCodeBinaryOp(CSOp_ArrayLow, At(*home, 3), At(*home, 0), At(*home, 1)), &object, 1, 1,
        At(*home, 3));
    const POSITION first =
        stream.InsertCode(new CSCodeUnaryOp(CSOp_Inc, At(*home, 2), At(*home, 3)));
    stream.InsertCode(new CSMiscCode(CSOp_End));
    stream.SetInsertPos(first);
    stream.InsertEntryValue(
        new CSCodeBinaryOp(CSOp_ArrayHigh, At(*home, 4), At(*home, 0), At(*home, 1)), &object, 2, 1,
        At(*home, 4));
    stream.InsertCode(new CSCodeUnaryOp(CSOp_Dec, At(*home, 2), At(*home, 4)));

    struct Lookup {
        const void *of;
        int kind, detail;
        int slot; // -1: not found
    };
    const Lookup lookups[] = {
        {&object, 1, 1, 3},  {&object, 2, 1, 4}, {&object, 1, 2, -1},
        {&object, 3, 1, -1}, {&other, 1, 1, -1},
    };
    for (const Lookup &l : lookups) {
        CSEId slot;
        EXPECT_EQ(stream.FindEntryValue(l.of, l.kind, l.detail, slot), l.slot >= 0)
            << l.kind << " " << l.detail;
        if (l.slot >= 0)
            EXPECT_EQ(slot, At(*home, l.slot));
    }

    EXPECT_EQ(GeneratedOpcodes(stream),
              (std::vector<int>{CSOp_ArrayHigh, CSOp_ArrayLow, CSOp_Inc, CSOp_Dec, CSOp_End}));
}

TEST_F(CSCodeTest, BrokenJumpsAreInternalErrors)
{
    const RefusedProgram cases[] = {
        {"Loop in label resolution",
         [](Program &p) {
             CSCodeLabel *self = p.NewLabel();
             p.Place(self);
             p.Add<CSUncondJump>(self);
         }},
        {"Loop in label resolution",
         [](Program &p) {
             CSCodeLabel *a = p.NewLabel(), *b = p.NewLabel(), *c = p.NewLabel();
             p.Place(a);
             p.Add<CSUncondJump>(b);
             p.Place(b);
             p.Add<CSUncondJump>(c);
             p.Place(c);
             p.Add<CSUncondJump>(b);
         }},
        {"Unresolved jumps?", [](Program &p) { p.Add<CSUncondJump>(p.NewLabel()); }},
        {"Unreachable code",
         [](Program &p) {
             CSCodeLabel *a = p.NewLabel();
             p.Add<CSCodeCondJumpZ>(At(p.Home(), 0), a);
             p.Place(a);
             p.Add<CSUncondJump>(p.NewLabel());
         }},
        {"Invalid jump address", [](Program &p) { p.Add<CSUncondJump>(nullptr); }},
    };
    for (const RefusedProgram &refused : cases)
        ExpectRefused(refused);
}

} // namespace
