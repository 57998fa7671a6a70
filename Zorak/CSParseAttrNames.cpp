// Attribute names whose prefix is an object expression that no single symbol stands for
// (s(3)'EVENT, r.f'LAST_VALUE, f(x)'LENGTH), the RANGE forms and T'BASE'attribute.
#include "Expressions/CSAttrExpr.h"
#include "Expressions/CSFunctionCall.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSPrefixedExpr.h"
#include "Expressions/CSSignalAttrScanner.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSAccessType.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "Zorak/CSAttrMessages.h"
#include "Zorak/CSExprActions.h"
#include "Zorak/CSParseContext.h"
#include "Zorak/CSParserEngine.h"

namespace {

const CSError MsgBaseOnly(CSErr_Error, "CSVHDL0118",
                          "Only the attribute 'BASE is allowed as a prefix of another attribute");
const CSError MsgPathPrefix(CSErr_Error, "CSVHDL0227",
                            "Prefix of attributes SIMPLE_NAME, INSTANCE_NAME and PATH_NAME must "
                            "be a simple name");
const CSError MsgUserPrefix(CSErr_Error, "CSVHDL0228",
                            "Prefix of user defined attributes must be a simple name");
const CSError MsgCallPrefix(CSErr_Error, "CSVHDL0229",
                            "Prefix of an attribute contains a function call");
const CSError MsgNotTypePrefix(CSErr_Error, "CSVHDL0230", "Prefix of attribute '%s' is not a TYPE");
const CSError MsgUntypedPrefix(CSErr_Error, "CSVHDL0231",
                               "Cannot determine type of the attribute prefix");

// A subprogram's name written alone, which the grammar reads as a call without actuals: as
// the prefix of an attribute that names it (a path or user attribute) it denotes the
// subprogram, a simple name.
bool IsBareSubprogramName(const CSExpr *prefix)
{
    return prefix->IsFunctionCall() &&
           static_cast<const CSFunctionCall *>(prefix)->GetNumParams() == 0;
}

CSExpr *BadPrefixAttribute(CSExpr *prefix, CSAttrEnum attribute, CSExpr *argument)
{
    auto *bad = new CSAttrExpr(nullptr, prefix, attribute, argument);
    bad->MakeBad();
    return bad;
}

// The array type behind an object's type (through an access value); null for others.
const CSUCArrayType *ArrayTypeOf(const CSType *type)
{
    if (type && type->IsAccessType())
        type = static_cast<const CSAccessType *>(type)->GetAccessType();
    return type && type->IsArrayType() ? static_cast<const CSUCArrayType *>(type) : nullptr;
}

// An object alias standing for something other than an array is read through what it
// aliases (s'EVENT through the alias of a record element reads the element itself).
CSExpr *ThroughObjectAlias(CSExpr *prefix)
{
    CSName *name = static_cast<CSNameExpr *>(prefix)->GetValue();
    if (!name->IsAlias() || name->IsAliasedName() || !name->GetDefaultValue())
        return prefix;
    const CSType *type = name->GetType();
    if (type && type->IsArrayType())
        return prefix;
    CSExpr *aliased = name->GetDefaultValue()->Dup();
    if (!aliased)
        return prefix;
    delete prefix;
    return aliased;
}

// The array dimension of an attribute, 1 without argument; the argument is kept only for
// another valid dimension.
CSExpr *BuildArrayAttribute(CSExpr *prefix, CSAttrEnum attribute, CSExpr *argument)
{
    const CSUCArrayType *array = ArrayTypeOf(prefix->GetType());
    int dimension = 1;
    if (argument &&
        !(argument->IsLiteral() && static_cast<CSLiteral *>(argument)->GetDiscretePos(dimension)))
        dimension = 1;
    const int dimensions = array ? array->GetNumDimensions() : 0;
    if (dimension < 1 || dimension > dimensions) {
        char *printed = prefix->AsAString();
        MsgAttrDimensionRange.PrintExpr(argument ? argument : prefix, dimension, printed,
                                        dimensions);
        delete[] printed;
        dimension = 1;
    }
    if (dimension == 1) {
        delete argument;
        argument = nullptr;
    }
    const CSType *type = attribute == CSAttrLength      ? CSSymTable::IntegerType
                         : attribute == CSAttrAscending ? CSSymTable::BooleanType
                         : array                        ? array->GetRangeType(dimension - 1)
                                                        : nullptr;
    return new CSAttrExpr(type, prefix, attribute, argument);
}

// f(x)'LENGTH and its kind: any array-valued prefix, with a literal INTEGER dimension.
CSExpr *ArrayObjectAttribute(CSExpr *prefix, CSAttrEnum attribute, CSExpr *argument)
{
    const char *text = CSAttr::AttrToString(attribute);
    TheParseContext.FinalizeExpression(argument, CSSymTable::IntegerType, 1, 1);
    if (!ArrayTypeOf(prefix->GetType())) {
        MsgAttrPrefixType.PrintExpr(prefix, text, "ARRAY");
        return BadPrefixAttribute(prefix, attribute, argument);
    }
    if (argument && !argument->IsLiteral()) {
        MsgAttrDimensionKind.PrintExpr(argument);
        return BadPrefixAttribute(prefix, attribute, argument);
    }
    if (argument && argument->GetBaseType() != CSSymTable::IntegerType->GetBaseType()) {
        MsgAttrArgumentType.PrintExpr(argument, text, "ARRAY", "INTEGER");
        return BadPrefixAttribute(prefix, attribute, argument);
    }
    return BuildArrayAttribute(prefix, attribute, argument);
}

// s(3)'EVENT, r.f'LAST_VALUE, m(2)'RANGE: an indexed, slice or selected name of an object.
CSExpr *NamedObjectAttribute(CSExpr *prefix, CSAttrEnum attribute, CSExpr *argument)
{
    const char *text = CSAttr::AttrToString(attribute);
    CSName *base = static_cast<CSPrefixedExpr *>(prefix)->GetPrefixName();
    if (!base) {
        MsgCallPrefix.PrintExpr(prefix);
        return BadPrefixAttribute(prefix, attribute, argument);
    }
    if (!prefix->GetType() || prefix->IsBad()) {
        if (!prefix->IsBad())
            MsgUntypedPrefix.PrintExpr(prefix);
        return BadPrefixAttribute(prefix, attribute, argument);
    }
    // Only array and signal attributes apply to such a prefix: the others need a type.
    if (!CSAttr::IsArrayAttr(attribute) && !CSAttr::IsSimulationAttr(attribute)) {
        if (attribute == CSAttrBase)
            MsgAttrBaseAlone.PrintExpr(prefix);
        else if (attribute == CSAttrForeign)
            MsgAttrForeign.PrintExpr(prefix);
        else
            MsgNotTypePrefix.PrintExpr(prefix, text);
        return BadPrefixAttribute(prefix, attribute, argument);
    }
    if (CSAttr::ArgNeeded(attribute) && !argument) {
        MsgAttrNeedsArgument.PrintExpr(prefix, text);
        return BadPrefixAttribute(prefix, attribute, argument);
    }
    if (!CSAttr::ArgOkay(attribute) && argument) {
        MsgAttrNoArgument.PrintExpr(argument, text);
        return BadPrefixAttribute(prefix, attribute, argument);
    }
    if (CSAttr::IsArrayAttr(attribute))
        return BuildArrayAttribute(prefix, attribute, argument);
    if (!base->IsSignal()) {
        MsgAttrPrefixKind.PrintExpr(prefix, text, "SIGNAL/PORT");
        return BadPrefixAttribute(prefix, attribute, argument);
    }
    if (argument)
        argument = CheckSignalAttrTime(argument);
    if (CSAttr::IsSignalAttr(attribute))
        return MakeImplicitSignalAttr(attribute, base, prefix, argument);
    if (attribute == CSAttrDriving || attribute == CSAttrDrivingValue)
        MsgAttrDriving.PrintExpr(prefix);
    return new CSAttrExpr(SignalAttrType(attribute, prefix->GetType()), prefix, attribute,
                          argument);
}

// The designator of a range attribute, a placeholder that lives until the unit ends.
CSSymbol *RangeDesignator(int reverse)
{
    return MakeUnknownName(reverse ? "reverse_range" : "range");
}

} // namespace

CSExpr *CSParseContext::MakePrefixAttributeName(CSExpr *prefix, CSSignature *signature,
                                                CSSymbol *attribute, CSExpr *argument)
{
    if (!prefix || !attribute) {
        delete prefix;
        delete signature;
        delete argument;
        return nullptr;
    }
    const CSAttrEnum kind = CSAttr::StringToAttr(attribute->GetNameStr());
    const bool simpleName = prefix->IsNameExpr() != 0;
    const bool symbolOnly = kind == CSAttrOther || CSAttr::IsPathAttr(kind);
    if (symbolOnly && !simpleName && !signature && !IsBareSubprogramName(prefix)) {
        if (kind == CSAttrOther)
            MsgUserPrefix.PrintExpr(prefix);
        else
            MsgPathPrefix.PrintExpr(prefix);
        return BadPrefixAttribute(prefix, kind, argument);
    }
    // LRM 93 6.6: the prefix means what it means apart from the attribute, so F(3) of an F
    // that can be called with 3 or without actuals is ambiguous, whatever the attribute takes.
    if (!signature && ReadsAsCallAndIndex(prefix)) {
        static_cast<CSFunctionCall *>(prefix)->ReportAmbiguousCall();
        return BadPrefixAttribute(prefix, kind, argument);
    }
    if (simpleName && !CSAttr::IsPathAttr(kind))
        prefix = ThroughObjectAlias(prefix);

    const bool arrayChecks = !signature && CSAttr::IsArrayAttr(kind) && !prefix->IsNameExpr();
    if (!arrayChecks && (signature || !prefix->IsPrefixedExpr() || symbolOnly)) {
        CSExpr *result =
            MakeAttributeName(ResolveSignaturePrefix(prefix, signature), attribute, argument);
        // A user-defined attribute's value folds with the expression it is part of, once the
        // operators around it are resolved against its type.
        FinalizeExpression(result, nullptr, kind == CSAttrOther ? 0 : 1, 1);
        return result;
    }
    FinalizeExpression(argument, nullptr, 1, 1);
    FinalizeExpression(prefix, nullptr, 1, CSAttr::IsReadingAttr(kind));
    if (CSAttr::IsSimulationAttr(kind))
        MarkSignalAttrPrefix(kind, nullptr, prefix);
    if (arrayChecks)
        return ArrayObjectAttribute(prefix, kind, argument);
    return NamedObjectAttribute(prefix, kind, argument);
}

CSExpr *CSParseContext::MakeRangeAttributeName(CSExpr *prefix, CSSignature *signature, int reverse,
                                               CSExpr *argument)
{
    return MakePrefixAttributeName(prefix, signature, RangeDesignator(reverse), argument);
}

CSExpr *CSParseContext::MakeTypeRangeAttributeName(CSSymbol *typeMark, int reverse,
                                                   CSExpr *argument)
{
    return MakeAttributeName(typeMark, RangeDesignator(reverse), argument);
}

CSSymbol *CSParseContext::ApplyBaseAttribute(CSSymbol *typeMark, CSSymbol *designator)
{
    if (!designator || CSAttr::StringToAttr(designator->GetNameStr()) != CSAttrBase)
        ReportAtScanner(MsgBaseOnly);
    return typeMark && typeMark->IsType() ? static_cast<CSType *>(typeMark)->GetBaseType()
                                          : typeMark;
}
