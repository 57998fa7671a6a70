// Expressions of the parse context: the finishing pass of every expression, operator
// applications, string and bit-string literals, choice lists and sensitivity marks.
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Common/CSStringHash.h"
#include "Platform/ClassCast.h"
#include "Expressions/CSActualParams.h"
#include "Expressions/CSAggregateExpr.h"
#include "Expressions/CSAttrExpr.h"
#include "Expressions/CSFunctionCall.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSSignalAttrScanner.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSLibrary.h"
#include "VhdlBase/CSOverloadedSymbol.h"
#include "VhdlBase/CSRwords.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlBase/CSUseItem.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSType.h"
#include "Zorak/CSAttrMessages.h"
#include "Zorak/CSExprActions.h"
#include "Zorak/CSParseContext.h"
#include "Zorak/CSParseLiterals.h"
#include "Zorak/CSParseValue.h"
#include "Zorak/CSParserEngine.h"

const CSError MsgUndeclared(CSErr_Error, "CSVHDL0018", "Undeclared identifier '%s'");
const CSError MsgUndefinedOperator(CSErr_Error, "CSVHDL0105", "Undefined operator %s");

namespace {

const CSError MsgUseClauseConflict(CSErr_Error, "CSVHDL0326",
                                   "'%s' is not visible: use clauses make two declarations of "
                                   "it visible, in %s and in %s, that are not both subprograms "
                                   "or enumeration literals; name one by an expanded name");

std::string UnitNameOf(const CSUseItem *item)
{
    const auto *unitItem = dynamic_cast<const CSUseLibUnit *>(item);
    const CSDesignUnit *unit = unitItem ? unitItem->GetUnit() : nullptr;
    if (!unit)
        return "?";
    return std::string(unit->GetLibrary()->GetName()) + "." + std::string(unit->GetName());
}

// Reports through report (text, first unit, second unit) when the use clauses in scope hide
// the name by a conflict; whether they did.
template <class Report> bool ReportUseClauseConflictBy(const char *name, Report report)
{
    const CSUseItem *first = nullptr;
    const CSUseItem *second = nullptr;
    if (!name || !CSCurrentScope || !CSCurrentScope->FindUseClauseConflict(name, first, second))
        return false;
    report(UnitNameOf(first).c_str(), UnitNameOf(second).c_str());
    return true;
}

const CSError MsgOthersNotLast(CSErr_Error, "CSVHDL0013",
                               "Illegal use of 'OTHERS'. Must not be combined with other "
                               "choices and must be the last choice");

const CSError MsgNotReadable(CSErr_Error, "CSVHDL0168", "Identifier '%s' is not readable");
const CSError MsgBadDigit(CSErr_Error, "CSVHDL0012", "Invalid digit '%c' for base '%c'");
const CSError MsgPureReference(CSErr_Error, "CSVHDL0300",
                               "Reference to '%s', a SIGNAL or VARIABLE declared outside it, in "
                               "the PURE function '%s'");
const CSError MsgPureFile(CSErr_Error, "CSVHDL0304",
                          "Reference to the FILE object '%s' in the PURE function '%s'");
const CSError MsgPureCallsImpure(CSErr_Error, "CSVHDL0301",
                                 "Call of the IMPURE function '%s' in the PURE function '%s'");

// Whether a finished expression or one of its parts was reported.
class BadPartFinder : public CSExprIterHelper {
public:
    void ActOn(CSExpr *expr) override { m_bad = m_bad || expr->IsBad(); }
    bool Found() const { return m_bad; }

private:
    bool m_bad = false;
};

bool HasBadPart(CSExpr *expr)
{
    BadPartFinder finder;
    expr->Iterate(&finder);
    return finder.Found();
}

// The undeclared names of an expression, reported and marked erroneous; whether there was one.
// The walk also notes the parts that were erroneous before it: the finishing pass needs to
// know of any reported part, and a second walk would only ask again.
class UndeclaredNames : public CSExprIterHelper {
public:
    void ActOn(CSExpr *expr) override
    {
        m_aggregate = m_aggregate || expr->IsAggregate();
        if (expr->IsBad()) {
            m_bad = true;
            return;
        }
        if (!expr->IsNameExpr())
            return;
        CSName *name = static_cast<CSNameExpr *>(expr)->GetValue();
        if (name->IsVhdlObject() || name->IsRecordField())
            return;
        ReportUndeclaredName(expr, name->GetNameStr());
        expr->MakeBad();
        m_found = true;
    }
    bool Found() const { return m_found; }
    // Whether the walk saw an erroneous part. It passed over the undeclared name choices of
    // aggregates, which HasBadPart visits: with an aggregate the walk cannot say.
    std::optional<bool> BadPartSeen() const
    {
        return m_aggregate ? std::nullopt : std::optional<bool>(m_found || m_bad);
    }

private:
    bool m_found = false;
    bool m_bad = false;
    bool m_aggregate = false;
};

// Narrows the types of every sub-expression that is not erroneous, leaves first. With
// reported parts, an expression over one is marked erroneous instead: its operands were
// reported, so nothing more is said of it.
class FinalExprResolve : public CSExprIterHelper {
public:
    explicit FinalExprResolve(bool reportedParts) : m_reportedParts(reportedParts) {}

    void ActOn(CSExpr *expr) override
    {
        if (expr->IsBad())
            return;
        if (m_reportedParts && HasBadPart(expr))
            expr->MakeBad();
        else
            expr->ResolveType();
    }

private:
    bool m_reportedParts;
};

// The objects of a finished expression that cannot be read.
class UnreadableNames : public CSExprIterHelper {
public:
    void ActOn(CSExpr *expr) override
    {
        if (!expr->IsNameExpr() || expr->IsBad())
            return;
        CSName *name = static_cast<CSNameExpr *>(expr)->GetValue();
        // LRM 93 4.3.2: OUT and LINKAGE interface objects are never read; a file object is
        // no value that could be.
        const CSPortMode mode = name->GetMode();
        if (name->IsVhdlObject() && !name->IsFileName() &&
            (mode == CSModeOut || mode == CSModeLinkage))
            MsgNotReadable.PrintExpr(expr, name->GetNameStr());
    }
};

// What a pure function must not reach (LRM 93 2.1, 2.2), in its own body or in a procedure
// it calls: a signal or variable declared outside the region given, a file object other
// than a parameter, an impure function.
enum class PureBreach { None, OuterObject, FileObject, ImpureCall };

PureBreach BreachOf(const CSExpr *expr, const CSSymTable *region, const CSName *&named)
{
    if (expr->IsBad())
        return PureBreach::None;
    if (const auto *call = CLASS_CAST(CSFunctionCall, expr)) {
        named = call->GetSubprogramName();
        return named && static_cast<const CSProcedureName *>(named)->IsImpure()
                   ? PureBreach::ImpureCall
                   : PureBreach::None;
    }
    if (!expr->IsNameExpr())
        return PureBreach::None;
    named = static_cast<const CSNameExpr *>(expr)->GetValue();
    if (named->IsAliasedName())
        return PureBreach::None;
    if (named->IsFileName() && !named->IsSubprogParam())
        return PureBreach::FileObject;
    const bool object = named->IsSignal() || named->IsVariable() || named->IsVariableParam() ||
                        named->IsSharedVariable();
    return object && !CSParseContext::WithinRegion(named->GetSymOwner(), region)
               ? PureBreach::OuterObject
               : PureBreach::None;
}

// The breaches of a pure function's own body, reported. Parts of an expression are
// finished before the whole (a call's actuals, an attribute's prefix), so the reported set,
// which the parse context keeps, holds each name and line once.
class ImpureReferences : public CSExprIterHelper {
public:
    ImpureReferences(const CSProcedureName *function, std::set<std::pair<const CSName *, int>> &reported)
        : m_function(function), m_reported(reported)
    {
    }

    void ActOn(CSExpr *expr) override
    {
        const CSName *named = nullptr;
        const PureBreach breach = BreachOf(expr, m_function->GetSymTable(), named);
        if (breach == PureBreach::None || !m_reported.insert({named, expr->GetLineNo()}).second)
            return;
        const CSError &message = breach == PureBreach::ImpureCall   ? MsgPureCallsImpure
                                 : breach == PureBreach::FileObject ? MsgPureFile
                                                                    : MsgPureReference;
        message.PrintExpr(expr, named->GetNameStr(), m_function->GetNameStr());
    }

private:
    const CSProcedureName *m_function;
    std::set<std::pair<const CSName *, int>> &m_reported;
};

// Marks a procedure whose body breaches what a pure function calling it may reach; objects
// of the subprograms around it (the region given) are the caller's own.
class OuterReferences : public CSExprIterHelper {
public:
    OuterReferences(CSProcedureName *procedure, const CSSymTable *region)
        : m_procedure(procedure), m_region(region)
    {
    }

    void ActOn(CSExpr *expr) override
    {
        const CSName *named = nullptr;
        if (BreachOf(expr, m_region, named) != PureBreach::None) {
            m_procedure->MakeOuterReference();
            return;
        }
        // An object of the subprograms around the procedure: outside a pure function nested
        // among them that calls it.
        if (m_procedure->GetSymTable() != m_region &&
            BreachOf(expr, m_procedure->GetSymTable(), named) == PureBreach::OuterObject) {
            CSParseContext::KeepOutermostRegion(m_nestedOwner, named->GetSymOwner());
        }
    }

    // The outermost region of those subprograms whose object was named; null when none.
    const CSSymTable *NestedOwner() const { return m_nestedOwner; }

private:
    CSProcedureName *m_procedure;
    const CSSymTable *m_region;
    const CSSymTable *m_nestedOwner = nullptr;
};

// A walk over the names an expression reads, the prefixes of its attributes among them
// (s'EVENT reads s); choices that name record elements are passed over.
void IterateNamesRead(CSExpr *expr, CSExprIterHelper &helper)
{
    const int previousModeCheck = CSAttrExpr::DoModeCheck;
    CSAttrExpr::SetModeCheckInIter(1);
    CSAggElement::SkipUnknownChoice(1);
    expr->Iterate(&helper);
    CSAggElement::SkipUnknownChoice(0);
    CSAttrExpr::SetModeCheckInIter(previousModeCheck);
}

// The interned designator of an operator (its text between quotes), made at its first use:
// every operation of the source looks its operator up by it.
template <class Op> const char *DesignatorOf(Op op, const char *(*textOf)(Op))
{
    static const char *designators[CSOpNot + 1] = {};
    const char *&designator = designators[op];
    if (!designator)
        designator = CSStringHash::Get((std::string("\"") + textOf(op) + "\"").c_str());
    return designator;
}

const char *DesignatorOf(CSBinaryOp op)
{
    return DesignatorOf(op, GetBinaryOpString);
}

const char *DesignatorOf(CSUnaryOp op)
{
    return DesignatorOf(op, GetUnaryOpString);
}

// The call of the visible functions named by an operator's designator on the operands.
CSExpr *OperatorCall(const char *designator, CSExpr *left, CSExpr *right)
{
    CSOverloadedSymbol *candidates = LookupSubprograms(designator);
    if (!candidates) {
        ReportAtScanner(MsgUndefinedOperator, designator);
        delete left;
        delete right;
        return nullptr;
    }
    // Sized for its operands at once: added one by one, the second took a new block.
    auto *actuals = new CSActualParams(nullptr);
    actuals->SetSize(right ? 2 : 1);
    actuals->SetAt(0, new CSActualParamBase(nullptr, left));
    if (right)
        actuals->SetAt(1, new CSActualParamBase(nullptr, right));
    auto *call = new CSFunctionCall(candidates, actuals);
    call->MarkOperatorForm();
    return call;
}

// Whether a declaration of the operator besides the predefined ones is visible: folding
// its literal operands would keep the context from choosing that declaration by its result
// type (LRM 93 7.3.5, 10.5).
bool DeclaredOperatorVisible(const char *designator)
{
    CSOverloadedSymbol *candidates = LookupSubprograms(designator);
    bool declared = false;
    for (int i = 0; candidates && i < candidates->GetSize() && !declared; ++i) {
        const auto *subprogram = dynamic_cast<const CSProcedureName *>(candidates->GetAt(i));
        declared = !subprogram || !subprogram->IsImplicit();
    }
    delete candidates;
    return declared;
}

} // namespace

void CSParseContext::FinalizeExpression(CSExpr *&slot, const CSType *type, int fold, int readCheck)
{
    CSExpr *expr = slot;
    if (!expr || expr->IsBad())
        return;
    if (expr->IsLiteral()) {
        if (type)
            expr->FinalizeType(type);
        return;
    }
    // Undeclared names first, so that nothing built over them is reported again. A choice
    // that names no declaration may be a record element, which only the aggregate's type
    // resolves: the name walks skip it.
    UndeclaredNames undeclared;
    CSAggElement::SkipUnknownChoice(1);
    expr->Iterate(&undeclared);
    CSAggElement::SkipUnknownChoice(0);
    if (type && !undeclared.Found()) {
        if (CSExpr *indexed = IndexedByContext(expr, type)) {
            delete expr;
            slot = indexed;
            FinalizeExpression(slot, type, fold, readCheck);
            return;
        }
    }
    // Reading operands as indices may replace or mark parts: the walk's answer is then old.
    const bool reindexed = !undeclared.Found() && IndexOperandsByContext(expr, type);
    const std::optional<bool> badPartSeen = undeclared.BadPartSeen();
    FinalExprResolve resolve(undeclared.Found() ||
                             (badPartSeen && !reindexed ? *badPartSeen : HasBadPart(expr)));
    expr->Iterate(&resolve);
    if (type && !expr->IsBad() && expr->GetType() != type)
        expr->FinalizeType(type);
    else if (type && expr->IsAggregate())
        static_cast<CSAggregateExpr *>(expr)->Compress();

    if (readCheck > 0) {
        UnreadableNames unreadable;
        IterateNamesRead(expr, unreadable);
    }
    if (const CSProcedureName *function = InnermostPureFunction()) {
        ImpureReferences references(function, m_pureReferencesReported);
        IterateNamesRead(expr, references);
    } else if (CSProcedureName *procedure = InnermostProcedure();
               procedure && !procedure->HasOuterReference()) {
        const auto *outermost = static_cast<const CSProcedureName *>(m_subprogramStack.GetAt(0));
        OuterReferences references(procedure, outermost->GetSymTable());
        IterateNamesRead(expr, references);
        if (const CSSymTable *owner = references.NestedOwner())
            KeepOutermostRegion(m_nestedOwners[procedure], owner);
    }

    if (fold && !expr->IsBad() && expr->GetType())
        CSExpr::EVALStatic(slot);
}

CSProcedureName *CSParseContext::InnermostSubprogram() const
{
    if (m_subprogramStack.GetSize() == 0)
        return nullptr;
    return static_cast<CSProcedureName *>(
        m_subprogramStack.GetAt(m_subprogramStack.GetUpperBound()));
}

const CSProcedureName *CSParseContext::InnermostPureFunction() const
{
    const CSProcedureName *function = InnermostFunction();
    return function && !function->IsImpure() ? function : nullptr;
}

CSProcedureName *CSParseContext::InnermostProcedure() const
{
    CSProcedureName *subprogram = InnermostSubprogram();
    return subprogram && subprogram->IsProcedureName() ? subprogram : nullptr;
}

const CSProcedureName *CSParseContext::InnermostFunction() const
{
    const CSProcedureName *subprogram = InnermostSubprogram();
    return subprogram && subprogram->IsFunctionName() ? subprogram : nullptr;
}

CSExpr *CSParseContext::MakeBinaryOperation(CSExpr *left, int op, CSExpr *right)
{
    if (!left || !right) {
        delete left;
        delete right;
        return nullptr;
    }
    const auto binary = static_cast<CSBinaryOp>(op);
    // A subprogram's parameter list keeps an operation of literals as written: a body
    // repeating the declaration conforms only with defaults written alike (LRM 93 2.7), and
    // 1 + 1 folded here would read as 2.
    const bool keepWritten = m_interfaceKind == kFunctionList || m_interfaceKind == kProcedureList;
    if (CSLiteral *folded = keepWritten ? nullptr : FoldBinaryLiterals(left, binary, right)) {
        if (DeclaredOperatorVisible(DesignatorOf(binary))) {
            delete folded;
        } else {
            delete left;
            delete right;
            return folded;
        }
    }
    return OperatorCall(DesignatorOf(binary), left, right);
}

CSExpr *CSParseContext::MakeUnaryOperation(int op, CSExpr *operand)
{
    if (!operand)
        return nullptr;
    const auto unary = static_cast<CSUnaryOp>(op);
    CSExpr *folded = FoldUnaryLiteral(unary, operand);
    if (folded && DeclaredOperatorVisible(DesignatorOf(unary))) {
        if (folded != operand)
            delete folded;
    } else if (folded) {
        if (folded != operand)
            delete operand;
        return folded;
    }
    return OperatorCall(DesignatorOf(unary), operand, nullptr);
}

CSExpr *CSParseContext::MakeStringLiteral(char *text, int bitString, const CSType *type)
{
    std::string value = text;
    if (bitString) {
        // LRM 87: a bit-string literal is a BIT_VECTOR; since 93 its type comes from the
        // context like a string's.
        if (CSAllow87)
            type = CSSymTable::Bit_vectorType;
        char badDigit = 0;
        value = ExpandBitString(text, badDigit);
        if (badDigit)
            ReportAtScanner(MsgBadDigit, badDigit, text[0]);
    }
    FreeTokenText(text);
    // The literal's value is the aggregate of its characters. Without a type of its own the
    // aggregate stays untyped, so that the context (LRM 93 7.3.1) gives it one.
    const CSStringLit literal(type, value.data(), static_cast<int>(value.size()));
    return new CSAggregateExpr(&literal, type ? 1 : 0);
}

CSExprArray *CSParseContext::AddChoice(CSExprArray *list, CSExpr *choice)
{
    if (!list)
        list = new CSExprArray(1);
    if (!choice && list->GetSize() > 0) {
        ReportAtScanner(MsgOthersNotLast);
        return list;
    }
    list->Add(choice);
    return list;
}

CSAggElementArray *CSParseContext::MakeAggregateElements(CSExprArray *choices, CSExpr *value)
{
    auto *elements = new CSAggElementArray;
    if (!choices || choices->GetSize() == 0) {
        elements->Add(new CSAggElement(value));
    } else if (!choices->GetAt(0)) {
        // AddChoice keeps an OTHERS only as the first choice, which then stands for all.
        elements->Add(new CSAggElementOthers(value));
    } else {
        // choice | choice => value: one element per choice, each with its own value.
        for (int i = 0; i < choices->GetSize(); ++i) {
            CSExpr *choice = choices->GetAt(i);
            if (choice)
                elements->Add(
                    new CSAggElementChoice(choice, i == 0 || !value ? value : value->Dup()));
        }
    }
    if (choices) {
        choices->RemoveAll();
        delete choices;
    }
    return elements;
}

CSAggregateExpr *CSParseContext::AddAggregateElements(CSAggregateExpr *aggregate,
                                                      CSAggElementArray *elements)
{
    if (!aggregate)
        aggregate = new CSAggregateExpr(nullptr);
    if (!elements)
        return aggregate;
    for (int i = 0; i < elements->GetSize(); ++i) {
        // LRM 93 7.3.2: OTHERS is the last association of an aggregate.
        if (aggregate->HasOthers()) {
            ReportAtScanner(MsgOthersNotLast);
            aggregate->MakeBad();
            // The elements not appended go with the list.
            elements->RemoveAt(0, i);
            delete elements;
            return aggregate;
        }
        aggregate->Add(elements->GetAt(i));
    }
    elements->RemoveAll();
    delete elements;
    return aggregate;
}

void CSParseContext::ScanSignalAttributes(CSExprArray *list)
{
    CSSignalAttrScanner scanner(CSScanSensitive, nullptr);
    scanner.ScanExprArray(list);
}

void ReportUndeclaredName(const CSExpr *expr, const char *name)
{
    const bool conflict = ReportUseClauseConflictBy(name, [&](const char *first, const char *second) {
        MsgUseClauseConflict.PrintExpr(expr, name, first, second);
    });
    if (!conflict)
        MsgUndeclared.PrintExpr(expr, name);
}

bool ReportUseClauseConflict(const char *name)
{
    return ReportUseClauseConflictBy(name, [&](const char *first, const char *second) {
        ReportAtScanner(MsgUseClauseConflict, name, first, second);
    });
}

bool CSParseContext::WithinRegion(const CSSymTable *region, const CSSymTable *outer)
{
    for (; region; region = region->GetParent())
        if (region == outer)
            return true;
    return false;
}

void CSParseContext::KeepOutermostRegion(const CSSymTable *&kept, const CSSymTable *region)
{
    if (!kept || WithinRegion(kept, region))
        kept = region;
}
