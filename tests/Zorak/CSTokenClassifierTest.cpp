// The token classifier: names classified by the live scopes, library and design-unit
// prefixes resolved ahead, the VITAL 2000 names and the characters after type marks and
// numbers.
#include <gtest/gtest.h>

#include <string>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "TestSupport.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/CSUseItem.h"
#include "VhdlTypes/CSAliasedName.h"
#include "VhdlTypes/CSProcedureName.h"
#include "Zorak/CSParseContext.h"
#include "Zorak/CSTokenClassifier.h"
#include "Zorak/VhdlGrammar.h"
#include "Zorak/ZorakInternal.h"
#include "ZorakTestKit.h"

using zorakkit::DumpTokens;
using zorakkit::InLibraryChild;
using zorakkit::Source;
using zorakkit::TestScope;

namespace {

// The dump of a text's tokens, followed by its report lines.
std::string Classified(const std::string &text)
{
    Source source(text);
    std::string dump = DumpTokens(source);
    return dump + source.Reports();
}

// Sets a global switch for the life of the object.
class ScopedSwitch {
public:
    ScopedSwitch(int &value, int on) : m_value(value), m_saved(value) { m_value = on; }
    ~ScopedSwitch() { m_value = m_saved; }

private:
    int &m_value;
    int m_saved;
};

class Classification : public ::testing::Test {
protected:
    Classification()
    {
        CSType *bit = m_scope.AddType("bit");
        CSType *character = m_scope.AddType("character");
        m_scope.AddType("integer");
        m_scope.AddObject("sig");
        m_scope.AddUnit("ns");
        m_scope.AddFunction("now", bit);
        m_scope.AddEnumLiteral("'1'", bit);
        m_scope.AddEnumLiteral("'1'", character); // a lookup gives one literal, not a set
        m_scope.AddEnumLiteral("red", bit);
        m_scope.AddEnumLiteral("both", bit);
        m_scope.AddFunction("both", bit);
        m_scope.Add(new CSAliasedName("ubit", nullptr, m_scope.Region()->LookupHere("bit")));
        m_scope.Add(new CSAliasedName("asig", nullptr, m_scope.Region()->LookupHere("sig")));
        m_scope.Add(CSSymbol::MakeSpecialSymbol("thing")); // no name, type or subprogram
    }

    TestScope m_scope;
};

TEST_F(Classification, NamesGiveTheTokenOfWhatTheyDenote)
{
    EXPECT_EQ(Classified("sig ns bit now '1' '0' red both ubit asig thing nothing"),
              "1 KNOWN_IDENTIFIER sig\n"
              "1 UNIT_NAME ns\n"
              "1 TYPE_NAME bit\n"
              "1 SUBPROGRAM_NAME now\n"
              "1 KNOWN_IDENTIFIER '1'\n"
              "1 CHARACTER_LITERAL '0'\n"
              "1 KNOWN_IDENTIFIER red\n"
              "1 SUBPROGRAM_NAME both\n"
              "1 TYPE_NAME ubit\n"
              "1 KNOWN_IDENTIFIER asig\n"
              "1 IDENTIFIER thing\n"
              "1 IDENTIFIER nothing\n"
              "1 $end\n");
}

TEST_F(Classification, NamesBeingDeclaredAreNotLookedUp)
{
    EXPECT_EQ(Classified("package bit is package body bit is"),
              "1 PACKAGE\n1 IDENTIFIER bit\n1 IS\n1 PACKAGE\n1 BODY\n1 IDENTIFIER bit\n1 IS\n"
              "1 $end\n");
    DisableNameLookup();
    const std::string dump = Classified("sig bit '1'");
    EnableNameLookup();
    EXPECT_EQ(dump, "1 IDENTIFIER sig\n1 IDENTIFIER bit\n1 CHARACTER_LITERAL '1'\n1 $end\n");
}

TEST_F(Classification, TheStrictNameOfASubprogramPassesUnclassified)
{
    {
        ScopedSwitch strict(CSGlobalDashStrict, 1);
        SetStrictName("now");
        EXPECT_EQ(Classified("now bit"), "1 IDENTIFIER now\n1 TYPE_NAME bit\n1 $end\n");
        ClearStrictName();
        EXPECT_EQ(Classified("now"), "1 SUBPROGRAM_NAME now\n1 $end\n");
    }
    SetStrictName("now"); // remembered only under the strict switch
    EXPECT_EQ(Classified("now"), "1 SUBPROGRAM_NAME now\n1 $end\n");
}

TEST_F(Classification, TheConfigurationScopeClassifiesExceptAfterAComma)
{
    TestScope configuration;
    configuration.AddType("sig");
    configuration.AddObject("comp");
    CSCurrentScope = m_scope.Region();
    CSConfigurationScope = configuration.Region();
    const std::string dump = Classified("comp sig , comp");
    CSConfigurationScope = nullptr;
    EXPECT_EQ(dump, "1 KNOWN_IDENTIFIER comp\n1 TYPE_NAME sig\n1 ','\n1 IDENTIFIER comp\n1 $end\n");
}

// After a type mark an apostrophe is the tick; the '(' after it does not start a character
// literal either.
TEST_F(Classification, TheTickAfterATypeMark)
{
    EXPECT_EQ(Classified("bit'('1') integer'image(sig) bit '(' bit\n(x)"),
              "1 TYPE_NAME bit\n1 '\\''\n1 '('\n1 KNOWN_IDENTIFIER '1'\n1 ')'\n"
              "1 TYPE_NAME integer\n1 '\\''\n1 IDENTIFIER image\n1 '('\n1 KNOWN_IDENTIFIER sig\n"
              "1 ')'\n1 TYPE_NAME bit\n1 CHARACTER_LITERAL '('\n2 TYPE_NAME bit\n2 '('\n"
              "2 IDENTIFIER x\n2 ')'\n2 $end\n");
}

TEST_F(Classification, ACharacterAfterANumber)
{
    EXPECT_EQ(Classified("10ns 10) 5;x 2+3 1.5ns 7"),
              "1 DECIMAL_INTEGER 10\n1 UNIT_NAME ns\n1 DECIMAL_INTEGER 10\n1 ')'\n"
              "1 DECIMAL_INTEGER 5\n1 ';'\n1 IDENTIFIER x\n1 DECIMAL_INTEGER 2\n1 '+'\n"
              "1 DECIMAL_INTEGER 3\n1 DECIMAL_REAL 1.5\n1 UNIT_NAME ns\n1 DECIMAL_INTEGER 7\n"
              "1 $end\n"
              "Error: CSVHDL0002: t.vhd: (line 1): There must be a white-space between a numeric "
              "literal and an identifier/unit name\n"
              "Error: CSVHDL0002: t.vhd: (line 1): There must be a white-space between a numeric "
              "literal and an identifier/unit name\n");
}

// A delimiter read raw and the last token do not pass from one file to the next.
TEST_F(Classification, EachFileStartsAfresh)
{
    {
        Source first("5) package");
        CSParseValue value{};
        ASSERT_EQ(yylex(&value), DECIMAL_INTEGER);
        FreeTokenText(value.text);
    }
    EXPECT_EQ(Classified("bit"), "1 TYPE_NAME bit\n1 $end\n");
    {
        Source first("package");
        CSParseValue value{};
        ASSERT_EQ(yylex(&value), PACKAGE);
    }
    EXPECT_EQ(Classified("bit"), "1 TYPE_NAME bit\n1 $end\n");
}

TEST_F(Classification, VitalPackageNamesMapToTheir2000Editions)
{
    EXPECT_EQ(Classified("vital_timing"), "1 IDENTIFIER vital_timing\n1 $end\n");
    ScopedSwitch vital(CSCompileUseVital2000, 1);
    EXPECT_EQ(Classified("vital_timing vital_primitives vital_memory vital_timingx"),
              "1 IDENTIFIER vital_timing_2000\n1 IDENTIFIER vital_primitives_2000\n"
              "1 IDENTIFIER vital_memory_2000\n1 IDENTIFIER vital_timingx\n1 $end\n");
}

TEST(TokenClassifier, CSTokenPacksCodeAndLine)
{
    CSParseValue value{};
    value.code = 7;
    const CSToken token(511, 0x812345, value);
    EXPECT_EQ(token.GetCode(), 511);
    EXPECT_EQ(token.GetLine(), 0x12345); // the line is kept to 23 bits
    EXPECT_EQ(token.GetValue().code, 7);
}

// Library and design-unit names are resolved ahead; the parser receives the parts of a
// selected name as separate, classified tokens.
TEST(TokenClassifier, SelectedNamesOfLibrariesAndUnits)
{
    EXPECT_EQ(InLibraryChild([](TestScope &) {
                  return Classified("use ieee.std_logic_1164.all;\n"
                                    "ieee.std_logic_1164.std_logic, ieee.std_logic_1164.\"AND\"\n"
                                    "(work.pkg.c, work.pkg.word, work.ent, work.pkg x)\n"
                                    "library ieee;\n"
                                    "r.ieee\n");
              }),
              "1 USE\n1 LIBRARY_NAME ieee\n1 '.'\n1 PACKAGE_NAME std_logic_1164\n1 '.'\n1 ALL\n"
              "1 ';'\n"
              "2 LIBRARY_NAME ieee\n2 '.'\n2 PACKAGE_NAME std_logic_1164\n2 '.'\n"
              "2 TYPE_NAME std_logic\n2 ','\n2 LIBRARY_NAME ieee\n2 '.'\n"
              "2 PACKAGE_NAME std_logic_1164\n2 '.'\n2 SUBPROGRAM_NAME \"and\"\n"
              "3 '('\n3 LIBRARY_NAME work\n3 '.'\n3 PACKAGE_NAME pkg\n3 '.'\n"
              "3 KNOWN_IDENTIFIER c\n3 ','\n3 LIBRARY_NAME work\n3 '.'\n3 PACKAGE_NAME pkg\n"
              "3 '.'\n3 TYPE_NAME word\n3 ','\n3 LIBRARY_NAME work\n3 '.'\n"
              "3 NON_PACKAGE_NAME ent\n3 ','\n3 LIBRARY_NAME work\n3 '.'\n3 PACKAGE_NAME pkg\n"
              "3 IDENTIFIER x\n3 ')'\n"
              "4 LIBRARY\n4 IDENTIFIER ieee\n4 ';'\n"
              "5 IDENTIFIER r\n5 '.'\n5 IDENTIFIER ieee\n6 $end\n");
}

// In a parser state that takes an identifier as a bare name (one being declared or repeated at
// an end) whatever it denotes, names pass unclassified; a name a library or unit clause may
// mean is still read ahead as one, and another state classifies as ever.
TEST(TokenClassifier, NamesTheParserTakesBareAreNotLookedUp)
{
    int bare = -1;
    int classifying = -1;
    for (int state = 0; state < GrammarStateCount(); ++state)
        (GrammarTakesNameAlone(state) ? bare : classifying) = state;
    ASSERT_GE(bare, 0) << "no parser state takes a bare name";
    ASSERT_GE(classifying, 0);
    EXPECT_FALSE(GrammarTakesNameAlone(-1));
    EXPECT_FALSE(GrammarTakesNameAlone(GrammarStateCount()));
    EXPECT_EQ(InLibraryChild([bare, classifying](TestScope &scope) {
                  CSType *bit = scope.AddType("bit");
                  scope.AddObject("sig");
                  scope.AddFunction("now", bit);
                  CSLibrary *ieee = CSLibraries::FindLibrary("ieee");
                  scope.Region()->AddUseClause(
                      new CSUseLibUnit(ieee, ieee->GetUnit("std_logic_1164")));
                  const std::string names =
                      "bit sig now nothing ieee.std_logic_1164; work.pkg; std_logic_1164;";
                  Source declared(names);
                  std::string dump = DumpTokens(declared, bare);
                  Source used(names);
                  return dump + DumpTokens(used, classifying);
              }),
              "1 IDENTIFIER bit\n1 IDENTIFIER sig\n1 IDENTIFIER now\n1 IDENTIFIER nothing\n"
              "1 LIBRARY_NAME ieee\n1 '.'\n1 PACKAGE_NAME std_logic_1164\n1 ';'\n"
              "1 LIBRARY_NAME work\n1 '.'\n1 PACKAGE_NAME pkg\n1 ';'\n"
              "1 PACKAGE_NAME std_logic_1164\n1 ';'\n"
              "1 $end\n"
              "1 TYPE_NAME bit\n1 KNOWN_IDENTIFIER sig\n1 SUBPROGRAM_NAME now\n"
              "1 IDENTIFIER nothing\n"
              "1 LIBRARY_NAME ieee\n1 '.'\n1 PACKAGE_NAME std_logic_1164\n1 ';'\n"
              "1 LIBRARY_NAME work\n1 '.'\n1 PACKAGE_NAME pkg\n1 ';'\n"
              "1 PACKAGE_NAME std_logic_1164\n1 ';'\n"
              "1 $end\n");
}

TEST(TokenClassifier, BadUnitsAndSuffixesAreDroppedWithAMessage)
{
    EXPECT_EQ(InLibraryChild([](TestScope &) {
                  return Classified("ieee.foo x\n"
                                    "work.pkg.nothere y\n"
                                    "z := work.all;\n"
                                    "work.pkg.bad\n");
              }),
              "1 IDENTIFIER x\n2 IDENTIFIER y\n3 IDENTIFIER z\n3 COLON_EQUAL\n3 ';'\n"
              "4 LIBRARY_NAME work\n4 '.'\n4 PACKAGE_NAME pkg\n4 '.'\n4 IDENTIFIER bad\n5 $end\n"
              "Error: CSVHDL0004: t.vhd: (line 1): Invalid design unit 'foo' for library 'ieee'\n"
              "Error: CSVHDL0005: t.vhd: (line 2): Invalid suffix 'nothere' for package "
              "'work.pkg'\n"
              "Error: CSVHDL0004: t.vhd: (line 3): Invalid design unit 'all' for library 'work'\n");
}

// A unit named by a USE clause is a prefix as after its library name.
TEST(TokenClassifier, UnitsMadeVisibleByUseClauses)
{
    EXPECT_EQ(InLibraryChild([](TestScope &scope) {
                  CSLibrary *ieee = CSLibraries::FindLibrary("ieee");
                  scope.Region()->AddUseClause(
                      new CSUseLibUnit(ieee, ieee->GetUnit("std_logic_1164")));
                  scope.Region()->AddUseClause(
                      new CSUseLibUnit(CSLibraries::FindLibrary("work"), nullptr));
                  return Classified("std_logic_1164.rising_edge, pkg.word, ent");
              }),
              "1 PACKAGE_NAME std_logic_1164\n1 '.'\n1 SUBPROGRAM_NAME rising_edge\n1 ','\n"
              "1 PACKAGE_NAME pkg\n1 '.'\n1 TYPE_NAME word\n1 ','\n1 NON_PACKAGE_NAME ent\n"
              "1 $end\n");
}

// The name of the unit being analysed, followed by a dot and a name that the unit declares,
// is an expanded name: the suffix's token alone goes to the parser, carrying what it denotes
// there, so that a call's actuals follow it as they follow a simple name. A suffix the unit
// does not declare, the name alone, and the name after a dot or in a use clause go on as
// read.
TEST(TokenClassifier, ExpandedNamesThroughAnEnclosingConstruct)
{
    EXPECT_EQ(zorakkit::InPackage(
                  [] {
                      auto *twice = new CSFunctionName("twice", nullptr, 1, 0);
                      twice->SetReturnType(CSSymTable::IntegerType);
                      CSCurrentScope->Add(twice);
                      return Classified("p.twice(1) p.integer p; r.p.twice use p.all");
                  },
                  true),
              "1 SUBPROGRAM_NAME twice\n1 '('\n1 DECIMAL_INTEGER 1\n1 ')'\n"
              "1 IDENTIFIER p\n1 '.'\n1 IDENTIFIER integer\n1 IDENTIFIER p\n1 ';'\n"
              "1 IDENTIFIER r\n1 '.'\n1 IDENTIFIER p\n1 '.'\n1 SUBPROGRAM_NAME twice\n"
              "1 USE\n1 IDENTIFIER p\n1 '.'\n1 ALL\n1 $end\n");
}

TEST(TokenClassifier, AVitalUseClauseReadsThe2000Package)
{
    EXPECT_EQ(InLibraryChild([](TestScope &) {
                  ScopedSwitch vital(CSCompileUseVital2000, 1);
                  return Classified("use ieee.vital_timing.all;");
              }),
              "1 USE\n1 LIBRARY_NAME ieee\n1 '.'\n1 PACKAGE_NAME vital_timing_2000\n1 '.'\n"
              "1 ALL\n1 ';'\n1 $end\n");
}

// Every bad selected name is dropped in one loop, however many follow each other.
TEST(TokenClassifier, ManyBadSelectedNamesInARow)
{
    EXPECT_EQ(InLibraryChild([](TestScope &) {
                  const int count = 50000;
                  std::string text;
                  for (int i = 0; i < count; ++i)
                      text += "ieee.nounit ";
                  const int saved = CSError::SetMaxErrorCount(0);
                  Source source(text + "x");
                  std::string dump = DumpTokens(source);
                  CSError::SetMaxErrorCount(saved);
                  return dump + std::to_string(CSError::ErrorCount == count);
              }),
              "1 IDENTIFIER x\n1 $end\n1");
}

// The reports quote each bad unit name as written, wherever the scanner's buffer is refilled:
// numbers and type marks read a character past their text, and the names are spread over
// many buffers' worth of text.
TEST(TokenClassifier, ReportsQuoteTheTextReadAcrossBufferRefills)
{
    const int count = 3000;
    EXPECT_EQ(InLibraryChild([count](TestScope &scope) {
                  scope.AddType("bit");
                  std::string text;
                  for (int i = 0; i < count; ++i)
                      text += "ieee.u" + std::to_string(i) + " " + std::to_string(i) +
                              (i % 2 ? " bit'" : " ");
                  const int saved = CSError::SetMaxErrorCount(0);
                  Source source(text);
                  DumpTokens(source);
                  CSError::SetMaxErrorCount(saved);
                  const std::string reports = source.Reports();
                  int quoted = 0;
                  for (int i = 0; i < count; ++i) {
                      const std::string name = "'u" + std::to_string(i) + "' for library";
                      quoted += reports.find(name) != std::string::npos;
                  }
                  return std::to_string(quoted);
              }),
              std::to_string(count));
}

// The token dump of the fixture, which touches every scanner rule and the look-ahead cases,
// followed by a 100 KB comment line and a 0x1A byte after which nothing is read; once with LF
// and once with CR LF line ends (a string cut by the CR ends a line earlier than one cut by
// the LF, and an extended identifier keeps the CR it spans).
TEST(TokenClassifier, TokenDumpOfTheFixture)
{
    const std::string fixtures = std::string(KORVAN_FIXTURES) + "/Zorak/";
    const std::string text = korvantest::ReadFile(fixtures + "tokens.vhd") + "-- " +
                             std::string(100 * 1024, 'c') + "\nsig\x1a sig never read\n";
    std::string crlf;
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const auto dumpOf = [](const std::string &source) {
        return InLibraryChild([&source](TestScope &scope) {
            CSError::SetMaxErrorCount(0); // the fixture holds more than the default limit
            CSType *bit = scope.AddType("bit");
            scope.AddType("integer");
            scope.AddObject("sig");
            scope.AddUnit("ns");
            scope.AddEnumLiteral("'1'", bit);
            return Classified(source);
        });
    };
    korvantest::ExpectGolden(dumpOf(text), fixtures + "tokens.dump");
    korvantest::ExpectGolden(dumpOf(crlf), fixtures + "tokens-crlf.dump");
}

// ForceLastTokenUse lets every name of a use clause end in ALL.
TEST(TokenClassifier, UseClausesParse)
{
    EXPECT_EQ(InLibraryChild([](TestScope &) {
                  const zorakkit::ParseOutcome outcome = zorakkit::Parse(
                      "library ieee; use ieee.std_logic_1164.all, work.all, work.pkg.all;\n"
                      "entity e is port (a : in ieee.std_logic_1164.std_logic); end entity e;\n");
                  return std::to_string(outcome.result) + outcome.reports;
              }),
              "0");
}

} // namespace
