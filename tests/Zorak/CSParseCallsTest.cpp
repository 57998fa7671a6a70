// Calls and maps of the parse context over the real package STANDARD and subprograms and
// interface lists declared for each test: association lists and formal parts, overload
// resolution of function calls with named and positional actuals and defaults, parameterless
// calls, an index into a function's result, the split of candidates into functions and
// procedures, procedure call statements, and generic and port maps against their formals.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Common/CSStringHash.h"
#include "Expressions/CSActualParams.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSRangeExpr.h"
#include "VhdlBase/CSOverloadedSymbol.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlStmt/CSProcedureCall.h"
#include "VhdlStmt/CSProcess.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSEnumLiteral.h"
#include "VhdlTypes/CSEnumType.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "Zorak/CSExprActions.h"
#include "Zorak/CSParseContext.h"
#include "ZorakTestKit.h"

namespace {

using zorakkit::InPackage;
using zorakkit::Int;
using zorakkit::Matrix;
using zorakkit::Show;

// Returns the CSStringHash entry for text; symbols and lookups in these tests are built from these
// entries.
const char *Name(const char *text)
{
    return CSStringHash::Get(text);
}

// A fresh TRUE literal of BOOLEAN, used as an actual.
CSExpr *True()
{
    return new CSEnumLit(CSSymTable::BooleanType, CSSymTable::True);
}

struct Formal {
    const char *name;
    CSType *type;
    int defaultValue; // the INTEGER default; ignored without hasDefault
    bool hasDefault;
};

// A subprogram of the current scope with IN constant formals; a function when result is set.
// The formals live in a region of their own under the current scope.
CSProcedureName *DeclareSubprogram(const char *name, const std::vector<Formal> &formals,
                                   CSType *result)
{
    // The formals get a region of their own, registered as a child of the current scope before
    // anything is added to it.
    auto *region = new CSSymTable(CSCurrentScope, nullptr);
    CSCurrentScope->AddChild(region);
    CSProcedureName *subprogram;
    if (result) {
        // The numeric constructor arguments are passed as they stand.
        auto *function = new CSFunctionName(Name(name), region, 1, 0);
        function->SetReturnType(result);
        subprogram = function;
    } else {
        subprogram = new CSProcedureName(Name(name), region, 0);
    }
    auto *list = new CSFormalParams;
    // Formals are added in vector order, both to the region and to the formal list. A default
    // value is set only when hasDefault is true.
    for (const Formal &formal : formals) {
        auto *param = new CSConstantParam(Name(formal.name), formal.type);
        if (formal.hasDefault)
            param->SetDefaultValue(Int(formal.defaultValue));
        region->Add(param);
        list->Add(new CSFormalParam(param));
    }
    subprogram->SetFormals(list);
    // The subprogram joins the current scope only after its formals are set. Declaring a name
    // twice gives the overloads that the tests resolve among.
    CSCurrentScope->Add(subprogram);
    return subprogram;
}

CSActualParamBase *Positional(CSExpr *actual)
{
    // A null formal marks the association as positional.
    return new CSActualParamBase(nullptr, actual);
}

// formal => actual, the formal written as a simple name (OPEN for a null actual).
CSActualParamBase *Named(const char *formal, CSExpr *actual)
{
    return TheParseContext.MakeAssociation(
        TheParseContext.MakeFormalPart(MakeUnknownNameExpr(formal)), actual);
}

CSActualParams *List(const std::vector<CSActualParamBase *> &elements)
{
    // Building starts from a null list and appends through the parse context, so an empty vector
    // yields a null list.
    CSActualParams *list = nullptr;
    for (CSActualParamBase *element : elements)
        list = TheParseContext.AppendAssociation(list, element);
    return list;
}

// name(list) as the grammar builds a function call in an expression, then finalised.
CSExpr *Call(const char *name, CSActualParams *list, const CSType *type = nullptr)
{
    // When no subprogram has the name, the list is freed and no call is made.
    CSOverloadedSymbol *set = LookupSubprograms(Name(name));
    if (!set) {
        delete list;
        return nullptr;
    }
    // The steps follow the grammar's order: candidates are checked, formal parts resolved, the
    // call built, only functions kept, and the expression finalised against the expected type
    // (null for none).
    TheParseContext.CheckCallCandidates(set);
    CSExpr *call =
        TheParseContext.MakeSubprogramCall(set, TheParseContext.ResolveFormalParts(list));
    TheParseContext.KeepFunctionCandidates(call);
    TheParseContext.FinalizeExpression(call, type, 1, 1);
    return call;
}

// name alone, as the grammar builds it, then finalised.
CSExpr *Parameterless(const char *name, const CSType *type = nullptr)
{
    // No candidate check is made here; MakeParameterlessCall receives the lookup result as it is.
    CSExpr *call = TheParseContext.MakeParameterlessCall(LookupSubprograms(Name(name)));
    TheParseContext.KeepFunctionCandidates(call);
    TheParseContext.FinalizeExpression(call, type, 1, 1);
    return call;
}

// In the expected text, positional actuals are shown under their formal names, and omitted
// defaults are appended.
TEST(ParseCalls, OverloadsResolveByTypeNamesAndDefaults)
{
    const std::string text = InPackage([] {
        CSType *integer = CSSymTable::IntegerType;
        CSType *boolean = CSSymTable::BooleanType;
        DeclareSubprogram("f", {{"a", integer, 0, false}}, integer);
        DeclareSubprogram("f", {{"a", boolean, 0, false}}, boolean);
        DeclareSubprogram("g", {{"a", integer, 0, false}, {"b", boolean, 0, false}}, integer);
        DeclareSubprogram("h", {{"a", integer, 0, false}, {"b", integer, 5, true}}, integer);
        std::string shown;
        // The two f overloads differ only in their formal's type, so the literal's type picks one:
        // INTEGER for 1, BOOLEAN for TRUE.
        shown += Show(Call("f", List({Positional(Int(1))})));
        shown += Show(Call("f", List({Positional(True())})));
        shown += Show(Call("f", List({Named("a", True())})));
        // Named actuals in any order bind to their formals, in formal order.
        shown += Show(Call("g", List({Named("b", True()), Named("a", Int(2))})));
        shown += Show(Call("g", List({Positional(Int(3)), Named("b", True())})));
        // A defaulted formal left out takes its default.
        shown += Show(Call("h", List({Positional(Int(4))})));
        // Nested calls: the inner call is resolved by the outer one's formal.
        shown += Show(Call("h", List({Positional(Call("f", List({Positional(Int(6))})))})));
        return shown;
    });
    EXPECT_EQ(text, "f(a=>1) : integer\n"
                    "f(a=>true) : boolean\n"
                    "f(a=>true) : boolean\n"
                    "g(a=>2, b=>true) : integer\n"
                    "g(a=>3, b=>true) : integer\n"
                    "h(a=>4, b=>5) : integer\n"
                    "h(a=>f(a=>6), b=>5) : integer\n");
}

TEST(ParseCalls, ParameterlessCallsAndIndexedResults)
{
    const std::string text = InPackage([] {
        CSType *integer = CSSymTable::IntegerType;
        // m: only the overload without formals can be called without actuals.
        DeclareSubprogram("m", {}, integer);
        DeclareSubprogram("m", {{"a", integer, 0, false}}, CSSymTable::BooleanType);
        // k: two overloads whose formals all have defaults are both callable: ambiguous.
        DeclareSubprogram("k", {{"a", integer, 1, true}}, integer);
        DeclareSubprogram("k", {{"b", integer, 2, true}, {"c", integer, 3, true}}, integer);
        // d: one overload with defaults is called with them.
        DeclareSubprogram("d", {{"a", integer, 7, true}}, integer);
        DeclareSubprogram("t", {}, Matrix());
        std::string shown;
        shown += Show(Parameterless("m"));
        // Even with INTEGER expected, both k overloads return INTEGER, so the expected type cannot
        // break the tie.
        shown += Show(Parameterless("k", integer));
        shown += Show(Parameterless("d"));
        // t(2, 1) indexes the result of the parameterless t.
        shown += Show(Call("t", List({Positional(Int(2)), Positional(Int(1))})));
        // One index of a two-dimensional result is a call of t with an actual: no such t.
        shown += Show(Call("t", List({Positional(Int(2))})));
        return shown;
    });
    // The error messages follow all the shown lines in the result, in the order they were raised.
    EXPECT_EQ(text, "m : integer\n"
                    "k : ? bad\n"
                    "d(a=>7) : integer\n"
                    "t(2, 1) : integer\n"
                    "t(2) : ? bad\n"
                    "Error: CSVHEX0011: t.vhd: (line 1): Function 'k': Cannot resolve overloading "
                    "because it is ambiguous\n"
                    "Error: CSVHEX0005: t.vhd: (line 1): Subprogram 't'. Expecting 0 args, got 1 "
                    "args\n");
}

TEST(ParseCalls, CandidatesOfTheWrongKindAreReported)
{
    const std::string text = InPackage([] {
        CSType *integer = CSSymTable::IntegerType;
        DeclareSubprogram("proc", {{"a", integer, 0, false}}, nullptr);
        DeclareSubprogram("both", {{"a", integer, 0, false}}, nullptr);
        DeclareSubprogram("both", {{"a", integer, 0, false}}, integer);
        // idle is a literal of the enumeration type state, and a parameterless function of the
        // same name is declared beside it.
        auto *idle = new CSEnumLiteral(Name("idle"));
        CSCurrentScope->Add(idle);
        auto *literals = new CSSymbolArray;
        literals->Add(idle);
        new CSEnumType(Name("state"), CSCurrentScope, literals); // declared by its constructor
        DeclareSubprogram("idle", {}, integer);
        std::string shown;
        // A procedure in an expression; of procedure and function, the function stays.
        shown += Show(Call("proc", List({Positional(Int(1))})));
        shown += Show(Call("both", List({Positional(Int(1))})));
        // An enumeration literal and a parameterless function of one name: the literal.
        shown += Show(Parameterless("idle"));
        // A set that holds no subprogram cannot be called.
        auto *literalOnly = new CSOverloadedSymbol(idle);
        TheParseContext.CheckCallCandidates(literalOnly);
        delete literalOnly;
        // As a procedure call: a function is no procedure.
        CSExpr *call = TheParseContext.MakeSubprogramCall(LookupSubprograms(Name("idle")), nullptr);
        shown +=
            "procedures left: " + std::to_string(TheParseContext.KeepProcedureCandidates(call));
        shown += call->IsBad() ? " bad\n" : "\n";
        // The call is never shown, so it is freed here.
        delete call;
        return shown;
    });
    // proc keeps its positional text because no candidate resolved it. The literal wins over the
    // function, so idle shows no type but is not marked bad.
    EXPECT_EQ(text, "proc(1) : ? bad\n"
                    "both(a=>1) : integer\n"
                    "idle : ?\n"
                    "procedures left: 0 bad\n"
                    "Error: CSVHDL0081: t.vhd: (line 1): Subprogram 'proc' is a 'PROCEDURE'. "
                    "Expecting a FUNCTION name\n"
                    "Error: CSVHDL0276: t.vhd: (line 1): Subprogram taking zero arguments and an "
                    "Enumeration-literal 'idle' with same name not supported\n"
                    "Error: CSVHDL0277: t.vhd: (line 1): No subprogram/array named 'idle'\n"
                    "Error: CSVHDL0081: t.vhd: (line 1): Subprogram 'idle' is a 'FUNCTION'. "
                    "Expecting a PROCEDURE name\n");
}

TEST(ParseCalls, FormalPartsAndAssociationLists)
{
    const std::string text = InPackage([] {
        CSType *integer = CSSymTable::IntegerType;
        DeclareSubprogram("conv", {{"a", integer, 0, false}}, integer);
        DeclareSubprogram("pair", {{"a", integer, 0, false}, {"b", integer, 0, false}}, integer);
        DeclareSubprogram("g", {{"a", integer, 0, false}, {"b", integer, 0, false}}, integer);
        std::string shown;
        // A null element means the formal part was refused. Otherwise the lambda prints the
        // formal's text, then frees both that text and the element.
        auto formal = [&](CSActualParamBase *element) {
            if (!element) {
                shown += "no formal\n";
                return;
            }
            char *part = element->GetFormal()->AsAString();
            shown += std::string("formal ") + part + "\n";
            delete[] part;
            delete element;
        };
        // conv(x) => is a conversion; pair(x) => has no one-argument function.
        formal(TheParseContext.MakeFunctionFormal(LookupSubprograms(Name("conv")),
                                                  List({Positional(MakeUnknownNameExpr("x"))})));
        formal(TheParseContext.MakeFunctionFormal(LookupSubprograms(Name("pair")),
                                                  List({Positional(MakeUnknownNameExpr("x"))})));
        // conv(3) => is a formal conv indexed by 3, not a conversion.
        formal(TheParseContext.MakeFunctionFormal(LookupSubprograms(Name("conv")),
                                                  List({Positional(Int(3))})));
        // Two actuals inside a function formal are refused (CSVHDL0073).
        formal(TheParseContext.MakeFunctionFormal(
            LookupSubprograms(Name("conv")),
            List({Positional(MakeUnknownNameExpr("x")), Positional(Int(1))})));
        // A named association inside the formal's call is refused (CSVHDL0074).
        formal(TheParseContext.MakeFunctionFormal(LookupSubprograms(Name("conv")),
                                                  List({Named("a", MakeUnknownNameExpr("x"))})));
        // A null positional actual is OPEN, which is refused inside a formal part (CSVHDL0075).
        formal(TheParseContext.MakeFunctionFormal(LookupSubprograms(Name("conv")),
                                                  List({Positional(nullptr)})));
        // The operator "*" is refused (CSVHDL0072).
        formal(TheParseContext.MakeOperatorFormal("\"*\"", nullptr));
        // A conversion to INTEGER applied to x is accepted as a formal part.
        formal(TheParseContext.MakeTypeConversionFormal(integer, MakeUnknownNameExpr("x")));
        // A literal cannot name a formal (CSVHDL0078).
        formal(TheParseContext.MakeFormalPart(Int(5)));
        // A positional actual after a named one is dropped; the call keeps the rest.
        shown += Show(Call("g", List({Named("b", Int(1)), Positional(Int(2))})));
        return shown;
    });
    EXPECT_EQ(text, "formal conv(x)\n"
                    "no formal\n"
                    "formal conv(3)\n"
                    "no formal\n"
                    "no formal\n"
                    "no formal\n"
                    "no formal\n"
                    "formal integer(x)\n"
                    "no formal\n"
                    "g(b=>1) : ? bad\n"
                    "Error: CSVHDL0077: t.vhd: (line 1): No function named 'pair' that accepts a "
                    "single parameter found\n"
                    "Error: CSVHDL0073: t.vhd: (line 1): Exactly one (1) argument for "
                    "functions/type-conversions in a named association element is allowed\n"
                    "Error: CSVHDL0074: t.vhd: (line 1): Can't use a named association inside "
                    "another named association\n"
                    "Error: CSVHDL0075: t.vhd: (line 1): Can't use OPEN within the expression for "
                    "the formal part\n"
                    "Error: CSVHDL0072: t.vhd: (line 1): Only operators that take a single "
                    "parameter are allowed in a named association. \"*\" is not such an "
                    "operator\n"
                    "Error: CSVHDL0078: t.vhd: (line 1): Bad formal name '5'\n"
                    "Error: CSVHDL0076: t.vhd: (line 1): Positional associations not allowed "
                    "after named associations\n"
                    "Error: CSVHEX0010: t.vhd: (line 1): Subprogram 'g'. Insufficient number of "
                    "params\n");
}

// The procedure call statement the grammar makes of a call: its class and its text (a line).
std::string ProcedureCall(CSExpr *call)
{
    CSStatement *statement = TheParseContext.MakeProcedureCallStatement(call);
    // The statement made is either a real procedure call or a null statement; the cast tells them
    // apart.
    const bool isCall = dynamic_cast<CSProcedureCall *>(statement) != nullptr;
    char *text = statement->AsAString();
    std::string shown = std::string(isCall ? "call " : "null statement ") + text;
    delete[] text;
    // The helper owns the statement and frees it once its text is taken.
    delete statement;
    return shown;
}

// Like Call, but it stops before function candidates are kept and the expression is finalised.
// MakeProcedureCallStatement then chooses among all candidates. It has no null check, so the name
// must exist.
CSExpr *Unfinalized(const char *name, CSActualParams *list)
{
    CSOverloadedSymbol *set = LookupSubprograms(Name(name));
    TheParseContext.CheckCallCandidates(set);
    return TheParseContext.MakeSubprogramCall(set, TheParseContext.ResolveFormalParts(list));
}

TEST(ParseCalls, ProcedureCallStatements)
{
    const std::string text = InPackage([] {
        CSType *integer = CSSymTable::IntegerType;
        DeclareSubprogram("p", {{"a", integer, 0, false}, {"b", integer, 9, true}}, nullptr);
        DeclareSubprogram("p", {{"a", CSSymTable::BooleanType, 0, false}}, nullptr);
        DeclareSubprogram("fn", {{"a", integer, 0, false}}, integer);
        DeclareSubprogram("t", {}, Matrix());
        std::string shown;
        // Naming a selects the p with an INTEGER a, and that p's default fills b with 9.
        shown += ProcedureCall(Unfinalized("p", List({Named("a", Int(1))})));
        shown += ProcedureCall(Unfinalized("p", List({Positional(True())})));
        shown += ProcedureCall(Unfinalized("fn", List({Positional(Int(1))})));
        shown += ProcedureCall(Unfinalized("t", List({Positional(Int(1)), Positional(Int(0))})));
        // A literal, an indexed function result and a null call each become a null statement. The
        // null call is the only one that raises no error.
        shown += ProcedureCall(new CSEnumLit(CSSymTable::BooleanType, CSSymTable::True));
        shown += ProcedureCall(nullptr);
        return shown;
    });
    EXPECT_EQ(text, "call p(a=>1, b=>9);\n"
                    "call p(a=>true);\n"
                    "null statement NULL ;\n"
                    "null statement NULL ;\n"
                    "null statement NULL ;\n"
                    "null statement NULL ;\n"
                    "Error: CSVHDL0081: t.vhd: (line 1): Subprogram 'fn' is a 'FUNCTION'. "
                    "Expecting a PROCEDURE name\n"
                    "Error: CSVHDL0081: t.vhd: (line 1): Subprogram 't(1, 0)' is a 'FUNCTION'. "
                    "Expecting a PROCEDURE name\n"
                    "Error: CSVHDL0081: t.vhd: (line 1): Subprogram 'true' is a 'FUNCTION'. "
                    "Expecting a PROCEDURE name\n");
}

// An interface list of the given names; the names belong to a region of their own under the
// current scope.
std::unique_ptr<CSFormalParams> Interface(const std::vector<CSName *> &names)
{
    // The caller owns only the list; the names stay in the region added under the current scope.
    auto *region = new CSSymTable(CSCurrentScope, nullptr);
    CSCurrentScope->AddChild(region);
    auto *list = new CSFormalParams;
    for (CSName *name : names) {
        region->Add(name);
        list->Add(new CSFormalParam(name));
    }
    return std::unique_ptr<CSFormalParams>(list);
}

CSName *Port(const char *name, CSType *type, CSPortMode mode, bool withDefault = false)
{
    // The optional default is the BIT literal 1, which lets the port be left out of a map.
    auto *port = new CSPort(Name(name), type, mode, CSGuardNone);
    if (withDefault)
        port->SetDefaultValue(new CSEnumLit(CSSymTable::BitType, 1));
    return port;
}

CSExpr *Ref(const char *name)
{
    // The name is looked up in the current scope and wrapped as a name expression; the -1 and 0
    // are passed as they stand.
    return new CSNameExpr(
        static_cast<CSName *>(CSCurrentScope->IsSymbolDefined(Name(name), -1, 0)));
}

// The map after its check: each association as "formal=>actual".
std::string MapText(CSActualParams *map)
{
    // A formal that did not resolve shows as "?", and a null actual shows as OPEN. The map is
    // freed after it is printed.
    std::string shown;
    for (int i = 0; map && i < map->GetSize(); ++i) {
        CSActualParamBase *element = map->GetAt(i);
        shown += element->GetName() ? element->GetName()->GetNameStr() : "?";
        shown += "=>";
        if (char *actual = element->GetActual() ? element->GetActual()->AsAString() : nullptr) {
            shown += actual;
            delete[] actual;
        } else {
            shown += "OPEN";
        }
        shown += i + 1 < map->GetSize() ? ", " : "\n";
    }
    delete map;
    return shown;
}

TEST(ParseMaps, GenericMapsAgainstTheirFormals)
{
    const std::string text = InPackage([] {
        CSType *integer = CSSymTable::IntegerType;
        const std::unique_ptr<CSFormalParams> generics =
            Interface({new CSGeneric(Name("width"), integer),
                       new CSGeneric(Name("fast"), CSSymTable::BooleanType)});
        CSCurrentScope->Add(new CSSignal(Name("s"), integer, CSGuardNone));
        // CSNullExpr is the location argument that the map checks take.
        auto *where = new CSNullExpr;
        // Rows: a valid map; TRUE against the INTEGER width; one actual too many; an unknown
        // formal; width named twice; and a signal, which is no globally static actual.
        std::vector<std::vector<CSActualParamBase *>> cases = {
            {Positional(Int(8)), Named("fast", True())},
            {Positional(True())},
            {Positional(Int(1)), Positional(True()), Positional(Int(3))},
            {Named("depth", Int(1))},
            {Named("width", Int(1)), Named("width", Int(2))},
            {Named("width", Ref("s"))},
        };
        std::string shown;
        for (auto &elements : cases) {
            // Formal parts are resolved before the map is checked against the generics.
            CSActualParams *map = TheParseContext.ResolveFormalParts(List(elements));
            TheParseContext.CheckGenericMap(generics.get(), map, where, "c");
            shown += MapText(map);
        }
        delete where;
        return shown;
    });
    EXPECT_EQ(text, "width=>8, fast=>true\n"
                    "?=>true\n"
                    "width=>1, fast=>true, ?=>3\n"
                    "depth=>1\n"
                    "width=>1, width=>2\n"
                    "width=>s\n"
                    "Error: CSVHDL0173: t.vhd: (line 1): Type mismatch for generic 'width'. Type "
                    "'integer' expected\n"
                    "Error: CSVHDL0174: t.vhd: (line 1): Too many generics (3) in "
                    "instantiation/configuration of 'c'. Max of '2' generics expected\n"
                    "Error: CSVHDL0177: t.vhd: (line 1): Formal generic 'depth' does not exist in "
                    "definition/configuration of 'c'\n"
                    "Error: CSVHDL0176: t.vhd: (line 1): Generic 'width' already associated\n"
                    "Error: CSVHDL0175: t.vhd: (line 1): Actual of generic 'width' must be a "
                    "globally static expression\n");
}

TEST(ParseMaps, PortMapsAgainstTheirFormals)
{
    const std::string text = InPackage([] {
        CSType *bit = CSSymTable::BitType;
        const std::unique_ptr<CSFormalParams> ports = Interface(
            {Port("a", bit, CSModeIn), Port("b", bit, CSModeIn, true), Port("y", bit, CSModeOut),
             Port("v", CSSymTable::Bit_vectorType, CSModeIn, false)});
        CSCurrentScope->Add(new CSSignal(Name("s"), bit, CSGuardNone));
        DeclareSubprogram("inv", {{"x", bit, 0, false}}, bit);
        CSCurrentScope->Add(new CSSignal(Name("w"), CSSymTable::Bit_vectorType, CSGuardNone));
        CSCurrentScope->Add(new CSPort(Name("pin"), bit, CSModeIn, CSGuardNone));
        CSCurrentScope->Add(new CSConstant(Name("k"), CSSymTable::IntegerType));
        auto *where = new CSNullExpr;
        std::vector<std::vector<CSActualParamBase *>> cases = {
            // b is left out: it takes its default.
            {Positional(Ref("s")), Named("y", Ref("s")), Named("v", Ref("w"))},
            // inv(y) => s: the conversion applies to the formal y, no object of this scope.
            {Positional(Ref("s")),
             TheParseContext.MakeAssociation(
                 TheParseContext.MakeFunctionFormal(LookupSubprograms(Name("inv")),
                                                    List({Positional(MakeUnknownNameExpr("y"))})),
                 Ref("s")),
             Named("v", Ref("w"))},
            {Named("a", nullptr), Named("y", Ref("pin")), Named("v", Ref("s"))},
            {Positional(Ref("s")), Positional(Ref("s")), Positional(Ref("s")), Positional(Ref("w")),
             Positional(Ref("s"))},
            {Named("a", Ref("s")), Named("a", Ref("s")), Named("q", Ref("s"))},
            {Positional(Ref("k"))},
        };
        std::string shown;
        for (auto &elements : cases) {
            CSActualParams *map = TheParseContext.ResolveFormalParts(List(elements));
            // The expected text shows that left-out ports with a default are appended as OPEN. A
            // left-out IN port without one is reported, and the left-out OUT y is neither appended
            // nor reported.
            TheParseContext.CheckPortMap(ports.get(), map, where, "c", 0);
            shown += MapText(map);
        }
        delete where;
        return shown;
    });
    EXPECT_EQ(text, "a=>s, y=>s, v=>w, b=>OPEN\n"
                    "a=>s, y=>s, v=>w, b=>OPEN\n"
                    "a=>OPEN, y=>pin, v=>s, b=>OPEN\n"
                    "a=>s, b=>s, y=>s, v=>w, ?=>s\n"
                    "a=>s, a=>s, q=>s, b=>OPEN\n"
                    "?=>k, b=>OPEN\n"
                    "Error: CSVHDL0183: t.vhd: (line 1): Input port 'a' without an initializer "
                    "can't be left OPEN\n"
                    "Error: CSVHDL0185: t.vhd: (line 1): Port mode mismatch for actual 'pin'. "
                    "Formal is mode 'OUT' and actual is mode 'IN'\n"
                    "Error: CSVHDL0178: t.vhd: (line 1): Type mismatch for formal 'v'. Type "
                    "'bit_vector' expected, got 'bit'\n"
                    "Error: CSVHDL0179: t.vhd: (line 1): Too many ports (5) in instantiation of "
                    "'c'. Max of '4' ports expected\n"
                    "Error: CSVHDL0181: t.vhd: (line 1): Port 'a' already associated\n"
                    "Error: CSVHDL0182: t.vhd: (line 1): Formal port 'q' does not exist in "
                    "definition of 'c'\n"
                    "Error: CSVHDL0183: t.vhd: (line 1): Input port 'v' without an initializer "
                    "can't be left OPEN\n"
                    "Error: CSVHDL0178: t.vhd: (line 1): Type mismatch for formal 'a'. Type 'bit' "
                    "expected, got 'integer'\n"
                    "Error: CSVHDL0183: t.vhd: (line 1): Input port 'v' without an initializer "
                    "can't be left OPEN\n");
}

// A call of a procedure with a signal OUT formal and a signal IN formal, made in each of two
// processes: the signal written becomes driven by both (several drivers), the one only read
// by neither.
TEST(ParseCalls, ProcedureCallsDriveTheirOutSignalActualsFromTheCallingProcess)
{
    const std::string text = InPackage([] {
        CSType *bit = CSSymTable::BitType;
        // The procedure's formals are ports, giving it a signal OUT formal o and a signal IN
        // formal i.
        auto *region = new CSSymTable(CSCurrentScope, nullptr);
        CSCurrentScope->AddChild(region);
        auto *procedure = new CSProcedureName(Name("drive"), region, 0);
        procedure->SetFormals(
            Interface({Port("o", bit, CSModeOut), Port("i", bit, CSModeIn)}).release());
        CSCurrentScope->Add(procedure);
        auto *written = new CSSignal(Name("written"), bit, CSGuardNone);
        auto *read = new CSSignal(Name("read"), bit, CSGuardNone);
        CSCurrentScope->Add(written);
        CSCurrentScope->Add(read);
        // Both processes live to the end, so that the second is not made where the first was.
        std::vector<std::unique_ptr<CSProcess>> processes;
        for (int round = 0; round < 2; ++round) {
            processes.emplace_back(new CSProcess(nullptr, nullptr));
            // The current process is set before the call statement is made, so the call's actuals
            // are attributed to that process. It is cleared afterwards so that no later statement
            // is attributed to it.
            TheParseContext.SetCurrentProcess(processes.back().get());
            CSStatement *call = TheParseContext.MakeProcedureCallStatement(
                Unfinalized("drive", List({Positional(Ref("written")), Positional(Ref("read"))})));
            processes.back()->SetStatements(
                TheParseContext.AppendSequentialStatement(nullptr, call));
            TheParseContext.SetCurrentProcess(nullptr);
        }
        // Each flag reads 1 when the signal gained drivers from more than one process.
        return "written " + std::to_string(written->GetSignalFlag(CSSignal::CSSigMultiDriven)) +
               ", read " + std::to_string(read->GetSignalFlag(CSSignal::CSSigMultiDriven)) + "\n";
    });
    EXPECT_EQ(text, "written 1, read 0\n");
}

} // namespace
