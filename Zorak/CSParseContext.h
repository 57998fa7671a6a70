// The analyser's parse context: the state of the design unit being analysed that the grammar
// actions and the token classifier share, the life of a unit inside a design file, context
// clauses, the design units, the end-of-region checks and the redeclaration and homograph
// checks.
#pragma once

#include <functional>

#include "Platform/CArray.h"
#include "Platform/CMap.h"

class CSDesignUnit;
class CSExpr;
class CSExprArray;
class CSFormalParams;
class CSLibrary;
class CSProcedureName;
class CSSignature;
class CSStatement;
class CSSymbol;
class CSSymTable;
class CSType;

// The innermost declarative region; names are classified by what it makes visible.
extern CSSymTable *CSCurrentScope;
// A second lookup region while a configuration is analysed; null otherwise.
extern CSSymTable *CSConfigurationScope;
// The unit being analysed; null between units and before its header is read.
extern CSDesignUnit *CSCurrentUnit;

class CSParseContext {
public:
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
    // Marks the signals of a sensitivity list as read for events.
    void ScanSignalAttributes(CSExprArray *list);
    // A string or bit-string literal (a scanner text, freed) of the given type, or STRING.
    CSExpr *MakeStringLiteral(char *text, int bitString, const CSType *type);
    // An operator applied to its operands (consumed): folded when both are numeric
    // literals, else a call of the visible operator functions; null when an operand is.
    CSExpr *MakeBinaryOperation(CSExpr *left, int op, CSExpr *right);
    CSExpr *MakeUnaryOperation(int op, CSExpr *operand);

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
    // (CSVHDL0211, with checkLabels, once regions hold component configurations), incomplete types
    // (CSVHDL0212), subprograms without body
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

private:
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
    // EndDesignUnit's parts.
    void CloseUnitScopes();
    void SaveCurrentUnit();
    // The milliseconds since the unit start time, which then restarts.
    long TakeUnitTime();

    CSDesignUnit *m_primaryUnit = nullptr;      // of the secondary unit being analysed
    CSSymTable *m_configurationScope = nullptr; // a configuration's own scope at its header
    CSFormalParams *m_formalList = nullptr;     // the interface list being collected; not owned
    CSFormalParams *m_generics = nullptr;       // an entity's pending generics; owned
    CSFormalParams *m_ports = nullptr;          // an entity's pending ports; owned
    CTypedPtrArray<CObArray, CSStatement *> m_statementStack; // enclosing statements
    CTypedPtrArray<CObArray, CSSymbol *> m_subprogramStack;   // enclosing subprogram bodies
    CMapStringToPtr m_unitNames; // unit names of the current file; only the keys matter
    CTypedPtrArray<CObArray, CSSymbol *> m_placeholders; // owned until the unit ends
    long long m_unitStartMs = 0;                         // monotonic clock when the unit began
    int m_vitalClause = 0;    // a LIBRARY vital2000 clause turned the switch on
    int m_savedVital2000 = 0; // the switch before that clause
};

// The analyser's one parse context.
extern CSParseContext TheParseContext;
