// Packages and package bodies: printing, copying, and bodies archived before their full
// name was part of the unit record.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Common/CSGlobals.h"
#include "LibraryTestKit.h"
#include "TestSupport.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSPackage.h"
#include "VhdlBase/CSSymTable.h"

namespace {

using korvantest::ReadFile;
using korvantest::WriteFile;

// Each test's work runs through Run, and the text it returns is compared. m_dir is the scratch
// directory that holds the libraries.
class CSPackageTest : public libkit::ScratchTest {};

TEST_F(CSPackageTest, PackagesAndBodiesPrintTheirRegions)
{
    // The body's printout repeats the package region (type c) before the marker line and then
    // lists its own declaration (type d).
    EXPECT_EQ(Run([] {
                  CSLibrary *work = CSLibraries::FindLibrary("work");
                  CSPackage *p = libkit::MakePackage("p", work, {"c"}, 1);
                  CSPackageBody *body = libkit::MakeBody(p, {"d"}, 2);
                  std::ostringstream out;
                  p->PrintVhdl(out);
                  body->PrintVhdl(out);
                  delete body;
                  delete p;
                  return out.str();
              }),
              "PACKAGE p IS\n"
              "    TYPE c IS ...;\n"
              "END PACKAGE p;\n\n"
              "PACKAGE BODY p IS\n"
              "    TYPE c IS ...;\n"
              "-- Body begins here...\n"
              "    TYPE d IS ...;\n"
              "END PACKAGE BODY p;\n\n");
}

// The copy of the body must keep the full name "p(body)", report type 1, and leave
// SymbolMapAvailable at 0. Looking up "d" in the copy must find a different symbol object than in
// the body.
TEST_F(CSPackageTest, ACopyOwnsCopiesOfTheDeclarations)
{
    EXPECT_EQ(Run([] {
                  CSLibrary *work = CSLibraries::FindLibrary("work");
                  CSPackage *p = libkit::MakePackage("p", work, {"c"}, 1);
                  CSPackageBody *body = libkit::MakeBody(p, {"d"}, 2);
                  CSDesignUnit *copy = body->Dup();
                  CSSymbol *d = copy->GetThisUnitSymTable()->LookupHere("d");
                  std::string text =
                      copy->GetFullName().str() + " " + std::to_string(copy->GetType()) + " " +
                      std::to_string(CSSymTable::SymbolMapAvailable) +
                      (d && d != body->GetThisUnitSymTable()->LookupHere("d") ? " own copy"
                                                                              : " shared");
                  // All three units are deleted: the copy first, then the body, then the package.
                  for (CSDesignUnit *unit :
                       {copy, static_cast<CSDesignUnit *>(body), static_cast<CSDesignUnit *>(p)})
                      delete unit;
                  return text;
              }),
              "p(body) 1 0 own copy");
}

// The record of a body written with CSPackageBody and CSDesignUnit at version 2: the class
// records say 2, and the unit record has no full name.
std::string AsVersion2Body(std::string archive)
{
    // Both class records are patched so that the archive reads as written at version 2.
    for (std::string className : {"CSPackageBody", "CSDesignUnit"}) {
        // New-class record: 0xFFFF, the schema word, the name's length word, the name.
        std::string record = std::string(1, static_cast<char>(className.size())) + '\0' + className;
        size_t at = archive.find(record);
        // The check at >= 2 keeps the write inside the string. The byte two places before the
        // length word is the first byte of the schema word.
        if (at != std::string::npos && at >= 2)
            archive[at - 2] = 2;
    }
    // The search string is one length byte followed by the seven characters of the name, so
    // erasing it removes 8 bytes.
    const std::string fullName = "\x07p(body)";
    size_t at = archive.find(fullName);
    if (at != std::string::npos)
        archive.erase(at, fullName.size());
    return archive;
}

// The package and the body are saved into the work library. The body's archive is then read back
// both as saved and with its unit record reduced to version 2.
TEST_F(CSPackageTest, ABodyOfAnOlderVersionIsNamedAfterItsPackage)
{
    ASSERT_EQ(Run([] {
                  CSCompiling = 1;
                  CSLibrary *work = CSLibraries::FindLibrary("work");
                  CSPackage *p = libkit::MakePackage("p", work, {"c"}, 1);
                  p->Save(0);
                  libkit::MakeBody(p, {"d"}, 2)->Save(0);
                  return "";
              }),
              "");
    // This is the body's archive file inside the library directory.
    std::string path = m_dir.File("work.kvl/p/_body.var");
    std::string version3 = ReadFile(path);
    std::string version2 = AsVersion2Body(version3);
    // Exactly 8 bytes shorter means the full name was found and erased.
    ASSERT_EQ(version2.size() + 8, version3.size());
    // Each archive is written in place of the saved one and read in a fresh Run. Both must yield
    // the name "p(body)", so the version 2 record, which has no full name, still gets it.
    for (const std::string &archive : {version3, version2}) {
        ASSERT_TRUE(WriteFile(path, archive));
        EXPECT_EQ(Run([] {
                      CSCompiling = 1;
                      CSDesignUnit *body = CSLibraries::FindLibrary("work")->GetUnit("p(body)");
                      return body ? body->GetFullName().str() : "not read";
                  }),
                  "p(body)");
    }
}

} // namespace
