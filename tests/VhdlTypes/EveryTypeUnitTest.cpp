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

const std::string kSeparator = "==== structure\n";

std::string TextAndStructure(const CSDesignUnit &unit)
{
    std::ostringstream text;
    unit.PrintVhdl(text);
    return text.str() + kSeparator + treekit::Describe(*unit.GetSymbolTable());
}

// A copy refers to its own symbols and prints as the unit does.
std::string DuplicationFaults(CSDesignUnit &unit)
{
    unit.MakeInternal();
    CSDesignUnit *copy = unit.Dup();
    unit.MakeExternal();
    std::string faults;
    for (const std::string &fault :
         treekit::UnmappedReferences(unit.GetSymbolTable(), copy->GetSymbolTable()))
        faults += fault + "\n";
    std::ostringstream original, copied;
    unit.PrintVhdl(original);
    copy->PrintVhdl(copied);
    if (original.str() != copied.str())
        faults += "the copy prints differently:\n" + copied.str();
    delete copy;
    return faults;
}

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
        std::string text = TextAndStructure(*unit);
        return unit->Save(0) ? text : "not saved\n" + text;
    });
    const std::string read = Run([] {
        CSReadIni("mylib", nullptr);
        treekit::EnsureStdLibs();
        CSDesignUnit *unit = CSLibraries::FindUnit("mylib", "types");
        if (!unit)
            return std::string("not read\n");
        return TextAndStructure(*unit) + DuplicationFaults(*unit);
    });
    EXPECT_EQ(read, saved);
    treekit::ExpectGolden(read.substr(0, read.find(kSeparator)), "VhdlTypes/types.vhd");
}

} // namespace
