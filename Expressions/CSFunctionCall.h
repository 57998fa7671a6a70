// CSFunctionCall, the call of a function, procedure or operator, with overload resolution
// among the visible homographs, binding of the association list, static folding of
// predefined operators, and the acceleration ids of library subprograms.
#pragma once

#include <ostream>

#include "Expressions/CSExpr.h"

class CSActualParamBase;
class CSActualParams;
class CSFormalParam;
class CSFunctionName;
class CSOverloadedSymbol;
class CSProcedureName;
class CSSymbol;
class CSType;
enum CSRTStdLogicCodes : int;

class CSFunctionCall : public CSExpr {
    DECLARE_SERIAL(CSFunctionCall)

public:
    // An unresolved call over the visible homographs; the call owns the set until it is
    // bound, and the association list (null when none was written) for good.
    CSFunctionCall(CSOverloadedSymbol *candidates, CSActualParams *actuals);
    // A call bound from the start, its profile applied at once without reports.
    CSFunctionCall(CSFunctionName *function, CSActualParams *actuals);
    ~CSFunctionCall() override;

    // The callee as a symbol reference; the association list in its compact form when the
    // callee has formals. Only calls bound to a subprogram are stored.
    void Serialize(CArchive &archive) override;

    int IsFunctionCall() const override { return 1; }
    // Folds a call of a predefined operator whose operands fold.
    CSExpr *EvalStatic() override;
    // Resolution without context: prunes the candidates whose profile the actuals do not
    // fit and binds the call when one is left.
    void ResolveType() override;
    // Match with commit.
    void FinalizeType(const CSType *context) override;
    // The sensitivity of the actuals that are read (those of OUT formals are not).
    void ExtractSensitivity(CSExprArray *out) const override;
    // The associations, first to last, then the call.
    void Iterate(CSExprIterHelper *helper) override;
    // A bound pure callee and static associations (OPEN counts as static); locally static
    // also needs a predefined callee.
    int IsGloballyStatic() const override;
    int IsLocallyStatic() const override;
    int IsVitalStatic() const override;
    CSExpr *Dup() const override { return new CSFunctionCall(*this); }
    // "(a + b)" for a predefined or accelerated operator, else "name(associations)".
    void PrintVhdl(std::ostream &out, int indent) const override;

    // A call of an implicit procedure of files, access types or TEXTIO compiled into its
    // one instruction (CSImplicitProcCodeGen.cpp).
    void CodeGenImplicitProc(CSElabInfo *info);

    // The callee when it is a subprogram (or a set of them), else null.
    CSProcedureName *GetSubprogramName() const;
    // The callee when it is an enumeration literal, else null.
    CSSymbol *GetEnumLiteralName() const;
    // Bound to a subprogram.
    int IsFinalized() const;
    const char *GetName() const;
    // The number of candidates; 0 once bound.
    int GetSize() const;
    // Association i; null out of range or without list.
    CSActualParamBase *GetParam(int i) const;
    int GetNumParams() const;
    // The callee once bound, else candidate i.
    CSSymbol *GetOverloadedSymbol(int i) const;
    // The actual of the one association of a bound call of a one-formal callee; else null.
    CSExpr *HasSingleNonOpenParam() const;
    // Drops candidate i; with bind, a set holding one subprogram binds the call to it
    // instead. Nothing for a bound call.
    void RemoveFunctionName(int i, int bind);
    // Binds towards keep by dropping the last other candidate. Nothing for a bound call.
    void RemoveFunctionNames(CSFunctionName *keep);
    // Written as an operator (`not y`, `a and b`), not in call form (`"not"(y)`): such a
    // call is an expression, never a conversion function of an association. Known while
    // the analyser reads the call only; not stored.
    void MarkOperatorForm() { m_operatorForm = true; }
    bool IsOperatorForm() const { return m_operatorForm; }

    // Marks the call erroneous and lists the candidates.
    void ReportAmbiguousCall();
    // Whether the call can be of the expected type; final binds it (or reports that it is
    // ambiguous).
    int Match(const CSType *expected, int final);
    // Whether an expression can be of a type, by the kind of the node; final commits.
    static int MatchType(const CSType *type, CSExpr *expr, int final);
    // MatchType for an operand of a predefined operator, which takes any value of the base
    // type of its formal's subtype.
    static int MatchOperand(const CSType *type, CSExpr *actual, int final);
    // Whether an association fits a formal of subprogram; final also checks the object
    // class of the actual and fills an OPEN one from the default.
    static int FinalTypesMatch(CSActualParamBase *assoc, CSFormalParam *formal, int final,
                               CSProcedureName *subprogram);

    // Elaboration: the code of the call. Calls of subprograms written in VHDL go to
    // CodeGenUserDefined, predefined functions and operators to CodeGenImplicit.
    CSEId CodeGen(CSElabInfo *info, const CSEId *target, int flags) override;
    CSEId CodeGenImplicit(CSElabInfo *info, const CSEId *target);
    // The operands of a chain of calls of callee on values of base type, in source order
    // (a and b and c gives a, b, c); the list does not own them.
    void ExtractSC(const CSProcedureName *callee, const CSType *base, CSExprArray &operands);

    // The acceleration id of a library subprogram (entity class 7 procedure, 8 function);
    // -1 when it has none.
    static int GetAccelMap(const CSSymbol *subprogram, int entityClass);
    // Empties the cache of acceleration ids and frees its table.
    static void ClearAccelMap();
    // Drops the cached id of a subprogram that is being freed.
    static void ForgetAccelId(const CSSymbol *subprogram);
    // The call of a subprogram written in VHDL: the callee's frame prepared, the actuals
    // stored into its formals, the call, then the result into target (or a new stack
    // item) or the OUT and INOUT formals copied back. Answers the result's id, the
    // default id for a procedure.
    CSEId CodeGenUserDefined(CSElabInfo *info, const CSEId *target);
    // After a procedure's call instruction: the OUT and INOUT formals copied back, those
    // with a formal part (a conversion) once the callee's frame is released.
    void CodeGenCopyBack(CSElabInfo *info);
    // The same for a call whose formals cannot be written in place (the subprogram calls
    // itself): the actuals go into temporaries that the call instruction copies into the
    // callee's fresh frame.
    CSEId CodeGenRecursive(CSElabInfo *info, const CSEId *target);

    // Calls of subprograms with built-in routines (CSAccelCodeGen.cpp): the table
    // instructions or the routine call while the callee's package class is enabled, else
    // the call of the VHDL body. Answers the result's id.
    CSEId CodeGenAccelerated(CSElabInfo *info, const CSEId *target);
    // The std_logic_1164 function number of a call of an accelerated std_logic_1164
    // function; -1 for any other expression.
    static int GetStdLogicFunc(const CSExpr *expr);
    // Folding of std_ulogic operator calls (CSStdLogicOptimize.cpp): the expression that
    // replaces the call (a new one, which the caller keeps while it deletes this call), or
    // the call itself when nothing folds. Operands the replacement takes are moved out of
    // this call.
    CSExpr *OptimizeStdLogic();
    CSExpr *OptimizeStdLogic(int number);
    CSExpr *OptimizeSLAndOrNandNor(int number);
    CSExpr *OptimizeSLXorXnor(int number);
    CSExpr *OptimizeSLNot();
    // Rebinds the call to the std_logic_1164 function of that designator and number, the
    // actuals kept in their positions.
    void ReplaceFunction(const char *designator, CSRTStdLogicCodes number);

protected:
    CSFunctionCall() = default; // dynamic creation
    // An unresolved set is copied; a bound callee maps to its copy during a table
    // duplication; the association list is copied.
    CSFunctionCall(const CSFunctionCall &other);

private:
    friend class CSCallResolver;

    // Whether the associations fit the profile of subprogram; report gives the reason of
    // a misfit, final records the formals, fills defaults and puts the list in formal
    // order. The first knownFits positional actuals are known to fit their formals (overload
    // resolution compared their base types) and are not matched again; only without final.
    int FitsProfile(CSProcedureName *subprogram, int report, int final, int knownFits = 0);
    // Binds the call to a subprogram.
    void SetProcedureName(CSProcedureName *subprogram);
    // Binds the call to a candidate: a subprogram, or an enumeration literal.
    void Bind(CSSymbol *candidate);
    // A logical operator with one literal operand folded to the other operand, its
    // negation or a literal; the call itself otherwise.
    CSExpr *FoldLogicalWithLiteral(int op);
    // The result of a short-circuit operator whose left operand folds to the value that
    // decides it, the right operand left unevaluated; null otherwise.
    CSExpr *DecidedByLeftOperand(int op);
    CSExpr *NegationOf(const CSExpr *operand) const;
    CSOverloadedSymbol *GetCandidates() const;
    void DeleteCandidates();

    CSSymbol *m_callee = nullptr;        // the candidate set (owned) until bound, then not owned
    CSActualParams *m_actuals = nullptr; // owned; null without associations
    // m_callee is the owned candidate set. Kept apart so that a bound callee, which another
    // region may delete first, is never looked at when the call goes.
    bool m_ownsCandidates = false;
    bool m_operatorForm = false;
};
