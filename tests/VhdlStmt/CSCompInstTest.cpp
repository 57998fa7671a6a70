// Block statements and component instances: their headers and maps printed, the maps bound
// to the interface lists of copies and of records read back, the compact and full forms of
// the instance record, and direct instantiations read back through a library.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "Common/CSGlobals.h"
#include "Expressions/CSActualParams.h"
#include "Expressions/CSNameExpr.h"
#include "LibraryTestKit.h"
#include "SymbolTestKit.h"
#include "TestSupport.h"
#include "TreeKit.h"
#include "VhdlBase/CSConfiguration.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlStmt/CSBlockStmt.h"
#include "VhdlStmt/CSCompInst.h"
#include "VhdlTypes/CSComponentName.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSLabelName.h"
#include "VhdlTypes/CSSignal.h"

namespace {

using treekit::KitInt;
using treekit::Text;

// Wraps each name in a formal parameter, keeping the order given.
CSFormalParams *Formals(std::initializer_list<CSName *> names)
{
    auto *list = new CSFormalParams;
    for (CSName *name : names)
        list->Add(new CSFormalParam(name));
    return list;
}

// Associations: positional ones (formal null) or named ones.
CSActualParams *Map(std::initializer_list<std::pair<CSName *, CSExpr *>> associations)
{
    // Each pair becomes one association, in order.
    auto *map = new CSActualParams(nullptr);
    for (const auto &[formal, actual] : associations)
        map->Add(new CSActualParamBase(formal, actual));
    return map;
}

// A component c (GENERIC (width), PORT (d)) and a signal s in the region.
class Structure : public treekit::RegionTest {
protected:
    CSComponentName *MakeComponent(CSSymTable *region, const char *name)
    {
        // The component gets its own interface table, added as a child of the region so it is
        // stored and copied with it; generic width and port d are declared there.
        auto *component = treekit::Declare(region, new CSComponentName(name));
        auto *interface = new CSSymTable(region, nullptr);
        region->AddChild(interface);
        component->SetSymTable(interface);
        component->SetGenerics(
            Formals({treekit::Declare(interface, new CSGeneric("width", std.integer))}));
        component->SetPorts(Formals(
            {treekit::Declare(interface, new CSPort("d", std.bit, CSModeIn, CSGuardNone))}));
        return component;
    }
    // u1: c GENERIC MAP (width => 8) PORT MAP (d => s), associated with the formals as the
    // analyser leaves them; null maps where asked.
    CSCompInst *Instance(bool maps = true)
    {
        // The instance is built over the region and the component c declared in it.
        auto *instance = new CSCompInst(&m_region, c);
        instance->SetLabel(Declare(new CSLabelName("u1")));
        if (maps) {
            // The associations use the component's own formal names, the form that the storage
            // test below expects to be stored compactly.
            instance->SetGenerics(
                Map({{c->GetGenerics()->GetName(0), new KitInt(std.integer, 8)}}));
            instance->SetPorts(Map({{c->GetPorts()->GetName(0), new CSNameExpr(s)}}));
        }
        return instance;
    }
    // s is declared before c, since members initialise in declaration order.
    CSSignal *s = Declare(new CSSignal("s", std.bit, CSGuardNone));
    CSComponentName *c = MakeComponent(&m_region, "c");
};

TEST_F(Structure, AnInstancePrintsItsComponentAndMaps)
{
    std::unique_ptr<CSCompInst> instance(Instance());
    // The component line ends with a space before its newline; each map starts on its own line,
    // its associations are tab-indented, and the semicolon follows the last map.
    EXPECT_EQ(Text(*instance, 1), "    u1:c \n"
                                  "    GENERIC MAP(\n"
                                  "\twidth=>8)\n"
                                  "    PORT MAP(\n"
                                  "\td=>s);\n");
    std::unique_ptr<CSCompInst> bare(Instance(false));
    // Without maps the semicolon follows the space after the component name.
    EXPECT_EQ(Text(*bare), "u1:c ;\n");
    EXPECT_TRUE(instance->IsACompInst() && !instance->IsABlock());
    // An instance has no statement list of its own; GetName gives the component's name, not the
    // label.
    EXPECT_EQ(instance->GetStatements(), nullptr);
    EXPECT_STREQ(instance->GetName(), "c");
    // The formal ports are the component's own port list, not a copy.
    EXPECT_EQ(instance->GetFormalPorts(), c->GetPorts());
}

TEST_F(Structure, InstanceMapsAreStoredCompactlyWhereTheFormalsAreKnown)
{
    std::unique_ptr<CSCompInst> instance(Instance());
    // A component without interface lists: its maps go as objects.
    CSComponentName *open = MakeComponent(&m_region, "open_c");
    // With its generic list removed, open_c's positional generic map has no formals to be matched
    // against, while its port map still names the component's port.
    open->SetGenerics(nullptr);
    std::unique_ptr<CSCompInst> partly(new CSCompInst(&m_region, open));
    partly->SetGenerics(Map({{nullptr, new KitInt(std.integer, 4)}}));
    partly->SetPorts(Map({{open->GetPorts()->GetName(0), new CSNameExpr(s)}}));

    struct Case {
        const CSCompInst *instance;
        BYTE flags; // bit 1: generic map compact; bit 2: port map compact
    };
    // 0x6 marks both maps compact for the full instance; 0x4 marks only the port map compact for
    // the partial one.
    for (const Case &test : {Case{instance.get(), 0x6}, Case{partly.get(), 0x4}}) {
        auto &&[region, read] = treekit::ReadBack<CSCompInst>(m_region, *test.instance);
        EXPECT_EQ(Text(*read), Text(*test.instance));
        // The component of the instance read is the one found by name in the region read with it.
        EXPECT_EQ(read->GetComponent(), region->LookupHere(test.instance->GetName()));
        // Compact maps are bound to the formals of the component read.
        if (test.flags & 0x2)
            EXPECT_EQ(read->GetGenerics()->GetFormals(), read->GetFormalGenerics());
        // Both instances have compact port maps, so these checks apply to each case.
        EXPECT_EQ(read->GetPorts()->GetFormals(), read->GetFormalPorts());
        EXPECT_EQ(read->GetPorts()->GetAt(0)->GetName(), read->GetFormalPorts()->GetName(0));
    }
    // The flag byte follows the statement prefix: the label, the scope and the flags.
    const std::string bytes =
        symkit::StoredBytes([&](CSArchive &ar) { ar.WriteObject(partly.get()); });
    const std::string compact =
        symkit::StoredBytes([&](CSArchive &ar) { ar.WriteObject(instance.get()); });
    // The two instances are stored without the region, and their records differ.
    EXPECT_NE(bytes, compact);
}

// Version 1 stored the component first and the direct-instantiation byte last, with no
// flag byte: an instance of a component without maps reads back the same.
TEST_F(Structure, AnInstanceOfTheFirstVersionReadsBack)
{
    // With no maps, a version 1 record carries no map data that could differ from version 2.
    std::unique_ptr<CSCompInst> instance(Instance(false));
    std::string bytes = symkit::StoredBytes([&](CSArchive &ar) {
        ar.WriteObject(&m_region);
        ar.WriteObject(instance.get());
    });
    // Version 2 ends: flags 0, the component (byte 0, a reference), two null maps.
    constexpr size_t kTail = 8;
    // The tail is flags (1 byte), the component reference, and two null maps: 8 bytes in all.
    ASSERT_GT(bytes.size(), kTail);
    const size_t flags = bytes.size() - kTail;
    ASSERT_EQ(bytes[flags], '\0');
    // Dropping the flag byte and appending the direct-instantiation byte turns the version 2
    // layout into the version 1 layout described above.
    bytes.erase(flags, 1);
    bytes.push_back('\0'); // not a direct instantiation
    // The class schema in the stream is rewritten to 1, so the loader takes the version 1 path.
    bytes = treekit::WithClassSchema(bytes, "CSCompInst", 1);
    korvantest::TempDir dir;
    ASSERT_TRUE(korvantest::WriteFile(dir.File("v1"), bytes));
    CFile file(dir.File("v1").c_str(), CFile::modeRead);
    CSArchive archive(&file, CArchive::load);
    CSSymTable *region = nullptr;
    CSCompInst *read = nullptr;
    archive >> region >> read;
    archive.Close();
    std::unique_ptr<CSSymTable> ownedRegion(region);
    std::unique_ptr<CSCompInst> owned(read);
    EXPECT_EQ(read->GetComponent(), region->LookupHere("c"));
    // Byte 0 at the end means no unit was instantiated directly.
    EXPECT_EQ(read->GetInstantiatedUnit(), nullptr);
    EXPECT_EQ(Text(*read), Text(*instance));

    // A version this system never wrote is damage.
    const std::string v3 = treekit::WithClassSchema(bytes, "CSCompInst", 3);
    ASSERT_TRUE(korvantest::WriteFile(dir.File("v3"), v3));
    CFile damaged(dir.File("v3").c_str(), CFile::modeRead);
    CSArchive again(&damaged, CArchive::load);
    CSSymTable *regionAgain = nullptr;
    // The region reads normally; only the instance record marked with schema 3 raises the
    // exception.
    again >> regionAgain;
    std::unique_ptr<CSSymTable> ownedAgain(regionAgain);
    EXPECT_THROW(again.ReadOwnedObject(RUNTIME_CLASS(CSCompInst)), CArchiveException);
}

TEST_F(Structure, ACopiedInstanceUsesTheCopiedComponentsInterface)
{
    // The instance is handed to the list rather than wrapped in a unique_ptr.
    auto *instance = Instance();
    CSStatementArray list(instance);
    // The region is copied before the list, and DupDone comes after both; the checks then find the
    // copy's component, label and formals in the region copy.
    std::unique_ptr<CSSymTable> copy(m_region.Dup(nullptr, nullptr));
    std::unique_ptr<CSStatementArray> copied(list.Dup());
    CSSymTable::DupDone();
    auto *copiedInstance = static_cast<CSCompInst *>(copied->GetAt(0));
    auto *copiedC = static_cast<CSComponentName *>(copy->LookupHere("c"));
    EXPECT_EQ(copiedInstance->GetComponent(), copiedC);
    EXPECT_EQ(copiedInstance->GetLabel(), copy->LookupHere("u1"));
    EXPECT_EQ(copiedInstance->GetGenerics()->GetFormals(), copiedC->GetGenerics());
    EXPECT_EQ(copiedInstance->GetPorts()->GetFormals(), copiedC->GetPorts());
    // The port map itself is a new object and not shared with the original.
    EXPECT_NE(copiedInstance->GetPorts(), instance->GetPorts());
    EXPECT_EQ(Text(*copiedInstance), Text(*instance));
}

TEST_F(Structure, AGuardedBlockPrintsItsHeaderRegionAndStatements)
{
    // A child table holds the block's generic n, port p and local signal.
    auto *scope = new CSSymTable(&m_region, nullptr);
    m_region.AddChild(scope);
    auto *width = treekit::Declare(scope, new CSGeneric("n", std.integer));
    auto *port = treekit::Declare(scope, new CSPort("p", std.bit, CSModeIn, CSGuardNone));
    treekit::Declare(scope, new CSSignal("local", std.bit, CSGuardNone));
    // The second argument is the guard expression, printed as "BLOCK (s)".
    auto *block = new CSBlockStmt(scope, new CSNameExpr(s));
    block->SetLabel(Declare(new CSLabelName("b")));
    block->SetFormalGenerics(Formals({width}));
    block->SetFormalPorts(Formals({port}));
    block->SetGenerics(Map({{width, new KitInt(std.integer, 2)}}));
    block->SetPorts(Map({{port, new CSNameExpr(s)}}));
    block->SetStatements(new CSStatementArray(Instance(false)));
    const std::string text = Text(*block, 1);
    // Generics print with mode IN and ports with SIGNAL; the scope's other declarations follow the
    // maps, before BEGIN.
    EXPECT_EQ(text, "    b:BLOCK (s) IS\n"
                    "    GENERIC (\n"
                    "\tn:IN integer);\n"
                    "    GENERIC MAP(\n"
                    "\tn=>2);\n"
                    "    PORT (\n"
                    "\tSIGNAL p:IN bit);\n"
                    "    PORT MAP(\n"
                    "\tp=>s);\n"
                    "\tSIGNAL local:bit;\n"
                    "    BEGIN\n"
                    "\tu1:c ;\n"
                    "    END BLOCK;\n");
    EXPECT_TRUE(block->IsABlock());
    EXPECT_EQ(block->GetGenerics()->GetFormals(), block->GetFormalGenerics());

    CSStatementArray list(block);
    auto &&[region, read] = treekit::ReadBack<CSStatementArray>(m_region, list);
    auto *readBlock = static_cast<CSBlockStmt *>(read->GetAt(0));
    EXPECT_EQ(Text(*readBlock, 1), text);
    // The block's table is the last child of the read region, because the scope was the last child
    // added to the original.
    EXPECT_EQ(readBlock->GetSymTable(), region->GetChild(region->GetNumChildren() - 1));
    EXPECT_EQ(readBlock->GetPorts()->GetFormals(), readBlock->GetFormalPorts());

    std::unique_ptr<CSSymTable> copy(m_region.Dup(nullptr, nullptr));
    std::unique_ptr<CSStatementArray> copied(list.Dup());
    CSSymTable::DupDone();
    auto *copiedBlock = static_cast<CSBlockStmt *>(copied->GetAt(0));
    // The copied block has its own formal port list, whose name p is the one declared in the
    // copied block's table.
    EXPECT_NE(copiedBlock->GetFormalPorts(), block->GetFormalPorts());
    EXPECT_EQ(copiedBlock->GetPorts()->GetFormals(), copiedBlock->GetFormalPorts());
    EXPECT_EQ(copiedBlock->GetFormalPorts()->GetName(0),
              copiedBlock->GetSymTable()->LookupHere("p"));
    EXPECT_EQ(Text(*copiedBlock, 1), text);
}

// ---------------------------------------------------------------------------------------
// Direct instantiations through a library

constexpr LONG kTime = 1300000000;

// Prints a design unit's VHDL into a string.
std::string UnitText(const CSDesignUnit &unit)
{
    std::ostringstream out;
    unit.PrintVhdl(out);
    return out.str();
}

// leaf (PORT (d)) with architecture rtl, a configuration leaf_cfg of it, and top(struct)
// instantiating leaf(rtl), leaf and leaf_cfg directly, each with a port map.
std::string SaveDirectDesign()
{
    CSCompiling = 1;
    // Every unit below belongs to the library "work".
    CSLibrary *work = CSLibraries::FindLibrary("work");
    auto *leaf = new CSEntity("leaf", work);
    auto *leafRegion = new CSSymTable(nullptr, nullptr);
    leaf->SetSymbolTable(leafRegion);
    // The standard types are declared in leaf's region; top's signal s uses the same bit type,
    // hence the external unit noted below.
    treekit::Standard std(leafRegion);
    leaf->SetPorts(
        Formals({treekit::Declare(leafRegion, new CSPort("d", std.bit, CSModeIn, CSGuardNone))}));
    leaf->SetSource("leaf.vhd");
    // Each unit is given a later time than those built before it: leaf, then leaf_cfg, top and
    // struct.
    leaf->SetTime(kTime);
    auto *rtl = new CSArchitecture("rtl", leaf);
    rtl->AddExternUnit(leaf);
    // A failure returns text that the tests check for.
    if (!leaf->Save(0) || !rtl->Save(0))
        return "leaf not saved";
    auto *configuration = new CSConfiguration("leaf_cfg", leaf);
    configuration->SetSymbolTable(new CSSymTable(nullptr, nullptr));
    configuration->SetSource("leaf.vhd");
    configuration->SetTime(kTime + 1);
    configuration->SetArchitecture(rtl);
    if (!configuration->Save(0))
        return "configuration not saved";

    auto *top = new CSEntity("top", work);
    auto *region = new CSSymTable(nullptr, nullptr);
    top->SetSymbolTable(region);
    treekit::Declare(region, new CSSignal("s", std.bit, CSGuardNone));
    top->AddExternUnit(leaf); // the type of s
    top->SetSource("top.vhd");
    top->SetTime(kTime + 2);
    auto *structure = new CSArchitecture("struct", top);
    structure->AddExternUnit(top);
    auto *statements = new CSStatementArray;
    // The port maps use the s found in the architecture's own table rather than the entity's
    // declaration.
    CSSymTable *own = structure->GetSymbolTable();
    auto *sCopy = static_cast<CSSignal *>(own->LookupHere("s"));
    int n = 0;
    // One instance of each kind of unit: an architecture, an entity and a configuration, labelled
    // u1 to u3 in that order.
    for (CSDesignUnit *unit : {static_cast<CSDesignUnit *>(rtl), static_cast<CSDesignUnit *>(leaf),
                               static_cast<CSDesignUnit *>(configuration)}) {
        auto *instance = new CSCompInst(own, unit);
        auto *label = new CSLabelName(("u" + std::to_string(++n)).c_str());
        own->Add(label);
        instance->SetLabel(label);
        // A direct instance takes its formal ports from the unit, so the port map is bound to that
        // unit's port d.
        instance->SetPorts(Map({{instance->GetFormalPorts()->GetName(0), new CSNameExpr(sCopy)}}));
        statements->Add(instance);
    }
    structure->SetStatements(statements);
    structure->SetTime(kTime + 3);
    // The text is captured before saving so it can be compared with the text of the unit read
    // later.
    const std::string text = UnitText(*structure);
    return top->Save(0) && structure->Save(0) ? text : "top not saved";
}

class DirectInstances : public libkit::ScratchTest {};

TEST_F(DirectInstances, AnotherProcessReadsThemBoundToTheirUnits)
{
    // Run returns the text produced by the function it executes.
    const std::string saved = Run(SaveDirectDesign);
    EXPECT_NE(saved.find("    u1:ENTITY work.leaf(rtl)\n"
                         "    PORT MAP(\n"
                         "\td=>s);\n"
                         "    u2:ENTITY work.leaf\n"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("u3:CONFIGURATION work.leaf_cfg\n"), std::string::npos) << saved;
    // Reads top(struct) from the library and appends, for each instance, its name and its first
    // formal port if the port map is bound to the instance's formals, otherwise "unbound".
    EXPECT_EQ(Run([] {
                  CSLibrary *work = CSLibraries::FindLibrary("work");
                  CSDesignUnit *structure = work->GetUnit("top(struct)");
                  if (!structure)
                      return std::string("not read");
                  std::string text = UnitText(*structure);
                  auto *statements = static_cast<CSEntity *>(structure)->GetStatements();
                  for (int i = 0; i < statements->GetSize(); ++i) {
                      auto *instance = static_cast<CSCompInst *>(statements->GetAt(i));
                      const CSFormalParams *formals = instance->GetFormalPorts();
                      text += std::string(instance->GetName()) + ":" +
                              (formals && instance->GetPorts()->GetFormals() == formals
                                   ? formals->GetName(0)->GetNameStr()
                                   : "unbound") +
                              " ";
                  }
                  return text;
              }),
              saved + "leaf(rtl):d leaf:d leaf_cfg:d ");
}

// The compact port map names no formals: without the unit it cannot be read, and the
// library gives up the unit after the one report.
TEST_F(DirectInstances, AnInstanceOfAUnitNoLongerInTheLibraryIsReportedOnce)
{
    ASSERT_EQ(Run(SaveDirectDesign).find("not saved"), std::string::npos);
    const std::string reports = Run([] {
        CSLibrary *work = CSLibraries::FindLibrary("work");
        // The configuration is removed before top(struct) is read, so instance u3 refers to a unit
        // the library no longer has.
        work->RemoveUnit("leaf_cfg");
        // The returned text shows whether reading the architecture succeeded.
        return work->GetUnit("top(struct)") ? "read\n" : "refused\n";
    });
    EXPECT_EQ(reports.find("read\n"), std::string::npos) << reports;
    const std::string missing = "Error: CSLIB0005: Could not find unit 'work.leaf_cfg'";
    // The error must appear, and searching again from one past its first position must not find it
    // a second time.
    const size_t first = reports.find(missing);
    ASSERT_NE(first, std::string::npos) << reports;
    EXPECT_EQ(reports.find(missing, first + 1), std::string::npos) << reports;
}

} // namespace
