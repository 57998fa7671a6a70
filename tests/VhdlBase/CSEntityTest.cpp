// Entities and architectures: printing, statements and port lookups, architectures built
// from their entity, records of older versions, and the generic overrides.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "Common/CSGlobals.h"
#include "LibraryTestKit.h"
#include "TestSupport.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlStmt/CSProcess.h"
#include "VhdlStmt/CSReturnStmt.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSLabelName.h"
#include "VhdlTypes/CSSignal.h"

namespace {

using korvantest::ReadFile;
using korvantest::WriteFile;

// Times stamped on the entity and on the architecture built from it.
constexpr LONG kEntityTime = 1000000000;
constexpr LONG kArchTime = 1000000001;

// Entity e: type t, GENERIC (g : t), PORT (the named ports : IN t); without ports and
// generic when none are named.
CSEntity *MakeEntity(CSLibrary *library, std::initializer_list<const char *> ports)
{
    // Each port is added both to the region and to the port list, so a lookup and the list yield
    // the same object.
    auto *entity = new CSEntity("e", library);
    auto *region = new CSSymTable(nullptr, nullptr);
    entity->SetSymbolTable(region);
    auto *type = new symkit::TestType("t");
    region->Add(type);
    if (ports.size()) {
        auto *generic = new CSGeneric("g", type);
        region->Add(generic);
        auto *generics = new CSFormalParams;
        generics->Add(new CSFormalParam(generic));
        entity->SetGenerics(generics);
        auto *list = new CSFormalParams;
        for (const char *name : ports) {
            auto *port = new CSPort(name, type, CSModeIn, CSGuardNone);
            region->Add(port);
            list->Add(new CSFormalParam(port));
        }
        entity->SetPorts(list);
    }
    entity->SetSource("e.vhd");
    entity->SetTime(kEntityTime);
    return entity;
}

// Architecture a of the entity: a signal in its own region and a labelled process.
CSArchitecture *MakeArchitecture(CSEntity *entity)
{
    // The architecture is made from the entity. Its own region is a special child of its symbol
    // table, and from there Lookup finds the entity's t.
    auto *arch = new CSArchitecture("a", entity);
    arch->AddExternUnit(entity);
    auto *own = new CSSymTable(nullptr, nullptr);
    arch->GetSymbolTable()->AddSpecialChild(own);
    own->Add(new CSSignal("s", static_cast<CSType *>(own->Lookup("t", 0).Get()), CSGuardNone));
    auto *label = new CSLabelName("p");
    own->Add(label);
    // The process holds a single null statement. SetLabel binds label p to it, which the read-back
    // test checks.
    auto *process = new CSProcess(nullptr, new CSStatementArray(new CSNullStmt));
    process->SetLabel(label);
    arch->SetStatements(new CSStatementArray(process));
    arch->SetTime(kArchTime);
    return arch;
}

// Prints a unit's VHDL text into a string.
std::string Text(const CSDesignUnit &unit)
{
    std::ostringstream out;
    unit.PrintVhdl(out);
    return out.str();
}

class CSEntityTest : public libkit::ScratchTest {};

// The architecture's text repeats its entity's generics, ports and type, and then prints its own
// declarations after the "Body begins here" marker.
TEST_F(CSEntityTest, EntitiesAndArchitecturesPrintTheirInterfaceAndStatements)
{
    EXPECT_EQ(Run([] {
                  CSLibrary *work = CSLibraries::FindLibrary("work");
                  std::unique_ptr<CSEntity> bare(MakeEntity(work, {}));
                  std::unique_ptr<CSEntity> entity(MakeEntity(work, {"clk", "d"}));
                  std::unique_ptr<CSArchitecture> arch(MakeArchitecture(entity.get()));
                  return Text(*bare) + Text(*entity) + Text(*arch);
              }),
              "ENTITY e IS\n"
              "    TYPE t IS ...;\n"
              "END ENTITY e;\n\n"
              "ENTITY e IS\n"
              "    GENERIC (\n"
              "\tg:IN t);\n"
              "    PORT (\n"
              "\tSIGNAL clk:IN t;\n"
              "\tSIGNAL d:IN t);\n"
              "    TYPE t IS ...;\n"
              "END ENTITY e;\n\n"
              "ARCHITECTURE a OF e IS\n"
              "    GENERIC (\n"
              "\tg:IN t);\n"
              "    PORT (\n"
              "\tSIGNAL clk:IN t;\n"
              "\tSIGNAL d:IN t);\n"
              "    TYPE t IS ...;\n"
              "-- Body begins here...\n"
              "    SIGNAL s:t;\n"
              "BEGIN\n"
              "    p:PROCESS\n"
              "    BEGIN\n"
              "\tNULL ;\n"
              "    END PROCESS;\n"
              "END ARCHITECTURE a;\n\n");
}

// The numbers are, in order: type, entity tag, name id, entity and architecture vital levels, and
// SymbolMapAvailable. The entity's vital level 1 carries over, while the architecture's own is -1.
TEST_F(CSEntityTest, AnArchitectureIsACopyOfItsEntityWithANameOfItsOwn)
{
    EXPECT_EQ(Run([] {
                  CSLibrary *work = CSLibraries::FindLibrary("work");
                  std::unique_ptr<CSEntity> entity(MakeEntity(work, {"clk"}));
                  entity->SetEntityVitalLevel(1);
                  std::unique_ptr<CSArchitecture> arch(MakeArchitecture(entity.get()));
                  std::string text = arch->GetFullName().str() + " " +
                                     std::to_string(arch->GetType()) + " " +
                                     std::to_string(arch->GetEntityTag()) + " " +
                                     arch->GetArchName()->GetNameStr() + " " +
                                     std::to_string(arch->GetArchName()->GetId()) + " " +
                                     std::to_string(arch->GetEntityVitalLevel()) + " " +
                                     std::to_string(arch->GetArchVitalLevel()) + " " +
                                     std::to_string(CSSymTable::SymbolMapAvailable);
                  // The architecture's port is not the entity's object; it is the clk found in the
                  // architecture's own symbol table.
                  const CSName *port = arch->GetPorts()->GetName(0);
                  text += port != entity->GetPorts()->GetName(0) &&
                                  port == arch->GetSymbolTable()->LookupHere("clk")
                              ? " own ports"
                              : " shared ports";
                  text += arch->GetThisUnitSymbol() == arch->GetArchName() ? " named" : " unnamed";

                  // A copy keeps the file and access marks, as elaboration reads them.
                  arch->SetFilesInElabSection();
                  arch->SetAccessInElabSection();
                  // Dup returns a CSDesignUnit, so the copy is cast back to read its architecture
                  // members. Its name symbol is a new object.
                  std::unique_ptr<CSDesignUnit> copy(arch->Dup());
                  auto *copied = static_cast<CSArchitecture *>(copy.get());
                  text += " " + copied->GetFullName().str() + " " +
                          std::to_string(copied->HasFilesInElabSection()) +
                          std::to_string(copied->HasAccessInElabSection()) + " " +
                          copied->GetArchName()->GetNameStr() +
                          (copied->GetArchName() != arch->GetArchName() ? " own name" : "");
                  return text;
              }),
              "e(a) 3 2 a 1 1 -1 0 own ports named e(a) 11 a own name");
}

// The null argument leaves the statements unchanged. The first array holds one statement and the
// second holds two, so the total is 3.
TEST_F(CSEntityTest, StatementsAppendAndPortsAreFoundRoundTheList)
{
    EXPECT_EQ(Run([] {
                  std::unique_ptr<CSEntity> entity(
                      MakeEntity(CSLibraries::FindLibrary("work"), {"p0", "p1", "p2"}));
                  entity->SetStatements(new CSStatementArray(new CSNullStmt));
                  entity->SetStatements(nullptr);
                  auto *more = new CSStatementArray(new CSReturnStmt(nullptr));
                  more->Add(new CSNullStmt);
                  entity->SetStatements(more); // appended, the list deleted
                  std::string text = std::to_string(entity->GetStatements()->GetSize());

                  CSSymbol *p2 = entity->GetSymbolTable()->LookupHere("p2");
                  // The search starts at position and goes round the list, leaving the found index
                  // in position or -1. p0 from 1 wraps to 0, and p1 is found at 1 from both 7 and
                  // -3.
                  auto find = [&](const char *name, int start) {
                      int position = start;
                      CSSignal *port = entity->GetFormalPortByNameXXX(name, position);
                      return std::string(" ") + (port ? port->GetNameStr() : "-") + "@" +
                             std::to_string(position);
                  };
                  // Searching by symbol from position 1 finds p2 at index 2.
                  int position = 1;
                  text += entity->GetFormalPortByName(p2, position) == p2
                              ? " p2@" + std::to_string(position)
                              : " missed";
                  text +=
                      find("p0", 1) + find("p1", 7) + find("p1", -3) + find("P1", 0) + find("x", 2);
                  // The entity has ports and a generic, and none of its ports is unconstrained,
                  // giving "110".
                  text += " " + std::to_string(entity->HasPorts()) +
                          std::to_string(entity->HasGenerics()) +
                          std::to_string(entity->HasUnConstrainedPorts());
                  return text;
              }),
              "3 p2@2 p0@0 p1@1 p1@1 -@-1 -@-1 110");
}

// Save and Read run in separate children, so Read sees only what was written to the library.
class SavedDesign : public CSEntityTest {
protected:
    // e and e(a) saved into the work library by a child; their text.
    std::string Save()
    {
        return Run([] {
            CSCompiling = 1;
            CSLibrary *work = CSLibraries::FindLibrary("work");
            CSEntity *entity = MakeEntity(work, {"clk"});
            CSArchitecture *arch = MakeArchitecture(entity);
            arch->SetFilesInElabSection();
            std::string text = Text(*entity) + Text(*arch);
            // The units' text is returned only when both saves succeed, so Read can be compared
            // with it.
            return entity->Save(0) && arch->Save(0) ? text : "not saved";
        });
    }
    // The units read back by another child: their text and the architecture's marks.
    std::string Read()
    {
        return Run([] {
            CSLibrary *work = CSLibraries::FindLibrary("work");
            auto *arch = dynamic_cast<CSArchitecture *>(work->GetUnit("e(a)"));
            CSDesignUnit *entity = work->GetUnit("e");
            if (!arch || !entity)
                return std::string("not read");
            // The label is checked against the first statement read, to show it was bound again
            // after reading.
            auto *label = static_cast<CSLabelName *>(arch->GetThisUnitSymTable()->LookupHere("p"));
            return Text(*entity) + Text(*arch) + std::to_string(arch->HasFilesInElabSection()) +
                   std::to_string(arch->HasAccessInElabSection()) +
                   (label->GetStatement() == arch->GetStatements()->GetAt(0) ? " bound" : "");
        });
    }
};

TEST_F(SavedDesign, AnotherProcessReadsTheUnitsAsTheyWereSaved)
{
    const std::string saved = Save();
    // The marks read back as "10": the files mark set before saving, and no access mark.
    EXPECT_EQ(Read(), saved + "10 bound");
}

// The architecture record of versions 1 and 2 holds the full name, and no flag byte; the
// design-unit record of version 2 holds no full name.
TEST_F(SavedDesign, AnArchitectureOfAnOlderVersionTakesItsFullNameFromItsRecord)
{
    // The archive is rewritten in the older layout, then read again.
    const std::string saved = Save();
    const std::string path = Path("work.kvl/e/_a.var");
    std::string archive = ReadFile(path);
    for (std::string className : {"CSArchitecture", "CSDesignUnit"}) {
        // A class record starts with the name's length byte, a zero byte and the class name. The
        // byte two before it is set to 2.
        std::string record = std::string(1, static_cast<char>(className.size())) + '\0' + className;
        size_t at = archive.find(record);
        ASSERT_NE(at, std::string::npos);
        archive[at - 2] = 2;
    }
    // The length-prefixed full name is moved from the design-unit record to just after the last
    // run of four 0xFF bytes followed by a zero.
    const std::string fullName = "\x04"
                                 "e(a)";
    const size_t unitRecord = archive.find(fullName);
    ASSERT_NE(unitRecord, std::string::npos);
    archive.erase(unitRecord, fullName.size());
    const size_t vitalLevel = archive.rfind(std::string("\xff\xff\xff\xff\0", 5));
    ASSERT_NE(vitalLevel, std::string::npos);
    archive.insert(vitalLevel + 4, fullName);
    // With the trailing byte removed, the older record carries no marks, and they read back as
    // "00".
    archive.pop_back(); // the flag byte
    ASSERT_TRUE(WriteFile(path, archive));
    EXPECT_EQ(Read(), saved + "00 bound");
}

// Match compares names exactly: "WIDTH" fails and leaves HasMatched 0, while "width" succeeds and
// sets it.
TEST(CSGenericOverride, MatchesItsNameExactlyAndOwnsItsExpression)
{
    CSGenericOverride width("width", "8");
    EXPECT_EQ(width.Match("WIDTH"), 0);
    EXPECT_EQ(width.HasMatched(), 0);
    EXPECT_EQ(width.Match("width"), 1);
    EXPECT_EQ(width.HasMatched(), 1);
    width.SetExpr(new symkit::TestIntExpr(8));

    // Copies and assignments get expressions of their own: each override deletes its own.
    const int before = symkit::TestIntExpr::Live;
    CSGenericOverrides overrides;
    overrides.Add(new CSGenericOverride(width));
    CSGenericOverride depth("depth", "4");
    depth = width;
    // Two new live expressions appear, one from the copy in the list and one from the assignment
    // to depth. The assignment also takes width's name, value and matched flag.
    EXPECT_EQ(symkit::TestIntExpr::Live, before + 2);
    EXPECT_NE(depth.GetExpr(), width.GetExpr());
    EXPECT_EQ(depth.GetName(), "width");
    EXPECT_EQ(depth.GetValue(), "8");
    EXPECT_EQ(depth.HasMatched(), 1);
    EXPECT_EQ(static_cast<symkit::TestIntExpr *>(overrides[0]->GetExpr())->m_value, 8);
}

} // namespace
