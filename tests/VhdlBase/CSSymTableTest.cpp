// Declarative regions: hashing thresholds, the scoped lookup with use clauses, homograph
// hiding and the name cache, instance paths, CSVHDL0209, identity searches and archives.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Common/CSError.h"
#include "SymbolTestKit.h"
#include "VhdlBase/CSAttrStore.h"
#include "VhdlBase/CSOverloadedSymbol.h"

using symkit::MakeFunction;
using symkit::TestLiteral;
using symkit::TestObject;
using symkit::TestType;
using symkit::TestUnit;
using symkit::TestUseAll;
using symkit::TestUseItem;

using symkit::CapturedReports;

namespace {

std::string Name(int i)
{
    return "name" + std::to_string(i);
}

TEST(CSSymHash, HashingThresholds)
{
    CSSymTable region(nullptr, nullptr);
    struct Step {
        int count;
        unsigned buckets;
    } steps[] = {{31, 0}, {32, 32}, {256, 32}, {257, 128}, {1024, 128}, {1025, 512}};
    int declared = 0;
    for (const Step &step : steps) {
        while (declared < step.count)
            region.Add(CSSymbol::MakeSpecialSymbol(Name(declared++).c_str()));
        EXPECT_EQ(region.GetLocalSymbols()->GetBucketCount(), step.buckets) << step.count;
    }
    for (int i = 0; i < declared; i += 97) {
        CSSymbol *found = region.LookupHere(Name(i).c_str());
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->GetId(), static_cast<DWORD>(i + 2));
    }
}

TEST(CSSymHash, HomographsInAHashedListAreFoundNewestFirst)
{
    TestType type("t");
    CSSymTable region(nullptr, nullptr);
    std::vector<CSSymbol *> newestFirst;
    for (int i = 0; i < 40; ++i) {
        if (i % 10 == 3)
            newestFirst.insert(newestFirst.begin(), region.Add(MakeFunction("f", &type)));
        else
            region.Add(CSSymbol::MakeSpecialSymbol(Name(i).c_str()));
    }
    ASSERT_EQ(region.GetLocalSymbols()->GetBucketCount(), 32u);
    std::unique_ptr<CSSymbol> found(region.LookupHere("f"));
    ASSERT_TRUE(found && found->IsOverloadedSymbol());
    auto *set = static_cast<CSOverloadedSymbol *>(found.get());
    std::vector<CSSymbol *> members;
    for (int i = 0; i < set->GetSize(); ++i)
        members.push_back(set->GetAt(i));
    EXPECT_EQ(members, newestFirst);
}

TEST(CSSymTable, SignatureHashIsTakenOverSignedBytes)
{
    EXPECT_EQ(CSSymTable::SignatureHash(nullptr), 0);
    EXPECT_EQ(CSSymTable::SignatureHash(""), 0);
    // "a": h = 0 ^ (97 ^ 0) = 97.
    EXPECT_EQ(CSSymTable::SignatureHash("a"), 97);
    // 0xE9 widens to 0xFFFFFFE9; modulo 251 of that unsigned value.
    EXPECT_EQ(CSSymTable::SignatureHash("\xE9"), static_cast<int>(0xFFFFFFE9u % 251));
}

// The world of the lookup scenario: two library packages P and Q, the unit being analysed
// with its root region ":top" (use clauses of Q then P) and a child region "u1".
class LookupScenario : public ::testing::Test {
protected:
    void SetUp() override
    {
        intType = new TestType("integer");
        realType = new TestType("real");
        types.m_region->Add(intType);
        types.m_region->Add(realType);
        types.m_region->MakeExternal();

        pF = p.m_region->Add(MakeFunction("f", intType));
        pG = p.m_region->Add(MakeFunction("g", intType));
        pRed = p.m_region->Add(new TestLiteral("red", intType));
        pK = p.m_region->Add(new TestObject("k", intType, CSTagConstant));
        p.m_region->MakeExternal();
        qG = q.m_region->Add(MakeFunction("g", intType));
        qRed = q.m_region->Add(new TestLiteral("red", intType));
        q.m_region->MakeExternal();

        top = new CSSymTable(nullptr, nullptr);
        top->SetLabel(":top");
        top->AddUseClause(new TestUseAll(&q));
        top->AddUseClause(new TestUseAll(&p));
        topF = top->Add(MakeFunction("f", intType));
        topH = top->Add(MakeFunction("h", intType));
        top->Add(new TestObject("v", intType, CSTagVariable));

        u1 = new CSSymTable(top, nullptr);
        top->AddChild(u1);
        u1->SetLabel("u1");
        u1H = u1->Add(MakeFunction("h", intType));
        u1V = u1->Add(new TestObject("v", intType, CSTagVariable));
        u1F = u1->Add(MakeFunction("f", realType));
        u1Blue = u1->Add(new TestLiteral("blue", intType));

        CSSymTable::EnableCache();
    }
    void TearDown() override
    {
        CSSymTable::SetFakeScope(nullptr);
        CSSymTable::EnableCache();
        delete top;
    }

    static std::vector<CSSymbol *> Members(const CSSymbol *result)
    {
        std::vector<CSSymbol *> members;
        if (!result)
            return members;
        if (!result->IsOverloadedSymbol())
            return {const_cast<CSSymbol *>(result)};
        auto *set = static_cast<const CSOverloadedSymbol *>(result);
        for (int i = 0; i < set->GetSize(); ++i)
            members.push_back(set->GetAt(i));
        return members;
    }

    TestUnit types, p, q;
    TestType *intType = nullptr;
    TestType *realType = nullptr;
    CSSymbol *pF, *pG, *pRed, *pK, *qG, *qRed;
    CSSymTable *top = nullptr;
    CSSymTable *u1 = nullptr;
    CSSymbol *topF, *topH, *u1H, *u1V, *u1F, *u1Blue;
};

TEST_F(LookupScenario, VisibleMeaningsFromTheInnerRegion)
{
    struct Case {
        const char *name;
        int full;
        bool cacheOn;
        std::vector<CSSymbol *> members;
        bool isSet;
    };
    const std::vector<Case> cases = {
        // The inner variable hides the outer one.
        {"v", 1, true, {u1V}, false},
        // An inner subprogram hides an outer one of the same profile in the unit.
        {"h", 1, true, {u1H}, true},
        // Different profiles stay; the unit's f(integer) hides the package's f.
        {"f", 1, true, {u1F, topF}, true},
        {"f", 1, false, {u1F, topF}, true},
        // Two external homographs of the same profile both stay, the last use clause first.
        {"g", 1, true, {pG, qG}, true},
        {"k", 1, true, {pK}, false},
        // A set of one enumeration literal is the literal when the cache is used; the
        // last use clause's literal comes first and a set keeps one literal.
        {"red", 1, true, {pRed}, false},
        {"red", 1, false, {pRed}, false},
        {"blue", 1, true, {u1Blue}, false},
        {"blue", 0, true, {u1Blue}, true},
        // full 0 skips the use clauses that name design units.
        {"red", 0, true, {}, false},
        {"nothing", 1, true, {}, false},
    };
    for (const Case &c : cases) {
        if (c.cacheOn)
            CSSymTable::EnableCache();
        else
            CSSymTable::DisableCache();
        for (int round = 0; round < 2; ++round) { // the second round may come from the cache
            CSLookupResult result = u1->Lookup(c.name, c.full);
            EXPECT_EQ(Members(result.Get()), c.members) << c.name << " round " << round;
            if (result) {
                EXPECT_EQ(result->IsOverloadedSymbol() != 0, c.isSet) << c.name;
            }
            EXPECT_EQ(result.IsOwned(), c.isSet) << c.name;
        }
    }
}

TEST_F(LookupScenario, TheCacheServesNamesOfOtherUnitsUntilADeclarationOfThatName)
{
    CSSymTable elsewhere(nullptr, nullptr); // no declarations, no use clauses
    EXPECT_EQ(u1->Lookup("k", 1).Get(), pK);
    EXPECT_EQ(elsewhere.Lookup("k", 1).Get(), pK);      // served by the process-wide cache
    EXPECT_EQ(elsewhere.Lookup("k", 0).Get(), nullptr); // full 0 does not read the cache

    CSSymTable::DisableCache();
    EXPECT_EQ(elsewhere.Lookup("k", 1).Get(), nullptr);
    CSSymTable::EnableCache();

    CSSymbol *local = u1->Add(new TestObject("k", intType, CSTagVariable));
    EXPECT_EQ(u1->Lookup("k", 1).Get(), local);
    EXPECT_EQ(elsewhere.Lookup("k", 1).Get(), nullptr);
}

TEST_F(LookupScenario, TheCacheKeepsEveryStoredNameThroughGrowthRemovalsAndClears)
{
    // Enough names to grow the cache's table several times; a region without declarations
    // or use clauses sees only what the cache answers.
    constexpr int kNames = 3000;
    TestUnit many;
    std::vector<CSSymbol *> declared;
    for (int i = 0; i < kNames; ++i) {
        declared.push_back(
            many.m_region->Add(new TestObject(Name(i).c_str(), intType, CSTagConstant)));
    }
    many.m_region->MakeExternal();
    u1->AddUseClause(new TestUseAll(&many));
    CSSymTable elsewhere(nullptr, nullptr);
    for (int i = 0; i < kNames; ++i)
        ASSERT_EQ(u1->Lookup(Name(i).c_str(), 1).Get(), declared[i]) << i;
    for (int i = 0; i < kNames; ++i)
        ASSERT_EQ(elsewhere.Lookup(Name(i).c_str(), 1).Get(), declared[i]) << i;

    // A declaration drops its name alone: the names stored beside it stay found.
    for (int i = 0; i < kNames; i += 3)
        u1->Add(new TestObject(Name(i).c_str(), intType, CSTagVariable));
    for (int i = 0; i < kNames; ++i) {
        CSSymbol *expected = i % 3 == 0 ? nullptr : declared[i];
        ASSERT_EQ(elsewhere.Lookup(Name(i).c_str(), 1).Get(), expected) << i;
    }

    // Stored again after the removals, then all cleared by a new use clause.
    for (int i = 1; i < kNames; i += 3)
        ASSERT_EQ(u1->Lookup(Name(i).c_str(), 1).Get(), declared[i]) << i;
    u1->AddUseClause(new TestUseAll(&types));
    for (int i = 0; i < kNames; ++i)
        ASSERT_EQ(elsewhere.Lookup(Name(i).c_str(), 1).Get(), nullptr) << i;
    delete top; // before the package its use clause names
    top = nullptr;
}

TEST_F(LookupScenario, TheOverrideRegionComesFirstAndIsNeverCached)
{
    TestUnit configurationPart;
    CSSymbol *overriding =
        configurationPart.m_region->Add(new TestObject("k", intType, CSTagConstant));
    configurationPart.m_region->MakeExternal();
    CSSymTable elsewhere(nullptr, nullptr);

    CSSymTable::SetFakeScope(configurationPart.m_region);
    EXPECT_EQ(u1->Lookup("k", 1).Get(), overriding);
    CSSymTable::SetFakeScope(nullptr);
    EXPECT_EQ(elsewhere.Lookup("k", 1).Get(), nullptr);
    EXPECT_EQ(u1->Lookup("k", 1).Get(), pK);
}

TEST_F(LookupScenario, ExtendedRegionsSeeTheirPrimaryDeclarations)
{
    CSSymTable *body = new CSSymTable(nullptr, nullptr);
    u1->AddSpecialChild(body);
    EXPECT_TRUE(body->IsExtended());
    EXPECT_EQ(u1->GetChild(0), body);
    CSSymbol *bodyH = body->Add(MakeFunction("h", realType));
    CSSymbol *found = body->LookupHere("h");
    EXPECT_EQ(Members(found), (std::vector<CSSymbol *>{bodyH, u1H}));
    delete found;
    EXPECT_EQ(body->IsSymbolDefined("v", -1, 1), u1V);
    EXPECT_EQ(body->IsSymbolDefined("v", -1, 0), nullptr);
}

TEST_F(LookupScenario, InstancePathsJoinTheLabels)
{
    CString path;
    EXPECT_STREQ(u1->GetInstName(path), ":top:u1:");
    CString signal("s");
    EXPECT_STREQ(u1->GetInstName(signal), ":top:u1:s");

    auto *unlabelled = new CSSymTable(u1, nullptr);
    u1->AddChild(unlabelled);
    auto *blank = new CSSymTable(unlabelled, nullptr);
    unlabelled->AddChild(blank);
    CSSymTable::SetSymTableLabel(blank, nullptr, 1);
    CString blankPath;
    EXPECT_STREQ(blank->GetInstName(blankPath), ":top:u1::");
}

TEST_F(LookupScenario, ClassWideSpecificationThenDeclarationReportsButDeclares)
{
    std::unique_ptr<CSSymbol> others(CSSymbol::MakeSpecialSymbol("others"));
    CSSymTable::Others = others.get();
    auto *attr = static_cast<CSAttrName *>(top->Add(new CSAttrName("a", intType)));
    top->AddAttr(new CSAttrStore(attr, others.get(), new symkit::TestIntExpr(1), CSTagSignal));

    int line = 31;
    CSSymTable::CSLexerLineNum = &line;
    CSSymTable::CSLexerFileName = "top.vhd";
    CapturedReports reports;
    CSSymbol *signal = top->Add(new TestObject("s", intType, CSTagSignal));
    top->Add(new TestObject("w", intType, CSTagVariable)); // another class: no report
    CSSymTable::CSLexerLineNum = nullptr;
    CSSymTable::CSLexerFileName = nullptr;
    CSSymTable::Others = nullptr;

    EXPECT_EQ(reports.Text(),
              "Error: CSVHDL0209: top.vhd: (line 31): Bad declaration of 's'. Cannot declare "
              "object of class 'SIGNAL' after an attribute for OTHERS/ALL is specified for such "
              "objects\n");
    EXPECT_EQ(top->Lookup("s", 1).Get(), signal);
}

TEST_F(LookupScenario, ClosingARegionDropsTheCachedMeaningsOfItsNames)
{
    // PopChild removes the cache entries of the closed region's names; with more than 20
    // symbols or with use clauses it clears the whole cache.
    struct Case {
        int extraSymbols;
        bool useClause;
        bool otherNamesKept;
    } cases[] = {{0, false, true}, {19, false, true}, {20, false, false}, {0, true, false}};
    for (const Case &c : cases) {
        int line = 10;
        CSSymTable::CSLexerLineNum = &line;
        auto *closing = new CSSymTable(u1, nullptr);
        u1->AddChild(closing);
        if (c.useClause)
            closing->AddUseClause(new TestUseAll(&types));
        CSSymbol *innerG = closing->Add(MakeFunction("g", realType));
        for (int i = 0; i < c.extraSymbols; ++i)
            closing->Add(CSSymbol::MakeSpecialSymbol(Name(i).c_str()));
        EXPECT_EQ(Members(closing->Lookup("g", 1).Get()),
                  (std::vector<CSSymbol *>{innerG, pG, qG}));
        EXPECT_EQ(u1->Lookup("k", 1).Get(), pK);

        line = 15;
        EXPECT_EQ(closing->PopChild(), u1);
        CSSymTable::CSLexerLineNum = nullptr;
        EXPECT_EQ(closing->GetStartEndNo(), 15);
        CSSymTable elsewhere(nullptr, nullptr); // sees only what the cache holds
        EXPECT_EQ(elsewhere.Lookup("k", 1).Get() == pK, c.otherNamesKept) << c.extraSymbols;
        EXPECT_EQ(Members(u1->Lookup("g", 1).Get()), (std::vector<CSSymbol *>{pG, qG}));
        u1->Remove(closing);
    }
}

TEST_F(LookupScenario, AUsedPackagesHomographsAreGatheredAfreshOnceThePackageChanges)
{
    // The name cache is not read: every look-up gathers through the use clauses, which may
    // serve a used package's homographs as gathered by an earlier look-up.
    CSSymTable::DisableCache();
    const auto lookG = [this] {
        CSLookupResult result = top->Lookup("g", 1);
        EXPECT_TRUE(result.IsOwned()); // a set of the caller's, never the package's own
        return Members(result.Get());
    };
    EXPECT_EQ(lookG(), (std::vector<CSSymbol *>{pG, qG}));
    EXPECT_EQ(lookG(), (std::vector<CSSymbol *>{pG, qG}));

    // A declaration added to the package, marked as the others are.
    CSSymbol *pG2 = p.m_region->Add(MakeFunction("g", realType));
    p.m_region->MakeExternal();
    EXPECT_EQ(lookG(), (std::vector<CSSymbol *>{pG2, pG, qG}));

    // A package whose declarations are the current unit's (whose g now hides Q's g of the
    // same profile) may still change without a new declaration (an explicit operator hides
    // the predefined one).
    p.m_region->MakeInternal();
    EXPECT_EQ(lookG(), (std::vector<CSSymbol *>{pG2, pG}));
    pG2->MakeInvisible();
    EXPECT_EQ(lookG(), (std::vector<CSSymbol *>{pG}));
}

TEST_F(LookupScenario, UseClausesAlreadyCoveredAreDropped)
{
    const std::vector<CSSymbol *> cachedK = {pK};
    EXPECT_EQ(Members(u1->Lookup("k", 1).Get()), cachedK);
    u1->AddUseClause(new TestUseAll(&p)); // covered by top's: deleted, cache kept
    EXPECT_EQ(u1->GetContext(), nullptr);
    CSSymTable elsewhere(nullptr, nullptr);
    EXPECT_EQ(elsewhere.Lookup("k", 1).Get(), pK);

    auto *named = new TestUseItem(pRed);
    u1->AddUseClause(named); // new: added, whole cache cleared
    EXPECT_EQ(u1->GetContext()->GetAt(0), named);
    EXPECT_EQ(named->GetSymOwner(), u1);
    EXPECT_EQ(elsewhere.Lookup("k", 1).Get(), nullptr);
}

TEST_F(LookupScenario, UseClauseDeclarationsThatHideEachOtherAreNotVisible)
{
    // The top region's USE q.ALL and USE p.ALL, then, in an inner region, USE r.g (an
    // object), r.blue (a literal), r.w (an object like P's w) and p.k: declarations of one
    // name from use clauses are visible together only when each is a subprogram or an
    // enumeration literal.
    TestUnit r;
    CSSymbol *rG = r.m_region->Add(new TestObject("g", intType, CSTagConstant));
    CSSymbol *rBlue = r.m_region->Add(new TestLiteral("blue", intType));
    CSSymbol *rW = r.m_region->Add(new TestObject("w", intType, CSTagSignal));
    r.m_region->MakeExternal();
    p.m_region->MakeInternal();
    CSSymbol *pBlue = p.m_region->Add(MakeFunction("blue", intType));
    p.m_region->Add(new TestObject("w", intType, CSTagSignal));
    p.m_region->MakeExternal();
    auto *region = new CSSymTable(top, nullptr);
    top->AddChild(region);
    std::vector<const CSUseItem *> items;
    for (CSSymbol *named : {rG, rBlue, rW, pK}) {
        auto *item = new TestUseItem(named);
        item->m_unit = named == pK ? &p : &r;
        region->AddUseClause(item);
        items.push_back(item);
    }
    const CSUseItem *useRG = items[0];
    const CSUseItem *useRW = items[2];
    const CSUseItem *useP = top->GetContext()->GetAt(1); // top's USE p.ALL, the newest

    struct Case {
        const char *name;
        std::vector<CSSymbol *> members; // the visible meaning
        std::vector<const CSUseItem *> conflict; // the two clauses that hide each other
    };
    const std::vector<Case> cases = {
        // An object and functions: none. The outer region's clauses come first.
        {"g", {}, {useRG, useP}},
        // Two objects of two units: none.
        {"w", {}, {useP, useRW}},
        // A literal and a function stay visible together.
        {"blue", {pBlue, rBlue}, {}},
        // The same object named by two clauses (USE p.ALL, USE p.k) is visible.
        {"k", {pK}, {}},
    };
    for (const Case &c : cases) {
        for (int round = 0; round < 2; ++round) { // the second round may come from the cache
            EXPECT_EQ(Members(region->Lookup(c.name, 1).Get()), c.members) << c.name;
            const CSUseItem *first = nullptr;
            const CSUseItem *second = nullptr;
            const bool conflict = region->FindUseClauseConflict(c.name, first, second);
            EXPECT_EQ(conflict, !c.conflict.empty()) << c.name;
            if (conflict) {
                EXPECT_EQ((std::vector<const CSUseItem *>{first, second}), c.conflict) << c.name;
            }
        }
    }
    // One declaration in the unit is enough: a variable w hides both objects, a function g
    // hides the object g and joins the functions of the use clauses.
    CSSymbol *localW = region->Add(new TestObject("w", intType, CSTagVariable));
    CSSymbol *localG = region->Add(MakeFunction("g", realType));
    EXPECT_EQ(region->Lookup("w", 1).Get(), localW);
    EXPECT_EQ(Members(region->Lookup("g", 1).Get()), (std::vector<CSSymbol *>{localG, pG, qG}));
    const CSUseItem *first = nullptr;
    const CSUseItem *second = nullptr;
    EXPECT_FALSE(region->FindUseClauseConflict("w", first, second));
    EXPECT_FALSE(region->FindUseClauseConflict("g", first, second));
}

TEST_F(LookupScenario, ALiteralNamedDirectlyStartsTheSetOfAnOlderUseAll)
{
    // USE q.ALL then USE p.red: the newer clause gives p's literal, the set made for q's
    // region starts with it and keeps that one literal.
    CSSymTable region(nullptr, nullptr);
    region.AddUseClause(new TestUseAll(&q));
    auto *named = new TestUseItem(pRed);
    named->m_unit = &p;
    region.AddUseClause(named);
    std::unique_ptr<CSSymbol> gathered(region.LookupUse("red"));
    ASSERT_NE(gathered, nullptr);
    EXPECT_TRUE(gathered->IsOverloadedSymbol());
    EXPECT_EQ(Members(gathered.get()), std::vector<CSSymbol *>{pRed});
    EXPECT_EQ(region.Lookup("red", 1).Get(), pRed);
}

TEST_F(LookupScenario, IterationVisitsRegionsAndPackages)
{
    class Collector : public CSSymIterLookup {
    public:
        Collector(int noEnclosing, int noUse) : CSSymIterLookup(noEnclosing, noUse) {}
        int ActOnSymbol(CSSymbol *symbol) override
        {
            names += symbol->GetNameStr();
            names += ' ';
            return 0;
        }
        std::string names;
    };
    Collector all(0, 0);
    EXPECT_EQ(u1->IterateLookup(&all), 0);
    EXPECT_EQ(all.names, "blue f v h v h f k red g f red g ");
    Collector local(1, 1);
    u1->IterateLookup(&local);
    EXPECT_EQ(local.names, "blue f v h ");
    Collector tree(0, 0);
    top->Iterate(&tree, 1);
    EXPECT_EQ(tree.names, "f h v h v f blue ");
}

TEST(CSSymTable, StructureAndIdentitySearches)
{
    CSSymTable root(nullptr, nullptr);
    EXPECT_FALSE(root.IsEmpty()); // a root is never empty
    auto *child = new CSSymTable(&root, nullptr);
    root.AddChild(child);
    EXPECT_TRUE(child->IsEmpty());
    EXPECT_TRUE(root.IsChild(child));
    EXPECT_EQ(root.GetChild(1), nullptr);

    CSSymbol *first = root.Add(CSSymbol::MakeSpecialSymbol("x"));
    CSSymbol *inChild = child->Add(CSSymbol::MakeSpecialSymbol("y"));
    CSSymbol *second = root.Add(CSSymbol::MakeSpecialSymbol("x"));
    EXPECT_EQ(inChild->GetId(), 3u); // ids come from the root's counter
    EXPECT_EQ(root.LookupHere("x"), second);
    EXPECT_EQ(root.IsSymbolDefined("x", -1, 0), second);
    EXPECT_EQ(root.FindSymbolById(2), first);
    EXPECT_EQ(root.FindSymbolById(3), inChild);
    EXPECT_EQ(root.FindSymbolById(99), nullptr);
    inChild->SetEId(CSEId(5, 6));
    EXPECT_EQ(root.FindSymbolByEId(CSEId(5, 6)), inChild);

    const CSSymTable *where = nullptr;
    EXPECT_EQ(root.SymbolInTable(inChild, 1, 0, &where), inChild);
    EXPECT_EQ(where, child);
    EXPECT_EQ(child->SymbolInTable(first, 0, 1, &where), first);
    EXPECT_EQ(where, &root);
    EXPECT_EQ(child->SymbolInTable(first, 0, 0, nullptr), nullptr);

    root.Remove(child);
    EXPECT_EQ(root.GetNumChildren(), 0);
}

// A region deletes its symbols before its children, and each child clears the name cache:
// a cached symbol of the parent is gone by then and must not be asked whether it is a set
// (the address checker watches).
TEST(CSSymTable, DeletingARegionAfterLookupsLeavesNoCachedSymbolToAsk)
{
    auto *root = new CSSymTable(nullptr, nullptr);
    auto *child = new CSSymTable(root, nullptr);
    root->AddChild(child);
    CSSymbol *x = root->Add(CSSymbol::MakeSpecialSymbol("x"));
    root->MakeExternal(); // of plain symbols only external ones are cached
    EXPECT_EQ(child->Lookup("x", 1).Get(), x);
    delete root;
}

TEST(CSSymTable, TwoPhaseElaborationRunsTheUnelaboratedOnceMore)
{
    CSSymTable region(nullptr, nullptr);
    auto *subprogram =
        static_cast<TestObject *>(region.Add(new TestObject("p", nullptr, CSTagProcedure)));
    subprogram->MakeSubprogram();
    auto *constant =
        static_cast<TestObject *>(region.Add(new TestObject("c", nullptr, CSTagConstant)));
    CSElabInfo info(&region, 0, "top", 0);
    region.Elaborate(&info, 1);
    EXPECT_EQ(constant->m_elaborations, 1);
    EXPECT_EQ(subprogram->m_elaborations, 2);
    EXPECT_EQ(info.NextPhase(), 1); // the phase flag was cleared again
}

TEST(CSSymTable, RegionTreeRoundTripsThroughAnArchive)
{
    auto *root = new CSSymTable(nullptr, nullptr);
    root->SetLabel("ignored");
    auto *intType = static_cast<TestType *>(root->Add(new TestType("int")));
    auto *v = new TestObject("v", intType, CSTagVariable);
    v->SetDefaultValue(new symkit::TestIntExpr(5));
    root->Add(v);
    auto *attr = static_cast<CSAttrName *>(root->Add(new CSAttrName("a", intType)));
    root->AddAttr(new CSAttrStore(attr, v, new symkit::TestIntExpr(7), CSTagVariable));
    auto *child = new CSSymTable(root, nullptr);
    root->AddChild(child);
    child->MakeSubprog();
    child->Add(new TestObject("inner", intType, CSTagSignal));

    CSSymTable *loaded = nullptr;
    symkit::RoundTrip([&](CSArchive &ar) { ar.WriteObject(root); },
                      [&](CSArchive &ar) { ar >> loaded; });
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(symkit::PrintRegion(*loaded), symkit::PrintRegion(*root));
    EXPECT_EQ(symkit::PrintRegion(*loaded->GetChild(0)), symkit::PrintRegion(*child));
    EXPECT_EQ(loaded->GetLabel(), nullptr);
    EXPECT_EQ(loaded->GetNextId(), root->GetNextId());
    EXPECT_TRUE(loaded->GetChild(0)->IsSubprog());
    EXPECT_EQ(loaded->GetChild(0)->GetParent(), loaded);

    CSSymbol *loadedV = loaded->LookupHere("v"); // the signature was rebuilt
    ASSERT_NE(loadedV, nullptr);
    EXPECT_TRUE(loadedV->IsExternal());
    EXPECT_EQ(loadedV->GetSymOwner(), loaded);
    EXPECT_EQ(loaded->FindSymbolById(v->GetId()), loadedV);
    const CSAttrStore *store = loadedV->GetAttr(static_cast<CSAttrName *>(loaded->LookupHere("a")));
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetTarget(), loadedV);
    delete loaded;
    delete root;
}

TEST(CSSymTable, VersionTwoSourceWords)
{
    // Start line, line span, then source number in bits 0-15, extended bit 16, subprogram
    // region bit 17.
    int line = 7;
    CSSymTable::CSLexerLineNum = &line;
    CSUnitServices::InstallSourceTable([] { return 3; }, nullptr);
    CSSymTable parent(nullptr, nullptr);
    CSSymTable region(nullptr, nullptr);
    CSUnitServices::InstallSourceTable(nullptr, nullptr);
    region.SetParent(&parent, 1);
    region.MakeSubprog();
    line = 12;
    region.PopChild();
    CSSymTable::CSLexerLineNum = nullptr;

    const std::string bytes =
        symkit::StoredBytes([&](CSArchive &ar) { ar.WriteObject(&region); });
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(bytes.substr(bytes.size() - 12),
              std::string("\x07\0\0\0\x05\0\0\0\x03\0\x03\0", 12));
}

TEST(CSSymTable, VersionOneSourceWords)
{
    CSSymTable region(nullptr, nullptr);
    std::string bytes = symkit::StoredBytes([&](CSArchive &ar) { ar.WriteObject(&region); });
    ASSERT_EQ(bytes.substr(0, 4), std::string("\xFF\xFF\x02\x00", 4));
    bytes[2] = 1; // the class record says version 1
    // Version 1 ends with word A (start line, subprogram bit 31) and word B (extended bit
    // 0, source bits 1-11, line span bits 12-31) in place of the three version 2 words.
    bytes.resize(bytes.size() - 12);
    struct Case {
        DWORD source;
        unsigned expected;
    } cases[] = {{2047, 0xFFFF}, {3, 103}};
    for (const Case &c : cases) {
        std::string v1 = bytes;
        const DWORD wordA = 0x80000000u | 7;
        const DWORD wordB = 1 | (c.source << 1) | (5u << 12);
        for (DWORD word : {wordA, wordB}) {
            for (int i = 0; i < 4; ++i)
                v1 += static_cast<char>((word >> (8 * i)) & 0xFF);
        }
        TestUnit unit; // translates stored source numbers by adding 100
        korvantest::TempDir dir;
        ASSERT_TRUE(korvantest::WriteFile(dir.File("v1.bin"), v1));
        CFile file(dir.File("v1.bin").c_str(), CFile::modeRead);
        CSArchive archive(&file, CArchive::load);
        archive.m_pDocument = static_cast<CObject *>(&unit);
        CSSymTable *loaded = nullptr;
        archive >> loaded;
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetSourceFileNo(), c.expected);
        EXPECT_EQ(loaded->GetStartLineNo(), 7);
        EXPECT_EQ(loaded->GetStartEndNo(), 12);
        EXPECT_TRUE(loaded->IsExtended());
        EXPECT_TRUE(loaded->IsSubprog());
        delete loaded;
    }
}

} // namespace
