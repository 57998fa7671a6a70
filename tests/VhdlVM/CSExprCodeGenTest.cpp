// Code generation of literals, ranges, names, conversions and allocators, and the
// elaboration of declarations (aliases, files, implicit signals, subprograms) and of the
// packages, over trees built by the test kits.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "Common/CSGlobals.h"
#include "ElabTestKit.h"
#include "Expressions/CSAllocator.h"
#include "Expressions/CSAttrExpr.h"
#include "Expressions/CSQualifiedExpr.h"
#include "Expressions/CSTypeConversion.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlStmt/CSStatement.h"
#include "VhdlTypes/CSAccessType.h"
#include "VhdlTypes/CSFileName.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlVM/CSRTAccess.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSRTKernel.h"
#include "VhdlVM/CSSimException.h"

namespace {

using namespace elabtest;

class CSExprCodeGenTest : public ElabTest {
protected:
    // The code of expr generated into a stack item (or without target) of the record.
    std::string CodeOf(CSExpr *expr, bool withTarget, int mode = 0)
    {
        // Code goes into the prolog section because PrologText reads the prolog; without this the
        // code would land in whatever section the record was last set to.
        m_record->SetCurCodeSection(CSSection_Prolog);
        // The target is a fresh stack item of the record, so each call writes to a slot no
        // declaration uses.
        const CSEId target = m_record->GetNextStackId(2);
        // Without a target the expression is passed nullptr and leaves its value where it already
        // is, returning that id instead of moving it.
        expr->CodeGen(m_record, withTarget ? &target : nullptr, mode);
        // PrologText hands back only the code generated since its last call, so each call of
        // CodeOf sees just the code of expr.
        return PrologText();
    }
};

// The shortcuts of constants and ranges, pinned as one prolog: small integers load without
// a constant, two equal literals share one pooled constant, a range down to 0 completes in
// one instruction, and a static range is a constant without code.
TEST_F(CSExprCodeGenTest, PrologOfASmallPackage)
{
    CSType *integer = CSSymTable::IntegerType;
    const char *names[] = {"m1", "zero", "one", "two", "three"};
    // Each value is named by shifting it into the array, so -1 is "m1", 0 is "zero" and 3 is
    // "three".
    for (int value = -1; value <= 3; ++value)
        Variable(names[value + 1], integer, Int(integer, value));
    Variable("four", integer, Int(integer, 4));
    Variable("again", integer, Int(integer, 4));
    CSVariable *high = Variable("high", integer, Int(integer, 7));
    // The left bound is a variable, so this range is not static and needs code; the golden prolog
    // pins that it takes one instruction.
    new CSIntegerType("down", m_region, integer,
                      Range(integer, Ref(high), Int(integer, 0), CSRangeDownTo));
    // Both bounds are literals, so this range is static and becomes a constant without code.
    new CSIntegerType("byte_range", m_region, integer, IntRange(integer, 7, 0, CSRangeDownTo));
    Elaborate();
    // A loop range of literals with a target, and the same range without one.
    CSRangeExpr *loop = IntRange(integer, 7, 0, CSRangeDownTo);
    // The loop range gets a variable of the record as its target.
    const CSEId loopRange = m_record->GetNextVarId(3, nullptr);
    loop->CodeGen(m_record, &loopRange, 0);
    const CSEId constant = loop->CodeGen(m_record, nullptr, 0);
    // The range belongs to no tree, so the test frees it itself.
    delete loop;
    EXPECT_TRUE(CSElabInfo::IsConstant(constant));

    // The whole prolog, from the declarations and the two loop ranges, is compared with the golden
    // file.
    treekit::ExpectGolden(PrologText(), "elab/small_package_prolog.txt");
}

TEST_F(CSExprCodeGenTest, NamesByTypeAndMode)
{
    CSEnumType *color = EnumType("color", {"red", "green"});
    auto *word = new CSUCArrayType("word", m_region, nullptr, CSSymTable::BitType,
                                   treekit::IndexTypes({CSSymTable::NaturalType}));
    CSVariable *i = Variable("i", CSSymTable::IntegerType);
    CSVariable *c = Variable("c", color);
    CSVariable *r = Variable("r", CSSymTable::RealType);
    CSVariable *t = Variable("t", CSSymTable::TimeType);
    auto *s = Declare(new CSSignal("s", CSSymTable::IntegerType, CSGuardNone));
    auto *w = Declare(new CSSignal("w", word, CSGuardNone));
    Elaborate();
    // Discards the elaboration's prolog, so each case below sees only its own code.
    PrologText();
    struct Case {
        CSName *name;
        int mode;
        const char *opcode;
    };
    // The opcode depends on the kind of value and on the mode. Scalars of one word load, REAL and
    // TIME move two words, and composites use composite moves. Signals under modes 1 and 3 copy or
    // drive instead.
    const Case cases[] = {
        {i, 0, "Load"},
        {c, 0, "Load"},
        {r, 0, "Move2"},
        {t, 0, "Move2"},
        {w, 0, "CompositeMove"},
        {s, 1, "CopySignalPair"},
        {w, 1, "CompositeMoveClear"},
        {i, 2, "Load"},
        {w, 2, "CopyComposite"},
        {s, 3, "DriveInt"},
        {w, 3, "AssignComposite"},
        {r, 2, "Move2"},
    };
    for (const Case &c : cases) {
        // Names the case in any failure, for example "w mode 3".
        SCOPED_TRACE(std::string(c.name->GetNameStr()) + " mode " + std::to_string(c.mode));
        CSNameExpr name(c.name);
        const std::string code = CodeOf(&name, true, c.mode);
        // Only the instruction name before the first blank is compared, so operand slots do not
        // matter.
        EXPECT_EQ(code.substr(0, code.find(' ')), c.opcode);
    }
    // A null transaction names the signal twice; without target the name is its object.
    CSNameExpr signal(s);
    m_record->SetCurCodeSection(CSSection_Prolog);
    // A null target under mode 3 makes a null transaction, whose instruction names the signal's
    // slot as both operands.
    signal.CodeGen(m_record, &CSEId::NullId, 3);
    const std::string slot = std::to_string(s->GetEId().GetSlot());
    EXPECT_EQ(PrologText(), "DriveNull s" + slot + ", s" + slot + "\n");
    CSNameExpr plain(i);
    EXPECT_EQ(plain.CodeGen(m_record, nullptr, 0), i->GetEId());
    EXPECT_EQ(PrologText(), "");
    // A list: each item where its value is, in order, without code.
    CSExprArray list;
    list.Add(Ref(r));
    list.Add(Int(CSSymTable::IntegerType, 40));
    // Each item yields the id where its value already is, in list order: the variable's own id,
    // and a pooled constant for the literal 40.
    const std::vector<CSEId> ids = list.CodeGen(m_record);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], r->GetEId());
    EXPECT_TRUE(CSElabInfo::IsConstant(ids[1]));
    EXPECT_EQ(vmtest::Int(ids[1]), 40);
    EXPECT_EQ(PrologText(), "");
}

TEST_F(CSExprCodeGenTest, ConversionsConvertAndCheckWhereTheValueMayLeaveItsType)
{
    CSType *integer = CSSymTable::IntegerType;
    // small is 0 TO 9, narrower than INTEGER, so converting k into it must check the value.
    CSIntegerType *small = IntSubtype("small", integer, 0, 9);
    CSVariable *r = Variable("r", CSSymTable::RealType);
    // NATURAL lies within INTEGER, so integer(n) needs only the load, with no check.
    CSVariable *n = Variable("n", CSSymTable::NaturalType);
    CSVariable *time = Variable("x", CSSymTable::TimeType);
    CSVariable *k = Variable("k", integer);
    Elaborate();
    PrologText();
    struct Case {
        const char *name;
        const CSType *to;
        CSName *operand;
        const char *opcodes;
    };
    // Each entry lists the opcodes in order. A change of representation converts first: real to
    // integer, integer to real, integer to the 64-bit TIME. A check follows only where the value
    // may leave the target type. time(x) is a plain two-word move.
    const Case cases[] = {
        {"integer(r)", integer, r, "RealToInt CheckValue"},
        {"integer(n)", integer, n, "Load"},
        {"small(k)", small, k, "Load CheckValue"},
        {"real(k)", CSSymTable::RealType, k, "IntToReal CheckValueReal"},
        {"time(x)", CSSymTable::TimeType, time, "Move2"},
        {"time(k)", CSSymTable::TimeType, k, "IntToBigInt CheckValuePhys"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CSTypeConversion conversion(c.to, Ref(c.operand));
        std::istringstream lines(CodeOf(&conversion, true));
        std::string opcodes;
        // The name of each instruction, short or long (types of STANDARD lie in the
        // packages' record).
        for (std::string line; std::getline(lines, line);)
            opcodes += (opcodes.empty() ? "" : " ") + line.substr(0, line.find_first_of(" ."));
        EXPECT_EQ(opcodes, c.opcodes);
    }
}

// Array conversions and qualified expressions, each the value of a constant x: a
// constrained mark gives the value its bounds once the lengths match; a conversion to an
// unconstrained type keeps the operand's bounds, checked at run time against the target's
// index subtype only where the operand's subtype does not keep them within it.
TEST_F(CSExprCodeGenTest, ArrayValuesTakeTheBoundsOfAConstrainedMarkAndKeepTheirOwnOtherwise)
{
    CSType *natural = CSSymTable::NaturalType;
    CSType *integer = CSSymTable::IntegerType;
    struct Region {
        CSUCArrayType *word, *byInt; // natural, integer RANGE <>
        CSCArrayType *nibble;        // word(3 DOWNTO 0)
        CSVariable *up, *below;      // by_int(5 TO 8), by_int(-3 TO 0)
        CSVariable *pair, *low;      // word(0 TO 1), word(0 TO 3)
        CSVariable *moved;           // by_int(first TO 8), first a variable of value 5
    };
    const auto declare = [&] {
        const auto array = [&](const char *name, CSUCArrayType *parent, CSType *index, int left,
                               int right, CSRangeDir direction) {
            return new CSCArrayType(name, m_region, parent, CSSymTable::BitType,
                                    treekit::IndexTypes({index}),
                                    treekit::Ranges({IntRange(index, left, right, direction)}));
        };
        const auto bits = [](const CSType *type, const char *text) {
            // The literal's length is the text's length, so "1100" gives four elements.
            return new CSStringLit(type, text, static_cast<int>(std::strlen(text)));
        };
        Region r;
        r.word = new CSUCArrayType("word", m_region, nullptr, CSSymTable::BitType,
                                   treekit::IndexTypes({natural}));
        r.byInt = new CSUCArrayType("by_int", m_region, nullptr, CSSymTable::BitType,
                                    treekit::IndexTypes({integer}));
        r.nibble = array("nibble", r.word, natural, 3, 0, CSRangeDownTo);
        CSCArrayType *upward = array("upward", r.byInt, integer, 5, 8, CSRangeTo);
        CSCArrayType *negative = array("negative", r.byInt, integer, -3, 0, CSRangeTo);
        CSCArrayType *two = array("two", r.word, natural, 0, 1, CSRangeTo);
        CSCArrayType *four = array("four", r.word, natural, 0, 3, CSRangeTo);
        r.up = Variable("up", upward, bits(upward, "1100"));
        r.below = Variable("below", negative, bits(negative, "0111"));
        r.pair = Variable("pair", two, bits(two, "10"));
        r.low = Variable("low", four, bits(four, "0110"));
        CSVariable *first = Variable("first", integer, Int(integer, 5));
        auto *shifted = new CSCArrayType(
            "shifted", m_region, r.byInt, CSSymTable::BitType, treekit::IndexTypes({integer}),
            treekit::Ranges({Range(integer, Ref(first), Int(integer, 8))}));
        r.moved = Variable("moved", shifted);
        return r;
    };
    const struct Case {
        const char *what;
        std::function<CSExpr *(const Region &)> value;
        // The direction is printed as GetDir's integer. In these cases that is -1 for DOWNTO, as
        // in "3 -1 0", and 1 for TO, as in "5 1 8".
        const char *outcome; // "left direction right elements", or the run-time error
        bool indexChecked;
    } cases[] = {
        {"to a constrained subtype",
         [](const Region &r) { return new CSTypeConversion(r.nibble, Ref(r.up)); }, "3 -1 0 1100",
         false},
        {"a nested conversion",
         [](const Region &r) {
             // The inner conversion gives the elements the bounds 3 DOWNTO 0. Converting that to
             // the unconstrained by_int keeps them.
             return new CSTypeConversion(r.byInt, new CSTypeConversion(r.nibble, Ref(r.below)));
         },
         "3 -1 0 0111", false},
        {"a qualified expression",
         [](const Region &r) { return new CSQualifiedExpr(r.nibble, Ref(r.low)); }, "3 -1 0 0110",
         false},
        {"bounds that the operand's subtype keeps in natural",
         [](const Region &r) { return new CSTypeConversion(r.word, Ref(r.up)); }, "5 1 8 1100",
         false},
        {"bounds of a subtype known at run time",
         [](const Region &r) { return new CSTypeConversion(r.word, Ref(r.moved)); }, "5 1 8 0000",
         true},
        {"bounds outside natural",
         [](const Region &r) { return new CSTypeConversion(r.word, Ref(r.below)); }, "CSSIM0000",
         true},
        {"a conversion of another length",
         [](const Region &r) { return new CSTypeConversion(r.nibble, Ref(r.pair)); }, "CSSIM0005",
         false},
        {"a qualified expression of another length",
         [](const Region &r) { return new CSQualifiedExpr(r.nibble, Ref(r.pair)); }, "CSSIM0005",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh tree and record, so the constants x of different cases do
        // not meet.
        Restart();
        CSExpr *value = c.value(declare());
        // x takes the base type of the value's type, so its bounds come only from the value, not
        // from a constrained declaration.
        CSConstant *x = Constant("x", value->GetType()->GetBaseType(), value);
        Elaborate();
        // An outcome starting with "CSSIM" is the run-time error code expected in the output when
        // the prolog throws.
        if (std::strncmp(c.outcome, "CSSIM", 5) == 0) {
            EXPECT_THROW(RunProlog(), CSSimException);
            EXPECT_TRUE(rttest::Contains(Output(), c.outcome)) << Output();
            continue;
        }
        const std::string prolog = RunPrologShowing();
        // An ArrayRange instruction must be in the prolog exactly where the case expects a
        // run-time check of the bounds against the index subtype.
        EXPECT_EQ(prolog.find("ArrayRange") != std::string::npos, c.indexChecked) << prolog;
        // The constant's array is read straight from its frame slot, so the bounds checked are
        // those the value really has.
        const auto *array = CSFrameSlot::GetObject<CSRTArray>(vmtest::SlotOf(x->GetEId()));
        ASSERT_NE(array, nullptr);
        const CSRTRange &range = array->GetRange()[0];
        const std::string objects = Objects();
        const std::string elements = objects.substr(objects.rfind("x = ") + 4);
        EXPECT_EQ(std::to_string(range.GetLeft()) + " " + std::to_string(range.GetDir()) + " " +
                      std::to_string(range.GetRight()) + " " + elements,
                  std::string(c.outcome) + "\n");
    }
}

TEST_F(CSExprCodeGenTest, AnAllocatorWithoutValueAllocatesTheDefaultObject)
{
    // digit is 3 TO 9, so its default value is 3, which the prolog loads with LoadThree.
    CSIntegerType *digit = IntSubtype("digit", CSSymTable::IntegerType, 3, 9);
    auto *pointer = new CSAccessType("digit_ptr", m_region, nullptr, digit);
    CSVariable *p = Variable("p", pointer, new CSAllocator(pointer, digit));
    // q has no initial value, so the access variable starts as null, loaded as zero.
    CSVariable *q = Variable("q", pointer);
    Elaborate();
    const std::string prolog = RunPrologShowing();
    EXPECT_NE(prolog.find("LoadThree s-"), std::string::npos) << prolog;
    EXPECT_NE(prolog.find("NewInt s" + std::to_string(p->GetEId().GetSlot())), std::string::npos)
        << prolog;
    EXPECT_NE(prolog.find("LoadZero s" + std::to_string(q->GetEId().GetSlot())), std::string::npos)
        << prolog;
    EXPECT_EQ(Objects(), "p = ACCESS\nq = null\n");
    // Frees the object that p's allocator made on the run-time heap.
    CSRTAccess::Deallocate(*vmtest::SlotOf(p->GetEId()));
}

// A string or bit-string literal left by folding (a concatenation of literals, say) is
// the array of its characters, built as the aggregate the analyser makes of one.
TEST_F(CSExprCodeGenTest, AStringLiteralIsTheArrayOfItsCharacters)
{
    auto *nibble =
        new CSCArrayType("nibble", m_region, nullptr, CSSymTable::BitType,
                         treekit::IndexTypes({CSSymTable::NaturalType}),
                         treekit::Ranges({IntRange(CSSymTable::NaturalType, 3, 0, CSRangeDownTo)}));
    // The length 8 is the length of "hi there".
    Constant("greeting", CSSymTable::StringType,
             new CSStringLit(CSSymTable::StringType, "hi there", 8));
    Constant("bits", nibble, new CSStringLit(nibble, "1010", 4));
    Elaborate();
    RunProlog();
    // The dump lists the objects in declaration order, each with its characters.
    EXPECT_EQ(Objects(), "greeting = hi there\nbits = 1010\n");
}

// ---------------------------------------------------------------------------------------
// Declarations

TEST_F(CSExprCodeGenTest, ObjectAliasesShareTheirTargetOrViewIt)
{
    auto *word = new CSUCArrayType("word", m_region, nullptr, CSSymTable::BitType,
                                   treekit::IndexTypes({CSSymTable::NaturalType}));
    auto *byte = new CSCArrayType(
        "byte", m_region, word, CSSymTable::BitType, treekit::IndexTypes({CSSymTable::NaturalType}),
        treekit::Ranges({IntRange(CSSymTable::NaturalType, 7, 0, CSRangeDownTo)}));
    auto *upward = new CSCArrayType("upward", m_region, word, CSSymTable::BitType,
                                    treekit::IndexTypes({CSSymTable::NaturalType}),
                                    treekit::Ranges({IntRange(CSSymTable::NaturalType, 0, 7)}));
    CSVariable *data = Variable("data", byte);
    CSVariable *count = Variable("count", CSSymTable::IntegerType, Int(nullptr, 5));
    CSName *same = Declare(data->MakeObjectAlias("same", byte, Ref(data)));
    // upward has the bounds 0 TO 7 while byte has 7 DOWNTO 0. This alias therefore gets a slot of
    // its own, holding a view that MakeAlias builds.
    CSName *low = Declare(data->MakeObjectAlias("low", upward, Ref(data)));
    CSName *tally = Declare(count->MakeObjectAlias("tally", CSSymTable::IntegerType, Ref(count)));
    // The alias names a conversion rather than an object, so it becomes a special alias with a
    // null id.
    CSName *scaled =
        Declare(count->MakeObjectAlias("scaled", CSSymTable::IntegerType,
                                       new CSTypeConversion(CSSymTable::IntegerType, Ref(count))));
    Elaborate();

    EXPECT_EQ(same->GetEId(), data->GetEId()) << "the same subtype is the object itself";
    EXPECT_EQ(tally->GetEId(), count->GetEId());
    EXPECT_NE(low->GetEId(), data->GetEId());
    EXPECT_TRUE(scaled->IsSpecialAlias()) << "a scalar part has no slot of its own";
    EXPECT_TRUE(scaled->GetEId().IsNull());
    const std::string prolog = RunPrologShowing();
    EXPECT_NE(prolog.find("MakeAlias s" + std::to_string(low->GetEId().GetSlot())),
              std::string::npos)
        << prolog;
    const auto *view = CSFrameSlot::GetObject<CSRTArray>(vmtest::SlotOf(low->GetEId()));
    ASSERT_NE(view, nullptr);
    // The view covers all 8 elements of data and shows them under the alias's ascending bounds.
    EXPECT_EQ(view->GetSize(), 8);
    EXPECT_TRUE(rttest::Is(view->GetRange()[0], 0, 1, 7)) << "the view has the alias's bounds";
    // A use of the special alias is the use of its target.
    CSNameExpr use(static_cast<CSName *>(scaled));
    // A variable of the record is the target that the special alias's use loads into.
    const CSEId target = m_record->GetNextVarId(1, nullptr);
    m_record->SetCurCodeSection(CSSection_Prolog);
    use.CodeGen(m_record, &target, 0);
    // The load reads count's own slot, so no code or slot exists for the alias itself.
    EXPECT_EQ(PrologText(), "Load s" + std::to_string(target.GetSlot()) + ", s" +
                                std::to_string(count->GetEId().GetSlot()) + "\n");
}

// A STRING value that the test puts into a frame slot of the record.
class StringValue : public CSExpr {
public:
    StringValue(const CSType *type, std::string text) : CSExpr(type), m_text(std::move(text)) {}
    // The target and mode are ignored: the value always goes into a new variable slot, whose id is
    // returned.
    CSEId CodeGen(CSElabInfo *info, const CSEId *, int) override
    {
        const CSEId id = info->GetNextVarId(1, nullptr);
        // The slot is marked composite before an object is put into it, so the record treats it as
        // holding a run-time object.
        info->MarkComposite(id);
        CSFrameSlot::SetObject(CSElabInfoBase::GetData(id), rttest::Bytes(m_text));
        return id;
    }

private:
    std::string m_text;
};

TEST_F(CSExprCodeGenTest, FilesAreMadeAndOpenedAtElaboration)
{
    const std::string path =
        ::testing::TempDir() + "elab_file_" + std::to_string(::getpid()) + ".txt";
    std::remove(path.c_str());
    auto *text = new CSFileType("text", m_region, nullptr, CSSymTable::StringType);
    auto *unopened = Declare(new CSFileName("unopened", text));
    auto *written = Declare(new CSFileName("written", text));
    auto *openKind = static_cast<CSType *>(
        CSLibraries::FindUnit("std", "standard")->GetSymbolTable()->LookupHere("file_open_kind"));
    ASSERT_NE(openKind, nullptr);
    written->SetOpenKind(new CSEnumLit(openKind, 1)); // WRITE_MODE
    written->SetFileName(new StringValue(CSSymTable::StringType, path));
    Elaborate();
    const std::string prolog = RunPrologShowing();
    const std::string u = std::to_string(unopened->GetEId().GetSlot());
    const std::string f = std::to_string(written->GetEId().GetSlot());
    // A file without name or mode is only made. The named one is made and opened from the slot of
    // its name in the same instruction.
    EXPECT_NE(prolog.find("FileNew s" + u + "\n"), std::string::npos) << prolog;
    EXPECT_NE(prolog.find("FileNewNamed s" + f + ", s"), std::string::npos) << prolog;
    EXPECT_EQ(Objects(), "unopened = FILE\nwritten = FILE\n");
    EXPECT_TRUE(std::ifstream(path).good()) << "the file was opened for writing";
    CSRTKernel::Cleanup();
    std::remove(path.c_str());
}

TEST_F(CSExprCodeGenTest, ImplicitSignalsAttachToTheirPrefix)
{
    auto *clock = Declare(new CSSignal("clock", CSSymTable::BitType, CSGuardNone));
    // STABLE takes a delay of 5, while QUIET and DELAYED take none.
    auto *delay = new CSPhysicalLit(CSSymTable::TimeType, 5);
    auto *stable = Declare(
        new CSImplicitSignal("stable", CSSymTable::BooleanType, CSAttrStable, Ref(clock), delay));
    auto *quiet = Declare(
        new CSImplicitSignal("quiet", CSSymTable::BooleanType, CSAttrQuiet, Ref(clock), nullptr));
    Declare(
        new CSImplicitSignal("delayed", CSSymTable::BitType, CSAttrDelayed, Ref(clock), nullptr));
    Elaborate();
    const std::string prolog = PrologText();
    const std::string clockSlot = std::to_string(clock->GetEId().GetSlot());
    int attached = 0;
    std::istringstream lines(prolog);
    for (std::string line; std::getline(lines, line);) {
        // Only lines starting with AttachImplicit are counted; rfind from position 0 tests for the
        // prefix.
        if (line.rfind("AttachImplicit", 0) != 0)
            continue;
        ++attached;
        // The first attach must be STABLE's and the second QUIET's, in declaration order. Each
        // names its own signal's slot after the immediate pinned for it.
        const CSName *owner = attached == 1 ? stable : quiet;
        const std::string head = "AttachImplicit #" + std::to_string(attached == 1 ? 18 : 19) +
                                 ", s" + std::to_string(owner->GetEId().GetSlot()) + ", ";
        EXPECT_EQ(line.substr(0, head.size()), head);
    }
    EXPECT_EQ(attached, 2) << "DELAYED attaches nothing\n" << prolog;
    // The prefix clock is copied as a signal pair into a stack item before it is attached.
    EXPECT_NE(prolog.find("CopySignalPair s-"), std::string::npos) << "the prefix as a signal";
    EXPECT_NE(prolog.find(", s" + clockSlot), std::string::npos) << prolog;
}

TEST_F(CSExprCodeGenTest, SubprogramsGetARecordAndTheirEnd)
{
    auto *text = new CSFileType("text", m_region, nullptr, CSSymTable::StringType);
    // Each subprogram has a region of its own under the package's.
    auto regionOf = [this] {
        auto *scope = new CSSymTable(nullptr, nullptr);
        m_region->AddChild(scope);
        return scope;
    };
    auto *function = Declare(new CSFunctionName("f", regionOf(), 1, 0));
    function->SetReturnType(CSSymTable::RealType);
    function->AddStatements(new CSStatementArray);
    CSSymTable *procedureRegion = regionOf();
    auto *procedure = Declare(new CSProcedureName("p", procedureRegion, 0));
    // The file log is declared inside the procedure's region, so it belongs to the procedure's
    // record.
    treekit::Declare(procedureRegion, new CSFileName("log", text));
    procedure->AddStatements(new CSStatementArray);
    // Declared where the walk does not pass (as a subprogram the walk skips): its record
    // is made when a call asks for its unit.
    auto *lazy = treekit::Declare(regionOf(), new CSProcedureName("lazy", regionOf(), 0));
    lazy->AddStatements(new CSStatementArray);
    Elaborate();

    EXPECT_GE(function->GetElabUnit(), 0);
    // A function returning REAL has its id at slot -2 of its unit, per the expected message.
    EXPECT_EQ(function->GetEId(), CSEId(function->GetElabUnit(), -2)) << "a 64-bit result";
    EXPECT_EQ(procedure->GetEId(), CSEId(procedure->GetElabUnit(), 0));
    auto endOf = [](const CSProcedureName *subprogram) {
        // The code checked is that of the record that is parent of the subprogram's unit.
        const CSElabInfo *record =
            CSElabInfoBase::GetElabInfo(subprogram->GetElabUnit())->GetParent();
        const short *code = record->GetCombinedCode();
        int words = 0;
        // Counts the code words up to the sentinel, so Instructions disassembles exactly the
        // subprogram's code.
        while (code[words] != CSOp_Sentinel)
            ++words;
        return Instructions(code, words);
    };
    // The function has no statements, so running into its end is a BadReturn.
    EXPECT_EQ(endOf(function), "BadReturn\nEnd\n");
    // The file is made at the start and deleted before Return, here in slot 0 as the procedure's
    // first object.
    EXPECT_EQ(endOf(procedure), "FileNew s0\nFileDelete s0\nReturn\nEnd\n")
        << "the procedure's file is closed at its end";
    // Before anything asks, the lazy procedure has no unit.
    EXPECT_LT(lazy->GetElabUnit(), 0);
    // GetElabUnitId makes the record on demand and returns its unit.
    const int unit = lazy->GetElabUnitId();
    EXPECT_GE(unit, 0);
    EXPECT_EQ(lazy->GetEId(), CSEId(unit, 0));
    EXPECT_EQ(endOf(lazy), "Return\nEnd\n");
    // Asking again returns the same unit, so the record is made once.
    EXPECT_EQ(lazy->GetElabUnitId(), unit) << "made once";
}

// ---------------------------------------------------------------------------------------
// The objects of a region as the debug dump shows them

TEST_F(CSExprCodeGenTest, TheDumpShowsEveryObjectWithItsValue)
{
    CSType *integer = CSSymTable::IntegerType;
    CSEnumType *color = EnumType("color", {"red", "green", "blue"});
    auto *byte =
        new CSCArrayType("byte", m_region, nullptr, CSSymTable::BitType,
                         treekit::IndexTypes({CSSymTable::NaturalType}),
                         treekit::Ranges({IntRange(CSSymTable::NaturalType, 3, 0, CSRangeDownTo)}));
    Constant("width", integer, Int(integer, 8));
    Constant("hue", color, new CSEnumLit(color, 2));
    Variable("ratio", CSSymTable::RealType, new CSRealLit(CSSymTable::RealType, 0.25));
    Variable("delay", CSSymTable::TimeType, new CSPhysicalLit(CSSymTable::TimeType, 1500));
    Variable("bits", byte);
    Declare(new CSSignal("ready", CSSymTable::BitType, CSGuardNone));
    Elaborate();
    RunProlog();
    // The dump of all six objects with their values is compared with the golden file.
    treekit::ExpectGolden(Objects(), "elab/dump_of_objects.txt");
}

} // namespace
