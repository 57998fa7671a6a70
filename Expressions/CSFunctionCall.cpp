// Subprogram calls: construction and access, overload resolution with and without context,
// binding of the association list, staticness, walking, printing, copying, the archive
// record and the acceleration ids of library subprograms.
#include "Expressions/CSFunctionCall.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Expressions/CSActualParams.h"
#include "Expressions/CSAggregateExpr.h"
#include "Expressions/CSAttrExpr.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSPrefixedExpr.h"
#include "Expressions/CSRangeExpr.h"
#include "Expressions/CSSignalAttrScanner.h"
#include "Expressions/CSWaveExpr.h"
#include "Expressions/ExpressionsInternal.h"
#include "Platform/CMap.h"
#include "Platform/ClassCast.h"
#include "VhdlBase/CSAttrStore.h"
#include "VhdlBase/CSOverloadedSymbol.h"
#include "VhdlBase/CSRwords.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/VhdlBaseInternal.h"
#include "VhdlTypes/CSAliasedName.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSType.h"

IMPLEMENT_SERIAL(CSFunctionCall, CSExpr, VERSIONABLE_SCHEMA | 2)

namespace {

const CSError MsgNoProfileMatch(CSErr_Error, "CSVHEX0004",
                                "Overloaded %s '%s' does not match its parameter profile");
const CSError MsgArgCount(CSErr_Error, "CSVHEX0005",
                          "Subprogram '%s'. Expecting %d args, got %d args");
const CSError MsgArgType(CSErr_Error, "CSVHEX0006", "Subprogram '%s'. Arg. %d is not of type '%s'");
const CSError MsgNamedImplicit(CSErr_Error, "CSVHEX0007",
                               "Subprogram '%s': Named associations not allowed for implicit "
                               "subprograms");
const CSError MsgFormalType(CSErr_Error, "CSVHEX0008",
                            "Subprogram '%s'. Type mismatch for formal '%s'");
const CSError MsgFormalName(CSErr_Error, "CSVHEX0009",
                            "Subprogram '%s'. Invalid formal parameter name '%s'");
const CSError MsgTooFewArgs(CSErr_Error, "CSVHEX0010",
                            "Subprogram '%s'. Insufficient number of params");
const CSError MsgAmbiguousFunction(CSErr_Error, "CSVHEX0011",
                                   "Function '%s': Cannot resolve overloading because it is "
                                   "ambiguous");
const CSError MsgAmbiguousProcedure(CSErr_Error, "CSVHEX0018",
                                    "Procedure '%s': Multiple matches with same argument profile");
const CSError MsgFormalTwice(CSErr_Error, "CSVHEX0040",
                             "Subprogram '%s'. Formal parameter '%s' is being assigned multiple "
                             "times");
const CSError MsgClassOpen(CSErr_Error, "CSVHEX0063",
                           "%s class parameter '%s' cannot be left OPEN");
const CSError MsgClassActual(CSErr_Error, "CSVHEX0064",
                             "%s class parameter '%s' must be associated with a %s");
const CSError MsgClassConversion(CSErr_Error, "CSVHEX0065",
                                 "Function calls and type conversions on %s class parameters not "
                                 "supported");
const CSError MsgOpenOut(CSErr_Error, "CSVHEX0066",
                         "Limitation: Non-Composite parameter '%s' of mode OUT/INOUT cannot be "
                         "left OPEN");
const CSError MsgOpenNoDefault(CSErr_Error, "CSVHEX0067",
                               "Parameter '%s' with no default value cannot be left OPEN");
const CSError MsgUnknownIdentifier(CSErr_Error, "CSVHEX0071", "Unknown identifier '%s'");
const CSError MsgModeConflict(CSErr_Error, "CSVHEX0073",
                              "Formal parameneter '%s' mode '%s' is not compatible with actual "
                              "signal '%s' of mode '%s'");

// The schema from which the association list follows in its compact form.
constexpr unsigned kCompactListVersion = 2;
// Buckets of the acceleration-id cache.
constexpr UINT kAccelBuckets = 509;

using AccelMap = CMap<void *, void *, int, int>;
AccelMap *AccelIds = nullptr; // subprogram -> acceleration id; made on first use

const char *NameOf(const CSSymbol *symbol)
{
    return symbol && symbol->GetNameStr() ? symbol->GetNameStr() : "";
}

// The subprogram a candidate or callee stands for; an alias of a subprogram stands for
// the subprogram it names (LRM 93 4.3.3.2). Null for sets and literals.
CSProcedureName *AsSubprogram(CSSymbol *symbol)
{
    if (!symbol || !symbol->IsSubprogram())
        return nullptr;
    // Overload resolution asks this of every candidate: the class chains decide, which are
    // walked faster than the C++ casts compare type names. A subprogram is asked first: its
    // chain reaches the subprogram class within a step or two, where the alias test would
    // walk every candidate's chain to its root. A set of homographs is of neither class.
    if (auto *subprogram = CLASS_CAST(CSProcedureName, symbol))
        return subprogram;
    auto *alias = CLASS_CAST(CSAliasedName, symbol);
    return alias ? CLASS_CAST(CSProcedureName, alias->GetAliasedName()) : nullptr;
}

// A function declared by the language itself (a predefined operator).
bool IsImplicitFunction(const CSSymbol *symbol)
{
    auto *subprogram = AsSubprogram(const_cast<CSSymbol *>(symbol));
    return subprogram && subprogram->IsFunctionName() && subprogram->IsImplicit();
}

// Exactly a procedure, not a function.
bool IsProcedureOnly(const CSSymbol *symbol)
{
    auto *subprogram = AsSubprogram(const_cast<CSSymbol *>(symbol));
    return subprogram && !subprogram->IsFunctionName();
}

// The type a candidate gives the call: a function's result, a literal's enumeration type.
const CSType *CandidateType(const CSSymbol *symbol)
{
    if (symbol->IsEnumLiteral() || symbol->IsSubprogram())
        return static_cast<const CSName *>(symbol)->GetType();
    return nullptr;
}

const CSType *BaseOf(const CSType *type)
{
    return type ? type->GetBaseType() : nullptr;
}

// Whether MatchType fits expr by rules of its kind (literals, aggregates, calls, prefixed
// names, attributes, ranges, waveforms), not by its base type alone.
bool HasOwnMatchRules(const CSExpr *expr)
{
    return expr->IsStringLiteral() || expr->IsLiteral() || expr->IsFunctionCall() ||
           expr->IsPrefixedExpr() || expr->IsAttrExpr() ||
           expr->GetRuntimeClass() == RUNTIME_CLASS(CSRangeExpr) || expr->IsWaveExpr() ||
           expr->IsAggregate();
}

// Both integer types or both floating types: a universal value of one converts to the other.
bool SameNumericClass(const CSType *type, const CSType *other)
{
    return type && other &&
           ((type->IsIntegerType() && other->IsIntegerType()) ||
            (type->IsRealType() && other->IsRealType()));
}

// A string literal takes its type from the context (LRM 93 7.3.1): a typed one matches its
// own base type only; an untyped one the one-dimensional arrays whose element type has a
// literal for each of its characters, as its FinalizeType decides.
int MatchStringLiteral(const CSType *type, CSStringLit *text, int final)
{
    if (text->GetType())
        return text->GetBaseType() == BaseOf(type) ? 1 : 0;
    if (final) {
        text->FinalizeType(type);
        return text->GetType() ? 1 : 0;
    }
    CSStringLit trial(*text);
    trial.FinalizeType(type);
    return trial.GetType() ? 1 : 0;
}

// The designator of an operator is its symbol between double quotes ("+").
bool IsOperatorDesignator(const char *name)
{
    return name && name[0] == '"';
}

// The character after the opening quote of an operator designator.
char OperatorFirstChar(const char *name)
{
    return IsOperatorDesignator(name) ? name[1] : '\0';
}

bool IsDesignator(const char *name, const char *text)
{
    return name && std::strcmp(name, text) == 0;
}

// Reports at the scanner's position: OPEN is checked while the call is being analysed.
template <class... Args> void ReportAtScanner(const CSError &message, Args... args)
{
    message.PrintSourceL(CSSymTable::CSLexerFileName,
                         CSSymTable::CSLexerLineNum ? *CSSymTable::CSLexerLineNum : 0, args...);
}

// Reports every reference to an undeclared identifier in a tree, once.
class CSUnknownScanner : public CSExprIterHelper {
public:
    void ActOn(CSExpr *expr) override
    {
        if (!expr->IsNameExpr() || expr->IsBad())
            return;
        auto *reference = static_cast<CSNameExpr *>(expr);
        if (!reference->IsUnknown())
            return;
        MsgUnknownIdentifier.PrintExpr(expr, NameOf(reference->GetValue()));
        expr->MakeBad();
    }
};

bool ActualIsName(const CSExpr *actual)
{
    return actual->IsNameExpr() || actual->IsPrefixedExpr();
}

// LRM 93 2.1.1.2, 4.3.2: the object class of an actual of a SIGNAL, FILE or VARIABLE formal.
// The usage marks of the signals an actual of a signal formal names: an accelerated callee
// reads the scalars that are not OUT itself; an interpreted one reads what is not OUT;
// whatever is not IN is written. An OUT actual is only driven, so that a wire may still
// collapse into it.
void MarkSignalActual(CSActualParamBase *assoc, const CSName *formal,
                      const CSProcedureName *subprogram)
{
    CSExpr *actual = assoc->GetActual();
    const bool accelerated = subprogram && subprogram->IsAccelerated();
    const CSType *type = formal->GetType();
    const CSPortMode mode = formal->GetMode();
    auto scan = [actual](CSSignalAttrScannerMode scanMode) {
        CSSignalAttrScanner scanner(scanMode, nullptr);
        actual->Iterate(&scanner);
    };
    if (accelerated && type && type->IsScalarType() && mode != CSModeOut)
        scan(CSScanSimAttr);
    if (!accelerated && mode != CSModeOut)
        scan(CSScanInParam);
    if (mode != CSModeIn)
        scan(CSScanOutParam);
}

void CheckSignalActual(CSActualParamBase *assoc, const CSName *formal,
                       const CSProcedureName *subprogram)
{
    const CSExpr *actual = assoc->GetActual();
    CSName *base = assoc->GetActualBaseNameWithin(nullptr);
    if (!base || !base->IsSignal())
        MsgClassActual.PrintExpr(actual, "SIGNAL", NameOf(formal), "SIGNAL");
    else if (!ActualIsName(actual))
        MsgClassConversion.PrintExpr(actual, "SIGNAL");
    else if (!actual->IsGloballyStaticName())
        MsgClassActual.PrintExpr(actual, "SIGNAL", NameOf(formal), "static SIGNAL name");
    if (!base || !base->IsSignal())
        return;
    const CSPortMode formalMode = formal->GetMode();
    const CSPortMode actualMode = base->GetMode();
    // LRM 93 1.1.1.2: a formal may read a port that is also written, and write one that
    // is also read.
    const bool compatible =
        !base->IsPort() || actualMode == formalMode ||
        (formalMode == CSModeIn && (actualMode == CSModeInout || actualMode == CSModeBuffer)) ||
        (formalMode == CSModeOut && actualMode == CSModeInout);
    if (!compatible)
        MsgModeConflict.PrintExpr(actual, NameOf(formal), CSPortModeString(formalMode),
                                  NameOf(base), CSPortModeString(actualMode));
    MarkSignalActual(assoc, formal, subprogram);
}

void CheckObjectActual(CSActualParamBase *assoc, const CSName *formal, const char *what,
                       int (CSName::*isOfClass)() const)
{
    const CSExpr *actual = assoc->GetActual();
    CSName *base = assoc->GetActualBaseNameWithin(nullptr);
    if (!base || !(base->*isOfClass)())
        MsgClassActual.PrintExpr(actual, what, NameOf(formal), what);
    else if (!ActualIsName(actual))
        MsgClassConversion.PrintExpr(actual, what);
}

// OPEN in place of an actual (LRM 93 4.3.2.2): an IN formal takes its default.
void CheckOpenActual(CSActualParamBase *assoc, const CSName *formal)
{
    if (formal->IsSignal()) {
        ReportAtScanner(MsgClassOpen, "SIGNAL", NameOf(formal));
        return;
    }
    if (formal->IsFileName()) {
        ReportAtScanner(MsgClassOpen, "FILE", NameOf(formal));
        return;
    }
    if (formal->GetMode() != CSModeIn) {
        // A composite OUT or INOUT formal has no object to take its value; a scalar one
        // stays OPEN and elaboration gives it a scratch object.
        const CSType *type = formal->GetType();
        if (type && type->IsCompositeType())
            ReportAtScanner(MsgOpenOut, NameOf(formal));
        return;
    }
    if (!formal->HasDefaultValue()) {
        ReportAtScanner(MsgOpenNoDefault, NameOf(formal));
        return;
    }
    CSExpr *value = formal->GetDefaultValue()->Dup();
    value->SetScannerPosition();
    assoc->ReplaceActual(value);
}

bool IsCompositeFormal(const CSName *formal)
{
    return formal->GetType() && formal->GetType()->IsCompositeType();
}

// A formal part that converts the formal (LRM 93 4.3.2.2, `p(to_bit(x) => b)`): the
// conversion takes the value the formal gives back, so only an OUT or INOUT formal has one,
// and it yields the actual's type; an INOUT formal also takes the actual's value as it is.
// The conversion's argument then names the formal. Tried on a copy unless final.
int ConvertedFormalFits(CSActualParamBase *assoc, CSName *formal, int final)
{
    CSExpr *actual = assoc->GetActual();
    const CSType *actualType = actual->GetType();
    const CSPortMode mode = formal->GetMode();
    if (!actualType || (mode != CSModeOut && mode != CSModeInout))
        return 0;
    if (mode == CSModeInout && !CSFunctionCall::MatchType(formal->GetType(), actual, final))
        return 0;
    CSExpr *conversion = final ? assoc->GetFormal() : assoc->GetFormal()->Dup();
    CSNameMapper toFormal(formal);
    conversion->Iterate(&toFormal);
    int fits = 0;
    if (conversion->IsFunctionCall())
        fits = static_cast<CSFunctionCall *>(conversion)->Match(actualType, final);
    else
        fits = conversion->GetBaseType() == actualType->GetBaseType() ? 1 : 0;
    if (!final)
        delete conversion;
    return fits;
}

// "    At file: (line n):\n\t", or four blanks for a symbol without line.
void FormatCandidateLocation(std::ostream &out, const CSSymbol *candidate)
{
    if (candidate->GetLineNo() <= 0) {
        out << "    ";
        return;
    }
    const char *file = candidate->GetSourceFile();
    out << "    At " << (file ? file : "") << ": (line " << candidate->GetLineNo() << "):\n\t";
}

} // namespace

void ExpressionsReportNoProfileMatch(const CSFunctionCall *call)
{
    const char *name = call->GetName();
    MsgNoProfileMatch.PrintExpr(call, IsOperatorDesignator(name) ? "Operator" : "Subprogram", name);
}

// ---------------------------------------------------------------------------------------
// Construction and access

CSFunctionCall::CSFunctionCall(CSOverloadedSymbol *candidates, CSActualParams *actuals)
    : CSExpr(nullptr), m_callee(candidates), m_actuals(actuals),
      m_ownsCandidates(candidates != nullptr)
{
}

CSFunctionCall::CSFunctionCall(CSFunctionName *function, CSActualParams *actuals)
    : CSExpr(function->GetType()), m_callee(function), m_actuals(actuals)
{
    FitsProfile(function, 0, 1);
    if (m_actuals)
        m_actuals->SetFormals(function->GetFormals());
}

CSFunctionCall::CSFunctionCall(const CSFunctionCall &other)
    : CSExpr(other), m_actuals(other.m_actuals ? other.m_actuals->Dup() : nullptr),
      m_operatorForm(other.m_operatorForm)
{
    if (!other.m_callee)
        return;
    if (other.m_ownsCandidates) {
        m_callee = other.m_callee->Dup();
        m_ownsCandidates = true;
        return;
    }
    m_callee = CSMapWhileDuplicating(other.m_callee);
    // The copied list belongs to the copied callee's interface list.
    if (CSProcedureName *subprogram = AsSubprogram(m_callee); subprogram && m_actuals)
        m_actuals->SetFormals(subprogram->GetFormals());
}

CSFunctionCall::~CSFunctionCall()
{
    delete m_actuals;
    DeleteCandidates();
}

CSOverloadedSymbol *CSFunctionCall::GetCandidates() const
{
    return m_ownsCandidates ? static_cast<CSOverloadedSymbol *>(m_callee) : nullptr;
}

void CSFunctionCall::DeleteCandidates()
{
    delete GetCandidates();
    m_ownsCandidates = false;
}

CSProcedureName *CSFunctionCall::GetSubprogramName() const
{
    return AsSubprogram(m_callee);
}

CSSymbol *CSFunctionCall::GetEnumLiteralName() const
{
    return m_callee && m_callee->IsEnumLiteral() && !m_callee->IsOverloadedSymbol() ? m_callee
                                                                                    : nullptr;
}

int CSFunctionCall::IsFinalized() const
{
    return AsSubprogram(m_callee) ? 1 : 0;
}

const char *CSFunctionCall::GetName() const
{
    return NameOf(m_callee);
}

int CSFunctionCall::GetSize() const
{
    const CSOverloadedSymbol *set = GetCandidates();
    return set ? set->GetSize() : 0;
}

CSActualParamBase *CSFunctionCall::GetParam(int i) const
{
    return m_actuals && i >= 0 && i < m_actuals->GetSize() ? m_actuals->GetAt(i) : nullptr;
}

int CSFunctionCall::GetNumParams() const
{
    return m_actuals ? m_actuals->GetSize() : 0;
}

CSSymbol *CSFunctionCall::GetOverloadedSymbol(int i) const
{
    const CSOverloadedSymbol *set = GetCandidates();
    return set ? set->GetAt(i) : m_callee;
}

CSExpr *CSFunctionCall::HasSingleNonOpenParam() const
{
    const CSProcedureName *subprogram = AsSubprogram(m_callee);
    if (!subprogram || IsBad() || GetNumParams() != 1)
        return nullptr;
    const CSFormalParams *formals = subprogram->GetFormals();
    return formals && formals->GetSize() == 1 ? m_actuals->GetAt(0)->GetActual() : nullptr;
}

void CSFunctionCall::RemoveFunctionName(int i, int bind)
{
    CSOverloadedSymbol *set = GetCandidates();
    if (!set)
        return;
    if (bind && set->GetSize() == 1 && AsSubprogram(set->GetAt(0))) {
        SetProcedureName(AsSubprogram(set->GetAt(0)));
        return;
    }
    if (i >= 0 && i < set->GetSize())
        set->RemoveAt(i);
}

void CSFunctionCall::RemoveFunctionNames(CSFunctionName *keep)
{
    const CSOverloadedSymbol *set = GetCandidates();
    if (!set)
        return;
    for (int i = set->GetSize() - 1; i >= 0; --i) {
        if (set->GetAt(i) != keep) {
            RemoveFunctionName(i, 1);
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Profile fit and binding

int CSFunctionCall::FitsProfile(CSProcedureName *subprogram, int report, int final, int knownFits)
{
    const char *name = NameOf(subprogram);
    CSFormalParams *formals = subprogram->GetFormals();
    const int m = formals ? formals->GetSize() : 0;
    const int n = GetNumParams();
    if (m == 0 && n == 0)
        return 1;
    if (n > m) {
        if (report)
            MsgArgCount.PrintExpr(this, name, m, n);
        return 0;
    }
    // Overload resolution tries each candidate: the marks of the usual few formals live on
    // the stack, not in an allocation for each try.
    constexpr int kFormalsOnStack = 32;
    char marksOnStack[kFormalsOnStack] = {};
    std::vector<char> marksOnHeap(m > kFormalsOnStack ? static_cast<size_t>(m) : 0, 0);
    char *used = m > kFormalsOnStack ? marksOnHeap.data() : marksOnStack;
    bool reorder = false;
    // LRM 93 4.3.2.2: positional associations come first and fill the formals in order.
    int positional = 0;
    for (; positional < n && !m_actuals->GetAt(positional)->GetName(); ++positional) {
        CSActualParamBase *assoc = m_actuals->GetAt(positional);
        if (positional >= knownFits &&
            !FinalTypesMatch(assoc, formals->GetAt(positional), final, subprogram)) {
            if (report)
                MsgArgType.PrintExpr(this, name, positional + 1,
                                     formals->GetAt(positional)->GetTypeName());
            return 0;
        }
        if (final)
            assoc->SetName(formals->GetName(positional));
        used[static_cast<size_t>(positional)] = 1;
    }
    for (int k = positional; k < n; ++k) {
        CSActualParamBase *assoc = m_actuals->GetAt(k);
        const char *text = NameOf(assoc->GetName());
        int found = -1;
        for (int j = 0; j < m && found < 0; ++j) {
            const char *formalName = NameOf(formals->GetName(j));
            if (!*formalName) {
                if (report)
                    MsgNamedImplicit.PrintExpr(this, name);
                return 0;
            }
            if (std::strcmp(formalName, text) == 0)
                found = j;
        }
        if (found < 0) {
            if (report)
                MsgFormalName.PrintExpr(this, name, text);
            return 0;
        }
        if (used[static_cast<size_t>(found)]) {
            if (report)
                MsgFormalTwice.PrintExpr(this, name, text);
            return 0;
        }
        if (!FinalTypesMatch(assoc, formals->GetAt(found), final, subprogram)) {
            if (report) {
                // The actuals only: a formal part's designator names a formal, not an
                // object in scope.
                CSUnknownScanner unknown;
                for (int i = 0; i < n; ++i) {
                    if (CSExpr *actual = m_actuals->GetAt(i)->GetActual())
                        actual->Iterate(&unknown);
                }
                MsgFormalType.PrintExpr(this, name, text);
            }
            return 0;
        }
        if (final) {
            assoc->SetName(formals->GetName(found));
            reorder = reorder || found != k;
        }
        used[static_cast<size_t>(found)] = 1;
    }
    // Formals without association take their defaults (LRM 93 2.1.1).
    for (int j = positional; j < m; ++j) {
        if (used[static_cast<size_t>(j)])
            continue;
        CSName *formal = formals->GetName(j);
        if (!formal->GetDefaultValue()) {
            if (report)
                MsgTooFewArgs.PrintExpr(this, name);
            return 0;
        }
        if (!final)
            continue;
        CSExpr *value = formal->GetDefaultValue()->Dup();
        value->SetSourceLine(this);
        auto *assoc = new CSActualParamBase(formal, value);
        if (!m_actuals)
            m_actuals = new CSActualParams(formals);
        const int length = m_actuals->GetSize();
        if (reorder || j == length) {
            m_actuals->Add(assoc);
        } else if (j < length) {
            m_actuals->InsertAt(j, assoc);
        } else {
            m_actuals->Add(assoc);
            reorder = true;
        }
    }
    if (!final || !reorder)
        return 1;
    // The list in formal order: positional associations keep their places, the others go
    // to the place of the formal they recorded.
    auto *sorted = new CSActualParams(formals);
    sorted->SetSize(m);
    for (int k = 0; k < m_actuals->GetSize(); ++k) {
        CSActualParamBase *assoc = m_actuals->GetAt(k);
        int slot = k < positional ? k : -1;
        for (int j = positional; j < m && slot < 0; ++j) {
            if (formals->GetName(j) == assoc->GetName() && !sorted->GetAt(j))
                slot = j;
        }
        if (slot < 0) {
            sorted->RemoveAll();
            delete sorted;
            CSError::InternalError(this, __FILE__, __LINE__, "Could not sort parameters?");
            return 1;
        }
        sorted->SetAt(slot, assoc);
    }
    m_actuals->RemoveAll();
    delete m_actuals;
    m_actuals = sorted;
    return 1;
}

int CSFunctionCall::FinalTypesMatch(CSActualParamBase *assoc, CSFormalParam *formal, int final,
                                    CSProcedureName *subprogram)
{
    // An individually associated sub-element of the formal fits no profile here.
    if (assoc->GetFormal() && assoc->GetFormal()->IsPrefixedExpr())
        return 0;
    CSName *declared = formal->GetName();
    CSExpr *actual = assoc->GetActual();
    if (!actual) {
        if (final)
            CheckOpenActual(assoc, declared);
        return 1;
    }
    const CSExpr *formalPart = assoc->GetFormal();
    const bool converted =
        formalPart && (formalPart->IsFunctionCall() || formalPart->IsTypeConversion());
    int fits = 0;
    if (converted)
        fits = ConvertedFormalFits(assoc, declared, final);
    else if (subprogram->IsImplicit())
        fits = MatchOperand(declared->GetType(), actual, final);
    else
        fits = MatchType(declared->GetType(), actual, final);
    if (!final || !fits)
        return fits;
    // A composite formal shares its actual's elements, which a conversion cannot give it.
    if (converted && (declared->IsSignal() || IsCompositeFormal(declared)))
        MsgClassConversion.PrintExpr(assoc->GetFormal(), declared->IsSignal() ? "SIGNAL"
                                                                              : "VARIABLE");
    else if (declared->IsSignal())
        CheckSignalActual(assoc, declared, subprogram);
    else if (declared->IsFileName())
        CheckObjectActual(assoc, declared, "FILE", &CSName::IsFileName);
    else if (declared->IsVariable())
        CheckObjectActual(assoc, declared, "VARIABLE", &CSName::IsVariable);
    return fits;
}

int CSFunctionCall::MatchOperand(const CSType *type, CSExpr *actual, int final)
{
    // LRM 93 7.2: a predefined operator operates on the base type; a literal operand is
    // a value of it, which the subtype's constraint does not bound.
    if (actual->IsAggregate())
        return static_cast<CSAggregateExpr *>(actual)->MatchOperand(type, final);
    if (!actual->IsLiteral())
        return MatchType(type, actual, final);
    CSLiteral::DisableSubtypeCheck();
    const int fits = MatchType(type, actual, final);
    CSLiteral::EnableSubtypeCheck();
    return fits;
}

void CSFunctionCall::SetProcedureName(CSProcedureName *subprogram)
{
    DeleteCandidates();
    m_callee = subprogram;
    SetType(subprogram->GetType());
    FitsProfile(subprogram, 0, 1);
    CSFormalParams *formals = subprogram->GetFormals();
    if (m_actuals)
        m_actuals->SetFormals(formals);
    // LRM 93 7.2.4: a physical value divided by one of the same type is universal_integer.
    const CSType *result = subprogram->GetType();
    if (subprogram->IsImplicit() && subprogram->GetOperator() == CSOpDiv && result &&
        result->IsIntegerType() && GetNumParams() == 2 && !IsUniversal() && formals &&
        formals->GetSize() == 2) {
        const CSType *left = formals->GetBaseType(0);
        if (left && left->IsPhysicalType() && left == formals->GetBaseType(1))
            SetUniversal(1);
    }
}

void CSFunctionCall::Bind(CSSymbol *candidate)
{
    if (CSProcedureName *subprogram = AsSubprogram(candidate)) {
        SetProcedureName(subprogram);
        return;
    }
    DeleteCandidates();
    m_callee = candidate;
    SetType(CandidateType(candidate));
}

void CSFunctionCall::ReportAmbiguousCall()
{
    const CSOverloadedSymbol *set = GetCandidates();
    if (!set || set->GetSize() == 0)
        return;
    MakeBad();
    const CSSymbol *first = set->GetAt(0);
    if (IsProcedureOnly(first))
        MsgAmbiguousProcedure.PrintExpr(this, NameOf(first));
    else
        MsgAmbiguousFunction.PrintExpr(this, NameOf(first));
    for (int i = 0; i < set->GetSize(); ++i) {
        const CSSymbol *candidate = set->GetAt(i);
        if (const CSProcedureName *subprogram = AsSubprogram(const_cast<CSSymbol *>(candidate))) {
            FormatCandidateLocation(std::cout, candidate);
            subprogram->PrintHeader(std::cout, 0);
            std::cout << std::endl;
        } else {
            candidate->PrintVhdl(std::cout, 1);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Resolution

// The steps of resolution without context over one call's candidate set.
class CSCallResolver {
public:
    explicit CSCallResolver(CSFunctionCall *call)
        : m_call(call), m_set(call->GetCandidates()), m_actuals(call->m_actuals)
    {
    }

    // The profile fit of one candidate; an enumeration literal has no formals.
    bool Fits(CSSymbol *candidate, int report)
    {
        if (CSProcedureName *subprogram = AsSubprogram(candidate)) {
            if (FormalsRefuseDecidingActuals(subprogram))
                return false;
            return m_call->FitsProfile(subprogram, report, 0, m_decidingCount) != 0;
        }
        const int n = m_call->GetNumParams();
        if (n > 0 && report)
            MsgArgCount.PrintExpr(m_call, NameOf(candidate), 0, n);
        return n == 0;
    }

    // Drops the candidates that do not fit; while explicit declarations hide implicit
    // ones, a predefined operator gives way to a user declaration of its profile.
    void Prune()
    {
        const int count = m_set->GetSize();
        // A lone candidate is tried in full: its refusal is reported.
        if (count > 1)
            FindDecidingActuals();
        // A candidate's fit does not depend on the others: the hiding among those that fit
        // comes after, in the same order (each against the ones after it that stayed).
        m_set->KeepOnly([&](CSSymbol *candidate) { return Fits(candidate, count == 1); });
        if (CSGlobalOptionDashExplicit) {
            for (int x = m_set->GetSize() - 1; x >= 0; --x)
                HideImplicitHomographs(x);
        }
    }

    // The rules for operands of universal types (LRM 93 7.3.5): the predefined operator
    // is chosen. Answers whether the result is universal.
    int ApplyUniversalRules()
    {
        const int n = m_call->GetNumParams();
        for (int i = 0; i < n; ++i) {
            if (m_actuals->GetAt(i)->GetName())
                return 0;
        }
        const char *name = m_call->GetName();
        const char first = OperatorFirstChar(name);
        if (n == 1) {
            const CSExpr *operand = m_actuals->GetAt(0)->GetActual();
            const bool sign = IsDesignator(name, "\"abs\"") || first == '+' || first == '-';
            return sign && operand && operand->IsUniversal() ? ChooseImplicitOperator() : 0;
        }
        if (n != 2 || !PositionalActual(0) || !PositionalActual(1) ||
            !m_actuals->GetAt(0)->GetActual()->IsUniversal())
            return 0;
        const bool secondUniversal = m_actuals->GetAt(1)->GetActual()->IsUniversal();
        if (first == '=' || first == '<' || first == '>' || IsDesignator(name, "\"/=\"")) {
            if (!secondUniversal || !KeepImplicitBooleanFunctions())
                return 0;
            return ChooseImplicitOperator();
        }
        if (IsDesignator(name, "\"**\""))
            return ChooseImplicitOperator();
        if (first && std::strchr("+-/*mr", first) && secondUniversal)
            return ChooseImplicitOperator();
        return 0;
    }

    // LRM 93 7.5: universal_integer * universal_real, its mirror and universal_real /
    // universal_integer, declared by STANDARD but visible to no lookup ("**" and "/=" are
    // none of them).
    CSFunctionName *FindUniversalMixedOperator() const
    {
        const char *name = m_call->GetName();
        const bool times = IsDesignator(name, "\"*\"");
        if ((!times && !IsDesignator(name, "\"/\"")) || m_call->GetNumParams() != 2 ||
            !PositionalActual(0) || !PositionalActual(1))
            return nullptr;
        const CSExpr *left = m_actuals->GetAt(0)->GetActual();
        const CSExpr *right = m_actuals->GetAt(1)->GetActual();
        if (!left->IsUniversal() || !right->IsUniversal() || !left->GetType() || !right->GetType())
            return nullptr;
        const bool realByInteger =
            left->GetType()->IsRealType() && right->GetType()->IsIntegerType();
        if (!times)
            return realByInteger ? CSSymTable::UDivRealInt : nullptr;
        if (left->GetType()->IsIntegerType() && right->GetType()->IsRealType())
            return CSSymTable::UMultIntReal;
        return realByInteger ? CSSymTable::UMultRealInt : nullptr;
    }

private:
    // The leading positional actuals, up to kDecidingActuals of them, whose base types
    // alone decide their fit (DecidingBase). FitsProfile tries the positional actuals in
    // order and stops at the first that does not fit, so a candidate with a formal of
    // another base type in one of their places fails there, and these actuals are tried
    // without side effects before it.
    void FindDecidingActuals()
    {
        const int n = std::min(m_call->GetNumParams(), kDecidingActuals);
        for (m_decidingCount = 0; m_decidingCount < n; ++m_decidingCount) {
            const CSType *base = DecidingBase(m_actuals->GetAt(m_decidingCount));
            if (!base)
                break;
            m_decidingBases[m_decidingCount] = base;
        }
    }

    // The base type of a positional actual that fits a formal exactly when the formal's
    // base type is the same: a typed expression without rules of its own in MatchType, or
    // one whose rules come to that once it is typed (FitsByBaseOnceTyped). Null for any
    // other association.
    static const CSType *DecidingBase(const CSActualParamBase *assoc)
    {
        const CSExpr *actual = assoc->GetActual();
        if (assoc->GetName() || assoc->GetFormal() || !actual || !actual->GetType())
            return nullptr;
        return HasOwnMatchRules(actual) && !FitsByBaseOnceTyped(actual) ? nullptr
                                                                        : actual->GetBaseType();
    }

    // A typed operand of the operator being resolved that was itself a call or a prefixed
    // name (f(x) = y, a(i) + 1): the finishing pass resolves the leaves first, and their
    // Match then compares base types alone, without side effects. A universal call converts
    // to its class instead, an erroneous one fits nothing.
    static bool FitsByBaseOnceTyped(const CSExpr *actual)
    {
        if (actual->IsBad())
            return false;
        if (actual->IsFunctionCall())
            return !actual->IsUniversal();
        if (!actual->IsPrefixedExpr())
            return false;
        const CSExpr *prefix = static_cast<const CSPrefixedExpr *>(actual)->GetPrefix();
        return prefix && !prefix->IsBad();
    }

    // Whether a formal in the place of a deciding actual is of another base type. Formals
    // fewer than the actuals are left to FitsProfile, which refuses them by their count.
    bool FormalsRefuseDecidingActuals(const CSProcedureName *subprogram) const
    {
        const int checked = std::min(m_decidingCount, subprogram->GetLeadingFormalCount());
        for (int i = 0; i < checked; ++i) {
            if (subprogram->GetLeadingFormalBase(i) != m_decidingBases[i])
                return true;
        }
        return false;
    }

    bool PositionalActual(int i) const
    {
        const CSActualParamBase *assoc = m_actuals->GetAt(i);
        return !assoc->GetName() && assoc->GetActual();
    }

    void HideImplicitHomographs(int x)
    {
        for (int y = m_set->GetSize() - 1; y > x; --y) {
            const CSProcedureName *mine = AsSubprogram(m_set->GetAt(x));
            const CSProcedureName *other = AsSubprogram(m_set->GetAt(y));
            if (!mine || !other || mine->IsImplicit() == other->IsImplicit() ||
                !VhdlBaseSameProfile(mine, other))
                continue;
            if (mine->IsImplicit()) {
                m_set->RemoveAt(x);
                return;
            }
            m_set->RemoveAt(y);
        }
    }

    // Keeps the predefined relational operators, and the declared ones of another result
    // type for the context to choose; false when there is no predefined one.
    bool KeepImplicitBooleanFunctions()
    {
        auto isBooleanOperator = [](const CSSymbol *candidate) {
            return IsImplicitFunction(candidate) &&
                   CandidateType(candidate) == CSSymTable::BooleanType;
        };
        if (!AnyCandidate(isBooleanOperator))
            return false;
        m_set->KeepOnly([&](const CSSymbol *candidate) {
            return isBooleanOperator(candidate) ||
                   (!IsImplicitFunction(candidate) &&
                    BaseOf(CandidateType(candidate)) != CSSymTable::BooleanType);
        });
        return true;
    }

    // Of several predefined operators the last one stays; the result is universal when it
    // is an integer or real operator. A declared operator whose result is of another class
    // stays beside it (LRM 93 7.3.5: the universal operands convert only where the context
    // leaves no other interpretation), for the context to choose (Match).
    int ChooseImplicitOperator()
    {
        if (!AnyCandidate(IsImplicitFunction))
            return 0;
        const CSSymbol *chosen = nullptr;
        for (int i = m_set->GetSize() - 1; i >= 0 && !chosen; --i) {
            if (IsImplicitFunction(m_set->GetAt(i)))
                chosen = m_set->GetAt(i);
        }
        const CSType *result = CandidateType(chosen);
        const bool universal = result && (result->IsIntegerType() || result->IsRealType());
        for (int i = m_set->GetSize() - 1; i >= 0; --i) {
            const CSSymbol *candidate = m_set->GetAt(i);
            const CSType *type = CandidateType(candidate);
            const bool otherClass = !IsImplicitFunction(candidate) &&
                                    (universal ? !SameNumericClass(type, result)
                                               : BaseOf(type) != BaseOf(result));
            if (candidate != chosen && !otherClass)
                m_set->RemoveAt(i);
        }
        return universal ? 1 : 0;
    }

    template <class Test> bool AnyCandidate(Test test) const
    {
        for (int i = 0; i < m_set->GetSize(); ++i) {
            if (test(m_set->GetAt(i)))
                return true;
        }
        return false;
    }

    // The operands of a binary operator; the subprograms know as many leading formals.
    static constexpr int kDecidingActuals = CSProcedureName::kLeadingFormals;

    CSFunctionCall *m_call;
    CSOverloadedSymbol *m_set;
    CSActualParams *m_actuals;
    const CSType *m_decidingBases[kDecidingActuals] = {};
    int m_decidingCount = 0; // FindDecidingActuals
};

void CSFunctionCall::ResolveType()
{
    CSOverloadedSymbol *set = GetCandidates();
    if (IsBad() || !set)
        return;
    for (int i = GetNumParams() - 1; i >= 0; --i) {
        const CSActualParamBase *assoc = m_actuals->GetAt(i);
        const bool bad = (assoc->GetActual() && assoc->GetActual()->IsBad()) ||
                         (assoc->GetFormal() && assoc->GetFormal()->IsBad());
        if (bad) {
            MakeBad();
            return;
        }
    }
    CSCallResolver resolver(this);
    const int count = set->GetSize();
    resolver.Prune();
    if (set->GetSize() > 1 && IsOperatorDesignator(GetName()))
        SetUniversal(resolver.ApplyUniversalRules());
    if (set->GetSize() == 0) {
        if (CSFunctionName *mixed = resolver.FindUniversalMixedOperator()) {
            SetUniversal(1);
            SetProcedureName(mixed);
            return;
        }
        if (count > 1)
            ExpressionsReportNoProfileMatch(this);
        // With one candidate the profile fit has reported why it does not fit.
        if (count > 0)
            MakeBad();
        return;
    }
    if (set->GetSize() == 1) {
        Bind(set->GetAt(0));
        return;
    }
    if (IsProcedureOnly(set->GetAt(0)))
        ReportAmbiguousCall();
}

int CSFunctionCall::Match(const CSType *expected, int final)
{
    if (IsBad() || !expected)
        return 0;
    const CSType *expectedBase = expected->GetBaseType();
    if (GetType()) {
        const CSType *type = GetType();
        // LRM 93 7.3.5: a universal value converts implicitly to any type of its class.
        if (IsUniversal() && ((expectedBase->IsIntegerType() && type->IsIntegerType()) ||
                              (expectedBase->IsRealType() && type->IsRealType()))) {
            if (final)
                SetType(expected);
            return 1;
        }
        return GetBaseType() == expectedBase ? 1 : 0;
    }
    if (CSProcedureName *subprogram = AsSubprogram(m_callee)) {
        SetType(subprogram->GetType());
        if (!GetType() || GetBaseType() != expectedBase)
            return 0;
        const CSFormalParams *formals = subprogram->GetFormals();
        for (int i = 0; i < GetNumParams(); ++i) {
            CSExpr *actual = m_actuals->GetAt(i)->GetActual();
            if (!actual)
                continue;
            if (!formals || i >= formals->GetSize())
                return 0;
            const CSType *formalType = formals->GetType(i);
            const int fits = actual->GetType() ? actual->GetBaseType() == BaseOf(formalType)
                                               : MatchType(formalType, actual, final);
            if (!fits)
                return 0;
        }
        return 1;
    }
    const CSOverloadedSymbol *set = GetCandidates();
    if (!set)
        return 0;
    CSSymbol *found = nullptr;
    int matches = 0;
    for (int i = set->GetSize() - 1; i >= 0; --i) {
        const CSType *result = CandidateType(set->GetAt(i));
        // The predefined operator that the universal rules kept fits any type of its class.
        const bool universal = IsUniversal() && IsImplicitFunction(set->GetAt(i)) &&
                               SameNumericClass(result, expectedBase);
        if (universal || BaseOf(result) == expectedBase) {
            found = set->GetAt(i);
            ++matches;
        }
    }
    if (matches == 1) {
        if (final) {
            const bool universal = IsUniversal() && IsImplicitFunction(found);
            SetUniversal(universal ? 1 : 0);
            Bind(found);
            if (universal)
                SetType(expected);
        }
        return 1;
    }
    if (matches > 1 && final)
        ReportAmbiguousCall();
    return 0;
}

void CSFunctionCall::FinalizeType(const CSType *context)
{
    Match(context, 1);
}

int CSFunctionCall::MatchType(const CSType *type, CSExpr *expr, int final)
{
    if (expr->GetType() == type)
        return 1;
    const CSType *base = BaseOf(type);
    const CSType *exprBase = expr->GetBaseType();
    // A name has no rules of its own: its base type decides, final or not.
    if (exprBase == base && (!final || expr->IsNameExpr()))
        return 1;
    // The kinds of HasOwnMatchRules.
    if (expr->IsStringLiteral())
        return MatchStringLiteral(type, static_cast<CSStringLit *>(expr), final);
    if (expr->IsLiteral())
        return static_cast<CSLiteral *>(expr)->MatchType(type, final);
    if (expr->IsFunctionCall())
        return static_cast<CSFunctionCall *>(expr)->Match(type, final);
    if (expr->IsPrefixedExpr())
        return static_cast<CSPrefixedExpr *>(expr)->Match(type, final);
    if (expr->IsAttrExpr())
        return static_cast<CSAttrExpr *>(expr)->MatchType(type, final);
    if (expr->GetRuntimeClass() == RUNTIME_CLASS(CSRangeExpr))
        return static_cast<CSRangeExpr *>(expr)->MatchType(type, final);
    if (expr->IsWaveExpr()) {
        auto *element = static_cast<CSWaveExpr *>(expr);
        const int matched = element->GetWave() && MatchType(type, element->GetWave(), final);
        if (matched && final)
            element->SetType(element->GetWave()->GetType());
        return matched;
    }
    if (expr->IsAggregate())
        return static_cast<CSAggregateExpr *>(expr)->Match(type, final);
    if (exprBase == base)
        return 1;
    if (!expr->GetType() && !expr->IsNameExpr() && !expr->IsBad())
        CSError::InternalError(expr, __FILE__, __LINE__,
                               "Could not do type resolution for function call");
    return 0;
}

// ---------------------------------------------------------------------------------------
// Walking, staticness, printing

void CSFunctionCall::ExtractSensitivity(CSExprArray *out) const
{
    for (int i = GetNumParams() - 1; i >= 0; --i) {
        const CSActualParamBase *assoc = m_actuals->GetAt(i);
        // LRM 93 9.2: the actuals of OUT formals are written, not read.
        if (assoc->GetActual() && (!assoc->GetName() || assoc->GetName()->GetMode() != CSModeOut))
            assoc->GetActual()->ExtractSensitivity(out);
    }
}

void CSFunctionCall::Iterate(CSExprIterHelper *helper)
{
    if (m_actuals)
        m_actuals->Iterate(helper);
    CSExpr::Iterate(helper);
}

int CSFunctionCall::IsGloballyStatic() const
{
    const CSProcedureName *subprogram = AsSubprogram(m_callee);
    if (!subprogram || subprogram->IsImpure())
        return 0;
    return m_actuals ? m_actuals->IsGloballyStatic() : 1;
}

int CSFunctionCall::IsLocallyStatic() const
{
    const CSProcedureName *subprogram = AsSubprogram(m_callee);
    if (!subprogram || subprogram->IsImpure() || !subprogram->IsImplicit())
        return 0;
    return m_actuals ? m_actuals->IsLocallyStatic() : 1;
}

int CSFunctionCall::IsVitalStatic() const
{
    const CSProcedureName *subprogram = AsSubprogram(m_callee);
    if (!subprogram || subprogram->IsImpure())
        return 0;
    return m_actuals ? m_actuals->IsVitalStatic() : 1;
}

void CSFunctionCall::PrintVhdl(std::ostream &out, int indent) const
{
    const CSProcedureName *subprogram = AsSubprogram(m_callee);
    if (subprogram && subprogram->GetOperator() >= 0 &&
        (subprogram->IsImplicit() || subprogram->IsAccelerated())) {
        // The designator without its quotes.
        std::string op(NameOf(subprogram));
        if (op.size() >= 2 && op.front() == '"' && op.back() == '"')
            op = op.substr(1, op.size() - 2);
        out << "(";
        if (GetNumParams() == 1) {
            out << op << " ";
            m_actuals->GetAt(0)->PrintVhdl(out, indent);
        } else if (GetNumParams() == 2) {
            m_actuals->GetAt(0)->PrintVhdl(out, indent);
            out << " " << op << " ";
            m_actuals->GetAt(1)->PrintVhdl(out, indent);
        }
        out << ")";
        return;
    }
    if (!(m_callee && m_callee->IsSubprogram()) && GetNumParams() == 0)
        return;
    out << GetName();
    if (m_actuals)
        m_actuals->PrintVhdl(out, indent);
}

// ---------------------------------------------------------------------------------------
// Archive

void CSFunctionCall::Serialize(CArchive &archive)
{
    CSExpr::Serialize(archive);
    if (archive.IsStoring()) {
        CSProcedureName *subprogram = AsSubprogram(m_callee);
        if (!subprogram) {
            CSError::InternalError(this, __FILE__, __LINE__,
                                   "Serious bug in subprogram overloading");
            return;
        }
        CSWriteSymbolRef(archive, subprogram);
        const CSFormalParams *formals = subprogram->GetFormals();
        if (!formals || formals->GetSize() == 0)
            return;
        CSActualParams empty(formals);
        CSActualParams *list = m_actuals ? m_actuals : &empty;
        list->SetFormals(formals);
        list->SerializeCompact(archive);
        return;
    }
    delete m_actuals;
    m_actuals = nullptr;
    DeleteCandidates();
    m_callee = nullptr;
    const unsigned version = VhdlBaseStoredVersion(archive, RUNTIME_CLASS(CSFunctionCall));
    // A version this reader does not know comes from a damaged file: refused, as every
    // fault of a file is, rather than ending the run.
    if (version != 1 && version != kCompactListVersion)
        ExpressionsRefuse();
    CSProcedureName *subprogram = nullptr;
    CSReadSymbolRefOf(archive, subprogram, RUNTIME_CLASS(CSProcedureName), CSRefRule::required);
    // Whether a list follows depends on the callee's formals: a callee still waiting for its
    // unit cannot tell.
    if (!subprogram)
        ExpressionsRefuse();
    m_callee = subprogram;
    const CSFormalParams *formals = subprogram->GetFormals();
    const int formalCount = formals ? formals->GetSize() : 0;
    if (version == kCompactListVersion) {
        if (formalCount == 0)
            return;
        m_actuals = new CSActualParams(formals);
        m_actuals->SerializeCompact(archive);
        return;
    }
    WORD count;
    archive >> count;
    if (count == 0) {
        archive >> m_actuals;
        if (m_actuals)
            m_actuals->SetFormals(formals);
        return;
    }
    if (count > formalCount)
        ExpressionsRefuse();
    m_actuals = new CSActualParams(formals);
    for (int i = 0; i < count; ++i) {
        auto *assoc = new CSActualParamBase(formals->GetName(i), nullptr);
        m_actuals->Add(assoc);
        archive >> assoc->GetActualRef();
    }
}

// ---------------------------------------------------------------------------------------
// Acceleration ids

int CSFunctionCall::GetAccelMap(const CSSymbol *subprogram, int entityClass)
{
    if (!AccelIds) {
        AccelIds = new AccelMap;
        AccelIds->InitHashTable(kAccelBuckets);
    }
    void *key = const_cast<CSSymbol *>(subprogram);
    int id;
    if (AccelIds->Lookup(key, id))
        return id;
    const CSSymTable *scope = subprogram->GetSymOwner();
    const CSAttrStore *spec = scope && CSSymTable::Builtin
                                  ? scope->GetAttr(CSSymTable::Builtin, subprogram, entityClass)
                                  : nullptr;
    const CSExpr *value = spec ? spec->GetValue() : nullptr;
    if (!value || !value->IsLiteral() || !static_cast<const CSLiteral *>(value)->GetDiscretePos(id))
        return -1;
    AccelIds->SetAt(key, id);
    return id;
}

void CSFunctionCall::ClearAccelMap()
{
    delete AccelIds;
    AccelIds = nullptr;
}

void CSFunctionCall::ForgetAccelId(const CSSymbol *subprogram)
{
    if (AccelIds)
        AccelIds->RemoveKey(const_cast<CSSymbol *>(subprogram));
}

CSProcedureName *ExpressionsSubprogramOf(CSSymbol *symbol)
{
    return AsSubprogram(symbol);
}
