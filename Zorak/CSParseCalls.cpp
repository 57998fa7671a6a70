// Calls of the parse context: association lists and their formal parts, function and
// operator calls, parameterless calls, and the split of a call's candidates into functions
// and procedures.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Common/CSError.h"
#include "Common/CSStringHash.h"
#include "Platform/ClassCast.h"
#include "Expressions/CSActualParams.h"
#include "Expressions/CSFunctionCall.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSPrefixedExpr.h"
#include "Expressions/CSSignalAttrScanner.h"
#include "Expressions/CSTypeConversion.h"
#include "VhdlBase/CSOverloadedSymbol.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlStmt/CSProcedureCall.h"
#include "VhdlStmt/CSProcess.h"
#include "VhdlStmt/CSReturnStmt.h"
#include "VhdlStmt/CSSignalAssignment.h"
#include "VhdlStmt/CSWaitStmt.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSType.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "VhdlTypes/CSVariable.h"
#include "Zorak/CSExprActions.h"
#include "Zorak/CSGrammarActions.h"
#include "Zorak/CSParseContext.h"
#include "Zorak/CSParserEngine.h"
#include "Zorak/CSStmtChecks.h"

namespace {

const CSError MsgUndefinedOperator(CSErr_Error, "CSVHDL0071", "Undefined operator %s");
const CSError MsgPureCallsOutside(CSErr_Error, "CSVHDL0305",
                                  "Call of procedure '%s', which names a SIGNAL, VARIABLE or FILE "
                                  "declared outside it or calls an IMPURE function, in the PURE "
                                  "function '%s'");
const CSError MsgPassiveCall(CSErr_Error, "CSVHDL0292",
                             "Call of procedure '%s', which assigns a signal, in a process of an "
                             "entity's statement part, which must be passive");
const CSError MsgNotUnaryConversion(CSErr_Error, "CSVHDL0072",
                                    "Only operators that take a single parameter are allowed "
                                    "in a named association. %s is not such an operator");
const CSError MsgConversionArity(CSErr_Error, "CSVHDL0073",
                                 "Exactly one (1) argument for functions/type-conversions in a "
                                 "named association element is allowed");
const CSError MsgNestedNamed(CSErr_Error, "CSVHDL0074",
                             "Can't use a named association inside another named association");
const CSError MsgOpenInFormal(CSErr_Error, "CSVHDL0075",
                              "Can't use OPEN within the expression for the formal part");
const CSError MsgPositionalAfterNamed(CSErr_Error, "CSVHDL0076",
                                      "Positional associations not allowed after named "
                                      "associations");
const CSError MsgNoOneArgumentFunction(CSErr_Error, "CSVHDL0077",
                                       "No function named '%s' that accepts a single parameter "
                                       "found");
const CSError MsgBadFormal(CSErr_Error, "CSVHDL0078", "Bad formal name '%s'");
const CSError MsgPrefixedFormal(CSErr_Error, "CSVHDL0079",
                                "Use of LIBRARY/PACKAGE prefix in the formal part is not allowed");
const CSError MsgFormalNotStatic(CSErr_Error, "CSVHDL0080",
                                 "Formal '%s' is not a locally static name");
const CSError MsgWrongSubprogramKind(CSErr_Error, "CSVHDL0081",
                                     "Subprogram '%s' is a '%s'. Expecting a %s name");
const CSError MsgConvertedIndividual(CSErr_Error, "CSVHDL0258",
                                     "Type-conversions not allowed for individual associations");
const CSError MsgIndividualOpen(CSErr_Error, "CSVHDL0259",
                                "Individual associations cannot be connected to OPEN");
const CSError MsgIndividualInCall(CSErr_Error, "CSVHDL0262",
                                  "Individual associations not supported in subprogram calls");
const CSError MsgEnumAndParameterless(CSErr_Error, "CSVHDL0276",
                                      "Subprogram taking zero arguments and an "
                                      "Enumeration-literal '%s' with same name not supported");
const CSError MsgNoSubprogram(CSErr_Error, "CSVHDL0277", "No subprogram/array named '%s'");

// The subprogram or function behind a candidate, looking through an alias of one.
CSProcedureName *AsDeclaredSubprogram(CSSymbol *candidate)
{
    if (!candidate || candidate->IsOverloadedSymbol() || !candidate->IsSubprogram())
        return nullptr;
    return CLASS_CAST(CSProcedureName, ResolveAliasSymbol(candidate));
}

int FormalCount(const CSProcedureName *subprogram)
{
    const CSFormalParams *formals = subprogram->GetFormals();
    return formals ? formals->GetSize() : 0;
}

// Every formal has a default (none: no formals at all).
bool CallableWithoutActuals(const CSProcedureName *subprogram)
{
    const CSFormalParams *formals = subprogram->GetFormals();
    for (int i = 0; formals && i < formals->GetSize(); ++i) {
        if (!formals->GetName(i)->GetDefaultValue())
            return false;
    }
    return true;
}

bool IsNamedAssociation(const CSActualParamBase *element)
{
    return element->GetName() || element->GetFormal();
}

// A positional actual, not yet bound to its formal, that is no aggregate: an element that
// may be an index.
bool IsPlainPositional(const CSActualParamBase *element)
{
    return element->IsSimpleParam() && !element->GetName() && element->GetActual() &&
           !element->GetActual()->IsAggregate();
}

// A named association whose formal part is the formal's simple name, with an actual that is
// no aggregate: the formal part is a name expression until ResolveFormalParts binds it to
// the name, which the association holds from then on.
bool IsPlainNamed(const CSActualParamBase *element)
{
    const CSExpr *formal = element->GetFormal();
    const bool simpleFormal = formal ? formal->IsNameExpr() : element->GetName() != nullptr;
    return simpleFormal && element->GetActual() && !element->GetActual()->IsAggregate();
}

// The set must hold a subprogram; the elements of list are all plain positional actuals that
// are no aggregates.
bool AllPlainPositional(const CSActualParams *list)
{
    for (int i = 0; i < list->GetSize(); ++i) {
        if (!IsPlainPositional(list->GetAt(i)))
            return false;
    }
    return true;
}

// The calls whose operands read as a call or as an index walk each other (an index may be
// a call holding such an operand, such a call an operand of another).
CSFunctionCall *UnresolvedCall(CSExpr *expr);
bool HoldsIndexableOperand(CSExpr *expr);
std::vector<const CSProcedureName *> FittingSubprograms(const CSFunctionCall *call,
                                                        const CSType *context, bool procedures);

// Whether actual fits type: a call still holding an operand that reads as a call or an
// index (h(f(3), 1) in h(f(0), h(f(3), 1))) when some of its candidates return the type in
// some reading of its operands, any other actual as the profile fit matches it.
bool ActualFits(const CSType *type, CSExpr *actual)
{
    if (HoldsIndexableOperand(actual))
        return !FittingSubprograms(UnresolvedCall(actual), type, false).empty();
    return CSFunctionCall::MatchType(type, actual, 0) != 0;
}

// Whether actual fits the type of index i of array. Only actuals that can be typed before
// the whole expression is resolved are tried.
bool FitsIndex(const CSUCArrayType *array, int i, CSExpr *actual)
{
    if (!actual->GetType() && !actual->IsLiteral() && !actual->IsAggregate() &&
        !actual->IsFunctionCall() && !actual->IsNameExpr())
        return false;
    return ActualFits(array->GetRangeType(i), actual);
}

// Whether the list, read as the actuals of a call of subprogram, cannot fit its formals
// while, read as indices, it fits the index types of array.
bool OnlyIndicesFit(const CSProcedureName *subprogram, const CSUCArrayType *array,
                    const CSActualParams *list)
{
    const CSFormalParams *formals = subprogram->GetFormals();
    const int formalCount = FormalCount(subprogram);
    bool callFits = list->GetSize() <= formalCount;
    for (int i = 0; i < list->GetSize(); ++i) {
        CSExpr *actual = list->GetAt(i)->GetActual();
        if (!FitsIndex(array, i, actual))
            return false;
        if (callFits && i < formalCount)
            callFits = ActualFits(formals->GetName(i)->GetType(), actual);
    }
    return !callFits;
}

// The one function a call names: the one it is bound to, or the only candidate of its set.
CSProcedureName *CalledFunction(const CSFunctionCall *call)
{
    if (CSProcedureName *bound = call->GetSubprogramName())
        return bound;
    return call->GetSize() == 1 ? AsDeclaredSubprogram(call->GetOverloadedSymbol(0)) : nullptr;
}

// The array result of a call of a function callable without actuals (LRM 93 2.1.1) when
// the call's positional actuals also fit the result's indices: F(1) of an F (A : INTEGER :=
// 3) returning a BIT_VECTOR reads as a call or as an index into its result. Null otherwise.
const CSUCArrayType *IndexableResult(const CSFunctionCall *call)
{
    const CSProcedureName *subprogram = CalledFunction(call);
    if (!subprogram || !subprogram->IsFunctionName() || !CallableWithoutActuals(subprogram))
        return nullptr;
    const CSType *result = static_cast<const CSFunctionName *>(subprogram)->GetReturnType();
    if (!result || !result->IsArrayType())
        return nullptr;
    const auto *array = static_cast<const CSUCArrayType *>(result);
    const int count = call->GetNumParams();
    if (!array->GetElementType() || count == 0 || array->GetNumDimensions() != count)
        return nullptr;
    for (int i = 0; i < count; ++i) {
        const CSActualParamBase *assoc = call->GetParam(i);
        if (!IsPlainPositional(assoc) || !FitsIndex(array, i, assoc->GetActual()))
            return nullptr;
    }
    return array;
}

// The indexable result of the call when its elements, not itself, have the context's base
// type: where a BIT is expected, F(1) above is the index. Null otherwise.
const CSUCArrayType *ContextIndexedResult(const CSFunctionCall *call, const CSType *context)
{
    const CSUCArrayType *array = IndexableResult(call);
    const CSType *contextBase = context->GetBaseType();
    if (!array || array->GetBaseType() == contextBase ||
        array->GetElementType()->GetBaseType() != contextBase)
        return nullptr;
    return array;
}

// The indexable result of an operand that is such a call; null for any other operand.
const CSUCArrayType *IndexableOperand(const CSExpr *operand)
{
    return operand && operand->IsFunctionCall() && !operand->IsBad()
               ? IndexableResult(static_cast<const CSFunctionCall *>(operand))
               : nullptr;
}

// The calls of an expression whose candidates are not yet chosen and whose actuals are
// positional (as an operator's operands are) or named by their formal's simple name: the
// nodes where an operand's reading is chosen.
CSFunctionCall *UnresolvedCall(CSExpr *expr)
{
    if (!expr || !expr->IsFunctionCall() || expr->IsBad())
        return nullptr;
    auto *call = static_cast<CSFunctionCall *>(expr);
    // A bound call holds no candidates.
    if (call->GetSize() == 0 || call->GetNumParams() == 0)
        return nullptr;
    for (int i = 0; i < call->GetNumParams(); ++i) {
        if (!IsPlainPositional(call->GetParam(i)) && !IsPlainNamed(call->GetParam(i)))
            return nullptr;
    }
    return call;
}

// Whether an operand of such a call, at any depth of such calls, reads as a call or index.
bool HoldsIndexableOperand(CSExpr *expr)
{
    CSFunctionCall *call = UnresolvedCall(expr);
    for (int i = 0; call && i < call->GetNumParams(); ++i) {
        CSExpr *operand = call->GetParam(i)->GetActual();
        if (IndexableOperand(operand) || HoldsIndexableOperand(operand))
            return true;
    }
    return false;
}

// An actual (positional, or named by its formal's simple name) that reads as a call or as
// an index into the call's result, or holds such an operand: typing it now would bind it as
// a call before the enclosing call's candidates, which decide between the readings (LRM 93
// 10.5), are known. It is finished with the whole expression instead.
bool ReadingLeftToEnclosingCall(CSActualParamBase *element)
{
    CSExpr *actual = element->GetActual();
    return (!IsNamedAssociation(element) || IsPlainNamed(element)) && !actual->IsAggregate() &&
           (IndexableOperand(actual) || HoldsIndexableOperand(actual));
}

// The formal of the subprogram that the call's association i goes to: the one at its
// position, or the one of its name; -1 when the subprogram has none.
int FormalIndex(const CSProcedureName *subprogram, const CSFunctionCall *call, int i)
{
    const CSFormalParams *formals = subprogram->GetFormals();
    const CSName *named = call->GetParam(i)->GetName();
    if (!named)
        return i < formals->GetSize() ? i : -1;
    int f = -1;
    formals->Lookup(named->GetNameStr(), f);
    return f;
}

// The base type of the formal that association i goes to in a subprogram that fits the call.
const CSType *AssociatedFormalBase(const CSProcedureName *subprogram, const CSFunctionCall *call,
                                   int i)
{
    return subprogram->GetFormals()->GetType(FormalIndex(subprogram, call, i))->GetBaseType();
}

// Whether the operand fits the formal type: an indexable call fits by its result or by the
// result's element, any other operand as an actual does.
bool OperandFits(const CSType *formal, CSExpr *operand)
{
    if (const CSUCArrayType *array = IndexableOperand(operand)) {
        const CSType *base = formal->GetBaseType();
        return base == array->GetBaseType() || base == array->GetElementType()->GetBaseType();
    }
    return ActualFits(formal, operand);
}

// The subprograms of a call's candidate set, functions or procedures as the call is, whose
// formals take its positional operands (each in one of its readings) and, for functions,
// whose result has the context's base type (any, without one).
std::vector<const CSProcedureName *> FittingSubprograms(const CSFunctionCall *call,
                                                        const CSType *context, bool procedures)
{
    std::vector<const CSProcedureName *> fitting;
    const int count = call->GetNumParams();
    for (int c = 0; c < call->GetSize(); ++c) {
        const CSProcedureName *subprogram = AsDeclaredSubprogram(call->GetOverloadedSymbol(c));
        if (!subprogram || FormalCount(subprogram) < count ||
            (procedures ? !subprogram->IsProcedureName() : !subprogram->IsFunctionName()))
            continue;
        const CSFormalParams *formals = subprogram->GetFormals();
        bool fits = procedures;
        if (!procedures) {
            const CSType *result = static_cast<const CSFunctionName *>(subprogram)->GetReturnType();
            fits = result && (!context || result->GetBaseType() == context->GetBaseType());
        }
        std::vector<bool> associated(formals->GetSize(), false);
        for (int i = 0; fits && i < count; ++i) {
            const int f = FormalIndex(subprogram, call, i);
            fits = f >= 0 && !associated[f] &&
                   OperandFits(formals->GetType(f), call->GetParam(i)->GetActual());
            if (fits)
                associated[f] = true;
        }
        for (int f = 0; fits && f < formals->GetSize(); ++f)
            fits = associated[f] || formals->GetName(f)->GetDefaultValue() != nullptr;
        if (fits)
            fitting.push_back(subprogram);
    }
    return fitting;
}

// The base type of the formal that association i goes to, the same in every fitting
// subprogram; null when they differ.
const CSType *CommonFormalBase(const std::vector<const CSProcedureName *> &fitting,
                               const CSFunctionCall *call, int i)
{
    const CSType *common = nullptr;
    for (const CSProcedureName *subprogram : fitting) {
        const CSType *base = AssociatedFormalBase(subprogram, call, i);
        if (common && common != base)
            return nullptr;
        common = base;
    }
    return common;
}

// Whether some fitting subprograms take the indexable operand of association i as the whole
// result and others as its element: two readings of one call, neither chosen.
bool ReadingsSplit(const std::vector<const CSProcedureName *> &fitting,
                   const CSFunctionCall *call, int i, const CSUCArrayType *array)
{
    bool whole = false;
    bool element = false;
    for (const CSProcedureName *subprogram : fitting) {
        const CSType *base = AssociatedFormalBase(subprogram, call, i);
        whole = whole || base == array->GetBaseType();
        element = element || base == array->GetElementType()->GetBaseType();
    }
    return whole && element;
}

// Marks erroneous the calls of an operand whose own operands still wait for a reading
// (pattern(h(pattern(3), 0)) in an ambiguous call): resolved alone, each would be reported
// again as not matching.
void MarkWaitingCallsBad(CSExpr *operand)
{
    if (!HoldsIndexableOperand(operand))
        return;
    CSFunctionCall *call = UnresolvedCall(operand);
    call->MakeBad();
    for (int i = 0; i < call->GetNumParams(); ++i)
        MarkWaitingCallsBad(call->GetParam(i)->GetActual());
}

// Reports the call as ambiguous between the fitting subprograms, the others dropped first
// so that the report lists only the interpretations.
void ReportAmbiguousReadings(CSFunctionCall *call,
                             const std::vector<const CSProcedureName *> &fitting)
{
    for (int c = call->GetSize() - 1; c >= 0; --c) {
        const CSProcedureName *subprogram = AsDeclaredSubprogram(call->GetOverloadedSymbol(c));
        if (std::find(fitting.begin(), fitting.end(), subprogram) == fitting.end())
            call->RemoveFunctionName(c, 0);
    }
    call->ReportAmbiguousCall();
}

// A one-candidate set naming a function callable without actuals (LRM 93 2.1.1) whose
// array result has as many dimensions as the list has elements: the call is an index into
// that result when the function has no formals, or when the list only fits as indices
// (F(1) of an F whose one formal, with a default, is a BIT_VECTOR).
CSFunctionName *IndexedResultFunction(const CSOverloadedSymbol *set, const CSActualParams *list)
{
    if (!set->IsSubprogram() || set->GetSize() != 1 || !list || list->GetSize() == 0 ||
        !AllPlainPositional(list))
        return nullptr;
    CSProcedureName *subprogram = AsDeclaredSubprogram(set->GetAt(0));
    if (!subprogram || !subprogram->IsFunctionName() || !CallableWithoutActuals(subprogram))
        return nullptr;
    auto *function = static_cast<CSFunctionName *>(subprogram);
    const CSType *result = function->GetReturnType();
    if (!result || !result->IsArrayType())
        return nullptr;
    const auto *array = static_cast<const CSUCArrayType *>(result);
    if (array->GetNumDimensions() != list->GetSize())
        return nullptr;
    if (FormalCount(subprogram) != 0 && !OnlyIndicesFit(subprogram, array, list))
        return nullptr;
    return function;
}

// Removes the individual associations (formal part a prefixed name) from a call's list;
// the first one removed is reported. Whether there was one.
bool RemoveIndividualAssociations(CSActualParams *list)
{
    bool reported = false;
    for (int i = list ? list->GetSize() - 1 : -1; i >= 0; --i) {
        CSActualParamBase *element = list->GetAt(i);
        if (!element->GetFormal() || !element->GetFormal()->IsPrefixedExpr())
            continue;
        if (!reported)
            MsgIndividualInCall.PrintExpr(element->GetFormal());
        reported = true;
        list->RemoveAt(i);
        delete element;
    }
    return reported;
}

// Whether a candidate can convert a formal: a function callable with one actual.
bool TakesOneArgument(CSSymbol *candidate)
{
    CSProcedureName *subprogram = AsDeclaredSubprogram(candidate);
    if (!subprogram || !subprogram->IsFunctionName())
        return false;
    const CSFormalParams *formals = subprogram->GetFormals();
    if (!formals || formals->GetSize() == 0)
        return false;
    for (int i = 1; i < formals->GetSize(); ++i) {
        const CSName *formal = formals->GetName(i);
        if (!formal->GetDefaultValue() || formal->IsAlias())
            return false;
    }
    return true;
}

// A name of that text (queued until the unit ends) indexed by the expression: a formal that
// shares its name with a visible function or type.
CSExpr *MakeIndexedFormal(const char *name, CSExpr *index)
{
    auto *prefix = new CSNameExpr(MakeUnknownName(name));
    prefix->SetSourceLine(index);
    auto *indices = new CSExprArray(1);
    indices->Add(index);
    auto *indexed = new CSIndexedExpr(prefix, indices);
    indexed->SetSourceLine(index);
    return indexed;
}

// A formal that is neither a name nor a sub-element name is read as an indexed name.
bool IsNameOrPrefixed(const CSExpr *expr)
{
    return expr->IsNameExpr() || expr->IsPrefixedExpr();
}

// Keeps the candidates of a call that are subprograms of the wanted kind; the call is
// marked erroneous and reported when none is left. The number left.
int KeepCandidatesOfKind(CSExpr *expr, bool functions)
{
    if (!expr)
        return 0;
    if (!expr->IsFunctionCall())
        return 1;
    auto *call = static_cast<CSFunctionCall *>(expr);
    if (!call->IsFinalized()) {
        for (int i = call->GetSize() - 1; i >= 0; --i) {
            CSProcedureName *subprogram = AsDeclaredSubprogram(call->GetOverloadedSymbol(i));
            const bool wanted = subprogram && (functions ? subprogram->IsFunctionName()
                                                         : subprogram->IsProcedureName());
            if (!wanted)
                call->RemoveFunctionName(i, 0);
        }
    }
    const int left = call->IsFinalized() ? 0 : call->GetSize();
    if (left == 0) {
        call->MakeBad();
        MsgWrongSubprogramKind.PrintExpr(call, call->GetName(),
                                         functions ? "PROCEDURE" : "FUNCTION",
                                         functions ? "FUNCTION" : "PROCEDURE");
    }
    return left;
}

// The numbers of the temporaries that hold hoisted index expressions: one sequence for the
// whole run, so that names never repeat across the units of one run.
int TemporaryCounter = 0;

// The call of a procedure call statement that later checks may look at; null for any other
// statement and for a call marked erroneous.
CSFunctionCall *CheckedProcedureCall(CSStatement *statement)
{
    auto *procedureCall = CLASS_CAST(CSProcedureCall, statement);
    CSFunctionCall *call = procedureCall ? procedureCall->GetProc() : nullptr;
    return call && !call->IsBad() ? call : nullptr;
}

// An index worth a temporary: evaluating it again after the call could give another element.
bool NeedsTemporary(const CSExpr *index)
{
    return index && !index->IsBad() && index->GetType() && !index->IsNameExpr() &&
           !index->IsLiteral();
}

} // namespace

bool ReadsAsCallAndIndex(const CSExpr *expr)
{
    if (!expr || !expr->IsFunctionCall() || expr->IsBad())
        return false;
    const auto *call = static_cast<const CSFunctionCall *>(expr);
    const int count = call->GetNumParams();
    if (call->IsFinalized() || call->GetSize() != 1 || count == 0)
        return false;
    const CSProcedureName *subprogram = AsDeclaredSubprogram(call->GetOverloadedSymbol(0));
    if (!subprogram || !subprogram->IsFunctionName() || !CallableWithoutActuals(subprogram) ||
        FormalCount(subprogram) < count)
        return false;
    const CSType *result = static_cast<const CSFunctionName *>(subprogram)->GetReturnType();
    if (!result || !result->IsArrayType())
        return false;
    const auto *array = static_cast<const CSUCArrayType *>(result);
    if (array->GetNumDimensions() != count)
        return false;
    const CSFormalParams *formals = subprogram->GetFormals();
    for (int i = 0; i < count; ++i) {
        CSExpr *actual = call->GetParam(i)->GetActual();
        if (!IsPlainPositional(call->GetParam(i)) || !FitsIndex(array, i, actual) ||
            !CSFunctionCall::MatchType(formals->GetName(i)->GetType(), actual, 0))
            return false;
    }
    return true;
}

CSOverloadedSymbol *LookupSubprograms(const char *designator)
{
    CSLookupResult found =
        CSCurrentScope ? CSCurrentScope->Lookup(designator, 1) : CSLookupResult();
    if (!found || !found->IsSubprogram())
        return nullptr;
    const bool owned = found.IsOwned() && found->IsOverloadedSymbol();
    CSSymbol *symbol = found.Release();
    return owned ? static_cast<CSOverloadedSymbol *>(symbol) : new CSOverloadedSymbol(symbol);
}

CSActualParams *CSParseContext::AppendAssociation(CSActualParams *list, CSActualParamBase *element)
{
    if (!list)
        list = new CSActualParams(nullptr);
    if (!element)
        return list;
    // LRM 93 4.3.2.2: positional associations come first.
    const int count = list->GetSize();
    if (count > 0 && !IsNamedAssociation(element) && IsNamedAssociation(list->GetAt(count - 1))) {
        ReportAtScanner(MsgPositionalAfterNamed);
        delete element;
        return list;
    }
    list->Add(element);
    return list;
}

CSActualParamBase *CSParseContext::MakeAssociation(CSActualParamBase *formal, CSExpr *actual)
{
    if (!formal)
        return new CSActualParam(nullptr, new CSNullExpr, actual);
    formal->ReplaceActual(actual);
    return formal;
}

CSActualParams *CSParseContext::ResolveFormalParts(CSActualParams *list)
{
    m_associationsDropped = false;
    if (!list)
        return nullptr;
    // A list dropped after a report makes a call without actuals, which is skipped.
    auto drop = [this, list]() {
        m_associationsDropped = true;
        ++m_droppedLists;
        delete list;
        return nullptr;
    };
    int firstNamed = list->GetSize();
    for (int i = list->GetSize() - 1; i >= 0; --i) {
        CSActualParamBase *element = list->GetAt(i);
        CSExpr *formal = element->GetFormal();
        if (formal && formal->IsNullExpr())
            return drop(); // the formal part was reported already
        if (formal && formal->IsPrefixedExpr() && !element->GetActual()) {
            MsgIndividualOpen.PrintExpr(formal);
            return drop();
        }
        if (IsNamedAssociation(element))
            firstNamed = i;
        if (element->GetActual() && !ReadingLeftToEnclosingCall(element))
            FinalizeExpression(element->GetActualRef(), nullptr, 0, -1);
        if (!formal)
            list->SetAt(i, element->ConvertToBase());
    }
    for (int i = firstNamed; i < list->GetSize(); ++i) {
        CSActualParamBase *element = list->GetAt(i);
        CSExpr *formal = element->GetFormal();
        if (!formal)
            continue;
        const bool converted = formal->IsFunctionCall() || formal->IsTypeConversion();
        CSExpr *designator = formal;
        if (formal->IsFunctionCall())
            designator = static_cast<CSFunctionCall *>(formal)->GetParam(0)->GetActual();
        else if (formal->IsTypeConversion())
            designator = static_cast<CSTypeConversion *>(formal)->GetExpr();
        if (designator->IsNameExpr()) {
            element->SetName(static_cast<CSNameExpr *>(designator)->GetValue());
            if (!converted) {
                element->ReplaceFormal(nullptr);
                list->SetAt(i, element->ConvertToBase());
            }
        } else if (designator->IsPrefixedExpr()) {
            element->SetName(static_cast<CSPrefixedExpr *>(designator)->GetPrefixName());
            if (converted) {
                MsgConvertedIndividual.PrintExpr(designator);
                return drop();
            }
        } else {
            CSError::InternalError(designator, __FILE__, __LINE__, "Bad formal in assoc");
        }
    }
    return list;
}

bool CSParseContext::CheckFormalDesignator(CSExpr *expr)
{
    if (expr->IsPrefixedExpr()) {
        auto *prefixed = static_cast<CSPrefixedExpr *>(expr);
        CSName *base = prefixed->GetPrefixName();
        if (!base) {
            MsgBadFormal.PrintExpr(expr, CSExprText(expr).c_str());
            return false;
        }
        if (prefixed->GetPrefix()->IsNameExpr() &&
            dynamic_cast<CSPrefixedNameExpr *>(prefixed->GetPrefix())) {
            MsgPrefixedFormal.PrintExpr(expr);
            return false;
        }
        // The suffix is typed before it is judged locally static.
        if (auto *indexed = dynamic_cast<CSIndexedExpr *>(expr)) {
            CSExprArray *indices = indexed->GetIndices();
            for (int i = 0; indices && i < indices->GetSize(); ++i)
                indices->GetAt(i)->ResolveType();
        } else if (auto *slice = dynamic_cast<CSSliceExpr *>(expr)) {
            slice->GetRange()->ResolveType();
        }
        if (!prefixed->IsLocallyStaticSuffix()) {
            MsgFormalNotStatic.PrintExpr(expr, CSExprText(expr).c_str());
            return false;
        }
        return true;
    }
    if (expr->IsNameExpr()) {
        if (dynamic_cast<CSPrefixedNameExpr *>(expr)) {
            MsgPrefixedFormal.PrintExpr(expr);
            return false;
        }
        return true;
    }
    MsgBadFormal.PrintExpr(expr, CSExprText(expr).c_str());
    return false;
}

CSActualParamBase *CSParseContext::MakeFormalPart(CSExpr *expr)
{
    if (!expr)
        return nullptr;
    if (expr->IsEnumLiteral())
        expr = ReplaceByUnknownNameExpr(expr);
    if (!CheckFormalDesignator(expr)) {
        delete expr;
        return nullptr;
    }
    return new CSActualParam(nullptr, expr, nullptr);
}

CSActualParamBase *CSParseContext::MakeOperatorFormal(const char *text, CSActualParams *list)
{
    // An invalid operator symbol was reported when it was read; its text is between '?'.
    if (!text || text[0] == '?') {
        delete list;
        return nullptr;
    }
    const std::string designator = text;
    const bool unary = designator == "\"not\"" || designator == "\"abs\"" ||
                       (designator.size() > 1 && (designator[1] == '+' || designator[1] == '-'));
    if (!unary) {
        ReportAtScanner(MsgNotUnaryConversion, text);
        delete list;
        return nullptr;
    }
    CSOverloadedSymbol *set = LookupSubprograms(text);
    if (!set) {
        ReportAtScanner(MsgUndefinedOperator, text);
        delete list;
        return nullptr;
    }
    return MakeFunctionFormal(set, list);
}

CSActualParamBase *CSParseContext::MakeFunctionFormal(CSSymbol *candidates, CSActualParams *list)
{
    auto *set = static_cast<CSOverloadedSymbol *>(candidates);
    const CSError *refusal = nullptr;
    if (!list || list->GetSize() != 1)
        refusal = &MsgConversionArity;
    else if (IsNamedAssociation(list->GetAt(0)))
        refusal = &MsgNestedNamed;
    else if (!list->GetAt(0)->GetActual())
        refusal = &MsgOpenInFormal;
    if (refusal) {
        ReportAtScanner(*refusal);
        delete list;
        delete set;
        return nullptr;
    }
    CSExpr *argument = list->GetAt(0)->GetActual();
    if (!IsNameOrPrefixed(argument)) {
        // p(3) => s of a port p named like a visible function: an indexed formal.
        CSExpr *indexed = MakeIndexedFormal(set->GetNameStr(), argument->Dup());
        delete list;
        delete set;
        return MakeFormalPart(indexed);
    }
    if (!CheckFormalDesignator(argument)) {
        delete list;
        delete set;
        return nullptr;
    }
    const char *name = set->GetNameStr();
    auto *call = new CSFunctionCall(set, list);
    if (KeepFunctionCandidates(call) == 0) {
        delete call;
        return nullptr;
    }
    for (int i = call->GetSize() - 1; i >= 0; --i) {
        if (!TakesOneArgument(call->GetOverloadedSymbol(i)))
            call->RemoveFunctionName(i, 0);
    }
    if (call->IsFinalized() || call->GetSize() == 0) {
        MsgNoOneArgumentFunction.PrintExpr(call, name);
        delete call;
        return nullptr;
    }
    return new CSActualParam(nullptr, call, nullptr);
}

CSActualParamBase *CSParseContext::MakeTypeConversionFormal(CSSymbol *typeMark, CSExpr *expr)
{
    if (!typeMark || !expr) {
        delete expr;
        return nullptr;
    }
    if (!IsNameOrPrefixed(expr))
        return MakeFormalPart(MakeIndexedFormal(typeMark->GetNameStr(), expr));
    if (!CheckFormalDesignator(expr)) {
        delete expr;
        return nullptr;
    }
    auto *conversion = new CSTypeConversion(static_cast<CSType *>(typeMark), expr);
    conversion->SetSourceLine(expr);
    return new CSActualParam(nullptr, conversion, nullptr);
}

void CSParseContext::CheckCallCandidates(CSSymbol *candidates)
{
    auto *set = static_cast<CSOverloadedSymbol *>(candidates);
    if (!set->IsSubprogram())
        ReportAtScanner(MsgNoSubprogram, set->GetNameStr()); // a set has no place of its own
    if (!set->HasEnum())
        return;
    for (int i = set->GetSize() - 1; i >= 0; --i) {
        if (set->GetAt(i)->IsEnumLiteral()) {
            set->RemoveAt(i);
            return;
        }
    }
}

CSExpr *CSParseContext::MakeSubprogramCall(CSSymbol *candidates, CSActualParams *list)
{
    auto *set = static_cast<CSOverloadedSymbol *>(candidates);
    if (CSFunctionName *function = IndexedResultFunction(set, list)) {
        // F(1, 2) of a parameterless F returning an array: an index into its result.
        std::vector<CSExpr *> actuals;
        for (int i = 0; i < list->GetSize(); ++i)
            actuals.push_back(list->GetAt(i)->GetActual());
        CSExpr *indexed = IndexCallResult(function, actuals, nullptr);
        delete list;
        delete set;
        return indexed;
    }
    // A call whose associations were reported and dropped would only be reported again
    // when it is resolved: it stays in the tree marked erroneous.
    const bool reported = RemoveIndividualAssociations(list) || (!list && m_associationsDropped);
    m_associationsDropped = false;
    auto *call = new CSFunctionCall(set, list);
    if (reported)
        call->MakeBad();
    return call;
}

CSExpr *CSParseContext::IndexCallResult(CSFunctionName *function,
                                        const std::vector<CSExpr *> &actuals,
                                        const CSExpr *where)
{
    const auto *array = static_cast<const CSUCArrayType *>(function->GetReturnType());
    auto *indices = new CSExprArray(static_cast<int>(actuals.size()));
    for (size_t i = 0; i < actuals.size(); ++i) {
        CSExpr *index = actuals[i]->Dup();
        FinalizeExpression(index, array->GetRangeType(static_cast<int>(i)), 1, 1);
        indices->Add(index);
    }
    auto *call = new CSFunctionCall(function, nullptr);
    auto *indexed = new CSIndexedExpr(call, indices);
    if (where) {
        call->SetSourceLine(where);
        indexed->SetSourceLine(where);
    } else {
        indexed->SetSourceLine(call);
    }
    return indexed;
}

CSExpr *CSParseContext::IndexedByContext(CSExpr *expr, const CSType *context)
{
    if (!expr->IsFunctionCall() || expr->IsBad())
        return nullptr;
    auto *call = static_cast<CSFunctionCall *>(expr);
    if (!ContextIndexedResult(call, context))
        return nullptr;
    std::vector<CSExpr *> actuals;
    for (int i = 0; i < call->GetNumParams(); ++i)
        actuals.push_back(call->GetParam(i)->GetActual());
    return IndexCallResult(static_cast<CSFunctionName *>(CalledFunction(call)), actuals, call);
}

bool CSParseContext::IndexOperandsByContext(CSExpr *expr, const CSType *context,
                                            bool procedureCall)
{
    if (!HoldsIndexableOperand(expr))
        return false;
    auto *call = static_cast<CSFunctionCall *>(expr);
    const std::vector<const CSProcedureName *> fitting =
        FittingSubprograms(call, context, procedureCall);
    for (int i = 0; i < call->GetNumParams(); ++i) {
        CSActualParamBase *assoc = call->GetParam(i);
        CSExpr *operand = assoc->GetActual();
        const CSType *formal = CommonFormalBase(fitting, call, i);
        const CSUCArrayType *array = IndexableOperand(operand);
        if (!array) {
            IndexOperandsByContext(operand, formal);
            continue;
        }
        // Without a context the fitting set may hold candidates that the context drops.
        if ((context || procedureCall) && ReadingsSplit(fitting, call, i, array)) {
            ReportAmbiguousReadings(call, fitting);
            for (int k = 0; k < call->GetNumParams(); ++k)
                MarkWaitingCallsBad(call->GetParam(k)->GetActual());
            return true;
        }
        // The index when only the element fits the formals that take the other operands;
        // read as the call, its own actuals may still wait for it.
        if (!formal || formal != array->GetElementType()->GetBaseType()) {
            if (formal)
                IndexOperandsByContext(operand, formal);
            continue;
        }
        auto *inner = static_cast<CSFunctionCall *>(operand);
        std::vector<CSExpr *> actuals;
        for (int k = 0; k < inner->GetNumParams(); ++k)
            actuals.push_back(inner->GetParam(k)->GetActual());
        assoc->ReplaceActual(
            IndexCallResult(static_cast<CSFunctionName *>(CalledFunction(inner)), actuals, inner));
    }
    return true;
}

CSSymbol *CSParseContext::LookupOperator(const char *text)
{
    CSOverloadedSymbol *set = text ? LookupSubprograms(text) : nullptr;
    if (!set)
        ReportAtScanner(MsgUndefinedOperator, text ? text : "");
    return set;
}

CSExpr *CSParseContext::MakeOperatorCall(const char *text, CSActualParams *list)
{
    CSSymbol *set = LookupOperator(text);
    if (!set) {
        delete list;
        return nullptr;
    }
    return MakeSubprogramCall(set, list);
}

CSExpr *CSParseContext::MakeParameterlessCall(CSSymbol *candidates)
{
    auto *set = static_cast<CSOverloadedSymbol *>(candidates);
    // LRM 93 10.5: a subprogram whose formals all have defaults can be called without
    // actuals; only those that cannot are dropped, so two such overloads stay and the call
    // is reported as ambiguous when it is resolved.
    for (int i = set->GetSize() - 1; i >= 0 && set->IsSubprogram(); --i) {
        CSProcedureName *subprogram = AsDeclaredSubprogram(set->GetAt(i));
        if (subprogram && !CallableWithoutActuals(subprogram) && set->GetSize() > 1)
            set->RemoveAt(i);
    }
    if (set->HasEnum() && set->IsSubprogram()) {
        ReportAtScanner(MsgEnumAndParameterless, set->GetNameStr());
        for (int i = set->GetSize() - 1; i >= 0 && set->IsSubprogram(); --i) {
            if (set->GetAt(i)->IsSubprogram())
                set->RemoveAt(i);
        }
    }
    if (set->HasEnum()) {
        CSExpr *literal = new CSEnumLit(set->GetAt(0));
        delete set;
        return literal;
    }
    return new CSFunctionCall(set, nullptr);
}

int CSParseContext::KeepFunctionCandidates(CSExpr *expr)
{
    return KeepCandidatesOfKind(expr, true);
}

int CSParseContext::KeepProcedureCandidates(CSExpr *call)
{
    return KeepCandidatesOfKind(call, false);
}

CSStatement *CSParseContext::MakeProcedureCallStatement(CSExpr *expr)
{
    // An enumeration literal, or an index into a function's result, is no procedure call.
    if (expr && !expr->IsFunctionCall()) {
        MsgWrongSubprogramKind.PrintExpr(expr, CSExprText(expr).c_str(), "FUNCTION", "PROCEDURE");
        delete expr;
        return new CSNullStmt;
    }
    if (KeepProcedureCandidates(expr) == 0) {
        delete expr; // reported, or null after a reported call
        return new CSNullStmt;
    }
    auto *call = static_cast<CSFunctionCall *>(expr);
    // The actuals whose reading waited for the call's candidates are finished once they
    // have chosen it.
    std::vector<int> waiting;
    for (int i = 0; i < call->GetNumParams(); ++i) {
        if (call->GetParam(i)->GetActual() && ReadingLeftToEnclosingCall(call->GetParam(i)))
            waiting.push_back(i);
    }
    IndexOperandsByContext(call, nullptr, true);
    if (call->IsBad()) {
        delete call; // reported as ambiguous
        return new CSNullStmt;
    }
    for (int i : waiting)
        FinalizeExpression(call->GetParam(i)->GetActualRef(), nullptr, 0, -1);
    call->ResolveType();
    call->EvalStatic();
    return new CSProcedureCall(call);
}

CSStatementArray *CSParseContext::AppendSequentialStatement(CSStatementArray *list,
                                                            CSStatement *statement)
{
    ForgetPendingLabel();
    if (statement) {
        CheckPassiveCall(statement, 0);
        CheckWaitingCall(statement);
        CheckPureCall(statement);
        PrepareProcedureCallActuals(statement, list, CSCurrentScope, m_process);
    }
    if (!list)
        list = new CSStatementArray;
    if (statement)
        list->Add(statement);
    return list;
}

void CSParseContext::PrepareProcedureCallActuals(CSStatement *statement, CSStatementArray *&list,
                                                 CSSymTable *scope, CSProcess *process)
{
    CSFunctionCall *call = CheckedProcedureCall(statement);
    for (int i = 0; call && i < call->GetNumParams(); ++i) {
        CSActualParamBase *element = call->GetParam(i);
        CSName *formal = element->GetName();
        CSExpr *actual = element->GetActualNameWithin();
        if (!formal || !actual)
            continue;
        if (formal->GetMode() != CSModeOut && formal->GetMode() != CSModeInout)
            continue;
        if (formal->IsVariable()) {
            if (actual->IsPrefixedExpr() && !actual->IsBad())
                HoistActualIndexExpressions(actual, list, scope);
        } else if (process && formal->IsSignal()) {
            // LRM 93 12.6.1: a signal actual of an OUT or INOUT formal is driven by the
            // process that calls the procedure, as the target of an assignment would be.
            AddProcessDrivers(actual, process, 0);
        }
    }
}

void CSParseContext::HoistActualIndexExpressions(CSExpr *prefixed, CSStatementArray *&list,
                                                 CSSymTable *scope)
{
    // LRM 93 2.1.1.1: the actual's name, with its indices, is evaluated once, before the
    // call; a variable written back after the call must be the element named before it.
    for (CSExpr *level = prefixed; level && level->IsPrefixedExpr();
         level = static_cast<CSPrefixedExpr *>(level)->GetPrefix()) {
        auto *indexed = dynamic_cast<CSIndexedExpr *>(level);
        CSExprArray *indices = indexed ? indexed->GetIndices() : nullptr;
        for (int i = 0; indices && i < indices->GetSize(); ++i) {
            CSExpr *index = indices->GetAt(i);
            if (!NeedsTemporary(index))
                continue;
            char name[32];
            std::snprintf(name, sizeof name, "_tp%d", TemporaryCounter++);
            auto *temporary =
                new CSVariable(CSStringHash::Get(name), const_cast<CSType *>(index->GetType()));
            scope->Add(temporary);
            auto *target = new CSNameExpr(temporary);
            target->SetSourceLine(index);
            if (!list)
                list = new CSStatementArray;
            list->Add(new CSVariableAssignment(target, index));
            auto *reference = new CSNameExpr(temporary);
            reference->SetSourceLine(index);
            indices->SetAt(i, reference);
        }
    }
}

void CSParseContext::CheckPassiveCall(CSStatement *statement, int concurrent)
{
    const CSFunctionCall *call = CheckedProcedureCall(statement);
    const CSProcedureName *callee = call ? call->GetSubprogramName() : nullptr;
    if (callee && InPassiveStatementPart() && (m_process || concurrent) &&
        AssignsSignal(callee))
        MsgPassiveCall.PrintExpr(call, callee->GetNameStr());
}

void CSParseContext::CheckWaitingCall(CSStatement *statement)
{
    const CSFunctionCall *call = CheckedProcedureCall(statement);
    const CSProcedureName *callee = call ? call->GetSubprogramName() : nullptr;
    if (!callee)
        return;
    const CSProcedureName *function = InnermostFunction();
    const bool inProcess = !InSubprogram() && m_process;
    const bool sensitive = inProcess && m_process->HasSensitivity();
    if (inProcess && !sensitive) {
        // A process without sensitivity list that may wait through the call is not warned
        // of having no wait (CSVHDL0161).
        if (!m_process->DoesProcessWait() && ReachesWait(callee) != CallReach::No)
            NoteWait(call);
        return;
    }
    if (!function && !sensitive) {
        if (callee->HasWait())
            NoteWait(call);
        return;
    }
    const CallReach reach = ReachesWait(callee);
    if (reach == CallReach::Yes)
        NoteWait(call);
    else if (reach == CallReach::Unknown)
        AddPendingCall(call, callee,
                       function ? PendingCall::kWaitInFunction : PendingCall::kWaitWithSensitivity,
                       function);
}

void CSParseContext::CheckPureCall(CSStatement *statement)
{
    const CSFunctionCall *call = CheckedProcedureCall(statement);
    const CSProcedureName *callee = call ? call->GetSubprogramName() : nullptr;
    const CSProcedureName *function = InnermostPureFunction();
    if (!callee || !function)
        return;
    const CallReach reach = ReachesOutside(callee, function->GetSymTable());
    if (reach == CallReach::Yes)
        MsgPureCallsOutside.PrintExpr(call, callee->GetNameStr(), function->GetNameStr());
    else if (reach == CallReach::Unknown)
        AddPendingCall(call, callee, PendingCall::kPureFunction, function);
}

void CSParseContext::AddPendingCall(const CSFunctionCall *call, const CSProcedureName *callee,
                                    PendingCall::Rule rule, const CSProcedureName *function)
{
    const char *file = call->GetLineNo() ? call->GetSourceFile() : nullptr;
    m_pendingCalls.push_back({file ? file : "", call->GetLineNo(), callee, rule,
                              function ? function->GetNameStr() : "",
                              function ? function->GetSymTable() : nullptr});
}

void CSParseContext::SettlePendingCalls()
{
    for (const PendingCall &pending : m_pendingCalls) {
        const bool pure = pending.rule == PendingCall::kPureFunction;
        if ((pure ? ReachesOutside(pending.callee, pending.functionRegion)
                  : ReachesWait(pending.callee)) !=
            CallReach::Yes)
            continue;
        if (pure)
            MsgPureCallsOutside.PrintSourceL(pending.file.empty() ? nullptr : pending.file.c_str(),
                                             pending.line, pending.callee->GetNameStr(),
                                             pending.function.c_str());
        else
            ReportPendingWait(pending);
    }
    m_pendingCalls.clear();
    m_nestedOwners.clear();
}

CSStatement *CSParseContext::MakeProcedureCallProcess(CSStatement *statement)
{
    CSFunctionCall *call = CheckedProcedureCall(statement);
    if (!call)
        return statement;
    CheckPassiveCall(statement, 1);
    auto *sensitivity = new CSExprArray;
    call->ExtractSensitivity(sensitivity);
    CSSignalAttrScanner scanner(CSScanSensitive, nullptr);
    scanner.ScanExprArray(sensitivity);
    auto *process = new CSProcess(nullptr, nullptr);
    process->MakeImplicitProcess();
    // The temporaries of hoisted indices are assigned ahead of the call at every wake-up.
    CSStatementArray *body = nullptr;
    PrepareProcedureCallActuals(statement, body, CSCurrentScope, process);
    if (!body)
        body = new CSStatementArray;
    body->Add(statement);
    auto *wait = new CSWaitStmt(nullptr);
    // LRM 93 9.3: without a signal to read, the call runs once and waits for ever.
    if (sensitivity->GetSize() > 0)
        wait->SetSensitivity(sensitivity);
    else
        delete sensitivity;
    body->Add(wait);
    process->SetStatements(body);
    return process;
}
