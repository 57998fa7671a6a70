// Code generation of signal and path attributes, of aggregates whose choices repeat at run
// time, and of arrays filled from one scalar, over trees built by the test kits.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Common/CSGlobals.h"
#include "ElabTestKit.h"
#include "Expressions/CSAggregateExpr.h"
#include "Expressions/CSAttrExpr.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlVM/CSRTArray.h"
#include "VhdlVM/CSSimException.h"

namespace {

using namespace elabtest;

class CSAttrAggCodeGenTest : public ElabTest {
protected:
    CSCArrayType *BitVector(const char *name, int left, int right)
    {
        return new CSCArrayType(name, m_region, nullptr, CSSymTable::BitType,
                                treekit::IndexTypes({CSSymTable::NaturalType}),
                                treekit::Ranges({IntRange(CSSymTable::NaturalType, left, right)}));
    }
    // The instructions of the attribute generated without target.
    std::string CodeOf(CSAttrExpr &attribute)
    {
        m_record->SetCurCodeSection(CSSection_Prolog);
        attribute.CodeGen(m_record, nullptr, 0);
        return PrologText();
    }
};

TEST_F(CSAttrAggCodeGenTest, SignalAndPathAttributesReadTheirPrefix)
{
    auto *s = Declare(new CSSignal("s", CSSymTable::BitType, CSGuardNone));
    auto *w = Declare(new CSSignal("w", BitVector("nibble", 0, 3), CSGuardNone));
    Elaborate();
    PrologText();
    const std::string sSlot = "s" + std::to_string(s->GetEId().GetSlot());
    const std::string wSlot = "s" + std::to_string(w->GetEId().GetSlot());
    struct Case {
        CSSymbol *prefix;
        CSAttrEnum kind;
        const CSType *type;
        const char *opcode;
        const std::string *operand; // the last operand; none for the path attributes
    };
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
        EXPECT_EQ(code.substr(0, code.find(' ')), c.opcode) << code;
        if (c.operand)
            EXPECT_EQ(code.substr(code.rfind(' ') + 1), *c.operand + "\n") << code;
        EXPECT_EQ(code.find('\n'), code.size() - 1) << "one instruction: " << code;
    }
}

TEST_F(CSAttrAggCodeGenTest, ActivityAttributesTurnActivityTrackingOn)
{
    auto *s = Declare(new CSSignal("s", CSSymTable::BitType, CSGuardNone));
    Elaborate();
    PrologText();
    const int saved = CSGlobalActiveAttrUsed;
    for (CSAttrEnum kind : {CSAttrEvent, CSAttrLastEvent, CSAttrActive, CSAttrLastActive}) {
        CSGlobalActiveAttrUsed = 0;
        CSAttrExpr attribute(CSSymTable::BooleanType, s, kind, nullptr);
        CodeOf(attribute);
        EXPECT_EQ(CSGlobalActiveAttrUsed, kind == CSAttrActive || kind == CSAttrLastActive)
            << CSAttr::AttrToString(kind);
    }
    CSGlobalActiveAttrUsed = saved;
}

// A constrained array initialised with (OTHERS => v) gets v in every element without an
// aggregate object.
TEST_F(CSAttrAggCodeGenTest, OthersAloneFillsTheArray)
{
    CSCArrayType *nibble = BitVector("nibble", 0, 3);
    auto *aggregate =
        new CSAggregateExpr(new CSAggElementOthers(new CSEnumLit(CSSymTable::BitType, 1)));
    ASSERT_TRUE(aggregate->Match(nibble, 1));
    aggregate->SetType(nibble);
    auto *s = Declare(new CSSignal("s", nibble, CSGuardNone));
    s->SetDefaultValue(aggregate);
    Elaborate();
    const std::string code = RunPrologShowing();
    EXPECT_EQ(code.substr(0, code.find(' ')), "CreateFilledArray") << code;
    EXPECT_EQ(code.find("Agg"), std::string::npos) << code;
    EXPECT_TRUE(rttest::Contains(Objects(), "s = 1111")) << Objects();
}

// Two computed choices that name one index: the second set reports it, by position.
TEST_F(CSAttrAggCodeGenTest, AChoiceSetTwiceAtRunTimeIsReported)
{
    CSType *integer = CSSymTable::IntegerType;
    auto *vec = new CSCArrayType("vec", m_region, nullptr, integer, treekit::IndexTypes({integer}),
                                 treekit::Ranges({IntRange(integer, 1, 3)}));
    CSVariable *i = Variable("i", integer, Int(integer, 2));
    auto *aggregate = new CSAggregateExpr(new CSAggElementChoice(Ref(i), Int(integer, 7)));
    aggregate->Add(new CSAggElementChoice(Ref(i), Int(integer, 8)));
    aggregate->Add(new CSAggElementOthers(Int(integer, 0)));
    aggregate->SetType(vec);
    aggregate->SetDimension(1);
    const std::unique_ptr<CSExpr> owner(aggregate);
    Elaborate();
    // Into a slot of the frame, which frees the aggregate left there by the error.
    const CSEId x = m_record->GetNextVarId(1, nullptr);
    m_record->MarkComposite(x);
    m_record->SetCurCodeSection(CSSection_Prolog);
    aggregate->CodeGen(m_record, &x, 0);
    EXPECT_THROW(RunProlog(), CSSimException);
    EXPECT_TRUE(rttest::Contains(Output(),
                                 "CSSIM0014: Index (1) being assigned multiple times in aggregate"))
        << Output();
}

} // namespace
