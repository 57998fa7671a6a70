// Aliases chosen by signatures, allocators with the access type found for them, type
// conversions of operands that cannot be converted, and the subtypes of slices, made by the
// parse context over the real STANDARD.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>

#include "Common/CSStringHash.h"
#include "DeclarationTestKit.h"
#include "Expressions/CSAllocator.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSPrefixedExpr.h"
#include "Expressions/CSRangeExpr.h"
#include "VhdlBase/CSOverloadedSymbol.h"
#include "VhdlBase/CSStdLibs.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSAliasedName.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSEnumLiteral.h"
#include "VhdlTypes/CSEnumType.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlTypes/CSVariable.h"
#include "Zorak/CSParseContext.h"
#include "Zorak/CSParseTypes.h"
#include "ZorakTestKit.h"

namespace {

using zorakkit::AscendingRange;
using zorakkit::IndexConstraintOf;
using zorakkit::UniversalInt;
using zorakkit::UniversalReal;
using zorakkit::WithStandard;

// A function of one parameter of type parameter, declared in the current scope.
CSFunctionName *Function(const char *name, CSType *parameter, CSType *result)
{
    // The parameter "x" is added to the current scope before the function itself. The function is
    // returned as the scope's Add hands it back, so the three calls naming "f" in the signature
    // test each leave their own function to gather into sets.
    auto *function = new CSFunctionName(name, nullptr, 1, 0);
    auto *formals = new CSFormalParams;
    formals->Add(new CSFormalParam(
        static_cast<CSName *>(CSCurrentScope->Add(new CSConstantParam("x", parameter)))));
    function->SetFormals(formals);
    function->SetReturnType(result);
    return static_cast<CSFunctionName *>(CSCurrentScope->Add(function));
}

// A null parameter stands for a signature with no parameter types, as the enumeration-literal
// aliases below use; only the result type is given then.
CSSignature *Signature(CSType *parameter, const CSType *result)
{
    auto *types = new CSTypeArray;
    if (parameter)
        types->Add(parameter);
    // The comma expression deletes the array that was never filled and then passes null, so a
    // signature without a parameter carries no empty list.
    return new CSSignature(parameter ? types : (delete types, nullptr), result);
}

// What an alias of that name stands for: "<alias> -> <function>(<parameter type>)" or
// "<alias> -> literal <name> of <type>", or "<alias> missing".
std::string AliasOf(const char *name)
{
    // A name whose alias declaration was refused is not in the scope, and the text then reads
    // "missing" instead of failing the test.
    CSSymbol *alias = CSCurrentScope->IsSymbolDefined(CSStringHash::Get(name), -1, 0);
    if (!alias)
        return std::string(name) + " missing\n";
    // Literal aliases are told apart by the dynamic cast and print their position and type. In the
    // expected text, "one" prints position 1 of bit and "char_one" prints position 49 of
    // character.
    if (auto *literal = dynamic_cast<CSEnumLiteral *>(alias))
        return std::string(name) + " -> literal at " + std::to_string(literal->GetPos()) + " of " +
               literal->GetType()->GetNameStr() + "\n";
    // Anything else found is read as an alias of a function with at least one formal. These static
    // casts hold only for the aliases this test declares.
    auto *function =
        static_cast<CSFunctionName *>(static_cast<CSAliasedName *>(alias)->GetAliasedName());
    return std::string(name) + " -> " + function->GetNameStr() + "(" +
           function->GetFormals()->GetType(0)->GetNameStr() + ")\n";
}

// Expected: g's signature (real return bit) picks the REAL overload. h has no signature and gets
// error 0123. k's (bit) matches neither overload and gets 0125. m's matches two functions of one
// profile and gets 0126. The messages follow the aliases' lines in the returned text.
TEST(Aliases, ASignatureChoosesTheSubprogramOrLiteral)
{
    const std::string made = WithStandard([] {
        CSFunctionName *byInteger = Function("f", CSSymTable::IntegerType, CSSymTable::BitType);
        CSFunctionName *byReal = Function("f", CSSymTable::RealType, CSSymTable::BitType);
        CSFunctionName *sameProfile = Function("f", CSSymTable::IntegerType, CSSymTable::BitType);
        // The first member goes to the constructor and is then added again by the loop. Each alias
        // gets a set of its own.
        auto set = [&](std::initializer_list<CSSymbol *> members) {
            auto *made = new CSOverloadedSymbol(*members.begin());
            for (CSSymbol *member : members)
                made->Add(member);
            return made;
        };
        // Each alias takes the set it is given.
        TheParseContext.DeclareNonObjectAlias("g", nullptr, set({byInteger, byReal}),
                                              Signature(CSSymTable::RealType, CSSymTable::BitType));
        TheParseContext.DeclareNonObjectAlias("h", nullptr, set({byInteger, byReal}), nullptr);
        TheParseContext.DeclareNonObjectAlias("k", nullptr, set({byInteger, byReal}),
                                              Signature(CSSymTable::BitType, CSSymTable::BitType));
        TheParseContext.DeclareNonObjectAlias(
            "m", nullptr, set({byInteger, sameProfile}),
            Signature(CSSymTable::IntegerType, CSSymTable::BitType));
        // '1' of BIT, and through the result type of the signature the same literal of
        // CHARACTER.
        int position = 0;
        // position is filled by the lookup and not read afterwards; the literal found is BIT's
        // '1'.
        CSEnumLiteral *one = static_cast<CSEnumType *>(CSSymTable::BitType)
                                 ->FindEnumLiteral(CSStringHash::Get("'1'"), position);
        // The same literal object serves both aliases. Only the signature's result type differs,
        // and with CHARACTER the expected text shows the alias standing for CHARACTER's literal of
        // that name.
        TheParseContext.DeclareNonObjectAlias("one", nullptr, one,
                                              Signature(nullptr, CSSymTable::BitType));
        TheParseContext.DeclareNonObjectAlias("char_one", nullptr, one,
                                              Signature(nullptr, CSSymTable::CharType));
        return AliasOf("g") + AliasOf("h") + AliasOf("k") + AliasOf("m") + AliasOf("one") +
               AliasOf("char_one");
    });
    EXPECT_EQ(made, "g -> f(real)\n"
                    "h missing\n"
                    "k missing\n"
                    "m missing\n"
                    "one -> literal at 1 of bit\n"
                    "char_one -> literal at 49 of character\n"
                    "Error: CSVHDL0123: t.vhd: (line 1): A signature is required for a "
                    "Subprogram/Enumeration-literal alias declaration\n"
                    "Error: CSVHDL0125: t.vhd: (line 1): No matching subprograms/enum-literals "
                    "found for the signature supplied\n"
                    "Error: CSVHDL0126: t.vhd: (line 1): Ambiguous signature. Multiple (2) "
                    "matches found\n");
}

// Expected, in declaration order: whole keeps bus's subtype byte; the slice 4 to 7 gets its own
// slice subtype; both indexings give bit. The variable index of "moving" draws 0128 for a name
// that is not static, and "wrong" (integer against byte) draws 0127. Both are still declared.
TEST(Aliases, ObjectAliasesTakeTheirSubtypes)
{
    const std::string made = WithStandard([] {
        CSType *byte = TheParseContext.MakeSubtypeIndication(
            CSSymTable::Bit_vectorType, IndexConstraintOf(UniversalInt(0), UniversalInt(7)), "byte",
            nullptr);
        auto *bus =
            static_cast<CSSignal *>(CSCurrentScope->Add(new CSSignal("bus_s", byte, CSGuardNone)));
        // index lives on the stack and is never added to the scope. Its only use is as a
        // non-static index for "moving".
        CSVariable index("i", CSSymTable::IntegerType);
        auto indexed = [&](CSExpr *at) {
            auto *indices = new CSExprArray(1);
            indices->Add(at);
            return new CSIndexedExpr(new CSNameExpr(bus), indices);
        };
        auto slice = [&](int left, int right) {
            return new CSSliceExpr(
                new CSNameExpr(bus),
                new CSRangeExpr(nullptr, UniversalInt(left), UniversalInt(right), CSRangeTo));
        };
        TheParseContext.DeclareAlias("whole", nullptr, new CSNameExpr(bus), nullptr);
        TheParseContext.DeclareAlias("high", nullptr, slice(4, 7), nullptr);
        TheParseContext.DeclareAlias("first", nullptr, indexed(UniversalInt(0)), nullptr);
        TheParseContext.DeclareAlias("moving", nullptr, indexed(new CSNameExpr(&index)), nullptr);
        TheParseContext.DeclareAlias("wrong", CSSymTable::IntegerType, new CSNameExpr(bus),
                                     nullptr);
        std::ostringstream text;
        for (const char *name : {"whole", "high", "first", "moving", "wrong"}) {
            CSSymbol *alias = CSCurrentScope->IsSymbolDefined(CSStringHash::Get(name), -1, 0);
            // The type comes from the symbol read as a CSName, and "?" is printed when no alias
            // was declared.
            const CSType *type = alias ? static_cast<CSName *>(alias)->GetType() : nullptr;
            text << name << " " << (alias && alias->IsAlias()) << " "
                 << (type ? type->GetNameStr() : "?") << "\n";
        }
        return text.str();
    });
    EXPECT_EQ(made, "whole 1 byte\n"
                    "high 1 'bit_vector(4 TO 7)'\n"
                    "first 1 bit\n"
                    "moving 1 bit\n"
                    "wrong 1 integer\n"
                    "Error: CSVHDL0128: Object being aliased must be a static name\n"
                    "Error: CSVHDL0127: (line 1): Type mismatch in alias declaration\n");
}

// An object alias is a declaration of the unit being analysed, on the line of its
// declaration, also when it names another unit's object: the copy it starts as must not
// keep the object's mark as another unit's symbol (saving the unit looked for the alias in
// no unit it depends on) nor the object's line (elaboration placed its errors there).
TEST(Aliases, AnAliasOfAnotherUnitsObjectIsThisUnitsDeclarationOnItsOwnLine)
{
    const std::string made = WithStandard([] {
        auto *shared = static_cast<CSSignal *>(
            CSCurrentScope->Add(new CSSignal("shared_s", CSSymTable::BitType, CSGuardNone)));
        shared->SetLineNo(2);
        shared->MakeExternal();
        int scannerLine = 9;
        int *const savedLine = std::exchange(CSSymTable::CSLexerLineNum, &scannerLine);
        TheParseContext.DeclareAlias("mine", nullptr, new CSNameExpr(shared), nullptr);
        // Restored before any return, so later tests see the scanner's own line pointer again and
        // not this lambda's stack variable.
        CSSymTable::CSLexerLineNum = savedLine;
        const CSSymbol *alias = CSCurrentScope->IsSymbolDefined(CSStringHash::Get("mine"), -1, 0);
        if (!alias)
            return std::string("no alias");
        return "external " + std::to_string(alias->IsExternal()) + ", line " +
               std::to_string(alias->GetLineNo()) + "; object external " +
               std::to_string(shared->IsExternal()) + ", line " +
               std::to_string(shared->GetLineNo());
    });
    EXPECT_EQ(made, "external 0, line 9; object external 1, line 2");
}

// One access type sp designates STRING. Each allocator is printed with its access type (or "none")
// and its designated subtype; those without an index constraint are the unconstrained ones.
TEST(Allocators, TheAccessTypeAndTheAllocatedSubtype)
{
    const std::string made = WithStandard([] {
        CSType *stringAccess = TheParseContext.DeclareAccessType("sp", CSSymTable::StringType);
        CSVariable length("n", CSSymTable::IntegerType);
        std::ostringstream text;
        auto describe = [&](CSExpr *allocator) {
            const auto *made = static_cast<CSAllocator *>(allocator);
            text << (made->GetType() == stringAccess ? "sp" : "none") << " of "
                 << (made->GetDesignated() ? made->GetDesignated()->GetNameStr() : "?")
                 << (made->GetDesignated() && made->GetDesignated()->IsSliceType() ? " slice" : "")
                 << "\n";
            // The text is written before the allocator is deleted, since the designated type is
            // read through it.
            delete allocator;
        };
        // A constant constraint 1 to 4 yields the designated subtype 'string(1 TO 4)'.
        describe(TheParseContext.MakeSubtypeAllocator(
            CSSymTable::StringType, IndexConstraintOf(UniversalInt(1), UniversalInt(4))));
        // The bound n is a variable, and the expected text marks this designated subtype as a
        // slice type.
        describe(TheParseContext.MakeSubtypeAllocator(
            CSSymTable::StringType, IndexConstraintOf(UniversalInt(1), new CSNameExpr(&length))));
        // Unconstrained STRING still finds sp but reports 0224.
        describe(TheParseContext.MakeSubtypeAllocator(CSSymTable::StringType, nullptr));
        // No access type designates INTEGER, so the allocator has no sp type and reports 0225.
        describe(TheParseContext.MakeSubtypeAllocator(CSSymTable::IntegerType, nullptr));
        CSType *word = TheParseContext.MakeSubtypeIndication(
            CSSymTable::StringType, IndexConstraintOf(UniversalInt(1), UniversalInt(2)), "word",
            nullptr);
        // word is already constrained; constraining it again reports 0223, and the designated
        // subtype stays word.
        describe(TheParseContext.MakeSubtypeAllocator(
            word, IndexConstraintOf(UniversalInt(1), UniversalInt(3))));
        return text.str();
    });
    EXPECT_EQ(made, "sp of 'string(1 TO 4)'\n"
                    "sp of 'string(1 TO n)' slice\n"
                    "sp of string\n"
                    "none of integer\n"
                    "sp of word\n"
                    "Error: CSVHDL0224: t.vhd: (line 1): Type for allocator cannot be an "
                    "unconstrained array type\n"
                    "Error: CSVHDL0225: t.vhd: (line 1): Bad allocator. No ACCESS type fond for "
                    "'new integer'\n"
                    "Error: CSVHDL0223: t.vhd: (line 1): Type 'word' is not an unconstrained "
                    "array type.\n");
}

// Two access types designate INTEGER. Alone, the allocator takes second_p; as the initial value of
// a variable of type first_p, the expected text shows the value typed first_p.
TEST(Allocators, TheAccessTypeOfTheContextWins)
{
    const std::string made = WithStandard([] {
        CSType *first = TheParseContext.DeclareAccessType("first_p", CSSymTable::IntegerType);
        CSType *second = TheParseContext.DeclareAccessType("second_p", CSSymTable::IntegerType);
        // One variable, v, is declared with type first_p and the allocator as its value.
        auto *names = new CStringArray;
        names->Add("v");
        CSExpr *allocator = TheParseContext.MakeSubtypeAllocator(CSSymTable::IntegerType, nullptr);
        // Read before DeclareVariables, so this name is what the allocator got with no context.
        const std::string found = allocator->GetType()->GetNameStr();
        TheParseContext.DeclareVariables(names, first, allocator, 1, 0, 0);
        auto *variable = static_cast<CSName *>(CSCurrentScope->LookupHere("v"));
        // "one type" would appear only if both declarations returned the same type object.
        return "alone " + found + ", for v " +
               variable->GetDefaultValue()->GetType()->GetNameStr() + "\n" +
               (first != second ? "" : "one type\n");
    });
    // Alone, the walk from the current region meets the later declaration first.
    EXPECT_EQ(made, "alone second_p, for v first_p\n");
}

// A null literal as the operand makes the conversion bad and reports 0214.
TEST(TypeConversions, OperandsThatCannotBeConverted)
{
    const std::string made = WithStandard([] {
        CSExpr *conversion =
            TheParseContext.MakeTypeConversion(CSSymTable::IntegerType, new CSNullExpr);
        std::string text = conversion->IsBad() ? "bad\n" : "good\n";
        delete conversion;
        return text;
    });
    EXPECT_EQ(made, "bad\n"
                    "Error: CSVHDL0214: t.vhd: (line 1): Bad operand for type conversion. "
                    "Aggregates, string-literals, NULL, and allocators are not allowed\n");
}

// Two requests with the same array type and the same range 0 to 3 must return the same type
// object; the range 4 to 7 must return another.
TEST(Slices, ASliceSubtypeIsMadeOncePerPrintedRange)
{
    const std::string made = WithStandard([] {
        auto *vector = static_cast<CSUCArrayType *>(CSSymTable::Bit_vectorType);
        auto range = [](int left, int right) {
            return AscendingRange(UniversalInt(left), UniversalInt(right));
        };
        // Each range is built fresh, so the equality below compares the creator's results, not
        // shared range objects.
        const CSType *first = CSSliceExpr::SliceTypeCreator->MakeSliceType(vector, range(0, 3));
        const CSType *again = CSSliceExpr::SliceTypeCreator->MakeSliceType(vector, range(0, 3));
        const CSType *other = CSSliceExpr::SliceTypeCreator->MakeSliceType(vector, range(4, 7));
        std::ostringstream text;
        // The expected text prints 1 for first equal to again and 0 for first equal to other, with
        // first marked as a slice type.
        text << first->GetNameStr() << " slice " << first->IsSliceType() << " same "
             << (first == again) << " other " << (first == other) << "\n";
        return text.str();
    });
    EXPECT_EQ(made, "'bit_vector0 TO 3' slice 1 same 1 other 0\n");
}

} // namespace
