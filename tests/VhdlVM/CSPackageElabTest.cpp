// The packages elaborated into the shared record "*global*", and the dump of its objects
// that the debug switch writes.
#include <gtest/gtest.h>

#include <string>

#include "Common/CSGlobals.h"
#include "ElabTestKit.h"
#include "Expressions/CSTypeConversion.h"
#include "TestSupport.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSPackage.h"
#include "VhdlTypes/CSRecordField.h"
#include "VhdlTypes/CSRecordType.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlVM/CSRTSignal.h"

namespace {

using namespace elabtest;

// A package of the std library holding objects of every class of type; the library owns it.
CSPackage *MakeObjectsPackage()
{
    auto *package = new CSPackage("objects", CSLibraries::GetStdLibrary());
    // The package region has no parent table; the record's fields get a table of their own, added
    // as a child of the region.
    auto *region = new CSSymTable(nullptr, nullptr);
    package->SetSymbolTable(region);
    package->AddExternUnit(CSLibraries::FindUnit("std", "standard"));
    // The objects cover an enumeration, an integer subtype of 0 to 15, a bit array indexed 7
    // downto 0 and a record of two such nibbles.
    CSType *integer = CSSymTable::IntegerType;
    auto *color = new CSEnumType("color", region, treekit::EnumLiterals(region, {"red", "blue"}));
    auto *nibble = new CSIntegerType("nibble", region, integer, IntRange(integer, 0, 15));
    auto *byte =
        new CSCArrayType("byte", region, nullptr, CSSymTable::BitType,
                         treekit::IndexTypes({CSSymTable::NaturalType}),
                         treekit::Ranges({IntRange(CSSymTable::NaturalType, 7, 0, CSRangeDownTo)}));
    auto *pair = new CSRecordType("pair", region, nullptr);
    auto *fields = new CSSymTable(nullptr, nullptr);
    region->AddChild(fields);
    pair->AddField(treekit::Declare(fields, new CSRecordField("low", nibble)));
    pair->AddField(treekit::Declare(fields, new CSRecordField("high", nibble)));

    treekit::Declare(region, new CSConstant("count", nibble))->SetDefaultValue(Int(nibble, 12));
    treekit::Declare(region, new CSConstant("hue", color))
        ->SetDefaultValue(new CSEnumLit(color, 1));
    // total starts from the integer conversion of the real literal 2.6, while scale, cells and
    // both have no default.
    treekit::Declare(region, new CSSharedVariable("total", integer))
        ->SetDefaultValue(new CSTypeConversion(integer, new CSRealLit(CSSymTable::RealType, 2.6)));
    treekit::Declare(region, new CSSharedVariable("scale", CSSymTable::RealType));
    treekit::Declare(region, new CSSharedVariable("cells", byte));
    treekit::Declare(region, new CSSharedVariable("both", pair));
    treekit::Declare(region, new CSSignal("ready", CSSymTable::BitType, CSGuardNone))
        ->SetDefaultValue(new CSEnumLit(CSSymTable::BitType, 1));
    treekit::Declare(region, new CSSignal("bus_value", byte, CSGuardNone));
    package->SetSource("objects.vhd");
    return package;
}

TEST(CSPackageElab, TheDebugSwitchDumpsThePackagesObjects)
{
    // Exits throw instead of ending the test process, and error reports go to a string that must
    // stay empty.
    korvantest::ScopedThrowingExit exitThrows;
    std::ostringstream reports;
    CSError::InstallStream(&reports);
    // This is a plain TEST, so the ElabTest suite set-up is called by hand before any unit is
    // made.
    ElabTest::SetUpTestSuite();
    CSPackage *package = MakeObjectsPackage();
    // The package is put both into the std library and into the list of all packages.
    CSLibraries::GetStdLibrary()->AddUnitTmp(package);
    CSLibraries::GetAllPackages().Add(package);

    // The debug level is global: it is raised only around the call that writes the dump, then set
    // back so that later tests keep their own level.
    const int debugLevel = CSGlobalDebugLevel;
    CSGlobalDebugLevel = 1;
    testing::internal::CaptureStdout();
    CSLibraries::ElaboratePackages();
    const std::string dump = testing::internal::GetCapturedStdout();
    CSGlobalDebugLevel = debugLevel;
    CSError::UnInstallStream();

    EXPECT_EQ(reports.str(), "");
    EXPECT_TRUE(package->IsElaborated());
    // The captured dump is compared with a golden file.
    treekit::ExpectGolden(dump, "elab/packages_dump.txt");

    // Elaborated once: a second call has nothing to do and writes nothing.
    CSGlobalDebugLevel = 1;
    testing::internal::CaptureStdout();
    CSLibraries::ElaboratePackages();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    CSGlobalDebugLevel = debugLevel;
    // The run's end: the packages' composites and signals go with the run.
    for (CSElabInfo *record : CSElabInfo::GetAllElabs()) {
        if (std::string(record->GetName()) == "*global*")
            record->FreeCompositesNow();
    }
    CSRTSignal::DestroyAllSignals();
}

} // namespace
