// Type and subtype declarations (LRM 93 3 and 4.2): enumeration, integer, floating and
// physical types, arrays, records, access and file types, the completion of incomplete
// types, subtype indications with their constraints and resolution functions.
#include "Zorak/CSParseTypes.h"

#include <cstring>
#include <sstream>
#include <string>

#include "Common/CSError.h"
#include "Common/CSStringHash.h"
#include "Expressions/CSFunctionCall.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSPrefixedExpr.h"
#include "Expressions/CSRangeExpr.h"
#include "VhdlBase/CSOverloadedSymbol.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSAccessType.h"
#include "VhdlTypes/CSEnumLiteral.h"
#include "VhdlTypes/CSEnumType.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSIntegerType.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSRecordField.h"
#include "VhdlTypes/CSRecordType.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlTypes/CSUnitName.h"
#include "Zorak/CSAttrMessages.h"
#include "Zorak/CSParseContext.h"
#include "Zorak/CSParserEngine.h"

// Declared outside the unnamed namespace, the four messages here have external linkage;
// DeclareInterfaceObjects reports MsgNotAFileType when a FILE-class parameter is given a subtype
// that is not a file type.
const CSError MsgIncompleteHere(CSErr_Error, "CSVHDL0032",
                                "Incomplete type not allowed here. It can only used to define "
                                "an ACCESS type");
const CSError MsgUnconstrainedObject(CSErr_Error, "CSVHDL0046",
                                     "Type %s is unconstrained. can't declare a "
                                     "VARIABLE/SIGNAL/RECORD-element of such a type here");
const CSError MsgHasFileOrAccess(CSErr_Error, "CSVHDL0042",
                                 "Illegal type '%s' for a CONSTANT/SIGNAL declaration. Type "
                                 "contains FILE/ACCESS types");
const CSError MsgNotAFileType(CSErr_Error, "CSVHDL0054", "'%s' is not a FILE type");

namespace {

const CSError MsgRepeatedLiteral(CSErr_Error, "CSVHDL0015",
                                 "Enumeration literal '%s' already seen for this type");
const CSError MsgNotUniversal(CSErr_Error, "CSVHDL0016",
                              "Range constraint for '%s' must be a universal integer or real");
const CSError MsgNotLocallyStatic(CSErr_Error, "CSVHDL0017",
                                  "Range constraint for base types must be locally static");
const CSError MsgWrongUnitType(CSErr_Error, "CSVHDL0020",
                               "Physical literal specified in the secondary unit declaration "
                               "must be of type '%s'");
const CSError MsgPhysicalRange(CSErr_Error, "CSVHDL0021",
                               "Range constraint for a physical type must be an integer type");
const CSError MsgNotDiscrete(CSErr_Error, "CSVHDL0022",
                             "Bad range type. Type '%s' is not a discrete (enumeration or "
                             "integer) type");
const CSError MsgResolvedAccessOrFile(CSErr_Error, "CSVHDL0023",
                                      "Resolution functions not allowed for FILE or ACCESS types");
const CSError MsgBadIndexRange(CSErr_Error, "CSVHDL0024",
                               "Bad index/range expression for type '%s'. Must be of type '%s'");
const CSError MsgArrayConstrainedness(CSErr_Error, "CSVHDL0025",
                                      "Type '%s' is not an %sconstrained array type.");
// The construct is named so that users know what is not supported.
const CSError MsgConstraintUnsupported(CSErr_Abort, "CSVHDL0026",
                                       "Subtypes/constraints on FILE, ACCESS and RECORDs not yet "
                                       "supported: constraint on %s type '%s'");
const CSError MsgAmbiguousRange(CSErr_Error, "CSVHDL0027",
                                "Bad range expression. Type is ambiguous");
const CSError MsgRangeTypeMismatch(CSErr_Error, "CSVHDL0028",
                                   "Range is not of type '%s'. Found type '%s'");
const CSError MsgNotScalar(CSErr_Error, "CSVHDL0029", "Type '%s' is not a scalar type");
const CSError MsgIndexCount(CSErr_Error, "CSVHDL0030",
                            "Type '%s' requires '%d' index ranges, got '%d' index ranges");
const CSError MsgIndexTypeMismatch(CSErr_Error, "CSVHDL0031",
                                   "Type mismatch in index range. Expected type '%s', but got "
                                   "'%s'");
const CSError MsgAccessToFile(CSErr_Error, "CSVHDL0033",
                              "Can't use FILE type '%s' to make an ACCESS type");
const CSError MsgCircularAccess(CSErr_Error, "CSVHDL0034",
                                "Definition for ACCESS type '%s' creates a circular reference");
const CSError MsgFileOfBadType(CSErr_Error, "CSVHDL0036",
                               "Can't make FILE OF '%s' because it '%s' has a reference to an "
                               "'%s' type");
const CSError MsgIncompleteAsFile(CSErr_Error, "CSVHDL0037",
                                  "Use of '%s' (previously an INCOMPLETE type) as a FILE type is "
                                  "illegal");
const CSError MsgFileOfMultiDim(CSErr_Error, "CSVHDL0038",
                                "A FILE of a array type must be one-dimensional");
const CSError MsgIncompleteField(CSErr_Error, "CSVHDL0039",
                                 "Record fields can't be of an INCOMPLETE type '%s'");
const CSError MsgRecursiveField(CSErr_Error, "CSVHDL0040",
                                "'%s', a recursive record field definition not allowed");
const CSError MsgResolutionCount(CSErr_Error, "CSVHDL0151",
                                 "Bad resolution function '%s'. %d functions match the required "
                                 "parameter profile");
const CSError MsgImpureResolution(CSErr_Error, "CSVHDL0311",
                                  "Bad resolution function '%s'. It must be a PURE function");
const CSError MsgNotResolution(CSErr_Error, "CSVHDL0152",
                               "Bad resolution function/type '%s'. It is not a function/type");
const CSError MsgCompositeResolved(CSErr_Error, "CSVHDL0266",
                                   "Resolution functions on composite types not yet supported");
const CSError MsgFileElement(CSErr_Error, "CSVHDL0297",
                             "An element of a composite type can't be of FILE type '%s'");

// DeclareEnumerationType compares the pointers this returns with ==, and EnumLiteralTypes compares
// a symbol's name pointer with one, so both rely on equal texts giving one pointer.
const char *Intern(const char *text)
{
    return CSStringHash::Get(text);
}

// Reports at the expression when there is one, else at the scanner's line.
template <class... Args> void ReportAt(const CSError &message, const CSExpr *where, Args... args)
{
    if (where)
        message.PrintExpr(where, args...);
    else
        ReportAtScanner(message, args...);
}

// The type made for a name completes the incomplete type of that name (LRM 93 3.3.1); the
// incomplete declaration is renamed so that the name finds the full type only.
void Complete(CSType *incomplete, CSType *full)
{
    // A null incomplete means no incomplete declaration of the name exists, so there is nothing to
    // complete. A null full means the declaration failed, and the incomplete type stays as it was.
    if (!incomplete || !full)
        return;
    auto *earlier = static_cast<CSIncompleteType *>(incomplete);
    earlier->SetFinalType(full);
    earlier->Invalidate();
}

// The scalar subtype of type's own class over range, or null for other classes.
CSType *MakeScalarSubtype(CSType *type, CSExpr *range, const char *name)
{
    // When a subtype is made it takes range as its constraint and type as its parent. On null,
    // MakeRangeSubtype keeps ownership of range and deletes it.
    if (type->IsPhysicalType())
        return new CSPhysicalType(name, CSCurrentScope, type, range);
    if (type->IsIntegerType())
        return new CSIntegerType(name, CSCurrentScope, type, range);
    if (type->IsEnumType())
        return new CSEnumType(name, CSCurrentScope, type, range);
    if (type->IsRealType())
        return new CSRealType(name, CSCurrentScope, type, range);
    return nullptr;
}

// 'mark RANGE constraint' or 'mark(constraint)': the name of an anonymous subtype, which no
// identifier can equal.
std::string AnonymousSubtypeName(const CSType *mark, const CSExpr *constraint)
{
    // A range constraint adds " RANGE " between the mark and its text, so `integer range 0 to 7`
    // and an index constraint on the same mark never give one name.
    std::string name = "'";
    name += mark->GetNameStr();
    if (constraint->IsRangeExpr())
        name += " RANGE ";
    name += PrintedText(constraint);
    return name + "'";
}

// Whether an anonymous subtype found under the name a constraint of mark gives was made from
// mark itself: two visible type marks can share a simple name (the SIGNED of numeric_std and
// the SIGNED of numeric_bit), and a subtype given a resolution function of its own after it
// was made is named as the unresolved one would be.
bool IsMadeFromMark(const CSType *found, const CSType *mark)
{
    return found->GetImmediateBaseType() == mark &&
           found->GetResolutionFunc() == mark->GetResolutionFunc();
}

// Whether a slice subtype found under the name a slice of array over a range gives fits that
// slice: it depends on the array's base type and resolution only, so that the slices of two
// subtypes of one name (a port's and a signal's bit_vector(0 to 3)) share it and those of two
// array types of one name (the SIGNED of numeric_std and of numeric_bit) do not.
bool IsSliceOfArrayType(const CSType *found, const CSUCArrayType *array)
{
    return found->GetBaseType() == array->GetBaseType() &&
           found->GetResolutionFunc() == array->GetResolutionFunc();
}

// The kind of a type that takes no constraint, as the unsupported-constraint message names it.
const char *UnconstrainableKind(const CSType *type)
{
    // Only marks that are neither scalar nor array reach this (MakeSubtypeIndication checks
    // first), so any type that is neither a record nor an access type is named FILE.
    if (type->IsRecordType())
        return "RECORD";
    if (type->IsAccessType())
        return "ACCESS";
    return "FILE";
}

// Collects the symbols an expression names, in walk order: names, enumeration literals and
// called subprograms.
class NamedSymbols : public CSExprIterHelper {
public:
    // Symbol pointers are recorded, not texts. Two constraints that print alike but name different
    // declarations, such as constants N from two packages, give different arrays.
    void ActOn(CSExpr *expr) override
    {
        if (expr->IsNameExpr())
            m_symbols.Add(static_cast<CSNameExpr *>(expr)->GetValue());
        else if (expr->IsEnumLiteral())
            m_symbols.Add(static_cast<CSEnumLit *>(expr)->GetSymbol());
        else if (expr->IsFunctionCall())
            m_symbols.Add(static_cast<CSFunctionCall *>(expr)->GetSubprogramName());
    }
    const CSSymbolArray &Symbols() const { return m_symbols; }

private:
    CSSymbolArray m_symbols;
};

// Collects the types of the enumeration literals of one name visible from a region.
class EnumLiteralTypes : public CSSymIterLookup {
public:
    explicit EnumLiteralTypes(const char *name) : m_name(name) {}
    int ActOnSymbol(CSSymbol *symbol) override
    {
        // The name is matched by pointer, which is sound only because literal names are interned.
        // The IsName check comes before the cast to CSName.
        if (symbol->GetNameStr() == m_name && symbol->IsEnumLiteral() && symbol->IsName())
            if (CSType *type = static_cast<CSName *>(symbol)->GetType())
                m_types.Add(type);
        return 0; // every region is walked
    }
    const CSTypeArray &Types() const { return m_types; }

private:
    const char *m_name;
    CSTypeArray m_types;
};

// A candidate resolution function: a function of one parameter, a one-dimensional array
// of the resolved base type, returning the resolved base type (LRM 93 2.4).
bool FitsResolution(const CSSymbol *candidate, const CSType *resolved)
{
    // The dynamic_cast refuses procedures and non-subprogram symbols. A function whose formal list
    // is null, which is how an empty list is stored, has no parameter and is refused.
    const auto *function = dynamic_cast<const CSFunctionName *>(candidate);
    if (!function || !function->GetFormals() || function->GetFormals()->GetSize() != 1)
        return false;
    // One constant parameter of a one-dimensional array of the resolved type (LRM 93 2.4).
    const CSName *formal = function->GetFormals()->GetName(0);
    if (!formal || !formal->IsConstant())
        return false;
    // Resolving a subtype compares base types. For std_logic, whose base is std_ulogic,
    // `resolved(s : std_ulogic_vector) return std_ulogic` fits: one constant parameter, a
    // one-dimensional array whose element base is std_ulogic, and a return base of std_ulogic.
    const CSType *base = resolved->GetBaseType();
    const auto *array = dynamic_cast<const CSUCArrayType *>(function->GetFormals()->GetBaseType(0));
    return array && array->IsArrayType() && array->GetNumDimensions() == 1 &&
           array->GetElementBaseType() == base && function->GetReturnType() &&
           function->GetReturnType()->GetBaseType() == base;
}

// The constrained subtype of a slice: one per array type and printed range.
class SliceSubtypes : public CSSliceTypeCreator {
public:
    const CSType *MakeSliceType(const CSUCArrayType *array, CSExpr *range) override
    {
        // The name is the array's own name followed by the printed range, so a slice is named
        // apart from the anonymous subtypes of constrained indications, which carry the mark's
        // name.
        const std::string text = "'" + std::string(array->GetNameStr()) + PrintedText(range) + "'";
        const char *name = Intern(text.c_str());
        CSLookupResult found = CSCurrentScope->Lookup(name, 1);
        // A found symbol is reused only when it is a globally static type and fits this array's
        // base type and resolution. It must also name the same declarations in its range, not just
        // print alike.
        if (found && found->IsType() && found->IsGloballyStatic() &&
            IsSliceOfArrayType(static_cast<CSType *>(found.Get()), array) &&
            HaveSameNames(static_cast<CSType *>(found.Get()), range)) {
            // The found subtype already has a range of its own, so the range handed to this call
            // is freed here.
            delete range;
            return static_cast<CSType *>(found.Get());
        }
        auto *ranges = new CSExprArray(1);
        ranges->Add(range);
        CSCArrayType *subtype =
            MakeConstrainedSubtype(const_cast<CSUCArrayType *>(array), ranges, name, 1);
        // On failure MakeConstrainedSubtype has freed the range with its array, and null is
        // returned to the slice.
        if (subtype)
            subtype->MakeSliceType();
        return subtype;
    }
};

} // namespace

void InstallSliceSubtypeMaker()
{
    // The maker is a function-local static, so it lives for the rest of the run. Calling this
    // again stores the same pointer.
    static SliceSubtypes maker;
    CSSliceExpr::SliceTypeCreator = &maker;
}

// ------------------------------------------------------------------------------ helpers

std::string PrintedText(const CSExpr *expr)
{
    // Each constrained subtype indication names its anonymous subtype by this text: one
    // stream serves every call (building a stream costs more than printing a range), put
    // back to a new stream's state each time. A nested call, or any call after a print that
    // threw, gets a stream of its own.
    thread_local std::ostringstream shared;
    // The flag marks the shared stream as taken. A PrintVhdl that itself calls PrintedText would
    // otherwise clear the text being built in the outer call.
    thread_local bool sharedInUse = false;
    if (sharedInUse) {
        std::ostringstream text;
        expr->PrintVhdl(text, 0);
        return text.str();
    }
    sharedInUse = true;
    shared.str(std::string());
    shared.clear();
    shared.flags(std::ios_base::skipws | std::ios_base::dec);
    shared.precision(6);
    shared.width(0);
    shared.fill(' ');
    expr->PrintVhdl(shared, 0);
    // The text is copied out before the flag is released, so the next call may reset the stream.
    std::string text = shared.str();
    sharedInUse = false;
    return text;
}

void ResolveRangeType(CSSymTable *scope, CSExpr *expr)
{
    // A range already typed, flagged bad, or not a range at all is left alone.
    if (!expr || !expr->IsRangeExpr() || expr->GetType() || expr->IsBad())
        return;
    auto *range = static_cast<CSRangeExpr *>(expr);
    // The left bound is tried first. Once either bound has a type, that type types the whole
    // range.
    for (CSExpr *bound : {range->GetLeft(), range->GetRight()}) {
        if (bound && bound->GetType()) {
            range->MatchType(bound->GetType(), 1);
            return;
        }
    }
    // When neither bound is typed, the first enumeration-literal bound decides. With `'a' to 'z'`,
    // where 'a' is both a CHARACTER literal and a literal of a user type that also fits, no single
    // type is found and the range stays untyped; DeclareConstrainedArrayType then reports it as
    // ambiguous.
    CSExpr *literal = nullptr;
    for (CSExpr *bound : {range->GetLeft(), range->GetRight()})
        if (!literal && bound && bound->IsEnumLiteral())
            literal = bound;
    if (!literal)
        return;
    if (const CSType *fitting = OnlyFittingLiteralType(scope, literal, range))
        range->MatchType(fitting, 1);
}

const CSType *OnlyFittingLiteralType(CSSymTable *scope, CSExpr *literal, CSExpr *expr)
{
    // Every enumeration literal of the name visible from scope contributes its type. Each type is
    // tried with a second argument of 0, and the result is read as whether that type fits.
    EnumLiteralTypes visitor(static_cast<CSEnumLit *>(literal)->GetSymbol()->GetNameStr());
    scope->IterateLookup(&visitor);
    const CSType *fitting = nullptr;
    for (int i = 0; i < visitor.Types().GetSize(); ++i) {
        const CSType *type = visitor.Types().GetAt(i);
        const int fits = expr->IsRangeExpr()
                             ? static_cast<CSRangeExpr *>(expr)->MatchType(type, 0)
                             : static_cast<CSLiteral *>(expr)->MatchType(type, 0);
        // A type met again, for example through two visible paths, is skipped so that it is not
        // counted as a second fit.
        if (type == fitting || !fits)
            continue;
        if (fitting)
            return nullptr; // two types fit: ambiguous
        fitting = type;
    }
    return fitting;
}

void ResolveLiteralType(CSSymTable *scope, CSExpr *expr)
{
    // A single untyped literal is typed only when exactly one visible type of that literal fits
    // it.
    if (expr && expr->IsEnumLiteral() && !expr->GetType() && !expr->IsBad())
        if (const CSType *fitting = OnlyFittingLiteralType(scope, expr, expr))
            expr->FinalizeType(fitting);
}

int HaveSameNames(const CSType *subtype, CSExpr *constraint)
{
    // The lookup by printed name has already matched the text, and this adds what the names refer
    // to. Only names, enumeration literals and called subprograms are collected, so numeric
    // literals are compared through the text alone.
    NamedSymbols constraintNames;
    constraint->Iterate(&constraintNames);
    NamedSymbols subtypeNames;
    // Range constraints are numbered from 1, one per dimension; a scalar subtype has exactly one.
    const int dimensions = subtype->IsArrayType()
                               ? static_cast<const CSUCArrayType *>(subtype)->GetNumDimensions()
                               : 1;
    for (int i = 1; i <= dimensions; ++i)
        if (CSExpr *range = subtype->GetRangeConstraint(i))
            range->Iterate(&subtypeNames);
    const CSSymbolArray &a = constraintNames.Symbols();
    const CSSymbolArray &b = subtypeNames.Symbols();
    // Lists of different lengths, or any position holding a different symbol, give 0, so a new
    // subtype is made rather than the found one reused.
    if (a.GetSize() != b.GetSize())
        return 0;
    for (int i = 0; i < a.GetSize(); ++i)
        if (a.GetAt(i) != b.GetAt(i))
            return 0;
    return 1;
}

CSCArrayType *MakeConstrainedSubtype(CSType *array, CSExprArray *ranges, const char *name,
                                     int skipCheck)
{
    // The first range locates the messages. With no ranges, ReportAt falls back to the scanner's
    // line.
    const CSExpr *first = ranges->GetSize() ? ranges->GetAt(0) : nullptr;
    // A mark that is not an array has no array base, and the dynamic_cast gives null. The report
    // reads "is not an unconstrained array type."
    auto *base = dynamic_cast<CSUCArrayType *>(array->GetBaseType());
    bool good = base != nullptr;
    // A constraint on an already constrained array is refused unless skipCheck is set, which only
    // the slice maker does.
    if (!base || (!skipCheck && !array->IsUnConstrained())) {
        ReportAt(MsgArrayConstrainedness, first, array->GetNameStr(), "un");
        good = false;
    } else if (ranges->GetSize() != base->GetNumDimensions()) {
        ReportAt(MsgIndexCount, first, array->GetNameStr(), base->GetNumDimensions(),
                 ranges->GetSize());
        good = false;
    }
    auto *indexSubtypes = new CSTypeArray;
    for (int i = 0; good && i < ranges->GetSize(); ++i) {
        CSExpr *&range = ranges->ElementAt(i);
        // A bad range stops the loop without a message of its own.
        if (range->IsBad()) {
            good = false; // reported where the range was made
            break;
        }
        CSType *indexType = base->GetRangeType(i);
        // Each range is typed against its dimension's index type. It is accepted only when the
        // result is discrete and shares that index type's base.
        range->FinalizeType(indexType);
        const CSType *rangeType = range->GetType();
        if (!rangeType) {
            ReportAt(MsgBadIndexRange, range, array->GetNameStr(), indexType->GetNameStr());
            good = false;
        } else if (!rangeType->IsDiscreteType() ||
                   rangeType->GetBaseType() != indexType->GetBaseType()) {
            ReportAt(MsgIndexTypeMismatch, range, indexType->GetNameStr(), rangeType->GetNameStr());
            good = false;
        } else {
            indexSubtypes->AddConst(rangeType);
        }
    }
    // On failure the ranges are freed with their array, so the caller must not use them again. On
    // success both arrays pass to the new subtype.
    if (!good) {
        delete indexSubtypes;
        delete ranges;
        return nullptr;
    }
    // The mark, not its base, becomes the parent, so a constraint on a subtype keeps that subtype
    // as the immediate base.
    return new CSCArrayType(name, CSCurrentScope, array, base->GetElementType(), indexSubtypes,
                            ranges);
}

CSType *MakeRangeSubtype(CSType *type, CSExpr *range, const char *name)
{
    // The range becomes part of a new subtype only when MakeScalarSubtype returns one; on every
    // other path it is freed at the end.
    range->FinalizeType(type);
    const CSType *rangeType = range->GetType();
    if (!rangeType) {
        MsgAmbiguousRange.PrintExpr(range);
    } else if (rangeType->IsScalarType() && rangeType->GetBaseType() == type->GetBaseType()) {
        if (CSType *subtype = MakeScalarSubtype(type, range, name))
            return subtype;
    } else if (rangeType == type) {
        MsgNotScalar.PrintExpr(range, type->GetNameStr());
    } else {
        MsgRangeTypeMismatch.PrintExpr(range, type->GetNameStr(), rangeType->GetNameStr());
    }
    delete range;
    return nullptr;
}

// --------------------------------------------------------------------- scalar types

void CSParseContext::DeclareEnumerationType(const char *name, CStringArray *literals)
{
    // The array of declared literals is handed to the new enumeration type.
    auto *declared = new CSSymbolArray;
    for (int i = 0; literals && i < literals->GetSize(); ++i) {
        const char *text = Intern(literals->GetAt(i));
        bool repeated = false;
        // Each literal is checked against the earlier ones in the list. A repeat is reported and
        // left out, so `(a, b, a, c)` declares three literals.
        for (int j = 0; j < i && !repeated; ++j)
            repeated = Intern(literals->GetAt(j)) == text;
        if (repeated) {
            ReportAtScanner(MsgRepeatedLiteral, text);
            continue;
        }
        CheckOverloadableRedeclaration(text, 1);
        auto *literal = new CSEnumLiteral(text);
        declared->Add(literal);
        // Character literals, whose text starts with a quote, skip the homograph check.
        if (text[0] != '\'')
            CheckHomographs(literal);
        // The literals enter the region before the type is made, and before the redeclaration
        // check of the type name.
        CSCurrentScope->Add(literal);
    }
    // Only the list of strings is freed; the interned texts it held stay valid.
    delete literals;
    CSType *incomplete = CheckTypeRedeclaration(name);
    Complete(incomplete, new CSEnumType(name, CSCurrentScope, declared));
}

void CSParseContext::DeclareNumericType(const char *name, CSExpr *range)
{
    // The range is finalized first. A null or bad result has been reported already and is freed
    // without a message of its own.
    FinalizeExpression(range, nullptr, 1, 1);
    if (!range || range->IsBad())
        return delete range;
    if (!range->IsLocallyStatic()) {
        MsgNotLocallyStatic.PrintExpr(range);
        return delete range;
    }
    // Universal bounds are converted first, so that the base type read next is one of the two
    // standard types or neither.
    if (range->IsRangeExpr()) {
        // Universal bounds take the standard type of their class.
        static_cast<CSRangeExpr *>(range)->TypeConvert(CSSymTable::RealType);
        static_cast<CSRangeExpr *>(range)->TypeConvert(CSSymTable::IntegerType);
    }
    const CSType *base = range->GetBaseType();
    CSType *made = nullptr;
    // The range's base chooses the class of the new type. A range of, say, an enumeration type
    // reports that it must be universal integer or real.
    if (base == CSSymTable::RealType) {
        CSType *incomplete = CheckTypeRedeclaration(name);
        Complete(incomplete, made = new CSRealType(name, CSCurrentScope, nullptr, range));
    } else if (base == CSSymTable::IntegerType) {
        CSType *incomplete = CheckTypeRedeclaration(name);
        Complete(incomplete, made = new CSIntegerType(name, CSCurrentScope, nullptr, range));
    } else {
        MsgNotUniversal.PrintExpr(range, name);
        delete range;
    }
}

namespace {

// The value of a bound of a physical type's range; 0 after an internal error.
LONGLONG PhysicalBoundValue(const CSExpr *bound, const char *which)
{
    // Only literal bounds carry a value: the range was converted to integer and folded before this
    // is called.
    if (bound && bound->IsPhysicalLiteral())
        return static_cast<const CSPhysicalLit *>(bound)->GetValue();
    if (bound && bound->IsIntegerLiteral())
        return static_cast<const CSIntegerLit *>(bound)->GetValue();
    CSINTERR((std::string("bad ") + which + " expr in physical type").c_str());
    return 0;
}

} // namespace

CSType *CSParseContext::DeclarePhysicalType(const char *name, CSExpr *range)
{
    FinalizeExpression(range, nullptr, 1, 1);
    if (!range || range->IsBad()) {
        delete range;
        return nullptr;
    }
    if (!range->IsLocallyStatic()) {
        MsgNotLocallyStatic.PrintExpr(range);
        delete range;
        return nullptr;
    }
    // Only a range has bounds to read, and anything else is an internal error here.
    if (!range->IsRangeExpr())
        CSINTERR("Must have a range here");
    auto *given = static_cast<CSRangeExpr *>(range);
    given->TypeConvert(CSSymTable::IntegerType);
    // Bounds of two integer types (a constant's and a literal's) left the range untyped,
    // and so unfolded, until here.
    given->EvalStatic();
    const CSType *base = given->GetBaseType();
    // The folded range's base must be an integer or physical type. Any other range is reported and
    // no type is made.
    if (!base || (!base->IsIntegerType() && !base->IsPhysicalType())) {
        MsgPhysicalRange.PrintExpr(range);
        delete range;
        return nullptr;
    }
    // The bounds are rebuilt as physical literals with no type yet, in the same direction and on
    // the same source line as the range given. The original range is then freed.
    auto *left = new CSPhysicalLit(nullptr, PhysicalBoundValue(given->GetLeft(), "left"));
    auto *right = new CSPhysicalLit(nullptr, PhysicalBoundValue(given->GetRight(), "right"));
    auto *bounds = new CSRangeExpr(nullptr, left, right, given->GetDirection());
    bounds->SetSourceLine(given);
    delete range;
    CSType *incomplete = CheckTypeRedeclaration(name);
    auto *type = new CSPhysicalType(name, CSCurrentScope, nullptr, bounds);
    Complete(incomplete, type);
    // The bounds must be typed by the very type they bound, so they are typed only after the type
    // exists.
    bounds->SetType(type);
    left->SetType(type);
    right->SetType(type);
    return type;
}

void CSParseContext::DeclarePhysicalUnit(CSType *type, const char *name, CSExpr *literal)
{
    // A unit declared without a literal, the primary unit, has value 1.
    LONGLONG value = 1;
    if (literal) {
        // A literal that is not physical keeps the value 1; if its base type differs from the
        // unit's type, it is also reported.
        if (literal->IsPhysicalLiteral())
            value = static_cast<CSPhysicalLit *>(literal)->GetValue();
        if (type && literal->GetBaseType() != type)
            MsgWrongUnitType.PrintExpr(literal, type->GetNameStr());
        delete literal;
    }
    // When DeclarePhysicalType failed, type is null or not physical; the unit is then dropped, its
    // literal already freed.
    auto *physical = dynamic_cast<CSPhysicalType *>(type);
    if (!physical)
        return;
    CheckRedeclaration(name);
    auto *unit = new CSUnitName(name, physical->GetSize(), value);
    physical->AddUnit(unit);
    CSCurrentScope->Add(unit);
}

// ---------------------------------------------------------------------------- arrays

namespace {

// An array's element subtype that an array cannot hold (LRM 93 3.2.1, 3.4): an incomplete
// type, an unconstrained array, a file type: reported, true.
bool RefusedAsArrayElement(const CSType *element)
{
    // The checks are tried in order, so an incomplete element is reported only as incomplete. The
    // empty string makes the constrainedness message read "is not an constrained array type."
    if (element->IsIncompleteType())
        ReportAtScanner(MsgIncompleteHere);
    else if (element->IsUnConstrained())
        ReportAtScanner(MsgArrayConstrainedness, element->GetNameStr(), "");
    else if (element->HasFileType())
        ReportAtScanner(MsgFileElement, element->GetNameStr());
    else
        return false;
    return true;
}

} // namespace

void CSParseContext::DeclareConstrainedArrayType(const char *name, CSExpr *constraint,
                                                 CSType *element)
{
    // A refused element, or a missing constraint or element, declares nothing, and an incomplete
    // type of this name stays incomplete.
    if (!constraint || !element || RefusedAsArrayElement(element))
        return delete constraint;
    FinalizeExpression(constraint, nullptr, 1, 1);
    if (constraint->IsBad())
        return delete constraint;
    // The redeclaration check comes only once the constraint is known to be good.
    CSType *incomplete = CheckTypeRedeclaration(name);
    // The ranges are used after the constraint is freed, so they are taken out of it first.
    CSExprArray *ranges = static_cast<CSIndexConstraint *>(constraint)->ConsumeIndices();
    delete constraint;
    auto *indexSubtypes = new CSTypeArray;
    bool good = ranges != nullptr;
    for (int i = 0; good && i < ranges->GetSize(); ++i) {
        CSExpr *range = ranges->GetAt(i);
        // A range whose bounds are all enumeration literals gets its type here, when exactly one
        // visible type fits it.
        ResolveRangeType(CSCurrentScope, range);
        const CSType *type = range->GetType();
        if (range->IsBad()) {
            good = false; // reported where the range was made
        } else if (!type) {
            MsgAmbiguousRange.PrintExpr(range);
            good = false;
        } else if (!type->IsDiscreteType()) {
            MsgNotDiscrete.PrintExpr(range, type->GetNameStr());
            good = false;
        } else {
            indexSubtypes->AddConst(type);
        }
    }
    if (!good) {
        delete indexSubtypes;
        delete ranges;
        return;
    }
    // A null parent makes this a new base type, unlike the subtypes that MakeConstrainedSubtype
    // makes from a mark.
    Complete(incomplete,
             new CSCArrayType(name, CSCurrentScope, nullptr, element, indexSubtypes, ranges));
}

void CSParseContext::DeclareUnconstrainedArrayType(const char *name, CSTypeArray *indexTypes,
                                                   CSType *element)
{
    if (!indexTypes || !element || RefusedAsArrayElement(element)) {
        delete indexTypes;
        return;
    }
    CSType *incomplete = CheckTypeRedeclaration(name);
    // A non-discrete index type is reported, but the array type is still declared.
    for (int i = 0; i < indexTypes->GetSize(); ++i)
        CheckDiscreteType(indexTypes->GetAt(i));
    Complete(incomplete, new CSUCArrayType(name, CSCurrentScope, nullptr, element, indexTypes));
}

// --------------------------------------------------------------- access and file types

CSType *CSParseContext::DeclareAccessType(const char *name, CSType *designated)
{
    if (!designated)
        return nullptr;
    if (designated->IsFileType()) {
        ReportAtScanner(MsgAccessToFile, designated->GetNameStr());
        return nullptr;
    }
    // A type that designates itself by name, as in `type T is access T`, is refused before any
    // redeclaration check.
    if (std::strcmp(designated->GetNameStr(), name) == 0) {
        ReportAtScanner(MsgCircularAccess, name);
        return nullptr;
    }
    CSType *incomplete = CheckTypeRedeclaration(name);
    auto *access = new CSAccessType(name, CSCurrentScope, nullptr, designated);
    // When an incomplete type is designated, the access type's reference is recorded on the
    // incomplete type.
    if (designated->IsIncompleteType())
        static_cast<CSIncompleteType *>(designated)->AddRef(access->GetAccessTypeRef());
    Complete(incomplete, access);
    return access;
}

void CSParseContext::DeclareFileType(const char *name, CSType *type)
{
    if (!type)
        return;
    // The first reason found is named: FILE before INCOMPLETE before ACCESS. The type's name is
    // printed twice by the message.
    const char *reason = type->HasFileType()        ? "FILE"
                         : type->IsIncompleteType() ? "INCOMPLETE"
                         : type->HasAccessType()    ? "ACCESS"
                                                    : nullptr;
    if (reason) {
        ReportAtScanner(MsgFileOfBadType, type->GetNameStr(), type->GetNameStr(), reason);
        return;
    }
    if (type->IsArrayType() && static_cast<CSUCArrayType *>(type)->GetNumDimensions() != 1) {
        ReportAtScanner(MsgFileOfMultiDim);
        return;
    }
    // An incomplete declaration of this name cannot be completed by a file type, so it is reported
    // and no file type is made.
    if (CheckTypeRedeclaration(name)) {
        ReportAtScanner(MsgIncompleteAsFile, name);
        return;
    }
    new CSFileType(name, CSCurrentScope, nullptr, type);
}

// ---------------------------------------------------------------------------- records

CSRecordType *CSParseContext::BeginRecordType(const char *name)
{
    // The name is checked in the enclosing region before the record's own region is opened. The
    // fields declared afterwards go into that new region.
    CSType *incomplete = CheckTypeRedeclaration(name);
    auto *record = new CSRecordType(name, CSCurrentScope, nullptr);
    OpenScope();
    Complete(incomplete, record);
    return record;
}

void CSParseContext::DeclareRecordElements(CSRecordType *record, CStringArray *identifiers,
                                           CSType *type)
{
    // One failing check refuses every identifier of the declaration, and the identifiers are still
    // freed at the end.
    if (record && type && type->IsIncompleteType()) {
        ReportAtScanner(MsgIncompleteField, type->GetNameStr());
    } else if (record && type && type->IsUnConstrained()) {
        ReportAtScanner(MsgUnconstrainedObject, type->GetNameStr());
    } else if (record && type && type->HasFileType()) {
        ReportAtScanner(MsgFileElement, type->GetNameStr());
    } else if (record && type) {
        for (int i = 0; identifiers && i < identifiers->GetSize(); ++i) {
            const char *name = Intern(identifiers->GetAt(i));
            // A field of the record's own type is refused. Since the type is the same on every
            // pass, every identifier of such a declaration is reported.
            if (type == record) {
                ReportAtScanner(MsgRecursiveField, name);
                continue;
            }
            CheckRedeclaration(name);
            auto *field = new CSRecordField(name, type);
            record->AddField(field);
            CSCurrentScope->Add(field);
        }
    }
    delete identifiers;
}

// ------------------------------------------------------------------ subtype indications

CSType *CSParseContext::MakeSubtypeIndication(CSType *mark, CSExpr *constraint, const char *name,
                                              CSSymbol *candidates)
{
    // Without a mark, the constraint is freed and null returned. Every other failure returns the
    // mark, so parsing can go on with it.
    if (!mark) {
        delete constraint;
        return nullptr;
    }
    // An incomplete type may be used bare, but not named in a subtype declaration or constrained.
    if (mark->IsIncompleteType() && (name || constraint)) {
        ReportAt(MsgIncompleteHere, constraint);
        delete constraint;
        return mark;
    }
    // A resolved composite is reported, yet the indication is still made.
    if ((mark->IsArrayType() || mark->IsRecordType()) && candidates)
        ReportAtScanner(MsgCompositeResolved);
    if (constraint) {
        if (!mark->IsScalarType() && !mark->IsArrayType()) {
            // An Abort ends the run: nothing may be left to it.
            delete constraint;
            ReportAtScanner(MsgConstraintUnsupported, UnconstrainableKind(mark),
                            mark->GetNameStr());
            return mark;
        }
        // A constraint already flagged bad is not finalized again. Finalizing can flag it, so it
        // is tested once more.
        if (!constraint->IsBad())
            FinalizeExpression(constraint, nullptr, 1, 1);
        if (constraint->IsBad()) {
            delete constraint;
            return mark;
        }
        CSType *incomplete = nullptr;
        std::string anonymous;
        // A named subtype completes any incomplete type of that name. An anonymous one is looked
        // up under its printed name and reused when found.
        if (name) {
            incomplete = CheckTypeRedeclaration(name);
        } else {
            anonymous = AnonymousSubtypeName(mark, constraint);
            name = Intern(anonymous.c_str());
            // A resolved indication makes a subtype of its own: the resolution function is
            // set on the subtype made here.
            CSLookupResult found = candidates ? CSLookupResult() : CSCurrentScope->Lookup(name, 1);
            if (found && found->IsType() &&
                IsMadeFromMark(static_cast<CSType *>(found.Get()), mark) &&
                HaveSameNames(static_cast<CSType *>(found.Get()), constraint)) {
                delete constraint;
                return static_cast<CSType *>(found.Get());
            }
        }
        CSType *made = nullptr;
        // Anything that is neither a range nor an attribute, such as T'RANGE, is taken as an index
        // constraint.
        if (!constraint->IsRangeExpr() && !constraint->IsAttrExpr()) {
            CSExprArray *ranges = static_cast<CSIndexConstraint *>(constraint)->ConsumeIndices();
            delete constraint;
            made = ranges ? MakeConstrainedSubtype(mark, ranges, name, 0) : nullptr;
        } else {
            made = MakeRangeSubtype(mark, constraint, name);
        }
        Complete(incomplete, made);
        return made ? made : mark;
    }
    // With no constraint, no name and no resolution function, the mark itself is the subtype.
    if (!name && !candidates)
        return mark;
    CSType *copy = mark->DupType();
    // The copy is a subtype of mark and starts with the mark's resolution function.
    copy->SetBaseType(mark, mark->GetResolutionFunc());
    if (name) {
        copy->SetName(name);
    } else {
        // For example, candidates named resolved and mark std_ulogic give the name "resolved
        // std_ulogic". Because of the space, no identifier can equal it.
        const std::string resolved =
            std::string(candidates->GetNameStr()) + " " + mark->GetNameStr();
        copy->SetName(resolved.c_str());
    }
    CSCurrentScope->Add(copy);
    return copy;
}

void CSParseContext::SetResolutionFunction(CSType *type, CSSymbol *candidates)
{
    if (!candidates)
        return;
    // A file or access type cannot be resolved. A null type skips the message but still frees the
    // candidate set.
    if (!type || type->IsFileType() || type->IsAccessType()) {
        if (type)
            ReportAtScanner(MsgResolvedAccessOrFile);
        // An overloaded set is freed on every exit from this method; a single candidate is not
        // freed.
        if (candidates->IsOverloadedSymbol())
            delete candidates;
        return;
    }
    CSSymbol *chosen = nullptr;
    int fitting = 0;
    auto check = [&](CSSymbol *candidate) {
        if (FitsResolution(candidate, type)) {
            ++fitting;
            chosen = candidate;
        }
    };
    if (candidates->IsOverloadedSymbol()) {
        auto *set = static_cast<CSOverloadedSymbol *>(candidates);
        // The order of the walk does not matter: a function is set only when exactly one candidate
        // fits.
        for (int i = set->GetSize() - 1; i >= 0; --i)
            check(set->GetAt(i));
    } else {
        check(candidates);
    }
    // A single fit that is impure is reported and not set. With zero or several fits the count is
    // printed, for example "2 functions match".
    if (fitting == 1 && static_cast<const CSProcedureName *>(chosen)->IsImpure())
        ReportAtScanner(MsgImpureResolution, chosen->GetNameStr());
    else if (fitting == 1)
        type->SetResolutionFunc(chosen);
    else
        ReportAtScanner(MsgResolutionCount, candidates->GetNameStr(), fitting);
    if (candidates->IsOverloadedSymbol())
        delete candidates;
}

void CSParseContext::ReportBadResolutionFunction(const char *name)
{
    // A name hidden by conflicting use clauses gets that conflict's message instead of this one.
    if (!ReportUseClauseConflict(name))
        ReportAtScanner(MsgNotResolution, name);
}

CSExpr *CSParseContext::MakeRangeFromTypeMark(CSType *mark)
{
    // A copy of the mark's first range, typed as the mark, is returned, so the mark's own range is
    // never shared.
    if (mark && mark->IsDiscreteType() && mark->GetRangeConstraint(1)) {
        CSExpr *range = mark->GetRangeConstraint(1)->Dup();
        range->FinalizeType(mark);
        return range;
    }
    // A discrete mark without a range constraint is reported as well. A null mark gets no message.
    if (mark)
        ReportAtScanner(MsgNotDiscrete, mark->GetNameStr());
    // A range flagged bad, with no bounds, is returned instead of null, so callers always get an
    // expression.
    auto *empty = new CSRangeExpr(nullptr, nullptr, nullptr, CSRangeTo);
    empty->MakeBad();
    return empty;
}

void CSParseContext::CheckDiscreteType(const CSType *type)
{
    // A null type has been reported already where it was made, so nothing more is said here.
    if (type && !type->IsDiscreteType())
        ReportAtScanner(MsgNotDiscrete, type->GetNameStr());
}

CSSymTable *CSParseContext::OpenScope()
{
    // The new region's parent is the current region. It is registered as a child and becomes
    // current, and PopChild on it returns to the parent, as EndSubprogram and EndComponent do.
    auto *scope = new CSSymTable(CSCurrentScope, nullptr);
    CSCurrentScope->AddChild(scope);
    CSCurrentScope = scope;
    return scope;
}
