// Design units: the external-unit list, symbol references between units, source-file
// numbers across processes, unit files and dependency lists, and failed saves.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

#include "Common/CSGlobals.h"
#include "Common/CSPathUtil.h"
#include "LibraryTestKit.h"
#include "TestSupport.h"
#include "VhdlBase/CSExternUnit.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSPackage.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/CSUseItem.h"

namespace {

namespace fs = std::filesystem;
using korvantest::ReadFile;
using libkit::MakeBody;
using libkit::MakePackage;

class CSDesignUnitTest : public libkit::ScratchTest {};

std::string ExternNames(CSDesignUnit *unit)
{
    std::string text;
    for (int i = 0; i < unit->GetNumExternUnits(); ++i)
        text += std::string(unit->GetExtUnit(i)->GetFullName()) + " ";
    return text;
}

// c is given b, then a, then a null unit; only a was given a source file, yet c's first source is
// a.vhd, so a unit's sources reach c through the units it lists.
TEST_F(CSDesignUnitTest, TheExternUnitListHoldsEveryUnitOnceAndTheirSources)
{
    EXPECT_EQ(Run([] {
                  CSLibrary *work = CSLibraries::FindLibrary("work");
                  CSPackage *a = MakePackage("a", work, {"x"}, 1);
                  CSPackage *b = MakePackage("b", work, {"y"}, 2);
                  CSPackage *c = MakePackage("c", work, {"z"}, 3);
                  a->AddToSources("a.vhd", nullptr);
                  b->AddExternUnit(a);
                  c->AddExternUnit(b);
                  c->AddExternUnit(a);
                  // A null unit is not added, so the names read "b a" with nothing after a.
                  c->AddExternUnit(nullptr);
                  std::string text = ExternNames(c) + "/ " +
                                     std::string(c->GetSources()->GetAt(0)->GetFileName()) + "\n";
                  // Each unit is deleted before the units it lists: c lists b and a, and b lists
                  // a.
                  for (CSPackage *unit : {c, b, a})
                      delete unit;
                  return text;
              }),
              "b a / a.vhd\n");
}

// Traced: a's x.vhd in lib1 gets 0, and b's x.vhd in lib1 reuses 0. X.vhd differs in case and gets
// 1, and x.vhd in lib2 gets 2. a's x.vhd in lib1 is 0 again. b's list holds its three distinct
// entries, and a number never given, 99, names "<unknown>".
TEST_F(CSDesignUnitTest, SourceFilesAreNumberedOncePerFileAndLibrary)
{
    EXPECT_EQ(Run([] {
                  CSLibrary *work = CSLibraries::FindLibrary("work");
                  CSPackage *a = MakePackage("a", work, {}, 1);
                  CSPackage *b = MakePackage("b", work, {}, 1);
                  std::string text;
                  // Each tuple is (unit, file, library). The printed number is the one
                  // AddToSources returns.
                  for (auto [unit, file, library] :
                       {std::tuple{a, "x.vhd", "lib1"}, std::tuple{b, "x.vhd", "lib1"},
                        std::tuple{b, "X.vhd", "lib1"}, std::tuple{b, "x.vhd", "lib2"},
                        std::tuple{a, "x.vhd", "lib1"}})
                      text += std::to_string(unit->AddToSources(file, library)) + " ";
                  text += std::to_string(b->GetSources()->GetSize()) + " ";
                  text += CSDesignUnit::SourceNoToSourceFile(99);
                  delete a;
                  delete b;
                  return text;
              }),
              "0 0 1 2 0 3 <unknown>");
}

// Numbers are 16 bits and 0xFFFF means no file: the 65536th file of a process is reported,
// not numbered 0xFFFF and saved as no file.
TEST_F(CSDesignUnitTest, AFullSourceFileTableIsReported)
{
    // The table is shared by the whole process: 257 units of 256 files make 65792 adds. Numbers
    // run 0 to 65534, and the next add aborts with CSLIB0002.
    EXPECT_EQ(Run([] {
                  CSLibrary *work = CSLibraries::FindLibrary("work");
                  int last = -1;
                  try {
                      // Units of 256 files each keep their own lists short.
                      for (int u = 0; u < 257; ++u) {
                          // Each unit is deleted at the end of its pass, but the numbers its files
                          // took stay taken, so the next unit's files continue from them.
                          std::unique_ptr<CSPackage> unit(MakePackage("u", work, {}, 1));
                          for (int f = 0; f < 256; ++f) {
                              std::string file = std::to_string(u) + "_" + std::to_string(f);
                              // When the add that overflows throws, last still holds the number of
                              // the add before it, 65534.
                              last = unit->AddToSources(file.c_str(), nullptr);
                          }
                      }
                  } catch (const korvantest::ExitCalled &) {
                      return "last " + std::to_string(last) + ", ended\n";
                  }
                  return "last " + std::to_string(last) + "\n";
              }),
              "last 65534, ended\n"
              "Abort: CSLIB0002: Maximum number of source files '65535' exceeded.\n");
}

// The work library's source is stored under the canonical current directory. A unit of a library
// in libs/other.kvl stores its source relative to libs, as "../src/b.vhd". Number 1 is then
// printed back relative to the current directory.
TEST_F(CSDesignUnitTest, TheCurrentSourceIsAbsoluteForWorkAndRelativeToOtherLibraries)
{
    // The path is made canonical because the stored absolute path is compared against it.
    std::string directory = fs::canonical(m_dir.Path()).string();
    EXPECT_EQ(Run([] {
                  CSPackage *inWork = MakePackage("a", CSLibraries::FindLibrary("work"), {}, 1);
                  auto *other = new CSLibrary("other", "libs/other.kvl");
                  // Adding the library to the global list is what lets units be made in it and
                  // found by name.
                  CSLibraries::GetAllLibraries()->Add(other);
                  CSPackage *inOther = MakePackage("b", other, {}, 1);
                  inWork->SetCurrentSource("src/a.vhd");
                  std::string text = inWork->GetSources()->GetAt(0)->GetFileName().str() + "\n";
                  inOther->SetCurrentSource("src/b.vhd");
                  text += inOther->GetSources()->GetAt(0)->GetFileName().str() + " " +
                          std::to_string(CSDesignUnit::GetCurrentSource()) + "\n";
                  // Named for messages relative to the current directory.
                  text += std::string(CSDesignUnit::SourceNoToSourceFile(1)) + "\n";
                  delete inWork;
                  delete inOther;
                  return text;
              }),
              directory + "/src/a.vhd\n../src/b.vhd 1\nsrc/b.vhd\n");
}

// Saves p with two source files, then reads p in a process whose table holds other files:
// the entries read are numbered from the last, and the region's number follows its file.
TEST_F(CSDesignUnitTest, SourceNumbersReadFromAnArchiveAreThoseOfTheReadingProcess)
{
    // The first child saves p. Its files are first.vhd, numbered 0, and p.vhd, numbered 1. The new
    // region takes 1, because SetCurrentSource made p.vhd current.
    ASSERT_EQ(Run([] {
                  CSCompiling = 1;
                  CSLibrary *work = CSLibraries::FindLibrary("work");
                  CSPackage *p = MakePackage("p", work, {}, 1);
                  p->AddToSources("first.vhd", nullptr);
                  p->SetCurrentSource("p.vhd");
                  // A region made while the analyser runs takes the current source.
                  int line = 1;
                  // The line counter points at a local, so it is cleared again before line goes
                  // out of scope.
                  CSSymTable::CSLexerLineNum = &line;
                  // The region MakePackage made is replaced, so the saved region is one built
                  // while the counter was set.
                  delete p->GetSymbolTable();
                  p->SetSymbolTable(new CSSymTable(nullptr, nullptr));
                  CSSymTable::CSLexerLineNum = nullptr;
                  p->Save(0);
                  return std::to_string(p->GetSymbolTable()->GetSourceFileNo());
              }),
              "1");
    // A second child numbers u, v and w as 0, 1 and 2 before reading p. p's saved entry 1, p.vhd,
    // then becomes 3, and the region's number follows it to 3. An index past p's list, 7, gives
    // 65535.
    EXPECT_EQ(Run([] {
                  CSPackage *other = MakePackage("o", CSLibraries::FindLibrary("work"), {}, 1);
                  for (const char *file : {"u.vhd", "v.vhd", "w.vhd"})
                      other->AddToSources(file, nullptr);
                  CSDesignUnit *p = CSLibraries::FindUnit("work", "p");
                  unsigned number = p->GetSymbolTable()->GetSourceFileNo();
                  std::string text = std::to_string(number) + " " +
                                     std::to_string(p->GetSourceNo(1)) + " " +
                                     std::to_string(p->GetSourceNo(7)) + " " +
                                     p->GetSymbolTable()->GetSourceFile() + "\n";
                  delete other;
                  return text;
              }),
              "3 3 65535 p.vhd\n");
}

// Index 0 names p, q's only external unit. In p, c has id 2, while ids 0 and 99 name nothing and
// index 0xFFFF lists no unit. Each of those three throws CArchiveException and prints CSLIB0006
// naming q, the unit being read.
TEST_F(CSDesignUnitTest, CorruptReferencesFailTheRead)
{
    EXPECT_EQ(
        Run([] {
            CSLibrary *work = CSLibraries::FindLibrary("work");
            CSPackage *p = MakePackage("p", work, {"c"}, 1);
            CSPackage *q = MakePackage("q", work, {}, 2);
            q->AddExternUnit(p);
            std::string text;
            for (auto [index, id] : {std::pair{0, 0u}, std::pair{0xFFFF, 2u}, std::pair{0, 99u}}) {
                try {
                    // The index is cast to the 16-bit WORD the call takes, so 0xFFFF reaches it
                    // unchanged.
                    q->GetExternSymbol(static_cast<WORD>(index), id, nullptr);
                    text += "resolved ";
                } catch (const CArchiveException &e) {
                    text += "refused ";
                }
            }
            // With a valid index and id, the symbol itself is returned.
            text += std::string(q->GetExternSymbol(0, 2, nullptr)->GetNameStr()) + "\n";
            delete q;
            delete p;
            return text;
        }),
        "refused refused refused c\n"
        "Error: CSLIB0006: Corrupt symbol table in 'q'\n"
        "Error: CSLIB0006: Corrupt symbol table in 'q'\n"
        "Error: CSLIB0006: Corrupt symbol table in 'q'\n");
}

// Asking q for the unit of a symbol of p, which q does not list, is an internal error that exits
// with status 1.
TEST_F(CSDesignUnitTest, ReferencesOutsideTheExternUnitsAreInternalErrors)
{
    std::string text = Run([] {
        CSPackage *p = MakePackage("p", CSLibraries::FindLibrary("work"), {"c"}, 1);
        CSPackage *q = MakePackage("q", CSLibraries::FindLibrary("work"), {}, 2);
        // The exit unwinds as an exception, so this destructor still deletes both units.
        struct Cleanup {
            CSPackage *p, *q;
            ~Cleanup()
            {
                delete q;
                delete p;
            }
        } cleanup{p, q};
        q->GetExternUnit(libkit::SymbolOf(p, "c"));
        return "";
    });
    EXPECT_NE(text.find("exit 1\nInternal Error: "), std::string::npos) << text;
    EXPECT_NE(text.find("Bad external symbol reference. Can't locate design unit"),
              std::string::npos);
    text = Run([] {
        CSPackage *q = MakePackage("q", CSLibraries::FindLibrary("work"), {}, 2);
        struct Cleanup {
            CSPackage *q;
            ~Cleanup() { delete q; }
        } cleanup{q};
        // q lists no external units, so index 1 is past its list.
        q->GetExternUnit(1);
        return "";
    });
    EXPECT_NE(text.find("Bad external unit index"), std::string::npos) << text;
}

// Bodies of a and b that use each other's packages: reading a's body reads b's body, whose
// references into a land in a's body while that is still being read.
std::string SaveBodiesUsingEachOther()
{
    // a's package holds ya and y, and b's holds x. Each body lists the other package and has a use
    // clause naming one of its symbols. Both packages are saved before either body.
    CSCompiling = 1;
    CSLibrary *work = CSLibraries::FindLibrary("work");
    CSPackage *a = MakePackage("a", work, {"ya", "y"}, 1);
    CSPackage *b = MakePackage("b", work, {"x"}, 2);
    a->Save(0);
    b->Save(0);
    CSPackageBody *aBody = MakeBody(a, {"da"}, 3);
    aBody->AddExternUnit(b);
    // The use item names b and the symbol x found in b's region, and it is saved with a's body.
    aBody->GetThisUnitSymTable()->AddUseClause(new CSUseLibUnitItem(b, libkit::SymbolOf(b, "x")));
    aBody->Save(0);
    CSPackageBody *bBody = MakeBody(b, {"db"}, 4);
    bBody->AddExternUnit(a);
    bBody->GetThisUnitSymTable()->AddUseClause(new CSUseLibUnitItem(a, libkit::SymbolOf(a, "y")));
    bBody->Save(0);
    return "saved";
}

// The references are filled from a's body's region once it is complete.
TEST_F(CSDesignUnitTest, ReferencesIntoAUnitStillBeingReadAreFilledFromThatUnit)
{
    // The save and the read run in separate children, so the bodies are read from their archives.
    ASSERT_EQ(Run(SaveBodiesUsingEachOther), "saved");
    EXPECT_EQ(Run([] {
                  // Finding a(body) reads it, and per the test's comment that read also reads
                  // b(body).
                  CSDesignUnit *aBody = CSLibraries::FindUnit("work", "a(body)");
                  CSDesignUnit *bBody = CSLibraries::FindUnit("work", "b(body)");
                  auto *item = static_cast<CSUseLibUnitItem *>(
                      bBody->GetThisUnitSymTable()->GetContext()->GetAt(0));
                  CSSymbol *y = item->GetSymbol();
                  return std::string(y->GetNameStr()) + (y->GetSymOwner() == aBody->GetSymbolTable()
                                                             ? " of a(body)\n"
                                                             : " elsewhere\n");
              }),
              "y of a(body)\n");
}

// a and its body saved again without y: b's body still refers to a.y, which a's body no
// longer holds when its region is complete (the time checks are off, so the read gets
// that far).
TEST_F(CSDesignUnitTest, AReferenceIntoAUnitStillBeingReadThatItLacksFailsTheRead)
{
    // A second child saves a and its body again without any symbols. The new body still lists b,
    // and the save returns 1.
    ASSERT_EQ(Run(SaveBodiesUsingEachOther), "saved");
    ASSERT_EQ(Run([] {
                  CSCompiling = 1;
                  CSLibrary *work = CSLibraries::FindLibrary("work");
                  CSPackage *a = MakePackage("a", work, {}, 10);
                  a->Save(0);
                  CSPackageBody *aBody = MakeBody(a, {}, 11);
                  aBody->AddExternUnit(CSLibraries::FindUnit("work", "b"));
                  return std::to_string(aBody->Save(0));
              }),
              "1");
    // The read fails inside a(body) with CSLIB0006, and the archive is then reported unreadable
    // and the process exits before the lambda returns.
    EXPECT_EQ(Run([] {
                  CSDisableTimeStampCheck = 1;
                  return CSLibraries::FindUnit("work", "a(body)") ? "read\n" : "refused\n";
              }),
              "exit 1\n"
              "Error: CSLIB0006: Corrupt symbol table in 'a(body)'\n"
              "Abort: CSLIB0000: work.kvl/a/_body.var: Could not be read. Reason: Corrupt or "
              "out-of-date file?\n");
}

// The expected names show that unit con is kept in directory ~con, with its body stored as _body
// beside the package's prim files.
TEST_F(CSDesignUnitTest, UnitFilesLiveInTheDirectoryOfTheirPrimaryUnit)
{
    EXPECT_EQ(Run([] {
                  CSCompiling = 1;
                  CSLibrary *work = CSLibraries::FindLibrary("work");
                  CSPackage *con = MakePackage("con", work, {"c"}, 1);
                  con->Save(0);
                  MakeBody(con, {"d"}, 2)->Save(0);
                  // Catalogue entry 1 is the body, saved after the package at entry 0.
                  const CSLibCatItem *entry = work->GetLibCatalog()[1];
                  return entry->GetPrimaryDiskName().str() + " " + entry->GetActualFileName().str();
              }),
              "~con _body");
    // Each saved unit leaves a .var archive and a .dep list in that directory.
    for (const char *file : {"prim.var", "prim.dep", "_body.var", "_body.dep"})
        EXPECT_TRUE(fs::exists(Path(std::string("work.kvl/~con/") + file))) << file;
}

// A secondary unit of kind architecture named after its entity, with its own name symbol:
// what saving needs of an architecture.
class TestArchitecture : public CSPackage {
public:
    // The package base is built under the entity's name, while the full name "entity(name)" is
    // kept here for GetFullName to return.
    TestArchitecture(const char *entity, const char *name, CSLibrary *library)
        : CSPackage(entity, library), m_strFullName(CString(entity) + "(" + name + ")")
    {
        SetType(CSUnitArchitecture);
        SetSymbolTable(new CSSymTable(nullptr, nullptr));
        // The secondary symbol is made here and deleted in this class's destructor.
        SetSecondarySymbol(CSSymbol::MakeSpecialSymbol(name));
        SetSource("e.vhd");
    }
    ~TestArchitecture() override { delete GetSecondarySymbol(); }
    const CString &GetFullName() const override { return m_strFullName; }

private:
    CString m_strFullName;
};

// Entity e (a primary unit saved as prim) and its architecture a1 share e's directory;
// the architecture's list names e's archive.
TEST_F(CSDesignUnitTest, AnArchitectureIsSavedBesideItsEntity)
{
    // The architecture is allocated with new and never deleted here. Its catalogue entry, entry 1,
    // reads e(a1), and it is stored as _a1 in e's directory.
    EXPECT_EQ(Run([] {
                  CSCompiling = 1;
                  CSLibrary *work = CSLibraries::FindLibrary("work");
                  MakePackage("e", work, {}, 1, "e.vhd")->Save(0);
                  std::string saved =
                      std::to_string((new TestArchitecture("e", "a1", work))->Save(0));
                  const CSLibCatItem *entry = work->GetLibCatalog()[1];
                  return saved + " " + entry->GetFullName().str() + " " +
                         entry->GetPrimaryDiskName().str() + " " + entry->GetActualFileName().str();
              }),
              "1 e(a1) e _a1");
    for (const char *file : {"prim.var", "prim.dep", "_a1.var", "_a1.dep"})
        EXPECT_TRUE(fs::exists(Path(std::string("work.kvl/e/") + file))) << file;
    // Each line holds four fields split by \x01: a library or "." for work, the kind (var or src),
    // the unit and a path. The architecture lists its own archive and source, then e's archive.
    EXPECT_EQ(ReadFile(Path("work.kvl/e/_a1.dep")), ".\x01var\x01"
                                                    "e(a1)\x01work.kvl/e/_a1.var\n"
                                                    ".\x01src\x01"
                                                    "e(a1)\x01"
                                                    "e.vhd\n"
                                                    ".\x01var\x01"
                                                    "e\x01work.kvl/e/prim.var\n");
}

// Save(1) rewrites the deleted prim.var. The catalogue keeps its inode, which a replaced file
// would not.
TEST_F(CSDesignUnitTest, SavingWithTheCatalogueKeptWritesOnlyTheUnitFiles)
{
    EXPECT_EQ(Run([] {
                  CSCompiling = 1;
                  CSLibrary *work = CSLibraries::FindLibrary("work");
                  CSPackage *p = MakePackage("p", work, {"c"}, 1);
                  p->Save(0);
                  struct stat before, after;
                  stat("work.kvl/catalog.vlb", &before);
                  fs::remove("work.kvl/p/prim.var");
                  p->MakeInternal();
                  int saved = p->Save(1);
                  stat("work.kvl/catalog.vlb", &after);
                  return std::to_string(saved) +
                         (before.st_ino == after.st_ino ? " kept" : " new") +
                         (fs::exists("work.kvl/p/prim.var") ? " written" : " missing");
              }),
              "1 kept written");
}

// p lists std.standard, yet the expected list has no std line. e's source is listed, but not e's
// archive.
TEST_F(CSDesignUnitTest, DependencyListsNameSourcesOfComponentsButNoStdUnits)
{
    EXPECT_EQ(Run([] {
                  CSCompiling = 1;
                  CSLibrary *std = CSLibraries::GetStdLibrary();
                  CSPackage *standard = MakePackage("standard", std, {"boolean"}, 1);
                  // The unit is registered in the std library under the disk name "prim".
                  std->AddUnit(standard, "standard", "prim");
                  CSPackage *p = MakePackage("p", CSLibraries::FindLibrary("work"), {"c"}, 2);
                  p->AddExternUnit(standard);
                  // The source of a unit p instantiates without depending on its archive.
                  CSLibrary *work = CSLibraries::FindLibrary("work");
                  CSPackage *component = MakePackage("e", work, {}, 3, "e.vhd");
                  work->AddUnitTmp(component);
                  p->AddSourcesFromExternUnit(component);
                  return std::to_string(p->Save(0));
              }),
              "1");
    // The component's src line comes first, then p's own archive and source.
    EXPECT_EQ(ReadFile(Path("work.kvl/p/prim.dep")), ".\x01src\x01"
                                                     "e\x01"
                                                     "e.vhd\n"
                                                     ".\x01var\x01p\x01work.kvl/p/prim.var\n"
                                                     ".\x01src\x01p\x01p.vhd\n");
}

// A library OtherLib in other.kvl, beside the work library.
CSLibrary *AddOtherLibrary()
{
    // The library's name is mixed case, and dependency lists write it lower-cased, as "otherlib".
    auto *other = new CSLibrary("OtherLib", "other.kvl");
    CSLibraries::GetAllLibraries()->Add(other);
    return other;
}

// u uses s and t, which both use r of library OtherLib: r's lines come once, under the
// lower-cased name of its library; the deepest dependencies come first.
TEST_F(CSDesignUnitTest, AUnitReachedTwiceIsListedOnceUnderItsLibrarysName)
{
    // r is reached through both s and t. The expected list holds r's two lines once, between t's
    // and s's lines, and u's own lines last.
    EXPECT_EQ(Run([] {
                  CSCompiling = 1;
                  CSLibrary *other = AddOtherLibrary();
                  CSLibrary *work = CSLibraries::FindLibrary("work");
                  CSPackage *r = MakePackage("r", other, {}, 1, "r.vhd");
                  CSPackage *s = MakePackage("s", work, {}, 2, "s.vhd");
                  CSPackage *t = MakePackage("t", work, {}, 3, "t.vhd");
                  CSPackage *u = MakePackage("u", work, {}, 4, "u.vhd");
                  s->AddExternUnit(r);
                  t->AddExternUnit(r);
                  u->AddExternUnit(s);
                  u->AddExternUnit(t);
                  std::string saved;
                  // Each unit is saved after the units it lists, and "1111" means all four saves
                  // returned 1.
                  for (CSPackage *unit : {r, s, t, u})
                      saved += std::to_string(unit->Save(0));
                  return saved;
              }),
              "1111");
    EXPECT_EQ(ReadFile(Path("work.kvl/u/prim.dep")),
              ".\x01var\x01t\x01work.kvl/t/prim.var\n"
              ".\x01src\x01t\x01t.vhd\n"
              "otherlib\x01var\x01r\x01other.kvl/r/prim.var\n"
              "otherlib\x01src\x01r\x01r.vhd\n"
              ".\x01var\x01s\x01work.kvl/s/prim.var\n"
              ".\x01src\x01s\x01s.vhd\n"
              ".\x01var\x01u\x01work.kvl/u/prim.var\n"
              ".\x01src\x01u\x01u.vhd\n");
}

// A unit's lines are made when a list first names it and reused by later lists: a list made
// after the unit's source, its library's name or directory, or the work library changed names
// them as they are then. r is listed by s's list, then changed; u's list names it again. r's
// source is named by its full path, which a list makes relative to the directory above r's
// library's.
TEST_F(CSDesignUnitTest, DependencyListsNameAUnitAsItIsWhenTheyAreMade)
{
    // apply changes r or its library after r and s are saved and before u's list is made. lines is
    // what u's list must then contain for r.
    struct Case {
        const char *change;
        void (*apply)(CSPackage *r, CSLibrary *other);
        const char *lines; // r's two lines in u's list
    };
    const Case cases[] = {
        {"none", [](CSPackage *, CSLibrary *) {},
         "otherlib\x01var\x01r\x01other.kvl/r/prim.var\n"
         "otherlib\x01src\x01r\x01r.vhd\n"},
        {"source", [](CSPackage *r, CSLibrary *) { r->SetSource("r2.vhd"); },
         "otherlib\x01var\x01r\x01other.kvl/r/prim.var\n"
         "otherlib\x01src\x01r\x01r2.vhd\n"},
        {"library name",
         [](CSPackage *, CSLibrary *other) { other->Rename("Renamed", "other.kvl"); },
         "renamed\x01var\x01r\x01other.kvl/r/prim.var\n"
         "renamed\x01src\x01r\x01r.vhd\n"},
        {"work library", [](CSPackage *, CSLibrary *other) { other->SetWorkLib(1); },
         ".\x01var\x01r\x01other.kvl/r/prim.var\n"
         ".\x01src\x01r\x01r.vhd\n"},
        {"library directory",
         [](CSPackage *, CSLibrary *other) { other->Rename("OtherLib", "sub/other.kvl"); },
         "otherlib\x01var\x01r\x01other.kvl/r/prim.var\n"
         "otherlib\x01src\x01r\x01../r.vhd\n"},
    };
    for (const Case &c : cases) {
        korvantest::TempDir dir;
        // Each case runs in a fresh directory and child, so no case sees another's libraries or
        // files.
        const std::string list = libkit::InChild(dir.Path(), [&c] {
            CSCompiling = 1;
            CSLibrary *other = AddOtherLibrary();
            CSLibrary *work = CSLibraries::FindLibrary("work");
            // r's source is given as an absolute path. With the library at other.kvl, its parent
            // is the current directory, so r.vhd is written. With sub/other.kvl the parent is sub,
            // giving ../r.vhd.
            const std::string source = fs::current_path().string() + "/r.vhd";
            CSPackage *r = MakePackage("r", other, {}, 1, source.c_str());
            CSPackage *s = MakePackage("s", work, {}, 2, "s.vhd");
            CSPackage *u = MakePackage("u", work, {}, 3, "u.vhd");
            s->AddExternUnit(r);
            u->AddExternUnit(r);
            // s must be saved first so that s's list is the first to name r.
            if (!r->Save(0) || !s->Save(0))
                return std::string("not saved");
            c.apply(r, other);
            return u->Save(0) ? ReadFile("work.kvl/u/prim.dep") : std::string("not saved");
        });
        // Only r's two lines are searched for, anywhere in u's list.
        EXPECT_NE(list.find(c.lines), std::string::npos) << c.change << ":\n" << list;
    }
}

// Unit names are written as the analyser made them: an extended identifier keeps its case
// and backslashes, so that it still names the unit the catalogue and the IDE's scanner name.
TEST_F(CSDesignUnitTest, DependencyListsKeepTheCaseOfExtendedUnitNames)
{
    EXPECT_EQ(Run([] {
                  CSCompiling = 1;
                  CSLibrary *work = CSLibraries::FindLibrary("work");
                  CSPackage *used = MakePackage("\\Used\\", work, {}, 1, "u.vhd");
                  CSPackage *user = MakePackage("\\User\\", work, {}, 2, "v.vhd");
                  user->AddExternUnit(used);
                  const std::string saved = std::to_string(used->Save(0));
                  return saved + std::to_string(user->Save(0));
              }),
              "11");
    // Disk names come from CSLegalizeName, while the lines keep the names with backslashes and
    // case.
    const std::string used = CSLegalizeName("\\Used\\").str();
    const std::string list =
        ReadFile(Path("work.kvl/" + std::string(CSLegalizeName("\\User\\").str()) + "/prim.dep"));
    EXPECT_NE(list.find(".\x01var\x01\\Used\\\x01work.kvl/" + used + "/prim.var\n"),
              std::string::npos)
        << list;
    EXPECT_NE(list.find(".\x01src\x01\\User\\\x01v.vhd\n"), std::string::npos) << list;
}

// Files beyond the size limit cannot be written: the unit is larger than the limit, or
// the catalogue is.
std::string SaveWithFileSizeLimit(int units, int symbols, rlim_t limit)
{
    // Fillers add catalogue entries, and symbols enlarge p's archive. The old p is saved at time 1
    // holding "old", and the new p at time 5 holds newN symbols.
    CSCompiling = 1;
    CSLibrary *work = CSLibraries::FindLibrary("work");
    for (int i = 0; i < units; ++i)
        MakePackage(("filler" + std::to_string(i)).c_str(), work, {"f"}, 1)->Save(0);
    MakePackage("p", work, {"old"}, 1)->Save(0);
    // A unit that was not saved stays its owner's.
    std::unique_ptr<CSPackage> p(MakePackage("p", work, {}, 5));
    for (int i = 0; i < symbols; ++i)
        p->GetSymbolTable()->Add(new symkit::TestType(("new" + std::to_string(i)).c_str()));
    // SIGXFSZ is ignored so that a write past the limit fails as an error rather than ending the
    // process.
    signal(SIGXFSZ, SIG_IGN);
    // The soft and hard limits are both set, so the child cannot raise them again.
    rlimit size{limit, limit};
    setrlimit(RLIMIT_FSIZE, &size);
    int saved = p->Save(0);
    // On success the unit is given up rather than deleted.
    if (saved)
        p.release();
    return std::to_string(saved);
}

TEST_F(CSDesignUnitTest, AFailedSaveLeavesTheOldUnitAndCatalogue)
{
    // fillers and symbols choose which file outgrows the 2000-byte limit. reason is the text the
    // abort must contain.
    struct Case {
        const char *what;
        int fillers, symbols;
        const char *reason;
    } cases[] = {
        // The archive is written as the staged file of its time 5.
        {"the archive cannot be written", 0, 200, "work.kvl/$staged/p:prim.var.5"},
        {"the catalogue cannot be written", 60, 0, "The catalogue could not be written"},
    };
    for (const Case &c : cases) {
        korvantest::TempDir dir;
        std::string text = libkit::InChild(
            dir.Path(), [&] { return SaveWithFileSizeLimit(c.fillers, c.symbols, 2000); });
        // The child's text must begin with the exit status 1 and must contain the CSLIB0009 abort.
        EXPECT_EQ(text.rfind("exit 1\n", 0), 0u) << c.what << ": " << text;
        EXPECT_NE(text.find("Abort: CSLIB0009: "), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << c.what << ": " << text;
        // A second child reads the library: compiled time 1 and the symbol "old" show the old unit
        // and catalogue entry survived.
        EXPECT_EQ(libkit::InChild(dir.Path(),
                                  [] {
                                      CSDesignUnit *p = CSLibraries::FindUnit("work", "p");
                                      LONG time = 0;
                                      CSLibraries::FindLibrary("work")->GetCompiledTime("p", time);
                                      return std::to_string(time) + " " +
                                             (p->GetSymbolTable()->LookupHere("old")
                                                  ? "old unit\n"
                                                  : "new unit\n");
                                  }),
                  "1 old unit\n")
            << c.what;
        // No lock file is left behind after the failed save.
        EXPECT_FALSE(fs::exists(dir.File("work.kvl/catalog.lck"))) << c.what;
    }
}

} // namespace
