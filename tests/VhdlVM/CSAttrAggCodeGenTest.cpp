// Code generation of signal and path attributes, of aggregates whose choices repeat at run
// time, and of arrays filled from one scalar, over trees built by the test kits.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "ElabTestKit.h"
#include "Expressions/CSAggregateExpr.h"
#include "Expressions/CSAttrExpr.h"
#include "TestSupport.h"
#include "VhdlTypes/CSAccessType.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSSimException.h"

namespace {

using namespace elabtest;

class CSAttrAggCodeGenTest : public ElabTest {
protected:
    // A constrained array of BIT indexed by NATURAL, with `left` and `right` as an ascending
    // range.
    CSCArrayType *BitVector(const char *name, int left, int right)
    {
        return new CSCArrayType(name, m_region, nullptr, CSSymTable::BitType,
                                treekit::IndexTypes({CSSymTable::NaturalType}),
                                treekit::Ranges({IntRange(CSSymTable::NaturalType, left, right)}));
    }
    // The instructions of the attribute generated without target.
    std::string CodeOf(CSAttrExpr &attribute)
    {
        // Generated code goes into the prolog section. `PrologText()` then returns and drains that
        // text, so each call sees only what was generated since the last call.
        m_record->SetCurCodeSection(CSSection_Prolog);
        // A null target and 0 generate the attribute as a bare value, with no assignment
        // instruction.
        attribute.CodeGen(m_record, nullptr, 0);
        return PrologText();
    }
};

TEST_F(CSAttrAggCodeGenTest, SignalAndPathAttributesReadTheirPrefix)
{
    auto *s = Declare(new CSSignal("s", CSSymTable::BitType, CSGuardNone));
    auto *w = Declare(new CSSignal("w", BitVector("nibble", 0, 3), CSGuardNone));
    Elaborate();
    // Drains the prolog text of the elaboration itself, so the first `CodeOf` returns only the
    // attribute's instruction.
    PrologText();
    // A signal operand prints as "s" followed by its frame slot.
    const std::string sSlot = "s" + std::to_string(s->GetEId().GetSlot());
    const std::string wSlot = "s" + std::to_string(w->GetEId().GetSlot());
    struct Case {
        CSSymbol *prefix;
        CSAttrEnum kind;
        const CSType *type;
        const char *opcode;
        const std::string *operand; // the last operand; none for the path attributes
    };
    // A scalar prefix (s, a BIT) selects the Scalar opcode and a composite prefix (w, a nibble)
    // selects the Composite one. 'PATH_NAME and 'INSTANCE_NAME take no signal operand.
    const Case cases[] = {
        {s, CSAttrEvent, CSSymTable::BooleanType, "EventScalar", &sSlot},
        {w, CSAttrEvent, CSSymTable::BooleanType, "EventComposite", &wSlot},
        {s, CSAttrActive, CSSymTable::BooleanType, "ActiveScalar", &sSlot},
        {w, CSAttrActive, CSSymTable::BooleanType, "ActiveComposite", &wSlot},
        {s, CSAttrLastEvent, CSSymTable::TimeType, "LastEventScalar", &sSlot},
        {w, CSAttrLastActive, CSSymTable::TimeType, "LastActiveComposite", &wSlot},
        {s, CSAttrLastValue, CSSymTable::BitType, "LastValueScalar", &sSlot},
        {w, CSAttrLastValue, w->GetType(), "LastValueComposite", &wSlot},
        {s, CSAttrPathName, CSSymTable::StringType, "PathName", nullptr},
        {w, CSAttrInstanceName, CSSymTable::StringType, "InstanceName", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.opcode);
        CSAttrExpr attribute(c.type, c.prefix, c.kind, nullptr);
        const std::string code = CodeOf(attribute);
        // The opcode is the text before the first blank.
        EXPECT_EQ(code.substr(0, code.find(' ')), c.opcode) << code;
        if (c.operand) {
            // The signal slot is the last word of the line, including its newline.
            EXPECT_EQ(code.substr(code.rfind(' ') + 1), *c.operand + "\n") << code;
        }
        // Exactly one newline, at the end, means exactly one instruction was generated.
        EXPECT_EQ(code.find('\n'), code.size() - 1) << "one instruction: " << code;
    }
}

TEST_F(CSAttrAggCodeGenTest, ActivityAttributesTurnActivityTrackingOn)
{
    auto *s = Declare(new CSSignal("s", CSSymTable::BitType, CSGuardNone));
    Elaborate();
    PrologText();
    // The flag is global, so it is saved and restored to keep other tests unaffected.
    const int saved = CSGlobalActiveAttrUsed;
    for (CSAttrEnum kind : {CSAttrEvent, CSAttrLastEvent, CSAttrActive, CSAttrLastActive}) {
        CSGlobalActiveAttrUsed = 0;
        CSAttrExpr attribute(CSSymTable::BooleanType, s, kind, nullptr);
        CodeOf(attribute);
        // Only 'ACTIVE and 'LAST_ACTIVE set the flag. 'EVENT and 'LAST_EVENT leave it at 0.
        EXPECT_EQ(CSGlobalActiveAttrUsed, kind == CSAttrActive || kind == CSAttrLastActive)
            << CSAttr::AttrToString(kind);
    }
    CSGlobalActiveAttrUsed = saved;
}

// Range attributes read a run-time array (an unconstrained object, a prefix expression, the
// array an access value designates) or the elaborated range data of a subtype; a computed
// REAL range answers by its real forms.
TEST_F(CSAttrAggCodeGenTest, RangeAttributesByPrefix)
{
    CSType *integer = CSSymTable::IntegerType;
    // `word` is unconstrained, so any object of it carries its bounds at run time. `dynamic`
    // constrains it to 0 to `last`, a variable, and `computed` ranges from 0.5 to the variable
    // `high`. Neither range is static.
    auto *word = new CSUCArrayType("word", m_region, nullptr, integer,
                                   treekit::IndexTypes({CSSymTable::NaturalType}));
    auto *toWord = new CSAccessType("word_ptr", m_region, nullptr, word);
    CSVariable *high =
        Variable("high", CSSymTable::RealType, new CSRealLit(CSSymTable::RealType, 2.5));
    auto *computed = new CSRealType(
        "computed", m_region, CSSymTable::RealType,
        Range(CSSymTable::RealType, new CSRealLit(CSSymTable::RealType, 0.5), Ref(high)));
    CSVariable *last = Variable("last", integer, Int(integer, 3));
    auto *dynamic = new CSCArrayType(
        "dynamic", m_region, word, integer, treekit::IndexTypes({CSSymTable::NaturalType}),
        treekit::Ranges({Range(CSSymTable::NaturalType, Int(integer, 0), Ref(last))}));
    CSVariable *w = Variable("w", word);
    auto *toDynamic = new CSAccessType("dynamic_ptr", m_region, nullptr, dynamic);
    CSVariable *pw = Variable("pw", toWord);
    CSVariable *pd = Variable("pd", toDynamic);
    Elaborate();
    // Runs the elaboration prolog so the variables and range data the attributes read exist in the
    // frame.
    RunProlog();
    struct Case {
        const char *what;
        CSAttrExpr *attribute;
        const char *opcodes;
    };
    const CSType *boolean = CSSymTable::BooleanType;
    // Each case lists the opcodes it expects, in order. An access prefix is dereferenced around
    // the array attribute and released afterward. A subtype with a computed range uses the Int or
    // Real range instructions.
    const Case cases[] = {
        {"w'length", new CSAttrExpr(integer, w, CSAttrLength, nullptr), "ArrayLength"},
        {"(w)'high", new CSAttrExpr(integer, static_cast<CSExpr *>(Ref(w)), CSAttrHigh, nullptr),
         "ArrayHigh"},
        {"pw'left", new CSAttrExpr(integer, pw, CSAttrLeft, nullptr),
         "DerefComposite ArrayLeft ReleaseComposite"},
        {"pd'length", new CSAttrExpr(integer, pd, CSAttrLength, nullptr), "LengthInt"},
        {"dynamic'ascending", new CSAttrExpr(boolean, dynamic, CSAttrAscending, nullptr),
         "AscendingInt"},
        {"dynamic'low", new CSAttrExpr(integer, dynamic, CSAttrLow, nullptr), "LowInt"},
        {"computed'high", new CSAttrExpr(CSSymTable::RealType, computed, CSAttrHigh, nullptr),
         "HighReal"},
        {"computed'low", new CSAttrExpr(CSSymTable::RealType, computed, CSAttrLow, nullptr),
         "LowReal"},
        {"computed'ascending", new CSAttrExpr(boolean, computed, CSAttrAscending, nullptr),
         "AscendingReal"},
        {"computed'reverse_range",
         new CSAttrExpr(CSSymTable::RealType, computed, CSAttrReverseRange, nullptr),
         "ReverseRangeReal"},
        // A static triple is its own 'LEFT and 'RANGE.
        {"computed'left", new CSAttrExpr(CSSymTable::RealType, computed, CSAttrLeft, nullptr), ""},
        {"dynamic'range", new CSAttrExpr(integer, dynamic, CSAttrRange, nullptr), ""},
    };
    for (const Case &c : cases) {
        // Each case's attribute is freed at the end of its iteration.
        const std::unique_ptr<CSAttrExpr> owner(c.attribute);
        const std::string code = CodeOf(*c.attribute);
        std::string names;
        // Collects the first word of each line, cut at a blank, a dot or a newline. Three
        // instructions give, for example, "DerefComposite ArrayLeft ReleaseComposite". An empty
        // `code` gives "".
        for (size_t at = 0; at < code.size(); at = code.find('\n', at) + 1)
            names +=
                (names.empty() ? "" : " ") + code.substr(at, code.find_first_of(" .\n", at) - at);
        EXPECT_EQ(names, c.opcodes) << c.what << "\n" << code;
    }
}

// The signal-valued attributes are implicit signals and 'DRIVING is not supported: neither
// reaches the attribute instructions. An implicit signal here is a program check; 'DRIVING
// and 'DRIVING_VALUE, legal VHDL, are a counted error that leaves the elaboration going.
TEST_F(CSAttrAggCodeGenTest, AttributesThatAreNoRunTimeValues)
{
    auto *s = Declare(new CSSignal("s", CSSymTable::BitType, CSGuardNone));
    Elaborate();
    PrologText();
    ClearOutput();
    // 'STABLE is an implicit signal, so it never reaches the attribute code generator. Reaching it
    // is an internal check that exits.
    CSAttrExpr stable(CSSymTable::BooleanType, s, CSAttrStable, nullptr);
    EXPECT_THROW(CodeOf(stable), korvantest::ExitCalled);
    EXPECT_TRUE(rttest::Contains(Output(), "bad attr type")) << Output();
    for (CSAttrEnum kind : {CSAttrDriving, CSAttrDrivingValue}) {
        ClearOutput();
        // Errors are cleared so the count checks this attribute's error alone.
        CSError::ClearErrors();
        CSAttrExpr attribute(CSSymTable::BooleanType, s, kind, nullptr);
        // Generation does not exit: it reports one error and returns.
        EXPECT_NO_THROW(CodeOf(attribute));
        EXPECT_TRUE(rttest::Contains(
            Output(), "Error: CSVHE0122: Attributes 'DRIVING and 'DRIVING_VALUE are not supported"))
            << Output();
        EXPECT_EQ(CSError::GetErrCount(), 1);
    }
}

// A constrained array initialised with (OTHERS => v) gets v in every element without an
// aggregate object.
TEST_F(CSAttrAggCodeGenTest, OthersAloneFillsTheArray)
{
    // A four-bit range, 0 to 3, so OTHERS covers four elements.
    CSCArrayType *nibble = BitVector("nibble", 0, 3);
    auto *aggregate =
        new CSAggregateExpr(new CSAggElementOthers(new CSEnumLit(CSSymTable::BitType, 1)));
    // Match must succeed against the target type before the type is set.
    ASSERT_TRUE(aggregate->Match(nibble, 1));
    aggregate->SetType(nibble);
    auto *s = Declare(new CSSignal("s", nibble, CSGuardNone));
    s->SetDefaultValue(aggregate);
    Elaborate();
    // Runs the prolog and returns the code it ran.
    const std::string code = RunPrologShowing();
    EXPECT_EQ(code.substr(0, code.find(' ')), "CreateFilledArray") << code;
    // No aggregate instruction appears; the array is created already filled.
    EXPECT_EQ(code.find("Agg"), std::string::npos) << code;
    // The object listing shows all four bits set to '1'.
    EXPECT_TRUE(rttest::Contains(Objects(), "s = 1111")) << Objects();
}

// Two computed choices that name one index: the second set reports it, by position.
TEST_F(CSAttrAggCodeGenTest, AChoiceSetTwiceAtRunTimeIsReported)
{
    CSType *integer = CSSymTable::IntegerType;
    // `vec` is indexed 1 to 3 and both choices are `i` = 2. Index 2 is position 1 of the range,
    // which is the number the error message prints.
    auto *vec = new CSCArrayType("vec", m_region, nullptr, integer, treekit::IndexTypes({integer}),
                                 treekit::Ranges({IntRange(integer, 1, 3)}));
    CSVariable *i = Variable("i", integer, Int(integer, 2));
    auto *aggregate = new CSAggregateExpr(new CSAggElementChoice(Ref(i), Int(integer, 7)));
    aggregate->Add(new CSAggElementChoice(Ref(i), Int(integer, 8)));
    aggregate->Add(new CSAggElementOthers(Int(integer, 0)));
    aggregate->SetType(vec);
    aggregate->SetDimension(1);
    // The aggregate expression is freed when the test ends.
    const std::unique_ptr<CSExpr> owner(aggregate);
    Elaborate();
    // Into a slot of the frame, which frees the aggregate left there by the error.
    const CSEId x = m_record->GetNextVarId(1, nullptr);
    // Marking the slot composite is what lets the frame free the half-built aggregate when the
    // error stops the run.
    m_record->MarkComposite(x);
    m_record->SetCurCodeSection(CSSection_Prolog);
    aggregate->CodeGen(m_record, &x, 0);
    // The repeated choice is only detected when the prolog runs, and it surfaces as a simulation
    // exception.
    EXPECT_THROW(RunProlog(), CSSimException);
    EXPECT_TRUE(rttest::Contains(Output(),
                                 "CSSIM0014: Index (1) being assigned multiple times in aggregate"))
        << Output();
}

} // namespace
