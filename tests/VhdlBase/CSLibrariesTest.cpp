// The set of libraries: finding a library by logical name (the current directory, then the
// installation's library map), announcements, the work and std libraries, the set's
// housekeeping, and the elaboration of loaded packages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "Common/CSGlobals.h"
#include "Common/CSPathUtil.h"
#include "LibraryTestKit.h"
#include "TestSupport.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSPackage.h"
#include "VhdlBase/CSSymTable.h"

namespace {

namespace fs = std::filesystem;
using korvantest::WriteFile;

// An empty library directory: a readable catalogue makes a directory a library.
void MakeLibraryDirectory(const std::string &directory)
{
    // create_directories also makes the missing parents, so the nested install/lib paths need no
    // separate step; the four zero bytes are the same catalogue a forced empty library gets.
    fs::create_directories(directory);
    WriteFile(directory + "/catalog.vlb", std::string(4, '\0'));
}

// The scratch directory holds libraries next to it and an installation whose library map
// (contents.idx) names others, separated in every way the map allows.
class CSLibrariesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two libraries sit in the scratch directory and five under the installation, so a name
        // can be looked for in both places.
        for (const char *library :
             {"mylib.kvl", "lower.kvl", "install/lib/mylib_map.kvl", "install/lib/maplib.kvl",
              "install/lib/tabbed.kvl", "install/lib/eq.kvl", "install/lib/three.kvl"})
            MakeLibraryDirectory(m_dir.File(library));
        // A readonly.lck file marks maplib as read-only, which the announcement test expects to
        // see as "(readonly)".
        WriteFile(m_dir.File("install/lib/maplib.kvl/readonly.lck"), "");
        // Each map line tests one syntax: a comment, spaces, '=' with a trailing comment, a tab
        // with CRLF, '=' without spaces, a name with no directory, an extra field, and a name
        // given twice whose first directory does not exist.
        WriteFile(m_dir.File("install/lib/contents.idx"),
                  "# the installation's libraries\n"
                  "mylib   $KORVANEDA/lib/mylib_map.kvl\n"
                  "MapLib = $KORVANEDA/lib/maplib.kvl   # a comment\n"
                  "tabbed\t$KORVANEDA/lib/tabbed.kvl\r\n"
                  "eq=$KORVANEDA/lib/eq.kvl\n"
                  "onlyone\n"
                  "three $KORVANEDA/lib/three.kvl extra\n"
                  "gone $KORVANEDA/lib/gone.kvl\n"
                  "gone $KORVANEDA/lib/eq.kvl\n");
    }
    // Each test body runs through libkit::InChild in the scratch directory, so libraries found by
    // one call are not left over for the next.
    std::string Run(const std::function<std::string()> &body)
    {
        // The root is computed before the lambda, which captures it by reference.
        std::string root = m_dir.File("install");
        return libkit::InChild(m_dir.Path(), [&] {
            // Setting KORVANEDA lets $KORVANEDA in contents.idx resolve to the scratch
            // installation; the expected "$ROOT" paths show that CSGetKorvanEnv then returns this
            // root, not a path derived from the /nowhere program path.
            setenv("KORVANEDA", root.c_str(), 1);
            CSSetKorvanEnv("/nowhere/bin/linux64/prog");
            return body();
        });
    }

    korvantest::TempDir m_dir;
};

// The installation prefix becomes "$ROOT" so the expected text does not depend on the temporary
// directory; std has an empty directory, which gives "std  std" with two spaces.
std::string Describe(CSLibrary *library)
{
    if (!library)
        return "none";
    std::string directory = library->GetDirectory().str();
    std::string root = CSGetKorvanEnv();
    // rfind with position 0 only matches at the start, so this is a starts-with test.
    if (directory.rfind(root, 0) == 0)
        directory = "$ROOT" + directory.substr(root.size());
    return library->GetName().str() + " " + directory + (library->IsWorkLib() ? " work" : "") +
           (library->IsStdLib() ? " std" : "");
}

TEST_F(CSLibrariesTest, LibrariesAreFoundByNameHereThenInTheLibraryMap)
{
    // The found name keeps the spelling asked for ("LOWER", "EQ"), while the directory comes from
    // disk or from the map.
    struct Case {
        const char *name;
        const char *found;
    } cases[] = {
        {"WORK", "work work.kvl work"},
        {"Std", "std  std"},
        {"mylib", "mylib mylib.kvl"}, // next to the current directory before the map
        {"LOWER", "LOWER lower.kvl"},
        {"maplib", "maplib $ROOT/lib/maplib.kvl"},
        {"tabbed", "tabbed $ROOT/lib/tabbed.kvl"},
        {"EQ", "EQ $ROOT/lib/eq.kvl"},
        {"three", "three $ROOT/lib/three.kvl"},
        {"onlyone", "none"},
        {"gone", "none"}, // only the first entry of a name counts
        {"unknown", "none"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Run([&] { return Describe(CSLibraries::FindLibrary(c.name)); }), c.found)
            << c.name;
    }
}

TEST_F(CSLibrariesTest, AKnownLibraryIsFoundAgainByItsExactName)
{
    EXPECT_EQ(Run([] {
                  CSLibrary *first = CSLibraries::FindLibrary("mylib");
                  // Asking again with the same spelling returns the same object, but a different
                  // case makes a new one; the size of 2 counts that second object.
                  std::string text = CSLibraries::FindLibrary("mylib") == first ? "same " : "new ";
                  text += CSLibraries::FindLibrary("MYLIB") == first ? "same" : "new";
                  return text + " " + std::to_string(CSLibraries::GetAllLibraries()->GetSize());
              }),
              "same new 2");
}

TEST_F(CSLibrariesTest, FoundLibrariesAreAnnouncedWithTheInstallationRootAbbreviated)
{
    EXPECT_EQ(Run([] {
                  // Announcements are printed only when not silent; cout is pointed at a buffer,
                  // then restored before returning so that later output goes to the real stream.
                  CSGlobalOptionSilent = 0;
                  std::ostringstream out;
                  std::streambuf *standardOutput = std::cout.rdbuf(out.rdbuf());
                  for (const char *name : {"mylib", "maplib", "tabbed"})
                      CSLibraries::FindLibrary(name);
                  std::cout.rdbuf(standardOutput);
                  return out.str();
              }),
              "Library 'mylib'\t\t==> mylib.kvl\n"
              "Library 'maplib'\t==> $KORVANEDA/lib/maplib.kvl (readonly)\n"
              "Library 'tabbed'\t==> $KORVANEDA/lib/tabbed.kvl\n");
}

TEST_F(CSLibrariesTest, TheWorkLibraryIsMadeOnlyWhenAskedTo)
{
    EXPECT_EQ(Run([] {
                  // Passed 1, GetWorkLibrary returns null while work.kvl is missing; passed 0, it
                  // makes the directory.
                  std::string text = Describe(CSLibraries::GetWorkLibrary(1)) + ", ";
                  text += Describe(CSLibraries::GetWorkLibrary(0)) + ", ";
                  return text + (fs::is_directory("work.kvl") ? "made" : "missing");
              }),
              "none, work work.kvl work, made");
}

TEST_F(CSLibrariesTest, TheSetRenamesMovesAndRemovesLibraries)
{
    EXPECT_EQ(Run([] {
                  CSLibraries *all = CSLibraries::GetAllLibraries();
                  CSLibrary *work = CSLibraries::GetWorkLibrary(0);
                  CSLibrary *mylib = CSLibraries::FindLibrary("mylib");
                  CSLibraries::FindLibrary("tabbed");
                  // Renaming the work library changes its directory as well, and Describe(work)
                  // shows the same object with its new name.
                  all->RenameWorkLibrary("renamed", nullptr);
                  std::string text = Describe(work) + ", ";
                  all->MoveLibrary(2, 0);
                  // The destination index 9 is past the end of the three libraries; the expected
                  // order puts tabbed last.
                  all->MoveLibrary(0, 9);
                  for (int i = 0; i < all->GetSize(); ++i)
                      text += all->GetAt(i)->GetName().str() + " ";
                  CSPackage *p = libkit::MakePackage("p", mylib, {"c"}, 1);
                  CSLibraries::GetAllPackages().Add(p);
                  mylib->AddUnitTmp(p);
                  // Removing mylib also drops p from the package list, so the package count is 0.
                  all->RemoveLibrary(mylib);
                  return text + std::to_string(all->GetSize()) + " " +
                         std::to_string(CSLibraries::GetPackageCount());
              }),
              "renamed renamed.kvl work, renamed mylib tabbed 2 0");
}

// Package p with a body: elaboration passes both phases, labels the regions with the
// instance path and then runs the (empty) prolog code.
TEST_F(CSLibrariesTest, LoadedPackagesAreElaboratedInBothPhasesOnce)
{
    std::string text = Run([] {
        CSLibrary *work = CSLibraries::GetWorkLibrary(0);
        CSPackage *p = libkit::MakePackage("p", work, {"c"}, 1);
        work->AddUnit(p, "p", "prim");
        p->MakeInternal();
        CSPackageBody *body = libkit::MakeBody(p, {"d", "e"}, 2);
        work->AddUnitTmp(body);
        // The package list is emptied first so that only the body is elaborated.
        CSLibraries::GetAllPackages().RemoveAll();
        CSLibraries::GetAllPackages().Add(body);
        // The count of 3 covers c from p and d and e from the body.
        std::string text = std::to_string(body->ApproxSymbolCount()) + " ";
        // ElaboratePackages may end the run through the exit hook; catching ExitCalled keeps the
        // text, and "stopped" would then show in the result.
        try {
            CSLibraries::ElaboratePackages();
        } catch (const korvantest::ExitCalled &) {
            text += "stopped ";
        }
        const char *label = body->GetSymbolTable()->GetLabel();
        text += std::to_string(body->IsElaborated()) + " " + (label ? label : "-") +
                (body->GetThisUnitSymTable()->GetLabel() == label ? " shared\n" : " differs\n");
        // A second call after elaboration has nothing left and must not throw or change the label.
        CSLibraries::ElaboratePackages(); // nothing left to do
        return text;
    });
    EXPECT_EQ(text, "3 1 :work:p: shared\n");
}

} // namespace
