// Concurrent statements of the parse context: sensitivity lists, processes and their labels,
// concurrent signal assignments and assertions turned into their equivalent processes, guarded
// assignments, the GUARD signal of a block and the static checks of generates.
#include <cstdio>
#include <cstring>

#include "Common/CSError.h"
#include "Common/CSStringHash.h"
#include "Expressions/CSAggElement.h"
#include "Expressions/CSAggregateExpr.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSNameExpr.h"
#include "Expressions/CSPrefixedExpr.h"
#include "Expressions/CSSignalAttrScanner.h"
#include "Expressions/CSWaveExpr.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlStmt/CSIfStmt.h"
#include "VhdlStmt/CSProcess.h"
#include "VhdlStmt/CSReportStmt.h"
#include "VhdlStmt/CSReturnStmt.h"
#include "VhdlStmt/CSSignalAssignment.h"
#include "VhdlStmt/CSWaitStmt.h"
#include "VhdlTypes/CSLabelName.h"
#include "VhdlTypes/CSSignal.h"
#include "VhdlTypes/CSType.h"
#include "Zorak/CSParseContext.h"
#include "Zorak/CSParserEngine.h"
#include "Zorak/CSStmtChecks.h"

namespace {

// Reported by CheckPostponedEnd when END ... POSTPONED closes a statement that did not open with
// POSTPONED.
const CSError MsgPostponedEnd(CSErr_Error, "CSVHDL0156",
                              "Keyword POSTPONED used at the end of statement for a "
                              "non-postponed statement");
const CSError MsgSensitivityNotStatic(CSErr_Error, "CSVHDL0157",
                                      "'%s' in sensitivity list is not a static name");
const CSError MsgSensitivityNotSignal(CSErr_Error, "CSVHDL0158",
                                      "'%s' in sensitivity list is not a SIGNAL");
// A warning, not an error: the process is still built and kept.
const CSError MsgProcessNeverWaits(CSErr_Warning, "CSVHDL0161",
                                   "PROCESS with no sensitivity list or WAIT statements. May "
                                   "loop infinitely");
const CSError MsgBadConcurrentAssignment(CSErr_Error, "CSVHDL0162",
                                         "Bad concurrent assignment statement");
const CSError MsgMixedGuarded(CSErr_Error, "CSVHDL0163",
                              "Target of an assignment has both GUARDED and un-GUARDED signals. "
                              "Not supported");
const CSError MsgGuardedOptionMissing(CSErr_Error, "CSVHDL0164",
                                      "You MUST use the GUARDED option in an assignement to a "
                                      "guarded signal");
const CSError MsgNoGuard(CSErr_Error, "CSVHDL0165",
                         "Assignment is not under a GUARD'ed block. Can't find signal 'GUARD' "
                         "of type BOOLEAN");
const CSError MsgGuardNotBoolean(CSErr_Error, "CSVHDL0194",
                                 "The GUARD expression must be of BOOLEAN type");
const CSError MsgGenerateNotStatic(CSErr_Error, "CSVHDL0208",
                                   "Range/Condition of a %s GENERATE statement must be static");

// How many of the signals a concurrent assignment's target names are guarded, and how many
// are not: the elements of an aggregate, or the target itself.
struct TargetSignals {
    // Counts signals whose guard kind is anything but CSGuardNone; plain counts the rest, and
    // elements that name no signal count in neither.
    int guarded = 0;
    int plain = 0;

    void Count(const CSExpr *element)
    {
        // SignalOfName gives null for anything that is not a signal name, so such an element is
        // skipped and Any() can stay zero.
        if (const CSSignal *signal = SignalOfName(element))
            ++(signal->GetGuardKind() != CSGuardNone ? guarded : plain);
    }
    explicit TargetSignals(const CSExpr *target)
    {
        if (!target->IsAggregate()) {
            Count(target);
            return;
        }
        const auto *aggregate = static_cast<const CSAggregateExpr *>(target);
        // A string aggregate starts the index at -1, so none of its characters is counted and
        // Any() stays zero, which the caller refuses as a bad assignment; other aggregates are
        // walked from last element to first.
        for (int i = aggregate->IsString() ? -1 : aggregate->GetSize() - 1; i >= 0; --i)
            Count(aggregate->GetAt(i)->GetExpr());
    }
    int Any() const { return guarded + plain; }
};

// Spelling under which DeclareGuardSignal declares a block's GUARD signal and
// MakeConcurrentAssignmentProcess looks it up, so both must use this one name.
const char kGuardName[] = "guard";

// Of the base type BOOLEAN; any type when the STANDARD in use publishes none.
bool IsBoolean(const CSType *type)
{
    // Without a published BOOLEAN every type passes, a null type included; otherwise a null type
    // fails.
    if (!CSSymTable::BooleanType)
        return true;
    return type && type->GetBaseType() == CSSymTable::BooleanType->GetBaseType();
}

} // namespace

// A plain name gives its own object and a prefixed name gives the object of its prefix; any other
// expression hands a null object to CSSignalOf.
CSSignal *SignalOfName(const CSExpr *expr)
{
    CSName *object = nullptr;
    if (expr->IsNameExpr())
        object = static_cast<const CSNameExpr *>(expr)->GetValue();
    else if (expr->IsPrefixedExpr())
        object = static_cast<const CSPrefixedExpr *>(expr)->GetPrefixName();
    return CSSignalOf(object);
}

// ------------------------------------------------------------------------ sensitivity

CSExprArray *CSParseContext::AddSensitivityName(CSExprArray *list, CSExpr *name)
{
    // The null and bad checks come after finalizing, so whatever FinalizeExpression leaves in name
    // is what is judged.
    FinalizeExpression(name, nullptr, 1, 1);
    // Every refused name is deleted here and the list comes back unchanged, possibly still null;
    // only accepted names end up owned by the list.
    if (!name || name->IsBad()) {
        delete name;
        return list;
    }
    if (!name->IsGloballyStaticName()) {
        MsgSensitivityNotStatic.PrintExpr(name, CSExprText(name).c_str());
        delete name;
        return list;
    }
    if (!SignalOfName(name)) {
        MsgSensitivityNotSignal.PrintExpr(name, CSExprText(name).c_str());
        delete name;
        return list;
    }
    // The list is made on the first accepted name, so a list whose names were all refused stays
    // null.
    if (!list)
        list = new CSExprArray;
    list->Add(name);
    return list;
}

// Collects the signals read by the concurrent statement being built;
// MakeConcurrentAssignmentProcess hands it to the process and nulls the member, so the next
// statement starts a fresh list.
CSExprArray *CSParseContext::PendingSensitivity()
{
    if (!m_pendingSensitivity)
        m_pendingSensitivity = new CSExprArray;
    return m_pendingSensitivity;
}

// Deletes the list together with the expressions it holds; used when a statement is abandoned.
void CSParseContext::ClearPendingSensitivity()
{
    delete m_pendingSensitivity;
    m_pendingSensitivity = nullptr;
}

// --------------------------------------------------------------------------- processes

void CSParseContext::CheckProcessHasWait(const CSProcess *process)
{
    if (!process->HasSensitivity() && !process->DoesProcessWait())
        ReportAtScanner(MsgProcessNeverWaits);
}

// Gives 1 only when both the opening and the END say POSTPONED. Example: (1,0) gives 0, (0,1)
// reports and gives 0, (1,1) gives 1.
int CSParseContext::CheckPostponedEnd(int postponed, int endPostponed)
{
    if (endPostponed && !postponed) {
        ReportAtScanner(MsgPostponedEnd);
        return 0;
    }
    return postponed && endPostponed;
}

// Records the END label and END POSTPONED of the statement just closed; EndLabelledStatement
// consumes and resets them.
void CSParseContext::SetClosedEnd(const char *label, int postponed)
{
    m_closedEndLabel = label;
    m_closedEndPostponed = postponed;
}

CSStatement *CSParseContext::EndLabelledStatement(CSStatement *statement)
{
    if (statement) {
        const CSLabelName *label = statement->GetLabel();
        CheckEndLabel("Statement", label ? label->GetNameStr() : nullptr, m_closedEndLabel);
        CheckPostponedEnd(statement->IsPostponed(), m_closedEndPostponed);
        // A process written as such is named after its line, so that elaboration and the
        // simulator can show it; equivalent processes of concurrent statements are not.
        if (!label && statement->IsAProcess() && !statement->IsImplicitProcess()) {
            const int line = statement->GetLineNo();
            char text[64];
            std::snprintf(text, sizeof text, "__proc%d_", line);
            for (int k = 1; CSCurrentScope->IsSymbolDefined(text, -1, 0); ++k)
                std::snprintf(text, sizeof text, "__proc%dx%d_", k, line);
            CSLabelName *implicit = DeclareLabel(CSStringHash::Get(text));
            implicit->SetLineNo(line);
            statement->SetLabel(implicit);
        }
    }
    // Reset even for a null statement, so a stale END label cannot be checked against the next
    // statement.
    SetClosedEnd(nullptr, 0);
    return statement;
}

// ------------------------------------------------------------- concurrent assignments

CSStatement *CSParseContext::MakeSignalAssignment(CSExpr *target, CSExprArray *waveform,
                                                  CSExpr *delay, int transport)
{
    // With no waveform only the target is checked, on a copy freed at once, and a null statement
    // stands in; the caller's target is never taken over.
    if (!waveform) {
        if (target && !target->IsBad()) {
            CSExpr *checked = target->Dup();
            FinalizeExpression(checked, nullptr, 0, 0);
            if (checked && !checked->IsBad())
                CheckAssignmentTarget(checked, 0);
            delete checked;
        }
        return new CSNullStmt;
    }
    // The assignment gets a copy of the target, so the caller still owns the original. TRANSPORT
    // wins over a reject delay, which is also copied.
    auto *assignment = new CSSignalAssignment(target ? target->Dup() : nullptr, waveform);
    if (transport)
        assignment->SetDelayMechanism(CSDelayTransport);
    else if (delay)
        assignment->SetRejectExpr(delay->Dup());
    // Makes sure the pending list exists, because the loop below writes into the member directly.
    PendingSensitivity();
    FinalizeSignalAssignment(assignment);
    // Each waveform element adds the signals it reads, last to first, so the equivalent process
    // wakes on them.
    for (int i = waveform->GetUpperBound(); i >= 0; --i)
        waveform->GetAt(i)->ExtractSensitivity(m_pendingSensitivity);
    return assignment;
}

// One "waveform WHEN condition" becomes one if-part, and the condition's signals also join the
// pending sensitivity; a null condition yields an unconditional part, the form the disconnect
// branch uses as its ELSE.
CSStatementArray *CSParseContext::AddConditionalWaveform(CSStatementArray *parts,
                                                         CSExprArray *waveform, CSExpr *condition,
                                                         CSExpr *target, CSExpr *delay,
                                                         int transport)
{
    CSStatement *assignment = MakeSignalAssignment(target, waveform, delay, transport);
    condition = FinalizeCondition(condition);
    if (condition && !condition->IsBad())
        condition->ExtractSensitivity(PendingSensitivity());
    auto *part = new CSIfPart(condition, new CSStatementArray(assignment));
    if (!parts)
        parts = new CSStatementArray;
    parts->Add(part);
    return parts;
}

CSProcess *CSParseContext::MakeConcurrentAssignmentProcess(CSExpr *target, CSStatement *statement,
                                                           int guarded, CSExpr *delay,
                                                           int transport)
{
    CSExpr *checked = nullptr;
    // Nothing is made: the statement goes, and so do the signals it read.
    auto giveUp = [&]() -> CSProcess * {
        delete checked;
        CSStatement::DeleteDropped(statement);
        ClearPendingSensitivity();
        return nullptr;
    };
    if (!target || target->IsBad() || !statement)
        return giveUp();
    // Checks and driver creation use this finalized copy, deleted at the end; the caller's target
    // is only ever duplicated.
    checked = target->Dup();
    FinalizeExpression(checked, nullptr, 0, 0);
    if (!checked || checked->IsBad())
        return giveUp();
    const TargetSignals signals(checked);
    const CSError *refusal = nullptr;
    // Refusals are tried in order: no signal at all, then guarded mixed with plain, then guarded
    // signals without the GUARDED option. Example: aggregate (g, p) with only g guarded gives
    // guarded=1, plain=1 and so MsgMixedGuarded; a plain target with GUARDED passes.
    if (!signals.Any())
        refusal = &MsgBadConcurrentAssignment;
    else if (signals.guarded && signals.plain)
        refusal = &MsgMixedGuarded;
    else if (signals.guarded && !guarded)
        refusal = &MsgGuardedOptionMissing;
    if (refusal) {
        refusal->PrintExpr(checked);
        return giveUp();
    }
    const bool guardedTarget = signals.guarded != 0;
    if (guarded) {
        // GUARDED needs a signal named guard of BOOLEAN type visible from the current scope, as
        // DeclareGuardSignal makes for a guarded block.
        CSLookupResult found = CSCurrentScope->Lookup(kGuardName, 1);
        auto *guard = dynamic_cast<CSSignal *>(found.Get());
        if (!guard || !IsBoolean(guard->GetType())) {
            MsgNoGuard.PrintExpr(checked);
            return giveUp();
        }
        // Builds IF guard THEN statement; a guarded target also gets ELSE target <= NULL with the
        // same delay mechanism. The if-part holds a copy of the condition while the original joins
        // the sensitivity, so the process wakes when GUARD changes.
        auto *parts = new CSStatementArray;
        auto *condition = new CSNameExpr(guard);
        parts->Add(new CSIfPart(condition->Dup(), new CSStatementArray(statement)));
        if (guardedTarget) {
            auto *disconnect = new CSSignalAssignment(target->Dup(), new CSExprArray);
            disconnect->GetWaveform()->Add(new CSWaveExpr(new CSNullExpr, nullptr));
            if (transport)
                disconnect->SetDelayMechanism(CSDelayTransport);
            else if (delay)
                disconnect->SetRejectExpr(delay->Dup());
            FinalizeSignalAssignment(disconnect);
            parts->Add(new CSIfPart(nullptr, new CSStatementArray(disconnect)));
        }
        statement = new CSIfStmt(parts);
        PendingSensitivity()->Add(condition);
    }
    // The pending list passes to the process and the member is nulled, so a later
    // ClearPendingSensitivity cannot delete the process's list.
    CSExprArray *sensitivity = PendingSensitivity();
    m_pendingSensitivity = nullptr;
    CSSignalAttrScanner scanner(CSScanSensitive, nullptr);
    scanner.ScanExprArray(sensitivity);
    auto *process = new CSProcess(sensitivity, new CSStatementArray(statement));
    process->MakeImplicitProcess();
    // Drivers are guarded only when the option and a guarded target meet; a plain target written
    // with GUARDED gets plain drivers.
    AddProcessDrivers(checked, process, guarded && guardedTarget ? 1 : 0);
    delete checked;
    return process;
}

// The assertion first, then a wait: the signals its condition reads become the sensitivity list.
CSProcess *CSParseContext::MakeAssertionProcess(CSAssertStmt *assertion)
{
    auto *sensitivity = new CSExprArray;
    if (CSExpr *condition = assertion->GetCondition(); condition && !condition->IsBad())
        condition->ExtractSensitivity(sensitivity);
    auto *body = new CSStatementArray(assertion);
    if (sensitivity->GetSize() == 0) {
        // Nothing to wake it: the assertion runs once, then the process waits for ever.
        body->Add(new CSWaitStmt(nullptr));
        delete sensitivity;
        sensitivity = nullptr;
    } else {
        CSSignalAttrScanner scanner(CSScanSensitive, nullptr);
        scanner.ScanExprArray(sensitivity);
    }
    auto *process = new CSProcess(sensitivity, body);
    process->MakeImplicitProcess();
    return process;
}

// ---------------------------------------------------------------- blocks and generates

CSExpr *CSParseContext::DeclareGuardSignal(CSExpr *guard)
{
    // A block with no guard expression declares no GUARD signal.
    if (!guard)
        return nullptr;
    // Checks the expression against BOOLEAN, reporting MsgGuardNotBoolean otherwise; guard may
    // come back null, hence the test before copying it.
    FinalizeTypedExpr(guard, CSSymTable::BooleanType, MsgGuardNotBoolean);
    // The signal is added to the current scope, where MakeConcurrentAssignmentProcess finds it,
    // and remembered in m_guardSignals; its default value is a copy, and the caller keeps the
    // returned expression.
    auto *signal =
        new CSSignal(CSStringHash::Get(kGuardName), CSSymTable::BooleanType, CSGuardNone);
    signal->SetDefaultValue(guard ? guard->Dup() : nullptr);
    CSCurrentScope->Add(signal);
    m_guardSignals.insert(signal);
    return guard;
}

void CSParseContext::CheckGenerateStatic(const CSExpr *expr, const char *word)
{
    // Null or already bad expressions are skipped so no second report piles on; word fills the %s
    // naming the kind of generate.
    if (!expr || expr->IsBad() || expr->IsGloballyStatic())
        return;
    MsgGenerateNotStatic.PrintExpr(expr, word);
}
