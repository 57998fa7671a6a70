// Name references: folding of constants and aliases, static names, sensitivity, printing,
// copies with the elaboration interceptor, the mapper, and both archive forms.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CallKit.h"
#include "Expressions/CSNameExpr.h"
#include "SymbolTestKit.h"
#include "TestSupport.h"
#include "TreeKit.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlTypes/CSAccessType.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlTypes/CSVariable.h"

namespace {

using callkit::Printed;
using callkit::ScannerAt;
using treekit::KitInt;

// Fixture: declares in the test region a constant k with value 3, a constant d with no value, a
// signal, a variable, aliases of k and of s, an undeclared name and a variable of an access type.
// The tests below build references to these.
class NameRefs : public treekit::RegionTest {
protected:
    NameRefs()
    {
        k = Declare(new CSConstant("k", std.integer));
        k->SetDefaultValue(new KitInt(std.integer, 3));
        // No default value is set here, so d is the case whose value is not known at the reference
        // and must not fold.
        deferred = Declare(new CSConstant("d", std.integer));
        s = Declare(new CSSignal("s", std.bit, CSGuardNone));
        v = Declare(new CSVariable("v", std.integer));
        // The alias is built over a reference to k, and the folding test expects it to fold to k's
        // value just as k does.
        kAlias = Declare(k->MakeObjectAlias("ka", std.integer, new CSNameExpr(k)));
        sAlias = Declare(s->MakeObjectAlias("sa", std.bit, new CSNameExpr(s)));
        unknown = Declare(new CSUnknownName("u"));
        // p's type is an access to integer; the static-names table expects p to be static in none
        // of the four senses.
        auto *pointer = new CSAccessType("ptr", &m_region, nullptr, std.integer);
        p = Declare(new CSVariable("p", pointer));
    }

    CSConstant *k, *deferred;
    CSSignal *s;
    CSVariable *v, *p;
    CSName *kAlias, *sAlias, *unknown;
};

TEST_F(NameRefs, AConstantFoldsToACopyOfItsValueAtTheReference)
{
    // One reference kind per row: the name it refers to, and the text its folded copy must print.
    struct Case {
        const char *what;
        CSName *name;
        std::string folded; // "" when the reference stays
    };
    const std::vector<Case> cases = {
        {"a constant", k, "3"},
        {"a deferred constant", deferred, ""},
        {"an alias of a constant", kAlias, "3"},
        {"an alias of a signal", sAlias, ""},
        {"a signal", s, ""},
        {"a variable", v, ""},
    };
    for (const Case &c : cases) {
        std::unique_ptr<CSNameExpr> reference;
        {
            ScannerAt scanner(42);
            reference.reset(new CSNameExpr(c.name));
        }
        // EvalStatic returns either the reference itself, so nothing new is owned, or a new
        // literal that the caller must own and delete.
        CSExpr *result = reference->EvalStatic();
        if (c.folded.empty()) {
            EXPECT_EQ(result, reference.get()) << c.what;
            continue;
        }
        // The literal is a separate object from k's default value, checked below. Deleting it here
        // therefore leaves k's value intact.
        std::unique_ptr<CSExpr> folded(result);
        ASSERT_NE(result, reference.get()) << c.what;
        EXPECT_TRUE(result->IsLiteral()) << c.what;
        EXPECT_EQ(Printed(result), c.folded) << c.what;
        EXPECT_EQ(result->GetLineNo(), 42) << c.what << ": the reference's line";
        EXPECT_NE(result, k->GetDefaultValue()) << c.what << ": a copy";
    }
    EXPECT_EQ(k->GetDefaultValue()->GetLineNo(), 0) << "the constant's value is untouched";
}

TEST_F(NameRefs, StaticNamesAndStaticValues)
{
    struct Case {
        const char *what;
        CSName *name;
        int globallyStaticName, locallyStaticName, globallyStatic, locallyStatic;
    };
    // The columns are globally static name, locally static name, globally static value and locally
    // static value. For example, a signal's name is static in both senses but its value is static
    // in neither, and the alias sa has a globally static name only.
    const std::vector<Case> cases = {
        {"a constant", k, 1, 1, 1, 1},         {"a signal", s, 1, 1, 0, 0},
        {"a variable", v, 1, 1, 0, 0},         {"an alias", sAlias, 1, 0, 0, 0},
        {"an access variable", p, 0, 0, 0, 0}, {"an undeclared name", unknown, 1, 1, 0, 0},
    };
    for (const Case &c : cases) {
        CSNameExpr reference(c.name);
        EXPECT_EQ(reference.IsGloballyStaticName(), c.globallyStaticName) << c.what;
        EXPECT_EQ(reference.IsLocallyStaticName(), c.locallyStaticName) << c.what;
        EXPECT_EQ(reference.IsGloballyStatic(), c.globallyStatic) << c.what;
        EXPECT_EQ(reference.IsLocallyStatic(), c.locallyStatic) << c.what;
    }
}

TEST_F(NameRefs, OnlyASignalIsSensitive)
{
    CSExprArray out;
    for (CSName *name : std::vector<CSName *>{s, v, k})
        CSNameExpr(name).ExtractSensitivity(&out);
    ASSERT_EQ(out.GetSize(), 1);
    ASSERT_TRUE(out[0]->IsNameExpr());
    EXPECT_EQ(static_cast<CSNameExpr *>(out[0])->GetValue(), s);
}

TEST_F(NameRefs, UniquePrintingTagsTheNameObject)
{
    CSNameExpr reference(s);
    EXPECT_EQ(Printed(&reference), "s");
    // m_bUniquePrint is a static flag shared by every reference, so it is reset before the checks.
    // Tagged output is the name, "@0x" and the object's address divided by 4 in hex; an address
    // 0x1000 gives "s@0x400".
    CSNameExpr::m_bUniquePrint = 1;
    const std::string tagged = Printed(&reference);
    CSNameExpr::m_bUniquePrint = 0;
    std::ostringstream expected;
    expected << "s@0x" << std::hex << reinterpret_cast<std::uintptr_t>(s) / 4;
    EXPECT_EQ(tagged, expected.str());
}

// Elaboration replaces references to one name while it copies.
class Replace : public CSNameExprDupHelper {
public:
    explicit Replace(const CSName *from) : m_from(from) {}
    // Returns a fresh literal 7 for a reference to m_from. For any other name it returns null,
    // which the test expects to mean that the normal copy goes ahead.
    CSExpr *Intercept(const CSNameExpr *expr) override
    {
        return expr->GetValue() == m_from ? new KitInt(nullptr, 7) : nullptr;
    }

private:
    const CSName *m_from;
};

TEST_F(NameRefs, TheInterceptorReplacesPlainCopiesOnly)
{
    Replace replace(s);
    // DupInterceptor is a static hook seen by every Dup, so it is installed only around the three
    // copies and cleared before any expectation runs.
    CSNameExpr::DupInterceptor = &replace;
    std::unique_ptr<CSExpr> replaced(CSNameExpr(s).Dup());
    std::unique_ptr<CSExpr> declined(CSNameExpr(v).Dup());
    // This is a prefixed reference to the same signal s, yet it is still copied as a
    // CSPrefixedNameExpr rather than replaced.
    std::unique_ptr<CSExpr> prefixed(CSPrefixedNameExpr(s).Dup());
    CSNameExpr::DupInterceptor = nullptr;
    EXPECT_EQ(Printed(replaced.get()), "7");
    EXPECT_EQ(declined->GetRuntimeClass(), RUNTIME_CLASS(CSNameExpr));
    EXPECT_EQ(static_cast<CSNameExpr *>(declined.get())->GetValue(), v);
    EXPECT_EQ(prefixed->GetRuntimeClass(), RUNTIME_CLASS(CSPrefixedNameExpr));
    EXPECT_EQ(static_cast<CSNameExpr *>(prefixed.get())->GetValue(), s);
}

TEST_F(NameRefs, TheMapperComparesTheTextExactly)
{
    CSVariable *lower = Declare(new CSVariable("x", std.integer));
    CSVariable *upper = Declare(new CSVariable("X", std.integer));
    // The target has the same text "x" as lower but a different type (real), so the check on
    // GetType below shows the type is taken from the new name.
    CSVariable *target = Declare(new CSVariable("x", std.real));
    auto *list = new CSExprArray;
    list->Add(new CSNameExpr(lower));
    list->Add(new CSNameExpr(upper));
    list->Add(new KitInt(std.integer, 1));
    CSExprArray &items = *list;
    // The mapper retargets each reference whose name text equals the target's exactly. So "x" is
    // rewritten, "X" keeps its variable, and the literal is left alone.
    CSNameMapper mapper(target);
    items.Iterate(&mapper);
    EXPECT_EQ(static_cast<CSNameExpr *>(items[0])->GetValue(), target);
    EXPECT_EQ(items[0]->GetType(), std.real) << "the type follows the name";
    EXPECT_EQ(static_cast<CSNameExpr *>(items[1])->GetValue(), upper);
    EXPECT_EQ(mapper.GetItems()->GetSize(), 0) << "the mapper collects nothing";
    delete list;
}

// A reference of the name's own type leaves the type out; a narrowed one keeps it.
TEST_F(NameRefs, TheArchiveKeepsANarrowedTypeOnly)
{
    // The same reference is round-tripped twice: once with v's own type integer, once narrowed to
    // natural.
    for (bool narrowed : {false, true}) {
        CSNameExpr reference(v);
        if (narrowed)
            reference.SetType(std.natural);
        treekit::KitScalarType *integer = nullptr, *natural = nullptr;
        CSVariable *name = nullptr;
        CSNameExpr *read = nullptr;
        // Both types and v are written ahead of the reference, so the reference can be read back
        // pointing at the read copies. The test expects its value to be the read name and not v.
        symkit::RoundTrip(
            [&](CSArchive &ar) {
                ar.WriteObject(std.integer);
                ar.WriteObject(std.natural);
                ar.WriteObject(v);
                ar.WriteObject(&reference);
            },
            [&](CSArchive &ar) { ar >> integer >> natural >> name >> read; });
        // Everything read back is a new object owned here, so each one is deleted at the end of
        // the iteration.
        std::unique_ptr<CSType> ownedInteger(integer), ownedNatural(natural);
        std::unique_ptr<CSName> ownedName(name);
        std::unique_ptr<CSNameExpr> owned(read);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetValue(), name);
        EXPECT_EQ(read->GetType(), narrowed ? static_cast<CSType *>(natural) : integer) << narrowed;
    }
    // The same four objects are stored each time, so any difference in size comes from the
    // reference alone. The narrowed one must be longer because it keeps its type.
    const auto bytesOf = [&](CSNameExpr &reference) {
        return symkit::StoredBytes([&](CSArchive &ar) {
            ar.WriteObject(std.integer);
            ar.WriteObject(std.natural);
            ar.WriteObject(v);
            ar.WriteObject(&reference);
        });
    };
    CSNameExpr own(v), narrow(v);
    narrow.SetType(std.natural);
    EXPECT_LT(bytesOf(own).size(), bytesOf(narrow).size());
}

TEST_F(NameRefs, AnUndeclaredNameIsNeverStored)
{
    // Writing an undeclared name ends in the program's exit routine. ScopedThrowingExit turns that
    // exit into an ExitCalled exception, which EXPECT_THROW can catch, and the report text is
    // captured for the check.
    korvantest::ScopedThrowingExit exitThrows;
    symkit::CapturedReports reports;
    CSNameExpr reference(unknown);
    EXPECT_THROW(symkit::StoredBytes([&](CSArchive &ar) { ar.WriteObject(&reference); }),
                 korvantest::ExitCalled);
    EXPECT_NE(reports.Text().find("unknown name"), std::string::npos) << reports.Text();
}

} // namespace
