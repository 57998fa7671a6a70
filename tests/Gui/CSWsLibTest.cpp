// Library file sets: the library, file and module commands, file options over library options,
// modules from the catalogue, and objects that stand for no library. Every case runs in a child
// process: the library registry and the current directory are the process's.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <utime.h>

#include "Gui/CSWorkSpace.h"
#include "Gui/CSWsLib.h"
#include "WsTestKit.h"

namespace {

using korvantest::RunInChildForText;
using korvantest::RunWsSteps;
using korvantest::TempDir;
using korvantest::WriteFile;
using korvantest::WsBench;
using korvantest::WsStep;

// Setup script run before the steps: it makes a workspace, attaches library mylib at mylib.kvl and
// clears the modified flag, so a step that reads IsModified sees only changes made by the steps
// themselves.
constexpr char kOneLibrary[] = "set ws [newWorkspace]\n"
                               "set lib [$ws AttachLibrary mylib mylib.kvl]\n"
                               "$ws UnsetModified\n";

TEST(CSWsLib, FileSubcommands)
{
    TempDir dir;
    // Steps run in order against one library whose file list starts empty. Adding src/a.vhd again
    // returns the same CSWsFile0 and keeps one file. SRC/A.vhd becomes a second file because paths
    // match case-sensitively, which FindFile b.VHD finding nothing also shows. MoveFile 0 2 on
    // src/a.vhd SRC/A.vhd b.vhd gives SRC/A.vhd b.vhd src/a.vhd, and MoveFile 2 0 undoes it.
    // RemoveFile deletes the file's command too, and renaming a file command away removes that
    // file from the library.
    const std::vector<WsStep> steps = {
        {"set f [$lib AddFile src/a.vhd]", "CSWsFile0"},
        {"list [$lib AddFile src/a.vhd] [$lib GetNumFiles] [$ws IsModified]", "CSWsFile0 1 1"},
        {"list [$lib AddFile SRC/A.vhd] [$lib GetNumFiles]", "CSWsFile1 2"},
        {"$lib AddFile b.vhd; $lib FindFile src/a.vhd", "0"},
        {"$lib FindFile nosuch.vhd", ""},
        {"$lib FindFile b.VHD", ""},
        {"list [$lib GetFile 1] [$lib GetFileName 2]", "CSWsFile1 b.vhd"},
        {"$lib GetFile -1", "ERROR: BadFile index out of range"},
        {"$lib GetFileName 3", "ERROR: BadFile index out of range"},
        {"$lib RemoveFile 3", "ERROR: RemoveFile index out of range"},
        {"$lib RemoveFile one", "ERROR: expected integer but got \"one\""},
        {"$lib MoveFile 0 3", "ERROR: MoveFile index out of range"},
        {"$lib MoveFile 0 2; lmap i {0 1 2} {$lib GetFileName $i}", "SRC/A.vhd b.vhd src/a.vhd"},
        {"$lib MoveFile 2 0; lmap i {0 1 2} {$lib GetFileName $i}", "src/a.vhd SRC/A.vhd b.vhd"},
        {"$ws UnsetModified; $lib RemoveFile 1; list [info commands CSWsFile1] [$ws IsModified] "
         "[$lib GetNumFiles]",
         "{} 1 2"},
        {"rename $f {}; list [$lib GetNumFiles] [$lib GetFileName 0]", "1 b.vhd"},
    };
    // The test passes only when RunWsSteps returns an empty string for the whole step list.
    EXPECT_EQ("", RunWsSteps(dir.Path(), kOneLibrary, steps));
}

TEST(CSWsLib, SettingsAndOptions)
{
    TempDir dir;
    // GetOption returns an option's word as it would appear in GetOptions: a set boolean gives its
    // name, an unset boolean or an unknown name gives empty, and an integer gives its value.
    // -autoorder answers with its name yet never appears in GetOptions. Setting a value equal to
    // the current one leaves the workspace unmodified. The top level is stored trimmed. A
    // readonly.lck file inside the library directory makes IsReadonly true while it exists.
    const std::vector<WsStep> steps = {
        {"$lib GetOptions", "-s -maxerrors 10"},
        {"list [$lib GetOption -s] [$lib GetOption -87] [$lib GetOption -maxerrors] "
         "[$lib GetOption -autoorder] [$lib GetOption -nosuch]",
         "-s {} 10 -autoorder {}"},
        {"$lib SetOption -maxerrors 0; list [$lib GetOptions] [$ws IsModified]",
         "{-s -maxerrors 0} 1"},
        {"$ws UnsetModified; $lib SetOption -maxerrors 0; $ws IsModified", "0"},
        {"$lib SetAutoOrderingOkay no; list [$lib IsAutoOrderingOkay] [$lib GetOptions]",
         "0 {-s -maxerrors 0}"},
        {"$lib SetAutoOrderingOkay maybe", "ERROR: expected boolean value but got \"maybe\""},
        {"$lib SetTopLevel \"  top  \"; list [$lib GetTopLevel] [$ws IsModified]", "top 1"},
        {"$ws UnsetModified; $lib SetTopLevel top; $ws IsModified", "0"},
        {"$lib SetMiscOptions {-v {x y}}; $ws UnsetModified; $lib SetMiscOptions {-v {x y}}\n"
         "list [$ws IsModified] [$lib GetMiscOptions]",
         "0 {-v {x y}}"},
        {"list [$lib GetName] [$lib GetPath] [$lib GetPathEnv] [$lib IsWorkLib] [$lib IsStdLib] "
         "[$lib IsReadonly]",
         "mylib mylib.kvl mylib.kvl 0 0 0"},
        {"close [open mylib.kvl/readonly.lck w]; $lib IsReadonly", "1"},
        {"file delete mylib.kvl/readonly.lck; $ws UnsetModified; $lib SetWorkLib\n"
         "list [$lib IsWorkLib] [$ws IsModified] [$ws GetWorkLib]",
         "1 1 CSWsLib0"},
    };
    EXPECT_EQ("", RunWsSteps(dir.Path(), kOneLibrary, steps));
}

TEST(CSWsLib, AFileOverridesItsLibrarysOptions)
{
    TempDir dir;
    // Setting -s 1 on the file equals the library's value, so nothing changes and the workspace
    // stays unmodified; -s 0 becomes an override that drops -s from the file's options. Library
    // changes show through where the file has no override (-maxerrors 4). The file's misc options
    // replace the library's (-own, not -lib), and -autoorder 0 is kept but never shown. Setting
    // the library's -87 to 1 makes the file's -87 override equal, so it drops and the file then
    // follows the library's -87.
    const std::vector<WsStep> steps = {
        {"set f [$lib AddFile a.vhd]; $ws UnsetModified; $f GetOptions", "-s -maxerrors 10"},
        {"$f SetOption -s 1; list [$f GetOption -s] [$ws IsModified]", "-s 0"},
        {"$f SetOption -s 0; list [$f GetOptions] [$f GetOption -s] [$ws IsModified]",
         "{-maxerrors 10} {} 1"},
        {"$ws UnsetModified; $f SetOption -s 1; list [$f GetOptions] [$ws IsModified]",
         "{-s -maxerrors 10} 1"},
        {"$f SetOption -87 1; $lib SetOption -maxerrors 4; $f GetOptions", "-87 -s -maxerrors 4"},
        {"$lib SetMiscOptions {-lib}; $f GetOptions", "-87 -s -maxerrors 4 -lib"},
        {"$f SetMiscOptions {-own}; list [$f GetOptions] [$f GetMiscOptions]",
         "{-87 -s -maxerrors 4 -own} -own"},
        {"$f SetOption -autoorder 0; $f GetOptions", "-87 -s -maxerrors 4 -own"},
        {"$f GetName", "a.vhd"},
        // An override that the library's option comes to equal goes, as a save and a load
        // would drop it: the file follows the library from then on.
        {"$f SetOption -maxerrors 7; $lib SetOption -maxerrors 7; $lib SetOption -maxerrors 8\n"
         "$f GetOption -maxerrors",
         "8"},
        {"$lib SetOption -87 1; $lib SetOption -87 0; $f GetOptions", "-s -maxerrors 8 -own"},
    };
    EXPECT_EQ("", RunWsSteps(dir.Path(), kOneLibrary, steps));
}

TEST(CSWsLib, ObjectsOfNoLibraryFailWhatNeedsOne)
{
    TempDir dir;
    // The setup script is empty here, so no workspace exists. Subcommands that need a library's
    // name, modules, catalogue or work-library status fail, while AddFile and SetTopLevel still
    // work, and a file added to the unbound library reads the default options. newFile's command
    // takes the number after CSWsFile0. An unbound file fails on options but keeps misc options
    // and an empty name. Deleting the library command deletes the file it made, not the one from
    // newFile.
    const std::vector<WsStep> steps = {
        {"set l [newLibrary]", "CSWsLib0"},
        {"$l GetName", "ERROR: CSWsLib0 is bound to no library"},
        {"$l GetModules", "ERROR: CSWsLib0 is bound to no library"},
        {"$l Clean", "ERROR: CSWsLib0 is bound to no library"},
        {"$l GetTimeStamp", "ERROR: CSWsLib0 is bound to no library"},
        {"$l SetWorkLib", "ERROR: CSWsLib0 is bound to no library"},
        {"set g [$l AddFile x.vhd]; $g GetOptions", "-s -maxerrors 10"},
        {"$l SetTopLevel t; $l GetTopLevel", "t"},
        {"set f [newFile]", "CSWsFile1"},
        {"$f SetOption -s 0", "ERROR: CSWsFile1 is bound to no library"},
        {"$f GetOptions", "ERROR: CSWsFile1 is bound to no library"},
        {"$f SetMiscOptions {a b}; list [$f GetName] [$f GetMiscOptions]", "{} {a b}"},
        {"set m [newModule]; $m GetType", "ERROR: CSWsModule0 shows no catalogue entry"},
        {"rename $l {}; list [info commands $g] [info commands $f]", "{} CSWsFile1"},
        {"rename $f {}; rename $m {}", ""},
    };
    EXPECT_EQ("", RunWsSteps(dir.Path(), "", steps));
}

TEST(CSWsLib, WrongArgumentsOfTheLibraryFileAndModuleCommands)
{
    TempDir dir;
    // Usage errors name the object's own command. GetNumFiles ignores extra words and still
    // returns the count. A misc-options value that is not a well-formed list is rejected with the
    // list parser's message. A module command with no subcommand, or with an extra argument, gives
    // the generic usage line.
    const std::vector<WsStep> steps = {
        {"$lib", "ERROR: wrong # args: should be \"CSWsLib0 option ?arg ...?\""},
        {"$lib AddFile", "ERROR: wrong # args: should be \"CSWsLib0 AddFile arg\""},
        {"$lib RemoveFile 1 2", "ERROR: wrong # args: should be \"CSWsLib0 RemoveFile index\""},
        {"$lib FindFile", "ERROR: wrong # args: should be \"CSWsLib0 FindFile arg\""},
        {"$lib GetFile", "ERROR: wrong # args: should be \"CSWsLib0 GetFile index\""},
        {"$lib GetFileName", "ERROR: wrong # args: should be \"CSWsLib0 GetFileName index\""},
        {"$lib GetOption", "ERROR: wrong # args: should be \"CSWsLib0 GetOption optionname\""},
        {"$lib SetOption a",
         "ERROR: wrong # args: should be \"CSWsLib0 SetOption optionname value\""},
        {"$lib SetTopLevel", "ERROR: wrong # args: should be \"CSWsLib0 SetTopLevel value\""},
        {"$lib MoveFile 1",
         "ERROR: wrong # args: should be \"CSWsLib0 MoveFile oldIndex newIndex\""},
        {"$lib SetAutoOrderingOkay",
         "ERROR: wrong # args: should be \"CSWsLib0 SetAutoOrderingOkay boolean\""},
        {"$lib SetMiscOptions",
         "ERROR: wrong # args: should be \"CSWsLib0 SetMiscOptions optionlist\""},
        {"$lib GetNumFiles extra words", "0"},
        {"$lib Bogus",
         "ERROR: bad option \"Bogus\": must be GetName, GetPath, GetPathEnv, IsWorkLib, "
         "GetModules, IsReadonly, AddFile, RemoveFile, FindFile, GetNumFiles, GetFile, "
         "GetFileName, SetWorkLib, ReorderFiles, IsStdLib, Clean, GetOptions, ReinitUnitInfo, "
         "GetOutOfDateFiles, GetTimeStamp, GetOption, SetOption, GetTopLevel, SetTopLevel, "
         "MoveFile, IsAutoOrderingOkay, SetAutoOrderingOkay, GetMiscOptions, or SetMiscOptions"},
        {"set f [$lib AddFile a.vhd]; $f",
         "ERROR: wrong # args: should be \"CSWsFile0 option ?arg ...?\""},
        {"$f GetOption", "ERROR: wrong # args: should be \"CSWsFile0 GetOption optionname\""},
        {"$f SetOption a",
         "ERROR: wrong # args: should be \"CSWsFile0 SetOption optionname value\""},
        {"$f SetMiscOptions",
         "ERROR: wrong # args: should be \"CSWsFile0 SetMiscOptions optionlist\""},
        {"$f SetMiscOptions \\{", "ERROR: unmatched open brace in list"},
        {"set m [newModule]; $m GetType x",
         "ERROR: wrong # args: should be \"CSWsModule0 option ?arg ...?\""},
        {"$m", "ERROR: wrong # args: should be \"CSWsModule0 option ?arg ...?\""},
    };
    EXPECT_EQ("", RunWsSteps(dir.Path(), kOneLibrary, steps));
}

// A library directory whose catalogue lists p, p(body) and q, with the archives of the units
// named.
void MakeCatalogue(const std::string &library, std::initializer_list<const char *> archives)
{
    std::filesystem::create_directories(library);
    WriteFile(library + "/catalog.vlb", korvantest::FromHex(korvantest::ReadFile(
                                            KORVAN_FIXTURES "/VhdlBase/pq_catalog.hex")));
    for (const char *archive : archives) {
        // An archive path may hold a subdirectory, such as p/prim.var, so its parent is created
        // first; the file itself is left empty.
        std::filesystem::create_directories(
            std::filesystem::path(library + "/" + archive).parent_path());
        WriteFile(library + "/" + archive, "");
    }
}

// Moves the catalogue's modification time by seconds, as a new compilation would.
void TouchCatalogue(const std::string &library, int seconds)
{
    struct stat status;
    // The access time is kept and only the modification time moves; for example, seconds 10 puts
    // it ten seconds later.
    stat((library + "/catalog.vlb").c_str(), &status);
    utimbuf times{status.st_atime, status.st_mtime + seconds};
    utime((library + "/catalog.vlb").c_str(), &times);
}

TEST(CSWsLib, ModulesAreTheReadableUnitsAndStayUntilTheCatalogueChanges)
{
    TempDir dir;
    MakeCatalogue(dir.File("pq.kvl"), {"p/prim.var", "q/prim.var"});
    // Runs in a child process and returns the collected lines, one per script, each holding that
    // script's result.
    std::string text = RunInChildForText([&] {
        WsBench bench(dir.Path());
        std::string lines;
        auto run = [&](const std::string &script) { lines += bench.Eval(script) + "\n"; };
        run("set ws [newWorkspace]; set lib [$ws AttachLibrary pq pq.kvl]; $lib GetModules");
        // A second call returns the same commands, because modules are kept until the catalogue
        // changes.
        run("$lib GetModules");
        run("lmap m [$lib GetModules] {$m GetFullName}");
        // A new archive for p(body) alone does not change the list, since the catalogue's time has
        // not moved.
        WriteFile(dir.File("pq.kvl/p/_body.var"), "");
        run("$lib GetModules");
        // Once the catalogue's time moves, GetModules builds new commands, CSWsModule2 to 4. These
        // now include p(body), whose archive exists.
        TouchCatalogue(dir.File("pq.kvl"), 10);
        run("set mods [$lib GetModules]");
        run("set m [lindex $mods 1]\n"
            "list [$m GetTime] [$m GetPrimaryName] [$m GetPrimaryDiskName] [$m GetFullName] "
            "[$m GetActualFileName] [$m GetSource] [$m GetLineNo] [$m GetType]");
        run("lmap m $mods {$m GetType}");
        // Deleting a module command removes that module from the library's list.
        run("rename [lindex $mods 0] {}; $lib GetModules");
        run("expr {[$lib GetTimeStamp] == [file mtime pq.kvl/catalog.vlb]}");
        // Clean empties the list, deletes the module commands and removes the archive files from
        // disk.
        run("$lib Clean; list [$lib GetModules] [info commands CSWsModule*] "
            "[file exists pq.kvl/p/prim.var]");
        // Deleting the workspace deletes every CSWs command it made.
        run("rename $ws {}; info commands CSWs*");
        // The bench's output is taken and dropped; only the result lines are compared.
        bench.TakeOutput();
        return lines;
    });
    EXPECT_EQ("CSWsModule0 CSWsModule1\n"
              "CSWsModule0 CSWsModule1\n"
              "p q\n"
              "CSWsModule0 CSWsModule1\n"
              "CSWsModule2 CSWsModule3 CSWsModule4\n"
              "1000000001 p p p(body) _body p.vhd 0 b\n"
              "p b p\n"
              "CSWsModule3 CSWsModule4\n"
              "1\n"
              "{} {} 0\n"
              "\n",
              text);
}


// The C++ object of an object command.
template <class Object> Object *ObjectOf(WsBench &bench, const std::string &command)
{
    // Tcl_GetCommandInfo returns 0 for an unknown command, which gives nullptr. Otherwise
    // objClientData is cast to Object, so the caller must name a command whose client data is of
    // that type.
    Tcl_CmdInfo info;
    if (!Tcl_GetCommandInfo(bench.Get(), command.c_str(), &info))
        return nullptr;
    return static_cast<Object *>(info.objClientData);
}

// Moving a file by its path puts it right after the file that stood at the position before
// the move; a new place marks the workspace modified. SaveIni leaves the mapping file alone.
TEST(CSWsLib, MoveFileByPathPutsTheFileAfterTheOneThatStoodAtThePosition)
{
    TempDir dir;
    struct Case {
        const char *path;
        int position;
        const char *result; // the order, then the modified flag
    };
    // The start order is a b c d. Moving c to 0 puts it after a, the file at 0, giving a c b d;
    // moving a to 2 puts it after c, giving b c a d. Naming b at 1 or at 0 leaves the order and
    // the flag unchanged. A negative position puts the file first, and a position past the end
    // puts it last. A path that is not found, including A.vhd against a.vhd, changes nothing.
    const std::vector<Case> cases = {
        {"c.vhd", 0, "a.vhd c.vhd b.vhd d.vhd 1"},  {"a.vhd", 2, "b.vhd c.vhd a.vhd d.vhd 1"},
        {"b.vhd", 1, "a.vhd b.vhd c.vhd d.vhd 0"},  {"b.vhd", 0, "a.vhd b.vhd c.vhd d.vhd 0"},
        {"d.vhd", -1, "d.vhd a.vhd b.vhd c.vhd 1"}, {"d.vhd", -7, "d.vhd a.vhd b.vhd c.vhd 1"},
        {"a.vhd", 9, "b.vhd c.vhd d.vhd a.vhd 1"},  {"A.vhd", 2, "a.vhd b.vhd c.vhd d.vhd 0"},
        {"nosuch.vhd", 0, "a.vhd b.vhd c.vhd d.vhd 0"},
    };
    const std::string text = RunInChildForText([&] {
        WsBench bench(dir.Path());
        std::string lines;
        for (const Case &c : cases) {
            // Each case builds a fresh workspace and library with four files and clears the flag.
            // The workspace is deleted at the end of the case, so the next one starts anew.
            bench.Eval(std::string(kOneLibrary) +
                       "foreach f {a b c d} {$lib AddFile $f.vhd}; $ws UnsetModified");
            // The library command's MoveFile takes two indexes, so the path form is reached
            // through the C++ object.
            ObjectOf<CSWsLib>(bench, bench.Eval("set lib"))->MoveFile(c.path, c.position);
            lines += bench.Eval("concat [lmap i {0 1 2 3} {$lib GetFileName $i}] "
                                "[$ws IsModified]") +
                     "\n";
            // SaveIni must return 1 for each case; any other value adds a line that breaks the
            // comparison.
            const int saved = ObjectOf<CSWorkSpace>(bench, bench.Eval("set ws"))->SaveIni();
            lines += saved == 1 ? "" : "SaveIni failed\n";
            bench.Eval("rename $ws {}");
        }
        return lines;
    });
    std::string expected;
    for (const Case &c : cases)
        expected += std::string(c.result) + "\n";
    EXPECT_EQ(expected, text);
    EXPECT_FALSE(std::filesystem::exists(dir.File("korvan.ini")));
}

} // namespace
