// Statements and calls of VHDL subprograms, run at elaboration: package constants computed
// by calls of the functions of another package, read back from "*global*".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "AnalysedElabKit.h"
#include "TestSupport.h"
#include "TreeKit.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSOpcodes.h"
#include "VhdlVM/CSPtrTable.h"

namespace {

using elabtest::ElaborateAnalysed;
using elabtest::LinesStartingWith;

std::string Fixture(const char *name)
{
    return korvantest::ReadFile(std::string(KORVAN_FIXTURES) + "/elab/" + name);
}

struct Value {
    const char *constant;
    const char *value;
    const char *what;
};

// The constants of package vals in statements.vhd, in declaration order.
const Value kStatementValues[] = {
    {"pick_1", "10", "table entry of a single choice"},
    {"pick_3", "20", "second choice of an alternative"},
    {"pick_6", "30", "inside a range choice"},
    {"pick_0", "0", "unbiased table entry below the smallest choice"},
    {"pick_8", "0", "past the last entry"},
    {"pick_low", "0", "far below the table"},
    {"sparse_0", "1", "compare chain"},
    {"sparse_1000", "2", "compare chain, second choice"},
    {"sparse_500", "3", "compare chain falls to OTHERS"},
    {"hundreds_99", "4", "below a biased table"},
    {"hundreds_101", "2", "inside a biased table"},
    {"hundreds_103", "4", "the last entry of a biased table"},
    {"extremes_low", "1", "choice INTEGER'LOW"},
    {"extremes_0", "2", "choice 0 between the extremes"},
    {"extremes_high", "3", "choice INTEGER'HIGH"},
    {"extremes_1", "4", "OTHERS between the extremes"},
    {"hue_red", "1", "enumeration selector"},
    {"hue_blue", "2", "enumeration range choice"},
    {"hue_black", "3", "enumeration OTHERS"},
    {"loop_last_v", "3", "FOR with NEXT and EXIT"},
    {"loop_down_v", "7", "descending FOR, then a null range"},
    {"while_once_v", "7", "WHILE that runs once"},
    {"dead_branches_v", "3", "static IF conditions"},
    {"down_2", "100", "a function calling itself"},
    {"even_3", "false", "mutual recursion"},
    {"odd_3", "true", "mutual recursion the other way"},
    {"via_out_v", "7", "OUT actual that is a variable"},
    {"via_inout_v", "9", "INOUT actuals, first"},
    {"second_of_swap_v", "5", "INOUT actuals, second"},
    {"stored_pick_v", "30", "a call result stored into a package variable"},
    {"stored_seen", "30", "that package variable read by another package"},
};

// Elaborates the packages of a fixture and compares the constants of the last one, listed
// under label, with the table.
template <size_t N>
void ExpectValues(const char *fixture, const std::vector<std::string> &packages,
                  const std::string &label, const Value (&values)[N])
{
    const elabtest::AnalysedRun run = ElaborateAnalysed(Fixture(fixture), packages);
    ASSERT_EQ(run.analysis, "");
    std::string expected;
    for (const Value &value : values)
        expected += label + value.constant + " = " + value.value + "\n";
    EXPECT_EQ(LinesStartingWith(run.text, label), expected) << run.text;
    EXPECT_EQ(run.text.find("Error"), std::string::npos) << run.text;
}

// The run of text, which declares the package named package, followed by a package vals
// whose integer constant c takes the value of call.
elabtest::AnalysedRun RunOfConstantCall(const std::string &text, const std::string &package,
                                        const std::string &call)
{
    return ElaborateAnalysed(text + "use work." + package +
                                 ".all;\npackage vals is\n    constant c : integer := " + call +
                                 ";\nend package vals;\n",
                             {package, "vals"});
}

TEST(CSStmtCodeGen, ConstantsComputedByCallsTakeTheirValues)
{
    ExpectValues("statements.vhd", {"funcs", "vals"}, ":work:vals:", kStatementValues);
}

// The constants of package results in calls.vhd, in declaration order.
const Value kCallValues[] = {
    {"fact_10", "3628800", "recursion through an operator"},
    {"power_1_5_3", "3.375", "a recursive REAL function"},
    {"even_7", "false", "mutual recursion declared before the bodies"},
    {"odd_7", "true", "mutual recursion the other way"},
    {"sum_odd_below_10", "25", "FOR with NEXT WHEN and EXIT WHEN"},
    {"halvings_1000", "9", "WHILE counting"},
    {"bump_field_v", "42", "INOUT actual that is a record field"},
    {"bump_element_v", "25", "INOUT actual that is an element of a descending array"},
    {"split_into_fields_v", "407", "OUT actuals that are record fields"},
    {"sum_to_10", "55", "a procedure calling itself with an OUT parameter"},
    {"swapped_copy_v", "83", "a record returned, assigned and copied"},
    {"odd_count_7", "4", "NEXT WHEN in a WHILE loop"},
    {"slice_copy_v", "41120", "a slice assigned from a slice"},
    {"first_square_above_50", "8", "WHILE on AND: left out by the second operand"},
    {"first_square_above_hi", "6", "WHILE on AND: left out by the first operand"},
    {"first_square_above_none", "3", "WHILE on AND that never iterates"},
    {"even_not_above_15_10", "10", "WHILE on OR: iterates by either operand"},
    {"even_not_above_9_20", "8", "WHILE on OR: iterates by the first operand alone"},
    {"even_not_above_8_20", "8", "WHILE on OR that never iterates"},
};

TEST(CSStmtCodeGen, ConstantsComputedWithOperatorsTakeTheirValues)
{
    ExpectValues("calls.vhd", {"arith", "results"}, ":work:results:", kCallValues);
}

// The constants of package assigned in aggregate_targets.vhd: variable assignments to
// aggregates of variables, fields and elements, each element taking its own part of the
// value, read before any of them is stored.
const Value kAggregateTargetValues[] = {
    {"record_positional_v", "34", "record aggregate of two variables"},
    {"record_named_v", "12", "record aggregate with named fields in another order"},
    {"record_fields_v", "65", "record aggregate of the fields of another record"},
    {"record_swap_v", "21", "swap of two variables through a record value"},
    {"field_swap_v", "87", "swap of two fields of one record"},
    {"record_mixed_v", "5.5", "integer, REAL and bit fields"},
    {"record_composite_field_v", "456", "an array field"},
    {"array_positional_v", "789", "array aggregate of three variables"},
    {"array_named_v", "312", "array aggregate with named choices out of order"},
    {"array_from_other_bounds_v", "456", "value of a descending range at other bounds"},
    {"array_swap_v", "321", "swap of two elements of one array"},
    {"array_of_bits_v", "101", "elements of bytes"},
    {"array_of_records_v", "1234", "elements that are records"},
    {"record_from_call_v", "45", "a record returned by a call"},
    {"array_named_from_descending_v", "123", "named choices matched by position, not index"},
    {"narrowed_in_range_v", "3", "a field within the subtype of its target"},
    {"bytes_in_range_v", "260", "an element at the bound of its target's subtype"},
    {"two_of_two_v", "2", "a value of the target's length"},
};

TEST(CSStmtCodeGen, AggregateTargetsTakeTheElementsOfTheValue)
{
    ExpectValues("aggregate_targets.vhd", {"targets", "assigned"},
                 ":work:assigned:", kAggregateTargetValues);
}

// An element of the value outside the subtype of its target, and a value of another length
// than the aggregate, stop the elaboration at the assignment.
TEST(CSStmtCodeGen, AggregateTargetsCheckEachElementAndTheLength)
{
    struct Case {
        const char *call;
        const char *error;
    };
    const Case cases[] = {
        {"narrowed(-1)", "Error: CSSIM0023: design.vhd: (line 165): Value -1 out of range "
                         "(0, 2147483647)\n    At design.vhd: (line 165)\n"},
        {"bytes(256)", "Error: CSSIM0023: design.vhd: (line 173): Value 256 out of range "
                       "(0, 255)\n    At design.vhd: (line 173)\n"},
        {"two_of(3)", "Error: CSSIM0016: design.vhd: (line 181): Aggregate on LHS needs 2 "
                      "elements, got 3\n    At design.vhd: (line 181)\n"},
    };
    std::string vhdl = Fixture("aggregate_targets.vhd");
    vhdl = vhdl.substr(0, vhdl.find("use work.targets.all;"));
    for (const Case &c : cases) {
        const elabtest::AnalysedRun run = RunOfConstantCall(vhdl, "targets", c.call);
        ASSERT_EQ(run.analysis, "");
        EXPECT_EQ(run.text.rfind(c.error, 0), 0u) << c.call << "\n" << run.text;
        EXPECT_NE(run.text.find("-- elaboration stopped by the run-time error\n:work:vals:c = 0\n"),
                  std::string::npos)
            << run.text;
    }
}

// The constants of package spelled in string_case.vhd: CASE on a string value.
const Value kStringCaseValues[] = {
    {"add_v", "1", "a string choice"},
    {"neg_v", "2", "the second choice of an alternative"},
    {"xyz_v", "0", "no choice: OTHERS"},
    {"pair_add", "1", "a selector computed into a temporary"},
    {"pair_sub", "2", "a temporary selector, second alternative"},
    {"pair_none", "0", "a temporary selector, OTHERS"},
};

TEST(CSStmtCodeGen, CaseOnStringsComparesWholeValues)
{
    ExpectValues("string_case.vhd", {"words", "spelled"}, ":work:spelled:", kStringCaseValues);
}

// A function appending to a file of its own, left by either of two RETURNs: each call
// closes the file, so every line is on disk when elaboration is done.
TEST(CSStmtCodeGen, EveryReturnClosesTheSubprogramsFiles)
{
    const elabtest::AnalysedRun run =
        ElaborateAnalysed(Fixture("file_returns.vhd"), {"logs", "runs"}, [] {
            return LinesStartingWith(elabtest::GlobalObjects(), ":work:runs:") + "-- log.txt\n" +
                   korvantest::ReadFile("log.txt");
        });
    ASSERT_EQ(run.analysis, "");
    EXPECT_EQ(run.text, ":work:runs:first = 1\n:work:runs:second = -1\n:work:runs:third = 1\n"
                        "-- log.txt\n5\n-3\n7\n");
}

// The same packages elaborated twice in one process: the file name, a constant aggregate of
// the function, outlives its calls in the second elaboration too, where the packages' record
// has another unit number than in the first.
TEST(CSStmtCodeGen, ConstantsOfSubprogramsOutliveTheirCallsInASecondElaboration)
{
    const elabtest::AnalysedRun run =
        ElaborateAnalysed(Fixture("file_returns.vhd"), {"logs", "runs"}, [] {
            const std::vector<std::string> packages = {"logs", "runs"};
            std::string text = korvantest::ReadFile("log.txt") + "-- again\n";
            std::remove("log.txt");
            text += elabtest::ElaborateAgain(packages, [] {
                const CSElabInfo *packagesRecord = CSElabInfo::GetPackagesRecord();
                return LinesStartingWith(elabtest::GlobalObjects(), ":work:runs:") +
                       "packages' unit 0: " +
                       (packagesRecord && packagesRecord->GetCurrentUnit() == 0 ? "yes" : "no") +
                       "\n-- log.txt\n" + korvantest::ReadFile("log.txt");
            });
            return text;
        });
    ASSERT_EQ(run.analysis, "");
    EXPECT_EQ(run.text, "5\n-3\n7\n-- again\n"
                        ":work:runs:first = 1\n:work:runs:second = -1\n:work:runs:third = 1\n"
                        "packages' unit 0: no\n-- log.txt\n5\n-3\n7\n");
}

// Reports of subprograms called at elaboration: the message at the statement and the VHDL
// call stack; a run-time error stops the elaboration, a failed assertion does not. ASSERT
// without REPORT and SEVERITY reports an ERROR.
TEST(CSStmtCodeGen, RunTimeErrorsReportTheStatementAndTheCallStack)
{
    const std::string funcs = R"(package funcs is
    function no_return(x : integer) return integer;
    function to_natural(x : integer) return natural;
    function outer(x : integer) return integer;
    function checked(x : integer) return integer;
end package funcs;
package body funcs is
    function no_return(x : integer) return integer is
    begin
        case x is
            when 1 => return 1;
            when others => null;
        end case;
    end function no_return;
    function to_natural(x : integer) return natural is
    begin
        return x;
    end function to_natural;
    function outer(x : integer) return integer is
        variable n : natural;
    begin
        n := to_natural(x);
        return n;
    end function outer;
    function checked(x : integer) return integer is
    begin
        assert x > 0;
        assert x > 1 severity note;
        return x;
    end function checked;
end package body funcs;
)";
    struct Case {
        const char *constant;
        const char *expected;
    };
    const Case cases[] = {
        {"constant c : integer := checked(2);", ":work:vals:c = 2\n"},
        {"constant c : integer := checked(1);",
         "ASSERT: NOTE at 0 fs+0: Assertion violation\n"
         "    At design.vhd: (line 28)\n        Instance = :work:funcs:\n"
         "    At design.vhd: (line 34)\n        Instance = :\n:work:vals:c = 1\n"},
        {"constant c : integer := checked(0);",
         "ASSERT: ERROR at 0 fs+0: Assertion violation\n"
         "    At design.vhd: (line 27)\n        Instance = :work:funcs:\n"
         "    At design.vhd: (line 34)\n        Instance = :\n"
         "ASSERT: NOTE at 0 fs+0: Assertion violation\n"
         "    At design.vhd: (line 28)\n        Instance = :work:funcs:\n"
         "    At design.vhd: (line 34)\n        Instance = :\n:work:vals:c = 0\n"},
        {"constant c : integer := no_return(2);",
         "Error: CSSIM0043: design.vhd: (line 8): Function 'no_return' terminated without "
         "executing a RETURN statement.\n"
         "    At design.vhd: (line 10)\n        Instance = :work:funcs:\n"
         "    At design.vhd: (line 34)\n        Instance = :\n"
         "-- elaboration stopped by the run-time error\n:work:vals:c = 0\n"},
        {"constant c : integer := outer(-3);",
         "Error: CSSIM0023: design.vhd: (line 17): Value -3 out of range (0, 2147483647)\n"
         "    At design.vhd: (line 17)\n        Instance = :work:funcs:\n"
         "    At design.vhd: (line 22)\n        Instance = :work:funcs:\n"
         "    At design.vhd: (line 34)\n        Instance = :\n"
         "-- elaboration stopped by the run-time error\n:work:vals:c = 0\n"},
    };
    for (const Case &c : cases) {
        const elabtest::AnalysedRun run =
            ElaborateAnalysed(funcs + "use work.funcs.all;\npackage vals is\n    " + c.constant +
                                  "\nend package vals;\n",
                              {"funcs", "vals"});
        ASSERT_EQ(run.analysis, "");
        EXPECT_EQ(run.text, c.expected) << c.constant;
    }
}

// A WHILE loop's condition runs after its body, but a run-time error in it names the WHILE
// statement's line, on the first test as after iterations; one in the body names the
// body's statement.
TEST(CSStmtCodeGen, ErrorsOfAWhileLoopNameItsLineOrTheBodysStatement)
{
    const std::string funcs = R"(package funcs is
    function sum_from(first, last, shift : integer) return integer;
end package funcs;
package body funcs is
    type quad is array (1 to 4) of integer;
    constant values : quad := (1, 2, 3, 4);
    function sum_from(first, last, shift : integer) return integer is
        variable i : integer := first;
        variable s : integer := 0;
    begin
        while i <= last and values(i) > 0 loop
            s := s + values(i + shift);
            i := i + 1;
        end loop;
        return s;
    end function sum_from;
end package body funcs;
)";
    const std::string kValues = ":work:funcs:values = (1,2,3,4)\n";
    const auto stopped = [&](const char *index, int line) {
        return std::string("Error: CSSIM0006: design.vhd: (line ") + std::to_string(line) +
               "): Bad array index (" + index + ") for dimension 1, allowed range is [1, 4]\n" +
               "    At design.vhd: (line " + std::to_string(line) +
               ")\n        Instance = :work:funcs:\n"
               "    At design.vhd: (line 20)\n        Instance = :\n"
               "-- elaboration stopped by the run-time error\n" + kValues + ":work:vals:c = 0\n";
    };
    struct Case {
        const char *call;
        std::string expected;
    };
    const Case cases[] = {
        {"sum_from(1, 4, 0)", kValues + ":work:vals:c = 10\n"},
        {"sum_from(1, 5, 0)", stopped("5", 11)},
        {"sum_from(0, 3, 0)", stopped("0", 11)},
        {"sum_from(1, 4, 1)", stopped("5", 12)},
    };
    for (const Case &c : cases) {
        const elabtest::AnalysedRun run = RunOfConstantCall(funcs, "funcs", c.call);
        ASSERT_EQ(run.analysis, "");
        EXPECT_EQ(run.text, c.expected) << c.call;
    }
}

// The dispatch code of CASE statements: jump tables unbiased (pick) and biased (hundreds),
// compare chains for a wide span (sparse) and for choices at both ends of INTEGER
// (extremes), whose span only 64 bits hold.
TEST(CSStmtCodeGen, CaseStatementsDispatchByTableOrChain)
{
    const elabtest::AnalysedRun run =
        ElaborateAnalysed(Fixture("statements.vhd"), {"funcs", "vals"}, [] {
            std::string text;
            for (const char *function : {"pick", "hundreds", "sparse", "extremes", "hue"})
                text +=
                    std::string("-- ") + function + "\n" + elabtest::SubprogramListing(function);
            return text;
        });
    ASSERT_EQ(run.analysis, "");
    treekit::ExpectGolden(run.text, "elab/case_dispatch.txt");
}

// Call sequences: a signal formal receives the signal with its value and is not copied
// back; an OUT scalar gets nothing before the call and is stored into its actual after it;
// a subprogram calling itself passes its arguments through temporaries, the signal object
// first, and takes back its result or OUT values by copy pairs.
TEST(CSStmtCodeGen, CallSequencesOfSignalsOutValuesAndRecursion)
{
    const elabtest::AnalysedRun run =
        ElaborateAnalysed(Fixture("call_sequences.vhd"), {"sequences"}, [] {
            std::string text;
            for (const char *subprogram : {"outer", "again", "gcd"})
                text += std::string("-- ") + subprogram + "\n" +
                        elabtest::SubprogramListing(subprogram);
            return text;
        });
    ASSERT_EQ(run.analysis, "");
    treekit::ExpectGolden(run.text, "elab/call_sequences.txt");
}

// A WHILE loop tests its condition at its end: one jump enters the test, and each
// iteration runs the test's branch back alone. An operand that decides an AND or OR
// condition branches straight back into the body or out past the test; NEXT goes to the
// test.
TEST(CSStmtCodeGen, WhileLoopsTestAtTheirEnd)
{
    const elabtest::AnalysedRun run =
        ElaborateAnalysed(Fixture("calls.vhd"), {"arith", "results"}, [] {
            std::string text;
            for (const char *subprogram :
                 {"halvings", "odd_count", "first_square_above", "even_not_above"})
                text += std::string("-- ") + subprogram + "\n" +
                        elabtest::SubprogramListing(subprogram);
            return text;
        });
    ASSERT_EQ(run.analysis, "");
    treekit::ExpectGolden(run.text, "elab/while_loops.txt");
}

// The key texts of the WAIT statements of a subprogram, each name's identity written as
// <name>: the identity must be the name object's address with all its digits.
std::string WaitKeys(const std::string &subprogramName)
{
    const CSProcedureName *subprogram = nullptr;
    for (const CSElabInfo *record : CSElabInfo::GetAllElabs()) {
        if (record->IsSubprogram() && subprogramName == record->GetName())
            subprogram = record->GetSubprogram();
    }
    std::string keys;
    for (const short *instruction : elabtest::SubprogramInstructions(subprogramName)) {
        if (instruction[0] != CSOp_WaitSensStart)
            continue;
        // The key is a pointer operand: its table index, low word first.
        const DWORD index = static_cast<uint16_t>(instruction[1]) |
                            (static_cast<DWORD>(static_cast<uint16_t>(instruction[2])) << 16);
        std::string key = static_cast<const char *>(CSPtrTable::Get(index));
        for (const char *formal : {"a", "b", "v"}) {
            const CSSymbol *name = subprogram->GetSymTable()->LookupHere(formal);
            std::ostringstream identity;
            identity << "0x" << std::hex << reinterpret_cast<std::uintptr_t>(name);
            for (size_t at; (at = key.find(identity.str())) != std::string::npos;)
                key.replace(at, identity.str().size(), std::string("<") + formal + ">");
        }
        keys += key + "\n";
    }
    return keys;
}

// WAIT statements: the sensitivity set-up skipped when the key is current, equal lists
// sharing one key, the timeout and condition tests; a function closes its file before
// each of its RETURNs.
TEST(CSStmtCodeGen, WaitsAndReturnsInSubprograms)
{
    const elabtest::AnalysedRun run = ElaborateAnalysed(Fixture("waits.vhd"), {"waits"}, [] {
        return "-- wait_on\n" + elabtest::SubprogramListing("wait_on") + "-- keys\n" +
               WaitKeys("wait_on") + "-- wait_on_fields\n" +
               elabtest::SubprogramListing("wait_on_fields") + "-- two_exits\n" +
               elabtest::SubprogramListing("two_exits");
    });
    ASSERT_EQ(run.analysis, "");
    treekit::ExpectGolden(run.text, "elab/waits_and_returns.txt");
}

} // namespace
