// The acceleration table against itself and against the IEEE package sources: numbers and
// counts per class, the declarations of each source in table order with their arity and
// base types, and the attribute specifications generated from the table.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "VhdlVM/CSAccelIds.h"

namespace {

const std::string kIeeeSources = std::string(KORVAN_FIXTURES) + "/../../vhdl/ieee/";

struct PackageSource {
    CSAccelPackage package;
    const char *file;
};

const PackageSource kSources[] = {
    {CSAccelStdLogic1164, "std_logic_1164.vhd"},
    {CSAccelStdLogicArith, "std_logic_arith.vhd"},
    {CSAccelNumericStd, "numeric_std.vhd"},
    {CSAccelNumericBit, "numeric_bit.vhd"},
};

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::vector<std::string> SplitCommas(const std::string &list)
{
    std::vector<std::string> items;
    std::stringstream stream(list);
    for (std::string item; std::getline(stream, item, ',');)
        items.push_back(item);
    return items;
}

// The profile of one declaration as the table states it: designator (lower case), base types
// of the parameters and of the result.
using Profile = std::tuple<std::string, std::vector<std::string>, std::string>;

Profile ProfileOf(const CSAccelSubprogram &row)
{
    return {Lower(row.designator), SplitCommas(row.params), row.result};
}

// --- A small scanner of VHDL declarations: enough for the package headers of the sources. ---

std::vector<std::string> Tokens(const std::string &text)
{
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = text[i];
        if (std::isspace(c)) {
            ++i;
        } else if (text.compare(i, 2, "--") == 0) {
            i = text.find('\n', i);
            i = i == std::string::npos ? text.size() : i;
        } else if (c == '"') {
            const size_t end = text.find('"', i + 1);
            tokens.push_back(text.substr(i, end + 1 - i));
            i = end + 1;
        } else if (c == '\'' && i + 2 < text.size() && text[i + 2] == '\'') {
            tokens.push_back(text.substr(i, 3)); // a character literal
            i += 3;
        } else if (c == '\\') {
            const size_t end = text.find('\\', i + 1);
            tokens.push_back(text.substr(i, end + 1 - i));
            i = end + 1;
        } else if (std::isalnum(c) || c == '_') {
            size_t end = i;
            while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) ||
                                         text[end] == '_' || text[end] == '#'))
                ++end;
            tokens.push_back(Lower(text.substr(i, end - i)));
            i = end;
        } else if (text.compare(i, 2, ":=") == 0) {
            tokens.push_back(":=");
            i += 2;
        } else {
            tokens.push_back(std::string(1, static_cast<char>(c)));
            ++i;
        }
    }
    return tokens;
}

// Subtypes of the interfaces and their base types.
std::string BaseType(const std::string &typeMark)
{
    static const std::map<std::string, std::string> bases = {
        {"std_logic", "std_ulogic"}, {"x01", "std_ulogic"},   {"x01z", "std_ulogic"},
        {"ux01", "std_ulogic"},      {"ux01z", "std_ulogic"}, {"natural", "integer"},
        {"positive", "integer"},     {"small_int", "integer"}};
    const auto found = bases.find(typeMark);
    return found == bases.end() ? typeMark : found->second;
}

// The function declarations of a package header, in order. A FUNCTION after a colon is the
// entity class of an attribute specification, not a declaration.
std::vector<Profile> DeclaredFunctions(const std::string &source)
{
    const std::string header = source.substr(0, Lower(source).find("package body"));
    const std::vector<std::string> tokens = Tokens(header);
    std::vector<Profile> functions;
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens[i] != "function" || (i > 0 && tokens[i - 1] == ":"))
            continue;
        Profile profile;
        std::get<0>(profile) = Lower(tokens[++i]);
        ++i;
        if (tokens[i] == "(") {
            int names = 0;
            bool typePart = false;
            int depth = 1;
            for (++i; depth > 0; ++i) {
                const std::string &token = tokens[i];
                if (token == "(" || token == ")") {
                    depth += token == "(" ? 1 : -1;
                    if (depth == 0)
                        break;
                } else if (depth > 1) {
                    continue;
                } else if (token == ";") {
                    names = 0;
                    typePart = false;
                } else if (token == ":") {
                    typePart = true;
                } else if (token == ":=") {
                    typePart = false;
                    names = 0;
                } else if (!typePart && token != "," && token != "signal" && token != "constant" &&
                           token != "variable") {
                    ++names;
                } else if (typePart && token != "in" && token != "out" && token != "inout") {
                    for (int n = 0; n < names; ++n)
                        std::get<1>(profile).push_back(BaseType(token));
                    typePart = false;
                    names = 0;
                }
            }
            ++i;
        }
        EXPECT_EQ(tokens[i], "return") << "function " << std::get<0>(profile);
        std::get<2>(profile) = BaseType(tokens[i + 1]);
        functions.push_back(profile);
    }
    return functions;
}

// --- The attribute specifications the table gives a package. ---

const char *const kBlockBegin = "  -- BEGIN acceleration ids\n";
const char *const kBlockEnd = "  -- END acceleration ids\n";

std::string AttributeSpecifications(CSAccelPackage package)
{
    std::ostringstream block;
    for (const CSAccelSubprogram &row : CSAccelSubprograms) {
        if (row.package != package)
            continue;
        std::ostringstream signature;
        for (const std::string &param : SplitCommas(row.params))
            signature << param << ", ";
        std::string types = signature.str();
        types = types.empty() ? "" : types.substr(0, types.size() - 2) + " ";
        char id[16];
        std::snprintf(id, sizeof id, "%04X_%04X", static_cast<unsigned>(package),
                      static_cast<unsigned>(row.number));
        block << "  attribute \\@#\\ of " << row.designator << " [" << types << "return "
              << row.result << "] : function is 16#" << id << "#;\n";
    }
    return block.str();
}

// The source with its block of specifications replaced by the one the table gives.
std::string WithGeneratedBlock(const std::string &source, CSAccelPackage package)
{
    const size_t begin = source.find(kBlockBegin);
    const size_t end = source.find(kBlockEnd);
    if (begin == std::string::npos || end == std::string::npos || end < begin)
        return "";
    const size_t inner = begin + std::string(kBlockBegin).size();
    return source.substr(0, inner) + AttributeSpecifications(package) + source.substr(end);
}

std::string ReadSource(const PackageSource &source)
{
    return korvantest::ReadFile(kIeeeSources + source.file);
}

// --- The table itself. ---

TEST(CSAccelIds, RoutineNumbersOfEachClassAreItsIndexList)
{
    const std::map<CSAccelPackage, std::vector<int>> expected = [] {
        std::map<CSAccelPackage, std::vector<int>> lists;
        for (int n = 0; n <= 34; ++n)
            lists[CSAccelStdLogic1164].push_back(n);
        lists[CSAccelStdLogic1164].push_back(100); // the resolution function
        for (const auto &[package, count] : {std::pair{CSAccelStdLogicArith, 102},
                                             {CSAccelNumericStd, 114},
                                             {CSAccelNumericBit, 112}})
            for (int n = 0; n < count; ++n)
                lists[package].push_back(n);
        return lists;
    }();
    std::map<CSAccelPackage, std::vector<int>> listed;
    std::set<std::pair<int, std::string>> idents;
    for (const CSAccelRoutine &routine : CSAccelRoutines) {
        listed[routine.package].push_back(routine.number);
        EXPECT_TRUE(idents.insert({routine.package, routine.ident}).second)
            << "routine name twice in one class: " << routine.ident;
    }
    EXPECT_EQ(listed, expected);
}

TEST(CSAccelIds, EveryRoutineIsCarriedAndEveryDeclarationIsDistinct)
{
    std::set<std::pair<int, int>> carried;
    std::set<std::pair<int, Profile>> profiles;
    for (const CSAccelSubprogram &row : CSAccelSubprograms) {
        carried.insert({row.package, row.number});
        EXPECT_EQ(static_cast<size_t>(row.arity), SplitCommas(row.params).size())
            << row.designator << " [" << row.params << "]";
        EXPECT_TRUE(profiles.insert({row.package, ProfileOf(row)}).second)
            << "homograph declared twice: " << row.designator << " [" << row.params << " return "
            << row.result << "]";
    }
    for (const CSAccelRoutine &routine : CSAccelRoutines)
        EXPECT_TRUE(carried.count({routine.package, routine.number}))
            << "no declaration carries " << routine.ident;
}

TEST(CSAccelIds, IdsPutTheClassInTheHighHalf)
{
    struct Case {
        CSAccelPackage package;
        int number;
        std::int32_t id;
    };
    const Case cases[] = {{CSAccelStdLogic1164, CSSL_Resolved, 100},
                          {CSAccelStdLogicArith, CSSLA_Sxt, 0x10065},
                          {CSAccelNumericStd, CSNS_SubIS, 0x3000D},
                          {CSAccelNumericBit, CSNB_FallingEdge, 0x4006F}};
    for (const Case &c : cases) {
        EXPECT_EQ(CSMakeAccelId(c.package, c.number), c.id);
        EXPECT_EQ(CSAccelClassOf(c.id), c.package);
        EXPECT_EQ(CSAccelNumberOf(c.id), c.number);
    }
    EXPECT_EQ(CSAccelClassOf(-1), -1); // no id
}

// --- The table against the sources. ---

TEST(CSAccelIds, EachSourceDeclaresTheTableRowsInOrder)
{
    for (const PackageSource &source : kSources) {
        SCOPED_TRACE(source.file);
        const std::string text = ReadSource(source);
        ASSERT_FALSE(text.empty());
        std::vector<Profile> fromTable;
        for (const CSAccelSubprogram &row : CSAccelSubprograms)
            if (row.package == source.package)
                fromTable.push_back(ProfileOf(row));
        const std::vector<Profile> declared = DeclaredFunctions(text);
        ASSERT_EQ(declared.size(), fromTable.size());
        for (size_t i = 0; i < declared.size(); ++i)
            EXPECT_EQ(declared[i], fromTable[i]) << "declaration " << i + 1;
    }
}

TEST(CSAccelIds, ScannerReadsListsModesDefaultsAndSubtypes)
{
    const std::string header =
        "package p is\n"
        "  function f (l, r : std_logic; signal s : in X01) return UX01;\n"
        "  function \"+\" (a : natural; x : bit := '0') return t; -- x\n"
        "  function g return integer;\n"
        "  attribute a of f [std_ulogic return std_ulogic] : function is 1;\n"
        "end p;\npackage body p is function h return t; end p;\n";
    const std::vector<Profile> expected = {
        {"f", {"std_ulogic", "std_ulogic", "std_ulogic"}, "std_ulogic"},
        {"\"+\"", {"integer", "bit"}, "t"},
        {"g", {}, "integer"}};
    EXPECT_EQ(DeclaredFunctions(header), expected);
}

// The specifications in the sources are the ones the table gives; UPDATE_GOLDEN=1 writes them.
TEST(CSAccelIds, SourcesCarryTheGeneratedSpecifications)
{
    for (const PackageSource &source : kSources) {
        SCOPED_TRACE(source.file);
        const std::string text = ReadSource(source);
        const std::string generated = WithGeneratedBlock(text, source.package);
        ASSERT_FALSE(generated.empty()) << "no block of acceleration ids";
        korvantest::ExpectGolden(generated, kIeeeSources + source.file);
    }
}

TEST(CSAccelIds, SpecificationNamesSignatureAndId)
{
    const std::string block = AttributeSpecifications(CSAccelNumericStd);
    EXPECT_NE(block.find("  attribute \\@#\\ of \"-\" [integer, signed return signed] : "
                         "function is 16#0003_000D#;\n"),
              std::string::npos);
    const std::string bits = AttributeSpecifications(CSAccelStdLogic1164);
    EXPECT_NE(bits.find("of resolved [std_ulogic_vector return std_ulogic] : function is "
                        "16#0000_0064#;"),
              std::string::npos);
}

} // namespace
