// Elaboration records: ids, the unit table, slot allocation, frame growth, saved frames,
// duplicates, destruction and the run-time objects of an instance.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "Common/CSError.h"
#include "KernelTestKit.h"
#include "TestSupport.h"
#include "VMTestKit.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlStmt/CSStatement.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSType.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSMachineProcess.h"
#include "VhdlVM/CSRTCompConn.h"
#include "VhdlVM/CSRTProcess.h"
#include "VhdlVM/CSRTSignal.h"
#include "VhdlVM/CSVitalObjects.h"

namespace {

using vmtest::VMTest;

// The number of slots in one unit of the table. A single item must fit inside one unit, so asking
// for kUnit + 1 slots fails further down.
constexpr int kUnit = CSElabInfoBase::kUnitSlots;

// The record's frame slot at an absolute slot, through the unit table.
DWORD *Slot(const CSEId &id)
{
    // GetData finds the record of the id's unit in the global table and offsets that unit's
    // variable data by the slot. Slot 1 is one word past the start, and negative slots reach the
    // stack area below it.
    return CSElabInfoBase::GetData(id);
}

TEST(CSEId, UnitAndSlotInThirtyTwoBits)
{
    EXPECT_TRUE(CSEId::NullId.IsNull());
    // The null id is unit -1 and slot -1, which packs to all ones.
    EXPECT_EQ(CSEId::NullId.GetValue(), 0xFFFFFFFFu);
    const CSEId id(3, -2);
    EXPECT_EQ(id.GetUnit(), 3);
    EXPECT_EQ(id.GetSlot(), -2);
    // The unit fills the upper 16 bits and the slot the lower 16. For unit 3 and slot -2 that
    // gives 0x0003 and 0xFFFE.
    EXPECT_EQ(id.GetValue(), 0x0003FFFEu);
    EXPECT_FALSE(id.IsNull());
    // FromValue undoes the packing, so the value alone round-trips to an equal id.
    EXPECT_EQ(CSEId::FromValue(0x0003FFFEu), id);
}

TEST(CSEId, TheNullIdIsKnownByIdentityNotByValue)
{
    const CSEId separate(-1, -1);
    // Equality compares the packed value, so an id built from -1, -1 equals NullId.
    EXPECT_EQ(separate, CSEId::NullId);
    EXPECT_FALSE(separate.IsElaborated());
    // IsNullId checks that the id is the NullId object itself, so an equal copy is not the null
    // id. IsElaborated still reports it as unelaborated.
    EXPECT_FALSE(separate.IsNullId());
    EXPECT_FALSE(CSEId::IsNullId(separate));
    EXPECT_TRUE(CSEId::NullId.IsNullId());
    EXPECT_TRUE(CSEId::IsNullId(CSEId::GetNullId()));
    CSEId moved(2, 5);
    moved.SetUnit(7);
    moved.SetId(-3);
    EXPECT_EQ(moved, CSEId(7, -3));
    // Once the unit and slot are set to real values, the id counts as elaborated.
    EXPECT_TRUE(moved.IsElaborated());
}

TEST(CSElabInfo, NextPhaseAllowsExactlyTwoPasses)
{
    // The arguments are no symbol table, 0, the record's name and its frame size in words.
    CSElabInfo info(nullptr, 0, "*global*", 4);
    EXPECT_STREQ(info.GetName(), "*global*");
    EXPECT_EQ(info.GetFrameSize(), 4);
    int passes = 0;
    // The do-while runs the body before the first NextPhase call. NextPhase answers nonzero once
    // and then zero, which gives exactly two passes.
    do {
        ++passes;
    } while (info.NextPhase());
    EXPECT_EQ(passes, 2);
    // After a reset, the first NextPhase call answers 1 again.
    info.ResetPhase();
    EXPECT_EQ(info.NextPhase(), 1);
}

TEST(CSElabInfo, EachRecordOwnsAUnitOfItsOwnUntilItGoes)
{
    auto first = std::make_unique<CSElabInfo>(nullptr, 0, "first", 2);
    auto second = std::make_unique<CSElabInfo>(nullptr, 0, "second", 2);
    // Constructing a record registers it under a fresh unit of the global table. Two live records
    // never share a unit.
    const int unit = first->GetCurrentUnit();
    EXPECT_NE(second->GetCurrentUnit(), unit);
    EXPECT_EQ(CSElabInfoBase::GetElabInfo(unit), first.get());
    EXPECT_LT(second->GetCurrentUnit(), CSElabInfoBase::GetNumElabs());
    EXPECT_EQ(CSElabInfoBase::GetAllElabInfos()[unit], first.get());
    // Slot 1 of the record's unit resolves to its variable data plus one word.
    EXPECT_EQ(CSElabInfoBase::GetData(CSEId(unit, 1)), first->GetVarData() + 1);
    first.reset();
    // Destroying a record clears its table entry instead of leaving a dangling pointer.
    EXPECT_EQ(CSElabInfoBase::GetElabInfo(unit), nullptr);
    // Indexes outside the table, below zero or at its size, answer null rather than failing.
    EXPECT_EQ(CSElabInfoBase::GetElabInfo(-1), nullptr);
    EXPECT_EQ(CSElabInfoBase::GetElabInfo(CSElabInfoBase::GetNumElabs()), nullptr);
}

TEST(CSElabInfo, AGrowingFrameKeepsItsVariablesAndStackItems)
{
    // Fatal reports end in an exit call, which this guard turns into a thrown ExitCalled so the
    // test can go on.
    korvantest::ScopedThrowingExit exitThrows;
    std::ostringstream reports;
    CSError::InstallStream(&reports);
    CSElabInfo info(nullptr, 0, "grows", 3);
    // A frame of 3 words comes with a 4-word stack area.
    EXPECT_EQ(info.GetStackSize(), 4); // a new block's stack area
    const CSEId first = info.GetNextVarId(3, nullptr);
    // A 2-word stack item takes slots -2 and -1, directly below the variables.
    const CSEId item = info.GetNextStackId(2);
    DWORD *frame = info.GetVarData();
    // Known words on both sides of the frame's zero point let the test check that reallocation
    // carries them over.
    frame[-2] = 20;
    frame[-1] = 10;
    frame[0] = 1;
    frame[2] = 3;
    // Both parts asked: the stack gets an eighth of the extra words (at most 10), the
    // variables the rest; the extra is twice the block, at most 4,096 words.
    info.GrowFrameData(3, 2);
    // The first growth splits twice the old block, 2 × (3 + 4) = 14 words. The stack gets its 2
    // words plus 14 / 8 = 1, giving 7.
    EXPECT_EQ(info.GetStackSize(), 4 + 2 + 1);
    // The variables get their 3 words plus the remaining 13, giving 19.
    EXPECT_EQ(info.GetFrameSize(), 3 + 3 + 13);
    // Only variables are asked for this time, so all of the extra, twice 19 + 7 = 52 words, goes
    // to them.
    info.GrowFrameData(5000, 0);
    EXPECT_EQ(info.GetFrameSize(), 19 + 5000 + 2 * 26);
    // Growth may move the frame, so the pointer must be fetched again before reading.
    frame = info.GetVarData();
    EXPECT_EQ(frame[-2], 20u);
    EXPECT_EQ(frame[-1], 10u);
    EXPECT_EQ(frame[0], 1u);
    EXPECT_EQ(frame[2], 3u);
    // Words gained by growth read as zero.
    EXPECT_EQ(frame[5000], 0u);
    // Ids taken before the growth still resolve, because the unit table follows the new frame.
    EXPECT_EQ(Slot(first), frame);
    EXPECT_EQ(Slot(item), frame - 2);

    // An item larger than a unit cannot be placed. It is reported as a bad unit index and exits.
    EXPECT_THROW(info.GetNextVarId(kUnit + 1, nullptr), korvantest::ExitCalled);
    CSError::UnInstallStream();
    EXPECT_NE(reports.str().find("Bad unit index"), std::string::npos);
}

TEST(CSElabInfo, CodeSectionsCollectWordsAndJumpOffsets)
{
    // The record starts in code section 0 with no code.
    CSElabInfo info(nullptr, 0, "code", 0);
    EXPECT_EQ(info.GetCurCodeSection(), 0);
    // SetCurCodeSection returns the section that was current before the switch.
    EXPECT_EQ(info.SetCurCodeSection(1), 0);
    info.AddCode(975);
    // The opcode took word 0. ReserveForJump reserves two words, returns the position of the first
    // (1) and leaves them zero, so the write position becomes 3.
    EXPECT_EQ(info.ReserveForJump(), 1);
    EXPECT_EQ(info.GetCodePos(), 3);
    // The jump offset is patched into the second reserved word afterwards.
    info.SetCode(2, -1);
    const auto &body = *info.GetCodeForCurSection();
    EXPECT_EQ(std::vector<short>(body.begin(), body.end()), (std::vector<short>{975, 0, -1}));
    // Switching sections returns the old one. Each section keeps its own words, so section 2
    // starts at position 0.
    EXPECT_EQ(info.SetCurCodeSection(2), 1);
    EXPECT_EQ(info.GetCodePos(), 0);

    korvantest::ScopedThrowingExit exitThrows;
    std::ostringstream reports;
    CSError::InstallStream(&reports);
    // Section 3 is out of range and ends in a fatal report.
    EXPECT_THROW(info.SetCurCodeSection(3), korvantest::ExitCalled);
    CSError::UnInstallStream();
}

TEST(CSElabInfo, OperationsOfElaborationAreNotSilent)
{
    korvantest::ScopedThrowingExit exitThrows;
    std::ostringstream reports;
    CSError::InstallStream(&reports);
    CSElabInfo info(nullptr, 0, "top", 0);

    // The code-generation operations of the syntax tree, before elaboration supplies them;
    // a statement kind without code generation of its own is an unhandled statement.
    struct Statement : CSStatement {};
    // The empty subclass inherits the base StmtCodeGen, which only reports the statement as
    // unhandled.
    Statement statement;
    EXPECT_THROW(statement.StmtCodeGen(&info, nullptr), korvantest::ExitCalled);
    // The expression and the type are made through dynamic creation, so their base operations run
    // with no subclass behind them.
    std::unique_ptr<CObject> expr(RUNTIME_CLASS(CSExpr)->CreateObject());
    EXPECT_THROW(static_cast<CSExpr *>(expr.get())->CodeGen(&info, nullptr, 0),
                 korvantest::ExitCalled);
    std::unique_ptr<CObject> type(RUNTIME_CLASS(CSType)->CreateObject());
    EXPECT_THROW(static_cast<CSType *>(type.get())->CreateFrameObject(&info, nullptr),
                 korvantest::ExitCalled);
    CSError::UnInstallStream();

    // Each fatal report is one line of the captured stream. The lines are checked in the order the
    // three calls were made.
    std::istringstream lines(reports.str());
    const int statementReport = 0;
    int reported = 0;
    for (std::string line; std::getline(lines, line); ++reported) {
        const char *expected = reported == statementReport       ? "Unhandled stmt"
                               : reported == statementReport + 1 ? "Unhandled expr"
                                                                 : "not yet elaborated";
        EXPECT_NE(line.find(expected), std::string::npos) << line;
    }
    // Exactly three lines show that each failing call reported once.
    EXPECT_EQ(reported, 3);
}

// ---------------------------------------------------------------------------------------
// Slot allocation

class CSElabInfoSlotTest : public VMTest {};

TEST_F(CSElabInfoSlotTest, AnItemThatWouldStraddleUnitsStartsTheNextUnit)
{
    CSElabInfo record(nullptr, 0, "wide", 16);
    const int ownUnit = record.GetCurrentUnit();
    // An item of kUnit - 1 slots still fits in the record's own unit, at slot 0. No second unit is
    // needed yet.
    const CSEId big = record.GetNextVarId(kUnit - 1, nullptr);
    EXPECT_EQ(big, CSEId(ownUnit, 0));
    EXPECT_EQ(record.GetAllEInfos().size(), 1u);
    EXPECT_FALSE(record.IsMultiUnit());

    // Three more slots would cross the end of the first unit. The item starts a fresh unit at slot
    // 0 instead, and the one slot left over is skipped, so kUnit + 3 slots are used.
    const CSEId three = record.GetNextVarId(3, nullptr);
    ASSERT_EQ(record.GetAllEInfos().size(), 2u);
    CSElabInfoBase *second = record.GetAllEInfos()[1];
    EXPECT_TRUE(record.IsMultiUnit());
    EXPECT_EQ(three.GetSlot(), 0);
    EXPECT_NE(three.GetUnit(), ownUnit);
    EXPECT_EQ(CSElabInfoBase::GetElabInfo(three.GetUnit()), second);
    // The extra unit has its own table entry, whose parent is the record that asked for it.
    EXPECT_EQ(second->GetParent(), &record);
    EXPECT_EQ(second->GetUnitId(), three.GetUnit());
    // The second unit's data lies kUnit words into the same frame, so one block holds both units.
    EXPECT_EQ(second->GetVarData(), record.GetVarData() + kUnit);
    EXPECT_EQ(record.GetUsedSlots(), kUnit + 3);
    int absolute = 0;
    // This GetElabInfo overload also gives the absolute slot in the whole frame: slot 0 of the
    // second unit is slot kUnit.
    EXPECT_EQ(CSElabInfo::GetElabInfo(three, absolute), &record);
    EXPECT_EQ(absolute, kUnit);

    // Walking over slots goes on in the neighbouring unit of the same frame.
    struct Step {
        CSEId from;
        int by;
        CSEId to;
    } steps[] = {
        {CSEId(ownUnit, kUnit - 2), 1, CSEId(ownUnit, kUnit - 1)},
        {CSEId(ownUnit, kUnit - 2), 2, CSEId(three.GetUnit(), 0)},
        {CSEId(three.GetUnit(), 1), -2, CSEId(ownUnit, kUnit - 1)},
        {CSEId(ownUnit, -3), 2, CSEId(ownUnit, -1)},
    };
    for (const Step &step : steps) {
        CSEId id = step.from;
        CSElabInfo::IncrementId(id, step.by);
        EXPECT_EQ(id, step.to) << step.from.GetSlot() << " + " << step.by;
    }

    // A duplicate copies the frame and has entries of its own under the same units.
    CSFrameSlot::SetInt(Slot(three), 42);
    // A duplicate with 1 copies the frame and takes over the unit entries, the second unit
    // included. Reads through the ids then reach the copy's frame.
    CSElabInfo copy(record, 1);
    EXPECT_EQ(CSElabInfoBase::GetElabInfo(three.GetUnit())->GetParent(), &copy);
    EXPECT_EQ(CSFrameSlot::GetInt(Slot(three)), 42);
    EXPECT_EQ(Slot(three), copy.GetVarData() + kUnit);
    // InstallFrame points the units back at the record's own frame.
    record.InstallFrame();
    EXPECT_EQ(Slot(three), record.GetVarData() + kUnit);
}

TEST_F(CSElabInfoSlotTest, VariablesSignalsAndConstantsTakeTheirSlots)
{
    CSElabInfo record(nullptr, 0, "slots", 4);
    const int unit = record.GetCurrentUnit();
    // A variable outside a subprogram has its monitor slot in front.
    struct Variable : CSName {
        Variable() : CSName("v", nullptr) {}
        // Outside a subprogram, an object whose IsVariable answers 1 gets a monitor slot in front
        // of it.
        int IsVariable() const override { return 1; }
    } variable;
    // Slot 0 becomes the monitor and the variable takes slot 1.
    EXPECT_EQ(record.GetNextVarId(1, &variable), CSEId(unit, 1));
    // A signal takes one slot for itself and then the asked value words. Here that is slots 2 to
    // 4, and the id names the first value word, 3.
    EXPECT_EQ(record.GetNextSignalId(2), CSEId(unit, 3));
    // IsSignal is answered from the id alone. Only the id's own value slot counts, not the
    // following value word.
    EXPECT_TRUE(CSElabInfo::IsSignal(CSEId(unit, 3)));
    EXPECT_FALSE(CSElabInfo::IsSignal(CSEId(unit, 4)));

    const DWORD pair[] = {7, 9};
    const DWORD seven[] = {7};
    // The first constant takes slots 5 and 6 and records their words for pooling.
    const CSEId pooled = record.GetNextConstId(2, pair);
    EXPECT_EQ(pooled, CSEId(unit, 5));
    // The same words again reuse the pooled run without taking slots.
    EXPECT_EQ(record.GetNextConstId(2, pair), pooled);
    // A shorter sequence matching the start of a run gets that run's slot too.
    EXPECT_EQ(record.GetNextConstId(1, seven), pooled);
    EXPECT_TRUE(CSElabInfo::IsConstant(pooled));
    // Zero words take no slot and answer the next free slot, 7.
    EXPECT_EQ(record.GetNextConstId(0, seven), CSEId(unit, 7)) << "0 words take 0 slots";

    // A composite slot holding the same word is never shared.
    const CSEId composite = record.GetNextVarId(1, nullptr);
    record.MarkComposite(composite);
    EXPECT_TRUE(record.IsComposite(composite));
    const DWORD zero[] = {0};
    // A constant is never pooled into a composite slot, even when that slot holds the same word.
    const CSEId zeroConst = record.GetNextConstId(1, zero);
    EXPECT_NE(zeroConst, composite);
    // Once pooled, the new zero constant is shared as usual.
    EXPECT_EQ(record.GetNextConstId(1, zero), zeroConst);

    record.MarkFileVar(CSEId(unit, 1));
    record.MarkAccessVar(CSEId(unit, 2));
    // Marks on stack slots are ignored, so the lookup below answers false.
    record.MarkFileVar(CSEId(unit, -1)); // stack ids are never marked
    EXPECT_TRUE(record.IsFileVar(CSEId(unit, 1)));
    EXPECT_TRUE(record.IsAccessVar(CSEId(unit, 2)));
    EXPECT_FALSE(record.IsFileVar(CSEId(unit, -1)));
    EXPECT_FALSE(CSElabInfo::IsConstant(CSEId(unit, -1)));
}

// The pool shares the earliest run of equal words wherever it lies: inside one item, or
// across two items pooled one after the other.
TEST_F(CSElabInfoSlotTest, PooledWordsAreFoundInsideAndAcrossItems)
{
    CSElabInfo record(nullptr, 0, "pool", 4);
    const int unit = record.GetCurrentUnit();
    const DWORD upTo9[] = {0, 1, 9};
    const DWORD upTo7[] = {0, 1, 7};
    const CSEId first = record.GetNextConstId(3, upTo9);
    const CSEId second = record.GetNextConstId(3, upTo7);
    // The two runs are adjacent: the words 0,1,9 at s..s+2 and 0,1,7 at s+3..s+5.
    ASSERT_EQ(second.GetSlot(), first.GetSlot() + 3);
    struct Case {
        std::vector<DWORD> words;
        int slot; // expected, -1: a new run
    };
    const Case cases[] = {
        {{1, 7}, second.GetSlot() + 1},
        {{1}, first.GetSlot() + 1},
        {{0, 1}, first.GetSlot()},
        {{9, 0, 1}, first.GetSlot() + 2},
        {{7, 0}, -1},
    };
    for (const Case &c : cases) {
        const int used = record.GetUsedSlots();
        const CSEId id = record.GetNextConstId(static_cast<int>(c.words.size()), c.words.data());
        EXPECT_EQ(id, CSEId(unit, c.slot < 0 ? used : c.slot)) << c.words.size() << " words";
    }
}

TEST_F(CSElabInfoSlotTest, StackItemsAreReusedBySize)
{
    CSElabInfo record(nullptr, 0, "stack", 4);
    const int unit = record.GetCurrentUnit();
    // Stack items grow downward. a takes -2..-1, b takes -3, and c takes -5..-4, so the depth
    // reaches -5.
    const CSEId a = record.GetNextStackId(2);
    const CSEId b = record.GetNextStackId(1);
    const CSEId c = record.GetNextStackId(2);
    EXPECT_EQ(a, CSEId(unit, -2));
    EXPECT_EQ(b, CSEId(unit, -3));
    EXPECT_EQ(c, CSEId(unit, -5));
    EXPECT_EQ(record.GetMaxStackId(), -5);
    // Releasing an item below the top only marks it free and leaves the depth alone.
    record.PopId(a.GetSlot()); // not on top: marked free
    EXPECT_EQ(record.GetNextStackId(1), CSEId(unit, -6)) << "another size is not reused";
    // A free item is reused only by a request of the same size.
    EXPECT_EQ(record.GetNextStackId(2), a);
    // Releasing the top item, at -6, raises the depth by its size, back to -5.
    record.PopId(-6);
    EXPECT_EQ(record.GetMaxStackId(), -5) << "the top item lowers the depth by its size";
    // Releasing c leaves the depth at b's slot, -3.
    record.PopId(c.GetSlot());
    EXPECT_EQ(record.GetMaxStackId(), -3);
    // Non-negative slots are variables, so PopId leaves them alone.
    record.PopId(0); // a variable slot: nothing
    EXPECT_EQ(record.GetMaxStackId(), -3);
    EXPECT_GE(record.GetStackSize(), 6);

    const CSEId largest = record.GetNextStackId(127);
    // 127 words below the depth of -3 gives -130.
    EXPECT_EQ(largest, CSEId(unit, -130));
    // A 128-word request is refused with the overflow report after a 127-word one was granted.
    EXPECT_THROW(record.GetNextStackId(128), korvantest::ExitCalled);
    EXPECT_TRUE(rttest::Contains(Output(), "Overflow of Stack Item storage area."));

    // An item released below the top (a dereference's inner access value, say) goes when
    // the item above it goes: the depth does not creep up.
    const CSEId above = record.GetNextStackId(1);
    // The released item is below the top, so the depth stays at -131.
    record.PopId(largest.GetSlot());
    EXPECT_EQ(record.GetMaxStackId(), -131);
    // Releasing the item above also drops the free one beneath it, back down to b at -3.
    record.PopId(above.GetSlot());
    EXPECT_EQ(record.GetMaxStackId(), -3);
    EXPECT_EQ(record.GetNextStackId(1), CSEId(unit, -4)) << "nothing free is left behind";
}

// ---------------------------------------------------------------------------------------
// Frames of re-entered subprograms

class CSElabInfoFrameTest : public kerneltest::KernelTest {};

TEST_F(CSElabInfoFrameTest, AFrameThatGrowsUnderASignalKeepsItsValueStorageInIt)
{
    kerneltest::DeclKit kit;
    const kerneltest::TestType *integer = kit.Integer("integer", INT_MIN, INT_MAX);
    CSElabInfo record(nullptr, 0, "signals", 2);
    const CSEId value = record.GetNextSignalId(1);
    auto *signal =
        new CSRTSignal(CSRTData_Int, Slot(value), nullptr, kit.Signal("s"), integer, nullptr, -1);
    // The signal object sits in the slot just before its value word, where GetNextSignalId left
    // room for it.
    CSRTSetSignalInSlot(Slot(value) - 1, signal);
    CSFrameSlot::SetInt(Slot(value), 17);
    const DWORD *before = record.GetVarData();
    record.GrowFrameData(100, 0);
    ASSERT_NE(record.GetVarData(), before);
    // After the frame moves, the signal's value pointer follows its slot in the new frame.
    EXPECT_EQ(signal->GetCurValuePtr(), Slot(value));
    EXPECT_EQ(signal->GetIntValue(), 17);
    // Trimmed after specialisation: the used slots and the peak stack depth.
    record.FreeExtraSpace();
    // Trimming leaves only the 2 used slots, signal and value, and no stack, since no stack item
    // was ever taken.
    EXPECT_EQ(record.GetFrameSize(), 2);
    EXPECT_EQ(record.GetStackSize(), 0);
    EXPECT_EQ(signal->GetCurValuePtr(), Slot(value));
    EXPECT_EQ(signal->GetIntValue(), 17);
}

TEST_F(CSElabInfoFrameTest, ActivationsGetBlocksOfTheirOwnAndGiveThemBack)
{
    CSProcedureName symbol("p", nullptr, 0);
    // MakeRecord's last argument matches the 2-word stack area read at slot -1 below.
    auto p = vmtest::MakeRecord("p", 3, 2);
    p->SetSubprogram(&symbol);
    DWORD *first = p->GetVarData();
    first[0] = 5;
    first[-1] = 6;

    // While the frame is free, an activation takes the installed block without copying.
    p->PushNewFrame(0); // free: the installed block is used
    EXPECT_EQ(p->GetVarData(), first);
    // With nothing saved, deleting the frame keeps the block and marks it free again.
    p->DeleteFrame(first, nullptr); // nothing saved: stays, free again
    EXPECT_TRUE(p->IsFrameFree());
    p->PushNewFrame(0);
    EXPECT_EQ(p->GetVarData(), first) << "the same block serves the next call";

    // A push while the frame is in use saves the current block and installs a copy. With 1 the
    // stack area is copied too.
    p->PushNewFrame(1); // re-entered: a copy, stack area included
    DWORD *second = p->GetVarData();
    EXPECT_NE(second, first);
    EXPECT_EQ(second[0], 5u);
    EXPECT_EQ(second[-1], 6u);
    // With 0 only the variables are copied, and the unit table now resolves to this third block.
    p->PushNewFrame(0);
    DWORD *third = p->GetVarData();
    EXPECT_EQ(third[0], 5u);
    EXPECT_EQ(third[-1], 0u) << "the stack area is not copied";
    EXPECT_EQ(CSElabInfoBase::GetData(p->GetCurrentUnit(), 0), third);

    // Restoring a saved block exchanges it with the current one, so the third is now among the
    // saved.
    p->RestoreFrame(first); // the first activation resumes: exchanged
    EXPECT_EQ(p->GetVarData(), first);
    // Only the current frame may be deleted. Deleting the saved third reports a corrupted stack.
    EXPECT_THROW(p->DeleteFrame(third, nullptr), korvantest::ExitCalled);
    EXPECT_TRUE(rttest::Contains(Output(), "corrupted stack"));
    // Deleting the current block with a given frame to resume makes that frame current again.
    p->DeleteFrame(first, second); // back to the second
    EXPECT_EQ(p->GetVarData(), second);
    // first has been deleted, so it is no longer among the saved frames and cannot be restored.
    EXPECT_THROW(p->RestoreFrame(first), korvantest::ExitCalled);
    EXPECT_TRUE(rttest::Contains(Output(), "Could not find frame ptr"));
    // Without a frame to resume, the last saved block, the third, comes back.
    p->DeleteFrame(second, nullptr); // the last saved: the third
    EXPECT_EQ(p->GetVarData(), third);
    EXPECT_FALSE(p->HasSavedFrames());
    p->DeleteFrame(third, nullptr);
    // Deleting the last activation leaves the frame free for the next call.
    EXPECT_TRUE(p->IsFrameFree());
}

TEST_F(CSElabInfoFrameTest, RestoreFrameRefreshesScalarSignalParameters)
{
    kerneltest::DeclKit kit;
    const kerneltest::TestType *integer = kit.Integer("integer", INT_MIN, INT_MAX);
    const kerneltest::TestType *real = kit.Type("real");
    auto top = vmtest::MakeRecord("top", 4);
    auto *a = new CSRTSignal(CSRTData_Int, vmtest::SlotOf(vmtest::At(*top, 0)), nullptr,
                             kit.Signal("a"), integer, nullptr, -1);
    auto *r = new CSRTSignal(CSRTData_Float, vmtest::SlotOf(vmtest::At(*top, 2)), nullptr,
                             kit.Signal("r"), real, nullptr, -1);
    vmtest::SetInt(vmtest::At(*top, 0), 11);
    vmtest::SetReal(vmtest::At(*top, 2), 2.5);

    // procedure p(signal a: integer; signal r: real): slots 0/1 and 2/3-4.
    CSProcedureName symbol("p", nullptr, 0);
    auto p = vmtest::MakeRecord("p", 5, 2);
    p->SetSubprogram(&symbol);
    CSRTSetSignalInSlot(p->GetVarData() + 0, a);
    CSRTSetSignalInSlot(p->GetVarData() + 2, r);
    // Slots 1 and 3 are registered as mirrors that copy the scalar values of the signals in the
    // slots just before them.
    p->AddScalarSigObject(1);
    p->AddScalarSigObject(3);
    DWORD *frame = p->GetVarData();
    // Restoring the current frame moves nothing and only refreshes the mirrors from the signals.
    p->RestoreFrame(frame); // the current frame: only the mirrors
    EXPECT_EQ(CSFrameSlot::GetInt(frame + 1), 11);
    EXPECT_EQ(CSFrameSlot::GetReal(frame + 3), 2.5);

    vmtest::SetInt(vmtest::At(*top, 0), 12); // the signal changed while p waited
    p->PushNewFrame(0);
    p->PushNewFrame(0);
    // Restoring a saved frame also refreshes its mirrors, so p sees the value the signal took
    // while it waited.
    p->RestoreFrame(frame);
    EXPECT_EQ(p->GetVarData(), frame);
    EXPECT_EQ(CSFrameSlot::GetInt(frame + 1), 12);
}

// ---------------------------------------------------------------------------------------
// Records, destruction and the run-time objects of an instance

class CSElabInfoRecordTest : public VMTest {};

TEST_F(CSElabInfoRecordTest, CopiesShareOrCopyTheDataAndInstallThemselves)
{
    CSElabInfo parent(nullptr, 0, "parent", 2);
    CSElabInfo original(nullptr, 0, "u1", 4);
    original.SetHierParent(&parent, "u1");
    const CSEId v = original.GetNextVarId(1, nullptr);
    CSFrameSlot::SetInt(Slot(v), 3);

    // A duplicate with 1 shares the data, without owning it, and takes over the original's unit
    // and hierarchy.
    CSElabInfo shared(original, 1);
    EXPECT_EQ(shared.GetData(), original.GetData());
    EXPECT_FALSE(shared.IsOwnerOfData());
    EXPECT_EQ(shared.GetHierParent(), &parent);
    EXPECT_STREQ(shared.GetLabel(), "u1");
    EXPECT_EQ(CSElabInfoBase::GetElabInfo(original.GetCurrentUnit()), &shared);
    EXPECT_EQ(CSFrameSlot::GetInt(Slot(v)), 3);
    // The write lands in the copy's frame, because the unit points there.
    CSFrameSlot::SetInt(Slot(v), 4); // the copy's frame
    original.InstallFrame();
    // Reinstalling the original shows its own frame still holds 3.
    EXPECT_EQ(CSFrameSlot::GetInt(Slot(v)), 3);

    // A duplicate with 0 gets its own data, owns it, and keeps the same unit and slot count.
    CSElabInfo owned(original, 0);
    EXPECT_NE(owned.GetData(), original.GetData());
    EXPECT_TRUE(owned.IsOwnerOfData());
    EXPECT_EQ(owned.GetCurrentUnit(), original.GetCurrentUnit());
    EXPECT_EQ(owned.GetUsedSlots(), original.GetUsedSlots());
    // SetHierParent labels the child only. The parent's label stays null.
    EXPECT_EQ(parent.GetLabel(), nullptr);
}

TEST_F(CSElabInfoRecordTest, DeleteAllEInfosReleasesCompositesAndSparesOwnedRecords)
{
    const size_t before = CSElabInfo::GetAllElabs().size();
    auto *deleted = new CSElabInfo(nullptr, 0, "auto", 2);
    auto *kept = new CSElabInfo(nullptr, 0, "owned", 2);
    // Records with auto-delete cleared survive DeleteAllEInfos and are deleted by the test.
    kept->ClearAutoDelete();
    const CSEId slot = deleted->GetNextVarId(1, nullptr);
    deleted->MarkComposite(slot);
    CSFrameSlot::SetObject(Slot(slot),
                           static_cast<CSRTComposite *>(rttest::Ints({{0, 1, 2}}, {1, 2, 3})));
    // A duplicate that is not installed goes too, with its reference of the composite.
    new CSElabInfo(*deleted, 1);
    // The duplicate took over the unit, so the original is reinstalled before everything is
    // deleted.
    deleted->InstallFrame();
    int anchor = 0;
    auto *source = reinterpret_cast<CSRTSource *>(&anchor);
    CSElabInfo::AddGlobalConn(source, kept);

    CSElabInfoBase::DeleteAllEInfos();
    // Only the record with auto-delete cleared stays in the list.
    EXPECT_EQ(CSElabInfo::GetAllElabs().size(), before + 1);
    EXPECT_EQ(CSElabInfo::GetAllElabs().back(), kept);
    // The survivor keeps its object but loses its table entry.
    EXPECT_EQ(CSElabInfoBase::GetElabInfo(kept->GetCurrentUnit()), nullptr);
    EXPECT_EQ(CSElabInfo::GetGlobalConnElabInfo(source), nullptr);
    delete kept;
}

TEST_F(CSElabInfoRecordTest, ComponentsVitalObjectsAndGlobalConnections)
{
    CSElabInfo top(nullptr, 0, "top", 2);
    CSElabInfo u1(nullptr, 0, "u1", 2);
    CSElabInfo u2(nullptr, 0, "u2", 2);
    for (CSElabInfo *owned : {&top, &u1, &u2})
        owned->ClearAutoDelete(); // the test deletes them
    auto *inst1 = reinterpret_cast<CSCompInst *>(&u1);
    auto *inst2 = reinterpret_cast<CSCompInst *>(&u2);
    // Each component pairs an instance with the record elaborated for it.
    top.AddComponent(new CSRTComponent(inst1, &u1));
    top.AddComponent(new CSRTComponent(inst2, &u2));
    u1.SetHierParent(&top, "u1");
    auto *arch = reinterpret_cast<CSArchitecture *>(&u2);
    u1.SetArch(arch);
    EXPECT_EQ(top.GetNumComponents(), 2);
    // The component's upper record is the one it was added to, and its architecture comes from the
    // child record's SetArch.
    EXPECT_EQ(top.GetComponentAt(0)->GetUpperInfo(), &top);
    EXPECT_EQ(top.GetComponentAt(0)->GetArch(), arch);
    EXPECT_TRUE(u1.IsArch());
    EXPECT_FALSE(u1.IsSubprogram());
    EXPECT_EQ(top.GetComponentAt(1)->GetArch(), nullptr);
    EXPECT_EQ(top.GetComponentInfo(1), &u2);
    EXPECT_EQ(top.FindComponent(inst1)->GetElabInfo(), &u1);
    EXPECT_EQ(top.FindComponent(nullptr), nullptr);
    EXPECT_EQ(top.GetComponentIndex(&u2), 1);
    // A record that is not a child of top has no index, which gives a fatal report.
    EXPECT_THROW(top.GetComponentIndex(&top), korvantest::ExitCalled);
    EXPECT_TRUE(rttest::Contains(Output(), "bad child einfo"));

    struct Object : CSVitalObjectSZ<1> {
        int Execute() override { return 1; }
        int GetSize() const override { return 40; }
        CSVitalObject *Clone() const override { return new Object; }
    };
    // Asking for an index that has never been filled answers null.
    EXPECT_EQ(top.GetVitalObject(0), nullptr);
    // AddVitalObject returns the new object's index, counting from 0.
    EXPECT_EQ(top.AddVitalObject(new Object), 0);
    EXPECT_EQ(top.AddVitalObject(new Object), 1);
    EXPECT_NE(top.GetVitalObject(1), nullptr);

    int sources[2];
    auto *first = reinterpret_cast<CSRTSource *>(&sources[0]);
    auto *never = reinterpret_cast<CSRTSource *>(&sources[1]);
    CSElabInfo::AddGlobalConn(first, &u1);
    CSElabInfo::AddGlobalConn(first, &u2);
    // A second registration of the same source does not replace the first.
    EXPECT_EQ(CSElabInfo::GetGlobalConnElabInfo(first), &u1) << "the first registration stays";
    EXPECT_EQ(CSElabInfo::GetGlobalConnElabInfo(never), nullptr);
    // The test's records have auto-delete cleared, so only the connections are lost here.
    CSElabInfoBase::DeleteAllEInfos(); // the end of a run forgets the connections
    EXPECT_EQ(CSElabInfo::GetGlobalConnElabInfo(first), nullptr);
}

// The statistics lines by their names, with their numbers.
std::map<std::string, long> ElaborationStatistics(long &returned)
{
    // StatVitalObjects prints its figures to stdout, so stdout is captured and parsed.
    testing::internal::CaptureStdout();
    returned = CSElabInfo::StatVitalObjects();
    std::istringstream lines(testing::internal::GetCapturedStdout());
    std::map<std::string, long> figures;
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find(" = ");
        if (equals != std::string::npos)
            figures[line.substr(0, equals + 3)] = std::stol(line.substr(equals + 3));
    }
    return figures;
}

TEST_F(CSElabInfoRecordTest, StatisticsCountVitalObjectsFramesAndCodeOnce)
{
    struct Object : CSVitalObjectSZ<1> {
        explicit Object(int size) : size(size) {}
        int Execute() override { return 1; }
        int GetSize() const override { return size; }
        CSVitalObject *Clone() const override { return new Object(size); }
        int size;
    };
    long vitalBefore = 0;
    const std::map<std::string, long> before = ElaborationStatistics(vitalBefore);

    CSElabInfo owner(nullptr, 0, "owner", 16);
    owner.GetNextVarId(3, nullptr);
    // Object sizes 40 and 24 give a vital size of 64.
    owner.AddVitalObject(new Object(40));
    owner.AddVitalObject(new Object(24));
    owner.SetCurCodeSection(2); // epilog words stay with the record
    // Section 2 holds the epilog. GenCode turns it into words, counted at 2 bytes each.
    owner.AddCode(new CSMiscCode(CSOp_End));
    owner.GenCode();
    const long epilogBytes = 2L * owner.GetCodePos();
    owner.SetCurCodeSection(1);
    owner.AddCode(new CSCodeUnaryOp(CSOp_Inc, CSEId(owner.GetCurrentUnit(), 0),
                                    CSEId(owner.GetCurrentUnit(), 0)));
    auto *process = new CSRTProcess(&owner, static_cast<CSStatement *>(nullptr));
    // The process shares the record's code, so its code counts only under the process-code line.
    process->DupElab(&owner);    // shares the code: not counted again
    // The sharing duplicate adds a second frame of its own to the statistics.
    CSElabInfo sharer(owner, 1); // shares the data and the code words, not the frame
    // The sharer took the unit, so the owner is reinstalled.
    owner.InstallFrame();

    long vitalAfter = 0;
    std::map<std::string, long> after = ElaborationStatistics(vitalAfter);
    ASSERT_EQ(after.size(), 8u);
    auto grown = [&](const char *line) { return after[line] - before.at(line); };
    // A frame counts 4 bytes per variable and stack word, and the unused variable slots plus the
    // whole stack count as wasted.
    const long frameBytes = 4L * (owner.GetFrameSize() + owner.GetStackSize());
    const long unusedBytes =
        4L * (owner.GetFrameSize() - owner.GetUsedSlots() + owner.GetStackSize());
    EXPECT_EQ(grown("#Vital objects    = "), 2);
    EXPECT_EQ(grown("#Vital size       = "), 64);
    // The total adds 9 bytes per object beyond their sizes, 64 + 2 × 9.
    EXPECT_EQ(grown("#Vital total mem  = "), 64 + 2 * 9);
    EXPECT_EQ(vitalAfter - vitalBefore, 64);
    EXPECT_GE(grown("#CSElabInfo total = "), static_cast<long>(2 * sizeof(CSElabInfo)));
    // Both records have their own frames, so the frame and wasted figures double.
    EXPECT_EQ(grown("#CSElabInfo frame = "), 2 * frameBytes);
    EXPECT_EQ(grown("#Wasted spaced    = "), 2 * unusedBytes);
    EXPECT_EQ(grown("#Amount of code   = "), epilogBytes);
    EXPECT_EQ(grown("#Amount proccode  = "), process->GetCodeSize());
    EXPECT_GT(process->GetCodeSize(), 0);
    CSRTProcessBase::DeleteAllProcesses();
}

TEST_F(CSElabInfoRecordTest, ForwardReferencesAreElaboratedInTheRecordOfTheirRegion)
{
    // A declaration elaborated on demand: a slot in the record it is found in.
    struct Declared : CSName {
        explicit Declared(const char *name) : CSName(name, nullptr) {}
        void Elaborate(CSElabInfo *info) override
        {
            ++elaborations;
            SetEId(info->GetNextVarId(1, nullptr));
        }
        int elaborations = 0;
    };
    CSSymTable outer(nullptr, nullptr);
    auto *inner = new CSSymTable(nullptr, nullptr);
    outer.AddChild(inner);
    CSSymTable elsewhere(nullptr, nullptr);
    CSElabInfo record(&outer, 0, "arch", 2);
    // FindElabInfo follows a table's parents up to the table a record was built on. An unrelated
    // table finds nothing.
    EXPECT_EQ(CSElabInfo::FindElabInfo(inner), &record);
    EXPECT_EQ(CSElabInfo::FindElabInfo(&elsewhere), nullptr);

    Declared used("used");
    used.SetSymOwner(inner);
    // A forward reference is elaborated in the record found for its owning table, and the call
    // answers 1.
    EXPECT_EQ(CSElabInfo::HandleForwardReference(&used), 1);
    EXPECT_EQ(CSElabInfo::HandleForwardReference(&used), 1);
    // The second call still answers 1 but does not elaborate again.
    EXPECT_EQ(used.elaborations, 1);
    EXPECT_EQ(used.GetEId().GetUnit(), record.GetCurrentUnit());

    Declared lost("lost");
    lost.SetSymOwner(&elsewhere);
    // No record is found for the owner, so the name cannot be elaborated and the run ends in a
    // fatal report.
    EXPECT_THROW(CSElabInfo::HandleForwardReference(&lost), korvantest::ExitCalled);
    EXPECT_TRUE(rttest::Contains(Output(), "Failed to elaborate 'lost'"));
    EXPECT_EQ(lost.elaborations, 0);
}

TEST_F(CSElabInfoRecordTest, FreeCompositesReleasesEveryCompositeSlotInOrder)
{
    CSElabInfo record(nullptr, 0, "composites", 2);
    const CSEId first = record.GetNextVarId(1, nullptr);
    record.GetNextVarId(1, nullptr);
    const CSEId second = record.GetNextVarId(1, nullptr);
    // The marking order is reversed on purpose.
    record.MarkComposite(second);
    record.MarkComposite(first);
    // FreeComposites emits one release code per marked composite into the record's code stream, in
    // slot order.
    record.FreeComposites();
    std::vector<CSEId> released;
    CSCodeStream *stream = record.GetCodeStream();
    for (POSITION at = stream->GetHeadPosition(); at;) {
        auto *code = dynamic_cast<CSSingleCode *>(stream->GetNext(at));
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->GetOpcode(), CSOp_ReleaseComposite);
        released.push_back(code->GetOperand(0));
    }
    // The releases follow slot order, not marking order.
    EXPECT_EQ(released, (std::vector<CSEId>{first, second}));
}

} // namespace
