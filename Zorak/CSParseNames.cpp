// Attribute names of named prefixes (LRM 93 6.6, 14.1), the implicit signals of 'DELAYED,
// 'STABLE, 'QUIET and 'TRANSACTION, and the prefixes written with a signature.
#include <string>

#include "Common/CSStringHash.h"

#include "Expressions/CSAttrExpr.h"
#include "Expressions/CSFunctionCall.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSQualifiedExpr.h"
#include "Expressions/CSSignalAttrScanner.h"
#include "Expressions/CSWaveExpr.h"
#include "VhdlBase/CSAttrStore.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlBase/CSExternUnit.h"
#include "VhdlBase/CSOverloadedSymbol.h"
#include "VhdlBase/CSPackage.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlStmt/CSProcess.h"
#include "VhdlStmt/CSSignalAssignment.h"
#include "VhdlTypes/CSAccessType.h"
#include "VhdlTypes/CSAttrName.h"
#include "VhdlTypes/CSEnumLiteral.h"
#include "VhdlTypes/CSEnumType.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "Zorak/CSAttrMessages.h"
#include "Zorak/CSParseContext.h"
#include "Zorak/CSParseValue.h"
#include "Zorak/CSParserEngine.h"

const CSError MsgAttrPrefixKind(CSErr_Error, "CSVHDL0108",
                                "Attribute '%s is legal for %s identifiers only");
const CSError MsgAttrNeedsArgument(CSErr_Error, "CSVHDL0109", "Attribute '%s requires an argument");
const CSError MsgAttrNoArgument(CSErr_Error, "CSVHDL0110",
                                "Attribute '%s does not accept an argument");
const CSError MsgAttrBaseAlone(CSErr_Error, "CSVHDL0111",
                               "Attribute 'BASE is legal only as a prefix of another attribute");
const CSError MsgAttrDimensionKind(CSErr_Error, "CSVHDL0112",
                                   "Argument for the array attribute must be locally static "
                                   "integer");
const CSError MsgAttrDimensionRange(CSErr_Error, "CSVHDL0113",
                                    "Argument %d for the array attribute for ARRAY '%s' is not "
                                    "between 1 and %d");
const CSError MsgAttrTimeArgument(CSErr_Error, "CSVHDL0114",
                                  "Argument for the simulation attribute must be a static "
                                  "non-negative time");
const CSError MsgAttrPrefixType(CSErr_Error, "CSVHDL0115",
                                "Prefix of attribute '%s' must be a %s type");
const CSError MsgAttrArgumentType(CSErr_Error, "CSVHDL0116",
                                  "Argument of attribute '%s' for '%s' must be of '%s' type");
const CSError MsgAttrForeign(CSErr_Error, "CSVHDL0219", "Attribute 'FORIEGN not supported");
const CSError MsgAttrDriving(CSErr_Error, "CSVHDL0221",
                             "Attributes 'DRIVING/'DRIVING_VALUE not supported");

const CSError MsgSignatureNotSubprogram(CSErr_Error, "CSVHDL0101",
                                        "Invalid signature. '%s' is not a subprogram or an "
                                        "enumeration literal");
const CSError MsgLiteralNeedsSignature(CSErr_Error, "CSVHDL0102",
                                       "A signature must follow an enumeration literal '%s'");
const CSError MsgLiteralSignature(CSErr_Error, "CSVHDL0103",
                                  "Signature given for enumeration literal '%s' does not match");
const CSError MsgSignatureMatches(CSErr_Error, "CSVHDL0104",
                                  "Signature matched %d visible subprogram/enum-literal '%s'");

namespace {

const CSError MsgSignaturePrefix(CSErr_Error, "CSVHDL0100",
                                 "A slice/selected/indexed/attribute name is not valid for an "
                                 "attribute prefix here");
const CSError MsgOperatorNeedsSignature(CSErr_Error, "CSVHDL0106",
                                        "An operator string must be supplied a signature to make "
                                        "an attribute reference");
const CSError MsgOperatorSignature(CSErr_Error, "CSVHDL0107",
                                   "Could not find overloaded operator %s for the given signature");
const CSError MsgUndeclaredAttribute(CSErr_Error, "CSVHDL0204", "Undeclared attribute '%s'");
const CSError MsgNoAttributeValue(CSErr_Error, "CSVHDL0205",
                                  "Attribute '%s' for '%s' does not exist");
const CSError MsgOtherUnitPath(CSErr_Error, "CSVHDL0332",
                               "Attribute '%s of design unit '%s' not supported: its prefix may "
                               "name a package, or the entity or architecture being analysed");
const CSError MsgDelayedOutside(CSErr_Error, "CSVHDL0220",
                                "Attribute 'DELAYED not allowed outside of an entity/architecture");
const CSError MsgSignalParameter(CSErr_Error, "CSVHDL0264",
                                 "Signal '%s' is a subprogram parameter. Attribute '%s not allowed "
                                 "for it.");
const CSError MsgOutPortAttribute(CSErr_Error, "CSVHDL0282",
                                  "Attribute '%s' is not allowed on a port '%s' with mode OUT.");

const char *const kTypePrefixes = "TYPE/VARIABLE/SIGNAL";
const char *const kSignalPrefixes = "SIGNAL/PORT";

// The erroneous attribute expression that stands for one that could not be built.
CSExpr *BadAttribute(const CSType *type, CSSymbol *target, CSAttrEnum attribute, CSExpr *argument)
{
    // The argument, when given, goes into the bad expression rather than being deleted, so a
    // caller hands over its argument either way and the returned node owns it.
    auto *bad = new CSAttrExpr(type, target, attribute, argument);
    bad->MakeBad();
    return bad;
}

const CSType *BaseOf(const CSType *type)
{
    // A null type yields null, so callers can chain BaseOf on a type that may be missing without
    // checking it first.
    return type ? type->GetBaseType() : nullptr;
}

bool IsDiscreteOrPhysical(const CSType *type)
{
    // A null type counts as neither, so a prefix or argument whose type is missing fails this
    // check rather than passing it.
    return type && (type->IsDiscreteType() || type->IsPhysicalType());
}

// What a type attribute takes and gives (LRM 93 14.1), T being the prefix type.
enum class AttrArg { kNone, kBaseOfPrefix, kString, kAnyInteger };
// kPrefix yields T itself and kBaseOfPrefix yields its base type; the other values yield fixed
// standard types from CSSymTable, which TypeAttrResult picks.
enum class AttrResult { kPrefix, kBaseOfPrefix, kBoolean, kString, kInteger };
// One row per type attribute. MakeTypeAttribute uses discrete to choose its prefix check, and
// TypeAttrArgumentFits and TypeAttrResult use the argument and result kinds.
struct TypeAttrRule {
    bool discrete; // the prefix must be discrete or physical, else only scalar
    AttrArg argument;
    AttrResult result;
};

// Indexed by attribute number, 'LEFT (1) to 'RIGHTOF (13).
const TypeAttrRule kTypeAttrRules[] = {
    {false, AttrArg::kNone, AttrResult::kPrefix},              // base: never used here
    {false, AttrArg::kNone, AttrResult::kPrefix},              // left
    {false, AttrArg::kNone, AttrResult::kPrefix},              // right
    {false, AttrArg::kNone, AttrResult::kPrefix},              // high
    {false, AttrArg::kNone, AttrResult::kPrefix},              // low
    {false, AttrArg::kNone, AttrResult::kBoolean},             // ascending
    {false, AttrArg::kBaseOfPrefix, AttrResult::kString},      // image
    {false, AttrArg::kString, AttrResult::kBaseOfPrefix},      // value
    {true, AttrArg::kBaseOfPrefix, AttrResult::kInteger},      // pos
    {true, AttrArg::kAnyInteger, AttrResult::kBaseOfPrefix},   // val
    {true, AttrArg::kBaseOfPrefix, AttrResult::kBaseOfPrefix}, // succ
    {true, AttrArg::kBaseOfPrefix, AttrResult::kBaseOfPrefix}, // pred
    {true, AttrArg::kBaseOfPrefix, AttrResult::kBaseOfPrefix}, // leftof
    {true, AttrArg::kBaseOfPrefix, AttrResult::kBaseOfPrefix}, // rightof
};
// The table is indexed by attribute number, so its length must equal CSAttrRightOf + 1. Adding a
// type attribute without a row fails to compile rather than reading past the end.
static_assert(sizeof(kTypeAttrRules) / sizeof(kTypeAttrRules[0]) == CSAttrRightOf + 1,
              "one rule for each type attribute");

// For example, 'POS of a subtype of INTEGER gives IntegerType, 'SUCC gives INTEGER's base type and
// 'IMAGE gives StringType.
const CSType *TypeAttrResult(AttrResult result, const CSType *prefixType)
{
    switch (result) {
    case AttrResult::kPrefix:
        return prefixType;
    case AttrResult::kBaseOfPrefix:
        return BaseOf(prefixType);
    case AttrResult::kBoolean:
        return CSSymTable::BooleanType;
    case AttrResult::kString:
        return CSSymTable::StringType;
    case AttrResult::kInteger:
        return CSSymTable::IntegerType;
    }
    // Reached only for a value outside the enumeration.
    return nullptr;
}

// Whether the argument of a type attribute has the type the attribute asks for; reports it.
bool TypeAttrArgumentFits(const TypeAttrRule &rule, const char *text, const CSType *prefixType,
                          CSExpr *&argument)
{
    // The argument is dereferenced here, so it must be non-null. MakeTypeAttribute calls this only
    // with an argument that is present and not already bad.
    const CSType *argType = argument->GetType();
    switch (rule.argument) {
    case AttrArg::kNone:
        return true;
    case AttrArg::kAnyInteger:
        if (argType && argType->IsIntegerType())
            return true;
        // An integer-typed argument is accepted as it stands, without being finalized against any
        // type. The report names the prefix type as the second %s.
        MsgAttrArgumentType.PrintExpr(argument, text, prefixType->GetNameStr(), "any integer");
        return false;
    case AttrArg::kBaseOfPrefix:
    case AttrArg::kString: {
        const CSType *wanted =
            rule.argument == AttrArg::kString ? CSSymTable::StringType : BaseOf(prefixType);
        // Finalizing can replace the expression, which is why the argument is passed by reference
        // and the caller's pointer is updated.
        TheParseContext.FinalizeExpression(argument, wanted, 1, 1);
        // An argument that finalizing marked bad was reported there, so false is returned without
        // a second message. Otherwise the base types must agree: 'IMAGE of a subtype of INTEGER
        // accepts any INTEGER-based value.
        if (argument->IsBad() || BaseOf(argument->GetType()) == BaseOf(wanted))
            return !argument->IsBad();
        MsgAttrArgumentType.PrintExpr(argument, text, prefixType->GetNameStr(),
                                      wanted->GetNameStr());
        return false;
    }
    }
    return false;
}

CSExpr *MakeTypeAttribute(CSSymbol *prefix, CSAttrEnum attribute, CSExpr *argument)
{
    const char *text = CSAttr::AttrToString(attribute);
    // A type prefix is used as it is, and an object name contributes its type. Any other symbol
    // leaves the type null and is reported below.
    const CSType *prefixType = prefix->IsType()   ? static_cast<CSType *>(prefix)
                               : prefix->IsName() ? static_cast<CSName *>(prefix)->GetType()
                                                  : nullptr;
    if (!prefixType) {
        ReportAtScanner(MsgAttrPrefixKind, text, kTypePrefixes);
        return BadAttribute(nullptr, prefix, attribute, argument);
    }
    // CSAttrExpr takes a non-const target, so the const is cast away here.
    auto *target = const_cast<CSType *>(prefixType);
    // The row is chosen by the attribute's number, so that number must fall within the table's
    // range.
    const TypeAttrRule &rule = kTypeAttrRules[attribute];
    const CSType *result = TypeAttrResult(rule.result, prefixType);
    // The expression is still built with its result type, so later checks see a typed, bad
    // expression rather than a null one.
    if (CSAttr::ArgNeeded(attribute) && !argument) {
        ReportAtScanner(MsgAttrNeedsArgument, text);
        return BadAttribute(result, target, attribute, nullptr);
    }
    // A surplus argument is deleted here, not stored in the bad expression.
    if (!CSAttr::ArgNeeded(attribute) && argument) {
        ReportAtScanner(MsgAttrNoArgument, text);
        delete argument;
        return BadAttribute(result, target, attribute, nullptr);
    }
    bool fits = true;
    // Discrete rows need a discrete or physical prefix, and the others need any scalar: 'LEFT of
    // REAL passes, 'POS of REAL is reported. The argument is checked only when the prefix has
    // passed.
    if (rule.discrete ? !IsDiscreteOrPhysical(prefixType) : !prefixType->IsScalarType()) {
        ReportAtScanner(MsgAttrPrefixType, text, rule.discrete ? "discrete or physical" : "scalar");
        fits = false;
    } else if (argument && !argument->IsBad()) {
        fits = TypeAttrArgumentFits(rule, text, prefixType, argument);
    }
    // Even an ill-fitting argument becomes part of the expression, which is then marked bad, so it
    // is never leaked or deleted twice.
    auto *expr = new CSAttrExpr(result, target, attribute, argument);
    if (!fits)
        expr->MakeBad();
    return expr;
}

// The array type a named prefix of an array attribute stands for; null when none.
const CSUCArrayType *PrefixArrayType(CSSymbol *prefix)
{
    // An object of an access type stands for the array it designates, so A'LENGTH works through an
    // access value to an array.
    if (prefix->IsName()) {
        const CSType *type = static_cast<CSName *>(prefix)->GetType();
        if (type && type->IsAccessType())
            type = static_cast<const CSAccessType *>(type)->GetAccessType();
        if (type && type->IsArrayType())
            return static_cast<const CSUCArrayType *>(type);
    }
    // A type prefix counts only when it is a constrained array type, since an unconstrained one
    // has no bounds to read.
    if (prefix->IsType() && static_cast<CSType *>(prefix)->IsArrayType() &&
        static_cast<CSType *>(prefix)->IsConstrained())
        return static_cast<const CSUCArrayType *>(static_cast<CSType *>(prefix));
    return nullptr;
}

CSExpr *MakeArrayAttribute(CSSymbol *prefix, CSAttrEnum attribute, CSExpr *argument)
{
    const char *text = CSAttr::AttrToString(attribute);
    const CSUCArrayType *array = PrefixArrayType(prefix);
    if (!array) {
        // Attributes numbered up to 'ASCENDING also accept other prefixes, so their message lists
        // more kinds than the 'LENGTH/'RANGE style message.
        ReportAtScanner(MsgAttrPrefixKind, text,
                        attribute <= CSAttrAscending
                            ? "a constrained ARRAY TYPE, a scalar TYPE or ARRAY"
                            : "constrained ARRAY");
        return BadAttribute(nullptr, prefix, attribute, argument);
    }
    TheParseContext.FinalizeExpression(argument, CSSymTable::IntegerType, 1, 1);
    int dimension = 1;
    // Only an integer literal selects a dimension. For a two-dimensional array, A'LEFT(3) is
    // reported and falls back to dimension 1.
    if (argument && argument->IsIntegerLiteral()) {
        dimension = static_cast<CSIntegerLit *>(argument)->GetValue();
        if (dimension < 1 || dimension > array->GetNumDimensions()) {
            MsgAttrDimensionRange.PrintExpr(argument, dimension, prefix->GetNameStr(),
                                            array->GetNumDimensions());
            dimension = 1;
        }
    } else if (argument && !argument->IsBad()) {
        MsgAttrDimensionKind.PrintExpr(argument);
    }
    // Dimension 1 is the default; any other argument left is a valid dimension literal.
    if (dimension == 1) {
        // A null argument is deleted harmlessly, so this also covers the case where no argument
        // was written.
        delete argument;
        argument = nullptr;
    }
    // 'LENGTH gives INTEGER and 'ASCENDING gives BOOLEAN. The rest take the index range type of
    // the chosen dimension, counted from zero: dimension 2 reads GetRangeType(1).
    const CSType *result = attribute == CSAttrLength      ? CSSymTable::IntegerType
                           : attribute == CSAttrAscending ? CSSymTable::BooleanType
                                                          : array->GetRangeType(dimension - 1);
    return new CSAttrExpr(result, prefix, attribute, argument);
}

CSExpr *MakeSignalAttribute(CSSymbol *prefix, CSAttrEnum attribute, CSExpr *argument)
{
    const char *text = CSAttr::AttrToString(attribute);
    // Only a signal symbol is accepted. Any other prefix gets a bad expression that keeps the
    // prefix and argument.
    if (!prefix->IsSignal()) {
        ReportAtScanner(MsgAttrPrefixKind, text, kSignalPrefixes);
        return BadAttribute(nullptr, prefix, attribute, argument);
    }
    auto *signal = static_cast<CSName *>(prefix);
    // Only these three attributes take a time. CheckSignalAttrTime always returns a time,
    // substituting 0 for a missing or unfit one.
    if (attribute == CSAttrDelayed || attribute == CSAttrStable || attribute == CSAttrQuiet) {
        argument = CheckSignalAttrTime(argument);
    } else if (argument) {
        MsgAttrNoArgument.PrintExpr(argument, text);
        delete argument;
        argument = nullptr;
    }
    // The prefix expression is null here, so the named signal itself is marked.
    MarkSignalAttrPrefix(attribute, signal, nullptr);
    // The fresh name expression becomes the implicit signal's prefix, or is deleted when that
    // signal already exists.
    if (CSAttr::IsSignalAttr(attribute))
        return MakeImplicitSignalAttr(attribute, signal, new CSNameExpr(signal), argument);
    // 'DRIVING and 'DRIVING_VALUE are reported, but an expression of their type is still returned.
    if (attribute == CSAttrDriving || attribute == CSAttrDrivingValue)
        ReportAtScanner(MsgAttrDriving);
    return new CSAttrExpr(SignalAttrType(attribute, signal->GetType()), prefix, attribute,
                          argument);
}

// A path attribute whose value the analyser knows: a STRING literal of the text.
CSExpr *MakeStringAttribute(const char *text)
{
    // A null text becomes an empty literal, so a nameless prefix still yields a STRING value.
    return TheParseContext.MakeStringLiteral(NewTokenText(text ? text : ""), 0,
                                             CSSymTable::StringType);
}

// The name of a design unit other than the one being analysed (a package or an entity made
// visible by a use clause or named by an expanded name). A unit's own name symbols are owned
// by its root region, and have no id that another unit's archive could refer to them by.
bool IsOtherUnitsName(const CSSymbol *prefix)
{
    // This needs a current unit: with none, no name counts as another unit's.
    return prefix->IsDesignUnit() && CSCurrentUnit &&
           prefix->GetSymOwner() != CSCurrentUnit->GetSymbolTable();
}

// The package that another unit's name names; null when that unit is no package.
const CSPackage *NamedPackage(const CSSymbol *prefix)
{
    // The external units are searched from the last to the first, and the first package whose
    // symbol is the prefix is returned.
    for (int i = CSCurrentUnit->GetNumExternUnits() - 1; i >= 0; --i) {
        const CSDesignUnit *unit = CSCurrentUnit->GetExtUnit(i)->GetDesignUnit();
        if (unit && unit->GetSymbol() == prefix && unit->GetType() == CSUnitPackage)
            return static_cast<const CSPackage *>(unit);
    }
    return nullptr;
}

CSExpr *MakePathAttribute(CSSymbol *prefix, CSAttrEnum attribute, CSExpr *argument)
{
    // Path attributes take no argument; one that was written is reported and deleted.
    if (argument) {
        MsgAttrNoArgument.PrintExpr(argument, CSAttr::AttrToString(attribute));
        delete argument;
    }
    // 'SIMPLE_NAME depends only on the name, so its STRING value is made now.
    if (attribute == CSAttrSimpleName)
        return MakeStringAttribute(prefix->GetNameStr());
    // Another unit's name goes into no archive: the path of a package lies in no instance
    // and is known now; another entity's would be that of some instance of it.
    if (IsOtherUnitsName(prefix)) {
        if (const CSPackage *package = NamedPackage(prefix))
            return MakeStringAttribute(package->GetPathLabel().c_str());
        ReportAtScanner(MsgOtherUnitPath, CSAttr::AttrToString(attribute), prefix->GetNameStr());
        // Another entity's path depends on which instance is meant, so the reference is refused
        // with a bad expression that has neither target nor argument.
        return BadAttribute(nullptr, nullptr, attribute, nullptr);
    }
    // The path of a name of the current unit is left to elaboration; the expression keeps the
    // prefix.
    return new CSAttrExpr(CSSymTable::StringType, prefix, attribute, nullptr);
}

CSExpr *MakeUserAttribute(CSSymbol *prefix, CSSymbol *attribute, CSExpr *argument)
{
    // A user-defined attribute takes no argument here; one that was written is reported and
    // deleted.
    if (argument) {
        MsgAttrNoArgument.PrintExpr(argument, attribute->GetNameStr());
        delete argument;
    }
    // The value comes from the attribute specification stored on the prefix. A missing store or
    // missing value is reported below.
    const CSAttrStore *store = prefix->GetAttr(static_cast<CSAttrName *>(attribute));
    if (store && store->GetValue()) {
        // LRM 93 6.6: the value is of the attribute's type, whatever else its literals could
        // be; qualified, it keeps that type where an overloaded operator meets it.
        CSExpr *value = store->GetValue()->Dup();
        const CSType *type = static_cast<CSAttrName *>(attribute)->GetType();
        // An attribute name without a type returns the copied value unqualified.
        if (!type)
            return value;
        auto *qualified = new CSQualifiedExpr(type, value);
        // The source line is copied so that later messages point at the value's position.
        qualified->SetSourceLine(value);
        return qualified;
    }
    ReportAtScanner(MsgNoAttributeValue, attribute->GetNameStr(), prefix->GetNameStr());
    return BadAttribute(nullptr, prefix, CSAttrOther, nullptr);
}

// The region that holds the implicit signals of a signal: its own region when that is of
// the unit being analysed, else the unit's root region.
CSSymTable *ImplicitSignalRegion(const CSName *signal)
{
    // rootOf climbs parent links to the outermost region; a null region stays null.
    auto rootOf = [](CSSymTable *region) {
        while (region && region->GetParent())
            region = region->GetParent();
        return region;
    };
    CSSymTable *root = rootOf(CSCurrentScope);
    CSSymTable *own = signal->GetSymOwner();
    // A signal declared in a package that another unit uses has its region under another root, so
    // its implicit signals go to the current unit's root region instead.
    return own && rootOf(own) == root ? own : root;
}

bool IsEntityOrArchitecture(const CSDesignUnit *unit)
{
    // A null unit counts as neither.
    return unit && (unit->GetType() == CSUnitEntity || unit->GetType() == CSUnitArchitecture);
}

// The process that drives a 'DELAYED signal (LRM 93 14.1): sensitive to the prefix, it
// assigns the prefix to the signal with transport delay after the time.
void AddDelayedProcess(CSImplicitSignal *delayed, const CSExpr *prefix, const CSExpr *time)
{
    // The sensitivity list holds a copy of the prefix, and the scanner marks the signals named
    // there as read by a sensitivity list.
    auto *sensitivity = new CSExprArray;
    sensitivity->Add(prefix->Dup());
    CSSignalAttrScanner(CSScanSensitive, nullptr).ScanExprArray(sensitivity);
    auto *waveform = new CSExprArray;
    // The waveform assigns another copy of the prefix after the time; a null time writes no after
    // clause.
    waveform->Add(new CSWaveExpr(prefix->Dup(), time ? time->Dup() : nullptr));
    auto *assignment = new CSSignalAssignment(new CSNameExpr(delayed), waveform);
    // Transport delay passes every change on unchanged.
    assignment->SetDelayMechanism(CSDelayTransport);
    auto *process = new CSProcess(sensitivity, new CSStatementArray(assignment));
    // The caller only calls this when IsEntityOrArchitecture holds for the current unit. The
    // statement list is created on first use.
    auto *unit = static_cast<CSEntity *>(CSCurrentUnit);
    if (!unit->GetStatements())
        unit->SetStatements(new CSStatementArray);
    unit->GetStatements()->Add(process);
}

bool IsZeroTime(const CSExpr *time)
{
    // Only a physical literal of value zero counts, so a non-literal time is never dropped here.
    return time && time->IsPhysicalLiteral() &&
           static_cast<const CSPhysicalLit *>(time)->GetValue() == 0;
}

} // namespace

const CSType *SignalAttrType(CSAttrEnum attribute, const CSType *prefixType)
{
    // 'DELAYED, 'LAST_VALUE and 'DRIVING_VALUE have the prefix type, 'TRANSACTION has BIT, and
    // 'LAST_EVENT and 'LAST_ACTIVE have TIME. Every other attribute, such as 'EVENT or 'STABLE,
    // has BOOLEAN.
    switch (attribute) {
    case CSAttrDelayed:
    case CSAttrLastValue:
    case CSAttrDrivingValue:
        return prefixType;
    case CSAttrTransaction:
        return CSSymTable::BitType;
    case CSAttrLastEvent:
    case CSAttrLastActive:
        return CSSymTable::TimeType;
    default:
        return CSSymTable::BooleanType;
    }
}

void MarkSignalAttrPrefix(CSAttrEnum attribute, CSName *signal, CSExpr *prefix)
{
    // A prefix expression marks the signals it names, a named prefix its signal.
    auto mark = [&](CSSignalAttrScannerMode mode) {
        CSSignalAttrScanner scanner(mode, nullptr);
        if (prefix)
            prefix->Iterate(&scanner);
        else
            scanner.HandleName(signal);
    };
    // A scalar prefix is marked as used by a simulation attribute, and the attribute can add a
    // second mark: for a scalar S, S'EVENT receives both CSScanSimAttr and CSScanSensitive.
    const CSType *type = prefix ? prefix->GetType() : signal->GetType();
    if (type && type->IsScalarType())
        mark(CSScanSimAttr);
    switch (attribute) {
    case CSAttrEvent:
    case CSAttrLastEvent:
        mark(CSScanSensitive);
        break;
    case CSAttrActive:
    case CSAttrLastActive:
        mark(CSScanActive);
        break;
    case CSAttrLastValue:
        mark(CSScanLastValue);
        break;
    default:
        break;
    }
}

CSExpr *CheckSignalAttrTime(CSExpr *time)
{
    // The time is finalized against TIME. A null time skips the checks and gets the zero default
    // below.
    TheParseContext.FinalizeExpression(time, CSSymTable::TimeType, 1, 1);
    if (time) {
        // A literal must be non-negative, and any other time must be globally static, with its
        // value left unchecked. A literal 10 ns passes; -5 ns is reported.
        const bool fits =
            !time->IsBad() && time->GetType() &&
            time->GetBaseType() == CSSymTable::TimeType->GetBaseType() &&
            (time->IsPhysicalLiteral() ? static_cast<CSPhysicalLit *>(time)->GetValue() >= 0
                                       : time->IsGloballyStatic() != 0);
        if (fits)
            return time;
        // A bad time was reported where it became bad, so only a well-formed but unfit one is
        // reported here.
        if (!time->IsBad())
            MsgAttrTimeArgument.PrintExpr(time);
        delete time;
    }
    // An unfit or missing time is replaced by 0, so S'DELAYED with a bad argument behaves as
    // S'DELAYED(0 ns). The caller owns the new literal.
    return new CSPhysicalLit(CSSymTable::TimeType, 0);
}

CSExpr *MakeImplicitSignalAttr(CSAttrEnum attribute, CSName *signal, CSExpr *prefix, CSExpr *time)
{
    const char *text = CSAttr::AttrToString(attribute);
    // These errors are reported, but the implicit signal is still made so that analysis can
    // continue.
    if (signal->IsSubprogParam())
        ReportAtScanner(MsgSignalParameter, signal->GetNameStr(), text);
    else if (signal->GetMode() == CSModeOut || signal->GetMode() == CSModeLinkage)
        ReportAtScanner(MsgOutPortAttribute, text, signal->GetNameStr());
    // S'STABLE(0 ns) is S'STABLE.
    if (IsZeroTime(time)) {
        delete time;
        time = nullptr;
    }
    // The implicit signal is named by the prefix text, an apostrophe and the attribute text,
    // followed by the time text in parentheses when there is a time. A prefix whose text is S and
    // a time whose text is T give S'<attribute>(T).
    char *prefixText = prefix->AsAString();
    std::string name = std::string(prefixText) + "'" + text;
    delete[] prefixText;
    if (time) {
        char *timeText = time->AsAString();
        name += std::string("(") + timeText + ")";
        delete[] timeText;
    }
    CSSymTable *region = ImplicitSignalRegion(signal);
    // The name is the lookup key, so repeated uses of the same attribute with the same time share
    // one implicit signal. The duplicate prefix and time are deleted.
    if (CSSymbol *existing = region->LookupHere(name.c_str())) {
        delete prefix;
        delete time;
        return new CSNameExpr(static_cast<CSName *>(existing));
    }
    const bool delayed = attribute == CSAttrDelayed;
    // 'DELAYED takes the prefix type and starts at a copy of the prefix, and 'TRANSACTION gets no
    // initial value. The other implicit signals start TRUE.
    auto *type = const_cast<CSType *>(delayed ? prefix->GetType()
                                              : SignalAttrType(attribute, prefix->GetType()));
    CSExpr *initial = delayed ? prefix->Dup()
                      : attribute == CSAttrTransaction
                          ? nullptr
                          : new CSEnumLit(CSSymTable::BooleanType, CSSymTable::True);
    // The process that drives a 'DELAYED signal can only be a statement of an entity or
    // an architecture.
    const bool driven = delayed && IsEntityOrArchitecture(CSCurrentUnit);
    // Outside an entity or architecture, 'DELAYED is reported and the signal is still declared,
    // but no process drives it.
    if (delayed && !driven)
        MsgDelayedOutside.PrintExpr(prefix);
    // The implicit signal takes ownership of the prefix and the time.
    auto *implicit =
        new CSImplicitSignal(CSStringHash::Get(name.c_str()), type, attribute, prefix, time);
    implicit->SetDefaultValue(initial);
    if (!delayed) {
        static_cast<CSSignal *>(signal)->SetSignalFlag(CSSignal::CSSigUsage0001);
        implicit->SetSignalFlag(CSSignal::CSSigUsage0001);
    }
    region->Add(implicit);
    // The process is built from the implicit signal's own prefix and parameter, which
    // AddDelayedProcess copies.
    if (driven)
        AddDelayedProcess(implicit, implicit->GetPrefix(), implicit->GetParameter());
    return new CSNameExpr(implicit);
}

CSExpr *CSParseContext::MakeAttributeName(CSSymbol *prefix, CSSymbol *attribute, CSExpr *argument)
{
    // The attribute symbol may be null, a predefined attribute known by its name, or a declared
    // user attribute name.
    const char *name = attribute ? attribute->GetNameStr() : nullptr;
    const CSAttrEnum kind = name ? CSAttr::StringToAttr(name) : CSAttrOther;
    CSSymbol *named = attribute && attribute->IsName() ? attribute : nullptr;
    const bool userAttribute = named && static_cast<CSName *>(named)->IsAttrName();
    // Four cases are refused with a bad expression: 'FOREIGN, an unknown name that is no declared
    // attribute, 'BASE without an outer attribute, and a missing prefix. A missing prefix gets no
    // message here.
    if (kind == CSAttrForeign || (kind == CSAttrOther && !userAttribute) || kind == CSAttrBase ||
        !prefix) {
        if (kind == CSAttrForeign)
            ReportAtScanner(MsgAttrForeign);
        else if (kind == CSAttrOther && !userAttribute)
            ReportAtScanner(MsgUndeclaredAttribute, name ? name : "");
        else if (kind == CSAttrBase)
            ReportAtScanner(MsgAttrBaseAlone);
        return BadAttribute(nullptr, named, CSAttrLeft, argument);
    }
    // The argument is finalized with no expected type, and each maker then checks it against its
    // own rule.
    FinalizeExpression(argument, nullptr, 1, 1);
    if (kind == CSAttrOther)
        return MakeUserAttribute(prefix, attribute, argument);
    // Array attributes such as 'LEFT count as type attributes only for a type prefix that is not
    // an array. T'LEFT with T a scalar type goes to MakeTypeAttribute; A'LEFT with A an array
    // object goes to MakeArrayAttribute.
    if (CSAttr::IsTypeAttr(kind) &&
        (!CSAttr::IsArrayAttr(kind) ||
         (prefix->IsType() && !static_cast<CSType *>(prefix)->IsArrayType())))
        return MakeTypeAttribute(prefix, kind, argument);
    if (CSAttr::IsArrayAttr(kind))
        return MakeArrayAttribute(prefix, kind, argument);
    if (CSAttr::IsSimulationAttr(kind))
        return MakeSignalAttribute(prefix, kind, argument);
    if (CSAttr::IsPathAttr(kind))
        return MakePathAttribute(prefix, kind, argument);
    // Reached when the attribute belongs to none of the groups above.
    CSError::InternalError(__FILE__, __LINE__, "Can't determine attribute type");
    return BadAttribute(nullptr, prefix, kind, argument);
}

namespace {

// A subprogram or enumeration literal that the signature selects; for a literal the
// literal of that name in the signature's result type.
CSSymbol *MatchBySignature(CSSymbol *candidate, const CSSignature *signature)
{
    // A subprogram matches when both it and the written signature exist and agree, or when neither
    // exists.
    if (auto *subprogram = dynamic_cast<CSProcedureName *>(candidate)) {
        const CSSignature *own = subprogram->GetSignature();
        if (own ? signature && signature->Match(own) : !signature)
            return candidate;
        return nullptr;
    }
    // An enumeration literal needs a signature. What is returned is the literal of that name in
    // the signature's return type, which is assumed here to be an enumeration type.
    if (candidate->IsEnumLiteral() && signature &&
        signature->Match(static_cast<CSEnumLiteral *>(candidate))) {
        const CSType *result = signature->GetReturnType();
        int position = 0;
        return static_cast<const CSEnumType *>(result)->FindEnumLiteral(candidate->GetNameStr(),
                                                                        position);
    }
    return nullptr;
}

// A name written as an attribute prefix; a placeholder is accepted for the unit's own
// name (and the entity's name in its architecture), whose symbols are not visible.
CSSymbol *NamedPrefix(CSNameExpr *expr)
{
    // A known name is returned as it is. An unknown one is tried against the current unit's own
    // symbols before being reported.
    CSName *name = expr->GetValue();
    if (!name->IsUnknown())
        return name;
    const char *text = name->GetNameStr();
    for (CSSymbol *own : {CSCurrentUnit ? CSCurrentUnit->GetSymbol() : nullptr,
                          CSCurrentUnit ? CSCurrentUnit->GetThisUnitSymbol() : nullptr}) {
        if (own && own->GetNameStr() == text)
            return own;
    }
    ReportUndeclaredName(expr, text);
    return nullptr;
}

CSSymbol *LiteralBySignature(CSSymbol *literal, CSSignature *signature)
{
    // A missing signature is reported, but the literal itself is still returned.
    if (!signature) {
        ReportAtScanner(MsgLiteralNeedsSignature, literal->GetNameStr());
        return literal;
    }
    CSSymbol *match = MatchBySignature(literal, signature);
    if (match)
        return match;
    ReportAtScanner(MsgLiteralSignature, literal->GetNameStr());
    return literal;
}

CSSymbol *CallBySignature(CSFunctionCall *call, CSSignature *signature)
{
    // The first overload that matches wins. When none matches, a count of 0 is reported and null
    // returned.
    for (int i = 0; i < call->GetSize(); ++i) {
        if (CSSymbol *match = MatchBySignature(call->GetOverloadedSymbol(i), signature))
            return match;
    }
    ReportAtScanner(MsgSignatureMatches, 0, call->GetName());
    return nullptr;
}

CSSymbol *SignaturePrefix(CSExpr *prefix, CSSignature *signature)
{
    // Prefixed and attribute expressions cannot name something that a signature selects.
    if (prefix->IsPrefixedExpr() || prefix->IsAttrExpr()) {
        MsgSignaturePrefix.PrintExpr(prefix);
        return nullptr;
    }
    if (prefix->IsFunctionCall()) {
        auto *call = static_cast<CSFunctionCall *>(prefix);
        // A call with actual parameters is refused, because only a subprogram name may carry a
        // signature.
        if (call->GetNumParams() > 0) {
            MsgSignaturePrefix.PrintExpr(prefix);
            return nullptr;
        }
        // A single subprogram is returned without comparing it with the signature, so a mismatched
        // signature goes unnoticed here.
        CSSymbol *single = call->GetSize() <= 1 ? call->GetOverloadedSymbol(0) : nullptr;
        if (single && single->IsSubprogram())
            return single;
        return CallBySignature(call, signature);
    }
    CSSymbol *symbol = nullptr;
    if (prefix->IsNameExpr())
        symbol = NamedPrefix(static_cast<CSNameExpr *>(prefix));
    else if (prefix->IsEnumLiteral())
        symbol = static_cast<CSEnumLit *>(prefix)->GetSymbol();
    else
        CSError::InternalError(prefix, __FILE__, __LINE__,
                               "Could not resolve the prefix of an attribute name");
    if (!symbol)
        return nullptr;
    // An enumeration literal goes through its own signature rule. Any other symbol keeps its
    // value, with a signature reported as misplaced.
    if (symbol->IsEnumLiteral())
        return LiteralBySignature(symbol, signature);
    if (signature)
        ReportAtScanner(MsgSignatureNotSubprogram, symbol->GetNameStr());
    return symbol;
}

} // namespace

CSSymbol *CSParseContext::ResolveSignaturePrefix(CSExpr *prefix, CSSignature *signature)
{
    // Both the prefix and the signature are owned and deleted here, whatever the result, so the
    // returned symbol must not belong to either.
    CSSymbol *symbol = prefix ? SignaturePrefix(prefix, signature) : nullptr;
    delete prefix;
    delete signature;
    return symbol;
}

CSSymbol *CSParseContext::FindOperatorBySignature(const char *designator, CSSignature *signature)
{
    // An operator symbol alone is ambiguous among its overloads, so a signature is required.
    if (!signature) {
        ReportAtScanner(MsgOperatorNeedsSignature);
        return nullptr;
    }
    CSSymbol *result = nullptr;
    // With no current scope, the result is empty and is reported as an undefined operator.
    CSLookupResult found =
        CSCurrentScope ? CSCurrentScope->Lookup(designator, 1) : CSLookupResult();
    if (!found || !(found->IsOverloadedSymbol() || found->IsSubprogram())) {
        ReportAtScanner(MsgUndefinedOperator, designator);
    } else if (found->IsOverloadedSymbol()) {
        auto *set = static_cast<CSOverloadedSymbol *>(found.Get());
        // The first overload that the signature selects ends the search.
        for (int i = 0; i < set->GetSize() && !result; ++i)
            result = MatchBySignature(set->GetAt(i), signature);
    } else {
        result = MatchBySignature(found.Get(), signature);
    }
    // The signature mismatch is reported only when the lookup found operators, so an undefined
    // operator is not reported twice.
    if (found && !result && (found->IsOverloadedSymbol() || found->IsSubprogram()))
        ReportAtScanner(MsgOperatorSignature, designator);
    // The signature is owned here and deleted on every path that has one.
    delete signature;
    return result;
}
