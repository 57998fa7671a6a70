// Homograph sets: membership, hiding of external subprograms, one literal, removal.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "SymbolTestKit.h"
#include "VhdlBase/CSOverloadedSymbol.h"

using symkit::MakeFunction;
using symkit::TestLiteral;
using symkit::TestType;

namespace {

// Four functions all named "f": local, external and otherExternal share the integer type, and
// externalReal has the real type. Whether a homograph is hidden depends only on that type and on
// which members are external.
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
        // Only local stays a member of the current unit. The hiding test depends on this split.
        external->MakeExternal();
        otherExternal->MakeExternal();
        externalReal->MakeExternal();
    }
};

// Adding a pointer that is already a member leaves the count at 1. A one-member set of a
// subprogram still reports that it needs an overloaded symbol.
TEST_F(HomographSet, AddingTheSameSymbolTwiceKeepsOneMember)
{
    CSOverloadedSymbol set(local.get());
    set.Add(local.get());
    EXPECT_EQ(set.GetSize(), 1);
    EXPECT_STREQ(set.GetNameStr(), "f");
    EXPECT_TRUE(set.IsSubprogram());
    EXPECT_TRUE(set.NeedsOverloadedSymbol());
}

// The first set shows an external function being dropped when a local member has its type. The
// second set shows an external function being kept when the only member with its type is itself
// external.
TEST_F(HomographSet, ExternalSubprogramsHiddenOnlyByMembersOfTheCurrentUnit)
{
    CSOverloadedSymbol set(local.get());
    set.Add(external.get());     // same profile as a local member: hidden
    set.Add(externalReal.get()); // another profile: added
    ASSERT_EQ(set.GetSize(), 2);
    EXPECT_EQ(set.GetAt(1), externalReal.get());

    // Both members are external and have the integer type, so neither hides the other and the size
    // becomes 2.
    CSOverloadedSymbol externals(external.get());
    externals.Add(otherExternal.get()); // the matching member is external itself
    EXPECT_EQ(externals.GetSize(), 2);
}

// A set keeps one enumeration literal: a second literal named "f" is not added even though its
// type differs. The subprogram then becomes member 1.
TEST_F(HomographSet, OneEnumerationLiteralAndRemoval)
{
    TestLiteral red("f", &intType);
    TestLiteral otherRed("f", &realType);
    CSOverloadedSymbol set(&red);
    // This literal is dropped, which is why the size below is 2 and not 3.
    set.Add(&otherRed);
    set.Add(local.get());
    ASSERT_EQ(set.GetSize(), 2);
    EXPECT_EQ(set.GetAt(0), &red);
    EXPECT_TRUE(set.HasEnum());

    set.RemoveAt(1); // the last subprogram
    EXPECT_FALSE(set.IsSubprogram());
    set.RemoveAt(0); // the literal: has-enumeration clears, the flag stays
    EXPECT_FALSE(set.HasEnum());
    // IsEnumLiteral stays true after the set has no literal and no members at all.
    EXPECT_TRUE(set.IsEnumLiteral());
    EXPECT_EQ(set.GetSize(), 0);
}

// Dup gives a copy whose members are the same pointers, but removing from the copy leaves the
// original's two members in place.
TEST_F(HomographSet, CopiesShareTheMembers)
{
    CSOverloadedSymbol set(local.get());
    set.Add(externalReal.get());
    std::unique_ptr<CSSymbol> copy(set.Dup());
    ASSERT_TRUE(copy->IsOverloadedSymbol());
    // The static_cast is reached only after the assertion that the copy is an overloaded symbol.
    auto *copied = static_cast<CSOverloadedSymbol *>(copy.get());
    ASSERT_EQ(copied->GetSize(), 2);
    EXPECT_EQ(copied->GetAt(1), externalReal.get());
    copied->RemoveAt(0);
    EXPECT_EQ(set.GetSize(), 2);
}

TEST_F(HomographSet, KeepOnlyAsksFromTheLastMemberAndKeepsTheOrderCountsAndFlags)
{
    TestType boolType{"boolean"};
    TestLiteral red("f", &intType);
    std::unique_ptr<CSFunctionName> localReal{MakeFunction("f", &realType)};
    std::unique_ptr<CSFunctionName> localBool{MakeFunction("f", &boolType)};
    // One literal and three functions with three different types, so Add keeps all four in this
    // order.
    const std::vector<CSSymbol *> members = {&red, local.get(), localReal.get(), localBool.get()};
    struct Case {
        std::set<CSSymbol *> kept;
        bool hasEnum;
        bool isSubprogram;
    };
    // Each case lists the members the predicate keeps and the flags expected afterwards. For
    // example, keeping only red leaves HasEnum true and IsSubprogram false, and keeping nothing
    // clears both.
    const Case cases[] = {
        {{&red, local.get(), localReal.get(), localBool.get()}, true, true},
        {{}, false, false},
        {{&red}, true, false},
        {{local.get(), localBool.get()}, false, true},
        {{&red, localReal.get()}, true, true},
    };
    for (const Case &c : cases) {
        CSOverloadedSymbol set(members[0]);
        for (size_t i = 1; i < members.size(); ++i)
            set.Add(members[i]);
        ASSERT_EQ(set.GetSize(), 4);
        std::vector<CSSymbol *> asked;
        // The predicate records every member it is asked about, so both the order of the questions
        // and the result can be checked.
        set.KeepOnly([&](CSSymbol *member) {
            asked.push_back(member);
            return c.kept.count(member) != 0;
        });
        // Questions go from the last member to the first: localBool, localReal, local, red.
        EXPECT_EQ(asked, std::vector<CSSymbol *>(members.rbegin(), members.rend()));
        std::vector<CSSymbol *> expected;
        // The survivors keep their original relative order, so the expected list is the members
        // filtered in forward order.
        for (CSSymbol *member : members) {
            if (c.kept.count(member))
                expected.push_back(member);
        }
        std::vector<CSSymbol *> left;
        for (int i = 0; i < set.GetSize(); ++i)
            left.push_back(set.GetAt(i));
        EXPECT_EQ(left, expected);
        EXPECT_EQ(set.HasEnum() != 0, c.hasEnum);
        EXPECT_EQ(set.IsSubprogram() != 0, c.isSubprogram);
        // The counts went down with the removals: the last subprogram removed on its own
        // clears the subprogram flag.
        for (int i = set.GetSize() - 1; i >= 0; --i) {
            if (set.GetAt(i)->IsSubprogram())
                set.RemoveAt(i);
        }
        EXPECT_FALSE(set.IsSubprogram());
    }
}

} // namespace
