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

// A constrained array of INTEGER indexed by (1 to 4, 0 to 1), declared in the current scope.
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

TEST(ParseNames, FinalizingChecksNamesAndReads)
{
    const std::string text = InPackage([] {
        struct Case {
            const char *name;
            CSName *object;
        };
        const Case cases[] = {
            {"out port", new CSPort(Name("o"), CSSymTable::IntegerType, CSModeOut, CSGuardNone)},
            {"linkage port",
             new CSPort(Name("l"), CSSymTable::IntegerType, CSModeLinkage, CSGuardNone)},
            {"inout port", new CSPort(Name("io"), CSSymTable::IntegerType, CSModeInout, CSGuardNone)},
            {"buffer port",
             new CSPort(Name("b"), CSSymTable::IntegerType, CSModeBuffer, CSGuardNone)},
            {"out parameter", new CSVariableParam(Name("v"), CSSymTable::IntegerType, CSModeOut)},
        };
        std::string shown;
        for (const Case &c : cases) {
            Declare(c.object);
            shown += c.name + std::string(": ");
            shown += Show(Finalized(new CSNameExpr(c.object)));
        }
        // Without the read check an OUT port is no error (a target, an OUT actual).
        CSExpr *target = new CSNameExpr(cases[0].object);
        TheParseContext.FinalizeExpression(target, nullptr, 1, 0);
        shown += "unchecked: " + Show(target);
        // Each undeclared name once, and nothing more for the operation over them.
        shown += Show(Finalized(TheParseContext.MakeBinaryOperation(
            MakeUnknownNameExpr("x"), CSOpPlus, MakeUnknownNameExpr("y"))));
        return shown;
    });
    EXPECT_EQ(text, "out port: o : integer\n"
                    "linkage port: l : integer\n"
                    "inout port: io : integer\n"
                    "buffer port: b : integer\n"
                    "out parameter: v : integer\n"
                    "unchecked: o : integer\n"
                    "\"+\"(x, y) : ? bad\n"
                    "Error: CSVHDL0168: t.vhd: (line 1): Identifier 'o' is not readable\n"
                    "Error: CSVHDL0168: t.vhd: (line 1): Identifier 'l' is not readable\n"
                    "Error: CSVHDL0168: t.vhd: (line 1): Identifier 'v' is not readable\n"
                    "Error: CSVHDL0018: t.vhd: (line 1): Undeclared identifier 'x'\n"
                    "Error: CSVHDL0018: t.vhd: (line 1): Undeclared identifier 'y'\n");
}

TEST(ParseNames, ArrayAttributesOfNamedPrefixes)
{
    const std::string text = InPackage([] {
        CSType *matrix = Matrix(); // declared by its constructor
        auto *m = Declare(new CSConstant(Name("m"), matrix));
        auto make = [&](CSSymbol *prefix, const char *attribute, CSExpr *argument) {
            return Show(Finalized(
                TheParseContext.MakeAttributeName(prefix, Designator(attribute), argument)));
        };
        std::string shown;
        shown += make(m, "length", nullptr);
        shown += make(m, "length", Int(2));
        shown += make(matrix, "left", Int(1));
        shown += make(m, "high", Int(2));
        shown += make(m, "length", Int(3));
        // A reported argument: dimension 1, and no second report.
        shown += make(m, "right", MakeUnknownNameExpr("n"));
        shown += Show(TheParseContext.MakeTypeRangeAttributeName(matrix, 0, Int(2)));
        shown += Show(TheParseContext.MakeTypeRangeAttributeName(matrix, 1, nullptr));
        shown += make(CSSymTable::StringType, "length", nullptr);
        return shown;
    });
    EXPECT_EQ(text, "4 : integer\n"
                    "2 : integer\n"
                    "1 : integer\n"
                    "1 : integer\n"
                    "4 : integer\n"
                    "4 : integer\n"
                    "matrix'RANGE(2) : integer\n"
                    "matrix'REVERSE_RANGE : integer\n"
                    "string'LENGTH : ? bad\n"
                    "Error: CSVHDL0113: t.vhd: (line 1): Argument 3 for the array attribute for "
                    "ARRAY 'm' is not between 1 and 2\n"
                    "Error: CSVHDL0018: t.vhd: (line 1): Undeclared identifier 'n'\n"
                    "Error: CSVHDL0108: t.vhd: (line 1): Attribute 'length is legal for "
                    "constrained ARRAY identifiers only\n");
}
} // namespace
