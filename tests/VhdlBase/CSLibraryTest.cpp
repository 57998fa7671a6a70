// Library directories: catalogue files of every version, corrupt names, the write lock,
// read-only libraries, cleaning, refreshing and the newest architecture of an entity.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "Common/CSGlobals.h"
#include "Common/CSLockFile.h"
#include "LibraryTestKit.h"
#include "TestSupport.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSPackage.h"

namespace {

namespace fs = std::filesystem;
using korvantest::ReadFile;
using korvantest::WriteFile;

// One byte; the class library's archived string (lengths below 255 here); little-endian
// words.
std::string Byte(unsigned value)
{
    return std::string(1, static_cast<char>(value));
}
std::string Str(const std::string &text)
{
    return std::string(1, static_cast<char>(text.size())) + text;
}
std::string Le16(unsigned value)
{
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}
std::string Le32(unsigned value)
{
    return Le16(value & 0xFFFF) + Le16(value >> 16);
}
// The new-class record of a class of that version.
std::string ClassRecord(unsigned version, const std::string &name)
{
    return "\xff\xff" + Le16(version) + Le16(static_cast<unsigned>(name.size())) + name;
}
const std::string kKnownItemClass = "\x01\x80"; // CSLibCatItem, the first class met
const std::string kItemRecords = kKnownItemClass + ClassRecord(1, "CSObject");

struct Entry {
    unsigned time;
    std::string primary, full, disk, file;
    unsigned kind = 0;
};

// A catalogue file of version-4 entries.
std::string Catalogue(const std::vector<Entry> &entries)
{
    std::string bytes = Le32(static_cast<unsigned>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry &e = entries[i];
        bytes += i == 0 ? ClassRecord(4, "CSLibCatItem") + kItemRecords : kKnownItemClass;
        bytes +=
            Le32(e.time) + Str(e.primary) + Str(e.full) + Str("x.vhd") + Le32(7) + Byte(e.kind);
        bytes += e.disk == e.primary ? Byte(0) : Byte(1) + Str(e.disk);
        bytes += Str(e.file);
    }
    return bytes;
}

class CSLibraryTest : public libkit::ScratchTest {
protected:
    // p (c, k), its body and q in lib.kvl, saved by another process.
    void SavePQ()
    {
        ASSERT_EQ(Run([] {
                      CSCompiling = 1;
                      auto *library = new CSLibrary("lib", "lib.kvl");
                      CSLibraries::GetAllLibraries()->Add(library);
                      libkit::SavePackagesPQ(library);
                      return "";
                  }),
                  "");
    }
};

// One line per entry: time, primary, disk, full, file, source, line, kind.
std::string DescribeCatalogue(CSLibrary *library)
{
    std::string text;
    const CSLibCatalog &catalogue = library->GetLibCatalog();
    for (int i = 0; i < catalogue.GetSize(); ++i) {
        const CSLibCatItem *e = catalogue[i];
        text += std::to_string(e->GetTime()) + " " + e->GetPrimaryName().str() + " " +
                e->GetPrimaryDiskName().str() + " " + e->GetFullName().str() + " " +
                e->GetActualFileName().str() + " '" + e->GetSource().str() + "' " +
                std::to_string(e->GetLineNo()) + " " + std::to_string(e->GetType()) + "\n";
    }
    return text;
}

TEST_F(CSLibraryTest, CataloguesOfEveryVersionAreRead)
{
    const std::string v1Fields = Le32(5) + Str("p") + Str("p(x)") + Byte(1) + Str("p~") + Byte(0);
    const std::string v2Fields = Le32(6) + Str("q") + Str("q") + Str("q.vhd") + Le32(3) + Byte(2) +
                                 Byte(0) + Byte(1) + Str("prim");
    struct Case {
        const char *what;
        std::string bytes;
        const char *entries;
    } cases[] = {
        {"version 1: no file name means the full name",
         Le32(1) + ClassRecord(1, "CSLibCatItem") + v1Fields, "5 p p~ p(x) p(x) '' 0 -1\n"},
        {"version 2, two entries",
         Le32(2) + ClassRecord(2, "CSLibCatItem") + v2Fields + kKnownItemClass + v2Fields,
         "6 q q q prim 'q.vhd' 3 2\n6 q q q prim 'q.vhd' 3 2\n"},
        {"version 3 carries class records",
         Le32(1) + ClassRecord(3, "CSLibCatItem") + kItemRecords + v2Fields,
         "6 q q q prim 'q.vhd' 3 2\n"},
        {"version 4", Catalogue({{9, "e", "e(a)", "e", "_a"}}), "9 e e e(a) _a 'x.vhd' 7 0\n"},
    };
    for (const Case &c : cases) {
        fs::create_directories(Path("lib.kvl"));
        ASSERT_TRUE(WriteFile(Path("lib.kvl/catalog.vlb"), c.bytes));
        EXPECT_EQ(Run([] {
                      CSLibrary library("lib", "lib.kvl");
                      return DescribeCatalogue(&library);
                  }),
                  c.entries)
            << c.what;
    }
}

TEST_F(CSLibraryTest, CatalogueNamesThatAreNoPlainFileNamesAreACorruptLibrary)
{
    for (const char *disk : {"..", ".", "a/b", "a\\b", "", "a\nb", "a\x7f"}) {
        fs::create_directories(Path("lib.kvl"));
        ASSERT_TRUE(
            WriteFile(Path("lib.kvl/catalog.vlb"), Catalogue({{1, "e", "e", disk, "prim"}})));
        EXPECT_EQ(Run([] {
                      CSLibrary library("lib", "lib.kvl");
                      return "not stopped\n";
                  }),
                  "exit 1\nAbort: CSLIB0000: lib.kvl/catalog.vlb: Could not be read. Reason: "
                  "Corrupt or out-of-date file?\n")
            << "disk name '" << disk << "'";
    }
    ASSERT_TRUE(WriteFile(Path("lib.kvl/catalog.vlb"), Catalogue({{1, "e", "e", "e", "../x"}})));
    EXPECT_NE(Run([] {
                  CSLibrary library("lib", "lib.kvl");
                  return DescribeCatalogue(&library);
              }).find("CSLIB0000"),
              std::string::npos);
}

TEST_F(CSLibraryTest, ATruncatedCatalogueGivesTheArchiveReasonAndAnEmptyLibrary)
{
    fs::create_directories(Path("lib.kvl"));
    std::string bytes = Catalogue({{1, "e", "e", "e", "prim"}});
    ASSERT_TRUE(WriteFile(Path("lib.kvl/catalog.vlb"), bytes.substr(0, bytes.size() - 3)));
    EXPECT_EQ(Run([] {
                  CSLibrary library("lib", "lib.kvl");
                  return DescribeCatalogue(&library);
              }),
              "exit 1\nAbort: CSLIB0000: lib.kvl/catalog.vlb: Could not be read. Reason: "
              "lib.kvl/catalog.vlb: unexpected end of file\n");
}

// Failures of the class library while a unit is read carry its own message as the reason.
TEST_F(CSLibraryTest, AUnitArchiveThatCannotBeReadGivesTheClassLibrarysReason)
{
    SavePQ();
    std::string archive = ReadFile(Path("lib.kvl/q/prim.var"));
    struct Case {
        const char *what;
        std::function<void()> damage;
        const char *reason;
    } cases[] = {
        {"truncated",
         [&] { WriteFile(Path("lib.kvl/q/prim.var"), archive.substr(0, archive.size() / 2)); },
         "lib.kvl/q/prim.var: unexpected end of file"},
        {"missing", [&] { fs::remove(Path("lib.kvl/q/prim.var")); },
         "lib.kvl/q/prim.var: file not found"},
    };
    for (const Case &c : cases) {
        c.damage();
        EXPECT_EQ(Run([] {
                      auto *library = new CSLibrary("lib", "lib.kvl");
                      CSLibraries::GetAllLibraries()->Add(library);
                      return library->GetUnit("q") ? "read\n" : "none\n";
                  }),
                  std::string("exit 1\nAbort: CSLIB0000: lib.kvl/q/prim.var: Could not be read. "
                              "Reason: ") +
                      c.reason + "\n")
            << c.what;
    }
}

TEST_F(CSLibraryTest, ADirectoryThatCannotBeMadeIsReported)
{
    ASSERT_TRUE(WriteFile(Path("file"), ""));
    EXPECT_EQ(Run([] {
                  CSLibrary library("bad", "file/bad.kvl");
                  return library.GetDirectory().str() + "\n";
              }),
              "file/bad.kvl\nError: CSLIB0007: Could not create dir 'file/bad.kvl' for library "
              "'bad'\n");
}

TEST_F(CSLibraryTest, AMissingCatalogueIsAnEmptyLibraryUntilItIsForced)
{
    EXPECT_EQ(Run([] {
                  CSLibrary library("lib", "lib.kvl");
                  std::string count = std::to_string(library.GetLibCatalog().GetSize());
                  library.ForceCatalogExist();
                  return count;
              }),
              "0");
    EXPECT_EQ(ReadFile(Path("lib.kvl/catalog.vlb")), std::string(4, '\0'));
}

TEST_F(CSLibraryTest, SavingACatalogueUpdatesEveryLibraryObjectOfTheSameDirectory)
{
    EXPECT_EQ(Run([] {
                  CSCompiling = 1;
                  auto *mine = new CSLibrary("mine", "lib.kvl");
                  auto *other = new CSLibrary("other", "./x/../lib.kvl");
                  CSLibraries::GetAllLibraries()->Add(mine);
                  CSLibraries::GetAllLibraries()->Add(other);
                  libkit::MakePackage("p", mine, {"c"}, libkit::kTimeP)->Save(0);
                  return std::to_string(other->FindCatalogUnit("p"));
              }),
              "0");
}

TEST_F(CSLibraryTest, ReAddingAnUnchangedUnitDoesNotRewriteTheCatalogue)
{
    EXPECT_EQ(Run([] {
                  CSCompiling = 1;
                  CSLibrary *library = CSLibraries::FindLibrary("work");
                  CSPackage *p = libkit::MakePackage("p", library, {"c"}, libkit::kTimeP);
                  p->Save(0);
                  struct stat before, after;
                  stat("work.kvl/catalog.vlb", &before);
                  library->AddUnit(p, "p", "prim");
                  stat("work.kvl/catalog.vlb", &after);
                  return before.st_ino == after.st_ino ? "kept\n" : "rewritten\n";
              }),
              "kept\n");
}

// A save leaves only the unit files behind; the catalogues of writers killed before their
// rename go at the library's first catalogue save, names that are not such temporaries stay.
TEST_F(CSLibraryTest, SavesLeaveOnlyUnitFilesAndSweepKilledWritersCatalogues)
{
    fs::create_directories(Path("lib.kvl"));
    ASSERT_TRUE(WriteFile(Path("lib.kvl/catalog.vlb.tmp4242.0"), "part"));
    ASSERT_TRUE(WriteFile(Path("lib.kvl/catalog.vlb.tmpx.1"), "not ours"));
    SavePQ();
    EXPECT_FALSE(fs::exists(Path("lib.kvl/catalog.vlb.tmp4242.0")));
    EXPECT_TRUE(fs::exists(Path("lib.kvl/catalog.vlb.tmpx.1")));
    std::set<std::string> files;
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(Path("lib.kvl"))) {
        if (entry.is_regular_file())
            files.insert(fs::relative(entry.path(), Path("lib.kvl")).string());
    }
    EXPECT_EQ(files, (std::set<std::string>{"catalog.vlb", "catalog.vlb.tmpx.1", "p/_body.dep",
                                            "p/_body.var", "p/prim.dep", "p/prim.var", "q/prim.dep",
                                            "q/prim.var"}));
}

TEST_F(CSLibraryTest, ALockHeldByAnotherProcessFailsAfterTheRetryTime)
{
    fs::create_directories(Path("lib.kvl"));
    CSLockFile holder;
    ASSERT_EQ(holder.TryLock(Path("lib.kvl/catalog.lck").c_str()), CSLockFile::kLocked);
    EXPECT_EQ(Run([] {
                  CSLibrary library("lib", "lib.kvl");
                  auto start = std::chrono::steady_clock::now();
                  int result = library.Chmod(1);
                  auto waited = std::chrono::steady_clock::now() - start;
                  return std::to_string(result) + " " + std::to_string(library.IsLocked()) +
                         (waited >= std::chrono::milliseconds(100) ? " waited\n" : " early\n");
              }),
              "-1 0 waited\nError: CSLIB0008: lib.kvl/catalog.lck: Lock file contention for "
              "library 'lib'. Reason: Somebody else already owns the lock file\n");
}

TEST_F(CSLibraryTest, AProcessHoldsOneLibraryLockAtATime)
{
    EXPECT_EQ(Run([] {
                  CSLibrary first("first", "first.kvl");
                  CSLibrary second("second", "second.kvl");
                  std::string text = std::to_string(first.Chmod(1));
                  text += std::to_string(second.Chmod(1));
                  text += std::to_string(first.IsLocked());
                  text += std::to_string(second.IsLocked());
                  text += std::to_string(fs::exists("first.kvl/catalog.lck"));
                  text += std::to_string(fs::exists("second.kvl/catalog.lck"));
                  first.Chmod(0); // not first's lock any more: second keeps its own
                  return text + std::to_string(fs::exists("second.kvl/catalog.lck"));
              }),
              "0001011");
}

TEST_F(CSLibraryTest, AReadonlyLibraryIsNeitherLockedNorRefreshedNorCleaned)
{
    SavePQ();
    ASSERT_TRUE(WriteFile(Path("lib.kvl/readonly.lck"), ""));
    std::string catalogue = ReadFile(Path("lib.kvl/catalog.vlb"));
    EXPECT_EQ(Run([] {
                  CSLibrary library("lib", "lib.kvl");
                  std::string text = std::to_string(library.Chmod(1)) + " ";
                  text += std::to_string(library.Refresh()) + "\n";
                  library.Clean();
                  return text;
              }),
              "-1 0\n"
              "Error: CSLIB0012: Library 'lib' is tagged as readonly. Cannot change mode to "
              "write\n"
              "Error: CSLIB0018: lib.kvl/readonly.lck: Library 'lib' is readonly. Cannot refresh "
              "readonly libraries\n");
    EXPECT_EQ(ReadFile(Path("lib.kvl/catalog.vlb")), catalogue);
    EXPECT_TRUE(fs::exists(Path("lib.kvl/q/prim.var")));
}

TEST_F(CSLibraryTest, CleanRemovesTheUnitFilesAndNothingElse)
{
    SavePQ();
    ASSERT_TRUE(WriteFile(Path("lib.kvl/q/notes.txt"), "mine"));
    ASSERT_TRUE(WriteFile(Path("outside.var"), "mine"));
    // Left by writers killed before their rename; p's directory must go with them.
    ASSERT_TRUE(WriteFile(Path("lib.kvl/p/prim.var.tmp4242.0"), "part"));
    ASSERT_TRUE(WriteFile(Path("lib.kvl/p/_body.dep.tmp77.12"), "part"));
    ASSERT_TRUE(WriteFile(Path("lib.kvl/q/prim.var.tmpx.1"), "not ours"));
    EXPECT_EQ(Run([] {
                  CSLibrary library("lib", "lib.kvl");
                  library.GetUnit("q"); // a loaded unit goes too
                  library.Clean();
                  return std::to_string(library.GetLibCatalog().GetSize());
              }),
              "0");
    EXPECT_EQ(ReadFile(Path("lib.kvl/catalog.vlb")), std::string(4, '\0'));
    EXPECT_FALSE(fs::exists(Path("lib.kvl/p")));
    EXPECT_FALSE(fs::exists(Path("lib.kvl/q/prim.var")));
    EXPECT_FALSE(fs::exists(Path("lib.kvl/q/prim.dep")));
    EXPECT_TRUE(fs::exists(Path("lib.kvl/q/notes.txt")));
    EXPECT_TRUE(fs::exists(Path("lib.kvl/q/prim.var.tmpx.1")));
    EXPECT_TRUE(fs::exists(Path("outside.var")));
}

TEST_F(CSLibraryTest, RefreshGivesEveryUnitOneNewTimeSoDependantsReadAgain)
{
    SavePQ();
    // p and its body recompiled: q is out of date until the library is refreshed.
    ASSERT_EQ(Run([] {
                  CSCompiling = 1;
                  CSLibrary *library = CSLibraries::FindLibrary("lib");
                  CSPackage *p = libkit::MakePackage("p", library, {"c", "k"}, libkit::kTimeP + 9);
                  std::string saved = std::to_string(p->Save(0));
                  return saved +
                         std::to_string(libkit::MakeBody(p, {"d"}, libkit::kTimeP + 9)->Save(0));
              }),
              "11");
    std::string text = Run([] {
        CSLibrary *library = CSLibraries::FindLibrary("lib");
        int refreshed = library->Refresh();
        const CSLibCatalog &catalogue = library->GetLibCatalog();
        bool oneTime = catalogue[0]->GetTime() == catalogue[1]->GetTime() &&
                       catalogue[1]->GetTime() == catalogue[2]->GetTime() &&
                       catalogue[0]->GetTime() > libkit::kTimeQ;
        return std::to_string(refreshed) + (oneTime ? " one time\n" : " several times\n");
    });
    EXPECT_EQ(text, "1 one time\n"
                    "Note: CSLIB0020: **** Refreshing package q ...\n"
                    "Note: CSLIB0020: **** Refreshing package body p(body) ...\n"
                    "Note: CSLIB0020: **** Refreshing package p ...\n");
    EXPECT_EQ(Run([] { return CSLibraries::FindUnit("lib", "q") ? "q read\n" : "q refused\n"; }),
              "q read\n");
}

// Whether p(body) and q, which depend on p, are current (GetCurrentUnit), a line each.
std::string CurrentUnits()
{
    CSLibrary *library = CSLibraries::FindLibrary("lib");
    std::string text;
    for (const char *name : {"p(body)", "q"})
        text += std::string(name) + (library->GetCurrentUnit(name) ? " current\n" : " stale\n");
    return text;
}

// A unit is current while each unit it depends on keeps the compile time it was analysed
// against, however the times compare: p saved again with its body's very time leaves the
// body and q stale, loaded or read, and GetCurrentUnit says so without a report, where
// GetUnit reports the read's failure.
TEST_F(CSLibraryTest, AUnitIsCurrentWhileItsDependenciesKeepTheirTimes)
{
    SavePQ();
    EXPECT_EQ(Run([] {
                  CSCompiling = 1;
                  std::string text = CurrentUnits();
                  CSLibrary *library = CSLibraries::FindLibrary("lib");
                  libkit::MakePackage("p", library, {"c", "k"}, libkit::kTimeBody)->Save(0);
                  return text + CurrentUnits();
              }),
              "p(body) current\nq current\np(body) stale\nq stale\n");
    EXPECT_EQ(Run([] {
                  CSCompiling = 1;
                  return CurrentUnits();
              }),
              "p(body) stale\nq stale\n");
    const std::string reported =
        Run([] { return CSLibraries::FindUnit("lib", "q") ? "q read\n" : "q refused\n"; });
    EXPECT_NE(reported.find("Error: CSLIB0001: lib.kvl/q/prim.var: Design unit 'p' in library "
                            "'lib' has been modified."),
              std::string::npos)
        << reported;
}

// The times a package and its body are saved under, whatever times the analyser gave them:
// a package saved again is newer than the body it leaves behind, also within one second or
// when the body's second came later, and a body saved then is not older than its package.
TEST_F(CSLibraryTest, APackageSavedAgainIsNewerThanItsBodyAndABodyNotOlderThanItsPackage)
{
    EXPECT_EQ(Run([] {
                  CSCompiling = 1;
                  CSLibrary *library = CSLibraries::FindLibrary("work");
                  struct Step {
                      bool body;
                      LONG given;
                  } steps[] = {{false, 100}, {true, 100}, {false, 100}, {true, 100},
                               {true, 105}, {false, 101}, {true, 50}};
                  CSPackage *package = nullptr;
                  std::string text;
                  for (const Step &step : steps) {
                      if (!step.body)
                          package = libkit::MakePackage("p", library, {"c"}, step.given);
                      CSDesignUnit *saved =
                          step.body ? static_cast<CSDesignUnit *>(
                                          libkit::MakeBody(package, {"d"}, step.given))
                                    : package;
                      saved->Save(0);
                      LONG packageTime = 0;
                      LONG bodyTime = 0;
                      library->GetCompiledTime("p", packageTime);
                      library->GetCompiledTime("p(body)", bodyTime);
                      text += std::to_string(packageTime) + " " + std::to_string(bodyTime) + "\n";
                  }
                  return text;
              }),
              "100 0\n"
              "100 100\n"
              "101 100\n"
              "101 101\n"
              "101 105\n"
              "106 105\n"
              "106 106\n");
}

TEST_F(CSLibraryTest, TheLastCompiledArchitectureIsTheNewestAndStaysCached)
{
    // Units of primary name e with the full names of architectures: bodies of a package e
    // named so, each in an archive of its own.
    ASSERT_EQ(Run([] {
                  CSCompiling = 1;
                  auto *library = new CSLibrary("lib", "lib.kvl");
                  CSLibraries::GetAllLibraries()->Add(library);
                  CSPackage *e = libkit::MakePackage("e", library, {"c"}, libkit::kTimeP);
                  e->Save(1);
                  for (const char *architecture : {"a0", "a1", "a2"}) {
                      CSPackageBody *body = libkit::MakeBody(e, {}, 7);
                      body->SetFullName((std::string("e(") + architecture + ")").c_str());
                      body->Save(1);
                      fs::rename("lib.kvl/e/_body.var",
                                 std::string("lib.kvl/e/_") + architecture + ".var");
                      delete body;
                  }
                  delete e;
                  return "";
              }),
              "");
    constexpr unsigned kBody = CSUnitPackageBody;
    ASSERT_TRUE(
        WriteFile(Path("lib.kvl/catalog.vlb"), Catalogue({{libkit::kTimeP, "e", "e", "e", "prim"},
                                                          {7, "e", "e(a1)", "e", "_a1", kBody},
                                                          {7, "e", "e(a2)", "e", "_a2", kBody},
                                                          {9, "ee", "ee(a3)", "e", "prim"},
                                                          {3, "e", "e(a0)", "e", "_a0", kBody}})));
    EXPECT_EQ(Run([] {
                  CSLibrary *library = CSLibraries::FindLibrary("lib");
                  CSDesignUnit *first = library->GetLastCompiledArch("e");
                  // Equal times: the later entry wins; "ee(a3)" is another entity's.
                  std::string text = std::string(first->GetFullName()) + "\n";
                  CSLibCatalog &catalogue = library->GetLibCatalog();
                  catalogue[4]->SetTime(20);
                  CSDesignUnit *again = library->GetLastCompiledArch("e");
                  return text + (again == first ? "cached\n" : "looked up again\n") +
                         (library->GetLastCompiledArch("nothing") ? "found\n" : "none\n");
              }),
              "e(a2)\ncached\nnone\n");
}

// Packages p0 .. p<length - 1>, each depending on the next, saved into work: reading p0
// reads the whole chain, one unit inside the read of the one before.
std::string SaveChain(int length)
{
    CSCompiling = 1;
    CSLibrary *work = CSLibraries::FindLibrary("work");
    CSPackage *next = nullptr;
    for (int i = length - 1; i >= 0; --i) {
        std::string name = "p" + std::to_string(i);
        CSPackage *package = libkit::MakePackage(name.c_str(), work, {"t"}, 100 + i);
        package->AddExternUnit(next);
        package->Save(0);
        next = package;
    }
    return "saved";
}

// p1 starts a chain of 128 nested reads, p0 one of 129.
TEST_F(CSLibraryTest, UnitReadsNestToAFixedDepth)
{
    ASSERT_EQ(Run([] { return SaveChain(129); }), "saved");
    EXPECT_EQ(Run([] { return CSLibraries::FindUnit("work", "p1") ? "read\n" : "refused\n"; }),
              "read\n");
    EXPECT_EQ(Run([] { return CSLibraries::FindUnit("work", "p0") ? "read\n" : "refused\n"; }),
              "exit 1\n"
              "Abort: CSLIB0000: work.kvl/p128/prim.var: Could not be read. Reason: Design units "
              "nest too deeply\n");
}

// A catalogue that ends the run while the work library is built leaves the work flag free
// for the next library named work, in a host that survives the exit function.
TEST_F(CSLibraryTest, AWorkLibraryWhoseCatalogueEndsTheRunLeavesTheWorkFlagFree)
{
    fs::create_directories(Path("work.kvl"));
    ASSERT_TRUE(WriteFile(Path("work.kvl/catalog.vlb"), "\x01\x00\x00\x00"));
    EXPECT_EQ(Run([] {
                  std::string text;
                  try {
                      CSLibraries::FindLibrary("work");
                  } catch (const korvantest::ExitCalled &) {
                      text += "unwound\n";
                  }
                  fs::remove("work.kvl/catalog.vlb");
                  return text +
                         (CSLibraries::FindLibrary("work")->IsWorkLib() ? "work\n" : "not work\n");
              }),
              "unwound\nwork\n"
              "Abort: CSLIB0000: work.kvl/catalog.vlb: Could not be read. Reason: "
              "work.kvl/catalog.vlb: unexpected end of file\n");
}

TEST_F(CSLibraryTest, OnlyTheFirstLibraryNamedWorkIsTheWorkLibrary)
{
    EXPECT_EQ(Run([] {
                  CSLibrary first("work", "a.kvl");
                  CSLibrary second("work", "b.kvl");
                  CSLibrary other("other", "c.kvl");
                  std::string text =
                      std::to_string(first.IsWorkLib()) + std::to_string(second.IsWorkLib());
                  CSLibraries::GetAllLibraries(); // SetWorkLib asks the set
                  other.SetWorkLib(1);
                  return text + std::to_string(other.IsWorkLib()) +
                         std::to_string(CSLibrary::m_bWorkDeclared);
              }),
              "1011");
}

// The names of the staging directory: "<disk name>:<file name>.<var|dep>.<time>" with a
// decimal 32-bit time; anything else is no staged file, and no name leads out of the library.
TEST(CSLibraryStagedNames, OnlyWellFormedNamesAreStagedFiles)
{
    struct Case {
        const char *name;
        const char *parsed; // "disk file ext time", or "" when refused
    } cases[] = {
        {"p:prim.var.1000000000", "p prim var 1000000000"},
        {"core_1:_rtl.dep.7", "core_1 _rtl dep 7"},
        {"p:_a.b.var.4294967295", "p _a.b var -1"},
        {"p:prim.var.4294967296", ""},
        {"p:prim.var.", ""},
        {"p:prim.var.12x", ""},
        {"p:prim.vhd.1", ""},
        {"p.prim.var.1", ""},
        {":prim.var.1", ""},
        {"p:.var.1", ""},
        {"..:prim.var.1", ""},
        {"p:...var.1", ""},
        {"p:prim.var", ""},
        {"p:prim.var.1.2", ""},
        {"p:a\\b.var.1", ""},
    };
    for (const Case &c : cases) {
        CSLibrary::UnitFiles files;
        std::string extension;
        std::string parsed;
        if (CSLibrary::ParseStagedName(c.name, files, extension))
            parsed = files.diskName.str() + " " + files.fileName.str() + " " + extension + " " +
                     std::to_string(files.time);
        EXPECT_EQ(parsed, c.parsed) << c.name;
    }
}

// A staged file is named below the staging directory of the library's directory as it is
// then (a renamed library's new one), and its name parses back to the unit files and time it
// was made for; a unit's own file is named below the unit's directory.
TEST_F(CSLibraryTest, StagedAndUnitFilesAreNamedBelowTheLibrarysDirectory)
{
    EXPECT_EQ(Run([] {
                  CSLibrary library("lib", "lib.kvl");
                  std::string text;
                  for (LONG time : {LONG{0}, LONG{7}, LONG{1000000000}, LONG{-1}}) {
                      const CSLibrary::UnitFiles files{"p", "_rtl", time};
                      const CString staged = library.StagedPath(files, "var");
                      CSLibrary::UnitFiles parsed;
                      std::string extension;
                      const bool back = CSLibrary::ParseStagedName(
                                            staged.str().substr(staged.ReverseFind('/') + 1),
                                            parsed, extension) &&
                                        parsed.diskName == files.diskName &&
                                        parsed.fileName == files.fileName && parsed.time == time &&
                                        extension == "var";
                      text += staged.str() + (back ? "\n" : " (not parsed back)\n");
                  }
                  const CSLibrary::UnitFiles files{"p", "prim", 7};
                  text += library.UnitPath(files, "var").str() + "\n";
                  library.Rename("lib", "moved.kvl");
                  return text + library.StagedPath(files, "dep").str() + "\n" +
                         library.UnitPath(files, "dep").str();
              }),
              "lib.kvl/$staged/p:_rtl.var.0\n"
              "lib.kvl/$staged/p:_rtl.var.7\n"
              "lib.kvl/$staged/p:_rtl.var.1000000000\n"
              "lib.kvl/$staged/p:_rtl.var.4294967295\n"
              "lib.kvl/p/prim.var\n"
              "moved.kvl/$staged/p:prim.dep.7\n"
              "moved.kvl/p/prim.dep");
}

// The library finds its loaded units by full name: the newest of a name, and the older one
// again once the newest goes; a secondary unit that goes (its full name is its class's, not
// the base's) is read again, never handed out freed.
TEST_F(CSLibraryTest, TheNewestLoadedVersionOfAUnitIsFoundAndTheOlderOnceItGoes)
{
    // The body is saved after its package, and so no older than it.
    static constexpr LONG kBodyTime = libkit::kTimeQ + 1;
    EXPECT_EQ(Run([] {
                  CSCompiling = 1;
                  CSLibrary *work = CSLibraries::FindLibrary("work");
                  CSPackage *first = libkit::MakePackage("r", work, {"c"}, libkit::kTimeP);
                  CSPackage *second = libkit::MakePackage("r", work, {"c"}, libkit::kTimeQ);
                  std::string text = std::to_string(first->Save(0));
                  text += std::to_string(second->Save(0)) + " ";
                  text += work->GetUnit("r") == second ? "second " : "other ";
                  delete second;
                  text += work->GetUnit("r") == first ? "first " : "other ";
                  delete first;
                  // Read again: the version of the last save.
                  CSDesignUnit *read = work->GetUnit("r");
                  text += read && read->GetTime() == libkit::kTimeQ ? "read " : "none ";
                  CSPackageBody *body =
                      libkit::MakeBody(static_cast<CSPackage *>(read), {}, kBodyTime);
                  text += std::to_string(body->Save(0));
                  text += work->GetUnit("r(body)") == body ? " body " : " other ";
                  delete body;
                  CSDesignUnit *again = work->GetUnit("r(body)");
                  text += again && again->GetFullName() == "r(body)" &&
                                  again->GetTime() == kBodyTime
                              ? "read again"
                              : "none";
                  return text;
              }),
              "11 second first read 1 body read again");
}

} // namespace
