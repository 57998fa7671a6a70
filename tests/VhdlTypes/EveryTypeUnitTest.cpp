// A package with a type of every kind over the real STANDARD, saved into a library by one
// process and read back by another: its VHDL text with the predefined operations, its
// structure and its duplication.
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

class EveryTypeUnit : public libkit::ScratchTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteFile(Path("korvan.ini"),
                              ReadFile(std::string(KORVAN_FIXTURES) + "/VhdlBase/korvan.ini")));
    }
};

TEST_F(EveryTypeUnit, ReadByAnotherProcessItPrintsAndDuplicatesAsWritten)
{
    const std::string saved = Run([] {
        CSCompiling = 1;
        CSReadIni("mylib", nullptr);
        treekit::EnsureStdLibs();
        CSPackage *unit = treekit::MakeEveryTypePackage(CSLibraries::FindLibrary("mylib"));
        std::string text = treekit::TextAndStructure(*unit);
        return unit->Save(0) ? text : "not saved\n" + text;
    });
    const std::string read = Run([] {
        CSReadIni("mylib", nullptr);
        treekit::EnsureStdLibs();
        CSDesignUnit *unit = CSLibraries::FindUnit("mylib", "types");
        if (!unit)
            return std::string("not read\n");
        return treekit::TextAndStructure(*unit) + treekit::DuplicationFaults(*unit, true);
    });
    EXPECT_EQ(read, saved);
    treekit::ExpectGolden(read.substr(0, read.find(treekit::kStructureSeparator)),
                          "VhdlTypes/types.vhd");
}

} // namespace
