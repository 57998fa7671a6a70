// Type, object, interface and subprogram declarations analysed by the zorak program: the
// diagnostics of small design files, exactly, and what a clean file leaves in the library.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "LibraryCheck.h"
#include "TestSupport.h"
#include "ZorakProgramPath.h"

namespace {

// One zorak run, reduced to what the cases compare: the exit status and the report lines,
// rewritten into the short form.
struct Run {
    // This is the value StartedProgram::Wait returns for the run.
    int status;
    std::string reports; // "<code> <line>: <text>" a line, in the order reported
};

// Runs zorak (with extra options) on t.vhd holding text, then u.vhd holding second when it
// is given; the report lines as "CODE N: text" for t.vhd and "CODE u.vhd N: text" for u.vhd,
// leaving out the summary's skipped-files report.
Run Analyse(const std::string &text, const std::vector<std::string> &options = {},
            const std::string &second = "")
{
    // Every call gets a new temporary directory. The program is started there too, so the bare
    // names t.vhd and u.vhd on its command line refer to the files written into it.
    korvantest::TempDir dir;
    // EXPECT is used rather than ASSERT because ASSERT cannot be used in a function that returns a
    // value. A failed write is recorded, and the run still proceeds.
    EXPECT_TRUE(korvantest::WriteFile(dir.File("t.vhd"), text));
    std::vector<std::string> args{zorakkit::ZorakProgramPath()};
    // Options are placed before the file names, after the program path.
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("t.vhd");
    // u.vhd is written and named only when second is non-empty, and it always comes after t.vhd on
    // the command line. An empty second file therefore cannot be tested.
    if (!second.empty()) {
        EXPECT_TRUE(korvantest::WriteFile(dir.File("u.vhd"), second));
        args.push_back("u.vhd");
    }
    korvantest::StartedProgram program(args, dir.Path());
    const int status = program.Wait(60);
    // The captures are the code, the file name, the line number and the message text. The regex is
    // static, so it is compiled once for all calls.
    static const std::regex located(R"(^(?:Error|Warning): (\w+): (\S+): \(line (\d+)\): (.*)$)");
    std::istringstream output(program.Output());
    std::string reports;
    for (std::string line; std::getline(output, line);) {
        // Only lines starting with "Error: " or "Warning: " count. Any line containing CSVHDL0265
        // anywhere is dropped as well.
        const bool report = line.rfind("Error: ", 0) == 0 || line.rfind("Warning: ", 0) == 0;
        if (!report || line.find("CSVHDL0265") != std::string::npos)
            continue;
        std::smatch match;
        // A report line without a file and line position does not match the regex and is kept
        // unchanged.
        if (!std::regex_match(line, match, located)) {
            reports += line + "\n";
            continue;
        }
        const std::string file = match[2] == "t.vhd" ? "" : match[2].str() + " ";
        reports += match[1].str() + " " + file + match[3].str() + ": " + match[4].str() + "\n";
    }
    return {status, reports};
}

std::string Package(const std::string &declarations)
{
    return "package p is\n" + declarations + "end package p;\n";
}

// The fields are given in the order what, text, reports, options, second. options and second
// default to empty, so most rows give only the first three.
struct Case {
    const char *what;
    std::string text;
    std::string reports;
    std::vector<std::string> options = {};
    std::string second = {}; // a second design file analysed after the first
};

// Each case runs as its own zorak invocation with its own files. The exit status is expected to be
// 1 exactly when some report is expected, and 0 otherwise.
void ExpectReports(const Case cases[], size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.what);
        const Run run = Analyse(c.text, c.options, c.second);
        EXPECT_EQ(run.reports, c.reports);
        // Every report of these cases is an error, which fails the run.
        EXPECT_EQ(run.status, c.reports.empty() ? 0 : 1);
    }
}

TEST(Declarations, TypeDefinitionsAndTheirErrors)
{
    const Case cases[] = {
        {"a repeated enumeration literal",
         Package("  type c is (red, green, red);\n  signal s : c;\n"),
         "CSVHDL0015 2: Enumeration literal 'red' already seen for this type\n"},
        {"an incomplete type completed by a record that an access type designates",
         Package("  type cell;\n  type link is access cell;\n"
                 "  type cell is record\n    next_cell : link;\n    value : bit;\n"
                 "  end record;\n  type table is array (natural range <>) of bit;\n"),
         ""},
        {"an incomplete type never completed",
         Package("  type cell;\n  type link is access cell;\n"),
         "CSVHDL0212 4: No type definition for incomplete type 'cell' given\n"},
        {"an incomplete type completed as a file type",
         Package("  type t;\n  type t is file of integer;\n"),
         "CSVHDL0037 3: Use of 't' (previously an INCOMPLETE type) as a FILE type is illegal\n"
         "CSVHDL0212 4: No type definition for incomplete type 't' given\n"},
        {"a type declared twice", Package("  type t is (a);\n  type t is (b);\n"),
         "CSVHDL0014 3: Identifier 't' already declared in this declarative region\n"},
        {"files of an access type, of a two-dimensional array, and an access to a file",
         Package("  type a is access integer;\n  type fa is file of a;\n"
                 "  type m is array (natural range <>, natural range <>) of bit;\n"
                 "  type fm is file of m;\n  type fi is file of integer;\n"
                 "  type af is access fi;\n"),
         "CSVHDL0036 3: Can't make FILE OF 'a' because it 'a' has a reference to an 'ACCESS' "
         "type\n"
         "CSVHDL0038 5: A FILE of a array type must be one-dimensional\n"
         "CSVHDL0033 7: Can't use FILE type 'fi' to make an ACCESS type\n"},
        {"record elements of the record itself, unconstrained and incomplete",
         Package("  type i;\n  type pi is access i;\n  type i is (x);\n"
                 "  type r is record\n    a : r;\n    b : bit_vector;\n    c : integer;\n"
                 "  end record;\n"
                 "  type q;\n  type r2 is record\n    d : q;\n  end record;\n"),
         "CSVHDL0040 6: 'a', a recursive record field definition not allowed\n"
         "CSVHDL0046 7: Type bit_vector is unconstrained. can't declare a "
         "VARIABLE/SIGNAL/RECORD-element of such a type here\n"
         "CSVHDL0039 12: Record fields can't be of an INCOMPLETE type 'q'\n"
         "CSVHDL0212 14: No type definition for incomplete type 'q' given\n"},
        {"unconstrained arrays of an unconstrained element and over a real index",
         Package("  type a is array (natural range <>) of bit_vector;\n"
                 "  type b is array (real range <>) of bit;\n"),
         "CSVHDL0025 2: Type 'bit_vector' is not an constrained array type.\n"
         "CSVHDL0022 3: Bad range type. Type 'real' is not a discrete (enumeration or integer) "
         "type\n"},
        {"resolution functions chosen by their profile",
         Package(
             "  function pick (v : bit_vector) return bit;\n"
             "  function two (a, b : bit_vector) return bit;\n"
             "  subtype rbit is pick bit;\n  signal g : rbit bus;\n  signal h : pick bit;\n"
             "  subtype r2 is two bit;\n  type ptr is access bit;\n  subtype rp is pick ptr;\n"),
         "CSVHDL0151 7: Bad resolution function 'two'. 0 functions match the required "
         "parameter profile\n"
         "CSVHDL0023 9: Resolution functions not allowed for FILE or ACCESS types\n"},
        {"a type where a resolution function stands",
         Package("  subtype s is bit bit;\n  signal x : s;\n"),
         "CSVHDL0152 2: Bad resolution function/type 'bit'. It is not a function/type\n"},
    };
    ExpectReports(cases, std::size(cases));
}

TEST(Declarations, ObjectDeclarationsAndTheirErrors)
{
    const std::string entity = "entity e is\nend e;\narchitecture a of e is\n";
    const Case cases[] = {
        {"a deferred constant never completed",
         Package("  constant k : integer;\n") + "package body p is\nend package body p;\n",
         "CSVHDL0278 5: Deferred constant 'k' is never assigned a value\n"},
        {"a constant without value in an architecture",
         entity + "  constant k : integer;\nbegin\nend a;\n",
         "CSVHDL0041 4: Missing initializer. A deferred constant is only allowed in a package "
         "declaration\n"},
        {"signals of an access type, of an unconstrained type, and an unresolved bus",
         Package("  type a is access integer;\n  signal s1 : a;\n  signal s2 : bit_vector;\n"
                 "  signal s3, s4 : bit bus;\n"),
         "CSVHDL0042 3: Illegal type 'a' for a CONSTANT/SIGNAL declaration. Type contains "
         "FILE/ACCESS types\n"
         "CSVHDL0046 4: Type bit_vector is unconstrained. can't declare a "
         "VARIABLE/SIGNAL/RECORD-element of such a type here\n"
         "CSVHDL0045 5: Type 'bit' involved in a guarded signal must be a resolved signal\n"},
        {"variables: unshared in a package, unconstrained, of an access type",
         Package("  type a is access integer;\n  shared variable v1 : a;\n"
                 "  variable v2 : integer;\n  shared variable v3 : bit_vector;\n"),
         "CSVHDL0268 4: VARIABLE declarations outside subprograms and processes must be "
         "SHARED\n"
         "CSVHDL0046 5: Type bit_vector is unconstrained. can't declare a "
         "VARIABLE/SIGNAL/RECORD-element of such a type here\n"},
        {"a shared variable in a subprogram",
         Package("  procedure q;\n") +
             "package body p is\n  procedure q is\n    shared variable v4 : integer;\n"
             "  begin\n  end q;\nend package body p;\n",
         "CSVHDL0267 6: SHARED variables are not allowed in subprograms and processes\n"},
        {"a file of a type that is no file type", Package("  file f : integer;\n"),
         "CSVHDL0054 2: 'integer' is not a FILE type\n"},
        {"a file in the VHDL-87 form without -87",
         Package("  type ft is file of integer;\n  file f : ft is out \"name\";\n"),
         "CSVHDL0270 3: Invalid FILE declaration for VHDL'93. Try using -87 flag to allow this "
         "form\n"},
        {"a file in the VHDL-87 form with -87",
         Package("  type ft is file of integer;\n  file f : ft is out \"name\";\n"),
         "",
         {"-87"}},
        {"an initial value that a syntax error breaks off",
         Package("  constant width : natural := %8;\n"),
         "CSVHDL0003 3: Unterminated string. Missing '%'\n"
         "CSVHDL0002 3: syntax error, unexpected END, expecting ';'\n"},
        {"an object declared twice", Package("  signal s : bit;\n  signal s : bit;\n"),
         "CSVHDL0014 3: Identifier 's' already declared in this declarative region\n"},
    };
    ExpectReports(cases, std::size(cases));
}

TEST(Declarations, InterfaceListsAndTheirErrors)
{
    // The file-parameter rows run without -87, while the VHDL-87 row passes it. The same kind of
    // declaration therefore produces different reports depending on the option.
    const Case cases[] = {
        {"function and procedure parameters of illegal modes, a bus parameter",
         Package("  function f (x : out integer) return bit;\n"
                 "  procedure q (x : buffer integer);\n"
                 "  procedure r (signal s : in bit bus);\n"),
         "CSVHDL0050 2: Mode other than IN is illegal for function parameters, generics\n"
         "CSVHDL0051 3: Modes other than IN/OUT/INOUT are illegal for procedure parameters\n"
         "CSVHDL0049 4: The keyword BUS is not allowed in parameter/generic declarations\n"},
        {"a signal generic, a constant port, a generic of mode OUT",
         "entity e is\n  generic (signal g : integer; h : out integer);\n"
         "  port (constant c : in bit);\nend e;\n",
         "CSVHDL0058 2: Types other than CONSTANT not allowed for generics\n"
         "CSVHDL0050 2: Mode other than IN is illegal for function parameters, generics\n"
         "CSVHDL0059 3: Types other than SIGNAL not allowed for ports\n"},
        {"file parameters: without class, with a mode, of a type that is no file type",
         Package("  type ft is file of integer;\n  procedure q (f : ft);\n"
                 "  procedure r (file f : in ft);\n  procedure s (file f : integer);\n"),
         "CSVHDL0055 3: 'ft' a FILE type can't be used for non FILE type parameters. Try using "
         "the -87 flag to allow this form\n"
         "CSVHDL0042 3: Illegal type 'ft' for a CONSTANT/SIGNAL declaration. Type contains "
         "FILE/ACCESS types\n"
         "CSVHDL0226 4: Mode not allowed for FILE class parameters\n"
         "CSVHDL0054 5: 'integer' is not a FILE type\n"},
        {"VHDL-87 file parameters",
         Package("  type ft is file of integer;\n  procedure q (f : in ft);\n"
                 "  procedure r (variable f : inout ft);\n  procedure s (variable f : out ft);\n"),
         "CSVHDL0271 3: VHDL87: FILE type parameters must be passed as VARIABLEs\n"
         "CSVHDL0272 4: VHDL87: Invalid mode on a FILE type parameter. Only IN and OUT "
         "allowed\n",
         {"-87"}},
        {"defaults where none is allowed",
         Package("  procedure q (signal s : bit := '0'; variable v : inout bit := '1');\n"),
         "CSVHDL0052 2: Signal parameters are not allowed an initialization expression\n"
         "CSVHDL0052 2: Non-input Variable parameters are not allowed an initialization "
         "expression\n"},
        {"a port of mode LINKAGE with a default",
         "entity e is\n  port (m : linkage bit := '0');\nend e;\n",
         "CSVHDL0052 2: Ports of mode LINKAGE are not allowed an initialization expression\n"},
        {"port, generic and parameter lists that syntax errors break off",
         Package("  component c1 is\n    port (a : in bit; b : out bit\n  end component;\n"
                 "  component c2 is\n    generic (g : integer;\n  end component;\n"
                 "  procedure q (x : integer;\n  signal s : bit;\n"),
         "CSVHDL0002 4: syntax error, unexpected END, expecting ')'\n"
         "CSVHDL0002 7: syntax error, unexpected END\n"
         "CSVHDL0002 10: syntax error, unexpected END\n"},
        {"two parameters of one name", Package("  procedure q (a : integer; a : bit);\n"),
         "CSVHDL0014 2: Identifier 'a' already declared in this declarative region\n"},
    };
    ExpectReports(cases, std::size(cases));
}

TEST(Declarations, SubprogramBodiesMatchedToTheirDeclarations)
{
    const std::string declarations = "  function f (x : integer; y : bit) return bit;\n"
                                     "  procedure q (a : out integer; signal b : in bit);\n";
    const Case cases[] = {
        {"bodies that match",
         Package(declarations) +
             "package body p is\n"
             "  function f (x : integer; y : bit) return bit is\n    variable t : integer;\n"
             "  begin\n  end function f;\n"
             "  procedure q (a : out integer; signal b : in bit) is\n  begin\n  end q;\n"
             "end package body p;\n",
         ""},
        {"a body whose parameter name, mode and class differ",
         Package(declarations) +
             "package body p is\n"
             "  function f (z : integer; y : bit) return bit is\n  begin\n  end f;\n"
             "  procedure q (a : inout integer; signal b : in bit) is\n  begin\n  end q;\n"
             "end package body p;\n",
         "CSVHDL0010 6: Attempt to create homograph of 'f' subprogram. Formal parameter names "
         "mismatch for parameter 'z'\n"
         "CSVHDL0009 9: Attempt to create homograph of 'q' subprogram. Mode mismatch at "
         "parameter 'a'\n"},
        {"a declaration without body",
         Package(declarations) + "package body p is\n"
                                 "  function f (x : integer; y : bit) return bit is\n  begin\n"
                                 "  end;\nend package body p;\n",
         "CSVHDL0213 9: No body for 'PROCEDURE q(VARIABLE a:OUT integer; SIGNAL b:IN bit)'\n"},
        {"two bodies of one subprogram",
         Package(declarations) +
             "package body p is\n"
             "  procedure q (a : out integer; signal b : in bit) is\n  begin\n  end q;\n"
             "  procedure q (a : out integer; signal b : in bit) is\n  begin\n  end q;\n"
             "  function f (x : integer; y : bit) return bit is\n  begin\n  end;\n"
             "end package body p;\n",
         "CSVHDL0048 9: Identifier 'q' creates a homograph. Previous definition seen at line 6, "
         "file t.vhd\n"},
        {"a specification that a syntax error breaks off, then another",
         Package("  function f (x : integer return bit;\n  signal s : bit;\n"
                 "  procedure r (a : in bit);\n"),
         "CSVHDL0002 2: syntax error, unexpected RETURN, expecting ')'\n"},
        {"the keyword and designator after END",
         Package("  procedure q;\n") +
             "package body p is\n  procedure q is\n  begin\n  end function r;\n"
             "end package body p;\n",
         "CSVHDL0002 7: Keyword 'FUNCTION' at the end does not match. Expecting 'PROCEDURE'\n"
         "CSVHDL0002 7: Subprogram label 'r' at the end does not match. Expecting (q).\n"},
    };
    ExpectReports(cases, std::size(cases));
}

TEST(Declarations, DeferredConstantsAndTheirFullDeclarations)
{
    const std::string deferred = Package("  constant k : integer;\n  procedure q;\n");
    const std::string procedure = "  procedure q is\n  begin\n  end q;\n";
    // procedure q's body is appended after the given declarations, so q always has a body. The
    // only reports that remain come from k.
    auto body = [&](const std::string &declarations) {
        return "package body p is\n" + declarations + procedure + "end package body p;\n";
    };
    const Case cases[] = {
        {"the full declaration in the package body",
         deferred + body("  constant k : integer := 5;\n"), ""},
        {"the full declaration with another subtype",
         deferred + body("  constant k : natural := 5;\n"),
         "CSVHDL0044 6: Subtype 'integer' expected for the deferred constant. Got 'natural'\n"
         "CSVHDL0278 10: Deferred constant 'k' is never assigned a value\n"},
        {"a second full declaration",
         deferred + body("  constant k : integer := 5;\n  constant k : integer := 6;\n"),
         "CSVHDL0014 7: Identifier 'k' already declared in this declarative region\n"},
        {"a constant of that name in a subprogram of the body is its own",
         deferred + "package body p is\n  procedure q is\n    constant k : integer := 1;\n"
                    "  begin\n  end q;\nend package body p;\n",
         "CSVHDL0278 10: Deferred constant 'k' is never assigned a value\n"},
        {"the package and its body in two files",
         deferred,
         "",
         {},
         body("  constant k : integer := 5;\n")},
        {"the body in a second file with another subtype",
         deferred,
         "CSVHDL0044 u.vhd 2: Subtype 'integer' expected for the deferred constant. Got 'bit'\n"
         "CSVHDL0278 u.vhd 6: Deferred constant 'k' is never assigned a value\n",
         {},
         body("  constant k : bit := '1';\n")},
    };
    ExpectReports(cases, std::size(cases));
}

TEST(Declarations, AliasesAndComponents)
{
    // In the alias row, red is declared before green, yet green's homograph is reported first, and
    // the expected text fixes that order. In the last row, u.vhd reads p back from the library:
    // the signals of cell and link are rejected, while the one of alias b is not.
    const Case cases[] = {
        {"aliases of types with their literals and units",
         Package("  alias b is bit;\n  alias t is time;\n  signal z : b := '1';\n"
                 "  constant d : t := 1 ns;\n"),
         ""},
        {"an alias of a type declared in its region makes homographs of the type's literals",
         Package("  type color is (red, green);\n  alias c is color;\n  signal k : c;\n"),
         "CSVHDL0048 3: Identifier 'green' creates a homograph. Previous definition seen at "
         "line 2, file t.vhd\n"
         "CSVHDL0048 3: Identifier 'red' creates a homograph. Previous definition seen at line "
         "2, file t.vhd\n"},
        {"a subprogram alias without signature",
         Package("  function pick (v : bit_vector) return bit;\n  alias choose is pick;\n"),
         "CSVHDL0123 3: A signature is required for a Subprogram/Enumeration-literal alias "
         "declaration\n"},
        {"a subprogram alias chosen by its signature, in a region checked for bodies",
         Package("  function pick (v : bit_vector) return bit;\n"
                 "  alias first is pick [bit_vector return bit];\n") +
             "package body p is\n  function pick (v : bit_vector) return bit is\n  begin\n"
             "  end;\nend package body p;\n",
         ""},
        {"a signature that no subprogram matches",
         Package("  function pick (v : bit_vector) return bit;\n"
                 "  alias second is pick [integer return bit];\n"),
         "CSVHDL0125 3: No matching subprograms/enum-literals found for the signature "
         "supplied\n"},
        {"a non-object alias with a subtype, an alias of a name declared here",
         Package("  alias w : bit is bit_vector;\n  type t is (a);\n  alias t is bit;\n"),
         "CSVHDL0121 2: A subtype indication in a non object alias is not allowed\n"
         "CSVHDL0014 4: Identifier 't' already declared in this declarative region\n"},
        {"components and their interface lists",
         Package("  component c1 is\n    generic (g : integer);\n    port (a : in bit);\n"
                 "  end component c1;\n  component c2\n    generic (signal s : bit);\n"
                 "  end component c3;\n  component c1\n  end component;\n"),
         "CSVHDL0058 7: Types other than CONSTANT not allowed for generics\n"
         "CSVHDL0002 8: Component label 'c3' at the end does not match. Expecting (c2).\n"
         "CSVHDL0014 10: Identifier 'c1' already declared in this declarative region\n"},
        {"declarations read back from the library by a later unit",
         Package("  alias b is bit;\n  type cell;\n  type link is access cell;\n"
                 "  type cell is record\n    next_cell : link;\n    value : b;\n  end record;\n"
                 "  component c is\n    port (a : in b);\n  end component;\n"),
         "CSVHDL0042 u.vhd 3: Illegal type 'cell' for a CONSTANT/SIGNAL declaration. Type "
         "contains FILE/ACCESS types\n"
         "CSVHDL0042 u.vhd 5: Illegal type 'link' for a CONSTANT/SIGNAL declaration. Type "
         "contains FILE/ACCESS types\n",
         {},
         "use work.p.all;\npackage q is\n  signal s : cell;\n  signal z : b;\n"
         "  signal r : link;\nend package q;\n"},
    };
    // std::size gives each fixed array's row count, so adding a row needs no other change.
    ExpectReports(cases, std::size(cases));
}

} // namespace
