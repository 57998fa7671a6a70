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
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlBase/CSLibraries.h"
#include "VhdlBase/CSRwords.h"
#include "VhdlBase/CSStdLibs.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlStmt/CSStatement.h"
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

using zorakkit::InPackage;
using zorakkit::Int;
using zorakkit::Matrix;
using zorakkit::Show;

// Finalises the expression in place and returns the same pointer, so a call can feed Show
// directly. A null type means no expected type. The last argument turns on the read check, which
// the unchecked case further down turns off by passing 0.
CSExpr *Finalized(CSExpr *expr, const CSType *type = nullptr)
{
    TheParseContext.FinalizeExpression(expr, type, 1, 1);
    return expr;
}

// Attribute designators reach the parse context as symbols built by MakeUnknownName, not as
// declared names, and every attribute test here passes them this way.
CSSymbol *Designator(const char *name)
{
    return MakeUnknownName(name);
}

// Builds a TIME literal counted in femtoseconds, the unit the expected text prints. For example,
// Time(5000000) shows as "5000000 fs".
CSExpr *Time(long long femtoseconds)
{
    return new CSPhysicalLit(CSSymTable::TimeType, femtoseconds);
}

// Adds the object to the current scope so that name expressions and LookupHere can find it. It
// returns the pointer with the caller's own type, so constructor results stay usable as ports,
// signals or constants.
template <class Symbol> Symbol *Declare(Symbol *symbol)
{
    CSCurrentScope->Add(symbol);
    return symbol;
}

// Interns the text through CSStringHash, the form that the constructors and LookupHere take here.
// The implicit-signal lookups below depend on this for names such as "s'stable".
const char *Name(const char *text)
{
    return CSStringHash::Get(text);
}

TEST(ParseNames, FinalizedExpressionsFold)
{
    const std::string text = InPackage([] {
        std::string shown;
        // MakeBinaryOperation already folds two literals without finalising. 7 mod -3 is -2
        // because MOD takes the sign of its right operand.
        shown += Show(TheParseContext.MakeBinaryOperation(Int(7), CSOpMod, Int(-3)));
        // INTEGER'HIGH folds to 2147483647, the 32-bit bound in STANDARD.
        shown += Show(Finalized(TheParseContext.MakeAttributeName(CSSymTable::IntegerType,
                                                                  Designator("high"), nullptr)));
        // 'IMAGE with a literal argument folds to the string literal "42" of type STRING.
        shown += Show(Finalized(TheParseContext.MakeAttributeName(CSSymTable::IntegerType,
                                                                  Designator("image"), Int(42))));
        // NATURAL'BASE is INTEGER, so the following 'LEFT folds to -2147483648 rather than
        // NATURAL's own left bound.
        CSSymbol *base =
            TheParseContext.ApplyBaseAttribute(CSSymTable::NaturalType, Designator("base"));
        shown +=
            Show(Finalized(TheParseContext.MakeAttributeName(base, Designator("left"), nullptr)));
        // Two TIME literals added together stay an unfolded "+" expression, even when finalised
        // with TIME as the expected type.
        shown += Show(
            Finalized(TheParseContext.MakeBinaryOperation(Time(1000000), CSOpPlus, Time(2000000)),
                      CSSymTable::TimeType));
        // A constant with a default value is folded through that value: width*2 with width = 8
        // gives 16.
        auto *width = Declare(new CSConstant(Name("width"), CSSymTable::IntegerType));
        width->SetDefaultValue(Int(8));
        shown += Show(
            Finalized(TheParseContext.MakeBinaryOperation(new CSNameExpr(width), CSOpMult, Int(2)),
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
        // All five objects are finalised with the read check on. Only OUT, LINKAGE and the OUT
        // variable parameter are reported, while INOUT and BUFFER read without error. Each object
        // still shows its name and type.
        const Case cases[] = {
            {"out port", new CSPort(Name("o"), CSSymTable::IntegerType, CSModeOut, CSGuardNone)},
            {"linkage port",
             new CSPort(Name("l"), CSSymTable::IntegerType, CSModeLinkage, CSGuardNone)},
            {"inout port",
             new CSPort(Name("io"), CSSymTable::IntegerType, CSModeInout, CSGuardNone)},
            {"buffer port",
             new CSPort(Name("b"), CSSymTable::IntegerType, CSModeBuffer, CSGuardNone)},
            {"out parameter", new CSVariableParam(Name("v"), CSSymTable::IntegerType, CSModeOut)},
        };
        std::string shown;
        for (const Case &c : cases) {
            // Each object is declared before its name expression is finalised. Otherwise the name
            // would be handled as undeclared rather than as unreadable.
            Declare(c.object);
            shown += c.name + std::string(": ");
            shown += Show(Finalized(new CSNameExpr(c.object)));
        }
        // Without the read check an OUT port is no error (a target, an OUT actual).
        CSExpr *target = new CSNameExpr(cases[0].object);
        // With the last argument 0 the same OUT port is finalised again, and no second 0168 report
        // for 'o' appears.
        TheParseContext.FinalizeExpression(target, nullptr, 1, 0);
        shown += "unchecked: " + Show(target);
        // Each undeclared name once, and nothing more for the operation over them.
        shown += Show(Finalized(TheParseContext.MakeBinaryOperation(
            MakeUnknownNameExpr("x"), CSOpPlus, MakeUnknownNameExpr("y"))));
        return shown;
    });
    // The expected text lists the collected diagnostics after everything the lambda returned, in
    // the order they were reported. The undeclared x and y are each reported once, and the "+"
    // over them only becomes "? bad".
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
        // The expected numbers give this type two dimensions. The first has left bound 1 and
        // length 4, and the second has high bound 1 and length 2.
        CSType *matrix = Matrix(); // declared by its constructor
        auto *m = Declare(new CSConstant(Name("m"), matrix));
        // Builds the attribute name over a declared prefix and finalises it, so that a static
        // attribute shows as its folded value.
        auto make = [&](CSSymbol *prefix, const char *attribute, CSExpr *argument) {
            return Show(Finalized(
                TheParseContext.MakeAttributeName(prefix, Designator(attribute), argument)));
        };
        std::string shown;
        shown += make(m, "length", nullptr);
        shown += make(m, "length", Int(2));
        shown += make(matrix, "left", Int(1));
        shown += make(m, "high", Int(2));
        // Dimension 3 is outside 1 to 2, so error 0113 is reported and the result falls back to
        // dimension 1, length 4.
        shown += make(m, "length", Int(3));
        // A reported argument: dimension 1, and no second report.
        shown += make(m, "right", MakeUnknownNameExpr("n"));
        // The second argument selects the kind of range attribute: 0 shows as 'RANGE and 1 as
        // 'REVERSE_RANGE. The argument is kept as given and is not folded.
        shown += Show(TheParseContext.MakeTypeRangeAttributeName(matrix, 0, Int(2)));
        shown += Show(TheParseContext.MakeTypeRangeAttributeName(matrix, 1, nullptr));
        // STRING is unconstrained, so 'LENGTH on the type alone is refused with 0108 and the
        // result is a bad expression.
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

// The usage marks a signal carries, as text.
std::string Marks(const CSSignal *signal)
{
    // The flags are tested in a fixed order, so the text for a signal is stable whatever order the
    // attributes set them in.
    std::string marks;
    if (signal->GetSignalFlag(CSSignal::CSSigSensitive))
        marks += " sensitive";
    if (signal->GetSignalFlag(CSSignal::CSSigActiveAttr))
        marks += " active";
    if (signal->GetSignalFlag(CSSignal::CSSigLastValueAttr))
        marks += " last_value";
    if (signal->GetSignalFlag(CSSignal::CSSigSimAttr))
        marks += " sim_attr";
    return marks + "\n";
}

TEST(ParseNames, SignalAttributesOfNamedSignals)
{
    const std::string text = InPackage([] {
        auto *s = Declare(new CSSignal(Name("s"), CSSymTable::BitType, CSGuardNone));
        auto *t = Declare(new CSSignal(Name("t"), CSSymTable::BitType, CSGuardNone));
        auto *param = Declare(new CSPort(Name("sp"), CSSymTable::BitType, CSModeIn, CSGuardNone));
        // Turning the port into a subprogram parameter is what makes 'stable on it fail with 0264.
        // 'event on the same parameter is still accepted.
        param->MakeSubprogParam();
        // An OUT port is declared here so that 'quiet on it fails with 0282.
        auto *out = Declare(new CSPort(Name("op"), CSSymTable::BitType, CSModeOut, CSGuardNone));
        // These names are not finalised, so they show as attribute expressions and not as folded
        // values.
        auto make = [](CSSymbol *prefix, const char *attribute, CSExpr *argument) {
            return Show(TheParseContext.MakeAttributeName(prefix, Designator(attribute), argument));
        };
        std::string shown;
        // 'EVENT sets the sensitive and sim_attr marks on s. The 'LAST_VALUE call on t sets
        // last_value and sim_attr instead.
        shown += make(s, "event", nullptr);
        shown += "s:" + Marks(s);
        shown += make(t, "last_value", nullptr);
        shown += "t:" + Marks(t);
        shown += make(s, "last_event", nullptr);
        shown += make(s, "transaction", nullptr);
        shown += make(s, "stable", nullptr);
        // A zero delay is accepted and gives the same "s'stable" name as no argument, so both
        // share one implicit signal.
        shown += make(s, "stable", Time(0));
        shown += make(s, "quiet", Time(5000000));
        // A negative time is refused with 0114, and the attribute then falls back to the form
        // without an argument, "s'quiet".
        shown += make(s, "quiet", Time(-1));
        // 'DELAYED in a package is reported with 0220, yet it still yields a BIT expression and
        // declares its implicit signal.
        shown += make(s, "delayed", Time(5000000));
        shown += make(s, "driving", nullptr);
        // The argument makes 'EVENT report 0110, but the attribute is still built with type
        // BOOLEAN.
        shown += make(s, "event", Int(1));
        shown += make(param, "event", nullptr);
        shown += make(param, "stable", nullptr);
        shown += make(out, "quiet", nullptr);
        // Implicit signals are looked up in the current scope under their printed names. Five are
        // found: stable and stable(0) share one name, and the refused -1 quiet is the same as
        // plain quiet.
        int implicitSignals = 0;
        for (const char *name : {"s'stable", "s'quiet(5000000 fs)", "s'quiet", "s'transaction",
                                 "s'delayed(5000000 fs)"})
            implicitSignals += CSCurrentScope->LookupHere(Name(name)) ? 1 : 0;
        return shown + "implicit signals: " + std::to_string(implicitSignals) + "\n";
    });
    EXPECT_EQ(text,
              "s'EVENT : boolean\n"
              "s: sensitive sim_attr\n"
              "t'LAST_VALUE : bit\n"
              "t: last_value sim_attr\n"
              "s'LAST_EVENT : time\n"
              "s'transaction : bit\n"
              "s'stable : boolean\n"
              "s'stable : boolean\n"
              "s'quiet(5000000 fs) : boolean\n"
              "s'quiet : boolean\n"
              "s'delayed(5000000 fs) : bit\n"
              "s'DRIVING : boolean\n"
              "s'EVENT : boolean\n"
              "sp'EVENT : boolean\n"
              "sp'stable : boolean\n"
              "op'quiet : boolean\n"
              "implicit signals: 5\n"
              "Error: CSVHDL0114: t.vhd: (line 1): Argument for the simulation attribute must be a "
              "static non-negative time\n"
              "Error: CSVHDL0220: t.vhd: (line 1): Attribute 'DELAYED not allowed outside "
              "of an entity/architecture\n"
              "Error: CSVHDL0221: t.vhd: (line 1): Attributes 'DRIVING/'DRIVING_VALUE not "
              "supported\n"
              "Error: CSVHDL0110: t.vhd: (line 1): Attribute 'event does not accept an argument\n"
              "Error: CSVHDL0264: t.vhd: (line 1): Signal 'sp' is a subprogram parameter. "
              "Attribute 'stable not allowed for it.\n"
              "Error: CSVHDL0282: t.vhd: (line 1): Attribute 'quiet' is not allowed on a "
              "port 'op' with mode OUT.\n");
}

TEST(ParseNames, AttributesOfObjectPrefixes)
{
    const std::string text = InPackage([] {
        CSType *matrix = Matrix(); // declared by its constructor
        auto *s = Declare(new CSSignal(Name("s"), CSSymTable::Bit_vectorType, CSGuardNone));
        auto *v = Declare(new CSVariable(Name("v"), CSSymTable::Bit_vectorType));
        auto *a = Declare(new CSConstant(Name("a"), matrix));
        // Indexes the object with the given index. A two-dimensional array gets a second index of
        // 0, so the constant a appears as a(1, 0) and the bit vectors take one index.
        auto element = [](CSName *object, int index) {
            auto *indices = new CSExprArray;
            indices->Add(Int(index));
            if (object->GetType()->IsArrayType() &&
                static_cast<CSUCArrayType *>(object->GetType())->GetNumDimensions() == 2)
                indices->Add(Int(0));
            return MakeIndexedName(new CSNameExpr(object), indices);
        };
        // Attributes are built over an expression prefix rather than a declared symbol. The second
        // argument is always passed as null here.
        auto make = [](CSExpr *prefix, const char *attribute, CSExpr *argument) {
            return Show(TheParseContext.MakePrefixAttributeName(prefix, nullptr,
                                                                Designator(attribute), argument));
        };
        std::string shown;
        // 'EVENT of one element marks the whole signal s as sensitive and sim_attr.
        shown += make(element(s, 3), "event", nullptr);
        shown += "s:" + Marks(s);
        // An element of a variable is not a signal, so 'EVENT reports 0108 and gives a bad
        // expression.
        shown += make(element(v, 3), "event", nullptr);
        // An element is not a type, so 'IMAGE reports 0230, and 'BASE on its own reports 0111 in
        // the next call.
        shown += make(element(a, 1), "image", nullptr);
        shown += make(element(a, 1), "base", nullptr);
        shown += make(element(s, 1), "driving", nullptr);
        shown += make(element(s, 1), "stable", Time(-1));
        shown += make(element(s, 1), "delayed", Time(2000000));
        // 'PATH_NAME needs a simple name, so an indexed prefix gives 0227.
        shown += make(element(a, 1), "path_name", nullptr);
        // An undeclared attribute on an indexed prefix gives 0228 and shows its designator as
        // *ERROR*.
        shown += make(element(a, 1), "user_attribute", nullptr);
        // A whole constant as the prefix still folds: the length of dimension 2 of a is 2.
        shown += make(new CSNameExpr(a), "length", Int(2));
        // 'SIMPLE_NAME of a plain name folds to the string literal "s".
        shown += make(new CSNameExpr(s), "simple_name", nullptr);
        return shown;
    });
    EXPECT_EQ(text,
              "s(3)'EVENT : boolean\n"
              "s: sensitive sim_attr\n"
              "v(3)'EVENT : ? bad\n"
              "a(1, 0)'IMAGE : ? bad\n"
              "a(1, 0)'BASE : ? bad\n"
              "s(1)'DRIVING : boolean\n"
              "s(1)'stable : boolean\n"
              "s(1)'delayed(2000000 fs) : bit\n"
              "a(1, 0)'PATH_NAME : ? bad\n"
              "a(1, 0)'*ERROR* : ? bad\n"
              "2 : integer\n"
              "\"s\" : string\n"
              "Error: CSVHDL0108: t.vhd: (line 1): Attribute 'event is legal for SIGNAL/PORT "
              "identifiers only\n"
              "Error: CSVHDL0230: t.vhd: (line 1): Prefix of attribute 'image' is not a TYPE\n"
              "Error: CSVHDL0111: t.vhd: (line 1): Attribute 'BASE is legal only as a prefix of "
              "another attribute\n"
              "Error: CSVHDL0221: t.vhd: (line 1): Attributes 'DRIVING/'DRIVING_VALUE not "
              "supported\n"
              "Error: CSVHDL0114: t.vhd: (line 1): Argument for the simulation attribute must be a "
              "static non-negative time\n"
              "Error: CSVHDL0220: t.vhd: (line 1): Attribute 'DELAYED not allowed outside of an "
              "entity/architecture\n"
              "Error: CSVHDL0227: t.vhd: (line 1): Prefix of attributes SIMPLE_NAME, INSTANCE_NAME "
              "and PATH_NAME must be a simple name\n"
              "Error: CSVHDL0228: t.vhd: (line 1): Prefix of user defined attributes must be a "
              "simple name\n");
}

TEST(ParseNames, SignaturesAndChoices)
{
    const std::string text = InPackage([] {
        // Builds a signature list of two INTEGER type marks, matched below against the operators
        // named "+".
        auto integers = [] {
            auto *types = AppendTypeMark(nullptr, CSSymTable::IntegerType);
            return AppendTypeMark(types, CSSymTable::IntegerType);
        };
        auto name = [](const CSSymbol *symbol) {
            return std::string(symbol ? symbol->GetNameStr() : "null") + "\n";
        };
        std::string shown;
        // The (integer, integer) return integer signature finds the predefined "+". The same list
        // with a BOOLEAN return finds nothing and reports 0107.
        shown += name(TheParseContext.FindOperatorBySignature(
            Name("\"+\""), MakeSignature(integers(), CSSymTable::IntegerType)));
        shown += name(TheParseContext.FindOperatorBySignature(
            Name("\"+\""), MakeSignature(integers(), CSSymTable::BooleanType)));
        // An operator string with no signature is refused with 0106 and gives null.
        shown += name(TheParseContext.FindOperatorBySignature(Name("\"+\""), nullptr));
        shown += name(TheParseContext.FindOperatorBySignature(
            Name("\"?\""), MakeSignature(nullptr, CSSymTable::IntegerType)));
        // TRUE with the signature return BOOLEAN resolves to TRUE. Without a signature (0102) or
        // with return BIT (0103), TRUE is still returned after the report.
        shown += name(TheParseContext.ResolveSignaturePrefix(
            new CSEnumLit(CSSymTable::True), MakeSignature(nullptr, CSSymTable::BooleanType)));
        shown +=
            name(TheParseContext.ResolveSignaturePrefix(new CSEnumLit(CSSymTable::True), nullptr));
        shown += name(TheParseContext.ResolveSignaturePrefix(
            new CSEnumLit(CSSymTable::True), MakeSignature(nullptr, CSSymTable::BitType)));
        // An undeclared prefix with a signature is reported with 0101 only, and the new name p is
        // returned. Without a signature, q gives 0018 and null.
        shown += name(TheParseContext.ResolveSignaturePrefix(
            MakeUnknownNameExpr("p"), MakeSignature(nullptr, CSSymTable::BitType)));
        shown += name(TheParseContext.ResolveSignaturePrefix(MakeUnknownNameExpr("q"), nullptr));

        // OTHERS stands alone and last in a choice list.
        auto count = [](CSExprArray *choices) {
            const std::string size = std::to_string(choices->GetSize()) + " choices\n";
            delete choices;
            return size;
        };
        // The expected counts are one for a choice followed by a null choice, and two, with one
        // 0013 report, when the null choice comes first.
        shown +=
            count(TheParseContext.AddChoice(TheParseContext.AddChoice(nullptr, Int(1)), nullptr));
        shown +=
            count(TheParseContext.AddChoice(TheParseContext.AddChoice(nullptr, nullptr), Int(1)));
        // A unit name alone as a choice is a name (of a unit of a physical type); with an
        // abstract literal before it, it stays a physical literal.
        CSSymbol *ns =
            CSLibraries::FindUnit("std", "standard")->GetThisUnitSymTable()->LookupHere("ns");
        // With no abstract literal, the unit alone becomes a name of unknown type, "ns : ?".
        shown += Show(MakeChoice(MakePhysicalLiteralExpr(nullptr, ns, 1)));
        // An abstract literal in front keeps it a physical literal: 2 ns is shown as 2000000 fs.
        shown += Show(MakeChoice(MakePhysicalLiteralExpr(Int(2), ns, 1)));
        return shown;
    });
    EXPECT_EQ(text, "\"+\"\n"
                    "null\n"
                    "null\n"
                    "null\n"
                    "true\n"
                    "true\n"
                    "true\n"
                    "p\n"
                    "null\n"
                    "1 choices\n"
                    "2 choices\n"
                    "ns : ?\n"
                    "2000000 fs : time\n"
                    "Error: CSVHDL0107: t.vhd: (line 1): Could not find overloaded operator \"+\" "
                    "for the given signature\n"
                    "Error: CSVHDL0106: t.vhd: (line 1): An operator string must be supplied a "
                    "signature to make an attribute reference\n"
                    "Error: CSVHDL0105: t.vhd: (line 1): Undefined operator \"?\"\n"
                    "Error: CSVHDL0102: t.vhd: (line 1): A signature must follow an enumeration "
                    "literal 'true'\n"
                    "Error: CSVHDL0103: t.vhd: (line 1): Signature given for enumeration literal "
                    "'true' does not match\n"
                    "Error: CSVHDL0101: t.vhd: (line 1): Invalid signature. 'p' is not a "
                    "subprogram or an enumeration literal\n"
                    "Error: CSVHDL0018: t.vhd: (line 1): Undeclared identifier 'q'\n"
                    "Error: CSVHDL0013: t.vhd: (line 1): Illegal use of 'OTHERS'. Must not be "
                    "combined with other choices and must be the last choice\n");
}
TEST(ParseNames, DelayedSignalsOfAnEntityHaveTheirDriver)
{
    // The true argument makes InPackage run this code in an entity, which the cast of
    // CSCurrentUnit below relies on. In that setting 'DELAYED is accepted without 0220.
    const std::string text = InPackage(
        [] {
            auto *s = Declare(new CSSignal(Name("s"), CSSymTable::BitType, CSGuardNone));
            std::string shown;
            // 'DELAYED with the same delay is built twice, and the check below expects a single
            // process. The second call reuses the implicit signal and its driver.
            for (int i = 0; i < 2; ++i)
                shown += Show(
                    TheParseContext.MakeAttributeName(s, Designator("delayed"), Time(5000000)));
            CSStatementArray *statements = static_cast<CSEntity *>(CSCurrentUnit)->GetStatements();
            // The entity may have no statement list, so null counts as zero processes.
            shown += std::to_string(statements ? statements->GetSize() : 0) + " process\n";
            if (statements && statements->GetSize() > 0) {
                // AsAString returns a buffer allocated with new[], which is why it is freed with
                // delete[] once copied.
                char *process = statements->GetAt(0)->AsAString();
                shown += process;
                delete[] process;
            }
            // The driver process reads s, so s ends up marked sensitive and sim_attr.
            return shown + "s:" + Marks(s);
        },
        true);
    EXPECT_EQ(text, "s'delayed(5000000 fs) : bit\n"
                    "s'delayed(5000000 fs) : bit\n"
                    "1 process\n"
                    "PROCESS(s)\n"
                    "BEGIN\n"
                    "    s'delayed(5000000 fs) <= TRANSPORT s AFTER 5000000 fs;\n"
                    "END PROCESS;\n"
                    "s: sensitive sim_attr\n");
}
} // namespace
