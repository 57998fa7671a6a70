// The acceleration table against itself and against the IEEE package sources: numbers and
// counts per class, the declarations of each source in table order with their arity, base
// types and (VITAL) parameter classes, and the attribute specifications generated from the
// table.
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

#include "AccelSources.h"
#include "TestSupport.h"
#include "VhdlVM/CSAccelIds.h"

namespace {

// Source files are found by appending a bare file name, so the trailing slash is needed; the path
// climbs two levels up from the fixture directory into the VHDL IEEE sources.
const std::string kIeeeSources = std::string(KORVAN_FIXTURES) + "/../../vhdl/ieee/";

// Pairs a non-VITAL table class with the one source whose package header declares all of its rows.
struct PackageSource {
    CSAccelPackage package;
    const char *file;
};

// Both the per-class order test and the golden test walk these four entries in the order listed.
const PackageSource kSources[] = {
    {CSAccelStdLogic1164, "std_logic_1164.vhd"},
    {CSAccelStdLogicArith, "std_logic_arith.vhd"},
    {CSAccelNumericStd, "numeric_std.vhd"},
    {CSAccelNumericBit, "numeric_bit.vhd"},
};

// The VITAL class's four sources; the rows of each follow its CSACCEL_SOURCE marker.
const char *const kVitalSources[] = {"vital_timing.vhd", "vital_primitives.vhd",
                                     "vital_timing_2000.vhd", "vital_primitives_2000.vhd"};

// The rows declared in a file, in table order.
std::vector<CSAccelSubprogram> RowsOf(const std::string &file)
{
    // Matches the file name exactly. An unknown name gives an empty vector: the VITAL order test
    // asserts against that, and the generator would then emit an empty block.
    std::vector<CSAccelSubprogram> rows;
    for (const korvantest::AccelSourcedRow &sourced : korvantest::AccelSourcedRows())
        if (sourced.file == file)
            rows.push_back(sourced.row);
    return rows;
}

std::string Lower(std::string text)
{
    // Each char is converted to unsigned char first because std::tolower is undefined for negative
    // values other than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::vector<std::string> SplitCommas(const std::string &list)
{
    // std::getline with ',' splits without trimming, so a table's parameter list must be written
    // without spaces. An empty list yields no items, which gives arity 0, and "a,b" yields two
    // items.
    std::vector<std::string> items;
    std::stringstream stream(list);
    for (std::string item; std::getline(stream, item, ',');)
        items.push_back(item);
    return items;
}

// The profile of one declaration as the table states it: designator (lower case), base types
// of the parameters and of the result.
using Profile = std::tuple<std::string, std::vector<std::string>, std::string>;

// Only the designator is lowered. Parameter and result types are compared as the table writes
// them, so they must already be lower-case base types to equal what the scanner produces.
Profile ProfileOf(const CSAccelSubprogram &row)
{
    return {Lower(row.designator), SplitCommas(row.params), row.result};
}

// --- A small scanner of VHDL declarations: enough for the package headers of the sources. ---

std::vector<std::string> Tokens(const std::string &text)
{
    // Splits a header into tokens. Identifiers and literals are lowered; string literals and
    // extended identifiers are kept as written; comments and whitespace are dropped.
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = text[i];
        if (std::isspace(c)) {
            ++i;
        } else if (text.compare(i, 2, "--") == 0) {
            // A comment running to the end of the text without a newline ends the scan.
            i = text.find('\n', i);
            i = i == std::string::npos ? text.size() : i;
        } else if (c == '"') {
            const size_t end = text.find('"', i + 1);
            tokens.push_back(text.substr(i, end + 1 - i));
            i = end + 1;
        } else if (c == '\'' && i + 2 < text.size() && text[i + 2] == '\'') {
            // A quote with another quote two characters on, as in '0', is a character literal. Any
            // other apostrophe falls through to the single-character branch.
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
            // Parentheses, ';', ':' and ',' each become their own token here, and the declaration
            // scanner relies on them.
            tokens.push_back(std::string(1, static_cast<char>(c)));
            ++i;
        }
    }
    return tokens;
}

// Subtypes of the interfaces and their base types.
std::string BaseType(const std::string &typeMark)
{
    // Keys are lower case because the tokens are. A mark missing from the map is its own base, so
    // "signed" stays "signed", while "x01" becomes "std_ulogic".
    static const std::map<std::string, std::string> bases = {
        {"std_logic", "std_ulogic"},
        {"x01", "std_ulogic"},
        {"x01z", "std_ulogic"},
        {"ux01", "std_ulogic"},
        {"ux01z", "std_ulogic"},
        {"natural", "integer"},
        {"positive", "integer"},
        {"small_int", "integer"},
        {"vitaldelaytype", "time"},
        {"vitaledgesymboltype", "vitaltablesymboltype"},
        {"std_logic_vector2", "std_logic_vector"},
        {"std_logic_vector3", "std_logic_vector"},
        {"std_logic_vector4", "std_logic_vector"},
        {"std_logic_vector8", "std_logic_vector"}};
    const auto found = bases.find(typeMark);
    return found == bases.end() ? typeMark : found->second;
}

// The subprogram declarations of a package header, in order; a procedure's result is "".
// With classes, a signal or variable parameter's type carries its class in front as the
// VITAL rows write it. A FUNCTION or PROCEDURE after a colon is the entity class of an
// attribute specification, not a declaration.
std::vector<Profile> DeclaredSubprograms(const std::string &source, bool classes = false)
{
    // The search runs on a lowered copy, which has the same length, so the index is valid in the
    // original. Without "package body", find gives npos and the whole text counts as header.
    const std::string header = source.substr(0, Lower(source).find("package body"));
    const std::vector<std::string> tokens = Tokens(header);
    std::vector<Profile> subprograms;
    // Stopping one token early guarantees a designator token follows the keyword.
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
        const bool function = tokens[i] == "function";
        if ((!function && tokens[i] != "procedure") || (i > 0 && tokens[i - 1] == ":"))
            continue;
        Profile profile;
        // Lowering here also folds string-literal operator designators, which the tokenizer keeps
        // as written.
        std::get<0>(profile) = Lower(tokens[++i]);
        ++i;
        // A function with no parameters, such as "function g return integer", goes straight to its
        // return check.
        if (tokens[i] == "(") {
            // Per interface declaration: names counts the identifiers seen before ':', typePart is
            // set between ':' and the type mark, and objectClass holds "signal:" or "variable:".
            int names = 0;
            bool typePart = false;
            std::string objectClass;
            int depth = 1;
            // The loop breaks with i on the closing parenthesis; the increment after it moves i
            // onto "return" or the terminating token.
            for (++i; depth > 0; ++i) {
                const std::string &token = tokens[i];
                if (token == "(" || token == ")") {
                    depth += token == "(" ? 1 : -1;
                    if (depth == 0)
                        break;
                } else if (depth > 1) {
                    // Tokens inside nested parentheses, such as index constraints or ranges, never
                    // reach the state machine.
                    continue;
                } else if (token == ";") {
                    names = 0;
                    typePart = false;
                    objectClass.clear();
                } else if (token == ":") {
                    typePart = true;
                } else if (token == ":=") {
                    typePart = false;
                    names = 0;
                } else if (!typePart && (token == "signal" || token == "variable")) {
                    // The class is only recognised before the colon. "constant" is skipped, so
                    // constant parameters carry no prefix.
                    objectClass = token + ":";
                } else if (!typePart && token != "," && token != "constant") {
                    // For "l, r : std_logic", names reaches 2, and the type is then pushed twice
                    // as std_ulogic.
                    ++names;
                } else if (typePart && token != "in" && token != "out" && token != "inout") {
                    // The first token after the colon that is not a mode is the type mark. With
                    // classes on, "signal s : in X01" yields "signal:std_ulogic"; with classes off
                    // it yields just "std_ulogic".
                    const std::string type = (classes ? objectClass : "") + BaseType(token);
                    for (int n = 0; n < names; ++n)
                        std::get<1>(profile).push_back(type);
                    // Resetting right after the type mark keeps constraint or resolution tokens
                    // from adding further types.
                    typePart = false;
                    names = 0;
                }
            }
            ++i;
        }
        if (function) {
            EXPECT_EQ(tokens[i], "return") << "function " << std::get<0>(profile);
            // Procedures keep the empty result from the default-constructed tuple.
            std::get<2>(profile) = BaseType(tokens[i + 1]);
        }
        subprograms.push_back(profile);
    }
    return subprograms;
}

// --- The attribute specifications the table gives a package. ---

const char *const kBlockBegin = "  -- BEGIN acceleration ids\n";
// Both markers are matched as exact substrings, including the two-space indent and the newline.
const char *const kBlockEnd = "  -- END acceleration ids\n";

// A signature names types only: the class of a VITAL parameter goes.
std::string TypeOfParam(const std::string &param)
{
    // For example, "signal:std_ulogic" gives "std_ulogic"; a parameter without a class is returned
    // as is.
    const size_t colon = param.find(':');
    return colon == std::string::npos ? param : param.substr(colon + 1);
}

// Writes one specification per row. Parameters are joined with ", " and the trailing separator is
// cut. A function adds a space and "return result", so integer,signed returning signed gives
// "[integer, signed return signed]". The id is the class and the number as four hex digits each.
std::string AttributeSpecifications(const std::vector<CSAccelSubprogram> &rows)
{
    std::ostringstream block;
    for (const CSAccelSubprogram &row : rows) {
        std::ostringstream signature;
        for (const std::string &param : SplitCommas(row.params))
            signature << TypeOfParam(param) << ", ";
        std::string types = signature.str();
        // An empty result string marks a procedure, matching what the scanner records for
        // procedures.
        const bool function = *row.result != '\0';
        if (!types.empty())
            types = types.substr(0, types.size() - 2) + (function ? " " : "");
        char id[16];
        std::snprintf(id, sizeof id, "%04X_%04X", static_cast<unsigned>(row.package),
                      static_cast<unsigned>(row.number));
        // The designator is written as the table spells it (for example VitalWireDelay), not
        // lowered.
        block << "  attribute \\@#\\ of " << row.designator << " [" << types;
        if (function)
            block << "return " << row.result;
        block << "] : " << (function ? "function" : "procedure") << " is 16#" << id << "#;\n";
    }
    return block.str();
}

// Collects one class's rows in table order. The VITAL class spans four files, so callers use
// RowsOf for those instead.
std::string AttributeSpecifications(CSAccelPackage package)
{
    std::vector<CSAccelSubprogram> rows;
    for (const CSAccelSubprogram &row : CSAccelSubprograms)
        if (row.package == package)
            rows.push_back(row);
    return AttributeSpecifications(rows);
}

// The source with its block of specifications replaced by the one the rows give.
std::string WithGeneratedBlock(const std::string &source, const std::vector<CSAccelSubprogram> &rows)
{
    // Uses the first occurrence of each marker. Both markers are kept and only the text between
    // them is replaced; a missing or misordered pair gives "", which the golden test asserts
    // against.
    const size_t begin = source.find(kBlockBegin);
    const size_t end = source.find(kBlockEnd);
    if (begin == std::string::npos || end == std::string::npos || end < begin)
        return "";
    const size_t inner = begin + std::string(kBlockBegin).size();
    return source.substr(0, inner) + AttributeSpecifications(rows) + source.substr(end);
}

std::string ReadSource(const std::string &file)
{
    return korvantest::ReadFile(kIeeeSources + file);
}

// --- The table itself. ---

TEST(CSAccelIds, RoutineNumbersOfEachClassAreItsIndexList)
{
    // Exact vectors are compared, so CSAccelRoutines must list each class's numbers in ascending
    // order with no gaps beyond these. The classes may interleave because the map regroups them by
    // class.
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
        // The delay functions and timing objects, the primitives, the 2000 edition's own.
        for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17})
            lists[CSAccelVital].push_back(n);
        for (int n = 32; n <= 75; ++n)
            lists[CSAccelVital].push_back(n);
        for (int n : {128, 129, 130, 131, 132, 133, 136})
            lists[CSAccelVital].push_back(n);
        return lists;
    }();
    std::map<CSAccelPackage, std::vector<int>> listed;
    // Keying on (class, ident) lets two classes reuse a routine name while forbidding a repeat
    // within one class.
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
    // One routine may be carried by several rows, for example by both VITAL editions; each routine
    // needs at least one.
    std::set<std::pair<int, int>> carried;
    std::set<std::pair<std::string, Profile>> profiles;
    for (const korvantest::AccelSourcedRow &sourced : korvantest::AccelSourcedRows()) {
        const CSAccelSubprogram &row = sourced.row;
        carried.insert({row.package, row.number});
        // An empty parameter list splits into zero items, so parameterless rows must have arity 0.
        EXPECT_EQ(static_cast<size_t>(row.arity), SplitCommas(row.params).size())
            << row.designator << " [" << row.params << "]";
        // Homographs within one source; the two VITAL editions declare the same profiles.
        EXPECT_TRUE(profiles.insert({sourced.file, ProfileOf(row)}).second)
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
    // The ids are class times 0x10000 plus the number. For example, CSNS_SubIS in class 3 is
    // 0x3000D, so its number is 13; std_logic_1164 is class 0, so resolved's id is just 100.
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
        const std::string text = ReadSource(source.file);
        ASSERT_FALSE(text.empty());
        std::vector<Profile> fromTable;
        for (const CSAccelSubprogram &row : CSAccelSubprograms)
            if (row.package == source.package)
                fromTable.push_back(ProfileOf(row));
        const std::vector<Profile> declared = DeclaredSubprograms(text);
        // Equal sizes mean every subprogram in a non-VITAL header must have a row, and every row
        // must have a declaration.
        ASSERT_EQ(declared.size(), fromTable.size());
        for (size_t i = 0; i < declared.size(); ++i)
            EXPECT_EQ(declared[i], fromTable[i]) << "declaration " << i + 1;
    }
}

TEST(CSAccelIds, ScannerReadsListsModesDefaultsAndSubtypes)
{
    // Covers a name list, a signal class and mode ignored without classes, subtype mapping, a
    // string designator, a default, a trailing comment, a parameterless function, an attribute
    // specification's ": function" and a declaration after "package body", which is excluded.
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
    EXPECT_EQ(DeclaredSubprograms(header), expected);
}

// The specifications in the sources are the ones the table gives; UPDATE_GOLDEN=1 writes them.
// Each VITAL source declares its rows in table order (with their parameter classes), each
// row exactly one declaration of the source; the sources also declare the subprograms
// without built-in objects (the concurrent primitives, the signal forms of the tables).
TEST(CSAccelIds, EachVitalSourceDeclaresItsRowsInOrder)
{
    for (const char *file : kVitalSources) {
        SCOPED_TRACE(file);
        const std::string text = ReadSource(file);
        ASSERT_FALSE(text.empty());
        const std::vector<Profile> declared = DeclaredSubprograms(text, true);
        const std::vector<CSAccelSubprogram> rows = RowsOf(file);
        ASSERT_FALSE(rows.empty());
        // at stays on the last match rather than moving past it, so the next row's search starts
        // there. Since the profiles are unique, the search moves on anyway.
        size_t at = 0;
        for (const CSAccelSubprogram &row : rows) {
            const Profile profile = ProfileOf(row);
            EXPECT_EQ(std::count(declared.begin(), declared.end(), profile), 1)
                << row.designator << " [" << row.params << "]";
            while (at < declared.size() && declared[at] != profile)
                ++at;
            EXPECT_LT(at, declared.size()) << "out of order: " << row.designator;
            // After a miss, at equals the size, so later rows of the same file also report as out
            // of order instead of indexing past the end.
            at = std::min(at, declared.size());
        }
    }
}

TEST(CSAccelIds, SourcesCarryTheGeneratedSpecifications)
{
    std::vector<std::string> files;
    for (const PackageSource &source : kSources)
        files.push_back(source.file);
    // The four package sources come first, then the VITAL sources. Each one's block is regenerated
    // from its sourced rows and compared with the file on disk.
    files.insert(files.end(), std::begin(kVitalSources), std::end(kVitalSources));
    for (const std::string &file : files) {
        SCOPED_TRACE(file);
        const std::string text = ReadSource(file);
        const std::string generated = WithGeneratedBlock(text, RowsOf(file));
        ASSERT_FALSE(generated.empty()) << "no block of acceleration ids";
        korvantest::ExpectGolden(generated, kIeeeSources + file);
    }
}

TEST(CSAccelIds, SpecificationNamesSignatureAndId)
{
    // 0003_000D agrees with the id checked above for CSNS_SubIS, and resolved's 0x64 is 100.
    const std::string block = AttributeSpecifications(CSAccelNumericStd);
    EXPECT_NE(block.find("  attribute \\@#\\ of \"-\" [integer, signed return signed] : "
                         "function is 16#0003_000D#;\n"),
              std::string::npos);
    const std::string bits = AttributeSpecifications(CSAccelStdLogic1164);
    EXPECT_NE(bits.find("of resolved [std_ulogic_vector return std_ulogic] : function is "
                        "16#0000_0064#;"),
              std::string::npos);
    // A procedure's signature has no result and the class of its parameters is dropped.
    const std::string timing = AttributeSpecifications(RowsOf("vital_timing.vhd"));
    EXPECT_NE(timing.find("  attribute \\@#\\ of VitalWireDelay [std_ulogic, std_ulogic, time] : "
                          "procedure is 16#0002_0006#;\n"),
              std::string::npos);
    // A function without parameters has an empty type list, so its signature begins directly with
    // "return".
    EXPECT_NE(timing.find("of VitalTimingDataInit [return vitaltimingdatatype] : function is "
                          "16#0002_0011#;"),
              std::string::npos);
}

} // namespace
