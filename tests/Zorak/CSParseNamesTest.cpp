// Names, attribute names and expression finalisation of the parse context, over the real
// package STANDARD: folding, the read and declaration checks, the attributes of types, arrays
// and signals (named and through object prefixes), implicit signals, signatures and choices.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Common/CSGlobals.h"
#include "Common/CSStringHash.h"
#include "Expressions/CSAttrExpr.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSPrefixedExpr.h"
#include "Expressions/CSRangeExpr.h"
#include "VhdlBase/CSRwords.h"
#include "VhdlBase/CSStdLibs.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSEnumLiteral.h"
#include "VhdlTypes/CSFileName.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlTypes/CSVariable.h"
#include "Zorak/CSExprActions.h"
#include "Zorak/CSParseContext.h"
#include "ZorakTestKit.h"

namespace {

// Runs body in a child, in package p begun as the analyser begins a unit (STANDARD visible);
// the result is body's text, then the reports.
std::string InPackage(const std::function<std::string()> &body)
{
    return zorakkit::InLibraryChild([&](zorakkit::TestScope &) {
        // The operator map first: STANDARD's operators take their ids from it.
        zorakkit::Source source("");
        CSInitializeStdLibs(nullptr, nullptr);
        // As in the analyser: TIME values wait for the simulation's resolution.
        CSCompiling = 1;
        TheParseContext.BeginDesignUnit();
        TheParseContext.BeginPackage("p");
        std::string text = body();
        TheParseContext.ReleaseUnitObjects();
        return text + source.Reports();
    });
}

// "<VHDL> : <type>", with " bad" for an erroneous expression; the expression is deleted.
std::string Show(CSExpr *expr)
{
    if (!expr)
        return "null\n";
    char *text = expr->AsAString();
    std::string shown = text;
    delete[] text;
    shown += " : ";
    shown += expr->GetType() ? expr->GetType()->GetNameStr() : "?";
    if (expr->IsBad())
        shown += " bad";
    delete expr;
    return shown + "\n";
}

CSExpr *Finalized(CSExpr *expr, const CSType *type = nullptr)
{
    TheParseContext.FinalizeExpression(expr, type, 1, 1);
    return expr;
}

CSSymbol *Designator(const char *name)
{
    return MakeUnknownName(name);
}

CSExpr *Int(int value)
{
    auto *literal = new CSIntegerLit(CSSymTable::IntegerType, value);
    literal->SetUniversal(1);
    return literal;
}

CSExpr *Time(long long femtoseconds)
{
    return new CSPhysicalLit(CSSymTable::TimeType, femtoseconds);
}

template <class Symbol> Symbol *Declare(Symbol *symbol)
{
    CSCurrentScope->Add(symbol);
    return symbol;
}

const char *Name(const char *text)
{
    return CSStringHash::Get(text);
}

// A constrained array of INTEGER indexed by (1 to 4, 0 to 1).
CSType *Matrix()
{
    auto *indices = new CSTypeArray;
    indices->Add(CSSymTable::IntegerType);
    indices->Add(CSSymTable::IntegerType);
    auto *ranges = new CSExprArray;
    ranges->Add(new CSRangeExpr(CSSymTable::IntegerType, Int(1), Int(4), CSRangeTo));
    ranges->Add(new CSRangeExpr(CSSymTable::IntegerType, Int(0), Int(1), CSRangeTo));
    return new CSCArrayType(Name("matrix"), CSCurrentScope, nullptr, CSSymTable::IntegerType,
                            indices, ranges);
}

TEST(ParseNames, FinalizedExpressionsFold)
{
    const std::string text = InPackage([] {
        std::string shown;
        shown += Show(TheParseContext.MakeBinaryOperation(Int(7), CSOpMod, Int(-3)));
        shown += Show(Finalized(TheParseContext.MakeAttributeName(CSSymTable::IntegerType,
                                                                  Designator("high"), nullptr)));
        shown += Show(Finalized(TheParseContext.MakeAttributeName(
            CSSymTable::IntegerType, Designator("image"), Int(42))));
        CSSymbol *base = TheParseContext.ApplyBaseAttribute(CSSymTable::NaturalType,
                                                            Designator("base"));
        shown += Show(
            Finalized(TheParseContext.MakeAttributeName(base, Designator("left"), nullptr)));
        shown += Show(Finalized(
            TheParseContext.MakeBinaryOperation(Time(1000000), CSOpPlus, Time(2000000)),
            CSSymTable::TimeType));
        auto *width = Declare(new CSConstant(Name("width"), CSSymTable::IntegerType));
        width->SetDefaultValue(Int(8));
        shown += Show(Finalized(
            TheParseContext.MakeBinaryOperation(new CSNameExpr(width), CSOpMult, Int(2)),
            CSSymTable::IntegerType));
        return shown;
    });
    EXPECT_EQ(text, "-2 : integer\n"
                    "2147483647 : integer\n"
                    "\"42\" : string\n"
                    "-2147483648 : integer\n"
                    "(1000000 fs + 2000000 fs) : time\n"
                    "16 : integer\n");
}
} // namespace
