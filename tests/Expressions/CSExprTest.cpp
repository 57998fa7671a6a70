// The expression base: source position, archive forms old and new, copies during a
// duplication, type finalisation, the expression list, the visitor, and reports located at
// an expression.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "ArchiveSupport.h"
#include "CallKit.h"
#include "Common/CSNumUtil.h"
#include "LibraryTestKit.h"
#include "SymbolTestKit.h"
#include "TestSupport.h"
#include "TreeKit.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSPackage.h"
#include "VhdlTypes/CSConstant.h"

namespace {

using callkit::ScannerAt;
using treekit::KitInt;
using treekit::KitOtherType;
using treekit::KitRef;

// Fixture for the expression tests; they use its std standard types and its m_region symbol table.
class Expressions : public treekit::RegionTest {};

TEST_F(Expressions, ANodeIsAtTheScannersLineAndSourceFile)
{
    KitInt outside(std.integer, 1);
    EXPECT_EQ(outside.GetLineNo(), 0);
    EXPECT_EQ(outside.GetSourceFileNo(), 0xFFFFu);
    EXPECT_EQ(outside.GetSourceFile(), nullptr);

    // The current source number is a static on CSDesignUnit, so it is saved and restored around
    // the construction; left at 3 it would carry into later tests.
    const int savedSource = CSDesignUnit::m_nCurrentSource;
    CSDesignUnit::m_nCurrentSource = 3;
    ScannerAt scanner(42);
    KitInt inside(std.integer, 2);
    CSDesignUnit::m_nCurrentSource = savedSource;
    EXPECT_EQ(inside.GetLineNo(), 42);
    EXPECT_EQ(inside.GetSourceFileNo(), 3u);
    EXPECT_EQ(inside.GetType(), std.integer);
    EXPECT_EQ(inside.IsUniversal(), 0);
    EXPECT_EQ(inside.IsBad(), 0);

    // SetSourceLine copies the line and source number of another node, so outside now reads 42 and
    // 3.
    outside.SetSourceLine(&inside);
    EXPECT_EQ(outside.GetLineNo(), 42);
    EXPECT_EQ(outside.GetSourceFileNo(), 3u);
}

// The type is written first and owned by the reader, as a region owns its types.
TEST_F(Expressions, ReadBackANodeKeepsTypeLineUniversalAndSourceButNotBad)
{
    symkit::TestUnit unit; // maps stored source number n to n + 100
    std::unique_ptr<KitInt> node;
    {
        const int savedSource = CSDesignUnit::m_nCurrentSource;
        CSDesignUnit::m_nCurrentSource = 5;
        ScannerAt scanner(17);
        node.reset(new KitInt(std.integer, 9));
        CSDesignUnit::m_nCurrentSource = savedSource;
    }
    node->SetUniversal(1);
    node->MakeBad();
    treekit::KitScalarType *type = nullptr;
    KitInt *read = nullptr;
    // The type is stored before the node, so the node's type pointer resolves to the type just
    // read; the unit turns stored source 5 into 105.
    symkit::RoundTrip(
        [&](CSArchive &ar) {
            ar.WriteObject(std.integer);
            ar.WriteObject(node.get());
        },
        [&](CSArchive &ar) { ar >> type >> read; }, &unit);
    std::unique_ptr<CSType> ownedType(type);
    // Declared after ownedType, so the node is destroyed before the type it points to.
    std::unique_ptr<KitInt> owned(read);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetType(), type);
    EXPECT_EQ(read->GetLineNo(), 17);
    EXPECT_EQ(read->GetSourceFileNo(), 105u);
    EXPECT_EQ(read->IsUniversal(), 1);
    // The bad flag set by MakeBad is not kept: the read node is not bad although the written one
    // was.
    EXPECT_EQ(read->IsBad(), 0);
}

// Archives of schema 1 pack line and source index into one word: the line above bit 11,
// the source index in the low 11 bits, all ones for none.
TEST_F(Expressions, TheOldOneWordPackingOfLineAndSource)
{
    KitInt node(nullptr, 4);
    const std::string bytes = symkit::StoredBytes([&](CSArchive &ar) { ar.WriteObject(&node); });
    // Line 0 and the word of no source file, before the literal's own value.
    const std::string twoWords = std::string("\0\0\0\0\xFF\xFF\0\0\4\0\0\0", 12);
    // at marks the line word; below, the 8 bytes of line and source words give way to one packed
    // 4-byte word.
    const size_t at = bytes.find(twoWords);
    ASSERT_NE(at, std::string::npos);

    symkit::TestUnit unit;
    struct Case {
        DWORD word;
        int line;
        unsigned source;
    } cases[] = {{(9u << 11) | 0x7FF, 9, 0xFFFF}, {(12u << 11) | 3, 12, 103}};
    for (const Case &c : cases) {
        // Marks the CSExpr class as schema 1 so the reader expects the one-word form.
        std::string old = treekit::WithClassSchema(bytes, "CSExpr", 1);
        // Little-endian, low byte first, as the words in twoWords are laid out.
        const char word[4] = {static_cast<char>(c.word), static_cast<char>(c.word >> 8),
                              static_cast<char>(c.word >> 16), static_cast<char>(c.word >> 24)};
        old.replace(at, 8, word, 4);
        KitInt *read = nullptr;
        korvantest::LoadFromBytes<CSArchive>(old, [&](CSArchive &ar) {
            ar.m_pDocument = &unit;
            ar >> read;
        });
        std::unique_ptr<KitInt> owned(read);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetLineNo(), c.line);
        EXPECT_EQ(read->GetSourceFileNo(), c.source);
        EXPECT_EQ(read->IsUniversal(), 0);
        int value = 0;
        // The value still reads as 4, so the reader took exactly one word for line and source.
        EXPECT_EQ(read->GetDiscretePos(value), 1);
        EXPECT_EQ(value, 4);
    }
}

TEST_F(Expressions, ACopyRefersToTheCopiedTypeOnlyDuringADuplication)
{
    auto *constant = static_cast<CSConstant *>(m_region.Add(new CSConstant("c", std.natural)));
    constant->SetDefaultValue(new KitInt(std.natural, 3));
    // A Dup outside a table duplication keeps pointing at the shared std.natural.
    std::unique_ptr<CSExpr> shared(constant->GetDefaultValue()->Dup());
    EXPECT_EQ(shared->GetType(), std.natural);

    // Duplicating the region copies its types as well; during this duplication a copied
    // expression's type is remapped to the copy.
    std::unique_ptr<CSSymTable> copy(m_region.Dup(nullptr, nullptr));
    auto *copied = static_cast<CSConstant *>(copy->LookupHere("c"));
    CSSymTable::DupDone();
    ASSERT_NE(copied, nullptr);
    const CSType *copiedType = copied->GetDefaultValue()->GetType();
    // The copy's type is a distinct object that keeps the name natural and is the same type the
    // copied constant carries.
    EXPECT_NE(copiedType, std.natural);
    EXPECT_EQ(copiedType, copied->GetType());
    EXPECT_STREQ(copiedType->GetNameStr(), "natural");
}

TEST_F(Expressions, AnUnconstrainedValueTakesTheUnconstrainedContext)
{
    // Both flags mark an unconstrained array; fixed lacks CSTypeUnConstrained.
    const WORD unconstrained = CSType::CSTypeArray | CSType::CSTypeUnConstrained;
    KitOtherType other("other", nullptr, unconstrained, "ARRAY (natural RANGE <>) OF bit");
    KitOtherType named("named", std.string, unconstrained, "string");
    KitOtherType fixed("fixed", std.string, CSType::CSTypeArray, "string(1 TO 3)");
    struct Case {
        const char *what;
        const CSType *context;
        bool bad;
        const CSType *result;
    } cases[] = {
        {"an unconstrained subtype of the same base", &named, false, &named},
        {"a constrained subtype", &fixed, false, std.string},
        {"another base type", &other, false, std.string},
        {"no context", nullptr, false, std.string},
        {"a node already reported", &named, true, std.string},
    };
    // Only an unconstrained context with the same base replaces the literal's type; a constrained
    // context, another base, no context or a bad node all leave std.string.
    for (const Case &c : cases) {
        // A fresh literal each round, so one case's FinalizeType result cannot carry into the
        // next.
        treekit::KitText value(std.string, "\"abc\"");
        if (c.bad)
            value.MakeBad();
        value.FinalizeType(c.context);
        EXPECT_EQ(value.GetType(), c.result) << c.what;
    }
}

TEST_F(Expressions, AListIsStaticWhenEachElementIsAndPrintsInTwoForms)
{
    // An empty list counts as both globally and locally static, and as not bad.
    CSExprArray empty;
    EXPECT_EQ(empty.IsGloballyStatic(), 1);
    EXPECT_EQ(empty.IsLocallyStatic(), 1);
    EXPECT_EQ(empty.IsBad(), 0);

    CSExprArray literals;
    literals.Add(new KitInt(std.integer, 1));
    literals.Add(new KitInt(std.integer, 2));
    EXPECT_EQ(literals.IsLocallyStatic(), 1);
    EXPECT_EQ(literals.IsVitalStatic(), 1);
    // The compact form has no space after commas; PrintVhdl adds one.
    std::unique_ptr<char[]> compact(literals.AsAString());
    EXPECT_STREQ(compact.get(), "(1,2)");
    std::ostringstream out;
    literals.PrintVhdl(out, 0);
    EXPECT_EQ(out.str(), "(1, 2)");

    // A reference to std.True makes the list not globally static, since every element must be.
    literals.Add(new KitRef(std.True));
    EXPECT_EQ(literals.IsGloballyStatic(), 0) << "a name is not static here";
    // One bad element is enough to make the whole list bad.
    literals.GetAt(0)->MakeBad();
    EXPECT_EQ(literals.IsBad(), 1);

    // A copy keeps the owner flag and copies every node.
    CSExprArray borrowed(0);
    borrowed.Add(literals.GetAt(1));
    std::unique_ptr<CSExprArray> copy(borrowed.Dup());
    EXPECT_EQ(copy->GetDeleteFlag(), 0);
    EXPECT_NE(copy->GetAt(0), literals.GetAt(1));
    // The copy does not own its node, so the test frees it here.
    delete copy->GetAt(0);
}

TEST_F(Expressions, AListReadBackOwnsItsNodesWhateverFlagWasStored)
{
    KitInt one(nullptr, 1);
    CSExprArray borrowed(0);
    // one lives on the stack; borrowed does not own it and never deletes it.
    borrowed.Add(&one);
    // A null entry keeps its slot and reads back as null.
    borrowed.Add(nullptr);
    CSExprArray *read = nullptr;
    symkit::RoundTrip([&](CSArchive &ar) { ar.WriteObject(&borrowed); },
                      [&](CSArchive &ar) { ar >> read; });
    std::unique_ptr<CSExprArray> owned(read);
    ASSERT_NE(read, nullptr);
    // The read list owns its nodes even though flag 0 was stored, so deleting owned frees them.
    EXPECT_EQ(read->GetDeleteFlag(), 1);
    ASSERT_EQ(read->GetSize(), 2);
    EXPECT_EQ(read->GetAt(1), nullptr);
}

// Counts the nodes it is handed, in order.
class Recorder : public CSExprIterHelper {
public:
    void ActOn(CSExpr *expr) override
    {
        // The base call collects the node into GetItems; the count is added on top.
        CSExprIterHelper::ActOn(expr);
        ++m_count;
    }
    int m_count = 0;
};

TEST_F(Expressions, TheVisitorSeesEveryNodeOfAListInOrder)
{
    CSExprArray list;
    for (int i = 0; i < 3; ++i)
        list.Add(new KitInt(std.integer, i));
    // Allocated with new because it is deleted through its base class below.
    auto *visitor = new Recorder;
    list.Iterate(visitor);
    // The items are the list's own nodes, in list order, not copies.
    ASSERT_EQ(visitor->GetItems()->GetSize(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(visitor->GetItems()->GetAt(i), list.GetAt(i));
    EXPECT_EQ(visitor->m_count, 3);
    // Deleted through its base: the work list goes, the nodes stay the list's.
    delete static_cast<CSExprIterHelper *>(visitor);
    EXPECT_EQ(list.GetSize(), 3);
}

// Messages at an expression carry its VHDL file and line; those of the number helpers too.
class ExpressionReports : public libkit::ScratchTest {};

TEST_F(ExpressionReports, ReportsAreLocatedAtTheExpression)
{
    // Run captures the text reported while the lambda runs; the expected text opens with an exit 1
    // line.
    const std::string text = Run([] {
        std::unique_ptr<CSPackage> unit(
            libkit::MakePackage("p", CSLibraries::FindLibrary("work"), {}, 1));
        // Reports at a located node take their file name from this unit's current source.
        unit->SetCurrentSource("src/a.vhd");
        CSSymTable region(nullptr, nullptr);
        treekit::Standard std(&region);
        std::unique_ptr<KitInt> located;
        {
            ScannerAt scanner(7);
            located.reset(new KitInt(std.integer, 0));
        }
        KitInt unlocated(std.integer, 0);
        DivideByZero(located.get());
        NegativeExponent(&unlocated);
        // A null node with exponent -1 gives the same unlocated message as the unlocated node.
        CSMathDoPow(nullptr, 2, -1);
        // The assert line shows the checking file, line and condition, then the expression's
        // location and the message.
        CSError::Assert(located.get(), "check.cpp", 3, "x > 0", "x is 0");
        located->CodeGen(nullptr, nullptr, 0);
        return std::string();
    });
    // Only the text before the first Internal Error is compared exactly; the CodeGen report is
    // found by searching.
    EXPECT_EQ(text.substr(0, text.find("Internal Error")),
              "exit 1\n"
              "Error: CSMATH0000: src/a.vhd: (line 7): Division by zero\n"
              "Error: CSMATH0001: Negative exponent not allowed on integer\n"
              "Error: CSMATH0001: Negative exponent not allowed on integer\n"
              "Debug Assert: CSASSERT: check.cpp: (line 3): x > 0: src/a.vhd: (line 7): x is 0\n");
    EXPECT_NE(text.find(": src/a.vhd: (line 7): Unhandled expr\n"), std::string::npos) << text;
}

} // namespace
