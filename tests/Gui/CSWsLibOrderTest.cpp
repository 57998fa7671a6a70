// Compile order and out-of-date files of a library: the order from the scanner's units, cycles
// and duplicate units, the status line, and out-of-date files against catalogues and
// dependency lists that the library saves. Every case runs in a child process: the library
// registry and the current directory are the process's.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <sstream>

#include "Common/CSGlobals.h"
#include "Gui/CSWorkSpace.h"
#include "Gui/CSWsFile.h"
#include "Gui/CSWsLib.h"
#include "LibraryCheck.h"
#include "LibraryTestKit.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSPackage.h"
#include "WsTestKit.h"
#include "ZorakProgramPath.h"

namespace {

using korvantest::RunInChildForText;
using korvantest::TempDir;
using korvantest::WriteFile;
using korvantest::WsBench;

// The fixture library's files, in the order the library lists them: wrong.
constexpr char kListedOrder[] =
    "cfg.vhd Top.vhd E_rtl.vhd e.vhd p_body.vhd p.vhd cyc_b.vhd cyc_a.vhd dup.vhd";

void CopyOrderFixture(const TempDir &dir)
{
    std::filesystem::copy(KORVAN_FIXTURES "/Gui/order", dir.Path(),
                          std::filesystem::copy_options::recursive);
}

constexpr char kFileNames[] =
    "lmap i [lsearch -all [lrepeat [$lib GetNumFiles] x] x] {$lib GetFileName $i}";

TEST(CSWsLibOrder, FilesComeAfterTheUnitsTheyUseWithCyclesNotedAndDuplicatesReported)
{
    TempDir dir;
    CopyOrderFixture(dir);
    std::string text = RunInChildForText([&] {
        WsBench bench(dir.Path());
        std::string lines;
        auto step = [&](const std::string &script) {
            lines += bench.Eval(script) + "\n";
            lines += bench.TakeOutput();
            lines += bench.TakeMessages() + "--\n";
        };
        bench.Eval(std::string("set ws [newWorkspace]; set lib [$ws AttachLibrary work work.kvl]\n"
                               "foreach f {") +
                   kListedOrder + "} {$lib AddFile $f}; $ws UnsetModified");
        bench.TakeOutput();
        step(std::string("$lib ReorderFiles; list [$ws IsModified] [") + kFileNames + "]");
        // Nothing changed: no file is scanned, no note and no warning comes again.
        step("$ws UnsetModified; $lib ReorderFiles; $ws IsModified");
        // A moved file changes the set's order: ordered again, without a scan.
        step(std::string("$lib MoveFile 0 8; $lib ReorderFiles; ") + kFileNames);
        step("set f [$lib GetFile 0]; list [$f GetName] [$f GetModules]");
        step("lmap i {2 3} {[$lib GetFile $i] GetModules}");
        return lines;
    });
    const std::string notesAndWarnings =
        "Note: Files 'cyc_b.vhd' and 'cyc_a.vhd' appear to be involved in a circular "
        "relationship\n"
        "Warning: CSWS0014: e.vhd: (line 2): Design unit 'e' already defined in file 'dup.vhd' @ "
        "line 1\n";
    EXPECT_EQ("1 {p.vhd dup.vhd E_rtl.vhd Top.vhd cfg.vhd cyc_b.vhd cyc_a.vhd e.vhd p_body.vhd}\n" +
                  notesAndWarnings +
                  "--\n"
                  "0\n--\n"
                  "p.vhd dup.vhd E_rtl.vhd Top.vhd cfg.vhd cyc_b.vhd cyc_a.vhd e.vhd p_body.vhd\n" +
                  notesAndWarnings +
                  "--\n"
                  "p.vhd {{1 p p}}\n--\n"
                  "{{1 a e(rtl)}} {{2 e top} {5 a top(rtl)}}\n--\n",
              text);
}

TEST(CSWsLibOrder, AThirdDeclarationNamesTheSecondAndAOneFileLibraryIsNeverReordered)
{
    TempDir dir;
    WriteFile(dir.File("a.vhd"), "package q is end;");
    WriteFile(dir.File("b.vhd"), "\npackage q is end;");
    WriteFile(dir.File("c.vhd"), "\n\npackage q is end;");
    std::string text = RunInChildForText([&] {
        WsBench bench(dir.Path());
        bench.Eval("set ws [newWorkspace]; set lib [$ws AttachLibrary work work.kvl]\n"
                   "foreach f {c.vhd b.vhd a.vhd} {$lib AddFile $f}");
        bench.TakeOutput();
        std::string lines = bench.Eval(std::string("$lib ReorderFiles; ") + kFileNames) + "\n";
        lines += bench.TakeMessages();
        CSWsLib single;
        CSWsFile *file = single.AddFile(dir.File("c.vhd").c_str());
        single.ReorderFiles();
        return lines + std::to_string(file->GetUnits().size());
    });
    EXPECT_EQ(
        "a.vhd b.vhd c.vhd\n"
        "Warning: CSWS0014: b.vhd: (line 2): Design unit 'q' already defined in file 'a.vhd' @ "
        "line 1\n"
        "Warning: CSWS0014: c.vhd: (line 3): Design unit 'q' already defined in file 'b.vhd' @ "
        "line 2\n"
        "0",
        text);
}

TEST(CSWsLibOrder, TheStatusLineShowsTheLibraryAndEachFileScanned)
{
    TempDir dir;
    WriteFile(dir.File("a.vhd"), "use work.q.all; package p is end;");
    WriteFile(dir.File("b.vhd"), "package q is end;");
    std::string text = korvantest::RunWithPackage([&](korvantest::TclInterp &tcl) {
        Tcl_CreateObjCommand(tcl.Get(), "newWorkspace", NewCSWorkSpaceCmd, nullptr, nullptr);
        return tcl.Eval("proc mainframe {args} {lappend ::status $args}\n"
                        "cd {" +
                        dir.Path() +
                        "}\n"
                        "set ws [newWorkspace]; set lib [$ws AttachLibrary work work.kvl]\n"
                        "$lib AddFile a.vhd; $lib AddFile b.vhd; $lib ReorderFiles\n"
                        "lappend ::status [$lib GetFileName 0]\n"
                        "$lib ReinitUnitInfo; set ::status");
    });
    EXPECT_EQ("{PushStatus {Reordering files in library work}} {ReplaceStatus {Scanning file "
              "a.vhd}} {ReplaceStatus {Scanning file b.vhd}} PopStatus b.vhd {PushStatus "
              "{Reordering files in library work}} PopStatus",
              text);
}

TEST(CSUnitAndType, ArchivePathsLieUnderTheParentOfTheirLibraryDirectory)
{
    struct Case {
        const char *directory;
        const char *archive;
        const char *path;
    };
    const Case cases[] = {
        {"/w/lib.kvl", "lib.kvl/p/prim.var", "/w/lib.kvl/p/prim.var"},
        {"/w/lib.kvl/", "lib.kvl/p/prim.var", "/w/lib.kvl/p/prim.var"},
        {"lib.kvl", "lib.kvl/p/prim.var", "./lib.kvl/p/prim.var"},
        {"C:\\w\\lib.kvl", "lib.kvl\\p\\_body.var", "C:/w/lib.kvl/p/_body.var"},
        {"/w/lib.kvl", "/elsewhere/x.kvl/p/prim.var", "/elsewhere/x.kvl/p/prim.var"},
        {"/lib.kvl", "lib.kvl/p/prim.var", "/lib.kvl/p/prim.var"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.path, CSUnitAndType::ResolveArchivePath(c.directory, c.archive).str())
            << c.directory << " " << c.archive;
}

// A workspace file whose work library lies in directory and holds the files.
std::string WorkspaceText(const std::string &directory, const char *files)
{
    std::string text = "[version]\n version = 1\n[]\n[libraries]\n work = " + directory +
                       "/work.kvl\n[]\n[library]\n name = work\n";
    std::istringstream names(files);
    std::string name;
    while (names >> name)
        text += " [file]\n  name = " + name + "\n []\n";
    return text + "[]\n";
}

// Saves p, its body, entity e (which uses p) and architecture e(rtl) into the work library as
// one analysis each; 1 for each unit saved.
std::string SaveDesign()
{
    CSCompiling = 1;
    CSGlobalOptionSilent = 1;
    CSLibrary *work = CSLibraries::FindLibrary("work");
    const LONG now = static_cast<LONG>(std::time(nullptr));
    CSPackage *p = libkit::MakePackage("p", work, {"c"}, now, "p.vhd");
    std::string saved = std::to_string(p->Save(0));
    saved += std::to_string(libkit::MakeBody(p, {"d"}, now)->Save(0));
    auto *e = new libkit::TestEntity("e", work, {"s"}, now);
    e->AddExternUnit(p);
    saved += std::to_string(e->Save(0));
    e->MakeInternal();
    auto *a = new libkit::TestArchitecture("rtl", e, {"u"}, now);
    e->MakeExternal();
    return saved + std::to_string(a->Save(0));
}

TEST(CSWsLibOrder, OutOfDateFilesFollowTheSourcesTheArchivesAndTheCompileOrder)
{
    TempDir workspace, elsewhere;
    const long past = static_cast<long>(std::time(nullptr)) - 1000;
    WriteFile(workspace.File("p.vhd"), "package p is end;");
    WriteFile(workspace.File("pb.vhd"), "package body p is end;");
    WriteFile(workspace.File("e.vhd"), "use work.p.all;\nentity e is end;");
    WriteFile(workspace.File("a.vhd"), "architecture rtl of e is begin end;");
    WriteFile(workspace.File("n.vhd"), "entity n is end;");
    for (const char *name : {"p.vhd", "pb.vhd", "e.vhd", "a.vhd", "n.vhd"})
        EXPECT_TRUE(korvantest::SetModificationTime(workspace.File(name), past));
    WriteFile(workspace.File("w.zws"), WorkspaceText(workspace.Path(), "p.vhd pb.vhd e.vhd a.vhd"));
    std::string text = RunInChildForText([&] {
        // The files' paths are relative to the workspace, not to the current directory.
        WsBench bench(elsewhere.Path());
        std::string lines =
            bench.Eval("set ws [newWorkspace]; $ws Load {" + workspace.File("w.zws") +
                       "}; set lib [$ws GetWorkLib]\n"
                       "list [$lib IsWorkLib] [lmap f [$lib GetOutOfDateFiles] {$f GetName}]") +
            "\n";
        lines += SaveDesign() + "\n";
        auto outOfDate = [&] {
            lines += bench.Eval("lmap f [$lib GetOutOfDateFiles] {$f GetName}") + "\n";
        };
        outOfDate();
        EXPECT_TRUE(korvantest::SetModificationTime(workspace.File("p.vhd"), past + 2000));
        outOfDate();
        EXPECT_TRUE(korvantest::SetModificationTime(workspace.File("p.vhd"), past));
        bench.Eval("$lib AddFile n.vhd");
        outOfDate();
        // An archive compiled again since: every unit compiled against it, found through the
        // "." lines of their dependency lists.
        EXPECT_TRUE(
            korvantest::SetModificationTime(workspace.File("work.kvl/e/prim.var"), past + 2000));
        outOfDate();
        // A folder where a dependency list should be is no list: its unit is out of date.
        EXPECT_TRUE(
            korvantest::SetModificationTime(workspace.File("work.kvl/e/prim.var"), past));
        outOfDate();
        EXPECT_TRUE(std::filesystem::remove(workspace.File("work.kvl/e/prim.dep")));
        std::filesystem::create_directory(workspace.File("work.kvl/e/prim.dep"));
        // A time of its own: a list is read again only when its time has changed.
        EXPECT_TRUE(
            korvantest::SetModificationTime(workspace.File("work.kvl/e/prim.dep"), past + 3000));
        outOfDate();
        bench.TakeOutput();
        return lines + bench.TakeMessages();
    });
    EXPECT_EQ("1 {p.vhd pb.vhd e.vhd a.vhd}\n"
              "1111\n"
              "\n"
              "p.vhd pb.vhd e.vhd a.vhd\n"
              "n.vhd\n"
              "e.vhd a.vhd n.vhd\n"
              "n.vhd\n"
              "e.vhd a.vhd n.vhd\n",
              text);
}

// The order fixture less the cycle and the duplicate, with a package of an extended name and
// a user of it, analysed by zorak in the order ReorderFiles gives, from another directory than
// the workspace's, into a library in a folder of its own: the scanner's unit names must agree
// byte for byte with what zorak writes in the catalogue and the dependency lists.
TEST(CSWsLibOrder, OutOfDateFilesAgreeWithTheAnalysersOwnLibrary)
{
    TempDir workspace, elsewhere;
    CopyOrderFixture(workspace);
    for (const char *name : {"cyc_a.vhd", "cyc_b.vhd", "dup.vhd"})
        std::filesystem::remove(workspace.File(name));
    WriteFile(workspace.File("ext.vhd"), "package \\Ext\\ is\nend;\n");
    WriteFile(workspace.File("ext_user.vhd"), "use work.\\Ext\\.all;\npackage q is\nend;\n");
    WriteFile(workspace.File("n.vhd"), "entity n is\nend;\n");
    const char *const files[] = {"cfg.vhd", "Top.vhd",      "E_rtl.vhd", "e.vhd", "p_body.vhd",
                                 "p.vhd",   "ext_user.vhd", "ext.vhd",   "n.vhd"};
    const long past = static_cast<long>(std::time(nullptr)) - 1000;
    for (const char *name : files)
        ASSERT_TRUE(korvantest::SetModificationTime(workspace.File(name), past));
    std::filesystem::create_directory(workspace.File("libs"));
    const std::string library = workspace.File("libs/work.kvl");
    // zorak maps its work library through korvan.ini in its current directory.
    WriteFile(elsewhere.File("korvan.ini"), "[libraries]\nmylib = " + library + "\n");
    WriteFile(
        workspace.File("w.zws"),
        "[version]\n version = 1\n[]\n[libraries]\n work = " + library +
            "\n[]\n[library]\n name = work\n" +
            [&] {
                std::string listed;
                for (const char *name : files) {
                    if (std::string(name) != "n.vhd")
                        listed += " [file]\n  name = " + std::string(name) + "\n []\n";
                }
                return listed;
            }() +
            "[]\n");
    const std::string text = RunInChildForText([&] {
        WsBench bench(elsewhere.Path());
        std::string lines =
            bench.Eval("set ws [newWorkspace]; $ws Load {" + workspace.File("w.zws") +
                       "}; set lib [$ws GetWorkLib]; $lib ReorderFiles; " + kFileNames) +
            "\n";
        std::vector<std::string> args = {zorakkit::ZorakProgramPath(), "-s", "-work", "mylib"};
        std::istringstream order(lines);
        for (std::string name; order >> name;)
            args.push_back(workspace.File(name));
        korvantest::StartedProgram zorak(args, elsewhere.Path());
        lines += std::to_string(zorak.Wait(60)) + zorak.Output() + "\n";
        auto outOfDate = [&] {
            lines += bench.Eval("lmap f [$lib GetOutOfDateFiles] {$f GetName}") + "\n";
        };
        outOfDate();
        for (const char *touched : {"p.vhd", "ext.vhd"}) {
            EXPECT_TRUE(korvantest::SetModificationTime(workspace.File(touched), past + 2000));
            outOfDate();
            EXPECT_TRUE(korvantest::SetModificationTime(workspace.File(touched), past));
        }
        bench.Eval("$lib AddFile n.vhd");
        outOfDate();
        // An archive saved again since: its "." lines name it under the parent of the
        // library's own folder, neither the workspace nor the current directory.
        EXPECT_TRUE(korvantest::SetModificationTime(library + "/e/prim.var", past + 2000));
        outOfDate();
        bench.TakeOutput();
        return lines + bench.TakeMessages();
    });
    // e.vhd uses p; so does every later file but the extended pair. top(rtl) instantiates e
    // directly, and cfg configures top: both are out of date once e is saved again.
    EXPECT_EQ("p.vhd e.vhd E_rtl.vhd Top.vhd cfg.vhd ext.vhd ext_user.vhd p_body.vhd\n"
              "0\n"
              "\n"
              "p.vhd e.vhd E_rtl.vhd Top.vhd cfg.vhd p_body.vhd\n"
              "ext.vhd ext_user.vhd\n"
              "n.vhd\n"
              "e.vhd E_rtl.vhd Top.vhd cfg.vhd n.vhd\n",
              text);
}

} // namespace
