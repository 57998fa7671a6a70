// The grammar's actions of names, literals and expressions: the small builders they share,
// so that each rule's action stays one call.
#pragma once

class CSExpr;
class CSExprArray;
class CSSignature;
class CSSymbol;
class CSType;
class CSTypeArray;
class CSUnknownName;

// A placeholder of an undeclared name, queued in the parse context until the unit ends.
CSUnknownName *MakeUnknownName(const char *name);
// A name expression over such a placeholder; the other form replaces an expression (deleted)
// by one over its text.
CSExpr *MakeUnknownNameExpr(const char *name);
CSExpr *ReplaceByUnknownNameExpr(CSExpr *expr);

// The expression a name stands for where it is used as a value: an enumeration literal, or a
// name expression typed by the symbol (null for null).
CSExpr *MakeNameExpr(CSSymbol *symbol);
// The prefix of an indexed or selected name (with enumLiteral set, an enumeration literal
// becomes a placeholder name, as it can take no suffix) and of a slice.
CSExpr *PreparePrefix(CSExpr *prefix, int enumLiteral);
// prefix(indices), prefix(range) and prefix.field (field null: prefix.ALL); null when the
// prefix is null, the other parts then deleted.
CSExpr *MakeIndexedName(CSExpr *prefix, CSExprArray *indices);
CSExpr *MakeSliceName(CSExpr *prefix, CSExpr *range);
CSExpr *MakeSelectedName(CSExpr *prefix, const char *field);
// The placeholder of a prefix that could not be read (CSVHDL0002), marked erroneous.
CSExpr *MakeBadPrefix();
// Whether F(list), not yet resolved, reads both as a call of F and as an index into the
// result of F called without actuals (F's one candidate callable without actuals takes the
// list, and its array result is indexed by it).
bool ReadsAsCallAndIndex(const CSExpr *expr);

// A decimal or based abstract literal of the scanner's text (freed).
CSExpr *MakeAbstractLiteral(char *text, int based, int real);
// A physical literal of the unit name (null literal: the unit alone), in expressions
// (realAllowed 1) or unit declarations (0).
CSExpr *MakePhysicalLiteralExpr(CSExpr *literal, CSSymbol *unit, int realAllowed);
// The interned designator of an operator symbol (the scanner's text, freed).
const char *MakeOperatorSymbol(char *text);
// A choice made of a simple expression: a physical literal written as a unit name alone is
// the unit's name there.
CSExpr *MakeChoice(CSExpr *choice);

class CSAggElementArray;
// An aggregate of the elements of first, then of rest (when given); both lists are consumed.
CSExpr *MakeAggregate(CSAggElementArray *first, CSAggElementArray *rest);
// The aggregate (made by MakeAggregate) with the elements appended; the list is consumed.
CSExpr *AppendAggregateElements(CSExpr *aggregate, CSAggElementArray *elements);
// list with the elements of more moved to its end; more is deleted.
CSAggElementArray *AppendElements(CSAggElementArray *list, CSAggElementArray *more);

// The list with the element appended, made (owning) when list is null.
CSExprArray *AppendExpression(CSExprArray *list, CSExpr *expr);
CSTypeArray *AppendTypeMark(CSTypeArray *list, CSSymbol *typeMark);
// [types RETURN result] (types null: only a return type).
CSSignature *MakeSignature(CSTypeArray *types, CSSymbol *result);
// left direction right (direction 0 TO, 1 DOWNTO), untyped.
CSExpr *MakeRange(CSExpr *left, int direction, CSExpr *right);
// A discrete range: resolved without expected type, folded and read-checked.
CSExpr *FinalizeDiscreteRange(CSExpr *range);
// The index constraint of a discrete range list.
CSExpr *MakeIndexConstraint(CSExprArray *ranges);

class CSDesignUnit;
// The design unit named as a prefix (library.package. or package.) becomes a dependency of
// the unit being analysed.
CSDesignUnit *UseLibraryPrefix(CSDesignUnit *unit);
// unit'attribute[(argument)] of a design unit named by its (library and) name.
CSExpr *MakeUnitAttributeName(CSDesignUnit *unit, CSSymbol *attribute, CSExpr *argument);

class CSOverloadedSymbol;
// The visible subprograms of a designator as a set the caller owns; null when it names none.
CSOverloadedSymbol *LookupSubprograms(const char *designator);
