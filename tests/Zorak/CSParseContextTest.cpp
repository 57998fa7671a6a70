// The parse context's checks: names after END, identifiers, redeclarations and homographs in
// one region, the checks of a region at its end, and the VITAL 2000 switch of a unit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/CSGlobals.h"
#include "VhdlBase/CSAttrStore.h"
#include "VhdlTypes/CSAttrName.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSVariable.h"
#include "Zorak/CSParseContext.h"
#include "Zorak/CSParseValue.h"
#include "ZorakTestKit.h"

namespace {

using zorakkit::Source;
using zorakkit::TestScope;

// Reports of a syntax error and the checks, at line 1 of t.vhd.
std::string SyntaxError(const std::string &text)
{
    // CSVHDL0002 is the code every syntax error of these checks carries.
    return "Error: CSVHDL0002: t.vhd: (line 1): " + text + "\n";
}

std::string AtLine1(const std::string &code, const std::string &text)
{
    return "Error: " + code + ": t.vhd: (line 1): " + text + "\n";
}

TEST(ParseContext, NamesAfterEndAndIdentifiers)
{
    struct Case {
        const char *what;
        void (*check)();
        std::string reports;
    };
    // CheckEndLabel takes the kind, the declared label and the label after END; a null END label
    // is always accepted. CheckEndKeyword compares without regard to case, so "Function" matches
    // "FUNCTION".
    const Case cases[] = {
        {"the declared label", [] { TheParseContext.CheckEndLabel("Entity", "e1", "e1"); }, ""},
        {"no label after END", [] { TheParseContext.CheckEndLabel("Entity", "e1", nullptr); }, ""},
        {"another label", [] { TheParseContext.CheckEndLabel("Entity", "e1", "e2"); },
         SyntaxError("Entity label 'e2' at the end does not match. Expecting (e1).")},
        {"a label where none was declared",
         [] { TheParseContext.CheckEndLabel("Statement", nullptr, "l"); },
         SyntaxError("Statement label 'l' at the end does not match. Expecting no label at all.")},
        {"the keyword in any case", [] { TheParseContext.CheckEndKeyword("FUNCTION", "Function"); },
         ""},
        {"no keyword", [] { TheParseContext.CheckEndKeyword("FUNCTION", nullptr); }, ""},
        {"another keyword", [] { TheParseContext.CheckEndKeyword("FUNCTION", "procedure"); },
         SyntaxError("Keyword 'procedure' at the end does not match. Expecting 'FUNCTION'")},
    };
    // Each case gets a fresh Source, so its reports hold only what that one check emitted.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Source source("");
        c.check();
        EXPECT_EQ(source.Reports(), c.reports);
    }

    const std::pair<const char *, const char *> identifiers[] = {
        {"\"and\"", "Invalid identifier '\"and\"'"},
        {"'a'", "Invalid identifier ''a''"},
        {nullptr, "Invalid identifier '?\?\?'"},
    };
    for (const auto &[text, message] : identifiers) {
        Source source("");
        EXPECT_STREQ(TheParseContext.CheckIdentifier(text), "???");
        EXPECT_EQ(source.Reports(), SyntaxError(message));
    }
    Source source("");
    EXPECT_STREQ(TheParseContext.CheckIdentifier("x"), "x");
    EXPECT_EQ(source.Reports(), "");
}

// An incomplete type declaration: the type that a later full declaration completes.
class IncompleteType : public zorakkit::TestType {
public:
    // Flagging the type as incomplete is what lets CheckTypeRedeclaration and CheckEndOfRegion
    // treat it as waiting for its full declaration.
    explicit IncompleteType(const char *name) : TestType(name) { SetTypeFlag(CSTypeIncomplete); }
};

// Each name is wrapped in a CSFormalParam. The tests delete the names themselves through
// DeleteFormalNames.
CSFormalParams *Formals(std::vector<CSName *> names)
{
    auto *list = new CSFormalParams;
    for (CSName *name : names)
        list->Add(new CSFormalParam(name));
    return list;
}

// A non-zero implicit marks the function as predefined. The homograph test relies on this through
// IsImplicit for "+", and the end-of-region test for "=". With no formals, no list is set at all.
CSFunctionName *Function(const char *name, std::vector<CSName *> formals, CSType *result,
                         unsigned implicit = 0)
{
    auto *function = new CSFunctionName(name, nullptr, 1, implicit);
    if (!formals.empty())
        function->SetFormals(Formals(formals));
    function->SetReturnType(result);
    return function;
}

// The formals' names belong to the subprogram's region, which these tests do not make.
void DeleteFormalNames(const CSProcedureName *subprogram)
{
    const CSFormalParams *formals = subprogram->GetFormals();
    for (int i = 0; formals && i < formals->GetSize(); ++i)
        delete formals->GetName(i);
}

// Unlike Function, a procedure always gets a formal list, even an empty one.
CSProcedureName *Procedure(const char *name, std::vector<CSName *> formals)
{
    auto *procedure = new CSProcedureName(name, nullptr, 0);
    procedure->SetFormals(Formals(formals));
    return procedure;
}

// CSVHDL0014 is the report for a plain clash of names in one region.
std::string Redeclared(const std::string &name)
{
    return AtLine1("CSVHDL0014",
                   "Identifier '" + name + "' already declared in this declarative region");
}

TEST(ParseContext, RedeclarationsInOneRegion)
{
    // The region holds one of each kind of name: a type, an object, an incomplete type, a function
    // and an enumeration literal, so each check can meet each kind.
    TestScope scope;
    CSType *integer = scope.AddType("integer");
    scope.AddObject("s");
    CSSymbol *cell = scope.Add(new IncompleteType("cell"));
    scope.Add(Function("f", {}, integer));
    scope.AddEnumLiteral("red", integer);

    struct Case {
        const char *what;
        void (*check)();
        std::string reports;
    };
    const Case cases[] = {
        {"an object again", [] { TheParseContext.CheckRedeclaration("s"); }, Redeclared("s")},
        {"a new name", [] { TheParseContext.CheckRedeclaration("t"); }, ""},
        {"a placeholder", [] { TheParseContext.CheckRedeclaration("?s?"); }, ""},
        {"a type with an object's name",
         [] { EXPECT_EQ(TheParseContext.CheckTypeRedeclaration("s"), nullptr); }, Redeclared("s")},
        {"a subprogram with an object's name",
         [] { TheParseContext.CheckSubprogramRedeclaration("s"); }, Redeclared("s")},
        {"a subprogram overloading one", [] { TheParseContext.CheckSubprogramRedeclaration("f"); },
         ""},
        {"a subprogram overloading a literal",
         [] { TheParseContext.CheckSubprogramRedeclaration("red"); }, ""},
        {"a literal with an object's name",
         [] { TheParseContext.CheckOverloadableRedeclaration("s", 1); }, Redeclared("s")},
        {"an operator symbol as a literal",
         [] { TheParseContext.CheckOverloadableRedeclaration("\"and\"", 1); },
         SyntaxError("Invalid identifier '\"and\"'")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Source source("");
        c.check();
        EXPECT_EQ(source.Reports(), c.reports);
    }

    // The incomplete type is completed, silently.
    Source source("");
    // CheckTypeRedeclaration hands back the incomplete type itself, so the full declaration
    // completes it instead of clashing.
    EXPECT_EQ(TheParseContext.CheckTypeRedeclaration("cell"), cell);
    // A formal of the list being collected is declared too.
    CSFormalParams *list = Formals({new CSConstantParam("x", integer)});
    // While a formal list is set, its names count as declared, so x clashes. The list is unset
    // before it is deleted, so the context keeps no pointer to freed memory.
    TheParseContext.SetFormalList(list);
    TheParseContext.CheckRedeclaration("x");
    TheParseContext.SetFormalList(nullptr);
    delete list->GetName(0);
    delete list;
    EXPECT_EQ(source.Reports(), Redeclared("x"));
}

TEST(ParseContext, HomographsOfSubprograms)
{
    // Captureless lambdas convert to these function pointers. Each case builds fresh declarations
    // from the types of its own scope.
    struct Case {
        const char *what;
        // The earlier declaration, entered into the region, and the new specification.
        CSProcedureName *(*earlier)(CSType *integer, CSType *other);
        CSProcedureName *(*later)(CSType *integer, CSType *other);
        bool completes; // the result is the earlier declaration
        std::string reports;
    };
    const std::string homograph = "Attempt to create homograph of 'p' subprogram. ";
    // Same profile: the later specification completes the earlier one. Differences in formal
    // names, mode or class still complete it, but are reported with the last differing formal. A
    // different formal type overloads and gives null. A predefined operator is hidden by an
    // explicit one.
    const Case cases[] = {
        {"the body of a declaration",
         [](CSType *i, CSType *) -> CSProcedureName * {
             return Function("f", {new CSConstantParam("x", i)}, i);
         },
         [](CSType *i, CSType *) -> CSProcedureName * {
             return Function("f", {new CSConstantParam("x", i)}, i);
         },
         true, ""},
        {"another formal name",
         [](CSType *i, CSType *) -> CSProcedureName * {
             return Procedure("p", {new CSConstantParam("x", i)});
         },
         [](CSType *i, CSType *) -> CSProcedureName * {
             return Procedure("p", {new CSConstantParam("y", i)});
         },
         true,
         AtLine1("CSVHDL0010", homograph + "Formal parameter names mismatch for parameter 'y'")},
        {"another mode",
         [](CSType *i, CSType *) -> CSProcedureName * {
             return Procedure("p", {new CSVariableParam("x", i, CSModeIn)});
         },
         [](CSType *i, CSType *) -> CSProcedureName * {
             return Procedure("p", {new CSVariableParam("x", i, CSModeOut)});
         },
         true, AtLine1("CSVHDL0009", homograph + "Mode mismatch at parameter 'x'")},
        {"another class",
         [](CSType *i, CSType *) -> CSProcedureName * {
             return Procedure("p", {new CSConstantParam("x", i)});
         },
         [](CSType *i, CSType *) -> CSProcedureName * {
             return Procedure("p", {new CSVariableParam("x", i, CSModeIn)});
         },
         true,
         AtLine1("CSVHDL0008", homograph + "Class (SIGNAL, CONSTANT, VARIABLE, etc.) mismatch at "
                                           "parameter 'x'")},
        {"the last difference is the one reported",
         [](CSType *i, CSType *) -> CSProcedureName * {
             return Procedure("p", {new CSConstantParam("a", i), new CSConstantParam("b", i)});
         },
         [](CSType *i, CSType *) -> CSProcedureName * {
             return Procedure("p", {new CSConstantParam("c", i), new CSConstantParam("d", i)});
         },
         true,
         AtLine1("CSVHDL0010", homograph + "Formal parameter names mismatch for parameter 'd'")},
        {"another profile overloads",
         [](CSType *i, CSType *) -> CSProcedureName * {
             return Function("f", {new CSConstantParam("x", i)}, i);
         },
         [](CSType *i, CSType *o) -> CSProcedureName * {
             return Function("f", {new CSConstantParam("x", o)}, i);
         },
         false, ""},
        {"a second body",
         [](CSType *i, CSType *) -> CSProcedureName * {
             // IncCount marks the earlier declaration as already completed. A further body then
             // becomes a homograph, reported with the earlier line number.
             CSProcedureName *f = Function("f", {new CSConstantParam("x", i)}, i);
             f->SetLineNo(7);
             f->IncCount();
             return f;
         },
         [](CSType *i, CSType *) -> CSProcedureName * {
             return Function("f", {new CSConstantParam("x", i)}, i);
         },
         true,
         AtLine1("CSVHDL0048",
                 "Identifier 'f' creates a homograph. Previous definition seen at line 7, file "
                 "<unknown>")},
        {"an explicit operator hides the predefined one, silently",
         [](CSType *i, CSType *) -> CSProcedureName * {
             return Function("\"+\"", {new CSConstantParam("l", i), new CSConstantParam("r", i)}, i,
                             1);
         },
         [](CSType *i, CSType *) -> CSProcedureName * {
             return Function("\"+\"", {new CSConstantParam("a", i), new CSConstantParam("b", i)},
                             i);
         },
         false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh scope per case keeps each case's earlier declaration from meeting the next
        // case's.
        TestScope scope;
        CSType *integer = scope.AddType("integer");
        CSType *other = scope.AddType("other");
        CSProcedureName *earlier = c.earlier(integer, other);
        scope.Add(earlier);
        CSProcedureName *later = c.later(integer, other);
        Source source("");
        CSProcedureName *completed = TheParseContext.CheckHomographs(later);
        EXPECT_EQ(completed, c.completes ? earlier : nullptr);
        EXPECT_EQ(source.Reports(), c.reports);
        // When the earlier declaration was the predefined operator, the explicit one leaves it
        // invisible rather than reporting a homograph.
        if (earlier->IsImplicit()) {
            EXPECT_TRUE(earlier->IsInvisible());
        }
        DeleteFormalNames(earlier);
        DeleteFormalNames(later);
        // The later specification is never entered into the region, so the test deletes it itself.
        delete later;
    }
}

TEST(ParseContext, ADeclarationRepeatedAfterItsCompletion)
{
    TestScope scope;
    CSProcedureName *p = Procedure("p", {new CSConstantParam("x", scope.AddType("integer"))});
    scope.Add(p);
    p->SetLineNo(3);
    Source source("");
    // With no completion counted yet, a repeated declaration is not reported. After IncCount the
    // same call reports CSVHDL0048 with the line set above.
    TheParseContext.ReportHomograph(p);
    EXPECT_EQ(source.Reports(), "");
    p->IncCount();
    TheParseContext.ReportHomograph(p);
    EXPECT_EQ(source.Reports(),
              AtLine1("CSVHDL0048", "Identifier 'p' creates a homograph. Previous definition "
                                    "seen at line 3, file <unknown>"));
    DeleteFormalNames(p);
}

TEST(ParseContext, ChecksOfACompleteRegion)
{
    TestScope scope;
    CSType *integer = scope.AddType("integer");
    scope.Add(new IncompleteType("cell"));
    CSProcedureName *g = Function("g", {new CSConstantParam("x", integer)}, integer);
    scope.Add(g);
    CSProcedureName *equal = Function("\"=\"", {new CSConstantParam("l", integer)}, integer, 1);
    scope.Add(equal);
    scope.Add(new CSConstant("k", integer));
    const std::string incomplete =
        AtLine1("CSVHDL0212", "No type definition for incomplete type 'cell' given");
    // checkBodies and checkDeferred are passed as the second and fourth arguments of
    // CheckEndOfRegion. The incomplete type is reported whatever they are.
    struct Case {
        int checkBodies, checkDeferred;
        std::string reports;
    };
    // The bodies check names g with its full profile but not the implicit "=". Its report and the
    // deferred constant's both come before the incomplete type's.
    const Case cases[] = {
        {0, 0, incomplete},
        {1, 0,
         AtLine1("CSVHDL0213", "No body for 'PURE FUNCTION g(x:IN integer) RETURN integer'") +
             incomplete},
        {0, 1,
         AtLine1("CSVHDL0278", "Deferred constant 'k' is never assigned a value") + incomplete},
    };
    for (const Case &c : cases) {
        Source source("");
        TheParseContext.CheckEndOfRegion(scope.Region(), c.checkBodies, 1, c.checkDeferred);
        EXPECT_EQ(source.Reports(), c.reports) << c.checkBodies << c.checkDeferred;
    }
    DeleteFormalNames(g);
    DeleteFormalNames(equal);
}

// An attribute specification of a label that no statement of the region declared is reported
// at the line of the label, once, and dropped with the placeholder of the label.
TEST(ParseContext, AttributesOfLabelsThatNeverCame)
{
    TestScope scope;
    auto *keep = static_cast<CSAttrName *>(scope.Add(new CSAttrName("keep", nullptr)));
    auto *label = new CSUnknownName("l");
    label->SetLineNo(5);
    scope.Region()->AddAttr(new CSAttrStore(keep, label, nullptr, CSTagLabel));
    scope.Region()->AddAttr(new CSAttrStore(keep, label, nullptr, CSTagLabel));
    Source source("");
    TheParseContext.CheckEndOfRegion(scope.Region(), 0, 1, 0);
    const std::string undefined =
        "Error: CSVHDL0210: t.vhd: (line 5): Undefined label 'l' referenced in attribute "
        "specification\n";
    // Each specification is reported once, so two lines appear. The attribute list is then
    // emptied, so the second end-of-region check adds nothing.
    EXPECT_EQ(source.Reports(), undefined + undefined);
    EXPECT_EQ(scope.Region()->GetAttrs()->GetSize(), 0);
    TheParseContext.CheckEndOfRegion(scope.Region(), 0, 1, 0);
    EXPECT_EQ(source.Reports(), undefined + undefined);
}

// A library clause naming vital2000 turns the VITAL 2000 names on for the rest of its unit.
TEST(ParseContext, TheVital2000ClauseLastsOneUnit)
{
    EXPECT_EQ(zorakkit::InLibraryChild([](TestScope &) {
                  std::string text;
                  // For options 0 and 1, the clause sets the switch to 1 and EndDesignUnit brings
                  // back the option: 0 then 1 to 0, and 1 then 1 to 1. A second clause changes
                  // nothing.
                  for (const int option : {0, 1}) {
                      CSCompileUseVital2000 = option;
                      Source source("");
                      TheParseContext.BeginDesignUnit();
                      TheParseContext.AddLibraryClause(NewTokenText("vital2000"));
                      text += std::to_string(CSCompileUseVital2000);
                      TheParseContext.AddLibraryClause(NewTokenText("vital2000"));
                      TheParseContext.EndDesignUnit();
                      text += std::to_string(CSCompileUseVital2000) + " ";
                      // The unit's objects are released after each unit, so the next iteration
                      // starts from a new unit.
                      TheParseContext.ReleaseUnitObjects();
                  }
                  return text;
              }),
              "10 11 ");
}

} // namespace
