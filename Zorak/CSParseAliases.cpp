// Alias declarations (LRM 93 4.3.3): of objects, of types with their implicit literals and
// units, of subprograms and enumeration literals chosen by a signature; type conversions,
// qualified expressions and allocators (LRM 93 7.3.4 to 7.3.6).
#include <optional>
#include <string>

#include "Common/CSError.h"
#include "Common/CSStringHash.h"
#include "Expressions/CSAllocator.h"
#include "Expressions/CSAttrExpr.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSPrefixedExpr.h"
#include "Expressions/CSQualifiedExpr.h"
#include "Expressions/CSRangeExpr.h"
#include "Expressions/CSTypeConversion.h"
#include "VhdlBase/CSOverloadedSymbol.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSAccessType.h"
#include "VhdlTypes/CSAliasedName.h"
#include "VhdlTypes/CSEnumLiteral.h"
#include "VhdlTypes/CSEnumType.h"
#include "VhdlTypes/CSIntegerType.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlTypes/CSUnitName.h"
#include "Zorak/CSParseContext.h"
#include "Zorak/CSParseTypes.h"
#include "Zorak/CSParserEngine.h"

namespace {

// Each message pairs a severity and a code with a printf-style text whose %d, %s and %lu fields
// are filled by the extra arguments given to PrintExpr or ReportAtScanner.
const CSError MsgSubtypeOnNonObject(CSErr_Error, "CSVHDL0121",
                                    "A subtype indication in a non object alias is not allowed");
const CSError MsgSignatureNotAllowed(CSErr_Error, "CSVHDL0122",
                                     "A signature is allowed only on a "
                                     "Subprogram/Enumeration-literal alias");
const CSError MsgSignatureRequired(CSErr_Error, "CSVHDL0123",
                                   "A signature is required for a Subprogram/Enumeration-literal "
                                   "alias declaration");
const CSError MsgNoSignatureMatch(CSErr_Error, "CSVHDL0125",
                                  "No matching subprograms/enum-literals found for the signature "
                                  "supplied");
const CSError MsgAmbiguousSignature(CSErr_Error, "CSVHDL0126",
                                    "Ambiguous signature. Multiple (%d) matches found");
const CSError MsgAliasTypeMismatch(CSErr_Error, "CSVHDL0127", "Type mismatch in alias declaration");
const CSError MsgAliasNotStatic(CSErr_Error, "CSVHDL0128",
                                "Object being aliased must be a static name");
const CSError MsgBadConversionOperand(CSErr_Error, "CSVHDL0214",
                                      "Bad operand for type conversion. Aggregates, "
                                      "string-literals, NULL, and allocators are not allowed");
const CSError MsgAliasMultiDim(CSErr_Error, "CSVHDL0215",
                               "Alias declarations to multi-dimensional arrays do not allow a "
                               "type specification");
const CSError MsgAllocatorConstrained(CSErr_Error, "CSVHDL0223",
                                      "Type '%s' is not an unconstrained array type.");
const CSError MsgAllocatorUnconstrained(CSErr_Error, "CSVHDL0224",
                                        "Type for allocator cannot be an unconstrained array type");
const CSError MsgNoAccessType(CSErr_Error, "CSVHDL0225",
                              "Bad allocator. No ACCESS type fond for 'new %s'");

const CSError MsgAliasLength(CSErr_Error, "CSVHDL0323",
                             "The alias's subtype has %lu elements and the object it names %lu: "
                             "each element of the object must have its match");

// The number of elements of a range whose bounds are literals (a constraint the analyser has
// folded); none for another range, whose length elaboration knows.
std::optional<unsigned long> LiteralRangeLength(const CSExpr *range)
{
    // Both bounds must be present and literal; any other expression, or a range with a bound that
    // is not a literal, gives no length, so the callers skip the check.
    const auto *literal = dynamic_cast<const CSRangeExpr *>(range);
    if (!literal || !literal->GetLeft() || !literal->GetRight() ||
        !literal->GetLeft()->IsLiteral() || !literal->GetRight()->IsLiteral())
        return std::nullopt;
    return literal->GetLength();
}

// The length of the one-dimensional array that name denotes, when a literal range gives it:
// a slice's range, else the constraint of the name's subtype.
std::optional<unsigned long> NamedArrayLength(const CSExpr *name)
{
    // A slice's own range fixes its length whatever its type says, so it is read before the type.
    if (const auto *slice = dynamic_cast<const CSSliceExpr *>(name))
        return LiteralRangeLength(slice->GetRange());
    // A null, non-array or unconstrained type gives no length; only the first dimension's
    // constraint is read.
    const CSType *type = name->GetType();
    if (!type || !type->IsArrayType() || type->IsUnConstrained())
        return std::nullopt;
    return LiteralRangeLength(type->GetRangeConstraint(1));
}

// LRM 93 4.3.3.1: the alias's constrained array subtype takes the object's elements one for
// one, so both have the same length; checked when literal ranges give both.
void CheckAliasLength(const CSType *subtype, const CSExpr *name)
{
    // Reports only when both lengths are known and differ; e.g. a subtype constrained 0 to 7 (8
    // elements) over a slice X(3 downto 0) (4 elements) prints 8 and 4.
    const std::optional<unsigned long> declared =
        LiteralRangeLength(subtype->GetRangeConstraint(1));
    const std::optional<unsigned long> named = NamedArrayLength(name);
    if (declared && named && *declared != *named)
        MsgAliasLength.PrintExpr(name, *declared, *named);
}

// The && stops on a non-array, so the cast to CSUCArrayType is made only for array types.
bool IsOneDimensionalArray(const CSType *type)
{
    return type->IsArrayType() && static_cast<const CSUCArrayType *>(type)->GetNumDimensions() == 1;
}

// The first access type visible whose designated type has the given base type.
class AccessTypeFinder : public CSSymIterLookup {
public:
    // Base types are compared, so an access to any subtype of T is found for a designated subtype
    // of T.
    explicit AccessTypeFinder(const CSType *designated) : m_base(designated->GetBaseType()) {}
    int ActOnSymbol(CSSymbol *symbol) override
    {
        // Non-types are skipped before the cast; a type that is not an access type casts to null
        // and is passed over.
        auto *access = symbol->IsType() ? dynamic_cast<CSAccessType *>(symbol) : nullptr;
        const CSType *designated = access ? access->GetAccessType() : nullptr;
        if (designated && designated->GetBaseType() == m_base)
            m_found = access;
        // Which access type wins depends on the order in which IterateLookup offers the visible
        // symbols.
        return m_found ? 1 : 0; // the first one found ends the walk
    }
    CSAccessType *Found() const { return m_found; }

private:
    const CSType *m_base;
    CSAccessType *m_found = nullptr;
};

// Whether an expression holds a part of an access type: a value of one, or an attribute of
// an object of one.
class AccessPartFinder : public CSExprIterHelper {
public:
    // Iterate calls this for each subexpression; the flag only ever turns on, so one hit anywhere
    // in the constraint decides.
    void ActOn(CSExpr *expr) override
    {
        const CSType *type = expr->GetType();
        if (type && type->IsAccessType())
            m_found = true;
        // An attribute's own type may be scalar while its prefix is of an access type, so the
        // prefix is tested as well.
        if (expr->IsAttrExpr()) {
            const CSExpr *prefix = static_cast<CSAttrExpr *>(expr)->GetPrefix();
            const CSType *prefixType = prefix ? prefix->GetType() : nullptr;
            if (prefixType && prefixType->IsAccessType())
                m_found = true;
        }
    }
    bool Found() const { return m_found; }

private:
    bool m_found = false;
};

// An index constraint is globally static when every range of it is.
bool IsGloballyStaticConstraint(const CSExpr *constraint)
{
    // A constraint other than an index constraint answers for itself; an index constraint without
    // a range list counts as static.
    const auto *index = dynamic_cast<const CSIndexConstraint *>(constraint);
    if (!index)
        return constraint->IsGloballyStatic() != 0;
    const CSExprArray *ranges = index->GetIndices();
    for (int i = 0; ranges && i < ranges->GetSize(); ++i)
        if (!ranges->GetAt(i)->IsGloballyStatic())
            return false;
    return true;
}

// Runs of the allocator subtypes that depend on access values, so that their names differ.
int AccessDependentSubtypes = 0;

} // namespace

// ------------------------------------------------------------------------------ aliases

CSSymbol *CSParseContext::CheckBareAliasName(CSSymbol *aliased)
{
    // A name whose text begins with an apostrophe is a character literal; the error is reported,
    // but the symbol is still returned so the declaration goes on.
    const char *name = aliased ? aliased->GetNameStr() : nullptr;
    if (name && name[0] == '\'')
        ReportSyntaxError("A character literal alone is not a name: an alias names it by an "
                          "expanded name such as STD.STANDARD.'1'");
    return aliased;
}

void CSParseContext::DeclareAlias(const char *designator, CSType *subtype, CSExpr *name,
                                  CSSignature *signature)
{
    // Nothing is declared for a null name; the signature, which this function owns, is still
    // freed.
    if (!name) {
        delete signature;
        return;
    }
    // An enumeration literal here is a non-object alias: its symbol is kept, the literal
    // expression is deleted, and the signature passes to DeclareNonObjectAlias.
    if (name->IsEnumLiteral()) {
        CSSymbol *literal = static_cast<CSEnumLit *>(name)->GetSymbol();
        delete name;
        DeclareNonObjectAlias(designator, subtype, literal, signature);
        return;
    }
    // A signature on an object alias is reported, then freed; the declaration goes on without it.
    if (signature)
        MsgSignatureNotAllowed.PrintExpr(name);
    delete signature;
    CheckRedeclaration(designator);
    // The name is resolved with the written subtype, or none, as its expected type.
    FinalizeExpression(name, subtype, 0, 0);
    // At most one of the type, dimension and length errors is reported, in that order; the length
    // check runs only for a constrained one-dimensional array subtype.
    if (subtype && name->GetType() && name->GetBaseType() != subtype->GetBaseType())
        MsgAliasTypeMismatch.PrintExpr(name);
    else if (subtype && subtype->IsArrayType() && !IsOneDimensionalArray(subtype))
        MsgAliasMultiDim.PrintExpr(name);
    else if (subtype && subtype->IsArrayType() && !subtype->IsUnConstrained())
        CheckAliasLength(subtype, name);
    // Staticness is checked even after a type error.
    if (!name->IsGloballyStaticName())
        MsgAliasNotStatic.PrintExpr(name);
    CSName *object = nullptr;
    // A plain name aliases its object, and without a written subtype the alias takes the object's
    // type.
    if (name->IsNameExpr()) {
        object = static_cast<CSNameExpr *>(name)->GetValue();
        if (!subtype)
            subtype = object->GetType();
    } else if (name->IsPrefixedExpr()) {
        // For an indexed, slice or selected name the alias is still hung on the prefix's object,
        // but its subtype comes from the name.
        object = static_cast<CSPrefixedExpr *>(name)->GetPrefixName();
        if (!object)
            CSINTERR("Could not extract the prefix correctly");
        // A written constrained subtype is kept; otherwise the name's type is taken, and a slice
        // gets a subtype of the base type constrained by its own range, so that X(3 downto 0)
        // keeps the bounds 3 downto 0.
        if (!subtype || subtype->IsUnConstrained()) {
            subtype = const_cast<CSType *>(name->GetType());
            if (auto *slice = dynamic_cast<CSSliceExpr *>(name); slice && subtype) {
                auto *ranges = new CSExprArray(1);
                // A copy, so the new constraint and the slice do not share one range expression.
                ranges->Add(slice->GetRange()->Dup());
                subtype = MakeSubtypeIndication(subtype->GetBaseType(),
                                                new CSIndexConstraint(ranges), nullptr, nullptr);
            }
        }
    } else {
        // Should CSINTERR return, object stays null and the name is freed below.
        CSINTERR("Branch of logic not handled?");
    }
    if (!object) {
        delete name;
        return;
    }
    // The name passes to the alias made by the object and is not deleted on this path.
    CSCurrentScope->Add(object->MakeObjectAlias(designator, subtype, name));
}

void CSParseContext::DeclareNonObjectAlias(const char *designator, CSType *subtype,
                                           CSSymbol *aliased, CSSignature *signature)
{
    // A written subtype is reported at the scanner's position whatever the aliased symbol turns
    // out to be.
    if (subtype)
        ReportAtScanner(MsgSubtypeOnNonObject);
    if (!aliased) {
        delete signature;
        return;
    }
    // A type needs no signature; one given is reported and freed.
    if (aliased->IsType()) {
        if (signature)
            ReportAtScanner(MsgSignatureNotAllowed);
        delete signature;
        DeclareTypeAlias(designator, static_cast<CSType *>(aliased));
        return;
    }
    // A lone subprogram or literal is wrapped in a new set so that matching always works on a set;
    // DeclareSignatureAlias deletes the set on each of its paths, so a set passed in must belong
    // to the caller.
    if (aliased->IsOverloadedSymbol() || aliased->IsSubprogram() || aliased->IsEnumLiteral()) {
        CSOverloadedSymbol *set = aliased->IsOverloadedSymbol()
                                      ? static_cast<CSOverloadedSymbol *>(aliased)
                                      : new CSOverloadedSymbol(aliased);
        DeclareSignatureAlias(designator, set, signature);
        return;
    }
    // Any other name becomes a plain aliased name, keeping the subtype argument.
    if (aliased->IsName()) {
        if (signature)
            ReportAtScanner(MsgSignatureNotAllowed);
        delete signature;
        CheckRedeclaration(designator);
        CSCurrentScope->Add(new CSAliasedName(designator, subtype, aliased));
        return;
    }
    // The signature is freed before the internal error for a symbol of any other kind.
    delete signature;
    CSINTERR("Error in non-object alias creation");
}

void CSParseContext::DeclareTypeAlias(const char *designator, CSType *type)
{
    // LRM 93 4.3.3.2: the implicit literals and units of a base type are aliased too.
    if (!type->IsSubType()) {
        // A subtype is aliased alone; a base enumeration type also aliases each literal, from last
        // to first, as a new literal checked for overloadable redeclaration and for homographs
        // before it enters the scope.
        if (auto *enumeration = dynamic_cast<CSEnumType *>(type)) {
            for (int i = enumeration->GetSize() - 1; i >= 0; --i) {
                CSEnumLiteral *literal = enumeration->GetEnumLiteral(static_cast<unsigned>(i));
                CheckOverloadableRedeclaration(literal->GetNameStr(), 0);
                auto *alias = new CSEnumLiteral(literal->GetNameStr());
                alias->MakeAlias(literal);
                CheckHomographs(alias);
                CSCurrentScope->Add(alias);
            }
        } else if (auto *physical = dynamic_cast<CSPhysicalType *>(type)) {
            // Units do not overload, so each gets a plain redeclaration check and becomes an
            // aliased name of the unit.
            for (int i = physical->GetSize() - 1; i >= 0; --i) {
                CSUnitName *unit = physical->GetUnit(i);
                CheckRedeclaration(unit->GetNameStr());
                CSCurrentScope->Add(new CSAliasedName(unit->GetNameStr(), nullptr, unit));
            }
        }
    }
    // The type's own alias is added after its literals or units.
    CheckRedeclaration(designator);
    CSCurrentScope->Add(new CSAliasedName(designator, nullptr, type));
}

void CSParseContext::DeclareSignatureAlias(const char *designator, CSOverloadedSymbol *set,
                                           CSSignature *signature)
{
    // Without a signature nothing is declared and the set is freed.
    if (!signature) {
        ReportAtScanner(MsgSignatureRequired);
        delete set;
        return;
    }
    // Walking from the end lets RemoveAt drop a member without moving those still to test;
    // literals are matched through their literal form, a subprogram without a signature never
    // matches, and any other member is dropped.
    for (int i = set->GetSize() - 1; i >= 0; --i) {
        CSSymbol *member = set->GetAt(i);
        bool matches = false;
        if (member->IsEnumLiteral())
            matches = signature->Match(static_cast<CSEnumLiteral *>(member)) != 0;
        else if (auto *subprogram = dynamic_cast<CSProcedureName *>(member))
            matches = subprogram->GetSignature() && signature->Match(subprogram->GetSignature());
        if (!matches)
            set->RemoveAt(i);
    }
    // Exactly one member must remain: with F(INTEGER) and F(BIT) visible, [BIT] keeps one, [REAL]
    // reports none, and a signature matching both reports 2.
    if (set->GetSize() != 1) {
        if (set->GetSize() == 0)
            ReportAtScanner(MsgNoSignatureMatch);
        else
            ReportAtScanner(MsgAmbiguousSignature, set->GetSize());
        delete set;
        delete signature;
        return;
    }
    // The chosen symbol is read before the set is deleted.
    CSSymbol *chosen = set->GetAt(0);
    delete set;
    // A subprogram becomes an aliased name; the overloadable check lets it sit beside other
    // subprograms of the same designator.
    if (!chosen->IsEnumLiteral()) {
        CheckOverloadableRedeclaration(designator, 0);
        CSCurrentScope->Add(new CSAliasedName(designator, nullptr, chosen));
        delete signature;
        return;
    }
    auto *literal = static_cast<CSEnumLiteral *>(chosen);
    // When the signature's result is another enumeration type, that type's literal of the same
    // name is taken instead; if it has none, the matched literal stays.
    const auto *result = dynamic_cast<const CSEnumType *>(signature->GetReturnType());
    if (result && literal->GetBaseType() != result) {
        int position = 0;
        if (CSEnumLiteral *same = result->FindEnumLiteral(literal->GetNameStr(), position))
            literal = same;
    }
    delete signature;
    CheckOverloadableRedeclaration(designator, 0);
    // The alias is itself an enumeration literal, so it overloads as one.
    auto *alias = new CSEnumLiteral(designator);
    alias->MakeAlias(literal);
    CheckHomographs(alias);
    CSCurrentScope->Add(alias);
}

// ------------------------------------------------ conversions, qualified expressions

CSExpr *CSParseContext::MakeTypeConversion(CSType *mark, CSExpr *operand)
{
    // A null mark or operand yields null; the operand, owned here, is freed.
    if (!mark || !operand) {
        delete operand;
        return nullptr;
    }
    // Operands whose type comes only from context are refused; the conversion is still built and
    // marked bad rather than left null, and it is not finalized.
    if ((operand->IsAggregate() || operand->IsStringLiteral() || operand->IsNullExpr() ||
         dynamic_cast<CSAllocator *>(operand))) {
        ReportAtScanner(MsgBadConversionOperand);
        CSExpr *conversion = new CSTypeConversion(mark, operand);
        conversion->MakeBad();
        return conversion;
    }
    CSExpr *conversion = new CSTypeConversion(mark, operand);
    // Resolved with the mark as the expected type.
    FinalizeExpression(conversion, mark, 1, 1);
    return conversion;
}

CSExpr *CSParseContext::MakeQualifiedExpr(CSType *mark, CSExpr *operand)
{
    if (!mark || !operand) {
        delete operand;
        return nullptr;
    }
    // The operand is resolved first with no expected type, then the qualified expression takes the
    // mark as its type.
    FinalizeExpression(operand, nullptr, 1, 1);
    CSExpr *qualified = new CSQualifiedExpr(mark, operand);
    qualified->FinalizeType(mark);
    return qualified;
}

// -------------------------------------------------------------------------- allocators

namespace {

// Without an access type for it the allocator is bad: its context reports nothing more.
template <class Value> CSExpr *NewAllocator(CSAccessType *access, Value *value)
{
    // Built even without an access type; FindAccessType has already reported that case.
    auto *allocator = new CSAllocator(access, value);
    if (!access)
        allocator->MakeBad();
    return allocator;
}

} // namespace

CSAccessType *CSParseContext::FindAccessType(const CSType *designated)
{
    // A null designated type gives null without a report; otherwise a missing access type is
    // reported under the designated type's name.
    if (!designated)
        return nullptr;
    AccessTypeFinder finder(designated);
    CSCurrentScope->IterateLookup(&finder);
    if (!finder.Found())
        ReportAtScanner(MsgNoAccessType, designated->GetNameStr());
    return finder.Found();
}

CSExpr *CSParseContext::MakeSubtypeAllocator(CSType *mark, CSExpr *constraint)
{
    // Without a mark the constraint, owned here, is freed and no allocator is made.
    if (!mark) {
        delete constraint;
        return nullptr;
    }
    CSType *subtype = mark;
    // A constraint on a mark that is already constrained is reported and dropped, and the
    // allocator then uses the mark.
    if (constraint && !mark->IsUnConstrained()) {
        ReportAtScanner(MsgAllocatorConstrained, mark->GetNameStr());
        delete constraint;
    } else if (constraint) {
        // Bounds that read access values get their own subtype, named in quotes by the mark, the
        // constraint's printed text, "--" and the counter; the counter grows on each use, so the
        // first two such subtypes end in --0 and --1 and never share a name.
        AccessPartFinder accessParts;
        constraint->Iterate(&accessParts);
        if (accessParts.Found()) {
            // Bounds computed from access values when the allocator runs: a subtype of its own.
            const std::string name = "'" + std::string(mark->GetNameStr()) +
                                     PrintedText(constraint) + "--" +
                                     std::to_string(AccessDependentSubtypes++) + "'";
            subtype =
                MakeSubtypeIndication(mark, constraint, CSStringHash::Get(name.c_str()), nullptr);
            // Only a new subtype becomes a slice type; MakeSubtypeIndication may return the mark
            // itself.
            if (subtype != mark)
                subtype->MakeSliceType();
        } else {
            // Staticness is read before the constraint is handed to MakeSubtypeIndication; bounds
            // that are not globally static make the new subtype a slice type too.
            const bool globallyStatic = IsGloballyStaticConstraint(constraint);
            subtype = MakeSubtypeIndication(mark, constraint, nullptr, nullptr);
            if (!globallyStatic && subtype != mark)
                subtype->MakeSliceType();
        }
    }
    // Reported when no constraint fixed the bounds, and also when one was dropped above; the
    // allocator is still built.
    if (subtype->IsUnConstrained())
        ReportAtScanner(MsgAllocatorUnconstrained);
    // The access type is looked up by the subtype's base type, so a subtype of T finds an access
    // to T.
    return NewAllocator(FindAccessType(subtype), subtype);
}

CSExpr *CSParseContext::MakeQualifiedAllocator(CSExpr *qualified)
{
    // A null qualified expression yields null; otherwise its type, set from the mark by
    // MakeQualifiedExpr, chooses the access type.
    if (!qualified)
        return nullptr;
    return NewAllocator(FindAccessType(qualified->GetType()), qualified);
}
