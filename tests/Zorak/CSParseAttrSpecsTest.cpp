// Attribute values with an effect on the analysis: the VITAL naming rules that
// classify generics, and the built-in marker, honoured only with -#b.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "AnalyserFixtureKit.h"
#include "LibraryCheck.h"
#include "TestSupport.h"
#include "VhdlBase/CSAttrStore.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSOverloadedSymbol.h"
#include "VhdlBase/CSRwords.h"
#include "VhdlBase/CSStdLibs.h"
#include "VhdlBase/CSSymTable.h"
#include "Zorak/CSParseContext.h"

namespace {

struct VitalCase {
    const char *name;
    const char *typeName;
    int vital;
    int negativeConstraint;
};

// Each row is checked against the two results of CheckVitalGenericName: its return value, and the
// flag it writes through its third argument. A type name is accepted with a trailing "(" or with
// an index constraint after it. The same base name with an unlisted suffix, or with a prefix of
// its own, is refused.
TEST(VitalGenericNames, ClassifiesByNameAndType)
{
    const VitalCase cases[] = {
        // Control generics: name and type both fixed.
        {"instancepath", "string", 1, 0},
        {"instancepath", "line", 0, 0},
        {"timingcheckson", "boolean", 1, 0},
        {"xon", "boolean", 1, 0},
        {"msgon", "boolean", 1, 0},
        {"xgenerationon", "boolean", 1, 0},
        {"xon", "bit", 0, 0},
        // Timing generics: 't', a known prefix and a VITAL delay type.
        {"tpd_a_y", "vitaldelaytype01", 1, 0},
        {"tsetup_d_clk", "vitaldelaytype", 1, 0},
        {"thold_d_clk", "vitaldelayarraytype01z", 1, 0},
        {"trecovery_r_clk", "vitaldelaytype01zx", 1, 0},
        {"tremoval_r_clk", "vitaldelayarraytype", 1, 0},
        {"tperiod_clk", "vitaldelaytype(", 1, 0},
        {"tpw_clk_posedge", "vitaldelaytype01(0 to 3)", 1, 0},
        {"tskew_a_b", "vitaldelaytype", 1, 0},
        {"tncsetup_d_clk", "vitaldelaytype", 1, 0},
        {"tnchold_d_clk", "vitaldelaytype", 1, 0},
        {"tipd_a", "vitaldelaytype01", 1, 0},
        {"tdevice_u1", "vitaldelaytype", 1, 0},
        // The generics of negative-constraint calculation.
        {"ticd_clk", "vitaldelaytype", 1, 1},
        {"tisd_d_clk", "vitaldelaytype", 1, 1},
        {"tbpd_a_y_clk", "vitaldelaytype01", 1, 1},
        // Refused: no 't', no prefix, a type that is no VITAL delay type, a bad suffix.
        {"pd_a_y", "vitaldelaytype01", 0, 0},
        {"tbad_a", "vitaldelaytype", 0, 0},
        {"tpd_a_y", "time", 0, 0},
        {"tpd_a_y", "vitaldelaytype10", 0, 0},
        {"tpd_a_y", "vitaldelaytype01zxx", 0, 0},
        {"tpd_a_y", "myvitaldelaytype", 0, 0},
        {"t", "vitaldelaytype", 0, 0},
    };
    for (const VitalCase &c : cases) {
        // The flag starts at -1, a value that no row expects. Every row expects 0 or 1, so a
        // refused case passes only if the function still writes 0 through the reference.
        int negativeConstraint = -1;
        EXPECT_EQ(c.vital,
                  CSParseContext::CheckVitalGenericName(c.name, c.typeName, negativeConstraint))
            << c.name << " : " << c.typeName;
        EXPECT_EQ(c.negativeConstraint, negativeConstraint) << c.name << " : " << c.typeName;
    }
}

// Two subprograms carry the marker through a signature: "and" on t and the neg on t. The neg on
// bit shares its name but has no marker, so only the signature can tell it apart.
const char *const kMarkedPackage =
    "package marked is\n"
    "  type t is (lo, hi);\n"
    "  function \"and\" (l, r : t) return t;\n"
    "  function neg (a : t) return t;\n"
    "  function neg (a : bit) return bit;\n"
    "  attribute \\@#\\ of \"and\" [t, t return t] : function is "
    "16#0000_0001#;\n"
    "  attribute \\@#\\ of neg [t return t] : function is 16#0004_FFFF#;\n"
    "end package;\n";

// "<designator>:<accelerated>" for every subprogram of the saved package named so.
std::string AcceleratedMarks(const std::string &directory)
{
    // The lambda's string is the whole result. Inside it, reserved words and the standard
    // libraries are set up before the saved unit "marked" is looked up.
    return korvantest::InLibraryChild(directory, [] {
        InitRwords(nullptr);
        CSInitializeStdLibs(nullptr, nullptr);
        CSDesignUnit *unit = CSLibraries::FindUnit("work", "marked");
        if (!unit)
            return std::string("no unit\n");
        std::string text;
        // The operator is looked up by its designator with its quotes, as it is declared.
        for (const char *name : {"\"and\"", "neg"}) {
            CSSymbol *found = unit->GetThisUnitSymTable()->LookupHere(name);
            auto *set = dynamic_cast<CSOverloadedSymbol *>(found);
            // A lookup may give an overload set, one plain symbol, or nothing. The count is the
            // set's size, 1 for a single symbol, and 0 for nothing, so a missing name adds no
            // line.
            const int count = set ? set->GetSize() : (found ? 1 : 0);
            for (int i = 0; i < count; ++i) {
                const CSSymbol *symbol = set ? set->GetAt(i) : found;
                text += std::string(name) + ":" + std::to_string(symbol->IsAccelerated()) + "\n";
            }
            // When the lookup found no overload set, set is null and the delete does nothing.
            delete set;
        }
        return text;
    });
}

// Each row's marks list "and" first, then the two neg overloads in the order the overload set
// holds them.
TEST(BuiltinMarker, AcceleratesTheNamedSubprogramsOnlyWhenAllowed)
{
    struct Run {
        std::vector<std::string> options;
        const char *marks;
    };
    // The marker stays an ordinary attribute without the switch; with it, exactly the
    // subprograms that the signatures select are accelerated.
    const Run runs[] = {
        {{}, "\"and\":0\nneg:0\nneg:0\n"},
        {{"-#b"}, "\"and\":1\nneg:0\nneg:1\n"},
        {{"-#B"}, "\"and\":1\nneg:0\nneg:1\n"},
    };
    // Every run writes and analyses the package in a fresh directory, so a library saved by an
    // earlier option set cannot leak into the next check.
    for (const Run &run : runs) {
        korvantest::TempDir dir;
        ASSERT_TRUE(korvantest::WriteFile(dir.File("marked.vhd"), kMarkedPackage));
        const zorakkit::ZorakResult result =
            zorakkit::RunZorak(dir.Path(), {"marked.vhd"}, run.options);
        // A nonzero status would leave no saved unit, so the marks are read only after a clean
        // run.
        ASSERT_EQ(0, result.status) << result.output;
        EXPECT_EQ(run.marks, AcceleratedMarks(dir.Path()))
            << (run.options.empty() ? "" : run.options[0]);
    }
}

// "<marked> of <stored>": how many built-in marker values the package stores, and how many of
// their targets bear the accelerated mark.
std::string MarkerCounts(const std::string &directory, const char *package)
{
    return korvantest::InLibraryChild(directory, [package] {
        InitRwords(nullptr);
        CSInitializeStdLibs(nullptr, nullptr);
        CSDesignUnit *unit = CSLibraries::FindUnit("work", package);
        // A missing unit leaves values null, so the loop never runs and the result is "0 of 0".
        const CSAttrValues *values = unit ? unit->GetThisUnitSymTable()->GetAttrs() : nullptr;
        int stored = 0;
        int marked = 0;
        for (int i = 0; values && i < values->GetSize(); ++i) {
            const CSAttrStore *store = values->GetAt(i);
            // Attribute values other than the built-in marker are skipped and counted in neither
            // total.
            if (store->GetAttrName() != CSSymTable::Builtin)
                continue;
            ++stored;
            // IsAccelerated is summed as 0 or 1, so marked counts the targets that bear the mark.
            marked += store->GetTarget()->IsAccelerated();
        }
        return std::to_string(marked) + " of " + std::to_string(stored) + "\n";
    });
}

TEST(BuiltinMarker, EverySubprogramTheIeeeSourceNamesIsAccelerated)
{
    // The IEEE source is read from the tree relative to the fixture directory, not from a fixture
    // copy.
    const std::string source = std::string(KORVAN_FIXTURES) + "/../../vhdl/ieee/std_logic_1164.vhd";
    const std::string text = korvantest::ReadFile(source);
    ASSERT_FALSE(text.empty()) << source;
    int markers = 0;
    // Each declaration of the marker in the text is counted. The search restarts one character
    // past the last hit, so every occurrence is found once.
    for (size_t at = text.find("attribute \\@#\\ of"); at != std::string::npos;
         at = text.find("attribute \\@#\\ of", at + 1))
        ++markers;
    // With no markers the expected "0 of 0" would pass without testing anything.
    ASSERT_GT(markers, 0);
    korvantest::TempDir dir;
    ASSERT_TRUE(korvantest::WriteFile(dir.File("std_logic_1164.vhd"), text));
    const zorakkit::ZorakResult run =
        zorakkit::RunZorak(dir.Path(), {"std_logic_1164.vhd"}, {"-#b"});
    ASSERT_EQ(0, run.status) << run.output;
    const std::string all = std::to_string(markers);
    // Three counts must agree: the markers in the text, those stored with the package, and those
    // whose targets are accelerated.
    EXPECT_EQ(all + " of " + all + "\n", MarkerCounts(dir.Path(), "std_logic_1164"));
}

} // namespace
