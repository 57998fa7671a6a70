// Configuration declarations read back from the library: the tree of block configurations
// with their generate indexes, and the component configurations of each level.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "AnalyserFixtureKit.h"
#include "Expressions/CSExpr.h"
#include "LibraryCheck.h"
#include "TestSupport.h"
#include "VhdlBase/CSConfiguration.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSRwords.h"
#include "VhdlBase/CSStdLibs.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSComponentName.h"
#include "VhdlTypes/CSLabelName.h"

namespace {

// The configuration binds u in gen(0 to 1) to leaf(rtl) and nests a block configuration of rtl
// naming its block inner. gen(2 + 1) is a static index with no items. v1 is bound to the entity
// alone, and OTHERS leaves v2 open.
const char *const kDesign = "entity leaf is\n"
                            "  port (a : in bit; y : out bit);\n"
                            "end entity;\n"
                            "architecture rtl of leaf is\n"
                            "begin\n"
                            "  inner : block begin y <= a; end block;\n"
                            "end architecture;\n"
                            "entity top is\n"
                            "end entity;\n"
                            "architecture struct of top is\n"
                            "  component leaf is port (a : in bit; y : out bit); end component;\n"
                            "  signal s : bit_vector(0 to 9);\n"
                            "begin\n"
                            "  blk : block begin\n"
                            "    gen : for i in 0 to 3 generate\n"
                            "      u : leaf port map (s(i), s(i + 1));\n"
                            "    end generate;\n"
                            "  end block;\n"
                            "  v1 : leaf port map (s(5), s(6));\n"
                            "  v2 : leaf port map (s(6), s(7));\n"
                            "end architecture;\n"
                            "configuration cfg of top is\n"
                            "  for struct\n"
                            "    for blk\n"
                            "      for gen(0 to 1)\n"
                            "        for u : leaf use entity work.leaf(rtl);\n"
                            "          for rtl for inner end for; end for;\n"
                            "        end for;\n"
                            "      end for;\n"
                            "      for gen(2 + 1) end for;\n"
                            "    end for;\n"
                            "    for v1 : leaf use entity work.leaf; end for;\n"
                            "    for others : leaf use open; end for;\n"
                            "  end for;\n"
                            "end configuration;\n";

// Declared ahead because PrintComponents and PrintLevel call each other: a component's bound
// architecture is printed as a further level.
void PrintLevel(std::ostream &out, const CSBlockConf *level, int depth);

// "<labels>:<component> -> <unit>" for each component configuration of a level's region,
// and the levels of their bound architectures below.
void PrintComponents(std::ostream &out, const CSBlockConf *level, int depth)
{
    // A level with no component configurations gives a null array, which the loop condition checks
    // before the size is read.
    const CSCompConfArray *confs = level->GetCompConfs();
    for (int i = 0; confs && i < confs->GetSize(); ++i) {
        const CSCompConf *conf = confs->GetAt(i);
        out << std::string(depth * 2, ' ');
        // The labels are joined with commas. For OTHERS the list holds the labels it resolved to,
        // so the expected tree shows "v2" rather than "others".
        for (int j = 0; j < conf->GetLabels()->GetSize(); ++j)
            out << (j ? "," : "") << conf->GetLabels()->GetAt(j);
        // A null instantiated unit stands for USE OPEN. The full name carries the architecture
        // only when the binding named one, so the same entity prints as "leaf" for v1 and
        // "leaf(rtl)" for u.
        out << ":" << conf->GetComponent()->GetNameStr() << " -> "
            << (conf->GetInstantiatedUnit() ? conf->GetInstantiatedUnit()->GetFullName().str()
                                            : std::string("open"))
            << "\n";
        // The bound architecture's level is unlabelled, so its contents land one step deeper. In
        // the expected tree "inner" sits under "u" at six spaces: u is at depth 2 and the
        // architecture level at depth 3.
        if (conf->GetBlockConf())
            PrintLevel(out, conf->GetBlockConf(), depth + 1);
    }
}

// Each labelled level as "<label>[(<index>)]", indented by depth, its component
// configurations and its nested levels below it; an unlabelled level (of an architecture)
// shows only what it holds.
void PrintLevel(std::ostream &out, const CSBlockConf *level, int depth)
{
    // Only a labelled level prints a line of its own, so only it pushes its contents one step in.
    // The top architecture level thus prints v1 and v2 at column 0.
    const int inner = level->GetLabel() ? depth + 1 : depth;
    if (level->GetLabel()) {
        out << std::string(depth * 2, ' ') << level->GetLabel()->GetNameStr();
        // A generate index is printed as VHDL text. A range comes out as "0 TO 1", and the
        // expression 2 + 1 arrives already folded as "3".
        if (level->GetRange()) {
            out << "(";
            level->GetRange()->PrintVhdl(out, 0);
            out << ")";
        }
        out << "\n";
    }
    // Component configurations come before nested levels, which is why v1 and v2 precede blk in
    // the expected tree.
    PrintComponents(out, level, inner);
    const CSBlockConfArray *subBlocks = level->GetSubBlocks();
    for (int i = 0; subBlocks && i < subBlocks->GetSize(); ++i)
        PrintLevel(out, subBlocks->GetAt(i), inner);
}

TEST(ConfigurationItems, ReadBackAsNestedLevelsWithIndexesAndBindings)
{
    korvantest::TempDir dir;
    ASSERT_TRUE(korvantest::WriteFile(dir.File("design.vhd"), kDesign));
    // The design is analysed into a work library under the temporary directory. A non-zero status
    // fails here and shows the analyser's output.
    const zorakkit::ZorakResult run = zorakkit::RunZorak(dir.Path(), {"design.vhd"});
    ASSERT_EQ(0, run.status) << run.output;
    // The library is read back inside InLibraryChild, which hands back the string the lambda
    // returns.
    const std::string tree = korvantest::InLibraryChild(dir.Path(), [] {
        // The reserved words and the standard libraries are set up before any unit is looked up in
        // the library.
        InitRwords(nullptr);
        CSInitializeStdLibs(nullptr, nullptr);
        // dynamic_cast turns a unit that is not a configuration into null, so a wrong unit named
        // cfg falls into the check below.
        auto *configuration = dynamic_cast<CSConfiguration *>(CSLibraries::FindUnit("work", "cfg"));
        // A missing unit or an empty configuration yields a fixed line, so the comparison below
        // fails with readable text instead of dereferencing null.
        if (!configuration || !configuration->GetBlockConfig())
            return std::string("no configuration\n");
        std::ostringstream out;
        PrintLevel(out, configuration->GetBlockConfig(), 0);
        return out.str();
    });
    // The index is folded; OTHERS names the instances left at its level; the nested block
    // configuration belongs to the bound architecture.
    EXPECT_EQ("v1:leaf -> leaf\n"
              "v2:leaf -> open\n"
              "blk\n"
              "  gen(0 TO 1)\n"
              "    u:leaf -> leaf(rtl)\n"
              "      inner\n"
              "  gen(3)\n",
              tree);
}

} // namespace
