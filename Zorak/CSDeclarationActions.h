// Helpers and state of the grammar's actions for type, object, interface and subprogram
// declarations: what one rule produces and a later one of the same declaration consumes.
#pragma once

#include "Platform/CArray.h"
#include "VhdlTypes/CSProcedureName.h"
#include "VhdlTypes/CSType.h"

class CSExpr;
class CSRecordType;
class CSSymbol;

// The identifier of the full type declaration being read.
extern const char *CurrentTypeName;
// The physical type whose units are being declared; null after an error.
extern CSType *CurrentPhysicalType;
// The record type whose elements are being declared.
extern CSRecordType *CurrentRecordType;
// The expression after OPEN of the file declaration being read; null without one.
extern CSExpr *FileOpenKind;
// The VHDL-87 mode (1 IN, 2 OUT) of the file declaration being read, or -1.
extern int FileMode87;

// The list with the name appended; a new list for null.
CStringArray *AppendName(CStringArray *list, const char *name);
CSTypeArray *AppendType(CSTypeArray *list, CSType *type);
// The type a type-mark token names (through an alias of it); null for anything else.
CSType *TypeMarkOf(CSSymbol *symbol);
// The subprogram a specification gave; null after an error.
CSProcedureName *SubprogramOf(CSSymbol *symbol);

// The expression of an initial value that was written: after an error that left none, an
// erroneous placeholder, so that the declaration is not taken for one without value.
CSExpr *WrittenValue(CSExpr *value);
// TYPE name; declares an incomplete type.
void DeclareIncompleteType(const char *name);
// END RECORD [label]: the record's region closes.
void EndRecordType(const char *label);
// SUBTYPE name IS [resolution] mark [constraint];
void DeclareSubtype(const char *name, CSSymbol *resolution, CSType *mark, CSExpr *constraint);
// [resolution] mark [constraint] in a subtype indication.
CSType *MakeResolvedSubtype(CSSymbol *resolution, CSType *mark, CSExpr *constraint);
// The expression after OPEN of the file declaration being read (null: none); one that a
// broken declaration left is deleted.
void SetFileOpenKind(CSExpr *openKind);
// [OPEN kind] IS [mode] name: the logical name; the mode is kept for the VHDL-87 form, and
// a mode written beside an OPEN kind is reported.
CSExpr *TakeFileOpenInformation(int mode, CSExpr *logicalName);
// FILE identifiers : subtype [open information]; in the form the open information took.
void DeclareFileObjects(CStringArray *identifiers, CSType *subtype, CSExpr *logicalName);

// The targets of an attribute specification: a list that names its symbols without owning
// them, except the placeholders it made for names not declared (yet) in the region.
class CSSymbolArray;
class CSSymTable;
// The placeholder of a name not declared (CSUnknownName).
bool IsUnknownName(const CSSymbol *symbol);
// Deletes a placeholder target; any other target is left alone.
void ReleaseAttrTarget(CSSymbol *target);
// Deletes the list and its placeholders.
void ReleaseAttrTargets(CSSymbolArray *list);
// The placeholders of labels that the specifications of a region tree whose end never came
// still name are deleted (the end of each region deletes those of its own).
void ReleaseLabelPlaceholders(CSSymTable *root);
// The list (made when null) with the target appended: every homograph of an overloaded
// name, the last first; nothing for null.
CSSymbolArray *AppendAttrTarget(CSSymbolArray *list, CSSymbol *target);
