// The code sections of elaboration records run by the interpreter: prolog code run at
// once in the record's frame (a duplicate's in its own), code handed to its user, the
// epilog run at run preparation, statement markers and the end of temporaries.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Common/CSGlobals.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSPrefixedExpr.h"
#include "KernelTestKit.h"
#include "VMTestKit.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/CSSymbol.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSVariable.h"
#include "VhdlVM/CSMachineProcess.h"
#include "VhdlVM/CSPtrTable.h"
#include "VhdlVM/CSRTProcess.h"
#include "VhdlVM/CSSimException.h"

namespace {

using namespace vmtest;

// kUnit is the number of slots in one unit of a record's frame.
constexpr int kUnit = CSElabInfoBase::kUnitSlots;

class CSElabInfoCodeTest : public VMTest {};

TEST_F(CSElabInfoCodeTest, PrologCodeRunsAtOnceInTheRecordsFrame)
{
    auto other = MakeRecord("other", 4);
    SetInt(At(*other, 1), 9);
    CSElabInfo record(nullptr, 0, "inst", 4);
    // Allocations are made while section 1 is current. The prolog, section 0, is selected only
    // when its code is added.
    record.SetCurCodeSection(1);
    const CSEId a = record.GetNextVarId(1, nullptr);
    const DWORD five[] = {5};
    const CSEId five_ = record.GetNextConstId(1, five);
    // This fills the rest of unit 0, so the next allocation, far, must start in a new unit.
    record.GetNextVarId(kUnit - record.GetUsedSlots(), nullptr); // the rest of unit 0
    const CSEId far = record.GetNextVarId(2, nullptr);
    ASSERT_NE(far.GetUnit(), record.GetCurrentUnit());

    // SetCurCodeSection returns the section it replaces, here 1. That value is stored in prolog
    // and used to switch back.
    const int prolog = record.SetCurCodeSection(0);
    record.AddCode(new CSCodeUnaryOp(CSOp_Move, a, five_));           // short form
    // Both the destination, in another unit, and the source, in another record, are outside the
    // current unit.
    record.AddCode(new CSCodeUnaryOp(CSOp_Move, far, At(*other, 1))); // long: both elsewhere
    // far, 9, plus a, 5, is stored in slot 1 of far's unit, which gives the 14 checked below.
    record.AddCode(new CSCodeBinaryOp(CSOp_Add, CSEId(far.GetUnit(), 1), far, a));
    record.SetCurCodeSection(prolog);
    record.ConsumePrologCode();

    EXPECT_EQ(record.GetCurCodeSection(), 1) << "the section is restored";
    EXPECT_EQ(Int(a), 5);
    EXPECT_EQ(Int(far), 9);
    EXPECT_EQ(Int(CSEId(far.GetUnit(), 1)), 14);
    // Unit 1 starts kUnit words after unit 0 in the same data block, so its slot 1 is at offset
    // kUnit + 1.
    EXPECT_EQ(record.GetVarData()[kUnit + 1], 14u) << "unit 1 lies in the same frame";
    EXPECT_TRUE(record.IsSectionEmpty(0));
    record.SetCurCodeSection(0);
    EXPECT_EQ(record.GetCodePos(), 0) << "the prolog array is emptied after the run";
}

TEST_F(CSElabInfoCodeTest, ConsumingAnEmptyPrologRunsNothingButEmptiesTheArray)
{
    CSElabInfo record(nullptr, 0, "empty", 2);
    // The word is added while section 0, the prolog, is current. Consuming must clear it without
    // running it.
    record.AddCode(short{CSOp_Sentinel}); // a stale word in the prolog array
    record.SetCurCodeSection(2);
    record.ConsumePrologCode();
    EXPECT_EQ(record.GetCurCodeSection(), 2);
    record.SetCurCodeSection(0);
    EXPECT_EQ(record.GetCodePos(), 0);
}

TEST_F(CSElabInfoCodeTest, ASharingCopyRunsTheSameCodeInItsOwnFrame)
{
    CSElabInfo original(nullptr, 0, "u1", 4);
    const CSEId a = original.GetNextVarId(1, nullptr);
    const CSEId zero = original.GetNextVarId(1, nullptr);
    SetInt(a, 1);
    // The copy runs the original's code against its own data, while the unit's owner is checked
    // before and after each run.
    CSElabInfo copy(original, 1);
    original.InstallFrame(); // the instance copied from owns the unit meanwhile
    const int unit = original.GetCurrentUnit();

    // Section 0 is current, so the Inc goes to the copy's prolog. It is run against the copy's
    // data only: copy becomes 2 and original stays 1.
    copy.AddCode(new CSCodeUnaryOp(CSOp_Inc, a, a));
    copy.ConsumePrologCode();
    EXPECT_EQ(CSElabInfoBase::GetElabInfo(unit), &original) << "the previous owner is back";
    EXPECT_EQ(copy.GetVarData()[0], 2u);
    EXPECT_EQ(original.GetVarData()[0], 1u);

    // A run-time error in the copy's prolog: the previous owner is installed again too.
    copy.AddCode(new CSCodeBinaryOp(CSOp_Div, a, a, zero));
    // Stderr is captured so the division error prints nothing. The report is checked through
    // Output() instead.
    testing::internal::CaptureStderr();
    EXPECT_THROW(copy.ConsumePrologCode(), CSSimException);
    testing::internal::GetCapturedStderr();
    // ForgetFailedRun clears what the failed run left behind in the fixture, so teardown does not
    // report it.
    ForgetFailedRun();
    EXPECT_EQ(CSElabInfoBase::GetElabInfo(unit), &original);
    EXPECT_TRUE(rttest::Contains(Output(), "Divide by zero")) << Output();
}

TEST_F(CSElabInfoCodeTest, RestartCodeHandsOverTheSectionEndedBy975)
{
    CSElabInfo record(nullptr, 0, "process", 4);
    record.SetCurCodeSection(1);
    record.AddCode(new CSCodeUnaryOp(CSOp_Inc, At(record, 0), At(record, 0)));
    // RestartCode hands over a heap block of words, and unique_ptr frees it at the end of the
    // test.
    std::unique_ptr<CSCodeWords> code(record.RestartCode());
    ASSERT_GE(code->GetSize(), 2);
    // The handed-over code ends in End followed by a Sentinel word.
    EXPECT_EQ((*code)[code->GetSize() - 2], CSOp_End);
    EXPECT_EQ((*code)[code->GetSize() - 1], CSOp_Sentinel);
    EXPECT_EQ(record.GetCodePos(), 0);
    EXPECT_TRUE(record.IsSectionEmpty(1));
    // The code runs in the record's frame wherever it went.
    CSRunCode(code->GetData(), &record, nullptr, nullptr, nullptr);
    EXPECT_EQ(Int(At(record, 0)), 1);
}

TEST_F(CSElabInfoCodeTest, AProcessTakesTheCodeItsRecordFinishedAndACopySharesIt)
{
    CSElabInfo record(nullptr, 0, "proc", 4);
    const CSEId counter = At(record, 0);
    record.SetCurCodeSection(1);
    record.AddCode(new CSCodeUnaryOp(CSOp_Inc, counter, counter));
    // Making the process takes the record's section 1 code, leaving the record's section empty.
    auto *process = new CSRTProcess(&record, static_cast<CSStatement *>(nullptr));
    EXPECT_TRUE(record.IsSectionEmpty(1)) << "the code went to the process";
    EXPECT_EQ(record.GetCodePos(), 0);
    ASSERT_NE(process->GetCodeStart(), nullptr);
    // GetCodeSize is divided by two to get the count of 16-bit code words.
    const int words = process->GetCodeSize() / 2;
    ASSERT_GE(words, 2);
    EXPECT_EQ(process->GetCodeStart()[words - 2], CSOp_End);
    process->Run();
    process->Run();
    EXPECT_EQ(Int(counter), 2);

    // The duplicate points at the same code but reports size 0, so only the original frees it.
    auto *copy = static_cast<CSRTProcess *>(process->DupElab(&record));
    EXPECT_EQ(copy->GetCodeStart(), process->GetCodeStart());
    EXPECT_EQ(copy->GetCodeSize(), 0) << "the original owns it";
    copy->Run();
    EXPECT_EQ(Int(counter), 3);

    // A process of no record has no code.
    auto *loose = new CSRTProcess(nullptr, static_cast<CSStatement *>(nullptr));
    EXPECT_EQ(loose->GetCodeStart(), nullptr);
    // DeleteAllProcesses frees process, copy and loose. The shared code is freed only once,
    // through its owner.
    CSRTProcessBase::DeleteAllProcesses(); // frees the code once (the heap check sees it)
}

TEST_F(CSElabInfoCodeTest, EpilogsRunLastRecordFirstAndLeaveTheirRecordsInstalled)
{
    auto log = MakeRecord("log", 2);
    CSElabInfo first(nullptr, 0, "first", 2);
    CSElabInfo second(nullptr, 0, "second", 2);
    CSElabInfo quiet(nullptr, 0, "quiet", 2); // no epilog: not run
    // Each record's epilog, section 2, moves its own constant into log slot 0, so the last epilog
    // to run decides the value.
    for (auto [record, value] : {std::pair{&first, 1}, std::pair{&second, 2}}) {
        const DWORD word[] = {static_cast<DWORD>(value)};
        const CSEId constant = record->GetNextConstId(1, word);
        record->SetCurCodeSection(2);
        record->AddCode(new CSCodeUnaryOp(CSOp_Move, At(*log, 0), constant));
        record->AddCode(new CSMiscCode(CSOp_End));
        record->GenCode();
    }
    CSElabInfo copyOfFirst(first, 0); // its own data: no epilog of its own
    // second's epilog writes 2, then first's writes 1. The final 1 shows that first ran last.
    CSElabInfo::ConsumeEpilogCode();
    EXPECT_EQ(Int(At(*log, 0)), 1) << "first ran last";
    EXPECT_EQ(CSElabInfoBase::GetElabInfo(first.GetCurrentUnit()), &first);
}

TEST_F(CSElabInfoCodeTest, MarkersFollowTheStatementsUnlessSuppressed)
{
    CSSymTable region(nullptr, nullptr);
    std::unique_ptr<CSSymbol> x(CSSymbol::MakeSpecialSymbol("x"));
    std::unique_ptr<CSSymbol> y(CSSymbol::MakeSpecialSymbol("y"));
    std::unique_ptr<CSSymbol> loose(CSSymbol::MakeSpecialSymbol("loose"));
    for (CSSymbol *symbol : {x.get(), y.get()}) {
        symbol->SetLineNo(3);
        symbol->SetSymOwner(&region);
    }
    CSElabInfo record(nullptr, 0, "markers", 2);
    record.AddMarker(x.get());
    record.AddMarker(y.get());     // no code between: the marker moves to y
    record.AddMarker(loose.get()); // belongs to no region: nothing
    record.AddMarker(static_cast<const CSSymbol *>(nullptr));
    EXPECT_EQ(record.GetCodeStream()->GetCount(), 1);
    // ForceMarker adds a marker even without a symbol. Two calls take the stream from 1 to 3
    // items.
    record.ForceMarker(nullptr);
    record.ForceMarker(nullptr);
    EXPECT_EQ(record.GetCodeStream()->GetCount(), 3);
    // While markers are suppressed, ForceMarker adds nothing.
    record.SuppressLineMarkers();
    record.ForceMarker(nullptr);
    record.EnableLineMarkers();
    // The global no-markers option is set to 1 for two calls, then restored, so other tests see
    // its old value.
    const int noMarkers = std::exchange(CSGlobalOptionNoMarkers, 1);
    record.AddMarker(x.get());
    record.ForceMarker(nullptr);
    CSGlobalOptionNoMarkers = noMarkers;
    EXPECT_EQ(record.GetCodeStream()->GetCount(), 3);

    record.GenCode();
    const CSCodeWords &words = *record.GetCodeForCurSection();
    // The three stream items become six words, and y's marker takes the first three.
    ASSERT_EQ(words.GetSize(), 6); // y's marker; the null ones emit nothing
    EXPECT_EQ(words[0], CSOp_Marker);
    // The marker's table index is split across two 16-bit words, low word first.
    const DWORD index =
        static_cast<uint16_t>(words[1]) | (DWORD{static_cast<uint16_t>(words[2])} << 16);
    EXPECT_EQ(CSPtrTable::Get(index), static_cast<CSObject *>(y.get()));
}

TEST_F(CSElabInfoCodeTest, TemporariesEndTheirLife)
{
    CSElabInfo record(nullptr, 0, "temporaries", 2);
    const CSEId variable = record.GetNextVarId(1, nullptr);
    // one takes one stack slot and pair takes two, so the deepest stack id is -3.
    const CSEId one = record.GetNextStackId(1);
    const CSEId pair = record.GetNextStackId(2);
    // signalValue is the second slot of pair's item.
    const CSEId signalValue(record.GetCurrentUnit(), pair.GetSlot() + 1);
    variable.Done(&record, 1, 0); // a variable: nothing
    EXPECT_EQ(record.GetMaxStackId(), -3);
    EXPECT_TRUE(record.IsSectionEmpty(0));
    // Ending signalValue pops the whole two-slot item that starts one slot earlier. The stack
    // falls back to -1 with no code emitted.
    signalValue.Done(&record, 0, 1); // the item starts with the slot before
    EXPECT_EQ(record.GetMaxStackId(), -1);
    // The first argument 1 emits a release of the temporary's composite before the slot is popped,
    // so the stack returns to 0.
    one.Done(&record, 1, 0); // its composite released first
    EXPECT_EQ(record.GetMaxStackId(), 0);
    ASSERT_EQ(record.GetCodeStream()->GetCount(), 1);
    auto *release = dynamic_cast<CSSingleCode *>(record.GetCodeStream()->GetTail());
    ASSERT_NE(release, nullptr);
    EXPECT_EQ(release->GetOpcode(), CSOp_ReleaseComposite);
    EXPECT_EQ(release->GetOperand(0), one);
}

TEST_F(CSElabInfoCodeTest, ReleasedCompositesGoWhenTheCodeRuns)
{
    CSElabInfo record(nullptr, 0, "frees", 2);
    const CSEId kept = record.GetNextVarId(1, nullptr);
    const CSEId dropped = record.GetNextVarId(1, nullptr);
    record.MarkComposite(kept);
    record.MarkComposite(dropped);
    // The array starts with one reference, and the extra Ref is the test's own. The frame slot
    // holds the other.
    CSRTArray *shared = rttest::Ints({{0, 1, 1}}, {1, 2});
    shared->Ref(); // the test's own reference
    CSFrameSlot::SetObject(SlotOf(kept), static_cast<CSRTComposite *>(shared));
    CSFrameSlot::SetObject(SlotOf(dropped), static_cast<CSRTComposite *>(rttest::Bytes("xy")));
    const CSEId temporary = record.GetNextStackId(1);
    CSFrameSlot::SetObject(SlotOf(temporary), static_cast<CSRTComposite *>(rttest::Bytes("t")));

    // Ending the temporary with 1 emits a release for it into the prolog.
    temporary.Done(&record, 1, 0);
    // FreeComposites emits releases for the slots marked as composite. The prolog run below
    // executes them together with the temporary's.
    record.FreeComposites();
    record.ConsumePrologCode();
    EXPECT_EQ(*SlotOf(kept), 0u);
    EXPECT_EQ(*SlotOf(dropped), 0u);
    EXPECT_EQ(*SlotOf(temporary), 0u);
    // The kept array loses only the frame's reference and lives on with the test's one.
    EXPECT_EQ(shared->GetRefCnt(), 1);
    shared->Deref(); // the heap check finds the other two released
}

TEST_F(CSElabInfoCodeTest, ElaborationTimeValuesOfSignalsAndComposites)
{
    CSElabInfo record(nullptr, 0, "values", 4);
    const CSEId value = record.GetNextSignalId(1);
    const CSEId composite = record.GetNextVarId(1, nullptr);
    // Both lookups report through the exit path, which the test kit turns into ExitCalled.
    EXPECT_THROW(CSElabInfo::GetSignalScalar(value), korvantest::ExitCalled);
    EXPECT_TRUE(rttest::Contains(Output(), "Could not find signal for actual"));
    EXPECT_THROW(CSElabInfo::GetCompositeValueById(composite), korvantest::ExitCalled);
    EXPECT_TRUE(rttest::Contains(Output(), "Could not find composite"));
    // An object never elaborated: the same reports, nothing read.
    ClearOutput();
    // A default CSEId stands for an object never given a slot.
    EXPECT_THROW(CSElabInfo::GetSignalScalar(CSEId()), korvantest::ExitCalled);
    EXPECT_THROW(CSElabInfo::GetCompositeValueById(CSEId()), korvantest::ExitCalled);
    EXPECT_TRUE(rttest::Contains(Output(), "Could not find signal for actual"));
    EXPECT_TRUE(rttest::Contains(Output(), "Could not find composite"));

    CSRTArray *array = rttest::Ints({{1, 1, 2}}, {4, 5});
    CSFrameSlot::SetObject(SlotOf(composite), static_cast<CSRTComposite *>(array));
    EXPECT_EQ(CSElabInfo::GetCompositeValueById(composite), array);
    // After marking, the frame owns the slot, and the slot is zeroed. The array stays alive
    // through its own first reference, dropped just below.
    record.MarkComposite(composite); // the frame owns it from now on: cleared
    EXPECT_EQ(*SlotOf(composite), 0u);
    array->Deref();
}

TEST_F(CSElabInfoCodeTest, ADebugBuildRefusesToRunARecordThatDoesNotOwnItsUnit)
{
#ifdef NDEBUG
    GTEST_SKIP() << "checked in debug builds only";
#endif
    auto original = MakeRecord("original", 2);
    // Making a sharing copy installs it for the unit, so the original's program must be refused.
    CSElabInfo copy(*original, 1); // installed instead of the original
    Program p(*original);
    p.Add<CSMiscCode>(CSOp_End);
    EXPECT_THROW(p.Run(), korvantest::ExitCalled);
    EXPECT_TRUE(rttest::Contains(Output(), "the running record does not own its unit"));
    ForgetFailedRun();
}

// ---------------------------------------------------------------------------------------
// The assignment monitor and the values of expressions at elaboration time

// An expression whose code the test gives; it notes the target and mode it was asked for.
class GivenExpr : public CSExpr {
public:
    using Generator = std::function<CSEId(CSElabInfo *, const CSEId *)>;
    // generate builds the expression's code. CodeGen calls it after noting the target and flags it
    // was asked with.
    GivenExpr(const CSType *type, Generator generate)
        : CSExpr(type), m_generate(std::move(generate))
    {
    }
    CSEId CodeGen(CSElabInfo *info, const CSEId *target, int flags) override
    {
        // A null target is noted as a default CSEId.
        askedTarget = target ? *target : CSEId();
        askedMode = flags;
        return m_generate(info, target);
    }
    CSEId askedTarget;
    // askedMode stays -1 until CodeGen is called.
    int askedMode = -1;

private:
    Generator m_generate;
};

// The indexed name prefix(...) (the index does not matter here).
std::unique_ptr<CSExpr> Indexed(CSExpr *prefix)
{
    // The index list is left empty, since only the name path to the prefix is used here.
    return std::make_unique<CSIndexedExpr>(prefix, new CSExprArray);
}

TEST_F(CSElabInfoCodeTest, VariableAssignmentsOutsideSubprogramsWakeTheMonitor)
{
    CSElabInfo arch(nullptr, 0, "arch", 4);
    CSProcedureName procedure("p", nullptr, 0);
    CSElabInfo sub(nullptr, 0, "p", 4);
    // sub is marked as the frame of procedure p, so its own variables and parameters are not
    // monitored.
    sub.SetSubprogram(&procedure);
    CSVariable v("v", nullptr), local("local", nullptr), unelaborated("u", nullptr);
    CSVariableParam param("param", nullptr, CSModeInout);
    CSConstant c("c", nullptr);
    v.SetEId(arch.GetNextVarId(1, &v));
    c.SetEId(arch.GetNextVarId(1, &c));
    local.SetEId(sub.GetNextVarId(1, &local));
    param.SetEId(sub.GetNextVarId(1, &param));
    // The alias names an element of v, so assigning through it must monitor v.
    std::unique_ptr<CSName> alias(
        v.MakeObjectAlias("a", nullptr, Indexed(new CSNameExpr(&v)).release()));

    struct Case {
        const char *what;
        std::unique_ptr<CSExpr> target;
        CSElabInfo *record;
        bool monitored;
    };
    Case cases[] = {
        {"a variable of the instance", std::make_unique<CSNameExpr>(&v), &arch, true},
        {"an element of it", Indexed(new CSNameExpr(&v)), &arch, true},
        {"an element of an element", Indexed(Indexed(new CSNameExpr(&v)).release()), &arch, true},
        {"an alias of an element", std::make_unique<CSNameExpr>(alias.get()), &arch, true},
        {"it, from a subprogram", std::make_unique<CSNameExpr>(&v), &sub, true},
        {"a subprogram's variable", std::make_unique<CSNameExpr>(&local), &sub, false},
        {"a variable parameter", Indexed(new CSNameExpr(&param)), &sub, false},
        {"no variable", std::make_unique<CSNameExpr>(&c), &arch, false},
        {"a variable not elaborated", std::make_unique<CSNameExpr>(&unelaborated), &arch, false},
        {"no name", std::make_unique<GivenExpr>(nullptr, nullptr), &arch, false},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case either appends one ScheduleReaders item or nothing to the record's current
        // stream.
        CSElabInfo::DoVariableAssignMonitor(c.target.get(), c.record);
        CSCodeStream *stream = c.record->GetCodeStream();
        if (!c.monitored) {
            EXPECT_TRUE(stream->IsEmpty());
            continue;
        }
        ASSERT_EQ(stream->GetCount(), 1);
        auto *monitor = dynamic_cast<CSSingleCode *>(stream->GetTail());
        ASSERT_NE(monitor, nullptr);
        EXPECT_EQ(monitor->GetOpcode(), CSOp_ScheduleReaders);
        // The instruction always names the whole variable v, even for element or alias targets.
        EXPECT_EQ(monitor->GetOperand(0), v.GetEId());
        // GenCode empties the stream, so the next case that uses the same record starts with an
        // empty stream.
        c.record->GenCode(); // drops the stream
    }
}

class CSElabInfoValueTest : public kerneltest::KernelTest {
protected:
    // CSRTStack's free blocks are reported as the cached heap blocks the fixture takes into
    // account.
    long CachedHeapBlocks() const override { return CSRTStack::GetFreeBlocks(); }
};

TEST_F(CSElabInfoValueTest, TheSignalOfANameOrOfAnExpressionComputedAtOnce)
{
    kerneltest::DeclKit kit;
    kerneltest::TestType *integer = kit.Integer("integer", INT_MIN, INT_MAX);
    kerneltest::TestType *real = kit.Type("real");
    real->SetKind(CSType::CSTypeReal);
    CSElabInfo record(nullptr, 0, "inst", 4);
    const CSEId value = record.GetNextSignalId(1);
    auto *signal =
        new CSRTSignal(CSRTData_Int, SlotOf(value), nullptr, kit.Signal("s"), integer, nullptr, -1);
    // The signal object sits in the slot before its value, and that is where GetSignalScalar finds
    // it for a name.
    CSRTSetSignalInSlot(SlotOf(value) - 1, signal);
    kerneltest::DeclaredSignal *declared = kit.Signal("s");
    declared->SetEId(value);

    CSNameExpr name(declared);
    EXPECT_EQ(CSElabInfo::GetSignalScalar(&record, &name, nullptr), signal);

    // An expression (a conversion, say) brings value and signal into the temporary.
    for (const kerneltest::TestType *type : {integer, real}) {
        // An item for a real takes 3 slots and one for an integer takes 2.
        const int slots = type == real ? 3 : 2;
        const int depth = -record.GetMaxStackId();
        // The code copies the signal's value into the target and the signal slot before it into
        // the slot before the target.
        GivenExpr actual(type, [&](CSElabInfo *info, const CSEId *target) {
            CSEId before = *target;
            CSElabInfo::IncrementId(before, -1);
            CSEId source = value;
            CSElabInfo::IncrementId(source, -1);
            info->AddCode(new CSCodeUnaryOp(CSOp_Move, *target, value));
            info->AddCode(new CSCodeUnaryOp(CSOp_Move, before, source));
            return *target;
        });
        record.SetCurCodeSection(1); // the code goes to the prolog all the same
        EXPECT_EQ(CSElabInfo::GetSignalScalar(&record, &actual, nullptr), signal);
        EXPECT_EQ(record.GetCurCodeSection(), 1);
        EXPECT_EQ(actual.askedMode, 1) << "with signal references";
        // The item spans -(depth+slots) to -(depth+1). For an integer at depth 0 that is -2 to -1,
        // so the target is -1.
        EXPECT_EQ(actual.askedTarget, CSEId(record.GetCurrentUnit(), -(depth + slots) + 1))
            << "the second slot of a new stack item";
        EXPECT_EQ(-record.GetMaxStackId(), depth) << "the item is released";
        // The generated code was run and cleared from the prolog, not left there for later.
        EXPECT_TRUE(record.IsSectionEmpty(0));
    }
}

// v := 5 in an instance: the monitor object in the slot before v wakes its readers; a
// variable without one wakes nobody.
TEST_F(CSElabInfoValueTest, TheMonitorInstructionWakesTheReadersOfAnAssignedVariable)
{
    kerneltest::DeclKit kit;
    kerneltest::TestType *integer = kit.Integer("integer", INT_MIN, INT_MAX);
    kerneltest::Design design(false);
    CSElabInfo record(nullptr, 0, "inst", 4);
    CSVariable watched("watched", integer), plain("plain", integer);
    watched.SetEId(record.GetNextVarId(1, &watched));
    plain.SetEId(record.GetNextVarId(1, &plain));
    // The monitor signal sits in the slot just before watched. plain has no signal before it.
    auto *monitor = new CSRTSignal(CSRTData_Int, SlotOf(watched.GetEId()), nullptr,
                                   kit.Signal("watched"), integer, nullptr, -1);
    CSRTSetSignalInSlot(SlotOf(watched.GetEId()) - 1, monitor);
    (new kerneltest::Process("reader", [](kerneltest::Process &, int) {}))->AddSensitivity(monitor);
    design.Prepare();
    const DWORD five[] = {5};
    const CSEId constant = record.GetNextConstId(1, five);

    for (CSVariable *assigned : {&plain, &watched}) {
        SCOPED_TRACE(assigned->GetNameStr());
        // Both schedule queues are emptied before each case, so the count below reflects only this
        // assignment.
        CSRTKernel::SchProcs.Clear();
        CSRTKernel::SchNormalProcs.SetSize(0);
        CSNameExpr target(assigned);
        record.AddCode(new CSCodeUnaryOp(CSOp_Move, assigned->GetEId(), constant));
        // The monitor code is appended after the move, so it runs after the new value is stored.
        CSElabInfo::DoVariableAssignMonitor(&target, &record);
        record.ConsumePrologCode();
        EXPECT_EQ(Int(assigned->GetEId()), 5);
        EXPECT_EQ(CSRTKernel::SchNormalProcs.GetSize(), assigned == &watched ? 1 : 0);
    }
}

TEST_F(CSElabInfoValueTest, TheCompositeOfANameOrOfAnExpressionWithAReferenceForTheCaller)
{
    CSElabInfo record(nullptr, 0, "inst", 4);
    CSVariable v("v", nullptr);
    v.SetEId(record.GetNextVarId(1, &v));
    CSRTArray *array = rttest::Ints({{1, 1, 2}}, {4, 5});
    // The frame slot now holds the array's first reference.
    CSFrameSlot::SetObject(SlotOf(v.GetEId()), static_cast<CSRTComposite *>(array));

    CSNameExpr name(&v);
    struct Case {
        const char *what;
        CSExpr *expr;
    };
    // An expression whose value is a temporary of its own, and one that names the variable.
    GivenExpr temporary(nullptr, [&](CSElabInfo *info, const CSEId *) {
        // This variant makes its own stack temporary and shares v's array into it. The temporary's
        // reference must go to the caller.
        const CSEId item = info->GetNextStackId(1);
        info->AddCode(new CSCodeUnaryOp(CSOp_ShareComposite, item, v.GetEId()));
        return item;
    });
    GivenExpr variable(nullptr, [&](CSElabInfo *, const CSEId *) { return v.GetEId(); });
    const Case cases[] = {
        {"a name", &name}, {"a temporary", &temporary}, {"a variable", &variable}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int depth = -record.GetMaxStackId();
        // GetCompositeValue returns the value with one reference for the caller, whether it came
        // from a name, a temporary or the variable's own slot.
        CSRTComposite *value = CSElabInfo::GetCompositeValue(&record, c.expr, nullptr);
        EXPECT_EQ(value, array);
        EXPECT_EQ(array->GetRefCnt(), 2) << "the frame's reference and the caller's";
        EXPECT_EQ(-record.GetMaxStackId(), depth);
        // Slot -1, where the temporary stood, is left zeroed, so its reference was passed on and
        // not kept.
        EXPECT_EQ(*CSElabInfoBase::GetData(record.GetCurrentUnit(), -1), 0u)
            << "a temporary hands its reference over";
        value->Deref();
    }
    // The composite is asked for with mode 0, unlike the signal lookup's mode 1.
    EXPECT_EQ(temporary.askedMode, 0);
    array->Deref();
}

} // namespace
