// Helpers shared by the statement classes: printing expression lists and region bodies.
// Regions print through VhdlTypesPrintRegion, damaged records are refused through
// VhdlTypesRefuse (VhdlTypes/VhdlTypesInternal.h); CSEnumLit decides static conditions.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "Expressions/CSExpr.h"

class CSAggregateExpr;
class CSStatementArray;
class CSSymTable;
class CSType;

// Stores value in slot, deleting what the slot held unless it is the same object.
template <class T> void VhdlStmtReplace(T *&slot, T *value)
{
    if (slot != value)
        delete slot;
    slot = value;
}

// The elements of list printed at level, separated by separator; nothing for a null list.
void VhdlStmtPrintList(std::ostream &out, const CSExprArray *list, const char *separator,
                       int level);

// The body of a region statement: the scope's declarations a level deeper, BEGIN, the
// statements a level deeper, then endText. BEGIN is left out after a scope without
// declarations unless beginAlways (a generate prints it only after declarations).
void VhdlStmtPrintBody(std::ostream &out, const CSSymTable *scope,
                       const CSStatementArray *statements, int indent, const char *endText,
                       bool beginAlways);

// Refuses a list just read whose statements are not all of class cls (an IF's branches, a
// CASE's alternatives): their owner works on them as that class.
void VhdlStmtRequireElements(const CSStatementArray *list, const CRuntimeClass *cls);
// Whether the expression is a name of an object: simple, expanded, indexed, slice or
// selected. Sensitivity lists hold only such names, and elaboration stops on anything else.
bool VhdlStmtIsName(const CSExpr *expr);
// Whether the expression is one element of a waveform.
bool VhdlStmtIsWaveElement(const CSExpr *expr);

// Refuses an expression list just read that holds a null element (waveforms, choices,
// sensitivity lists), or, when accept is given, an element that accept turns down:
// printing and elaboration expect every element present and of its kind.
void VhdlStmtRequireElements(const CSExprArray *list, bool (*accept)(const CSExpr *) = nullptr);
// Refuses an assignment target just read that is neither a name nor an aggregate: nothing
// else can be assigned to (LRM 93 8.4, 8.5).
void VhdlStmtRequireTarget(const CSExpr *target);

// Code generation helpers of the sequential and concurrent statements.
//
// The subtype check of a scalar value assigned or returned into an object of type: the
// check instruction of the type's class on checked, when the value may lie outside.
void VhdlStmtSubtypeCheck(CSElabInfo *info, const CSType *type, const CSExpr *value,
                          const CSEId &checked);
// The longest static prefix of a name: the name itself when it is globally static, else
// the nearest prefix that is; null (after an internal error) when a non-name is met.
const CSExpr *VhdlStmtLongestStaticPrefix(const CSExpr *target);
// Adds the longest static prefix of target to a list of prefixes none of which covers
// another: nothing when an entry covers it, an entry it covers is replaced.
void VhdlStmtAddStaticPrefix(std::vector<const CSExpr *> &list, const CSExpr *target);
// One prolog instruction on a signal: compositeOpcode on the value of a composite signal
// (released afterwards), scalarOpcode on the value slot of a scalar signal generated as a
// signal reference into a stack item whose first slot receives the signal object.
void VhdlStmtSignalOperation(CSElabInfo *info, const CSExpr *signal, int compositeOpcode,
                             int scalarOpcode);
// The statements of a body in order, each statement's scope elaborated first.
void VhdlStmtGenerateList(CSStatementArray *list, CSElabInfo *info);
// The code that puts a signal reference of a scalar signal name into a new stack item
// (item): the signal object in its first slot, the value after; answers the value's id,
// the operand of the instructions that take a signal.
CSEId VhdlStmtSignalReference(CSElabInfo *info, CSExpr *signal, CSEId &item);
// The sensitivity of the running process to a list of signal names (folded in place),
// reduced to their longest static prefixes: 874 for a scalar signal, 876 for every
// element of a composite one.
void VhdlStmtSensitivity(CSElabInfo *info, CSExprArray *signals);

// A simple name of an object that is no special alias: its slot is the object's own.
bool VhdlStmtIsSimpleObjectName(const CSExpr *expr);
// The text of an expression as VHDL.
std::string VhdlStmtText(const CSExpr *expr);
// An aggregate target takes its value element by element: a record aggregate the fields
// of the value, an array aggregate its elements, each stored (mode store) or driven (mode
// drive); without value each element gets a null transaction. A stored value is read whole
// before the first element changes. A nested aggregate is not supported: a counted error
// at it, and no code.
void VhdlStmtAssignAggregate(CSElabInfo *info, CSAggregateExpr *target, CSExpr *value, int mode);
// The way out of a subprogram: its files closed, its composites released, 961.
void VhdlStmtReturnSequence(CSElabInfo *info);
// The range check of the driving values of a scalar signal target, attached once to its
// run-time signal by 886 in the epilog; nothing in a subprogram's record, whose targets
// are checked where their actuals' signals are.
void VhdlStmtSignalCheckSetUp(CSElabInfo *info, CSExpr *target);
