// Signal usage marks over the real STANDARD: what a WAIT ON list, the reading attributes of
// a signal, an implicit sensitivity list, drivers of two processes, signal parameters,
// aliases, signals of another unit and non-signals leave on each signal.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CallKit.h"
#include "Expressions/CSAttrExpr.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSPrefixedExpr.h"
#include "Expressions/CSSignalAttrScanner.h"
#include "SymbolTestKit.h"
#include "TreeKit.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlTypes/CSVariable.h"

namespace {

using callkit::Actuals;
using callkit::Positional;
using callkit::Set;
using treekit::IndexTypes;
using treekit::IntegerRange;
using treekit::Ranges;

// Fixture: four bit-typed signals (b being an 8-element bit array) and an integer variable v,
// declared in a region over the real STANDARD. Each test reads the marks left on them by a scan, a
// call or an extraction.
class UsageMarks : public treekit::StdRegionTest {
protected:
    void SetUp() override
    {
        StdRegionTest::SetUp();
        CSType *bit = CSSymTable::BitType;
        auto *word = new CSCArrayType("word8", &m_region, nullptr, bit,
                                      IndexTypes({CSSymTable::IntegerType}),
                                      Ranges({IntegerRange(CSSymTable::IntegerType, 0, 7)}));
        a = Declare(new CSSignal("a", bit, CSGuardNone));
        b = Declare(new CSSignal("b", word, CSGuardNone));
        c = Declare(new CSSignal("c", bit, CSGuardNone));
        s = Declare(new CSSignal("s", bit, CSGuardNone));
        v = Declare(new CSVariable("v", CSSymTable::IntegerType));
    }

    static CSExpr *Ref(CSName *name) { return new CSNameExpr(name); }
    static CSExpr *Element(CSName *name, CSExpr *index)
    {
        auto *indices = new CSExprArray;
        indices->Add(index);
        return new CSIndexedExpr(Ref(name), indices);
    }
    static CSExpr *Int(int value) { return new CSIntegerLit(nullptr, value); }
    // The scanner gets the given mode and no assignment attributes, and Iterate walks the
    // expression with it.
    static void Scan(CSExpr *expr, CSSignalAttrScannerMode mode)
    {
        CSSignalAttrScanner scanner(mode, nullptr);
        expr->Iterate(&scanner);
    }
    static std::string Marks(const CSSignal *signal)
    {
        // The flag word is printed as four hex digits; for example, flags 0x0400 and 0x0004
        // together give "0404".
        char text[8];
        std::snprintf(text, sizeof text, "%04x", static_cast<unsigned>(Flags(signal)));
        return text;
    }
    static WORD Flags(const CSSignal *signal)
    {
        WORD flags = 0;
        // Each single-bit flag value is probed in turn until the shift leaves no bit. The flags
        // the signal reports as set are ORed together.
        for (WORD bit = 1; bit; bit = static_cast<WORD>(bit << 1)) {
            if (signal->GetSignalFlag(static_cast<CSSignal::CSSignalEnums>(bit)))
                flags |= bit;
        }
        return flags;
    }

    CSSignal *a = nullptr, *b = nullptr, *c = nullptr, *s = nullptr;
    CSVariable *v = nullptr;
};

TEST_F(UsageMarks, AWaitOnListMarksEachSignalItNames)
{
    // WAIT ON a, b(3), v: the analyser scans the list in the sensitivity mode.
    CSExprArray list;
    list.Add(Ref(a));
    list.Add(Element(b, Int(3)));
    list.Add(Ref(v));
    // A scanner built with no arguments marks each signal the list names, including b through its
    // element b(3), with 0400. The variable v leaves no mark and c, not in the list, keeps none.
    CSSignalAttrScanner scanner;
    scanner.ScanExprArray(&list);
    EXPECT_EQ(Marks(a), "0400");
    EXPECT_EQ(Marks(b), "0400");
    EXPECT_EQ(Marks(c), "0000");
}

// The analyser scans the prefix of a reading attribute in the simulation mode when it is
// scalar, and in the attribute's own mode where it has one.
TEST_F(UsageMarks, AttributesOfASignalMarkTheirPrefix)
{
    struct Case {
        CSAttrEnum attribute;
        std::vector<CSSignalAttrScannerMode> modes;
        const char *marks;
    };
    // Each mode is scanned in the order listed, and the marks add up. The simulation-attribute
    // mode gives 0004 and the attribute's own mode adds its mark; for example, 'ACTIVE gives 0004
    // and 0800, so 0804.
    const std::vector<Case> cases = {
        {CSAttrEvent, {CSScanSimAttr, CSScanSensitive}, "0404"},
        {CSAttrLastEvent, {CSScanSimAttr, CSScanSensitive}, "0404"},
        {CSAttrActive, {CSScanSimAttr, CSScanActive}, "0804"},
        {CSAttrLastActive, {CSScanSimAttr, CSScanActive}, "0804"},
        {CSAttrLastValue, {CSScanSimAttr, CSScanLastValue}, "1004"},
        {CSAttrStable, {CSScanSimAttr}, "0004"},
    };
    for (const Case &c : cases) {
        // A fresh signal per case keeps the marks of one attribute from mixing with the next.
        auto *signal = Declare(new CSSignal("t", CSSymTable::BitType, CSGuardNone));
        // Only 'STABLE is given an argument, 5; the other attributes take none.
        CSExpr *argument = c.attribute == CSAttrStable ? Int(5) : nullptr;
        CSAttrExpr attribute(CSSymTable::BooleanType, Ref(signal), c.attribute, argument);
        for (CSSignalAttrScannerMode mode : c.modes)
            Scan(&attribute, mode);
        EXPECT_EQ(Marks(signal), c.marks) << CSAttr::AttrToString(c.attribute);
    }
}

// clk'EVENT written with a named prefix: the sensitivity list gets the signal, a variable
// adds nothing, and the mode check walks the name as a read of it.
TEST_F(UsageMarks, ANamedPrefixIsSensitiveAndReadUnderTheModeCheck)
{
    // Here the prefix is the signal symbol itself, not a reference expression. ExtractSensitivity
    // must create the reference, and it gives it the attribute's line.
    CSAttrExpr onSignal(CSSymTable::BooleanType, static_cast<CSSymbol *>(s), CSAttrEvent, nullptr);
    CSExprArray sensitivity;
    onSignal.ExtractSensitivity(&sensitivity);
    ASSERT_EQ(sensitivity.GetSize(), 1);
    auto *named = static_cast<CSExpr *>(sensitivity.GetAt(0));
    ASSERT_TRUE(named->IsNameExpr());
    EXPECT_EQ(static_cast<CSNameExpr *>(named)->GetValue(), s);
    EXPECT_EQ(named->GetLineNo(), onSignal.GetLineNo());
    CSSignalAttrScanner scanner;
    scanner.ScanExprArray(&sensitivity);
    EXPECT_EQ(Marks(s), "0400");

    CSAttrExpr onVariable(CSSymTable::BooleanType, static_cast<CSSymbol *>(v), CSAttrEvent,
                          nullptr);
    CSExprArray none;
    onVariable.ExtractSensitivity(&none);
    EXPECT_EQ(none.GetSize(), 0);

    CSAttrExpr onA(CSSymTable::BooleanType, static_cast<CSSymbol *>(a), CSAttrEvent, nullptr);
    // Iterating the attribute in the simulation mode leaves a unmarked until SetModeCheckInIter(1)
    // is set. The flag is static, so it is reset at once.
    Scan(&onA, CSScanSimAttr);
    EXPECT_EQ(Marks(a), "0000") << "without the mode check a named prefix is not walked";
    CSAttrExpr::SetModeCheckInIter(1);
    Scan(&onA, CSScanSimAttr);
    CSAttrExpr::SetModeCheckInIter(0);
    EXPECT_EQ(Marks(a), "0004");
}

// A concurrent assignment y <= a and b(v) is sensitive to what its value reads.
TEST_F(UsageMarks, AnImplicitSensitivityListMarksWhatTheValueReads)
{
    callkit::Declarations decl(&m_region);
    CSFunctionName *both =
        decl.Function("both", CSSymTable::BitType,
                      {decl.In("l", CSSymTable::BitType), decl.In("r", CSSymTable::BitType)});
    // Names are resolved bottom-up before the call that takes them.
    CSExpr *element = Element(b, Ref(v));
    // The call's resolution expects resolved actuals, so b(v) is resolved first.
    element->ResolveType();
    CSFunctionCall value(Set({both}), Actuals({Positional(Ref(a)), Positional(element)}));
    value.ResolveType();
    ASSERT_EQ(value.IsFinalized(), 1);
    CSExprArray sensitivity;
    value.ExtractSensitivity(&sensitivity);
    CSSignalAttrScanner scanner;
    scanner.ScanExprArray(&sensitivity);
    EXPECT_EQ(Marks(a), "0400");
    EXPECT_EQ(Marks(b), "0400");
    EXPECT_EQ(Marks(c), "0000");
}

TEST_F(UsageMarks, ASecondDrivingProcessAndTheAssignmentFlags)
{
    int first = 0, second = 0; // stand for two processes
    // Each CSSignalAssignAttrs is keyed by one of the two fake process pointers. A second driver
    // from the same process changes nothing, while one from another process adds 0100 and 0008 to
    // the 0080 already set, giving 0188.
    CSSignalAssignAttrs one(reinterpret_cast<CSProcess *>(&first), 0, 1);
    CSSignalAssignAttrs again(reinterpret_cast<CSProcess *>(&first), 0, 0);
    CSSignalAssignAttrs other(reinterpret_cast<CSProcess *>(&second), 1, 0);
    std::unique_ptr<CSExpr> target(Ref(a));
    CSSignalAttrScanner byOne(CSScanDriver, &one);
    target->Iterate(&byOne);
    EXPECT_EQ(Marks(a), "0080");
    CSSignalAttrScanner byOneAgain(CSScanDriver, &again);
    target->Iterate(&byOneAgain);
    EXPECT_EQ(Marks(a), "0080") << "the same process again";
    CSSignalAttrScanner byOther(CSScanDriver, &other);
    target->Iterate(&byOther);
    EXPECT_EQ(Marks(a), "0188");
}

TEST_F(UsageMarks, AliasesExternalSignalsAndOtherModes)
{
    // Scanning a reference to the alias marks the aliased signal a and leaves the alias's own
    // flags clear.
    CSName *alias = Declare(a->MakeObjectAlias("al", CSSymTable::BitType, Ref(a)));
    // A signal of a package that this unit uses.
    auto external = std::make_unique<CSSignal>("ext", CSSymTable::BitType, CSGuardNone);
    // A signal made external is not marked by the scan below, nor are the undeclared name and the
    // variable.
    external->MakeExternal();
    auto *unknown = Declare(new CSUnknownName("nope"));
    std::unique_ptr<CSExpr> viaAlias(Ref(alias));
    Scan(viaAlias.get(), CSScanSensitive);
    EXPECT_EQ(Marks(a), "0400") << "the aliased signal";
    EXPECT_EQ(Marks(static_cast<CSSignal *>(alias)), "0000") << "not the alias";
    for (CSName *name : std::vector<CSName *>{external.get(), unknown, v}) {
        std::unique_ptr<CSExpr> reference(Ref(name));
        Scan(reference.get(), CSScanSensitive);
    }
    EXPECT_EQ(Marks(external.get()), "0000");

    // Outside the sensitivity mode an indexed name marks through its base reference only.
    struct Case {
        CSSignalAttrScannerMode mode;
        const char *marks;
    };
    // Each mode leaves one mark on the element's signal, such as 0800 for active and 0020 for an
    // OUT parameter. A fresh signal per row keeps the marks apart.
    for (const Case &m : std::vector<Case>{{CSScanActive, "0800"},
                                           {CSScanLastValue, "1000"},
                                           {CSScanAssignSecond, "0080"},
                                           {CSScanOutParam, "0020"},
                                           {CSScanInParam, "0040"},
                                           {CSScanSimAttr, "0004"}}) {
        auto *signal = Declare(new CSSignal("m", CSSymTable::BitType, CSGuardNone));
        std::unique_ptr<CSExpr> name(Element(signal, Int(1)));
        Scan(name.get(), m.mode);
        EXPECT_EQ(Marks(signal), m.marks) << m.mode;
    }
}

// A signal actual is marked by the kind of the callee and the mode of the formal.
TEST_F(UsageMarks, SignalParametersMarkTheirActuals)
{
    callkit::Declarations decl(&m_region);
    struct Case {
        const char *what;
        CSPortMode mode;
        bool accelerated;
        const char *marks;
    };
    // An interpreted procedure marks its actual by the formal's mode: IN 0040, OUT 0020, INOUT
    // both (0060). An accelerated one marks IN with 0004 instead, so its INOUT gives 0024.
    const std::vector<Case> cases = {
        {"IN of an interpreted procedure", CSModeIn, false, "0040"},
        {"OUT of an interpreted procedure", CSModeOut, false, "0020"},
        {"INOUT of an interpreted procedure", CSModeInout, false, "0060"},
        {"IN of an accelerated procedure", CSModeIn, true, "0004"},
        {"OUT of an accelerated procedure", CSModeOut, true, "0020"},
        {"INOUT of an accelerated procedure", CSModeInout, true, "0024"},
    };
    for (const Case &c : cases) {
        auto *signal = Declare(new CSSignal("q", CSSymTable::BitType, CSGuardNone));
        CSProcedureName *procedure =
            decl.Procedure("p", {decl.Signal("f", CSSymTable::BitType, c.mode)});
        if (c.accelerated)
            procedure->MakeAccelerated();
        symkit::CapturedReports reports;
        CSFunctionCall call(Set({procedure}), Actuals({Positional(Ref(signal))}));
        // No scan is made here, so the marks checked below are set while the call resolves against
        // its signal formal.
        call.ResolveType();
        EXPECT_EQ(reports.Text(), "") << c.what;
        EXPECT_EQ(Marks(signal), c.marks) << c.what;
    }
}

} // namespace
