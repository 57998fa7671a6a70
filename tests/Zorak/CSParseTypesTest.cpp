// Type declarations made by the parse context over the real STANDARD: numeric and physical
// types from their ranges, index ranges typed by their enumeration literals, anonymous
// subtypes made once per type mark and constraint, resolution functions chosen by their
// profile, and the constraint that is not supported.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Common/CSError.h"
#include "DeclarationTestKit.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSPrefixedExpr.h"
#include "Expressions/CSRangeExpr.h"
#include "TestSupport.h"
#include "VhdlBase/CSOverloadedSymbol.h"
#include "VhdlBase/CSStdLibs.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSEnumLiteral.h"
#include "VhdlTypes/CSEnumType.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSIntegerType.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSRecordType.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlTypes/CSUnitName.h"
#include "VhdlTypes/CSVariable.h"
#include "Zorak/CSParseContext.h"
#include "Zorak/CSParseLiterals.h"
#include "ZorakTestKit.h"

namespace {

using zorakkit::AscendingRange;
using zorakkit::IndexConstraintOf;
using zorakkit::UniversalInt;
using zorakkit::UniversalReal;
using zorakkit::WithStandard;

// Looks the name up with LookupHere in the current scope, and returns null both when nothing is
// found and when the symbol is not a type. A declaration that failed therefore prints as none
// through Describe.
CSType *TypeNamed(const char *name)
{
    CSSymbol *symbol = CSCurrentScope->LookupHere(name);
    return symbol && symbol->IsType() ? static_cast<CSType *>(symbol) : nullptr;
}

// "<kind> <name> parent=<parent> <left> to <right>" of a scalar type, or "none".
std::string Describe(const CSType *type)
{
    // A null type comes from TypeNamed when a declaration was refused. It prints as one line of
    // its own, so the expected text keeps one line per asked name.
    if (!type)
        return "none\n";
    std::ostringstream text;
    // The kind is tested real first, then physical, and anything else prints as integer. A type
    // that is neither real nor physical, such as an enumeration, would print as integer too.
    text << (type->IsRealType()       ? "real "
             : type->IsPhysicalType() ? "physical "
                                      : "integer ")
         << type->GetNameStr()
         << " parent=" << (type->IsSubType() ? type->GetImmediateBaseType()->GetNameStr() : "-");
    // GetConstRange is called with outputs of the type's own width: double for real, LONGLONG for
    // physical, and int plus an extra argument for the rest. The direction is read but not
    // printed, so every range prints with "to".
    if (type->IsRealType()) {
        double left = 0, right = 0;
        int direction = 0;
        type->GetConstRange(left, right, direction);
        text << " " << left << " to " << right;
    } else if (type->IsPhysicalType()) {
        LONGLONG left = 0, right = 0;
        int direction = 0;
        type->GetConstRange(left, right, direction);
        text << " " << left << " to " << right;
    } else {
        int left = 0, right = 0, direction = 0;
        type->GetConstRange(left, right, direction, 1);
        text << " " << left << " to " << right;
    }
    // The trailing newline lets descriptions be concatenated. It also keeps the error lines that
    // follow in the expected text on lines of their own.
    return text.str() + "\n";
}

// Only ranges of universal integer or real literals make a type. A range of BIT literals gives
// error 0016, and a bound naming a variable gives error 0017. Both names then look up as none, and
// their reports follow the returned text.
TEST(TypeDeclarations, NumericTypesFromTheirRanges)
{
    const std::string made = WithStandard([] {
        // An integer variable, so that naming it makes the upper bound of "dynamic" not locally
        // static.
        CSVariable variable("n", CSSymTable::IntegerType);
        TheParseContext.DeclareNumericType("small",
                                           AscendingRange(UniversalInt(1), UniversalInt(10)));
        TheParseContext.DeclareNumericType("unit_interval",
                                           AscendingRange(UniversalReal(0.0), UniversalReal(1.0)));
        TheParseContext.DeclareNumericType("by_bits",
                                           AscendingRange(new CSEnumLit(CSSymTable::BitType, 0),
                                                          new CSEnumLit(CSSymTable::BitType, 1)));
        TheParseContext.DeclareNumericType(
            "dynamic", AscendingRange(UniversalInt(1), new CSNameExpr(&variable)));
        return Describe(TypeNamed("small")) + Describe(TypeNamed("unit_interval")) +
               Describe(TypeNamed("by_bits")) + Describe(TypeNamed("dynamic"));
    });
    EXPECT_EQ(made, "integer small parent=- 1 to 10\n"
                    "real unit_interval parent=- 0 to 1\n"
                    "none\n"
                    "none\n"
                    "Error: CSVHDL0016: (line 1): Range constraint for 'by_bits' must be a "
                    "universal integer or real\n"
                    "Error: CSVHDL0017: (line 1): Range constraint for base types must be "
                    "locally static\n");
}

// Each unit's multiplier is counted in the primary unit. um has 1, mm is 1000 um, and m is 1000
// mm, so m has 1000 × 1000 = 1000000. Units are numbered 0, 1, 2 in declaration order.
TEST(TypeDeclarations, PhysicalTypesCountTheirUnitsInThePrimaryUnit)
{
    const std::string made = WithStandard([] {
        CSType *distance = TheParseContext.DeclarePhysicalType(
            "distance", AscendingRange(UniversalInt(0), UniversalInt(1000)));
        // A null literal declares the primary unit, which gets position 0 and multiplier 1.
        TheParseContext.DeclarePhysicalUnit(distance, "um", nullptr);
        // The unit is fetched after it is declared so that the next secondary unit can be written
        // in it.
        auto *um = static_cast<CSUnitName *>(CSCurrentScope->LookupHere("um"));
        TheParseContext.DeclarePhysicalUnit(
            distance, "mm",
            MakePhysicalLiteral(static_cast<CSLiteral *>(UniversalInt(1000)), um, 0));
        auto *mm = static_cast<CSUnitName *>(CSCurrentScope->LookupHere("mm"));
        TheParseContext.DeclarePhysicalUnit(
            distance, "m",
            MakePhysicalLiteral(static_cast<CSLiteral *>(UniversalInt(1000)), mm, 0));
        // A unit given in another physical type's unit.
        const CSUnitName *ns = static_cast<CSPhysicalType *>(CSSymTable::TimeType)->GetUnit("ns");
        // km is given in ns, a unit of TIME, so it is refused with error 0020. It is left out of
        // the listing below.
        TheParseContext.DeclarePhysicalUnit(
            distance, "km", MakePhysicalLiteral(static_cast<CSLiteral *>(UniversalInt(5)), ns, 0));
        std::ostringstream text;
        text << Describe(distance);
        // The loop covers only the units that were accepted.
        for (const char *name : {"um", "mm", "m"}) {
            const auto *unit = static_cast<CSUnitName *>(CSCurrentScope->LookupHere(name));
            text << name << " " << unit->GetUnitPos() << " " << unit->GetUnitMultiplier() << " "
                 << (unit->GetPhysicalType() == distance) << "\n";
        }
        return text.str();
    });
    EXPECT_EQ(made, "physical distance parent=- 0 to 1000\n"
                    "um 0 1 1\n"
                    "mm 1 1000 1\n"
                    "m 2 1000000 1\n"
                    "Error: CSVHDL0020: (line 1): Physical literal specified in the secondary "
                    "unit declaration must be of type 'distance'\n");
}

// The literals red and green belong to both light and paint. A range between them is ambiguous
// even though each literal is taken from light, so lamps is refused with error 0027. up and down
// belong only to flag, so flags is indexed by flag.
TEST(TypeDeclarations, IndexRangesTypedByTheirEnumerationLiterals)
{
    const std::string made = WithStandard([] {
        // The literal names are copied into a heap-allocated CStringArray for
        // DeclareEnumerationType.
        auto literals = [](std::initializer_list<const char *> names) {
            auto *list = new CStringArray;
            for (const char *name : names)
                list->Add(name);
            return list;
        };
        TheParseContext.DeclareEnumerationType("light", literals({"red", "amber", "green"}));
        TheParseContext.DeclareEnumerationType("paint", literals({"red", "white", "green"}));
        TheParseContext.DeclareEnumerationType("flag", literals({"up", "down"}));
        // FindEnumLiteral reports the literal's position through its out parameter, which is not
        // used here. The found literal is wrapped as an expression for the range.
        auto literal = [](const char *type, const char *name) {
            int position = 0;
            const auto *enumeration = static_cast<CSEnumType *>(TypeNamed(type));
            return new CSEnumLit(enumeration->FindEnumLiteral(name, position));
        };
        // red and green name literals of two types: the range could be of either.
        TheParseContext.DeclareConstrainedArrayType(
            "lamps", IndexConstraintOf(literal("light", "red"), literal("light", "green")),
            CSSymTable::BitType);
        TheParseContext.DeclareConstrainedArrayType(
            "flags", IndexConstraintOf(literal("flag", "up"), literal("flag", "down")),
            CSSymTable::BitType);
        // The dynamic_cast gives null when flags is missing or is not a constrained array. The
        // check below then leaves the flags line out.
        const auto *flags = dynamic_cast<CSCArrayType *>(TypeNamed("flags"));
        std::string text = std::string(TypeNamed("lamps") ? "lamps\n" : "no lamps\n");
        if (flags)
            text += std::string("flags indexed by ") + flags->GetRangeType(0)->GetNameStr() + "\n";
        return text;
    });
    EXPECT_EQ(made, "no lamps\n"
                    "flags indexed by flag\n"
                    "Error: CSVHDL0027: (line 1): Bad range expression. Type is ambiguous\n");
}

// Anonymous subtypes are shared by mark and constraint. Two indications of integer range 0 to 7
// return the same type, while 0 to 8 gives another, hence "10". The name of an anonymous subtype
// is built from its mark and constraint.
TEST(TypeDeclarations, AnAnonymousSubtypeIsMadeOncePerConstraint)
{
    const std::string made = WithStandard([] {
        CSType *integer = CSSymTable::IntegerType;
        CSType *first = TheParseContext.MakeSubtypeIndication(
            integer, AscendingRange(UniversalInt(0), UniversalInt(7)), nullptr, nullptr);
        CSType *again = TheParseContext.MakeSubtypeIndication(
            integer, AscendingRange(UniversalInt(0), UniversalInt(7)), nullptr, nullptr);
        CSType *other = TheParseContext.MakeSubtypeIndication(
            integer, AscendingRange(UniversalInt(0), UniversalInt(8)), nullptr, nullptr);
        // A named constraint on bit_vector makes the constrained subtype word, whose immediate
        // base is bit_vector.
        CSType *word = TheParseContext.MakeSubtypeIndication(
            CSSymTable::Bit_vectorType, IndexConstraintOf(UniversalInt(7), UniversalInt(0)), "word",
            nullptr);
        // The same index bounds without a name still give a distinct constrained type rather than
        // reusing word.
        CSType *anonymous = TheParseContext.MakeSubtypeIndication(
            CSSymTable::Bit_vectorType, IndexConstraintOf(UniversalInt(0), UniversalInt(7)),
            nullptr, nullptr);
        std::ostringstream text;
        text << Describe(first) << (first == again) << (first == other) << "\n"
             << word->GetNameStr() << " constrained " << word->IsConstrained() << " of "
             << word->GetImmediateBaseType()->GetNameStr() << "\n"
             << (anonymous != word && anonymous->IsConstrained()) << "\n";
        // word is already constrained, so constraining it again gives error 0025. The call then
        // hands back word itself, which prints as 1.
        CSType *twice = TheParseContext.MakeSubtypeIndication(
            word, IndexConstraintOf(UniversalInt(1), UniversalInt(2)), nullptr, nullptr);
        text << (twice == word) << "\n";
        return text.str();
    });
    EXPECT_EQ(made, "integer 'integer RANGE 0 TO 7' parent=integer 0 to 7\n"
                    "10\n"
                    "word constrained 1 of bit_vector\n"
                    "1\n"
                    "1\n"
                    "Error: CSVHDL0025: (line 1): Type 'word' is not an unconstrained array "
                    "type.\n");
}

// Sharing is keyed by the type object, not the text. Two types named count in nested scopes each
// get their own subtype for "count range 0 to 3". Repeating the indication on the inner count
// returns the same subtype, hence "11".
TEST(TypeDeclarations, AnAnonymousSubtypeBelongsToItsOwnMarkAndResolution)
{
    const std::string made = WithStandard([] {
        auto zeroToThree = [] { return AscendingRange(UniversalInt(0), UniversalInt(3)); };
        TheParseContext.DeclareNumericType("count",
                                           AscendingRange(UniversalInt(0), UniversalInt(100)));
        CSType *outer = TypeNamed("count");
        // A child symbol table is made the current scope so that the second count can be declared
        // without clashing with the first. The PopChild before the return undoes this.
        auto *region = new CSSymTable(CSCurrentScope, nullptr);
        CSCurrentScope->AddChild(region);
        CSCurrentScope = region;
        TheParseContext.DeclareNumericType("count",
                                           AscendingRange(UniversalInt(0), UniversalInt(100)));
        CSType *inner = TypeNamed("count");
        // Both indications read "count range 0 to 3": each is a subtype of its own mark.
        CSType *ofOuter =
            TheParseContext.MakeSubtypeIndication(outer, zeroToThree(), nullptr, nullptr);
        CSType *ofInner =
            TheParseContext.MakeSubtypeIndication(inner, zeroToThree(), nullptr, nullptr);
        CSType *ofInnerAgain =
            TheParseContext.MakeSubtypeIndication(inner, zeroToThree(), nullptr, nullptr);
        std::ostringstream text;
        text << Describe(ofOuter) << Describe(ofInner)
             << (ofInner->GetBaseType() == inner && ofOuter->GetBaseType() == outer)
             << (ofInner == ofInnerAgain) << "\n";

        // A resolved indication of the same text as an unresolved one, before and after it.
        auto *pick = new CSFunctionName("pick", nullptr, 1, 0);
        auto *formals = new CSFormalParams;
        formals->Add(new CSFormalParam(static_cast<CSName *>(
            CSCurrentScope->Add(new CSConstantParam("v", CSSymTable::Bit_vectorType)))));
        pick->SetFormals(formals);
        pick->SetReturnType(CSSymTable::BitType);
        CSCurrentScope->Add(pick);
        auto zeroToOne = [] {
            int position = 0;
            const auto *bit = static_cast<CSEnumType *>(CSSymTable::BitType);
            return AscendingRange(new CSEnumLit(bit->FindEnumLiteral("'0'", position)),
                                  new CSEnumLit(bit->FindEnumLiteral("'1'", position)));
        };
        // The unresolved indications before and after the resolved one share no type with it, and
        // neither is resolved, which gives "1010". So the resolution function takes part in
        // matching an existing subtype.
        CSType *before = TheParseContext.MakeSubtypeIndication(CSSymTable::BitType, zeroToOne(),
                                                               nullptr, nullptr);
        CSType *resolved =
            TheParseContext.MakeSubtypeIndication(CSSymTable::BitType, zeroToOne(), nullptr, pick);
        // Resolution is recorded by a separate call after the indication is made. IsResolved is
        // read only after this call.
        TheParseContext.SetResolutionFunction(resolved, pick);
        CSType *after = TheParseContext.MakeSubtypeIndication(CSSymTable::BitType, zeroToOne(),
                                                              nullptr, nullptr);
        text << (resolved != before && resolved != after) << before->IsResolved()
             << resolved->IsResolved() << after->IsResolved() << "\n";
        // Restores the enclosing scope before returning, pairing with the AddChild above.
        CSCurrentScope = CSCurrentScope->PopChild();
        return text.str();
    });
    EXPECT_EQ(made, "integer 'count RANGE 0 TO 3' parent=count 0 to 3\n"
                    "integer 'count RANGE 0 TO 3' parent=count 0 to 3\n"
                    "11\n"
                    "1010\n");
}

// A resolution function is accepted only when exactly one candidate fits the profile. pair, with
// two parameters, matches none. The set of two one-parameter pick functions matches two. Both are
// refused with error 0151, and those subtypes stay unresolved.
TEST(TypeDeclarations, AResolutionFunctionIsChosenByItsProfile)
{
    const std::string made = WithStandard([] {
        // Builds a function taking the given number of bit_vector constants and returning bit,
        // then adds it to the current scope. A second "pick" is added alongside the first.
        auto function = [](const char *name, int parameters) {
            auto *made = new CSFunctionName(name, nullptr, 1, 0);
            auto *formals = new CSFormalParams;
            for (int i = 0; i < parameters; ++i)
                formals->Add(new CSFormalParam(static_cast<CSName *>(
                    CSCurrentScope->Add(new CSConstantParam("v", CSSymTable::Bit_vectorType)))));
            made->SetFormals(formals);
            made->SetReturnType(CSSymTable::BitType);
            return static_cast<CSFunctionName *>(CSCurrentScope->Add(made));
        };
        CSFunctionName *pick = function("pick", 1);
        CSFunctionName *pair = function("pair", 2);
        CSFunctionName *alsoPick = function("pick", 1);
        std::ostringstream text;
        CSType *resolved =
            TheParseContext.MakeSubtypeIndication(CSSymTable::BitType, nullptr, "rbit", pick);
        TheParseContext.SetResolutionFunction(resolved, pick);
        text << resolved->GetNameStr() << " resolved by "
             << (resolved->GetResolutionFunc() == pick ? "pick" : "?") << "\n";
        // The anonymous name of this subtype is made of the resolution function's name and the
        // mark, printed as "pair bit".
        CSType *byPair =
            TheParseContext.MakeSubtypeIndication(CSSymTable::BitType, nullptr, nullptr, pair);
        TheParseContext.SetResolutionFunction(byPair, pair);
        text << byPair->GetNameStr() << " " << byPair->IsResolved() << "\n";
        auto *both = new CSOverloadedSymbol(pick); // a set is the resolution's to delete
        both->Add(alsoPick);
        CSType *ambiguous =
            TheParseContext.MakeSubtypeIndication(CSSymTable::BitType, nullptr, "amb", both);
        TheParseContext.SetResolutionFunction(ambiguous, both);
        text << ambiguous->IsResolved() << "\n";
        return text.str();
    });
    EXPECT_EQ(made,
              "rbit resolved by pick\n"
              "pair bit 0\n"
              "0\n"
              "Error: CSVHDL0151: t.vhd: (line 1): Bad resolution function 'pair'. 0 functions "
              "match the required parameter profile\n"
              "Error: CSVHDL0151: t.vhd: (line 1): Bad resolution function 'pick'. 2 functions "
              "match the required parameter profile\n");
}

// A constraint on a record type aborts the run with error 0026 and status 1. ScopedThrowingExit
// turns that exit into an ExitCalled exception, which is caught here.
TEST(TypeDeclarations, AConstraintOnARecordEndsTheRunNamingTheConstruct)
{
    const std::string made = WithStandard([] {
        korvantest::ScopedThrowingExit throwing;
        CSRecordType *record = TheParseContext.BeginRecordType("pair_t");
        // The record is left unfinished. The scope is popped so that the constraint is made in the
        // enclosing scope.
        CSCurrentScope = CSCurrentScope->PopChild();
        try {
            TheParseContext.MakeSubtypeIndication(
                record, IndexConstraintOf(UniversalInt(0), UniversalInt(1)), nullptr, nullptr);
        } catch (const korvantest::ExitCalled &exit) {
            return "exit " + std::to_string(exit.status) + "\n";
        }
        // Reached only if MakeSubtypeIndication returned instead of exiting.
        return std::string("went on\n");
    });
    EXPECT_EQ(made, "exit 1\n"
                    "Abort: CSVHDL0026: t.vhd: (line 1): Subtypes/constraints on FILE, ACCESS and "
                    "RECORDs not yet supported: constraint on RECORD type 'pair_t'\n");
}

} // namespace
