// The maxel program run as a user runs it: bad command lines, the usage text, connected-mode
// refusal of -do, the search for the top unit in a library that zorak analysed, the progress
// display and the test kit's stop on a failed analysis.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "HostileInputs.h"
#include "LibraryCheck.h"
#include "MaxelTestKit.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using maxeltest::MaxelPath;
using maxeltest::RunIn;

const char *const kNote = "Note: Use -h for help on options\n";

struct BadLine {
    std::vector<std::string> args;
    std::string messages; // after the banner; the note follows unless noted
    bool withNote = true;
};

TEST(MaxelCommandLine, BadLinesReportExactlyEndWithStatusOneAndReadNoLibrary)
{
    const std::string unknownUnit =
        "Error: Invalid time unit. 'nsps'. Valid units are (fs, ps, ns, us, ms, sec, min, hr)\n";
    const std::vector<BadLine> cases = {
        {{"-ini"}, "Error: in command line: Missing ini-file name after -ini\n"},
        {{"top", "-work"}, "Error: in command line: Missing library name after -work\n"},
        {{"top", "-do"}, "Error: in command line: Missing argument for -do\n"},
        {{"top", "-coverage"}, "Error: in command line: Missing argument for -coverage\n"},
        {{"top", "-coverageini"}, "Error: in command line: Missing argument for -coverageini\n"},
        {{"top", "-list"}, "Error: in command line: Missing argument for -list\n"},
        {{"top", "-noaccel"}, "Error: in command line: Missing argument for -noaccel\n"},
        {{"top", "-nowarn"}, "Error: in command line: Missing argument for -nowarn\n"},
        {{"top", "-nowarnmsg"}, "Error: in command line: Missing argument for -nowarnmsg\n"},
        {{"top", "-breakon"}, "Error: in command line: Missing argument for -breakon\n"},
        {{"top", "-stdin"}, "Error: in command line: Missing file-name after -stdin\n"},
        {{"top", "-stdout"}, "Error: in command line: Missing file-name after -stdout\n"},
        {{"top", "-t"}, "Error: in command line: Missing time after -t\n"},
        {{"top", "-iterlimit"}, "Error: in command line: Missing numeric after -iterlimit\n"},
        {{"-iterlimit", "x", "top"}, "Error: in command line: Missing numeric after -iterlimit\n"},
        {{"top", "-r"}, "Error: in command line: Missing time after -r\n"},
        {{"top", "-sdfmax"}, "Error: in command line: Mising sdf specification\n"},
        {{"-bogus", "top"}, "Error: in command line: Unknown option '-bogus'\n"},
        {{"-.z", "top"}, "Error: in command line: Unknown option '-.z'\n"},
        {{"-hx", "top"}, "Error: in command line: Unknown option '-hx'\n"},
        {{"-noaccel", "vhdl", "top"},
         "Error: Unknown acceleration option 'vhdl' given for -noaccel\n"
         "       Valid values are 1164, std_logic_arith, numeric_bit, numeric_std, vital or "
         "ALL\n"},
        {{"-nowarn", "ieee", "top"},
         "Error: Unknown package 'ieee' given for -nowarn\n"
         "        Valid values are numeric_bit, numeric_std or ALL\n"},
        {{"-breakon", "fatal", "top"},
         "Error: Unknown severity type 'fatal' given for -breakon\n"
         "        Valid values are NOTE, WARNING, ERROR or FAILURE\n"},
        {{"-r", "5ps", "top"},
         "Error: in command line: Bad resolution multiplier. Must be 1 or 10 or 100\n"},
        {{"-r", "10NS", "top"},
         "Error: in command line: Unrecognized time unit 'NS'. Must be one of fs, ps, ns, us, "
         "ms, etc.\n"},
        {{"-r", "10", "top"},
         "Error: in command line: Unrecognized time unit ''. Must be one of fs, ps, ns, us, ms, "
         "etc.\n"},
        {{"-r", "10 ns ps", "top"},
         "Error: in command line: Unrecognized time unit 'ns ps'. Must be one of fs, ps, ns, "
         "us, ms, etc.\n"},
        {{"-t", "0", "top"}, "Error Parsing command line -- Time must be > 0.\n", false},
        {{"-t", "-5ns", "top"}, "Error Parsing command line -- Time must be > 0.\n", false},
        {{"-t", "10nsps", "top"},
         unknownUnit + "Error Parsing command line -- Time must be > 0.\n",
         false},
        // The stop time is shown where it stands and rounded once the resolution is final:
        // 400 ps is 0 ns.
        {{"-t", "400ps", "-r", "1ns", "top"},
         "Maximum Simulation Time: 400 ps\nSimulation Resolution: 1 ns\n"
         "Error Parsing command line -- Time must be > 0.\n",
         false},
        {{"-p"}, "Error: in command line: Too few arguments\n"},
        {{"top", "other"}, "Error: in command line: Too many arguments\n\ttop other\n"},
        {{"a", "-p", "b", "c"}, "Error: in command line: Too many arguments\n\ta b c\n"},
        {{"-gwidth", "8", "top"},
         "Error: in command line: Bad generic specification. Must be -gName=Value with no "
         "spaces\n"},
        {{"top", "-G"},
         "Error: in command line: Bad generic specification. Must be -GName=Value with no "
         "spaces\n"},
        {{"-sdfx", "f.sdf", "top"},
         "Error: in command line: Bad sdf type (expecting min, typ, max or nothing\n"},
        {{"-sdf", "/u0=", "top"},
         "Error: in command line: Bad sdf specification. Expecting InstancePath=FileName\n"},
        {{"-stdin", "missing.txt", "top"},
         "Error: Could not open file 'missing.txt' for reading\n"},
    };
    for (const BadLine &bad : cases) {
        korvantest::TempDir dir;
        const maxeltest::Run run = RunIn(dir.Path(), MaxelPath(), bad.args);
        std::string line;
        for (const std::string &arg : bad.args)
            line += arg + " ";
        EXPECT_EQ(run.status, 1) << line;
        EXPECT_EQ(run.output, "<banner>\n" + bad.messages + (bad.withNote ? kNote : "")) << line;
        EXPECT_FALSE(fs::exists(dir.File("work.kvl"))) << line;
    }
}

TEST(MaxelCommandLine, UsageTextItsBatchLinesAndItsStatus)
{
    korvantest::TempDir dir;
    const maxeltest::Run bare = RunIn(dir.Path(), MaxelPath(), {});
    EXPECT_EQ(bare.status, 1);
    const std::string prefix = "<banner>\n";
    ASSERT_EQ(bare.output.compare(0, prefix.size(), prefix), 0);
    const std::string usage = bare.output.substr(prefix.size());
    korvantest::ExpectGolden(usage, KORVAN_FIXTURES "/Maxel/usage.txt");

    // Connected mode leaves out the five lines of the options that only batch runs read.
    std::string connected = usage;
    const std::string::size_type first = connected.find("    -ini filename");
    const std::string::size_type after = connected.find("    -r resolution");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(after, std::string::npos);
    connected.erase(first, after - first);

    struct Case {
        std::vector<std::string> args;
        const std::string &expected;
    };
    for (const Case &c : {Case{{"-h", "top"}, usage}, Case{{"-hello"}, usage},
                          Case{{"-HELP", "a", "b"}, usage}, Case{{"-h", "-xi-"}, usage},
                          Case{{"-xi-", "-h"}, connected}, Case{{"-xi-", "-help"}, connected}}) {
        const maxeltest::Run run = RunIn(dir.Path(), MaxelPath(), c.args);
        EXPECT_EQ(run.status, 0) << c.args[0];
        EXPECT_EQ(run.output, prefix + c.expected) << c.args[0];
    }
    EXPECT_FALSE(fs::exists(dir.File("work.kvl")));
}

TEST(MaxelCommandLine, SilentOptionsAndTheConnectedModeRefusal)
{
    korvantest::TempDir dir;
    struct Case {
        std::vector<std::string> args;
        std::string output;
    };
    const std::vector<Case> cases = {
        // -S silences the banner like -s, also as the value of another option.
        {{"-S", "-p"}, std::string("Error: in command line: Too few arguments\n") + kNote},
        {{"-work", "-s"}, std::string("Error: in command line: Too few arguments\n") + kNote},
        {{"-s", "-xi-", "-do", "x.do", "top"},
         "Error: CSVHE0049: Option -do is not valid when maxel is in interactive mode\n"},
    };
    for (const Case &c : cases) {
        const maxeltest::Run run = RunIn(dir.Path(), MaxelPath(), c.args);
        EXPECT_EQ(run.status, 1) << c.args[1];
        EXPECT_EQ(run.output, c.output) << c.args[1];
    }
    EXPECT_FALSE(fs::exists(dir.File("work.kvl")));
}

// A run ended by a fatal signal reports the simulator's abnormal termination with the maker's
// address, then ends by that signal.
TEST(MaxelCommandLine, AFatalSignalIsReportedBeforeTheEnd)
{
    korvantest::TempDir dir;
    // The run waits in a read of an ini pipe whose writer (the test, which holds it open for
    // reading and writing so that its own open does not wait) writes nothing.
    ASSERT_EQ(mkfifo(dir.File("pipe.ini").c_str(), 0600), 0);
    const int writer = open(dir.File("pipe.ini").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    korvantest::StartedProgram maxel({MaxelPath(), "-s", "-ini", "pipe.ini", "top"}, dir.Path());
    const std::string waitChannel = "/proc/" + std::to_string(maxel.Pid()) + "/wchan";
    // The kernel function is pipe_read or, in newer kernels, anon_pipe_read.
    const auto reading = [&] { return korvantest::ReadFile(waitChannel).ends_with("pipe_read"); };
    for (int tries = 0; tries < 1000 && !reading(); ++tries)
        EXPECT_FALSE(maxel.WaitForEnd(10));
    ASSERT_TRUE(reading()) << korvantest::ReadFile(waitChannel);
    ASSERT_EQ(kill(maxel.Pid(), SIGSEGV), 0);
    close(writer);
    EXPECT_EQ(maxel.Wait(30), -SIGSEGV);
    const std::string report = "\nFatal Error: Simulator terminated abnormally. Unknown reason.\n"
                               "Please report this problem to ";
    EXPECT_EQ(maxel.Output().substr(0, report.size()), report) << maxel.Output();
    EXPECT_EQ(maxel.Output().find('\n', report.size()) + 1, maxel.Output().size());
}

// A library with a package, an entity with two architectures, an entity without one and a
// configuration, analysed by zorak.
class MaxelTopUnit : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(korvantest::WriteFile(m_dir.File("top.vhd"),
                                          "package p is\nend package p;\n"
                                          "entity top is\n  generic (w : integer := 1);\nend "
                                          "entity top;\n"
                                          "architecture a1 of top is\nbegin\nend a1;\n"
                                          "architecture a2 of top is\nbegin\nend a2;\n"
                                          "entity lone is\nend lone;\n"
                                          "configuration c of top is\n  for a1\n  end for;\nend "
                                          "c;\n"));
        ASSERT_TRUE(maxeltest::AnalysedIn(m_dir.Path(), {"top.vhd"}));
    }

    korvantest::TempDir m_dir;
};

TEST_F(MaxelTopUnit, NamesFindTheirUnitOrSayWhyNot)
{
    const std::string stopped = "Simulation stopped at: 0 ps\n";
    const std::string abort = "1 error(s) occurred, Aborting simulation...\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string messages;
    };
    const std::vector<Case> cases = {
        {{"top.vhd"}, 0, stopped},
        {{"TOP"}, 0, stopped},
        {{"top(a1)"}, 0, stopped},
        {{"-gw=5", "top"}, 0, stopped},
        {{"-gfoo=1", "top"},
         0,
         "Warning: CSVHE0048: Bad generic specification '-gfoo=1', no such generic or duplicate "
         "specification. Ignored\n" +
             stopped},
        {{"c"}, 0, stopped},
        {{"p"},
         1,
         "Error: CSVHEL0002: work.kvl: Design unit 'p' is must be an entity or architecture or "
         "configuration\n" +
             abort},
        {{"lone"}, 1, "Error: CSVHEL0003: work.kvl: Entity 'lone' has no architectures\n" + abort},
        {{"nothere"},
         1,
         "Error: CSVHEL0004: work.kvl: Can't find design unit 'nothere' in library 'work'\n" +
             abort},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args{"-s"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const maxeltest::Run run = RunIn(m_dir.Path(), MaxelPath(), args);
        EXPECT_EQ(run.status, c.status) << c.args[0];
        EXPECT_EQ(run.output, c.messages) << c.args[0];
    }
}

TEST_F(MaxelTopUnit, AnEntityStandsForItsLastArchitectureAndAConfigurationForItsOwn)
{
    struct Case {
        std::string unit, architectureRead;
    };
    const std::vector<Case> cases = {
        {"top", "Reading  work.kvl/top/_a2.var\n"},
        {"top(a1)", "Reading  work.kvl/top/_a1.var\n"},
        {"c", "Reading  work.kvl/c/prim.var\nReading  work.kvl/top/_a1.var\n"},
    };
    for (const Case &c : cases) {
        const maxeltest::Run run = RunIn(m_dir.Path(), MaxelPath(), {c.unit});
        EXPECT_EQ(run.status, 0) << c.unit;
        EXPECT_NE(run.output.find(c.architectureRead), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("Simulation stopped at: 0 ps\n"), std::string::npos)
            << run.output;
    }
}

TEST(MaxelExport, TheHiddenExportOptionWritesTheArchitectureBeforeAndAfterSpecialisation)
{
    korvantest::TempDir dir;
    ASSERT_TRUE(korvantest::WriteFile(dir.File("gen.vhd"),
                                      "entity gen is\n  generic (n : integer := 2);\nend gen;\n"
                                      "architecture a of gen is\nbegin\n"
                                      "  g : for i in 1 to n generate\n"
                                      "    signal s : bit;\n  begin\n  end generate g;\n"
                                      "end a;\n"));
    ASSERT_TRUE(maxeltest::AnalysedIn(dir.Path(), {"gen.vhd"}));
    const maxeltest::Run run = RunIn(dir.Path(), MaxelPath(), {"-s", "-.ex", "-gn=3", "gen"});
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string before = korvantest::ReadFile(dir.File("gen(a)-0.ext0"));
    const std::string after = korvantest::ReadFile(dir.File("gen(a)-0.ext"));
    EXPECT_NE(before.find("g:FOR i IN 1 TO n GENERATE"), std::string::npos) << before;
    EXPECT_EQ(before.find("BLOCK"), std::string::npos) << before;
    // The generic's value is its default now, and the generate is one block an iteration.
    EXPECT_NE(after.find("n:IN integer := 3"), std::string::npos) << after;
    EXPECT_EQ(after.find("GENERATE"), std::string::npos) << after;
    const size_t first = after.find("g(1):BLOCK");
    const size_t second = after.find("g(2):BLOCK");
    const size_t third = after.find("g(3):BLOCK");
    EXPECT_TRUE(first < second && second < third && third != std::string::npos) << after;
}

TEST_F(MaxelTopUnit, LibrarySetUpErrorsStopTheRunBeforeAnyUnitIsRead)
{
    struct Case {
        std::vector<std::string> args;
        std::string output;
    };
    const std::vector<Case> cases = {
        // A fatal report ends the run through the batch exit function.
        {{"-s", "-work", "1bad", "top"},
         "Error: CSLIB0016: Logical library name '1bad' supplied with -work is not a legal VHDL "
         "normal identifier\n"
         "Note: CSLIB0017: Try using the korvan.ini file or the Pelorin workspace file to specify "
         "library mappings\n"},
        {{"-s", "-ini", "none.ini", "top"},
         "Error: CSLIB0014: Could not to open file 'none.ini' for reading\n"
         "1 error(s) occurred, Aborting simulation...\n"},
    };
    for (const Case &c : cases) {
        const maxeltest::Run run = RunIn(m_dir.Path(), MaxelPath(), c.args);
        EXPECT_EQ(run.status, 1) << c.args[1];
        EXPECT_EQ(run.output, c.output) << c.args[1];
    }
}

// Each file maxel reads by name, given as each hostile input (korvantest::MakeHostileInputs):
// one that cannot be opened gets the option's own "could not open" message and status 1, one
// that reads as empty (a FIFO without a writer among them, which must not block) what an
// empty file gives; never a signal, a hang or an uncaught exception. "@" stands for the name.
TEST_F(MaxelTopUnit, HostileFilesWhereAFileIsReadGiveTheirMessageAndStatus)
{
    const std::vector<korvantest::HostileInput> inputs = korvantest::MakeHostileInputs(m_dir);
    const std::string abort = "1 error(s) occurred, Aborting simulation...\n";
    const std::string stopped = "Simulation stopped at: 0 ps\n";
    struct Outcome {
        int status;
        std::string output;
    };
    struct Reader {
        std::vector<std::string> args;
        Outcome cannotOpen, empty;
        std::vector<std::pair<std::string, Outcome>> byName = {}; // where an input differs
    };
    const std::vector<Reader> readers = {
        {{"-stdin", "@", "top"},
         {1, "Error: Could not open file '@' for reading\n" + std::string(kNote)},
         {0, stopped}},
        {{"-ini", "@", "top"},
         {1, "Error: CSLIB0014: Could not to open file '@' for reading\n" + abort},
         {0, stopped}},
        {{"-do", "@", "top"},
         {1, "Error: CSCM0001: @: Could not open file for reading\n" + abort},
         {0, stopped}},
        {{"-coverage", "c.db", "-coverageini", "@", "top"},
         {1, stopped + "Error: CSVHCV0007: Could not open coverage ini file '@'\n" + abort},
         {0, stopped +
                 "Note: CSVHCV0008: Reading global exception file '@' for initializing coverage "
                 "database\nNote: CSVHCV0009: Global exceptions is read in only when coverage "
                 "database is being created\n"}},
        {{"-sdf", "@", "top"},
         {1, "Error: CSSDF0004: '@': Could not open file for reading\n" + abort},
         {1, "Error: CSSDF0005: @: (line 1): parse error, unexpected $, expecting '('\n" + abort}},
        // The database: a missing one is made (through the dangling link), a damaged one is
        // left as it is, one that may not be written is not read.
        {{"-coverage", "@", "top"},
         {1, stopped + "Error: CSVHCV0000: Could not open file '@' for 'reading'\n" + abort},
         {1,
          stopped + "Error: CSVHCV0002: Could not read file '@'. Reason 'CSSRCCOVERAGE_VERSION "
                    "mismatch. Expecting version > 0 && <= 1, got 0'\n" + abort},
         {{"gone.in", {0, stopped}},
          {"unreadable.in",
           {1, stopped + "Error: CSVHCV0000: Could not open file '@' for 'writing'\n" + abort}}}},
    };
    for (const korvantest::HostileInput &input : inputs) {
        for (const Reader &reader : readers) {
            std::vector<std::string> args{"-s"};
            for (const std::string &arg : reader.args)
                args.push_back(arg == "@" ? input.name : arg);
            SCOPED_TRACE(std::string(input.kind) + ": " + reader.args[0]);
            std::filesystem::remove(m_dir.File("c.db"));
            Outcome expected = input.readsEmpty ? reader.empty : reader.cannotOpen;
            for (const auto &[name, outcome] : reader.byName) {
                if (name == input.name)
                    expected = outcome;
            }
            std::string output = expected.output;
            for (size_t at; (at = output.find('@')) != std::string::npos;)
                output.replace(at, 1, input.name);
            const maxeltest::Run run = RunIn(m_dir.Path(), MaxelPath(), args);
            EXPECT_EQ(run.status, expected.status);
            EXPECT_EQ(run.output, output);
        }
    }
}

// A design's FILE_OPEN in read mode of each hostile input: a folder, a file that may not be
// read and a missing file are refused with their status (LRM 93 3.4.1), an empty file and a
// FIFO without a writer open and read as empty; the run goes on and ends normally.
TEST_F(MaxelTopUnit, FileOpenOfHostileFilesGivesItsStatus)
{
    ASSERT_FALSE(korvantest::MakeHostileInputs(m_dir).empty());
    ASSERT_TRUE(korvantest::WriteFile(m_dir.File("rd.vhd"),
                                      "use std.textio.all;\nentity rd is\nend rd;\n"
                                      "architecture a of rd is\nbegin\n  process\n"
                                      "    procedure try(name : string) is\n"
                                      "      file f : text;\n      variable st : file_open_status;\n"
                                      "      variable l : line;\n      variable n : natural := 0;\n"
                                      "    begin\n      file_open(st, f, name, read_mode);\n"
                                      "      if st = open_ok then\n"
                                      "        while not endfile(f) loop\n"
                                      "          readline(f, l);\n          n := n + 1;\n"
                                      "        end loop;\n        file_close(f);\n      end if;\n"
                                      "      report name & ' ' & file_open_status'image(st) & ' ' & "
                                      "integer'image(n);\n    end procedure;\n  begin\n"
                                      "    try(\"folder.in\");\n    try(\"empty.in\");\n"
                                      "    try(\"fifo.in\");\n    try(\"gone.in\");\n"
                                      "    try(\"unreadable.in\");\n    wait;\n  end process;\n"
                                      "end a;\n"));
    ASSERT_TRUE(maxeltest::AnalysedIn(m_dir.Path(), {"rd.vhd"}));
    const maxeltest::Run run = RunIn(m_dir.Path(), MaxelPath(), {"-s", "rd"});
    EXPECT_EQ(run.status, 0) << run.output;
    // Where the tests run as root the unreadable file is not made: it is then missing.
    const bool root = geteuid() == 0;
    for (const std::string line :
         {"folder.in mode_error 0", "empty.in open_ok 0", "fifo.in open_ok 0",
          "gone.in name_error 0",
          root ? "unreadable.in name_error 0" : "unreadable.in mode_error 0"})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
}

// -t is read and shown in the resolution in force where it stands; a later -r rounds it when
// the run starts, and the run says so.
TEST_F(MaxelTopUnit, AStopTimeIsRoundedOnlyAtTheStartAndSaysSo)
{
    const maxeltest::Run run =
        RunIn(m_dir.Path(), MaxelPath(), {"-p", "-t", "55ns", "-r", "10ns", "top"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Maximum Simulation Time: 55 ns\nSimulation Resolution: 10 ns\n"
                              "Note: Maximum Simulation Time rounded to 60 ns at the resolution "
                              "of 10 ns\n"),
              std::string::npos)
        << run.output;
}

// SDF files are read before the design: a file that cannot be read or is rejected stops the
// run with its messages before any unit is read; a file that is read is annotated after
// elaboration, and instances or cells it names that the design lacks are errors.
TEST_F(MaxelTopUnit, SdfFilesAreReadAndTheirErrorsStopTheRun)
{
    ASSERT_TRUE(korvantest::WriteFile(m_dir.File("bad.sdf"),
                                      "(DELAYFILE (SDFVERSION \"3.0\")\n"
                                      "  (CELL (CELLTYPE \"inv\") (INSTANCE u1)\n"
                                      "    (DELAY (ABSOLUTE (IOPATH a y (1) (2) (3) (4) (5) (6) "
                                      "(7)))))\n"
                                      "  (CELL (CELLTYPE \"inv\") (INSTANCE u1) (DELAY (IOPATH "
                                      "a y (1))))\n)\n"));
    ASSERT_TRUE(korvantest::WriteFile(m_dir.File("good.sdf"),
                                      "(DELAYFILE (SDFVERSION \"3.0\") (CELL (CELLTYPE \"inv\") "
                                      "(INSTANCE u1)))\n"));
    struct Case {
        std::vector<std::string> args;
        std::string output;
    };
    const std::vector<Case> cases = {
        {{"-sdftyp", "bad.sdf", "top"},
         "Reading SDF file bad.sdf...\n"
         "Error: CSSDF0005: bad.sdf: (line 3): Wrong number of rvalues specified (7). Expecting "
         "1, 2, 3, 4, 5, 6, 10, 11 or 12 values\n"
         "Error: CSSDF0005: bad.sdf: (line 4): parse error, unexpected IOPATH\n"
         "2 error(s) occurred, Aborting simulation...\n"},
        {{"-sdfmin", "/u0=none.sdf", "top"},
         "Error: CSSDF0004: 'none.sdf': Could not open file for reading\n"
         "1 error(s) occurred, Aborting simulation...\n"},
        {{"-sdfmin", "/u0=good.sdf", "-sdf", "./good.sdf", "top"},
         "Reading SDF file good.sdf...\nReading SDF file good.sdf...\n"
         "Library 'work'\t\t==> work.kvl\nReading  work.kvl/top/prim.var\n"
         "Reading  work.kvl/top/_a2.var\n"
         "Error: CSSDF0009: Could not find instance '/u0' for SDF annotation (Note: SDF "
         "Instance names are case-sensitive and the VHDL compiler converts ordinary VHDL "
         "instance names to lower case)\n"
         "Annotating SDF good.sdf on to Instance :top...\n"
         "Error: CSSDF0010: good.sdf: Could not find instance 'u1' of cell 'inv'\n"
         "\t# of Signals       = 0\n\t# of Components    = 0\n\t# of Processes     = 0\n"
         "2 error(s) occurred, Aborting simulation...\n"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = {"-p"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const maxeltest::Run run = RunIn(m_dir.Path(), MaxelPath(), args);
        EXPECT_EQ(run.status, 1) << c.args[1];
        EXPECT_EQ(run.output.substr(run.output.find('\n') + 1), c.output) << c.args[1];
    }
}

// A batch run leaves its design allocated when the process ends; what the run wrote is whole
// all the same, however the run ended: a file of the design that it never closed, the -stdout
// file and the list, each up to its last line.
TEST(MaxelBatchEnd, EveryFileTheRunWroteIsWholeAfterTheProcessEnds)
{
    korvantest::TempDir dir;
    ASSERT_TRUE(korvantest::WriteFile(
        dir.File("writer.vhd"),
        "use std.textio.all;\nentity writer is\n  generic (stop : natural := 0);\nend writer;\n"
        "architecture a of writer is\n  signal count : natural := 0;\nbegin\n  process\n"
        "    file log : text open write_mode is \"log.txt\";\n    variable l : line;\n"
        "  begin\n    for i in 1 to 3000 loop\n      write(l, i);\n      writeline(log, l);\n"
        "      write(l, string'(\"out \"));\n      write(l, i);\n      writeline(output, l);\n"
        "      count <= i;\n      wait for 1 ns;\n    end loop;\n"
        "    assert stop = 0 report \"stopped\" severity failure;\n    wait;\n"
        "  end process;\nend a;\n"));
    ASSERT_TRUE(korvantest::WriteFile(dir.File("list.do"), "add list count\n"));
    ASSERT_TRUE(maxeltest::AnalysedIn(dir.Path(), {"writer.vhd"}));
    const auto lastLine = [](const std::string &text) {
        const size_t end = text.find_last_not_of('\n');
        const size_t start = text.rfind('\n', end);
        return end == std::string::npos ? text : text.substr(start + 1, end - start);
    };
    struct Case {
        const char *stop;
        int status;
    };
    for (const Case &c : {Case{"-gstop=0", 0}, Case{"-gstop=1", 1}}) {
        for (const char *file : {"log.txt", "out.txt", "out.lst"})
            fs::remove(dir.File(file));
        const maxeltest::Run run = RunIn(
            dir.Path(), MaxelPath(),
            {"-s", c.stop, "-stdout", "out.txt", "-do", "list.do", "-list", "out.lst", "writer"});
        EXPECT_EQ(run.status, c.status) << run.output;
        const std::string log = korvantest::ReadFile(dir.File("log.txt"));
        EXPECT_EQ(maxeltest::CountOf(log, "\n"), 3000u) << c.stop;
        EXPECT_EQ(lastLine(log), "3000") << c.stop;
        const std::string out = korvantest::ReadFile(dir.File("out.txt"));
        EXPECT_EQ(maxeltest::CountOf(out, "\n"), 3000u) << c.stop;
        EXPECT_EQ(lastLine(out), "out 3000") << c.stop;
        const std::string list = lastLine(korvantest::ReadFile(dir.File("out.lst")));
        EXPECT_EQ(list.substr(list.find_last_not_of(' ') - 3), "3000") << c.stop << "\n" << list;
    }
}

// The counter of examples/counter in an empty folder, as a designer runs it: analysed, then
// simulated for 200 ns with the list of tb.do. The golden list was checked by hand: reset at
// the first delta, counting from the edge at 25 ns, held at 7 while enable is low (86 to
// 116 ns), 15 at the edge at 195 ns; count follows two deltas after an edge (value, then
// the port through `count <= value`), in a column of INTEGER's 11 characters.
TEST(MaxelCounterRun, TheTestbenchListEqualsGolden)
{
    const std::string example = KORVAN_FIXTURES "/../../examples/counter/";
    korvantest::TempDir dir;
    for (const char *file : {"counter.vhd", "counter_tb.vhd", "tb.do"})
        ASSERT_TRUE(korvantest::WriteFile(dir.File(file), korvantest::ReadFile(example + file)));
    ASSERT_TRUE(maxeltest::AnalysedIn(dir.Path(), {"counter.vhd", "counter_tb.vhd"}));
    const maxeltest::Run run =
        RunIn(dir.Path(), MaxelPath(), {"-t", "200ns", "-do", "tb.do", "-list", "out.lst", "tb"});
    EXPECT_EQ(run.status, 0) << run.output;
    korvantest::ExpectGolden(korvantest::ReadFile(dir.File("out.lst")),
                             KORVAN_FIXTURES "/Maxel/counter_out.lst");
}

// The progress line writes "Time: <time>+<delta>", padded with blanks, and a carriage
// return now and then, as the run's pace allows: never the same twice. Cuts each
// such line out of output and answers the last one's text.
std::string CutProgress(std::string &output)
{
    std::string last;
    for (std::string::size_type at = 0; (at = output.find("Time: ", at)) != std::string::npos;) {
        const std::string::size_type end = output.find('\r', at);
        if (end != std::string::npos && output.find('\n', at) > end) {
            last = output.substr(at, end - at);
            last.erase(last.find_last_not_of(' ') + 1);
            output.erase(at, end + 1 - at);
        } else {
            at += 6;
        }
    }
    return last;
}

// Whether a progress line stands in the text: "Time: " at the start of a line or after a
// carriage return ("Elapsed Time: " is no progress line).
bool HasProgressLine(const std::string &text)
{
    for (std::string::size_type at = 0; (at = text.find("Time: ", at)) != std::string::npos;
         ++at) {
        if (at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r')
            return true;
    }
    return false;
}

// maxel with its error stream on a terminal (the slave of a pseudo-terminal) and its output
// in a file: the status, the output and all that the terminal received.
struct TerminalRun {
    int status;
    std::string output;
    std::string terminal;
};

TerminalRun RunWithErrorsOnTerminal(const std::string &directory,
                                    const std::vector<std::string> &args)
{
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return {-1, "openpty failed", ""};
    std::vector<std::string> line{MaxelPath()};
    line.insert(line.end(), args.begin(), args.end());
    const korvantest::ProgramResult result = korvantest::RunProgram(
        line,
        [&] {
            if (chdir(directory.c_str()) != 0)
                _exit(126);
            dup2(slave, 2);
        },
        60);
    close(slave);
    // The little that the run wrote waits in the terminal's buffer; with no slave left
    // open, the read that follows it fails instead of blocking.
    std::string terminal;
    char buffer[4096];
    for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;)
        terminal.append(buffer, static_cast<size_t>(got));
    close(master);
    return {result.status, result.output, terminal};
}

// The batch progress line shows the time in place on a terminal only, and never under -s.
// It ends on the time where the run stopped (the last cycle simulated when the design ran
// out of events, never the largest time; the stop time when -t cut the run short) and is
// blanked before the summary. Written into a file or a pipe with the other lines it would
// cut them: there it is left out, and every REPORT line stays whole.
TEST(MaxelProgress, OnATerminalOnlyAndNeverInsideAnotherLine)
{
    korvantest::TempDir dir;
    ASSERT_TRUE(korvantest::WriteFile(dir.File("ends.vhd"), "entity ends is\nend ends;\n"
                                                            "architecture a of ends is\n"
                                                            "  signal s : bit := '0';\n"
                                                            "begin\n"
                                                            "  process\n"
                                                            "  begin\n"
                                                            "    wait for 5 ns;\n"
                                                            "    report \"five\";\n"
                                                            "    s <= '1';\n"
                                                            "    wait;\n"
                                                            "  end process;\n"
                                                            "end a;\n"));
    ASSERT_TRUE(maxeltest::AnalysedIn(dir.Path(), {"ends.vhd"}));
    const std::string report = "REPORT: NOTE at 5 ns+0: five\n";
    struct Case {
        std::vector<std::string> args;
        const char *progress; // the last "Time: " text on the terminal; "" for none
    };
    const std::vector<Case> cases = {
        {{"ends"}, "Time: 5 ns+1"},
        {{"-t", "1us", "ends"}, "Time: 1 us+0"},
        {{"-t", "3ns", "ends"}, "Time: 3 ns+0"},
        {{"-s", "ends"}, ""},
        {{"-p", "ends"}, ""},
    };
    for (const Case &c : cases) {
        const TerminalRun run = RunWithErrorsOnTerminal(dir.Path(), c.args);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_FALSE(HasProgressLine(run.output)) << run.output;
        std::string terminal = run.terminal;
        const std::string last = CutProgress(terminal);
        EXPECT_EQ(last, c.progress) << c.args[0];
        // Only the blanks that cleared the line are left on the terminal.
        EXPECT_EQ(terminal.find_first_not_of(" \r"), std::string::npos) << run.terminal;
        if (*c.progress)
            EXPECT_EQ(run.terminal.back(), '\r');
        const bool stopsBeforeTheReport = c.args.size() > 1 && c.args[1] == "3ns";
        EXPECT_EQ(run.output.find(report) != std::string::npos, !stopsBeforeTheReport)
            << run.output;
    }
    // Both streams into one file, as in a CI log: no progress line at all.
    const maxeltest::Run piped = RunIn(dir.Path(), MaxelPath(), {"ends"});
    EXPECT_EQ(piped.status, 0) << piped.output;
    EXPECT_FALSE(HasProgressLine(piped.output)) << piped.output;
    EXPECT_NE(piped.output.find("\n" + report), std::string::npos) << piped.output;
}

// A test that runs a design analyses it first through the kit: an analysis that fails must
// stop the test with zorak's own messages, not let it run a library without the design.
TEST(MaxelTestKit, AFailedAnalysisIsAFailureThatCarriesZoraksMessages)
{
    korvantest::TempDir dir;
    ASSERT_TRUE(korvantest::WriteFile(dir.File("good.vhd"), "entity good is\nend good;\n"));
    ASSERT_TRUE(korvantest::WriteFile(dir.File("bad.vhd"), "entity bad is\nend bad;\n"
                                                           "architecture a of bad is\n"
                                                           "  signal s : no_such_type;\n"
                                                           "begin\nend a;\n"));
    EXPECT_TRUE(maxeltest::AnalysedIn(dir.Path(), {"good.vhd"}));
    const ::testing::AssertionResult bad = maxeltest::AnalysedIn(dir.Path(), {"bad.vhd"});
    EXPECT_FALSE(bad);
    const std::string message = bad.message();
    EXPECT_NE(message.find("the analysis failed with status 1:"), std::string::npos) << message;
    EXPECT_NE(message.find("bad.vhd: (line 4): "), std::string::npos) << message;
}

} // namespace
