// Configurations: which instances a component configuration applies to, the lookups of the
// lists, printing, copies with their region, the archive records, and a design configured,
// saved and read back by another process.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Expressions/CSActualParams.h"
#include "LibraryTestKit.h"
#include "SymbolTestKit.h"
#include "TestSupport.h"
#include "VhdlBase/CSConfiguration.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlStmt/CSCompInst.h"
#include "VhdlTypes/CSComponentName.h"
#include "VhdlTypes/CSLabelName.h"

namespace {

// A fixed time stamp for the units built here. The structure, cfg and bare get kTime + 1, + 2 and
// + 3, in the order they are made.
constexpr LONG kTime = 1100000000;

// Returns a new list that the caller passes on, for example to SetLabels. Labels({}) gives an
// empty list, which the configurations below print as OTHERS.
CStringArray *Labels(std::initializer_list<const char *> labels)
{
    auto *list = new CStringArray;
    for (const char *label : labels)
        list->Add(label);
    return list;
}

// Which instances a configuration names: ALL, OTHERS or a list.
enum class Names { all, others, list };

// Components c and d, and instances of them, in one region.
class Configurations : public ::testing::Test {
protected:
    // Adds the symbol to the fixture's region and returns it with its own type, so it can be used
    // directly in member initialisers and expressions.
    template <class T> T *Declare(T *symbol)
    {
        m_region.Add(symbol);
        return symbol;
    }
    // An instance of the component labelled so (unlabelled with null).
    CSCompInst *Instance(CSComponentName *component, const char *label)
    {
        // Each instance is kept in m_instances, so the fixture deletes it. Its label is also
        // declared in the region, as a label symbol of that name.
        auto *instance = new CSCompInst(&m_region, component);
        if (label)
            instance->SetLabel(Declare(new CSLabelName(label)));
        m_instances.emplace_back(instance);
        return instance;
    }
    // An OPEN configuration of the component for these instances.
    CSCompConf *Conf(CSComponentName *component, Names names,
                     std::initializer_list<const char *> labels = {})
    {
        // A null second argument means no bound unit, which is what IsOpen reports. ALL leaves the
        // labels unset, OTHERS gets an empty list, and a list gets its names.
        auto *conf = new CSCompConf(component, nullptr);
        if (names != Names::all)
            conf->SetLabels(Labels(labels));
        return conf;
    }

    // m_region is declared before c and d because members are initialised in declaration order,
    // and their initialisers call Declare on it.
    CSSymTable m_region{nullptr, nullptr};
    CSComponentName *c = Declare(new CSComponentName("c"));
    CSComponentName *d = Declare(new CSComponentName("d"));
    // Declared last, so it is destroyed first: the instances go before the region and the
    // components they refer to.
    std::vector<std::unique_ptr<CSCompInst>> m_instances;
};

// ALL and OTHERS accept any instance of c. A list accepts only its exact labels, never an
// unlabelled instance, and no configuration of c accepts an instance of d.
TEST_F(Configurations, AConfigurationMatchesInstancesOfItsComponentByLabel)
{
    // A component of the same name in another region is the same component.
    CSSymTable other(nullptr, nullptr);
    auto *otherC = new CSComponentName("c");
    other.Add(otherC);
    struct Case {
        Names names;
        std::initializer_list<const char *> labels;
        CSComponentName *instanceOf;
        const char *label;
        int matches;
    };
    const Case cases[] = {
        {Names::all, {}, c, "u1", 1},
        {Names::others, {}, c, "u7", 1},
        {Names::list, {"u1", "u3"}, c, "u3", 1},
        {Names::list, {"u1", "u3"}, otherC, "u1", 1},
        {Names::list, {"u1", "u3"}, c, "u2", 0},
        {Names::list, {"U1"}, c, "u1", 0}, // labels compare exactly
        {Names::list, {"u1"}, c, nullptr, 0},
        {Names::all, {}, d, "u1", 0},
        {Names::others, {}, d, "u1", 0},
    };
    for (const Case &test : cases) {
        // Each case's configuration is freed at the end of its iteration, while the instances stay
        // with the fixture.
        std::unique_ptr<CSCompConf> conf(Conf(c, test.names, test.labels));
        EXPECT_EQ(conf->Match(Instance(test.instanceOf, test.label)), test.matches)
            << static_cast<int>(test.names) << " " << (test.label ? test.label : "-");
    }
    std::unique_ptr<CSCompConf> all(Conf(c, Names::all));
    std::unique_ptr<CSCompConf> others(Conf(c, Names::others));
    // IsOpen holds because Conf passes no bound unit.
    EXPECT_TRUE(all->IsAll() && !all->IsOthers() && all->IsAllOrOthers() && all->IsOpen());
    EXPECT_TRUE(others->IsOthers() && !others->IsAll() && others->IsOthersOrAll());
    EXPECT_STREQ(all->GetName(), "c");
    EXPECT_EQ(all->GetArchName(), nullptr);
    EXPECT_EQ(all->GetFormalPorts(), nullptr);
}

// A lookup by instance answers with the first configuration in the array that matches, so the
// order of the array decides between a named configuration and OTHERS.
TEST_F(Configurations, AListAnswersTheFirstMatchInItsOrder)
{
    CSCompInst *u1 = Instance(c, "u1");
    CSCompInst *u2 = Instance(c, "u2");
    CSCompConf *named = Conf(c, Names::list, {"u1"});
    CSCompConf *others = Conf(c, Names::others);
    CSCompConfArray namedFirst;
    namedFirst.Add(named);
    namedFirst.Add(others);
    EXPECT_EQ(namedFirst.Lookup(u1), named);
    EXPECT_EQ(namedFirst.Lookup(u2), others);
    EXPECT_EQ(namedFirst.Lookup(Instance(d, "u1")), nullptr);

    CSCompConfArray othersFirst;
    // Both arrays now hold the same two configurations. namedFirst is emptied, so only othersFirst
    // keeps them.
    othersFirst.Add(namedFirst[1]);
    othersFirst.Add(namedFirst[0]);
    namedFirst.RemoveAll();
    // With OTHERS first, OTHERS answers even for u1, which the named configuration lists.
    EXPECT_EQ(othersFirst.Lookup(u1), others);
    EXPECT_EQ(othersFirst.Lookup(u2), others);
}

// Lookups by component and label search from the end of the list, and a null component matches any
// component. Before OTHERS is added, (c, "u3") finds nothing, because only d's configuration names
// u3.
TEST_F(Configurations, ComponentAndLabelLookupsSearchFromTheEnd)
{
    CSCompConf *u1OfC = Conf(c, Names::list, {"u1", "u2"});
    CSCompConf *u3OfD = Conf(d, Names::list, {"u3"});
    CSCompConf *othersOfC = Conf(c, Names::others);
    CSCompConfArray list;
    list.Add(u1OfC);
    list.Add(u3OfD);
    EXPECT_EQ(list.Lookup(c, "u2"), u1OfC);
    EXPECT_EQ(list.Lookup(nullptr, "u3"), u3OfD);
    EXPECT_EQ(list.Lookup(c, "u3"), nullptr);
    EXPECT_EQ(list.Lookup(d), u3OfD);
    // OTHERS is added last, so a search from the end reaches it first. It answers for c alone and
    // for unnamed labels such as u7, while u1 still goes to the configuration that names it.
    list.Add(othersOfC);
    // The OTHERS configuration is the last: it answers for the labels no other one names,
    // and the one naming the label answers for it.
    EXPECT_EQ(list.Lookup(c, "u1"), u1OfC);
    EXPECT_EQ(list.Lookup(c, "u7"), othersOfC);
    EXPECT_EQ(list.Lookup(nullptr, "u3"), u3OfD);
    EXPECT_EQ(list.Lookup(c), othersOfC);
    EXPECT_EQ(list.Lookup(d, "u9"), nullptr);
}

// Two labels named gen exist, one in m_region and one in another region, to tell a lookup by
// symbol from a lookup by name.
TEST_F(Configurations, BlockConfigurationsFindSubBlocksAndTheConfigurationsOfTheirRegion)
{
    auto *gen = Declare(new CSLabelName("gen"));
    auto *blk = Declare(new CSLabelName("blk"));
    CSSymTable other(nullptr, nullptr);
    auto *genElsewhere = new CSLabelName("gen");
    other.Add(genElsewhere);

    // With no sub-blocks, block lookups return null. With no configuration in its region, instance
    // lookups return null as well.
    CSBlockConf top(nullptr, &m_region);
    EXPECT_EQ(top.LookupBlock(gen), nullptr);
    EXPECT_EQ(top.Lookup(Instance(c, "u1")), nullptr);

    auto *first = new CSBlockConf(gen, nullptr);
    auto *second = new CSBlockConf(blk, nullptr);
    auto *third = new CSBlockConf(genElsewhere, nullptr);
    auto *subBlocks = new CSBlockConfArray;
    for (CSBlockConf *block : {first, second, third})
        subBlocks->Add(block);
    top.SetSubBlocks(subBlocks);
    EXPECT_EQ(top.LookupBlock(gen), first);
    // By symbol only first is gen itself. By name, first and third both qualify, and third is the
    // one answered.
    EXPECT_EQ(top.LookupBlockByName(gen), third);
    EXPECT_EQ(top.LookupBlock(blk), second);
    EXPECT_EQ(top.LookupBlock(nullptr), nullptr);
    EXPECT_EQ(top.LookupBlockByName(nullptr), nullptr);

    m_region.AddCompConf(Conf(c, Names::list, {"u1"}));
    // The top block's configurations are its region's, so a configuration added to m_region is
    // seen through top.
    EXPECT_EQ(top.GetCompConfs(), m_region.GetCompConfs());
    EXPECT_EQ(top.Lookup(Instance(c, "u1")), m_region.GetCompConfs()->GetAt(0));
    EXPECT_EQ(top.Lookup(Instance(c, "u2")), nullptr);
}

// Indent 1 prints four spaces and indent 2 a tab: the generic map lines sit at a tab, and the
// value under them at a tab plus four spaces.
TEST_F(Configurations, ConfigurationsPrintTheirLabelsBindingMapsAndBlocks)
{
    CSCompConf *open = Conf(c, Names::list, {"u1", "u2"});
    auto *generics = new CSActualParams(nullptr);
    generics->Add(new CSActualParamBase(nullptr, new symkit::TestIntExpr(8)));
    open->SetGenerics(generics);
    m_region.AddCompConf(open);
    m_region.AddCompConf(Conf(d, Names::all));
    std::ostringstream out;
    m_region.GetCompConfs()->PrintVhdl(out, 1);
    EXPECT_EQ(out.str(), "    FOR u1, u2:c USE OPEN\n"
                         "\tGENERIC MAP(\n"
                         "\t    8);\n"
                         "    FOR ALL:d USE OPEN;\n");

    // A labelled block prints its region; the top block only its sub-blocks.
    CSSymTable child(&m_region, nullptr);
    auto *conf = new CSCompConf(d, nullptr);
    // An empty label list prints as OTHERS, as opposed to ALL, which is printed when the labels
    // are left unset.
    conf->SetLabels(Labels({}));
    child.AddCompConf(conf);
    auto *subBlocks = new CSBlockConfArray;
    subBlocks->Add(new CSBlockConf(Declare(new CSLabelName("gen")), &child));
    // The top block has no label, so it prints no FOR line of its own, only its sub-blocks at the
    // given indent.
    CSBlockConf top(nullptr, nullptr);
    top.SetSubBlocks(subBlocks);
    std::ostringstream block;
    top.PrintVhdl(block, 2);
    EXPECT_EQ(block.str(), "\tFOR gen\n"
                           "\t    FOR OTHERS:d USE OPEN;\n"
                           "\tEND FOR;\n");
    // The child region holds a configuration, so it counts as non-empty.
    EXPECT_EQ(child.IsEmpty(), 0);
}

// The copied configuration refers to the copy's own c, as found by LookupHere. It gets new label
// and port lists and keeps the architecture name.
TEST_F(Configurations, RegionsCopyTheirConfigurationsOntoTheCopiedComponent)
{
    CSCompConf *conf = Conf(c, Names::list, {"u1"});
    auto *ports = new CSActualParams(nullptr);
    ports->Add(new CSActualParamBase(nullptr, new symkit::TestIntExpr(3)));
    conf->SetPorts(ports);
    conf->SetArchName("rtl");
    m_region.AddCompConf(conf);
    std::unique_ptr<CSSymTable> copy(m_region.Dup(nullptr, nullptr));
    CSSymTable::DupDone();
    ASSERT_NE(copy->GetCompConfs(), nullptr);
    ASSERT_EQ(copy->GetCompConfs()->GetSize(), 1);
    CSCompConf *copied = copy->GetCompConfs()->GetAt(0);
    EXPECT_EQ(copied->GetComponent(), copy->LookupHere("c"));
    EXPECT_NE(copied->GetLabels(), conf->GetLabels());
    EXPECT_EQ(copied->GetLabels()->GetAt(0), CString("u1"));
    EXPECT_NE(copied->GetPorts(), conf->GetPorts());
    EXPECT_STREQ(copied->GetArchName(), "rtl");

    // A block configuration belongs to a configuration unit, which is never copied.
    conf->SetBlockConf(new CSBlockConf(nullptr, nullptr));
    // The copy constructor reports "Invalid dup" and exits when a block configuration is set.
    // ScopedThrowingExit turns that exit into an ExitCalled exception, so the test can check the
    // report.
    korvantest::ScopedThrowingExit exitThrows;
    std::ostringstream reports;
    CSError::InstallStream(&reports);
    EXPECT_THROW(CSCompConf refused(*conf), korvantest::ExitCalled);
    CSError::UnInstallStream();
    EXPECT_NE(reports.str().find("Invalid dup"), std::string::npos) << reports.str();
}

// The OTHERS configuration is written alone to check its last byte, then the whole region is
// written and read back. The read copy must print the same text as the original.
TEST_F(Configurations, AnOpenConfigurationReadsBackOpenWithItsRegion)
{
    CSCompConf *conf = Conf(c, Names::others);
    auto *ports = new CSActualParams(nullptr);
    ports->Add(new CSActualParamBase(nullptr, new symkit::TestIntExpr(5)));
    conf->SetPorts(ports);
    m_region.AddCompConf(conf);
    m_region.AddCompConf(Conf(d, Names::list, {"u1", "u2"}));
    // The OPEN byte ends the record, right after the maps.
    const std::string bytes = symkit::StoredBytes([&](CSArchive &ar) { ar.WriteObject(conf); });
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.back(), '\0');

    CSSymTable *read = nullptr;
    symkit::RoundTrip([&](CSArchive &ar) { ar.WriteObject(&m_region); },
                      [&](CSArchive &ar) { ar >> read; });
    std::unique_ptr<CSSymTable> owned(read);
    ASSERT_NE(read->GetCompConfs(), nullptr);
    ASSERT_EQ(read->GetCompConfs()->GetSize(), 2);
    CSCompConf *others = read->GetCompConfs()->GetAt(0);
    EXPECT_TRUE(others->IsOthers() && others->IsOpen());
    // After reading, the configuration's component is the component of the region that was read,
    // not a separate object.
    EXPECT_EQ(others->GetComponent(), read->LookupHere("c"));
    EXPECT_EQ(others->GetBlockConf(), nullptr);
    EXPECT_EQ(symkit::PrintRegion(*read), symkit::PrintRegion(m_region));
}

// The binding byte is the record's last byte, 0 for OPEN. Values up to 2 are read; setting it to 3
// makes ReadOwnedObject throw CArchiveException.
TEST_F(Configurations, ABindingByteAboveTwoIsRefused)
{
    std::unique_ptr<CSCompConf> conf(Conf(c, Names::all));
    std::string bytes = symkit::StoredBytes([&](CSArchive &ar) { ar.WriteObject(conf.get()); });
    ASSERT_EQ(bytes.back(), '\0');
    bytes.back() = 3;
    korvantest::TempDir dir;
    const std::string path = dir.File("damaged");
    ASSERT_TRUE(korvantest::WriteFile(path, bytes));
    // The damaged bytes are read back through a file opened for reading and an archive in load
    // mode.
    CFile file(path.c_str(), CFile::modeRead);
    CSArchive archive(&file, CArchive::load);
    EXPECT_THROW(archive.ReadOwnedObject(RUNTIME_CLASS(CSCompConf)), CArchiveException);
}

// ---------------------------------------------------------------------------------------
// A configured design in a library

std::string Text(const CSDesignUnit &unit)
{
    std::ostringstream out;
    unit.PrintVhdl(out);
    return out.str();
}

// Each entity gets an empty symbol table, the source name design.vhd and the fixed time stamp
// kTime before it is saved.
CSEntity *MakeEntity(const char *name, CSLibrary *library)
{
    auto *entity = new CSEntity(name, library);
    entity->SetSymbolTable(new CSSymTable(nullptr, nullptr));
    entity->SetSource("design.vhd");
    entity->SetTime(kTime);
    return entity;
}

// Architecture struct of top: component c, the instances u1 and u2 of it, and the label of
// a generate gen.
CSArchitecture *MakeStructure(CSEntity *top)
{
    // The architecture's table gets a special child, own, that holds the component, the labels and
    // the instances. The lookups of c and gen through GetThisUnitSymTable below find them there.
    auto *arch = new CSArchitecture("struct", top);
    arch->AddExternUnit(top);
    auto *own = new CSSymTable(nullptr, nullptr);
    arch->GetSymbolTable()->AddSpecialChild(own);
    auto *component = new CSComponentName("c");
    own->Add(component);
    auto *statements = new CSStatementArray;
    for (const char *name : {"u1", "u2"}) {
        auto *label = new CSLabelName(name);
        own->Add(label);
        auto *instance = new CSCompInst(own, component);
        instance->SetLabel(label);
        statements->Add(instance);
    }
    // gen has no statement; it is only a label for a block configuration to name.
    own->Add(new CSLabelName("gen")); // a generate's label
    arch->SetStatements(statements);
    arch->SetTime(kTime + 1);
    return arch;
}

// The unit that each instance of the structure is bound to by the configuration.
std::string Bindings(const CSConfiguration &configuration)
{
    // Every statement of the structure is an instance of c, which is why static_cast is used. Each
    // is printed with its binding from the top block: "u1->leaf(rtl) u2->open " when u1 is bound
    // and u2 is OPEN.
    std::string text;
    CSStatementArray *instances = configuration.GetArchitecture()->GetStatements();
    for (int i = 0; i < instances->GetSize(); ++i) {
        auto *instance = static_cast<CSCompInst *>(instances->GetAt(i));
        CSCompConf *conf = configuration.GetBlockConfig()->Lookup(instance);
        text += std::string(instance->GetLabel()->GetNameStr()) + "->" +
                (!conf            ? "none"
                 : conf->IsOpen() ? "open"
                                  : conf->GetInstantiatedUnit()->GetFullName().str()) +
                " ";
    }
    return text;
}

// Save and Read each run in a separate child through Run, so Read sees only what the library holds
// after Save's child has finished.
class ConfiguredDesign : public libkit::ScratchTest {
protected:
    // leaf(rtl), top(struct) and cfg, which binds u1 to leaf(rtl) and leaves the others
    // OPEN (the named configuration first, or last), saved by a child: cfg's text and its
    // bindings.
    std::string Save(bool namedFirst)
    {
        return Run([namedFirst] {
            CSCompiling = 1;
            CSLibrary *work = CSLibraries::FindLibrary("work");
            CSEntity *leaf = MakeEntity("leaf", work);
            auto *rtl = new CSArchitecture("rtl", leaf);
            rtl->AddExternUnit(leaf);
            CSEntity *top = MakeEntity("top", work);
            CSArchitecture *structure = MakeStructure(top);
            // The units are saved in the order leaf, rtl, top, structure, all before either
            // configuration is built.
            if (!leaf->Save(0) || !rtl->Save(0) || !top->Save(0) || !structure->Save(0))
                return std::string("design not saved");

            auto *configuration = new CSConfiguration("cfg", top);
            configuration->SetSymbolTable(new CSSymTable(nullptr, nullptr));
            configuration->AddExternUnit(structure);
            configuration->SetSource("cfg.vhd");
            configuration->SetTime(kTime + 2);
            configuration->SetArchitecture(structure);
            // The component is taken from the structure's own table, so the configurations refer
            // to the same c that Read later compares against.
            auto *component =
                static_cast<CSComponentName *>(structure->GetThisUnitSymTable()->LookupHere("c"));
            auto *named = new CSCompConf(component, rtl);
            named->SetLabels(Labels({"u1"}));
            named->SetArchName("rtl");
            auto *others = new CSCompConf(component, nullptr);
            others->SetLabels(Labels({}));
            CSSymTable *region = configuration->GetSymbolTable();
            // Which configuration comes first decides the binding of u1, because a lookup by
            // instance answers with the first match.
            region->AddCompConf(namedFirst ? named : others);
            region->AddCompConf(namedFirst ? others : named);
            // FOR gen (index 1) with a configuration of its own region; FOR rtl inside the
            // configuration of u1.
            auto *genRegion = new CSSymTable(region, nullptr);
            region->AddChild(genRegion);
            genRegion->AddCompConf(new CSCompConf(component, nullptr));
            auto *gen = new CSBlockConf(
                static_cast<CSLabelName *>(structure->GetThisUnitSymTable()->LookupHere("gen")),
                genRegion);
            // The range value 1 is checked again by Read after loading.
            gen->SetRange(new symkit::TestIntExpr(1));
            auto *subBlocks = new CSBlockConfArray;
            subBlocks->Add(gen);
            configuration->GetBlockConfig()->SetSubBlocks(subBlocks);
            auto *rtlRegion = new CSSymTable(region, nullptr);
            region->AddChild(rtlRegion);
            // The named configuration carries a block configuration, which prints as the nested
            // "FOR rtl ... END FOR".
            named->SetBlockConf(new CSBlockConf(nullptr, rtlRegion));
            // The text is taken before saving, so Read can be compared with it directly.
            const std::string text = Text(*configuration) + Bindings(*configuration);
            // bare configures the structure without configuring any instance.
            auto *bare = new CSConfiguration("bare", top);
            bare->SetSymbolTable(new CSSymTable(nullptr, nullptr));
            bare->SetSource("cfg.vhd");
            bare->SetTime(kTime + 3);
            bare->SetArchitecture(structure);
            return configuration->Save(0) && bare->Save(0) ? text : "configuration not saved";
        });
    }
    // What another child reads back: cfg's text and bindings, and whether the component of
    // the configurations is the structure's own.
    std::string Read()
    {
        // Read starts from the library alone: GetUnit must load cfg, and with it the structure, or
        // the result is "not read".
        return Run([] {
            CSLibrary *work = CSLibraries::FindLibrary("work");
            auto *configuration = dynamic_cast<CSConfiguration *>(work->GetUnit("cfg"));
            if (!configuration || !configuration->GetArchitecture())
                return std::string("not read");
            CSArchitecture *structure = configuration->GetArchitecture();
            CSSymTable *own = structure->GetThisUnitSymTable();
            CSBlockConf *top = configuration->GetBlockConfig();
            CSCompConf *first = top->GetCompConfs()->GetAt(0);
            std::string text = Text(*configuration) + Bindings(*configuration);
            // Flags the case where the read configuration refers to a component other than the one
            // in the structure's own table.
            if (first->GetComponent() != own->LookupHere("c"))
                text += "component copied ";
            auto *gen = top->LookupBlock(static_cast<CSLabelName *>(own->LookupHere("gen")));
            auto *index = gen ? dynamic_cast<symkit::TestIntExpr *>(gen->GetRange()) : nullptr;
            // Flags gen if its block is not found, its range is not a TestIntExpr of 1, or its
            // region has no configurations.
            if (!index || index->m_value != 1 || !gen->GetCompConfs())
                text += "gen lost ";
            return text;
        });
    }
};

TEST_F(ConfiguredDesign, AnotherProcessReadsTheConfigurationAsSaved)
{
    const std::string saved = Save(true);
    EXPECT_EQ(saved, "CONFIGURATION cfg OF top IS \n"
                     "    FOR struct\n"
                     "\tFOR u1:c USE ENTITY work.leaf(rtl);\n"
                     "\t    FOR rtl\n"
                     "\t    END FOR;\n"
                     "\tEND FOR;\n"
                     "\tFOR OTHERS:c USE OPEN;\n"
                     "\tFOR gen\n"
                     "\t    FOR ALL:c USE OPEN;\n"
                     "\tEND FOR;\n"
                     "    END FOR;\n"
                     "END CONFIGURATION cfg;\n\n"
                     "u1->leaf(rtl) u2->open ");
    EXPECT_EQ(Read(), saved);
}

TEST_F(ConfiguredDesign, AnOthersConfigurationAheadOfTheNamedOneTakesEveryInstance)
{
    // With OTHERS ahead, OTHERS also takes u1, so both instances print as open even though the
    // named configuration is still printed.
    const std::string saved = Save(false);
    EXPECT_NE(saved.find("\tFOR OTHERS:c USE OPEN;\n\tFOR u1:c USE ENTITY work.leaf(rtl);\n"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("u1->open u2->open "), std::string::npos) << saved;
    EXPECT_EQ(Read(), saved);
}

// A binding that carries its primary binding's unit reads back so, one of its own too, with
// the unit found in the library either way.
TEST_F(ConfiguredDesign, ABindingReadsBackWhetherItsUnitIsThePrimaryBindings)
{
    // Two configurations are bound to leaf, and only the one labelled carried is marked
    // SetUnitFromPrimary. After the round trip each must still name leaf, and the flag must be
    // kept.
    const std::string read = Run([] {
        CSLibrary *work = CSLibraries::FindLibrary("work");
        CSEntity *leaf = MakeEntity("leaf", work);
        if (!leaf->Save(0))
            return std::string("leaf not saved");
        CSSymTable region(nullptr, nullptr);
        auto *component = new CSComponentName("c");
        region.Add(component);
        // false comes first, so "own" is at index 0 and is printed first.
        for (bool fromPrimary : {false, true}) {
            auto *conf = new CSCompConf(component, leaf);
            conf->SetLabels(Labels({fromPrimary ? "carried" : "own"}));
            if (fromPrimary)
                conf->SetUnitFromPrimary();
            region.AddCompConf(conf);
        }
        CSSymTable *copy = nullptr;
        symkit::RoundTrip([&](CSArchive &ar) { ar.WriteObject(&region); },
                          [&](CSArchive &ar) { ar >> copy; });
        std::unique_ptr<CSSymTable> owned(copy);
        std::string text;
        for (int i = 0; copy->GetCompConfs() && i < copy->GetCompConfs()->GetSize(); ++i) {
            const CSCompConf *conf = copy->GetCompConfs()->GetAt(i);
            text += std::string(conf->GetLabels()->GetAt(0)) + ":" +
                    (conf->GetInstantiatedUnit() ? conf->GetInstantiatedUnit()->GetName().str()
                                                 : "open") +
                    (conf->IsUnitFromPrimary() ? " from primary " : " own ");
        }
        return text;
    });
    EXPECT_EQ(read, "own:leaf own carried:leaf from primary ");
}

TEST_F(ConfiguredDesign, AMissingBoundUnitOrConfiguredUnitIsReportedAndTheUnitNotRead)
{
    // The design is saved once here; each case below then runs a new child against the saved
    // library.
    ASSERT_EQ(Save(true).find("not saved"), std::string::npos);
    // Without leaf(rtl) cfg cannot bind u1; without top(struct) bare configures nothing.
    // The unit is taken out of the catalogue the child reads: the report names it, and the
    // library refuses the configuration.
    struct Case {
        const char *removed;
        const char *configuration;
    };
    // Removing leaf(rtl) breaks cfg's binding of u1; removing top(struct) breaks the unit that
    // bare configures.
    for (const Case &test : {Case{"leaf(rtl)", "cfg"}, Case{"top(struct)", "bare"}}) {
        // The child's text ends with its reports.
        const std::string reports = Run([&test] {
            CSLibrary *work = CSLibraries::FindLibrary("work");
            work->RemoveUnit(test.removed);
            return work->GetUnit(test.configuration) ? "read\n" : "refused\n";
        });
        const std::string expected =
            std::string("CSLIB0005: Could not find unit 'work.") + test.removed + "'";
        EXPECT_NE(reports.find(expected), std::string::npos) << reports;
        // rfind from position 0 matches only at the start, so the child's text must begin with
        // "refused\n", ahead of its reports.
        EXPECT_EQ(reports.rfind("refused\n", 0), 0u) << reports;
    }
}

} // namespace
