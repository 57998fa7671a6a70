// Scanners over test texts, test regions and the token dump and parse entries.
#include "ZorakTestKit.h"

#include <filesystem>

#include "Common/CSGlobals.h"
#include "Common/CSStringHash.h"
#include "Expressions/CSExpr.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSRangeExpr.h"
#include "TestSupport.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSPackage.h"
#include "VhdlBase/CSStdLibs.h"
#include "VhdlBase/CSUseItem.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "Zorak/CSParseContext.h"
#include "Zorak/CSParseTypes.h"
#include "Zorak/CSParserEngine.h"
#include "Zorak/CSTokenClassifier.h"
#include "Zorak/VhdlGrammar.h"
#include "Zorak/ZorakInternal.h"

namespace zorakkit {

// Each Source constructor calls this, so every scanner a test makes starts with the token names
// and the slice subtype maker in place.
void SetUpAnalyser()
{
    InitTokenNames();
    InstallSliceSubtypeMaker(); // as zorak does before its first file
}

// The report stream is installed before the lexer is built, so anything reported while scanning
// lands in m_reports; the classifier then reads its tokens from this lexer until the destructor
// clears the token source.
Source::Source(const std::string &text, const char *fileName)
{
    SetUpAnalyser();
    CSError::InstallStream(&m_reports);
    m_lexer =
        std::make_unique<VHDLLexer>(fileName, 1, new std::istringstream(text), nullptr);
    SetTokenSource(m_lexer.get());
}

// Teardown runs in the reverse order of set-up: the classifier drops its pointer to the lexer
// before the lexer goes, the file's tokens are released while the lexer still exists, and the
// report stream is uninstalled last so reports made during release are still captured.
Source::~Source()
{
    SetTokenSource(nullptr);
    ReleaseFileTokens();
    m_lexer.reset();
    CSError::UnInstallStream();
}

namespace {

// The code decides which member of the value union holds the name: symbol tokens carry a symbol,
// LIBRARY_NAME a library, and package or unit names a design unit. Any other code gives text only
// when the token owns its value, else an empty string, so the dump line ends after the token name.
std::string ValueText(int code, CSParseValue value)
{
    switch (code) {
    case SUBPROGRAM_NAME:
    case TYPE_NAME:
    case UNIT_NAME:
    case KNOWN_IDENTIFIER:
        return value.symbol->GetNameStr();
    case LIBRARY_NAME:
        return static_cast<const char *>(value.library->GetName());
    case PACKAGE_NAME:
    case NON_PACKAGE_NAME:
        return static_cast<const char *>(value.unit->GetName());
    default:
        return TokenOwnsValue(code) ? value.text : "";
    }
}

template <class Next> std::string Dump(Next next)
{
    std::string dump;
    for (;;) {
        // The value is zeroed for each token, so a code that sets no value leaves nothing stale
        // for ValueText or DisposeTokenValue.
        CSParseValue value{};
        const int code = next(&value);
        dump += std::to_string(ScannerLine()) + " " + GrammarSymbolName(GrammarSymbolOfToken(code));
        const std::string text = ValueText(code, value);
        if (!text.empty())
            dump += " " + text;
        dump += "\n";
        // Each value is disposed once its text has been copied, so owned strings and values do not
        // build up over a long dump.
        DisposeTokenValue(code, value);
        if (code == 0)
            return dump;
    }
}

} // namespace

std::string DumpTokens(Source &source, int parserState)
{
    // Tokens go through the classifier, which takes them from whatever token source the live
    // Source installed.
    return Dump([parserState](CSParseValue *value) { return yylex(value, parserState); });
}

std::string DumpScannerTokens(Source &source)
{
    // The slot is set before every call because the bare scanner writes each token's value into
    // it.
    return Dump([&source](CSParseValue *value) {
        source.Lexer().SetValueSlot(value);
        return source.Lexer().yylex();
    });
}

// The previous current scope is saved so the destructor can put it back.
TestScope::TestScope() : m_region(new CSSymTable(nullptr, nullptr)), m_previous(CSCurrentScope)
{
    CSCurrentScope = m_region;
}

TestScope::~TestScope()
{
    // The previous scope is put back before the region is freed, so the current scope never points
    // at freed memory.
    CSCurrentScope = m_previous;
    // Lookups cache what they find; the cache must not keep this region's symbols.
    m_region->ClearCacheForChild();
    delete m_region;
}

CSSymbol *TestScope::Add(CSSymbol *symbol)
{
    return m_region->Add(symbol);
}

CSType *TestScope::AddType(const char *name)
{
    return static_cast<CSType *>(Add(new TestType(name)));
}

CSName *TestScope::AddObject(const char *name)
{
    return static_cast<CSName *>(Add(new TestName(name, nullptr)));
}

CSName *TestScope::AddUnit(const char *name)
{
    return static_cast<CSName *>(Add(new TestName(name, nullptr, true)));
}

CSSymbol *TestScope::AddFunction(const char *name, CSType *result)
{
    auto *function = new CSFunctionName(name, nullptr, 1, 0);
    function->SetReturnType(result);
    return Add(function);
}

CSName *TestScope::AddEnumLiteral(const char *name, CSType *type)
{
    auto *literal = new TestName(name, type);
    literal->MakeEnum();
    return static_cast<CSName *>(Add(literal));
}

namespace {

// A design unit that is no package.
class TestEntity : public CSDesignUnit {
public:
    TestEntity(const char *name, CSLibrary *library) : CSDesignUnit(name, library)
    {
        // Its own empty region is enough for the entity to be looked up as a unit that is not a
        // package.
        SetType(CSUnitEntity);
        SetSymbolTable(new CSSymTable(nullptr, nullptr));
    }
};

// A package whose region holds what add declares, entered into the library's catalogue.
template <class Declare> void AddPackage(CSLibrary *library, const char *name, Declare declare)
{
    // The region is filled by declare before it is attached to the package; the package is then
    // entered in the library's catalogue under name.
    auto *package = new CSPackage(name, library);
    auto *region = new CSSymTable(nullptr, nullptr);
    declare(region);
    package->SetSymbolTable(region);
    library->AddUnit(package, name, "prim");
}

} // namespace

// ieee is new and is added to the list of all libraries; work is taken from that list with
// GetWorkLibrary(0).
TestLibraries::TestLibraries()
    : ieee(new CSLibrary("ieee", "ieee.kvl")), work(CSLibraries::GetWorkLibrary(0))
{
    CSLibraries::GetAllLibraries()->Add(ieee);
    AddPackage(ieee, "std_logic_1164", [](CSSymTable *region) {
        auto *ulogic = static_cast<CSType *>(region->Add(new TestType("std_ulogic")));
        region->Add(new TestType("std_logic"));
        region->Add(new TestType("std_logic_vector"));
        auto *risingEdge = new CSFunctionName("rising_edge", nullptr, 1, 0);
        risingEdge->SetReturnType(ulogic);
        region->Add(risingEdge);
        auto *andOperator = new CSFunctionName("\"and\"", nullptr, 1, 0);
        andOperator->SetReturnType(ulogic);
        region->Add(andOperator);
    });
    AddPackage(ieee, "vital_timing_2000",
               [](CSSymTable *region) { region->Add(new TestType("vitaldelaytype")); });
    AddPackage(work, "pkg", [](CSSymTable *region) {
        region->Add(new TestType("word"));
        region->Add(new TestName("c", nullptr));
        region->Add(CSSymbol::MakeSpecialSymbol("bad"));
    });
    work->AddUnit(new TestEntity("ent", work), "ent", "prim");
}

TestLibraries::~TestLibraries()
{
    // Deletes the collection of all libraries, to which the constructor added ieee.
    delete CSLibraries::AllLibraries;
}

std::string InLibraryChild(const std::function<std::string(TestScope &)> &body)
{
    korvantest::TempDir dir;
    return korvantest::RunInChildForText([&] {
        std::filesystem::current_path(dir.Path());
        CSGlobalOptionSilent = 1;
        std::string text;
        {
            TestLibraries libraries;
            TestScope scope;
            scope.Region()->AddUseClause(new CSUseItem(libraries.ieee));
            scope.Region()->AddUseClause(new CSUseItem(libraries.work));
            text = body(scope);
        }
        // The child ends with _exit, past the leak checker: ask it here.
        return korvantest::HasLeaks() ? text + "leaks\n" : text;
    });
}

// The child writes "<result>\n<reports>" and the parent splits it at the first newline:
// "0\nline\n" gives {0, "line\n"}. Text with no newline can only come from a failed child, so it
// is returned whole with -1.
ParseOutcome Parse(const std::string &text, const char *fileName)
{
    // The design units of the text are made and saved: that happens in a child, in a scratch
    // directory, where the current scope's region becomes the stand-in package STANDARD that
    // the implicit context of every unit uses. The child never returns, so the region is
    // never freed twice.
    CSSymTable *names = CSCurrentScope;
    korvantest::TempDir dir;
    const std::string encoded = korvantest::RunInChildForText([&] {
        std::filesystem::current_path(dir.Path());
        CSGlobalOptionSilent = 1;
        auto *std = new CSLibrary("std", "std.kvl");
        CSLibraries::GetAllLibraries()->Add(std);
        auto *standard = new CSPackage("standard", std);
        standard->SetSymbolTable(names);
        std->AddUnit(standard, "standard", "prim");
        const ParseOutcome outcome = ParseDesignFile(text, fileName);
        return std::to_string(outcome.result) + "\n" + outcome.reports;
    });
    const std::string::size_type end = encoded.find('\n');
    if (end == std::string::npos)
        return {-1, encoded};
    return {std::stoi(encoded.substr(0, end)), encoded.substr(end + 1)};
}

ParseOutcome ParseDesignFile(const std::string &text, const char *fileName)
{
    // source lives until return, so the lexer stays the token source for the whole of yyparse, and
    // its reports are read before it is destroyed.
    Source source(text, fileName);
    TheParseContext.BeginDesignUnit();
    const int result = yyparse();
    // The unit's objects and names are released after parsing so that a later parse in the same
    // process starts clean.
    TheParseContext.ReleaseUnitObjects();
    TheParseContext.ClearUnitNames();
    return {result, source.Reports()};
}

std::string InPackage(const std::function<std::string()> &body, bool entity)
{
    return InLibraryChild([&](zorakkit::TestScope &) {
        // The operator map first: STANDARD's operators take their ids from it.
        Source source("");
        CSInitializeStdLibs(nullptr, nullptr);
        // As in the analyser: TIME values wait for the simulation's resolution.
        CSCompiling = 1;
        TheParseContext.BeginDesignUnit();
        if (entity)
            TheParseContext.BeginEntity("p");
        else
            TheParseContext.BeginPackage("p");
        // The body runs while package or entity p is open; its text comes first and the reports
        // captured by source follow it.
        std::string text = body();
        TheParseContext.ReleaseUnitObjects();
        return text + source.Reports();
    });
}

std::string Show(CSExpr *expr)
{
    if (!expr)
        return "null\n";
    // AsAString gives a buffer made with new[], so it is freed with delete[] once it has been
    // copied.
    char *text = expr->AsAString();
    std::string shown = text;
    delete[] text;
    shown += " : ";
    shown += expr->GetType() ? expr->GetType()->GetNameStr() : "?";
    if (expr->IsBad())
        shown += " bad";
    // The expression is deleted here, so callers must not use it after Show.
    delete expr;
    return shown + "\n";
}

CSExpr *Int(int value)
{
    // The literal is marked universal, so it can match any integer type the way a bare literal in
    // VHDL source does.
    auto *literal = new CSIntegerLit(CSSymTable::IntegerType, value);
    literal->SetUniversal(1);
    return literal;
}

CSType *Matrix()
{
    // Both index types are INTEGER, and the ranges 1 to 4 and 0 to 1 make a 4 by 2 array of 8
    // elements.
    auto *indices = new CSTypeArray;
    indices->Add(CSSymTable::IntegerType);
    indices->Add(CSSymTable::IntegerType);
    auto *ranges = new CSExprArray;
    ranges->Add(new CSRangeExpr(CSSymTable::IntegerType, Int(1), Int(4), CSRangeTo));
    ranges->Add(new CSRangeExpr(CSSymTable::IntegerType, Int(0), Int(1), CSRangeTo));
    return new CSCArrayType(CSStringHash::Get("matrix"), CSCurrentScope, nullptr,
                            CSSymTable::IntegerType, indices, ranges);
}

} // namespace zorakkit
