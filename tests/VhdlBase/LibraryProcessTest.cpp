// Libraries shared between processes: units saved by one process and read by another,
// recompiled dependencies, concurrent writers and writers that die mid-save.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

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

void ExpectGolden(const std::string &actual, const std::string &golden)
{
    korvantest::ExpectGolden(actual, kFixtures + golden);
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
class LibraryProcessTest : public libkit::ScratchTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteFile(m_dir.File("korvan.ini"), ReadFile(kFixtures + "korvan.ini")));
    }
    std::string Library(const std::string &name) const { return m_dir.File("mylib.kvl/" + name); }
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

// p saved again with the time of the first p.
std::string SaveNewP()
{
    CSCompiling = 1;
    CSReadIni("mylib", nullptr);
    CSLibrary *library = CSLibraries::FindLibrary("mylib");
    return std::to_string(libkit::MakePackage("p", library, {"c", "k"}, libkit::kTimeP)->Save(0)) +
           "\n";
}

std::string CatalogueTimeOfP()
{
    CSReadIni("mylib", nullptr);
    LONG time = 0;
    CSLibraries::FindLibrary("mylib")->GetCompiledTime("p", time);
    return std::to_string(time) + "\n";
}

TEST_F(LibraryProcessTest, AUnitOfARecompiledPackageIsRefused)
{
    ASSERT_EQ(Run(SavePQ), "saved\n");
    // p again within the same second: it still gets a time after the old one and after
    // its body's (1000000001), which is then out of date.
    ASSERT_EQ(Run(SaveNewP), "1\n");
    EXPECT_EQ(Run(CatalogueTimeOfP), "1000000002\n");
    EXPECT_EQ(Run(ReadQ),
              "exit 1\n"
              "Expected time 1000000000, got time 1000000002\n"
              "Expected time Sun Sep  9 01:46:40 2001\n"
              "Got time      Sun Sep  9 01:46:42 2001\n"
              "Error: CSLIB0001: mylib.kvl/q/prim.var: Design unit 'p' in library 'mylib' has "
              "been modified.\n"
              "\tDesign Unit 'q' needs to be recompiled or\n"
              "\tperhaps library 'mylib' needs to be refreshed\n"
              "Abort: CSLIB0000: mylib.kvl/q/prim.var: Could not be read. Reason: Corrupt or "
              "out-of-date file?\n");
}

// The IDE's exit function unwinds instead of ending the process: after a refused read the
// library set is usable.
TEST_F(LibraryProcessTest, AHostThatSurvivesARefusedReadCanGoOn)
{
    ASSERT_EQ(Run(SavePQ), "saved\n");
    ASSERT_EQ(Run(SaveNewP), "1\n");
    std::string text = Run([] {
        CSReadIni("mylib", nullptr);
        try {
            CSLibraries::FindUnit("mylib", "q");
        } catch (const korvantest::ExitCalled &) {
        }
        CSLibrary *library = CSLibraries::FindLibrary("mylib");
        CSDesignUnit *p = CSLibraries::FindUnit("mylib", "p");
        return std::to_string(CSLibraries::GetUnitsInProgressCount()) + " " +
               (p ? p->GetFullName().str() : "none") + " " +
               std::to_string(library->GetDesignUnits()->GetSize()) + "\n";
    });
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "0 p 1\n") << text;
}

// Each writer saves its own packages and lists those Save reported as saved; a writer
// that gives up on the lock is ended by CSLIB0009 like the analyser.
void SaveConcurrently(int writers, int unitsEach)
{
    for (int w = 0; w < writers; ++w) {
        if (fork() != 0)
            continue;
        alarm(25); // within the timeout of the child that waits for them
        korvantest::ScopedThrowingExit exitThrows;
        std::string saved;
        try {
            CSCompiling = 1;
            CSReadIni("mylib", nullptr);
            CSLibrary *library = CSLibraries::FindLibrary("mylib");
            for (int u = 0; u < unitsEach; ++u) {
                std::string name = "w" + std::to_string(w) + "_" + std::to_string(u);
                CSPackage *unit = libkit::MakePackage(name.c_str(), library, {"x"}, 0);
                unit->SetTime(static_cast<LONG>(std::time(nullptr)));
                if (unit->Save(0))
                    saved += name + "\n";
            }
        } catch (const korvantest::ExitCalled &) {
        }
        WriteFile("saved" + std::to_string(w), saved);
        _exit(0);
    }
    for (int w = 0; w < writers; ++w)
        wait(nullptr);
}

TEST_F(LibraryProcessTest, ConcurrentWritersLoseNoUnitThatWasReportedSaved)
{
    constexpr int kWriters = 4;
    constexpr int kUnitsEach = 8;
    ASSERT_EQ(Run([] {
                  SaveConcurrently(kWriters, kUnitsEach);
                  return "done\n";
              }),
              "done\n");
    std::string report = Run([] {
        CSReadIni("mylib", nullptr);
        CSLibrary *library = CSLibraries::FindLibrary("mylib");
        int saved = 0;
        std::string missing;
        for (int w = 0; w < kWriters; ++w) {
            std::istringstream names(ReadFile("saved" + std::to_string(w)));
            for (std::string name; std::getline(names, name); ++saved) {
                if (!library->GetUnit(name.c_str()))
                    missing += " " + name;
            }
        }
        return "saved " + std::to_string(saved) + ", catalogued " +
               std::to_string(library->GetLibCatalog().GetSize()) + ", missing" + missing + "\n";
    });
    // A writer that waits longer than the lock's retry time gives up with CSLIB0009, as the
    // analyser does, so how many units get saved depends on the machine's speed (a sanitized
    // build on a slow disk saves about half). The requirement is that what was reported
    // saved is there and that the catalogue holds nothing else.
    EXPECT_EQ(report.substr(report.find(", missing")), ", missing\n") << report;
    int saved = 0;
    int catalogued = 0;
    ASSERT_EQ(std::sscanf(report.c_str(), "saved %d, catalogued %d", &saved, &catalogued), 2)
        << report;
    EXPECT_GT(saved, 0) << report;
    EXPECT_LE(saved, kWriters * kUnitsEach) << report;
    EXPECT_EQ(catalogued, saved) << report;
}

TEST_F(LibraryProcessTest, AWriterKilledHoldingTheLockDoesNotBlockTheNext)
{
    EXPECT_EQ(Run([] {
                  CSReadIni("mylib", nullptr);
                  CSLibraries::FindLibrary("mylib")->Chmod(1);
                  raise(SIGKILL);
                  return "alive\n";
              }),
              "child failed: status -9");
    ASSERT_TRUE(std::filesystem::exists(Library("catalog.lck")));
    EXPECT_EQ(Run(SavePQ), "saved\n");
    EXPECT_FALSE(std::filesystem::exists(Library("catalog.lck")));
}

TEST_F(LibraryProcessTest, AWriterKilledInTheMiddleOfASaveLeavesTheOldUnit)
{
    ASSERT_EQ(Run(SavePQ), "saved\n");
    std::string catalogue = ReadFile(Library("catalog.vlb"));
    std::string archive = ReadFile(Library("p/prim.var"));
    EXPECT_EQ(Run([] {
                  CSCompiling = 1;
                  CSReadIni("mylib", nullptr);
                  CSPackage *p = libkit::MakePackage("p", CSLibraries::FindLibrary("mylib"), {"c"},
                                                     libkit::kTimeP + 5);
                  p->GetSymbolTable()->Add(new libkit::KillingType("boom"));
                  p->Save(0);
                  return "alive\n";
              }),
              "child failed: status -9");
    EXPECT_EQ(ReadFile(Library("catalog.vlb")), catalogue);
    EXPECT_EQ(ReadFile(Library("p/prim.var")), archive);
    EXPECT_EQ(Run(ReadQ), "unit p(body), symbol c id 2 in its region\n");
}

// Where the symbols of a unit's own region live: "c k under p" when each is owned by the
// unit's region, else the names of those that are not.
std::string Owners(CSDesignUnit *unit, std::initializer_list<const char *> names)
{
    std::string text, strays;
    for (const char *name : names) {
        text += std::string(name) + " ";
        CSSymbol *symbol = unit->GetSymbolTable()->LookupHere(name);
        if (!symbol || symbol->GetSymOwner() != unit->GetSymbolTable())
            strays += std::string(" ") + name;
    }
    return strays.empty() ? text + "under " + unit->GetFullName().str()
                          : "not under " + unit->GetFullName().str() + ":" + strays;
}

// Secondary units analysed in a later run than their primary units: the primary unit is
// read from the library, and the secondary unit's region is a copy of the primary's.
TEST_F(LibraryProcessTest, SecondaryUnitsOfAnEarlierRunLeaveThePrimarysSymbolsToIt)
{
    for (bool copiedAlone : {false, true}) {
        SCOPED_TRACE(copiedAlone ? "copied alone" : "marked internal around the copy");
        ASSERT_EQ(
            Run([] {
                CSCompiling = 1;
                CSReadIni("mylib", nullptr);
                CSLibrary *library = CSLibraries::FindLibrary("mylib");
                int p = libkit::MakePackage("p", library, {"c", "k"}, libkit::kTimeP)->Save(0);
                auto *e = new libkit::TestEntity("e", library, {"s", "t"}, libkit::kTimeP);
                return std::to_string(p) + std::to_string(e->Save(0)) + "\n";
            }),
            "11\n");
        EXPECT_EQ(
            Run([copiedAlone] {
                CSCompiling = 1;
                CSReadIni("mylib", nullptr);
                auto *p = static_cast<CSPackage *>(CSLibraries::FindUnit("mylib", "p"));
                CSDesignUnit *e = CSLibraries::FindUnit("mylib", "e");
                std::string saved = std::to_string(
                    libkit::MakeBody(p, {"d"}, libkit::kTimeBody, copiedAlone)->Save(0));
                if (!copiedAlone)
                    e->MakeInternal();
                auto *a = new libkit::TestArchitecture("a", e, {"u"}, libkit::kTimeBody);
                if (!copiedAlone)
                    e->MakeExternal();
                saved += std::to_string(a->Save(0));
                return saved + " " + Owners(p, {"c", "k"}) + ", " + Owners(e, {"s", "t"}) + "\n";
            }),
            "11 c k under p, s t under e\n");
        // A unit that uses the package, saved in a third run, refers to the package's c.
        EXPECT_EQ(Run([] {
                      CSCompiling = 1;
                      CSReadIni("mylib", nullptr);
                      CSLibrary *library = CSLibraries::FindLibrary("mylib");
                      auto *p = static_cast<CSPackage *>(CSLibraries::FindUnit("mylib", "p"));
                      CSPackage *q = libkit::MakePackage("q", library, {"e"}, libkit::kTimeQ);
                      q->AddExternUnit(p);
                      q->GetSymbolTable()->AddUseClause(
                          new CSUseLibUnitItem(p, libkit::SymbolOf(p, "c")));
                      std::string saved = std::to_string(q->Save(0));
                      CSLibraries::FindUnit("mylib", "p(body)");
                      CSLibraries::FindUnit("mylib", "e(a)");
                      std::ostringstream vhdl;
                      p->PrintVhdl(vhdl);
                      return saved + " " + Owners(p, {"c", "k"}) + "\n" + vhdl.str();
                  }),
                  "1 c k under p\n"
                  "PACKAGE p IS\n"
                  "    TYPE c IS ...;\n"
                  "    TYPE k IS ...;\n"
                  "END PACKAGE p;\n\n");
        EXPECT_EQ(
            Run([] {
                CSCompiling = 1;
                CSReadIni("mylib", nullptr);
                CSDesignUnit *q = CSLibraries::FindUnit("mylib", "q");
                auto *item =
                    static_cast<CSUseLibUnitItem *>(q->GetSymbolTable()->GetContext()->GetAt(0));
                CSSymbol *c = item->GetSymbol();
                return std::string(c->GetNameStr()) + " of " +
                       item->GetUnit()->GetFullName().str() +
                       (c->GetSymOwner() == item->GetUnit()->GetSymbolTable() ? " in its region\n"
                                                                              : " elsewhere\n");
            }),
            "c of p in its region\n");
        std::filesystem::remove_all(Library(""));
    }
}

} // namespace
