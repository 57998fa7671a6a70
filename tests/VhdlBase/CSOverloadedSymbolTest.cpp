// Homograph sets: membership, hiding of external subprograms, one literal, removal.
#include <gtest/gtest.h>

#include <memory>

#include "SymbolTestKit.h"
#include "VhdlBase/CSOverloadedSymbol.h"

using symkit::MakeFunction;
using symkit::TestLiteral;
using symkit::TestType;

namespace {

class HomographSet : public ::testing::Test {
protected:
    TestType intType{"integer"};
    TestType realType{"real"};
    std::unique_ptr<CSFunctionName> local{MakeFunction("f", &intType)};
    std::unique_ptr<CSFunctionName> external{MakeFunction("f", &intType)};
    std::unique_ptr<CSFunctionName> otherExternal{MakeFunction("f", &intType)};
    std::unique_ptr<CSFunctionName> externalReal{MakeFunction("f", &realType)};
    void SetUp() override
    {
        external->MakeExternal();
        otherExternal->MakeExternal();
        externalReal->MakeExternal();
    }
};

TEST_F(HomographSet, AddingTheSameSymbolTwiceKeepsOneMember)
{
    CSOverloadedSymbol set(local.get());
    set.Add(local.get());
    EXPECT_EQ(set.GetSize(), 1);
    EXPECT_STREQ(set.GetNameStr(), "f");
    EXPECT_TRUE(set.IsSubprogram());
    EXPECT_TRUE(set.NeedsOverloadedSymbol());
}

TEST_F(HomographSet, ExternalSubprogramsHiddenOnlyByMembersOfTheCurrentUnit)
{
    CSOverloadedSymbol set(local.get());
    set.Add(external.get());     // same profile as a local member: hidden
    set.Add(externalReal.get()); // another profile: added
    ASSERT_EQ(set.GetSize(), 2);
    EXPECT_EQ(set.GetAt(1), externalReal.get());

    CSOverloadedSymbol externals(external.get());
    externals.Add(otherExternal.get()); // the matching member is external itself
    EXPECT_EQ(externals.GetSize(), 2);
}

TEST_F(HomographSet, OneEnumerationLiteralAndRemoval)
{
    TestLiteral red("f", &intType);
    TestLiteral otherRed("f", &realType);
    CSOverloadedSymbol set(&red);
    set.Add(&otherRed);
    set.Add(local.get());
    ASSERT_EQ(set.GetSize(), 2);
    EXPECT_EQ(set.GetAt(0), &red);
    EXPECT_TRUE(set.HasEnum());

    set.RemoveAt(1); // the last subprogram
    EXPECT_FALSE(set.IsSubprogram());
    set.RemoveAt(0); // the literal: has-enumeration clears, the flag stays
    EXPECT_FALSE(set.HasEnum());
    EXPECT_TRUE(set.IsEnumLiteral());
    EXPECT_EQ(set.GetSize(), 0);
}

TEST_F(HomographSet, CopiesShareTheMembers)
{
    CSOverloadedSymbol set(local.get());
    set.Add(externalReal.get());
    std::unique_ptr<CSSymbol> copy(set.Dup());
    ASSERT_TRUE(copy->IsOverloadedSymbol());
    auto *copied = static_cast<CSOverloadedSymbol *>(copy.get());
    ASSERT_EQ(copied->GetSize(), 2);
    EXPECT_EQ(copied->GetAt(1), externalReal.get());
    copied->RemoveAt(0);
    EXPECT_EQ(set.GetSize(), 2);
}

} // namespace
