// The zorak program run as a user runs it: its command lines, output, exit status and the
// library it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Common/CSOemConfig.h"
#include "HostileInputs.h"
#include "LibraryCheck.h"
#include "Platform/CString.h"
#include "TestSupport.h"
#include "VhdlBase/CSConfiguration.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSRwords.h"
#include "VhdlBase/CSStdLibs.h"
#include "ZorakProgramPath.h"

namespace {

namespace fs = std::filesystem;

// The design files of the tests.
const char *const kGood =
    "package p is\nend package p;\n\npackage body p is\nend package body p;\n";
const char *const kUser = "use work.p.all;\npackage q is\nend q;\n";
const char *const kBad = "package b is\n    x\nend;\n";
const char *const kTwice = "package d is\nend;\npackage d is\nend;\n";
const char *const kEntity = "entity e is\nend entity e;\n\narchitecture a of e is\nbegin\nend "
                            "architecture a;\n";

struct ZorakRun {
    int status;
    std::string output; // banner and times replaced by <banner> and <time>
};

// The output with what changes from build to build and run to run replaced.
std::string Normalised(std::string output)
{
    CString banner;
    CSFormatVersionString("Zorak", banner);
    for (std::string::size_type at;
         (at = output.find(static_cast<const char *>(banner))) != std::string::npos;)
        output.replace(at, banner.GetLength(), "<banner>");
    static const std::regex time(R"(\d\dh:\d\dm:\d\ds:\d\d\dms)");
    return std::regex_replace(output, time, "<time>");
}

class ZorakProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const auto &[name, text] : {std::pair{"good.vhd", kGood},
                                         {"user.vhd", kUser},
                                         {"bad.vhd", kBad},
                                         {"twice.vhd", kTwice},
                                         {"e.vhd", kEntity}})
            ASSERT_TRUE(korvantest::WriteFile(m_dir.File(name), text));
        // A folder where a file is expected opens on Linux, and its first read fails.
        ASSERT_TRUE(fs::create_directory(m_dir.File("folder")));
    }

    ZorakRun Zorak(std::vector<std::string> args)
    {
        args.insert(args.begin(), zorakkit::ZorakProgramPath());
        korvantest::StartedProgram program(args, m_dir.Path());
        const int status = program.Wait(60);
        return {status, Normalised(program.Output())};
    }

    bool Exists(const std::string &path) const { return fs::exists(m_dir.File(path)); }

    korvantest::TempDir m_dir;
};

const char *const kUsageStart = "Usage: zorak [options] file1 [file2 file3 ... fileN]\n";
const char *const kWork = "Library 'work'\t\t==> work.kvl\n";

struct CommandLine {
    const char *what;
    std::vector<std::string> args;
    int status;
    std::string output; // the whole output, or its beginning when it goes on with the usage
    bool analysed;      // package p is in work afterwards
};

const CommandLine kCommandLines[] = {
    {"no argument", {}, 1, std::string("<banner>\n") + kUsageStart, false},
    {"only -s: no banner", {"-s"}, 1, kUsageStart, false},
    {"-help", {"-help", "good.vhd"}, 0, std::string("<banner>\n") + kUsageStart, false},
    {"any word beginning -hel", {"-HELIUM"}, 0, std::string("<banner>\n") + kUsageStart, false},
    {"-h after a file", {"good.vhd", "-H"}, 0, std::string("<banner>\n") + kUsageStart, false},
    {"-maxerrors without a number", {"-s", "-maxerrors", "x", "good.vhd"}, 1, kUsageStart, false},
    {"-maxerrors at the end", {"-s", "good.vhd", "-maxerrors"}, 1, kUsageStart, false},
    {"-work at the end", {"-s", "good.vhd", "-work"}, 1, kUsageStart, false},
    {"-ini at the end", {"-s", "good.vhd", "-ini"}, 1, kUsageStart, false},
    {"-nowarnmsg at the end",
     {"-s", "good.vhd", "-nowarnmsg"},
     1,
     std::string("Error reading command line: Missing argument for -nowarnmsg\n") + kUsageStart,
     false},
    {"-nowarnmsg with an empty name",
     {"-s", "-nowarnmsg", "", "good.vhd"},
     1,
     std::string("Error reading command line: Missing argument for -nowarnmsg\n") + kUsageStart,
     false},
    {"only options, no file", {"-s", "-x", "-work", "lib1"}, 1, kUsageStart, false},
    {"silent and clean: nothing at all", {"-s", "good.vhd"}, 0, "", true},
    {"every switch",
     {"-x", "-strict", "-87", "-vital2000", "-.t", "-#b", "-#q", "-nostderr", "-continueonerror",
      "-maxerrors", "0", "-s", "good.vhd"},
     0,
     "",
     true},
    {"-.d prints the times of each unit",
     {"-s", "-.d", "good.vhd"},
     0,
     "p: Parse Time: <time>\np: Disk IO Time: <time>\np(body): Parse Time: <time>\n"
     "p(body): Disk IO Time: <time>\n",
     true},
    {"-.d0 does not", {"-s", "-.d0", "good.vhd"}, 0, "", true},
    {"a clean run prints the banner, the banners of its units and the times",
     {"good.vhd"},
     0,
     std::string("<banner>\n") + kWork +
         "Parsing Package:p @ line good.vhd:1\nWriting  work.kvl/p/prim.var\n"
         "Parsing Package Body:p @ line good.vhd:4\nWriting  work.kvl/p/_body.var\n"
         "Elapsed Time: <time>\n Kernel Time: <time>\n   User Time: <time>\n",
     true},
    {"an unknown option is then taken for a file",
     {"-silent", "good.vhd"},
     1,
     std::string("<banner>\nError reading command line: Unknown option '-silent'\n") + kWork +
         "Error: CSVHDL0006: '-silent': Could not open file for reading\n"
         "Error: CSVHDL0265: -silent: Skipping compilation of 1 file(s) due to errors "
         "compiling file '-silent'\nErrors: 2, Warnings: 0, Elapsed Time: <time>\n"
         " Kernel Time: <time>\n   User Time: <time>\n",
     false},
    {"a missing file",
     {"-s", "none.vhd"},
     1,
     "Error: CSVHDL0006: 'none.vhd': Could not open file for reading\n"
     "Error: CSVHDL0265: none.vhd: Skipping compilation of 0 file(s) due to errors compiling "
     "file 'none.vhd'\nErrors: 2, Warnings: 0\n",
     false},
    {"a folder given as a design file",
     {"-s", "folder"},
     1,
     "Error: CSVHDL0006: 'folder': Could not open file for reading\n"
     "Error: CSVHDL0265: folder: Skipping compilation of 0 file(s) due to errors compiling "
     "file 'folder'\nErrors: 2, Warnings: 0\n",
     false},
    {"a folder given as the ini file",
     {"-s", "-ini", "folder", "good.vhd"},
     1,
     "Error: CSLIB0014: Could not to open file 'folder' for reading\n",
     false},
    {"a warning is counted but saves",
     {"-s", "twice.vhd"},
     0,
     "Warning: CSVHDL0124: twice.vhd: (line 3): Design unit 'd' declared more than once in the "
     "same file\nErrors: 0, Warnings: 1\n",
     false},
    {"a warning and the time share a line",
     {"twice.vhd", "-work", "lib2"},
     0,
     "<banner>\nLibrary 'lib2'\t\t==> lib2.kvl\nLibrary 'work'\t\t==> Library 'lib2' ==> "
     "lib2.kvl\nParsing Package:d @ line twice.vhd:1\nWriting  lib2.kvl/d/prim.var\n"
     "Warning: CSVHDL0124: twice.vhd: (line 3): Design unit 'd' declared more than once in the "
     "same file\nParsing Package:d @ line twice.vhd:3\nWriting  lib2.kvl/d/prim.var\n"
     "Errors: 0, Warnings: 1, Elapsed Time: <time>\n Kernel Time: <time>\n   User Time: <time>\n",
     false},
    {"-nowarnmsg ALL silences the warning", {"-s", "-nowarnmsg", "ALL", "twice.vhd"}, 0, "", false},
    {"-refresh with a file",
     {"-s", "-refresh", "good.vhd"},
     1,
     std::string("Error: CSVHDL0280: Too many arguments for -refresh\n") + kUsageStart,
     false},
};

TEST_F(ZorakProgram, CommandLines)
{
    for (const CommandLine &line : kCommandLines) {
        SCOPED_TRACE(line.what);
        fs::remove_all(m_dir.File("work.kvl"));
        const ZorakRun run = Zorak(line.args);
        EXPECT_EQ(run.status, line.status) << run.output;
        const bool usage = line.output.find(kUsageStart) != std::string::npos;
        EXPECT_EQ(usage ? run.output.substr(0, line.output.size()) : run.output, line.output);
        EXPECT_EQ(Exists("work.kvl/p/prim.var"), line.analysed);
    }
}

// A design file and the ini file given as each hostile input (korvantest::MakeHostileInputs):
// one that cannot be opened is refused with its message and status 1, one that reads as empty
// (a FIFO without a writer among them, which must not block) is analysed as an empty file.
// "@" stands for the name.
TEST_F(ZorakProgram, HostileFilesGiveTheirMessageAndStatus)
{
    const std::vector<korvantest::HostileInput> inputs = korvantest::MakeHostileInputs(m_dir);
    struct Reader {
        std::vector<std::string> args;
        std::string cannotOpen; // status 1
        std::string empty;      // status 0
    };
    const std::vector<Reader> readers = {
        {{"-s", "@"},
         "Error: CSVHDL0006: '@': Could not open file for reading\n"
         "Error: CSVHDL0265: @: Skipping compilation of 0 file(s) due to errors compiling file "
         "'@'\nErrors: 2, Warnings: 0\n",
         ""},
        {{"-s", "-ini", "@", "good.vhd"},
         "Error: CSLIB0014: Could not to open file '@' for reading\n",
         ""},
    };
    for (const korvantest::HostileInput &input : inputs) {
        for (const Reader &reader : readers) {
            SCOPED_TRACE(std::string(input.kind) + ": " + reader.args[1]);
            std::vector<std::string> args;
            for (const std::string &arg : reader.args)
                args.push_back(arg == "@" ? input.name : arg);
            std::string expected = input.readsEmpty ? reader.empty : reader.cannotOpen;
            for (size_t at; (at = expected.find('@')) != std::string::npos;)
                expected.replace(at, 1, input.name);
            const ZorakRun run = Zorak(args);
            EXPECT_EQ(run.status, input.readsEmpty ? 0 : 1);
            EXPECT_EQ(run.output, expected);
        }
    }
}

// A FIFO in place of a library's catalogue or of a unit's file is read as a damaged file (it
// cannot seek), reported with status 1, and never blocks the open.
TEST_F(ZorakProgram, ALibraryFileThatIsAFifoIsReportedNotWaitedFor)
{
    const std::pair<const char *, const char *> cases[] = {{"catalog.vlb", "good.vhd"},
                                                           {"p/prim.var", "user.vhd"}};
    for (const auto &[file, design] : cases) {
        SCOPED_TRACE(file);
        fs::remove_all(m_dir.File("work.kvl"));
        ASSERT_EQ(Zorak({"-s", "good.vhd"}).status, 0);
        const std::string path = "work.kvl/" + std::string(file);
        ASSERT_TRUE(fs::remove(m_dir.File(path)));
        ASSERT_EQ(mkfifo(m_dir.File(path).c_str(), 0600), 0);
        const ZorakRun run = Zorak({"-s", design});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, "Abort: CSLIB0000: " + path + ": Could not be read. Reason: " + path +
                                  ": bad seek\n");
    }
}

// Design files and what analysing one of them reports, silent, with its status and the units
// it leaves in work.
struct DesignFile {
    const char *what;
    std::string text;
    int status;
    std::string output;
    std::string units; // the unit folders in work afterwards, in order
};

const std::string kSkipped = "Error: CSVHDL0265: t.vhd: Skipping compilation of 0 file(s) due "
                             "to errors compiling file 't.vhd'\n";

// An entity with an architecture to configure.
const std::string kConfigured = "entity e is end;\narchitecture rtl of e is begin end;\n";
// A configuration that binds an instance of a component to an entity's architecture.
const char *const kBound = "entity leaf is end;\narchitecture rtl of leaf is begin end;\n"
                           "entity top is end;\narchitecture rtl of top is\n"
                           "    component leaf\n    end component;\nbegin\n    u1 : leaf;\nend;\n"
                           "configuration c of top is\n    for rtl\n"
                           "        for u1 : leaf use entity work.leaf(rtl);\n        end for;\n"
                           "    end for;\nend c;\n";

const DesignFile kDesignFiles[] = {
    {"a package and its body", "package p is\nend package p;\npackage body p is\nend;\n", 0, "",
     "p "},
    {"another name after END", "package p is\nend package q;\n", 1,
     "Error: CSVHDL0002: t.vhd: (line 2): Package label 'q' at the end does not match. "
     "Expecting (p).\n" +
         kSkipped + "Errors: 2, Warnings: 0\n",
     ""},
    {"another name after the body's END",
     "package p is\nend package;\npackage body p is\nend package body p2;\n", 1,
     "Error: CSVHDL0002: t.vhd: (line 4): Package label 'p2' at the end does not match. "
     "Expecting (p).\n" +
         kSkipped + "Errors: 2, Warnings: 0\n",
     "p "},
    {"an unknown library", "library nosuch;\npackage p is end;\n", 1,
     "Error: CSVHDL0002: t.vhd: (line 1): Invalid library name 'nosuch'\n" + kSkipped +
         "Errors: 2, Warnings: 0\n",
     ""},
    {"known libraries named again", "library work, std;\nlibrary work;\npackage p is end;\n", 0, "",
     "p "},
    {"a body without its package ends the run", "package body nope is\nend;\npackage p is end;\n",
     1, "Abort: CSVHDL0060: t.vhd: (line 1): Package 'nope' not found. can't continue\n", ""},
    {"after an error no unit is saved, yet a later body finds its package and is checked",
     "package e1 is\nend e2;\npackage e3 is\nend;\npackage body e3 is\nend e4;\n", 1,
     "Error: CSVHDL0002: t.vhd: (line 2): Package label 'e2' at the end does not match. "
     "Expecting (e1).\nError: CSVHDL0002: t.vhd: (line 6): Package label 'e4' at the end does "
     "not match. Expecting (e3).\n" +
         kSkipped + "Errors: 3, Warnings: 0\n",
     ""},
    {"an entity and its architecture",
     "entity e is\nend entity e;\narchitecture a of e is\nbegin\nend architecture a;\n", 0, "",
     "e "},
    {"another name after the architecture's END",
     "entity e is end;\narchitecture a of e is\nbegin\nend b;\n", 1,
     "Error: CSVHDL0002: t.vhd: (line 4): Architecture label 'b' at the end does not match. "
     "Expecting (a).\n" +
         kSkipped + "Errors: 2, Warnings: 0\n",
     "e "},
    {"a stray END PROCESS drops an entity's statements; the next architecture copies their labels",
     "entity e is\nbegin\n  p : process\n  begin\n    if true then\n      l : loop\n"
     "        wait;\n      end loop;\n    end if;\n  end process;\n  end process;\nend e;\n"
     "architecture a of e is\nbegin\nend a;\n",
     1,
     "Error: CSVHDL0002: t.vhd: (line 11): syntax error, unexpected PROCESS, expecting ';'\n" +
         kSkipped + "Errors: 2, Warnings: 0\n",
     ""},
    {"a file ending inside a labelled loop: its open statements go after the unit's regions",
     "entity e is\nend;\narchitecture a of e is\nbegin\n  p : process\n  begin\n"
     "    l : for i in 1 to 4 loop\n      wait;\n",
     1,
     "Error: CSVHDL0002: t.vhd: (line 9): syntax error, unexpected $end\n" + kSkipped +
         "Errors: 2, Warnings: 0\n",
     "e "},
    {"an architecture of a package ends the run",
     "package p is end;\narchitecture a of p is begin end;\n", 1,
     "Abort: CSVHDL0153: t.vhd: (line 2): 'p' is not an ENTITY. can't continue\n", "p "},
    {"an architecture of an unknown unit ends the run", "architecture a of nothing is begin end;\n",
     1,
     "Abort: CSVHDL0155: t.vhd: (line 1): 'nothing' is not a primary design unit of library "
     "'work'\n",
     ""},
    {"two architectures of one name in a file",
     "entity e is end;\narchitecture a of e is begin end;\narchitecture a of e is begin end;\n", 0,
     "Warning: CSVHDL0124: t.vhd: (line 3): Design unit 'e(a)' declared more than once in the "
     "same file\nErrors: 0, Warnings: 1\n",
     "e "},
    {"a configuration of an architecture",
     kConfigured + "configuration c of e is\nfor rtl\nend for;\nend c;\n", 0, "", "c e "},
    {"a configuration binding an instance to an entity's architecture", kBound, 0, "",
     "c leaf top "},
    {"a configuration named as its entity ends the run",
     kConfigured + "configuration e of e is\nfor rtl\nend for;\nend;\n", 1,
     "Warning: CSVHDL0124: t.vhd: (line 3): Design unit 'e' declared more than once in the "
     "same file\nAbort: CSVHDL0234: t.vhd: (line 3): CONFIGUARION and ENTITY names cannot be the "
     "same -- "
     "'e'\n",
     "e "},
    {"a configuration of a package ends the run",
     "package p is end;\nconfiguration c of p is\nfor rtl\nend for;\nend;\n", 1,
     "Abort: CSVHDL0153: t.vhd: (line 2): 'p' is not an ENTITY. can't continue\n", "p "},
    {"a configuration of a missing architecture ends the run",
     kConfigured + "configuration c of e is\nfor nosuch\nend for;\nend;\n", 1,
     "Abort: CSVHDL0171: t.vhd: (line 4): Could not find ARCHITECTURE 'work.e(nosuch)'\n", "e "},
    {"another name after the configuration's END",
     kConfigured + "configuration c of e is\nfor rtl\nend for;\nend configuration d;\n", 1,
     "Error: CSVHDL0002: t.vhd: (line 6): Configuration label 'd' at the end does not match. "
     "Expecting (c).\n" +
         kSkipped + "Errors: 2, Warnings: 0\n",
     "e "},
    {"a configuration named twice in a file",
     kConfigured + "configuration c of e is for rtl end for; end;\n"
                   "configuration c of work.e is for rtl end for; end configuration c;\n",
     0,
     "Warning: CSVHDL0124: t.vhd: (line 4): Design unit 'c' declared more than once in the "
     "same file\nErrors: 0, Warnings: 1\n",
     "c e "},
    {"a unit named twice in a file is saved twice",
     "package d is\nend;\npackage body d is\nend;\npackage d is\nend;\n", 0,
     "Warning: CSVHDL0124: t.vhd: (line 5): Design unit 'd' declared more than once in the "
     "same file\nErrors: 0, Warnings: 1\n",
     "d "},
};

// The unit folders of work, sorted.
std::string WorkUnits(const std::string &library)
{
    std::vector<std::string> names;
    if (fs::exists(library)) {
        for (const auto &entry : fs::directory_iterator(library)) {
            if (entry.is_directory())
                names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string &name : names)
        text += name + " ";
    return text;
}

TEST_F(ZorakProgram, DesignFilesAndTheirDiagnostics)
{
    for (const DesignFile &file : kDesignFiles) {
        SCOPED_TRACE(file.what);
        fs::remove_all(m_dir.File("work.kvl"));
        ASSERT_TRUE(korvantest::WriteFile(m_dir.File("t.vhd"), file.text));
        const ZorakRun run = Zorak({"-s", "t.vhd"});
        EXPECT_EQ(run.status, file.status);
        EXPECT_EQ(run.output, file.output);
        EXPECT_EQ(WorkUnits(m_dir.File("work.kvl")), file.units);
    }
}

// A unit's name is checked against the names of its own file only; a package that uses its
// previous version does not depend on itself, while a use of another package is a dependency.
TEST_F(ZorakProgram, UnitNamesAndUseClausesAcrossFiles)
{
    ASSERT_TRUE(korvantest::WriteFile(m_dir.File("again.vhd"), "package p is\nend;\n"));
    EXPECT_EQ(Zorak({"-s", "good.vhd", "again.vhd"}).output, "");
    ASSERT_TRUE(
        korvantest::WriteFile(m_dir.File("self.vhd"), "use work.p.all;\npackage p is\nend;\n"));
    ASSERT_EQ(Zorak({"-s", "self.vhd"}).status, 0);
    const std::string dependencies = korvantest::ReadFile(m_dir.File("work.kvl/p/prim.dep"));
    EXPECT_EQ(dependencies, ".\x01var\x01p\x01work.kvl/p/prim.var\n.\x01src\x01p\x01self.vhd\n");
    ASSERT_EQ(Zorak({"-s", "user.vhd"}).status, 0);
    EXPECT_NE(korvantest::ReadFile(m_dir.File("work.kvl/q/prim.dep")).find("work.kvl/p/prim.var"),
              std::string::npos);
}

// Units with the same use clauses find what the clauses make visible as each would alone,
// though look-ups keep what they found in other units: an architecture's own homograph still
// hides the package's, and a package analysed again in the run is what the later units see,
// not its previous version.
TEST_F(ZorakProgram, UnitsWithTheSameUseClausesSeeTheCurrentPackage)
{
    ASSERT_TRUE(korvantest::WriteFile(m_dir.File("first.vhd"),
                                      "package p is\n"
                                      "  function f (x : integer) return integer;\n"
                                      "  constant k : integer := 1;\n"
                                      "end;\n"
                                      "use work.p.all;\n"
                                      "entity a is generic (g : integer := f(k)); end;\n"
                                      "use work.p.all;\n"
                                      "entity a2 is generic (g : integer := f(k) + f(2)); end;\n"
                                      "architecture own of a2 is\n"
                                      "  function f (x : integer) return integer is\n"
                                      "  begin return x; end;\n"
                                      "  constant c : integer := f(k);\n"
                                      "begin end;\n"));
    ASSERT_TRUE(korvantest::WriteFile(m_dir.File("second.vhd"),
                                      "package p is\n"
                                      "  function f (x : bit) return bit;\n"
                                      "  constant k : bit := '1';\n"
                                      "end;\n"
                                      "use work.p.all;\n"
                                      "entity b is generic (g : bit := f(k)); end;\n"));
    const ZorakRun run = Zorak({"-s", "first.vhd", "second.vhd"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");
    EXPECT_TRUE(Exists("work.kvl/b/prim.var"));
    EXPECT_TRUE(Exists("work.kvl/a2/_own.var"));
}

// A file that ends inside a configuration specification leaves no freed component region
// for the next file's lookups to search (the sanitizer build saw them read freed memory).
TEST_F(ZorakProgram, AFileEndingInAConfigurationSpecificationLeavesNothingBehind)
{
    ASSERT_TRUE(korvantest::WriteFile(m_dir.File("cut.vhd"),
                                      "entity e is\nend;\narchitecture a of e is\n"
                                      "component c is\nport (p : in bit);\nend component;\n"
                                      "for u : c use entity work.e port map (p =>\n"));
    ASSERT_TRUE(korvantest::WriteFile(m_dir.File("next.vhd"),
                                      "package q is\nconstant k : integer := 1;\nend;\n"));
    const ZorakRun run = Zorak({"-s", "-continueonerror", "cut.vhd", "next.vhd"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "Error: CSVHDL0002: cut.vhd: (line 8): syntax error, unexpected $end\n"
                          "Error: CSVHDL0002: cut.vhd: (line 8): Invalid prefix for an "
                          "indexed/selected/slice/attribute name\n"
                          "Errors: 2, Warnings: 0\n");
}

// Reports go to the error stream, or with -nostderr where standard output goes.
TEST_F(ZorakProgram, NoStderrSendsReportsToStandardOutput)
{
    const std::string bad = "Error: CSVHDL0002: bad.vhd: (line 2): syntax error, unexpected "
                            "IDENTIFIER\n";
    for (const bool joined : {false, true}) {
        const std::string command = "'" + zorakkit::ZorakProgramPath() + "' -s " +
                                    (joined ? "-nostderr " : "") + "bad.vhd >out.txt 2>err.txt";
        korvantest::StartedProgram shell({"/bin/sh", "-c", command}, m_dir.Path());
        EXPECT_EQ(shell.Wait(60), 1) << shell.Output();
        const std::string out = korvantest::ReadFile(m_dir.File("out.txt"));
        const std::string err = korvantest::ReadFile(m_dir.File("err.txt"));
        EXPECT_NE((joined ? out : err).find(bad), std::string::npos) << out << err;
        EXPECT_EQ((joined ? err : out).find("CSVHDL0002"), std::string::npos) << out << err;
        EXPECT_NE(out.find("Errors: 2, Warnings: 0\n"), std::string::npos) << out;
    }
}

// A run ended by a fatal signal reports the abnormal termination, then ends by that signal.
TEST_F(ZorakProgram, AFatalSignalIsReportedBeforeTheEnd)
{
    // The run waits in a read of a pipe whose writer (the test, which holds it open for
    // reading and writing so that its own open does not wait) writes nothing.
    ASSERT_EQ(mkfifo(m_dir.File("pipe.vhd").c_str(), 0600), 0);
    const int writer = open(m_dir.File("pipe.vhd").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    korvantest::StartedProgram zorak({zorakkit::ZorakProgramPath(), "-s", "pipe.vhd"},
                                     m_dir.Path());
    const std::string waitChannel = "/proc/" + std::to_string(zorak.Pid()) + "/wchan";
    // The kernel function is pipe_read or, in newer kernels, anon_pipe_read.
    const auto reading = [&] { return korvantest::ReadFile(waitChannel).ends_with("pipe_read"); };
    for (int tries = 0; tries < 1000 && !reading(); ++tries)
        EXPECT_FALSE(zorak.WaitForEnd(10));
    ASSERT_TRUE(reading()) << korvantest::ReadFile(waitChannel);
    ASSERT_EQ(kill(zorak.Pid(), SIGSEGV), 0);
    close(writer);
    EXPECT_EQ(zorak.Wait(30), -SIGSEGV);
    const std::string report = "\nFatal Error: Compiler terminated abnormally. Unknown reason.\n"
                               "Please report this problem to ";
    EXPECT_EQ(zorak.Output().substr(0, report.size()), report) << zorak.Output();
    EXPECT_EQ(zorak.Output().find('\n', report.size()) + 1, zorak.Output().size());
}

// The full names of the units of the library that all read back in a fresh process, each
// followed by a blank; a failure or a refused unit instead when there is one.
std::string UnitsReadBack(const std::string &directory, const char *library)
{
    const korvantest::LibraryState state = korvantest::ReadLibraryState(directory, library, true);
    std::string units = state.failure;
    for (const auto &[name, reports] : state.refused)
        units += name + " refused: " + reports;
    for (const auto &unit : state.rounds)
        units += unit.first + " ";
    return units;
}

// Two files into a named library: the catalogue, each unit's archive and dependency list;
// the units read back in a fresh process.
TEST_F(ZorakProgram, AnalysesFilesIntoTheWorkLibrary)
{
    fs::create_directory(m_dir.File("sub"));
    const ZorakRun run = Zorak({"-s", "-work", "lib1", "e.vhd", "./sub/../good.vhd", "user.vhd"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
    for (const char *file :
         {"catalog.vlb", "e/prim.var", "e/prim.dep", "e/_a.var", "e/_a.dep", "p/prim.var",
          "p/prim.dep", "p/_body.var", "p/_body.dep", "q/prim.var", "q/prim.dep"})
        EXPECT_TRUE(Exists(std::string("lib1.kvl/") + file)) << file;
    // A unit keeps the path of its source as cleaned.
    EXPECT_NE(
        korvantest::ReadFile(m_dir.File("lib1.kvl/p/prim.dep")).find("src\x01p\x01good.vhd\n"),
        std::string::npos);
    // q uses p: its dependency list names p's archive.
    EXPECT_NE(korvantest::ReadFile(m_dir.File("lib1.kvl/q/prim.dep")).find("lib1.kvl/p/prim.var"),
              std::string::npos);
    EXPECT_EQ(UnitsReadBack(m_dir.Path(), "lib1"), "e e(a) p p(body) q ");
}

// The program holds all it runs on: an installation may take it from another build (.ci/main
// installs the one compiled with a training run's counts), so it must start and save alone in
// a tree that holds no library of ours.
TEST_F(ZorakProgram, TheProgramAloneInAnEmptyTreeAnalyses)
{
    const fs::path alone = m_dir.File("tree/bin/linux64/zorak");
    fs::create_directories(alone.parent_path());
    fs::copy_file(zorakkit::ZorakProgramPath(), alone);
    korvantest::StartedProgram program({alone.string(), "-s", "-work", "lib1", "e.vhd", "good.vhd"},
                                       m_dir.Path());
    ASSERT_EQ(program.Wait(60), 0) << program.Output();
    EXPECT_EQ(UnitsReadBack(m_dir.Path(), "lib1"), "e e(a) p p(body) ");
}

// A file with an error ends the run after it and saves nothing of it; with -continueonerror
// the later files are still analysed, and nothing is saved after the first error.
TEST_F(ZorakProgram, AFileWithErrorsStopsTheRunAndSavesNothing)
{
    ASSERT_EQ(Zorak({"-s", "good.vhd"}).status, 0);
    const std::string catalogue = korvantest::ReadFile(m_dir.File("work.kvl/catalog.vlb"));
    ASSERT_FALSE(catalogue.empty());

    const ZorakRun stopped = Zorak({"bad.vhd", "user.vhd", "twice.vhd"});
    EXPECT_EQ(stopped.status, 1);
    EXPECT_NE(stopped.output.find("Error: CSVHDL0002: bad.vhd: (line 2): syntax error, "
                                  "unexpected IDENTIFIER\n"
                                  "Error: CSVHDL0265: bad.vhd: Skipping compilation of 2 file(s) "
                                  "due to errors compiling file 'bad.vhd'\n"
                                  "Errors: 2, Warnings: 0, Elapsed Time: "),
              std::string::npos)
        << stopped.output;
    EXPECT_EQ(stopped.output.find("Parsing Package:q"), std::string::npos);
    EXPECT_EQ(korvantest::ReadFile(m_dir.File("work.kvl/catalog.vlb")), catalogue);

    const ZorakRun continued = Zorak({"-continueonerror", "bad.vhd", "user.vhd"});
    EXPECT_EQ(continued.status, 1);
    EXPECT_NE(continued.output.find("Parsing Package:q @ line user.vhd:2\n"), std::string::npos)
        << continued.output;
    EXPECT_EQ(continued.output.find("CSVHDL0265"), std::string::npos);
    EXPECT_EQ(continued.output.find("Writing"), std::string::npos);
    EXPECT_FALSE(Exists("work.kvl/q"));
    EXPECT_FALSE(Exists("work.kvl/b"));
    EXPECT_EQ(korvantest::ReadFile(m_dir.File("work.kvl/catalog.vlb")), catalogue);
}

// A passive process calling a package's procedure is judged by the package's body as an
// earlier run saved it: the body's procedure that assigns a signal (through another) is
// refused, the one that assigns none is not. A body older than its package (the package
// analysed again since) is not read, and judges nothing.
TEST_F(ZorakProgram, PassiveProcessesKnowThePackageBodiesOfEarlierRuns)
{
    const std::string package = "package pp is\n"
                                "  procedure drive (signal s : out bit);\n"
                                "  procedure idle (signal s : out bit);\n"
                                "end;\n";
    const std::string body = "package body pp is\n"
                             "  procedure set (signal s : out bit) is begin s <= '1'; end;\n"
                             "  procedure drive (signal s : out bit) is begin set(s); end;\n"
                             "  procedure idle (signal s : out bit) is begin null; end;\n"
                             "end;\n";
    const std::string entity = "use work.pp.all;\n"
                               "entity e is\n"
                               "  signal t : bit;\n"
                               "begin\n"
                               "  process begin idle(t); drive(t); wait; end process;\n"
                               "end;\n";
    ASSERT_TRUE(korvantest::WriteFile(m_dir.File("pp.vhd"), package + body));
    ASSERT_TRUE(korvantest::WriteFile(m_dir.File("ppdecl.vhd"), package));
    ASSERT_TRUE(korvantest::WriteFile(m_dir.File("ent.vhd"), entity));
    ASSERT_EQ(Zorak({"-s", "pp.vhd"}).status, 0);
    const ZorakRun refused = Zorak({"-s", "ent.vhd"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find("Error: CSVHDL0292: ent.vhd: (line 5): Call of procedure "
                                  "'drive'"),
              std::string::npos)
        << refused.output;
    EXPECT_EQ(refused.output.find("'idle'"), std::string::npos) << refused.output;

    ASSERT_EQ(Zorak({"-s", "ppdecl.vhd"}).status, 0);
    const ZorakRun stale = Zorak({"-s", "ent.vhd"});
    EXPECT_EQ(stale.status, 0) << stale.output;
    EXPECT_EQ(stale.output, "");
}

// Calls from functions and processes with a sensitivity list are judged by the package's
// body as an earlier run saved it: a procedure that waits through another is refused in a
// function and in such a process, one that reads the package's signal in a pure function;
// the procedure that does neither is not.
TEST_F(ZorakProgram, CallsAreJudgedByThePackageBodiesOfEarlierRuns)
{
    const std::string package = "package pw is\n"
                                "  signal ready : bit;\n"
                                "  procedure hold;\n"
                                "  procedure peek (v : out bit);\n"
                                "  procedure idle (v : out bit);\n"
                                "end;\n"
                                "package body pw is\n"
                                "  procedure pause is begin wait for 1 ns; end;\n"
                                "  procedure hold is begin pause; end;\n"
                                "  procedure peek (v : out bit) is begin v := ready; end;\n"
                                "  procedure idle (v : out bit) is begin v := '0'; end;\n"
                                "end;\n";
    const std::string user = "use work.pw.all;\n"
                             "entity u is end;\n"
                             "architecture a of u is\n"
                             "  signal s : bit;\n"
                             "  function f return bit is variable b : bit; begin\n"
                             "    idle(b); hold; peek(b); return b; end;\n"
                             "begin\n"
                             "  process (s) variable b : bit; begin idle(b); hold; end process;\n"
                             "end;\n";
    ASSERT_TRUE(korvantest::WriteFile(m_dir.File("pw.vhd"), package));
    ASSERT_TRUE(korvantest::WriteFile(m_dir.File("user.vhd"), user));
    ASSERT_EQ(Zorak({"-s", "pw.vhd"}).status, 0);
    const ZorakRun refused = Zorak({"-s", "user.vhd"});
    EXPECT_EQ(refused.status, 1);
    for (const char *expected : {"Error: CSVHDL0298: user.vhd: (line 6): Call of procedure 'hold'",
                                 "Error: CSVHDL0305: user.vhd: (line 6): Call of procedure 'peek'",
                                 "Error: CSVHDL0299: user.vhd: (line 8): Call of procedure 'hold'"})
        EXPECT_NE(refused.output.find(expected), std::string::npos) << expected << "\n"
                                                                    << refused.output;
    EXPECT_EQ(refused.output.find("'idle'"), std::string::npos) << refused.output;
}

// A configuration reads back in a fresh process with the architecture it configures, which
// its dependency list names.
TEST_F(ZorakProgram, ConfigurationsReadBack)
{
    ASSERT_TRUE(korvantest::WriteFile(m_dir.File("c.vhd"), kBound));
    const ZorakRun run = Zorak({"-s", "-work", "lib1", "c.vhd"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(korvantest::ReadFile(m_dir.File("lib1.kvl/c/prim.dep"))
                  .find(".\x01var\x01top(rtl)\x01lib1.kvl/top/_rtl.var\n"),
              std::string::npos);
    EXPECT_EQ(UnitsReadBack(m_dir.Path(), "lib1"), "c leaf leaf(rtl) top top(rtl) ");
    const std::string configured = korvantest::InLibraryChild(m_dir.Path(), [] {
        InitRwords(nullptr);
        CSInitializeStdLibs(nullptr, nullptr);
        const auto *configuration =
            dynamic_cast<CSConfiguration *>(CSLibraries::FindUnit("lib1", "c"));
        if (!configuration || !configuration->GetArchitecture())
            return std::string("no configured architecture");
        return std::string(configuration->GetEntity()->GetFullName().str()) +
               (configuration->GetBlockConfig() ? " with its top block" : "");
    });
    EXPECT_EQ(configured, "top(rtl) with its top block");
}

// A package with many constants: an archive of tens of kilobytes.
std::string BigPackage(const char *name)
{
    std::string text = std::string("package ") + name + " is\n";
    for (int i = 0; i < 600; ++i)
        text += "    constant k" + std::to_string(i) + " : integer := " + std::to_string(i) + ";\n";
    return text + "end;\n";
}

// A save whose files cannot be made ends the run with CSLIB0009 at that unit, as a failed save
// does, also when its files are made while the next units are analysed (and written: c may be
// announced): the catalogue lists the units before it and keeps the old version of the unit
// that failed, the units after it are not saved, and no file of theirs stays behind. The unit's
// folder taken by a file; its archive beyond the file size limit (the catalogue and the small units
// are within it), as a new unit and as a new version.
TEST_F(ZorakProgram, ASaveWhoseFilesFailEndsTheRunAndTheCatalogueListsOnlyWhatIsComplete)
{
    const std::string real = fs::canonical(m_dir.Path()).string();
    // Nine small packages a0 .. a8 before big and c: big is among the saves that wait for
    // their catalogue, its files made while c is analysed.
    std::string fillers;
    std::map<std::string, int> fillersSecond;
    for (int i = 0; i < 9; ++i) {
        const std::string name = "a" + std::to_string(i);
        fillers += "package " + name + " is\nend;\n";
        fillersSecond[name] = 2;
    }
    std::map<std::string, int> keptBigAndC = fillersSecond;
    keptBigAndC["big"] = keptBigAndC["c"] = 1;
    struct Case {
        const char *what;
        const char *plantedFile; // a file where the unit's folder goes; null: none
        bool firstRound;         // round_1.vhd saved before, with a small big
        bool limited;            // the run under a file size limit
        std::string message;
        std::map<std::string, int> rounds; // the catalogue's units read back, by round
    } cases[] = {
        {"a file where the folder goes", "work.kvl/big", false, false,
         "Abort: CSLIB0009: work.kvl/big: Could not save. Reason: Directory could not be created\n",
         fillersSecond},
        {"a new unit beyond the size limit", nullptr, false, true,
         "Abort: CSLIB0009: " + real + "/work.kvl/big/prim.var: Could not save. Reason: ",
         fillersSecond},
        {"a new version beyond the size limit", nullptr, true, true,
         "Abort: CSLIB0009: " + real + "/work.kvl/big/prim.var: Could not save. Reason: ",
         keptBigAndC},
    };
    ASSERT_TRUE(korvantest::WriteFile(m_dir.File("round_1.vhd"),
                                      fillers + "package big is\nend;\npackage c is\nend;\n"));
    ASSERT_TRUE(korvantest::WriteFile(m_dir.File("round_2.vhd"),
                                      fillers + BigPackage("big") + "package c is\nend;\n"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_dir.File("work.kvl"));
        if (c.firstRound) {
            ASSERT_EQ(Zorak({"-s", "round_1.vhd"}).status, 0);
        }
        if (c.plantedFile) {
            fs::create_directories(m_dir.File("work.kvl"));
            ASSERT_TRUE(korvantest::WriteFile(m_dir.File(c.plantedFile), "not a folder"));
        }
        // The limit in blocks of 512 bytes (dash) or 1024 (bash): 8 or 16 KB either way.
        const std::string zorak = zorakkit::ZorakProgramPath() + " round_2.vhd";
        korvantest::StartedProgram program(
            {"/bin/sh", "-c",
             c.limited ? "trap '' XFSZ; ulimit -f 16; exec " + zorak : "exec " + zorak},
            m_dir.Path());
        const int status = program.Wait(60);
        const std::string output = program.Output();
        EXPECT_EQ(status, 1) << output;
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
        const korvantest::LibraryState state =
            korvantest::ReadLibraryState(m_dir.Path(), "work", true);
        EXPECT_EQ(state.failure, "");
        EXPECT_TRUE(state.refused.empty());
        EXPECT_EQ(state.rounds, c.rounds);
        EXPECT_EQ(korvantest::Leftovers(m_dir.File("work.kvl")),
                  c.plantedFile ? m_dir.File(c.plantedFile) + "\n" : "");
    }
}

// -refresh updates the named library, which must exist.
TEST_F(ZorakProgram, RefreshesTheWorkLibrary)
{
    ASSERT_EQ(Zorak({"-s", "-work", "lib1", "good.vhd"}).status, 0);
    const ZorakRun refreshed = Zorak({"-s", "-work", "lib1", "-refresh"});
    EXPECT_EQ(refreshed.status, 0) << refreshed.output;
    const korvantest::LibraryState state = korvantest::ReadLibraryState(m_dir.Path(), "lib1", true);
    EXPECT_EQ(state.failure, "");
    EXPECT_EQ(state.rounds.size(), 2u);
    EXPECT_TRUE(state.refused.empty());
}

} // namespace
