// Duplication of region trees: ids kept or renumbered, shared external symbols, one copy
// per symbol, mapped regions, statements and attribute specifications.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "Common/CSError.h"
#include "SymbolTestKit.h"
#include "VhdlBase/CSAttrStore.h"
#include "VhdlBase/CSOverloadedSymbol.h"
#include "VhdlStmt/CSStatement.h"

using symkit::TestIntExpr;
using symkit::TestLiteral;
using symkit::TestObject;
using symkit::TestType;
using symkit::TestUnit;
using symkit::TestUseAll;

namespace {

class TestStatement : public CSStatement {
public:
    TestStatement() = default;
    TestStatement(const TestStatement &other) = default;
    CSExpr *Dup() const override { return new TestStatement(*this); }
};

// A unit region with a type used by two signals and a constant of a library type, and a
// child region (a process) with its own variable.
class Duplication : public ::testing::Test {
protected:
    void SetUp() override
    {
        libraryType = static_cast<TestType *>(library.m_region->Add(new TestType("integer")));
        library.m_region->MakeExternal();

        root = new CSSymTable(nullptr, nullptr);
        root->AddUseClause(new TestUseAll(&library));
        word = static_cast<TestType *>(root->Add(new TestType("word")));
        s1 = static_cast<TestObject *>(root->Add(new TestObject("s1", word, CSTagSignal)));
        s2 = static_cast<TestObject *>(root->Add(new TestObject("s2", word, CSTagSignal)));
        k = static_cast<TestObject *>(root->Add(new TestObject("k", libraryType, CSTagConstant)));
        attr = static_cast<CSAttrName *>(root->Add(new CSAttrName("a", libraryType)));
        root->AddAttr(new CSAttrStore(attr, s1, new TestIntExpr(3), CSTagSignal));
        process = new CSSymTable(root, nullptr);
        root->AddChild(process);
        variable =
            static_cast<TestObject *>(process->Add(new TestObject("v", word, CSTagVariable)));
    }
    void TearDown() override
    {
        if (CSSymTable::SymbolMapAvailable)
            CSSymTable::DupDone();
        delete root;
    }

    TestUnit library;
    TestType *libraryType = nullptr;
    CSSymTable *root = nullptr;
    CSSymTable *process = nullptr;
    TestType *word = nullptr;
    TestObject *s1 = nullptr, *s2 = nullptr, *k = nullptr, *variable = nullptr;
    CSAttrName *attr = nullptr;
};

TEST_F(Duplication, ARootCopyKeepsIdsAndMapsEverythingInside)
{
    std::unique_ptr<CSSymbol> unitSymbol(CSSymbol::MakeSpecialSymbol("unit"));
    std::unique_ptr<CSSymTable> copy(root->Dup(unitSymbol.get(), nullptr));
    EXPECT_EQ(CSSymTable::SymbolMapAvailable, 1);

    auto *s1Copy = static_cast<TestObject *>(copy->LookupHere("s1"));
    auto *s2Copy = static_cast<TestObject *>(copy->LookupHere("s2"));
    auto *kCopy = static_cast<TestObject *>(copy->LookupHere("k"));
    ASSERT_TRUE(s1Copy && s2Copy && kCopy);
    EXPECT_NE(s1Copy, s1);
    EXPECT_EQ(s1Copy->GetId(), s1->GetId());
    EXPECT_EQ(s1Copy->GetSymOwner(), copy.get());
    // The type is copied once; both signals point to that copy.
    EXPECT_NE(s1Copy->GetType(), word);
    EXPECT_EQ(s1Copy->GetType(), s2Copy->GetType());
    EXPECT_EQ(copy->LookupHere("word"), s1Copy->GetType());
    // A symbol of a library package stays shared.
    EXPECT_EQ(kCopy->GetType(), libraryType);
    EXPECT_EQ(CSSymTable::SymbolMap(libraryType), libraryType);

    CSSymTable *processCopy = copy->GetChild(0);
    ASSERT_NE(processCopy, nullptr);
    EXPECT_EQ(processCopy->GetParent(), copy.get());
    EXPECT_EQ(CSSymTable::SymbolTableMap(process), processCopy);
    EXPECT_EQ(static_cast<TestObject *>(processCopy->LookupHere("v"))->GetType(),
              s1Copy->GetType());

    // Attribute specifications follow their targets; use clauses are copied.
    const CSAttrStore *store = copy->GetAttrs()->GetAt(0);
    EXPECT_EQ(store->GetTarget(), s1Copy);
    EXPECT_EQ(store->GetAttrName(), copy->LookupHere("a"));
    ASSERT_NE(copy->GetContext(), nullptr);
    EXPECT_NE(copy->GetContext()->GetAt(0), root->GetContext()->GetAt(0));
    EXPECT_EQ(copy->GetContext()->GetAt(0)->GetSymOwner(), copy.get());
    // Ids 0 and 1 stand for the unit's name symbols: those of the copied root map to the
    // copy's whatever their marks (a saved unit is copied as it is), another unit's stay
    // shared whatever theirs.
    struct NameCase {
        CSSymTable *owner;
        bool external;
        bool mapped;
    };
    for (const NameCase &c :
         {NameCase{root, false, true}, NameCase{root, true, true},
          NameCase{library.m_region, false, false}, NameCase{library.m_region, true, false}}) {
        std::unique_ptr<CSSymbol> named(CSSymbol::MakeSpecialSymbol("top"));
        named->SetSymOwner(c.owner);
        if (c.external)
            named->MakeExternal();
        EXPECT_EQ(CSSymTable::SymbolMap(named.get()), c.mapped ? unitSymbol.get() : named.get())
            << (c.owner == root ? "the copied unit's" : "another unit's")
            << (c.external ? ", external" : ", internal");
    }

    // A region outside the copied tree maps to itself.
    EXPECT_EQ(CSSymTable::SymbolTableMap(library.m_region), library.m_region);

    CSSymTable::DupDone();
    EXPECT_EQ(CSSymTable::SymbolMapAvailable, 0);
    // After the duplication closes, mapping copies afresh instead of reusing its copy.
    std::unique_ptr<CSSymbol> fresh(CSSymTable::SymbolMap(s1));
    EXPECT_NE(fresh.get(), s1Copy);
    EXPECT_NE(fresh.get(), s1);
}

// A unit read from a library has every symbol marked external: its region is copied all
// the same, the originals stay in their region, and the copies belong to the copy's unit.
TEST_F(Duplication, ARegionReadFromALibraryIsCopiedNotShared)
{
    root->MakeExternal();
    std::unique_ptr<CSSymTable> copy(root->Dup(nullptr, nullptr));
    CSSymTable::DupDone();
    for (CSSymbol *original :
         {static_cast<CSSymbol *>(word), static_cast<CSSymbol *>(s1), static_cast<CSSymbol *>(k)}) {
        CSSymbol *duplicate = copy->LookupHere(original->GetNameStr());
        ASSERT_NE(duplicate, nullptr) << original->GetNameStr();
        EXPECT_NE(duplicate, original) << original->GetNameStr();
        EXPECT_EQ(original->GetSymOwner(), root) << original->GetNameStr();
        EXPECT_EQ(duplicate->GetSymOwner(), copy.get()) << original->GetNameStr();
        EXPECT_FALSE(duplicate->IsExternal()) << original->GetNameStr();
        EXPECT_TRUE(original->IsExternal()) << original->GetNameStr();
    }
    auto *s1Copy = static_cast<TestObject *>(copy->LookupHere("s1"));
    EXPECT_EQ(s1Copy->GetType(), copy->LookupHere("word"));
    // The library's type has the id of word; it stays the library's.
    ASSERT_EQ(libraryType->GetId(), word->GetId());
    EXPECT_EQ(static_cast<TestObject *>(copy->LookupHere("k"))->GetType(), libraryType);
    EXPECT_NE(copy->GetChild(0)->LookupHere("v"), variable);
    EXPECT_FALSE(copy->GetContext()->GetAt(0)->IsExternal());
}

TEST_F(Duplication, AChildCopyRenumbersFromTheSharedRootCounter)
{
    const DWORD next = root->GetNextId();
    CSSymTable *copy = process->Dup(nullptr, nullptr);
    CSSymTable::DupDone();
    root->AddChild(copy); // the copy belongs to the tree now
    EXPECT_EQ(copy->GetParent(), root);
    CSSymbol *vCopy = copy->LookupHere("v");
    ASSERT_NE(vCopy, nullptr);
    EXPECT_EQ(vCopy->GetId(), next);
    EXPECT_EQ(root->GetNextId(), next + 1);
    // Outside the copied subtree the type stays shared.
    EXPECT_EQ(static_cast<TestObject *>(vCopy)->GetType(), word);
    EXPECT_EQ(root->FindSymbolById(next), vCopy);
}

// The map of a child copy spans the child's own ids, lowest to highest: a copy of a copy,
// whose ids were renumbered past every other id of the unit, maps its symbols as well.
TEST_F(Duplication, CopiesOfACopiedChildMapTheirOwnSymbolsFromLowestToHighestId)
{
    auto *local = static_cast<TestType *>(process->Add(new TestType("local")));
    auto *w = static_cast<TestObject *>(process->Add(new TestObject("w", local, CSTagVariable)));
    ASSERT_LT(local->GetId(), w->GetId());
    CSSymTable *model = process;
    for (int generation = 1; generation <= 3; ++generation) {
        const DWORD next = root->GetNextId();
        CSSymTable *copy = model->Dup(nullptr, nullptr);
        auto *localCopy = static_cast<TestType *>(copy->LookupHere("local"));
        auto *wCopy = static_cast<TestObject *>(copy->LookupHere("w"));
        auto *vCopy = static_cast<TestObject *>(copy->LookupHere("v"));
        ASSERT_TRUE(localCopy && wCopy && vCopy) << generation;
        EXPECT_EQ(CSSymTable::SymbolMap(model->LookupHere("local")), localCopy) << generation;
        CSSymTable::DupDone();
        root->AddChild(copy);
        EXPECT_NE(localCopy, model->LookupHere("local")) << generation;
        EXPECT_EQ(wCopy->GetType(), localCopy) << generation << ": the region's own type is mapped";
        EXPECT_EQ(vCopy->GetType(), word) << generation << ": outside the child, shared";
        EXPECT_GE(localCopy->GetId(), next) << generation;
        EXPECT_EQ(root->GetNextId(), next + 3) << generation;
        model = copy;
    }
}

TEST_F(Duplication, OutsideADuplicationMapsCopyAfresh)
{
    CSSymTable::DupDone();
    std::unique_ptr<CSSymbol> fresh(CSSymTable::SymbolMap(s1));
    EXPECT_NE(fresh.get(), s1);
    EXPECT_STREQ(fresh->GetNameStr(), "s1");
    CSSymTable outside(nullptr, nullptr);
    EXPECT_EQ(CSSymTable::SymbolTableMap(&outside), &outside);
    EXPECT_EQ(CSSymTable::SymbolMap(nullptr), nullptr);
}

TEST_F(Duplication, AHomographSetCopiedWithinADuplicationHoldsTheCopiesOfItsMembers)
{
    // An unresolved call's candidates are copied with the call: inside a duplication they are
    // the copied region's own, outside it the same declarations.
    auto *literal = static_cast<TestLiteral *>(root->Add(new TestLiteral("idle", word)));
    CSOverloadedSymbol set(literal);
    std::unique_ptr<CSSymTable> copy(root->Dup(nullptr, nullptr));
    for (const bool within : {true, false}) {
        if (!within)
            CSSymTable::DupDone();
        std::unique_ptr<CSSymbol> copied(set.Dup());
        const auto &copiedSet = static_cast<const CSOverloadedSymbol &>(*copied);
        ASSERT_EQ(copiedSet.GetSize(), 1);
        const CSSymbol *member = copiedSet.GetAt(0);
        EXPECT_EQ(member != literal, within);
        EXPECT_EQ(member->GetSymOwner(), within ? copy.get() : root) << within;
        EXPECT_STREQ(member->GetNameStr(), "idle");
        EXPECT_EQ(copiedSet.HasEnum(), 1);
    }
}

TEST_F(Duplication, StatementsAreCopiedOncePerDuplication)
{
    TestStatement statement;
    std::unique_ptr<CSSymTable> copy(root->Dup(nullptr, nullptr));
    CSStatement *first = CSSymTable::StatementMap(&statement);
    EXPECT_NE(first, &statement);
    EXPECT_EQ(CSSymTable::StatementMap(&statement), first);
    CSSymTable::DupDone();
    std::unique_ptr<CSStatement> outside(CSSymTable::StatementMap(&statement));
    EXPECT_NE(outside.get(), first);
    delete first;
}

TEST_F(Duplication, ASecondDuplicationWhileOneIsOpenIsAnInternalError)
{
    std::unique_ptr<CSSymTable> copy(root->Dup(nullptr, nullptr));
    korvantest::ScopedThrowingExit exitThrows;
    symkit::CapturedReports reports;
    EXPECT_THROW(root->Dup(nullptr, nullptr), korvantest::ExitCalled);
    EXPECT_NE(reports.Text().find("CSSymTable::Dup called while duplicating something else"),
              std::string::npos);
}

} // namespace
