// Scanners over test texts, a region of declared names standing in for what declarations make
// visible, and the token dump and parse entries of the analyser tests.
#pragma once

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "Common/CSError.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSType.h"
#include "Zorak/VHDLLexer.h"

class CSLibrary;

namespace zorakkit {

// The token names and reserved words, set up once for all tests.
void SetUpAnalyser();

// A scanner over a text, the token source of the classifier while the object lives. Reports
// made meanwhile are captured.
class Source {
public:
    explicit Source(const std::string &text, const char *fileName = "t.vhd");
    ~Source();
    Source(const Source &) = delete;
    Source &operator=(const Source &) = delete;

    VHDLLexer &Lexer() { return *m_lexer; }
    std::string Reports() const { return m_reports.str(); }

private:
    std::ostringstream m_reports;
    std::unique_ptr<VHDLLexer> m_lexer;
};

// The tokens the classifier hands out up to the end of input, one line each:
// "<line> <token> <value>": the grammar's name of the token, and the text, or the name of the
// symbol, library or design unit. parserState is the parser state they are read in (-1: not
// known).
std::string DumpTokens(Source &source, int parserState = -1);
// The same for the bare scanner, without classification.
std::string DumpScannerTokens(Source &source);

// A type declaration.
class TestType : public CSType {
public:
    explicit TestType(const char *name) : CSType(name, nullptr) {}
    TestType(const TestType &other) = default;
    CSSymbol *Dup() const override { return new TestType(*this); }
};

// A declared object, or with unit set a physical unit.
class TestName : public CSName {
public:
    TestName(const char *name, CSType *type, bool unit = false) : CSName(name, type), m_unit(unit)
    {
    }
    TestName(const TestName &other) = default;
    CSSymbol *Dup() const override { return new TestName(*this); }
    int IsUnitName() const override { return m_unit; }

private:
    int m_unit = 0;
};

// A root region that is the current scope of the classifier while the object lives.
class TestScope {
public:
    TestScope();
    ~TestScope();
    TestScope(const TestScope &) = delete;
    TestScope &operator=(const TestScope &) = delete;

    CSSymTable *Region() const { return m_region; }
    CSType *AddType(const char *name);
    CSName *AddObject(const char *name);
    CSName *AddUnit(const char *name);
    CSSymbol *AddFunction(const char *name, CSType *result);
    CSName *AddEnumLiteral(const char *name, CSType *type);
    CSSymbol *Add(CSSymbol *symbol);

private:
    CSSymTable *m_region;
    CSSymTable *m_previous;
};

// Libraries in the current directory: ieee holds package std_logic_1164 (types std_ulogic,
// std_logic and std_logic_vector, functions rising_edge and "and") and package
// vital_timing_2000; work holds package pkg (type word, object c, and bad, a declaration that
// is no name or type) and entity ent.
struct TestLibraries {
    TestLibraries();
    ~TestLibraries();
    TestLibraries(const TestLibraries &) = delete;
    TestLibraries &operator=(const TestLibraries &) = delete;

    CSLibrary *ieee;
    CSLibrary *work;
};

// Runs body in a forked child in a scratch directory with the test libraries and a current
// scope whose LIBRARY clauses name ieee and work; the result is body's text, or a failure.
std::string InLibraryChild(const std::function<std::string(TestScope &)> &body);
// Runs body in a child, in package p (or entity p) begun as the analyser begins a unit
// (STANDARD visible); the result is body's text, then the reports.
std::string InPackage(const std::function<std::string()> &body, bool entity = false);
// "<VHDL> : <type>", with " bad" for an erroneous expression; the expression is deleted.
std::string Show(CSExpr *expr);
// A universal INTEGER literal.
CSExpr *Int(int value);
// A constrained array of INTEGER indexed by (1 to 4, 0 to 1), declared in the current scope.
CSType *Matrix();

struct ParseOutcome {
    int result;          // what yyparse returned
    std::string reports; // the report lines
};
// Parses a text to its end as a design file (ParseDesignFile) in a child, every unit seeing
// what the current scope declares; a child that fails gives -1 and its failure.
ParseOutcome Parse(const std::string &text, const char *fileName = "t.vhd");
// Parses a text as the analyser does a design file: each design unit starts from the
// implicit context, and those that end while no error was counted are saved in work.
ParseOutcome ParseDesignFile(const std::string &text, const char *fileName = "t.vhd");

} // namespace zorakkit
