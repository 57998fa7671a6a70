// STANDARD and TEXTIO built in memory: their text at the resolution ns, symbol ids that do
// not depend on the resolution, TIME's units, the CHARACTER names, the statics, lookups of
// their names and their life with the library set.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "Expressions/CSLiteral.h"
#include "LibraryTestKit.h"
#include "TestSupport.h"
#include "VhdlBase/CSAttrStore.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSOverloadedSymbol.h"
#include "VhdlBase/CSPackage.h"
#include "VhdlBase/CSRwords.h"
#include "VhdlBase/CSStdLibs.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/CSUseItem.h"
#include "VhdlTypes/CSAttrName.h"
#include "VhdlTypes/CSEnumType.h"
#include "VhdlTypes/CSIntegerType.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSUnitName.h"
#include "VhdlVM/CSTTable.h"

namespace {

// Indexes into the time units, finest first; these are the values passed to CSSetResolution.
enum Resolution : unsigned { kFs = 0, kPs = 1, kNs = 2 };

CSDesignUnit *StdUnit(const char *name)
{
    return CSLibraries::FindUnit("std", name);
}

// The packages of a process whose resolution is the unit of that index.
void BuildAt(unsigned resolution)
{
    // The resolution is set before the packages are built, because TIME's units depend on it.
    CSSetResolution(resolution, 1);
    InitRwords(nullptr);
    // Passing two nulls keeps the default work library, as the work-library test below shows.
    CSInitializeStdLibs(nullptr, nullptr);
}

// "id class name" of every symbol of the region tree, children after their parent's
// symbols. Units named after a finer unit than the resolution keep the table's name.
void ListSymbols(const CSSymTable *region, std::ostream &out)
{
    // Prints local symbols in table order first and then recurses into each child region, so the
    // listing follows the order of the tree.
    for (int i = 0; i < region->GetLocalSymbolCount(); ++i) {
        const CSSymbol *symbol = region->GetLocalSymbols()->GetAt(i);
        std::string name = CSSymbol::NameOf(symbol);
        // At ns the fs and ps units are named "unused-unit-fs" and "unused-unit-ps"; removing the
        // 12-character prefix lets the listings at different resolutions be compared line by line.
        if (name.rfind("unused-unit-", 0) == 0)
            name.erase(0, 12);
        out << symbol->GetId() << " " << symbol->GetRuntimeClass()->m_lpszClassName << " " << name
            << "\n";
    }
    for (int i = 0; i < region->GetNumChildren(); ++i)
        ListSymbols(region->GetChild(i), out);
}

// Builds the libraries at the given resolution and returns the symbol listing of STANDARD followed
// by TEXTIO.
std::string SymbolTable(unsigned resolution)
{
    // The lambda's returned string is the result, and the library set is deleted before that
    // string is returned.
    return korvantest::RunInChildForText([resolution] {
        BuildAt(resolution);
        std::ostringstream out;
        for (const char *package : {"standard", "textio"})
            ListSymbols(StdUnit(package)->GetSymbolTable(), out);
        delete CSLibraries::AllLibraries;
        return out.str();
    });
}

class CSStdLibsTest : public libkit::ScratchTest {};

TEST_F(CSStdLibsTest, AtNanosecondsTheyPrintAsTheGoldenText)
{
    const std::string printed = Run([] {
        BuildAt(kNs);
        std::ostringstream out;
        StdUnit("standard")->PrintVhdl(out);
        StdUnit("textio")->PrintVhdl(out);
        return out.str();
    });
    // Compares the printed packages with the stored fixture for the ns resolution.
    korvantest::ExpectGolden(printed, std::string(KORVAN_FIXTURES) + "/VhdlBase/std_ns.vhd");
}

TEST_F(CSStdLibsTest, EverySymbolHasTheSameIdAtFemtoPicoAndNanoseconds)
{
    const std::string fs = SymbolTable(kFs);
    // Requires a listing of substance so that three empty or truncated listings cannot pass as
    // equal.
    ASSERT_GT(fs.size(), 1000u) << fs;
    EXPECT_EQ(SymbolTable(kPs), fs);
    EXPECT_EQ(SymbolTable(kNs), fs);
}

// Below the resolution, a unit is kept with position -1 and multiplier 0 and is not attached to
// TIME. The resolution unit gets position 0 and multiplier 1, and coarser units count in it.
TEST_F(CSStdLibsTest, TimeHasTheResolutionUnitAsPrimaryUnit)
{
    auto units = [this](unsigned resolution) {
        return Run([resolution] {
            BuildAt(resolution);
            std::ostringstream out;
            const CSSymTable *region = StdUnit("standard")->GetSymbolTable();
            for (int i = 0; i < region->GetLocalSymbolCount(); ++i) {
                auto *unit = dynamic_cast<const CSUnitName *>(region->GetLocalSymbols()->GetAt(i));
                if (unit)
                    out << unit->GetNameStr() << " " << unit->GetUnitPos() << " "
                        << unit->GetUnitMultiplier() << " "
                        << (unit->GetPhysicalType() == CSSymTable::TimeType ? "time" : "-") << "\n";
            }
            auto *time = static_cast<CSPhysicalType *>(CSSymTable::TimeType);
            out << "list " << time->GetSize() << " primary "
                << time->GetPrimaryUnitName()->GetNameStr() << "\n";
            return out.str();
        });
    };
    // At ns, min is 60 x 10^9 ns, which gives 60000000000; six units remain in TIME's list.
    EXPECT_EQ(units(kNs), "unused-unit-fs -1 0 -\n"
                          "unused-unit-ps -1 0 -\n"
                          "ns 0 1 time\n"
                          "us 1 1000 time\n"
                          "ms 2 1000000 time\n"
                          "sec 3 1000000000 time\n"
                          "min 4 60000000000 time\n"
                          "hr 5 3600000000000 time\n"
                          "list 6 primary ns\n");
    // At fs, hr is 3600 x 10^15, which gives 3600000000000000000 and still fits in a signed 64-bit
    // value. All eight units are in the list.
    EXPECT_EQ(units(kFs), "fs 0 1 time\n"
                          "ps 1 1000 time\n"
                          "ns 2 1000000 time\n"
                          "us 3 1000000000 time\n"
                          "ms 4 1000000000000 time\n"
                          "sec 5 1000000000000000 time\n"
                          "min 6 60000000000000000 time\n"
                          "hr 7 3600000000000000000 time\n"
                          "list 8 primary fs\n");
}

// A region of a unit that says USE std.standard.ALL and USE std.textio.ALL.
class StdUser {
public:
    // Adds one use clause for each of the two packages, so a lookup sees both packages'
    // declarations.
    StdUser()
    {
        for (const char *package : {"standard", "textio"})
            m_region.AddUseClause(new CSUseLibUnitItem(StdUnit(package), nullptr));
    }
    CSSymTable &Region() { return m_region; }

private:
    // Has no parent region, so a lookup here can reach only the region itself and its use clauses.
    CSSymTable m_region{nullptr, nullptr};
};

// The symbols a lookup gives: the symbol itself, or the members of a set of homographs.
std::vector<CSSymbol *> Meanings(const CSLookupResult &result)
{
    // A set of homographs gives its members; a single symbol gives itself; a failed lookup gives
    // an empty list.
    std::vector<CSSymbol *> symbols;
    if (const auto *set = dynamic_cast<const CSOverloadedSymbol *>(result.Get())) {
        for (int i = 0; i < set->GetSize(); ++i)
            symbols.push_back(set->GetAt(i));
    } else if (result) {
        symbols.push_back(result.Get());
    }
    return symbols;
}

TEST_F(CSStdLibsTest, NamesOfThePackagesAreFoundAsExternalSymbolsButNotTheUniversalProducts)
{
    const std::string found = Run([] {
        BuildAt(kFs);
        StdUser user;
        std::ostringstream out;
        // The second pass repeats the lookups, so the expected text holds the first pass's lines
        // twice.
        for (int pass = 0; pass < 2; ++pass) {
            for (const std::string &name : {"now", "natural", "read_mode", "readline", "line"}) {
                CSLookupResult result = user.Region().Lookup(name.c_str(), 1);
                std::vector<CSSymbol *> meanings = Meanings(result);
                out << name << " " << meanings.size();
                for (const CSSymbol *symbol : meanings)
                    out << " " << symbol->GetRuntimeClass()->m_lpszClassName << " external "
                        << symbol->IsExternal();
                out << "\n";
            }
        }
        CSLookupResult now = user.Region().Lookup("now", 1);
        const std::vector<CSSymbol *> nowMeanings = Meanings(now);
        const auto *function = nowMeanings.size() == 1
                                   ? dynamic_cast<const CSFunctionName *>(nowMeanings[0])
                                   : nullptr;
        out << "now returns " << CSSymbol::NameOf(function ? function->GetReturnType() : nullptr)
            << "\n";
        // Only the three universal product and quotient statics count as universal, and all three
        // exist by the "statics 111" line.
        const auto isUniversal = [](const CSSymbol *symbol) {
            return symbol == CSSymTable::UMultIntReal || symbol == CSSymTable::UMultRealInt ||
                   symbol == CSSymTable::UDivRealInt;
        };
        // Looks up the operator designators in quotes and counts how many of the visible
        // homographs are universal ones.
        for (const char *designator : {"\"*\"", "\"/\""}) {
            CSLookupResult found = user.Region().Lookup(designator, 1);
            const std::vector<CSSymbol *> operators = Meanings(found);
            out << designator << " " << operators.size() << " universal "
                << std::count_if(operators.begin(), operators.end(), isUniversal) << "\n";
        }
        out << "statics " << (CSSymTable::UMultIntReal != nullptr)
            << (CSSymTable::UMultRealInt != nullptr) << (CSSymTable::UDivRealInt != nullptr)
            << "\n";
        delete CSLibraries::AllLibraries;
        return out.str();
    });
    const std::string lookups = "now 1 CSFunctionName external 1\n"
                                "natural 1 CSIntegerType external 1\n"
                                "read_mode 1 CSEnumLiteral external 1\n"
                                "readline 1 CSProcedureName external 1\n"
                                "line 1 CSAccessType external 1\n";
    // "*" of INTEGER, of REAL and the four of TIME; "/" of INTEGER, of REAL and the three of
    // TIME.
    EXPECT_EQ(found, lookups + lookups +
                         "now returns delay_length\n"
                         "\"*\" 6 universal 0\n"
                         "\"/\" 5 universal 0\n"
                         "statics 111\n");
}

TEST_F(CSStdLibsTest, TheWorkLibraryIsRenamedOnlyWhenAsked)
{
    const std::string names = Run([this] {
        InitRwords(nullptr);
        std::ostringstream out;
        auto work = [&] {
            // Reports the name of the current work library, or "none" if there is none.
            CSLibrary *library = CSLibraries::GetWorkLibrary(1);
            out << (library ? library->GetName().c_str() : "none") << "\n";
        };
        CSInitializeStdLibs(nullptr, nullptr);
        work();
        // Keeps STANDARD's INTEGER so it can check that a second initialization does not build
        // STANDARD again.
        CSType *integer = CSSymTable::IntegerType;
        const std::string directory = Path("mine");
        CSInitializeStdLibs("mine", directory.c_str());
        work();
        out << "same STANDARD " << (CSSymTable::IntegerType == integer) << "\n";
        // A null name with a directory still leaves the work library called "work".
        CSInitializeStdLibs(nullptr, Path("other").c_str());
        work();
        delete CSLibraries::AllLibraries;
        return out.str();
    });
    EXPECT_EQ(names, "work\nmine\nsame STANDARD 1\nwork\n");
}

// The built-in attribute of STANDARD marks subprograms with an acceleration number.
TEST_F(CSStdLibsTest, FindSymbolByBuiltinTakesTheNewestSymbolWithThatNumber)
{
    const std::string found = Run([] {
        BuildAt(kFs);
        CSSymTable region(nullptr, nullptr);
        // Declares a function and attaches the built-in attribute to it, with the number as an
        // integer literal.
        auto mark = [&](const char *name, int number) {
            auto *function = new CSFunctionName(name, nullptr, 1, 0);
            region.Add(function);
            auto *builtin = static_cast<CSAttrName *>(CSSymTable::Builtin);
            region.AddAttr(new CSAttrStore(builtin, function,
                                           new CSIntegerLit(CSSymTable::IntegerType, number),
                                           CSTagFunction));
            return function;
        };
        CSSymbol *first = mark("to_x", 7);
        // Has the same name and number as first but is added later, so a lookup of ("to_x", 7)
        // must give it.
        CSSymbol *second = mark("to_x", 7);
        CSSymbol *other = mark("to_x", 8);
        region.Add(new CSFunctionName("plain", nullptr, 1, 0));
        std::ostringstream out;
        // The seven results cover the newest duplicate, a different number, a missing number, an
        // unmarked function, an unknown name and a null name; every comparison must print 1.
        out << (region.FindSymbolByBuiltin("to_x", 7) == second)
            << (region.FindSymbolByBuiltin("to_x", 7) != first)
            << (region.FindSymbolByBuiltin("to_x", 8) == other)
            << (region.FindSymbolByBuiltin("to_x", 9) == nullptr)
            << (region.FindSymbolByBuiltin("plain", 0) == nullptr)
            << (region.FindSymbolByBuiltin("never_declared_anywhere", 7) == nullptr)
            << (region.FindSymbolByBuiltin(nullptr, 7) == nullptr);
        delete CSLibraries::AllLibraries;
        return out.str();
    });
    EXPECT_EQ(found, "1111111");
}

TEST(CSGetCharName, NamesControlsQuotedCharactersDeleteAndTheUpperControls)
{
    // Codes below 32 have control names, 32 to 126 are quoted, 127 is "del", 128 to 159 are "c"
    // followed by the decimal code, and 160 to 255 are quoted as the raw byte.
    const std::pair<unsigned char, const char *> cases[] = {
        {0, "nul"},    {8, "bs"},       {27, "esc"},     {31, "usp"},  {32, "' '"},
        {39, "'''"},   {65, "'A'"},     {126, "'~'"},    {127, "del"}, {128, "c128"},
        {159, "c159"}, {160, "'\xA0'"}, {255, "'\xFF'"},
    };
    for (const auto &[code, name] : cases)
        EXPECT_STREQ(CSGetCharName(code), name) << int(code);
}

} // namespace
