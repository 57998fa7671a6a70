// Generic and port maps of the parse context: each association checked against the formal
// generic or port it names or stands in place of, and the defaulted inputs that an instance
// leaves out made explicit.
#include <cstring>
#include <vector>

#include "Common/CSError.h"
#include "Expressions/CSActualParams.h"
#include "Expressions/CSAggElement.h"
#include "Expressions/CSAggregateExpr.h"
#include "Expressions/CSFunctionCall.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSPrefixedExpr.h"
#include "Expressions/CSTypeConversion.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlTypes/CSType.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "Zorak/CSIndividualAssociation.h"
#include "Zorak/CSParseContext.h"
#include "Zorak/CSStmtChecks.h"

namespace {

const CSError MsgGenericType(CSErr_Error, "CSVHDL0173",
                             "Type mismatch for generic '%s'. Type '%s' expected");
const CSError MsgTooManyGenerics(CSErr_Error, "CSVHDL0174",
                                 "Too many generics (%d) in instantiation/configuration of '%s'. "
                                 "Max of '%d' generics expected");
const CSError MsgGenericNotStatic(CSErr_Error, "CSVHDL0175",
                                  "Actual of generic '%s' must be a globally static expression");
const CSError MsgGenericTwice(CSErr_Error, "CSVHDL0176", "Generic '%s' already associated");
const CSError MsgNoSuchGeneric(CSErr_Error, "CSVHDL0177",
                               "Formal generic '%s' does not exist in definition/configuration "
                               "of '%s'");
const CSError MsgPortType(CSErr_Error, "CSVHDL0178",
                          "Type mismatch for formal '%s'. Type '%s' expected, got '%s'");
const CSError MsgTooManyPorts(CSErr_Error, "CSVHDL0179",
                              "Too many ports (%d) in instantiation of '%s'. Max of '%d' ports "
                              "expected");
const CSError MsgInPortActual(CSErr_Error, "CSVHDL0180",
                              "Actual of port '%s' of mode IN must be a SIGNAL or a globally "
                              "static expression");
const CSError MsgPortTwice(CSErr_Error, "CSVHDL0181", "Port '%s' already associated");
const CSError MsgNoSuchPort(CSErr_Error, "CSVHDL0182",
                            "Formal port '%s' does not exist in definition of '%s'");
const CSError MsgInputLeftOpen(CSErr_Error, "CSVHDL0183",
                               "Input port '%s' without an initializer can't be left OPEN");
const CSError MsgPortNeedsSignal(CSErr_Error, "CSVHDL0184",
                                 "Port '%s' must be associated with a SIGNAL");
const CSError MsgPortModes(CSErr_Error, "CSVHDL0185",
                           "Port mode mismatch for actual '%s'. Formal is mode '%s' and actual "
                           "is mode '%s'");
const CSError MsgBadPortConversion(CSErr_Error, "CSVHDL0186",
                                   "Can't use function '%s' in port map. It must have a single "
                                   "argument that is not OPEN");
const CSError MsgConvertedOutput(CSErr_Error, "CSVHDL0327",
                                 "Port '%s' of mode %s gives values only: its actual is a signal "
                                 "name, and a conversion of its values is written in the formal "
                                 "part");
const CSError MsgActualNotStatic(CSErr_Error, "CSVHDL0302",
                                 "Signal actual '%s' of a port must be a static name");
const CSError MsgPiecesApart(CSErr_Error, "CSVHDL0260",
                             "Error associating formal '%s'. All individual associations must "
                             "be together");
const CSError MsgFormalExprType(CSErr_Error, "CSVHDL0274",
                                "Could not determine type for formal expression");
const CSError MsgGenericUnassociated(CSErr_Error, "CSVHDL0306",
                                     "Generic '%s' has no default value and must be associated "
                                     "with an actual");
const CSError MsgUnconstrainedLeftOpen(CSErr_Error, "CSVHDL0307",
                                       "Port '%s' of an unconstrained array type and a mode "
                                       "other than IN can't be left OPEN or unassociated");
const CSError MsgUnconstrainedPort(CSErr_Error, "CSVHDL0275",
                                   "Formal unconstrained port '%s' must be associated with an "
                                   "array actual");

const char *TypeNameOf(const CSType *type)
{
    return type ? type->GetNameStr() : "??unknwon??";
}

const char *ExprTypeName(const CSExpr *expr)
{
    return TypeNameOf(expr ? expr->GetType() : nullptr);
}

// The formal of that name (exact comparison of the interned texts); -1 when none.
int FindFormal(const CSFormalParams *formals, const CSName *name)
{
    for (int i = 0; formals && name && i < formals->GetSize(); ++i) {
        if (std::strcmp(formals->GetName(i)->GetNameStr(), name->GetNameStr()) == 0)
            return i;
    }
    return -1;
}

// An IN port that can be left open: it has a default that is no aliased name.
bool HasUsableDefault(const CSName *formal)
{
    return formal->GetDefaultValue() && !formal->IsAlias();
}

// LRM 93 1.1.1.2: a port of a mode other than IN may be left open or out only when its type
// is constrained; an input only with a default.
void CheckPortLeftOpen(const CSName *formal, const CSExpr *where)
{
    const CSType *type = formal->GetType();
    if (formal->GetMode() == CSModeIn) {
        if (!HasUsableDefault(formal))
            MsgInputLeftOpen.PrintExpr(where, formal->GetNameStr());
    } else if (type && type->IsUnConstrained()) {
        MsgUnconstrainedLeftOpen.PrintExpr(where, formal->GetNameStr());
    }
}

// Whether an expression has the base type of the formal; an erroneous one was reported.
bool FitsFormalType(const CSExpr *expr, const CSType *type)
{
    return expr->IsBad() || !type || expr->GetBaseType() == type->GetBaseType();
}

// A generic's actual has the formal's type and is globally static. The actual is finalised
// against the formal's type; false when the type does not fit, after the report at
// typeErrorAt (null: at the actual itself).
bool CheckGenericActual(CSParseContext &context, CSActualParamBase *element, const CSName *formal,
                        const CSExpr *typeErrorAt)
{
    context.FinalizeExpression(element->GetActualRef(), formal->GetType(), 1, 1);
    CSExpr *actual = element->GetActual();
    if (!FitsFormalType(actual, formal->GetType())) {
        MsgGenericType.PrintExpr(typeErrorAt ? typeErrorAt : actual, formal->GetNameStr(),
                                 TypeNameOf(formal->GetType()));
        return false;
    }
    if (!actual->IsBad() && !actual->IsGloballyStatic())
        MsgGenericNotStatic.PrintExpr(actual, formal->GetNameStr());
    return true;
}

// LRM 93 1.1.1.2: a signal actual of a port is a static name, of a mode the port may be
// associated with.
void CheckSignalActual(CSPortMode formal, const CSName *actual, const CSExpr *where)
{
    if (!where->IsGloballyStaticName())
        MsgActualNotStatic.PrintExpr(where, CSExprText(where).c_str());
    const CSPortMode mode = actual->GetMode();
    const bool allowed = mode == CSModeNone || mode == formal || formal == CSModeLinkage ||
                         (formal == CSModeIn && (mode == CSModeInout || mode == CSModeBuffer)) ||
                         (formal == CSModeOut && mode == CSModeInout);
    if (!allowed)
        MsgPortModes.PrintExpr(where, actual->GetNameStr(), CSPortModeString(formal),
                               CSPortModeString(mode));
}

// Each value of the aggregate of a formal's pieces suits the mode as a whole actual would.
bool CheckAggregatePortActual(const CSAggregateExpr *aggregate, CSPortMode mode)
{
    for (int i = aggregate->GetSize() - 1; i >= 0; --i) {
        const CSExpr *value = aggregate->GetExprAt(i);
        if (!value)
            return false;
        if (mode == CSModeIn && value->IsGloballyStatic())
            continue;
        if (value->IsAggregate() &&
            static_cast<const CSAggregateExpr *>(value)->GetFlag() == kIndividualAggregateFlag) {
            if (!CheckAggregatePortActual(static_cast<const CSAggregateExpr *>(value), mode))
                return false;
            continue;
        }
        const CSName *signal = SignalOfName(value);
        if (!signal)
            return false;
        CheckSignalActual(mode, signal, value);
    }
    return true;
}

// Whether the actual of a port suits its mode: a static value for an input, else a signal
// (possibly through a conversion); a conversion function must take that one signal. An
// operator applied to a signal (`not y`) is an expression, never a conversion.
bool CheckPortActualMode(CSExpr *actual, CSPortMode mode)
{
    if (mode == CSModeIn && actual->IsGloballyStatic())
        return true;
    if (actual->IsAggregate())
        return CheckAggregatePortActual(static_cast<CSAggregateExpr *>(actual), mode);
    CSExpr *checked = actual;
    if (actual->IsFunctionCall()) {
        auto *call = static_cast<CSFunctionCall *>(actual);
        if (call->IsOperatorForm())
            return false;
        checked = call->HasSingleNonOpenParam();
        if (!checked || checked->IsBad()) {
            MsgBadPortConversion.PrintExpr(call, call->GetName());
            return false;
        }
    } else if (actual->IsTypeConversion()) {
        checked = static_cast<CSTypeConversion *>(actual)->GetExpr();
    }
    const CSName *signal = SignalOfName(checked);
    if (!signal)
        return false;
    CheckSignalActual(mode, signal, checked);
    return true;
}

// LRM 93 4.3.2.2: a conversion in the actual part converts the values that go into the
// port, so an OUT or BUFFER port cannot have one.
bool ConvertsIntoOutput(const CSExpr *actual, CSPortMode mode)
{
    if (mode != CSModeOut && mode != CSModeBuffer)
        return false;
    if (actual->IsTypeConversion())
        return true;
    return actual->IsFunctionCall() &&
           !static_cast<const CSFunctionCall *>(actual)->IsOperatorForm();
}

void ReportPortActualMode(CSExpr *actual, const CSName *formal)
{
    if (ConvertsIntoOutput(actual, formal->GetMode())) {
        MsgConvertedOutput.PrintExpr(actual, formal->GetNameStr(),
                                     CSPortModeString(formal->GetMode()));
        return;
    }
    if (CheckPortActualMode(actual, formal->GetMode()))
        return;
    const CSError &message = formal->GetMode() == CSModeIn ? MsgInPortActual : MsgPortNeedsSignal;
    message.PrintExpr(actual, formal->GetNameStr());
}

// conv(x) => s: the conversion function applies to the formal itself.
void BindConversionToFormal(CSFunctionCall *call, CSName *formal)
{
    CSProcedureName *callee = call->GetSubprogramName();
    CSActualParamBase *first = call->GetParam(0);
    if ((callee && callee->IsProcedureName()) || !first)
        return;
    auto *reference = new CSNameExpr(formal);
    if (first->GetActual())
        reference->SetSourceLine(first->GetActual());
    first->ReplaceActual(reference);
}

// An association whose formal part is a sub-element of the formal: a piece to be grouped.
bool IsIndividualPiece(const CSActualParamBase *element)
{
    return element->GetFormal() && element->GetFormal()->IsPrefixedExpr();
}

// A piece of that formal (exact comparison of the names).
bool IsPieceOf(const CSActualParamBase *element, const CSName *formal)
{
    return IsIndividualPiece(element) && element->GetName() &&
           std::strcmp(element->GetName()->GetNameStr(), formal->GetNameStr()) == 0;
}

// The subtype a piece's actual is typed by: the piece's own, but for a slice a slice of the
// array's base type. The formal's subtype may depend on generics of the entity, which only
// the copy of the entity that elaboration makes for each instance has; a value typed by a
// slice of that subtype could not be built in the enclosing instance.
const CSType *PieceActualSubtype(const CSPrefixedExpr *part)
{
    const auto *slice = dynamic_cast<const CSSliceExpr *>(part);
    const CSType *type = part->GetType();
    const auto *array = type ? dynamic_cast<const CSUCArrayType *>(type->GetBaseType()) : nullptr;
    if (!slice || !array || !type->IsSliceType())
        return type;
    const CSType *subtype = slice->MakeNewSliceType(array);
    return subtype ? subtype : type;
}

} // namespace

void CSParseContext::CheckGenericMap(const CSFormalParams *formals, CSActualParams *map,
                                     const CSExpr *where, const char *name)
{
    const int n = formals ? formals->GetSize() : 0;
    const int count = map ? map->GetSize() : 0;
    if (n == 0 && count == 0)
        return;
    std::vector<char> marked(static_cast<size_t>(n), 0);
    int i = 0;
    for (; i < count && !map->GetAt(i)->GetName(); ++i) {
        if (i >= n) {
            MsgTooManyGenerics.PrintExpr(where, count, name, n);
            return;
        }
        CSActualParamBase *element = map->GetAt(i);
        CSName *formal = formals->GetName(i);
        if (element->GetActual() && !CheckGenericActual(*this, element, formal, nullptr))
            continue;
        element->SetName(formal);
        marked[static_cast<size_t>(i)] = 1;
    }
    // Grouping pieces changes the list's length as the walk goes.
    for (; map && i < map->GetSize(); ++i) {
        CSActualParamBase *element = map->GetAt(i);
        const int found = FindFormal(formals, element->GetName());
        if (found < 0) {
            MsgNoSuchGeneric.PrintExpr(where, element->GetName()->GetNameStr(), name);
            continue;
        }
        CSName *formal = formals->GetName(found);
        if (marked[static_cast<size_t>(found)]) {
            MsgGenericTwice.PrintExpr(where, formal->GetNameStr());
        } else if (IsIndividualPiece(element)) {
            marked[static_cast<size_t>(found)] = 1;
            if (!GroupIndividualAssociations(formal, map, i)) {
                --i; // the pieces are gone; the next element took their place
                continue;
            }
            const CSActualParams *pieces =
                static_cast<CSActualIParam *>(map->GetAt(i))->GetOrigParams();
            for (int j = 0; j < pieces->GetSize(); ++j) {
                const CSExpr *actual = pieces->GetAt(j)->GetActual();
                if (!actual->IsBad() && !actual->IsGloballyStatic())
                    MsgGenericNotStatic.PrintExpr(actual, formal->GetNameStr());
            }
            continue;
        }
        if (element->GetActual())
            CheckGenericActual(*this, element, formal, where);
        element->SetName(formal);
        marked[static_cast<size_t>(found)] = 1;
    }
}

void CSParseContext::CheckGenericsAssociated(const CSFormalParams *formals,
                                             const CSActualParams *map, const CSExpr *where)
{
    // LRM 93 1.1.1.1: a generic without default needs an actual; OPEN is none. A positional
    // element whose actual was refused stays without name, and still names its formal.
    for (int i = 0; formals && i < formals->GetSize(); ++i) {
        const CSName *formal = formals->GetName(i);
        if (!formal || HasUsableDefault(formal))
            continue;
        bool associated = false;
        for (int j = 0; map && j < map->GetSize() && !associated; ++j) {
            const CSActualParamBase *element = map->GetAt(j);
            const bool names = element->GetName() ? element->GetName() == formal : j == i;
            associated = names && element->GetActual();
        }
        if (!associated)
            MsgGenericUnassociated.PrintExpr(where, formal->GetNameStr());
    }
}

void CSParseContext::CheckPortMap(const CSFormalParams *formals, CSActualParams *map,
                                  const CSExpr *where, const char *name, int configuration)
{
    const int n = formals ? formals->GetSize() : 0;
    const int count = map ? map->GetSize() : 0;
    if (n == 0 && count == 0)
        return;
    std::vector<char> marked(static_cast<size_t>(n), 0);
    int i = 0;
    for (; i < count && !map->GetAt(i)->GetName(); ++i) {
        if (i >= n) {
            MsgTooManyPorts.PrintExpr(where, count, name, n);
            return;
        }
        CSActualParamBase *element = map->GetAt(i);
        CSName *formal = formals->GetName(i);
        if (!element->GetActual()) {
            element->SetName(formal);
            marked[static_cast<size_t>(i)] = 1;
            if (!configuration)
                CheckPortLeftOpen(formal, where);
            continue;
        }
        FinalizeExpression(element->GetActualRef(), formal->GetType(), 1, -1);
        CSExpr *actual = element->GetActual();
        if (!FitsFormalType(actual, formal->GetType())) {
            MsgPortType.PrintExpr(actual, formal->GetNameStr(), TypeNameOf(formal->GetType()),
                                  ExprTypeName(actual));
            continue;
        }
        element->SetName(formal);
        marked[static_cast<size_t>(i)] = 1;
        if (!actual->IsBad())
            ReportPortActualMode(actual, formal);
    }
    const int firstNamed = i;
    // Grouping pieces changes the list's length as the walk goes.
    for (; map && i < map->GetSize(); ++i) {
        CSActualParamBase *element = map->GetAt(i);
        const int found = FindFormal(formals, element->GetName());
        if (found < 0) {
            MsgNoSuchPort.PrintExpr(where, element->GetName()->GetNameStr(), name);
            continue;
        }
        CSName *formal = formals->GetName(found);
        CSExpr *converted = element->GetFormal();
        if (marked[static_cast<size_t>(found)]) {
            MsgPortTwice.PrintExpr(where, formal->GetNameStr());
            continue;
        }
        CSExpr *named = element->GetActualNameWithin();
        if (converted) {
            if (converted->IsFunctionCall()) {
                BindConversionToFormal(static_cast<CSFunctionCall *>(converted), formal);
            } else {
                CSNameMapper mapper(formal);
                converted->Iterate(&mapper);
            }
            CSExpr *slot = converted;
            FinalizeExpression(slot, named ? named->GetType() : nullptr, 0, -1);
            if (!slot->GetType()) {
                MsgFormalExprType.PrintExpr(slot);
                continue;
            }
        }
        CSExpr *actual = element->GetActual();
        if (!actual && !configuration)
            CheckPortLeftOpen(formal, where);
        if (actual && IsIndividualPiece(element)) {
            marked[static_cast<size_t>(found)] = 1;
            if (!GroupIndividualAssociations(formal, map, i)) {
                --i; // the pieces are gone; the next element took their place
                continue;
            }
            ReportPortActualMode(map->GetAt(i)->GetActual(), formal);
            continue;
        }
        if (actual) {
            const bool fits = FinalizePortActual(element, formal, converted, where);
            actual = element->GetActual();
            if (!fits)
                actual->MakeBad(); // nothing more is said of it
        }
        element->SetName(formal);
        marked[static_cast<size_t>(found)] = 1;
        if (!actual || actual->IsBad())
            continue;
        ReportPortActualMode(actual, formal);
        if (formal->GetType() && formal->GetType()->IsUnConstrained() && actual->GetType() &&
            !actual->GetType()->IsArrayType())
            MsgUnconstrainedPort.PrintExpr(actual, formal->GetNameStr());
    }
    if (configuration)
        return;
    // LRM 93 1.1.1.2: an input left out takes its default; the map then names it.
    for (int j = firstNamed; j < n; ++j) {
        CSName *formal = formals->GetName(j);
        if (marked[static_cast<size_t>(j)])
            continue;
        CheckPortLeftOpen(formal, where);
        if (formal->GetMode() == CSModeIn && HasUsableDefault(formal) && map)
            map->Add(new CSActualParamBase(formal, nullptr));
    }
}

bool CSParseContext::FinalizePortActual(CSActualParamBase *element, CSName *formal,
                                        const CSExpr *converted, const CSExpr *where)
{
    // LRM 93 4.3.2.2: with conversions on both sides, the actual's conversion yields the
    // formal's type and the formal's conversion the type of the name inside the actual's.
    CSExpr *named = element->GetActualNameWithin();
    const bool actualConversion = converted && named && named != element->GetActual() &&
                                  CSFunctionCall::MatchType(formal->GetType(),
                                                            element->GetActual(), 0);
    const CSType *expected =
        converted && !actualConversion ? converted->GetType() : formal->GetType();
    FinalizeExpression(element->GetActualRef(), expected, 1, -1);
    const CSExpr *actual = element->GetActual();
    if (!FitsFormalType(actual, expected)) {
        MsgPortType.PrintExpr(where, formal->GetNameStr(), TypeNameOf(expected),
                              ExprTypeName(actual));
        return false;
    }
    named = element->GetActualNameWithin();
    if (actualConversion && named && !FitsFormalType(named, converted->GetType())) {
        MsgPortType.PrintExpr(where, formal->GetNameStr(), ExprTypeName(converted),
                              ExprTypeName(named));
        return false;
    }
    // An INOUT or LINKAGE port passes values both ways: a side without a conversion needs
    // the same type on both ends, the actual the formal's on the way in, the formal the
    // actual's on the way out.
    const CSPortMode mode = formal->GetMode();
    if ((mode == CSModeInout || mode == CSModeLinkage) && named &&
        (converted != nullptr) != (named != actual)) {
        const CSExpr *unconverted = converted ? actual : named;
        if (!FitsFormalType(unconverted, formal->GetType())) {
            MsgPortType.PrintExpr(where, formal->GetNameStr(), TypeNameOf(formal->GetType()),
                                  ExprTypeName(unconverted));
            return false;
        }
    }
    return true;
}

// ------------------------------------------------------------- individual association

bool CSParseContext::TakeIndividualPiece(CSActualParamBase *element, CSName *formal)
{
    auto *part = static_cast<CSPrefixedExpr *>(element->GetFormal());
    part->ReplaceBasePrefix(formal);
    CSExpr *slot = part;
    FinalizeExpression(slot, nullptr, 0, 0);
    // The suffixes fold in place, so that their bounds are literals.
    for (CSExpr *level = part; level && level->IsPrefixedExpr() && !level->IsBad();
         level = static_cast<CSPrefixedExpr *>(level)->GetPrefix()) {
        if (dynamic_cast<CSIndexedExpr *>(level) || dynamic_cast<CSSliceExpr *>(level))
            level->EvalStatic();
    }
    element->SetName(formal);
    if (part->IsBad() || !part->GetType())
        return false;
    FinalizeExpression(element->GetActualRef(), PieceActualSubtype(part), 1, -1);
    const CSExpr *actual = element->GetActual();
    if (!actual || actual->IsBad())
        return false;
    if (actual->GetBaseType() != part->GetType()->GetBaseType()) {
        MsgPortType.PrintExpr(actual, CSExprText(part).c_str(), ExprTypeName(part),
                              ExprTypeName(actual));
        return false;
    }
    return true;
}

bool CSParseContext::GroupIndividualAssociations(CSName *formal, CSActualParams *map, int start)
{
    auto *sources = new CSActualParams(nullptr);
    bool passedAnother = false;
    bool failed = false;
    for (int i = start; i < map->GetSize();) {
        CSActualParamBase *element = map->GetAt(i);
        if (!IsPieceOf(element, formal)) {
            passedAnother = true;
            ++i;
            continue;
        }
        map->RemoveAt(i);
        if (passedAnother) {
            // LRM 93 4.3.2.2: the pieces of one formal are associated side by side.
            MsgPiecesApart.PrintExpr(element->GetFormal(), formal->GetNameStr());
            delete element;
            continue;
        }
        sources->Add(element); // owned by the list from here on, whatever follows
        if (!failed && !TakeIndividualPiece(element, formal))
            failed = true;
    }
    if (failed || sources->GetSize() == 0) {
        delete sources;
        return false;
    }
    CSAggregateExpr *aggregate = FoldIndividualAssociations(sources);
    if (!aggregate) {
        delete sources;
        return false;
    }
    map->InsertAt(start, new CSActualIParam(formal, aggregate, sources));
    return true;
}
