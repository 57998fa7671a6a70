// Use-clause items: what names they match, which clauses they make redundant, how they
// print, and how they bind again to libraries and units when a unit is read.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "Common/CSGlobals.h"
#include "LibraryTestKit.h"
#include "SymbolTestKit.h"
#include "TestSupport.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSOverloadedSymbol.h"
#include "VhdlBase/CSPackage.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/CSUseItem.h"

namespace {

namespace fs = std::filesystem;

// Tests hand their bodies to the fixture's Run, which executes them in a child process and yields
// the returned text together with any exit status and reports. Each test can therefore compare a
// single string, and state passes between two Runs only through files on disk.
class CSUseItemTest : public libkit::ScratchTest {};

// "<result> <what the object is>" for one name.
std::string Match(CSUseItem &item, const char *name)
{
    // The object starts as null, so an item that matches without setting an object prints as
    // "null", as USE mylib.ALL does for p.
    CSObject *object = nullptr;
    // Any value but 1 left here means no " (symbol)" suffix, so a MatchName that never writes
    // isSymbol reads as not a symbol.
    int isSymbol = -7;
    // The results seen below are 1 for a match, 0 for none, and -1 for USE p.ALL asked about x,
    // which still sets the object to the unit p.
    int result = item.MatchName(name, object, isSymbol, nullptr);
    std::string what = "null";
    if (auto *library = dynamic_cast<CSLibrary *>(object))
        what = "library " + library->GetName().str();
    else if (auto *unit = dynamic_cast<CSDesignUnit *>(object))
        what = "unit " + unit->GetFullName().str();
    else if (auto *set = dynamic_cast<CSOverloadedSymbol *>(object)) {
        // The size is read before the delete, because the set is not kept.
        what = "set of " + std::to_string(set->GetSize());
        // This helper takes ownership of a returned set, while libraries, units and symbols are
        // left alone.
        delete set;
    } else if (auto *symbol = dynamic_cast<CSSymbol *>(object))
        what = std::string("symbol ") + symbol->GetNameStr();
    // An example of the output is "1 symbol c (symbol)": the result, what the object is, and the
    // suffix when isSymbol came back as 1.
    return std::to_string(result) + " " + what + (isSymbol == 1 ? " (symbol)" : "");
}

// These are the three objects the tests unpack with structured bindings.
struct TwoLibrariesAndPackage {
    CSLibrary *work;
    CSLibrary *other;
    CSPackage *p;
};

// The work library renamed mylib, a library other, and a package p of mylib declaring c (not
// yet in the catalogue); in the scratch process.
TwoLibrariesAndPackage MakeTwoLibrariesAndPackage()
{
    CSLibrary *work = CSLibraries::FindLibrary("work");
    // After the rename, a library item for it matches both "mylib" and "work", but not "WORK", as
    // the expected text below shows.
    work->Rename("mylib", "work.kvl");
    auto *other = new CSLibrary("other", "other.kvl");
    // The library other is registered beside work so that it exists in the global library set.
    CSLibraries::GetAllLibraries()->Add(other);
    return {work, other, libkit::MakePackage("p", work, {"c"}, 1)};
}

// Each pair of an item and a name prints the MatchName outcome, covering library names and their
// case, a wrong library, a named unit, USE lib.ALL, USE p.ALL, a named symbol and an overloaded
// function.
TEST_F(CSUseItemTest, ItemsMatchTheNamesTheirClausesMakeVisible)
{
    EXPECT_EQ(Run([] {
                  auto [work, other, p] = MakeTwoLibrariesAndPackage();
                  symkit::TestType integer("integer");
                  symkit::TestType real("real");
                  // The two functions f differ only in result type, so a match on f yields an
                  // overloaded set of both.
                  p->GetSymbolTable()->Add(symkit::MakeFunction("f", &integer));
                  p->GetSymbolTable()->Add(symkit::MakeFunction("f", &real));
                  // Until this call p is not in the library's catalogue.
                  work->AddUnit(p, "p", "prim");
                  CSUseItem libraryWork(work), libraryOther(other);
                  // all is USE mylib.ALL. It matches p with 1 but sets no object, and it rejects
                  // zz, which the library lacks.
                  CSUseLibUnit unit(work, p), all(work, nullptr);
                  CSUseLibUnitItem unitAll(p, nullptr), named(p, libkit::SymbolOf(p, "c"));
                  // The item is built from a single local symbol of p, yet matching f yields a set
                  // of the two overloads.
                  CSUseLibUnitItem function(p, p->GetSymbolTable()->GetLocalSymbols()->GetAt(1));
                  std::string text;
                  for (auto [item, name] :
                       {std::pair<CSUseItem *, const char *>{&libraryWork, "mylib"},
                        {&libraryWork, "work"},
                        {&libraryWork, "WORK"},
                        {&libraryOther, "work"},
                        {&unit, "p"},
                        {&unit, "q"},
                        {&all, "p"},
                        {&all, "zz"},
                        {&unitAll, "x"},
                        {&named, "c"},
                        {&named, "k"},
                        {&function, "f"}})
                      text += std::string(name) + ": " + Match(*item, name) + "\n";
                  return text;
              }),
              "mylib: 1 library mylib\n"
              "work: 1 library mylib\n"
              "WORK: 0 null\n"
              "work: 0 null\n"
              "p: 1 unit p\n"
              "q: 0 null\n"
              "p: 1 null\n"
              "zz: 0 null\n"
              "x: -1 unit p\n"
              "c: 1 symbol c (symbol)\n"
              "k: 0 null\n"
              "f: 1 set of 2 (symbol)\n");
}

// The context's pre-check MayNameLibraryOrUnit must answer "may" for every name that some item
// actually resolves to a library or unit. It may also answer "may" for names no item resolves.
TEST_F(CSUseItemTest, AContextRulesOutTheNamesNoItemTakesForALibraryOrUnit)
{
    // For each name: whether the context may take it for a library or unit, and whether an
    // item does (MatchName 1 without a symbol); the first must hold wherever the second does.
    EXPECT_EQ(Run([] {
                  auto [work, other, p] = MakeTwoLibrariesAndPackage();
                  work->AddUnit(p, "p", "prim");
                  // Items are handed to the context with new and never deleted here.
                  CSUseContext context;
                  context.Add(new CSUseItem(work));
                  context.Add(new CSUseItem(other));
                  context.Add(new CSUseLibUnit(work, p));
                  context.Add(new CSUseLibUnitItem(p, nullptr));
                  context.Add(new CSUseLibUnitItem(p, libkit::SymbolOf(p, "c")));
                  const auto answers = [&context](const char *name) {
                      bool taken = false;
                      for (int i = 0; i < context.GetSize(); ++i) {
                          CSObject *object = nullptr;
                          int isSymbol = 0;
                          // A match counts only if the result is 1 without a symbol, so c, which
                          // p.c resolves as a symbol, is not taken. The || stops asking later
                          // items once one has taken the name.
                          taken = taken || (context.GetAt(i)->MatchName(name, object, isSymbol,
                                                                        nullptr) == 1 &&
                                            !isSymbol);
                      }
                      return std::string(name) +
                             (context.MayNameLibraryOrUnit(name) ? " may" : " no") +
                             (taken ? " taken\n" : "\n");
                  };
                  std::string text;
                  // Before the ALL clause is added, the context rules out q, c and zz, which no
                  // item names as a library or unit.
                  for (const char *name : {"mylib", "other", "work", "p", "q", "c", "zz"})
                      text += answers(name);
                  // USE mylib.ALL: every unit of the library, listed or not.
                  context.Add(new CSUseLibUnit(work, nullptr));
                  // q and zz are not units of the library, so the ALL item still does not take
                  // them.
                  for (const char *name : {"q", "zz"})
                      text += answers(name);
                  return text;
              }),
              "mylib may taken\n"
              "other may taken\n"
              "work may taken\n"
              "p may taken\n"
              "q no\n"
              "c no\n"
              "zz no\n"
              "q may\n"
              "zz may\n");
}

// IsCoverred tells whether the existing clause already makes visible everything the added one
// does.
TEST_F(CSUseItemTest, AnItemCoversTheClausesItMakesRedundant)
{
    EXPECT_EQ(Run([] {
                  CSLibrary *work = CSLibraries::FindLibrary("work");
                  auto *other = new CSLibrary("other", "other.kvl");
                  CSLibraries::GetAllLibraries()->Add(other);
                  CSPackage *p = libkit::MakePackage("p", work, {"c", "k"}, 1);
                  CSPackage *q = libkit::MakePackage("q", work, {}, 1);
                  work->AddUnit(p, "p", "prim");
                  work->AddUnit(q, "q", "prim");
                  CSUseItem libraryWork(work), libraryOther(other);
                  CSUseLibUnit useAll(work, nullptr), useP(work, p), useQ(work, q);
                  CSUseLibUnitItem pAll(p, nullptr), pC(p, libkit::SymbolOf(p, "c")),
                      pK(p, libkit::SymbolOf(p, "k")), qAll(q, nullptr);
                  std::string text;
                  for (auto [existing, added] :
                       {std::pair<CSUseItem *, CSUseItem *>{&libraryWork, &libraryWork},
                        {&libraryWork, &libraryOther},
                        {&useAll, &useP},
                        {&useP, &useP},
                        {&useP, &useQ},
                        {&useP, &useAll},
                        {&pAll, &pC},
                        {&pC, &pAll},
                        {&pC, &pC},
                        {&pC, &pK},
                        {&pAll, &qAll}})
                      text += std::to_string(existing->IsCoverred(added));
                  return text;
              }),
              "10110010100");
}

// Each item prints as its VHDL clause, in the order it was added.
TEST_F(CSUseItemTest, ItemsPrintAsTheirClauses)
{
    EXPECT_EQ(Run([] {
                  CSLibrary *work = CSLibraries::FindLibrary("work");
                  CSPackage *p = libkit::MakePackage("p", work, {"c"}, 1);
                  work->AddUnit(p, "p", "prim");
                  CSUseContext context;
                  context.Add(new CSUseItem(work));
                  context.Add(new CSUseLibUnit(work, nullptr));
                  context.Add(new CSUseLibUnit(work, p));
                  context.Add(new CSUseLibUnitItem(p, nullptr));
                  // The named item is built separately so that its Dup copy, rather than the item
                  // itself, goes into the context.
                  CSUseItem *named = new CSUseLibUnitItem(p, libkit::SymbolOf(p, "c"));
                  context.Add(static_cast<CSUseItem *>(named->Dup()));
                  // Deleting the original before printing shows that the copy keeps its own unit
                  // and symbol.
                  delete named;
                  std::ostringstream out;
                  // With indent 3, each line begins with a tab and four spaces.
                  context.PrintVhdl(out, 3);
                  return out.str();
              }),
              "\t    LIBRARY work;\n"
              "\t    USE work.ALL;\n"
              "\t    USE work.p;\n"
              "\t    USE work.p.ALL;\n"
              "\t    USE work.p.c;\n");
}

// q names library other and unit p only through its clauses; both are gone when q is read.
TEST_F(CSUseItemTest, ClausesOfLibrariesAndUnitsThatAreGoneFailTheRead)
{
    ASSERT_EQ(Run([] {
                  // The save runs as the analyser.
                  CSCompiling = 1;
                  CSLibrary *work = CSLibraries::FindLibrary("work");
                  auto *other = new CSLibrary("other", "other.kvl");
                  CSLibraries::GetAllLibraries()->Add(other);
                  CSPackage *p = libkit::MakePackage("p", work, {"c"}, 1);
                  // p is saved first so that b's clause can name a unit that is in the library.
                  p->Save(0);
                  CSPackage *a = libkit::MakePackage("a", work, {}, 2);
                  // a's only link to other is this clause. other exists only in this process's
                  // library set, so a fresh process cannot find it.
                  a->GetSymbolTable()->AddUseClause(new CSUseItem(other));
                  a->Save(0);
                  CSPackage *b = libkit::MakePackage("b", work, {}, 3);
                  b->GetSymbolTable()->AddUseClause(new CSUseLibUnit(work, p));
                  b->Save(0);
                  // p leaves the catalogue, and the saved catalogue (result 1) makes the removal
                  // visible to the reads below.
                  work->RemoveUnit("p");
                  return std::to_string(work->SaveCatalog());
              }),
              "1");
    // Each read is a fresh Run. The missing library or unit is reported first, then the archive
    // read is aborted with CSLIB0000.
    for (auto [unit, report] :
         {std::pair{"a", "Error: CSLIB0004: Could not find library 'other'\n"},
          std::pair{"b", "Error: CSLIB0005: Could not find unit 'work.p'\n"}}) {
        // The binding is copied into a named capture because structured bindings cannot be
        // captured directly before C++20.
        EXPECT_EQ(Run([unit = unit] {
                      CSLibraries::FindUnit("work", unit);
                      return "";
                  }),
                  "exit 1\n" + std::string(report) + "Abort: CSLIB0000: work.kvl/" + unit +
                      "/prim.var: Could not be read. Reason: Corrupt or out-of-date file?\n");
    }
}

// The analyser binds a package clause to the package; the simulator to its body.
TEST_F(CSUseItemTest, APackageClauseBindsToTheBodyOutsideTheAnalyser)
{
    // This Run only saves p, p's body and q to the library, and prints nothing.
    ASSERT_EQ(Run([] {
                  CSCompiling = 1;
                  libkit::SavePackagesPQ(CSLibraries::FindLibrary("work"));
                  return "";
              }),
              "");
    // The same saved q is read twice, once as the analyser and once not.
    for (int compiling : {1, 0}) {
        EXPECT_EQ(Run([&] {
                      // CSCompiling is set before the read because the clause binds to a unit
                      // while q is being read.
                      CSCompiling = compiling;
                      CSDesignUnit *q = CSLibraries::FindUnit("work", "q");
                      // q's first context item is its USE clause of p.
                      auto *item = static_cast<CSUseLibUnitItem *>(
                          q->GetSymbolTable()->GetContext()->GetAt(0));
                      return item->GetUnit()->GetFullName().str();
                  }),
                  compiling ? "p" : "p(body)");
    }
}

// LookForDesignUnit searches the libraries of USE lib.ALL clauses, including those of enclosing
// tables.
TEST_F(CSUseItemTest, UnitsAreLookedForInTheLibrariesOfUseAllClauses)
{
    EXPECT_EQ(Run([] {
                  CSLibrary *work = CSLibraries::FindLibrary("work");
                  auto *other = new CSLibrary("other", "other.kvl");
                  CSLibraries::GetAllLibraries()->Add(other);
                  CSPackage *inOther = libkit::MakePackage("p", other, {}, 1);
                  other->AddUnit(inOther, "p", "prim");
                  CSPackage *inWork = libkit::MakePackage("q", work, {}, 1);
                  work->AddUnit(inWork, "q", "prim");
                  CSSymTable outer(nullptr, nullptr);
                  outer.AddUseClause(new CSUseLibUnit(other, nullptr));
                  auto *inner = new CSSymTable(nullptr, nullptr);
                  outer.AddChild(inner);
                  inner->AddUseClause(new CSUseItem(work));
                  inner->AddUseClause(new CSUseLibUnit(work, inWork));
                  std::string text;
                  // p is found in other through the outer table's ALL clause. q is found nowhere,
                  // even though the inner table holds LIBRARY work and USE work.q.
                  for (const char *name : {"p", "q", "zz"}) {
                      CSDesignUnit *unit = inner->LookForDesignUnit(name);
                      text += unit ? unit->GetLibrary()->GetName().str() + " " : "none ";
                  }
                  // Only after USE work.ALL is added is q found, in work.
                  inner->AddUseClause(new CSUseLibUnit(work, nullptr));
                  return text + inner->LookForDesignUnit("q")->GetLibrary()->GetName().str();
              }),
              "other none none work");
}

} // namespace
