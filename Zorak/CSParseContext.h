// The analyser's parse context: the state of the design unit being analysed that the grammar
// actions and the token classifier share, the life of a unit inside a design file, context
// clauses, the design units, the end-of-region checks and the redeclaration and homograph
// checks.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Platform/CArray.h"
#include "Platform/CMap.h"
#include "VhdlStmt/CSProcedureReach.h"

class CSAccessType;
class CSAggElementArray;
class CSAggregateExpr;
struct CSBindingIndication;
class CSActualParamBase;
class CSActualParams;
class CSAssertStmt;
class CSBlockConf;
class CSBlockConfArray;
class CSBlockStmt;
class CSCompConf;
class CSCompInst;
class CSCaseStmt;
class CSConstant;
class CSDesignUnit;
class CSEntity;
class CSExpr;
class CSExprArray;
class CSFormalParams;
class CSFunctionCall;
class CSFunctionName;
class CSGroupTemplateName;
class CSLabelName;
class CSLibrary;
class CSName;
class CSOverloadedSymbol;
class CSProcedureName;
class CSProcess;
class CSRecordType;
class CSSignalAssignment;
class CSStatementArray;
class CSVariableAssignment;
class CSWaitStmt;
class CSSignature;
class CSStatement;
class CSStatementArray;
class CSSymbol;
class CSSymbolArray;
class CSSymTable;
class CSType;
class CSTypeArray;
enum CSEntityTag : int;
class CStringArray;

// The innermost declarative region; names are classified by what it makes visible.
extern CSSymTable *CSCurrentScope;
// A second lookup region while a configuration is analysed; null otherwise.
extern CSSymTable *CSConfigurationScope;
// The unit being analysed; null between units and before its header is read.
extern CSDesignUnit *CSCurrentUnit;

class CSParseContext {
public:
    // A call judged at the unit's end: where it is, what it calls, the rule it may break and
    // the name and region of the function it is in (empty and null in a process).
    struct PendingCall {
        enum Rule { kWaitInFunction, kWaitWithSensitivity, kPureFunction };
        std::string file;
        int line;
        const CSProcedureName *callee;
        Rule rule;
        std::string function;
        const CSSymTable *functionRegion;
    };

    CSParseContext();
    ~CSParseContext();
    CSParseContext(const CSParseContext &) = delete;
    CSParseContext &operator=(const CSParseContext &) = delete;

    // ------------------------------------------------------------ design-file lifecycle

    // Prepares the next unit: a fresh root scope with the implicit context (LIBRARY std,
    // work; USE std.standard.ALL). The driver calls it before each file, EndDesignUnit
    // after each unit.
    void BeginDesignUnit();
    // Checks and closes the current unit's scopes, saves the unit while the run has counted
    // no error, releases the unit's placeholders and begins the next unit.
    void EndDesignUnit();
    // The unit names of one file: a repeated one is CSVHDL0124 (a warning).
    void RegisterUnitName(const char *name);
    // Empties the unit-name map (after each file).
    void ClearUnitNames();
    // Deletes what the current unit left: a unit whose end never came (the parse of its
    // file was abandoned) with its scopes, else the current scope, and every queued
    // placeholder, newest first.
    void ReleaseUnitObjects();
    // The placeholder (an unknown name, a lookup's homograph set) belongs to the queue
    // until the end of the unit.
    void QueuePlaceholder(CSSymbol *placeholder);

    // ---------------------------------------------------------------- context clauses

    // A library clause's logical name (a scanner text, freed); "vital2000" turns the
    // VITAL 2000 names on for the rest of the unit.
    void AddLibraryClause(char *name);
    // USE library.unit, or USE library.ALL with a null unit.
    void AddUseUnitClause(CSLibrary *library, CSDesignUnit *unit);
    // USE [library.]unit.item, or .ALL with a null item; an overloaded item is replaced by
    // its first homograph and deleted.
    void AddUseItemClause(CSDesignUnit *unit, CSSymbol *item);
    // The design units that the context clause names become dependencies of the new
    // primary unit; a USE of the unit itself is dropped.
    void RecordContextUnits();

    // ----------------------------------------------------------- names after END

    // The text, or "???" after a syntax error for an operator symbol, a character literal
    // or no text where an identifier is required.
    const char *CheckIdentifier(const char *text);
    // The name after END (found, or null) against the declared one (expected, or null).
    void CheckEndLabel(const char *kind, const char *expected, const char *found);
    void CheckEndKeyword(const char *expected, const char *found);

    // ------------------------------------------ names, attributes and expressions

    // Every finished expression passes here before it is stored: its type resolved (and
    // fixed to type when one is given), undeclared names (CSVHDL0018) and, with readCheck,
    // objects that cannot be read (CSVHDL0168) reported, and with fold its static value
    // put in its place. Nothing for an empty slot or an erroneous expression.
    void FinalizeExpression(CSExpr *&slot, const CSType *type, int fold, int readCheck);
    // prefix'attribute[(argument)] of a named prefix (a type, an object, a unit, a
    // subprogram); consumes the argument; an erroneous attribute expression after an error.
    CSExpr *MakeAttributeName(CSSymbol *prefix, CSSymbol *attribute, CSExpr *argument);
    // prefix signature ' attribute [(argument)] of any prefix: named prefixes go to
    // MakeAttributeName, object expressions (s(3)'EVENT, f(x)'LENGTH) are built here.
    CSExpr *MakePrefixAttributeName(CSExpr *prefix, CSSignature *signature, CSSymbol *attribute,
                                    CSExpr *argument);
    // prefix'RANGE or 'REVERSE_RANGE (reverse set), and the same of a type mark.
    CSExpr *MakeRangeAttributeName(CSExpr *prefix, CSSignature *signature, int reverse,
                                   CSExpr *argument);
    CSExpr *MakeTypeRangeAttributeName(CSSymbol *typeMark, int reverse, CSExpr *argument);
    // T'BASE as the prefix of another attribute: the base type; CSVHDL0118 when the
    // designator is not BASE.
    CSSymbol *ApplyBaseAttribute(CSSymbol *typeMark, CSSymbol *designator);
    // The symbol an attribute prefix written with a signature denotes, or null after an
    // error; consumes the prefix and the signature.
    CSSymbol *ResolveSignaturePrefix(CSExpr *prefix, CSSignature *signature);
    // The declaration of an operator symbol that the signature selects, or null after an
    // error; consumes the signature.
    CSSymbol *FindOperatorBySignature(const char *designator, CSSignature *signature);
    // A choice list with choice (null: OTHERS) appended, made when list is null; OTHERS
    // after other choices is CSVHDL0013 and dropped.
    CSExprArray *AddChoice(CSExprArray *list, CSExpr *choice);
    // The elements of choices => value (positional without choices); consumes the choices.
    CSAggElementArray *MakeAggregateElements(CSExprArray *choices, CSExpr *value);
    // The aggregate (made when null) with the elements appended; consumes the elements.
    CSAggregateExpr *AddAggregateElements(CSAggregateExpr *aggregate, CSAggElementArray *elements);
    // Marks the signals of a sensitivity list as read for events.
    void ScanSignalAttributes(CSExprArray *list);
    // A string or bit-string literal (a scanner text, freed) of the given type, or STRING.
    CSExpr *MakeStringLiteral(char *text, int bitString, const CSType *type);
    // An operator applied to its operands (consumed): folded when both are numeric
    // literals, else a call of the visible operator functions; null when an operand is.
    CSExpr *MakeBinaryOperation(CSExpr *left, int op, CSExpr *right);
    CSExpr *MakeUnaryOperation(int op, CSExpr *operand);

    // --------------------------------------------------------- calls and associations

    // The list with the element appended (made when list is null); a positional element
    // after a named one is CSVHDL0076 and deleted.
    CSActualParams *AppendAssociation(CSActualParams *list, CSActualParamBase *element);
    // formal => actual: the association the formal part made takes the actual; a formal
    // part already reported (null) gives one whose formal part is a null placeholder.
    CSActualParamBase *MakeAssociation(CSActualParamBase *formal, CSExpr *actual);
    // Finalises the actuals and binds each named element to its formal's name; null (the
    // list deleted) after a reported formal part, an individual association with OPEN
    // (CSVHDL0259) or a converted one (CSVHDL0258).
    CSActualParams *ResolveFormalParts(CSActualParams *list);
    // The association of a formal written as a name, a sub-element name (locally static), a
    // conversion function or a type conversion of one; null after a report. They consume
    // their arguments.
    CSActualParamBase *MakeFormalPart(CSExpr *expr);
    CSActualParamBase *MakeOperatorFormal(const char *text, CSActualParams *list);
    CSActualParamBase *MakeFunctionFormal(CSSymbol *candidates, CSActualParams *list);
    CSActualParamBase *MakeTypeConversionFormal(CSSymbol *typeMark, CSExpr *expr);
    // name(...) where name holds no subprogram is CSVHDL0277; an enumeration literal of
    // the set is dropped.
    void CheckCallCandidates(CSSymbol *candidates);
    // A call on the candidate set (consumed with the list), or an index into the result of
    // a parameterless function; individual associations are CSVHDL0262 and dropped.
    CSExpr *MakeSubprogramCall(CSSymbol *candidates, CSActualParams *list);
    // "op"(...): the call of the visible operator functions, or null (CSVHDL0071).
    CSExpr *MakeOperatorCall(const char *text, CSActualParams *list);
    // The visible functions an operator symbol ("+", "and") names; CSVHDL0071 when none.
    CSSymbol *LookupOperator(const char *text);
    // A name of subprograms (and an enumeration literal) written without actuals.
    CSExpr *MakeParameterlessCall(CSSymbol *candidates);
    // Keep the functions, or the procedures, of a call's candidates; none left marks the
    // call erroneous (CSVHDL0081). The number left; 1 for an expression that is no call.
    int KeepFunctionCandidates(CSExpr *expr);
    int KeepProcedureCandidates(CSExpr *call);
    // The statement of a procedure call (consumed): the call resolved, or a null statement
    // after a report, so that parsing goes on.
    CSStatement *MakeProcedureCallStatement(CSExpr *expr);
    // A sequential statement joins list (made when null); a procedure call is prepared first
    // (PrepareProcedureCallActuals in the current scope and process).
    CSStatementArray *AppendSequentialStatement(CSStatementArray *list, CSStatement *statement);
    // Before a procedure call joins list: the index expressions of its OUT and INOUT
    // variable actuals are evaluated once into temporaries, assigned ahead of the call in
    // list (made when null); inside a process the signals of its OUT and INOUT signal
    // actuals are driven by the process.
    void PrepareProcedureCallActuals(CSStatement *statement, CSStatementArray *&list,
                                     CSSymTable *scope, CSProcess *process);
    // Each index of the actual's prefix chain that is neither a name nor a literal becomes a
    // new temporary "_tp<n>" of scope, assigned in list.
    void HoistActualIndexExpressions(CSExpr *prefixed, CSStatementArray *&list, CSSymTable *scope);
    // The implicit process of a concurrent procedure call: the call, then a wait on the
    // signals its IN and INOUT actuals read. Any other statement (a null statement after a
    // report) is returned as it is.
    CSStatement *MakeProcedureCallProcess(CSStatement *statement);
    // F(1, 2) read as an index into the result of F called without actuals: the actuals
    // (copied) become the indices, finalized against the index types; where (null: none)
    // gives the place.
    CSExpr *IndexCallResult(CSFunctionName *function, const std::vector<CSExpr *> &actuals,
                            const CSExpr *where);
    // x := F(1) of an F (A : INTEGER := 3) returning a BIT_VECTOR, x a BIT: the list fits
    // F's formals and the index of its result alike, and only the context (LRM 93 7.3.3)
    // chooses. The index into the result when the call's result does not fit context but
    // its elements do; null otherwise.
    CSExpr *IndexedByContext(CSExpr *expr, const CSType *context);
    // The same choice for the operands (positional actuals) of the calls of an expression
    // whose candidates are not chosen yet (x := F(1) AND y, G(F(1))), or of a procedure call
    // statement's call (procedureCall): an operand becomes the index when the candidates
    // that take the other operands and fit the context (null: any) all take its element
    // type. Where the context is known and some of them take the element and others the
    // whole result, the call is reported as ambiguous (LRM 93 10.5). Answers whether the
    // expression held such an operand: only then may parts have been replaced or marked.
    bool IndexOperandsByContext(CSExpr *expr, const CSType *context, bool procedureCall = false);
    // In a process (or as a concurrent call) of an entity's statement part, the call of a
    // procedure that assigns a signal is reported.
    void CheckPassiveCall(CSStatement *statement, int concurrent);
    // A procedure call statement whose procedure waits: noted as a wait of the enclosing
    // process or subprogram. In a function or a process with a sensitivity list the bodies
    // the call reaches are searched; a call whose answer waits for a body the unit declares
    // later is judged at the unit's end.
    void CheckWaitingCall(CSStatement *statement);
    // A procedure call statement in a pure function whose procedure reaches an object
    // declared outside it or an impure function (CSVHDL0305), judged like a waiting call.
    void CheckPureCall(CSStatement *statement);
    // The calls judged at the unit's end, reported now that the unit's bodies are known.
    void SettlePendingCalls();
    // Whether the procedure's body, or the body of a procedure it calls at any depth, holds
    // a signal assignment (LRM 93 9.2); a package's procedure is looked for in the package's
    // body in its library. False for a body not known.
    static bool AssignsSignal(const CSProcedureName *procedure);
    // Whether a call of the procedure reaches, through the bodies it calls at any depth
    // (looked for as AssignsSignal does), a wait, or what a pure function may not reach;
    // Unknown when a body on the way is not known and nothing was found.
    using CallReach = CSCallReach;
    static CallReach ReachesWait(const CSProcedureName *procedure);
    // The pure function's region given: objects of the subprograms around the function are
    // outside it too.
    CallReach ReachesOutside(const CSProcedureName *procedure, const CSSymTable *function) const;
    // Whether the region lies within the other region, or is it.
    static bool WithinRegion(const CSSymTable *region, const CSSymTable *outer);
    // Keeps in kept the outer one of kept and region (region when kept is null); the two lie
    // one within the other.
    static void KeepOutermostRegion(const CSSymTable *&kept, const CSSymTable *region);
    // A generic or port map (through ResolveFormalParts) checked against the formals; where
    // places the messages, name names the instantiated unit. Each element takes its formal;
    // in a port map of an instance (configuration clear) the inputs left out take their
    // defaults as OPEN associations appended to the map.
    void CheckGenericMap(const CSFormalParams *formals, CSActualParams *map, const CSExpr *where,
                         const char *name);
    // Each generic without default of an instance or a block has an actual in the map
    // (checked by CheckGenericMap before, without report; a reported map is not looked at
    // again): CSVHDL0306 at where for each that has none.
    void CheckGenericsAssociated(const CSFormalParams *formals, const CSActualParams *map,
                                 const CSExpr *where);
    void CheckPortMap(const CSFormalParams *formals, CSActualParams *map, const CSExpr *where,
                      const char *name, int configuration);

    // ------------------------------------------- attribute declarations and specifications

    // ATTRIBUTE name : type; a predefined attribute's name is CSVHDL0206, a type with an
    // ACCESS or FILE part CSVHDL0222.
    void DeclareAttribute(const char *name, CSType *type);
    // The target an entity designator names: a symbol of the current region (or a set of
    // homographs) itself, anything else a new placeholder of its name (the caller's).
    CSSymbol *MakeAttrTargetName(CSSymbol *symbol);
    // A name the classifier did not find: the unit's own name in the unit's own region, a
    // placeholder otherwise; null after CSVHDL0195.
    CSSymbol *MakeUnitAttrTargetName(const char *text);
    // A character literal as a target: CSVHDL0195, null.
    CSSymbol *ReportBadAttrTarget(const char *literal);
    // An operator symbol declared in the current region; null (CSVHDL0195) when none.
    CSSymbol *LookupOperatorAttrTarget(const char *text);
    // The target an entity designator with its signature (null: none) names; null after a
    // report (CSVHDL0101 to CSVHDL0104).
    CSSymbol *ApplyEntityDesignatorSignature(CSSymbol *symbol, const CSSignature *signature);
    // The targets (consumed) that the entity class admits in this region; the others are
    // reported (CSVHDL0196 to CSVHDL0198) and dropped; null when none is left.
    CSSymbolArray *CheckAttrEntityClass(CSSymbolArray *list, int entityClass);
    // ATTRIBUTE attribute OF list : class IS value; stores a value for each target in the
    // region, sets VITAL levels and honours the built-in marker; consumes list and value.
    void ApplyAttributeSpec(CSSymbol *attribute, CSSymbolArray *list, CSExpr *value,
                            int entityClass);
    // At the end of a VITAL entity: its VITAL generics marked, and the entity when one is
    // used for negative-constraint calculation.
    void MarkVitalGenerics(CSEntity *entity);
    // 1 for a generic that the VITAL naming rules (IEEE 1076.4) recognise by its name and
    // type name (lower case); negativeConstraint is set for the icd, isd and bpd prefixes.
    static int CheckVitalGenericName(const char *name, const char *typeName,
                                     int &negativeConstraint);

    // ------------------------------------------------ instances and configurations

    // An instance of the component (CSVHDL0169 and null for another name).
    CSStatement *MakeComponentInstance(CSSymbol *name);
    // A direct instance of the entity, or of its architecture archName (null: none); of a
    // configuration (CSVHDL0172 ends the run for another unit). Null when there is no unit.
    CSStatement *MakeEntityInstance(CSDesignUnit *unit, const char *archName);
    CSStatement *MakeConfigurationInstance(CSDesignUnit *unit);
    CSDesignUnit *CheckConfigurationUnit(CSDesignUnit *unit);
    // The instance (null after a report) takes its maps and label, and its maps are checked;
    // the maps are deleted when there is no instance.
    CSStatement *EndInstance(CSStatement *instance, CSActualParams *generics, CSActualParams *ports,
                             CSLabelName *label);
    void CheckInstanceMaps(CSCompInst *instance);
    // FOR labels : component (labels null: ALL, empty: OTHERS; consumed): the configuration
    // to bind, not yet registered; null when name is no component.
    CSCompConf *MakeComponentSpecification(CStringArray *labels, CSSymbol *name);
    // The configuration takes the binding's unit and maps (the binding keeps what it does not
    // take, for its owner to free), is registered in the current scope and its maps checked.
    void ApplyBindingIndication(CSCompConf *configuration, CSBindingIndication *binding);
    // The generic (port) clause just read in a block header goes to the block, and the map
    // (null: none) is checked against it and becomes the block's.
    void SetBlockGenericMap(CSLabelName *label, CSBlockStmt *block, CSActualParams *map);
    void SetBlockPortMap(CSLabelName *label, CSBlockStmt *block, CSActualParams *map);

    // ------------------------------------------------------------------ design units

    void BeginPackage(const char *name);
    void BeginPackageBody(const char *name);
    // An entity at its header; the generic and port lists collected from its header go to
    // it with SetEntityInterface.
    void BeginEntity(const char *name);
    void SetEntityInterface();
    // An architecture of the unit that its OF names (null: none found); anything but an
    // entity ends the run (CSVHDL0154, CSVHDL0153).
    void BeginArchitecture(const char *name, CSDesignUnit *unit);
    // A configuration of the unit that its OF names (null: none found); anything but an
    // entity, or an entity of the configuration's own name, ends the run (CSVHDL0154,
    // CSVHDL0153, CSVHDL0234). Labels are then looked up in the entity's region.
    void BeginConfiguration(const char *name, CSDesignUnit *unit);
    // The configuration's END: its label, and the scope it began with is current again.
    void EndConfiguration(const char *name, const char *endName);
    // FOR name at the top of a configuration: the entity's architecture of that name
    // (CSVHDL0171 ends the run when there is none) is configured and depended on, and its
    // own region becomes the one labels are looked up in.
    void SetConfiguredArchitecture(const char *name);
    // The item list of the top level becomes the sub-blocks of the configured
    // architecture's block configuration (consumed).
    void EndTopBlockConfiguration(CSBlockConfArray *items);
    // FOR label[(index)] of a block or generate statement of the configuration region: its
    // block configuration over a new current scope, the statement's region becoming the
    // configuration region; null after a report (CSVHDL0236 to CSVHDL0239, with the hint
    // CSVHDL0240). A generate index that is not globally static is CSVHDL0253. Consumes
    // the index.
    CSBlockConf *BeginBlockConfiguration(const char *label, CSExpr *index);
    // Its END: the items (consumed) become its sub-blocks, the regions are restored; null
    // for null.
    CSBlockConf *EndBlockConfiguration(CSBlockConf *blockConf, CSBlockConfArray *items);
    // The list (made on demand) with the block configuration appended; a second one of a
    // block, or of a generate without index, is CSVHDL0241 and deleted.
    CSBlockConfArray *AddConfigurationItem(CSBlockConfArray *list, CSBlockConf *item);
    // FOR labels : component inside a configuration: the regions to restore at its END are
    // kept, and the component's region lends the binding's maps its formals.
    void BeginComponentConfiguration(CSCompConf *configuration);
    // After its binding indication (null: none): the labels checked against the configured
    // region (CSVHDL0242, CSVHDL0246), ALL and OTHERS made the instances they stand for, an
    // incremental binding given the unit of the architecture's configuration specification
    // (CSVHDL0243), and the configuration (consumed) bound and registered in the current
    // scope. The binding keeps what the configuration does not take.
    void EndComponentBinding(CSCompConf *configuration, CSBindingIndication *binding);
    // The labels of the configured region's instances of the configuration's component,
    // for ALL and OTHERS (OTHERS leaves out those configured at this level already).
    void CollectComponentLabels(CSCompConf *configuration);
    // The component configuration whose END comes next; null after an error.
    CSCompConf *OpenComponentConfiguration() const;
    // FOR blockName inside a component configuration: the bound architecture (from the
    // binding, the architecture's specifications or the default binding) gets a block
    // configuration over a new current scope, and its region becomes the configuration
    // region. Errors end the run (CSVHDL0248 to CSVHDL0252) except CSVHDL0245.
    CSCompConf *BeginComponentBlockConfiguration(CSCompConf *configuration, const char *blockName);
    // Its END: the items (consumed) become the block configuration's sub-blocks.
    void EndComponentBlockConfiguration(CSCompConf *configuration, CSBlockConfArray *items);
    // The component configuration's END: the regions it began with are current again.
    void EndComponentConfiguration();
    // A new configuration declaration starts with no component configuration open.
    void ForgetComponentConfigurations();
    // The entity unit, or its architecture archName in the entity's library; a unit that is
    // no entity (CSVHDL0170) or a missing architecture (CSVHDL0171) ends the run.
    CSDesignUnit *FindEntityAspectUnit(CSDesignUnit *unit, const char *archName);
    // The primary unit a secondary unit or configuration names after OF, or that an entity
    // aspect names: with report set, CSVHDL0193 (the name should be qualified) and null when
    // work has no such unit; with report clear an unknown name ends the run (CSVHDL0155).
    CSDesignUnit *LookupWorkPrimaryUnit(const char *name, int report);
    // "Parsing <kind>:<name>[(<inner>)] @ line <file>:<line>" unless silent.
    void PrintParsingBanner(const char *kind, const char *name, const char *inner = nullptr);

    CSDesignUnit *GetPrimaryUnit() const { return m_primaryUnit; }
    // The grammar clears it at the end of a secondary unit.
    void ClearPrimaryUnit() { m_primaryUnit = nullptr; }

    // --------------------------------------------------------------- end of a region

    // The checks of a complete region: attribute specifications naming labels the region
    // never declared (CSVHDL0210), configuration-specification labels that are no instances
    // (CSVHDL0211, with checkLabels), incomplete types (CSVHDL0212), subprograms without body
    // (CSVHDL0213, with checkBodies) and deferred constants never given a value (CSVHDL0278,
    // with checkDeferred).
    void CheckEndOfRegion(CSSymTable *scope, int checkBodies, int checkLabels, int checkDeferred);

    // ------------------------------------------------------ redeclarations, homographs

    // CSVHDL0014 when the name is declared in the current region or in the interface list
    // being collected.
    void CheckRedeclaration(const char *name);
    // The incomplete type of the current region that a type of that name completes; a name
    // declared otherwise is CSVHDL0014.
    CSType *CheckTypeRedeclaration(const char *name);
    // For enumeration literals and aliases of overloadable names; with checkIdentifier an
    // operator symbol is refused as an identifier.
    void CheckOverloadableRedeclaration(const char *name, int checkIdentifier);
    void CheckSubprogramRedeclaration(const char *name);
    // For a new subprogram or enumeration literal: the earlier declaration of the current
    // region that the new subprogram specification completes, or null. Reports homographs
    // and formal-list mismatches; hides a predefined operation of the same profile.
    CSProcedureName *CheckHomographs(CSSymbol *newDeclaration);
    // CSVHDL0048 for a subprogram declaration repeated after its completion.
    void ReportHomograph(CSProcedureName *subprogram);

    // The interface list whose declarations are being collected, searched by
    // CheckRedeclaration; null outside one.
    CSFormalParams *GetFormalList() const { return m_formalList; }
    void SetFormalList(CSFormalParams *list) { m_formalList = list; }

    // ---------------------------------------------------------- sequential statements

    // A statement label declared in the region around its statement (redeclaration
    // checked): the current one, or, within FOR loops, the region the outermost of them
    // lies in (a loop's region holds its parameter only).
    CSLabelName *DeclareLabel(const char *name);
    // The name after END (null: none) against the statement's own label.
    void CheckStatementEndLabel(const CSStatement *statement, const char *found);
    // The statements whose head has been read and whose end has not; CloseStatement removes
    // statement and deletes the entries above it, which error recovery left without owner.
    void OpenStatement(CSStatement *statement);
    void CloseStatement(const CSStatement *statement);
    // NEXT (next set) or EXIT [loop label] [WHEN condition]: the loop it leaves, found
    // among the open statements (CSVHDL0065, CSVHDL0066).
    CSStatement *MakeNextExitStmt(CSLabelName *label, const char *loopLabel, CSExpr *condition,
                                  int next);
    // written: an expression was written, even when its value is not built (null).
    CSStatement *MakeReturnStmt(CSLabelName *label, CSExpr *value, int written);
    // Expressions of a fixed type: a wrong condition is kept after CSVHDL0117, a wrong REPORT
    // or SEVERITY expression dropped (null), a wrong time replaced by 0 ns.
    CSExpr *FinalizeCondition(CSExpr *condition);
    CSExpr *FinalizeReportExpr(CSExpr *report);
    CSExpr *FinalizeSeverityExpr(CSExpr *severity);
    CSExpr *FinalizeTimeExpr(CSExpr *time);
    // The parameter of a FOR loop (generate clear) or FOR generate, typed by its range.
    CSConstant *MakeLoopParameter(const char *name, CSExpr *&range, int generate);
    // The case expression's type, each choice, duplicates and completeness.
    void CheckCaseChoices(CSCaseStmt *statement);
    // variable: a variable assignment; 1 when the target may be assigned.
    int CheckAssignmentTarget(CSExpr *target, int variable);
    void FinalizeVariableAssignment(CSVariableAssignment *statement);
    // A waveform of null transactions only is kept: it disconnects the drivers of the
    // guarded target.
    void FinalizeSignalAssignment(CSSignalAssignment *statement);
    // Aggregate targets: no OTHERS nor range choice (CSVHDL0144, CSVHDL0217); each element a
    // locally static name that may be assigned; one visible composite type (candidates,
    // narrowed here) that the value has, and the target's elements fit (value null: the one
    // type the target fits). 1 with both typed.
    int CheckAggregateTarget(CSAggregateExpr *target, CSTypeArray &candidates, CSExpr *value,
                             int variable);
    int CheckAggregateTargetForm(CSAggregateExpr *target);
    void GatherCompositeTypes(CSTypeArray &candidates);
    void AddProcessDrivers(CSExpr *target, CSProcess *process, int nullTransaction);
    // CSVHDL0218 at the first element of the waveform out of ascending order.
    void CheckWaveformOrder(const CSExprArray *waveform);
    // target = value: CSVHDL0150; the target is deleted.
    CSStatement *MakeBadAssignmentStmt(CSExpr *target);
    // WAIT UNTIL without ON: sensitive to the signals the condition reads.
    void SetImplicitWaitSensitivity(CSWaitStmt *statement, CSExpr *condition);
    // The process or procedure that waits; CSVHDL0159, CSVHDL0160.
    void NoteWaitStatement(CSWaitStmt *statement);
    // The process or subprogram that waits, by a wait statement (waitingCall null) or by
    // the call of a procedure that waits (LRM 93 8.1, 9.2): a function or a process with a
    // sensitivity list is reported (CSVHDL0159, CSVHDL0160; CSVHDL0298, CSVHDL0299 for a
    // call), a procedure is marked as waiting for its own callers.
    void NoteWait(const CSFunctionCall *waitingCall);
    // A call judged at the unit's end that reaches a wait: CSVHDL0298 or CSVHDL0299.
    void ReportPendingWait(const PendingCall &pending);
    // "<what> not yet supported" (CSVHDL0269).
    void ReportNotSupported(const char *what);

    // The process whose body is being read (null outside one).
    CSProcess *GetCurrentProcess() const { return m_process; }
    void SetCurrentProcess(CSProcess *process) { m_process = process; }
    // A signal assignment's waveform has an element after a delay that is not literally 0;
    // the grammar clears it at the start of every signal assignment.
    int NonZeroDelaySeen() const { return m_nonZeroDelaySeen; }
    void SetNonZeroDelaySeen(int seen) { m_nonZeroDelaySeen = seen; }

    // ---------------------------------------------------------- concurrent statements

    // A sensitivity list with the signal name appended (made on demand); CSVHDL0157,
    // CSVHDL0158 leave it as it was.
    CSExprArray *AddSensitivityName(CSExprArray *list, CSExpr *name);
    // CSVHDL0161 for a process that neither has a sensitivity list nor waits.
    void CheckProcessHasWait(const CSProcess *process);
    // END POSTPONED of a statement that is not postponed: CSVHDL0156 and 0.
    int CheckPostponedEnd(int postponed, int endPostponed);
    // The signal assignment of a concurrent assignment's waveform (null: UNAFFECTED), its
    // signals added to the pending sensitivity list; delay 1 is TRANSPORT, else the REJECT
    // time (null: none), copied.
    CSStatement *MakeSignalAssignment(CSExpr *target, CSExprArray *waveform, CSExpr *delay,
                                      int transport);
    // The if-parts of a conditional assignment with one more (condition null: the last).
    CSStatementArray *AddConditionalWaveform(CSStatementArray *parts, CSExprArray *waveform,
                                             CSExpr *condition, CSExpr *target, CSExpr *delay,
                                             int transport);
    // The implicit process of a concurrent assignment (null after an error; the statement
    // is then deleted).
    CSProcess *MakeConcurrentAssignmentProcess(CSExpr *target, CSStatement *statement, int guarded,
                                               CSExpr *delay, int transport);
    CSProcess *MakeAssertionProcess(CSAssertStmt *assertion);
    // The signal GUARD of a block with a guard expression (CSVHDL0194); returns the guard
    // expression finalised.
    CSExpr *DeclareGuardSignal(CSExpr *guard);
    // CSVHDL0208 for a generate condition or range that is not globally static.
    void CheckGenerateStatic(const CSExpr *expr, const char *word);
    // The concurrent statement's end: its END label and POSTPONED checked, a process
    // without label labelled after its line; clears the closed-end state.
    CSStatement *EndLabelledStatement(CSStatement *statement);
    // What the end of a block, process or generate leaves for EndLabelledStatement.
    void SetClosedEnd(const char *label, int postponed);
    // The signals a concurrent assignment reads, for its implicit process; owned here.
    CSExprArray *PendingSensitivity();
    void ClearPendingSensitivity();
    // The scope of a loop, process, block or generate under the current one; closing it
    // runs the end-of-region checks and returns to the enclosing one.
    // The region of a statement (process, block, generate, FOR loop), which takes the label
    // declared just before it; CloseStatementScope leaves it.
    CSSymTable *OpenStatementScope(bool forLoop = false);
    void CloseStatementScope();
    // A label declared before a statement, for the region that statement may open; a
    // statement that opens none (or has begun) leaves it.
    void SetPendingLabel(CSLabelName *label) { m_pendingLabel = label; }
    void ForgetPendingLabel() { m_pendingLabel = nullptr; }
    // The region that the prefix of an expanded name denotes when it names an enclosing
    // construct (LRM 93 6.3), null when it names none; the classifier hands the suffix on as
    // what that region declares. By the prefix's text: the entity, architecture or package
    // being analysed, an enclosing subprogram, or the label of an enclosing process, block,
    // generate or loop.
    CSSymTable *EnclosingConstructScope(const char *text) const;
    // By the subprograms a name denotes: the innermost of them whose body is being analysed.
    CSSymTable *EnclosingSubprogramScope(const CSSymbol *candidates) const;
    // The region of the entity's declarations (generics, ports, declarative items) when
    // unit is the entity of the architecture being analysed: the one design unit other
    // than a package that may be the prefix of an expanded name, as in work.e.g. Null else.
    CSSymTable *EnclosingEntityRegion(const CSDesignUnit *unit) const;
    // ------------------------------------------------------------- type declarations
    // Each makes a named type in the current scope, completing an incomplete type of that
    // name; identifier and literal lists are deleted, expressions taken over.

    void DeclareEnumerationType(const char *name, CStringArray *literals);
    // An integer or floating type from a range constraint.
    void DeclareNumericType(const char *name, CSExpr *range);
    // The type the units of its body are added to; null when none was made.
    CSType *DeclarePhysicalType(const char *name, CSExpr *range);
    // The primary unit without literal, a secondary unit with it.
    void DeclarePhysicalUnit(CSType *type, const char *name, CSExpr *literal);
    void DeclareConstrainedArrayType(const char *name, CSExpr *constraint, CSType *element);
    void DeclareUnconstrainedArrayType(const char *name, CSTypeArray *indexTypes, CSType *element);
    CSType *DeclareAccessType(const char *name, CSType *designated);
    void DeclareFileType(const char *name, CSType *type);
    // The record whose elements follow, in a new current scope that the grammar closes.
    CSRecordType *BeginRecordType(const char *name);
    void DeclareRecordElements(CSRecordType *record, CStringArray *identifiers, CSType *type);
    // The subtype a subtype indication or declaration denotes: the mark itself, a named or
    // anonymous constrained subtype, or a resolved copy of the mark. candidates are the
    // resolution function's homographs (null: none), for SetResolutionFunction next.
    CSType *MakeSubtypeIndication(CSType *mark, CSExpr *constraint, const char *name,
                                  CSSymbol *candidates);
    // The one candidate that fits becomes type's resolution function; a set of candidates
    // is deleted.
    void SetResolutionFunction(CSType *type, CSSymbol *candidates);
    void ReportBadResolutionFunction(const char *name);
    // The range of a discrete type mark written where a discrete range stands.
    CSExpr *MakeRangeFromTypeMark(CSType *mark);
    void CheckDiscreteType(const CSType *type);

    // ----------------------------------------------------------- object declarations
    // Identifier lists are deleted, values taken over. Interface objects (interface set)
    // go to the interface list being collected, the others into the current scope.

    // kind: kConstantObject, kConstantParameter or kConstantGeneric.
    void DeclareConstants(CStringArray *identifiers, CSType *subtype, CSExpr *value, int kind);
    // A name of a deferred constant of the package being read, before its full declaration,
    // stands only in a default expression of an interface list (CSVHDL0310).
    void CheckDeferredConstantUse(const CSSymbol *symbol) const;
    void DeclareSignals(CStringArray *identifiers, CSType *subtype, int guardKind, CSExpr *value,
                        int mode, int interface);
    void DeclareVariables(CStringArray *identifiers, CSType *subtype, CSExpr *value, int shared,
                          int mode, int interface);
    // place: 1 where shared variables belong (outside subprograms and processes).
    void CheckSharedVariable(int shared, int place);
    void DeclareFiles(CStringArray *identifiers, CSType *subtype, CSExpr *openKind,
                      CSExpr *logicalName, int interface);
    // FILE f : t IS IN|OUT "name"; the VHDL-87 form (mode 1 IN, 2 OUT).
    void DeclareFiles87(CStringArray *identifiers, CSType *subtype, int mode, CSExpr *logicalName);
    // A file declaration with both an OPEN kind and a mode.
    void ReportFileDeclarationForm();

    static constexpr int kConstantObject = 0;
    static constexpr int kConstantParameter = 1;
    static constexpr int kConstantGeneric = 2;

    // ---------------------------------- aliases, conversions, qualified expressions, NEW
    // Expressions, subtypes and signatures given are taken over.

    // The name an alias declaration aliases, written without a prefix: a character literal
    // there is no name (CSVHDL0002); the symbol is handed back either way.
    CSSymbol *CheckBareAliasName(CSSymbol *aliased);
    // ALIAS designator [: subtype] IS name [signature]; of an object (or an enumeration
    // literal written as a name).
    void DeclareAlias(const char *designator, CSType *subtype, CSExpr *name,
                      CSSignature *signature);
    // Of a type, subprogram, enumeration literal, unit or other named item; a set of
    // homographs is the alias's and deleted.
    void DeclareNonObjectAlias(const char *designator, CSType *subtype, CSSymbol *aliased,
                               CSSignature *signature);
    void DeclareTypeAlias(const char *designator, CSType *type);
    // The one member of the set (owned, freed) that the signature selects.
    void DeclareSignatureAlias(const char *designator, CSOverloadedSymbol *set,
                               CSSignature *signature);
    CSExpr *MakeTypeConversion(CSType *mark, CSExpr *operand);
    CSExpr *MakeQualifiedExpr(CSType *mark, CSExpr *operand);
    // NEW mark [index constraint], NEW mark'(...); the access type is the first one visible
    // that designates the subtype's base type.
    CSExpr *MakeSubtypeAllocator(CSType *mark, CSExpr *constraint);
    CSExpr *MakeQualifiedAllocator(CSExpr *qualified);
    CSAccessType *FindAccessType(const CSType *designated);

    // ------------------------------------------------ subprograms and interface lists

    // kind kFunctionList or kProcedureList; opens the subprogram's scope and its formal list.
    void BeginSubprogram(int kind, const char *designator, int impure);
    // The subprogram to use: the new one, or the earlier declaration it completes.
    CSProcedureName *EndSubprogram(CSType *returnType);
    // After a declarative item broken by a syntax error: the regions it opened are left.
    void RecoverDeclarativeItem();
    // ------------------------------------------------------------------------ groups
    // The entries of a group template being read, then its declaration in the current
    // region, where it is named as any declaration is; the constituents of a group being
    // read, then the group, declared in the current region as any named entity (a homograph
    // is refused, an attribute specification names it) and checked against the template its
    // name denotes (CSVHDL0324 count, CSVHDL0325 class; CSVHDL0312 undeclared, CSVHDL0313
    // not a template).
    void AddGroupTemplateEntry(int entityClass, int anyNumber);
    void DeclareGroupTemplate(const char *name);
    void AddGroupConstituent(CSExpr *constituent);
    void DeclareGroup(const char *name, const CSSymbol *templateName);
    // One interface declaration: class 0 none, 1 SIGNAL, 2 CONSTANT, 3 VARIABLE, 4 FILE; mode
    // as CSPortMode; bus set when BUS was written.
    void DeclareInterfaceObjects(int objectClass, CStringArray *identifiers, int mode,
                                 CSType *subtype, int bus, CSExpr *value);
    void BeginGenericClause();
    void EndGenericClause();
    void BeginPortClause();
    void EndPortClause();
    // The body of a subprogram: its scope becomes current under the current scope, and the
    // region the body was declared in is returned for EndSubprogramBody.
    CSSymTable *BeginSubprogramBody(CSProcedureName *subprogram);
    void EndSubprogramBody(CSProcedureName *subprogram, CSStatementArray *statements,
                           const char *keyword, const char *designator, CSSymTable *outer);
    // A component declaration: its own region holds its generics and ports.
    void BeginComponent(const char *name);
    void EndComponent(const char *name);
    // The end-of-region checks of the current scope: bodies checked, deferred constants not.
    void CheckRegionEnd();
    // The subprogram whose body is being read; null outside subprograms.
    CSProcedureName *InnermostSubprogram() const;
    // The function whose body is being read when it is pure; null otherwise.
    const CSProcedureName *InnermostPureFunction() const;
    // The procedure whose body is being read; null in a function or outside subprograms.
    CSProcedureName *InnermostProcedure() const;
    // The function whose body is being read; null in a procedure or outside subprograms.
    const CSProcedureName *InnermostFunction() const;
    // Notes a call judged at the unit's end.
    void AddPendingCall(const CSFunctionCall *call, const CSProcedureName *callee,
                        PendingCall::Rule rule, const CSProcedureName *function);
    // A subprogram's body or specification is being analysed.
    int InSubprogram() const { return m_subprogram || m_subprogramStack.GetSize() ? 1 : 0; }
    // Outside any subprogram, in an entity's statement part, where processes must be passive
    // (LRM 93 1.1.3).
    int InPassiveStatementPart() const;

    static constexpr int kNoInterface = 0;
    static constexpr int kGenericList = 1;
    static constexpr int kPortList = 2;
    static constexpr int kFunctionList = 3;
    static constexpr int kProcedureList = 4;

private:
    // Gathers the associations of the pieces of formal (p.a => x, p(1) => y) from start on
    // into one association of the whole formal, inserted at start, whose actual is their
    // aggregate. Pieces after another formal's association are CSVHDL0260 and dropped. False
    // after a report, the pieces dropped.
    bool GroupIndividualAssociations(CSName *formal, CSActualParams *map, int start);
    // The labels that the configuration specifications of the complete region name must
    // label instances of it (CSVHDL0211).
    void CheckConfiguredLabels(CSSymTable *scope);
    // The actual of a named port association against the formal, or, with a conversion
    // converted on the formal side, against its type; false after a type error.
    bool FinalizePortActual(CSActualParamBase *element, CSName *formal, const CSExpr *converted,
                            const CSExpr *where);
    // A piece's formal part bound to the formal and typed, and its actual finalised against
    // it (CSVHDL0178); false when the piece cannot be folded.
    bool TakeIndividualPiece(CSActualParamBase *element, CSName *formal);
    // A formal written as a simple name or a locally static sub-element name of one;
    // reports and fails otherwise.
    bool CheckFormalDesignator(CSExpr *expr);
    // A primary unit just made: the current unit, its scope and source, and its context.
    void AdoptPrimaryUnit(CSDesignUnit *unit);
    // A secondary unit just made from primary: a special child of its scope gets the
    // context clause's use items, and becomes current.
    void AdoptSecondaryUnit(CSDesignUnit *unit, CSDesignUnit *primary);
    // A secondary unit made by make from primary, which lends it its symbols meanwhile.
    void BeginSecondaryUnit(CSDesignUnit *primary, const std::function<CSDesignUnit *()> &make);
    // The unit (null: none) and the current or primary unit are one unit of one library.
    bool IsOwnUnit(const CSDesignUnit *unit) const;
    // Deletes the queued placeholders, newest first.
    void ReleasePlaceholders();
    // Deletes the statements left open and the pending sensitivity list. Called after the
    // unit's regions are freed: the labels they declared are not touched.
    void ReleaseOpenStatements();
    // Assignment parts: the elements of an aggregate target; the variable assignment to one;
    // the signal assignment's aggregate target with its waveform (0: the check ended); the
    // waveform's elements against type, skipping index skip (0: stopAtError met an error).
    int CheckAggregateTargetElements(CSAggregateExpr *target, int variable);
    void FinalizeAggregateVariableAssignment(CSVariableAssignment *statement);
    int FinalizeAggregateSignalTarget(CSSignalAssignment *statement, int &nullCount);
    // The CASE expression of a character array type checked, or replaced by its aggregate
    // with the subtype its elements give it; the length of its choices, -1 after a report.
    int SelectArrayCase(CSCaseStmt *statement, CSExpr *&selector, const CSType *&type);
    int FinalizeWaveElements(CSExprArray *waveform, const CSType *type, int skip, int stopAtError,
                             int &nullCount);
    // EndDesignUnit's parts.
    void CloseUnitScopes();
    void SaveCurrentUnit();
    // The milliseconds since the unit start time, which then restarts.
    long TakeUnitTime();
    // Opens a region under the current one and makes it current.
    CSSymTable *OpenScope();
    // Whether objects of a constant declaration here may complete deferred constants.
    bool CompletesDeferredConstants() const;
    // An interface object appended to the list being collected.
    void AppendFormal(CSName *object);
    // A generic or port clause collected into list (a new one; an old one is deleted), and
    // its end, which declares what it collected.
    void BeginInterfaceClause(CSFormalParams *&list, int kind);
    void EndInterfaceClause(CSFormalParams *&list);
    // Frees the objects of the interface list being collected, which no region holds yet,
    // with the list when it is a generic or port list, and forgets it.
    void DiscardPendingFormals();
    // Frees a subprogram specification whose end never came, with its formals, and leaves
    // its region.
    void AbandonSubprogram();
    // Frees the interface list and subprogram specification of an abandoned parse.
    void DropPendingInterface();

    CSDesignUnit *m_primaryUnit = nullptr;      // of the secondary unit being analysed
    CSSymTable *m_configurationScope = nullptr; // a configuration's own scope at its header
    CSFormalParams *m_formalList = nullptr;     // the interface list being collected; not owned
    CSFormalParams *m_generics = nullptr;       // an entity's pending generics; owned
    CSFormalParams *m_ports = nullptr;          // an entity's pending ports; owned
    CTypedPtrArray<CObArray, CSStatement *> m_statementStack; // see OpenStatement
    CTypedPtrArray<CObArray, CSSymbol *> m_subprogramStack;   // enclosing subprogram bodies
    // The names (and impure functions) reported in pure functions, with their lines.
    std::set<std::pair<const CSName *, int>> m_pureReferencesReported;
    std::vector<PendingCall> m_pendingCalls;
    // For each procedure of the unit nested in another subprogram, the outermost region of
    // those subprograms that declares a signal or variable its body names (objects outside
    // every subprogram mark the procedure itself, MakeOuterReference).
    std::unordered_map<const CSProcedureName *, const CSSymTable *> m_nestedOwners;
    // The implicit GUARD signals of the unit's guarded blocks, which no assignment targets;
    // compared, never read.
    std::unordered_set<const CSName *> m_guardSignals;
    std::unordered_set<std::string> m_unitNames; // unit names of the current file
    CTypedPtrArray<CObArray, CSSymbol *> m_placeholders; // owned until the unit ends
    // The placeholders of the units kept unsaved (SaveCurrentUnit), owned for the run, and
    // whether the unit ending now is one.
    CTypedPtrArray<CObArray, CSSymbol *> m_keptPlaceholders;
    bool m_keepPlaceholders = false;
    long long m_unitStartMs = 0;                         // monotonic clock when the unit began
    CSProcess *m_process = nullptr;                      // the process being read; not owned
    CSExprArray *m_pendingSensitivity = nullptr;         // owned
    const char *m_closedEndLabel = nullptr;              // the name after END of the statement read
    int m_closedEndPostponed = 0;                        // END POSTPONED PROCESS
    int m_nonZeroDelaySeen = 0;
    bool m_associationsDropped = false; // the last ResolveFormalParts dropped its list
    long m_droppedLists = 0;            // lists ResolveFormalParts dropped after a report, this run
    long m_droppedBeforeInstance = 0;   // the count when the instance being read began
    int m_vitalClause = 0;              // a LIBRARY vital2000 clause turned the switch on
    int m_savedVital2000 = 0;           // the switch before that clause
    int m_interfaceKind = kNoInterface; // the interface list being collected
    CSProcedureName *m_subprogram = nullptr; // the subprogram declaration being read; owned
                                             // until EndSubprogram
    CSLabelName *m_pendingLabel = nullptr;   // see SetPendingLabel
    // An open statement region and the label of its statement (null: unlabelled).
    struct StatementScope {
        CSSymTable *scope;
        CSLabelName *label;
        bool forLoop;
    };
    std::vector<StatementScope> m_statementScopes; // innermost last
    std::vector<CSEntityTag> m_templateEntries; // of the template being read
    bool m_templateEndsInBox = false;
    std::vector<int> m_groupConstituents; // entity classes of the group being read's
    void CheckGroupConstituents(const char *name, const CSGroupTemplateName &group);
    // Forgets the entries and constituents of a template or group (read or broken off).
    void DiscardGroupParts();
};

// The analyser's one parse context.
extern CSParseContext TheParseContext;
