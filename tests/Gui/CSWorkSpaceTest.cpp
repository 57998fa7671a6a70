// Workspaces: broken workspace files with their messages and what was still read, the
// workspace command's subcommands, saving, and workspaces that share the library registry.
// Every case runs in a child process: the library registry and the current directory are
// the process's.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "Gui/CSWorkSpace.h"
#include "HostileInputs.h"
#include "VhdlBase/CSLibraries.h"
#include "WsTestKit.h"

namespace {

using korvantest::ReadFile;
using korvantest::RunInChildForText;
using korvantest::RunWsSteps;
using korvantest::TempDir;
using korvantest::WriteFile;
using korvantest::WsBench;
using korvantest::WsFixture;
using korvantest::WsStep;

// The registry's library names in order; "none" when there is no registry.
std::string RegistryNames()
{
    // AllLibraries is the registry pointer itself. The tests expect it to be null again once the
    // last workspace that holds libraries is deleted, and that is how " [none]" appears in the
    // traces.
    if (!CSLibraries::AllLibraries)
        return "none";
    std::string names;
    // Names are joined with single spaces and no leading space, so a registry of a, b and c gives
    // "a b c".
    for (int i = 0; i < CSLibraries::AllLibraries->GetSize(); ++i)
        names += (names.empty() ? "" : " ") + CSLibraries::AllLibraries->GetAt(i)->GetName().str();
    return names;
}

// Runs the scripts in a bench in dir, in a child process: per script its result and the
// registry's library names.
std::string TraceRegistry(const TempDir &dir, const std::vector<std::string> &scripts)
{
    // The whole bench lives in the child, so each script's libraries and every change to the
    // registry vanish with it. A script with an empty result traces as " [a b c]", with its
    // leading space.
    return RunInChildForText([&] {
        WsBench bench(dir.Path());
        std::string lines;
        for (const std::string &script : scripts) {
            std::string result = bench.Eval(script);
            lines += result + " [" + RegistryNames() + "]\n";
        }
        return lines;
    });
}

// The lines of the [libraries] section of a saved workspace file.
std::string LibrariesSection(const std::string &path)
{
    std::string text = ReadFile(path);
    // 12 is the length of "[libraries]\n", so begin is the first byte of the section's first entry
    // line.
    size_t begin = text.find("[libraries]\n") + 12;
    // The section ends at the first "[]\n" after begin. For the file saved after a is detached,
    // this gives " b\t= b.kvl\n c\t= c.kvl\n".
    return text.substr(begin, text.find("[]\n", begin) - begin);
}

// One broken fixture: the messages its load must emit, exactly and in order (empty when it loads
// quietly), and a Tcl probe with the text it must return.
struct BrokenFile {
    const char *file;
    const char *messages;
    const char *probe; // run with $ws and $libs after the load
    const char *read;  // what the probe finds
};

// Each error keeps what was read before it. nested_unknown_section still yields two libraries,
// with after_unknown as the second one's top level, and version_not_first still reads library a
// although its version section is missing.
const BrokenFile kBrokenFiles[] = {
    {"nested_unknown_section.zws",
     "Error: CSWS0005: nested_unknown_section.zws: (line 9): Expecting "
     "[library|libraries|properties|options|miscoptions]. Found '[unknown]' instead\n",
     "list [llength $libs] [[lindex $libs 1] GetTopLevel] [$ws GetOption -s]",
     "2 after_unknown {}"},
    {"bad_library_name.zws",
     "Error: CSWS0008: bad_library_name.zws: (line 8): Bad library name 'nosuch'\n",
     "[lindex $libs 0] GetTopLevel", "found"},
    {"version2.zws",
     "Error: CSWS0012: version2.zws: (line 3): Bad workspace file version number '2'\n",
     "list [lmap l $libs {$l GetName}] [[lindex $libs 0] GetTopLevel]", "a {}"},
    {"duplicate_file.zws", "",
     "set a [lindex $libs 0]\n"
     "list [$a GetNumFiles] [$a GetFileName 0] [[$a GetFile 0] GetOptions] [$a GetFileName 1]",
     "2 one.vhd {-s -maxerrors 3} two.vhd"},
    {"quoted_values.zws", "",
     "join [list [$ws GetOption -stdout] [$ws GetOption -stdin] [join [$ws GetMiscOptions] ,]] |",
     R"(say "hi" to C:\dir|in#put|two words,back\slash,plain)"},
    {"version_in_capitals.zws", "", "[lindex $libs 0] GetTopLevel", "caps_ok"},
    {"option_mismatches.zws",
     "Warning: CSWS0010: option_mismatches.zws: (line 11): Type mismatch for option "
     "'-s'...ignored\n"
     "Warning: CSWS0009: option_mismatches.zws: (line 16): Unkwnown option '-nosuch'...ignored\n"
     "Warning: CSWS0010: option_mismatches.zws: (line 30): Type mismatch for option "
     "'-x'...ignored\n",
     "join [list [$ws GetOption -r] [$ws GetOption -s] [[[lindex $libs 0] GetFile 0] GetOptions]] "
     "|",
     "10ns||-s -maxerrors -1"},
    {"library_without_name.zws",
     "Error: CSWS0005: library_without_name.zws: (line 8): Expecting library 'name' property. "
     "Found 'toplevel = orphan' instead\n",
     "join [list [$ws GetOption -s] [[lindex $libs 0] GetTopLevel]] |", "|kept"},
    {"library_at_end.zws",
     "Error: CSWS0006: library_at_end.zws: (line 7): Premature end of library definition\n",
     "llength $libs", "1"},
    {"version_not_first.zws",
     "Error: CSWS0002: version_not_first.zws: (line 1): First section of workspace file must be a "
     "[version] section. Found '[libraries]' instead\n",
     "lmap l $libs {$l GetName}", "a"},
    {"comments_only.zws",
     "Error: CSWS0001: comments_only.zws: (line 2): Premature EOF trying to read version "
     "information\n",
     "llength $libs", "0"},
    {"version_without_value.zws",
     "Error: CSWS0005: version_without_value.zws: (line 2): Expecting 'version' property. Found "
     "'version 1' instead\n",
     "llength $libs", "0"},
    {"misplaced_lines.zws",
     "Error: CSWS0005: misplaced_lines.zws: (line 10): Expecting [options | file] or toplevel. "
     "Found 'bogus line' instead\n"
     "Error: CSWS0005: misplaced_lines.zws: (line 13): Expecting name, value. Found 'path = "
     "wrong' instead\n"
     "Error: CSWS0005: misplaced_lines.zws: (line 14): Expecting name property. Found 'no "
     "equals here' instead\n"
     "Error: CSWS0005: misplaced_lines.zws: (line 19): Expecting name = value pairs. Found "
     "'stray' instead\n",
     "join [list [[$ws GetWorkLib] GetName] [[lindex $libs 0] GetFileName 0]] |", "b|f.vhd"},
};

TEST(CSWorkSpace, BrokenFilesReportTheirLinesAndKeepWhatWasRead)
{
    // A fresh directory per file keeps the fixture's bare name as the path that Load reports in
    // its messages.
    for (const BrokenFile &broken : kBrokenFiles) {
        TempDir dir;
        std::filesystem::copy_file(WsFixture(std::string("broken/") + broken.file),
                                   dir.File(broken.file));
        std::string text = RunInChildForText([&] {
            WsBench bench(dir.Path());
            // Load returns the list of library commands it created, kept in libs for the probe;
            // the load's own result is not checked.
            bench.Eval(std::string("set ws [newWorkspace]; set libs [$ws Load ") + broken.file +
                       "]");
            std::string read = bench.Eval(broken.probe);
            // Deleting the workspace command must also empty the registry. The "registry: none"
            // ending checks this for every file, even one whose load stopped on an error.
            bench.Eval("rename $ws {}");
            return bench.TakeMessages() + "read: " + read + "\nregistry: " + RegistryNames();
        });
        EXPECT_EQ(std::string(broken.messages) + "read: " + broken.read + "\nregistry: none", text)
            << broken.file;
    }
}

// What a fresh workspace that loads the file saves.
std::string LoadAndSave(const WsBench &bench, const char *path)
{
    // A workspace made directly rather than through newWorkspace, so no Tcl command exists for it.
    // Load is given the bench's Get(), and Save writes to a stream instead of a file.
    CSWorkSpace workspace("");
    workspace.Load(bench.Get(), path);
    std::ostringstream saved;
    workspace.Save(saved);
    return saved.str();
}

// The findings of the workspace file fuzzer: whatever a file holds, what a load of it saves
// loads back and saves the same.
TEST(CSWorkSpace, FuzzFindingsSaveWhatLoadsBackTheSame)
{
    // Each file in the fuzz directory is one case, copied under the fixed name input.zws.
    for (const auto &entry :
         std::filesystem::directory_iterator(KORVAN_FIXTURES "/fuzz/workspace")) {
        TempDir dir;
        std::filesystem::copy_file(entry.path(), dir.File("input.zws"));
        std::string text = RunInChildForText([&] {
            WsBench bench(dir.Path());
            // Whatever the fuzzed input held, its first save is written to saved.zws in the
            // child's current directory. That file is loaded into a second fresh workspace, whose
            // save must be equal byte for byte.
            std::string first = LoadAndSave(bench, "input.zws");
            WriteFile("saved.zws", first);
            std::string second = LoadAndSave(bench, "saved.zws");
            // On a difference both saves are returned, so the failure shows the two texts rather
            // than only the fact that they differ.
            return first == second ? "same" : "saved:\n" + first + "saved again:\n" + second;
        });
        EXPECT_EQ("same", text) << entry.path();
    }
}

// A workspace file of libraries a, b and c in the current directory.
constexpr char kThreeLibraries[] = "[version]\n version\t= 1\n[]\n[libraries]\n a\t= a.kvl\n"
                                   " b\t= b.kvl\n c\t= c.kvl\n[]\n[properties]\n work\t=c\n[]\n";

// Load of a missing file fails with CSWS0004 and an empty result but leaves the workspace
// loadable, so three.zws still loads. A second Load is refused with CSWS0003, yet it still returns
// the three library commands already made.
TEST(CSWorkSpace, LoadRefusesASecondFileButNotAfterAMistypedPath)
{
    TempDir dir;
    WriteFile(dir.File("three.zws"), kThreeLibraries);
    std::string text = RunInChildForText([&] {
        WsBench bench(dir.Path());
        std::string first = bench.Eval("set ws [newWorkspace]; $ws Load nosuch.zws");
        std::string messages = bench.TakeMessages();
        std::string second = bench.Eval("$ws Load three.zws");
        std::string third = bench.Eval("$ws Load three.zws");
        messages += bench.TakeMessages();
        // The name is the file's stem and the path is the directory with a trailing slash. Loading
        // leaves the workspace unmodified, and the work library is c, taken from the [properties]
        // section.
        std::string state = bench.Eval("list [$ws GetName] [$ws GetPathName] [$ws IsModified] "
                                       "[[$ws GetWorkLib] GetName]");
        // Output is drained so that it stays out of the returned text; only messages are compared.
        bench.TakeOutput();
        return first + "|" + second + "|" + third + "\n" + messages + state;
    });
    EXPECT_EQ("|CSWsLib0 CSWsLib1 CSWsLib2|CSWsLib0 CSWsLib1 CSWsLib2\n"
              "Error: CSWS0004: nosuch.zws: Unable to opern file for reading\n"
              "Error: CSWS0003: three.zws: Project 'three' has already been initialized. Cannot "
              "read another file..\n"
              "three " +
                  dir.Path() + "/ 0 c",
              text);
}

// Load of each hostile input (korvantest::MakeHostileInputs): one that cannot be opened is
// refused with its message and leaves the workspace loadable; one that reads as empty (a FIFO
// without a writer among them, which must not block) is a workspace file without its version.
TEST(CSWorkSpace, LoadOfAHostileFileIsRefusedOrReadsAsEmpty)
{
    TempDir dir;
    WriteFile(dir.File("three.zws"), kThreeLibraries);
    // Each input carries a kind, a name in dir and whether it reads as empty. All the inputs share
    // the one dir that also holds three.zws.
    for (const korvantest::HostileInput &input : korvantest::MakeHostileInputs(dir)) {
        SCOPED_TRACE(input.kind);
        std::string text = RunInChildForText([&] {
            WsBench bench(dir.Path());
            std::string first = bench.Eval("set ws [newWorkspace]; $ws Load " + input.name);
            std::string messages = bench.TakeMessages();
            std::string second = bench.Eval("$ws Load three.zws");
            // The second load's messages are dropped, so only those of the hostile load are
            // compared.
            bench.TakeMessages();
            bench.TakeOutput();
            return first + "|" + second + "\n" + messages;
        });
        // After an input that reads as empty, the later Load of three.zws returns nothing. After
        // an input that cannot be opened, the workspace stays loadable, and three.zws then yields
        // its three libraries.
        EXPECT_EQ(input.readsEmpty
                      ? "|\nError: CSWS0001: " + input.name +
                            ": (line 0): Premature EOF trying to read version information\n"
                      : "|CSWsLib0 CSWsLib1 CSWsLib2\nError: CSWS0004: " + input.name +
                            ": Unable to opern file for reading\n",
                  text);
    }
}

// Blanks around the name and the path are trimmed: "  lib_a " and "lib_a.kvl  " give library lib_a
// at lib_a.kvl. The library is announced on the output, its directory and catalog.vlb are created,
// and the workspace is marked modified.
TEST(CSWorkSpace, AttachLibraryTrimsAndFindsAPresentLibraryCaseBlind)
{
    TempDir dir;
    std::string text = RunInChildForText([&] {
        WsBench bench(dir.Path());
        std::string first = bench.Eval("set ws [newWorkspace]\n"
                                       "set a [$ws AttachLibrary \"  lib_a \" \"lib_a.kvl  \"]\n"
                                       "list $a [$a GetName] [$a GetPath] [$ws IsModified]");
        std::string firstOutput = bench.TakeOutput();
        // A name that differs only in case returns the existing CSWsLib0 without creating
        // "elsewhere". A name made only of blanks returns an empty result. Neither marks the
        // workspace modified or prints anything.
        std::string second = bench.Eval("$ws UnsetModified\n"
                                        "list [$ws AttachLibrary LIB_A elsewhere] "
                                        "[$ws AttachLibrary {  } x] [$ws IsModified]");
        std::string secondOutput = bench.TakeOutput();
        // These relative paths are looked up in the child's current directory, which is the
        // bench's dir.
        return first + "|" + firstOutput + "|" + second + "|" + secondOutput + "|" +
               (std::filesystem::is_directory("lib_a.kvl") ? "made" : "missing") +
               (std::filesystem::exists("lib_a.kvl/catalog.vlb") ? " with catalogue" : "") +
               (std::filesystem::exists("elsewhere") ? " elsewhere" : "");
    });
    EXPECT_EQ("CSWsLib0 lib_a lib_a.kvl 1|Library 'lib_a'\t\t==> lib_a.kvl\n|CSWsLib0 {} 0||made "
              "with catalogue",
              text);
}

TEST(CSWorkSpace, DetachAndMoveLibrariesKeepTheRegistryInStep)
{
    TempDir dir;
    WriteFile(dir.File("three.zws"), kThreeLibraries);
    // MoveLibrary 0 2 takes a from the front to the end, giving b c a. Indices 3 and -1 are out of
    // range for three libraries. c cannot be detached because [properties] makes it the work
    // library. The name A detaches a case-blind, deletes a's command and marks the workspace
    // modified.
    std::string text = TraceRegistry(
        dir, {"set ws [newWorkspace]; lassign [$ws Load three.zws] a b c", "$ws MoveLibrary 0 2",
              "$ws MoveLibrary 0 3", "$ws MoveLibrary 2 0", "$ws MoveLibrary 2 -1",
              "$ws DetachLibrary c", "$ws DetachLibrary nosuch",
              "$ws UnsetModified; $ws DetachLibrary A\n"
              "list [info commands $a] [$ws IsModified]",
              "$ws Save; rename $ws {}"});
    // The file is read in the parent after the child has saved and deleted its workspace; the
    // saved file no longer lists a.
    text += LibrariesSection(dir.File("three.zws"));
    EXPECT_EQ(" [a b c]\n"
              " [b c a]\n"
              "ERROR: MoveLibrary index out of range [b c a]\n"
              " [a b c]\n"
              "ERROR: MoveLibrary index out of range [a b c]\n"
              "ERROR: Cannot detach work or std libraries [a b c]\n"
              "ERROR: Bad library name nosuch [a b c]\n"
              "{} 1 [b c]\n"
              " [none]\n"
              " b\t= b.kvl\n c\t= c.kvl\n",
              text);
}

TEST(CSWorkSpace, OptionSubcommands)
{
    TempDir dir;
    // The default -r is 1ps, and an unset or unknown option reads as empty. Setting -s to 1 makes
    // GetOption -s return "-s". Setting an option to the value it already has leaves the modified
    // flag clear. List values drop repeats and keep first order, so {b a b} becomes "b a".
    // SetSdfOption takes only sdf options. GetOptions repeats a name once per value, leaves out
    // the -sdfnone values set here, and puts misc options last.
    const std::vector<WsStep> steps = {
        {"$ws GetOption -r", "1ps"},
        {"$ws GetOption -s", ""},
        {"$ws GetOption -nosuch", ""},
        {"$ws SetOption -s 1; list [$ws GetOption -s] [$ws IsModified]", "-s 1"},
        {"$ws UnsetModified; $ws SetOption -s 1; $ws IsModified", "0"},
        {"$ws SetOption -nowarn {b a b}; $ws GetOption -nowarn", "b a"},
        {"$ws SetSdfOption -sdftyp {b a}", ""},
        {"list [$ws GetOption -sdftyp] [$ws IsModified]", "{b a} 1"},
        {"$ws SetSdfOption -nowarn x", "ERROR: Bad sdf option -nowarn"},
        {"$ws SetSdfOption -sdfnone {x y}; $ws GetOptions",
         "-s -breakon FAILURE -r 1ps -nowarn b -nowarn a -sdftyp b -sdftyp a"},
        {"$ws SetMiscOptions {-x {a b}}; $ws UnsetModified; $ws SetMiscOptions {-x {a b}}\n"
         "list [$ws IsModified] [$ws GetMiscOptions]",
         "0 {-x {a b}}"},
        {"$ws SetMiscOptions {-x}; list [$ws IsModified] [lrange [$ws GetOptions] end-1 end]",
         "1 {a -x}"},
        {"$ws SetMiscOptions \"{\"", "ERROR: unmatched open brace in list"},
    };
    EXPECT_EQ("", RunWsSteps(dir.Path(), "set ws [newWorkspace]", steps));
}

TEST(CSWorkSpace, WrongArgumentsAndUnknownSubcommands)
{
    TempDir dir;
    // Usage messages name the command CSWorkSpace0, the $ws made by the setup script. A unique
    // prefix such as GetNa runs GetName, which is empty because nothing was loaded. A shared
    // prefix such as Get is ambiguous. MoveLibrary needs integer indices, and IsModified ignores
    // any extra words.
    const std::vector<WsStep> steps = {
        {"$ws", "ERROR: wrong # args: should be \"CSWorkSpace0 option ?arg ...?\""},
        {"$ws Load", "ERROR: wrong # args: should be \"CSWorkSpace0 Load file-name\""},
        {"$ws InitWithIni a b",
         "ERROR: wrong # args: should be \"CSWorkSpace0 InitWithIni dir wsname worklibname\""},
        {"$ws AttachLibrary a",
         "ERROR: wrong # args: should be \"CSWorkSpace0 AttachLibrary libname dirname\""},
        {"$ws DetachLibrary",
         "ERROR: wrong # args: should be \"CSWorkSpace0 DetachLibrary libname\""},
        {"$ws SetModified x", "ERROR: wrong # args: should be \"CSWorkSpace0 SetModified\""},
        {"$ws GetOption", "ERROR: wrong # args: should be \"CSWorkSpace0 GetOption optionname\""},
        {"$ws SetOption a",
         "ERROR: wrong # args: should be \"CSWorkSpace0 SetOption optionname value\""},
        {"$ws SetMiscOptions",
         "ERROR: wrong # args: should be \"CSWorkSpace0 SetMiscOptions optionlist\""},
        {"$ws SetSdfOption -sdftyp",
         "ERROR: wrong # args: should be \"CSWorkSpace0 SetSdfOption optionname value\""},
        {"$ws MoveLibrary 0",
         "ERROR: wrong # args: should be \"CSWorkSpace0 MoveLibrary oldIndex newIndex\""},
        {"$ws MoveLibrary x 0", "ERROR: expected integer but got \"x\""},
        {"$ws Bogus",
         "ERROR: bad option \"Bogus\": must be IsModified, GetPathName, GetName, Save, Load, "
         "InitWithIni, GetWorkLib, AttachLibrary, DetachLibrary, SetModified, UnsetModified, "
         "GetOptions, GetOption, SetOption, GetMiscOptions, SetMiscOptions, SetSdfOption, or "
         "MoveLibrary"},
        {"$ws Get",
         "ERROR: ambiguous option \"Get\": must be IsModified, GetPathName, GetName, Save, "
         "Load, InitWithIni, GetWorkLib, AttachLibrary, DetachLibrary, "
         "SetModified, UnsetModified, GetOptions, GetOption, SetOption, "
         "GetMiscOptions, SetMiscOptions, SetSdfOption, or MoveLibrary"},
        {"$ws GetNa", ""},
        {"$ws IsModified any words at all", "0"},
    };
    EXPECT_EQ("", RunWsSteps(dir.Path(), "set ws [newWorkspace]", steps));
}

// The relative directory proj is resolved from the current directory at the call. Library mine
// comes from proj/korvan.ini, the path is proj without a trailing slash, and the workspace is
// unmodified. Afterwards the current directory is proj, which is where Save writes design.zws.
TEST(CSWorkSpace, InitWithIniTakesARelativeDirectoryFromWhereItWas)
{
    TempDir dir;
    std::filesystem::create_directory(dir.File("proj"));
    WriteFile(dir.File("proj/korvan.ini"), "[libraries]\nmine = mine.kvl\n");
    std::string text = RunInChildForText([&] {
        WsBench bench(dir.Path());
        std::string libs = bench.Eval("set ws [newWorkspace]\n"
                                      "lmap l [$ws InitWithIni design proj mine] {$l GetName}");
        std::string state = bench.Eval("list [$ws GetName] [$ws GetPathName] [$ws IsModified] "
                                       "[[$ws GetWorkLib] GetName] [$ws Save]");
        return libs + "|" + state + "|" + std::filesystem::current_path().string() + "|" +
               (std::filesystem::exists("design.zws") ? "saved" : "not saved");
    });
    EXPECT_EQ("mine|design " + dir.File("proj") + " 0 mine {}|" + dir.File("proj") + "|saved",
              text);
}

TEST(CSWorkSpace, ASaveThatCannotWriteFailsAndKeepsTheModifiedFlag)
{
    TempDir dir;
    std::filesystem::create_directory(dir.File("gone"));
    std::string text = RunInChildForText([&] {
        WsBench bench(dir.Path());
        bench.Eval("set ws [newWorkspace]; $ws InitWithIni w gone {}; $ws SetModified");
        // InitWithIni left the child inside gone, so the child moves back to dir before gone is
        // removed; Save then has no directory to write w.zws into.
        std::filesystem::current_path(dir.Path());
        std::filesystem::remove_all(dir.File("gone"));
        bench.TakeOutput();
        // The failed Save returns an error with an empty message, reports the unwritable path on
        // the output, and leaves the modified flag that SetModified set.
        std::string saved = bench.Eval("$ws Save");
        return saved + "|" + bench.Eval("$ws IsModified") + "|" + bench.TakeOutput();
    });
    EXPECT_EQ("ERROR: |1|Error: Could not open file '" + dir.File("gone/w.zws") + "' for writing\n",
              text);
}

TEST(CSWorkSpace, SaveReplacesTheFileAndLeavesNoTemporaryFile)
{
    TempDir dir;
    WriteFile(dir.File("three.zws"), kThreeLibraries);
    std::string text = RunInChildForText([&] {
        WsBench bench(dir.Path());
        // Only regular files are listed: the save must leave three.zws as the single file, with
        // the new 1ns value written into it.
        bench.Eval("set ws [newWorkspace]; $ws Load three.zws; $ws SetOption -r 1ns; $ws Save");
        std::string names;
        for (const auto &entry : std::filesystem::directory_iterator(dir.Path()))
            if (entry.is_regular_file())
                names += entry.path().filename().string() + " ";
        return names + (ReadFile("three.zws").find("value\t= 1ns\n") != std::string::npos
                            ? "new content"
                            : "old content");
    });
    EXPECT_EQ("three.zws new content", text);
}

TEST(CSWorkSpace, TwoWorkspacesShareTheRegistryUntilTheLastOneGoes)
{
    TempDir dir;
    WriteFile(dir.File("one.zws"), "[version]\n version\t= 1\n[]\n[libraries]\n a\t= a.kvl\n[]\n");
    WriteFile(dir.File("two.zws"),
              "[version]\n version\t= 1\n[]\n[libraries]\n a\t= a.kvl\n b\t= b.kvl\n[]\n");
    // Loading two.zws reuses the registry's a rather than adding a second one, and only1 gets
    // CSWsLib3 because w2's a and b took 1 and 2. Deleting w1 drops only1 but keeps a, which w2
    // still holds. Detaching a from w2 deletes only that command, and deleting w2 empties the
    // registry.
    std::string text = TraceRegistry(
        dir, {"set w1 [newWorkspace]; $w1 Load one.zws",
              "set w2 [newWorkspace]; set libs2 [$w2 Load two.zws]; lmap l $libs2 {$l GetName}",
              "$w1 AttachLibrary only1 only1.kvl", "$w1 MoveLibrary 0 1", "rename $w1 {}",
              "lmap l $libs2 {list [$l GetName] [$l GetPath] [$l GetModules] [$l IsWorkLib]}",
              "$w2 DetachLibrary a; lmap l $libs2 {info commands $l}", "rename $w2 {}"});
    // w1 holds a and only1; its move swaps their registry positions around w2's b.
    EXPECT_EQ("CSWsLib0 [a]\n"
              "a b [a b]\n"
              "CSWsLib3 [a b only1]\n"
              " [only1 b a]\n"
              " [b a]\n"
              "{a a.kvl {} 0} {b b.kvl {} 0} [b a]\n"
              "{} CSWsLib2 [b]\n"
              " [none]\n",
              text);
}

TEST(CSWorkSpace, ALibraryCommandDeletedByAScriptLeavesItsWorkspace)
{
    TempDir dir;
    WriteFile(dir.File("three.zws"), kThreeLibraries);
    std::string text = RunInChildForText([&] {
        WsBench bench(dir.Path());
        // Deleting a's command with rename drops a from the workspace, so the later Save lists
        // only b and c, and the file added to a goes with it.
        bench.Eval("set ws [newWorkspace]; lassign [$ws Load three.zws] a b c\n"
                   "$a AddFile x.vhd; rename $a {}; $ws Save");
        std::string detached = bench.Eval("$ws DetachLibrary a");
        bench.Eval("rename $ws {}");
        bench.TakeOutput();
        // The registry is read after the workspace is gone and must be empty again.
        return detached + "|" + LibrariesSection("three.zws") + RegistryNames();
    });
    EXPECT_EQ("ERROR: Bad library name a| b\t= b.kvl\n c\t= c.kvl\nnone", text);
}

} // namespace
