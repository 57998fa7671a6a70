// The grammar's actions of sequential and concurrent statements: each builds its statement
// object and hands the checks to the parse context.
#include "Zorak/CSStmtActions.h"

#include "Expressions/CSLiteral.h"
#include "Expressions/CSWaveExpr.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlBase/CSSymTable.h"
#include "VhdlStmt/CSBlockStmt.h"
#include "VhdlStmt/CSCaseStmt.h"
#include "VhdlStmt/CSForGenerate.h"
#include "VhdlStmt/CSIfStmt.h"
#include "VhdlStmt/CSLoopStmt.h"
#include "VhdlStmt/CSProcess.h"
#include "VhdlStmt/CSReportStmt.h"
#include "VhdlStmt/CSReturnStmt.h"
#include "VhdlStmt/CSSignalAssignment.h"
#include "VhdlStmt/CSWaitStmt.h"
#include "VhdlTypes/CSConstant.h"
#include "VhdlTypes/CSLabelName.h"
#include "Zorak/CSParseContext.h"

// The target of the concurrent conditional or selected assignment being parsed;
// BeginConditionalAssignment sets it, each waveform's assignment is built from it, and
// EndConditionalAssignment deletes it and sets it back to null.
CSExpr *PendingTarget = nullptr;
// The delay of that assignment, read through IsTransport and RejectTime for each waveform;
// EndConditionalAssignment frees it and resets it to the value-initialised state, which is null in
// every member.
CSParseValue PendingDelay{};
int GuardedOption = 0;
int ExpressionWritten = 0;
// The block statement whose parts are being parsed, set by BeginBlock and cleared by EndBlock.
CSBlockStmt *CurrentBlock = nullptr;
CSLabelName *CurrentConcurrentLabel = nullptr;

// Deletes the reject-time expression of a delay value; EndConditionalAssignment calls it once the
// assignment's process has been built.
void FreeDelay(CSParseValue delay)
{
    delete RejectTime(delay);
}

// Each append also drops the parse context's pending label. The list is made on the first call
// even when the statement is null, so AppendStatement(nullptr, nullptr) gives an empty list rather
// than null.
CSStatementArray *AppendStatement(CSStatementArray *list, CSStatement *statement)
{
    TheParseContext.ForgetPendingLabel();
    if (!list)
        list = new CSStatementArray;
    if (statement)
        list->Add(statement);
    return list;
}

// Returns the statement in every case so calls can be chained; a null label leaves it unlabelled.
CSStatement *LabelStatement(CSStatement *statement, CSLabelName *label)
{
    if (statement && label)
        statement->SetLabel(label);
    return statement;
}

// ------------------------------------------------------------------ sequential statements

CSStatement *BeginAssertion()
{
    // The Begin and End actions pair up: the statement is built empty and opened in the parse
    // context before its parts are parsed, then the End action closes it and fills in the parts.
    auto *assertion = new CSAssertStmt(nullptr, nullptr, nullptr);
    TheParseContext.OpenStatement(assertion);
    return assertion;
}

CSStatement *EndAssertion(CSStatement *assertion, CSExpr *condition, CSExpr *report,
                          CSExpr *severity)
{
    TheParseContext.CloseStatement(assertion);
    auto *statement = static_cast<CSAssertStmt *>(assertion);
    statement->SetCondition(condition);
    // Report and severity are set only when written, so a missing one keeps what the constructor
    // was given.
    if (report)
        statement->SetReportExpr(report);
    if (severity)
        statement->SetSeverityExpr(severity);
    return statement;
}

CSStatement *MakeReportStatement(CSLabelName *label, CSExpr *report, CSExpr *severity)
{
    auto *statement = new CSReportStmt(nullptr, nullptr);
    // Unlike the assertion, the report expression goes through FinalizeReportExpr before it is
    // stored.
    statement->SetReportExpr(TheParseContext.FinalizeReportExpr(report));
    if (severity)
        statement->SetSeverityExpr(severity);
    return LabelStatement(statement, label);
}

CSStatement *BeginCase(CSLabelName *label)
{
    auto *statement = new CSCaseStmt(nullptr, nullptr);
    // The label is attached before OpenStatement, so the statement is labelled while its inner
    // statements are parsed.
    LabelStatement(statement, label);
    TheParseContext.OpenStatement(statement);
    return statement;
}

CSStatement *EndCase(CSStatement *statement, CSExpr *selector, CSStatementArray *alternatives,
                     const char *endLabel)
{
    TheParseContext.CloseStatement(statement);
    auto *caseStatement = static_cast<CSCaseStmt *>(statement);
    // The selector and alternatives must both be in place before CheckCaseChoices, which checks
    // the choices against them.
    caseStatement->SetCaseExpr(selector, 0);
    caseStatement->SetStatements(alternatives);
    TheParseContext.CheckCaseChoices(caseStatement);
    TheParseContext.CheckStatementEndLabel(statement, endLabel);
    return statement;
}

namespace {

// A choice list of OTHERS is no choice list.
CSExprArray *ChoicesOrOthers(CSExprArray *choices)
{
    // An empty list, or one whose first element is null, is deleted and becomes null. For example,
    // WHEN OTHERS gives an alternative with no choices.
    if (choices && (choices->GetSize() == 0 || !choices->GetAt(0))) {
        delete choices;
        return nullptr;
    }
    return choices;
}

} // namespace

CSStatement *MakeCaseAlternative(CSExprArray *choices, CSStatementArray *statements)
{
    // Builds the alternative whole, without opening it; MakeSelectedAlternative uses this form.
    return new CSWhenPart(ChoicesOrOthers(choices), statements);
}

CSStatement *BeginCaseAlternative()
{
    auto *alternative = new CSWhenPart(nullptr, nullptr);
    TheParseContext.OpenStatement(alternative);
    return alternative;
}

CSStatement *EndCaseAlternative(CSStatement *alternative, CSExprArray *choices,
                                CSStatementArray *statements)
{
    TheParseContext.CloseStatement(alternative);
    auto *part = static_cast<CSWhenPart *>(alternative);
    part->SetChoices(ChoicesOrOthers(choices));
    part->SetStatements(statements);
    return part;
}

CSStatement *BeginIf(CSLabelName *label)
{
    auto *statement = new CSIfStmt(nullptr);
    LabelStatement(statement, label);
    TheParseContext.OpenStatement(statement);
    return statement;
}

namespace {

CSIfPart *MakeIfPart(CSExpr *condition, CSStatementArray *statements)
{
    auto *part = new CSIfPart(condition, statements);
    // The part takes its source line from the condition; the final part has no condition and so
    // gets no line.
    if (condition)
        part->SetSourceLine(condition);
    return part;
}

} // namespace

CSStatement *EndIf(CSStatement *statement, CSExpr *condition, CSStatementArray *thenStatements,
                   CSStatementArray *elsifs, CSStatementArray *elseStatements, const char *endLabel)
{
    TheParseContext.CloseStatement(statement);
    // The IF part comes first, then the ELSIF parts, then a condition-less final part. For
    // example, IF a ... ELSIF b ... END IF gives three parts: a, b, and one with a null condition
    // and null statements.
    auto *parts = new CSStatementArray(MakeIfPart(condition, thenStatements));
    if (elsifs) {
        parts->Append(*elsifs);
        // The elsif list is emptied before it is deleted; its parts now belong to the new list.
        elsifs->RemoveAll();
        delete elsifs;
    }
    // The last part has no condition, with or without ELSE.
    parts->Add(new CSIfPart(nullptr, elseStatements));
    static_cast<CSIfStmt *>(statement)->SetStatements(parts);
    TheParseContext.CheckStatementEndLabel(statement, endLabel);
    return statement;
}

CSStatementArray *AppendElsif(CSStatementArray *elsifs, CSExpr *condition,
                              CSStatementArray *statements)
{
    // Goes through AppendStatement, so it also drops the pending label.
    return AppendStatement(elsifs, MakeIfPart(condition, statements));
}

CSStatement *BeginLoop(CSLabelName *label, CSStatement *scheme)
{
    auto *loop = new CSLoopStmt(scheme, nullptr);
    LabelStatement(loop, label);
    TheParseContext.OpenStatement(loop);
    return loop;
}

CSStatement *EndLoop(CSStatement *loop, CSStatementArray *statements, const char *endLabel)
{
    TheParseContext.CloseStatement(loop);
    auto *statement = static_cast<CSLoopStmt *>(loop);
    statement->SetStatements(statements);
    const CSStatement *scheme = statement->GetLoopScheme();
    // Only a scheme with its own region, such as one from MakeForScheme, hands that region to the
    // loop and closes it here. A WHILE scheme has none, so nothing is closed.
    if (scheme && scheme->GetSymTable()) {
        statement->SetSymTable(scheme->GetSymTable());
        TheParseContext.CloseStatementScope();
    }
    TheParseContext.CheckStatementEndLabel(loop, endLabel);
    return loop;
}

CSStatement *MakeWhileScheme(CSExpr *condition)
{
    return new CSWhilePart(condition);
}

CSStatement *MakeForScheme(const char *name, CSExpr *range)
{
    // The region is opened first, so that the parameter added to CSCurrentScope lands in the
    // loop's own region rather than the enclosing one.
    CSSymTable *scope = TheParseContext.OpenStatementScope(true);
    CSConstant *parameter = TheParseContext.MakeLoopParameter(name, range, 0);
    CSCurrentScope->Add(parameter);
    auto *scheme = new CSForPart(parameter, range);
    scheme->SetSymTable(scope);
    return scheme;
}

CSStatement *MakeNullStatement(CSLabelName *label)
{
    return LabelStatement(new CSNullStmt, label);
}

CSStatement *MakeVariableAssignment(CSLabelName *label, CSExpr *target, CSExpr *value)
{
    auto *statement = new CSVariableAssignment(target, nullptr);
    LabelStatement(statement, label);
    statement->SetValue(value, 1);
    TheParseContext.FinalizeVariableAssignment(statement);
    return statement;
}

CSStatement *MakeSequentialSignalAssignment(CSLabelName *label, CSExpr *target, CSParseValue delay,
                                            CSExprArray *waveform)
{
    auto *statement = new CSSignalAssignment(target, nullptr);
    LabelStatement(statement, label);
    // A transport delay sets only the mechanism; otherwise the reject expression comes from the
    // delay value.
    if (IsTransport(delay))
        statement->SetDelayMechanism(CSDelayTransport);
    else
        statement->SetRejectExpr(RejectTime(delay));
    statement->SetWaveform(waveform);
    TheParseContext.FinalizeSignalAssignment(statement);
    // The non-zero-delay flag that MakeWaveElement raised for this waveform is cleared, so the
    // next assignment starts from 0.
    TheParseContext.SetNonZeroDelaySeen(0);
    return statement;
}

CSExpr *MakeWaveElement(CSExpr *value, CSExpr *delay)
{
    // A value whose expression is not built yet (an aggregate, a call) leaves no element.
    if (!value) {
        delete delay;
        return nullptr;
    }
    // Only a delay that is a physical literal of value 0 leaves the flag alone. For example, AFTER
    // 0 ns does not raise it, while AFTER 5 ns, or any delay that is not a physical literal, does.
    if (delay &&
        !(delay->IsPhysicalLiteral() && static_cast<CSPhysicalLit *>(delay)->GetValue() == 0))
        TheParseContext.SetNonZeroDelaySeen(1);
    return new CSWaveExpr(value, delay);
}

CSStatement *BeginWait(CSLabelName *label)
{
    auto *wait = new CSWaitStmt(label);
    TheParseContext.OpenStatement(wait);
    return wait;
}

CSStatement *EndWait(CSStatement *wait, CSExprArray *sensitivity, CSExpr *condition,
                     CSExpr *timeout)
{
    TheParseContext.CloseStatement(wait);
    auto *statement = static_cast<CSWaitStmt *>(wait);
    statement->SetSensitivity(sensitivity);
    statement->SetCondition(condition);
    statement->SetTimeout(timeout);
    // An implicit sensitivity is derived from the UNTIL condition only when no ON list was
    // written.
    if (!sensitivity && condition)
        TheParseContext.SetImplicitWaitSensitivity(statement, condition);
    TheParseContext.NoteWaitStatement(statement);
    // Reads the sensitivity back from the statement rather than the parameter, so that an implicit
    // list is scanned too.
    TheParseContext.ScanSignalAttributes(statement->GetSensitivity());
    return statement;
}

// ------------------------------------------------------------------ concurrent statements

CSStatement *BeginProcess()
{
    auto *process = new CSProcess(nullptr, nullptr);
    // The process's region is opened and given to it before the process becomes current and is
    // opened.
    process->SetSymTable(TheParseContext.OpenStatementScope());
    TheParseContext.SetCurrentProcess(process);
    TheParseContext.OpenStatement(process);
    return process;
}

void SetProcessSensitivity(CSStatement *process, CSExprArray *sensitivity)
{
    static_cast<CSProcess *>(process)->SetSensitivity(sensitivity);
    TheParseContext.ScanSignalAttributes(sensitivity);
}

CSStatement *EndProcess(CSStatement *process, CSStatementArray *statements, int endPostponed,
                        const char *endLabel)
{
    // Order of the closing steps: statement, region, end label, current process cleared, then the
    // check that the process has a wait.
    TheParseContext.CloseStatement(process);
    auto *statement = static_cast<CSProcess *>(process);
    statement->SetStatements(statements);
    TheParseContext.CloseStatementScope();
    TheParseContext.SetClosedEnd(endLabel, endPostponed);
    TheParseContext.SetCurrentProcess(nullptr);
    TheParseContext.CheckProcessHasWait(statement);
    return process;
}

CSStatement *BeginBlock(CSExpr *guard)
{
    CSSymTable *scope = TheParseContext.OpenStatementScope();
    // The guard is declared after the block's region is opened, and the block keeps the expression
    // DeclareGuardSignal returns.
    guard = TheParseContext.DeclareGuardSignal(guard);
    CurrentBlock = new CSBlockStmt(scope, guard);
    TheParseContext.OpenStatement(CurrentBlock);
    return CurrentBlock;
}

CSStatement *EndBlock(CSStatement *block, CSStatementArray *statements, const char *endLabel)
{
    CurrentBlock = nullptr;
    TheParseContext.CloseStatement(block);
    static_cast<CSBlockStmt *>(block)->SetStatements(statements);
    TheParseContext.SetClosedEnd(endLabel, 0);
    TheParseContext.CloseStatementScope();
    return block;
}

CSStatement *BeginIfGenerate(CSExpr *condition)
{
    auto *generate = new CSIfGenerate(condition, nullptr);
    // The condition is checked for being static before the generate's region is opened.
    TheParseContext.CheckGenerateStatic(condition, "IF");
    generate->SetSymTable(TheParseContext.OpenStatementScope());
    TheParseContext.OpenStatement(generate);
    return generate;
}

CSStatement *BeginForGenerate(const char *name, CSExpr *range)
{
    CSSymTable *scope = TheParseContext.OpenStatementScope();
    // The same parameter maker as a FOR loop, but with 1 as its flag; the result is treated as a
    // generate parameter.
    CSConstant *parameter = TheParseContext.MakeLoopParameter(name, range, 1);
    CSCurrentScope->Add(parameter);
    TheParseContext.CheckGenerateStatic(range, "FOR");
    auto *generate = new CSForGenerate(range, static_cast<CSGenerateParam *>(parameter), nullptr);
    generate->SetSymTable(scope);
    TheParseContext.OpenStatement(generate);
    return generate;
}

CSStatement *EndGenerate(CSStatement *generate, CSStatementArray *statements, const char *endLabel)
{
    TheParseContext.CloseStatement(generate);
    // An IF generate is told apart by its dynamic type; any other statement passed here is taken
    // to be a FOR generate.
    if (auto *ifGenerate = dynamic_cast<CSIfGenerate *>(generate))
        ifGenerate->SetStatements(statements);
    else
        static_cast<CSForGenerate *>(generate)->SetStatements(statements);
    TheParseContext.SetClosedEnd(endLabel, 0);
    TheParseContext.CloseStatementScope();
    return generate;
}

CSStatement *MakePostponed(CSStatement *statement)
{
    if (statement)
        statement->MakePostponed();
    return statement;
}

void BeginConditionalAssignment(CSExpr *target, CSParseValue delay)
{
    // Finalised once here: every waveform's assignment copies it, and an undeclared name
    // is reported once.
    TheParseContext.FinalizeExpression(target, nullptr, 0, 0);
    PendingTarget = target;
    PendingDelay = delay;
    TheParseContext.ClearPendingSensitivity();
    TheParseContext.SetNonZeroDelaySeen(0);
}

CSStatementArray *AddConditionalWave(CSStatementArray *parts, CSExprArray *waveform,
                                     CSExpr *condition)
{
    return TheParseContext.AddConditionalWaveform(parts, waveform, condition, PendingTarget,
                                                  RejectTime(PendingDelay),
                                                  IsTransport(PendingDelay));
}

CSStatement *EndConditionalWaveforms(CSStatementArray *parts, CSExprArray *waveform,
                                     CSExpr *condition)
{
    // Whether the statement is conditional is decided before the last waveform is added. For
    // example, s <= a; has no parts and no condition, so it becomes a plain assignment, while s <=
    // a WHEN c ELSE b; already has a part and becomes a CSWhenElseStmt.
    const bool conditional = parts || condition;
    parts = AddConditionalWave(parts, waveform, condition);
    if (conditional)
        return new CSWhenElseStmt(parts);
    // A single waveform without WHEN is the plain assignment.
    CSStatementArray *branch = parts->GetAt(0)->GetStatements();
    // The assignment is lifted out of the single part's branch, and the branch is emptied before
    // the parts are deleted.
    CSStatement *assignment = branch->GetAt(0);
    branch->RemoveAll();
    delete parts;
    return assignment;
}

CSStatement *BeginSelectedAssignment()
{
    auto *select = new CSWithSelectStmt(nullptr, nullptr);
    TheParseContext.OpenStatement(select);
    TheParseContext.ClearPendingSensitivity();
    TheParseContext.SetNonZeroDelaySeen(0);
    return select;
}

CSStatement *MakeSelectedAlternative(CSExprArray *waveform, CSExprArray *choices)
{
    // Each alternative gets its own assignment, built from the pending target and delay.
    CSStatement *assignment = TheParseContext.MakeSignalAssignment(
        PendingTarget, waveform, RejectTime(PendingDelay), IsTransport(PendingDelay));
    return MakeCaseAlternative(choices, new CSStatementArray(assignment));
}

CSStatement *EndSelectedAssignment(CSStatement *select, CSExpr *selector,
                                   CSStatementArray *alternatives)
{
    TheParseContext.CloseStatement(select);
    auto *statement = static_cast<CSWithSelectStmt *>(select);
    statement->SetCaseExpr(selector, 0);
    statement->SetStatements(alternatives);
    TheParseContext.CheckCaseChoices(statement);
    CSExprArray *sensitivity = TheParseContext.PendingSensitivity();
    // The selector adds to the pending sensitivity only when it has a type.
    if (const CSExpr *chosen = statement->GetCaseExpr(); chosen && chosen->GetType())
        chosen->ExtractSensitivity(sensitivity);
    return EndConditionalAssignment(statement);
}

CSStatement *EndConditionalAssignment(CSStatement *statement)
{
    // Builds the process from the pending target and delay, then releases both, so the next
    // concurrent assignment starts from null.
    CSStatement *process = TheParseContext.MakeConcurrentAssignmentProcess(
        PendingTarget, statement, GuardedOption, RejectTime(PendingDelay),
        IsTransport(PendingDelay));
    FreeDelay(PendingDelay);
    PendingDelay = CSParseValue{};
    delete PendingTarget;
    PendingTarget = nullptr;
    return process;
}

void SetUnitStatements(CSStatementArray *statements)
{
    // Only an entity takes the statements; under any other unit they are handed to DeleteDropped.
    if (auto *unit = dynamic_cast<CSEntity *>(CSCurrentUnit))
        unit->SetStatements(statements);
    else
        CSStatement::DeleteDropped(statements);
}
