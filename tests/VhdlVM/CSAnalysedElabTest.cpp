// Elaboration of packages that zorak analysed: the values of aggregates and attributes as
// the elaboration computes them, the code that builds the ones known only at run time, the
// sharing of equal constant arrays, and the run-time errors of aggregates.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "AnalysedElabKit.h"
#include "TestSupport.h"
#include "TreeKit.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSRTComposite.h"

namespace {

using namespace elabtest;

struct ValueCase {
    const char *name;
    const char *value;
};

struct CodeCase {
    const char *unit;
    const char *constant;
    const char *opcodes; // the instructions left to run, in order
};

class CSAnalysedElab : public testing::Test {
protected:
    // The aggregate and attribute packages, analysed and elaborated once: the dump, then
    // the code of the constants of kCode generated again, one "code <name>: ..." line each,
    // then the sharing checks.
    static void SetUpTestSuite();
    static void TearDownTestSuite()
    {
        delete s_text;
        s_text = nullptr;
    }
    static const CodeCase kCode[];
    static std::string *s_text;
};

std::string *CSAnalysedElab::s_text = nullptr;

const CodeCase CSAnalysedElab::kCode[] = {
    // Literal strings and aggregates are built during elaboration: no code is left.
    {"aggregates", "bits1", ""},
    {"aggregates", "grid", ""},
    // Named choices of an unconstrained type: the range from the first and last choice.
    {"aggregates", "named_rt",
     "Load LoadOne Load CreateArrayAgg AggSetWord AggSetWord AggSetWord "
     "AggCheckComplete"},
    // Positional elements: right = left + direction * (n - 1) over the index subtype.
    {"aggregates", "positional",
     "Load Load Mul Add CreateArrayAgg AggSetWordPos AggSetWordPos AggSetWordPos"},
    // Both levels' ranges first; each row is made from the second level's triple.
    {"aggregates", "grid_rt",
     "Load Load Mul Add Load Load Mul Add CreateArrayAgg "
     "CreateArrayAgg AggSetWordPos AggSetWordPos AggSetWordPos AggSetRowPos "
     "ReleaseComposite "
     "CreateArrayAgg AggSetWordPos AggSetWordPos AggSetWordPos AggSetRowPos "
     "ReleaseComposite"},
    // A constrained type: the constant row is built once, the other at run time, and the
    // whole is checked.
    {"aggregates", "grid_c",
     "CreateArrayAgg AggSetRowPos CreateArrayAgg AggSetWordPos AggSetWordPos "
     "AggSetWordPos AggSetRowPos ReleaseComposite AggCheckComplete"},
    {"aggregates", "rec", "CreateRecord FieldWordWrite FieldWideWrite"},
    // A narrow range choice comes expanded into its positions; a wide one keeps its range:
    // the range as written, then OTHERS.
    {"aggregates", "spread",
     "Load LoadOne Load CreateArrayAgg AggSetWord AggSetWord AggSetWord AggCheckComplete"},
    {"aggregates", "wide", "LoadOne LoadOne Load CreateArrayAgg AggOthersWord"},
    // One computed choice: a range of one value.
    {"aggregates", "single", "Load SetRangeSingle CreateArrayAgg AggSetWord AggCheckComplete"},
    // Attributes: an unconstrained object's run-time form, a constrained one's static form.
    {"aggregates", "three", "ArrayLength"},
    {"attrs", "computed_len", "LengthInt"},
    {"attrs", "v_high", "ArrayHigh"},
    {"attrs", "dyn_high", "HighInt"},
    {"attrs", "img_int", "ImageInt"},
    {"attrs", "val_int", "ValueDiscrete"},
    {"attrs", "succ_dist", "ValPhys SuccPhys"},
    // 'POS of a discrete value is the value.
    {"attrs", "pos_color", ""},
};

void CSAnalysedElab::SetUpTestSuite()
{
    const AnalysedRun run = ElaborateAnalysed(
        FixtureText("elab/aggregate_values.vhd") + FixtureText("elab/attribute_values.vhd"),
        {"aggregates", "attrs"}, [] {
            std::string text = GlobalObjects();
            for (const CodeCase &c : kCode)
                text += "code " + std::string(c.constant) + ": " +
                        RegenerateValue(c.unit, c.constant).opcodes + "\n";
            // Equal constant arrays share one value, regenerated ones too.
            const Regenerated again = RegenerateValue("aggregates", "bits1");
            auto composite = [](const char *name) {
                return CSFrameSlot::GetObject<CSRTComposite>(
                    CSElabInfoBase::GetData(IdOf("aggregates", name)));
            };
            text +=
                std::string("bits shared: ") +
                (composite("bits1") == composite("bits2") && again.composite == composite("bits1")
                     ? "yes"
                     : "no") +
                "\n";
            // Inside a subprogram a constant aggregate lives in the packages' record: every
            // call and recursion depth reads the one value.
            const Regenerated inside = RegenerateValue("aggregates", "bits1", true);
            const int packagesUnit = CSElabInfo::GetPackagesRecord()->GetCurrentUnit();
            text += std::string("subprogram constant in the packages' record: ") +
                    (inside.opcodes.empty() && inside.result.GetUnit() == packagesUnit &&
                             IdOf("aggregates", "bits1").GetUnit() == packagesUnit &&
                             inside.composite == composite("bits1")
                         ? "yes"
                         : "no") +
                    "\n";
            // A computed right bound of a REAL subtype is the bound's own slot, four slots
            // after the left bound.
            const Regenerated right = RegenerateValue("attrs", "r_right");
            CSEId bound = IdOf("attrs", "unit_r");
            CSElabInfo::IncrementId(bound, 4);
            text += std::string("real right bound slot: ") +
                    (right.opcodes.empty() && right.result == bound ? "yes" : "no") + "\n";
            return text;
        });
    s_text = new std::string(run.analysis + run.text);
}

TEST_F(CSAnalysedElab, AggregateValues)
{
    const ValueCase cases[] = {
        {"others_tail", "(1,2,0,0,0)"},
        {"others_none", "(1,2)"},
        {"named_others", "(0,5,0,0,0)"},
        {"named", "(5,6,7)"},
        {"named_rt", "(3,9,3)"},
        {"positional", "(3,3,8)"},
        {"grid", "((1,2,3),(4,5,6))"},
        {"grid_rt", "((3,2,3),(4,5,3))"},
        {"grid_c", "((1,2,3),(3,5,6))"},
        {"rec", "(3,2.5)"},
        {"recs", "((1,1),(2,2))"},
        {"down", "1011"},
        {"reals", "(0.5,1.5)"},
        {"spread", "(3,3,3)"},
        {"single", "(7)"},
        {"bits1", "0110"},
        {"filled", "1111"},
        {"named_left", "1"},
        {"named_rt_left", "2"},
        {"named_rt_right", "4"},
        {"positional_left", "0"},
        {"positional_right", "2"},
        {"grid_rt_right1", "1"},
        {"grid_rt_left2", "0"},
        {"grid_rt_right2", "2"},
        {"spread_left", "2"},
        {"spread_right", "4"},
        {"single_left", "3"},
        {"single_right", "3"},
        {"wide_length", "70000"},
        {"empty", "NULL"},
        {"empty_length", "0"},
        {"empty_computed", "NULL"},
        {"empty_computed_length", "0"},
    };
    for (const ValueCase &c : cases)
        EXPECT_EQ(DumpedValue(*s_text, c.name), c.value) << c.name;
}

TEST_F(CSAnalysedElab, AttributeValues)
{
    const ValueCase cases[] = {
        // Arrays: an unconstrained constant, a constrained two-dimensional one and its type.
        {"three", "3"},
        {"v_left", "1"},
        {"v_right", "3"},
        {"v_high", "3"},
        {"v_low", "1"},
        {"v_asc", "true"},
        {"two", "2"},
        {"mm_high2", "5"},
        {"mm_len2", "3"},
        {"m_len2", "3"},
        {"m_asc2", "false"},
        {"computed_len", "3"},
        // Computed scalar ranges, ascending and descending.
        {"dyn_left", "3"},
        {"dyn_right", "10"},
        {"dyn_high", "10"},
        {"dyn_low", "3"},
        {"dyn_asc", "false"},
        {"r_right", "3"},
        {"r_left", "0.5"},
        {"r_high", "3"},
        {"range_left", "1"},
        {"range_right", "3"},
        {"reverse_left", "3"},
        {"reverse_asc", "false"},
        // Value attributes of integer, enumeration and physical types.
        {"four", "4"},
        {"img_int", "3"},
        {"img_color", "blue"},
        {"img_real", "3.0"},
        {"img_dist", "3 um"},
        {"img_time", "3 fs"},
        {"val_int", "3"},
        {"val_color", "blue"},
        {"pos_color", "2"},
        {"succ_color", "black"},
        {"pred_color", "green"},
        {"leftof_color", "green"},
        {"rightof_color", "black"},
        {"leftof_int", "5"},
        {"rightof_int", "3"},
        {"pos_dist", "3"},
        {"succ_dist", "4 um"},
        {"pred_dist", "3 um"},
        {"leftof_dist", "3 um"},
        {"rightof_dist", "5 um"},
    };
    for (const ValueCase &c : cases)
        EXPECT_EQ(DumpedValue(*s_text, c.name), c.value) << c.name;
}

TEST_F(CSAnalysedElab, CodeOfValuesKnownAtRunTime)
{
    for (const CodeCase &c : kCode) {
        const std::string line = "code " + std::string(c.constant) + ": " + c.opcodes + "\n";
        EXPECT_NE(s_text->find(line), std::string::npos) << line << *s_text;
    }
}

TEST_F(CSAnalysedElab, EqualConstantArraysShareOneValue)
{
    EXPECT_NE(s_text->find("bits shared: yes\n"), std::string::npos) << *s_text;
    EXPECT_NE(s_text->find("subprogram constant in the packages' record: yes\n"), std::string::npos)
        << *s_text;
    EXPECT_NE(s_text->find("real right bound slot: yes\n"), std::string::npos) << *s_text;
}

// The objects of every class of type in a package, dumped with their values after the
// packages' elaboration; the file opened for writing exists.
TEST(CSAnalysedElabFiles, PackageObjectsDumpAndTheirFile)
{
    const AnalysedRun run =
        ElaborateAnalysed(FixtureText("elab/package_objects.vhd"), {"objects"}, [] {
            return GlobalObjects() + "objects.log " +
                   (std::filesystem::exists("objects.log") ? "exists\n" : "missing\n");
        });
    EXPECT_EQ(run.analysis, "");
    treekit::ExpectGolden(run.text, "elab/package_objects_dump.txt");
}

// Impure functions run at elaboration write a report with TEXTIO, read it back and check
// every value, round-trip an unconstrained array through a binary file, free an array
// element, and recurse over a constant aggregate that lives in the packages' record.
TEST(CSAnalysedElabFiles, TextioReportWrittenAndReadBack)
{
    const AnalysedRun run =
        ElaborateAnalysed(FixtureText("elab/textio_report.vhd"), {"report_io"}, [] {
            return GlobalObjects() + "report.txt:\n" + korvantest::ReadFile("report.txt") +
                   "depth_sum:\n" + SubprogramListing("depth_sum");
        });
    EXPECT_EQ(run.analysis, "");
    const std::string &text = run.text;
    const ValueCase cases[] = {
        {"written", "true"}, {"failures", "0"}, {"trip", "309"}, {"freed", "true"}, {"depth", "90"},
    };
    for (const ValueCase &c : cases)
        EXPECT_EQ(DumpedValue(text, c.name), c.value) << c.name << "\n" << text;
    const size_t report = text.find("report.txt:\n");
    const size_t listing = text.find("depth_sum:\n");
    ASSERT_NE(report, std::string::npos) << text;
    ASSERT_NE(listing, std::string::npos) << text;
    treekit::ExpectGolden(text.substr(report + 12, listing - report - 12),
                          "elab/textio_report.txt");
    // The table is made once in the packages' record and shared by every call.
    EXPECT_TRUE(std::regex_search(text.substr(listing),
                                  std::regex(R"(CreateUCArray[^\n]* u\(\*global\*\):)")))
        << text.substr(listing);
}

// Aggregates built at run time report their bad indexes and rows or choices of another
// count; the elaboration stops with the exception. (The analyser admits no two choices that
// could name one index: a computed choice must be the only one.)
TEST(CSAnalysedElabErrors, AggregateErrorsAtRunTime)
{
    struct Case {
        const char *declaration;
        const char *report;
    };
    const Case cases[] = {
        {"constant bad : int_vec(1 to 2) := (three => 1);",
         "Error: CSSIM0013: design.vhd: (line 7): Bad index (3) in aggregate of size 2"},
        {"constant short : matrix := ((three, 2, 3), (4, 5));",
         "Error: CSSIM0015: design.vhd: (line 7): Aggregate expected to have 3 elements but "
         "found 2 elements"},
        {"constant missing : computed := (1 => 5, 2 => 6);",
         "Error: CSSIM0015: design.vhd: (line 7): Aggregate expected to have 3 elements but "
         "found 2 elements"},
    };
    for (const Case &c : cases) {
        const std::string text = "package errors is\n"
                                 "    type int_vec is array (positive range <>) of integer;\n"
                                 "    type matrix is array (natural range <>, natural range <>) "
                                 "of integer;\n"
                                 "    constant vv : int_vec := (3, 4, 5);\n"
                                 "    constant three : positive := vv'length;\n"
                                 "    subtype computed is int_vec(1 to three);\n"
                                 "    " +
                                 std::string(c.declaration) + "\nend package errors;\n";
        const AnalysedRun run = ElaborateAnalysed(text, {"errors"});
        EXPECT_EQ(run.analysis, "");
        EXPECT_NE(run.text.find(c.report), std::string::npos) << c.declaration << "\n" << run.text;
        EXPECT_NE(run.text.find("-- elaboration stopped by the run-time error"), std::string::npos)
            << run.text;
    }
}

} // namespace
