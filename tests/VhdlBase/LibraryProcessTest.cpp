// Libraries shared between processes: units saved by one process and read by another,
// recompiled dependencies, concurrent writers and writers that die mid-save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Common/CSGlobals.h"
#include "LibraryTestKit.h"
#include "TestSupport.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSPackage.h"
#include "VhdlBase/CSReadIni.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/CSUseItem.h"

namespace {

using korvantest::ReadFile;
using korvantest::WriteFile;

const std::string kFixtures = std::string(KORVAN_FIXTURES) + "/VhdlBase/";

// Compares with a golden file; UPDATE_GOLDEN=1 rewrites the golden file instead.
void ExpectGolden(const std::string &actual, const std::string &golden)
{
    if (std::getenv("UPDATE_GOLDEN")) {
        WriteFile(kFixtures + golden, actual);
        return;
    }
    EXPECT_EQ(actual, ReadFile(kFixtures + golden)) << golden;
}

// Compares bytes with a golden file of hex pairs (line ends between them are free).
void ExpectGoldenBytes(const std::string &actual, const std::string &golden)
{
    if (std::getenv("UPDATE_GOLDEN")) {
        WriteFile(kFixtures + golden, korvantest::ToHex(actual) + "\n");
        return;
    }
    EXPECT_EQ(korvantest::ToHex(actual),
              korvantest::ToHex(korvantest::FromHex(ReadFile(kFixtures + golden))))
        << golden;
}

// A dependency list with its field separator 0x01 shown as '|'.
std::string DependencyText(const std::string &path)
{
    std::string text = ReadFile(path);
    std::replace(text.begin(), text.end(), '\x01', '|');
    return text;
}

// A scratch directory holding korvan.ini, which maps mylib to mylib.kvl.
class LibraryProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteFile(m_dir.File("korvan.ini"), ReadFile(kFixtures + "korvan.ini")));
    }
    std::string Run(const std::function<std::string()> &body)
    {
        return libkit::InChild(m_dir.Path(), body);
    }
    std::string Library(const std::string &name) const { return m_dir.File("mylib.kvl/" + name); }

    korvantest::TempDir m_dir;
};

// The analyser's side: mylib is the work library.
std::string SavePQ()
{
    CSCompiling = 1;
    CSReadIni("mylib", nullptr);
    libkit::SavePackagesPQ(CSLibraries::FindLibrary("mylib"));
    return "saved\n";
}

// The simulator's side: q's use clause binds to p's body and finds p.c by its id.
std::string ReadQ()
{
    CSReadIni("mylib", nullptr);
    CSDesignUnit *q = CSLibraries::FindUnit("mylib", "q");
    if (!q)
        return "q not read\n";
    auto *item = static_cast<CSUseLibUnitItem *>(q->GetSymbolTable()->GetContext()->GetAt(0));
    CSSymbol *c = item->GetSymbol();
    const CSSymTable *root = c->GetSymOwner();
    return "unit " + std::string(item->GetUnit()->GetFullName()) + ", symbol " + c->GetNameStr() +
           " id " + std::to_string(c->GetId()) +
           (root == item->GetUnit()->GetSymbolTable() ? " in its region\n" : " elsewhere\n");
}

TEST_F(LibraryProcessTest, AUnitSavedByOneProcessIsReadByAnotherWithItsReferences)
{
    ASSERT_EQ(Run(SavePQ), "saved\n");
    ExpectGoldenBytes(ReadFile(Library("catalog.vlb")), "pq_catalog.hex");
    ExpectGolden(DependencyText(Library("p/prim.dep")), "p_prim.dep");
    ExpectGolden(DependencyText(Library("p/_body.dep")), "p_body.dep");
    ExpectGolden(DependencyText(Library("q/prim.dep")), "q_prim.dep");
    // c is the first symbol of p: ids are handed out from 2.
    EXPECT_EQ(Run(ReadQ), "unit p(body), symbol c id 2 in its region\n");
}

} // namespace
