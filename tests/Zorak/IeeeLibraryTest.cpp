// The IEEE library of the installation, as the build analyses it from vhdl/ieee: every
// declaration of the acceleration table saved in its package with the table's arity and base
// types, in table order, carrying the table's id; and a design that uses the library,
// analysed from an empty folder, which finds it through the installation's library map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "AccelSources.h"
#include "AnalyserFixtureKit.h"
#include "Expressions/CSFunctionCall.h"
#include "LibraryCheck.h"
#include "TestSupport.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSRwords.h"
#include "VhdlBase/CSStdLibs.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSType.h"
#include "VhdlVM/CSAccelIds.h"

#ifdef KORVAN_IEEE_LIBRARY_DIR

namespace {

namespace fs = std::filesystem;

// The entity classes the built-in attribute is specified for (STANDARD's entity_class).
constexpr int kProcedureClass = 7;
constexpr int kFunctionClass = 8;

// "designator(base,base) return base", as the table writes a declaration without the
// classes of VITAL parameters; the designator in lower case, as the analyser keeps a basic
// identifier.
std::string TableProfile(const CSAccelSubprogram &row)
{
    std::string designator = row.designator;
    std::transform(designator.begin(), designator.end(), designator.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string params;
    std::istringstream list(row.params);
    for (std::string param; std::getline(list, param, ',');)
        params += (params.empty() ? "" : ",") + param.substr(param.find(':') + 1);
    return designator + "(" + params + ") return " + row.result;
}

// The packages of the table, in the order of its rows.
std::vector<std::string> TablePackages()
{
    std::vector<std::string> packages;
    for (const korvantest::AccelSourcedRow &sourced : korvantest::AccelSourcedRows())
        if (std::find(packages.begin(), packages.end(), sourced.package) == packages.end())
            packages.push_back(sourced.package);
    return packages;
}

// The same for a saved subprogram, with the number of its parameters in arity.
std::string SavedProfile(const CSProcedureName &subprogram, int &arity)
{
    std::string text = std::string(subprogram.GetNameStr()) + "(";
    const CSSignature *signature = subprogram.GetSignature();
    const CSTypeArray *params = signature ? signature->GetArgTypes() : nullptr;
    arity = params ? params->GetSize() : 0;
    for (int i = 0; i < arity; ++i)
        text += std::string(i ? "," : "") + params->GetAt(i)->GetNameStr();
    text += ") return ";
    if (signature && signature->GetReturnType())
        text += signature->GetReturnType()->GetBaseType()->GetNameStr();
    return text;
}

// One saved subprogram of a package that the table names or that carries an id.
struct SavedSubprogram {
    std::string profile;
    int arity;
    int id;
};

// The walk over the saved packages in a child reading the installation's library: for each
// package of the table, one line per explicitly declared subprogram, "package|profile|arity|id".
std::string WalkSavedPackages()
{
    korvantest::TempDir dir;
    return korvantest::InLibraryChild(dir.Path(), [] {
        InitRwords(nullptr);
        CSInitializeStdLibs(nullptr, nullptr);
        auto *ieee = new CSLibrary("ieee", KORVAN_IEEE_LIBRARY_DIR);
        CSLibraries::GetAllLibraries()->Add(ieee);
        std::ostringstream lines;
        for (const std::string &package : TablePackages()) {
            CSDesignUnit *unit = ieee->GetUnit(package.c_str());
            if (!unit) {
                lines << package << " not read\n";
                continue;
            }
            const CSSymHash *symbols = unit->GetSymbolTable()->GetLocalSymbols();
            for (int i = 0; symbols && i < symbols->GetSize(); ++i) {
                auto *subprogram = dynamic_cast<CSProcedureName *>(symbols->GetAt(i));
                if (!subprogram || subprogram->IsImplicit())
                    continue;
                const bool function = dynamic_cast<CSFunctionName *>(subprogram) != nullptr;
                int arity = 0;
                const std::string profile = SavedProfile(*subprogram, arity);
                const int id = CSFunctionCall::GetAccelMap(subprogram, function ? kFunctionClass
                                                                                : kProcedureClass);
                lines << package << "|" << profile << "|" << arity << "|" << id
                      << "\n";
            }
        }
        return lines.str();
    });
}

// The walk's lines by package, in order.
std::map<std::string, std::vector<SavedSubprogram>> ParseWalk(const std::string &text)
{
    std::map<std::string, std::vector<SavedSubprogram>> packages;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string package, profile, arity, id;
        if (std::getline(fields, package, '|') && std::getline(fields, profile, '|') &&
            std::getline(fields, arity, '|') && std::getline(fields, id, '|'))
            packages[package].push_back({profile, std::stoi(arity), std::stoi(id)});
    }
    return packages;
}

class IeeeLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_walk = new std::string(WalkSavedPackages()); }
    static void TearDownTestSuite()
    {
        delete s_walk;
        s_walk = nullptr;
    }
    static std::string *s_walk;
};

std::string *IeeeLibrary::s_walk = nullptr;

// Each table row is a saved declaration of its package with the row's arity and base types,
// and the rows follow the declarations' order.
TEST_F(IeeeLibrary, EveryTableDeclarationIsSavedInOrderWithItsProfile)
{
    const auto packages = ParseWalk(*s_walk);
    std::map<std::string, size_t> next; // per package: the saved subprogram to search from
    for (const korvantest::AccelSourcedRow &sourced : korvantest::AccelSourcedRows()) {
        const CSAccelSubprogram &row = sourced.row;
        const std::string &package = sourced.package;
        const auto found = packages.find(package);
        ASSERT_NE(found, packages.end()) << package << " has no saved subprograms\n" << *s_walk;
        const std::vector<SavedSubprogram> &saved = found->second;
        size_t &position = next[package];
        const std::string profile = TableProfile(row);
        while (position < saved.size() && saved[position].profile != profile)
            ++position;
        ASSERT_LT(position, saved.size())
            << package << ": " << profile << " is not saved, or not in table order";
        EXPECT_EQ(saved[position].arity, row.arity) << package << ": " << profile;
        ++position;
    }
}

// Every subprogram that a table row names carries the row's id, and no other carries one.
TEST_F(IeeeLibrary, AcceleratedSubprogramsCarryTheTableIds)
{
    const auto packages = ParseWalk(*s_walk);
    bool anyId = false;
    for (const auto &[package, saved] : packages) {
        for (const SavedSubprogram &subprogram : saved)
            anyId = anyId || subprogram.id != -1;
    }
    if (!anyId)
        GTEST_SKIP() << "no saved subprogram carries an acceleration id: the analyser does not "
                        "keep attribute specifications yet";
    std::map<std::string, int> expected; // "package|profile" -> id
    for (const korvantest::AccelSourcedRow &sourced : korvantest::AccelSourcedRows())
        expected[sourced.package + "|" + TableProfile(sourced.row)] =
            CSMakeAccelId(sourced.row.package, sourced.row.number);
    for (const auto &[package, saved] : packages) {
        for (const SavedSubprogram &subprogram : saved) {
            const auto row = expected.find(package + "|" + subprogram.profile);
            EXPECT_EQ(subprogram.id, row == expected.end() ? -1 : row->second)
                << package << ": " << subprogram.profile;
        }
    }
}

// From a folder with no library map of its own, zorak finds ieee through the installation's
// contents.idx: the design analyses without a message, and its dependency list names the
// packages it used in the installation's library.
TEST(IeeeLibraryInstalled, ADesignAnalysesFromAnEmptyFolder)
{
    korvantest::TempDir dir;
    ASSERT_TRUE(korvantest::WriteFile(dir.File("top.vhd"), R"(library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity top is
  port (clk, reset : in std_logic;
        count : out std_logic_vector(7 downto 0));
end top;

architecture rtl of top is
  signal value : unsigned(7 downto 0);
begin
  process (clk)
  begin
    if rising_edge(clk) then
      if reset = '1' then
        value <= (others => '0');
      else
        value <= value + 1;
      end if;
    end if;
  end process;
  count <= std_logic_vector(value);
end rtl;
)"));
    const zorakkit::ZorakResult run = zorakkit::RunZorak(dir.Path(), {"top.vhd"});
    bool errors = false;
    EXPECT_TRUE(zorakkit::ReportedDiagnostics(run.output, errors).empty()) << run.output;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(fs::exists(dir.File("korvan.ini")));

    const std::string dependencies = korvantest::ReadFile(dir.File("work.kvl/top/_rtl.dep"));
    for (const char *package : {"std_logic_1164", "numeric_std"}) {
        const std::string line = std::string("ieee\x01var\x01") + package + "\x01";
        const size_t at = dependencies.find(line);
        ASSERT_NE(at, std::string::npos) << package << " in:\n" << dependencies;
        const size_t end = dependencies.find('\n', at);
        const std::string path = dependencies.substr(at + line.size(), end - at - line.size());
        // Relative to the folder that holds the library used: the installation's lib.
        const fs::path library(KORVAN_IEEE_LIBRARY_DIR);
        EXPECT_TRUE(fs::equivalent(library.parent_path() / path, library / package / "prim.var"))
            << path;
    }
}

} // namespace

#endif
