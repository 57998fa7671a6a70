// The builders of the grammar's name, literal and expression actions: see CSExprActions.h.
#include "Zorak/CSExprActions.h"

#include <string>

#include "Common/CSError.h"

#include "Common/CSStringHash.h"
#include "Expressions/CSAggregateExpr.h"
#include "Expressions/CSFunctionCall.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSPrefixedExpr.h"
#include "Expressions/CSRangeExpr.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlTypes/CSEnumLiteral.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSType.h"
#include "VhdlTypes/CSUnitName.h"
#include "Zorak/CSGrammarActions.h"
#include "Zorak/CSParseContext.h"
#include "Zorak/CSParseLiterals.h"
#include "Zorak/CSParseValue.h"
#include "Zorak/CSParserEngine.h"

CSUnknownName *MakeUnknownName(const char *name)
{
    // The name is interned through CSStringHash::Get, so the placeholder does not keep the
    // caller's text.
    auto *unknown = new CSUnknownName(CSStringHash::Get(name));
    TheParseContext.QueuePlaceholder(unknown);
    return unknown;
}

CSExpr *MakeUnknownNameExpr(const char *name)
{
    return new CSNameExpr(MakeUnknownName(name));
}

CSExpr *ReplaceByUnknownNameExpr(CSExpr *expr)
{
    // AsAString returns a new[] array, which is freed only after the replacement has copied it.
    // The line is taken from the old expression before that expression is deleted.
    char *text = expr->AsAString();
    CSExpr *replacement = MakeUnknownNameExpr(text);
    replacement->SetSourceLine(expr);
    delete[] text;
    delete expr;
    return replacement;
}

CSExpr *MakeNameExpr(CSSymbol *symbol)
{
    if (!symbol)
        return nullptr;
    // Only a symbol that is both an enumeration literal and a name becomes a CSEnumLit; every
    // other symbol first goes through the deferred-constant check.
    if (symbol->IsEnumLiteral() && symbol->IsName())
        return new CSEnumLit(symbol);
    TheParseContext.CheckDeferredConstantUse(symbol);
    return new CSNameExpr(static_cast<CSName *>(symbol));
}

namespace {

// A name with a suffix is where its prefix begins.
CSExpr *Placed(CSExpr *name, const CSExpr *prefix)
{
    name->SetSourceLine(prefix);
    return name;
}

} // namespace

CSExpr *PreparePrefix(CSExpr *prefix, int enumLiteral)
{
    // A call as a prefix is a function call: its procedures are no candidates.
    if (prefix && prefix->IsFunctionCall())
        TheParseContext.KeepFunctionCandidates(prefix);
    // With enumLiteral set, an enumeration-literal prefix is replaced by an unknown-name
    // placeholder that carries the literal's text.
    if (prefix && enumLiteral && prefix->IsEnumLiteral())
        return ReplaceByUnknownNameExpr(prefix);
    return prefix;
}

CSExpr *MakeIndexedName(CSExpr *prefix, CSExprArray *indices)
{
    // Indexed and selected names replace an enumeration-literal prefix, while slice names pass 0
    // and keep it.
    prefix = PreparePrefix(prefix, 1);
    if (!prefix || !indices) {
        // On failure both parts are deleted and the result is null; deleting a null pointer does
        // nothing.
        delete prefix;
        delete indices;
        return nullptr;
    }
    return Placed(new CSIndexedExpr(prefix, indices), prefix);
}

CSExpr *MakeSliceName(CSExpr *prefix, CSExpr *range)
{
    prefix = PreparePrefix(prefix, 0);
    if (!prefix || !range) {
        delete prefix;
        delete range;
        return nullptr;
    }
    return Placed(new CSSliceExpr(prefix, range), prefix);
}

CSExpr *MakeSelectedName(CSExpr *prefix, const char *field)
{
    prefix = PreparePrefix(prefix, 1);
    if (!prefix)
        return nullptr;
    // A null field stands for the suffix ALL.
    CSSymbol *suffix = field ? MakeUnknownName(field) : CSSymTable::All;
    return Placed(new CSSelectedExpr(prefix, suffix), prefix);
}

CSExpr *MakeBadPrefix()
{
    // Error recovery reduces the bad prefix again for every token it discards after a
    // syntax error: one report for each syntax error reported meanwhile is enough.
    static int countAfterReport = -1;
    // countAfterReport starts at -1, so the first call always reports. After a report at count 4
    // it stays quiet until the count moves, because its own report is already included in the
    // stored value.
    if (CSError::GetErrCount() != countAfterReport) {
        ReportSyntaxError("Invalid prefix for an indexed/selected/slice/attribute name");
        countAfterReport = CSError::GetErrCount();
    }
    // The placeholder is marked bad so that later checks pass over it.
    CSExpr *placeholder = MakeUnknownNameExpr("?bad prefix?");
    placeholder->MakeBad();
    return placeholder;
}

CSExpr *MakeAbstractLiteral(char *text, int based, int real)
{
    // Reports of the conversion go to the literal's line.
    const CSNullExpr where;
    // real and based choose one of four conversions; for example, based 1 and real 0 use
    // ConvertBasedInteger.
    CSLiteral *literal = real ? (based ? CSLiteral::ConvertBasedFloat(&where, text)
                                       : CSLiteral::ConvertDecimalFloat(&where, text))
                              : (based ? CSLiteral::ConvertBasedInteger(&where, text)
                                       : CSLiteral::ConvertDecimalInteger(&where, text));
    FreeTokenText(text);
    return literal;
}

CSExpr *MakePhysicalLiteralExpr(CSExpr *literal, CSSymbol *unit, int realAllowed)
{
    // Set only for a unit written without a literal and cleared otherwise; MakeChoice reads it and
    // then clears it.
    BarePhysicalUnit = literal ? nullptr : unit;
    // If the unit is not a unit name, the literal is deleted and the result is null.
    if (!unit || !unit->IsName() || !static_cast<CSName *>(unit)->IsUnitName()) {
        delete literal;
        return nullptr;
    }
    return MakePhysicalLiteral(static_cast<CSLiteral *>(literal), static_cast<CSUnitName *>(unit),
                               realAllowed);
}

const char *MakeOperatorSymbol(char *text)
{
    // The designator is copied into a std::string before the token text is freed, and then
    // interned.
    const std::string designator = OperatorDesignator(text);
    FreeTokenText(text);
    return CSStringHash::Get(designator.c_str());
}

CSExpr *MakeChoice(CSExpr *choice)
{
    // Taken and cleared at once, so it applies only to the choice just reduced. In that case a
    // physical-literal choice is replaced by an unknown name of the bare unit.
    CSSymbol *unit = BarePhysicalUnit;
    BarePhysicalUnit = nullptr;
    if (!unit || !choice || !choice->IsPhysicalLiteral())
        return choice;
    delete choice;
    return new CSNameExpr(MakeUnknownName(unit->GetNameStr()));
}

CSExprArray *AppendExpression(CSExprArray *list, CSExpr *expr)
{
    if (!list)
        list = new CSExprArray(1);
    if (expr)
        list->Add(expr);
    return list;
}

CSTypeArray *AppendTypeMark(CSTypeArray *list, CSSymbol *typeMark)
{
    if (!list)
        list = new CSTypeArray;
    // Marks that are not types are dropped, and the list is still returned.
    if (typeMark && typeMark->IsType())
        list->Add(static_cast<CSType *>(typeMark));
    return list;
}

CSSignature *MakeSignature(CSTypeArray *types, CSSymbol *result)
{
    // A result that is null or not a type gives a null return type.
    const CSType *returnType =
        result && result->IsType() ? static_cast<const CSType *>(result) : nullptr;
    return new CSSignature(types, returnType);
}

CSExpr *MakeRange(CSExpr *left, int direction, CSExpr *right)
{
    if (!left || !right) {
        delete left;
        delete right;
        return nullptr;
    }
    // A nonzero direction means DOWNTO.
    return new CSRangeExpr(nullptr, left, right, direction ? CSRangeDownTo : CSRangeTo);
}

CSExpr *FinalizeDiscreteRange(CSExpr *range)
{
    TheParseContext.FinalizeExpression(range, nullptr, 1, 1);
    if (range && !range->IsBad() && range->GetType() && !range->GetType()->IsDiscreteType()) {
        // Reported once: whoever takes the range passes over it.
        TheParseContext.CheckDiscreteType(range->GetType());
        range->MakeBad();
    }
    return range;
}

CSExpr *MakeIndexConstraint(CSExprArray *ranges)
{
    return ranges ? new CSIndexConstraint(ranges) : nullptr;
}

CSDesignUnit *UseLibraryPrefix(CSDesignUnit *unit)
{
    // The library-prefixed unit is recorded as an external unit of the unit being analysed, but
    // only when both exist.
    if (unit && CSCurrentUnit)
        CSCurrentUnit->AddExternUnit(unit);
    return unit;
}

CSExpr *MakeUnitAttributeName(CSDesignUnit *unit, CSSymbol *attribute, CSExpr *argument)
{
    UseLibraryPrefix(unit);
    return TheParseContext.MakeAttributeName(unit ? unit->GetSymbol() : nullptr, attribute,
                                             argument);
}

CSExpr *MakeAggregate(CSAggElementArray *first, CSAggElementArray *rest)
{
    // The first elements start a new aggregate, and any remaining elements are added to it.
    CSAggregateExpr *aggregate = TheParseContext.AddAggregateElements(nullptr, first);
    return rest ? TheParseContext.AddAggregateElements(aggregate, rest) : aggregate;
}

CSExpr *AppendAggregateElements(CSExpr *aggregate, CSAggElementArray *elements)
{
    return TheParseContext.AddAggregateElements(static_cast<CSAggregateExpr *>(aggregate),
                                                elements);
}

CSAggElementArray *AppendElements(CSAggElementArray *list, CSAggElementArray *more)
{
    // Elements are moved: more is emptied with RemoveAll before it is deleted, so the elements
    // belong to list alone.
    list->Append(*more);
    more->RemoveAll();
    delete more;
    return list;
}
