// A package with every kind of declared name, saved into a library by one process and read
// back by another: its VHDL text, its structure and its duplication.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Common/CSGlobals.h"
#include "LibraryTestKit.h"
#include "TestSupport.h"
#include "TreeKit.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSPackage.h"
#include "VhdlBase/CSReadIni.h"

namespace {

using korvantest::ReadFile;
using korvantest::WriteFile;

class EveryNameUnit : public libkit::ScratchTest {
protected:
    // Copies the fixture korvan.ini into the test's scratch path before any run reads the settings
    // for mylib.
    void SetUp() override
    {
        ASSERT_TRUE(WriteFile(Path("korvan.ini"),
                              ReadFile(std::string(KORVAN_FIXTURES) + "/VhdlBase/korvan.ini")));
    }
};

TEST_F(EveryNameUnit, ReadByAnotherProcessItPrintsAndDuplicatesAsWritten)
{
    // The first run sets CSCompiling, builds the package in mylib and records its text, structure
    // and duplication faults before saving. A failed save is marked at the front, so the
    // comparison with the reading run fails.
    const std::string saved = Run([] {
        CSCompiling = 1;
        CSReadIni("mylib", nullptr);
        CSPackage *unit = treekit::MakeEveryNamePackage(CSLibraries::FindLibrary("mylib"));
        std::string text =
            treekit::TextAndStructure(*unit) + treekit::DuplicationFaults(*unit, false);
        return unit->Save(0) ? text : "not saved\n" + text;
    });
    // The second run only reads the settings and looks the unit up in the library, so the text it
    // returns comes from what the first run saved.
    const std::string read = Run([] {
        CSReadIni("mylib", nullptr);
        CSDesignUnit *unit = CSLibraries::FindUnit("mylib", "every");
        if (!unit)
            return std::string("not read\n");
        return treekit::TextAndStructure(*unit) + treekit::DuplicationFaults(*unit, true);
    });
    EXPECT_EQ(read, saved);
    // Only the VHDL text before the structure separator is compared with the golden file.
    treekit::ExpectGolden(read.substr(0, read.find(treekit::kStructureSeparator)),
                          "VhdlTypes/every.vhd");
}

// The first interface object of the archive, the formal l of "+", is stored with a class
// that is no name.
TEST_F(EveryNameUnit, AClassThatIsNoNameWhereANameIsExpectedRefusesTheUnit)
{
    ASSERT_EQ(Run([] {
                  CSCompiling = 1;
                  CSReadIni("mylib", nullptr);
                  return std::to_string(
                      treekit::MakeEveryNamePackage(CSLibraries::FindLibrary("mylib"))->Save(0));
              }),
              "1");
    const std::string archive = Path("mylib.kvl/every/prim.var");
    std::string bytes = ReadFile(archive);
    // The class name is replaced by another name of the same fifteen characters, so every later
    // byte keeps its offset.
    const size_t at = bytes.find("CSConstantParam");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 15, "CSSymTableArray");
    ASSERT_TRUE(WriteFile(archive, bytes));
    // Reading the altered archive is expected to end the child with status 1 and an abort that
    // names the file.
    EXPECT_EQ(Run([] {
                  CSReadIni("mylib", nullptr);
                  return std::string(CSLibraries::FindUnit("mylib", "every") ? "read" : "none");
              }),
              "exit 1\nAbort: CSLIB0000: mylib.kvl/every/prim.var: Could not be read. Reason: "
              "mylib.kvl/every/prim.var: bad class\n");
}

} // namespace
