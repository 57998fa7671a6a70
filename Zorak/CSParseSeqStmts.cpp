// Sequential statements of the parse context: labels, the statements open around the parser,
// NEXT, EXIT and RETURN, the expressions of a fixed type, loop parameters, CASE choices,
// assignment targets and waveforms, and WAIT statements.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include <string>
#include <utility>
#include <vector>

#include "Common/CSError.h"
#include "Common/CSGlobals.h"
#include "Platform/ClassCast.h"
#include "Expressions/CSActualParams.h"
#include "Expressions/CSAggElement.h"
#include "Expressions/CSAggregateExpr.h"
#include "Expressions/CSFunctionCall.h"
#include "Expressions/CSDiscretePosition.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSPrefixedExpr.h"
#include "Expressions/CSQualifiedExpr.h"
#include "Expressions/CSRangeExpr.h"
#include "Expressions/CSSignalAttrScanner.h"
#include "Expressions/CSTypeConversion.h"
#include "Expressions/CSWaveExpr.h"
#include "VhdlBase/CSDesignUnit.h"
#include "VhdlBase/CSRwords.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlStmt/CSCaseStmt.h"
#include "VhdlStmt/CSLoopStmt.h"
#include "VhdlStmt/CSProcess.h"
#include "VhdlStmt/CSReturnStmt.h"
#include "VhdlStmt/CSSignalAssignment.h"
#include "VhdlStmt/CSWaitStmt.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSLabelName.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlTypes/CSType.h"
#include "VhdlTypes/CSUCArrayType.h"
#include "Zorak/CSCaseCoverage.h"
#include "Zorak/CSParseContext.h"
#include "Zorak/CSParseTypes.h"
#include "Zorak/CSParserEngine.h"
#include "Zorak/CSStmtChecks.h"
#include "Zorak/CSWaveformOrder.h"

namespace {

// Each message pairs a severity and a code with a printf-style text; the arguments handed to
// PrintExpr, PrintSourceL or ReportAtScanner fill its %s and %d slots in order, and a message
// without slots takes none.
const CSError MsgOthersNotLast(CSErr_Error, "CSVHDL0013",
                               "Illegal use of 'OTHERS'. Must not be combined with other choices "
                               "and must be the last choice");
const CSError MsgAmbiguousRange(CSErr_Error, "CSVHDL0027",
                                "Bad range expression. Type is ambiguous");
const CSError MsgNotTime(CSErr_Error, "CSVHDL0062", "Expression is not of type time.");
const CSError MsgEndLabelUnexpected(CSErr_Error, "CSVHDL0063",
                                    "Not expecting label '%s' at the end of an unlabelled "
                                    "statement");
const CSError MsgEndLabelMismatch(CSErr_Error, "CSVHDL0064",
                                  "Label '%s' at the end of statement does not match. "
                                  "Expecting '%s'");
const CSError MsgLoopLabelUnknown(CSErr_Error, "CSVHDL0065",
                                  "Label '%s' for NEXT/EXIT statetment does not match any "
                                  "enclosing loop");
const CSError MsgJumpOutsideLoop(CSErr_Error, "CSVHDL0066",
                                 "NEXT/EXIT statetment outside a loop is not allowed");
const CSError MsgReturnOutside(CSErr_Error, "CSVHDL0067",
                               "RETURN statetment outside a subprogram is not allowed");
const CSError MsgProcedureReturnValue(CSErr_Error, "CSVHDL0068",
                                      "A RETURN from a procedure can't have an expression");
const CSError MsgFunctionReturnEmpty(CSErr_Error, "CSVHDL0069",
                                     "A RETURN from a function must be followed by an "
                                     "expression");
const CSError MsgReturnType(CSErr_Error, "CSVHDL0070",
                            "Type mismatch. The RETURN value for FUNCTION '%s' must be of "
                            "type '%s'");
const CSError MsgNotBoolean(CSErr_Error, "CSVHDL0117",
                            "Expression representing a 'condition' must be of type BOOLEAN");
const CSError MsgForNotDiscrete(CSErr_Error, "CSVHDL0119",
                                "Invalid FOR specification. Range is not of a discrete type");
const CSError MsgReportNotString(CSErr_Error, "CSVHDL0129",
                                 "Expression after REPORT must be of STRING type");
const CSError MsgSeverityType(CSErr_Error, "CSVHDL0130",
                              "Expression after SEVERITY must be of SEVERITY_LEVEL type");
const CSError MsgCaseAmbiguous(CSErr_Error, "CSVHDL0131", "Ambigous type for CASE/WITH expression");
const CSError MsgCaseType(CSErr_Error, "CSVHDL0132",
                          "The CASE/WITH expression must be of a discrete type or a "
                          "1-dimensional char array type of a locally static size");
const CSError MsgChoiceType(CSErr_Error, "CSVHDL0133",
                            "Type mismatch. Choice does not match CASE/WITH expression type "
                            "'%s'");
const CSError MsgChoiceNotStatic(CSErr_Error, "CSVHDL0134",
                                 "The choice (%s) in a CASE/WITH statement is not locally static");
const CSError MsgCaseSubtype(CSErr_Error, "CSVHDL0135",
                             "The type of CASE/WITH expression is not a locally static subtype");
const CSError MsgCaseSliceRange(CSErr_Error, "CSVHDL0136",
                                "Range specified in a CASE/WITH expression must be locally "
                                "static");
const CSError MsgCaseInvalid(CSErr_Error, "CSVHDL0137", "Invalid CASE/WITH expression");
const CSError MsgChoiceDuplicate(CSErr_Error, "CSVHDL0138",
                                 "Duplicate choice in CASE/WITH statement -- %s");
// The counts print as integers of any size (a full INTEGER range has 2^32 values).
const CSError MsgChoicesMissing(CSErr_Error, "CSVHDL0139",
                                "The number of choices for type '%s' must be '%s'. Only '%s' "
                                "choice(s) given. Hint. Use OTHERS to specifiy missing "
                                "choice(s)");
const CSError MsgChoiceLength(CSErr_Error, "CSVHDL0140",
                              "Choice length of '%d' does not match CASE/WITH expression length "
                              "of '%d'");
// Used in two ways: with VARIABLE or SIGNAL in both slots, or with SIGNAL and a phrase about
// subprogram parameters as the last slot, which then finishes the sentence.
const CSError MsgAssignKind(CSErr_Error, "CSVHDL0141",
                            "Illegal %s assignment. Identifier '%s' is not a %s.");
const CSError MsgNotWritable(CSErr_Error, "CSVHDL0142",
                             "Illegal assignment. Identifier '%s' is not writable.");
const CSError MsgBadTarget(CSErr_Error, "CSVHDL0143", "Invalid target for an assignment -- '%s'");
const CSError MsgTargetOthers(CSErr_Error, "CSVHDL0144",
                              "OTHERS not allowed in an aggregate serving as a target of an "
                              "assignment");
const CSError MsgTargetChoiceNotStatic(CSErr_Error, "CSVHDL0145",
                                       "LHS of the named association must be locally static");
const CSError MsgTargetElementNotName(CSErr_Error, "CSVHDL0146",
                                      "Element of a target association must be a locally static "
                                      "name -- '%s'");
const CSError MsgTargetNoType(CSErr_Error, "CSVHDL0147",
                              "Aggregate on the LHS of assignment does not match any known type");
const CSError MsgTargetValueUntyped(CSErr_Error, "CSVHDL0331",
                                    "The value assigned to an aggregate target is an aggregate "
                                    "or a string literal, which takes its type from the target: "
                                    "its type cannot be determined; qualify the value");
const CSError MsgTargetAmbiguous(CSErr_Error, "CSVHDL0148",
                                 "Ambiguous type for aggregate assignment. Potential matches are "
                                 "%s");
const CSError MsgTargetNested(CSErr_Error, "CSVHDL0216",
                              "An element of an aggregate serving as a target of an assignment "
                              "must not be an aggregate");
const CSError MsgTargetTwice(CSErr_Error, "CSVHDL0303",
                             "'%s' names an element named before in the aggregate target of an "
                             "assignment");
const CSError MsgTargetRange(CSErr_Error, "CSVHDL0217",
                             "A range choice is not allowed in an aggregate serving as a target "
                             "of an assignment");
const CSError MsgRhsType(CSErr_Error, "CSVHDL0149",
                         "Bad assignment. Expression on RHS is not of type '%s'");
const CSError MsgNullNotGuarded(CSErr_Error, "CSVHDL0290",
                                "A null transaction can only be assigned to a guarded signal; "
                                "'%s' is not one");
const CSError MsgPassiveAssignment(CSErr_Error, "CSVHDL0291",
                                   "Signal assignment to '%s' in a process of an entity's "
                                   "statement part, which must be passive");
const CSError MsgBadAssignOperator(CSErr_Error, "CSVHDL0150",
                                   "Bad assignment operator. Use ':=' for a VARIABLE or '<=' for "
                                   "a SIGNAL");
const CSError MsgWaitInFunction(CSErr_Error, "CSVHDL0159",
                                "WAIT statements are not allowed in a FUNCTION subprogram");
const CSError MsgWaitWithSensitivity(CSErr_Error, "CSVHDL0160",
                                     "WAIT statements are not allowed in a PROCESS with a "
                                     "sensitivity list");
const CSError MsgWaitingCallInFunction(CSErr_Error, "CSVHDL0298",
                                       "Call of procedure '%s', which waits, in a FUNCTION "
                                       "subprogram");
const CSError MsgWaitingCallWithSensitivity(CSErr_Error, "CSVHDL0299",
                                            "Call of procedure '%s', which waits, in a PROCESS "
                                            "with a sensitivity list");
const CSError MsgUnaffected(CSErr_Error, "CSVHDL0166",
                            "UNAFFECTED is not legal in a sequential signal assignment");
const CSError MsgNegativeTime(CSErr_Error, "CSVHDL0167",
                              "Negative time expressions are not allowed");
const CSError MsgNotReadable(CSErr_Error, "CSVHDL0168", "Identifier '%s' is not readable");
const CSError MsgChoiceNotArray(CSErr_Error, "CSVHDL0199",
                                "Choice '%s' is not an array type or does not reduce to an "
                                "aggregate or a string literal");
const CSError MsgWaveOrder(CSErr_Error, "CSVHDL0218",
                           "In a multi-wave waveform, all secondary waves must have non-zero "
                           "(ascending) delay expressions");
const CSError MsgNotSupported(CSErr_Error, "CSVHDL0269", "%s not yet supported");
// Internal errors carry no code; they are raised when a value earlier steps have checked still
// cannot be read.
const CSError MsgNoStaticRange(CSErr_InternalError, nullptr,
                               "Could not get range of a static type?");
const CSError MsgNoCaseLength(CSErr_InternalError, nullptr,
                              "Could not get length of case expression?");

// The expression is of the type's base type; a type the STANDARD in use does not publish
// (null) accepts every expression.
int SameBaseType(const CSExpr *expr, const CSType *type)
{
    if (!type)
        return 1;
    // Comparing base types lets a subtype match its type, so a value of a subtype of INTEGER
    // passes for INTEGER; an expression with no type fails here even when the target type is
    // known.
    return expr->GetType() && expr->GetBaseType() == type->GetBaseType();
}

// The object a target or a sensitivity entry names: the name of a name expression, the
// prefix name of an indexed, slice or selected name; null for anything else.
CSName *ObjectOfName(const CSExpr *expr)
{
    if (expr->IsNameExpr())
        return static_cast<const CSNameExpr *>(expr)->GetValue();
    if (expr->IsPrefixedExpr())
        return static_cast<const CSPrefixedExpr *>(expr)->GetPrefixName();
    return nullptr;
}

// Whether a name goes through a value of an access type (LRM 93 6.3-6.5: such a prefix
// stands for the object the value designates): the name then denotes that object, which
// the mode of the object at the base of the name does not restrict.
bool DesignatesThroughAccess(const CSExpr *name)
{
    // Walks from the outermost selection in towards the object and stops at the first prefix whose
    // type is an access type; a plain name ends the walk with false.
    while (name->IsPrefixedExpr()) {
        const CSExpr *prefix = static_cast<const CSPrefixedExpr *>(name)->GetPrefix();
        const CSType *prefixType = prefix->GetType();
        if (prefixType && prefixType->IsAccessType())
            return true;
        name = prefix;
    }
    return false;
}

// The position of a locally static discrete value: a literal's, or the folded value of a
// typed expression; false when it has none.
bool StaticPosition(const CSExpr *expr, int &position)
{
    // A literal is tried even without a type; any other expression needs a type and local
    // staticness before FoldedDiscretePosition is asked for its position.
    return (expr->IsLiteral() || (expr->GetType() && expr->IsLocallyStatic())) &&
           FoldedDiscretePosition(expr, position);
}

// One selection of a target name, from its object outwards: a record element, or the
// positions [low, high] of one index (an index, or a slice, which an index or a slice after
// it narrows further since a slice keeps its prefix's index values).
struct TargetSelection {
    // Set only for a record element; the index fields are then unused and stay 0.
    const CSSymbol *element = nullptr;
    int low = 0;
    int high = 0;
    // Marks a level made by a slice, which the next index or slice of the name narrows instead of
    // opening a new level.
    bool openSlice = false;
};

void AddIndexPositions(std::vector<TargetSelection> &selections, int low, int high, bool slice)
{
    // A slice keeps its prefix's index values, so a following index or slice intersects with it:
    // a(0 to 7)(2 to 3) leaves one level [2, 3] still open, and a(0 to 7)(5) leaves [5, 5],
    // closed.
    if (!selections.empty() && selections.back().openSlice) {
        TargetSelection &narrowed = selections.back();
        narrowed.low = std::max(narrowed.low, low);
        narrowed.high = std::min(narrowed.high, high);
        narrowed.openSlice = slice;
        return;
    }
    // After a closed level, such as an index of an array of arrays, a new level starts: a(1)(2)
    // gives two levels [1, 1] and [2, 2].
    TargetSelection selection;
    selection.low = low;
    selection.high = high;
    selection.openSlice = slice;
    selections.push_back(selection);
}

bool AddSlicePositions(std::vector<TargetSelection> &selections, const CSExpr *range)
{
    const auto *bounds = dynamic_cast<const CSRangeExpr *>(range);
    int left = 0;
    int right = 0;
    if (!bounds || !bounds->GetLeft() || !bounds->GetRight() ||
        !StaticPosition(bounds->GetLeft(), left) || !StaticPosition(bounds->GetRight(), right))
        return false;
    // Swapping puts the lower position first: (7 downto 4) becomes [4, 7], while a null range such
    // as (3 downto 5) becomes [5, 3], whose low above high meets nothing.
    if (bounds->GetDirection() == CSRangeDownTo)
        std::swap(left, right);
    AddIndexPositions(selections, left, right, true);
    return true;
}

// The selections of a name, object first; false when one of them has no static value.
bool TargetSelections(const CSExpr *name, std::vector<TargetSelection> &selections)
{
    // The base case adds nothing; recursing into the prefix first keeps the selections ordered
    // from the object outwards.
    if (name->IsNameExpr())
        return true;
    if (!name->IsPrefixedExpr() ||
        !TargetSelections(static_cast<const CSPrefixedExpr *>(name)->GetPrefix(), selections))
        return false;
    if (const auto *selected = dynamic_cast<const CSSelectedExpr *>(name)) {
        TargetSelection selection;
        selection.element = selected->GetFieldSymbol();
        selections.push_back(selection);
        return true;
    }
    if (const auto *slice = dynamic_cast<const CSSliceExpr *>(name))
        return AddSlicePositions(selections, slice->GetRange());
    // Each index of a multi-dimensional indexed name adds one level; any prefixed form other than
    // a selected, slice or indexed name returns false, as no indices are found.
    const auto *indexed = dynamic_cast<const CSIndexedExpr *>(name);
    const CSExprArray *indices = indexed ? indexed->GetIndices() : nullptr;
    for (int i = 0; indices && i < indices->GetSize(); ++i) {
        int position = 0;
        if (!StaticPosition(indices->GetAt(i), position))
            return false;
        AddIndexPositions(selections, position, position, false);
    }
    return indices != nullptr;
}

// Whether two selection lists of one object share an element: they do unless, at a level
// both select at, they select other record elements or index positions that do not meet
// (a null slice meets none).
bool SelectionsMeet(const std::vector<TargetSelection> &a, const std::vector<TargetSelection> &b)
{
    // Only the levels both lists have are compared, so a(1) meets a(1).f: the shorter name covers
    // the whole of what the longer one selects.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        // A record element against an index level, or two different elements, counts as disjoint.
        if (a[i].element || b[i].element) {
            if (a[i].element != b[i].element)
                return false;
            continue;
        }
        // With a(2 to 5) and a(4), [2, 5] and [4, 4] meet; with a(2 to 3) and a(4), 3 < 4 and they
        // are apart.
        if (a[i].low > a[i].high || b[i].low > b[i].high || a[i].high < b[i].low ||
            b[i].high < a[i].low)
            return false;
    }
    return true;
}

// Whether two names of an aggregate target share an element of one object: the object
// itself and any part of it, parts selecting the same elements or overlapping slices. A
// part whose selections have no static value is compared by its text.
bool NamesOverlap(const CSExpr *a, const CSExpr *b)
{
    const CSName *object = ObjectOfName(a);
    // Names of different objects never overlap; a target whose object is unknown is treated as
    // overlapping nothing.
    if (!object || object != ObjectOfName(b))
        return false;
    // A whole object overlaps every part of itself, so (a, a(1)) is caught here.
    if (a->IsNameExpr() || b->IsNameExpr())
        return true;
    std::vector<TargetSelection> first;
    std::vector<TargetSelection> second;
    if (TargetSelections(a, first) && TargetSelections(b, second))
        return SelectionsMeet(first, second);
    // Without static selections only identical text counts: a(i) and a(i) overlap, a(i) and a(j)
    // do not.
    return std::strcmp(CSExprText(a).c_str(), CSExprText(b).c_str()) == 0;
}

// Collects the names read inside the suffixes of a prefixed target.
class ReadNames : public CSExprIterHelper {
public:
    explicit ReadNames(const CSName *object) : m_object(object) {}
    // Iterate calls this for each subexpression of the target; the target's own object is skipped,
    // so only names read in its indices and ranges are checked.
    void ActOn(CSExpr *expr) override
    {
        if (!expr->IsNameExpr())
            return;
        CSName *name = static_cast<CSNameExpr *>(expr)->GetValue();
        if (name == m_object)
            return;
        const CSPortMode mode = name->GetMode();
        // A port or formal of mode OUT or LINKAGE cannot be read, so using one as an index of the
        // target is reported.
        if (mode == CSModeOut || mode == CSModeLinkage)
            MsgNotReadable.PrintExpr(expr, name->GetNameStr());
    }

private:
    const CSName *m_object;
};

bool IsFormalOf(const CSName *object, const CSSymbol *subprogram)
{
    // A subprogram that is not a CSProcedureName has no formals here and yields false.
    const auto *procedure = dynamic_cast<const CSProcedureName *>(subprogram);
    const CSFormalParams *formals = procedure ? procedure->GetFormals() : nullptr;
    for (int i = 0; formals && i < formals->GetSize(); ++i)
        if (formals->GetAt(i)->GetName() == object)
            return true;
    return false;
}

// The value of a physical literal written with a sign: the literal, or the predefined + or -
// applied to one, which stays a call while analysing. False for anything else.
bool SignedLiteralValue(const CSExpr *expr, int64_t &value)
{
    if (expr->IsPhysicalLiteral()) {
        value = static_cast<const CSPhysicalLit *>(expr)->GetValue();
        return true;
    }
    if (!expr->IsFunctionCall())
        return false;
    const auto *call = static_cast<const CSFunctionCall *>(expr);
    const CSProcedureName *callee = call->GetSubprogramName();
    // Only the predefined + or - with one operand folds; a user's overloaded operator is left
    // alone, as its result is not known here.
    if (!callee || !callee->IsImplicit() || call->GetNumParams() != 1)
        return false;
    const int op = callee->GetOperator();
    const CSExpr *operand = call->GetParam(0)->GetActual();
    // Recursing into the operand lets nested signs fold: -(-(5 ns)) gives 5, -(5 ns) gives -5.
    if ((op != CSOpPlus && op != CSOpMinus) || !operand || !SignedLiteralValue(operand, value))
        return false;
    // The most negative count has no opposite; it stays negative, as the run-time's
    // wrap-around would leave it.
    if (op == CSOpMinus && value != INT64_MIN)
        value = -value;
    return true;
}

CSStatement *LabelledReturn(CSLabelName *label, CSExpr *value)
{
    auto *statement = new CSReturnStmt(value);
    if (label)
        statement->SetLabel(label);
    return statement;
}

} // namespace

// Owns the buffer AsAString returns and frees it with delete[]; as a temporary in an argument
// list, as in CSExprText(x).c_str(), it lives until the full call ends, so the text stays valid
// while the message prints.
CSExprText::CSExprText(const CSExpr *expr) : m_text(expr->AsAString()) {}

CSExprText::~CSExprText()
{
    delete[] m_text;
}

int FinalizeTypedExpr(CSExpr *&expr, const CSType *type, const CSError &message)
{
    // FinalizeExpression may replace the expression, hence the reference parameter that hands the
    // new pointer back to the caller.
    TheParseContext.FinalizeExpression(expr, type, 1, 1);
    // A null or bad expression counts as passing: it was reported already, so the caller acts only
    // on a type mismatch, which is reported once here.
    if (!expr || expr->IsBad() || SameBaseType(expr, type))
        return 1;
    message.PrintExpr(expr);
    return 0;
}

// ---------------------------------------------------------------------- labels and nesting

CSLabelName *CSParseContext::DeclareLabel(const char *name)
{
    // LRM 93 10.1: a sequential statement's label belongs to the process or subprogram
    // around it, so a loop nested in a loop of the same label redeclares it.
    CSSymTable *current = CSCurrentScope;
    // Climbs out through FOR-loop regions open at the current scope, one per step; in L: for i ...
    // loop L: for j ..., the inner L lands in the region of the outer label, so CheckRedeclaration
    // reports it.
    for (size_t i = m_statementScopes.size(); i-- > 0;) {
        const StatementScope &open = m_statementScopes[i];
        if (open.scope != CSCurrentScope || !open.forLoop)
            break;
        CSCurrentScope = CSCurrentScope->GetParent();
    }
    CheckRedeclaration(name);
    auto *label = new CSLabelName(name);
    CSCurrentScope->Add(label);
    // The scope is put back so the statement being labelled is parsed in the region it was in.
    CSCurrentScope = current;
    // The label stays pending until OpenStatement takes the statement.
    SetPendingLabel(label);
    return label;
}

void CSParseContext::CheckStatementEndLabel(const CSStatement *statement, const char *found)
{
    // A statement without an end label needs no check, whatever its own label is.
    if (!found || !statement)
        return;
    const CSLabelName *label = statement->GetLabel();
    if (!label)
        ReportAtScanner(MsgEndLabelUnexpected, found);
    else if (std::strcmp(label->GetNameStr(), found) != 0)
        ReportAtScanner(MsgEndLabelMismatch, found, label->GetNameStr());
}

void CSParseContext::OpenStatement(CSStatement *statement)
{
    ForgetPendingLabel(); // the statement's region, if it has one, is open already
    m_statementStack.Add(statement);
}

void CSParseContext::CloseStatement(const CSStatement *statement)
{
    // Pops from the top down to and including the statement; each statement above it is removed
    // and handed to DeleteDropped. If the statement is not on the stack, the stack is emptied.
    for (int i = m_statementStack.GetUpperBound(); i >= 0; --i) {
        CSStatement *open = m_statementStack.GetAt(i);
        m_statementStack.RemoveAt(i);
        // The closed statement itself is only removed, not deleted: its caller keeps it.
        if (open == statement)
            return;
        CSStatement::DeleteDropped(open);
    }
}

void CSParseContext::ReleaseOpenStatements()
{
    // Unlike CloseStatement, every open statement is deleted here, and the pending sensitivity and
    // current process are dropped with them, so parsing of a new unit starts with nothing open.
    for (int i = m_statementStack.GetUpperBound(); i >= 0; --i)
        delete m_statementStack.GetAt(i);
    m_statementStack.RemoveAll();
    ClearPendingSensitivity();
    m_process = nullptr;
}

// ------------------------------------------------------------------- NEXT, EXIT, RETURN

CSStatement *CSParseContext::MakeNextExitStmt(CSLabelName *label, const char *loopLabel,
                                              CSExpr *condition, int next)
{
    CSStatement *target = nullptr;
    bool anyLoop = false;
    // Searches from the innermost statement outwards and skips non-loop statements such as IF or
    // CASE; without a label the innermost loop is taken, with one the nearest loop of that label:
    // in L1 around L2, exit L1 passes L2 and stops at L1.
    for (int i = m_statementStack.GetUpperBound(); i >= 0 && !target; --i) {
        CSStatement *open = m_statementStack.GetAt(i);
        if (!dynamic_cast<CSLoopStmt *>(open))
            continue;
        anyLoop = true;
        if (!loopLabel ||
            (open->GetLabel() && std::strcmp(open->GetLabel()->GetNameStr(), loopLabel) == 0))
            target = open;
    }
    // anyLoop picks the message: no loop at all, or loops of which none bears the label.
    if (!anyLoop)
        ReportAtScanner(MsgJumpOutsideLoop);
    else if (!target)
        ReportAtScanner(MsgLoopLabelUnknown, loopLabel);
    // The jump is built even after an error, with a null target, so the parse goes on.
    CSStatement *jump = next ? static_cast<CSStatement *>(new CSNextStmt(condition, target))
                             : new CSExitStmt(condition, target);
    if (label)
        jump->SetLabel(label);
    return jump;
}

CSStatement *CSParseContext::MakeReturnStmt(CSLabelName *label, CSExpr *value, int written)
{
    // Sequential statements stand in process and subprogram bodies only: a RETURN without
    // subprogram is one of a process.
    if (m_subprogramStack.GetSize() == 0 && m_process) {
        ReportAtScanner(MsgReturnOutside);
        delete value;
        return new CSNullStmt;
    }
    // Neither subprogram nor process: the value is finalized without an expected type and the
    // RETURN kept as written.
    if (m_subprogramStack.GetSize() == 0) {
        // The body of a subprogram whose specification could not be made.
        FinalizeExpression(value, nullptr, 1, 1);
        return LabelledReturn(label, value);
    }
    auto *subprogram =
        static_cast<CSName *>(m_subprogramStack.GetAt(m_subprogramStack.GetUpperBound()));
    if (subprogram->IsFunctionName()) {
        const CSType *result = subprogram->GetType();
        if (!value) {
            // With written set, a missing value draws no report.
            if (!written)
                ReportAtScanner(MsgFunctionReturnEmpty);
        } else {
            FinalizeExpression(value, result, 1, 1);
            // The type check runs only when the value survived finalizing and the function's
            // result type is known, so a failed expression is not reported twice.
            if (value && !value->IsBad() && result && !SameBaseType(value, result))
                MsgReturnType.PrintExpr(value, subprogram->GetNameStr(),
                                        result->GetBaseType()->GetNameStr());
        }
    } else if (value || written) {
        // A procedure's RETURN with a value is reported and the value freed, so the statement
        // built has none.
        ReportAtScanner(MsgProcedureReturnValue);
        delete value;
        value = nullptr;
    }
    return LabelledReturn(label, value);
}

// ------------------------------------------------------------ expressions of fixed types

CSExpr *CSParseContext::FinalizeCondition(CSExpr *condition)
{
    // A failed condition is kept but marked bad, while a failed report or severity expression
    // below is freed and dropped, so its statement has none.
    if (condition && !FinalizeTypedExpr(condition, CSSymTable::BooleanType, MsgNotBoolean))
        condition->MakeBad();
    return condition;
}

CSExpr *CSParseContext::FinalizeReportExpr(CSExpr *report)
{
    if (report && !FinalizeTypedExpr(report, CSSymTable::StringType, MsgReportNotString)) {
        delete report;
        return nullptr;
    }
    return report;
}

CSExpr *CSParseContext::FinalizeSeverityExpr(CSExpr *severity)
{
    if (severity && !FinalizeTypedExpr(severity, CSSymTable::SeverityLevelType, MsgSeverityType)) {
        delete severity;
        return nullptr;
    }
    return severity;
}

CSExpr *CSParseContext::FinalizeTimeExpr(CSExpr *time)
{
    if (!FinalizeTypedExpr(time, CSSymTable::TimeType, MsgNotTime)) {
        delete time;
        // A time expression that is not of type TIME becomes a zero TIME literal so later steps
        // have a valid delay to work with.
        return new CSPhysicalLit(CSSymTable::TimeType, 0);
    }
    int64_t value = 0;
    // Only literal forms are checked: -5 ns folds to -5 and is reported, while a negative value
    // held by a constant passes here.
    if (!time || time->IsBad() || !SignedLiteralValue(time, value) || value >= 0)
        return time;
    // LRM 93 8.4.1, 8.1: a delay or timeout must not be negative; the literal becomes 0.
    MsgNegativeTime.PrintExpr(time);
    if (time->IsPhysicalLiteral()) {
        static_cast<CSPhysicalLit *>(time)->SetValue(0);
        return time;
    }
    // A negated call cannot take a value, so a zero literal replaces it and carries its source
    // line for later messages.
    auto *zero = new CSPhysicalLit(CSSymTable::TimeType, 0);
    zero->SetSourceLine(time);
    delete time;
    return zero;
}

// --------------------------------------------------------------------- loop parameters

CSConstant *CSParseContext::MakeLoopParameter(const char *name, CSExpr *&range, int generate)
{
    // INTEGER is the fallback for a missing, bad, ambiguous or non-discrete range, so the
    // parameter always has a type.
    CSType *type = CSSymTable::IntegerType;
    if (range && !range->IsBad()) {
        FinalizeExpression(range, nullptr, 1, 1);
        // Bounds that are enumeration literals take the one visible type that holds them.
        ResolveRangeType(CSCurrentScope, range);
        const CSType *rangeType = range ? range->GetType() : nullptr;
        if (!rangeType)
            ReportAtScanner(MsgAmbiguousRange);
        else if (rangeType->IsDiscreteType())
            type = MakeSubtypeIndication(rangeType->GetBaseType(), range->Dup(), nullptr, nullptr);
        else
            ReportAtScanner(MsgForNotDiscrete);
    }
    if (generate)
        return new CSGenerateParam(name, type);
    return new CSLoopParam(name, type);
}

// --------------------------------------------------------------------------- CASE choices

namespace {

// The values a choice stands for, for the completeness count.
CSCaseCount ChoiceValueCount(const CSExpr *choice)
{
    // A range choice counts its raw length; any other choice, such as a single literal, counts one
    // value.
    if (choice->IsRangeExpr())
        return static_cast<const CSRangeExpr *>(choice)->GetRawLength();
    return 1;
}

// The number of elements of a constrained one-dimensional array type; -1 without a static
// range.
int ArrayTypeLength(const CSType *type)
{
    int left = 0;
    int right = 0;
    int direction = 0;
    if (!type->GetConstRange(left, right, direction, 1))
        return -1;
    // A direction of 1 turns 0 to 7 into (7 - 0 + 1) * 1 = 8 elements, and -1 turns 7 downto 0
    // into (0 - 7 - 1) * -1 = 8.
    if (direction == 0)
        return 0;
    return (right - left + direction) * direction;
}

// The CASE expression of a character array type is one of the accepted forms (LRM 93 8.8:
// its subtype is locally static).
bool CheckArrayCaseExpr(const CSExpr *selector, const CSType *type)
{
    const auto *slice = dynamic_cast<const CSSliceExpr *>(selector);
    if (slice) {
        // A slice's subtype comes from its range, so the range must be locally static rather than
        // the type.
        if (!slice->IsLocallyStaticSuffix()) {
            MsgCaseSliceRange.PrintExpr(selector);
            return false;
        }
        return true;
    }
    if (selector->IsNameExpr() || selector->IsFunctionCall() || selector->IsTypeConversion() ||
        selector->IsPrefixedExpr() || dynamic_cast<const CSQualifiedExpr *>(selector)) {
        // These forms take their subtype from their type, which must be constrained and locally
        // static.
        if (type->IsUnConstrained() || !type->IsLocallyStatic()) {
            MsgCaseSubtype.PrintExpr(selector);
            return false;
        }
        return true;
    }
    MsgCaseInvalid.PrintExpr(selector);
    return false;
}

// The aggregate a CASE expression of an unconstrained array type stands for (itself, or the
// operand of a qualified expression or type conversion), copied with the locally static
// subtype its elements give it; null when it gives none.
CSExpr *ConstrainedCaseAggregate(const CSExpr *selector, CSSymTable *scope)
{
    const CSExpr *operand = selector;
    // Only one level of qualification or conversion is unwrapped to reach the aggregate.
    if (const auto *qualified = dynamic_cast<const CSQualifiedExpr *>(selector))
        operand = qualified->GetExpr();
    else if (selector->IsTypeConversion())
        operand = static_cast<const CSTypeConversion *>(selector)->GetExpr();
    if (!operand || !operand->IsAggregate())
        return nullptr;
    // The copy is constrained, not the original, so the selector is unchanged when the copy is
    // dropped.
    auto *copy = static_cast<CSAggregateExpr *>(operand->Dup());
    const CSType *former = copy->GetType();
    const CSType *constrained = copy->ConstrainArrayType(scope);
    // The copy is kept only when constraining gave it a new, locally static type; otherwise it is
    // freed and null returned.
    if (constrained && constrained != former && constrained->IsLocallyStatic())
        return copy;
    delete copy;
    return nullptr;
}

// The choice of an array CASE as an aggregate value with its elements listed, or null when
// it reduces to none (CSVHDL0199). The choice is kept; the result is a new expression.
CSAggregateExpr *ArrayChoiceValue(const CSExpr *choice)
{
    CSExpr *value = choice->Dup();
    if (!value->IsAggregate()) {
        // Aggregate expansion is switched on just for this evaluation and the previous setting
        // restored, so the global mode is not left changed.
        const int previous = CSNameExpr::ExpandAggregates(1);
        CSExpr::EVALStatic(value);
        CSNameExpr::ExpandAggregates(previous);
        if (!value || !value->IsAggregate()) {
            delete value;
            return nullptr;
        }
    }
    auto *aggregate = static_cast<CSAggregateExpr *>(value);
    // OTHERS is expanded so every element is listed and GetSize gives the choice's length, which
    // CheckCaseChoices compares with the expression's.
    if (aggregate->HasOthers())
        aggregate->ExplodeArrayAggregate(1);
    return aggregate;
}

} // namespace

int CSParseContext::SelectArrayCase(CSCaseStmt *statement, CSExpr *&selector, const CSType *&type)
{
    // A qualified aggregate of an unconstrained type takes the subtype its elements give it.
    const bool staticSubtype = !type->IsUnConstrained() && type->IsLocallyStatic();
    // Strict mode never constrains an aggregate: the selector then has to pass CheckArrayCaseExpr
    // as written.
    CSExpr *constrained = staticSubtype || CSGlobalDashStrict
                              ? nullptr
                              : ConstrainedCaseAggregate(selector, CSCurrentScope);
    if (constrained) {
        // The statement takes the constrained copy, and the selector and type follow it so the
        // length below comes from it.
        statement->SetCaseExpr(constrained, 0);
        selector = constrained;
        type = constrained->GetType();
    } else if (!CheckArrayCaseExpr(selector, type)) {
        return -1;
    }
    // The length comes from the type's static range, else from a static slice range's raw length;
    // with neither, an internal error is raised and -1 returned.
    const int length = ArrayTypeLength(type);
    if (length >= 0)
        return length;
    const auto *slice = dynamic_cast<const CSSliceExpr *>(selector);
    if (slice && slice->GetRange() && slice->GetRange()->IsRangeExpr() &&
        slice->GetRange()->IsLocallyStatic())
        return static_cast<int>(
            static_cast<const CSRangeExpr *>(slice->GetRange())->GetRawLength());
    ReportAtScanner(MsgNoCaseLength);
    return -1;
}

void CSParseContext::CheckCaseChoices(CSCaseStmt *statement)
{
    CSExpr *selector = statement->GetCaseExpr();
    if (!selector)
        return;
    // The selector is finalized without an expected type, as its own type decides what the choices
    // must be.
    FinalizeExpression(selector, nullptr, 0, 1);
    ResolveLiteralType(CSCurrentScope, selector);
    statement->SetCaseExpr(selector, 1);
    if (!selector || selector->IsBad() || !selector->GetType()) {
        // An untyped selector that is not bad is ambiguous; a bad one was reported already.
        if (selector && !selector->IsBad())
            MsgCaseAmbiguous.PrintExpr(selector);
        return;
    }
    const CSType *type = selector->GetType();
    int length = -1;
    if (!type->IsDiscreteType()) {
        const auto *array =
            dynamic_cast<const CSUCArrayType *>(type->IsArrayType() ? type : nullptr);
        if (!array || array->GetNumDimensions() != 1 || !array->IsCharType()) {
            MsgCaseType.PrintExpr(selector);
            return;
        }
        // A negative length means SelectArrayCase reported the selector, so the choices are not
        // checked.
        length = SelectArrayCase(statement, selector, type);
        if (length < 0)
            return;
    }
    CSExpr::EVALStatic(selector);
    statement->SetCaseExpr(selector, 1);
    const CSType *base = type->GetBaseType();

    // Any choice that fails clears countChoices, which skips the completeness report below, since
    // what that choice covers is unknown.
    bool countChoices = true;
    CSCaseCount covered = 0;
    // The accepted choices as compared: array choices as their aggregate values.
    CSExprArray accepted(0);
    CSExprArray values;
    CSStatementArray *alternatives = statement->GetStatements();
    const int count = alternatives ? alternatives->GetSize() : 0;
    for (int a = 0; a < count; ++a) {
        auto *alternative = static_cast<CSWhenPart *>(alternatives->GetAt(a));
        CSExprArray *choices = alternative->GetChoices();
        // An alternative without choices is OTHERS: it must be the last one, and it covers every
        // remaining value.
        if (!choices) {
            if (a != count - 1)
                MsgOthersNotLast.PrintExpr(alternative);
            countChoices = false;
            continue;
        }
        for (int c = 0; c < choices->GetSize(); ++c) {
            CSExpr *choice = choices->GetAt(c);
            // FinalizeExpression may replace the choice, so the new pointer is written back into
            // the list.
            FinalizeExpression(choice, type, 1, 1);
            choices->SetAt(c, choice);
            if (!choice || choice->IsBad()) {
                countChoices = false; // what it covers is not known
                continue;
            }
            const CSExpr *compared = choice;
            if (length >= 0) {
                CSAggregateExpr *value = ArrayChoiceValue(choice);
                if (!value) {
                    MsgChoiceNotArray.PrintExpr(choice, CSExprText(choice).c_str());
                    // A choice that yields no aggregate may also be of the wrong type; both are
                    // reported.
                    if (!SameBaseType(choice, base))
                        MsgChoiceType.PrintExpr(choice, base->GetNameStr());
                    countChoices = false;
                    continue;
                }
                values.Add(value);
                compared = value;
            }
            if (!SameBaseType(compared, base)) {
                MsgChoiceType.PrintExpr(choice, base->GetNameStr());
                countChoices = false;
                continue;
            }
            if (!compared->IsLocallyStatic()) {
                MsgChoiceNotStatic.PrintExpr(choice, CSExprText(choice).c_str());
                countChoices = false;
                continue;
            }
            if (length >= 0) {
                const int choiceLength = static_cast<const CSAggregateExpr *>(compared)->GetSize();
                // For a selector of 3 elements, the choice "ab" has 2 and is reported with 2 and
                // 3.
                if (choiceLength != length) {
                    MsgChoiceLength.PrintExpr(choice, choiceLength, length);
                    countChoices = false;
                    continue;
                }
            }
            const CSExpr *overlap = nullptr;
            // Each new choice is compared with every accepted one, newest first: 3 after 1 to 5 is
            // reported by the overlap test, a repeated value by IsValueSameAs.
            for (int k = accepted.GetSize() - 1; k >= 0 && !overlap; --k)
                if (compared->DoesChoiceOverlap(accepted.GetAt(k)) > 0 ||
                    compared->IsValueSameAs(accepted.GetAt(k)))
                    overlap = accepted.GetAt(k);
            if (overlap) {
                MsgChoiceDuplicate.PrintExpr(choice, CSExprText(choice).c_str());
                countChoices = false;
                continue;
            }
            // Only choices that passed every check are counted, so no value is counted twice.
            accepted.Add(const_cast<CSExpr *>(compared));
            covered += ChoiceValueCount(compared);
        }
    }
    if (!countChoices)
        return;
    if (length < 0) {
        int left = 0;
        int right = 0;
        int direction = 0;
        // A subtype whose range is not static is covered over its base type.
        if (!type->GetConstRange(left, right, direction, 1) &&
            !base->GetConstRange(left, right, direction, 1)) {
            ReportAtScanner(MsgNoStaticRange);
            return;
        }
        const CSCaseCoverage required = CSCaseCoverage::OfRange(left, right, direction);
        // The covered count is compared with what the range needs; when short, the type, the
        // required count and the given count are printed.
        if (!required.IsCoveredBy(covered))
            MsgChoicesMissing.PrintExpr(statement, type->GetNameStr(),
                                        required.RequiredText().c_str(),
                                        CSCaseCoverage::Text(covered).c_str());
        return;
    }
    const CSType *element = static_cast<const CSUCArrayType *>(type)->GetElementType();
    int left = 0;
    int right = 0;
    int direction = 0;
    // The number of values an element can take comes from the element's base type, not a subtype
    // of it.
    element->GetBaseType()->GetConstRange(left, right, direction, 1);
    const CSCaseCount elementValues = CSCaseCoverage::OfRange(left, right, direction).Required();
    // The count an array case needs is built from that number and the length, and IsShortOf
    // decides whether the covered count falls short.
    const CSCaseCoverage required =
        CSCaseCoverage::OfArray(static_cast<long long>(elementValues), length);
    if (required.IsShortOf(covered))
        MsgChoicesMissing.PrintExpr(statement, type->GetNameStr(), required.RequiredText().c_str(),
                                    CSCaseCoverage::Text(covered).c_str());
}

// ------------------------------------------------------------------------- assignments

int CSParseContext::CheckAssignmentTarget(CSExpr *target, int variable)
{
    // The checks run in this order and each failure returns 0, except the mode check below, which
    // reports yet returns 1, as does the last check.
    if (!target->GetType()) {
        MsgBadTarget.PrintExpr(target, CSExprText(target).c_str());
        return 0;
    }
    CSName *object = ObjectOfName(target);
    if (!object) {
        MsgBadTarget.PrintExpr(target, CSExprText(target).c_str());
        return 0;
    }
    // Only a prefixed target has indices or ranges that read other names.
    if (target->IsPrefixedExpr()) {
        ReadNames reads(object);
        target->Iterate(&reads);
    }
    const char *kind = variable ? "VARIABLE" : "SIGNAL";
    const bool rightKind = variable ? object->IsVariable() : object->IsSignal();
    if (!rightKind) {
        MsgAssignKind.PrintExpr(target, kind, object->GetNameStr(), kind);
        return 0;
    }
    // LRM 93 9.1, 14.1: the implicit signals (a guarded block's GUARD, 'STABLE, 'QUIET,
    // 'DELAYED, 'TRANSACTION) take their values from what defines them, never from a driver.
    if (CLASS_CAST(CSImplicitSignal, object) || m_guardSignals.count(object)) {
        MsgBadTarget.PrintExpr(target, CSExprText(target).c_str());
        return 0;
    }
    const CSPortMode mode = object->GetMode();
    // A name through an access value, such as x.f with x an IN parameter of an access type, writes
    // the object x designates, so the mode of x does not forbid it.
    if ((mode == CSModeIn || mode == CSModeLinkage) && !DesignatesThroughAccess(target))
        MsgNotWritable.PrintExpr(target, object->GetNameStr());
    // In a subprogram outside a process, a signal assignment may target only a formal of the
    // innermost open subprogram.
    if (!variable && !m_process && m_subprogramStack.GetSize() &&
        !IsFormalOf(object, m_subprogramStack.GetAt(m_subprogramStack.GetUpperBound())))
        MsgAssignKind.PrintExpr(target, "SIGNAL", object->GetNameStr(),
                                "subprogram parameter and containing subprogram is not in a "
                                "process");
    return 1;
}

namespace {

// The composite base types a scope sees (LRM 93 8.5: the type of an aggregate target is
// found from the context): every array or record type that is not a subtype, once.
class CompositeTypes : public CSSymIterLookup {
public:
    explicit CompositeTypes(CSTypeArray &types) : m_types(types) {}
    // Returning 0 keeps the lookup going through every region; a type seen already in an inner
    // region is skipped by the linear search, so each type is listed once.
    int ActOnSymbol(CSSymbol *symbol) override
    {
        if (!symbol->IsType())
            return 0;
        auto *type = static_cast<CSType *>(symbol);
        if (type->IsSubType() || !(type->IsArrayType() || type->IsRecordType()))
            return 0;
        for (int i = 0; i < m_types.GetSize(); ++i)
            if (m_types.GetAt(i) == type)
                return 0;
        m_types.Add(type);
        return 0; // every region is walked
    }

private:
    CSTypeArray &m_types;
};

// A choice naming no object: a record element, which the aggregate's type resolves.
bool IsElementSelector(const CSExpr *choice)
{
    // A name that is no VHDL object is a record element name, which need not be locally static as
    // it resolves only once the aggregate has a type.
    const CSName *name =
        choice->IsNameExpr() ? static_cast<const CSNameExpr *>(choice)->GetValue() : nullptr;
    return name && !name->IsVhdlObject();
}

// Joins the names with commas, as in T1, T2, for the ambiguity message.
std::string JoinedTypeNames(const CSTypeArray &types)
{
    std::string names;
    for (int i = 0; i < types.GetSize(); ++i) {
        if (i)
            names += ", ";
        names += types.GetAt(i)->GetNameStr();
    }
    return names;
}

} // namespace

void CSParseContext::GatherCompositeTypes(CSTypeArray &candidates)
{
    // The walk starts at the current scope, so only types visible there become candidates.
    CompositeTypes walker(candidates);
    CSCurrentScope->IterateLookup(&walker);
}

int CSParseContext::CheckAggregateTargetForm(CSAggregateExpr *target)
{
    // OTHERS is checked before a range choice, so a target with both reports only OTHERS.
    if (target->HasOthers()) {
        MsgTargetOthers.PrintExpr(target);
        return 0;
    }
    if (target->HasRange()) {
        MsgTargetRange.PrintExpr(target);
        return 0;
    }
    return 1;
}

int CSParseContext::CheckAggregateTargetElements(CSAggregateExpr *target, int variable)
{
    // In the string form no element carries a choice, and values are read with GetExprAt.
    const bool stringForm = target->IsString();
    for (int i = 0; i < target->GetSize(); ++i) {
        const CSAggElement *element = stringForm ? nullptr : target->GetAt(i);
        const CSExpr *choice = element ? element->GetChoice() : nullptr;
        // Each element must have a static choice, be a locally static name rather than a nested
        // aggregate, pass the plain target checks, and not overlap an earlier element; the first
        // failure returns 0.
        if (choice && !IsElementSelector(choice) && !choice->IsLocallyStatic()) {
            MsgTargetChoiceNotStatic.PrintExpr(choice);
            return 0;
        }
        CSExpr *value = element ? element->GetExpr() : target->GetExprAt(i);
        if (value->IsAggregate()) {
            MsgTargetNested.PrintExpr(value);
            return 0;
        }
        if (!value->IsLocallyStaticName()) {
            MsgTargetElementNotName.PrintExpr(value, CSExprText(value).c_str());
            return 0;
        }
        if (!CheckAssignmentTarget(value, variable))
            return 0;
        // LRM 93 8.4, 8.5: an object or element is the target of one association only.
        for (int j = 0; j < i; ++j) {
            // Every earlier element is compared with this one, so (a, a(1)) and (a(1 to 2), a(2))
            // are both reported.
            const CSExpr *earlier = stringForm ? target->GetExprAt(j) : target->GetAt(j)->GetExpr();
            if (NamesOverlap(earlier, value)) {
                MsgTargetTwice.PrintExpr(value, CSExprText(value).c_str());
                return 0;
            }
        }
    }
    return 1;
}

int CSParseContext::CheckAggregateTarget(CSAggregateExpr *target, CSTypeArray &candidates,
                                         CSExpr *value, int variable)
{
    if (!CheckAggregateTargetForm(target) || !CheckAggregateTargetElements(target, variable))
        return 0;
    // LRM 93 8.4, 8.5: the type of an aggregate target comes from the context without the
    // aggregate itself, i.e. from the value; the target's elements then have to fit it. With
    // no value (null transactions only) the target alone is left to decide. An aggregate or
    // a string literal has no type of its own to give (LRM 93 7.3.1, 7.3.2).
    if (value && (value->IsAggregate() || value->IsStringLiteral())) {
        MsgTargetValueUntyped.PrintExpr(value);
        return 0;
    }
    // Walking from the top lets RemoveAt drop a candidate without skipping one not yet visited.
    for (int i = candidates.GetUpperBound(); i >= 0; --i) {
        CSType *type = candidates.GetAt(i);
        // With a value, its type filters the candidates; without one, as with null transactions
        // only, the target alone does.
        if (value ? !CSFunctionCall::MatchType(type, value, 0) : !target->Match(type, 0))
            candidates.RemoveAt(i);
    }
    // The one type left by the value must also fit the target; otherwise the list is cleared and
    // the target reported as matching no type.
    if (candidates.GetSize() == 1 && value && !target->Match(candidates.GetAt(0), 0))
        candidates.RemoveAll();
    if (candidates.GetSize() == 1) {
        // The second argument 1 commits the match, giving the target, and the value if any, the
        // chosen type.
        target->Match(candidates.GetAt(0), 1);
        if (value)
            CSFunctionCall::MatchType(candidates.GetAt(0), value, 1);
        return 1;
    }
    if (candidates.GetSize() > 1)
        MsgTargetAmbiguous.PrintExpr(target, JoinedTypeNames(candidates).c_str());
    else
        MsgTargetNoType.PrintExpr(target);
    return 0;
}

void CSParseContext::FinalizeVariableAssignment(CSVariableAssignment *statement)
{
    CSExpr *value = statement->GetValue();
    CSExpr *target = statement->GetTarget();
    if (!value || !target)
        return;
    if (target->IsAggregate()) {
        FinalizeAggregateVariableAssignment(statement);
        return;
    }
    // The target is finalized first and without an expected type, so its own type then sets what
    // the value must be.
    FinalizeExpression(target, nullptr, 0, 0);
    // SetTarget stores the pointer FinalizeExpression may have replaced.
    statement->SetTarget(target, 0);
    if (!target || target->IsBad() || !CheckAssignmentTarget(target, 1))
        return;
    CSExpr::EVALStatic(target);
    statement->SetTarget(target, 0);
    FinalizeExpression(value, target->GetType(), 1, 1);
    statement->SetValue(value, 0);
    if (value && !value->IsBad() && !SameBaseType(value, target->GetType()))
        MsgRhsType.PrintExpr(value, target->GetType()->GetNameStr());
}

void CSParseContext::FinalizeAggregateVariableAssignment(CSVariableAssignment *statement)
{
    CSExpr *target = statement->GetTarget();
    CSExpr *value = statement->GetValue();
    // The form is checked before finalizing, so an OTHERS or range choice is reported before the
    // elements are resolved.
    if (!CheckAggregateTargetForm(static_cast<CSAggregateExpr *>(target))) {
        target->MakeBad();
        return;
    }
    FinalizeExpression(target, nullptr, 0, 0);
    statement->SetTarget(target, 0);
    if (!target || target->IsBad() || !target->IsAggregate())
        return;
    CSTypeArray candidates;
    GatherCompositeTypes(candidates);
    // The value is finalized without an expected type so its own type can pick the target's among
    // the candidates.
    FinalizeExpression(value, nullptr, 0, 1);
    statement->SetValue(value, 0);
    auto *aggregate = static_cast<CSAggregateExpr *>(target);
    if (!value || value->IsBad()) {
        // The value was reported: its type cannot choose the target's, so only the
        // elements are checked.
        CheckAggregateTargetElements(aggregate, 1);
        return;
    }
    if (!CheckAggregateTarget(aggregate, candidates, value, 1)) {
        target->MakeBad();
        return;
    }
    if (!SameBaseType(value, target->GetType())) {
        MsgRhsType.PrintExpr(value, target->GetType()->GetNameStr());
        return;
    }
    CSExpr::EVALStatic(target);
    statement->SetTarget(target, 0);
    CSExpr::EVALStatic(value);
    statement->SetValue(value, 0);
}

int CSParseContext::FinalizeWaveElements(CSExprArray *waveform, const CSType *type, int skip,
                                         int stopAtError, int &nullCount)
{
    // skip is the index of an element finalized already; -1 finalizes every element.
    const int size = waveform ? waveform->GetSize() : 0;
    for (int i = 0; i < size; ++i) {
        auto *element = static_cast<CSWaveExpr *>(waveform->GetAt(i));
        CSExpr *value = element->GetWave();
        // A null transaction takes the target's type and is counted before the skip check, so
        // every null element is counted.
        if (value->IsNullExpr()) {
            value->SetType(type);
            ++nullCount;
            continue;
        }
        if (i == skip)
            continue;
        FinalizeExpression(value, type, 1, 1);
        element->ReplaceWave(value);
        if (!value || value->IsBad()) {
            // With stopAtError set, the first bad or mismatched element ends the loop and 0 tells
            // the caller to stop.
            if (stopAtError)
                return 0;
            continue;
        }
        if (!SameBaseType(value, type)) {
            MsgRhsType.PrintExpr(value, type->GetNameStr());
            if (stopAtError)
                return 0;
        }
    }
    return 1;
}

namespace {

// LRM 93 8.4.1: a null waveform element's target must be a guarded signal. A signal
// reached through an alias is left to what it aliases, a signal parameter to its actual.
void CheckNullTarget(const CSExpr *target)
{
    const auto *aggregate =
        target->IsAggregate() ? static_cast<const CSAggregateExpr *>(target) : nullptr;
    // A single target runs the loop once with i = 0; an aggregate is walked from its last element,
    // and only the first unguarded signal found is reported.
    for (int i = aggregate ? aggregate->GetSize() - 1 : 0; i >= 0; --i) {
        const CSExpr *element = aggregate ? aggregate->GetExprAt(i) : target;
        const auto *signal = dynamic_cast<const CSSignal *>(SignalOfName(element));
        if (signal && !signal->IsSubprogParam() && signal->GetGuardKind() == CSGuardNone) {
            MsgNullNotGuarded.PrintExpr(element, signal->GetNameStr());
            return;
        }
    }
}

} // namespace

void CSParseContext::FinalizeSignalAssignment(CSSignalAssignment *statement)
{
    CSExpr *target = statement->GetTarget();
    CSExprArray *waveform = statement->GetWaveform();
    // A null waveform stands for UNAFFECTED: it is reported, and the target is still checked.
    if (!waveform)
        ReportAtScanner(MsgUnaffected);
    if (!target)
        return;
    int nullCount = 0;
    if (target->IsAggregate()) {
        if (!FinalizeAggregateSignalTarget(statement, nullCount))
            return;
        // The target may have been replaced while finalizing, so it is read again from the
        // statement.
        target = statement->GetTarget();
    } else {
        FinalizeExpression(target, nullptr, 0, 0);
        statement->SetTarget(target, 0);
        if (!target || target->IsBad())
            return;
        if (!CheckAssignmentTarget(target, 0)) {
            target->MakeBad();
            return;
        }
        CSExpr::EVALStatic(target);
        statement->SetTarget(target, 0);
        // Here every waveform element is finalized and errors do not stop the loop, so each is
        // reported.
        FinalizeWaveElements(waveform, target->GetType(), -1, 0, nullCount);
    }
    CheckWaveformOrder(waveform);
    if (nullCount)
        CheckNullTarget(target);
    // InPassiveStatementPart holds in an entity unit outside any subprogram, so a process there
    // assigning a signal is reported.
    if (InPassiveStatementPart() && m_process)
        MsgPassiveAssignment.PrintExpr(target, CSExprText(target).c_str());
    // Drivers are recorded only inside a process; a null transaction marks the driver as one that
    // can be switched off.
    if (m_process)
        AddProcessDrivers(target, m_process, nullCount ? 1 : 0);
}

int CSParseContext::FinalizeAggregateSignalTarget(CSSignalAssignment *statement, int &nullCount)
{
    CSExpr *target = statement->GetTarget();
    if (!CheckAggregateTargetForm(static_cast<CSAggregateExpr *>(target))) {
        target->MakeBad();
        return 0;
    }
    FinalizeExpression(target, nullptr, 0, 0);
    statement->SetTarget(target, 0);
    if (!target || target->IsBad() || !target->IsAggregate())
        return 0;
    CSTypeArray candidates;
    GatherCompositeTypes(candidates);
    // The first element that is not a null transaction decides the type with the target.
    CSExprArray *waveform = statement->GetWaveform();
    CSWaveExpr *chosen = nullptr;
    int chosenIndex = -1;
    // The first element that is not a null transaction is chosen; when every element is null, rhs
    // stays null and the target alone decides the type.
    for (int i = 0; waveform && i < waveform->GetSize() && !chosen; ++i) {
        auto *element = static_cast<CSWaveExpr *>(waveform->GetAt(i));
        if (!element->GetWave()->IsNullExpr()) {
            chosen = element;
            chosenIndex = i;
        }
    }
    CSExpr *rhs = nullptr;
    if (chosen) {
        rhs = chosen->GetWave();
        // The chosen value is finalized without an expected type so its own type can choose the
        // target's.
        FinalizeExpression(rhs, nullptr, 0, 1);
        chosen->ReplaceWave(rhs);
        if (!rhs || rhs->IsBad()) {
            target->MakeBad();
            return 0;
        }
    }
    if (!CheckAggregateTarget(static_cast<CSAggregateExpr *>(target), candidates, rhs, 0)) {
        target->MakeBad();
        return 0;
    }
    const CSType *type = target->GetType();
    if (rhs) {
        if (!SameBaseType(rhs, type)) {
            MsgRhsType.PrintExpr(rhs, type->GetNameStr());
            return 0;
        }
        CSExpr::EVALStatic(rhs);
        chosen->ReplaceWave(rhs);
    }
    // The chosen index is skipped, as its value was finalized and evaluated above.
    if (!FinalizeWaveElements(waveform, type, chosenIndex, 1, nullCount))
        return 0;
    CSExpr::EVALStatic(target);
    statement->SetTarget(target, 0);
    return 1;
}

void CSParseContext::AddProcessDrivers(CSExpr *target, CSProcess *process, int nullTransaction)
{
    // The scanner walks the target in driver mode, recording each signal it names as driven by the
    // process, with the null flag and m_nonZeroDelaySeen.
    CSSignalAssignAttrs attrs(process, nullTransaction, m_nonZeroDelaySeen);
    CSSignalAttrScanner scanner(CSScanDriver, &attrs);
    target->Iterate(&scanner);
}

void CSParseContext::CheckWaveformOrder(const CSExprArray *waveform)
{
    // MisorderedWaveIndex returns a negative index when the delays are in order; otherwise the
    // misordered element gets the message.
    const int index = MisorderedWaveIndex(waveform);
    if (index >= 0)
        MsgWaveOrder.PrintExpr(waveform->GetAt(index));
}

CSStatement *CSParseContext::MakeBadAssignmentStmt(CSExpr *target)
{
    // With no target to point at, the message goes to the scanner's position; either way the
    // target is freed and a NULL statement keeps the parse going.
    if (target)
        MsgBadAssignOperator.PrintExpr(target);
    else
        ReportAtScanner(MsgBadAssignOperator);
    delete target;
    return new CSNullStmt;
}

// ----------------------------------------------------------------------------------- WAIT

void CSParseContext::SetImplicitWaitSensitivity(CSWaitStmt *statement, CSExpr *condition)
{
    if (!condition || condition->IsBad())
        return;
    auto *signals = new CSExprArray;
    // The signals the condition reads become the statement's sensitivity; an empty list is freed
    // rather than attached.
    condition->ExtractSensitivity(signals);
    if (signals->GetSize())
        statement->SetSensitivity(signals);
    else
        delete signals;
}

void CSParseContext::NoteWaitStatement(CSWaitStmt *)
{
    NoteWait(nullptr);
}

void CSParseContext::NoteWait(const CSFunctionCall *waitingCall)
{
    // A non-null call means the wait comes from calling a procedure that waits, and the message
    // then names that procedure.
    const CSProcedureName *callee = waitingCall ? waitingCall->GetSubprogramName() : nullptr;
    if (m_subprogramStack.GetSize() == 0) {
        // Without process either: the body of a subprogram whose specification could not
        // be made.
        if (!m_process)
            return;
        if (m_process->HasSensitivity() && callee)
            MsgWaitingCallWithSensitivity.PrintExpr(waitingCall, callee->GetNameStr());
        else if (m_process->HasSensitivity())
            ReportAtScanner(MsgWaitWithSensitivity);
        // The process is marked as waiting even after a report.
        m_process->MakeProcessWaitFlag();
        return;
    }
    auto *subprogram =
        static_cast<CSProcedureName *>(m_subprogramStack.GetAt(m_subprogramStack.GetUpperBound()));
    if (subprogram->IsFunctionName() && callee)
        MsgWaitingCallInFunction.PrintExpr(waitingCall, callee->GetNameStr());
    else if (subprogram->IsFunctionName())
        ReportAtScanner(MsgWaitInFunction);
    // The innermost open subprogram is marked as waiting, for a function too after its report.
    subprogram->HasWait(1);
}

void CSParseContext::ReportPendingWait(const PendingCall &pending)
{
    // Only the rule kWaitInFunction selects the function message; any other rule selects the
    // sensitivity-list one.
    const CSError &message = pending.rule == PendingCall::kWaitInFunction
                                 ? MsgWaitingCallInFunction
                                 : MsgWaitingCallWithSensitivity;
    // An empty file name is passed on as null.
    message.PrintSourceL(pending.file.empty() ? nullptr : pending.file.c_str(), pending.line,
                         pending.callee->GetNameStr());
}

void CSParseContext::ReportNotSupported(const char *what)
{
    ReportAtScanner(MsgNotSupported, what);
}
