// State of the grammar's statement actions: what a concurrent statement's actions hand to
// each other between its rules.
#pragma once

#include "Zorak/CSParseValue.h"

class CSBlockStmt;
class CSExpr;
class CSLabelName;

// The target of the conditional or selected assignment being read (owned until its end),
// and its delay mechanism (TRANSPORT, a REJECT time owned until the end, or none).
extern CSExpr *PendingTarget;
extern CSParseValue PendingDelay;
// The GUARDED option of that assignment.
extern int GuardedOption;
// The last expression_opt had an expression: a null value then stands for an expression
// that is not built yet (a call), not for a missing one.
extern int ExpressionWritten;
// The block whose header is being read.
extern CSBlockStmt *CurrentBlock;
// The label of the concurrent statement being read; null before the first.
extern CSLabelName *CurrentConcurrentLabel;

// The delay_mechanism value of TRANSPORT; any other value is the REJECT time (or null).
constexpr intptr_t kTransportDelay = 1;
inline int IsTransport(CSParseValue delay)
{
    return delay.code == kTransportDelay;
}
inline CSExpr *RejectTime(CSParseValue delay)
{
    return IsTransport(delay) ? nullptr : delay.expr;
}
// Deletes a REJECT time; TRANSPORT and none own nothing.
void FreeDelay(CSParseValue delay);

class CSExprArray;
class CSStatement;
class CSStatementArray;
class CSSymTable;

// The list with the statement appended (a null statement, left by error recovery, is not);
// made when list is null.
CSStatementArray *AppendStatement(CSStatementArray *list, CSStatement *statement);

// Sequential statements: the heads open the statement, the ends close it and check the
// label after END (null: none). Expressions and lists given are taken over.
CSStatement *BeginAssertion();
CSStatement *EndAssertion(CSStatement *assertion, CSExpr *condition, CSExpr *report,
                          CSExpr *severity);
CSStatement *LabelStatement(CSStatement *statement, CSLabelName *label);
CSStatement *MakeReportStatement(CSLabelName *label, CSExpr *report, CSExpr *severity);
CSStatement *BeginCase(CSLabelName *label);
CSStatement *EndCase(CSStatement *statement, CSExpr *selector, CSStatementArray *alternatives,
                     const char *endLabel);
// WHEN choices => statements; OTHERS (a first choice that is null) gives no choices.
CSStatement *MakeCaseAlternative(CSExprArray *choices, CSStatementArray *statements);
// The same made at WHEN, so that reports at the alternative name its line.
CSStatement *BeginCaseAlternative();
CSStatement *EndCaseAlternative(CSStatement *alternative, CSExprArray *choices,
                                CSStatementArray *statements);
CSStatement *BeginIf(CSLabelName *label);
// elsifs: the ELSIF parts in order (null: none); elseStatements null without ELSE.
CSStatement *EndIf(CSStatement *statement, CSExpr *condition, CSStatementArray *thenStatements,
                   CSStatementArray *elsifs, CSStatementArray *elseStatements,
                   const char *endLabel);
CSStatementArray *AppendElsif(CSStatementArray *elsifs, CSExpr *condition,
                              CSStatementArray *statements);
CSStatement *BeginLoop(CSLabelName *label, CSStatement *scheme);
CSStatement *EndLoop(CSStatement *loop, CSStatementArray *statements, const char *endLabel);
CSStatement *MakeWhileScheme(CSExpr *condition);
// FOR name IN range: the parameter in a new scope that the loop takes at its end.
CSStatement *MakeForScheme(const char *name, CSExpr *range);
CSStatement *MakeNullStatement(CSLabelName *label);
CSStatement *MakeVariableAssignment(CSLabelName *label, CSExpr *target, CSExpr *value);
// A sequential signal assignment; delay as the delay_mechanism value.
CSStatement *MakeSequentialSignalAssignment(CSLabelName *label, CSExpr *target, CSParseValue delay,
                                            CSExprArray *waveform);
// value [AFTER delay] (delay null: none); null without value.
CSExpr *MakeWaveElement(CSExpr *value, CSExpr *delay);
CSStatement *BeginWait(CSLabelName *label);
CSStatement *EndWait(CSStatement *wait, CSExprArray *sensitivity, CSExpr *condition,
                     CSExpr *timeout);

// Concurrent statements.
CSStatement *BeginProcess();
void SetProcessSensitivity(CSStatement *process, CSExprArray *sensitivity);
CSStatement *EndProcess(CSStatement *process, CSStatementArray *statements, int endPostponed,
                        const char *endLabel);
CSStatement *BeginBlock(CSExpr *guard);
CSStatement *EndBlock(CSStatement *block, CSStatementArray *statements, const char *endLabel);
CSStatement *BeginIfGenerate(CSExpr *condition);
CSStatement *BeginForGenerate(const char *name, CSExpr *range);
CSStatement *EndGenerate(CSStatement *generate, CSStatementArray *statements, const char *endLabel);
CSStatement *MakePostponed(CSStatement *statement);
// The start of a conditional assignment: its target (finalised) and delay kept.
void BeginConditionalAssignment(CSExpr *target, CSParseValue delay);
// The last waveform [WHEN condition] ends the list of if-parts: a conditional statement, or
// the single assignment alone.
CSStatement *EndConditionalWaveforms(CSStatementArray *parts, CSExprArray *waveform,
                                     CSExpr *condition);
CSStatementArray *AddConditionalWave(CSStatementArray *parts, CSExprArray *waveform,
                                     CSExpr *condition);
CSStatement *BeginSelectedAssignment();
CSStatement *MakeSelectedAlternative(CSExprArray *waveform, CSExprArray *choices);
CSStatement *EndSelectedAssignment(CSStatement *select, CSExpr *selector,
                                   CSStatementArray *alternatives);
// The end of a conditional assignment: its implicit process (or null); the pending target
// and delay freed.
CSStatement *EndConditionalAssignment(CSStatement *statement);
// The statements of the entity or architecture being read.
void SetUnitStatements(CSStatementArray *statements);
