// Attribute specifications: which store answers, ports, design-unit names, labels not yet
// declared, printing and copying.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "SymbolTestKit.h"
#include "VhdlBase/CSAttrStore.h"

using symkit::TestIntExpr;
using symkit::TestObject;
using symkit::TestType;

namespace {

// The stores below target the global Others and All symbols, so SetUp points CSSymTable at this
// fixture's special symbols. TearDown clears the pointers, because the unique_ptr members are
// destroyed after TearDown and would otherwise leave them dangling for the next test.
class AttrSpecs : public ::testing::Test {
protected:
    void SetUp() override
    {
        CSSymTable::Others = others.get();
        CSSymTable::All = all.get();
    }
    void TearDown() override
    {
        CSSymTable::Others = nullptr;
        CSSymTable::All = nullptr;
    }
    std::unique_ptr<CSSymbol> others{CSSymbol::MakeSpecialSymbol("others")};
    std::unique_ptr<CSSymbol> all{CSSymbol::MakeSpecialSymbol("all")};
    TestType intType{"integer"};
    CSAttrName a{"a", &intType};
    CSAttrName b{"b", &intType};
};

// The store for b comes first, so a lookup of a has to skip it. Lookups answer with the first
// matching store in insertion order.
TEST_F(AttrSpecs, TheFirstStoreThatAnswersWins)
{
    TestObject s("s", &intType, CSTagSignal);
    TestObject port("p", &intType, CSTagSignal, true);
    CSAttrValues values;
    values.Add(new CSAttrStore(&b, &s, new TestIntExpr(0), CSTagSignal));
    values.Add(new CSAttrStore(&a, all.get(), new TestIntExpr(1), CSTagSignal));
    values.Add(new CSAttrStore(&a, &s, new TestIntExpr(2), CSTagSignal));
    values.Add(new CSAttrStore(&a, &port, new TestIntExpr(3), CSTagSignal));

    // For s, the ALL store at index 1 precedes the store naming s at index 2, so the class-wide
    // one answers.
    EXPECT_EQ(values.Lookup(&s, &a), values.GetAt(1));    // class-wide before the named one
    // For the port, the ALL store is passed over and only the store that names the port (index 3)
    // answers.
    EXPECT_EQ(values.Lookup(&port, &a), values.GetAt(3)); // ports: only named specifications
    EXPECT_EQ(values.Lookup(CSTagSignal, &a), values.GetAt(1));
    EXPECT_EQ(values.Lookup(CSTagVariable, &a), nullptr);
    EXPECT_EQ(values.Lookup(&s, &b), values.GetAt(0));
}

// A design unit with no store of its own is answered by the store for the unit class passed as the
// tag.
TEST_F(AttrSpecs, DesignUnitNamesFallBackToTheUnitClasses)
{
    CSSymTable region(nullptr, nullptr);
    CSSymbol *unit = region.Add(CSSymbol::MakeSpecialSymbol("top"));
    unit->MakeDesignUnit();
    region.AddAttr(new CSAttrStore(&a, others.get(), new TestIntExpr(1), CSTagArchitecture));
    region.AddAttr(new CSAttrStore(&a, others.get(), new TestIntExpr(2), CSTagPackage));
    // A tag of 0 takes the first store of the region (the ARCHITECTURE one). CSTagPackage picks
    // the second store, and CSTagEntity finds none.
    EXPECT_EQ(region.GetAttr(&a, unit, 0), region.GetAttrs()->GetAt(0));
    EXPECT_EQ(region.GetAttr(&a, unit, CSTagPackage), region.GetAttrs()->GetAt(1));
    EXPECT_EQ(region.GetAttr(&a, unit, CSTagEntity), nullptr);
    // With no symbol at all, the tag alone still selects the package-class store.
    EXPECT_EQ(region.GetAttr(&a, nullptr, CSTagPackage), region.GetAttrs()->GetAt(1));
    EXPECT_EQ(unit->GetAttr(&b), nullptr);
}

// Both stores share one placeholder, so adding the real label must retarget both stores and
// dispose of the placeholder only once.
TEST_F(AttrSpecs, ALabelNamedBeforeItsStatementTakesThePlaceholdersPlace)
{
    class TestLabel : public CSName {
    public:
        explicit TestLabel(const char *name) : CSName(name, nullptr) {}
        CSEntityTag GetEntityTag() const override { return CSTagLabel; }
    };
    CSSymTable region(nullptr, nullptr);
    auto *placeholder = new CSUnknownName("l1");
    region.AddAttr(new CSAttrStore(&a, placeholder, new TestIntExpr(1), CSTagLabel));
    region.AddAttr(new CSAttrStore(&b, placeholder, new TestIntExpr(2), CSTagLabel));
    CSSymbol *label = region.Add(new TestLabel("l1")); // deletes the placeholder once
    EXPECT_EQ(region.GetAttrs()->GetAt(0)->GetTarget(), label);
    EXPECT_EQ(region.GetAttrs()->GetAt(1)->GetTarget(), label);
    EXPECT_EQ(label->GetAttr(&b), region.GetAttrs()->GetAt(1));
}

// At indent 1 each specification is printed with four leading spaces.
TEST_F(AttrSpecs, PrintingAndCopying)
{
    TestObject s("s", &intType, CSTagSignal);
    // Live counts the TestIntExpr objects that exist. The two values added below raise it by 2,
    // and Dup raises it by 2 more.
    const int liveBefore = TestIntExpr::Live;
    auto values = std::make_unique<CSAttrValues>();
    values->Add(new CSAttrStore(&a, others.get(), new TestIntExpr(5), CSTagSignal));
    values->Add(new CSAttrStore(&b, &s, new TestIntExpr(6), CSTagSignal));
    std::ostringstream out;
    values->PrintVhdl(out, 1);
    EXPECT_EQ(out.str(), "    ATTRIBUTE a OF others:SIGNAL IS 5;\n"
                         "    ATTRIBUTE b OF s:SIGNAL IS 6;\n");

    std::unique_ptr<CSAttrValues> copy(values->Dup());
    EXPECT_EQ(TestIntExpr::Live, liveBefore + 4); // every value was copied
    EXPECT_NE(copy->GetAt(0)->GetValue(), values->GetAt(0)->GetValue());
    EXPECT_EQ(copy->GetAt(1)->GetTarget(), &s); // outside a duplication targets stay
    // After both lists are destroyed the count returns to its starting value, so each list deleted
    // the values it held, originals and copies alike.
    copy.reset();
    values.reset();
    EXPECT_EQ(TestIntExpr::Live, liveBefore);
}

} // namespace
