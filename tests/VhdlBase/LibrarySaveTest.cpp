// Saves, cleans and refreshes that other processes interrupt or overlap: writers killed at
// every step of a save, readers whose catalogue is older than the library, and the write
// lock around cleaning, refreshing and the first catalogue.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Common/CSLockFile.h"
#include "LibraryTestKit.h"
#include "TestSupport.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSPackage.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/CSUseItem.h"

namespace {

namespace fs = std::filesystem;
using korvantest::ReadFile;

class LibrarySaveTest : public libkit::ScratchTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(Run([] {
                      CSCompiling = 1;
                      libkit::SavePackagesPQ(CSLibraries::FindLibrary("work"));
                      return "saved\n";
                  }),
                  "saved\n");
    }
    // The names in a unit directory of the library.
    std::set<std::string> FilesOf(const std::string &unitDirectory) const
    {
        std::set<std::string> names;
        for (const auto &entry : fs::directory_iterator(Path("work.kvl/" + unitDirectory)))
            names.insert(entry.path().filename().string());
        return names;
    }
    // Whether the library holds no file of the unit directory (nor the directory).
    bool HasNoFilesOf(const std::string &unitDirectory) const
    {
        return !fs::exists(Path("work.kvl/" + unitDirectory)) || FilesOf(unitDirectory).empty();
    }
};

// The step at which the hook kills the process.
CSSaveStep g_killAt = CSSaveStep::kLocked;

void KillAtStep(CSSaveStep step)
{
    if (step == g_killAt)
        raise(SIGKILL);
}

// A version of q (it uses p.c, as the first one) or a unit r, marked by a declaration v<n>.
std::string SaveVersion(const char *name, int version)
{
    CSCompiling = 1;
    CSLibrary *work = CSLibraries::FindLibrary("work");
    std::string marker = "v" + std::to_string(version);
    CSPackage *unit =
        libkit::MakePackage(name, work, {"e", marker.c_str()}, libkit::kTimeQ + version);
    if (std::string(name) == "q") {
        CSPackage *p = static_cast<CSPackage *>(CSLibraries::FindUnit("work", "p"));
        unit->AddExternUnit(p);
        unit->GetSymbolTable()->AddUseClause(new CSUseLibUnitItem(p, libkit::SymbolOf(p, "c")));
    }
    return std::to_string(unit->Save(0)) + "\n";
}

// Each unit as the simulator reads it: "q v2" (its marker), "q first" (SavePQ's), "r absent";
// then the reports, of which there must be none.
std::string Versions()
{
    CSLibrary *work = CSLibraries::FindLibrary("work");
    std::string text;
    for (const char *name : {"p", "p(body)", "q", "r"}) {
        text += std::string(name) + " ";
        if (work->FindCatalogUnit(name) < 0) {
            text += "absent\n";
            continue;
        }
        CSDesignUnit *unit = work->GetUnit(name);
        std::string marker = "first";
        for (const char *version : {"v2", "v3"}) {
            if (unit && unit->GetSymbolTable()->LookupHere(version))
                marker = version;
        }
        text += unit ? marker + "\n" : "refused\n";
    }
    return text;
}

TEST_F(LibrarySaveTest, AWriterKilledAtAnyStepOfASaveLeavesEachUnitOldOrNew)
{
    const std::string before = Run(Versions);
    ASSERT_EQ(before, "p first\np(body) first\nq first\nr absent\n");
    for (const char *unit : {"q", "r"}) {
        for (int step = static_cast<int>(CSSaveStep::kLocked);
             step <= static_cast<int>(CSSaveStep::kUnlocked); ++step) {
            SCOPED_TRACE(std::string(unit) + " killed at step " + std::to_string(step));
            const bool committed = step >= static_cast<int>(CSSaveStep::kCatalogueCommitted);
            EXPECT_EQ(Run([&] {
                          g_killAt = static_cast<CSSaveStep>(step);
                          CSLibrary::SetSaveStepHook(KillAtStep);
                          return SaveVersion(unit, 2);
                      }),
                      "child failed: status -9");
            std::string expected = before;
            if (committed)
                expected.replace(expected.find(std::string(unit) + " ") + 2,
                                 unit == std::string("q") ? 5 : 6, "v2");
            EXPECT_EQ(Run(Versions), expected);
            // The next save of the unit finishes or removes what the killed one left.
            EXPECT_EQ(Run([&] { return SaveVersion(unit, 3); }), "1\n");
            EXPECT_EQ(FilesOf(unit), (std::set<std::string>{"prim.dep", "prim.var"}));
            // Back to the state before.
            ASSERT_EQ(Run([&] {
                          if (unit == std::string("q"))
                              return SaveVersion(unit, 1);
                          CSLibrary *work = CSLibraries::FindLibrary("work");
                          work->RemoveUnit("r");
                          return std::to_string(work->SaveCatalog()) + "\n";
                      }),
                      "1\n");
        }
    }
}

// A catalogue that names the new version whose files are not installed yet: readers take
// the new version (q's archive still staged, r's, a unit new to the library, written in
// place), and the dependency list of a unit built on it names the installed path.
TEST_F(LibrarySaveTest, AUnitSavedUpToItsCatalogueIsReadAsTheNewVersion)
{
    struct Case {
        const char *unit;
        bool staged; // else written in place
    } cases[] = {{"q", true}, {"r", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.unit);
        const std::string unit = c.unit;
        const std::string archive = "work.kvl/" + unit + "/prim.var";
        const std::string staged =
            "work.kvl/$staged/" + unit + ":prim.var." + std::to_string(libkit::kTimeQ + 2);
        EXPECT_EQ(Run([&] {
                      g_killAt = CSSaveStep::kCatalogueCommitted;
                      CSLibrary::SetSaveStepHook(KillAtStep);
                      return SaveVersion(c.unit, 2);
                  }),
                  "child failed: status -9");
        EXPECT_EQ(fs::exists(Path(staged)), c.staged);
        EXPECT_EQ(fs::exists(Path(archive)), true); // q's old version, or r's new one
        const std::string dependent = "s" + unit;
        EXPECT_EQ(Run([&] {
                      CSCompiling = 1;
                      CSLibrary *work = CSLibraries::FindLibrary("work");
                      CSDesignUnit *read = work->GetUnit(c.unit);
                      const bool isNew = read && read->GetSymbolTable()->LookupHere("v2");
                      CSPackage *s =
                          libkit::MakePackage(dependent.c_str(), work, {}, libkit::kTimeQ);
                      s->AddExternUnit(read);
                      return read->GetArchiveFile().str() + (isNew ? " v2 " : " old ") +
                             std::to_string(s->Save(0));
                  }),
                  archive + " v2 1");
        const std::string list = ReadFile(Path("work.kvl/" + dependent + "/prim.dep"));
        EXPECT_NE(list.find(archive + "\n"), std::string::npos);
        EXPECT_EQ(list.find("prim.var."), std::string::npos);
        EXPECT_FALSE(fs::exists(Path("work.kvl/$staged")));
    }
}

// A process whose catalogue was read before another process saved a unit again reads the
// unit that is there now, with the catalogue as it is now.
TEST_F(LibrarySaveTest, AReaderWithAnOlderCatalogueReadsTheUnitSavedSince)
{
    EXPECT_EQ(Run([this] {
                  CSLibrary *work = CSLibraries::FindLibrary("work");
                  std::string saved =
                      libkit::InChild(m_dir.Path(), [] { return SaveVersion("q", 2); });
                  CSDesignUnit *q = work->GetUnit("q");
                  LONG time = 0;
                  work->GetCompiledTime("q", time);
                  return saved + (q && q->GetSymbolTable()->LookupHere("v2") ? "v2 " : "old ") +
                         std::to_string(time - libkit::kTimeQ) + "\n";
              }),
              "1\nv2 2\n");
}

// Clean takes the lock and cleans what the catalogue names now, also units that other
// processes saved since it was read; while another process holds the lock it does nothing.
TEST_F(LibrarySaveTest, CleanTakesTheLockAndCleansTheUnitsSavedMeanwhile)
{
    {
        CSLockFile holder;
        ASSERT_EQ(holder.TryLock(Path("work.kvl/catalog.lck").c_str()), CSLockFile::kLocked);
        EXPECT_EQ(Run([] {
                      CSLibraries::FindLibrary("work")->Clean();
                      return "";
                  }),
                  "Error: CSLIB0008: work.kvl/catalog.lck: Lock file contention for library "
                  "'work'. Reason: Somebody else already owns the lock file\n");
        EXPECT_TRUE(fs::exists(Path("work.kvl/q/prim.var")));
    }
    EXPECT_EQ(Run([this] {
                  CSLibrary *work = CSLibraries::FindLibrary("work");
                  std::string saved =
                      libkit::InChild(m_dir.Path(), [] { return SaveVersion("r", 2); });
                  work->Clean();
                  return saved + std::to_string(work->GetLibCatalog().GetSize()) + "\n";
              }),
              "1\n0\n");
    EXPECT_EQ(ReadFile(Path("work.kvl/catalog.vlb")), std::string(4, '\0'));
    for (const char *unit : {"p", "q", "r"})
        EXPECT_FALSE(fs::exists(Path(std::string("work.kvl/") + unit))) << unit;
    EXPECT_FALSE(fs::exists(Path("work.kvl/catalog.lck")));
}

// A catalogue forced into existence never replaces one that another process made since it
// was found missing: here it appears just before the lock is taken.
const char *g_catalogueToPlace = nullptr;

void PlaceCatalogueWhenLocked(CSSaveStep step)
{
    if (step == CSSaveStep::kLocked)
        fs::rename(g_catalogueToPlace, "lib.kvl/catalog.vlb");
}

TEST_F(LibrarySaveTest, AForcedCatalogueLeavesOneMadeMeanwhile)
{
    ASSERT_EQ(Run([] {
                  CSCompiling = 1;
                  auto *library = new CSLibrary("lib", "lib.kvl");
                  CSLibraries::GetAllLibraries()->Add(library);
                  return std::to_string(
                      libkit::MakePackage("p", library, {"c"}, libkit::kTimeP)->Save(0));
              }),
              "1");
    fs::rename(Path("lib.kvl/catalog.vlb"), Path("made.vlb"));
    const std::string made = ReadFile(Path("made.vlb"));
    EXPECT_EQ(Run([] {
                  CSLibrary library("lib", "lib.kvl");
                  g_catalogueToPlace = "made.vlb";
                  CSLibrary::SetSaveStepHook(PlaceCatalogueWhenLocked);
                  library.ForceCatalogExist();
                  return std::to_string(library.FindCatalogUnit("p")) + "\n";
              }),
              "0\n");
    EXPECT_EQ(ReadFile(Path("lib.kvl/catalog.vlb")), made);
}

// A refresh commits every unit at once: killed before its catalogue is written, the library
// is as it was; after, every unit has the new time, also those whose archives are staged.
TEST_F(LibrarySaveTest, ARefreshKilledLeavesEveryUnitOldOrEveryUnitNew)
{
    const std::string catalogue = ReadFile(Path("work.kvl/catalog.vlb"));
    struct Case {
        CSSaveStep step;
        const char *times;
    } cases[] = {{CSSaveStep::kCatalogueWritten, "old"}, {CSSaveStep::kCatalogueCommitted, "one"}};
    for (const Case &c : cases) {
        EXPECT_EQ(Run([&] {
                      g_killAt = c.step;
                      CSLibrary::SetSaveStepHook(KillAtStep);
                      CSLibraries::FindLibrary("work")->Refresh();
                      return "refreshed";
                  }),
                  "child failed: status -9");
        EXPECT_EQ(Run([] {
                      const CSLibCatalog &entries =
                          CSLibraries::FindLibrary("work")->GetLibCatalog();
                      std::string times = "one";
                      if (entries[0]->GetTime() == libkit::kTimeP)
                          times = "old";
                      for (int i = 1; i < entries.GetSize(); ++i) {
                          if (entries[i]->GetTime() != entries[0]->GetTime() && times == "one")
                              times = "several";
                      }
                      return times + "\n" + Versions();
                  }),
                  std::string(c.times) + "\np first\np(body) first\nq first\nr absent\n");
        if (c.step == CSSaveStep::kCatalogueWritten) {
            EXPECT_EQ(ReadFile(Path("work.kvl/catalog.vlb")), catalogue);
        }
    }
}

// Packages <prefix><first> .. <prefix><count-1> saved one after the other (each with a type
// c).
std::string SaveChain(const std::string &prefix, int count, int first = 0)
{
    CSCompiling = 1;
    CSLibrary *work = CSLibraries::FindLibrary("work");
    std::string saved;
    for (int i = first; i < count; ++i) {
        const std::string name = prefix + std::to_string(i);
        saved += std::to_string(
            libkit::MakePackage(name.c_str(), work, {"c"}, libkit::kTimeQ + i)->Save(0));
    }
    return saved;
}

// Which of <prefix>0 .. <prefix><count-1> the catalogue file lists, and which the library
// object of this process knows: "b0 b1|b0 b1 b2".
std::string ListedAndKnown(const std::string &prefix, int count)
{
    CSLibCatalog onDisk;
    CSLibCatalog::LoadCatalog(onDisk, "work.kvl/catalog.vlb");
    CSLibrary *work = CSLibraries::FindLibrary("work");
    std::string listed, known;
    for (int i = 0; i < count; ++i) {
        const std::string name = prefix + std::to_string(i);
        if (onDisk.FindUnit(name.c_str()) >= 0)
            listed += (listed.empty() ? "" : " ") + name;
        if (work->FindCatalogUnit(name.c_str()) >= 0)
            known += (known.empty() ? "" : " ") + name;
    }
    return listed + "|" + known;
}

// The descriptors the process holds open.
int OpenDescriptors()
{
    int count = 0;
    for ([[maybe_unused]] const fs::directory_entry &entry : fs::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// In a batch, each save is known to its process at once; the catalogue that commits the
// saves waiting is written when they are half its entries, and when the batch ends. The
// batch's commit replaces the catalogue and removes the staging directory; the files it held
// for the writer to close are closed once the batch ends.
TEST_F(LibrarySaveTest, BatchedSavesWaitForHalfTheCatalogueOrForTheBatchsEnd)
{
    ASSERT_EQ(Run([] { return SaveChain("a", 1); }), "1"); // 4 entries
    const std::string outcome = Run([] {
        const int descriptors = OpenDescriptors();
        CSLibrary::SaveBatch batch;
        std::string text;
        for (int i = 0; i < 5; ++i) {
            CSLibrary *work = CSLibraries::FindLibrary("work");
            const std::string name = "b" + std::to_string(i);
            libkit::MakePackage(name.c_str(), work, {"c"}, libkit::kTimeQ)->Save(0);
            text += ListedAndKnown("b", 5) + "\n";
        }
        text += std::to_string(batch.Close()) + " ";
        text += ListedAndKnown("b", 5) + "\n";
        return text + "descriptors opened " + std::to_string(OpenDescriptors() - descriptors) +
               "\n";
    });
    // The commit due at b3 covers the saves whose files the writer's thread has made when at
    // least half of them are (b0 b1, b0 b1 b2), else it waits for all four; the saves it
    // leaves out wait for the batch's end.
    bool committedAtB3 = false;
    for (const char *atB3 : {"b0 b1", "b0 b1 b2", "b0 b1 b2 b3"}) {
        const std::string listed = atB3;
        committedAtB3 |= outcome == "|b0\n|b0 b1\n|b0 b1 b2\n" + listed + "|b0 b1 b2 b3\n" +
                                        listed + "|b0 b1 b2 b3 b4\n"
                                        "1 b0 b1 b2 b3 b4|b0 b1 b2 b3 b4\ndescriptors opened 0\n";
    }
    EXPECT_TRUE(committedAtB3) << outcome;
    EXPECT_FALSE(fs::exists(Path("work.kvl/$staged")));
    EXPECT_FALSE(fs::exists(Path("work.kvl/catalog.lck")));
    EXPECT_EQ(FilesOf("b4"), (std::set<std::string>{"prim.dep", "prim.var"}));
    EXPECT_EQ(Run([] { return Versions(); }), "p first\np(body) first\nq first\nr absent\n");
}

// A run that a report ends (the exit function, which unwinds here) or that exits in the
// middle of a batch has saved what it saved: the catalogue commits the units waiting.
TEST_F(LibrarySaveTest, ARunThatEndsInABatchCommitsTheUnitsItSaved)
{
    ASSERT_EQ(Run([] { return SaveChain("a", 9); }), "111111111");
    struct Case {
        const char *how;
        void (*end)();
        const char *outcome;
    } cases[] = {{"report", [] { CSSafeExit(1); }, "exit 1\n"},
                 {"exit", [] { std::exit(3); }, "child failed: status 3"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        const std::string prefix = std::string("b") + c.how;
        EXPECT_EQ(Run([&] {
                      CSLibrary::SaveBatch batch;
                      SaveChain(prefix, 2);
                      const std::string before = ListedAndKnown(prefix, 2);
                      if (before != "|" + prefix + "0 " + prefix + "1")
                          return "not waiting: " + before;
                      c.end();
                      return std::string("went on");
                  }),
                  c.outcome);
        EXPECT_EQ(Run([&] { return ListedAndKnown(prefix, 2); }),
                  prefix + "0 " + prefix + "1|" + prefix + "0 " + prefix + "1");
        EXPECT_FALSE(fs::exists(Path("work.kvl/$staged")));
        EXPECT_FALSE(fs::exists(Path("work.kvl/catalog.lck")));
    }
}

// In a batch, a unit that its saver gives up (SaveAndRelease) leaves its library at once and
// has its archive made later, on the writer's thread: the archive must be the bytes that a
// save made at once writes, whatever the size of the catalogue. The unit's deletion once its
// archive is made is checked by the leak check of the sanitizer build.
TEST_F(LibrarySaveTest, AReleasedUnitIsArchivedAsASaveMadeAtOnceAndLeavesItsLibrary)
{
    // The body's archive, then whether the library still holds the body after the save.
    const auto bodyArchive = [](bool release, int packagesBefore) {
        korvantest::TempDir dir;
        return libkit::InChild(dir.Path(), [release, packagesBefore] {
            CSCompiling = 1;
            CSLibrary *work = CSLibraries::FindLibrary("work");
            libkit::SavePackagesPQ(work);
            SaveChain("a", packagesBefore);
            auto *p = static_cast<CSPackage *>(CSLibraries::FindUnit("work", "p"));
            auto *q = static_cast<CSPackage *>(CSLibraries::FindUnit("work", "q"));
            CSLibrary::SaveBatch batch;
            CSPackageBody *body = libkit::MakeBody(p, {"d2"}, libkit::kTimeBody + 1);
            body->AddExternUnit(q);
            body->GetSymbolTable()->AddUseClause(new CSUseLibUnitItem(q, libkit::SymbolOf(q, "e")));
            std::string held;
            if (release) {
                // Only the pointer's value is compared: the unit may be gone.
                const CSDesignUnit *released = body;
                const int saved = body->SaveAndRelease();
                bool listed = false;
                for (int i = 0; i < work->GetDesignUnits()->GetSize(); ++i)
                    listed = listed || work->GetDesignUnits()->GetAt(i) == released;
                held = std::to_string(saved) + (listed ? " held" : " gone");
            } else {
                held = std::to_string(body->Save(0)) + " kept";
            }
            batch.Close();
            return ReadFile("work.kvl/p/_body.var") + "\n" + held;
        });
    };
    for (int packagesBefore : {0, 20}) {
        SCOPED_TRACE(packagesBefore);
        const std::string atOnce = bodyArchive(false, packagesBefore);
        ASSERT_GT(atOnce.size(), 100u);
        ASSERT_EQ(atOnce.substr(atOnce.size() - 7), "\n1 kept");
        EXPECT_EQ(bodyArchive(true, packagesBefore),
                  atOnce.substr(0, atOnce.size() - 7) + "\n1 gone");
    }
}

// A writer killed with saves waiting leaves the catalogue as it was; the next holder of the
// lock removes the staged files, and the units read as absent.
TEST_F(LibrarySaveTest, AWriterKilledInABatchLeavesTheCatalogueAsItWas)
{
    ASSERT_EQ(Run([] { return SaveChain("a", 9); }), "111111111");
    const std::string catalogue = ReadFile(Path("work.kvl/catalog.vlb"));
    EXPECT_EQ(Run([] {
                  // Killed once both saves' files are complete, by the thread that makes
                  // them at its next look (the commit is far).
                  CSLibrary::SetSaveStepHook([](CSSaveStep step) {
                      static int listsStaged = 0;
                      if (step == CSSaveStep::kDependenciesStaged && ++listsStaged == 2)
                          raise(SIGKILL);
                  });
                  CSLibrary::SaveBatch batch;
                  SaveChain("b", 2);
                  sleep(10); // ended by the kill
                  return "";
              }),
              "child failed: status -9");
    EXPECT_EQ(ReadFile(Path("work.kvl/catalog.vlb")), catalogue);
    EXPECT_TRUE(fs::exists(Path("work.kvl/$staged")));
    EXPECT_TRUE(fs::exists(Path("work.kvl/b1/prim.dep")));
    EXPECT_EQ(Run([] { return SaveChain("c", 1) + " " + ListedAndKnown("b", 2); }), "1 |");
    EXPECT_FALSE(fs::exists(Path("work.kvl/$staged")));
    EXPECT_FALSE(fs::exists(Path("work.kvl/b0/prim.var")));
}

// The names <prefix>0 .. <prefix><count-1>, a space between two.
std::string Names(const std::string &prefix, int count)
{
    std::string names;
    for (int i = 0; i < count; ++i)
        names += (i ? " " : "") + prefix + std::to_string(i);
    return names;
}

// In a batch over a library of 43 entries, b0 .. b42 saved with the files of b29 made a
// second late: after the commit due at b42 has taken the outcomes of the files made (the
// steps are reported one at a time, and that commit's wait for the hook). beforeCommit runs
// before b42's save, afterCommit after it.
void SaveBatchWithLateFiles(const std::function<void()> &beforeCommit,
                            const std::function<void()> &afterCommit)
{
    static std::atomic<int> archives{0}, lists{0};
    CSLibrary::SetSaveStepHook([](CSSaveStep step) {
        if (step == CSSaveStep::kDependenciesStaged)
            ++lists;
        if (step == CSSaveStep::kArchiveCreated && ++archives == 30)
            usleep(1000000);
    });
    CSLibrary::SaveBatch batch;
    SaveChain("b", 29);
    // Made, and taken from the lanes by the writer's thread at its next look.
    for (int i = 0; i < 5000 && lists < 29; ++i)
        usleep(1000);
    usleep(100000);
    SaveChain("b", 42, 29);
    beforeCommit();
    SaveChain("b", 43, 42);
    afterCommit();
}

// A commit due while most of the saves waiting have their files made commits those without
// waiting for the rest: the catalogue lists them, and names the units of the later saves as
// before those (not at all, for new units). A holder killed then leaves the units listed
// whole, and the next holder removes the files of the others.
TEST_F(LibrarySaveTest, ACommitDueWithMostFilesMadeCommitsThoseWithoutWaitingForTheRest)
{
    ASSERT_EQ(Run([] { return SaveChain("a", 40); }), std::string(40, '1')); // 43 entries
    EXPECT_EQ(Run([] {
                  SaveBatchWithLateFiles([] {},
                                         [] {
                                             korvantest::WriteFile("listed",
                                                                   ListedAndKnown("b", 43));
                                             raise(SIGKILL);
                                         });
                  return "";
              }),
              "child failed: status -9");
    EXPECT_EQ(ReadFile(Path("listed")), Names("b", 29) + "|" + Names("b", 43));
    EXPECT_EQ(Run([] { return SaveChain("c", 1) + " " + ListedAndKnown("b", 43); }),
              "1 " + Names("b", 29) + "|" + Names("b", 29));
    EXPECT_EQ(FilesOf("b28").size(), 2u);
    EXPECT_TRUE(HasNoFilesOf("b29"));
    EXPECT_TRUE(HasNoFilesOf("b42"));
}

// Such a commit that cannot write the catalogue fails as a commit of all the saves does: the
// run ends with the save's report, once the files under way are made, and every save staged
// is undone, made or not.
TEST_F(LibrarySaveTest, ACommitOfTheMadeSavesThatCannotWriteTheCatalogueUndoesEverySave)
{
    ASSERT_EQ(Run([] { return SaveChain("a", 40); }), std::string(40, '1'));
    const std::string text = Run([] {
        SaveBatchWithLateFiles(
            [] {
                // Room for the unit files (some hundred bytes), none for the catalogue (some
                // thousand).
                signal(SIGXFSZ, SIG_IGN);
                const rlimit size{1800, 1800};
                setrlimit(RLIMIT_FSIZE, &size);
            },
            [] {});
        return std::string("went on");
    });
    EXPECT_EQ(text.rfind("exit 1\n", 0), 0u) << text;
    EXPECT_NE(text.find("Abort: CSLIB0009: "), std::string::npos) << text;
    EXPECT_NE(text.find("The catalogue could not be written"), std::string::npos) << text;
    EXPECT_EQ(Run([] { return ListedAndKnown("b", 43) + " " + ListedAndKnown("a", 40); }),
              "| " + Names("a", 40) + "|" + Names("a", 40));
    for (const char *unit : {"b0", "b28", "b29", "b42"}) {
        SCOPED_TRACE(unit);
        EXPECT_TRUE(HasNoFilesOf(unit));
    }
    EXPECT_FALSE(fs::exists(Path("work.kvl/$staged")));
}

// The list of saves written in place that a holder that died left: the next holder removes
// the files of each listed unit file that no catalogue entry names, keeps those an entry
// names (at whatever time), and ignores every line that is no staged name of plain names.
TEST_F(LibrarySaveTest, TheNextHolderRemovesListedSavesInPlaceThatNoEntryNames)
{
    const std::string list = "r:prim.var.5\n"
                             "q:prim.var.7\n"
                             "..:prim.var.1\n"
                             "x/y:prim.var.1\n"
                             "t:prim.var.notatime\n"
                             "u:prim.var.\n"
                             "garbage\n"
                             "\n" +
                             std::string(5000, ':') + "\n" + std::string("v:prim.var.3\0w", 15);
    fs::create_directories(Path("work.kvl/$staged"));
    ASSERT_TRUE(korvantest::WriteFile(Path("work.kvl/$staged/placed"), list));
    const char *const units[] = {"r", "q", "t", "u", "v"};
    for (const char *unit : units) {
        fs::create_directories(Path(std::string("work.kvl/") + unit));
        for (const char *file : {"/prim.var", "/prim.dep"}) {
            const std::string path = Path(std::string("work.kvl/") + unit + file);
            if (!fs::exists(path))
                ASSERT_TRUE(korvantest::WriteFile(path, "left"));
        }
    }
    ASSERT_TRUE(korvantest::WriteFile(Path("prim.var"), "outside"));
    EXPECT_EQ(Run([] { return SaveChain("a", 1); }), "1");
    const struct {
        const char *unit;
        bool kept;
    } expected[] = {{"r", false}, {"q", true}, {"t", true}, {"u", true}, {"v", true}};
    for (const auto &e : expected) {
        SCOPED_TRACE(e.unit);
        EXPECT_EQ(FilesOf(e.unit).size(), e.kept ? 2u : 0u);
    }
    EXPECT_TRUE(fs::exists(Path("prim.var")));
    EXPECT_FALSE(fs::exists(Path("work.kvl/$staged")));
    EXPECT_EQ(Run(Versions), "p first\np(body) first\nq first\nr absent\n");
}

} // namespace
